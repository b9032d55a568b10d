// The Controller tab with the pad's live view and its button bindings, the
// radio tab, and the touch section with its arrangement modal.
#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "client/app.h"
#include "eng/input/input.h"
#include "game/rules/radio.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/toasts.h"
#include "ui/kit/widgets.h"
#include "ui/menus/options/options.h"
#include "ui/menus/options/controls.h"

namespace tln {

namespace {

using namespace options_colour;
namespace in = eng::input;

// Shows the controller's live state, binds its buttons, lists the radio messages and edits the
// touch settings. A click on a plate in `pad_row` stores the action in `pad_capture`, and on later
// frames the same row calls `pad_capture_step` until it returns false. Bindings are stored as
// button bits in the working copy; the pad's layout only decides which names are shown for them.
// The live view and status line read `app.pads` afresh each frame, and the radio tab changes
// nothing.
constexpr int key_escape = 27;
constexpr int key_backspace = 8;
constexpr uint32_t connected_green = 0xff6ed296u;
// Both triggers are shown as bars, not among the held buttons.
constexpr uint32_t held_button_bits = 0xffffu;

// Actions in the order they are shown; 0 to 3 and those from 24 up have no row. The loop in
// `controller_tab` counts to 20 by itself, so the two must change together.
constexpr int pad_rows[] = {4, 5, 6, 7, 8, 9, 22, 10, 20, 21, 11, 12, 13, 14, 15, 16, 17, 18, 19, 23};

// With no controller connected the Xbox names are used, whatever layout is stored.
int label_layout(const in::Pads& pads)
{
    return pads.connected ? pads.layout : in::pad_layout_xbox;
}

// Gives "-" both for 0, an unbound action, and for a bit that has no name in this layout.
std::string button_text(uint32_t bit, int layout)
{
    const std::string_view text = bit ? in::pad_button_label(bit, layout) : std::string_view();
    return text.empty() ? std::string("-") : std::string(text);
}

// The left column's slider rows: labels to 300, sliders from 302.
void pad_slider(int id, const char* text, float* setting, bool enabled, float low, float high,
                float y)
{
    // Shares the columns of the Controller tab and the touch section; the null help means these
    // sliders send nothing to the help line.
    slider_row(id, text, setting, "%.2f", enabled, nullptr, low, high, 198, 302, 500, y);
}

constexpr float pad_row_pitch = 15.5f;

// The controller's counterpart of `key_binding_row`: it draws the plate, starts a capture on a
// click and steps the one in progress. The id comes from the action, so each action can have only
// one row in a frame.
void pad_row(App& app, int action, float y, int layout)
{
    UiState& u = *app.ui;
    Settings& edit = u.options_settings;
    const bool on = edit.pad;
    ui::classic_text(Settings::key_action(action).label, on ? label : label_disabled, 0, false, 524,
                     y, 730, y + 17, 12);
    bool hovered = false;
    const bool clicked = ui::classic_region(9800 + action, &hovered, 732, y + 1, 826, y + 15);
    if (clicked && on && u.pad_capture != action) {
        // Without a controller the capture would end at its first step, so the player is told
        // instead.
        if (app.pads.connected) {
            u.pad_capture = action;
            // Ends a key capture, because both kinds use the same `capture_started`.
            u.key_capture = -1;
            u.capture_started = app.frame_time;
            ui::play_click();
        } else {
            ui::toast(ui::ToastInfo, "Plug a controller in to set its buttons.");
        }
    } else if (u.pad_capture == action &&
               !pad_capture_step(edit, action, app.window.input, app.pads, app.frame_time,
                                 u.capture_started)) {
        u.pad_capture = -1;
    }
    // Read after the step, so a button just bound is named in this frame.
    const bool capturing = u.pad_capture == action;
    // The switched-off tint wins over capturing and hovering.
    const uint32_t tint = !on ? 0x6effffffu : capturing || hovered ? 0xffffffffu : 0xd7ffffffu;
    ui::classic_sprite("bg_gray_1", 0, 1, tint, 732, y + 1, 826, y + 15);
    if (capturing)
        ui::classic_text("press a button", waiting, 1, false, 732, y + 1, 826, y + 15, 11);
    else
        ui::classic_text(button_text(edit.pad_buttons[action], layout), on ? value : note, 1,
                         false, 732, y + 1, 826, y + 15, 11);
}

void trigger_bar(float left, float amount, uint32_t bit, int layout)
{
    ui::classic_panel(left, 518, left + 9, 552);
    const float height = 32.0f * std::clamp(amount, 0.0f, 1.0f);
    if (height > 0.5f) ui::classic_fill(accent, left + 1, 551 - height, left + 8, 551);
    ui::classic_text(button_text(bit, layout), note, 1, false, left - 8, 553, left + 17, 566, 10);
}

void live_view(const in::Pads& pads, int layout)
{
    draw_stick(216, pads.left_x, pads.left_y, pads.connected);
    draw_stick(260, pads.right_x, pads.right_y, pads.connected);
    ui::classic_text("sticks", note, 1, false, 198, 553, 278, 566, 10);
    trigger_bar(290, pads.left_trigger, in::pad_lt, layout);
    trigger_bar(314, pads.right_trigger, in::pad_rt, layout);
    ui::classic_text("Held now", note, 0, false, 340, 518, 500, 532, 10);
    // "-" stands for no controller, "nothing" for a connected one with no named button held.
    if (!pads.connected) {
        ui::classic_text("-", note, 0, false, 340, 532, 500, 548, 11);
        return;
    }
    const std::string held = held_buttons_text(pads.buttons, layout);
    if (held.empty())
        ui::classic_text("nothing", note, 0, false, 340, 532, 500, 548, 11);
    else
        ui::classic_text(held, connected_green, 0, false, 340, 532, 500, 548, 11);
}

} // namespace

// True means keep waiting; false ends the capture, with or without a change, and the caller clears
// `pad_capture`. Unlike a key capture it also ends by itself, after `pad_capture_seconds` or when
// the controller is unplugged, leaving the binding alone.
bool pad_capture_step(Settings& edit, int action, const eng::input::Input& input,
                      const eng::input::Pads& pads, double now, double started)
{
    if (action < 0 || action >= key_action_count) return false;
    if (input.went_down[key_escape] || now > started + pad_capture_seconds || !pads.connected)
        return false;
    // Tested before the guard time, as Escape is, since the guard here only needs to hold off
    // presses on the controller.
    if (input.went_down[key_backspace]) {
        edit.pad_buttons[action] = 0;
        return false;
    }
    if (now < started + capture_guard_seconds) return true;
    const uint32_t bit = pads.first_pressed();
    // The Menu button opens the menu wherever it is pressed.
    if (bit == 0 || bit == in::pad_start) return true;
    // Clears the button from every action, with no shared pair as the keys have. If action 4 holds
    // it and it is given to 9, action 4 ends at 0. `bit` is not 0 here, so unbound entries are not
    // matched.
    for (uint32_t& bound : edit.pad_buttons)
        if (bound == bit) bound = 0;
    edit.pad_buttons[action] = bit;
    return false;
}

// Any layout other than the two PlayStation ones is reported as an Xbox controller.
const char* pad_status_text(const eng::input::Pads& pads)
{
    if (!pads.connected) return "No controller connected (USB or Bluetooth).";
    if (pads.layout == in::pad_layout_ds4) return "DualShock 4 (PlayStation 4): connected.";
    if (pads.layout == in::pad_layout_dualsense) return "DualSense (PlayStation 5): connected.";
    return "Xbox controller: connected.";
}

// Walks the low 16 bits from the lowest up and stops when the shift reaches 0x10000, outside the
// mask. Held buttons without a name are skipped, and two spaces part the rest.
std::string held_buttons_text(uint32_t buttons, int layout)
{
    std::string text;
    for (uint32_t bit = 1; bit & held_button_bits; bit <<= 1) {
        if (!(buttons & bit)) continue;
        const std::string_view name = in::pad_button_label(bit, layout);
        if (name.empty()) continue;
        if (!text.empty()) text += "  ";
        text += name;
    }
    return text;
}

std::string touch_moved_text(const Settings& edit)
{
    int moved = 0;
    // A control counts once, whether moved, resized or both. A negative x or y means it has no
    // place of its own: (-1, -1) at scale 1 is not counted, but at scale 1.2 it is.
    for (const TouchPlace& place : edit.touch_layout)
        if ((place.x >= 0 && place.y >= 0) || place.scale != 1.0f) ++moved;
    if (moved == 0) return "As they come";
    // Room enough for any count: at most 11 characters of number, 15 of text and the end mark make
    // 27.
    char text[32];
    std::snprintf(text, sizeof text, "%d moved or sized", moved);
    return text;
}

// Draws one stick as a box with a cross and a dot, `centre` being the box's middle in classic x.
void draw_stick(float centre, float x, float y, bool connected)
{
    ui::classic_panel(centre - 17, 518, centre + 17, 552);
    ui::classic_fill(rule, centre - 16, 535, centre + 16, 536);
    ui::classic_fill(rule, centre, 519, centre + 1, 551);
    // Screen y grows downward, so the stick's y is subtracted: fully up puts the dot at 535 - 13 =
    // 522. With a travel of 13 and a radius of 3.2 the dot reaches 16.2 from the middle, inside
    // the box's 17. ImGui's draw list takes screen positions, hence the conversion.
    const ImVec2 dot = ui::classic_to_screen(centre + 13 * std::clamp(x, -1.0f, 1.0f),
                                             535 - 13 * std::clamp(y, -1.0f, 1.0f));
    ImGui::GetWindowDrawList()->AddCircleFilled(dot, ui::classic_scaled_x(3.2f),
                                                connected ? accent : note, 12);
}

void controller_tab(App& app, Settings& edit)
{
    const in::Pads& pads = app.pads;
    const int layout = label_layout(pads);
    // Taken before the checkbox that edits it is drawn, so the other controls in this column
    // follow a change on the next frame.
    const bool on = edit.pad;
    section_heading("CONTROLLER", 198, 240, 500);
    ui::classic_text(pad_status_text(pads), pads.connected ? connected_green : note, 0, false, 198,
                     262, 500, 278, 11);
    // Enabled even with no controller connected, so the setting can be made beforehand.
    ui::classic_checkbox(9780, "Play with a controller", edit.pad, true, nullptr, 198, 280);
    ui::classic_checkbox(9781, "Vibration", edit.pad_vibration, on, nullptr, 368, 280);
    pad_slider(9782, "Look speed", &edit.pad_look, on, 0.2f, 3.0f, 302);
    pad_slider(9783, "Up and down", &edit.pad_look_vertical, on, 0.3f, 1.5f, 324);
    pad_slider(9784, "Dead zone, move", &edit.pad_dead_move, on, 0.0f, 0.4f, 346);
    pad_slider(9785, "Dead zone, look", &edit.pad_dead_look, on, 0.0f, 0.4f, 368);
    ui::classic_checkbox(9786, "Invert up and down", edit.pad_invert, on, nullptr, 198, 390);
    ui::classic_checkbox(9787, "Smooth stick", edit.pad_curve, on,
                         "Fine near the centre, full at the edge", 368, 390);
    ui::classic_checkbox(9788, "Swap the sticks", edit.pad_swap_sticks, on,
                         "The right stick moves, the left one looks", 198, 412);

    // Button names come from the layout, so the help below matches the connected controller.
    const std::string menu = button_text(in::pad_start, layout);
    const std::string lines[] = {
        edit.pad_swap_sticks ? "The right stick moves, the left stick looks."
                             : "The left stick moves, the right stick looks.",
        menu + " opens the menu. In menus the left stick is the",
        "pointer: " + button_text(in::pad_a, layout) + " clicks, " + button_text(in::pad_b, layout) +
            " goes back, " + button_text(in::pad_x, layout) + " is the right",
        "button, the right stick scrolls. No aim assist.",
        "Xbox, DualShock 4 and DualSense pads, by cable or Bluetooth.",
    };
    // The 5 is the number of entries in `lines`; the strings live to the end of the function, so
    // passing `c_str()` is sound.
    for (int i = 0; i < 5; ++i) options_note(lines[i].c_str(), 198, 436 + 15.0f * float(i), 500);
    live_view(pads, layout);

    section_heading("BUTTONS", 524, 240, 826);
    // 15.5 apart, so that the twenty rows, a gap that tells the note from
    // a twenty-first row, and the note end above the bottom bar at 596
    // instead of under Confirm and the help line.
    for (int i = 0; i < 20; ++i) pad_row(app, pad_rows[i], 259 + pad_row_pitch * float(i), layout);
    // The last row starts at 259 + 15.5 * 19 = 553.5 and its label ends at 570.5, leaving 8.5
    // above this note.
    options_note("Click a plate, press a button. Backspace: none.", 524, 579, 826);
}

// A list to read: both parameters are unnamed because nothing here is edited or stored.
void radio_tab(App&, Settings&)
{
    constexpr char letters[] = {'Z', 'X', 'C'};
    for (int j = 0; j < 3; ++j) {
        // Columns are 197.33 wide with 12 between them, starting at 198, 407.33 and 616.67; the
        // last ends at 814.
        const float x0 = 198 + 209.33333f * float(j);
        const float x1 = x0 + 197.33333f;
        char heading[64];
        std::snprintf(heading, sizeof heading, "%c  %s", letters[j], radio_group_name(j));
        ui::classic_text(heading, value, 0, false, x0, 240, x1, 258, 13);
        ui::classic_fill(rule, x0, 260, x1, 261);
        // The group's own size sets the number of rows, and row `i` is numbered `i` + 1.
        for (int i = 0; i < radio_group_size(j); ++i) {
            const float y = 266 + 20.0f * float(i);
            char number[16];
            std::snprintf(number, sizeof number, "%d.", i + 1);
            ui::classic_text(number, note, 0, false, x0, y, x0 + 18, y + 18, 12);
            ui::classic_text(radio_message_text(j, i), label, 0, false, x0 + 18, y, x1, y + 18, 12);
        }
    }
}

void touch_section(App& app, Settings& edit)
{
    // As on the Controller tab, read before its checkbox, so the controls below change state one
    // frame later.
    const bool on = edit.touch_controls;
    section_heading("TOUCH", 198, 240, 500);
    ui::classic_checkbox(9790, "Touch controls in a match", edit.touch_controls, true, nullptr, 198,
                         262);
    pad_slider(9791, "Size", &edit.touch_size, on, 0.7f, 1.4f, 284);
    pad_slider(9792, "Look speed", &edit.touch_look, on, 0.3f, 3.0f, 306);
    pad_slider(9793, "Opacity", &edit.touch_opacity, on, 0.2f, 1.0f, 328);
    ui::classic_checkbox(9794, "A second Fire for the left thumb", edit.touch_left_fire, on,
                         nullptr, 198, 350);
    // The result is also tested against `on`, so a click while touch controls are off opens
    // nothing. The click only raises a flag; the arranging is not drawn here.
    if (ui::classic_text_button(9795, "Arrange on the screen", on,
                                "Drag each control where you want it, and size it", 198, 374, 398,
                                402) &&
        on)
        app.ui->touch_arrange_open = true;
    // Shown whether or not touch controls are on, as the arrangement is kept either way.
    ui::classic_text(touch_moved_text(edit), note, 0, false, 408, 380, 500, 396, 11);
    constexpr const char* notes[] = {
        "The left thumb moves: the stick comes to where it lands.",
        "Pushed part way it walks, quietly; all the way it runs.",
        "Swipe anywhere else to look. Fire looks too while held.",
        "Up and down as the mouse's: Keys, Invert the mouse.",
        "A controller or a keyboard puts them away; a touch",
        "brings them back. No aim assist.",
    };
    // The 6 must match the notes above, as the 9 below must match the buttons.
    for (int i = 0; i < 6; ++i) options_note(notes[i], 198, 410 + 15.0f * float(i), 500);

    section_heading("THE BUTTONS", 524, 240, 826);
    constexpr const char* buttons[] = {
        "FIRE: shoot (held), and look while held",
        "AIM: the scope, on a gun that has one",
        "JUMP",
        "CROUCH: tap on, tap off",
        "RELOAD",
        "SWAP: the next weapon you carry",
        "USE: plant, defuse, open (held)",
        "MENU, CHAT and SCORE along the top",
        "Back (the phone's): the menu too",
    };
    // The last line starts at 262 + 17 * 8 = 398.
    for (int i = 0; i < 9; ++i) options_note(buttons[i], 524, 262 + 17.0f * float(i), 826);
}

} // namespace tln
