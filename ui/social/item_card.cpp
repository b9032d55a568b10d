// The item card: a character part or a game item, in the character shop,
// the item shop and the inventory.
#include "client/app.h"
#include "client/art.h"
#include "eng/text.h"
#include "game/rules/items.h"
#include "game/rules/ranks.h"
#include "game/rules/shop.h"
#include "ui/kit/images.h"
#include "ui/social/card_faces.h"
#include "ui/social/shop_cards.h"

namespace tln {

namespace {

constexpr int lobby_library = 3;

// The kinds of game item whose effect asks for a choice or a confirmation.
bool asks_to_use(uint8_t kind)
{
    // item_face enables the Use button of a usable item only for these kinds; the others get a
    // disabled button whose tip says that they work by themselves.
    return kind == 5 || kind == 6 || kind == 7 || (kind >= 11 && kind <= 14);
}

// True for an item counted in uses rather than time, not for one that has run out: it is usable
// and its first offer lasts 0 days. item_state_text then reads the entry's value as the number
// left.
bool used_up(const ItemInfo& item)
{
    return item.usable == 1 && item.offers[0].days == 0;
}

// A stat triple is {cap, low, high}; high 0 is none.
bool has(const float (&stat)[3])
{
    return stat[2] != 0;
}

// One number when low and high agree, else a range: low 10 and high 10 give "10%", low 5 and high
// 7.5 give "5-7.5%". The cap is not shown.
std::string percent_text(const float (&stat)[3])
{
    if (stat[1] == stat[2]) return eng::format("%g%%", double(stat[2]));
    return eng::format("%g-%g%%", double(stat[1]), double(stat[2]));
}

} // namespace

std::string item_state_text(const App& app, const ItemInfo& item)
{
    const proto::TimedEntry* entry = app.session.find_item_time(item.id);
    if (!entry) return "";
    if (used_up(item)) return eng::format("%u to use", unsigned(entry->value));
    return cards::time_text(app.session.timed_item_left(item.id, app.frame_time));
}

// Gives only the first effect found, so the order of the tests is the order of importance on the
// card: an item with both upper defense and speed shows the defense. item_effects_text lists them
// all.
std::string item_effect_line(const ItemInfo& item)
{
    if (item.usable != 0) return "";
    if (has(item.upper_defense)) return "Upper " + percent_text(item.upper_defense);
    if (has(item.lower_defense)) return "Legs " + percent_text(item.lower_defense);
    if (has(item.head_defense)) return "Head " + percent_text(item.head_defense);
    if (has(item.special_point)) return "SP +" + percent_text(item.special_point);
    if (item.speed != 0) return eng::format("Speed %+.1f", double(item.speed));
    return "";
}

std::string item_effects_text(const ItemInfo& item)
{
    if (item.usable != 0) return "";
    std::string text;
    // Puts the line break before each part but the first, so the text neither starts nor ends with
    // one, whichever effects are present.
    const auto line = [&](const std::string& part) {
        if (!text.empty()) text += '\n';
        text += part;
    };
    if (item.speed != 0) line(eng::format("Moving speed %+.1f", double(item.speed)));
    if (has(item.special_point)) line("Special point +" + percent_text(item.special_point));
    if (has(item.head_defense)) line("Avoid headshot " + percent_text(item.head_defense));
    if (has(item.upper_defense)) line("Upper defense " + percent_text(item.upper_defense));
    if (has(item.lower_defense)) line("Legs defense " + percent_text(item.lower_defense));
    if (item.clan_point != 0) line(eng::format("Clan point +%d", int(item.clan_point)));
    if (item.fall_percent != 0) line(eng::format("Falling damage %d%%", int(item.fall_percent)));
    if (item.min_rank > 0) line(std::string("Needs the rank of ") + rank_name(item.min_rank));
    return text;
}

namespace cards {

// Decides all that the card says and which buttons it has, without drawing or changing anything;
// item_card draws the result and carries out the action pressed.
CardFace item_face(const App& app, const ItemInfo& item, bool in_shop)
{
    const Session& session = app.session;
    const bool part = item.usable == 0;
    const bool owned = session.find_item_time(item.id) != nullptr;
    const bool worn = part && session.wears_item(item.id);
    const WareListing listing = session.shop_config().ware_offers(shop_item, item.id);
    const std::string state = item_state_text(app, item);

    CardFace face;
    // The name may be null, and a std::string must not be built from a null pointer.
    face.name = item.name ? item.name : "";
    if (!in_shop)
        face.state = {state, colour_text};
    else if (!listing.offers.empty())
        face.state = {offer_price_line(shop_item, item.id, listing.offers[0]), colour_text};
    face.side = {item_effect_line(item), colour_owned, 10};
    // Worn wins over owned. In the shop the state line is taken by the price, so the label carries
    // the time or uses left; in the inventory the state line has them and the label says OWNED.
    if (worn)
        face.label = {"WORN", colour_in_use, 11};
    else if (owned)
        face.label = {in_shop ? state : std::string("OWNED"), colour_owned, 10};

    // Four ids are set apart for each item so that its buttons never share one with a neighbour's:
    // item 10 has 20040, with View at 20041 and Sell at 20042, and item 11 starts at 20044.
    const int id = 4 * int(item.id) + 20000;
    if (in_shop) {
        const bool rank_ok = item.min_rank <= 0 || rank_for_xp(session.xp) >= item.min_rank;
        // The first reason that applies is the one shown. Too little SP changes only this tip; the
        // button's enabled flag depends on the listing and the rank.
        const char* help = !listing.on_sale ? "Not on sale"
                           : !rank_ok       ? "Your rank is too low"
                           : !listing.offers.empty() && session.sp < listing.offers[0].price
                               ? "Not enough SP"
                               : "Buy it";
        face.buttons.push_back(
            {2, id, "buy_1", listing.on_sale && !listing.offers.empty() && rank_ok, help, item_buy});
    } else if (!part) {
        const bool asks = asks_to_use(item.function);
        face.buttons.push_back(
            {2, id, "using_1", asks && owned,
             asks ? "Use it" : "It works by itself, from the moment it was bought", item_use});
    } else {
        face.buttons.push_back(
            {2, id, "using_1", owned, worn ? "Take it off" : "Wear it", item_wear});
        // Selling back is offered only when the time left is exactly -1; an owned item with any
        // other value gets no Sell button.
        if (owned && session.timed_item_left(item.id, app.frame_time) == -1)
            face.buttons.push_back(
                {3, id + 2, "sell_1", true,
                 eng::format("Sell it back for SP %s",
                             eng::group_thousands(session.item_price(shop_item, item.id)).c_str()),
                 item_sell});
    }

    // The whole description travels as the View button's help text. Pressing that button does
    // nothing further, as item_card has no case for item_view.
    std::string view = face.name;
    view += '\n';
    view += item.description ? item.description : "";
    if (const std::string effects = item_effects_text(item); !effects.empty()) {
        view += "\n\n";
        view += effects;
    }
    if (listing.on_sale) {
        view += '\n';
        view += offer_list_text(shop_item, item.id, listing);
    }
    face.buttons.push_back({1, id + 1, "view_1", true, std::move(view), item_view});
    return face;
}

} // namespace cards

namespace {

void open_use_dialog(App& app, const ItemInfo& item)
{
    UiState& ui = *app.ui;
    const proto::Profile& profile = app.session.profile;
    ui.use_item_id = item.id;
    // Kind 11 starts with the player's present code name in the text; for other kinds it is
    // emptied, so nothing typed for an earlier item is carried over.
    ui.use_item_name = item.function == 11 ? app.session.code_name : std::string();
    // The choice starts from what the profile has now, so the dialog opens on the present setting:
    // a fake rank of 12 gives 12, while 255, none worn, gives 5.
    switch (item.function) {
    case 5: ui.use_item_choice = profile.name_colour; break;
    case 6: ui.use_item_choice = profile.clan_colour; break;
    // No fake mark worn: the dialog starts from the first mark it offers.
    case 7: ui.use_item_choice = profile.fake_rank == 255 ? 5u : profile.fake_rank; break;
    default: ui.use_item_choice = 0; break;
    }
}

} // namespace

void item_card(App& app, const ui::Card& cell, const ItemInfo& item, bool in_shop)
{
    const cards::CardFace face = cards::item_face(app, item, in_shop);
    if (item.picture && *item.picture)
        cards::draw_picture(ui::image(app.sheets, lobby_library, item.picture), cell.left + 10,
                            cell.top + 42, cell.right - 10, cell.bottom - 30);
    // Wearing is asked of the session at once. Buying, using and selling only fill in the UI state
    // here, so a press on the card alone spends or sells nothing.
    switch (cards::draw_face(cell, face)) {
    case cards::item_buy: open_buy_dialog(*app.ui, shop_item, item.id); break;
    case cards::item_use: open_use_dialog(app, item); break;
    case cards::item_wear: app.session.equip_item(item.id); break;
    case cards::item_sell:
        app.ui->sell_ware_id = item.id;
        app.ui->sell_ware_kind = shop_item;
        app.ui->sell_mode = 1;
        break;
    default: break;
    }
}

} // namespace tln
