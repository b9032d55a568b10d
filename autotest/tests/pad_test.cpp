// The pad test's, the GRAPHICS taps' and the extras' stages on a bare
// application object with its clock set by the test: what each stage hands
// the pad layer and queues as mouse and key input, when it moves on, and
// the lines it writes for what the screens and the match did, which the
// test sets in their place.
#include "autotest/walk/pad.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>

#include "autotest/aids.h"
#include "autotest/driver.h"
#include "autotest/stages.h"
#include "autotest/tests/logged.h"
#include "client/app.h"
#include "client/world/world.h"
#include "game/rules/boxes.h"
#include "game/rules/calendar.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/space.h"
#include "ui/staff/panel.h"

namespace {

namespace at = tln::autotest;
namespace in = eng::input;
using autotesttest::Logged;

// Starts with its own two spaces, so the tests append it straight to a line's text. Expected lines
// are built whole, which means a changed word, number or mark in the driver's line shows up as a
// wrong count.
const std::string failed = "  <-- FAILED";

// The stages are driven one step at a time through at::run, and nothing else runs: no GUI frame is
// drawn and no match is stepped. Whatever a window or the world would do in answer to the input, a
// test writes into app itself between two steps, then checks what the next step makes of it.
struct PadStages : testing::Test {
    tln::App app;
    Logged log;
    ImGuiContext* gui = nullptr;
    // Stays at 100 throughout, so enter() sets the time back to the same moment even after steps
    // have moved app.frame_time on. Cases in a loop therefore start from equal times.
    double clock = 100.0;

    void SetUp() override
    {
        gui = ImGui::CreateContext();
        // The classic page over a 1024 x 768 area: a classic unit a pixel.
        tln::ui::set_area({0, 0, 1024, 768}, 1024, 768);
        tln::ui::set_classic_space();
        app.window.width = 1024;
        app.window.height = 768;
        // The injected pad and the pad stages' statics live outside the fixture and would carry a
        // held button or a count from one test into the next.
        at::injected_pad() = {};
        at::forget_pad_statics();
    }
    void TearDown() override
    {
        // The world goes while the GUI context still exists. Left to the fixture's destructor, it
        // would be destroyed after DestroyContext.
        app.world.reset();
        ImGui::DestroyContext(gui);
    }

    // Jumps straight into a stage. What the stages before it would have left behind is not there,
    // so a test sets up the parts its stage reads. The time is set first, so that the stage starts
    // at it.
    void enter(int32_t stage)
    {
        app.frame_time = clock;
        at::advance(app, stage);
    }
    // One driver step `seconds` into the current stage.
    void step_at(double seconds)
    {
        // Counted from the stage's start, not from the last step. After a step that moved on, the
        // same call counts from the new stage, so step_at(0.2) followed by step_at(0.149) can go
        // forward in time. app.dt is left as it was, so stages that count match time are stepped
        // with frames_until.
        app.frame_time = app.autotest_time + seconds;
        at::run(app);
    }
    // Driver steps of frames `frame` apart until `seconds` into the current
    // stage, each stepping the match by `frame` or, as the App does, by
    // 0.1 s at most. 1/64 s adds up without rounding.
    void frames_until(double seconds, double frame = 1.0 / 64)
    {
        // Fixed before the loop. If a frame moves the driver on, the frames left up to this time
        // go to the next stage, so the tests pass an end that leaves none over: 1.02 s admits a
        // 65th frame at 1.015625 s but not a 66th at 1.03125 s.
        const double end = app.autotest_time + seconds;
        // The small allowance lets a frame that should land exactly on the end run even when the
        // sum came out a hair above it.
        while (app.frame_time + frame <= end + 1e-9) {
            app.frame_time += frame;
            // A frame of 0.25 s moves the clock by 0.25 s but the match by 0.1 s. Stages that time
            // by the match and stages that time by the clock come apart here.
            app.dt = float(std::min(frame, 0.1));
            at::run(app);
        }
    }
    // Made on first use, so a test that does not call this has no match at all, which is what the
    // waiting stages are checked with. Later calls return the same world with the state earlier
    // cases left in it.
    tln::GameWorld& world()
    {
        if (!app.world) app.world = std::make_unique<tln::GameWorld>(app);
        return *app.world;
    }

