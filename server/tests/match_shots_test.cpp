/*
 * Checks how the server judges shots, from the plain rules up to whole messages. The rule tests
 * feed tables of cases to free functions for damage, reach, fire rate, armour, kill flags and aim.
 * The match tests share a fixture of four soldiers: a test sets player fields directly, sends an
 * encoded Shoot at a chosen time, then reads both the player state and the messages in the
 * soldiers' inboxes. Expected damage there mostly comes from the same rule functions, so a wrong
 * rule shows in the rule tests and wrong wiring in the match tests. Shots are often spaced a
 * second or more apart so that the fire-rate limit does not decide the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/match/shots.h"
#include "server/maps/server_map.h"
#include "server/tests/shot_rig.h"

namespace tlns {
namespace {

using test::holds;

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
    // The three falloff fields work together: the factor drops in a straight line from 1 at
    // falloff_start to falloff_min at range. At 2000 cm half of the 2000 cm span is used up, which
    // gives 0.75.
    w.range = 3000;
    w.falloff_start = 1000;
    w.falloff_min = 0.5f;
    w.rpm = 600;
    w.pellets = 1;
    return w;
}

// The damage is the base times the zone factor times the falloff factor, left unrounded. A leg hit
// at 3000 cm gives 40 x 0.75 x 0.5 = 15. Rounding to whole points is a separate step, done by
// hit_damage.
TEST(DamageAt, ZoneFactorsAndFalloffAlongTheRange)
{
    const tln::WeaponInfo w = rifle();
    struct Case {
        int zone;
        float distance;
        float damage;
    } const cases[] = {
        {1, 500, 160},  // head factor
        {2, 500, 40},   // body
        {3, 500, 40},   // body
        {4, 500, 36},   // arms: 0.9
        {5, 500, 30},   // legs: leg factor
        {0, 500, 40},   // any other zone counts as the body
        {2, 1000, 40},  // the falloff starts after its start
        {2, 2000, 30},  // halfway: 1 - 0.5 x 0.5
        {2, 3000, 20},  // at the range: the minimum
        {2, 9000, 20},  // beyond the range: still the minimum
        {1, 2000, 120}, // head and falloff multiply
        {5, 3000, 15},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(damage_at(w, c.zone, c.distance), c.damage)
            << "zone " << c.zone << " at " << c.distance;
}

// The falloff divides by the span between start and range, so a span of zero or less must switch
// it off. Even at 5000 cm, far past both values, the full 40 remains.
TEST(DamageAt, NoFalloffWhenTheRangeDoesNotPassItsStart)
{
    tln::WeaponInfo w = rifle();
    w.range = 1000; // equal to the start
    EXPECT_FLOAT_EQ(damage_at(w, 2, 5000), 40);
    w.range = 500; // below it
    EXPECT_FLOAT_EQ(damage_at(w, 2, 5000), 40);
}

// The second argument is the factor for what the bullet went through; 1 means nothing weakened it,
// and 40 x 0.55 gives 22. The floor of one point holds even for a damage of 0, so an accepted hit
// costs the victim something.
TEST(HitDamage, RoundsHalvesAwayFromZeroAndGivesAtLeastOne)
{
    EXPECT_EQ(hit_damage(40, 0.55f), 22);
    EXPECT_EQ(hit_damage(5, 0.5f), 3); // 2.5 -> 3
    EXPECT_EQ(hit_damage(4.4f, 1), 4);
    EXPECT_EQ(hit_damage(0.2f, 1), 1);
    EXPECT_EQ(hit_damage(0, 1), 1);
}

// For a knife the reach is melee_range x 1.6 + 120, so 100 gives 280. A gun's reach goes beyond
// its nominal range: 4050 cm for a range of 3000.
TEST(ShotReach, KnivesByTheirMeleeReachGunsByTheirRange)
{
    tln::WeaponInfo knife;
    knife.weapon_class = tln::class_melee;
    knife.melee_range = 100;
    knife.range = 100000; // a knife's range is not its reach
    EXPECT_FLOAT_EQ(shot_reach(knife), 280);
    EXPECT_FLOAT_EQ(shot_reach(rifle()), 4050);
}

// The cycle is 60 / rpm seconds: 600 rpm gives 0.1 s, and seven tenths of that is 0.07 s. Rates
// below 1 are raised to 1, which avoids a division by zero and caps the interval at 0.7 x 60 = 42
// s.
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
    // The boundary cases below use rolls of 0.01 and 0.02, so they mean something only while the
    // catalog keeps this force at 2 %.
    ASSERT_FLOAT_EQ(tln::force_by_id(srg)->avoid_headshot, 0.02f);
    int rolls = 0;
    // Builds a random source with a fixed value that also counts its calls. The count shows
    // whether glanced_zone drew a number at all, which the returned zone alone cannot tell.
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
        {1, 0, srg, 0.01f, 2, 1}, // the roll is below the avoidance: glances
        {1, 0, srg, 0.02f, 1, 1}, // not below: stays a head hit
        {1, 0, srg, 0.5f, 1, 1},  {1, 2, srg, 0.0f, 1, 0}, // host zombie
        {1, 3, srg, 0.0f, 1, 0},                           // zombie
        {1, 1, srg, 0.0f, 2, 1},                           // a captain is no undead
        {1, 0, artc, 0.0f, 1, 0},                          // no avoidance: no roll
        {1, 0, 40, 0.0f, 1, 0},                            // a force not in the catalog
        {2, 0, srg, 0.0f, 2, 0},                           // other zones stay, unrolled
        {5, 0, srg, 0.0f, 5, 0},
    };
    for (const Case& c : cases) {
        // The counter is shared by the rollers of all cases, so it has to start from zero for
        // each.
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
        // Usable items are passed over, as are parts of other forces; armoured_damage ignores the
        // latter, as a later test checks.
        if (i.usable || i.force != force) continue;
        const float* d = which == tln::Defense::head    ? i.head_defense
                         : which == tln::Defense::upper ? i.upper_defense
                                                        : i.lower_defense;
        // Picks the two stats that were not asked for. For upper these are head and lower.
        const float* others[2] = {
            which == tln::Defense::head ? i.upper_defense : i.head_defense,
            which == tln::Defense::lower ? i.upper_defense : i.lower_defense,
        };
        // Elements 1 and 2 are the ends of the rolled stat. The other two stats must be empty so
        // that a test can tell which cause the part answers to: a part with both head and upper
        // defence would reduce both causes and prove nothing.
        if (d[2] > 0 && d[0] >= d[2] && others[0][2] <= 0 && others[1][2] <= 0) return &i;
    }
    return nullptr;
}

// The force's own defence is a fixed percentage taken by cause: the upper value covers causes 1, 2
// and 4, the lower one cause 5. Cause 3 passes the upper value untouched, although a worn upper
// part does reduce it.
TEST(ArmouredDamage, ForceDefenceByCause)
{
    // No parts are worn in these cases, so the random source has nothing to decide.
    const auto no_roll = [] { return 0.0f; };
    const uint8_t sas = 4;  // upper 3 %
    const uint8_t gsg9 = 5; // lower 3 %
    struct Case {
        int amount;
        int cause;
        uint8_t role;
        uint8_t force;
        int left;
    } const cases[] = {
        {100, 1, 0, sas, 97},   {100, 2, 0, sas, 97},  {100, 4, 0, sas, 97},
        {100, 3, 0, sas, 100},  {100, 5, 0, sas, 100}, {100, 5, 0, gsg9, 97},
        {100, 2, 0, gsg9, 100}, {50, 2, 0, sas, 49},  // 48.5 rounds away from zero
        {1, 2, 0, sas, 1},                            // never below 1
        {100, 2, 2, sas, 100},                        // undead wear no armour
        {100, 2, 3, sas, 100},  {100, 2, 0, 40, 100}, // a force not in the catalog
    };
    for (const Case& c : cases)
        EXPECT_EQ(armoured_damage(c.amount, c.cause, c.role, c.force, {}, no_roll), c.left)
            << c.amount << " cause " << c.cause << " force " << int(c.force);
}

// Parts map causes to stats differently from the force's own defence: head answers to cause 1,
// upper to 2 and 3, lower to 5. Each part is tried with a cause it reduces and with one that it
// must leave at the full 1000.
TEST(ArmouredDamage, WornPartsRollTheStatOfTheCause)
{
    const uint8_t gign = 6; // the force itself has no defence
    // A defence of the force itself would add to that of the part and spoil the expected numbers,
    // so both values are pinned to zero here.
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
        // Stops the test when the catalog has no part with just this one stat, since the pointer
        // is read on the next lines.
        ASSERT_NE(part, nullptr);
        const float* d = c.stat == tln::Defense::head    ? part->head_defense
                         : c.stat == tln::Defense::upper ? part->upper_defense
                                                         : part->lower_defense;
        const std::vector<uint16_t> worn = {part->id};
        for (float r : {0.0f, 1.0f}) {
            // The roll moves the stat in a straight line between its two ends: 0 gives d[1] and 1
            // gives d[2]. The result is a percentage, so a stat of 5 would leave 950 of 1000.
            // Testing both ends pins the whole line.
            const float stat = d[1] + r * (d[2] - d[1]);
            const int want = std::max(1, int(std::lround((1 - stat / 100) * 1000)));
            EXPECT_EQ(armoured_damage(1000, c.reducing_cause, 0, gign, worn, [r] { return r; }),
                      want)
                << part->code << " cause " << c.reducing_cause << " roll " << r;
            EXPECT_EQ(armoured_damage(1000, c.other_cause, 0, gign, worn, [r] { return r; }), 1000)
                << part->code << " cause " << c.other_cause;
        }
        EXPECT_EQ(armoured_damage(1000, c.reducing_cause, 3, gign, worn, [] { return 1.0f; }), 1000)
            << "undead wear no parts";
    }
}

// The victim is of force 1 but wears an upper part of force 6. The part is skipped and just the
// force's own 2 % counts: 1000 x 0.98 = 980. The roll of 1 would make a wrongly counted part show
// at its d[2] end.
TEST(ArmouredDamage, PartsOfAnotherForceDoNotCount)
{
    const tln::ItemInfo* part = part_with(6, tln::Defense::upper);
    ASSERT_NE(part, nullptr);
    const std::vector<uint16_t> worn = {part->id};
    EXPECT_EQ(armoured_damage(1000, 2, 0, 1 /* delta, upper 2 % */, worn, [] { return 1.0f; }),
              980);
}

