// The seven named colour presets and the table of the 63 style colour names
// the style file shares. A preset replaces all 63 colours of the current
// style at once and leaves sizes alone: 0..2 are the library's own dark,
// light and classic colours, 3..6 fixed tables. GUI thread only.
#pragma once

#include <imgui.h>

namespace TlnGui {

// 0 "dark", 1 "light", 2 "classic", 3 "dracula", 4 "nord", 5 "monokai",
// 6 "gruvbox_dark".
using ThemePreset = int;

struct StyleColorName {
    ImGuiCol Slot;
    const char* Name;
};
// The 63 slots in slot order, named as in the style file.
extern const StyleColorName StyleColorNames[ImGuiCol_COUNT];

// Any number outside 0..6 changes nothing.
void StyleColorsPreset(ThemePreset preset);
// Exact, case-sensitive; a name that matches none (or null) applies dark.
void StyleColorsByName(const char* name);
// "unknown" outside 0..6.
const char* GetStylePresetName(ThemePreset preset);

} // namespace TlnGui
