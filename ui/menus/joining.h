// The modals on the way onto a game server: the join's progress with the
// pack question and download, a locked server's password, and the
// invitation to a friend's room on another server. Plain modals over the
// page that draws them; main thread only, inside the application's frame.
#pragma once

namespace tln {

class App;
struct ServerEntry;

// The server list's join step (Join, Enter, a double click): the sign-in
// first, then the code name, then the chosen entry (null: none), asking a
// locked server's password unless the player is staff. Nothing while a join
// is under way or a sign-in is in flight.
void join_selected_server(App& app, const ServerEntry* chosen);

// While a join from the server list is under way (or packs are offered).
void joining_modal(App& app);
// While the menu state asks for the pending server's password.
void server_password_modal(App& app);
// The window answering an invitation onto another game server.
void server_invitation_modal(App& app);

} // namespace tln
