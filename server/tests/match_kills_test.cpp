#include <gtest/gtest.h>

#include <cstdint>

#include "server/match_kills.h"

namespace tlns {
namespace {

using namespace tln::proto;

TEST(MatchKillRules, KillsWithinThreeSecondsChainAndTheChainFlagFollowsTheStreak)
{
    struct Case {
        uint32_t streak;
        double last, now;
        uint32_t next;
        uint16_t flag;
    };
    const Case cases[] = {
        {0, -10, 0, 1, 0},            // the first kill of a match
        {1, 10.0, 12.9, 2, kill_double},
        {2, 12.9, 15.8, 3, kill_triple},
        {3, 15.8, 18.7, 4, kill_chain},
        {7, 30.0, 31.0, 8, kill_chain},
        {3, 10.0, 13.0, 1, 0},        // exactly 3 s is too late
        {1, 10.0, 13.01, 1, 0},
    };
    for (const Case& c : cases) {
        const uint32_t next = next_kill_streak(c.streak, c.last, c.now);
        EXPECT_EQ(next, c.next) << c.streak << " at " << c.now;
        EXPECT_EQ(chain_flag(next), c.flag) << next;
    }
}

TEST(MatchKillRules, KillPointsCountHeadExplosiveKnifeAndChainFlags)
{
    struct Case {
        uint16_t flags;
        int points;
    };
    const Case cases[] = {
        {0, 2},
        {kill_head_shot | kill_double, 4},  // a head-shot double kill
        {kill_melee | kill_triple, 5},      // a knife triple kill
        {kill_chain, 4},
        {kill_throwing, 3},
        {kill_head_shot | kill_throwing | kill_melee | kill_double, 6},
        {kill_revenge | kill_through_wall | kill_spawn_period | kill_horror_first, 2},
        {kill_triple | kill_chain, 4}, // counted once however it is set
    };
    for (const Case& c : cases) EXPECT_EQ(kill_points(c.flags), c.points) << std::hex << c.flags;
}

TEST(MatchKillRules, SpecialPointsStopAtSixtyThousand)
{
    EXPECT_EQ(add_special_sp(0, 30), 30);
    EXPECT_EQ(add_special_sp(59950, 50), 60000);
    EXPECT_EQ(add_special_sp(59990, 100), 60000);
    EXPECT_EQ(add_special_sp(60000, 0xFFFFFFFFu), 60000);
}

TEST(MatchKillRules, DroppedWeaponsKeepAtMostAMagazineAndWhatTheReserveHolds)
{
    tln::WeaponInfo rifle;
    rifle.magazine = 30;
    rifle.reserve = 90;
    tln::WeaponInfo drum; // a weapon whose numbers pass the cap
    drum.magazine = 1200;
    drum.reserve = 60000;

    EXPECT_EQ(death_drop_rounds(rifle), 30);
    EXPECT_EQ(death_drop_rounds(drum), 999);

    struct Case {
        const tln::WeaponInfo* weapon;
        uint16_t clip, reserve;
        uint16_t kept_clip, kept_reserve;
    };
    const Case cases[] = {
        {&rifle, 12, 40, 12, 40},
        {&rifle, 31, 150, 30, 150}, // reserve + two magazines = 150
        {&rifle, 65535, 151, 30, 150},
        {&drum, 1000, 5000, 1000, 999},
        {&drum, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dropped_clip(*c.weapon, c.clip), c.kept_clip);
        EXPECT_EQ(dropped_reserve(*c.weapon, c.reserve), c.kept_reserve);
    }
}

} // namespace
} // namespace tlns
