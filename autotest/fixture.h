// What the self-test and the stand-in service it runs against agree on: the
// fixture's names, which the service seeds and the stages look for.
#pragma once

namespace tln::autotest {

// The clan the main walk founds and the social scenario finds (ten characters).
inline constexpr const char* fixture_clan = "Dryrunners";

// The account the main walk signs in with, made by the walk itself. The
// service gives it, when it is made, a loadout of a rifle, a pistol, a knife
// and the three grenades the walk throws (item codes, slots 0 to 5), so the
// walk's bursts, grenade, smoke and flash-bang have something to use.
inline constexpr const char* fixture_account = "autotest";
inline constexpr const char* fixture_loadout[6] = {"A006", "A003", "K001", "A010", "A016", "A015"};

} // namespace tln::autotest
