// The navigation grid's build, the sight test of a snapshot tick and rays
// through the opaque tree, on the test arena and a flat 100 m square.
#include <benchmark/benchmark.h>

#include <cmath>

#include "game/nav/nav_grid.h"
#include "server/server_map.h"
#include "server/sight.h"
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

// The ray part of a snapshot tick's sight update: 16 players in two teams
// of 8 spread over the arena, every viewer against every enemy (128 pairs),
// none within 600 cm of the others' side, none firing.
void BM_SightTick16(benchmark::State& state)
{
    const std::shared_ptr<const tlns::ServerMap> map = arena();
    eng::Vec3 red[8], blue[8];
    for (int i = 0; i < 8; ++i) {
        red[i] = {-800.0f + float(i % 2) * 150, 0, -700.0f + float(i) * 200};
        blue[i] = {800.0f - float(i % 2) * 150, 0, -700.0f + float(i) * 200};
    }
    size_t seen = 0;
    for (auto _ : state) {
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b) {
                seen += tlns::line_of_sight(map.get(), red[a], 164, blue[b], 178).visible;
                seen += tlns::line_of_sight(map.get(), blue[b], 164, red[a], 178).visible;
            }
    }
    benchmark::DoNotOptimize(seen);
    state.counters["seen_pairs"] = double(seen) / double(state.iterations());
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
