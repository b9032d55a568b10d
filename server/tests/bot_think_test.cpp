// A bot's decision step and goal choice on the test arena: whom it targets,
// what it hears, how it turns and when it fires, the path it walks, the
// stuck check, the self-test sway, its speed and what it publishes.
//
// Bots are built by hand in an unstarted match (MatchRig) holding the arena
// (server/tests/arena_fixture.h): a 20 m floor, a solid wall at x -10..10,
// z -300..300; red spawns at x -700, blue spawns at x 700. Sight memory is
// written by the tests themselves where the rule under test is not sight.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/nav/nav_grid.h"
#include "game/proto/match.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/modes.h"
#include "game/rules/weapons.h"
#include "server/bots/brain.h"
#include "server/match/match.h"
#include "server/match/spawns.h"
#include "server/tests/match_fixture.h"
#include "server/tests/mode_map_fixture.h"

namespace tlns {
namespace {

// One decision step in seconds, 30 to the second. Times that are met only on a step can therefore
// be late by up to this much.
constexpr double step = 1.0 / 30.0;
constexpr uint8_t mode_tdm = 1;
constexpr uint8_t mode_sb = 2;
constexpr uint8_t mode_hr2 = 10;
constexpr float pi = 3.14159265358979f;

std::shared_ptr<const ServerMap> arena()
{
    // Built at the first call and shared by all tests of the file. It is const, so a test that
    // needs another map has to copy it.
    static const std::shared_ptr<const ServerMap> map = test::mode_map(test::arena_script());
    return map;
}

// The arena with its navigation grid emptied.
std::shared_ptr<const ServerMap> arena_without_cells()
{
    static const std::shared_ptr<const ServerMap> map = [] {
        // Changed on a copy, so the shared arena keeps its grid. Walls and spawns stay as they
        // are; only the cells are gone.
        auto copy = std::make_shared<ServerMap>(*arena());
        copy->nav = tln::NavGrid{};
        return std::shared_ptr<const ServerMap>(copy);
    }();
    return map;
}

float wrapped(float a)
{
    // Brings an angle into -180 up to but not including 180: 190 becomes fmod(370, 360) - 180 =
    // -170. fmod keeps the sign of its argument, so -190 first gives -10 and needs the added turn
    // to end at 170.
    float r = std::fmod(a + 180.0f, 360.0f);
    if (r < 0) r += 360.0f;
    return r - 180.0f;
}

float yaw_to(eng::Vec3 from, eng::Vec3 to)
{
    // Yaw 0 points along +z and 90 along +x, hence x before z in atan2. The height difference is
    // ignored.
    return std::atan2(to.x - from.x, to.z - from.z) * 180.0f / pi;
}

float horizontal_speed(eng::Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// A match that is never started, with helpers that place soldiers and step one bot by hand. `m`
// refers into `rig`, so `rig` has to be declared first: members are initialised in the order of
// their declaration.
struct BotRig {
    test::MatchRig rig;
    Match& m;

    explicit BotRig(uint8_t mode = mode_tdm,
                    std::shared_ptr<const ServerMap> map = arena())
        : rig(mode), m(*rig.match)
    {
        m.map = std::move(map);
    }

    // Drops a point onto the surface under it. The height passed in chooses the level: a point at
    // the height of the ledge or the deck stays up there, while 0 gives the floor.
    eng::Vec3 ground(eng::Vec3 at) const { return tln::ground_below(m.tuning, m.map->world, at); }

    // A plain soldier has no brain and is not stepped, so he stays where the test puts him. His
    // flags make him stand on the ground, which decides how high a bot aims at him.
    MatchPlayer& soldier(uint32_t id, uint8_t team, eng::Vec3 at)
    {
        MatchPlayer& p = rig.add(id, team);
        p.position = ground(at);
        p.input_flags = tln::proto::soldier_alive | tln::proto::soldier_on_ground;
        return p;
    }

    MatchPlayer& bot(uint32_t serial, uint8_t team, uint8_t level, eng::Vec3 at,
                     uint64_t seed = 12345)
    {
        // The top bit keeps a bot's id apart from those of plain soldiers, so bot 1 and soldier 1
        // can share a match.
        MatchPlayer& p = rig.add(0x80000000u | serial, team);
        p.account_id = 0;
        p.name = "[BOT] test";
        p.brain = std::make_shared<BotBrain>();
        p.brain->level = level;
        p.brain->rng = seed;
        // The motion state is what a step moves, and the published position is copied from it.
        // Both start equal on the ground, so the first step does not begin with a fall.
        p.motion.pos = ground(at);
        p.position = p.motion.pos;
        return p;
    }

    static void see(MatchPlayer& viewer, const MatchPlayer& target, double until = 1e9)
    {
        // Sight is kept as the time until which the target counts as seen. The default lies far
        // beyond any time used here, so he stays seen for the whole test.
        viewer.sight[target.id] = until;
    }

    // Steps from `from` until `to`; the visitor sees the time after each step.
    template <typename Visit>
    double run(MatchPlayer& bot, double from, double to, Visit visit)
    {
        // Returns the first time that was not stepped, so a caller can go on from there without
        // doing a step twice. The visitor gets the same `now` the step was given.
        double now = from;
        for (; now < to; now += step) {
            m.think_bot(bot, step, now);
            visit(now);
        }
        return now;
    }
    double run(MatchPlayer& bot, double from, double to)
    {
        return run(bot, from, to, [](double) {});
    }
};

// [SECTION] Target choice

struct Other {
    // Someone besides the bot. Only those with `seen` set are entered in the bot's sight, and then
    // until `seen_until`.
    uint32_t id;
    uint8_t team;
    eng::Vec3 at;
    bool seen = true;
    bool alive = true;
    bool left = false;
    double seen_until = 1e9; // when seen
};

struct TargetCase {
    const char* what;
    std::vector<Other> others;
    uint32_t target; // 0 none
};

TEST(BotTarget, NearestSeenLivingPresentEnemyInIdOrder)
{
    const double now = 200;
    // In the case with the farther one first, soldier 1 at 900 cm is replaced by soldier 2 at 400,
    // and soldier 3, also at 400, does not replace him: only a strictly nearer one takes over. A
    // sight time equal to `now` is already over.
    const std::vector<TargetCase> cases = {
        {"one seen enemy", {{1, 1, {-300, 0, 400}}}, 1},
        {"the nearer of two", {{1, 1, {-300, 0, 800}}, {2, 1, {-300, 0, 400}}}, 2},
        {"equal distances: the lower id",
         {{1, 1, {-300, 0, 400}}, {2, 1, {-300, 0, -400}}}, 1},
        {"equal distances, the farther first",
         {{1, 1, {-300, 0, 900}}, {2, 1, {-300, 0, 400}}, {3, 1, {-300, 0, -400}}}, 2},
        {"a team mate is no target", {{1, 0, {-300, 0, 400}}}, 0},
        {"an observer is no target", {{1, 3, {-300, 0, 400}}}, 0},
        {"the dead are no target", {{1, 1, {-300, 0, 400}, true, false}}, 0},
        {"who left is no target", {{1, 1, {-300, 0, 400}, true, true, true}}, 0},
        {"unseen is no target", {{1, 1, {-300, 0, 400}, false}}, 0},
        {"seen until now is no longer seen",
         {{1, 1, {-300, 0, 400}, true, true, false, now}}, 0},
        {"a nearer unseen one does not hide a seen one",
         {{1, 1, {-300, 0, 100}, false}, {2, 1, {-300, 0, 900}}}, 2},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        BotRig r;
        MatchPlayer& bot = r.bot(1, 0, 1, {-300, 0, 0});
        // Keeps the bot from walking a path, so the distances are those written in the table.
        bot.brain->stand_still = 1;
        for (const Other& o : c.others) {
            MatchPlayer& p = r.soldier(o.id, o.team, o.at);
            p.alive = o.alive;
            p.left = o.left;
            if (o.seen) BotRig::see(bot, p, o.seen_until);
        }
        r.m.think_bot(bot, step, now);
        EXPECT_EQ(bot.brain->target, c.target);
    }
}

TEST(BotTarget, EveryoneIsAnEnemyWithoutTeams)
{
    BotRig r(mode_sb);
    // Bot and soldier are both on team 2, so a rule that only compared teams would leave the bot
    // without a target.
    MatchPlayer& bot = r.bot(1, 2, 1, {-300, 0, 0});
    bot.brain->stand_still = 1;
    BotRig::see(bot, r.soldier(1, 2, {-300, 0, 500}));
    r.m.think_bot(bot, step, 200);
    EXPECT_EQ(bot.brain->target, 1u);
}

// A new target draws the reaction time, the head choice and the aim error;
// keeping it draws nothing more.
TEST(BotTarget, ANewTargetDrawsReactionAndAimErrorOfTheLevel)
{
    for (uint8_t level = 0; level < 3; ++level) {
        const BotLevel& row = bot_level(level);
        for (uint64_t seed : {1ull, 77ull, 0xDEADBEEFull, 123456789ull}) {
            SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
            BotRig r;
            MatchPlayer& bot = r.bot(1, 0, level, {-300, 0, 0}, seed);
            bot.brain->stand_still = 1;
            BotRig::see(bot, r.soldier(1, 1, {-300, 0, 1000}));
            const double now = 200;
            r.m.think_bot(bot, step, now);
            const BotBrain& b = *bot.brain;
            ASSERT_EQ(b.target, 1u);
            EXPECT_EQ(b.target_since, now);
            // The reaction time is the level's value times a factor from 0.75 up to but not
            // including 1.25. A level with 0.4 s would react after 0.3 to 0.5 s.
            EXPECT_GE(b.fire_after, now + 0.75 * row.reaction - 1e-9);
            EXPECT_LT(b.fire_after, now + 1.25 * row.reaction);
            // The offset lies on an ellipse: the pitch part is 0.6 of the yaw part.
            const float yaw = b.aim_offset[0] / row.aim_error;
            // Dividing each part by its half axis turns the ellipse into the unit circle, so the
            // squares must add up to 1 whatever angle was drawn.
            const float pitch = b.aim_offset[1] / (0.6f * row.aim_error);
            EXPECT_NEAR(yaw * yaw + pitch * pitch, 1.0f, 1e-4f);

            // `b` is a reference to the live brain and changes with the next step, so the values
            // to compare with have to be copied first.
            const BotBrain kept = b;
            r.m.think_bot(bot, step, now + step);
            EXPECT_EQ(bot.brain->fire_after, kept.fire_after);
            EXPECT_EQ(bot.brain->target_since, kept.target_since);
            EXPECT_EQ(bot.brain->aim_offset, kept.aim_offset);
        }
    }
}

// The step's draws replayed in the order of the rules: the three of a new
// target (reaction, head, aim angle), then the two of a strafe change
// (side from the low bit of the draw, then its length); a step that takes
// no new target and changes no side draws nothing.
TEST(BotTarget, ANewTargetAndAStrafeDrawInTheirOrder)
{
    const BotLevel& row = bot_level(2);
    std::set<int32_t> sides;
    std::set<uint8_t> heads;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BotRig r;
        r.m.tuning.run_speed = 0; // the strafe must not move the eye
        MatchPlayer& bot = r.bot(1, 0, 2, {-800, 0, -900}, seed);
        // Without this the bot would also look for a goal, and a goal drawn at random could take
        // numbers from the sequence that is replayed here.
        bot.brain->stand_still = 1;
        MatchPlayer& enemy = r.soldier(1, 1, {-800, 0, 100});
        BotRig::see(bot, enemy);
        const double now = 200;
        uint64_t replay = seed;
        // The declarators are evaluated from left to right, so r1 to r5 are the first five draws
        // after the seed in the order in which the step takes them.
        const uint32_t r1 = tln::xorshift_draw(replay), r2 = tln::xorshift_draw(replay),
                       r3 = tln::xorshift_draw(replay), r4 = tln::xorshift_draw(replay),
                       r5 = tln::xorshift_draw(replay);
        r.m.think_bot(bot, step, now);
        const BotBrain& b = *bot.brain;
        ASSERT_EQ(b.target, enemy.id);
        // A draw ending in 500 gives 0.75 + 0.25 = 1, exactly the level's reaction time.
        EXPECT_DOUBLE_EQ(b.fire_after, now + (0.75 + 0.5 * (r1 % 1000) / 1000.0) * row.reaction);
        // 350 in 1000 is the head chance of level 2, the level this test uses.
        EXPECT_EQ(b.aim_head, (r2 % 1000) < 350 ? 1 : 0);
        // 6283 thousandths are a full turn in radians, so the angle covers the whole ellipse.
        const float a = float(r3 % 6283) / 1000.0f;
        EXPECT_FLOAT_EQ(b.aim_offset[0], row.aim_error * std::cos(a));
        EXPECT_FLOAT_EQ(b.aim_offset[1], 0.6f * row.aim_error * std::sin(a));
        EXPECT_EQ(b.strafe_dir, (r4 & 1) ? -1 : 1);
        // A side is kept for 0.4 s to just under 1.2 s.
        EXPECT_DOUBLE_EQ(b.strafe_until, now + 0.4 + (r5 % 800) / 1000.0);
        // Equal generator states mean that nothing else drew in this step. A rule that adds a
        // draw, or takes one in another place, changes every number after it and shows up here.
        EXPECT_EQ(b.rng, replay) << "five draws, no more";
        sides.insert(b.strafe_dir);
        heads.insert(b.aim_head);

        // Same target, side still running, reaction not over: no draw.
        const int32_t side = b.strafe_dir;
        // One thirtieth of a second later neither the strafe, at least 0.4 s long, nor the
        // reaction time has run out.
        r.m.think_bot(bot, step, now + step);
        EXPECT_EQ(bot.brain->rng, replay);
        EXPECT_EQ(bot.brain->strafe_dir, side);
    }
    // Over the 40 seeds both sides and both aims must turn up, so the checks above have met each
    // branch.
    EXPECT_EQ(sides.size(), 2u);
    EXPECT_EQ(heads.size(), 2u);
}

TEST(BotTarget, HeadChanceOfTheLevel)
{
    // Over many fresh targets the share aimed at the head is the level's.
    for (uint8_t level = 0; level < 4; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        BotRig r;
        MatchPlayer& bot = r.bot(1, 0, level, {-300, 0, 0}, 99 + level);
        bot.brain->stand_still = 1;
        // The two stand on opposite sides of the bot, and only one of them is seen at a time.
        MatchPlayer& a = r.soldier(1, 1, {-300, 0, 600});
        MatchPlayer& b = r.soldier(2, 1, {-300, 0, -700});
        int head = 0;
        const int trials = 4000;
        double now = 200;
        for (int i = 0; i < trials; ++i, now += step) {
            // Alternate the seen one, so each step takes a new target.
            bot.sight.clear();
            BotRig::see(bot, i % 2 ? b : a);
            r.m.think_bot(bot, step, now);
            head += bot.brain->aim_head;
        }
        const double expected = bot_level(level).head_chance * trials;
        // Five standard deviations, taken as the root of the expected count. At a chance of 0.35
        // that is 1400 +-188. The added ones leave some room when the expected count is zero.
        EXPECT_NEAR(head, expected, 5 * std::sqrt(expected + 1) + 1);
    }
}

TEST(BotTarget, ALostTargetIsSearchedForSixSeconds)
{
    BotRig r;
    MatchPlayer& bot = r.bot(1, 0, 1, {-300, 0, 0});
    bot.brain->stand_still = 1;
    MatchPlayer& enemy = r.soldier(1, 1, {-300, 0, 800});
    // Seen until 200.5, so he is a target at 200 and lost at 201.
    BotRig::see(bot, enemy, 200.5);
    r.m.think_bot(bot, step, 200);
    ASSERT_EQ(bot.brain->target, 1u);
    // Moved after he was last seen: the bot goes to search where he is at the step that loses him,
    // not where it saw him last.
    enemy.position = r.ground({-250, 0, 900});
    r.m.think_bot(bot, step, 201);
    EXPECT_EQ(bot.brain->target, 0u);
    EXPECT_EQ(bot.brain->search_at, enemy.position);
    // Six seconds from the step that noticed the loss, at 201.
    EXPECT_EQ(bot.brain->search_until, 207.0);

    // One who left leaves nothing to search.
    BotRig r2;
    MatchPlayer& bot2 = r2.bot(1, 0, 1, {-300, 0, 0});
    bot2.brain->stand_still = 1;
    MatchPlayer& gone = r2.soldier(1, 1, {-300, 0, 800});
    BotRig::see(bot2, gone);
    r2.m.think_bot(bot2, step, 200);
    // His sight time is still running, so it is his leaving alone that drops him.
    gone.left = 1;
    r2.m.think_bot(bot2, step, 201);
    EXPECT_EQ(bot2.brain->target, 0u);
    EXPECT_EQ(bot2.brain->search_until, 0.0);
}

// [SECTION] Hearing

struct HearingCase {
    // One shooter the bot cannot see, by level, distance and the age of his last shot. The
    // expected share is counted in steps out of a thousand.
    const char* what;
    uint8_t level;
    float distance;
    double fired_ago;
    double per_mille; // expected share of steps that hear him
};

TEST(BotHearing, AnUnseenEnemyFiringNearbyIsHeardWithTheLevelsChance)
{
    const std::vector<HearingCase> cases = {
        {"Easy", 0, 2000, 0.1, 24},
        {"Normal", 1, 2000, 0.1, 48},
        {"Hard", 2, 2000, 0.1, 60},
        {"Target never hears", 3, 2000, 0.1, 0},
        {"3000 cm is too far", 2, 3000, 0.1, 0},
        {"just inside 3000 cm", 2, 2990, 0.1, 60},
        {"fired 0.201 s ago is too long ago", 2, 1000, 0.201, 0},
        {"fired just before", 2, 1000, 0.19, 60},
    };
    for (const HearingCase& c : cases) {
        SCOPED_TRACE(c.what);
        BotRig r;
        MatchPlayer& bot = r.bot(1, 0, c.level, {-800, 0, -900}, 4242);
        bot.brain->stand_still = 1;
        MatchPlayer& enemy = r.soldier(1, 1, {-800, 0, -900});
        // Straight along x on the open floor, so the distance is exact.
        enemy.position = bot.position;
        // Written directly instead of through ground(), because at 2000 cm and more the spot lies
        // beyond the floor's edge. Nothing steps the soldier, so he does not fall.
        enemy.position.x += c.distance;
        const int trials = 20000;
        int heard = 0;
        double now = 200;
        for (int i = 0; i < trials; ++i, now += step) {
            // Moved along with the clock, so the shot has the same age in every step.
            enemy.fired_last_at = now - c.fired_ago;
            // Cleared before each step, so a value afterwards means that this very step heard him.
            // Left in place, one hearing would be counted again and again.
            bot.brain->search_until = 0;
            r.m.think_bot(bot, step, now);
            if (bot.brain->search_until != 0) {
                // Something heard is searched for 4 s, less than the 6 s given to a target lost
                // from sight.
                EXPECT_EQ(bot.brain->search_until, now + 4);
                EXPECT_EQ(bot.brain->search_at, enemy.position);
                ++heard;
            }
        }
        const double expected = c.per_mille * trials / 1000;
        // Easy expects 24 x 20000 / 1000 = 480 steps, give or take about 110. Where nothing may be
        // heard the tolerance is zero, so a single hearing fails the case.
        EXPECT_NEAR(heard, expected, 5 * std::sqrt(expected) + (expected == 0 ? 0 : 1));
    }
}

// [SECTION] Aim and fire

TEST(BotAim, ATargetLevelBotTurnsAt120DegreesASecondAndNeverFires)
{
    BotRig r;
    MatchPlayer& bot = r.bot(1, 0, bot_level_target, {-300, 0, 0});
    MatchPlayer& enemy = r.soldier(1, 1, {900, 0, -600});
    BotRig::see(bot, enemy);
    bot.brain->yaw = 0;
    const float wanted = yaw_to(tln::Stance::eye_point(r.m.tuning, bot.motion), enemy.position);
    // The enemy lies about 117 degrees from yaw 0, so the turn of the first step is not cut short
    // by reaching him.
    ASSERT_GT(wanted, 30.0f);
    // A long step of 0.1 s at 120 degrees a second turns by 12 degrees, easy to tell from a view
    // that jumps to the target.
    r.m.think_bot(bot, 0.1, 200);
    EXPECT_NEAR(bot.brain->yaw, 12.0f, 1e-3f);
    EXPECT_EQ(bot.yaw, bot.brain->yaw);
    // At this level the time to open fire is put so far off that no match reaches it.
    EXPECT_GT(bot.brain->fire_after, 1e8);
    double now = 200.1;
    for (; now < 210; now += step) {
        r.m.think_bot(bot, step, now);
        ASSERT_EQ(bot.brain->burst_until, 0.0) << "at " << now;
    }
    // Worked out anew, because the bot has walked since the first step and sees the enemy in
    // another direction. The view has to stay within 4 / 30 + 0.01, about 0.14 degrees, of him.
    const float now_wanted =
        yaw_to(tln::Stance::eye_point(r.m.tuning, bot.motion), enemy.position);
    EXPECT_NEAR(wrapped(bot.brain->yaw - now_wanted), 0.0f, 4.0f * float(step) + 0.01f);
    EXPECT_TRUE(bot.input_flags & tln::proto::soldier_walking);
}

// The first burst comes no earlier than the reaction time, and only while
// the view lies within the tolerance of the aim point.
TEST(BotAim, AnEasyBotFiresOnlyAfterItsReactionTimeAndOnlyWhenAligned)
{
    for (uint64_t seed : {3ull, 17ull, 2024ull, 65537ull, 31337ull, 8ull}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BotRig r;
        r.m.tuning.run_speed = 0; // strafing would move the eye between steps
        MatchPlayer& bot = r.bot(1, 0, 0, {-800, 0, -900}, seed);
        bot.brain->stand_still = 1;
        MatchPlayer& enemy = r.soldier(1, 1, {-800, 0, 100});
        // More health than the shots of this test can take, so he stays a target throughout.
        enemy.health = 1000000;
        BotRig::see(bot, enemy);
        const double t0 = 200;
        r.m.think_bot(bot, step, t0);
        const double reaction = bot.brain->fire_after - t0;
        // The Easy level's reaction is 0.6 s, and 0.75 and 1.25 times that are 0.45 and 0.75 s.
        EXPECT_GE(reaction, 0.45 - 1e-9);
        EXPECT_LE(reaction, 0.75);
        // One and a half times the angle of 30 cm at the target's distance, but at least 1 degree.
        // At 1000 cm, 30 cm are 1.72 degrees, which makes 2.58; a far target would fall to the
        // lower limit.
        const float tolerance = std::max(1.0f, 1.5f * std::atan2(30.0f, 1000.0f) * 180 / pi);
        EXPECT_NEAR(tolerance, 2.578f, 0.01f);
        bool fired = false;
        r.run(bot, t0 + step, t0 + 3, [&](double now) {
            // Only the step that starts the first burst is looked at; later ones return here.
            if (fired || bot.brain->burst_until == 0) return;
            fired = true;
            EXPECT_GE(now, bot.brain->fire_after);
            const eng::Vec3 eye = tln::Stance::eye_point(r.m.tuning, bot.motion);
            // The aim height depends on what was drawn for this target: the head, or 0.6 of the
            // soldier's height for the body. The stance in the enemy's flags decides both.
            const float h = bot.brain->aim_head
                                ? tln::Stance::height(r.m.tuning, uint8_t(enemy.input_flags))
                                : 0.6f * tln::stance_height(r.m.tuning, uint8_t(enemy.input_flags));
            const eng::Vec3 aim{enemy.position.x, enemy.position.y + h, enemy.position.z};
            const float dx = aim.x - eye.x, dz = aim.z - eye.z;
            const float pitch = std::atan2(aim.y - eye.y, std::sqrt(dx * dx + dz * dz)) * 180 / pi;
            EXPECT_LT(std::fabs(wrapped(bot.brain->yaw - yaw_to(eye, aim))), tolerance);
            // The recoil is added to the pitch, because the shots leave along the raised view. A
            // bot pulled up too far by its own recoil has to wait until it is aligned again.
            EXPECT_LT(std::fabs(bot.brain->recoil + bot.brain->pitch - pitch), tolerance);
        });
    }
}

// With its aim error taken away, the bot starts its burst at the first step
// after the reaction time; bursts and pauses last the level's times x 0.6..1.4.
TEST(BotAim, BurstsAndPausesLastTheLevelsTimes)
{
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const BotLevel& row = bot_level(level);
        BotRig r;
        r.m.tuning.run_speed = 0; // strafing would carry it off the floor
        MatchPlayer& bot = r.bot(1, 0, level, {-800, 0, -900}, 555 + level);
        bot.brain->stand_still = 1;
        MatchPlayer& enemy = r.soldier(1, 1, {-800, 0, 100});
        enemy.health = 1000000;
        BotRig::see(bot, enemy);
        // Already facing him, with no error to wait out.
        const eng::Vec3 eye = tln::Stance::eye_point(r.m.tuning, bot.motion);
        // Turned to him beforehand, so the time needed to turn does not delay the first burst past
        // the reaction time.
        bot.brain->yaw = yaw_to(eye, enemy.position);
        const double t0 = 200;
        r.m.think_bot(bot, step, t0);
        // Cleared after the first step and not before, because that step takes the target and
        // draws the error. Later steps keep the target and so leave the zero alone.
        bot.brain->aim_offset = {0, 0};
        const double fire_after = bot.brain->fire_after;

        std::vector<double> starts, ends;
        double last_until = 0;
        r.run(bot, t0 + step, t0 + 8, [&](double now) {
            const double until = bot.brain->burst_until;
            // A burst runs while burst_until is not zero. The change from zero marks its start and
            // the change back its end.
            if (until != 0 && last_until == 0) starts.push_back(now);
            if (until == 0 && last_until != 0) ends.push_back(now);
            if (until != 0 && last_until == 0) {
                // On the starting step the time left is the whole burst: the level's length times
                // 0.6 to 1.4.
                EXPECT_GE(until - now, 0.6 * row.burst_length - 1e-9);
                EXPECT_LT(until - now, 1.4 * row.burst_length);
            }
            last_until = until;
        });
        ASSERT_GE(starts.size(), 2u);
        EXPECT_GE(starts[0], fire_after);
        // The first step at or after fire_after must open fire, so the delay is less than one
        // step.
        EXPECT_LT(starts[0], fire_after + step + 1e-9);
        // Pairs the end of burst i with the start of burst i + 1. The second condition covers a
        // run that stops in the middle of a burst, which has a start but no end.
        for (size_t i = 0; i + 1 < starts.size() && i < ends.size(); ++i) {
            // A burst ends on the first step past its end; the pause runs
            // from there.
            EXPECT_GE(starts[i + 1] - ends[i], 0.6 * row.burst_pause - 1e-9);
        }
    }
}

// [SECTION] Paths and the stuck check

bool body_in_walls(const Match& m, eng::Vec3 feet)
{
    const eng::Vec3 half = tln::body_half_extents(m.tuning, {});
    // One centimetre is taken off each side, so a body that only touches the floor or a wall does
    // not count as being inside it.
    const eng::Vec3 shrink{half.x - 1, half.y - 1, half.z - 1};
    return m.map->world.overlap(tln::body_centre(m.tuning, feet, {}), shrink);
}

TEST(BotPath, ARedBotWithoutEnemiesWalksToABlueSpawnAroundTheWall)
{
    BotRig r;
    MatchPlayer& bot = r.bot(1, 0, 1, {-700, 0, 0}, 777);
    bool arrived = false;
    bool planned = false;
    r.run(bot, 200, 230, [&](double now) {
        // In the visitor an ASSERT ends only this one call; the run itself goes on and would
        // report each later step too.
        ASSERT_FALSE(body_in_walls(r.m, bot.position)) << "at " << now;
        EXPECT_EQ(bot.position, bot.motion.pos);
        EXPECT_EQ(bot.last_input_at, now);
        // A goal is a cell index, and -1 means none, so 0 is a valid goal.
        if (bot.brain->goal >= 0) planned = true;
        for (const cv::MapSpawn& s : r.m.map->spawns) {
            if (s.team != 1) continue;
            const float dx = bot.position.x - s.position.x, dz = bot.position.z - s.position.z;
            // Within 100 cm on the floor, compared as squares. Passing any blue spawn is enough,
            // since the goal is drawn among them and a new one may follow within the 30 s.
            if (dx * dx + dz * dz < 100 * 100) arrived = true;
        }
    });
    EXPECT_TRUE(planned);
    EXPECT_TRUE(arrived);
}

TEST(BotPath, ReplanTimesOnAndOffAPath)
{
    BotRig r;
    MatchPlayer& bot = r.bot(1, 0, 1, {-700, 0, 0}, 31);
    r.m.think_bot(bot, step, 200);
    const BotBrain& b = *bot.brain;
    ASSERT_GT(b.follower.path.size(), 1u);
    // With a path in hand the next search comes 6 to 8 s after this one, made at 200.
    EXPECT_GE(b.replan_at, 206.0);
    EXPECT_LT(b.replan_at, 208.0);

    // Off its path the search comes at most 0.4 s later.
    bot.brain->follower.set_path({});
    r.m.think_bot(bot, step, 201);
    // The time left over from the first plan was at least 206, so it is pulled forward to 201 +
    // 0.4.
    EXPECT_EQ(b.replan_at, 201.4);

    // A goal the bot already stands on leaves it without a path, searching
    // again in 2.5 to 4.5 s.
    BotRig r2(mode_tdm);
    MatchPlayer& there = r2.bot(1, 0, 1, {700, 0, 0}, 1);
    // Each blue spawn is a possible goal; stand on one until it is drawn.
    double now = 300;
    bool seen_standing = false;
    // The goal is drawn at random, so the bot is put back on the spawn and asked again until its
    // own place comes up. The limit of 200 tries ends the loop if it never does.
    for (int i = 0; i < 200 && !seen_standing; ++i, now += 10) {
        there.motion = {};
        there.motion.pos = r2.ground({700, 0, 0});
        there.position = there.motion.pos;
        // Zero makes the search due at once, in each try.
        there.brain->replan_at = 0;
        r2.m.think_bot(there, step, now);
        // The second lookup starts 20 cm higher, as goals at spawns are looked up; either cell
        // counts as the bot's own.
        if (there.brain->goal == r2.m.map->nav.cell_at(there.motion.pos) ||
            there.brain->goal == r2.m.map->nav.cell_at(r2.ground({700, 20, 0}))) {
            if (there.brain->follower.path.empty()) {
                seen_standing = true;
                EXPECT_GE(there.brain->replan_at, now + 2.5);
                EXPECT_LT(there.brain->replan_at, now + 4.5);
            }
        }
    }
    EXPECT_TRUE(seen_standing);
}

struct StillCase {
    const char* what;
    bool no_cells;
    bool stand_still;
};

TEST(BotPath, WithoutCellsOrStandingStillABotWalksNoPathAndIsNeverStuck)
{
    const std::vector<StillCase> cases = {
        {"a grid without cells", true, false},
        {"a bot that stands still", false, true},
    };
    for (const StillCase& c : cases) {
        SCOPED_TRACE(c.what);
        BotRig r(mode_tdm, c.no_cells ? arena_without_cells() : arena());
        MatchPlayer& bot = r.bot(1, 0, 1, {-700, 0, 0});
        bot.brain->stand_still = c.stand_still ? 1 : 0;
        const eng::Vec3 start = bot.position;
        r.run(bot, 200, 206, [&](double now) {
            EXPECT_TRUE(bot.brain->follower.path.empty());
            // The stuck clock is set again in every step, so it can never run up to a strike while
            // there is no path to follow.
            EXPECT_EQ(bot.brain->stuck_since, now);
            EXPECT_EQ(bot.brain->stuck_count, 0);
        });
        const float dx = bot.position.x - start.x, dz = bot.position.z - start.z;
        EXPECT_LT(dx * dx + dz * dz, 1.0f);
    }
}

// A body that cannot walk (the match's tuning gives no speed and no jump)
// follows a path without moving: a strike every 1.5 s, back-offs to the
// left and to the right by turns, and the fifth strike sends it wandering.
TEST(BotPath, StuckStrikesBackOffThenWander)
{
    BotRig r;
    // Without speed and jump the body cannot make headway, while the follower still has a path.
    // That is exactly what the stuck check looks for.
    r.m.tuning.run_speed = 0;
    r.m.tuning.jump_speed = 0;
    MatchPlayer& bot = r.bot(1, 0, 1, {-700, 0, 0}, 5);
    struct Strike {
        double at;
        int32_t count;
        int32_t backoff_steps;
        float side;
        double wander_until;
        double replan_at;
    };
    std::vector<Strike> strikes;
    int32_t last_count = 0;
    double last_wander = 0;
    r.run(bot, 200, 208.5, [&](double now) {
        const BotBrain& b = *bot.brain;
        // The fifth strike takes the count from 4 back to 0 and starts the wandering. Watching
        // both values catches it as a strike like the others.
        if (b.stuck_count != last_count || b.wander_until != last_wander)
            strikes.push_back({now, b.stuck_count, b.follower.backoff_steps,
                               b.follower.backoff_side, b.wander_until, b.replan_at});
        last_count = b.stuck_count;
        last_wander = b.wander_until;
    });
    // Five strikes, each less than 1.57 s after the last, fit in the 8.5 s of the run.
    ASSERT_EQ(strikes.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("strike " + std::to_string(i + 1));
        EXPECT_EQ(strikes[i].count, int32_t(i + 1));
        EXPECT_EQ(strikes[i].backoff_steps, 32);
        // The first back-off has side -1, and the side changes with each strike, so an obstacle
        // that blocks one way is tried the other way next.
        EXPECT_EQ(strikes[i].side, i % 2 == 0 ? -1.0f : 1.0f);
        // Zero asks for a new path at the next search instead of waiting out the old plan.
        EXPECT_EQ(strikes[i].replan_at, 0.0);
        EXPECT_EQ(strikes[i].wander_until, 0.0);
    }
    EXPECT_EQ(strikes[4].count, 0);
    // Wandering lasts 12 s. During that time the goals are random cells, which leads the bot away
    // from the place where it was caught.
    EXPECT_NEAR(strikes[4].wander_until, strikes[4].at + 12, 1e-9);
    EXPECT_EQ(strikes[4].replan_at, 0.0);
    // More than 1.5 s between strikes, within one step.
    for (size_t i = 1; i < strikes.size(); ++i) {
        const double gap = strikes[i].at - strikes[i - 1].at;
        EXPECT_GT(gap, 1.5);
        EXPECT_LT(gap, 1.5 + 2 * step);
    }
}

// The bridge deck (300 up) can only be dropped from; the ledge (100 up) is
// reached by the ramp. A zombie chasing a soldier up there searches a path
// only when one exists, and the answer is the search's.
TEST(BotPath, AChaseToAPlaceOutOfReachLeavesNoPath)
{
    struct Case {
        const char* what;
        eng::Vec3 enemy_at;
        bool path;
    };
    for (const Case& c : std::vector<Case>{{"on the bridge deck", {-700, 300, 0}, false},
                                           {"on the ledge", {800, 100, -800}, true}}) {
        SCOPED_TRACE(c.what);
        BotRig r(mode_hr2);
        MatchPlayer& zombie = r.bot(1, 0, 1, {300, 0, 300}, 3);
        zombie.role = role_zombie;
        zombie.horror_class = 1;
        MatchPlayer& human = r.soldier(1, 1, c.enemy_at);
        // Makes sure he stands on the raised surface and was not dropped to the floor, where a
        // path would exist.
        ASSERT_NEAR(human.position.y, c.enemy_at.y, 1);
        const tln::NavGrid& grid = r.m.map->nav;
        // Looked up 20 cm above the feet, the way the goal choice does it; the two must agree for
        // the goals to be equal.
        const int32_t goal = grid.cell_at({human.position.x, human.position.y + 20,
                                           human.position.z});
        ASSERT_GE(goal, 0);
        r.m.think_bot(zombie, step, 200);
        // The goal is set in both cases. Being out of reach shows only in the path that stays
        // empty.
        EXPECT_EQ(zombie.brain->goal, goal);
        std::vector<int32_t> path;
        const int32_t start = grid.cell_at(r.ground({300, 0, 300}));
        // The same search is run by the test, from the bot's place to the same goal, so the
        // expected path needs no hand-written cells.
        EXPECT_EQ(grid.find_path(start, goal, path), c.path);
        EXPECT_EQ(!zombie.brain->follower.path.empty(), c.path);
        if (c.path) {
            EXPECT_EQ(zombie.brain->follower.path, path);
        }
    }
}

// [SECTION] Self-test mode, speed and what a step publishes

TEST(BotSelfTest, TheSelfTestModesSwayFromSideToSide)
{
    for (uint8_t mode : {1, 2}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        BotRig r;
        MatchPlayer& bot = r.bot(1, 0, 1, {300, 0, 200});
        bot.brain->test_mode = mode;
        bot.brain->yaw = 0;
        bot.brain->stand_still = 1;
        // now mod 2 below 1: to the right of the view; then to the left.
        auto sideways = [&] {
            const float yaw = bot.yaw * pi / 180;
            // The velocity split along the view's right and ahead directions. At yaw 0 right is +x
            // and ahead is +z.
            const float right = bot.velocity.x * std::cos(yaw) - bot.velocity.z * std::sin(yaw);
            const float ahead = bot.velocity.x * std::sin(yaw) + bot.velocity.z * std::cos(yaw);
            EXPECT_LT(std::fabs(ahead), 0.2f * std::fabs(right));
            return right;
        };
        // From 200 to 200.5 the time modulo 2 lies between 0 and 0.5, the half that sways right;
        // from 201 to 201.5 it lies in the half that sways left. Each run lasts long enough for
        // the speed to build up or turn round.
        r.run(bot, 200, 200.5);
        EXPECT_GT(sideways(), 100);
        // Mode 1 sways crouched and mode 2 standing; otherwise the two are expected to act alike.
        EXPECT_EQ(bool(bot.input_flags & tln::proto::soldier_crouched), mode == 1);
        r.run(bot, 201, 201.5);
        EXPECT_LT(sideways(), -100);
        EXPECT_FALSE(bot.input_flags & tln::proto::soldier_walking);
    }
}

struct SpeedCase {
    // The horror class counts only for the undead roles, and `armed` only for the soldiers.
    const char* what;
    uint8_t role;
    uint8_t horror_class;
    bool boosted;
    bool armed;
};

TEST(BotSpeed, SpeedOfWeaponAndForceOrOfTheUndeadClass)
{
    const std::vector<SpeedCase> cases = {
        {"armed soldier", role_none, 0, false, true},
        {"unarmed soldier", role_none, 0, false, false},
        {"zombie", role_zombie, 1, false, true},
        {"zombie with the speed boost", role_zombie, 1, true, true},
        {"host zombie of another class, boosted", role_host_zombie, 4, true, true},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.what);
        BotRig r;
        MatchPlayer& bot = r.bot(1, 0, 1, {300, 0, 200});
        // The standing sway moves the bot sideways without a path or an enemy, so its full speed
        // can be read off.
        bot.brain->test_mode = 2;
        bot.brain->stand_still = 1;
        bot.role = c.role;
        bot.horror_class = c.horror_class;
        if (c.boosted) bot.speed_until = 1e9;
        if (!c.armed) bot.loadout.weapons[0] = tln::Loadout::empty;
        float factor = 0;
        if (c.role != role_none) {
            // The undead take the speed of their class, times 1.5 while the boost runs; what they
            // carry does not matter.
            factor = tln::horror_class_info(c.horror_class).speed * (c.boosted ? 1.5f : 1.0f);
        } else {
            const tln::WeaponInfo* w = tln::weapon_by_id(bot.loadout.weapons[0]);
            const tln::ForceInfo* f = tln::force_by_id(bot.force);
            // With empty hands the weapon's factor is 0.95. It is multiplied by the force's speed,
            // or by 1 if the force is not known.
            factor = (w ? w->move_speed : 0.95f) * (f ? f->speed : 1.0f);
        }
        ASSERT_GT(factor, 0);
        r.run(bot, 200, 200.5);
        // Half a second is enough to get within 2 percent of the full speed; the first steps would
        // still be accelerating.
        EXPECT_NEAR(horizontal_speed(bot.velocity), r.m.tuning.run_speed * factor,
                    r.m.tuning.run_speed * factor * 0.02f);
    }
}

