// The lobby's compact friends list: friends and the soldiers asking to be
// one, with presence, inside a LISTBOX node of the lobby page, and three
// buttons under it (whisper or accept, join or decline, the friends
// window). Keeps nothing of its own: the selection is the friends window's.
// Main thread only, inside the page window.
#pragma once

#include <string>

#include "ui/kit/classic/page.h"

namespace tln {

class App;
struct Session;

// "Friends", with the requests waiting and the unread messages in brackets
// when there are any.
std::string friends_button_label(const Session& session);

// Nothing is drawn when the layout has no such LISTBOX node.
void friend_panel(App& app, const ui::PageHolder& page, int listbox_node);

} // namespace tln
