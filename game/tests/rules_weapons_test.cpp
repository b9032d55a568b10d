/*
 * Checks the built-in weapon catalogue against literal values and the lookups that lead into it. A
 * row's numbers come from its class, from a family matched by the end of its code, and from a
 * tuning row keyed by the whole code, and separate tests cover each source. Ids below 0x8000 are
 * built-in rows, while higher ones go to the global pack registry, which the PackRegistry tests
 * fill themselves. The last tests follow old numbers and codes through the legacy tables to a
 * current weapon.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "game/pack/registry.h"
#include "game/rules/weapons.h"
#include "game/tests/registry_fixture.h"

namespace tln {
namespace {

// Returns a reference, so a missing code needs something to refer to: a default record, static so
// that it outlives the call. The test then reports wrong values instead of crashing on null.
const WeaponInfo& by_code(const char* code) {
    const WeaponInfo* w = weapon_by_code(code);
    EXPECT_NE(w, nullptr) << code;
    static const WeaponInfo none;
    return w ? *w : none;
}

TEST(WeaponCatalogue, HoldsEightyTwoRowsInIdOrder) {
    const auto list = weapons();
    // Adding a weapon also means changing the count of tuning rows, the per-class totals and the
    // first unused id, 82, in the tests below.
    ASSERT_EQ(list.size(), 82u);
    // A row's id equals its position, so inserting a row in the middle would renumber all the
    // weapons after it.
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].id, i);

    const WeaponInfo& first = list.front();
    EXPECT_EQ(first.item_code, "A013");
    EXPECT_EQ(first.code, "ak74");
    EXPECT_EQ(first.name, "AK-74");
    EXPECT_EQ(first.weapon_class, class_rifle);
    EXPECT_EQ(first.price, 33000u);

    const WeaponInfo& last = list.back();
    EXPECT_EQ(last.item_code, "S017");
    EXPECT_EQ(last.code, "limited_beretta");
    EXPECT_EQ(last.name, "Ltd. Beretta M92F");
    EXPECT_EQ(last.weapon_class, class_pistol);
    EXPECT_EQ(last.special, 1);
}

// Several rows sit where the class changes, such as ids 17 and 18, 27 and 28, 44 and 45, or 53 and
// 54. A row lost or added further up shifts these pairs and shows up at once.
TEST(WeaponCatalogue, SpotRowsMatchTheTable) {
    struct Row {
        uint16_t id;
        const char* item_code;
        const char* code;
        const char* name;
        int weapon_class;
        uint32_t price;
    };
    const Row rows[] = {
        {10, "A006", "m4a1", "M4A1", 0, 22500},       {17, "A501", "stg44", "STG44", 0, 48000},
        {18, "A018", "k1", "K1", 1, 29000},           {27, "A543", "kriss", "KRISS Super V", 1, 50000},
        {28, "B301", "awp", "AWP", 2, 54000},         {35, "A175", "m200", "CheyTac M200", 2, 58000},
        {38, "A227", "m134", "Gatling Gun", 3, 60000}, {39, "A003", "beretta", "Beretta M92F", 5, 16000},
        {44, "A269", "luger", "Luger", 5, 26000},     {45, "A020", "benellim", "Benelli M1", 4, 38000},
        {49, "A016", "m18", "AN-M8 Smoke", 7, 700},   {53, "A029", "vx", "VX Grenade", 7, 2000},
        {54, "K001", "m9", "M9 Knife", 6, 0},         {64, "K011", "anniv_knife_b", "Anniversary Knife (B)", 6, 24000},
        {65, "S001", "vanguard_ak74", "Vanguard AK74", 0, 0}, {71, "S007", "ak47s", "Gold AK47S", 0, 0},
        {74, "S010", "gold_desperado", "Gold Desperado", 4, 0}, {78, "S014", "gold_mg36", "Gold MG36", 3, 0},
    };
    for (const Row& r : rows) {
        const WeaponInfo* w = weapon_by_id(r.id);
        ASSERT_NE(w, nullptr) << r.id;
        EXPECT_EQ(w->item_code, r.item_code) << r.id;
        EXPECT_EQ(w->code, r.code) << r.id;
        EXPECT_EQ(w->name, r.name) << r.id;
        EXPECT_EQ(w->weapon_class, r.weapon_class) << r.id;
        EXPECT_EQ(w->price, r.price) << r.id;
    }
}

TEST(WeaponCatalogue, KeepsItsInvariants) {
    std::set<std::string> item_codes, codes;
    std::map<int, int> per_class;
    for (const WeaponInfo& w : weapons()) {
        // insert().second is false when the value is already in the set, so a repeated item code
        // or code fails here. Lookups by either text rely on there being one match.
        EXPECT_TRUE(item_codes.insert(w.item_code).second) << w.item_code;
        EXPECT_TRUE(codes.insert(w.code).second) << w.code;
        // Slot and sold are stored in the row but follow from other fields, so they have to be
        // kept in step. m9 is not special, yet its price of 0 makes sold 0.
        EXPECT_EQ(w.slot, weapon_class_slot(w.weapon_class)) << w.code;
        EXPECT_EQ(w.sold, (!w.special && w.price != 0) ? 1 : 0) << w.code;
        // Special weapons fill the end of the table, ids 65 to 81, and have no price. An ordinary
        // weapon added after them would break this rule.
        EXPECT_EQ(w.special, w.id >= 65 ? 1 : 0) << w.code;
        if (w.special) {
            EXPECT_EQ(w.price, 0u) << w.code;
        }
        EXPECT_NE(weapon_tuning(w.code), nullptr) << w.code;
        // Built-in rows leave this field empty.
        EXPECT_TRUE(w.like.empty());
        ++per_class[w.weapon_class];
    }
    // The totals add up to the 82 rows, so moving a weapon to another class changes two of them.
    const std::map<int, int> expected{{0, 29}, {1, 11}, {2, 10}, {3, 4}, {4, 5}, {5, 7}, {6, 11}, {7, 5}};
    EXPECT_EQ(per_class, expected);
}

TEST(WeaponCatalogue, BuildsTheNamedCases) {
    const WeaponInfo& de = by_code("deserteagle");
    EXPECT_FLOAT_EQ(de.damage, 48);
    EXPECT_EQ(de.magazine, 7);
    EXPECT_EQ(de.reserve, 35);
    EXPECT_FLOAT_EQ(de.rpm, 240);

    const WeaponInfo& awp = by_code("awp");
    EXPECT_FLOAT_EQ(awp.damage, 250);
    EXPECT_FLOAT_EQ(awp.leg, 0.35f);
    EXPECT_FLOAT_EQ(awp.zoom, 16);
    EXPECT_EQ(awp.two_step_zoom, 1);
    EXPECT_EQ(awp.image, "scope2.bmp");
    EXPECT_EQ(awp.scoped, 1);

    // A knife has range and damage but no magazine. It is neither sold nor special, so sold being
    // 0 does not imply special.
    const WeaponInfo& m9 = by_code("m9");
    EXPECT_FLOAT_EQ(m9.move_speed, 1.15f);
    EXPECT_FLOAT_EQ(m9.damage, 55);
    EXPECT_FLOAT_EQ(m9.melee_range, 150);
    EXPECT_EQ(m9.magazine, 0);
    EXPECT_EQ(m9.sold, 0);
    EXPECT_EQ(m9.special, 0);

    const WeaponInfo& flash = by_code("flashbang");
    EXPECT_EQ(flash.grenade, grenade_flash);
    // The flashbang does no damage though it has a large radius, so its effect can't be read from
    // damage.
    EXPECT_FLOAT_EQ(flash.damage, 0);
    EXPECT_FLOAT_EQ(flash.blast_radius, 2200);
    EXPECT_FLOAT_EQ(flash.fuse, 1.6f);

    const WeaponInfo& benelli = by_code("benellim");
    EXPECT_EQ(benelli.pellets, 8);
    EXPECT_FLOAT_EQ(benelli.recoil.up, 1.4f);
    EXPECT_EQ(benelli.grip, 7);

    const WeaponInfo& gold_scar = by_code("gold_scar_h");
    EXPECT_FLOAT_EQ(gold_scar.damage, 36);
    EXPECT_FLOAT_EQ(gold_scar.zoom, 6);
    EXPECT_EQ(gold_scar.image, "scope_gold_scar.tga");
    EXPECT_EQ(gold_scar.carried, "cv_a_rifle_gold_scar_h_tw");
}

// Variants share the numbers of the weapon that ends their code: "engraving_ak74" ends in "_ak74"
// and gets 36 damage at 700 rpm like ak74. Members of a class can still differ, as psg1 fires at
// 180 rpm and frf2 at 50.
TEST(WeaponCatalogue, AppliesFamiliesByCodeSuffix) {
    struct Case {
        const char* code;
        float damage;
        float rpm;
    };
    const Case cases[] = {
        {"ak74", 36, 700},         {"engraving_ak74", 36, 700}, {"gold_an94", 36, 700},
        {"black_ak47s", 36, 700},  {"ak47s", 36, 700},          {"evl_scar_h", 36, 700},
        {"galill", 32, 700},       {"gold_galil", 32, 700},     {"m4a1", 32, 780},
        {"cutie_m4a1", 32, 780},   {"g36c", 32, 780},           {"m16", 34, 650},
        {"famas", 32, 900},        {"psg1", 200, 180},          {"engraving_psg1", 200, 180},
        {"gold_dragunov", 230, 180}, {"m110", 200, 180},        {"wa2000", 200, 180},
        {"frf2", 200, 50},         {"m134", 28, 1100},          {"kriss", 25, 1100},
        {"shovel", 65, 90},        {"machete", 55, 120},        {"thompson", 30, 700},
        {"vx", 8, 60},             {"m18", 0, 60},              {"stg44", 38, 550},
    };
    for (const Case& c : cases) {
        const WeaponInfo& w = by_code(c.code);
        EXPECT_FLOAT_EQ(w.damage, c.damage) << c.code;
        EXPECT_FLOAT_EQ(w.rpm, c.rpm) << c.code;
    }
    EXPECT_EQ(by_code("gold_desperado").magazine, 6);
    EXPECT_EQ(by_code("gold_desperado").reserve, 30);
    EXPECT_EQ(by_code("vx").grenade, grenade_gas);
    EXPECT_FLOAT_EQ(by_code("vx").blast_radius, 380);
    EXPECT_FLOAT_EQ(by_code("rgd5").fuse, 1.6f);
    EXPECT_EQ(by_code("m18").grenade, grenade_smoke);
}

// Products such as 0.7f * 0.1f keep the factors in view: ak74 gets a crouch spread of 0.07,
// recovery of 10 * 0.3 = 3 and side recoil of 0.06 * 5 = 0.3. EXPECT_FLOAT_EQ allows a few units
// in the last place, which float products need.
TEST(WeaponCatalogue, TakesSpreadRecoilAndScopeFromTheTuningRow) {
    const WeaponInfo& ak = by_code("ak74");
    EXPECT_FLOAT_EQ(ak.move_speed, 0.85f);
    EXPECT_FLOAT_EQ(ak.spread.stand, 0.1f);
    EXPECT_FLOAT_EQ(ak.spread.crouch, 0.7f * 0.1f);
    EXPECT_FLOAT_EQ(ak.spread.per_shot, 0.35f);
    EXPECT_FLOAT_EQ(ak.spread.max, 5);
    EXPECT_FLOAT_EQ(ak.spread.recover, 10.0f * 0.3f);
    EXPECT_FLOAT_EQ(ak.spread.move, 1.3f);
    EXPECT_FLOAT_EQ(ak.spread.move_rate, 10);
    EXPECT_FLOAT_EQ(ak.spread.run, 1.2f);
    EXPECT_FLOAT_EQ(ak.spread.air, 1.4f);
    EXPECT_FLOAT_EQ(ak.spread.walk, 1);
    EXPECT_FLOAT_EQ(ak.recoil.up, 0.4f);
    EXPECT_FLOAT_EQ(ak.recoil.side, 0.06f * 5);
    EXPECT_FLOAT_EQ(ak.recoil.side_max, 0.5f * 5);
    EXPECT_FLOAT_EQ(ak.recoil.up_max, 5.5f);
    EXPECT_FLOAT_EQ(ak.head, 4);
    EXPECT_FLOAT_EQ(ak.range, 9000);
    EXPECT_EQ(ak.carried, "cv_a_rifle_ak74");
    EXPECT_EQ(ak.scoped, 0);

    // l85a2 shows that the factors differ between weapons: its side recoil stays at 0.06, without
    // the 5 that ak74 gets.
    const WeaponInfo& l85 = by_code("l85a2");
    EXPECT_FLOAT_EQ(l85.spread.walk, 0.8f);
    EXPECT_FLOAT_EQ(l85.spread.move_rate, 10.0f * 0.22f);
    EXPECT_FLOAT_EQ(l85.recoil.side, 0.06f);

    const WeaponInfo& g36 = by_code("g36c");
    EXPECT_FLOAT_EQ(g36.recoil.up, 0.3f);
    EXPECT_FLOAT_EQ(g36.spread.max, 2);

    const WeaponInfo& dsr = by_code("dsr1");
    EXPECT_FLOAT_EQ(dsr.damage, 220);
    EXPECT_FLOAT_EQ(dsr.zoom, 8);
    EXPECT_FLOAT_EQ(dsr.scope.move, 1.7f);
    EXPECT_EQ(dsr.image, "scope_msg90dmr.tga");
    EXPECT_EQ(dsr.carried, "cv_a_sniper_dsr1");
    EXPECT_FLOAT_EQ(dsr.spread.max, 0.15f);  // S above B

    const WeaponInfo& mg36 = by_code("mg36");
    EXPECT_EQ(mg36.scoped, 1);
    EXPECT_FLOAT_EQ(mg36.zoom, 2);
    EXPECT_FLOAT_EQ(mg36.scope.move, 1.2f);
    EXPECT_EQ(mg36.carried, "cv_a_mg_mg36");

    const WeaponInfo& m67 = by_code("m67");
    EXPECT_EQ(m67.carried, "cv_a_hg_m67");
    EXPECT_FLOAT_EQ(m67.move_speed, 1.15f);
    EXPECT_EQ(m67.grenade, grenade_blast);
    EXPECT_FLOAT_EQ(m67.fuse, 2.2f);
    EXPECT_FLOAT_EQ(m67.blast_radius, 450);
    EXPECT_FLOAT_EQ(m67.damage, 120);
    EXPECT_FLOAT_EQ(m67.spread.stand, 0.32f);  // S and B are 0: class spread kept

    const WeaponInfo& sword = by_code("flintlock_sword_m");
    EXPECT_FLOAT_EQ(sword.move_speed, 1.15f);
    EXPECT_EQ(sword.grip, 18);
    EXPECT_TRUE(sword.carried.empty());

    // carried may be empty, so code that uses it has to cope with having no name.
    EXPECT_TRUE(by_code("m134").carried.empty());
    EXPECT_TRUE(by_code("large_scissors").carried.empty());
    EXPECT_EQ(by_code("m870").carried, "cv_a_sg_m870");
    EXPECT_EQ(by_code("glock23").carried, "cv_a_pistol_glock23");
    EXPECT_EQ(by_code("shark_m10").carried, "cv_a_knife_shark_m10");
    // The skin belongs to ak47s alone. black_ak47s ends in the same suffix and shares its damage
    // and rpm, but the skin is not passed on.
    EXPECT_EQ(by_code("ak47s").skin, "cv_a_gold_ak47s");
    EXPECT_TRUE(by_code("black_ak47s").skin.empty());
}

TEST(WeaponCatalogue, TuningRowsCoverEveryWeaponOnce) {
    size_t with_row = 0;
    for (const WeaponInfo& w : weapons()) with_row += weapon_tuning(w.code) != nullptr;
    EXPECT_EQ(with_row, 82u);
    // weapon_by_code ignores case but this lookup does not, so pass it the code stored in a row
    // and not text that someone typed.
    EXPECT_EQ(weapon_tuning("AK74"), nullptr);  // keyed byte for byte
    EXPECT_EQ(weapon_tuning("nothing"), nullptr);
}

// Numbers out of range get a fallback instead of an error: the name "?", the primary slot, or m4a1
// as the default weapon. Class 4, whose default is m870, goes in the secondary slot.
TEST(WeaponNames, ClassesSlotsAndDefaults) {
    EXPECT_STREQ(weapon_class_name(0), "Rifle");
    EXPECT_STREQ(weapon_class_name(3), "Machine Gun");
    EXPECT_STREQ(weapon_class_name(7), "Throwing");
    EXPECT_STREQ(weapon_class_name(8), "?");
    EXPECT_STREQ(weapon_slot_name(1), "Secondary");
    EXPECT_STREQ(weapon_slot_name(3), "Throwing");
    EXPECT_STREQ(weapon_slot_name(4), "?");
    EXPECT_EQ(weapon_class_slot(4), slot_secondary);
    EXPECT_EQ(weapon_class_slot(9), slot_primary);
    const char* defaults[9] = {"m4a1", "mp5", "awp", "m249", "m870", "beretta", "m9", "m67", "m4a1"};
    for (int c = 0; c < 9; ++c) EXPECT_STREQ(default_weapon_code(c), defaults[c]) << c;
}

// The suffix counts only as the whole code or straight after an underscore, so "xak74" fails.
TEST(WeaponCodeMatches, MatchesExactOrUnderscoreSuffix) {
    EXPECT_TRUE(weapon_code_matches("ak74", "ak74"));
    EXPECT_TRUE(weapon_code_matches("gold_ak74", "ak74"));
    EXPECT_TRUE(weapon_code_matches("evl_scar_h", "scar_h"));
    // The table spells these two with one l and with two, so gold_galil can't get its numbers
    // through a match on "galill".
    EXPECT_FALSE(weapon_code_matches("gold_galil", "galill"));
    EXPECT_FALSE(weapon_code_matches("xak74", "ak74"));
    EXPECT_FALSE(weapon_code_matches("AK74", "ak74"));
    // "_ak7" is as long as "ak74", which leaves no room for an underscore in front of the suffix.
    // Equal lengths must therefore mean equal text.
    EXPECT_FALSE(weapon_code_matches("_ak7", "ak74"));
}

class PackRegistry : public pack::RegistryTest {};

TEST_F(PackRegistry, WeaponByIdHandsPackIdsToTheRegistry) {
    // Shows that the id is unknown before the record is added, so the later hit must come from the
    // registry. This needs a registry without leftovers from another test.
    EXPECT_EQ(weapon_by_id(0x8005), nullptr);
    WeaponInfo w;
    w.id = 0x8005;
    w.code = "x:p:rifle";
    pack::registry().weapons.push_back(w);
    const WeaponInfo* found = weapon_by_id(0x8005);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->code, "x:p:rifle");
    EXPECT_EQ(weapon_by_id(0x8006), nullptr);

    // 0xFFFF never names a weapon, even when a record claims it.
    WeaponInfo bogus;
    // The registry now really holds a record with this id, so the null below comes from the id
    // being refused and not from a failed search.
    bogus.id = 0xFFFF;
    pack::registry().weapons.push_back(bogus);
    EXPECT_EQ(weapon_by_id(0xFFFF), nullptr);
    // Text lookups stay with the built-in rows.
    EXPECT_EQ(weapon_by_code("x:p:rifle"), nullptr);
}

TEST_F(PackRegistry, RegistryWeaponTriesItsPositionThenScans) {
    // Ids below 0x8000 are not pack ids and find nothing here.
    EXPECT_EQ(pack::registry_weapon(0x0005), nullptr);
    auto add = [](uint16_t id, const char* code) {
        WeaponInfo w;
        w.id = id;
        w.code = code;
        pack::registry().weapons.push_back(w);
    };
    // The ids are out of place on purpose. 0x8000 points to position 0, which holds 0x8003, so
    // only a scan finds "second". 0x8003 points to position 3, past the end of three records, and
    // the scan returns the earlier of the two duplicates, "first".
    add(0x8003, "first");
    add(0x8000, "second");
    add(0x8003, "third");
    ASSERT_NE(pack::registry_weapon(0x8000), nullptr);
    EXPECT_EQ(pack::registry_weapon(0x8000)->code, "second");
    EXPECT_EQ(pack::registry_weapon(0x8003)->code, "first");
    EXPECT_EQ(pack::registry_weapon(0x8004), nullptr);
}

TEST(WeaponLookups, ByIdCodeAndItemCode) {
    EXPECT_EQ(weapon_by_id(0xFFFF), nullptr);
    // 82 is the first id after the table and 0x7FFF the last before the pack range, so both ends
    // of the gap are covered.
    EXPECT_EQ(weapon_by_id(82), nullptr);
    EXPECT_EQ(weapon_by_id(0x7FFF), nullptr);
    ASSERT_NE(weapon_by_id(81), nullptr);
    EXPECT_EQ(weapon_by_id(81)->code, "limited_beretta");

    ASSERT_NE(weapon_by_code("M4A1"), nullptr);
    EXPECT_EQ(weapon_by_code("M4A1")->id, 10);
    ASSERT_NE(weapon_by_item_code("a013"), nullptr);
    EXPECT_EQ(weapon_by_item_code("a013")->id, 0);
    EXPECT_EQ(weapon_by_code(""), nullptr);
    // These lookups ignore case but do not trim and want the full length. weapon_id_from_text is
    // the one that strips blanks.
    EXPECT_EQ(weapon_by_code("m4a1 "), nullptr);
    EXPECT_EQ(weapon_by_item_code("A0133"), nullptr);
}

// Text made of digits is an index into the legacy codes: "7" gives "A011" and so id 7. Other text
// is taken as an item code, directly or through the legacy items, as "WRD703" leads to awp, id 28.
// Weapon codes such as "ak74" are not accepted, nor are signed numbers. "329" is a valid index,
// but its code WRDH19 leads to no weapon.
TEST(WeaponLookups, IdFromText) {
    struct Case {
        const char* text;
        uint16_t id;
    };
    const Case cases[] = {
        {"0", 0},           {"7", 7},           {"329", 0xFFFF},     {"330", 0xFFFF},
        {"-", 0xFFFF},      {" A006 ", 10},     {"a006", 10},        {"WRD703", 28},
        {"wrdc03", 10},     {"WRDA11", 58},     {"WRDH19", 0xFFFF},  {"ak74", 0xFFFF},
        {"", 0xFFFF},       {"   ", 0xFFFF},    {"S017", 81},        {"K001", 54},
        {"4294967296", 0xFFFF},  // would be 0 once cut to 32 bits
        {"00000000004294967296", 0xFFFF},
        {"0000000007", 7},  // zero-padded: legacy number 7, "A011"
        {"00000000000", 0},
        {"100", 0xFFFF},    // a legacy number whose code is not known
        {"-1", 0xFFFF},     {"+3", 0xFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(weapon_id_from_text(c.text), c.id) << '"' << c.text << '"';
}

TEST(LegacyCodes, KnownEntriesAndTextForms) {
    const auto codes = legacy_item_codes();
    // Indexes run from 0 to 329, so 330 is the first number out of range.
    ASSERT_EQ(codes.size(), 330u);
    const char* first[8] = {"A013", "A019", "A027", "B101", "A005", "B102", "A025", "A011"};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(codes[i], first[i]);
    EXPECT_STREQ(codes[329], "WRDH19");

    EXPECT_STREQ(legacy_items().front().item_code, "WRD201");
    EXPECT_STREQ(legacy_items().back().item_code, "WRGG40");
    ASSERT_NE(legacy_item_row("wrd703"), nullptr);
    EXPECT_STREQ(legacy_item_row("wrd703")->weapon_code, "awp");
    // A row can exist with a null weapon_code, so finding the row is not enough: test the pointer
    // before using it as text.
    EXPECT_EQ(legacy_item_row("WRDH19")->weapon_code, nullptr);
    // A013 is a current item code and has no row in this table, which serves only old ones.
    EXPECT_EQ(legacy_item_row("A013"), nullptr);

    EXPECT_EQ(item_code_from_text("0"), "A013");
    EXPECT_EQ(item_code_from_text(" 329 "), "WRDH19");
    // A number out of range gives an empty string, the same as empty input does.
    EXPECT_EQ(item_code_from_text("330"), "");
    EXPECT_EQ(item_code_from_text("0000000007"), "A011");
    EXPECT_EQ(item_code_from_text(""), "");
    // Text that is not a number comes back trimmed and is not checked against any table, so a
    // non-empty result does not prove that the item exists.
    EXPECT_EQ(item_code_from_text(" x12 "), "x12");
}

} // namespace
} // namespace tln
