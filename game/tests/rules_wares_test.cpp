/*
 * Pins down the shop's rules for wares: names and codes by kind and id, the way back from code to
 * id, the wording of durations and capsule prizes, and the sums for selling and repair. Many of
 * the tests walk a table that sets the expected answer beside each input, so a new case is usually
 * one more row. The selling and force part tests instead work out the rule a second time and
 * compare it with the function for each built-in record. The PackWares test is the one that writes
 * to shared state, the global pack registry.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "game/tests/registry_fixture.h"

namespace tln {
namespace {

// Lets rows name a weapon by item code rather than by a bare id. ASSERT_* compiles only in
// functions returning void, so a missing code is recorded as a failure with EXPECT_NE and
// no_weapon is returned, and the calling test runs on.
uint16_t weapon_id(const char* item_code)
{
    const WeaponInfo* w = weapon_by_item_code(item_code);
    EXPECT_NE(w, nullptr) << item_code;
    return w ? w->id : no_weapon;
}

uint16_t item_id(const char* code)
{
    // Starts at a defined value so that a failed lookup does not hand back garbage.
    uint16_t id = 0;
    EXPECT_TRUE(ware_id_from_code(shop_item, code, id)) << code;
    return id;
}

TEST(Sprays, SixteenInIdOrderWithTheirCodes)
{
    const auto list = sprays();
    // Has to stop the test on a wrong size: codes holds 16 entries, and a longer list would make
    // the loop read past its end.
    ASSERT_EQ(list.size(), 16u);
    const char* codes[] = {"E131", "E132", "E133", "E134", "E152", "E170", "E171", "E172",
                           "E180", "E181", "E182", "E193", "E194", "E195", "E199", "E381"};
    for (size_t i = 0; i < list.size(); ++i) {
        const SprayInfo& s = list[i];
        // Ids count from 1 while the list counts from 0, so index 15 holds id 16. Id 0 therefore
        // names no spray.
        EXPECT_EQ(s.id, i + 1);
        EXPECT_STREQ(s.code, codes[i]);
        EXPECT_EQ(s.name, eng::format("Spray %02zu", i + 1));
        // Ids 12 and 13, codes E193 and E194, carry an empty picture string, so a caller can't
        // count on having a picture to load.
        const bool no_picture = s.id == 12 || s.id == 13;
        EXPECT_EQ(std::strlen(s.picture) == 0, no_picture) << s.id;
    }
    EXPECT_STREQ(list[0].texture, "spray/spray_ch_001.tga");
    EXPECT_STREQ(list[0].picture, "spraycan_001_lb.bmp");
    EXPECT_STREQ(list[15].texture, "spray/spray_ch_016.tga");
}

TEST(Sprays, LookupsByIdAndCode)
{
    EXPECT_EQ(spray_by_id(0), nullptr);
    EXPECT_EQ(spray_by_id(17), nullptr);
    ASSERT_NE(spray_by_id(16), nullptr);
    EXPECT_STREQ(spray_by_id(16)->name, "Spray 16");
    EXPECT_STREQ(spray_by_id(16)->code, "E381");
    ASSERT_NE(spray_by_code("e195"), nullptr);
    EXPECT_EQ(spray_by_code("e195")->id, 14);
    // A shared beginning is not a match: "E19" starts E193, E194, E195 and E199 and still has to
    // find nothing.
    EXPECT_EQ(spray_by_code("E19"), nullptr);
    EXPECT_EQ(spray_by_code(""), nullptr);
}

// Shop kinds and prize kinds are separate numberings. Kind 2 is an item in the shop but a spray as
// a prize, and kind 4 exists only as a prize, so a kind from one must not be passed to the
// functions of the other.
TEST(WareKinds, NamesOfShopAndPrizeKinds)
{
    const struct {
        uint8_t kind;
        const char* shop;
        const char* prize;
    } rows[] = {
        {0, "weapon", "Weapon"}, {1, "force", "Boost"}, {2, "item", "Spray"}, {3, "spray", "SP"},
        {4, "?", "Coins"},       {5, "?", "?"},         {255, "?", "?"},
    };
    for (const auto& r : rows) {
        EXPECT_STREQ(shop_kind_name(r.kind), r.shop) << int(r.kind);
        EXPECT_STREQ(prize_kind_name(r.kind), r.prize) << int(r.kind);
    }
}

// An unknown id or kind gives the name "?" and an empty code instead of failing. The name can be
// shown as it is, while the empty code tells a caller that there is no such ware.
TEST(WareNames, DisplayNamesAndCodesByKindAndId)
{
    const struct {
        uint8_t kind;
        uint16_t id;
        const char* name;
        const char* code;
    } rows[] = {
        {shop_weapon, weapon_id("A006"), "M4A1", "A006"},
        {shop_weapon, 0x7FFF, "?", ""},
        {shop_weapon, no_weapon, "?", ""},
        {shop_force, 1, "Delta Force", "delta"},
        {shop_force, 300, "?", ""}, // 300's low byte would name Delta
        {shop_force, 12, "?", ""},
        {shop_item, 1028, "Double UP", "E1028"},
        {shop_item, 1, "?", ""},
        {shop_spray, 1, "Spray 01", "E131"},
        {shop_spray, 0, "?", ""},
        {shop_spray, 17, "?", ""},
        {4, 1, "?", ""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ware_display_name(r.kind, r.id), r.name) << int(r.kind) << " " << r.id;
        EXPECT_EQ(ware_code(r.kind, r.id), r.code) << int(r.kind) << " " << r.id;
    }
}

TEST(WareNames, IdFromCodeIgnoresCaseAndKnowsEveryBuiltInWare)
{
    uint16_t id = 0;
    EXPECT_TRUE(ware_id_from_code(shop_weapon, "a006", id));
    EXPECT_EQ(id, weapon_id("A006"));
    EXPECT_TRUE(ware_id_from_code(shop_force, "DELTA", id));
    EXPECT_EQ(id, 1);
    EXPECT_TRUE(ware_id_from_code(shop_item, "e1028", id));
    EXPECT_EQ(id, 1028);
    EXPECT_TRUE(ware_id_from_code(shop_spray, "E381", id));
    EXPECT_EQ(id, 16);

    // 77 is a marker that none of the lookups below would produce. It must survive all four
    // failures, which proves that a failed lookup leaves the caller's id untouched.
    id = 77;
    // A code counts only within its own kind: "delta" is a force and A006 a weapon, so swapping
    // the kinds finds neither.
    EXPECT_FALSE(ware_id_from_code(shop_weapon, "delta", id));
    EXPECT_FALSE(ware_id_from_code(shop_force, "A006", id));
    EXPECT_FALSE(ware_id_from_code(shop_spray, "", id));
    EXPECT_FALSE(ware_id_from_code(4, "A006", id));
    EXPECT_EQ(id, 77);

    // Every built-in ware's code names it again.
    for (const WeaponInfo& w : weapons()) {
        ASSERT_TRUE(ware_id_from_code(shop_weapon, ware_code(shop_weapon, w.id), id));
        EXPECT_EQ(id, w.id);
    }
    for (const ItemInfo& i : items()) {
        ASSERT_TRUE(ware_id_from_code(shop_item, ware_code(shop_item, i.id), id));
        EXPECT_EQ(id, i.id);
    }
}

class PackWares : public pack::RegistryTest {};

TEST_F(PackWares, PackWaresAreNamedByIdButNeverFoundByCode)
{
    WeaponInfo w;
    // Ids from 0x8000 up belong to packs and are looked up in the registry, so this record can't
    // collide with a built-in row.
    w.id = 0x8000;
    w.item_code = "P001";
    w.code = "x:p:rifle";
    w.name = "Pack Rifle";
    w.price = 1000;
    pack::registry().weapons.push_back(w);
    EXPECT_EQ(ware_display_name(shop_weapon, 0x8000), "Pack Rifle");
    EXPECT_EQ(ware_code(shop_weapon, 0x8000), "P001");
    uint16_t id = 0;
    // Looking up by code searches built-in wares only. A pack's item code can therefore be
    // displayed but not turned back into an id.
    EXPECT_FALSE(ware_id_from_code(shop_weapon, "P001", id));
}

TEST(WareTexts, DaysAndOfferDurations)
{
    // One day reads "a day" because the text is made to follow "for", as in "M4A1 for a day".
    // Offers use offer_duration_text, which writes "1 day".
    EXPECT_EQ(days_text(1), "a day");
    EXPECT_EQ(days_text(0), "0 days");
    EXPECT_EQ(days_text(30), "30 days");
    EXPECT_EQ(days_text(65535), "65535 days");

    const uint16_t m4 = weapon_id("A006");
    const uint16_t one_use = item_id("E1017"); // Codename Change: a 0-day first offer
    ASSERT_TRUE(is_one_use_item(one_use));
    EXPECT_FALSE(is_one_use_item(1028));
    EXPECT_FALSE(is_one_use_item(items()[0].id)); // a character part
    const struct {
        uint8_t kind;
        uint16_t id;
        uint16_t days;
        const char* text;
    } rows[] = {
        {shop_weapon, m4, 0, "For good"},
        {shop_weapon, m4, 1, "1 day"},
        {shop_weapon, m4, 7, "7 days"},
        {shop_item, one_use, 30, "One use"},
        {shop_item, one_use, 0, "One use"},
        {shop_item, 1028, 30, "30 days"},
        {shop_spray, 1, 1, "1 day"},
        {shop_weapon, one_use, 30, "30 days"}, // the item rule is for items only
    };
    // For weapons, 0 days means the ware is kept for good. A one-use item ignores its days
    // altogether, so 30 and 0 both read "One use".
    for (const auto& r : rows)
        EXPECT_EQ(offer_duration_text(r.kind, r.id, r.days), r.text) << r.text;
}

// Days of 0 depend on the kind: a weapon is won for good, but a boost or spray is won for a day.
// An unknown id falls back to "a weapon", "a boost" or "a spray". SP amounts show a range only
// when the second exceeds the first, so 1500 with 1000 gives "1,500 SP". SP gets thousands
// separators and coins do not.
TEST(WareTexts, CapsulePrizeLines)
{
    const uint16_t m4 = weapon_id("A006");
    const struct {
        CapsulePrize prize;
        const char* text;
    } rows[] = {
        {{prize_weapon, m4, 30, 0, 0, 1}, "M4A1 for 30 days"},
        {{prize_weapon, m4, 1, 0, 0, 1}, "M4A1 for a day"},
        {{prize_weapon, m4, 0, 0, 0, 1}, "M4A1 for good"},
        {{prize_weapon, 0x7FFF, 0, 0, 0, 1}, "a weapon for good"},
        {{prize_boost, 1028, 7, 0, 0, 1}, "Double UP for 7 days"},
        {{prize_boost, 1028, 0, 0, 0, 1}, "Double UP for a day"},
        {{prize_boost, 1, 2, 0, 0, 1}, "a boost for 2 days"},
        {{prize_spray, 3, 7, 0, 0, 1}, "Spray 03 for 7 days"},
        {{prize_spray, 0, 7, 0, 0, 1}, "a spray for 7 days"},
        {{prize_spray, 17, 0, 0, 0, 1}, "a spray for a day"},
        {{prize_sp, 0, 0, 500, 1500, 1}, "500 - 1,500 SP"},
        {{prize_sp, 0, 0, 500, 500, 1}, "500 SP"},
        {{prize_sp, 0, 0, 1500, 1000, 1}, "1,500 SP"},
        {{prize_sp, 0, 0, 1000000, 1000000, 1}, "1,000,000 SP"},
        {{prize_coin, 0, 0, 1, 1, 1}, "1 coin"},
        {{prize_coin, 0, 0, 5, 5, 1}, "5 coins"},
        {{prize_coin, 0, 0, 0, 0, 1}, "0 coins"},
        {{prize_coin, 0, 0, 1000, 2000, 1}, "1000 - 2000 coins"},
        {{5, 0, 0, 0, 0, 1}, "nothing"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(capsule_prize_text(r.prize), r.text);
}

TEST(SellingBack, WhichWeaponsMayBeSold)
{
    // Counts the weapons expected to be sellable, so that the loop can't pass merely because the
    // rule turned everything down.
    int sellable = 0;
    for (const WeaponInfo& w : weapons()) {
        // Four conditions must hold together: a price, not special, not a default weapon, and a
        // primary or secondary slot. The last one relies on those two slots having the lowest
        // numbers.
        const bool expect =
            w.price != 0 && !w.special && !is_default_weapon(w.id) && w.slot <= slot_secondary;
        EXPECT_EQ(weapon_is_sellable(w), expect) << w.code;
        if (w.weapon_class == class_throwing || w.slot == slot_melee) {
            EXPECT_FALSE(weapon_is_sellable(w)) << w.code;
        }
        sellable += expect;
    }
    EXPECT_GT(sellable, 40);
    // m4a1 has a price and is not special, so being a default weapon is what rules it out.
    EXPECT_FALSE(weapon_is_sellable(*weapon_by_code("m4a1"))); // a default weapon
    EXPECT_TRUE(weapon_is_sellable(*weapon_by_code("ak74")));

    // A priced melee or throwing record is still not for selling back.
    WeaponInfo hatchet = *weapon_by_code("ax_hatchet");
    // Without a price the hatchet would be refused for that reason, and the check below would say
    // nothing about its slot.
    ASSERT_NE(hatchet.price, 0u);
    EXPECT_FALSE(weapon_is_sellable(hatchet));
    // Works on a copy, so the built-in row stays as it is. Each change is undone before the next,
    // which leaves one possible cause for each refusal.
    WeaponInfo rifle = *weapon_by_code("ak74");
    rifle.special = 1;
    EXPECT_FALSE(weapon_is_sellable(rifle));
    rifle.special = 0;
    rifle.price = 0;
    EXPECT_FALSE(weapon_is_sellable(rifle));
}

// Selling pays 15% of the price, less the wear, rounded up: 22500 at wear 33 is 3375 * 0.67 =
// 2261.25, so 2262. Repair costs 30% of the price times the wear, cut down: 22500 * 0.3 * 0.33 =
// 2227.5, so 2227. Even price 0 sells for 1 until wear reaches 100, when the payment drops to 0.
TEST(SellingBack, SellAndRepairPricesInTheGamesArithmetic)
{
    const struct {
        uint32_t price;
        uint8_t wear;
        uint32_t sell;
        uint32_t repair;
    } rows[] = {
        {22500, 0, 3376, 0}, // 0.15f lies a hair above 0.15
        {22500, 50, 1688, 3375},
        {22500, 33, 2262, 2227},
        {22500, 100, 0, 6750},
        {22500, 250, 0, 6750},
        {1000, 99, 2, 297},
        {0, 0, 1, 0},
        {0, 100, 0, 0},
        {33000, 10, 4455, 990},
        {1, 0, 1, 0},
        {4294967295u, 0, 644245120u, 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(sell_price(r.price, r.wear), r.sell) << r.price << " @" << int(r.wear);
        EXPECT_EQ(repair_price(r.price, r.wear), r.repair) << r.price << " @" << int(r.wear);
    }
    // Wear above 100 counts as 100. Without that cap, wear 255 would make the sale negative and
    // the repair dearer than 30% of the price.
    for (uint32_t price : {0u, 999u, 22500u, 10000000u}) {
        EXPECT_EQ(repair_price(price, 0), 0u);
        EXPECT_EQ(repair_price(price, 255), repair_price(price, 100));
        EXPECT_EQ(sell_price(price, 255), 0u);
    }
}

TEST(SupplyCrate, GunsInTheirOrderAndNeverSpecial)
{
    const char* codes[] = {"dragunov", "g3a3",      "awp", "type89", "m110",  "m945c",
                           "mp7a1",    "desperado", "k7",  "wa2000", "spas12"};
    const std::vector<uint16_t> ids = supply_crate_weapon_ids();
    // Equal sizes are needed before the loop, which uses one index for both lists.
    ASSERT_EQ(ids.size(), std::size(codes));
    for (size_t i = 0; i < ids.size(); ++i) {
        const WeaponInfo* w = weapon_by_id(ids[i]);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->code, codes[i]);
        EXPECT_FALSE(w->special);
    }
}

TEST(ForceParts, SoldCharacterPartsOfTheForceInTableOrder)
{
    for (uint8_t force = 0; force < builtin_force_count; ++force) {
        const std::vector<uint16_t> ids = force_part_ids(force);
        std::vector<uint16_t> expect;
        // A part counts as sold if its first offer has days or a price, so either one alone is
        // enough. The ids are gathered in table order and compared as whole vectors, which makes a
        // changed order fail too.
        for (const ItemInfo& i : items())
            if (!i.usable && i.force == force && (i.offers[0].days || i.offers[0].price))
                expect.push_back(i.id);
        EXPECT_EQ(ids, expect) << int(force);
        // A lower bound keeps two empty lists from passing as equal. Force 0 is left out because
        // it has no parts.
        if (force >= 1) {
            EXPECT_GE(ids.size(), 66u) << int(force);
        }
    }
    EXPECT_TRUE(force_part_ids(0).empty());   // no built-in part is worn by ARTC
    EXPECT_TRUE(force_part_ids(255).empty()); // usable items are not parts
}

} // namespace
} // namespace tln
