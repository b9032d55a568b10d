/*
 * Tests the item table and its lookups, the stats and set bonuses of worn parts, the item text,
 * and the horror mode tables. The table tests walk every row to hold counts, names, ids and field
 * ranges steady. The stat tests mostly build small parts by hand and pass a fixed roll, so that
 * random defence becomes exact arithmetic, while others look up real rows by name and force. Pack
 * items are put into the shared registry by a fixture, to show which ids are looked up there.
 */
#include "game/rules/items.h"

#include "game/pack/registry.h"
#include "game/tests/registry_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tln {
namespace {

// The expected names in table order, each listed once although a part has one row for each force
// that can wear it.
const char* const kNames[124] = {
    "Viper Helmet", "Viper Mask", "Viper Pants", "Viper Gloves", "Viper Boots", "Black Dragon Helmet",
    "Black Dragon Vest", "Black Dragon Hand Claw", "Black Dragon Pants", "Black Dragon Tattoo", "Blue Bucket",
    "Snorkel", "Winter Gloves", "Winter Earflaps", "Trooper Hat", "Suit Pants", "X-MAS Tree Hairband",
    "X-MAS Sock", "Santa cap", "Deer Head", "Santa Backpack", "Santa face", "Santa gloves", "Santa boots",
    "Skull face", "Knife Sheath", "Superbowl Helmet", "Straw Hat", "Training Pants", "Black Armor Helmet",
    "Black Armor Mask", "Black Armor Gloves", "Black Armor Pants", "Black Armor Combat Boots", "Angel Wings",
    "Devil Wings", "Camouflaged Beret", "Tactical Backpack", "Rabbit Hat", "Rabbit gloves", "Rabbit jacket",
    "Rabbit Pouch", "Baseball cap", "Aviator Sunglasses", "WC Beret", "Rabbit Ear", "Scream Mask",
    "Pumpkin Cap", "Red Beret", "Beret", "Gray Beanie", "Officer Chapeau", "Cowboy Hat", "Face Camo",
    "Advanced Sunglasses", "Clan BDU", "Bulletproof Vest", "Advanced tattoo", "Highest Grade tattoo",
    "Special tattoo", "Tactical Gloves", "Holster", "Advanced jungle boots", "Highest jungle boots",
    "Special jungle boots", "Field Mat", "Whisky Canteen", "White Tiger cap", "White Tiger gloves",
    "White Tiger vest", "White Tiger luckybag", "Fashion Goggle", "Water Canteen", "Combat Helmet",
    "Love Bandana", "Mid grade jungle boots", "NIJ IIIA Helmet", "NIJ IV Helmet", "NIJ V Helmet",
    "Special Helmet", "Taegeuk face painting", "Pouch", "Red bandana", "Bandana", "Helmet", "Body armor",
    "Gas mask", "Balaclava", "Tactical knee pads", "Special camouflage face", "Jungle boots", "Sunglasses",
    "Mid class sunglasses", "Tactical vest", "Boonie hat", "S-10 Gas mask", "Magazine pouch",
    "Korean Marine 8 sided cap", "X Harness", "jacket xband", "BDU pants", "Battle cap",
    "Night Vision Goggles", "Headset", "Bulletproof Leg armor", "Rolled up sleeves", "blackdevil",
    "Urban Boots", "Codename Change (U)", "Colored Codename", "Fake Rank Mark", "CrossHair",
    "Prevent Team Kill", "Points X2", "Headshot Points +5%", "Holy Bless", "Quick weapon Switch",
    "Special Package 30d", "Special Package", "Double UP", "Reset KillDeath Rate", "Reset Victory Rates",
    "Reset DesertionTK Rate", "Colored Clanname",
};

// A part's name repeats across forces, so name and force together pick the row. The result points
// into the table itself and is null when that force has no such part.
const ItemInfo* part_named(std::string_view name, uint8_t force) {
    for (const ItemInfo& item : items())
        if (item.name == name && item.force == force && !item.usable) return &item;
    return nullptr;
}

// Stands in for the random source: 0 gives a part's low value, 1 its high value and 0.5 the
// middle.
RollFn fixed_roll(float r) {
    return [r] { return r; };
}

// [SECTION] The table

TEST(ItemTable, HoldsTheCountsAndTheFirstRow) {
    const auto table = items();
    ASSERT_EQ(table.size(), 938u);
    size_t parts = 0, usable = 0;
    // The conditional picks one of the two counters itself, not its value, so the increment lands
    // on the right one.
    for (const ItemInfo& item : table) (item.usable ? usable : parts)++;
    EXPECT_EQ(parts, 922u);
    EXPECT_EQ(usable, 16u);
    EXPECT_EQ(table[0].id, 22795);
    EXPECT_STREQ(table[0].name, "Viper Helmet");
    EXPECT_EQ(table[0].force, 5);
}

TEST(ItemTable, HoldsExactlyTheCatalogueNamesInTheirOrder) {
    // Repeats are dropped only when they follow each other. A name whose rows were split up would
    // appear twice here and break the count of 124.
    std::vector<std::string> seen;
    for (const ItemInfo& item : items())
        if (seen.empty() || seen.back() != item.name) seen.push_back(item.name);
    ASSERT_EQ(seen.size(), 124u);
    for (size_t i = 0; i < 124; ++i) EXPECT_EQ(seen[i], kNames[i]) << i;
}

TEST(ItemTable, PartsBelongToForcesOneToElevenWithinTheirCounts) {
    std::map<int, int> per_force;
    std::set<std::pair<std::string, int>> name_force;
    const std::set<std::string> slots = {"Head", "Face", "Arms", "Accessory", "Feet", "Legs", "Torso"};
    for (const ItemInfo& item : items()) {
        // Usable items belong to no force, which is stored as 255, and have no slot. They leave
        // the loop here, before the checks for parts, which they would fail.
        if (item.usable) {
            EXPECT_EQ(item.force, 255) << item.name;
            EXPECT_STREQ(item.slot, "") << item.name;
            EXPECT_EQ(item.code[0], 'E') << item.name;
            continue;
        }
        EXPECT_GE(item.force, 1) << item.name;
        EXPECT_LE(item.force, 11) << item.name;
        EXPECT_EQ(item.function, 0) << item.name;
        EXPECT_EQ(item.code[0], 'B') << item.name;
        EXPECT_TRUE(slots.count(item.slot)) << item.name;
        // The insert reports false when the pair is already there, so no force may have two parts
        // of the same name. Looking a part up by name and force depends on this.
        EXPECT_TRUE(name_force.insert({item.name, item.force}).second) << "twice: " << item.name;
        per_force[item.force]++;
    }
    // With forces limited to 1 to 11 above, eleven keys mean that each of them has parts.
    ASSERT_EQ(per_force.size(), 11u);
    for (auto [force, count] : per_force) {
        EXPECT_GE(count, 66) << force;
        EXPECT_LE(count, 88) << force;
    }
}

TEST(ItemTable, IdsAreUniqueBuiltInAndFoundThroughTheIndex) {
    std::set<uint16_t> ids;
    std::set<std::string> codes;
    for (const ItemInfo& item : items()) {
        // Id 0 is kept free because it stands for no item in worn lists and lookups.
        EXPECT_GE(item.id, 1);
        EXPECT_LE(item.id, 22906);
        EXPECT_TRUE(ids.insert(item.id).second) << item.id;
        EXPECT_TRUE(codes.insert(item.code).second) << item.code;
        // Addresses are compared, not contents: the lookup has to return the table row itself.
        EXPECT_EQ(item_by_id(item.id), &item);
    }
}

TEST(ItemTable, KeepsTheFixedStatsOfNamedParts) {
    for (const ItemInfo& item : items()) {
        const std::string name = item.name;
        // Exactly two part names give clan points, and both wings halve falling damage. All other
        // rows must hold 0 in these fields.
        const bool clan = name == "Camouflaged Beret" || name == "Tactical Backpack";
        EXPECT_EQ(item.clan_point, clan ? 2 : 0) << name;
        const bool wings = name == "Angel Wings" || name == "Devil Wings";
        EXPECT_EQ(item.fall_percent, wings ? -50 : 0) << name;
        // A least rank of 0 means that none is needed; otherwise it lies between 5 and 45.
        EXPECT_TRUE(item.min_rank == 0 || (item.min_rank >= 5 && item.min_rank <= 45)) << name;
    }
}

TEST(ItemTable, UsableItemsCarryTheirFunctions) {
    // Sixteen names share fifteen functions, since both special packages use 15.
    const std::map<std::string, int> function = {
        {"Points X2", 1}, {"Double UP", 2}, {"Quick weapon Switch", 3}, {"Headshot Points +5%", 4},
        {"Colored Codename", 5}, {"Colored Clanname", 6}, {"Fake Rank Mark", 7}, {"CrossHair", 8},
        {"Prevent Team Kill", 9}, {"Holy Bless", 10}, {"Codename Change (U)", 11},
        {"Reset KillDeath Rate", 12}, {"Reset Victory Rates", 13}, {"Reset DesertionTK Rate", 14},
        {"Special Package", 15}, {"Special Package 30d", 15},
    };
    int seen = 0;
    for (const ItemInfo& item : items()) {
        if (!item.usable) continue;
        // The fatal check comes first because at() throws on a missing name, which would hide
        // which item caused it.
        ASSERT_TRUE(function.count(item.name)) << item.name;
        EXPECT_EQ(item.function, function.at(item.name)) << item.name;
        ++seen;
    }
    EXPECT_EQ(seen, 16);
    // The boost prize of the capsules looks for this one by its code.
    const ItemInfo* double_up = nullptr;
    for (const ItemInfo& item : items())
        if (std::string_view(item.name) == "Double UP") double_up = &item;
    ASSERT_NE(double_up, nullptr);
    EXPECT_STREQ(double_up->code, "E1028");
    // The first offer must run for a number of days, so it cannot be an unused entry.
    EXPECT_GT(double_up->offers[0].days, 0);
}

TEST(ItemLookup, ZeroAndUnknownIdsAreNullAndPackIdsAskTheRegistry) {
    EXPECT_EQ(item_by_id(0), nullptr);
    EXPECT_EQ(item_by_id(22906), nullptr);
    // The last id below the pack range, which begins at 0xC000.
    EXPECT_EQ(item_by_id(0xBFFF), nullptr);
    // The registry holds no pack items here.
    EXPECT_EQ(item_by_id(0xC001), nullptr);
    const ItemInfo* first = item_by_id(22795);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "Viper Helmet");
    EXPECT_EQ(first->force, 5);
}

