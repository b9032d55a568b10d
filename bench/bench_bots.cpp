// The server's bots: path searches over a flat 100 m square (200 x 200
// cells of 50 cm), corner to corner, across, and to a goal in another
// region, which searches the start's whole region before it fails; and a
// full room on the test arena, 15 bots and one observing human, its match
// updated at 120 Hz: the cost per player and tick, and the longest tick of a
// five-minute match.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "eng/log.h"
#include "game/nav/nav_path.h"
#include "server/match/match.h"
#include "server/server.h"
#include "bench/bench_arena.h"
#include "bench/bench_server.h"
#include "server/tests/bot_room.h"
#include "server/tests/mode_map_fixture.h"

namespace {

struct Flat {
    eng::CollisionTree tree;
    tln::NavGrid grid;

    // `island`: a 1 m square floor 10 m above the far corner, a region of
    // its own that nothing links to. `plateau`: a 2 m square block 1 m high
    // there, which one can drop from but not climb: the same region as the
    // floor, yet out of reach from it.
    explicit Flat(bool island, bool plateau = false)
    {
        std::vector<eng::Vec3> v;
        std::vector<uint32_t> idx;
        auto floor = [&](float x0, float z0, float x1, float z1, float y) {
            const uint32_t b = uint32_t(v.size());
            v.insert(v.end(), {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
            idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        };
        floor(0, 0, 10000, 10000, 0);
        if (island) floor(9800, 9800, 9900, 9900, 1000);
        if (plateau) {
            floor(9700, 9700, 9900, 9900, 100);
            auto face = [&](eng::Vec3 a, eng::Vec3 b) {
                const uint32_t i = uint32_t(v.size());
                v.insert(v.end(), {a, {a.x, 100, a.z}, {b.x, 100, b.z}, b});
                idx.insert(idx.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
            };
            face({9700, 0, 9700}, {9900, 0, 9700});
            face({9900, 0, 9700}, {9900, 0, 9900});
            face({9900, 0, 9900}, {9700, 0, 9900});
            face({9700, 0, 9900}, {9700, 0, 9700});
        }
        tree.build(v, idx, {});
        grid.build(tree, tln::MoveTuning{}, tree.bounds_min, tree.bounds_max, 250000);
    }
};

const Flat& with_plateau()
{
    static const Flat f(false, true);
    return f;
}

const Flat& flat()
{
    static const Flat f(false);
    return f;
}

const Flat& with_island()
{
    static const Flat f(true);
    return f;
}

void search(benchmark::State& state, const tln::NavGrid& grid, int32_t start, int32_t goal,
            bool reachable)
{
    std::vector<int32_t> path;
    for (auto _ : state) {
        const bool found = grid.find_path(start, goal, path);
        if (found != reachable) state.SkipWithError("unexpected search result");
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["cells"] = double(grid.cells.size());
    state.counters["path"] = double(path.size());
}

void BM_FindPathFlat200Corners(benchmark::State& state)
{
    const tln::NavGrid& g = flat().grid;
    search(state, g, g.cell_at({25, 0, 25}), g.cell_at({9975, 0, 9975}), true);
}
BENCHMARK(BM_FindPathFlat200Corners)->Unit(benchmark::kMillisecond);

void BM_FindPathFlat200Across(benchmark::State& state)
{
    const tln::NavGrid& g = flat().grid;
    search(state, g, g.cell_at({525, 0, 5025}), g.cell_at({9475, 0, 5025}), true);
}
BENCHMARK(BM_FindPathFlat200Across)->Unit(benchmark::kMillisecond);

void BM_FindPathFlat200OtherRegion(benchmark::State& state)
{
    const tln::NavGrid& g = with_island().grid;
    const int32_t goal = g.cell_at({9825, 1000, 9825});
    if (goal < 0 || g.cells[size_t(goal)].region == g.cells[0].region) {
        state.SkipWithError("the island is no region of its own");
        return;
    }
    search(state, g, g.cell_at({25, 0, 25}), goal, false);
}
BENCHMARK(BM_FindPathFlat200OtherRegion)->Unit(benchmark::kMillisecond);

// The search that no region test can cut short: every cell of the floor
// is expanded before the search fails.
void BM_FindPathFlat200OutOfReach(benchmark::State& state)
{
    const tln::NavGrid& g = with_plateau().grid;
    const int32_t goal = g.cell_at({9800, 100, 9800});
    if (goal < 0 || g.cells[size_t(goal)].region != g.cells[0].region) {
        state.SkipWithError("the plateau is not in the floor's region");
        return;
    }
    search(state, g, g.cell_at({25, 0, 25}), goal, false);
}
BENCHMARK(BM_FindPathFlat200OutOfReach)->Unit(benchmark::kMillisecond);

// [SECTION] A full room on the arena

constexpr double room_tick = 1.0 / 120.0;

// A Team Deathmatch of 15 Normal bots and one human on the observers' side
// who sends nothing; no goal, so that it never ends while measured.
struct BotRoom {
    tlns::Server server;
    tlns::Room room;
    std::unique_ptr<tlns::Match> match;
    double now = 100.0;
    std::string folder; // of the recording, when one is kept

    // `recorded`: the match writes its recording, as on a server that keeps
    // them, into a folder of its own that goes with the room.
    explicit BotRoom(bool recorded)
    {
        if (recorded) bench_server_options("tln-bench-bots-", folder);
        server.options.recordings_dir = recorded ? folder + "/recordings" : std::string();
        room.number = 1;
        bot_room_settings(room.settings);
        server.forced_match_seed = 1234;
        server.clock = now;
        match = std::make_unique<tlns::Match>(server, room, "arena");
        start_watched(*match, now, fenced_arena());
    }
    ~BotRoom()
    {
        match.reset();
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    bool ready() const { return match->map && match->players.size() == 16; }
    void update()
    {
        now += room_tick;
        server.clock = now;
        match->update(now);
    }
    uint32_t shots() const
    {
        uint32_t n = 0;
        for (const auto& [id, p] : match->players) n += p.shots;
        return n;
    }
    uint32_t kills() const
    {
        uint32_t n = 0;
        for (const auto& [id, p] : match->players) n += p.kills;
        return n;
    }
};

// Quiet: the bots' status lines would otherwise be timed too.
void quiet_log()
{
    eng::set_log_sink([](int, const std::string&) {});
}

// Ten seconds in, once every bot has spawned and is on its way.
void BM_BotRoomArenaPlayerTick(benchmark::State& state)
{
    quiet_log();
    BotRoom r(false);
    if (!r.ready()) {
        state.SkipWithError("no full room on the arena");
        return;
    }
    for (int i = 0; i < 1200; ++i) r.update();
    for (auto _ : state) r.update();
    state.counters["player_tick"] =
        benchmark::Counter(double(state.iterations()) * 16, benchmark::Counter::kIsRate |
                                                               benchmark::Counter::kInvert);
    state.counters["shots"] = double(r.shots());
    state.counters["kills"] = double(r.kills());
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_BotRoomArenaPlayerTick)->Unit(benchmark::kMicrosecond);

// Five minutes of the match from its start, 36,000 updates, each timed;
// argument 1 keeps the recording with its blocks compressed and written
// inside the tick that hands them over, as the server did before its writer
// thread; argument 2 keeps it with the writer thread doing that work.
void BM_BotRoomArenaFiveMinutes(benchmark::State& state)
{
    quiet_log();
    for (auto _ : state) {
        state.PauseTiming();
        BotRoom r(state.range(0) != 0);
        r.server.disk.run_inline = state.range(0) == 1;
        if (!r.ready()) {
            state.SkipWithError("no full room on the arena");
            break;
        }
        state.ResumeTiming();
        // The wall clock, and the thread's own CPU time, which a loaded
        // machine's preemptions do not lengthen.
        double longest = 0, longest_cpu = 0, total = 0;
        int longest_at = 0;
        for (int i = 0; i < 36000; ++i) {
            const double t0 = eng::now(), c0 = cpu_seconds();
            r.update();
            const double spent = eng::now() - t0, cpu = cpu_seconds() - c0;
            if (spent > longest) longest = spent, longest_at = i;
            longest_cpu = std::max(longest_cpu, cpu);
            total += spent;
        }
        state.counters["longest_tick_ms"] = longest * 1e3;
        state.counters["longest_tick_cpu_ms"] = longest_cpu * 1e3;
        state.counters["longest_tick_at"] = longest_at;
        state.counters["us_per_player_tick"] = total / 36000 / 16 * 1e6;
        state.counters["shots"] = double(r.shots());
        state.counters["kills"] = double(r.kills());
    }
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_BotRoomArenaFiveMinutes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
