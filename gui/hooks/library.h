// The motion engine's side of the GUI library's animated widgets, windows
// and scrolling: the library calls the engine through a table of function
// pointers that this installs, so the library never links the layer. The
// library reads the motion settings from a copy it takes at the start of
// every frame; `UpdateMotion` runs at the end of every `ImGui::NewFrame`.
//
// GUI thread only. Installing twice is harmless; removing returns every
// widget to the unchanged library's look at once.
#pragma once

namespace TlnGui {

void InstallLibraryHooks();
void RemoveLibraryHooks();

} // namespace TlnGui
