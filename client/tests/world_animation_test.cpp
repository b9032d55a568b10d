// Soldier animation on the fixture's soldier rig, with motions of known
// lengths: which leg and upper-body motion plays at which rate for a state,
// the death motions, and what the leg, spine and head turns do to the node
// matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "client/app.h"
#include "client/world/scene/animation.h"
#include "data/tests/fixtures/model_fixture.h"
#include "game/proto/match.h"
#include "game/rules/weapons.h"

namespace {

using namespace tln::proto;

// Used alone for a soldier who is off the ground: jumping, falling or on a ladder. Standing states
// use `ground`, which has both bits.
constexpr uint16_t alive = soldier_alive;
constexpr uint16_t ground = soldier_alive | soldier_on_ground;

// Lengths of the motions the rig has; every other name is missing.
const std::map<std::string, float> rig_motions = {
    {"l_us", 1.0f},         {"l_ud", 0.5f},          {"l_ds", 1.0f},
    {"l_uwf_01", 0.8f},     {"l_urf_01", 0.6f},      {"l_urb_01", 0.7f},
    {"l_dwf_01", 0.9f},     {"l_uj_00", 0.4f},       {"l_uj_01", 0.6f},
    {"a_ud_00", 1.2f},      {"a_ud_01", 1.2f},       {"a_ud_02", 1.2f},
    {"a_ud_03", 1.2f},      {"a_ud_04", 1.2f},       {"a_ud_05", 1.2f},
    {"a_ud_06", 1.2f},      {"a_dd_00", 1.0f},       {"a_dd_01", 1.0f},
    {"a_dd_02", 1.0f},      {"u_02_wait", 1.0f},     {"u_02_take", 0.3f},
    {"u_02_shoot", 0.1f},   {"u_02_shoot_stop", 0.4f}, {"u_02_reload", 1.0f},
    {"u_05_wait", 1.0f},    {"u_05_shoot00", 0.2f},  {"u_01_wait", 1.0f},
    {"u_01_shoot01", 2.0f}, {"u_01_shoot00", 3.0f},  {"u_01_take", 0.5f},
    {"u_01_wait_shark_m10", 1.0f}, {"u_01_shoot_jungle_machete", 0.8f},
};

// The finder captures `this` and hands out pointers into `motions`, so a rig must stay where it
// was built: a copied or moved one would look names up in the old object. Adding motions later is
// fine, since a std::map keeps its elements in place.
struct Rig {
    std::shared_ptr<const cv::Model> model =
        std::make_shared<const cv::Model>(cvtest::make_soldier_rig());
    std::map<std::string, cv::ModelAnimation> motions;
    tln::MotionFinder find;

    // Each motion turns only the left thigh, by 10 degrees over its length. Tests that use this
    // table tell motions apart by name and time; tests that read matrices start from `no_motions`
    // instead.
    explicit Rig(const std::map<std::string, float>& lengths = rig_motions)
    {
        for (const auto& [name, length] : lengths)
            motions[name] = cvtest::make_turn_motion(name, length, {"Bip01 L Thigh"}, 10.0f);
        find = [this](std::string_view name) -> const cv::ModelAnimation* {
            const auto it = motions.find(std::string(name));
            return it == motions.end() ? nullptr : &it->second;
        };
    }
    // `alive` is left at its default of false, so a soldier straight from here plays a death
    // motion. Tests of the living set it themselves.
    tln::GameWorld::Soldier soldier() const
    {
        tln::GameWorld::Soldier s;
        s.id = 7;
        s.model = model;
        return s;
    }
    // The weapon's data comes from the rig while the soldier holds only its id, so a test that
    // changes weapons sets both before the next frame.
    void animate(tln::GameWorld::Soldier& s, double now, float dt)
    {
        tln::animate_soldier_pose(s, weapon, find, now, dt);
    }

