// The self-test's frame on a bare application object with its clock set by
// the test: the stage code's view of the elapsed time and of its first
// step, stages without code and the watchdog's line and screenshot, the
// check lines; and on a whole application, the driver kept out of a run
// without "--autotest" and, with it, the stuck screenshot written into the
// folder before the application quits.
#include "autotest/driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "autotest/tests/logged.h"
#include "client/app.h"
#include "client/tests/live_app.h"
#include "eng/log.h"

namespace {

using tln::autotest::Step;
using tln::autotest::StageCode;

using autotesttest::Logged;

// What the test stages saw, and where they go.
struct Seen {
    std::vector<double> elapsed;
    std::vector<bool> entered;
} seen;

StageCode test_table(int32_t stage)
{
    switch (stage) {
    // Notes each step; moves on after 2 s.
    case 5:
        return [](Step& s) {
            seen.elapsed.push_back(s.elapsed);
            seen.entered.push_back(s.entered);
            if (s.waited(2.0)) tln::autotest::next_stage(s.app);
        };
    // Waits past the watchdog's bound before it moves on.
    case 7:
        return [](Step& s) {
            if (s.waited(45.0)) tln::autotest::advance(s.app, 8);
        };
    // Two screenshots asked for in one step.
    case 9:
        return [](Step& s) {
            tln::autotest::take_screenshot(s.app, "first");
            tln::autotest::take_screenshot(s.app, "second");
        };
    default: return nullptr;
    }
}

struct Driver : testing::Test {
    tln::App app;
    Logged log;
    void at(double clock)
    {
        app.frame_time = clock;
        tln::autotest::step(app, test_table);
    }
    void SetUp() override { seen = {}; }
};

TEST_F(Driver, TheApplicationStartsAtStageZeroEnteredOnItsClocksZero)
{
    EXPECT_EQ(app.autotest_step, 0);
    EXPECT_EQ(app.autotest_time, 0.0);
    EXPECT_TRUE(app.autotest_switches[0]);
}

TEST_F(Driver, AStageSeesItsElapsedTimeAndItsFirstStepOnce)
{
    tln::autotest::advance(app, 5);
    EXPECT_EQ(app.autotest_time, 0.0);
    app.autotest_time = 100.0;
    for (double t : {100.0, 100.5, 102.0, 102.01}) at(t);
    // At 2.0 s the wait has not passed: strictly more is needed.
    ASSERT_EQ(seen.elapsed.size(), 4u);
    EXPECT_EQ(seen.elapsed[0], 0.0);
    EXPECT_EQ(seen.elapsed[1], 0.5);
    EXPECT_EQ(seen.elapsed[2], 2.0);
    EXPECT_NEAR(seen.elapsed[3], 2.01, 1e-9);
    EXPECT_EQ(seen.entered, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(app.autotest_step, 6);
    EXPECT_EQ(app.autotest_time, 102.01);
    EXPECT_TRUE(app.autotest_switches[0]); // for stage 6's first step
    EXPECT_FALSE(app.quit);
}

TEST_F(Driver, AStageWithoutCodeWaitsForTheWatchdog)
{
    struct Case {
        int32_t stage;
        tln::Screen screen;
        const char* line;
    };
    const Case cases[] = {
        {19, tln::Screen::lobby, "autotest: stuck at stage 19 on lobby"},
        {1600, tln::Screen::shop, "autotest: stuck at stage 1600 on shop"},
        {1504, tln::Screen::boot, "autotest: stuck at stage 1504 on boot"},
        {-3, tln::Screen(40), "autotest: stuck at stage -3 on ?"},
    };
    for (const Case& c : cases) {
        app.quit = false;
        app.screenshot_request.clear();
        app.screen = c.screen;
        app.autotest_step = c.stage;
        app.autotest_time = 10.0;
        at(30.0);
        at(50.0); // 40 s exactly: not yet
        EXPECT_FALSE(app.quit) << c.stage;
        EXPECT_EQ(log.count(3, c.line), 0) << c.stage;
        at(50.001);
        EXPECT_TRUE(app.quit) << c.stage;
        EXPECT_EQ(log.count(3, c.line), 1) << c.stage;
        EXPECT_EQ(app.screenshot_request, "stuck") << c.stage;
        EXPECT_EQ(app.autotest_step, c.stage);
    }
}

TEST_F(Driver, TheWalksStageZeroNamesTheBootScreenFortySecondsIntoTheProgram)
{
    // Stage 0 is entered at clock 0, the program's start.
    app.frame_time = 40.5;
    tln::autotest::run(app);
    EXPECT_EQ(log.count(3, "autotest: stuck at stage 0 on boot"), 1);
    EXPECT_TRUE(app.quit);
}

TEST_F(Driver, AStageThatAdvancesPastTheBoundHandsTheWatchdogTheNewStage)
{
    tln::autotest::advance(app, 7);
    app.autotest_time = 0.0;
    at(46.0);
    EXPECT_EQ(app.autotest_step, 8);
    EXPECT_EQ(log.count(3, "autotest: stuck at stage 8 on boot"), 1);
    EXPECT_EQ(log.count(3, "autotest: stuck at stage 7 on boot"), 0);
    EXPECT_TRUE(app.quit);
}

TEST_F(Driver, OfTwoScreenshotsInAStepTheLaterIsTaken)
{
    tln::autotest::advance(app, 9);
    at(0.1);
    EXPECT_EQ(app.screenshot_request, "second");
}

TEST_F(Driver, CheckLinesMarkOnlyWhatMissed)
{
    tln::autotest::check(true, "the lobby shows %d rooms", 3);
    tln::autotest::check(false, "the lobby shows %d rooms", 0);
    tln::autotest::report("entering %s", "the shop");
    tln::autotest::error("no match world after %.1f s  <-- FAILED", 12.5);
    // Longer than a fixed line buffer of the formatting, within the log's.
    const std::string long_name(1500, 'x');
    tln::autotest::check(false, "%s", long_name.c_str());
    EXPECT_EQ(log.count(1, "autotest: the lobby shows 3 rooms"), 1);
    EXPECT_EQ(log.count(1, "autotest: the lobby shows 0 rooms  <-- FAILED"), 1);
    EXPECT_EQ(log.count(1, "autotest: entering the shop"), 1);
    EXPECT_EQ(log.count(3, "autotest: no match world after 12.5 s  <-- FAILED"), 1);
    EXPECT_EQ(log.count(1, "autotest: " + long_name + "  <-- FAILED"), 1);
}

// [SECTION] In a whole application

struct DriverLive : apptest::LiveApp {
    std::string folder;
    bool with_autotest = true;
    void SetUp() override
    {
        folder = scratch.path + "/out";
        if (with_autotest) options.autotest = folder;
        LiveApp::SetUp();
    }
};

struct WithoutAutotest : DriverLive {
    WithoutAutotest() { with_autotest = false; }
};

TEST_F(WithoutAutotest, TheDriverNeverRuns)
{
    for (int i = 0; i < 5; ++i) app->frame();
    EXPECT_EQ(app->autotest_step, 0);
    EXPECT_EQ(app->autotest_time, 0.0);
    EXPECT_TRUE(app->autotest_switches[0]);
    EXPECT_FALSE(app->quit);
}

TEST_F(DriverLive, AStuckStageLeavesItsScreenshotInTheFolderAndTheApplicationQuits)
{
    Logged log;
    // A stage without code: the walk's own first stage may move on in the
    // first frame and enter the next.
    app->autotest_step = 19;
    app->autotest_time = eng::now();
    app->frame();
    EXPECT_FALSE(app->autotest_switches[0]); // the driver's first step took it
    EXPECT_FALSE(app->quit);
    app->autotest_time = eng::now() - 41.0;
    app->frame();
    EXPECT_TRUE(app->quit);
    EXPECT_EQ(log.count(3, "autotest: stuck at stage 19 on " +
                               std::string(tln::screen_name(app->screen))),
              1);
    const std::string shot = folder + "/stuck.png";
    ASSERT_TRUE(std::filesystem::exists(shot));
    std::ifstream in(shot, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_TRUE(app->screenshot_request.empty());
}

} // namespace