    // The GUI input the driver queued, as the next frame will read it.
    ImVec2 mouse() const
    {
        // The last queued position wins. With none queued it is the position the input already
        // holds, so an unchanged value does not prove that the driver queued a move.
        ImVec2 pos = ImGui::GetIO().MousePos;
        for (const ImGuiInputEvent& e : gui->InputEventsQueue)
            if (e.Type == ImGuiInputEventType_MousePos) pos = {e.MousePos.PosX, e.MousePos.PosY};
        return pos;
    }
    // The last press or release of the left button still in the queue. An empty result means that
    // none was queued since the queue was last emptied, which is different from a release:
    // comparing with false fails on an empty optional.
    std::optional<bool> last_button() const
    {
        std::optional<bool> down;
        for (const ImGuiInputEvent& e : gui->InputEventsQueue)
            if (e.Type == ImGuiInputEventType_MouseButton && e.MouseButton.Button == 0)
                down = e.MouseButton.Down;
        return down;
    }
    using Keys = std::vector<std::pair<ImGuiKey, bool>>;
    // Keeps the order of the events, and the tests compare the whole list, so an extra key, a
    // missing one or Ctrl arriving after its letter fails.
    Keys keys() const
    {
        Keys out;
        for (const ImGuiInputEvent& e : gui->InputEventsQueue)
            if (e.Type == ImGuiInputEventType_Key) out.emplace_back(e.Key.Key, e.Key.Down);
        return out;
    }
    // A shortcut as the driver queues it: Ctrl first down, last up.
    static Keys ctrl_down(ImGuiKey k) { return {{ImGuiMod_Ctrl, true}, {k, true}}; }
    static Keys ctrl_up(ImGuiKey k) { return {{k, false}, {ImGuiMod_Ctrl, false}}; }
    // What the next frame does with the queue: the input takes its state.
    void frame_reads_input()
    {
        // No ImGui::NewFrame runs in these tests, so this takes its place for the input. A real
        // frame may spread quick changes over several frames; here the whole queue is taken at
        // once, in order.
        ImGuiIO& io = ImGui::GetIO();
        for (const ImGuiInputEvent& e : gui->InputEventsQueue) {
            if (e.Type == ImGuiInputEventType_MousePos) io.MousePos = {e.MousePos.PosX, e.MousePos.PosY};
            if (e.Type == ImGuiInputEventType_MouseButton) io.MouseDown[e.MouseButton.Button] = e.MouseButton.Down;
            // The Ctrl modifier is kept in two places, the KeyCtrl flag and the key's own data,
            // which the next line sets. Both are set so that either way of asking gives the same
            // answer.
            if (e.Type == ImGuiInputEventType_Key && e.Key.Key == ImGuiMod_Ctrl) io.KeyCtrl = e.Key.Down;
            if (e.Type == ImGuiInputEventType_Key) ImGui::GetKeyData(e.Key.Key)->Down = e.Key.Down;
        }
        // With the queue emptied, last_button() and keys() report just what later steps add, and
        // mouse() falls back to the position taken above.
        gui->InputEventsQueue.resize(0);
    }
    // A reference to the live state: each call shows what the latest step left there.
    const in::PadState& handed() const { return app.pads.test; }
};

// [SECTION] The pad test in the lobby

TEST_F(PadStages, ThePadPointerOnTheOptionsPlatePressesAThenLetsGo)
{
    const ImVec2 plate = tln::ui::classic_to_screen(792, 43);
    app.pad_cursor_x = 300;
    app.pad_cursor_y = 300;
    enter(200);
    step_at(0.1);
    EXPECT_EQ(app.autotest_step, 200);
    // Far to the right and up: full strength that way.
    EXPECT_NEAR(std::hypot(handed().left_x, handed().left_y), 1.0f, 1e-5);
    // From (300, 300) to the plate at (792, 43) is 492 right and 257 up, a distance of about 555,
    // so the stick should read about 0.89 and 0.46. Up is positive on the stick although screen y
    // grows downwards.
    EXPECT_GT(handed().left_x, 0.8f);
    EXPECT_GT(handed().left_y, 0.4f);
    EXPECT_EQ(handed().buttons, 0u);

    // One pixel beside the point still counts as arrived. The step that sees it presses A and
    // centres the stick together, so the pointer doesn't drift off while the button is down.
    app.pad_cursor_x = plate.x + 1;
    app.pad_cursor_y = plate.y;
    step_at(0.2);
    EXPECT_EQ(app.autotest_step, 201);
    EXPECT_TRUE(app.pads.test_on);
    EXPECT_EQ(handed().buttons, in::pad_a);
    EXPECT_EQ(handed().left_x, 0.0f);

    step_at(0.149); // a press lasts more than 0.15 s
    EXPECT_EQ(app.autotest_step, 201);
    step_at(0.16);
    EXPECT_EQ(app.autotest_step, 202);
    EXPECT_EQ(handed().buttons, 0u);
}

TEST_F(PadStages, AfterThePressTheOptionsAreJudgedAndTheTourStartsOnItsFirstTab)
{
    struct Case {
        bool opened_by_the_press;
        const char* word;
        bool passed;
    };
    const Case cases[] = {{true, "open", true}, {false, "NOT open", false}};
    for (const Case& c : cases) {
        app.ui->options_open = c.opened_by_the_press;
        // Page 1 and tab 3 are set on purpose: the tour has to begin on 0 and 0, and starting from
        // those values would hide a reset that did not happen.
        app.ui->options_page = 1;
        app.ui->options_system_tab = 3;
        enter(202);
        step_at(0.399);
        EXPECT_EQ(app.autotest_step, 202);
        step_at(0.41);
        EXPECT_EQ(app.autotest_step, 30) << c.word;
        const std::string line =
            std::string("autotest: the pad's pointer and A (Cross) on the Options plate: the "
                        "options are ") +
            c.word + (c.passed ? "" : failed);
        EXPECT_EQ(log.count(1, line), 1) << c.word;
        // Holds in both cases. When the press did not open the options, the stage marks its line
        // and then opens them itself, so that the tour has a window to walk through.
        EXPECT_TRUE(app.ui->options_open);
        EXPECT_EQ(app.ui->options_page, 0);
        EXPECT_EQ(app.ui->options_system_tab, 0);
    }
}

TEST_F(PadStages, APointerThatNeverArrivesGivesUpAfterEightSecondsAndOpensTheOptions)
{
    app.pad_cursor_x = 10;
    app.pad_cursor_y = 700; // it never moves: no frame reads the stick here
    enter(200);
    step_at(8.0);
    EXPECT_EQ(app.autotest_step, 200);
    step_at(8.01);
    EXPECT_EQ(app.autotest_step, 30);
    // The first argument separates two kinds of line. A result that was judged, good or marked, is
    // looked for under 1; a stage that gave up waiting is looked for under 3.
    EXPECT_EQ(log.count(3, "autotest: the pad's pointer never reached the Options plate" + failed), 1);
    EXPECT_TRUE(app.ui->options_open);
    EXPECT_EQ(app.ui->options_system_tab, 0);
}

// [SECTION] The GRAPHICS taps

// Where the GRAPHICS heading takes its taps.
ImVec2 graphics_tab() { return tln::ui::classic_to_screen(232, 246); }

// Adds the part of the Options window that the taps need. run_taps() steps the driver, then
// window_frame() reads the pad it was handed and answers with fidelity_found, which the driver
// sees in its next step.
struct Taps : PadStages {
    // The tap count the Options window keeps, and Fidelity shown from the
    // seventh tap on, as the GRAPHICS heading does.
    int window_taps = 0;
    // Counts presses apart from window_taps, so a test can check how many the driver made even
    // when the window's own count is set to something odd.
    int pad_presses = 0;
    uint32_t held_before = 0;
    void window_frame()
    {
        const uint32_t held = handed().buttons;
        // A press is counted in the frame where A goes down. A button held over several frames of
        // 1/60 s is still one tap, and the driver must let go before the next one counts.
        if ((held & in::pad_a) && !(held_before & in::pad_a)) {
            ++pad_presses;
            // Taps one to six take the count from 0 to 6. The seventh finds 6 and shows Fidelity
            // instead of counting further.
            if (window_taps >= 6)
                app.ui->options_settings.fidelity_found = true;
            else
                ++window_taps;
        }
        held_before = held;
    }
    void SetUp() override
    {
        PadStages::SetUp();
        // Chooses the way with the controller; the tests that use PadStages directly leave it off
        // and get the mouse. The pointer is put on the tab because no frame here turns the stick
        // into movement.
        app.options.pad_test = true;
        app.ui->options_open = true;
        const ImVec2 tab = graphics_tab();
        app.pad_cursor_x = tab.x;
        app.pad_cursor_y = tab.y;
    }
    // Steps 1/60 s apart until the taps end or `seconds` of clock pass.
    void run_taps(double seconds)
    {
        const double end = app.frame_time + seconds;
        // Ends before a step is run in stage 205, so the tests see the pad exactly as the step
        // that ended the taps left it. The time limit is there to stop a driver that keeps
        // tapping.
        while (app.autotest_step != 205 && app.frame_time < end) {
            app.frame_time += 1.0 / 60.0;
            at::run(app);
            // Runs after the driver, so a press handed over in this frame is counted in this frame
            // and its effect is known to the next step.
            window_frame();
        }
    }
};

TEST_F(Taps, WithThePadSevenTapsRevealFidelity)
{
    enter(203);
    run_taps(10.0);
    EXPECT_EQ(app.autotest_step, 205);
    EXPECT_EQ(pad_presses, 7);
    EXPECT_EQ(log.count(1, "autotest: seven taps on GRAPHICS: Fidelity is found"), 1);
    // The pad is cleared for the stages after.
    EXPECT_TRUE(app.pads.test_on);
    EXPECT_EQ(handed().buttons, 0u);
    EXPECT_EQ(handed().left_x, 0.0f);
    EXPECT_EQ(handed().layout, in::pad_layout_xbox);
}

TEST_F(Taps, WithThePadTheTapsStopAfterElevenWhenFidelityNeverShows)
{
    // Eleven presses bring the count to -989, far below the 6 that would show Fidelity, so the
    // driver's own limit is what ends the taps.
    window_taps = -1000; // a window that never counts to seven
    enter(203);
    run_taps(30.0);
    EXPECT_EQ(app.autotest_step, 205);
    EXPECT_EQ(pad_presses, 11);
    EXPECT_EQ(log.count(1, "autotest: seven taps on GRAPHICS: Fidelity is NOT found" + failed), 1);
}

TEST_F(Taps, WithThePadATapThatNeverStartsEndsTheTapsAfterTwelveSeconds)
{
    // At 12.0 s the stage still waits and just after it gives up. Single steps are enough, since
    // without the pointer on the tab there is no press for window_frame() to count.
    app.pad_cursor_x = 10; // far from the tab, and no frame moves it
    app.pad_cursor_y = 10;
    enter(203);
    step_at(12.0);
    EXPECT_EQ(app.autotest_step, 203);
    step_at(12.01);
    EXPECT_EQ(app.autotest_step, 205);
    EXPECT_EQ(log.count(1, "autotest: seven taps on GRAPHICS: Fidelity is NOT found" + failed), 1);
}

TEST_F(Taps, FidelityAlreadyShownEndsTheTapsAtOnce)
{
    app.ui->options_settings.fidelity_found = true;
    enter(203);
    step_at(0.01);
    EXPECT_EQ(app.autotest_step, 205);
    EXPECT_EQ(log.count(1, "autotest: seven taps on GRAPHICS: Fidelity is found"), 1);
}

TEST_F(PadStages, WithoutThePadOneMouseTapFollowsSixCountedTaps)
{
    app.ui->options_open = true;
    enter(203);
    step_at(0.399);
    EXPECT_EQ(app.autotest_step, 203);
    step_at(0.41);
    EXPECT_EQ(app.autotest_step, 206);
    // The driver writes the six taps into the window's count itself, so the one real click that
    // follows is the seventh and the one the window has to act on.
    EXPECT_EQ(app.ui->options_clicks, 6);
    const ImVec2 tab = graphics_tab();
    EXPECT_EQ(mouse().x, std::floor(tab.x)); // the GUI keeps whole pixels
    EXPECT_EQ(mouse().y, std::floor(tab.y));

    // From here the stages run 206, pointer in place; 207, button down; 208, button up and a wait
    // for the window; 205, the result written; and then 34. Nothing empties the queue in this
    // test, and last_button() picks the newest event.
    step_at(0.11);
    EXPECT_EQ(app.autotest_step, 207);
    EXPECT_EQ(last_button(), true);
    step_at(0.11);
    EXPECT_EQ(app.autotest_step, 208);
    EXPECT_EQ(last_button(), false);

    // Set by hand before the stage reads it: 208 waits 0.3 s after the release so that the window
    // has had frames to handle the click.
    app.ui->options_settings.fidelity_found = true; // what the window did with the click
    step_at(0.299);
    EXPECT_EQ(app.autotest_step, 208);
    step_at(0.31);
    EXPECT_EQ(app.autotest_step, 205);
    EXPECT_EQ(log.count(1, "autotest: the seventh tap on GRAPHICS: Fidelity is found"), 1);

    step_at(0.61);
    EXPECT_EQ(app.autotest_step, 34);
    EXPECT_EQ(app.screenshot_request, "06k_options_fidelity");
    EXPECT_FALSE(app.ui->options_open);
    // A run without the pad test never hands the pad layer a controller.
    EXPECT_FALSE(app.pads.test_on);
}

TEST_F(PadStages, WithoutThePadFidelityAlreadyShownEndsTheTapsAndHandsOverNoController)
{
    app.ui->options_open = true;
    app.ui->options_settings.fidelity_found = true;
    enter(203);
    step_at(0.01);
    EXPECT_EQ(app.autotest_step, 205);
    // Stage 203 ends the taps itself and writes the same line as the way with the pad. The line
    // about the seventh tap comes from 208, which is not reached here.
    EXPECT_EQ(log.count(1, "autotest: seven taps on GRAPHICS: Fidelity is found"), 1);
    EXPECT_FALSE(app.pads.test_on);
}

TEST_F(PadStages, WithoutThePadAMissedSeventhTapIsMarked)
{
    app.ui->options_open = true;
    enter(208);
    step_at(0.31);
    EXPECT_EQ(log.count(1, "autotest: the seventh tap on GRAPHICS: Fidelity is NOT found" + failed), 1);
    EXPECT_EQ(app.autotest_step, 205);
}

// [SECTION] The pad test in the match

TEST_F(PadStages, TheMatchStagesWaitForAMatchWorld)
{
    // No call to world() is made in this test, so app.world is empty. A stage must then neither
    // move on nor switch the injected controller on, because there is no match to take its input.
    for (int32_t stage : {210, 211, 212, 213, 215, 217, 218, 219, 220, 221}) {
        enter(stage);
        step_at(2.0);
        EXPECT_EQ(app.autotest_step, stage);
        EXPECT_FALSE(app.pads.test_on) << stage;
    }
}

// The stick is held for a second of the match, here 65 frames of 1/64 s,
// and the walk judged as a speed over that time.
TEST_F(PadStages, TheLeftStickMustMoveTheSoldierAtOneAndAHalfToEightMetresASecond)
{
    struct Case {
        float moved;
        const char* speed;
        bool passed;
    };
    // The speed is the distance over 65/64 s and is judged before rounding. 152 cm gives 149.7,
    // printed as 150 yet too slow; 153 gives 150.6 and passes. At the top 811 gives 798.5 and
    // passes, while 813 gives 800.5, printed as 800 and too fast.
    const Case cases[] = {
        {0, "0", false},    {152, "150", false}, {153, "151", true},
        {711, "700", true}, {811, "799", true},  {813, "800", false},
    };
    for (const Case& c : cases) {
        tln::GameWorld& w = world();
        w.move.pos = {1000, 50, -300};
        enter(210);
        // The first step notes where the soldier stands and pushes the stick. The position is
        // changed after it, so the difference is what the stage measures.
        step_at(0.0);
        EXPECT_EQ(handed().left_y, 1.0f);
        EXPECT_EQ(handed().left_x, 0.0f);
        // Shares of 0.6 and 0.8 on two axes make a distance of exactly the wanted length, for
        // example 91.8 and 122.4 for 153. A stage that measured one axis would come out short.
        w.move.pos = {1000 + c.moved * 0.6f, 50, -300 - c.moved * 0.8f};
        frames_until(1.0);
        EXPECT_EQ(app.autotest_step, 210);
        EXPECT_EQ(handed().left_y, 1.0f);
        // The 64 frames before this are exactly one second, and the stage wants more than that.
        // The one frame added here makes 1.015625 s, which the line prints as 1.02.
        frames_until(1.02);
        EXPECT_EQ(app.autotest_step, 211);
        char line[128];
        std::snprintf(
            line, sizeof line,
            "autotest: pad: the left stick forward for 1.02 s moved you %.0f cm (%s a second)%s",
            double(c.moved), c.speed, c.passed ? "" : failed.c_str());
        EXPECT_EQ(log.count(1, line), 1) << line;
        EXPECT_EQ(handed().left_y, 0.0f); // cleared for the next stage
    }
}

TEST_F(PadStages, TheRightStickMustTurnTheRightWayBySixtyToAHundredAndEightyDegrees)
{
    struct Case {
        float from, to;
        const char* turned;
        bool passed;
    };
    // The turn is taken the short way round. From 350 to 80 is -270, which wraps to 90; from 10 to
    // 280 is 270, which wraps to -90 and fails for its direction, not its size.
    const Case cases[] = {
        {350, 80, "90", true},     // across north
        {10, 280, "-90", false},   // the wrong way
        {100, 150, "50", false},   // too little
        {0, 179, "179", true},
    };
    for (const Case& c : cases) {
        tln::GameWorld& w = world();
        w.yaw = c.from;
        enter(211);
        step_at(0.0);
        EXPECT_EQ(handed().right_x, 1.0f);
        w.yaw = c.to;
        frames_until(0.5);
        EXPECT_EQ(app.autotest_step, 211);
        frames_until(0.52);
        EXPECT_EQ(app.autotest_step, 212);
        // The line also gives a rate that the cases do not spell out, so it is found by its
        // beginning and its parts are checked. The log keeps the lines of earlier cases, hence the
        // last one is taken.
        const std::vector<std::string> lines =
            log.starting("autotest: pad: the right stick hard over for 0.52 s turned you ");
        ASSERT_FALSE(lines.empty());
        const std::string& line = lines.back();
        EXPECT_NE(line.find(std::string("turned you ") + c.turned + " degrees"), std::string::npos)
            << line;
        // Checks whether the line ends with the mark. The length is compared first because the
        // subtraction is unsigned and would wrap on a line shorter than the mark.
        EXPECT_EQ(line.size() > failed.size() &&
                      line.compare(line.size() - failed.size(), failed.size(), failed) == 0,
                  !c.passed)
            << line;
    }
}

// Frames of a quarter second step the match by 0.1 s each: the sticks and
// the trigger are held for their time of the match, not of the clock, and
// the walk's speed and the turn's rate are the ones over that time.
TEST_F(PadStages, OnAMachineOfFourFramesASecondTheControlsAreHeldForTheirMatchTime)
{
    tln::GameWorld& w = world();
    w.move.pos = {0, 50, 0};
    enter(210);
    step_at(0.0);
    w.move.pos = {0, 50, 300}; // what a second of the match walks
    frames_until(2.25, 0.25);  // nine frames: 0.9 s of the match
    EXPECT_EQ(app.autotest_step, 210);
    EXPECT_EQ(handed().left_y, 1.0f);
    // Each frame adds float 0.1, which is slightly more than a tenth, so ten of them just pass the
    // second that the stage must exceed. By the clock 2.5 s have gone, but the walk is 300 cm over
    // 1.00 s of the match.
    frames_until(2.5, 0.25); // the tenth, a hair past a second
    EXPECT_EQ(app.autotest_step, 211);
    EXPECT_EQ(
        log.count(
            1, "autotest: pad: the left stick forward for 1.00 s moved you 300 cm (300 a second)"),
        1);

    w.yaw = 0;
    // The stage has just changed, so this step falls on the same moment as the last one. It lets
    // stage 211 note the starting yaw before the test turns the soldier.
    step_at(0.0);
    w.yaw = 110;
    frames_until(1.0, 0.25);
    EXPECT_EQ(app.autotest_step, 211);
    EXPECT_EQ(handed().right_x, 1.0f);
    // 110 degrees over 0.5 s of the match is 220 a second. Over the 1.25 s of the clock it would
    // be 88, so the rate in the line shows which time was used.
    frames_until(1.25, 0.25); // five frames: half a second
    EXPECT_EQ(app.autotest_step, 212);
    EXPECT_EQ(log.count(1, "autotest: pad: the right stick hard over for 0.50 s turned you 110 "
                           "degrees (220 a second)"),
              1);

    w.shots_fired = 0;
    step_at(0.0);
    w.shots_fired = 3;
    frames_until(1.25, 0.25);
    EXPECT_EQ(app.autotest_step, 212);
    frames_until(1.5, 0.25); // six frames: 0.6 s
    EXPECT_EQ(app.autotest_step, 213);
    EXPECT_EQ(log.count(1, "autotest: pad: the right trigger held 0.6 s fired 3 shots"), 1);
}

TEST_F(PadStages, TheRightTriggerMustFireTwiceAndStartsWithAFullMagazine)
{
    for (int shots : {1, 2}) {
        tln::GameWorld& w = world();
        // The counter does not start at zero, so the stage has to judge the difference from its
        // first step: 41 is one shot and is marked, 42 is two and passes.
        w.shots_fired = 40;
        w.weapon_state[0] = 0.3f; // a draw under way
        enter(212);
        step_at(0.0);
        // Cleared in the first step, before the trigger's time is counted. Otherwise the 0.3 s
        // left of the draw would use up half of the 0.6 s in which two shots have to be fired.
        EXPECT_EQ(w.weapon_state[0], 0.0f);
        EXPECT_EQ(handed().right_trigger, 1.0f);
        w.shots_fired += uint32_t(shots);
        // Runs 38 frames, 0.59375 s, just short of the time. The next call adds the 39th, at
        // 0.609375 s.
        frames_until(0.6);
        EXPECT_EQ(app.autotest_step, 212);
        frames_until(0.62);
        EXPECT_EQ(app.autotest_step, 213);
        EXPECT_EQ(log.count(1, "autotest: pad: the right trigger held 0.6 s fired " +
                                   std::to_string(shots) + " shots" + (shots >= 2 ? "" : failed)),
                  1);
        EXPECT_EQ(handed().right_trigger, 0.0f);
    }
}

TEST_F(PadStages, TheDpadOpensTheRadioListAndPicksALineThatASays)
{
    tln::GameWorld& w = world();
    // The last radio step judges this: A also makes the soldier jump, and while a list is open it
    // must say the line instead.
    w.move.on_ground = 1;
    enter(213);
    step_at(0.31);
    EXPECT_EQ(app.autotest_step, 214);
    // Press and release are stages of their own, so a press lasts at least one step and the pad is
    // empty before the next button. The check of what a press did comes later still, together with
    // the next press: 215 reads the list and then presses down, 217 reads the line and then
    // presses A.
    EXPECT_EQ(handed().buttons, in::pad_dpad_up);
    step_at(0.13);
    EXPECT_EQ(app.autotest_step, 215);
    EXPECT_EQ(handed().buttons, 0u);
    w.radio_group = 1; // what the world made of the press
    w.radio_line = 0;
    step_at(0.13);
    EXPECT_EQ(app.autotest_step, 216);
    EXPECT_EQ(log.count(1, "autotest: pad: d-pad up opened radio list 1"), 1);
    EXPECT_EQ(handed().buttons, in::pad_dpad_down);
    step_at(0.13);
    EXPECT_EQ(app.autotest_step, 217);
    EXPECT_EQ(handed().buttons, 0u);
    w.radio_line = 1;
    step_at(0.31);
    EXPECT_EQ(app.autotest_step, 218);
    EXPECT_EQ(app.screenshot_request, "pad_radio");
    EXPECT_EQ(log.count(1, "autotest: pad: d-pad down picked line 1 of list 1"), 1);
    EXPECT_EQ(handed().buttons, in::pad_a);
    // -1 stands for no open list. Saying the line closes it, and that is how the driver knows A
    // was taken.
    w.radio_group = -1;
    step_at(0.26);
    EXPECT_EQ(app.autotest_step, 219);
    EXPECT_EQ(log.count(1, "autotest: pad: A said the line (list now -1) and you stayed down"), 1);
    EXPECT_EQ(handed().buttons, 0u);
}

TEST_F(PadStages, ARadioStepThatMissesIsMarked)
{
    struct Case {
        int32_t stage;
        int32_t group, line;
        bool on_ground;
        std::string text;
    };
    // Each row breaks one condition. List 0 is open but is the wrong one, since up must open list
    // 1; a right line in no list fails; and A fails both when the list stays open and when the
    // list closed but the soldier left the ground.
    const Case cases[] = {
        {215, -1, 0, true, "autotest: pad: d-pad up opened radio list -1" + failed},
        {215, 0, 0, true, "autotest: pad: d-pad up opened radio list 0" + failed},
        {217, 1, 0, true, "autotest: pad: d-pad down picked line 0 of list 1" + failed},
        {217, -1, 1, true, "autotest: pad: d-pad down picked line 1 of list -1" + failed},
        {218, 1, 1, true, "autotest: pad: A said the line (list now 1) and you stayed down" + failed},
        {218, -1, 1, false, "autotest: pad: A said the line (list now -1) and you jumped" + failed},
    };
    for (const Case& c : cases) {
        tln::GameWorld& w = world();
        w.radio_group = c.group;
        w.radio_line = c.line;
        w.move.on_ground = c.on_ground;
        enter(c.stage);
        // Longer than the waits of these three stages, which the test above passes with at most
        // 0.31 s, so one step brings the judgement.
        step_at(0.35);
        // A miss is marked and the walk goes on to the next stage, so one broken button does not
        // hide the results of those after it.
        EXPECT_EQ(app.autotest_step, c.stage + 1);
        EXPECT_EQ(log.count(1, c.text), 1) << c.text;
    }
}

TEST_F(PadStages, YIsHeldBetweenThreeAndFourAndAHalfTenthsAndMustChangeTheSlot)
{
    struct Case {
        int32_t slot_after;
        std::string text;
    };
    // Slots count from 0 in the world and from 1 in the line, so slot 0 is written as slot 1. Y
    // must lead to a different slot; the second row leaves it unchanged and is marked.
    const Case cases[] = {
        {1, "autotest: pad: Y took you from slot 1 to slot 2"},
        {0, "autotest: pad: Y took you from slot 1 to slot 1" + failed},
    };
    for (const Case& c : cases) {
        tln::GameWorld& w = world();
        w.slot = 0;
        enter(219);
        step_at(0.0);
        EXPECT_EQ(handed().buttons, 0u);
        step_at(0.35);
        EXPECT_EQ(handed().buttons, in::pad_y);
        w.slot = c.slot_after;
        step_at(0.5);
        EXPECT_EQ(handed().buttons, 0u);
        EXPECT_EQ(app.autotest_step, 219);
        step_at(0.81);
        EXPECT_EQ(app.autotest_step, 220);
        EXPECT_EQ(log.count(1, c.text), 1) << c.text;
    }
}

TEST_F(PadStages, StartOpensTheMenuAndBClosesItThenThePadIsTakenAwayAndTheWalkGoesOn)
{
    tln::GameWorld& w = world();
    // Left over from what came before on purpose. When the pad is taken away, the flags must be
    // the forward walk alone and weapon_state[0] must be back at 0, so the match continues from a
    // known state.
    w.test_move_flags = tln::test_fire;
    w.weapon_state[0] = 0.4f;
    app.options.autotest = testing::TempDir();
    enter(220);
    step_at(0.1);
    EXPECT_EQ(handed().buttons, 0u);
    step_at(0.3);
    EXPECT_EQ(handed().buttons, in::pad_start);
    w.menu_open = true;
    step_at(0.4);
    EXPECT_EQ(handed().buttons, 0u);
    step_at(0.81);
    EXPECT_EQ(app.autotest_step, 221);
    EXPECT_EQ(app.screenshot_request, "pad_menu");
    EXPECT_EQ(log.count(1, "autotest: pad: Start: the menu is open"), 1);

    step_at(0.3);
    EXPECT_EQ(handed().buttons, in::pad_b);
    w.menu_open = false;
    step_at(0.4);
    EXPECT_EQ(handed().buttons, 0u);
    // Letting go of B does not yet take the controller away. That comes with the check of the
    // menu, in the step that moves on to stage 16.
    EXPECT_TRUE(app.pads.test_on);
    step_at(0.81);
    EXPECT_EQ(app.autotest_step, 16);
    EXPECT_EQ(log.count(1, "autotest: pad: B: the menu is closed"), 1);
    EXPECT_EQ(log.starting("autotest: recording the match's sound from t ").size(), 1u);
    EXPECT_FALSE(app.pads.test_on);
    EXPECT_EQ(w.weapon_state[0], 0.0f);
    EXPECT_EQ(w.test_move_flags, tln::test_forward);
}

TEST_F(PadStages, AMenuThatStartDidNotOpenOrBDidNotCloseIsMarkedAndClosed)
{
    tln::GameWorld& w = world();
    app.options.autotest = testing::TempDir();
    enter(220);
    step_at(0.3);
    step_at(0.81);
    EXPECT_EQ(log.count(1, "autotest: pad: Start: the menu is NOT open" + failed), 1);
    // Opened by hand after Start was seen to fail, so that B has a menu to close and its failure
    // can be tested as well.
    w.menu_open = true;
    step_at(0.3);
    step_at(0.81);
    EXPECT_EQ(log.count(1, "autotest: pad: B: the menu is still open" + failed), 1);
    // Closed by the driver, not by B. The walk after this needs a match without a menu over it.
    EXPECT_FALSE(w.menu_open);
    EXPECT_EQ(app.autotest_step, 16);
}

TEST_F(PadStages, AFrameLongerThanThePressWindowStillPressesForAFrameBeforeTheCheck)
{
    struct Case {
        const char* frames;
        std::vector<double> steps;     // seconds into the stage
        std::vector<uint32_t> held;    // what the pad holds after each
        size_t checked_at;             // the step that writes the line
    };
    const uint32_t b = in::pad_b;
    // The press goes out in the first step past its start, however late, and is let go in a later
    // one; the check waits for that. In the last row 0.9 s is already past the wait of 0.8 s, yet
    // that step presses and the line is written at 1.0 s. A driver that looked at the clock alone
    // would judge a button it had not pressed.
    const Case cases[] = {
        {"fast", {0.1, 0.25, 0.3, 0.4, 0.85}, {0, b, b, 0, 0}, 4},
        {"slower than the window", {0.1, 0.5, 0.9}, {0, b, 0}, 2},
        {"one frame past the check's wait", {0.9, 1.0}, {b, 0}, 1},
    };
    for (const Case& c : cases) {
        tln::GameWorld& w = world();
        w.menu_open = true;
        app.options.autotest = testing::TempDir();
        // The cases expect the same line exactly once, so the line of the case before has to go.
        log.lines.clear();
        enter(221);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            step_at(c.steps[i]);
            EXPECT_EQ(handed().buttons, c.held[i]) << c.frames << " " << c.steps[i];
            // The menu closes only after a step that held B, as the world would do it. A stage
            // that judged without pressing would find it still open.
            if (handed().buttons & b) w.menu_open = false; // the world took the press
            EXPECT_EQ(app.autotest_step, i >= c.checked_at ? 16 : 221) << c.frames << " " << c.steps[i];
        }
        EXPECT_EQ(log.count(1, "autotest: pad: B: the menu is closed"), 1) << c.frames;
    }
}

