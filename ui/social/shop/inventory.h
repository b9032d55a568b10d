// The inventory: the shop screen's page of what the player holds, five tabs
// (characters, weapons, items, gifts, sprays) under one kit bar. The kit
// bar notes the force and loadout as the inventory first found them and
// can put them back; every change of kit goes to the session at once, so
// "Save your kit" only confirms. The list makers read only the catalog and
// the session, so they can be checked without a frame; the tabs run on the
// main thread inside the frame's GUI pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/kit/classic/page.h"
#include "ui/social/shop_cards.h"

namespace tln {

class App;
struct Session;
struct ForceInfo;
struct WeaponInfo;
struct ItemInfo;
struct SprayInfo;

// [SECTION] Lists

// The forces the player may play, built-in then pack: the free ones and
// those owned.
std::vector<const ForceInfo*> playable_forces(const Session& session);
// The owned weapons in catalog order, built-in then pack, of the weapons
// tab's sub-tab: 1 primary, 2 secondary, 3 melee, 4 throwing, else all.
std::vector<const WeaponInfo*> inventory_weapons(const Session& session, int sub_tab);
// The owned game items known to the catalog, in the session's order,
// without the kind the shop keeps for itself (8).
std::vector<const ItemInfo*> inventory_items(const Session& session);
// The owned sprays known to the catalog with time left, in the session's
// order.
std::vector<const SprayInfo*> inventory_sprays(const Session& session, double now);
// The Gift tab: every gift waiting, every duffle bag held, and while the
// rewards state is loaded every box kind with boxes unopened.
std::vector<GiftEntry> gift_entries(const Session& session);
// What the Gift tab says of the entry of that key; empty for a key that
// names nothing (or 10..999).
std::string gift_details_text(const Session& session, int32_t key);

// [SECTION] Kit places

// The condition bar's tint: alarm at 0, warning below 21, white otherwise.
uint32_t condition_tint(uint8_t condition);

// [SECTION] Pages

// Drawn by every tab right after its layout.
void kit_save_bar(App& app, const ui::PageHolder& page);
void character_inventory(App& app);
void weapon_inventory(App& app);
void item_inventory(App& app);
void gift_inventory(App& app);
void spray_inventory(App& app);

// The shop screen's inventory pages.
void inventory_pages(App& app);

} // namespace tln
