// The navigation grid's build, the sight update of a snapshot tick and rays
// through the opaque tree, on the test arena and a flat 100 m square.
#include <benchmark/benchmark.h>

#include <cmath>

#include "game/nav/nav_grid.h"
#include "server/match/match.h"
#include "server/match/broadcast.h"
#include "server/server.h"
#include "server/maps/server_map.h"
#include "server/tests/arena_fixture.h"

namespace {

eng::CollisionTree tree_of(const cv::CollisionMesh& mesh)
{
    eng::CollisionTree tree;
    tree.build(mesh.vertices, mesh.indices, mesh.layers);
    return tree;
}

void grid_build(benchmark::State& state, const eng::CollisionTree& tree)
{
    tln::NavGrid grid;
    for (auto _ : state) {
        grid.build(tree, tln::MoveTuning{}, tree.bounds_min, tree.bounds_max,
                   tlns::nav_column_limit);
        benchmark::DoNotOptimize(grid.cells.data());
    }
    state.counters["cells"] = double(grid.cells.size());
    state.counters["cells_per_s"] = benchmark::Counter(
        double(grid.cells.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_NavBuildArena(benchmark::State& state)
{
    const eng::CollisionTree tree = tree_of(tlns::test::arena_mesh());
    grid_build(state, tree);
}
BENCHMARK(BM_NavBuildArena)->Unit(benchmark::kMillisecond);

void BM_NavBuildFlat100m(benchmark::State& state)
{
    tlns::test::ArenaMesh m;
    m.floor(0, 0, 10000, 10000, 0);
    const eng::CollisionTree tree = tree_of(m.mesh);
    grid_build(state, tree);
}
BENCHMARK(BM_NavBuildFlat100m)->Unit(benchmark::kMillisecond);

std::shared_ptr<const tlns::ServerMap> arena()
{
    cv::Map map;
    const cv::CollisionMesh mesh = tlns::test::arena_mesh();
    map.geometry.vertices = mesh.vertices;
    map.geometry.indices = mesh.indices;
    map.geometry.layers = mesh.layers;
    return tlns::ServerMap::build_from(std::move(map), "arena", 0);
}

// A snapshot tick's sight update, through the match's own function: 16
// loaded, living players in two teams of 8 spread over the arena, every
// viewer against every enemy (128 pairs), none within 600 cm of the other
// side, none firing, so every pair casts its rays.
void BM_SightTick16(benchmark::State& state)
{
    tlns::Server server;
    tlns::Room room;
    room.settings.mode = 1; // Team Deathmatch
    tlns::Match match(server, room, "arena");
    match.map = arena();
    for (uint32_t i = 0; i < 16; ++i) {
        tlns::MatchPlayer& p = match.players[i + 1];
        p.id = i + 1;
        p.team = uint8_t(i / 8);
        p.loaded = 1;
        p.alive = 1;
        const float side = p.team == 0 ? -1.0f : 1.0f;
        const float row = float(i % 8);
        p.position = {side * (800.0f - float(i % 2) * 150), 0, -700.0f + row * 200};
    }
    double now = 100;
    for (auto _ : state) {
        match.update_sight(now);
        now += tlns::snapshot_interval;
    }
    size_t seen = 0;
    for (const auto& [id, p] : match.players)
        for (const auto& [target, until] : p.sight)
            seen += until > now - tlns::snapshot_interval;
    state.counters["seen_pairs"] = double(seen);
}
BENCHMARK(BM_SightTick16)->Unit(benchmark::kMicrosecond);

void BM_OpaqueRays(benchmark::State& state)
{
    const std::shared_ptr<const tlns::ServerMap> map = arena();
    size_t i = 0;
    float blocked = 0;
    for (auto _ : state) {
        const float a = float(i++ % 360) * 0.0174533f;
        const eng::Vec3 from{900 * std::cos(a), 150, 900 * std::sin(a)};
        const eng::Vec3 to{-from.x, 120, -from.z};
        blocked += map->opaque.ray_cast(from, to).fraction;
    }
    benchmark::DoNotOptimize(blocked);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_OpaqueRays);

} // namespace
