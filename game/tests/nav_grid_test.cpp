// The navigation grid on small hand-built collision trees.
#include <gtest/gtest.h>

#include <cmath>

#include "game/nav/nav_grid.h"

namespace {

using eng::Vec3;

// Checks tln::NavGrid on geometry small enough to work out the right answer by hand. A typical
// test fills a Mesh with quads, turns it into a collision tree and passes that to build(), which
// lays the grid over the tree's own bounds; the assertions then read cells, links, regions and
// query results from the finished grid. Winding decides which way a surface faces, so floors and
// ceilings differ only in corner order. Lengths are in centimetres with y up, and no state is
// shared between tests.
struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;

    // A quad a, b, c, d; the normal follows (b - a) x (c - a).
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d)
    {
        // Taken before the insert, so the indices point at this quad's own corners: a second quad
        // starts at 4 and adds 4, 5, 6 and 4, 6, 7.
        const uint32_t base = uint32_t(vertices.size());
        vertices.insert(vertices.end(), {a, b, c, d});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // A horizontal floor facing up.
    void floor(float x0, float z0, float x1, float z1, float y)
    {
        // Faces up only while x0 < x1 and z0 < z1; swapping one pair turns the normal over and
        // makes it a ceiling.
        quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0});
    }
    // A horizontal ceiling facing down.
    void ceiling(float x0, float z0, float x1, float z1, float y)
    {
        quad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1});
    }
    eng::CollisionTree tree() const
    {
        eng::CollisionTree t;
        t.build(vertices, indices, {});
        return t;
    }
};

// Callers often pass a temporary tree that is gone once the grid is returned, so their later
// queries rely on the grid needing nothing from it. `limit` is the column limit.
tln::NavGrid build(const eng::CollisionTree& tree, uint32_t limit = 250000)
{
    tln::NavGrid grid;
    grid.build(tree, tln::MoveTuning{}, tree.bounds_min, tree.bounds_max, limit);
    return grid;
}

// Scans the slice of `links` that belongs to `from`, which must be a valid index. Links are
// one-way and the kind must match too, so a drop does not count as a walk and the reverse
// direction needs its own call.
bool has_link(const tln::NavGrid& g, int32_t from, int32_t to, uint8_t kind)
{
    const tln::NavCell& c = g.cells[size_t(from)];
    for (uint32_t l = c.first_link; l < c.first_link + c.link_count; ++l)
        if (int32_t(g.links[l].target) == to && g.links[l].kind == kind) return true;
    return false;
}

TEST(NavGrid, FlatHundredMetreSquareHasOneCellPerFiftyCentimetreColumn)
{
    Mesh m;
    m.floor(0, 0, 10000, 10000, 0);
    const tln::NavGrid g = build(m.tree());
    EXPECT_EQ(g.cell_side, 50.0f);
    ASSERT_EQ(g.columns_x, 200);
    ASSERT_EQ(g.columns_z, 200);
    ASSERT_EQ(g.cells.size(), 40000u);
    EXPECT_EQ(g.stats.cells, 40000u);
    EXPECT_EQ(g.stats.columns, 40000u);
    // The table holds one entry beyond the last column, equal to the cell count, so a column's
    // cells are always the range up to the next entry.
    EXPECT_EQ(g.column_start.back(), 40000u);
    ASSERT_EQ(g.regions.size(), 1u);
    EXPECT_EQ(g.stats.largest_region, 40000u);
    for (int j = 0; j < 200; ++j)
        for (int i = 0; i < 200; ++i) {
            // With one cell in every column, cell and column numbers agree: x runs fastest, so
            // column (i, j) is j * 200 + i.
            const tln::NavCell& c = g.cells[size_t(j * 200 + i)];
            // Outermost columns lack neighbours on at least one side, which makes them edge cells;
            // the others link to all eight around them.
            const bool border = i == 0 || j == 0 || i == 199 || j == 199;
            ASSERT_EQ(c.edge, border ? 1 : 0) << i << "," << j;
            if (!border) {
                ASSERT_EQ(c.link_count, 8);
            }
            ASSERT_EQ(c.x, 25.0f + 50.0f * float(i));
            ASSERT_EQ(c.z, 25.0f + 50.0f * float(j));
            ASSERT_NEAR(c.y, 0.0f, 0.01f);
            ASSERT_EQ(c.crouch_only, 0);
        }
    // Walk links come both ways, and a diagonal one between open columns.
    EXPECT_TRUE(has_link(g, 201, 402, tln::nav_walk));
    // 201 is column (1, 1) and 402 is column (2, 2), so the pair are diagonal neighbours.
    EXPECT_TRUE(has_link(g, 402, 201, tln::nav_walk));
    EXPECT_GT(g.stats.build_ms, 0.0);
}