// [SECTION] The emblem maker

struct Emblem : PadStages {
    // Sets what the maker depends on: membership of a clan, a background to recognise later, and
    // the canvas rectangle, which stays as written because no window is drawn.
    void SetUp() override
    {
        PadStages::SetUp();
        app.session.clan = tln::proto::ClanState{};
        app.session.clan->member = true;
        app.session.clan->mark.background = 7;
        // The canvas as the maker drew it in the last frame: 300 pixels
        // square from (150, 200).
        app.ui->emblem_canvas_min[0] = 150;
        app.ui->emblem_canvas_min[1] = 200;
        app.ui->emblem_canvas_max[0] = 450;
        app.ui->emblem_canvas_max[1] = 500;
    }
    // The top layer is the snowflake as long as the starter's four layers are there. Stage 307
    // puts the Skull above it, and from then on this would return the Skull.
    tln::EmblemLayer& snowflake() { return app.ui->emblem_work.layers.back(); }
    // The maker open on the starter, as stage 300 leaves it.
    void open_maker()
    {
        enter(300);
        step_at(0.5);
        ASSERT_EQ(app.autotest_step, 301);
    }
    // What the server sent back: the clan's emblem and the profile's.
    void wearing(size_t clan_layers, size_t profile_layers)
    {
        app.session.clan->mark.layers.assign(clan_layers, tln::EmblemLayer{});
        app.session.profile.mark.layers.assign(profile_layers, tln::EmblemLayer{});
    }
};