struct PublishCase {
    // `expect_set` lists flags that must all be on and `expect_clear` flags that must all be off.
    // A flag in neither list is not checked.
    const char* what;
    double fired_ago;
    double reload_left;
    uint16_t expect_set;
    uint16_t expect_clear;
};

TEST(BotPublish, StateFlagsAndViewLikeAHumansInput)
{
    using namespace tln::proto;
    const std::vector<PublishCase> cases = {
        {"idle", 10, 0, soldier_alive | soldier_on_ground,
         soldier_fired | soldier_reloading | soldier_crouched | soldier_walking},
        {"just fired", 0.1, 0, soldier_fired, soldier_reloading},
        {"fired 0.15 s ago", 0.15, 0, 0, soldier_fired},
        {"reloading", 10, 1, soldier_reloading, soldier_fired},
    };
    for (const PublishCase& c : cases) {
        SCOPED_TRACE(c.what);
        BotRig r;
        MatchPlayer& bot = r.bot(1, 0, 1, {-600, 0, -900});
        bot.brain->stand_still = 1;
        // A slot other than the first, so the check for 0 below shows that the step writes it.
        bot.held = 3;
        // Lets the bot settle before the state under test is written, so a fall or a first turn
        // does not show in the flags.
        r.run(bot, 200, 200.5);
        const double now = 200.5;
        bot.fired_last_at = now - c.fired_ago;
        // With no time left reload_until equals `now`, and that already counts as finished.
        bot.brain->reload_until = now + c.reload_left;
        r.m.think_bot(bot, step, now);
        EXPECT_EQ(bot.input_flags & c.expect_set, c.expect_set);
        EXPECT_EQ(bot.input_flags & c.expect_clear, 0);
        EXPECT_EQ(bot.held, 0);
        EXPECT_EQ(bot.last_input_at, now);
        EXPECT_EQ(bot.position, bot.motion.pos);
        EXPECT_EQ(bot.yaw, bot.brain->yaw);
        EXPECT_EQ(bot.pitch, bot.brain->pitch);
    }
}

