// The fixed tables that go with the settings: aspect presets, crosshair
// presets and colours, the four looks of the finishing passes, and the names
// and labels of the renderer, the radio languages and the shadow modes.
#include <algorithm>
#include <cmath>

#include "client/settings/settings.h"

namespace tln {

namespace {

// detect_aspect returns positions in this table as plain numbers, and aspect_preset clamps to the
// last one, 5. Reordering or adding rows means changing both.
constexpr AspectPreset aspect_presets[] = {
    {"auto", "Any", 0, 0},      {"4:3", "4:3", 4, 3},    {"5:4", "5:4", 5, 4},
    {"16:10", "16:10", 16, 10}, {"16:9", "16:9", 16, 9}, {"21:9", "21:9", 21, 9},
};

// Row positions are the preset numbers that preset_of returns, and its comparisons repeat the
// shapes given here. A row changed here alone would no longer be recognised after being applied.
constexpr CrosshairPreset crosshair_presets[] = {
    {"Classic", true, true, 9, 2, 3, false, 1.8f, false},
    {"Classic with dot", true, true, 9, 2, 3, true, 1.8f, false},
    {"Circle", false, true, 9, 2, 3, true, 1.4f, true},
    {"Cross", true, true, 14, 2, 0, false, 1.8f, false},
    {"Dot", false, true, 9, 2, 3, true, 2.4f, false},
    {"T", true, false, 9, 2, 3, false, 1.8f, false},
    {"Fine", true, true, 6, 1, 2, false, 1.2f, false},
};
// preset_of compares the Circle preset's radius with its own literal 4.0f, so the two values must
// change together.
constexpr float preset_ring_radius = 4.0f;

constexpr CrosshairColour crosshair_colours[] = {
    {"Green", 120, 255, 90},  {"Red", 255, 72, 60},     {"Yellow", 255, 228, 80},
    {"Cyan", 90, 228, 255},   {"White", 245, 245, 245}, {"Pink", 255, 96, 208},
    {"Orange", 255, 150, 40}, {"Blue", 96, 140, 255},
};

// Field order of FidelityStyle.
constexpr FidelityStyle looks[] = {
    // Subtle: the construction defaults.
    {2,     0.55f, 48,   true, 0.2f, 0.8f, false, 0.5f,  true,  1.0f,  1.0f, false, false,
     false, false, true, 0.6f, 1,    1.0f, 1.04f, 1.03f, 0.25f, 0.12f, true, true,  1.0f},
    // Rich
    {3,     0.8f,  64,   true, 0.35f, 0.72f, true, 0.6f,  true,  1.3f,  1.4f, false, false,
     false, false, true, 0.9f, 1,     1.0f,  1.1f, 1.06f, 0.35f, 0.15f, true, true,  1.0f},
    // Cinematic
    {3,     0.9f,  72,   true, 0.45f, 0.68f, true,  0.8f, true, 1.5f,  1.6f, false, false,
     false, false, true, 1.2f, 2,     1.0f,  0.94f, 1.1f, 0.2f, 0.35f, true, true,  1.0f},
    // Clean
    {0,     0.55f, 48,    false, 0.2f, 0.8f, false, 0.5f, false, 1.0f, 1.0f, false, false,
     false, false, false, 0.6f,  0,    1.0f, 1.0f,  1.0f, 0.3f,  0.0f, true, true,  1.0f},
};
// Runs parallel to looks: the same index picks the name and the block.
constexpr std::string_view look_names[] = {"Subtle", "Rich", "Cinematic", "Clean"};

// Indexed by the value of Settings::renderer, and parallel to renderer_labels.
constexpr std::string_view renderer_names[] = {"auto", "dx12", "dx11", "opengl"};
constexpr std::string_view renderer_labels[] = {"Automatic", "DirectX 12", "DirectX 11", "OpenGL"};
// The three language tables share one index, so a language has to take the same position in each
// of them.
constexpr std::string_view language_names[] = {"english", "german", "korean", "spanish"};
constexpr std::string_view language_labels[] = {"English", "German", "Korean", "Spanish"};
constexpr std::string_view language_codes[] = {"eng", "ger", "kor", "spa"};
constexpr std::string_view shadow_names[] = {"off", "feet", "sun"};

int look_index(int index)
{
    return std::clamp(index, 0, 3);
}
int renderer_index(int value)
{
    // A value out of range falls back to 0, "auto", instead of the nearest row: 7 gives "auto",
    // not "opengl".
    return value >= 1 && value <= 3 ? value : 0;
}
int language_index(int value)
{
    // Here a bad value goes to the nearest end: -1 gives English, 9 gives Spanish.
    return std::clamp(value, 0, 3);
}

bool shape_is(const Crosshair& c, float length, float thickness, float gap)
{
    // Exact float comparison works because applying a preset copies these same constants
    // unchanged; the smallest adjustment by the player ends the match.
    return c.length == length && c.thickness == thickness && c.gap == gap;
}

} // namespace

const AspectPreset& Settings::aspect_preset(int index)
{
    return aspect_presets[std::clamp(index, 0, 5)];
}

// Returns an index for aspect_preset, with 0, the entry without a filter, for empty sizes and for
// shapes near none of the ratios.
int Settings::detect_aspect(int width, int height)
{
    if (width <= 0 || height <= 0) return 0;
    float r = static_cast<float>(width) / static_cast<float>(height);
    // The tolerance absorbs sizes that only approximate their ratio: 1366 x 768 is 1.7786 against
    // 1.7778 for 16:9. The closest neighbours, 5:4 and 4:3, are 0.083 apart, so windows of 0.02
    // can't overlap.
    if (std::fabs(r - 4.0f / 3.0f) < 0.02f) return 1;
    if (std::fabs(r - 1.25f) < 0.02f) return 2;
    if (std::fabs(r - 1.6f) < 0.02f) return 3;
    if (std::fabs(r - 16.0f / 9.0f) < 0.02f) return 4;
    // 2560 x 1080 and 3440 x 1440 are both sold as 21:9.
    if (std::fabs(r - 7.0f / 3.0f) < 0.09f) return 5;
    return 0;
}

std::string_view Settings::crosshair_preset_name(int index)
{
    return crosshair_presets[std::clamp(index, 0, 6)].name;
}

void Settings::apply_crosshair_preset(Crosshair& out, int index, const Crosshair& base)
{
    const CrosshairPreset& p = crosshair_presets[std::clamp(index, 0, 6)];
    // Copying base first keeps what a preset doesn't define: outline, spread following, colour and
    // alpha. Passing the same object as out and base works, since the preset's fields are written
    // afterwards from the table.
    out = base;
    out.lines = p.lines;
    out.top_line = p.top_line;
    out.length = p.length;
    out.thickness = p.thickness;
    out.gap = p.gap;
    out.dot = p.dot;
    out.dot_size = p.dot_size;
    out.ring = p.ring;
    out.ring_radius = preset_ring_radius;
}

// Works backwards from the shape to the preset number, leaving out sizes of pieces that aren't
// drawn. Classic therefore still matches with any dot_size or ring_radius, as its dot and ring are
// off.
int Crosshair::preset_of() const
{
    if (lines && !dot && !ring) {
        if (top_line && shape_is(*this, 9, 2, 3)) return 0;
        if (top_line && shape_is(*this, 14, 2, 0)) return 3;
        if (!top_line && shape_is(*this, 9, 2, 3)) return 5;
        if (top_line && shape_is(*this, 6, 1, 2)) return 6;
        return -1;
    }
    if (lines && dot && !ring)
        return top_line && shape_is(*this, 9, 2, 3) && dot_size == 1.8f ? 1 : -1;
    if (lines) return -1; // lines with a ring
    if (dot && ring)
        return thickness == 2.0f && gap == 3.0f && dot_size == 1.4f && ring_radius == 4.0f ? 2 : -1;
    // With only a dot showing, its size alone decides, whatever the line fields hold.
    if (dot) return dot_size == 2.4f ? 4 : -1;
    return -1;
}

const CrosshairColour& Settings::crosshair_colour(int index)
{
    return crosshair_colours[std::clamp(index, 0, 7)];
}

std::string_view Settings::style_name(int index)
{
    return look_names[look_index(index)];
}

void Settings::apply_style(FidelityStyle& style, int index)
{
    // Replaces the whole block, including the four fields that style_of leaves out of its
    // comparison.
    style = looks[look_index(index)];
}

int Settings::style_of(const FidelityStyle& style)
{
    for (int i = 0; i < 4; ++i) {
        // Works on a copy, since the table is constant. Giving the copy the player's values for
        // those fields makes them equal by construction, so only the remaining ones can prevent a
        // match.
        FidelityStyle look = looks[i];
        // These four are the player's own and never decide the look.
        look.exposure = style.exposure;
        look.dither = style.dither;
        look.smooth_edges = style.smooth_edges;
        look.render_scale = style.render_scale;
        if (look == style) return i;
    }
    return -1;
}

std::string_view Settings::renderer_name(int value)
{
    return renderer_names[renderer_index(value)];
}

std::string_view Settings::renderer_label(int value)
{
    return renderer_labels[renderer_index(value)];
}

std::string_view Settings::language_name(int value)
{
    return language_names[language_index(value)];
}

std::string_view Settings::language_label(int value)
{
    return language_labels[language_index(value)];
}

std::string_view Settings::language_code(int value)
{
    return language_codes[language_index(value)];
}

std::string_view Settings::shadow_name(int value)
{
    // Any value other than 0 or 1, negatives included, reads as "sun".
    return value == 0 || value == 1 ? shadow_names[value] : shadow_names[2];
}

} // namespace tln
