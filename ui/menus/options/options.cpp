// The Options window's frame: page tabs, each page's tab row and content,
// the bottom bar with its help line, and what Reset, Credits, Confirm and
// Cancel do; and the renderer restart question. The window keeps one text
// of its own, the help line, emptied each frame it is drawn.
#include "ui/menus/options/options.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "client/app.h"
#include "client/sound_bank.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/toasts.h"
#include "ui/kit/widgets.h"
#include "ui/menus/boot.h"

namespace tln {

namespace {

using namespace options_colour;

// Runs the settings window one frame at a time: the page tabs, the chosen page, then the bottom
// bar, whose clicks are acted on after everything in the bar but the help line is drawn. Pages
// change only the working copy `options_settings`; `confirm` copies it over `app.settings`, saves
// it and applies it, while Cancel leaves the live record as it was. Help text gathered through the
// status sink during drawing is shown by `help_line` at the end. A changed renderer may hand over
// to `renderer_restart_modal`, which works from the settings already saved.
constexpr const char* system_tab_names[] = {"Display", "Graphics", "Sound",
                                            "Game",    "Crosshair", "Fidelity"};
constexpr const char* page_sprites[] = {"system", "controls", "macro"};

void page_tabs(UiState& u)
{
    for (int p = 0; p < 3; ++p) {
        const float left = 194 + 86.0f * float(p);
        bool hovered = false;
        const bool clicked = ui::classic_region(9600 + p, &hovered, left, 158, left + 82, 188);
        // Any page other than 0 or 1 counts as the macro page, matching the final branch in
        // `options_modal`.
        const bool chosen = (u.options_page == p) || (p == 2 && u.options_page != 0 && u.options_page != 1);
        if (clicked && !chosen) {
            u.options_page = p;
            u.key_capture = -1;
            u.pad_capture = -1;
            ui::play_click();
        }
        // Compared again after the click, so the clicked tab lights up at once.
        const bool now_chosen = u.options_page == p;
        ui::classic_sprite(page_sprites[p], now_chosen ? 1 : 0, 2,
                           now_chosen || hovered ? 0xffffffffu : 0xbeffffffu, left, 158, left + 82,
                           188);
    }
    ui::classic_fill(rule, 192, 189, 832, 190);
}

void system_page(App& app, Settings& edit)
{
    UiState& u = *app.ui;
    // Fidelity is the last name in the list, so hiding it moves no other tab's index.
    const int last = edit.fidelity_found ? 5 : 4;
    // A stored tab of 5 falls back to 4, Crosshair, while `fidelity_found` is unset; the default
    // case below is therefore reached only for 5.
    u.options_system_tab = std::clamp(u.options_system_tab, 0, last);
    for (int t = 0; t <= last; ++t) {
        const float left = 198 + 86.0f * float(t);
        if (ui::classic_tab_text(9610 + t, system_tab_names[t], u.options_system_tab == t, left, 200,
                                 left + 82, 226) &&
            u.options_system_tab != t) {
            u.options_system_tab = t;
            // The click count does not carry over from one tab to another.
            u.options_clicks = 0;
        }
    }
    switch (u.options_system_tab) {
    case 0: display_tab(app, edit); break;
    case 1: graphics_page(app, edit, 198, 238, 500, 524, 826); break;
    case 2: sound_tab(app, edit); break;
    case 3: game_tab(app, edit); break;
    case 4: crosshair_tab(app, edit); break;
    default: fidelity_tab(app, edit); break;
    }
}

// The tab row is drawn first and its result picks the content, so a click changes the tab's
// content in the same frame.
void controls_page(App& app, Settings& edit)
{
    switch (controls_tab_row(app)) {
    case 0: keys_tab(app, edit); break;
    case 1: controller_tab(app, edit); break;
    case 2: radio_tab(app, edit); break;
    case 3: match_keys_tab(app, edit); break;
    default: touch_section(app, edit); break;
    }
}

void help_line(const std::string& text)
{
    ui::classic_fill(0x46000000u, 364, 598, 660, 635);
    if (!text.empty()) {
        ui::classic_fill(accent, 364, 598, 366, 635);
        ui::classic_text_fit(text, label, 370, 600, 658, 635, 11);
    } else {
        ui::classic_fill(rule, 364, 598, 366, 635);
        ui::classic_text("Point at a setting to read what it does.", note, 0, false, 372, 598,
                         660, 635, 11);
    }
}

// Makes the working copy live, then picks one outcome: a warning if saving failed, a plain toast
// if the renderer is unchanged, a toast about the next start while a world exists, and otherwise
// the restart question.
void confirm(App& app)
{
    UiState& u = *app.ui;
    const int wanted = u.options_settings.renderer;
    // Must be read before the assignment below. With 0 running and 2 wanted, reading it afterwards
    // would give 2 for both and the restart question would never come.
    const int running = app.settings.renderer;
    // Saving, the display and the chat preference all work from `app.settings`, so the copy comes
    // first.
    app.settings = u.options_settings;
    const bool saved = app.save_settings();
    app.apply_display();
    app.session.set_chat_prefs(app.settings.global_chat);
    // The new values still hold for this run; the restart question is not
    // asked then, as the next start reads the renderer from the file.
    if (!saved)
        app.tell_settings_unsaved();
    else if (wanted == running)
        ui::toast(ui::ToastSuccess, "Options saved.%s", "");
    else if (app.world)
        ui::toast(ui::ToastSuccess, "Options saved.%s",
                  " The new renderer is used from the next start.");
    else
        u.renderer_restart_open = true;
    // Clearing the flag also makes the closing block in `options_modal` run, which then applies
    // the newly confirmed volumes.
    u.options_open = false;
    ui::close_current_modal();
}

} // namespace

// Changes only the record passed in, so from the window a reset can still be cancelled. Fields are
// copied one by one: a new setting must be added under its page here or Reset will pass it over.
void reset_options_page(App& app, Settings& e, int page)
{
    const Settings d;
    // Covers all the system tabs together, not just the one on show.
    if (page == 0) {
        e.renderer = d.renderer;
        e.display = d.display;
        e.width = d.width;
        e.height = d.height;
        e.full_width = d.full_width;
        e.full_height = d.full_height;
        e.aspect = d.aspect;
        e.scaling = d.scaling;
        e.vsync = d.vsync;
        e.max_fps = d.max_fps;
        e.brightness = d.brightness;
        e.fov = d.fov;
        e.antialiasing = d.antialiasing;
        e.texture_filter = d.texture_filter;
        e.bullet_marks = d.bullet_marks;
        e.spent_cases = d.spent_cases;
        e.blood = d.blood;
        e.impact_dust = d.impact_dust;
        e.step_effects = d.step_effects;
        e.shadows = d.shadows;
        e.sharp_ui = d.sharp_ui;
        e.hide_weapon = d.hide_weapon;
        e.auto_switch = d.auto_switch;
        e.always_run = d.always_run;
        e.scope_hold = d.scope_hold;
        e.scope_speed = d.scope_speed;
        e.show_netgraph = d.show_netgraph;
        e.damage_numbers = d.damage_numbers;
        // `fidelity_found` is not reset, so the Fidelity tab stays in the row.
        e.fidelity = false;
        e.fidelity_style = d.fidelity_style;
        e.crosshair = d.crosshair;
        e.master_volume = d.master_volume;
        e.effects_volume = d.effects_volume;
        e.music_volume = d.music_volume;
        e.ui_volume = d.ui_volume;
        e.lobby_music = d.lobby_music;
        e.radio_voice = d.radio_voice;
        e.show_fps = d.show_fps;
        e.viewmodel_fov = d.viewmodel_fov;
        // The default size may not be among those offered, and the offer depends on the mode and
        // shape, so this follows the copies above.
        snap_display_size(app, e);
    } else if (page == 1) {
        e.keys = d.keys;
        e.sensitivity = d.sensitivity;
        e.invert_mouse = d.invert_mouse;
        e.pad = d.pad;
        e.pad_buttons = d.pad_buttons;
        e.pad_look = d.pad_look;
        e.pad_look_vertical = d.pad_look_vertical;
        e.pad_invert = d.pad_invert;
        e.pad_curve = d.pad_curve;
        e.pad_dead_move = d.pad_dead_move;
        e.pad_dead_look = d.pad_dead_look;
        e.pad_swap_sticks = d.pad_swap_sticks;
        e.pad_vibration = d.pad_vibration;
        e.touch_controls = d.touch_controls;
        e.touch_size = d.touch_size;
        e.touch_look = d.touch_look;
        e.touch_opacity = d.touch_opacity;
        e.touch_left_fire = d.touch_left_fire;
        e.touch_layout = d.touch_layout;
    } else {
        e.macros = d.macros;
        e.global_chat = d.global_chat;
    }
    // A row still waiting would otherwise write a new binding over the defaults on a later frame.
    app.ui->key_capture = -1;
    app.ui->pad_capture = -1;
}

void options_modal(App& app)
{
    UiState& u = *app.ui;
    if (!ImGui::GetCurrentContext()) return;
    // Has to come before the modal begins, so that the Escape which ends a capture does not close
    // the window as well.
    if (u.key_capture >= 0 || u.pad_capture >= 0) ui::guard_next_modal_escape();
    // When this returns false nothing was begun, so the function leaves without
    // `end_classic_modal`.
    if (!ui::begin_classic_modal("Settings", "", &u.options_open, 182, 126, 842, 646)) {
        u.options_open = false;
        return;
    }
    static std::string help;
    help.clear();
    ui::classic_sprite("title_option", 0, 1, 0xffffffffu, 200, 132, 286, 145);
    // The sink points at `help` until it is set to null below; a return added in between would
    // leave it set for whatever is drawn next.
    ui::set_status_sink(&help);

    page_tabs(u);
    Settings& edit = u.options_settings;
    if (u.options_page == 0)
        system_page(app, edit);
    else if (u.options_page == 1)
        controls_page(app, edit);
    else
        macro_page(app, edit);

    const bool reset = ui::classic_kit_button(9620, "baseValue_1", true,
                                              "Put this tab's settings back to their defaults", 3,
                                              196, 596, 269, 637);
    const bool credits = ui::classic_text_button(9621, "Credits", true,
                                                 "Who made Corvane, and who made this", 278, 604,
                                                 352, 630);
    const bool confirmed =
        ui::classic_kit_button(9622, "confirm_1", true, nullptr, 3, 672, 596, 745, 637);
    const bool cancelled =
        ui::classic_kit_button(9623, "cancel_1", true, nullptr, 3, 755, 596, 828, 637);
    // Runs after the page was drawn, so the defaults appear on the next frame.
    if (reset) reset_options_page(app, edit, u.options_page);
    if (credits) open_credits(app);
    // Drawn after the pages and buttons, so that it has the text they sent this frame.
    help_line(help);
    ui::set_status_sink(nullptr);

    // Confirm comes before Cancel, and both before the credits.
    if (confirmed) {
        confirm(app);
    } else if (cancelled) {
        u.options_open = false;
        ui::close_current_modal();
    } else if (u.credits_open) {
        // Logically still open: the window comes back when the credits close.
        u.options_open = true;
        // Only the popup is closed here; the flag stays true, so the closing block below is
        // skipped.
        ui::close_current_modal();
    }
    // Also catches the modal clearing the flag itself, as it was given its address. Applying the
    // live volumes undoes what the Sound tab let be heard when the edits were not confirmed.
    if (!u.options_open) {
        apply_volumes(app.sound_bank, app.settings);
        u.key_capture = -1;
        u.pad_capture = -1;
    }
    ui::end_classic_modal();
}

// Asks only when the new renderer should start; the choice is already in `app.settings`, and
// neither button changes it.
void renderer_restart_modal(App& app)
{
    UiState& u = *app.ui;
    if (!ImGui::GetCurrentContext()) return;
    if (!ui::begin_classic_modal("Restart", "RENDERER", &u.renderer_restart_open, 302, 290, 722,
                                 462)) {
        u.renderer_restart_open = false;
        return;
    }
    const int renderer = app.settings.renderer;
    const std::string first = std::string(Settings::renderer_label(renderer)) +
                              " is used from the next time the game starts.";
    ui::classic_text(first, label, 0, false, 320, 328, 704, 346, 12);
    ui::classic_text("Restart now? You will sign in again afterwards.", label, 0, false, 320, 348,
                     704, 366, 12);
    if (renderer != 0)
        ui::classic_text("If this card cannot run it, the game falls back to one it can.", note, 0,
                         false, 320, 372, 704, 388, 11);
    if (ui::classic_text_button(9630, "Restart now", true, nullptr, 472, 416, 584, 446)) {
        // The question is put away before the restart is called.
        u.renderer_restart_open = false;
        ui::close_current_modal();
        app.restart_renderer();
    } else if (ui::classic_text_button(9631, "Later", true, nullptr, 594, 416, 706, 446)) {
        u.renderer_restart_open = false;
        ui::close_current_modal();
        ui::toast(ui::ToastSuccess, "Options saved. The new renderer is used from the next start.");
    }
    ui::end_classic_modal();
}

} // namespace tln