    const tln::WeaponInfo* weapon = nullptr; // in his hand
};

// The draw and reload times set the expected rates: the 0.3 s take motion over 0.6 s gives 0.5,
// the 1 s reload motion over 2 s gives 0.5.
tln::WeaponInfo weapon(uint16_t id, uint8_t weapon_class, uint8_t grip, const char* code,
                       bool automatic = true)
{
    tln::WeaponInfo w;
    w.id = id;
    w.code = code;
    w.name = code;
    w.weapon_class = weapon_class;
    w.grip = grip;
    w.automatic = automatic ? 1 : 0;
    w.draw = 0.6f;
    w.reload = 2.0f;
    return w;
}

const tln::WeaponInfo rifle = weapon(1, 0, 1, "m4a1");
const tln::WeaponInfo pistol = weapon(2, 5, 3, "glock", false); // group "06": no motions
// Has the rifle's grip but class 6, and the class wins: the knife plays group "01" where the grip
// alone would give "02".
const tln::WeaponInfo knife = weapon(3, 6, 1, "knife");
// Differs from the knife only in id and code, so its own wait and strike motions can only be
// picked by those.
const tln::WeaponInfo machete = weapon(4, 6, 1, "machete");
// With this table each lookup gives null, so the nodes keep their bind pose and only the leg,
// spine and head turns show in the matrices.
const std::map<std::string, float> no_motions;
// Fitting the 1 s reload motion into 0.05 s would need a rate of 20. The row that uses this weapon
// expects rate 1 instead.
const tln::WeaponInfo snap_reload = [] {
    tln::WeaponInfo w = weapon(5, 0, 1, "snap");
    w.reload = 0.05f;
    return w;
}();

// Yaw 0 faces +Z; a velocity `degrees` to his left of that at `speed`.
eng::Vec3 heading(float degrees, float speed, float vy = 0.0f)
{
    // Left is +X here: 90 degrees at 200 gives (200, 0, 0), and 180 degrees at 120 gives (0, 0,
    // -120), straight back.
    const float r = degrees * 0.017453292f;
    return {std::sin(r) * speed, vy, std::cos(r) * speed};
}

// A soldier seen in one state and then, from `before` on, in the measured
// state; frames at `now` and 0.25 s later give the motion rates.
struct Row {
    const char* what;
    uint16_t flags_before;
    uint16_t flags;
    eng::Vec3 velocity;
    // The change from the first state to the second is seen at this time. With 0 against a `now`
    // of 5 the change is long over. With 5 against 5.1 it is still going on: the 0.4 s jump start
    // plays at 5.1 and 5.35, and by 5.5 it has given way to the fall.
    double before; // time of the earlier frame
    double now;
    // A different weapon here starts the take motion. Null does not: the first weapon a soldier is
    // seen with appears already in hand.
    const tln::WeaponInfo* weapon_before;
    const tln::WeaponInfo* weapon;
    // Compared with `now`: -10 means no recent shot. With the rifle and fire released, 4.7 still
    // gives the end of the burst at 5 and at 5.25, while 4.1 is already back to waiting.
    double last_shot;
    // Its parity picks the knife's swing: an even count plays u_01_shoot01, an odd one
    // u_01_shoot00.
    uint32_t shots;
    const char* legs;
    // Motion seconds per real second, the soldier's speed divided by the speed the motion was made
    // for: 115 walking, 80 crouched, 385 running forward and 285 running back. Negative plays it
    // backwards, so walking back at 120 is the forward walk at -120 / 115. On a ladder the
    // vertical speed counts: 230 / 115 = 2.
    float leg_rate;
    // Degrees to the left, held to 70 either way. When he moves back the legs face away from the
    // movement: a heading of 130 gives 130 - 180 = -50, and 101 gives -79, held to -70. Strafing
    // left at 90 is held to 70.
    float leg_turn; // after the second frame
    const char* upper;
    // For motions fitted to a time this is length over time: the 2 s knife swing in 0.59 s runs at
    // about 3.39.
    float upper_rate;
};

const Row rows[] = {
    {"standing still", ground, ground, {0, 0, 0}, 0, 5, &rifle, &rifle, -10, 0,
     "l_us", 1, 0, "u_02_wait", 1},
    {"walking back at 120", ground, ground, heading(180, 120), 0, 5, &rifle, &rifle, -10, 0,
     "l_uwf_01", -120.0f / 115, 0, "u_02_wait", 1},
    {"walking back and to the side", ground, ground, heading(130, 120), 0, 5, &rifle, &rifle,
     -10, 0, "l_uwf_01", -120.0f / 115, -50, "u_02_wait", 1},
    {"back direction held to 70 degrees", ground, ground, heading(101, 120), 0, 5, &rifle,
     &rifle, -10, 0, "l_uwf_01", -120.0f / 115, -70, "u_02_wait", 1},
    {"running back at 300", ground, ground, heading(180, 300), 0, 5, &rifle, &rifle, -10, 0,
     "l_urb_01", 300.0f / 285, 0, "u_02_wait", 1},
    {"running back at 300 while walking", ground, ground | soldier_walking, heading(180, 300), 0,
     5, &rifle, &rifle, -10, 0, "l_uwf_01", -300.0f / 115, 0, "u_02_wait", 1},
    {"running forward at 300", ground, ground, heading(0, 300), 0, 5, &rifle, &rifle, -10, 0,
     "l_urf_01", 300.0f / 385, 0, "u_02_wait", 1},
    {"strafing left at 200", ground, ground, heading(90, 200), 0, 5, &rifle, &rifle, -10, 0,
     "l_uwf_01", 200.0f / 115, 70, "u_02_wait", 1},
    {"crouch walking back", ground | soldier_crouched, ground | soldier_crouched,
     heading(180, 100), 0, 5, &rifle, &rifle, -10, 0, "l_dwf_01", -100.0f / 80, 0, "u_02_wait", 1},
    {"standing up", ground | soldier_crouched, ground, {0, 0, 0}, 5, 5.1, &rifle, &rifle, -10, 0,
     "l_ud", -1, 0, "u_02_wait", 1},
    {"crouching down", ground, ground | soldier_crouched, {0, 0, 0}, 5, 5.1, &rifle, &rifle, -10,
     0, "l_ud", 1, 0, "u_02_wait", 1},
    {"crouched long ago", ground, ground | soldier_crouched, {0, 0, 0}, 1, 5, &rifle, &rifle, -10,
     0, "l_ds", 1, 0, "u_02_wait", 1},
    {"jumping", ground, alive, {0, 300, 0}, 5, 5.1, &rifle, &rifle, -10, 0, "l_uj_00", 1, 0,
     "u_02_wait", 1},
    {"falling after the jump", ground, alive, {0, 300, 0}, 5, 5.5, &rifle, &rifle, -10, 0,
     "l_uj_01", 1, 0, "u_02_wait", 1},
    {"stepping off a ledge", ground, alive, {0, -50, 0}, 5, 5.1, &rifle, &rifle, -10, 0,
     "l_uj_01", 1, 0, "u_02_wait", 1},
    {"climbing a ladder", ground, alive | soldier_on_ladder, {0, 230, 0}, 0, 5, &rifle, &rifle,
     -10, 0, "l_uwf_01", 2, 0, "u_02_wait", 1},
    {"climbing down a ladder", ground, alive | soldier_on_ladder, {0, -115, 0}, 0, 5, &rifle,
     &rifle, -10, 0, "l_uwf_01", -1, 0, "u_02_wait", 1},
    {"still on a ladder", ground, alive | soldier_on_ladder, {0, 10, 0}, 0, 5, &rifle, &rifle,
     -10, 0, "l_us", 1, 0, "u_02_wait", 1},
    {"rifle fire held", ground, ground | soldier_fired, {0, 0, 0}, 0, 5, &rifle, &rifle, 4.95, 3,
     "l_us", 1, 0, "u_02_shoot", 1},
    {"rifle just after the burst", ground, ground, {0, 0, 0}, 0, 5, &rifle, &rifle, 4.7, 3,
     "l_us", 1, 0, "u_02_shoot_stop", 1},
    {"rifle long after the burst", ground, ground, {0, 0, 0}, 0, 5, &rifle, &rifle, 4.1, 3,
     "l_us", 1, 0, "u_02_wait", 1},
    {"reloading", ground, ground | soldier_reloading, {0, 0, 0}, 0, 5, &rifle, &rifle, -10, 0,
     "l_us", 1, 0, "u_02_reload", 0.5f},
    {"reloading in no time", ground, ground | soldier_reloading, {0, 0, 0}, 0, 5, &snap_reload,
     &snap_reload, -10, 0, "l_us", 1, 0, "u_02_reload", 1},
    {"changing weapons", ground, ground, {0, 0, 0}, 4.9, 4.9, &pistol, &rifle, -10, 0, "l_us", 1,
     0, "u_02_take", 0.3f / 0.6f},
    {"the first weapon takes nothing", ground, ground, {0, 0, 0}, 4.9, 4.9, nullptr, &rifle, -10,
     0, "l_us", 1, 0, "u_02_wait", 1},
    {"knife swing on an even count", ground, ground, {0, 0, 0}, 0, 5, &knife, &knife, 4.9, 2,
     "l_us", 1, 0, "u_01_shoot01", 2.0f / 0.59f},
    {"knife swing on an odd count", ground, ground, {0, 0, 0}, 0, 5, &knife, &knife, 4.9, 3,
     "l_us", 1, 0, "u_01_shoot00", 3.0f},
    {"knife after its swing", ground, ground, {0, 0, 0}, 0, 5, &knife, &knife, 4.0, 2, "l_us", 1,
     0, "u_01_wait", 1},
    {"knife with fire held swings only on a shot", ground, ground | soldier_fired, {0, 0, 0}, 0,
     5, &knife, &knife, -10, 2, "l_us", 1, 0, "u_01_wait", 1},
    {"machete swings its own strike", ground, ground, {0, 0, 0}, 0, 5, &machete, &machete, 4.9, 2,
     "l_us", 1, 0, "u_01_shoot_jungle_machete", 1},
    {"machete waits its own way", ground, ground, {0, 0, 0}, 0, 5, &machete, &machete, -10, 2,
     "l_us", 1, 0, "u_01_wait_shark_m10", 1},
    {"no weapon firing", ground, ground | soldier_fired, {0, 0, 0}, 0, 5, nullptr, nullptr, 4.95,
     1, "l_us", 1, 0, "u_05_shoot00", 1},
    {"a pistol with no motions of its group", ground, ground, {0, 0, 0}, 0, 5, &pistol, &pistol,
     -10, 0, "l_us", 1, 0, "u_04_wait", 1},
};

TEST(SoldierAnimation, MotionAndRateFollowTheState)
{
    Rig rig;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        tln::GameWorld::Soldier in = rig.soldier();
        in.alive = true;
        in.velocity = row.velocity;
        in.last_shot_at = row.last_shot;
        in.shots_seen = row.shots;
        in.flags = row.flags_before;
        rig.weapon = row.weapon_before;
        in.weapon = row.weapon_before ? row.weapon_before->id : 0xFFFF;
        // The first frame only establishes the earlier state. The next one, at the same time,
        // shows the new state, so the change is dated exactly `before`.
        rig.animate(in, row.before, 0.0f);
        in.flags = row.flags;
        rig.weapon = row.weapon;
        in.weapon = row.weapon ? row.weapon->id : 0xFFFF;
        rig.animate(in, row.before, 0.0f);
        // A frame time of 0 picks the motion for `now` without moving it on, which gives the
        // starting point for measuring the rate.
        rig.animate(in, row.now, 0.0f);
        // Copied out because the next frame overwrites these fields.
        const std::string legs = in.leg_motion;
        const std::string upper = in.upper_motion;
        const float leg_time = in.leg_time;
        const float upper_time = in.upper_time;
        rig.animate(in, row.now + 0.25, 0.25f);
        EXPECT_EQ(legs, row.legs);
        EXPECT_EQ(upper, row.upper);
        EXPECT_EQ(in.leg_motion, row.legs) << "a quarter second later";
        EXPECT_EQ(in.upper_motion, row.upper) << "a quarter second later";
        EXPECT_NEAR((in.leg_time - leg_time) / 0.25f, row.leg_rate, 1e-3f);
        // The stored time does not wrap at the motion's end: the rifle's shot is 0.1 s long, yet
        // its time must grow by the full 0.25 to give rate 1.
        EXPECT_NEAR((in.upper_time - upper_time) / 0.25f, row.upper_rate, 1e-3f);
        // The earlier frames had no frame time and so did not move the legs. The whole turn, up to
        // 70 degrees, has to be done within this one quarter second.
        EXPECT_NEAR(in.leg_turn, row.leg_turn, 0.05f);
        EXPECT_EQ(in.node_matrices.size(), rig.model->nodes.size());
        EXPECT_EQ(in.palette.size(), rig.model->nodes.size());
    }
}

