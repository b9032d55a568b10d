/*
 * Converts the shop configuration to and from JSON, and ware ids to and from the text keys used
 * there. Writing goes from shop_config_to_json through its entries and offers, then through
 * capsule_to_json for capsules and bags alike. Reading mirrors this but builds a separate
 * ShopConfig on top of the defaults, normalises it and moves it to the caller last. Both
 * directions share the ware key functions, so a change to the key form must be made in the two
 * together.
 */
#include "game/service/shop_documents.h"

#include <algorithm>

#include "eng/text.h"
#include "game/rules/weapons.h"

namespace tln {

namespace {

using eng::json::Kind;
using eng::json::Value;

// Caps the number before the caller narrows it, so large values saturate instead of wrapping:
// 70000 for a 16-bit field gives 65535, where a bare cast would give 4464.
uint64_t cut(const Value& object, const char* key, uint64_t fallback, uint64_t largest)
{
    return std::min(object.find(key).as_uint(fallback), largest);
}

// Returns a reference into v, or to one shared empty vector, so loops need no kind check. The
// value passed in must outlive the loop.
const std::vector<Value>& elements(const Value& v)
{
    static const std::vector<Value> none;
    return v.kind == Kind::array ? v.items : none;
}

Value whole(uint64_t v)
{
    return Value(v);
}

} // namespace

std::string ware_key_text(int kind, uint16_t id)
{
    if (kind == shop_weapon) {
        const WeaponInfo* w = weapon_by_id(id);
        return w ? w->item_code : std::string();
    }
    return std::to_string(id);
}

// Leaves id untouched when it returns false.
bool ware_id_from_text(int kind, std::string_view text, uint16_t& id)
{
    if (kind == shop_weapon) {
        const uint16_t found = weapon_id_from_text(text);
        if (found == no_weapon) return false;
        id = found;
        return true;
    }
    int v = 0;
    // The range is tested on the int, before narrowing. Thus "65536" is refused here, whereas the
    // numeric members read through cut are capped.
    if (!eng::parse_int(text, v) || v < 0 || v > 65535) return false;
    id = uint16_t(v);
    return true;
}

// [SECTION] Writing

Value capsule_to_json(const ShopCapsule& c)
{
    Value v(Kind::object);
    v["id"] = c.id;
    v["name"] = c.name;
    v["picture"] = c.picture;
    v["coins"] = c.coins;
    v["price"] = c.price;
    v["listed"] = c.listed;
    Value& prizes = v["prizes"] = Value(Kind::array);
    for (const CapsulePrize& p : c.prizes) {
        Value prize(Kind::object);
        prize["kind"] = p.kind;
        // A prize of any other kind keeps its item as a number, unlike a shop entry, whose item is
        // text for every kind. capsule_from_json makes the same choice by kind.
        if (p.kind == prize_weapon)
            prize["item"] = ware_key_text(shop_weapon, p.item);
        else
            prize["item"] = p.item;
        prize["days"] = p.days;
        prize["lo"] = p.lo;
        prize["hi"] = p.hi;
        prize["weight"] = p.weight;
        prizes.push_back(std::move(prize));
    }
    return v;
}

Value shop_config_to_json(const ShopConfig& c)
{
    Value v(Kind::object);
    Value& entries = v["entries"] = Value(Kind::array);
    for (const ShopEntry& e : c.entries) {
        std::string key = ware_key_text(e.kind, e.item);
        // An empty key marks a weapon id that no weapon has; the entry is dropped whole, before
        // anything is built for it.
        if (key.empty()) continue;
        Value entry(Kind::object);
        entry["kind"] = e.kind;
        entry["item"] = std::move(key);
        entry["listed"] = e.listed;
        entry["giftable"] = e.giftable;
        Value& offers = entry["offers"] = Value(Kind::array);
        for (const ShopOffer& o : e.offers) {
            Value pair(Kind::array);
            pair.push_back(whole(o.days));
            pair.push_back(whole(o.price));
            offers.push_back(std::move(pair));
        }
        entries.push_back(std::move(entry));
    }
    v["marquee"] = c.marquee;
    v["coin_price"] = c.coin_price;
    v["gift_discount"] = c.gift_discount;
    Value& capsules = v["capsules"] = Value(Kind::array);
    for (const ShopCapsule& cap : c.capsules)
        capsules.push_back(capsule_to_json(cap));
    Value& bags = v["bags"] = Value(Kind::array);
    for (const ShopCapsule& bag : c.bags)
        bags.push_back(capsule_to_json(bag));
    return v;
}

// [SECTION] Reading

ShopCapsule capsule_from_json(const Value& v)
{
    ShopCapsule c;
    c.id = uint16_t(cut(v, "id", 0, 65535));
    c.name = v.find("name").as_string();
    c.picture = v.find("picture").as_string();
    c.coins = uint8_t(cut(v, "coins", 1, 255));
    c.price = uint32_t(cut(v, "price", 0, 4294967295u));
    c.listed = v.find("listed").as_bool(true);
    for (const Value& item : elements(v.find("prizes"))) {
        CapsulePrize p;
        p.kind = uint8_t(cut(item, "kind", 0, 255));
        if (p.kind == prize_weapon) {
            const uint16_t id = weapon_id_from_text(item.find("item").as_string());
            // A prize naming an unknown weapon is dropped, but the capsule and its other prizes
            // stay.
            if (id == no_weapon) continue;
            p.item = id;
        } else {
            p.item = uint16_t(cut(item, "item", 0, 65535));
        }
        p.days = uint16_t(cut(item, "days", 0, 65535));
        p.lo = uint32_t(cut(item, "lo", 0, 4294967295u));
        p.hi = uint32_t(cut(item, "hi", 0, 4294967295u));
        p.weight = uint16_t(cut(item, "weight", 1, 65535));
        c.prizes.push_back(p);
    }
    return c;
}

bool shop_config_from_json(const Value& v, ShopConfig& config)
{
    if (v.kind != Kind::object) return false;
    ShopConfig c = ShopConfig::defaults();
    c.entries.clear();
    for (const Value& item : elements(v.find("entries"))) {
        const uint64_t kind = cut(item, "kind", 0, 255);
        // Tested while still wide and already capped: a kind of 256 arrives as 255 and does not
        // wrap round to 0, the weapon kind.
        if (kind > shop_spray) continue;
        ShopEntry e;
        e.kind = uint8_t(kind);
        // A number is no text key: it reads as empty and names nothing.
        if (!ware_id_from_text(int(kind), item.find("item").as_string(), e.item)) continue;
        e.listed = item.find("listed").as_bool(true);
        e.giftable = item.find("giftable").as_bool(true);
        // Only a pair of exactly two values is an offer; an object of two
        // members answers no position and is passed over like the rest.
        for (const Value& offer : elements(item.find("offers"))) {
            // Counts accepted offers, so malformed ones passed over below use up no place.
            if (e.offers.size() >= shop_offers_max) break;
            if (offer.kind != Kind::array || offer.items.size() != 2) continue;
            ShopOffer o;
            o.days = uint16_t(std::min<uint64_t>(offer.at(0).as_uint(0), 65535));
            o.price = uint32_t(std::min<uint64_t>(offer.at(1).as_uint(0), 4294967295u));
            e.offers.push_back(o);
        }
        c.entries.push_back(std::move(e));
    }
    if (v.has("marquee")) c.marquee = v.find("marquee").as_string();
    // When missing, these two take the fallbacks written here, 3000 and 0, and not what defaults()
    // had put in c.
    c.coin_price = uint32_t(cut(v, "coin_price", 3000, 4294967295u));
    c.gift_discount = uint8_t(cut(v, "gift_discount", 0, 255));
    // Without "capsules" the built-in ones stay. Bags are cleared either way, so a document
    // without "bags" yields none before normalising.
    if (v.has("capsules")) {
        c.capsules.clear();
        for (const Value& item : elements(v.find("capsules")))
            c.capsules.push_back(capsule_from_json(item));
    }
    c.bags.clear();
    for (const Value& item : elements(v.find("bags")))
        c.bags.push_back(capsule_from_json(item));
    c.normalise();
    config = std::move(c);
    return true;
}

} // namespace tln