struct PackItemsFixture : pack::RegistryTest {
    void SetUp() override {
        auto& items = pack::registry().items;
        // Two of these ids lie outside the pack range on purpose, and one inside it appears twice.
        // The names count up from 0, so the two records with 0xC001 are "Pack hat 2" and "Pack hat
        // 3".
        for (uint16_t id : {uint16_t(0), uint16_t(0xBFFF), uint16_t(0xC001), uint16_t(0xC001)}) {
            pack::PackItem p;
            p.info.id = id;
            p.name = "Pack hat " + std::to_string(items.size());
            items.push_back(std::move(p));
        }
        // The record's texts point into its own strings once they stop moving.
        for (pack::PackItem& p : items) p.info.name = p.name.c_str();
    }
};

TEST_F(PackItemsFixture, OnlyIdsFromC000AskTheRegistry) {
    const ItemInfo* got = item_by_id(0xC001);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got->name, "Pack hat 2"); // the first with that id
    // The id is in the pack range but no record has it, which gives null just as an unknown
    // built-in id does.
    EXPECT_EQ(item_by_id(0xC002), nullptr);
    EXPECT_EQ(item_by_id(0), nullptr);
    // A record with this id is in the registry, yet the lookup stays null because ids below 0xC000
    // are not asked for there.
    EXPECT_EQ(item_by_id(0xBFFF), nullptr);
    EXPECT_STREQ(item_by_id(22795)->name, "Viper Helmet");
}

