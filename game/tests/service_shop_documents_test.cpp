/*
 * Checks the JSON form of the shop, from the text keys that name a ware to entries, capsules, bags
 * and root values. A weapon is written as its item code and other wares by number, so a weapon
 * whose code is unknown is skipped on reading. capsule_from_json gives the record with numbers
 * clamped only to their fields, while shop_config_from_json returns a normalised shop. Many tests
 * compare builtin(), the built-in shop without entries, with what read() makes of a text.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/rules/weapons.h"
#include "game/service/shop_documents.h"

namespace tln {
namespace {

using eng::json::Kind;
using eng::json::Value;

// A failed parse is recorded with the start of the text, but the test runs on with the Value it
// got.
Value parse(const std::string& text)
{
    Value v;
    std::string error;
    EXPECT_TRUE(eng::json::parse(text, v, &error)) << error << " in " << text.substr(0, 80);
    return v;
}

// Entries are cleared before normalising, so the result is what reading "{}" must give.
ShopConfig builtin()
{
    ShopConfig c = ShopConfig::defaults();
    c.entries.clear();
    c.normalise();
    return c;
}

ShopConfig read(const std::string& text)
{
    ShopConfig c;
    // 17 matches no expected price. Where a test sees 3000, the reader has put it there and not
    // merely left the caller's value.
    c.coin_price = 17;
    EXPECT_TRUE(shop_config_from_json(parse(text), c));
    return c;
}

std::vector<std::string> keys(const Value& v)
{
    std::vector<std::string> out;
    for (const auto& m : v.members)
        out.push_back(m->first);
    return out;
}

TEST(WareKeyText, WeaponsByItemCodeOthersByNumber)
{
    // Ids are looked up by item code instead of being written as numbers, so the tests do not
    // depend on how the weapon table is numbered.
    const uint16_t ak = weapon_id_from_text("A013");
    ASSERT_NE(ak, no_weapon);
    EXPECT_EQ(ware_key_text(shop_weapon, ak), "A013");
    // An id with no weapon behind it gives empty text, which ware_id_from_text refuses, so it
    // cannot come back as some other weapon.
    EXPECT_EQ(ware_key_text(shop_weapon, 0x7FFF), "");
    EXPECT_EQ(ware_key_text(shop_item, 22795), "22795");
    EXPECT_EQ(ware_key_text(shop_force, 3), "3");

    // The starting value is a marker: after a refused text it must still be there.
    uint16_t id = 77;
    EXPECT_TRUE(ware_id_from_text(shop_weapon, "A013", id));
    EXPECT_EQ(id, ak);
    id = 77;
    EXPECT_FALSE(ware_id_from_text(shop_weapon, "Z999", id));
    EXPECT_FALSE(ware_id_from_text(shop_weapon, "", id));
    EXPECT_EQ(id, 77);
    // 65535 is the largest number the 16-bit id holds. 65536 below has to be refused, since
    // wrapping would turn it into 0.
    EXPECT_TRUE(ware_id_from_text(shop_spray, "65535", id));
    EXPECT_EQ(id, 65535);
    // Blanks around a number are accepted, but letters after it are not: "12ab" is refused whole
    // and not read as 12.
    EXPECT_TRUE(ware_id_from_text(shop_item, " 22795 ", id));
    EXPECT_EQ(id, 22795);
    for (const char* bad : {"65536", "-1", "", "12ab", "abc"}) {
        id = 5;
        EXPECT_FALSE(ware_id_from_text(shop_item, bad, id)) << bad;
        EXPECT_EQ(id, 5);
    }
}

TEST(ShopDocuments, MembersInOrder)
{
    using V = std::vector<std::string>;
    ShopConfig c = builtin();
    // builtin() has no entries and no bags, so one entry is added here and the capsules are copied
    // to give each list something to write.
    c.set_entry(shop_weapon, weapon_id_from_text("A013"), true, {{30, 1234}}, false);
    c.bags = c.capsules;
    c.normalise();
    ASSERT_FALSE(c.entries.empty());
    const Value doc = shop_config_to_json(c);
    EXPECT_EQ(keys(doc),
              (V{"entries", "marquee", "coin_price", "gift_discount", "capsules", "bags"}));
    const Value& entry = doc.find("entries").at(0);
    EXPECT_EQ(keys(entry), (V{"kind", "item", "listed", "giftable", "offers"}));
    EXPECT_EQ(entry.find("item").as_string(), "A013");
    // An offer is a pair of days and price, here 30 days for 1234, and not an object with named
    // members.
    EXPECT_EQ(entry.find("offers").dump(), "[[30,1234]]");
    EXPECT_EQ(keys(doc.find("capsules").at(0)),
              (V{"id", "name", "picture", "coins", "price", "listed", "prizes"}));
    const Value& prize = doc.find("capsules").at(0).find("prizes").at(0);
    EXPECT_EQ(keys(prize), (V{"kind", "item", "days", "lo", "hi", "weight"}));
    EXPECT_EQ(doc.find("gift_discount").dump(), "0"); // written also when 0
}

TEST(ShopDocuments, WeaponPrizesByItemCodeOthersByNumber)
{
    ShopCapsule cap;
    cap.id = 3;
    // The values stand in the order kind, item, days, lo, hi, weight. 0x7FFF is an id that names
    // no weapon.
    cap.prizes = {{prize_weapon, weapon_id_from_text("A006"), 0, 0, 0, 5},
                  {prize_weapon, 0x7FFF, 0, 0, 0, 5},
                  {prize_spray, 3, 7, 0, 0, 2},
                  {prize_sp, 0, 0, 100, 900, 1}};
    const Value v = capsule_to_json(cap);
    EXPECT_EQ(v.find("prizes").at(0).find("item").dump(), "\"A006\"");
    EXPECT_EQ(v.find("prizes").at(1).find("item").dump(), "\"\"");
    EXPECT_EQ(v.find("prizes").at(2).find("item").dump(), "3");
    EXPECT_EQ(v.find("prizes").at(3).find("item").dump(), "0");
    const ShopCapsule back = capsule_from_json(parse(v.dump()));
    ASSERT_EQ(back.prizes.size(), 3u); // the nameless weapon is skipped
    EXPECT_EQ(back.prizes[0], cap.prizes[0]);
    // With the second prize dropped the later ones move up, so place 1 is compared with place 2 of
    // the source.
    EXPECT_EQ(back.prizes[1], cap.prizes[2]);
    EXPECT_EQ(back.prizes[2], cap.prizes[3]);
}

TEST(ShopDocuments, RoundTripOfANormalisedConfiguration)
{
    ShopConfig c = builtin();
    c.marquee = "Double SP \"this\" week";
    c.coin_price = 2500;
    c.gift_discount = 15;
    c.set_entry(shop_weapon, weapon_id_from_text("A013"), true, {{7, 900}, {0, 99000}}, false);
    c.set_entry(shop_weapon, weapon_id_from_text("A006"), false, {{30, 5000}}, true);
    c.set_entry(shop_item, 22795, true, {{30, 777}}, true);
    c.bags = {c.capsules[0]};
    c.bags[0].price = 12000;
    // The reader returns a normalised shop, so the source has to be normalised too, or order and
    // limits alone could make the two differ.
    c.normalise();
    // Keeps the comparison from passing on empty lists in case normalising dropped the entries.
    ASSERT_GE(c.entries.size(), 2u);
    ShopConfig back;
    ASSERT_TRUE(shop_config_from_json(parse(shop_config_to_json(c).dump()), back));
    // The lists are compared one by one first, so that a failure shows which of them differs.
    EXPECT_EQ(back.entries, c.entries);
    EXPECT_EQ(back.capsules, c.capsules);
    EXPECT_EQ(back.bags, c.bags);
    EXPECT_EQ(back, c);
}

TEST(ShopDocuments, EmptyObjectIsTheBuiltInShop)
{
    const ShopConfig c = read("{}");
    EXPECT_EQ(c, builtin());
    EXPECT_EQ(c.capsules.size(), 12u);
    EXPECT_EQ(c.coin_price, 3000u);
    EXPECT_TRUE(c.bags.empty());
    // An absent member keeps the built-in capsules but a present one replaces them, so an empty
    // list is how a document asks for none.
    EXPECT_TRUE(read("{\"capsules\": []}").capsules.empty());
    EXPECT_TRUE(read("{\"capsules\": 5}").capsules.empty());        // present: the built-ins go
    EXPECT_EQ(read("{\"marquee\": 5}").marquee, builtin().marquee); // empty, normalised
}

TEST(ShopDocuments, OnlyAnObjectIsRead)
{
    for (const char* text : {"[]", "\"shop\"", "null", "12"}) {
        ShopConfig c = builtin();
        // A price of 1 sets c apart from the built-in shop, so a reader that resets it before
        // refusing would be noticed.
        c.coin_price = 1;
        const ShopConfig before = c;
        EXPECT_FALSE(shop_config_from_json(parse(text), c)) << text;
        EXPECT_EQ(c, before);
    }
}

TEST(ShopDocuments, Entries)
{
    const uint16_t ak = weapon_id_from_text("A013");
    // Only the last entry is kept. An item must be text here even when it is a number, kind 7 is
    // dropped, and Z999 names no weapon.
    ShopConfig c = read("{\"entries\": [{\"kind\": 2, \"item\": 22795, \"offers\": [[5, 1]]},"
                        "{\"kind\": 7, \"item\": \"22795\", \"offers\": [[5, 1]]},"
                        "{\"kind\": 0, \"item\": \"Z999\", \"offers\": [[5, 1]]},"
                        "{\"kind\": 2, \"item\": \"22795\", \"offers\": [[5, 1]]}]}");
    ASSERT_EQ(c.entries.size(), 1u);
    EXPECT_EQ(c.entries[0].kind, shop_item);
    EXPECT_EQ(c.entries[0].item, 22795);

    // An entry without a kind is read as a weapon, and of its five offers the first four stay.
    c = read(
        "{\"entries\": [{\"item\": \"A013\", \"giftable\": false, \"offers\": [[1, 10], [2, 20], "
        "[3, 30], [4, 40], [5, 50]]}]}");
    ASSERT_EQ(c.entries.size(), 1u);
    EXPECT_EQ(c.entries[0].item, ak);
    EXPECT_FALSE(c.entries[0].giftable);
    EXPECT_EQ(c.entries[0].offers, (std::vector<ShopOffer>{{1, 10}, {2, 20}, {3, 30}, {4, 40}}));

    // An offer must be an array of exactly two, so [30] and [30, 100, 5] leave nothing. The pair
    // of texts has the right shape but no numbers and reads as 0 days for 0. The price 1e12 is cut
    // to 10000000 and 70000 days to 3650.
    c = read(
        "{\"entries\": [{\"item\": \"A013\", \"giftable\": false, \"offers\": [[30], [30, 100, "
        "5], 7, {\"a\": 1, \"b\": 2}, [\"30\", \"100\"], [9, 1e12], [70000, 5]]}]}");
    ASSERT_EQ(c.entries.size(), 1u);
    // Normalised: prices and days cut, for good sorted last.
    EXPECT_EQ(c.entries[0].offers, (std::vector<ShopOffer>{{9, 10'000'000}, {3650, 5}, {0, 0}}));
}

TEST(ShopDocuments, RootValues)
{
    ShopConfig c = read("{\"gift_discount\": 1000, \"coin_price\": \"9\"}");
    EXPECT_EQ(c.gift_discount, 90);
    EXPECT_EQ(c.coin_price, 3000u);
    EXPECT_EQ(read("{\"coin_price\": 18446744073709551616}").coin_price, 3000u);
    EXPECT_EQ(read("{\"coin_price\": 1234.9}").coin_price, 1234u);
    EXPECT_EQ(read("{\"marquee\": \"Sale!\"}").marquee, "Sale!");
}

TEST(ShopDocuments, CapsulesAndPrizes)
{
    // Without normalising, the limits seen are the widths of the fields: id 70000 becomes 65535,
    // coins 300 becomes 255 and weight 99999 becomes 65535.
    const ShopCapsule cap = capsule_from_json(
        parse("{\"id\": 70000, \"name\": 5, \"coins\": 300, \"price\": -4, \"listed\": 0,"
              "\"prizes\": [{\"kind\": 0, \"item\": \"A006\"}, {\"kind\": 0, \"item\": 6},"
              "{\"kind\": 2, \"item\": 3}, {\"kind\": 300, \"item\": \"x\", \"weight\": 99999},"
              "\"junk\"]}"));
    EXPECT_EQ(cap.id, 65535);
    EXPECT_EQ(cap.name, "");
    EXPECT_EQ(cap.coins, 255);
    EXPECT_EQ(cap.price, 0u);
    EXPECT_FALSE(cap.listed);
    ASSERT_EQ(cap.prizes.size(), 3u); // item 6 as a number names no weapon; "junk" has no text
    EXPECT_EQ(cap.prizes[0].kind, prize_weapon);
    EXPECT_EQ(cap.prizes[0].item, weapon_id_from_text("A006"));
    EXPECT_EQ(cap.prizes[0].weight, 1);
    EXPECT_EQ(cap.prizes[1].kind, prize_spray);
    EXPECT_EQ(cap.prizes[1].item, 3);
    EXPECT_EQ(cap.prizes[2].kind, 255);
    // Only a weapon prize has to resolve to be kept; a prize of another kind with an unusable item
    // stays with item 0.
    EXPECT_EQ(cap.prizes[2].item, 0);
    EXPECT_EQ(cap.prizes[2].weight, 65535);

    const ShopCapsule blank = capsule_from_json(parse("[1]"));
    EXPECT_EQ(blank.coins, 1);
    EXPECT_TRUE(blank.listed);
    EXPECT_TRUE(blank.prizes.empty());
}

TEST(ShopDocuments, HugeListsAreCutByNormalising)
{
    std::string doc = "{\"capsules\": [";
    // Each capsule has its own id, so it is the limit and not the merging of duplicates that
    // shortens this list. The entries below repeat one ware and collapse to a single entry.
    for (int i = 0; i < 5000; ++i)
        doc += "{\"id\": " + std::to_string(i + 1) +
               ", \"name\": \"C\", \"prizes\": [{\"kind\": 3, \"lo\": 1, \"hi\": 2}]},";
    // The empty object closes the list after the last comma and adds one blank record.
    doc += "{}], \"entries\": [";
    for (int i = 0; i < 20000; ++i)
        doc += "{\"kind\": 2, \"item\": \"22795\", \"offers\": [[5, 1]]},";
    doc += "{}]}";
    const ShopConfig c = read(doc);
    EXPECT_LE(c.capsules.size(), shop_capsules_max);
    EXPECT_EQ(c.entries.size(), 1u);
}

} // namespace
} // namespace tln
