// The inventory in the program itself, by real clicks on This PC's server:
// the lobby's bar opens it on the weapons tab with the kit places named in
// green, the Gift tab shows its empty text, "Save your kit" sends nothing,
// and Back returns to the lobby. Shots of both tabs are kept.
#include "ui/tests/menu_run.h"

namespace {

using uitest::SignedInRun;
using namespace std::chrono_literals;

// The lobby's bar tab for the inventory; the fixture's inventory layouts:
// the kit bar's Gift tab, "Save your kit" and Back.
constexpr float inventory_tab_x = 584, inventory_tab_y = 42;
constexpr float gift_tab_x = 730, kit_tabs_y = 124;
constexpr float save_x = 735, save_y = 689;
constexpr float back_x = 948, back_y = 723;
constexpr uint32_t slot_green = 0xff10efad, grey = 0xff7a8080;

class InventoryRun : public SignedInRun {};

TEST_F(InventoryRun, TheBarOpensTheKitPlacesTheGiftTabAndBackReturnsToTheLobby)
{
    ASSERT_TRUE(in_lobby()) << log();
    click(inventory_tab_x, inventory_tab_y);
    ASSERT_TRUE(wait_log("Screen: lobby -> shop", 20)) << log();

    // "Primary" and "Secondary" over their places: glyphs this small cover
    // few pixels whole.
    eng::Image weapons;
    EXPECT_TRUE(wait_for(
        [&] {
            return shot(home.path + "/weapons.png", &weapons) &&
                   near_count(weapons, slot_green, 60, 37, 218, 120, 236) > 8 &&
                   near_count(weapons, slot_green, 60, 37, 376, 120, 394) > 8;
        },
        30.0));
    ASSERT_TRUE(keep_shot("inventory_run_weapons"));

    const size_t loadouts = standin.count("/v1/loadout");
    // What the button does is drawn: a notice in the window's bottom
    // right corner; and no request goes.
    eng::Image before, notice;
    ASSERT_TRUE(settled(before, 780, 700, 1004, 748));
    click(save_x, save_y);
    ASSERT_TRUE(shot_until(
        [&](const eng::Image& i) { return classic_changes(before, i, 780, 700, 1004, 748) > 0; },
        notice, 30.0));
    EXPECT_EQ(standin.count("/v1/loadout"), loadouts) << "saving only confirms";

    click(gift_tab_x, kit_tabs_y);
    eng::Image gifts;
    EXPECT_TRUE(wait_for(
        [&] {
            return shot(home.path + "/gifts.png", &gifts) &&
                   near_count(gifts, grey, 24, 420, 190, 940, 260) > 20 &&
                   near_count(gifts, slot_green, 60, 37, 218, 120, 236) == 0;
        },
        30.0))
        << "the Gift tab's empty text in place of the kit places";
    ASSERT_TRUE(keep_shot("inventory_run_gifts"));

    // Back, under the notice, once the notice has gone.
    ASSERT_TRUE(shot_until(
        [&](const eng::Image& i) { return classic_changes(before, i, 780, 700, 1004, 748) == 0; },
        notice, 30.0));
    click(back_x, back_y);
    EXPECT_TRUE(wait_log("Screen: shop -> lobby", 20)) << log();
}

} // namespace
