// How the match talks to its players and its recording: broadcasts, the
// snapshots of every soldier 20 times a second, Score, and the recording
// with its timed flushes and notes.
//
// [SECTION] Snapshot rows
#include "server/match_broadcast.h"

#include <algorithm>

namespace tlns {

// [SECTION] Snapshot rows

uint16_t snapshot_flags(uint16_t input_flags, bool alive)
{
    const uint16_t kept = input_flags & uint16_t(~(tln::proto::soldier_alive |
                                                   tln::proto::soldier_hidden));
    return kept | (alive ? tln::proto::soldier_alive : 0);
}

uint16_t snapshot_health(int32_t health)
{
    return uint16_t(std::clamp<int32_t>(health, 0, 65535));
}

void mask_enemy_row(tln::proto::SoldierState& row, bool alive, bool seen)
{
    row.health = alive ? 100 : 0;
    if (seen) return;
    row.state = tln::proto::soldier_hidden | (alive ? tln::proto::soldier_alive : 0);
    row.position = {};
    row.velocity = {};
    row.yaw = 0;
    row.pitch = 0;
    row.weapon = -1;
}

} // namespace tlns
