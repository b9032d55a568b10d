// The window on a real X server: a private Xvfb per test process, driven from
// a second connection of the test's own (XSendEvent, real focus, pointer
// and size changes) and through XTest with xdotool.
#include "eng/window/window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "eng/log.h"
#include "eng/platform.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"
#include "imgui.h"
#include "imgui_internal.h"

// After the test framework: Xlib's macros (None, Bool) would break it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "eng/window/x11_library.h"

namespace {

using eng::Window;
using eng::WindowDesc;

// Calls done every 2 ms until it returns true or the time runs out. The last call after the loop
// catches a condition that came true during the final sleep, so done runs at least once even with
// a wait of zero. Since done may run many times, a callback with side effects has to allow for
// that.
bool wait_for(const std::function<bool()>& done, double seconds = 3.0)
{
    double end = eng::now() + seconds;
    while (eng::now() < end) {
        if (done()) return true;
        usleep(2000);
    }
    return done();
}

class WindowTest : public ::testing::Test {
protected:
    // Declared before the window, so it is destroyed after it: members go in reverse order, and
    // the server outlives its client.
    engtest::XvfbDisplay xvfb;
    Display* t = nullptr; // the test's own connection
    Window w;
    std::vector<std::string> log;

    // A failed ASSERT returns from here with t still null and the log sink not set. The test
    // framework still runs TearDown in that case, which is why TearDown checks t.
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.ok()) << xvfb.error;
        t = XOpenDisplay(xvfb.name.c_str());
        ASSERT_NE(t, nullptr);
        eng::set_log_sink([this](int, const std::string& text) { log.push_back(text); });
    }
    void TearDown() override
    {
        // The sink captures this fixture, so it has to be gone before the fixture is. The window
        // is closed while the server still runs.
        eng::set_log_sink(nullptr);
        w.close();
        if (t) XCloseDisplay(t);
    }

    // Brings the window to the state most tests start from: created, viewable and focused. The
    // ASSERTs here return from this helper only, so a failure is recorded but the calling test
    // goes on.
    void open(int width = 640, int height = 480, bool test_mode = false)
    {
        WindowDesc d;
        d.title = U"Tessaline";
        d.width = width;
        d.height = height;
        d.test_mode = test_mode;
        ASSERT_TRUE(w.create(d));
        // A normal window counts itself focused straight after create, before any focus event. A
        // test mode window does not.
        EXPECT_EQ(w.focused, !test_mode);
        // Input is only delivered to a viewable window.
        ASSERT_TRUE(wait_for([&] {
            w.pump_events();
            XWindowAttributes a;
            return XGetWindowAttributes(t, w.native_window, &a) && a.map_state == IsViewable;
        }));
        // Test mode stops here, so the server's input focus is never moved to such a window.
        if (test_mode) return;
        // The X server refuses focus for a window that is not viewable with a BadMatch error, so
        // this has to come after the wait above.
        XSetInputFocus(t, w.native_window, RevertToParent, CurrentTime);
        XSync(t, False);
        pump_until([&] { return w.focused; });
    }

    // Pumps the window before each check, so done sees the state with the newest events applied.
    // The result of pump_events is dropped, which lets a test go on waiting after a close request
    // has made it false.
    bool pump_until(const std::function<bool()>& done)
    {
        return wait_for([&] {
            w.pump_events();
            return done();
        });
    }
    // Lets every event already sent reach the window.
    void settle()
    {
        // The sync makes the server work through the test's requests first. The 20 pumps, about 1
        // ms apart, then give the events time to cross to the window's own connection. Tests use
        // this where they expect nothing to change, since there is then no condition to wait for.
        XSync(t, False);
        for (int i = 0; i < 20; ++i) {
            w.pump_events();
            usleep(1000);
        }
    }

    // Delivers a synthetic key event straight to the window, whatever has the focus. The modifiers
    // are just what state claims: an earlier sent Shift press does not add ShiftMask to later
    // events, so callers pass it themselves.
    void send_key(KeySym sym, bool down, unsigned state = 0)
    {
        XEvent ev{};
        ev.xkey.type = down ? KeyPress : KeyRelease;
        ev.xkey.display = t;
        ev.xkey.window = w.native_window;
        ev.xkey.root = DefaultRootWindow(t);
        ev.xkey.same_screen = True;
        // An event carries a keycode, not a symbol. XK_a and XK_A sit on one key and give the same
        // code, so only state decides between them.
        ev.xkey.keycode = XKeysymToKeycode(t, sym);
        ev.xkey.state = state;
        XSendEvent(t, w.native_window, True, down ? KeyPressMask : KeyReleaseMask, &ev);
        XSync(t, False);
    }
    // The button counterpart of send_key, with X's own button numbers. Wheel steps are buttons
    // too: 4 and 5 are vertical, 6 and 7 horizontal.
    void send_button(unsigned button, bool down)
    {
        XEvent ev{};
        ev.xbutton.type = down ? ButtonPress : ButtonRelease;
        ev.xbutton.display = t;
        ev.xbutton.window = w.native_window;
        ev.xbutton.root = DefaultRootWindow(t);
        ev.xbutton.same_screen = True;
        ev.xbutton.button = button;
        XSendEvent(t, w.native_window, True, down ? ButtonPressMask : ButtonReleaseMask, &ev);
        XSync(t, False);
    }
    // Moves the server's real pointer, so the window gets ordinary motion events rather than sent
    // ones. The coordinates count from the window's top left corner.
    void move_pointer(int x, int y)
    {
        XWarpPointer(t, None, w.native_window, 0, 0, 0, 0, x, y);
        XSync(t, False);
    }
    // Asks the server where the pointer is, relative to the window, so the answer does not depend
    // on what the window believes. The leading :: picks Xlib's Window type over eng::Window.
    std::pair<int, int> pointer_now()
    {
        ::Window root, child;
        int rx, ry, wx, wy;
        unsigned mask;
        XQueryPointer(t, w.native_window, &root, &child, &rx, &ry, &wx, &wy, &mask);
        return {wx, wy};
    }
    // Whether the window's connection holds a pointer grab: a second grab
    // from the test's connection is then refused.
    bool pointer_grabbed_by_window()
    {
        int r = XGrabPointer(t, DefaultRootWindow(t), False, ButtonPressMask, GrabModeAsync,
                             GrabModeAsync, None, None, CurrentTime);
        // A grab that succeeds has to be given back at once, or this probe would itself keep the
        // window from grabbing the pointer.
        if (r == GrabSuccess) XUngrabPointer(t, CurrentTime);
        XSync(t, False);
        // Other refusals, such as a grab window that is not viewable, do not count as a grab by
        // the window.
        return r == AlreadyGrabbed;
    }
    // Compares whole lines, not parts of them. The log gathers everything since SetUp.
    bool logged(const std::string& text) const
    {
        for (const std::string& line : log)
            if (line == text) return true;
        return false;
    }
};

