// The friends window (drawn by tln::friends_modal): friends with presence and
// the actions on one, requests both ways, the block list, the inbox and
// Quillon's messages, adding a friend by code name and the whisper row; and
// the two social settings rows it shares with the Options window. Everything
// is rebuilt each frame from the session's friends list and mailbox; actions
// are central-service requests whose replies replace those lists. Main thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tln {

class App;
struct FriendEntry;
struct MailItem;
struct Session;
struct UiState;

// Opens the window; a tab of 0 or more is chosen, a non-empty code name
// addresses the whisper row.
void open_friends(App& app, int tab, const std::string& code_name);

// "Others see" and "Messages from", stacked or side by side from `left` to
// `right` at `top` (classic units); the classic y below them. A change sends
// both values.
float social_settings(App& app, bool stacked, float left, float top, float right);

// A friend on another server than the joined one: their server is known
// and the session holds no server id or a different one.
bool friend_on_other_server(const Session& session, const FriendEntry& f);

// The window's two-press buttons: armed while less than 3 s have passed
// since the first press on the same action and key.
bool confirmation_armed(const UiState& u, double now, int action, const std::string& key);
// True when the press acts; otherwise the press arms (disarming any other).
bool press_armed(UiState& u, double now, int action, const std::string& key);

// The five tab labels with their counts ("Requests (2)"; without a count
// while there is none or the list is still to come).
std::array<std::string, 5> friends_tab_labels(const Session& session);

// How long the service still keeps a message, as its row says it, at the
// service's time `now`; an empty text for one kept for good.
struct KeepingText {
    std::string text;
    uint32_t colour = 0;
};
KeepingText mail_keeping(const MailItem& item, int64_t now);

// The body of the Inbox (system false) or System tab within the window.
void inbox_tab(App& app, float left, float top, float right, float bottom, bool system);

// The friends window.
void friends_modal(App& app);

} // namespace tln
