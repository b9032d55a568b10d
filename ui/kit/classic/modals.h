// The system's own dialogs over the classic pages, in Corvane's look: a
// modal with a dark body, a shaded title band with its accent mark, a close
// button and a drop shadow, placed by a rectangle in classic units; and the
// controls inside them: sprite ("kit") buttons, section headings, dark
// panels, radio buttons and check boxes.
//
// A modal is a GUI popup over the whole display: open from its first
// drawing until its close button, Escape or close_current_modal. The caller
// owns its open flag and its contents. Kept: the one-shot escape guard.
// Main thread only, inside a GUI frame.
#pragma once

#include <string_view>

namespace tln::ui {

// The next modal drawn ignores Escape for that one frame.
void guard_next_modal_escape();

// Opens the popup the first time it is drawn. True while open this frame,
// also on the frame it closes: the caller then draws its contents and calls
// end_classic_modal. `open`, when given, is cleared when the modal closes
// itself.
bool begin_classic_modal(const char* popup_id, std::string_view title, bool* open, float left,
                         float top, float right, float bottom);
void end_classic_modal();
void close_current_modal();

// Frame 0 of `frames` normally and when disabled (then darkened), the
// second when hovered, the third when pressed, as far as the strip has them.
bool classic_kit_button(int id, std::string_view sprite, bool enabled, const char* help,
                        int frames, float left, float top, float right, float bottom);
// A dot, the text and a rule on to `right`.
void classic_label(std::string_view text, float left, float top, float right);
void classic_panel(float left, float top, float right, float bottom);
// 18 high with their top-left at (x, y). The radio is true when clicked
// while enabled (the caller changes its selection); the check box inverts
// `value` and is true when toggled.
bool classic_radio(int id, std::string_view label, bool selected, bool enabled, const char* help,
                   float x, float y);
bool classic_checkbox(int id, std::string_view label, bool& value, bool enabled,
                      const char* help, float x, float y);

} // namespace tln::ui
