/*
 * Loads classic page documents, reads rectangles and colours from their nodes, and paints the
 * static art. draw_page walks the tree, drawing a node before its children, then draws the flow
 * texts in a second pass so that they lie on top. The lookups and the frame count are shared with
 * the interactive widgets, which rely on getting the same rectangles and strip frames that were
 * used for the art beneath them. Nothing is kept here between calls; the page lives in the
 * caller's holder.
 */
#include "ui/kit/classic/page.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "eng/text.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/sheets.h"

namespace tln::ui {

namespace {

// A linear search, run for the nodes of a page on every draw, so it suits short skip lists.
bool listed(std::span<const int32_t> skip, int id)
{
    return std::find(skip.begin(), skip.end(), id) != skip.end();
}

void draw_strip_frame0(ImDrawList* list, const std::string& name, float left, float top,
                       float right, float bottom, float frame_height)
{
    if (name.empty()) return;
    draw_classic_sprite(list, name, 0, sprite_frame_count(name, frame_height), 0xFFFFFFFF, left,
                        top, right, bottom);
}

void draw_node(ImDrawList* list, const Page& node, const ClassicRect& r)
{
    // Texts check their own room; the rest of a node is a few quads.
    if (!draw_list_has_room(list, 64)) return;
    // A type not handled below draws nothing itself. "FLOWTEXT" is one of these, and draw_page
    // gives it a pass of its own.
    const std::string& type = node.type;
    if (type == "BUTTON" || type == "TAB" || type == "BUTTONTAB" || type == "LEFT" ||
        type == "RIGHT") {
        if (sheets())
            draw_strip_frame0(list, node.attribute("UNITTEX"), r.left, r.top, r.right, r.bottom,
                              r.bottom - r.top);
    } else if (type == "IMAGE") {
        // A sprite name wins over "BACKCOLOR"; the flat fill is used just when no sprite is named.
        const std::string sprite_name = node.attribute("UNITTEX");
        if (!sprite_name.empty()) {
            draw_classic_sprite(list, sprite_name, 0, 1, 0xFFFFFFFF, r.left, r.top, r.right,
                                r.bottom);
        } else if (std::optional<uint32_t> back = node_colour(node, "BACKCOLOR")) {
            list->AddRectFilled(classic_to_screen(r.left, r.top),
                                classic_to_screen(r.right, r.bottom), *back);
        }
    } else if (type == "LINEFRAME") {
        classic_frame(list, 0xFF4E5050, r.left, r.top, r.right, r.bottom);
    } else if (type == "TEXT") {
        const std::string text = node.attribute("TEXT");
        // A text containing "Coin" or "CASH" anywhere, in exactly that case, is not painted. The
        // height is tested here because read_rect does not check it.
        if (!text.empty() && text.find("Coin") == std::string::npos &&
            text.find("CASH") == std::string::npos && r.bottom > r.top)
            draw_classic_text(list, text, node_colour(node, "FONTCOLOR").value_or(0xFFFFFFFF), 0,
                              true, r.left, r.top, r.right, r.bottom, 12.0f, false, true);
    } else if (type == "HORIZBAR") {
        // node_horizbar repeats this geometry and these defaults to place its hit areas and hover
        // frames, so change both together.
        const float w = float(node.int_attribute("BTN_WIDTH", 14));
        const float h = float(node.int_attribute("BTN_HEIGHT", 16));
        const float mid = (r.top + r.bottom) * 0.5f;
        draw_strip_frame0(list, node.attribute("LEFTUT"), r.left, mid - h / 2, r.left + w,
                          mid + h / 2, h);
        draw_strip_frame0(list, node.attribute("RIGHTUT"), r.right - w, mid - h / 2, r.right,
                          mid + h / 2, h);
    } else if (type == "VALUEBAR") {
        // Paints the trough alone; node_valuebar adds the fill, whose length changes at run time.
        const std::string trough = node.attribute("BOTTOMUT");
        if (!trough.empty())
            draw_classic_sprite(list, trough, 0, 1, 0xFFFFFFFF, r.left, r.top, r.right, r.bottom);
    }
}

} // namespace

bool load_page(PageHolder& holder, cv1::data::GameData& data, std::string_view name)
{
    // The holder is overwritten whatever the outcome, so a failed load also drops the page it held
    // before.
    holder = cv1::data::TextDocument::load(data, name);
    return holder.has_value();
}

// Leaves `rect` untouched when the node has no rectangle, but fills it before judging it, so a
// false return may still have changed it. Height is not part of the test: 0, 50, 100, 50 passes
// although it is flat, so callers that divide by the height or need it positive must check.
bool read_rect(const Page& node, ClassicRect& rect)
{
    int l = 0, t = 0, r = 0, b = 0;
    if (!node.rect(l, t, r, b)) return false;
    rect = {float(l), float(t), float(r), float(b)};
    return r > 0 && b > 0 && rect.right > rect.left;
}

const Page* find_node(const PageHolder& page, int id, std::string_view type, ClassicRect& rect)
{
    if (!page) return nullptr;
    const Page* node = page->find_by_id(id, type);
    if (!node || !read_rect(*node, rect)) return nullptr;
    return node;
}

bool node_rect(const PageHolder& page, int id, float& left, float& top, float& right,
               float& bottom, std::string_view type)
{
    if (!page) return false;
    const Page* node = page->find_by_id(id, type);
    if (!node) return false;
    // Starts from the caller's values, so a node without a rectangle hands them back unchanged.
    // One with an unusable rectangle still hands out its numbers, together with false.
    ClassicRect r{left, top, right, bottom};
    const bool usable = read_rect(*node, r);
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
    return usable;
}

void draw_node_tree(ImDrawList* list, const Page& node, std::span<const int32_t> skip)
{
    const int id = node.id();
    ClassicRect r;
    // Skipping a node, or finding its rectangle unusable, does not stop the walk: its children are
    // still visited. To hide a whole group, list its children's IDs too. A node with ID 0 cannot
    // be skipped here.
    if ((id == 0 || !listed(skip, id)) && read_rect(node, r)) draw_node(list, node, r);
    for (const Page& child : node.children) draw_node_tree(list, child, skip);
}

void draw_page(const PageHolder& page, std::span<const int32_t> skip)
{
    if (!page) return;
    // This list is drawn beneath all GUI windows, which keeps the page under the widgets placed
    // over it.
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    draw_node_tree(list, *page, skip);
    std::vector<const Page*> flows;
    page->collect("FLOWTEXT", flows);
    for (const Page* flow : flows) {
        ClassicRect r;
        if (listed(skip, flow->id()) || !read_rect(*flow, r)) continue;
        draw_flow_text(list, flow->attribute("MSG"),
                       node_colour(*flow, "COLOR").value_or(0xFF4A4AFB), r.left, r.top, r.right,
                       r.bottom);
    }
}

std::optional<uint32_t> node_colour(const Page& node, std::string_view key)
{
    const std::vector<std::string>* values = node.find_values(key);
    // With fewer than four values there is no colour at all, and callers supply their own default
    // through value_or.
    if (!values || values->size() < 4) return std::nullopt;
    uint32_t channel[4];
    // A value that does not parse becomes 0 and the rest are held to 0..255, so one channel cannot
    // spill into another when shifted. The page values 255, 251, 74, 74 pack to 0xFF4A4AFB.
    for (int i = 0; i < 4; ++i) {
        int v = 0;
        if (!cv1::data::parse_decimal((*values)[size_t(i)], v)) v = 0;
        channel[i] = uint32_t(std::clamp(v, 0, 255));
    }
    // Alpha, red, green, blue in the page; red lowest when packed.
    return channel[0] << 24 | channel[3] << 16 | channel[2] << 8 | channel[1];
}

int sprite_frame_count(std::string_view name, float frame_height)
{
    const SheetSet* set = sheets();
    // Refuses zero, negative and NaN heights before the division; the answer 1 means that the
    // sprite is drawn whole.
    if (!set || !(frame_height > 0.0f)) return 1;
    const std::string lower = eng::to_lower(resolve_sprite_name(name));
    const cv1::data::AtlasSprite* found = set->find_sprite(lower);
    if (!found) return 1;
    // Sheet pixels, while frame_height comes from callers in classic units: the count assumes that
    // one unit of the node covers one pixel of the strip.
    const float height = float(found->bottom - found->top);
    // A frame is at least a sheet pixel high, which also keeps a tiny frame
    // height from asking for a count beyond any integer.
    const float frames = std::min(height / frame_height, std::max(height, 1.0f));
    // Rounding absorbs small mismatches: a sprite 100 high with frames of 32 gives 3.125 and so 3,
    // and one 40 high gives 1. The result is at least 1, so callers may use n - 1 as an index.
    const long n = std::lround(frames);
    return n < 2 ? 1 : int(n);
}

} // namespace tln::ui
