// Modal message boxes in the kit's look: opened with a short pop-in (the box
// rises 12 units and grows from 94 % to full size while it fades up over
// 0.22 s) and drawn as a titled kit panel behind the caller's content.
// Main thread only, inside a GUI frame.
#pragma once

namespace tln::ui {

// Replays the pop-in, then opens the popup.
void open_modal(const char* id);
// True while the modal is open this frame; the caller then draws its content
// below the title band and closes with end_popup.
bool message_box(const char* id, const char* title, bool* open, float w, float h);
void end_popup();

} // namespace tln::ui
