// The stage groups of the self-test. Each group answers for its own stage
// numbers and gives null for every other, so a group's file is the only one
// that changes when its stages do; `stage_code` asks them in turn.
#pragma once

#include <cstdint>

#include "autotest/driver.h"

namespace tln::autotest {

// The main walk: start, sign-in, server, channel, lobby tours, room and
// shop tour (0-10, 20-38, 40-41).
StageCode walk_start_stage(int32_t stage);
// The main walk from the loading screen: the match, the staff panel and its
// detour, the recording and the end (11-18, 50-100, 970-972).
StageCode walk_match_stage(int32_t stage);
// The pad test, the GRAPHICS taps and the extras (200-221, 300-332).
StageCode pad_stage(int32_t stage);
// Scenarios, each entered from the walk's scenario choice.
StageCode modes_stage(int32_t stage);     // 500-600
StageCode movement_stage(int32_t stage);  // 700-740
StageCode social_stage(int32_t stage);    // 900-942, 960-961
StageCode killmarks_stage(int32_t stage); // 950-953
StageCode shop_stage(int32_t stage);      // 1000-
StageCode wear_stage(int32_t stage);      // 1100-
StageCode cannon_stage(int32_t stage);    // 1200-
StageCode knife_stage(int32_t stage);     // 1300-
StageCode throws_stage(int32_t stage);    // 1400-
StageCode games_stage(int32_t stage);     // 1500-1504

} // namespace tln::autotest