// [SECTION] Zombie claws

TEST(BotClaw, AZombieClawsANearTargetEvery0_9Seconds)
{
    BotRig r(mode_hr2);
    MatchPlayer& zombie = r.bot(1, 0, 1, {-600, 0, -900});
    zombie.role = role_zombie;
    zombie.horror_class = 1;
    // 140 cm away and marked as seen, so the claw can strike in the very first step.
    MatchPlayer& human = r.soldier(1, 1, {-600, 0, -760});
    human.health = 100000;
    BotRig::see(zombie, human);
    std::vector<double> claws;
    int32_t health = human.health;
    r.run(zombie, 200, 202, [&](double now) {
        // Only the zombie acts here, so a loss of health marks a claw stroke in this step.
        if (human.health < health) {
            claws.push_back(now);
            EXPECT_EQ(zombie.fired_last_at, now);
            EXPECT_NEAR(zombie.brain->next_attack_at, now + 0.9, 1e-9);
        }
        health = human.health;
        // Keep him within reach whatever the chase does.
        human.position = zombie.position;
        // Put back at 140 cm after each step, since the chase would otherwise change the distance
        // and with it the strokes.
        human.position.z += 140;
    });
    // Strokes at 200 and then 0.9 s or a little more apart give three before 202: 200, about 200.9
    // and about 201.8.
    ASSERT_EQ(claws.size(), 3u);
    // Unlike a shot, the claw does not wait for a reaction time.
    EXPECT_EQ(claws[0], 200.0);
    for (size_t i = 1; i < claws.size(); ++i) {
        EXPECT_GE(claws[i] - claws[i - 1], 0.9 - 1e-9);
        EXPECT_LT(claws[i] - claws[i - 1], 0.9 + step);
    }
}