TEST_F(Emblem, TheMakerOpensForTheClanOnTheStarterWithTheSnowflakeSelected)
{
    enter(300);
    step_at(0.399);
    EXPECT_EQ(app.autotest_step, 300);
    step_at(0.41);
    EXPECT_EQ(app.autotest_step, 301);
    const tln::UiState& u = *app.ui;
    EXPECT_TRUE(u.emblem_open);
    EXPECT_TRUE(u.emblem_for_clan);
    // The 7 comes from the clan's own emblem: the maker keeps its background and replaces the
    // layers with the starter.
    EXPECT_EQ(u.emblem_work.background, 7);
    ASSERT_EQ(u.emblem_work.layers.size(), 4u);
    EXPECT_EQ(u.emblem_selected, 3);
    struct Want {
        uint8_t shape, x, y, width, height, red, green, blue, flags;
    };
    // Listed from the bottom layer to the top. The last is the snowflake, which is why layer 3 is
    // the selected one, and the drags below start from its 100, 84.
    const Want want[] = {
        {23, 100, 100, 186, 190, 26, 44, 96, 0},
        {23, 100, 100, 168, 172, 224, 196, 110, 5},
        {20, 100, 150, 90, 40, 224, 196, 110, 0},
        {24, 100, 84, 80, 80, 255, 255, 255, 4},
    };
    for (size_t i = 0; i < 4; ++i) {
        const tln::EmblemLayer& l = u.emblem_work.layers[i];
        EXPECT_EQ(l.shape, want[i].shape) << i;
        EXPECT_EQ(l.across, want[i].x) << i;
        EXPECT_EQ(l.down, want[i].y) << i;
        EXPECT_EQ(l.width, want[i].width) << i;
        EXPECT_EQ(l.height, want[i].height) << i;
        EXPECT_EQ(l.turn, 0) << i;
        EXPECT_EQ(l.red, want[i].red) << i;
        EXPECT_EQ(l.green, want[i].green) << i;
        EXPECT_EQ(l.blue, want[i].blue) << i;
        EXPECT_EQ(l.opacity, 255) << i;
        EXPECT_EQ(l.flags, want[i].flags) << i;
    }
}

