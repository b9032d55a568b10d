// The item shop: the shop screen's page for everything that is neither a
// weapon nor a force or part, in five categories (game items, sprays,
// Horror Mode items, Supply Crates and Duffle Bags) and a sixth tab that
// leads to the capsule machine. Game items and sprays go through the buy
// dialog; the rest is bought at once with its own request.
//
// The list and text makers read only the catalog and the session, so they
// can be checked without a frame; the page runs on the main thread inside
// the frame's GUI pass, in classic units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tln {

class App;
struct Session;
struct ItemInfo;
struct SprayInfo;
struct ShopCapsule;

enum ItemShopCategory : int {
    item_shop_game_items = 0,
    item_shop_sprays = 1,
    item_shop_horror = 2,
    item_shop_crates = 3,
    item_shop_bags = 4,
};

// The built-in game items on sale in the shop in force, in table order.
std::vector<const ItemInfo*> game_item_list(const Session& session);
// The sprays on sale in the shop in force, in table order.
std::vector<const SprayInfo*> spray_list(const Session& session);
// The duffle bags in force that are on sale and hold a prize, in order.
std::vector<const ShopCapsule*> bag_list(const Session& session);

// A horror item (0..6) as the detail text shows it, with the count held.
std::string horror_details_text(const Session& session, int index);
// A crate of `days` for the force's name (none: the force is unknown) and
// the number of parts it may give.
std::string crate_details_text(const char* force_name, uint16_t days, size_t pieces);
std::string bag_details_text(const ShopCapsule& bag);

// The page itself.
void item_shop(App& app);

} // namespace tln
