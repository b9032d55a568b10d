// The numbers of a shot that the match checks and applies: how hard a weapon
// hits a zone at a distance, how far it may reach, how fast it may fire, when
// a head hit glances off, what armour and worn parts take away, the kill
// flags a deadly hit carries and the aim swing of the snap check.
//
// Pure functions of the catalog rows and their arguments: no clock, no match
// state; the random draws come from the caller's roll. Any thread. The match
// (match/match.h) builds its Shoot handling and `apply_damage` on these.
#pragma once

#include <cstdint>
#include <span>

#include "game/rules/items.h"
#include "game/rules/weapons.h"

namespace tlns {

// Damage causes beside the hit zones (1 head, 2 and 3 body, 4 arms, 5 legs).
inline constexpr int cause_head = 1;
inline constexpr int cause_blast = 2;
inline constexpr int cause_fall = 5;

// Flags of `apply_damage` that are also kill flags.
inline constexpr uint16_t damage_head_shot = 0x0001;
inline constexpr uint16_t damage_explosive = 0x0002;
inline constexpr uint16_t damage_knife = 0x0004;
inline constexpr uint16_t damage_through_wall = 0x0100;
inline constexpr uint16_t damage_not_explosive = 0x0800;
inline constexpr uint16_t damage_unchanged = 0x2000;

inline constexpr int shot_hits_examined_max = 16;
inline constexpr double spawn_shield_seconds = 2.0;
inline constexpr float shot_fx_range = 3000.0f;      // cm
inline constexpr float claimed_point_slack = 160.0f; // cm from the mid-body

// The head factor for zone 1, 0.9 for zone 4, the leg factor for zone 5,
// 1 for every other zone.
float zone_factor(const tln::WeaponInfo& weapon, int zone);
// The weapon's damage on that zone, falling off linearly from its falloff
// start to its falloff minimum at its range; single precision throughout.
float damage_at(const tln::WeaponInfo& weapon, int zone, float distance);
// max(1, round(damage x factor)), halves away from zero.
int hit_damage(float damage, float factor);
// Feet to feet: a knife's melee reach x 1.6 + 120, any other weapon's
// range x 1.25 + 300.
float shot_reach(const tln::WeaponInfo& weapon);
// The shortest time between two shots of the weapon: 0.7 of its cycle.
double fire_interval(const tln::WeaponInfo& weapon);

// A head hit (zone 1) glances to zone 2 when the victim's force avoids it:
// its head-shot avoidance exceeds one roll. Undead victims (role 2 or 3) and
// forces not in the catalog never avoid; `roll` is drawn only when needed.
int glanced_zone(int zone, uint8_t role, uint8_t force, const tln::RollFn& roll);

// What the victim's force and worn parts leave of a hit (an amount above 0):
// the force's upper defence for causes 1, 2 and 4, its lower defence for the
// others; then the rolled defence of the worn parts of that force, the head
// stat for cause 1, the lower for cause 5, the upper for the others. Each
// step leaves at least 1. Undead victims are not armoured.
int armoured_damage(int amount, int cause, uint8_t role, uint8_t force,
                    std::span<const uint16_t> worn, const tln::RollFn& roll);

// The kill flags of a deadly hit: the caller's flags, with the explosive
// flag for a blast of a throwing weapon (unless `damage_not_explosive`), the
// head-shot flag for a direct hit of cause 1, and the knife flag for a melee
// weapon. `weapon` may be null (a fall, a weapon not in the catalog).
uint16_t kill_flags_of(uint16_t flags, bool weapon_hit, int cause, const tln::WeaponInfo* weapon);

// |yaw turn wrapped into [-180, 180)| + |pitch change|, in degrees.
float aim_swing(float yaw_now, float pitch_now, float yaw_then, float pitch_then);

} // namespace tlns
