// The watching camera of a recording and the live spectator after a death,
// the death screen's lines and layout, the round result panel's fade and the
// network graph, driven through the window's input and read back from the
// camera and the GUI's draw lists in fill mode.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/tests/mode_hud_rig.h"
#include "client/world/world.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/input/names.h"
#include "eng/tests/temp_folder.h"
#include "game/proto/round_score.h"
#include "game/rules/movement.h"
#include "gui/draw/raster.h"
#include "gui/motion.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

namespace {

using tln::GameWorld;

// Codes from mouse_left up are mouse buttons and lower ones are keys, which is how press() tells
// them apart. The key numbers are Windows virtual key codes.
constexpr int mouse_left = eng::input::key_mouse1, key_space = 32, key_left = 37, key_right = 39;
constexpr uint8_t team_battle = 0, team_deathmatch = 1, single_battle = 2, horror = 6, horror_2 = 10;
constexpr float pi = 3.14159265f;

// Vertices are compared by their exact packed colour, so a fading element has to be looked up with
// the alpha it has at that moment.
uint32_t palette(int index, float alpha = 1.0f) { return tln::ui::palette()[size_t(index)].packed(alpha); }

float distance(eng::Vec3 a, eng::Vec3 b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A wall across z = at, facing both ways.
std::shared_ptr<eng::CollisionTree> wall_at(float at)
{
    // Two triangles make a square of 2000 cm a side. It reaches well past the soldiers near the
    // origin, so a camera moving back along z cannot pass beside it.
    const std::vector<eng::Vec3> v = {{-1000, -500, at}, {1000, -500, at}, {1000, 1500, at}, {-1000, 1500, at}};
    const std::vector<uint32_t> i = {0, 1, 2, 0, 2, 3};
    auto tree = std::make_shared<eng::CollisionTree>();
    tree->build(v, i, {});
    return tree;
}

// Tests set soldiers and world state directly, then run one step: update_spectator() for a
// recording or spectator_input() for the live match. The outcome is read from the world's camera
// and followed id. HUD tests draw through front() or back() and search the vertices by colour.
struct Spectator : testing::Test {
    engtest::TempFolder tmp{"spectator"};
    modetest::HudFrame gui;
    tln::App app;
    std::unique_ptr<GameWorld> w;
    // An empty model is enough: the spectator needs a soldier to have one, and nothing here draws
    // it. All soldiers share it.
    std::shared_ptr<const cv::Model> model = std::make_shared<cv::Model>();

    void SetUp() override
    {
        ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
        ASSERT_TRUE(app.data.set_root(tmp.path));
        // With a 1600 x 900 area one UI unit is one pixel, so vertex positions can be compared
        // with layout numbers as they are. The scale is not part of the world and is set anew for
        // each test.
        tln::ui::set_scale_mode(tln::ui::ScaleFill);
        tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
        // Well above zero, so a test can place a death or a result some seconds in the past by
        // subtracting.
        app.frame_time = 100.0;
        w = std::make_unique<GameWorld>(app);
        w->is_ready = true;
        w->own_id = 1;
    }

    GameWorld::Soldier& soldier(uint32_t id, uint8_t team, bool alive, eng::Vec3 position = {0, 0, 0})
    {
        // Calling this again for the same id resets the fields set here, but yaw, pitch, flags,
        // kills and health keep what an earlier step gave them.
        GameWorld::Soldier& s = w->soldiers[id];
        s.id = id;
        s.team = team;
        s.alive = alive;
        s.model = model;
        s.position = position;
        s.name = "Soldier " + std::to_string(id);
        return s;
    }
    eng::Vec3 eye_of(const GameWorld::Soldier& s) const
    {
        // The eye height comes from the same stance rule and tuning the game uses, so a change of
        // tuning moves the expected value along with the camera.
        return {s.position.x, s.position.y + tln::Stance::height(w->tuning, uint8_t(s.flags)), s.position.z};
    }

    // One frame with that key or button down for the first time.
    void press(int code, bool recording = true)
    {
        // The step runs while the key is down, then one end_frame() closes that frame. The key is
        // released and a second end_frame() follows, so that a later press of the same key counts
        // as new and not as held.
        eng::input::Input& in = app.window.input;
        if (code >= mouse_left) in.buttons[code - mouse_left] = 1;
        else in.keys[code] = 1;
        if (recording) w->update_spectator(1.0f / 60);
        else w->spectator_input();
        in.end_frame();
        if (code >= mouse_left) in.buttons[code - mouse_left] = 0;
        else in.keys[code] = 0;
        in.end_frame();
    }

    // The network graph and the recording's HUD are read from the foreground list, the death
    // screen and the round result from the background list, which lies under the windows.
    std::vector<ImDrawVert> front(const std::function<void()>& draw) { return gui.drawn(draw, true); }
    std::vector<ImDrawVert> back(const std::function<void()>& draw) { return gui.drawn(draw, false); }
};

// [SECTION] Recording spectator

TEST_F(Spectator, VCyclesEyesChaseFreeAndFreeStartsWhereTheViewWas)
{
    // A position, yaw and pitch other than zero, so a camera that ignored one of them would show.
    GameWorld::Soldier& s = soldier(5, 0, true, {300, 0, 200});
    s.yaw = 30;
    s.pitch = 12;
    w->showing_recording = true;
    w->spectator_view = 0;
    // No one is followed yet; the first update has to find soldier 5 by itself.
    w->update_spectator(1.0f / 60);
    EXPECT_EQ(w->followed_id, 5u);
    EXPECT_LT(distance(w->camera.eye, eye_of(s)), 0.01f);
    EXPECT_FLOAT_EQ(w->camera.pitch, 12);

    press('V');
    EXPECT_EQ(w->spectator_view, 1u);
    const eng::Vec3 chase = w->camera.eye;
    EXPECT_GT(distance(chase, eye_of(s)), 200);
    // From behind, the camera takes half of the soldier's pitch less 10 degrees: 12 / 2 - 10 = -4.
    EXPECT_FLOAT_EQ(w->camera.pitch, 6 - 10);

    press('V');
    EXPECT_EQ(w->spectator_view, 2u);
    // The free camera takes over the chase camera's place, yaw and pitch, so the picture does not
    // jump when the view changes.
    EXPECT_LT(distance(w->camera.eye, chase), 0.01f);
    EXPECT_FLOAT_EQ(w->camera.yaw, 30);
    EXPECT_FLOAT_EQ(w->camera.pitch, -4);
    // followed_player() names the soldier through whose eyes the camera looks. It is 0 in the free
    // view although followed_id still holds someone.
    EXPECT_EQ(w->followed_player(), 0u);

    press('V');
    EXPECT_EQ(w->spectator_view, 0u);
    EXPECT_LT(distance(w->camera.eye, eye_of(s)), 0.01f);
    EXPECT_EQ(w->followed_player(), 5u);
}

TEST_F(Spectator, RecordingStepsOverLiveSoldiersWithAModelAndASide)
{
    // Only 1 and 5 can be followed: 2 is down, 3 is on the watchers' side and 4 has no model. The
    // steps therefore swing between the two and wrap at both ends.
    soldier(1, 0, true);
    soldier(2, 1, false);
    soldier(3, 3, true); // a watcher
    soldier(4, 0, true).model.reset();
    soldier(5, 1, true);
    w->showing_recording = true;
    const struct {
        int key;
        uint32_t followed;
    } steps[] = {
        {0, 5}, // from nobody (position 0) one step on: 2 is down, so 5
        {key_right, 1},
        {key_right, 5},
        {key_left, 1},
        {mouse_left, 5},
    };
    for (const auto& step : steps) {
        // Key 0 means no press, just an update that has to choose someone.
        if (step.key) press(step.key);
        else w->update_spectator(1.0f / 60);
        EXPECT_EQ(w->followed_id, step.followed) << step.key;
    }
}

TEST_F(Spectator, WithNobodyAliveTheFirstListedIsFollowedFromBehind)
{
    // Both soldiers are down, so the search for a live one finds none and falls back to the lowest
    // id, 3.
    GameWorld::Soldier& s = soldier(3, 0, false, {0, 0, 500});
    soldier(4, 1, false);
    w->showing_recording = true;
    w->spectator_view = 0;
    w->update_spectator(1.0f / 60);
    EXPECT_EQ(w->followed_id, 3u);
    EXPECT_GT(distance(w->camera.eye, eye_of(s)), 200); // his eyes are down: the behind view
    // A step with no live soldier to go to must leave the choice as it is.
    w->spectator_step(-1);
    EXPECT_EQ(w->followed_id, 3u);
}

TEST_F(Spectator, FreeCameraStartsAboveTheFollowedOrAtTheDefaultAndFlies)
{
    // With nobody to start from, the camera begins 400 above the origin. With someone it begins
    // 260 above his feet and takes his yaw.
    const struct {
        bool someone;
        eng::Vec3 start;
        float yaw;
    } cases[] = {{false, {0, 400, 0}, 0}, {true, {100, 260, -50}, 90}};
    for (const auto& c : cases) {
        // A fresh world for each case, because the free camera sets its starting point once and
        // then keeps its own position.
        w = std::make_unique<GameWorld>(app);
        w->showing_recording = true;
        w->spectator_view = 2;
        if (c.someone) soldier(7, 0, true, {100, 0, -50}).yaw = 90;
        w->update_spectator(1.0f / 60);
        EXPECT_LT(distance(w->camera.eye, c.start), 0.01f) << c.someone;
        EXPECT_FLOAT_EQ(w->camera.yaw, c.yaw);
        EXPECT_FLOAT_EQ(w->camera.pitch, -20);
    }
    // Flying: D along the level right vector at 600 cm/s, 1800 with Shift.
    w->free_camera_pitch = 0;
    // The world of the last case is still in use here, so the yaw is 90.
    const eng::Vec3 before = w->free_camera_eye;
    app.window.input.keys[int('D')] = 1;
    // Half a second at 600 cm/s is 300 cm. At yaw 90 the right vector is (cos 90, -sin 90) in x
    // and z, so the whole way goes along -z.
    w->update_spectator(0.5f);
    const float yaw = 90 * pi / 180;
    EXPECT_NEAR(w->camera.eye.x - before.x, 300 * std::cos(yaw), 0.05f);
    EXPECT_NEAR(w->camera.eye.z - before.z, -300 * std::sin(yaw), 0.05f);
    // Key 16 is Shift. D is still down, so the same half second now covers 900 cm.
    app.window.input.keys[16] = 1;
    const eng::Vec3 mid = w->camera.eye;
    w->update_spectator(0.5f);
    EXPECT_NEAR(distance(w->camera.eye, mid), 900, 0.1f);
}

TEST_F(Spectator, CamerasLookFromTheStancesEyeNotTheTopOfTheBody)
{
    // Standing eyes are 164 cm up, crouched ones 127. The crouched case also sets the on-ground
    // flag.
    const struct {
        uint16_t flags;
        float eye; // cm above the feet
    } cases[] = {{0, 164}, {tln::stance_crouched | tln::stance_on_ground, 127}};
    for (const auto& c : cases) {
        GameWorld::Soldier& s = soldier(5, 0, true, {0, 50, 0});
        s.flags = c.flags;
        ASSERT_TRUE(w->place_spectator_camera(5, 0));
        EXPECT_NEAR(w->camera.eye.y, 50 + c.eye, 0.01f) << c.flags;
        // Behind him the camera climbs 220 x sin 10 + 40 above that eye.
        ASSERT_TRUE(w->place_spectator_camera(5, 1));
        // The soldier's pitch is 0, so the camera tilts 10 degrees down. Standing, that gives 50 +
        // 164 + 38.2 + 40 = 292.2.
        EXPECT_NEAR(w->camera.eye.y, 50 + c.eye + 220 * std::sin(10 * pi / 180) + 40, 0.05f) << c.flags;
    }
}

TEST_F(Spectator, ChaseCameraStopsShortOfAWallByTheNearPlaneAndASoldiersRadius)
{
    // The soldier faces along +z at yaw 0, so the camera backs away along -z and a wall at a
    // negative z stands behind him.
    const struct {
        bool alive;
        float wall_z; // 0: no wall
        float kept;   // share of the way to the wanted point; -1: short of the wall; 0: at his eyes
    } cases[] = {
        {true, 0, 1.0f}, {true, -100, -1}, {false, 0, 1.0f}, {false, -100, -1},
        // Nearer than the near plane and a soldier's radius: a fallen
        // soldier's camera stays at the eye point above his body.
        {false, -10, 0},
        // As near as that a live soldier's head would fill the picture.
        {true, -10, 0}, {true, -60, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alive << " " << c.wall_z);
        GameWorld::Soldier& s = soldier(5, 0, c.alive);
        s.pitch = 8;
        w->collision = c.wall_z != 0 ? wall_at(c.wall_z) : nullptr;
        ASSERT_TRUE(w->place_spectator_camera(5, 1));
        const eng::Vec3 eye = eye_of(s);
        // A pitch of 8 gives 8 / 2 - 10 = -6 degrees, in radians here.
        const float tilt = -6 * pi / 180;
        if (c.kept == 0) {
            EXPECT_LT(distance(w->camera.eye, eye), 0.01f);
            // At a live soldier's eyes the camera takes his own pitch, as in the eye view. For a
            // fallen one it keeps the tilt of the view from behind.
            EXPECT_FLOAT_EQ(w->camera.pitch, c.alive ? 8 : -6);
            continue;
        }
        // The wanted point is 63 above the eyes and 218.8 behind them, a way of about 227.7. The
        // wall at 100 is met after 104.1 of it; less 23 that leaves 81.1, a share of about 0.36.
        const eng::Vec3 wanted{0, eye.y - 220 * std::sin(tilt) + 40, -220 * std::cos(tilt)};
        const float way = distance(wanted, eye);
        // Against the wall at 100 the camera stops 5 + 18 cm short of it
        // along its way.
        const float kept = c.kept > 0 ? c.kept : (100 / (220 * std::cos(tilt)) * way - 23) / way;
        EXPECT_NEAR(w->camera.eye.z, eye.z + (wanted.z - eye.z) * kept, 0.05f);
        EXPECT_NEAR(w->camera.eye.y, eye.y + (wanted.y - eye.y) * kept, 0.05f);
        // Even on the slanted way the camera must stay at least the near plane's 5 cm in front of
        // the wall, or the wall would be cut open in the picture. Without a wall the bound is set
        // so low that it passes.
        EXPECT_GT(w->camera.eye.z, c.wall_z == 0 ? -1e9f : c.wall_z + 5);
        EXPECT_FLOAT_EQ(w->camera.pitch, -6);
    }
    // An id with no soldier gives false instead of a camera.
    EXPECT_FALSE(w->place_spectator_camera(99, 0));
}

// A wall right behind the watched soldier: the camera that follows him
// looks from his eyes and the draw leaves his body out, in a recording and
// in the live match's view from behind alike; away from the wall it is
// behind him again and his body is drawn.
TEST_F(Spectator, AWallRightBehindTheWatchedSoldierPutsTheCameraAtHisEyesAndHidesHim)
{
    // The pitch tells the two cameras apart: 12 is his own view, while the view from behind would
    // have -4.
    GameWorld::Soldier& s = soldier(5, 0, true, {0, 0, 0});
    s.pitch = 12;
    // Each entry sets all the state its view needs, since the second one runs in the world the
    // first one left behind.
    const struct {
        const char* what;
        std::function<void()> follow;
    } views[] = {
        {"a recording's chase camera",
         [&] {
             w->showing_recording = true;
             w->spectator_view = 1;
             w->update_spectator(1.0f / 60);
         }},
        {"the live match's view from behind",
         [&] {
             w->showing_recording = false;
             w->alive = false;
             w->settings.mode = team_deathmatch;
             w->spectator_behind = true;
             w->spectator_input();
         }},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.what);
        // At 30 cm there is no room for the camera behind him. followed_player() then names him,
        // and that is what leaves his body out of the picture.
        w->collision = wall_at(-30);
        view.follow();
        ASSERT_EQ(w->followed_id, 5u);
        EXPECT_LT(distance(w->camera.eye, eye_of(s)), 0.01f);
        EXPECT_FLOAT_EQ(w->camera.pitch, 12);
        EXPECT_EQ(w->followed_player(), 5u);

        // The camera wants to stand about 220 cm back, so a wall at 400 does not shorten its way.
        // This also shows that the switch to his eyes is undone by itself.
        w->collision = wall_at(-400);
        view.follow();
        EXPECT_GT(distance(w->camera.eye, eye_of(s)), 200);
        EXPECT_EQ(w->followed_player(), 0u);
    }
}

TEST_F(Spectator, TabShowsTheScoresUnlessTheGuiHasTheKeyboard)
{
    soldier(5, 0, true);
    w->showing_recording = true;
    // Key 9 is Tab. It stays down for both updates, so the second result can only come from the
    // GUI wanting the keyboard.
    app.window.input.keys[9] = 1;
    w->update_spectator(1.0f / 60);
    EXPECT_TRUE(w->scores_key_held);
    // Set by hand, because no GUI frame runs here to work it out.
    ImGui::GetIO().WantCaptureKeyboard = true;
    w->update_spectator(1.0f / 60);
    EXPECT_FALSE(w->scores_key_held);
    app.window.input.keys[9] = 0;
}

// [SECTION] Live spectator

TEST_F(Spectator, LiveSpectatorFollowsOnlyLiveTeammatesInTeamModes)
{
    // In the team mode only 2 and 4 qualify; in the single battle side does not count and 3 joins
    // them.
    soldier(1, 0, false); // the local soldier, down
    soldier(2, 0, true);
    soldier(3, 1, true);
    soldier(4, 0, true);
    soldier(5, 0, false);
    // From someone who cannot be followed, a step forward takes the first in the list (5 to 2) and
    // a step back the last (3 to 4). Nobody, id 0, acts the same way. A recording differs: there,
    // nobody counts as the first position.
    const struct {
        uint8_t mode;
        uint32_t from;
        int direction;
        uint32_t to;
    } cases[] = {
        {team_deathmatch, 0, +1, 2}, {team_deathmatch, 2, +1, 4}, {team_deathmatch, 4, +1, 2},
        {team_deathmatch, 2, -1, 4}, {team_deathmatch, 3, -1, 4}, {team_deathmatch, 5, +1, 2},
        {single_battle, 2, +1, 3},   {single_battle, 0, -1, 4},
    };
    for (const auto& c : cases) {
        w->settings.mode = c.mode;
        w->followed_id = c.from;
        w->follow_step(c.direction);
        EXPECT_EQ(w->followed_id, c.to) << int(c.mode) << " " << c.from << " " << c.direction;
    }
}

TEST_F(Spectator, LiveSpectatorWithNoTeammateAliveKeepsTheCameraAndFollowsNobody)
{
    w->settings.mode = team_deathmatch;
    soldier(2, 1, true);
    soldier(3, 0, false);
    // Starts on a teammate who is down, so the old choice has to be dropped and not just left
    // unset.
    w->followed_id = 3;
    // An arbitrary place that no following camera would produce, so any move of the camera shows.
    w->camera.eye = {11, 22, 33};
    w->spectator_input();
    EXPECT_EQ(w->followed_id, 0u);
    EXPECT_EQ(w->followed_player(), 0u);
    EXPECT_LT(distance(w->camera.eye, {11, 22, 33}), 0.001f);
}

TEST_F(Spectator, LiveSpectatorClicksAndSpaceUnlessTheMenuIsOpen)
{
    w->settings.mode = team_deathmatch;
    soldier(2, 0, true, {0, 0, 0});
    soldier(4, 0, true, {500, 0, 0});
    // No button is down: the call picks the first live teammate because nobody is followed yet.
    w->spectator_input();
    EXPECT_EQ(w->followed_id, 2u);
    EXPECT_EQ(w->followed_player(), 2u);

    press(mouse_left, false);
    EXPECT_EQ(w->followed_id, 4u);
    EXPECT_LT(distance(w->camera.eye, eye_of(w->soldiers[4])), 0.01f);

    // Space switches to the view from behind and keeps the soldier, who is then no longer the one
    // looked through.
    press(key_space, false);
    EXPECT_TRUE(w->spectator_behind);
    EXPECT_EQ(w->followed_player(), 0u);
    EXPECT_GT(distance(w->camera.eye, eye_of(w->soldiers[4])), 200);

    // The touch controls' fire and jump do the same.
    w->touch.went_down[0] = 1; // fire
    // Stepping on from 4 wraps around to 2. Space is not involved, so the view from behind stays
    // on until the jump below.
    w->spectator_input();
    EXPECT_EQ(w->followed_id, 2u);
    // Nothing else in the test clears the touch flags. Left at 1, fire would step again on the
    // next call.
    w->touch.went_down[0] = 0;
    w->touch.went_down[3] = 1; // jump
    w->spectator_input();
    EXPECT_FALSE(w->spectator_behind);
    w->touch.went_down[3] = 0;

    w->menu_open = true;
    // Touch fire stays set during both presses, so with the menu open the mouse, the keys and the
    // touch buttons are all shown to be ignored.
    w->touch.went_down[0] = 1;
    press(mouse_left, false);
    press(key_space, false);
    EXPECT_EQ(w->followed_id, 2u);
    EXPECT_FALSE(w->spectator_behind);
}

TEST_F(Spectator, TheKeyHintsSitUnderTheRoundTimersBand)
{
    w->settings.mode = team_battle;
    soldier(2, 0, true);
    w->followed_id = 2;
    std::vector<tln::ui::DrawnText> texts;
    // Texts are collected by pointer while this is set. It has to be taken back before the vector
    // goes out of scope, or later drawing would write into a dead object.
    tln::ui::record_drawn_texts(&texts);
    back([&] { w->draw_spectator_hud(app.frame_time); });
    tln::ui::record_drawn_texts(nullptr);
    const tln::ui::DrawnText* hints = nullptr;
    for (const tln::ui::DrawnText& t : texts)
        if (t.text.rfind("Left / Right", 0) == 0) hints = &t;
    // Stops here when the line was not drawn, since the next check reads through the pointer.
    ASSERT_TRUE(hints);
    EXPECT_GE(hints->at.y, tln::ui::to_screen(0, 62).y); // the band spans 6 to 62
}

TEST_F(Spectator, SpectatingHeaderNamesTheTouchButtonsWhileTheyAreInUse)
{
    w->settings.mode = team_battle;
    soldier(2, 0, true);
    w->followed_id = 2;
    // Three seconds after the death the header is shown; at 2.4 seconds it is not yet there.
    w->died_at = app.frame_time - 3;
    float widths[2] = {0, 0};
    for (int touch = 0; touch < 2; ++touch) {
        w->touch.in_use = uint8_t(touch);
        const auto drawn = back([&] { w->draw_death_screen(app.frame_time); });
        // The keys line at y = 126 in grey.
        float x0 = 1e9f, x1 = -1e9f;
        // The bounds start inside out. If no vertex of that colour lies in the band they stay so,
        // and the ASSERT below reports the missing line.
        for (const ImDrawVert& v : drawn)
            if (v.col == palette(13) && v.pos.y >= 126 && v.pos.y < 142) x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
        ASSERT_LT(x0, x1) << touch;
        EXPECT_NEAR((x0 + x1) / 2, 800, 4) << touch; // centred
        widths[touch] = x1 - x0;
    }
    // "FIRE: next   JUMP: behind them" is the shorter line.
    EXPECT_LT(widths[1], widths[0] * 0.7f);
}

// [SECTION] Death screen

TEST_F(Spectator, DeathLinesJoinOnlyWhatIsKnown)
{
    // Health -1 means unknown and leaves its part out, but 0 is a known value and is shown. A
    // distance of 0 is left out, and 18.4 is shown as 18. With both flags set the wall comes
    // before the headshot.
    const struct {
        int32_t health;
        float distance;
        uint16_t flags;
        const char* detail;
    } cases[] = {
        {23, 18.4f, tln::kill_headshot, "They had 23 HP left   -   18 m away   -   HEADSHOT"},
        {-1, 18.4f, tln::kill_through_wall, "18 m away   -   THROUGH A WALL"},
        {-1, 0, tln::kill_headshot | tln::kill_through_wall, "THROUGH A WALL   -   HEADSHOT"},
        {0, 0, 0, "They had 0 HP left"},
        {-1, 0, 0, ""},
    };
    for (const auto& c : cases) {
        GameWorld::DeathInfo d;
        d.killer_health = c.health;
        d.distance = c.distance;
        d.flags = c.flags;
        EXPECT_EQ(tln::death_detail_text(d), c.detail);
    }
    GameWorld::DeathInfo d;
    // The pairs are damage and number of hits. A single hit must read "1 time" without the plural.
    d.from_killer = {104, 3};
    d.to_killer = {20, 1};
    EXPECT_EQ(tln::death_exchange_text(d), "They hit you 3 times for 104.   You hit them 1 time for 20.");

    // No record at all, a fall, and a record with neither a killer nor the fall flag each have
    // their own title.
    GameWorld::DeathInfo fall;
    fall.flags = tln::kill_fall;
    EXPECT_STREQ(tln::death_title_text(nullptr), "YOU ARE DOWN");
    EXPECT_STREQ(tln::death_title_text(&fall), "YOU FELL TOO FAR");
    EXPECT_STREQ(tln::death_title_text(&d), "YOU TOOK YOURSELF OUT");
}

TEST_F(Spectator, DeathBottomLineByModeAndState)
{
    // The countdown runs from 3 s in the team deathmatch (3 - 1.0 = 2.0) and from 6 s for role 2
    // in the second horror mode (6 - 1.5 = 4.5). Both stop at 0.0 instead of going negative. For
    // role 3 in horror the text changes somewhere between 1.0 and 3.5 s.
    const struct {
        uint8_t mode;
        uint8_t role; // 255: no mode entry
        double t;
        const char* text;
    } cases[] = {
        {team_deathmatch, 0, 1.0, "Back in 2.0 s"},   {team_deathmatch, 255, 5.0, "Back in 0.0 s"},
        {team_deathmatch, 4, 1.0, "Waiting for the next round"},
        {team_deathmatch, 1, 1.0, "Waiting for the next round"},
        {team_battle, 0, 1.0, "Waiting for the next round"},
        {horror, 3, 1.0, "Rising..."},                {horror, 3, 3.5, "Waiting for the next round"},
        {horror_2, 2, 1.5, "Back in 4.5 s"},          {horror_2, 2, 9.0, "Back in 0.0 s"},
        {horror_2, 0, 1.0, "Waiting for the next round"},
    };
    for (const auto& c : cases) {
        w->settings.mode = c.mode;
        w->mode_players.clear();
        // The entry carries id 1, the local player's, so its role decides the line. With 255 the
        // list stays empty and the plain rule of the mode applies.
        if (c.role != 255) w->mode_players.push_back({1, c.role, 0, 0, 0});
        EXPECT_EQ(w->death_bottom_text(c.t), c.text) << int(c.mode) << " " << int(c.role) << " " << c.t;
    }
}

TEST_F(Spectator, DeathDetailInAmberUpToTwentyFiveHealth)
{
    w->settings.mode = team_deathmatch;
    w->died_at = app.frame_time - 1;
    // Amber marks a killer who was nearly down, from 1 to 25. The values 0 and -1 lie below that
    // range and stay white; at -1 the line holds only the distance.
    const struct {
        int32_t health;
        bool amber;
    } cases[] = {{25, true}, {1, true}, {26, false}, {0, false}, {-1, false}};
    for (const auto& c : cases) {
        GameWorld::DeathInfo d;
        d.killer_id = 9;
        d.killer_name = "Viper";
        d.killer_health = c.health;
        d.distance = 12;
        w->death = d;
        const auto drawn = back([&] { w->draw_death_screen(app.frame_time); });
        // The detail line's band: 0.58 H + 66 onwards, 15 units high.
        const float top = 0.58f * 900 + 66;
        const ImVec4 amber = modetest::colour_bounds(drawn, palette(19));
        // True when the colour's bounds overlap the line's band, from 588 to 606. The same test
        // with white must give the opposite, so the line is shown to be in one colour or the
        // other.
        EXPECT_EQ(amber.w > top && amber.y < top + 18, c.amber) << c.health;
        const ImVec4 white = modetest::colour_bounds(drawn, palette(12));
        EXPECT_EQ(white.w > top && white.y < top + 18, !c.amber) << c.health;
    }
}

TEST_F(Spectator, DeathPanelTurnsCompactUnderTheSpectatingHeader)
{
    soldier(2, 0, true);
    GameWorld::DeathInfo d;
    d.killer_id = 2;
    d.killer_name = "Viper";
    // The name's colour comes from the record of the death and not from the soldier: soldier 2
    // stands on side 0 and is still expected in blue.
    d.killer_team = 1;
    w->death = d;
    // The header needs three things at once: a mode in which the dead wait for the next round,
    // someone followed, and enough time since the death. Each of the last three cases lacks one of
    // them.
    const struct {
        uint8_t mode;
        uint32_t followed;
        double t;
        bool header;
    } cases[] = {
        {team_battle, 2, 3.0, true},
        {team_battle, 2, 2.4, false},
        {team_battle, 0, 3.0, false},
        {team_deathmatch, 2, 3.0, false},
    };
    for (const auto& c : cases) {
        w->settings.mode = c.mode;
        w->followed_id = c.followed;
        w->died_at = app.frame_time - c.t;
        const auto drawn = back([&] { w->draw_death_screen(app.frame_time); });
        // The killer's name in blue at y + 26 of the panel.
        const ImVec4 name = modetest::colour_bounds(drawn, palette(16));
        // Under the header the panel moves from 522 down to 710, which leaves the middle of the
        // picture to the soldier being watched.
        const float y = c.header ? 900 - 190 : 0.58f * 900;
        EXPECT_GE(name.y, y + 26) << int(c.mode) << " " << c.t;
        EXPECT_LT(name.y, y + 40) << int(c.mode) << " " << c.t;
        // The header's name line in light gold at y = 102.
        const ImVec4 header = modetest::colour_bounds(drawn, palette(10));
        EXPECT_EQ(header.w > 100 && header.y < 122, c.header) << int(c.mode) << " " << c.t;
    }
}

// [SECTION] Round result

TEST_F(Spectator, RoundResultFadesInAndOutAroundItsWindow)
{
    w->settings.mode = team_battle;
    w->result = 1;
    // By kills and then fewer deaths the order is 3, 2, 4, 5. Soldier 5 comes fourth and gets no
    // row, as only three fit.
    soldier(2, 0, true).kills = 4;
    soldier(3, 1, true).kills = 6;
    soldier(4, 1, true).kills = 4;
    w->soldiers[4].deaths = 1;
    soldier(5, 0, true).kills = 1;
    soldier(6, 3, true).kills = 9; // a watcher has no row
    const struct {
        // The alphas fit a start at 0.4 s with a quarter second of fading in, (0.5 - 0.4) / 0.25 =
        // 0.4, and half a second of fading out up to 4.6 s, (4.6 - 4.35) / 0.5 = 0.5.
        double t;
        float alpha; // 0: nothing drawn
    } cases[] = {{0.39, 0}, {0.5, 0.4f}, {0.65, 1}, {4.1, 1}, {4.35, 0.5f}, {4.61, 0}};
    for (const auto& c : cases) {
        w->result_at = app.frame_time - c.t;
        const auto drawn = back([&] { w->draw_round_result(app.frame_time); });
        if (c.alpha == 0) {
            EXPECT_TRUE(drawn.empty()) << c.t;
            continue;
        }
        // The text has to carry the case's alpha, while the panel behind it is looked up with one
        // and the same packed colour at each time.
        EXPECT_TRUE(modetest::has_colour(drawn, palette(13, c.alpha))) << c.t;
        // Three rows: the panel 72 + 66 tall from 0.3 H + 90.
        const ImVec4 panel = modetest::colour_bounds(drawn, 0xDB1C1E1Eu);
        EXPECT_FLOAT_EQ(panel.y, 0.3f * 900 + 90);
        // A fixed part of 72 and three rows of 22.
        EXPECT_FLOAT_EQ(panel.w - panel.y, 72 + 66);
        // The rows: 3 (blue, 6 kills), 2 (red, 4 kills, no deaths), 4 (blue).
        const ImVec4 red = modetest::colour_bounds(drawn, palette(15, c.alpha));
        // The second row starts at 452. The lowest red text must end inside it, which shows that 2
        // stands before 4 and that red soldier 5 is not listed.
        const float row2 = 0.3f * 900 + 90 + 70 + 22;
        EXPECT_GE(red.w, row2) << c.t;
        EXPECT_LT(red.w, row2 + 22) << c.t;
    }
}

TEST_F(Spectator, RoundResultNeedsRoundsOrTheForcedFlag)
{
    // This mode has no rounds, so a result that was set a second ago still draws nothing.
    w->settings.mode = team_deathmatch;
    w->result = 0;
    w->result_at = app.frame_time - 1;
    EXPECT_TRUE(back([&] { w->draw_round_result(app.frame_time); }).empty());
    w->autotest_force_result();
    // The forced result starts at the current time, and the panel waits 0.4 s before it appears.
    app.frame_time += 1;
    EXPECT_FALSE(back([&] { w->draw_round_result(app.frame_time); }).empty());
    EXPECT_EQ(w->result_red, 3);
    EXPECT_EQ(w->result_blue, 1);
    // A result of -1 means there is none, and it hides the panel even with the forced flag set.
    w->result = -1;
    EXPECT_TRUE(back([&] { w->draw_round_result(app.frame_time); }).empty());
}

// The panel shows the score the round ended on: the match's Score messages
// that follow (a mode without rounds sends 0 : 0) leave it.
TEST_F(Spectator, RoundResultKeepsTheScoreTheRoundEndedOn)
{
    w->settings.mode = team_deathmatch;
    w->autotest_force_result();
    // The message goes through the same entry point as one from the network. Checking red_score
    // afterwards makes sure it was taken in, or the test would pass without testing anything.
    tln::proto::Score score; // 0 : 0
    const tln::proto::Bytes message = tln::proto::encode_score(score);
    w->on_message(message.data(), message.size());
    ASSERT_EQ(w->red_score, 0);
    app.frame_time += 1;
    const auto drawn = back([&] { w->draw_round_result(app.frame_time); });
    // The red score is right-aligned at x + 230, the blue left-aligned at x + 270.
    const ImVec4 red = modetest::colour_bounds(drawn, palette(15));
    const ImVec4 blue = modetest::colour_bounds(drawn, palette(16));
    ASSERT_GT(red.z, red.x);
    ASSERT_GT(blue.z, blue.x);
    // Which glyph a score is: the atlas corners of its quads, against the
    // digit drawn alone.
    const auto glyphs = [](const std::vector<ImDrawVert>& v, uint32_t colour) {
        // Drawn text leaves only quads behind, but the atlas corners of a glyph do not depend on
        // where it stands, so they identify the digit. The set drops repeated corners.
        std::set<std::pair<float, float>> out;
        for (const ImDrawVert& d : v)
            if (d.col == colour) out.insert({d.uv.x, d.uv.y});
        return out;
    };
    // Drawn in the font and size the panel uses for the score, since another size could lead to
    // other atlas corners.
    const auto digit = [&](const char* text, uint32_t colour) {
        return glyphs(gui.drawn([&] {
                          tln::ui::draw_text(ImGui::GetBackgroundDrawList(), tln::ui::font_black(),
                                             colour, text, tln::ui::AlignLeft, 26, 0, 0, true);
                      }),
                      colour);
    };
    // If both digits shared their corners, the comparisons below could not tell a kept score from
    // an overwritten one.
    ASSERT_NE(digit("3", palette(15)), digit("0", palette(15)));
    EXPECT_EQ(glyphs(drawn, palette(15)), digit("3", palette(15)));
    EXPECT_EQ(glyphs(drawn, palette(16)), digit("1", palette(16)));
}

// A window the player opens while he is down (the staff panel, the options,
// the match menu) lies over the death screen and the round result.
TEST_F(Spectator, AWindowOpenedDuringTheMatchStaysOverTheDeathAndResultPanels)
{
    // The panels are prepared for one moment a second later, when the result is past its fade-in
    // and both are on show.
    w->settings.mode = team_battle;
    w->alive = false;
    w->autotest_sample_kill();
    w->autotest_force_result();
    app.frame_time += 1;
    const uint32_t window_colour = 0xFF20A040u;
    // The window at once at full strength: another test may have left the
    // GUI layer's window fade-in on.
    TlnGui::MotionSettings& motion = *TlnGui::GetMotionSettings();
    // The settings are global to the GUI layer and are put back after drawing. No ASSERT stands in
    // between, so the restore is always reached.
    const TlnGui::MotionSettings kept = motion;
    motion.window_animations = false;
    // Builds the frame by hand because the vertices cannot show what covers what; that takes the
    // finished picture. The window is opened before the panels are drawn, so a panel drawn over
    // windows would cover it.
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(tln::ui::to_screen(300, 300));
    ImGui::SetNextWindowSize(ImVec2(1000, 500));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, window_colour);
    ImGui::Begin("Staff", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::End();
    ImGui::PopStyleColor();
    w->draw_round_result(app.frame_time);
    w->draw_death_screen(app.frame_time);
    ImGui::Render();
    TlnGui::TlnImage image;
    TlnGui::RasterizeOptions options;
    options.Clear = true;
    // Draws the frame in software into memory, so the pixels can be read without a graphics
    // device.
    TlnGui::RasterizeDrawDataInto(ImGui::GetDrawData(), image, options);
    motion = kept;
    ASSERT_EQ(image.Width, 1600);
    // Inside the round result panel (from 0.3 H + 90) and the death panel
    // (from 0.58 H), both under the window.
    for (const float y : {0.3f * 900 + 100, 0.58f * 900 + 40}) {
        SCOPED_TRACE(y);
        // Rows lie one after another, so a pixel is at y * 1600 + x, which is why the width is
        // checked first. Both points, at y = 370 and 562, are inside the window, which spans 300
        // to 800.
        EXPECT_EQ(image.Pixels[size_t(y) * 1600 + 760], window_colour);
    }
}

// [SECTION] Network graph

TEST_F(Spectator, NetworkGraphKeepsTheNewestSixtySamples)
{
    app.settings.show_netgraph = true;
    w->showing_recording = true; // ping 0: green bars
    // One sample more than the graph keeps, so the oldest, 100, has to drop out and 101 becomes
    // the first.
    for (int i = 0; i < 61; ++i) {
        app.fps = float(100 + i);
        front([&] { w->draw_net_line(app.frame_time); });
        app.frame_time += 0.02; // below the interval: no sample
        front([&] { w->draw_net_line(app.frame_time); });
        // Together 0.06 s pass between the first draws of two rounds, which is enough for the next
        // sample.
        app.frame_time += 0.04;
    }
    ASSERT_EQ(w->frame_samples.size(), 60u);
    EXPECT_EQ(w->frame_samples.front(), 101.0f);
    EXPECT_EQ(w->frame_samples.back(), 160.0f);
    const auto drawn = front([&] { w->draw_net_line(app.frame_time); });
    size_t bars = 0;
    for (const ImDrawVert& v : drawn) bars += v.col == 0xDC46C86Eu;
    // A bar is one rectangle of four vertices, so 60 bars give 240.
    EXPECT_EQ(bars, 4u * 60);
    // Bottom centre, 240 x 44, 8 above the bottom edge.
    const ImVec4 box = modetest::colour_bounds(drawn, 0x78000000u);
    EXPECT_FLOAT_EQ(box.x, 800 - 120);
    EXPECT_FLOAT_EQ(box.z, 800 + 120);
    EXPECT_FLOAT_EQ(box.y, 900 - 52);
    EXPECT_FLOAT_EQ(box.w, 900 - 8);

    app.settings.show_netgraph = false;
    EXPECT_TRUE(front([&] { w->draw_net_line(app.frame_time); }).empty());
}

TEST_F(Spectator, NetworkBarsColouredByPing)
{
    app.settings.show_netgraph = true;
    // A sample taken now would push a fourth value into the lists and move the bars.
    w->net_line_at = app.frame_time; // no new sample this frame
    // 200 ms fills the height of 44: 40 gives 8.8, 120 gives 26.4, and 400 is cut off at 44. The
    // newest sample stands at the right edge, and each bar takes 4 units, of which 3 are filled.
    w->ping_samples = {40, 120, 400};
    w->frame_samples = {60, 60, 60};
    const auto drawn = front([&] { w->draw_net_line(app.frame_time); });
    const struct {
        uint32_t colour;
        float x, height;
    } bars[] = {{0xDC46C86Eu, 920 - 12, 8.8f}, {0xDC3CAAE6u, 920 - 8, 26.4f}, {0xDC3C50E6u, 920 - 4, 44}};
    for (const auto& b : bars) {
        const ImVec4 r = modetest::colour_bounds(drawn, b.colour);
        EXPECT_NEAR(r.x, b.x, 0.01f);
        EXPECT_NEAR(r.z - r.x, 3, 0.01f);
        EXPECT_NEAR(r.w, 900 - 8, 0.01f);
        EXPECT_NEAR(r.w - r.y, b.height, 0.01f);
    }
}

// [SECTION] The spectator HUD in the HUD frame

TEST_F(Spectator, ARecordingDrawsOnlyTheSpectatorHudEvenWhenHidden)
{
    GameWorld::Soldier& s = soldier(5, 1, true);
    s.health = 80;
    w->showing_recording = true;
    w->followed_id = 5;
    // Hiding the HUD, being blinded and a fresh notice are all set together. Each of them would
    // change the player's own HUD, and none may touch the spectator's.
    w->hud_hidden = true;
    w->blinded_until = app.frame_time + 1;
    w->toggle_notice = "[HUD off]";
    w->toggle_notice_time = app.frame_time;
    const auto drawn = front([&] { w->draw_hud(); });
    for (const ImDrawVert& v : drawn) EXPECT_NE(v.col, 0xFFFFFFFFu); // no white-out
    EXPECT_FALSE(modetest::has_colour(drawn, 0xFF60DEFFu));           // no notice
    // His name in blue on the panel at (38, H - 192), the help line at y = 66.
    const ImVec4 name = modetest::colour_bounds(drawn, palette(16));
    EXPECT_GE(name.x, 38);
    EXPECT_GE(name.y, 900 - 192);
    EXPECT_LT(name.y, 900 - 192 + 10);
    const ImVec4 help = modetest::colour_bounds(drawn, palette(13));
    EXPECT_LE(help.y, 66 + 2);
    // The help line has to reach past the middle of the picture.
    EXPECT_GT(help.z, 800);

    // Once he is down, a line in another colour is expected 30 units below his name.
    s.alive = false;
    const auto down = front([&] { w->draw_hud(); });
    const ImVec4 line = modetest::colour_bounds(down, palette(14));
    EXPECT_GE(line.y, 900 - 162);
    EXPECT_LT(line.y, 900 - 162 + 10);
}

TEST_F(Spectator, SampleKillFillsTheDeathScreen)
{
    // The sample killer is expected on the other side from the local player, here blue.
    w->team = 0;
    w->alive = true;
    w->autotest_sample_kill();
    ASSERT_TRUE(w->death.has_value());
    EXPECT_FALSE(w->alive);
    // The sample must start the death screen's clock itself, because its texts and its fades count
    // from this time.
    EXPECT_EQ(w->died_at, app.frame_time);
    // A negative id, which none of the soldiers added in these tests has, so the death screen has
    // to do with the name and side in the record.
    EXPECT_EQ(w->death->killer_id, -16);
    EXPECT_EQ(w->death->killer_team, 1);
    EXPECT_EQ(tln::death_detail_text(*w->death), "They had 23 HP left   -   18 m away   -   HEADSHOT");
    EXPECT_EQ(tln::death_exchange_text(*w->death), "They hit you 3 times for 104.   You hit them 2 times for 77.");
}

} // namespace
