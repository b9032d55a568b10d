// [SECTION] Flag and index
// [SECTION] Boxes and tabs
// [SECTION] Sprite styles
#include "ui/kit/sharp.h"

#include <cmath>
#include <string>
#include <unordered_map>

#include "gui/draw/stroke.h"
#include "ui/kit/sharp_text.h"
#include "ui/kit/text.h"

namespace tln::ui {
namespace {

// [SECTION] Flag and index

bool sharp_on = false;

// Maps each sprite name to its row. The lambda runs when control first reaches the static, so the
// cost of walking the table is paid by the first lookup and not at program start.
const std::unordered_map<std::string_view, const SharpRow*>& index()
{
    static const auto built = [] {
        std::unordered_map<std::string_view, const SharpRow*> map;
        // The keys are views of the rows' own name strings and the values point at the rows, so
        // the table must stay in place for as long as the program looks names up. With a repeated
        // name, emplace keeps the earlier row.
        for (const SharpRow& row : sharp_rows()) map.emplace(row.name, &row);
        return map;
    }();
    return built;
}

// Share of the text size between a line's top and the centre line it sits on: a size of 20 starts
// 10.94 pixels above the centre. The styles that place their own text use it, and it must equal
// the constant in sharp_text.cpp or their text would sit at another height than the labels.
constexpr float cap_middle = 0.547f;

// The colour's RGB with the alpha byte `value` (truncated). The small
// allowance keeps 255 x (n / 255) from truncating to n - 1.
uint32_t with_byte(uint32_t colour, float value)
{
    // The value has to stay within 0..255. At 256 the shift pushes the only set bit out and the
    // colour turns fully clear.
    return (colour & 0x00FFFFFFu) | (uint32_t(value + 1e-3f) << 24);
}

// The colour's RGB with the alpha byte 255 x a; a in 0..1.
uint32_t with_alpha(uint32_t colour, float a)
{
    return with_byte(colour, 255.0f * a);
}

// The colour with its own alpha byte scaled by a.
uint32_t alpha_scaled(uint32_t colour, float a)
{
    return with_byte(colour, float(colour >> 24) * a);
}

// The test for v > 0 comes first because a comparison with NaN is false and so ends in the 0
// branch. The result then fits the integer conversion in with_byte.
float clamp01(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; // NaN gives 0
}

// Rounds towards minus infinity, so -0.5 becomes -1, where a cast to int would give 0.
ImVec2 floored(ImVec2 p)
{
    return ImVec2(std::floor(p.x), std::floor(p.y));
}

// A stroke is centred on its path, so the path is moved in by half the width to keep the whole
// line inside the rectangle. With f0.x = 10, f1.x = 50 and width 2 the path runs from 11 to 49 and
// the line covers 10..12 and 48..50.
void frame_rect(ImDrawList* list, ImVec2 f0, ImVec2 f1, uint32_t colour, float width)
{
    const float half = width / 2.0f;
    list->PathRect(ImVec2(f0.x + half, f0.y + half), ImVec2(f1.x - half, f1.y - half));
    list->PathStroke(colour, ImDrawFlags_Closed, width);
}

// Without `round` the cap and join keep the defaults of StrokeStyle.
void stroke(ImDrawList* list, const ImVec2* points, int count, uint32_t colour, float width,
            bool round)
{
    TlnGui::StrokeStyle style;
    style.Color = colour;
    style.Width = width;
    if (round) {
        style.Cap = TlnGui::LineCap::Round;
        style.Join = TlnGui::LineJoin::Round;
    }
    TlnGui::StrokePolyline(list, points, count, style, false);
}

// The fill goes first so that the outline, which is centred on the edges, stays visible over it.
void triangle(ImDrawList* list, ImVec2 a, ImVec2 b, ImVec2 c, uint32_t fill, uint32_t outline,
              float width)
{
    list->AddTriangleFilled(a, b, c, fill);
    list->AddTriangle(a, b, c, outline, width);
}

} // namespace

// Of the drawing functions here only draw_sharp_sprite reads this flag. Boxes and tabs are drawn
// whatever it says, so their callers decide for themselves.
void set_sharp_interface(bool on)
{
    sharp_on = on;
}

bool sharp_interface()
{
    return sharp_on;
}

// The lookup does not depend on the flag. The pointer leads into the shared table and is not the
// caller's to free.
const SharpRow* find_sharp_row(std::string_view name)
{
    const auto& map = index();
    auto found = map.find(name);
    return found == map.end() ? nullptr : found->second;
}

// [SECTION] Boxes and tabs

void draw_sharp_box(ImDrawList* list, uint32_t top, uint32_t bottom, uint32_t frame, ImVec2 p0,
                    ImVec2 p1, float line_width, float alpha)
{
    if (!list) return;
    const float a = clamp01(alpha);
    // The alpha byte passed in is replaced, not scaled, so 0xFF26373B and 0x26373B give the same
    // box. The callers below use both forms.
    top = with_alpha(top, a);
    bottom = with_alpha(bottom, a);
    const ImVec2 f0 = floored(p0), f1 = floored(p1);
    // The corner colours go clockwise from the top left, hence top twice and then bottom twice.
    // The frame is drawn afterwards because it overlaps the gradient's edge.
    list->AddRectFilledMultiColor(f0, f1, top, top, bottom, bottom);
    frame_rect(list, f0, f1, with_alpha(frame, a), line_width);
}

// A pressed tab looks the same as a selected one, and both win over hovering.
void draw_sharp_tab(ImDrawList* list, ImVec2 p0, ImVec2 p1, std::string_view text, bool selected,
                    float scale, bool hovered, bool pressed)
{
    if (!list) return;
    // Line thickness in whole pixels, at least 1: a scale of 1.7 gives 1 and 1.75 gives 2.
    const float t = std::fmax(std::floor(scale + 0.25f), 1.0f);
    const bool active = selected || pressed;
    uint32_t frame = active ? 0xFF50E4CA : hovered ? 0xFFD6DEDE : 0xFF5E6462;
    draw_sharp_box(list, 0xFF26373B, 0xFF2D4144, frame, p0, p1, active ? 1.5f * t : t, 1.0f);
    uint32_t colour = active ? 0xFF5EF6D9 : hovered ? 0xFFF0F4F4 : 0xFFC6CACA;
    draw_sharp_label(list, p0, p1, text, -1, scale, 11.0f, colour);
}

// [SECTION] Sprite styles

bool draw_sharp_sprite(ImDrawList* list, std::string_view name, int frame, int frame_count,
                       ImVec2 p0, ImVec2 p1, uint32_t tint, float scale)
{
    // Each refusal comes before anything is drawn, so the caller's bitmap never lands on a
    // half-drawn shape.
    if (!list || !sharp_on) return false;
    const SharpRow* row = find_sharp_row(name);
    if (!row || row->style < 0 || row->style > 20) return false;

    const float s = scale;
    const float t = std::fmax(std::floor(s + 0.25f), 1.0f);
    // Most styles draw in q0..q1, half a classic unit inside the sprite's rectangle: one pixel on
    // each side at scale 2. w and h still measure the full rectangle, while wi and hi measure the
    // inset one, and the styles differ in which they use.
    const ImVec2 q0(p0.x + s / 2.0f, p0.y + s / 2.0f), q1(p1.x - s / 2.0f, p1.y - s / 2.0f);
    const float w = p1.x - p0.x, h = p1.y - p0.y;
    const float wi = q1.x - q0.x, hi = q1.y - q0.y;
    const float least = wi < hi ? wi : hi;
    const ImVec2 c((p0.x + p1.x) / 2.0f, (p0.y + p1.y) / 2.0f);
    const float a = std::fmin(float(tint >> 24) / 255.0f, 1.0f);
    const int last = (frame_count > 1 ? frame_count : 1) - 1;
    // A frame_count of 0 or less counts as one frame. With 3 frames, frame 7 becomes 2 and frame
    // -1 becomes 0.
    const int I = frame < 0 ? 0 : frame > last ? last : frame;
    auto A = [a](uint32_t colour) { return with_alpha(colour, a); };
    // An empty label still goes through here, because the row's icon is drawn even without text.
    auto label = [&](const char* text, float base, uint32_t colour) {
        draw_sharp_label(list, q0, q1, text, row->icon, s, base, A(colour));
    };
    const uint32_t lobby_label = I == 0 ? 0xC6CACA : I == 1 ? 0xF0F4F4 : 0x5EF6D9;

    switch (row->style) {
    case 0: {
        // Frame 2 has the border of frame 0 but already the bright label. Frames past 3 share the
        // last entry, which keeps the index inside the array.
        const uint32_t frames[4] = {0xFF5E6462, 0xFFD6DEDE, 0xFF5E6462, 0xFF50E4CA};
        draw_sharp_box(list, 0xFF1F2E30, 0xFF253739, frames[I < 3 ? I : 3], q0, q1, t, a);
        label(row->label, 11.5f, lobby_label);
        break;
    }
    case 1: {
        uint32_t frame_colour = I == 0 ? 0xFF5E6462 : I == 1 ? 0xFFD6DEDE : 0xFF50E4CA;
        draw_sharp_box(list, 0xFF1F2E30, 0xFF253739, frame_colour, q0, q1, t, a);
        // Low buttons get smaller text: at scale 2 the limit is a full height of 68 pixels.
        label(row->label, h < 34.0f * s ? 10.5f : 11.5f, lobby_label);
        break;
    }
    case 2:
    case 3: {
        // Opacity takes part in choosing the look. From frame 1 on, a sprite at 0.8 opacity or
        // less is neither active nor plain: it is drawn fully opaque with the light frame and
        // text. For example, frame 1 with a tint alpha of 128 has a = 0.50, so alpha becomes 1 and
        // the frame 0xD6DEDE.
        const bool active = I >= 1 && a > 0.8f;
        const bool plain = I == 0 || a > 0.8f;
        const float alpha = plain ? a : 1.0f;
        uint32_t frame_colour = active ? 0x50E4CA : plain ? 0x5E6462 : 0xD6DEDE;
        uint32_t top = row->style == 2 ? 0x1F2E30 : 0x26373B;
        uint32_t bottom = row->style == 2 ? 0x253739 : 0x2D4144;
        draw_sharp_box(list, top, bottom, frame_colour, q0, q1, active ? 1.5f * t : t, alpha);
        uint32_t text = active ? 0x5EF6D9 : plain ? 0xC6CACA : 0xF0F4F4;
        draw_sharp_label(list, q0, q1, row->label, row->icon, s, row->style == 2 ? 11.5f : 10.5f,
                         with_alpha(text, alpha));
        break;
    }
    case 4:
        // Equal top and bottom colours make a flat fill. The label lights up from frame 1, the
        // border only from frame 2.
        draw_sharp_box(list, 0xFF263638, 0xFF263638, I < 2 ? 0xFF3B3D3C : 0xFF50E4CA, q0, q1, t, a);
        label(row->label, 9.6f, I == 0 ? 0xC6CACA : 0x5EF6D9);
        break;
    case 5:
        draw_sharp_box(list, 0xFF26373B, 0xFF2D4144, 0xFF5E6462, q0, q1, t, a);
        if (I == 0)
            label(row->label, 9.8f, 0x5EF6D9);
        else
            label(row->alt_label ? row->alt_label : row->label, 9.8f, 0xC6CACA);
        break;
    case 6: {
        draw_sharp_box(list, 0xFF26373B, 0xFF2D4144, 0xFF5E6462, q0, q1, t, a);
        // The same 1.33 factor as in draw_sharp_label, so equal base sizes match. This text is not
        // shrunk to fit, though.
        const float size = 9.6f * 1.33f * s;
        const float r = 0.14f * h;
        const float gap = 3.0f * s;
        const float text_width = spaced_width(nullptr, row->label, size).width;
        // Lamp, gap and text are centred as one group. With r = 2.8, a gap of 3 and 40 pixels of
        // text the group is 48.6 wide and starts 24.3 left of the centre.
        const float left = c.x - (2.0f * r + gap + text_width) / 2.0f;
        const uint32_t lamp = A(I == 0 ? 0x5EF6D9 : 0xC6CACA);
        const ImVec2 at(left + r, c.y);
        list->AddCircleFilled(at, r, lamp, 20);
        list->AddCircle(at, r, with_byte(0, 160.0f * a), 20, t);
        draw_spaced_text(list, nullptr, row->label, lamp, size, left + 2.0f * r + gap,
                         c.y - cap_middle * size);
        break;
    }
    case 7:
    case 8: {
        const bool down = I >= 2;
        draw_sharp_box(list, down ? 0x3C6860 : 0x2F3436, down ? 0x3A5854 : 0x3E4E54,
                       down ? 0x3CE2FA : 0x1E96E8, q0, q1, 2.0f * t, a);
        const uint32_t glyph = A(I == 0 ? 0xD1D2D2 : I == 1 ? 0x5EF6D9 : 0xDCFDF7);
        // Style 8 takes a built-in icon; this break leaves the switch, so the arrow below belongs
        // to style 7 alone.
        if (row->style == 8) {
            draw_shadowed_icon(list, 14, c, glyph, 0.56f * least);
            break;
        }
        // The arrow is laid out in units of the shorter inner side: at 40 pixels u is 4.4, and the
        // tip at -3.3 lies about 14.5 pixels left of the centre.
        const float u = 0.11f * least;
        const float width = std::fmax(0.115f * least, 2.0f);
        const float shift = std::fmax(0.3f * width, 1.0f);
        auto at = [&](float x, float y, float d) { return ImVec2(c.x + u * x + d, c.y + u * y + d); };
        // The first pass draws a dark copy moved right and down, the second the glyph over it.
        // Swapped, the shadow would cover the arrow.
        for (int pass = 0; pass < 2; ++pass) {
            const float d = pass == 0 ? shift : 0.0f;
            const uint32_t colour = pass == 0 ? with_byte(0, 150.0f * a) : glyph;
            // The line ends at x = -1.0, inside the head, whose base is at -0.6. The overlap
            // leaves no gap between them.
            const ImVec2 bend[3] = {at(2.4f, -2.1f, d), at(2.4f, 1.1f, d), at(-1.0f, 1.1f, d)};
            stroke(list, bend, 3, colour, width, true);
            list->AddTriangleFilled(at(-3.3f, 1.1f, d), at(-0.6f, -0.9f, d), at(-0.6f, 3.1f, d),
                                    colour);
        }
        break;
    }
    case 9:
        draw_sharp_box(list, 0xFF2A2A2A, 0xFF2A2A2A, I < 2 ? 0xFF1E96E8 : 0xFF3CE2FA, q0, q1,
                       2.0f * t, a);
        label(row->label, 11.0f, I == 0 ? 0xC6CACA : 0x5EF6D9);
        break;
    case 10: {
        uint32_t frame_colour = I == 0 ? 0xFF3D4B46 : I == 1 ? 0xFFD6DEDE : 0xFF50E4CA;
        draw_sharp_box(list, 0xFF1F2E30, 0xFF253739, frame_colour, q0, q1, t, a);
        // Half the side of the square the cross spans: 12 pixels each way when the shorter inner
        // side is 50.
        const float d = 0.24f * least;
        const uint32_t colour = A(lobby_label);
        const float width = std::fmax(1.7f * s, 1.5f);
        const ImVec2 one[2] = {{c.x - d, c.y - d}, {c.x + d, c.y + d}};
        const ImVec2 two[2] = {{c.x + d, c.y - d}, {c.x - d, c.y + d}};
        stroke(list, one, 2, colour, width, false);
        stroke(list, two, 2, colour, width, false);
        break;
    }
    case 11:
    case 12: {
        const float j = wi / 2.0f, k = hi / 2.0f;
        // Screen y grows downwards, so +1 puts the tip above the centre and -1 mirrors the
        // triangle. With hi = 40 the tip is 12.4 pixels from the centre and the base 10 on the
        // other side.
        const float up = row->style == 11 ? 1.0f : -1.0f;
        triangle(list, ImVec2(c.x, c.y - up * 0.62f * k), ImVec2(c.x - 0.72f * j, c.y + up * 0.5f * k),
                 ImVec2(c.x + 0.72f * j, c.y + up * 0.5f * k), A(I == 0 ? 0x1E96E8 : 0x28C4F6),
                 with_byte(0, 90.0f * a), 1.0f);
        break;
    }
    case 13:
    case 14: {
        const float j = w / 2.0f, k = h / 2.0f;
        const float left = row->style == 13 ? 1.0f : -1.0f;
        uint32_t colour;
        // The row's accent replaces frame 0's colour and also switches the later frames to the
        // green pair.
        if (row->accent)
            colour = I == 0 ? row->accent : I == 1 ? 0xFF46AC96 : 0xFF7CD4C4;
        else
            colour = I == 0 ? 0xFF1E96E8 : I == 1 ? 0xFF28C4F6 : 0xFF3CE2FA;
        // Scaled, not replaced, since an accent may carry its own alpha. The outline follows the
        // result: an alpha byte of 128 gives the outline about 45.
        colour = alpha_scaled(colour, a);
        const uint32_t outline = with_byte(0, 90.0f * float(colour >> 24) / 255.0f);
        triangle(list, ImVec2(c.x - left * 0.8f * j, c.y), ImVec2(c.x + left * 0.8f * j, c.y - 0.8f * k),
                 ImVec2(c.x + left * 0.8f * j, c.y + 0.8f * k), colour, outline, 1.0f);
        break;
    }
    case 15: {
        const float r = 0.34f * (w < h ? w : h);
        list->AddCircleFilled(c, r, A(0x101212), 28);
        list->AddCircle(c, r, A(0x929896), 28, std::fmax(1.3f * s, 1.0f));
        if (I >= 1) list->AddCircleFilled(c, r / 2.0f, A(0x5EF6D9), 20);
        break;
    }
    case 16: {
        const ImVec2 f0 = floored(p0), f1 = floored(p1);
        list->AddRectFilled(f0, f1, A(0x101212));
        frame_rect(list, f0, f1, A(0xA4ACAA), t);
        if (I >= 1) {
            // The width measures the mark on both axes, so it is shaped for a square box. At 20
            // pixels it runs through (4.4, 10.4), (8.6, 14.6) and (16, 5.4).
            const float z = f1.x - f0.x;
            const ImVec2 mark[3] = {{f0.x + z * 0.22f, f0.y + z * 0.52f},
                                    {f0.x + z * 0.43f, f0.y + z * 0.73f},
                                    {f0.x + z * 0.8f, f0.y + z * 0.27f}};
            stroke(list, mark, 3, A(0xF0F4F4), std::fmax(0.14f * z, 1.5f), true);
        }
        break;
    }
    case 17:
        list->AddRectFilled(p0, p1, A(0x141616), 0.3f * w);
        // The upper corners take the tint unchanged, its alpha included; the lower ones get the
        // same opacity through A.
        list->AddRectFilledMultiColor(ImVec2(p0.x + t, p0.y + t), ImVec2(p1.x - t, p1.y - t), tint,
                                      tint, A(0x929696), A(0x929696));
        break;
    case 18: {
        const float r = 0.4f * h;
        // Moved in by the rim's radius r + t, so the dark rim just touches the left edge.
        const ImVec2 disc(p0.x + r + t, c.y);
        list->AddCircleFilled(disc, r + t, A(0x080A0A), 24);
        list->AddCircleFilled(disc, r, alpha_scaled(row->accent, a), 24);
        // A pale spot up and to the left, drawn last so it lies on the disc.
        list->AddCircleFilled(ImVec2(disc.x - 0.28f * r, disc.y - 0.32f * r), 0.34f * r,
                              with_byte(0xFFFFFF, 150.0f * a), 14);
        const float size = 11.5f * 1.33f * s;
        draw_spaced_text(list, nullptr, row->label, A(0xB4F0FA), size, disc.x + r + 4.0f * s,
                         c.y - cap_middle * size);
        break;
    }
    case 19: {
        const float size = 11.0f * 1.33f * s;
        draw_spaced_text(list, nullptr, row->label, A(0xF0F4F4), size, p0.x, c.y - cap_middle * size);
        break;
    }
    case 20: {
        const std::string_view text = row->label;
        // Splitting by character and not by byte keeps a multi-byte first letter whole. An empty
        // label gives 0, and both parts then draw nothing.
        const size_t n = utf8_char_length(text, 0);
        const std::string_view first = text.substr(0, n), rest = text.substr(n);
        const float big = 13.0f * 1.33f * s, small = 10.0f * 1.33f * s;
        const float w1 = spaced_width(nullptr, first, big).width;
        const float w2 = spaced_width(nullptr, rest, small).width;
        const float spacing = 0.042f * big; // the spacing after the first character
        const float left = c.x - (w1 + spacing + w2) / 2.0f;
        const float top = c.y - cap_middle * big;
        const uint32_t colour = alpha_scaled(row->accent, a);
        draw_spaced_text(list, nullptr, first, colour, big, left, top);
        // The smaller text is lowered by 0.82 of the size difference, which lines both parts up at
        // 0.82 of their own heights: about 3.3 pixels for sizes 17.29 and 13.3.
        draw_spaced_text(list, nullptr, rest, colour, small, left + w1 + spacing,
                         top + (big - small) * 0.82f);
        break;
    }
    }
    return true;
}

} // namespace tln::ui
