// The first-person weapon over a small carried model of our own: its motion
// cycle after the actions and while running, its framing from the camera
// point, and the muzzle it falls back to without a "flame" point.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/tests/world_play_rig.h"
#include "game/rules/weapons.h"

using playtest::Rig;

namespace {

constexpr uint16_t rifle_id = 10; // m4a1

// Only a name and a length in seconds, which is what the motion cycle is checked by.
std::shared_ptr<const cv::ModelAnimation> motion(const char* name, float length)
{
    auto m = std::make_shared<cv::ModelAnimation>();
    m->name = name;
    m->length = length;
    return m;
}

// Two nodes (the root and the muzzle 50 cm ahead along z) and the motions
// named; a "flame" point on the muzzle when asked.
std::shared_ptr<cv::CarriedModel> carried(const std::vector<std::string>& motions, bool flame)
{
    auto c = std::make_shared<cv::CarriedModel>();
    cv::ModelNode root, muzzle;
    root.name = "root";
    muzzle.name = "muzzle";
    // Parents are indices into nodes, so the root has to go in first (0) and the muzzle second
    // (1); points name the muzzle by that 1.
    muzzle.parent = 0;
    muzzle.local = eng::Mat4::translation({0, 0, 50});
    c->model.nodes = {root, muzzle};
    if (flame) c->model.points.push_back({"flame", 1});
    for (const std::string& n : motions) c->model.motions.push_back(motion(n.c_str(), 0.5f));
    return c;
}

// A rig with the rifle in slot 0, ready to draw: a carried model, a render handle and a camera at
// y = 150 looking along +z. The last test takes such pieces away one at a time.
struct View {
    Rig r;
    explicit View(std::shared_ptr<cv::CarriedModel> model)
    {
        r.w.loadout[0] = rifle_id;
        r.w.slot = 0;
        tln::GameWorld::ViewModel& entry = r.w.view_models[rifle_id];
        entry.carried = std::move(model);
        entry.render = std::make_unique<tln::RenderModel>();
        r.w.camera.eye = {0, 150, 0};
        r.w.camera.yaw = 0;
        r.w.camera.pitch = 0;
        tln::Camera::update(r.w.camera, 16.0f / 9.0f);
    }
    // Moves the weapon's clock by hand, then draws. draw_first_person() takes no time step, and a
    // finished motion gives way to the next inside it, so the name returned is the one chosen
    // after dt was added.
    std::string step(float dt = 0.1f)
    {
        r.w.fp_time += r.w.fp_rate * dt;
        EXPECT_TRUE(r.w.draw_first_person());
        return r.w.fp_motion;
    }
};

const std::vector<std::string> all_motions = {"idle", "draw", "throw", "hold", "move_start", "move", "move_end"};

TEST(FirstPerson, AfterAThrowTheDrawPlaysOnceWhenTheModelHasItElseIdle)
{
    struct Case {
        std::vector<std::string> motions;
        const char* next;
    } const cases[] = {{all_motions, "draw"}, {{"idle", "throw"}, "idle"}};
    // The motions are 0.5 s long. At a rate of 1 the first step leaves the throw at 0.2 s, still
    // inside it; the second brings it to 0.6 s, past the end.
    for (const Case& c : cases) {
        View v(carried(c.motions, true));
        v.r.w.play_fp_motion("throw", false);
        EXPECT_EQ(v.step(0.2f), "throw"); // still running
        EXPECT_EQ(v.step(0.4f), c.next);
        EXPECT_EQ(v.r.w.fp_loop, std::string(c.next) == "idle"); // the draw plays once
    }
}

TEST(FirstPerson, HoldStaysWhileTheGrenadeIsHeldWhateverItsLength)
{
    View v(carried(all_motions, true));
    v.r.w.grenade_held = true;
    v.r.w.play_fp_motion("hold", false);
    // Thirty steps of 0.1 s are six times the motion's length, and hold was started without
    // looping, so the held grenade alone keeps it. Once let go, it gives way to idle, not to the
    // draw that the model also has.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(v.step(0.1f), "hold");
    v.r.w.grenade_held = false;
    EXPECT_EQ(v.step(), "idle");
}

TEST(FirstPerson, RunningStartsMovesAndStopsThroughTheMovementMotions)
{
    View v(carried(all_motions, true));
    v.r.w.play_fp_motion("idle", true);
    v.r.w.move.on_ground = 1;
    v.r.w.move.vel = {260, 0, 0};
    EXPECT_EQ(v.step(), "move_start");
    EXPECT_EQ(v.step(0.3f), "move_start");
    // The second 0.3 s carries move_start past its 0.5 s and move takes over; being a loop, it
    // outlasts the 2 s that follow.
    EXPECT_EQ(v.step(0.3f), "move");
    EXPECT_TRUE(v.r.w.fp_loop);
    EXPECT_EQ(v.step(2.0f), "move");
    v.r.w.move.vel = {0, 0, 0};
    // Stopping goes through move_end, which plays once; 0.6 s later it has run out and idle loops
    // again.
    EXPECT_EQ(v.step(), "move_end");
    EXPECT_FALSE(v.r.w.fp_loop);
    EXPECT_EQ(v.step(0.6f), "idle");
    EXPECT_TRUE(v.r.w.fp_loop);
}

TEST(FirstPerson, ScopedCrouchedWalkingOrSlowNeverCountsAsRunning)
{
    struct Case {
        const char* what;
        std::function<void(tln::GameWorld&)> set;
    } const cases[] = {
        {"scoped", [](tln::GameWorld& w) { w.scoped = true; }},
        {"crouched", [](tln::GameWorld& w) { w.move.crouching = 1; }},
        {"walk key", [](tln::GameWorld& w) { w.input_bits |= tln::move_walk; }},
        {"in the air", [](tln::GameWorld& w) { w.move.on_ground = 0; }},
        {"at 250 cm/s", [](tln::GameWorld& w) { w.move.vel = {150, 0, 200}; }},
    };
    // Each case starts from the state that counts as running in the test above and changes one
    // thing, so set has to come after the defaults. The last speed is sqrt(150 x 150 + 200 x 200)
    // = 250: both horizontal axes count, and 250 itself is not yet running.
    for (const Case& c : cases) {
        View v(carried(all_motions, true));
        v.r.w.play_fp_motion("idle", true);
        v.r.w.move.on_ground = 1;
        v.r.w.move.vel = {260, 0, 0};
        c.set(v.r.w);
        EXPECT_EQ(v.step(), "idle") << c.what;
    }
}

TEST(FirstPerson, WithoutFlameTheMuzzleIs60cmAheadAnd8cmLow)
{
    // The fallback is measured from the eye at (0, 150, 0): y = 150 - 8 = 142 and z = 60. The
    // model's own muzzle node, at 50 cm, plays no part.
    View bare(carried({"idle"}, false));
    ASSERT_TRUE(bare.r.w.draw_first_person());
    EXPECT_TRUE(bare.r.w.fp_muzzle_valid);
    EXPECT_NEAR(bare.r.w.fp_muzzle.x, 0, 1e-3);
    EXPECT_NEAR(bare.r.w.fp_muzzle.y, 142, 1e-3);
    EXPECT_NEAR(bare.r.w.fp_muzzle.z, 60, 1e-3);
    EXPECT_FALSE(bare.r.w.fp_case_valid); // no "cartridge" either

    // With a flame point and no camera point, the model's origin sits at the
    // eye and its muzzle 50 cm ahead of it.
    View flamed(carried({"idle"}, true));
    ASSERT_TRUE(flamed.r.w.draw_first_person());
    EXPECT_NEAR(flamed.r.w.fp_muzzle.x, 0, 1e-3);
    EXPECT_NEAR(flamed.r.w.fp_muzzle.y, 150, 1e-3);
    EXPECT_NEAR(flamed.r.w.fp_muzzle.z, 50, 1e-3);
}

TEST(FirstPerson, TheCasePointIsPulledToEighteenCentimetresAhead)
{
    // A "cartridge" 50 cm ahead: a fifth of that is 10 cm, moved out to 18.
    auto model = carried({"idle"}, true);
    model->model.points.push_back({"cartridge", 1});
    View v(model);
    ASSERT_TRUE(v.r.w.draw_first_person());
    ASSERT_TRUE(v.r.w.fp_case_valid);
    EXPECT_NEAR(v.r.w.fp_case_point.x, 0, 1e-3);
    EXPECT_NEAR(v.r.w.fp_case_point.y, 150, 1e-3);
    EXPECT_NEAR(v.r.w.fp_case_point.z, 18, 1e-3);
}

TEST(FirstPerson, TheFramingMovesTheCameraPointUnlessTheWeaponsOwnIsChosen)
{
    auto model = carried({"idle"}, true);
    model->camera_point = eng::Vec3{0, 0, 0};
    struct Case {
        bool own;
        eng::Vec3 muzzle;
    } const cases[] = {
        // The gun box's centre (0, 5, 30) moved by the offsets: P = (-14, 14, 10).
        {false, {14, 136, 40}},
        {true, {0, 150, 50}},
    };
    // P is the model point placed at the eye: x = 0 - 14, y = 5 + 9, and z = 55 - 45 = 10, from
    // the front of the hands. The muzzle (0, 0, 50) less P is (14, -14, 40), which from an eye at
    // y = 150 gives (14, 136, 40). With the weapon's own framing P is camera_point, the origin, so
    // the muzzle stays 50 straight ahead.
    for (const Case& c : cases) {
        View v(model);
        tln::GameWorld::ViewModel& entry = v.r.w.view_models[rifle_id];
        entry.hands.add(eng::Vec3{-5, -5, 0});
        entry.hands.add(eng::Vec3{5, 5, 55});
        entry.gun.add(eng::Vec3{-2, 0, 0});
        entry.gun.add(eng::Vec3{2, 10, 60});
        tln::ViewFraming& f = v.r.app.settings.view_framings[0];
        f.own_framing = c.own;
        f.arm_length = 45;
        f.gun_below_eye = 9;
        f.gun_right_of_eye = 14;
        ASSERT_TRUE(v.r.w.draw_first_person());
        EXPECT_NEAR(v.r.w.fp_muzzle.x, c.muzzle.x, 1e-3) << c.own;
        EXPECT_NEAR(v.r.w.fp_muzzle.y, c.muzzle.y, 1e-3) << c.own;
        EXPECT_NEAR(v.r.w.fp_muzzle.z, c.muzzle.z, 1e-3) << c.own;
    }
}

TEST(FirstPerson, NothingIsDrawnWithoutItsPieces)
{
    struct Case {
        const char* what;
        std::function<void(tln::GameWorld&)> set;
    } const cases[] = {
        {"dead", [](tln::GameWorld& w) { w.alive = false; }},
        {"third person", [](tln::GameWorld& w) { w.third_person = true; }},
        {"watching", [](tln::GameWorld& w) { w.watch_only = true; }},
        {"no view model", [](tln::GameWorld& w) { w.view_models.clear(); }},
        {"no render handle", [](tln::GameWorld& w) { w.view_models[rifle_id].render.reset(); }},
        {"an empty slot", [](tln::GameWorld& w) { w.loadout[0] = tln::no_weapon; }},
    };
    for (const Case& c : cases) {
        View v(carried({"idle"}, true));
        // Set beforehand so that the check after the draw proves a refused draw clears the flag,
        // rather than finding it false from the start.
        v.r.w.fp_muzzle_valid = true;
        c.set(v.r.w);
        EXPECT_FALSE(v.r.w.draw_first_person()) << c.what;
        EXPECT_FALSE(v.r.w.fp_muzzle_valid) << c.what;
    }
}

} // namespace
