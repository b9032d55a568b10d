// The item catalogue: the character parts each force wears and the usable
// items, the sums of the worn parts' bonuses, the item sets and their bonus,
// and the fixed horror-mode tables (its items, the undead skills and classes).
//
// Owns the built-in item table and its id index, both built once on first use
// under a thread-safe one-time initialisation and constant afterwards; every
// function may be called from any thread and returns pointers into those
// tables (or into the pack registry for pack items). Reads no clock and draws
// no random number: rolls come from the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tln {

struct ItemOffer {
    int16_t days = 0;   // 0: a single use
    uint32_t price = 0; // SP
};

// One item. A stat triple is {cap, low, high}: a part rolls between low and
// high, and the largest cap among the worn parts limits their sum.
struct ItemInfo {
    uint16_t id = 0;
    const char* code = "";
    const char* name = "";
    const char* description = "";
    uint8_t usable = 0; // 0 a character part, 1 a usable item
    uint8_t force = 255;
    int16_t piece = 0;
    const char* slot = "";
    const char* model = "";
    const char* picture = "";
    float speed = 0;
    float head_defense[3] = {0, 0, 0};
    float upper_defense[3] = {0, 0, 0};
    float lower_defense[3] = {0, 0, 0};
    float special_point[3] = {0, 0, 0};
    int32_t clan_point = 0;
    int32_t fall_percent = 0;
    int32_t min_rank = 0;
    uint8_t function = 0;
    ItemOffer offers[4] = {};
    // A usable item that strengthens a weapon: the weapon slot it works on
    // (15: any of slots 1 to 4) and its effect; 0 for every other item.
    uint8_t weapon_slot = 0;
    uint16_t weapon_effect = 0;
};

inline constexpr uint16_t first_pack_item_id = 0xC000;

// The 938 built-in items in their fixed order.
std::span<const ItemInfo> items();

// Built-in items through the id index; ids from 0xC000 ask the pack registry.
const ItemInfo* item_by_id(uint16_t id);

// Whether an item of `function` does what `wanted` names; a Special Package
// (15) gives functions 1 to 4.
bool item_provides(uint8_t function, uint8_t wanted);

const char* name_color_name(uint8_t index);

// The text the item shop shows under an item: its bonuses, one per line.
std::string item_text(const ItemInfo& item);

// [SECTION] Worn parts
// `worn` lists item ids; a part counts when it exists, is not usable and
// belongs to `force`.

struct PartStats {
    float speed = 0;
    float head_defense = 0;
    float upper_defense = 0;
    float lower_defense = 0;
    float special_point = 0;
    int32_t clan_point = 0;
    int32_t fall_percent = 0; // the smallest below 0, else 0
};

enum class Defense : uint8_t { head = 0, upper = 1, lower = 2 };

// Gives a number in [0, 1]; called once per part that rolls.
using RollFn = std::function<float()>;

PartStats sum_part_stats(std::span<const uint16_t> worn, uint8_t force);
// One rolled defence as a fraction 0..0.9.
float sum_part_stat(std::span<const uint16_t> worn, uint8_t force, Defense which,
                    const RollFn& roll);
float sum_special_point_stat(std::span<const uint16_t> worn, uint8_t force, const RollFn& roll);

// The same rules over parts already chosen (every row counts); the forms
// above pick the counted parts and call these.
PartStats sum_part_stats(std::span<const ItemInfo* const> parts);
float sum_part_stat(std::span<const ItemInfo* const> parts, Defense which, const RollFn& roll);

// [SECTION] Item sets

struct SetInfo {
    const char* name;
    uint32_t xp_bonus; // percent, for wearing the whole set
};

const SetInfo& set_info(uint32_t index); // above 5: row 0
int set_of_item(const ItemInfo& item);   // 1..5, 0 for none and usable items
int set_bonus(std::span<const uint16_t> worn, uint8_t force);

// [SECTION] Horror mode

struct HorrorItemInfo {
    const char* name;
    const char* icon;
    const char* description;
    uint8_t side; // 0 humans, 1 the undead
    uint32_t price;
    uint32_t lasting; // seconds, 0 for instant ones
};

struct HorrorSkillInfo {
    const char* name;
    float cooldown;
    float duration;
};

struct HorrorClassInfo {
    const char* name;
    const char* code; // also its model
    const char* model;
    float factors[3]; // carried as data; no rule here reads them
    int32_t health;
    int32_t claw_damage; // in Horror Mode 2
    float speed;
    uint8_t skills[5];
    uint8_t skill_count;
    int32_t least_level;
};

inline constexpr int horror_item_count = 7;

const HorrorItemInfo& horror_item_info(uint32_t index);   // above 6: row 0
const HorrorSkillInfo& horror_skill_info(uint32_t index); // above 9: row 9
const HorrorClassInfo& horror_class_info(uint32_t index); // above 6: row 6

// Byte-exact comparisons.
bool ends_with(std::string_view text, std::string_view suffix);
bool starts_with(std::string_view text, std::string_view prefix);

} // namespace tln

namespace tln::pack {

// A pack part: the catalogue's record first, then the texts it owns; the
// record's text fields point at these strings.
struct PackItem {
    ItemInfo info{};
    std::string pack;
    std::string code;
    std::string name;
    std::string description;
    std::string slot;
    std::string model;
    std::string picture;
};

} // namespace tln::pack
