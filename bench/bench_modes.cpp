// The mode tick and the mode state of a full room: 16 soldiers on loopback
// in a Team Slayer match without a server map, with 24 dropped weapons and a
// dozen tags lying about (the most of either the rules keep), some soldiers
// raging or under spawn protection, and head-to-head counts between them.
//
//   BM_ModeEvents/quiet  one mode tick per iteration (1/120 s of server
//                        clock) while nothing changes: the state goes out
//                        once a second
//   BM_ModeEvents/busy   the same while something changes every tick: the
//                        state goes out at most 10 times a second
//   BM_SendModeState     one whole send: the picture once, a copy for each
//                        of the 16 viewers, the recording's copy
//
// The clients read and acknowledge outside the timing. Counters:
//   state_B/player       ModeState message bytes per viewer copy
//   state_B/player/s     those bytes per player per second of server clock
//                        at the pace the tick kept (mode tick runs only)
//   states/s             ModeStates per second of server clock
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_server.h"
#include "eng/net/client.h"
#include "game/proto/match.h"
#include "game/proto/round_score.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/server.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr size_t kSoldiers = 16;
constexpr double kTick = 1.0 / 120.0;

struct Rig {
    std::string folder;
    tlns::Server server;
    std::vector<std::unique_ptr<eng::net::Client>> clients;
    std::vector<uint32_t> links;
    std::deque<tlns::Account> accounts;
    std::vector<eng::net::Event> events;
    tlns::Room* room = nullptr;
    double t = 100.0;
    uint64_t state_bytes = 0;
    uint64_t state_count = 0;
    bool setup_done = false;

    ~Rig()
    {
        server.shut_down();
        std::filesystem::remove_all(folder);
    }

    tlns::Match& match() { return *room->match; }

    bool start()
    {
        const tlns::ServerOptions o = bench_server_options("tln-bench-modes-", folder);
        if (!server.start(o)) return false;
        const uint16_t port = server.host.socket.local_port;
        for (size_t i = 0; i < kSoldiers; ++i) {
            clients.push_back(std::make_unique<eng::net::Client>());
            clients.back()->connect({kLoopback, port}, tln::proto::protocol_version, t);
        }
        for (int round = 0; round < 4000 && server.peers.size() < kSoldiers; ++round) {
            t += 0.01;
            pump();
            server.tick(t);
        }
        if (server.peers.size() != kSoldiers) return false;
        for (auto& c : clients)
            for (auto& [id, peer] : server.peers)
                if (server.host.peer_address(id).port == c->socket.local_port) links.push_back(id);
        if (links.size() != kSoldiers) return false;

        auto made = std::make_unique<tlns::Room>();
        room = made.get();
        room->number = 1;
        room->channel = 11;
        room->settings.mode = 8; // Team Slayer
        room->settings.max_players = 16;
        room->settings.goal = 0;
        room->settings.time_limit = 255;
        room->host = links[0];
        for (size_t i = 0; i < kSoldiers; ++i) {
            tlns::Peer& peer = server.peers[links[i]];
            tlns::Account& a = accounts.emplace_back();
            a.id = 9100 + i;
            a.code_name = "Soldier" + std::to_string(i);
            peer.state = 5;
            peer.account = &a;
            peer.channel = 11;
            peer.room = 1;
            room->seats.push_back({links[i], 0, 0, 1});
            room->place_in_team(room->seats.back(), uint8_t(i % 2));
        }
        server.rooms.emplace(1, std::move(made));
        server.start_room_match(*room, "arena");
        tlns::Match& m = match();
        m.state = tlns::Match::State::playing;
        m.round = 1;
        m.round_ends_at = t + 1e6;
        m.mode_ticked_at = m.mode_state_sent_at = t;

        // The picture: soldiers on a circle, some raging or protected, each
        // with counts against two enemies; 12 tags and 24 weapons away from
        // everyone's reach, lying for the whole run.
        const uint16_t rifle = tln::weapon_by_code("m4a1") ? tln::weapon_by_code("m4a1")->id : 0;
        size_t k = 0;
        for (auto& [id, p] : m.players) {
            p.loaded = 1;
            p.alive = 1;
            p.health = 100;
            p.position = {700.0f * float(k % 4), 0, 700.0f * float(k / 4)};
            if (k % 5 == 0) p.rage_until = t + 1e6;
            if (k % 7 == 0) p.spawn_protected_until = t + 1e6;
            p.last_killer = links[(k + 1) % kSoldiers];
            p.opponents[links[(k + 1) % kSoldiers]] = {2, 3};
            p.opponents[links[(k + 3) % kSoldiers]] = {1, 0};
            p.death_streak = int32_t(k % 3);
            ++k;
        }
        for (int i = 0; i < 12; ++i) {
            tlns::ModeObject& tag = m.objects.emplace_back();
            tag.kind = tlns::object_tag;
            tag.position = {-3000.0f - 300.0f * float(i), 0, -3000};
            tag.radius = 100;
            tag.timer = t + 1e6;
        }
        for (int i = 0; i < 24; ++i) {
            tlns::ModeObject& w = m.objects.emplace_back();
            w.kind = tlns::object_dropped_weapon;
            w.holder = rifle;
            w.position = {3000.0f + 200.0f * float(i), 0, 3000};
            w.radius = 140;
            w.clip = 30;
            w.reserve = 90;
            w.timer = t + 1e6;
        }
        setup_done = true;
        pump();
        return true;
    }

