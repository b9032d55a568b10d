// Whole matches of server bots on the bot arena (server/tests/bot_room.h),
// watched by one scripted human on the observers' side: a Team Deathmatch
// to its goal and a Team Battle on the destroy map, each read back from its
// recording; the same seed giving the same recording; the self-test hooks
// queued from another thread; and bots on a server without maps or on a
// map without navigation cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "eng/text.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/rules/weapons.h"
#include "server/tests/bot_room.h"

namespace tlns {
namespace {

using tln::proto::Msg;

bool is_bot_id(int32_t id)
{
    return (uint32_t(id) & 0x80000000u) != 0;
}

float horizontal(eng::Vec3 a, eng::Vec3 b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// [SECTION] What the recording shows

struct Row {
    double t = 0;
    tln::proto::SoldierState s;
};

struct Played {
    std::map<int32_t, std::vector<Row>> tracks; // by soldier id, in time order
    std::vector<std::pair<double, tln::proto::Kill>> kills;
    std::vector<std::pair<double, tln::proto::Spawn>> spawns;
    std::map<int32_t, std::vector<double>> shots; // by shooter
    std::vector<std::pair<double, tln::proto::ModeEvent>> events;
    std::optional<tln::proto::Score> last_score;
    std::optional<tln::proto::MatchOver> over;
};

Played read_played(const std::vector<tln::RecordingEntry>& entries)
{
    Played out;
    for (const tln::RecordingEntry& e : entries) {
        if (e.message.empty()) continue;
        const double t = e.time / 1000.0;
        switch (Msg(e.message[0])) {
        case Msg::Snapshot: {
            tln::proto::Snapshot s;
            if (!tln::proto::decode_snapshot(e.message, s)) break;
            for (const tln::proto::SoldierState& row : s.soldiers)
                out.tracks[row.id].push_back({t, row});
            break;
        }
        case Msg::Kill: {
            tln::proto::Kill k;
            if (tln::proto::decode_kill(e.message, k)) out.kills.emplace_back(t, k);
            break;
        }
        case Msg::Spawn: {
            tln::proto::Spawn s;
            if (tln::proto::decode_spawn(e.message, s)) out.spawns.emplace_back(t, s);
            break;
        }
        case Msg::ShotFx: {
            tln::proto::ShotFx fx;
            if (tln::proto::decode_shot_fx(e.message, fx)) out.shots[fx.shooter].push_back(t);
            break;
        }
        case Msg::ModeEvent: {
            tln::proto::ModeEvent m;
            if (tln::proto::decode_mode_event(e.message, m)) out.events.emplace_back(t, m);
            break;
        }
        case Msg::Score: {
            tln::proto::Score s;
            if (tln::proto::decode_score(e.message, s)) out.last_score = s;
            break;
        }
        case Msg::MatchOver: {
            tln::proto::MatchOver o;
            if (tln::proto::decode_match_over(e.message, o)) out.over = o;
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// The side of the soldier's last spawn at or before `t` (sides swap at half
// time); 2 when he had not spawned.
uint8_t team_at(const Played& played, int32_t id, double t)
{
    uint8_t team = 2;
    for (const auto& [ts, s] : played.spawns)
        if (s.id == id && ts <= t) team = s.team;
    return team;
}

bool alive(const Row& r)
{
    return (r.s.state & tln::proto::soldier_alive) != 0;
}

// The places of the arena the bots must pass (arena_fixture.h).
bool on_ledge(eng::Vec3 p)
{
    return p.x >= 700 && p.x <= 900 && p.z >= -900 && p.z <= -700 && p.y >= 95;
}
bool on_ramp(eng::Vec3 p)
{
    return p.x >= 500 && p.x < 700 && p.z >= -900 && p.z <= -700 && p.y > 5 && p.y < 95;
}
bool in_tunnel(eng::Vec3 p)
{
    return p.x >= -900 && p.x <= -700 && p.z >= 700 && p.z <= 900 && p.y < 50;
}

// One life of one bot: its rows between two spawns.
template <class Each>
void each_life(const Played& played, int32_t id, Each each)
{
    std::vector<double> spawned;
    for (const auto& [t, s] : played.spawns)
        if (s.id == id) spawned.push_back(t);
    const std::vector<Row>& track = played.tracks.at(id);
    size_t i = 0;
    while (i < track.size()) {
        while (i < track.size() && !alive(track[i])) ++i;
        if (i == track.size()) break;
        // A life ends at the first row that is not alive or at the next spawn.
        const auto next = std::upper_bound(spawned.begin(), spawned.end(), track[i].t);
        const double until = next == spawned.end() ? 1e30 : *next;
        size_t j = i;
        while (j < track.size() && alive(track[j]) && track[j].t < until) ++j;
        each(std::span<const Row>(track.data() + i, j - i));
        i = j;
    }
}

struct Passages {
    size_t climbed = 0;   // lives that went up the ramp onto the ledge
    size_t dropped = 0;   // lives that came off the ledge not by the ramp
    size_t crouched = 0;  // lives that came into the tunnel crouching
    size_t lives = 0;
    double walked = 0;    // cm, horizontally, over every bot
    std::map<int32_t, double> walked_by;
};

Passages passages(const Played& played)
{
    Passages out;
    for (const auto& [id, track] : played.tracks) {
        if (!is_bot_id(id)) continue;
        each_life(played, id, [&](std::span<const Row> life) {
            ++out.lives;
            bool ramp = false, ledge_from_ramp = false, off_ledge = false, outside = false;
            bool climbed = false, dropped = false, crouched = false;
            for (size_t k = 0; k < life.size(); ++k) {
                const eng::Vec3 p = life[k].s.position;
                if (k) {
                    const double d = horizontal(p, life[k - 1].s.position);
                    out.walked += d;
                    out.walked_by[id] += d;
                }
                if (on_ramp(p)) {
                    ramp = true;
                    off_ledge = false;
                }
                if (on_ledge(p)) {
                    climbed |= ramp;
                    ledge_from_ramp |= ramp;
                    off_ledge = true;
                    ramp = false;
                }
                if (off_ledge && p.y < 5 && !on_ledge(p)) {
                    dropped = true;
                    off_ledge = false;
                }
                if (!in_tunnel(p)) outside = true;
                if (outside && in_tunnel(p) && (life[k].s.state & tln::proto::soldier_crouched))
                    crouched = true;
            }
            out.climbed += climbed;
            out.dropped += dropped;
            out.crouched += crouched;
        });
    }
    return out;
}

// Every row of every living bot: near a cell of the grid when on the ground,
// never overlapping the map (the body a centimetre smaller all round), and
// never farther from the row before than running allows, but for spawns.
std::vector<std::string> grid_faults(const Played& played, const ServerMap& map,
                                     const tln::MoveTuning& tuning, size_t& checked)
{
    std::vector<std::string> faults;
    auto fault = [&](int32_t id, double t, const char* what, eng::Vec3 p) {
        if (faults.size() < 12)
            faults.push_back(eng::format("bot %08x at %.2f s: %s at (%.1f %.1f %.1f)",
                                         unsigned(id), t, what, p.x, p.y, p.z));
    };
    checked = 0;
    for (const auto& [id, track] : played.tracks) {
        if (!is_bot_id(id)) continue;
        each_life(played, id, [&](std::span<const Row> life) {
            for (size_t k = 0; k < life.size(); ++k) {
                const tln::proto::SoldierState& s = life[k].s;
                const eng::Vec3 p = s.position;
                ++checked;
                // Crouching in the air tucks the legs up: a lower body.
                const float h = tln::stance_height(tuning, uint8_t(s.state));
                if (map.world.overlap({p.x, p.y + h * 0.5f, p.z},
                                      {tuning.radius - 1, h * 0.5f - 1, tuning.radius - 1}))
                    fault(id, life[k].t, "inside the map", p);
                if (s.state & tln::proto::soldier_on_ground) {
                    const int32_t c = map.nav.cell_at(p);
                    if (c < 0) {
                        fault(id, life[k].t, "on no cell", p);
                    } else {
                        const tln::NavCell& cell = map.nav.cells[size_t(c)];
                        if (horizontal(p, {cell.x, cell.y, cell.z}) > 75 ||
                            std::fabs(cell.y - p.y) > 50)
                            fault(id, life[k].t, "away from its cell", p);
                    }
                }
                if (k) {
                    const double dt = life[k].t - life[k - 1].t;
                    if (horizontal(p, life[k - 1].s.position) > tuning.run_speed * 1.2 * dt + 10)
                        fault(id, life[k].t, "jumped across the map", p);
                }
            }
        });
    }
    return faults;
}

// [SECTION] What the match shows while it runs

struct Watch {
    size_t seen = 0;     // bot steps with a target it sees
    size_t heard = 0;    // searches begun by hearing (4 s) while seeing no one
    size_t reloads = 0;  // reloads begun
    size_t strikes = 0;  // back-offs begun
    size_t unstuck = 0;  // back-offs after which the bot got 60 cm away within 5 s
    std::map<uint32_t, BotBrain> last;
    struct Strike {
        uint32_t id;
        double t;
        eng::Vec3 at;
        bool done = false;
    };
    std::vector<Strike> open_strikes;

    void look(const Match& m, double now)
    {
        for (const auto& [id, p] : m.players) {
            if (!p.is_bot()) continue;
            const BotBrain& b = *p.brain;
            auto it = last.find(id);
            if (it != last.end()) {
                const BotBrain& was = it->second;
                if (b.search_until != was.search_until && b.target == 0 &&
                    std::fabs(b.search_until - (m.bots_updated_at + 4)) < 1e-6)
                    ++heard;
                reloads += b.reload_until > was.reload_until;
                if (b.follower.backoff_steps > was.follower.backoff_steps) {
                    ++strikes;
                    open_strikes.push_back({id, now, p.position});
                }
            }
            if (b.target) {
                auto s = p.sight.find(b.target);
                seen += s != p.sight.end() && s->second > now;
            }
            last[id] = b;
        }
        for (Strike& s : open_strikes) {
            if (s.done || now - s.t > 5) continue;
            const MatchPlayer* p = m.find_player(s.id);
            if (p && p->alive && horizontal(p->position, s.at) > 60) {
                s.done = true;
                ++unstuck;
            }
        }
    }
};

// The bots' status lines, with the clock at which each was logged.
class StatusLines {
public:
    explicit StatusLines(const double& clock) : clock_(clock)
    {
        eng::set_log_sink([this](int, const std::string& text) {
            if (text.find("bot [BOT] ") != std::string::npos) lines.emplace_back(clock_, text);
        });
    }
    ~StatusLines() { eng::set_log_sink(nullptr); }
    StatusLines(const StatusLines&) = delete;
    StatusLines& operator=(const StatusLines&) = delete;

    // The logging times, one per batch of lines logged in one update.
    std::map<double, size_t> batches() const
    {
        std::map<double, size_t> out;
        for (const auto& [t, text] : lines) ++out[t];
        return out;
    }

    std::vector<std::pair<double, std::string>> lines;

private:
    const double& clock_;
};

// [SECTION] The whole matches

void expect_status_every_ten_seconds(const StatusLines& status, size_t bots, double seconds)
{
    const std::map<double, size_t> batches = status.batches();
    ASSERT_GE(batches.size(), size_t(seconds / 10)) << "status batches";
    double previous = -1;
    for (const auto& [t, count] : batches) {
        EXPECT_EQ(count, bots) << "status lines at " << t;
        if (previous >= 0) {
            EXPECT_GE(t - previous, 10.0 - 1e-6);
            EXPECT_LE(t - previous, 10.1);
        }
        previous = t;
    }
    for (const auto& [t, text] : status.lines) {
        EXPECT_TRUE(text.find(": alive at (") != std::string::npos ||
                    text.find(": down at (") != std::string::npos)
            << text;
        EXPECT_NE(text.find(" shots "), std::string::npos) << text;
        EXPECT_NE(text.find(" deaths"), std::string::npos) << text;
    }
}

// MatchOver's rows are the tallies of the recorded kills.
void expect_real_scores(const Played& played, const tln::proto::MatchOver& over,
                        const std::set<int32_t>& bots)
{
    std::map<int32_t, uint16_t> kills, deaths;
    for (const auto& [t, k] : played.kills) {
        if (k.killer != k.victim) ++kills[k.killer];
        ++deaths[k.victim];
    }
    std::set<int32_t> rows;
    for (const tln::proto::ScoreRow& row : over.scores) {
        rows.insert(row.id);
        EXPECT_EQ(row.kills, kills[row.id]) << std::hex << row.id;
        EXPECT_EQ(row.deaths, deaths[row.id]) << std::hex << row.id;
    }
    for (int32_t id : bots)
        EXPECT_EQ(rows.count(id), 1u) << "no score row for bot " << std::hex << id;
}

TEST(BotMatch, FifteenBotsPlayATeamDeathmatchToItsGoal)
{
    test::BotRoom r;
    StatusLines status(r.rig.t);
    test::BotRoomSetup setup;
    setup.goal = 250;
    setup.time_limit = 10;
    std::shared_ptr<const ServerMap> map;
    ASSERT_TRUE(r.open(setup, [&](Match& m) {
        ASSERT_NE(m.map, nullptr);
        map = m.map = test::with_hidden_walls(*m.map);
    })) << r.error;
    ASSERT_NE(map, nullptr);
    const tln::MoveTuning tuning = r.match->tuning;
    std::set<int32_t> bots;
    size_t red = 0, blue = 0;
    for (const auto& [id, p] : r.match->players) {
        if (!p.is_bot()) continue;
        bots.insert(int32_t(id));
        red += p.team == 0;
        blue += p.team == 1;
    }
    ASSERT_EQ(bots.size(), 15u);
    EXPECT_EQ(red, 8u);
    EXPECT_EQ(blue, 7u);

    Watch watch;
    const double began = r.rig.t;
    ASSERT_TRUE(r.play_out(11 * 60, [&] { watch.look(*r.match, r.rig.t); }))
        << "the match did not end";
    const double seconds = r.rig.t - began;

    tln::RecordingHeader header;
    std::vector<tln::RecordingEntry> entries;
    ASSERT_TRUE(r.recording(header, entries));
    const Played played = read_played(entries);

    // To the goal, not to the clock: one side has 250 points.
    ASSERT_TRUE(played.last_score);
    const tln::proto::Score& score = *played.last_score;
    EXPECT_TRUE(score.red_rounds >= 250 || score.blue_rounds >= 250)
        << score.red_rounds << " : " << score.blue_rounds;
    EXPECT_LT(seconds, 10 * 60.0);

    // MatchOver as the human got it, with the recorded tallies.
    const eng::net::Bytes* over_bytes = r.human.find(Msg::MatchOver);
    ASSERT_NE(over_bytes, nullptr);
    tln::proto::MatchOver over;
    ASSERT_TRUE(tln::proto::decode_match_over(*over_bytes, over));
    EXPECT_EQ(over.winner, score.red_rounds > score.blue_rounds ? 0 : 1);
    expect_real_scores(played, over, bots);

    // Every bot walked, and every row lies on the grid and outside the walls.
    const Passages pass = passages(played);
    for (int32_t id : bots) {
        ASSERT_EQ(played.tracks.count(id), 1u);
        EXPECT_GT(pass.walked_by.count(id) ? pass.walked_by.at(id) : 0.0, 3000.0)
            << std::hex << id;
    }
    size_t checked = 0;
    const std::vector<std::string> faults = grid_faults(played, *map, tuning, checked);
    EXPECT_GT(checked, 15u * 1000);
    for (const std::string& f : faults) ADD_FAILURE() << f;

    // The arena's ramp, ledge and tunnel.
    EXPECT_GT(pass.climbed, 0u);
    EXPECT_GT(pass.dropped, 0u);
    EXPECT_GT(pass.crouched, 0u);

    // Fights: seen and heard, bursts and reloads, kills and respawns.
    EXPECT_GT(watch.seen, 0u);
    EXPECT_GT(watch.heard, 0u);
    EXPECT_GT(watch.reloads, 0u);
    EXPECT_GT(watch.strikes, 0u);
    EXPECT_GT(watch.unstuck, 0u);
    const tln::WeaponInfo* rifle = tln::weapon_by_code("m4a1");
    ASSERT_NE(rifle, nullptr);
    const double shot_gap = 60.0 / rifle->rpm;
    size_t in_burst = 0, pauses = 0;
    for (const auto& [id, times] : played.shots) {
        EXPECT_TRUE(is_bot_id(id)) << "a shot of the observer";
        for (size_t k = 1; k < times.size(); ++k) {
            const double gap = times[k] - times[k - 1];
            EXPECT_GE(gap, shot_gap - 0.002) << "faster than the rifle fires";
            in_burst += gap < shot_gap + 0.06;
            pauses += gap >= 0.15;
        }
    }
    EXPECT_GT(in_burst, 0u);
    EXPECT_GT(pauses, 0u);
    size_t reloading_rows = 0;
    for (const auto& [id, track] : played.tracks)
        for (const Row& row : track)
            reloading_rows += is_bot_id(id) && (row.s.state & tln::proto::soldier_reloading);
    EXPECT_GT(reloading_rows, 0u);
    // Every bot killed more than 10 s before the end came back.
    const double end = entries.back().time / 1000.0;
    size_t bot_kills = 0;
    for (const auto& [t, k] : played.kills) {
        if (!is_bot_id(k.killer) || k.killer == k.victim) continue;
        ++bot_kills;
        if (t > end - 10) continue;
        bool back = false;
        for (const auto& [ts, s] : played.spawns)
            back |= s.id == k.victim && ts > t;
        EXPECT_TRUE(back) << "bot " << std::hex << k.victim << " killed at " << t;
    }
    EXPECT_GE(bot_kills, 100u);

    expect_status_every_ten_seconds(status, 15, seconds);
}

TEST(BotMatch, TeamBattleOnTheDestroyMapRedPlantsBlueDefuses)
{
    test::BotRoom r;
    test::BotRoomSetup setup;
    setup.mode = 0; // Team Battle
    setup.goal = 10;
    setup.time_limit = 3;
    setup.map = "botlong";
    ASSERT_TRUE(r.open(setup)) << r.error;
    ASSERT_NE(r.match->map, nullptr);
    ASSERT_EQ(r.match->map->game_types.mission, 1); // destroy
    std::set<int32_t> bots;
    for (const auto& [id, p] : r.match->players)
        if (p.is_bot()) bots.insert(int32_t(id));
    ASSERT_EQ(bots.size(), 15u);
    ASSERT_TRUE(r.play_out(40 * 60)) << "the match did not end";

    tln::RecordingHeader header;
    std::vector<tln::RecordingEntry> entries;
    ASSERT_TRUE(r.recording(header, entries));
    const Played played = read_played(entries);
    // Planted (1) by red bots, defused (3) by blue ones.
    size_t planted = 0, defused = 0;
    for (const auto& [t, e] : played.events) {
        if (e.kind != 1 && e.kind != 3) continue;
        EXPECT_EQ(bots.count(e.player), 1u) << "not by a bot";
        const uint8_t side = e.kind == 1 ? 0 : 1;
        EXPECT_EQ(team_at(played, e.player, t), side) << "event " << int(e.kind) << " at " << t;
        EXPECT_EQ(e.side, side);
        (e.kind == 1 ? planted : defused) += 1;
    }
    EXPECT_GT(planted, 0u);
    EXPECT_GT(defused, 0u);

    const eng::net::Bytes* over_bytes = r.human.find(Msg::MatchOver);
    ASSERT_NE(over_bytes, nullptr);
    tln::proto::MatchOver over;
    ASSERT_TRUE(tln::proto::decode_match_over(*over_bytes, over));
    ASSERT_TRUE(played.last_score);
    const tln::proto::Score& score = *played.last_score;
    EXPECT_TRUE(score.red_rounds >= 10 || score.blue_rounds >= 10)
        << score.red_rounds << " : " << score.blue_rounds;
    EXPECT_EQ(over.winner, score.red_rounds > score.blue_rounds ? 0 : 1);
    expect_real_scores(played, over, bots);
    size_t checked = 0;
    for (const std::string& f : grid_faults(played, *r.server.maps.get_blocking("botlong"),
                                            tln::MoveTuning{}, checked))
        ADD_FAILURE() << f;
    EXPECT_GT(checked, 0u);
}

// [SECTION] The same seed, the same recording

std::vector<uint8_t> one_minute_recording(tln::RecordingHeader& header,
                                          std::vector<tln::RecordingEntry>& entries)
{
    test::BotRoom r;
    test::BotRoomSetup setup;
    setup.time_limit = 1;
    setup.goal = 200;
    setup.seed = 77;
    if (!r.open(setup)) {
        ADD_FAILURE() << r.error;
        return {};
    }
    EXPECT_TRUE(r.play_out(120));
    EXPECT_TRUE(r.recording(header, entries));
    return r.recording_bytes();
}

TEST(BotMatch, TheSameSeedAndInputsGiveTheSameRecording)
{
    tln::RecordingHeader first_header, second_header;
    std::vector<tln::RecordingEntry> first, second;
    const std::vector<uint8_t> a = one_minute_recording(first_header, first);
    const std::vector<uint8_t> b = one_minute_recording(second_header, second);
    ASSERT_FALSE(first.empty());
    // Something happened worth recording: the bots walked and fought.
    const Played played = read_played(first);
    EXPECT_GT(passages(played).walked, 15 * 1000.0);
    EXPECT_FALSE(played.shots.empty());

    // The header holds the wall clock of the start, the only thing that
    // differs; with it put equal the files are the same byte for byte.
    EXPECT_EQ(first_header.match_id, second_header.match_id);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "entry " << i << " at " << first[i].time << " ms";
    second_header.started = first_header.started;
    EXPECT_EQ(first_header, second_header);
    tln::RecordingHeader header_a, header_b;
    eng::net::Reader in_a{a.data(), a.size()}, in_b{b.data(), b.size()};
    ASSERT_TRUE(tln::RecordingReader::read_header(in_a, header_a));
    ASSERT_TRUE(tln::RecordingReader::read_header(in_b, header_b));
    const size_t body_a = size_t(in_a.pos), body_b = size_t(in_b.pos);
    ASSERT_EQ(body_a, body_b);
    EXPECT_TRUE(std::equal(a.begin() + long(body_a), a.end(), b.begin() + long(body_b), b.end()))
        << "the compressed blocks differ";
}

// [SECTION] Self-test hooks

TEST(BotMatch, SelfTestHooksQueuedFromAnotherThread)
{
    test::BotRoom r;
    test::BotRoomSetup setup;
    setup.time_limit = 5;
    ASSERT_TRUE(r.open(setup)) << r.error;
    r.pass(3);
    ASSERT_TRUE(r.match);
    // The observer stands in the open north of the wall, looking along +x.
    MatchPlayer& human = r.match->players.at(r.human_id);
    human.position = {-600, 0, 450};
    human.yaw = 90;

    // The client thread queues while the server thread ticks.
    std::atomic<bool> queued{false};
    std::thread client([&] {
        for (int i = 0; i < 50; ++i) r.server.queue_bot_mode(int32_t(r.human_id), 2);
        r.server.queue_bots_in_front(int32_t(r.human_id), 400);
        r.server.queue_bot_mode(int32_t(r.human_id), 1);
        queued = true;
    });
    while (!queued)
        r.step();
    client.join();
    r.step();

    size_t placed = 0;
    std::vector<const MatchPlayer*> living;
    for (const auto& [id, p] : r.match->players)
        if (p.is_bot() && p.alive) living.push_back(&p);
    ASSERT_FALSE(living.empty());
    for (const auto& [id, p] : r.match->players) {
        if (!p.is_bot()) continue;
        EXPECT_EQ(p.brain->test_mode, 1) << std::hex << id;
    }
    // Placed along the line in front of him, 90 cm apart, facing him.
    for (size_t k = 0; k < living.size(); ++k) {
        const MatchPlayer& b = *living[k];
        EXPECT_EQ(b.brain->level, bot_level_target);
        EXPECT_EQ(b.brain->stand_still, 1);
        const eng::Vec3 want{-600 + 400, 0, 450 - 90.0f * float(k)};
        EXPECT_LT(horizontal(b.position, want), 50.0f) << k;
        EXPECT_NEAR(std::remainder(b.brain->yaw - 270.0f, 360.0f), 0.0f, 15.0f) << k;
        ++placed;
    }
    EXPECT_EQ(placed, living.size());

    // Test mode 1: they crouch and sway to the side of their view, never
    // stepping forward or back.
    size_t crouched = 0;
    double sideways = 0, ahead = 0;
    r.pass(2.5, [&] {
        for (const MatchPlayer* b : living) {
            if (!b->alive) continue;
            crouched += (b->input_flags & 2) != 0;
            const float yaw = b->yaw * 3.14159265f / 180;
            const eng::Vec3 v = b->velocity;
            ahead += std::fabs(v.x * std::sin(yaw) + v.z * std::cos(yaw));
            sideways += std::fabs(v.x * std::cos(yaw) - v.z * std::sin(yaw));
        }
    });
    EXPECT_GT(crouched, 0u);
    EXPECT_GT(sideways, 0.0);
    EXPECT_GT(sideways, 3 * ahead);
}

// [SECTION] Without a map, without cells

TEST(BotMatch, WithoutAServerMapBotsDoNothing)
{
    test::BotRoom r;
    test::BotRoomSetup setup;
    setup.data_folder = false;
    setup.map = "arena";
    ASSERT_TRUE(r.open(setup)) << r.error;
    ASSERT_EQ(r.match->map, nullptr);
    std::map<uint32_t, MatchPlayer> before;
    for (const auto& [id, p] : r.match->players)
        if (p.is_bot()) before[id] = p;
    ASSERT_EQ(before.size(), 15u);
    r.pass(12);
    ASSERT_TRUE(r.match);
    for (const auto& [id, p] : r.match->players) {
        if (!p.is_bot()) continue;
        const MatchPlayer& was = before.at(id);
        EXPECT_EQ(p.position, was.position) << std::hex << id;
        EXPECT_EQ(p.yaw, was.yaw) << std::hex << id;
        EXPECT_EQ(p.shots, 0u);
        EXPECT_EQ(p.brain->target, 0u);
        EXPECT_TRUE(p.brain->follower.path.empty());
        EXPECT_EQ(p.last_input_at, was.last_input_at);
    }
    EXPECT_EQ(r.match->bots_logged_at, 0.0) << "no status lines without a map";
}

TEST(BotMatch, AMapWithoutCellsLeavesThemStanding)
{
    test::BotRoom r;
    test::BotRoomSetup setup;
    setup.bot_level = 2;
    setup.map = "arena"; // both sides' spawns behind the wall: nobody sees anybody
    std::shared_ptr<ServerMap> bare;
    ASSERT_TRUE(r.open(setup, [&](Match& m) {
        ASSERT_NE(m.map, nullptr);
        bare = std::make_shared<ServerMap>(*m.map);
        bare->nav = tln::NavGrid{};
        m.map = bare;
    })) << r.error;
    ASSERT_TRUE(bare->nav.cells.empty());
    r.pass(1);
    std::map<uint32_t, eng::Vec3> stood;
    for (const auto& [id, p] : r.match->players)
        if (p.is_bot() && p.alive) stood[id] = p.position;
    ASSERT_EQ(stood.size(), 15u);
    size_t turned = 0;
    std::map<uint32_t, float> yaw;
    for (const auto& [id, p] : r.match->players)
        if (p.is_bot()) yaw[id] = p.yaw;
    r.pass(10, [&] {
        for (const auto& [id, p] : r.match->players) {
            if (!p.is_bot()) continue;
            EXPECT_TRUE(p.brain->follower.path.empty()) << std::hex << id;
        }
    });
    for (const auto& [id, p] : r.match->players) {
        if (!p.is_bot()) continue;
        // They still think: they look around, on their feet where they spawned.
        turned += p.yaw != yaw[id];
        EXPECT_LT(horizontal(p.position, stood[id]), 2.0f) << std::hex << id;
        EXPECT_EQ(p.motion.on_ground, 1) << std::hex << id;
        EXPECT_GT(p.last_input_at, 0.0);
    }
    EXPECT_EQ(turned, stood.size());
}

} // namespace
} // namespace tlns
