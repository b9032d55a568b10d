// The Options window's controls page: key and pad capture by their rules,
// the plates' texts, and the tabs driven by real clicks on a bare
// application, reading the colours the frame draws.
#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "client/world/touch/controls.h"
#include "eng/input/input.h"
#include "eng/input/pads.h"
#include "eng/tests/temp_folder.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/toasts.h"
#include "ui/menus/options/options.h"
#include "ui/menus/options/controls.h"
#include "ui/tests/bare_menu_rig.h"

namespace {

using tln::Settings;
namespace in = eng::input;

// Indices into Settings::keys and Settings::pad_buttons alike. The tables below use them together
// with the default bindings, so a change of order or of defaults shows up here.
constexpr int jump = 4, crouch = 5, fire = 7, reload = 9, last_weapon = 10, use = 22,
              drop_weapon = 24;
// Letter keys are coded as their capital ASCII letter, which is why the tables can also write 'G'
// or 'K' directly.
constexpr int key_f = 'F', key_r = 'R';

// [SECTION] Key capture

struct KeyCase {
    // One capture step on fresh default settings. Only the actions listed in expect are compared,
    // and code 0 there means unbound.
    const char* name;
    int action;
    std::vector<int> pressed; // key codes, 256.. mouse buttons
    double after;             // seconds since the capture began
    bool running;             // still capturing afterwards
    std::vector<std::pair<int, int>> expect; // action, code
};

// A newly bound key is taken from the actions that had it, except that Drop weapon and Last weapon
// may share one. By default both stand on F: Jump on F clears the two, while Last weapon on F
// leaves Drop on F. The rows also rest on Jump being on space, Crouch on 160, Fire on 256 and
// Reload on R. Codes 16 to 18 are modifiers without a side and are passed over for 160 to 165;
// among several sided ones the highest wins, so 160, 162 and 164 give 164.
const KeyCase key_cases[] = {
    {"jump on F frees both F actions", jump, {key_f}, 0.3, false,
     {{jump, key_f}, {last_weapon, 0}, {drop_weapon, 0}}},
    {"drop on R frees Reload", drop_weapon, {key_r}, 0.3, false,
     {{drop_weapon, key_r}, {reload, 0}, {last_weapon, key_f}}},
    {"drop on last weapon's key keeps both", drop_weapon, {'G'}, 0.3, false, {{drop_weapon, 'G'}}},
    {"last weapon on F keeps drop", last_weapon, {key_f}, 0.3, false,
     {{last_weapon, key_f}, {drop_weapon, key_f}}},
    {"shift gives the left side", jump, {16, 160}, 0.3, false, {{jump, 160}}},
    {"right shift gives the right side", jump, {16, 161}, 0.3, false, {{jump, 161}}},
    {"the highest sided modifier wins", jump, {160, 162, 164}, 0.3, false, {{jump, 164}}},
    {"right alt over another key", jump, {'Q', 18, 165}, 0.3, false, {{jump, 165}}},
    {"a side-less code alone is not taken", jump, {17}, 0.3, true, {{jump, ' '}}},
    {"nothing pressed goes on", jump, {}, 5.0, true, {{jump, ' '}}},
    {"the starting click is not taken", fire, {256}, 0.1, true, {{fire, 256}, {jump, ' '}}},
    {"a click after the guard is", jump, {256}, 0.25, false, {{jump, 256}, {fire, 0}}},
    {"backspace unbinds", jump, {8}, 0.3, false, {{jump, 0}}},
    {"backspace waits for the guard", jump, {8}, 0.1, true, {{jump, ' '}}},
    {"escape keeps the key", jump, {27, 'K'}, 0.3, false, {{jump, ' '}, {crouch, 160}}},
};

TEST(KeyCapture, FollowsTheCaptureRules)
{
    for (const KeyCase& c : key_cases) {
        SCOPED_TRACE(c.name);
        // Fresh settings for each row keep one row's binding from leaking into the next. The
        // sharing row is found by a part of its name, so renaming it would drop its G setup
        // without any error.
        Settings edit;
        // G stands on Last weapon for the sharing case.
        if (std::string_view(c.name).find("last weapon's key") != std::string_view::npos)
            edit.keys[last_weapon] = 'G';
        in::Input input;
        // Codes from 256 up are mouse buttons counted from 0, so 256 presses button 0. All codes
        // go down before the single step, as keys pressed in one frame would.
        for (int code : c.pressed) {
            if (code >= 256)
                input.set_mouse_button(code - 256, true);
            else
                input.set_key(code, true);
        }
        // The last two arguments are the present time and the time the capture began; only their
        // difference matters to the rows. At 0.1 s a press is still ignored, at 0.25 s it is
        // taken.
        EXPECT_EQ(tln::key_capture_step(edit, c.action, input, 10.0 + c.after, 10.0), c.running);
        for (auto [action, code] : c.expect) EXPECT_EQ(edit.keys[action], code) << action;
    }
}

TEST(KeyCapture, ActionsOutsideTheTableEndAtOnceAndTouchNothing)
{
    // A is down and a full second has passed, so a valid action would bind here. It would also
    // return false, which makes the comparison of all keys the check that tells the two apart. The
    // values lie below the table and above it.
    for (int action : {-1, 37, 1000}) {
        Settings edit;
        const Settings before = edit;
        in::Input input;
        input.set_key('A', true);
        EXPECT_FALSE(tln::key_capture_step(edit, action, input, 11.0, 10.0));
        EXPECT_EQ(edit.keys, before.keys);
    }
}

TEST(KeyPlate, NamesOnlyCodesAKeyCanPress)
{
    // A plate shows a dash for whatever cannot be bound: 0, the three modifiers without a side,
    // negative codes and codes past the last mouse button. Mouse codes run from 256 to 260, so 261
    // is the first one outside.
    const std::pair<int, const char*> cases[] = {
        {0, "-"},   {16, "-"},   {17, "-"},         {18, "-"},   {261, "-"},
        {999, "-"}, {-4, "-"},   {'F', "F"},        {160, "LSHIFT"},
        {165, "RALT"}, {256, "MOUSE1"}, {260, "MOUSE5"},
    };
    for (auto [code, text] : cases) EXPECT_EQ(tln::key_plate_text(code), text) << code;
}

TEST(KeyPlate, AnUnboundKeyIsSavedAsNone)
{
    Settings edit;
    in::Input input;
    input.set_key(8, true);
    EXPECT_FALSE(tln::key_capture_step(edit, jump, input, 11.0, 10.0));
    EXPECT_EQ(tln::key_plate_text(edit.keys[jump]), "-");
    const std::string text = Settings::save_text(edit);
    EXPECT_NE(text.find("bind_jump = NONE"), std::string::npos);
    // Back starts with Jump on space. Reading 0 afterwards therefore proves that NONE was parsed;
    // a skipped line would have left the default.
    Settings back;
    Settings::load_text(back, text);
    EXPECT_EQ(back.keys[jump], 0);
}

// [SECTION] Pad capture

in::Pads pad_with(uint32_t now, uint32_t before = 0, bool connected = true)
{
    // Fills a pad snapshot by hand, with no device behind it. A button counts as newly pressed
    // when its bit is in now and not in before, so passing the same bit twice makes a held button.
    in::Pads pads;
    pads.connected = connected;
    pads.layout = in::pad_layout_xbox;
    pads.buttons = now;
    pads.previous_buttons = before;
    return pads;
}

// Like KeyCase, but with the pad as it stands in that frame and at most one keyboard key, since
// Escape and Backspace also steer a pad capture.
struct PadCase {
    const char* name;
    int action;
    in::Pads pads;
    int key; // a key that went down, 0 none
    double after;
    bool running;
    std::vector<std::pair<int, uint32_t>> expect;
};

TEST(PadCapture, FollowsTheCaptureRules)
{
    // The defaults in play are Jump on A, Crouch on B and action 14 on LB. Two new buttons at once
    // give the one with the lower bit, here LB over A. Unlike a key capture, this one runs out: at
    // 5.99 s it still waits, at 6.01 s it ends with the old button kept. Backspace clears already
    // at 0.05 s, when a pad button would still be ignored, and a disconnected pad ends the capture
    // even with A down.
    const PadCase cases[] = {
        {"A binds and leaves Jump", crouch, pad_with(in::pad_a), 0, 0.3, false,
         {{crouch, in::pad_a}, {jump, 0}}},
        {"menu is not taken", crouch, pad_with(in::pad_start), 0, 0.3, true,
         {{crouch, in::pad_b}}},
        {"a held button is not new", crouch, pad_with(in::pad_a, in::pad_a), 0, 0.3, true,
         {{crouch, in::pad_b}}},
        {"the lowest new bit", crouch, pad_with(in::pad_a | in::pad_lb), 0, 0.3, false,
         {{crouch, in::pad_lb}, {14, 0}}},
        {"use takes X from reload", use, pad_with(in::pad_x), 0, 0.3, false,
         {{use, in::pad_x}, {reload, 0}}},
        {"reload takes X from use", reload, pad_with(in::pad_x), 0, 0.3, false,
         {{reload, in::pad_x}, {use, 0}}},
        {"nothing before the guard", crouch, pad_with(in::pad_a), 0, 0.1, true,
         {{crouch, in::pad_b}, {jump, in::pad_a}}},
        {"six seconds end it", crouch, pad_with(0), 0, 6.01, false, {{crouch, in::pad_b}}},
        {"still waiting at six", crouch, pad_with(0), 0, 5.99, true, {{crouch, in::pad_b}}},
        {"a pulled pad ends it", crouch, pad_with(in::pad_a, 0, false), 0, 0.3, false,
         {{crouch, in::pad_b}, {jump, in::pad_a}}},
        {"escape keeps the button", crouch, pad_with(in::pad_a), 27, 0.3, false,
         {{crouch, in::pad_b}, {jump, in::pad_a}}},
        {"backspace clears at once", crouch, pad_with(0), 8, 0.05, false, {{crouch, 0}}},
    };
    for (const PadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Settings edit;
        in::Input input;
        if (c.key) input.set_key(c.key, true);
        EXPECT_EQ(tln::pad_capture_step(edit, c.action, input, c.pads, 20.0 + c.after, 20.0),
                  c.running);
        for (auto [action, bit] : c.expect) EXPECT_EQ(edit.pad_buttons[action], bit) << action;
    }
}

TEST(PadTexts, StatusByLayoutAndHeldButtonsInBitOrder)
{
    EXPECT_STREQ(tln::pad_status_text(pad_with(0, 0, false)),
                 "No controller connected (USB or Bluetooth).");
    // A layout number outside the known ones, here 7, falls back to the first text.
    const std::pair<int, const char*> layouts[] = {
        {in::pad_layout_xbox, "Xbox controller: connected."},
        {in::pad_layout_ds4, "DualShock 4 (PlayStation 4): connected."},
        {in::pad_layout_dualsense, "DualSense (PlayStation 5): connected."},
        {7, "Xbox controller: connected."},
    };
    for (auto [layout, text] : layouts) {
        in::Pads pads = pad_with(0);
        pads.layout = layout;
        EXPECT_STREQ(tln::pad_status_text(pads), text);
    }
    // The triggers are in the mask but not in the expected text, which joins the other labels by
    // two spaces from the lowest bit up: D-pad up, A, Y. With the triggers alone the text is
    // empty.
    const uint32_t held = in::pad_y | in::pad_a | in::pad_dpad_up | in::pad_lt | in::pad_rt;
    const std::string xbox = tln::held_buttons_text(held, in::pad_layout_xbox);
    const std::string sony = tln::held_buttons_text(held, in::pad_layout_dualsense);
    const std::string up(in::pad_button_label(in::pad_dpad_up, in::pad_layout_xbox));
    EXPECT_EQ(xbox, up + "  " + std::string(in::pad_button_label(in::pad_a, 1)) + "  " +
                        std::string(in::pad_button_label(in::pad_y, 1)));
    EXPECT_NE(sony, xbox);
    EXPECT_EQ(tln::held_buttons_text(in::pad_lt | in::pad_rt, 1), "");
    EXPECT_EQ(tln::held_buttons_text(0, 1), "");
}

TEST(TouchCount, CountsMovedOrSizedControls)
{
    Settings edit;
    EXPECT_EQ(tln::touch_moved_text(edit), "As they come");
    // A coordinate of -1 stands for the default place and 1.0 for the default size. Control 3 has
    // a full place and counts; control 4 counts by its size of 1.3 alone; control 5 has an x but
    // no y, so it does not. That makes 2.
    edit.touch_layout[3] = {0.5f, 0.5f, 1.0f};
    EXPECT_EQ(tln::touch_moved_text(edit), "1 moved or sized");
    edit.touch_layout[4] = {-1.0f, -1.0f, 1.3f};
    edit.touch_layout[5] = {0.2f, -1.0f, 1.0f}; // half a place is the default place
    EXPECT_EQ(tln::touch_moved_text(edit), "2 moved or sized");
}

// [SECTION] The tabs in a frame

struct ControlsPage : menutest::BareMenuRig {
    // Toasts are caught here in the order they come, as kind and text, so a test can check both
    // what was said and that nothing more was.
    std::vector<std::pair<int, std::string>> toasts;
    bool modal_open = true;

