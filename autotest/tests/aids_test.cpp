// The self-test's helpers on a bare application object and a match world
// filled by hand: the pad stick's push toward a point of the page, the
// height-travel samples, the loadout and scope look-ups, the magazine
// refill and the three describing texts.
#include "autotest/aids.h"

#include <gtest/gtest.h>

#include <cmath>

#include "client/app.h"
#include "client/world/world.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/space.h"

namespace {

namespace at = tln::autotest;

struct Aids : testing::Test {
    tln::App app;
    void SetUp() override
    {
        // The classic page over a 1024 x 768 area: a classic unit a pixel.
        tln::ui::set_area({0, 0, 1024, 768}, 1024, 768);
        tln::ui::set_classic_space();
        app.window.width = 1024;
        app.window.height = 768;
        at::injected_pad() = {};
        at::height_travel() = {};
    }
    void TearDown() override { app.world.reset(); }
    tln::GameWorld& world()
    {
        if (!app.world) app.world = std::make_unique<tln::GameWorld>(app);
        return *app.world;
    }
};

TEST_F(Aids, TheStickPushesTowardThePointByItsDistanceAndRestsWithinTwoAndAHalfPixels)
{
    struct Case {
        float from_x, from_y, to_x, to_y;
        float strength;
        bool arrived;
    };
    const Case cases[] = {
        {500, 400, 500, 400, 0.0f, true},      // on the point
        {500, 400, 502.5f, 400, 0.0f, true},   // 2.5 px: arrived
        {500, 400, 502.6f, 400, 0.06f, false}, // the weakest push
        {500, 400, 500, 408, 0.06f, false},    // 8 px still the weakest
        {500, 400, 500, 480, 0.5f, false},     // half of 160
        {100, 100, 420, 100, 1.0f, false},     // 320 px: full
        {0, 0, 1000, 700, 1.0f, false},
    };
    for (const Case& c : cases) {
        app.pad_cursor_x = c.from_x;
        app.pad_cursor_y = c.from_y;
        EXPECT_EQ(at::steer_pad_to(app, c.to_x, c.to_y), c.arrived) << c.to_x << "," << c.to_y;
        const eng::input::PadState& pad = at::injected_pad();
        EXPECT_NEAR(std::hypot(pad.left_x, pad.left_y), c.strength, 1e-5) << c.to_x << "," << c.to_y;
        if (c.strength > 0) {
            // Toward the point; the stick's y is upward, the screen's downward.
            const float dx = c.to_x - c.from_x, dy = c.to_y - c.from_y;
            EXPECT_GT(pad.left_x * dx - pad.left_y * dy, 0.0f);
        }
        EXPECT_EQ(pad.layout, eng::input::pad_layout_xbox);
        EXPECT_TRUE(app.pads.test_on);
        EXPECT_EQ(app.pads.test.left_x, pad.left_x);
    }
}

TEST_F(Aids, TheStickKeepsTheButtonsAndStartsFromTheWindowsCentre)
{
    at::injected_pad().buttons = eng::input::pad_a | eng::input::pad_start;
    at::injected_pad().right_x = 0.7f;
    app.pad_cursor_x = app.pad_cursor_y = -1.0f; // no pointer yet
    EXPECT_FALSE(at::steer_pad_to(app, 512, 100));
    const eng::input::PadState& pad = at::injected_pad();
    EXPECT_EQ(pad.buttons, eng::input::pad_a | eng::input::pad_start);
    EXPECT_EQ(pad.right_x, 0.0f); // everything else starts again
    EXPECT_NEAR(pad.left_x, 0.0f, 1e-6);
    EXPECT_NEAR(pad.left_y, 1.0f, 1e-6); // straight up from (512, 384)
    app.pad_cursor_x = 512;
    app.pad_cursor_y = 384;
    EXPECT_TRUE(at::steer_pad_to(app, 512, 384));
    EXPECT_EQ(at::injected_pad().buttons, eng::input::pad_a | eng::input::pad_start);
}

TEST(HasWeapon, OnlyATakenSlotHoldsAWeapon)
{
    const std::array<uint16_t, 6> empty{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const std::array<uint16_t, 6> some{3, 0xFFFF, 17, 0xFFFF, 0, 0xFFFF};
    struct Case {
        const std::array<uint16_t, 6>* list;
        uint16_t id;
        bool has;
    };
    const Case cases[] = {{&empty, 0xFFFF, false}, {&some, 0xFFFF, false}, {&empty, 3, false},
                          {&some, 3, true},         {&some, 17, true},       {&some, 0, true},
                          {&some, 4, false}};
    for (const Case& c : cases) EXPECT_EQ(at::has_weapon(*c.list, c.id), c.has) << c.id;
}

TEST_F(Aids, HeightTravelIsMeasuredPerHundredFortyFourthOfASecond)
{
    tln::GameWorld& w = world();
    at::Spot spot;
    spot.point = {100, 20, 300};
    spot.yaw = 90;
    app.frame_time = 5.0;
    at::HeightTravel& t = at::height_travel();
    // Travels measured before a placing are not the new spot's.
    t.largest_eye = 55;
    t.largest_feet = 44;
    at::place_at_spot(app, spot, -10);
    EXPECT_EQ(t.start_feet, w.move.pos.y);
    EXPECT_EQ(t.last_feet, w.move.pos.y);
    EXPECT_EQ(t.last_eye, w.camera.eye.y);
    EXPECT_EQ(t.placed_at, 5.0);
    EXPECT_EQ(t.largest_eye, 0.0f);
    EXPECT_EQ(t.largest_feet, 0.0f);

    struct Sample {
        double dt;
        float eye_step, feet_step;
        float largest_eye, largest_feet;
    };
    const Sample samples[] = {
        {0.0, 2.0f, 1.0f, 2.0f, 1.0f},            // the same clock: k = 1
        {1.0 / 288.0, 3.0f, 0.5f, 3.0f, 1.0f},    // a short frame is not scaled up
        {1.0 / 72.0, 8.0f, -6.0f, 4.0f, 3.0f},    // a long one counts half
        {1.0 / 144.0, -1.0f, 0.0f, 4.0f, 3.0f},
    };
    t.last_sample = app.frame_time;
    for (const Sample& s : samples) {
        app.frame_time += s.dt;
        w.camera.eye.y += s.eye_step;
        w.move.pos.y += s.feet_step;
        at::sample_height_travel(app);
        EXPECT_NEAR(t.largest_eye, s.largest_eye, 1e-4) << s.dt;
        EXPECT_NEAR(t.largest_feet, s.largest_feet, 1e-4) << s.dt;
        EXPECT_EQ(t.last_eye, w.camera.eye.y);
        EXPECT_EQ(t.last_sample, app.frame_time);
    }
}

TEST_F(Aids, TheScopeAndTheMagazineComeFromTheSlotsWeapons)
{
    tln::GameWorld& w = world();
    EXPECT_EQ(at::first_scoped_slot(w), -1); // nothing in any slot
    const tln::WeaponInfo* scoped = nullptr;
    const tln::WeaponInfo* plain = nullptr;
    for (const tln::WeaponInfo& info : tln::weapons()) {
        if (info.scoped && !scoped) scoped = &info;
        if (!info.scoped && info.magazine > 1 && !plain) plain = &info;
    }
    ASSERT_NE(scoped, nullptr);
    ASSERT_NE(plain, nullptr);
    w.loadout = {plain->id, tln::no_weapon, 0xFFFE, scoped->id, scoped->id, tln::no_weapon};
    EXPECT_EQ(at::first_scoped_slot(w), 3);

    w.slot = 0;
    w.magazine[0] = 1;
    w.weapon_state[0] = 0.4f; // drawing
    w.weapon_state[2] = 1.5f; // reloading
    w.weapon_state[1] = 0.2f; // the fire delay is not a draw or a reload
    at::refill_magazine(w);
    EXPECT_EQ(w.magazine[0], int32_t(plain->magazine));
    EXPECT_EQ(w.weapon_state[0], 0.0f);
    EXPECT_EQ(w.weapon_state[2], 0.0f);
    EXPECT_EQ(w.weapon_state[1], 0.2f);

    w.slot = 1; // an empty slot: only the timers
    w.magazine[1] = 7;
    w.weapon_state[2] = 1.0f;
    at::refill_magazine(w);
    EXPECT_EQ(w.magazine[1], 7);
    EXPECT_EQ(w.weapon_state[2], 0.0f);
}

TEST_F(Aids, TheTextsDescribeTheOwnSoldierTheRecoilAndTheWeaponsAnimation)
{
    tln::GameWorld& w = world();
    w.own_id = 12;
    EXPECT_EQ(at::speed_text(w), ""); // not drawn yet
    tln::GameWorld::Soldier s;
    s.leg_motion = "run_forward";
    s.upper_motion = "aim_rifle";
    s.velocity = {30.0f, -500.0f, 40.9f};
    s.leg_turn = -12.7f;
    w.soldiers[12] = s;
    w.soldiers[13] = tln::GameWorld::Soldier{};
    EXPECT_EQ(at::speed_text(w), "run_forward + aim_rifle at 50 cm/s, legs -12 degrees off the aim");
    w.soldiers[12].leg_turn = NAN;
    EXPECT_EQ(at::speed_text(w), "run_forward + aim_rifle at 50 cm/s, legs 0 degrees off the aim");

    w.weapon_state[7] = 1.234f;
    w.weapon_state[8] = -0.5f;
    const std::string recoil = at::recoil_text(w);
    char expected[160];
    std::snprintf(expected, sizeof expected, "view kicked 1.23 up, -0.50 sideways; cone %.2f degrees",
                  double(w.crosshair_spread(1.0f)));
    EXPECT_EQ(recoil, expected);

    EXPECT_EQ(at::timing_text(w), "draw at 0 cs");
    w.fp_motion = "reload";
    w.fp_time = 1.25f;
    EXPECT_EQ(at::timing_text(w), "reload at 125 cs");
}

} // namespace
