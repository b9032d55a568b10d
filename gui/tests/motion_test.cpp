/*
 * Checks an animation library from the caller's side, with no window and no real clock. A test
 * moves time on through the fixture's frames(), which calls UpdateMotion, then asks for a value by
 * id and compares it with one worked out by hand. The library keeps a slot per id between calls,
 * so the order of frame steps and value calls decides the result: a second request within one
 * frame returns the value already computed. Settings, expiry, frame time and the system hint are
 * shared state, which the fixture resets around a test. The 0.125 s default frame is exact in
 * binary, which is why many sums can be compared with EXPECT_EQ.
 */
#include "gui/motion.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <limits>

namespace {

// NaN compares unequal even to itself, so a NaN result has to be checked with std::isnan and not
// with EXPECT_EQ.
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

// A GUI context of its own and a fixed frame time: time is set, never slept.
class Motion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The context comes first because GetIO needs a current one; CreateContext makes the new
        // context current when there was none.
        context = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr; // no settings file in the working folder
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        // Drops slots and clock, so a test may assume an empty pool and a clock at zero, and may
        // use small ids such as 1 again.
        TlnGui::ShutdownMotion();
        TlnGui::SetTweenExpiryFrames(60);
        TlnGui::SetMotionDeltaTimeOverride(0.125f);
        TlnGui::SetSystemReducedMotion(-1);
    }
    void TearDown() override
    {
        // The expiry and the system's hint outlive the context, and the
        // other suites' fixtures count on the library's own start values.
        TlnGui::ShutdownMotion();
        // A negative override hands timing back to ImGui's own DeltaTime, as the end of
        // BadNumbersSpoilNoOtherSlot shows.
        TlnGui::SetMotionDeltaTimeOverride(-1.0f);
        TlnGui::SetTweenExpiryFrames(60);
        TlnGui::SetSystemReducedMotion(-1);
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        ImGui::DestroyContext(context);
    }
    // Runs n updates with no value call in between. To the slots these are frames without use, so
    // they count towards expiry; a tween that should keep moving needs a value call after each
    // frames(1).
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i) TlnGui::UpdateMotion();
    }
    // Linear easing keeps expected values simple: start + span * elapsed / duration. With
    // from_zero the tween starts at the spec's default start of zero, so a 1 s run to 1 gives
    // 0.125 in its first call; without it a new tween begins at its target.
    static TlnGui::TweenSpec linear(float duration, bool from_zero = true)
    {
        TlnGui::TweenSpec spec;
        spec.duration = duration;
        spec.easing = TlnGui::EasingLinear;
        spec.has_start = from_zero;
        return spec;
    }
    ImGuiContext* context = nullptr;
};

// There is no distance to cover, so nothing animates, yet the id still holds a slot and is
// counted.
TEST_F(Motion, NewTweenWithoutStartIsAtItsTarget)
{
    frames(1);
    EXPECT_EQ(TlnGui::TweenFloat(1, linear(1.0f, false), 7.0f), 7.0f);
    EXPECT_FALSE(TlnGui::IsAnimating());
    EXPECT_EQ(TlnGui::CountActiveTweens(), 1);
}

