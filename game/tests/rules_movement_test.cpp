// The shared movement step over hand-built rooms (walking, running,
// crouching, jumping, ladders, steps, ramps, walls, ledges, a fall), its
// determinism, and the pure rules: stance heights, step heights, the ground
// below a point, fall damage, hit boxes, wall thickness and penetration,
// and the cannon's blast, ball and aiming arc.
#include "game/rules/movement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "room_fixture.h"

namespace tln {
namespace {

using eng::Vec3;
using test_rooms::RoomBuilder;

constexpr float dt = 1.0f / 64.0f;
const MoveTuning tuning{};

float horizontal_speed(Vec3 v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// Every byte of the state, so that -0 against 0 and NaN payloads count.
bool bit_identical(const MoveState& a, const MoveState& b)
{
    auto bits = [](const MoveState& s) {
        std::vector<uint8_t> out;
        auto put = [&](const void* p, size_t n) {
            const auto* c = static_cast<const uint8_t*>(p);
            out.insert(out.end(), c, c + n);
        };
        put(&s.pos, sizeof s.pos);
        put(&s.vel, sizeof s.vel);
        put(&s.on_ground, 1);
        put(&s.crouching, 1);
        put(&s.jump_held, 1);
        put(&s.on_ladder, 1);
        put(&s.tucked, 1);
        put(&s.crouch_blend, 4);
        put(&s.tuck_blend, 4);
        put(&s.ladder_timer, 4);
        put(&s.ladder_normal, sizeof s.ladder_normal);
        return out;
    };
    return bits(a) == bits(b);
}

class Room : public ::testing::Test {
protected:
    eng::CollisionTree tree = test_rooms::furnished_room();

    // A soldier standing on the ground at (x, z).
    MoveState soldier_at(float x, float z, float above = 0.0f) const
    {
        MoveState s;
        s.pos = ground_below(tuning, tree, {x, above, z});
        s.on_ground = 1;
        return s;
    }

    MoveResult step(MoveState& s, const MoveInput& in, float speed_factor = 1.0f) const
    {
        return Movement::step(s, in, tuning, tree, dt, speed_factor);
    }

    // Steps `n` times with the same input; results of the last step.
    MoveResult run(MoveState& s, const MoveInput& in, int n, float speed_factor = 1.0f) const
    {
        MoveResult r;
        for (int i = 0; i < n; ++i)
            r = step(s, in, speed_factor);
        return r;
    }
};

MoveInput forward(float yaw, uint16_t buttons = 0)
{
    MoveInput in;
    in.yaw = yaw;
    in.move[0] = 1;
    in.buttons = buttons;
    return in;
}

// [SECTION] Determinism

TEST_F(Room, SteppingTheSameStateTwiceGivesBitIdenticalResults)
{
    MoveState a = soldier_at(0, 0);
    a.vel = {123.25f, 0, -77.5f};
    MoveState b = a;
    const MoveInput in = forward(33, move_jump);
    step(a, in, 1.1f);
    step(b, in, 1.1f);
    EXPECT_TRUE(bit_identical(a, b));
}

TEST_F(Room, LongInputSequencesStayBitIdentical)
{
    // Inputs from a fixed generator, covering every button and direction;
    // the soldier crosses steps, ramps, walls and the ladder on the way.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<MoveInput> inputs(4000);
    for (MoveInput& in : inputs) {
        in.yaw = float(next() % 3600) / 10.0f - 180.0f;
        in.pitch = float(next() % 1760) / 10.0f - 88.0f;
        in.move[0] = float(int(next() % 5) - 2) * 0.5f;
        in.move[1] = float(int(next() % 5) - 2) * 0.5f;
        in.buttons = uint16_t(next() & (move_jump | move_crouch | move_walk));
    }
    MoveState a = soldier_at(0, 0), b = a;
    int differ = 0;
    bool moved_far = false;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const MoveResult ra = step(a, inputs[i / 8 * 8]); // each input held for 8 steps
        const MoveResult rb = step(b, inputs[i / 8 * 8]);
        if (!bit_identical(a, b) || ra.jumped != rb.jumped || ra.landed != rb.landed ||
            ra.landing_speed != rb.landing_speed)
            ++differ;
        if (std::fabs(a.pos.x) > 300 || std::fabs(a.pos.z) > 300) moved_far = true;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_TRUE(moved_far) << "the sequence should take the soldier around the room";
}

// [SECTION] Walking and running

TEST_F(Room, RunningReachesTopSpeedAlongTheHeading)
{
    const struct {
        const char* label;
        MoveInput in;
        float speed;
        Vec3 direction;
    } cases[] = {
        {"forward at yaw 0 runs along +z", forward(0), 770, {0, 0, 1}},
        {"forward at yaw 90 runs along +x", forward(90), 770, {1, 0, 0}},
        {"walking", forward(0, move_walk), 770 * 0.55f, {0, 0, 1}},
        {"crouching", forward(0, move_crouch), 770 * 0.45f, {0, 0, 1}},
        {"backwards",
         [] {
             MoveInput in;
             in.move[0] = -1;
             return in;
         }(),
         770 * 0.82f,
         {0, 0, -1}},
        {"sideways",
         [] {
             MoveInput in;
             in.move[1] = 1;
             return in;
         }(),
         770,
         {1, 0, 0}},
    };
    for (const auto& c : cases) {
        MoveState s = soldier_at(700, 300);
        run(s, c.in, 20);
        const float speed = horizontal_speed(s.vel);
        EXPECT_NEAR(speed, c.speed, 0.5f) << c.label;
        EXPECT_NEAR(s.vel.x / speed, c.direction.x, 1e-4f) << c.label;
        EXPECT_NEAR(s.vel.z / speed, c.direction.z, 1e-4f) << c.label;
        EXPECT_TRUE(s.on_ground) << c.label;
    }
}

TEST_F(Room, TheSpeedFactorScalesTheTopSpeedAndFrictionStopsASoldier)
{
    MoveState s = soldier_at(700, 300);
    run(s, forward(0), 20, 1.2f);
    EXPECT_NEAR(horizontal_speed(s.vel), 770 * 1.2f, 0.5f);
    run(s, MoveInput{}, 64);
    EXPECT_EQ(horizontal_speed(s.vel), 0.0f);
}

TEST_F(Room, WallsStopTheBodyAndItSlidesAlongThem)
{
    // Running north-east into the east wall at x 1000.
    MoveState s = soldier_at(900, -300);
    run(s, forward(45), 64);
    EXPECT_LE(s.pos.x, 1000 - tuning.radius);
    EXPECT_GT(s.pos.x, 1000 - tuning.radius - 1);
    EXPECT_GT(s.pos.z, -300 + 100) << "slid along the wall";
    EXPECT_NEAR(s.vel.x, 0, 1e-3f);
    EXPECT_TRUE(s.on_ground);
}

TEST_F(Room, LowStepsAreWalkedUpAndLedgesBlock)
{
    MoveState s = soldier_at(100, -200);
    run(s, forward(90), 16);
    EXPECT_NEAR(s.pos.y, 30.25f, 0.1f) << "on top of the 30 cm step";
    EXPECT_GT(s.pos.x, 200);
    EXPECT_TRUE(s.on_ground);

    MoveState t = soldier_at(100, 200);
    run(t, forward(90), 32);
    EXPECT_LT(t.pos.y, 1.0f) << "the 80 cm ledge is above the step height";
    EXPECT_LE(t.pos.x, 200 - tuning.radius);
}

TEST_F(Room, WalkableRampsAreClimbedAndSteepOnesAreNot)
{
    MoveState s = soldier_at(-650, -200);
    run(s, forward(90), 20);
    EXPECT_GT(s.pos.x, -450);
    EXPECT_GT(s.pos.y, 60) << "up the 30 degree ramp";
    EXPECT_TRUE(s.on_ground);

    MoveState t = soldier_at(-650, 200);
    run(t, forward(90), 64);
    EXPECT_LT(t.pos.y, 50) << "the 60 degree slope is too steep";
    EXPECT_LT(t.pos.x, -540);
}

// [SECTION] Jumping, crouching, falling

TEST_F(Room, AJumpRisesToItsHeightAndHoldingTheButtonJumpsOnce)
{
    MoveState s = soldier_at(700, 300);
    const float floor = s.pos.y;
    MoveInput hold;
    hold.buttons = move_jump;
    MoveResult r = step(s, hold);
    EXPECT_TRUE(r.jumped);
    EXPECT_NEAR(s.vel.y, 688 - 2000 * dt, 1e-3f);
    float top = s.pos.y;
    int jumps = 1, landings = 0;
    for (int i = 0; i < 200; ++i) {
        r = step(s, hold);
        top = std::max(top, s.pos.y);
        jumps += r.jumped;
        landings += r.landed;
    }
    EXPECT_EQ(jumps, 1) << "held all along";
    EXPECT_EQ(landings, 1);
    EXPECT_NEAR(top - floor, 688.0f * 688.0f / 4000.0f, 6.0f);
    step(s, MoveInput{});
    EXPECT_TRUE(step(s, hold).jumped) << "released for one step";
}

TEST_F(Room, ACrouchingJumpStartsFaster)
{
    MoveState s = soldier_at(700, 300);
    MoveInput crouch;
    crouch.buttons = move_crouch;
    step(s, crouch);
    ASSERT_TRUE(s.crouching);
    crouch.buttons = move_crouch | move_jump;
    ASSERT_TRUE(step(s, crouch).jumped);
    EXPECT_NEAR(s.vel.y + 2000 * dt, std::sqrt(688.0f * 688.0f + 4000.0f * 37.0f), 1e-2f);
    EXPECT_NEAR(std::sqrt(688.0f * 688.0f + 4000.0f * 37.0f), 788.0f, 0.5f);
}

TEST_F(Room, CrouchingBlendsOverItsTimeAndStaysUnderALowCeiling)
{
    MoveState s = soldier_at(700, -400);
    MoveInput crouch;
    crouch.buttons = move_crouch;
    step(s, crouch);
    EXPECT_TRUE(s.crouching);
    EXPECT_NEAR(s.crouch_blend, dt / 0.15f, 1e-6f);
    run(s, crouch, 10);
    EXPECT_EQ(s.crouch_blend, 1.0f);
    EXPECT_EQ(Stance::eye_point(tuning, s).y, s.pos.y + 127);

    // Under the ceiling at 160 cm: 141 fits, 178 does not.
    MoveState under = s;
    run(under, forward(180, move_crouch), 64);
    ASSERT_LT(under.pos.z, -500);
    ASSERT_GT(under.pos.z, -800);
    run(under, MoveInput{}, 8);
    EXPECT_TRUE(under.crouching) << "no room to stand";
    run(s, MoveInput{}, 1);
    EXPECT_FALSE(s.crouching) << "in the open the soldier stands up";
}

TEST_F(Room, CrouchingInTheAirTucksTheLegs)
{
    MoveState s = soldier_at(700, 300);
    MoveInput jump;
    jump.buttons = move_jump;
    run(s, jump, 10);
    const float y = s.pos.y;
    MoveInput tuck;
    tuck.buttons = move_crouch | move_jump;
    step(s, tuck);
    EXPECT_TRUE(s.tucked);
    EXPECT_TRUE(s.crouching);
    EXPECT_EQ(s.tuck_blend, 1.0f);
    EXPECT_NEAR(s.pos.y - y, 60, 15) << "the feet come up by 60 (less this step's fall)";
    EXPECT_EQ(stance_height(tuning, stance_crouched), 118);
}

TEST_F(Room, FallingFromThePlatformLandsWithTheSpeedOfTheFall)
{
    MoveState s;
    s.pos = ground_below(tuning, tree, {-700, 600, -700});
    ASSERT_NEAR(s.pos.y, 600.25f, 0.01f);
    s.on_ground = 1;
    MoveResult landing;
    for (int i = 0; i < 200 && !landing.landed; ++i) {
        MoveResult r = step(s, forward(-135 + 180)); // off the platform toward the room
        if (r.landed) landing = r;
    }
    ASSERT_TRUE(landing.landed);
    EXPECT_NEAR(landing.landing_speed, std::sqrt(2 * 2000 * 600.0f), 40);
    EXPECT_NEAR(s.pos.y, 0.25f, 0.01f);
    EXPECT_EQ(s.vel.y, 0);
}

TEST(Pit, WalkingIntoAPitFallsToItsBottomAndNeverThroughIt)
{
    // A floor at 0 with a 200 cm square hole whose bottom is 500 cm down.
    RoomBuilder b;
    b.box({-1000, -40, -1000}, {-100, 0, 1000});
    b.box({100, -40, -1000}, {1000, 0, 1000});
    b.box({-100, -40, -1000}, {100, 0, -100});
    b.box({-100, -40, 100}, {100, 0, 1000});
    b.box({-120, -540, -120}, {120, -500, 120});
    b.box({-120, -500, -120}, {-100, 0, 120});
    b.box({100, -500, -120}, {120, 0, 120});
    b.box({-100, -500, -120}, {100, 0, -100});
    b.box({-100, -500, 100}, {100, 0, 120});
    const eng::CollisionTree tree = b.build();
    MoveState s;
    s.pos = ground_below(tuning, tree, {-200, 0, 0});
    s.on_ground = 1;
    MoveResult landing;
    float lowest = s.pos.y;
    for (int i = 0; i < 128; ++i) {
        const MoveResult r = Movement::step(s, forward(90), tuning, tree, dt, 1);
        if (r.landed) landing = r;
        lowest = std::min(lowest, s.pos.y);
    }
    ASSERT_TRUE(landing.landed);
    EXPECT_NEAR(landing.landing_speed, std::sqrt(2 * 2000 * 500.0f), 40);
    EXPECT_NEAR(s.pos.y, -499.75f, 0.01f);
    EXPECT_GE(lowest, -499.75f - 0.01f);
    EXPECT_LE(s.pos.x, 100 - tuning.radius) << "stopped by the pit's far wall";
    EXPECT_EQ(fall_damage(0, 500), 18);
}

TEST(FallDamage, ThresholdsAndTheWearersModifier)
{
    const struct {
        float modifier;
        float height;
        int damage;
    } cases[] = {
        {0, 420, 0},      {0, 520, 22},    {0, 10000, 2108},
        {0, 20000, 2108}, {-100, 5000, 0}, {-150, 5000, 0},
        {-50, 520, 11},   {50, 520, 22},   {0, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fall_damage(c.modifier, c.height), c.damage) << c.modifier << " " << c.height;
}

// [SECTION] Unsticking and ladders

TEST(Unstick, TheFirstFreeRiseOfOneTwoFourIsTaken)
{
    // A slab whose top is 3 cm above the feet; the soldier ends as one
    // placed 4 cm higher would.
    RoomBuilder b;
    b.box({-200, -40, -200}, {200, 3, 200});
    const eng::CollisionTree tree = b.build();
    MoveState stuck;
    stuck.pos = {0, 0, 0};
    MoveState placed = stuck;
    placed.pos.y = 4;
    Movement::step(stuck, MoveInput{}, tuning, tree, dt, 1);
    Movement::step(placed, MoveInput{}, tuning, tree, dt, 1);
    EXPECT_TRUE(bit_identical(stuck, placed));
    EXPECT_TRUE(stuck.on_ground);
}

TEST_F(Room, LaddersAreTakenClimbedAndJumpedOff)
{
    MoveState s = soldier_at(0, 900);
    MoveInput climb = forward(0);
    climb.pitch = 45;
    bool took = false, climbed = false;
    for (int i = 0; i < 64; ++i) {
        const MoveResult r = step(s, climb);
        took |= r.took_ladder;
        climbed |= r.climbed;
    }
    EXPECT_TRUE(took);
    EXPECT_TRUE(climbed);
    EXPECT_TRUE(s.on_ladder);
    EXPECT_NEAR(s.ladder_normal.z, -1, 1e-4f);
    EXPECT_GT(s.pos.y, 100);
    EXPECT_LE(s.pos.z, 999 - tuning.radius);

    climb.buttons = move_jump;
    step(s, climb);
    EXPECT_FALSE(s.on_ladder);
    EXPECT_NEAR(s.ladder_timer, 0.35f, 1e-6f);
    EXPECT_NEAR(s.vel.z, -220, 30) << "pushed off, away from the ladder";
}

TEST(Ladders, ClimbingOffTheTopCarriesTheSoldierOverAndWalkingAwayLetsGo)
{
    // A 200 cm block with a ladder face on its south side.
    RoomBuilder b;
    b.box({-1000, -40, -1000}, {1000, 0, 1000});
    b.box({-100, 0, 300}, {100, 200, 500});
    b.quad({-50, 0, 299}, {50, 0, 299}, {50, 200, 299}, {-50, 200, 299}, {0, 0, -1},
           test_rooms::ladder_layer);
    const eng::CollisionTree tree = b.build();
    auto start = [&] {
        MoveState s;
        s.pos = ground_below(tuning, tree, {0, 0, 270});
        s.on_ground = 1;
        return s;
    };

    MoveState s = start();
    MoveInput climb = forward(0);
    climb.pitch = 60;
    bool was_on = false;
    for (int i = 0; i < 200 && !(was_on && !s.on_ladder && s.on_ground && s.pos.y > 199); ++i) {
        Movement::step(s, climb, tuning, tree, dt, 1);
        was_on |= s.on_ladder != 0;
    }
    EXPECT_TRUE(was_on);
    EXPECT_FALSE(s.on_ladder);
    EXPECT_NEAR(s.pos.y, 200.25f, 0.01f) << "on top of the block";
    EXPECT_GT(s.pos.z, 300);
    EXPECT_TRUE(s.on_ground);

    MoveState t = start();
    for (int i = 0; i < 8 && !t.on_ladder; ++i)
        Movement::step(t, forward(0), tuning, tree, dt, 1);
    ASSERT_TRUE(t.on_ladder);
    ASSERT_TRUE(t.on_ground);
    MoveInput back;
    back.move[0] = -1;
    const float z = t.pos.z;
    Movement::step(t, back, tuning, tree, dt, 1);
    EXPECT_FALSE(t.on_ladder);
    EXPECT_LT(t.pos.z, z);
    EXPECT_NEAR(t.pos.y, 0.25f, 0.01f);
}

TEST(Ladders, LeavingALadderPushesOverTheTopOnlyWhileRising)
{
    // The soldier was on a ladder facing north (its face looks south) and
    // has left it: only one still rising is carried over toward what the
    // ladder leans on; one falling or at rest keeps its flight.
    RoomBuilder b;
    b.box({-1000, -40, -1000}, {1000, 0, 1000});
    const eng::CollisionTree tree = b.build();
    const struct {
        const char* label;
        float vel_y;
        float want_vel_z;
    } cases[] = {
        {"rising", 100, 300},
        {"at rest", 0, 0},
        {"falling", -100, 0},
    };
    for (const auto& c : cases) {
        MoveState s;
        s.pos = {0, 500, 0};
        s.vel = {0, c.vel_y, 0};
        s.on_ladder = 1;
        s.ladder_normal = {0, 0, -1};
        Movement::step(s, MoveInput{}, tuning, tree, dt, 1);
        EXPECT_FALSE(s.on_ladder) << c.label;
        EXPECT_NEAR(s.vel.z, c.want_vel_z, 0.01f) << c.label;
        EXPECT_NEAR(s.vel.x, 0, 0.01f) << c.label;
    }
}

TEST(AirControl, TurnsTheFlightTowardTheWishByAtMostItsShare)
{
    RoomBuilder b;
    b.box({-1000, -40, -1000}, {1000, 0, 1000});
    const eng::CollisionTree tree = b.build();
    MoveState s;
    s.pos = {0, 500, 0};
    s.vel = {0, 0, 500};
    MoveInput right;
    right.yaw = 90;
    right.move[0] = 1;
    Movement::step(s, right, tuning, tree, dt, 1);
    const float c = 1600 * dt;
    EXPECT_NEAR(std::atan2(s.vel.x, s.vel.z), c / 500, 1e-4f);
    EXPECT_NEAR(horizontal_speed(s.vel), 500 + c, 1e-3f) << "raised toward the wish speed";
    EXPECT_NEAR(s.vel.y, -2000 * dt, 1e-3f);

    MoveState back_s;
    back_s.pos = {0, 500, 0};
    back_s.vel = {0, 0, 500};
    MoveInput back;
    back.move[0] = -1;
    Movement::step(back_s, back, tuning, tree, dt, 0.1f);
    EXPECT_NEAR(horizontal_speed(back_s.vel), 500 - c, 1e-2f)
        << "against the flight the speed drops by c";
}

// [SECTION] Bad input

TEST_F(Room, NonFiniteInputsNeverReachTheState)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(),
                inf = std::numeric_limits<float>::infinity();
    MoveInput in;
    in.yaw = nan;
    in.pitch = inf;
    in.move[0] = nan;
    in.move[1] = -inf;
    in.buttons = 0xFFFF;
    MoveState s = soldier_at(0, 0);
    for (float factor : {nan, inf, -inf, 1e30f, -5.0f}) {
        for (float step_dt : {dt, nan, inf, -1.0f, 1e9f}) {
            Movement::step(s, in, tuning, tree, step_dt, factor);
            EXPECT_TRUE(std::isfinite(s.pos.x) && std::isfinite(s.pos.y) && std::isfinite(s.pos.z));
            EXPECT_TRUE(std::isfinite(s.vel.x) && std::isfinite(s.vel.y) && std::isfinite(s.vel.z));
            EXPECT_GT(s.pos.y, -1);
            EXPECT_LT(std::fabs(s.pos.x), 1000);
        }
    }
}

// [SECTION] Stance, steps and the ground below

TEST(Stance, HeightsAndEyesByStanceCode)
{
    EXPECT_EQ(stance_height(tuning, 0), 178);
    EXPECT_EQ(stance_height(tuning, stance_on_ground), 178);
    EXPECT_EQ(stance_height(tuning, stance_crouched | stance_on_ground), 141);
    EXPECT_EQ(stance_height(tuning, stance_crouched), 118);
    EXPECT_EQ(Stance::height(tuning, stance_on_ground), 164);
    EXPECT_EQ(Stance::height(tuning, stance_crouched | stance_on_ground), 127);
    EXPECT_EQ(Stance::height(tuning, stance_crouched), 127 - 23);

    const EyeOffset half = Stance::eye_offset(tuning, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(half.height, 164 - 18.5f - 11.5f);
    EXPECT_FLOAT_EQ(half.lowering, 11.5f);
    const EyeOffset clamped = Stance::eye_offset(tuning, 2.0f, -1.0f);
    EXPECT_FLOAT_EQ(clamped.height, 127);
    EXPECT_FLOAT_EQ(clamped.lowering, 0);
}

TEST(StepHeight, OnlyRealStepsCount)
{
    const struct {
        Vec3 from, to;
        float want;
    } cases[] = {
        {{0, 0, 0}, {0, 30, 0}, 30},   // straight up a step
        {{0, 0, 0}, {0, -30, 0}, -30}, // down one
        {{0, 0, 0}, {0, 3, 0}, 0},     // below 4
        {{0, 0, 0}, {0, 47, 0}, 47},   // above 45 but within the 4 over it
        {{0, 0, 0}, {0, -49, 0}, -49}, // down a step of 45 + 4
        {{0, 0, 0}, {0, 50, 0}, 0},    // above 45 + 4
        {{0, 0, 0}, {100, 30, 0}, 0},  // a walkable slope over 100 cm rises 110
        {{0, 0, 0}, {10, 30, 0}, 30},  // over 10 cm a slope rises 12.8
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(step_height(tuning, c.from, c.to), c.want);
}

TEST(GroundBelow, FindsTheFloorOrKeepsThePoint)
{
    RoomBuilder b;
    b.box({-500, -40, -500}, {500, 0, 500});
    // Two plates over (1000, 0) that every try of the body meets.
    for (float y : {100.0f, 250.0f})
        b.quad({900, y, -100}, {1100, y, -100}, {1100, y, 100}, {900, y, 100}, {0, 1, 0});
    const eng::CollisionTree tree = b.build();
    EXPECT_NEAR(ground_below(tuning, tree, {0, 100, 0}).y, 0.25f, 1e-3f);
    EXPECT_NEAR(ground_below(tuning, tree, {0, -20, 0}).y, 0.25f, 1e-3f) << "from inside the floor";
    const Vec3 boxed_in{1000, 0, 0};
    EXPECT_EQ(ground_below(tuning, tree, boxed_in), boxed_in) << "no free place above the point";
    EXPECT_NEAR(ground_below(tuning, tree, {0, 2000, 0}).y, 2040 - 600, 1e-3f)
        << "nothing within reach";
}

// [SECTION] Hit boxes

Vec3 inverse(Vec3 d)
{
    auto inv = [](float v) { return v == 0.0f ? 1e30f : 1.0f / v; };
    return {inv(d.x), inv(d.y), inv(d.z)};
}

TEST(HitSoldier, TheNearestBoxWinsAndTheHeadIsChecked)
{
    const struct {
        const char* label;
        Vec3 origin, direction;
        uint8_t stance;
        bool hit;
        float distance;
        int zone;
    } cases[] = {
        // clang-format off
        {"level at the head", {0, 170, -100}, {0, 0, 1}, stance_on_ground, true, 90, zone_head},
        {"level at the chest", {0, 120, -100}, {0, 0, 1}, stance_on_ground, true, 80, zone_body},
        {"level at the knees", {0, 40, -100}, {0, 0, 1}, stance_on_ground, true, 82, zone_legs},
        {"over the head", {0, 177, -100}, {0, 0, 1}, stance_on_ground, false, 0, 0},
        {"over a crouched head", {0, 170, -100}, {0, 0, 1}, stance_crouched | stance_on_ground, false, 0, 0},
        {"down through head and body", {0, 400, 0}, {0, -1, 0}, stance_on_ground, true, 224, zone_head},
        {"from inside the body", {0, 120, 0}, {1, 0, 0}, stance_on_ground, true, 0, zone_body},
        {"pointing away", {0, 120, -100}, {0, 0, -1}, stance_on_ground, false, 0, 0},
        {"beyond the given distance", {0, 120, -1100}, {0, 0, 1}, stance_on_ground, false, 0, 0},
        // clang-format on
    };
    for (const auto& c : cases) {
        float distance = 1000;
        int zone = 0;
        const bool hit = hit_soldier(c.origin, inverse(c.direction), {0, 0, 0}, c.stance, tuning,
                                     distance, zone);
        EXPECT_EQ(hit, c.hit) << c.label;
        if (!c.hit) {
            EXPECT_EQ(distance, 1000) << c.label;
            continue;
        }
        EXPECT_NEAR(distance, c.distance, 1e-3f) << c.label;
        EXPECT_EQ(zone, c.zone) << c.label;
    }
}

TEST(HitSoldier, OnEqualDistancesTheEarlierBoxKeepsTheHit)
{
    // A ray down and forward that enters the head's box through its side
    // and the body's box through its top at the same point, (0, 152, -10).
    const float d = std::sqrt(0.5f);
    float distance = 1000;
    int zone = 0;
    ASSERT_TRUE(
        hit_soldier({0, 162, -20}, inverse({0, -d, d}), {0, 0, 0}, 0, tuning, distance, zone));
    EXPECT_EQ(zone, zone_head);
    EXPECT_NEAR(distance, 10 * std::sqrt(2.0f), 1e-3f);
    // The same ray a hair lower meets the body first.
    distance = 1000;
    ASSERT_TRUE(
        hit_soldier({0, 161.9f, -20}, inverse({0, -d, d}), {0, 0, 0}, 0, tuning, distance, zone));
    EXPECT_EQ(zone, zone_body);
}

// [SECTION] Walls and penetration

TEST(WallThickness, SumsTheWallsBetweenTwoPoints)
{
    RoomBuilder b;
    b.box({-100, 0, 100}, {100, 300, 120}); // 20 cm wall
    b.box({-100, 0, 300}, {100, 300, 340}); // 40 cm wall
    b.quad({-100, 0, 500}, {100, 0, 500}, {100, 300, 500}, {-100, 300, 500},
           {0, 0, -1});                     // a single face
    b.box({-100, 0, 700}, {100, 300, 702}); // 2 cm wall
    const eng::CollisionTree tree = b.build();
    const struct {
        const char* label;
        Vec3 from, to;
        float limit;
        float want;
    } cases[] = {
        {"nothing between", {0, 150, 0}, {0, 150, 90}, 100, 0},
        {"one wall", {0, 150, 0}, {0, 150, 200}, 100, 20},
        {"two walls", {0, 150, 0}, {0, 150, 400}, 100, 60},
        {"over the limit", {0, 150, 0}, {0, 150, 400}, 50, -1},
        {"a limit of 0", {0, 150, 0}, {0, 150, 200}, 0, -1},
        {"a face without a back", {0, 150, 450}, {0, 150, 600}, 100, 4},
        {"from inside a wall", {0, 150, 110}, {0, 150, 200}, 100, 4},
        {"less than 1 cm apart", {0, 150, 110}, {0, 150, 110.5f}, 0, 0},
        {"ending inside a wall", {0, 150, 0}, {0, 150, 119.5f}, 100, 4},
        {"three walls within the limit", {0, 150, 0}, {0, 150, 600}, 100, 64},
        {"a wall thinner than 4 counts 4", {0, 150, 650}, {0, 150, 800}, 100, 4},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(wall_thickness(tree, c.from, c.to, c.limit), c.want, 0.6f) << c.label;
}

TEST(Penetration, LimitsByClassAndTheDamageFactor)
{
    const struct {
        uint8_t weapon_class;
        int limit;
    } limits[] = {{class_rifle, 40},       {class_smg, 24},     {class_sniper, 60},
                  {class_machine_gun, 48}, {class_shotgun, 0},  {class_pistol, 20},
                  {class_melee, 0},        {class_throwing, 0}, {200, 0}};
    for (const auto& c : limits) {
        WeaponInfo w;
        w.weapon_class = c.weapon_class;
        EXPECT_EQ(penetration_limit(w), c.limit) << int(c.weapon_class);
    }
    EXPECT_FLOAT_EQ(penetration_factor(10, 40), 0.85f);
    EXPECT_FLOAT_EQ(penetration_factor(50, 40), 0.4f);
    EXPECT_FLOAT_EQ(penetration_factor(0, 40), 1);
    EXPECT_FLOAT_EQ(penetration_factor(10, 0), 1);
    EXPECT_FLOAT_EQ(penetration_factor(-1, 40), 1);
}

// [SECTION] Cannons

TEST(Cannon, BlastDamageByDistance)
{
    const struct {
        float distance;
        int damage;
    } cases[] = {{0, 75}, {37.5f, 75}, {168.75f, 48}, {300, 20}, {300.01f, 0}, {1e9f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(blast_damage(c.distance), c.damage) << c.distance;
}

TEST(Cannon, TheBallFallsFourHundredCentimetresPerSecondSquared)
{
    const Vec3 p = cannon_ball_position({1, 1000, 3}, {0, 0, 0}, 1);
    EXPECT_EQ(p, (Vec3{1, 800, 3}));
    const Vec3 q = cannon_ball_position({0, 0, 0}, {1550, 0, 0}, 0.5f);
    EXPECT_EQ(q, (Vec3{775, -50, 0}));
}

TEST(Cannon, AimIsHeldToTheArc)
{
    const Cannon c{{0, 0, 0}, {1, 0, 0}};
    auto near = [](Vec3 a, Vec3 b) {
        return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f &&
               std::fabs(a.z - b.z) < 1e-5f;
    };
    const float e80 = 1.3962634f, e25 = 0.43633232f;
    const struct {
        const char* label;
        Vec3 direction;
        Vec3 want;
    } cases[] = {
        {"along the facing", {2, 0, 0}, {1, 0, 0}},
        {"too short: the facing", {0, 0.0001f, 0}, {1, 0, 0}},
        {"straight up: 80 degrees", {0, 1, 0}, {std::cos(e80), std::sin(e80), 0}},
        {"straight down: -25 degrees", {1, -10, 0}, {std::cos(e25), -std::sin(e25), 0}},
        {"behind, to the left: the left limit", {-1, 0, 0.5f}, {0, 0, 1}},
        {"behind, to the right: the right limit", {-1, 0, -0.5f}, {0, 0, -1}},
        {"at right angles stays", {0, 0, 1}, {0, 0, 1}},
        {"NaN: the facing", {std::nanf(""), 0, 0}, {1, 0, 0}},
    };
    for (const auto& k : cases) {
        const Vec3 got = cannon_aim(c, k.direction);
        EXPECT_TRUE(near(got, k.want)) << k.label << ": " << got.x << " " << got.y << " " << got.z;
    }
}

} // namespace
} // namespace tln