TEST(SoldierAnimation, ReverseMotionStartsAtItsEnd)
{
    Rig rig;
    tln::GameWorld::Soldier in = rig.soldier();
    in.alive = true;
    in.flags = ground;
    // Straight back at exactly the walk's own speed, so the rate is -1. The motion starts at 0.8 s
    // and the first frame already takes its 0.1 s off.
    in.velocity = heading(180, 115);
    rig.animate(in, 5.0, 0.1f);
    EXPECT_EQ(in.leg_motion, "l_uwf_01");
    EXPECT_NEAR(in.leg_time, 0.8f - 0.1f, 1e-4f);
}

TEST(SoldierAnimation, StandingUpPlaysTheCrouchBackwardsThenStands)
{
    Rig rig;
    tln::GameWorld::Soldier in = rig.soldier();
    in.alive = true;
    in.flags = ground | soldier_crouched;
    rig.animate(in, 1.0, 0.0f);
    in.flags = ground;
    // The change is first seen at 5.0, so the 0.5 s motion ends at 5.5, between the last two
    // frames.
    const std::pair<double, const char*> frames[] = {
        {5.0, "l_ud"}, {5.2, "l_ud"}, {5.49, "l_ud"}, {5.51, "l_us"}};
    for (const auto& [now, legs] : frames) {
        // The frame time is 0 throughout, yet the leg time must fall from 0.5 to 0.3 by 5.2. It is
        // worked out from the clock since the change, not summed from frame times.
        rig.animate(in, now, 0.0f);
        EXPECT_EQ(in.leg_motion, legs) << now;
        if (in.leg_motion == "l_ud") {
            EXPECT_NEAR(in.leg_time, 0.5 - (now - 5.0), 1e-4) << now;
        }
    }
}

