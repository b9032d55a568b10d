// The stand-in's record of what each account owns: the profile's "record"
// game servers read, the staff edits of it (SP, coins, weapons granted and
// taken, a gun's wear), what a settled sale gives, and the shop paths
// that change it (mending, selling back, coins, sprays, horror items, duffle
// bags, the kit). Test code.
//
// A request the record cannot follow (a weapon it does not hold, a bag the
// service does not sell) is agreed to and changes nothing, as the simple
// paths of shop_routes.cpp do: the client tests that only count requests
// keep working, and the self-test's checks read what the record became.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>
#include <string>
#include <utility>

#include "eng/text.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "game/service/self_test_fixture.h"
#include "game/service/shop_documents.h"
#include "tests/quas_standin/standin.h"

namespace tlntest {

namespace {

constexpr uint64_t day_seconds = 86400;
constexpr uint32_t horror_most = 99; // one request buys at most this many
constexpr uint32_t bags_most = 99;
constexpr uint32_t coins_most = 1000;
constexpr uint64_t days_most = 36500;
// A kit's slot names a weapon by its code: a built-in item code ("A006") or
// a pack weapon's "x:<pack id>:<name>", whose id has at most 24 and name at
// most 40 characters, so 67 in all; empty for an empty slot.
constexpr size_t slot_most = 2 + 24 + 1 + 40;

// Why the slot's text is no weapon code, naming its size; empty when it is one.
std::string slot_refusal(size_t index, const std::string& slot)
{
    if (slot.size() > slot_most)
        return eng::format("A kit's slot holds a weapon code of at most %zu characters; slot %zu "
                           "has %zu.",
                           slot_most, index + 1, slot.size());
    for (char c : slot)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == ':'))
            return eng::format("Slot %zu of the kit names no weapon.", index + 1);
    return {};
}
constexpr uint64_t first_server_capsule = 1000; // from here on a game server's own

uint64_t unix_now()
{
    return uint64_t(std::time(nullptr));
}

uint32_t rounded(double value)
{
    return uint32_t(std::floor(value + 0.5));
}

// The catalog's shop, which is every game server's until its staff change
// it: the prices a sell-back and a mending follow, as the client's own do.
const tln::ShopConfig& catalog_shop()
{
    static const tln::ShopConfig shop = [] {
        tln::ShopConfig config = tln::ShopConfig::defaults();
        config.normalise();
        return config;
    }();
    return shop;
}

// A new expiry `days` on from the old one (or from now when that has run
// out); for good stays for good, and 0 days is for good.
uint64_t extended(bool held, uint64_t exp, uint64_t days, uint64_t now)
{
    if (days == 0 || (held && exp == 0)) return 0;
    return std::max(exp, now) + std::min(days, days_most) * day_seconds;
}

// The built-in forces: a pack force is the game server's own to keep.
bool is_kept_force(uint16_t id)
{
    return id < tln::forces().size();
}

StandinAnswer refused(int status, const std::string& text, const char* code)
{
    return StandinAnswer::error(status, text, code);
}

eng::json::Value done_reply(const char* text)
{
    eng::json::Value doc(eng::json::Kind::object);
    doc["ok"] = true;
    doc["text"] = text;
    return doc;
}

// The service's own shop, as the client reads the same document: its
// capsules' odds and coin price are the ones the player was shown.
bool read_service_shop(const eng::json::Value& config, tln::ShopConfig& shop)
{
    return tln::shop_config_from_json(config, shop);
}

// One engine for every draw: a fixed seed, so a run of the service can be
// followed turn by turn. Used with the stand-in's mutex held.
std::mt19937& prize_draw()
{
    static std::mt19937 draw(83);
    return draw;
}

