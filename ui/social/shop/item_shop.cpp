/*
 * Draws one shop page from two fields of the UI state, the category shown and the card picked.
 * item_shop gives shop_frame a callback that runs the category tabs first and one category
 * function after them, so a tab press changes the page within the same frame. Each category
 * function settles its list, draws the card grid, stores a click, and then fills the details,
 * price and buy button from the pick as it now stands. The card picked is a ware's id, an index or
 * a number of days depending on the category, so changing category clears it.
 */
#include "ui/social/shop/item_shop.h"

#include <imgui.h>

#include <algorithm>
#include <optional>

#include "client/app.h"
#include "client/art.h"
#include "eng/text.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "ui/kit/classic/cards.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/nodes.h"
#include "ui/kit/images.h"
#include "ui/social/shop.h"
#include "ui/social/shop_cards.h"
#include "ui/social/shop_helpers.h"

namespace tln {

namespace {

constexpr int lobby_library = 3, menu_library = 4;
constexpr uint32_t bright = 0xffe8ecec;
constexpr uint32_t quiet = 0xffc2c8c8;
// The buy button tests for fewer than this: with 98 held one more can be bought, with 99 the
// button is off.
constexpr uint32_t most_held = 99;
// Feeds only the sentence in crate_details_text; changing it alters what the player reads, not
// what a crate gives.
constexpr int crate_gun_chance = 2; // in a hundred

constexpr ShopFrame item_frame = {"PageItemShop", "##page_itemshop", 2, 3009, 3010, 3008, "Item Shop"};
constexpr int price_node = 3011, buy_node = 3001, put_back_node = 3002, grid_node = 3007;
constexpr int picture_node = 4013, text_node = 3013;

// Callers pass 0 when nothing is picked or the pick has no offer, so the price node is written on
// every frame a category is drawn.
void price(const ui::PageHolder& page, uint32_t value)
{
    ui::node_text(page, price_node, price_text(value), bright, 0, false);
}

// Draws the tabs and applies a press. A stored category outside 0..4 is treated as game items, the
// same fallback as the switch in item_shop, so the lit tab and the page drawn agree.
void category_row(App& app)
{
    UiState& u = *app.ui;
    struct Tab {
        int id;
        const char* label;
        int category; // -1: the capsule machine
    };
    // The capsule tab's -1 can never equal the category shown, which is at least 0, so that tab is
    // never drawn as the current one.
    static constexpr Tab tabs[] = {{9811, "Game Item", item_shop_game_items},
                                   {9812, "Spray item", item_shop_sprays},
                                   {9813, "Capsule", -1},
                                   {9814, "Horror item", item_shop_horror},
                                   {9815, "Supply Crate", item_shop_crates},
                                   {9816, "Duffle Bag", item_shop_bags}};
    const int shown = u.item_shop_category >= 0 && u.item_shop_category <= item_shop_bags
                          ? u.item_shop_category
                          : item_shop_game_items;
    for (size_t i = 0; i < std::size(tabs); ++i) {
        const Tab& tab = tabs[i];
        // Tabs are 104 units wide and touch: the first spans 360 to 464, the sixth 880 to 984.
        const float left = 360.0f + 104.0f * float(i);
        if (!ui::classic_tab_text(tab.id, tab.label, tab.category == shown, left, 111, left + 104, 141))
            continue;
        if (tab.category < 0) {
            // Leaves item_shop_category and the card as they are; item_shop sees the changed
            // shop_kind and draws no category this frame.
            u.shop_kind = 4;
            app.sound_bank.play_menu(9);
        } else if (tab.category != shown) {
            u.item_shop_category = tab.category;
            // The old value would be misread by the next category: a game item's id 3 would pick
            // horror item 3, and an id of 30 the 30-day crate.
            u.inventory_card = -1;
        }
    }
}

// The pick is kept as an item id, not a position, so it stays on the same item when the list gains
// or loses entries. An id that is no longer listed counts as no pick: the price is 0 and the
// button is off.
void game_items(App& app, const ui::PageHolder& page)
{
    UiState& u = *app.ui;
    const std::vector<const ItemInfo*> list = game_item_list(app.session);
    const int clicked = ui::node_card_grid(page, grid_node, int(list.size()), picked_index(list, u.inventory_card),
                                           [&](const ui::Card& cell) {
                                               item_card(app, cell, *list[size_t(cell.index)], true);
                                           });
    if (clicked >= 0 && clicked < int(list.size())) u.inventory_card = list[size_t(clicked)]->id;
    // Looked up again after the click is stored, so the details, price and button already belong
    // to the new card in this frame.
    const int at = picked_index(list, u.inventory_card);
    const ItemInfo* picked = at >= 0 ? list[size_t(at)] : nullptr;
    draw_item_details(app, page, picture_node, text_node, picked);
    const WareListing listing =
        picked ? app.session.shop_config().ware_offers(shop_item, picked->id) : WareListing{};
    price(page, listing.offers.empty() ? 0 : listing.offers.front().price);
    // The id is read only after a press, and the button is enabled only with a pick; keep that
    // condition, since picked may be null here.
    if (ui::node_button(page, buy_node, picked && listing.on_sale, nullptr, "Buy the item picked"))
        open_buy_dialog(u, shop_item, picked->id);
}

// Works like game_items, but shows the cheapest of the spray's offers and has one more condition
// for buying.
void sprays(App& app, const ui::PageHolder& page)
{
    UiState& u = *app.ui;
    const Session& s = app.session;
    const std::vector<const SprayInfo*> list = spray_list(s);
    const int clicked = ui::node_card_grid(page, grid_node, int(list.size()), picked_index(list, u.inventory_card),
                                           [&](const ui::Card& cell) {
                                               spray_card(app, cell, *list[size_t(cell.index)], true);
                                           });
    if (clicked >= 0 && clicked < int(list.size())) u.inventory_card = list[size_t(clicked)]->id;
    if (list.empty()) shop_empty_message("No sprays are on sale.");
    const int at = picked_index(list, u.inventory_card);
    const SprayInfo* picked = at >= 0 ? list[size_t(at)] : nullptr;
    draw_spray_details(app, page, picture_node, text_node, picked);
    const WareListing listing =
        picked ? s.shop_config().ware_offers(shop_spray, picked->id) : WareListing{};
    const std::optional<ShopOffer> cheapest = cheapest_offer(listing);
    price(page, cheapest ? cheapest->price : 0);
    // A time left of exactly -1 turns buying off; any other value, 0 included, leaves it on.
    const bool may_buy = picked && listing.on_sale && s.spray_time_left(picked->id, app.frame_time) != -1;
    if (ui::node_button(page, buy_node, may_buy, nullptr, "Buy the spray picked"))
        open_buy_dialog(u, shop_spray, picked->id);
}

// Here the card picked is the index itself, and it also indexes the session's counts, so it is
// brought into range before any use. A pick of -1 becomes 0, which means one item is always
// picked.
void horror_items(App& app, const ui::PageHolder& page)
{
    UiState& u = *app.ui;
    if (u.inventory_card < 0 || u.inventory_card >= horror_item_count) u.inventory_card = 0;
    const int clicked = ui::node_card_grid(page, grid_node, horror_item_count, u.inventory_card,
                                           [&](const ui::Card& cell) { horror_item_card(app, cell); });
    if (clicked >= 0 && clicked < horror_item_count) u.inventory_card = clicked;
    const int index = u.inventory_card;
    const HorrorItemInfo& info = horror_item_info(uint32_t(index));
    ui::node_image(page, picture_node, ui::image(app.sheets, menu_library, info.icon), true);
    ui::node_text_fit(page, text_node, horror_details_text(app.session, index), quiet);
    price(page, info.price);
    // The count is read afresh each frame, and a press asks for a single item, so no request goes
    // out from a count of 99 or more.
    if (ui::node_button(page, buy_node, app.session.horror_items[index] < most_held, nullptr,
                        "Buy one of the item picked"))
        app.session.shop_horror(uint16_t(index), 1);
}

// Here the card picked holds the crate's days, 7 or 30, and both the price and the request follow
// from it. Clicking the second card stores 30, which shows 30000 and buys a 30-day crate; the
// first stores 7 and shows 12000.
void supply_crates(App& app, const ui::PageHolder& page)
{
    UiState& u = *app.ui;
    const Session& s = app.session;
    // Any value but 30, including the -1 left by a change of category, becomes the 7-day crate.
    if (u.inventory_card != 30) u.inventory_card = 7;
    // Counted for the force in the profile. With no parts the button is off, and the same count
    // makes the text explain why.
    const size_t pieces = force_part_ids(s.profile.force).size();
    const int clicked = ui::node_card_grid(page, grid_node, 2, u.inventory_card == 30 ? 1 : 0,
                                           [&](const ui::Card& cell) { supply_crate_card(app, cell, pieces); });
    // A negative result means no click and must not reach the choice, or the pick would fall back
    // to 7 days every frame.
    if (clicked >= 0) u.inventory_card = clicked == 1 ? 30 : 7;
    const uint16_t days = uint16_t(u.inventory_card);
    ui::node_image(page, picture_node,
                   ui::image(app.sheets, lobby_library,
                             days == 30 ? "supplycrate_001_30d_lb.bmp" : "supplycrate_001_7d_lb.bmp"),
                   true);
    const ForceInfo* force = force_by_id(s.profile.force);
    ui::node_text_fit(page, text_node, crate_details_text(force ? force->name : nullptr, days, pieces), quiet);
    price(page, days == 30 ? 30000 : 12000);
    if (ui::node_button(page, buy_node, pieces > 0, nullptr, "Buy the crate picked and open it"))
        app.session.buy_crate(days);
}

// With bags listed, one is always picked: a missing or stale id moves to the first bag. With none
// listed the bag is null, so the picture and text are skipped, the price is 0 and the button is
// off.
void duffle_bags(App& app, const ui::PageHolder& page)
{
    UiState& u = *app.ui;
    // Comes before bag_list, so the pointers used below are taken after the refresh and not across
    // it.
    app.session.refresh_qu_shop();
    const std::vector<const ShopCapsule*> list = bag_list(app.session);
    if (!list.empty() && picked_index(list, u.inventory_card) < 0) u.inventory_card = list.front()->id;
    const int clicked = ui::node_card_grid(page, grid_node, int(list.size()), picked_index(list, u.inventory_card),
                                           [&](const ui::Card& cell) {
                                               duffle_bag_card(app, cell, *list[size_t(cell.index)]);
                                           });
    if (clicked >= 0 && clicked < int(list.size())) u.inventory_card = list[size_t(clicked)]->id;
    if (list.empty()) shop_empty_message("No Duffle Bags are on sale.");
    const int at = picked_index(list, u.inventory_card);
    const ShopCapsule* bag = at >= 0 ? list[size_t(at)] : nullptr;
    if (bag) {
        ui::node_image(page, picture_node, ui::image(app.sheets, lobby_library, bag->picture), true);
        ui::node_text_fit(page, text_node, bag_details_text(*bag), quiet);
    }
    price(page, bag ? bag->price : 0);
    if (ui::node_button(page, buy_node, bag != nullptr, nullptr, "Buy one of the bag picked"))
        app.session.buy_bag(bag->id, 1);
}

} // namespace

// The loop runs by reference, so the pointers lead to the table's own entries and not to copies.
// An item needs both a usable value of exactly 1 and a listing on sale.
std::vector<const ItemInfo*> game_item_list(const Session& session)
{
    const ShopConfig& shop = session.shop_config();
    std::vector<const ItemInfo*> list;
    for (const ItemInfo& item : items())
        if (item.usable == 1 && shop.ware_offers(shop_item, item.id).on_sale) list.push_back(&item);
    return list;
}

std::vector<const SprayInfo*> spray_list(const Session& session)
{
    const ShopConfig& shop = session.shop_config();
    std::vector<const SprayInfo*> list;
    for (const SprayInfo& spray : sprays())
        if (shop.ware_offers(shop_spray, spray.id).on_sale) list.push_back(&spray);
    return list;
}

// A bag that is listed but has no prizes is left out, so it can be neither shown nor bought from
// this page. The pointers lead into the session's bags; build the list anew each frame rather than
// keep it.
std::vector<const ShopCapsule*> bag_list(const Session& session)
{
    std::vector<const ShopCapsule*> list;
    for (const ShopCapsule& bag : session.duffle_bags())
        if (bag.listed && !bag.prizes.empty()) list.push_back(&bag);
    return list;
}

// An index outside the table falls back to item 0, so 9 or -1 gives the first item's text and
// count. Item 0 is also the one with its own sentence on how it is spent.
std::string horror_details_text(const Session& session, int index)
{
    const int at = index >= 0 && index < horror_item_count ? index : 0;
    const HorrorItemInfo& info = horror_item_info(uint32_t(at));
    std::string text = info.name;
    text += "\n\n";
    text += info.description;
    text += "\n\nFor Horror Mode and Horror Mode 2. ";
    text += at == 0 ? "It is spent by itself when the undead bring you down."
                    : "It is spent on its key (Options, Controls); each use takes one.";
    text += eng::format("\n\nYou have %u.", unsigned(session.horror_items[at]));
    return text;
}

// The number of parts chooses the ending: above zero it describes what opening gives, at zero it
// tells the player the force cannot use the crate. A null name is replaced in both, in lower case
// inside the sentence and with a capital where it begins one.
std::string crate_details_text(const char* force_name, uint16_t days, size_t pieces)
{
    std::string text = eng::format(
        "Supply Crate (%u days)\n\nThe Supply Crate contains various pieces of equipment that users "
        "can use regardless of rank limitations.",
        unsigned(days));
    if (pieces > 0) {
        text += eng::format("\n\nOpened at once: one of %zu pieces of equipment for %s, for %u days, put on "
                            "as it comes; or, %d times in a hundred, one of the crates' %zu guns, yours for good.",
                            pieces, force_name ? force_name : "your force", unsigned(days),
                            crate_gun_chance, supply_crate_weapon_ids().size());
    } else {
        text += "\n\n";
        text += force_name ? force_name : "Your force";
        text += " cannot use the Supply Crate. Please purchase another character before you purchase a "
                "Supply Crate.";
    }
    return text;
}

std::string bag_details_text(const ShopCapsule& bag)
{
    return bag.name + "\n\nBought, it waits in your inventory's Gift tab; opened, it holds one of these:" +
           bag_contents_text(bag);
}

void item_shop(App& app)
{
    // 3011, 3013 and 4013 repeat price_node, text_node and picture_node by number, so a change to
    // those constants must be made here as well.
    static constexpr int32_t drawn_here[] = {3011, 3012, 3013, 4013, 17};
    shop_frame(app, item_frame, drawn_here, [&](const ui::PageHolder& page) {
        UiState& u = *app.ui;
        category_row(app);
        if (u.shop_kind != 3) return; // gone to the capsule machine
        // Read after category_row, so it already holds a category pressed in this frame.
        switch (u.item_shop_category) {
        case item_shop_sprays: sprays(app, page); break;
        case item_shop_horror: horror_items(app, page); break;
        case item_shop_crates: supply_crates(app, page); break;
        case item_shop_bags: duffle_bags(app, page); break;
        default: game_items(app, page); break;
        }
        // Comes after the category has drawn, so the cleared pick shows on the next frame. Game
        // items and sprays are then left with no pick, while horror items, crates and bags return
        // to their first card.
        if (ui::node_button(page, put_back_node, true, nullptr, "Put it back")) u.inventory_card = -1;
    });
}

} // namespace tln
