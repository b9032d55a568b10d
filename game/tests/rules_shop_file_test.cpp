/*
 * Checks the text form of the shop configuration: what ShopConfig::to_text writes, what from_text
 * makes of good, odd and broken text, and how parse_count and split_fields cut a value into
 * numbers and fields. Most read tests pass a short text through read_ok and compare the result
 * with literal values, which are the values after normalise's limits. Write tests compare exact
 * bytes, line ends included. Round trips join the two, once through a real file, and work only
 * because both sides of the comparison are normalised. One test swaps the process's log sink and
 * has to put it back, and another adds a weapon to the pack registry.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/rules/forces.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"
#include "game/tests/registry_fixture.h"

namespace tln {
namespace {

using Offers = std::vector<ShopOffer>;

// The comment block that to_text puts first. Its lines end in a bare \n while the settings below
// it end in \r\n, so byte comparisons must keep the two apart.
const char* const header =
    "# Tessaline shop. Written by the server; a Game Master edits it in the game (F9, Shop).\n"
    "# [entry]: a thing whose sale differs from the game's own catalog (offer = days price; 0 "
    "days: for good).\n"
    "# The shop notes say what each line means.\n";

// The baseline for comparisons. A configuration that has been read is already normalised, so it is
// compared with normalised defaults rather than raw ones.
ShopConfig normalised_defaults()
{
    ShopConfig c = ShopConfig::defaults();
    c.normalise();
    return c;
}

// Passes pointer and length, so the text needs no terminating zero. The error string is optional,
// and tests that only want the result leave it null.
bool read(std::string_view text, ShopConfig& out, std::string* error = nullptr)
{
    return ShopConfig::from_text(text.data(), text.size(), out, error);
}

// Reads text that must be accepted. EXPECT records a refusal with the reader's own message and
// carries on, so the caller still gets a configuration and its later checks may fail as well.
ShopConfig read_ok(std::string_view text)
{
    ShopConfig c;
    std::string error;
    EXPECT_TRUE(read(text, c, &error)) << error;
    return c;
}

// Looks an id up by item code so that tests don't depend on table positions. ASSERT cannot be used
// in a function that returns a value, so a missing code is recorded by EXPECT and no_weapon is
// returned instead of following a null pointer.
uint16_t weapon_id(const char* item_code)
{
    const WeaponInfo* w = weapon_by_item_code(item_code);
    EXPECT_NE(w, nullptr) << item_code;
    return w ? w->id : no_weapon;
}

// Every configuration field set away from the built-in, within the limits.
ShopConfig full_config()
{
    ShopConfig c = normalised_defaults();
    // The # and // inside the value must come back as text: a reader that cut comments in mid-line
    // would lose the end of this marquee.
    c.marquee = "Double SP all weekend! # not a comment // nor this";
    c.coin_price = 2500;
    c.gift_discount = 15;
    // Offers are given in the order normalise leaves them, by days with 0 (for good) last, so the
    // entry comes through unchanged.
    c.entries.push_back({shop_weapon, weapon_id("A006"), true, {{30, 8000}, {0, 20000}}, false});
    c.entries.push_back({shop_force, 11, false, {{0, 25000}}, true});
    c.entries.push_back(
        {shop_item, 1028, true, {{1, 100}, {7, 600}, {30, 2000}, {90, 5000}}, true});
    // 3650 days and a price of 10000000 are the largest values normalise lets through, so the
    // round trip also covers the upper edge.
    c.entries.push_back({shop_spray, 16, true, {{3650, 10000000}}, true});
    c.capsules.resize(2);
    // Blanks at the start and in the middle check that the name normalise settles on is also the
    // name the reader gives back.
    c.capsules[1].name = "  Spaced  Capsule";
    c.capsules[1].coins = 20;
    c.capsules[1].listed = false;
    // The values are id, name, picture, coins, listed, prizes and price. A prize is kind, item,
    // days, lowest amount, highest amount and weight, so {prize_coin, 0, 0, 1, 100, 1} gives 1 to
    // 100 coins at weight 1.
    c.bags.push_back({40,
                      "Gold Bag",
                      "gold_bag.bmp",
                      1,
                      true,
                      {{prize_weapon, weapon_id("A013"), 0, 0, 0, 1000},
                       {prize_coin, 0, 0, 1, 100, 1},
                       {prize_spray, 7, 365, 0, 0, 3},
                       {prize_sp, 0, 0, 1000000, 1000000, 1}},
                      10000000});
    // A bag without prizes writes no prize line and must still come back as a bag with an empty
    // list.
    c.bags.push_back({41, "Duffle Bag", "dufflebag_a_lb.bmp", 1, false, {}, 1});
    c.normalise();
    return c;
}

// Pins the opening of the file byte for byte, then checks the rest by count and by a few fixed
// pieces. In a prize line "-" stands for item 0, so "spray - 1 0 0 12" names no particular spray.
TEST(ShopFile, BuiltInConfigurationText)
{
    const std::string text = normalised_defaults().to_text();
    const std::string start =
        std::string(header) +
        "marquee = Enjoy Tessaline!!     Report cheaters to the staff.     Invite your friends!\r\n"
        "coin_price = 3000\r\n"
        "\r\n"
        "[capsule]\r\n"
        "id = 1\r\n"
        "name = UZI Capsule\r\n"
        "picture = gold uzi_cs.tga\r\n"
        "coins = 1\r\n"
        "listed = true\r\n"
        "prize = weapon B204 0 0 0 2\r\n"
        "prize = weapon B204 30 0 0 8\r\n"
        "prize = weapon B204 7 0 0 20\r\n"
        "prize = weapon B204 1 0 0 30\r\n"
        "prize = spray - 1 0 0 12\r\n"
        "prize = spray - 7 0 0 5\r\n"
        "prize = boost E1028 1 0 0 10\r\n"
        "prize = sp - 0 500 1500 13\r\n"
        "\r\n"
        "[capsule]\r\n"
        "id = 2\r\n"
        "name = M4A1 Capsule\r\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    // The line end is part of the search because the header itself mentions "[entry]:"; a search
    // for the bare word would find that comment.
    EXPECT_EQ(text.find("[entry]\r\n"), std::string::npos);
    // The discount is written only when it isn't 0; the full configuration below, with 15, does
    // have the line.
    EXPECT_EQ(text.find("gift_discount"), std::string::npos);
    EXPECT_EQ(text.find("[bag]"), std::string::npos);
    size_t capsules = 0;
    // Each search starts one character past the last hit, otherwise it would find the same section
    // for ever.
    for (size_t at = text.find("[capsule]"); at != std::string::npos;
         at = text.find("[capsule]", at + 1))
        ++capsules;
    EXPECT_EQ(capsules, 12u);
    EXPECT_TRUE(text.ends_with("prize = sp - 0 500 1500 13\r\n"));
    EXPECT_NE(text.find("id = 12\r\nname = M110 Capsule\r\npicture = black m110_cs.tga\r\n"),
              std::string::npos);

    EXPECT_EQ(read_ok(text), normalised_defaults());
}

// Shows which lines an entry gets. The giftable line appears only when it is false: the first
// entry has it, the second doesn't. The entries carry no name, so the name lines have to come from
// the wares themselves.
TEST(ShopFile, EntryText)
{
    ShopConfig c = normalised_defaults();
    // Without capsules the first [entry] follows the leading settings directly, which the blank
    // line at the start of the expected text relies on.
    c.capsules.clear();
    c.entries.push_back({shop_weapon, weapon_id("A006"), true, {{30, 8000}, {0, 20000}}, false});
    c.entries.push_back({shop_spray, 16, false, {{7, 1}}, true});
    const std::string text = c.to_text();
    EXPECT_NE(text.find("\r\n\r\n[entry]\r\n"
                        "ware = weapon A006\r\n"
                        "name = M4A1\r\n"
                        "listed = true\r\n"
                        "giftable = false\r\n"
                        "offer = 30 8000\r\n"
                        "offer = 0 20000\r\n"
                        "\r\n[entry]\r\n"
                        "ware = spray E381\r\n"
                        "name = Spray 16\r\n"
                        "listed = false\r\n"
                        "offer = 7 1\r\n"),
              std::string::npos)
        << text;
}

// A bag's section has a price line but none for coins: the 4 given here shows up nowhere. The
// prize {prize_coin, 0, 0, 2, 9, 5} becomes "coin - 0 2 9 5", and ends_with makes sure nothing
// follows the last section.
TEST(ShopFile, BagText)
{
    ShopConfig c = normalised_defaults();
    c.capsules.clear();
    c.bags.push_back({3, "Bag", "b.bmp", 4, true, {{prize_coin, 0, 0, 2, 9, 5}}, 700});
    EXPECT_TRUE(c.to_text().ends_with("\r\n\r\n[bag]\r\n"
                                      "id = 3\r\n"
                                      "name = Bag\r\n"
                                      "picture = b.bmp\r\n"
                                      "price = 700\r\n"
                                      "listed = true\r\n"
                                      "prize = coin - 0 2 9 5\r\n"));
}

TEST(ShopFile, FullConfigurationRoundTripsThroughTheFile)
{
    const ShopConfig full = full_config();
    // The counts are checked first because normalise drops what it refuses. If it dropped an
    // entry, both sides of the round trip would lack it and the comparison would pass while
    // testing less.
    ASSERT_EQ(full.entries.size(), 4u);
    ASSERT_EQ(full.bags.size(), 2u);
    EXPECT_NE(full.to_text().find("gift_discount = 15\r\n"), std::string::npos);

    // The process id keeps test processes that run at the same time out of each other's directory.
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("tln-shop-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/shop.cfg";
    ASSERT_TRUE(eng::fs::write_text_atomic(path, full.to_text()));
    // The atomic write must not leave its temporary file beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    const std::optional<std::string> back = eng::fs::read_text(path);
    // Cleared away before the next ASSERT, which could leave the test early and the directory
    // behind.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->starts_with(header));

    // Starts from a filled configuration to show that reading replaces and doesn't merge: the coin
    // price of 1 has to become 2500 and the twelve built-in capsules have to give way to two.
    ShopConfig read_back = normalised_defaults();
    read_back.coin_price = 1;
    std::string error;
    ASSERT_TRUE(read(*back, read_back, &error)) << error;
    EXPECT_EQ(read_back, full);
    // Writing the configuration again must give the same bytes, so loading and saving an unchanged
    // shop doesn't alter its file.
    EXPECT_EQ(read_back.to_text(), *back);
}

TEST(ShopFile, TextThatIsNotConfigurationLeavesTheConfigurationAlone)
{
    const struct {
        const char* text;
        const char* error;
    } rows[] = {
        {"coin_price = 5\n[entry\nware = weapon A006\n", "line 2: missing ']'"},
        {"# shop\ncoin_price = 5\nthis line has no equals sign\n",
         "line 3: expected 'key = value'"},
    };
    for (const auto& r : rows) {
        ShopConfig c = full_config();
        std::string error;
        EXPECT_FALSE(read(r.text, c, &error));
        EXPECT_EQ(error, r.error);
        EXPECT_EQ(c, full_config());
    }
}

TEST(ShopFile, EmptyOrCommentOnlyTextIsTheBuiltInShop)
{
    // Covers the three comment marks #, ; and //, both kinds of line end, and lines holding only
    // blanks.
    for (const char* text : {"", "# only a comment\n; another\r\n// a third\n", "\n\n  \n"}) {
        const ShopConfig c = read_ok(text);
        EXPECT_EQ(c, normalised_defaults());
        EXPECT_EQ(c.capsules.size(), 12u);
    }
    // A null pointer with length 0 counts as empty text, and a null error pointer is allowed.
    ShopConfig c;
    EXPECT_TRUE(ShopConfig::from_text(nullptr, 0, c, nullptr));
    EXPECT_EQ(c, normalised_defaults());
}

TEST(ShopFile, CapsuleSectionsReplaceTheBuiltInCapsulesBagsDoNot)
{
    // Id 9 is also the id of a built-in capsule, yet no prize of that one is carried over: a
    // single [capsule] section discards the whole built-in list. Coins, left out here, come out as
    // 1.
    ShopConfig c = read_ok("[capsule]\nid = 9\nname = Mine\n");
    ASSERT_EQ(c.capsules.size(), 1u);
    EXPECT_EQ(c.capsules[0].id, 9);
    EXPECT_EQ(c.capsules[0].name, "Mine");
    EXPECT_EQ(c.capsules[0].coins, 1);
    EXPECT_TRUE(c.capsules[0].prizes.empty());

    // A text with only bags keeps the twelve built-in capsules. The missing name is filled with
    // the standard one for bags.
    c = read_ok("[bag]\nid = 1\nprice = 5000\nprize = sp - 0 10 20 1\n");
    EXPECT_EQ(c.capsules.size(), 12u);
    ASSERT_EQ(c.bags.size(), 1u);
    EXPECT_EQ(c.bags[0].price, 5000u);
    EXPECT_EQ(c.bags[0].name, "Duffle Bag");
    EXPECT_EQ(c.bags[0].prizes, (std::vector<CapsulePrize>{{prize_sp, 0, 0, 10, 20, 1}}));

    // Capsules come before bags whatever the file's order; each keeps its own.
    c = read_ok("[bag]\nid = 2\n[capsule]\nid = 3\n[bag]\nid = 4\n[capsule]\nid = 5\n");
    ASSERT_EQ(c.capsules.size(), 2u);
    EXPECT_EQ(c.capsules[0].id, 3);
    EXPECT_EQ(c.capsules[1].id, 5);
    ASSERT_EQ(c.bags.size(), 2u);
    EXPECT_EQ(c.bags[1].id, 4);
}

TEST(ShopFile, LeadingSectionValues)
{
    // Each expected value is the parsed number after clamping; a null marquee means the default
    // one. -1 parses as 4294967295 and is cut to 10000000, and an empty coin price parses as 0 and
    // is raised to 1. For the discount, 4294967296 must end at 90: keeping only its low bits would
    // give 0.
    const struct {
        const char* text;
        const char* marquee;
        uint32_t coin_price;
        uint8_t discount;
    } rows[] = {
        {"coin_price = -1\n", nullptr, 10000000, 0},
        {"coin_price = 0\n", nullptr, 1, 0},
        {"coin_price = 12abc\n", nullptr, 12, 0},
        {"coin_price = 99999999999999999999\n", nullptr, 10000000, 0},
        {"coin_price = \n", nullptr, 1, 0},
        {"gift_discount = 150\n", nullptr, 3000, 90},
        {"gift_discount = 4294967296\n", nullptr, 3000, 90},
        {"gift_discount = -0\n", nullptr, 3000, 0},
        {"marquee = \"  Hi there  \"\n", "Hi there", 3000, 0},
        {"marquee =\n", nullptr, 3000, 0},
        {"MARQUEE = Loud\nCoin_Price = 7\n", "Loud", 7, 0},
    };
    // 300 letters and a control character come out as 240 letters.
    const std::string long_marquee = "marquee = " + std::string(300, 'x') + "\x01\n";
    EXPECT_EQ(read_ok(long_marquee).marquee, std::string(240, 'x'));
    for (const auto& r : rows) {
        const ShopConfig c = read_ok(r.text);
        EXPECT_EQ(c.marquee, r.marquee ? r.marquee : default_marquee()) << r.text;
        EXPECT_EQ(c.coin_price, r.coin_price) << r.text;
        EXPECT_EQ(c.gift_discount, r.discount) << r.text;
    }
}

TEST(ShopFile, EntryLines)
{
    const uint16_t m4 = weapon_id("A006");
    // A row with kept false must leave no entry at all. In the others, 100000 days becomes 3650,
    // where a cut to 16 bits first would give 34464; -7 wraps to a huge count and also ends at
    // 3650. A missing price reads as 0. An entry without offers loses its listed flag even if the
    // text sets it, and an unknown word such as "maybe" leaves the flag at true. The last row
    // repeats the catalog's sale exactly, so there is nothing to record.
    const struct {
        const char* what;
        const char* section;
        bool kept;
        ShopEntry entry;
    } rows[] = {
        {"case of kind and code",
         "ware = WEAPON a006\noffer = 0 5\n",
         true,
         {shop_weapon, m4, true, {{0, 5}}, true}},
        {"blanks and tabs between fields",
         "ware =  weapon \t A006  extra\noffer = 7\t 9 x\n",
         true,
         {shop_weapon, m4, true, {{7, 9}}, true}},
        {"days past 65535 and 3650",
         "ware = weapon A006\noffer = 100000 5\n",
         true,
         {shop_weapon, m4, true, {{3650, 5}}, true}},
        {"negative days",
         "ware = weapon A006\noffer = -7 5\n",
         true,
         {shop_weapon, m4, true, {{3650, 5}}, true}},
        {"a lone days field",
         "ware = weapon A006\noffer = 7\n",
         true,
         {shop_weapon, m4, true, {{7, 0}}, true}},
        {"a price above 2^31",
         "ware = weapon A006\noffer = 0 3000000000\n",
         true,
         {shop_weapon, m4, true, {{0, 10000000}}, true}},
        {"no offers",
         "ware = force mulan\nlisted = true\n",
         true,
         {shop_force, 11, false, {}, true}},
        {"listed and giftable words",
         "ware = item e1028\nlisted = off\ngiftable = False\n",
         true,
         {shop_item, 1028, false, {}, false}},
        {"a word that is not a bool",
         "ware = spray E131\nlisted = maybe\noffer = 0 1\n",
         true,
         {shop_spray, 1, true, {{0, 1}}, true}},
        {"an unknown kind", "ware = sword A006\noffer = 0 5\n", false, {}},
        {"an unknown code", "ware = weapon Z999\noffer = 0 5\n", false, {}},
        {"a code of another kind", "ware = force A006\noffer = 0 5\n", false, {}},
        {"no code", "ware = weapon\noffer = 0 5\n", false, {}},
        {"no ware", "offer = 0 5\n", false, {}},
        {"a ware the catalog does not sell", "ware = spray E999\noffer = 0 5\n", false, {}},
        {"a special edition", "ware = weapon S013\noffer = 0 5\n", false, {}},
        {"the catalog's own sale",
         "ware = spray E131\noffer = 1 300\noffer = 7 1500\n"
         "offer = 30 5000\n",
         false,
         {}},
    };
    for (const auto& r : rows) {
        const ShopConfig c = read_ok(std::string("[entry]\n") + r.section);
        if (!r.kept) {
            EXPECT_TRUE(c.entries.empty()) << r.what;
            continue;
        }
        // ASSERT, because the next line indexes the list and must not run on an empty one.
        ASSERT_EQ(c.entries.size(), 1u) << r.what;
        EXPECT_EQ(c.entries[0], r.entry) << r.what;
    }
}

TEST(ShopFile, PrizeLines)
{
    const uint16_t m4 = weapon_id("A006");
    // The fields are kind, code, days, lowest, highest and weight; missing ones read as 0 and
    // extra ones are ignored. A bare "spray" therefore becomes {prize_spray, 0, 1, 0, 0, 1}, days
    // and weight being raised to 1. "-" is accepted for a spray but drops a weapon or boost, which
    // need a real item. Coin and sp ignore the code and the days, and a highest amount below the
    // lowest is raised to it: "5 1" becomes 5 to 5.
    const struct {
        const char* line;
        bool kept;
        CapsulePrize prize;
    } rows[] = {
        {"spray - 0 0 0 0", true, {prize_spray, 0, 1, 0, 0, 1}},
        {"spray E381 7 0 0 4", true, {prize_spray, 16, 7, 0, 0, 4}},
        {"spray", true, {prize_spray, 0, 1, 0, 0, 1}},
        {"SPRAY e999 1 0 0 1", false, {}},
        {"weapon - 30 0 0 5", false, {}},
        {"weapon", false, {}},
        {"weapon a006 30 0 0 5", true, {prize_weapon, m4, 30, 0, 0, 5}},
        {"weapon A006 0 0 0 5000", true, {prize_weapon, m4, 0, 0, 0, 1000}},
        {"weapon S013 0 0 0 1", false, {}}, // a special edition is never given
        {"weapon A006 -1 0 0 1", true, {prize_weapon, m4, 365, 0, 0, 1}},
        {"boost E1028 0 0 0 1", true, {prize_boost, 1028, 1, 0, 0, 1}},
        {"boost - 1 0 0 1", false, {}},
        {"boost E1017 1 0 0 1", false, {}}, // a one-use item is no boost
        {"coin x 0 5 1 3", true, {prize_coin, 0, 0, 5, 5, 3}},
        {"coin - 0 0 500 1", true, {prize_coin, 0, 0, 1, 100, 1}},
        {"sp - 30 4294967296 5 2", true, {prize_sp, 0, 0, 1000000, 1000000, 2}},
        {"Sp whatever 1 100 200 1 more fields", true, {prize_sp, 0, 0, 100, 200, 1}},
        {"gold - 0 0 0 1", false, {}},
        {"", false, {}},
    };
    for (const auto& r : rows) {
        const ShopConfig c = read_ok(std::string("[capsule]\nid = 1\nprize = ") + r.line + "\n");
        ASSERT_EQ(c.capsules.size(), 1u);
        if (!r.kept) {
            EXPECT_TRUE(c.capsules[0].prizes.empty()) << r.line;
            continue;
        }
        ASSERT_EQ(c.capsules[0].prizes.size(), 1u) << r.line;
        EXPECT_EQ(c.capsules[0].prizes[0], r.prize) << r.line;
    }
}

// Fresh ids continue from the largest one in the list. The ids read are 4464, 0, 4464 and one that
// counts as unset (-5), so the second capsule gets 4465, the third, a repeat, gets 4466 and the
// last 4467. Ids don't follow parse_count: 0x10 gives the bag id 16, where parse_count would stop
// at the x and return 0.
TEST(ShopFile, CapsuleFields)
{
    const ShopConfig c = read_ok("[capsule]\nid = 70000\ncoins = 0\n"
                                 "[capsule]\nid = 0\ncoins = 99\nlisted = false\nprice = 50\n"
                                 "[capsule]\nid = 70000\nname = " +
                                 std::string(60, 'n') +
                                 "\npicture = \"  pic.bmp\"\n"
                                 "[capsule]\nid = -5\ncoins = x\n"
                                 "[bag]\nid = 0x10\nprice = -3\n");
    ASSERT_EQ(c.capsules.size(), 4u);
    EXPECT_EQ(c.capsules[0].id, 4464); // the low 16 bits of 70000
    EXPECT_EQ(c.capsules[0].coins, 1);
    EXPECT_EQ(c.capsules[1].id, 4465);
    EXPECT_EQ(c.capsules[1].coins, 20);
    EXPECT_FALSE(c.capsules[1].listed);
    EXPECT_EQ(c.capsules[1].price, 0u); // capsules carry no price
    EXPECT_EQ(c.capsules[2].id, 4466);
    EXPECT_EQ(c.capsules[2].name, std::string(40, 'n'));
    EXPECT_EQ(c.capsules[2].picture, "pic.bmp");
    EXPECT_EQ(c.capsules[3].id, 4467);
    EXPECT_EQ(c.capsules[3].coins, 1);
    ASSERT_EQ(c.bags.size(), 1u);
    EXPECT_EQ(c.bags[0].id, 16);
    EXPECT_EQ(c.bags[0].price, 10000000u);
}

// An unknown section must swallow its own keys: the coin_price under [extra] may not overwrite the
// 9 set at the top. The stray price key in the entry must not harm the offer after it.
TEST(ShopFile, UnknownSectionsAndKeysAreIgnored)
{
    const ShopConfig c = read_ok("colour = red\ncoin_price = 9\n[extra]\ncoin_price = 1\n"
                                 "[entry]\nware = force delta\nprice = 1\noffer = 0 7\n");
    EXPECT_EQ(c.coin_price, 9u);
    ASSERT_EQ(c.entries.size(), 1u);
    EXPECT_EQ(c.entries[0].offers, (Offers{{0, 7}}));
}

TEST(ShopFile, AHundredThousandEntriesKeepEveryGoodOne)
{
    // Every sellable spray and force once with a fresh price, then repeats,
    // bad kinds and bad codes, to 100,000 sections.
    std::string text = "coin_price = 4000\n";
    size_t sections = 0;
    // Counts each section as it is added; the filling loop below ends on this count and also picks
    // its next case by it.
    auto add = [&](const std::string& body) {
        text += "[entry]\n" + body;
        ++sections;
    };
    // Prices run from 11 to 26 for sprays and from 101 to 111 for forces. None is the catalog's
    // own sale, so normalise keeps all 16 + 11 = 27 entries, and each price tells which section it
    // came from.
    for (int s = 1; s <= 16; ++s)
        add(eng::format("ware = spray %s\noffer = 0 %d\n", spray_by_id(s)->code, 10 + s));
    for (int f = 1; f <= 11; ++f)
        add(eng::format("ware = force %s\noffer = 0 %d\n", force_by_id(f)->code, 100 + f));
    while (sections < 100000) {
        switch (sections % 4) {
        case 0:
            add("ware = spray E131\noffer = 0 1\n");
            break;
        case 1:
            add("ware = rocket E131\noffer = 0 1\n");
            break;
        case 2:
            add("ware = weapon NOPE\noffer = 0 1\n");
            break;
        case 3:
            add("ware = force delta\noffer = 0 2\n");
            break;
        }
    }
    // Placed after all the entries, so finding it proves that the reader got to the end of the
    // text.
    text += "[capsule]\nid = 3\nname = Last\n";
    const ShopConfig c = read_ok(text);
    ASSERT_EQ(c.entries.size(), 27u);
    for (int s = 1; s <= 16; ++s) {
        EXPECT_EQ(c.entries[s - 1].item, s);
        EXPECT_EQ(c.entries[s - 1].offers, (Offers{{0, uint32_t(10 + s)}}));
    }
    EXPECT_EQ(c.entries[26].kind, shop_force);
    EXPECT_EQ(c.entries[26].offers, (Offers{{0, 111}}));
    EXPECT_EQ(c.coin_price, 4000u);
    ASSERT_EQ(c.capsules.size(), 1u);
    EXPECT_EQ(c.capsules[0].name, "Last");
}

TEST(ShopFile, SkippedLinesAreLoggedAndTheLogIsBounded)
{
    std::mutex m;
    std::vector<std::string> lines;
    // The sink gets every log message of the process, so it keeps only the shop's lines of level 2
    // and takes a lock in case another thread logs meanwhile.
    eng::set_log_sink([&](int level, const std::string& text) {
        std::lock_guard lock(m);
        if (level == 2 && text.starts_with("Shop: ")) lines.push_back(text);
    });
    std::string text = "[entry]\nware = sword A006\n[capsule]\nid = 1\nprize = gold - 1 1 1 1\n";
    for (int i = 0; i < 100; ++i)
        text += "[entry]\nware = weapon Z999\n";
    for (int i = 0; i < 40; ++i)
        text += "[capsule]\n";
    const ShopConfig c = read_ok(text);
    // The sink refers to the local mutex and vector, so it is removed before the ASSERT below can
    // end the test and destroy them.
    eng::set_log_sink(nullptr);
    EXPECT_EQ(c.capsules.size(), 32u);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Shop: [entry] at line 1: a ware of the kind \"sword\" is skipped");
    EXPECT_EQ(lines[1], "Shop: [entry] at line 6: the ware \"weapon Z999\" is skipped");
    EXPECT_LE(lines.size(), 23u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Shop: 82 more lines were skipped"),
              lines.end());
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "Shop: only the first 32 of 41 capsules are kept"),
        lines.end());
}

// Gives the test that touches the pack registry its own suite, on top of the registry's fixture.
class ShopFilePacks : public pack::RegistryTest {};

TEST_F(ShopFilePacks, PackWaresAreWrittenButNotReadBack)
{
    WeaponInfo w;
    w.id = 0x8000;
    w.item_code = "P001";
    w.code = "x:p:rifle";
    w.name = "Pack Rifle";
    w.price = 1000;
    // Registered before normalise runs below, since normalise drops entries and prizes whose
    // weapon it cannot find.
    pack::registry().weapons.push_back(w);

    ShopConfig c = normalised_defaults();
    c.capsules.resize(1);
    c.entries.push_back({shop_weapon, 0x8000, true, {{0, 5}}, true});
    c.capsules[0].prizes.push_back({prize_weapon, 0x8000, 0, 0, 0, 1});
    c.normalise();
    ASSERT_EQ(c.entries.size(), 1u);
    // Eight built-in prizes plus the pack weapon. After reading, only the eight are left, because
    // the code P001 isn't accepted from text.
    ASSERT_EQ(c.capsules[0].prizes.size(), 9u);
    const std::string text = c.to_text();
    EXPECT_NE(text.find("ware = weapon P001\r\nname = Pack Rifle\r\n"), std::string::npos);
    EXPECT_NE(text.find("prize = weapon P001 0 0 0 1\r\n"), std::string::npos);

    const ShopConfig back = read_ok(text);
    EXPECT_TRUE(back.entries.empty());
    EXPECT_EQ(back.capsules[0].prizes.size(), 8u);
}

// Writes a configuration that was never normalised, to show that to_text copes with ids and kinds
// outside the tables: such entries are left out.
TEST(ShopFile, EntriesOfNoWareAreNotWritten)
{
    ShopConfig c = normalised_defaults();
    c.capsules.clear();
    c.entries.push_back({shop_spray, 40, true, {{0, 5}}, true}); // not normalised
    c.entries.push_back({7, 1, true, {{0, 5}}, true});
    // Both prizes name items that don't exist, so their code is empty and two blanks stand in a
    // row, unlike the "-" written for item 0.
    c.bags.push_back(
        {1, "B", "p", 1, true, {{9, 0x7FFF, 0, 0, 0, 1}, {prize_spray, 99, 1, 0, 0, 1}}, 1});
    const std::string text = c.to_text();
    EXPECT_EQ(text.find("[entry]\r\n"), std::string::npos);
    // Kinds a normalised configuration never holds are still written readably.
    EXPECT_NE(text.find("prize = weapon  0 0 0 1\r\nprize = spray  1 0 0 1\r\n"),
              std::string::npos);
}

// The rules every count in the file rests on: leading blanks are skipped, digits are read in base
// 10 up to the first other character, and too large a number stops at 4294967295 instead of
// wrapping. So "010" is 10, "0x1F" is 0 and "3.9" is 3. -1 comes out as the largest value, which
// the later clamping then treats as too high.
TEST(ShopFileFields, ParseCount)
{
    const struct {
        const char* text;
        uint32_t value;
    } rows[] = {
        {"0", 0},
        {"42", 42},
        {"  42  ", 42},
        {"+7", 7},
        {"-0", 0},
        {"-1", 4294967295u},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"0x1F", 0},
        {"010", 10},
        {"4294967295", 4294967295u},
        {"4294967296", 4294967295u},
        {"99999999999999999999999", 4294967295u},
        {"\t\r\n5", 5},
        {"3.9", 3},
    };
    for (const auto& r : rows)
        EXPECT_EQ(parse_count(r.text), r.value) << r.text;
}

// The result has exactly as many fields as asked for: missing ones are empty and surplus ones are
// dropped, so callers can index without checking. The fields are views, so the text has to outlive
// them.
TEST(ShopFileFields, SplitFields)
{
    using F = std::vector<std::string_view>;
    EXPECT_EQ(split_fields("a b", 2), (F{"a", "b"}));
    EXPECT_EQ(split_fields("  a \t  b  c d ", 2), (F{"a", "b"}));
    EXPECT_EQ(split_fields("a", 3), (F{"a", "", ""}));
    EXPECT_EQ(split_fields("", 2), (F{"", ""}));
    EXPECT_EQ(split_fields("a\tb\tc", 3), (F{"a", "b", "c"}));
    EXPECT_EQ(split_fields("a b", 0), F{});
}

} // namespace
} // namespace tln
