// Shots, hits and damage.
//
// [SECTION] The numbers of a hit (pure, match_shots.h)

#include "server/match_shots.h"

#include <algorithm>
#include <cmath>

#include "game/rules/forces.h"

namespace tlns {

// [SECTION] The numbers of a hit

float zone_factor(const tln::WeaponInfo& weapon, int zone)
{
    switch (zone) {
    case 1:
        return weapon.head;
    case 4:
        return 0.9f;
    case 5:
        return weapon.leg;
    default:
        return 1.0f;
    }
}

float damage_at(const tln::WeaponInfo& weapon, int zone, float distance)
{
    float damage = weapon.damage * zone_factor(weapon, zone);
    const float start = weapon.falloff_start;
    // The second test keeps the span divided by below above zero; a weapon whose range does not
    // pass its start has no falloff.
    if (distance > start && weapon.range > start) {
        // t runs from 0 at the start to 1 at the range. With start 1000, range 3000 and
        // falloff_min 0.5, a hit at 2000 has t = 0.5 and keeps 0.75 of its damage.
        const float t = std::clamp((distance - start) / (weapon.range - start), 0.0f, 1.0f);
        damage *= (weapon.falloff_min - 1.0f) * t + 1.0f;
    }
    return damage;
}

int hit_damage(float damage, float factor)
{
    const float d = damage * factor;
    // A non-finite or huge product cannot come from the catalog; held so the
    // conversion stays defined.
    if (!(d < 1e9f)) return d > 0 ? 1000000000 : 1;
    return std::max(1, int(std::lround(d)));
}

float shot_reach(const tln::WeaponInfo& weapon)
{
    if (weapon.weapon_class == tln::class_melee) return weapon.melee_range * 1.6f + 120.0f;
    return weapon.range * 1.25f + 300.0f;
}

double fire_interval(const tln::WeaponInfo& weapon)
{
    // 600 rpm gives 60 / 600 * 0.7 = 0.07 seconds; the floor of 1 keeps a zero rate from dividing
    // by zero.
    return 60.0 / std::max(double(weapon.rpm), 1.0) * 0.7;
}

int glanced_zone(int zone, uint8_t role, uint8_t force, const tln::RollFn& roll)
{
    if (zone != 1 || role == 2 || role == 3) return zone;
    const tln::ForceInfo* info = tln::force_by_id(force);
    if (!info || !(info->avoid_headshot > 0.0f)) return zone;
    // A glanced head shot goes on as zone 2, which zone_factor leaves at 1.0. The roll is drawn
    // only once a head hit has met a force with this stat.
    return info->avoid_headshot > roll() ? 2 : zone;
}

namespace {

int reduced(int amount, float fraction)
{
    return std::max(1, int(std::lround((1.0f - fraction) * float(amount))));
}

} // namespace

int armoured_damage(int amount, int cause, uint8_t role, uint8_t force,
                    std::span<const uint16_t> worn, const tln::RollFn& roll)
{
    if (role == 2 || role == 3) return amount;
    if (const tln::ForceInfo* info = tln::force_by_id(force)) {
        const bool upper = cause == 1 || cause == 2 || cause == 4;
        // The force and the worn parts cut in turn, each from the amount already rounded: 100
        // through 0.2 and then 0.1 becomes 80, then 72, not 70.
        amount = reduced(amount, upper ? info->upper_defense : info->lower_defense);
    }
    if (!worn.empty()) {
        const tln::Defense which = cause == 1   ? tln::Defense::head
                                   : cause == 5 ? tln::Defense::lower
                                                : tln::Defense::upper;
        amount = reduced(amount, tln::sum_part_stat(worn, force, which, roll));
    }
    return amount;
}

uint16_t kill_flags_of(uint16_t flags, bool weapon_hit, int cause, const tln::WeaponInfo* weapon)
{
    const int weapon_class = weapon ? weapon->weapon_class : -1;
    // For a weapon hit the cause is not read, so its head-shot bit must already be in the flags
    // passed in.
    if (weapon_hit) {
        if (weapon_class == tln::class_throwing && !(flags & damage_not_explosive))
            flags |= damage_explosive;
    } else if (cause == cause_head) {
        flags |= damage_head_shot;
    }
    if (weapon_class == tln::class_melee) flags |= damage_knife;
    return flags;
}

float aim_swing(float yaw_now, float pitch_now, float yaw_then, float pitch_then)
{
    // Turns the yaw difference into -180..180, so crossing north counts as a small turn: from 350
    // to 10 gives -160, then 200, then 20.
    float turn = std::fmod(yaw_now - yaw_then + 180.0f, 360.0f);
    if (turn < 0) turn += 360.0f;
    turn -= 180.0f;
    return std::fabs(turn) + std::fabs(pitch_now - pitch_then);
}

} // namespace tlns
