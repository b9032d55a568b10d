/*
 * Draws the shop's inventory tabs: characters, weapons, items, gifts and sprays. inventory_pages
 * picks the tab from the menu state, and each tab runs inside inventory_frame, which draws the
 * shared bars before the tab's own content. The content rebuilds its list from the session and the
 * catalogs on every frame, finds the stored pick in it by id or key, draws the card grid and
 * writes a click back to the menu state. Picks are therefore never list positions and stay right
 * when the list changes. Mending is only asked for here, through the menu state's sell fields,
 * which the deal dialog reads.
 */
#include "ui/social/shop/inventory.h"

#include <imgui.h>

#include <algorithm>
#include <span>

#include "client/app.h"
#include "client/art.h"
#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/rules/boxes.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/cards.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/nodes.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/images.h"
#include "ui/kit/toasts.h"
#include "ui/menus/furniture.h"
#include "ui/social/card_faces.h"
#include "ui/social/shop.h"
#include "ui/social/shop_helpers.h"

namespace tln {

namespace {

constexpr uint32_t white = 0xffffffff;
constexpr uint32_t bright = 0xffe8ecec;
constexpr uint32_t quiet = 0xffc2c8c8;
constexpr uint32_t grey = 0xff7a8080;
constexpr uint32_t slot_green = 0xff10efad;
constexpr uint32_t broken_tint = 0xff4050ec;
constexpr uint32_t worn_tint = 0xff30a0ec;
// The image library that holds the pictures of the Duffle Bags and the gift boxes.
constexpr int lobby_library = 3;

// One signed key names any entry of the gift tab: box kinds count from 0, gift ids from 1000 and
// bag ids from 1000000. So 2 is box kind 2, 1042 is gift 42 and 1000007 is bag 7; a negative key
// is no pick.
constexpr int32_t gift_key_base = 1000;
constexpr int32_t bag_key_base = 1000000;

// The kind of game item the shop keeps for itself and never lists.
constexpr uint8_t hidden_item_kind = 8;

const char* const gifts_empty =
    "Nothing here yet. A friend's gift and a Duffle Bag from the Item Shop wait here to be opened; "
    "a promotion brings a Duffle Bag; events and the day's quests bring gift boxes.";

struct Rect {
    float left, top, right, bottom;
};

// Primary, secondary, melee and the three throwing places, as the classic
// page art draws them.
constexpr Rect kit_places[6] = {{29, 214, 346, 372}, {29, 372, 346, 532},  {29, 531, 346, 633},
                                {29, 632, 134, 738}, {134, 632, 241, 738}, {241, 632, 346, 738}};

// What sets one tab's frame apart: the page layout to load, the GUI window's name and the layout
// nodes draw_page must skip. Items, gifts and sprays share a layout but not a window name, so
// ImGui keeps their window state apart.
struct InventoryFrame {
    const char* layout;
    const char* window;
    std::span<const int32_t> left_out;
};

// The details text (11) and picture (111). They are left out of the page's own drawing because the
// tab's content fills them for the picked card.
constexpr int32_t detail_nodes[] = {11, 111};

constexpr InventoryFrame characters_frame = {"PageCharacter", "##page_character", {}};
constexpr InventoryFrame weapons_frame = {"PageWeapon", "##page_weapon", {}};
constexpr InventoryFrame items_frame = {"PageItem", "##page_item", detail_nodes};
constexpr InventoryFrame gifts_frame = {"PageItem", "##page_gift", detail_nodes};
constexpr InventoryFrame sprays_frame = {"PageItem", "##page_sprays", detail_nodes};

// The common frame of the tabs; the common bar's command runs last, so a
// command can leave the page.
template <typename Content>
void inventory_frame(App& app, const InventoryFrame& frame, Content&& content)
{
    const ui::PageHolder& page = page_layout(app, frame.layout);
    // Stays page_none when the window does not open, so page_command below still gets a defined
    // value.
    int command = page_none;
    if (ui::begin_classic_page(frame.window)) {
        command = draw_common_bar(app, 3);
        ui::draw_page(page, frame.left_out);
        kit_save_bar(app, page);
        // Its Back has left the shop: the tab would undo what leaving reset.
        if (app.screen == Screen::shop) content(page);
        draw_status_line(app, "Inventory");
    }
    // Called whether or not the page began, in the way ImGui pairs End with Begin; it must stay
    // outside the branch.
    ui::end_classic_page();
    page_command(app, command);
}

void empty_text(const char* text, const Rect& r)
{
    ui::classic_text(text, grey, 1, false, r.left, r.top, r.right, r.bottom, 12);
}

// The pointer leads into the session's own list, so use it within the frame and do not store it.
// Null means the gift is no longer there, as when a pick outlives it.
const proto::Gift* find_gift(const Session& session, uint32_t id)
{
    for (const proto::Gift& gift : session.gifts)
        if (gift.id == id) return &gift;
    return nullptr;
}

std::string gift_text(const proto::Gift& gift)
{
    // The sender's name came from another player: only what prints.
    const std::string from = eng::clean_text(gift.from, 32);
    std::string text = ware_display_name(gift.kind, gift.item);
    text += "\n\nA gift from ";
    text += from.empty() ? "?" : from;
    text += ": ";
    text += offer_duration_text(gift.kind, gift.item, gift.days);
    text += '.';
    // Only items add a description, and only when the catalog knows the item and has a text for
    // it.
    if (gift.kind == shop_item)
        if (const ItemInfo* item = item_by_id(gift.item); item && item->description) {
            text += "\n\n";
            text += item->description;
        }
    text += "\n\nOpen it and it is yours, as if you had bought it. What you already own for good "
            "comes as SP instead.";
    return text;
}

// The kind indexes the box catalog and must be below box_kind_count; gift_details_text checks that
// before calling. Until the session has rewards, the text ends after the heading.
std::string box_text(const Session& session, unsigned kind)
{
    const BoxKindInfo& info = box_kind_info(kind);
    std::string text = info.display_name;
    text += "\n\n";
    text += info.description;
    text += "\n\nWhat one holds, and how often:";
    if (!session.rewards) return text;
    for (const RewardBox& box : session.rewards->tables) {
        if (box.box != kind) continue;
        // Odds are worked out within one table: weights 1 and 3 print as 25.0% and 75.0%. The sum
        // is kept in 64 bits so that large weights do not overflow it.
        uint64_t total = 0;
        for (const BoxPrize& prize : box.prizes)
            total += prize.weight;
        // A table whose weights are all 0 then prints 0.0% for each prize instead of dividing by
        // zero.
        if (total == 0) total = 1;
        for (const BoxPrize& prize : box.prizes) {
            text += eng::format("\n  %.1f%%  ", double(prize.weight) * 100.0 / double(total));
            text += prize_text(prize);
        }
    }
    return text;
}

// The key must be at least bag_key_base, which both callers test. An id past 16 bits gives null
// rather than being cut: key 1065536 would otherwise turn into bag 0.
const ShopCapsule* bag_of_key(const Session& session, int32_t key)
{
    const int32_t id = key - bag_key_base;
    return id <= 0xFFFF ? session.duffle_bag_by_id(uint16_t(id)) : nullptr;
}

void gift_details(App& app, const ui::PageHolder& page, int32_t key)
{
    const Session& s = app.session;
    ui::Picture picture;
    // The ranges are tested from the highest down, because a bag key is also above gift_key_base.
    // A stale or unknown key leaves the picture empty, and gift_details_text gives an empty text
    // for it.
    if (key >= bag_key_base) {
        const ShopCapsule* bag = bag_of_key(s, key);
        if (bag && !bag->picture.empty())
            picture = ui::image(app.sheets, lobby_library, bag->picture);
    } else if (key >= gift_key_base) {
        if (const proto::Gift* gift = find_gift(s, uint32_t(key - gift_key_base)))
            picture = gift_picture(app, std::min<uint8_t>(gift->kind, 3), gift->item);
    } else if (key >= 0 && key < box_kind_count) {
        picture = ui::image(app.sheets, lobby_library, box_kind_info(unsigned(key)).picture);
    }
    ui::node_image(page, 111, picture, true);
    ui::node_text_fit(page, 11, gift_details_text(s, key), quiet);
}

// One kit place: its name, the weapon in it with its picture and, on the
// primary and secondary places, its condition and the mend button.
void kit_place(App& app, const ui::PageHolder& page, size_t place, uint16_t weapon_id)
{
    // Places 0 and 1 are the guns, 2 is melee and 3 to 5 are for throwing; the index serves both
    // kit_places and the loadout's weapons, so the two orders must agree.
    const Rect& r = kit_places[place];
    // The throwing places share one heading, drawn at the first of them, place 3.
    if (place < 4)
        ui::classic_text(weapon_slot_name(int(place)), slot_green, 0, false, r.left + 8, r.top + 4,
                         r.right - 8, r.top + 22, 11);
    const WeaponInfo* weapon = weapon_by_id(weapon_id);
    if (!weapon) {
        if (place >= 3)
            ui::classic_text("Empty", grey, 1, false, r.left, r.top + 20, r.right, r.bottom, 11);
        return;
    }
    // Only guns keep 22 units free under the picture, for the condition text and the mend button;
    // the other places use 6.
    const bool gun = place < 2;
    if (place < 3)
        ui::classic_text(weapon->name, bright, 2, false, r.left + 8, r.top + 4, r.right - 8,
                         r.top + 22, 11);
    cards::draw_picture(load_weapon_category_art(app, *weapon), r.left + 16, r.top + 24,
                        r.right - 16, r.bottom - (gun ? 22 : 6));
    if (!gun) return;

    Session& s = app.session;
    const uint8_t condition = s.weapon_condition(weapon->id);
    const uint32_t tint = condition_tint(condition);
    // The bar is drawn for every gun, before the test below, so a gun that cannot be sold shows a
    // bar but no percentage and no mend button.
    ui::node_valuebar(page, place == 0 ? 14 : 15, tint, float(condition) / 100.0f);
    if (!weapon_is_sellable(*weapon)) return;
    const std::string shown =
        condition == 0 ? std::string("BROKEN") : eng::format("%u%%", unsigned(condition));
    ui::classic_text(shown, condition < 21 ? tint : quiet, 2, false, r.left + 56, r.bottom - 22,
                     r.left + 98, r.bottom - 6, 10);
    // Nothing to mend at 100. From 99 down the button appears with its price.
    if (condition > 99) return;
    const std::string help = "Mend it for SP " + eng::group_thousands(s.repair_price(weapon->id));
    if (ui::card_button(9820 + int(place), "repair_1", true, help.c_str(), r.left + 8,
                        r.bottom - 27)) {
        UiState& u = *app.ui;
        // No request goes out here. These fields open the deal dialog, where mode 0 means mend,
        // and the player confirms the price there.
        u.sell_ware_id = weapon->id;
        u.sell_ware_kind = shop_weapon;
        u.sell_mode = 0;
    }
}

} // namespace

// [SECTION] Lists

std::vector<const ForceInfo*> playable_forces(const Session& session)
{
    // A force counts as playable when it costs nothing or the session owns it, and only forces
    // with packs are looked at.
    std::vector<const ForceInfo*> list;
    for (const ForceInfo* force : forces_with_packs())
        if (force && (force->price == 0 || session.owns_force(force->id))) list.push_back(force);
    return list;
}

std::vector<const WeaponInfo*> inventory_weapons(const Session& session, int sub_tab)
{
    std::vector<const WeaponInfo*> list;
    for (const WeaponInfo* weapon : weapons_with_packs()) {
        if (!weapon || !session.owns_item(weapon->id)) continue;
        // Sub tabs 1 to 4 stand for slots 0 to 3, so sub tab 3 keeps slot 2. Any other value, such
        // as 0, filters nothing and lists every owned weapon.
        if (sub_tab >= 1 && sub_tab <= 4 && weapon->slot != sub_tab - 1) continue;
        list.push_back(weapon);
    }
    return list;
}

std::vector<const ItemInfo*> inventory_items(const Session& session)
{
    std::vector<const ItemInfo*> list;
    for (const proto::TimedEntry& entry : session.item_times) {
        const ItemInfo* item = item_by_id(entry.id);
        // Entries the catalog does not know are dropped along with the unusable ones, so the tab
        // can index the list without null tests.
        if (item && item->usable != 0 && item->function != hidden_item_kind) list.push_back(item);
    }
    return list;
}

std::vector<const SprayInfo*> inventory_sprays(const Session& session, double now)
{
    std::vector<const SprayInfo*> list;
    for (const proto::TimedEntry& entry : session.spray_times) {
        const SprayInfo* spray = spray_by_id(entry.id);
        // Any time left other than 0 keeps the spray, so the test does not depend on the sign of
        // the value.
        if (spray && session.spray_time_left(spray->id, now) != 0) list.push_back(spray);
    }
    return list;
}

std::vector<GiftEntry> gift_entries(const Session& session)
{
    // Gifts come first, then bags, then boxes. Each gift is its own entry, while bags and boxes
    // are one entry per kind with a count: two gifts, three of one bag and five of one box make
    // four entries.
    std::vector<GiftEntry> list;
    for (const proto::Gift& gift : session.gifts)
        list.push_back({GiftEntry::gift, gift.id, 1});
    for (const proto::TimedEntry& bag : session.inventory_last)
        if (bag.value > 0) list.push_back({GiftEntry::bag, bag.id, bag.value});
    if (session.rewards)
        for (int kind = 0; kind < box_kind_count; ++kind)
            if (const uint16_t held = session.rewards->boxes[size_t(kind)]; held > 0)
                list.push_back({GiftEntry::box, uint32_t(kind), held});
    return list;
}

std::string gift_details_text(const Session& session, int32_t key)
{
    // Uses the same ranges as gift_details, highest first. A key that names nothing, -1 among
    // them, gives an empty text.
    if (key >= bag_key_base) {
        const ShopCapsule* bag = bag_of_key(session, key);
        if (!bag) return "";
        return bag->name + "\n\nOne of the shop's Duffle Bags. Opened, it holds one of these:" +
               bag_contents_text(*bag);
    }
    if (key >= gift_key_base) {
        const proto::Gift* gift = find_gift(session, uint32_t(key - gift_key_base));
        return gift ? gift_text(*gift) : "";
    }
    if (key >= 0 && key < box_kind_count) return box_text(session, unsigned(key));
    return "";
}

uint32_t condition_tint(uint8_t condition)
{
    // The same steps as the deal dialog's condition_colour, 0 and below 21; change both together
    // or a gun will look different in the two places.
    return condition == 0 ? broken_tint : condition < 21 ? worn_tint : white;
}

// [SECTION] Pages

void kit_save_bar(App& app, const ui::PageHolder& page)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    // The snapshot is taken once while the flag is off, ahead of the controls below and of the
    // tab's content, so it holds the kit from before this page could change it.
    if (!u.kit_snapshot_taken) {
        u.kit_snapshot_force = s.profile.force;
        u.kit_snapshot = s.profile.loadout.weapons;
        u.kit_snapshot_taken = true;
    }
    // Nothing is sent here, and the snapshot stays as it was, so the button beside it still goes
    // back to the same kit.
    if (ui::node_button(page, 1, true, nullptr, "Save your kit"))
        ui::toast(ui::ToastSuccess, "Your kit is saved.");
    if (ui::node_button(page, 2, true, nullptr, "Put your kit back as you found it")) {
        // Force and weapons go back in one call, since the snapshot belongs to the force it was
        // taken with.
        Loadout noted;
        noted.weapons = u.kit_snapshot;
        s.set_loadout(u.kit_snapshot_force, noted);
    }