TEST(SoldierAnimation, FireRestartsTheShotAtEachBurst)
{
    Rig rig;
    tln::GameWorld::Soldier in = rig.soldier();
    in.alive = true;
    in.flags = ground | soldier_fired;
    const tln::WeaponInfo semi = weapon(9, 0, 2, "semi", false); // group "05"
    in.weapon = semi.id;
    rig.weapon = &semi;
    // The burst start equals this frame's time, which is what marks a new burst. The frame at 6.1
    // keeps the same start and so runs on.
    in.last_shot_at = in.burst_started_at = 6.0;
    rig.animate(in, 6.0, 0.0f);
    rig.animate(in, 6.1, 0.1f);
    EXPECT_EQ(in.upper_motion, "u_05_shoot00");
    EXPECT_NEAR(in.upper_time, 0.1f, 1e-5f);
    in.last_shot_at = in.burst_started_at = 6.5;
    // Restarted at 0 and moved on by this frame's 0.05. Without the restart the time would be
    // 0.15.
    rig.animate(in, 6.5, 0.05f);
    EXPECT_NEAR(in.upper_time, 0.05f, 1e-5f) << "a burst that began this frame restarts it";
}

TEST(SoldierAnimation, UndeadSwingKeepsItsOwnPace)
{
    Rig rig;
    tln::GameWorld::Soldier in = rig.soldier();
    in.alive = true;
    // The look key makes the difference: the same knife in a living man's hand, 1 s after the
    // shot, has finished its 0.59 s swing and waits.
    in.look_key = "undead:zman";
    in.flags = ground;
    in.weapon = knife.id;
    rig.weapon = &knife;
    in.shots_seen = 2;
    in.last_shot_at = 4.0;
    rig.animate(in, 5.0, 0.0f);
    rig.animate(in, 5.1, 0.1f);
    EXPECT_EQ(in.upper_motion, "u_01_shoot01") << "1 s into a 2 s swing at rate 1";
    // The time counts from the frame that first showed the swing, not from the shot, which would
    // give 1.1.
    EXPECT_NEAR(in.upper_time, 0.1f, 1e-5f);
}

