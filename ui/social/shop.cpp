/*
 * Draws the weapon and character pages of the shop and chooses by shop_kind which page runs in a
 * frame. Both pages go through shop_frame, which draws the common surroundings and calls back for
 * the content. What is picked lives in UiState as ids, so a click carries over to the next frame
 * and to the dialogs. The offer functions turn a pick into a price and an enabled or disabled
 * button, and shop_page draws an open dialog after the page has run.
 */
#include "ui/social/shop.h"

#include <imgui.h>

#include <optional>
#include <string_view>

#include "client/app.h"
#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/cards.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/nodes.h"
#include "ui/kit/classic/space.h"
#include "ui/menus/furniture.h"
#include "ui/social/shop/capsules.h"
#include "ui/social/shop/dialogs.h"
#include "ui/social/shop/inventory.h"
#include "ui/social/shop/item_shop.h"
#include "ui/social/shop_cards.h"
#include "ui/social/shop_helpers.h"

namespace tln {

namespace {

constexpr uint32_t bright = 0xffe8ecec;
constexpr uint32_t grey = 0xff7a8080;

constexpr ShopFrame weapon_frame = {"PageWPShop", "##page_wpshop", 1, 2009, 2010, 2008, "Weapon Shop"};
constexpr ShopFrame character_frame = {"PageCharShop", "##page_charshop", 0, 1009, 1010, 1008,
                                       "Character Shop"};

// Tabs 0 and 2 take two weapon classes each. The default also catches a negative tab, which
// therefore lists the same as tab 5.
bool weapon_class_fits(int weapon_class, int tab)
{
    switch (tab) {
    case 0: return weapon_class == 0 || weapon_class == 1;
    case 1: return weapon_class == 2;
    case 2: return weapon_class == 3 || weapon_class == 4;
    case 3: return weapon_class == 5;
    case 4: return weapon_class == 6;
    default: return weapon_class == 7;
    }
}

// Price and join button for a force. The character shop uses it on its first tab and also on a
// part tab with no part picked, so the price node is filled in both cases. A negative or unknown
// force gets price 0 and a disabled button from force_offer.
void force_block(App& app, const ui::PageHolder& page, int force)
{
    const BuyOffer offer = force_offer(app.session, force, app.frame_time);
    ui::node_text(page, 1012, price_text(offer.price), bright, 0, false);
    if (ui::node_button(page, 1001, offer.may_buy, nullptr, "Join this force"))
        open_buy_dialog(*app.ui, shop_force, uint16_t(force));
}

} // namespace

void shop_empty_message(const char* text)
{
    ui::classic_text(text, grey, 1, false, 359, 240, 996, 270, 12);
}

void shop_frame(App& app, const ShopFrame& frame, std::span<const int32_t> drawn_here,
                const std::function<void(const ui::PageHolder&)>& content)
{
    const ui::PageHolder& page = page_layout(app, frame.layout);
    // Stays page_none when the page does not begin, so page_command below has no command from the
    // bar to run.
    int command = page_none;
    if (ui::begin_classic_page(frame.window)) {
        command = draw_common_bar(app, frame.tab);
        ui::draw_page(page, drawn_here);
        content(page);
        draw_wallet(app, page, frame.sp_node, frame.coins_node);
        if (ui::node_button(page, frame.back_node, true, nullptr, "Back")) leave_shop(app);
        draw_status_line(app, frame.title);
    }
    // Called whether or not the page began, unlike the modals of the shop, which are ended only
    // after a successful begin.
    ui::end_classic_page();
    page_command(app, command);
}

std::vector<const WeaponInfo*> weapon_shop_list(const Session& session, int tab)
{
    const ShopConfig& shop = session.shop_config();
    std::vector<const WeaponInfo*> list;
    for (const WeaponInfo* w : weapons_with_packs()) {
        if (!w || !weapon_class_fits(w->weapon_class, tab)) continue;
        // A sold weapon also needs its listing to be on sale. A special one needs no listing, only
        // ownership, so it can stand in the grid while weapon_offer has nothing to sell for it.
        if ((w->sold && shop.ware_offers(shop_weapon, w->id).on_sale) ||
            (w->special && session.owns_item(w->id)))
            list.push_back(w);
    }
    return list;
}

int step_force(const std::vector<const ForceInfo*>& forces, int shown, int direction)
{
    const int count = int(forces.size());
    if (count == 0) return -1;
    int at = 0;
    for (int i = 0; i < count; ++i)
        if (forces[size_t(i)]->id == shown) {
            at = i;
            break;
        }
    // direction % count lies between -count and count, so adding count keeps the index from going
    // negative. With 4 forces, the first one shown and direction -1, (-1 + 4 + 0) % 4 is 3, the
    // last force.
    return forces[size_t(((direction % count) + count + at) % count)]->id;
}

BuyOffer weapon_offer(const Session& session, const WeaponInfo* weapon, double now)
{
    if (!weapon) return {};
    const WareListing listing = session.shop_config().ware_offers(shop_weapon, weapon->id);
    // A time left of -1 marks a weapon held for good. A rented one does not count here and keeps
    // its offer, since renting again extends it.
    const bool for_good = session.owns_item(weapon->id) && session.item_time_left(weapon->id, now) == -1;
    const std::optional<ShopOffer> cheapest = cheapest_offer(listing);
    if (!cheapest || for_good) return {};
    // A listing that is not on sale still shows its cheapest price, but with the button disabled.
    return {cheapest->price, listing.on_sale};
}

BuyOffer force_offer(const Session& session, int force, double now)
{
    // Tested before the casts to uint16_t below, which would turn -1 into 65535 and ask about
    // another force.
    if (force < 0 || !force_by_id(force)) return {};
    const WareListing listing = session.shop_config().ware_offers(shop_force, uint16_t(force));
    const bool for_good = session.force_state(uint16_t(force), now) == -1;
    const std::optional<ShopOffer> cheapest = cheapest_offer(listing);
    if (!cheapest || for_good) return {};
    return {cheapest->price, listing.on_sale};
}

// Unlike the two above, this does not look at what the player holds: a part owned for good still
// opens the dialog, where buy_terms refuses the purchase but may allow a gift.
BuyOffer part_offer(const Session& session, const ItemInfo& part)
{
    const WareListing listing = session.shop_config().ware_offers(shop_item, part.id);
    return {listing.offers.empty() ? 0 : listing.offers.front().price, listing.on_sale};
}

void leave_shop(App& app)
{
    UiState& u = *app.ui;
    u.kit_snapshot_taken = false;
    u.shop_force = -1;
    app.go(u.back_screen == Screen::shop ? Screen::channels : u.back_screen);
}

std::string price_text(uint32_t price)
{
    return eng::group_thousands(price);
}

void weapon_shop(App& app)
{
    static constexpr int32_t drawn_here[] = {2016, 2017};
    shop_frame(app, weapon_frame, drawn_here, [&](const ui::PageHolder& page) {
        UiState& u = *app.ui;
        Session& s = app.session;
        // A negative shop_force stands for the player's own force. This page only reads it that
        // way, while the character shop stores the own force in its place.
        const int force = u.shop_force >= 0 ? u.shop_force : s.profile.force;
        const ForceInfo* shown = force_by_id(force);
        // The step is stored after `force` was read, so the preview below still shows the old
        // force and follows in the next frame.
        if (const int d = ui::node_horizbar(page, 2019, shown ? shown->name : "?", true))
            u.shop_force = step_force(forces_with_packs(), force, d);
        draw_ware_preview(app, force, 0, 212);

        static constexpr std::string_view labels[] = {"Rifle",  "Sniper", "Machine Gun",
                                                      "Secondary", "Melee", "Throwing"};
        const int tab = ui::node_tabs(page, 2012, u.weapon_shop_tab, {}, labels);
        if (tab >= 0 && tab != u.weapon_shop_tab) {
            u.weapon_shop_tab = tab;
            app.sound_bank.play_menu(2);
            // The picked card belongs to the old tab's list, so it is dropped with the tab.
            u.shop_card = -1;
        }

        // Built after the tab is settled, so the grid already shows a newly chosen tab and the
        // clicked row indexes this same list.
        const std::vector<const WeaponInfo*> list = weapon_shop_list(s, u.weapon_shop_tab);
        const int clicked = ui::node_card_grid(page, 2013, int(list.size()), picked_index(list, u.shop_card),
                                               [&](const ui::Card& cell) {
                                                   weapon_card(app, cell, *list[size_t(cell.index)], true);
                                               });
        // The pick is kept as an id and not as a row, so it still names the same weapon when the
        // list gains or loses entries.
        if (clicked >= 0 && clicked < int(list.size())) u.shop_card = list[size_t(clicked)]->id;
        if (list.empty()) shop_empty_message("Nothing of this kind is on sale.");

        const WeaponInfo* picked = u.shop_card >= 0 ? weapon_by_id(uint16_t(u.shop_card)) : nullptr;
        // With nothing picked the offer is empty and the button below is disabled, which guards
        // the read of picked->id.
        const BuyOffer offer = weapon_offer(s, picked, app.frame_time);
        ui::node_text(page, 2016, price_text(offer.price), bright, 0, false);
        if (ui::node_button(page, 2001, offer.may_buy, nullptr, "Rent or buy the weapon picked"))
            open_buy_dialog(u, shop_weapon, picked->id);
        // Returns to no weapon picked and, through -1, to the player's own force.
        if (ui::node_button(page, 2002, true, nullptr, "Put it back")) {
            u.shop_card = -1;
            u.shop_force = -1;
        }
    });
}

void character_shop(App& app)
{
    static constexpr int32_t drawn_here[] = {1012, 1013};
    shop_frame(app, character_frame, drawn_here, [&](const ui::PageHolder& page) {
        UiState& u = *app.ui;
        Session& s = app.session;
        if (u.shop_force < 0) u.shop_force = s.profile.force;
        const int picked_force = force_mark_strip(app, page, 1006, u.force_strip_scroll, u.shop_force, false);
        // On this page shop_card holds a force id, not a weapon id. The force card further down
        // counts as selected only while shop_card equals shop_force, so both are set together.
        if (picked_force >= 0) u.shop_force = u.shop_card = picked_force;
        const int force = u.shop_force;
        const ForceInfo* shown = force_by_id(force);

        // On a part tab the preview tries on the picked part. Part 0 means none, as on the first
        // tab.
        const bool part_tab = u.char_shop_tab > 0;
        // The stats sit in the preview's column below the soldier.
        draw_ware_preview(app, force,
                          part_tab && u.inventory_card > 0 ? uint16_t(u.inventory_card) : 0, 188,
                          shown ? force_stats_top - 5 : 734);
        if (shown) {
            const std::vector<uint16_t> worn = worn_parts(s, force);
            draw_force_stats(*shown, sum_part_stats(worn, uint8_t(force)));
        }

        const int tab = ui::node_tabs(page, 1004, u.char_shop_tab);
        if (tab >= 0 && tab != u.char_shop_tab) {
            u.char_shop_tab = tab;
            u.inventory_card = -1;
        }

        if (u.char_shop_tab <= 0) {
            // The grid has a single cell, the force shown, or none when the id is unknown. That is
            // why the cell callback may dereference `shown`.
            const int clicked = ui::node_card_grid(page, 1007, shown ? 1 : 0, u.shop_card == u.shop_force ? 0 : -1,
                                                   [&](const ui::Card& cell) { force_card(app, cell, *shown, true); });
            if (clicked == 0) u.shop_card = u.shop_force;
            force_block(app, page, force);
        } else {
            const std::vector<const ItemInfo*> list = part_list(s, force, u.char_shop_tab, false);
            const int selected = picked_index(list, u.inventory_card);
            const int clicked = ui::node_card_grid(page, 1007, int(list.size()), selected, [&](const ui::Card& cell) {
                item_card(app, cell, *list[size_t(cell.index)], true);
            });
            if (clicked >= 0 && clicked < int(list.size())) u.inventory_card = list[size_t(clicked)]->id;
            if (list.empty()) shop_empty_message("Nothing for this force in this tab.");
            // Looked up again after the click, so the price and the button already belong to the
            // new pick in this frame. It is -1 when the part is not in this force's list, and the
            // force is then offered instead.
            const int now_picked = picked_index(list, u.inventory_card);
            if (now_picked >= 0) {
                const ItemInfo& part = *list[size_t(now_picked)];
                const BuyOffer offer = part_offer(s, part);
                ui::node_text(page, 1012, price_text(offer.price), bright, 0, false);
                if (ui::node_button(page, 1001, offer.may_buy, nullptr, "Buy the part picked"))
                    open_buy_dialog(u, shop_item, part.id);
            } else {
                force_block(app, page, force);
            }
        }
        if (ui::node_button(page, 1002, true, nullptr, "Back to your own")) {
            u.shop_force = s.profile.force;
            u.shop_card = -1;
        }
    });
}

void shop_page(App& app)
{
    if (!ImGui::GetCurrentContext()) return; // drawn only inside a GUI frame
    switch (app.ui->shop_kind) {
    case 0: weapon_shop(app); break;
    case 1: character_shop(app); break;
    case 3: item_shop(app); break;
    case 4: capsule_shop(app); break;
    default: inventory_pages(app); break;
    }
    // One dialog at a time: two modals begun at the same level would take
    // the popup from each other every frame.
    const UiState& u = *app.ui;
    // UINT32_MAX in an id means that its dialog is closed. The tests come after the page has run,
    // so an id it has just set counts in this frame. If several were set, buying comes before
    // using, and using before selling.
    if (u.buy_ware_id != UINT32_MAX)
        buy_dialog(app);
    else if (u.use_item_id != UINT32_MAX)
        use_item_dialog(app);
    else if (u.sell_ware_id != UINT32_MAX)
        deal_dialog(app);
}

} // namespace tln
