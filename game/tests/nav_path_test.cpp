// Path search over hand-made link graphs and built grids, and the path
// follower on built grids, alone and driving the movement rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/nav/nav_path.h"

namespace {

using eng::Vec3;

constexpr float pi = 3.14159265358979f;

// [SECTION] Fixtures

// A link graph without geometry, for exact path costs.
struct Graph {
    tln::NavGrid grid;
    struct Pending {
        int32_t from, to;
        uint8_t kind;
    };
    std::vector<Pending> pending;

    int32_t cell(float x, float y, float z, uint8_t crouch_only = 0, uint8_t edge = 0)
    {
        tln::NavCell c;
        c.x = x;
        c.y = y;
        c.z = z;
        c.crouch_only = crouch_only;
        c.edge = edge;
        grid.cells.push_back(c);
        return int32_t(grid.cells.size() - 1);
    }
    void link(int32_t from, int32_t to, uint8_t kind = tln::nav_walk)
    {
        pending.push_back({from, to, kind});
    }
    void both(int32_t a, int32_t b)
    {
        link(a, b);
        link(b, a);
    }
    const tln::NavGrid& done()
    {
        grid.links.clear();
        for (size_t c = 0; c < grid.cells.size(); ++c) {
            grid.cells[c].first_link = uint32_t(grid.links.size());
            uint16_t count = 0;
            for (const Pending& p : pending)
                if (p.from == int32_t(c)) {
                    grid.links.push_back({uint32_t(p.to), p.kind});
                    ++count;
                }
            grid.cells[c].link_count = count;
        }
        return grid;
    }
};

struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;

    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d)
    {
        const uint32_t base = uint32_t(vertices.size());
        vertices.insert(vertices.end(), {a, b, c, d});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    void floor(float x0, float z0, float x1, float z1, float y)
    {
        quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0});
    }
    void ceiling(float x0, float z0, float x1, float z1, float y)
    {
        quad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1});
    }
    // Vertical faces from y0 to y1 along a line of constant x or z.
    void wall_x(float x, float z0, float z1, float y0, float y1)
    {
        quad({x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1});
    }
    void wall_z(float z, float x0, float x1, float y0, float y1)
    {
        quad({x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z});
    }
    // A raised block with its top and four sides.
    void block(float x0, float z0, float x1, float z1, float height)
    {
        floor(x0, z0, x1, z1, height);
        wall_x(x0, z0, z1, 0, height);
        wall_x(x1, z0, z1, 0, height);
        wall_z(z0, x0, x1, 0, height);
        wall_z(z1, x0, x1, 0, height);
    }
};

struct World {
    eng::CollisionTree tree;
    tln::NavGrid grid;
    tln::MoveTuning tuning;

    explicit World(const Mesh& m)
    {
        tree.build(m.vertices, m.indices, {});
        grid.build(tree, tuning, tree.bounds_min, tree.bounds_max, 250000);
    }
    int32_t at(float x, float y, float z) const { return grid.cell_at({x, y, z}); }
    const tln::NavCell& cell(int32_t c) const { return grid.cells[size_t(c)]; }
    Vec3 point(int32_t c) const { return {cell(c).x, cell(c).y, cell(c).z}; }
    // The top cells of the columns along z from x0 up to x1, every 50 cm,
    // skipping columns without a floor.
    std::vector<int32_t> row(float x0, float x1, float z) const
    {
        std::vector<int32_t> out;
        for (float x = x0; x <= x1; x += 50) {
            const int32_t col = grid.column_at(x, z);
            if (col >= 0 && grid.column_start[size_t(col)] < grid.column_start[size_t(col) + 1])
                out.push_back(int32_t(grid.column_start[size_t(col)]));
        }
        return out;
    }
};

tln::MoveState standing_at(Vec3 p)
{
    tln::MoveState s;
    s.pos = p;
    s.on_ground = 1;
    return s;
}

// [SECTION] Path search

TEST(FindPath, CellsOutsideTheGridFailWithAnEmptyPath)
{
    Graph gr;
    const int32_t a = gr.cell(0, 0, 0);
    const int32_t b = gr.cell(50, 0, 0);
    gr.both(a, b);
    const tln::NavGrid& g = gr.done();
    const int32_t n = int32_t(g.cells.size());
    const struct {
        int32_t start, goal;
    } cases[] = {{-1, b}, {a, -1}, {n, a}, {a, n}, {-5, -5}, {n, n}, {INT32_MIN, a}};
    for (const auto& c : cases) {
        std::vector<int32_t> path{7, 8, 9};
        EXPECT_FALSE(g.find_path(c.start, c.goal, path)) << c.start << " " << c.goal;
        EXPECT_TRUE(path.empty());
    }
    tln::NavGrid empty;
    std::vector<int32_t> path{1};
    EXPECT_FALSE(empty.find_path(0, 0, path));
    EXPECT_TRUE(path.empty());
}

