// What the shop pages and the inventory tabs share: the soldier preview, the
// wallet, the force mark strip, the force stats, the part lists, a duffle
// bag's contents and the detail panels of a spray and of an item. The list
// and text makers read only the catalog and the session, so they can be
// checked without a frame; the drawers run on the main thread inside the
// calling page's classic window, in classic units.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/kit/classic/page.h"

namespace tln {

class App;
struct Session;
struct ForceInfo;
struct ItemInfo;
struct SprayInfo;
struct ShopCapsule;
struct PartStats;

// [SECTION] The soldier

// The character parts the player wears on that force, in the session's
// order, as many as the model stage dresses.
std::vector<uint16_t> worn_parts(const Session& session, int force);
// The worn parts with `part` tried on: a character part of that same force
// replaces the worn ones of its slot and goes last; anything else (0, a
// game item, another force's part, an unknown id) changes nothing.
std::vector<uint16_t> preview_outfit(const Session& session, int force, uint16_t part);
// The outfit's soldier swaying slowly in (30, top)-(346, bottom), or
// "Loading..." while the model stage makes it.
void draw_ware_preview(App& app, int force, uint16_t part, float top, float bottom = 734);

// [SECTION] The wallet and the forces

// "SP : 12,345" into the first node, "Coins : 7" into the second.
void draw_wallet(App& app, const ui::PageHolder& page, int sp_node, int coins_node);

// The force's mark sprite: a pack force's "mark_" + its code; the built-in
// "delta" and "rokmc" go by other names in the art.
std::string force_mark_sprite(const ForceInfo& force);
// The first mark shown, clamped to 0..max(0, forces - slots).
int clamp_strip_scroll(int scroll, int forces, int slots);
// The forces of a HORIZBARCTRL node's IMAGE slots, scrolled by its LEFT and
// RIGHT arrows; `scroll` is clamped and written back. The force clicked this
// frame, or -1 (also without the node). With `grey`, forces the player may
// not play are dimmed.
int force_mark_strip(App& app, const ui::PageHolder& page, int node, int& scroll, int shown,
                     bool grey);

struct StatLine {
    const char* label = "";
    std::string value;
    bool gain = false; // above 0: drawn green
};
// Moving speed, special point, head-shot avoidance, upper and legs defence:
// the force's own with the worn parts' summed stats.
std::array<StatLine, 5> force_stat_lines(const ForceInfo& force, const PartStats& parts);
// The stats' first line is at this classic y, inside the preview's column:
// a preview drawn beside them ends above it.
inline constexpr float force_stats_top = 541;
void draw_force_stats(const ForceInfo& force, const PartStats& parts);

// [SECTION] Lists and texts

// The force's character parts of the slot tab (1 Head .. 7 Accessory),
// built-in then pack: on sale in the shop in force, or with `owned` those
// the player holds; cheapest catalog price first, ties in catalog order.
// Empty for any other tab.
std::vector<const ItemInfo*> part_list(const Session& session, int force, int tab, bool owned);

// One line a prize, each begun by a line break: "\n  25.0%  " and the
// prize. Weights summing to 0 count as a total of 1.
std::string bag_contents_text(const ShopCapsule& bag);

// The spray's name, what a spray does and, while owned, how long and
// whether it is carried.
std::string spray_details_text(const Session& session, const SprayInfo& spray, double now);
// Nothing without a spray.
void draw_spray_details(App& app, const ui::PageHolder& page, int image_node, int text_node,
                        const SprayInfo* spray);

// The item's name and description, a part's effects and, while owned, its
// state at the frame's time.
std::string item_details_text(const App& app, const ItemInfo& item);
// Nothing without an item.
void draw_item_details(App& app, const ui::PageHolder& page, int image_node, int text_node,
                       const ItemInfo* item);

} // namespace tln