    void SetUp() override
    {
        BareMenuRig::SetUp();
        // The sink holds a pointer to this fixture, so TearDown must clear it before the fixture
        // is destroyed.
        tln::ui::set_toast_sink(
            [this](int kind, const std::string& text) { toasts.emplace_back(kind, text); });
        app.ui->options_page = 1;
        app.ui->options_open = true;
    }
    void TearDown() override
    {
        tln::ui::set_toast_sink(nullptr);
        BareMenuRig::TearDown();
    }
    // The page's row and tab inside a classic modal of the window's place.
    void page()
    {
        // The modal has the place and size the checks count on: the classic coordinates used in
        // the tests lie within it. The tab that the row returns picks what is drawn, so clicks on
        // the row really switch the page.
        if (!tln::ui::begin_classic_modal("Controls", "", &modal_open, 182, 126, 842, 646)) return;
        tln::Settings& edit = app.ui->options_settings;
        switch (tln::controls_tab_row(app)) {
        case 0: tln::keys_tab(app, edit); break;
        case 1: tln::controller_tab(app, edit); break;
        case 2: tln::radio_tab(app, edit); break;
        default: tln::match_keys_tab(app, edit); break;
        }
        tln::ui::end_classic_modal();
    }
    // One drawn frame, after which the application's own input is moved on as well. Captures read
    // that input and not ImGui's, so both have to advance together.
    void step(const std::function<void()>& draw)
    {
        frame(draw);
        app.window.input.end_frame();
    }
    // The classic space stands as the last frame's modal left it.
    static ImVec2 at(float cx, float cy) { return tln::ui::classic_to_screen(cx, cy); }
    // A whole click in three frames: move, press, release. The button goes down in ImGui, which
    // works the plates, and in the application's input, which captures read. The click that starts
    // a capture is thus really held while the capture runs, and only the guard time keeps it from
    // being bound.
    void click_at(ImVec2 p, const std::function<void()>& draw)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(p.x, p.y);
        step(draw);
        io.AddMouseButtonEvent(0, true);
        app.window.input.set_mouse_button(0, true);
        step(draw);
        io.AddMouseButtonEvent(0, false);
        app.window.input.set_mouse_button(0, false);
        step(draw);
    }
    // Lets time pass by drawing frames and not by sleeping: 0.25 s is about 15 frames of 1/60 s.
    // After a click on a plate this gets past the guard.
    void wait(double seconds, const std::function<void()>& draw)
    {
        for (double t = 0; t < seconds; t += 1.0 / 60.0) step(draw);
    }
    // Vertices of the last frame in that colour.
    static int colour_count(uint32_t colour)
    {
        // Counts vertices and not pixels, so the number only tells whether something in that
        // colour was drawn. Without draw data, as before the first Render, it is 0. The colour
        // must match exactly, alpha included.
        int n = 0;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; data && l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                if (v.col == colour) ++n;
        return n;
    }
    static bool colour_near(uint32_t colour, ImVec2 p, float reach)
    {
        // Both p and reach are in screen pixels, while at() takes classic units. Each axis is
        // compared on its own, so the area is a square of twice the reach.
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; data && l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                if (v.col == colour && std::fabs(v.pos.x - p.x) <= reach &&
                    std::fabs(v.pos.y - p.y) <= reach)
                    return true;
        return false;
    }
};

