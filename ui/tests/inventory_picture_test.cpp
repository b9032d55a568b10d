// The inventory's weapons tab on a real device, read back: the kit places'
// names in green, a broken primary's "BROKEN" in the alarm tint, a worn-down
// secondary's bar in the warning tint, an empty throwing place's "Empty" in
// grey and the equipped weapon's card label. The shots are kept in the build
// folder as "inventory_weapons.png" and "inventory_gifts.png".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/app.h"
#include "eng/image.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "ui/social/shop/inventory.h"
#include "ui/tests/flat_sheet.h"
#include "ui/tests/app_pictures_rig.h"

namespace {

// The bar's fill is white so that the tint shows as it is.
constexpr uitest::FlatSprite art[] = {
    {"durability_bar_1", 0xFFFFFFFF}, {"value_bottom_1", 0xFF202020}, {"repair_1", 0xFF405060},
    {"using_1", 0xFF504060},          {"view_1", 0xFF406050},         {"sell_1", 0xFF604050}};

const tln::WeaponInfo* wearing(int slot, uint16_t other = 0)
{
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.slot == slot && w.id != other && tln::weapon_is_sellable(w)) return &w;
    return nullptr;
}

class InventoryPictures : public uitest::AppPictures {
protected:
    InventoryPictures()
        : AppPictures("inventory-pictures", {{"kit.atlas.txt", uitest::flat_sheet_atlas("kit", art)},
                                             {"sheet_kit.png", uitest::flat_sheet_png(art)}})
    {
    }

    void SetUp() override
    {
        AppPictures::SetUp();
        if (HasFatalFailure()) return;
        app.frame_time = 50.0;
        app.session.inventory_time = 50.0;
        app.session.server_shop = tln::ShopConfig{};
        app.screen = tln::Screen::shop;
        app.ui->shop_kind = 2;
    }
};

TEST_F(InventoryPictures, TheWeaponsTabsKitPlacesInTheirColours)
{
    const tln::WeaponInfo* primary = wearing(tln::slot_primary);
    const tln::WeaponInfo* secondary = wearing(tln::slot_secondary);
    ASSERT_TRUE(primary && secondary);
    tln::Session& s = app.session;
    s.owned_weapons = {primary->id, secondary->id};
    s.weapon_states = {{primary->id, tln::proto::held_for_good, 0},
                       {secondary->id, tln::proto::held_for_good, 10}};
    s.profile.loadout.weapons = {primary->id, secondary->id, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    app.ui->inventory_page = 1;
    app.ui->inventory_sub_tab = 1; // primary weapons: the equipped one first

    eng::Image image;
    picture(
        "inventory_weapons.png", [&] { tln::inventory_pages(app); }, image);

    EXPECT_PRED2(near_text, brightest(image, 37, 218, 120, 236), 0xff10efadu) << "the place's name";
    EXPECT_PRED2(small_text, brightest(image, 85, 350, 127, 366), 0xff4050ecu) << "BROKEN";
    // Condition 10: a tenth of the bar in the warning tint, the rest bare.
    EXPECT_PRED2(near, brightest(image, 142, 514, 154, 520), 0xff30a0ecu);
    EXPECT_FALSE(near(brightest(image, 180, 514, 320, 520), 0xff30a0ecu));
    // Condition 0: no fill at all.
    EXPECT_FALSE(near(brightest(image, 142, 354, 154, 360), 0xff4050ecu));
    EXPECT_PRED2(near_text, brightest(image, 29, 672, 134, 716), 0xff7a8080u) << "Empty";
    // The first card's inventory label at the end of its state line.
    EXPECT_PRED2(near_text, brightest(image, 461, 206, 558, 222), 0xff10efadu) << "EQUIPPED";
}

TEST_F(InventoryPictures, TheGiftTabsEntriesAndTheDetailsOfThePickedOne)
{
    tln::Session& s = app.session;
    s.gifts = {{9, tln::shop_weapon, 1, 7, "Ally\x1b"}};
    s.inventory_last = {{0, 0, 2}};
    s.rewards = tln::RewardsState{};
    s.rewards->boxes[3] = 4;
    app.ui->inventory_page = 3;
    app.ui->gift_pick = -1;
    eng::Image image;
    picture(
        "inventory_gifts.png", [&] { tln::inventory_pages(app); }, image);
    EXPECT_EQ(app.ui->gift_pick, 1009) << "the first entry is picked";
    // The detail text in its quiet grey over the item page's TEXT node.
    EXPECT_PRED2(near_text, brightest(image, 40, 410, 336, 440), 0xffc2c8c8u);
}

} // namespace