TEST_F(Motion, OneIdAdvancesOnceAFrame)
{
    frames(1);
    float first = TlnGui::TweenFloat(1, linear(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(first, 0.125f); // a start value advances in its first call
    // The stray target 5 returns the cached value. The 0.25 one frame later shows that it changed
    // neither the start nor the elapsed time of the run to 1.
    EXPECT_EQ(TlnGui::TweenFloat(1, linear(1.0f), 5.0f), first);
    EXPECT_EQ(TlnGui::TweenFloat(1, linear(1.0f), 1.0f), first);
    frames(1);
    EXPECT_FLOAT_EQ(TlnGui::TweenFloat(1, linear(1.0f), 1.0f), 0.25f);
    EXPECT_TRUE(TlnGui::IsAnimating());
}

TEST_F(Motion, RetargetInFlightShortensTheRunByTheDistanceLeft)
{
    struct Case {
        const char* name;
        float new_target;
        int keep_duration;
        float after_one;  // the value one frame after the retarget
        int frames_to_go; // frames, the retarget's own included, until it rests
    };
    // Halfway (at 0.5) of a 1 s run from 0 to 1, frames of 0.125 s.
    const Case cases[] = {
        {"twice as far: factor 1", 2.0f, 0, 0.5f + 1.5f * 0.125f, 8},
        {"a tenth of the span: factor 0.2", 0.6f, 0, 0.5f + 0.1f * 0.625f, 2},
        {"kept duration", 0.6f, 1, 0.5f + 0.1f * 0.125f, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share id 9, so the slot of the previous case has to go before the next run can
        // start from zero.
        TlnGui::ShutdownMotion();
        TlnGui::TweenSpec spec = linear(1.0f);
        spec.keep_duration = c.keep_duration;
        for (int i = 0; i < 4; ++i) {
            frames(1);
            TlnGui::TweenFloat(9, spec, 1.0f);
        }
        frames(1);
        EXPECT_FLOAT_EQ(TlnGui::TweenFloat(9, spec, c.new_target), c.after_one);
        // The retarget's own frame was the first, so this starts at 2 and stops one short of the
        // arrival checked below. With frames_to_go at 2 the body does not run. EXPECT_NE catches a
        // run that ends too early.
        for (int i = 2; i < c.frames_to_go; ++i) {
            frames(1);
            EXPECT_NE(TlnGui::TweenFloat(9, spec, c.new_target), c.new_target) << i;
        }
        frames(1);
        EXPECT_EQ(TlnGui::TweenFloat(9, spec, c.new_target), c.new_target);
    }
}

// The first call seats the tween at 0, so the change to 1 starts from rest and waits. One 0.125 s
// frame leaves 0.0625 s of the 0.1875 s delay; the next frame uses that up and puts its other
// 0.0625 s into the run, so no time is lost to frame boundaries.
TEST_F(Motion, DelayWaitsOnlyFromRestAndCarriesItsOvershoot)
{
    TlnGui::TweenSpec spec = linear(1.0f, false);
    spec.delay = 0.1875f;
    frames(1);
    TlnGui::TweenFloat(3, spec, 0.0f);
    frames(1);
    EXPECT_EQ(TlnGui::TweenFloat(3, spec, 1.0f), 0.0f); // 0.0625 of the delay left
    EXPECT_TRUE(TlnGui::IsAnimating());
    frames(1);
    EXPECT_FLOAT_EQ(TlnGui::TweenFloat(3, spec, 1.0f), 0.0625f);
    // Retargeted in flight: no delay again.
    frames(1);
    EXPECT_GT(TlnGui::TweenFloat(3, spec, 2.0f), 0.0625f);
}

// TweenFloat jumps to its target, while TweenBool counts as a soft fade and runs in half the time:
// 1 s becomes 0.5 s, or 0.25 per frame. IsMotionOff is true even while such a fade is still
// moving.
TEST_F(Motion, ReducedMotionJumpsTimedTweensAndHalvesTheSoftOnes)
{
    TlnGui::GetMotionSettings()->reduced_motion = true;
    EXPECT_TRUE(TlnGui::IsMotionOff());
    frames(1);
    EXPECT_EQ(TlnGui::TweenFloat(1, linear(1.0f), 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(TlnGui::TweenBool(2, true, linear(1.0f)), 0.25f);
    for (float expected : {0.5f, 0.75f, 1.0f}) {
        frames(1);
        EXPECT_FLOAT_EQ(TlnGui::TweenBool(2, true, linear(1.0f)), expected);
    }
    EXPECT_FLOAT_EQ(TlnGui::MotionDurationSoft(false, 0.12f), 0.06f);
    EXPECT_EQ(TlnGui::MotionDuration(false, 0.12f), 0.0f);
    // With the first argument true the duration is absolute and comes back unchanged in spite of
    // reduced motion.
    EXPECT_FLOAT_EQ(TlnGui::MotionDuration(true, 0.12f), 0.12f);
}

// Stricter than reduced motion: a zero scale leaves the soft fades no time either, so TweenBool
// jumps as well. Springs land on the target with zero velocity, and only an absolute spec still
// takes its 1 s.
TEST_F(Motion, DurationScaleZeroSwitchesMotionOff)
{
    TlnGui::GetMotionSettings()->duration_scale = 0.0f;
    EXPECT_TRUE(TlnGui::IsMotionOff());
    frames(1);
    EXPECT_EQ(TlnGui::TweenFloat(1, linear(1.0f), 1.0f), 1.0f);
    EXPECT_EQ(TlnGui::TweenBool(2, true, linear(1.0f)), 1.0f);
    TlnGui::SpringSpec spring;
    spring.has_start = true;
    EXPECT_EQ(TlnGui::SpringFloat(3, spring, 50.0f), 50.0f);
    EXPECT_EQ(TlnGui::GetTweenVelocity(3).x, 0.0f);
    EXPECT_EQ(TlnGui::MotionDurationSoft(false, 1.0f), 0.0f);
    EXPECT_FALSE(TlnGui::IsAnimating());
    // Absolute tweens keep their own time.
    TlnGui::TweenSpec absolute = linear(1.0f);
    absolute.absolute = true;
    EXPECT_FLOAT_EQ(TlnGui::TweenFloat(4, absolute, 1.0f), 0.125f);
}

// The two scales act in different places. duration_scale lengthens the run, so 0.125 s of 2 s
// gives 0.0625, and leaves the clock alone; time_scale shortens the frame step itself and so slows
// the clock.
TEST_F(Motion, DurationScaleAndTimeScaleStretchTheRun)
{
    TlnGui::GetMotionSettings()->duration_scale = 2.0f;
    frames(1);
    EXPECT_FLOAT_EQ(TlnGui::TweenFloat(1, linear(1.0f), 1.0f), 0.0625f);
    TlnGui::GetMotionSettings()->duration_scale = 1.0f;
    TlnGui::GetMotionSettings()->time_scale = 0.5f;
    frames(1);
    EXPECT_FLOAT_EQ(TlnGui::GetMotionDeltaTime(), 0.0625f);
    EXPECT_DOUBLE_EQ(TlnGui::GetAnimationTime(), 0.125 + 0.0625);
    // A negative time scale counts as zero, so the clock stands still and does not run backwards.
    TlnGui::GetMotionSettings()->time_scale = -3.0f;
    frames(1);
    EXPECT_EQ(TlnGui::GetMotionDeltaTime(), 0.0f);
}

// Expiry looks at the last use and not at progress: sixty frames are 7.5 s, so this 10 s run is
// freed before it could have finished. The slot survives 59 unused frames and goes in the
// sixtieth.
TEST_F(Motion, SlotsExpireSixtyFramesAfterTheirLastUse)
{
    frames(1);
    TlnGui::TweenFloat(1, linear(10.0f), 1.0f);
    int pool = TlnGui::GetTweenPoolSize();
    frames(59);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 1);
    frames(1);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 0);
    // Asked again, a tween without a start value begins at its target; the
    // freed slot is reused.
    EXPECT_EQ(TlnGui::TweenFloat(1, linear(10.0f, false), 3.0f), 3.0f);
    EXPECT_EQ(TlnGui::GetTweenPoolSize(), pool);
}

TEST_F(Motion, ExpiryBelowTwoFramesFreesAtTheNextFrame)
{
    // Zero, one and a negative count behave alike: a slot lasts through the frame that used it and
    // is gone after the next update. The scalar and the vector call cover a pool each.
    for (int frames_given : {0, 1, -5}) {
        TlnGui::SetTweenExpiryFrames(frames_given);
        frames(1);
        TlnGui::TweenFloat(1, linear(1.0f), 1.0f);
        TlnGui::TweenVec2(2, linear(1.0f), ImVec2(1, 1));
        EXPECT_EQ(TlnGui::CountActiveTweens(), 2);
        frames(1);
        EXPECT_EQ(TlnGui::CountActiveTweens(), 0) << frames_given;
    }
}

// The semi-implicit Euler steps the spring is specified with, written out.
float reference_spring(float x, float target, const TlnGui::SpringSpec& s, float dt, int n)
{
    // The velocity is updated first and the position then uses the new velocity. Swapping the two
    // lines would give explicit Euler, whose results differ from the expected ones.
    float v = 0.0f, h = dt / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        v += h * (-s.stiffness * (x - target) - s.damping * v) / s.mass;
        x += h * v;
    }
    return x;
}

// The frame time is capped at 0.1 s before it is divided by duration_scale, which is how the third
// case reaches 0.1 / 0.2 = 0.5 s. The step counts match steps of at most 1/240 s: 0.1 s gives 24,
// 0.03125 s gives 7.5, rounded up to 8, and 0.5 s would give 120 but stops at 64.
TEST_F(Motion, SpringIntegratesInCappedSubSteps)
{
    TlnGui::SpringSpec spec;
    spec.stiffness = 300.0f;
    spec.damping = 4.0f;
    spec.mass = 1.0f;
    // A zero threshold keeps the spring from being set onto its target, so the raw integration can
    // be compared.
    spec.rest_threshold = 0.0f;
    spec.has_start = true;
    struct Case {
        float frame_time;
        float duration_scale;
        float integrated;
        int substeps;
    };
    const Case cases[] = {
        {0.5f, 1.0f, 0.1f, 24},   // a long frame integrates only 0.1 s
        {0.03125f, 1.0f, 0.03125f, 8},
        {0.1f, 0.2f, 0.5f, 64}, // a slow scale: 0.5 s in at most 64 steps
    };
    for (const Case& c : cases) {
        TlnGui::ShutdownMotion();
        TlnGui::SetMotionDeltaTimeOverride(c.frame_time);
        TlnGui::GetMotionSettings()->duration_scale = c.duration_scale;
        frames(1);
        float x = TlnGui::SpringFloat(5, spec, 100.0f);
        EXPECT_FLOAT_EQ(x, reference_spring(0.0f, 100.0f, spec, c.integrated, c.substeps))
            << c.frame_time;
        // One step more gives a different position, so the test pins the number of steps and not
        // just the time integrated.
        EXPECT_NE(x, reference_spring(0.0f, 100.0f, spec, c.integrated, c.substeps + 1));
    }
}

TEST_F(Motion, AnUnscaledSpringIgnoresTheSettingsAndAMassFloor)
{
    // Motion off in every way the settings allow, and the clock stopped.
    TlnGui::GetMotionSettings()->reduced_motion = true;
    TlnGui::GetMotionSettings()->duration_scale = 0.5f;
    TlnGui::GetMotionSettings()->time_scale = 0.0f;
    TlnGui::SpringSpec spec;
    spec.stiffness = 300.0f;
    spec.damping = 4.0f;
    spec.rest_threshold = 0.0f;
    spec.has_start = true;
    spec.unscaled_time = true;
    frames(1);
    // The unscaled 0.125 s frame, capped at 0.1 s, never divided by the scale.
    EXPECT_FLOAT_EQ(TlnGui::SpringFloat(1, spec, 100.0f),
                    reference_spring(0.0f, 100.0f, spec, 0.1f, 24));
    EXPECT_TRUE(TlnGui::IsAnimating());
    // The same spec without the flag obeys the settings again. It needs a new id, because id 1 has
    // already advanced in this frame.
    spec.unscaled_time = false;
    EXPECT_EQ(TlnGui::SpringFloat(2, spec, 100.0f), 100.0f); // reduced motion snaps

    // A mass below 0.0001 counts as 0.0001, so no division by zero.
    TlnGui::GetMotionSettings()->reduced_motion = false;
    TlnGui::GetMotionSettings()->duration_scale = 1.0f;
    TlnGui::SpringSpec light;
    light.stiffness = 1e-4f;
    light.damping = 0.0f;
    light.rest_threshold = 0.0f;
    light.has_start = true;
    light.unscaled_time = true;
    TlnGui::SpringSpec floor = light;
    floor.mass = 0.0001f;
    const float expected = reference_spring(0.0f, 100.0f, floor, 0.1f, 24);
    // Stiffness over floored mass is 1 here, so after 0.1 s the spring has moved only about 0.5 of
    // 100. The bound makes sure that a spring which simply jumps to 100 could not pass the
    // comparisons below.
    ASSERT_LT(expected, 50.0f);
    const float masses[] = {0.0f, -1.0f, 1e-9f};
    for (ImGuiID i = 0; i < 3; ++i) {
        // A separate id for each mass gives each spring a fresh start from zero within the same
        // frame.
        light.mass = masses[i];
        EXPECT_FLOAT_EQ(TlnGui::SpringFloat(10 + i, light, 100.0f), expected) << masses[i];
    }
}

// Steps round down: 0.6 of four steps is 2.4, so the result is 2/4 = 0.5, and 0.5 of three steps
// is 1.5, which gives 1/3. A count of zero acts like a single step, which stays at 0 until the
// end.
TEST_F(Motion, ATweenEasesWithItsOwnStepsAndBezierPoints)
{
    TlnGui::TweenSpec spec;
    spec.easing = TlnGui::EasingSteps;
    EXPECT_EQ(TlnGui::EaseSpec(spec, 0.6f), 0.5f); // four steps by default
    spec.steps = 3;
    EXPECT_FLOAT_EQ(TlnGui::EaseSpec(spec, 0.5f), 1.0f / 3.0f);
    spec.steps = 0;
    EXPECT_EQ(TlnGui::EaseSpec(spec, 0.99f), 0.0f);
    spec.easing = TlnGui::EasingCubicBezier;
    EXPECT_EQ(TlnGui::EaseSpec(spec, 0.3f), TlnGui::Ease(TlnGui::EasingCubicBezier, 0.3f));
    // Control points (0, 0) and (1, 1) put the curve on the diagonal, so output equals input. The
    // tolerance allows for the curve being solved numerically.
    const float straight[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) spec.bezier[i] = straight[i];
    EXPECT_NEAR(TlnGui::EaseSpec(spec, 0.3f), 0.3f, 2e-5f);
    // The spec still carries custom steps and points here; an easing that has no use for them must
    // give the plain Ease result.
    spec.easing = TlnGui::EasingBackOut;
    EXPECT_EQ(TlnGui::EaseSpec(spec, 0.5f), TlnGui::Ease(TlnGui::EasingBackOut, 0.5f));

    // A running tween reads the same points: two steps over 1 s, 0.125 s frames.
    TlnGui::TweenSpec two = linear(1.0f);
    two.easing = TlnGui::EasingSteps;
    two.steps = 2;
    // Progress after frame k is k/8. Frames 1 to 3 lie in the first step, frames 4 to 7 in the
    // second at half of 16, and frame 8 reaches the target.
    const float stepped[] = {0.0f, 0.0f, 0.0f, 8.0f, 8.0f, 8.0f, 8.0f, 16.0f};
    for (float expected : stepped) {
        frames(1);
        EXPECT_EQ(TlnGui::TweenFloat(1, two, 16.0f), expected);
    }
    TlnGui::TweenSpec curve = linear(1.0f);
    curve.easing = TlnGui::EasingCubicBezier;
    for (int i = 0; i < 4; ++i) curve.bezier[i] = straight[i];
    frames(1);
    EXPECT_NEAR(TlnGui::TweenFloat(2, curve, 8.0f), 1.0f, 1e-3f);
}

TEST_F(Motion, SpringComesToRestAndTakesImpulses)
{
    TlnGui::SetMotionDeltaTimeOverride(1.0f / 60.0f);
    TlnGui::SpringSpec spec;
    spec.has_start = true;
    spec.rest_threshold = 0.01f;
    frames(1);
    float x = TlnGui::SpringFloat(1, spec, 10.0f);
    EXPECT_GT(x, 0.0f);
    EXPECT_GT(TlnGui::GetTweenVelocity(1).x, 0.0f);
    // The limit of 600 frames, or 10 s, turns a spring that never settles into a failed check
    // instead of an endless loop.
    for (int i = 0; i < 600 && TlnGui::IsAnimating(); ++i) {
        frames(1);
        x = TlnGui::SpringFloat(1, spec, 10.0f);
    }
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(TlnGui::GetTweenVelocity(1).x, 0.0f);
    // The id has already advanced in the current frame. Without a new one, the call after the
    // impulse would return the cached 10 and the push would not show.
    frames(1);
    TlnGui::AddTweenVelocity(1, 50.0f);
    EXPECT_EQ(TlnGui::GetTweenVelocity(1).x, 50.0f);
    EXPECT_GT(TlnGui::SpringFloat(1, spec, 10.0f), 10.0f);

    // The 2-D spring decides each axis by itself.
    ImVec2 p = TlnGui::SpringVec2(2, spec, ImVec2(0.0f, 20.0f));
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_GT(p.y, 0.0f);
    // The x axis was at rest, so it ends up with exactly the added 3. The y axis was already
    // moving towards 20, so 4 comes on top of a positive velocity.
    TlnGui::AddTweenVelocity2(2, ImVec2(3.0f, 4.0f));
    ImVec2 v = TlnGui::GetTweenVelocity(2);
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_GT(v.y, 4.0f);
    // Velocity goes only to springs.
    TlnGui::TweenFloat(3, linear(1.0f), 1.0f);
    TlnGui::AddTweenVelocity(3, 9.0f);
    EXPECT_EQ(TlnGui::GetTweenVelocity(3).x, 0.0f);
    EXPECT_FLOAT_EQ(TlnGui::TweenFloat(3, linear(1.0f), 1.0f), 1.0f / 60.0f);
}

TEST_F(Motion, OneIdHasOneSlotAcrossKinds)
{
    frames(1);
    TlnGui::TweenFloat(1, linear(1.0f), 4.0f); // 0.5
    frames(1);
    // Converted in place: the spring starts where the tween was.
    TlnGui::SpringSpec spring;
    spring.rest_threshold = 0.0f;
    float x = TlnGui::SpringFloat(1, spring, 0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 1);
    // The other pool: the scalar slot goes first.
    frames(1);
    // A vector tween lives in a different pool, so the id's scalar slot must be freed. If it
    // stayed, the same id would count twice.
    TlnGui::TweenVec2(1, linear(1.0f, false), ImVec2(1, 2));
    EXPECT_EQ(TlnGui::CountActiveTweens(), 1);
    TlnGui::ResetTween(1);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 0);
}

// Reusing slots must not mix up ids. After the reset, b takes a's slot and the pool stays at one;
// asking for a must then find nothing and not b's value.
TEST_F(Motion, AFreedSlotTakenByAnotherIdLeavesTheOldIdWithout)
{
    const ImGuiID a = 0x1234, b = 0xBEEF;
    frames(1);
    EXPECT_FLOAT_EQ(TlnGui::TweenFloat(a, linear(1.0f), 1.0f), 0.125f);
    TlnGui::ResetTween(a);
    EXPECT_FLOAT_EQ(TlnGui::TweenFloat(b, linear(1.0f), 8.0f), 1.0f); // a's old slot
    EXPECT_EQ(TlnGui::GetTweenPoolSize(), 1);
    EXPECT_FALSE(TlnGui::TweenVisibility(a, false, linear(1.0f)).draw);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 1);
    // a starts afresh from zero, 2 * 0.125 = 0.25, while b keeps the value it already had in this
    // frame.
    EXPECT_FLOAT_EQ(TlnGui::TweenFloat(a, linear(1.0f), 2.0f), 0.25f);
    EXPECT_FLOAT_EQ(TlnGui::TweenFloat(b, linear(1.0f), 8.0f), 1.0f);
    // Moved to the other pool and back, each id keeps its own value.
    frames(1);
    TlnGui::TweenVec2(a, linear(1.0f, false), ImVec2(3, 3));
    EXPECT_EQ(TlnGui::TweenFloat(0x5555, linear(1.0f, false), 9.0f), 9.0f);
    EXPECT_FLOAT_EQ(TlnGui::TweenFloat(b, linear(1.0f), 8.0f), 2.0f);
    // This spec has a start value, so a new slot would return 3 * 0.125 = 0.375. Getting 3 proves
    // that a still owns its vector slot.
    EXPECT_EQ(TlnGui::TweenVec2(a, linear(1.0f), ImVec2(3, 3)).x, 3.0f);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 3);
}