TEST(SoldierAnimation, DeathMotionIsChosenOncePerDeath)
{
    Rig rig;
    std::set<std::string> crouched, standing;
    // Both the death count and the clock change from one death to the next, so that 60 deaths
    // reach each of the three crouched and seven standing motions.
    for (int i = 0; i < 60; ++i) {
        const double now = 10.0 + i * 0.37;
        for (const bool crouch : {true, false}) {
            tln::GameWorld::Soldier in = rig.soldier();
            in.id = 3;
            in.deaths = uint16_t(i);
            in.flags = crouch ? soldier_crouched : 0;
            rig.animate(in, now, 0.0f);
            const std::string first = in.death_motion;
            (crouch ? crouched : standing).insert(first);
            // The clock has moved on, so a motion picked anew each frame could come out different
            // here.
            rig.animate(in, now + 3.0, 0.1f);
            EXPECT_EQ(in.death_motion, first) << "kept for the whole death";
            // Coming back to life has to empty the name, or the next death would keep the old
            // motion.
            in.alive = true;
            in.flags = ground;
            rig.animate(in, now + 4.0, 0.1f);
            EXPECT_TRUE(in.death_motion.empty()) << "cleared once he lives";
        }
    }
    EXPECT_EQ(crouched, (std::set<std::string>{"a_dd_00", "a_dd_01", "a_dd_02"}));
    // Together with the prefix check below, seven different names means that all of a_ud_00 to
    // a_ud_06 came up.
    EXPECT_EQ(standing.size(), 7u);
    for (const std::string& name : standing)
        EXPECT_EQ(name.rfind("a_ud_0", 0), 0u) << name;
}

TEST(SoldierAnimation, MissingDeathMotionFallsBackToTheFirst)
{
    // None of the crouched motions exist here, so even a crouched death has to end on the standing
    // a_ud_00.
    Rig rig(std::map<std::string, float>{{"a_ud_00", 1.0f}});
    for (int i = 0; i < 8; ++i) {
        tln::GameWorld::Soldier in = rig.soldier();
        in.deaths = uint16_t(i);
        in.flags = soldier_crouched;
        rig.animate(in, 20.0 + i, 0.0f);
        EXPECT_EQ(in.death_motion, "a_ud_00");
    }
}

