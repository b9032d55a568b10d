// The Shop tab's rules on their own: the catalog's search, stepping and adding offers, the one-step prices, the
// gift text, where the lobby line stands at a clock, and the capsule
// prizes' kinds, items, ranges and chances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "eng/text.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"
#include "ui/staff/editors/shop.h"

namespace {

using tln::ShopOffer;

// Calls the shop editor's rule functions directly, with no session or window. Expected values are
// either written out as case tables or drawn from the built-in weapon, force, item and spray
// tables, so the catalog and the prize choices are compared with those tables. The offer tests go
// from stepping days to adding an offer, deriving rentals and printing a row, and the prize tests
// go from the choices to kinds, items, new records and chances. Wares, offers and prizes are plain
// values built inside each test, so the tests need no order among themselves.
TEST(ShopCatalog, SearchByCodeAndNameInAnyCase)
{
    // A weapon whose code is not part of its name: found by the whole code only.
    const tln::WeaponInfo* ak = tln::weapon_by_id(0);
    ASSERT_NE(ak, nullptr);
    const std::string code = tln::ware_code(tln::shop_weapon, 0);
    const std::string name = tln::ware_display_name(tln::shop_weapon, 0);
    ASSERT_FALSE(code.empty());
    ASSERT_EQ(eng::to_lower(name).find(eng::to_lower(code)), std::string::npos);

    for (const std::string& search : {eng::to_lower(code), code}) {
        SCOPED_TRACE(search);
        const std::vector<uint16_t> found = tln::catalog_wares(tln::shop_weapon, search);
        // Stops the loop on a wrong count, since the next line reads the first element.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], 0);
    }
    // A part of a code is no match: what it finds holds the text in its name.
    const std::string part = eng::to_lower(code.substr(0, code.size() - 1));
    for (uint16_t id : tln::catalog_wares(tln::shop_weapon, part))
        EXPECT_NE(eng::to_lower(tln::ware_display_name(tln::shop_weapon, id)).find(part),
                  std::string::npos)
            << id;

    // By name: the same wares whatever the case, each holding the text.
    const std::vector<uint16_t> lower = tln::catalog_wares(tln::shop_weapon, "ak");
    EXPECT_EQ(tln::catalog_wares(tln::shop_weapon, "AK"), lower);
    EXPECT_EQ(tln::catalog_wares(tln::shop_weapon, "aK"), lower);
    ASSERT_FALSE(lower.empty());
    // Weapon 0 is both in the list and at its head, so the name search keeps the table's order.
    EXPECT_EQ(lower[0], 0);
    for (uint16_t id : lower)
        EXPECT_NE(eng::to_lower(tln::ware_display_name(tln::shop_weapon, id)).find("ak"),
                  std::string::npos);
    EXPECT_TRUE(tln::catalog_wares(tln::shop_weapon, "no such gun").empty());
}

TEST(ShopCatalog, ListsOnlyWhatTheCatalogSellsInItsOrder)
{
    // Where each ware stands in its built-in table.
    std::vector<std::vector<uint16_t>> tables(4);
    for (const tln::WeaponInfo& w : tln::weapons())
        tables[0].push_back(w.id);
    for (const tln::ForceInfo& f : tln::forces())
        tables[1].push_back(f.id);
    for (const tln::ItemInfo& i : tln::items())
        tables[2].push_back(i.id);
    for (const tln::SprayInfo& s : tln::sprays())
        tables[3].push_back(s.id);
    // The kind doubles as the index into the tables above: 0 weapons, 1 forces, 2 items, 3 sprays.
    for (uint8_t kind = 0; kind <= 3; ++kind) {
        SCOPED_TRACE(int(kind));
        const std::vector<uint16_t> all = tln::catalog_wares(kind, "");
        ASSERT_FALSE(all.empty());
        const std::vector<uint16_t>& table = tables[kind];
        // Starts below the first position, so a ware at position 0 still counts as a step forward.
        long at = -1;
        for (uint16_t id : all) {
            EXPECT_FALSE(tln::catalog_offers(kind, id).empty()) << id;
            const long here = long(std::find(table.begin(), table.end(), id) - table.begin());
            // Strictly greater, so a ware listed twice fails as well as one out of order: its
            // second position would equal the first.
            EXPECT_GT(here, at) << id << " out of the table's order";
            at = here;
        }
    }
    // The special weapons are priced 0 and never listed.
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.special) {
            const std::vector<uint16_t> all = tln::catalog_wares(tln::shop_weapon, "");
            EXPECT_EQ(std::count(all.begin(), all.end(), w.id), 0) << w.name;
        }
    // Kind 4 is one past the last ware kind and gives an empty list.
    EXPECT_TRUE(tln::catalog_wares(4, "").empty());
}

