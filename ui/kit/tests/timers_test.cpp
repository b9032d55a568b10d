// The UI clock and the named timed effects, on set times.
#include "ui/kit/timers.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>

#include "gui/easing.h"
#include "gui/motion.h"

namespace {

// Named timers and motion tweens are global, so each test empties them on the way in and out and
// gets a context of its own. The clock starts at 100.0, and most times below read as offsets from
// that.
class Timers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx = ImGui::CreateContext();
        // The windows of these frames are the test's own: no settings file.
        ImGui::GetIO().IniFilename = nullptr;
        TlnGui::ShutdownMotion();
        tln::ui::forget_timers("");
        tln::ui::set_time(100.0);
    }
    void TearDown() override
    {
        tln::ui::forget_timers("");
        TlnGui::ShutdownMotion();
        ImGui::DestroyContext(ctx);
    }
    // A new motion frame, so the animating flag tells of this query alone.
    static bool animating_after(const std::function<void()>& query)
    {
        // Nothing is queried between the two updates, so a whole motion frame without effects lies
        // before the one being measured.
        TlnGui::UpdateMotion();
        TlnGui::UpdateMotion();
        query();
        return TlnGui::IsAnimating();
    }
    ImGuiContext* ctx = nullptr;
};

TEST_F(Timers, FadeProgressStartsAtTheFirstQuery)
{
    EXPECT_EQ(tln::ui::fade_progress("lobby.panel", 0.5f), 0.0f);
    tln::ui::set_time(100.25);
    // Half of the 0.5 s has passed, and cubic ease-out gives 1 - (1 - 0.5)^3 = 0.875. The next
    // check ties that number to the shared easing function.
    EXPECT_FLOAT_EQ(tln::ui::fade_progress("lobby.panel", 0.5f), 0.875f);
    EXPECT_FLOAT_EQ(TlnGui::Ease(TlnGui::EasingCubicOut, 0.5f), 0.875f);
    EXPECT_TRUE(animating_after([] { tln::ui::fade_progress("lobby.panel", 0.5f); }));
    tln::ui::set_time(100.5);
    EXPECT_EQ(tln::ui::fade_progress("lobby.panel", 0.5f), 1.0f);
    tln::ui::set_time(107.0);
    EXPECT_EQ(tln::ui::fade_progress("lobby.panel", 0.5f), 1.0f);
    // A finished effect must leave the flag down even while it is still being queried.
    EXPECT_FALSE(animating_after([] { tln::ui::fade_progress("lobby.panel", 0.5f); }));
}

TEST_F(Timers, DelayedAndZeroLengthEffects)
{
    struct Case {
        double at;
        float expected;
    } delayed[] = {{0.0, 0.0f}, {0.1, 0.0f}, {0.2, 0.0f}, {0.5, 1.0f}, {0.9, 1.0f}};
    // The first row starts the effect at 100.0. With a delay of 0.2 and a length of 0.3 it stays
    // at 0 up to 100.2 and is done at 100.5.
    for (const Case& c : delayed) {
        tln::ui::set_time(100.0 + c.at);
        EXPECT_FLOAT_EQ(tln::ui::fade_progress("room.list", 0.3f, 0.2f), c.expected) << c.at;
    }
    // The clock steps back from 100.9, so progress has to be worked out from the start time again
    // and not stay latched at 1.
    tln::ui::set_time(100.35);
    const float mid = tln::ui::fade_progress("room.list", 0.3f, 0.2f);
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 1.0f);

    tln::ui::set_time(200.0);
    // Even with no length, the query that starts an effect returns 0; the next later time returns
    // 1.
    EXPECT_EQ(tln::ui::fade_progress("shop.none", 0.0f), 0.0f);
    tln::ui::set_time(200.01);
    EXPECT_EQ(tln::ui::fade_progress("shop.none", 0.0f), 1.0f);
    EXPECT_EQ(tln::ui::fade_progress("shop.nan", std::nanf("")), 0.0f);
}

