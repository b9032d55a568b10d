// The lobby page: the channel's rooms with the search kept for the
// program's life, entering a room (asking for the password of a locked
// one), quick join, making a room, the side panel of soldiers, the picked
// room's details or the friend panel, the invitations and music switches,
// the chat box, the soldier menu and the way back to the channels. Entering
// is only asked for here; the server's room state changes the screen.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/proto/records.h"
#include "ui/kit/classic/fields.h"

namespace tln {

class App;

// The rooms listed for `search` in ascending number, eight cells each, every
// row carrying its room number; `out` is replaced. A room is listed when its
// name holds the search text (ASCII case folded) or its number written in
// decimal is the text.
void lobby_room_rows(const std::map<uint16_t, proto::RoomSummary>& rooms, std::string_view search,
                     std::vector<ui::ListRow>& out);

// The room search text, kept for the program's life apart from the channel
// page's.
std::string& lobby_search_text();

// What "Make a room" does before the modal opens: the kept settings named
// after the player (or the clan in a Clan War channel), the password
// cleared, the time of day following the kept map again.
void prepare_new_room(App& app);

// Asks to join the room: a locked one opens the password modal instead.
void enter_room(App& app, const proto::RoomSummary& room);

void lobby_page(App& app);

} // namespace tln