TEST(BotClaw, AZombieChasesATargetWithin2000)
{
    BotRig r(mode_hr2);
    MatchPlayer& zombie = r.bot(1, 0, 1, {-800, 0, -900});
    zombie.role = role_zombie;
    zombie.horror_class = 1;
    // 1400 cm away, inside the range of the chase and far beyond the claw's reach.
    MatchPlayer& human = r.soldier(1, 1, {-800, 0, 500});
    BotRig::see(zombie, human);
    const float before = std::fabs(human.position.z - zombie.position.z);
    r.run(zombie, 200, 201.5);
    const float after = std::fabs(human.position.z - zombie.position.z);
    // The zombie must have closed in by more than 300 cm within 1.5 s.
    EXPECT_LT(after, before - 300);
    // A soldier at that distance strafes instead and keeps his place.
    BotRig r2;
    MatchPlayer& bot = r2.bot(1, 0, 1, {-400, 0, -900});
    bot.brain->stand_still = 1;
    MatchPlayer& enemy = r2.soldier(1, 1, {-400, 0, 500});
    enemy.health = 1000000;
    BotRig::see(bot, enemy);
    r2.run(bot, 200, 200.5);
    // The enemy is straight ahead along z, so strafing shows as movement along x while z hardly
    // changes.
    EXPECT_LT(std::fabs(bot.position.z - (-900)), 60);
    EXPECT_GT(std::fabs(bot.position.x - (-400)), 100);
    EXPECT_GT(bot.brain->strafe_until, 200.0);
}

