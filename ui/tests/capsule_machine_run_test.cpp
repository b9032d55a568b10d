// The item shop and the capsule machine in the program itself, by real
// clicks on This PC's server with the stand-in settling what is asked: the
// lobby's bar opens the item shop, its "Capsule" tab the machine with the
// service's capsule; a turn shakes the machine under its bar, the stand-in's
// prize shows in the result modal, and a coin pack is bought. Shots of the
// item shop, the shaking machine and the result are kept.
#include "ui/tests/menu_run.h"

#include "game/rules/shop.h"
#include "game/service/shop_documents.h"

namespace {

using uitest::SignedInRun;
using namespace std::chrono_literals;

// The lobby bar's item shop tab; the item shop's "Capsule" tab; the
// machine's "Turn it", its bar, the result's text and close box, and the
// coin button.
constexpr float item_shop_tab_x = 514, item_shop_tab_y = 42;
constexpr float capsule_tab_x = 620, capsule_tab_y = 126;
constexpr float turn_x = 282, turn_y = 626;
constexpr float close_x = 668, close_y = 524;
constexpr float coins_x = 458, coins_y = 711;

class CapsuleRun : public SignedInRun {
protected:
    // Coins for a turn and SP for a pack of one, as the profile below says.
    tlntest::StandinAccount account() const override
    {
        return {2001, "Vip", 0, 0, 0, 1, 0, 100000, 5};
    }
    void SetUp() override
    {
        SignedInRun::SetUp();
        if (IsSkipped()) return;
        tln::ShopConfig central;
        tln::ShopCapsule capsule;
        capsule.id = 5;
        capsule.name = "Lucky";
        capsule.coins = 2;
        tln::CapsulePrize sp;
        sp.kind = tln::prize_sp;
        sp.lo = sp.hi = 100;
        sp.weight = 9;
        capsule.prizes = {sp};
        central.capsules = {capsule};
        standin.set_central_shop(tln::shop_config_to_json(central));
        // Coins and SP enough for a turn and a pack of one.
        eng::json::Value me;
        me["id"] = 2001;
        me["code_name"] = "Vip";
        me["rev"] = 1;
        me["coins"] = 5;
        me["sp"] = 100000;
        standin.set_profile(2001, me);
    }
};

TEST_F(CapsuleRun, TheItemShopLeadsToTheMachineWhichTurnsAndShowsTheStandInsPrize)
{
    ASSERT_TRUE(in_lobby()) << log();
    click(item_shop_tab_x, item_shop_tab_y);
    ASSERT_TRUE(wait_log("Screen: lobby -> shop", 20)) << log();
    eng::Image shop;
    ASSERT_TRUE(settled(shop, 340, 100, 1000, 740)); // the page's fade over
    ASSERT_TRUE(keep_shot("item_shop"));

    click(capsule_tab_x, capsule_tab_y);
    // The machine asks for the service's shop and shows its capsule.
    ASSERT_TRUE(wait_for([&] { return standin.count("/v1/qushop") >= 1; }, 30.0)) << log();
    // The capsule picked under the machine, in its green, the page still.
    eng::Image machine;
    ASSERT_TRUE(settled(machine, 40, 540, 560, 680, [&](const eng::Image& i) {
        return classic_has(i, 0xff0ed89c, 185, 560, 230, 572, 24);
    })) << log();
    click(turn_x, turn_y);
    ASSERT_TRUE(wait_for([&] { return standin.count("/v1/shop/capsule") >= 1; }, 30.0)) << log();
    const auto bar = [&](const eng::Image& i) {
        return classic_has(i, 0xffdce260, 390, 622, 556, 630, 6);
    };
    eng::Image shaking;
    EXPECT_TRUE(shot_until(bar, shaking, 30.0));
    ASSERT_TRUE(keep_shot("capsule_shaking"));

    // Past the reveal: "100 SP" in the colour of an SP prize, in the modal.
    const auto prize = [&](const eng::Image& i) {
        return near_count(i, 0xffc2c8c8, 10, 318, 448, 706, 474) > 0;
    };
    eng::Image result;
    EXPECT_TRUE(shot_until(prize, result, 30.0));
    ASSERT_TRUE(keep_shot("capsule_result", &result));
    EXPECT_TRUE(prize(result));
    EXPECT_FALSE(bar(result)); // shaking no more

    // Closed, the modal leaves the page undimmed.
    ASSERT_TRUE(click_draws(close_x, close_y, 300, 200, 722, 560));
    click(coins_x, coins_y);
    EXPECT_TRUE(wait_for([&] { return standin.count("/v1/shop/coins") >= 1; }, 30.0)) << log();
}

} // namespace
