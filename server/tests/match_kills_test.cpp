/*
 * Checks what a match does when a player dies, first through plain rule functions fed from tables,
 * then through a live match held by a MatchRig. The match tests call kill, award, drop_weapon,
 * pick_up_weapon and spawn with the time as an argument, so nothing waits on a clock. Results are
 * read in two places: the fields of the players and the match, and the messages the rig recorded,
 * decoded back into structs. Each test, and each table row that needs a match, builds its own rig,
 * so no streak, feat or dropped weapon carries over.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/proto/round_score.h"
#include "server/match/kills.h"
#include "server/tests/match_fixture.h"

namespace tlns {
namespace {

using namespace tln::proto;

// A kill extends the streak only when less than 3 s have passed since the last one; otherwise the
// streak restarts at 1. So 12.9 after 10.0 turns 1 into 2, while 13.0 after 10.0 turns 3 into 1.
// Streaks of 2 and 3 have their own flags, and the chain flag covers 4 and up.
TEST(MatchKillRules, KillsWithinThreeSecondsChainAndTheChainFlagFollowsTheStreak)
{
    struct Case {
        uint32_t streak;
        double last, now;
        uint32_t next;
        uint16_t flag;
    };
    const Case cases[] = {
        {0, -10, 0, 1, 0}, // the first kill of a match
        {1, 10.0, 12.9, 2, kill_double},
        {2, 12.9, 15.8, 3, kill_triple},
        {3, 15.8, 18.7, 4, kill_chain},
        {7, 30.0, 31.0, 8, kill_chain},
        {3, 10.0, 13.0, 1, 0}, // exactly 3 s is too late
        {1, 10.0, 13.01, 1, 0},
    };
    for (const Case& c : cases) {
        // The flag is taken from the streak just returned, the way a match uses the two together,
        // so a wrong streak shows up in both checks.
        const uint32_t next = next_kill_streak(c.streak, c.last, c.now);
        EXPECT_EQ(next, c.next) << c.streak << " at " << c.now;
        EXPECT_EQ(chain_flag(next), c.flag) << next;
    }
}

// A kill is worth 2 points, plus 1 each for a head shot, an explosive and a knife, plus 1 for a
// double or 2 for a triple or chain. Head shot, explosive, knife and double together give 2 + 1 +
// 1 + 1 + 1 = 6. Revenge, wall, spawn period and horror flags add nothing.
TEST(MatchKillRules, KillPointsCountHeadExplosiveKnifeAndChainFlags)
{
    struct Case {
        uint16_t flags;
        int points;
    };
    const Case cases[] = {
        {0, 2},
        {kill_head_shot | kill_double, 4}, // a head-shot double kill
        {kill_melee | kill_triple, 5},     // a knife triple kill
        {kill_chain, 4},
        {kill_throwing, 3},
        {kill_head_shot | kill_throwing | kill_melee | kill_double, 6},
        {kill_revenge | kill_through_wall | kill_spawn_period | kill_horror_first, 2},
        {kill_triple | kill_chain, 4}, // counted once however it is set
    };
    for (const Case& c : cases)
        EXPECT_EQ(kill_points(c.flags), c.points) << std::hex << c.flags;
}

TEST(MatchKillRules, SpecialPointsStopAtSixtyThousand)
{
    EXPECT_EQ(add_special_sp(0, 30), 30);
    EXPECT_EQ(add_special_sp(59950, 50), 60000);
    EXPECT_EQ(add_special_sp(59990, 100), 60000);
    // The largest 32-bit amount must also stop at the cap. A plain 32-bit sum of 60000 and
    // 0xFFFFFFFF would wrap round to 59999 and take a point away.
    EXPECT_EQ(add_special_sp(60000, 0xFFFFFFFFu), 60000);
}

// Ammunition counts come from outside the rule, so they are cut to what the weapon could hold. The
// clip is cut to the magazine, the reserve to the catalog reserve plus two magazines and then to
// 999.
TEST(MatchKillRules, DroppedWeaponsKeepAtMostAMagazineAndWhatTheReserveHolds)
{
    tln::WeaponInfo rifle;
    rifle.magazine = 30;
    rifle.reserve = 90;
    tln::WeaponInfo drum; // a weapon whose numbers pass the cap
    drum.magazine = 1200;
    drum.reserve = 60000;

    EXPECT_EQ(death_drop_rounds(rifle), 30);
    // A weapon dropped at death gets one magazine of rounds, so the magazine of 1200 is cut to 999
    // here.
    EXPECT_EQ(death_drop_rounds(drum), 999);

    struct Case {
        const tln::WeaponInfo* weapon;
        uint16_t clip, reserve;
        uint16_t kept_clip, kept_reserve;
    };
    // The drum shows that 999 limits the reserve but not the clip: 1000 rounds stay 1000 under a
    // magazine of 1200, while a reserve of 5000 becomes 999 although 60000 + 2400 would allow it.
    const Case cases[] = {
        {&rifle, 12, 40, 12, 40},      {&rifle, 31, 150, 30, 150}, // reserve + two magazines = 150
        {&rifle, 65535, 151, 30, 150}, {&drum, 1000, 5000, 1000, 999}, {&drum, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dropped_clip(*c.weapon, c.clip), c.kept_clip);
        EXPECT_EQ(dropped_reserve(*c.weapon, c.reserve), c.kept_reserve);
    }
}

// [SECTION] Kills in a match

using test::MatchRig;
using test::weapon_id;

// These numbers go to MatchRig and pick the rule set. Among the modes tried for respawning below,
// mode_tb is the one where the dead stay dead.
constexpr uint8_t mode_tb = 0, mode_tdm = 1, mode_sb = 2, mode_trn = 7, mode_ts = 8;

std::vector<Kill> kills_of(MatchRig& rig)
{
    std::vector<Kill> out;
    for (const auto& m : rig.recorded(Msg::Kill)) {
        Kill k;
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns one. A message that fails to decode is still added, so the size of the
        // result equals the number of messages.
        EXPECT_TRUE(decode_kill(m, k));
        out.push_back(k);
    }
    return out;
}

// The gaps are 2.9 s three times and then 11.3 s, so the streak runs 1, 2, 3, 4, 1.
TEST(MatchKill, ThreeQuickKillsChainAndAFourthKeepsTheLastChainFlag)
{
    MatchRig rig(mode_tdm);
    MatchPlayer& a = rig.add(1, 0);
    const uint16_t rifle = weapon_id("m4a1");
    const double times[] = {10.0, 12.9, 15.8, 18.7, 30.0};
    for (uint32_t i = 0; i < 5; ++i) {
        // A fresh victim for every kill avoids reviving anyone. The reference to the killer is
        // used after these calls, so adding players must not move those already there.
        MatchPlayer& v = rig.add(10 + i, 1);
        rig.match->kill(a, v, rifle, 0, times[i]);
    }
    const std::vector<Kill> kills = kills_of(rig);
    ASSERT_EQ(kills.size(), 5u);
    EXPECT_EQ(kills[0].flags, 0);
    EXPECT_EQ(kills[1].flags, kill_double);
    EXPECT_EQ(kills[2].flags, kill_triple);
    EXPECT_EQ(kills[3].flags, kill_chain);
    EXPECT_EQ(kills[4].flags, 0); // 11.3 s later: a new chain
    // Every kill that extends a streak counts, here the second, third and fourth; the first and
    // the late fifth do not.
    EXPECT_EQ(a.multi_kills, 3);
    EXPECT_EQ(a.kills, 5);
    EXPECT_EQ(a.score, 2 + 3 + 4 + 4 + 2);
}

// Flags given by the caller pass through, and the match adds those that only it can know: captain
// from the victim's role, team and self from who the two players are, spawn period from the boost
// in Team Slayer. A team kill or suicide scores 0 whatever else is flagged.
TEST(MatchKill, FlagsTheCallerGivesAndTheMatchAddsReachTheKillMessage)
{
    struct Case {
        const char* what;
        uint8_t mode;
        uint8_t victim_team;
        uint8_t victim_role;
        bool rage;
        bool suicide;
        uint16_t given;
        uint16_t shown;
        int score;
        uint16_t wall_kills;
    };
    // The suicide row sets role 1, the killer's own team and a wall flag, yet expects neither the
    // captain nor the team flag, no points and no wall kill. Being one's own victim takes
    // precedence over the other rules.
    const Case cases[] = {
        {"a plain kill", mode_tdm, 1, 0, false, false, 0, 0, 2, 0},
        {"a head shot", mode_tdm, 1, 0, false, false, kill_head_shot, kill_head_shot, 3, 0},
        {"a captain", mode_tdm, 1, 1, false, false, 0, kill_captain, 2, 0},
        {"through a wall", mode_tdm, 1, 0, false, false, kill_through_wall, kill_through_wall, 2,
         1},
        {"a team kill", mode_tdm, 0, 0, false, false, kill_head_shot, kill_head_shot | kill_team, 0,
         0},
        {"no teams in single battle", mode_sb, 0, 0, false, false, 0, 0, 2, 0},
        {"a suicide", mode_tdm, 0, 1, true, true, kill_through_wall, kill_through_wall | kill_self,
         0, 0},
        // Team Slayer's own kill rule adds 2 for the killer's rage.
        {"the Team Slayer boost", mode_ts, 1, 0, true, false, 0, kill_spawn_period, 4, 0},
        {"a boost outside Team Slayer", mode_tdm, 1, 0, true, false, 0, 0, 2, 0},
        {"an explosive", mode_tdm, 1, 0, false, false, kill_throwing, kill_throwing, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatchRig rig(c.mode);
        MatchPlayer& a = rig.add(1, 0);
        // For a suicide, v is the same object as a, so the role set below and the death checks at
        // the end land on the killer.
        MatchPlayer& v = c.suicide ? a : rig.add(2, c.victim_team);
        v.role = c.victim_role;
        // The boost ends at 60 and the kill comes at 50, so it is still running.
        if (c.rage) a.rage_until = 60;
        rig.match->kill(a, v, weapon_id("m4a1"), c.given, 50);
        const std::vector<Kill> kills = kills_of(rig);
        ASSERT_EQ(kills.size(), 1u);
        EXPECT_EQ(kills[0].flags, c.shown);
        EXPECT_EQ(kills[0].killer, 1);
        EXPECT_EQ(kills[0].victim, int32_t(v.id));
        EXPECT_EQ(a.score, c.score);
        EXPECT_EQ(a.wall_kills, c.wall_kills);
        EXPECT_EQ(v.alive, 0);
        EXPECT_EQ(v.health, 0);
        EXPECT_EQ(v.deaths, 1);
    }
}

// A death stores the killer's id in last_killer. Killing that player earns the flag and resets the
// field to 0, meaning nobody, so the next kill of the same player is plain. The kills are 10 s
// apart to keep chain flags out of the comparison.
TEST(MatchKill, RevengeIsFlaggedOnceForThePlayerWhoKilledYouLast)
{
    MatchRig rig(mode_tdm);
    MatchPlayer& a = rig.add(1, 0);
    MatchPlayer& b = rig.add(2, 1);
    const uint16_t rifle = weapon_id("m4a1");
    rig.match->kill(b, a, rifle, 0, 10);
    // Set by hand instead of through spawn, so that only the kills touch the state under test.
    a.alive = 1;
    rig.match->kill(a, b, rifle, 0, 20);
    b.alive = 1;
    rig.match->kill(a, b, rifle, 0, 30);
    const std::vector<Kill> kills = kills_of(rig);
    ASSERT_EQ(kills.size(), 3u);
    EXPECT_EQ(kills[1].flags, kill_revenge);
    EXPECT_EQ(kills[2].flags, 0);
    EXPECT_EQ(a.last_killer, 0u);
    EXPECT_EQ(b.last_killer, 1u);
}

TEST(MatchKill, DamageOfFortyFromAThirdPlayerEarnsAnAssist)
{
    struct Case {
        int32_t damage;
        bool helper_left;
        uint16_t assists;
    };
    // 40 is the lowest damage that counts, and 39 falls short. The last row shows that a helper
    // who has left gets nothing even for 95.
    const Case cases[] = {{40, false, 1}, {39, false, 0}, {95, true, 0}};
    for (const Case& c : cases) {
        MatchRig rig(mode_tdm);
        MatchPlayer& a = rig.add(1, 0);
        MatchPlayer& helper = rig.add(3, 0);
        MatchPlayer& v = rig.add(2, 1);
        helper.left = c.helper_left;
        // The map is keyed by the id of the player who did the damage. Killer and victim are both
        // above 40 here, to prove that neither can earn the assist on this death.
        v.damage_taken[3] = c.damage;
        v.damage_taken[1] = 60;
        v.damage_taken[2] = 50; // his own grenade
        rig.match->kill(a, v, weapon_id("m4a1"), 0, 10);
        EXPECT_EQ(helper.assists, c.assists) << c.damage;
        EXPECT_EQ(a.assists, 0);
        EXPECT_EQ(v.assists, 0);
    }
}

TEST(MatchKill, TheDeadRespawnAfterThreeSecondsOnlyInModesThatRespawn)
{
    struct Case {
        uint8_t mode;
        double respawn_at;
    };
    // The time is the moment of death plus 3 s, so 50 gives 53. A value of -1 means no respawn is
    // planned.
    const Case cases[] = {{mode_tdm, 53}, {mode_ts, 53}, {mode_tb, -1}, {mode_sb, 53}};
    for (const Case& c : cases) {
        MatchRig rig(c.mode);
        MatchPlayer& a = rig.add(1, 0);
        MatchPlayer& v = rig.add(2, 1);
        rig.match->kill(a, v, weapon_id("m4a1"), 0, 50);
        EXPECT_EQ(v.respawn_at, c.respawn_at) << int(c.mode);
    }
}

TEST(MatchKill, KillsCountByWeaponClassAndAScoreFollowsEveryKill)
{
    MatchRig rig(mode_tdm);
    MatchPlayer& a = rig.add(1, 0);
    rig.match->kill(a, rig.add(2, 1), weapon_id("m4a1"), 0, 10);
    rig.match->kill(a, rig.add(3, 1), weapon_id("glock23"), kill_head_shot, 20);
    rig.match->kill(a, rig.add(4, 1), weapon_id("m9"), kill_melee, 30);
    EXPECT_EQ(a.class_kills[tln::class_rifle], 1);
    EXPECT_EQ(a.class_kills[tln::class_pistol], 1);
    EXPECT_EQ(a.class_kills[tln::class_melee], 1);
    EXPECT_EQ(a.headshots, 1);

    std::vector<uint8_t> order;
    // Only kill and score messages are kept, told apart by their first byte. Other messages come
    // in between, such as the Rearm sent when a victim drops a weapon.
    for (const tln::RecordingEntry& e : rig.recorded())
        if (e.message[0] == uint8_t(Msg::Kill) || e.message[0] == uint8_t(Msg::Score))
            order.push_back(e.message[0]);
    const uint8_t k = uint8_t(Msg::Kill), s = uint8_t(Msg::Score);
    EXPECT_EQ(order, (std::vector<uint8_t>{k, s, k, s, k, s}));
}

// [SECTION] Feats

struct Awarded {
    uint32_t player;
    uint16_t missions;
    uint16_t sp;
};

// The fourth kill repeats the knife and finds every feat it could earn already given, so the total
// stays at 170. The kills are 10 s apart and have different victims, so neither chains nor revenge
// play a part.
TEST(MatchFeats, EachFeatComesOnceAtItsKill)
{
    MatchRig rig(mode_tdm);
    MatchPlayer& a = rig.add(1, 0);
    const uint16_t pistol = weapon_id("glock23"), knife = weapon_id("m9");
    std::vector<uint16_t> sp_after;
    const uint16_t weapons[] = {pistol, pistol, knife, knife};
    const uint16_t flags[] = {0, 0, kill_melee, kill_melee};
    for (uint32_t i = 0; i < 4; ++i) {
        rig.match->kill(a, rig.add(10 + i, 1), weapons[i], flags[i], 10.0 + 10 * i);
        sp_after.push_back(a.special_sp);
    }
    // first kill 30; second pistol kill 50; third kill 50 and knife 40; no more
    EXPECT_EQ(sp_after, (std::vector<uint16_t>{30, 80, 170, 170}));
    // One mission is counted per feat, not per kill: the third kill alone brought two.
    EXPECT_EQ(a.missions, 4);
    EXPECT_TRUE(rig.match->first_kill_done);

    // The first kill is tracked for the match and not per player, so a second killer gets nothing
    // for his own first kill.
    MatchPlayer& b = rig.add(2, 0);
    rig.match->kill(b, rig.add(30, 1), weapon_id("m4a1"), 0, 80);
    EXPECT_EQ(b.special_sp, 0); // the round's first kill is taken
}

TEST(MatchFeats, TheTwentiethKillEarnsAHundred)
{
    MatchRig rig(mode_tdm);
    MatchPlayer& a = rig.add(1, 0);
    MatchPlayer& v = rig.add(2, 1);
    // The counters start just below the goal: the first kill makes 19 and earns nothing, the
    // second makes 20. Five round kills and the first kill marked as done keep the smaller feats
    // from adding to the sum.
    a.kills = 18;
    a.round_kills = 5;
    rig.match->first_kill_done = 1;
    rig.match->kill(a, v, weapon_id("m4a1"), 0, 10);
    EXPECT_EQ(a.special_sp, 0);
    v.alive = 1;
    rig.match->kill(a, v, weapon_id("m4a1"), 0, 20);
    EXPECT_EQ(a.special_sp, 100);
}

TEST(MatchFeats, ALoveShotRewardsBothWhenTheDeadKillerHitsBackWithinThreeSeconds)
{
    struct Case {
        double after;
        uint16_t sp;
    };
    // Here exactly 3 s still counts, unlike the kill chain, where exactly 3 s is too late.
    const Case cases[] = {{2.9, 30}, {3.0, 30}, {3.1, 0}};
    for (const Case& c : cases) {
        MatchRig rig(mode_tdm);
        MatchPlayer& a = rig.add(1, 0);
        MatchPlayer& b = rig.add(2, 1);
        rig.match->first_kill_done = 1;
        rig.match->kill(b, a, weapon_id("m4a1"), 0, 10); // a dies first
        // The killer is still dead at this point and was not revived; an explosive thrown before
        // death can land afterwards and must count as a kill.
        rig.match->kill(a, b, weapon_id("m67"), kill_throwing, 10 + c.after);
        EXPECT_EQ(a.special_sp, c.sp) << c.after;
        EXPECT_EQ(b.special_sp, c.sp) << c.after;
    }
}

// The feat needs at least three enemies, all felled by the same player, in a mode without respawn.
// The rows give 180, 30, 0 and 80 points: 30 for the first kill, 50 for the third and 100 for
// killing all.
TEST(MatchFeats, KillingEveryOneOfThreeEnemiesInARoundWithoutRespawn)
{
    struct Case {
        uint8_t mode;
        int enemies;
        bool other_killer;
        bool feat;
    };
    const Case cases[] = {
        {mode_tb, 3, false, true},
        {mode_tb, 2, false, false},  // fewer than three
        {mode_tb, 3, true, false},   // one fell to a teammate
        {mode_tdm, 3, false, false}, // a mode that respawns
    };
    for (const Case& c : cases) {
        MatchRig rig(c.mode);
        MatchPlayer& a = rig.add(1, 0);
        MatchPlayer& mate = rig.add(2, 0);
        rig.add(9, 3); // an observer is nobody's enemy
        for (int i = 0; i < c.enemies; ++i)
            rig.add(10 + i, 1);
        for (int i = 0; i < c.enemies; ++i) {
            MatchPlayer& killer = (c.other_killer && i == 0) ? mate : a;
            rig.match->kill(killer, rig.match->players.at(10 + i), weapon_id("m4a1"), 0, 10 + i);
        }
        // first kill, the third kill of the round, and the feat of all
        uint16_t expected = c.other_killer ? 0 : 30;
        // When the teammate takes the first enemy, he also takes the first-kill feat and leaves
        // this player with two kills, so none of the sums apply.
        if (c.enemies >= 3 && !c.other_killer) expected += 50;
        if (c.feat) expected += 100;
        EXPECT_EQ(a.special_sp, expected) << int(c.mode) << " " << c.enemies;
    }
}

TEST(MatchFeats, NoFeatsInTrainingForObserversOrPlayersWhoLeft)
{
    {
        MatchRig rig(mode_trn);
        MatchPlayer& a = rig.add(1, 0);
        rig.match->kill(a, rig.add(2, 1), weapon_id("m9"), kill_melee, 10);
        EXPECT_EQ(a.special_sp, 0);
        EXPECT_EQ(a.missions, 0);
        // Training still counts the kill itself, but leaves the round counter and the feats alone.
        EXPECT_EQ(a.kills, 1);
        EXPECT_EQ(a.round_kills, 0);
    }
    MatchRig rig(mode_tdm);
    MatchPlayer& watcher = rig.add(1, 3);
    MatchPlayer& gone = rig.add(2, 0);
    gone.left = 1;
    MatchPlayer& rich = rig.add(3, 0);
    rich.special_sp = 59990;
    for (uint8_t feat = 0; feat < 9; ++feat) {
        rig.match->award(watcher, feat);
        rig.match->award(gone, feat);
    }
    // 59990 + 100 passes the cap and ends at 60000, yet the feat still counts as a mission. So
    // does the next one, which is why two missions are expected although the points no longer
    // move.
    rig.match->award(rich, feat_kill_all);
    rig.match->award(rich, 42); // reads feat 0
    EXPECT_EQ(watcher.special_sp + watcher.missions + gone.special_sp + gone.missions, 0);
    EXPECT_EQ(rich.special_sp, 60000);
    EXPECT_EQ(rich.missions, 2);
}

// [SECTION] Dropped weapons

std::vector<Rearm> rearms_of(MatchRig& rig)
{
    std::vector<Rearm> out;
    for (const auto& m : rig.recorded(Msg::Rearm)) {
        Rearm r;
        EXPECT_TRUE(decode_rearm(m, r));
        out.push_back(r);
    }
    return out;
}

// Counts dropped weapons only, because the match keeps its other objects in the same list.
size_t lying(const Match& m)
{
    size_t n = 0;
    for (const ModeObject& o : m.objects)
        n += o.kind == dropped_weapon_kind;
    return n;
}

TEST(MatchDrops, TheDeadDropTheirPrimaryOrElseTheirSecondaryButNotInTraining)
{
    struct Case {
        uint8_t mode;
        bool primary;
        uint8_t victim_role;
        uint8_t dropped_slot; // 9: nothing
    };
    const Case cases[] = {
        {mode_tdm, true, 0, 0},
        {mode_tdm, false, 0, 1},
        {mode_trn, true, 0, 9},
        {mode_tdm, true, 3, 9}, // the undead carry nothing to drop
    };
    for (const Case& c : cases) {
        MatchRig rig(c.mode);
        MatchPlayer& a = rig.add(1, 0);
        MatchPlayer& v = rig.add(2, 1);
        v.position = {100, 0, 200};
        v.role = c.victim_role;
        // With slot 0 empty the drop falls back to the secondary in slot 1.
        if (!c.primary) v.loadout.weapons[0] = tln::Loadout::empty;
        rig.match->kill(a, v, weapon_id("m4a1"), 0, 10);
        if (c.dropped_slot == 9) {
            EXPECT_EQ(lying(*rig.match), 0u);
            continue;
        }
        ASSERT_EQ(rig.match->objects.size(), 1u);
        const ModeObject& o = rig.match->objects[0];
        // For a dropped weapon the holder field carries the weapon's catalog id, not a player.
        const tln::WeaponInfo* w = tln::weapon_by_id(uint16_t(o.holder));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->slot, c.dropped_slot);
        EXPECT_EQ(o.clip, std::min<uint16_t>(w->magazine, 999));
        EXPECT_EQ(o.reserve, std::min<uint16_t>(w->magazine, 999));
        EXPECT_EQ(o.position, (eng::Vec3{100, 0, 200}));
        EXPECT_EQ(o.radius, 140);
        EXPECT_EQ(o.timer, 40);
        EXPECT_EQ(o.started, 10);
        EXPECT_EQ(o.team, 2);
        EXPECT_EQ(o.side, 2);
        // The weapon leaves the loadout when it falls, and a Rearm with weapon -1 reports the
        // emptied slot, so it cannot be both carried and on the floor.
        EXPECT_EQ(v.loadout.weapons[c.dropped_slot], tln::Loadout::empty);
        const std::vector<Rearm> rearms = rearms_of(rig);
        ASSERT_EQ(rearms.size(), 1u);
        EXPECT_EQ(rearms[0].player, 2);
        EXPECT_EQ(rearms[0].slot, c.dropped_slot);
        EXPECT_EQ(rearms[0].weapon, -1);
    }
}

// A drop is refused for an id outside the catalog, for the knife and the other slots, and for a
// slot number far out of range. A refused drop leaves the loadout, the object list and the dirty
// flag as they were.
TEST(MatchDrops, OnlyPrimaryAndSecondaryWeaponsOfTheCatalogDrop)
{
    MatchRig rig(mode_tdm);
    MatchPlayer& p = rig.add(1, 0);
    p.loadout.weapons[1] = 0x7FF0; // in no catalog
    for (uint8_t slot : {uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(6), uint8_t(200)})
        rig.match->drop_weapon(p, slot, 5, 5, {}, 10);
    EXPECT_TRUE(rig.match->objects.empty());
    EXPECT_FALSE(rig.match->objects_dirty);
    EXPECT_EQ(p.loadout.weapons[2], weapon_id("m9"));
    rig.match->drop_weapon(p, 0, 5000, 5000, {}, 10);
    ASSERT_EQ(rig.match->objects.size(), 1u);
    const tln::WeaponInfo* rifle = tln::weapon_by_code("m4a1");
    EXPECT_EQ(rig.match->objects[0].clip, rifle->magazine);
    EXPECT_EQ(rig.match->objects[0].reserve, std::min(rifle->reserve + 2 * rifle->magazine, 999));
    EXPECT_TRUE(rig.match->objects_dirty);
}

// Past 24 dropped weapons the oldest goes. The site object is neither counted nor removed, so the
// list holds 1 + 24 entries, and those left keep their order: x = 0 is gone and x = 1 to 24 follow
// the site.
TEST(MatchDrops, TwentyFiveDropsLeaveTheLastTwentyFourAndOtherObjectsStay)
{
    MatchRig rig(mode_tdm);
    MatchPlayer& p = rig.add(1, 0);
    ModeObject site;
    site.kind = 0;
    rig.match->objects.push_back(site);
    for (int i = 0; i < 25; ++i) {
        // Each drop empties the slot, so the rifle has to be put back before the next one.
        p.loadout.weapons[0] = weapon_id("m4a1");
        rig.match->drop_weapon(p, 0, 1, 1, {float(i), 0, 0}, 10 + i);
    }
    EXPECT_EQ(lying(*rig.match), 24u);
    ASSERT_EQ(rig.match->objects.size(), 25u);
    EXPECT_EQ(rig.match->objects[0].kind, 0);
    EXPECT_EQ(rig.match->objects[1].position.x, 1); // the first drop went
    EXPECT_EQ(rig.match->objects[24].position.x, 24);
}

TEST(MatchDrops, AWeaponDroppedInTheAirLiesOnTheFloorBelow)
{
    MatchRig rig(mode_tdm);
    auto map = std::make_shared<ServerMap>();
    // A flat square at height 0, reaching 500 each way from the centre and made of two triangles.
    // The first victim is above it; the second, at x = 900, has nothing below.
    const eng::Vec3 floor[] = {{-500, 0, -500}, {-500, 0, 500}, {500, 0, 500}, {500, 0, -500}};
    const uint32_t quad[] = {0, 1, 2, 0, 2, 3};
    const uint8_t layers[] = {8, 8};
    map->world.build(floor, quad, layers);
    rig.match->map = map;
    MatchPlayer& a = rig.add(1, 0);
    MatchPlayer& v = rig.add(2, 1);
    v.position = {50, 400, 60}; // shot in the air
    rig.match->kill(a, v, weapon_id("m4a1"), 0, 10);
    ASSERT_EQ(rig.match->objects.size(), 1u);
    EXPECT_NEAR(rig.match->objects[0].position.y, 0, 0.01);
    EXPECT_NEAR(rig.match->objects[0].position.x, 50, 0.01);
    // Beyond the floor it stays where it fell.
    MatchPlayer& w = rig.add(3, 1);
    w.position = {900, 400, 0};
    rig.match->kill(a, w, weapon_id("m4a1"), 0, 11);
    EXPECT_EQ(rig.match->objects.back().position, (eng::Vec3{900, 400, 0}));
}

TEST(MatchDrops, APickUpTakesTheNearestAndOnATieTheLaterOne)
{
    MatchRig rig(mode_tdm);
    MatchPlayer& p = rig.add(1, 0);
    MatchPlayer& dropper = rig.add(2, 1);
    const uint16_t pistol = weapon_id("glock23");
    const uint16_t other = weapon_id("m4a1");
    // Two rifles 100 cm from the picker, one pistol 139 cm away.
    dropper.loadout.weapons[0] = other;
    rig.match->drop_weapon(dropper, 0, 7, 8, {100, 0, 0}, 10);
    // The first drop emptied the slot, so it is filled again for the second rifle.
    dropper.loadout.weapons[0] = other;
    rig.match->drop_weapon(dropper, 0, 9, 10, {-100, 0, 0}, 11);
    dropper.loadout.weapons[1] = pistol;
    rig.match->drop_weapon(dropper, 1, 3, 4, {0, 0, 139}, 12);
    // A copy is needed, because the pick-up removes one entry and adds another, which shifts the
    // positions compared below.
    const std::vector<ModeObject> before = rig.match->objects;

    // The picker reports the rounds left in his own rifle, and these go with it to the floor.
    PickUpWeapon ammo;
    ammo.magazine[0] = 21;
    ammo.reserve[0] = 22;
    rig.match->pick_up_weapon(p, ammo, 20);
    // The later rifle (at -100) came up; the carried rifle lies there now.
    ASSERT_EQ(rig.match->objects.size(), 3u);
    EXPECT_EQ(rig.match->objects[0].position, before[0].position);
    // The taken rifle was in the middle of the list, so the pistol moves up one place and the
    // swapped rifle is added at the end, at the spot where the taken one lay.
    EXPECT_EQ(rig.match->objects[1].position, before[2].position);
    EXPECT_EQ(rig.match->objects[2].position, before[1].position);
    EXPECT_EQ(rig.match->objects[2].clip, 21);
    EXPECT_EQ(rig.match->objects[2].reserve, 22);
    EXPECT_EQ(p.loadout.weapons[0], other);

    const std::vector<Rearm> rearms = rearms_of(rig);
    ASSERT_EQ(rearms.size(), 5u); // three drops, the swap's drop, the pick-up
    // The message that empties the slot must come before the one that fills it. A receiver that
    // applies them in order would otherwise end up with an empty slot.
    EXPECT_EQ(rearms[3].weapon, -1);
    EXPECT_EQ(rearms[4].player, 1);
    EXPECT_EQ(rearms[4].slot, 0);
    EXPECT_EQ(rearms[4].weapon, int16_t(other));
    EXPECT_EQ(rearms[4].magazine, 9);
    EXPECT_EQ(rearms[4].reserve, 10);
}

TEST(MatchDrops, NothingWithin140cmOrAWeaponNoLongerInTheCatalog)
{
    MatchRig rig(mode_tdm);
    MatchPlayer& p = rig.add(1, 0);
    ModeObject far;
    far.kind = dropped_weapon_kind;
    far.holder = weapon_id("m4a1");
    far.position = {0, 141, 0};
    rig.match->objects.push_back(far);
    rig.match->pick_up_weapon(p, {}, 10);
    EXPECT_EQ(rig.match->objects.size(), 1u);

    ModeObject unknown = far;
    unknown.holder = 0x7FF0;
    unknown.position = {0, 0, 10};
    rig.match->objects.push_back(unknown);
    const tln::Loadout carried = p.loadout;
    // The nearer object is chosen, but its id has no catalog entry. It is taken off the list while
    // the player keeps what he carries, and no Rearm goes out.
    rig.match->pick_up_weapon(p, {}, 10);
    EXPECT_EQ(rig.match->objects.size(), 1u);
    EXPECT_EQ(p.loadout, carried);
    EXPECT_FALSE(rig.match->objects_dirty);
    EXPECT_TRUE(rearms_of(rig).empty());
}

// [SECTION] Spawns

TEST(MatchSpawn, ASpawnRevivesWithTheOwnedLoadoutAndTellsEveryone)
{
    MatchRig rig(mode_tb);
    // Every field a life can change starts with a stale value, so a field that spawn forgets to
    // reset fails its check.
    MatchPlayer& p = rig.add(4, 1);
    p.slot = 2;
    p.spawn_count = 3;
    p.alive = 0;
    p.health = -20;
    p.max_health = 250;
    p.falling = 1;
    p.sprayed = 1;
    p.respawn_at = 30;
    p.velocity = {1, 2, 3};
    p.damage_taken[9] = 50;
    p.sight[9] = 99;
    p.loadout.weapons[0] = tln::Loadout::empty;
    rig.match->spawn(p, 40);
    EXPECT_EQ(p.alive, 1);
    EXPECT_EQ(p.health, 100);
    EXPECT_EQ(p.max_health, 100);
    EXPECT_EQ(p.falling, 0);
    EXPECT_EQ(p.sprayed, 0);
    EXPECT_EQ(p.respawn_at, -1);
    EXPECT_EQ(p.spawned_at, 40);
    EXPECT_EQ(p.velocity, eng::Vec3{});
    EXPECT_TRUE(p.damage_taken.empty());
    EXPECT_TRUE(p.sight.empty());
    EXPECT_EQ(p.loadout, p.owned_loadout);
    EXPECT_EQ(p.spawn_count, 4);

    const auto spawns = rig.recorded(Msg::Spawn);
    ASSERT_EQ(spawns.size(), 1u);
    Spawn s;
    ASSERT_TRUE(decode_spawn(spawns[0], s));
    EXPECT_EQ(s.id, 4);
    EXPECT_EQ(s.team, 1);
    // The spawn number is the slot plus three times the spawn count before this spawn raises it,
    // here 11.
    EXPECT_EQ(s.spawn, 2 + 3 * 3); // no draw in a mode without respawn
    EXPECT_EQ(s.health, 100);
    EXPECT_EQ(s.loadout, p.owned_loadout);
    EXPECT_EQ(s.placed, 0);
}

TEST(MatchSpawn, ModesThatRespawnAddADrawOfZeroToSeven)
{
    MatchRig rig(mode_tdm);
    MatchPlayer& p = rig.add(4, 1);
    p.slot = 1;
    // Copying the generator before the first spawn lets the test foresee each draw. It holds only
    // while a spawn takes exactly one number from it; another draw in between would shift all
    // later values.
    std::mt19937 copy = rig.match->rng;
    std::vector<uint8_t> expected, got;
    for (int i = 0; i < 20; ++i) {
        // The low three bits of the draw are added to the slot and three per earlier spawn, so the
        // first value lies in 1 to 8 and the last in 58 to 65.
        expected.push_back(uint8_t(1 + 3 * i + (copy() & 7)));
        rig.match->spawn(p, 10 + i);
    }
    for (const auto& m : rig.recorded(Msg::Spawn)) {
        Spawn s;
        ASSERT_TRUE(decode_spawn(m, s));
        got.push_back(s.spawn);
    }
    EXPECT_EQ(got, expected);
}

TEST(MatchSpawn, ObserversNeverSpawn)
{
    MatchRig rig(mode_tdm);
    // Team 3 is the observers' team. Spawn must leave such a player dead and also send nothing, or
    // others would be told of a player who is not in play.
    MatchPlayer& p = rig.add(4, 3);
    p.alive = 0;
    rig.match->spawn(p, 10);
    EXPECT_EQ(p.alive, 0);
    EXPECT_TRUE(rig.recorded(Msg::Spawn).empty());
}

} // namespace
} // namespace tlns