// [SECTION] Goal choice

TEST(BotGoal, GoalsPerRule)
{
    const tln::NavGrid& grid = arena()->nav;
    auto region_of = [&](int32_t c) { return grid.cells[size_t(c)].region; };
    {
        SCOPED_TRACE("a red bot in a team mode goes to a blue spawn");
        BotRig r;
        MatchPlayer& bot = r.bot(1, 0, 1, {-700, 0, 0});
        std::set<int32_t> blue;
        // The expected goals are the cells 20 cm above the blue spawns, and each of 20 draws must
        // give one of them.
        for (const cv::MapSpawn& s : r.m.map->spawns)
            if (s.team == 1)
                blue.insert(grid.cell_at({s.position.x, s.position.y + 20, s.position.z}));
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(blue.count(r.m.choose_bot_goal(bot, 200)));
    }
    {
        SCOPED_TRACE("a blue bot goes to a red spawn");
        BotRig r;
        MatchPlayer& bot = r.bot(1, 1, 1, {700, 0, 0});
        const int32_t goal = r.m.choose_bot_goal(bot, 200);
        ASSERT_GE(goal, 0);
        // The red spawns are at x -700 and the blue ones at x 700, so the side of the map tells
        // whose spawn was chosen.
        EXPECT_LT(grid.cells[size_t(goal)].x, -600);
    }
    {
        SCOPED_TRACE("without teams every spawn may be drawn");
        BotRig r(mode_sb);
        MatchPlayer& bot = r.bot(1, 2, 1, {-700, 0, -500});
        std::set<int32_t> all, drawn;
        for (const cv::MapSpawn& s : r.m.map->spawns)
            all.insert(grid.cell_at({s.position.x, s.position.y + 20, s.position.z}));
        for (int i = 0; i < 200; ++i)
            drawn.insert(r.m.choose_bot_goal(bot, 200));
        // 200 draws must reach every spawn and nothing else. The bot's team number does not matter
        // here.
        EXPECT_EQ(drawn, all);
    }
    {
        SCOPED_TRACE("searching: the searched place");
        BotRig r;
        MatchPlayer& bot = r.bot(1, 0, 1, {-700, 0, 0});
        bot.brain->search_at = r.ground({300, 0, 700});
        bot.brain->search_until = 201;
        EXPECT_EQ(r.m.choose_bot_goal(bot, 200), grid.cell_at(bot.brain->search_at));
        // The search ends at search_until itself: at 200 it still holds, at 201 it does not.
        EXPECT_NE(r.m.choose_bot_goal(bot, 201), grid.cell_at(bot.brain->search_at));
    }
    {
        SCOPED_TRACE("a zombie goes for the nearest living present enemy");
        BotRig r(mode_hr2);
        MatchPlayer& bot = r.bot(1, 0, 1, {-700, 0, 0});
        bot.role = role_zombie;
        // About 1430 cm from the bot, against about 720 for `near`. The dead one, the one who left
        // and the fellow zombie are all within 75 cm, so each would win if his exclusion were
        // missing.
        MatchPlayer& far = r.soldier(1, 1, {600, 0, 600});
        MatchPlayer& near = r.soldier(2, 1, {-300, 0, -600});
        MatchPlayer& dead = r.soldier(3, 1, {-650, 0, 0});
        dead.alive = 0;
        MatchPlayer& gone = r.soldier(4, 1, {-650, 0, 50});
        gone.left = 1;
        r.soldier(5, 0, {-690, 0, 0}); // a fellow zombie
        (void)far;
        EXPECT_EQ(r.m.choose_bot_goal(bot, 200),
                  grid.cell_at({near.position.x, near.position.y + 20, near.position.z}));
        // The zombie's chase comes before the search.
        bot.brain->search_at = r.ground({300, 0, 700});
        // A search that is still running would decide the goal for a soldier; the zombie must go
        // on choosing the nearest enemy.
        bot.brain->search_until = 300;
        EXPECT_EQ(r.m.choose_bot_goal(bot, 200),
                  grid.cell_at({near.position.x, near.position.y + 20, near.position.z}));
    }
    for (const bool target_level : {false, true}) {
        SCOPED_TRACE(target_level ? "a Target bot picks random cells"
                                  : "a wandering bot picks random cells");
        BotRig r;
        MatchPlayer& bot = r.bot(1, 0, target_level ? bot_level_target : 1, {-700, 0, 0});
        if (!target_level) bot.brain->wander_until = 212;
        bot.brain->search_until = 300; // would win without the random rule
        bot.brain->search_at = r.ground({300, 0, 700});
        const int32_t here = grid.cell_at(bot.motion.pos);
        std::set<int32_t> drawn;
        for (int i = 0; i < 50; ++i) {
            const int32_t g = r.m.choose_bot_goal(bot, 200);
            ASSERT_GE(g, 0);
            // Cells are drawn only from the region the bot stands in, so that it is not sent to a
            // place cut off from it.
            EXPECT_EQ(region_of(g), region_of(here));
            drawn.insert(g);
        }
        // Repeats are allowed in a random draw, so more than 40 different cells out of 50 are
        // asked for, not 50.
        EXPECT_GT(drawn.size(), 40u);
    }
    {
        SCOPED_TRACE("off the grid: no goal");
        BotRig r;
        MatchPlayer& bot = r.bot(1, 0, 1, {-700, 0, 0});
        // Far outside the floor there is no cell to start from, and the answer is -1.
        bot.motion.pos = {5000, 0, 5000};
        EXPECT_EQ(r.m.choose_bot_goal(bot, 200), -1);
    }
}

