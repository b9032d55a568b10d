// The radar: the floorplan built from collision triangles (its size, shades,
// walls and what it refuses), and the round map read back from the GUI's
// background draw list (soldiers' dots, the view cone and the north letter).
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/tests/mode_hud_rig.h"
#include "client/world/world.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/tests/temp_folder.h"
#include "ui/kit/space.h"

namespace {

using tln::GameWorld;

// A level rectangle, written as two opposite corners and then its height: {0, 0, 2000, 4000, 0}
// spans x 0 to 2000 and z 0 to 4000 at y = 0.
struct Quad {
    float x0, z0, x1, z1, y;
};

// Two floor triangles covering the rectangle at height y.
void add_floor(cv::Map& map, Quad q)
{
    // Taken before the pushes, so the indices point at this floor's own vertices and several
    // floors can share one map.
    const uint32_t base = uint32_t(map.geometry.vertices.size());
    map.geometry.vertices.push_back({q.x0, q.y, q.z0});
    map.geometry.vertices.push_back({q.x1, q.y, q.z0});
    map.geometry.vertices.push_back({q.x1, q.y, q.z1});
    map.geometry.vertices.push_back({q.x0, q.y, q.z1});
    // Both triangles wind so that their computed normal points down. The tests still expect floors
    // from them, so the builder has to judge steepness by the size of n.y and not by its sign.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) map.geometry.indices.push_back(base + i);
}

// Adds one triangle at whatever tilt its corners give, which add_floor cannot do: upright walls
// and the steep slope come from here.
void add_triangle(cv::Map& map, eng::Vec3 a, eng::Vec3 b, eng::Vec3 c)
{
    const uint32_t base = uint32_t(map.geometry.vertices.size());
    map.geometry.vertices.insert(map.geometry.vertices.end(), {a, b, c});
    for (uint32_t i = 0; i < 3; ++i) map.geometry.indices.push_back(base + i);
}

// Channels in the order of the image's bytes. The defaulted comparison lets one EXPECT_EQ check
// all four at once.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// Rows follow z and columns follow x, four bytes to a texel: column 10 of row 200 in a 512 wide
// image starts at byte (200 * 512 + 10) * 4 = 409640. Nothing checks the range, so tests assert
// the image's size before reading from it.
Rgba texel(const eng::Image& image, uint32_t column, uint32_t row)
{
    const uint8_t* p = &image.pixels[(size_t(row) * image.width + column) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The world is built in SetUp because it takes the app, whose data root must first point at the
// fixture written to the temporary folder. Members are destroyed in reverse order, so the world
// goes before the app it refers to, and the folder goes last.
struct Radar : testing::Test {
    engtest::TempFolder tmp{"radar"};
    tln::App app;
    std::unique_ptr<GameWorld> w;

    void SetUp() override
    {
        ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
        ASSERT_TRUE(app.data.set_root(tmp.path));
        w = std::make_unique<GameWorld>(app);
    }
};

TEST_F(Radar, TheLongSideHas512TexelsAndTheShortSideAtLeast16)
{
    // The long side is 4000 cm in each case, so a texel is 4000 / 512 = 7.8125 cm. A depth of 1000
    // gives 128 rows; a depth of 50 would give only 6.4 and is raised to 16.
    struct Case {
        float depth;
        uint32_t width, height;
        float world_z;
    } cases[] = {
        {1000, 512, 128, 1000},
        {50, 512, 16, 125}, // 16 texels of 7.8125 cm
        {4000, 512, 512, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        cv::Map map;
        add_floor(map, {-2000, 100, 2000, 100 + c.depth, 0});
        tln::build_radar_floorplan(*w, map);
        EXPECT_EQ(w->radar_image.width, c.width);
        EXPECT_EQ(w->radar_image.height, c.height);
        EXPECT_EQ(w->radar_image.pixels.size(), size_t(c.width) * c.height * 4);
        EXPECT_FLOAT_EQ(w->radar_world_size[0], 4000);
        // The size covers the whole grid, not just the geometry: with the 16 row minimum a floor
        // 50 cm deep reports 125 cm. Scaling positions by the bare depth would stretch the
        // picture.
        EXPECT_FLOAT_EQ(w->radar_world_size[1], c.world_z);
        EXPECT_FLOAT_EQ(w->radar_origin.x, -2000);
        EXPECT_FLOAT_EQ(w->radar_origin.z, 100);
    }
}

TEST_F(Radar, WhereFloorsOverlapTheLowerOneShades)
{
    // A low floor over the left half, a floor 300 cm up over the whole map.
    cv::Map map;
    add_floor(map, {0, 0, 4000, 4000, 300});
    add_floor(map, {0, 0, 2000, 4000, 0});
    tln::build_radar_floorplan(*w, map);
    ASSERT_EQ(w->radar_image.width, 512u);
    // Red and green are the shade plus 8 and plus 10, blue is the shade itself, and alpha 205
    // marks floor. Column 10 lies near x = 82, over both floors; column 500 lies near x = 3910,
    // where only the upper one reaches.
    EXPECT_EQ(texel(w->radar_image, 10, 200), (Rgba{84, 86, 76, 205}));    // shade 76
    EXPECT_EQ(texel(w->radar_image, 500, 200), (Rgba{188, 190, 180, 205})); // shade 180

    // All floors within 50 cm: one middle shade.
    cv::Map flat;
    // The heights differ by 40 cm here, too little to spread over the shades 76 to 180, so both
    // halves get 128.
    add_floor(flat, {0, 0, 4000, 4000, 40});
    add_floor(flat, {0, 0, 2000, 4000, 0});
    tln::build_radar_floorplan(*w, flat);
    EXPECT_EQ(texel(w->radar_image, 10, 200), (Rgba{136, 138, 128, 205}));
    EXPECT_EQ(texel(w->radar_image, 500, 200), (Rgba{136, 138, 128, 205}));
}

TEST_F(Radar, WallsMarkTheirEdgesAndSlopesMarkNothing)
{
    cv::Map map;
    add_floor(map, {0, 0, 4000, 2000, 0});
    // An upright wall along z = 1000 over the floor, and one along z = 2500
    // beyond it; a loose vertex stretches the bounds to z = 3000.
    add_triangle(map, {500, 0, 1000}, {3500, 0, 1000}, {500, 300, 1000});
    add_triangle(map, {500, 0, 2500}, {3500, 0, 2500}, {500, 300, 2500});
    // No index refers to this vertex, so the bounds must come from the vertex list and not from
    // the triangles alone.
    map.geometry.vertices.push_back({0, 0, 3000});
    tln::build_radar_floorplan(*w, map);
    ASSERT_EQ(w->radar_image.height, 384u); // z 0..3000
    // Rows 128 and 320. The floor ends at row 256, so the second wall has no floor beneath it and
    // gets the fixed colour with alpha 235, while row 300, between floor and wall, stays fully
    // transparent.
    const uint32_t floor_row = uint32_t(1000 / 7.8125), wall_row = uint32_t(2500 / 7.8125);
    EXPECT_EQ(texel(w->radar_image, 200, floor_row), (Rgba{48, 50, 42, 245})); // 128 / 3 = 42
    EXPECT_EQ(texel(w->radar_image, 200, 50), (Rgba{136, 138, 128, 205}));
    EXPECT_EQ(texel(w->radar_image, 10, 50), (Rgba{136, 138, 128, 205}));
    EXPECT_EQ(texel(w->radar_image, 10, floor_row), (Rgba{136, 138, 128, 205})); // left of the wall
    EXPECT_EQ(texel(w->radar_image, 200, wall_row), (Rgba{26, 30, 24, 235}));
    EXPECT_EQ(texel(w->radar_image, 200, 300), (Rgba{0, 0, 0, 0}));

    // Steepness |n.y| / |n| of 0.4: neither floor nor wall; alone it leaves
    // no floorplan.
    cv::Map slope;
    // The normal is proportional to (0, -1000, rise). With rise about 2291 its length is 2500, and
    // 1000 / 2500 is the 0.4 wanted.
    const float rise = 1000.0f * std::sqrt(1 - 0.16f) / 0.4f;
    add_triangle(slope, {0, 0, 0}, {1000, 0, 0}, {0, rise, 1000});
    tln::build_radar_floorplan(*w, slope);
    // The same world held a 512 by 384 floorplan a moment ago, so a build that finds nothing must
    // also clear the earlier result.
    EXPECT_EQ(w->radar_image.width, 0u);
    EXPECT_TRUE(w->radar_image.pixels.empty());
    EXPECT_EQ(w->radar_world_size[0], 0.0f);
}

TEST_F(Radar, BadGeometryLeavesAGridOfAtMost512SquareOrNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A single bad triangle leaves nothing, but a bad one beside a good floor must not cost the
    // floor. In the last case each coordinate is finite while the extent of 6e38 is beyond the
    // largest float, about 3.4e38.
    struct Case {
        const char* name;
        std::vector<eng::Vec3> vertices;
        std::vector<uint32_t> indices;
        bool floorplan;
    } cases[] = {
        {"no vertices", {}, {0, 1, 2}, false},
        {"two indices", {{0, 0, 0}, {100, 0, 0}, {0, 0, 100}}, {0, 1}, false},
        {"index past the end", {{0, 0, 0}, {100, 0, 0}, {0, 0, 100}}, {0, 1, 3}, false},
        {"not a number", {{nan, 0, 0}, {100, 0, 0}, {0, 0, 100}}, {0, 1, 2}, false},
        {"infinite beside a floor",
         {{0, 0, 0}, {100, 0, 0}, {0, 0, 100}, {inf, 0, -inf}, {1, 0, 1}, {2, 0, 0}},
         {0, 1, 2, 3, 4, 5},
         true},
        {"farthest floats",
         {{-3e38f, 0, -3e38f}, {3e38f, 0, -3e38f}, {-3e38f, 0, 3e38f}},
         {0, 1, 2},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Map map;
        map.geometry.vertices = c.vertices;
        map.geometry.indices = c.indices;
        tln::build_radar_floorplan(*w, map);
        EXPECT_EQ(w->radar_image.width > 0, c.floorplan);
        EXPECT_LE(w->radar_image.width, 512u);
        EXPECT_LE(w->radar_image.height, 512u);
        // Holds for refused maps too, where width, height and pixel count are all zero.
        EXPECT_EQ(w->radar_image.pixels.size(), size_t(w->radar_image.width) * w->radar_image.height * 4);
        if (c.floorplan) {
            EXPECT_TRUE(std::isfinite(w->radar_world_size[0]));
        }
    }
}

TEST_F(Radar, AMillionTrianglesOverTheWholeMapStopAtTheBudget)
{
    cv::Map map;
    const size_t count = 1000000;
    map.geometry.vertices = {{0, 0, 0}, {40000, 0, 0}, {0, 0, 40000}, {40000, 0, 40000}};
    map.geometry.indices.reserve(count * 3);
    // Each copy covers the half of the grid where x exceeds z, about 131,000 texels, so filling
    // every one would take some 131 billion texel visits.
    for (size_t i = 0; i < count; ++i) map.geometry.indices.insert(map.geometry.indices.end(), {0u, 1u, 3u});
    tln::build_radar_floorplan(*w, map);
    ASSERT_EQ(w->radar_image.width, 512u);
    ASSERT_EQ(w->radar_image.height, 512u);
    // Column 400 is greater than row 100, so this texel lies in the covered half. All vertices are
    // at y = 0, hence the middle shade.
    EXPECT_EQ(texel(w->radar_image, 400, 100), (Rgba{136, 138, 128, 205}));
}

TEST_F(Radar, TheMissileMapsCollisionGivesAFloorplan)
{
    std::string error;
    std::optional<cv::Map> map = cv::load_map(app.data, "missile", cv::map_part_collision, &error);
    ASSERT_TRUE(map) << error;
    tln::build_radar_floorplan(*w, *map);
    ASSERT_GT(w->radar_image.width, 0u);
    EXPECT_TRUE(w->radar_image.width == 512 || w->radar_image.height == 512);
    // Counts alpha bytes only, starting at the fourth byte and stepping by one texel. Plain floor
    // has 205; wall marks have 245 or 235 and are left out.
    size_t floor = 0;
    for (size_t i = 3; i < w->radar_image.pixels.size(); i += 4) floor += w->radar_image.pixels[i] == 205;
    EXPECT_GT(floor, 0u);
}

// [SECTION] Drawing

struct Spot {
    // Stays at {0, 0} when no vertex matched, far from the radar's centre at {106, 106}.
    ImVec2 centre;
    int count;
};

// Draws the radar with a stand-alone world state and no floorplan build. The distances expected
// below follow from a radius R of 88 pixels that spans 3500 cm: a soldier 1750 cm away sits 44
// pixels from c.
struct RadarDrawing : Radar {
    modetest::HudFrame gui;
    const ImVec2 c{106, 106};
    const uint32_t red_team = tln::ui::team_colour(0).packed(1.0f);

    void SetUp() override
    {
        Radar::SetUp();
        // Without the fringe the shapes' vertices are their exact corners.
        ImGui::GetStyle().AntiAliasedFill = false;
        // Any id but zero will do, since a zero id keeps the radar from drawing. ImGui itself only
        // passes the id along in its draw commands.
        w->radar_texture.id = ImTextureID(7);
        w->radar_world_size[0] = w->radar_world_size[1] = 8000;
        w->radar_origin = {-4000, 0, -4000};
        w->own_id = 1;
        w->team = 0;
        w->alive = true;
        w->settings.mode = 1; // Team Deathmatch
        w->shown_position = {0, 0, 0};
    }
    // Returns the stored entry so that a test can set one more field in the same statement.
    // Calling it again for an id keeps the fields not set here.
    GameWorld::Soldier& soldier(uint32_t id, uint8_t team, eng::Vec3 at)
    {
        GameWorld::Soldier& s = w->soldiers[id];
        s.id = id;
        s.team = team;
        s.alive = true;
        s.position = at;
        return s;
    }
    // Draws one frame at the given time and keeps the vertices whose packed colour matches
    // exactly, alpha included. With ImGui's default packing alpha is the top byte, then blue,
    // green and red, so 0xFF283CFF is an opaque red.
    std::vector<ImDrawVert> vertices(double now, uint32_t colour)
    {
        std::vector<ImDrawVert> found;
        for (const ImDrawVert& v : gui.drawn([&] { w->draw_radar(now); }))
            if (v.col == colour) found.push_back(v);
        return found;
    }
    // The vertices of one exact colour: their mean and number.
    Spot draw(double now, uint32_t colour)
    {
        const std::vector<ImDrawVert> found = vertices(now, colour);
        Spot spot{{0, 0}, int(found.size())};
        for (const ImDrawVert& v : found) {
            spot.centre.x += v.pos.x / float(found.size());
            spot.centre.y += v.pos.y / float(found.size());
        }
        return spot;
    }
};

float distance(ImVec2 a, ImVec2 b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST_F(RadarDrawing, EnemiesShowOnlyInTheTwoSecondsAfterTheirShot)
{
    w->settings.mode = 2; // everyone for himself: a team mate is an enemy too
    soldier(5, 0, {0, 0, 1750}).last_shot_at = 100;
    struct Case {
        double now;
        uint32_t alpha; // 0: not drawn
    } cases[] = {{100.5, 255}, {101.5, 127}, {102.0, 0}, {102.5, 0}};
    // At 101.5 half a second of the two is left and alpha is half of 255, cut to 127. At exactly
    // 102.0 the dot is already gone.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.now);
        uint32_t found = 0;
        // The colour match is exact, so the alpha is found by drawing a frame for each value from
        // 1 to 255. If none matches, found stays 0, which the table uses for not drawn.
        for (uint32_t alpha = 1; alpha < 256; ++alpha)
            if (draw(k.now, (alpha << 24) | 0x283CFFu).count) found = alpha;
        EXPECT_EQ(found, k.alpha);
    }
    // Half way to the rim, straight ahead.
    const Spot dot = draw(100.5, 0xFF283CFFu);
    EXPECT_NEAR(dot.centre.x, 106, 0.5);
    EXPECT_NEAR(dot.centre.y, 106 - 44, 0.5);

    // Beyond the disc: never drawn, even when he has just fired.
    w->soldiers[5].position = {0, 0, 5000};
    EXPECT_EQ(draw(100.5, 0xFF283CFFu).count, 0);
}

TEST_F(RadarDrawing, MatesSitOnTheRimAndShowAsRingsFarAboveOrBelow)
{
    // A mate 100 cm above still counts as level, one 200 cm above or below does not. Beyond the
    // range he is held at 84 pixels, unlike an enemy, who is dropped there.
    struct Case {
        const char* name;
        eng::Vec3 at;
        float distance;
        bool ring;
    } cases[] = {
        {"near, level", {1750, 100, 0}, 44, false},
        {"far off", {9000, 0, 0}, 84, false}, // R - 4
        {"200 cm up", {1750, 200, 0}, 44, true},
        {"200 cm down", {0, -200, -1750}, 44, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // One mate at a time: with two, the mean of the vertices would fall between them.
        w->soldiers.clear();
        soldier(4, 0, k.at);
        // The ring's outline is his colour; the solid dot's fill is.
        const Spot mine = draw(50, red_team);
        ASSERT_GT(mine.count, 0);
        EXPECT_NEAR(distance(mine.centre, c), k.distance, 0.5);
        // This dark colour fills the inside of a ring and is absent from a solid dot, so its
        // presence tells the two apart.
        EXPECT_EQ(draw(50, 0xDC060A08u).count > 0, k.ring);
    }
    // Dead, hidden by the server's flag, or the player himself: nothing.
    w->soldiers.clear();
    // All three stand 100 cm away, well within range, so only their state can keep them off the
    // picture.
    soldier(4, 0, {100, 0, 0}).alive = false;
    soldier(6, 0, {100, 0, 0}).snapshots.push_back({0, {}, {}, 0, 0, 0x80});
    soldier(1, 0, {100, 0, 0});
    EXPECT_EQ(draw(50, red_team).count, 0);
}

TEST_F(RadarDrawing, TheViewConeFollowsTheFieldOfView)
{
    // The cone takes the field of view but is held between 40 and 110 degrees.
    struct Case {
        float fov, degrees;
    } cases[] = {{30, 40}, {90, 90}, {120, 110}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fov);
        app.settings.fov = k.fov;
        const std::vector<ImDrawVert> cone = vertices(50, 0x22FFFFFFu);
        ASSERT_GE(cone.size(), 3u);
        // The two far corners: the vertices farthest left and right.
        ImVec2 left = cone[0].pos, right = cone[0].pos;
        for (const ImDrawVert& v : cone) {
            if (v.pos.x < left.x) left = v.pos;
            if (v.pos.x > right.x) right = v.pos;
        }
        // Angles are measured from straight up, positive to the right; y is subtracted the other
        // way round because it grows downwards on the screen. At 90 degrees a is -45 and b is 45.
        const float a = std::atan2(left.x - c.x, c.y - left.y), b = std::atan2(right.x - c.x, c.y - right.y);
        EXPECT_NEAR((b - a) * 57.29578f, k.degrees, 0.01);
    }
}

TEST_F(RadarDrawing, NorthSitsAtTheTopAtYawZeroAndOnTheLeftAtNinety)
{
    const uint32_t north = tln::ui::palette()[10].packed(1.0f);
    // The picture turns against the view: facing +x at yaw 90, the player has north, +z, on his
    // left.
    struct Case {
        float yaw;
        ImVec2 at; // R - 9 from the centre
    } cases[] = {{0, {106, 106 - 79}}, {90, {106 - 79, 106}}, {180, {106, 106 + 79}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.yaw);
        w->yaw = k.yaw;
        const Spot letter = draw(50, north);
        ASSERT_GT(letter.count, 0);
        // The mean of the glyph's corners lies near the anchor point but need not hit it exactly,
        // hence the 3 pixels.
        EXPECT_LT(distance(letter.centre, k.at), 3.0f);
    }
}

TEST_F(RadarDrawing, NothingWithoutTheTextureOrWithABadPosition)
{
    soldier(4, 0, {100, 0, 0});
    w->radar_texture.id = ImTextureID(0);
    EXPECT_EQ(draw(50, 0xD70A100Eu).count, 0);
    w->radar_texture.id = ImTextureID(7);
    // With the texture back this colour is drawn again, which shows that the zero count above came
    // from the missing texture alone.
    ASSERT_GT(draw(50, 0xD70A100Eu).count, 0);

    // A mate at no position is kept off the picture.
    w->soldiers[4].position = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    // Ordered comparisons with NaN are false, so a range test alone may let such a position
    // through to the vertices. Leaving the mate out altogether passes as well.
    for (const ImDrawVert& v : vertices(50, red_team)) {
        EXPECT_TRUE(std::isfinite(v.pos.x));
        EXPECT_TRUE(std::isfinite(v.pos.y));
    }
}

} // namespace
