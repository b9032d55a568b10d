// The menu windows until the menu work draws them: they draw nothing.
#include "client/app.h"

namespace tln {

void emblem_modal(App&) {}

} // namespace tln
