/*
 * Lays live widgets over a page whose resting art draw_page has already painted on the background
 * list. A typical call looks its node up with find_node, places a hit item over the rectangle, and
 * draws a sprite frame or a translucent cover on the current window's list, which lies above the
 * background. The result goes straight back to the caller, who owns selection, values and enabled
 * state and passes them in again next frame. Frame 0 is mostly left to the page, so a resting
 * widget often draws nothing.
 */
#include "ui/kit/classic/nodes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"

namespace tln::ui {

namespace {

constexpr uint32_t disabled_cover = 0x78000000;

// Blends a translucent colour over what is already there, so it has to come after the sprite it
// dims or lightens.
void cover(const ClassicRect& r, uint32_t colour)
{
    classic_fill(colour, r.left, r.top, r.right, r.bottom);
}

bool hit(const char* label, int id, bool* hovered, bool* held, const ClassicRect& r)
{
    return classic_hit_button(label, id, hovered, held, r.left, r.top, r.right, r.bottom);
}

void frame(std::string_view name, int k, int n, uint32_t tint, const ClassicRect& r)
{
    classic_sprite(name, k, n, tint, r.left, r.top, r.right, r.bottom);
}

float clamp_fraction(float f) { return f > 0.0f ? std::min(f, 1.0f) : 0.0f; } // NaN too

// The fill cut at the fraction, UV and all.
void cut_image(const Sprite& s, uint32_t tint, float left, float top, float right, float bottom,
               float f)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (!draw_list_has_room(list, 4)) return;
    // With a rectangle from 100 to 200 and a fraction of 0.25, the quad ends at 125 and samples
    // the left quarter of the sprite, so the art is cut and not squeezed. The fraction must
    // already lie in 0..1: above 1 it would sample beyond the sprite's own part of the sheet.
    list->AddImage(s.texture, classic_to_screen(left, top),
                   classic_to_screen(left + (right - left) * f, bottom), ImVec2(s.u0, s.v0),
                   ImVec2(s.u0 + (s.u1 - s.u0) * f, s.v1), tint);
}

} // namespace

bool node_button(const PageHolder& page, int id, bool enabled, const char* sprite_name,
                 const char* help, bool selected)
{
    ClassicRect r;
    const Page* node = find_node(page, id, "BUTTON", r);
    if (!node) return false;
    const std::string name = sprite_name ? std::string(sprite_name) : node->attribute("UNITTEX");
    const int n = sprite_frame_count(name, r.bottom - r.top);
    bool hovered = false, held = false;
    // The hit item is placed for a disabled button too, which lets its help appear; the click is
    // dropped further down.
    const bool clicked = hit("##button", id, &hovered, &held, r);
    // Selected or held gives frame 2 of three or more, 1 of two and 0 of one. `selected` needs no
    // enabled state, so a disabled selected button keeps its selected frame under the cover.
    int k = 0;
    if (selected || (enabled && hovered && held))
        k = std::min(n - 1, 2);
    else if (enabled && hovered && n != 1)
        k = 1;
    // The page already shows frame 0 of its own sprite, but a replacement is not in the page's art
    // and has to be drawn in its resting state as well.
    if (sprite_name || k != 0) frame(name, k, n, 0xFFFFFFFF, r);
    if (!enabled) cover(r, disabled_cover);
    if (hovered) status_text(help);
    if (!(clicked && enabled)) return false;
    play_click();
    return true;
}

