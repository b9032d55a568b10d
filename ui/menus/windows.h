// The common bar's Friends button with its badge of requests and unread
// mail, which the page furniture and the server list draw. It works only on
// the menu state and the session's counts. (The Options window's opener,
// which the match menu calls too, is the application's: client/app.h.)
// Main thread only.
#pragma once

namespace tln {

class App;
struct Session;

// Friend requests waiting plus unread messages; 0 while either list is
// still to come.
int social_badge_count(const Session& session);

// A text button over the classic rectangle, enabled while joined to a game
// server; pressing it raises the friends window. True when pressed.
bool draw_friends_button(App& app, const char* id, float left, float top, float right,
                         float bottom);

} // namespace tln
