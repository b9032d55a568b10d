/*
 * Turns rectangles in classic units into draw-list geometry and invisible hit items. Most calls
 * follow one path: check that the list has room, convert the corners to pixels, then draw, with
 * text also cut to the byte limit and measured for alignment. What does not fit is skipped whole,
 * so no call leaves part of its geometry behind. Tabs and sprites offer the work to the sharp
 * drawing first and use the classic look otherwise. Hover help goes through a borrowed string
 * pointer that must be installed before the widgets run, or it appears as a tooltip.
 */
#include "ui/kit/classic/draw.h"

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "gui/motion.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/sharp.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"

namespace tln::ui {

namespace {

std::string* status_sink = nullptr;

// Replaces the top byte and keeps the other three: 0xFF4AD2FF with alpha 60 becomes 0x3C4AD2FF.
// The alpha must stay within 0 to 255, as higher bits are shifted out.
uint32_t with_alpha(uint32_t colour, uint32_t alpha)
{
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

// Left and right keep two classic units from the edge.
float aligned_x(int alignment, float x0, float x1, float width)
{
    // The pad applies to left and right alignment but not to centring. A centred text wider than
    // its rectangle therefore overhangs both sides equally and relies on clipping.
    const float pad = classic_scaled_x(2.0f);
    if (alignment == 1) return (x0 + x1 - width) * 0.5f;
    if (alignment == 2) return x1 - width - pad;
    return x0 + pad;
}

// The floor means text stops shrinking with the page: size 12 at a vertical scale of 0.4 gives 6
// pixels, not 4.8. Measuring and drawing must both use this value or alignment drifts.
float text_pixels(float size) { return std::max(size * classic_scale().y, 6.0f); }

// The text cut to the limit, or nothing when `copies` of it do not fit.
std::string_view fitting(const ImDrawList* list, std::string_view text, size_t copies)
{
    if (!list) return {};
    text = text.substr(0, std::min(text.size(), classic_text_limit));
    // Each glyph is a quad of four vertices, and a character takes at least one byte, so the byte
    // count is an upper bound. A 100-byte text drawn twice asks for 800.
    return draw_list_has_room(list, 4 * copies * text.size()) ? text : std::string_view{};
}

} // namespace

bool draw_list_has_room(const ImDrawList* list, size_t vertices)
{
    // With 32-bit indices, or a renderer that accepts vertex offsets, the 16-bit limit does not
    // apply.
    if (sizeof(ImDrawIdx) >= 4 ||
        (ImGui::GetIO().BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset))
        return true;
    // With 65,000 vertices used, 535 more are accepted and 536 refused. The list is dereferenced
    // here, so it must not be null.
    return size_t(list->_VtxCurrentIdx) + vertices < 65536;
}

// The colour bytes drop out and the division rounds down: alpha 255 gives 170, alpha 130 gives 86.
uint32_t classic_shadow(uint32_t colour) { return (2 * (colour >> 24) / 3) << 24; }

void draw_classic_text(ImDrawList* list, std::string_view text, uint32_t colour, int alignment,
                       bool bold, float left, float top, float right, float bottom, float size,
                       bool clip, bool top_aligned)
{
    // Two copies are reserved, one for the shadow and one for the text.
    text = fitting(list, text, 2);
    if (text.empty()) return;
    ImFont* font = bold ? font_classic_bold() : font_classic();
    const float px = text_pixels(size);
    const char* begin = text.data();
    const char* end = begin + text.size();
    // The huge maximum width and zero wrap width measure the text as unwrapped lines. The end
    // pointer is passed throughout because a string_view need not be null-terminated.
    const ImVec2 measured = font->CalcTextSizeA(px, 1e9f, 0.0f, begin, end);
    const ImVec2 p0 = classic_to_screen(left, top);
    const ImVec2 p1 = classic_to_screen(right, bottom);
    float x = aligned_x(alignment, p0.x, p1.x, measured.x);
    float y = top_aligned ? p0.y + classic_scaled_y(2.0f) : (p0.y + p1.y - measured.y) * 0.5f;
    if (clip) list->PushClipRect(p0, p1, true);
    // Whole pixels keep the glyphs sharp. The shadow's offset is one screen pixel, whatever the
    // page scale.
    x = std::floor(x);
    y = std::floor(y);
    list->AddText(font, px, ImVec2(x + 1, y + 1), classic_shadow(colour), begin, end);
    list->AddText(font, px, ImVec2(x, y), colour, begin, end);
    // Reports the text once, at the position of the top copy, without the shadow.
    note_drawn_text(text, ImVec2(x, y), colour);
    if (clip) list->PopClipRect();
}

void classic_text(std::string_view text, uint32_t colour, int alignment, bool bold, float left,
                  float top, float right, float bottom, float size)
{
    draw_classic_text(ImGui::GetWindowDrawList(), text, colour, alignment, bold, left, top, right,
                      bottom, size, true, false);
}

std::string classic_text_cut(std::string_view text, bool bold, float left, float right, float size)
{
    ImFont* font = bold ? font_classic_bold() : font_classic();
    text = text.substr(0, std::min(text.size(), classic_text_limit));
    if (!font) return std::string(text);
    const float px = text_pixels(size);
    // Takes off the same two pads that aligned_x keeps, so a text accepted here also fits when
    // drawn left or right aligned.
    const float room = classic_scaled_x(right - left) - 2 * classic_scaled_x(2.0f);
    auto width = [&](std::string_view t) {
        return font->CalcTextSizeA(px, 1e9f, 0.0f, t.data(), t.data() + t.size()).x;
    };
    if (width(text) <= room) return std::string(text);
    std::string out;
    // The full length has already failed, so the search starts one byte shorter. The byte at `end`
    // is the first one dropped, so a cut is valid only where that byte starts a character.
    for (size_t end = text.size() - 1; end > 0; --end) {
        if ((uint8_t(text[end]) & 0xC0) == 0x80) continue; // inside a character
        out.assign(text.substr(0, end));
        // Trailing spaces go before the dots are added, so "Iron sword" cut after its space reads
        // "Iron..." and not "Iron ...".
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        out += "...";
        if (width(out) <= room) return out;
    }
    // Reached when not even the first character fits together with the dots. The dots are returned
    // without a width check of their own.
    return "...";
}

float classic_text_width(std::string_view text, bool bold, float size)
{
    ImFont* font = bold ? font_classic_bold() : font_classic();
    const float scale = classic_scale().x;
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones before the division.
    if (!font || !(scale > 0)) return 0.0f;
    text = text.substr(0, std::min(text.size(), classic_text_limit));
    const float px = text_pixels(size);
    // Glyph size follows the vertical scale, but the width is divided by the horizontal one. With
    // scales 2 and 1.5, size 12 is drawn at 18 pixels, and a measured 90 pixels returns 45 units.
    return font->CalcTextSizeA(px, 1e9f, 0.0f, text.data(), text.data() + text.size()).x / scale;
}

void classic_text_fit(std::string_view text, uint32_t colour, float left, float top, float right,
                      float bottom, float size)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    text = fitting(list, text, 1);
    if (text.empty()) return;
    const ImVec2 p0 = classic_to_screen(left, top);
    const ImVec2 p1 = classic_to_screen(right, bottom);
    list->PushClipRect(p0, p1, true);
    const ImVec2 at(std::floor(p0.x + classic_scaled_x(2.0f)), std::floor(p0.y + classic_scaled_y(1.0f)));
    // The last argument is the wrap width in pixels, the rectangle less two units on each side. At
    // a horizontal scale of 1.5, a 200-unit rectangle wraps at 294 pixels.
    list->AddText(font_classic_bold(), text_pixels(size), at, colour, text.data(),
                  text.data() + text.size(), (p1.x - p0.x) - classic_scaled_x(4.0f));
    note_drawn_text(text, at, colour);
    list->PopClipRect();
}

void draw_flow_text(ImDrawList* list, std::string_view text, uint32_t colour, float left,
                    float top, float right, float bottom)
{
    text = fitting(list, text, 1);
    if (text.empty()) return;
    ImFont* font = font_classic_bold();
    // Scales directly, without the six-pixel floor of text_pixels.
    const float px = classic_scaled_y(12.0f);
    const char* begin = text.data();
    const char* end = begin + text.size();
    const ImVec2 measured = font->CalcTextSizeA(px, 1e9f, 0.0f, begin, end);
    const ImVec2 p0 = classic_to_screen(left, top);
    const ImVec2 p1 = classic_to_screen(right, bottom);
    // One round covers the rectangle plus the text's own width, so the text starts just outside
    // the right edge and ends just outside the left. At scale 1, a 300-pixel rectangle and a
    // 100-pixel text repeat after 400 pixels, about 6.7 seconds.
    const float span = (p1.x - p0.x) + measured.x;
    // A span that is no positive number would make the offset NaN.
    const float offset =
        span > 0.0f ? std::fmod(static_cast<float>(time()) * 60.0f * classic_scale().x, span)
                    : 0.0f;
    list->PushClipRect(p0, p1, true);
    const ImVec2 at(std::floor(p1.x - offset), std::floor((p0.y + p1.y - measured.y) * 0.5f));
    list->AddText(font, px, at, colour, begin, end);
    note_drawn_text(text, at, colour);
    list->PopClipRect();
    // The position changes with the clock even when no input arrives, so each draw reports that it
    // is moving.
    TlnGui::MarkAnimating();
}

uint32_t name_colour(int index)
{
    static constexpr uint32_t table[8] = {0xFF4AD2FF, 0xFF3AF2B6, 0xFFFFE24A, 0xFF2A8AFF,
                                          0xFFC85AFF, 0xFF3A4AFF, 0xFFFF8CB0, 0xFFFFFFFF};
    // Indices count from one, so 1 reads the first entry; 0, 9 and negative values take the grey
    // instead of reaching outside the table.
    return index >= 1 && index <= 8 ? table[index - 1] : 0xFFE6E6E6u;
}

void draw_name(ImDrawList* list, ImFont* font, std::string_view text, int colour_index,
               uint32_t colour, float font_size, ImVec2 position)
{
    // Ten copies are the coloured case: eight for the glow, one shadow and one text. The plain
    // case draws two but reserves the same.
    text = fitting(list, text, 10);
    if (text.empty() || !font) return;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const uint32_t alpha = colour >> 24;
    const ImVec2 shadow_at(position.x + 1, position.y + 1);
    if (colour_index >= 1 && colour_index <= 8) {
        const uint32_t base = name_colour(colour_index);
        // The glow fades with the caller's alpha at 60/255 of it: 255 gives 60, 128 gives 30.
        const uint32_t glow = with_alpha(base, 60 * alpha / 255);
        // The ring's offset is nine percent of the font size but at least a pixel: size 20 gives
        // 1.8, size 10 gives 1.
        const float r = std::max(0.09f * font_size, 1.0f);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                // The centre is left out because the full-strength text goes there, after the ring
                // and the shadow so that it lies on top.
                if (dx == 0 && dy == 0) continue;
                list->AddText(font, font_size,
                              ImVec2(position.x + float(dx) * r, position.y + float(dy) * r), glow,
                              begin, end);
            }
        list->AddText(font, font_size, shadow_at, classic_shadow(colour), begin, end);
        list->AddText(font, font_size, position, with_alpha(base, alpha), begin, end);
        // Reports the colour actually drawn; of the caller's colour, only the alpha is used on
        // this path.
        note_drawn_text(text, position, with_alpha(base, alpha));
        return;
    }
    list->AddText(font, font_size, shadow_at, classic_shadow(colour), begin, end);
    list->AddText(font, font_size, position, colour, begin, end);
    note_drawn_text(text, position, colour);
}