TEST_F(Emblem, WithoutAClanTheExtrasEndAfterFourSeconds)
{
    // The clan is there but the player is not a member. The stage waits four seconds for that to
    // change, then goes to 37, where the extras also end when all went well.
    app.session.clan->member = false;
    enter(300);
    step_at(4.0);
    EXPECT_EQ(app.autotest_step, 300);
    step_at(4.01);
    EXPECT_EQ(app.autotest_step, 37);
    EXPECT_FALSE(app.ui->emblem_open);
    EXPECT_EQ(log.count(3, "autotest: emblem: no clan to make one for" + failed), 1);
}

TEST_F(Emblem, TheSnowflakeIsDraggedRightThenTurnedByItsRing)
{
    open_maker();

    step_at(0.7);
    EXPECT_TRUE(gui->InputEventsQueue.empty()); // nothing before 0.8 s
    step_at(0.81);
    // Layer positions run over 200 units and the canvas is 300 pixels, so a unit is 1.5 pixels.
    // The snowflake at 100, 84 is 150 right and 126 down from the corner, at (300, 326).
    EXPECT_EQ(mouse().x, 150 + 150);
    EXPECT_EQ(mouse().y, std::floor(200 + 0.42f * 300));
    EXPECT_FALSE(last_button().has_value());
    step_at(1.01);
    EXPECT_EQ(app.autotest_step, 302);
    EXPECT_EQ(app.screenshot_request, "06l_emblem_maker");
    EXPECT_EQ(last_button(), true);
    // Takes the press out of the queue. Without this the checks that no button event was added
    // during the drag would find this one.
    frame_reads_input();

    step_at(0.125); // a quarter of the way
    // The pointer covers the 45 pixels, 30 units, in half a second, so 0.125 s is a quarter:
    // 311.25, kept as 311.
    EXPECT_EQ(mouse().x, std::floor(300 + 0.25f * 45));
    step_at(0.6);
    EXPECT_EQ(mouse().x, std::floor(150 + 0.65f * 300));
    EXPECT_FALSE(last_button().has_value());
    // No maker runs to follow the pointer, so the test writes the result. The line reports what
    // the layer holds, not where the pointer went.
    snowflake().across = 130; // where the maker put it
    step_at(0.71);
    EXPECT_EQ(last_button(), false);
    EXPECT_EQ(app.autotest_step, 303);
    EXPECT_EQ(log.count(1, "autotest: emblem: dragged the snowflake to 130, 84 (wanted 130, 84)"), 1);
    frame_reads_input();

    step_at(0.1);
    EXPECT_EQ(mouse().x, std::floor(150 + 0.65f * 300));
    // The ring is taken 84 pixels straight above the middle and let go 90 pixels to its right, in
    // a quarter turn. The distances differ, but the angle about the middle is 90 degrees.
    EXPECT_EQ(mouse().y, std::floor(200 + 0.14f * 300));
    EXPECT_FALSE(last_button().has_value());
    step_at(0.21);
    EXPECT_EQ(app.autotest_step, 304);
    EXPECT_EQ(last_button(), true);
    frame_reads_input();
    step_at(0.5);
    EXPECT_EQ(mouse().x, std::floor(150 + 0.95f * 300));
    EXPECT_EQ(mouse().y, std::floor(200 + 0.42f * 300));
    snowflake().turn = 88;
    step_at(0.71);
    EXPECT_EQ(app.autotest_step, 305);
    EXPECT_EQ(last_button(), false);
    EXPECT_EQ(log.count(1, "autotest: emblem: turned the snowflake to 88 degrees (wanted 90)"), 1);
}

