// One shot of the local soldier's held weapon: its delay, round, sound and
// motion, the pellets cast with their spread through the map and the other
// soldiers, what they show at once (tracers, marks, blood, impact sounds),
// the spent case, the recoil, and the Shoot that claims the hits from the
// server. The server checks every claim again; the wall byte only tells it
// that the client saw a wall in between. Main thread.
#include <algorithm>
#include <cmath>

#include "client/app.h"
#include "client/world/vec_ops.h"
#include "client/world/world.h"
#include "eng/text.h"
#include "game/rules/modes.h"

namespace tln {

namespace {

constexpr float degrees = 0.017453292f;
constexpr float to_degrees = 57.29578f;
constexpr float unit_of_u32 = 2.3283064e-10f; // 2^-32
constexpr size_t pellet_offsets_kept = 4096;
constexpr int pellets_with_effects = 3; // blood and impact sounds
constexpr int pellets_with_tracers = 4;
constexpr double case_point_fresh = 0.25; // s

eng::Vec3 cross(eng::Vec3 a, eng::Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Both vectors must have unit length. Rounding can push their dot product just past 1, where acos
// gives no number, hence the clamp.
float angle_between(eng::Vec3 a, eng::Vec3 b)
{
    return std::acos(std::clamp(vec::dot(a, b), -1.0f, 1.0f)) * to_degrees;
}

// The range is 0 to 1 with 1 included, because the largest 32-bit values round up when converted
// to float.
float unit(std::mt19937& rng)
{
    return float(rng()) * unit_of_u32;
}

} // namespace

// Skips the own soldier, the dead and the hidden, and teammates when the mode has teams. Without a
// hit, target and zone keep what the caller put in them and distance is the range.
bool GameWorld::trace_soldiers(eng::Vec3 origin, eng::Vec3 direction, uint32_t& target, int& zone,
                               float& distance, float range) const
{
    const eng::Vec3 inverse{direction.x != 0 ? 1.0f / direction.x : 1e30f,
                            direction.y != 0 ? 1.0f / direction.y : 1e30f,
                            direction.z != 0 ? 1.0f / direction.z : 1e30f};
    const bool teams = mode_info(settings.mode).teams != 0;
    // The running limit starts at the range and is passed to each test, so the search ends with
    // the nearest hit rather than the first in the map.
    float best = range;
    bool found = false;
    for (const auto& [id, s] : soldiers) {
        if (id == own_id || !s.alive || s.hidden) continue;
        if (teams && s.team == team) continue;
        int hit_zone = 0;
        if (hit_soldier(origin, inverse, s.position, uint8_t(s.flags), tuning, best, hit_zone)) {
            target = id;
            zone = hit_zone;
            found = true;
        }
    }
    distance = best;
    return found;
}

proto::Shoot GameWorld::cast_pellets(const WeaponInfo& weapon, double now)
{
    const bool knife = weapon.weapon_class == class_melee;
    const float spread = crosshair_spread(1.0f);
    const eng::Vec3 eye = camera.eye;
    // The aim adds the offsets in weapon_state[7] and [8] to the view. Pellets scatter around the
    // aim; the plain view direction serves only to measure how far each one strayed.
    const eng::Vec3 aim = vec::direction(yaw + weapon_state[8], pitch + weapon_state[7]);
    const eng::Vec3 view = vec::direction(yaw, pitch);

    proto::Shoot shot;
    shot.step = int32_t(step_counter);
    shot.weapon = int16_t(weapon.id);
    shot.origin = eye;
    shot.direction = aim;

    const float range = knife ? weapon.melee_range : weapon.range;
    const float depth = float(penetration_limit(weapon));
    const float side_yaw = yaw * degrees;
    const eng::Vec3 right{std::cos(side_yaw), 0, -std::sin(side_yaw)};
    const eng::Vec3 up = cross(aim, right);
    std::mt19937& rng = world_rng();
    // A weapon listed with 0 pellets still casts one.
    const int pellets = std::max<int>(weapon.pellets, 1);
    // Only the drawn streak starts at the muzzle, or 30 cm ahead of the eye and 6 cm lower when no
    // muzzle is known. The rays themselves start at the eye.
    const eng::Vec3 tracer_from =
        fp_muzzle_valid ? fp_tracer_start : vec::add(vec::add(eye, vec::scale(aim, 30.0f)), {0, -6, 0});

    for (int i = 0; i < pellets; ++i) {
        const float phi = unit(rng) * 6.2831853f;
        // The angle from the aim is drawn evenly, not by area, so pellets crowd toward the centre.
        // With a spread of 2 and a draw of 0.5 the pellet leaves 1 degree off, at t of about
        // 0.0175.
        const float r = unit(rng) * spread * degrees;
        const float t = std::tan(r);
        const eng::Vec3 d = vec::normalise(vec::add(
            aim, vec::scale(vec::add(vec::scale(right, std::cos(phi)), vec::scale(up, std::sin(phi))), t)));
        // Recording stops at the limit, so the list cannot grow for the whole session.
        if (pellet_offsets.size() < pellet_offsets_kept)
            pellet_offsets.emplace_back(angle_between(d, view), angle_between(d, aim));

        // Without a collision map, or with nothing hit, the pellet ends in the air at full range
        // and leaves no mark.
        eng::Vec3 end = vec::add(eye, vec::scale(d, range));
        eng::Vec3 normal{0, 1, 0};
        float map_distance = range;
        bool impact = false;
        if (collision) {
            const eng::CollisionHit hit = collision->ray_cast(eye, end);
            // The map's ray cast never reports a start inside a solid; the
            // case stays for a tree that would.
            if (hit.started_inside) {
                end = hit.point;
                map_distance = hit.fraction * range;
            } else if (hit.fraction < 1.0f) {
                end = hit.point;
                normal = hit.normal;
                map_distance = hit.fraction * range;
                impact = true;
            }
        }

        uint32_t target = 0;
        int zone = 0;
        float soldier_distance = range;
        const bool on_soldier = trace_soldiers(eye, d, target, zone, soldier_distance, range);
        // Only the first pellet is reported, so a shotgun's text describes one ray.
        if (i == 0)
            last_shot_report =
                on_soldier ? eng::format("on %u (zone %d) %.0f cm off, the map %.0f cm off", target,
                                         zone, double(soldier_distance), double(map_distance))
                           : eng::format("nobody; the map %.0f cm off", double(map_distance));

        if (on_soldier) {
            const eng::Vec3 point = vec::add(eye, vec::scale(d, soldier_distance));
            float wall = 0;
            bool claimed = true;
            // The map was hit before the soldier, say at 500 cm against 800, so a wall is between.
            // The hit is claimed only if the weapon can penetrate and the measured thickness is
            // not negative; otherwise wall is -1 and the hit is dropped.
            if (map_distance < soldier_distance) {
                wall = depth > 0 && collision ? wall_thickness(*collision, eye, point, depth) : -1.0f;
                claimed = wall >= 0;
            }
            if (claimed) {
                // Beyond the limit of the message further hits are left out, but their blood is
                // still drawn.
                if (shot.hits.size() < proto::shot_hits_max)
                    shot.hits.push_back({int32_t(target), uint8_t(zone), point, proto::shot_wall_byte(wall)});
                if (i < pellets_with_effects) add_blood_mark(point, d, true);
                // With no wall between, the pellet ends in the body and the map behind gets no
                // mark. Through a wall, end stays on the wall, so the mark and sound belong there.
                if (wall == 0) {
                    end = point;
                    impact = false;
                }
            }
        }
        if (impact) {
            // A knife is heard on the wall but leaves no bullet mark.
            if (i < pellets_with_effects) sounds->play_impact(end, d, knife);
            if (!knife) add_bullet_mark(end, normal);
        }
        if (i == 0) shot.end = end;
        if (!knife && i < pellets_with_tracers) tracers.push_back({tracer_from, end, now, 1, 0});
    }
    return shot;
}

void GameWorld::fire()
{
    const WeaponInfo* weapon = slot_weapon(unsigned(slot));
    if (!weapon) return;
    const double now = app->frame_time;
    const bool knife = weapon->weapon_class == class_melee;
    // Seconds until the next shot: 600 rounds a minute gives 0.1. The floor of 1 keeps a zero rate
    // out of the division.
    weapon_state[1] = 60.0f / std::max(weapon->rpm, 1.0f);
    // A knife spends nothing, and the count never drops below 0.
    if (!knife && magazine[size_t(slot)] > 0) --magazine[size_t(slot)];
    sounds->play_fire(own_id, weapon->id, nullptr);
    app->rumble(knife ? 0.2f : 0.3f, 0.07f);

    const char* motion = "shoot";
    if (knife) {
        // The strokes take turns through the names the carried model has.
        static const char* const bayonet[3] = {"shoot_bayonet", "shoot_bayonet_01", "shoot_bayonet_02"};
        static const char* const plain[2] = {"shoot", "shoot_01"};
        const cv::CarriedModel* carried = carried_entry(weapon->id);
        // Collects the bayonet strokes the model really has; if it has none, the two plain names
        // are used unchecked. The running counter modulo the list size then cycles through them.
        std::vector<const char*> names;
        for (const char* n : bayonet)
            if (carried && cv::Model::find_motion(carried->model, n)) names.push_back(n);
        if (names.empty())
            for (const char* n : plain) names.push_back(n);
        motion = names[fp_variant++ % names.size()];
    }
    start_fp_motion(motion, 0);
    ++shots_fired;

    const auto own = soldiers.find(own_id);
    if (own != soldiers.end()) {
        Soldier& entry = own->second;
        // A pause of more than 0.35 s starts a new burst. The test has to read last_shot_at before
        // the next line overwrites it.
        if (now - entry.last_shot_at > 0.35) entry.burst_started_at = now;
        entry.last_shot_at = now;
        ++entry.shots_seen;
    }

    // Cast before the spread and recoil below are raised, so this shot's own kick cannot affect
    // where it goes.
    const proto::Shoot shot = cast_pellets(*weapon, now);

    if (!knife) {
        const eng::Vec3 axes[3] = {camera.forward, camera.right, camera.up};
        if (third_person_view()) {
            // The case point dates from when the soldier was last drawn. If that is 0.25 s or more
            // ago no case is thrown, as it would appear where he used to be.
            if (own != soldiers.end() && own->second.has_case_point &&
                now - own->second.drawn_at < case_point_fresh)
                eject_case(own->second.case_point, axes, move.vel, weapon->id);
        } else if (fp_case_valid) {
            eject_case(fp_case_point, axes, move.vel, weapon->id);
        }

        std::mt19937& rng = world_rng();
        // One and a half shot intervals, at least 0.15 s: 300 rounds a minute gives 0.3, and 900
        // would give 0.1 and is raised to 0.15. After a longer pause the sideways kick picks a
        // side at random; within a burst it switches sides about one shot in five.
        const float burst_gap = std::max(90.0f / std::max(weapon->rpm, 1.0f), 0.15f);
        if (now - last_shot_at > burst_gap)
            recoil_side = (rng() & 1u) ? 1 : -1;
        else if (unit(rng) < 0.2f)
            recoil_side = -recoil_side;
        last_shot_at = now;
        flash_index = rng() % 3u;
        weapon_state[3] = std::min(weapon_state[3] + weapon->spread.per_shot, weapon->spread.max);
        weapon_state[5] = std::min(weapon_state[5] + weapon->recoil.up, weapon->recoil.up_max);
        const float u = unit(rng);
        // The random factor lies between 0.5 and 1, so each kick is at least half the weapon's
        // value: side 0.4 with u 0.5 moves it 0.3 toward recoil_side. The sum is held within
        // side_max both ways.
        weapon_state[6] = std::clamp(weapon_state[6] + float(recoil_side) * weapon->recoil.side * (0.5f + 0.5f * u),
                                     -weapon->recoil.side_max, weapon->recoil.side_max);
    }

    // When only watching, the shot is still seen and heard here but no claim is sent.
    if (!watch_only) app->session.send_shoot(shot);
}

} // namespace tln
