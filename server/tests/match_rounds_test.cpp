#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/rules/modes.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/match/rounds.h"
#include "server/tests/seated_rig.h"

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
    EXPECT_EQ(match_winner(true, 5, 3), 0);
    EXPECT_EQ(match_winner(true, 40, 100), 1);
    EXPECT_EQ(match_winner(true, 7, 7), 2);
    // Horror Mode: the undead's (red) and the humans' (blue) round wins decide
    // as any side's count.
    EXPECT_EQ(match_winner(true, 0, 1), 1);
    EXPECT_EQ(match_winner(true, 3, 0), 0);
    EXPECT_EQ(match_winner(false, 9, 0), 2);
    EXPECT_EQ(match_winner(false, 0, 9), 2);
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
    // Horror: the side he ends on against the match's winner, whatever his
    // own rounds were, so his result agrees with every other page's.
    ResultOf horror{true, goal_rounds_played, 0, 3, 1, 1, 7, 0};
    EXPECT_TRUE(result_won(horror));
    horror.horror_wins = 3;
    horror.team = 0;
    EXPECT_FALSE(result_won(horror));
    horror.winner = 2;
    EXPECT_FALSE(result_won(horror)); // a draw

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

// A room of soldiers whose host starts the match with StartMatch; the
// clock moves only when the test says so, through the server's own tick.
class Rounds : public test::SeatedRig {
protected:
    using State = Match::State;
    using Msg = tln::proto::Msg;

    // Soldiers 0..count-1 in a room of `mode`; in team modes they alternate
    // red and blue.
    bool play(uint8_t mode, uint8_t goal, uint8_t minutes, size_t count, bool load = true)
    {
        static const char* names[] = {"ann", "ben", "cal", "dot", "eve", "fay"};
        for (size_t i = 0; i < count; ++i)
            soldier(names[i]);
        tln::proto::RoomSettings settings;
        settings.mode = mode;
        settings.goal = goal;
        settings.time_limit = minutes;
        settings.max_players = 8;
        room = start_match(settings, count);
        if (!room) return false;
        match = room->match.get();
        if (load) {
            // What each soldier's LoadDone does to his entry.
            for (auto& [id, p] : match->players)
                p.loaded = 1;
            at(rig.t);
        }
        return true;
    }
    // One server tick at `t` (never back in time).
    void at(double t)
    {
        rig.t = std::max(t, rig.t);
        rig.step();
    }
    // Ticks every `step` seconds until `t`.
    void until(double t, double step = 0.25)
    {
        while (rig.t + step < t)
            at(rig.t + step);
        at(t);
    }
    MatchPlayer& nth(size_t i) { return match->players.at(links[i]); }
    void last_human_goes(bool paused);

    // The match messages a player got since `from`, in order.
    static std::vector<uint8_t> match_ids(const test::TestPlayer& p, size_t from = 0)
    {
        std::vector<uint8_t> out;
        for (size_t i = from; i < p.received.size(); ++i) {
            const uint8_t id = p.received[i][0];
            if (id >= uint8_t(Msg::MatchLoad) && id <= uint8_t(Msg::MatchOver)) out.push_back(id);
            if (id == uint8_t(Msg::SpecialPoint)) out.push_back(id);
        }
        return out;
    }
    // The last message of that id since `from`, decoded.
    template <typename T, typename Decode>
    static bool last(const test::TestPlayer& p, Msg id, Decode decode, T& out, size_t from = 0)
    {
        for (size_t i = p.received.size(); i-- > from;)
            if (p.received[i][0] == uint8_t(id)) return decode(p.received[i], out);
        return false;
    }
    static std::vector<tln::proto::SpecialPoint> feats(const test::TestPlayer& p, size_t from = 0)
    {
        std::vector<tln::proto::SpecialPoint> out;
        for (size_t i = from; i < p.received.size(); ++i) {
            tln::proto::SpecialPoint sp;
            if (tln::proto::decode_special_point(p.received[i], sp)) out.push_back(sp);
        }
        return out;
    }

    Room* room = nullptr;
    Match* match = nullptr;
};

