// The shots of server bots: the soldier boxes a ray enters and which one
// counts, and the bot's shot with its magazine, reload, rate of fire,
// spread, recoil, walls and damage. Shots are read back from the match's
// recording, which gets every ShotFx and Damage.
//
// Standing soldiers (178 cm) have the head box at 152..176 (x and z +-10),
// the body at 85.44..152 (+-20) and the legs at 0..85.44 (+-18); crouched on
// the ground (141 cm) the head is at 115..139.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/nav/nav_grid.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/rules/forces.h"
#include "game/rules/movement.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/match/shots.h"
#include "server/tests/match_fixture.h"
#include "server/tests/mode_map_fixture.h"

namespace tlns {
namespace {

// In team mode tests the shooter is on team 0 and his enemies on team 1. The mode_sb case puts
// both soldiers on team 2, so a hit there proves that equal team numbers protect nobody in that
// mode.
constexpr uint8_t mode_tdm = 1;
constexpr uint8_t mode_sb = 2;
constexpr uint16_t standing = tln::proto::soldier_on_ground;
constexpr uint16_t crouched = tln::proto::soldier_on_ground | tln::stance_crouched;
// The top bit is set, so the id is negative once held in a signed 32-bit field: 0x80000001 becomes
// -2147483647. That is why the tests compare a message's shooter and attacker with
// int32_t(bot_id).
constexpr uint32_t bot_id = 0x80000001u;

eng::Vec3 unit(eng::Vec3 v)
{
    // The vector must not be zero, since the length is the divisor.
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}
eng::Vec3 sub(eng::Vec3 a, eng::Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(eng::Vec3 a, eng::Vec3 b)
{
    // Each factor is widened before it is multiplied, so the float rounding of a product does not
    // blur the small angles measured below.
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}
double length(eng::Vec3 a)
{
    return std::sqrt(dot(a, a));
}
// Degrees between two directions, exact also for small angles.
double angle_between(eng::Vec3 a, eng::Vec3 b)
{
    // The cross product's length over the dot product gives the tangent, which stays sharp near
    // zero. An arc cosine would not: at 0.003 degrees the cosine is about 1 - 1.4e-9, closer to 1
    // than a float can tell. Neither vector needs unit length, because both terms scale alike.
    const double cx = double(a.y) * b.z - double(a.z) * b.y;
    const double cy = double(a.z) * b.x - double(a.x) * b.z;
    const double cz = double(a.x) * b.y - double(a.y) * b.x;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot(a, b)) * 180.0 / M_PI;
}
eng::Vec3 view_of(float yaw, float pitch)
{
    // Yaw 0 looks along +z and yaw 90 along +x; a positive pitch looks up. So view_of(90, 0) is
    // (1, 0, 0) but for rounding.
    const double y = yaw * M_PI / 180.0, p = pitch * M_PI / 180.0;
    return {float(std::sin(y) * std::cos(p)), float(std::sin(p)), float(std::cos(y) * std::cos(p))};
}

// [SECTION] Soldier test

struct Body {
    // The cases give id, team and place and leave the rest to the defaults. The members are filled
    // in order, so a case that sets `left` must spell out flags and alive before it.
    uint32_t id;
    uint8_t team;
    eng::Vec3 at;
    uint16_t flags = standing;
    bool alive = true;
    bool left = false;
};

// One ray against a set of soldiers, with the answer expected from bot_hit_test. On a miss
// `distance` is the limit itself, while `victim` and `zone` are only fillers that the test does
// not compare.
struct HitCase {
    const char* what;
    uint8_t mode;
    eng::Vec3 origin;
    eng::Vec3 direction; // made unit by the test
    float max_distance;
    std::vector<Body> others;
    bool hit;
    uint32_t victim;
    int zone;
    float distance;
    // By default the shooter stands 5000 cm west of the world's origin, clear of the rays. Only
    // the case about his own boxes puts him where the ray starts.
    eng::Vec3 shooter_at{-5000, 0, 0};
};

TEST(BotHitTest, NearestEnteredBoxOfALivingEnemyCloserThanTheLimit)
{
    const eng::Vec3 east{1, 0, 0};
    // The ray falls 0.1 per unit of x, so its length is sqrt(1.01) per unit. At the near soldier's
    // head face, x 290, it is at 185 - 29 = 156, inside 152..176, after about 291.4 cm. At x 580
    // it would be at 127, inside the far soldier's body, and he has the lower id: distance has to
    // win over order.
    const float down_distance = 290.0f * std::sqrt(1.01f);
    // The distances follow from the boxes: a soldier at x 500 is entered at 500 - 10 = 490 by the
    // head, 500 - 20 = 480 by the body and 500 - 18 = 482 by the legs. In the tie both bodies, 15
    // cm to either side of the ray, are entered at 480. The slab cases shift the soldier by 15 or
    // 25 cm against a half width of 20.
    const std::vector<HitCase> cases = {
        {"eye height meets the head", mode_tdm, {0, 164, 0}, east, 5000,
         {{2, 1, {500, 0, 0}}}, true, 2, 1, 490},
        {"chest height meets the body", mode_tdm, {0, 120, 0}, east, 5000,
         {{2, 1, {500, 0, 0}}}, true, 2, 2, 480},
        {"knee height meets the legs", mode_tdm, {0, 40, 0}, east, 5000,
         {{2, 1, {500, 0, 0}}}, true, 2, 5, 482},
        {"above the head misses", mode_tdm, {0, 180, 0}, east, 5000,
         {{2, 1, {500, 0, 0}}}, false, 0, 0, 5000},
        {"a crouched enemy ducks under eye height", mode_tdm, {0, 164, 0}, east, 5000,
         {{2, 1, {500, 0, 0}, crouched}}, false, 0, 0, 5000},
        {"a crouched enemy's head is lower", mode_tdm, {0, 130, 0}, east, 5000,
         {{2, 1, {500, 0, 0}, crouched}}, true, 2, 1, 490},
        {"a head in front of another's body: the head", mode_tdm, {0, 185, 0}, {1, -0.1f, 0},
         5000, {{2, 1, {600, 0, 0}}, {3, 1, {300, 0, 0}}}, true, 3, 1, down_distance},
        {"equal distances: the first in id order", mode_tdm, {0, 120, 0}, east, 5000,
         {{2, 1, {500, 0, 15}}, {3, 1, {500, 0, -15}}}, true, 2, 2, 480},
        {"an eye inside a head box: distance 0", mode_tdm, {500, 164, 0}, east, 5000,
         {{2, 1, {500, 0, 0}}}, true, 2, 1, 0},
        {"an eye inside a body box: distance 0", mode_tdm, {500, 120, 3}, {0, 0, 1}, 5000,
         {{2, 1, {500, 0, 0}}}, true, 2, 2, 0},
        {"entry at the limit does not count", mode_tdm, {0, 164, 0}, east, 490,
         {{2, 1, {500, 0, 0}}}, false, 0, 0, 490},
        {"entry just inside the limit counts", mode_tdm, {0, 164, 0}, east, 491,
         {{2, 1, {500, 0, 0}}}, true, 2, 1, 490},
        {"behind the origin misses", mode_tdm, {0, 164, 0}, east, 5000,
         {{2, 1, {-500, 0, 0}}}, false, 0, 0, 5000},
        {"a teammate in front is passed", mode_tdm, {0, 164, 0}, east, 5000,
         {{2, 0, {300, 0, 0}}, {3, 1, {600, 0, 0}}}, true, 3, 1, 590},
        {"an observer in front is passed", mode_tdm, {0, 164, 0}, east, 5000,
         {{2, 3, {300, 0, 0}}, {3, 1, {600, 0, 0}}}, true, 3, 1, 590},
        {"a dead enemy in front is passed", mode_tdm, {0, 164, 0}, east, 5000,
         {{2, 1, {300, 0, 0}, standing, false}, {3, 1, {600, 0, 0}}}, true, 3, 1, 590},
        {"an enemy who left is passed", mode_tdm, {0, 164, 0}, east, 5000,
         {{2, 1, {300, 0, 0}, standing, true, true}, {3, 1, {600, 0, 0}}}, true, 3, 1, 590},
        {"the shooter's own boxes are passed", mode_tdm, {0, 164, 0}, east, 5000,
         {{3, 1, {600, 0, 0}}}, true, 3, 1, 590, {0, 0, 0}},
        {"without teams everyone is an enemy", mode_sb, {0, 164, 0}, east, 5000,
         {{2, 2, {500, 0, 0}}}, true, 2, 1, 490},
        {"a zero direction part: inside that slab", mode_tdm, {0, 120, 0}, {0, 0, 1}, 5000,
         {{2, 1, {15, 0, 500}}}, true, 2, 2, 480},
        {"a zero direction part: outside that slab", mode_tdm, {0, 120, 0}, {0, 0, 1}, 5000,
         {{2, 1, {25, 0, 500}}}, false, 0, 0, 5000},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a match of its own, so no soldier of an earlier case can stand in the
        // ray.
        test::MatchRig rig(c.mode);
        MatchPlayer& shooter = rig.add(1, c.mode == mode_tdm ? 0 : 2);
        shooter.position = c.shooter_at;
        shooter.input_flags = standing;
        for (const Body& b : c.others) {
            MatchPlayer& p = rig.add(b.id, b.team);
            p.position = b.at;
            p.input_flags = b.flags;
            p.alive = b.alive;
            p.left = b.left;
        }
        // None of these start values is an expected answer, so a result that the call leaves
        // unwritten fails the comparison.
        uint32_t victim = 77;
        int zone = 77;
        float distance = -1;
        const bool hit = rig.match->bot_hit_test(rig.match->players.at(1), c.origin,
                                                 unit(c.direction), victim, zone,
                                                 c.max_distance, distance);
        EXPECT_EQ(hit, c.hit);
        // Checked on a miss as well: the distance must then come back as the limit, which lets a
        // caller use it as the ray's end either way.
        EXPECT_NEAR(distance, c.distance, 1e-3f);
        if (c.hit) {
            EXPECT_EQ(victim, c.victim);
            EXPECT_EQ(zone, c.zone);
        }
    }
}

// [SECTION] Shot

const tln::WeaponInfo& catalog(const char* code)
{
    // The ASSERT macros return without a value and so cannot be used in a function that returns
    // one. The failure is recorded and a static default entry is returned, so the reference stays
    // valid whatever the code.
    const tln::WeaponInfo* w = tln::weapon_by_code(code);
    EXPECT_NE(w, nullptr) << code;
    static const tln::WeaponInfo none;
    return w ? *w : none;
}

// A force whose soldiers never glance a head shot off, so zones stay as hit.
uint8_t plain_force()
{
    // The first force of the table without the trait is taken. If there were none, the test is
    // marked failed and 0 is returned only to let it run on.
    for (const tln::ForceInfo& f : tln::forces())
        if (!(f.avoid_headshot > 0)) return f.id;
    ADD_FAILURE() << "every force avoids head shots";
    return 0;
}

// The time in seconds at which a loaded bot is ready. load() makes its attempt before this moment,
// so the tests can count their own times from here.
constexpr double t0 = 200.0;

// A red bot standing at `at`, looking along yaw and pitch, carrying the
// default weapons with `primary` first.
MatchPlayer& add_bot(test::MatchRig& rig, eng::Vec3 at, float yaw, float pitch,
                     uint8_t level = 0, uint16_t primary = test::weapon_id("m4a1"))
{
    MatchPlayer& b = rig.add(bot_id, 0);
    b.account_id = 0;
    b.loadout.weapons[0] = primary;
    // The place is kept both in the player and in the motion state, and the view below both in the
    // brain and in the player. Both copies must agree, or a shot could start from one and be
    // checked against the other.
    b.position = at;
    b.motion.pos = at;
    b.motion.on_ground = 1;
    b.input_flags = standing;
    b.brain = std::make_shared<BotBrain>();
    b.brain->level = level;
    // A fixed seed makes the draws the same on every run. It must not be zero, since a xorshift
    // generator never leaves the state zero.
    b.brain->rng = 0x1234567887654321ull;
    b.brain->yaw = yaw;
    b.brain->pitch = pitch;
    b.yaw = yaw;
    b.pitch = pitch;
    return b;
}

MatchPlayer& add_enemy(test::MatchRig& rig, uint32_t id, eng::Vec3 at)
{
    // Team 1 makes him an enemy of the bot from add_bot(), which is on team 0.
    MatchPlayer& p = rig.add(id, 1);
    p.position = at;
    p.input_flags = standing;
    p.force = plain_force();
    return p;
}

// Loaded and ready at t0: the first attempt's reload is behind it.
void load(test::MatchRig& rig, MatchPlayer& b, const tln::WeaponInfo& w)
{
    // The empty magazine makes this attempt start a reload, which ends at (t0 - reload - 1) +
    // reload = t0 - 1. One second later, at t0, nothing holds the first shot back.
    rig.match->bot_fire(b, t0 - double(w.reload) - 1.0);
    EXPECT_EQ(b.brain->ammo, int32_t(w.magazine));
}

std::vector<tln::proto::ShotFx> shots_of(test::MatchRig& rig)
{
    std::vector<tln::proto::ShotFx> out;
    // The shots come out in the order they were recorded, so the caller can match the i-th message
    // with the i-th shot it fired.
    for (const auto& bytes : rig.recorded(tln::proto::Msg::ShotFx)) {
        tln::proto::ShotFx fx;
        EXPECT_TRUE(tln::proto::decode_shot_fx(bytes, fx));
        out.push_back(fx);
    }
    return out;
}

TEST(BotFire, TheFirstAttemptOfAFreshBotOnlyLoadsTheMagazine)
{
    const tln::WeaponInfo& w = catalog("m4a1");
    ASSERT_GT(w.magazine, 0);
    ASSERT_GT(w.reload, 0);
    test::MatchRig rig(mode_tdm);
    MatchPlayer& b = add_bot(rig, {0, 0, 0}, 90, 0);
    // The test rests on this start: a bot with rounds left would shoot at once instead of
    // reloading.
    ASSERT_EQ(b.brain->ammo, 0);

    rig.match->bot_fire(b, t0);
    // The magazine counts as full from the start of the reload, not from its end. So ammo alone
    // does not tell whether the bot can fire; reload_until has to be looked at too.
    EXPECT_EQ(b.brain->ammo, int32_t(w.magazine));
    EXPECT_DOUBLE_EQ(b.brain->reload_until, t0 + double(w.reload));
    EXPECT_EQ(b.shots, 0u);
    // A negative time stands for a bot that has not fired yet.
    EXPECT_LT(b.fired_last_at, 0);

    // The end of the reload is inclusive: one millisecond before it nothing happens, and exactly
    // at it the shot goes off.
    rig.match->bot_fire(b, t0 + double(w.reload) - 0.001);
    EXPECT_EQ(b.shots, 0u);
    rig.match->bot_fire(b, t0 + double(w.reload));
    EXPECT_EQ(b.shots, 1u);
    EXPECT_EQ(b.brain->ammo, int32_t(w.magazine) - 1);
    EXPECT_EQ(shots_of(rig).size(), 1u);
}

// Tried every millisecond, the bot fires as soon as the rate allows, empties
// the magazine, spends the next attempt on the reload and fires again no
// earlier than the reload time after that attempt.
TEST(BotFire, RateOfFireMagazineAndReload)
{
    for (const char* code : {"m4a1", "glock23"}) {
        SCOPED_TRACE(code);
        const tln::WeaponInfo& w = catalog(code);
        ASSERT_GT(w.magazine, 1);
        test::MatchRig rig(mode_tdm);
        MatchPlayer& b = add_bot(rig, {0, 0, 0}, 90, 0, 0, w.id);
        load(rig, b, w);
        // Seconds between two shots: 600 rounds a minute would give 0.1. The lower bound of 1
        // keeps a rate of zero from dividing by zero.
        const double interval = 60.0 / std::max(double(w.rpm), 1.0);
        std::vector<double> fired;
        double reload_started = -1;
        uint32_t seen = b.shots;
        // A full magazine plus two shots: the shot at index `magazine` is the first after the
        // reload, and the one after it shows that the normal rate is back.
        for (int ms = 0; fired.size() < size_t(w.magazine) + 2; ++ms) {
            // Stops the loop after 100 s of match time, so a bot that no longer fires fails the
            // test instead of hanging it.
            ASSERT_LT(ms, 100000);
            const double now = t0 + ms * 0.001;
            const double reload_before = b.brain->reload_until;
            rig.match->bot_fire(b, now);
            // A reload shows only as a change of reload_until. It must come after exactly one
            // magazine, and it refills the ammo in the same call.
            if (b.brain->reload_until != reload_before) {
                reload_started = now;
                EXPECT_EQ(fired.size(), size_t(w.magazine));
                EXPECT_EQ(b.brain->ammo, int32_t(w.magazine));
            }
            if (b.shots != seen) {
                seen = b.shots;
                fired.push_back(now);
                EXPECT_DOUBLE_EQ(b.fired_last_at, now);
                EXPECT_DOUBLE_EQ(b.fired_at[0], now);
            }
        }
        ASSERT_GT(reload_started, 0);
        for (size_t i = 1; i < fired.size(); ++i) {
            // The gap across the reload is measured from the attempt that started it, not from the
            // last shot. The upper bounds allow the 1 ms grid on which attempts are made plus half
            // a millisecond.
            if (i == size_t(w.magazine)) {
                EXPECT_GE(fired[i] - reload_started, double(w.reload) - 1e-9);
                EXPECT_LT(fired[i] - reload_started, double(w.reload) + 0.0015);
            } else {
                const double gap = fired[i] - fired[i - 1];
                EXPECT_GE(gap, interval - 1e-9) << "shot " << i;
                EXPECT_LT(gap, interval + 0.0015) << "shot " << i;
            }
        }
        // The attempt that starts the reload obeys the rate of fire too: it is not accepted until
        // a full interval after the magazine's last shot.
        EXPECT_GE(reload_started, fired[size_t(w.magazine) - 1] + interval - 1e-9);
        EXPECT_EQ(shots_of(rig).size(), fired.size());
    }
}

TEST(BotFire, WithoutAFirearmFirstTheBotNeverFires)
{
    const struct {
        const char* what;
        uint16_t primary;
    } cases[] = {
        {"nothing carried first", tln::Loadout::empty},
        {"a knife carried first", test::weapon_id("m9")},
        {"an id the catalog lacks", 0x7FF0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::MatchRig rig(mode_tdm);
        MatchPlayer& b = add_bot(rig, {0, 0, 0}, 90, 0, 0, c.primary);
        add_enemy(rig, 2, {500, 0, 0});
        // Half a second apart over 24.5 s, with an enemy 500 cm straight ahead, so neither a short
        // wait nor a bad aim can explain the silence.
        for (int i = 0; i < 50; ++i)
            rig.match->bot_fire(b, t0 + i * 0.5);
        // Not even a reload begins, so the weapon has to be judged before the empty magazine is.
        EXPECT_EQ(b.brain->ammo, 0);
        EXPECT_EQ(b.brain->reload_until, 0);
        EXPECT_EQ(b.shots, 0u);
        EXPECT_EQ(b.brain->recoil, 0);
        EXPECT_TRUE(shots_of(rig).empty());
    }
}

// Each shot leaves from the eye and deviates from the view (pitch raised by
// the recoil so far) by exactly sqrt(u) x the spread of that shot, toward a
// side drawn over the whole circle; the spread grows per shot to the
// weapon's maximum.
TEST(BotFire, ShotsDeviateByTheDrawnShareOfTheSpreadAroundTheRecoiledView)
{
    const tln::WeaponInfo& w = catalog("m4a1");
    ASSERT_GT(w.spread.per_shot, 0);
    test::MatchRig rig(mode_tdm);
    const eng::Vec3 feet{100, 0, -50};
    constexpr float yaw = 30;
    MatchPlayer& b = add_bot(rig, feet, yaw, 10);
    load(rig, b, w);
    struct Expected {
        float pitch; // with the recoil
        double deflection;
    };
    std::vector<Expected> expected;
    constexpr int count = 300;
    for (int i = 0; i < count; ++i) {
        // Ammo and the next attack time are put back before each shot, so neither reload nor rate
        // gets in the way. Spread and recoil are left alone and build up over the shots.
        b.brain->ammo = 10;
        b.brain->next_attack_at = 0;
        // A copy of the generator is advanced, so the bot's own draws stay untouched. The shot's
        // second draw gives u in thousandths: a draw ending in 250 makes u 0.25 and its root 0.5,
        // half of the spread.
        uint64_t rng = b.brain->rng;
        tln::xorshift_draw(rng);
        const double u = double(tln::xorshift_draw(rng) % 1000u) / 1000.0;
        // Spread and pitch are read before the call, because a shot uses the values left by the
        // shots before it and raises them afterwards.
        const float spread_before = b.brain->spread;
        expected.push_back({b.brain->pitch + b.brain->recoil,
                            std::sqrt(u) * double(w.spread.stand + spread_before)});
        rig.match->bot_fire(b, t0 + i);
        EXPECT_FLOAT_EQ(b.brain->spread,
                        std::min(spread_before + w.spread.per_shot, w.spread.max));
    }
    EXPECT_FLOAT_EQ(b.brain->spread, w.spread.max);

    const std::vector<tln::proto::ShotFx> fx = shots_of(rig);
    ASSERT_EQ(fx.size(), size_t(count));
    const eng::Vec3 eye{feet.x, feet.y + rig.match->tuning.stand_eye, feet.z};
    const double y = yaw * M_PI / 180.0;
    // Level and at right angles to the view: at yaw 30 this is (0.866, 0, -0.5), against a level
    // view of (0.5, 0, 0.866).
    const eng::Vec3 right{float(std::cos(y)), 0, float(-std::sin(y))};
    bool quadrant[4] = {};
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const tln::proto::ShotFx& f = fx[size_t(i)];
        EXPECT_EQ(f.shooter, int32_t(bot_id));
        EXPECT_EQ(f.weapon, int16_t(w.id));
        EXPECT_NEAR(f.origin.x, eye.x, 1e-3);
        EXPECT_NEAR(f.origin.y, eye.y, 1e-3);
        EXPECT_NEAR(f.origin.z, eye.z, 1e-3);
        const eng::Vec3 path = sub(f.end, f.origin);
        // Nobody stands in the way and the rig was given no map, so every path runs the weapon's
        // full range.
        EXPECT_NEAR(length(path), w.range, 0.05);
        const eng::Vec3 shot = unit(path);
        const eng::Vec3 view = view_of(yaw, expected[size_t(i)].pitch);
        EXPECT_NEAR(angle_between(view, shot), expected[size_t(i)].deflection, 0.003);
        // Closer to the view than this, the side is decided by float rounding and says nothing
        // about the draw.
        if (expected[size_t(i)].deflection > 0.05) {
            const eng::Vec3 up = view_of(yaw, expected[size_t(i)].pitch + 90);
            const bool to_right = dot(shot, right) >= 0, to_top = dot(shot, up) >= 0;
            // Index 0 is right and up, 1 left and up, 2 right and down, 3 left and down. All four
            // must be met over the 300 shots, or the side is not drawn from the whole circle.
            quadrant[(to_right ? 0 : 1) + (to_top ? 0 : 2)] = true;
        }
    }
    for (int q = 0; q < 4; ++q)
        EXPECT_TRUE(quadrant[q]) << "no shot toward quadrant " << q;
}

TEST(BotFire, RecoilClimbsByTheShareTheLevelDoesNotCompensateUpToTheMaximum)
{
    const tln::WeaponInfo& w = catalog("m4a1");
    ASSERT_GT(w.recoil.up, 0);
    ASSERT_GT(w.recoil.up_max, w.recoil.up);
    const struct {
        uint8_t level;
        float share; // of the weapon's recoil per shot
    } cases[] = {{0, 1.0f}, {1, 0.55f}, {2, 0.2f}, {3, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.level));
        test::MatchRig rig(mode_tdm);
        MatchPlayer& b = add_bot(rig, {0, 0, 0}, 0, 0, c.level);
        load(rig, b, w);
        rig.match->bot_fire(b, t0);
        EXPECT_NEAR(b.brain->recoil, c.share * w.recoil.up, 1e-5);
        // Even with the smallest share, 0.2, the 200 shots would add up to 40 times the recoil of
        // one shot, so the clamp at up_max is what ends the climb.
        for (int i = 1; i < 200; ++i) {
            b.brain->ammo = 10;
            b.brain->next_attack_at = 0;
            rig.match->bot_fire(b, t0 + i);
            EXPECT_LE(b.brain->recoil, w.recoil.up_max);
        }
        EXPECT_FLOAT_EQ(b.brain->recoil, w.recoil.up_max);
    }
}

// Aimed at an enemy 1000 cm east (his box's face at 980, the head's at 990):
// the shot ends on the box, counts as a hit and deals that zone's damage at
// that distance through the ordinary damage path (armour included).
TEST(BotFire, AHitEndsOnTheBoxAndDealsTheZoneDamageAtItsDistance)
{
    const tln::WeaponInfo& w = catalog("m4a1");
    // The angle from the eye, 164 cm up, to a height at a given distance: 120 cm at 980 cm gives
    // atan2(-44, 980), about -2.6 degrees, and 40 cm at 982 cm about -7.2.
    auto pitch_to = [](double height, double across) {
        return float(std::atan2(height - 164.0, across) * 180.0 / M_PI);
    };
    const struct {
        const char* what;
        float pitch;
        int zone;
        float face_x;
    } cases[] = {
        {"at the head", 0, 1, 990},
        {"at the body", pitch_to(120, 980), 2, 980},
        {"at the legs", pitch_to(40, 982), 5, 982},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::MatchRig rig(mode_tdm);
        MatchPlayer& b = add_bot(rig, {0, 0, 0}, 90, c.pitch);
        MatchPlayer& target = add_enemy(rig, 2, {1000, 0, 0});
        target.health = 1000; // no head shot kills him
        load(rig, b, w);
        rig.match->bot_fire(b, t0);

        EXPECT_EQ(b.shots, 1u);
        EXPECT_EQ(b.hits, 1u);
        const std::vector<tln::proto::ShotFx> fx = shots_of(rig);
        ASSERT_EQ(fx.size(), 1u);
        // The spread moves the point up, down or sideways on the face but not along x, so the
        // face's x can be compared closely.
        EXPECT_NEAR(fx[0].end.x, c.face_x, 0.5f);
        const float distance = float(length(sub(fx[0].end, fx[0].origin)));
        // The expected amount is built from the zone and the measured distance, rounded before the
        // armour is applied. The last argument is the armour's roll; being asked for it fails the
        // test, since the result would then hang on chance.
        const int32_t dealt =
            armoured_damage(int32_t(std::lround(damage_at(w, c.zone, distance))), c.zone,
                            target.role, target.force, target.items, [] {
                                ADD_FAILURE() << "no worn part to roll for";
                                return 0.0f;
                            });
        EXPECT_EQ(target.health, 1000 - dealt);
        EXPECT_EQ(target.damage_taken.at(bot_id), dealt);

        std::vector<tln::proto::Damage> damages;
        for (const auto& bytes : rig.recorded(tln::proto::Msg::Damage)) {
            tln::proto::Damage d;
            ASSERT_TRUE(tln::proto::decode_damage(bytes, d));
            damages.push_back(d);
        }
        ASSERT_EQ(damages.size(), 1u);
        EXPECT_EQ(damages[0].attacker, int32_t(bot_id));
        EXPECT_EQ(damages[0].victim, 2);
        EXPECT_EQ(damages[0].zone, c.zone);
        EXPECT_EQ(damages[0].amount, dealt);
    }
}

// The arena's solid wall stands at x -10..10 (z -300..300, 300 high).
TEST(BotShotWalls, AWallStopsTheShotAndShieldsWhoStandsBehindIt)
{
    // Built once and shared by both cases, which only read it.
    static const std::shared_ptr<const ServerMap> map =
        test::mode_map(test::world_script("tdm", test::two_spawns()));
    ASSERT_TRUE(map);
    const struct {
        const char* what;
        float enemy_x;
        bool hit;
        float end_x;
    } cases[] = {
        {"in front of the wall", -200, true, -220},
        {"behind the wall", 300, false, -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::MatchRig rig(mode_tdm);
        rig.match->map = map;
        MatchPlayer& b = rig.add(bot_id, 0);
        b.position = b.motion.pos = {-600, 0, 0};
        b.input_flags = standing;
        b.brain = std::make_shared<BotBrain>();
        b.brain->yaw = 90;
        // Aims from eye height 164 at x -600 down to 120 at x -220, the front of the near enemy's
        // body box. Followed on, the same line reaches the wall at x -10 about 96 cm up, and
        // without the wall it would enter the legs box of the enemy at x 300. So the wall alone
        // makes the difference.
        b.brain->pitch = float(-std::atan2(44.0, 380.0) * 180.0 / M_PI);
        MatchPlayer& target = rig.add(2, 1);
        target.position = {c.enemy_x, 0, 0};
        target.input_flags = standing;
        // The first call only starts the reload of the empty magazine; the second, 100 s later, is
        // the one shot the test looks at.
        rig.match->bot_fire(b, 100);
        rig.match->bot_fire(b, 200);
        ASSERT_EQ(b.shots, 1u);
        EXPECT_EQ(b.hits, c.hit ? 1u : 0u);
        EXPECT_EQ(target.health < 100, c.hit);
        const auto fx = rig.recorded(tln::proto::Msg::ShotFx);
        ASSERT_EQ(fx.size(), 1u);
        tln::proto::ShotFx shot;
        ASSERT_TRUE(tln::proto::decode_shot_fx(fx[0], shot));
        EXPECT_NEAR(shot.end.x, c.end_x, 1.0f);
    }
}

} // namespace
} // namespace tlns
