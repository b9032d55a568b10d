// The replay screen on a bare application object with a world made ready
// by hand: where it goes without a recording, the loading view's silence,
// the keys and when they are not the page's, the bar's buttons, speed
// arrows and seek bar, and its texts.
#include "ui/menus/recordings/replay_bar.h"

#include <cmath>

#include "client/world/world.h"
#include "game/rules/modes.h"
#include "ui/kit/classic/space.h"
#include "ui/tests/bare_menu_rig.h"

namespace {

using tln::Screen;

// These index the window's went_down table. In the tests below key_close steps the speed up and
// key_open steps it down.
constexpr int key_space = 0x20, key_escape = 0x1B, key_open = 0xDB, key_close = 0xDD;

// Each test begins unpaused at speed 1 with the world marked ready. Tests change app, the replay
// or the world directly and then draw frames, because the page reacts only while it is being
// drawn.
struct ReplayBar : menutest::BareMenuRig {
    void SetUp() override
    {
        // The rig's SetUp comes first here and its TearDown last below, so the world, which is
        // constructed from app, exists only while the rig is set up.
        BareMenuRig::SetUp();
        app.world = std::make_unique<tln::GameWorld>(app);
        // Set by hand because no map is loaded here. While it is false the page shows its loading
        // view and takes no keys.
        app.world->is_ready = true;
        tln::Replay r;
        // Ten minutes of messages the world ignores, one every 30 s.
        for (int i = 0; i <= 20; ++i) {
            // Times are in milliseconds and rise evenly: message i is due at i * 30000, the last
            // at 600000. The seek test relies on this spacing to work out which message comes
            // next.
            r.times.push_back(i * 30000);
            r.messages.push_back({});
        }
        r.match = 41;
        r.map = "no_such_map";
        r.complete = true;
        app.replay = std::move(r);
        app.watching_recording = true;
        app.screen = Screen::replay;
    }
    void TearDown() override
    {
        app.world.reset();
        BareMenuRig::TearDown();
    }
    // As the application dispatches it: only while the screen is the replay.
    void page()
    {
        // A key or click may leave the replay in the first frame of a run. The check keeps the
        // frames after it from drawing a page whose recording is gone.
        if (app.screen == Screen::replay) tln::replay_page(app);
    }
    void run(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) frame([&] { page(); });
    }
    // One frame with the key gone down, as the window reports it.
    void key(int code)
    {
        // The flag is up for one frame and lowered before the second. Left up, it would count as
        // another press, and a second Space would undo the pause.
        app.window.input.went_down[code] = 1;
        run();
        app.window.input.went_down[code] = 0;
        run();
    }
    // Takes a point in classic units, not pixels, and converts it only after a frame has been
    // drawn.
    void click_at(float x, float y)
    {
        ImGuiIO& io = ImGui::GetIO();
        run(); // the classic space follows the page's first frame
        const ImVec2 p = tln::ui::classic_to_screen(x, y);
        io.AddMousePosEvent(p.x, p.y);
        // The pointer rests on the spot before the button goes down, since ImGui works out what is
        // hovered from windows already drawn. Press and release then get frames of their own,
        // because an ordinary ImGui button reports its click on the release.
        run(2);
        io.AddMouseButtonEvent(0, true);
        run();
        io.AddMouseButtonEvent(0, false);
        run(2);
    }
    // Valid only while app.replay holds a value. After anything that leaves the replay, a test has
    // to look at app.replay itself.
    tln::Replay& replay() { return *app.replay; }
};

// Indices 0 to 5 stand for the speeds 0.25, 0.5, 1, 2, 4 and 8. A speed that matches none of them
// gives 2, the index of 1.
TEST(ReplaySpeeds, AStepIsTheOneWithinAHundredthElseOneTimes)
{
    struct Case {
        float speed;
        int index;
    };
    // 0.259 and 7.991 are each 0.009 away from a step and still match it, while 0.3 and 3 lie
    // between steps and fall back. NaN compares false with every step, so it has to end in the
    // fallback as well.
    const Case cases[] = {{0.25f, 0}, {0.259f, 0}, {0.5f, 1}, {1.0f, 2},   {2.0f, 3},
                          {4.0f, 4},  {8.0f, 5},   {7.991f, 5}, {3.0f, 2}, {0.3f, 2},
                          {0.0f, 2},  {-2.0f, 2},  {100.0f, 2}, {NAN, 2},  {INFINITY, 2}};
    for (const Case& c : cases) EXPECT_EQ(tln::replay_speed_index(c.speed), c.index) << c.speed;
}