TEST_F(ControlsPage, APlateCapturesTheNextKeyButNotItsOwnClick)
{
    auto draw = [this] { page(); };
    settle(draw);
    EXPECT_EQ(colour_count(tln::options_colour::waiting), 0);
    // Jump's plate, row 4 of the left column.
    click_at(at(460, 262 + 19 * 4 + 9), draw);
    // Starting a capture changes no binding: until a key is taken, Jump keeps its space while the
    // plate shows the waiting colour.
    EXPECT_EQ(app.ui->key_capture, jump);
    EXPECT_EQ(app.ui->pad_capture, -1);
    EXPECT_GT(colour_count(tln::options_colour::waiting), 0);
    EXPECT_EQ(app.ui->options_settings.keys[jump], ' ');

    // Without this wait the shift would fall into the guard time and be ignored.
    wait(0.25, draw);
    // Right Shift arrives as two codes, 16 without a side and 161 with it. Jump gets 161, and
    // Crouch keeps Left Shift, 160, because the two sides count as different keys.
    app.window.input.set_key(16, true);
    app.window.input.set_key(161, true);
    step(draw);
    EXPECT_EQ(app.ui->key_capture, -1);
    EXPECT_EQ(app.ui->options_settings.keys[jump], 161);
    EXPECT_EQ(app.ui->options_settings.keys[crouch], 160);
    EXPECT_EQ(colour_count(tln::options_colour::waiting), 0);
    EXPECT_EQ(app.settings.keys[jump], ' ') << "the live settings wait for Confirm";
}

