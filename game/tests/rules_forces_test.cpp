/*
 * Tests the force catalogue, its lookups by id and code, and the rules that keep a loadout valid.
 * Built-in forces are read from a fixed table, while ids from the pack range are answered from the
 * shared pack registry, which one test fills by hand. The loadout tests build six-slot loadouts
 * through two small helpers and compare whole loadouts, so a change in a slot that should stay as
 * it was also fails.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/pack/registry.h"
#include "game/rules/forces.h"
#include "game/rules/weapons.h"
#include "game/tests/registry_fixture.h"

namespace tln {
namespace {

// Marks a slot that holds no weapon. It is not 0, so unused slots have to be filled with it
// explicitly.
constexpr uint16_t E = Loadout::empty;

uint16_t id(const char* code) {
    const WeaponInfo* w = weapon_by_code(code);
    // EXPECT is used because the fatal ASSERT form works only in functions returning void. An
    // unknown code is reported here and the test goes on with an empty slot.
    EXPECT_NE(w, nullptr) << code;
    return w ? w->id : E;
}

// The slots are primary, pistol and knife, followed by three for throwing weapons.
Loadout make(uint16_t a, uint16_t b, uint16_t c, uint16_t d, uint16_t e, uint16_t f) {
    Loadout l;
    l.weapons = {a, b, c, d, e, f};
    return l;
}

TEST(ForceCatalogue, TwelveForcesInIdOrder) {
    const auto list = forces();
    ASSERT_EQ(list.size(), 12u);
    // The id equals the position in the list, so a row inserted in the middle would shift the ids
    // behind it.
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].id, i);
    struct Row {
        int id;
        const char* code;
        const char* name;
        const char* nation;
        uint32_t price;
        float speed, upper, lower, avoid;
    };
    const Row rows[] = {
        {0, "artc", "ARTC", "Korea", 0, 1, 0, 0, 0},
        {3, "ksf", "KSF", "Korea", 1000, 1.01f, 0, 0.02f, 0},
        {5, "gsg9", "GSG-9", "Germany", 1000, 1, 0, 0.03f, 0},
        {7, "spetsnaz", "Spetsnaz", "Russia", 1000, 1, 0.02f, 0.02f, 0},
        {8, "srg", "SRG", "Hong Kong", 9900, 1.02f, 0.03f, 0.02f, 0.02f},
        {9, "forcerecon", "Force Recon", "USA", 9900, 1.02f, 0.02f, 0.03f, 0.02f},
        {10, "psu", "PSU", "Philippines", 9900, 1.03f, 0.02f, 0.02f, 0.02f},
        {11, "mulan", "Mulan", "China", 30000, 1.04f, 0.02f, 0.02f, 0.03f},
    };
    for (const Row& r : rows) {
        const ForceInfo* f = force_by_id(r.id);
        // The fatal form stops the test before the pointer is read.
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->code, r.code);
        EXPECT_STREQ(f->name, r.name);
        EXPECT_STREQ(f->nation, r.nation);
        EXPECT_EQ(f->price, r.price) << r.code;
        // Speed is a factor around 1, while the defences are fractions, so 0.03 means 3 percent.
        EXPECT_FLOAT_EQ(f->speed, r.speed) << r.code;
        EXPECT_FLOAT_EQ(f->upper_defense, r.upper) << r.code;
        EXPECT_FLOAT_EQ(f->lower_defense, r.lower) << r.code;
        EXPECT_FLOAT_EQ(f->avoid_headshot, r.avoid) << r.code;
        EXPECT_EQ(f->art, nullptr);
    }
}

class ForceLookups : public pack::RegistryTest {};

TEST_F(ForceLookups, ByIdLooksAtTheLowByteAndAsksTheRegistryForPackIds) {
    EXPECT_EQ(force_by_id(12), nullptr);
    EXPECT_EQ(force_by_id(0x7F), nullptr);
    EXPECT_EQ(force_by_id(0xFF), nullptr);
    EXPECT_EQ(force_by_id(0x80), nullptr);
    // Only the low byte counts: 0x10B becomes 0x0B, which is 11, Mulan.
    ASSERT_NE(force_by_id(0x10B), nullptr);
    EXPECT_STREQ(force_by_id(0x10B)->code, "mulan");

    // Id 0x80 was null above while the registry had no such force. After the push it is found, and
    // 0x180 leads to the same record through its low byte.
    pack::PackForce f;
    f.info.id = 0x80;
    f.model = "x/p/cv_c_mulan";
    f.info.code = "mulan";
    pack::registry().forces.push_back(f);
    const ForceInfo* found = force_by_id(0x80);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, force_by_id(0x180));
    EXPECT_EQ(found->id, 0x80);
    EXPECT_EQ(force_body_kind(0x80), 2);
    // The low byte here is 0x81, for which no record was added.
    EXPECT_EQ(pack::registry_force(0x181), nullptr);
}

TEST_F(ForceLookups, ByCodeIgnoresCaseOfBuiltInsOnly) {
    ASSERT_NE(force_by_code("DELTA"), nullptr);
    EXPECT_EQ(force_by_code("DELTA")->id, 1);
    // The code has to match in full apart from case; a trailing space is not trimmed.
    EXPECT_EQ(force_by_code("delta "), nullptr);
    EXPECT_EQ(force_by_code(""), nullptr);
}

TEST_F(ForceLookups, BodyKind) {
    EXPECT_EQ(force_body_kind(11), 2);
    EXPECT_EQ(force_body_kind(0), 1);
    EXPECT_EQ(force_body_kind(10), 1);
    // 200 names no force, and such ids get the ordinary body kind 1.
    EXPECT_EQ(force_body_kind(200), 1);
}

TEST(DefaultLoadout, PacksTheFourDefaultWeapons) {
    const uint64_t bits = default_loadout();
    // Each weapon takes 16 bits, with slot 0 lowest. Four fill the 64 bits, so unpacking leaves
    // the last two throwing slots empty.
    EXPECT_EQ(bits, uint64_t(10) | uint64_t(41) << 16 | uint64_t(54) << 32 | uint64_t(51) << 48);
    EXPECT_EQ(Loadout::unpack(bits), make(id("m4a1"), id("glock23"), id("m9"), id("m67"), E, E));
    EXPECT_TRUE(is_default_weapon(10));
    EXPECT_TRUE(is_default_weapon(51));
    EXPECT_FALSE(is_default_weapon(0));
    EXPECT_FALSE(is_default_weapon(E));
}

TEST(LoadoutSanitise, EmptiesEntriesThatBreakTheSlotRules) {
    const uint16_t ak = id("ak74"), ber = id("beretta"), m9 = id("m9"), m67 = id("m67"), fb = id("flashbang");
    struct Case {
        const char* what;
        Loadout in, out;
    };
    // Breaking entries are emptied in place and nothing moves up to close the gap. Of repeated
    // grenades the first stays, even when an empty slot lies between them.
    const Case cases[] = {
        {"a repeated grenade", make(ak, ber, m9, m67, m67, fb), make(ak, ber, m9, m67, E, fb)},
        {"a pistol as primary", make(ber, ber, m9, E, E, E), make(E, ber, m9, E, E, E)},
        {"a knife among grenades", make(E, E, E, m9, m67, E), make(E, E, E, E, m67, E)},
        {"unknown ids", make(82, 0x8001, 0x7000, E, E, E), make(E, E, E, E, E, E)},
        {"three of one grenade", make(E, E, E, fb, fb, fb), make(E, E, E, fb, E, E)},
        {"a grenade repeated past a gap", make(E, E, E, m67, E, m67), make(E, E, E, m67, E, E)},
        {"a valid loadout", make(ak, ber, m9, m67, fb, id("m18")), make(ak, ber, m9, m67, fb, id("m18"))},
    };
    for (const Case& c : cases) {
        Loadout l = c.in;
        l.sanitise();
        EXPECT_EQ(l, c.out) << c.what;
    }
}

TEST(LoadoutSlotOf, PlacesThrowingWeaponsBesideTheirOwnOrInTheFirstGap) {
    const uint16_t ak = id("ak74"), m67 = id("m67"), fb = id("flashbang"), smoke = id("m18");
    EXPECT_EQ(make(E, E, E, E, E, E).slot_of(ak), 0);
    EXPECT_EQ(make(E, E, E, E, E, E).slot_of(id("deserteagle")), 1);
    EXPECT_EQ(make(E, E, E, E, E, E).slot_of(id("machete")), 2);
    // A throwing weapon that is already carried keeps its slot, so slot 4 wins over the free slot
    // 5.
    EXPECT_EQ(make(E, E, E, fb, m67, E).slot_of(m67), 4);
    EXPECT_EQ(make(E, E, E, fb, smoke, E).slot_of(m67), 5);
    // With all three throwing slots taken by others, the answer is the first of them, slot 3.
    EXPECT_EQ(make(E, E, E, fb, smoke, id("vx")).slot_of(m67), 3);
    EXPECT_EQ(make(E, E, E, E, E, E).slot_of(m67), 3);
}

} // namespace
} // namespace tln