TEST_F(Rounds, LoadingWaitsForEveryoneThenTheFirstRoundBegins)
{
    ASSERT_TRUE(play(1, 100, 10, 2, false));
    Match& m = *match;
    EXPECT_EQ(room->phase, 1);
    for (const Room::Seat& s : room->seats)
        EXPECT_EQ(s.ready, 3);
    m.players.at(links[0]).loaded = 1;
    at(rig.t + 5);
    EXPECT_EQ(m.state, State::loading);
    m.players.at(links[1]).loaded = 1;
    const double begin = rig.t + 1;
    at(begin);
    EXPECT_EQ(m.state, State::playing);
    EXPECT_EQ(m.round, 1);
    EXPECT_EQ(room->phase, 2);
    for (const Room::Seat& s : room->seats)
        EXPECT_EQ(s.ready, 4);
    EXPECT_EQ(m.started_at, begin);
    EXPECT_EQ(m.round_started_at, begin);
    EXPECT_EQ(m.round_ends_at, begin + 600);
    // The tick that begins the match sends no snapshot yet; the next does.
    EXPECT_EQ(m.last_snapshot_at, 0);
    at(begin + 0.01);
    EXPECT_EQ(m.last_snapshot_at, begin + 0.01);
}

TEST_F(Rounds, LoadingGivesUpWaitingAfterNinetySeconds)
{
    ASSERT_TRUE(play(2, 30, 10, 2, false));
    Match& m = *match;
    const double since = m.state_since;
    m.players.at(links[0]).loaded = 1; // the other never loads
    until(since + 90);
    EXPECT_EQ(m.state, State::loading);
    at(since + 90.01);
    EXPECT_EQ(m.state, State::playing);
    EXPECT_EQ(m.started_at, since + 90.01);
}

TEST_F(Rounds, ATimeByteOfZeroPlaysOneMinuteRounds)
{
    ASSERT_TRUE(play(1, 100, 0, 2));
    Match& m = *match;
    EXPECT_EQ(m.round_ends_at - m.round_started_at, 60.0);
}

TEST_F(Rounds, TeamDeathmatchEndsInTheTickItsPointsAreReached)
{
    ASSERT_TRUE(play(1, 100, 10, 2));
    Match& m = *match;
    until(rig.t + 30);
    m.red_score = 99;
    at(rig.t + 0.01);
    EXPECT_EQ(m.state, State::playing);
    m.red_score = 100;
    m.blue_score = 40;
    const double end = rig.t + 0.1; // a snapshot is due again
    at(end);
    EXPECT_EQ(m.state, State::over);
    EXPECT_EQ(m.winner, 0);
    EXPECT_EQ(m.over, 1);
    EXPECT_EQ(m.top_account, 0u); // a team mode names no top player
    // The tick that ended the match still sent what was due.
    EXPECT_EQ(m.last_snapshot_at, end);
    at(end + 0.99);
    EXPECT_EQ(m.state, State::over);
    EXPECT_EQ(m.last_snapshot_at, end); // nothing more after the end
    at(end + 1.0);
    // Finished: the tick freed the match and the room waits again.
    EXPECT_EQ(room->match, nullptr);
    EXPECT_EQ(room->phase, 0);
    for (const Room::Seat& s : room->seats)
        EXPECT_EQ(s.ready, 0);
}

TEST_F(Rounds, TeamDeathmatchEndsWhenTheTimeRunsOut)
{
    ASSERT_TRUE(play(1, 100, 10, 2));
    Match& m = *match;
    m.blue_score = 60;
    m.red_score = 20;
    until(m.round_ends_at - 0.01, 1.0);
    EXPECT_EQ(m.state, State::playing);
    at(m.round_ends_at);
    EXPECT_EQ(m.state, State::over);
    EXPECT_EQ(m.winner, 1);
    EXPECT_EQ(m.round, 1); // not round-based: one long round
}

TEST_F(Rounds, SingleBattleEndsWithOnePlayersGoalAndNamesTheFirstBest)
{
    ASSERT_TRUE(play(2, 30, 10, 3));
    Match& m = *match;
    until(rig.t + 60);
    nth(0).kills = 29;
    nth(1).kills = 29;
    at(rig.t + 0.01);
    EXPECT_EQ(m.state, State::playing);
    nth(2).kills = 30;
    nth(1).kills = 30;
    at(rig.t + 0.01);
    EXPECT_EQ(m.state, State::over);
    EXPECT_EQ(m.winner, 2);
    // Two with 30: the first in id order is the top player.
    const uint32_t first = std::min(links[1], links[2]);
    EXPECT_EQ(m.top_account, m.players.at(first).account_id);
}

