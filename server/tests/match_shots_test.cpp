#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"
#include "server/match_shots.h"

namespace tlns {
namespace {

// A rifle with round numbers: 40 damage, head x4, legs x0.75, full damage
// to 1000 cm, half of it at 3000 cm.
tln::WeaponInfo rifle()
{
    tln::WeaponInfo w;
    w.id = 900;
    w.weapon_class = tln::class_rifle;
    w.damage = 40;
    w.head = 4;
    w.leg = 0.75f;
    w.range = 3000;
    w.falloff_start = 1000;
    w.falloff_min = 0.5f;
    w.rpm = 600;
    w.pellets = 1;
    return w;
}

TEST(DamageAt, ZoneFactorsAndFalloffAlongTheRange)
{
    const tln::WeaponInfo w = rifle();
    struct Case {
        int zone;
        float distance;
        float damage;
    } const cases[] = {
        {1, 500, 160},   // head factor
        {2, 500, 40},    // body
        {3, 500, 40},    // body
        {4, 500, 36},    // arms: 0.9
        {5, 500, 30},    // legs: leg factor
        {0, 500, 40},    // any other zone counts as the body
        {2, 1000, 40},   // the falloff starts after its start
        {2, 2000, 30},   // halfway: 1 - 0.5 x 0.5
        {2, 3000, 20},   // at the range: the minimum
        {2, 9000, 20},   // beyond the range: still the minimum
        {1, 2000, 120},  // head and falloff multiply
        {5, 3000, 15},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(damage_at(w, c.zone, c.distance), c.damage)
            << "zone " << c.zone << " at " << c.distance;
}

TEST(DamageAt, NoFalloffWhenTheRangeDoesNotPassItsStart)
{
    tln::WeaponInfo w = rifle();
    w.range = 1000; // equal to the start
    EXPECT_FLOAT_EQ(damage_at(w, 2, 5000), 40);
    w.range = 500; // below it
    EXPECT_FLOAT_EQ(damage_at(w, 2, 5000), 40);
}

TEST(HitDamage, RoundsHalvesAwayFromZeroAndGivesAtLeastOne)
{
    EXPECT_EQ(hit_damage(40, 0.55f), 22);
    EXPECT_EQ(hit_damage(5, 0.5f), 3); // 2.5 -> 3
    EXPECT_EQ(hit_damage(4.4f, 1), 4);
    EXPECT_EQ(hit_damage(0.2f, 1), 1);
    EXPECT_EQ(hit_damage(0, 1), 1);
}

TEST(ShotReach, KnivesByTheirMeleeReachGunsByTheirRange)
{
    tln::WeaponInfo knife;
    knife.weapon_class = tln::class_melee;
    knife.melee_range = 100;
    knife.range = 100000; // a knife's range is not its reach
    EXPECT_FLOAT_EQ(shot_reach(knife), 280);
    EXPECT_FLOAT_EQ(shot_reach(rifle()), 4050);
}

TEST(FireInterval, SevenTenthsOfTheCycle)
{
    tln::WeaponInfo w = rifle();
    EXPECT_NEAR(fire_interval(w), 0.07, 1e-12);
    w.rpm = 0; // taken as 1 a minute
    EXPECT_NEAR(fire_interval(w), 42.0, 1e-12);
    w.rpm = 0.5f;
    EXPECT_NEAR(fire_interval(w), 42.0, 1e-12);
}

TEST(GlancedZone, HeadShotAvoidanceOfTheForce)
{
    const uint8_t artc = 0; // no avoidance
    const uint8_t srg = 8;  // avoids 2 %
    ASSERT_FLOAT_EQ(tln::force_by_id(srg)->avoid_headshot, 0.02f);
    int rolls = 0;
    auto roll = [&](float value) {
        return [&rolls, value] {
            ++rolls;
            return value;
        };
    };
    struct Case {
        int zone;
        uint8_t role;
        uint8_t force;
        float roll;
        int zone_out;
        int rolls;
    } const cases[] = {
        {1, 0, srg, 0.01f, 2, 1},  // the roll is below the avoidance: glances
        {1, 0, srg, 0.02f, 1, 1},  // not below: stays a head hit
        {1, 0, srg, 0.5f, 1, 1},
        {1, 2, srg, 0.0f, 1, 0},   // host zombie
        {1, 3, srg, 0.0f, 1, 0},   // zombie
        {1, 1, srg, 0.0f, 2, 1},   // a captain is no undead
        {1, 0, artc, 0.0f, 1, 0},  // no avoidance: no roll
        {1, 0, 40, 0.0f, 1, 0},    // a force not in the catalog
        {2, 0, srg, 0.0f, 2, 0},   // other zones stay, unrolled
        {5, 0, srg, 0.0f, 5, 0},
    };
    for (const Case& c : cases) {
        rolls = 0;
        EXPECT_EQ(glanced_zone(c.zone, c.role, c.force, roll(c.roll)), c.zone_out)
            << "zone " << c.zone << " role " << int(c.role) << " force " << int(c.force);
        EXPECT_EQ(rolls, c.rolls);
    }
}

// The first part of `force` whose stat `which` rolls between two values.
const tln::ItemInfo* part_with(uint8_t force, tln::Defense which)
{
    for (const tln::ItemInfo& i : tln::items()) {
        if (i.usable || i.force != force) continue;
        const float* d = which == tln::Defense::head    ? i.head_defense
                         : which == tln::Defense::upper ? i.upper_defense
                                                        : i.lower_defense;
        const float* others[2] = {
            which == tln::Defense::head ? i.upper_defense : i.head_defense,
            which == tln::Defense::lower ? i.upper_defense : i.lower_defense,
        };
        if (d[2] > 0 && d[0] >= d[2] && others[0][2] <= 0 && others[1][2] <= 0) return &i;
    }
    return nullptr;
}

TEST(ArmouredDamage, ForceDefenceByCause)
{
    const auto no_roll = [] { return 0.0f; };
    const uint8_t sas = 4;   // upper 3 %
    const uint8_t gsg9 = 5;  // lower 3 %
    struct Case {
        int amount;
        int cause;
        uint8_t role;
        uint8_t force;
        int left;
    } const cases[] = {
        {100, 1, 0, sas, 97},  {100, 2, 0, sas, 97},  {100, 4, 0, sas, 97},
        {100, 3, 0, sas, 100}, {100, 5, 0, sas, 100}, {100, 5, 0, gsg9, 97},
        {100, 2, 0, gsg9, 100},
        {50, 2, 0, sas, 49},    // 48.5 rounds away from zero
        {1, 2, 0, sas, 1},      // never below 1
        {100, 2, 2, sas, 100},  // undead wear no armour
        {100, 2, 3, sas, 100},
        {100, 2, 0, 40, 100},   // a force not in the catalog
    };
    for (const Case& c : cases)
        EXPECT_EQ(armoured_damage(c.amount, c.cause, c.role, c.force, {}, no_roll), c.left)
            << c.amount << " cause " << c.cause << " force " << int(c.force);
}

TEST(ArmouredDamage, WornPartsRollTheStatOfTheCause)
{
    const uint8_t gign = 6; // the force itself has no defence
    ASSERT_FLOAT_EQ(tln::force_by_id(gign)->upper_defense, 0);
    ASSERT_FLOAT_EQ(tln::force_by_id(gign)->lower_defense, 0);
    struct Case {
        tln::Defense stat;
        int reducing_cause;
        int other_cause;
    } const cases[] = {
        {tln::Defense::head, 1, 2},
        {tln::Defense::upper, 2, 1},
        {tln::Defense::upper, 3, 5},
        {tln::Defense::lower, 5, 3},
    };
    for (const Case& c : cases) {
        const tln::ItemInfo* part = part_with(gign, c.stat);
        ASSERT_NE(part, nullptr);
        const float* d = c.stat == tln::Defense::head    ? part->head_defense
                         : c.stat == tln::Defense::upper ? part->upper_defense
                                                         : part->lower_defense;
        const std::vector<uint16_t> worn = {part->id};
        for (float r : {0.0f, 1.0f}) {
            const float stat = d[1] + r * (d[2] - d[1]);
            const int want = std::max(1, int(std::lround((1 - stat / 100) * 1000)));
            EXPECT_EQ(armoured_damage(1000, c.reducing_cause, 0, gign, worn, [r] { return r; }),
                      want)
                << part->code << " cause " << c.reducing_cause << " roll " << r;
            EXPECT_EQ(armoured_damage(1000, c.other_cause, 0, gign, worn, [r] { return r; }), 1000)
                << part->code << " cause " << c.other_cause;
        }
        EXPECT_EQ(armoured_damage(1000, c.reducing_cause, 3, gign, worn, [] { return 1.0f; }),
                  1000)
            << "undead wear no parts";
    }
}

TEST(ArmouredDamage, PartsOfAnotherForceDoNotCount)
{
    const tln::ItemInfo* part = part_with(6, tln::Defense::upper);
    ASSERT_NE(part, nullptr);
    const std::vector<uint16_t> worn = {part->id};
    EXPECT_EQ(armoured_damage(1000, 2, 0, 1 /* delta, upper 2 % */, worn, [] { return 1.0f; }),
              980);
}

TEST(KillFlagsOf, ByHitKindCauseAndWeaponClass)
{
    tln::WeaponInfo gun = rifle();
    tln::WeaponInfo knife;
    knife.weapon_class = tln::class_melee;
    tln::WeaponInfo grenade;
    grenade.weapon_class = tln::class_throwing;
    struct Case {
        uint16_t flags;
        bool weapon_hit;
        int cause;
        const tln::WeaponInfo* weapon;
        uint16_t out;
    } const cases[] = {
        {0, false, 1, &gun, 0x1},          // head shot
        {0, false, 2, &gun, 0},
        {0x100, false, 1, &gun, 0x101},    // through a wall, kept
        {0, false, 2, &knife, 0x4},
        {0, false, 1, &knife, 0x5},
        {0, true, 2, &grenade, 0x2},       // a blast
        {0x800, true, 2, &grenade, 0x800}, // the caller keeps it off
        {0, true, 1, &gun, 0},             // blasts are no head shots
        {0, true, 2, &knife, 0x4},
        {0, false, 2, &grenade, 0},        // a grenade that hit directly
        {0x2000, false, 5, nullptr, 0x2000},  // a fall
        {0, false, 1, nullptr, 0x1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kill_flags_of(c.flags, c.weapon_hit, c.cause, c.weapon), c.out)
            << "flags " << c.flags << " cause " << c.cause;
}

TEST(AimSwing, YawWrapsAroundTheTurn)
{
    struct Case {
        float yaw_now, pitch_now, yaw_then, pitch_then, swing;
    } const cases[] = {
        {10, 0, 0, 0, 10},
        {0, 0, 10, 0, 10},
        {179, 0, -179, 0, 2},   // across the back
        {-179, 0, 179, 0, 2},
        {180, 0, 0, 0, 180},
        {0, 0, 180, 0, 180},    // -180 from the wrap
        {20, -15, 5, 5, 35},
        {720, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(aim_swing(c.yaw_now, c.pitch_now, c.yaw_then, c.pitch_then), c.swing)
            << c.yaw_now << " from " << c.yaw_then;
}

} // namespace
} // namespace tlns
