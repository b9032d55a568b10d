// The shop configuration of one game server: what it sells beyond the
// catalogue's own offers (its entries), the marquee, the coin price, the gift
// discount, the capsule machine and the duffle bags; the lookups that price
// wares under it, and its file text ("shop.cfg").
//
// A configuration is a plain value holding no pointers into the catalogue;
// it belongs to its owner's thread. Every reader ends with normalise(), so a
// configuration in use always keeps the limits below. Nothing here touches
// files: the game server reads and writes the text itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/wares.h"

namespace tln {

enum ShopKind : uint8_t {
    shop_weapon = 0,
    shop_force = 1,
    shop_item = 2,
    shop_spray = 3,
};

enum PrizeKind : uint8_t {
    prize_weapon = 0,
    prize_boost = 1,
    prize_spray = 2,
    prize_sp = 3,
    prize_coin = 4,
};

constexpr size_t shop_marquee_max = 240;
constexpr size_t shop_offers_max = 4;
constexpr uint16_t shop_offer_days_max = 3650;
constexpr uint32_t shop_price_max = 10'000'000;
constexpr uint8_t shop_gift_discount_max = 90;
constexpr size_t shop_capsules_max = 32;
constexpr size_t capsule_name_max = 40;
constexpr size_t capsule_picture_max = 64;
constexpr uint8_t capsule_coins_max = 20;
constexpr size_t capsule_prizes_max = 16;
constexpr uint16_t prize_days_max = 365;
constexpr uint16_t prize_weight_max = 1000;
constexpr uint32_t prize_amount_max = 1'000'000;
constexpr uint32_t prize_coins_max = 100;

struct ShopOffer {
    uint16_t days = 0; // 0: for good
    uint32_t price = 0;
    bool operator==(const ShopOffer&) const = default;
};

struct ShopEntry {
    uint8_t kind = shop_weapon;
    uint16_t item = 0;
    bool listed = true;
    std::vector<ShopOffer> offers; // replace the catalogue's own
    bool giftable = true;
    bool operator==(const ShopEntry&) const = default;
};

struct CapsulePrize {
    uint8_t kind = prize_weapon;
    uint16_t item = 0; // spray: 0 for any spray
    uint16_t days = 0; // weapon: 0 for good
    uint32_t lo = 0;   // sp and coin: the amount given lies in lo..hi
    uint32_t hi = 0;
    uint16_t weight = 0; // chance: weight over the sum of its capsule's weights
    bool operator==(const CapsulePrize&) const = default;
};

// One capsule of the machine or one duffle bag.
struct ShopCapsule {
    uint16_t id = 0;
    std::string name;
    std::string picture;
    uint8_t coins = 1; // capsules: the coins one turn costs
    bool listed = true;
    std::vector<CapsulePrize> prizes;
    uint32_t price = 0; // bags: SP; capsules: 0
    bool operator==(const ShopCapsule&) const = default;
};

struct WareListing {
    bool in_catalog = false;
    bool on_sale = false;
    std::vector<ShopOffer> offers;
    bool giftable = true;
};

struct ShopConfig {
    std::vector<ShopEntry> entries;
    std::string marquee;
    uint32_t coin_price = 3000;
    std::vector<ShopCapsule> capsules;
    uint8_t gift_discount = 0;
    std::vector<ShopCapsule> bags;

    // Not yet normalised; callers normalise.
    static ShopConfig defaults();
    void normalise();

    WareListing ware_offers(uint8_t kind, uint16_t id) const;
    uint32_t permanent_price(uint8_t kind, uint16_t id) const;
    uint32_t gift_price(uint32_t price) const;
    uint32_t weapon_repair_price(const WeaponInfo& weapon, uint8_t wear) const;
    // Replaces every entry of the ware; adds none when the catalogue's own
    // sale already says the same. Clamps nothing: normalise() does.
    void set_entry(uint8_t kind, uint16_t id, bool listed, std::vector<ShopOffer> offers,
                   bool giftable);
    const ShopCapsule* find_capsule(uint16_t id) const;
    const ShopCapsule* find_bag(uint16_t id) const;

    // The file: a comment header and the configuration text. The writer does
    // not normalise. The reader starts from the built-in configuration and
    // moves the normalised result into `out` only when the text parses;
    // otherwise `out` keeps its value and `error` names the line.
    std::string to_text() const;
    static bool from_text(const char* text, size_t length, ShopConfig& out, std::string* error);

    bool operator==(const ShopConfig&) const = default;
};

std::vector<ShopOffer> catalog_offers(uint8_t kind, uint16_t id);
// 7, 30 and 90 days at 12, 35 and 70 percent of the base, in hundreds.
std::vector<ShopOffer> default_offer_prices(uint32_t base_price);
const char* default_marquee();
std::optional<ShopOffer> cheapest_offer(const WareListing& listing);
void normalise_capsules(std::vector<ShopCapsule>& list, bool bags);

// The shop file's number and field readers (lenient by design: a stray sign
// or suffix never loses a line).
uint32_t parse_count(std::string_view text);
std::vector<std::string_view> split_fields(std::string_view text, size_t n);

} // namespace tln