TEST(ReplayClock, WholeMinutesAndSecondsOfTheMilliseconds)
{
    struct Case {
        double ms;
        const char* text;
    };
    // Fractions of a second are cut, so 59999 ms is still 0:59. Minutes never roll over into
    // hours: 7384000 ms is 7384 s, or 123 * 60 + 4. A huge value is held at the largest signed
    // 32-bit count of milliseconds, 2147483647, which is 2147483 s and so 35791:23. Negative times
    // and NaN read as zero.
    const Case cases[] = {{0, "0:00"},          {999, "0:00"},       {59999, "0:59"},
                          {60000, "1:00"},      {61500, "1:01"},     {600000, "10:00"},
                          {3599999, "59:59"},   {7384000, "123:04"}, {-5, "0:00"},
                          {NAN, "0:00"},        {1e300, "35791:23"}};
    for (const Case& c : cases) EXPECT_EQ(tln::replay_clock_text(c.ms), c.text) << c.ms;
}

TEST_F(ReplayBar, WithoutAWorldOrARecordingThePageGoesToTheLobby)
{
    for (int which = 0; which < 2; ++which) {
        // The first pass ends in the lobby, and page() draws nothing outside the replay screen, so
        // the screen is set back for the second pass.
        app.screen = Screen::replay;
        if (which == 0)
            app.replay.reset();
        else
            app.world.reset();
        run();
        EXPECT_EQ(app.screen, Screen::lobby) << which;
    }
}

TEST_F(ReplayBar, WhileTheWorldLoadsNeitherTheBarNorTheKeysAreThere)
{
    app.world->is_ready = false;
    run(3);
    EXPECT_EQ(open_window("##replaybar"), nullptr);
    // Each of these keys would change something checked below if the page took it: Esc the
    // recording and the screen, Space the pause, the bracket the speed.
    key(key_escape);
    key(key_space);
    key(key_close);
    EXPECT_TRUE(app.replay.has_value());
    EXPECT_EQ(app.screen, Screen::replay);
    EXPECT_FALSE(replay().paused);
    EXPECT_EQ(replay().speed, 1.0f);
    EXPECT_EQ(tln::ui::scale_mode(), tln::ui::ScaleLetterbox); // given back

    // The bar has to appear as soon as the flag turns, without the screen being entered again.
    app.world->is_ready = true;
    run(2);
    EXPECT_NE(open_window("##replaybar"), nullptr);
}

TEST_F(ReplayBar, BracketsStepTheSpeedAndHoldAtTheEnds)
{
    struct Case {
        float from;
        int key;
        float to;
    };
    // A speed of 3 is no step and counts as 1, so it goes to 2 or to 0.5 and not to a neighbour of
    // 3. At 8 and 0.25 the step is held and does not wrap round.
    const Case cases[] = {
        {1.0f, key_close, 2.0f}, {1.0f, key_open, 0.5f},   {3.0f, key_close, 2.0f},
        {3.0f, key_open, 0.5f},  {8.0f, key_close, 8.0f},  {0.25f, key_open, 0.25f},
        {4.0f, key_close, 8.0f}, {0.5f, key_open, 0.25f},
    };
    for (const Case& c : cases) {
        replay().speed = c.from;
        key(c.key);
        // An exact comparison is right here, since every step is a power of two and a float holds
        // it exactly.
        EXPECT_EQ(replay().speed, c.to) << c.from << " key " << c.key;
    }
}

TEST_F(ReplayBar, SpacePausesUnlessSomethingElseHasTheKeyboard)
{
    struct Case {
        const char* name;
        std::function<void()> set;
        bool toggles;
    };
    const Case cases[] = {
        {"nothing else", [] {}, true},
        {"free camera", [&] { app.world->spectator_view = 2; }, false},
        {"camera behind", [&] { app.world->spectator_view = 1; }, true},
        {"staff panel", [&] { app.ui->staff_open = true; }, false},
        {"options window", [&] { app.ui->options_open = true; }, false},
    };
    for (const Case& c : cases) {
        // The defaults are restored before each case makes its one change, so a window opened by
        // one case cannot decide the next.
        app.world->spectator_view = 1;
        app.ui->staff_open = false;
        app.ui->options_open = false;
        replay().paused = false;
        c.set();
        key(key_space);
        EXPECT_EQ(replay().paused, c.toggles) << c.name;
    }
    // Nor while the staff panel or the Options window is open do the
    // brackets and Esc work.
    app.ui->options_open = true;
    replay().speed = 1.0f;
    key(key_close);
    key(key_escape);
    EXPECT_EQ(replay().speed, 1.0f);
    EXPECT_TRUE(app.replay.has_value());
}

