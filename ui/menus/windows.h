// The window openers the page furniture and the server list call before the
// windows they open are drawn: the Options window's opening, and the common
// bar's Friends button with its badge of requests and unread mail. They work
// only on the menu state, the live settings and the session's counts.
// Main thread only.
#pragma once

namespace tln {

class App;
struct Session;

// Copies the live settings over the working copy (dropping changes not yet
// confirmed), then moves to `page` and `tab` when they are 0 or more; below
// 0 each keeps the one last used.
void open_options(App& app, int page, int tab);

// Friend requests waiting plus unread messages; 0 while either list is
// still to come.
int social_badge_count(const Session& session);

// A text button over the classic rectangle, enabled while joined to a game
// server; pressing it raises the friends window. True when pressed.
bool draw_friends_button(App& app, const char* id, float left, float top, float right,
                         float bottom);

} // namespace tln
