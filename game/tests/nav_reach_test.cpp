// Reachability between navigation cells against the path search itself:
// hand-made link graphs for the component rules, and a built floor with a
// ledge one can only drop from, a block one can jump onto and an island.
#include <gtest/gtest.h>

#include <vector>

#include "game/nav/nav_grid.h"
#include "game/nav/nav_reach.h"

namespace {

using eng::Vec3;

// A link graph without geometry: cells on a line, links as given.
tln::NavGrid graph(int32_t cells, const std::vector<std::pair<int32_t, int32_t>>& links)
{
    // Links are stored flat, and each cell owns the run of link_count entries beginning at
    // first_link. For "a cycle then a drop", cell 2 gets first_link 2 and count 2, while cell 3
    // gets first_link 4 and count 0.
    tln::NavGrid g;
    for (int32_t c = 0; c < cells; ++c) {
        tln::NavCell cell;
        cell.x = float(c) * 50;
        g.cells.push_back(cell);
    }
    // The whole list is rescanned for each cell, so a cell's links end up adjacent whatever order
    // the case gives them in. Appending them in input order could split a run and hand one cell's
    // links to another.
    for (int32_t c = 0; c < cells; ++c) {
        g.cells[size_t(c)].first_link = uint32_t(g.links.size());
        for (const auto& [from, to] : links)
            if (from == c) {
                g.links.push_back({uint32_t(to), tln::nav_walk});
                ++g.cells[size_t(c)].link_count;
            }
    }
    return g;
}

// The expected answer holds for both NavReach and find_path, so a pair fails if either departs
// from it.
struct PairCase {
    int32_t from, to;
    bool reaches;
};

struct GraphCase {
    const char* what;
    int32_t cells;
    std::vector<std::pair<int32_t, int32_t>> links;
    std::vector<PairCase> pairs;
};

TEST(NavReach, ComponentsAndOneWaySteps)
{
    // Cells sharing a cycle reach one another, and a link out of it leads one way: with 0, 1, 2 in
    // a ring and 2 to 3, cell 1 gets to 0 through 2, but 3 has no link back. Indices outside the
    // grid must give false, including 2 in a two-cell grid.
    const std::vector<GraphCase> cases = {
        {"a cell reaches itself, even alone", 1, {}, {{0, 0, true}}},
        {"one way", 2, {{0, 1}}, {{0, 1, true}, {1, 0, false}}},
        {"both ways", 2, {{0, 1}, {1, 0}}, {{0, 1, true}, {1, 0, true}}},
        {"a chain of one-way steps", 4, {{0, 1}, {1, 2}, {2, 3}},
         {{0, 3, true}, {3, 0, false}, {1, 3, true}, {2, 1, false}}},
        {"a cycle then a drop", 4, {{0, 1}, {1, 2}, {2, 0}, {2, 3}},
         {{1, 0, true}, {0, 3, true}, {3, 2, false}}},
        {"two branches that never meet", 5, {{0, 1}, {0, 2}, {1, 3}, {2, 4}},
         {{1, 3, true}, {1, 4, false}, {2, 3, false}, {0, 4, true}, {3, 4, false}}},
        {"a diamond", 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}},
         {{0, 3, true}, {2, 1, false}, {3, 0, false}}},
        {"a long way round", 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {5, 4}},
         {{4, 2, true}, {0, 5, true}}},
        {"cells outside the grid", 2, {{0, 1}},
         {{-1, 0, false}, {0, -1, false}, {2, 0, false}, {0, 2, false}, {INT32_MIN, 1, false}}},
    };
    for (const GraphCase& c : cases) {
        SCOPED_TRACE(c.what);
        const tln::NavGrid g = graph(c.cells, c.links);
        tln::NavReach reach;
        reach.build(g);
        for (const PairCase& p : c.pairs) {
            EXPECT_EQ(reach.reaches(p.from, p.to), p.reaches) << p.from << " -> " << p.to;
            std::vector<int32_t> path;
            EXPECT_EQ(g.find_path(p.from, p.to, path), p.reaches) << p.from << " -> " << p.to;
        }
    }
}

