// Frame pacing and the effects level, stepped through UpdateMotion with set
// frame times; only the wait reads the clock.
#include "gui/frame_pacing.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "gui/motion.h"

namespace {

class FramePacing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr; // no settings file in the working folder
        *TlnGui::GetFramePacingSettings() = TlnGui::FramePacingSettings{};
        TlnGui::ResetFramePacing();
        TlnGui::ShutdownMotion();
    }
    void TearDown() override
    {
        TlnGui::SetMotionDeltaTimeOverride(-1.0f);
        *TlnGui::GetFramePacingSettings() = TlnGui::FramePacingSettings{};
        TlnGui::ResetFramePacing();
        TlnGui::ShutdownMotion();
        ImGui::DestroyContext(ctx);
    }
    // Frames of `ms` milliseconds for `seconds`.
    static void run(float ms, float seconds)
    {
        TlnGui::SetMotionDeltaTimeOverride(ms / 1000.0f);
        const int n = (int)(seconds * 1000.0f / ms + 0.5f);
        for (int i = 0; i < n; ++i) TlnGui::UpdateMotion();
    }
    ImGuiContext* ctx = nullptr;
};

TEST_F(FramePacing, SlowFramesRaiseTheLevelEachSecondUpToTwo)
{
    run(30, 0.99f);
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 0);
    run(30, 0.06f);
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 1);
    run(30, 1.0f);
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 2);
    run(30, 5.0f);
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 2);
}

TEST_F(FramePacing, FastFramesLowerTheLevelAfterThreeSeconds)
{
    run(30, 2.1f);
    ASSERT_EQ(TlnGui::GetEffectsQuality(), 2);
    // 10 ms is below 0.6 x 20 ms. The smoothed time falls under 12 ms after
    // about 0.56 s (20 x 0.96^n < 2), and three seconds later the level drops.
    run(10, 3.4f);
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 2);
    run(10, 0.4f);
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 1);
    // Between 12 and 20 ms nothing moves.
    run(15, 10.0f);
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 1);
}

TEST_F(FramePacing, ASecondOrThreeOfFramesIsCountedWhole)
{
    // Frames whose float sum falls just short of the time: 40 of 25 ms and
    // 300 of 10 ms. The level moves on the last frame, not one later.
    TlnGui::FramePacingSettings* s = TlnGui::GetFramePacingSettings();
    TlnGui::SetMotionDeltaTimeOverride(0.025f);
    for (int i = 0; i < 39; ++i) TlnGui::UpdateMotion();
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 0);
    TlnGui::UpdateMotion();
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 1);

    // Level 1 with the smoothed time unset, then fast frames from the first.
    TlnGui::ResetFramePacing();
    s->adaptive_quality = false;
    s->minimum_level = 1;
    TlnGui::UpdateMotion();
    ASSERT_EQ(TlnGui::GetEffectsQuality(), 1);
    s->adaptive_quality = true;
    s->minimum_level = 0;
    TlnGui::SetMotionDeltaTimeOverride(0.01f);
    for (int i = 0; i < 299; ++i) TlnGui::UpdateMotion();
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 1);
    TlnGui::UpdateMotion();
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 0);
}

TEST_F(FramePacing, AReportedStallIsIgnoredAndTheMinimumHolds)
{
    TlnGui::SetMotionDeltaTimeOverride(0.01f);
    for (int i = 0; i < 300; ++i) {
        TlnGui::ReportFrameTime(0.8f); // above half a second: no sample
        TlnGui::UpdateMotion();
    }
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 0);
    EXPECT_FLOAT_EQ(TlnGui::GetFramePacingSettings()->reported_frame_time, -1.0f);
    // Reported 30 ms frames count as slow even when the GUI's own are fast.
    for (int i = 0; i < 110; ++i) {
        TlnGui::ReportFrameTime(0.03f);
        TlnGui::UpdateMotion();
    }
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 1);
    TlnGui::GetFramePacingSettings()->minimum_level = 2;
    run(10, 0.01f);
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 2);
    run(10, 10.0f);
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 2);
    TlnGui::GetFramePacingSettings()->adaptive_quality = false;
    TlnGui::GetFramePacingSettings()->minimum_level = 1;
    run(30, 3.0f);
    EXPECT_EQ(TlnGui::GetEffectsQuality(), 1);
}

TEST_F(FramePacing, WaitsCapWhileTheUserInteracts)
{
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(100, 100);
    io.DeltaTime = 0.01f;
    io.Fonts->AddFontDefault();
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    auto frame = [] {
        ImGui::NewFrame();
        ImGui::Render();
        TlnGui::UpdateMotion();
    };
    frame();
    EXPECT_NEAR(TlnGui::GetFrameWaitTime(false), 1.0f, 0.01f);
    EXPECT_NEAR(TlnGui::GetNextFrameWaitTime(false), 1.0f, 0.01f);
    io.AddMouseButtonEvent(0, true);
    frame();
    EXPECT_NEAR(TlnGui::GetFrameWaitTime(false), 1.0f / 30.0f, 0.005f);
    io.AddMouseButtonEvent(0, false);
    frame();
    EXPECT_NEAR(TlnGui::GetFrameWaitTime(false), 1.0f, 0.01f);
}

