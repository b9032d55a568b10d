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

// 180/pi, for turning the radians of atan2 and acos into the degrees that yaw and pitch are kept
// in.
constexpr float to_degrees = 57.295776f;

// The free length of a level ray: the hit's share of it, or all of it.
float free_length(const eng::CollisionTree& tree, eng::Vec3 from, eng::Vec3 to, float length)
{
    // The hit's fraction is a share of the segment from `from` to `to`, so `length` must be the
    // distance between them. A hit at 0.25 of a 4000 ray gives 1000.
    const eng::CollisionHit hit = tree.ray_cast(from, to);
    return vec::blocked(hit) ? hit.fraction * length : length;
}

eng::Vec3 level_direction(float yaw_degrees)
{
    return vec::direction(yaw_degrees, 0);
}

eng::Vec3 raised(eng::Vec3 p, float by) { return {p.x, p.y + by, p.z}; }

struct View {
    // A dot product of unit vectors is no lower than -1, so a match of -2 loses to the first view
    // tried.
    float yaw = 0, pitch = 0, match = -2;
};

// The view of the 2-degree grid over yaw 0..358 and that pitch range whose
// direction lies closest to the unit vector.
View closest_view(eng::Vec3 toward, int lowest_pitch, int highest_pitch)
{
    View best;
    for (int a = 0; a <= 358; a += 2)
        for (int e = lowest_pitch; e <= highest_pitch; e += 2) {
            // Both vectors have unit length, so the dot product is the cosine of the angle between
            // them and the largest one marks the smallest angle. Pitches from -30 to 30 make 180 *
            // 31 = 5580 tries per call. Equal matches keep the earlier view.
            const float match = vec::dot(vec::direction(float(a), float(e)), toward);
            if (match > best.match) best = {float(a), float(e), match};
        }
    return best;
}

} // namespace

void GameWorld::place_soldier(eng::Vec3 point, float yaw_degrees, float pitch_degrees)
{
    if (!collision) return;
    settle_at(point, yaw_degrees, pitch_degrees);
    // settle_at leaves the stair offsets alone. Both the present and the previous one are cleared
    // here, so none is carried over from the old place.
    stair_offset = stair_offset_prev = 0;
}

// The shared way to move the soldier: he lands on the ground below the point, at rest and off any
// ladder. Without collision nothing changes, not even the view angles.
void GameWorld::settle_at(eng::Vec3 point, float yaw_degrees, float pitch_degrees)
{
    if (!collision) return;
    move.pos = ground_below(tuning, *collision, point);
    move.vel = {};
    move.on_ground = 1;
    move.on_ladder = 0;
    // Copied only after every field above is set, so the previous and present states agree and the
    // jump to the new place doesn't show as movement between them.
    move_prev = move;
    yaw = yaw_degrees;
    pitch = pitch_degrees;
}

// Measures from the standing eye above move.pos, so a probe that also moves the soldier has to
// call settle_at first and aim afterwards.
void GameWorld::aim_at(eng::Vec3 target)
{
    const eng::Vec3 eye = raised(move.pos, tuning.stand_eye);
    const eng::Vec3 d = vec::sub(target, eye);
    // Yaw 0 looks along +z and yaw 90 along +x: a target at d = (100, 0, 0) gives 90.
    yaw = std::atan2(d.x, d.z) * to_degrees;
    // The level distance is the second argument, so the pitch stays within -90..90, positive
    // upward. A target straight overhead gives 90 with no division by zero.
    pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * to_degrees;
}

