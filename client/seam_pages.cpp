// The menu windows until the menu work draws them: they draw nothing.
#include "client/app.h"

namespace tln {

void emblem_modal(App&) {}
void room_invite_dialog(App&) {}
void room_invitation_modal(App&) {}

} // namespace tln
