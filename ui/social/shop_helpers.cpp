/*
 * Builds what the shop and inventory pages show around their cards: lists and texts computed from
 * the catalog and the session, and drawers that put them into page nodes or at fixed classic
 * coordinates. The makers take const data and return values, and most drawers call the matching
 * maker and draw its result in the same frame. Nothing is cached here; the strip's scroll position
 * belongs to the caller and is passed in by reference. One test decides what counts as a force's
 * character part, so the preview and the part lists agree on it.
 */
#include "ui/social/shop_helpers.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "Game/Render/model_stage.h"
#include "client/app.h"
#include "client/art.h"
#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/nodes.h"
#include "ui/kit/images.h"
#include "ui/social/shop_cards.h"

namespace tln {

namespace {

constexpr uint32_t white = 0xffffffff;
constexpr uint32_t bright = 0xffe8ecec;
constexpr uint32_t quiet = 0xffc2c8c8;
constexpr uint32_t grey = 0xff7a8080;
constexpr uint32_t gain = 0xff48d060;
constexpr int lobby_library = 3;

// Indexed by tab - 1 in part_list, which compares the text with the item's own slot name. Order
// and spelling both matter: a renamed entry would leave its tab empty.
constexpr const char* slot_names[] = {"Head", "Face", "Torso", "Arms", "Legs", "Feet", "Accessory"};

// Usable items are the game items, which are not worn, so they fail here whatever force they
// carry.
bool is_part_of(const ItemInfo& item, int force)
{
    return item.usable == 0 && item.force == force;
}

} // namespace

// [SECTION] The soldier

std::vector<uint16_t> worn_parts(const Session& session, int force)
{
    std::vector<uint16_t> parts;
    for (uint16_t id : session.worn_items) {
        const ItemInfo* item = item_by_id(id);
        // Ids the catalog does not know are skipped, and once the limit is reached later parts are
        // dropped, so the result always fits the stage.
        if (item && is_part_of(*item, force) && parts.size() < stage_part_limit) parts.push_back(id);
    }
    return parts;
}

std::vector<uint16_t> preview_outfit(const Session& session, int force, uint16_t part)
{
    std::vector<uint16_t> outfit = worn_parts(session, force);
    const ItemInfo* tried = part ? item_by_id(part) : nullptr;
    if (!tried || !is_part_of(*tried, force)) return outfit;
    // Slots are matched by `piece`, not by the slot name. Trying on a part that is already worn
    // removes it here and adds it back below, so it never appears twice.
    std::erase_if(outfit, [&](uint16_t id) {
        const ItemInfo* worn = item_by_id(id);
        return worn && worn->piece == tried->piece;
    });
    // Only a full outfit with nothing of the tried piece gets here. The last worn part then gives
    // way, so the tried one is always shown and the limit still holds.
    if (outfit.size() >= stage_part_limit) outfit.pop_back();
    outfit.push_back(part);
    return outfit;
}

void draw_ware_preview(App& app, int force, uint16_t part, float top, float bottom)
{
    if (!app.model_stage) return;
    const std::vector<uint16_t> outfit = preview_outfit(app.session, force, part);
    // Swings between -12 and 12, one full sway taking about 10.5 seconds (2 pi / 0.6). It depends
    // on the frame time alone, so changing the part does not restart the sway.
    const float turn = float(std::sin(0.6 * app.frame_time) * 12.0);
    const ui::Picture picture =
        stage_picture(app.model_stage->soldier_picture(force, outfit.data(), outfit.size(), turn));
    ui::push_classic_clip(30, top, 346, bottom);
    if (picture.id)
        ui::classic_image(picture, white, true, 30, top, 346, bottom);
    else if (app.model_stage->loading(force, outfit.data(), outfit.size()))
        ui::classic_text("Loading...", grey, 1, false, 30, top, 346, bottom, 12);
    ui::pop_clip();
}

// [SECTION] The wallet and the forces

void draw_wallet(App& app, const ui::PageHolder& page, int sp_node, int coins_node)
{
    const Session& s = app.session;
    ui::node_text(page, sp_node, "SP : " + eng::group_thousands(s.sp), bright, 0, false);
    ui::node_text(page, coins_node, eng::format("Coins : %u", unsigned(s.coins)), quiet, 0, false);
}

std::string force_mark_sprite(const ForceInfo& force)
{
    const std::string_view code = force.code ? force.code : "";
    // The address is compared as well as the id: only the registry's own record takes the pack
    // name, and another ForceInfo with the same id falls through to the built-in names.
    if (const pack::PackForce* pack = pack::registry_force(force.id); pack && &pack->info == &force)
        return "mark_" + pack->code;
    if (code == "delta") return "mark_deltaforce";
    if (code == "rokmc") return "mark_rok";
    return "mark_" + std::string(code);
}

int clamp_strip_scroll(int scroll, int forces, int slots)
{
    // The inner max keeps the upper bound from going below 0, which std::clamp does not allow.
    // With 9 forces and 6 slots the range is 0..3; with 4 forces and 6 slots it is 0 alone.
    return std::clamp(scroll, 0, std::max(0, forces - slots));
}

// Works in three passes: read the slot and arrow rectangles from the node's children, move the
// scroll, then draw the marks. An arrow click therefore shows in the same frame. The result is a
// force id, not a slot index.
int force_mark_strip(App& app, const ui::PageHolder& page, int node, int& scroll, int shown,
                     bool grey_out)
{
    ui::ClassicRect bar;
    const ui::Page* strip = ui::find_node(page, node, "HORIZBARCTRL", bar);
    if (!strip) return -1;
    std::vector<ui::ClassicRect> slots;
    ui::ClassicRect left{-2, -6, 2, 6}, right{-2, -6, 2, 6};
    for (const ui::Page& child : strip->children) {
        ui::ClassicRect r;
        if (!ui::read_rect(child, r)) continue;
        // Arrows get a click area 2 units wider on each side and 6 taller above and below than
        // their art; image slots keep their exact rectangle.
        const ui::ClassicRect wide{r.left - 2, r.top - 6, r.right + 2, r.bottom + 6};
        if (child.type == "IMAGE")
            slots.push_back(r);
        else if (child.type == "LEFT")
            left = wide;
        else if (child.type == "RIGHT")
            right = wide;
    }
    const std::vector<const ForceInfo*> forces = forces_with_packs();
    const int count = int(forces.size());
    // Clamped before use because the caller's value may come from a longer list; the arrows below
    // then move it by one within 0..most.
    scroll = clamp_strip_scroll(scroll, count, int(slots.size()));
    // Passing the count as the scroll gives the highest allowed position: 9 forces and 6 slots
    // give 3.
    const int most = clamp_strip_scroll(count, count, int(slots.size()));
    if (ui::classic_region(node * 10 + 1, nullptr, left.left, left.top, left.right, left.bottom))
        scroll = std::max(0, scroll - 1);
    if (ui::classic_region(node * 10 + 2, nullptr, right.left, right.top, right.right, right.bottom))
        scroll = std::min(most, scroll + 1);

    int clicked = -1;
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (int i = 0; i < int(slots.size()) && scroll + i < count; ++i) {
        const ForceInfo& force = *forces[size_t(scroll + i)];
        const ui::ClassicRect& r = slots[size_t(i)];
        bool hovered = false;
        // The region's id follows the force's place in the list (scroll + i), not the slot, so it
        // moves along with the force when the strip scrolls.
        if (ui::classic_region(node * 100 + scroll + i, &hovered, r.left, r.top, r.right, r.bottom))
            clicked = force.id;
        // A force with price 0 needs no purchase and is never dimmed.
        const bool dim = grey_out && force.price != 0 && !app.session.owns_force(force.id);
        ui::classic_sprite(force_mark_sprite(force), 0, 1, dim ? 0xff787878 : white, r.left + 0.5f,
                           r.top + 0.5f, r.right - 0.5f, r.bottom - 0.5f);
        if (force.id == shown) {
            // Two frames, the second one unit further in, make a border two units thick.
            for (float inset = 0; inset < 2; ++inset)
                ui::classic_frame(list, 0xff3cecd6, r.left + inset, r.top + inset, r.right - inset,
                                  r.bottom - inset);
        } else if (hovered) {
            ui::classic_fill(0x16ffffff, r.left, r.top, r.right, r.bottom);
        }
    }
    return clicked;
}

std::array<StatLine, 5> force_stat_lines(const ForceInfo& force, const PartStats& parts)
{
    // Brings the force's fractions to the scale of the parts' stats before adding them. A speed of
    // 1.05 with parts giving 0.2 becomes 0.5 + 0.2, shown as "+0.7"; an avoid_headshot of 0.10
    // with parts giving 5 becomes "+15%". Special point comes from the parts alone.
    const float values[5] = {
        (force.speed - 1.0f) * 10.0f + parts.speed,
        parts.special_point,
        force.avoid_headshot * 100.0f + parts.head_defense,
        force.upper_defense * 100.0f + parts.upper_defense,
        force.lower_defense * 100.0f + parts.lower_defense,
    };
    static constexpr const char* labels[5] = {"Moving speed", "Special point", "Avoid headshot",
                                              "Upper Defense", "Legs Defense"};
    std::array<StatLine, 5> lines;
    for (size_t i = 0; i < 5; ++i) {
        lines[i].label = labels[i];
        lines[i].value = i == 0 ? eng::format("%+.1f", double(values[i])) : eng::format("+%.0f%%", double(values[i]));
        // Tested before rounding, so a value of 0.3 reads "+0%" and is still marked as a gain.
        lines[i].gain = values[i] > 0;
    }
    return lines;
}

void draw_force_stats(const ForceInfo& force, const PartStats& parts)
{
    const std::array<StatLine, 5> lines = force_stat_lines(force, parts);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines are 21 units apart, so the five start at 541, 562, 583, 604 and 625.
        const float top = force_stats_top + 21.0f * float(i);
        ui::classic_text(lines[i].label, quiet, 0, false, 207, top, 341, top + 18, 11);
        ui::classic_text(lines[i].value, lines[i].gain ? gain : quiet, 2, false, 201, top, 335,
                         top + 18, 11);
    }
}