    const int tab = ui::node_tabs(page, 3, u.inventory_page);
    // A changed tab also drops the pick it would read. Picks are plain ids and some tabs share a
    // field: without the reset, spray 12 picked earlier would come up as item 12 on the items tab.
    switch (tab) {
    case 0:
    case 1:
        u.inventory_page = tab;
        u.inventory_sub_tab = 0;
        u.shop_card = -1;
        break;
    case 2:
        u.inventory_page = 2;
        u.inventory_sub_tab = 0;
        u.inventory_card = -1;
        break;
    case 3:
        u.inventory_page = 3;
        u.gift_pick = -1;
        break;
    default:
        break;
    }
    // The spray tab is drawn by hand beside the layout's own tabs and is page 4. The test on the
    // page keeps a second press from clearing the pick.
    if (ui::classic_tab_text(9801, "Spray item", u.inventory_page == 4 && tab < 0, 785, 109, 889,
                             139) &&
        u.inventory_page != 4) {
        u.inventory_page = 4;
        u.inventory_card = -1;
    }

    draw_wallet(app, page, 9, 10);
    if (ui::node_button(page, 8, true, nullptr, "Back")) leave_shop(app);
}

void character_inventory(App& app)
{
    inventory_frame(app, characters_frame, [&](const ui::PageHolder& page) {
        UiState& u = *app.ui;
        Session& s = app.session;
        // A negative force means none chosen yet, so the page opens on the one the profile plays.
        if (u.shop_force < 0) u.shop_force = s.profile.force;
        const int strip = force_mark_strip(app, page, 6, u.force_strip_scroll, u.shop_force, true);
        if (strip >= 0) u.shop_force = strip;
        const int force = u.shop_force;
        // Null for an id the catalog does not know; the stats are then skipped and the part list
        // stays empty.
        const ForceInfo* shown = force_by_id(force);

        draw_ware_preview(app, force, 0, 188);
        if (shown) draw_force_stats(*shown, sum_part_stats(worn_parts(s, force), uint8_t(force)));

        const int tab = ui::node_tabs(page, 4, u.inventory_sub_tab);
        // Only a real change clears the pick, which belongs to the part kind just left.
        if (tab >= 0 && tab != u.inventory_sub_tab) {
            u.inventory_sub_tab = tab;
            u.inventory_card = -1;
        }

        constexpr Rect message = {359, 262, 996, 292};
        // Sub tab 0 lists whole forces and the others list parts. The return leaves only this
        // content, so inventory_frame still draws the status line and ends the page.
        if (u.inventory_sub_tab <= 0) {
            const std::vector<const ForceInfo*> list = playable_forces(s);
            const int clicked =
                ui::node_card_grid(page, 7, int(list.size()), picked_index(list, u.shop_force),
                                   [&](const ui::Card& cell) {
                                       force_card(app, cell, *list[size_t(cell.index)], false);
                                   });
            // A click changes only the force on show, not the one in the profile.
            if (clicked >= 0 && clicked < int(list.size()))
                u.shop_force = list[size_t(clicked)]->id;
            if (list.empty()) empty_text("You own nothing in this category yet.", message);
            return;
        }
        std::vector<const ItemInfo*> list;
        if (shown) list = part_list(s, force, u.inventory_sub_tab, true);
        const int clicked = ui::node_card_grid(
            page, 7, int(list.size()), picked_index(list, u.inventory_card),
            [&](const ui::Card& cell) { item_card(app, cell, *list[size_t(cell.index)], false); });
        if (clicked >= 0 && clicked < int(list.size()))
            u.inventory_card = list[size_t(clicked)]->id;
        if (list.empty())
            empty_text("No parts of this kind for this force yet: the Character Shop sells them.",
                       message);
    });
}

