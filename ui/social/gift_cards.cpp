// The item shop's one-press cards (duffle bags, horror items, supply
// crates), the spray card of the item shop and the spray tab, and the Gift
// tab's card for a gift, a bag or the reward boxes of a kind.
#include <imgui.h>

#include <algorithm>
#include <optional>

#include "Game/Render/model_stage.h"
#include "client/app.h"
#include "client/art.h"
#include "eng/text.h"
#include "game/rules/boxes.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "ui/kit/images.h"
#include "ui/social/card_faces.h"
#include "ui/social/shop_cards.h"

namespace tln {

namespace {

constexpr int lobby_library = 3, menu_library = 4;
// Bags and horror items share this limit: with 98 held the buy button can still be on, with 99 it
// goes off.
constexpr uint32_t most_held = 99;
constexpr const char* spray_help =
    "Your mark on the wall in front of you: once a life, close enough to touch it, with the Spray "
    "key (T). Everyone in the match sees it.";

struct Crate {
    uint16_t days;
    uint32_t price;
    const char* picture;
};
// A crate's place here is its card's cell index and sets its button id, 42000 or 42002. The price
// serves the card's text and the SP check; the purchase request carries the days alone.
constexpr Crate crates[2] = {{7, 12000, "supplycrate_001_7d_lb.bmp"},
                             {30, 30000, "supplycrate_001_30d_lb.bmp"}};

uint32_t bags_held(const Session& session, uint16_t id)
{
    for (const proto::TimedEntry& entry : session.inventory_last)
        if (entry.id == id) return entry.value;
    return 0;
}

// Points into the session's own list, so do not keep the result over a change to the gifts. Null
// once the gift is no longer listed.
const proto::Gift* find_gift(const Session& session, uint32_t id)
{
    for (const proto::Gift& gift : session.gifts)
        if (gift.id == id) return &gift;
    return nullptr;
}

cards::FaceText held_text(uint32_t held)
{
    return {eng::format("YOU HAVE %u", held), held > 0 ? cards::colour_in_use : cards::colour_grey,
            10};
}

std::string price_text(uint32_t price)
{
    return eng::format("SP %s", eng::group_thousands(price).c_str());
}

} // namespace

// Folds kind and id into one number for gift_pick. A box keeps its id, gift 500 becomes 1500 and
// bag 7 becomes 1000007; the ranges stay apart while box ids are below 1000 and gift ids below
// 999000.
int32_t gift_key(const GiftEntry& entry)
{
    switch (entry.kind) {
    case GiftEntry::gift: return int32_t(1000u + entry.id);
    case GiftEntry::bag: return int32_t(1000000u + entry.id);
    default: return int32_t(entry.id);
    }
}

// Gives an empty picture for an unknown kind, for an id its table does not know, and for a force
// while there is no model stage.
ui::Picture gift_picture(App& app, uint8_t kind, uint16_t id)
{
    switch (kind) {
    case shop_weapon:
        if (const WeaponInfo* weapon = weapon_by_id(id)) return load_weapon_category_art(app, *weapon);
        break;
    case shop_force:
        // The catalog reads a force id's low byte only; a wider id names none.
        if (id <= 0xFF && force_by_id(id) && app.model_stage)
            return stage_picture(app.model_stage->force_picture(id));
        break;
    case shop_item:
        if (const ItemInfo* item = item_by_id(id); item && item->picture && *item->picture)
            return ui::image(app.sheets, lobby_library, item->picture);
        break;
    case shop_spray:
        if (const SprayInfo* spray = spray_by_id(id)) return spray_picture(app, *spray);
        break;
    default: break;
    }
    return {};
}

namespace cards {

// Works out the card without drawing it; duffle_bag_card draws it and acts on the press. The
// button's last value, 0, is its action, so the caller tests draw_face for 0 or more.
CardFace duffle_bag_face(const App& app, const ShopCapsule& bag, int index)
{
    const Session& session = app.session;
    const uint32_t held = bags_held(session, bag.id);
    CardFace face;
    face.name = bag.name;
    face.state = {price_text(bag.price), colour_text};
    face.label = held_text(held);
    face.label_right = 110;
    const bool afford = session.sp >= bag.price;
    // The index spaces the ids by two: cell 3 gets 43006. When SP is short and the bags are full
    // as well, the hover text names the SP.
    face.buttons.push_back({1, 43000 + 2 * index, "buy_1", afford && held < most_held,
                            afford && held < most_held
                                ? "Buy one: it goes to your inventory's Gift tab"
                                : !afford ? "Not enough SP"
                                          : "You can keep no more",
                            0});
    return face;
}

CardFace horror_item_face(const App& app, int index)
{
    // Must come before horror_items is indexed. The face returned has no buttons, which
    // horror_item_card takes as the sign to draw nothing.
    if (index < 0 || index >= horror_item_count) return {};
    const Session& session = app.session;
    const HorrorItemInfo& info = horror_item_info(uint32_t(index));
    const uint32_t held = session.horror_items[index];
    CardFace face;
    face.name = info.name;
    face.state = {price_text(info.price), colour_text};
    face.side = info.side == 1 ? FaceText{"An undead's", colour_short, 10}
                               : FaceText{"A human's", colour_owned, 10};
    face.label = held_text(held);
    face.label_right = 106;
    const bool room = held < most_held, afford = session.sp >= info.price;
    // Here the full stock is named before the missing SP, the other way round from the duffle
    // bags.
    face.buttons.push_back({1, 41000 + 2 * index, "buy_1", room && afford,
                            room && afford ? "Buy one"
                            : !room        ? "You can carry no more"
                                           : "Not enough SP",
                            0});
    return face;
}

CardFace supply_crate_face(const App& app, int index, size_t force_parts)
{
    if (index < 0 || index >= int(std::size(crates))) return {};
    const Crate& crate = crates[index];
    CardFace face;
    face.name = eng::format("Supply Crate (%u days)", unsigned(crate.days));
    face.state = {price_text(crate.price), colour_text};
    const bool usable = force_parts > 0, afford = app.session.sp >= crate.price;
    face.buttons.push_back({1, 42000 + 2 * index, "buy_1", usable && afford,
                            !usable   ? "Your force cannot use the Supply Crate"
                            : !afford ? "Not enough SP"
                                      : "Buy it and open it",
                            0});
    return face;
}

// One face for two places: in the shop it offers buying and shows the price, on the spray tab it
// offers carrying and shows the time left.
CardFace spray_face(const App& app, const SprayInfo& spray, bool in_shop)
{
    const Session& session = app.session;
    // 0 means not owned, -1 owned for good, and other values are the time left, which time_text
    // words.
    const int64_t left = session.spray_time_left(spray.id, app.frame_time);
    const bool owned = left != 0, for_good = left == -1;
    // Ownership is tested too, so a spray whose time has run out no longer reads as carried even
    // while the session still has it in carried_spray.
    const bool carried = owned && session.carried_spray == int16_t(spray.id);
    const WareListing listing = session.shop_config().ware_offers(shop_spray, spray.id);

    CardFace face;
    face.name = spray.name ? spray.name : "";
    if (!in_shop) {
        if (owned) face.state = {time_text(left), colour_text};
    } else if (!listing.on_sale) {
        face.state = {"NOT ON SALE", colour_grey};
    } else if (const std::optional<ShopOffer> offer = cheapest_offer(listing)) {
        face.state = {offer_price_line(shop_spray, spray.id, *offer), colour_text};
    }
    // The label holds one text, and being carried wins over the time left.
    if (carried)
        face.label = {"CARRIED", colour_in_use, 11};
    else if (in_shop && owned)
        face.label = {time_text(left), time_colour(left), 10};

    // Four ids a spray, two of them used: spray 5 has 40020 for buy or carry and 40021 for view.
    // Buy and carry can share one because a card shows just one of them. Spray ids up to 249 stay
    // below 41000, where the horror items start.
    const int id = 4 * int(spray.id) + 40000;
    if (in_shop)
        face.buttons.push_back({2, id, "buy_1", !for_good && listing.on_sale,
                                for_good           ? "You own it for good"
                                : listing.on_sale  ? "Buy it"
                                                   : "Not on sale",
                                spray_buy});
    else
        face.buttons.push_back({2, id, "using_1", owned,
                                carried ? "Put it away" : "Carry it into your matches",
                                spray_carry});
    std::string view = face.name;
    view += '\n';
    view += spray_help;
    if (listing.on_sale) {
        view += '\n';
        view += offer_list_text(shop_spray, spray.id, listing);
    }
    // spray_card has no case for this action, so the button serves through its hover text. The
    // text is moved away here and must not be read afterwards.
    face.buttons.push_back({1, id + 1, "view_1", true, std::move(view), spray_view});
    return face;
}

// The entry is looked up again at each call. A gift that is gone gives a face without buttons, and
// gift_card then draws nothing; an unknown bag keeps its card with the button off.
CardFace gift_face(const App& app, const GiftEntry& entry)
{
    const Session& session = app.session;
    CardFace face;
    switch (entry.kind) {
    case GiftEntry::bag: {
        const ShopCapsule* bag = session.duffle_bag_by_id(uint16_t(entry.id));
        face.name = bag ? bag->name : std::string("Duffle Bag");
        face.state = {eng::format("x %u", entry.count), colour_text};
        // The remainder keeps the id within 32000 to 35998: bag 2001 gets 32002, the same as bag
        // 1. The ImGui::PushID in gift_card is what keeps such pairs apart.
        face.buttons.push_back({1, 32000 + 2 * int(entry.id % 2000), "using_1", bag != nullptr,
                                bag ? "Open it" : "The shop no longer knows this bag", 0});
        break;
    }
    case GiftEntry::gift: {
        const proto::Gift* gift = find_gift(session, entry.id);
        if (!gift) break;
        // A kind above 3 is read as 3, here and in gift_card, so name and picture are looked up
        // under the same kind.
        face.name = ware_display_name(std::min<uint8_t>(gift->kind, 3), gift->item);
        // The sender's name came from another player: only what prints.
        const std::string from = eng::clean_text(gift->from, 32);
        face.state = {eng::format("From %s", from.empty() ? "?" : from.c_str()), colour_owned};
        face.label = {"GIFT", colour_in_use, 11};
        face.buttons.push_back({1, 31000 + 2 * int(entry.id % 4000), "using_1", true,
                                "Open the gift: it is yours", 0});
        break;
    }
    case GiftEntry::box: {
        face.name = box_kind_info(entry.id).display_name;
        face.state = {eng::format("x %u", entry.count), colour_text};
        // Off while the session holds a box result, so another box cannot be opened from this card
        // until that result is cleared.
        face.buttons.push_back({2, 30000 + 2 * int(entry.id), "using_1", !session.box_result,
                                "Open it", 0});
        break;
    }
    }
    return face;
}

} // namespace cards

void duffle_bag_card(App& app, const ui::Card& cell, const ShopCapsule& bag)
{
    const cards::CardFace face = cards::duffle_bag_face(app, bag, cell.index);
    cards::draw_picture(ui::image(app.sheets, lobby_library, bag.picture), cell.left + 10,
                        cell.top + 42, cell.right - 10, cell.bottom - 30);
    if (cards::draw_face(cell, face) >= 0) app.session.buy_bag(bag.id, 1);
}

void horror_item_card(App& app, const ui::Card& cell)
{
    const cards::CardFace face = cards::horror_item_face(app, cell.index);
    if (face.buttons.empty()) return;
    cards::draw_picture(ui::image(app.sheets, menu_library, horror_item_info(uint32_t(cell.index)).icon),
                        cell.left + 70, cell.top + 46, cell.right - 70, cell.bottom - 34);
    if (cards::draw_face(cell, face) >= 0) app.session.shop_horror(uint16_t(cell.index), 1);
}

void supply_crate_card(App& app, const ui::Card& cell, size_t force_parts)
{
    const cards::CardFace face = cards::supply_crate_face(app, cell.index, force_parts);
    // Also guards the table: an index outside crates gives a face without buttons, so
    // crates[cell.index] below is reached only with a valid one.
    if (face.buttons.empty()) return;
    cards::draw_picture(ui::image(app.sheets, lobby_library, crates[cell.index].picture),
                        cell.left + 10, cell.top + 42, cell.right - 10, cell.bottom - 30);
    if (cards::draw_face(cell, face) >= 0) app.session.buy_crate(crates[cell.index].days);
}

void spray_card(App& app, const ui::Card& cell, const SprayInfo& spray, bool in_shop)
{
    const cards::CardFace face = cards::spray_face(app, spray, in_shop);
    cards::draw_picture(spray_picture(app, spray), cell.left + 30, cell.top + 42, cell.right - 30,
                        cell.bottom - 30);
    switch (cards::draw_face(cell, face)) {
    case cards::spray_buy: open_buy_dialog(*app.ui, shop_spray, spray.id); break;
    case cards::spray_carry:
        // Spray 0 stands for carrying none: pressing the carried spray sends 0, pressing another
        // sends that one's id.
        app.session.set_spray(app.session.carried_spray == int16_t(spray.id) ? 0 : spray.id);
        break;
    default: break;
    }
}

void gift_card(App& app, const ui::Card& cell, const GiftEntry& entry)
{
    const cards::CardFace face = cards::gift_face(app, entry);
    if (face.buttons.empty()) return;
    ui::Picture picture;
    switch (entry.kind) {
    case GiftEntry::bag: {
        const ShopCapsule* bag = app.session.duffle_bag_by_id(uint16_t(entry.id));
        // A bag the shop no longer lists, or one without a picture, falls back to a fixed picture.
        picture = ui::image(app.sheets, lobby_library,
                            bag && !bag->picture.empty() ? bag->picture : "dufflebag_a_lb.bmp");
        break;
    }
    case GiftEntry::gift:
        if (const proto::Gift* gift = find_gift(app.session, entry.id))
            picture = gift_picture(app, std::min<uint8_t>(gift->kind, 3), gift->item);
        break;
    case GiftEntry::box:
        picture = ui::image(app.sheets, lobby_library, box_kind_info(entry.id).picture);
        break;
    }
    cards::draw_picture(picture, cell.left + 10, cell.top + 42, cell.right - 10, cell.bottom - 30);
    // A gift's and a bag's button ids fold their ids and may meet in one
    // grid (gift 500 and bag 0): the cell keeps them apart.
    ImGui::PushID(cell.index);
    const bool pressed = cards::draw_face(cell, face) >= 0;
    ImGui::PopID();
    if (!pressed) return;
    UiState& ui = *app.ui;
    // Noted before the request goes out, so the pick already names this card when the answer
    // arrives.
    ui.gift_pick = gift_key(entry);
    switch (entry.kind) {
    case GiftEntry::bag: app.session.open_bag(uint16_t(entry.id)); break;
    case GiftEntry::gift: app.session.open_gift(int32_t(entry.id)); break;
    case GiftEntry::box:
        ui.box_opened_at = -1.0;
        app.session.open_box(uint8_t(entry.id));
        break;
    }
}

} // namespace tln
