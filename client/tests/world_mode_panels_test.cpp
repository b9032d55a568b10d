// The objective panels, markers and radar marks on the GUI's draw lists:
// what each mode state draws (colours, places), and two of them read back
// as pixels through the software rasteriser.
#include <gtest/gtest.h>

#include <imgui.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/tests/mode_hud_rig.h"
#include "client/tests/world_play_rig.h"
#include "gui/draw/image.h"
#include "gui/draw/raster.h"
#include "ui/kit/space.h"

using tln::GameWorld;
using modetest::colour_bounds;
using modetest::has_colour;

namespace {

uint32_t palette(int n) { return tln::ui::palette()[size_t(n)].packed(1.0f); }

// Leaves side, index and player at the struct's defaults; a test that needs them sets them on the
// returned copy.
GameWorld::ModeObjective objective(uint8_t kind, uint8_t state, eng::Vec3 at = {}, float progress = 0,
                                   float time_left = 0)
{
    GameWorld::ModeObjective o;
    o.kind = kind;
    o.state = state;
    o.position = at;
    o.progress = progress;
    o.time_left = time_left;
    return o;
}

struct ModePanels : testing::Test {
    playtest::Rig r;
    modetest::HudFrame gui;

    void SetUp() override
    {
        // With yaw and pitch at 0 the eye, 150 cm up, looks level along +z, so a point at z = 1000
        // lies ahead and one at z = -1000 behind. The fields are set before Camera::update, which
        // works from them; 16:9 matches the 1600 by 900 screen on which the expected places are
        // counted.
        r.w.settings.mode = 0;
        r.w.camera.eye = {0, 150, 0};
        r.w.camera.yaw = 0;
        r.w.camera.pitch = 0;
        tln::Camera::update(r.w.camera, 16.0f / 9.0f);
    }
    // The caller gives the clock, so blinking and fading depend on the number passed in and not on
    // when the test runs.
    std::vector<ImDrawVert> top(double now)
    {
        return gui.drawn([&] { r.w.draw_objective_progress(now); });
    }
    std::vector<ImDrawVert> markers()
    {
        return gui.drawn([&] { r.w.draw_objective_markers(); });
    }
    // The background list of one frame of the top panel, rasterised.
    TlnGui::TlnImage top_pixels(double now)
    {
        TlnGui::TlnImage image;
        image.Resize(1600, 900, 0);
        // Opens its own frame because the rasteriser needs the background list itself. The list is
        // read before EndFrame, while it holds this frame's drawing. The image starts at 0, so a
        // pixel nothing touched keeps alpha 0.
        ImGui::NewFrame();
        r.w.draw_objective_progress(now);
        TlnGui::RasterizeOptions options;
        TlnGui::RasterizeDrawList(ImGui::GetBackgroundDrawList(), image, {0, 0}, options, 1.0f);
        ImGui::EndFrame();
        return image;
    }
};

TEST_F(ModePanels, TopPanelByModeState)
{
    struct Case {
        const char* what;
        uint8_t mode;
        std::vector<GameWorld::ModeObjective> objectives;
        // The fraction of the second picks the blink's phase: 100.1 is inside the first quarter
        // (amber), 100.3 is past it (red). The case names round the time left up: 9.5 is the 10
        // that blinks, 10.5 the 11 that doesn't.
        double now;
        std::vector<uint32_t> present, absent;
    } const cases[] = {
        {"a bomb at 10 s blinks amber in the first quarter second", 0,
         {objective(1, 2, {}, 0, 9.5f)}, 100.1, {palette(19)}, {palette(15)}},
        {"and red in the second", 0, {objective(1, 2, {}, 0, 9.5f)}, 100.3, {palette(15)}, {palette(19)}},
        {"a bomb at 11 s stays red", 0, {objective(1, 2, {}, 0, 10.5f)}, 100.1, {palette(15)}, {palette(19)}},
        {"a bomb made safe also shows the blue bar", 0, {objective(1, 3, {}, 0.5f, 20)}, 100.3,
         {palette(15), palette(16)}, {}},
        {"a console bar wants its flag and progress", 9,
         {objective(4, 0, {}, 0.5f)}, 100, {}, {palette(15)}},
        {"a girl being rescued", 0, [] {
             auto o = objective(7, 0, {}, 0.5f);
             o.player = 9;
             return std::vector{o};
         }(), 100, {palette(9)}, {}},
        {"an unknown kind draws nothing", 7, {objective(42, 1, {}, 0.5f, 5)}, 100, {}, {palette(15), palette(9)}},
        {"strongholds in their owners' colours", 11, [] {
             auto a = objective(5, 0), b = objective(5, 0), c = objective(5, 0);
             a.side = 0, b.side = 1, c.side = 2;
             // One player value for all three, so the colours can differ only through side: 0
             // gives palette 15, 1 gives palette 16, and 2, neither side, the grey 0xFF8C9696.
             a.player = b.player = c.player = 2;
             return std::vector{a, b, c};
         }(), 100, {palette(15), palette(16), 0xFF8C9696u}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.w.settings.mode = c.mode;
        r.w.objectives = c.objectives;
        const std::vector<ImDrawVert> v = top(c.now);
        for (uint32_t colour : c.present) EXPECT_TRUE(has_colour(v, colour)) << std::hex << colour;
        for (uint32_t colour : c.absent) EXPECT_FALSE(has_colour(v, colour)) << std::hex << colour;
    }
}

// The goal line (palette 11, with its shadow) while there is a goal; the
// result page has the middle once the match is over.
TEST_F(ModePanels, NoGoalLineOnceTheMatchIsOver)
{
    r.w.settings.mode = 4; // Captain Mode: "Bring down their captain"
    // With no goal text the panel would lack the goal colour anyway, and the last check would pass
    // for the wrong reason.
    ASSERT_FALSE(r.w.mode_goal_text().empty());
    EXPECT_TRUE(has_colour(top(100), palette(11)));
    r.w.match_over = true;
    EXPECT_FALSE(has_colour(top(100), palette(11)));
}

TEST_F(ModePanels, TwoBarsStackThirtyFourApart)
{
    auto a = objective(1, 1, {}, 1.0f), b = objective(1, 1, {}, 1.0f);
    a.index = 0, b.index = 1;
    r.w.objectives = {a, b};
    // Team Battle without a map: the goal line, then the bars from y = 88.
    const ImVec4 fill = colour_bounds(top(100), palette(15));
    // colour_bounds gives the left and top edges in x and y, the right and bottom in z and w. The
    // first fill runs from 90 to 100 and the second, 34 lower, from 124 to 134, so the box round
    // both is 90 to 134 high and 672 to 928 wide.
    EXPECT_FLOAT_EQ(fill.y, 88 + 2);
    EXPECT_FLOAT_EQ(fill.w, 88 + 34 + 12);
    EXPECT_FLOAT_EQ(fill.x, 800 - 128);
    EXPECT_FLOAT_EQ(fill.z, 800 + 128);
    // Read back: both fills red, the gap between them clear.
    const TlnGui::TlnImage image = top_pixels(100);
    const auto at = [&](int x, int y) { return image.Pixels[y * image.Width + x]; };
    // Row 95 lies in the first fill, row 129 in the second and row 112 between them; x = 700 is 28
    // inside the left edge at 672.
    EXPECT_EQ(at(700, 95), palette(15));
    EXPECT_EQ(at(700, 95 + 34), palette(15));
    EXPECT_EQ(at(700, 112) >> 24, 0u);
}

TEST_F(ModePanels, BombCountdownBlinksInPixels)
{
    r.w.objectives = {objective(1, 2, {}, 0, 10.0f)};
    // The countdown text's pixels: amber in the blink, never at 11 s.
    const auto count = [&](const TlnGui::TlnImage& image, uint32_t colour) {
        int n = 0;
        // The mask drops the alpha byte, so a part-transparent glyph pixel of the right colour
        // counts too. The checks ask for more than 10 pixels because an exact number would hang on
        // the font.
        for (int y = 88; y < 124; ++y)
            for (int x = 760; x < 860; ++x) n += (image.Pixels[y * image.Width + x] & 0x00FFFFFFu) == (colour & 0x00FFFFFFu);
        return n;
    };
    const TlnGui::TlnImage blink = top_pixels(100.1);
    EXPECT_GT(count(blink, palette(19)), 10);
    EXPECT_EQ(count(blink, palette(15)), 0);
    // Only the time left changes. The clock stays at 100.1, in the amber phase, so the red text
    // comes from the 11 seconds alone.
    r.w.objectives[0].time_left = 11.0f;
    const TlnGui::TlnImage steady = top_pixels(100.1);
    EXPECT_EQ(count(steady, palette(19)), 0);
    EXPECT_GT(count(steady, palette(15)), 10);
}

TEST_F(ModePanels, FeedLinesFadeInTheirSixthSecond)
{
    r.w.settings.mode = 7; // no goal line
    const uint32_t green = palette(17);
    // Alpha falls from 255 to 0 between ages 5 and 6 and is cut to a whole number: 5.5 leaves
    // 127.5, so 127, and 5.75 leaves 63.75, so 63.
    struct Case {
        double age;
        int alpha; // -1: not drawn
    } const cases[] = {{1.0, 255}, {5.5, 127}, {5.75, 63}, {6.01, -1}};
    for (const Case& c : cases) {
        r.w.event_lines = {{"Supply: Ammunition", green, 100.0 - c.age}};
        const std::vector<ImDrawVert> v = top(100.0);
        const uint32_t coloured = (green & 0x00FFFFFFu) | (uint32_t(c.alpha) << 24);
        if (c.alpha < 0) {
            // The whole list can be expected empty because this mode has no goal line and the test
            // sets no objectives: the feed line was all there was to draw.
            EXPECT_TRUE(v.empty()) << c.age;
        } else {
            EXPECT_TRUE(has_colour(v, coloured)) << c.age;
        }
    }
}

TEST_F(ModePanels, RageMeterOfTeamSlayer)
{
    r.w.settings.mode = 8;
    r.w.rage_points = 3;
    r.w.mode_players = {{7, 0, 0, 0, 0x04}};
    std::vector<ImDrawVert> v = top(100);
    EXPECT_EQ(colour_bounds(v, 0xFF1E3CE6u).z, 24 + 190);
    // With bit 0x04 cleared the meter has another colour and its width follows the points: 1 of 3
    // fills 190 / 3 = 63.33, ending at x = 87.33.
    r.w.mode_players = {{7, 0, 0, 0, 0}};
    r.w.rage_points = 1;
    v = top(100);
    EXPECT_NEAR(colour_bounds(v, 0xE6192896u).z, 24 + 190.0f / 3, 0.01f);
    EXPECT_EQ(colour_bounds(v, 0xE6192896u).w, 900 - 158 + 10);
    r.w.alive = false;
    EXPECT_FALSE(has_colour(top(100), 0xC8282828u));
}

TEST_F(ModePanels, MarkersByKindDistanceAndRole)
{
    const eng::Vec3 ahead{0, 0, 1000};
    // Points at y = 150 are level with the eye, so their z is the distance itself and the limits
    // can be tested to the centimetre. The shared point ahead is about 1011 cm away, inside both
    // limits.
    struct Case {
        const char* what;
        GameWorld::ModeObjective o;
        uint8_t role;
        uint32_t colour; // 0: nothing drawn
    } const cases[] = {
        {"supply at 1799 cm", objective(6, 1, {0, 150, 1799}), 0, palette(17)},
        {"supply at 1800 cm", objective(6, 1, {0, 150, 1800}), 0, 0},
        {"no supply for an undead", objective(6, 1, ahead), 3, 0},
        {"the girl calls for help", objective(7, 0, ahead), 0, palette(17)},
        {"ammunition at 1199 cm", objective(9, 0, {0, 150, 1199}), 0, palette(13)},
        {"ammunition at 1200 cm", objective(9, 0, {0, 150, 1200}), 0, 0},
        {"a free cannon", objective(11, 0, ahead), 0, palette(9)},
        {"behind the eye", objective(11, 0, {0, 0, -1000}), 0, 0},
        {"an unknown kind", objective(42, 0, ahead), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.w.objectives = {c.o};
        // Player 7 is the local player of this rig, so the role is the viewer's own: role 3 hides
        // a supply that role 0 sees.
        r.w.mode_players = {{7, c.role}};
        const std::vector<ImDrawVert> v = markers();
        if (c.colour == 0)
            EXPECT_TRUE(v.empty());
        else
            EXPECT_TRUE(has_colour(v, c.colour));
    }
}

TEST_F(ModePanels, BombSiteMarkerHidesWhileItsBombIsSet)
{
    auto site = objective(0, 0, {0, 0, 1000});
    for (uint8_t state : {0, 1, 2, 3}) {
        auto bomb = objective(1, state, {0, 0, 2000}, 0, 30);
        r.w.objectives = {site, bomb};
        const ImVec4 ring = colour_bounds(markers(), palette(15));
        // The site's ring lies around its point raised 70 cm; the bomb's
        // own marker (states 2 and 3) is further off, over 40 cm.
        float sx = 0, sy = 0;
        ASSERT_TRUE(r.w.project_to_screen({0, 70, 1000}, sx, sy));
        // Red reaching 2 units below the site's point can only be the site's ring. That point is
        // 80 cm under the eye at 1000 cm (slope 0.08), the bomb's 110 cm under it at 2000 cm
        // (0.055), so the bomb's marker sits nearer the horizon and higher on the screen.
        const bool site_drawn = ring.w >= sy - 8 + 10;
        EXPECT_EQ(site_drawn, state <= 1) << int(state);
    }
}

TEST_F(ModePanels, SingleLettersSitInsideTheRingLongerLabelsAbove)
{
    auto site = objective(0, 0, {0, 0, 1000});
    float sx = 0, sy = 0;
    ASSERT_TRUE(r.w.project_to_screen({0, 70, 1000}, sx, sy));
    r.w.objectives = {site};
    std::vector<ImDrawVert> v = markers();
    // Only the red ring and the "A" inside it: nothing red above the ring.
    EXPECT_GE(colour_bounds(v, palette(15)).y, sy - 8 - 14); // the ring's stroke and fringe
    auto console = objective(4, 0, {0, 0, 1000});
    r.w.objectives = {console};
    // A console's marker is raised 120 cm where a site's is raised 70, so the point has to be
    // projected again.
    ASSERT_TRUE(r.w.project_to_screen({0, 120, 1000}, sx, sy));
    v = markers();
    EXPECT_LT(colour_bounds(v, palette(15)).y, sy - 30);
    EXPECT_TRUE(has_colour(v, 0xC8000000u)); // the label's own shadow copy
}

TEST_F(ModePanels, SoldierMarksForKillersAndMarkedTeamMates)
{
    GameWorld::Soldier s;
    s.alive = true;
    s.team = 0;
    s.position = {0, 0, 1000};
    r.w.soldiers[9] = s;
    r.w.team = 0;
    // Both bits are set together and the marks are told apart by colour: 0xDC141496 shows to
    // either side, the white 0xA0FFFFFF only to the soldier's own.
    r.w.mode_players = {{9, 0, 0, 0, 0x20 | 0x08}};
    std::vector<ImDrawVert> v = markers();
    EXPECT_TRUE(has_colour(v, 0xDC141496u));
    EXPECT_TRUE(has_colour(v, 0xA0FFFFFFu));
    r.w.team = 1; // the ring is for the local side only
    v = markers();
    EXPECT_TRUE(has_colour(v, 0xDC141496u));
    EXPECT_FALSE(has_colour(v, 0xA0FFFFFFu));
    r.w.soldiers[9].hidden = true;
    EXPECT_TRUE(markers().empty());
    // A captain without his picture: the letter in his team's colour.
    r.w.soldiers[9].hidden = false;
    r.w.mode_players = {{9, 1}};
    EXPECT_TRUE(has_colour(markers(), tln::ui::team_colour(0).packed(1.0f)));
}

TEST_F(ModePanels, RadarMarksKeepInsideTheRadar)
{
    // One world centimetre is one screen unit east of the centre.
    const GameWorld::RadarMapping mapping = [](eng::Vec3 p) { return ImVec2{p.x, p.z}; };
    const ImVec2 centre{200, 200};
    // The mapping returns offsets from the centre, not screen points: this site is 500 to the
    // right of it, well outside the radius of 100.
    auto site = objective(0, 0, {500, 0, 0});
    auto bomb = objective(1, 2, {10, 0, 0});
    auto unknown = objective(42, 0, {20, 0, 0});
    r.w.objectives = {site, bomb, unknown};
    GameWorld::Soldier s;
    s.alive = true;
    s.position = {0, 0, -300};
    r.w.soldiers[9] = s;
    r.w.mode_players = {{9, 3, 0, 0, 0x10}};
    ImDrawList* list = nullptr;
    const std::vector<ImDrawVert> v = gui.drawn([&] {
        list = ImGui::GetBackgroundDrawList();
        r.w.draw_radar_marks(list, centre, mapping, 100);
    });
    // The far site is pulled in to 100 - 6 from the centre.
    const ImVec4 site_box = colour_bounds(v, palette(15));
    // The middle of the box is the site's own place only while no other mark here uses palette 15.
    EXPECT_NEAR((site_box.x + site_box.z) / 2, 200 + 94, 1.0f);
    EXPECT_TRUE(has_colour(v, 0xFF283CFFu));
    const ImVec4 dot = colour_bounds(v, 0xFF283CFFu);
    // An offset of -300 points straight up; it is cut to 96, which puts the dot at y = 104 and its
    // top edge, 4.5 higher, at 99.5.
    EXPECT_NEAR(dot.y, 200 - 96 - 4.5f, 1.0f); // the red dot, pulled to 100 - 4
}

} // namespace