void weapon_inventory(App& app)
{
    inventory_frame(app, weapons_frame, [&](const ui::PageHolder& page) {
        UiState& u = *app.ui;
        Session& s = app.session;
        const std::vector<const ForceInfo*> forces = playable_forces(s);
        const ForceInfo* current = force_by_id(s.profile.force);
        // The bar gives a direction, 0 when nothing was pressed, and needs two forces to step
        // between. The present loadout is handed on with the new force.
        if (const int d =
                ui::node_horizbar(page, 13, current ? current->name : "?", forces.size() >= 2)) {
            const int next = step_force(forces, s.profile.force, d);
            if (next >= 0) s.set_loadout(uint8_t(next), s.profile.loadout);
        }

        // Copied after the step above, so the places show whatever set_loadout has already changed
        // in the profile this frame.
        const Loadout kit = s.profile.loadout;
        for (size_t place = 0; place < kit.weapons.size(); ++place)
            kit_place(app, page, place, kit.weapons[place]);

        const int tab = ui::node_tabs(page, 4, u.inventory_sub_tab);
        // The weapon tab keeps its pick in shop_card, so that is the field to clear here, not
        // inventory_card.
        if (tab >= 0 && tab != u.inventory_sub_tab) {
            u.inventory_sub_tab = tab;
            u.shop_card = -1;
            app.sound_bank.play_menu(2);
        }

        const std::vector<const WeaponInfo*> list = inventory_weapons(s, u.inventory_sub_tab);
        const int clicked = ui::node_card_grid(
            page, 7, int(list.size()), picked_index(list, u.shop_card), [&](const ui::Card& cell) {
                weapon_card(app, cell, *list[size_t(cell.index)], false);
            });
        if (clicked >= 0 && clicked < int(list.size())) u.shop_card = list[size_t(clicked)]->id;
        if (list.empty()) empty_text("You own nothing in this category yet.", {359, 190, 996, 220});
    });
}

