// The Sound and Game tabs of the Options window. The Sound tab lets the
// volumes being edited be heard at once; the window puts the live ones
// back when it closes. The privacy rows act on the account, not on the
// working copy.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "client/app.h"
#include "client/sound_bank.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/menus/options/options.h"
#include "ui/social/privacy.h"

namespace tln {

namespace {

// Draws two tabs of the Options window over the caller's working copy of the settings. Tables pair
// a label and a position with a pointer to a Settings member, so one loop serves each group of
// sliders or checkboxes. The sound tab then lays the four edited volumes over a copy of the live
// settings and hands that to the sound bank. The game tab draws its match and screen groups, then
// the account's privacy rows, which place the notes below them.
struct VolumeRow {
    const char* label;
    float Settings::*field;
    float y;
    const char* help;
};

constexpr VolumeRow volume_rows[] = {
    {"Master", &Settings::master_volume, 262, "Everything the game plays."},
    {"Effects", &Settings::effects_volume, 284, "The match: shots, steps, blasts, the radio."},
    {"Music", &Settings::music_volume, 306, "The lobby's music."},
    {"Interface", &Settings::ui_volume, 328, "The menus' clicks and chimes."},
};

// Carries an x as well as a y because its tables stand in two columns, at 198 and 524; the volume
// rows share one column.
struct CheckRow {
    const char* label;
    bool Settings::*field;
    float x, y;
    const char* help;
};

// Three rows take the ids 9740 to 9742, and the Scope selector below them is 9743. A fourth row
// needs the later ids moved.
constexpr CheckRow match_rows[] = {
    {"Always run", &Settings::always_run, 198, 262,
     "The original's always run. Off: you walk, and the Walk key runs."},
    {"Hide the weapon in my hands", &Settings::hide_weapon, 198, 284,
     "The original's invisible weapon: nothing in your hands on screen. A clear view, the same "
     "aim."},
    {"Take a picked-up weapon in hand", &Settings::auto_switch, 198, 306,
     "The original's auto switch: a gun taken up off the floor comes straight to hand. Off: it "
     "is slung, and you keep what you are holding."},
};

constexpr CheckRow screen_rows[] = {
    {"Show the frame rate", &Settings::show_fps, 524, 262,
     "Frames a second and the renderer, at the foot of the screen."},
    {"Show the net graph", &Settings::show_netgraph, 524, 284,
     "In a match: your ping and frame rate over the last few seconds, as a graph."},
    {"Show damage numbers", &Settings::damage_numbers, 524, 306,
     "In a match: each hit of yours as a number over the soldier you hit, your total for him "
     "under them. Gone after 3 s without hurting him."},
    {"Remember my account name", &Settings::remember, 524, 328,
     "Your account name is kept for the next sign-in. Never the password."},
    {"Sharp interface", &Settings::sharp_ui, 524, 350,
     "The lobby's buttons and tabs redrawn at your screen's size. Off: the original bitmaps."},
};

// The checkbox is given the bool inside edit and its result is not read, so a click reaches the
// working copy through that argument. Row i uses id + i: the caller leaves count ids free from id
// on.
void check_rows(const CheckRow* rows, size_t count, Settings& edit, int id)
{
    for (size_t i = 0; i < count; ++i)
        ui::classic_checkbox(id + int(i), rows[i].label, edit.*rows[i].field, true, rows[i].help,
                             rows[i].x, rows[i].y);
}

// The left column's slider rows.
bool left_slider(int id, const char* text, float* value, const char* format, const char* help,
                 float low, float high, float y)
{
    // The same x positions as this column's row labels (198) and arrow selectors (302 to 500), so
    // sliders and selectors line up.
    return slider_row(id, text, value, format, true, help, low, high, 198, 302, 500, y);
}

} // namespace

void sound_tab(App& app, Settings& edit)
{
    section_picture("sound_text", 198, 238, 500);
    // Ids run from 9730 to 9733; the radio voice selector holds 9734, so a fifth volume row would
    // collide with it.
    for (size_t i = 0; i < std::size(volume_rows); ++i) {
        const VolumeRow& row = volume_rows[i];
        // The field is a fraction and the slider shows a percentage: 0.35 is drawn as 35%. The
        // slider works on a local, written back only when it reports a change, so an untouched
        // volume is not altered by rounding. The clamp holds the result within 0 to 1: 120 would
        // be stored as 1.
        float percent = edit.*row.field * 100.0f;
        if (left_slider(9730 + int(i), row.label, &percent, "%.0f%%", row.help, 0, 100, row.y))
            edit.*row.field = std::clamp(percent / 100.0f, 0.0f, 1.0f);
    }
    row_label("Radio voice", true, 198, 356, 300);
    // A step of 0 means no change. The sum wraps over four languages: from 0 a step of -1 gives 3,
    // and from 3 a step of 1 gives 0. The second remainder is needed because % keeps the sign in
    // C++: a stored -7 with a step of 1 gives -2 first, then 2.
    if (const int step = ui::classic_arrow_selector(
            9734, Settings::language_label(edit.radio_voice), true, 302, 356, 500, 374))
        edit.radio_voice = ((edit.radio_voice + step + 4) % 4 + 4) % 4;
    row_help("The original's radio language: the Z, X and C lines in English, German, Korean or "
             "Spanish. A man's voice or a woman's, as the soldier speaking is.",
             198, 356, 500);

    section_heading("LOBBY", 524, 238, 826);
    ui::classic_checkbox(9735, "Music in the lobby", edit.lobby_music, true,
                         "The lobby's sound switch: its music on or off.", 524, 262);

    // Heard at once; the live settings stay as they are.
    Settings heard = app.settings;
    // Just the volumes are taken from the working copy; any other field in heard, the lobby music
    // switch included, keeps its live value.
    heard.master_volume = edit.master_volume;
    heard.effects_volume = edit.effects_volume;
    heard.music_volume = edit.music_volume;
    heard.ui_volume = edit.ui_volume;
    // Runs on each call, not just after a slider has moved, so the sound bank follows the working
    // copy while this tab is drawn.
    apply_volumes(app.sound_bank, heard);
}

void game_tab(App& app, Settings& edit)
{
    section_heading("MATCH", 198, 238, 500);
    check_rows(match_rows, std::size(match_rows), edit, 9740);
    row_label("Scope", true, 198, 334, 300);
    // With two choices either arrow means the other one, so the direction of the step does not
    // matter.
    if (ui::classic_arrow_selector(9743, edit.scope_hold ? "Hold to look" : "Press in, press out",
                                   true, 302, 334, 500, 352) != 0)
        edit.scope_hold = !edit.scope_hold;
    row_help("Press in, press out: the original's (a sniper rifle's goes in two steps). Hold to "
             "look: scoped while the key is held, at full power.",
             198, 334, 500);
    left_slider(9744, "Scope speed", &edit.scope_speed, "%.2f",
               "How fast the aim turns through a scope, against the weapon's own (1.00). The "
               "mouse's speed outside a scope is on Controls.",
               0.2f, 3.0f, 356);
    left_slider(9745, "Weapon view", &edit.viewmodel_fov, "%.0f deg",
               "The lens the weapon in your hands is drawn through: larger shows it smaller and "
               "further off. The world keeps its own field of view.",
               40, 80, 378);

    section_heading("SCREEN", 524, 238, 826);
    check_rows(screen_rows, std::size(screen_rows), edit, 9750);
    section_heading("PRIVACY", 524, 382, 826);
    // Takes the app rather than edit, since these rows are not part of the working copy. The
    // returned y is where the notes start, so they follow the rows' height.
    const float below = social_settings(app, true, 524, 406, 826);
    if (app.session.signed_in) {
        options_note("Kept with your account, the same on every server.", 524, below, 826);
        options_note("Staff and Quillon's own mail always reach you.", 524, below + 15, 826);
    } else {
        options_note("Sign in to choose these: they are kept with your account.", 524, below, 826);
    }
}

} // namespace tln
