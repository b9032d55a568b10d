// The shop's cards: one ware drawn into one cell of a card grid (name, state
// line, picture, labels and buttons), for the shop lists and the inventory
// lists alike, and the price texts they share. A card reads the session and
// the shop in force every frame, acts on its buttons at once (a session
// request, or the menu-state fields that open the shop's dialogs) and keeps
// nothing between frames.
//
// Main thread only, inside the calling page's classic window; cells are in
// classic units (ui/kit/classic/cards.h).
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>

namespace tln {

class App;
struct UiState;
struct WeaponInfo;
struct ForceInfo;
struct ItemInfo;
struct SprayInfo;
struct ShopCapsule;
struct ShopOffer;
struct WareListing;
namespace ui {
struct Card;
struct Picture;
} // namespace ui

// [SECTION] Price texts

// "SP 1,200 / 7 days", or "SP 1,200" for an offer for good and for an item
// that is used up rather than worn out.
std::string offer_price_line(uint8_t kind, uint16_t id, const ShopOffer& offer);
// Each offer on a line of its own, every line begun by a line break:
// "\n7 days:  SP 1,200".
std::string offer_list_text(uint8_t kind, uint16_t id, const WareListing& listing);

// The buy dialog opened for a ware: its first offer, for the player, no
// receiver.
void open_buy_dialog(UiState& ui, uint8_t kind, uint16_t id);

// [SECTION] Cards

void weapon_card(App& app, const ui::Card& cell, const WeaponInfo& weapon, bool in_shop);
void force_card(App& app, const ui::Card& cell, const ForceInfo& force, bool in_shop);
void item_card(App& app, const ui::Card& cell, const ItemInfo& item, bool in_shop);

// The owned item's state at the frame's time: empty when not owned, "%u to
// use" for an item used up, else "For good" or the time left.
std::string item_state_text(const App& app, const ItemInfo& item);
// A part's effects, one a line; empty for a game item or a part without one.
std::string item_effects_text(const ItemInfo& item);
// The part's first effect, as short as a card face has room for.
std::string item_effect_line(const ItemInfo& item);

void duffle_bag_card(App& app, const ui::Card& cell, const ShopCapsule& bag);
// The horror item of the cell's index.
void horror_item_card(App& app, const ui::Card& cell);
// The crate of the cell's index (0: 7 days, 1: 30 days); `force_parts` is
// the number of parts on sale for the player's force, none meaning the
// force cannot use it.
void supply_crate_card(App& app, const ui::Card& cell, size_t force_parts);
void spray_card(App& app, const ui::Card& cell, const SprayInfo& spray, bool in_shop);

// One entry of the Gift tab: a gift waiting (`id` the gift's), a duffle bag
// held (`id` the bag's, `count` held) or the reward boxes of a kind (`id`
// the kind 0..9, `count` unopened).
struct GiftEntry {
    enum Kind : uint8_t { gift = 0, bag = 1, box = 2 };
    Kind kind = gift;
    uint32_t id = 0;
    uint32_t count = 0;
};
// The Gift tab's key of an entry: 1000 + gift id, 1000000 + bag id, or the
// box kind.
int32_t gift_key(const GiftEntry& entry);
void gift_card(App& app, const ui::Card& cell, const GiftEntry& entry);

// A ware's picture by kind (0 weapon, 1 force, 2 item, 3 spray); the empty
// picture for an unknown ware or kind.
ui::Picture gift_picture(App& app, uint8_t kind, uint16_t id);

} // namespace tln