TEST_F(Motion, VectorAndColourTweens)
{
    frames(1);
    ImVec2 p = TlnGui::TweenVec2(1, linear(1.0f), ImVec2(8.0f, -8.0f));
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, -1.0f);
    ImVec4 q = TlnGui::TweenVec4(2, linear(0.25f), ImVec4(4, 4, 4, 4));
    EXPECT_FLOAT_EQ(q.w, 2.0f);

    // Mixed in linear light; an all-zero start fades the target in.
    TlnGui::TweenSpec spec = linear(0.25f);
    spec.mix_space = TlnGui::ColorMixLinear;
    // One 0.125 s frame is half of the 0.25 s run. The colour channels already stand at the target
    // and only alpha is halfway, so the fade does not pass through dark shades.
    ImVec4 c = TlnGui::TweenColorWithSpec(3, spec, ImVec4(0.2f, 0.6f, 1.0f, 1.0f));
    EXPECT_NEAR(c.x, 0.2f, 1e-5f);
    EXPECT_NEAR(c.z, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(c.w, 0.5f);
    // From black to white, halfway in linear light is lighter than in sRGB.
    spec.start[3] = 1.0f;
    ImVec4 g = TlnGui::TweenColorWithSpec(4, spec, ImVec4(1, 1, 1, 1));
    ImVec4 expected = TlnGui::MixColors(ImVec4(0, 0, 0, 1), ImVec4(1, 1, 1, 1), 1, 0.5f);
    EXPECT_FLOAT_EQ(g.x, expected.x);
    EXPECT_GT(g.x, 0.7f);
    // Results are clamped into [0, 1].
    spec = linear(0.25f, false);
    ImVec4 over = TlnGui::TweenColorWithSpec(5, spec, ImVec4(2, -1, 0.5f, 3));
    EXPECT_EQ(over.x, 1.0f);
    EXPECT_EQ(over.y, 0.0f);
    EXPECT_EQ(over.w, 1.0f);
}

