// The capsule machine: the shop screen's page where coins bought with SP
// turn one of the machine's capsules for a prize drawn by whoever owns the
// capsule (the central service, or the game server for its own). The page
// shakes the machine while the draw is out, reveals the prize no sooner
// than a set time after the turn and shows it in a modal. The turn itself
// lives in the application (`App::capsule_turn`), so it outlives the page.
//
// The list and text makers read only the session and a capsule, so they can
// be checked without a frame; the page runs on the main thread inside the
// frame's GUI pass, in classic units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tln {

class App;
struct Session;
struct ShopCapsule;
struct CapsulePrize;

// Seconds from the turn before the prize shows.
inline constexpr double capsule_reveal_delay = 1.7;
inline constexpr int capsules_a_page = 6;

// What the machine offers: the capsules in force that are on and hold at
// least one prize, in the list's order.
std::vector<const ShopCapsule*> offered_capsules(const Session& session);
// The offered capsule whose id is `pick`, else the first (none for an empty
// machine).
const ShopCapsule* picked_capsule(const std::vector<const ShopCapsule*>& offered, int pick);
// Pages of six; `page` held to them (0 for a negative page or one page).
int capsule_pages(size_t capsules);
int clamp_capsule_page(int page, size_t capsules);

// SP a coin: the central service's own shop's price once it has come,
// else the price of the shop in force.
uint32_t coin_price(const Session& session);
// The coin packs one press buys, 1, 5, 10, 20 and 50: `pack` moved by one
// in `direction`, stopping at both ends. A pack that is none of them counts
// as the largest pack below it (1 below 1).
int step_coin_pack(int pack, int direction);

// The prizes rarest first; equal weights keep the capsule's order.
std::vector<const CapsulePrize*> prizes_rarest_first(const ShopCapsule& capsule);
// "%.1f%%" of the weight over the capsule's total (a total of 0 counts as 1).
std::string prize_odds_text(uint32_t weight, uint64_t total);
// A weapon for good, a weapon for a time, a boost, a spray, anything else.
uint32_t prize_colour(const CapsulePrize& prize);
// Whether the reveal sounds the success: a weapon, a boost or a spray.
bool prize_is_ware(const CapsulePrize& prize);

// The prize's picture fitted in the classic rectangle: the spray's, the
// boost item's or the weapon's art; the SP or coin sprite for the other
// kinds and for any picture that is missing.
void capsule_picture(App& app, const CapsulePrize& prize, float left, float top, float right,
                     float bottom);

// The page itself.
void capsule_shop(App& app);

} // namespace tln
