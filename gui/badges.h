// Decorative and informational widgets: a copy button that confirms the
// copy, a round avatar, a centred empty-state block, a count badge on the
// previous item, a statistics card and a number whose digits roll like an
// odometer. Immediate mode: what they remember sits in motion slots, in the
// current window's state map or, for the rolling numbers, in one table
// bound to the GUI context. GUI thread only, inside a window.
#pragma once

#include <imgui.h>

namespace TlnGui {

// A square icon button that copies `text` (null: empty) to the clipboard;
// its copy icon turns into a check mark for 1.2 s. `icon_size` <= 0: the
// font size. True when clicked.
bool CopyButton(const char* label, const char* text, float icon_size = 0.0f);

// A circle of diameter `size` (<= 0: two text lines) with the texture
// (0: none) or the name's initials on a colour of the name's own; ring
// colour 0: no ring.
void Avatar(const char* name, ImTextureID texture = ImTextureID(0), ImU32 ring_colour = 0, float size = 0.0f);

// Icon (-1: none), title, description and button (null or empty texts left
// out) centred in the available room. True when the button was clicked.
bool EmptyState(int icon, const char* title, const char* description = nullptr, const char* button_label = nullptr);

// A count on the top-right corner of the previous item, "99+" from 100, a
// dot for 0 or less; it pops when the count grows. Colour 0: red.
void Badge(int count, ImU32 colour = 0);

// Title, value and, unless `delta` is FLT_MAX, a change row coloured by
// whether the change is good. `size.x` <= 0: min(available width, 14 font sizes).
void StatCard(const char* title, const char* value_text, const char* unit, bool higher_is_better, float delta,
              const ImVec2& size = ImVec2(0.0f, 0.0f));

// `value` with `decimals` (0..6) digits after the point, its digits rolling
// to a new value over `duration` seconds (motion settings applied).
// Prefix and suffix may be null.
void RollingNumber(const char* label, int decimals, const char* prefix, const char* suffix, double value,
                   float duration = 0.6f);

} // namespace TlnGui
