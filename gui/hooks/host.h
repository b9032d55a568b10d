// The GUI layer's part of every GUI host frame, registered with the engine's
// host: the library hooks once the context exists; finished background jobs,
// the animated theme change and the watched style sheet after the library's
// new frame; the notifications and the command palette before its render.
//
// Main thread, at start-up, before the first host is created. Installing
// again is harmless.
#pragma once

namespace TlnGui {

void InstallHostHooks();

} // namespace TlnGui
