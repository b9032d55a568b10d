// The GUI layer's per-frame entry points that the GUI host calls: finished
// background jobs, the animated theme change and the watched style sheet
// after the GUI library's new frame; the notifications and the command
// palette before its render. The GUI layer (gui/, namespace TlnGui) defines
// each in the file of its feature (the completion queue in
// gui/draw/workers.cpp, the theme change in gui/style/theme_switch.cpp, the sheet
// in gui/style/stylesheet.cpp); the engine links that library, which itself needs
// only Dear ImGui.
#pragma once

namespace TlnGui {

void ProcessAsyncCompletions();
void UpdateThemeTransition();
void PollStylesheet(float milliseconds);
void RenderNotifications();
void ShowCommandPalette();
// Lets the GUI library's widgets, windows and scrolling animate under the
// motion settings (gui/library_hooks.cpp); called once the context exists.
void InstallLibraryHooks();

} // namespace TlnGui