TEST_F(Rounds, KillsOfALeaverDoNotReachTheGoal)
{
    ASSERT_TRUE(play(2, 30, 10, 3));
    Match& m = *match;
    nth(2).kills = 30;
    nth(2).left = 1;
    at(rig.t + 0.01);
    EXPECT_EQ(m.state, State::playing);
}

struct RoundsCase {
    const char* winners; // one digit per round: 0 red, 1 blue, 2 nobody
    uint8_t winner;
};

class RoundWins : public Rounds, public ::testing::WithParamInterface<RoundsCase> {};

// Round wins (by the mode rules) through the five-second pause, round after
// round, until the goal or more than twice the goal ends it.
TEST_P(RoundWins, TeamBattleRoundsRunThroughThePauseToAWinner)
{
    ASSERT_TRUE(play(0, 5, 3, 2));
    Match& m = *match;
    const std::string w = GetParam().winners;
    for (size_t r = 0; r < w.size(); ++r) {
        ASSERT_EQ(m.state, State::playing) << "round " << r + 1;
        ASSERT_EQ(m.round, r + 1);
        at(rig.t + 10);
        m.end_round(uint8_t(w[r] - '0'), 0, rig.t);
        EXPECT_EQ(m.state, State::round_over);
        at(rig.t + 4.99);
        EXPECT_EQ(m.state, State::round_over);
        at(rig.t + 0.01);
    }
    EXPECT_EQ(m.state, State::over);
    EXPECT_EQ(m.winner, GetParam().winner);
    EXPECT_EQ(m.red_score, std::count(w.begin(), w.end(), '0'));
    EXPECT_EQ(m.blue_score, std::count(w.begin(), w.end(), '1'));
}

INSTANTIATE_TEST_SUITE_P(Goal5, RoundWins,
                         ::testing::Values(RoundsCase{"00000", 0},     // 5:0 after round 5
                                           RoundsCase{"101010101", 1}, // 4:4 after round 8 goes on
                                           RoundsCase{"01010101220", 0}, // after round 10 too
                                           RoundsCase{"22222222222",
                                                      2})); // past twice the goal: a draw

TEST_F(Rounds, HorrorRoundsEndTheMatchAtTheGoalWhateverTheScores)
{
    ASSERT_TRUE(play(6, 3, 4, 2));
    Match& m = *match;
    for (uint8_t r = 1; r <= 3; ++r) {
        ASSERT_EQ(m.round, r);
        m.end_round(1, 1, rig.t);
        at(rig.t + 5);
    }
    EXPECT_EQ(m.state, State::over);
    EXPECT_EQ(m.blue_score, 3);
    EXPECT_EQ(m.winner, 1); // the side ahead in round wins, as on every page
}

TEST_F(Rounds, TheSidesSwapOnceBeforeTheLastRoundOnAMissionMap)
{
    ASSERT_TRUE(play(0, 5, 3, 2));
    Match& m = *match;
    auto mission_map = std::make_shared<ServerMap>();
    mission_map->game_types.mission = 2;
    m.map = mission_map;
    m.settings.clan_names[0] = "reds";
    m.settings.clan_names[1] = "blues";
    const uint8_t ann_team = nth(0).team, ben_team = nth(1).team;
    ASSERT_NE(ann_team, ben_team);
    for (const char winner : std::string("0011")) {
        m.end_round(uint8_t(winner - '0'), 0, rig.t);
        at(rig.t + 5);
        if (m.round < 5) {
            EXPECT_EQ(m.sides_swapped, 0) << int(m.round);
        }
    }
    // After round 4, before round 5: teams, scores and clan names change sides.
    EXPECT_EQ(m.round, 5);
    EXPECT_EQ(m.sides_swapped, 1);
    EXPECT_EQ(nth(0).team, ben_team);
    EXPECT_EQ(nth(1).team, ann_team);
    EXPECT_EQ(m.settings.clan_names[0], "blues");
    EXPECT_EQ(m.settings.clan_names[1], "reds");
    m.red_score = 3; // red leads 3:2 after the swap
    m.blue_score = 2;
    m.end_round(1, 0, rig.t);
    at(rig.t + 5);
    EXPECT_EQ(m.round, 6);
    EXPECT_EQ(nth(0).team, ben_team); // only once
    EXPECT_EQ(m.red_score, 3);
    EXPECT_EQ(m.blue_score, 3);
}