TEST_F(ControlsPage, ATabClickEndsTheCaptureAndTheRowStopsAtMatch)
{
    auto draw = [this] { page(); };
    settle(draw);
    click_at(at(460, 262 + 9), draw);
    // Row 0 is action 0, a valid one; an idle capture is -1, so 0 must not be read as none.
    ASSERT_EQ(app.ui->key_capture, 0);
    // Tabs are 86 units apart from 198 and 41 is about half a tab, so "Controller" is hit at 325
    // and "Match" at 497.
    click_at(at(198 + 86 + 41, 215), draw); // "Controller"
    EXPECT_EQ(app.ui->options_controls_tab, 1);
    EXPECT_EQ(app.ui->key_capture, -1);
    click_at(at(198 + 86 * 3 + 41, 215), draw); // "Match"
    EXPECT_EQ(app.ui->options_controls_tab, 3);
    // Drop the weapon's plate on the Match tab binds as the keys tab does.
    click_at(at(460, 262 + 9), draw);
    EXPECT_EQ(app.ui->key_capture, drop_weapon);
    // Tab numbers out of range are pulled back while the page is drawn: 4 and 9 become 3, -3
    // becomes 0. They are written straight into the state, since no click could produce them.
    for (int tab : {4, 9, -3}) {
        app.ui->options_controls_tab = tab;
        step(draw);
        EXPECT_EQ(app.ui->options_controls_tab, tab < 0 ? 0 : 3);
    }
}