void item_inventory(App& app)
{
    inventory_frame(app, items_frame, [&](const ui::PageHolder& page) {
        UiState& u = *app.ui;
        const std::vector<const ItemInfo*> list = inventory_items(app.session);
        const int picked = picked_index(list, u.inventory_card);
        const int clicked =
            ui::node_card_grid(page, 7, int(list.size()), picked, [&](const ui::Card& cell) {
                item_card(app, cell, *list[size_t(cell.index)], false);
            });
        if (clicked >= 0 && clicked < int(list.size()))
            u.inventory_card = list[size_t(clicked)]->id;
        if (list.empty())
            empty_text("You own no items yet: the Item Shop sells them.", {359, 190, 996, 220});
        // Looked up again after the click, so the details follow the new card in the same frame.
        // With no pick, a null item is passed on.
        const int shown = picked_index(list, u.inventory_card);
        draw_item_details(app, page, 111, 11, shown >= 0 ? list[size_t(shown)] : nullptr);
    });
}

void gift_inventory(App& app)
{
    inventory_frame(app, gifts_frame, [&](const ui::PageHolder& page) {
        UiState& u = *app.ui;
        Session& s = app.session;
        s.refresh_qu_shop();
        const std::vector<GiftEntry> list = gift_entries(s);
        const auto index_of = [&](int32_t key) {
            for (size_t i = 0; i < list.size(); ++i)
                if (gift_key(list[i]) == key) return int(i);
            return -1;
        };
        // Moves the pick to the first entry when the old one is gone, for example after the last
        // box of a kind was opened. An empty list leaves it alone, and the content returns before
        // the details use it.
        if (index_of(u.gift_pick) < 0 && !list.empty()) u.gift_pick = gift_key(list.front());
        const int clicked = ui::node_card_grid(
            page, 7, int(list.size()), index_of(u.gift_pick),
            [&](const ui::Card& cell) { gift_card(app, cell, list[size_t(cell.index)]); });
        if (clicked >= 0 && clicked < int(list.size()))
            u.gift_pick = gift_key(list[size_t(clicked)]);
        if (list.empty()) {
            ui::classic_text_fit(gifts_empty, grey, 420, 190, 940, 260, 12);
            return;
        }
        gift_details(app, page, u.gift_pick);
    });
}