TEST(FindPath, StartEqualToGoalIsAOneCellPath)
{
    Graph gr;
    const int32_t a = gr.cell(0, 0, 0);
    gr.cell(50, 0, 0); // no links at all: the search is not even needed
    const tln::NavGrid& g = gr.done();
    std::vector<int32_t> path{4, 4};
    EXPECT_TRUE(g.find_path(a, a, path));
    EXPECT_EQ(path, std::vector<int32_t>{a});
}

// Start (0, 0, 0) and goal (200, 0, 0), joined through a middle cell on
// the straight line (200 long, carrying the extra cost under test) and
// through a plain detour cell off the line whose route is `detour` long.
TEST(FindPath, ExtraCostsChooseBetweenTwoRoutes)
{
    struct Case {
        const char* what;
        uint8_t kind; // of the start -> middle link
        uint8_t crouch_only, edge;
        float detour;
        bool straight; // the straight route wins
    };
    const Case cases[] = {
        // Drops cost 60 over their length: 260 against the detour.
        {"drop, detour 255", tln::nav_drop, 0, 0, 255, false},
        {"drop, detour 265", tln::nav_drop, 0, 0, 265, true},
        // Jumps up cost 120: 320.
        {"jump, detour 315", tln::nav_jump_up, 0, 0, 315, false},
        {"jump, detour 325", tln::nav_jump_up, 0, 0, 325, true},
        // Into a crouch-only cell x 1.8: 180 + 100.
        {"crouch, detour 275", tln::nav_walk, 1, 0, 275, false},
        {"crouch, detour 285", tln::nav_walk, 1, 0, 285, true},
        // Into an edge cell x 1.6: 160 + 100.
        {"edge, detour 255", tln::nav_walk, 0, 1, 255, false},
        {"edge, detour 265", tln::nav_walk, 0, 1, 265, true},
        // Both factors: 100 x 2.88 + 100.
        {"crouch edge, detour 385", tln::nav_walk, 1, 1, 385, false},
        {"crouch edge, detour 391", tln::nav_walk, 1, 1, 391, true},
        // A drop into a crouch cell: the 60 is added before the factor,
        // (100 + 60) x 1.8 + 100 = 388 (not 100 x 1.8 + 60 + 100 = 340).
        {"drop crouch, detour 380", tln::nav_drop, 1, 0, 380, false},
        {"drop crouch, detour 395", tln::nav_drop, 1, 0, 395, true},
        // Plain walking: the straight route is simply shorter.
        {"walk, detour 205", tln::nav_walk, 0, 0, 205, true},
    };
    for (const Case& c : cases) {
        Graph gr;
        const int32_t start = gr.cell(0, 0, 0);
        const int32_t goal = gr.cell(200, 0, 0);
        const int32_t middle = gr.cell(100, 0, 0, c.crouch_only, c.edge);
        const float half = c.detour * 0.5f;
        const int32_t side = gr.cell(100, 0, std::sqrt(half * half - 100 * 100));
        gr.link(start, middle, c.kind);
        gr.link(middle, goal);
        gr.both(start, side);
        gr.both(side, goal);
        const tln::NavGrid& g = gr.done();
        std::vector<int32_t> path;
        ASSERT_TRUE(g.find_path(start, goal, path)) << c.what;
        const std::vector<int32_t> want{start, c.straight ? middle : side, goal};
        EXPECT_EQ(path, want) << c.what;
    }
}

TEST(FindPath, OfTwoEqualRoutesTheOneWithoutCrouchingWins)
{
    for (const bool upper_low : {true, false}) {
        Graph gr;
        const int32_t start = gr.cell(0, 0, 0);
        const int32_t goal = gr.cell(200, 0, 0);
        const int32_t upper = gr.cell(100, 0, 50, upper_low ? 1 : 0);
        const int32_t lower = gr.cell(100, 0, -50, upper_low ? 0 : 1);
        gr.both(start, upper);
        gr.both(upper, goal);
        gr.both(start, lower);
        gr.both(lower, goal);
        const tln::NavGrid& g = gr.done();
        std::vector<int32_t> path;
        ASSERT_TRUE(g.find_path(start, goal, path));
        EXPECT_EQ(path, (std::vector<int32_t>{start, upper_low ? lower : upper, goal}));
    }
}

