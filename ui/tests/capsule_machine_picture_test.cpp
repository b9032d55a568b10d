// The capsule machine on a real device, read back: the turn's progress bar
// filled to the time passed, the short coins' line in red, the rarest prize
// on top of the list in its colour, and the result modal's text in the
// prize's colour. The shots are kept in the build folder as
// "capsule_machine.png" and "capsule_result.png".
#include <gtest/gtest.h>

#include <string>

#include "client/app.h"
#include "eng/image.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/space.h"
#include "ui/social/shop/capsules.h"
#include "ui/tests/app_pictures_rig.h"

namespace {

tln::CapsulePrize prize(uint8_t kind, uint16_t weight, uint16_t item, uint16_t days)
{
    tln::CapsulePrize p;
    p.kind = kind;
    p.item = item;
    p.days = days;
    p.lo = p.hi = 500;
    p.weight = weight;
    return p;
}

class CapsulePictures : public uitest::AppPictures {
protected:
    CapsulePictures() : AppPictures("capsule-machine") {}

    void SetUp() override
    {
        AppPictures::SetUp();
        if (HasFatalFailure()) return;
        app.frame_time = 50.0;
        app.screen = tln::Screen::shop;
        app.ui->shop_kind = 4;
        tln::Session& s = app.session;
        s.service_shop = tln::ShopConfig{};
        tln::ShopCapsule capsule;
        capsule.id = 3;
        capsule.name = "Rifle capsule";
        capsule.coins = 2;
        const uint16_t gun = tln::weapons()[0].id;
        capsule.prizes = {prize(tln::prize_sp, 60, 0, 0), prize(tln::prize_weapon, 1, gun, 0),
                          prize(tln::prize_weapon, 9, gun, 7)};
        s.service_shop->capsules = {capsule};
    }
    bool pixel_at(const eng::Image& image, float x, float y, uint32_t colour)
    {
        const ImVec2 p = tln::ui::classic_to_screen(x, y);
        return pixel_is(image, p.x, p.y, colour);
    }
};

TEST_F(CapsulePictures, TheTurnBarFillsWithTheTimeAndTheRarestPrizeLeadsInItsColour)
{
    app.session.inventory_coins = 1; // short of the cost of 2
    app.capsule_turn.capsule = 3;
    app.capsule_turn.turned_at = 50.0 - 0.85; // half the wait
    eng::Image image;
    picture("capsule_machine.png", [&] { tln::capsule_shop(app); }, image);

    EXPECT_TRUE(pixel_at(image, 400, 626, 0xffdce260));
    EXPECT_TRUE(pixel_at(image, 465, 626, 0xffdce260));
    EXPECT_TRUE(pixel_at(image, 482, 626, 0xff121414));
    EXPECT_TRUE(pixel_at(image, 550, 626, 0xff121414));
    EXPECT_PRED2(near_text, brightest(image, 184, 578, 556, 596), 0xff4054ecu);
    // The weapon for good (weight 1) on the first row, the one for a time
    // on the second.
    EXPECT_PRED2(near_text, brightest(image, 703, 130, 900, 150), 0xff60cef0u);
    EXPECT_PRED2(near_text, brightest(image, 703, 180, 900, 200), 0xff10efadu);
}

TEST_F(CapsulePictures, TheResultShowsInThePrizesColour)
{
    app.session.inventory_coins = 9;
    app.capsule_turn.capsule = 3;
    app.capsule_turn.turned_at = 48.0;
    app.capsule_turn.revealed_at = 49.0;
    tln::PrizeReply result;
    result.id = 3;
    result.ok = true;
    result.prize = prize(tln::prize_weapon, 9, tln::weapons()[0].id, 7);
    result.text = "A rifle for 7 days";
    app.capsule_turn.result = result;
    eng::Image image;
    picture("capsule_result.png", [&] { tln::capsule_shop(app); }, image);
    EXPECT_PRED2(near_text, brightest(image, 318, 448, 706, 474), 0xff10efadu);
}

} // namespace
