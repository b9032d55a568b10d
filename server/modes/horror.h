// The undead skills of the two horror modes as far as they need no match:
// the weapon Black Fog shows, the slot of a skill in a class's row and the
// direction a skill is aimed along. The skills themselves are members of the
// match (match/match.h, modes/horror.cpp).
//
// The lookups read the weapon catalogue; everything else is pure. Any thread.
#pragma once

#include <cstdint>
#include <span>

#include "eng/vec3.h"
#include "game/rules/weapons.h"

namespace tlns {

// Skill numbers of the undead classes' rows.
namespace horror_skill {
inline constexpr uint8_t super_speed = 1, super_jump = 2, black_fog = 3, search = 4,
                         self_bomb = 5, crush = 6, drilling = 7, throw_blast = 8, snatch = 9;
} // namespace horror_skill

// The ModeEvent of a skill use.
inline constexpr uint8_t event_skill_used = 19;

// The first weapon of the catalogue that throws smoke; 0xFFFF when none does.
uint16_t first_smoke_weapon(std::span<const tln::WeaponInfo> catalogue);
// The same of the built-in catalogue, kept for the process after the first
// call.
uint16_t smoke_weapon();

// The last of the class's five slots that holds the skill; -1 when none
// does (skill 0 is in no slot).
int skill_slot(uint8_t horror_class, uint8_t skill);

// The unit direction of a skill use: the given one, or the view (degrees)
// when the given one is too short to mean anything.
eng::Vec3 skill_direction(eng::Vec3 aim, float yaw, float pitch);

} // namespace tlns