    void pump()
    {
        server.host.flush(t);
        for (auto& c : clients) {
            events.clear();
            c->poll(events, t);
            c->flush(t);
            for (const eng::net::Event& e : events)
                if (e.kind == eng::net::Event::kMessage && !e.bytes.empty() &&
                    e.bytes[0] == uint8_t(tln::proto::Msg::ModeState)) {
                    state_bytes += e.bytes.size();
                    ++state_count;
                }
        }
        // Past the setup the server's tick does not run: its host takes in
        // the acknowledgements here.
        if (setup_done) server.host.poll(events, t);
    }
};

void report(benchmark::State& state, Rig& rig, double seconds)
{
    rig.pump();
    const double per_copy = rig.state_count ? double(rig.state_bytes) / double(rig.state_count) : 0;
    state.counters["state_B/player"] = per_copy;
    if (seconds > 0) {
        state.counters["states/s"] = double(rig.state_count) / double(kSoldiers) / seconds;
        state.counters["state_B/player/s"] = double(rig.state_bytes) / double(kSoldiers) / seconds;
    }
}

void BM_ModeEvents(benchmark::State& state)
{
    const bool busy = state.range(0) != 0;
    Rig rig;
    if (!rig.start()) {
        state.SkipWithError("the match did not start");
        return;
    }
    tlns::Match& m = rig.match();
    rig.state_bytes = rig.state_count = 0;
    int i = 0;
    for (auto _ : state) {
        if (++i % 12 == 0) {
            state.PauseTiming();
            rig.pump();
            state.ResumeTiming();
        }
        rig.t += kTick;
        if (busy) m.objects_dirty = 1;
        m.mode_events(rig.t);
    }
    report(state, rig, double(i) * kTick);
}
BENCHMARK(BM_ModeEvents)->Arg(0)->Arg(1)->ArgNames({"busy"})->Unit(benchmark::kMicrosecond);

void BM_SendModeState(benchmark::State& state)
{
    Rig rig;
    if (!rig.start()) {
        state.SkipWithError("the match did not start");
        return;
    }
    tlns::Match& m = rig.match();
    rig.state_bytes = rig.state_count = 0;
    int i = 0;
    for (auto _ : state) {
        if (++i % 4 == 0) {
            state.PauseTiming();
            rig.pump();
            state.ResumeTiming();
        }
        rig.t += 0.1;
        m.send_mode_state(rig.t);
    }
    report(state, rig, 0);
}
BENCHMARK(BM_SendModeState)->Unit(benchmark::kMicrosecond);

} // namespace
