// The match effects' pools: spent cases, marks on walls and floors, camera-
// facing puffs, grenade blasts and smoke clouds, with the effects' own random
// generator and the slots of the effect pictures. The match world keeps one
// MatchEffects and fills, ages and draws it (client/world/scene/effects.cpp, the
// emitters in client/world/scene/emitters.cpp). Main thread.
//
// Every pool is bounded and drops its oldest entries first, so a long
// firefight, or a server flooding shot effects, costs a fixed amount a frame.
// Nothing that is not finite enters a pool: the emitters refuse such input.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "eng/vec3.h"

namespace tln {

// The process-wide generator of the match effects, seeded 24301 at start-up
// and never reseeded; kept apart from the world's own generator so that the
// picture of a match does not change what the fire's spread draws.
std::mt19937& effects_rng();
inline constexpr uint32_t effects_rng_seed = 24301;
// One 32-bit output times 2^-32.
float effects_unit();
// lo + u (hi - lo) with a fresh u.
float effects_uniform(float lo, float hi);

// The effect pictures' slots in GameWorld::effect_pictures.
namespace effect_art {
inline constexpr uint8_t bullet_mark = 0;      // 3 pictures
inline constexpr uint8_t blood_mark = 3;       // 6 pictures
inline constexpr uint8_t scorch = 9;
inline constexpr uint8_t blood_spray = 10;
inline constexpr uint8_t blood_cloud = 11;
inline constexpr uint8_t crash_smoke = 12;
inline constexpr uint8_t impact_dust = 13;
inline constexpr uint8_t fireball = 14;
inline constexpr uint8_t blast_core = 15;
inline constexpr uint8_t fireball_frame = 16; // 13 pictures
inline constexpr uint8_t smoke_cloud = 29;
inline constexpr uint8_t blob_shadow = 30;
inline constexpr uint8_t step_dust = 31; // 3 pictures
inline constexpr uint8_t grass = 34;
inline constexpr uint8_t snow = 35;
inline constexpr uint8_t water_splash = 36;
inline constexpr uint8_t water_drops = 37;
inline constexpr size_t count = 38;
inline constexpr int fireball_frames = 13;
} // namespace effect_art

inline constexpr size_t cases_kept = 96;
inline constexpr size_t marks_kept = 220;
inline constexpr size_t puffs_kept = 400;
inline constexpr int ground_materials = 13;

struct MatchEffects {
    struct SpentCase {
        eng::Vec3 position, velocity;
        float tilt = 0; // about the case model's x axis, radians
        float yaw = 0;  // about the vertical axis
        float tilt_rate = 0, yaw_rate = 0;
        double born = 0;
        uint8_t shotgun_shell = 0; // cartridge model 1 instead of 0
        uint8_t settled = 0;
    };
    struct Mark {
        eng::Vec3 position, normal;
        uint8_t picture = 0; // effect_art slot
        float size = 0, rotation = 0;
        uint32_t colour = 0;
    };
    struct Puff {
        eng::Vec3 position, velocity;
        uint8_t picture = 0;
        double start = 0; // may lie ahead: the puff waits for it
        float life = 0, start_size = 0, end_size = 0, rotation = 0, spin = 0;
        uint32_t colour = 0;
        uint8_t blend = 1; // 1 alpha-blended, 0 additive
    };
    struct Blast {
        eng::Vec3 position;
        double time = 0;
        bool explosive = true; // false: a flash-bang's white flash
    };
    struct Smoke {
        eng::Vec3 centre;
        double ends_at = 0;
        double starts_at = 0;
    };

    std::vector<SpentCase> cases; // oldest first, at most cases_kept
    std::deque<Mark> marks;       // at most marks_kept
    std::vector<Puff> puffs;      // at most puffs_kept after each emitter and ageing
    std::vector<Blast> blasts;    // 1.4 s each
    // Footsteps that made an effect, by ground material, for the report.
    std::array<uint32_t, ground_materials> footsteps_seen{};
};

// A packed colour, red in the lowest byte.
constexpr uint32_t effect_colour(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

// A footstep puff's velocity: heading 2 pi u, then speed and rise from their
// ranges, drawn in that order.
eng::Vec3 footstep_velocity(float horizontal_lo, float horizontal_hi, float vertical_lo,
                            float vertical_hi);

// The 18 puffs of a smoke cloud at that clock: drawn from a generator seeded
// by the cloud's start, so every frame shows the same cloud.
struct SmokePuff {
    eng::Vec3 position;
    float size = 0, rotation = 0;
    uint32_t colour = 0;
};
inline constexpr int smoke_puffs = 18;
void smoke_cloud(const MatchEffects::Smoke& smoke, double now, std::array<SmokePuff, smoke_puffs>& out);

inline bool finite3(eng::Vec3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace tln
