// The weapon card of the weapon shop and the weapon inventory.
#include <algorithm>
#include <optional>

#include "client/app.h"
#include "client/art.h"
#include "eng/text.h"
#include "game/rules/forces.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "ui/kit/toasts.h"
#include "ui/social/card_faces.h"
#include "ui/social/shop_cards.h"

namespace tln {

namespace cards {

namespace {

// These choose the layout in stats_text and must match the numbers the catalog puts in
// `weapon_class`.
constexpr uint8_t class_melee = 6, class_throwing = 7;

// Each layout shows only the figures that matter for its class. Distances are divided by 100 to
// give metres, so a melee_range of 150 reads "1.5 m"; a move_speed of 0.95 reads "95%".
std::string stats_text(const WeaponInfo& w)
{
    if (w.weapon_class == class_melee)
        return eng::format("%s\nDamage %.0f   Reach %.1f m", w.name.c_str(), double(w.damage),
                           double(w.melee_range) / 100.0);
    if (w.weapon_class == class_throwing)
        return eng::format("%s\nDamage %.0f   Radius %.1f m   Fuse %.1f s", w.name.c_str(),
                           double(w.damage), double(w.blast_radius) / 100.0, double(w.fuse));
    return eng::format("%s  (%s)\nDamage %.0f   Fire rate %.0f rpm   Magazine %u / %u\nRange %.0f "
                       "m   Mobility %.0f%%",
                       w.name.c_str(), weapon_class_name(w.weapon_class), double(w.damage),
                       double(w.rpm), unsigned(w.magazine), unsigned(w.reserve),
                       double(w.range) / 100.0, double(w.move_speed) * 100.0);
}

// Why the weapon may not be sold back; empty when it may.
const char* unsellable_reason(const Session& session, const WeaponInfo& weapon, bool owned,
                              bool rented)
{
    // The first reason that applies is the one shown, so the order is part of the behaviour. The
    // result is never null: callers test its first character.
    if (!owned) return "You do not own it";
    if (weapon.special || weapon.price == 0 || is_default_weapon(weapon.id))
        return "It was issued to you: it cannot be sold";
    if (rented) return "A rented gun cannot be sold";
    // Only primaries and sidearms are protected this way; the last melee or throwing weapon may be
    // sold.
    if (weapon.slot == slot_primary || weapon.slot == slot_secondary) {
        const bool another = std::any_of(
            session.owned_weapons.begin(), session.owned_weapons.end(), [&](uint16_t other) {
                // The weapon itself does not count as its own replacement, nor does an id the
                // catalog does not know.
                const WeaponInfo* w = other != weapon.id ? weapon_by_id(other) : nullptr;
                return w && w->slot == weapon.slot;
            });
        if (!another)
            return weapon.slot == slot_primary ? "Your last primary weapon: you must keep one"
                                               : "Your last sidearm: you must keep one";
    }
    return "";
}

} // namespace

// Decides everything the card shows and which buttons work, without drawing or changing anything;
// weapon_card draws the result and acts on the click.
CardFace weapon_face(const App& app, const WeaponInfo& weapon, bool in_shop)
{
    const Session& session = app.session;
    const bool owned = session.owns_item(weapon.id);
    // -1 stands for owned for good, so an owned weapon is exactly one of for_good and rented. The
    // 0 used for a weapon not owned is never read as a time, since both flags also test `owned`.
    const int64_t left = owned ? session.item_time_left(weapon.id, app.frame_time) : 0;
    const bool for_good = owned && left == -1;
    const bool rented = owned && left != -1;
    const auto& kit = session.profile.loadout.weapons;
    // Without the first test, a weapon whose id equals the empty marker would count as equipped
    // whenever the kit has a free place.
    const bool equipped = weapon.id != Loadout::empty &&
                          std::find(kit.begin(), kit.end(), weapon.id) != kit.end();
    const WareListing listing = session.shop_config().ware_offers(shop_weapon, weapon.id);
    const bool offered = listing.on_sale && !listing.offers.empty();
    const bool wears = owned && !in_shop && weapon_is_sellable(weapon);

    CardFace face;
    face.name = weapon.name;
    // The first match wins. In the inventory the time left on a rental comes before anything about
    // price; in the shop the same weapon shows its price here and its time in the label.
    if (!in_shop && rented) {
        face.state = {time_text(left), time_colour(left)};
    } else if (weapon.special) {
        face.state = {"ADMIN", colour_alarm};
    } else if (weapon.price == 0) {
        face.state = {"ISSUED", colour_text};
    } else if (!listing.on_sale) {
        face.state = {"NOT ON SALE", colour_grey};
    } else if (const std::optional<ShopOffer> offer = cheapest_offer(listing)) {
        face.state = {offer_price_line(shop_weapon, weapon.id, *offer), colour_text};
    }

    // Being in the kit outranks ownership, so an equipped rental reads "EQUIPPED" and, in the
    // inventory, its time is still on the state line.
    if (equipped)
        face.label = {"EQUIPPED", colour_in_use};
    else if (for_good)
        face.label = {"OWNED", colour_owned};
    else if (rented)
        face.label = {in_shop ? time_text(left) : "RENTED", time_colour(left), 10};
    face.label_on_state_line = !in_shop;
    // Set only for weapons that wear; weapon_card reads a condition of 0 or more as a sign to
    // leave more room below the picture.
    if (wears) face.condition = session.weapon_condition(weapon.id);

    // Reserves four ids a weapon so that no two cards share one: weapon 25 has 100 to 103.
    const int id = 4 * int(weapon.id);
    if (in_shop) {
        // Owning for good is tested first, so that weapon gets this explanation for its disabled
        // button even when it is also off sale.
        const char* help = for_good            ? "You own it for good"
                           : !listing.on_sale  ? "Not on sale"
                           : rented            ? "Rent it for longer, or buy it for good"
                                               : "Rent it or buy it";
        face.buttons.push_back({2, id, "buy_1", offered && !for_good, help, weapon_buy});
        std::string view = stats_text(weapon);
        if (offered) {
            view += '\n';
            view += offer_list_text(shop_weapon, weapon.id, listing);
        }
        face.buttons.push_back({1, id + 1, "view_1", true, view, weapon_view});
        return face;
    }

    // Only throwing weapons can be taken out. Any other equipped weapon has a disabled button and
    // leaves the kit when another takes its place.
    if (equipped && weapon.slot == slot_throwing)
        face.buttons.push_back({3, id, "using_1", true, "In your kit: take it out", weapon_kit_out});
    else if (equipped)
        face.buttons.push_back({3, id, "using_1", false, "In your kit", weapon_kit_in});
    else
        face.buttons.push_back({3, id, "using_1", owned, "Put it in your kit", weapon_kit_in});
    if (wears) {
        // A condition of 80 enables the button and reads "80% left"; at 100 it stays visible but
        // disabled, with the reason as its text.
        const bool worn = face.condition < 100;
        face.buttons.push_back(
            {2, id + 2, "repair_1", worn,
             worn ? eng::format("Mend it: %d%% left, SP %s to make it whole", face.condition,
                                eng::group_thousands(session.repair_price(weapon.id)).c_str())
                  : std::string("It needs no mending"),
             weapon_mend});
    }
    // One string drives both the button's state and its text, so a disabled sell button always
    // says why.
    const char* reason = unsellable_reason(session, weapon, owned, rented);
    face.buttons.push_back(
        {1, id + 3, "sell_1", !*reason,
         *reason ? std::string(reason)
                 : eng::format("Sell it back for SP %s",
                               eng::group_thousands(session.item_price(shop_weapon, weapon.id)).c_str()),
         weapon_sell});
    return face;
}

} // namespace cards

namespace {

constexpr int kit_sound = 3;

// Edits a copy of the kit and hands it to the session whole, for the force in use.
void put_in_kit(App& app, const WeaponInfo& weapon)
{
    Session& session = app.session;
    Loadout kit = session.profile.loadout;
    const size_t place = size_t(kit.slot_of(weapon.id));
    // A place the catalog cannot name held nothing worth naming.
    const WeaponInfo* replaced = nullptr;
    // Looked up before the place is overwritten, as the old id is gone afterwards. Only throwing
    // weapons name what they replaced; other slots get the plain message.
    if (weapon.slot == slot_throwing && kit.weapons[place] != Loadout::empty)
        replaced = weapon_by_id(kit.weapons[place]);
    kit.weapons[place] = weapon.id;
    session.set_loadout(session.profile.force, kit);
    app.sound_bank.play_menu(kit_sound);
    if (replaced && replaced->id != weapon.id)
        ui::toast(ui::ToastSuccess, "%s equipped in place of the %s.", weapon.name.c_str(),
                  replaced->name.c_str());
    else
        ui::toast(ui::ToastSuccess, "%s equipped as your %s weapon.", weapon.name.c_str(),
                  weapon_slot_name(weapon.slot));
}

// The other throwing weapons close up behind the one taken out.
void take_out_of_kit(App& app, const WeaponInfo& weapon)
{
    Session& session = app.session;
    Loadout kit = session.profile.loadout;
    // Places 3 to 5 hold the throwing weapons. With A, B, C there, taking out B keeps A and C, and
    // the second loop writes A, C, empty.
    uint16_t kept[3];
    size_t n = 0;
    for (size_t i = 3; i < 6; ++i)
        if (kit.weapons[i] != Loadout::empty && kit.weapons[i] != weapon.id)
            kept[n++] = kit.weapons[i];
    for (size_t i = 0; i < 3; ++i) kit.weapons[3 + i] = i < n ? kept[i] : Loadout::empty;
    session.set_loadout(session.profile.force, kit);
    app.sound_bank.play_menu(kit_sound);
    ui::toast(ui::ToastSuccess, "%s taken out of your kit.", weapon.name.c_str());
}

// Only fills in the fields the deal dialog reads: mode 0 mends, mode 1 sells. Nothing is paid or
// sold at this point.
void open_deal(UiState& ui, uint16_t id, uint32_t mode)
{
    ui.sell_ware_id = id;
    ui.sell_ware_kind = shop_weapon;
    ui.sell_mode = mode;
}

} // namespace

// The face is built first because its condition sets the picture's lower edge: 43 units above the
// cell's bottom with a condition, 30 without. A click changes the session after that, so the card
// shows the result from the next frame on.
void weapon_card(App& app, const ui::Card& cell, const WeaponInfo& weapon, bool in_shop)
{
    const cards::CardFace face = cards::weapon_face(app, weapon, in_shop);
    cards::draw_picture(load_weapon_category_art(app, weapon), cell.left + 10, cell.top + 42,
                        cell.right - 10, cell.bottom - (face.condition >= 0 ? 43 : 30));
    switch (cards::draw_face(cell, face)) {
    case cards::weapon_buy: open_buy_dialog(*app.ui, shop_weapon, weapon.id); break;
    case cards::weapon_kit_in: put_in_kit(app, weapon); break;
    case cards::weapon_kit_out: take_out_of_kit(app, weapon); break;
    case cards::weapon_mend: open_deal(*app.ui, weapon.id, 0); break;
    case cards::weapon_sell: open_deal(*app.ui, weapon.id, 1); break;
    // Viewing ends here too: its text is already on the button, so there is nothing to do.
    default: break;
    }
}

} // namespace tln
