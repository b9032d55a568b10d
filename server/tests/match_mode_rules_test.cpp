// What kills, damage and a round's end mean per mode: the pure rules as
// tables, then the kill hook, the damage share, the time-out and the goal on
// a match record whose broadcasts are read back from its recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "server/match/match.h"
#include "server/modes/rules.h"
#include "server/match/spawns.h"
#include "server/tests/match_fixture.h"
#include "server/tests/mode_map_fixture.h"

namespace tlns {
namespace {

namespace gm = game_mode;
using tln::proto::Msg;
using test::MatchRig;
using test::weapon_id;

// The moment at which the hooks are called. It lies well above 0, so a deadline field left at 0 is
// already past, and a time such as t0 - 1 can still stand for something that happened before.
constexpr double t0 = 100.0;

// Decodes the recorded mode events in the order the recording gives them. A message that fails to
// decode marks the test as failed but is still pushed, so the size of the result equals the number
// of messages, and tests may check that count.
std::vector<tln::proto::ModeEvent> mode_events_of(MatchRig& rig)
{
    std::vector<tln::proto::ModeEvent> out;
    for (const auto& bytes : rig.recorded(Msg::ModeEvent)) {
        tln::proto::ModeEvent e;
        EXPECT_TRUE(tln::proto::decode_mode_event(bytes, e));
        out.push_back(e);
    }
    return out;
}

// Works like mode_events_of, for the ends of rounds. Tests ask for a size of exactly 1, which
// catches a round that ended twice as well as one that ended without telling the clients.
std::vector<tln::proto::RoundEnd> round_ends_of(MatchRig& rig)
{
    std::vector<tln::proto::RoundEnd> out;
    for (const auto& bytes : rig.recorded(Msg::RoundEnd)) {
        tln::proto::RoundEnd e;
        EXPECT_TRUE(tln::proto::decode_round_end(bytes, e));
        out.push_back(e);
    }
    return out;
}

// [SECTION] Rules without a match

TEST(ModeRules, SideScoresStopAtTheirTop)
{
    // Side scores are 16 bit wide, so the sum has to be held at 65535 rather than wrap. 65530 + 5
    // just reaches the top, and 65530 + 6 is the first sum that would pass it.
    EXPECT_EQ(add_side_score(0, 5), 5);
    EXPECT_EQ(add_side_score(65530, 5), 65535);
    EXPECT_EQ(add_side_score(65530, 6), 65535);
    // The sum must not be taken in 32 bits: 65535 + 0xFFFFFFFF wraps there to 65534, which is
    // below the top and would slip past a check made after the addition.
    EXPECT_EQ(add_side_score(65535, 0xFFFFFFFFu), 65535);
}

TEST(ModeRules, InfectionRanksAndTheHealthARankBrings)
{
    // The rows sit on both sides of the steps at 2 and 5 infections. The lowest rank is 1, also
    // for no infections, and a large count stays at 3.
    const struct {
        uint32_t infections;
        uint8_t rank;
    } ranks[] = {{0, 1}, {1, 1}, {2, 2}, {4, 2}, {5, 3}, {60000, 3}};
    for (const auto& c : ranks)
        EXPECT_EQ(infection_rank(c.infections), c.rank) << c.infections;

    // The gain is max / 4 in whole numbers, added to the health as it stands. 2500 + 450 = 2950 is
    // cut to 2700. A health of -20 is not raised to 0 first: -20 + 50 gives 30, not 50.
    const struct {
        int32_t health, max, after;
    } heals[] = {
        {1800, 1800, 2250}, // a quarter more
        {2500, 1800, 2700}, // never above one and a half times the maximum
        {100, 1800, 550},
        {1, 3, 1},          // a quarter of 3 is nothing
        {-20, 200, 30},
    };
    for (const auto& c : heals)
        EXPECT_EQ(evolved_health(c.health, c.max), c.after) << c.health << "/" << c.max;
}

TEST(ModeRules, CaptainShareWinner)
{
    // Health and maximum of red, then of blue. The winner is 0 for red, 1 for blue and 2 for a
    // draw. Shares are compared, not sums, and a maximum of 0 must give a share of 0 instead of a
    // division by zero.
    const struct {
        int64_t rh, rm, bh, bm;
        uint8_t winner;
    } cases[] = {
        {500, 1000, 300, 1000, 0},
        {300, 1000, 500, 1000, 1},
        {500, 1000, 500, 1000, 2},
        {5000, 10000, 4995, 10000, 2}, // 0.0005 apart
        {5000, 10000, 4980, 10000, 0}, // 0.002 apart
        {0, 0, 0, 1000, 2},            // no captains: a share of 0
        {0, 0, 1, 1000, 2},            // 0.001 is not more than 0.001
        {0, 0, 2, 1000, 1},
        {-50, 1000, 0, 1000, 2},       // negative health counts as 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(captain_share_winner(c.rh, c.rm, c.bh, c.bm), c.winner)
            << c.rh << "/" << c.rm << " vs " << c.bh << "/" << c.bm;
}

// [SECTION] Damage

TEST(ModeDamage, AdjustDamagePerMode)
{
    // Both lookups have to succeed before the table means anything. If a name were unknown, the
    // knife and rifle rows could run with the same no_weapon value and no longer tell the weapons
    // apart, so the test stops here.
    const uint16_t knife = knife_weapon();
    const uint16_t rifle = weapon_id("m4a1");
    ASSERT_NE(knife, tln::no_weapon);
    ASSERT_NE(rifle, tln::no_weapon);
    // One call of adjust_damage. Role, class, level and the rage and boost fields are set on the
    // attacker; protect_victim and self choose the victim's state and who he is. The two deadlines
    // are absolute times, compared with t0.
    struct Case {
        const char* what;
        uint8_t mode;
        uint8_t role;
        uint8_t horror_class;
        uint8_t level;
        uint16_t weapon;
        bool weapon_hit;
        bool protect_victim;
        bool self;
        double rage_until, boost_until;
        float boost;
        int32_t amount;
        int32_t result;
    };
    // A claw replaces the amount: 12 becomes 50 in hor, and in hr2 a value by class, raised by
    // rank. Factors multiply before one rounding: 33 x 1.5 x 2 = 99, while rounding after the rage
    // would give 50 x 2 = 100. 41 x 1.5 = 61.5 goes up to 62. A deadline equal to t0 is over. The
    // last row would be 1.5e15, far beyond 32 bits, and is held at 1000000000.
    const Case cases[] = {
        {"plain", gm::tdm, role_none, 0, 1, rifle, false, false, false, 0, 0, 1, 40, 40},
        {"victim protected", gm::ts, role_none, 0, 1, rifle, false, true, false, 0, 0, 1, 40, 0},
        {"own damage under protection", gm::ts, role_none, 0, 1, rifle, false, true, true, 0, 0, 1,
         40, 40},
        {"undead knife", gm::hor, role_zombie, 1, 1, knife, false, false, false, 0, 0, 1, 12, 50},
        {"host knife", gm::hor, role_host_zombie, 1, 1, knife, false, false, false, 0, 0, 1, 12,
         50},
        {"undead rifle", gm::hor, role_zombie, 1, 1, rifle, false, false, false, 0, 0, 1, 12, 12},
        {"undead knife in a blast", gm::hor, role_zombie, 1, 1, knife, true, false, false, 0, 0, 1,
         12, 12},
        {"human knife", gm::hor, role_none, 0, 1, knife, false, false, false, 0, 0, 1, 12, 12},
        {"boss claw, rank 1", gm::hr2, role_zombie, 3, 1, knife, false, false, false, 0, 0, 1, 12,
         48},
        {"boss claw, rank 3", gm::hr2, role_zombie, 3, 3, knife, false, false, false, 0, 0, 1, 12,
         62}, // 48 x 1.3 = 62.4
        {"driller claw, rank 2", gm::hr2, role_zombie, 4, 2, knife, false, false, false, 0, 0, 1,
         12, 78}, // 68 x 1.15 = 78.2
        {"rage", gm::ts, role_none, 0, 1, rifle, false, false, false, t0 + 1, 0, 1, 41, 62},
        {"rage over", gm::ts, role_none, 0, 1, rifle, false, false, false, t0, 0, 1, 41, 41},
        {"boost", gm::hr2, role_none, 0, 1, rifle, false, false, false, 0, t0 + 1, 3, 33, 99},
        {"boost over", gm::hr2, role_none, 0, 1, rifle, false, false, false, 0, t0 - 1, 3, 33, 33},
        {"rage and boost", gm::ts, role_none, 0, 1, rifle, false, false, false, t0 + 1, t0 + 1, 2,
         33, 99},
        {"huge boost is held", gm::hr2, role_none, 0, 1, rifle, false, false, false, t0 + 1,
         t0 + 1, 1e9f, 1000000, 1000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each row keeps deadlines, roles and boosts of one row from reaching the
        // next.
        MatchRig rig(c.mode);
        MatchPlayer& a = rig.add(1, 0);
        // For own damage both names refer to the same player. The protection set below then lies
        // on the attacker himself, and the damage must pass all the same.
        MatchPlayer& v = c.self ? a : rig.add(2, 1);
        a.role = c.role;
        a.horror_class = c.horror_class;
        a.level = c.level;
        a.rage_until = c.rage_until;
        a.damage_boost_until = c.boost_until;
        a.damage_boost = c.boost;
        // The protection still has half a second to run at t0, so it is in force whatever the
        // comparison does with equal times.
        if (c.protect_victim) v.spawn_protected_until = t0 + 0.5;
        EXPECT_EQ(rig.match->adjust_damage(a, v, c.amount, c.weapon, c.weapon_hit, t0), c.result);
    }
}

TEST(ModeDamage, LifeStealingHealsAnUndeadHittingAHuman)
{
    // The knife matters for the numbers: in this mode an undead's knife turns the 12 passed below
    // into 50, and it is this adjusted damage that heals.
    const uint16_t knife = knife_weapon();
    struct Case {
        const char* what;
        bool attacker_undead;
        bool victim_undead;
        bool self;
        double until;
        int32_t health, max_health;
        int32_t after;
    };
    // 100 + 50 = 150. 180 + 50 = 230 is cut to the maximum of 200. With a maximum of 80 the limit
    // is 100, so 70 + 50 = 120 ends at 100, above his own maximum. The other rows leave the health
    // alone: a deadline equal to t0, a victim who is undead too, an attacker who is human, and a
    // blow against himself.
    const Case cases[] = {
        {"heals by the damage", true, false, false, t0 + 1, 100, 200, 150},
        {"up to his maximum", true, false, false, t0 + 1, 180, 200, 200},
        {"a maximum below 100 counts as 100", true, false, false, t0 + 1, 70, 80, 100},
        {"over", true, false, false, t0, 100, 200, 100},
        {"an undead victim", true, true, false, t0 + 1, 100, 200, 100},
        {"a human attacker", false, false, false, t0 + 1, 100, 200, 100},
        {"himself", true, true, true, t0 + 1, 100, 200, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatchRig rig(gm::hor);
        MatchPlayer& a = rig.add(1, 0);
        // When self is set both flags of the row write the role of one player, so an undead who
        // hits himself needs both to agree.
        MatchPlayer& v = c.self ? a : rig.add(2, 1);
        if (c.attacker_undead) a.role = role_zombie;
        if (c.victim_undead) v.role = role_zombie;
        a.lifesteal_until = c.until;
        a.health = c.health;
        a.max_health = c.max_health;
        // The returned damage is not looked at. The healing is a side effect of adjust_damage on
        // the attacker, so calling it twice for one hit would heal twice.
        rig.match->adjust_damage(a, v, 12, knife, false, t0);
        EXPECT_EQ(a.health, c.after);
    }
}

// [SECTION] Kills

TEST(ModeKill, TeamPointsPerModeAndTheFirstColumn)
{
    // In these tables team 0 is red, the killer's side, so a victim_team of 0 makes a team kill.
    // first_count is the killer's mode_counts[0], which need not follow the score of his side.
    const uint16_t rifle = weapon_id("m4a1");
    struct Case {
        const char* what;
        uint8_t mode;
        uint8_t victim_team;
        uint16_t flags;
        uint16_t red_before;
        uint16_t red_after;
        uint16_t first_count;
    };
    // In TDM the side and the killer's first column gain the same 4, until the side reaches its
    // top: 65533 + 4 stops at 65535, a gain of 2, while the column still shows 4. SNP gives the
    // side one point and leaves the column at 0. SB and OCC give neither.
    const Case cases[] = {
        {"TDM head shot and double", gm::tdm, 1, 0x1 | 0x10, 0, 4, 4},
        {"TDM triple", gm::tdm, 1, 0x20, 0, 4, 4},
        {"TDM explosive knife", gm::tdm, 1, 0x2 | 0x4, 0, 4, 4},
        {"TDM team kill", gm::tdm, 0, 0x1, 0, 0, 0},
        {"TDM stops at 65535", gm::tdm, 1, 0x1 | 0x10, 65533, 65535, 4},
        {"SNP", gm::snp, 1, 0x1, 7, 8, 0},
        {"SNP team kill", gm::snp, 0, 0, 7, 7, 0},
        {"SB", gm::sb, 1, 0x1, 0, 0, 0},
        {"OCC", gm::occ, 1, 0x1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatchRig rig(c.mode);
        MatchPlayer& a = rig.add(1, 0);
        MatchPlayer& v = rig.add(2, c.victim_team);
        rig.match->red_score = c.red_before;
        // The core sets the chain flags itself; the caller's flags stand for
        // the hit's.
        if (c.flags & 0x10) {
            // One kill a second ago makes the next one the second of a chain, so kill itself adds
            // the 0x10 flag.
            a.kill_streak = 1;
            a.last_kill_at = t0 - 1;
        }
        if (c.flags & 0x20) {
            // With two kills behind him the next one is the third, which brings the 0x20 flag
            // instead.
            a.kill_streak = 2;
            a.last_kill_at = t0 - 1;
        }
        // The chain bits 0x10 and 0x20 are masked out of what is passed. Left in, they would hide
        // a kill hook that failed to work them out from the streak.
        rig.match->kill(a, v, rifle, uint16_t(c.flags & ~0x30), t0);
        EXPECT_EQ(rig.match->red_score, c.red_after);
        EXPECT_EQ(rig.match->blue_score, 0);
        EXPECT_EQ(a.mode_counts[0], c.first_count);
        // The mark is set in each row, also for a team kill and in modes where a kill brings no
        // points.
        EXPECT_EQ(rig.match->objects_dirty, 1);
    }
}

// Here kill itself ends the round, without a call of round_goal. Captain Mode differs: there the
// goal has to be asked after the kill.
TEST(ModeKill, CaptureTheCaptainEndsTheRoundAtTheCaptainsDeath)
{
    MatchRig rig(gm::ctc);
    MatchPlayer& red = rig.add(1, 0);
    MatchPlayer& blue_captain = rig.add(2, 1);
    MatchPlayer& blue = rig.add(3, 1);
    blue_captain.role = role_captain;
    blue_captain.position = {10, 0, 20};
    const uint16_t rifle = weapon_id("m4a1");

    // The ordinary kill comes first, to show that it neither ends the round nor takes the victim
    // out of it. Had the captain gone first, the round would already be over.
    rig.match->kill(red, blue, rifle, 0, t0);
    EXPECT_EQ(rig.match->state, Match::State::playing);
    EXPECT_GT(blue.respawn_at, t0); // an ordinary victim comes back

    rig.match->kill(red, blue_captain, rifle, 0, t0 + 1);
    EXPECT_EQ(rig.match->state, Match::State::round_over); // blue 3 still lives
    EXPECT_EQ(blue_captain.respawn_at, -1);
    // Two kills were made but the first column shows 1. The side's single point likewise does not
    // count both kills.
    EXPECT_EQ(red.mode_counts[0], 1);
    EXPECT_EQ(rig.match->red_score, 1);

    const auto ends = round_ends_of(rig);
    ASSERT_EQ(ends.size(), 1u);
    // The winner is the side of the killer, and 2 is the cause sent when captains fall; Captain
    // Mode sends the same one.
    EXPECT_EQ(ends[0].winner, 0);
    EXPECT_EQ(ends[0].cause, 2);
}

TEST(ModeKill, CaptureTheCaptainEventCarriesTheCaptainAndHisKiller)
{
    // The sides are swapped against the test before, red losing its captain here, so a winner or
    // side fixed to one team would be noticed.
    MatchRig rig(gm::ctc);
    MatchPlayer& red_captain = rig.add(1, 0);
    MatchPlayer& blue = rig.add(2, 1);
    red_captain.role = role_captain;
    red_captain.position = {10, 0, 20};
    rig.match->kill(blue, red_captain, weapon_id("m4a1"), 0, t0);
    EXPECT_EQ(rig.match->blue_score, 1);
    const auto events = mode_events_of(rig);
    ASSERT_FALSE(events.empty());
    // The last event is taken, so others may come before it. The fields name the dead captain as
    // player, his killer as value and the captain's own side, with the place where he fell.
    const tln::proto::ModeEvent& e = events.back();
    EXPECT_EQ(e.kind, 11);
    EXPECT_EQ(e.player, 1);
    EXPECT_EQ(e.value, 2); // the killer
    EXPECT_EQ(e.side, 0);
    EXPECT_EQ(e.index, 0);
    EXPECT_EQ(e.position, (eng::Vec3{10, 0, 20}));
}

TEST(ModeKill, CaptainModeLosesOnlyWithItsLastCaptain)
{
    MatchRig rig(gm::cpt);
    MatchPlayer& blue = rig.add(1, 1);
    // The pointers are taken before player 5 is added and used long after. This holds as long as
    // the rig keeps its players in place when it adds another.
    MatchPlayer* captains[3] = {&rig.add(2, 0), &rig.add(3, 0), &rig.add(4, 0)};
    MatchPlayer& red = rig.add(5, 0);
    for (MatchPlayer* c : captains)
        c->role = role_captain;
    const uint16_t rifle = weapon_id("m4a1");

    // An ordinary player comes back after 5 seconds, while a captain's respawn_at of -1 means that
    // he stays out for the round.
    rig.match->kill(blue, red, rifle, 0, t0);
    EXPECT_DOUBLE_EQ(red.respawn_at, t0 + 5);
    for (int i = 0; i < 2; ++i) {
        rig.match->kill(blue, *captains[i], rifle, 0, t0 + i);
        EXPECT_EQ(captains[i]->respawn_at, -1);
        // The goal is asked after each captain, since kill alone does not decide this mode. With
        // one or two of three captains dead the round has to go on, even though red's ordinary
        // player is dead as well.
        rig.match->round_goal(t0 + i);
        EXPECT_EQ(rig.match->state, Match::State::playing) << i;
    }
    rig.match->kill(blue, *captains[2], rifle, 0, t0 + 3);
    EXPECT_EQ(rig.match->state, Match::State::playing); // the goal decides
    rig.match->round_goal(t0 + 3);
    EXPECT_EQ(rig.match->state, Match::State::round_over);
    // Four kills were made and the column shows 3: the captains count, the ordinary player does
    // not.
    EXPECT_EQ(blue.mode_counts[0], 3);
    const auto ends = round_ends_of(rig);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].winner, 1);
    EXPECT_EQ(ends[0].cause, 2);
}

TEST(ModeKill, HorrorModeInfectsAHumanWhereHeDied)
{
    MatchRig rig(gm::hor);
    MatchPlayer& zombie = rig.add(1, 0);
    MatchPlayer& human = rig.add(2, 1);
    zombie.role = role_host_zombie;
    human.position = {300, 0, -40};
    // Values are put into the fields that infection must clear. Without them the checks for 0
    // below would pass even if nothing were reset.
    human.speed_until = human.search_until = t0 + 5;
    human.skill_ready_at[0] = t0 + 9;
    human.self_bomb_used = 1;
    rig.match->kill(zombie, human, knife_weapon(), 0x4, t0);

    EXPECT_EQ(human.role, role_zombie);
    EXPECT_EQ(human.team, 0);
    // The class of the new undead comes from the body kind of the force he played, not from a
    // fixed number.
    EXPECT_EQ(human.horror_class, tln::force_body_kind(human.force));
    // He returns after 2 seconds where he fell, because respawn_in_place is set along with the
    // time. Checking the time alone would miss a return at a spawn point.
    EXPECT_DOUBLE_EQ(human.respawn_at, t0 + 2);
    EXPECT_EQ(human.respawn_in_place, 1);
    EXPECT_EQ(human.speed_until, 0);
    EXPECT_EQ(human.search_until, 0);
    EXPECT_EQ(human.skill_ready_at[0], 0);
    EXPECT_EQ(human.self_bomb_used, 0);
    // An infection is counted twice for the killer: in the second column that is shown and in
    // infections, the number that infection_rank takes.
    EXPECT_EQ(zombie.mode_counts[1], 1);
    EXPECT_EQ(zombie.infections, 1);

    const auto events = mode_events_of(rig);
    ASSERT_EQ(events.size(), 1u);
    // The whole event is compared. The infected player 2 comes first, then the killer 1, and the
    // position is that of the death.
    EXPECT_EQ(events[0], (tln::proto::ModeEvent{12, 2, 1, 0, 0, {300, 0, -40}}));
}

TEST(ModeKill, HorrorModeKillsOfAndByTheUndead)
{
    const uint16_t rifle = weapon_id("m4a1");
    {
        // In this mode a dead undead gets no new respawn time; in hr2 he chooses a class and comes
        // back.
        SCOPED_TRACE("a human kills an undead, who stays dead");
        MatchRig rig(gm::hor);
        MatchPlayer& zombie = rig.add(1, 0);
        MatchPlayer& human = rig.add(2, 1);
        zombie.role = role_zombie;
        rig.match->kill(human, zombie, rifle, 0, t0);
        EXPECT_EQ(human.mode_counts[0], 1);
        EXPECT_EQ(zombie.respawn_at, -1);
    }
    {
        // Killer and victim are the same player here. The hook must find that out before it looks
        // at infection, or a human could change sides by his own hand.
        SCOPED_TRACE("a suicide neither scores nor infects");
        MatchRig rig(gm::hor);
        MatchPlayer& human = rig.add(2, 1);
        rig.match->kill(human, human, tln::no_weapon, 0, t0);
        EXPECT_EQ(human.role, role_none);
        EXPECT_EQ(human.team, 1);
        EXPECT_EQ(human.respawn_at, -1);
    }
}

TEST(ModeKill, HorrorMode2RanksHealAndEveryUndeadChoosesAgain)
{
    MatchRig rig(gm::hr2);
    MatchPlayer& zombie = rig.add(1, 0);
    zombie.role = role_zombie;
    // The class is set by hand, and the maximum of 1800 gives round numbers: a quarter is 450 and
    // the limit is 2700.
    zombie.horror_class = 3;
    zombie.max_health = 1800;
    zombie.health = 1000;
    const uint16_t knife = knife_weapon();
    std::vector<uint8_t> ranks;
    for (uint32_t i = 0; i < 5; ++i) {
        MatchPlayer& human = rig.add(10 + i, 1);
        human.damage_boost_until = human.lifesteal_until = human.clear_sight_until = t0 + 9;
        // Put just below the limit before the fifth infection, which brings rank 3: 2600 + 450 =
        // 3050 has to be cut to 2700.
        if (i == 4) zombie.health = 2600;
        rig.match->kill(zombie, human, knife, 0x4, t0 + i);
        ranks.push_back(zombie.level);
        EXPECT_EQ(human.role, role_zombie);
        EXPECT_EQ(human.horror_class, 3);
        EXPECT_EQ(human.team, 0);
        EXPECT_EQ(human.choosing_class, 1);
        // The end of the choice and the respawn fall on the same moment, 6 seconds after the
        // death, so he does not come back while still choosing.
        EXPECT_DOUBLE_EQ(human.choose_until, t0 + i + 6);
        EXPECT_DOUBLE_EQ(human.respawn_at, t0 + i + 6);
        EXPECT_EQ(human.damage_boost_until, 0);
        EXPECT_EQ(human.lifesteal_until, 0);
        EXPECT_EQ(human.clear_sight_until, 0);
        if (i == 1) {
            // 1000 + 450. The first infection left the rank at 1 and brought no health, or this
            // would be 1900.
            EXPECT_EQ(zombie.health, 1450); // a quarter of 1800 more
        }
    }
    // The totals of 1 to 5 infections give these ranks, the same steps at 2 and 5 as in the table
    // of infection_rank.
    EXPECT_EQ(ranks, (std::vector<uint8_t>{1, 2, 2, 2, 3}));
    EXPECT_EQ(zombie.health, 1800 + 900); // never above 1.5 times his maximum
    EXPECT_EQ(zombie.infections, 5);
    EXPECT_EQ(zombie.mode_counts[1], 5);

    std::vector<tln::proto::ModeEvent> ranked;
    for (const auto& e : mode_events_of(rig))
        if (e.kind == 23) ranked.push_back(e);
    // Five infections send two events of kind 23, one for each rise in rank. The index carries the
    // new rank, 2 and then 3.
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_EQ(ranked[0], (tln::proto::ModeEvent{23, 1, 0, 0, 2, {}}));
    EXPECT_EQ(ranked[1].index, 3);
}

TEST(ModeKill, HorrorMode2DeathsWithoutInfection)
{
    const uint16_t rifle = weapon_id("m4a1");
    struct Case {
        const char* what;
        bool killer_undead, victim_undead, self, same_side;
        bool chooses;
        uint16_t killer_first;
    };
    // Whether the victim chooses again depends on his own role and not on who killed him: a dead
    // undead chooses, a human not killed by an undead stays out. The first column rises just for a
    // human who kills an undead.
    const Case cases[] = {
        {"a human kills an undead", false, true, false, false, true, 1},
        {"an undead kills himself", true, true, true, false, true, 0},
        {"an undead kills another", true, true, false, true, true, 0},
        {"a human kills a human", false, false, false, true, false, 0},
        {"a human kills himself", false, false, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatchRig rig(gm::hr2);
        // The side follows the role, undead on 0 and humans on 1, so two undead or two humans in a
        // row make a team kill.
        MatchPlayer& k = rig.add(1, c.killer_undead ? 0 : 1);
        MatchPlayer& v = c.self ? k : rig.add(2, c.victim_undead ? 0 : 1);
        if (c.killer_undead) k.role = role_zombie;
        if (c.victim_undead) v.role = role_zombie;
        rig.match->kill(k, v, rifle, 0, t0);
        EXPECT_EQ(v.choosing_class, c.chooses ? 1 : 0);
        // A victim who chooses returns when the 6 seconds are over. For the others -1 means no
        // return in this round.
        EXPECT_DOUBLE_EQ(v.respawn_at, c.chooses ? t0 + 6 : -1);
        EXPECT_EQ(k.mode_counts[0], c.killer_first);
        EXPECT_EQ(v.role, c.victim_undead ? role_zombie : role_none);
    }
}

TEST(ModeKill, TeamSlayerRevengeRageTagsAndHeadToHead)
{
    MatchRig rig(gm::ts);
    MatchPlayer& a = rig.add(1, 0);
    MatchPlayer& b = rig.add(2, 1);
    const uint16_t rifle = weapon_id("m4a1");
    b.position = {50, 0, 60};

    // A raging killer taking revenge: p + 3 for his side.
    a.rage_until = t0 + 5;
    // The player about to die is the one who last killed this attacker, which makes the kill a
    // revenge. The streak of 4 deaths is there to show that a kill resets it.
    a.last_killer = 2;
    a.death_streak = 4;
    rig.match->kill(a, b, rifle, 0, t0);
    EXPECT_EQ(rig.match->red_score, 2 + 3);
    EXPECT_EQ(a.score, 2 + 3);
    // In this mode the first column mirrors the player's score, for the victim as well as for the
    // killer.
    EXPECT_EQ(a.mode_counts[0], a.score);
    EXPECT_EQ(a.death_streak, 0);
    EXPECT_EQ(b.death_streak, 1);
    // The table of opponents is indexed by the other player's id, so one kill writes an entry on
    // both sides: a kill under 2 for the killer, a death under 1 for the victim.
    EXPECT_EQ(a.opponents[2].kills, 1);
    EXPECT_EQ(b.opponents[1].deaths, 1);
    EXPECT_EQ(b.mode_counts[0], b.score);
    // Builds the list anew at each call. It holds pointers into the match's objects, and a kill
    // that adds or removes objects may leave older pointers invalid, so the tag is read to the end
    // before the next kill.
    auto tags = [&] {
        std::vector<const ModeObject*> out;
        for (const ModeObject& o : rig.match->objects)
            if (o.kind == object_tag) out.push_back(&o);
        return out;
    };
    ASSERT_EQ(tags().size(), 1u);
    const ModeObject& tag = *tags()[0];
    EXPECT_EQ(tag.kind, object_tag);
    EXPECT_EQ(tag.state, 0);
    // Team 2 stands for neither side. The tag lies where the victim died and has 20 seconds on its
    // timer.
    EXPECT_EQ(tag.team, 2);
    EXPECT_EQ(tag.radius, 100);
    EXPECT_DOUBLE_EQ(tag.timer, t0 + 20);
    EXPECT_EQ(tag.position, (eng::Vec3{50, 0, 60}));

    // A team kill leaves no tag, yet the victim's streak grows.
    MatchPlayer& c = rig.add(3, 0);
    // The red score stays at 5. The first tag still has 10 seconds left at this time, so a count
    // of 1 means that the team kill added none.
    rig.match->kill(a, c, rifle, 0, t0 + 10);
    EXPECT_EQ(tags().size(), 1u);
    EXPECT_EQ(c.death_streak, 1);
    EXPECT_EQ(rig.match->red_score, 5);
}

TEST(ModeKill, TeamSlayerKeepsTwelveTagsDroppingTheOldest)
{
    MatchRig rig(gm::ts);
    MatchPlayer& a = rig.add(1, 0);
    MatchPlayer& b = rig.add(2, 1);
    const uint16_t rifle = weapon_id("m4a1");
    // A dropped weapon lies among them and stays.
    rig.match->objects.push_back({});
    rig.match->objects.back().kind = object_dropped_weapon;
    // Fourteen deaths at x = 0 to 13 against a limit of twelve: the tags at 0 and 1 have to go,
    // leaving 2 to 13 in their order. Time is not what removes them, as the tag at x = 2 had its
    // timer set to t0 + 40 and still lies there after the last kill at t0 + 130.
    for (int i = 0; i < 14; ++i) {
        // The victim is brought back by hand, as the test does not run the match between the
        // kills.
        b.alive = 1;
        b.position = {float(i), 0, 0};
        rig.match->kill(a, b, rifle, 0, t0 + 10 * i);
    }
    std::vector<float> xs;
    size_t weapons = 0;
    for (const ModeObject& o : rig.match->objects) {
        if (o.kind == object_tag) xs.push_back(o.position.x);
        weapons += o.kind == object_dropped_weapon;
    }
    ASSERT_EQ(xs.size(), 12u);
    EXPECT_EQ(xs.front(), 2);
    EXPECT_EQ(xs.back(), 13);
    // A lower bound, because the victim may drop weapons of his own when he dies. What counts is
    // that clearing old tags does not take objects of another kind.
    EXPECT_GE(weapons, 1u);
}

TEST(ModeKill, PirateKillsNearAStronghold)
{
    struct Case {
        const char* what;
        uint8_t owner;
        uint8_t side;
        eng::Vec3 died_at;
        uint16_t points;
        uint16_t second;
    };
    // A kill near a stronghold brings 3 points if the killer's side owns it or the victim's side
    // is the one capturing it, otherwise 1. Reach and height are judged apart: 301 is just outside
    // the radius of 300, while 201 up is too high although it is well within that radius.
    const Case cases[] = {
        {"held by the killer's side", 0, 2, {100, 0, 0}, 3, 1},
        {"captured by the victim's side", 2, 1, {100, 150, 0}, 3, 1},
        {"held by the victim's side", 1, 2, {100, 0, 0}, 1, 0},
        {"out of reach", 0, 2, {301, 0, 0}, 1, 0},
        {"too high", 0, 2, {0, 201, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatchRig rig(gm::pir);
        MatchPlayer& a = rig.add(1, 0);
        MatchPlayer& b = rig.add(2, 1);
        ModeObject hold;
        hold.kind = object_stronghold;
        hold.team = c.owner;
        hold.side = c.side;
        hold.radius = 300;
        rig.match->objects.push_back(hold);
        b.position = c.died_at;
        // Starting from 4 shows that the kill adds to the points. The first column repeats the
        // whole total, 7 or 5, while the second counts kills near a stronghold. The side gains one
        // point in both cases.
        a.pirate_points = 4;
        rig.match->kill(a, b, weapon_id("m4a1"), 0, t0);
        EXPECT_EQ(a.pirate_points, 4 + c.points);
        EXPECT_EQ(a.mode_counts[0], 4 + c.points);
        EXPECT_EQ(a.mode_counts[1], c.second);
        EXPECT_EQ(rig.match->red_score, 1);
    }
}

TEST(ModeKill, WhatTheVictimHeldIsLetGo)
{
    const uint16_t rifle = weapon_id("m4a1");
    MatchRig rig(gm::tb);
    MatchPlayer& red = rig.add(1, 0);
    MatchPlayer& blue = rig.add(2, 1);
    MatchPlayer& other = rig.add(3, 1);
    // A dropped weapon would be one more object and upset the counts and indices below.
    for (MatchPlayer* p : {&red, &blue, &other})
        p->loadout = {}; // nothing to drop beside the mode's objects
    auto& objects = rig.match->objects;
    objects.resize(3);
    // The starting state: player 1 carries the item and is planting the second bomb, player 2 is
    // defusing the first. For a bomb, state 1 is being planted, 2 planted and 3 being defused; for
    // an item, 1 is carried and 2 lies on the ground.
    objects[0].kind = object_item;
    objects[0].state = 1;
    objects[0].holder = 1;
    objects[0].index = 0;
    objects[0].side = 0;
    objects[0].radius = 400;
    objects[1].kind = object_bomb;
    objects[1].state = 3;
    objects[1].holder = 2;
    objects[1].progress = 0.5f;
    objects[2].kind = object_bomb;
    objects[2].state = 1;
    objects[2].holder = 1;

    // The defuser dies: the bomb lies planted again.
    rig.match->kill(red, blue, rifle, 0, t0);
    EXPECT_EQ(objects[1].state, 2);
    EXPECT_EQ(objects[1].holder, 0u);
    // The half-done defusal is lost, so whoever starts next begins from nothing. The bomb itself
    // stays in the list.
    EXPECT_EQ(objects[1].progress, 0);

    // A victim who held nothing changes no object.
    const size_t before = objects.size();
    rig.match->kill(red, other, rifle, 0, t0);
    EXPECT_EQ(objects.size(), before);
    EXPECT_EQ(objects[0].state, 1);

    // The carrier and planter dies: the item drops where he fell, the bomb
    // he was planting is gone.
    red.position = {7, 8, 9};
    rig.match->kill(blue, red, rifle, 0, t0 + 2);
    // Three objects become two because the unfinished bomb is removed. The planted one moves no
    // further than index 1, which the last checks here confirm.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].state, 2);
    EXPECT_EQ(objects[0].holder, 0u);
    EXPECT_EQ(objects[0].position, (eng::Vec3{7, 8, 9}));
    EXPECT_DOUBLE_EQ(objects[0].started, t0 + 2);
    // The item lies for 40 seconds from the drop. Side and radius are rewritten too: side 2 stands
    // for neither team, and the reach of 400 it had while carried becomes 150.
    EXPECT_DOUBLE_EQ(objects[0].timer, t0 + 42);
    EXPECT_EQ(objects[0].side, 2);
    EXPECT_EQ(objects[0].radius, 150);
    EXPECT_EQ(objects[1].kind, object_bomb);
    EXPECT_EQ(objects[1].state, 2);

    std::vector<tln::proto::ModeEvent> drops;
    for (const auto& e : mode_events_of(rig))
        if (e.kind == 6) drops.push_back(e);
    // One drop event for the item. The bombs that were let go do not send one of this kind.
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], (tln::proto::ModeEvent{6, 0, 0, 2, 0, {7, 8, 9}}));
}

// [SECTION] Round outcomes

struct Outcome {
    bool ended;
    // 0 is red, 1 blue and 2 a draw; 9 is no side and marks a round without a result.
    uint8_t winner;
};

// Reads the result from what was broadcast, not from the match's fields. If the round is over but
// no end was sent, the size check fails and 9 is returned, so the empty list is not read.
Outcome outcome_of(MatchRig& rig)
{
    if (rig.match->state == Match::State::playing) return {false, 9};
    const auto ends = round_ends_of(rig);
    EXPECT_EQ(ends.size(), 1u);
    return {true, ends.empty() ? uint8_t(9) : ends[0].winner};
}

TEST(ModeRound, TimeOutPerMode)
{
    struct Case {
        const char* what;
        uint8_t mode;
        const char* mission; // a server map of this mission; null: none
        int red_alive, blue_alive;
        uint8_t winner;
    };
    // In TB and OCC blue wins when the time runs out, except on a dual mission, which is a draw
    // like CTC. In the two horror modes one living human is enough for blue; without one red wins,
    // even if its own player is dead as well.
    const Case cases[] = {
        {"TB without a map", gm::tb, nullptr, 1, 1, 1},
        {"TB destroy", gm::tb, "destroy", 1, 1, 1},
        {"TB dual", gm::tb, "dual", 1, 1, 2},
        {"CTC", gm::ctc, nullptr, 1, 1, 2},
        {"HOR with a human alive", gm::hor, nullptr, 1, 1, 1},
        {"HOR with no human alive", gm::hor, nullptr, 1, 0, 0},
        {"HR2 with a human alive", gm::hr2, nullptr, 1, 1, 1},
        {"HR2 with no human alive", gm::hr2, nullptr, 0, 0, 0},
        {"OCC", gm::occ, nullptr, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatchRig rig(c.mode);
        if (c.mission) {
            // Zones and a case make a mission map of each kind.
            const std::string elements = std::string(test::two_spawns()) + R"(
<MissionObjectData type="bomb" file="bomb_a" x="-400" y="0" z="-400"/>
<MissionObjectData type="case" file="documents" x="300" y="0" z="300"/>
<EvacuationData team="1" x="0" y="0" z="-800" radius="150"/>
<EvacuationData team="0" x="0" y="0" z="800" radius="100"/>
)";
            rig.match->map = test::mode_map(test::world_script(c.mission, elements));
            ASSERT_NE(rig.match->map, nullptr);
            // The second letter tells dual from destroy, expecting 4 for the one and 1 for the
            // other. A row with a further mission name would need more than this test. The check
            // makes sure the map was read as the row intends before the winner is judged.
            ASSERT_EQ(rig.match->map->game_types.mission, c.mission[1] == 'u' ? 4 : 1);
        }
        MatchPlayer& r = rig.add(1, 0);
        MatchPlayer& b = rig.add(2, 1);
        r.alive = uint8_t(c.red_alive);
        b.alive = uint8_t(c.blue_alive);
        rig.match->round_timeout(t0);
        const Outcome o = outcome_of(rig);
        EXPECT_TRUE(o.ended);
        EXPECT_EQ(o.winner, c.winner);
        // The winning side's players get a horror win in the two horror modes and nothing
        // elsewhere. Being alive is not required: in the last HR2 row red's player is dead and
        // still gets his. A draw has no winner to look at.
        const uint16_t wins = c.mode == gm::hor || c.mode == gm::hr2 ? 1 : 0;
        if (c.winner < 2) {
            EXPECT_EQ((c.winner == 0 ? r : b).horror_wins, wins);
        }
    }
}

TEST(ModeRound, TimeOutWithThePlantedBombWaitsForIt)
{
    // A planted bomb and one being defused both hold the round. The end moves to one second after
    // the bomb's timer, t0 + 26 for a timer of t0 + 25, so the bomb is due before the clock runs
    // out again.
    for (uint8_t state : {uint8_t(2), uint8_t(3)}) {
        MatchRig rig(gm::tb);
        rig.add(1, 0);
        rig.add(2, 1);
        ModeObject bomb;
        bomb.kind = object_bomb;
        bomb.state = state;
        bomb.timer = t0 + 25; // planted 10 s before
        rig.match->objects.push_back(bomb);
        rig.match->round_timeout(t0);
        EXPECT_EQ(rig.match->state, Match::State::playing) << int(state);
        EXPECT_DOUBLE_EQ(rig.match->round_ends_at, t0 + 26);
    }
    // A bomb still being planted does not hold the round.
    MatchRig rig(gm::tb);
    rig.add(1, 0);
    rig.add(2, 1);
    rig.match->objects.push_back({});
    rig.match->objects.back().kind = object_bomb;
    rig.match->objects.back().state = 1;
    rig.match->round_timeout(t0);
    const Outcome o = outcome_of(rig);
    EXPECT_TRUE(o.ended);
    // Without a planted bomb the time-out goes to blue as usual.
    EXPECT_EQ(o.winner, 1);
}

TEST(ModeRound, CaptainModeTimeOutByHealthShare)
{
    struct Case {
        const char* what;
        int32_t red_health, red_max, blue_health, blue_max;
        uint8_t winner;
    };
    const Case cases[] = {
        {"red keeps more", 500, 1000, 300, 1000, 0},
        {"equal shares", 500, 1000, 500, 1000, 2},
        {"less than 0.001 apart", 5000, 10000, 4995, 10000, 2},
        {"blue keeps more", 100, 1000, 300, 1000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatchRig rig(gm::cpt);
        MatchPlayer& r = rig.add(1, 0);
        MatchPlayer& b = rig.add(2, 1);
        MatchPlayer& dead = rig.add(3, 1); // a dead captain counts with his maximum only
        MatchPlayer& gone = rig.add(4, 0); // a leaver not at all
        for (MatchPlayer* p : {&r, &b, &dead, &gone})
            p->role = role_captain;
        r.health = c.red_health;
        r.max_health = c.red_max;
        b.health = c.blue_health;
        // Blue's maximum is split between the living and the dead captain, and the remainder below
        // keeps the sum exact for odd values. In the first row 300 of 500 + 500 gives 0.3 against
        // red's 0.5. Leaving out the dead man's maximum would give 0.6 and turn the result round.
        b.max_health = c.blue_max / 2;
        dead.alive = 0;
        // Health left on a dead captain must not count: 300 + 777 of 1000 would put blue ahead.
        dead.health = 777;
        dead.max_health = c.blue_max - c.blue_max / 2;
        gone.left = 1;
        // Large enough to show if the leaver were counted: red's share in the row of equal shares
        // would be 5500 of 6000 and the draw would become a win.
        gone.health = 5000;
        gone.max_health = 5000;
        rig.match->round_timeout(t0);
        const Outcome o = outcome_of(rig);
        EXPECT_TRUE(o.ended);
        EXPECT_EQ(o.winner, c.winner);
    }
}

TEST(ModeRound, GoalPerMode)
{
    struct Player {
        uint8_t team;
        uint8_t role;
        bool alive;
        // -1 means that a dead player does not come back. A time ahead of t0 means he is waiting
        // to, and the HOR rows count such a player as still in the round.
        double respawn_at;
    };
    struct Case {
        const char* what;
        uint8_t mode;
        std::vector<Player> players;
        uint8_t bomb_state; // 0: none
        uint16_t escaped, escapes_needed;
        uint8_t hosts_turned;
        Outcome outcome;
    };
    const Player red{0, 0, true, -1}, blue{1, 0, true, -1};
    const Player red_dead{0, 0, false, -1}, blue_dead{1, 0, false, -1};
    const Player zombie{0, role_zombie, true, -1};
    const Player zombie_waiting{0, role_zombie, false, t0 + 2};
    const Player zombie_gone{0, role_zombie, false, -1};
    const Player human_waiting{1, 0, false, t0 + 1};
    const Player red_captain{0, role_captain, true, -1}, blue_captain{1, role_captain, true, -1};
    const Player red_captain_dead{0, role_captain, false, -1};
    // In TB a side that has no players at all is not beaten, and a bomb planted or being defused
    // keeps red in the round. For escapes, those out plus the living must reach the number needed:
    // 1 + 2 reaches 3, 1 + 1 does not, and blue wins. HOR is not judged before the hosts have
    // turned. HR2 goes on without undead, since they come back.
    const Case cases[] = {
        {"TB both alive", gm::tb, {red, blue}, 0, 0, 0, 0, {false, 9}},
        {"TB blue gone", gm::tb, {red, blue_dead}, 0, 0, 0, 0, {true, 0}},
        {"TB red gone", gm::tb, {red_dead, blue}, 0, 0, 0, 0, {true, 1}},
        {"TB red gone, bomb planted", gm::tb, {red_dead, blue}, 2, 0, 0, 0, {false, 9}},
        {"TB red gone, bomb defused", gm::tb, {red_dead, blue}, 3, 0, 0, 0, {false, 9}},
        {"TB red gone while planting", gm::tb, {red_dead, blue}, 1, 0, 0, 0, {true, 1}},
        {"TB no blue players", gm::tb, {red, red_dead}, 0, 0, 0, 0, {false, 9}},
        {"TB escapes still possible", gm::tb, {red, red, red_dead, blue}, 0, 1, 3, 0, {false, 9}},
        {"TB escapes out of reach", gm::tb, {red, red_dead, red_dead, blue}, 0, 1, 3, 0, {true, 1}},
        {"OCC blue gone", gm::occ, {red, blue_dead}, 0, 0, 0, 0, {true, 0}},
        {"OCC no escape rule", gm::occ, {red, blue}, 0, 0, 3, 0, {false, 9}},
        {"CTC blue gone", gm::ctc, {red, blue_dead}, 0, 0, 0, 0, {false, 9}},
        {"CPT a red captain left", gm::cpt, {red_captain, red_captain_dead, blue_captain}, 0, 0, 0,
         0, {false, 9}},
        {"CPT red captains gone", gm::cpt, {red_captain_dead, red, blue_captain}, 0, 0, 0, 0,
         {true, 1}},
        {"CPT no captains", gm::cpt, {red_dead, blue_dead}, 0, 0, 0, 0, {false, 9}},
        {"HOR before the hosts", gm::hor, {blue_dead, blue}, 0, 0, 0, 0, {false, 9}},
        {"HOR no human", gm::hor, {zombie, blue_dead}, 0, 0, 0, 1, {true, 0}},
        {"HOR a human waits to come back", gm::hor, {zombie, human_waiting}, 0, 0, 0, 1,
         {false, 9}},
        {"HOR no undead", gm::hor, {zombie_gone, blue}, 0, 0, 0, 1, {true, 1}},
        {"HOR an undead waits to come back", gm::hor, {zombie_waiting, blue}, 0, 0, 0, 1,
         {false, 9}},
        {"HR2 one player", gm::hr2, {zombie}, 0, 0, 0, 1, {false, 9}},
        {"HR2 no human", gm::hr2, {zombie, blue_dead}, 0, 0, 0, 1, {true, 0}},
        {"HR2 no undead", gm::hr2, {zombie_gone, blue}, 0, 0, 0, 1, {false, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatchRig rig(c.mode);
        uint32_t id = 1;
        for (const Player& p : c.players) {
            MatchPlayer& m = rig.add(id++, p.team);
            m.role = p.role;
            m.alive = p.alive;
            m.respawn_at = p.respawn_at;
        }
        // A leaver and one still loading count for nothing.
        rig.add(50, 1).left = 1;
        // Both extra players stand on blue and look alive. If either were counted, the row where
        // blue is gone would not end, nor would those where no human is left.
        rig.add(51, 1).loaded = 0;
        if (c.bomb_state) {
            rig.match->objects.push_back({});
            rig.match->objects.back().kind = object_bomb;
            rig.match->objects.back().state = c.bomb_state;
        }
        rig.match->escaped = c.escaped;
        rig.match->escapes_needed = c.escapes_needed;
        rig.match->hosts_turned = c.hosts_turned;
        // The goal is asked directly on a state built by hand, so no kill hook has taken part in
        // the result.
        rig.match->round_goal(t0);
        const Outcome o = outcome_of(rig);
        EXPECT_EQ(o.ended, c.outcome.ended);
        if (c.outcome.ended) {
            EXPECT_EQ(o.winner, c.outcome.winner);
        }
    }
}

TEST(ModeRound, EndRoundForCountsHorrorWinsOnlyWhilePlaying)
{
    MatchRig rig(gm::hor);
    MatchPlayer& a = rig.add(1, 1);
    MatchPlayer& b = rig.add(2, 1);
    MatchPlayer& gone = rig.add(3, 1);
    MatchPlayer& loser = rig.add(4, 0);
    gone.left = 1;
    // With nothing marked as changed, the end of the round still has to send the mode state at
    // once.
    rig.match->objects_dirty = 0;
    rig.match->end_round_for(1, 2, t0);
    EXPECT_EQ(a.horror_wins, 1);
    EXPECT_EQ(b.horror_wins, 1);
    EXPECT_EQ(gone.horror_wins, 0);
    EXPECT_EQ(loser.horror_wins, 0);
    EXPECT_EQ(rig.match->state, Match::State::round_over);
    EXPECT_DOUBLE_EQ(rig.match->mode_state_sent_at, t0);
    // The second call checks that ending a finished round is harmless to the counts: no second
    // win, no second point for blue and no second mode state.
    rig.match->end_round_for(1, 2, t0 + 1); // not playing: nothing
    EXPECT_EQ(a.horror_wins, 1);
    EXPECT_EQ(rig.match->blue_score, 1);
    EXPECT_EQ(rig.recorded(Msg::ModeState).size(), 1u);
}

TEST(ModeRound, AlwaysSeen)
{
    struct Case {
        const char* what;
        uint8_t mode;
        uint8_t viewer_role, target_role;
        double search_until;
        bool seen;
    };
    // The captain rule looks at the mode as well as the role, so the same target is seen in cpt
    // and not in ctc. Searching needs an undead viewer, a target who is not undead, and a deadline
    // later than t0; one equal to t0 has run out.
    const Case cases[] = {
        {"a captain in Captain Mode", gm::cpt, role_none, role_captain, 0, true},
        {"a captain in Capture the Captain", gm::ctc, role_none, role_captain, 0, false},
        {"a searching undead sees a human", gm::hor, role_zombie, role_none, t0 + 1, true},
        {"a searching host sees a human", gm::hr2, role_host_zombie, role_none, t0 + 1, true},
        {"search over", gm::hor, role_zombie, role_none, t0, false},
        {"not an undead target", gm::hor, role_zombie, role_zombie, t0 + 1, false},
        {"a human cannot search", gm::hor, role_none, role_none, t0 + 1, false},
        {"nobody special", gm::tdm, role_none, role_none, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatchRig rig(c.mode);
        MatchPlayer& v = rig.add(1, 0);
        MatchPlayer& t = rig.add(2, 1);
        v.role = c.viewer_role;
        t.role = c.target_role;
        v.search_until = c.search_until;
        EXPECT_EQ(rig.match->always_seen(v, t, t0), c.seen);
    }
}

TEST(ModeRound, CountPlayersAndMakeZombie)
{
    MatchRig rig(gm::hor);
    rig.add(1, 1);
    rig.add(2, 1).alive = 0;
    rig.add(3, 1).left = 1;
    rig.add(4, 1).loaded = 0;
    MatchPlayer& z = rig.add(5, 1);
    // Players 1, 2 and 5 count; the leaver and the one still loading do not. With the second
    // argument true the dead player 2 drops out too.
    EXPECT_EQ(rig.match->count_players(1, false), 3u);
    EXPECT_EQ(rig.match->count_players(1, true), 2u);
    z.speed_until = z.jump_until = z.search_until = t0 + 3;
    z.skill_ready_at[2] = t0 + 4;
    z.self_bomb_used = 1;
    rig.match->objects_dirty = 0;
    rig.match->make_zombie(z, role_host_zombie, 2);
    EXPECT_EQ(z.role, role_host_zombie);
    EXPECT_EQ(z.horror_class, 2);
    EXPECT_EQ(z.team, 0);
    // The four deadlines are added up to check them at once. They were set ahead of t0, so one
    // left uncleared would show as a large sum.
    EXPECT_EQ(z.speed_until + z.jump_until + z.search_until + z.skill_ready_at[2], 0);
    EXPECT_EQ(z.self_bomb_used, 0);
    EXPECT_EQ(rig.match->objects_dirty, 1);
    // He is counted on side 0 right after the change: make_zombie moves him there and leaves him
    // alive.
    EXPECT_EQ(rig.match->count_players(0, true), 1u);
}

} // namespace
} // namespace tlns
