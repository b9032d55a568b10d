// The process-wide registry of content that packs add: weapons, forces and
// items with numbers the built-in tables never use (weapons with the 0x8000
// bit, forces 0x80..0xFE, items from 0xC000), and maps. The catalogue
// lookups hand those numbers here.
//
// Pack maps are keyed by their canonical name, "x-" + pack id + "-" + map
// name, compared byte for byte like every name in the registry.
//
// The registry starts empty and holds at most one pack set: each install
// replaces the whole content, each clear empties it. Lookups return pointers
// that stay valid until the next install or clear.
//
// Every install (a clear too) gets a new generation number. One process may
// hold a client that mounted a server's packs and a game server that built
// its own set; each owner keeps the generation its install returned and
// clears by it, so stopping one never empties the set the other installed.
//
// Guard: install and clear take the registry's lock exclusively. This PC's
// server thread reads the registry while the main thread may mount or
// unmount, so a reader that looks up or holds pointers from another thread
// holds `registry_read_lock()` for as long as it uses them (one message, one
// heartbeat pass). The lookups themselves do not lock, so the main thread,
// the only writer, reads without it.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"

namespace tln::pack {

// A pack character: the catalogue's force record first, then the texts it
// owns. The record's text fields point at these strings.
struct PackForce {
    ForceInfo info{};
    std::string pack;
    std::string code;
    std::string model;
    std::string title;
    std::string nation;
    std::string art;
};

// A pack map: `night` marks a horror map.
struct PackMap {
    std::string id;
    std::string pack;
    std::string title;
    std::string folder;
    bool night = false;
};

struct Registry {
    std::vector<WeaponInfo> weapons; // in ascending order of id
    std::vector<PackForce> forces;
    std::vector<PackItem> items; // PackItem is defined with the item catalogue
    std::vector<PackMap> maps;
    std::string digest;
};

Registry& registry();

// Moves `from` into the one registry (what it held is destroyed; `from` is
// left empty) and re-aims every force and item record's texts at its own
// strings, which short-string storage moved with the record. The install's
// generation, never 0.
uint64_t install_registry(Registry& from);
uint64_t install_registry(Registry&& from);
// Points every force and item record's text fields at its own strings; for
// a registry built aside, whose records have stopped moving.
void aim_registry_texts(Registry& r);
// Installs an empty registry: content and digest.
void clear_registry();
// Clears only while the install of that generation is still the one in
// place; true when it was.
bool clear_registry(uint64_t generation);
// The generation of the install in place; 0 before the first.
uint64_t registry_generation();
// True when no weapon, force, item or map is installed; the digest does not count.
bool registry_empty();
// Held by readers on other threads than the writer's (see above).
std::shared_lock<std::shared_mutex> registry_read_lock();

// Null when the 0x8000 bit is clear or no pack weapon has the id.
const WeaponInfo* registry_weapon(uint16_t id);
// The first pack force whose id equals the low byte of `id`.
const PackForce* registry_force(int id);
// The first pack item with the id.
const PackItem* registry_item(uint16_t id);
// The first pack weapon whose "x:" pack ":" name code (item_code) equals
// `name` exactly.
const WeaponInfo* registry_weapon_by_name(std::string_view name);
// The first pack force whose code equals `name` exactly.
const PackForce* registry_force_by_name(std::string_view name);
// The first pack item whose code equals `name` exactly.
const PackItem* registry_item_by_name(std::string_view name);
// The first pack map whose id equals `name` exactly; no case folding.
const PackMap* registry_map_by_name(std::string_view name);

// The name under which a pack added a ware of a shop kind (0 weapon, 1
// force, 2 item), the name the central service and the accounts know it
// by: a weapon's item code, a force's or an item's code. Empty outside the
// pack ranges (weapons 0x8000..0xFFFE, forces 0x80..0xFE, items from
// 0xC000), for other kinds, and for ids no installed pack holds.
std::string ware_pack_name(uint8_t kind, uint16_t id);

} // namespace tln::pack

namespace tln {

// The built-in table in order, then the pack records in registry order.
std::vector<const WeaponInfo*> weapons_with_packs();
std::vector<const ForceInfo*> forces_with_packs();
std::vector<const ItemInfo*> items_with_packs();

} // namespace tln
