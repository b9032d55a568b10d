// How the match talks to its players and its recording: broadcasts, the
// snapshots of every soldier 20 times a second, Score, and the recording
// with its timed flushes and notes.
//
// [SECTION] Snapshot rows
// [SECTION] Broadcasts and the recording
// [SECTION] Snapshots
// [SECTION] Score
#include "server/match/broadcast.h"

#include <algorithm>

#include "game/proto/round_score.h"
#include "server/match/match.h"
#include "server/server.h"

namespace tlns {

// [SECTION] Snapshot rows

uint16_t snapshot_flags(uint16_t input_flags, bool alive)
{
    const uint16_t kept =
        input_flags & uint16_t(~(tln::proto::soldier_alive | tln::proto::soldier_hidden));
    return kept | (alive ? tln::proto::soldier_alive : 0);
}

uint16_t snapshot_health(int32_t health)
{
    return uint16_t(std::clamp<int32_t>(health, 0, 65535));
}

void mask_enemy_row(tln::proto::SoldierState& row, bool alive, bool seen)
{
    row.health = alive ? 100 : 0;
    if (seen) return;
    row.state = tln::proto::soldier_hidden | (alive ? tln::proto::soldier_alive : 0);
    row.position = {};
    row.velocity = {};
    row.yaw = 0;
    row.pitch = 0;
    row.weapon = -1;
}

// [SECTION] Broadcasts and the recording

namespace {

bool receives(const MatchPlayer& p)
{
    return !p.left && !p.is_bot();
}

} // namespace

void Match::broadcast(const eng::net::Bytes& bytes, bool reliable, uint32_t except)
{
    for (const auto& [id, p] : players)
        if (receives(p) && id != except) send_to(id, bytes, reliable);
    record(bytes);
}

void Match::record(const eng::net::Bytes& bytes)
{
    if (!recording.is_open()) return;
    // Messages come from the tick and from the handlers inside it, all of
    // which run at the clock the server tick was handed.
    const double now = server->clock;
    recording.append(tln::recording_time_ms(now - recording_started_at), bytes.data(),
                     bytes.size());
    if (now - last_flush_at > recording_flush_interval) {
        last_flush_at = now;
        recording.flush_block();
        if (recording.begun()) write_recording_info(true);
    }
}

// [SECTION] Snapshots

tln::proto::SoldierState Match::snapshot_row(const MatchPlayer& p) const
{
    tln::proto::SoldierState row;
    row.id = int32_t(p.id);
    row.position = p.position;
    row.velocity = p.velocity;
    row.yaw = p.yaw;
    row.pitch = p.pitch;
    row.state = snapshot_flags(p.input_flags, p.alive);
    row.health = snapshot_health(p.health);
    row.weapon = int16_t(p.loadout.weapons[std::min<size_t>(p.held, 5)]);
    return row;
}

void Match::send_snapshots(double now)
{
    update_sight(now);
    tln::proto::Snapshot snapshot;
    snapshot.tick = tick;
    snapshot.time_left = float(std::max(round_ends_at - now, 0.0));
    for (const auto& [id, p] : players)
        if (!p.left && p.loaded) snapshot.soldiers.push_back(snapshot_row(p));
    const eng::net::Bytes full = tln::proto::encode_snapshot(snapshot);
    record(full);

    // Each viewer's ShotFx of the ticks since the last snapshot go right
    // behind his snapshot, into the same datagram while they fit, instead of
    // a datagram of their own in each tick that fired.
    for (const auto& [viewer_id, viewer] : players) {
        if (!receives(viewer)) continue;
        if (!map) {
            send_to(viewer_id, full, false);
            send_held_fx(viewer_id);
            continue;
        }
        tln::proto::Snapshot seen = snapshot;
        if (viewer.team != 3) {
            for (tln::proto::SoldierState& row : seen.soldiers) {
                const MatchPlayer& other = players.at(uint32_t(row.id));
                if (other.id == viewer.id) continue;
                if (mode_info.teams && other.team == viewer.team) continue;
                mask_enemy_row(row, other.alive, sees(viewer, other, now));
            }
        }
        send_to(viewer_id, tln::proto::encode_snapshot(seen), false);
        send_held_fx(viewer_id);
    }
    held_fx.clear();
    held_fx_to.clear();
}

void Match::send_held_fx(uint32_t recipient)
{
    for (const auto& [to, index] : held_fx_to) {
        if (recipient != 0 && to != recipient) continue;
        const auto it = players.find(to);
        if (it != players.end() && receives(it->second)) send_to(to, held_fx[index], false);
    }
    if (recipient == 0) {
        held_fx.clear();
        held_fx_to.clear();
    }
}

// [SECTION] Score

std::vector<tln::proto::ScoreRow> Match::score_rows() const
{
    std::vector<tln::proto::ScoreRow> rows;
    for (const auto& [id, p] : players) {
        if (p.left) continue;
        tln::proto::ScoreRow& row = rows.emplace_back();
        row.id = int32_t(id);
        row.kills = p.kills;
        row.deaths = p.deaths;
        row.reserved_a = p.assists;
        row.points = p.score;
        row.goal_a = p.mode_counts[0];
        row.goal_b = p.mode_counts[1];
        row.goal_c = p.mode_counts[2];
        row.head_kills = p.headshots;
    }
    return rows;
}

void Match::send_scores()
{
    tln::proto::Score score;
    score.red_rounds = red_score;
    score.blue_rounds = blue_score;
    score.rows = score_rows();
    broadcast(tln::proto::encode_score(score), true, 0);
}

} // namespace tlns
