// The weapon catalogue: the 82 built-in weapons with every number that the
// client's prediction, the server's match, the bots, the shop and the menus
// read, and the lookups by id, code, item code and text.
//
// The records are built once, on first use, under a thread-safe one-time
// initialisation and never change; lookups return pointers into them that
// stay valid until exit, and may be called from any thread. Ids with the
// 0x8000 bit belong to content packs and are handed to the pack registry;
// lookups by text search only the built-in rows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tln {

constexpr uint16_t no_weapon = 0xFFFF;
constexpr uint16_t pack_weapon_bit = 0x8000;
constexpr int builtin_weapon_count = 82;

enum WeaponClass : uint8_t {
    class_rifle = 0,
    class_smg = 1,
    class_sniper = 2,
    class_machine_gun = 3,
    class_shotgun = 4,
    class_pistol = 5,
    class_melee = 6,
    class_throwing = 7,
};

enum WeaponSlot : uint8_t {
    slot_primary = 0,
    slot_secondary = 1,
    slot_melee = 2,
    slot_throwing = 3,
};

enum GrenadeKind : uint8_t {
    grenade_none = 0,
    grenade_blast = 1,
    grenade_flash = 2,
    grenade_smoke = 3,
    grenade_gas = 4,
};

// Degrees, and degrees per second for the rates.
struct WeaponSpread {
    float stand = 0;
    float crouch = 0;
    float move = 0;
    float move_rate = 0;
    float per_shot = 0;
    float max = 0;
    float recover = 0;
    float run = 0;
    float walk = 0;
    float air = 0;
};

struct WeaponRecoil {
    float up = 0;
    float up_max = 0;
    float side = 0;
    float recover = 0;
    float side_max = 0;
};

struct WeaponScope {
    float move = 0;
};

// Distances in centimetres, times in seconds. `weapon_class` is the field
// the rules call the weapon's class.
struct WeaponInfo {
    uint16_t id = no_weapon;
    std::string item_code;
    std::string code;
    std::string name;
    uint8_t weapon_class = 0;
    uint8_t slot = 0;
    uint32_t price = 0;
    uint8_t sold = 0;
    uint8_t special = 0;
    std::string skin;
    float damage = 0;
    float head = 0;
    float leg = 0;
    float range = 0;
    float falloff_start = 0;
    float falloff_min = 0;
    float rpm = 0;
    uint8_t automatic = 0;
    uint16_t magazine = 0;
    uint16_t reserve = 0;
    float reload = 0;
    float draw = 0;
    WeaponSpread spread;
    WeaponRecoil recoil;
    float move_speed = 0;
    uint8_t grip = 0;
    std::string carried;
    uint8_t scoped = 0;
    float zoom = 0;
    uint8_t two_step_zoom = 0;
    std::string image;
    WeaponScope scope;
    uint8_t pellets = 0;
    uint8_t grenade = 0;
    float fuse = 0;
    float blast_radius = 0;
    float melee_range = 0;
    std::string like;
};

// One row of the per-weapon tuning, keyed by the exact `code`. Zoom 0 means
// no scope; sniper_damage 0 keeps the class's damage.
struct WeaponTuning {
    float move_speed;
    uint8_t grip;
    float stand;      // S: standing spread
    float per_shot;
    float bloom;      // B: bloom bound
    float recovery;   // R: bloom recovery, in tenths
    float move;
    float move_rate;  // MR: movement-spread rate, in tenths
    float run;
    float air;
    float walk;
    float up;         // U: used when above 0
    float side_base;  // SB: used when above 0
    float zoom;
    const char* image;
    float scope_move;
    float sniper_damage;
};

const char* weapon_class_name(int weapon_class);
const char* weapon_slot_name(int slot);
int weapon_class_slot(int weapon_class);
const char* default_weapon_code(int weapon_class);

// True when `code` is `family` or ends with "_" + `family`, byte for byte.
bool weapon_code_matches(std::string_view code, std::string_view family);

std::span<const WeaponInfo> weapons();
const WeaponTuning* weapon_tuning(std::string_view code);

const WeaponInfo* weapon_by_id(uint16_t id);
const WeaponInfo* weapon_by_code(std::string_view text);
const WeaponInfo* weapon_by_item_code(std::string_view text);
// The built-in weapon whose item code equals `name` byte for byte (documents
// of the central service name weapons so).
const WeaponInfo* weapon_by_name(std::string_view name);
// The id a document or a command names by item code, legacy number or legacy
// shop code; no_weapon when it names none.
uint16_t weapon_id_from_text(std::string_view text);

// Corvane's older shop codes. Only the entries that are known are filled;
// an unknown entry is empty and names no weapon.
constexpr int legacy_item_code_count = 330;
struct LegacyItem {
    const char* item_code;
    const char* weapon_code;  // null when the item stands for no weapon
};
std::span<const char* const> legacy_item_codes();
std::span<const LegacyItem> legacy_items();
const LegacyItem* legacy_item_row(std::string_view text);
std::string item_code_from_text(std::string_view text);

} // namespace tln
