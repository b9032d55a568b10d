// The pad as a menu driver, its rumble, and the display, on a whole
// application under a private X server. The pad is an injected state or a
// stand-in event device (a FIFO fed input_event records); what reaches the
// GUI is read from the GUI library's input queue before any frame takes it.
#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/app.h"
#include "client/tests/live_app.h"
#include "client/world/world.h"
#include "eng/image.h"
#include "eng/input/pads.h"

namespace {

using eng::input::PadState;
using Sizes = std::vector<std::pair<int32_t, int32_t>>;

// Each is a single bit, so a case can hold several buttons by joining them with |.
constexpr uint32_t pad_start = 0x10, pad_a = 0x1000, pad_b = 0x2000, pad_x = 0x4000;

// Each list keeps the order of the queue. For keys and buttons the second value is true for a
// press and false for a release.
struct GuiEvents {
    std::vector<std::pair<int, bool>> escapes; // key events for Escape
    std::vector<std::pair<int, bool>> buttons;
    std::vector<std::pair<float, float>> positions;
    std::vector<std::pair<float, float>> wheels;
};

// The events queued since the last call. The queue is left alone: the GUI
// library drops an event that repeats the last queued state of its key.
GuiEvents take_gui_events()
{
    // These outlast a single test, so the place reached is remembered together with the context it
    // belongs to.
    static ImGuiContext* context = nullptr;
    static int seen = 0;
    GuiEvents out;
    ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g) return out;
    // A new application brings a new context, and a queue shorter than the remembered place has
    // been emptied since. In both cases reading starts again from the front.
    if (g != context || seen > g->InputEventsQueue.Size) {
        context = g;
        seen = 0;
    }
    for (int i = seen; i < g->InputEventsQueue.Size; ++i) {
        const ImGuiInputEvent& e = g->InputEventsQueue[i];
        if (e.Type == ImGuiInputEventType_Key && e.Key.Key == ImGuiKey_Escape)
            out.escapes.emplace_back(0, e.Key.Down);
        if (e.Type == ImGuiInputEventType_MouseButton)
            out.buttons.emplace_back(e.MouseButton.Button, e.MouseButton.Down);
        if (e.Type == ImGuiInputEventType_MousePos)
            out.positions.emplace_back(e.MousePos.PosX, e.MousePos.PosY);
        if (e.Type == ImGuiInputEventType_MouseWheel)
            out.wheels.emplace_back(e.MouseWheel.WheelX, e.MouseWheel.WheelY);
    }
    seen = g->InputEventsQueue.Size;
    return out;
}

struct PadDriving : apptest::LiveApp {
    // The application is given the address of this state, so a test changes the fields here and
    // calls step() to have them read.
    PadState pad;

    PadDriving()
    {
        // Set in the constructor, which gtest runs before SetUp. The height of 1080 sets the
        // cursor's speed and the width its starting point.
        window_width = 1600;
        window_height = 1080;
    }

    // One frame's pad handling with the pad as it stands and a fixed step.
    GuiEvents step(float dt = 0.1f)
    {
        // Drops what was queued before, so the returned events come from this update_input()
        // alone.
        take_gui_events();
        app->dt = dt;
        app->set_pad_test_state(&pad);
        app->update_input();
        return take_gui_events();
    }
    // This is the window's own key state. The GUI events are a separate path, and the tests check
    // both.
    bool escape_down() const { return app->window.input.keys[0x1B] != 0; }
    bool button_down(int index) const { return app->window.input.buttons[index] != 0; }
};