TEST(SoldierAnimation, DeathMotionPlaysOnceFromItsStart)
{
    // The death turns the left thigh 90 degrees over 1 s and holds there.
    Rig rig(no_motions);
    rig.motions["a_ud_00"] = cvtest::make_turn_motion("a_ud_00", 1.0f, {"Bip01 L Thigh"}, 90.0f);
    // The test can't tell which of the seven is picked, so all of them get the same motion and the
    // angles hold for any choice.
    for (int i = 1; i < 7; ++i)
        rig.motions["a_ud_0" + std::to_string(i)] = rig.motions["a_ud_00"];
    const int thigh = cv::Model::node_index(*rig.model, "Bip01 L Thigh", 13);
    tln::GameWorld::Soldier in = rig.soldier();
    // The pose follows the clock since the death, as the frame time is 0: half a second in is
    // halfway, 45 degrees, and at 3 s the 1 s motion holds its last pose.
    const std::pair<double, float> frames[] = {{30.0, 0.0f}, {30.5, 45.0f}, {33.0, 90.0f}};
    for (const auto& [now, degrees] : frames) {
        rig.animate(in, now, 0.0f);
        // Row 2 of a turn about Y is (sin, 0, cos).
        EXPECT_NEAR(in.node_matrices[thigh].m[8], std::sin(degrees * 0.017453292f), 1e-3f) << now;
    }
}

// Node matrices of the turns.
struct Turns : testing::Test {
    // Must stay declared before `in`, which is built from it.
    Rig rig{no_motions};
    tln::GameWorld::Soldier in = rig.soldier();
    std::vector<eng::Mat4> bind_world;

    void SetUp() override
    {
        // The bind pose is relative to each node's parent; the second call chains it into model
        // space, the form `node_matrices` has.
        std::vector<eng::Mat4> bind;
        cv::Model::bind_pose(*rig.model, bind);
        cv::Model::world_matrices(*rig.model, bind, bind_world);
        in.alive = true;
        in.flags = ground;
    }
    int node(const char* name) const
    {
        return cv::Model::node_index(*rig.model, name, std::strlen(name));
    }
    // The node's +X axis in model space.
    eng::Vec3 forward(const char* name) const
    {
        // Rows hold the axes, so the first three values are +X. Unturned nodes give (1, 0, 0),
        // which the tests below compare against.
        const eng::Mat4& m = in.node_matrices[node(name)];
        return {m.m[0], m.m[1], m.m[2]};
    }
    // No frame time, so a leg turn set by a test is not eased away toward the 0 of a soldier
    // standing still.
    void animate() { rig.animate(in, 5.0, 0.0f); }
};

TEST_F(Turns, SpineGivesBackTheLegTurn)
{
    in.leg_turn = 40.0f; // a frame time of 0 keeps it
    animate();
    const float r = 40.0f * 0.017453292f;
    const eng::Vec3 thigh = forward("Bip01 L Thigh");
    EXPECT_NEAR(thigh.x, std::cos(r), 1e-4f);
    EXPECT_NEAR(thigh.z, -std::sin(r), 1e-4f) << "the legs turned by the leg turn";
    for (const char* upper : {"Bip01 Spine2", "Bip01 Head", "Bip01 R Hand"}) {
        const eng::Vec3 f = forward(upper);
        EXPECT_NEAR(f.x, 1.0f, 1e-4f) << upper;
        EXPECT_NEAR(f.z, 0.0f, 1e-4f) << upper << " faces the aim again";
    }
    const eng::Vec3 spine = forward("Bip01 Spine");
    // Of the 40 degrees the first spine node takes back 16, leaving 24. By Spine2 all of it is
    // gone, so the head and hands face the aim.
    EXPECT_NEAR(std::atan2(-spine.z, spine.x) * 57.29578f, 24.0f, 1e-2f)
        << "the first spine node gives back four tenths";
}

TEST_F(Turns, SpineCarriesTheAimPitch)
{
    in.pitch = 30.0f;
    animate();
    EXPECT_NEAR(forward("Bip01 L Thigh").y, 0.0f, 1e-5f) << "the legs do not bend";
    // Angles in model space, which add up along the chain: the three nodes bend by 9, 9 and 12
    // degrees, or 0.3, 0.3 and 0.4 of the pitch.
    const float pitch[] = {9.0f, 18.0f, 30.0f};
    const char* spine[] = {"Bip01 Spine", "Bip01 Spine1", "Bip01 Spine2"};
    for (int i = 0; i < 3; ++i) {
        const eng::Vec3 f = forward(spine[i]);
        EXPECT_NEAR(std::atan2(f.y, f.x) * 57.29578f, pitch[i], 1e-2f) << spine[i];
    }
    // The head adds no pitch of its own and just follows the last spine node.
    EXPECT_NEAR(std::atan2(forward("Bip01 Head").y, forward("Bip01 Head").x) * 57.29578f, 30.0f,
                1e-2f);
}

