// The shop cards on a real device, read back: "EQUIPPED" in its in-use
// colour, "NOT ON SALE" in grey, a broken weapon's "BROKEN" and a worn-down
// bar in their alarm tints, and a gift card's sender. The shot is kept in the
// build folder as "shop_cards.png".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "client/app.h"
#include "eng/image.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/cards.h"
#include "ui/kit/classic/space.h"
#include "ui/social/shop_cards.h"
#include "ui/tests/flat_sheet.h"
#include "ui/tests/app_pictures_rig.h"
#include "ui/tests/shop_cards_rig.h"

namespace {

// The bar's fill is white so that the tint shows as it is.
constexpr uitest::FlatSprite art[] = {{"durability_bar_1", 0xFFFFFFFF}, {"value_bottom_1", 0xFF202020},
                                      {"buy_1", 0xFF605040},          {"view_1", 0xFF406050},
                                      {"using_1", 0xFF504060},        {"repair_1", 0xFF405060},
                                      {"sell_1", 0xFF604050}};

tln::ui::Card cell_at(float left, float top)
{
    return {left, top, left + 203, top + 144, 0, false, false};
}

class ShopCardPictures : public uitest::AppPictures {
protected:
    ShopCardPictures()
        : AppPictures("shop-cards", {{"cards.atlas.txt", uitest::flat_sheet_atlas("cards", art)},
                                     {"sheet_cards.png", uitest::flat_sheet_png(art)}})
    {
    }

    void SetUp() override
    {
        AppPictures::SetUp();
        if (HasFatalFailure()) return;
        app.frame_time = 50.0;
        app.session.inventory_time = 50.0;
        app.session.server_shop = tln::ShopConfig{};
    }
};

TEST_F(ShopCardPictures, LabelsAndBarsInTheirColours)
{
    const tln::WeaponInfo& rifle = cardtest::sold_weapon(tln::slot_primary);
    const tln::WeaponInfo& other = cardtest::sold_weapon(tln::slot_primary, rifle.id);
    const tln::WeaponInfo* third_found = nullptr;
    for (const tln::WeaponInfo& w : tln::weapons())
        if (tln::weapon_is_sellable(w) && w.slot == tln::slot_primary && w.id != rifle.id &&
            w.id != other.id) {
            third_found = &w;
            break;
        }
    ASSERT_NE(third_found, nullptr);
    const tln::WeaponInfo& third = *third_found;
    tln::Session& s = app.session;
    s.server_shop->set_entry(tln::shop_weapon, other.id, false, {{7, 100}}, true);
    s.owned_weapons = {rifle.id, third.id, other.id};
    s.weapon_states = {{rifle.id, tln::proto::held_for_good, 0},
                       {third.id, tln::proto::held_for_good, 10}};
    s.profile.loadout.weapons[0] = rifle.id;
    s.gifts = {{9, 0, rifle.id, 7, "Ally"}};

    const tln::ui::Card equipped = cell_at(100, 100), not_on_sale = cell_at(320, 100),
                        broken = cell_at(540, 100), worn_down = cell_at(100, 260),
                        gift = cell_at(320, 260);
    eng::Image image;
    picture("shop_cards.png", [&] {
        if (tln::ui::begin_classic_page("##cards")) {
            tln::weapon_card(app, equipped, rifle, true);
            tln::weapon_card(app, not_on_sale, other, true);
            tln::weapon_card(app, broken, rifle, false);
            tln::weapon_card(app, worn_down, third, false);
            tln::gift_card(app, gift, {tln::GiftEntry::gift, 9, 0});
        }
        tln::ui::end_classic_page();
    }, image);

    // The shop's label at the bottom left; the inventory's at the end of the
    // state line.
    EXPECT_PRED2(near_text, brightest(image, equipped.left + 6, equipped.bottom - 26,
                                      equipped.left + 100, equipped.bottom - 4),
                 0xff10efadu);
    EXPECT_PRED2(near_text, brightest(image, not_on_sale.left + 6, not_on_sale.top + 24,
                                      not_on_sale.right - 6, not_on_sale.top + 40),
                 0xff7a8080u);
    EXPECT_PRED2(near_text, brightest(image, broken.left + 100, broken.top + 24, broken.right - 6,
                                      broken.top + 40),
                 0xff10efadu);
    // Below the picture, which reaches down to y1-43.
    EXPECT_PRED2(small_text, brightest(image, broken.right - 52, broken.bottom - 41,
                                      broken.right - 8, broken.bottom - 28),
                 0xff4050ecu);
    // Condition 0: an empty trough; 10: a tenth of it in the short tint.
    // The sprites are sampled away from their edges, which the filter
    // blends with their neighbours on the sheet.
    EXPECT_PRED2(near, brightest(image, broken.left + 60, broken.bottom - 37, broken.left + 100,
                                 broken.bottom - 34),
                 0xff202020u);
    EXPECT_PRED2(near, brightest(image, worn_down.left + 17, worn_down.bottom - 37,
                                 worn_down.left + 21, worn_down.bottom - 34),
                 0xff30a0ecu);
    EXPECT_PRED2(near, brightest(image, worn_down.left + 60, worn_down.bottom - 37,
                                 worn_down.left + 100, worn_down.bottom - 34),
                 0xff202020u);
    EXPECT_PRED2(small_text, brightest(image, worn_down.right - 52, worn_down.bottom - 41,
                                      worn_down.right - 8, worn_down.bottom - 28),
                 0xff30a0ecu);
    EXPECT_PRED2(near_text, brightest(image, gift.left + 6, gift.top + 24, gift.right - 6,
                                      gift.top + 40),
                 0xff48d060u);
    EXPECT_PRED2(near_text, brightest(image, gift.left + 6, gift.bottom - 26, gift.left + 100,
                                      gift.bottom - 4),
                 0xff10efadu);
    // The inventory's buttons from the right: sell, mend, kit.
    EXPECT_PRED2(near, brightest(image, broken.right - 40, broken.bottom - 20, broken.right - 12,
                                 broken.bottom - 8),
                 0xff604050u);
}

} // namespace
