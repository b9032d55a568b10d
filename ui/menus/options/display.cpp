// The Display and Graphics tabs of the Options window, the size list the
// Resolution row steps through, and the row helpers every tab uses.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "client/app.h"
#include "eng/gfx/device.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/sheets.h"
#include "ui/kit/toasts.h"
#include "ui/menus/options/options.h"

namespace tln {

namespace {

using namespace options_colour;

// Draws both tabs as rows over the working copy: a row helper returns the step or change, and the
// tab writes it into `edit`. The chosen size lives in two pairs, one for the window and one for
// the whole screen, and `edit.display` says which is in use; 0 x 0 on the whole screen means the
// screen's own size. The list of sizes is built again whenever it is needed, from `edit.display`
// and `edit.aspect`, so a change to either is followed by snap_display_size to bring the choice
// back onto the list. Settings used as an index are clamped first, since a file may hold anything.
constexpr const char* shape_names[] = {"Any", "4:3", "5:4", "16:10", "16:9", "21:9"};
constexpr const char* shadow_names[] = {"Off", "Under the feet", "From the sun"};

// A wrapped step: settings read from a file may hold anything.
int wrap(int value, int count)
{
    // C++ gives a remainder the sign of the dividend, hence the second round: wrap(-1, 6) is (-1 +
    // 6) % 6 = 5, and wrap(6, 6) is 0. `count` must be above zero.
    return ((value % count) + count) % count;
}

std::string antialiasing_text(int value)
{
    // 0, 1 and anything negative all read "Off"; 4 reads "4x".
    if (value <= 1) return "Off";
    char text[16];
    std::snprintf(text, sizeof text, "%dx", value);
    return text;
}

std::string filter_text(int value)
{
    if (value <= 1) return "Trilinear";
    char text[32];
    std::snprintf(text, sizeof text, "Anisotropic %dx", value);
    return text;
}

std::string size_text(int w, int h)
{
    char text[48];
    std::snprintf(text, sizeof text, "%d x %d", w, h);
    return text;
}

void set_chosen(Settings& edit, DisplaySize size)
{
    // Only the pair of the current mode is written, so the window's size survives a visit to the
    // whole screen and the other way round.
    if (edit.display) {
        edit.full_width = size.first;
        edit.full_height = size.second;
    } else {
        edit.width = size.first;
        edit.height = size.second;
    }
}

// The list being ascending: the last entry no wider than `width`, else the
// first.
DisplaySize last_not_wider(const std::vector<DisplaySize>& list, int width)
{
    // The list must not be empty; both callers check that first. With widths 800, 1024 and 1280, a
    // width of 1100 picks 1024. On the whole screen the first entry is 0 x 0, so a width below all
    // real sizes falls back to the screen's own.
    DisplaySize pick = list.front();
    for (const DisplaySize& size : list)
        if (size.first <= width) pick = size;
    return pick;
}

int find_size(const std::vector<DisplaySize>& list, DisplaySize size)
{
    // Width and height must both match; the same width at another height counts as not listed.
    const auto at = std::find(list.begin(), list.end(), size);
    return at == list.end() ? -1 : int(at - list.begin());
}

// Only on the whole screen, at a chosen size of another shape than the
// screen's, is there anything to stretch or bar.
bool picture_row_enabled(const Settings& edit, DisplaySize screen)
{
    // The 0 x 0 of "this screen's size" ends here too, which also keeps the division below from a
    // zero height.
    if (!edit.display || edit.full_width < 1 || edit.full_height < 1) return false;
    if (screen.first < 1 || screen.second < 1) return false;
    const double chosen = double(edit.full_width) / double(edit.full_height);
    const double own = double(screen.first) / double(screen.second);
    // The margin lets near-equal shapes pass as one: 1366 x 768 is 1.7786 against 1.7778 for 1920
    // x 1080, a difference of 0.0008, so the row stays off. 1280 x 1024 is 1.25, and the row comes
    // on.
    return std::fabs(chosen - own) > 0.01;
}

// A label and an arrow selector in the left column; the step taken.
int selector_row(int id, const char* text, const std::string& value, bool enabled,
                 const char* help, float y)
{
    return arrow_row(id, text, value, enabled, help, 198, 302, 500, y);
}

std::string running_renderer(const App& app)
{
    // With no device object the name is that of the OpenGL ES renderer; the card's line at the end
    // of the tab falls back the same way.
    return std::string(eng::renderer_name(app.device ? app.device->kind() : eng::renderer_gles));
}

} // namespace

// [SECTION] Helpers the tabs share

int arrow_row(int id, const char* text, std::string_view value, bool enabled, const char* help,
              float left, float split, float right, float y)
{
    row_label(text, enabled, left, y, split - 2);
    const int step = ui::classic_arrow_selector(id, value, enabled, split, y, right, y + 18);
    row_help(help, left, y, right);
    // A disabled row reports no step whatever the selector returned, so callers need no check of
    // their own. Its help still shows under the mouse.
    return enabled ? step : 0;
}

bool slider_row(int id, const char* text, float* value, const char* format, bool enabled,
                const char* help, float low, float high, float left, float split, float right,
                float y)
{
    row_label(text, enabled, left, y, split - 2);
    // The trackbar writes through `value` itself; the result only tells whether it did. Callers
    // that edit a float setting directly can ignore it, while those working on a copy need it to
    // know when to store.
    const bool changed =
        ui::classic_trackbar(id, value, format, enabled, split, y, right, y + 18, low, high);
    row_help(help, left, y, right);
    return enabled && changed;
}

void row_help(const char* help, float left, float y, float right)
{
    const ImVec2 a = ui::classic_to_screen(left, y);
    const ImVec2 b = ui::classic_to_screen(right, y + 18);
    const ImVec2 m = ImGui::GetIO().MousePos;
    // Covers the whole row, label and control together. The right and bottom edges are left out,
    // so two areas that touch never both claim the mouse.
    if (m.x >= a.x && m.x < b.x && m.y >= a.y && m.y < b.y) ui::status_text(help);
}

void row_label(const char* text, bool enabled, float left, float y, float right)
{
    ui::classic_text(text, enabled ? label : label_disabled, 0, false, left, y, right, y + 18, 12);
}

void options_note(const char* text, float left, float y, float right)
{
    ui::classic_text(text, note, 0, false, left, y, right, y + 15, 11);
}

void section_heading(const char* text, float left, float y, float right)
{
    ui::classic_label(text, left, y, right);
}

void section_picture(const char* sprite, float x, float y, float right)
{
    // These sizes stand in when the sprite isn't found: no picture is drawn, and the rule starts
    // at x + 66. A sprite 80 wide moves that start to x + 86. The rule runs at half the picture's
    // height.
    float w = 60, h = 15;
    const ui::SheetSet* set = ui::sheets();
    const ui::Sprite found = set ? ui::sprite(*set, sprite, 0, 1) : ui::Sprite{};
    if (found.texture && found.width > 0 && found.height > 0) {
        w = found.width;
        h = found.height;
        ui::classic_sprite(sprite, 0, 1, 0xffffffffu, x, y, x + w, y + h);
    }
    ui::classic_fill(rule, x + w + 6, y + h / 2, right, y + h / 2 + 1);
}

bool choice_row(int id, const char* text, int* value, const int* values, int count,
                ChoiceFormatter formatter, float y)
{
    // A count below 1 would have wrap divide by zero further down.
    if (!value || !values || count < 1) return false;
    int shown = 0;
    // Searches from the back and stops before entry 0, which is the answer when nothing matches.
    // An unlisted value therefore shows as the first entry but stays stored until an arrow is
    // used: anti-aliasing 3 over {1, 2, 4, 8} shows "Off", and a step right then stores 2.
    for (int i = count - 1; i > 0; --i)
        if (*value == values[i]) {
            shown = i;
            break;
        }
    row_label(text, true, 198, y, 300);
    const int step =
        ui::classic_arrow_selector(id, formatter(values[shown]), true, 302, y, 500, y + 18);
    if (step == 0) return false;
    *value = values[wrap(shown + step, count)];
    return true;
}

// [SECTION] Sizes

std::vector<DisplaySize> offered_display_sizes(App& app, const Settings& edit)
{
    std::vector<DisplaySize> list = app.display_modes(edit.display, edit.aspect);
    // In a window the modes are offered just as they come.
    if (!edit.display) return list;
    const DisplaySize screen = app.window.desktop_size();
    // The screen's own size is taken out and returns at the front as 0 x 0, so it is offered once.
    // The whole-screen list therefore always has at least one entry.
    list.erase(std::remove(list.begin(), list.end(), screen), list.end());
    list.insert(list.begin(), DisplaySize{0, 0});
    return list;
}

DisplaySize chosen_display_size(const Settings& edit)
{
    return edit.display ? DisplaySize{edit.full_width, edit.full_height}
                        : DisplaySize{edit.width, edit.height};
}

void snap_display_size(App& app, Settings& edit)
{
    const std::vector<DisplaySize> list = offered_display_sizes(app, edit);
    const DisplaySize chosen = chosen_display_size(edit);
    // A size that is already offered is left alone, so changing the shape disturbs the choice only
    // when it no longer fits.
    if (list.empty() || find_size(list, chosen) >= 0) return;
    if (edit.display) {
        // With a shape chosen and sizes to offer, the last entry is taken. For "Any", or when only
        // 0 x 0 is left, it is the screen's own size. For 0 x 0, 1024 x 768 and 1280 x 960, shape
        // "4:3" gives 1280 x 960 and "Any" gives 0 x 0.
        set_chosen(edit, list.size() > 1 && edit.aspect != 0 ? list.back() : list.front());
        return;
    }
    // In a window the nearest size that isn't wider is taken, so a 1366 wide window over widths
    // 1280 and 1600 goes to 1280.
    set_chosen(edit, last_not_wider(list, chosen.first));
}

void step_display_size(App& app, Settings& edit, int step)
{
    const std::vector<DisplaySize> list = offered_display_sizes(app, edit);
    if (list.empty() || step == 0) return;
    const DisplaySize chosen = chosen_display_size(edit);
    const int count = int(list.size());
    const int found = find_size(list, chosen);
    if (found >= 0) {
        // Wraps at both ends: on the whole screen, a step past the last size lands on 0 x 0, the
        // screen's own.
        set_chosen(edit, list[size_t(wrap(found + step, count))]);
        return;
    }
    // An unlisted size has no place to step from, so only the direction counts. From a width of
    // 1300 over 1280 and 1600, left gives 1280 and right gives 1600.
    if (step < 0) {
        set_chosen(edit, last_not_wider(list, chosen.first));
    } else {
        // The last entry stands when no size is as wide as the chosen one.
        DisplaySize pick = list.back();
        for (const DisplaySize& size : list)
            if (size.first >= chosen.first) {
                pick = size;
                break;
            }
        set_chosen(edit, pick);
    }
}

// [SECTION] Display tab

void display_tab(App& app, Settings& edit)
{
    const DisplaySize screen = app.window.desktop_size();

    section_heading("DISPLAY", 198, 238, 500);
    if (selector_row(9700, "Display", edit.display ? "The whole screen" : "In a window", true,
                     "In a window, or the whole screen (borderless: no mode change, Alt+Tab is "
                     "instant).",
                     262) != 0) {
        // There are two choices, so either arrow flips the switch. The other mode has its own pair
        // and its own list, and the pair now in use may not be on it, hence the snap.
        edit.display = !edit.display;
        snap_display_size(app, edit);
    }
    const int shape = std::clamp(edit.aspect, 0, 5);
    if (const int step = selector_row(9701, "Shape", shape_names[shape], true,
                                      "Which sizes the Resolution row offers. Not a setting of its "
                                      "own.",
                                      284)) {
        // The 6 here and the 5 in the clamp above follow the length of shape_names and have to
        // change with it.
        edit.aspect = wrap(shape + step, 6);
        snap_display_size(app, edit);
    }

    // Built after the two rows above, so a new mode or shape is already in the sizes shown this
    // frame.
    const std::vector<DisplaySize> list = offered_display_sizes(app, edit);
    const DisplaySize chosen = chosen_display_size(edit);
    const bool listed = find_size(list, chosen) >= 0;
    const std::string size = chosen.first < 1
                                 ? "This screen's (" + size_text(screen.first, screen.second) + ")"
                                 : size_text(chosen.first, chosen.second);
    // A single offered size still gets arrows while the choice is not that size, since a step is
    // the way onto it.
    const bool arrows = list.size() > 1 || (!list.empty() && !listed);
    if (const int step = selector_row(
            9702, "Resolution", size, arrows,
            edit.display ? "The size the match is drawn at. The lobby and the HUD are always "
                           "drawn at the screen's own size."
                         : "The window's size.",
            306))
        step_display_size(app, edit, step);

    // Worked out from `edit` after the Resolution row, so a size just picked enables or greys the
    // row at once.
    const bool picture = picture_row_enabled(edit, screen);
    if (selector_row(9703, "Picture", edit.scaling == 1 ? "Black bars" : "Stretched to fill",
                     picture,
                     "A picture of another shape than the screen: pulled over all of it, as the "
                     "original looked on a wide screen, or kept in shape between black bars.",
                     328) != 0)
        edit.scaling = edit.scaling == 1 ? 0 : 1;

    // Above 0 the result is an index into shape_names, the same numbering as `edit.aspect`. Entry
    // 0 is "Any", which describes no screen, so it reads "its own shape".
    const int own = Settings::detect_aspect(screen.first, screen.second);
    char text[160];
    std::snprintf(text, sizeof text, "This screen is %d x %d (%s).", screen.first, screen.second,
                  own > 0 ? shape_names[own] : "its own shape");
    options_note(text, 198, 354, 500);
    if (picture) {
        if (edit.scaling == 1) {
            options_note("The picture keeps its shape, black at its sides.", 198, 369, 500);
        } else {
            options_note("The picture is pulled over the whole screen,", 198, 369, 500);
            options_note("as the original looked on a wide one.", 198, 384, 500);
        }
    }
    // 0 x 0 is the screen's own size and needs no note. One shorter side is enough for it to show.
    // It sits at 399 to clear the up to two picture lines at 369 and 384, and moves up to 369
    // without them.
    if (edit.display && chosen.first >= 1 &&
        (chosen.first < screen.first || chosen.second < screen.second))
        options_note("The match is drawn at this size; the menus stay sharp.", 198,
                     picture ? 399 : 369, 500);

    section_heading("PICTURE", 524, 238, 826);
    const int renderer = std::clamp(edit.renderer, 0, 3);
    row_label("Renderer", true, 524, 262, 626);
    if (const int step = ui::classic_arrow_selector(
            9704, Settings::renderer_label(renderer), true, 628, 262, 826, 280))
        edit.renderer = wrap(renderer + step, 4);
    row_help("What draws the game. Automatic: DirectX 12 where the card has it. Taken when the "
             "game starts.",
             524, 262, 826);
    // The name is that of the device running now, but the restart note compares the working copy
    // with the application's settings. "Automatic" therefore asks for no restart as long as it was
    // the setting already.
    const std::string drawing = "Drawing with " + running_renderer(app) + " now." +
                                (edit.renderer != app.settings.renderer
                                     ? " Another one needs a restart."
                                     : "");
    options_note(drawing.c_str(), 524, 282, 826);

    ui::classic_checkbox(9705, "Vertical sync", edit.vsync, true,
                         "The frame rate follows the screen's own: no tearing, a frame or so more "
                         "delay.",
                         524, 302);
    // A float copy, as the limit is a whole number. With vertical sync on the row is disabled and
    // reports no change, so the stored limit waits unchanged.
    float fps = float(edit.max_fps);
    if (slider_row(9706, "Frame limit", &fps, "%.0f", !edit.vsync,
                   "The most frames a second the game draws, without vertical sync.", 30, 360, 524,
                   628, 826, 324))
        edit.max_fps = int(std::lround(fps));
    slider_row(9707, "Brightness", &edit.brightness, "%.2f", true,
               "The original's gamma: the whole match lighter or darker. A map's own light is left "
               "as it was made.",
               0.5f, 2.0f, 524, 628, 826, 346);
    slider_row(9708, "Field of view", &edit.fov, "%.0f", true,
               "How wide you see, in degrees across a 16:9 screen (a wider screen sees more at the "
               "sides).",
               60, 110, 524, 628, 826, 368);
    const std::string card = app.device && !app.device->name.empty() ? app.device->name
                                                                     : std::string("OpenGL ES");
    options_note(card.c_str(), 524, 394, 826);
}

// [SECTION] Graphics tab

void graphics_page(App& app, Settings& edit, float left, float top, float left_right,
                   float right_left, float right_right)
{
    UiState& u = *app.ui;
    // The arrow rows take only their height from here: choice_row and selector_row stand at x 198
    // to 500, and line up with the heading, help areas and notes when `left` is 198 and
    // `left_right` 500.
    const float row = top + 24; // the first row under the headings
    section_picture("graphic_text", left, top, left_right);
    bool hovered = false;
    // The heading itself takes clicks until Fidelity is found. Counting from zero, six clicks
    // bring the counter to 6 and the seventh opens it.
    if (ui::classic_region(9710, &hovered, left, top - 2, left + 96, top + 17) &&
        !edit.fidelity_found) {
        if (u.options_clicks >= 6) {
            edit.fidelity = true;
            edit.fidelity_found = true;
            // The find goes into the application's settings and is saved at once, so it lasts even
            // if the working copy is dropped. The switch itself is set only in the working copy,
            // like any other change in the window.
            app.settings.fidelity_found = true;
            app.save_settings();
            u.options_system_tab = 5;
            ui::toast(ui::ToastSuccess, "Fidelity. You found it.");
        } else {
            ++u.options_clicks;
        }
    }

    // The counts given to choice_row below, 4 and 5, are the lengths of these arrays. The first
    // entry is also what an unlisted value shows as.
    static constexpr int aa_values[] = {1, 2, 4, 8};
    static constexpr int filter_values[] = {1, 2, 4, 8, 16};
    choice_row(9711, "Anti-aliasing", &edit.antialiasing, aa_values, 4, antialiasing_text, row);
    // choice_row takes no help text, so the help is laid over the same row separately.
    row_help("Smooths the stairs on the edges of the world (multisampling). Off, as the original "
             "was.",
             left, row, left_right);
    choice_row(9712, "Texture filter", &edit.texture_filter, filter_values, 5, filter_text,
               row + 22);
    row_help("How sharp a floor or a wall stays when seen at a slant. 8x, as the original had it.",
             left, row + 22, left_right);
    // Clamped for the name lookup only; the stored value changes when an arrow is used.
    const int shadows = std::clamp(edit.shadows, 0, 2);
    if (const int step =
            selector_row(9713, "Shadows", shadow_names[shadows], true,
                         "Soldiers' shadows. Under the feet: the original's soft shade. From the "
                         "sun: each soldier also casts his own from the map's sun.",
                         row + 44))
        edit.shadows = wrap(shadows + step, 3);
    options_note("A map's light, hour and sky are always its own.", left, row + 70, left_right);

    section_picture("advanced_text", right_left, top, right_right);
    const float second = right_left + 150;
    ui::classic_checkbox(9714, "Bullet marks", edit.bullet_marks, true,
                         "Holes where shots strike the map. Yours alone to see.", right_left, row);
    ui::classic_checkbox(9715, "Spent cases", edit.spent_cases, true,
                         "Cases thrown out of every gun that fires, lying where they land a while.",
                         second, row);
    ui::classic_checkbox(9716, "Blood", edit.blood, true,
                         "The original's blood setting: a hit soldier bleeds, and splashes the "
                         "wall or floor behind him.",
                         right_left, row + 22);
    ui::classic_checkbox(9717, "Impact dust", edit.impact_dust, true,
                         "The chips and dust a shot knocks off what it strikes.", second, row + 22);
    ui::classic_checkbox(9718, "Footsteps", edit.step_effects, true,
                         "Dust off soil and sand, grass, snow and splashes in water where soldiers "
                         "run and land. The steps are always heard.",
                         right_left, row + 44);
    options_note("Smoke and flash grenades are always drawn in", right_left, row + 70, right_right);
    options_note("full: they are the same fight for everyone.", right_left, row + 85, right_right);
}

} // namespace tln