// Draws a prize of a capsule or bag by its weights and gives it to the
// account; the prize as given, an amount's range narrowed to the amount and
// a random spray named.
tln::CapsulePrize give_prize(StandinAccount& account, const tln::ShopCapsule& box)
{
    std::mt19937& draw = prize_draw();
    uint32_t total = 0;
    for (const tln::CapsulePrize& p : box.prizes) total += p.weight;
    uint32_t roll = std::uniform_int_distribution<uint32_t>(0, std::max(total, 1u) - 1)(draw);
    tln::CapsulePrize prize = box.prizes.back();
    for (const tln::CapsulePrize& p : box.prizes) {
        if (roll < p.weight) {
            prize = p;
            break;
        }
        roll -= p.weight;
    }
    const uint64_t now = unix_now();
    const uint32_t got = std::uniform_int_distribution<uint32_t>(
        std::min(prize.lo, prize.hi), std::max(prize.lo, prize.hi))(draw);
    if (prize.kind == tln::prize_weapon) {
        if (const tln::WeaponInfo* weapon = tln::weapon_by_id(prize.item)) {
            const bool had = account.record.weapons.count(weapon->item_code) != 0;
            StandinRecord::Weapon& won = account.record.weapons[weapon->item_code];
            won.exp = extended(had, won.exp, prize.days, now);
        }
    } else if (prize.kind == tln::prize_spray) {
        if (prize.item == 0)
            prize.item = uint16_t(std::uniform_int_distribution<int>(1, tln::spray_count)(draw));
        // One entry a spray, as a sale keeps it: winning one already held
        // adds its days.
        auto spray = std::find_if(account.record.sprays.begin(), account.record.sprays.end(),
                                  [&](const auto& s) { return s.first == prize.item; });
        if (spray == account.record.sprays.end())
            account.record.sprays.push_back({prize.item, extended(false, 0, prize.days, now)});
        else
            spray->second = extended(true, spray->second, prize.days, now);
    } else if (prize.kind == tln::prize_boost) {
        // A boost runs for its days (one when none is named), added to one held.
        const uint64_t days = prize.days ? prize.days : 1;
        auto held = account.record.items.find(prize.item);
        const bool had = held != account.record.items.end();
        account.record.items[prize.item] = extended(had, had ? held->second : 0, days, now);
    } else if (prize.kind == tln::prize_sp) {
        prize.lo = prize.hi = got;
        account.sp = uint32_t(std::min<uint64_t>(uint64_t(account.sp) + got, UINT32_MAX));
    } else if (prize.kind == tln::prize_coin) {
        prize.lo = prize.hi = got;
        account.coins = uint32_t(std::min<uint64_t>(uint64_t(account.coins) + got, UINT32_MAX));
    }
    return prize;
}

eng::json::Value prize_reply(const tln::CapsulePrize& prize)
{
    eng::json::Value doc = done_reply("");
    eng::json::Value shown = tln::capsule_to_json(tln::ShopCapsule{0, "", "", 1, true, {prize}, 0});
    doc["prize"] = shown.find("prizes").at(0);
    doc["text"] = tln::capsule_prize_text(prize);
    return doc;
}

} // namespace

void QuasStandin::seed_fixture_shop()
{
    tln::ShopConfig shop;
    shop.entries.clear();
    shop.capsules.clear();
    shop.bags = {tln::autotest::fixture_duffle_bag()};
    shop.normalise();
    // The bags alone: no listing for the game servers to follow.
    eng::json::Value config(eng::json::Kind::object);
    config["bags"] = tln::shop_config_to_json(shop).find("bags");
    set_central_shop(config);
}