TEST(ItemRules, ProvidesAndNameColours) {
    // Function 15 also provides others, here 1 and 3, but not 5. An ordinary function provides
    // itself only.
    EXPECT_TRUE(item_provides(15, 3));
    EXPECT_TRUE(item_provides(15, 1));
    EXPECT_FALSE(item_provides(15, 5));
    EXPECT_TRUE(item_provides(5, 5));
    EXPECT_FALSE(item_provides(1, 2));
    EXPECT_STREQ(name_color_name(0), "Plain");
    EXPECT_STREQ(name_color_name(4), "Orange");
    EXPECT_STREQ(name_color_name(8), "White");
    // Colours past the last one fall back to "Plain".
    EXPECT_STREQ(name_color_name(9), "Plain");
}

TEST(ItemRules, ByteExactPrefixAndSuffix) {
    EXPECT_TRUE(ends_with("f05_cap_tiger", "_tiger"));
    EXPECT_FALSE(ends_with("f05_cap_TIGER", "_tiger"));
    // The text is shorter than the suffix, so the length has to be compared before a start
    // position is worked out by subtraction.
    EXPECT_FALSE(ends_with("iger", "_tiger"));
    EXPECT_TRUE(starts_with("Santa cap", "Santa "));
    EXPECT_FALSE(starts_with("santa cap", "Santa "));
    EXPECT_TRUE(starts_with("x", ""));
}

