/*
 * Checks the shop's rules without any text: the catalog's offers and prices, the built-in
 * configuration, what normalise and normalise_capsules cut or drop, and the lookups a sale uses.
 * Most tests start from bare(), add a few wares by hand and compare the outcome with literal
 * values. The normalise tests call it explicitly after filling the lists; the lookup tests mostly
 * skip it, so they also show how lookups treat data that breaks the limits. Entries only record
 * differences from the catalog, which is why many expected results fall back on catalog_offers.
 */
#include <gtest/gtest.h>

#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"

namespace tln {
namespace {

using Offers = std::vector<ShopOffer>;

// Records a missing code and returns no_weapon, so a wrong code shows up as a failed check rather
// than a crash. The unnamed namespace lets other test files define a helper of the same name.
uint16_t weapon_id(const char* item_code)
{
    const WeaponInfo* w = weapon_by_item_code(item_code);
    EXPECT_NE(w, nullptr) << item_code;
    return w ? w->id : no_weapon;
}

ShopConfig normalised_defaults()
{
    ShopConfig c = ShopConfig::defaults();
    c.normalise();
    return c;
}

// A bare configuration, so that a test sees only what it adds.
ShopConfig bare()
{
    ShopConfig c = normalised_defaults();
    // The built-in entries and bags are empty already, so only the capsules need clearing.
    c.capsules.clear();
    return c;
}

TEST(ShopCatalog, DefaultOfferPrices)
{
    // The rows fit shares of 0.12, 0.35 and 0.7 of the base, rounded to the nearest hundred and
    // never below 100. For 416 that is 49.92, 145.6 and 291.2: the first rounds to 0 and is raised
    // to 100, the others give 100 and 300.
    const struct {
        uint32_t base;
        Offers offers;
    } rows[] = {
        {22500, {{7, 2700}, {30, 7900}, {90, 15700}}}, // 22500 x 0.7 is a hair below 15750
        {33000, {{7, 4000}, {30, 11600}, {90, 23100}}}, {1000, {{7, 100}, {30, 400}, {90, 700}}},
        {0, {{7, 100}, {30, 100}, {90, 100}}},          {416, {{7, 100}, {30, 100}, {90, 300}}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(default_offer_prices(r.base), r.offers) << r.base;
}

TEST(ShopCatalog, OffersOfEveryKind)
{
    const uint16_t m4 = weapon_id("A006");
    const uint16_t grenade = weapon_by_code("m67")->id;
    const uint16_t gold = weapon_by_code("gold_m4a1")->id;
    const uint16_t knife = weapon_by_code("m9")->id; // price 0
    // A weapon's timed offers come from default_offer_prices and its own price is added as the
    // for-good offer, so 22500 gives the four offers of the first row. Special editions, unpriced
    // weapons and unknown kinds or ids give an empty list, which the rest of the shop takes as not
    // in the catalog. Sprays run from 1 to 16, and the rows on either side of that range must stay
    // empty.
    const struct {
        uint8_t kind;
        uint16_t id;
        Offers offers;
    } rows[] = {
        {shop_weapon, m4, {{7, 2700}, {30, 7900}, {90, 15700}, {0, 22500}}},
        {shop_weapon, grenade, {{0, 2000}}}, // throwing weapons sell for good only
        {shop_weapon, gold, {}},
        {shop_weapon, knife, {}},
        {shop_weapon, 0x7FFF, {}},
        {shop_force, 3, {{0, 1000}}},
        {shop_force, 11, {{0, 30000}}},
        {shop_force, 0, {}},   // ARTC costs nothing
        {shop_force, 259, {}}, // the low byte would name KSF
        {shop_item, 1028, {{7, 1000}, {30, 3000}}},
        {shop_item, 1017, {{0, 3000}}}, // one use: the list ends at the empty offer
        {shop_item, 1020, {}},          // the crosshair
        {shop_item, items()[0].id, {{7, 1200}, {30, 3500}, {90, 8000}}},
        {shop_item, 1, {}},
        {shop_spray, 1, {{1, 300}, {7, 1500}, {30, 5000}}},
        {shop_spray, 16, {{1, 300}, {7, 1500}, {30, 5000}}},
        {shop_spray, 0, {}},
        {shop_spray, 17, {}},
        {4, 1, {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(catalog_offers(r.kind, r.id), r.offers) << int(r.kind) << " " << r.id;
}

TEST(ShopDefaults, TwelveCapsulesAndNoEntries)
{
    const ShopConfig c = normalised_defaults();
    EXPECT_TRUE(c.entries.empty());
    EXPECT_TRUE(c.bags.empty());
    EXPECT_EQ(c.marquee, default_marquee());
    EXPECT_EQ(c.marquee, "Enjoy Tessaline!!     Report cheaters to the staff.     "
                         "Invite your friends!");
    EXPECT_EQ(c.coin_price, 3000u);
    EXPECT_EQ(c.gift_discount, 0);
    ASSERT_EQ(c.capsules.size(), 12u);
    // One weapon per built-in capsule, in capsule order; the loop below relies on that order and
    // on ids counting from 1.
    const char* weapons[] = {"B204", "A006", "B101", "A013", "A277", "B104",
                             "A014", "A008", "A153", "A009", "A011", "B302"};
    for (size_t i = 0; i < 12; ++i) {
        const ShopCapsule& cap = c.capsules[i];
        EXPECT_EQ(cap.id, i + 1);
        EXPECT_EQ(cap.coins, 1);
        EXPECT_TRUE(cap.listed);
        EXPECT_EQ(cap.price, 0u);
        const uint16_t w = weapon_id(weapons[i]);
        const std::vector<CapsulePrize> prizes = {
            {prize_weapon, w, 0, 0, 0, 2},    {prize_weapon, w, 30, 0, 0, 8},
            {prize_weapon, w, 7, 0, 0, 20},   {prize_weapon, w, 1, 0, 0, 30},
            {prize_spray, 0, 1, 0, 0, 12},    {prize_spray, 0, 7, 0, 0, 5},
            {prize_boost, 1028, 1, 0, 0, 10}, {prize_sp, 0, 0, 500, 1500, 13},
        };
        EXPECT_EQ(cap.prizes, prizes) << cap.name;
        // The weights add up to 100, so each one can be read as a percentage: 2 + 8 + 20 + 30 = 60
        // for the weapon and 12 + 5 + 10 + 13 = 40 for the rest.
        int sum = 0;
        for (const CapsulePrize& p : cap.prizes)
            sum += p.weight;
        EXPECT_EQ(sum, 100);
    }
    EXPECT_EQ(c.capsules[0].name, "UZI Capsule");
    EXPECT_EQ(c.capsules[0].picture, "gold uzi_cs.tga");
    EXPECT_EQ(c.capsules[7].name, "Steyr AUG Capsule");
    EXPECT_EQ(c.capsules[7].picture, "horror_tar-21_cs.tga");
    EXPECT_EQ(c.capsules[11].name, "M110 Capsule");
    // The built-in configuration is already within every limit.
    EXPECT_EQ(c, ShopConfig::defaults());
}

TEST(ShopNormalise, EntryOffersAreCutDeduplicatedAndSorted)
{
    ShopConfig c = bare();
    const uint16_t m4 = weapon_id("A006");
    // Shows the order of the steps. The second 7-day offer goes first, which leaves 90, 0, 7, 30
    // and 60; then the list is cut to four, losing 60; last it is sorted by days with 0 at the
    // end. Cutting before removing repeats would leave only three offers, and sorting before the
    // cut would drop the for-good one.
    c.entries.push_back({shop_weapon,
                         m4,
                         true,
                         {{90, 500}, {0, 900}, {7, 100}, {7, 200}, {30, 300}, {60, 400}},
                         true});
    c.entries.push_back(
        {shop_weapon, weapon_id("A013"), true, {{9000, 20000000}, {3650, 5}}, true});
    c.normalise();
    ASSERT_EQ(c.entries.size(), 2u);
    EXPECT_EQ(c.entries[0].offers, (Offers{{7, 100}, {30, 300}, {90, 500}, {0, 900}}));
    // Days are cut to 3650 first, so the second offer repeats the first.
    EXPECT_EQ(c.entries[1].offers, (Offers{{3650, 10000000}}));
}

// A one-use item can't be sold by the day, so both offers turn into 0 days. They are then repeats
// of each other, and the first, at 100, is the one kept.
TEST(ShopNormalise, OneUseItemOffersLastForGood)
{
    ShopConfig c = bare();
    c.entries.push_back({shop_item, 1017, true, {{7, 100}, {30, 200}}, true});
    c.normalise();
    ASSERT_EQ(c.entries.size(), 1u);
    EXPECT_EQ(c.entries[0].offers, (Offers{{0, 100}}));
}

TEST(ShopNormalise, EntriesTheCatalogDoesNotNeedOrSell)
{
    const uint16_t m4 = weapon_id("A006");
    // The catalog's own offers. An entry that uses them, is listed and is giftable says nothing
    // new and is dropped; changing either flag is enough to keep it.
    const Offers own = catalog_offers(shop_weapon, m4);
    const struct {
        const char* what;
        ShopEntry entry;
        bool kept;
    } rows[] = {
        {"the catalog's own sale", {shop_weapon, m4, true, own, true}, false},
        {"not giftable", {shop_weapon, m4, true, own, false}, true},
        {"off sale", {shop_weapon, m4, false, own, true}, true},
        {"a special edition",
         {shop_weapon, weapon_by_code("gold_m4a1")->id, true, {{0, 5}}, true},
         false},
        {"spray 17", {shop_spray, 17, true, {{0, 5}}, true}, false},
        {"a force without a price", {shop_force, 0, true, {{0, 5}}, true}, false},
        {"a force id past 255", {shop_force, 259, true, {{0, 5}}, true}, false},
        {"the crosshair", {shop_item, 1020, true, {{0, 5}}, true}, false},
        {"kind 4", {4, 1, true, {{0, 5}}, true}, false},
        {"a sold force", {shop_force, 3, true, {{0, 5}}, true}, true},
    };
    for (const auto& r : rows) {
        // Each row gets its own configuration, so that no entry is dropped as a repeat of an
        // earlier row's ware.
        ShopConfig c = bare();
        c.entries.push_back(r.entry);
        c.normalise();
        EXPECT_EQ(c.entries.size(), r.kept ? 1u : 0u) << r.what;
    }
}

// The first entry of a ware wins, with its offers untouched by the later one, and the remaining
// entries keep their order.
TEST(ShopNormalise, RepeatsOfAWareAreDropped)
{
    ShopConfig c = bare();
    const uint16_t m4 = weapon_id("A006");
    c.entries.push_back({shop_weapon, m4, true, {{0, 1}}, true});
    c.entries.push_back({shop_spray, 4, true, {{0, 2}}, true});
    c.entries.push_back({shop_weapon, m4, true, {{0, 3}}, true});
    c.normalise();
    ASSERT_EQ(c.entries.size(), 2u);
    EXPECT_EQ(c.entries[0].offers, (Offers{{0, 1}}));
    EXPECT_EQ(c.entries[1].kind, shop_spray);
}

// An entry without offers cannot sell anything, so normalise clears its listed flag. The lookup
// then shows the catalog's offers, though the ware is not on sale.
TEST(ShopNormalise, EntryWithoutOffersStaysOffSale)
{
    ShopConfig c = bare();
    const uint16_t m4 = weapon_id("A006");
    c.entries.push_back({shop_weapon, m4, true, {}, true});
    c.normalise();
    ASSERT_EQ(c.entries.size(), 1u);
    EXPECT_FALSE(c.entries[0].listed);
    const WareListing l = c.ware_offers(shop_weapon, m4);
    EXPECT_TRUE(l.in_catalog);
    EXPECT_FALSE(l.on_sale);
    EXPECT_EQ(l.offers, catalog_offers(shop_weapon, m4));
}

TEST(ShopNormalise, MarqueeCoinPriceAndGiftDiscount)
{
    // Control characters are removed, not replaced, so the tab in "Hello\tthere" joins the two
    // words. Outer blanks are trimmed, and a marquee left with nothing falls back to the default.
    // The numbers are clamped: coin price to 1 through 10000000, discount to at most 90.
    const struct {
        std::string marquee;
        uint32_t coin_price;
        uint8_t discount;
        std::string marquee_after;
        uint32_t coin_after;
        uint8_t discount_after;
    } rows[] = {
        {"", 0, 200, default_marquee(), 1, 90},
        {"  \x01\x7f ", 4294967295u, 91, default_marquee(), 10000000, 90},
        {" Hello\tthere ", 10000000, 90, "Hellothere", 10000000, 90},
        {std::string(300, 'x'), 7, 0, std::string(240, 'x'), 7, 0},
    };
    for (const auto& r : rows) {
        ShopConfig c = bare();
        c.marquee = r.marquee;
        c.coin_price = r.coin_price;
        c.gift_discount = r.discount;
        c.normalise();
        EXPECT_EQ(c.marquee, r.marquee_after);
        EXPECT_EQ(c.coin_price, r.coin_after);
        EXPECT_EQ(c.gift_discount, r.discount_after);
    }
}

TEST(ShopNormalise, CapsuleIdsAreMadeUniqueAndNotZero)
{
    // The first holder of an id keeps it; zeros and repeats get the next free id above the largest
    // in the list, wherever that one stands. In {0, 0, 3} the 3 comes last, yet the zeros become 4
    // and 5. In {65534, 0, 0} the count gives 65535, then skips 0 and gives 1.
    const struct {
        std::vector<uint16_t> ids;
        std::vector<uint16_t> after;
    } rows[] = {
        {{5, 5, 0}, {5, 6, 7}},
        {{0, 0, 3}, {4, 5, 3}},
        {{0, 65535, 0}, {1, 65535, 2}},     // 65535 adds nothing to the count
        {{65534, 0, 0}, {65534, 65535, 1}}, // the count wraps past 0 and taken ids
        {{65535, 1, 0, 2}, {65535, 1, 3, 2}},
    };
    for (const auto& r : rows) {
        std::vector<ShopCapsule> list(r.ids.size());
        for (size_t i = 0; i < list.size(); ++i)
            list[i].id = r.ids[i];
        // The flag says whether the list holds bags; false applies the capsule rules.
        normalise_capsules(list, false);
        std::vector<uint16_t> got;
        for (const ShopCapsule& c : list)
            got.push_back(c.id);
        EXPECT_EQ(got, r.after);
    }
}

// Runs the same function over both kinds of list. Capsules are paid in coins, so their price is
// set to 0, while a bag's price is held between 1 and 10000000. Empty names get a default in both,
// but only bags get a default picture. Names are cut to 40 characters and pictures to 64.
TEST(ShopNormalise, CapsuleAndBagFields)
{
    std::vector<ShopCapsule> caps(2);
    caps[0].id = 1;
    caps[0].coins = 0;
    caps[0].price = 500;
    caps[1].id = 2;
    caps[1].name = std::string(50, 'n') + "\n";
    caps[1].picture = std::string(70, 'p');
    caps[1].coins = 21;
    normalise_capsules(caps, false);
    EXPECT_EQ(caps[0].name, "Capsule");
    EXPECT_EQ(caps[0].picture, "");
    EXPECT_EQ(caps[0].coins, 1);
    EXPECT_EQ(caps[0].price, 0u);
    EXPECT_EQ(caps[1].name, std::string(40, 'n'));
    EXPECT_EQ(caps[1].picture, std::string(64, 'p'));
    EXPECT_EQ(caps[1].coins, 20);

    std::vector<ShopCapsule> bags(2);
    bags[0].id = 1;
    bags[1].id = 2;
    bags[1].price = 20000000;
    bags[1].picture = "mine.bmp";
    normalise_capsules(bags, true);
    EXPECT_EQ(bags[0].name, "Duffle Bag");
    EXPECT_EQ(bags[0].picture, "dufflebag_a_lb.bmp");
    EXPECT_EQ(bags[0].price, 1u);
    EXPECT_EQ(bags[1].price, 10000000u);
    EXPECT_EQ(bags[1].picture, "mine.bmp");
}

TEST(ShopNormalise, PrizesAreCheckedAndClamped)
{
    const uint16_t m4 = weapon_id("A006");
    const uint16_t gold = weapon_by_code("gold_m4a1")->id;
    const uint16_t knife = weapon_by_code("m9")->id;
    // Out is the prize after clamping and is compared only when kept is true. Coins give 1 to 100
    // and sp up to 1000000, neither with days, and a highest amount below the lowest is raised to
    // it, so sp 50 to 5 becomes 50 to 50. Sprays and boosts last 1 to 365 days, and weights stay
    // within 1 to 1000. Days of 0 stay 0 for a weapon, where they mean for good. Spray 0 is
    // accepted, although the catalog doesn't sell it.
    const struct {
        const char* what;
        CapsulePrize in;
        bool kept;
        CapsulePrize out;
    } rows[] = {
        {"coin", {prize_coin, 0, 5, 0, 500, 0}, true, {prize_coin, 0, 0, 1, 100, 1}},
        {"sp", {prize_sp, 7, 9, 2000000, 5, 5000}, true, {prize_sp, 7, 0, 1000000, 1000000, 1000}},
        {"sp lo above hi", {prize_sp, 0, 0, 50, 5, 1}, true, {prize_sp, 0, 0, 50, 50, 1}},
        {"spray days 0", {prize_spray, 0, 0, 0, 0, 0}, true, {prize_spray, 0, 1, 0, 0, 1}},
        {"spray 16", {prize_spray, 16, 400, 0, 0, 3}, true, {prize_spray, 16, 365, 0, 0, 3}},
        {"spray 17", {prize_spray, 17, 1, 0, 0, 1}, false, {}},
        {"weapon for good", {prize_weapon, m4, 0, 0, 0, 2}, true, {prize_weapon, m4, 0, 0, 0, 2}},
        {"special weapon", {prize_weapon, gold, 0, 0, 0, 2}, false, {}},
        {"unpriced weapon", {prize_weapon, knife, 0, 0, 0, 2}, false, {}},
        {"no weapon", {prize_weapon, 0x7FFF, 0, 0, 0, 2}, false, {}},
        {"boost", {prize_boost, 1028, 0, 3, 4, 1}, true, {prize_boost, 1028, 1, 3, 4, 1}},
        {"one-use item", {prize_boost, 1017, 1, 0, 0, 1}, false, {}},
        {"crosshair", {prize_boost, 1020, 1, 0, 0, 1}, false, {}},
        {"character part", {prize_boost, items()[0].id, 1, 0, 0, 1}, false, {}},
        {"kind 5", {5, 0, 0, 0, 0, 1}, false, {}},
    };
    for (const auto& r : rows) {
        std::vector<ShopCapsule> caps(1);
        caps[0].prizes = {r.in};
        normalise_capsules(caps, false);
        if (!r.kept) {
            EXPECT_TRUE(caps[0].prizes.empty()) << r.what;
            continue;
        }
        ASSERT_EQ(caps[0].prizes.size(), 1u) << r.what;
        EXPECT_EQ(caps[0].prizes[0], r.out) << r.what;
    }
}

TEST(ShopNormalise, ListsAreCutToTheirLimits)
{
    ShopConfig c = bare();
    for (int i = 0; i < 40; ++i) {
        ShopCapsule cap;
        cap.id = uint16_t(i + 1);
        // The lowest amount doubles as the prize's position, so the checks below can tell which
        // prizes were kept.
        for (int p = 0; p < 20; ++p)
            cap.prizes.push_back({prize_sp, 0, 0, uint32_t(p), 0, 1});
        c.capsules.push_back(cap);
        c.bags.push_back(cap);
    }
    // A prize dropped among the first 16 leaves 15: the cut comes first.
    c.capsules[0].prizes[3].kind = 9;
    c.normalise();
    ASSERT_EQ(c.capsules.size(), 32u);
    ASSERT_EQ(c.bags.size(), 32u);
    EXPECT_EQ(c.capsules[31].id, 32);
    EXPECT_EQ(c.capsules[0].prizes.size(), 15u);
    EXPECT_EQ(c.capsules[0].prizes.back().lo, 15u);
    EXPECT_EQ(c.capsules[1].prizes.size(), 16u);
    EXPECT_EQ(c.bags[5].prizes.size(), 16u);
}

// This configuration is left as it is, because normalise would remove the second entry of the same
// weapon, and the point is that ware_offers stops at the first.
TEST(ShopLookups, ListingFollowsTheFirstEntryOfTheWare)
{
    ShopConfig c = bare();
    const uint16_t m4 = weapon_id("A006");
    const uint16_t ak = weapon_id("A013");
    c.entries.push_back({shop_weapon, m4, true, {{30, 8000}, {0, 20000}}, false});
    c.entries.push_back({shop_weapon, m4, true, {{1, 1}}, true}); // never consulted
    c.entries.push_back({shop_weapon, ak, false, {{0, 9}}, true});

    WareListing l = c.ware_offers(shop_weapon, m4);
    EXPECT_TRUE(l.in_catalog);
    EXPECT_TRUE(l.on_sale);
    EXPECT_FALSE(l.giftable);
    EXPECT_EQ(l.offers, (Offers{{30, 8000}, {0, 20000}}));

    l = c.ware_offers(shop_weapon, ak);
    EXPECT_FALSE(l.on_sale);
    EXPECT_EQ(l.offers, (Offers{{0, 9}}));

    // A ware without an entry is sold as the catalog has it, listed and giftable.
    l = c.ware_offers(shop_spray, 2);
    EXPECT_TRUE(l.on_sale);
    EXPECT_TRUE(l.giftable);
    EXPECT_EQ(l.offers, catalog_offers(shop_spray, 2));

    // A ware outside the catalogue stays unsold whatever an entry says.
    c.entries.push_back({shop_spray, 17, true, {{0, 1}}, true});
    l = c.ware_offers(shop_spray, 17);
    EXPECT_FALSE(l.in_catalog);
    EXPECT_FALSE(l.on_sale);
    EXPECT_TRUE(l.offers.empty());
}

// An empty listing gives no offer, so callers must test the result before using it. With 30 and 90
// days both at 100, the earlier one in the list is returned, not the longer one.
TEST(ShopLookups, CheapestOfferTakesTheFirstOnTies)
{
    WareListing l;
    EXPECT_FALSE(cheapest_offer(l).has_value());
    l.offers = {{7, 500}, {30, 100}, {90, 100}, {0, 900}};
    ASSERT_TRUE(cheapest_offer(l).has_value());
    EXPECT_EQ(*cheapest_offer(l), (ShopOffer{30, 100}));
}

// The price for good comes from the ware's own for-good offer if its entry has one, on sale or
// not, and otherwise from the catalog. Wares that last for days only, special editions and unknown
// wares give 0, so 0 means there is no such price.
TEST(ShopLookups, PermanentPrices)
{
    ShopConfig c = bare();
    const uint16_t m4 = weapon_id("A006");
    const uint16_t ak = weapon_id("A013");
    c.entries.push_back({shop_weapon, m4, false, {{30, 8000}, {0, 20000}}, true});
    c.entries.push_back({shop_weapon, ak, true, {{30, 8000}}, true});
    c.entries.push_back({shop_item, 1017, true, {{0, 50}}, true});
    // An entry without offers has no price of its own to give, so force 3 still answers with the
    // catalog's 1000.
    c.entries.push_back({shop_force, 3, true, {}, true});
    const struct {
        uint8_t kind;
        uint16_t id;
        uint32_t price;
    } rows[] = {
        {shop_weapon, m4, 20000}, // the entry's for-good offer, though off sale
        {shop_weapon, ak, 33000}, // no for-good offer: the weapon's price
        {shop_weapon, weapon_by_code("gold_m4a1")->id, 0},
        {shop_weapon, weapon_by_code("ax_hatchet")->id, 30000},
        {shop_weapon, 0x7FFF, 0},
        {shop_force, 3, 1000},
        {shop_force, 0, 0},
        {shop_force, 259, 1000}, // the low byte names the force
        {shop_item, 1017, 50},
        {shop_item, 1029, 2000},
        {shop_item, 1028, 0}, // lasts days only
        {shop_spray, 1, 0},
        {4, 1, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(c.permanent_price(r.kind, r.id), r.price) << int(r.kind) << " " << r.id;
}

TEST(ShopLookups, GiftPrices)
{
    // The gift price is price x (100 - discount) / 100, rounded down, but a price above 0 never
    // becomes free: 1 at 90 percent works out as 0.1 and is charged as 1. At 4294967295 the
    // product no longer fits 32 bits, so that row fails if the sum is done in them. A discount of
    // 200 counts as 90, giving 100 for 1000.
    const struct {
        uint8_t discount;
        uint32_t price;
        uint32_t gift;
    } rows[] = {
        {0, 1000, 1000},  {10, 1000, 900}, {90, 1, 1},
        {90, 0, 0},       {33, 1000, 670}, {90, 4294967295u, 429496729u},
        {200, 1000, 100}, {50, 3, 1},      {0, 0, 0},
    };
    for (const auto& r : rows) {
        ShopConfig c = bare();
        c.gift_discount = r.discount; // not normalised: the price keeps to 90 itself
        EXPECT_EQ(c.gift_price(r.price), r.gift) << int(r.discount) << " " << r.price;
    }
}

// The figures fit 0.3 x permanent price x percent: 22500 x 0.5 x 0.3 = 3375. Once an entry sets
// the price for good to 33000, 10 percent costs 33000 x 0.1 x 0.3 = 990, so a change in the shop
// also changes repairs.
TEST(ShopLookups, WeaponRepairAtThePermanentPrice)
{
    ShopConfig c = bare();
    const WeaponInfo& m4 = *weapon_by_item_code("A006");
    EXPECT_EQ(c.weapon_repair_price(m4, 50), 3375u);
    EXPECT_EQ(c.weapon_repair_price(m4, 0), 0u);
    c.entries.push_back({shop_weapon, m4.id, true, {{0, 33000}}, true});
    EXPECT_EQ(c.weapon_repair_price(m4, 10), 990u);
}

TEST(ShopLookups, SetEntryReplacesTheWaresEntries)
{
    ShopConfig c = bare();
    const uint16_t m4 = weapon_id("A006");
    const Offers own = catalog_offers(shop_weapon, m4);
    c.entries.push_back({shop_weapon, m4, true, {{0, 1}}, true});
    c.entries.push_back({shop_spray, 2, true, {{0, 2}}, true});
    c.entries.push_back({shop_weapon, m4, true, {{0, 3}}, true});

    // Both old entries of the weapon go and the new one is added at the end, so the spray moves to
    // the front. Of the five offers the first four are kept.
    c.set_entry(shop_weapon, m4, true, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, true);
    ASSERT_EQ(c.entries.size(), 2u);
    EXPECT_EQ(c.entries[0].kind, shop_spray);
    EXPECT_EQ(c.entries[1].offers, (Offers{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));

    // Setting a ware back to the catalog's own sale only removes its entry. Making it not giftable
    // is a difference again, so the next call adds one.
    c.set_entry(shop_weapon, m4, true, own, true); // the catalog's own sale
    EXPECT_EQ(c.entries.size(), 1u);
    c.set_entry(shop_weapon, m4, true, own, false);
    ASSERT_EQ(c.entries.size(), 2u);
    EXPECT_FALSE(c.entries[1].giftable);

    c.set_entry(shop_spray, 17, true, {{0, 1}}, true); // not in the catalog
    EXPECT_EQ(c.entries.size(), 2u);
    // Nothing is clamped here.
    c.set_entry(shop_spray, 3, true, {{9999, 99999999}}, true);
    EXPECT_EQ(c.entries.back().offers, (Offers{{9999, 99999999}}));
}

// Lookup goes by id, not by position, and gives null for an unknown id or 0. Capsule 7 and bag 7
// exist side by side because the two lists number their items separately.
TEST(ShopLookups, FindCapsuleAndBag)
{
    ShopConfig c = normalised_defaults();
    c.bags.push_back({7, "Bag", "b.bmp", 1, true, {}, 100});
    ASSERT_NE(c.find_capsule(12), nullptr);
    EXPECT_EQ(c.find_capsule(12)->name, "M110 Capsule");
    EXPECT_EQ(c.find_capsule(13), nullptr);
    EXPECT_EQ(c.find_capsule(0), nullptr);
    EXPECT_EQ(c.find_capsule(7)->name, "MG36 Capsule");
    ASSERT_NE(c.find_bag(7), nullptr);
    EXPECT_EQ(c.find_bag(7)->name, "Bag");
    EXPECT_EQ(c.find_bag(1), nullptr);
}

} // namespace
} // namespace tln
