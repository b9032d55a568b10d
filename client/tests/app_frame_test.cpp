// The frame's own computations and the run loop's ends, on an application
// without a window behind it.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "client/app.h"
#include "eng/log.h"
#include "ui/kit/sharp.h"
#include "ui/kit/space.h"
#include "ui/kit/timers.h"

namespace {

TEST(Frame, StepIsClampedAndTheRateEstimateStartsAtSixty)
{
    tln::App app;
    app.settings.max_fps = 0;
    // The previous frame is put 100 s in the future, so the raw step is about -100 and is clamped
    // to 0. The rate estimate must skip a zero step, as 1 / 0 has no usable value, and stays at
    // 60.
    app.last_frame_time = eng::now() + 100.0; // a clock that went back
    app.frame();
    EXPECT_EQ(app.dt, 0.0f);
    EXPECT_EQ(app.fps, 60.0f);
    EXPECT_EQ(app.frame_count, 1u);
    // The raw step of 2 s is cut to 0.1, which gives a rate sample of 1 / 0.1 = 10. The estimate
    // moves a twentieth of the way there: 60 + (10 - 60) x 0.05 = 57.5.
    app.last_frame_time = eng::now() - 2.0; // a two-second stall
    app.frame();
    EXPECT_FLOAT_EQ(app.dt, 0.1f);
    EXPECT_NEAR(app.fps, 60.0f + (10.0f - 60.0f) * 0.05f, 1e-4f);
    EXPECT_EQ(app.frame_count, 2u);
    EXPECT_EQ(app.sound_bank.frame_count, 2);
}

TEST(Frame, MenuMusicIsWantedOnlyOffTheBootLoadingAndMatchScreens)
{
    struct Case {
        tln::Screen screen;
        bool loaded, lobby_music, want;
    };
    // The result and replay screens are silent too. The second lobby row and the shop row show
    // that a screen with music still needs both the loaded flag and the setting.
    const Case cases[] = {
        {tln::Screen::boot, true, true, false},     {tln::Screen::loading, true, true, false},
        {tln::Screen::match, true, true, false},    {tln::Screen::result, true, true, false},
        {tln::Screen::replay, true, true, false},   {tln::Screen::servers, true, true, true},
        {tln::Screen::lobby, true, true, true},     {tln::Screen::lobby, false, true, false},
        {tln::Screen::shop, true, false, false},
    };
    for (const Case& c : cases) {
        // A new application for each row, so that music_wanted cannot carry over from the row
        // before.
        tln::App app;
        app.settings.max_fps = 0;
        app.sound_bank.mixer = &app.mixer;
        app.screen = c.screen;
        app.loaded = c.loaded;
        // Marked as done so that a row with loaded set does not also go through the sheet upload.
        app.sheets_uploaded = true;
        app.settings.lobby_music = c.lobby_music;
        app.frame();
        EXPECT_EQ(app.sound_bank.music_wanted, c.want) << tln::screen_name(c.screen);
    }
}

TEST(Frame, TheUiSpaceAnswersFromThePictureAreaOfTheFrame)
{
    tln::App app;
    app.settings.max_fps = 0;
    app.window.width = 1920;
    app.window.height = 1200;
    // The picture is scaled by the smaller of 1920 / 1600 = 1.2 and 1200 / 900 = 1.33. It fills
    // the width, is 900 x 1.2 = 1080 high, and the 120 rows left over make two bars of 60.
    app.options.picture_width = 1600;
    app.options.picture_height = 900;
    app.options.bars = true;
    app.frame();
    tln::ui::Rect area = tln::ui::area();
    EXPECT_EQ(area.x, 0);
    EXPECT_EQ(area.y, 60);
    EXPECT_EQ(area.width, 1920);
    EXPECT_EQ(area.height, 1080);
    ImVec2 corner = tln::ui::to_screen(0, 0);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 60);
    // Interface units are scaled by 1.2 and then moved past the top bar: x = 100 x 1.2 = 120, y =
    // 50 x 1.2 + 60 = 120.
    ImVec2 p = tln::ui::to_screen(100, 50);
    EXPECT_FLOAT_EQ(p.x, 120);
    EXPECT_FLOAT_EQ(p.y, 120);
    // A window resized between frames: the next frame's area follows.
    app.window.width = 1280;
    app.window.height = 720;
    app.options.picture_width = 0;
    app.frame();
    EXPECT_EQ(tln::ui::area().width, 1280);
    EXPECT_FLOAT_EQ(tln::ui::scale(), 0.8f);
    EXPECT_FLOAT_EQ(tln::ui::to_screen(1600, 900).x, 1280);
}

TEST(Frame, TheUiClockIsTheFrameTime)
{
    tln::App app;
    app.settings.max_fps = 0;
    app.frame();
    EXPECT_EQ(tln::ui::time(), app.frame_time);
    EXPECT_GT(tln::ui::time(), 0.0);
}

