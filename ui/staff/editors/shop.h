// The staff panel's Shop tab: how the joined game server sells, edited on a
// working copy of its shop configuration (the menu state's `staff_shop`)
// and sent whole with StaffShopSave. Its pages: the catalog's wares and
// their offers, the coin price and gift discount, the server's capsules,
// the lobby line and the duffle bags; the capsules and bags share one page
// drawn in two modes.
//
// The tab's number fields keep their typed text per widget id in a store
// of this tab's own, apart from the events and rewards editors', together
// with the id of the one field being typed in. The rules the pages apply to
// what is stepped, added and typed are free functions here so that they
// read on their own; the prices come from game/rules/shop.h. Main thread
// only, inside the staff panel's window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/shop.h"

namespace tln {

class App;

// [SECTION] Pages

void catalog_page(App& app, ShopConfig& config, float x0, float y0, float x1, float y1,
                  bool may_edit);
// Capsule mode over `config.capsules`, bag mode over `config.bags`; a
// change marks the Shop tab's copy changed, so only an editable page over
// that copy writes anything.
void capsules_page(App& app, ShopConfig& config, float x0, float y0, float x1, float y1,
                   bool editable, bool bags);

// [SECTION] Number field

// Nine characters from (x0, y0) to (x1, y0 + 19). While typed in, the value
// follows every text that reads as the events editors' fields read it;
// otherwise the field shows the value. True
// when the value changed this frame.
bool shop_edit_number(int id, uint32_t& value, uint32_t min, uint32_t max, bool enabled,
                      float x0, float y0, float x1);
// Every number field of the tab shows its value again from the next frame.
void shop_end_field_edit();

// [SECTION] Catalog

// Whether the ware is listed for the search: its lower-cased display name
// holds the lower-cased search, or its lower-cased code equals it; an
// empty search lists everything.
bool catalog_ware_matches(uint8_t kind, uint16_t id, std::string_view search);
// The built-in wares of the kind that the catalog sells, in its order.
std::vector<uint16_t> catalog_wares(uint8_t kind, std::string_view search);
// "7d 1,200  30d 3,500  good 9,950": days and "d", "good" for good, "one"
// for a one-use item, then the price.
std::string offers_line(uint8_t kind, uint16_t id, const std::vector<ShopOffer>& offers);
// Through 1, 3, 7, 15, 30, 60, 90, 180, 365 and 0 days, round; a days value
// outside that list counts as 1.
uint16_t step_offer_days(uint16_t days, int step);
// 1 day at 1,000 SP for no offers; else the first of those days that no
// offer has, at the last offer's price.
ShopOffer added_offer(const std::vector<ShopOffer>& offers);
// The last for-good offer's price, else the catalog's permanent price of a
// weapon or force, else 0.
uint32_t offers_base_price(uint8_t kind, uint16_t id, const std::vector<ShopOffer>& offers);
// 7, 30 and 90 days at the catalog's shares of the base, then for good at it.
std::vector<ShopOffer> rentable_offers(uint32_t base_price);

// [SECTION] Coins, gifts and the lobby line

std::string gift_discount_text(const ShopConfig& config);
// Where the lobby line's text, `text_width` classic units wide as drawn,
// starts at that clock: it pans left at 60 units a second and comes round
// 60 units after its end has crossed the band.
float marquee_left(double clock, float text_width, float x0, float x1);

// [SECTION] Capsules and bags

// The wares a prize of that kind may name, in catalog order: weapons with a
// catalog price and not special, boosts (usable items with days, not the
// crosshair), any spray (0) and then each spray; none for SP and coins.
const std::vector<uint16_t>& prize_item_choices(uint8_t kind);
// A new capsule or bag for the list: the next id and its starting fields.
ShopCapsule new_capsule_record(const std::vector<ShopCapsule>& list, bool bags);
// SP from 500 to 1,500, weight 10.
CapsulePrize added_prize();
// To the next or previous kind with that kind's first item and its range.
void step_prize_kind(CapsulePrize& prize, int step);
// To the next or previous choice, counted from where the item stands among
// them (the first when it is not there); nothing without choices.
void step_prize_item(CapsulePrize& prize, int step);
// The second line of a list row.
std::string capsule_row_text(const ShopCapsule& record, bool bags);
// "%.1f%%" of the prize's weight over the record's sum (0 counts as 1).
std::string prize_chance_text(const ShopCapsule& record, size_t index);

} // namespace tln
