// The local soldier on a flat floor: fixed steps against the frame time,
// the Input cadence, the view's bounds under any input, walking and
// running, the chat box's hold on the keys, the self-test's forced input
// and camera, and the third-person camera against a wall.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Render/vector.h"
#include "client/tests/world_play_rig.h"

using playtest::Rig;
namespace action = tln::action;

namespace {

float distance(eng::Vec3 a, eng::Vec3 b)
{
    const eng::Vec3 d = tln::sub(a, b);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// A step is 1/64 s and one frame runs eight of them at most. A 0.2 s frame is worth 12.8 steps:
// eight run and the other 4.8 are thrown away, so step_time ends at 0 and the next long frame
// again runs eight, not more to catch up.
TEST(LocalSoldier, FramesRunFixedStepsAndDropTimePastEight)
{
    struct Case {
        const char* what;
        float dt;
        int frames;
        uint32_t steps;
        float left; // accumulator after the last frame
    };
    const Case cases[] = {
        {"a 0.2 s frame runs eight and drops the rest", 0.2f, 1, 8, 0.0f},
        {"two 0.2 s frames still run eight each", 0.2f, 2, 16, 0.0f},
        {"1/128 s frames step every second frame", 1.0f / 128, 1, 0, 1.0f / 128},
        {"1/128 s frames step every second frame", 1.0f / 128, 2, 1, 0.0f},
        {"1/128 s frames step every second frame", 1.0f / 128, 7, 3, 1.0f / 128},
        {"one 1/64 s step a 1/64 s frame", 1.0f / 64, 5, 5, 0.0f},
        {"an eighth of a second is eight whole steps", 0.125f, 1, 8, 0.0f},
        {"a zero frame runs nothing", 0.0f, 3, 0, 0.0f},
    };
    for (const Case& c : cases) {
        // A fresh rig for each row, so no steps or leftover time carry over. Seven frames of 1/128
        // s are 3.5 steps: three are counted and half a step stays in step_time.
        Rig r;
        r.w.test_move_flags = tln::test_forward;
        for (int i = 0; i < c.frames; ++i) r.frame(c.dt);
        EXPECT_EQ(r.w.step_counter, c.steps) << c.what << " x" << c.frames;
        EXPECT_NEAR(r.w.step_time, c.left, 1e-6f) << c.what << " x" << c.frames;
    }
}

TEST(LocalSoldier, HalfStepFramesBlendTheShownPositionBetweenSteps)
{
    Rig r;
    r.w.test_move_flags = tln::test_forward;
    // Forty frames of exactly one step each leave nothing in the accumulator, so the half-step
    // frame that follows lands in the middle between two steps.
    for (int i = 0; i < 40; ++i) r.frame(1.0f / 64); // up to speed
    r.frame(1.0f / 128);                             // no step: halfway
    const float prev = r.w.move_prev.pos.z, now = r.w.move.pos.z;
    ASSERT_GT(now, prev);
    EXPECT_NEAR(r.w.shown_position.z, prev + (now - prev) * 0.5f, 0.01f);
    r.frame(1.0f / 128); // a step: the shown point is the step's start again
    EXPECT_NEAR(r.w.shown_position.z, r.w.move_prev.pos.z, 0.01f);
}

// The interval is 1/30 s, but a frame sends one input at most, so 20 frames a second give 20. At
// 144 frames a second the interval is 4.8 frames; counting afresh from each sending frame would
// send every fifth one, 28 in the second, and the expected 30 holds only if the overshoot is
// carried on.
TEST(LocalSoldier, InputLeavesThirtyTimesASecondAtMostOncePerFrame)
{
    struct Case {
        int fps;
        uint32_t inputs; // in one second
    };
    const Case cases[] = {{144, 30}, {240, 30}, {60, 30}, {30, 30}, {20, 20}, {10, 10}};
    for (const Case& c : cases) {
        Rig r;
        // Starts the interval at the present clock, so no input is already due in the first frame
        // and the count covers exactly one second.
        r.w.last_input_at = r.app.frame_time; // one just left
        for (int i = 0; i < c.fps; ++i) r.frame(1.0f / float(c.fps));
        EXPECT_EQ(r.w.input_counter, c.inputs) << c.fps << " frames a second";
    }
}

TEST(LocalSoldier, InputWaitsWhileOnlyWatchingAndGoesOnWhileDead)
{
    Rig watching;
    watching.w.watch_only = true;
    for (int i = 0; i < 30; ++i) watching.frame(0.05f);
    EXPECT_EQ(watching.w.input_counter, 0u);

    Rig dead;
    dead.w.alive = false;
    dead.w.died_at = dead.app.frame_time;
    for (int i = 0; i < 30; ++i) dead.frame(0.05f);
    EXPECT_EQ(dead.w.input_counter, 30u);
}

// Pitch must stay within -88 to 88 and yaw within -180 up to but not including 180, so that each
// direction has one yaw. The checks also catch a value that is not a number, because an ordered
// comparison with NaN is false and fails the assertion.
TEST(LocalSoldier, NoInputTakesTheViewOutOfItsBounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float motion_x, motion_y;
        float turn_rate;
        bool invert;
        bool every_key;
        float pad_x, pad_y;
    };
    const Case cases[] = {
        {"every key held", 0, 0, 0, false, true, 0, 0},
        {"every key and a huge swipe", 1e7f, 1e7f, 0, false, true, 1, 1},
        {"a huge swipe the other way, inverted", -1e7f, -1e7f, 0, true, false, -1, -1},
        {"a fast self-test turn", 0, 0, 1e6f, false, false, 0, 0},
        {"a backward self-test turn", 0, 0, -7777.7f, false, false, 0, 0},
        {"many small moves", 123.4f, -77.7f, 0, false, false, 0, 0},
        {"a broken mouse reading", nan, nan, 0, false, false, nan, nan},
    };
    for (const Case& c : cases) {
        Rig r;
        r.app.settings.invert_mouse = c.invert;
        r.app.pads.connected = true;
        r.w.test_turn_rate = c.turn_rate;
        for (int frame = 0; frame < 300; ++frame) {
            if (c.every_key)
                for (int code = 1; code <= eng::input::key_mouse5; ++code) r.key(code, true);
            r.app.window.input.motion_x = c.motion_x;
            r.app.window.input.motion_y = c.motion_y;
            r.app.pads.right_x = c.pad_x;
            r.app.pads.right_y = c.pad_y;
            r.frame(frame % 7 == 0 ? 0.2f : 1.0f / 144);
            ASSERT_GE(r.w.pitch, -88.0f) << c.what;
            ASSERT_LE(r.w.pitch, 88.0f) << c.what;
            ASSERT_GE(r.w.yaw, -180.0f) << c.what;
            ASSERT_LT(r.w.yaw, 180.0f) << c.what;
        }
    }
}

TEST(LocalSoldier, TheMouseTurnsAndWrapsTheViewAndClampsThePitch)
{
    Rig r;
    r.w.yaw = 170;
    // The view turns 0.066 degrees for one count of the mouse, so about 303 counts turn it 20
    // degrees: 170 + 20 = 190, which wraps to -170. The vertical motion looks up by 100 degrees
    // and stops at the bound, compared exactly because a clamp gives the bound itself.
    r.app.window.input.motion_x = 20.0f / 0.066f; // +20 degrees
    r.app.window.input.motion_y = -100.0f / 0.066f;
    r.frame(1.0f / 60);
    EXPECT_NEAR(r.w.yaw, -170.0f, 1e-3f);
    EXPECT_EQ(r.w.pitch, 88.0f);
}

TEST(LocalSoldier, TheScopeSlowsTheMouseByTheWeaponsFactorButNotBelowAFifth)
{
    Rig r;
    const tln::WeaponInfo* scoped = nullptr;
    // Takes the first weapon with a scope, a zoom above 1 and a positive move factor, so the test
    // depends on no particular weapon and the division below has a valid divisor.
    for (uint16_t id = 0; id < 256 && !scoped; ++id)
        if (const tln::WeaponInfo* w = tln::weapon_by_id(id))
            if (w->scoped && w->zoom > 1 && w->scope.move > 0) scoped = w;
    ASSERT_NE(scoped, nullptr);
    r.w.loadout[0] = scoped->id;
    r.w.slot = 0;
    r.w.scoped = true;
    r.w.zoom_step = 2;
    r.app.window.input.motion_x = 10.0f / 0.066f; // 10 degrees unscoped
    r.frame(1.0f / 60);
    // The mouse is slowed by scope.move / zoom, held between 0.05 and 1. A move factor of 1 at
    // zoom 4 would give 0.25, so 10 degrees become 2.5; the lower limit makes 0.5 degrees the
    // least turn for this motion.
    const float expected = 10.0f * std::clamp(scoped->scope.move / scoped->zoom, 0.05f, 1.0f);
    EXPECT_NEAR(r.w.yaw, expected, 1e-3f);
    EXPECT_GE(r.w.yaw, 0.5f - 1e-4f); // never below 0.05 of the normal rate
}

TEST(LocalSoldier, WalkingAndRunningFollowAlwaysRunAndTheWalkKey)
{
    struct Case {
        bool always_run;
        bool walk_held;
        bool walks;
    };
    // The walk key reverses the always_run setting: the soldier walks when both are on or both are
    // off.
    const Case cases[] = {{true, false, false}, {true, true, true},
                          {false, false, true}, {false, true, false}};
    for (const Case& c : cases) {
        Rig r;
        r.app.settings.always_run = c.always_run;
        r.action(action::walk, c.walk_held);
        r.action(action::go, true);
        for (int i = 0; i < 64; ++i) r.frame(1.0f / 64);
        EXPECT_EQ((r.w.input_bits & tln::move_walk) != 0, c.walks)
            << c.always_run << " " << c.walk_held;
        // A walker covers less ground in the same second.
        EXPECT_EQ(r.w.move.pos.z < 500.0f, c.walks) << r.w.move.pos.z;
    }
}

TEST(LocalSoldier, TheChatBoxHoldsTheKeysAndEscapeLeavesTheMenuShut)
{
    Rig r;
    r.key(13, true); // Enter opens the chat box for everyone
    r.frame(1.0f / 60);
    r.key(13, false);
    ASSERT_TRUE(r.w.chat_open);
    EXPECT_EQ(r.w.chat_scope, 0u);
    r.key(27, true);
    r.action(action::go, true);
    for (int i = 0; i < 30; ++i) r.frame(1.0f / 60);
    EXPECT_FALSE(r.w.menu_open);
    EXPECT_NEAR(r.w.move.pos.z, 0.0f, 1e-3f); // no movement input
    r.w.chat_open = false;
    // The release needs a frame of its own. Escape has been down since the chat box was open, and
    // only after a frame with the key up does the second one count as a new press.
    r.key(27, false);
    r.frame(1.0f / 60);
    r.key(27, true);
    r.frame(1.0f / 60);
    EXPECT_TRUE(r.w.menu_open);
}

TEST(LocalSoldier, ChatKeysOpenTheBoxWithTheirScopes)
{
    const struct {
        int key;
        uint32_t scope;
    } cases[] = {{114, 0}, {'Y', 1}, {115, 1}, {116, 2}, {117, 3}};
    for (const auto& c : cases) {
        Rig r;
        r.key(c.key, true);
        r.frame(1.0f / 60);
        EXPECT_TRUE(r.w.chat_open) << c.key;
        EXPECT_EQ(r.w.chat_scope, c.scope) << c.key;
    }
}

TEST(LocalSoldier, TheSelfTestForcesMovementAndTurnsEvenWithTheChatOpen)
{
    Rig r;
    r.w.chat_open = true;
    // A test flag and a normal movement flag share one word, so the self-test can crouch and go
    // forward together. In 32 frames of 1/64 s, half a second, 90 degrees a second turn the view
    // by 45, from +z towards +x.
    r.w.test_move_flags = tln::test_forward | tln::move_crouch;
    r.w.test_side = 5; // held to 1
    r.w.test_turn_rate = 90;
    r.w.yaw = 0;
    for (int i = 0; i < 32; ++i) r.frame(1.0f / 64);
    EXPECT_NEAR(r.w.yaw, 45.0f, 1e-3f);
    EXPECT_EQ(r.w.move_forward, 1.0f);
    EXPECT_EQ(r.w.move_side, 1.0f);
    EXPECT_TRUE(r.w.move.crouching);
    EXPECT_GT(r.w.move.pos.z, 1.0f);
    EXPECT_GT(r.w.move.pos.x, 1.0f);
}

TEST(LocalSoldier, TheSelfTestStrafesWithoutGoingForward)
{
    Rig r;
    r.w.test_side = 1;
    r.w.yaw = 0; // facing +z: his right is +x
    for (int i = 0; i < 32; ++i) r.frame(1.0f / 64);
    EXPECT_EQ(r.w.move_forward, 0.0f);
    EXPECT_EQ(r.w.move_side, 1.0f);
    EXPECT_GT(std::fabs(r.w.move.pos.x), 1.0f);
    EXPECT_NEAR(r.w.move.pos.z, 0.0f, 0.5f);
}

TEST(LocalSoldier, TheThirdPersonCameraStandsBehindAndStopsAtTheWall)
{
    struct Case {
        const char* what;
        float yaw;          // the wall stands at z = -300 behind a soldier facing +z
        float forced_yaw;   // the self-test's camera offset
        float min_distance; // from the eye
        float max_distance;
    };
    // The camera stands 180 cm behind the eye and 30 cm off that line, so its full distance is
    // about 182.5 cm. At yaw 180 the soldier faces the wall and has the open field behind him, so
    // nothing shortens it.
    const float open = std::sqrt(180.0f * 180.0f + 30.0f * 30.0f);
    const Case cases[] = {
        {"open field behind", 180.0f, 0, open - 0.5f, open + 0.5f},
        {"self-test camera, open field", 180.0f, 10.0f, 236.0f, 240.0f},
    };
    for (const Case& c : cases) {
        Rig r;
        r.w.third_person = true;
        r.w.yaw = c.yaw;
        r.w.test_camera_yaw = c.forced_yaw;
        r.frame(1.0f / 60);
        const eng::Vec3 eye = tln::Stance::eye_point(r.w.tuning, r.w.move);
        const eng::Vec3 d = tln::sub(r.w.camera.eye, eye);
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        EXPECT_GE(distance, c.min_distance) << c.what;
        EXPECT_LE(distance, c.max_distance) << c.what;
        if (c.forced_yaw != 0) {
            EXPECT_EQ(r.w.camera.pitch, r.w.test_camera_pitch) << c.what;
        }
    }

    // Facing away from the wall a step in front of it: the camera is pulled
    // in and stops short of the wall by the near plane and a soldier's
    // radius; nearer than 70 cm to the eye it looks from the eyes instead,
    // his body left out and his weapon in first person.
    const float slant = std::sqrt(180.0f * 180.0f + 30.0f * 30.0f) / 180.0f; // way per cm of z
    for (float gap : {300.0f, 120.0f, 90.0f, 60.0f, 40.0f, 18.0f, 5.0f}) {
        Rig r;
        r.place({0, 50, -300 + gap});
        r.w.third_person = true;
        r.w.yaw = 0;
        r.w.pitch = 0;
        r.frame(1.0f / 60);
        const eng::Vec3 eye = tln::Stance::eye_point(r.w.tuning, r.w.move);
        // The way to the wall along the slanted line, less 23 cm of clearance and capped at the
        // full distance. A gap of 120 cm gives 121.7 - 23 = 98.7, pulled in but still third
        // person; 90 cm gives 68.2, under the limit of 70, so the view goes to the eyes. For 18
        // and 5 cm the result is negative and takes the same branch.
        const float reach = std::min(gap * slant - 23.0f, 180.0f * slant);
        SCOPED_TRACE(gap);
        if (reach >= 70.0f) {
            EXPECT_FALSE(r.w.own_camera_at_eyes);
            EXPECT_TRUE(r.w.third_person_view());
            EXPECT_NEAR(eye.z - r.w.camera.eye.z, reach / slant, 0.05f);
            EXPECT_GE(r.w.camera.eye.z - -300.0f, 23.0f / slant - 0.01f);
        } else {
            EXPECT_TRUE(r.w.own_camera_at_eyes);
            EXPECT_FALSE(r.w.third_person_view());
            EXPECT_NEAR(distance(r.w.camera.eye, eye), 0.0f, 0.01f);
            EXPECT_FLOAT_EQ(r.w.camera.pitch, 0.0f);
        }
    }
}

// Whatever the map gives back and wherever the eye is, the camera the draw
// takes is finite: against a wall, in a wall's plane, with an eye that is
// not a number the last good view stays.
TEST(LocalSoldier, TheCameraStaysFiniteAtWallsAndKeepsTheLastGoodViewForANaNEye)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A floor and a wall in the plane x = 0 that the soldier stands in.
    const auto in_plane = [] {
        // Corners 0 to 3 are the floor at y = 0, corners 4 to 7 a wall 1000 high in the plane x =
        // 0. For a soldier at x = 0 facing along z, the camera's line runs inside that plane,
        // where an intersection can divide by zero.
        const std::vector<eng::Vec3> v = {{-5000, 0, -5000}, {5000, 0, -5000}, {5000, 0, 5000}, {-5000, 0, 5000},
                                          {0, 0, -5000},     {0, 0, 5000},     {0, 1000, 5000}, {0, 1000, -5000}};
        const std::vector<uint32_t> i = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7};
        auto tree = std::make_shared<eng::CollisionTree>();
        tree->build(v, i, {});
        return tree;
    };
    const struct {
        const char* what;
        eng::Vec3 place;
        float yaw, pitch;
        bool plane;
    } cases[] = {
        {"backed onto the wall", {0, 50, -300 + 18}, 0, 0, false},
        {"30 cm from the wall", {0, 50, -300 + 30}, 0, 0, false},
        {"looking up into the corner of wall and floor", {0, 50, -300 + 18}, 0, 60, false},
        {"looking down, the camera over the wall's top", {0, 50, -300 + 18}, 0, -60, false},
        {"the camera's way in a wall's plane", {0, 50, 0}, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        if (c.plane) r.w.collision = in_plane();
        r.place(c.place);
        r.w.third_person = true;
        r.w.yaw = c.yaw;
        r.w.pitch = c.pitch;
        for (int i = 0; i < 4; ++i) {
            r.frame(1.0f / 60);
            EXPECT_TRUE(tln::Camera::usable(r.w.camera));
            EXPECT_GT(r.w.camera.eye.z, -300.0f + 5);
            EXPECT_GT(r.w.camera.eye.y, 5.0f);
        }
        const tln::Camera good = r.w.camera;
        r.w.move.pos = {nan, nan, nan};
        // The shown position blends move_prev and move, so both are broken to give the camera an
        // eye that is not a number.
        r.w.move_prev = r.w.move;
        r.frame(1.0f / 60);
        EXPECT_TRUE(tln::Camera::usable(r.w.camera));
        // Exact equality, because the previous camera must be kept as it was and not computed
        // again to nearly the same values. A NaN in the eye would fail here too.
        EXPECT_EQ(distance(r.w.camera.eye, good.eye), 0.0f);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(r.w.camera.view_projection.m[i], good.view_projection.m[i]);
    }
}

