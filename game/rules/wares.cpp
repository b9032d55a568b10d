/*
 * Answers questions about a ware from its kind and 16-bit id: a switch on the kind sends the id to
 * the weapon, force, item or spray lookup, and a failed lookup ends in a neutral text, an empty
 * string or false. Sprays are the one kind whose rows are kept here, in a constant table; the rest
 * is read from the other catalogues. The text functions build on the same lookups, so a prize
 * whose row is gone still reads as a sentence. The two price functions work on plain numbers and
 * touch no table.
 */
#include "game/rules/wares.h"

#include <cmath>

#include "eng/text.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"

namespace tln {

namespace {

// The row order is part of the lookup: spray_by_id takes row id - 1 without comparing the id
// field, so ids must run from 1 with no gap.
constexpr SprayInfo spray_table[spray_count] = {
    {1, "E131", "Spray 01", "spray/spray_ch_001.tga", "spraycan_001_lb.bmp"},
    {2, "E132", "Spray 02", "spray/spray_ch_002.tga", "spraycan_002_lb.bmp"},
    {3, "E133", "Spray 03", "spray/spray_ch_003.tga", "spraycan_003_lb.bmp"},
    {4, "E134", "Spray 04", "spray/spray_ch_004.tga", "spraycan_004_lb.bmp"},
    {5, "E152", "Spray 05", "spray/spray_ch_005.tga", "spraycan_005_lb.bmp"},
    {6, "E170", "Spray 06", "spray/spray_ch_006.tga", "spraycan_006_lb.bmp"},
    {7, "E171", "Spray 07", "spray/spray_ch_007.tga", "spraycan_007_lb.bmp"},
    {8, "E172", "Spray 08", "spray/spray_ch_008.tga", "spraycan_008_lb.bmp"},
    {9, "E180", "Spray 09", "spray/spray_ch_009.tga", "spraycan_009_lb.bmp"},
    {10, "E181", "Spray 10", "spray/spray_ch_010.tga", "spraycan_010_lb.bmp"},
    {11, "E182", "Spray 11", "spray/spray_ch_011.tga", "spraycan_011_lb.bmp"},
    {12, "E193", "Spray 12", "spray/spray_ch_012.tga", ""},
    {13, "E194", "Spray 13", "spray/spray_ch_013.tga", ""},
    {14, "E195", "Spray 14", "spray/spray_ch_014.tga", "spraycan_014_lb.bmp"},
    {15, "E199", "Spray 15", "spray/spray_ch_015.tga", "spraycan_015_lb.bmp"},
    {16, "E381", "Spray 16", "spray/spray_ch_016.tga", "spraycan_016_lb.bmp"},
};

// Shop ids are 16 bits wide, but a force id must fit in 8. Larger ids are turned away here; cut to
// 8 bits, 257 would pass for force 1.
const ForceInfo* force_ware(uint16_t id)
{
    return id <= 255 ? force_by_id(id) : nullptr;
}

} // namespace

// [SECTION] Sprays and kinds

std::span<const SprayInfo> sprays()
{
    return spray_table;
}

const SprayInfo* spray_by_id(uint16_t id)
{
    // Id 0 is refused before the subtraction, which would otherwise give index -1. Id 16 reads row
    // 15, and 17 gives null.
    return id >= 1 && id <= spray_count ? &spray_table[id - 1] : nullptr;
}

const SprayInfo* spray_by_code(std::string_view code)
{
    for (const SprayInfo& s : spray_table)
        if (eng::equals_nocase(s.code, code)) return &s;
    return nullptr;
}

const char* shop_kind_name(uint8_t kind)
{
    static constexpr const char* names[] = {"weapon", "force", "item", "spray"};
    // The kind is used directly as the index, so the names must stay in the numeric order of the
    // shop kinds.
    return kind < 4 ? names[kind] : "?";
}

const char* prize_kind_name(uint8_t kind)
{
    static constexpr const char* names[] = {"Weapon", "Boost", "Spray", "SP", "Coins"};
    return kind < 5 ? names[kind] : "?";
}

// [SECTION] Names and codes

std::string ware_display_name(uint8_t kind, uint16_t id)
{
    // An unknown kind matches no case and an unknown id breaks out of its case, so both end at the
    // "?" below.
    switch (kind) {
    case shop_weapon:
        if (const WeaponInfo* w = weapon_by_id(id)) return w->name;
        break;
    case shop_force:
        // A force or item row may have a null name. It is replaced before the return, because
        // building a std::string from a null pointer is undefined.
        if (const ForceInfo* f = force_ware(id)) return f->name ? f->name : "?";
        break;
    case shop_item:
        if (const ItemInfo* i = item_by_id(id)) return i->name ? i->name : "?";
        break;
    case shop_spray:
        if (const SprayInfo* s = spray_by_id(id)) return s->name;
        break;
    }
    return "?";
}

std::string ware_code(uint8_t kind, uint16_t id)
{
    switch (kind) {
    case shop_weapon:
        if (const WeaponInfo* w = weapon_by_id(id)) return w->item_code;
        break;
    case shop_force:
        if (const ForceInfo* f = force_ware(id)) return f->code ? f->code : "";
        break;
    case shop_item:
        if (const ItemInfo* i = item_by_id(id)) return i->code ? i->code : "";
        break;
    case shop_spray:
        if (const SprayInfo* s = spray_by_id(id)) return s->code;
        break;
    }
    return {};
}

// The reverse of ware_code for built-in wares. The id is written just before returning true, so on
// false the caller's variable keeps its old value.
bool ware_id_from_code(uint8_t kind, std::string_view code, uint16_t& id)
{
    switch (kind) {
    case shop_weapon:
        // This matches the shop code, such as "A013", and not the short code "ak74".
        if (const WeaponInfo* w = weapon_by_item_code(code)) {
            id = w->id;
            return true;
        }
        break;
    case shop_force:
        if (const ForceInfo* f = force_by_code(code)) {
            id = f->id;
            return true;
        }
        break;
    case shop_item:
        for (const ItemInfo& i : items()) {
            if (eng::equals_nocase(i.code, code)) {
                id = i.id;
                return true;
            }
        }
        break;
    case shop_spray:
        if (const SprayInfo* s = spray_by_code(code)) {
            id = s->id;
            return true;
        }
        break;
    }
    return false;
}

bool is_one_use_item(uint16_t item_id)
{
    const ItemInfo* i = item_by_id(item_id);
    return i && i->usable && i->offers[0].days == 0;
}

// [SECTION] Texts

std::string days_text(uint16_t days)
{
    if (days == 1) return "a day";
    return eng::format("%u days", unsigned(days));
}

std::string offer_duration_text(uint8_t kind, uint16_t id, uint16_t days)
{
    // This test must come before the zero-day one: a one-use item also has an offer of 0 days and
    // would otherwise read "For good".
    if (kind == shop_item && is_one_use_item(id)) return "One use";
    if (days == 0) return "For good";
    if (days == 1) return "1 day";
    return eng::format("%u days", unsigned(days));
}

// Weapons, boosts and sprays use item and days, while SP and coins use the range lo to hi. A kind
// outside these five gives "nothing".
std::string capsule_prize_text(const CapsulePrize& prize)
{
    switch (prize.kind) {
    case prize_weapon: {
        const WeaponInfo* w = weapon_by_id(prize.item);
        std::string text = w ? w->name : "a weapon";
        // For a weapon 0 days means it is kept, so zero is handled before days_text, which would
        // print "0 days".
        if (prize.days == 0) return text + " for good";
        return text + " for " + days_text(prize.days);
    }
    case prize_boost: {
        const ItemInfo* i = item_by_id(prize.item);
        std::string text = i && i->name ? i->name : "a boost";
        // Unlike a weapon, a boost or spray with 0 days counts as one day and reads "for a day".
        return text + " for " + days_text(prize.days ? prize.days : 1);
    }
    case prize_spray: {
        const SprayInfo* s = spray_by_id(prize.item);
        std::string text = s ? s->name : "a spray";
        return text + " for " + days_text(prize.days ? prize.days : 1);
    }
    case prize_sp:
        // A range is printed when hi is above lo; equal or reversed bounds print lo alone.
        if (prize.hi > prize.lo)
            return eng::group_thousands(prize.lo) + " - " + eng::group_thousands(prize.hi) + " SP";
        return eng::group_thousands(prize.lo) + " SP";
    case prize_coin:
        if (prize.hi > prize.lo)
            return eng::format("%u - %u coins", unsigned(prize.lo), unsigned(prize.hi));
        return eng::format("%u coin%s", unsigned(prize.lo), prize.lo == 1 ? "" : "s");
    }
    return "nothing";
}

// [SECTION] Selling back and repairing

bool weapon_is_sellable(const WeaponInfo& weapon)
{
    // The slot test leaves out knives and grenades even when they have a price, such as the
    // Hatchet at 30000.
    return weapon.price != 0 && !weapon.special && !is_default_weapon(weapon.id) &&
           (weapon.slot == slot_primary || weapon.slot == slot_secondary);
}

// Each step is its own single-precision value: folding them into one
// expression would let the compiler keep more precision than the game does.
uint32_t sell_price(uint32_t price, uint8_t wear)
{
    // Fully worn goods bring nothing. The early return also keeps 100 - wear from going negative,
    // which could not be converted to an unsigned price.
    if (wear >= 100) return 0;
    const float f = float(100 - wear) / 100.0f;
    const float p = float(price) * 0.15f;
    const float v = p * f;
    const uint32_t whole = uint32_t(std::ceil(v));
    // Rounding up already gives at least 1 for a nonzero price, so this minimum matters for a
    // price of 0. Example: 22500 at wear 50 is about 1687.5 and sells for 1688.
    return whole < 1 ? 1 : whole;
}

uint32_t repair_price(uint32_t price, uint8_t wear)
{
    // Wear is capped so that a repair costs at most 30% of the price. Example: 20000 at wear 50 is
    // 6000 * 50 / 100 = 3000, rounded down if there is a fraction.
    const uint8_t w = wear < 100 ? wear : 100;
    const float a = float(price) * 0.3f;
    const float b = float(w) * a;
    const float c = b / 100.0f;
    return uint32_t(std::floor(c));
}

// [SECTION] Crate guns and force parts

std::vector<uint16_t> force_part_ids(uint8_t force_id)
{
    // A part is an item that cannot be used, belongs to this force and has at least one offer in
    // the catalogue; an unsold part is left out.
    std::vector<uint16_t> out;
    for (const ItemInfo& i : items())
        if (!i.usable && i.force == force_id && !catalog_offers(shop_item, i.id).empty())
            out.push_back(i.id);
    return out;
}

std::vector<uint16_t> supply_crate_weapon_ids()
{
    static constexpr const char* codes[] = {"dragunov", "g3a3",   "awp",   "type89",
                                            "m110",     "m945c",  "mp7a1", "desperado",
                                            "k7",       "wa2000", "spas12"};
    std::vector<uint16_t> out;
    for (const char* code : codes) {
        // A code that is missing from the weapon table or names a special gun is skipped silently.
        // The ids come out in list order, not sorted: 29, 5, 28 and so on.
        const WeaponInfo* w = weapon_by_code(code);
        if (w && !w->special) out.push_back(w->id);
    }
    return out;
}

} // namespace tln