// [SECTION] Worn parts

ItemInfo part_with(Defense which, float cap, float low, float high) {
    // Builds a part with one defence filled in, so the other two must come out as 0. The three
    // numbers are stored as cap, low and high, in percent.
    ItemInfo p;
    p.usable = 0;
    p.force = 1;
    float* d = which == Defense::head ? p.head_defense : which == Defense::upper ? p.upper_defense : p.lower_defense;
    d[0] = cap;
    d[1] = low;
    d[2] = high;
    return p;
}

TEST(WornParts, RolledDefenceIsLimitedByTheLargestCap) {
    const ItemInfo a = part_with(Defense::head, 10, 5, 8), b = part_with(Defense::head, 10, 5, 8);
    const ItemInfo* both[] = {&a, &b};
    // Both parts roll their high, 8 + 8 = 16, which the cap of 10 cuts. Caps are not added up, or
    // the result would be 0.16.
    EXPECT_FLOAT_EQ(sum_part_stat(both, Defense::head, fixed_roll(1)), 0.10f);
    EXPECT_FLOAT_EQ(sum_part_stat(both, Defense::head, fixed_roll(0)), 0.10f); // 5 + 5 = 10
    const ItemInfo* one[] = {&a};
    // Half way between 5 and 8 is 6.5, returned as the fraction 0.065.
    EXPECT_FLOAT_EQ(sum_part_stat(one, Defense::head, fixed_roll(0.5f)), 0.065f);
    EXPECT_FLOAT_EQ(sum_part_stat(one, Defense::upper, fixed_roll(1)), 0.0f);

    // A cap of 0 means no defence at all, not an unlimited one.
    const ItemInfo capless = part_with(Defense::head, 0, 5, 8);
    const ItemInfo* no_cap[] = {&capless};
    EXPECT_FLOAT_EQ(sum_part_stat(no_cap, Defense::head, fixed_roll(1)), 0.0f);
}