TEST(NavGrid, CellSideGrowsWithTheMapSoTheColumnLimitHolds)
{
    struct Case {
        float size_x, size_z;
        float side;
        int32_t columns_x, columns_z;
    };
    // The expected side is sqrt(area / limit), but at least 50: 100000 x 100000 / 250000 is 40000,
    // giving 200, while the 100 cm map would give 0.2 and stays at 50.
    const Case cases[] = {
        {100000, 100000, 200, 500, 500},    // 1 km
        {1000000, 1000000, 2000, 500, 500}, // 10 km
        {100, 100, 50, 2, 2},
    };
    for (const Case& c : cases) {
        Mesh m;
        m.floor(0, 0, c.size_x, c.size_z, 0);
        const tln::NavGrid g = build(m.tree());
        EXPECT_FLOAT_EQ(g.cell_side, c.side) << c.size_x;
        EXPECT_EQ(g.columns_x, c.columns_x);
        EXPECT_EQ(g.columns_z, c.columns_z);
        EXPECT_LE(g.stats.columns, 250000u);
    }
}

TEST(NavGrid, AThinMapStillKeepsItsColumnsBounded)
{
    // 3000 km long, 1 m wide: the area alone would allow 50 cm columns, i.e.
    // six million along the long side.
    Mesh m;
    m.floor(0, 0, 3.0e8f, 100, 0);
    const tln::NavGrid g = build(m.tree(), 1000);
    // The bound is looser than the limit itself: twice 1000 plus one. With a single row that still
    // forces columns about 1.5 km long. The factors are widened first so that the product cannot
    // overflow 32 bits.
    EXPECT_LE(uint64_t(g.columns_x) * uint64_t(g.columns_z), 2u * 1000u + 1u);
}

// A lower floor for x < 0 and an upper one, `height` higher, for x >= 0,
// joined by a vertical face.
struct Step {
    tln::NavGrid grid;
    int32_t low = -1;  // the lower floor's cell next to the step
    int32_t high = -1; // the upper floor's
};

// The face at x = 0 falls on a column boundary, as the bounds start at -200 and columns are 50
// wide, so the probes at x = -25 and 25 hit the two cells that touch it. Either index is -1 if no
// cell was made there.
Step step_of(float height)
{
    Mesh m;
    m.floor(-200, -100, 0, 100, 0);
    m.floor(0, -100, 200, 100, height);
    m.quad({0, 0, -100}, {0, height, -100}, {0, height, 100}, {0, 0, 100});
    Step s;
    s.grid = build(m.tree());
    s.low = s.grid.cell_at({-25, 0, 25});
    s.high = s.grid.cell_at({25, height, 25});
    return s;
}

