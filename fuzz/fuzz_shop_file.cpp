// The shop file reader on arbitrary bytes. Beyond the configuration text it
// splits the ware, offer and prize lines into fields, reads their numbers as
// unsigned counts and looks codes up: whatever the file holds, the
// configuration it gives must keep every limit, and its own text must read
// back to the same configuration.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "game/rules/shop.h"
#include "game/rules/weapons.h"

namespace {

void check(bool ok)
{
    if (!ok) abort();
}

bool printable(const std::string& s, size_t max)
{
    return s.size() <= max &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c <= 126; });
}

void check_capsules(const std::vector<tln::ShopCapsule>& list, bool bags)
{
    check(list.size() <= tln::shop_capsules_max);
    std::set<uint16_t> ids;
    for (const tln::ShopCapsule& c : list) {
        check(c.id != 0 && ids.insert(c.id).second);
        check(!c.name.empty() && printable(c.name, tln::capsule_name_max));
        check(printable(c.picture, tln::capsule_picture_max));
        check(c.coins >= 1 && c.coins <= tln::capsule_coins_max);
        if (bags)
            check(c.price >= 1 && c.price <= tln::shop_price_max && !c.picture.empty());
        else
            check(c.price == 0);
        check(c.prizes.size() <= tln::capsule_prizes_max);
        for (const tln::CapsulePrize& p : c.prizes) {
            check(p.kind <= tln::prize_coin);
            check(p.weight >= 1 && p.weight <= tln::prize_weight_max);
            check(p.days <= tln::prize_days_max && p.lo <= p.hi);
            if (p.kind == tln::prize_coin) check(p.lo >= 1 && p.hi <= tln::prize_coins_max);
            if (p.kind == tln::prize_sp) check(p.hi <= tln::prize_amount_max && p.days == 0);
            if (p.kind == tln::prize_boost || p.kind == tln::prize_spray) check(p.days >= 1);
            if (p.kind == tln::prize_spray) check(p.item <= 16);
            if (p.kind == tln::prize_weapon) {
                const tln::WeaponInfo* w = tln::weapon_by_id(p.item);
                check(w && !w->special && w->price != 0);
            }
        }
    }
}

void check_limits(const tln::ShopConfig& c)
{
    check(!c.marquee.empty() && printable(c.marquee, tln::shop_marquee_max));
    check(c.coin_price >= 1 && c.coin_price <= tln::shop_price_max);
    check(c.gift_discount <= tln::shop_gift_discount_max);
    std::set<uint32_t> wares;
    for (const tln::ShopEntry& e : c.entries) {
        check(e.kind <= tln::shop_spray);
        check(wares.insert(uint32_t(e.kind) << 16 | e.item).second);
        const std::vector<tln::ShopOffer> own = tln::catalog_offers(e.kind, e.item);
        check(!own.empty());
        check(e.offers.size() <= tln::shop_offers_max);
        check(!e.offers.empty() || !e.listed);
        check(!(e.listed && e.giftable && e.offers == own));
        for (size_t i = 0; i < e.offers.size(); ++i) {
            const tln::ShopOffer& o = e.offers[i];
            check(o.days <= tln::shop_offer_days_max && o.price <= tln::shop_price_max);
            if (i > 0) {
                const tln::ShopOffer& before = e.offers[i - 1];
                check(before.days != 0 && (o.days == 0 || o.days > before.days));
            }
        }
    }
    check_capsules(c.capsules, false);
    check_capsules(c.bags, true);
}

// The configuration text drops the quotes around a value that begins and
// ends with one, and its writer does not add any there; such a value loses a
// pair of quotes on every round, so only the limits are checked then.
bool quote_wrapped(const std::string& s)
{
    return s.size() >= 2 && s.front() == '"' && s.back() == '"';
}

bool any_quote_wrapped(const tln::ShopConfig& c)
{
    if (quote_wrapped(c.marquee)) return true;
    for (const auto* list : {&c.capsules, &c.bags})
        for (const tln::ShopCapsule& k : *list)
            if (quote_wrapped(k.name) || quote_wrapped(k.picture)) return true;
    return false;
}

// The file gives a bag no coins line (bags are bought with SP, so the field
// has no use there), while the reader takes one: a bag's coins read back as 1.
tln::ShopConfig without_bag_coins(tln::ShopConfig c)
{
    for (tln::ShopCapsule& b : c.bags)
        b.coins = 1;
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tln::ShopConfig c;
    std::string error;
    if (!tln::ShopConfig::from_text(reinterpret_cast<const char*>(data), size, c, &error)) {
        check(!error.empty());
        return 0;
    }
    check_limits(c);

    const std::string text = c.to_text();
    tln::ShopConfig back;
    check(tln::ShopConfig::from_text(text.data(), text.size(), back, nullptr));
    check_limits(back);
    if (!any_quote_wrapped(c)) check(back == without_bag_coins(c));
    return 0;
}