TEST(WornParts, RolledDefenceNeverPassesNinetyPercent) {
    // The sum 70 + 70 = 140 is below the cap of 200, so only the overall limit of 90 percent can
    // bring it down to 0.9.
    const ItemInfo big = part_with(Defense::lower, 200, 60, 70);
    const ItemInfo* two[] = {&big, &big};
    EXPECT_FLOAT_EQ(sum_part_stat(two, Defense::lower, fixed_roll(1)), 0.9f);
    // The high of 1 lets this part roll, and the roll of 0 picks its low of -50. The result stops
    // at 0 instead of turning negative.
    const ItemInfo negative = part_with(Defense::lower, 10, -50, 1);
    const ItemInfo* neg[] = {&negative};
    EXPECT_FLOAT_EQ(sum_part_stat(neg, Defense::lower, fixed_roll(0)), 0.0f);
}

TEST(WornParts, RollsOncePerRollingPart) {
    const ItemInfo a = part_with(Defense::upper, 30, 0, 10), b = part_with(Defense::upper, 30, 0, 10);
    // Its high is 0, so it must not use up a roll. If it did, b would no longer get the second
    // number.
    const ItemInfo none = part_with(Defense::upper, 30, 0, 0);
    const ItemInfo* parts[] = {&a, &none, &b};
    int calls = 0;
    // There is one number for each expected call. The result is 0.2 * 10 + 0.6 * 10 = 8 percent.
    float rolls[] = {0.2f, 0.6f};
    const float got = sum_part_stat(parts, Defense::upper, [&] { return rolls[calls++]; });
    EXPECT_EQ(calls, 2);
    EXPECT_FLOAT_EQ(got, 0.08f);
}

TEST(WornParts, SumsAddHighsAndKeepTheSmallestFall) {
    ItemInfo a = part_with(Defense::head, 10, 5, 8), b = part_with(Defense::head, 12, 1, 2);
    a.speed = 0.2f;
    b.speed = -0.5f;
    a.special_point[2] = 3;
    b.special_point[2] = 2;
    a.clan_point = 2;
    b.clan_point = 1;
    a.fall_percent = -50;
    b.fall_percent = 20;
    const ItemInfo* parts[] = {&a, &b};
    const PartStats s = sum_part_stats(parts);
    // Speeds are added with their signs, 0.2 - 0.5.
    EXPECT_FLOAT_EQ(s.speed, -0.3f);
    EXPECT_FLOAT_EQ(s.head_defense, 10.0f); // min(largest cap 12, 8 + 2)
    EXPECT_FLOAT_EQ(s.upper_defense, 0.0f);
    // Unlike the rolled values, these sums stay in percent: 3 + 2 gives 5, not 0.05.
    EXPECT_FLOAT_EQ(s.special_point, 5.0f);
    EXPECT_EQ(s.clan_point, 3);
    EXPECT_EQ(s.fall_percent, -50);

    const ItemInfo* only_b[] = {&b};
    EXPECT_EQ(sum_part_stats(only_b).fall_percent, 0); // none below 0
    // Wearing nothing is allowed and gives plain zeros.
    EXPECT_FLOAT_EQ(sum_part_stats(std::span<const ItemInfo* const>{}).speed, 0.0f);
}

// The sums, unlike the roll, do not pass over parts whose high is 0 or below.
TEST(WornParts, SumsTakeTheCapAndHighOfEveryCountedPart) {
    const ItemInfo a = part_with(Defense::head, 10, 5, 8), b = part_with(Defense::head, 10, 5, 8);
    // Adds no defence but raises the largest cap from 10 to 20. Without it, the two highs of 8
    // would be cut to 10.
    const ItemInfo wide_cap = part_with(Defense::head, 20, 0, 0);
    const ItemInfo* capped_by_zero_high[] = {&a, &b, &wide_cap};
    EXPECT_FLOAT_EQ(sum_part_stats(capped_by_zero_high).head_defense, 16.0f); // min(20, 8 + 8 + 0)

    const ItemInfo lowering = part_with(Defense::head, 10, 0, -3);
    const ItemInfo* with_negative_high[] = {&a, &lowering};
    EXPECT_FLOAT_EQ(sum_part_stats(with_negative_high).head_defense, 5.0f); // min(10, 8 - 3)
}

