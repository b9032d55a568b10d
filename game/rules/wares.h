// Wares: everything the shop sells (a weapon, a force, an item or a spray,
// named by its kind and 16-bit id). The built-in spray table, the names and
// codes of wares and the lookup of a ware by code, the texts of offers and
// capsule prizes, and the catalogue's own sell-back and repair prices.
//
// The spray table is constant data; the other lookups read the weapon, force
// and item catalogues, which are built once and read-only after, so every
// function may be called from any thread. Lookups by id reach pack-added
// wares through those catalogues; lookups by code search the built-ins only.
// The prices a game server's shop asks live in game/rules/shop.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tln {

struct WeaponInfo;
struct CapsulePrize;

struct SprayInfo {
    uint16_t id;         // 1..16
    const char* code;    // "E131"
    const char* name;    // "Spray 01"
    const char* texture; // the spray's own image inside the Corvane data
    const char* picture; // the spray can the shop shows; empty for sprays 12 and 13
};

constexpr int spray_count = 16;

std::span<const SprayInfo> sprays();
const SprayInfo* spray_by_id(uint16_t id);
const SprayInfo* spray_by_code(std::string_view code);

// "weapon", "force", "item", "spray"; "?" for any other kind.
const char* shop_kind_name(uint8_t kind);
// "Weapon", "Boost", "Spray", "SP", "Coins"; "?" for any other kind.
const char* prize_kind_name(uint8_t kind);

// "?" when no ware has that kind and id.
std::string ware_display_name(uint8_t kind, uint16_t id);
// The code the shop file names the ware by; empty when no ware has that kind and id.
std::string ware_code(uint8_t kind, uint16_t id);
// Built-in wares only: a code of a pack-added ware is not found.
bool ware_id_from_code(uint8_t kind, std::string_view code, uint16_t& id);

// A usable item whose first own offer is of 0 days: it is used up, not worn out.
bool is_one_use_item(uint16_t item_id);

std::string days_text(uint16_t days);
std::string offer_duration_text(uint8_t kind, uint16_t id, uint16_t days);
std::string capsule_prize_text(const CapsulePrize& prize);

bool weapon_is_sellable(const WeaponInfo& weapon);
// The single-precision arithmetic is the game's own, kept so that prices
// agree with it to the SP (22500 sells for 3376 at wear 0, not 3375).
uint32_t sell_price(uint32_t price, uint8_t wear);
uint32_t repair_price(uint32_t price, uint8_t wear);

// Sold character parts of a force, in table order.
std::vector<uint16_t> force_part_ids(uint8_t force_id);
// The guns the Supply Crate may give for good.
std::vector<uint16_t> supply_crate_weapon_ids();

} // namespace tln