TEST(BotGoal, AMapWithoutSpawnsGivesRandomCellsOfTheRegion)
{
    BotRig r(mode_tdm,
             test::mode_map(test::world_script("destroy", "")));
    ASSERT_TRUE(r.m.map);
    ASSERT_TRUE(r.m.map->spawns.empty());
    MatchPlayer& bot = r.bot(1, 0, 1, {-700, 0, 0});
    std::set<int32_t> drawn;
    // With no spawn to go for the bot still gets a goal, and it changes from call to call, so it
    // keeps moving about the map.
    for (int i = 0; i < 30; ++i)
        drawn.insert(r.m.choose_bot_goal(bot, 200));
    EXPECT_GT(drawn.size(), 20u);
    EXPECT_FALSE(drawn.count(-1));
}

// [SECTION] Shots at a real target

TEST(BotFire, ABotFiresBurstsThatHitItsTarget)
{
    BotRig r;
    // Standing still keeps the distance at 500 cm, so hits do not depend on where a strafe would
    // carry the bot.
    r.m.tuning.run_speed = 0;
    MatchPlayer& bot = r.bot(1, 0, 2, {-800, 0, -900}, 9);
    bot.brain->stand_still = 1;
    MatchPlayer& enemy = r.soldier(1, 1, {-800, 0, -400});
    enemy.health = 1000000;
    BotRig::see(bot, enemy);
    r.run(bot, 200, 205);
    EXPECT_GT(bot.shots, 10u);
    EXPECT_GT(bot.hits, 0u);
    EXPECT_LT(enemy.health, 1000000);
    // The published flag shows the last shot for 0.15 s.
    EXPECT_GT(bot.fired_at[0], 200.0);
}