TEST(WornParts, CountOnlyExistingPartsOfTheGivenForce) {
    // The wings are known by their falling damage and the helmet by its head defence, so each
    // result shows which part was counted.
    const ItemInfo* wings5 = part_named("Angel Wings", 5);
    const ItemInfo* helmet5 = part_named("Viper Helmet", 5);
    ASSERT_NE(wings5, nullptr);
    ASSERT_NE(helmet5, nullptr);
    uint16_t points_x2 = 0;
    for (const ItemInfo& item : items())
        if (std::string_view(item.name) == "Points X2") points_x2 = item.id;
    // Besides two parts of force 5, the list holds the empty id 0, an id without a row and a
    // usable item. These three must be passed over without disturbing the sums.
    const std::vector<uint16_t> worn = {wings5->id, helmet5->id, 0, 22906, points_x2};
    const PartStats for5 = sum_part_stats(worn, 5);
    EXPECT_EQ(for5.fall_percent, -50);
    // The helmet is the only source of head defence here, so the sum is its high value, cut by its
    // own cap.
    EXPECT_FLOAT_EQ(for5.head_defense, std::min(helmet5->head_defense[0], helmet5->head_defense[2]));
    // The same list counts for nothing under another force, since both parts belong to force 5.
    const PartStats for6 = sum_part_stats(worn, 6);
    EXPECT_EQ(for6.fall_percent, 0);
    EXPECT_FLOAT_EQ(for6.head_defense, 0.0f);
    EXPECT_FLOAT_EQ(sum_part_stat(worn, 6, Defense::head, fixed_roll(1)), 0.0f);
    EXPECT_GT(sum_part_stat(worn, 5, Defense::head, fixed_roll(1)), 0.0f);
}

TEST(WornParts, SpecialPointRollHasNoCap) {
    // Takes the backpack of force 1 if there is one and that of force 2 otherwise; the test needs
    // any one of them.
    const ItemInfo* bag = part_named("Tactical Backpack", part_named("Tactical Backpack", 1) ? 1 : 2);
    ASSERT_NE(bag, nullptr);
    ASSERT_GT(bag->special_point[2], 0.0f);
    // The same id twenty times counts as twenty parts, because duplicates are not merged. That
    // drives the sum past the cap, which the last check compares in percent.
    const std::vector<uint16_t> worn(20, bag->id);
    const float got = sum_special_point_stat(worn, bag->force, fixed_roll(1));
    EXPECT_FLOAT_EQ(got, 20 * bag->special_point[2] / 100.0f);
    EXPECT_GT(got * 100, bag->special_point[0]);
}

// [SECTION] Sets

TEST(ItemSets, RowsAndOutOfRange) {
    EXPECT_STREQ(set_info(1).name, "Viper");
    EXPECT_EQ(set_info(1).xp_bonus, 100u);
    EXPECT_EQ(set_info(3).xp_bonus, 50u);
    EXPECT_STREQ(set_info(5).name, "Santa");
    // A set number without a row gives an empty name and no bonus, so callers can read the result
    // without a check.
    EXPECT_STREQ(set_info(7).name, "");
    EXPECT_EQ(set_info(7).xp_bonus, 0u);
}

