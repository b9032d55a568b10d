// The shop's dialogs on a real device, read back: the buy dialog's balance
// line red when the SP fall short and its gift discount in green, the use
// dialog's nine swatches in their colours, and the sell dialog's "BROKEN"
// in red. The shots are kept in the build folder as "buy_dialog.png",
// "use_dialog.png" and "deal_dialog.png".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/app.h"
#include "client/ui_state.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/image.h"
#include "game/rules/items.h"
#include "game/rules/ranks.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"
#include "gui/motion.h"
#include "ui/kit/images.h"
#include "ui/kit/sheets.h"
#include "ui/kit/tests/frame_rig.h"
#include "ui/social/shop/dialogs.h"
#include "ui/social/shop_cards.h"
#include "ui/tests/shop_dialogs_rig.h"

namespace {

class ShopDialogPictures : public uitest::KitFrames {
protected:
    engtest::TempFolder temp{"shop-dialogs"};
    tln::App app;
    TlnGui::MotionSettings motion;

    void SetUp() override
    {
        KitFrames::SetUp();
        if (HasFatalFailure()) return;
        const std::string folder = temp.path + "/corvane";
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder));
        ASSERT_TRUE(app.data.set_root(folder));
        app.sheets.data = &app.data;
        app.sheets.device = device.get();
        app.loaded = true;
        motion = *TlnGui::GetMotionSettings();
        TlnGui::GetMotionSettings()->window_animations = false;
        app.frame_time = 50.0;
        app.session.inventory_time = 50.0;
        app.session.server_shop = tln::ShopConfig{};
    }
    void TearDown() override
    {
        *TlnGui::GetMotionSettings() = motion;
        tln::ui::clear_images(app.sheets);
        KitFrames::TearDown();
    }
    // Small text seldom covers a pixel whole: its brightest pixel is near
    // its colour.
    static bool near_text(uint32_t a, uint32_t b)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int((a >> (8 * c)) & 0xff) - int((b >> (8 * c)) & 0xff)) > 14) return false;
        return true;
    }
};

TEST_F(ShopDialogPictures, TheBalanceLineIsRedWhenShortAndTheGiftDiscountGreen)
{
    const tln::WeaponInfo& rifle = dialogtest::sold_weapon(tln::slot_primary);
    tln::Session& s = app.session;
    s.server_shop->set_entry(tln::shop_weapon, rifle.id, true, {{7, 1200}, {30, 3400}, {0, 9900}}, true);
    s.server_shop->gift_discount = 20;
    s.xp = tln::rank_xp(15);
    s.sp = 1000;
    tln::open_buy_dialog(*app.ui, tln::shop_weapon, rifle.id);
    eng::Image image;
    picture("buy_dialog.png", [&] { tln::buy_dialog(app); }, image);
    // The purchase's rectangle: top 196, bottom 554.
    EXPECT_PRED2(near_text, brightest(image, 318, 554 - 92, 706, 554 - 72), 0xff4050ecu);
    EXPECT_PRED2(near_text, brightest(image, 532, 554 - 124, 706, 554 - 104), 0xff48d060u);

    s.sp = 5000;
    picture("buy_dialog_enough.png", [&] { tln::buy_dialog(app); }, image);
    EXPECT_PRED2(near_text, brightest(image, 318, 554 - 92, 706, 554 - 72), 0xffc2c8c8u);
}

TEST_F(ShopDialogPictures, TheNineSwatchesAreFilledWithTheNameColours)
{
    const tln::ItemInfo& colour = dialogtest::item_of_function(5);
    app.session.code_name = "Viper";
    app.ui->use_item_id = colour.id;
    app.ui->use_item_choice = 4;
    eng::Image image;
    picture("use_dialog.png", [&] { tln::use_item_dialog(app); }, image);
    for (int i = 0; i < tln::name_colour_count; ++i) {
        const ImVec2 at = tln::ui::classic_to_screen(332 + 44 * float(i), 314);
        EXPECT_TRUE(pixel_is(image, at.x, at.y, tln::swatch_colour(i))) << i;
    }
}

TEST_F(ShopDialogPictures, ABrokenWeaponReadsBrokenInRed)
{
    const tln::WeaponInfo& rifle = dialogtest::sold_weapon(tln::slot_primary);
    tln::Session& s = app.session;
    s.owned_weapons = {rifle.id};
    s.weapon_states = {{rifle.id, tln::proto::held_for_good, 0}};
    app.ui->sell_ware_id = rifle.id;
    app.ui->sell_ware_kind = tln::shop_weapon;
    app.ui->sell_mode = 0;
    s.sp = 0;
    eng::Image image;
    picture("deal_dialog.png", [&] { tln::deal_dialog(app); }, image);
    EXPECT_PRED2(near_text, brightest(image, 652, 322, 706, 340), 0xff4050ecu);
    // Mending a broken gun costs more than nothing: the balance is red too.
    EXPECT_PRED2(near_text, brightest(image, 318, 428, 706, 448), 0xff4050ecu);
}

} // namespace
