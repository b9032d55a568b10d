/*
 * Lays out and draws letter-spaced text one character at a time, and builds centred lines, button
 * labels and shadowed icons on top of that. The layout functions split the text at its first line
 * feed, measure with spaced_width, shrink the size if needed, measure again and hand each line to
 * draw_spaced_text. Measuring and drawing step through the text with the same character length,
 * advance and spacing, and must stay in step or centred text drifts. No state is kept between
 * calls.
 */
#include "ui/kit/sharp_text.h"

#include <cfloat>
#include <cmath>

#include "gui/draw/icons/icons.h"
#include "ui/kit/text.h"

namespace tln::ui {
namespace {

// A share of the text size: 0.84 pixels at size 20. Style 20 in sharp.cpp repeats the number for
// the space after its large first letter, so change both together.
constexpr float letter_spacing = 0.042f;
// Puts the middle of the capitals on the centre line.
constexpr float cap_middle = 0.547f;

// Refuses NaN and infinity as well as zero and negative sizes, so the later arithmetic works on
// real numbers.
bool usable_size(float size)
{
    return std::isfinite(size) && size > 0.0f;
}

// Measures one character alone, with no width limit or wrapping. The font must not be null; the
// callers check it first.
float advance(ImFont* font, float size, std::string_view ch)
{
    return font->CalcTextSizeA(size, FLT_MAX, 0.0f, ch.data(), ch.data() + ch.size()).x;
}

// Both parts are views into the caller's text and live no longer than it does.
struct Lines {
    std::string_view first, second;
};

// Only the first feed splits: "A\nB\nC" gives "A" and "B\nC". A feed at the very end leaves the
// second part empty, which the callers treat as a single line.
Lines split_lines(std::string_view text)
{
    size_t feed = text.find('\n');
    if (feed == std::string_view::npos) return {text, {}};
    return {text.substr(0, feed), text.substr(feed + 1)};
}

// Takes the alpha as a byte, 0..255, unlike the function of the same name in sharp.cpp, which
// takes a fraction.
uint32_t with_alpha(uint32_t colour, uint32_t alpha)
{
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

} // namespace

// Inside the text the result is at least 1, and the loops below depend on that to finish; 0 comes
// back only at or past the end. A stray continuation byte counts as one character.
size_t utf8_char_length(std::string_view text, size_t i)
{
    if (i >= text.size()) return 0;
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t n = 1;
    if (lead >= 0xC0 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3;
    else if (lead >= 0xF0 && lead <= 0xF7)
        n = 4;
    return n < text.size() - i ? n : text.size() - i;
}

SpacedWidth spaced_width(ImFont* font, std::string_view text, float size)
{
    if (!font) font = font_sharp();
    SpacedWidth out;
    if (!font || !usable_size(size) || text.empty()) return out;
    int characters = 0;
    for (size_t i = 0; i < text.size();) {
        size_t n = utf8_char_length(text, i);
        out.width += advance(font, size, text.substr(i, n));
        ++characters;
        i += n;
    }
    out.gaps = characters - 1;
    // Spacing goes between characters, not after the last. Three characters with advances of 10 at
    // size 20 give 30 + 2 x 0.84 = 31.68.
    out.width += letter_spacing * size * float(out.gaps);
    return out;
}

int spaced_outline_distance(float size)
{
    if (!usable_size(size)) return 1;
    // Rounds to the nearest whole pixel: size 13 gives 1, 19.5 gives 2, and small sizes are held
    // at 1.
    float g = std::floor(size / 13.0f + 0.5f);
    return g > 1.0f ? int(g) : 1;
}

uint32_t spaced_outline_colour(uint32_t colour)
{
    // Integer arithmetic: a text alpha of 255 gives 150, 128 gives 75, and 1 gives 0.
    return with_alpha(0, 150u * (colour >> 24) / 255u);
}

void draw_spaced_text(ImDrawList* list, ImFont* font, std::string_view text, uint32_t colour,
                      float size, float x, float y)
{
    if (!font) font = font_sharp();
    if (!list || !font || !usable_size(size) || text.empty()) return;
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const float x0 = std::floor(x), y0 = std::floor(y);
    const float g = float(spaced_outline_distance(size));
    const float spacing = letter_spacing * size;
    const uint32_t outline = spaced_outline_colour(colour);
    // A glyph reaches at most about one size past its pen position; what
    // lies wholly outside the clip rectangle is skipped, so a huge text costs
    // only its visible part.
    const float clip_left = list->GetClipRectMin().x - 2.0f * size - g;
    const float clip_right = list->GetClipRectMax().x + g;
    // The whole outline is laid down before any glyph; done character by character, an outline
    // would darken the letter before it.
    for (int pass = 0; pass < 2; ++pass) {
        float px = x0;
        for (size_t i = 0; i < text.size() && px <= clip_right;) {
            size_t n = utf8_char_length(text, i);
            const char* begin = text.data() + i;
            const char* end = begin + n;
            if (px >= clip_left) {
                if (pass == 0) {
                    // Four copies to the sides and one diagonally down and right, which makes the
                    // outline heavier there.
                    const ImVec2 at[5] = {{px - g, y0}, {px + g, y0}, {px, y0 - g}, {px, y0 + g},
                                          {px + g, y0 + g}};
                    for (const ImVec2& p : at) list->AddText(font, size, p, outline, begin, end);
                } else {
                    list->AddText(font, size, ImVec2(px, y0), colour, begin, end);
                }
            }
            // Characters left of the clip rectangle are measured too, because the position of the
            // visible ones depends on them.
            px += advance(font, size, text.substr(i, n)) + spacing;
            i += n;
        }
    }
}

float draw_spaced_line(ImDrawList* list, std::string_view text, ImVec2 centre, uint32_t colour,
                       float size)
{
    draw_spaced_text(list, nullptr, text, colour, size, centre.x, centre.y - cap_middle * size);
    return spaced_width(nullptr, text, size).width;
}

void draw_spaced_fit(ImDrawList* list, std::string_view text, ImVec2 centre, uint32_t colour,
                     float size, float max_width)
{
    if (!list || !usable_size(size) || text.empty()) return;
    Lines lines = split_lines(text);
    float w1 = spaced_width(nullptr, lines.first, size).width;
    float w2 = spaced_width(nullptr, lines.second, size).width;
    float wider = w1 > w2 ? w1 : w2;
    if (max_width > 0.0f && wider > max_width) {
        float factor = max_width / wider;
        // A limit of 80 for a line of 100 gives 0.8. For a line of 200 the floor of 0.6 holds, and
        // the text still runs past the limit.
        size *= factor > 0.6f ? factor : 0.6f;
        w1 = spaced_width(nullptr, lines.first, size).width;
        w2 = spaced_width(nullptr, lines.second, size).width;
    }
    if (lines.second.empty()) {
        draw_spaced_text(list, nullptr, lines.first, colour, size, centre.x - w1 / 2.0f,
                         centre.y - cap_middle * size);
        return;
    }
    // The tops are 0.8 of the size apart and the first is raised by half of that, so the pair
    // stays centred. At size 20 and centre 100 they are 81.06 and 97.06.
    float top = centre.y - cap_middle * size - 0.4f * size;
    draw_spaced_text(list, nullptr, lines.first, colour, size, centre.x - w1 / 2.0f, top);
    draw_spaced_text(list, nullptr, lines.second, colour, size, centre.x - w2 / 2.0f,
                     top + 0.8f * size);
}

void draw_sharp_label(ImDrawList* list, ImVec2 p0, ImVec2 p1, std::string_view text, int icon,
                      float scale, float base_size, uint32_t colour)
{
    if (!list) return;
    const float w = p1.x - p0.x, h = p1.y - p0.y, s = scale;
    Lines lines = split_lines(text);
    const bool two = !lines.second.empty();
    float size = base_size * s * 1.33f * (two ? 0.95f : 1.0f);
    float u = 0.0f, gap = 0.0f;
    if (icon != -1) {
        // The icon is at most 22 classic units and at most 54 % of the height: 16.2 pixels at
        // scale 1 in a button 30 high.
        u = 22.0f * s < 0.54f * h ? 22.0f * s : 0.54f * h;
        gap = 3.0f * s;
    }
    float room = w - 5.0f * s - u - gap;
    // Captures the size by reference, so the second call measures with the shrunk size.
    auto widest = [&] {
        float a = spaced_width(nullptr, lines.first, size).width;
        float b = spaced_width(nullptr, lines.second, size).width;
        return a > b ? a : b;
    };
    float T = widest();
    // In a very narrow button the room can be negative; the factor then falls below the floor and
    // 0.62 is used. T > 1 keeps the division away from an empty label.
    if (room < T && T > 1.0f) {
        float factor = room / T;
        size *= factor > 0.62f ? factor : 0.62f;
        T = widest();
    }
    // Icon, gap and widest line are centred together: with w = 200, u = 22, gap = 3 and T = 75 the
    // icon starts at 50 and the text at 75.
    const float left = p0.x + (w - (gap + u + T)) / 2.0f;
    const float mid = p0.y + h / 2.0f;
    if (icon != -1) draw_shadowed_icon(list, icon, ImVec2(left + u / 2.0f, mid), colour, u);
    const float text_left = left + u + gap;
    if (!two) {
        float width = spaced_width(nullptr, lines.first, size).width;
        draw_spaced_text(list, nullptr, lines.first, colour, size, text_left + (T - width) / 2.0f,
                         mid - cap_middle * size);
        return;
    }
    // The same line placement as in draw_spaced_fit; a change belongs in both.
    const float y1 = mid - cap_middle * size - 0.4f * size;
    const float w1 = spaced_width(nullptr, lines.first, size).width;
    const float w2 = spaced_width(nullptr, lines.second, size).width;
    draw_spaced_text(list, nullptr, lines.first, colour, size, text_left + (T - w1) / 2.0f, y1);
    draw_spaced_text(list, nullptr, lines.second, colour, size, text_left + (T - w2) / 2.0f,
                     y1 + 0.8f * size);
}

void draw_shadowed_icon(ImDrawList* list, int icon, ImVec2 centre, uint32_t colour, float size)
{
    if (!list || !usable_size(size)) return;
    const uint32_t alpha = colour >> 24;
    // A clear colour draws nothing: the shadow's packed 0 would otherwise
    // stand for the style's text colour.
    if (alpha == 0) return;
    TlnGui::IconStyle style;
    style.StrokeWidth = size / 9.5f > 1.2f ? size / 9.5f : 1.2f;
    style.Mode = 0;
    const float o = std::fmax(std::floor(size / 14.0f + 0.5f), 1.0f);
    style.Color = with_alpha(0, 150u * alpha / 255u);
    // At a very low alpha the shadow's colour rounds down to 0 and is skipped, while the icon is
    // still drawn.
    if (style.Color != 0) TlnGui::DrawIcon(list, icon, ImVec2(centre.x + o, centre.y + o), style, size);
    style.Color = colour;
    TlnGui::DrawIcon(list, icon, centre, style, size);
}

} // namespace tln::ui