TEST(FindPath, UnreachableGoalsAndGoalsInAnotherRegionFail)
{
    // A ring of four cells with a one-way drop out of it and an island.
    Graph gr;
    const int32_t a = gr.cell(0, 0, 0);
    const int32_t b = gr.cell(50, 0, 0);
    const int32_t c = gr.cell(50, 0, 50);
    const int32_t d = gr.cell(0, 0, 50);
    const int32_t below = gr.cell(100, -100, 50);
    const int32_t island = gr.cell(500, 0, 500);
    gr.both(a, b);
    gr.both(b, c);
    gr.both(c, d);
    gr.both(d, a);
    gr.link(c, below, tln::nav_drop);
    const tln::NavGrid& g = gr.done();
    std::vector<int32_t> path;
    EXPECT_FALSE(g.find_path(a, island, path));
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(g.find_path(a, below, path));
    EXPECT_EQ(path, (std::vector<int32_t>{a, b, c, below}));
    EXPECT_FALSE(g.find_path(below, a, path)); // dropped, no way back
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(g.find_path(island, a, path));

    // On a built grid two floors apart are two regions.
    Mesh m;
    m.floor(0, 0, 500, 500, 0);
    m.floor(1000, 0, 1500, 500, 0);
    const World w(m);
    const int32_t here = w.at(25, 0, 25);
    const int32_t there = w.at(1475, 0, 475);
    ASSERT_NE(w.cell(here).region, w.cell(there).region);
    path = {1, 2};
    EXPECT_FALSE(w.grid.find_path(here, there, path));
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(w.grid.find_path(w.at(1025, 0, 25), there, path));
    EXPECT_EQ(path.back(), there);
}

TEST(FindPath, LedgesAreClimbedOnlyWhereAJumpUpLinkWasMade)
{
    for (const float height : {50.0f, 100.0f}) {
        Mesh m;
        m.floor(-300, -150, 0, 150, 0);
        m.floor(0, -150, 300, 150, height);
        m.wall_x(0, -150, 150, 0, height);
        const World w(m);
        const int32_t low = w.at(-275, 0, 25);
        const int32_t high = w.at(275, height, 25);
        ASSERT_GE(low, 0);
        ASSERT_GE(high, 0);
        std::vector<int32_t> path;
        ASSERT_TRUE(w.grid.find_path(high, low, path)) << height;
        int drops = 0;
        for (size_t k = 1; k < path.size(); ++k)
            drops += w.grid.link_kind(path[k - 1], path[k]) == tln::nav_drop;
        EXPECT_EQ(drops, 1) << height;
        const bool up = w.grid.find_path(low, high, path);
        EXPECT_EQ(up, height <= 60) << height;
        if (up) {
            int jumps = 0;
            for (size_t k = 1; k < path.size(); ++k)
                jumps += w.grid.link_kind(path[k - 1], path[k]) == tln::nav_jump_up;
            EXPECT_EQ(jumps, 1);
            EXPECT_EQ(path.front(), low);
            EXPECT_EQ(path.back(), high);
        } else {
            EXPECT_TRUE(path.empty());
        }
    }
}

TEST(FindPath, OnABuiltFloorTheLaneUnderALowCeilingIsAvoided)
{
    // A pillar in the middle of a room; the lanes either side of it are
    // alike but for a 150 cm ceiling over one of them.
    for (const bool low_north : {true, false}) {
        Mesh m;
        m.floor(0, -300, 600, 300, 0);
        m.block(200, -100, 400, 100, 300);
        const float z0 = low_north ? 100 : -300;
        const float z1 = low_north ? 300 : -100;
        m.ceiling(200, z0, 400, z1, 150);
        m.floor(200, z0, 400, z1, 160);
        const World w(m);
        const int32_t start = w.at(25, 0, 25);
        const int32_t goal = w.at(575, 0, 25);
        std::vector<int32_t> path;
        ASSERT_TRUE(w.grid.find_path(start, goal, path));
        bool crouched = false;
        bool passed_south = false;
        for (int32_t c : path) {
            crouched |= w.cell(c).crouch_only != 0;
            if (w.cell(c).x > 200 && w.cell(c).x < 400) passed_south = w.cell(c).z < 0;
        }
        EXPECT_FALSE(crouched) << low_north;
        EXPECT_EQ(passed_south, low_north);
    }
}

// [SECTION] Steering

// A flat floor 1000 x 300 and its middle row of cells at z = 125.
struct Flat {
    static Mesh mesh()
    {
        Mesh m;
        m.floor(0, 0, 1000, 250, 0);
        return m;
    }
    World w{mesh()};
    std::vector<int32_t> path = w.row(25, 975, 125);
};

