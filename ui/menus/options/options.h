// The Options window: one classic modal over whatever screen is current,
// with three pages (system, controls, macro), each with its tabs, a bottom
// bar (Reset, Credits, the help line, Confirm, Cancel) and the renderer
// restart question that may follow a Confirm. Every control edits the
// working copy `UiState::options_settings`; the live settings change, are
// written and applied only on Confirm. The Sound tab alone reaches the
// sound bank early, to let the volumes be heard while they are edited.
//
// The tabs draw in the 1024 x 768 classic space inside the window: a left
// column x 198 to 500 and a right one x 524 to 826, headings at y 238, rows
// from y 262, 18 high. Main thread only, inside a GUI frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tln {

class App;
struct Settings;

// [SECTION] Colours every tab shares (0xAABBGGRR)
namespace options_colour {
constexpr uint32_t label = 0xffc8ceceu;
constexpr uint32_t label_disabled = 0xff7a8080u;
constexpr uint32_t note = 0xff7a8080u;
constexpr uint32_t value = 0xff5edde0u;
constexpr uint32_t waiting = 0xff5adcffu; // a plate waiting for a key or button
constexpr uint32_t accent = 0xff50e4cau;
constexpr uint32_t rule = 0xff4e5050u;
} // namespace options_colour

// [SECTION] The window
void options_modal(App& app);
void renderer_restart_modal(App& app);

// Puts the fields of one page (0 system, 1 controls, other values macro)
// of `edit` back to a default record's, ends any capture, and on the
// system page snaps the size to one offered.
void reset_options_page(App& app, Settings& edit, int page);

// [SECTION] Helpers the tabs share
// The row's help goes to the window's help line while the pointer is over
// (left, y)-(right, y + 18).
void row_help(const char* help, float left, float y, float right);
// A row label at (left, y)-(right, y + 18), size 12.
void row_label(const char* text, bool enabled, float left, float y, float right);
// A note at size 11 in the note grey.
void options_note(const char* text, float left, float y, float right);
// A heading: a dot, the text and a rule on to `right`.
void section_heading(const char* text, float left, float y, float right);
// A lobby sprite at its own size at (x, y), then a rule from 6 past it to
// `right` at its middle height; without the sprite the rule alone.
void section_picture(const char* sprite, float x, float y, float right);

// A label from `left` to `split`, a slider from `split` to `right`, with a
// printed value; true when an enabled slider moved.
bool slider_row(int id, const char* text, float* value, const char* format, bool enabled,
                const char* help, float low, float high, float left, float split, float right,
                float y);

// A label from `left` to `split`, an arrow selector from `split` to
// `right`; the step taken, 0 while disabled.
int arrow_row(int id, const char* text, std::string_view value, bool enabled, const char* help,
              float left, float split, float right, float y);

using ChoiceFormatter = std::string (*)(int value);
// A label in the left column and an arrow selector over `count` (4 or 5)
// values; the shown index is the first exact match, else 0. True when a
// step changed the value.
bool choice_row(int id, const char* label, int* value, const int* values, int count,
                ChoiceFormatter formatter, float y);

// [SECTION] Sizes
using DisplaySize = std::pair<int32_t, int32_t>;
// What the Resolution row offers for the record's mode and shape; on the
// whole screen the screen's own size is taken out and 0 x 0 (standing for
// it) put first.
std::vector<DisplaySize> offered_display_sizes(App& app, const Settings& edit);
// Moves a size no list offers to one it does.
void snap_display_size(App& app, Settings& edit);
// The size the Resolution row steps: the window's, or the whole screen's.
DisplaySize chosen_display_size(const Settings& edit);
// One arrow step over the offered sizes (also from a size not listed).
void step_display_size(App& app, Settings& edit, int step);

// [SECTION] System page tabs
void display_tab(App& app, Settings& edit);
// Columns: left from `left` to `left_right`, right from `right_left` to
// `right_right`; headings at `top`.
void graphics_page(App& app, Settings& edit, float left, float top, float left_right,
                   float right_left, float right_right);
void sound_tab(App& app, Settings& edit);
void game_tab(App& app, Settings& edit);
void crosshair_tab(App& app, Settings& edit);
// Drawn only once the hidden heading clicks have found it.
void fidelity_tab(App& app, Settings& edit);
// The index (0..7 over 50% to 200%) the Render scale row shows for a
// stored scale.
int shown_render_scale(float scale);
// "The match is drawn at W x H..." for a picture of that size.
std::string render_size_note(int32_t width, int32_t height, float scale);

// [SECTION] Controls page
// Draws the controls page's tab row at y 200 to 230, keeps
// `UiState::options_controls_tab` in 0..3 and handles its clicks (a change ends
// the captures); the tab to draw.
int controls_tab_row(App& app);
void keys_tab(App& app, Settings& edit);
void controller_tab(App& app, Settings& edit);
void radio_tab(App& app, Settings& edit);
void match_keys_tab(App& app, Settings& edit);
// What the page draws for a tab above 3 (the row never gets there).
void touch_section(App& app, Settings& edit);

// [SECTION] Macro page (no tab row)
void macro_page(App& app, Settings& edit);

} // namespace tln