// The third argument is the resting colour. It serves as the start when the target first moves
// away, and a widget that sits at it needs no slot, so idle widgets cost no memory. The first
// hovered call is halfway in time: 0.2 + 0.4 * 0.875 = 0.55 with cubic ease-out.
TEST_F(Motion, WidgetColourKeepsASlotOnlyWhileAwayFromItsBase)
{
    const ImVec4 base(0.2f, 0.2f, 0.2f, 1.0f), hovered(0.6f, 0.6f, 0.6f, 1.0f);
    frames(1);
    EXPECT_EQ(TlnGui::TweenColor(1, base, base, 0.25f).x, 0.2f);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 0);
    EXPECT_FLOAT_EQ(TlnGui::TweenColor(1, hovered, base, 0.25f).x,
                    0.2f + 0.4f * TlnGui::Ease(TlnGui::EasingCubicOut, 0.5f));
    frames(1);
    EXPECT_FLOAT_EQ(TlnGui::TweenColor(1, hovered, base, 0.25f).x, 0.6f);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 1);
    // The way back takes two frames of 0.125 s. Once the colour is at its base again the slot is
    // released at once, without waiting for expiry.
    for (int i = 0; i < 2; ++i) {
        frames(1);
        TlnGui::TweenColor(1, base, base, 0.25f);
    }
    EXPECT_EQ(TlnGui::CountActiveTweens(), 0);
    EXPECT_EQ(TlnGui::TweenColor(1, hovered, base, 0.0f).x, 0.6f);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 0);
}