TEST(Steer, ProgressCountsTheFarthestReachedOfTheNextTwelveCells)
{
    const Flat f;
    ASSERT_EQ(f.path.size(), 20u);
    struct Case {
        const char* what;
        uint64_t next;
        float x, dy, dz; // the bot, relative to the row's first cell's x
        uint64_t want;
    };
    // Cells lie 50 cm apart along the row, and 50 cm still counts: a bot
    // on a cell has reached the one after it too.
    const Case cases[] = {
        {"10 cm short of cell 5, 3 and 4 never reached", 1, 240, 0, 0, 6},
        {"on cell 5: cell 6 lies exactly 50 cm on", 1, 250, 0, 0, 7},
        {"on cell 12, the last looked at", 1, 600, 0, 0, 13},
        {"on cell 13, cell 12 counts", 1, 650, 0, 0, 13},
        {"on cell 14, beyond the twelve", 1, 700, 0, 0, 1},
        {"on cell 2 when already past it", 4, 100, 0, 0, 4},
        {"50 cm beside cell 5", 1, 250, 0, 50, 6},
        {"51 cm beside cell 5", 1, 250, 0, 51, 1},
        {"70 cm above, short of cell 5", 1, 240, 70, 0, 6},
        {"71 cm above, short of cell 5", 1, 240, 71, 0, 1},
        {"71 cm below, short of cell 5", 1, 240, -71, 0, 1},
    };
    for (const Case& c : cases) {
        tln::PathFollower pf;
        pf.set_path(std::vector<int32_t>(f.path));
        pf.next = c.next;
        const tln::MoveState s = standing_at({25 + c.x, c.dy, 125 + c.dz});
        tln::MoveInput in;
        EXPECT_TRUE(pf.steer(f.w.grid, f.w.tree, f.w.tuning, s, in, false)) << c.what;
        EXPECT_EQ(pf.next, c.want) << c.what;
    }

    // Along a diagonal the cells lie 71 cm apart: standing on cell 5 of 20
    // gives exactly 6.
    Mesh m;
    m.floor(0, 0, 1000, 1000, 0);
    const World w(m);
    std::vector<int32_t> diagonal;
    for (int k = 0; k < 20; ++k)
        diagonal.push_back(w.at(25 + 50.0f * float(k), 0, 25 + 50.0f * float(k)));
    tln::PathFollower pf;
    pf.set_path(std::move(diagonal));
    tln::MoveInput in;
    ASSERT_TRUE(pf.steer(w.grid, w.tree, w.tuning, standing_at({275, 0, 275}), in, false));
    EXPECT_EQ(pf.next, 6u);
}

TEST(Steer, AFinishedOrEmptyPathStopsTheBot)
{
    const Flat f;
    struct Case {
        const char* what;
        std::vector<int32_t> path;
        uint64_t next;
        Vec3 at;
    };
    const Case cases[] = {
        {"empty", {}, 0, {25, 0, 125}},
        {"one cell: start is goal", {f.path[3]}, 1, {500, 0, 125}},
        {"standing on the goal", f.path, 15, {975, 0, 125}},
    };
    for (const Case& c : cases) {
        tln::PathFollower pf;
        pf.set_path(std::vector<int32_t>(c.path));
        EXPECT_EQ(pf.next, c.path.empty() ? 0u : 1u);
        EXPECT_EQ(pf.look_ahead, pf.next);
        EXPECT_EQ(pf.recheck_count, tln::path_recheck_now);
        pf.next = c.next;
        tln::MoveInput in;
        in.move[0] = in.move[1] = 1;
        in.buttons = tln::move_jump | tln::move_crouch | tln::move_walk;
        EXPECT_FALSE(pf.steer(f.w.grid, f.w.tree, f.w.tuning, standing_at(c.at), in, false))
            << c.what;
        EXPECT_EQ(in.move[0], 0.0f) << c.what;
        EXPECT_EQ(in.move[1], 0.0f) << c.what;
        EXPECT_EQ(in.buttons, tln::move_walk) << c.what; // other buttons are not its own
        EXPECT_EQ(pf.next, c.path.size()) << c.what;
    }
}