void GameWorld::autotest_face_sun(int spawn_number, bool toward_sun, float yaw_degrees, float wall_distance)
{
    if (!collision || !map) return;
    // Clamped before the narrowing, since a bare cast would wrap 256 round to spawn 0. The yaw
    // given here stands unless the sun search below replaces it.
    settle_at(spawn_point(team, uint8_t(std::clamp(spawn_number, 0, 255))), yaw_degrees, 0);
    // The view toward the sun looks against the way its light travels.
    const eng::Vec3 toward = vec::normalise(vec::scale(map->sun_travel, -1));
    // A zero sun vector has no direction to search for; the test fails for it and yaw_degrees
    // stays in force.
    if (toward_sun && vec::dot(toward, toward) > 0) {
        const View view = closest_view(toward, -30, 30);
        yaw = view.yaw;
        pitch = view.pitch;
        // The view is set on each call but logged once. The second flag belongs to
        // autotest_face_away_from_sun.
        if (!sun_reported[0]) {
            sun_reported[0] = true;
            // Rounding can lift the dot product just above 1, where acos gives NaN, hence the
            // clamp. The angle tells how far the grid fell short: a sun 50 degrees off level is
            // about 20 off, since the pitch stops at 30.
            const double off = std::acos(std::clamp(view.match, -1.0f, 1.0f)) * to_degrees;
            eng::log_message(1, "autotest: facing the sun (yaw %.0f, pitch %.0f, %.0f degrees off it)",
                             double(yaw), double(pitch), off);
        }
    }
    // Walks him along the final yaw until the wall ahead is wall_distance away. Zero or less
    // leaves him at the spawn, and so does a view with no wall within 6000.
    if (wall_distance > 0) {
        const eng::Vec3 eye = raised(move.pos, tuning.stand_eye);
        const eng::Vec3 ahead = level_direction(yaw);
        const eng::CollisionHit hit = collision->ray_cast(eye, vec::add(eye, vec::scale(ahead, 6000)));
        if (vec::blocked(hit)) {
            // A hit at 0.25 is 1500 away, so a wall_distance of 200 moves him 1300 forward. If he
            // already stands nearer than that, the maximum gives 0 and he isn't moved back.
            const float along = std::max(hit.fraction * 6000 - wall_distance, 0.0f);
            // Settled a second time because the ground at the new spot may lie at another height.
            settle_at(vec::add(move.pos, vec::scale(ahead, along)), yaw, pitch);
        }
    }
}