// [SECTION] Lists and texts

std::vector<const ItemInfo*> part_list(const Session& session, int force, int tab, bool owned)
{
    std::vector<const ItemInfo*> list;
    if (tab < 1 || tab > 7) return list;
    const std::string_view slot = slot_names[tab - 1];
    const ShopConfig& shop = session.shop_config();
    // A full inventory holds thousands of entries: looked up by id, not
    // walked once a catalog row.
    std::vector<uint16_t> held;
    if (owned) {
        held.reserve(session.item_times.size());
        for (const proto::TimedEntry& entry : session.item_times) held.push_back(entry.id);
        // The binary search below needs this order; without the sort, held parts would go missing
        // from the list.
        std::sort(held.begin(), held.end());
    }
    for (const ItemInfo* item : items_with_packs()) {
        if (!item || !is_part_of(*item, force) || !item->slot || slot != item->slot) continue;
        // Owned parts are kept whether or not they are still on sale, and shop parts whether or
        // not the player holds them.
        const bool keep = owned ? std::binary_search(held.begin(), held.end(), item->id)
                                : shop.ware_offers(shop_item, item->id).on_sale;
        if (keep) list.push_back(item);
    }
    // Sorts by the catalog's first offer, not by the shop's current listing. The sort is stable,
    // so equal prices keep catalog order and the list does not shuffle between frames.
    std::stable_sort(list.begin(), list.end(), [](const ItemInfo* a, const ItemInfo* b) {
        return a->offers[0].price < b->offers[0].price;
    });
    return list;
}