TEST(ItemSets, SetOfAPartFollowsModelThenName) {
    struct Case {
        const char* model;
        const char* name;
        int set;
    } cases[] = {
        {"F05_VIPERSET_HELMET", "x", 1}, {"blackdragonset_vest", "x", 2}, {"a_rabbitset", "x", 4},
        {"cap_tiger", "x", 3},          {"cap_TIGER", "x", 3},           {"cap", "Santa cap", 5},
        {"cap", "Santacap", 0},         {"viperset_tiger", "Santa x", 1},
    };
    for (const Case& c : cases) {
        ItemInfo item;
        item.model = c.model;
        item.name = c.name;
        EXPECT_EQ(set_of_item(item), c.set) << c.model << " " << c.name;
    }
    // A usable item belongs to no set, even when its model carries a set marker.
    ItemInfo usable;
    usable.usable = 1;
    usable.model = "viperset";
    EXPECT_EQ(set_of_item(usable), 0);
}

TEST(ItemSets, WholeViperSetOfItsForceGivesTheBonus) {
    const char* viper[] = {"Viper Helmet", "Viper Mask", "Viper Pants", "Viper Gloves", "Viper Boots"};
    std::vector<uint16_t> worn;
    for (const char* n : viper) {
        const ItemInfo* p = part_named(n, 5);
        ASSERT_NE(p, nullptr) << n;
        worn.push_back(p->id);
    }
    // The result is the number of the completed set, here 1, and 0 when no set is whole.
    EXPECT_EQ(set_bonus(worn, 5), 1);
    EXPECT_EQ(set_bonus(worn, 6), 0);

    std::vector<uint16_t> four(worn.begin(), worn.end() - 1);
    EXPECT_EQ(set_bonus(four, 5), 0);

    // Five Viper parts are worn again, but the boots are those of force 6. They do not count for
    // force 5, so the set stays one part short.
    const ItemInfo* other_boots = part_named("Viper Boots", 6);
    ASSERT_NE(other_boots, nullptr);
    four.push_back(other_boots->id);
    EXPECT_EQ(set_bonus(four, 5), 0);
}

TEST(ItemSets, EverySetIsWholeForEachForceThatWearsIt) {
    for (int set = 1; set <= 5; ++set) {
        std::map<int, std::vector<uint16_t>> by_force;
        // Usable items have set 0 and so never match here, which keeps their force value of 255
        // out of the map.
        for (const ItemInfo& item : items())
            if (set_of_item(item) == set) by_force[item.force].push_back(item.id);
        ASSERT_FALSE(by_force.empty()) << set;
        for (auto& [force, ids] : by_force) {
            // A lower limit on the size keeps a force with one or two stray parts from passing as
            // the owner of a whole set.
            EXPECT_GE(ids.size(), 3u);
            EXPECT_EQ(set_bonus(ids, uint8_t(force)), set) << "set " << set << " force " << force;
        }
    }
}

// [SECTION] Item text

TEST(ItemText, ListsBonusesInOrder) {
    // The upper defence is left at 0 and gets no line in the text. The special point cap of 10 is
    // not printed either, just the range 1-3.
    ItemInfo item;
    item.speed = 0.2f;
    item.special_point[0] = 10;
    item.special_point[1] = 1;
    item.special_point[2] = 3;
    // Low and high are equal here, which prints the single value 5% instead of a range.
    item.head_defense[1] = 5;
    item.head_defense[2] = 5;
    item.lower_defense[1] = 2.5f;
    item.lower_defense[2] = 4;
    item.clan_point = 2;
    item.fall_percent = -50;
    EXPECT_EQ(item_text(item),
              "Moving speed +0.2\nSpecial point +1-3%\nAvoid headshot 5%\nLegs defense 2.5-4%\n"
              "Clan point +2\nFalling damage -50%");
    // An item without bonuses gives an empty text, with no stray line break.
    EXPECT_EQ(item_text(ItemInfo{}), "");
}

TEST(ItemText, RankLineNamesTheRank) {
    ItemInfo item;
    item.min_rank = 5;
    EXPECT_EQ(item_text(item), "Needs the rank of Staff Sergeant");
}

