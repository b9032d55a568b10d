// The boot page's way out and the credits table, on a bare application in
// GUI frames without a backend.
#include <imgui.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/ui_state.h"
#include "ui/kit/text.h"
#include "ui/menus/boot.h"

namespace {

// Draws the boot page and the credits in ImGui frames on a simulated clock. Each test has its own
// ImGui context, and time moves only when a test passes a new moment to a frame helper, which
// stores it in the application before drawing. The credits fixture builds on the boot one and adds
// the step since the last frame and an optional key press. Results are read back from the
// application's screen and UI state, or from a record of the drawn texts.
struct BootFrames : testing::Test {
    ImGuiContext* context = nullptr;
    void SetUp() override
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Without a file name ImGui neither reads nor writes saved window settings, so no run can
        // influence the next.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1600, 900);
        io.DeltaTime = 1.0f / 60.0f;
        // Lets NewFrame go ahead without a renderer having built the font texture first.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    }
    void TearDown() override { ImGui::DestroyContext(context); }
    void frame(tln::App& app, double now)
    {
        app.frame_time = now;
        ImGui::NewFrame();
        tln::boot_page(app);
        ImGui::Render();
    }
};

TEST_F(BootFrames, LeavesForTheServerListOnceReadyAndShownForMoreThanASecond)
{
    struct Case {
        bool loaded, sheets;
        double shown;
        bool leaves;
    } cases[] = {
        {true, true, 0.0, false},  {true, true, 0.5, false}, {true, true, 1.0, false},
        {true, true, 1.05, true},  {false, true, 5.0, false}, {true, false, 5.0, false},
    };
    // A new App for each row, as a row that leaves the boot page changes the screen. The limit is
    // strict: shown for exactly 1.0 s it stays, at 1.05 s it leaves, and 5 s do not help while
    // either flag is false.
    for (const Case& c : cases) {
        tln::App app;
        app.screen_entered = 100.0;
        app.loaded = c.loaded;
        app.sheets_uploaded = c.sheets;
        frame(app, 100.0 + c.shown);
        SCOPED_TRACE(testing::Message() << c.loaded << c.sheets << " " << c.shown);
        EXPECT_EQ(app.screen, c.leaves ? tln::Screen::servers : tln::Screen::boot);
    }
}

struct CreditsFrames : BootFrames {
    void credits(tln::App& app, double now, ImGuiKey key = ImGuiKey_None)
    {
        // The step must be taken before frame_time is overwritten, or it would always be 0.
        app.dt = float(now - app.frame_time);
        app.frame_time = now;
        if (key != ImGuiKey_None) ImGui::GetIO().AddKeyEvent(key, true);
        ImGui::NewFrame();
        tln::credits_modal(app);
        ImGui::Render();
        // The release is only queued here and takes effect in the next frame. Two presses of the
        // same key therefore need a frame without a key between them.
        if (key != ImGuiKey_None) ImGui::GetIO().AddKeyEvent(key, false);
    }
};

TEST_F(CreditsFrames, ScrollBySelfAfterTwoSecondsToTheEndAndStopThere)
{
    tln::App app;
    app.frame_time = 10.0;
    tln::open_credits(app);
    tln::UiState& u = *app.ui;
    credits(app, 11.0);
    credits(app, 12.0);
    EXPECT_EQ(u.credits_offset, 0.0f); // not yet 2 s
    credits(app, 12.5);
    // Half a second past the two seconds gives 11 units, a speed of 22 a second. The remaining way
    // to 280 takes under 13 s, so the loop to 120 s mostly checks that the end holds.
    EXPECT_NEAR(u.credits_offset, 11.0f, 0.01f);
    float last = u.credits_offset;
    for (double t = 12.6; t < 120.0; t += 0.1) {
        credits(app, t);
        EXPECT_GE(u.credits_offset, last);
        last = u.credits_offset;
    }
    // 42 rows, 720 units in all, 440 of them in view.
    EXPECT_FLOAT_EQ(u.credits_offset, 720.0f - 440.0f);
    EXPECT_TRUE(u.credits_open);
}

TEST_F(CreditsFrames, TheArrowKeysScrollByFortyAndStopTheScrollingBySelf)
{
    tln::App app;
    app.frame_time = 10.0;
    tln::open_credits(app);
    tln::UiState& u = *app.ui;
    credits(app, 10.1);
    credits(app, 10.2, ImGuiKey_DownArrow);
    EXPECT_FLOAT_EQ(u.credits_offset, 40.0f);
    EXPECT_TRUE(u.credits_manual);
    credits(app, 10.3);
    credits(app, 10.4, ImGuiKey_DownArrow);
    EXPECT_FLOAT_EQ(u.credits_offset, 80.0f);
    // Nearly ten seconds without a key, far beyond the two second wait, must not start the
    // scrolling again.
    for (double t = 10.5; t < 20.0; t += 0.1) credits(app, t);
    EXPECT_FLOAT_EQ(u.credits_offset, 80.0f);
    // Two presses bring 80 down to 0; the other two push against the top.
    for (int i = 0; i < 4; ++i) {
        credits(app, 20.0 + 0.2 * i, ImGuiKey_UpArrow);
        credits(app, 20.1 + 0.2 * i);
    }
    EXPECT_FLOAT_EQ(u.credits_offset, 0.0f); // never above the top
}

TEST_F(CreditsFrames, TheCreditsNameTheMakersAndTheLibrariesWithTheirLicences)
{
    tln::App app;
    app.frame_time = 10.0;
    tln::open_credits(app);
    tln::UiState& u = *app.ui;
    std::vector<tln::ui::DrawnText> texts;
    tln::ui::record_drawn_texts(&texts);
    // The views cover 0 to 440, 140 to 580 and 280 to 720, so each row comes into view at least
    // once. Manual mode keeps the offset where it is set.
    for (float offset : {0.0f, 140.0f, 280.0f}) { // 720 units, 440 in view
        u.credits_manual = true;
        u.credits_offset = offset;
        credits(app, app.frame_time + 0.1);
    }
    // Recording stops before the local vector it writes to is read and goes out of scope.
    tln::ui::record_drawn_texts(nullptr);
    std::set<std::string> seen;
    for (const tln::ui::DrawnText& d : texts)
        seen.insert(d.text);
    for (const char* line :
         {"The Tessaline developers", "Dear ImGui  -  MIT License",
          "stb  -  MIT License or public domain", "zlib  -  zlib License", "libmpg123  -  LGPL 2.1",
          "libX11  -  MIT/X11 License", "ALSA library  -  LGPL 2.1", "libcurl  -  curl License",
          "Mesa, EGL and OpenGL ES  -  MIT License", "GoogleTest  -  BSD 3-Clause License",
          "Google Benchmark  -  Apache License 2.0"})
        EXPECT_EQ(seen.count(line), 1u) << line;
    for (const std::string& text : seen)
        for (const char* placeholder : {"Maker ", "Donor ", "Tester "})
            EXPECT_NE(text.rfind(placeholder, 0), 0u) << text;
}

TEST(Credits, NamesAreCountedUnderTheirOwnHeadingOnly)
{
    // The ten libraries are listed names; the makers a weighty line.
    EXPECT_EQ(tln::count_credits_names("MADE WITH"), 10);
    EXPECT_EQ(tln::count_credits_names("TESSALINE"), 0);
    // Headings match by exact case.
    EXPECT_EQ(tln::count_credits_names("made with"), 0);
    EXPECT_EQ(tln::count_credits_names("BETA TESTERS"), 0);
    EXPECT_EQ(tln::count_credits_names(""), 0);
}

} // namespace
