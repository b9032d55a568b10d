// The clock rules of a match that need no match: how long its states last
// (the snapshot and Score intervals are match/broadcast.h's), the length of
// a round, when the room's goal is reached, when the round-over pause ends
// the match, the half-time swap, the winner and the minutes played. The
// match's update (match/rounds.cpp) applies them.
//
// Pure functions of their arguments; any thread.
#pragma once

#include <cstdint>

namespace tlns {

// The goal kinds of a mode's catalog row (tln::ModeInfo::result_kind).
enum GoalKind : uint8_t {
    goal_none = 0,          // Training
    goal_rounds_won = 1,    // Team Battle, the captain modes, Occupy
    goal_rounds_played = 2, // the horror modes
    goal_team_points = 3,   // Team Deathmatch, Team Slayer, Pirate Mode
    goal_team_kills = 4,    // Sniper Mode
    goal_player_kills = 5,  // Single Battle
};

inline constexpr double loading_limit = 90.0;
inline constexpr double round_over_pause = 5.0;
inline constexpr double over_pause = 1.0;
// How long a match whose humans all left while loading lingers.
inline constexpr double humans_gone_grace = 1.0;
// A round won this quickly earns the winners their feat.
inline constexpr double fast_round = 60.0;

// A time byte of 0 still gives a one-minute round.
double round_seconds(uint8_t time_minutes);

// While playing a mode that is not round-based: whether the match ends now.
// `top_kills` is the most kills of any present player.
bool goal_reached(uint8_t kind, uint8_t goal, uint32_t red, uint32_t blue, uint32_t top_kills);

// At the end of the round-over pause: whether the match ends rather than
// starting round `round` + 1.
bool ends_after_round(uint8_t kind, uint8_t goal, uint32_t round, uint32_t red, uint32_t blue);

// Whether the sides swap before the next round; `swap_round` is
// tln::side_swap_round of the mode, the map's mission kind and the goal.
bool swap_due(int swap_round, bool swapped, uint32_t round);

// 0 red, 1 blue, 2 none or a draw.
uint8_t match_winner(bool teams, uint32_t red, uint32_t blue);

// Whole minutes from MatchBegin, rounded, never below 1.
uint32_t match_minutes(double started_at, double now);

// Whether a player's result row counts as won.
struct ResultOf {
    bool teams = false;
    uint8_t kind = 0;
    uint32_t horror_wins = 0;
    uint32_t rounds = 0; // the match's round count
    uint8_t team = 2;
    uint8_t winner = 2;
    uint32_t id = 0;
    uint32_t top = 0; // the top player's id, 0 for none
};
bool result_won(const ResultOf& r);

} // namespace tlns
