// The buy dialog in the whole application on This PC's server, with the
// pointer moved and pressed as the GUI receives it: Confirm asks the
// stand-in service to approve, the game server settles the sale with it,
// and the SP the service then reports are the ones on screen; a gift to a
// friend on duty goes the same way at the gift price.
#include <imgui.h>

#include <string>

#include "game/rules/ranks.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/space.h"
#include "ui/social/shop/dialogs.h"
#include "ui/social/shop_cards.h"
#include "client/tests/live_app.h"

namespace {

constexpr uint32_t start_sp = 50000;

struct BuyDialogLive : apptest::LiveApp {
    void SetUp() override
    {
        LiveApp::SetUp();
        if (HasFatalFailure()) return;
        // The rig's user, with SP to spend and the rank that may send gifts.
        standin.add_user("viper", "secret", "token-viper",
                         tlntest::StandinAccount{2001, "Viper", tln::rank_xp(15), 15, 0, 1, 0, start_sp});
        standin.add_account("token-kestrel", tlntest::StandinAccount{2002, "Kestrel", 0, 0, 0, 1, 0});
    }
    void press(float cx, float cy)
    {
        ASSERT_TRUE(point_at(tln::ui::classic_to_screen(cx, cy)));
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        app->frame();
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        app->frame();
    }
    // Signed in, on This PC's server and on its weapon shop.
    bool in_the_shop()
    {
        if (!sign_in()) return false;
        app->join_server(app->server_list()[0], "");
        if (!frames_until([&] { return app->screen == tln::Screen::channels && app->session.server_shop; }, 30))
            return false;
        app->ui->shop_kind = 0;
        app->go(tln::Screen::shop);
        return frames_until([&] { return app->session.sp == start_sp; });
    }
    // A weapon the server's shop sells, not held.
    const tln::WeaponInfo* for_sale() const
    {
        for (const tln::WeaponInfo& w : tln::weapons()) {
            const tln::WareListing l = app->session.shop_config().ware_offers(tln::shop_weapon, w.id);
            if (tln::weapon_is_sellable(w) && l.on_sale && l.giftable && l.offers.size() >= 2 &&
                l.offers[0].price > 0 && l.offers[0].price < start_sp / 2 && !app->session.owns_item(w.id))
                return &w;
        }
        return nullptr;
    }
};

TEST_F(BuyDialogLive, ConfirmBuysTheOfferChosenAndTheSettledSpComeBack)
{
    ASSERT_TRUE(in_the_shop());
    const tln::WeaponInfo* gun = for_sale();
    ASSERT_NE(gun, nullptr);
    const tln::WareListing listing = app->session.shop_config().ware_offers(tln::shop_weapon, gun->id);

    tln::open_buy_dialog(*app->ui, tln::shop_weapon, gun->id);
    ASSERT_TRUE(modal_shown());
    press(476, 297 + 24); // the second offer
    ASSERT_EQ(app->ui->buy_offer, 1u);
    press(588, 518); // Confirm
    EXPECT_EQ(app->ui->buy_ware_id, UINT32_MAX);

    const uint32_t price = listing.offers[1].price;
    ASSERT_TRUE(frames_until([&] { return app->session.sp == start_sp - price; }, 20))
        << "SP " << app->session.sp << ", price " << price;
    const std::vector<eng::json::Value> sales = standin.sales();
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0].find("amount").as_uint(0), price);
}

TEST_F(BuyDialogLive, AGiftToAFriendOnDutyIsSettledAtTheGiftPrice)
{
    eng::json::Value entry;
    entry["name"] = "Kestrel";
    entry["state"] = 0;
    entry["online"] = true;
    eng::json::Value entries(eng::json::Kind::array);
    entries.items.push_back(entry);
    eng::json::Value friends;
    friends["entries"] = entries;
    standin.set_friends(friends);
    ASSERT_TRUE(in_the_shop());
    app->session.request_friends();
    ASSERT_TRUE(frames_until([&] { return app->session.friends && !app->session.friends->entries.empty(); }));
    const tln::WeaponInfo* gun = for_sale();
    ASSERT_NE(gun, nullptr);
    const uint32_t list_price = app->session.shop_config().ware_offers(tln::shop_weapon, gun->id).offers[0].price;
    const uint32_t price = app->session.shop_config().gift_price(list_price);

    tln::open_buy_dialog(*app->ui, tln::shop_weapon, gun->id);
    ASSERT_TRUE(modal_shown());
    press(326, 554 - 124 + 9); // the gift box
    ASSERT_TRUE(app->ui->buy_as_gift);
    press(400, 150 + 210 + 9); // the first friend
    ASSERT_EQ(app->ui->gift_to, "Kestrel");
    press(588, 660 - 36); // Confirm
    EXPECT_EQ(app->ui->buy_ware_id, UINT32_MAX);

    ASSERT_TRUE(frames_until([&] { return app->session.sp == start_sp - price; }, 20)) << app->session.sp;
    const std::vector<eng::json::Value> sales = standin.sales();
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0].find("to").as_string(), "Kestrel");
}

} // namespace
