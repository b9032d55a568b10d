// The room's two player lists: eight seats each, by team in a team mode,
// else by seat number (the first list seats 0..7, the second 8..15). A
// seat shows the soldier's nation, state, class, host mark, code name and
// clan; an empty seat of the other team moves the player there.
//
// A click picks a soldier (UiState::picked_soldier, for the room page's
// kick), a right click also opens the soldier menu, and hovering shows the
// ping. Everything shown comes from the room state as the server sent it:
// seats with a team, seat or state the lists do not know are left out or
// shown without the unknown part. Main thread only, inside the room page's
// classic window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/proto/lobby.h"
#include "ui/kit/classic/page.h"

namespace tln {

class App;

// `node` is the USERCTRL node (50 or 51) the list fills; `team` 0 red,
// 1 blue, 2 when the mode has no teams; `seat_offset` is added to the row
// number without teams; `may_act` allows team moves (the room is not
// playing).
void room_player_list(App& app, const proto::RoomState& room, const ui::PageHolder& page, int node,
                      uint8_t team, int seat_offset, bool team_mode, bool may_act);

// The atlas name of a force's nation flag; a force that is not found
// counts as Korean.
std::string_view nation_flag_sprite(int force);

} // namespace tln