// The third argument is the target and the fourth the resting value, which is also where the run
// starts. A slot exists only while the two differ or the value is still returning.
TEST_F(Motion, FromToTweenLeavesOnceSettled)
{
    frames(1);
    EXPECT_EQ(TlnGui::TweenFloatFromTo(1, TlnGui::EasingLinear, 0.0f, 0.0f, 0.25f), 0.0f);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 0);
    EXPECT_FLOAT_EQ(TlnGui::TweenFloatFromTo(1, TlnGui::EasingLinear, 1.0f, 0.0f, 0.25f), 0.5f);
    frames(1);
    EXPECT_FLOAT_EQ(TlnGui::TweenFloatFromTo(1, TlnGui::EasingLinear, 1.0f, 0.0f, 0.25f), 1.0f);
    for (int i = 0; i < 2; ++i) {
        frames(1);
        TlnGui::TweenFloatFromTo(1, TlnGui::EasingLinear, 0.0f, 0.0f, 0.25f);
    }
    EXPECT_EQ(TlnGui::CountActiveTweens(), 0);
    // A negative duration jumps to the target and keeps no slot, even though the target is away
    // from the resting value.
    EXPECT_EQ(TlnGui::TweenFloatFromTo(2, TlnGui::EasingLinear, 1.0f, 0.0f, -1.0f), 1.0f);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 0);
}