void classic_text_colour(std::string_view text, int colour_index, int alignment, float left,
                         float top, float right, float bottom, float size)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Cut here before measuring, so that the alignment is worked out for the same text draw_name
    // will draw.
    text = fitting(list, text, 10);
    if (text.empty()) return;
    ImFont* font = font_classic_bold();
    const float px = text_pixels(size);
    const ImVec2 measured =
        font->CalcTextSizeA(px, 1e9f, 0.0f, text.data(), text.data() + text.size());
    const ImVec2 p0 = classic_to_screen(left, top);
    const ImVec2 p1 = classic_to_screen(right, bottom);
    float x = aligned_x(alignment, p0.x, p1.x, measured.x);
    list->PushClipRect(p0, p1, true);
    // The grey supplies full alpha for indices 1 to 8 and is the text colour itself for the
    // others.
    draw_name(list, font, text, colour_index, 0xFFE6E6E6u, px,
              ImVec2(std::floor(x), std::floor((p0.y + p1.y - measured.y) * 0.5f)));
    list->PopClipRect();
}

void draw_classic_tab(ImDrawList* list, std::string_view text, bool selected, bool hovered,
                      float left, float top, float right, float bottom)
{
    if (!list || !draw_list_has_room(list, 2048)) return;
    const ImVec2 p0 = classic_to_screen(left, top);
    const ImVec2 p1 = classic_to_screen(right, bottom);
    if (sharp_interface()) {
        draw_sharp_tab(list, p0, p1, text, selected, classic_scale().y, hovered, false);
        return;
    }
    // Corners run clockwise from the upper left, so the two pairs make a vertical gradient.
    list->AddRectFilledMultiColor(p0, p1, 0xFF26363A, 0xFF26363A, 0xFF2F4446, 0xFF2F4446);
    uint32_t frame = 0xFF3E4543, ink = 0xFFC6CACA;
    float thickness = 1.0f;
    // Selection is tested first, so a selected tab looks the same whether or not the mouse is over
    // it.
    if (selected) {
        frame = 0xFF50E4CA;
        thickness = 2.0f;
        ink = 0xFF5EF6D9;
    } else if (hovered) {
        frame = 0x8250E4CA;
        ink = 0xFFE2E8E8;
    }
    list->AddRect(ImVec2(std::floor(p0.x) + 0.5f, std::floor(p0.y) + 0.5f),
                  ImVec2(std::floor(p1.x) - 0.5f, std::floor(p1.y) - 0.5f), frame, 0.0f, 0,
                  thickness);
    draw_classic_text(list, text, ink, 1, true, left, top, right, bottom, 13.0f, true, false);
}