TEST(NavReach, AgreesWithThePathSearchOnABuiltFloor)
{
    // 12 m square floor; a 1 m ledge (drop only) at one corner, a 50 cm
    // block (one jumps up) at another, a floor 4 m up at the third that one
    // can only drop from.
    std::vector<Vec3> v;
    std::vector<uint32_t> idx;
    // Two triangles share the diagonal a to c. Corner order sets the facing: the floor's corners
    // give a normal along +y. The base index is read before the insert, so it names the first new
    // vertex.
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        const uint32_t i = uint32_t(v.size());
        v.insert(v.end(), {a, b, c, d});
        idx.insert(idx.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    };
    // A top and four outward-facing sides, with no underside; the floor quad runs on beneath.
    auto block = [&](float x0, float z0, float x1, float z1, float h) {
        quad({x0, h, z0}, {x0, h, z1}, {x1, h, z1}, {x1, h, z0});
        quad({x0, 0, z0}, {x0, h, z0}, {x1, h, z0}, {x1, 0, z0});
        quad({x1, 0, z0}, {x1, h, z0}, {x1, h, z1}, {x1, 0, z1});
        quad({x1, 0, z1}, {x1, h, z1}, {x0, h, z1}, {x0, 0, z1});
        quad({x0, 0, z1}, {x0, h, z1}, {x0, h, z0}, {x0, 0, z0});
    };
    quad({0, 0, 0}, {0, 0, 1200}, {1200, 0, 1200}, {1200, 0, 0});
    block(900, 900, 1100, 1100, 100);
    block(100, 900, 300, 1100, 50);
    quad({900, 400, 100}, {900, 400, 300}, {1100, 400, 300}, {1100, 400, 100});
    eng::CollisionTree tree;
    tree.build(v, idx, {});
    tln::NavGrid grid;
    grid.build(tree, tln::MoveTuning{}, tree.bounds_min, tree.bounds_max, 250000);
    ASSERT_GT(grid.cells.size(), 400u);

    tln::NavReach reach;
    reach.build(grid);
    const int32_t ledge = grid.cell_at({1000, 100, 1000});
    const int32_t block_top = grid.cell_at({200, 50, 1000});
    const int32_t island = grid.cell_at({1000, 400, 200});
    const int32_t floor = grid.cell_at({600, 0, 600});
    // A negative index makes reaches return false, so without these checks a ledge or island that
    // was not found would pass the EXPECT_FALSE lines untested.
    ASSERT_GE(ledge, 0);
    ASSERT_GE(block_top, 0);
    ASSERT_GE(island, 0);
    EXPECT_FALSE(reach.reaches(floor, ledge));
    EXPECT_TRUE(reach.reaches(ledge, floor));
    EXPECT_TRUE(reach.reaches(floor, block_top));
    EXPECT_TRUE(reach.reaches(block_top, floor));
    EXPECT_FALSE(reach.reaches(floor, island));
    EXPECT_TRUE(reach.reaches(island, floor)) << "one drops off the island";

    // Every 7th cell against every 11th, and the named ones both ways.
    std::vector<int32_t> from, to;
    // Strides keep the number of path searches down: 401 cells would give 58 starts and 37 goals,
    // or 62 by 41 once the named cells are added.
    for (int32_t c = 0; c < int32_t(grid.cells.size()); c += 7) from.push_back(c);
    for (int32_t c = 3; c < int32_t(grid.cells.size()); c += 11) to.push_back(c);
    for (int32_t c : {ledge, block_top, island, floor}) {
        from.push_back(c);
        to.push_back(c);
    }
    std::vector<int32_t> path;
    // Disagreements are counted and checked once, so a broken build reports one failure instead of
    // thousands.
    int disagreements = 0, unreachable = 0;
    for (int32_t a : from)
        for (int32_t b : to) {
            const bool found = grid.find_path(a, b, path);
            unreachable += !found;
            if (reach.reaches(a, b) != found) ++disagreements;
        }
    EXPECT_EQ(disagreements, 0);
    // Without an unreachable pair, a NavReach that answered true to everything would also agree.
    // The floor to island pair is in the sample by construction.
    EXPECT_GT(unreachable, 0) << "the sample holds pairs out of reach";
}

} // namespace
