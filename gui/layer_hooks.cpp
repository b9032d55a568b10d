// The GUI layer's per-frame hooks that the GUI host calls. Each body is what
// the hook does while its feature has nothing to do (no theme change, no
// watched sheet); the feature that fills one replaces its body here; the
// notifications have theirs in notifications.cpp, the command palette in
// command_palette.cpp, the completion queue in draw/workers.cpp.
#include "eng/gui/gui_layer_hooks.h"

namespace TlnGui {

void UpdateThemeTransition() {}
void PollStylesheet(float) {}

} // namespace TlnGui