// [SECTION] Creation

TEST_F(WindowTest, SmallDescriptorMakesTheSmallestWindowAndTitlesItInUtf8)
{
    // Both sizes lie below the smallest the window accepts, so 100x50 has to come out as 320x200,
    // in the window's fields as well as on the server.
    WindowDesc d;
    d.title = U"Tessaline \u00e9t\u00e9";
    d.width = 100;
    d.height = 50;
    ASSERT_TRUE(w.create(d));
    // The window maps itself last, so once it is viewable the server has
    // handled its title and size too.
    ASSERT_TRUE(wait_for([&] {
        w.pump_events();
        XWindowAttributes a;
        return XGetWindowAttributes(t, w.native_window, &a) && a.map_state == IsViewable;
    }));
    EXPECT_EQ(w.width, 320);
    EXPECT_EQ(w.height, 200);
    EXPECT_NE(w.native_window, 0u);
    EXPECT_TRUE(w.focused);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(t, w.native_window, &a));
    EXPECT_EQ(a.width, 320);
    EXPECT_EQ(a.height, 200);
    EXPECT_TRUE(logged("Window: X11, 320x200"));

    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // The length of 64 counts 32-bit units, so up to 256 bytes are read. The type is asked for by
    // name: if the title were stored as another type, the count would come back as zero and the
    // text comparison would fail.
    ASSERT_EQ(XGetWindowProperty(t, w.native_window, XInternAtom(t, "_NET_WM_NAME", False), 0, 64,
                                 False, XInternAtom(t, "UTF8_STRING", False), &type, &format,
                                 &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(format, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Tessaline \xc3\xa9t\xc3\xa9");
    XFree(data);
    // The older WM_NAME property is checked as well and has to hold the same UTF-8 bytes: U+00E9
    // becomes c3 a9 in both.
    char* classic = nullptr;
    ASSERT_TRUE(XFetchName(t, w.native_window, &classic));
    EXPECT_STREQ(classic, "Tessaline \xc3\xa9t\xc3\xa9");
    XFree(classic);
}

TEST_F(WindowTest, CloseDestroysTheWindowAndLaterCallsDoNothing)
{
    open();
    // Kept because close sets native_window to zero, and the server is asked about the old id
    // below.
    unsigned long id = w.native_window;
    w.close();
    EXPECT_EQ(w.native_window, 0u);
    EXPECT_EQ(w.display, nullptr);
    // A closed window gives the same answer as one asked to close, so a loop that runs on this
    // result ends either way.
    EXPECT_FALSE(w.pump_events());
    XWindowAttributes a;
    XSync(t, False);
    // Asking about a destroyed window raises a BadWindow error, and Xlib's default handler would
    // end the process. The handler is shared by the whole process, so the old one is put back
    // right after the call.
    auto old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    EXPECT_FALSE(XGetWindowAttributes(t, id, &a));
    XSetErrorHandler(old);
    float x, y;
    EXPECT_FALSE(w.pointer_position(x, y));
    w.set_mouse_captured(true); // no display: nothing to grab, no crash
    w.warp_pointer(1, 1);
    w.set_fullscreen(1, 0, 0);
}

// [SECTION] Keys

struct KeyCase {
    KeySym sym;
    unsigned state;
    // The first code is the one the test waits for. Modifiers list their sided code first and the
    // generic one second, as left Shift does with 160 and 16.
    std::vector<int> down; // codes that must read down after the press
};

// Plays each key alone through press, check and release. Each case relies on the previous one
// leaving no key down and no press recorded.
TEST_F(WindowTest, KeyPressesReachTheInputStateAsVirtualKeyCodes)
{
    open();
    const KeyCase cases[] = {
        {XK_a, 0, {65}},
        {XK_z, ShiftMask, {90}},
        {XK_7, 0, {55}},
        {XK_F5, 0, {116}},
        {XK_Escape, 0, {27}},
        {XK_Return, 0, {13}},
        {XK_space, 0, {32}},
        {XK_Left, 0, {37}},
        {XK_Shift_L, 0, {160, 16}},
        {XK_Shift_R, 0, {161, 16}},
        {XK_Control_L, 0, {162, 17}},
        {XK_Control_R, 0, {163, 17}},
        {XK_Alt_L, 0, {164, 18}},
        {XK_grave, 0, {192}},
        {XK_bracketleft, 0, {219}},
        {XK_KP_Add, 0, {107}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(XKeysymToString(c.sym));
        // Keycode 0 means the server's keymap does not have the symbol, and the sent event would
        // then mean nothing.
        ASSERT_NE(XKeysymToKeycode(t, c.sym), 0);
        send_key(c.sym, true, c.state);
        EXPECT_TRUE(pump_until([&] { return w.input.keys[c.down[0]] == 1; }));
        for (int code : c.down)
            EXPECT_EQ(w.input.keys[code], 1) << code;
        // With several codes down the lowest one is reported: left Shift sets 160 and 16 and gives
        // 16.
        EXPECT_EQ(w.input.first_pressed(), *std::min_element(c.down.begin(), c.down.end()));
        send_key(c.sym, false, c.state);
        EXPECT_TRUE(pump_until([&] { return w.input.keys[c.down[0]] == 0; }));
        for (int code : c.down)
            EXPECT_EQ(w.input.keys[code], 0) << code;
        // Forgets this frame's presses. Without it the Z case would still find the A press and
        // first_pressed would give 65 instead of 90.
        w.input.end_frame();
    }
}

TEST_F(WindowTest, KeypadSevenIsHomeWithOrWithoutNumLockAndTypesTheDigitWithIt)
{
    // The GUI context has to exist before gui_init and is destroyed only after gui_shutdown, here
    // and in the other GUI tests.
    ImGui::CreateContext();
    open();
    ASSERT_TRUE(w.gui_init());
    // Num Lock is passed as the Mod2 bit in the event's state, so no real lock key has to be
    // toggled.
    unsigned num_lock = Mod2Mask;
    for (unsigned state : {0u, num_lock}) {
        SCOPED_TRACE(state);
        // No GUI frame is started in this test, so nothing else empties the queue. Clearing it
        // leaves only this round's text to be read.
        GImGui->InputEventsQueue.clear();
        send_key(XK_KP_7, true, state);
        EXPECT_TRUE(pump_until([&] { return w.input.keys[36] == 1; }));
        std::string typed;
        for (const ImGuiInputEvent& e : GImGui->InputEventsQueue)
            if (e.Type == ImGuiInputEventType_Text) typed += char(e.Text.Char);
        // Num Lock changes only the text: both rounds set key 36, but the round with state zero
        // types nothing and the other types "7".
        EXPECT_EQ(typed, state ? "7" : "");
        send_key(XK_KP_7, false, state);
        EXPECT_TRUE(pump_until([&] { return w.input.keys[36] == 0; }));
    }
    w.gui_shutdown();
    ImGui::DestroyContext();
}

TEST_F(WindowTest, ShiftedLetterGivesTheCapitalAsTextAndControlGivesNoText)
{
    ImGui::CreateContext();
    open();
    ASSERT_TRUE(w.gui_init());
    EXPECT_STREQ(ImGui::GetIO().BackendPlatformName, "tessaline_x11");

    send_key(XK_Shift_L, true);
    send_key(XK_a, true, ShiftMask);
    // Waiting for the second key is enough. Events sent over one connection arrive in order, so
    // Shift has been handled by the time A reads down.
    ASSERT_TRUE(pump_until([&] { return w.input.keys[65] == 1; }));
    EXPECT_EQ(w.input.keys[16], 1);
    EXPECT_EQ(w.input.keys[160], 1);
    std::string typed;
    bool shift_mod = false, key_a = false, left_shift = false;
    for (const ImGuiInputEvent& e : GImGui->InputEventsQueue) {
        if (e.Type == ImGuiInputEventType_Text) typed += char(e.Text.Char);
        // The GUI takes the modifier and the physical key as separate events, so one Shift press
        // has to queue both ImGuiMod_Shift and ImGuiKey_LeftShift.
        if (e.Type == ImGuiInputEventType_Key && e.Key.Key == ImGuiMod_Shift && e.Key.Down)
            shift_mod = true;
        if (e.Type == ImGuiInputEventType_Key && e.Key.Key == ImGuiKey_A && e.Key.Down)
            key_a = true;
        if (e.Type == ImGuiInputEventType_Key && e.Key.Key == ImGuiKey_LeftShift && e.Key.Down)
            left_shift = true;
    }
    EXPECT_EQ(typed, "A");
    EXPECT_TRUE(shift_mod);
    EXPECT_TRUE(key_a);
    EXPECT_TRUE(left_shift);
    send_key(XK_a, false, ShiftMask);
    send_key(XK_Shift_L, false, ShiftMask);
    settle();

    // Shift's events are already handled after the settle, so from here on the queue holds only
    // the Control chord.
    GImGui->InputEventsQueue.clear();
    send_key(XK_Control_L, true);
    send_key(XK_a, true, ControlMask);
    ASSERT_TRUE(pump_until([&] { return w.input.keys[65] == 1; }));
    EXPECT_EQ(w.input.keys[17], 1);
    bool ctrl_mod = false;
    for (const ImGuiInputEvent& e : GImGui->InputEventsQueue) {
        // Control with A is a shortcut, not typing, so not even a control character may be queued
        // as text.
        EXPECT_NE(e.Type, ImGuiInputEventType_Text);
        if (e.Type == ImGuiInputEventType_Key && e.Key.Key == ImGuiMod_Ctrl && e.Key.Down)
            ctrl_mod = true;
    }
    EXPECT_TRUE(ctrl_mod);
    w.gui_shutdown();
    ImGui::DestroyContext();
}

TEST_F(WindowTest, HeldKeyRepeatsPressesAndStaysDownUntilItsOneRelease)
{
    open();
    // Five presses without a release, as key repeat can deliver them. The single release at the
    // end has to undo them all, which a count of presses would not do.
    for (int i = 0; i < 5; ++i)
        send_key(XK_w, true);
    ASSERT_TRUE(pump_until([&] { return w.input.keys[87] == 1; }));
    for (int frame = 0; frame < 3; ++frame) {
        // Ending the frame must leave a held key down. Only the release clears it.
        w.input.end_frame();
        send_key(XK_w, true);
        settle();
        EXPECT_EQ(w.input.keys[87], 1);
    }
    send_key(XK_w, false);
    EXPECT_TRUE(pump_until([&] { return w.input.keys[87] == 0; }));
}

// xdotool works through XTest, so these events take the server's normal route to the focused
// window and carry the modifier state the server itself keeps.
TEST_F(WindowTest, RealKeystrokesThroughXTestReachTheFocusedWindow)
{
    ImGui::CreateContext();
    open();
    ASSERT_TRUE(w.gui_init());
    ASSERT_TRUE(eng::run_command({"xdotool", "keydown", "shift", "key", "b", "keyup", "shift"}));
    // The key may be up again before the first pump, so the test waits on went_down, which still
    // holds the press within the frame, and not on keys.
    ASSERT_TRUE(pump_until([&] { return w.input.went_down[66] == 1; }));
    settle();
    EXPECT_EQ(w.input.went_down[16], 1);
    EXPECT_EQ(w.input.went_down[160], 1);
    EXPECT_EQ(w.input.keys[66], 0); // released again
    EXPECT_EQ(w.input.keys[16], 0);
    // Codes 16, 66 and 160 all went down in this frame, and the lowest is reported whatever the
    // order.
    EXPECT_EQ(w.input.first_pressed(), 16);
    std::string typed;
    for (const ImGuiInputEvent& e : GImGui->InputEventsQueue)
        if (e.Type == ImGuiInputEventType_Text) typed += char(e.Text.Char);
    EXPECT_EQ(typed, "B");

    w.input.end_frame();
    ASSERT_TRUE(eng::run_command({"xdotool", "mousemove", "--window",
                                  std::to_string(w.native_window), "20", "30", "click", "3"}));
    // X button 3 is index 1 in the input state, and button codes start at 256, so the click shows
    // up as 257.
    ASSERT_TRUE(pump_until([&] { return w.input.went_down[257] == 1; }));
    float x = 0, y = 0;
    EXPECT_TRUE(w.pointer_position(x, y));
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
    w.gui_shutdown();
    ImGui::DestroyContext();
}

// [SECTION] Mouse

TEST_F(WindowTest, ButtonsAndWheelReachTheInputState)
{
    open();
    // X numbers the middle button 2 and the right one 3, while the input state has right at 1 and
    // middle at 2. X buttons 8 and 9 follow as 3 and 4.
    struct {
        unsigned x_button;
        int index;
    } const buttons[] = {{1, 0}, {3, 1}, {2, 2}, {8, 3}, {9, 4}};
    for (auto b : buttons) {
        SCOPED_TRACE(b.x_button);
        send_button(b.x_button, true);
        EXPECT_TRUE(pump_until([&] { return w.input.buttons[b.index] == 1; }));
        EXPECT_EQ(w.input.first_pressed(), 256 + b.index);
        send_button(b.x_button, false);
        EXPECT_TRUE(pump_until([&] { return w.input.buttons[b.index] == 0; }));
        w.input.end_frame();
    }
    // The wheel counts presses only; horizontal steps and button 10 are not
    // the input state's.
    for (unsigned b : {4u, 4u, 5u, 4u, 6u, 7u, 10u}) {
        send_button(b, true);
        send_button(b, false);
    }
    settle();
    EXPECT_EQ(w.input.wheel, 2.0f);
    EXPECT_EQ(w.input.first_pressed(), 0);
}

TEST_F(WindowTest, CapturedMouseGivesRelativeMotionAndWarpsBackToTheCentre)
{
    open(640, 480);
    w.set_mouse_captured(true);
    XSync(t, False);
    EXPECT_TRUE(wait_for([&] { return pointer_grabbed_by_window(); }));
    // The centre of a 640x480 window is 320, 240.
    ASSERT_TRUE(wait_for([&] { return pointer_now() == std::make_pair(320, 240); }));
    settle();
    // Drops any motion that the jump to the centre caused, so the checks below start from zero.
    w.input.end_frame();

    // A pointer already at the centre has not moved, so this must add no motion.
    move_pointer(320, 240);
    settle();
    EXPECT_EQ(w.input.motion_x, 0);
    EXPECT_EQ(w.input.motion_y, 0);

    move_pointer(330, 240);
    EXPECT_TRUE(pump_until([&] { return w.input.motion_x != 0; }));
    settle();
    // The step from 320 to 330 counts as 10, and it has to stay 10 after the settle. If the
    // window's own warp back to 320 counted as motion, the sum would fall to 0.
    EXPECT_EQ(w.input.motion_x, 10);
    EXPECT_EQ(w.input.motion_y, 0);
    EXPECT_TRUE(wait_for([&] { return pointer_now() == std::make_pair(320, 240); }));

    w.set_mouse_captured(false);
    XSync(t, False);
    EXPECT_TRUE(wait_for([&] { return !pointer_grabbed_by_window(); }));
}

// Covers input held across a focus change. The window would not see a release that happens
// elsewhere, so it has to let go of keys, buttons and the pointer grab by itself.
TEST_F(WindowTest, LosingFocusReleasesEverythingAndRegainingItGrabsAgain)
{
    open(640, 480);
    send_key(XK_w, true);
    send_button(1, true);
    ASSERT_TRUE(pump_until([&] { return w.input.keys[87] && w.input.buttons[0]; }));
    w.set_mouse_captured(true);
    XSync(t, False);
    ASSERT_TRUE(wait_for([&] { return pointer_grabbed_by_window(); }));

    // Giving the focus to the root window takes it from the window while that stays mapped.
    XSetInputFocus(t, DefaultRootWindow(t), RevertToNone, CurrentTime);
    XSync(t, False);
    ASSERT_TRUE(pump_until([&] { return !w.focused; }));
    EXPECT_EQ(w.input.keys[87], 0);
    EXPECT_EQ(w.input.buttons[0], 0);
    EXPECT_TRUE(wait_for([&] { return !pointer_grabbed_by_window(); }));
    w.input.end_frame();
    EXPECT_EQ(w.input.keys[87], 0);
    EXPECT_EQ(w.input.first_pressed(), 0);

    // Puts the pointer away from the centre, so that finding it at 320, 240 afterwards proves a
    // new warp. set_mouse_captured is not called again: the wish for capture has to survive the
    // loss of focus.
    move_pointer(5, 5);
    XSetInputFocus(t, w.native_window, RevertToParent, CurrentTime);
    XSync(t, False);
    ASSERT_TRUE(pump_until([&] { return w.focused; }));
    XSync(t, False);
    EXPECT_TRUE(wait_for([&] { return pointer_grabbed_by_window(); }));
    EXPECT_TRUE(wait_for([&] { return pointer_now() == std::make_pair(320, 240); }));
}

TEST_F(WindowTest, PointerPositionAndWarpStayInsideTheWindow)
{
    open(640, 480);
    float x = -1, y = -1;
    move_pointer(100, 50);
    ASSERT_TRUE(pump_until([&] { return w.pointer_position(x, y); }));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    // Both values lie outside the window and are clamped to its edges: -5 becomes 0, and 10000
    // becomes 479, the last row of 480.
    w.warp_pointer(-5, 10000);
    EXPECT_TRUE(wait_for([&] { return pointer_now() == std::make_pair(0, 479); }));
    // 639 is the last column and passes unchanged, and 12.5 comes out as pixel 12.
    w.warp_pointer(639.0f, 12.5f);
    EXPECT_TRUE(wait_for([&] { return pointer_now() == std::make_pair(639, 12); }));
}

// Sends the same kinds of input as the tests above and expects none of it to have an effect, so a
// run in test mode does not depend on, or disturb, the desktop's keyboard and pointer.
TEST_F(WindowTest, TestModeTakesNoInputAndNeverGrabs)
{
    ImGui::CreateContext();
    open(640, 480, true);
    ASSERT_TRUE(w.gui_init());
    EXPECT_TRUE(w.test_mode);
    send_key(XK_a, true);
    send_button(1, true);
    send_button(4, true);
    move_pointer(10, 10);
    settle();
    uint8_t zero_keys[256] = {};
    EXPECT_EQ(std::memcmp(w.input.keys, zero_keys, 256), 0);
    EXPECT_EQ(w.input.buttons[0], 0);
    EXPECT_EQ(w.input.wheel, 0);
    float x, y;
    EXPECT_FALSE(w.pointer_position(x, y));
    // Focus events are the one kind the window may still queue for the GUI here.
    for (const ImGuiInputEvent& e : GImGui->InputEventsQueue)
        EXPECT_EQ(e.Type, ImGuiInputEventType_Focus);

    w.set_mouse_captured(true);
    settle();
    EXPECT_FALSE(pointer_grabbed_by_window());
    // The real pointer's place is the reference: neither the refused capture nor the warp below
    // may move it.
    auto before = pointer_now();
    w.warp_pointer(300, 300);
    XSync(t, False);
    EXPECT_EQ(pointer_now(), before);
    w.gui_shutdown();
    ImGui::DestroyContext();
}

// [SECTION] Size, fullscreen and close

TEST_F(WindowTest, ResizeIsReportedOnceAndCloseRequestEndsThePump)
{
    open(640, 480);
    // The size given at creation is not reported as a resize.
    EXPECT_FALSE(w.take_resized());
    XResizeWindow(t, w.native_window, 800, 600);
    XSync(t, False);
    // Waits on the plain flag because take_resized clears it as it reads, and the check below
    // needs the first take to still find it set.
    ASSERT_TRUE(pump_until([&] { return w.resized; }));
    EXPECT_EQ(w.width, 800);
    EXPECT_EQ(w.height, 600);
    EXPECT_TRUE(w.take_resized());
    EXPECT_FALSE(w.take_resized());

    // The close request is then sent to a hidden window, so it has to be noticed while minimised
    // too.
    w.hide();
    ASSERT_TRUE(pump_until([&] { return w.minimised; }));

    // Builds the message a window manager sends when the user closes a window. With an empty event
    // mask the server delivers it to the client that created the window.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w.native_window;
    ev.xclient.message_type = XInternAtom(t, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(t, "WM_DELETE_WINDOW", False));
    XSendEvent(t, w.native_window, False, NoEventMask, &ev);
    XSync(t, False);
    EXPECT_TRUE(pump_until([&] { return w.close_requested; }));
    EXPECT_FALSE(w.pump_events());
}

TEST_F(WindowTest, FullscreenRequestsGoToTheRootOnlyOnChange)
{
    open(640, 480);
    // Requests for a window's state are sent to the root window, and this selection lets the
    // test's connection receive copies of them.
    XSelectInput(t, DefaultRootWindow(t), SubstructureNotifyMask);
    XSync(t, False);
    Atom state = XInternAtom(t, "_NET_WM_STATE", False);
    Atom fs = XInternAtom(t, "_NET_WM_STATE_FULLSCREEN", False);
    // Empties the test's event queue and returns the action of each state request, 1 for add and 0
    // for remove. Other events under the root are skipped. Each request also has to name this
    // window, the fullscreen state and source 1, a normal application.
    auto requests = [&] {
        std::vector<long> actions;
        XSync(t, False);
        while (XPending(t)) {
            XEvent ev;
            XNextEvent(t, &ev);
            if (ev.type == ClientMessage && ev.xclient.message_type == state) {
                EXPECT_EQ(ev.xclient.window, w.native_window);
                EXPECT_EQ(Atom(ev.xclient.data.l[1]), fs);
                EXPECT_EQ(ev.xclient.data.l[3], 1);
                actions.push_back(ev.xclient.data.l[0]);
            }
        }
        return actions;
    };
    // The window's requests reach the server on their own connection:
    // gather until a marker sent after them arrives too.
    auto requests_then_marker = [&] {
        std::vector<long> all;
        wait_for([&] {
            std::vector<long> got = requests();
            all.insert(all.end(), got.begin(), got.end());
            // 99 is none of the protocol's actions, so it cannot be mistaken for a real request.
            // It is sent last on the same connection, so everything before it has arrived once it
            // is seen.
            return !all.empty() && all.back() == 99;
        });
        // If the wait ran out there is no marker to remove, and what did arrive is returned as it
        // is.
        if (!all.empty() && all.back() == 99) all.pop_back();
        return all;
    };
    // Fills in the same fields as a real request, because requests() checks them on the marker
    // too.
    auto mark = [&] {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w.native_window;
        ev.xclient.message_type = state;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 99;
        ev.xclient.data.l[1] = long(fs);
        ev.xclient.data.l[3] = 1;
        // Through the window's own connection, after its requests.
        eng::x11::library()->SendEvent(static_cast<Display*>(w.display), DefaultRootWindow(t),
                                       False, SubstructureNotifyMask, &ev);
        // Xlib buffers requests, so without the flush the marker could stay on the client side
        // while the test waits for it.
        eng::x11::library()->Flush(static_cast<Display*>(w.display));
    };
    w.set_fullscreen(1, 0, 0);
    w.set_fullscreen(1, 0, 0);
    mark();
    // Two equal calls give a single request, since the second changes nothing.
    EXPECT_EQ(requests_then_marker(), std::vector<long>{1});
    EXPECT_EQ(w.fullscreen, 1);
    // Leaving fullscreen also sets the size of the window, which the last check waits for.
    w.set_fullscreen(0, 1280, 720);
    mark();
    EXPECT_EQ(requests_then_marker(), std::vector<long>{0});
    EXPECT_TRUE(pump_until([&] { return w.width == 1280 && w.height == 720; }));
}

TEST_F(WindowTest, DesktopSizeGivesTheUsableSizeAndTheResolutionList)
{
    open();
    using Sizes = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(w.desktop_size(), std::make_pair(1920, 1080));
    // The usable height is 64 less than the desktop's: 1080 - 64 = 1016. The width is kept whole.
    EXPECT_EQ(w.usable_size(), std::make_pair(1920, 1016));
    // Sorted by width and then by height, ending with the desktop's own size.
    EXPECT_EQ(w.resolutions(), (Sizes{{1024, 768},
                                      {1280, 720},
                                      {1280, 800},
                                      {1280, 1024},
                                      {1366, 768},
                                      {1440, 900},
                                      {1600, 900},
                                      {1680, 1050},
                                      {1920, 1080}}));
}

TEST(WindowDesktops, OtherDesktopSizes)
{
    using Sizes = std::vector<std::pair<int32_t, int32_t>>;
    {
        engtest::XvfbDisplay x(1700, 1000);
        ASSERT_TRUE(x.ok()) << x.error;
        Window w;
        ASSERT_TRUE(w.create(WindowDesc{U"t", 640, 480, 0, false}));
        // On a 1700x1000 desktop 1280x1024 and 1680x1050 drop out for their height and 1920x1080
        // for both sides. The desktop's own size is listed although it is no standard one.
        EXPECT_EQ(w.resolutions(), (Sizes{{1024, 768},
                                          {1280, 720},
                                          {1280, 800},
                                          {1366, 768},
                                          {1440, 900},
                                          {1600, 900},
                                          {1700, 1000}}));
    }
    {
        engtest::XvfbDisplay x(1024, 240);
        ASSERT_TRUE(x.ok()) << x.error;
        Window w;
        ASSERT_TRUE(w.create(WindowDesc{U"t", 640, 480, 0, false}));
        // 240 - 64 would be 176, so the smallest height of 200 applies.
        EXPECT_EQ(w.usable_size(), std::make_pair(1024, 200));
    }
    // Without a display the window's own size stands in.
    Window none;
    none.width = 800;
    none.height = 230;
    EXPECT_EQ(none.desktop_size(), std::make_pair(800, 230));
    // The same rule applies without a display: 230 - 64 = 166 is raised to 200.
    EXPECT_EQ(none.usable_size(), std::make_pair(800, 200));
}

// [SECTION] GUI backend

TEST_F(WindowTest, GuiFrameGetsTheWindowSizeAClampedTimeAndNoMouseWhileGrabbed)
{
    ImGui::CreateContext();
    open(640, 480);
    w.gui_new_frame(); // not installed: the GUI is left alone
    EXPECT_NE(ImGui::GetIO().DisplaySize.x, 640);
    ASSERT_TRUE(w.gui_init());
    w.gui_new_frame();
    ImGuiIO& io = ImGui::GetIO();
    EXPECT_EQ(io.DisplaySize.x, 640);
    EXPECT_EQ(io.DisplaySize.y, 480);
    EXPECT_EQ(io.DisplayFramebufferScale.x, 1);
    // The first frame after gui_init gets the smallest step instead of zero, as the GUI needs a
    // time above zero from its second frame on.
    EXPECT_FLOAT_EQ(io.DeltaTime, 0.0001f);
    // A pause of 0.3 s is longer than the largest step of 0.25 s, so the next frame has to show
    // the upper limit.
    usleep(300000);
    w.gui_new_frame();
    EXPECT_FLOAT_EQ(io.DeltaTime, 0.25f);

    move_pointer(100, 50);
    ASSERT_TRUE(pump_until([&] {
        return !GImGui->InputEventsQueue.empty() &&
               GImGui->InputEventsQueue.back().Type == ImGuiInputEventType_MousePos;
    }));
    EXPECT_EQ(GImGui->InputEventsQueue.back().MousePos.PosX, 100);
    w.set_mouse_captured(true);
    w.gui_new_frame();
    ASSERT_FALSE(GImGui->InputEventsQueue.empty());
    const ImGuiInputEvent& last = GImGui->InputEventsQueue.back();
    EXPECT_EQ(last.Type, ImGuiInputEventType_MousePos);
    // A position of -FLT_MAX is how the GUI is told there is no mouse, so a captured pointer
    // cannot hover over or click anything in it.
    EXPECT_EQ(last.MousePos.PosX, -FLT_MAX);
    EXPECT_EQ(last.MousePos.PosY, -FLT_MAX);
    w.gui_shutdown();
    EXPECT_FALSE(w.gui_installed);
    ImGui::DestroyContext();
}

// [SECTION] Failures

TEST(WindowFailures, NoDisplayShowsTheFatalTextAndFails)
{
    engtest::TempFolder empty("nodisplay");
    // Copies are needed because setenv may invalidate the pointers getenv gave. The optional also
    // tells a variable that was unset from one that was empty.
    std::optional<std::string> path, display;
    if (const char* p = getenv("PATH")) path = p;
    if (const char* d = getenv("DISPLAY")) display = d;
    // No desktop tool can run, so no box can appear anywhere.
    setenv("PATH", empty.path.c_str(), 1);
    setenv("DISPLAY", ":64999", 1);
    std::vector<std::string> lines;
    // The sink refers to the local list, so it is taken out again as soon as create returns.
    eng::set_log_sink([&](int, const std::string& text) { lines.push_back(text); });
    Window w;
    EXPECT_FALSE(w.create(WindowDesc{U"t", 640, 480, 0, false}));
    eng::set_log_sink(nullptr);
    // The environment is restored before the ASSERT below, which could leave the test early and
    // pass the changed values on to later tests.
    if (path) setenv("PATH", path->c_str(), 1);
    if (display)
        setenv("DISPLAY", display->c_str(), 1);
    else
        unsetenv("DISPLAY");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Tessaline: The game could not open the display (is DISPLAY set? On "
                            "Wayland, XWayland must be on).");
    EXPECT_EQ(w.display, nullptr);
    EXPECT_FALSE(w.pump_events());
}

// Losing the server ends the whole process, so the scene runs in a child. Its changes to the
// environment stay there as well.
TEST(WindowFailures, DisplayThatGoesAwayEndsTheGameWithAMessage)
{
    // In this style the child starts the test binary afresh instead of only forking, so it does
    // not inherit threads or connections in a half-used state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit codes tell the stages apart: 50 means no server, 51 no window, and 52 that the loss
    // went unnoticed. Only code 1 together with the message passes.
    EXPECT_EXIT(
        {
            engtest::XvfbDisplay x;
            if (!x.ok()) _exit(50);
            engtest::TempFolder empty("lostdisplay");
            setenv("PATH", empty.path.c_str(), 1);
            Window w;
            if (!w.create(WindowDesc{U"t", 640, 480, 0, false})) _exit(51);
            x.stop();
            for (int i = 0; i < 1000; ++i) {
                // Reads and writes alternate, so the lost connection is met whichever of them
                // touches it first. The loop gives up after 1000 rounds of about 1 ms.
                w.pump_events();
                w.warp_pointer(10, 10);
                usleep(1000);
            }
            _exit(52);
        },
        ::testing::ExitedWithCode(1), "lost its connection to the display");
}

// [SECTION] Key tables

TEST(WindowKeys, KeysymTableMapsOntoVirtualKeys)
{
    // Keypad symbols come in two forms that map apart, such as XK_KP_Home to 36 and XK_KP_9 to
    // 105. Meta counts as Alt, and the AltGr symbol XK_ISO_Level3_Shift as right Alt, 165. Zero
    // means there is no code for the symbol, as with F13 or an accented letter.
    const std::pair<KeySym, int> rows[] = {
        {XK_BackSpace, 8},
        {XK_ISO_Left_Tab, 9},
        {XK_KP_Enter, 13},
        {XK_Pause, 19},
        {XK_Caps_Lock, 20},
        {XK_KP_Prior, 33},
        {XK_Next, 34},
        {XK_KP_End, 35},
        {XK_KP_Home, 36},
        {XK_KP_Down, 40},
        {XK_Print, 44},
        {XK_KP_Insert, 45},
        {XK_KP_Delete, 46},
        {XK_0, 48},
        {XK_9, 57},
        {XK_A, 65},
        {XK_z, 90},
        {XK_Super_L, 91},
        {XK_Super_R, 92},
        {XK_Menu, 93},
        {XK_KP_0, 96},
        {XK_KP_9, 105},
        {XK_KP_Multiply, 106},
        {XK_KP_Subtract, 109},
        {XK_KP_Decimal, 110},
        {XK_KP_Divide, 111},
        {XK_F1, 112},
        {XK_F12, 123},
        {XK_Num_Lock, 144},
        {XK_Scroll_Lock, 145},
        {XK_Meta_L, 164},
        {XK_Meta_R, 165},
        {XK_ISO_Level3_Shift, 165},
        {XK_semicolon, 186},
        {XK_equal, 187},
        {XK_comma, 188},
        {XK_minus, 189},
        {XK_period, 190},
        {XK_slash, 191},
        {XK_backslash, 220},
        {XK_bracketright, 221},
        {XK_apostrophe, 222},
        {XK_F13, 0},
        {XK_eacute, 0},
        {XK_KP_Begin, 0},
        {NoSymbol, 0},
    };
    for (auto [sym, vk] : rows)
        EXPECT_EQ(eng::vk_of_keysym(sym), vk) << XKeysymToString(sym);
}

TEST(WindowKeys, VirtualKeysMapOntoGuiKeysAndGenericModifiersGiveNone)
{
    // The generic codes 16, 17 and 18 give no GUI key. A left Shift press sets both 160 and 16,
    // and mapping both would name two keys for one press. 124 lies just past F12, and 256 is where
    // the mouse buttons begin.
    const std::pair<int, ImGuiKey> rows[] = {
        {8, ImGuiKey_Backspace},    {13, ImGuiKey_Enter},     {37, ImGuiKey_LeftArrow},
        {40, ImGuiKey_DownArrow},   {48, ImGuiKey_0},         {57, ImGuiKey_9},
        {65, ImGuiKey_A},           {90, ImGuiKey_Z},         {96, ImGuiKey_Keypad0},
        {105, ImGuiKey_Keypad9},    {112, ImGuiKey_F1},       {123, ImGuiKey_F12},
        {160, ImGuiKey_LeftShift},  {165, ImGuiKey_RightAlt}, {192, ImGuiKey_GraveAccent},
        {222, ImGuiKey_Apostrophe}, {16, ImGuiKey_None},      {17, ImGuiKey_None},
        {18, ImGuiKey_None},        {0, ImGuiKey_None},       {124, ImGuiKey_None},
        {256, ImGuiKey_None},
    };
    for (auto [vk, key] : rows)
        EXPECT_EQ(eng::gui_key_of_vk(vk), key) << vk;
}

// With no keyboard behind them, begin and end have no effect, and the take calls return false and
// leave the caller's string as it was.
TEST(WindowKeys, X11HasNoOnScreenKeyboard)
{
    EXPECT_FALSE(eng::text_input_supported());
    eng::text_input_begin();
    eng::text_input_end();
    std::string out = "kept";
    EXPECT_FALSE(eng::text_input_take_edit(out));
    EXPECT_FALSE(eng::text_input_take_submit(out));
    EXPECT_EQ(out, "kept");
}

// A keyboard standing in behind the hooks answers every call, and going back
// to none restores the platform's answers.
int stand_in_shown = 0;

TEST(WindowKeys, AStandInKeyboardAnswersBehindTheHooks)
{
    // The table is handed over by address, so it is static and stays valid for as long as the
    // hooks are set. The counter goes up on begin and down on end, which shows that each call
    // arrives exactly once.
    static const eng::TextInputHooks hooks = {
        [] { return true; },
        [] { ++stand_in_shown; },
        [] { --stand_in_shown; },
        [](std::string& out) {
            out = "edited";
            return true;
        },
        [](std::string& out, bool& enter) {
            out = "sent";
            enter = true;
            return true;
        },
    };
    eng::set_text_input_hooks(&hooks);
    EXPECT_TRUE(eng::text_input_supported());
    eng::text_input_begin();
    EXPECT_EQ(stand_in_shown, 1);
    eng::text_input_end();
    EXPECT_EQ(stand_in_shown, 0);
    std::string out;
    EXPECT_TRUE(eng::text_input_take_edit(out));
    EXPECT_EQ(out, "edited");
    bool enter = false;
    EXPECT_TRUE(eng::text_input_take_submit(out, &enter));
    EXPECT_EQ(out, "sent");
    EXPECT_TRUE(enter);
    // Emptied so that the text found below cannot be left over from the call before.
    out.clear();
    EXPECT_TRUE(eng::text_input_take_submit(out)); // the Enter wish may be ignored
    EXPECT_EQ(out, "sent");
    // The hooks are shared by the whole process. Left in place, they would make
    // X11HasNoOnScreenKeyboard fail if it ran after this test.
    eng::set_text_input_hooks(nullptr);
    EXPECT_FALSE(eng::text_input_supported());
    out = "kept";
    EXPECT_FALSE(eng::text_input_take_submit(out, &enter));
    EXPECT_EQ(out, "kept");
}

} // namespace

namespace {

// This test binary calls Xlib directly and so has the library loaded from the start. Only a
// separate program can show that it is absent before the window code asks for it.
TEST(WindowLibrary, LibX11IsLoadedAtRunTimeNotLinked)
{
    std::string cmd = std::string(TLN_TEST_HELPER_DIR) + "/eng_window_probe";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[128] = {};
    // The probe has to print its result as its first line. fgets keeps the newline, which is why
    // the expected text ends in one.
    ASSERT_NE(fgets(line, sizeof line, p), nullptr);
    // pclose waits for the probe to finish and returns its exit status, so a crash after the
    // printed line fails the test too.
    EXPECT_EQ(pclose(p), 0);
    EXPECT_STREQ(line, "before=0 loaded=1 after=1\n");
}

} // namespace
