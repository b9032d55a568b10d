// The twelve built-in forces (the factions a player can play) and the
// loadout of six weapon slots carried with a force.
//
// The force table is constant data and the default loadout is cached under
// a thread-safe one-time initialisation, so every function may be called
// from any thread. Force ids 0x80..0xFE belong to content packs and are
// handed to the pack registry; lookups by code search only the built-ins.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tln {

constexpr int builtin_force_count = 12;

struct ForceInfo {
    uint8_t id;
    const char* code;
    const char* name;
    const char* nation;
    uint32_t price;
    float speed;           // multiplied with the weapon's move_speed
    float upper_defense;   // fractions: 0.02 is +2%
    float lower_defense;
    float avoid_headshot;  // chance 0..1
    const char* art;       // pack forces: the built-in force whose look they borrow
};

std::span<const ForceInfo> forces();
// Looks at the low byte of `id` only.
const ForceInfo* force_by_id(int id);
const ForceInfo* force_by_code(std::string_view text);
// 2 for the female body, 1 for every other force and for unknown ids.
int force_body_kind(int id);

// Slot 0 primary, 1 secondary, 2 melee, 3..5 throwing; 0xFFFF is empty.
struct Loadout {
    static constexpr uint16_t empty = 0xFFFF;
    std::array<uint16_t, 6> weapons{empty, empty, empty, empty, empty, empty};

    // The six slots from the packed form of default_loadout().
    static Loadout unpack(uint64_t bits);
    int slot_of(uint16_t weapon) const;
    void sanitise();
    bool operator==(const Loadout&) const = default;
};

// m4a1, glock23, m9 and m67 in bits 0..15, 16..31, 32..47 and 48..63.
uint64_t default_loadout();
bool is_default_weapon(uint16_t id);

} // namespace tln
