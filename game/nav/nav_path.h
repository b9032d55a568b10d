// Following a path of navigation cells: one bot's path, turned once per
// bot step into a movement input (the walk direction relative to the
// bot's view, the jump and crouch buttons).
//
// The follower walks straight at the farthest path cell it can reach in a
// line (a look-ahead over at most 8 cells, recomputed at most every 8th
// step or once the bot has passed it), counts cells as reached within
// 50 cm, presses jump for jump-up links and crouch near crouch-only cells,
// and backs off diagonally, with one jump, when its owner finds it stuck.
// The search itself is NavGrid::find_path (nav_grid.h).
//
// One follower per bot, on the thread that steps the bot; the grid and the
// collision tree are only queried. Reads no clock, draws nothing,
// allocates nothing while steering.
//
// Units: centimetres, y up; yaw in degrees, 0 along +z, atan2(dx, dz).
#pragma once

#include <cstdint>
#include <vector>

#include "eng/collision.h"
#include "game/nav/nav_grid.h"
#include "game/rules/movement.h"

namespace tln {

// The recheck count that forces the next steer to recompute the look-ahead.
inline constexpr int32_t path_recheck_now = 1048576;

struct PathFollower {
    std::vector<int32_t> path; // cells from the start to the goal
    float desired_yaw = 0;     // toward the look-ahead cell, set by each steer
    uint64_t next = 0;         // the first path index not yet reached
    uint64_t look_ahead = 0;   // the farthest path index reachable in a line
    int32_t recheck_count = 0; // steers since the look-ahead was recomputed
    int32_t backoff_steps = 0; // 0 when not backing off
    float backoff_side = 1;    // +1 or -1

    void set_path(std::vector<int32_t>&& cells);
    // 32 steps away from the path, to the left (-1) or the right (+1) of
    // straight back.
    void start_backoff(bool left);
    // Clears the moves and the jump and crouch buttons, then fills them.
    // True while the bot is still on its path. `turn_now` also turns the
    // input's view to the desired yaw.
    bool steer(const NavGrid& grid, const eng::CollisionTree& world, const MoveTuning& tuning,
               const MoveState& state, MoveInput& input, bool turn_now);
};

} // namespace tln