eng::json::Value record_json(const StandinRecord& record)
{
    using eng::json::Kind;
    using eng::json::Value;
    Value doc(Kind::object);
    Value& weapons = doc["weapons"] = Value(Kind::object);
    for (const auto& [code, weapon] : record.weapons) {
        Value& entry = weapons[code] = Value(Kind::object);
        entry["exp"] = weapon.exp;
        entry["dur"] = weapon.dur;
    }
    Value& sprays = doc["sprays"] = Value(Kind::array);
    for (const auto& [id, exp] : record.sprays) {
        Value entry(Kind::object);
        entry["id"] = id;
        entry["exp"] = exp;
        sprays.push_back(std::move(entry));
    }
    doc["spray"] = record.spray;
    Value& horror = doc["horror"] = Value(Kind::array);
    for (uint16_t count : record.horror) horror.push_back(Value(count));
    Value& bags = doc["bags"] = Value(Kind::object);
    for (const auto& [id, count] : record.bags)
        if (count != 0) bags[std::to_string(id)] = count;
    if (!record.loadout.empty()) {
        Value& loadout = doc["loadout"] = Value(Kind::array);
        for (const std::string& slot : record.loadout) loadout.push_back(Value(slot));
    }
    if (record.force >= 0) doc["force"] = record.force;
    if (!record.items.empty()) {
        Value& items = doc["items"] = Value(Kind::array);
        for (const auto& [id, exp] : record.items) {
            Value entry(Kind::object);
            entry["id"] = id;
            entry["exp"] = exp;
            entry["uses"] = 0;
            items.push_back(std::move(entry));
        }
    }
    if (!record.forces.empty()) {
        Value& forces = doc["forces"] = Value(Kind::object);
        for (const auto& [id, exp] : record.forces) forces[std::to_string(id)] = exp;
    }
    if (!record.gifts.empty()) doc["gifts"] = gifts_json(record.gifts);
    return doc;
}

bool QuasStandin::edit_record(StandinAccount& account, const std::string& field, uint64_t value,
                              const std::string& text, std::optional<StandinAnswer>& refusal)
{
    StandinRecord& record = account.record;
    const uint32_t amount = uint32_t(std::min<uint64_t>(value, UINT32_MAX));
    if (field == "sp") {
        account.sp = amount;
        return true;
    }
    if (field == "coins") {
        account.coins = amount;
        return true;
    }
    if (field != "grant_weapon" && field != "revoke_weapon" && field != "durability") return false;
    // The service names weapons by their item code, byte for byte.
    const tln::WeaponInfo* weapon = tln::weapon_by_name(text);
    if (!weapon || weapon->item_code.empty()) {
        refusal = refused(404, "No weapon has the code " + text + ".", "no_weapon");
        return true;
    }
    auto held = record.weapons.find(weapon->item_code);
    if (field == "grant_weapon") {
        const bool had = held != record.weapons.end();
        StandinRecord::Weapon& granted = record.weapons[weapon->item_code];
        granted.exp = extended(had, granted.exp, value, unix_now());
        granted.dur = 100;
    } else if (field == "revoke_weapon") {
        // Taking what is not there leaves the record as it is.
        if (held != record.weapons.end()) record.weapons.erase(held);
    } else if (held == record.weapons.end()) {
        refusal = refused(404, account.cn + " has no " + text + ".", "not_owned");
    } else if (value > 100) {
        refusal = refused(400, "A gun's wear is 0 to 100.", "bad_value");
    } else {
        held->second.dur = uint8_t(value);
    }
    return true;
}

std::optional<StandinAnswer> QuasStandin::sale_refusal(const StandinAccount& account,
                                                       const eng::json::Value& sale) const
{
    // The game server keeps its pack wares and capsule prizes itself.
    if (sale.find("kind").as_string() != "ware") return std::nullopt;
    const uint64_t kind = sale.find("ware").as_uint(UINT64_MAX);
    uint16_t id = 0;
    const bool known =
        kind <= 3 && tln::ware_id_from_text(int(kind), sale.find("item").as_string(), id);
    if (known && kind == tln::shop_force && is_kept_force(id)) {
        auto held = account.record.forces.find(uint8_t(id));
        if (held != account.record.forces.end() && held->second == 0)
            return refused(409, "You own " + tln::ware_display_name(uint8_t(kind), id) +
                                    " for good already: nothing was bought.",
                           "owned");
        return std::nullopt;
    }
    if (known && kind == tln::shop_weapon) {
        const tln::WeaponInfo* weapon = tln::weapon_by_id(id);
        if (weapon && !weapon->item_code.empty()) return std::nullopt;
    }
    if (known && kind == tln::shop_spray && tln::spray_by_id(id)) return std::nullopt;
    return refused(409, "The local service cannot keep that ware: nothing was bought.",
                   "not_kept");
}

