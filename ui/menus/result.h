// Screen 9, the result page: the match HUD under a pay panel with the
// player's XP and SP, promotion, the extras (event rates, clan and special
// points, the item set, duffle bags, a gift box found), the counting and
// daily-limit line, and a 12-second countdown back to the room. A match
// that pays nothing has no row of the player's: only the countdown shows.
// Draws in the fill scale mode and gives the previous mode back. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>

#include "game/proto/round_score.h"

namespace tln {

class App;

void result_page(App& app);

// The extras line of a pay row; empty when nothing applies.
std::string result_extras(const proto::RewardRow& row);
// The status line under it and its palette entry; empty text for none.
struct ResultStatus {
    std::string text;
    int palette = 13;
};
ResultStatus result_status(const proto::RewardRow& row);

} // namespace tln