TEST_F(Rounds, RoundsPlayedAndSurvivedCountThePresentAndLoaded)
{
    ASSERT_TRUE(play(0, 5, 3, 4));
    Match& m = *match;
    nth(0).alive = 1;
    nth(1).alive = 0;
    nth(2).alive = 0;
    nth(2).role = role_escaped;
    nth(3).left = 1;
    m.end_round(0, 0, rig.t);
    EXPECT_EQ(nth(0).rounds_played, 1);
    EXPECT_EQ(nth(0).rounds_survived, 1);
    EXPECT_EQ(nth(1).rounds_played, 1);
    EXPECT_EQ(nth(1).rounds_survived, 0);
    EXPECT_EQ(nth(2).rounds_survived, 1); // escaped counts as surviving
    EXPECT_EQ(nth(3).rounds_played, 0);
}

TEST_F(Rounds, FinishingTwiceChangesNothing)
{
    ASSERT_TRUE(play(1, 100, 10, 2));
    Match& m = *match;
    m.red_score = 5;
    m.finish(rig.t);
    const double since = m.state_since;
    m.blue_score = 50;
    m.finish(rig.t + 0.5);
    EXPECT_EQ(m.state, State::over);
    EXPECT_EQ(m.state_since, since);
    EXPECT_EQ(m.winner, 0);
}

TEST_F(Rounds, EveryHumanGoneWhileLoadingDropsTheMatch)
{
    ASSERT_TRUE(play(1, 100, 10, 2, false));
    const uint16_t number = room->number;
    for (size_t i = 0; i < 2; ++i)
        player(i).send(tln::proto::encode_empty(tln::proto::Msg::LeaveRoom), rig.t);
    ASSERT_TRUE(rig.run_until([&] { return match->humans_gone != 0; }));
    const double gone = rig.t;
    EXPECT_EQ(match->state, State::loading);
    // An empty room with a match stays until the match is done with.
    ASSERT_NE(server.find_room(number), nullptr);
    until(gone + 0.9, 0.1);
    ASSERT_NE(server.find_room(number), nullptr);
    EXPECT_EQ(match->state, State::loading);
    EXPECT_EQ(match->over, 0);
    until(gone + 1.2, 0.1);
    EXPECT_EQ(server.find_room(number), nullptr);
}

// The last human goes (a scripted LeaveMatch, as the match sees it) while a
// round is played or paused: over at once, freed a second later.
void Rounds::last_human_goes(bool paused)
{
    ASSERT_TRUE(play(0, 5, 3, 1));
    if (paused) match->end_round(0, 0, rig.t);
    Match* m = match;
    m->remove_player(links[0], true);
    ASSERT_EQ(m->humans_gone, 1);
    at(rig.t + 0.01);
    EXPECT_EQ(m->state, State::over);
    EXPECT_EQ(m->over, 1);
    until(rig.t + 1.0, 0.1);
    EXPECT_EQ(room->match, nullptr);
    EXPECT_EQ(room->phase, 0);
}

TEST_F(Rounds, EveryHumanGoneWhilePlayingEndsTheMatch)
{
    last_human_goes(false);
}
TEST_F(Rounds, EveryHumanGoneDuringTheRoundOverPauseEndsTheMatch)
{
    last_human_goes(true);
}