void QuasStandin::grant_sale(StandinAccount& account, const eng::json::Value& sale)
{
    if (sale.find("kind").as_string() == "gift") return keep_gift(account, sale);
    if (sale.find("kind").as_string() != "ware") return;
    const uint64_t kind = sale.find("ware").as_uint(UINT64_MAX);
    const uint64_t days = sale.find("days").as_uint(0);
    uint16_t id = 0;
    if (kind > 3 || !tln::ware_id_from_text(int(kind), sale.find("item").as_string(), id)) return;
    const uint64_t now = unix_now();
    StandinRecord& record = account.record;
    if (kind == tln::shop_force && is_kept_force(id)) {
        auto held = record.forces.find(uint8_t(id));
        const bool had = held != record.forces.end();
        record.forces[uint8_t(id)] = extended(had, had ? held->second : 0, days, now);
    } else if (kind == tln::shop_weapon) {
        const tln::WeaponInfo* weapon = tln::weapon_by_id(id);
        if (!weapon || weapon->item_code.empty()) return;
        const bool had = record.weapons.count(weapon->item_code) != 0;
        StandinRecord::Weapon& bought = record.weapons[weapon->item_code];
        bought.exp = extended(had, bought.exp, days, now);
    } else if (kind == tln::shop_spray && tln::spray_by_id(id)) {
        auto held = std::find_if(record.sprays.begin(), record.sprays.end(),
                                 [&](const auto& spray) { return spray.first == id; });
        if (held == record.sprays.end()) {
            record.sprays.push_back({id, extended(false, 0, days, now)});
        } else {
            held->second = extended(true, held->second, days, now);
        }
        // The spray bought is the one carried.
        record.spray = id;
    }
}

