// Classic pages: Corvane's window-description documents of the lobby
// library, loaded once into a page holder, their nodes' rectangles and
// colour keys read, and the page's static art (its node tree, then its
// scrolling texts) drawn behind every window in the classic space. The
// widgets that make the nodes live find their nodes here.
//
// Pages come from packs as well as from Corvane's own files: every walk is
// bounded by the nodes the reader accepted (nesting at most 64). The kit
// never changes a node. Main thread only; nothing is kept but the holders
// the screens own.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "data/document.h"

namespace cv1::data {
class GameData;
}

namespace tln::ui {

// The root of one loaded document, empty until a load succeeds.
using PageHolder = std::optional<Page>;

// A node's rectangle in classic units.
struct ClassicRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// ".txt" is appended unless the name ends in exactly ".txt". The holder
// takes the result: the root when read and parsed, else nothing.
bool load_page(PageHolder& holder, cv1::data::GameData& data, std::string_view name);

// "RECT" as four numbers, written whenever the key has four; usable when
// right > 0, bottom > 0 and right > left.
bool read_rect(const Page& node, ClassicRect& rect);
// The first node, depth-first, with that ID (and, unless empty, that exact
// type) whose rectangle is usable; null otherwise, `rect` written whenever
// such a node has a "RECT".
const Page* find_node(const PageHolder& page, int id, std::string_view type, ClassicRect& rect);
bool node_rect(const PageHolder& page, int id, float& left, float& top, float& right,
               float& bottom, std::string_view type = {});

// Nodes whose ID is listed are not drawn (their children are); a node with
// ID 0 always is, but a listed 0 skips scrolling texts of ID 0.
void draw_page(const PageHolder& page, std::span<const int32_t> skip);
void draw_node_tree(ImDrawList* list, const Page& node, std::span<const int32_t> skip);

// Four numbers alpha, red, green, blue, each clamped to 0..255, packed
// 0xAABBGGRR; none with fewer than four.
std::optional<uint32_t> node_colour(const Page& node, std::string_view key);
// The state frames stacked in the sprite, each `frame_height` high (sheet
// pixels over classic units, rounded); at least 1.
int sprite_frame_count(std::string_view name, float frame_height);

} // namespace tln::ui