TEST_F(Rounds, ScriptedPlayersSeeATeamDeathmatchToItsGoalAndTheRoomReopen)
{
    ASSERT_TRUE(play(1, 100, 10, 2, false));
    Match& m = *match;
    for (size_t i = 0; i < 2; ++i)
        ASSERT_EQ(match_ids(player(i)), std::vector<uint8_t>{78});
    for (auto& [id, p] : m.players)
        p.loaded = 1;
    const double begin = rig.t + 0.01;
    at(begin);
    at(begin + 0.01);
    const std::vector<uint8_t> opening{79, 86, 81, 81, 88};
    for (size_t i = 0; i < 2; ++i) {
        const std::vector<uint8_t> ids = match_ids(player(i));
        ASSERT_GE(ids.size(), 6u);
        EXPECT_EQ(std::vector<uint8_t>(ids.begin() + 1, ids.begin() + 6), opening) << i;
        tln::proto::RoundStart start;
        ASSERT_TRUE(last(player(i), Msg::RoundStart, tln::proto::decode_round_start, start));
        EXPECT_EQ(start.round, 1);
        EXPECT_FLOAT_EQ(start.time_left, 600.0f);
    }

    // A snapshot in every tick at least 0.05 s after the last one, Score
    // every 2 s, on the match's clock: ticks 0.051 s apart each send one,
    // ticks 0.03 s apart every other one.
    const size_t from = player(1).received.size();
    for (int i = 0; i < 80; ++i)
        at(rig.t + 0.051 - rig.step_seconds);
    EXPECT_EQ(count(player(1), Msg::Snapshot, from), 80u);
    EXPECT_EQ(count(player(1), Msg::Score, from), 2u);
    const size_t closer = player(1).received.size();
    for (int i = 0; i < 40; ++i)
        at(rig.t + 0.03 - rig.step_seconds);
    EXPECT_EQ(count(player(1), Msg::Snapshot, closer), 20u);

    // Red reaches the goal (the mode's kill hook counts team points).
    m.red_score = 100;
    m.blue_score = 75;
    const size_t before_end = player(0).received.size();
    at(rig.t + 0.1);
    ASSERT_EQ(m.state, State::over);
    at(rig.t + 0.01);
    for (size_t i = 0; i < 2; ++i) {
        tln::proto::MatchOver over;
        ASSERT_TRUE(last(player(i), Msg::MatchOver, tln::proto::decode_match_over, over));
        EXPECT_EQ(over.winner, 0);
        EXPECT_EQ(over.top, 0);
        EXPECT_EQ(over.scores.size(), 2u);
        ASSERT_EQ(over.rewards.size(), 2u);
        for (const tln::proto::RewardRow& row : over.rewards) {
            const bool red = uint32_t(row.id) == links[0];
            EXPECT_EQ(row.won, red ? 1 : 0);
            EXPECT_EQ(row.pending, 1);
        }
        EXPECT_EQ(over.recording, 0); // this server keeps no recordings
        EXPECT_EQ(over.unreported, 0);
    }
    // The tick that ended it still sent the snapshot that was due, after
    // MatchOver; the over state sends nothing more.
    EXPECT_EQ(match_ids(player(0), before_end), (std::vector<uint8_t>{89, 80}));

    // A second later the match is gone and the room waits: nobody ready,
    // and every soldier gets the profile the match changed.
    const size_t before_reopen = player(0).received.size();
    pass(1.0);
    EXPECT_EQ(room->match, nullptr);
    for (size_t i = 0; i < 2; ++i) {
        tln::proto::RoomState state;
        ASSERT_TRUE(last(player(i), Msg::RoomState, tln::proto::decode_room_state, state,
                         i == 0 ? before_reopen : 0));
        EXPECT_EQ(state.playing, 0);
        for (const tln::proto::SeatInfo& seat : state.seats)
            EXPECT_EQ(seat.ready, 0);
        tln::proto::Profile profile;
        ASSERT_TRUE(last(player(i), Msg::Profile, tln::proto::decode_profile, profile));
        EXPECT_EQ(profile.account, peer(i).account->id);
    }
    EXPECT_EQ(count(player(0), Msg::Snapshot, before_reopen), 0u);
}

TEST_F(Rounds, SingleBattleNamesItsTopPlayerAndOnlyHeWins)
{
    ASSERT_TRUE(play(2, 30, 10, 3));
    nth(1).kills = 30;
    nth(2).kills = 12;
    at(rig.t + 0.1);
    at(rig.t + 0.01);
    tln::proto::MatchOver over;
    ASSERT_TRUE(last(player(2), Msg::MatchOver, tln::proto::decode_match_over, over));
    EXPECT_EQ(over.winner, 2);
    EXPECT_EQ(uint32_t(over.top), links[1]);
    ASSERT_EQ(over.rewards.size(), 3u);
    for (const tln::proto::RewardRow& row : over.rewards)
        EXPECT_EQ(row.won, uint32_t(row.id) == links[1] ? 1 : 0);
    EXPECT_EQ(match->top_account, peer(1).account->id);
}

TEST_F(Rounds, OnThisPCsServerMatchOverPromisesNoRewards)
{
    server.options.this_pc = true;
    ASSERT_TRUE(play(1, 100, 10, 2));
    match->red_score = 100;
    at(rig.t + 0.1);
    at(rig.t + 0.01);
    tln::proto::MatchOver over;
    ASSERT_TRUE(last(player(0), Msg::MatchOver, tln::proto::decode_match_over, over));
    EXPECT_TRUE(over.rewards.empty());
    EXPECT_EQ(over.unreported, 1);
}

