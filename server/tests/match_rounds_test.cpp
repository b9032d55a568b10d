#include <gtest/gtest.h>

#include <cstdint>

#include "game/rules/modes.h"
#include "server/match_rounds.h"

namespace tlns {
namespace {

TEST(MatchRules, TheGoalKindsAreTheCatalogsResultKinds)
{
    const struct {
        int mode;
        uint8_t kind;
    } cases[] = {
        {0, goal_rounds_won},    {1, goal_team_points},    {2, goal_player_kills},
        {3, goal_team_kills},    {4, goal_rounds_won},     {5, goal_rounds_won},
        {6, goal_rounds_played}, {7, goal_none},           {8, goal_team_points},
        {9, goal_rounds_won},    {10, goal_rounds_played}, {11, goal_team_points},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tln::mode_info(c.mode).result_kind, c.kind) << c.mode;
}

TEST(MatchRules, ARoundLastsItsMinutesAndAtLeastOne)
{
    EXPECT_EQ(round_seconds(0), 60.0);
    EXPECT_EQ(round_seconds(1), 60.0);
    EXPECT_EQ(round_seconds(3), 180.0);
    EXPECT_EQ(round_seconds(255), 15300.0);
}

TEST(MatchRules, TheGoalWhilePlaying)
{
    const struct {
        uint8_t kind, goal;
        uint32_t red, blue, top_kills;
        bool reached;
    } cases[] = {
        {goal_team_points, 100, 99, 99, 50, false},
        {goal_team_points, 100, 100, 3, 0, true},
        {goal_team_points, 100, 0, 101, 0, true},
        {goal_team_kills, 30, 29, 30, 0, true},
        {goal_team_kills, 30, 29, 29, 90, false},
        {goal_player_kills, 30, 0, 0, 29, false},
        {goal_player_kills, 30, 0, 0, 30, true},
        {goal_player_kills, 30, 300, 300, 0, false}, // team scores do not count
        {goal_team_points, 0, 500, 500, 500, false}, // no goal
        {goal_player_kills, 0, 0, 0, 500, false},
        {goal_none, 10, 100, 100, 100, false},
        {goal_rounds_won, 5, 5, 0, 0, false}, // the mode rules decide rounds
        {goal_rounds_played, 3, 3, 3, 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(goal_reached(c.kind, c.goal, c.red, c.blue, c.top_kills), c.reached)
            << int(c.kind) << " goal " << int(c.goal) << " " << c.red << ":" << c.blue << " top "
            << c.top_kills;
}

TEST(MatchRules, TheEndOfTheRoundOverPause)
{
    const struct {
        uint8_t kind, goal;
        uint32_t round, red, blue;
        bool ends;
    } cases[] = {
        {goal_rounds_won, 5, 5, 5, 0, true}, // 5:0 after round 5
        {goal_rounds_won, 5, 5, 4, 1, false},
        {goal_rounds_won, 5, 8, 4, 4, false},  // 4:4 after round 8 goes on
        {goal_rounds_won, 5, 10, 4, 4, false}, // twice the goal is still played
        {goal_rounds_won, 5, 11, 4, 4, true},  // draws beyond twice the goal end it
        {goal_rounds_won, 5, 9, 2, 5, true},
        {goal_rounds_played, 3, 2, 2, 0, false},
        {goal_rounds_played, 3, 3, 0, 3, true}, // whatever the scores
        {goal_rounds_played, 3, 3, 1, 1, true},
        {goal_rounds_played, 5, 4, 4, 0, false}, // scores alone do not end it
    };
    for (const auto& c : cases)
        EXPECT_EQ(ends_after_round(c.kind, c.goal, c.round, c.red, c.blue), c.ends)
            << int(c.kind) << " goal " << int(c.goal) << " round " << c.round << " " << c.red << ":"
            << c.blue;
}

TEST(MatchRules, TheSidesSwapOnceAfterTheRoundBeforeTheGoal)
{
    // Team Battle, goal 5, a mission map: after round 4, once.
    const int at = tln::side_swap_round(0, 2, 5);
    EXPECT_EQ(at, 4);
    EXPECT_FALSE(swap_due(at, false, 3));
    EXPECT_TRUE(swap_due(at, false, 4));
    EXPECT_FALSE(swap_due(at, true, 4));
    EXPECT_FALSE(swap_due(at, false, 5));
    // No mission, another mode, a goal of 1: never.
    for (int never : {tln::side_swap_round(0, 0, 5), tln::side_swap_round(4, 2, 5),
                      tln::side_swap_round(0, 2, 1), tln::side_swap_round(0, 4, 5)})
        for (uint32_t round = 0; round < 12; ++round)
            EXPECT_FALSE(swap_due(never, false, round));
}

TEST(MatchRules, TheWinner)
{
    EXPECT_EQ(match_winner(true, goal_rounds_won, 5, 3), 0);
    EXPECT_EQ(match_winner(true, goal_team_points, 40, 100), 1);
    EXPECT_EQ(match_winner(true, goal_team_kills, 7, 7), 2);
    EXPECT_EQ(match_winner(true, goal_rounds_played, 3, 0), 2); // horror rounds are counted apart
    EXPECT_EQ(match_winner(false, goal_player_kills, 9, 0), 2);
    EXPECT_EQ(match_winner(false, goal_none, 0, 9), 2);
}

TEST(MatchRules, MinutesPlayedAreRoundedAndAtLeastOne)
{
    EXPECT_EQ(match_minutes(100, 100), 1u);
    EXPECT_EQ(match_minutes(100, 189), 1u); // 1.48
    EXPECT_EQ(match_minutes(100, 190), 2u); // 1.5
    EXPECT_EQ(match_minutes(100, 700), 10u);
    EXPECT_EQ(match_minutes(100, 729), 10u); // 10.48
    EXPECT_EQ(match_minutes(100, 50), 1u);   // a clock that went back
}

TEST(MatchRules, WhoWon)
{
    ResultOf horror{true, goal_rounds_played, 2, 3, 1, 2, 7, 0};
    EXPECT_TRUE(result_won(horror)); // 4 >= 3
    horror.horror_wins = 1;
    EXPECT_FALSE(result_won(horror)); // 2 < 3
    horror.rounds = 0;
    EXPECT_TRUE(result_won(horror)); // against one round at least

    ResultOf team{true, goal_team_points, 0, 1, 1, 1, 7, 0};
    EXPECT_TRUE(result_won(team));
    team.winner = 2;
    EXPECT_FALSE(result_won(team)); // a draw is nobody's win

    ResultOf solo{false, goal_player_kills, 0, 1, 2, 2, 7, 7};
    EXPECT_TRUE(result_won(solo));
    solo.top = 8;
    EXPECT_FALSE(result_won(solo));
    solo.top = 0;
    EXPECT_FALSE(result_won(solo));
}

} // namespace
} // namespace tlns