struct GoneCase {
    const char* what;
    bool dies; // else he leaves
};

// Mid-burst the target drops out: no shot more at him, nothing to search,
// and the bot goes on with its other business.
TEST(BotFire, ATargetWhoDiesOrLeavesMidBurstIsDropped)
{
    for (const GoneCase& c : std::vector<GoneCase>{{"dies", true}, {"leaves", false}}) {
        SCOPED_TRACE(c.what);
        BotRig r;
        r.m.tuning.run_speed = 0;
        MatchPlayer& bot = r.bot(1, 0, 2, {-800, 0, -900}, 21);
        bot.brain->stand_still = 1;
        MatchPlayer& enemy = r.soldier(1, 1, {-800, 0, -400});
        enemy.health = 1000000;
        BotRig::see(bot, enemy);
        double now = 200;
        // Steps until a burst has more than one step left to run. Dropping the target then is
        // certain to fall inside the burst.
        for (; now < 205 && bot.brain->burst_until <= now + step; now += step)
            r.m.think_bot(bot, step, now);
        ASSERT_GT(bot.brain->burst_until, now) << "no burst running";
        if (c.dies)
            enemy.alive = 0;
        else
            enemy.left = 1;
        // Taken before the run, so a single further shot or a single point of damage shows.
        const uint32_t shots = bot.shots;
        const int32_t health = enemy.health;
        r.run(bot, now, now + 1);
        EXPECT_EQ(bot.brain->target, 0u);
        EXPECT_EQ(bot.shots, shots);
        EXPECT_EQ(enemy.health, health);
        // A target that goes out of sight is searched for, but one who is dead or gone is not.
        EXPECT_EQ(bot.brain->search_until, 0.0);
    }
}

// [SECTION] Objectives

// A red bot of Team Battle at its bomb site: the mode tells it to hold use.
struct SiteRig {
    // Declared before `bot`, which refers to a player inside it and is initialised from it.
    BotRig r{game_mode::tb};
    MatchPlayer& bot;

    explicit SiteRig(eng::Vec3 bot_at, eng::Vec3 site_at = {-400, 0, -400})
        : bot(r.bot(1, 0, 1, bot_at, 8))
    {
        ModeObject site;
        site.kind = object_bomb_site;
        // The site's index follows the low bit of the bot's id; the id 0x80000001 gives 1. With
        // another index the site would not be this bot's own.
        site.index = uint8_t(bot.id % 2);
        site.position = r.ground(site_at);
        site.goal_point = site.position;
        site.radius = 250;
        r.m.objects.push_back(site);
    }
};

TEST(BotObjective, ABotHoldsUseWhereTheModeSaysAndLetsGoToFight)
{
    SiteRig s({-400, 0, -420});
    MatchPlayer& bot = s.bot;
    eng::Vec3 point;
    bool use = false;
    // The mode's own answer is checked first, so a failure further down points at the step and not
    // at the rule.
    ASSERT_TRUE(s.r.m.bot_objective(bot, point, use));
    ASSERT_TRUE(use);
    s.r.m.think_bot(bot, step, 200);
    EXPECT_TRUE(bot.action_flags & tln::proto::key_use);
    EXPECT_EQ(bot.use_held_since, 200.0);
    const eng::Vec3 start = bot.position;
    s.r.run(bot, 200 + step, 203);
    EXPECT_TRUE(bot.action_flags & tln::proto::key_use);
    EXPECT_EQ(bot.use_held_since, 200.0) << "held since the first step";
    // The helper serves as a plain length here: the bot may shift by less than 5 cm, since leaving
    // the place would break off the use.
    EXPECT_LT(horizontal_speed({bot.position.x - start.x, 0, bot.position.z - start.z}), 5.0f);
    // An enemy in sight: the bot may fire, and lets go of use.
    BotRig::see(bot, s.r.soldier(1, 1, {-400, 0, 400}));
    s.r.m.think_bot(bot, step, 203);
    // The same step that sees the enemy releases the key and clears the time, so a later use
    // starts counting from zero.
    EXPECT_FALSE(bot.action_flags & tln::proto::key_use);
    EXPECT_EQ(bot.use_held_since, 0.0);
}

TEST(BotObjective, AwayFromTheSiteNoUse)
{
    SiteRig s({-700, 0, 0});
    // Set by hand before the step, so the test shows that the step clears a key that is already
    // held. The bot is 500 cm from the site, whose radius is 250.
    s.bot.action_flags = tln::proto::key_use;
    s.bot.use_held_since = 150;
    s.r.m.think_bot(s.bot, step, 200);
    EXPECT_FALSE(s.bot.action_flags & tln::proto::key_use);
    EXPECT_EQ(s.bot.use_held_since, 0.0);
}