TEST(NavGrid, StepsAndDropsByHeight)
{
    struct Case {
        float height;
        bool walk, drop, jump_up;
    };
    // The heights bracket each limit: walking ends between 40 and 50, jumping back up between 60
    // and 100, dropping between 395 and 401.
    const Case cases[] = {
        {20, true, false, false},   {40, true, false, false},  // steps below L = 47
        {50, false, true, true},    {60, false, true, true},   // low ledge: down and back up
        {100, false, true, false},  {395, false, true, false}, // too high to jump back
        {401, false, false, false},                            // too deep to drop
    };
    for (const Case& c : cases) {
        const Step s = step_of(c.height);
        ASSERT_GE(s.low, 0) << c.height;
        ASSERT_GE(s.high, 0) << c.height;
        EXPECT_NEAR(s.grid.cells[size_t(s.high)].y, c.height, 0.01f);
        EXPECT_EQ(has_link(s.grid, s.high, s.low, tln::nav_walk), c.walk) << c.height;
        EXPECT_EQ(has_link(s.grid, s.low, s.high, tln::nav_walk), c.walk) << c.height;
        EXPECT_EQ(has_link(s.grid, s.high, s.low, tln::nav_drop), c.drop) << c.height;
        EXPECT_EQ(has_link(s.grid, s.low, s.high, tln::nav_jump_up), c.jump_up) << c.height;
        // link_kind answers nav_walk for a pair with no link as well, as at 100 and 401, so it
        // cannot show that a link exists; has_link does that above.
        EXPECT_EQ(s.grid.link_kind(s.low, s.high), c.jump_up ? tln::nav_jump_up : tln::nav_walk);
        // One region when the floors join either way, two otherwise.
        EXPECT_EQ(s.grid.regions.size(), (c.walk || c.drop) ? 1u : 2u) << c.height;
    }
}

TEST(NavGrid, SlopesEitherSideOfTheFloorNormalLimit)
{
    for (const float normal_y : {0.6f, 0.7f, 1.0f}) {
        // The slope's tangent from its normal: 0.6 gives 0.8 / 0.6 = 1.33, 0.7 gives about 1.02,
        // and 1.0 a flat floor. The plane passes through the origin, so a cell's height must be x
        // * rise.
        const float rise = std::sqrt(1 - normal_y * normal_y) / normal_y; // per cm along x
        Mesh m;
        m.quad({-200, -200 * rise, -200}, {-200, -200 * rise, 200}, {200, 200 * rise, 200},
               {200, 200 * rise, -200});
        const tln::NavGrid g = build(m.tree());
        // 0.68 only separates the samples: 0.6 is too steep to give any cell, 0.7 is still
        // walkable.
        if (normal_y < 0.68f) {
            EXPECT_TRUE(g.cells.empty()) << normal_y;
            continue;
        }
        ASSERT_FALSE(g.cells.empty()) << normal_y;
        for (const tln::NavCell& c : g.cells)
            EXPECT_NEAR(c.y, c.x * rise, 0.05f);
        EXPECT_EQ(g.regions.size(), 1u);
    }
}

TEST(NavGrid, LowCeilingsGiveCrouchOnlyCellsOrNone)
{
    struct Case {
        float ceiling;
        size_t cells;
        uint8_t crouch_only;
    };
    // The body stands 2 cm above a flat floor: standing needs 180, crouching 143.
    const Case cases[] = {{200, 16, 0}, {181, 16, 0}, {150, 16, 1}, {144, 16, 1}, {140, 0, 0}};
    for (const Case& c : cases) {
        Mesh m;
        m.floor(0, 0, 200, 200, 0);
        m.ceiling(0, 0, 200, 200, c.ceiling);
        const tln::NavGrid g = build(m.tree());
        // The slab's top is a roof anyone could stand on; the floor below is
        // what the ceiling squeezes.
        size_t below = 0;
        for (const tln::NavCell& cell : g.cells) {
            // Tells the two levels apart by height; the lowest ceiling is at 140, far from the
            // floor at 0.
            if (std::fabs(cell.y) > 0.01f) {
                EXPECT_NEAR(cell.y, c.ceiling, 0.01f);
                continue;
            }
            ++below;
            EXPECT_EQ(cell.crouch_only, c.crouch_only) << c.ceiling;
        }
        // The count is needed beside the loop's checks, which would pass unnoticed if the floor
        // had no cells at all. A 200 cm square gives 4 x 4 = 16.
        EXPECT_EQ(below, c.cells) << c.ceiling;
    }
}

