// The touch controls fed touch points as a touch screen's window would give
// them: the layout and its radii, which control a finger takes, the stick's
// dead zone, walk and run, looks and the fire button's turn, toggles and
// the resets, the saved layout through a settings file, the drawing, and
// the local soldier's update reading them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "client/settings/settings.h"
#include "client/tests/mode_hud_rig.h"
#include "client/tests/world_play_rig.h"
#include "client/world/touch/controls.h"
#include "eng/files.h"
#include "eng/tests/temp_folder.h"
#include "eng/window/window.h"

namespace {

using tln::TouchControls;
namespace touch = tln::touch;

// A 1920 x 1080 touch screen and the controls on it.
struct Touch : testing::Test {
    eng::Window window;
    tln::Settings settings;
    TouchControls controls;
    TouchControls::Flags flags;

    void SetUp() override
    {
        window.width = 1920;
        window.height = 1080;
        flags.input_allowed = true;
        flags.alive = true;
    }
    // One frame with these fingers; those not in `old` went down now.
    void frame(const std::vector<eng::TouchPoint>& points)
    {
        window.touches = points;
        controls.update(window, settings, flags);
    }
    static eng::TouchPoint finger(int id, float x, float y, bool went_down)
    {
        eng::TouchPoint p;
        p.id = id, p.x = x, p.y = y, p.went_down = went_down;
        return p;
    }
    const tln::TouchButton& control(int index) const { return controls.layout[size_t(index)]; }
    float degrees_per_pixel() const { return 140.4f / float(window.height) * settings.touch_look; }
};

TEST_F(Touch, RadiiFollowTheWindowHeightTheSizeAndTheControlsFactor)
{
    struct Case {
        int height;
        float size;
        float fire_radius;
    };
    const Case cases[] = {{1080, 1.0f, 100}, {540, 1.4f, 70}, {2160, 0.7f, 140}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        tln::Settings s;
        s.touch_size = c.size;
        tln::TouchLayout layout;
        const float scale = tln::touch_layout(layout, {1920, float(c.height), 0, 0, 0, 0}, s, false, false);
        EXPECT_FLOAT_EQ(scale, float(c.height) / 1080 * c.size);
        EXPECT_FLOAT_EQ(layout[touch::fire].radius, c.fire_radius);
        EXPECT_FLOAT_EQ(layout[touch::stick].radius, 120 * scale);
    }
    // A saved factor, held again to 0.5..2, and a saved centre as a share
    // of the window; the default places keep clear of the insets.
    tln::Settings s;
    s.touch_layout[touch::jump].scale = 9;
    s.touch_layout[touch::reload] = {0.25f, 0.75f, 1};
    tln::TouchLayout layout;
    tln::touch_layout(layout, {1920, 1080, 40, 30, 60, 20}, s, false, false);
    EXPECT_FLOAT_EQ(layout[touch::jump].radius, 120);
    EXPECT_FLOAT_EQ(layout[touch::reload].x, 480);
    EXPECT_FLOAT_EQ(layout[touch::reload].y, 810);
    EXPECT_FLOAT_EQ(layout[touch::fire].x, 1920 - 60 - 215);
    EXPECT_FLOAT_EQ(layout[touch::fire].y, 1080 - 20 - 300);
    EXPECT_FLOAT_EQ(layout[touch::stick].x, 40 + 260);
    EXPECT_FLOAT_EQ(layout[touch::menu].y, 30 + 48);
    EXPECT_FLOAT_EQ(layout[touch::chat].x, 960 + 410);
}

TEST_F(Touch, AFingerTakesTheLowerOfTwoControlsWithinReachAndOnlyShownOnes)
{
    // Fire and jump laid over each other in the middle of the window.
    settings.touch_layout[touch::fire] = {0.5f, 0.5f, 1};
    settings.touch_layout[touch::jump] = {1056.0f / 1920, 0.5f, 1};
    frame({});
    struct Case {
        float x, y;
        int control;
    };
    const float aim_x = control(touch::aim).x, aim_y = control(touch::aim).y;
    const Case cases[] = {
        {1010, 540, touch::fire},          // within reach of both
        {960 + 114, 540, touch::fire},     // inside 1.15 x 100
        {960, 540 + 116, -1},              // just beyond it
        {1056 + 68, 540, touch::jump},     // only jump reaches
        {aim_x, aim_y, -1},                // aim hides without a scope
    };
    for (const Case& c : cases) EXPECT_EQ(controls.hit_test(c.x, c.y), c.control) << c.x << ", " << c.y;

    flags.can_aim = true;
    frame({finger(1, aim_x, aim_y, true)});
    EXPECT_TRUE(controls.held(8));
    EXPECT_TRUE(controls.pressed(8));
    frame({finger(1, aim_x, aim_y, false)});
    EXPECT_TRUE(controls.held(8));
    EXPECT_FALSE(controls.pressed(8));
    frame({});
    EXPECT_FALSE(controls.held(8));

    // The second fire button answers the same action, and only while shown.
    const float left_x = control(touch::left_fire).x, left_y = control(touch::left_fire).y;
    frame({finger(2, left_x, left_y, true)});
    EXPECT_TRUE(controls.held(7));
    frame({});
    settings.touch_left_fire = false;
    frame({finger(3, left_x, left_y, true)});
    EXPECT_FALSE(controls.held(7));
}

TEST_F(Touch, TheStickWalksAtHalfAndRunsAtSeventyPercent)
{
    frame({});
    const float r = control(touch::stick).radius;
    const float x0 = 400, y0 = 700; // where the finger lands: the floating centre
    struct Case {
        float share;
        bool moving, walking;
    };
    const Case cases[] = {{0.10f, false, false}, {0.50f, true, true}, {0.70f, true, false}, {1.5f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        frame({finger(1, x0, y0, true)});
        ASSERT_TRUE(controls.stick_active);
        EXPECT_FLOAT_EQ(controls.stick_centre[0], x0);
        EXPECT_FLOAT_EQ(controls.stick_centre[1], y0);
        // Up the screen and a little right.
        const float d = c.share * r, ox = 0.6f * d, oy = -0.8f * d;
        frame({finger(1, x0 + ox, y0 + oy, false)});
        EXPECT_EQ(controls.moving != 0, c.moving);
        EXPECT_EQ(controls.walking != 0, c.walking);
        EXPECT_NEAR(controls.move[0], c.moving ? 0.8f : 0, 1e-5f);
        EXPECT_NEAR(controls.move[1], c.moving ? 0.6f : 0, 1e-5f);
        // The knob stays on the ring however far the finger goes.
        const float reach = std::min(d, r);
        EXPECT_NEAR(controls.knob[0], x0 + 0.6f * reach, 1e-3f);
        EXPECT_NEAR(controls.knob[1], y0 - 0.8f * reach, 1e-3f);
        EXPECT_EQ(controls.look[0], 0);
        frame({});
        EXPECT_FALSE(controls.stick_active);
        EXPECT_EQ(controls.move[0], 0);
        EXPECT_FLOAT_EQ(controls.knob[0], control(touch::stick).x);
    }
    // Near the window's edge the floating centre keeps the whole stick on it.
    frame({finger(1, 5, 1075, true)});
    EXPECT_FLOAT_EQ(controls.stick_centre[0], 12 + r);
    EXPECT_FLOAT_EQ(controls.stick_centre[1], 1080 - 12 - r);
}

TEST_F(Touch, ASecondFingerInTheStickZoneLooksAndTheFireFingerTurnsToo)
{
    frame({finger(1, 400, 700, true)});
    ASSERT_TRUE(controls.stick_active);
    frame({finger(1, 400, 700, false), finger(2, 500, 800, true)});
    ASSERT_EQ(controls.tracked.size(), 2u);
    EXPECT_EQ(controls.tracked[1].kind, 1); // a look
    frame({finger(1, 400, 700, false), finger(2, 530, 780, false)});
    EXPECT_FLOAT_EQ(controls.look[0], 30 * degrees_per_pixel());
    EXPECT_FLOAT_EQ(controls.look[1], -20 * degrees_per_pixel());
    EXPECT_FALSE(controls.moving); // the stick did not move
    frame({finger(1, 400, 700, false), finger(2, 530, 780, false)});
    EXPECT_EQ(controls.look[0], 0); // only the frame's movement

    // Above the stick's line and on the other half a finger looks as well.
    frame({});
    frame({finger(3, 400, 200, true)});
    EXPECT_FALSE(controls.stick_active);
    EXPECT_EQ(controls.tracked.at(0).kind, 1);

    // The finger on the fire button fires and turns; the look setting scales it.
    settings.touch_look = 2;
    const float fx = control(touch::fire).x, fy = control(touch::fire).y;
    frame({});
    frame({finger(4, fx, fy, true)});
    EXPECT_TRUE(controls.pressed(7));
    EXPECT_EQ(controls.look[0], 0);
    frame({finger(4, fx - 40, fy + 10, false)});
    EXPECT_TRUE(controls.held(7));
    EXPECT_FALSE(controls.pressed(7));
    EXPECT_FLOAT_EQ(controls.look[0], -40 * degrees_per_pixel());
    EXPECT_FLOAT_EQ(controls.look[1], 10 * degrees_per_pixel());
    // Another button's finger does not turn.
    const float jx = control(touch::jump).x, jy = control(touch::jump).y;
    frame({finger(5, jx, jy, true)});
    frame({finger(5, jx + 20, jy, false)});
    EXPECT_TRUE(controls.held(4));
    EXPECT_EQ(controls.look[0], 0);
}

TEST_F(Touch, TogglesOneShotsAndWhatLetsGo)
{
    const auto tap = [&](int index) {
        frame({finger(9, control(index).x, control(index).y, true)});
        frame({});
    };
    frame({});
    tap(touch::crouch);
    EXPECT_TRUE(controls.held(5));
    EXPECT_FALSE(controls.pressed(5));
    tap(touch::crouch);
    EXPECT_FALSE(controls.held(5));

    frame({finger(1, control(touch::menu).x, control(touch::menu).y, true)});
    EXPECT_TRUE(controls.menu_pressed);
    EXPECT_FALSE(controls.chat_pressed);
    EXPECT_TRUE(controls.pressed(touch::menu_or_chat));
    frame({finger(1, control(touch::menu).x, control(touch::menu).y, false)});
    EXPECT_FALSE(controls.menu_pressed);
    frame({finger(2, control(touch::chat).x, control(touch::chat).y, true)});
    EXPECT_TRUE(controls.chat_pressed);
    frame({});

    // No match input: fingers and stick let go, the toggles stay.
    tap(touch::crouch);
    tap(touch::score);
    frame({finger(1, 400, 700, true), finger(2, control(touch::jump).x, control(touch::jump).y, true)});
    ASSERT_TRUE(controls.held(4));
    flags.input_allowed = false;
    frame({finger(1, 420, 600, false), finger(2, control(touch::jump).x, control(touch::jump).y, false)});
    EXPECT_FALSE(controls.held(4));
    EXPECT_FALSE(controls.stick_active);
    EXPECT_FALSE(controls.moving);
    EXPECT_TRUE(controls.held(5));
    EXPECT_TRUE(controls.held(16));
    EXPECT_TRUE(controls.in_use);
    // Fingers held through that do not come back as new touches.
    flags.input_allowed = true;
    frame({finger(2, control(touch::jump).x, control(touch::jump).y, false)});
    EXPECT_FALSE(controls.held(4));

    // Down: the crouch toggle goes, the score toggle stays.
    flags.alive = false;
    frame({});
    EXPECT_FALSE(controls.held(5));
    EXPECT_TRUE(controls.held(16));
    flags.alive = true;

    // A key: out of use, every toggle cleared.
    tap(touch::crouch);
    flags.keys_or_pad_used = true;
    frame({});
    EXPECT_FALSE(controls.in_use);
    EXPECT_FALSE(controls.held(5));
    EXPECT_FALSE(controls.held(16));
    flags.keys_or_pad_used = false;

    // Off: everything let go.
    tap(touch::crouch);
    frame({finger(3, control(touch::use).x, control(touch::use).y, true)});
    ASSERT_TRUE(controls.held(22));
    settings.touch_controls = false;
    frame({finger(3, control(touch::use).x, control(touch::use).y, false)});
    EXPECT_FALSE(controls.in_use);
    EXPECT_FALSE(controls.held(22));
    EXPECT_FALSE(controls.held(5));
    EXPECT_TRUE(controls.tracked.empty());
}

TEST_F(Touch, EveryActionAnswersThroughItsControl)
{
    struct Case {
        int action;
        int control;
    };
    const Case cases[] = {{4, touch::jump},   {5, touch::crouch}, {7, touch::fire},   {8, touch::aim},
                          {9, touch::reload}, {16, touch::score}, {20, touch::swap},  {22, touch::use},
                          {7, touch::left_fire}, {touch::menu_or_chat, touch::menu},
                          {touch::menu_or_chat, touch::chat}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        controls = TouchControls{};
        controls.went_down[size_t(c.control)] = 1;
        controls.down[size_t(c.control)] = 1;
        EXPECT_TRUE(controls.pressed(c.action));
        EXPECT_TRUE(controls.held(c.action));
        for (int other : {0, 1, 2, 3, 6, 10, 21, 36, -1, 99})
            if (other != c.action) {
                EXPECT_FALSE(controls.held(other)) << other;
            }
    }
}

// [SECTION] The saved layout

struct TouchFile : testing::Test {
    engtest::TempFolder folder{"touch"};
    std::string file;
    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        file = folder.path + "/settings.cfg";
        tln::Settings::set_path(file);
    }
    void TearDown() override { tln::Settings::set_path(""); }
};

TEST_F(TouchFile, ALayoutReadFromTheFilePlacesTheControls)
{
    ASSERT_TRUE(eng::fs::write_text_atomic(
        file, "touch_layout = fire:0.5:0.5:1, nothing:0.1:0.1:1, jump:-3:0.2:9\n"));
    tln::Settings s;
    tln::Settings::load(s);
    tln::TouchLayout layout;
    tln::touch_layout(layout, {1920, 1080, 0, 0, 0, 0}, s, false, false);
    EXPECT_FLOAT_EQ(layout[touch::fire].x, 960);
    EXPECT_FLOAT_EQ(layout[touch::fire].y, 540);
    EXPECT_FLOAT_EQ(layout[touch::fire].radius, 100);
    tln::TouchLayout defaults;
    tln::touch_layout(defaults, {1920, 1080, 0, 0, 0, 0}, tln::Settings{}, false, false);
    EXPECT_FLOAT_EQ(layout[touch::jump].x, defaults[touch::jump].x);
    EXPECT_FLOAT_EQ(layout[touch::jump].y, defaults[touch::jump].y);
    EXPECT_FLOAT_EQ(layout[touch::jump].radius, 2 * defaults[touch::jump].radius);
    for (int i = 1; i < tln::touch_control_count; ++i) {
        if (i == touch::jump) continue;
        EXPECT_FLOAT_EQ(layout[size_t(i)].x, defaults[size_t(i)].x) << i;
        EXPECT_FLOAT_EQ(layout[size_t(i)].radius, defaults[size_t(i)].radius) << i;
    }
}

TEST_F(TouchFile, OnlyAFactorWritesOneEntryWithoutACentre)
{
    tln::Settings s;
    s.touch_layout[touch::aim].scale = 1.2f;
    ASSERT_TRUE(tln::Settings::save(s));
    const std::optional<std::string> text = eng::fs::read_text(file);
    ASSERT_TRUE(text);
    const std::string line = "touch_layout = aim:-1.0000:-1.0000:1.20";
    const size_t at = text->find(line);
    ASSERT_NE(at, std::string::npos) << *text;
    EXPECT_TRUE(at + line.size() < text->size() && ((*text)[at + line.size()] == '\r' || (*text)[at + line.size()] == '\n'))
        << *text;
}

// [SECTION] Drawing

TEST_F(Touch, DrawnOnlyInUseWithTheHeldButtonLit)
{
    modetest::HudFrame gui; // 1600 x 900, whose clip rectangle the window matches
    window.width = 1600;
    window.height = 900;
    settings.touch_opacity = 0.5f;
    const tln::TouchColours c = tln::touch_colours(settings.touch_opacity);
    EXPECT_EQ(c.lit, IM_COL32(170, 220, 70, 95));
    EXPECT_EQ(c.idle, IM_COL32(12, 12, 10, 75));
    EXPECT_EQ(c.stick_idle, IM_COL32(12, 12, 10, 37));
    EXPECT_EQ(tln::touch_colours(0).ring, IM_COL32(221, 219, 207, 42)); // held at 0.2

    frame({});
    const auto draw = [&] {
        return gui.drawn([&] { controls.draw(ImGui::GetBackgroundDrawList(), settings); });
    };
    EXPECT_TRUE(draw().empty());

    const tln::TouchButton& fire = control(touch::fire);
    frame({finger(1, fire.x, fire.y, true)});
    std::vector<ImDrawVert> drawn = draw();
    const ImVec4 lit = modetest::colour_bounds(drawn, c.lit);
    EXPECT_NEAR(lit.x, fire.x - fire.radius, 1.5f);
    EXPECT_NEAR(lit.z, fire.x + fire.radius, 1.5f);
    EXPECT_NEAR(lit.y, fire.y - fire.radius, 1.5f);
    EXPECT_TRUE(modetest::has_colour(drawn, IM_COL32(10, 12, 6, 255))); // the lit face
    EXPECT_TRUE(modetest::has_colour(drawn, c.face));                   // the others' faces
    EXPECT_TRUE(modetest::has_colour(drawn, c.stick_idle));             // the idle stick
    // The knob lies faint at the stick's place while no finger holds it.
    const ImVec4 faint = modetest::colour_bounds(drawn, c.faint);
    const tln::TouchButton& stick = control(touch::stick);
    EXPECT_NEAR((faint.x + faint.z) / 2, stick.x, 1.5f);

    // Aim is left out without a scope; released, the fire button is idle.
    frame({});
    drawn = draw();
    EXPECT_FALSE(modetest::has_colour(drawn, c.lit));
    EXPECT_FALSE(modetest::has_colour(drawn, IM_COL32(10, 12, 6, 255)));
    const tln::TouchButton& aim = control(touch::aim);
    for (const ImDrawVert& v : drawn)
        ASSERT_FALSE(std::hypot(v.pos.x - aim.x, v.pos.y - aim.y) < aim.radius * 0.5f) << "aim drawn";

    // A held, running stick: its knob lit at the knob.
    frame({finger(2, 400, 700, true)});
    frame({finger(2, 400, 700 - stick.radius, false)});
    drawn = draw();
    const ImVec4 knob = modetest::colour_bounds(drawn, c.lit);
    EXPECT_NEAR((knob.x + knob.z) / 2, 400, 1.5f);
    EXPECT_NEAR((knob.y + knob.w) / 2, 700 - stick.radius, 1.5f);
    EXPECT_TRUE(modetest::has_colour(drawn, c.idle));
}

// [SECTION] The local soldier reading them

TEST(TouchPlay, TheLocalUpdateMovesTurnsFiresAndOpensWithTouches)
{
    playtest::Rig r;
    r.app.window.width = 1920;
    r.app.window.height = 1080;
    r.app.settings.touch_look = 1;
    auto frame = [&](std::vector<eng::TouchPoint> points) {
        r.app.window.touches = std::move(points);
        r.frame(1.0f / 60.0f);
    };
    auto finger = [](int id, float x, float y, bool went_down) {
        eng::TouchPoint p;
        p.id = id, p.x = x, p.y = y, p.went_down = went_down;
        return p;
    };
    frame({});
    const tln::TouchButton stick = r.w.touch.layout[touch::stick];

    // Half a push up the screen: forward, walking.
    frame({finger(1, 400, 700, true)});
    frame({finger(1, 400, 700 - 0.5f * stick.radius, false)});
    EXPECT_FLOAT_EQ(r.w.move_forward, 1);
    EXPECT_FLOAT_EQ(r.w.move_side, 0);
    EXPECT_TRUE(r.w.input_bits & tln::move_walk);
    // All the way: running, whatever the walk key says.
    frame({finger(1, 400, 700 - stick.radius, false)});
    EXPECT_FALSE(r.w.input_bits & tln::move_walk);

    // A look finger turns the view by its movement.
    const float yaw_before = r.w.yaw, pitch_before = r.w.pitch;
    frame({finger(1, 400, 700 - stick.radius, false), finger(2, 1200, 300, true)});
    frame({finger(1, 400, 700 - stick.radius, false), finger(2, 1254, 273, false)});
    EXPECT_NEAR(r.w.yaw, yaw_before + 54 * 0.13f, 1e-3f);
    EXPECT_NEAR(r.w.pitch, pitch_before + 27 * 0.13f, 1e-3f);
    frame({});
    EXPECT_FLOAT_EQ(r.w.move_forward, 0);

    // The menu button opens the menu; chat opens the chat box for everyone.
    const tln::TouchButton menu = r.w.touch.layout[touch::menu];
    frame({finger(3, menu.x, menu.y, true)});
    EXPECT_TRUE(r.w.menu_open);
    frame({});
    // With the menu open the controls take no input.
    frame({finger(4, stick.x, stick.y, true)});
    EXPECT_FALSE(r.w.touch.stick_active);
    r.w.menu_open = false;
    frame({});
    const tln::TouchButton chat = r.w.touch.layout[touch::chat];
    r.w.chat_scope = 2;
    frame({finger(5, chat.x, chat.y, true)});
    EXPECT_TRUE(r.w.chat_open);
    EXPECT_EQ(r.w.chat_scope, 0u);
    r.w.chat_open = false;
    frame({});

    // Jump held on its button reaches the movement buttons.
    const tln::TouchButton jump = r.w.touch.layout[touch::jump];
    frame({finger(6, jump.x, jump.y, true)});
    EXPECT_TRUE(r.w.input_bits & tln::move_jump);
    EXPECT_TRUE(r.w.action_held(tln::action::jump));
    // A key press takes the match back from the touches.
    r.key('W', true);
    frame({finger(6, jump.x, jump.y, false)});
    EXPECT_FALSE(r.w.touch.in_use);
    EXPECT_FALSE(r.w.action_held(tln::action::jump));
}

} // namespace