TEST_F(Turns, PitchIsHeldToSixtyDegrees)
{
    // Beyond the limit: the whole spine together bends 60 degrees, not 85.
    in.pitch = 85.0f;
    animate();
    const eng::Vec3 f = forward("Bip01 Spine2");
    EXPECT_NEAR(std::atan2(f.y, f.x) * 57.29578f, 60.0f, 1e-2f);
}

TEST_F(Turns, TinyTurnsLeaveTheBindPose)
{
    // In degrees. Applied, it would put about 0.00009 where the bind pose has 0, enough to fail
    // the comparison, so a turn this small has to be skipped altogether.
    in.leg_turn = 0.005f;
    animate();
    for (size_t i = 0; i < bind_world.size(); ++i)
        for (int k = 0; k < 16; ++k)
            EXPECT_FLOAT_EQ(in.node_matrices[i].m[k], bind_world[i].m[k]) << rig.model->nodes[i].name;
}

TEST_F(Turns, CaptainsHeadIsLarger)
{
    in.mode_mark = true;
    animate();
    const int head = node("Bip01 Head");
    // The first three rows are the axes and grow by 1.8. The last row is the position and stays,
    // so the larger head still sits on the neck.
    for (int k = 0; k < 12; ++k)
        EXPECT_FLOAT_EQ(in.pose[head].m[k], rig.model->nodes[head].local.m[k] * 1.8f) << k;
    for (int k = 12; k < 16; ++k)
        EXPECT_FLOAT_EQ(in.pose[head].m[k], rig.model->nodes[head].local.m[k]) << k;
    EXPECT_FLOAT_EQ(in.node_matrices[head].m[0], 1.8f);
    EXPECT_FLOAT_EQ(in.node_matrices[node("Bip01 Neck")].m[0], 1.0f) << "only the head grows";
}

TEST(SoldierAnimation, ModelWithoutTheNamedNodesIsStillPosed)
{
    Rig rig;
    tln::GameWorld::Soldier in = rig.soldier();
    // No node here has a name the turns look for, and the soldier is set up to ask for each of
    // them: the mark for the head, the pitch for the spine, the strafe for the legs.
    in.model = std::make_shared<const cv::Model>(
        cvtest::make_skeleton({{"Root", -1, {0, 0, 0}}, {"Arm", 0, {10, 0, 0}}}));
    in.alive = true;
    in.mode_mark = true;
    in.pitch = 20.0f;
    in.flags = ground;
    in.velocity = heading(90, 200);
    rig.animate(in, 5.0, 0.1f);
    ASSERT_EQ(in.node_matrices.size(), 2u);
    // The arm stays at its bind offset of 10 along X, so no turn went to some other node in place
    // of the missing ones.
    EXPECT_FLOAT_EQ(in.node_matrices[1].m[12], 10.0f);
}

TEST(SoldierAnimation, GroupsFollowTheWeapon)
{
    const std::pair<const tln::WeaponInfo*, const char*> cases[] = {
        {nullptr, "u_05_"},
        {&knife, "u_01_"},
        {&rifle, "u_02_"},
    };
    for (const auto& [w, prefix] : cases)
        EXPECT_EQ(tln::upper_group_prefix(w), prefix);
    // Indexed by grip, 0 to 12. Class 0 is used below so that the class does not override the grip
    // as it does for the knife.
    const char* groups[] = {"05", "02", "05", "06", "09", "10", "12", "04", "13", "01", "08", "11", "05"};
    for (int grip = 0; grip <= 12; ++grip) {
        const tln::WeaponInfo w = weapon(1, 0, uint8_t(grip), "g");
        EXPECT_EQ(tln::upper_group_prefix(&w), std::string("u_") + groups[grip] + "_") << grip;
    }
    // A grip past the end of the table gets the same group as no weapon.
    const tln::WeaponInfo odd = weapon(1, 0, 18, "g");
    EXPECT_EQ(tln::upper_group_prefix(&odd), "u_05_");
}