void GameWorld::autotest_face_away_from_sun()
{
    if (!map) return;
    const eng::Vec3 sun = map->sun_travel;
    // Light falling almost straight down has no usable heading: its level part must be longer than
    // 0.01 for atan2 to mean anything.
    if (sun.x * sun.x + sun.z * sun.z <= 0.0001f) return;
    // Looking the way the light travels puts the sun behind him.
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
    // Starting at -1 lets even a ray of length 0 win. Only a strictly longer ray replaces the
    // best, so when all 24 run the full 4000 the yaw stays 0.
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
    // Cleared before the search, so 0 means nobody was found. autotest_aim_at_nearest and
    // describe_soldier read the id afterwards.
    nearest_id = 0;
    float best = std::numeric_limits<float>::max();
    for (const auto& [id, s] : soldiers) {
        // Skips only himself and the dead; hidden soldiers count here, unlike in nearest_enemy.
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

bool GameWorld::autotest_aim_at_nearest(eng::Vec3 offset, float yaw_offset, float& aim_pitch)
{
    float ignored = 0;
    // Called for nearest_id; the aim it sets is replaced below, once he has been moved.
    if (!collision || !alive || !nearest_soldier(ignored)) return false;
    const Soldier& him = soldiers.at(nearest_id);
    // The direction is relative to the other soldier's own facing: an offset of 0 lies in front of
    // him, 180 behind him.
    const eng::Vec3 way = level_direction(him.yaw + yaw_offset);
    float distance = offset.x;
    // A wall between him and the spot brings the spot in short of it.
    const eng::Vec3 from = raised(him.position, 120);
    const eng::CollisionHit hit = collision->ray_cast(from, vec::add(from, vec::scale(way, distance)));
    // With a distance of 300 and a hit at 0.6, the share becomes 0.5 and the spot lies 150 from
    // him.
    if (vec::blocked(hit)) distance *= std::max(hit.fraction - 0.1f, 0.25f);
    settle_at(vec::add(him.position, vec::scale(way, distance)), yaw, pitch);
    aim_at(raised(him.position, 110));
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
    // Stops 40 short of what the longest ray met, but at least 60 from the spawn: 400 free gives
    // 360, 90 free gives 60.
    const float along = std::max(best - 40.0f, 60.0f);
    eng::Vec3 spot = vec::add(spawn, vec::scale(level_direction(best_yaw), along));
    spot.y -= tuning.stand_eye;
    settle_at(spot, best_yaw, 0);
    // Turns him back toward the spawn he stepped away from, replacing best_yaw.
    aim_at(spawn);
    return true;
}

bool GameWorld::autotest_largest_zone()
{
    if (!map || !collision) return false;
    const cv::MapZone* largest = nullptr;
    float largest_area = -1;
    for (const cv::MapZone& zone : renderer.zones) {
        if (!zone.active) continue;
        // The map gives the corners in either order.
        const float area = std::fabs(zone.max.x - zone.min.x) * std::fabs(zone.max.z - zone.min.z);
        // The area is level, height left out. Starting from -1 lets an active zone with no area
        // still be chosen when there is nothing larger.
        if (area > largest_area) largest_area = area, largest = &zone;
    }
    if (!largest || map->spawns.empty()) return false;
    const eng::Vec3 target = raised(vec::scale(vec::add(largest->min, largest->max), 0.5f), 20);

    // The nearest spawn wins; one without a clear sight of the target only
    // after every one that has it.
    float best_score = std::numeric_limits<float>::max();
    eng::Vec3 best_ground = map->spawns.front().position;
    for (const cv::MapSpawn& spawn : map->spawns) {
        const eng::Vec3 ground = ground_below(tuning, *collision, spawn.position);
        const eng::Vec3 eye = raised(ground, tuning.stand_eye);
        const eng::Vec3 d = vec::sub(target, eye);
        float score = vec::dot(d, d);
        // Scores are squared distances, so the penalty weighs as much as about 6300 of distance. A
        // clear spawn at 3000 scores 9 million and beats a blocked one at 500 with 40.25 million.
        if (vec::blocked(collision->ray_cast(eye, target))) score += 40'000'000.0f;
        if (score < best_score) best_score = score, best_ground = ground;
    }
    const View view = closest_view(vec::normalise(vec::sub(target, raised(best_ground, tuning.stand_eye))), -40, 20);
    settle_at(best_ground, view.yaw, view.pitch);
    // The recoil's pitch and yaw targets and their shown offsets.
    std::fill(weapon_state + 5, weapon_state + 9, 0.0f);
    return true;
}

bool GameWorld::autotest_probe_item(uint8_t kind, float& aim_pitch)
{
    if (!collision) return false;
    for (const ModeObjective& object : objectives) {
        if (object.kind != kind) continue;
        const eng::Vec3 from = raised(object.position, 60);
        for (const float radius : {450.0f, 300.0f, 180.0f})
            for (int i = 0; i < 8; ++i) {
                // The radii run from far to near with eight directions each, so the farthest ring
                // with a clear spot wins. If an object has none, the next of the same kind is
                // tried.
                const eng::Vec3 spot = vec::add(object.position, vec::scale(level_direction(45.0f * float(i)), radius));
                if (vec::blocked(collision->ray_cast(from, raised(spot, 60)))) continue;
                settle_at(spot, yaw, pitch);
                aim_at(object.position);
                aim_pitch = pitch;
                return true;
            }
    }
    // Nothing has been moved or turned by now; the soldier and aim_pitch are as they were.
    return false;
}

bool GameWorld::nearest_enemy(bool undead)
{
    if (!collision) return false;
    const Soldier* enemy = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& [id, s] : soldiers) {
        if (id == own_id || !s.alive || s.hidden) continue;
        const ModePlayer* entry = find_player(id);
        // Roles 2 and 3 count as undead. A soldier without a mode entry counts as not undead, so
        // he is found only when undead is false.
        if ((entry && (entry->role == 2 || entry->role == 3)) != undead) continue;
        const float d = vec::length(vec::sub(s.position, move.pos));
        if (d < best) best = d, enemy = &s;
    }
    if (!enemy) return false;
    const eng::Vec3 from = raised(enemy->position, 60);
    for (int i = 0; i < 8; ++i) {
        // The first try is 320 straight in front of the enemy, then every 45 degrees around him.
        // nearest_id isn't set here, so describe_soldier doesn't follow this choice.
        const eng::Vec3 spot =
            vec::add(enemy->position, vec::scale(level_direction(enemy->yaw + 45.0f * float(i)), 320));
        if (vec::blocked(collision->ray_cast(from, raised(spot, 60)))) continue;
        settle_at(spot, yaw, pitch);
        aim_at(raised(enemy->position, 110));
        return true;
    }
    return false;
}

std::string GameWorld::describe_soldier() const
{
    const auto found = soldiers.find(nearest_id);
    // The id comes from the last nearest_soldier call, and its soldier may have left the map
    // since; both cases read as nobody.
    if (nearest_id == 0 || found == soldiers.end()) return "nobody";
    const Soldier& s = found->second;
    const WeaponInfo* weapon = weapon_by_id(s.weapon);
    // Drawn means his draw time lies less than a quarter second before the current frame.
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
