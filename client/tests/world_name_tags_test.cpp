// Teammates' code names over their heads: which soldiers get one, where it
// stands, how it fades toward its reach, that the HUD frame draws it while
// the local soldier lives, and a look at the tags rasterised beside stand-ins
// for the soldiers ("name_tags.png" among the build's artefacts).
#include <gtest/gtest.h>

#include <imgui.h>

#include <string>
#include <vector>

#include "client/tests/mode_hud_rig.h"
#include "client/tests/world_play_rig.h"
#include "game/rules/movement.h"
#include "gui/draw/image.h"
#include "gui/draw/png.h"
#include "gui/draw/raster.h"
#include "ui/kit/space.h"

using modetest::colour_bounds;
using modetest::has_colour;
using tln::GameWorld;

namespace {

// The packed value holds alpha in the top byte and red in the lowest; the masks and pixel checks
// below rely on that layout.
uint32_t team_colour(int team, float alpha = 1.0f)
{
    return tln::ui::team_colour(team).packed(alpha);
}

// Each test gets a fresh world and GUI frame. Tests put soldiers into the world, then read the
// tags as data through tags() or as vertices through gui.drawn().
struct NameTags : testing::Test {
    playtest::Rig r;
    modetest::HudFrame gui;

    void SetUp() override
    {
        r.w.settings.mode = 0; // Team Battle
        r.w.team = 0;
        look(0);
    }
    // From (0, 150, 0) along the floor: yaw 0 looks down +z, away from the
    // rig's wall at z = -300; 180 looks at it.
    void look(float yaw)
    {
        r.w.camera.eye = {0, 150, 0};
        r.w.camera.yaw = yaw;
        r.w.camera.pitch = 0;
        r.w.camera.fov = 90;
        // The camera fields are written directly, so the update has to come after them. The 16:9
        // aspect matches the 1600 x 900 picture used further down.
        tln::Camera::update(r.w.camera, 16.0f / 9.0f);
    }
    // A soldier standing with his eyes at the camera's height, so his
    // distance is the length along the floor.
    GameWorld::Soldier& soldier(uint32_t id, const char* name, uint8_t team, float x, float z)
    {
        // An id already present keeps whatever is not set here, such as hidden, out_of_mode and
        // flags. Tests that reuse an id therefore clear the soldiers first.
        GameWorld::Soldier& s = r.w.soldiers[id];
        s.id = id;
        s.name = name;
        s.team = team;
        s.alive = true;
        // The position marks the feet, so the standing height is taken off the camera's 150.
        s.position = {x, 150 - tln::Stance::height(r.w.tuning, 0), z};
        return s;
    }
    std::vector<GameWorld::NameTag> tags()
    {
        std::vector<GameWorld::NameTag> out;
        r.w.name_tags(out);
        return out;
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (const GameWorld::NameTag& t : tags())
            out.emplace_back(t.name);
        return out;
    }
};

TEST_F(NameTags, OnlyLiveTeammatesInSightAndReachGetOne)
{
    // Most rows differ from the first in one respect, so a failing row points at one rule.
    // Sideways, 900 at depth 1000 is about 42 degrees off the axis and 3000 about 72. The last two
    // rows stand either side of the wall at z = -300.
    struct Case {
        const char* what;
        uint8_t team;
        float x, z, yaw;
        // Applied after the soldier is set up; null leaves him as soldier() made him.
        void (*change)(GameWorld::Soldier&);
        bool tagged;
    } const cases[] = {
        {"a teammate ahead", 0, 0, 1000, 0, nullptr, true},
        {"a teammate near the edge of the picture", 0, 900, 1000, 0, nullptr, true},
        {"an enemy ahead", 1, 0, 1000, 0, nullptr, false},
        {"a watcher", 3, 0, 1000, 0, nullptr, false},
        {"a dead teammate", 0, 0, 1000, 0, [](GameWorld::Soldier& s) { s.alive = false; }, false},
        {"a teammate the server hides", 0, 0, 1000, 0,
         [](GameWorld::Soldier& s) { s.hidden = true; }, false},
        {"a teammate who escaped", 0, 0, 1000, 0,
         [](GameWorld::Soldier& s) { s.out_of_mode = true; }, false},
        {"a teammate without a name", 0, 0, 1000, 0, [](GameWorld::Soldier& s) { s.name.clear(); },
         false},
        {"a teammate behind the eye", 0, 0, -200, 0, nullptr, false},
        {"a teammate off the side of the picture", 0, 3000, 1000, 0, nullptr, false},
        {"a teammate beyond the reach", 0, 0, GameWorld::name_tag_reach + 10, 0, nullptr, false},
        {"a teammate before the wall", 0, 0, -250, 180, nullptr, true},
        {"a teammate behind the wall", 0, 0, -800, 180, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.w.soldiers.clear();
        look(c.yaw);
        GameWorld::Soldier& s = soldier(9, "Bravo", c.team, c.x, c.z);
        if (c.change) c.change(s);
        const std::vector<GameWorld::NameTag> t = tags();
        // Fatal on purpose: t[0] is read below, and only a list of exactly one makes that valid.
        ASSERT_EQ(t.size(), c.tagged ? 1u : 0u);
        if (!c.tagged) continue;
        EXPECT_EQ(t[0].player, 9u);
        EXPECT_EQ(t[0].name, "Bravo");
        // Alpha is masked off, since fading has its own test.
        EXPECT_EQ(t[0].colour & 0xFFFFFFu, team_colour(0) & 0xFFFFFFu);
    }
}

TEST_F(NameTags, NoneForTheLocalSoldierWhileScopedOrOutsideTeamPlay)
{
    soldier(9, "Bravo", 0, 0, 1000);
    soldier(7, "Self", 0, 0, 600); // the local player's own entry
    soldier(8, "Charlie", 0, -200, 1400);
    EXPECT_EQ(names(), (std::vector<std::string>{"Charlie", "Bravo"})); // farthest first

    // The blue side sees its own.
    r.w.team = 1;
    // Only Charlie changes sides, so Bravo, still on team 0, is now the enemy and drops out. Both
    // changes are undone before the table, where an empty list must come from the row alone.
    r.w.soldiers[8].team = 1;
    EXPECT_EQ(names(), std::vector<std::string>{"Charlie"});
    r.w.team = 0;
    r.w.soldiers[8].team = 0;

    const struct {
        const char* what;
        bool scoped;
        uint8_t mode, local_team;
    } cases[] = {
        {"scoped", true, 0, 0},
        {"Single Battle: everyone for himself", false, 2, 0},
        {"Training", false, 7, 0},
        {"a watcher", false, 0, 3},
    };
    // Every row sets all three values, so nothing carries over from the row before. Both teammates
    // stay in view throughout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        r.w.scoped = c.scoped;
        r.w.settings.mode = c.mode;
        r.w.team = c.local_team;
        EXPECT_TRUE(tags().empty());
    }
}

TEST_F(NameTags, FadesOutOverTheLastTenMetresOfItsReach)
{
    // Alpha is full up to 1500 and then falls linearly to nothing at 2500. At 2000, 500 of the
    // last 1000 units remain: 0.5 * 255 = 127.5, cut to 127. At 2490 it is 2.55, cut to 2. At the
    // reach itself there is no tag, rather than an invisible one.
    const struct {
        float distance;
        uint32_t alpha; // 0: no tag
    } cases[] = {
        {300, 255}, {1500, 255}, {2000, 127}, {2250, 63}, {2490, 2}, {2500, 0}, {2600, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        r.w.soldiers.clear();
        soldier(9, "Bravo", 0, 0, c.distance);
        const std::vector<GameWorld::NameTag> t = tags();
        ASSERT_EQ(t.size(), c.alpha ? 1u : 0u);
        if (t.empty()) continue;
        EXPECT_NEAR(t[0].distance, c.distance, 0.5f);
        EXPECT_EQ(t[0].colour, c.alpha << 24 | (team_colour(0) & 0xFFFFFFu));
    }
}

TEST_F(NameTags, CentredAboveTheHeadStandingOrCrouched)
{
    for (const uint16_t flags : {uint16_t(0), uint16_t(0x2 | 0x4)}) {
        SCOPED_TRACE(flags);
        r.w.soldiers.clear();
        GameWorld::Soldier& s = soldier(9, "Bravo", 0, 120, 800);
        s.flags = flags;
        // The head follows the stance in the flags, so a tag placed at a fixed standing height
        // would fail the crouched pass.
        const float head = s.position.y + tln::stance_height(r.w.tuning, uint8_t(flags));
        float hx = 0, head_y = 0, high_y = 0;
        ASSERT_TRUE(r.w.project_to_screen({120, head, 800}, hx, head_y));
        // This overwrites hx with the same value: the points differ only in height and the camera
        // has no pitch.
        ASSERT_TRUE(r.w.project_to_screen({120, head + 60, 800}, hx, high_y));
        const std::vector<GameWorld::NameTag> t = tags();
        ASSERT_EQ(t.size(), 1u);
        EXPECT_NEAR(t[0].x, hx, 0.5f);
        // The text's bottom over the head, and not far above it.
        const float bottom = t[0].y + GameWorld::name_tag_size;
        // Screen y grows downward, so a smaller value is higher. The text must end between the
        // head and a point 60 units above it.
        EXPECT_LT(bottom, head_y);
        EXPECT_GT(bottom, high_y);
    }
}

TEST_F(NameTags, DrawnCentredOnTheTagInTheTeamsColour)
{
    soldier(9, "Bravo", 0, 0, 2000); // half faded: a colour nothing else uses
    // About 1020 away, before fading starts, so a tag for him would carry the opaque enemy colour
    // that the last check looks for.
    soldier(10, "Delta", 1, 200, 1000);
    const std::vector<GameWorld::NameTag> t = tags();
    ASSERT_EQ(t.size(), 1u);
    const std::vector<ImDrawVert> v = gui.drawn([&] { r.w.draw_name_tags(); });
    const ImVec4 b = colour_bounds(v, team_colour(0, 0.5f));
    ASSERT_GT(b.z, b.x);
    EXPECT_NEAR((b.x + b.z) / 2, t[0].x, 1.5f);
    // A tag's y is the top of its text and name_tag_size its height; one pixel of slack is left at
    // either end.
    EXPECT_GE(b.y, t[0].y - 1);
    EXPECT_LE(b.w, t[0].y + GameWorld::name_tag_size + 1);
    EXPECT_FALSE(has_colour(v, team_colour(1)));
}

TEST_F(NameTags, TheHudFrameDrawsThemWhileTheLocalSoldierLives)
{
    r.w.is_ready = true;
    soldier(9, "Bravo", 0, 0, 2000);
    // Half alpha tells the tag from other parts of the HUD that may use the team's opaque colour.
    const uint32_t tag = team_colour(0, 0.5f);
    for (const bool alive : {true, false}) {
        SCOPED_TRACE(alive);
        // This is the local soldier's life; Bravo stays alive in both passes.
        r.w.alive = alive;
        EXPECT_EQ(has_colour(gui.drawn([&] { r.w.draw_hud(); }), tag), alive);
    }
}

TEST_F(NameTags, PictureOfTwoTeammatesAndAnEnemy)
{
    // Bravo is about 762 away and fully opaque. Charlie is about 2062 away, which leaves (2500 -
    // 2062) / 1000, or some 44 percent.
    struct Figure {
        uint32_t id;
        const char* name;
        uint8_t team;
        float x, z;
    } const figures[] = {
        {9, "Bravo", 0, -300, 700}, {10, "Charlie", 0, 500, 2000}, {11, "Delta", 1, 100, 1100}};
    for (const Figure& f : figures)
        soldier(f.id, f.name, f.team, f.x, f.z);

    TlnGui::TlnImage image;
    image.Resize(1600, 900, 0xFF302820u);
    // The frame is opened by hand because the rasteriser needs the draw list itself, not just its
    // vertices.
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    // Stand-ins for the bodies: a grey post from the feet to the top of the head.
    for (const Figure& f : figures) {
        const GameWorld::Soldier& s = r.w.soldiers[f.id];
        float x = 0, feet = 0, top = 0, width = 0, unused = 0;
        ASSERT_TRUE(r.w.project_to_screen(s.position, x, feet));
        ASSERT_TRUE(r.w.project_to_screen(
            {s.position.x, s.position.y + r.w.tuning.stand_height, s.position.z}, x, top));
        ASSERT_TRUE(
            r.w.project_to_screen({s.position.x + 25, s.position.y, s.position.z}, width, unused));
        // width is the screen x of a point 25 units to the right, and 2 * x - width mirrors it to
        // the left, so the post narrows with distance.
        list->AddRectFilled(tln::ui::to_screen(2 * x - width, top), tln::ui::to_screen(width, feet),
                            0xFF8C8C8Cu);
    }
    // Drawn after the posts so that the text lies on top of them.
    r.w.draw_name_tags();
    TlnGui::RasterizeOptions options;
    TlnGui::RasterizeDrawList(list, image, {0, 0}, options, 1.0f);
    ImGui::EndFrame();
    const std::string path = std::string(TLN_ARTEFACT_DIR) + "/name_tags.png";
    // Saved before the pixel checks, so a failure there still leaves the picture to look at.
    EXPECT_TRUE(TlnGui::SavePng(path.c_str(), image)) << path;

    // Red text pixels over the near teammate and fainter ones over the far;
    // none over the enemy.
    const std::vector<GameWorld::NameTag> t = tags();
    ASSERT_EQ(t.size(), 2u);
    // Counts pixels in a box 80 wide around the tag. The backdrop's red, 0x20, is below either
    // threshold used, and the green limit rejects the grey posts, whose channels are all 0x8C. The
    // box must lie inside the image, as the index is not clamped.
    const auto red_pixels = [&](const GameWorld::NameTag& tag, uint32_t least_red) {
        int n = 0;
        for (int y = int(tag.y); y < int(tag.y + GameWorld::name_tag_size) + 1; ++y)
            for (int x = int(tag.x) - 40; x < int(tag.x) + 40; ++x) {
                const uint32_t p = image.Pixels[y * image.Width + x];
                n += (p & 0xFFu) >= least_red && (p >> 8 & 0xFFu) < 0x60u;
            }
        return n;
    };
    const uint32_t red = team_colour(0) & 0xFFu;
    // Tags come farthest first, so t[1] is Bravo and t[0] Charlie. The margin of 8 allows for
    // small losses in blending.
    EXPECT_GT(red_pixels(t[1], red - 8), 15); // Bravo, near: the whole colour
    EXPECT_EQ(red_pixels(t[0], red - 8), 0);  // Charlie, half faded: never that bright
    EXPECT_GT(red_pixels(t[0], 0x60u), 15);   // but there
    float ex = 0, ey = 0;
    const eng::Vec3 enemy = r.w.soldiers[11].position;
    ASSERT_TRUE(
        r.w.project_to_screen({enemy.x, enemy.y + r.w.tuning.stand_height + 20, enemy.z}, ex, ey));
    // Only x and y are filled in, as red_pixels reads nothing else. The box ends 20 units above
    // the enemy's head, about where his tag would stand.
    GameWorld::NameTag over_enemy;
    over_enemy.x = ex, over_enemy.y = ey - GameWorld::name_tag_size;
    EXPECT_EQ(red_pixels(over_enemy, 0x60u), 0);
}

} // namespace