TEST(NavGrid, DiagonalsDoNotCutCorners)
{
    // Two squares that touch at one corner only.
    Mesh corner;
    corner.floor(0, 0, 100, 100, 0);
    corner.floor(100, 100, 200, 200, 0);
    const tln::NavGrid g = build(corner.tree());
    // Columns (1, 1) and (2, 2) meet at (100, 100), while the two columns beside that corner have
    // no floor.
    const int32_t a = g.cell_at({75, 0, 75});
    const int32_t b = g.cell_at({125, 0, 125});
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(g.cells[size_t(a)].region, g.cells[size_t(b)].region);
    EXPECT_FALSE(has_link(g, a, b, tln::nav_walk));
    EXPECT_EQ(g.regions.size(), 2u);

    // The same two columns with the floor filled in do get their link, so it is the empty side
    // columns that prevent it above.
    Mesh full;
    full.floor(0, 0, 200, 200, 0);
    const tln::NavGrid f = build(full.tree());
    EXPECT_TRUE(has_link(f, f.cell_at({75, 0, 75}), f.cell_at({125, 0, 125}), tln::nav_walk));
    EXPECT_TRUE(has_link(f, f.cell_at({125, 0, 75}), f.cell_at({75, 0, 125}), tln::nav_walk));
}

TEST(NavGrid, AWallBetweenColumnsBlocksTheWalk)
{
    Mesh m;
    m.floor(0, 0, 400, 100, 0);
    // A thin wall at x = 200 across the whole floor, 300 high.
    m.quad({200, 0, 0}, {200, 300, 0}, {200, 300, 100}, {200, 0, 100});
    const tln::NavGrid g = build(m.tree());
    EXPECT_EQ(g.regions.size(), 2u);
    // 8 x 2 columns: the wall stands on the boundary between the cells at x = 175 and 225, so it
    // costs no cells and only cuts the links across it.
    EXPECT_EQ(g.cells.size(), 16u);
    EXPECT_EQ(g.cells[size_t(g.cell_at({175, 0, 25}))].edge, 1);
}

TEST(NavGrid, BridgeOverAStreetKeepsBothFloorsTopDown)
{
    Mesh m;
    m.floor(0, 0, 600, 600, 0);       // street
    m.floor(0, 200, 600, 400, 300);   // bridge deck
    m.ceiling(0, 200, 600, 400, 290); // its underside
    const tln::NavGrid g = build(m.tree());
    const int32_t col = g.column_at(125, 325);
    ASSERT_GE(col, 0);
    // The difference of neighbouring entries is the number of cells in the column, stored highest
    // first: the deck, then the street.
    ASSERT_EQ(g.column_start[size_t(col) + 1] - g.column_start[size_t(col)], 2u);
    EXPECT_NEAR(g.cells[g.column_start[size_t(col)]].y, 300.0f, 0.01f);
    EXPECT_NEAR(g.cells[g.column_start[size_t(col)] + 1].y, 0.0f, 0.01f);
    const int32_t on_bridge = g.cell_at({125, 300, 325});
    const int32_t below = g.cell_at({125, 0, 325});
    EXPECT_NEAR(g.cells[size_t(on_bridge)].y, 300.0f, 0.01f);
    EXPECT_NEAR(g.cells[size_t(below)].y, 0.0f, 0.01f);
    EXPECT_EQ(g.cell_at({125, -61, 325}), -1); // every floor more than 60 cm above
    EXPECT_EQ(g.column_at(-1, 0), -1);
    // Bounds are half-open: 0 belongs to the first column, 600 is already outside.
    EXPECT_EQ(g.column_at(600, 0), -1);
    EXPECT_EQ(g.column_at(0, 0), 0);
    // The bridge's ends drop onto the street; nothing climbs 300 cm.
    const std::vector<uint8_t> from_bridge = g.reachable_from(on_bridge);
    EXPECT_EQ(from_bridge[size_t(below)], 1);
    const std::vector<uint8_t> from_street = g.reachable_from(below);
    EXPECT_EQ(from_street[size_t(on_bridge)], 0);
}