TEST_F(FramePacing, EachKindOfInteractionHasItsOwnCap)
{
    // Text input 0.25 s, a hovered item 0.1 s, a mouse button 1/30 s; the
    // smallest of those that hold wins.
    struct Case {
        const char* what;
        bool typing;
        bool hovering;
        int button; // -1 none
        float cap;
    } cases[] = {
        {"typing", true, false, -1, 0.25f},
        {"hovering", false, true, -1, 0.1f},
        {"typing over a hovered item", true, true, -1, 0.1f},
        {"the fifth mouse button", false, false, 4, 1.0f / 30.0f},
        {"typing with a button down", true, false, 1, 1.0f / 30.0f},
    };
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(400, 300);
    io.DeltaTime = 0.01f;
    io.IniFilename = nullptr;
    io.Fonts->AddFontDefault();
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    static char text[32] = "";
    for (const Case& c : cases) {
        io.AddMousePosEvent(c.hovering ? 60.0f : 350.0f, c.hovering ? 35.0f : 280.0f);
        if (c.button >= 0) io.AddMouseButtonEvent(c.button, true);
        for (int i = 0; i < 3; ++i) {
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(10, 10));
            ImGui::SetNextWindowSize(ImVec2(200, 100));
            ImGui::Begin("Caps", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
            ImGui::Button("Hover me", ImVec2(150, 20)); // spans (18..168, 18..38)
            if (c.typing && i == 0) ImGui::SetKeyboardFocusHere();
            ImGui::InputText("##field", text, sizeof text);
            if (!c.typing) ImGui::ClearActiveID();
            ImGui::End();
            ImGui::Render();
            TlnGui::UpdateMotion();
        }
        ASSERT_EQ(io.WantTextInput, c.typing) << c.what;
        ASSERT_EQ(ImGui::IsAnyItemHovered(), c.hovering) << c.what;
        EXPECT_NEAR(TlnGui::GetFrameWaitTime(false), c.cap, 0.005f) << c.what;
        if (c.button >= 0) io.AddMouseButtonEvent(c.button, false);
    }
}

TEST_F(FramePacing, IdleThrottling)
{
    struct Case {
        int mode;
        int low_power;
        bool focus_lost;
        bool throttled;
    } cases[] = {
        {0, -1, false, false}, {0, 1, false, true}, {0, 0, true, true},
        {1, 1, true, false},   {2, -1, false, true},
    };
    for (const Case& c : cases) {
        *TlnGui::GetFramePacingSettings() = TlnGui::FramePacingSettings{};
        TlnGui::GetFramePacingSettings()->mode = c.mode;
        TlnGui::SetSystemLowPower(c.low_power);
        ImGui::GetIO().AppFocusLost = c.focus_lost;
        run(10, 0.01f);
        EXPECT_EQ(TlnGui::ShouldThrottleFrames(), c.throttled) << c.mode << " " << c.low_power;
        EXPECT_EQ(TlnGui::GetSystemLowPower(), c.low_power > 0);
        const float wait = TlnGui::GetFrameWaitTime(true);
        if (c.throttled)
            EXPECT_NEAR(wait, 1.0f / 20.0f, 0.005f);
        else
            EXPECT_EQ(wait, 0.0f);
    }
    // An idle rate below 1 counts as 1.
    TlnGui::GetFramePacingSettings()->mode = 2;
    TlnGui::GetFramePacingSettings()->idle_rate = 0.0f;
    run(10, 0.01f);
    EXPECT_NEAR(TlnGui::GetFrameWaitTime(true), 1.0f, 0.01f);
}

TEST_F(FramePacing, TheLowPowerHintIsReReadEveryTwoSeconds)
{
    TlnGui::SetSystemLowPower(1);
    run(10, 0.01f);
    EXPECT_TRUE(TlnGui::ShouldThrottleFrames());
    TlnGui::GetFramePacingSettings()->low_power_hint = 0; // changed behind the setter's back
    run(10, 0.5f);
    EXPECT_TRUE(TlnGui::ShouldThrottleFrames());
    run(10, 2.0f);
    EXPECT_FALSE(TlnGui::ShouldThrottleFrames());
}

TEST_F(FramePacing, TheLowPowerHintIsReReadOnTheFrameTwoSecondsAreUp)
{
    // 200 frames of 10 ms, whose float times leave the countdown a hair
    // above 0, and 120 of 1/60 s.
    for (float step : {0.01f, 1.0f / 60.0f}) {
        TlnGui::ResetFramePacing();
        TlnGui::SetSystemLowPower(1);
        TlnGui::SetMotionDeltaTimeOverride(step);
        TlnGui::UpdateMotion(); // the countdown starts
        TlnGui::GetFramePacingSettings()->low_power_hint = 0;
        const int frames = (int)(2.0f / step + 0.5f);
        for (int i = 0; i < frames - 1; ++i) TlnGui::UpdateMotion();
        EXPECT_TRUE(TlnGui::ShouldThrottleFrames()) << step;
        TlnGui::UpdateMotion();
        EXPECT_FALSE(TlnGui::ShouldThrottleFrames()) << step;
    }
}

} // namespace
