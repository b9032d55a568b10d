// The capsule machine on a real device, read back: the turn's progress bar
// filled to the time passed, the short coins' line in red, the rarest prize
// on top of the list in its colour, and the result modal's text in the
// prize's colour. The shots are kept in the build folder as
// "capsule_machine.png" and "capsule_result.png".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/app.h"
#include "data/atlases.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/image.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"
#include "gui/motion.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/images.h"
#include "ui/kit/sheets.h"
#include "ui/social/shop/capsules.h"
#include "ui/tests/frame_rig.h"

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

class CapsulePictures : public uitest::KitFrames {
protected:
    engtest::TempFolder temp{"capsule-machine"};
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
        ASSERT_TRUE(cv1::data::load_lobby_atlases(app.sheets, app.data));
        ASSERT_TRUE(tln::ui::load_sheet_pixels(app.sheets, app.data));
        ASSERT_TRUE(tln::ui::upload_sheets(app.sheets, device.get()));
        tln::ui::set_sheets(&app.sheets);
        app.loaded = true;
        motion = *TlnGui::GetMotionSettings();
        TlnGui::GetMotionSettings()->window_animations = false;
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
    void TearDown() override
    {
        *TlnGui::GetMotionSettings() = motion;
        tln::ui::set_sheets(nullptr);
        tln::ui::clear_images(app.sheets);
        KitFrames::TearDown();
    }
    static bool within(uint32_t a, uint32_t b, int tolerance)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int((a >> (8 * c)) & 0xff) - int((b >> (8 * c)) & 0xff)) > tolerance)
                return false;
        return true;
    }
    static bool near_text(uint32_t a, uint32_t b) { return within(a, b, 12); }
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
