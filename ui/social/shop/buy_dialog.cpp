// The buy and gift dialog: one modal for every kind of ware, which grows
// when the gift box is ticked to make room for the friends list.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "client/app.h"
#include "client/art.h"
#include "client/ui_state.h"
#include "eng/text.h"
#include "game/rules/ranks.h"
#include "game/rules/wares.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/social/shop/dialogs.h"
#include "ui/social/shop_cards.h"

namespace tln {

namespace {

constexpr uint32_t name_colour = 0xff5ae8e0;
constexpr uint32_t grey = 0xff7a8080;
constexpr uint32_t green = 0xff48d060;
constexpr uint32_t balance_grey = 0xffc2c8c8;
constexpr uint32_t balance_red = 0xff4050ec;
constexpr int gift_rank = 15;

// How long the player still holds a ware: -1 is for good, above 0 is time left, and 0 leaves
// nothing to tell. One-use items report 0, so having some neither blocks buying more nor reads as
// a rental. A kind that is not weapon, force or item is looked up as a spray.
int64_t time_held(const App& app, uint8_t kind, uint16_t id)
{
    const Session& s = app.session;
    switch (kind) {
    case shop_weapon: return s.item_time_left(id, app.frame_time);
    case shop_force: return s.force_state(id, app.frame_time);
    case shop_item: return is_one_use_item(id) ? 0 : s.timed_item_left(id, app.frame_time);
    default: return s.spray_time_left(id, app.frame_time);
    }
}

std::string sp_text(uint64_t sp)
{
    return eng::group_thousands(sp);
}

// Clears the id along with the popup, because shop_page calls buy_dialog for as long as the id is
// set.
void close_buy(UiState& u)
{
    u.buy_ware_id = UINT32_MAX;
    ui::close_current_modal();
}

} // namespace

// Forces any stored number into a known kind: with the top bit set it is a weapon, and above
// shop_spray it is capped there. 0xFFFFFFFF gives shop_weapon, 200 gives shop_spray.
uint8_t held_ware_kind(uint32_t kind)
{
    if (int32_t(kind) < 0) return shop_weapon;
    return uint8_t(std::min<uint32_t>(kind, shop_spray));
}

// Fills two lists in step, so one row index serves both: `lines` is what the picker shows, `names`
// is what gift_to stores and is compared with. Entries whose state is not 0 are left out, and
// without a friends list both stay empty.
GiftFriends gift_friends(const App& app)
{
    GiftFriends out;
    if (!app.session.friends) return out;
    for (const FriendEntry& f : app.session.friends->entries) {
        if (f.state != 0) continue;
        out.names.push_back(f.name);
        out.lines.push_back(f.online ? f.name + "   (on duty)" : f.name);
    }
    return out;
}

// Gathers in one place what the dialog shows and what Confirm may do, reading the menu state and
// the session without changing them. A ware outside the catalog comes back with `known` false, on
// which buy_dialog closes itself.
BuyTerms buy_terms(const App& app)
{
    const UiState& u = *app.ui;
    const Session& s = app.session;
    BuyTerms t;
    t.kind = held_ware_kind(u.buy_ware_kind);
    // Tested before the cast, which would turn 65536 into ware 0.
    if (u.buy_ware_id > 0xFFFF) return t;
    t.id = uint16_t(u.buy_ware_id);
    const ShopConfig& shop = s.shop_config();
    t.listing = shop.ware_offers(t.kind, t.id);
    t.known = t.listing.in_catalog;
    if (!t.known) return t;

    const size_t count = t.listing.offers.size();
    // Keeps the picked row inside the offers: with 3 offers a pick of 7 becomes 2, and a negative
    // pick or an empty list becomes 0.
    t.offer = count == 0 || int32_t(u.buy_offer) < 0 ? 0 : std::min<uint32_t>(u.buy_offer, uint32_t(count - 1));
    const uint32_t list_price = count == 0 ? 0 : t.listing.offers[t.offer].price;
    t.held = time_held(app, t.kind, t.id);
    t.counted = t.kind == shop_item && is_one_use_item(t.id);
    t.gifting_allowed = t.listing.giftable && rank_for_xp(s.xp) >= gift_rank;
    // A box left ticked does not count when this ware or the player's rank rules gifts out;
    // buy_dialog then unticks it.
    t.as_gift = u.buy_as_gift && t.gifting_allowed;
    t.price = t.as_gift ? shop.gift_price(list_price) : list_price;

    const bool payable = count != 0 && t.listing.on_sale && s.sp >= t.price;
    if (t.as_gift) {
        const GiftFriends friends = gift_friends(app);
        // The friend is remembered by name and looked up again each time, so one who has dropped
        // off the list can no longer be sent the gift.
        t.friend_chosen = std::find(friends.names.begin(), friends.names.end(), u.gift_to) != friends.names.end();
        t.can_confirm = t.friend_chosen && payable;
        if (!t.can_confirm)
            t.reason = t.friend_chosen ? "Not enough SP" : "Choose the friend who will receive the gift";
    } else {
        // Owning the ware for good stops a purchase, but the gift branch above does not ask about
        // it.
        t.can_confirm = t.held != -1 && payable;
        if (!t.can_confirm) t.reason = t.listing.on_sale ? "Not enough SP" : "Not on sale";
    }
    return t;
}

std::string buy_note(const BuyTerms& t)
{
    if (t.held == -1) return "You own it for good already.";
    if (t.held > 0)
        return "You have it: " + time_left_text(uint32_t(std::min<int64_t>(t.held, 0xFFFFFFFEll))) +
               ". Renting again adds the days to what is left; for good keeps it.";
    if (t.kind == shop_weapon) return "A rented gun goes back when its days run out; what you made of it goes with it.";
    return "";
}

std::string balance_line(uint64_t sp, uint64_t after)
{
    return "You have SP " + sp_text(sp) + "; after it, SP " + sp_text(after);
}

std::string short_line(uint64_t sp, uint64_t price)
{
    return "You have SP " + sp_text(sp) + "; SP " + sp_text(price - sp) + " short";
}

// Three cases: the balance after paying, the amount missing, or an unchanged balance when
// something other than SP is in the way. With SP 500 and a price of 1200 it says 700 short. The
// first subtraction cannot wrap, since can_confirm requires at least the price.
std::string buy_balance_line(const BuyTerms& t, uint64_t sp)
{
    if (t.can_confirm) return balance_line(sp, sp - t.price);
    if (t.price > sp) return short_line(sp, t.price);
    return balance_line(sp, sp);
}

// One frame of the dialog, drawn from the terms taken at its start. The radio buttons, the friend
// picker and the gift box write to the menu state, and their effect on price, size and Confirm
// shows from the next frame.
void buy_dialog(App& app)
{
    UiState& u = *app.ui;
    if (u.buy_ware_id == UINT32_MAX) return;
    const BuyTerms t = buy_terms(app);
    if (!t.known) {
        u.buy_ware_id = UINT32_MAX;
        return;
    }
    // Stored, so that Confirm and the next frame agree with what is shown.
    u.buy_offer = t.offer;
    if (!t.gifting_allowed) u.buy_as_gift = false;

    // A gift makes the window taller in both directions, from 358 to 510. The lower controls are
    // placed from `bottom` and so move with it.
    const float top = t.as_gift ? 150 : 196;
    const float bottom = t.as_gift ? 660 : 554;
    const char* title = t.as_gift ? "SEND GIFT" : t.kind == shop_weapon ? "RENT OR BUY" : "BUY";
    bool open = true;
    if (!ui::begin_classic_modal("Buy", title, &open, 302, top, 722, bottom)) return;
    // The rest is still drawn in this frame so that end_classic_modal is reached. The cleared id
    // keeps the two buttons at the end from being offered.
    if (!open) u.buy_ware_id = UINT32_MAX;

    ui::classic_panel(318, top + 44, 448, top + 174);
    ui::classic_image(gift_picture(app, t.kind, t.id), 0xffffffff, true, 320, top + 46, 446, top + 172);
    ui::classic_text(ware_display_name(t.kind, t.id), name_colour, 0, false, 462, top + 44, 706, top + 64, 12);

    ui::classic_label(t.counted ? "HOW MANY" : "HOW LONG", 462, top + 76, 706);
    for (size_t i = 0; i < t.listing.offers.size(); ++i) {
        const ShopOffer& o = t.listing.offers[i];
        const std::string label = offer_duration_text(t.kind, t.id, o.days) + "   SP " + sp_text(o.price);
        // Offer rows use the identities from 700 up; those from 710 on belong to the dialog's
        // other controls.
        if (ui::classic_radio(700 + int(i), label, i == t.offer, true, nullptr, 468, top + 92 + 24 * float(i)))
            u.buy_offer = uint32_t(i);
    }

    if (t.as_gift) {
        ui::classic_label("TO WHICH FRIEND", 318, top + 190, 706);
        const GiftFriends friends = gift_friends(app);
        if (friends.names.empty()) {
            ui::classic_text("Nobody is on your friends list yet.", grey, 1, false, 318, top + 210, 706,
                             bottom - 132, 12);
        } else {
            int chosen = -1;
            for (size_t i = 0; i < friends.names.size(); ++i)
                if (friends.names[i] == u.gift_to) chosen = int(i);
            bool twice = false;
            const int clicked = ui::classic_picker(713, friends.lines.data(), int(friends.lines.size()), chosen,
                                                   &twice, 318, top + 210, 706, bottom - 132);
            if (clicked >= 0 && size_t(clicked) < friends.names.size()) u.gift_to = friends.names[size_t(clicked)];
        }
    } else {
        const std::string note = buy_note(t);
        if (!note.empty()) ui::classic_text_fit(note, grey, 318, top + 186, 706, top + 222, 11);
    }

    // Null is the case of a giftable ware and too low a rank, for which rank_help is shown
    // instead.
    const char* gift_help = t.gifting_allowed ? "Pay for it and send it to a friend: it waits in their inventory's Gift tab"
                            : t.listing.giftable ? nullptr
                                                 : "This cannot be sent as a gift";
    const std::string rank_help =
        std::string("Sending a gift takes the rank of ") + rank_name(gift_rank) + " or higher";
    ui::classic_checkbox(712, "Send it to a friend as a gift", u.buy_as_gift, t.gifting_allowed,
                         gift_help ? gift_help : rank_help.c_str(), 318, bottom - 124);

    const uint32_t discount = std::min<uint32_t>(app.session.shop_config().gift_discount, shop_gift_discount_max);
    if (!t.listing.giftable) {
        ui::classic_text("Cannot be gifted", grey, 2, false, 532, bottom - 124, 706, bottom - 104, 11);
    } else if (t.gifting_allowed && discount != 0) {
        const std::string note = t.as_gift ? eng::format("Gift discount %u%%: SP %s", unsigned(discount),
                                                         sp_text(t.price).c_str())
                                           : eng::format("%u%% off as a gift", unsigned(discount));
        ui::classic_text(note, green, 2, false, 532, bottom - 124, 706, bottom - 104, 11);
    }

    const uint64_t sp = app.session.sp;
    // Red is for a balance or choice that blocks the deal. A ware already owned for good is not
    // such a case, so its line stays grey.
    const bool grey_balance = t.can_confirm || (!t.as_gift && t.held == -1);
    ui::classic_text(buy_balance_line(t, sp), grey_balance ? balance_grey : balance_red,
                     0, false, 318, bottom - 92, 706, bottom - 72, 11);

    const char* confirm_help = t.can_confirm ? (t.as_gift ? "Send the gift" : "Buy it") : t.reason.c_str();
    if (u.buy_ware_id != UINT32_MAX &&
        ui::classic_kit_button(710, "confirm_1", t.can_confirm, confirm_help, 3, 552, bottom - 56, 625, bottom - 15)) {
        // The terms of this frame: the radio or the box may have changed
        // the menu state above, and the player pressed what was shown.
        if (t.as_gift)
            app.session.send_gift(ShopKind(t.kind), t.id, uint8_t(t.offer), u.gift_to);
        else
            app.session.buy(ShopKind(t.kind), t.id, uint8_t(t.offer));
        app.sound_bank.play_menu(1);
        close_buy(u);
    } else if (u.buy_ware_id != UINT32_MAX && ui::classic_kit_button(711, "cancel_1", true, "Cancel", 3, 632, bottom - 56, 705, bottom - 15)) {
        close_buy(u);
    }
    ui::end_classic_modal();
}

} // namespace tln
