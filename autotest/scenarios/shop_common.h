// What the shop and wear scenarios share: the shop saved before they change
// it and its putting back, the staff edits of the player's own account, the
// weapons they look up, the duffle bag the wear scenario puts up, and the
// judgements their check lines make. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/proto/staff.h"
#include "game/rules/shop.h"

namespace tln {

class App;
struct WeaponInfo;
struct IdCard;

namespace autotest {

inline constexpr const char* fixture_marquee =
    "Autotest: the Game Master's own line, panning along the bottom.";
inline constexpr const char* fixture_card_line = "Autotest reporting for duty.";
inline constexpr uint8_t fixture_gift_discount = 20;

// The shop in force when the scenario first changed it (stage 1000, and
// again at stage 1114); empty until then.
std::optional<ShopConfig>& saved_shop();
// Sends the saved shop back to the server when there is one.
void put_shop_back(App& app);

// A staff edit of the player's own account at the central service.
void own_staff_edit(App& app, proto::AccountField field, uint32_t value, const std::string& text);

// The last built-in record whose code is "m4a1" with no special byte and no
// skin: the M4A1 everyone is issued, not one of the special ones.
const WeaponInfo* issued_m4a1();
// The K2 the lines name, by its item code "A011".
const WeaponInfo* fixture_k2();

// A rental booked for 7 days: more than 6 days and at most 7 left.
bool rented_for_a_week(int64_t seconds_left);
// time_left_text's argument for a time left (-1 for good).
uint32_t time_left_argument(int64_t seconds_left);

// The server's shop with the K2 sold once, for good, at its own price, and
// the fixture's line along the bottom.
ShopConfig shop_with_fixture_edits(const ShopConfig& in_force);

// "<name>: <games> games, the line "<line>"" and whether the line is
// empty, or "no card came" without a card.
std::string card_text(const IdCard* card, bool& missed);

} // namespace autotest
} // namespace tln
