// The game server's tick with 0, 64 and 512 idle connected peers (clients on
// 127.0.0.1 that joined and say nothing), and the account store's save of
// 500 changed records (500 atomic file writes with their syncs). And the
// server thread's own loop, on the real clock, with 1, 64 and 96 rooms of 15
// bots and an observer: ticks a second and the thread's CPU a second, the
// loop paced to the 1/120 s marks beside the plain one it replaced (a tick,
// then a 1/120 s sleep).
// And the disk work under the tick: the longest tick while 500 changed
// records are saved, written in the tick or by the writer thread; the tick
// under one soldier's loop of making a room, starting and leaving it; rooms
// of bots with their recordings compressed and written in the tick, on the
// writer thread, or not kept at all.
//
// The tick is driven by hand at 1/120 s of server clock an iteration; every
// half second of that clock the clients are pumped outside the timing, so
// that their keep-alives keep the links up as they would in play.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_arena.h"
#include "bench/bench_server.h"
#include "eng/log.h"
#include "eng/net/client.h"
#include "server/match/match.h"
#include "server/pacing.h"
#include "server/accounts/accounts.h"
#include "server/server.h"
#include "server/tests/test_options.h"
#include "server/tests/test_player.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

std::string temp_folder(const char* what)
{
    auto p = std::filesystem::temp_directory_path() /
             (std::string("tln-bench-server-") + what + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

void pump(std::vector<std::unique_ptr<eng::net::Client>>& clients, double t)
{
    std::vector<eng::net::Event> events;
    for (auto& c : clients) {
        events.clear();
        c->poll(events, t);
        c->flush(t);
    }
}

void BM_ServerTick(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    const std::string folder = temp_folder("tick");
    tlns::Server server;
    if (!server.start(tlns::test::test_server_options(folder))) {
        state.SkipWithError("the server did not start");
        return;
    }
    const uint16_t port = server.host.socket.local_port;
    std::vector<std::unique_ptr<eng::net::Client>> clients;
    double t = 100.0;
    for (size_t i = 0; i < n; ++i) {
        clients.push_back(std::make_unique<eng::net::Client>());
        clients.back()->connect({kLoopback, port}, tln::proto::protocol_version, t);
    }
    for (int round = 0; round < 2000 && server.peers.size() < n; ++round) {
        t += 0.01;
        pump(clients, t);
        server.tick(t);
    }
    if (server.peers.size() != n) {
        state.SkipWithError("not every client connected");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        t += 1.0 / 120.0;
        server.tick(t);
        if (++frame % 60 == 0) {
            state.PauseTiming();
            pump(clients, t);
            state.ResumeTiming();
        }
    }
    state.counters["peers"] = double(server.peers.size());
    server.shut_down();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ServerTick)->Arg(0)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);

// Soldiers with a mute, a pack weapon and a pack choice each.
void add_500_records(tlns::Accounts& store)
{
    for (uint64_t id = 1; id <= 500; ++id) {
        auto a = std::make_unique<tlns::Account>();
        a->id = 1000000 + id;
        a->code_name = "Soldier" + std::to_string(id);
        a->muted_until = 1700000000 + id;
        a->pack_wares = {{"x:pack:gun", 0, tln::shop_weapon}};
        a->pack_loadout[0] = "x:pack:gun";
        store.records[a->id] = std::move(a);
    }
}

void BM_AccountsSave500(benchmark::State& state)
{
    const std::string folder = temp_folder("save");
    tlns::Accounts store;
    store.load(folder + "/accounts", folder + "/staff.cfg");
    add_500_records(store);
    for (auto _ : state) {
        for (const auto& [id, record] : store.records)
            store.mark_changed(id);
        if (!store.save()) state.SkipWithError("a write failed");
    }
    state.counters["records"] = 500;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AccountsSave500)->Unit(benchmark::kMillisecond)->Iterations(5);

// [SECTION] The server thread's loop

// Full rooms of bots, each watched by one observer.
void add_bot_rooms(tlns::Server& server, int count, double now)
{
    static const std::shared_ptr<const tlns::ServerMap> arena = fenced_arena();
    server.forced_match_seed = 1234;
    server.clock = now;
    for (int i = 0; i < count; ++i) {
        auto room = std::make_unique<tlns::Room>();
        room->number = uint16_t(i + 1);
        bot_room_settings(room->settings);
        auto match = std::make_shared<tlns::Match>(server, *room, "arena");
        start_watched(*match, now, arena);
        room->match = std::move(match);
        server.rooms[room->number] = std::move(room);
    }
}

// The longest of the ticks it timed, on the wall clock and in the thread's
// own CPU time.
struct LongestTick {
    double wall = 0, cpu = 0;

    // One tick of the server at `t`; its wall time.
    double time(tlns::Server& server, double t)
    {
        const double t0 = eng::now(), c0 = cpu_seconds();
        server.tick(t);
        const double spent = eng::now() - t0;
        wall = std::max(wall, spent);
        cpu = std::max(cpu, cpu_seconds() - c0);
        return spent;
    }
    void count(benchmark::State& state) const
    {
        state.counters["longest_tick_ms"] = wall * 1e3;
        state.counters["longest_tick_cpu_ms"] = cpu * 1e3;
    }
};

// Argument 0: the room count; argument 1: 0 the plain loop, 1 the paced one. Each
// iteration runs the loop on its own thread for 14 s of wall time.
void BM_ServerThreadLoop(benchmark::State& state)
{
    eng::set_log_sink([](int, const std::string&) {});
    const int room_count = int(state.range(0));
    const bool paced = state.range(1) != 0;
    state.SetLabel(paced ? "paced to the marks" : "plain: tick, then sleep 1/120 s");
    std::string folder;
    tlns::Server server;
    if (!server.start(bench_server_options("tln-bench-loop-", folder))) {
        state.SkipWithError("the server did not start");
        return;
    }
    add_bot_rooms(server, room_count, eng::now());
    int64_t ticks = 0;
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        std::atomic<int64_t> count{0};
        server.running = true;
        const auto counted = [&](double time) {
            server.tick(time);
            count.fetch_add(1, std::memory_order_relaxed);
        };
        std::thread loop([&] {
            if (paced) {
                tlns::run_ticks(server.running, server.tick_clock, tlns::tick_period, counted);
            } else {
                while (server.running) {
                    counted(eng::now());
                    eng::sleep_for(1.0 / 120.0);
                }
            }
        });
        clockid_t thread_clock;
        pthread_getcpuclockid(loop.native_handle(), &thread_clock);
        // Measured from ten seconds in, once every bot has spawned and is
        // on its way.
        eng::sleep_for(10.0);
        const int64_t n0 = count.load();
        const double t0 = eng::now(), c0 = cpu_seconds(thread_clock);
        eng::sleep_for(4.0);
        const int64_t n1 = count.load();
        const double t1 = eng::now(), c1 = cpu_seconds(thread_clock);
        server.running = false;
        loop.join();
        ticks += n1 - n0;
        seconds += t1 - t0;
        cpu += c1 - c0;
    }
    uint32_t shots = 0, players = 0;
    for (const auto& [number, room] : server.rooms) {
        if (!room->match) continue;
        for (const auto& [id, p] : room->match->players) shots += p.shots, ++players;
    }
    state.counters["rooms"] = double(server.rooms.size());
    state.counters["players"] = double(players);
    state.counters["shots"] = double(shots);
    state.counters["ticks_per_s"] = double(ticks) / seconds;
    state.counters["cpu_per_s"] = cpu / seconds;
    server.shut_down();
    std::filesystem::remove_all(folder);
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_ServerThreadLoop)
    ->ArgsProduct({{1, 64, 96}, {0, 1}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// [SECTION] Disk work under the tick

// The longest of the ticks on either side of the periodic save while 500
// changed records wait: argument 0 writes them inside the tick as the
// server did (no writer), 1 hands them to the writer thread.
void BM_TickWhileSaving500Accounts(benchmark::State& state)
{
    const bool writer = state.range(0) != 0;
    std::string folder;
    tlns::Server server;
    if (!server.start(bench_server_options("tln-bench-save-tick-", folder))) {
        state.SkipWithError("the server did not start");
        return;
    }
    if (!writer) server.accounts.writer = nullptr;
    add_500_records(server.accounts);
    double t = server.last_save_at;
    LongestTick longest;
    for (auto _ : state) {
        for (const auto& [id, record] : server.accounts.records)
            server.accounts.mark_changed(id);
        // Two seconds of ticks each side of the save.
        const double save_at = server.last_save_at + tlns::save_interval;
        for (t = std::max(t, save_at - 2.0); t < save_at + 2.0; t += 1.0 / 120.0)
            longest.time(server, t);
        state.PauseTiming();
        server.disk.finish();
        state.ResumeTiming();
    }
    longest.count(state);
    state.counters["records"] = 500;
    server.shut_down();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TickWhileSaving500Accounts)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// One soldier on a server that keeps recordings, who makes a room, starts
// its match and leaves it, over and over as fast as the server answers, for
// ten seconds of ticks: the longest tick, and what he left on disk and in the
// recordings index.
void BM_TickUnderStartLeaveLoop(benchmark::State& state)
{
    eng::set_log_sink([](int, const std::string&) {});
    std::string folder;
    tlns::ServerOptions options = bench_server_options("tln-bench-start-loop-", folder);
    options.recordings_dir = folder + "/recordings";
    for (auto _ : state) {
        tlns::Server server;
        if (!server.start(options)) {
            state.SkipWithError("the server did not start");
            break;
        }
        tlns::test::ServerRig rig(server);
        rig.step_seconds = 1.0 / 120.0;
        tlns::test::TestPlayer soldier;
        if (!rig.hello(soldier)) {
            state.SkipWithError("the soldier did not connect");
            break;
        }
        tlns::Peer* peer = rig.peer_of(soldier);
        eng::json::Value doc(eng::json::Kind::object);
        doc["id"] = 5001;
        doc["code_name"] = "Looper";
        peer->state = 5;
        peer->account = &server.accounts.apply_profile(doc);
        server.enter_channel(*peer, 11);
        tln::proto::RoomSettings settings;
        settings.mode = 2;
        settings.map = "missile";
        settings.normalise();
        const eng::net::Bytes create = tln::proto::encode_create_room(settings);
        const eng::net::Bytes start = tln::proto::encode_empty(tln::proto::Msg::StartMatch);
        const eng::net::Bytes leave = tln::proto::encode_empty(tln::proto::Msg::LeaveRoom);
        LongestTick longest;
        uint32_t matches = 0; // made, loaded or not
        const uint32_t first = server.match_counter;
        for (int i = 0; i < 1200; ++i) {
            soldier.client.send(create, true);
            soldier.client.send(start, true);
            soldier.client.send(leave, true);
            soldier.client.flush(rig.t);
            longest.time(server, rig.t);
            eng::sleep_for(0.0002);
            soldier.pump(rig.t);
            soldier.received.clear();
            rig.t += rig.step_seconds;
        }
        matches = server.match_counter - first;
        server.shut_down();
        size_t files = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(options.recordings_dir, ec))
            files += entry.is_regular_file();
        longest.count(state);
        state.counters["matches"] = matches;
        state.counters["files"] = double(files);
        state.counters["index"] = double(server.recordings.size());
        std::filesystem::remove_all(options.recordings_dir);
    }
    std::filesystem::remove_all(folder);
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_TickUnderStartLeaveLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Rooms of bots on a server that keeps their recordings, its tick driven by
// hand for 40 s of server clock from 10 s in (the timed flush of every
// room's notes falls inside, and some blocks fill): the longest tick in thread CPU time
// and the 99th percentile of wall time. Argument 1: 0 compresses and writes
// inside the tick, as the server did before its writer thread, 1 hands that
// to the writer, 2 keeps no recordings (the rooms' own cost).
void BM_RecordedRoomsTick(benchmark::State& state)
{
    eng::set_log_sink([](int, const std::string&) {});
    const int room_count = int(state.range(0));
    const bool writer = state.range(1) != 0;
    const bool recorded = state.range(1) != 2;
    state.SetLabel(!recorded ? "no recordings" : writer ? "writer thread" : "in the tick");
    std::string folder;
    tlns::ServerOptions options = bench_server_options("tln-bench-recorded-", folder);
    if (recorded) options.recordings_dir = folder + "/recordings";
    tlns::Server server;
    if (!server.start(options)) {
        state.SkipWithError("the server did not start");
        return;
    }
    server.disk.run_inline = !writer;
    double t = 1000.0;
    add_bot_rooms(server, room_count, t);
    std::vector<double> walls;
    LongestTick longest;
    // From ten seconds in, once every bot has spawned and is on its way.
    for (int i = 0; i < 10 * 120; ++i) {
        t += 1.0 / 120.0;
        server.tick(t);
    }
    for (auto _ : state) {
        walls.clear();
        for (int i = 0; i < 40 * 120; ++i) {
            t += 1.0 / 120.0;
            walls.push_back(longest.time(server, t));
        }
    }
    std::sort(walls.begin(), walls.end());
    state.counters["longest_tick_cpu_ms"] = longest.cpu * 1e3;
    state.counters["p99_wall_ms"] = walls[walls.size() * 99 / 100] * 1e3;
    state.counters["longest_wall_ms"] = walls.back() * 1e3;
    int cut = 0;
    for (const auto& [number, room] : server.rooms)
        cut += room->match && room->match->recording.was_cut();
    state.counters["cut"] = cut;
    server.shut_down();
    uint64_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(options.recordings_dir, ec))
        if (entry.path().extension() == ".replay") bytes += entry.file_size(ec);
    state.counters["recorded_mb"] = double(bytes) / 1e6;
    std::filesystem::remove_all(folder);
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_RecordedRoomsTick)
    ->ArgsProduct({{64, 96}, {0, 1, 2}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