// The bot goes for the objective's cell: always when it lies within 200 cm,
// three times in four otherwise; the cell found is kept while the objective
// stays within 60 cm.
TEST(BotGoal, ObjectivesNearAlwaysFarThreeTimesInFour)
{
    struct Case {
        const char* what;
        float away;
        double share;
    };
    for (const Case& c : std::vector<Case>{{"150 cm", 150, 1.0}, {"300 cm", 300, 0.75}}) {
        SCOPED_TRACE(c.what);
        SiteRig s({-400 + c.away, 0, -400});
        const tln::NavGrid& grid = s.r.m.map->nav;
        const int trials = 4000;
        int pursued = 0;
        for (int i = 0; i < trials; ++i) {
            const int32_t g = s.r.m.choose_bot_goal(s.bot, 200);
            ASSERT_GE(g, 0);
            const tln::NavCell& cell = grid.cells[size_t(g)];
            const float dx = cell.x - (-400), dz = cell.z - (-400);
            // A goal within 400 cm of the site counts as going for it. The other choice, the blue
            // spawns at x 700, is more than 1000 cm away, so the two cannot be mixed up.
            if (dx * dx + dz * dz <= 400 * 400) {
                ++pursued;
                EXPECT_EQ(g, s.bot.brain->objective_cell);
            }
        }
        const double expected = c.share * trials;
        // At 300 cm 3000 of the 4000 draws are expected, give or take 138. At 150 cm the share is
        // 1, the deviation zero, and only the one spare count is left.
        EXPECT_NEAR(pursued, expected, 5 * std::sqrt(trials * c.share * (1 - c.share)) + 1);
    }
}

TEST(BotGoal, TheObjectivesCellIsKeptWhileTheObjectiveStaysPut)
{
    // 150 cm from the site, so the objective is chosen in every call and chance plays no part.
    SiteRig s({-400, 0, -550});
    BotBrain& b = *s.bot.brain;
    const int32_t first = s.r.m.choose_bot_goal(s.bot, 200);
    ASSERT_GE(first, 0);
    EXPECT_EQ(b.objective_cell, first);
    EXPECT_EQ(b.objective_at, s.r.m.objects[0].goal_point);
    // A cached cell is returned as it is, even one the search would not give.
    b.objective_cell = first + 1;
    // 50 cm from the point the cell was found for, so the cached cell still holds.
    s.r.m.objects[0].goal_point.x += 50;
    EXPECT_EQ(s.r.m.choose_bot_goal(s.bot, 200), first + 1);
    // Moved by more than 60 cm: searched again.
    s.r.m.objects[0].goal_point.x += 30;
    // The two moves add up to 80 cm from the point remembered at the search. The distance is taken
    // from there and not from the last move, so small shifts cannot creep past the limit.
    const int32_t again = s.r.m.choose_bot_goal(s.bot, 200);
    EXPECT_NE(again, first + 1);
    EXPECT_EQ(b.objective_at, s.r.m.objects[0].goal_point);
}

// An objective on the bridge deck, which no path climbs to: none of its
// cells is taken, and the bot goes for the enemy's spawns instead.
TEST(BotGoal, AnObjectiveOutOfReachGivesWayToTheNextRule)
{
    SiteRig s({-300, 0, -500}, {-700, 300, 0});
    ASSERT_NEAR(s.r.m.objects[0].position.y, 300, 1);
    const tln::NavGrid& grid = s.r.m.map->nav;
    for (int i = 0; i < 20; ++i) {
        const int32_t g = s.r.m.choose_bot_goal(s.bot, 200);
        ASSERT_GE(g, 0);
        // The deck is 300 cm up, so a low cell is not one of the deck's.
        EXPECT_LT(grid.cells[size_t(g)].y, 50) << "a cell of the deck";
        EXPECT_GT(grid.cells[size_t(g)].x, 600) << "a blue spawn";
        // A failed search leaves no cell behind, so the next choice does not take an unreachable
        // one from the cache.
        EXPECT_EQ(s.bot.brain->objective_cell, -1);
    }
}

TEST(BotGoal, AtTheObjectiveItsOwnCellIsTheGoalAndNoPathIsWalked)
{
    SiteRig s({-400, 0, -400});
    const int32_t here = s.r.m.map->nav.cell_at(s.bot.motion.pos);
    EXPECT_EQ(s.r.m.choose_bot_goal(s.bot, 200), here);
    // Forgets the cell found above and moves the remembered point far away, so the step has to
    // find the cell by itself.
    s.bot.brain->objective_cell = -1;
    s.bot.brain->objective_at = {1e9f, 0, 0};
    s.r.m.think_bot(s.bot, step, 200);
    EXPECT_EQ(s.bot.brain->goal, here);
    // Start and goal are the same cell, which leaves nothing to walk.
    EXPECT_TRUE(s.bot.brain->follower.path.empty());
}

// [SECTION] Undead skills

TEST(BotSkill, AZombieUsesTheFirstReadySkillAboutOnceIn90Steps)
{
    struct Case {
        const char* what;
        uint8_t horror_class;
        // Slots listed here are kept on cooldown through the whole case. With -1 as the expected
        // slot no skill may be used at all, even though some slot is not cooling.
        std::vector<size_t> cooling; // slots on cooldown
        int slot;                     // the slot used, -1 none
    };
    const std::vector<Case> cases = {
        {"the first slot", 1, {}, 0},
        {"the first on cooldown: the second", 1, {0}, 1},
        {"only Self Bomb is ready: nothing", 1, {0, 1, 2, 3}, -1},
        {"empty slots are skipped", 3, {0, 1}, -1},
        {"a Hunter's first", 6, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BotRig r(game_mode::hr2);
        r.m.tuning.run_speed = 0;
        MatchPlayer& zombie = r.bot(1, 0, 1, {-800, 0, -900}, 1234);
        zombie.role = role_zombie;
        zombie.horror_class = c.horror_class;
        MatchPlayer& human = r.soldier(1, 1, {-800, 0, 100});
        human.health = 1000000;
        BotRig::see(zombie, human);
        // At 1 in 90 this gives 1000 uses, and the tolerance is about 111. A chance of 1 in 80
        // would give 1125 and fail.
        const int trials = 90000;
        int used = 0;
        double now = 200;
        for (int i = 0; i < trials; ++i, now += step) {
            // All cooldowns are cleared before each step, so every step is a fresh trial and a use
            // cannot block the following ones.
            zombie.skill_ready_at = {};
            for (size_t slot : c.cooling)
                zombie.skill_ready_at[slot] = 1e9;
            // The lasting effects of a skill used earlier are ended too, so each trial starts from
            // the same state.
            zombie.speed_until = zombie.jump_until = zombie.search_until = 0;
            r.m.think_bot(zombie, step, now);
            for (size_t slot = 0; slot < 5; ++slot) {
                const bool cooled = std::find(c.cooling.begin(), c.cooling.end(), slot) !=
                                    c.cooling.end();
                // A use shows as a ready time later than now. Slots the test put on cooldown look
                // the same and have to be left out.
                if (cooled || zombie.skill_ready_at[slot] <= now) continue;
                EXPECT_EQ(int(slot), c.slot);
                ++used;
            }
            // Keep him in reach of sight and skills.
            human.position = r.ground({-800, 0, 100});
            human.alive = 1;
        }
        const double expected = c.slot < 0 ? 0 : trials / 90.0;
        // A fixed seed: 3.5 standard deviations tell 1 in 90 from 1 in 80.
        EXPECT_NEAR(used, expected, c.slot < 0 ? 0 : 3.5 * std::sqrt(expected)) << used;
    }
}

TEST(BotSkill, NoSkillsBeyond2500OrWithoutATarget)
{
    for (const float away : {2600.0f, -1.0f}) {
        SCOPED_TRACE(away < 0 ? "no target" : "2600 cm away");
        BotRig r(game_mode::hr2);
        r.m.tuning.run_speed = 0;
        MatchPlayer& zombie = r.bot(1, 0, 1, {-900, 0, -900}, 77);
        zombie.role = role_zombie;
        zombie.horror_class = 1;
        if (away > 0) {
            MatchPlayer& human = r.soldier(1, 1, {-900, 0, -900});
            // The parts 0.6 and 0.8 make a right triangle whose long side is `away`: 1560 and 2080
            // cm give 2600.
            human.position.x += away * 0.6f;
            human.position.z += away * 0.8f;
            BotRig::see(zombie, human);
        }
        // 30 s are about 900 steps. At 1 use in 90 steps some ten would be expected, so staying
        // without one is hardly chance.
        r.run(zombie, 200, 230);
        EXPECT_EQ(zombie.skill_ready_at, (std::array<double, 5>{}));
    }
}

} // namespace
} // namespace tlns
