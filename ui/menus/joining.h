// The modals on the way onto a game server: the join's progress with the
// pack question and download, a locked server's password, and the
// invitation to a friend's room on another server. Plain modals over the
// page that draws them; main thread only, inside the application's frame.
#pragma once

namespace tln {

class App;

// While a join from the server list is under way (or packs are offered).
void joining_modal(App& app);
// While the menu state asks for the pending server's password.
void server_password_modal(App& app);
// server_invitation_modal is declared with the other screens the
// application draws (client/seams.h).

} // namespace tln