TEST_F(ReplayBar, SpaceIsTheTextFieldsWhileOneHasTheKeyboard)
{
    char buffer[16] = {};
    ImVec2 at;
    // The field and the page share one frame, with the field drawn first. For that reason this
    // test can't use run() or key(): they draw the page alone, and a field that is no longer drawn
    // loses the keyboard.
    const auto draw = [&] {
        ImGui::Begin("chat");
        ImGui::InputText("##line", buffer, sizeof buffer);
        // The field's corner is known only once it has been drawn, so the first frame comes before
        // the pointer is moved. The click then lands 4 pixels inside it.
        at = ImGui::GetItemRectMin();
        ImGui::End();
        page();
    };
    frame(draw);
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(at.x + 4, at.y + 4);
    frame(draw);
    io.AddMouseButtonEvent(0, true);
    frame(draw);
    io.AddMouseButtonEvent(0, false);
    // ImGui raises WantTextInput at the start of a frame that follows the field becoming active,
    // hence the extra frames before the check.
    for (int i = 0; i < 2; ++i) frame(draw);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    app.window.input.went_down[key_space] = 1;
    frame(draw);
    app.window.input.went_down[key_space] = 0;
    frame(draw);
    EXPECT_FALSE(replay().paused);
    EXPECT_TRUE(app.replay.has_value());
}

TEST_F(ReplayBar, EscLeavesForTheServersWhenNotJoined)
{
    // Leaving clears the recording, the world and the watching flag together, and leads to the
    // servers and not to the lobby, where a missing recording leads.
    key(key_escape);
    EXPECT_FALSE(app.replay.has_value());
    EXPECT_EQ(app.world, nullptr);
    EXPECT_FALSE(app.watching_recording);
    EXPECT_EQ(app.screen, Screen::servers);
}

TEST_F(ReplayBar, ThePlayButtonTogglesThePause)
{
    click_at(52, 725);
    EXPECT_TRUE(replay().paused);
    click_at(52, 725);
    EXPECT_FALSE(replay().paused);
}

TEST_F(ReplayBar, TheArrowsMoveTheSpeedOneStepHeldToItsEnds)
{
    // The arrows follow the same steps as the brackets, including 3 counting as 1. The x values
    // 107 and 193 are close to the middle of each arrow.
    struct Case {
        float from;
        float x;
        float to;
    };
    // The left arrow spans 101..114, the right one 186..199.
    const Case cases[] = {{1.0f, 193, 2.0f}, {1.0f, 107, 0.5f}, {3.0f, 193, 2.0f},
                          {8.0f, 193, 8.0f}, {0.25f, 107, 0.25f}};
    for (const Case& c : cases) {
        replay().speed = c.from;
        click_at(c.x, 725);
        EXPECT_EQ(replay().speed, c.to) << c.from << " at " << c.x;
    }
}

TEST_F(ReplayBar, TheSeekBarSeeksThroughTheApplicationBackAndForth)
{
    // Paused, the replay's clock doesn't run during the frames a click takes, so the time read
    // afterwards comes from the seek alone.
    replay().paused = true;
    // Halfway along the track is about five minutes in: the application
    // resumes a little before the point it was asked for.
    click_at(531, 725);
    const double half = replay().time;
    EXPECT_GT(half, 250000.0);
    EXPECT_LT(half, 350000.0);
    // next is the index of the first message not yet played. At 299000 ms, for example, messages 0
    // to 9 are due, 299000 / 30000 cuts to 9, and next is 10.
    EXPECT_EQ(replay().next, uint64_t(half / 30000.0) + 1);

    click_at(240, 725); // back toward the start: the world starts again
    EXPECT_LT(replay().time, 40000.0);
    EXPECT_LE(replay().next, 2u);
}

TEST_F(ReplayBar, LeaveEndsTheReplay)
{
    click_at(978, 725);
    EXPECT_FALSE(app.replay.has_value());
    EXPECT_EQ(app.screen, Screen::servers);
}

TEST_F(ReplayBar, TheTitleNamesTheMatchModeMapAndACutShortRecording)
{
    // The map's title and the mode's name are asked of the same sources the program has, so this
    // test fixes only the wording around them.
    const std::string map = app.map_title("no_such_map");
    const std::string mode = tln::mode_info(0).name;
    EXPECT_EQ(tln::replay_title(app, replay(), 0),
              "Match #41  -  " + mode + " on " + map +
                  ".  Space: pause   [ ]: speed   Esc: leave");
    replay().complete = false;
    // The largest 32-bit match number has to be printed unsigned; as a signed number it would read
    // -1.
    replay().match = 4294967295u;
    EXPECT_EQ(tln::replay_title(app, replay(), 0),
              "Match #4294967295  -  " + mode + " on " + map +
                  "  (cut short).  Space: pause   [ ]: speed   Esc: leave");
}

TEST_F(ReplayBar, ARecordingWithoutMessagesStillDrawsItsBar)
{
    replay().times.clear();
    replay().messages = {};
    // next indexes the two lists just emptied, so it goes back to the start with them.
    replay().next = 0;
    run(3);
    EXPECT_NE(open_window("##replaybar"), nullptr);
    click_at(531, 725); // the track spans 0..1 ms; a seek lands at 0
    EXPECT_EQ(replay().time, 0.0);
}

} // namespace