// The spec has no start value, yet showing begins at alpha 0 and reaches 0.5 after half of its
// 0.25 s. While hiding, draw stays true until alpha is 0, so the caller keeps drawing the fade;
// after that the slot is freed.
TEST_F(Motion, VisibilityFadesInAndOutThenLetsGo)
{
    frames(1);
    TlnGui::Visibility v = TlnGui::TweenVisibility(1, false, linear(0.25f, false));
    EXPECT_FALSE(v.draw);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 0);
    v = TlnGui::TweenVisibility(1, true, linear(0.25f, false));
    EXPECT_TRUE(v.draw);
    EXPECT_FLOAT_EQ(v.alpha, 0.5f);
    frames(1);
    EXPECT_EQ(TlnGui::TweenVisibility(1, true, linear(0.25f, false)).alpha, 1.0f);
    frames(1);
    v = TlnGui::TweenVisibility(1, false, linear(0.25f, false));
    EXPECT_TRUE(v.draw);
    EXPECT_FLOAT_EQ(v.alpha, 0.5f);
    frames(1);
    v = TlnGui::TweenVisibility(1, false, linear(0.25f, false));
    EXPECT_FALSE(v.draw);
    EXPECT_EQ(v.alpha, 0.0f);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 0);
}

// The first call starts the counter at 0 without adding that frame; later frames add rate * frame
// time, 2 * 0.125 = 0.25. A stopped counter holds its value, and the third argument sets it back
// to 0.
TEST_F(Motion, CounterRunsOnlyWhileRunning)
{
    frames(1);
    EXPECT_EQ(TlnGui::TweenCounter(1, true, false, 2.0f), 0.0f);
    EXPECT_TRUE(TlnGui::IsAnimating());
    frames(1);
    EXPECT_EQ(TlnGui::TweenCounter(1, true, false, 2.0f), 0.25f);
    EXPECT_EQ(TlnGui::TweenCounter(1, true, false, 2.0f), 0.25f);
    frames(1);
    EXPECT_EQ(TlnGui::TweenCounter(1, false, false, 2.0f), 0.25f);
    frames(1);
    EXPECT_EQ(TlnGui::TweenCounter(1, false, true, 2.0f), 0.0f);
}