TEST_F(PadDriving, InMenusStartAndBAreEscapeAAndXClickInControlOnlyStartAndNeverWhileBinding)
{
    // Puts the application either in the menus, without a world, or in control of a soldier: a
    // ready world with live input, its menu closed, on the match screen.
    auto world = [this](bool control) {
        if (!control) {
            app->world.reset();
            app->screen = tln::Screen::servers;
            return;
        }
        app->world = std::make_unique<tln::GameWorld>(*app);
        app->world->is_ready = true;
        app->world->input_live = true;
        app->world->menu_open = false;
        app->screen = tln::Screen::match;
    };
    struct Case {
        uint32_t buttons;
        bool control, capture, pad_on;
        bool escape, left, right;
    };
    // The rows take each button alone, first in the menus and then in control, where Start alone
    // still acts. The last two hold all four at once, and a binding in progress or a switched-off
    // pad silences them all.
    const Case cases[] = {
        {pad_start, false, false, true, true, false, false},
        {pad_b, false, false, true, true, false, false},
        {pad_a, false, false, true, false, true, false},
        {pad_x, false, false, true, false, false, true},
        {pad_start, true, false, true, true, false, false},
        {pad_b, true, false, true, false, false, false},
        {pad_a, true, false, true, false, false, false},
        {pad_x, true, false, true, false, false, false},
        {pad_start | pad_a | pad_b | pad_x, false, true, true, false, false, false},
        {pad_start | pad_a | pad_b | pad_x, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.buttons << " control " << c.control
                                        << " capture " << c.capture << " pad " << c.pad_on);
        world(c.control);
        // -1 means that no binding is in progress. Any slot number, 0 included, counts as one.
        app->ui->pad_capture = c.capture ? 3 : -1;
        app->settings.pad = c.pad_on;
        // A step with nothing held comes first, so that the next one sees a fresh press and not a
        // button still down from the previous row.
        pad = PadState{};
        step();
        pad.buttons = c.buttons;
        const GuiEvents down = step();
        EXPECT_EQ(escape_down(), c.escape);
        EXPECT_EQ(button_down(0), c.left);
        EXPECT_EQ(button_down(1), c.right);
        EXPECT_EQ(down.escapes.size(), c.escape ? 1u : 0u);
        EXPECT_EQ(down.buttons.size(), size_t(c.left) + size_t(c.right));
        // No row expects both clicks, so the first event is the only one. A becomes button 0 and X
        // button 1.
        if (c.left || c.right) {
            EXPECT_EQ(down.buttons.at(0), std::make_pair(c.left ? 0 : 1, true));
        }
        // Held: nothing new. Let go: released in both.
        EXPECT_TRUE(step().buttons.empty());
        pad.buttons = 0;
        const GuiEvents up = step();
        EXPECT_FALSE(escape_down());
        EXPECT_FALSE(button_down(0));
        EXPECT_FALSE(button_down(1));
        // The release adds one event for each press, so a row that pressed nothing must release
        // nothing either.
        EXPECT_EQ(up.escapes.size(), c.escape ? 1u : 0u);
        EXPECT_EQ(up.buttons.size(), size_t(c.left) + size_t(c.right));
    }
}

TEST_F(PadDriving, XHeldWhenABindingStartsIsReleased)
{
    pad.buttons = pad_x;
    step();
    ASSERT_TRUE(button_down(1));
    // X stays set in the pad state, so the release checked below comes from the binding and not
    // from the button.
    app->ui->pad_capture = 0;
    const GuiEvents events = step();
    EXPECT_FALSE(button_down(1));
    EXPECT_EQ(events.buttons, (std::vector<std::pair<int, bool>>{{1, false}}));
}