// Letting go in the same step as the last move could end the drag before the maker had seen the
// pointer at its end, and the snowflake would stay short of it.
TEST_F(Emblem, TheButtonGoesUpOnlyAfterAFrameSawThePointerAtTheEnd)
{
    open_maker();
    step_at(1.01); // pressed at the start of the drag
    ASSERT_EQ(app.autotest_step, 302);
    ASSERT_EQ(last_button(), true);
    frame_reads_input();
    step_at(0.2);
    EXPECT_FALSE(last_button().has_value());
    // One slow frame from 40 % of the way to past the release time: the
    // pointer is put at the end, and the button stays down for this frame.
    step_at(0.9);
    EXPECT_EQ(mouse().x, std::floor(150 + 0.65f * 300));
    EXPECT_FALSE(last_button().has_value());
    EXPECT_EQ(app.autotest_step, 302);
    step_at(0.95);
    EXPECT_EQ(last_button(), false);
    EXPECT_EQ(app.autotest_step, 303);
}

TEST_F(Emblem, ADragThatMissesIsMarked)
{
    struct Case {
        int32_t stage;
        uint8_t x, y;
        uint16_t turn;
        std::string text;
    };
    // A position may be off by 2 units but not by 3 on either axis, and a turn by 3 degrees but
    // not by 4. 270 is a quarter turn as well, but the wrong way.
    const Case cases[] = {
        {302, 127, 84, 0, "autotest: emblem: dragged the snowflake to 127, 84 (wanted 130, 84)" + failed},
        {302, 130, 87, 0, "autotest: emblem: dragged the snowflake to 130, 87 (wanted 130, 84)" + failed},
        {302, 132, 82, 0, "autotest: emblem: dragged the snowflake to 132, 82 (wanted 130, 84)"},
        {304, 130, 84, 86, "autotest: emblem: turned the snowflake to 86 degrees (wanted 90)" + failed},
        {304, 130, 84, 93, "autotest: emblem: turned the snowflake to 93 degrees (wanted 90)"},
        {304, 130, 84, 270, "autotest: emblem: turned the snowflake to 270 degrees (wanted 90)" + failed},
    };
    open_maker();
    for (const Case& c : cases) {
        snowflake().across = c.x;
        snowflake().down = c.y;
        snowflake().turn = c.turn;
        enter(c.stage);
        // This step brings the pointer to the end, and the next one can then let go and judge.
        // With a single step at 0.71 s the button would stay down.
        step_at(0.6); // the pointer reaches the end
        step_at(0.71);
        EXPECT_EQ(app.autotest_step, c.stage + 1);
        EXPECT_EQ(log.count(1, c.text), 1) << c.text;
    }
}

TEST_F(Emblem, TheDragWaitsWhileTheMakerIsClosed)
{
    enter(301);
    step_at(1.5);
    // 1.5 s is past the 1.0 s at which the drag starts when the maker is open, so it is the closed
    // window that holds the stage back.
    EXPECT_EQ(app.autotest_step, 301);
    EXPECT_TRUE(gui->InputEventsQueue.empty());
}

TEST_F(Emblem, CtrlZAndCtrlYArePressedAndLetGoThenTheSnowflakeIsReadBack)
{
    struct Case {
        int32_t stage;
        ImGuiKey k;
        uint16_t turn_after;
        uint8_t x_after;
        std::string text;
    };
    // Ctrl+Z must take back the turn and leave the drag: turned 0, still at 130. Ctrl+Y must bring
    // the turn back. The last two rows break one of these each, a turn not undone and a position
    // that was lost.
    const Case cases[] = {
        {305, ImGuiKey_Z, 0, 130, "autotest: emblem: Ctrl+Z: the snowflake is at 130, 84 turned 0 (wanted 0)"},
        {306, ImGuiKey_Y, 90, 130, "autotest: emblem: Ctrl+Y: the snowflake is at 130, 84 turned 90 (wanted 90)"},
        {305, ImGuiKey_Z, 90, 130,
         "autotest: emblem: Ctrl+Z: the snowflake is at 130, 84 turned 90 (wanted 0)" + failed},
        {306, ImGuiKey_Y, 90, 100,
         "autotest: emblem: Ctrl+Y: the snowflake is at 100, 84 turned 90 (wanted 90)" + failed},
    };
    open_maker();
    for (const Case& c : cases) {
        enter(c.stage);
        step_at(0.19);
        EXPECT_TRUE(keys().empty());
        step_at(0.25);
        EXPECT_EQ(keys(), ctrl_down(c.k));
        // The driver looks at Ctrl in the input to know that its press arrived. Were the press
        // still queued, the next step would not see it as down.
        frame_reads_input();
        step_at(0.28); // Ctrl is down: not pressed again
        EXPECT_TRUE(keys().empty());
        step_at(0.41);
        EXPECT_EQ(keys(), ctrl_up(c.k));
        frame_reads_input();
        snowflake().across = c.x_after;
        snowflake().turn = c.turn_after;
        step_at(0.71);
        EXPECT_EQ(app.autotest_step, c.stage + 1);
        EXPECT_EQ(log.count(1, c.text), 1) << c.text;
    }
}

TEST_F(Emblem, SlowFramesStillPressCtrlZAndConfirmAndKeysTheGuiNeverTakesGiveUp)
{
    open_maker();
    snowflake().across = 130;

    // Ctrl+Z: no step inside 0.2..0.3 s.
    enter(305);
    step_at(0.1);
    // Past both the time to press and the time to let go. The step must still press and nothing
    // more; the release and the line follow together at 0.75 s.
    step_at(0.5);
    EXPECT_EQ(keys(), ctrl_down(ImGuiKey_Z));
    frame_reads_input();
    step_at(0.75);
    EXPECT_EQ(keys(), ctrl_up(ImGuiKey_Z));
    EXPECT_EQ(app.autotest_step, 306);
    frame_reads_input();

    // Ctrl+Y that the GUI never takes: the line after 3 s, marked.
    step_at(0.25);
    EXPECT_EQ(keys().size(), 2u);
    gui->InputEventsQueue.resize(0); // dropped: Ctrl never reads down
    // Well past the usual 0.7 s. The stage holds its judgement while the press has not been seen,
    // and after three seconds it judges the snowflake as it is.
    step_at(2.9);
    EXPECT_EQ(app.autotest_step, 306);
    step_at(3.01);
    EXPECT_EQ(app.autotest_step, 307);
    EXPECT_EQ(log.count(1, "autotest: emblem: Ctrl+Y: the snowflake is at 130, 84 turned 0 (wanted 90)" + failed), 1);

    // Confirm: no step inside 0.5..0.6 s; the press is let go in a later step.
    enter(308);
    step_at(0.1);
    step_at(0.8);
    EXPECT_EQ(last_button(), true);
    EXPECT_EQ(app.screenshot_request, "06m_emblem_made");
    frame_reads_input();
    step_at(0.85);
    EXPECT_EQ(last_button(), false);
    frame_reads_input();
    app.ui->emblem_open = false;
    step_at(0.95);
    EXPECT_EQ(app.autotest_step, 309);
}