void QuasStandin::add_ware_routes()
{
    // What the reply of a record-keeping path carries: the profile changed.
    auto changed = [this](const StandinAccount& account, eng::json::Value doc) {
        doc["me"] = changed_profile(account.aid);
        return StandinAnswer::json(200, doc);
    };

    held_account_route("POST", "/v1/shop/repair", [this, changed](const StandinRequest& request,
                                                                  StandinAccount& account) {
        const std::string code = request.json().find("weapon").as_string();
        eng::json::Value doc = done_reply("Done.");
        doc["weapon"] = code;
        auto held = account.record.weapons.find(code);
        const tln::WeaponInfo* weapon = tln::weapon_by_name(code);
        if (held == account.record.weapons.end() || !weapon || held->second.dur >= 100)
            return changed(account, std::move(doc));
        const double price = catalog_shop().permanent_price(tln::shop_weapon, weapon->id);
        const uint32_t cost =
            std::max<uint32_t>(1, rounded(price * 0.15 * (100 - held->second.dur) / 100.0));
        if (account.sp < cost)
            return refused(409, eng::format("Mending it costs SP %u.", unsigned(cost)), "no_sp");
        account.sp -= cost;
        held->second.dur = 100;
        return changed(account, std::move(doc));
    });

    held_account_route("POST", "/v1/shop/sell", [this, changed](const StandinRequest& request,
                                                                StandinAccount& account) {
        const eng::json::Value body = request.json();
        const std::string code = body.find("item").as_string();
        eng::json::Value doc = done_reply("Done.");
        const uint64_t kind = body.find("ware").as_uint(UINT64_MAX);
        if (kind != tln::shop_weapon) {
            // A force, an item or a spray goes back for 30% of its price for
            // good, as the client reckons it; only one the record holds.
            uint16_t id = 0;
            StandinRecord& record = account.record;
            bool taken = false;
            if (kind <= 3 && tln::ware_id_from_text(int(kind), code, id)) {
                if (kind == tln::shop_force && id <= 255 && record.forces.erase(uint8_t(id))) {
                    if (record.force == int(id)) record.force = -1;
                    taken = true;
                } else if (kind == tln::shop_item) {
                    taken = record.items.erase(id) != 0;
                } else if (kind == tln::shop_spray) {
                    taken = std::erase_if(record.sprays, [id](const auto& s) { return s.first == id; });
                    if (taken && record.spray == id) record.spray = 0;
                }
            }
            if (!taken) return refused(404, "You do not own that: nothing was sold.", "not_owned");
            const uint32_t paid =
                uint32_t(std::floor(catalog_shop().permanent_price(uint8_t(kind), id) * 0.3));
            account.sp = uint32_t(std::min<uint64_t>(uint64_t(account.sp) + paid, UINT32_MAX));
            doc["paid"] = paid;
            return changed(account, std::move(doc));
        }
        auto held = account.record.weapons.find(code);
        const tln::WeaponInfo* weapon = tln::weapon_by_name(code);
        if (held == account.record.weapons.end() || !weapon)
            return changed(account, std::move(doc));
        // A third of the price, less what the gun has worn, as the client reckons it.
        const double price = catalog_shop().permanent_price(tln::shop_weapon, weapon->id);
        const uint32_t paid = rounded(price * 0.3 * held->second.dur / 100.0);
        account.sp = uint32_t(std::min<uint64_t>(uint64_t(account.sp) + paid, UINT32_MAX));
        account.record.weapons.erase(held);
        doc["paid"] = paid;
        return changed(account, std::move(doc));
    });

    held_account_route("POST", "/v1/shop/coins", [this, changed](const StandinRequest& request,
                                                                 StandinAccount& account) {
        const uint64_t n = request.json().find("n").as_uint(0);
        if (n == 0 || n > coins_most)
            return refused(400, eng::format("Buy 1 to %u coins.", coins_most), "bad_count");
        tln::ShopConfig service_shop;
        if (!read_service_shop(central_shop_, service_shop))
            return refused(503, "The coin machine is closed: nothing was bought.", "no_shop");
        const uint64_t cost = uint64_t(service_shop.coin_price) * n;
        if (account.sp < cost)
            return refused(409,
                           eng::format("%llu coin%s cost SP %s.", (unsigned long long)n,
                                       n == 1 ? "" : "s", eng::group_thousands(cost).c_str()),
                           "no_sp");
        account.sp -= uint32_t(cost);
        account.coins = uint32_t(std::min<uint64_t>(uint64_t(account.coins) + n, UINT32_MAX));
        return changed(account, done_reply("Done."));
    });

    held_account_route("POST", "/v1/shop/horror", [this, changed](const StandinRequest& request,
                                                                  StandinAccount& account) {
        const eng::json::Value body = request.json();
        const uint64_t item = body.find("item").as_uint(UINT64_MAX);
        const uint64_t n = body.find("n").as_uint(0);
        if (item >= account.record.horror.size())
            return refused(404, "No horror item has that number.", "no_item");
        if (n == 0 || n > horror_most)
            return refused(400, eng::format("Buy 1 to %u at a time.", horror_most), "bad_count");
        uint16_t& count = account.record.horror[size_t(item)];
        if (count + n > 65535)
            return refused(409, "You can carry no more: nothing was bought.", "too_many");
        // Each at its price in SP, as the item shop's card shows it.
        const uint64_t cost = uint64_t(tln::horror_item_info(uint32_t(item)).price) * n;
        if (account.sp < cost)
            return refused(409,
                           eng::format("%llu %s cost%s SP %s.", (unsigned long long)n,
                                       tln::horror_item_info(uint32_t(item)).name, n == 1 ? "s" : "",
                                       eng::group_thousands(cost).c_str()),
                           "no_sp");
        account.sp -= uint32_t(cost);
        count = uint16_t(count + n);
        return changed(account, done_reply("Done."));
    });

    held_account_route("POST", "/v1/spray", [this, changed](const StandinRequest& request,
                                                            StandinAccount& account) {
        const uint64_t id = request.json().find("id").as_uint(UINT64_MAX);
        const bool held = std::any_of(account.record.sprays.begin(), account.record.sprays.end(),
                                      [&](const auto& spray) { return spray.first == id; });
        if (held || id == 0) account.record.spray = uint16_t(id);
        return changed(account, done_reply("Done."));
    });

    held_account_route("POST", "/v1/loadout", [this, changed](const StandinRequest& request,
                                                              StandinAccount& account) {
        const eng::json::Value body = request.json();
        const eng::json::Value& weapons = body.find("weapons");
        if (weapons.kind == eng::json::Kind::array && weapons.items.size() == 6) {
            std::vector<std::string> loadout;
            for (const eng::json::Value& slot : weapons.items) {
                loadout.push_back(slot.kind == eng::json::Kind::string ? slot.text : "");
                if (std::string why = slot_refusal(loadout.size() - 1, loadout.back());
                    !why.empty())
                    return refused(400, why, "bad_loadout");
            }
            account.record.loadout = std::move(loadout);
        }
        if (body.has("force")) account.record.force = int(std::min<uint64_t>(body.find("force").as_uint(0), 255));
        return changed(account, done_reply("Done."));
    });

    held_account_route("POST", "/v1/shop/bag/buy", [this, changed](const StandinRequest& request,
                                                                   StandinAccount& account) {
        const eng::json::Value body = request.json();
        const uint64_t id = body.find("id").as_uint(UINT64_MAX);
        const uint64_t n = body.find("n").as_uint(0);
        if (n == 0 || n > bags_most)
            return refused(400, eng::format("Buy 1 to %u bags.", bags_most), "bad_count");
        tln::ShopConfig service_shop;
        const tln::ShopCapsule* bag = nullptr;
        if (id <= 65535 && tln::shop_config_from_json(central_shop_, service_shop))
            bag = service_shop.find_bag(uint16_t(id));
        if (!bag) return changed(account, done_reply("Done."));
        const uint64_t cost = uint64_t(bag->price) * n;
        if (account.sp < cost)
            return refused(409, eng::format("%llu bags cost SP %llu.", (unsigned long long)n,
                                            (unsigned long long)cost),
                           "no_sp");
        account.sp -= uint32_t(cost);
        uint16_t& count = account.record.bags[uint16_t(id)];
        count = uint16_t(std::min<uint64_t>(count + n, 65535));
        return changed(account, done_reply("The bags wait in your Gift tab."));
    });

    held_account_route("POST", "/v1/shop/bag/open", [this, changed](const StandinRequest& request,
                                                                    StandinAccount& account) {
        const uint64_t id = request.json().find("id").as_uint(UINT64_MAX);
        auto held = id <= 65535 ? account.record.bags.find(uint16_t(id)) : account.record.bags.end();
        tln::ShopConfig service_shop;
        const tln::ShopCapsule* bag = nullptr;
        if (held != account.record.bags.end() && held->second != 0 &&
            tln::shop_config_from_json(central_shop_, service_shop))
            bag = service_shop.find_bag(uint16_t(id));
        if (held == account.record.bags.end() || held->second == 0)
            return refused(404, "You have no such bag to open.", "not_owned");
        if (!bag || bag->prizes.empty())
            return refused(404, "That bag is no longer sold: it stays unopened.", "no_bag");
        if (--held->second == 0) account.record.bags.erase(held);
        return changed(account, prize_reply(give_prize(account, *bag)));
    });

    // A turn of one of the service's capsules: the machine the client shows
    // is the service shop's, so the prize is drawn from those odds.
    held_account_route("POST", "/v1/shop/capsule", [this, changed](const StandinRequest& request,
                                                                   StandinAccount& account) {
        const uint64_t id = request.json().find("id").as_uint(UINT64_MAX);
        tln::ShopConfig service_shop;
        const tln::ShopCapsule* capsule = nullptr;
        if (id < first_server_capsule && read_service_shop(central_shop_, service_shop))
            capsule = service_shop.find_capsule(uint16_t(id));
        if (!capsule || !capsule->listed || capsule->prizes.empty())
            return refused(404, "That capsule is not in the machine.", "no_capsule");
        if (account.coins < capsule->coins)
            return refused(409,
                           eng::format("A turn takes %u coin%s.", unsigned(capsule->coins),
                                       capsule->coins == 1 ? "" : "s"),
                           "no_coins");
        account.coins -= capsule->coins;
        return changed(account, prize_reply(give_prize(account, *capsule)));
    });
}

} // namespace tlntest