// Flags passed in are kept and the kind of hit adds its own bit: 0x1 for a head shot, 0x2 for a
// blast, 0x4 for a knife. The bits combine, so a knife to the head gives 0x5. A null weapon is
// allowed and leaves the class-based bits out.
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
        {0, false, 1, &gun, 0x1}, // head shot
        {0, false, 2, &gun, 0},
        {0x100, false, 1, &gun, 0x101}, // through a wall, kept
        {0, false, 2, &knife, 0x4},
        {0, false, 1, &knife, 0x5},
        {0, true, 2, &grenade, 0x2},       // a blast
        {0x800, true, 2, &grenade, 0x800}, // the caller keeps it off
        {0, true, 1, &gun, 0},             // blasts are no head shots
        {0, true, 2, &knife, 0x4},
        {0, false, 2, &grenade, 0},          // a grenade that hit directly
        {0x2000, false, 5, nullptr, 0x2000}, // a fall
        {0, false, 1, nullptr, 0x1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kill_flags_of(c.flags, c.weapon_hit, c.cause, c.weapon), c.out)
            << "flags " << c.flags << " cause " << c.cause;
}

// The swing is the shorter way round in yaw plus the change in pitch, both without sign. From (5,
// 5) to (20, -15) it is 15 + 20 = 35. From -179 to 179 the raw difference of 358 wraps to 2, and a
// whole number of turns counts as none.
TEST(AimSwing, YawWrapsAroundTheTurn)
{
    struct Case {
        float yaw_now, pitch_now, yaw_then, pitch_then, swing;
    } const cases[] = {
        {10, 0, 0, 0, 10},    {0, 0, 10, 0, 10},   {179, 0, -179, 0, 2}, // across the back
        {-179, 0, 179, 0, 2}, {180, 0, 0, 0, 180}, {0, 0, 180, 0, 180},  // -180 from the wrap
        {20, -15, 5, 5, 35},  {720, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(aim_swing(c.yaw_now, c.pitch_now, c.yaw_then, c.pitch_then), c.swing)
            << c.yaw_now << " from " << c.yaw_then;
}

// [SECTION] Shots in a match (no server map)

constexpr double t0 = 500.0;
constexpr uint8_t tdm = 1;

// Looks up a weapon that the test needs. An unknown code marks the test as failed but does not
// stop it, so an empty static weapon is returned to keep the reference valid.
const tln::WeaponInfo& catalog(const char* code)
{
    const tln::WeaponInfo* w = tln::weapon_by_code(code);
    EXPECT_NE(w, nullptr) << code;
    static const tln::WeaponInfo none;
    return w ? *w : none;
}

// Straight-line distance between the two stored positions, which the tests pass to damage_at as
// the range. The shot's eye height does not enter it.
float distance_between(const MatchPlayer& a, const MatchPlayer& b)
{
    const float dx = a.position.x - b.position.x, dy = a.position.y - b.position.y,
                dz = a.position.z - b.position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Two red soldiers (the shooter first) and two blue ones in Team
// Deathmatch, 100 cm apart along x.
class Shots : public test::ShotRig {
protected:
    // The rig has to be set up before soldiers can join. The order of joining fixes the indices
    // used throughout: player(0) is the shooter, 1 the teammate, 2 and 3 the enemies. They join
    // before the round is started at t0.
    void SetUp() override
    {
        ShotRig::SetUp();
        soldier("shooter", 0);
        soldier("mate", 0);
        soldier("blue1", 1);
        soldier("blue2", 1);
        play(tdm, t0);
    }
    // A claim as a client would send it: target, body zone and the wall thickness in cm that the
    // client says the bullet crossed. The hit point is not set here; tests with a map set it where
    // the line to it matters.
    static tln::proto::ShotHit hit_on(uint32_t target, uint8_t zone, uint8_t wall = 0)
    {
        tln::proto::ShotHit h;
        h.target = int32_t(target);
        h.zone = zone;
        h.wall = wall;
        return h;
    }
    // A Shoot from the shooter's eye to (100, 0, 0) past him.
    tln::proto::Shoot shot(const tln::WeaponInfo& weapon,
                           std::vector<tln::proto::ShotHit> hits = {})
    {
        tln::proto::Shoot s;
        s.weapon = int16_t(weapon.id);
        // The origin follows the shooter's x and sits at an eye height of 164 cm. Tests that move
        // him in y or z must set the origin themselves.
        s.origin = {player(0).position.x, 164, 0};
        s.direction = {1, 0, 0};
        s.end = {player(0).position.x + 1000, 164, 0};
        s.hits = std::move(hits);
        return s;
    }
    // Goes through the encoded message instead of calling the shot code directly, so decoding and
    // its checks are part of each test.
    void fire(const tln::proto::Shoot& s, double now) { send(0, tln::proto::encode_shoot(s), now); }
    // Reads the inbox of soldier i and keeps the Damage messages that decode. Reading takes the
    // messages out, so a test that also needs other kinds must save the inbox first.
    std::vector<tln::proto::Damage> damages(size_t i)
    {
        std::vector<tln::proto::Damage> out;
        for (const eng::net::Bytes& b : of(inbox(i), tln::proto::Msg::Damage)) {
            tln::proto::Damage d;
            if (tln::proto::decode_damage(b, d)) out.push_back(d);
        }
        return out;
    }
    // Puts the weapon straight into the shooter's loadout, because a shot with a weapon he does
    // not carry is dropped before its hits are judged.
    void carry(size_t slot, const tln::WeaponInfo& weapon)
    {
        player(0).loadout.weapons[slot] = weapon.id;
    }
};

// The clock belongs to the slot, not to the player: a pistol shot is accepted at the very moment
// when the rifle is still too early.
TEST_F(Shots, RateOfFireOfEachWeaponSlot)
{
    const tln::WeaponInfo& rifle = catalog("m4a1");
    const tln::WeaponInfo& pistol = catalog("glock23");
    const double gap = fire_interval(rifle);
    MatchPlayer& p = player(0);
    fire(shot(rifle), t0);
    EXPECT_EQ(p.shots, 1u);
    fire(shot(rifle), t0 + gap - 0.001);
    EXPECT_EQ(p.shots, 1u) << "faster than the rifle allows";
    fire(shot(pistol), t0 + gap - 0.001);
    EXPECT_EQ(p.shots, 2u) << "the pistol keeps its own clock";
    // Measured from the first shot, not from the refused one 0.002 s earlier. If a refused shot
    // restarted the clock, this one would be dropped too.
    fire(shot(rifle), t0 + gap + 0.001);
    EXPECT_EQ(p.shots, 3u);
    EXPECT_EQ(p.fired_at[0], t0 + gap + 0.001);
}

// Follows the side effects of one accepted shot on the shooter, then its ShotFx to the others. The
// effect is held back until send_snapshots, so nothing may be in an inbox before that call.
TEST_F(Shots, AnAcceptedShotIsCountedAndShownToTheOthers)
{
    MatchPlayer& p = player(0);
    p.spawn_protected_until = t0 + 5;
    const tln::WeaponInfo& rifle = catalog("m4a1");
    const tln::proto::Shoot s = shot(rifle);
    fire(s, t0);
    EXPECT_EQ(p.shots, 1u);
    EXPECT_EQ(p.fired_last_at, t0);
    EXPECT_EQ(p.spawn_protected_until, 0) << "firing ends the spawn protection";
    EXPECT_EQ(p.weapon_uses[0], 1u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(of(inbox(i), tln::proto::Msg::ShotFx).empty()) << "held for the snapshot";
    match().send_snapshots(t0);
    EXPECT_TRUE(of(inbox(0), tln::proto::Msg::ShotFx).empty()) << "not to the shooter";
    for (size_t i = 1; i < 4; ++i) {
        const std::vector<eng::net::Bytes> fx = of(inbox(i), tln::proto::Msg::ShotFx);
        ASSERT_EQ(fx.size(), 1u) << "without a map everyone sees the shooter";
        tln::proto::ShotFx got;
        ASSERT_TRUE(tln::proto::decode_shot_fx(fx[0], got));
        EXPECT_EQ(uint32_t(got.shooter), p.id);
        EXPECT_EQ(got.weapon, int16_t(rifle.id));
        EXPECT_EQ(got.origin, s.origin);
        EXPECT_EQ(got.end, s.end);
    }
}

// The ShotFx of the ticks between two snapshots leave behind the next one,
// in the datagram that carries it, and in the order they were fired.
TEST_F(Shots, ShotFxRideInTheSnapshotsDatagram)
{
    const tln::WeaponInfo& rifle = catalog("m4a1");
    const tln::WeaponInfo& pistol = catalog("glock23");
    fire(shot(rifle), t0);
    fire(shot(pistol), t0 + 0.01);
    ASSERT_EQ(player(0).shots, 2u);
    // Looks at the outgoing queue of one enemy's connection, since the order and packing of the
    // messages can no longer be seen once they are delivered.
    eng::net::Connection& to_blue = *server.host.peers.at(links[2]).connection;
    EXPECT_TRUE(to_blue.unreliable_out.empty()) << "nothing leaves before the snapshot";
    match().send_snapshots(t0 + 0.02);
    // The snapshot comes first and the two effects follow in firing order.
    ASSERT_EQ(to_blue.unreliable_out.size(), 3u);
    EXPECT_EQ(to_blue.unreliable_out[0][0], uint8_t(tln::proto::Msg::Snapshot));
    tln::proto::ShotFx first, second;
    ASSERT_TRUE(tln::proto::decode_shot_fx(to_blue.unreliable_out[1], first));
    ASSERT_TRUE(tln::proto::decode_shot_fx(to_blue.unreliable_out[2], second));
    EXPECT_EQ(first.weapon, int16_t(rifle.id));
    EXPECT_EQ(second.weapon, int16_t(pistol.id));
    std::vector<eng::net::Bytes> datagrams;
    // Packs the queue into datagrams and empties it. A second datagram here would mean that an
    // effect could be lost or arrive apart from its snapshot.
    to_blue.build_packets(datagrams, eng::now());
    EXPECT_EQ(datagrams.size(), 1u) << "one datagram for the snapshot and both shots";
    EXPECT_TRUE(to_blue.unreliable_out.empty());
    EXPECT_TRUE(match().held_fx.empty() && match().held_fx_to.empty()) << "sent once only";
    match().send_snapshots(t0 + 0.07);
    // This is the first look at the teammate's inbox in this test, so it covers both snapshots:
    // two effects in total mean that the second snapshot added none.
    EXPECT_EQ(of(inbox(1), tln::proto::Msg::ShotFx).size(), 2u) << "the next snapshot brings none again";
}

// Sends one fatal head shot from a real client connection through the server's tick, where the
// other tests hand the message to the match directly. With 10 health left, the hit must produce a
// ShotFx, a Damage and a Kill for the victim.
TEST_F(Shots, TheRoadOfOneShotOverTheWire)
{
    // The server's tick and the connection layer run on the real clock here.
    const double now = eng::now();
    // The fixture started the round at t0 on an invented clock. The end of the round and the spawn
    // times must move to the real clock, or the round could already be over or the victim still
    // protected.
    match().round_ends_at = now + 300;
    for (size_t i = 0; i < 4; ++i)
        player(i).spawned_at = now - 10;
    const tln::WeaponInfo& rifle = catalog("m4a1");
    MatchPlayer& blue = player(2);
    blue.health = 10;
    clients[0]->send(tln::proto::encode_shoot(shot(rifle, {hit_on(blue.id, 1)})), true);
    // Delivery takes an unknown number of ticks, so the loop runs until the shot is counted. The
    // limit of 300 rounds makes a lost message fail the check below instead of hanging the test.
    for (int i = 0; i < 300 && player(0).shots == 0; ++i) {
        clients[0]->flush(eng::now());
        eng::sleep_for(0.002);
        server.tick(eng::now());
    }
    ASSERT_EQ(player(0).shots, 1u);
    // Taken once and kept, because three kinds of message are picked out of the same delivery.
    const std::vector<eng::net::Bytes> got = inbox(2);
    EXPECT_EQ(of(got, tln::proto::Msg::ShotFx).size(), 1u);
    const std::vector<eng::net::Bytes> damage = of(got, tln::proto::Msg::Damage);
    ASSERT_EQ(damage.size(), 1u);
    tln::proto::Damage d;
    ASSERT_TRUE(tln::proto::decode_damage(damage[0], d));
    EXPECT_EQ(d.zone, 1);
    EXPECT_EQ(d.health, 0);
    const std::vector<eng::net::Bytes> kill = of(got, tln::proto::Msg::Kill);
    ASSERT_EQ(kill.size(), 1u);
    tln::proto::Kill k;
    ASSERT_TRUE(tln::proto::decode_kill(kill[0], k));
    EXPECT_EQ(uint32_t(k.victim), blue.id);
    EXPECT_EQ(k.flags & 0x1, 0x1);
}

// Each of these messages is refused as a whole: no shot is counted, no hit is rejected, nobody is
// hurt and no effect is queued. That differs from an accepted shot with bad claims, which still
// counts as a shot.
TEST_F(Shots, ShotsThatAreDroppedUncounted)
{
    const tln::WeaponInfo& rifle = catalog("m4a1");
    tln::WeaponInfo not_carried;
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.weapon_class == tln::class_rifle && !holds(player(0).loadout, w.id)) {
            not_carried = w;
            break;
        }
    // Fails if the search found no rifle outside the loadout, in which case the case below would
    // not test what it says.
    ASSERT_NE(not_carried.id, tln::no_weapon);
    tln::WeaponInfo unknown = rifle;
    unknown.id = 0x7ABC;
    // The writer cuts a list to 16 hits, so the 17th is put in by hand.
    tln::proto::Shoot sixteen = shot(rifle);
    sixteen.hits.assign(16, hit_on(links[2], 2));
    eng::net::Bytes too_many = tln::proto::encode_shoot(sixteen);
    // Offset of the byte with the hit count: 43 bytes precede it, the last 36 of them being three
    // vectors of three floats. The check that follows catches a change of the layout before the
    // wrong byte is overwritten.
    const size_t count_at = 1 + 4 + 2 + 3 * 12;
    ASSERT_EQ(too_many[count_at], 16);
    too_many[count_at] = 17;
    // Copies the last hit into its own buffer first. Inserting a range of a vector into that same
    // vector is not allowed, as growing it would invalidate the iterators.
    const eng::net::Bytes last(too_many.end() - tln::proto::shot_hit_size, too_many.end());
    too_many.insert(too_many.end(), last.begin(), last.end());
    eng::net::Bytes non_finite = tln::proto::encode_shoot(shot(rifle));
    const float inf = INFINITY;
    // Overwrites the first float of the first vector, which begins after 7 bytes.
    std::memcpy(&non_finite[1 + 4 + 2], &inf, 4);

    struct Case {
        const char* what;
        eng::net::Bytes message;
        bool alive;
        Match::State state;
    } const cases[] = {
        {"a dead shooter", tln::proto::encode_shoot(shot(rifle, {hit_on(links[2], 2)})), false,
         Match::State::playing},
        {"a weapon not carried", tln::proto::encode_shoot(shot(not_carried)), true,
         Match::State::playing},
        {"a weapon not in the catalog", tln::proto::encode_shoot(shot(unknown)), true,
         Match::State::playing},
        {"the round is over", tln::proto::encode_shoot(shot(rifle)), true,
         Match::State::round_over},
        {"17 hits", too_many, true, Match::State::playing},
        {"a non-finite point", non_finite, true, Match::State::playing},
    };
    double t = t0;
    for (const Case& c : cases) {
        player(0).alive = c.alive;
        match().state = c.state;
        // One second between cases keeps the fire-rate limit from being the reason for a drop.
        send(0, c.message, t += 1);
        EXPECT_EQ(player(0).shots, 0u) << c.what;
        EXPECT_EQ(player(0).rejected_hits, 0u) << c.what;
        EXPECT_EQ(player(2).health, 100) << c.what;
        EXPECT_TRUE(of(inbox(1), tln::proto::Msg::ShotFx).empty()) << c.what;
    }
}

// The shot itself is valid and is counted each time, five in all; just the claim inside it is
// passed over. These claims do not raise rejected_hits, since a target may have died or moved away
// while the message travelled.
TEST_F(Shots, ClaimsOnInvalidTargetsAreSkippedUncounted)
{
    const tln::WeaponInfo& rifle = catalog("m4a1");
    player(2).alive = 0;
    // One centimetre beyond the reach, measured from the shooter at x 0.
    player(3).position = {shot_reach(rifle) + 1, 0, 0};
    struct Case {
        const char* what;
        uint32_t target;
    } const cases[] = {
        {"a teammate", links[1]},     {"a dead enemy", links[2]}, {"the shooter", links[0]},
        {"no such soldier", 0x12345}, {"out of reach", links[3]},
    };
    double t = t0;
    for (const Case& c : cases) {
        fire(shot(rifle, {hit_on(c.target, 2)}), t += 1);
        EXPECT_EQ(player(0).hits, 0u) << c.what;
        EXPECT_EQ(player(0).rejected_hits, 0u) << c.what;
    }
    EXPECT_EQ(player(0).shots, 5u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(player(i).health, 100) << i;
    EXPECT_TRUE(damages(1).empty());
}

TEST_F(Shots, ABodyHitLosesDamageWithDistance)
{
    const tln::WeaponInfo& rifle = catalog("m4a1");
    MatchPlayer& blue = player(3);
    blue.position = {6000, 0, 0}; // past the falloff start
    // Enough health to survive, so the loss can be read off exactly and no kill is mixed in.
    blue.health = 1000;
    fire(shot(rifle, {hit_on(blue.id, 2)}), t0);
    const int expected = hit_damage(damage_at(rifle, 2, 6000), 1);
    EXPECT_LT(expected, int(rifle.damage));
    EXPECT_EQ(blue.health, 1000 - expected);
    EXPECT_EQ(player(0).hits, 1u);
    EXPECT_EQ(blue.damage_taken[player(0).id], expected);
    // Read from the teammate's inbox: Damage also reaches soldiers who took no part in the hit.
    const std::vector<tln::proto::Damage> seen = damages(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(uint32_t(seen[0].attacker), player(0).id);
    EXPECT_EQ(uint32_t(seen[0].victim), blue.id);
    EXPECT_EQ(seen[0].amount, expected);
    EXPECT_EQ(seen[0].health, 1000 - expected);
    EXPECT_EQ(seen[0].zone, 2);
    EXPECT_EQ(seen[0].from, player(0).position);
}

// The shot claims 10 pellets on one target while the weapon fires 8. The first 8 count, and the
// surplus raises rejected_hits by one for the shot, not by one for each extra pellet.
TEST_F(Shots, PelletsBeyondTheWeaponsAreRejectedOnceAndTheRestAddUp)
{
    const tln::WeaponInfo& shotgun = catalog("m870");
    ASSERT_EQ(shotgun.pellets, 8);
    carry(1, shotgun);
    MatchPlayer& blue = player(2);
    blue.health = 1000;
    std::vector<tln::proto::ShotHit> hits(10, hit_on(blue.id, 2));
    fire(shot(shotgun, hits), t0);
    EXPECT_EQ(player(0).rejected_hits, 1u);
    EXPECT_EQ(player(0).hits, 8u);
    const float range = distance_between(player(0), blue);
    // Each pellet is rounded before it is added, so the total is 8 times a whole number and not
    // the rounded sum.
    EXPECT_EQ(blue.health, 1000 - 8 * hit_damage(damage_at(shotgun, 2, range), 1));
    EXPECT_EQ(damages(2).size(), 1u) << "eight pellets, one Damage";
}

// Hits are gathered by target before any damage is dealt. The two pellets on one enemy become one
// message with the sum of both, and the head zone wins although the body pellet comes first in the
// list.
TEST_F(Shots, AHeadAndABodyPelletMakeOneDamageOfTheHead)
{
    const tln::WeaponInfo& shotgun = catalog("m870");
    carry(1, shotgun);
    MatchPlayer& blue = player(2);
    blue.health = 1000;
    fire(shot(shotgun, {hit_on(blue.id, 2), hit_on(blue.id, 1), hit_on(player(3).id, 5)}), t0);
    const std::vector<tln::proto::Damage> seen = damages(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_LT(seen[0].victim, seen[1].victim) << "in ascending target id";
    // Ids are handed out by the connection layer, so the test finds out which of the two messages
    // is about this victim instead of assuming it.
    const size_t b = uint32_t(seen[0].victim) == blue.id ? 0 : 1;
    EXPECT_EQ(uint32_t(seen[b].victim), blue.id);
    EXPECT_EQ(seen[b].zone, 1);
    const float range = distance_between(player(0), blue);
    EXPECT_EQ(seen[b].amount, hit_damage(damage_at(shotgun, 2, range), 1) +
                                  hit_damage(damage_at(shotgun, 1, range), 1));
    EXPECT_EQ(seen[1 - b].zone, 5);
}

// Without a map the server cannot measure a wall, so the claimed thickness is compared with the
// weapon's power. 30 cm against a power of 40 passes with a factor of 0.55; 41 cm is stopped, and
// a power of 0 is stopped by a single centimetre.
TEST_F(Shots, AClaimedWallWithoutAMapIsJudgedByTheWeaponsPower)
{
    const tln::WeaponInfo& rifle = catalog("m4a1");   // power 40
    const tln::WeaponInfo& shotgun = catalog("m870"); // power 0
    carry(1, shotgun);
    MatchPlayer& blue = player(2);
    blue.health = 1000;
    const float range = distance_between(player(0), blue);
    fire(shot(rifle, {hit_on(blue.id, 2, 30)}), t0);
    EXPECT_EQ(blue.health, 1000 - hit_damage(damage_at(rifle, 2, range), 0.55f));
    const int after_wall = blue.health;
    fire(shot(rifle, {hit_on(blue.id, 2, 41)}), t0 + 1);
    fire(shot(shotgun, {hit_on(blue.id, 2, 1)}), t0 + 2);
    EXPECT_EQ(blue.health, after_wall) << "walls the weapon cannot pierce";
    EXPECT_EQ(player(0).hits, 1u);
    EXPECT_EQ(player(0).rejected_hits, 0u) << "skipped without a count";
}

// The reach is 150 x 1.6 + 120 = 360 cm. An enemy at 359 is hurt, one at 361 is not.
TEST_F(Shots, KnifeReach)
{
    const tln::WeaponInfo& knife = catalog("m9");
    const float reach = shot_reach(knife);
    EXPECT_FLOAT_EQ(reach, 150 * 1.6f + 120);
    MatchPlayer& blue = player(2);
    blue.health = 1000;
    blue.position = {reach - 1, 0, 0};
    fire(shot(knife, {hit_on(blue.id, 2)}), t0);
    EXPECT_EQ(blue.health, 1000 - hit_damage(damage_at(knife, 2, reach - 1), 1));
    const int health = blue.health;
    blue.position = {reach + 1, 0, 0};
    fire(shot(knife, {hit_on(blue.id, 2)}), t0 + 1);
    EXPECT_EQ(blue.health, health);
}

// A spawn protects for a while from spawned_at on. The first shot lands 1.9 s after the spawn and
// does nothing; the second is fired at t0 + 1, 3 s after the changed spawn time, and hurts.
TEST_F(Shots, SpawnProtectionStopsOthersButNotOnesOwnGrenade)
{
    const tln::WeaponInfo& rifle = catalog("m4a1");
    MatchPlayer& blue = player(2);
    blue.spawned_at = t0 - 1.9;
    fire(shot(rifle, {hit_on(blue.id, 2)}), t0);
    EXPECT_EQ(blue.health, 100);
    blue.spawned_at = t0 - 2.0;
    fire(shot(rifle, {hit_on(blue.id, 2)}), t0 + 1);
    EXPECT_LT(blue.health, 100);

    MatchPlayer& p = player(0);
    // Puts the thrower 0.5 s after his own spawn, well inside the protection. His own blast still
    // takes the 10 points.
    p.spawned_at = t0 + 1.5;
    match().apply_damage(p, p, 10, cause_blast, catalog("m67").id, t0 + 2, true, 0);
    EXPECT_EQ(p.health, 90);
}

// A snap is a head hit for which the aim history holds a direction at least 30 degrees away from
// the present one and recent enough: 0.25 s ago still counts, 0.3 s no longer does. The check just
// counts; the hit itself stands.
TEST_F(Shots, TheSnapCheckCountsAHeadHitRightAfterAWideSwing)
{
    const tln::WeaponInfo& rifle = catalog("m4a1");
    MatchPlayer& p = player(0);
    MatchPlayer& blue = player(2);
    blue.health = 10000;
    struct Case {
        double ago;
        float yaw_then;
        uint8_t zone;
        uint32_t snaps;
    } const cases[] = {
        {0.2, -40, 1, 1}, {0.25, 10, 1, 1}, // exactly 30 degrees
        {0.2, 15, 1, 0},                    // 25 degrees
        {0.3, -40, 1, 0},                   // too long ago
        {0.2, -40, 2, 0},                   // a body hit
    };
    double t = t0;
    for (const Case& c : cases) {
        t += 2;
        p.snap_headshots = 0;
        p.yaw = 40;
        p.pitch = 0;
        // Oldest entry first, ending with the present aim of yaw 40. With a former yaw of 10 the
        // swing is 30 and counts; with 15 it is 25 and does not.
        p.aim_history = {{t - c.ago, c.yaw_then, 0}, {t, 40, 0}};
        fire(shot(rifle, {hit_on(blue.id, c.zone)}), t);
        EXPECT_EQ(p.snap_headshots, c.snaps) << c.ago << " s, from " << c.yaw_then;
    }
}

// Calls apply_damage directly to see the victim's armour at work: 50 x 0.97 = 48.5 rounds to 49.
// With damage_unchanged the armour is left out and the full 50 is taken.
TEST_F(Shots, ArmourOfTheVictimAndTheFallFlag)
{
    MatchPlayer& attacker = player(0);
    MatchPlayer& victim = player(2);
    victim.force = 4; // SAS: upper defence 3 %
    match().apply_damage(attacker, victim, 50, 2, catalog("m4a1").id, t0, false, 0);
    EXPECT_EQ(victim.health, 100 - 49);
    victim.health = 100;
    match().apply_damage(attacker, victim, 50, 2, catalog("m4a1").id, t0, false, damage_unchanged);
    EXPECT_EQ(victim.health, 50);
    victim.health = 100;
    match().apply_damage(attacker, victim, 0, 2, catalog("m4a1").id, t0, false, 0);
    match().apply_damage(attacker, victim, -5, 2, catalog("m4a1").id, t0, false, 0);
    EXPECT_EQ(victim.health, 100);
    EXPECT_EQ(damages(1).size(), 2u) << "nothing for amounts of 0 or less";
}

// The guard is read from the victim, and it matters when the blast comes from his own side,
// himself included. The enemy's guard is set as well, to show that it does not shield him.
TEST_F(Shots, TeamGuardStopsOnlyBlastsOfTheOwnSide)
{
    MatchPlayer& p = player(0);
    MatchPlayer& mate = player(1);
    MatchPlayer& blue = player(2);
    const uint16_t grenade = catalog("m67").id;
    mate.team_guard = 1;
    blue.team_guard = 1;
    p.team_guard = 1;
    match().apply_damage(p, mate, 30, cause_blast, grenade, t0, true, 0);
    match().apply_damage(p, p, 30, cause_blast, grenade, t0, true, 0);
    EXPECT_EQ(mate.health, 100);
    EXPECT_EQ(p.health, 100);
    match().apply_damage(p, blue, 30, cause_blast, grenade, t0, true, 0);
    EXPECT_EQ(blue.health, 70) << "an enemy's guard does not stop the thrower";
    // apply_damage does not filter teammates by itself. For claims in a Shoot that is done
    // earlier, so this direct call does hurt the mate.
    match().apply_damage(p, mate, 30, 2, catalog("m4a1").id, t0, false, 0);
    EXPECT_EQ(mate.health, 70) << "a direct hit is no blast";
}

TEST_F(Shots, AKillCarriesTheFlagsOfItsHit)
{
    const tln::WeaponInfo& rifle = catalog("m4a1");
    const tln::WeaponInfo& knife = catalog("m9");
    struct Case {
        const char* what;
        const tln::WeaponInfo* weapon;
        uint8_t zone;
        uint8_t wall;
        uint16_t flags;
    } const cases[] = {
        {"a head shot", &rifle, 1, 0, 0x1},
        {"a body shot", &rifle, 2, 0, 0},
        {"through a wall", &rifle, 2, 30, 0x100},
        {"a knife", &knife, 2, 0, 0x4},
    };
    double t = t0;
    for (const Case& c : cases) {
        MatchPlayer& blue = player(2);
        // The same enemy dies in each case, so he is revived with one point of health, and his
        // spawn time is set back beyond the protection.
        blue.alive = 1;
        blue.health = 1;
        blue.spawned_at = t - 10;
        blue.position = {100, 0, 0};
        // Throws away what the teammate received in earlier cases, so that exactly one Kill can be
        // expected below.
        inbox(1);
        fire(shot(*c.weapon, {hit_on(blue.id, c.zone, c.wall)}), t += 5);
        EXPECT_EQ(blue.alive, 0) << c.what;
        const std::vector<eng::net::Bytes> kills = of(inbox(1), tln::proto::Msg::Kill);
        ASSERT_EQ(kills.size(), 1u) << c.what;
        tln::proto::Kill k;
        ASSERT_TRUE(tln::proto::decode_kill(kills[0], k));
        EXPECT_EQ(uint32_t(k.killer), player(0).id);
        EXPECT_EQ(k.weapon, c.weapon->id);
        // The kill adds flags of its own (chains, revenge); these are the hit's.
        EXPECT_EQ(k.flags & 0x105, c.flags) << c.what;
    }
    // One of the four kills went through a wall, and it is also counted on the shooter.
    EXPECT_EQ(player(0).wall_kills, 1u);
}

// The caller can pass damage_not_explosive to keep the 0x2 bit off a blast kill. That flag is
// itself the 0x800 bit and stays in the Kill message.
TEST_F(Shots, ABlastKillIsExplosiveUnlessTheCallerSaysOtherwise)
{
    const uint16_t grenade = catalog("m67").id;
    for (uint16_t given : {uint16_t(0), uint16_t(damage_not_explosive)}) {
        MatchPlayer& blue = player(2);
        blue.alive = 1;
        blue.health = 5;
        inbox(1);
        match().apply_damage(player(0), blue, 50, cause_blast, grenade, t0, true, given);
        const std::vector<eng::net::Bytes> kills = of(inbox(1), tln::proto::Msg::Kill);
        ASSERT_EQ(kills.size(), 1u);
        tln::proto::Kill k;
        ASSERT_TRUE(tln::proto::decode_kill(kills[0], k));
        EXPECT_EQ(k.flags & 0x2, given ? 0 : 0x2);
        EXPECT_EQ(k.flags & 0x800, given);
    }
}

// Explosives: a Throw first, then the Shoot of its blast.
class Blasts : public Shots {
protected:
    // Registers the throw that a later blast is matched against. The start point matters, because
    // the distance of the blast is measured from it.
    void throw_grenade(double now, eng::Vec3 origin = {0, 100, 0})
    {
        tln::proto::Throw t;
        t.weapon = int16_t(catalog("m67").id);
        t.start = origin;
        send(0, tln::proto::encode_throw(t), now);
    }
    // A blast arrives as an ordinary Shoot with the grenade as its weapon, and the end of the shot
    // is where it goes off.
    void blast(eng::Vec3 at, double now)
    {
        tln::proto::Shoot s = shot(catalog("m67"));
        s.end = at;
        fire(s, now);
    }
};

// A blast has to fit an earlier throw in time and distance. One that does not fit harms nobody but
// still uses the throw up, so a client cannot try again with better values; the last call shows
// that a blast with no throw left does nothing.
TEST_F(Blasts, ABlastOutsideItsFuseOrReachDoesNothingAndUsesTheThrowUp)
{
    struct Case {
        const char* what;
        double after;
        eng::Vec3 at;
    } const cases[] = {
        {"0.2 s after the throw", 0.2, {200, 0, 0}},
        {"11 s after it", 11, {200, 0, 0}},
        {"4600 cm from its origin", 2, {4600, 100, 0}},
    };
    double t = t0;
    for (const Case& c : cases) {
        // The step of 20 s is longer than the latest blast at 11 s, so no case runs into the next.
        t += 20;
        throw_grenade(t);
        ASSERT_EQ(player(0).throws.size(), 1u);
        blast(c.at, t + c.after);
        EXPECT_TRUE(player(0).throws.empty()) << c.what;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(player(i).health, 100) << c.what;
    }
    blast({200, 0, 0}, t + 1);
    EXPECT_EQ(player(2).health, 100) << "a blast without its throw";
}

// Damage falls with distance from the point of the blast: all of it at the centre, half at half
// the radius and a tenth at the edge, nothing beyond. Teammates are hurt as well, unlike by a
// claimed bullet hit.
TEST_F(Blasts, ABlastHurtsEveryoneInItsRadiusTheThrowerToo)
{
    const tln::WeaponInfo& grenade = catalog("m67");
    const float radius = grenade.blast_radius;
    player(0).position = {0, 0, 0};
    player(1).position = {radius, 0, 0};     // the edge: 10 %
    player(2).position = {radius / 2, 0, 0}; // halfway
    player(3).position = {radius + 1, 0, 0}; // outside
    for (size_t i = 0; i < 4; ++i)
        player(i).health = 1000;
    throw_grenade(t0);
    // The thrower is given protection that would last past the blast. Setting off the grenade ends
    // it, and he takes the full damage at the centre.
    player(0).spawn_protected_until = t0 + 10;
    blast({0, 0, 0}, t0 + 2);
    EXPECT_EQ(player(0).spawn_protected_until, 0);
    EXPECT_EQ(player(0).health, 1000 - int(grenade.damage));
    EXPECT_EQ(player(1).health, 1000 - int(std::lround(0.1f * grenade.damage)));
    EXPECT_EQ(player(2).health, 1000 - int(std::lround(0.5f * grenade.damage)));
    EXPECT_EQ(player(3).health, 1000);
    // Three victims give three Damage messages, and the unhurt soldier outside the radius receives
    // them all.
    const std::vector<tln::proto::Damage> seen = damages(3);
    ASSERT_EQ(seen.size(), 3u);
    for (const tln::proto::Damage& d : seen)
        EXPECT_EQ(d.zone, cause_blast);
    EXPECT_TRUE(of(inbox(3), tln::proto::Msg::ShotFx).empty()) << "a blast sends no ShotFx";
}

// [SECTION] Shots in a match with a server map

// A wall across x between the shooter (x 0) and the blue soldiers, `thick`
// cm thick from x 130, 400 cm high, z -500..500; both trees hold it.
std::shared_ptr<const ServerMap> walled_map(float thick)
{
    auto map = std::make_shared<ServerMap>();
    std::vector<eng::Vec3> v;
    std::vector<uint32_t> idx;
    // Adds a rectangle as two triangles that share the corners a and c. The order of the corners
    // decides which way the face looks, so swapping them would turn the wall inside out.
    auto quad = [&](eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d) {
        const uint32_t base = uint32_t(v.size());
        v.insert(v.end(), {a, b, c, d});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    // The near face looks at the shooter, the far one away from him.
    const float x0 = 130, x1 = 130 + thick;
    // Just two faces are built, without top or ends. A line that crosses both enters at x0 and
    // leaves at x1, and that pair is what the thickness is measured from.
    quad({x0, 0, 500}, {x0, 400, 500}, {x0, 400, -500}, {x0, 0, -500});
    quad({x1, 0, -500}, {x1, 400, -500}, {x1, 400, 500}, {x1, 0, 500});
    map->world.build(v, idx, {});
    map->opaque.build(v, idx, {});
    return map;
}

class WalledShots : public Shots {
protected:
    // Both enemies are moved behind the wall, which starts at x 130. The map itself is set by each
    // test, as the thickness differs.
    void SetUp() override
    {
        Shots::SetUp();
        player(2).position = {300, 0, 0};
        player(2).health = 1000;
        player(3).position = {300, 0, 200};
        player(3).health = 1000;
    }
    // The chest of a standing soldier at x 300.
    static tln::proto::ShotHit chest_hit(uint32_t target, uint8_t wall)
    {
        tln::proto::ShotHit h = hit_on(target, 2, wall);
        // 0.6 x 178 = 106.8 cm above the ground. The point is on z 0, so it fits player(2); a test
        // for player(3) needs its own point.
        h.point = {300, 0.6f * 178, 0};
        return h;
    }
};

TEST_F(WalledShots, AWallTheRifleCanPierceLetsTheHitThroughWeakened)
{
    match().map = walled_map(30);
    const tln::WeaponInfo& rifle = catalog("m4a1"); // power 40
    const eng::Vec3 eye{0, 164, 0};
    // The line drops from 164 to 106.8 cm over 300 cm, so it crosses the 30 cm wall at a slant and
    // measures about 30.5 cm. The test works with the measured value rather than with 30.
    const float thickness = tln::wall_thickness(match().map->world, eye, {300, 0.6f * 178, 0}, 40);
    ASSERT_GT(thickness, 25);
    ASSERT_LT(thickness, 40);
    const int through =
        hit_damage(damage_at(rifle, 2, 300), tln::penetration_factor(thickness, 40));
    EXPECT_LT(through, hit_damage(damage_at(rifle, 2, 300), 1));
    // With a map the server measures the wall itself, so a client that claims no wall gets the
    // same weakened hit as one that claims 30 cm.
    for (uint8_t claimed : {uint8_t(0), uint8_t(30)}) {
        player(2).health = 1000;
        fire(shot(rifle, {chest_hit(player(2).id, claimed)}), t0 + 1 + claimed);
        EXPECT_EQ(player(2).health, 1000 - through) << "claimed wall " << int(claimed);
    }
    EXPECT_EQ(player(0).hits, 2u);
    EXPECT_EQ(player(0).rejected_hits, 0u);
}

TEST_F(WalledShots, AClaimedPointFarFromTheBodyIsTakenAtTheChest)
{
    match().map = walled_map(30);
    const tln::WeaponInfo& rifle = catalog("m4a1");
    tln::proto::ShotHit far_off = chest_hit(player(2).id, 30);
    // The line from the eye to this point is about 960 cm high at x 130 and clears the 400 cm
    // wall. Taken as claimed, the hit would do full damage.
    far_off.point = {300, 2000, 0}; // over the wall, 200 cm and more off the body
    fire(shot(rifle, {far_off}), t0);
    EXPECT_LT(player(2).health, 1000);
    EXPECT_GT(player(2).health, 1000 - hit_damage(damage_at(rifle, 2, 300), 1))
        << "judged at the chest, through the wall";
}

// Measured along the shot, the wall is about 61 cm against a power of 40. With a map such a hit
// raises rejected_hits, whereas without one a claimed wall that is too thick is passed over
// uncounted.
TEST_F(WalledShots, AWallTooThickIsRejectedAndCounted)
{
    match().map = walled_map(60);
    const tln::WeaponInfo& rifle = catalog("m4a1");
    fire(shot(rifle, {chest_hit(player(2).id, 0)}), t0);
    EXPECT_EQ(player(0).rejected_hits, 1u);
    // Remembered sight helps a claim without a wall. This one claims 30 cm, so the wall is
    // measured in spite of it.
    player(0).sight[player(2).id] = t0 + 10; // seen, but the wall still stands
    fire(shot(rifle, {chest_hit(player(2).id, 30)}), t0 + 1);
    EXPECT_EQ(player(0).rejected_hits, 2u);
    EXPECT_EQ(player(0).hits, 0u);
    EXPECT_EQ(player(2).health, 1000);
}

// A claim of no wall is accepted in two ways: the shooter saw the target a short while ago, or the
// line to the claimed point is free. The first forgives a target who has just stepped behind
// cover, and then the hit does full damage even though the wall is in between.
TEST_F(WalledShots, APlainHitNeedsSightOrAFreeLine)
{
    match().map = walled_map(60);
    const tln::WeaponInfo& rifle = catalog("m4a1");
    player(0).sight[player(2).id] = t0 + 0.5; // seen until then
    fire(shot(rifle, {chest_hit(player(2).id, 0)}), t0);
    EXPECT_EQ(player(2).health, 1000 - hit_damage(damage_at(rifle, 2, 300), 1))
        << "a soldier seen a moment ago";
    fire(shot(rifle, {chest_hit(player(2).id, 0)}), t0 + 1);
    EXPECT_EQ(player(0).rejected_hits, 1u) << "the sight memory ran out";

    match().map = walled_map(60);
    // The line to z 1500 is at z 650 when it reaches x 130, outside the wall's end at 500. No
    // sight entry is needed here.
    player(3).position = {300, 0, 1500}; // past the wall's end
    tln::proto::ShotHit open = hit_on(player(3).id, 2);
    open.point = {300, 100, 1500};
    fire(shot(rifle, {open}), t0 + 2);
    EXPECT_EQ(player(3).health,
              1000 - hit_damage(damage_at(rifle, 2, distance_between(player(0), player(3))), 1));
}

// A blast needs a free line to its victim and is not weakened by walls as a bullet is: the 30 cm
// that the rifle can pierce stop it completely.
TEST_F(WalledShots, ABlastDoesNotPassAWall)
{
    match().map = walled_map(30);
    const tln::WeaponInfo& grenade = catalog("m67");
    player(1).position = {100, 0, 0}; // on the thrower's side
    player(2).position = {200, 0, 0}; // behind the wall, inside the radius
    tln::proto::Throw t;
    t.weapon = int16_t(grenade.id);
    t.start = {0, 100, 0};
    send(0, tln::proto::encode_throw(t), t0);
    tln::proto::Shoot s = shot(grenade);
    // The blast is at x 50, on the near side. The teammate is 50 cm away in the open and the enemy
    // 150 cm away behind the wall, so the wall decides between them.
    s.end = {50, 0, 0};
    fire(s, t0 + 2);
    EXPECT_LT(player(1).health, 100);
    EXPECT_LT(player(0).health, 100);
    EXPECT_EQ(player(2).health, 1000);
}

} // namespace
} // namespace tlns