TEST_F(Emblem, TheSkullGoesOnTopFromThePicturesAndConfirmIsClicked)
{
    open_maker();
    enter(307);
    step_at(0.29);
    EXPECT_EQ(app.autotest_step, 307);
    step_at(0.301);
    EXPECT_EQ(app.autotest_step, 308);
    tln::UiState& u = *app.ui;
    EXPECT_EQ(u.emblem_page, 1);
    // The starter's four layers and the Skull, which is selected in the snowflake's place. These
    // are the five shapes the clan has to be wearing in stage 309.
    ASSERT_EQ(u.emblem_work.layers.size(), 5u);
    EXPECT_EQ(u.emblem_selected, 4);
    const tln::EmblemLayer& skull = u.emblem_work.layers[4];
    EXPECT_EQ(skull.shape, 30);
    EXPECT_EQ(skull.across, 66);
    EXPECT_EQ(skull.down, 92);
    EXPECT_EQ(skull.width, 58);
    EXPECT_EQ(skull.height, 58);
    EXPECT_EQ(skull.red, 236);
    EXPECT_EQ(skull.green, 236);
    EXPECT_EQ(skull.blue, 230);
    EXPECT_EQ(skull.opacity, 255);
    EXPECT_EQ(skull.flags, 0);

    const ImVec2 confirm = tln::ui::classic_to_screen(768, 646);
    step_at(0.1);
    EXPECT_EQ(mouse().x, std::floor(confirm.x));
    EXPECT_EQ(mouse().y, std::floor(confirm.y));
    EXPECT_FALSE(last_button().has_value());
    step_at(0.55);
    EXPECT_EQ(app.screenshot_request, "06m_emblem_made");
    EXPECT_EQ(last_button(), true);
    frame_reads_input();
    step_at(0.75);
    EXPECT_EQ(last_button(), false);
    frame_reads_input();
    // The release alone does not end the stage: it moves on after 0.9 s if the maker has closed,
    // and waits up to three seconds for it otherwise.
    u.emblem_open = false; // Confirm closed it
    step_at(0.89);
    EXPECT_EQ(app.autotest_step, 308);
    step_at(0.91);
    EXPECT_EQ(app.autotest_step, 309);
}

TEST_F(Emblem, AConfirmThatLeavesTheMakerOpenIsMarkedAndTheMakerClosed)
{
    open_maker();
    enter(308);
    step_at(1.0);
    EXPECT_EQ(app.autotest_step, 308);
    step_at(3.01);
    EXPECT_EQ(app.autotest_step, 309);
    // The stage closes a maker that Confirm left open, so the window does not stand over the
    // stages that follow.
    EXPECT_FALSE(app.ui->emblem_open);
    EXPECT_EQ(log.count(3, "autotest: emblem: Confirm did not close the maker" + failed), 1);
}

TEST_F(Emblem, TheClanMustWearTheFiveShapesInItsViewAndOnTheProfile)
{
    struct Case {
        size_t clan_layers, profile_layers;
        bool worn;
    };
    // Five is the starter's four layers and the Skull. Both copies must have them, so a server
    // that updated just one leaves the stage waiting in either of the last two rows.
    const Case cases[] = {
        {5, 5, true},
        {5, 4, false}, // the Skull not kept on the profile
        {4, 5, false},
    };
    for (const Case& c : cases) {
        wearing(c.clan_layers, c.profile_layers);
        // A request stays in app until something clears it. Here the name from the first case
        // would make the later ones, which expect none, fail.
        app.screenshot_request.clear();
        enter(309);
        step_at(0.8);
        EXPECT_EQ(app.autotest_step, 309);
        if (!c.worn) {
            step_at(4.0);
            EXPECT_EQ(app.autotest_step, 309);
        }
        // A worn emblem is accepted right after 0.8 s. Otherwise the stage gives the server until
        // four seconds, then skips the Rewards stages and goes on at 37.
        step_at(c.worn ? 0.81 : 4.01);
        EXPECT_EQ(app.autotest_step, c.worn ? 320 : 37);
        EXPECT_EQ(log.count(1, "autotest: emblem: the clan wears its own emblem (5 shapes)"), c.worn ? 1 : 0);
        EXPECT_EQ(app.screenshot_request, c.worn ? "06n_clan_emblem" : "");
        EXPECT_EQ(log.count(3, "autotest: emblem: the server never sent the new emblem back" + failed),
                  c.worn ? 0 : 1);
        log.lines.clear();
    }
}

TEST_F(Emblem, TheClanEmblemTakesTheInjectedMouseAway)
{
    // ImGui starts with the mouse at -FLT_MAX, its sign for no mouse. Without a real position
    // first, mouse() would return that value even if the driver had queued nothing.
    ImGui::GetIO().MousePos = {300, 300};
    wearing(5, 5);
    enter(309);
    step_at(0.81);
    EXPECT_EQ(mouse().x, -FLT_MAX);
    EXPECT_EQ(mouse().y, -FLT_MAX);
}

// [SECTION] The Rewards window and the staff tabs

struct Rewards : PadStages {
    // The service's rewards of the day arrived: three quests, week day 4,
    // 75 minutes played, two events.
    tln::RewardsState& received(bool signed_today = false)
    {
        // Replaces rewards already there with fresh ones, so the boxes and the sign-in of an
        // earlier case are gone. The reference returned is valid until the rewards are replaced or
        // reset.
        tln::RewardsState& r = app.session.rewards.emplace();
        r.quests.resize(3);
        r.week_at = 4;
        r.minutes = 75;
        r.events.resize(2);
        r.signed_today = signed_today;
        return r;
    }
};

TEST_F(Rewards, TheWindowOpensOnTodayAfterTheClanWindowCloses)
{
    app.ui->clans_open = true;
    // Another tab than the first, so the test sees the stage go back to today.
    app.ui->rewards_tab = 2;
    enter(320);
    step_at(0.3);
    EXPECT_EQ(app.autotest_step, 320);
    step_at(0.31);
    EXPECT_EQ(app.autotest_step, 321);
    EXPECT_FALSE(app.ui->clans_open);
    EXPECT_TRUE(app.ui->rewards_open);
    EXPECT_EQ(app.ui->rewards_tab, 0);
}

TEST_F(Rewards, TheDayIsDescribedAndItsSignInCollected)
{
    struct Case {
        bool signed_today;
        std::string line;
    };
    const Case cases[] = {
        {false, "autotest: rewards: 3 quests, week day 4, not signed in today, 75 minutes, 2 events listed"},
        {true, "autotest: rewards: 3 quests, week day 4, signed in today, 75 minutes, 2 events listed"},
    };
    for (const Case& c : cases) {
        // Starts without rewards, so that after a second the stage has nothing to describe and
        // must wait. They are put in between the two steps.
        app.session.rewards.reset();
        enter(321);
        step_at(1.0);
        EXPECT_EQ(app.autotest_step, 321); // nothing received yet
        received(c.signed_today);
        step_at(1.1);
        EXPECT_EQ(app.autotest_step, 322);
        EXPECT_EQ(app.screenshot_request, "06p_rewards_today");
        EXPECT_EQ(log.count(1, c.line), 1) << c.line;
    }
}

TEST_F(Rewards, NoRewardsAfterFiveSecondsIsAnErrorAndTheStretchGoesOn)
{
    enter(321);
    step_at(5.0);
    EXPECT_EQ(app.autotest_step, 321);
    step_at(5.01);
    // The tabs can still be walked without rewards, so the stage moves to the next one and not out
    // of the stretch.
    EXPECT_EQ(app.autotest_step, 322);
    EXPECT_EQ(log.count(3, "autotest: rewards: the server sent no rewards" + failed), 1);
}

TEST_F(Rewards, TheSignInMustHoldAndEachTabIsPhotographedInTurn)
{
    struct Case {
        bool received, signed_today;
        std::string line;
    };
    // A sign-in that is there is accepted after one second. The other two rows, not signed in and
    // no rewards at all, are judged after ten seconds and give the same line.
    const Case cases[] = {
        {true, true, "autotest: rewards: signed in today: yes"},
        {true, false, "autotest: rewards: signed in today: NO" + failed},
        {false, false, "autotest: rewards: signed in today: NO" + failed},
    };
    for (const Case& c : cases) {
        app.session.rewards.reset();
        if (c.received) received(c.signed_today);
        enter(322);
        step_at(1.01);
        if (!c.signed_today) {
            // Not yet: the reply may still come on a loaded machine.
            EXPECT_EQ(app.autotest_step, 322);
            EXPECT_TRUE(log.starting("autotest: rewards: signed in today").empty());
            step_at(10.01);
        }
        EXPECT_EQ(log.count(1, c.line), 1) << c.line;
        log.lines.clear();
    }
    // A reply that comes late is judged when it comes.
    app.session.rewards.reset();
    enter(322);
    step_at(1.01);
    received(true);
    step_at(4.0);
    EXPECT_EQ(log.count(1, "autotest: rewards: signed in today: yes"), 1);
    EXPECT_EQ(app.autotest_step, 323);
    EXPECT_EQ(app.screenshot_request, "06q_rewards_collected");
    EXPECT_EQ(app.ui->rewards_tab, 1);
    // Opened by hand because the test entered at 322, past the stage that opens the window.
    // Otherwise the check at the end that it was closed would prove nothing.
    app.ui->rewards_open = true;
    step_at(0.71);
    EXPECT_EQ(app.autotest_step, 324);
    EXPECT_EQ(app.screenshot_request, "06r_rewards_quests");
    // The tab for the next picture is set in the step that asks for this one, which gives the
    // window 0.7 s to draw it. The picture of the quests therefore belongs to tab 1, set a stage
    // before.
    EXPECT_EQ(app.ui->rewards_tab, 2);
    step_at(0.71);
    EXPECT_EQ(app.autotest_step, 325);
    EXPECT_EQ(app.screenshot_request, "06s_rewards_events");
    EXPECT_FALSE(app.ui->rewards_open);
}