void draw_classic_sprite(ImDrawList* list, std::string_view name, int k, int n, uint32_t tint,
                         float left, float top, float right, float bottom)
{
    const SheetSet* set = sheets();
    // The sharp redraw of one sprite stays well within this.
    if (!set || !list || !draw_list_has_room(list, 2048)) return;
    // Resolved before both lookups, so the sharp drawing and the atlas see the same name.
    const std::string_view resolved = resolve_sprite_name(name);
    const ImVec2 p0 = classic_to_screen(left, top);
    const ImVec2 p1 = classic_to_screen(right, bottom);
    // True means the sharp version has drawn the sprite; going on would paint the atlas image over
    // it.
    if (draw_sharp_sprite(list, resolved, k, n, p0, p1, tint, classic_scale().y)) return;
    const Sprite s = sprite(*set, resolved, k, n);
    if (!s.texture) return;
    list->AddImage(s.texture, p0, p1, ImVec2(s.u0, s.v0), ImVec2(s.u1, s.v1), tint);
}

void classic_sprite(std::string_view name, int k, int n, uint32_t tint, float left, float top,
                    float right, float bottom)
{
    draw_classic_sprite(ImGui::GetWindowDrawList(), name, k, n, tint, left, top, right, bottom);
}

void classic_backdrop_sprite(std::string_view name)
{
    draw_classic_sprite(ImGui::GetBackgroundDrawList(), name, 0, 1, 0xFFFFFFFF, 0, 0, 1024, 768);
}

