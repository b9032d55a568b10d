// The shop's three dialogs: buying a ware (or sending it as a gift), using a
// game item that asks for a choice, and selling a ware back or mending a
// weapon. The pages and cards open them by writing the menu state's "Shop
// dialogs" fields; `shop_page` draws them after the page, every frame while
// their ware id is not -1. Each sends one session request and closes at once:
// the answer comes back through the session on a later frame.
//
// What a dialog shows and allows is worked out anew each frame from the
// session, the menu state and the frame's time (the `*_terms` functions, also
// used by the tests); nothing is kept between frames. Main thread only, inside
// the frame's GUI pass; the terms read no GUI state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/shop.h"

namespace tln {

class App;

void buy_dialog(App& app);
void use_item_dialog(App& app);
void deal_dialog(App& app);

// A ware kind as the menu state may hold it: a negative value (the fields
// are written from signed code too) counts as a weapon, anything above a
// spray as a spray.
uint8_t held_ware_kind(uint32_t kind);

// [SECTION] The buy dialog's terms

struct BuyTerms {
    bool known = false; // the catalog sells the ware; else the dialog closes
    uint8_t kind = 0;   // held to 0..3
    uint16_t id = 0;
    WareListing listing;
    uint32_t offer = 0;  // the chosen offer, held to the offers
    uint32_t price = 0;  // what the player pays: the gift price as a gift
    int64_t held = 0;    // -1 for good, 0 not held (or counted), else seconds left
    bool counted = false;         // a use-once item: "HOW MANY"
    bool gifting_allowed = false; // giftable and rank 15 or higher
    bool as_gift = false;         // the menu state's wish, off when not allowed
    bool friend_chosen = false;   // `gift_to` names a friend of the list
    bool can_confirm = false;
    std::string reason; // the confirm's tooltip when it cannot be pressed
};

BuyTerms buy_terms(const App& app);
// The friends a gift may go to, in the list's order: their code names, and
// the lines shown ("   (on duty)" after one online). Empty while the list
// has not come.
struct GiftFriends {
    std::vector<std::string> names;
    std::vector<std::string> lines;
};
GiftFriends gift_friends(const App& app);
// The purchase's note under the offers; empty for none.
std::string buy_note(const BuyTerms& terms);
// "You have SP %s; after it, SP %s".
std::string balance_line(uint64_t sp, uint64_t after);
// "You have SP %s; SP %s short", for a price the SP does not reach: "after
// it" with the SP unchanged would read as if it cost nothing.
std::string short_line(uint64_t sp, uint64_t price);
// The buy dialog's balance: what is left after it when it can be bought,
// what is missing ("You have SP %s; SP %s short") when the SP does not
// reach the price, the SP itself otherwise.
std::string buy_balance_line(const BuyTerms& terms, uint64_t sp);

// [SECTION] The use dialog's terms

// The nine name colours a colour item offers, 0 the plain name.
inline constexpr int name_colour_count = 9;
uint32_t swatch_colour(int index);

struct UseTerms {
    bool known = false;
    uint16_t item = 0;
    uint8_t kind = 0;     // the item's function
    uint8_t value = 0;    // what Confirm sends
    uint32_t mark = 5;    // the rank mark shown, 5..29
    bool can_confirm = false;
    bool own_rank_worn = true; // "Wear my own" is off
};
UseTerms use_terms(const App& app);
// The reset item's line, by kind (12, 13, anything else).
const char* reset_text(uint8_t kind);

// [SECTION] The sell and mend dialog's terms

struct DealTerms {
    bool known = false;
    uint8_t kind = 0; // held to 0..3
    uint16_t id = 0;
    bool selling = false;
    std::string name;
    bool wears = false;   // a weapon whose condition is shown
    uint8_t condition = 100;
    uint32_t price = 0;
    uint64_t sp = 0;
    uint64_t after = 0;   // the SP after it, in 64 bits: a sale may pass 2^32
    bool affordable = false;
};
DealTerms deal_terms(const App& app);
// The sell and mend dialog's balance: "You have SP %s; after it, SP %s",
// or, for a mend the SP does not reach, how much is missing.
std::string deal_balance_line(const DealTerms& terms);
const char* deal_note(const DealTerms& terms);
// The condition's colour: red at 0, orange below 21, else the given one.
uint32_t condition_colour(uint8_t condition, uint32_t otherwise);

} // namespace tln
