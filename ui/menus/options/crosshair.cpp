// The Crosshair tab of the Options window: the shape from a preset or the
// player's own, the colour from a swatch or three sliders, and the live
// preview on three backgrounds through the match HUD's own drawer.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "client/app.h"
#include "client/world/hud/crosshair.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/space.h"
#include "ui/kit/widgets.h"
#include "ui/menus/options/options.h"

namespace tln {

namespace {

// Lays the whole tab out anew each frame, straight over the working copy's crosshair: the shape
// column, then the swatches and channel sliders, then the preview. Because the preview comes last,
// it already shows what the widgets above it changed in the same frame. Nothing is kept here
// between frames; which preset or swatch is chosen is worked out from the crosshair's values each
// time. The widget ids run from 9900 to 9923 and have to stay distinct.
constexpr int preset_count = 7;
constexpr int swatch_count = 8;

void left_slider(int id, const char* text, float* value, const char* format, bool enabled,
                 float low, float high, float y)
{
    slider_row(id, text, value, format, enabled, nullptr, low, high, 198, 302, 500, y);
}

// A colour channel or the opacity, stored as a whole number.
void channel_slider(int id, const char* text, int* value, float low, float high, float y)
{
    // The slider works on a float copy, and the whole number is written back only in a frame that
    // reports a change. Until then the stored value stays as loaded, even outside the range.
    float v = float(*value);
    if (slider_row(id, text, &v, "%.0f", true, nullptr, low, high, 524, 628, 826, y))
        *value = int(std::lround(std::clamp(v, low, high)));
}

void start_from_row(Crosshair& c)
{
    // A negative answer means the values match no preset, and the row then reads "Your own".
    const int preset = c.preset_of();
    const std::string shown =
        preset < 0 ? std::string("Your own") : std::string(Settings::crosshair_preset_name(preset));
    row_label("Start from", true, 198, 262, 300);
    const int step = ui::classic_arrow_selector(9900, shown, true, 302, 262, 500, 280);
    if (step == 0) return;
    // From "Your own" the right arrow starts at preset 0 and the left one at 6. Otherwise the step
    // wraps: preset 0 and step -1 give (0 - 1 + 7) % 7 = 6, and preset 6 and step 1 give 0. Adding
    // the count keeps the remainder from going negative.
    const int next = preset < 0 ? (step < 0 ? preset_count - 1 : 0)
                                : (preset + step + preset_count) % preset_count;
    // The preset is applied to a copy while `c` is handed over as the current crosshair, so what
    // is read and what is written stay two objects until the assignment.
    Crosshair picked = c;
    Settings::apply_crosshair_preset(picked, next, c);
    c = picked;
}

void shape_column(Crosshair& c)
{
    section_heading("SHAPE", 198, 238, 500);
    start_from_row(c);
    ui::classic_checkbox(9901, "Lines", c.lines, true, nullptr, 198, 286);
    ui::classic_checkbox(9902, "Upper line", c.top_line, c.lines,
                         "Off: a T, clear above the centre", 348, 286);
    left_slider(9903, "  Length", &c.length, "%.0f", c.lines, 1, 30, 308);
    left_slider(9904, "  Thickness", &c.thickness, "%.0f", c.lines || c.ring, 1, 6, 330);
    left_slider(9905, "  Gap", &c.gap, "%.0f", c.lines || c.ring, 0, 20, 352);
    ui::classic_checkbox(9906, "Dot", c.dot, true, nullptr, 198, 376);
    ui::classic_trackbar(9907, &c.dot_size, "%.1f", c.dot, 302, 376, 500, 394, 0.5f, 6);
    ui::classic_checkbox(9908, "Ring", c.ring, true, nullptr, 198, 398);
    ui::classic_trackbar(9909, &c.ring_radius, "%.0f", c.ring, 302, 398, 500, 416, 1, 30);
    ui::classic_checkbox(9910, "Dark edge", c.outline, true,
                         "A dark outline, so it shows against a bright wall or the sky", 198, 422);
    ui::classic_checkbox(9911, "Opens with your aim", c.follow_spread, true,
                         "It spreads as your aim loosens: running, in the air, firing. Off: it "
                         "stands still",
                         348, 422);
    options_note("Yours to shape, and free: nothing here is bought.", 198, 448, 500);

    // The sliders show whole numbers: the match gets what was shown.
    c.length = std::round(c.length);
    // Rounding runs on every frame the tab is drawn, before the preview. The dot's size is left
    // out because its slider shows a decimal.
    c.thickness = std::round(c.thickness);
    c.gap = std::round(c.gap);
    c.ring_radius = std::round(c.ring_radius);
    // At least one part stays on: switching off the last of lines, dot and ring brings the dot
    // back in the same frame, so a dot standing alone can't be unticked.
    if (!c.lines && !c.dot && !c.ring) c.dot = true;
}

void swatches(Crosshair& c)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float thick = std::max(2.0f * ui::classic_scale().y, 2.0f);
    for (int i = 0; i < swatch_count; ++i) {
        const CrosshairColour& colour = Settings::crosshair_colour(i);
        const float left = 524 + 37.0f * float(i);
        bool hovered = false;
        // The ids run from 9912 to 9919, right up to the Red slider's 9920, so a ninth swatch
        // would collide with it.
        if (ui::classic_region(9912 + i, &hovered, left, 262, left + 30, 280)) {
            c.red = colour.red;
            c.green = colour.green;
            c.blue = colour.blue;
            ui::play_click();
        }
        // Packed as ImGui's default colour order, red in the lowest byte and alpha in the highest.
        // Alpha is full, so the opacity slider doesn't fade the swatches.
        const uint32_t fill = 0xff000000u | uint32_t(colour.blue) << 16 |
                              uint32_t(colour.green) << 8 | uint32_t(colour.red);
        ui::classic_fill(fill, left, 262, left + 30, 280);
        const ImVec2 a = ui::classic_to_screen(left, 262);
        const ImVec2 b = ui::classic_to_screen(left + 30, 280);
        // Opacity plays no part in the match. The outline below is inset by half its thickness, as
        // AddRect centres its stroke on the path.
        const bool chosen = c.red == colour.red && c.green == colour.green && c.blue == colour.blue;
        if (chosen)
            list->AddRect({a.x + thick / 2, a.y + thick / 2}, {b.x - thick / 2, b.y - thick / 2},
                          0xffffffffu, 0, 0, thick);
        else
            list->AddRect({a.x + 0.5f, a.y + 0.5f}, {b.x - 0.5f, b.y - 0.5f},
                          hovered ? 0xffc4c8c8u : 0xff121414u, 0, 0, 1.0f);
        if (hovered) ImGui::SetTooltip("%s", std::string(colour.name).c_str());
    }
}

// Open over the last 1.2 s of every 3.2 s, so the player sees how far.
float preview_spread(const Crosshair& c, double now)
{
    // The remainder of an infinite time is not a number and would reach the drawer as the spread.
    if (!c.follow_spread || !std::isfinite(now)) return 0;
    const double t = std::fmod(now, 3.2);
    if (t <= 2.0) return 0;
    // Half a sine wave, zero at both ends, so the crosshair opens and closes without a jump. At
    // now = 9.0, t is 2.6, halfway through the 1.2 s, and the spread is at its peak of 12.
    return float(12.0 * std::sin((t - 2.0) / 1.2 * std::numbers::pi));
}

void preview(const Crosshair& c, double now)
{
    section_heading("PREVIEW", 524, 382, 826);
    ui::classic_panel(524, 404, 826, 508);
    // Clipped one unit inside the panel, so a long or wide-open crosshair can't draw over its
    // border or the rows around it.
    ui::push_classic_clip(525, 405, 825, 507);
    ui::classic_fill(0xff1d2122u, 525, 405, 625, 507);
    ui::classic_fill(0xff7c8d96u, 625, 405, 725, 507);
    ui::classic_fill(0xffe8c8a8u, 725, 405, 825, 507);
    const float spread = preview_spread(c, now);
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (const float x : {575.0f, 675.0f, 775.0f}) {
        const ImVec2 centre = ui::classic_to_screen(x, 456);
        ui::draw_crosshair(list, centre.x, centre.y, c, ui::text_scale(), spread, 1.0f);
    }
    ui::pop_clip();
    options_note("The size it has in a match, on this screen.", 524, 511, 826);
}

} // namespace

void crosshair_tab(App& app, Settings& edit)
{
    Crosshair& c = edit.crosshair;
    shape_column(c);

    section_heading("COLOUR", 524, 238, 826);
    swatches(c);
    channel_slider(9920, "Red", &c.red, 0, 255, 288);
    channel_slider(9921, "Green", &c.green, 0, 255, 310);
    channel_slider(9922, "Blue", &c.blue, 0, 255, 332);
    // The slider stops at 60, so it can't make the crosshair fully transparent.
    channel_slider(9923, "Opacity", &c.alpha, 60, 255, 354);
    preview(c, app.frame_time);
}

} // namespace tln