TEST_F(Rounds, ScriptedPlayersSeeTeamBattleRoundsWithTheirFeats)
{
    ASSERT_TRUE(play(0, 8, 3, 2)); // ann red, ben blue
    Match& m = *match;
    const size_t from = player(0).received.size();

    // Red wins a quick round: the round-over pause, then round 2. The clock
    // moves in steps, so the links stay alive.
    rig.step_seconds = 0.05;
    pass(30);
    m.end_round(0, 0, rig.t);
    at(rig.t + 0.01);
    tln::proto::RoundEnd end;
    ASSERT_TRUE(last(player(1), Msg::RoundEnd, tln::proto::decode_round_end, end));
    EXPECT_EQ(end, (tln::proto::RoundEnd{0, 0, 1, 0}));
    const std::vector<tln::proto::SpecialPoint> quick = feats(player(0), from);
    ASSERT_EQ(quick.size(), 1u);
    EXPECT_EQ(quick[0].feat, 5);
    EXPECT_EQ(quick[0].sp, 20);
    EXPECT_TRUE(feats(player(1), from).empty()); // the losers get nothing
    pass(4.9);
    EXPECT_EQ(m.state, State::round_over);
    const size_t paused = player(1).received.size();
    pass(0.2);
    tln::proto::RoundStart start;
    ASSERT_TRUE(last(player(1), Msg::RoundStart, tln::proto::decode_round_start, start, paused));
    EXPECT_EQ(start.round, 2);
    EXPECT_EQ(count(player(1), Msg::Spawn, paused), 2u);

    // A slow round earns nothing; a round that makes 7:7 gives everyone the feat.
    const size_t slow = player(1).received.size();
    pass(61);
    m.end_round(1, 1, rig.t);
    at(rig.t + 0.01);
    EXPECT_TRUE(feats(player(1), slow).empty());
    pass(5.1);
    m.red_score = 7;
    m.blue_score = 6;
    const size_t sevens[2] = {player(0).received.size(), player(1).received.size()};
    m.end_round(1, 0, rig.t);
    at(rig.t + 0.01);
    for (size_t i = 0; i < 2; ++i) {
        std::vector<uint8_t> got;
        for (const tln::proto::SpecialPoint& sp : feats(player(i), sevens[i]))
            got.push_back(sp.feat);
        EXPECT_EQ(got, i == 0 ? std::vector<uint8_t>{8} : (std::vector<uint8_t>{5, 8})) << i;
    }
    ASSERT_TRUE(last(player(0), Msg::RoundEnd, tln::proto::decode_round_end, end));
    EXPECT_EQ(end, (tln::proto::RoundEnd{1, 0, 7, 7}));

    // Blue takes the goal of 8.
    pass(5.1);
    m.end_round(1, 0, rig.t);
    pass(5.1);
    EXPECT_EQ(m.state, State::over);
    tln::proto::MatchOver over;
    ASSERT_TRUE(last(player(0), Msg::MatchOver, tln::proto::decode_match_over, over));
    EXPECT_EQ(over.winner, 1);
}