TEST_F(ControlsPage, EscapeEndsTheCaptureAndTheWindowStaysOpen)
{
    // Draws the whole options window and not just the page, because the question is whether Escape
    // closes that window too.
    auto draw = [this] { tln::options_modal(app); };
    app.ui->options_controls_tab = 0;
    settle(draw);
    ASSERT_TRUE(app.ui->options_open);
    click_at(at(460, 262 + 19 * 4 + 9), draw);
    ASSERT_EQ(app.ui->key_capture, jump);
    wait(0.25, draw);
    // Escape is given to both inputs, as a real press would reach both. A window closing on either
    // one would be caught below, and settle after the release leaves it frames to do so.
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, true);
    app.window.input.set_key(27, true);
    step(draw);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
    app.window.input.set_key(27, false);
    settle(draw);
    EXPECT_TRUE(app.ui->options_open);
    EXPECT_EQ(app.ui->key_capture, -1);
    EXPECT_EQ(app.ui->options_settings.keys[jump], ' ');
}

TEST_F(ControlsPage, PadPlatesNeedAPadAndThePadSwitch)
{
    auto draw = [this] { page(); };
    app.ui->options_controls_tab = 1;
    settle(draw);
    // 261 + 16 + 8 = 285: pad rows are 16 units high, so this is the middle of the second row.
    const ImVec2 crouch_plate = at(780, 261 + 16 + 8); // second pad row
    click_at(crouch_plate, draw);
    EXPECT_EQ(app.ui->pad_capture, -1);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].first, tln::ui::ToastInfo);
    EXPECT_EQ(toasts[0].second, "Plug a controller in to set its buttons.");

    // With the pad switched off the plate is dead: the click starts nothing and adds no second
    // toast, hence the count stays at 1.
    app.ui->options_settings.pad = false;
    click_at(crouch_plate, draw);
    EXPECT_EQ(toasts.size(), 1u);
    EXPECT_EQ(app.ui->pad_capture, -1);

    app.ui->options_settings.pad = true;
    in::PadState state;
    state.layout = in::pad_layout_ds4;
    app.pads.set_test_state(&state);
    app.pads.update();
    // A key capture is faked as running, to show that starting a pad capture ends it. The two
    // share the Escape and Backspace keys and must not run side by side.
    app.ui->key_capture = 3;
    click_at(crouch_plate, draw);
    EXPECT_EQ(app.ui->pad_capture, crouch);
    EXPECT_EQ(app.ui->key_capture, -1);
    wait(0.25, draw);
    // For each change the state is set, then update is called, then a frame is drawn. In this
    // order the capture sees the button as new in that very frame.
    state.buttons = in::pad_start;
    app.pads.set_test_state(&state);
    app.pads.update();
    step(draw);
    EXPECT_EQ(app.ui->pad_capture, crouch) << "Menu is not bound";
    // A replaces Menu in the mask and is the new press. Crouch takes it from Jump, which is left
    // with 0.
    state.buttons = in::pad_a;
    app.pads.set_test_state(&state);
    app.pads.update();
    step(draw);
    EXPECT_EQ(app.ui->pad_capture, -1);
    EXPECT_EQ(app.ui->options_settings.pad_buttons[crouch], in::pad_a);
    EXPECT_EQ(app.ui->options_settings.pad_buttons[jump], 0u);
    app.pads.set_test_state(nullptr);
}

