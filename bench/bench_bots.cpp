// The server's bots: path searches over a flat 100 m square (200 x 200
// cells of 50 cm), corner to corner, across, and to a goal in another
// region, which searches the start's whole region before it fails.
#include <benchmark/benchmark.h>

#include "game/nav/nav_path.h"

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

} // namespace
