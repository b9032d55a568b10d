// The kit's text field, used by every form, and its bridge to the platform's
// on-screen keyboard (eng::text_input_*). The bridge follows one field at a
// time: it opens the keyboard when the field becomes active, types what the
// keyboard edits into the field as GUI key and character events, and closes
// the keyboard when the field is let go, or when it vanished with its screen
// (`end_text_input`, once a frame). Where the platform has no such keyboard
// (X11) the bridge does nothing and the GUI's own keyboard handling applies.
//
// Main thread only, inside a GUI frame. The bridge's state is module-level;
// the field keeps nothing of its own.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <string>

namespace tln::ui {

// Field text is cut to this many bytes (a 256-byte buffer and its NUL).
constexpr size_t text_field_bytes = 255;

// `width` in UI units. True as the GUI's text input reports it; `value`
// holds the field's text afterwards, cut to `text_field_bytes`.
bool input_text(const char* label, const char* hint, std::string& value, bool password,
                ImGuiInputTextFlags flags, float width);

// Run right after a text field (the last item) whose `capacity`-byte buffer
// holds `text`.
void bridge_text_input(const char* text, size_t capacity);

// Once a frame, after the screen is drawn.
void end_text_input();

} // namespace tln::ui
