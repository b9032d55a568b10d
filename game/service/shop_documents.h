// The shop configuration as a JSON document, always the member "config" of a
// request or reply body between a game server or client and the central
// service; and the text key by which documents and requests name a ware.
//
//   {"entries": [{"kind", "item" (text key), "listed", "giftable",
//                 "offers": [[days, price], ...]}],
//    "marquee", "coin_price", "gift_discount",
//    "capsules": [capsule], "bags": [capsule]}
//   capsule  {"id", "name", "picture", "coins", "price", "listed",
//             "prizes": [{"kind", "item" (weapon: item code text; else a
//             number), "days", "lo", "hi", "weight"}]}
//
// Members are written in this order, integers without a fraction. The reader
// refuses only a value that is not an object; inside one, unusable elements
// are passed over and values cut to their fields, and ShopConfig::normalise
// applies the shop's ranges. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "eng/json.h"
#include "game/rules/shop.h"

namespace tln {

// A weapon (kind 0) by its item code ("A013"), empty when no weapon has the
// id; every other kind by its id in decimal ("22795").
std::string ware_key_text(int kind, uint16_t id);
// False when the text names no weapon (kind 0) or is no integer 0..65535.
bool ware_id_from_text(int kind, std::string_view text, uint16_t& id);

eng::json::Value capsule_to_json(const ShopCapsule& capsule);
ShopCapsule capsule_from_json(const eng::json::Value& value);

// The writer does not normalise; an entry whose weapon id names no weapon is
// left out. The reader starts from the built-in configuration without its
// entries and moves the normalised result into config only when value is an
// object; otherwise config keeps its value.
eng::json::Value shop_config_to_json(const ShopConfig& config);
bool shop_config_from_json(const eng::json::Value& value, ShopConfig& config);

} // namespace tln