TEST(Steer, WalksTowardTheLookAheadCellRelativeToTheView)
{
    const Flat f;
    struct Case {
        float yaw;
        bool turn_now;
        float forward, side;
    };
    // The look-ahead lies along +x: yaw 90.
    const Case cases[] = {
        {90, false, 1, 0},   {0, false, 0, 1}, {180, false, 0, -1},
        {-90, false, -1, 0}, {0, true, 1, 0},  {450, false, 1, 0},
    };
    for (const Case& c : cases) {
        tln::PathFollower pf;
        pf.set_path(std::vector<int32_t>(f.path));
        tln::MoveInput in;
        in.yaw = c.yaw;
        ASSERT_TRUE(
            pf.steer(f.w.grid, f.w.tree, f.w.tuning, standing_at({25, 0, 125}), in, c.turn_now));
        EXPECT_NEAR(pf.desired_yaw, 90.0f, 1e-4f) << c.yaw;
        EXPECT_EQ(in.yaw, c.turn_now ? 90.0f : c.yaw);
        EXPECT_NEAR(in.move[0], c.forward, 1e-5f) << c.yaw;
        EXPECT_NEAR(in.move[1], c.side, 1e-5f) << c.yaw;
    }
    // Standing on the look-ahead cell's centre keeps the view's yaw.
    tln::PathFollower pf;
    pf.set_path(std::vector<int32_t>(f.path));
    pf.look_ahead = 3;
    pf.recheck_count = 0;
    tln::MoveInput in;
    in.yaw = 33;
    ASSERT_TRUE(
        pf.steer(f.w.grid, f.w.tree, f.w.tuning, standing_at(f.w.point(f.path[3])), in, false));
    EXPECT_EQ(pf.next, 5u);
    // Standing on cell 3 moved next past the look-ahead: recomputed from 5.
    EXPECT_EQ(pf.look_ahead, 13u);
}

TEST(Steer, LookAheadStopsAtWallsHolesDropsHeightAndEightCells)
{
    struct Case {
        const char* what;
        Mesh mesh;
        uint64_t want; // the look-ahead index, the bot on cell 0
    };
    auto flat = [] {
        Mesh m;
        m.floor(0, 0, 1000, 250, 0);
        return m;
    };
    Mesh wall = flat();
    wall.wall_x(250, 0, 250, 0, 100); // knee high: the walk box hits its top
    Mesh hole;
    hole.floor(0, 0, 250, 250, 0);
    hole.floor(400, 0, 1000, 250, 0);
    Mesh drop;
    drop.floor(0, 0, 250, 250, 100);
    drop.wall_x(250, 0, 250, 0, 100);
    drop.floor(250, 0, 1000, 250, 0);
    Mesh ramp; // 0.8 up per cm: cell k lies 40 k above cell 0
    ramp.quad({0, 0, 0}, {0, 0, 250}, {1000, 800, 250}, {1000, 800, 0});
    const Case cases[] = {
        {"open floor: at most 8 cells on", flat(), 10},
        {"a knee-high wall after cell 4", wall, 4},
        {"a hole after cell 4", hole, 4},
        {"a drop after cell 4", drop, 4},
        {"a ramp: cell 6 is 240 cm up", ramp, 5},
    };
    for (const Case& c : cases) {
        const World w(c.mesh);
        const std::vector<int32_t> path = w.row(25, 975, 125);
        ASSERT_GE(path.size(), 10u) << c.what;
        tln::PathFollower pf;
        pf.set_path(std::vector<int32_t>(path));
        tln::MoveInput in;
        ASSERT_TRUE(pf.steer(w.grid, w.tree, w.tuning, standing_at(w.point(path[0])), in, false))
            << c.what;
        EXPECT_EQ(pf.next, 2u) << c.what; // cell 1 lies 50 cm on
        EXPECT_EQ(pf.look_ahead, c.want) << c.what;
    }
    // A path of five cells looks at most to its last.
    const Flat f;
    tln::PathFollower pf;
    pf.set_path(std::vector<int32_t>(f.path.begin(), f.path.begin() + 5));
    tln::MoveInput in;
    ASSERT_TRUE(pf.steer(f.w.grid, f.w.tree, f.w.tuning, standing_at({25, 0, 125}), in, false));
    EXPECT_EQ(pf.look_ahead, 4u);
}