int node_tabs(const PageHolder& page, int id, int current_tab,
              const std::function<bool(int)>& enabled, std::span<const std::string_view> labels)
{
    ClassicRect row;
    const Page* node = find_node(page, id, "TABCTRL", row);
    // Reached also when a "TABCTRL" exists but its rectangle is not usable.
    if (!node) node = find_node(page, id, "BTNTABCTRL", row);
    if (!node) return -1;
    int result = -1;
    // Scopes the tabs' hit items by the row, so two rows whose children carry the same IDs stay
    // apart.
    ImGui::PushID(id);
    // Counts the usable tabs, not the children: one skipped below takes no label. If the second of
    // three tabs has no usable rectangle, labels[1] goes to the third.
    size_t j = 0;
    for (const Page& child : node->children) {
        ClassicRect r;
        if ((child.type != "TAB" && child.type != "BUTTONTAB") || !read_rect(child, r)) continue;
        const int tab = child.id();
        const bool on = enabled ? enabled(tab) : true;
        bool hovered = false, held = false;
        // The hit item comes first in the condition so that it is placed, and `hovered` filled in,
        // for a disabled tab as well.
        if (hit("##tab", tab, &hovered, &held, r) && on) result = tab;
        if (j < labels.size() && !labels[j].empty()) {
            draw_classic_tab(ImGui::GetWindowDrawList(), labels[j], tab == current_tab,
                             hovered && on, r.left, r.top, r.right, r.bottom);
        } else {
            const std::string name = child.attribute("UNITTEX");
            const int n = sprite_frame_count(name, r.bottom - r.top);
            // -1 stands for nothing to draw. In a two-frame strip the current tab and a hovered
            // one both use frame 1, so the hovered one is drawn at alpha 0x96, about 59 percent,
            // to tell them apart.
            int k = -1;
            if (tab == current_tab)
                k = n - 1;
            else if (on && hovered && held)
                k = n < 3 ? n - 1 : 2;
            else if (on && hovered && n != 1)
                k = 1;
            // Frame 0 is the page's own.
            if (k > 0)
                frame(name, k, n, tab != current_tab && n == 2 ? 0x96FFFFFF : 0xFFFFFFFF, r);
        }
        if (!on) cover(r, disabled_cover);
        ++j;
    }
    ImGui::PopID();
    // Clicking the current tab is still reported to the caller, but without a sound.
    if (result != -1 && result != current_tab) play_click();
    return result;
}

bool node_toggle_tabs(const PageHolder& page, int id, bool on)
{
    ClassicRect r;
    const Page* node = find_node(page, id, "TAB", r);
    if (!node) return false;
    bool hovered = false;
    const bool clicked = hit("##toggle", id, &hovered, nullptr, r);
    // The off state is the page's own art. The on state draws frame 1, or the single frame again
    // when the strip has just one.
    if (on) {
        const std::string name = node->attribute("UNITTEX");
        const int n = sprite_frame_count(name, r.bottom - r.top);
        frame(name, n != 1 ? 1 : 0, n, 0xFFFFFFFF, r);
    }
    if (hovered) cover(r, 0x12FFFFFF);
    // `on` is the caller's to flip; the click is merely reported here.
    if (clicked) play_click();
    return clicked;
}

int node_horizbar(const PageHolder& page, int id, std::string_view text, bool enabled)
{
    ClassicRect r;
    const Page* node = find_node(page, id, "HORIZBAR", r);
    if (!node) return 0;
    // These defaults must match those in draw_node, which paints the resting arrows; otherwise the
    // hover frames and hit areas would sit beside the art.
    const float w = float(node->int_attribute("BTN_WIDTH", 14));
    const float h = float(node->int_attribute("BTN_HEIGHT", 16));
    const float mid = (r.top + r.bottom) * 0.5f;
    struct Arrow {
        const char* key;
        const char* label;
        int step;
        ClassicRect rect;
    };
    // The arrows are centred on the bar's height: a bar from 100 to 120 with arrows 16 high has
    // its middle at 110 and the arrows from 102 to 118.
    const Arrow arrows[2] = {
        {"LEFTUT", "##left", -1, {r.left, mid - h / 2, r.left + w, mid + h / 2}},
        {"RIGHTUT", "##right", 1, {r.right - w, mid - h / 2, r.right, mid + h / 2}},
    };
    int result = 0;
    for (const Arrow& arrow : arrows) {
        const std::string name = node->attribute(arrow.key);
        const int n = h > 0 ? sprite_frame_count(name, h) : 1;
        bool hovered = false, held = false;
        const bool clicked = hit(arrow.label, id, &hovered, &held, arrow.rect);
        // Comes after the hit item, so a disabled bar still occupies its arrow areas but neither
        // steps nor lights up.
        if (!enabled) continue;
        if (clicked) result = arrow.step;
        int k = 0;
        if (hovered && held)
            k = n > 2 ? 2 : (n == 2 ? 1 : 0);
        else if (hovered && n != 1)
            k = 1;
        if (k != 0) frame(name, k, n, 0xFFFFFFFF, arrow.rect);
    }
    // The text is kept to the space between the arrows, one button width in from either end.
    draw_classic_text(ImGui::GetWindowDrawList(), text, enabled ? 0xFFFFFFFF : 0xFF929696, 1, true,
                      r.left + w, r.top, r.right - w, r.bottom, 12.0f, true, false);
    if (result != 0) play_click();
    return result;
}