// The phase is the fractional part of clock / period + offset: 0.75 + 0.5 gives 0.25. A zero or
// NaN period gives 0. Mode 2 of LoopEase runs there and back, so phase 0.75 is halfway down again,
// at 0.5.
TEST_F(Motion, LoopPhases)
{
    frames(6); // the clock at 0.75 s
    EXPECT_FLOAT_EQ(TlnGui::LoopPhase(true, 1.0f, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(TlnGui::LoopPhase(false, 0.5f, 0.0f), 0.5f);
    EXPECT_EQ(TlnGui::LoopPhase(true, 0.0f, 0.5f), 0.0f);
    EXPECT_EQ(TlnGui::LoopPhase(true, nan_f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(TlnGui::LoopEase(0, TlnGui::EasingLinear, true, 1.0f), 0.75f);
    EXPECT_FLOAT_EQ(TlnGui::LoopEase(2, TlnGui::EasingLinear, true, 1.0f), 0.5f);
    TlnGui::GetMotionSettings()->reduced_motion = true;
    // With the first argument true, reduced motion takes the clock out and leaves the offset: 1.25
    // gives 0.25, where a running clock would give 0. With false the loop keeps running.
    EXPECT_FLOAT_EQ(TlnGui::LoopPhase(true, 1.0f, 1.25f), 0.25f);
    EXPECT_FLOAT_EQ(TlnGui::LoopPhase(false, 1.0f, 0.0f), 0.75f);
    EXPECT_EQ(TlnGui::LoopEase(0, TlnGui::EasingLinear, true, 1.0f), 0.0f);
}

TEST_F(Motion, KeyframesHoldLoopAndPingPong)
{
    const TlnGui::Keyframe keys[] = {{0.0f, 0.0f, TlnGui::EasingLinear},
                                     {1.0f, 10.0f, TlnGui::EasingLinear}};
    struct Case {
        int loop;
        float t;
        float value;
    };
    const Case cases[] = {
        {0, -1.0f, 0.0f}, {0, 0.25f, 2.5f}, {0, 1.5f, 10.0f}, {1, 1.25f, 2.5f},
        {2, 0.5f, 5.0f},  {2, 1.5f, 5.0f},  {2, 1.75f, 2.5f}, {2, 2.25f, 2.5f},
        {2, nan_f, 0.0f}, {0, inf_f, 10.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TlnGui::EvalKeyframes(keys, 2, c.loop, c.t), c.value)
            << "loop " << c.loop << " t " << c.t;
    EXPECT_EQ(TlnGui::EvalKeyframes(nullptr, 2, 0, 0.5f), 0.0f);
    EXPECT_EQ(TlnGui::EvalKeyframes(keys, 1, 0, 0.5f), 0.0f);
    const TlnGui::Keyframe eased[] = {{0.0f, 0.0f, TlnGui::EasingCubicOut},
                                      {1.0f, 1.0f, TlnGui::EasingLinear},
                                      {1.0f, 5.0f, TlnGui::EasingLinear}};
    // The easing of the key that opens a segment shapes it: cubic ease-out at 0.5 is 1 - 0.125 =
    // 0.875. Where two keys share a time, the later one wins, which allows a sudden jump to 5.
    EXPECT_FLOAT_EQ(TlnGui::EvalKeyframes(eased, 3, 0, 0.5f), 0.875f);
    EXPECT_FLOAT_EQ(TlnGui::EvalKeyframes(eased, 3, 0, 1.0f), 5.0f);
}

// An id that has not been played yet counts as playing, as long as there are keys. The first call
// shows time 0, so the last key comes with the ninth call, and the value then holds.
TEST_F(Motion, PlayedKeyframesStopAfterTheLastKeyWithoutLoop)
{
    const TlnGui::Keyframe keys[] = {{0.0f, 0.0f, TlnGui::EasingLinear},
                                     {1.0f, 10.0f, TlnGui::EasingLinear}};
    EXPECT_TRUE(TlnGui::IsKeyframesPlaying(1, keys, 2));
    EXPECT_FALSE(TlnGui::IsKeyframesPlaying(1, keys, 0));
    const float played[] = {0.0f, 1.25f, 2.5f, 3.75f, 5.0f, 6.25f, 7.5f, 8.75f, 10.0f, 10.0f, 10.0f};
    for (float expected : played) {
        frames(1);
        EXPECT_FLOAT_EQ(TlnGui::PlayKeyframes(1, keys, 2, true, 0), expected);
    }
    EXPECT_FALSE(TlnGui::IsKeyframesPlaying(1, keys, 2));
    // Looping there and back: 2 s for a round.
    for (int i = 0; i < 12; ++i) {
        frames(1);
        TlnGui::PlayKeyframes(2, keys, 2, true, 2);
    }
    // The first of the twelve calls was at time 0, so the clock stands at 11 * 0.125 = 1.375 s,
    // and this call in the same frame does not advance it. On the way back that is 2 - 1.375 =
    // 0.625 of the track.
    EXPECT_FLOAT_EQ(TlnGui::PlayKeyframes(2, keys, 2, true, 2), 6.25f); // 1.375 s
}

TEST_F(Motion, AnimatingFlagCoversThisFrameAndTheLast)
{
    frames(1);
    TlnGui::TweenFloat(1, linear(0.125f), 1.0f);
    EXPECT_FALSE(TlnGui::IsAnimating()); // done in one frame
    // A caller can raise the flag itself for motion that has no tween. It still holds in the next
    // frame and is gone in the one after.
    TlnGui::MarkAnimating();
    frames(1);
    EXPECT_TRUE(TlnGui::IsAnimating());
    frames(1);
    EXPECT_FALSE(TlnGui::IsAnimating());
}

// The hint alone changes nothing; it is copied into reduced_motion only while follow_system is
// set. A value written by hand then lasts until the next reading, eight frames of 0.125 s after
// the last.
TEST_F(Motion, ReducedMotionFollowsTheSystemHintWhenAsked)
{
    TlnGui::SetSystemReducedMotion(1);
    frames(1);
    EXPECT_FALSE(TlnGui::GetMotionSettings()->reduced_motion);
    EXPECT_TRUE(TlnGui::GetSystemReducedMotion());
    TlnGui::GetMotionSettings()->follow_system = true;
    frames(1);
    EXPECT_TRUE(TlnGui::GetMotionSettings()->reduced_motion);
    // Re-read every second, or at once when the hint changes.
    TlnGui::GetMotionSettings()->reduced_motion = false;
    frames(1);
    EXPECT_FALSE(TlnGui::GetMotionSettings()->reduced_motion);
    frames(7);
    EXPECT_TRUE(TlnGui::GetMotionSettings()->reduced_motion);
    TlnGui::SetSystemReducedMotion(0);
    frames(1);
    EXPECT_FALSE(TlnGui::GetMotionSettings()->reduced_motion);
}

TEST_F(Motion, TheSystemHintIsReReadOnTheFrameItsSecondIsUp)
{
    // Sixty frames of 1/60 s make a second, though their float sum falls a
    // hair short of it.
    TlnGui::SetMotionDeltaTimeOverride(1.0f / 60.0f);
    TlnGui::SetSystemReducedMotion(1);
    TlnGui::GetMotionSettings()->follow_system = true;
    frames(1);
    ASSERT_TRUE(TlnGui::GetMotionSettings()->reduced_motion);
    TlnGui::GetMotionSettings()->reduced_motion = false;
    // The first frame read the hint, so these 59 stay within the second and the next one completes
    // it. Comparing the bare float sum with 1 would put the reading off to the 61st frame.
    frames(59);
    EXPECT_FALSE(TlnGui::GetMotionSettings()->reduced_motion);
    frames(1);
    EXPECT_TRUE(TlnGui::GetMotionSettings()->reduced_motion);
}

TEST_F(Motion, AnotherGuiContextStartsFromNothing)
{
    frames(1);
    TlnGui::TweenFloat(1, linear(1.0f), 1.0f);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 1);
    ImGuiContext* other = ImGui::CreateContext();
    ImGui::SetCurrentContext(other);
    frames(1);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 0);
    EXPECT_EQ(TlnGui::GetTweenPoolSize(), 0);
    // The first context's clock had also reached 0.125; a shared clock would now show 0.25.
    EXPECT_DOUBLE_EQ(TlnGui::GetAnimationTime(), 0.125);
    ImGui::DestroyContext(other);
    // Destroying the current context leaves none current, and TearDown still calls the library and
    // expects the fixture's own.
    ImGui::SetCurrentContext(context);
}

TEST_F(Motion, BadNumbersSpoilNoOtherSlot)
{
    frames(1);
    TlnGui::TweenFloat(1, linear(1.0f), 1.0f);
    TlnGui::TweenFloat(2, linear(1.0f), 1.0f);
    frames(1);
    EXPECT_TRUE(std::isnan(TlnGui::TweenFloat(1, linear(1.0f), nan_f)));
    EXPECT_FLOAT_EQ(TlnGui::TweenFloat(2, linear(1.0f), 1.0f), 0.25f);
    // A good target again: the spoilt slot restarts from it.
    frames(1);
    // The slot already exists, so its start value is not used again: the result is the target 3
    // and not 3 * 0.125.
    EXPECT_EQ(TlnGui::TweenFloat(1, linear(1.0f), 3.0f), 3.0f);
    // NaN and infinite durations jump; a NaN delay is no delay.
    TlnGui::TweenSpec odd = linear(nan_f);
    EXPECT_EQ(TlnGui::TweenFloat(3, odd, 1.0f), 1.0f);
    odd.duration = inf_f;
    EXPECT_EQ(TlnGui::TweenFloat(4, odd, 1.0f), 1.0f);
    odd = linear(1.0f);
    odd.delay = nan_f;
    EXPECT_FLOAT_EQ(TlnGui::TweenFloat(5, odd, 1.0f), 0.125f);
    // A spring with a NaN target spoils only itself.
    TlnGui::SpringSpec spring;
    spring.has_start = true;
    TlnGui::SpringFloat(6, spring, nan_f);
    EXPECT_FLOAT_EQ(TlnGui::TweenFloat(7, linear(1.0f), 1.0f), 0.125f);
    // Frame times that are not numbers count as none.
    for (float dt : {nan_f, inf_f, -inf_f}) {
        double clock = TlnGui::GetAnimationTime();
        TlnGui::SetMotionDeltaTimeOverride(dt);
        // Both sources of frame time get the bad value, because a negative override such as -inf
        // makes the library read ImGui's DeltaTime instead. A single NaN added to the clock would
        // stay in it for good.
        ImGui::GetIO().DeltaTime = dt;
        frames(1);
        EXPECT_EQ(TlnGui::GetMotionDeltaTime(), 0.0f) << dt;
        EXPECT_EQ(TlnGui::GetAnimationTime(), clock) << dt;
    }
    TlnGui::SetMotionDeltaTimeOverride(-1.0f);
    ImGui::GetIO().DeltaTime = 0.25f;
    frames(1);
    EXPECT_EQ(TlnGui::GetMotionDeltaTime(), 0.25f); // the GUI's own frame time
    TlnGui::GetMotionSettings()->time_scale = nan_f;
    frames(1);
    EXPECT_EQ(TlnGui::GetMotionDeltaTime(), 0.0f);
}

TEST_F(Motion, HundredThousandIdsInOneFrameGrowThePoolsAndExpire)
{
    frames(1);
    for (ImGuiID i = 0; i < 100000; ++i) {
        // A CRC gives distinct results for distinct four-byte inputs, so the ids are scattered but
        // do not collide, and the count below can be exact.
        ImGuiID id = ImHashData(&i, sizeof i, 0x4D4F5456);
        if (i % 2)
            TlnGui::TweenFloat(id, linear(1.0f), 1.0f);
        else
            TlnGui::TweenVec2(id, linear(1.0f), ImVec2(1, 1));
    }
    EXPECT_EQ(TlnGui::CountActiveTweens(), 100000);
    EXPECT_GE(TlnGui::GetTweenPoolSize(), 100000);
    frames(60);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 0);
    // Freed slots come back before the pools grow.
    int pool = TlnGui::GetTweenPoolSize();
    // A thousand scalar tweens fit easily into the 50000 scalar slots freed above, so the pool
    // must not grow. Adding 1 avoids id 0, which ImGui treats as no id.
    for (ImGuiID i = 0; i < 1000; ++i) TlnGui::TweenFloat(i + 1, linear(1.0f), 1.0f);
    EXPECT_EQ(TlnGui::GetTweenPoolSize(), pool);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 1000);
}

} // namespace