TEST(Frame, TheSharpInterfaceFollowsTheSettingOrTheOpenOptionsWorkingCopy)
{
    struct Case {
        bool saved, options_open, working, sharp;
    };
    // The saved and the working value differ in each row, so the result shows which was read: the
    // saved one with the options closed, the working copy with them open.
    const Case cases[] = {
        {true, false, false, true},  {false, false, true, false},
        {false, true, true, true},   {true, true, false, false},
    };
    tln::App app;
    app.settings.max_fps = 0;
    for (const Case& c : cases) {
        app.settings.sharp_ui = c.saved;
        app.ui->options_open = c.options_open;
        app.ui->options_settings.sharp_ui = c.working;
        // Preset to the opposite of the wanted value, so a frame that leaves the flag alone fails.
        tln::ui::set_sharp_interface(!c.sharp);
        app.frame();
        EXPECT_EQ(tln::ui::sharp_interface(), c.sharp)
            << c.saved << " " << c.options_open << " " << c.working;
    }
    // The flag is not a member of the application and would outlive this test.
    tln::ui::set_sharp_interface(false);
}

TEST(Frame, TheSheetsAreUploadedOnTheFirstFrameThatSeesTheLoadedFlag)
{
    tln::App app;
    app.settings.max_fps = 0;
    app.frame();
    EXPECT_FALSE(app.sheets_uploaded);
    app.loaded = true;
    app.frame();
    EXPECT_TRUE(app.sheets_uploaded);
}

TEST(Frame, TheImageCacheHasTheDeviceBeforeTheSheetsAreUp)
{
    tln::App app;
    ASSERT_NE(app.device, nullptr);
    EXPECT_EQ(app.sheets.device, app.device);
    EXPECT_FALSE(app.sheets.uploaded);
}

TEST(Frame, TheFrameCapSleepsTheRestOfThePeriod)
{
    tln::App app;
    // Without vsync the wait has to come from the cap itself. The bound of 0.095 leaves 5 ms for
    // timer inaccuracy.
    app.settings.vsync = false;
    app.settings.max_fps = 20;
    double start = eng::now();
    app.frame();
    app.frame();
    EXPECT_GE(eng::now() - start, 0.095); // two periods of 0.05 s
}

struct ShotCase {
    int frames;
    int taken_on; // the frame after the menus appeared, 0 never (within 5)
};

TEST(ShotCountdown, CountsFromTheFirstFrameOffTheBootScreenOnceLoaded)
{
    const ShotCase cases[] = {{1, 1}, {3, 3}, {0, 0}, {-4, 0}};
    for (const ShotCase& c : cases) {
        tln::App app;
        // Nothing can be written to this folder, so quit serves as the sign that the shot was
        // attempted.
        app.options.shot = "/nonexistent/folder/shot.png";
        app.options.shot_frames = c.frames;
        app.shot_countdown_step(); // still loading
        app.loaded = true;
        app.shot_countdown_step(); // sheets not uploaded
        app.sheets_uploaded = true;
        app.shot_countdown_step(); // still on boot
        // The three calls above each lack at least one condition, and -1 means that the count has
        // not begun.
        EXPECT_EQ(app.shot_countdown, -1);
        app.screen = tln::Screen::servers;
        int taken = 0;
        for (int frame = 1; frame <= 5 && !taken; ++frame) {
            app.shot_countdown_step();
            if (app.quit) taken = frame;
        }
        EXPECT_EQ(taken, c.taken_on) << c.frames;
    }
}

TEST(ShotCountdown, AFailedScreenshotStillEndsTheRun)
{
    std::vector<std::string> lines;
    std::mutex mutex;
    // The sink holds references to the two locals above, so it has to be removed before they go
    // out of scope.
    eng::set_log_sink([&](int, const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(text);
    });
    tln::App app;
    app.options.shot = "/nonexistent/shot.png";
    app.options.shot_frames = 1;
    app.loaded = true;
    app.sheets_uploaded = true;
    app.screen = tln::Screen::servers;
    app.shot_countdown_step();
    eng::set_log_sink(nullptr);
    EXPECT_TRUE(app.quit);
    EXPECT_EQ(lines, (std::vector<std::string>{"Screenshot failed"}));
}

TEST(RunLoop, AWindowThatCannotOpenEndsTheRunWithOneAndTheDestructorCopes)
{
    const char* display = getenv("DISPLAY");
    // Copied because the text getenv points to belongs to the environment, which the next call
    // changes.
    std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    {
        // The inner block makes the destructor run while DISPLAY is still unset, after a run that
        // got no window.
        tln::App app;
        tln::LaunchOptions options;
        options.shot = "x.png"; // test mode: nothing is written
        EXPECT_EQ(app.run(options), 1);
        EXPECT_FALSE(app.device_failed);
        EXPECT_FALSE(app.loading_thread.joinable());
    }
    if (display) setenv("DISPLAY", saved.c_str(), 1);
}

} // namespace