TEST_F(ControlsPage, TheTouchArrangementEditsOnlyTheWorkingCopyAndClosesOnEscape)
{
    // A reference to the window's working copy. The arrangement must write here and leave
    // app.settings as it was, which is compared with fresh defaults further down.
    tln::Settings& edit = app.ui->options_settings;
    auto section = [&] {
        if (!tln::ui::begin_classic_modal("Controls", "", &modal_open, 182, 126, 842, 646)) return;
        tln::touch_section(app, edit);
        tln::ui::end_classic_modal();
    };
    settle(section);
    // Worked out after settle, because at() uses the classic space that the last drawn modal left
    // behind.
    const ImVec2 arrange = at(298, 388);
    edit.touch_controls = false;
    click_at(arrange, section);
    EXPECT_FALSE(app.ui->touch_arrange_open) << "the button waits for the touch switch";
    edit.touch_controls = true;
    click_at(arrange, section);
    ASSERT_TRUE(app.ui->touch_arrange_open);

    // Drawn only while wanted, as the screen dispatcher does.
    auto arrange_modal = [this] {
        if (app.ui->touch_arrange_open) tln::touch_arrange_modal(app);
    };
    settle(arrange_modal);
    EXPECT_TRUE(shown("##touch_arrange"));
    const ImGuiWindow* w = open_window("##touch_arrange");
    ASSERT_NE(w, nullptr);
    // The arrangement covers the full display of 1280 by 720, so a control's layout coordinates
    // can serve directly as pointer positions below.
    EXPECT_EQ(w->Pos.x, 0.0f);
    EXPECT_EQ(w->Size.x, 1280.0f);
    EXPECT_EQ(w->Size.y, 720.0f);

    tln::TouchLayout layout;
    // The place of the Jump control is asked from the layout function and not written as numbers,
    // so the drag still finds it if the default arrangement moves.
    tln::touch_layout(layout, {1280, 720, 0, 0, 0, 0}, edit, true, true);
    const tln::TouchButton jump_control = layout[tln::touch::jump];
    ImGuiIO& io = ImGui::GetIO();
    // The drag needs its own frame for each stage: hover, press, move 200 left and 100 up,
    // release. Pressing and moving in one step could miss the control.
    io.AddMousePosEvent(jump_control.x, jump_control.y);
    step(arrange_modal);
    io.AddMouseButtonEvent(0, true);
    step(arrange_modal);
    io.AddMousePosEvent(jump_control.x - 200, jump_control.y - 100);
    step(arrange_modal);
    io.AddMouseButtonEvent(0, false);
    step(arrange_modal);
    // The default place is -1, so a value from 0 up shows that the drag stored a real one. Exactly
    // one control may have changed.
    EXPECT_GE(edit.touch_layout[tln::touch::jump].x, 0.0f);
    EXPECT_EQ(tln::touch_moved_text(edit), "1 moved or sized");
    EXPECT_EQ(app.settings.touch_layout, tln::Settings().touch_layout);
    EXPECT_TRUE(app.ui->touch_arrange_open);

    io.AddKeyEvent(ImGuiKey_Escape, true);
    step(arrange_modal);
    io.AddKeyEvent(ImGuiKey_Escape, false);
    settle(arrange_modal);
    EXPECT_FALSE(app.ui->touch_arrange_open);
    EXPECT_FALSE(shown("##touch_arrange"));
}