TEST(Steer, LookAheadIsRecomputedEveryEighthSteerOrOnceItIsPassed)
{
    const Flat f;
    tln::PathFollower pf;
    pf.set_path(std::vector<int32_t>(f.path));
    tln::MoveInput in;
    const tln::MoveState start = standing_at({25, 0, 125});
    ASSERT_TRUE(pf.steer(f.w.grid, f.w.tree, f.w.tuning, start, in, false));
    ASSERT_EQ(pf.next, 2u);
    ASSERT_EQ(pf.look_ahead, 10u);
    // On cell 3 now: next is 5 and the look-ahead 10 still ahead of it, so
    // it stays until the eighth steer after the last recompute.
    const tln::MoveState on3 = standing_at(f.w.point(f.path[3]));
    for (int k = 2; k <= 8; ++k) {
        ASSERT_TRUE(pf.steer(f.w.grid, f.w.tree, f.w.tuning, on3, in, false));
        EXPECT_EQ(pf.look_ahead, 10u) << k;
        EXPECT_EQ(pf.recheck_count, k - 1);
    }
    ASSERT_TRUE(pf.steer(f.w.grid, f.w.tree, f.w.tuning, on3, in, false));
    EXPECT_EQ(pf.look_ahead, 13u);
    EXPECT_EQ(pf.recheck_count, 0);
    // Passing the look-ahead recomputes it at once.
    ASSERT_TRUE(pf.steer(f.w.grid, f.w.tree, f.w.tuning, on3, in, false));
    EXPECT_EQ(pf.recheck_count, 1);
    ASSERT_TRUE(
        pf.steer(f.w.grid, f.w.tree, f.w.tuning, standing_at(f.w.point(f.path[13])), in, false));
    EXPECT_EQ(pf.next, 15u);
    EXPECT_EQ(pf.look_ahead, 19u);
    EXPECT_EQ(pf.recheck_count, 0);
}

TEST(Steer, BackOffRetreatsDiagonallyForThirtyTwoStepsWithOneJump)
{
    struct Case {
        bool left;
        bool on_ground;
        float degrees; // off the direction of the path
    };
    const Case cases[] = {{false, true, 120}, {true, true, 240}, {false, false, 120}};
    for (const Case& c : cases) {
        Flat f;
        // Cell 1 is crouch-only: crouch while on the path, not while backing off.
        f.w.grid.cells[size_t(f.path[1])].crouch_only = 1;
        tln::PathFollower pf;
        pf.set_path(std::vector<int32_t>(f.path));
        pf.start_backoff(c.left);
        EXPECT_EQ(pf.backoff_steps, 32);
        EXPECT_EQ(pf.backoff_side, c.left ? -1.0f : 1.0f);
        tln::MoveState s = standing_at({25, 0, 125});
        s.on_ground = c.on_ground;
        const float a = c.degrees * pi / 180;
        int jumps = 0;
        for (int step = 1; step <= 32; ++step) {
            tln::MoveInput in;
            in.yaw = 90; // facing along the path
            ASSERT_TRUE(pf.steer(f.w.grid, f.w.tree, f.w.tuning, s, in, false));
            EXPECT_NEAR(in.move[0], std::cos(a), 1e-5f) << step;
            EXPECT_NEAR(in.move[1], std::sin(a), 1e-5f) << step;
            EXPECT_EQ(pf.backoff_steps, 32 - step);
            EXPECT_EQ(in.buttons & tln::move_crouch, step == 32 ? tln::move_crouch : 0) << step;
            if (in.buttons & tln::move_jump) {
                ++jumps;
                EXPECT_EQ(step, 12);
            }
        }
        EXPECT_EQ(jumps, c.on_ground ? 1 : 0);
        EXPECT_EQ(pf.recheck_count, tln::path_recheck_now);
        // The steer after the last recomputes the look-ahead and walks on.
        tln::MoveInput in;
        in.yaw = 90;
        ASSERT_TRUE(pf.steer(f.w.grid, f.w.tree, f.w.tuning, s, in, false));
        EXPECT_EQ(pf.recheck_count, 0);
        EXPECT_NEAR(in.move[0], 1.0f, 1e-5f);
        EXPECT_EQ(in.buttons & tln::move_crouch, tln::move_crouch);
    }
}

