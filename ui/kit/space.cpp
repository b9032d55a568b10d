#include "ui/kit/space.h"

#include <algorithm>
#include <cmath>

namespace tln::ui {
namespace {

constexpr float letterbox_width = 1600.0f;
constexpr float letterbox_height = 900.0f;
constexpr float fill_min_width = 1100.0f;
constexpr float min_scale = 0.25f;

struct Space {
    Rect area;
    ImVec2 display{0, 0};
    int mode = ScaleLetterbox;
    float scale = 0;
    float width = 0, height = 0;
    ImVec2 origin{0, 0};
};

Space space;

bool usable(float v)
{
    return std::isfinite(v);
}

float raised_scale(float s)
{
    return s >= min_scale ? s : min_scale; // NaN too
}

// Scale, size and origin from the stored (already checked) area.
void recompute()
{
    float w = space.area.width, h = space.area.height;
    if (space.mode == ScaleFill) {
        float s = raised_scale(std::min(w / fill_min_width, h / letterbox_height));
        space.scale = s;
        space.width = w / s;
        space.height = h / s;
        space.origin = ImVec2(space.area.x, space.area.y);
        return;
    }
    // The margins in double precision, and none on the side that binds: in
    // single precision 1600 x (1920 / 1600) comes out a hair above 1920,
    // and the floor would shift an exact fit by a whole pixel.
    double sx = static_cast<double>(w) / letterbox_width;
    double sy = static_cast<double>(h) / letterbox_height;
    double s = std::min(sx, sy);
    if (!(s >= min_scale)) s = min_scale;
    double margin_x = s == sx ? 0.0 : std::floor((w - letterbox_width * s) / 2.0);
    double margin_y = s == sy ? 0.0 : std::floor((h - letterbox_height * s) / 2.0);
    space.scale = static_cast<float>(s);
    space.width = letterbox_width;
    space.height = letterbox_height;
    space.origin = ImVec2(space.area.x + static_cast<float>(margin_x),
                          space.area.y + static_cast<float>(margin_y));
}

} // namespace

uint32_t Colour::packed(float alpha) const
{
    auto byte = [](float c) -> uint32_t {
        if (!(c > 0.0f)) return 0; // NaN too
        if (c >= 1.0f) return 255;
        return static_cast<uint32_t>(c * 255.0f);
    };
    return byte(r) | byte(g) << 8 | byte(b) << 16 | byte(a * alpha) << 24;
}

void set_area(const Rect& rect, float display_width, float display_height)
{
    bool whole = !(usable(rect.x) && usable(rect.y) && usable(rect.width) &&
                   usable(rect.height) && rect.width >= 1.0f && rect.height >= 1.0f);
    float w = usable(display_width) && display_width > 0 ? display_width : 0.0f;
    float h = usable(display_height) && display_height > 0 ? display_height : 0.0f;
    space.display = ImVec2(w, h);
    if (whole) {
        space.area = Rect{0, 0, w, h};
    } else {
        space.area = rect;
    }
    recompute();
}

void set_display_size(float display_width, float display_height)
{
    set_area(Rect{0, 0, display_width, display_height}, display_width, display_height);
}

void set_scale_mode(int mode)
{
    space.mode = mode == ScaleFill ? ScaleFill : ScaleLetterbox;
    recompute();
}

int scale_mode()
{
    return space.mode;
}

Rect area()
{
    return space.area;
}

ImVec2 display_size()
{
    return space.display;
}

float width()
{
    return space.width;
}

float height()
{
    return space.height;
}

float scale()
{
    return space.scale;
}

ImVec2 origin()
{
    return space.origin;
}

ImVec2 to_screen(float x, float y)
{
    return ImVec2(x * space.scale + space.origin.x, y * space.scale + space.origin.y);
}

float scaled(float length)
{
    return length * space.scale;
}

float text_scale()
{
    float s = space.area.height / 900.0f;
    return s >= 0.5f ? s : 0.5f;
}

const std::array<Colour, 21>& palette()
{
    static const std::array<Colour, 21> colours = {{
        {0.031f, 0.035f, 0.027f, 1.00f}, // near-black backdrop
        {0.118f, 0.118f, 0.110f, 0.86f}, // panel body
        {0.184f, 0.165f, 0.106f, 0.88f}, // highlighted panel body
        {0.243f, 0.243f, 0.220f, 0.95f}, // panel title band
        {0.000f, 0.000f, 0.000f, 1.00f}, // black
        {0.310f, 0.300f, 0.220f, 0.55f}, // inner frame line
        {0.251f, 0.294f, 0.110f, 0.90f}, // GUI header, selected tab
        {0.300f, 0.300f, 0.230f, 0.45f}, // GUI hovered header
        {0.302f, 0.290f, 0.247f, 1.00f}, // sprite button without its sprite
        {0.839f, 0.675f, 0.337f, 1.00f}, // gold accent
        {0.953f, 0.827f, 0.557f, 1.00f}, // light gold
        {0.878f, 0.867f, 0.369f, 1.00f}, // yellow
        {0.886f, 0.890f, 0.863f, 1.00f}, // off-white text
        {0.588f, 0.588f, 0.550f, 1.00f}, // grey: no team
        {0.388f, 0.388f, 0.360f, 1.00f}, // dim text
        {0.800f, 0.137f, 0.059f, 1.00f}, // red team
        {0.169f, 0.263f, 0.827f, 1.00f}, // blue team
        {0.439f, 0.753f, 0.478f, 1.00f}, // green
        {0.886f, 0.424f, 0.424f, 1.00f}, // light red
        {0.941f, 0.745f, 0.275f, 1.00f}, // amber
        {0.984f, 0.290f, 0.290f, 1.00f}, // bright red
    }};
    return colours;
}

Colour team_colour(int team)
{
    if (team == 0) return palette()[15];
    if (team == 1) return palette()[16];
    return palette()[13];
}

} // namespace tln::ui

namespace tln {

ImVec2 lerp2(ImVec2 a, ImVec2 b, float t)
{
    return ImVec2(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
}

} // namespace tln
