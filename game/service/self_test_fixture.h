// What the self-test and the stand-in service it runs against agree on: the
// fixture's names, which the service seeds and the stages look for. Here,
// below both, since the stand-in (test code the game's own tests use) may
// not reach up to the self-test.
#pragma once

#include "game/rules/shop.h"
#include "game/rules/weapons.h"

namespace tln::autotest {

// The clan the main walk founds and the social scenario finds (ten characters).
inline constexpr const char* fixture_clan = "Dryrunners";

// The account the main walk signs in with, made by the walk itself. The
// service gives it, when it is made, a loadout of a rifle, a pistol, a knife
// and the three grenades the walk throws (item codes, slots 0 to 5), so the
// walk's bursts, grenade, smoke and flash-bang have something to use.
inline constexpr const char* fixture_account = "autotest";
inline constexpr const char* fixture_loadout[6] = {"A006", "A003", "K001", "A010", "A016", "A015"};

// The three accounts the social scenario meets beside its own. The first
// asks to be a friend, has written, and is whispered to; the second is a
// friend who plays along (the companion client), invited into the room;
// the third is a member of the fixture clan, promoted there.
inline constexpr const char* fixture_first_account = "Wrenna";
inline constexpr const char* fixture_second_account = "Tobin";
inline constexpr const char* fixture_third_account = "Marlow";

// The self-test's own code name when no "--user" names another.
inline constexpr const char* fixture_own_code_name = "Autotest";

// The duffle bag the service's fixture shop sells and the wear scenario
// puts up on the official server: its G36C and K2 prizes only when those
// weapons exist. Its id 0 is numbered when a shop is normalised.
inline ShopCapsule fixture_duffle_bag()
{
    ShopCapsule bag;
    bag.id = 0;
    bag.name = "Rifleman's Duffle Bag";
    bag.picture = "dufflebag_a_lb.bmp";
    bag.coins = 1;
    bag.listed = true;
    bag.price = 8000;
    if (const WeaponInfo* g36c = weapon_by_code("g36c"))
        bag.prizes.push_back({prize_weapon, g36c->id, 7, 0, 0, 10});
    if (const WeaponInfo* k2 = weapon_by_code("k2"))
        bag.prizes.push_back({prize_weapon, k2->id, 30, 0, 0, 4});
    bag.prizes.push_back({prize_spray, 0, 7, 0, 0, 20});
    bag.prizes.push_back({prize_sp, 0, 0, 1000, 3000, 30});
    return bag;
}

} // namespace tln::autotest
