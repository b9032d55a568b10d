// The Fidelity tab of the Options window: the master switch, the four
// looks and every finishing pass the frame lays over the match picture.
// While the window is open the frame draws the match with the working
// copy, so the tab needs nothing of its own to show a change.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "client/app.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/menus/options/options.h"

namespace tln {

namespace {

// Edits the working copy's FidelityStyle in two columns, the passes on the left and the picture on
// the right. The master switch `edit.fidelity` greys every other control without touching its
// value, so switching off and on again brings the same picture back. A slider that belongs to one
// pass also needs that pass on. The look's name is not kept here but found each frame from the
// style's values, and the render scale is shown as the nearest step of a fixed list.
constexpr int look_count = 4;
constexpr const char* shade_names[] = {"Off", "Low", "Medium", "High"};
constexpr const char* curve_names[] = {"As drawn", "Soft", "Filmic"};
// This list and its names run in parallel and must keep the same length as render_scale_count.
// shown_render_scale also counts on 50% being entry 0 and 100% being entry 4.
constexpr float render_scales[] = {0.5f, 0.67f, 0.75f, 0.85f, 1.0f, 1.25f, 1.5f, 2.0f};
constexpr const char* render_scale_names[] = {"50%",  "67%",  "75%",  "85%",
                                              "100%", "125%", "150%", "200%"};
constexpr int render_scale_count = 8;

int wrap(int value, int count)
{
    // The second remainder is for a step left from entry 0: (-1 + 4) % 4 = 3.
    return ((value % count) + count) % count;
}

int left_arrow_row(int id, const char* text, const char* value, bool enabled, float y)
{
    return arrow_row(id, text, value, enabled, nullptr, 198, 302, 500, y);
}

int right_arrow_row(int id, const char* text, const char* value, bool enabled, float y)
{
    return arrow_row(id, text, value, enabled, nullptr, 524, 628, 826, y);
}

void left_slider(int id, const char* text, float* value, const char* format, bool enabled,
                 float low, float high, float y)
{
    slider_row(id, text, value, format, enabled, nullptr, low, high, 198, 302, 500, y);
}

void right_slider(int id, const char* text, float* value, bool enabled, float low, float high,
                  float y)
{
    slider_row(id, text, value, "%.2f", enabled, nullptr, low, high, 524, 628, 826, y);
}

void look_row(FidelityStyle& style, bool on)
{
    // Negative when the values match no look, which reads "Your own".
    const int look = Settings::style_of(style);
    const std::string shown =
        look < 0 ? std::string("Your own") : std::string(Settings::style_name(look));
    const int step = left_arrow_row(9941, "Look", shown.c_str(), on, 284);
    if (step == 0) return;
    // From "Your own" the right arrow starts at look 0 and the left one at 3; from a named look
    // the step wraps, so 3 goes on to 0.
    const int next = look < 0 ? (step < 0 ? look_count - 1 : 0) : wrap(look + step, look_count);
    // The player's own four stay as they were whatever the look.
    FidelityStyle picked;
    // The look is built in a fresh style that then replaces the old one whole. A field that should
    // outlast a change of look has to be copied back here with the other four; otherwise it takes
    // whatever the fresh style holds.
    Settings::apply_style(picked, next);
    picked.render_scale = style.render_scale;
    picked.dither = style.dither;
    picked.smooth_edges = style.smooth_edges;
    picked.exposure = style.exposure;
    style = picked;
}

void passes_column(Settings& edit)
{
    FidelityStyle& f = edit.fidelity_style;
    // Read before the switch's own row, so a flip reaches the rest of this column on the next
    // frame. The picture column is drawn afterwards and follows at once.
    const bool on = edit.fidelity;
    section_heading("FIDELITY", 198, 238, 500);
    if (left_arrow_row(9940, "Fidelity", on ? "On" : "Off", true, 262) != 0)
        edit.fidelity = !edit.fidelity;
    look_row(f, on);

    // Clamped so that a stored number outside 0 to 3 can't index past the names; the stored value
    // itself changes only with a step.
    const int shade = std::clamp(f.shade, 0, 3);
    if (const int step = left_arrow_row(9942, "Contact shadow", shade_names[shade], on, 308))
        f.shade = wrap(shade + step, 4);
    // Read after the step above, so leaving "Off" enables both sliders in the same frame.
    const bool shaded = on && f.shade > 0;
    left_slider(9943, "  Strength", &f.shade_strength, "%.2f", shaded, 0, 1.5f, 330);
    left_slider(9944, "  Reach", &f.shade_radius, "%.0f cm", shaded, 16, 160, 352);

    ui::classic_checkbox(9945, "Lights on surfaces", f.lights, on,
                         "A muzzle flash, a grenade's blast and the map's lamps light what they "
                         "are next to, and glint off tile, metal and glass",
                         198, 376);
    // The strength and shine are kept while the lights are off; only the sliders go grey.
    left_slider(9946, "  Strength", &f.lights_strength, "%.2f", on && f.lights, 0, 2, 398);
    left_slider(9947, "  Shine", &f.shine, "%.2f", on && f.lights, 0, 2, 420);
    ui::classic_checkbox(9948, "Lamp coronas", f.coronas, on,
                         "A corona at each of the map's lamps: a headlight, a spot, a bulb", 198,
                         444);
    ui::classic_checkbox(9949, "Reflections", f.reflections, on,
                         "What shines mirrors the picture: tiled floors, steel, water", 348, 444);
    ui::classic_checkbox(9950, "Water", f.water, on,
                         "Water drawn as water: rippling, mirroring the sky above it", 198, 466);
    ui::classic_checkbox(9951, "Clouds", f.clouds, on,
                         "Cloud drifting over the map's own sky, in the map's own light", 348, 466);
    ui::classic_checkbox(9952, "Sun and moon", f.sun, on,
                         "The sun's disc where the map's light comes from (the moon, in tonight's "
                         "phase, when the room's hour is night); the slider is its corona",
                         198, 490);
    // Shares the row of the checkbox before it, starting at 322 instead of 302 to leave the longer
    // label room.
    ui::classic_trackbar(9953, &f.corona, "%.2f", on && f.sun, 322, 490, 500, 508, 0, 1.5f);
    ui::classic_checkbox(9954, "Light shafts", f.shafts, on,
                         "Sunlight past rooftops and through gaps, looking toward the map's own "
                         "sun",
                         198, 512);
    ui::classic_trackbar(9955, &f.shafts_strength, "%.2f", on && f.shafts, 322, 512, 500, 530, 0,
                         1.5f);
    options_note("A map's light and hour are always its own.", 198, 536, 500);
}

void picture_column(App& app, Settings& edit)
{
    FidelityStyle& f = edit.fidelity_style;
    const bool on = edit.fidelity;
    section_heading("PICTURE", 524, 238, 826);
    const int curve = std::clamp(f.curve, 0, 2);
    if (const int step = right_arrow_row(9960, "Highlights", curve_names[curve], on, 262))
        f.curve = wrap(curve + step, 3);
    right_slider(9961, "Exposure", &f.exposure, on, 0.5f, 2, 284);
    right_slider(9962, "Saturation", &f.saturation, on, 0, 2, 306);
    right_slider(9963, "Contrast", &f.contrast, on, 0.5f, 1.5f, 328);
    right_slider(9964, "Sharpening", &f.sharpen, on, 0, 1, 350);
    right_slider(9965, "Vignette", &f.vignette, on, 0, 1, 372);
    ui::classic_checkbox(9966, "Glow", f.glow, on,
                         "A glow off the brightest light: the sky, a lamp, a muzzle flash", 524,
                         396);
    ui::classic_trackbar(9967, &f.glow_strength, "%.2f", on && f.glow, 648, 396, 826, 414, 0, 1);
    right_slider(9968, "  Threshold", &f.glow_threshold, on && f.glow, 0.4f, 1.2f, 418);
    ui::classic_checkbox(9969, "Smooth edges", f.smooth_edges, on,
                         "Edges softened after the picture is drawn (FXAA), on top of "
                         "anti-aliasing",
                         524, 442);
    ui::classic_checkbox(9970, "Smooth gradients", f.dither, on,
                         "A fine dither, so a glow or a vignette does not band", 674, 442);

    // The nearest listed step, for show only: a stored 0.9 reads "85%" but stays 0.9 until an
    // arrow is used.
    const int scale = shown_render_scale(f.render_scale);
    if (const int step = right_arrow_row(9971, "Render scale", render_scale_names[scale], on, 466))
        f.render_scale = render_scales[wrap(scale + step, render_scale_count)];

    // Uses the scale after the step, so the size in the note matches the new pick in this frame.
    options_note(render_size_note(app.picture_width, app.picture_height, f.render_scale).c_str(),
                 524, 488, 826);
    // The three closing lines start at 511, or at 526 when a world is loaded and the line about
    // the match takes the place above them.
    float below = 511;
    if (app.world) {
        options_note("What you change shows in the match behind this.", 524, 503, 826);
        below = 526;
    }
    options_note("A light is drawn only while its source is in your", 524, below, 826);
    options_note("own sight: Fidelity shows nothing the plain game", 524, below + 15, 826);
    options_note("would not.", 524, below + 30, 826);
}

} // namespace

int shown_render_scale(float scale)
{
    // 100% unless 50% is nearer, then each step that is strictly nearer in
    // turn: a tie keeps the earlier pick, and no number at all shows 100%.
    const auto distance = [scale](int i) { return std::fabs(render_scales[i] - scale); };
    // For 0.6 the start is 50%, 0.1 away against 0.4. The loop then takes 67%, 0.07 away, and
    // nothing later is nearer. For 1.1 the start is 100%, and 125% is farther off, so it stays. A
    // comparison with a value that is not a number is false, which leaves entry 4 in place
    // throughout.
    int pick = distance(0) < distance(4) ? 0 : 4;
    for (int i = 1; i < render_scale_count; ++i)
        if (distance(i) < distance(pick)) pick = i;
    return pick;
}

std::string render_size_note(int32_t width, int32_t height, float scale)
{
    const char* suffix = "";
    // The margin of 0.01 on either side lets a scale a hair off 1 count as full size, with nothing
    // added to the sentence.
    if (scale < 0.99f)
        suffix = ", then enlarged";
    else if (scale > 1.01f)
        suffix = ", then made finer";
    // Both sides go through scaled_picture_side rather than a multiplication here, so any rounding
    // or limit it applies shows in the note too.
    char text[96];
    std::snprintf(text, sizeof text, "The match is drawn at %d x %d%s.",
                  int(scaled_picture_side(width, scale)), int(scaled_picture_side(height, scale)),
                  suffix);
    return text;
}

void fidelity_tab(App& app, Settings& edit)
{
    // The order matters for the master switch: the left column may flip it, and the right column
    // reads it afterwards.
    passes_column(edit);
    picture_column(app, edit);
}

} // namespace tln
