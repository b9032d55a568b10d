// The GUI layer's per-frame entry points that the GUI host calls: finished
// background jobs, the animated theme change and the watched style sheet
// after the GUI library's new frame; the notifications and the command
// palette before its render. The GUI layer (gui/, namespace TlnGui) owns
// them; until it is built, gui_layer_hooks.cpp holds these signatures with
// empty bodies, which is what each does when it has nothing to do (no job
// finished, no theme change running, no sheet watched, no notification
// pending, the palette closed).
#pragma once

namespace TlnGui {

void ProcessAsyncCompletions();
void UpdateThemeTransition();
void PollStylesheet(float milliseconds);
void RenderNotifications();
void ShowCommandPalette();

} // namespace TlnGui
