// The force card of the character shop and the character inventory.
#include <optional>

#include "Game/Render/model_stage.h"
#include "client/app.h"
#include "client/art.h"
#include "eng/text.h"
#include "game/rules/forces.h"
#include "game/rules/shop.h"
#include "ui/kit/sheets.h"
#include "ui/social/card_faces.h"
#include "ui/social/shop_cards.h"

namespace tln {

namespace cards {

// Works out everything the card shows and which buttons it offers, without drawing or changing
// anything; force_card draws the result and acts on the press.
CardFace force_face(const App& app, const ForceInfo& force, bool in_shop)
{
    const Session& session = app.session;
    // -1 free or owned for good, 0 not owned, else seconds left.
    const int64_t state = session.force_state(force.id, app.frame_time);
    // Owned covers both kinds of possession: -1 is owned and for good, 3600 is owned and rented
    // with an hour left, 0 is none of the three.
    const bool for_good = state == -1, owned = state != 0, rented = state > 0;
    const bool current = session.profile.force == force.id;
    const WareListing listing = session.shop_config().ware_offers(shop_force, force.id);

    CardFace face;
    face.name = force.name ? force.name : "";
    // A free force says so whatever its listing holds. One that is on sale but has no offers gets
    // no state text, since cheapest_offer then has nothing to give.
    if (force.price == 0)
        face.state = {"Free", colour_text};
    else if (!listing.on_sale)
        face.state = {"NOT ON SALE", colour_grey};
    else if (const std::optional<ShopOffer> offer = cheapest_offer(listing))
        face.state = {offer_price_line(shop_force, force.id, *offer), colour_text};

    // The force in use comes first, so a rented one shows its time left in the in-use colour
    // rather than the colour that time_colour would pick.
    if (current)
        face.label = {rented ? time_text(state) : std::string("IN USE"), colour_in_use, 10};
    else if (for_good)
        face.label = {"OWNED", colour_owned, 11};
    else if (rented)
        face.label = {time_text(state), time_colour(state), 10};

    // Each force has a block of four ids, so its three buttons cannot clash with the next force's:
    // force 7 uses 5028, 5029 and 5030, and force 8 starts at 5032.
    const int id = 4 * int(force.id) + 5000;
    if (!for_good && (!owned || listing.on_sale)) {
        const char* help = !listing.on_sale ? "Not on sale"
                           : !owned         ? "Join this force"
                                            : "Keep it longer, or buy it for good";
        face.buttons.push_back(
            {2, id, "buy_1", listing.on_sale && !listing.offers.empty(), help, force_buy});
    } else {
        face.buttons.push_back(
            {2, id, "using_1", !current, current ? "In use" : "Play as this force", force_play});
    }
    // The defence values are fractions shown as percentages: 0.25 reads 25%.
    std::string view = eng::format("%s  (%s)\nSpeed %.2f   Upper armour %.0f%%   Lower armour %.0f%%",
                                   face.name.c_str(), force.nation ? force.nation : "",
                                   double(force.speed), double(force.upper_defense) * 100.0,
                                   double(force.lower_defense) * 100.0);
    if (force.price != 0 && listing.on_sale) {
        view += '\n';
        view += offer_list_text(shop_force, force.id, listing);
    }
    face.buttons.push_back({1, id + 1, "view_1", true, std::move(view), force_view});
    // Selling is offered outside the shop, and not for a free force. A rented one still gets the
    // button, disabled, so that its help can say why.
    if (!in_shop && owned && force.price != 0)
        face.buttons.push_back(
            {3, id + 2, "sell_1", for_good,
             for_good ? eng::format("Leave this force for SP %s",
                                    eng::group_thousands(session.item_price(shop_force, force.id))
                                        .c_str())
                      : std::string("A rented force cannot be sold"),
             force_leave});
    return face;
}

} // namespace cards

// The face is built afresh on each call, so a change made by a press here shows the next time the
// card is drawn.
void force_card(App& app, const ui::Card& cell, const ForceInfo& force, bool in_shop)
{
    const cards::CardFace face = cards::force_face(app, force, in_shop);
    if (app.model_stage)
        cards::draw_picture(stage_picture(app.model_stage->force_picture(force.id)),
                            cell.left + 10, cell.top + 40, cell.right - 10, cell.bottom - 28);
    switch (cards::draw_face(cell, face)) {
    case cards::force_buy: open_buy_dialog(*app.ui, shop_force, force.id); break;
    // Changes the force and passes the profile's present loadout back unchanged.
    case cards::force_play: app.session.set_loadout(force.id, app.session.profile.loadout); break;
    case cards::force_leave:
        // Notes in the menu state which ware is to be sold; nothing is sold at this point.
        app.ui->sell_ware_id = force.id;
        app.ui->sell_ware_kind = shop_force;
        app.ui->sell_mode = 1;
        break;
    default: break;
    }
}

} // namespace tln
