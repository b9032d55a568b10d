// Records of installed packs for tests that fill the pack registry by hand
// (and empty it again when they end).
#pragma once

#include <cstdint>

#include "game/pack/registry.h"
#include "game/rules/weapons.h"

namespace tlns::test {

// A pack weapon: its model's `code`, the `item_code` the shop sells it by.
inline tln::WeaponInfo pack_weapon(uint16_t id, const char* code, const char* item_code,
                                   uint8_t slot = tln::slot_primary)
{
    tln::WeaponInfo w;
    w.id = id;
    w.code = code;
    w.item_code = item_code;
    w.slot = slot;
    return w;
}

inline tln::pack::PackForce pack_force(uint8_t id, const char* code)
{
    tln::pack::PackForce f;
    f.info.id = id;
    f.code = code;
    return f;
}

} // namespace tlns::test
