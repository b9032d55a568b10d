/*
 * Looks up forces by id or code and handles the weapons a soldier carries. Built-in forces come
 * from a fixed table and others from the pack registry, but a lookup by code searches the table
 * alone. A loadout travels as four 16-bit weapon ids in one 64-bit value, lowest bits first, and
 * unpacks into the first four of six places. Weapon lookups decide where a weapon goes and which
 * entries sanitise clears.
 */
#include "game/rules/forces.h"

#include <cstring>

#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/rules/weapons.h"

namespace tln {
namespace {

// id, code, name, nation, price, speed, upper, lower, avoid headshot, art
constexpr ForceInfo force_table[builtin_force_count] = {
    {0, "artc", "ARTC", "Korea", 0, 1, 0, 0, 0, nullptr},
    {1, "delta", "Delta Force", "USA", 1000, 1, 0.02f, 0, 0, nullptr},
    {2, "rokmc", "ROKMC", "Korea", 1000, 1, 0.02f, 0, 0, nullptr},
    {3, "ksf", "KSF", "Korea", 1000, 1.01f, 0, 0.02f, 0, nullptr},
    {4, "sas", "SAS", "England", 1000, 1, 0.03f, 0, 0, nullptr},
    {5, "gsg9", "GSG-9", "Germany", 1000, 1, 0, 0.03f, 0, nullptr},
    {6, "gign", "GIGN", "France", 1000, 1.02f, 0, 0, 0, nullptr},
    {7, "spetsnaz", "Spetsnaz", "Russia", 1000, 1, 0.02f, 0.02f, 0, nullptr},
    {8, "srg", "SRG", "Hong Kong", 9900, 1.02f, 0.03f, 0.02f, 0.02f, nullptr},
    {9, "forcerecon", "Force Recon", "USA", 9900, 1.02f, 0.02f, 0.03f, 0.02f, nullptr},
    {10, "psu", "PSU", "Philippines", 9900, 1.03f, 0.02f, 0.02f, 0.02f, nullptr},
    {11, "mulan", "Mulan", "China", 30000, 1.04f, 0.02f, 0.02f, 0.03f, nullptr},
};

uint16_t id_of(const char* code) {
    const WeaponInfo* w = weapon_by_code(code);
    return w ? w->id : Loadout::empty;
}

} // namespace

std::span<const ForceInfo> forces() { return force_table; }

const ForceInfo* force_by_id(int id) {
    // The low byte alone picks the source, so 0x0103 gives table entry 3, while the registry
    // receives the whole id. Built-in ids must therefore equal their positions in the table.
    const int b = id & 0xFF;
    if (b < builtin_force_count) return &force_table[b];
    if (b >= 0x80 && b <= 0xFE) {
        const pack::PackForce* f = pack::registry_force(id);
        return f ? &f->info : nullptr;
    }
    return nullptr;
}

const ForceInfo* force_by_code(std::string_view text) {
    for (const ForceInfo& f : force_table)
        if (eng::equals_nocase(f.code, text)) return &f;
    return nullptr;
}

int force_body_kind(int id) {
    const ForceInfo* f = force_by_id(id);
    return (f && f->code && std::strcmp(f->code, "mulan") == 0) ? 2 : 1;
}

uint64_t default_loadout() {
    // Worked out once, on the first call, so the weapon catalogue must be ready by then: a code
    // not found would stay an empty place. The casts come before the shifts because 32 and 48 are
    // too wide for an int.
    static const uint64_t bits = uint64_t(id_of("m4a1")) | uint64_t(id_of("glock23")) << 16 |
                                 uint64_t(id_of("m9")) << 32 | uint64_t(id_of("m67")) << 48;
    return bits;
}

bool is_default_weapon(uint16_t id) {
    if (id == Loadout::empty) return false;
    const uint64_t bits = default_loadout();
    for (int i = 0; i < 4; ++i)
        if (uint16_t(bits >> (16 * i)) == id) return true;
    return false;
}

Loadout Loadout::unpack(uint64_t bits) {
    Loadout l;
    for (int i = 0; i < 4; ++i) l.weapons[i] = uint16_t(bits >> (16 * i));
    return l;
}

int Loadout::slot_of(uint16_t weapon) const {
    const WeaponInfo* w = weapon_by_id(weapon);
    // An unknown id has no slot of its own; it is placed as a throwing
    // weapon would be, which keeps the result within 0..5.
    const int slot = w ? int(w->slot) : int(slot_throwing);
    if (slot != slot_throwing) return slot;
    // A weapon already carried keeps its place before a free one is considered, which prevents
    // duplicates. With all three places taken, place 3 is the one given.
    for (int i = 3; i <= 5; ++i)
        if (weapons[i] == weapon) return i;
    for (int i = 3; i <= 5; ++i)
        if (weapons[i] == empty) return i;
    return 3;
}

void Loadout::sanitise() {
    for (int i = 0; i < 6; ++i) {
        const uint16_t id = weapons[i];
        if (id == empty) continue;
        const WeaponInfo* w = weapon_by_id(id);
        bool drop = !w || w->slot != (i < 3 ? i : 3);
        if (!drop && i >= 4) {
            // Earlier places are already cleaned, so the first copy stays and later ones are
            // emptied: A, A, B becomes A, empty, B, with the gap left open.
            for (int j = 3; j < i; ++j)
                if (weapons[j] == id) drop = true;
        }
        if (drop) weapons[i] = empty;
    }
}

} // namespace tln