void classic_image(const Picture& picture, uint32_t tint, bool keep_aspect, float left, float top,
                   float right, float bottom)
{
    if (!picture.id || !draw_list_has_room(ImGui::GetWindowDrawList(), 4)) return;
    if (keep_aspect && picture.width > 0 && picture.height > 0) {
        // The smaller ratio makes both sides fit. A 200 x 100 picture in a 100 x 100 rectangle
        // scales by 0.5 to 100 x 50 and is centred from 25 to 75. A size of zero or less skips
        // this and fills the rectangle.
        const float s = std::min((bottom - top) / picture.height, (right - left) / picture.width);
        const float w = picture.width * s, h = picture.height * s;
        const float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
        left = cx - w * 0.5f;
        right = cx + w * 0.5f;
        top = cy - h * 0.5f;
        bottom = cy + h * 0.5f;
    }
    ImGui::GetWindowDrawList()->AddImage(picture.id, classic_to_screen(left, top),
                                         classic_to_screen(right, bottom), ImVec2(0, 0),
                                         ImVec2(1, 1), tint);
}

void classic_fill(uint32_t colour, float left, float top, float right, float bottom)
{
    if (!draw_list_has_room(ImGui::GetWindowDrawList(), 4)) return;
    ImGui::GetWindowDrawList()->AddRectFilled(classic_to_screen(left, top),
                                              classic_to_screen(right, bottom), colour);
}

