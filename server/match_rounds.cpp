// The match's clock: its update, rounds, the goal, the half-time swap and
// the end of the match.
//
// [SECTION] Rules without a match
//
// Server thread only (the rules are pure).
#include "server/match_rounds.h"

#include <algorithm>

namespace tlns {

// [SECTION] Rules without a match

double round_seconds(uint8_t time_minutes)
{
    return std::max<double>(time_minutes, 1) * 60.0;
}

bool goal_reached(uint8_t kind, uint8_t goal, uint32_t red, uint32_t blue, uint32_t top_kills)
{
    if (goal == 0) return false;
    switch (kind) {
    case goal_team_points:
    case goal_team_kills:
        return red >= goal || blue >= goal;
    case goal_player_kills:
        return top_kills >= goal;
    default:
        return false;
    }
}

bool ends_after_round(uint8_t kind, uint8_t goal, uint32_t round, uint32_t red, uint32_t blue)
{
    if (kind == goal_rounds_played) return round >= goal;
    return red >= goal || blue >= goal || round > 2u * goal;
}

bool swap_due(int swap_round, bool swapped, uint32_t round)
{
    return swap_round > 0 && !swapped && uint32_t(swap_round) == round;
}

uint8_t match_winner(bool teams, uint8_t kind, uint32_t red, uint32_t blue)
{
    if (!teams || kind == goal_rounds_played) return 2;
    if (red > blue) return 0;
    if (red < blue) return 1;
    return 2;
}

uint32_t match_minutes(double started_at, double now)
{
    const double minutes = (now - started_at) / 60.0 + 0.5;
    return minutes < 1.0 ? 1u : uint32_t(minutes);
}

bool result_won(const ResultOf& r)
{
    if (r.kind == goal_rounds_played) return 2 * r.horror_wins >= std::max<uint32_t>(r.rounds, 1);
    if (r.teams) return r.team == r.winner;
    return r.top != 0 && r.id == r.top;
}

} // namespace tlns