// A prize's chance is its weight over the sum of all weights, so two passes are needed: weights 1
// and 3 give 25.0% and 75.0%.
std::string bag_contents_text(const ShopCapsule& bag)
{
    uint64_t total = 0;
    for (const CapsulePrize& prize : bag.prizes) total += prize.weight;
    // Avoids dividing by zero; when all weights are 0, each prize is listed at 0.0%.
    if (total == 0) total = 1;
    std::string text;
    for (const CapsulePrize& prize : bag.prizes) {
        text += eng::format("\n  %.1f%%  ", double(prize.weight) * 100.0 / double(total));
        text += capsule_prize_text(prize);
    }
    return text;
}

std::string spray_details_text(const Session& session, const SprayInfo& spray, double now)
{
    std::string text = spray.name ? spray.name : "";
    text += "\n\nYour mark on the wall in front of you: once a life, close enough to touch it, "
            "with the Spray key (T). Everyone in the match sees it.";
    // Three cases: 0 means not owned and ends the text here, a negative value means owned for
    // good, and a positive one is the time left.
    const int64_t left = session.spray_time_left(spray.id, now);
    if (left == 0) return text;
    text += "\n\nYou own it: ";
    // The time is capped before the cast to 32 bits; a larger value would otherwise wrap round and
    // read as a short rental.
    text += left < 0 ? std::string("For good")
                     : time_left_text(uint32_t(std::min<int64_t>(left, 0xFFFFFFFEll)));
    text += session.carried_spray == int16_t(spray.id) ? ", and carry it." : ".";
    return text;
}

void draw_spray_details(App& app, const ui::PageHolder& page, int image_node, int text_node,
                        const SprayInfo* spray)
{
    if (!spray) return;
    ui::node_image(page, image_node, spray_picture(app, *spray), true);
    ui::node_text_fit(page, text_node, spray_details_text(app.session, *spray, app.frame_time), quiet);
}

std::string item_details_text(const App& app, const ItemInfo& item)
{
    std::string text = item.name ? item.name : "";
    text += "\n\n";
    if (item.description) text += item.description;
    if (item.usable == 0) {
        // Tested for content first, so a part without effects leaves no empty paragraph.
        if (const std::string effects = item_effects_text(item); !effects.empty()) {
            text += "\n\n";
            text += effects;
        }
    }
    // An empty state means the item is not owned, so this one call decides both whether the
    // sentence appears and what it says.
    if (const std::string state = item_state_text(app, item); !state.empty()) {
        text += "\n\nYou own it: ";
        text += state;
        text += '.';
    }
    return text;
}

void draw_item_details(App& app, const ui::PageHolder& page, int image_node, int text_node,
                       const ItemInfo* item)
{
    if (!item) return;
    // A null or empty picture name only skips the image; the text is still drawn.
    if (item->picture && *item->picture)
        ui::node_image(page, image_node, ui::image(app.sheets, lobby_library, item->picture), true);
    ui::node_text_fit(page, text_node, item_details_text(app, *item), quiet);
}

} // namespace tln