TEST(LocalSoldier, ADeadEyeSinksToThirtyCentimetresThenRisesAfterSixSeconds)
{
    struct Case {
        float since;
        float eye_height;
    };
    Rig probe;
    const float stand = probe.w.tuning.stand_eye;
    // Half of the way down is reached after a third of a second, and at one second and still at
    // 5.9 the eye is at 30 cm. With a standing eye of 170, say, the second row expects 170 - 0.5 *
    // 140 = 100.
    const Case cases[] = {{0.0f, stand}, {1.0f / 3, stand - 0.5f * (stand - 30)},
                          {1.0f, 30.0f}, {5.9f, 30.0f}, {6.5f, stand}};
    for (const Case& c : cases) {
        Rig r;
        r.w.alive = false;
        // The frame moves the clock on by 1/60 s before the camera is set, so the death is dated
        // that much later; the camera then sees an age of c.since.
        r.w.died_at = r.app.frame_time + 1.0f / 60 - c.since;
        r.frame(1.0f / 60);
        EXPECT_NEAR(r.w.camera.eye.y - r.w.move.pos.y, c.eye_height, 0.05f) << c.since;
    }
}

TEST(LocalSoldier, TogglesAndTheCentreView)
{
    Rig r;
    // The world's own settings decide whether the camera key works: with 1 the tap switches to
    // third person, with 0 in the second rig it does nothing.
    r.w.settings.third_person = 1;
    r.tap(action::camera);
    EXPECT_TRUE(r.w.third_person);
    r.tap(action::hide_hud);
    EXPECT_TRUE(r.w.hud_hidden);
    EXPECT_EQ(r.w.toggle_notice.rfind("[HUD off]   Press ", 0), 0u);
    r.tap(action::hide_hud);
    EXPECT_EQ(r.w.toggle_notice, "[HUD on]");
    r.w.pitch = 40;
    r.tap(action::center_view);
    EXPECT_EQ(r.w.pitch, 0.0f);

    Rig closed;
    closed.w.settings.third_person = 0;
    closed.tap(action::camera);
    EXPECT_FALSE(closed.w.third_person);
}

} // namespace