// [SECTION] A pad fed through an event file

uint16_t fed_vendor = 0x045e;

// Answers for a device that is only a pipe and could not reply to event-device queries. The
// lambdas capture nothing, so the vendor reaches them through the global fed_vendor, which a test
// may change before the next scan.
const in::PadDeviceQueries fed_queries = {
    [](int, const std::string&, uint8_t* bits, size_t size) {
        // One bit for each key code, with only BTN_SOUTH set. Its code is 304, so this is bit 0 of
        // byte 38, and the buffer must be longer than 38 bytes.
        std::memset(bits, 0, size);
        bits[BTN_SOUTH / 8] |= 1 << (BTN_SOUTH % 8);
        return true;
    },
    [](int, const std::string&, char* out, size_t capacity) {
        std::snprintf(out, capacity, "%s", "Fed pad");
        return true;
    },
    [](int, const std::string&, uint16_t& vendor) {
        vendor = fed_vendor;
        return true;
    },
    [](int, const std::string&, int code, in::PadAxis& axis) {
        // Sticks report -32768 to 32767 and triggers 0 to 1023, all at rest at 0. The answer for
        // other axes is false, meaning the pad has none.
        const bool stick = code == ABS_X || code == ABS_Y || code == ABS_RX || code == ABS_RY;
        const bool trigger = code == ABS_Z || code == ABS_RZ;
        if (!stick && !trigger) return false;
        axis.has_range = true;
        axis.minimum = stick ? -32768 : 0;
        axis.maximum = stick ? 32767 : 1023;
        axis.value = 0;
        return true;
    },
};

// Runs the page on a pad whose events come through a named pipe called event0 in a scratch folder.
// The reading and decoding of events is thus the program's own; only the device queries are
// replaced.
struct FedPadPage : ControlsPage {
    engtest::TempFolder scratch{"options_pad"};
    int writer = -1;

