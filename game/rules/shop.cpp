// The shop configuration: the catalogue's own offers, the lookups that price
// a ware under a configuration, the built-in configuration and the clean-up
// every reader ends with. The file text is in shop_file.cpp.
//
// [SECTION] Catalogue offers
// [SECTION] Lookups
// [SECTION] The built-in configuration
// [SECTION] Normalising
#include "game/rules/shop.h"

#include <algorithm>
#include <bitset>
#include <memory>

#include "eng/text.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"

namespace tln {

namespace {

// Prices wares by laying a configuration's entries over the offers that catalog_offers derives
// from the weapon, force, item and spray tables, and brings a configuration within its limits.
// ware_offers does the laying over; permanent_price and weapon_repair_price ask it first, so they
// follow an entry's prices. set_entry and normalise compare with catalog_offers too, to keep only
// entries that differ from it. Nothing is cached: a lookup builds the catalogue's offers afresh
// and scans the entries, and the first match wins.
bool is_crosshair(const ItemInfo& item)
{
    return item.usable && item.function == 8;
}

// A boost is a usable item that lasts a number of days; the crosshair is not
// one, whatever its offers say.
bool is_boost(const ItemInfo* item)
{
    return item && item->usable && item->offers[0].days != 0 && item->function != 8;
}

// Order counts: the same offers in another order are unequal, which is why normalise sorts before
// it compares.
bool same_offers(const std::vector<ShopOffer>& a, const std::vector<ShopOffer>& b)
{
    return a == b;
}

} // namespace

// [SECTION] Catalogue offers

std::vector<ShopOffer> default_offer_prices(uint32_t base_price)
{
    static constexpr struct {
        uint16_t days;
        double fraction;
    } steps[] = {{7, 0.12}, {30, 0.35}, {90, 0.70}};
    std::vector<ShopOffer> out;
    out.reserve(3);
    for (const auto& s : steps) {
        // Half up to whole hundreds: a base of 4000 gives 480, so 4.8 + 0.5 is cut to 5 and the
        // price is 500. A base of 300 gives 0.86, cut to 0, which the floor below lifts to 100.
        const double hundreds = double(base_price) * s.fraction / 100.0 + 0.5;
        uint32_t price = uint32_t(hundreds) * 100u;
        if (price < 101) price = 100;
        out.push_back({s.days, price});
    }
    return out;
}

// An empty result means that the ware is not in the catalogue, and ware_offers, set_entry and
// normalise all rest on that. Weapon offers run from fewest days to for good, the order normalise
// sorts into, so an equal entry is recognised.
std::vector<ShopOffer> catalog_offers(uint8_t kind, uint16_t id)
{
    std::vector<ShopOffer> out;
    switch (kind) {
    case shop_weapon: {
        const WeaponInfo* w = weapon_by_id(id);
        if (!w || w->special || w->price == 0) break;
        if (w->weapon_class != class_throwing) out = default_offer_prices(w->price);
        out.push_back({0, w->price});
        break;
    }
    case shop_force: {
        const ForceInfo* f = id <= 255 ? force_by_id(id) : nullptr;
        if (f && f->price != 0) out.push_back({0, f->price});
        break;
    }
    case shop_item: {
        const ItemInfo* i = item_by_id(id);
        if (!i || is_crosshair(*i)) break;
        for (const ItemOffer& o : i->offers) {
            if (o.days == 0 && o.price == 0) break;
            out.push_back({uint16_t(o.days), o.price});
        }
        break;
    }
    case shop_spray:
        if (spray_by_id(id)) out = {{1, 300}, {7, 1500}, {30, 5000}};
        break;
    }
    return out;
}

const char* default_marquee()
{
    return "Enjoy Tessaline!!     Report cheaters to the staff.     Invite your friends!";
}

std::optional<ShopOffer> cheapest_offer(const WareListing& listing)
{
    const ShopOffer* best = nullptr;
    for (const ShopOffer& o : listing.offers)
        if (!best || o.price < best->price) best = &o;
    if (!best) return std::nullopt;
    return *best;
}

// [SECTION] Lookups

WareListing ShopConfig::ware_offers(uint8_t kind, uint16_t id) const
{
    WareListing out;
    out.offers = catalog_offers(kind, id);
    out.in_catalog = out.on_sale = !out.offers.empty();
    if (!out.in_catalog) return out;
    for (const ShopEntry& e : entries) {
        if (e.kind != kind || e.item != id) continue;
        // An entry without offers takes the ware off sale but leaves the catalogue's offers in the
        // listing, so permanent_price still finds a price.
        out.on_sale = e.listed && !e.offers.empty();
        if (!e.offers.empty()) out.offers = e.offers;
        out.giftable = e.giftable;
        break;
    }
    return out;
}

uint32_t ShopConfig::permanent_price(uint8_t kind, uint16_t id) const
{
    // Whether the ware is on sale plays no part. If an entry offers only 7 days, no offer matches
    // here and the price comes from the catalogue below; a spray then has none and gives 0.
    for (const ShopOffer& o : ware_offers(kind, id).offers)
        if (o.days == 0) return o.price;
    switch (kind) {
    case shop_weapon:
        if (const WeaponInfo* w = weapon_by_id(id)) return w->price;
        break;
    case shop_force:
        if (const ForceInfo* f = force_by_id(id & 0xFF)) return f->price;
        break;
    case shop_item:
        for (const ShopOffer& o : catalog_offers(shop_item, id))
            if (o.days == 0) return o.price;
        break;
    }
    return 0;
}

uint32_t ShopConfig::gift_price(uint32_t price) const
{
    if (price == 0 || gift_discount == 0) return price;
    // At least 10 is kept, so the subtraction cannot wrap. The product needs 64 bits for prices
    // above some 43 million; 999 at 10 percent off is 89910 / 100, cut to 899. A price of 1 would
    // be cut to 0, so the last line holds it at 1.
    const uint64_t keep = 100 - std::min<uint64_t>(gift_discount, shop_gift_discount_max);
    const uint64_t p = uint64_t(price) * keep / 100;
    return p < 1 ? 1 : uint32_t(p);
}

uint32_t ShopConfig::weapon_repair_price(const WeaponInfo& weapon, uint8_t wear) const
{
    // The weapon's own price stands in when no offer is for good, so a weapon sold only by days
    // still has a repair price.
    uint32_t price = weapon.price;
    for (const ShopOffer& o : ware_offers(shop_weapon, weapon.id).offers) {
        if (o.days == 0) {
            price = o.price;
            break;
        }
    }
    return repair_price(price, wear);
}

void ShopConfig::set_entry(uint8_t kind, uint16_t id, bool listed, std::vector<ShopOffer> offers,
                           bool giftable)
{
    // Erasing comes first, so the returns below leave the ware at its catalogue sale; that is how
    // an override is undone.
    std::erase_if(entries, [&](const ShopEntry& e) { return e.kind == kind && e.item == id; });
    const std::vector<ShopOffer> own = catalog_offers(kind, id);
    if (own.empty()) return;
    if (offers.size() > shop_offers_max) offers.resize(shop_offers_max);
    // Compared in the order given: the catalogue's offers in another order are stored here, and
    // can go only once normalise has sorted them.
    if (listed && giftable && same_offers(offers, own)) return;
    entries.push_back({kind, id, listed, std::move(offers), giftable});
}

// The pointer leads into the list, so a change to the list can leave it dangling. Capsules and
// bags are numbered apart: one id can stand in both.
const ShopCapsule* ShopConfig::find_capsule(uint16_t id) const
{
    for (const ShopCapsule& c : capsules)
        if (c.id == id) return &c;
    return nullptr;
}

const ShopCapsule* ShopConfig::find_bag(uint16_t id) const
{
    for (const ShopCapsule& b : bags)
        if (b.id == id) return &b;
    return nullptr;
}

// [SECTION] The built-in configuration

ShopConfig ShopConfig::defaults()
{
    static constexpr struct {
        const char* name;
        const char* picture;
        const char* weapon;
    } rows[] = {
        {"UZI Capsule", "gold uzi_cs.tga", "B204"},
        {"M4A1 Capsule", "skull m4a1_cs.tga", "A006"},
        {"FN FAL Capsule", "phantom fn fal_cs.tga", "B101"},
        {"AK-74 Capsule", "reaper ak74_cs.tga", "A013"},
        {"HK416 Capsule", "supernova hk416_cs.tga", "A277"},
        {"SCAR-H Capsule", "gold scar-h_cs.tga", "B104"},
        {"MG36 Capsule", "big crocodile mg36_cs.tga", "A014"},
        {"Steyr AUG Capsule", "horror_tar-21_cs.tga", "A008"},
        {"WA2000 Capsule", "dragon wa 2000_cs.tga", "A153"},
        {"PSG-1 Capsule", "phoenix psg-1_cs.tga", "A009"},
        {"K2 Capsule", "thunder k2_cs.tga", "A011"},
        {"M110 Capsule", "black m110_cs.tga", "B302"},
    };

    const ItemInfo* boost = nullptr;
    for (const ItemInfo& i : items()) {
        if (i.usable && i.function == 2 && i.offers[0].days != 0) {
            boost = &i;
            break;
        }
    }

    ShopConfig c;
    c.marquee = default_marquee();
    c.coin_price = 3000;
    c.gift_discount = 0;
    uint16_t next_id = 1;
    for (const auto& row : rows) {
        const WeaponInfo* w = weapon_by_item_code(row.weapon);
        if (!w) continue;
        ShopCapsule cap;
        cap.id = next_id++;
        cap.name = row.name;
        cap.picture = row.picture;
        cap.coins = 1;
        cap.listed = true;
        cap.price = 0;
        // With the boost and SP prizes below, the weights sum to 100 and read as percentages: 2
        // for the weapon for good, 8 for 30 days. Without a boost the sum is 90, so the other
        // chances rise a little.
        cap.prizes = {
            {prize_weapon, w->id, 0, 0, 0, 2},  {prize_weapon, w->id, 30, 0, 0, 8},
            {prize_weapon, w->id, 7, 0, 0, 20}, {prize_weapon, w->id, 1, 0, 0, 30},
            {prize_spray, 0, 1, 0, 0, 12},      {prize_spray, 0, 7, 0, 0, 5},
        };
        if (boost) cap.prizes.push_back({prize_boost, boost->id, 1, 0, 0, 10});
        cap.prizes.push_back({prize_sp, 0, 0, 500, 1500, 13});
        c.capsules.push_back(std::move(cap));
    }
    return c;
}

// [SECTION] Normalising

namespace {

// Weapons follow catalog_offers' own rule, so a capsule gives none that the catalogue would not
// sell. An unknown kind is refused, which lets clamp_prize assume a known one.
bool prize_may_be_given(const CapsulePrize& p)
{
    switch (p.kind) {
    case prize_weapon: {
        const WeaponInfo* w = weapon_by_id(p.item);
        return w && !w->special && w->price != 0;
    }
    case prize_boost:
        return is_boost(item_by_id(p.item));
    case prize_spray:
        return p.item <= spray_count;
    case prize_sp:
    case prize_coin:
        return true;
    }
    return false;
}

void clamp_prize(CapsulePrize& p)
{
    p.weight = std::clamp<uint16_t>(p.weight, 1, prize_weight_max);
    p.days = std::min(p.days, prize_days_max);
    if (p.kind == prize_sp || p.kind == prize_coin) p.days = 0;
    // For these two kinds 0 days would not mean for good, so it becomes 1; a weapon keeps its 0.
    if ((p.kind == prize_boost || p.kind == prize_spray) && p.days == 0) p.days = 1;
    const uint32_t cap = p.kind == prize_coin ? prize_coins_max : prize_amount_max;
    p.lo = std::min(p.lo, cap);
    // hi is raised to lo and never swapped with it: 1500..500 becomes 1500..1500.
    p.hi = std::max(p.lo, std::min(p.hi, cap));
    if (p.kind == prize_coin) {
        if (p.lo == 0) p.lo = 1;
        p.hi = std::max(p.lo, p.hi);
    }
}

// One bit per ware (kind and id): 256 Kbit, so a file of many thousand
// entries is checked for repeats in one pass.
using WareSet = std::bitset<4 * 65536>;

} // namespace

void normalise_capsules(std::vector<ShopCapsule>& list, bool bags)
{
    if (list.size() > shop_capsules_max) list.resize(shop_capsules_max);

    // Fresh ids count on from above every id in the list. An id of 65535
    // adds nothing (its successor wraps to 0), so the count can reach 65535
    // and wrap; a candidate that is 0 or already taken is passed over, which
    // keeps every id unique and not 0.
    uint16_t next = 1;
    std::bitset<65536> taken;
    for (const ShopCapsule& c : list) {
        next = std::max<uint16_t>(next, uint16_t(c.id + 1));
        taken.set(c.id);
    }
    // taken holds the ids of the whole list, so a fresh id cannot clash with a later capsule; seen
    // holds those passed so far, so the first holder of an id keeps it. Ids 5, 5, 0 start next at
    // 6 and become 5, 6, 7.
    std::bitset<65536> seen;
    for (ShopCapsule& c : list) {
        if (c.id == 0 || seen.test(c.id)) {
            while (next == 0 || taken.test(next))
                ++next;
            c.id = next++;
            taken.set(c.id);
        }
        seen.set(c.id);
    }

    for (ShopCapsule& c : list) {
        c.name = eng::clean_text(c.name, capsule_name_max);
        if (c.name.empty()) c.name = bags ? "Duffle Bag" : "Capsule";
        c.picture = eng::clean_text(c.picture, capsule_picture_max);
        c.coins = std::clamp<uint8_t>(c.coins, 1, capsule_coins_max);
        if (bags) {
            c.price = std::clamp<uint32_t>(c.price, 1, shop_price_max);
            if (c.picture.empty()) c.picture = "dufflebag_a_lb.bmp";
        } else {
            c.price = 0;
        }
        // The cut comes before the filter, so prizes past the sixteenth are lost even if earlier
        // ones are refused.
        if (c.prizes.size() > capsule_prizes_max) c.prizes.resize(capsule_prizes_max);
        std::erase_if(c.prizes, [](const CapsulePrize& p) { return !prize_may_be_given(p); });
        for (CapsulePrize& p : c.prizes)
            clamp_prize(p);
    }
}

void ShopConfig::normalise()
{
    marquee = eng::clean_text(marquee, shop_marquee_max);
    if (marquee.empty()) marquee = default_marquee();

    auto held = std::make_unique<WareSet>();
    std::vector<ShopEntry> kept;
    for (ShopEntry& e : entries) {
        if (e.kind > shop_spray) continue;
        const size_t key = size_t(e.kind) << 16 | e.item;
        if (held->test(key)) continue;
        const std::vector<ShopOffer> own = catalog_offers(e.kind, e.item);
        if (own.empty()) continue;

        const bool one_use = e.kind == shop_item && is_one_use_item(e.item);
        std::vector<ShopOffer> offers;
        for (const ShopOffer& o : e.offers) {
            if (offers.size() == shop_offers_max) break;
            // Cut before the check for repeats: 4000 and 5000 days both become 3650, and the first
            // is kept. On a one-use item every offer becomes for good, so only the first survives.
            ShopOffer c{std::min(o.days, shop_offer_days_max), std::min(o.price, shop_price_max)};
            if (one_use) c.days = 0;
            const bool repeat = std::any_of(offers.begin(), offers.end(),
                                            [&](const ShopOffer& k) { return k.days == c.days; });
            if (!repeat) offers.push_back(c);
        }
        // For good lasts longest, so it sorts after every number of days.
        std::stable_sort(offers.begin(), offers.end(), [](const ShopOffer& a, const ShopOffer& b) {
            const uint32_t ka = a.days == 0 ? 0x10000u : a.days;
            const uint32_t kb = b.days == 0 ? 0x10000u : b.days;
            return ka < kb;
        });
        e.offers = std::move(offers);
        // The entry stays even without offers: it is what takes the ware off sale.
        if (e.offers.empty()) e.listed = false;
        if (e.listed && e.giftable && same_offers(e.offers, own)) continue;
        // Only a kept entry marks its ware, so one dropped for matching the catalogue does not
        // block a later entry of the same ware.
        held->set(key);
        kept.push_back(std::move(e));
    }
    entries = std::move(kept);

    coin_price = std::clamp<uint32_t>(coin_price, 1, shop_price_max);
    gift_discount = std::min(gift_discount, shop_gift_discount_max);
    normalise_capsules(capsules, false);
    normalise_capsules(bags, true);
}

} // namespace tln