// Through the match world: motions by name and look key, the weapon from
// the catalog.
TEST(SoldierAnimation, WorldFindsTheMotionsOfTheSoldiersLook)
{
    // The world builds its own finder from the soldier's look key, so this test covers what `Rig`
    // replaces with a plain map.
    tln::App app;
    tln::GameWorld world(app);
    app.frame_time = 50.0;
    auto model = std::make_shared<const cv::Model>(cvtest::make_soldier_rig());
    for (const char* name : {"u_05_wait", "l_us"})
        world.motions[std::string(name) + "|3,1021"] = std::make_shared<const cv::ModelAnimation>(
            cvtest::make_turn_motion(name, 1.0f, {"Bip01 Spine"}, 10.0f));
    // Stored under the shorter key only. The lookups below show that neither key finds the other's
    // motions, though one is the start of the other.
    world.motions["l_ds|3"] = world.motions["l_us|3,1021"];
    EXPECT_NE(world.motion("l_us", "3,1021"), nullptr);
    EXPECT_EQ(world.motion("l_us", "3"), nullptr) << "another look's motions are not his";
    EXPECT_EQ(world.motion("l_ds", "3,1021"), nullptr);

    tln::GameWorld::Soldier soldier;
    soldier.look_key = "3,1021";
    soldier.alive = true;
    soldier.flags = ground;
    soldier.weapon = 0x7777; // no such weapon: the hands of no weapon
    world.animate_soldier(soldier, 0.1f);
    EXPECT_TRUE(soldier.leg_motion.empty()) << "no model: nothing";
    EXPECT_TRUE(soldier.node_matrices.empty());

    soldier.model = model;
    world.animate_soldier(soldier, 0.1f);
    EXPECT_EQ(soldier.leg_motion, "l_us");
    EXPECT_EQ(soldier.upper_motion, "u_05_wait");
    // One frame's worth, not 0.2: the call made before he had a model left no time behind.
    EXPECT_NEAR(soldier.leg_time, 0.1f, 1e-6f);
    EXPECT_EQ(soldier.node_matrices.size(), model->nodes.size());
    EXPECT_EQ(soldier.palette.size(), model->nodes.size());
}

TEST(SoldierAnimation, TakeLastsAtLeastAFifthOfASecond)
{
    Rig rig;
    tln::WeaponInfo quick = weapon(6, 0, 1, "quick");
    quick.draw = 0.05f;
    tln::GameWorld::Soldier in = rig.soldier();
    in.alive = true;
    in.flags = ground;
    // He has to hold another weapon first, because the first weapon seen plays no take motion.
    rig.weapon = &pistol;
    in.weapon = pistol.id;
    rig.animate(in, 10.0, 0.0f);
    rig.weapon = &quick;
    in.weapon = quick.id;
    rig.animate(in, 10.0, 0.0f);
    // At 0.15 s the 0.05 s draw would be over, but the 0.2 s minimum is not. The 0.3 s motion then
    // runs at 0.3 / 0.2 = 1.5, so this frame's 0.1 s moves it by 0.15.
    rig.animate(in, 10.15, 0.1f);
    EXPECT_EQ(in.upper_motion, "u_02_take");
    EXPECT_NEAR(in.upper_time, 0.1f * 0.3f / 0.2f, 1e-5f) << "stretched to 0.2 s";
    rig.animate(in, 10.25, 0.1f);
    EXPECT_EQ(in.upper_motion, "u_02_wait");
}

TEST(SoldierAnimation, OnlyFullAutoLoopsItsShot)
{
    // The shot bends the spine 90 degrees over 0.1 s.
    Rig rig(no_motions);
    // Both weapons have grip 1 and so share this motion; only `automatic` sets them apart.
    rig.motions["u_02_shoot"] = cvtest::make_turn_motion("u_02_shoot", 0.1f, {"Bip01 Spine"}, 90.0f);
    const int spine = cv::Model::node_index(*rig.model, "Bip01 Spine", 11);
    const tln::WeaponInfo semi = weapon(7, 0, 1, "semi", false);
    const std::pair<const tln::WeaponInfo*, float> cases[] = {{&rifle, 45.0f}, {&semi, 90.0f}};
    for (const auto& [w, degrees] : cases) {
        SCOPED_TRACE(w->code);
        tln::GameWorld::Soldier in = rig.soldier();
        in.alive = true;
        in.flags = ground | soldier_fired;
        rig.weapon = w;
        in.weapon = w->id;
        rig.animate(in, 5.0, 0.0f);
        // This is 0.15 s into a 0.1 s shot. The automatic rifle has looped to 0.05, halfway at 45
        // degrees, while the other weapon holds the end at 90.
        rig.animate(in, 5.15, 0.15f);
        EXPECT_EQ(in.upper_motion, "u_02_shoot");
        EXPECT_NEAR(in.node_matrices[spine].m[8], std::sin(degrees * 0.017453292f), 1e-3f);
    }
}

} // namespace
