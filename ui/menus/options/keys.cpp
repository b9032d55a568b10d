// The controls page's tab row, the key bindings tab and the "Match" tab,
// and the key capture their plates run.
#include <imgui.h>

#include <algorithm>

#include "client/app.h"
#include "eng/input/input.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/widgets.h"
#include "ui/menus/options/options.h"
#include "ui/menus/options/controls.h"

namespace tln {

namespace {

using namespace options_colour;

// Draws the rows whose plates set keyboard bindings, and the tab row above them. A click on a
// plate stores its action in `key_capture` and the frame time in `capture_started`; on later
// frames the same row calls `key_capture_step` until it returns false, and that ends the capture.
// The step runs inside the row's drawing, so a capture advances only while its row is on screen,
// and `controls_tab_row` ends captures when the tab changes. New bindings go into the working copy
// `options_settings`, not the live settings.
constexpr int key_escape = 27;
constexpr int key_backspace = 8;
constexpr int key_left_shift = 160;
constexpr int key_right_alt = 165;
constexpr int action_last_weapon = 10;
constexpr int action_drop_weapon = 24;

// Sprite tabs have two state frames; a null sprite is a text tab. The
// fifth entry is the touch section, which the clamp below never reaches.
struct ControlsTab {
    const char* sprite;
    const char* text;
};
constexpr ControlsTab controls_tabs[] = {
    {"method_key", nullptr}, {nullptr, "Controller"}, {"method_radio", nullptr},
    {nullptr, "Match"},      {nullptr, "Touch"},
};
// Bounds both the clamp and the loop in `controls_tab_row`; at 5 the touch entry would be drawn
// and could be chosen.
constexpr int shown_controls_tabs = 4;

// Last weapon and Drop the weapon share F: a tap is the one, a hold the other.
bool may_share(int a, int b)
{
    // Tested both ways round because `bind_key` passes the action being set first, and that may be
    // either of the pair.
    return (a == action_last_weapon && b == action_drop_weapon) ||
           (a == action_drop_weapon && b == action_last_weapon);
}

// Takes the code off the other actions before setting it, 0 meaning no key. If action 3 holds 70
// and 70 is bound to action 5, then `keys[3]` becomes 0 and `keys[5]` 70; binding it to 10 while
// 24 holds it leaves both set.
void bind_key(Settings& edit, int action, int code)
{
    for (int i = 0; i < key_action_count; ++i)
        if (i != action && edit.keys[i] == code && !may_share(action, i)) edit.keys[i] = 0;
    edit.keys[action] = code;
}

// Looks at the sided modifier codes, 165 down to 160, before asking for any other press, so the
// higher code wins when two go down in one frame. On layouts with AltGr, Windows reports a left
// Ctrl together with right Alt, and this order picks right Alt.
int key_candidate(const eng::input::Input& input)
{
    if (input.went_down[key_right_alt]) return key_right_alt;
    for (int code = key_right_alt - 1; code >= key_left_shift; --code)
        if (input.went_down[code]) return code;
    return input.first_pressed();
}

// Has no click region, so the plate cannot start a capture; its text is a literal that does not
// follow `edit.keys`.
void fixed_row(const char* text, const char* plate, float y)
{
    ui::classic_text(text, label, 0, false, 524, y, 730, y + 18, 12);
    ui::classic_sprite("bg_gray_1", 0, 1, 0xd7ffffffu, 732, y + 1, 826, y + 17);
    ui::classic_text(plate, value, 1, false, 732, y + 1, 826, y + 17, 11);
}

} // namespace

// Decides both what a capture accepts and what a plate names. 0 fails the test, which lets it
// stand for an empty binding, and 16 to 18 are refused although their neighbours pass.
bool bindable_key(int code)
{
    return code >= 1 && code <= eng::input::key_mouse5 && (code < 16 || code > 18);
}

std::string key_plate_text(int code)
{
    return bindable_key(code) ? eng::input::key_name(code) : std::string("-");
}

// True means keep waiting; false ends the capture, whether or not a binding changed. The caller
// must then clear `key_capture`.
bool key_capture_step(Settings& edit, int action, const eng::input::Input& input, double now,
                      double started)
{
    if (action < 0 || action >= key_action_count) return false;
    // Comes before every key test, so the press that opened the capture is not taken as its
    // answer; Escape and Backspace are ignored during this time too.
    if (now < started + capture_guard_seconds) return true;
    // Escape leaves the old binding alone, and being tested before the candidate it can never be
    // bound here.
    if (input.went_down[key_escape]) return false;
    if (input.went_down[key_backspace]) {
        edit.keys[action] = 0;
        return false;
    }
    const int code = key_candidate(input);
    // No press, or a code that cannot be bound, keeps the capture open.
    if (!bindable_key(code)) return true;
    bind_key(edit, action, code);
    return false;
}

void key_binding_row(App& app, int action, float x, float y, float right)
{
    UiState& u = *app.ui;
    Settings& edit = u.options_settings;
    if (action < 0 || action >= key_action_count) return;
    ui::classic_text(Settings::key_action(action).label, label, 0, false, x, y, right - 96, y + 18,
                     12);
    bool hovered = false;
    // The id is built from the action, so one action must not have two rows in a frame. The
    // highest action drawn here is 36, giving 9736, just under the 9740 of the mouse speed slider.
    const bool clicked = ui::classic_region(9700 + action, &hovered, right - 94, y + 1, right, y + 17);
    if (clicked && u.key_capture != action) {
        u.key_capture = action;
        // Only one capture runs at a time, as both kinds share `capture_started`.
        u.pad_capture = -1;
        u.capture_started = app.frame_time;
        ui::play_click();
    } else if (u.key_capture == action &&
               !key_capture_step(edit, action, app.window.input, app.frame_time,
                                 u.capture_started)) {
        u.key_capture = -1;
    }
    // Read after the step, so a finished capture shows its new key in this same frame.
    const bool capturing = u.key_capture == action;
    ui::classic_sprite("bg_gray_1", 0, 1, capturing || hovered ? 0xffffffffu : 0xd7ffffffu,
                       right - 94, y + 1, right, y + 17);
    if (capturing)
        ui::classic_text("press a key", waiting, 1, false, right - 94, y + 1, right, y + 17, 11);
    else
        ui::classic_text(key_plate_text(edit.keys[action]), value, 1, false, right - 94, y + 1,
                         right, y + 17, 11);
}

int controls_tab_row(App& app)
{
    UiState& u = *app.ui;
    // A stored tab outside 0 to 3 is pulled in before it is compared or returned.
    u.options_controls_tab = std::clamp(u.options_controls_tab, 0, shown_controls_tabs - 1);
    for (int t = 0; t < shown_controls_tabs; ++t) {
        const ControlsTab& tab = controls_tabs[t];
        const float left = 198 + 86.0f * float(t);
        const bool chosen = u.options_controls_tab == t;
        bool clicked = false;
        if (tab.sprite) {
            bool hovered = false;
            clicked = ui::classic_region(9690 + t, &hovered, left, 200, left + 82, 230);
            if (clicked && !chosen) ui::play_click();
            // `chosen` dates from before the click, so the picture changes next frame, while the
            // returned index already selects the new content.
            ui::classic_sprite(tab.sprite, chosen ? 1 : 0, 2,
                               chosen || hovered ? 0xffffffffu : 0xbeffffffu, left, 200, left + 82,
                               230);
        } else {
            clicked = ui::classic_tab_text(9690 + t, tab.text, chosen, left, 200, left + 82, 230);
        }
        if (clicked && !chosen) {
            u.options_controls_tab = t;
            // The old tab's rows are no longer drawn, so nothing would step a capture left open
            // there.
            u.key_capture = -1;
            u.pad_capture = -1;
        }
    }
    return u.options_controls_tab;
}

void keys_tab(App& app, Settings& edit)
{
    section_picture("move_text", 198, 240, 500);
    for (int i = 0; i <= 6; ++i) key_binding_row(app, i, 198, 262 + 19.0f * float(i), 500);
    section_picture("weapon_text", 198, 403, 500);
    // Listed by hand because the actions are not consecutive; the loop's 8 must match the number
    // of entries.
    constexpr int weapon_rows[] = {7, 8, 9, 22, 23, 10, 20, 21};
    for (int i = 0; i < 8; ++i) key_binding_row(app, weapon_rows[i], 198, 425 + 19.0f * float(i), 500);
    options_note("The wheel also changes weapon. Backspace: no key.", 198, 581, 500);

    section_picture("view_text", 524, 240, 826);
    slider_row(9740, "Mouse speed", &edit.sensitivity, "%.2f", true,
               "How far the aim turns for the mouse's travel. Raw input: Windows' pointer speed "
               "has no say.",
               0.1f, 5.0f, 524, 628, 826, 262);
    ui::classic_checkbox(9741, "Invert the mouse", edit.invert_mouse, true,
                         "The mouse forward looks down.", 524, 284);
    // The last of these nine rows is at 308 + 19 * 8 = 460, so the fixed rows carry on the same
    // spacing from 479.
    for (int i = 11; i <= 19; ++i) key_binding_row(app, i, 524, 308 + 19.0f * float(i - 11), 826);
    fixed_row("Talk (to the team)", "Enter (Y)", 479);
    fixed_row("Chat macro", "Alt + 1 - 0", 498);
    fixed_row("Menu", "Esc", 517);
}

void match_keys_tab(App& app, Settings&)
{
    section_heading("GUNS ON THE FLOOR", 198, 240, 500);
    key_binding_row(app, 24, 198, 262, 500);
    key_binding_row(app, 25, 198, 281, 500);
    options_note("Drop on Last weapon's key (the original's F): a tap", 198, 304, 500);
    options_note("is the last weapon, a hold puts the gun in hand down.", 198, 319, 500);
    section_heading("THE SCREEN", 198, 352, 500);
    for (int i = 0; i < 3; ++i) key_binding_row(app, 26 + i, 198, 374 + 19.0f * float(i), 500);

    section_heading("LOOKING BY KEY", 524, 240, 826);
    for (int i = 0; i < 4; ++i) key_binding_row(app, 30 + i, 524, 262 + 19.0f * float(i), 826);
    // Action 29 takes the fifth place, 262 + 19 * 4 = 338, below actions 30 to 33.
    key_binding_row(app, 29, 524, 338, 826);
    options_note("Turning by key goes with the mouse, not instead of it.", 524, 361, 826);
    section_heading("HORROR MODE'S ITEMS", 524, 391, 826);
    for (int i = 0; i < 3; ++i) key_binding_row(app, 34 + i, 524, 413 + 19.0f * float(i), 826);
    options_note("A human's: Rescue Kit, Silver Bullet, Blind Cleanse.", 524, 474, 826);
    options_note("An undead's: Blood Sucking, Shout of Anger, Speed Up.", 524, 489, 826);
}

} // namespace tln