// Single Battle to one player's goal with real shots: LoadDone from each
// soldier, head shots from ann until ben dies, his respawn, again, until
// ann's third kill ends the match.
TEST_F(Rounds, ScriptedPlayersPlaySingleBattleToOnePlayersGoal)
{
    ASSERT_TRUE(play(2, 3, 10, 2, false));
    Match& m = *match;
    for (size_t i = 0; i < 2; ++i)
        player(i).send(tln::proto::encode_empty(Msg::LoadDone), rig.t);
    ASSERT_TRUE(rig.run_until([&] { return m.state == State::playing; }));
    rig.step_seconds = 0.02;
    pass(1.0); // past the spawn shield
    const tln::WeaponInfo* rifle = tln::weapon_by_code("m4a1");
    ASSERT_NE(rifle, nullptr);
    nth(0).loadout.weapons[0] = rifle->id;

    const size_t from[2] = {player(0).received.size(), player(1).received.size()};
    int32_t step = 0;
    auto shoot_ben = [&] {
        tln::proto::Shoot shot;
        shot.step = ++step;
        shot.weapon = int16_t(rifle->id);
        shot.origin = {0, 160, 0};
        shot.direction = {0, 0, 1};
        shot.end = {0, 160, 100};
        shot.hits.push_back({int32_t(links[1]), 1, {0, 170, 0}, 0});
        player(0).send(tln::proto::encode_shoot(shot), rig.t);
    };
    for (uint16_t kills = 1; kills <= 3; ++kills) {
        SCOPED_TRACE(kills);
        ASSERT_TRUE(rig.run_until(
            [&] {
                if (nth(1).alive && rig.t - nth(1).spawned_at > 1.0) shoot_ben();
                return nth(0).kills == kills;
            },
            10.0));
        if (kills < 3) {
            // Ben comes back 3 s later.
            ASSERT_TRUE(rig.run_until([&] { return nth(1).alive != 0; }, 10.0));
        }
    }
    pass(0.2);
    EXPECT_EQ(m.state, State::over);

    for (size_t i = 0; i < 2; ++i) {
        EXPECT_GE(count(player(i), Msg::Damage, from[i]), 3u) << i;
        EXPECT_EQ(count(player(i), Msg::Kill, from[i]), 3u) << i;
        EXPECT_EQ(count(player(i), Msg::Spawn, from[i]), 2u) << i; // ben's respawns
    }
    tln::proto::Kill kill;
    ASSERT_TRUE(last(player(1), Msg::Kill, tln::proto::decode_kill, kill));
    EXPECT_EQ(uint32_t(kill.killer), links[0]);
    EXPECT_EQ(uint32_t(kill.victim), links[1]);
    EXPECT_TRUE(kill.flags & 0x1); // head shots
    // The first kill of the round is ann's feat.
    const std::vector<tln::proto::SpecialPoint> ann_feats = feats(player(0), from[0]);
    ASSERT_FALSE(ann_feats.empty());
    EXPECT_EQ(ann_feats[0].feat, 0);
    EXPECT_TRUE(feats(player(1), from[1]).empty());

    tln::proto::MatchOver over;
    ASSERT_TRUE(last(player(1), Msg::MatchOver, tln::proto::decode_match_over, over));
    EXPECT_EQ(uint32_t(over.top), links[0]);
    EXPECT_EQ(over.winner, 2);
    ASSERT_EQ(over.scores.size(), 2u);
    for (const tln::proto::ScoreRow& row : over.scores)
        EXPECT_EQ(row.kills, uint32_t(row.id) == links[0] ? 3 : 0);
}

TEST_F(Rounds, AHostWhoDisconnectsMidMatchHandsTheRoomOnAndTheMatchGoesOn)
{
    ASSERT_TRUE(play(1, 100, 10, 3));
    Match& m = *match;
    const uint32_t ann = links[0];
    const uint64_t ann_account = peer(0).account->id;
    player(0).client.disconnect("bye");
    ASSERT_TRUE(rig.run_until([&] { return !server.find_peer(ann); }));
    EXPECT_EQ(room->host, links[1]);
    EXPECT_EQ(room->seats.size(), 2u);
    EXPECT_EQ(m.players.at(ann).left, 1);
    ASSERT_EQ(m.departed.count(ann_account), 1u);
    EXPECT_EQ(m.departed.at(ann_account).forfeit, 1); // a leave without a text
    EXPECT_EQ(m.humans_gone, 0);
    pass(2.1); // a Score is due
    EXPECT_EQ(m.state, State::playing);
    tln::proto::Score score;
    ASSERT_TRUE(last(player(1), Msg::Score, tln::proto::decode_score, score));
    EXPECT_EQ(score.rows.size(), 2u); // the leaver's row is gone
}

TEST_F(Rounds, ARoomRemovedByItsReopeningLeavesTheOtherRoomsTicking)
{
    soldier("ann");
    soldier("ben");
    for (size_t i = 0; i < 2; ++i)
        server.enter_channel(peer(i), 11);
    tln::proto::RoomSettings settings;
    settings.mode = 2;
    Room& first = server.make_room(peer(0), settings);
    Room& second = server.make_room(peer(1), settings);
    const uint16_t first_number = first.number;
    for (size_t i = 0; i < 2; ++i)
        player(i).send(tln::proto::encode_empty(Msg::StartMatch), rig.t);
    ASSERT_TRUE(rig.run_until([&] { return first.match && second.match; }));
    Match* going_on = second.match.get();
    player(0).send(tln::proto::encode_empty(Msg::LeaveRoom), rig.t);
    pass(1.5);
    EXPECT_EQ(server.find_room(first_number), nullptr);
    const uint32_t ticks = going_on->tick;
    at(rig.t + 0.01);
    EXPECT_EQ(going_on->tick, ticks + 1);
}

} // namespace
} // namespace tlns
