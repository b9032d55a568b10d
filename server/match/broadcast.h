// The pieces of a snapshot row that do not need the match: the flags and
// health a row shows, and what a viewer is told of an enemy. Pure functions;
// any thread. Sending, the Score message and the recording are members of
// tlns::Match (match/broadcast.cpp).
#pragma once

#include <cstdint>

#include "game/proto/match.h"
#include "game/proto/match_world.h"

namespace tlns {

// Snapshots go out this often while a round is played or paused, Score
// this often besides the kills and rounds that send it at once.
inline constexpr double snapshot_interval = 0.05;
inline constexpr double score_interval = 2.0;
// The recording closes a block and rewrites its notes after this long.
inline constexpr double recording_flush_interval = 30.0;
// A full block waits for the tick whose number, plus the match id, is a
// multiple of this: a sixteenth of the rooms hand theirs over in any tick.
inline constexpr uint32_t recording_hand_over_ticks = 16;

// The Input's flags without the alive and hidden bits, then the alive bit.
uint16_t snapshot_flags(uint16_t input_flags, bool alive);
// Health held to what the row can carry.
uint16_t snapshot_health(int32_t health);
// An enemy's row as a viewer may know it: never his real health (100 while
// he lives, else 0) and, when the viewer does not see him, nothing of where
// he is or what he holds.
void mask_enemy_row(tln::proto::SoldierState& row, bool alive, bool seen);

} // namespace tlns