void spray_inventory(App& app)
{
    inventory_frame(app, sprays_frame, [&](const ui::PageHolder& page) {
        UiState& u = *app.ui;
        Session& s = app.session;
        const std::vector<const SprayInfo*> list = inventory_sprays(s, app.frame_time);
        int shown = picked_index(list, u.inventory_card);
        // With no pick, the carried spray is shown but not stored, so the details keep following
        // it until a card is clicked. A click here reaches the details on the next frame, as
        // `shown` is already settled.
        if (shown < 0) shown = picked_index(list, s.carried_spray);
        const int clicked =
            ui::node_card_grid(page, 7, int(list.size()), shown, [&](const ui::Card& cell) {
                spray_card(app, cell, *list[size_t(cell.index)], false);
            });
        if (clicked >= 0 && clicked < int(list.size()))
            u.inventory_card = list[size_t(clicked)]->id;
        if (list.empty())
            empty_text("You have no sprays: the Item Shop sells them, and the capsules hold some.",
                       {359, 190, 996, 240});
        draw_spray_details(app, page, 111, 11, shown >= 0 ? list[size_t(shown)] : nullptr);
    });
}

void inventory_pages(App& app)
{
    if (!ImGui::GetCurrentContext()) return; // drawn only inside a GUI frame
    // Weapons are page 1 and also the fallback, so an unexpected page number still draws a tab.
    switch (app.ui->inventory_page) {
    case 0:
        character_inventory(app);
        break;
    case 2:
        item_inventory(app);
        break;
    case 3:
        gift_inventory(app);
        break;
    case 4:
        spray_inventory(app);
        break;
    default:
        weapon_inventory(app);
        break;
    }
}

} // namespace tln