TEST_F(Timers, ForgettingAPrefix)
{
    for (const char* name : {"lobby", "lobby.panel", "lob", "Lobby.panel", "lobbyist", "room"})
        tln::ui::fade_progress(name, 1.0f);
    tln::ui::set_time(101.0);
    tln::ui::forget_timers("lobby");
    // Matching goes by leading characters and respects case: "lobby", "lobby.panel" and "lobbyist"
    // go, while "lob", "Lobby.panel" and "room" stay.
    EXPECT_EQ(tln::ui::timer_count(), 3u);
    // Forgotten effects start again now; kept ones are done.
    EXPECT_EQ(tln::ui::fade_progress("lobby.panel", 1.0f), 0.0f);
    EXPECT_EQ(tln::ui::fade_progress("lob", 1.0f), 1.0f);
    EXPECT_EQ(tln::ui::fade_progress("Lobby.panel", 1.0f), 1.0f);
    EXPECT_EQ(tln::ui::fade_progress("room", 1.0f), 1.0f);
    tln::ui::forget_timers(nullptr);
    // A null prefix forgets nothing: the three kept timers plus the restarted "lobby.panel" make
    // four.
    EXPECT_EQ(tln::ui::timer_count(), 4u);
}

TEST_F(Timers, SlideOffset)
{
    EXPECT_FLOAT_EQ(tln::ui::slide_offset("channels.panel", 40.0f, 0.3f, 0.0f), 40.0f);
    // Half way, the eased progress is 0.875, which leaves 40 * 0.125 = 5 units of the slide.
    tln::ui::set_time(100.15);
    const float mid = tln::ui::slide_offset("channels.panel", 40.0f, 0.3f, 0.0f);
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 40.0f * 0.5f); // CubicOut: most of the way at half time
    tln::ui::set_time(100.3);
    EXPECT_FLOAT_EQ(tln::ui::slide_offset("channels.panel", 40.0f, 0.3f, 0.0f), 0.0f);
}

TEST_F(Timers, PulseTwiceASecondBetweenItsFloorAndOne)
{
    struct Case {
        double at;
        float expected;
    } cases[] = {{0.0, 0.7f}, {0.125, 1.0f}, {0.375, 0.4f}, {0.625, 1.0f}, {0.875, 0.4f}};
    // The values follow a sine around the middle of 0.4 and 1.0: 0.7 + 0.3 * sin(2 pi * 2 * t). At
    // 0.125 the sine is 1 and at 0.375 it is -1; 0.625 and 0.875 repeat them one 0.5 s period
    // later.
    for (const Case& c : cases) {
        tln::ui::set_time(c.at);
        EXPECT_NEAR(tln::ui::pulse(2.0f, 0.4f), c.expected, 1e-4f) << c.at;
    }
    EXPECT_TRUE(animating_after([] { tln::ui::pulse(2.0f, 0.4f); }));
}

TEST_F(Timers, TweensAreKeyedByTheNameInTheCurrentIdScope)
{
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(100, 100);
    io.DeltaTime = 0.1f;
    // With this flag ImGui builds font glyphs on demand, so NewFrame needs no atlas prepared by a
    // renderer.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.Fonts->AddFontDefault();
    float a = 0, b = 0;
    for (int frame = 0; frame < 3; ++frame) {
        ImGui::NewFrame();
        TlnGui::UpdateMotion();
        ImGui::Begin("A");
        // Both windows use the name "bar" with different targets; a shared key would make them
        // pull on one value. The target moves to 10 in the second frame, and the remaining frames
        // are too short for a 0.4 s tween to arrive.
        a = tln::ui::tween("bar", frame == 0 ? 0.0f : 10.0f, 0.4f);
        ImGui::End();
        ImGui::Begin("B");
        b = tln::ui::tween("bar", 0.0f, 0.4f);
        ImGui::End();
        ImGui::Render();
    }
    EXPECT_GT(a, 0.0f);
    EXPECT_LT(a, 10.0f);
    EXPECT_EQ(b, 0.0f);
}

} // namespace