    void SetUp() override
    {
        ControlsPage::SetUp();
        const std::string folder = scratch.path + "/dev";
        mkdir(folder.c_str(), 0700);
        ASSERT_EQ(mkfifo((folder + "/event0").c_str(), 0600), 0);
        // Opened for reading and writing, which on Linux does not wait for a reader. It also keeps
        // both ends of the pipe open, so the pad's side sees no end of file between events, and
        // writing does not fail when the pad is reopened.
        writer = open((folder + "/event0").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        // Queries and folder are in place before next_scan is set to 0, which makes the next
        // update look for devices at once and not at its usual interval.
        in::set_pad_device_queries(&fed_queries);
        in::set_pad_device_folder(folder);
        in::pad_device().next_scan = 0;
        app.ui->options_controls_tab = 1;
    }
    // Looks for the device again, now answering with `vendor`.
    void replug(uint16_t vendor)
    {
        // The vendor has to change before the rescan, since it is asked while the device is being
        // opened.
        fed_vendor = vendor;
        in::set_pad_device_folder(scratch.path + "/dev");
        in::pad_device().next_scan = 0;
        app.pads.update();
    }
    void TearDown() override
    {
        // The folder, the queries and the vendor are shared by the whole process, so each is put
        // back; otherwise the next test would look for its pad in a deleted folder. The writer is
        // still -1 if SetUp stopped early, hence the check before close.
        in::set_pad_device_folder("/dev/input");
        in::set_pad_device_queries(nullptr);
        if (writer >= 0) close(writer);
        fed_vendor = 0x045e;
        ControlsPage::TearDown();
    }
    void send(uint16_t type, uint16_t code, int32_t value)
    {
        // The braces zero the time stamp, which the tests do not need. A record is far below the
        // pipe's atomic size, so it arrives whole. A failed ASSERT here leaves only send, and the
        // calling test goes on.
        input_event ev{};
        ev.type = type;
        ev.code = code;
        ev.value = value;
        ASSERT_EQ(write(writer, &ev, sizeof ev), ssize_t(sizeof ev));
    }
};

TEST_F(FedPadPage, TheLiveViewShowsSticksTriggersAndHeldButtons)
{
    auto draw = [this] { page(); };
    // The first update finds and opens the pipe. The test needs the pad connected before it checks
    // how the pad stands up to junk.
    app.pads.update();
    ASSERT_TRUE(app.pads.connected);
    // Garbage first: whole records of no input event, then a real stream.
    std::vector<uint8_t> junk(in::pad_event_size * 8);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 37 + 11);
    ASSERT_EQ(write(writer, junk.data(), junk.size()), ssize_t(junk.size()));
    send(EV_ABS, ABS_X, 32767);
    send(EV_ABS, ABS_Y, 0);
    send(EV_ABS, ABS_RZ, 1023);
    send(EV_KEY, BTN_SOUTH, 1);
    // The report event closes the group, as the Linux event protocol has it, so the axes and the
    // button count as one state.
    send(EV_SYN, SYN_REPORT, 0);
    app.pads.update();
    ASSERT_TRUE(app.pads.connected);
    EXPECT_EQ(app.pads.layout, in::pad_layout_xbox);
    EXPECT_EQ(tln::pad_status_text(app.pads), std::string("Xbox controller: connected."));
    // The right trigger is fully pressed too, yet only A is expected in the text, since triggers
    // are left out of it and have their own bars.
    EXPECT_EQ(tln::held_buttons_text(app.pads.buttons, app.pads.layout),
              std::string(in::pad_button_label(in::pad_a, in::pad_layout_xbox)));
    settle(draw);
    EXPECT_NEAR(app.pads.left_x, 1.0f, 0.01f);
    // The dot's ring lies 3.2 classic units round its centre.
    const ImVec2 left_dot = at(216 + 13 * app.pads.left_x, 535 - 13 * app.pads.left_y);
    EXPECT_TRUE(colour_near(tln::options_colour::accent, left_dot, 4.5f));
    EXPECT_FALSE(colour_near(tln::options_colour::accent, at(216, 535), 1.0f));
    // The right trigger's bar is full to its top; the left one is empty.
    EXPECT_TRUE(colour_near(tln::options_colour::accent, at(315, 519), 1.0f));
    EXPECT_FALSE(colour_near(tln::options_colour::accent, at(291, 551), 1.0f));
    EXPECT_GT(colour_count(0xff6ed296u), 0) << "status and held buttons in green";
}

TEST_F(FedPadPage, TheStatusAndLabelsFollowThePadsMaker)
{
    // The second row returns to the vendor the fixture starts with, so it passes only if the
    // layout of the first row is really given up on the rescan.
    const struct {
        uint16_t vendor;
        const char* status;
        int layout;
    } cases[] = {
        {0x054c, "DualSense (PlayStation 5): connected.", in::pad_layout_dualsense},
        {0x045e, "Xbox controller: connected.", in::pad_layout_xbox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        replug(c.vendor);
        send(EV_KEY, BTN_SOUTH, 1);
        send(EV_SYN, SYN_REPORT, 0);
        app.pads.update();
        ASSERT_TRUE(app.pads.connected);
        EXPECT_EQ(app.pads.layout, c.layout);
        EXPECT_STREQ(tln::pad_status_text(app.pads), c.status);
        EXPECT_EQ(tln::held_buttons_text(app.pads.buttons, app.pads.layout),
                  std::string(in::pad_button_label(in::pad_a, c.layout)));
        // The button is let go before the next row, so each row starts with nothing held and the
        // label checked there comes from its own press.
        send(EV_KEY, BTN_SOUTH, 0);
        send(EV_SYN, SYN_REPORT, 0);
        app.pads.update();
        EXPECT_EQ(tln::held_buttons_text(app.pads.buttons, app.pads.layout), "");
    }
}

} // namespace