TEST(NavGrid, RadiusQueriesAndRandomCells)
{
    Mesh m;
    m.floor(0, 0, 500, 500, 0);
    m.floor(2000, 0, 2500, 500, 0); // a second region far away
    const tln::NavGrid g = build(m.tree());
    ASSERT_EQ(g.regions.size(), 2u);
    // The middle of a 10 x 10 cell floor, on the corner shared by four cells.
    const Vec3 p{250, 0, 250};
    EXPECT_TRUE(g.cells_within(p, -1, 0, 1000, 100).empty());
    // The arguments after the region (-1 for any) are the greatest number of cells, the horizontal
    // radius and the height band. The result comes nearest first.
    const std::vector<int32_t> near = g.cells_within(p, -1, 100, 100, 100);
    ASSERT_FALSE(near.empty());
    float last = -1;
    for (int32_t c : near) {
        const tln::NavCell& cell = g.cells[size_t(c)];
        // Squared and without y, since the radius is horizontal only.
        const float d = (cell.x - p.x) * (cell.x - p.x) + (cell.z - p.z) * (cell.z - p.z);
        EXPECT_LE(d, 100.0f * 100.0f);
        EXPECT_GE(d, last);
        last = d;
    }
    // The four cells around (250, 250) are equally near: the lower index first.
    EXPECT_LT(near[0], near[1]);
    EXPECT_EQ(g.cells_within(p, -1, 3, 100, 100).size(), 3u);
    // The height band and the region filter.
    EXPECT_TRUE(g.cells_within({250, 200, 250}, -1, 10, 100, 100).empty());
    const int32_t far_region = g.cells[size_t(g.cell_at({2250, 0, 250}))].region;
    EXPECT_TRUE(g.cells_within(p, far_region, 10, 100, 100).empty());
    // The radius of 3000 reaches both floors and the count exceeds either, so only the region
    // filter can bring the result down to this region's size.
    EXPECT_EQ(g.cells_within({2250, 0, 250}, far_region, 10000, 3000, 10).size(),
              g.regions[size_t(far_region)].size());
    // Far beyond what a column number can hold; such a position must yield nothing rather than be
    // converted to an index.
    EXPECT_EQ(g.cells_within({1e30f, 0, 0}, -1, 10, 100, 100).size(), 0u);
    EXPECT_EQ(g.nearest_cell(p, -1, 100, 100), near[0]);

    // Masks: the first allowed cell; an empty mask allows all.
    std::vector<uint8_t> mask(g.cells.size(), 0);
    mask[size_t(near[2])] = 1;
    EXPECT_EQ(g.nearest_allowed_cell(p, mask, 300), near[2]);
    EXPECT_EQ(g.nearest_allowed_cell(p, {}, 300), near[0]);
    EXPECT_EQ(g.nearest_allowed_cell(p, std::vector<uint8_t>(g.cells.size(), 0), 300), -1);
    EXPECT_FLOAT_EQ(g.allowed_distance(p, {}), 150.0f); // 110 + 25, at least 150
    // The target point is 110 above the cell's floor, so from y = -500 the height difference is
    // 610: sqrt(625 + 625 + 372100) + 25 is about 636, well over the minimum of 150.
    EXPECT_FLOAT_EQ(g.allowed_distance({250, -500, 250}, {}),
                    std::sqrt(25.f * 25 * 2 + 610.f * 610) + 25);
    EXPECT_EQ(g.allowed_distance({5000, 0, 5000}, {}), -1.0f);

    // A random cell stays in the given cell's region; -1 draws from region 0.
    uint64_t rng = 12345;
    for (int k = 0; k < 50; ++k) {
        const int32_t c = g.random_cell(rng, g.cell_at({2250, 0, 250}));
        EXPECT_EQ(g.cells[size_t(c)].region, far_region);
        EXPECT_EQ(g.cells[size_t(g.random_cell(rng, -1))].region, 0);
    }
    // The caller's state is the only source of chance: equal seeds give the same cell and end
    // equal, and a draw must advance the state.
    uint64_t a = 7, b = 7;
    EXPECT_EQ(g.random_cell(a, -1), g.random_cell(b, -1));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, 7u);
    // An invalid start, below zero or one past the end, gives a full-size table of zeros, so the
    // result can still be indexed by cell.
    EXPECT_EQ(g.reachable_from(-1), std::vector<uint8_t>(g.cells.size(), 0));
    EXPECT_EQ(g.reachable_from(int32_t(g.cells.size())), std::vector<uint8_t>(g.cells.size(), 0));
}