void node_valuebar(const PageHolder& page, int id, uint32_t tint, float fraction)
{
    const SheetSet* set = sheets();
    ClassicRect r;
    // Without sheets there is no fill to look up, so the node is not even searched for.
    const Page* node = set ? find_node(page, id, "VALUEBAR", r) : nullptr;
    if (!node) return;
    const Sprite fill = sprite(*set, node->attribute("BARUT"), 0, 1);
    if (!fill.texture) return;
    // Only the fill is drawn; its trough belongs to the page and was painted by draw_node.
    cut_image(fill, tint, r.left, r.top, r.right, r.bottom, clamp_fraction(fraction));
}

void classic_durability(uint32_t tint, float left, float top, float right, float bottom,
                        float fraction)
{
    const SheetSet* set = sheets();
    if (!set) return;
    // No page node lies behind this bar, so it paints its own trough, with a flat dark fill when
    // the sprite has no texture. The tint applies to the fill alone.
    const Sprite trough = sprite(*set, "value_bottom_1", 0, 1);
    if (trough.texture)
        cut_image(trough, 0xFFFFFFFF, left, top, right, bottom, 1.0f);
    else
        classic_fill(0xC8000000, left, top, right, bottom);
    const float f = clamp_fraction(fraction);
    // Tested after the trough is drawn, so a bar at zero, or with a NaN fraction, still shows
    // empty.
    if (f <= 0.0f) return;
    const Sprite fill = sprite(*set, "durability_bar_1", 0, 1);
    if (fill.texture) cut_image(fill, tint, left, top, right, bottom, f);
}

void node_image(const PageHolder& page, int id, const Picture& picture, bool keep_aspect)
{
    ClassicRect r;
    if (!find_node(page, id, "IMAGE", r) || !picture.id) return;
    classic_image(picture, 0xFFFFFFFF, keep_aspect, r.left, r.top, r.right, r.bottom);
}

void node_text(const PageHolder& page, int id, std::string_view text, uint32_t colour,
               int alignment, bool bold)
{
    if (!page) return;
    // Bypasses find_node because read_rect would refuse rectangles accepted here, such as one
    // whose right edge is not beyond its left.
    const Page* node = page->find_by_id(id, "TEXT");
    int l = 0, t = 0, rr = 0, b = 0;
    if (!node || !node->rect(l, t, rr, b)) return;
    const ClassicRect r{float(l), float(t), float(rr), float(b)};
    // Edges given upside down are swapped first, then a low box is grown downwards: top 50 and
    // bottom 40 become 40 to 50, which is under 12 high, so the text gets 40 to 58.
    float top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
    if (bottom - top < 12.0f) bottom = top + 18.0f;
    draw_classic_text(ImGui::GetWindowDrawList(), text, colour, alignment, bold, r.left, top,
                      r.right, bottom, 12.0f, alignment != 0, true);
}

void node_text_fit(const PageHolder& page, int id, std::string_view text, uint32_t colour)
{
    ClassicRect r;
    if (text.empty() || !find_node(page, id, "TEXT", r)) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    text = text.substr(0, std::min(text.size(), classic_text_limit));
    // A glyph takes four vertices and at least one byte of text, so four per byte is an upper
    // bound.
    if (!draw_list_has_room(list, 4 * text.size())) return;
    const ImVec2 p0 = classic_to_screen(r.left, r.top);
    list->PushClipRect(p0, classic_to_screen(r.right, r.bottom), true);
    // The last argument wraps lines at the rectangle's width; lines that run past its bottom are
    // cut by the clip pushed above.
    list->AddText(font_classic_bold(), classic_scaled_y(12.0f), p0, colour, text.data(),
                  text.data() + text.size(), classic_scaled_x(r.right - r.left));
    list->PopClipRect();
}

void node_flowtext(const PageHolder& page, int id, std::string_view text)
{
    ClassicRect r;
    const Page* node = find_node(page, id, "FLOWTEXT", r);
    if (!node) return;
    // Holds the attribute's characters for as long as the view passed below points at them.
    const std::string own = text.empty() ? node->attribute("MSG") : std::string();
    draw_flow_text(ImGui::GetWindowDrawList(), text.empty() ? std::string_view(own) : text,
                   node_colour(*node, "COLOR").value_or(0xFF4A4AFB), r.left, r.top, r.right,
                   r.bottom);
}

} // namespace tln::ui
