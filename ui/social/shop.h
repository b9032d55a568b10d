// The shop screen: one screen, five pages by the menu state's `shop_kind`
// (the weapon shop, the character shop, the inventory, the item shop, the
// capsule machine). The pages pick wares and open the shop's dialogs; they
// never change what the player holds themselves. Main thread only, inside
// the frame's GUI pass.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ui/kit/classic/page.h"

namespace tln {

class App;
struct Session;
struct WeaponInfo;
struct ForceInfo;

// What every shop page draws around its own content: the layout, the
// common bar with the page's tab, the wallet, "Back" and the status line.
struct ShopFrame {
    const char* layout;
    const char* window;
    int tab;
    int sp_node, coins_node, back_node;
    const char* title;
};
// The frame with the page's own content drawn after the layout's nodes but
// those in `drawn_here`; the common bar's command runs last, so a command
// can leave the page.
void shop_frame(App& app, const ShopFrame& frame, std::span<const int32_t> drawn_here,
                const std::function<void(const ui::PageHolder&)>& content);
// The grey line over an empty card grid.
void shop_empty_message(const char* text);

void weapon_shop(App& app);
void character_shop(App& app);

// Every shop page's "Back": the inventory's kit snapshot is let go, the
// force shown goes back to the player's own, and the screen to the one the
// shop was opened from (the channels when that was the shop itself).
void leave_shop(App& app);

// The weapons the weapon shop lists under the tab (0 Rifle .. 5 Throwing,
// above 5 Throwing), built-in then pack: listed and on sale in the shop in
// force, or admin-only and owned.
std::vector<const WeaponInfo*> weapon_shop_list(const Session& session, int tab);
// The force `direction` (-1, +1) away from `shown` in `forces`, wrapping
// round; a force not in the list counts as the first. -1 for an empty list.
int step_force(const std::vector<const ForceInfo*>& forces, int shown, int direction);
struct ItemInfo;
// What the price TEXT shows and whether the buy button is enabled.
struct BuyOffer {
    uint32_t price = 0;
    bool may_buy = false;
};
// The cheapest offer of a weapon (none: nothing picked) or force on sale,
// nothing to pay for what is owned for good; a part's first offer.
BuyOffer weapon_offer(const Session& session, const WeaponInfo* weapon, double now);
BuyOffer force_offer(const Session& session, int force, double now);
BuyOffer part_offer(const Session& session, const ItemInfo& part);
// A price as the shop pages show it: "," every three digits.
std::string price_text(uint32_t price);

// The grid's selected cell: the last entry with the picked id, else -1.
template <typename Row>
int picked_index(const std::vector<const Row*>& list, int picked)
{
    int found = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (int(list[i]->id) == picked) found = int(i);
    return found;
}

// The shop screen: its item shop, capsule machine and inventory pages.
void shop_page(App& app);

} // namespace tln
