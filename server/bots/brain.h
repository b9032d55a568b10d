// A server bot's decision state and the table its skill level reads from.
//
// A bot is an ordinary match player without a peer; its brain is everything
// the decision step keeps between steps. Times are server-clock seconds,
// angles degrees. Server thread only.
#pragma once

#include <array>
#include <cstdint>

#include "eng/vec3.h"
#include "game/nav/nav_path.h"

namespace tlns {

// Levels: 0 Easy, 1 Normal, 2 Hard, 3 Target (a self-test dummy that never
// fires, walks slowly and only turns to look).
inline constexpr uint8_t bot_level_target = 3;

struct BotLevel {
    double reaction;           // before the first shot at a new target, x 0.75..1.25
    float turn_rate;           // degrees a second while engaging, half of it otherwise
    float aim_error;           // size of the aim offset drawn per target
    double error_decay;        // over this the offset shrinks to a quarter
    float recoil_compensation; // share of recoil pulled down and not added
    float head_chance;         // of aiming at the head for a new target
    double burst_length;       // x 0.6..1.4
    double burst_pause;        // x 0.6..1.4
    float hearing;             // x 60 per thousand a step of noticing a firing enemy
};

inline constexpr std::array<BotLevel, 4> bot_levels{{
    {0.6, 240, 7, 1.4, 0, 0.05f, 0.25, 0.45, 0.4f},
    {0.34, 420, 4, 1.0, 0.45f, 0.15f, 0.35, 0.3, 0.8f},
    {0.2, 720, 2.2f, 0.7, 0.8f, 0.35f, 0.5, 0.18, 1.0f},
    {1e9, 120, 0, 1.0, 0, 0, 0, 1.0, 0},
}};

inline const BotLevel& bot_level(uint8_t level)
{
    return bot_levels[level < bot_levels.size() ? level : bot_levels.size() - 1];
}

struct BotBrain {
    uint8_t level = 0;
    uint64_t rng = 0; // xorshift64* state (tln::xorshift_draw)
    tln::PathFollower follower;
    int32_t goal = -1; // goal cell of the last path search
    double replan_at = 0;
    eng::Vec3 stuck_pos;
    double stuck_since = 0;
    int32_t stuck_count = 0;
    double wander_until = 0; // until then path goals are random cells
    uint8_t stand_still = 0;
    uint8_t test_mode = 0;
    eng::Vec3 objective_at{1e9f, 0, 0}; // the objective the cached cell was found for
    int32_t objective_cell = -1;
    uint32_t target = 0; // the enemy engaged, 0 none
    double target_since = 0;
    double fire_after = 0; // reaction time: no shot at the target before this
    uint8_t aim_head = 0;  // at eye height, else at 0.6 of the body height
    std::array<float, 2> aim_offset{}; // yaw, pitch
    float yaw = 0;
    float pitch = 0;
    double burst_until = 0; // 0 when no burst runs
    double next_burst_at = 0;
    double strafe_until = 0;
    int32_t strafe_dir = 1;
    eng::Vec3 search_at; // where an enemy was heard or last seen
    double search_until = 0;
    int32_t ammo = 0; // 0: the first attempt to shoot reloads
    double next_attack_at = 0;
    double reload_until = 0;
    float recoil = 0;
    float spread = 0;
};

} // namespace tlns