TEST(Steer, CrouchNearCrouchOnlyCellsAndJumpUpLinksWithin90cm)
{
    {
        Flat f;
        struct Case {
            bool before, at; // crouch-only: path cell next - 1, path cell next
            bool crouch;
        };
        const Case cases[] = {
            {false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
        for (const Case& c : cases) {
            tln::NavGrid g = f.w.grid;
            g.cells[size_t(f.path[5])].crouch_only = c.before;
            g.cells[size_t(f.path[6])].crouch_only = c.at;
            tln::PathFollower pf;
            pf.set_path(std::vector<int32_t>(f.path));
            tln::MoveInput in;
            ASSERT_TRUE(
                pf.steer(g, f.w.tree, f.w.tuning, standing_at(f.w.point(f.path[4])), in, false));
            ASSERT_EQ(pf.next, 6u);
            EXPECT_EQ((in.buttons & tln::move_crouch) != 0, c.crouch) << c.before << c.at;
        }
        // With next at 0 the cell before is the first one.
        tln::NavGrid g = f.w.grid;
        g.cells[size_t(f.path[0])].crouch_only = 1;
        tln::PathFollower pf;
        pf.set_path(std::vector<int32_t>(f.path));
        pf.next = 0;
        tln::MoveInput in;
        ASSERT_TRUE(pf.steer(g, f.w.tree, f.w.tuning, standing_at({-500, 0, 125}), in, false));
        EXPECT_EQ(pf.next, 0u);
        EXPECT_NE(in.buttons & tln::move_crouch, 0);
    }

    // A 50 cm ledge at x = 0: the jump-up link from the lower cell at
    // x = -25 to the upper one at x = 25.
    Mesh m;
    m.floor(-300, -150, 0, 150, 0);
    m.floor(0, -150, 300, 150, 50);
    m.wall_x(0, -150, 150, 0, 50);
    const World w(m);
    const int32_t low = w.at(-25, 0, 25);
    const int32_t high = w.at(25, 50, 25);
    ASSERT_EQ(w.grid.link_kind(low, high), tln::nav_jump_up);
    struct Case {
        float distance; // horizontally from the upper cell
        bool on_ground;
        bool jump;
    };
    const Case cases[] = {{60, true, true},
                          {89.9f, true, true},
                          {90, true, false},
                          {95, true, false},
                          {60, false, false}};
    for (const Case& c : cases) {
        tln::PathFollower pf;
        pf.set_path({low, high});
        tln::MoveState s = standing_at({25 - c.distance, 0, 25});
        s.on_ground = c.on_ground;
        tln::MoveInput in;
        ASSERT_TRUE(pf.steer(w.grid, w.tree, w.tuning, s, in, false));
        EXPECT_EQ((in.buttons & tln::move_jump) != 0, c.jump) << c.distance << c.on_ground;
    }
}

TEST(Steer, APathNamingCellsTheGridLacksIsDropped)
{
    const Flat f;
    tln::PathFollower pf;
    pf.set_path({f.path[0], f.path[1], int32_t(f.w.grid.cells.size()), f.path[3]});
    tln::MoveInput in;
    EXPECT_FALSE(pf.steer(f.w.grid, f.w.tree, f.w.tuning, standing_at({25, 0, 125}), in, false));
    EXPECT_TRUE(pf.path.empty());
    EXPECT_EQ(pf.next, 0u);
    EXPECT_EQ(in.move[0], 0.0f);
}

// [SECTION] Steering the movement rules along real paths

// A 20 m course: a ramp up to a 100 cm ledge, a 50 cm block, and a wall
// across the north whose only way through is a crouch tunnel.
Mesh course()
{
    Mesh m;
    m.floor(-1000, -1000, 1000, 1000, 0);
    m.quad({300, 0, -900}, {300, 0, -700}, {500, 100, -700}, {500, 100, -900});
    m.floor(500, -900, 700, -700, 100);
    m.wall_x(700, -900, -700, 0, 100);
    m.wall_z(-900, 500, 700, 0, 100);
    m.wall_z(-700, 500, 700, 0, 100);
    m.block(-700, -900, -500, -700, 50);
    m.wall_z(700, -1000, -100, 0, 300);
    m.wall_z(700, 100, 1000, 0, 300);
    m.wall_x(-100, 600, 800, 0, 300);
    m.wall_x(100, 600, 800, 0, 300);
    m.ceiling(-100, 600, 100, 800, 150);
    m.floor(-100, 600, 100, 800, 160);
    return m;
}

struct Walk {
    bool finished = false;
    bool crouched = false;
    bool jumped = false;
    bool inside_wall = false;
    double seconds = 0;
    Vec3 end;
};

// Steers and steps one bot along its path until it is done or `limit` s
// have passed, at the bots' 30 steps a second.
Walk walk(const World& w, tln::PathFollower& pf, tln::MoveState& s, double limit = 20)
{
    Walk out;
    const float dt = 1.0f / 30;
    for (int step = 0; step * dt < limit; ++step) {
        tln::MoveInput in;
        in.yaw = pf.desired_yaw;
        if (!pf.steer(w.grid, w.tree, w.tuning, s, in, true)) {
            out.finished = true;
            break;
        }
        out.crouched |= (in.buttons & tln::move_crouch) != 0;
        out.jumped |= tln::Movement::step(s, in, w.tuning, w.tree, dt, 1).jumped;
        // The body, a centimetre smaller all round, never overlaps the map.
        const float h = s.crouching ? w.tuning.crouch_height : w.tuning.stand_height;
        out.inside_wall |= w.tree.overlap({s.pos.x, s.pos.y + h * 0.5f, s.pos.z},
                                          {w.tuning.radius - 1, h * 0.5f - 1, w.tuning.radius - 1});
        out.seconds = (step + 1) * dt;
    }
    out.end = s.pos;
    return out;
}

TEST(Steer, BotsWalkRealPathsWithTheMovementRules)
{
    const World w(course());
    struct Case {
        const char* what;
        Vec3 from, to;
        bool crouch, jump;
    };
    const Case cases[] = {
        {"up the ramp onto the ledge", {100, 0, -800}, {650, 100, -800}, false, false},
        {"off the ledge", {650, 100, -800}, {900, 0, -800}, false, false},
        {"up onto the low block", {-300, 0, -800}, {-600, 50, -800}, false, true},
        {"through the tunnel", {0, 0, 400}, {0, 0, 950}, true, false},
        {"from the ledge to the block", {650, 100, -800}, {-600, 50, -800}, false, true},
        {"from the block through the tunnel", {-600, 50, -800}, {0, 0, 950}, true, false},
    };
    for (const Case& c : cases) {
        const int32_t start = w.grid.cell_at(c.from);
        const int32_t goal = w.grid.cell_at(c.to);
        ASSERT_GE(start, 0) << c.what;
        ASSERT_GE(goal, 0) << c.what;
        std::vector<int32_t> path;
        ASSERT_TRUE(w.grid.find_path(start, goal, path)) << c.what;
        tln::PathFollower pf;
        pf.set_path(std::move(path));
        tln::MoveState s = standing_at(tln::ground_below(w.tuning, w.tree, w.point(start)));
        const Walk r = walk(w, pf, s);
        EXPECT_TRUE(r.finished) << c.what << " stopped at " << r.end.x << " " << r.end.y << " "
                                << r.end.z;
        const tln::NavCell& g = w.cell(goal);
        EXPECT_LE((g.x - r.end.x) * (g.x - r.end.x) + (g.z - r.end.z) * (g.z - r.end.z), 2500)
            << c.what;
        EXPECT_LE(std::fabs(r.end.y - g.y), 70.0f) << c.what; // in mid-air off a ledge, maybe
        EXPECT_EQ(r.crouched, c.crouch) << c.what;
        if (c.jump) {
            EXPECT_TRUE(r.jumped) << c.what;
        }
        EXPECT_FALSE(r.inside_wall) << c.what;
    }
}

TEST(Steer, ABotStuckAgainstAWallBacksOffAndJumps)
{
    // A path that runs straight through a wall (cells on both sides, no
    // link between them): the bot walks into the wall and stays there.
    Mesh m;
    m.floor(-1000, -2000, 1000, 2000, 0);
    m.wall_x(500, -2000, 2000, 0, 300);
    const World w(m);
    std::vector<int32_t> path = w.row(325, 675, 25);
    ASSERT_GE(path.size(), 8u);
    tln::PathFollower pf;
    pf.set_path(std::move(path));
    tln::MoveState s = standing_at(tln::ground_below(w.tuning, w.tree, {325, 0, 25}));
    const Walk pinned = walk(w, pf, s, 3);
    EXPECT_FALSE(pinned.finished);
    EXPECT_FALSE(pinned.inside_wall);
    EXPECT_NEAR(s.pos.x, 500 - w.tuning.radius, 1.0f); // against the wall
    const Vec3 at_wall = s.pos;

    // Backing off 120 degrees from the way to the cells behind the wall,
    // with one jump on the twelfth step.
    pf.start_backoff(false);
    const float dt = 1.0f / 30;
    int jumped_at = 0;
    for (int step = 1; step <= 32; ++step) {
        tln::MoveInput in;
        in.yaw = pf.desired_yaw;
        ASSERT_TRUE(pf.steer(w.grid, w.tree, w.tuning, s, in, false));
        if (tln::Movement::step(s, in, w.tuning, w.tree, dt, 1).jumped) jumped_at = step;
    }
    EXPECT_EQ(jumped_at, 12);
    const float moved = std::sqrt((s.pos.x - at_wall.x) * (s.pos.x - at_wall.x) +
                                  (s.pos.z - at_wall.z) * (s.pos.z - at_wall.z));
    // The back-off turns with the way to the path: the bot slides along
    // the wall toward -z rather than straight back.
    EXPECT_GT(moved, 60.0f); // more than the brain's stuck distance
    EXPECT_LT(s.pos.z, at_wall.z - 60);
    EXPECT_EQ(pf.backoff_steps, 0);
    // Afterwards it heads for the cells behind the wall again.
    tln::MoveInput in;
    ASSERT_TRUE(pf.steer(w.grid, w.tree, w.tuning, s, in, true));
    EXPECT_GT(pf.desired_yaw, 0.0f);
    EXPECT_LT(pf.desired_yaw, 90.0f);
    EXPECT_NEAR(in.move[0], 1.0f, 1e-5f);
}

} // namespace
