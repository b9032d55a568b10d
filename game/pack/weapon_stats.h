// A weapon record's statistics as the JSON object a pack definition gives
// them, under the keys and nesting the manifest reader takes them from, so a
// built-in weapon can serve as the starting point of a pack weapon.
//
// Identity (id, code, model, display name, slot, the like weapon) is left
// out: the pack author names those. Floats are the record's 32-bit values
// widened, so they print in the shortest form of that double (a stored 0.32
// reads 0.3199999928474426) and read back to the very same float.
//
// Pure: any thread.
#pragma once

#include "eng/json.h"
#include "game/rules/weapons.h"

namespace tln::pack {

// Resets `out` to an object and fills it. Never fails.
void weapon_stats_to_json(eng::json::Value& out, const WeaponInfo& weapon);

} // namespace tln::pack