TEST_F(PadDriving, TheStickMovesTheCursorAtItsSpeedAndStopsAtTheLastPixel)
{
    ASSERT_EQ(app->window.height, 1080);
    ASSERT_EQ(app->window.width, 1600);
    // 1080 / 900 x 1500 = 1800 pixels a second at full deflection.
    pad.left_x = 1.0f;
    GuiEvents events = step(0.1f);
    EXPECT_FLOAT_EQ(app->pad_cursor_x, 800.0f + 180.0f); // from the centre
    EXPECT_FLOAT_EQ(app->pad_cursor_y, 540.0f);
    ASSERT_EQ(events.positions.size(), 1u);
    EXPECT_FLOAT_EQ(events.positions[0].first, 980.0f);

    struct Case {
        float x, y;
        float dx, dy; // for a step of 0.1 s
    };
    // The figures are each axis times the stick's length, with the length capped at 1, times the
    // 180 pixels of a full step. For (0, 0.5) that is 0.5 x 0.5 x 180 = 45, and for (-0.25, 0) it
    // is 0.0625 x 180 = 11.25. At (1, 1) the length 1.41 counts as 1, so both axes move 180.
    const Case cases[] = {
        {0.01f, 0.0f, 0.0f, 0.0f},    // within the dead zone
        {0.0f, 0.5f, 0.0f, -45.0f},   // up is up the screen; half way, a quarter
        {0.6f, -0.8f, 108.0f, 144.0f}, // length 1
        {1.0f, 1.0f, 180.0f, -180.0f}, // past full: held to full speed
        {-0.25f, 0.0f, -11.25f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // The cursor carries on from one case to the next, so each is measured from where the last
        // one left it.
        const float x0 = app->pad_cursor_x, y0 = app->pad_cursor_y;
        pad.left_x = c.x;
        pad.left_y = c.y;
        events = step(0.1f);
        EXPECT_NEAR(app->pad_cursor_x - x0, c.dx, 0.01f);
        EXPECT_NEAR(app->pad_cursor_y - y0, c.dy, 0.01f);
        // A cursor that stays put must queue no position, or a resting stick would keep overriding
        // the mouse.
        EXPECT_EQ(events.positions.empty(), c.dx == 0.0f && c.dy == 0.0f);
    }
    pad.left_x = 1.0f;
    pad.left_y = -1.0f;
    // 20 steps of 180 pixels make 3600, enough to cross the window from any point and run into the
    // edge.
    for (int i = 0; i < 20; ++i)
        step(0.1f);
    EXPECT_EQ(app->pad_cursor_x, 1599.0f);
    EXPECT_EQ(app->pad_cursor_y, 1079.0f);
    pad.left_x = -1.0f;
    pad.left_y = 1.0f;
    for (int i = 0; i < 20; ++i)
        step(0.1f);
    EXPECT_EQ(app->pad_cursor_x, 0.0f);
    EXPECT_EQ(app->pad_cursor_y, 0.0f);

    // In control the stick is the soldier's.
    app->world = std::make_unique<tln::GameWorld>(*app);
    app->world->is_ready = true;
    app->world->input_live = true;
    app->screen = tln::Screen::match;
    pad.left_x = 1.0f;
    pad.left_y = 0.0f;
    // The cursor was left at 0 with the stick now fully right, so in the menus this step would
    // have moved it by 180.
    EXPECT_TRUE(step(0.1f).positions.empty());
    EXPECT_EQ(app->pad_cursor_x, 0.0f);
}

TEST_F(PadDriving, TheRightStickScrolls)
{
    pad.right_y = 0.5f;
    GuiEvents events = step(0.1f);
    ASSERT_EQ(events.wheels.size(), 1u);
    EXPECT_FLOAT_EQ(events.wheels[0].first, 0.0f);
    // Scrolling grows in proportion to the deflection, unlike the cursor: 0.5 x 14 x 0.1 = 0.7 for
    // this step.
    EXPECT_FLOAT_EQ(events.wheels[0].second, 0.5f * 14.0f * 0.1f);
    pad.right_y = -0.01f;
    EXPECT_TRUE(step(0.1f).wheels.empty());
}

TEST_F(PadDriving, RumbleIsRaisedAndExtendedAndEndsOnTime)
{
    // step() does not run a whole frame, so the clock stands still until the test moves it.
    app->frame_time = 100.0;
    step();
    ASSERT_TRUE(app->pad_active);
    // Strength 0.8 until 100 + 1 = 101. The high motor gets the full strength and the low one 0.6
    // of it, 0.48.
    app->rumble(0.8f, 1.0f);
    step();
    EXPECT_FLOAT_EQ(app->pads.rumble_low, 0.48f);
    EXPECT_FLOAT_EQ(app->pads.rumble_high, 0.8f);
    app->rumble(0.3f, 0.2f); // weaker and shorter: changes nothing
    EXPECT_FLOAT_EQ(app->rumble_strength, 0.8f);
    EXPECT_DOUBLE_EQ(app->rumble_until, 101.0);
    app->frame_time = 100.5;
    // Strength and end are each raised on their own: 0.8 stays, while the end becomes 100.5 + 2 =
    // 102.5.
    app->rumble(0.2f, 2.0f); // weaker but longer: the end moves
    EXPECT_FLOAT_EQ(app->rumble_strength, 0.8f);
    EXPECT_DOUBLE_EQ(app->rumble_until, 102.5);
    // A strength above 1 is cut to 1, which gives the low motor 0.6. The end asked for, 100.6, is
    // earlier than 102.5 and is ignored.
    app->rumble(1.7f, 0.1f);
    step();
    EXPECT_FLOAT_EQ(app->pads.rumble_low, 0.6f);
    EXPECT_FLOAT_EQ(app->pads.rumble_high, 1.0f);
    app->frame_time = 102.6;
    step();
    EXPECT_EQ(app->pads.rumble_high, 0.0f);
    EXPECT_EQ(app->pads.rumble_low, 0.0f);
    // A new rumble after the last one ended starts from nothing.
    app->rumble(0.1f, 1.0f);
    EXPECT_FLOAT_EQ(app->rumble_strength, 0.1f);
    // A negative strength cannot lower the running one. Its end is the same 102.6 + 1 = 103.6, the
    // value the checks below still find.
    app->rumble(-2.0f, 1.0f);
    EXPECT_FLOAT_EQ(app->rumble_strength, 0.1f);

    // Without vibration, or without an active pad, requests are dropped.
    app->frame_time = 200.0;
    app->settings.pad_vibration = false;
    app->rumble(1.0f, 5.0f);
    // An accepted request would have moved the end to 200 + 5 = 205.
    EXPECT_DOUBLE_EQ(app->rumble_until, 103.6);
    app->settings.pad_vibration = true;
    app->settings.pad = false;
    // The setting alone is not enough: pad_active is brought up to date by update_input(), so a
    // step has to run before the request.
    step();
    app->rumble(1.0f, 5.0f);
    EXPECT_DOUBLE_EQ(app->rumble_until, 103.6);
}

TEST_F(PadDriving, AStoppedPadStopsItsRumble)
{
    app->frame_time = 10.0;
    step();
    // This rumble would last until 20 and the clock stays at 10, so the silence below can only
    // come from the pad being switched off.
    app->rumble(0.5f, 10.0f);
    step();
    ASSERT_FLOAT_EQ(app->pads.rumble_high, 0.5f);
    app->settings.pad = false;
    step();
    EXPECT_EQ(app->pads.rumble_high, 0.0f);
}

// [SECTION] A stand-in event device

const eng::input::PadDeviceQueries fed_queries = {
    [](int, const std::string&, uint8_t* bits, size_t size) {
        std::memset(bits, 0, size);
        // The bits hold one key per bit, eight to a byte. BTN_SOUTH is 0x130 = 304, so it is bit 0
        // of byte 38.
        bits[BTN_SOUTH / 8] |= 1 << (BTN_SOUTH % 8);
        return true;
    },
    [](int, const std::string&, char* out, size_t capacity) {
        std::snprintf(out, capacity, "%s", "Fed pad");
        return true;
    },
    [](int, const std::string&, uint16_t& vendor) {
        vendor = 0x045e;
        return true;
    },
    [](int, const std::string&, int code, eng::input::PadAxis& axis) {
        // The device has two sticks and nothing else that is analogue. Any other axis is reported
        // as missing.
        if (code != ABS_X && code != ABS_Y && code != ABS_RX && code != ABS_RY) return false;
        axis.has_range = true;
        // With this range and a resting value of 0, a raw 32767 is full deflection to the right.
        axis.minimum = -32768;
        axis.maximum = 32767;
        axis.value = 0;
        return true;
    },
};

struct FedPad : PadDriving {
    int writer = -1;
    void SetUp() override
    {
        PadDriving::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be
        // checked for here before the folder is used.
        if (HasFatalFailure()) return;
        const std::string folder = scratch.path + "/dev";
        mkdir(folder.c_str(), 0700);
        ASSERT_EQ(mkfifo((folder + "/event0").c_str(), 0600), 0);
        // On Linux a FIFO opened for both reading and writing opens at once. Opened for writing
        // alone and without blocking, it would fail until a reader exists.
        writer = open((folder + "/event0").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        // A FIFO cannot answer the ioctls of an event device, so these functions answer in its
        // place.
        eng::input::set_pad_device_queries(&fed_queries);
        eng::input::set_pad_device_folder(folder);
        // Makes a scan due at once, so the first update looks into the new folder.
        eng::input::pad_device().next_scan = 0;
    }
    void TearDown() override
    {
        // The folder and the queries are shared by the whole process and are put back for the
        // tests that follow.
        eng::input::set_pad_device_folder("/dev/input");
        eng::input::set_pad_device_queries(nullptr);
        // gtest calls TearDown even when SetUp failed, and then the FIFO may never have been
        // opened.
        if (writer >= 0) close(writer);
        PadDriving::TearDown();
    }
    void send(uint16_t type, uint16_t code, int32_t value)
    {
        input_event ev{};
        ev.type = type;
        ev.code = code;
        ev.value = value;
        ASSERT_EQ(write(writer, &ev, sizeof ev), ssize_t(sizeof ev));
    }
    // Unlike step(), this injects no pad state, so the input comes from the device.
    GuiEvents frame_step()
    {
        take_gui_events();
        app->dt = 0.1f;
        app->update_input();
        return take_gui_events();
    }
};

TEST_F(FedPad, AnEventDeviceDrivesTheMenusOnlyWhileTheWindowHasTheFocus)
{
    app->window.focused = true;
    frame_step();
    ASSERT_TRUE(app->pads.connected);
    ASSERT_TRUE(app->pad_active);
    send(EV_KEY, BTN_START, 1);
    // An event device ends each group of changes with a SYN_REPORT.
    send(EV_SYN, SYN_REPORT, 0);
    EXPECT_EQ(frame_step().escapes.size(), 1u);
    EXPECT_TRUE(escape_down());
    // Start is let go while the south button and the stick go down in one report. A single frame
    // has to show all three.
    send(EV_KEY, BTN_START, 0);
    send(EV_KEY, BTN_SOUTH, 1);
    send(EV_ABS, ABS_X, 32767);
    send(EV_SYN, SYN_REPORT, 0);
    const GuiEvents events = frame_step();
    EXPECT_FALSE(escape_down());
    EXPECT_TRUE(button_down(0));
    ASSERT_EQ(events.positions.size(), 1u);
    EXPECT_NEAR(events.positions[0].first, 800.0f + 180.0f, 0.1f);

    // Focus gone: the pad is inactive and lets go of what it held.
    app->window.focused = false;
    // The device has sent no release for the south button, so it is the loss of focus that lets go
    // of the click.
    frame_step();
    EXPECT_FALSE(app->pad_active);
    EXPECT_FALSE(button_down(0));
}

// [SECTION] Display

struct SmallDesktop : apptest::LiveApp {
    // The sizes are plain members, filled in here so that they stand before SetUp runs.
    SmallDesktop()
    {
        screen_width = 1366;
        screen_height = 768;
        window_width = 1024;
        window_height = 700;
    }
};

struct PlayersDesktop : SmallDesktop {
    // Outside a test run apply_display() changes the window itself and not just the vsync.
    PlayersDesktop() { test_run = false; }
    // The X server reports a resize through later events, so the size is polled for: 200 tries of
    // 10 ms, about 2 s, before giving up.
    bool window_is(int32_t w, int32_t h)
    {
        for (int i = 0; i < 200; ++i) {
            app->window.pump_events();
            if (app->window.width == w && app->window.height == h) return true;
            usleep(10000);
        }
        return false;
    }
};

using WideDesktop = apptest::LiveApp;

struct WidePlayersDesktop : PlayersDesktop {
    // Runs after the SmallDesktop constructor and replaces its screen size. The window still
    // starts at 1024 x 700.
    WidePlayersDesktop()
    {
        screen_width = 1920;
        screen_height = 1080;
    }
};

TEST_F(SmallDesktop, TheOfferedSizesFitTheDesktopOrTheUsableArea)
{
    EXPECT_EQ(app->display_modes(true, 0), (Sizes{{800, 600}, {1024, 768}, {1280, 720}, {1366, 768}}));
    // A window has the desktop less its panels.
    EXPECT_EQ(app->display_modes(false, 0), (Sizes{{800, 600}}));
    // The second argument picks a shape: 0 is any, 1 is 4:3 and 4 is 16:9. 1366 x 768 is not
    // exactly 16:9 (1.7786 against 1.7778) and still counts.
    EXPECT_EQ(app->display_modes(true, 4), (Sizes{{1280, 720}, {1366, 768}}));
    EXPECT_EQ(app->display_modes(true, 1), (Sizes{{800, 600}, {1024, 768}}));
    EXPECT_EQ(app->display_modes(true, 3), Sizes{});
}

TEST_F(WideDesktop, TheOfferedSizesAreSortedWithoutDuplicates)
{
    EXPECT_EQ(app->display_modes(true, 0),
              (Sizes{{800, 600},
                     {1024, 768},
                     {1152, 864},
                     {1280, 720},
                     {1280, 800},
                     {1280, 960},
                     {1280, 1024},
                     {1366, 768},
                     {1400, 1050},
                     {1440, 900},
                     {1600, 900},
                     {1680, 1050},
                     {1920, 1080}}));
    EXPECT_EQ(app->display_modes(true, 4), (Sizes{{1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}}));
    // The full 1920 x 1080 is missing here because a window has only 1016 rows on this desktop.
    EXPECT_EQ(app->display_modes(false, 4), (Sizes{{1280, 720}, {1366, 768}, {1600, 900}}));
}

TEST_F(SmallDesktop, InATestRunOnlyTheVsyncIsApplied)
{
    app->settings.vsync = true;
    // True asks for the whole screen. Neither this nor the size of 800 x 600 may reach the window
    // in a test run.
    app->settings.display = true;
    app->settings.width = 800;
    app->settings.height = 600;
    app->device->vsync = false;
    app->apply_display();
    EXPECT_TRUE(app->device->vsync);
    EXPECT_EQ(app->window.fullscreen, 0);
    // Events are pumped for a while so that a resize on its way would show in the size.
    for (int i = 0; i < 20; ++i)
        app->window.pump_events();
    EXPECT_EQ(app->window.width, 1024);
    EXPECT_EQ(app->window.height, 700);
}

TEST_F(PlayersDesktop, TheWindowTakesTheSettingsSizeWithinTheUsableAreaOrTheWholeScreen)
{
    app->settings.vsync = false;
    app->settings.display = false;
    app->settings.width = 1600; // more than the desktop has
    app->settings.height = 900;
    // Set against the setting, so the check below proves that the vsync was applied.
    app->device->vsync = true;
    app->apply_display();
    EXPECT_FALSE(app->device->vsync);
    // Each side is limited on its own: 1600 to the 1366 of the desktop, 900 to the 704 rows its
    // panels leave free.
    EXPECT_TRUE(window_is(1366, 704));
    app->settings.width = 900;
    app->settings.height = 650;
    app->apply_display();
    EXPECT_TRUE(window_is(900, 650));
    app->settings.display = true;
    app->apply_display();
    EXPECT_EQ(app->window.fullscreen, 1);
}

} // namespace

namespace {

TEST_F(PlayersDesktop, TheCursorStartsAtThePointerKeepsItsFractionAndFollowsAMovedMouse)
{
    ASSERT_TRUE(app->window.focused);
    // Waits up to a second for the pointer to arrive. The margin is under one pixel because the
    // cursor has a fraction and the pointer may not.
    auto pointer_at = [this](float x, float y) {
        for (int i = 0; i < 200; ++i) {
            app->window.pump_events();
            float px = -1, py = -1;
            if (app->window.pointer_position(px, py) && std::fabs(px - x) < 1.0f &&
                std::fabs(py - y) < 1.0f)
                return true;
            usleep(5000);
        }
        return false;
    };
    app->window.warp_pointer(200, 300);
    ASSERT_TRUE(pointer_at(200, 300));
    eng::input::PadState pad;
    pad.left_x = 1.0f;
    app->set_pad_test_state(&pad);
    // The speed follows the window's height: 700 / 900 x 1500 x 0.1 = 116.67 pixels a step.
    const float step = 700.0f / 900.0f * 1500.0f * 0.1f;
    app->dt = 0.1f;
    app->update_input();
    EXPECT_NEAR(app->pad_cursor_x, 200.0f + step, 0.01f);
    EXPECT_NEAR(app->pad_cursor_y, 300.0f, 0.01f);
    ASSERT_TRUE(pointer_at(std::floor(200.0f + step), 300)); // warped there
    app->update_input();
    // The pointer sits at 316 while the cursor is at 316.67. Going on from the pointer would give
    // 432.67 and not 433.33, so a pointer still where it was put must not replace the cursor.
    EXPECT_NEAR(app->pad_cursor_x, 200.0f + 2 * step, 0.01f); // the fraction kept
    ASSERT_TRUE(pointer_at(std::floor(200.0f + 2 * step), 300));
    // The player moves the mouse: the cursor goes on from there.
    app->window.warp_pointer(50, 60);
    ASSERT_TRUE(pointer_at(50, 60));
    // The pointer is now far from where the cursor left it, so the cursor takes its place first
    // and then adds the step: 50 + 116.67 = 166.67.
    app->update_input();
    EXPECT_NEAR(app->pad_cursor_x, 50.0f + step, 0.01f);
    EXPECT_NEAR(app->pad_cursor_y, 60.0f, 0.01f);
    // The pad is a local here, so its address is withdrawn before it goes out of scope.
    app->set_pad_test_state(nullptr);
}

TEST_F(WidePlayersDesktop, TheWindowTakesTheSettingsSizeWithinTheUsableArea)
{
    struct Case {
        int32_t width, height, want_width, want_height;
    };
    // The panels take 64 rows, which leaves 1080 - 64 = 1016. The last row shows that a window
    // held to the limit can shrink again.
    const Case cases[] = {
        {1600, 900, 1600, 900},
        {1920, 1080, 1920, 1016},
        {2560, 1440, 1920, 1016},
        {1280, 720, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        app->settings.display = false;
        app->settings.width = c.width;
        app->settings.height = c.height;
        app->apply_display();
        EXPECT_EQ(app->window.fullscreen, 0);
        EXPECT_TRUE(window_is(c.want_width, c.want_height))
            << app->window.width << "x" << app->window.height;
    }
}

// [SECTION] Screenshots

TEST_F(WideDesktop, AScreenshotMakesItsFoldersAndAPathThatCannotBeWrittenIsReported)
{
    // The loading thread logs too: only the screenshot's lines are kept.
    std::mutex mutex;
    std::vector<std::string> log;
    eng::set_log_sink([&](int, const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        if (text.rfind("Screenshot", 0) == 0) log.push_back(text);
    });
    // One frame is drawn first so that there is a picture to save.
    app->frame();
    const std::string deep = scratch.path + "/shots/a/b/one.png";
    EXPECT_TRUE(app->save_screenshot(deep));
    {
        // The sink is still installed and another thread may be logging, so the list is read under
        // the lock.
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(log, std::vector<std::string>{"Screenshot: " + deep});
    }
    const std::optional<std::vector<uint8_t>> bytes = eng::fs::read_file(deep);
    ASSERT_TRUE(bytes.has_value());
    eng::Image image;
    // Decoding the file proves that a whole image was written, and its size must be that of the
    // window.
    ASSERT_TRUE(eng::decode_image(bytes->data(), bytes->size(), image, nullptr));
    EXPECT_EQ(image.width, uint32_t(app->window.width));
    EXPECT_EQ(image.height, uint32_t(app->window.height));

    // A file where a folder should be: nothing can be made under it.
    ASSERT_TRUE(eng::fs::write_file_atomic(scratch.path + "/plain", "x", 1));
    {
        std::lock_guard<std::mutex> lock(mutex);
        log.clear();
    }
    EXPECT_FALSE(app->save_screenshot(scratch.path + "/plain/two.png"));
    // Removed before the list is read without the lock, and before the locals it refers to are
    // gone.
    eng::set_log_sink(nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"Screenshot failed"});
    EXPECT_FALSE(std::filesystem::exists(scratch.path + "/plain/two.png"));
}

} // namespace