// [SECTION] Horror mode

TEST(HorrorTables, Items) {
    // The first four items are for side 0 and the last three for side 1. Lasting is in seconds,
    // and 0 marks an item that works at once.
    struct Row {
        const char* name;
        int side;
        uint32_t price, lasting;
        const char* icon;
    } rows[] = {
        {"Rebirth", 0, 3000, 0, "ui/texture/icon/ui_icon_zombieitem_rebirth.tga"},
        {"Rescue Kit", 0, 1000, 0, "ui/texture/icon/ui_icon_zombieitem_rescuekit.tga"},
        {"Silver Bullet", 0, 1500, 10, "ui/texture/icon/ui_icon_zombieitem_silverbullet.tga"},
        {"Blind Cleanse", 0, 800, 6, "ui/texture/icon/ui_icon_zombieitem_blindcleanse.tga"},
        {"Blood Sucking", 1, 1500, 10, "ui/texture/icon/ui_icon_zombieitem_bloodsucking.tga"},
        {"Shout of Anger", 1, 1500, 10, "ui/texture/icon/ui_icon_zombieitem_shoutofanger.tga"},
        {"Undead Speed Up", 1, 1000, 7, "ui/texture/icon/ui_icon_zombieitem_undeadspeedup.tga"},
    };
    for (uint32_t i = 0; i < 7; ++i) {
        const HorrorItemInfo& got = horror_item_info(i);
        EXPECT_STREQ(got.name, rows[i].name);
        EXPECT_EQ(got.side, rows[i].side);
        EXPECT_EQ(got.price, rows[i].price);
        EXPECT_EQ(got.lasting, rows[i].lasting);
        EXPECT_STREQ(got.icon, rows[i].icon);
    }
    EXPECT_STREQ(horror_item_info(1).description, "100 health back, at once.");
    EXPECT_STREQ(horror_item_info(6).description, "An undead's: Super Speed's run for 7 seconds.");
    // The table has seven rows, so index 7 falls back to the first one.
    EXPECT_STREQ(horror_item_info(7).name, "Rebirth");
}

TEST(HorrorTables, SkillsAndClasses) {
    // Skill 0 has an empty name; it stands for no skill.
    EXPECT_STREQ(horror_skill_info(0).name, "");
    EXPECT_STREQ(horror_skill_info(7).name, "Drilling");
    EXPECT_FLOAT_EQ(horror_skill_info(7).duration, 1.2f);
    EXPECT_FLOAT_EQ(horror_skill_info(3).cooldown, 25.0f);
    EXPECT_STREQ(horror_skill_info(10).name, "Snatch");
    // Numbers far past the end give the last skill, unlike the items above, which fall back to the
    // first row.
    EXPECT_STREQ(horror_skill_info(200).name, "Snatch");

    EXPECT_STREQ(horror_class_info(9).name, "Hunter");
    const HorrorClassInfo& driller = horror_class_info(4);
    EXPECT_STREQ(driller.code, "zdriller");
    EXPECT_EQ(driller.health, 1584);
    EXPECT_EQ(driller.claw_damage, 68);
    EXPECT_EQ(driller.least_level, 2);
    // The count is checked with the fatal form because it tells how many entries of the skill list
    // may be read. Those entries are skill numbers: 7 is Drilling, from the skill table above.
    ASSERT_EQ(driller.skill_count, 2);
    EXPECT_EQ(driller.skills[0], 7);
    EXPECT_EQ(driller.skills[1], 3);
    EXPECT_EQ(horror_class_info(1).skill_count, 5);
    EXPECT_FLOAT_EQ(horror_class_info(3).speed, 1.08f);
    // Class 0 is neutral: normal speed and no skills.
    EXPECT_FLOAT_EQ(horror_class_info(0).speed, 1.0f);
    EXPECT_EQ(horror_class_info(0).skill_count, 0);
}

} // namespace
} // namespace tln
