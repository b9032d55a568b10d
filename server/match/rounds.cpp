// The match's clock: the update that the server tick calls, the five
// states with their times, the start and end of rounds, the room's goal, the
// half-time swap and the end of the match with its winner. The mode rules
// end rounds through end_round; the hooks they fill are called at fixed
// points of the update and of start_round.
//
// [SECTION] Rules without a match
// [SECTION] The update
// [SECTION] Rounds
// [SECTION] Goal, swap and the end of the match
// [SECTION] The server's side
//
// Server thread only (the rules are pure).
#include "server/match/rounds.h"

#include <algorithm>
#include <utility>

#include "eng/log.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "server/match/match.h"
#include "server/match/broadcast.h"
#include "server/match/kills.h"
#include "server/server.h"

namespace tlns {
namespace {

constexpr uint8_t observer_team = 3;
constexpr uint8_t mode_event_sides_swapped = 24;

bool present(const MatchPlayer& p)
{
    return !p.left;
}

uint8_t swapped_team(uint8_t team)
{
    return team == 0 ? 1 : team == 1 ? 0 : team;
}

} // namespace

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

// The horror modes too: their sides' round wins are the match's count, so
// the side ahead at the end won, on every player's result page, in the
// recording's list and in the report alike.
uint8_t match_winner(bool teams, uint32_t red, uint32_t blue)
{
    if (!teams) return 2;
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
    if (r.teams) return r.team == r.winner;
    return r.top != 0 && r.id == r.top;
}

// [SECTION] The update

void Match::update(double now)
{
    ++tick;
    if (!map) map = server->maps.get(settings.map);
    hand_over_block();

    if (humans_gone) {
        if (state == State::playing || state == State::round_over) {
            finish(now);
            return;
        }
        // Dropped without MatchOver or report: nobody is there to see them.
        // Nor does it begin meanwhile, though everyone left counts as loaded.
        if (state == State::loading) {
            if (now - state_since > humans_gone_grace) state = State::finished;
            return;
        }
    }

    switch (state) {
    case State::loading: {
        bool all_in = true;
        for (const auto& [pid, p] : players)
            all_in &= p.loaded || p.left;
        const bool map_coming = !map && server->maps.has_folder();
        if ((!all_in || map_coming) && now - state_since <= loading_limit) return;
        room->phase = 2;
        started_at = now;
        for (Room::Seat& seat : room->seats)
            seat.ready = 4;
        // The lobby's row would otherwise read "loading" for the whole match.
        server->send_room_summary(*room);
        begin_recording();
        broadcast(tln::proto::encode_match_begin(tick), true, 0);
        start_round(now);
        return;
    }
    case State::playing: {
        update_bots(now);
        for (auto& [pid, p] : players)
            if (present(p) && p.loaded && !p.alive && p.respawn_at > 0 && p.respawn_at <= now)
                spawn(p, now);
        mode_events(now);
        if (state != State::playing) return;
        const size_t before = objects.size();
        std::erase_if(objects, [&](const ModeObject& o) {
            return o.kind == dropped_weapon_kind && o.timer <= now;
        });
        if (objects.size() != before) objects_dirty = 1;
        if (now >= round_ends_at) {
            if (mode_info.rounds)
                round_timeout(now);
            else
                finish(now);
            return;
        }
        check_goal();
        break;
    }
    case State::round_over: {
        if (now - state_since < round_over_pause) break;
        const uint8_t goal = settings.goal;
        if (ends_after_round(mode_info.result_kind, goal, round, red_score, blue_score)) {
            finish(now);
            break;
        }
        const int swap_round =
            tln::side_swap_round(settings.mode, map ? map->game_types.mission : 0, goal);
        if (swap_due(swap_round, sides_swapped, round)) swap_sides();
        start_round(now);
        break;
    }
    case State::over:
        // Shots of the last tick before the end that no snapshot took.
        send_held_fx(0);
        if (now - state_since >= over_pause) state = State::finished;
        return;
    case State::finished:
        return;
    }

    // Also in the tick whose goal or pause has just ended the match, so the
    // last picture and tally reach everyone.
    if (now - last_snapshot_at >= snapshot_interval) {
        last_snapshot_at = now;
        send_snapshots(now);
    }
    if (now - last_score_at >= score_interval) {
        last_score_at = now;
        send_scores();
    }
}

// [SECTION] Rounds

void Match::start_round(double now)
{
    ++round;
    state = State::playing;
    round_started_at = state_since = now;
    round_ends_at = now + round_seconds(settings.time_limit);
    first_kill_done = 0;
    for (auto& [pid, p] : players) {
        p.round_kills = 0;
        p.round_pistol_kills = 0;
        p.round_knife_feat = 0;
        p.killed_by = 0;
    }
    if (round == 1) first_round(now);
    reset_round(now);

    tln::proto::RoundStart start;
    start.round = round;
    start.time_left = float(round_ends_at - now);
    broadcast(tln::proto::encode_round_start(start), true, 0);

    for (auto& [pid, p] : players)
        if (present(p) && p.loaded && p.respawn_at <= now) spawn(p, now);

    send_scores();
    send_mode_state(now);
}

void Match::end_round(uint8_t round_winner, uint8_t reason, double now)
{
    if (round_winner == 1) ++blue_score;
    if (round_winner == 0) ++red_score;

    const bool decided = round_winner == 0 || round_winner == 1;
    const bool team_rounds = mode_info.rounds && mode_info.teams;
    const bool fast = team_rounds && decided && now - round_started_at <= fast_round;
    const bool sevens = team_rounds && decided && red_score == 7 && blue_score == 7;
    for (auto& [pid, p] : players) {
        if (!present(p) || !p.loaded || p.team == observer_team) continue;
        if (fast && p.team == round_winner) award(p, feat_fast_round);
        if (sevens) award(p, feat_seven_all);
    }
    for (auto& [pid, p] : players) {
        if (!present(p) || !p.loaded || p.team == observer_team) continue;
        ++p.rounds_played;
        if (p.alive || p.role == role_escaped) ++p.rounds_survived;
    }

    state = State::round_over;
    state_since = now;

    tln::proto::RoundEnd end;
    end.winner = round_winner;
    end.cause = reason;
    end.red_rounds = red_score;
    end.blue_rounds = blue_score;
    broadcast(tln::proto::encode_round_end(end), true, 0);
    send_scores();
    // A round is a natural place to cut the recording, so a crash later
    // loses no finished round.
    recording.flush_block();
}

// [SECTION] Goal, swap and the end of the match

void Match::check_goal()
{
    if (state != State::playing) return;
    const double now = server->clock;
    if (mode_info.rounds) {
        round_goal(now);
        return;
    }
    uint32_t top_kills = 0;
    for (const auto& [pid, p] : players)
        if (present(p)) top_kills = std::max<uint32_t>(top_kills, p.kills);
    if (goal_reached(mode_info.result_kind, settings.goal, red_score, blue_score, top_kills))
        finish(now);
}

void Match::swap_sides()
{
    for (auto& [pid, p] : players)
        p.team = swapped_team(p.team);
    for (auto& [account, d] : departed)
        d.team = swapped_team(d.team);
    std::swap(red_score, blue_score);
    std::swap(settings.clan_names[0], settings.clan_names[1]);
    std::swap(captain_turn[0], captain_turn[1]);
    sides_swapped = 1;
    send_mode_event(mode_event_sides_swapped, 0, 2, 0, {}, 0);
    send_scores();
}

void Match::finish(double now)
{
    if (state == State::over || state == State::finished) return;
    for (auto& [pid, p] : players)
        if (present(p)) report_anticheat(p);
    state = State::over;
    state_since = now;

    const bool teams = mode_info.teams != 0;
    const uint8_t kind = mode_info.result_kind;
    winner = match_winner(teams, red_score, blue_score);
    const MatchPlayer* top = nullptr;
    for (const auto& [pid, p] : players)
        if (present(p) && (!top || p.kills > top->kills)) top = &p;
    over = 1;
    if (!teams && top) top_account = top->account_id;
    const uint32_t minutes = match_minutes(started_at, now);

    tln::proto::MatchOver result;
    result.winner = winner;
    result.top = teams || !top ? 0 : int32_t(top->id);
    result.scores = score_rows();
    const bool counted = settings.mode != tln::training_mode && !server->options.this_pc;
    if (counted) {
        for (const auto& [pid, p] : players) {
            if (!present(p) || p.is_bot() || p.account_id == 0 || p.team == observer_team) continue;
            ResultOf of;
            of.teams = teams;
            of.kind = kind;
            of.horror_wins = p.horror_wins;
            of.rounds = round;
            of.team = p.team;
            of.winner = winner;
            of.id = p.id;
            of.top = top ? top->id : 0;
            tln::proto::RewardRow& row = result.rewards.emplace_back();
            row.id = int32_t(p.id);
            row.won = result_won(of) ? 1 : 0;
            row.pending = 1; // until the central service counts the match
        }
    }
    result.recording = recording.kept() ? int32_t(id) : 0;
    result.unreported = server->options.this_pc ? 1 : 0;
    broadcast(tln::proto::encode_match_over(result), true, 0);

    // Notes only for a file that exists: a recording that never opened
    // must not show up in the server's list of recordings.
    const bool recorded = recording.kept();
    recording.close();
    recording_closed = 1;
    if (recorded) write_recording_info(false);

    if (counted) send_report(now, minutes);
    eng::log_message(1, "Match in room %u over: red %u, blue %u", unsigned(room->number),
                     unsigned(red_score), unsigned(blue_score));
}

// [SECTION] The server's side

bool Server::update_match(Room& room)
{
    room.match->update(clock);
    return room.match->state == Match::State::finished;
}

} // namespace tlns
