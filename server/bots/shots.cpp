// The shots of server bots. Bots send no Shoot: the server fires for them,
// keeping the magazine, the reload, the rate of fire, the growing spread and
// the climbing recoil of the bot's primary weapon, traces the shot through
// the world and the soldiers' boxes, shows it like a player's shot and
// deals its damage through the same path as a human hit. The soldier test
// is also the horror skills' test for what a throw or a swing reaches.
// Server thread only.
//
// [SECTION] Soldier test
// [SECTION] Shot

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/nav/nav_grid.h"
#include "game/proto/match_world.h"
#include "game/rules/movement.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/maps/server_map.h"

namespace tlns {

// [SECTION] Soldier test

bool Match::bot_hit_test(const MatchPlayer& shooter, eng::Vec3 origin, eng::Vec3 direction,
                         uint32_t& victim, int& zone, float max_distance, float& distance) const
{
    auto inverse = [](float v) { return v != 0 ? 1.0f / v : 1e30f; };
    const eng::Vec3 inv{inverse(direction.x), inverse(direction.y), inverse(direction.z)};
    float best = max_distance;
    bool found = false;
    // Players in id order, each box only replacing a strictly nearer one:
    // on equal distances the first soldier found, and his upper box, stays.
    for (const auto& [id, p] : players) {
        if (id == shooter.id || p.left || !p.alive || p.team == 3 || !is_enemy(shooter, p))
            continue;
        int box_zone = 0;
        if (tln::hit_soldier(origin, inv, p.position, uint8_t(p.input_flags), tuning, best,
                             box_zone)) {
            victim = id;
            zone = box_zone;
            found = true;
        }
    }
    distance = best;
    return found;
}

// [SECTION] Shot

namespace {

constexpr double degrees = 3.14159265358979323846 / 180.0;

// The catalog's numbers are finite, a pack's may be anything finite: held
// so the conversion to an amount stays defined.
int32_t rounded_damage(float damage)
{
    if (!(damage < 1e9f)) return damage > 0 ? 1000000000 : 0;
    if (!(damage > 0)) return 0;
    return int32_t(std::lround(damage));
}

// The view direction turned by `deflection` (degrees) away from itself,
// toward the side at `around` (radians) from the view's right. Right and up
// are built from yaw and pitch so that they stay square to the view even
// when it looks straight up or down.
eng::Vec3 shot_direction(float yaw, float pitch, double deflection, double around)
{
    const double y = double(yaw) * degrees, p = double(pitch) * degrees;
    const double sy = std::sin(y), cy = std::cos(y), sp = std::sin(p), cp = std::cos(p);
    const double view[3] = {sy * cp, sp, cy * cp};
    const double right[3] = {cy, 0.0, -sy};
    const double up[3] = {-sy * sp, cp, -cy * sp};
    const double r = deflection * degrees;
    const double along = std::cos(r), aside = std::sin(r);
    const double ca = std::cos(around), sa = std::sin(around);
    double d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = view[k] * along + (right[k] * ca + up[k] * sa) * aside;
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len >= 1e-8)) return {0, 0, 0};
    return {float(d[0] / len), float(d[1] / len), float(d[2] / len)};
}

eng::Vec3 along(eng::Vec3 origin, eng::Vec3 direction, float t)
{
    return {origin.x + direction.x * t, origin.y + direction.y * t, origin.z + direction.z * t};
}

} // namespace

void Match::bot_fire(MatchPlayer& bot, double now)
{
    if (!bot.brain) return;
    BotBrain& brain = *bot.brain;
    const tln::WeaponInfo* weapon = tln::weapon_by_id(bot.loadout.weapons[0]);
    if (!weapon || weapon->magazine == 0) return;
    if (brain.reload_until > now || brain.next_attack_at > now) return;
    if (brain.ammo <= 0) {
        // The attempt only loads: the shot waits for the reload to end.
        brain.reload_until = now + double(weapon->reload);
        brain.ammo = weapon->magazine;
        return;
    }

    brain.ammo -= 1;
    brain.next_attack_at = now + 60.0 / std::max(double(weapon->rpm), 1.0);
    bot.fired_last_at = now;
    bot.fired_at[0] = now;
    bot.shots += 1;

    const eng::Vec3 origin = tln::Stance::eye_point(tuning, bot.motion);

    const float spread = weapon->spread.stand + brain.spread;
    brain.spread = std::min(brain.spread + weapon->spread.per_shot, weapon->spread.max);

    // sqrt of an even draw spreads the shots evenly over the disc, not
    // crowded at its centre.
    const double around = double(tln::xorshift_draw(brain.rng) % 6283u) / 1000.0;
    const double u = double(tln::xorshift_draw(brain.rng) % 1000u) / 1000.0;
    const double deflection = std::sqrt(u) * double(spread);
    const eng::Vec3 direction =
        shot_direction(brain.yaw, brain.pitch + brain.recoil, deflection, around);

    const float compensation = bot_level(brain.level).recoil_compensation;
    brain.recoil = std::min(brain.recoil + (1.0f - compensation) * weapon->recoil.up,
                            weapon->recoil.up_max);

    const float range = weapon->range;
    eng::Vec3 end = along(origin, direction, range);
    float limit = range;
    if (map) {
        const eng::CollisionHit wall = map->world.ray_cast(origin, end);
        if (wall.fraction < 1.0f) {
            end = wall.point;
            limit = wall.fraction * range;
        }
    }

    uint32_t victim_id = 0;
    int zone = 0;
    float distance = limit;
    const bool hit = bot_hit_test(bot, origin, direction, victim_id, zone, limit, distance);
    if (hit) end = along(origin, direction, distance);

    tln::proto::ShotFx fx;
    fx.shooter = int32_t(bot.id);
    fx.weapon = int16_t(weapon->id);
    fx.origin = origin;
    fx.end = end;
    send_shot_fx(bot, fx, now);

    if (!hit) return;
    MatchPlayer* victim = find_player(victim_id);
    if (!victim) return;
    bot.hits += 1;
    zone = hit_zone(*victim, zone);
    const int32_t damage = rounded_damage(damage_at(*weapon, zone, distance));
    apply_damage(bot, *victim, damage, zone, weapon->id, now, false, 0);
}

} // namespace tlns
