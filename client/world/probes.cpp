// The self-test's probes of the match world: placing and aiming the local
// soldier without the movement rules, rays cast through the map's collision
// to find open views, and one-line reports for the self-test's log. Nothing
// here sends anything; the next Input carries the new place. Main thread,
// between the self-test's frames.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "client/app.h"
#include "client/world/vec_ops.h"
#include "client/world/world.h"
#include "eng/log.h"
#include "eng/text.h"
#include "game/rules/weapons.h"

namespace tln {
namespace {

constexpr float to_degrees = 57.295776f;

// The free length of a level ray: the hit's share of it, or all of it.
float free_length(const eng::CollisionTree& tree, eng::Vec3 from, eng::Vec3 to, float length)
{
    const eng::CollisionHit hit = tree.ray_cast(from, to);
    return vec::blocked(hit) ? hit.fraction * length : length;
}

eng::Vec3 level_direction(float yaw_degrees)
{
    return vec::direction(yaw_degrees, 0);
}

} // namespace

void GameWorld::place_soldier(eng::Vec3 point, float yaw_degrees, float pitch_degrees)
{
    if (!collision) return;
    move.pos = ground_below(tuning, *collision, point);
    move.vel = {};
    move.on_ground = 1;
    move.on_ladder = 0;
    move_prev = move;
    stair_offset = stair_offset_prev = 0;
    yaw = yaw_degrees;
    pitch = pitch_degrees;
}

void GameWorld::aim_at(eng::Vec3 target)
{
    const eng::Vec3 eye{move.pos.x, move.pos.y + tuning.stand_eye, move.pos.z};
    const eng::Vec3 d = vec::sub(target, eye);
    yaw = std::atan2(d.x, d.z) * to_degrees;
    pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * to_degrees;
}

void GameWorld::autotest_face_away_from_sun()
{
    if (!map) return;
    const eng::Vec3 sun = map->sun_travel;
    if (sun.x * sun.x + sun.z * sun.z <= 0.0001f) return;
    yaw = std::atan2(sun.x, sun.z) * to_degrees;
    pitch = -62;
    third_person = true;
    if (!sun_reported[1]) {
        sun_reported[1] = true;
        eng::log_message(1, "autotest: the map's sun travels (%.2f, %.2f, %.2f); facing yaw %.0f, away from it",
                         double(sun.x), double(sun.y), double(sun.z), double(yaw));
    }
}

void GameWorld::autotest_look_around()
{
    if (!collision) return;
    const eng::Vec3 eye{move.pos.x, move.pos.y + tuning.stand_eye, move.pos.z};
    float best = -1, best_yaw = 0;
    for (int i = 0; i < 24; ++i) {
        const float a = 15.0f * float(i);
        const float length = free_length(*collision, eye, vec::add(eye, vec::scale(level_direction(a), 4000)), 4000);
        if (length > best) best = length, best_yaw = a;
    }
    yaw = best_yaw;
    pitch = 0;
}

bool GameWorld::nearest_soldier(float& aim_pitch)
{
    const eng::Vec3 eye{move.pos.x, move.pos.y + tuning.stand_eye, move.pos.z};
    nearest_id = 0;
    float best = std::numeric_limits<float>::max();
    for (const auto& [id, s] : soldiers) {
        if (id == own_id || !s.alive) continue;
        const float d = vec::length(vec::sub(s.position, eye));
        if (d < best) best = d, nearest_id = id;
    }
    if (nearest_id == 0) return false;
    const eng::Vec3 at = soldiers.at(nearest_id).position;
    aim_at({at.x, at.y + 110, at.z});
    aim_pitch = pitch;
    return true;
}

bool GameWorld::autotest_probe_spawn(size_t index)
{
    if (!collision || !map || index >= map->spawns.size()) return false;
    const eng::Vec3 spawn = map->spawns[index].position;
    float best = -1, best_yaw = 0;
    for (int i = 0; i < 16; ++i) {
        const float a = 22.5f * float(i);
        const float length = free_length(*collision, spawn, vec::add(spawn, vec::scale(level_direction(a), 400)), 400);
        if (length > best) best = length, best_yaw = a;
    }
    const float along = std::max(best - 40.0f, 60.0f);
    eng::Vec3 spot = vec::add(spawn, vec::scale(level_direction(best_yaw), along));
    spot.y -= tuning.stand_eye;
    place_soldier(spot, best_yaw, 0);
    aim_at(spawn);
    return true;
}

std::string GameWorld::describe_soldier() const
{
    const auto found = soldiers.find(nearest_id);
    if (nearest_id == 0 || found == soldiers.end()) return "nobody";
    const Soldier& s = found->second;
    const WeaponInfo* weapon = weapon_by_id(s.weapon);
    const bool drawn = app->frame_time - s.drawn_at < 0.25;
    return eng::format("%s plays %s + %s at %d cm/s, legs %d degrees off his aim, %s in hand%s, %zu snapshots "
                       "buffered, %.0f cm away",
                       s.name.c_str(), s.upper_motion.c_str(), s.leg_motion.c_str(),
                       int(std::lround(std::hypot(s.velocity.x, s.velocity.z))), int(std::lround(s.leg_turn)),
                       weapon ? weapon->name.c_str() : "nothing", drawn ? " (drawn)" : " (NOT drawn)",
                       s.snapshots.size(), double(vec::length(vec::sub(s.position, move.pos))));
}

std::string GameWorld::autotest_lamps() const
{
    if (!map) return "no level";
    int beams = 0;
    for (const cv::MapLamp& lamp : map->lamps) beams += int(lamp.beam);
    return eng::format("%zu lamps (%d beams); last frame %d near, %d in sight, %d coronas, corona art %s",
                       map->lamps.size(), beams, int(corona_counts[0]), int(corona_counts[1]),
                       int(corona_counts[2]), corona_picture ? "loaded" : "MISSING");
}

} // namespace tln