TEST(ShopOffers, DaysStepRoundTheList)
{
    // The days form a ring that ends with 365, then 0 for good, then 1 again. Days that are not in
    // the ring count as its first entry, 1: from 5 a step up gives 3 and a step down gives 0, and
    // from 3650 a step up gives 3.
    struct Case {
        uint16_t days;
        int step;
        uint16_t after;
    } cases[] = {
        {1, 1, 3},   {3, 1, 7},    {180, 1, 365}, {365, 1, 0}, {0, 1, 1},
        {1, -1, 0},  {0, -1, 365}, {5, 1, 3},     {5, -1, 0},  {3650, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.days) + " by " + std::to_string(c.step));
        EXPECT_EQ(tln::step_offer_days(c.days, c.step), c.after);
    }
}

TEST(ShopOffers, AnAddedOfferTakesTheFirstFreeDaysAtTheLastPrice)
{
    // The price comes from the last offer in list order, not from the longest or the dearest. In
    // "for good first" the last offer is 1 day at 50, so the new one costs 50, and as 1 is taken
    // its days are 3. With no offers at all it is 1 day at 1,000.
    struct Case {
        const char* what;
        std::vector<ShopOffer> offers;
        ShopOffer added;
    } cases[] = {
        {"none", {}, {1, 1000}},
        {"7, 30 and 90 days", {{7, 1200}, {30, 3500}, {90, 7000}}, {1, 7000}},
        {"1 day", {{1, 400}}, {3, 400}},
        {"1, 3 and 7 days", {{1, 100}, {3, 250}, {7, 500}}, {15, 500}},
        {"for good first", {{0, 9000}, {1, 50}}, {3, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tln::added_offer(c.offers), c.added);
    }
}

TEST(ShopOffers, RentableFromTheForGoodPrice)
{
    // The rentals fit about 12, 35 and 70 percent of the price, rounded to hundreds: 1,194 becomes
    // 1,200, 3,482.5 becomes 3,500 and 6,965 becomes 7,000. The for good offer keeps the exact
    // price.
    EXPECT_EQ(tln::rentable_offers(9950),
              (std::vector<ShopOffer>{{7, 1200}, {30, 3500}, {90, 7000}, {0, 9950}}));
    const std::vector<ShopOffer> cheap = tln::rentable_offers(300);
    ASSERT_EQ(cheap.size(), 4u);
    // Twelve percent of 300 is 36, which would round to 0, yet the rental costs 100: a cheap thing
    // is not rented out for nothing.
    EXPECT_EQ(cheap[0], (ShopOffer{7, 100}));
    EXPECT_EQ(cheap[3], (ShopOffer{0, 300}));
}

TEST(ShopOffers, TheBasePriceIsTheLastForGoodOfferElseTheCatalogs)
{
    const uint16_t ak = 0;
    const uint32_t own = tln::weapon_by_id(ak)->price;
    // Were the catalog's own price 0, the two cases that fall back to it could not be told from a
    // base of 0.
    ASSERT_NE(own, 0u);
    // Days of 0 mark a for good offer. The last of them wins, so 500 then 800 gives 800, and a
    // list with only rentals falls back to the catalog.
    struct Case {
        const char* what;
        uint8_t kind;
        uint16_t id;
        std::vector<ShopOffer> offers;
        uint32_t base;
    } cases[] = {
        {"one for good", tln::shop_weapon, ak, {{7, 10}, {0, 9950}}, 9950},
        {"the last for good", tln::shop_weapon, ak, {{0, 500}, {0, 800}}, 800},
        {"rentals only: the catalog's", tln::shop_weapon, ak, {{7, 10}}, own},
        {"no offers: the catalog's", tln::shop_weapon, ak, {}, own},
        {"a spray has no permanent price", tln::shop_spray, 1, {{1, 300}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tln::offers_base_price(c.kind, c.id, c.offers), c.base);
    }
}

TEST(ShopOffers, TheRowLineNamesEachOffer)
{
    EXPECT_EQ(tln::offers_line(tln::shop_weapon, 0,
                               {{7, 1200}, {30, 3500}, {90, 7000}, {0, 9950}}),
              "7d 1,200  30d 3,500  90d 7,000  good 9,950");
    EXPECT_EQ(tln::offers_line(tln::shop_weapon, 0, {}), "");
    // Looks up the first one-use item the catalog sells instead of fixing an id, so the test
    // follows the item table. 0 stands for none found, which the assert below catches.
    uint16_t one_use = 0;
    for (const tln::ItemInfo& i : tln::items())
        if (tln::is_one_use_item(i.id) && !tln::catalog_offers(tln::shop_item, i.id).empty()) {
            one_use = i.id;
            break;
        }
    ASSERT_NE(one_use, 0);
    // The same 0 days that read "good" for a weapon read "one" for an item that is used up.
    EXPECT_EQ(tln::offers_line(tln::shop_item, one_use, {{0, 12000}}), "one 12,000");
}

TEST(ShopCoins, TheGiftText)
{
    tln::ShopConfig c;
    c.gift_discount = 0;
    EXPECT_EQ(tln::gift_discount_text(c), "gifts cost what the thing costs");
    // The discount is a percentage off: 10 takes 1,000 from the 10,000 of the example. A discount
    // of 0 has a sentence of its own.
    c.gift_discount = 10;
    EXPECT_EQ(tln::gift_discount_text(c), "a 10,000 SP thing is sent for 9,000");
    c.gift_discount = 90;
    EXPECT_EQ(tln::gift_discount_text(c), "a 10,000 SP thing is sent for 1,000");
}

TEST(ShopLobbyLine, WhereTheLineStandsAtAClock)
{
    // 10 letters: 126 units of text; a band of 808: 934 to come round.
    const float x0 = 108, x1 = 916;
    // The line starts at the right edge and moves left 60 units a second, coming round every 934:
    // the band's 808, the 66 passed as the width and a gap of 60. At 10 seconds it has gone 600,
    // so 916 less 600 is 316. A clock of -1 wraps to 874 along the lap and not to a place right of
    // the band. A clock that is no finite number puts the line at its start.
    struct Case {
        double clock;
        float left;
    } cases[] = {
        {0.0, 916},
        {1.0, 856},
        {10.0, 316},
        {934.0 / 60.0, 916},
        {(934.0 + 60.0) / 60.0, 856},
        {1000.0 * 934.0 / 60.0 + 0.5, 886},
        {-1.0, 916 - 874},
        {std::numeric_limits<double>::quiet_NaN(), 916},
        {std::numeric_limits<double>::infinity(), 916},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        EXPECT_NEAR(tln::marquee_left(c.clock, 66.0f, x0, x1), c.left, 0.01f);
    }
}

TEST(ShopPrizes, TheChoicesAreWhatTheShopKeepsAsPrizes)
{
    // Each kind's choices survive the shop's own clean-up, and every other
    // built-in ware of that kind is dropped by it.
    auto kept = [](uint8_t kind, uint16_t item) {
        std::vector<tln::ShopCapsule> list(1);
        list[0].id = 1;
        // The fields are kind, item, days, lo, hi and weight. This is the capsule's only prize, so
        // an empty list after the clean-up means that it was dropped.
        list[0].prizes = {{kind, item, 1, 0, 0, 1}};
        tln::normalise_capsules(list, false);
        return !list[0].prizes.empty();
    };
    struct Kind {
        uint8_t prize;
        std::vector<uint16_t> wares;
    } kinds[] = {{tln::prize_weapon, {}}, {tln::prize_boost, {}}, {tln::prize_spray, {}}};
    for (const tln::WeaponInfo& w : tln::weapons())
        kinds[0].wares.push_back(w.id);
    for (const tln::ItemInfo& i : tln::items())
        kinds[1].wares.push_back(i.id);
    // Sprays are tried by plain number and not from their table, with 0 included because it is the
    // first spray choice, as checked below.
    for (uint16_t id = 0; id <= 20; ++id)
        kinds[2].wares.push_back(id);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(tln::prize_kind_name(k.prize));
        const std::vector<uint16_t>& choices = tln::prize_item_choices(k.prize);
        ASSERT_FALSE(choices.empty());
        for (uint16_t id : k.wares) {
            const bool chosen = std::count(choices.begin(), choices.end(), id) != 0;
            // Fails both ways: for a choice the shop would drop, and for a ware it would keep that
            // the editor doesn't offer.
            EXPECT_EQ(chosen, kept(k.prize, id)) << id;
        }
    }
    EXPECT_EQ(tln::prize_item_choices(tln::prize_spray).front(), 0);
    // SP and coins are amounts, so they have no items to choose from.
    EXPECT_TRUE(tln::prize_item_choices(tln::prize_sp).empty());
    EXPECT_TRUE(tln::prize_item_choices(tln::prize_coin).empty());
}

TEST(ShopPrizes, AKindStepSetsItsItemAndRange)
{
    tln::CapsulePrize p = tln::added_prize();
    ASSERT_EQ(p.kind, tln::prize_sp);
    // The kinds go round as SP, Coins, Weapon, Boost, Spray. Stepping to SP or Coins also replaces
    // the range, because 500 to 1,500 fits SP but not coins.
    tln::step_prize_kind(p, 1);
    EXPECT_EQ(p.kind, tln::prize_coin);
    EXPECT_EQ(p.lo, 1u);
    EXPECT_EQ(p.hi, 2u);
    EXPECT_EQ(p.days, 0);
    tln::step_prize_kind(p, -1);
    EXPECT_EQ(p.kind, tln::prize_sp);
    EXPECT_EQ(p.lo, 500u);
    EXPECT_EQ(p.hi, 1500u);

    tln::step_prize_kind(p, 2); // past Coins round to Weapon
    EXPECT_EQ(p.kind, tln::prize_weapon);
    EXPECT_EQ(p.item, tln::prize_item_choices(tln::prize_weapon).front());
    EXPECT_EQ(p.days, 0) << "a weapon may be for good";
    tln::step_prize_kind(p, 1);
    EXPECT_EQ(p.kind, tln::prize_boost);
    EXPECT_EQ(p.item, tln::prize_item_choices(tln::prize_boost).front());
    // The weapon's 0 days did not carry over: a boost gets at least 1.
    EXPECT_EQ(p.days, 1);
    // Days above 0 are kept across a change of kind, which the step to Spray shows.
    p.days = 30;
    tln::step_prize_kind(p, 1);
    EXPECT_EQ(p.kind, tln::prize_spray);
    EXPECT_EQ(p.item, 0);
    EXPECT_EQ(p.days, 30);

    p.kind = 200; // from outside: read round into the five
    tln::step_prize_kind(p, 0);
    EXPECT_LT(p.kind, 5);
}

TEST(ShopPrizes, AnItemStepCountsFromWhereTheItemStands)
{
    const std::vector<uint16_t>& w = tln::prize_item_choices(tln::prize_weapon);
    // The steps below read the second and third choices.
    ASSERT_GE(w.size(), 3u);
    tln::CapsulePrize p{tln::prize_weapon, w[1], 0, 0, 0, 1};
    tln::step_prize_item(p, 1);
    EXPECT_EQ(p.item, w[2]);
    p.item = w.back();
    tln::step_prize_item(p, 1);
    EXPECT_EQ(p.item, w[0]);
    // Going back from the first choice wraps to the last one.
    tln::step_prize_item(p, -1);
    EXPECT_EQ(p.item, w.back());
    p.item = 0xFFFF; // no longer a choice: counted from the first
    tln::step_prize_item(p, 1);
    EXPECT_EQ(p.item, w[1]);
    tln::CapsulePrize sp = tln::added_prize();
    tln::step_prize_item(sp, 1);
    EXPECT_EQ(sp.item, 0) << "SP has no items";
}

TEST(ShopCapsules, NewRecordsAndTheirRows)
{
    const tln::ShopCapsule capsule = tln::new_capsule_record({}, false);
    EXPECT_EQ(capsule.id, 1);
    EXPECT_EQ(capsule.name, "New Capsule");
    EXPECT_EQ(capsule.coins, 1);
    EXPECT_TRUE(capsule.listed);
    EXPECT_EQ(capsule.price, 0u);
    ASSERT_EQ(capsule.prizes.size(), 1u);
    // The prize a new capsule starts with has weight 1, while one added later, as checked below,
    // has weight 10.
    EXPECT_EQ(capsule.prizes[0], (tln::CapsulePrize{tln::prize_sp, 0, 0, 500, 1500, 1}));
    EXPECT_EQ(tln::capsule_row_text(capsule, false), "1 coin, 1 prizes");

    const tln::ShopCapsule bag = tln::new_capsule_record({}, true);
    EXPECT_EQ(bag.name, "New Duffle Bag");
    EXPECT_EQ(bag.price, 10000u);
    EXPECT_EQ(bag.picture, "dufflebag_a_lb.bmp");
    EXPECT_EQ(tln::capsule_row_text(bag, true), "SP 10,000, 1 things");
    EXPECT_EQ(tln::added_prize(), (tln::CapsulePrize{tln::prize_sp, 0, 0, 500, 1500, 10}));

    std::vector<tln::ShopCapsule> list(2);
    list[0].id = 9;
    list[1].id = 3;
    list[1].coins = 3;
    list[1].prizes.resize(2);
    // The new id is one above the largest in the list, not the number of records plus one: 9 and 3
    // give 10.
    EXPECT_EQ(tln::new_capsule_record(list, false).id, 10);
    EXPECT_EQ(tln::capsule_row_text(list[1], false), "3 coins, 2 prizes");
    // One above 65535 doesn't fit the 16-bit id, so the lowest free one is taken: 1 is in use,
    // which leaves 2.
    list[0].id = 65535;
    list[1].id = 1;
    EXPECT_EQ(tln::new_capsule_record(list, false).id, 2) << "past the largest id";
}

TEST(ShopCapsules, ChancesByWeight)
{
    tln::ShopCapsule c;
    c.prizes = {{tln::prize_sp, 0, 0, 1, 2, 1}, {tln::prize_sp, 0, 0, 1, 2, 3}};
    // The chance is the prize's weight over the sum of the weights: 1 of 4, then 3 of 4.
    EXPECT_EQ(tln::prize_chance_text(c, 0), "25.0%");
    EXPECT_EQ(tln::prize_chance_text(c, 1), "75.0%");
    // Index 2 is past the two prizes and gives an empty text.
    EXPECT_EQ(tln::prize_chance_text(c, 2), "");
    c.prizes = {{tln::prize_sp, 0, 0, 1, 2, 0}};
    EXPECT_EQ(tln::prize_chance_text(c, 0), "0.0%") << "a sum of 0 counts as 1";
    // Beyond the caps, from outside: 100 prizes of the largest weight.
    c.prizes.assign(100, {tln::prize_coin, 0, 0, 1, 2, 65535});
    // The weights add up to 6,553,500, far more than 16 bits hold, so the sum has to be kept in a
    // wider type for the result to be one in a hundred.
    EXPECT_EQ(tln::prize_chance_text(c, 99), "1.0%");
}

} // namespace