TEST_F(Rewards, TwoGrantedBoxesTakeTheWalkToTheGiftTab)
{
    app.screen = tln::Screen::lobby;
    enter(325);
    received().boxes[2] = 1;
    // One box is not enough. The stage counts kind 2 and wants two of them, and gift_pick then
    // names the same kind.
    step_at(1.2);
    EXPECT_EQ(app.autotest_step, 325);
    app.session.rewards->boxes[2] = 2;
    step_at(1.21);
    EXPECT_EQ(app.autotest_step, 326);
    tln::UiState& u = *app.ui;
    EXPECT_EQ(u.back_screen, tln::Screen::lobby);
    EXPECT_EQ(u.shop_kind, 2);
    EXPECT_EQ(u.inventory_page, 3);
    EXPECT_EQ(u.gift_pick, 2);
}

TEST_F(Rewards, BoxesThatNeverArriveAreAnErrorAfterTenSeconds)
{
    enter(325);
    received();
    step_at(10.0);
    EXPECT_EQ(app.autotest_step, 325);
    step_at(10.01);
    EXPECT_EQ(app.autotest_step, 326);
    EXPECT_EQ(log.count(3, "autotest: rewards: the granted boxes never arrived" + failed), 1);
}

TEST_F(Rewards, TheBoxIsPhotographedOpeningAndOpenedThenTheStaffEventsShow)
{
    app.screen = tln::Screen::lobby;
    enter(325);
    received().boxes[2] = 2;
    step_at(1.1);
    ASSERT_EQ(app.autotest_step, 326);

    // A time left standing would make the new box look opened long ago, so the step that starts an
    // opening has to set it back to -1.
    app.ui->box_opened_at = 5.0; // left from an earlier opening
    step_at(1.01);
    EXPECT_EQ(app.autotest_step, 327);
    EXPECT_EQ(app.screenshot_request, "06t_gift_tab");
    EXPECT_EQ(app.ui->box_opened_at, -1.0);

    step_at(0.3);
    EXPECT_EQ(app.autotest_step, 327); // no result yet
    tln::OpenBoxReply result;
    result.box = 2;
    result.ok = true;
    result.text = "500 SP";
    app.session.box_result = result;
    // Both pictures are timed from this moment and not from the stage's start, so the steps below
    // set the clock directly instead of using step_at().
    const double opened = app.frame_time + 0.05; // the window's first frame with it
    app.ui->box_opened_at = opened;
    app.frame_time = opened + 0.44;
    at::run(app);
    EXPECT_EQ(app.autotest_step, 327);
    app.frame_time = opened + 0.5;
    at::run(app);
    EXPECT_EQ(app.autotest_step, 328);
    EXPECT_EQ(app.screenshot_request, "06u_box_opening");

    // 1.29 s into stage 328 but 1.79 s after the opening, and the second picture is due at 1.8 s.
    // Counted from the stage it would come half a second late.
    app.frame_time = opened + 1.79;
    at::run(app);
    EXPECT_EQ(app.autotest_step, 328);
    app.frame_time = opened + 1.81;
    at::run(app);
    EXPECT_EQ(app.autotest_step, 329);
    EXPECT_EQ(app.screenshot_request, "06v_box_opened");
    EXPECT_EQ(log.count(1, std::string("autotest: rewards: a ") +
                               tln::box_kind_info(2).display_name + " held 500 SP"),
              1);
    // The result and its time are cleared together, so a later opening does not begin with this
    // one's answer.
    EXPECT_FALSE(app.session.box_result.has_value());
    EXPECT_EQ(app.ui->box_opened_at, -1.0);
    EXPECT_TRUE(app.ui->staff_open);
    EXPECT_EQ(app.ui->staff_tab, tln::staff_tab_events);
}

TEST_F(Rewards, ABoxThatNeverOpensIsAnErrorAndItsLateResultIsDropped)
{
    enter(327);
    step_at(5.01);
    EXPECT_EQ(app.autotest_step, 328);
    EXPECT_EQ(log.count(3, "autotest: rewards: the box never opened" + failed), 1);
    tln::OpenBoxReply late;
    app.session.box_result = late;
    // The result came but no window began to show it, so there is no moment to time the picture
    // from. The stage waits its five seconds, drops the result and moves on, and here the staff
    // panel stays closed.
    app.ui->box_opened_at = -1.0;
    step_at(5.01);
    EXPECT_EQ(app.autotest_step, 329);
    EXPECT_FALSE(app.session.box_result.has_value());
    EXPECT_FALSE(app.ui->staff_open);
}

TEST_F(Rewards, TheLastChristmasEventIsPickedWhenThereIsOne)
{
    struct Case {
        std::vector<uint8_t> themes;
        bool copy_present;
        int picked;
    };
    // The later of two Christmas events wins: of places 1 and 3 it is 3. With none in the list, an
    // empty list or no copy at all, the choice stays.
    const Case cases[] = {
        {{0, tln::theme_christmas, 2, tln::theme_christmas, 3}, true, 3},
        {{tln::theme_christmas}, true, 0},
        {{0, 2, 3}, true, 7}, // none: as it was
        {{}, true, 7},
        {{}, false, 7},
    };
    for (const Case& c : cases) {
        // Beyond the end of the lists below, the longest of which has five events, so a 7
        // afterwards means that the stage left the choice alone.
        app.ui->staff_event_index = 7;
        app.ui->staff_rewards.reset();
        if (c.copy_present) {
            app.ui->staff_rewards.emplace();
            for (uint8_t theme : c.themes) {
                tln::Event e;
                e.theme = theme;
                app.ui->staff_rewards->events.push_back(e);
            }
        }
        enter(329);
        step_at(1.19);
        EXPECT_EQ(app.autotest_step, 329);
        step_at(1.21);
        EXPECT_EQ(app.autotest_step, 330);
        EXPECT_EQ(app.screenshot_request, "06w_staff_events");
        EXPECT_EQ(app.ui->staff_event_index, c.picked);
    }
}

TEST_F(Rewards, TheStaffRewardsTabShowsItsBoxesThenItsQuestsAndTheClanWindowComesBack)
{
    tln::UiState& u = *app.ui;
    u.staff_open = true;
    u.staff_tab = tln::staff_tab_events;
    // Neither 0 nor 3, the two pages the stages set, so both changes can be seen.
    u.staff_rewards_page = 2;
    enter(330);
    step_at(0.61);
    EXPECT_EQ(app.autotest_step, 331);
    EXPECT_EQ(app.screenshot_request, "06x_staff_event_christmas");
    EXPECT_EQ(u.staff_tab, tln::staff_tab_rewards);
    EXPECT_EQ(u.staff_box_kind, 3);
    EXPECT_EQ(u.staff_rewards_page, 0);
    step_at(0.61);
    EXPECT_EQ(app.autotest_step, 332);
    EXPECT_EQ(app.screenshot_request, "06y_staff_rewards_boxes");
    EXPECT_EQ(u.staff_rewards_page, 3);
    step_at(0.59);
    EXPECT_EQ(app.autotest_step, 332);
    step_at(0.61);
    EXPECT_EQ(app.autotest_step, 37);
    EXPECT_EQ(app.screenshot_request, "06z_staff_rewards_quests");
    EXPECT_FALSE(u.staff_open);
    // The stretch began by closing the clan window in stage 320. It is opened again here, as the
    // walk expects to find it at 37.
    EXPECT_TRUE(u.clans_open);
}

TEST(PadStageTable, EveryStageOfTheStretchesHasCodeAndTheGapsHaveNone)
{
    // Starts before the first stretch and ends after the last, so the edges and the gaps 209, 222
    // to 299 and 310 to 319 are covered. A new stage needs its number added to the condition
    // below.
    for (int32_t stage = 190; stage <= 340; ++stage) {
        const bool coded = (stage >= 200 && stage <= 208) || (stage >= 210 && stage <= 221) ||
                           (stage >= 300 && stage <= 309) || (stage >= 320 && stage <= 332);
        EXPECT_EQ(at::pad_stage(stage) != nullptr, coded) << stage;
    }
}

} // namespace