TEST(NavGrid, NoTrianglesOrEmptyBoundsGiveNoCells)
{
    eng::CollisionTree empty;
    tln::NavGrid g = build(empty);
    EXPECT_TRUE(g.cells.empty());
    EXPECT_EQ(g.stats.cells, 0u);
    EXPECT_EQ(g.stats.cell_side, 0.0f);
    // Even the build time stays zero when there is nothing to build.
    EXPECT_EQ(g.stats.build_ms, 0.0);
    EXPECT_EQ(g.cell_at({0, 0, 0}), -1);
    EXPECT_TRUE(g.cells_within({0, 0, 0}, -1, 10, 1000, 1000).empty());
    uint64_t rng = 1;
    EXPECT_EQ(g.random_cell(rng, -1), -1);
    EXPECT_EQ(g.column_at(0, 0), -1);

    Mesh m;
    m.floor(0, 0, 100, 100, 0);
    const eng::CollisionTree tree = m.tree();
    // Calls the member directly because the helper takes the tree's own bounds. Here the tree has
    // triangles but the box is inverted in y, from 0 down to -1.
    g.build(tree, tln::MoveTuning{}, {0, 0, 0}, {100, -1, 100}, 250000);
    EXPECT_TRUE(g.cells.empty());
    // A second build empties the first.
    g.build(tree, tln::MoveTuning{}, tree.bounds_min, tree.bounds_max, 250000);
    EXPECT_EQ(g.cells.size(), 4u);
    // The bounds are good this time, so the missing triangles alone must clear the four cells of
    // the build before, along with links and regions.
    g.build(empty, tln::MoveTuning{}, tree.bounds_min, tree.bounds_max, 250000);
    EXPECT_TRUE(g.cells.empty());
    EXPECT_TRUE(g.links.empty());
    EXPECT_TRUE(g.regions.empty());
}

TEST(NavGrid, BodyHelpersFollowTheTuningBlock)
{
    const tln::MoveTuning t;
    EXPECT_EQ(tln::body_height(t, {}), 178.0f);
    // With the 2 cm gap above the floor, 178 and 141 give the 180 and 143 that the ceiling test
    // relies on.
    EXPECT_EQ(tln::body_height(t, {true, 0}), 141.0f);
    EXPECT_EQ(tln::body_height(t, {true, 1}), 118.0f);
    const Vec3 half = tln::body_half_extents(t, {true, 0});
    EXPECT_EQ(half.x, 18.0f);
    // Half of the 141 crouch height.
    EXPECT_EQ(half.y, 70.5f);
    const Vec3 c = tln::body_centre(t, {1, 2, 3}, {});
    // The position is at the feet, so the centre lies half a body higher: 2 + 178 / 2 = 91, with x
    // unchanged.
    EXPECT_EQ(c.y, 91.0f);
    EXPECT_EQ(c.x, 1.0f);
}

} // namespace
