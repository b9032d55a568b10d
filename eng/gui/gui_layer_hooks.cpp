// Seams: the GUI layer replaces this file with its own definitions.
#include "eng/gui/gui_layer_hooks.h"

namespace TlnGui {

void ProcessAsyncCompletions() {}
void UpdateThemeTransition() {}
void PollStylesheet(float) {}
void RenderNotifications() {}
void ShowCommandPalette() {}

} // namespace TlnGui