void classic_frame(ImDrawList* list, uint32_t colour, float left, float top, float right,
                   float bottom)
{
    if (!list || !draw_list_has_room(list, 8)) return;
    const ImVec2 p0 = classic_to_screen(left, top);
    const ImVec2 p1 = classic_to_screen(right, bottom);
    list->AddRect(ImVec2(std::floor(p0.x) + 0.5f, std::floor(p0.y) + 0.5f),
                  ImVec2(std::floor(p1.x) - 0.5f, std::floor(p1.y) - 0.5f), colour, 0.0f, 0, 1.0f);
}

bool classic_hit_button(const char* label, int id, bool* hovered, bool* held, float left,
                        float top, float right, float bottom)
{
    ImGui::SetCursorScreenPos(classic_to_screen(left, top));
    // The scope lets many controls share a label, as long as their ids differ within the window.
    ImGui::PushID(id);
    // A side that is no number (or below a pixel) becomes one pixel; the
    // library truncates sizes to int, so a huge one is held to a million.
    const auto side = [](float v) { return v >= 1.0f ? (v <= 1.0e6f ? v : 1.0e6f) : 1.0f; };
    const float w = classic_scaled_x(right - left), h = classic_scaled_y(bottom - top);
    const bool clicked = ImGui::InvisibleButton(label, ImVec2(side(w), side(h)));
    // Both queries refer to the last submitted item, so they must directly follow the button. Held
    // stays true while the press lasts, even with the mouse moved off.
    if (hovered) *hovered = ImGui::IsItemHovered();
    if (held) *held = ImGui::IsItemActive();
    ImGui::PopID();
    return clicked;
}

bool classic_region(int id, bool* hovered, float left, float top, float right, float bottom)
{
    return classic_hit_button("##region", id, hovered, nullptr, left, top, right, bottom);
}

bool classic_hit_may_hover(const char* label, int id, float left, float top, float right,
                           float bottom)
{
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.CurrentItemFlags & ImGuiItemFlags_Disabled) return false;
    // Another item has already claimed the mouse and does not allow overlap.
    if (g.HoveredId != 0 && !g.HoveredIdAllowOverlap) return false;
    // Without this flag, any held item would make the window count as not hovered, including the
    // control's own button during a press. The active item is checked separately below.
    if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) return false;
    if (g.ActiveId != 0) {
        ImGui::PushID(id);
        // Rebuilds the ID that classic_hit_button will produce, so the label, `id` and surrounding
        // ID stack must match the later call. While something is held, only its own control may
        // show hover.
        const ImGuiID own = ImGui::GetID(label);
        ImGui::PopID();
        if (g.ActiveId != own) return false;
    }
    return ImGui::IsMouseHoveringRect(classic_to_screen(left, top),
                                      classic_to_screen(right, bottom));
}

void set_status_sink(std::string* sink) { status_sink = sink; }

void status_text(const char* text)
{
    if (!text || !*text) return;
    // A later call replaces an earlier text in the sink. The tooltip goes through "%s" so that
    // percent signs in the help are shown as written.
    if (status_sink)
        *status_sink = text;
    else
        ImGui::SetTooltip("%s", text);
}

std::string_view resolve_sprite_name(std::string_view name)
{
    const SheetSet* set = sheets();
    if (!set) return name;
    std::string_view target;
    if (name == "ready")
        target = "ready_1";
    else if (name == "friend_off")
        target = "friend_on_off_1";
    else
        return name;
    // The other name is used only if the loaded atlas has it. The result may view the caller's own
    // characters, so it must not outlive the argument.
    return set->sprite_index.count(std::string(target)) ? target : name;
}

} // namespace tln::ui
