// The item shop on a bare application with the fixture's layouts and a
// session signed in at the stand-in: the category row and the capsule
// machine's tab, each category's pick and buy button with the request it
// sends or the dialog it opens, and the lists and texts behind the page.
#include "ui/social/shop/item_shop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/sound_bank.h"
#include "client/ui_state.h"
#include "eng/audio/mixer.h"
#include "game/proto/join.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "game/service/shop_documents.h"
#include "ui/kit/classic/draw.h"
#include "ui/social/shop.h"
#include "ui/tests/menu_page_rig.h"

namespace {

using tln::ShopCapsule;

constexpr float buy_x = 923, buy_y = 659;
constexpr float put_back_x = 923, put_back_y = 689;
// The middle of a tab: tabs are 104 wide from 360 on, so tab 0 is clicked at 412 and tab 2 at 620.
float tab_x(int tab) { return 360.0f + 104.0f * float(tab) + 52.0f; }
constexpr float tab_y = 126;
// The upper part of a card of the grid, away from its buttons.
float card_x(int i) { return 359.0f + 110.0f + 213.0f * float(i % 3); }
// Three cards to a row, by whole division: card 4 is the second of the second row, at x 682 and y
// 362.
float card_y(int i) { return 180.0f + 30.0f + 152.0f * float(i / 3); }

// Leaving out the prizes or the listing gives the two sorts of bag that the shop's list must pass
// over.
ShopCapsule bag(uint16_t id, uint32_t price, bool prizes = true, bool on = true)
{
    ShopCapsule b;
    b.id = id;
    b.name = "Bag " + std::to_string(id);
    b.picture = "dufflebag_a_lb.bmp";
    b.listed = on;
    b.price = price;
    if (prizes) {
        tln::CapsulePrize p;
        p.kind = tln::prize_sp;
        // Equal ends make the prize a fixed sum, which the details show as "500 SP".
        p.lo = p.hi = 500;
        p.weight = 1;
        b.prizes = {p};
    }
    return b;
}

// The first built-in game items on sale by the catalog.
std::vector<const tln::ItemInfo*> catalog_game_items()
{
    // Pointers into the catalog, in its order, so that a test can compare them directly with what
    // the shop's list returns.
    std::vector<const tln::ItemInfo*> out;
    for (const tln::ItemInfo& item : tln::items())
        if (item.usable == 1 && !tln::catalog_offers(tln::shop_item, item.id).empty()) out.push_back(&item);
    return out;
}

struct ItemShop : menutest::MenuPageRig {
    std::string status;
    // References into the base's app, which is built before these members and outlives them.
    tln::UiState& u = *app.ui;
    tln::Session& s = app.session;
    eng::audio::Mixer mixer;

    void SetUp() override
    {
        MenuPageRig::SetUp();
        app.sound_bank.data = &app.data;
        app.sound_bank.mixer = &mixer;
        app.screen = tln::Screen::shop;
        u.back_screen = tln::Screen::lobby;
        u.shop_kind = 3;
        s.server_shop = tln::ShopConfig{};
        s.sp = 1'000'000;
        // A click may leave the shop. The check keeps the page from being drawn on another screen
        // afterwards.
        draw = [this] {
            if (app.screen == tln::Screen::shop) tln::shop_page(app);
        };
        // The sink keeps a pointer to this fixture's string, so it has to be taken back in
        // TearDown, before the string is gone.
        tln::ui::set_status_sink(&status);
        run(3);
    }
    void TearDown() override
    {
        tln::ui::set_status_sink(nullptr);
        // The mixer is destroyed before the base's app, which must not be left pointing at it.
        app.sound_bank.mixer = nullptr;
        MenuPageRig::TearDown();
    }
    std::string hover(float x, float y)
    {
        // Cleared first, so the text returned comes from this move and not from an earlier one.
        status.clear();
        move_to(x, y);
        return status;
    }
    // Goes to a category without a click. The pick is emptied and two frames are run, in which the
    // page may choose its own.
    void category(int c)
    {
        u.item_shop_category = c;
        u.inventory_card = -1;
        run(2);
    }
    // The tests count on a body being handed over once: after one purchase is read, a later call
    // that returns nothing means that no new request went out.
    std::vector<eng::json::Value> sent(const char* path) { return link.service_bodies(app, path); }
};

TEST_F(ItemShop, TheCategoryTabsSwitchAndOnlyAChangeClearsThePick)
{
    struct Case {
        // Tab 2 is the capsule machine and has no category, so from tab 3 on the category is one
        // less than the tab.
        int tab, category;
    } cases[] = {{0, 0}, {1, 1}, {3, 2}, {4, 3}, {5, 4}};
    for (const Case& c : cases) {
        // Starts from another category than the one clicked, since a click on the tab already
        // shown is no change.
        u.item_shop_category = c.category == 0 ? 1 : 0;
        u.inventory_card = 12345;
        run();
        click_at(tab_x(c.tab), tab_y);
        EXPECT_EQ(u.item_shop_category, c.category) << c.tab;
        EXPECT_NE(u.inventory_card, 12345) << c.tab; // cleared, then chosen again by the category
        // The tab already shown keeps the pick.
        const int pick = u.inventory_card;
        click_at(tab_x(c.tab), tab_y);
        EXPECT_EQ(u.item_shop_category, c.category) << c.tab;
        EXPECT_EQ(u.inventory_card, pick) << c.tab;
    }
}

TEST_F(ItemShop, CapsuleLeadsToTheMachineWithItsSoundAndKeepsTheCategory)
{
    category(3);
    click_at(tab_x(2), tab_y);
    // SetUp opened kind 3, the item shop. The category stays at 3 while the kind changes.
    EXPECT_EQ(u.shop_kind, 4);
    EXPECT_EQ(u.item_shop_category, 3);
    // Stops the test if nothing plays, as the next line reads the first voice.
    ASSERT_EQ(mixer.voices.size(), 1u);
    EXPECT_EQ(mixer.voices[0].sound, app.sound_bank.load(tln::menu_sound_names[9]));
}

TEST_F(ItemShop, GameItemsAreTheBuiltInOnesOnSaleAndABuyOpensTheDialog)
{
    const std::vector<const tln::ItemInfo*> catalog = catalog_game_items();
    // Three are needed because the middle one is taken off sale and one on either side has to
    // remain, in order.
    ASSERT_GE(catalog.size(), 3u);
    // The server's entry overrules the catalog, which does offer this item.
    s.server_shop->set_entry(tln::shop_item, catalog[1]->id, false, {}, true);
    const std::vector<const tln::ItemInfo*> list = tln::game_item_list(s);
    ASSERT_EQ(list.size(), catalog.size() - 1);
    EXPECT_EQ(list[0], catalog[0]);
    EXPECT_EQ(list[1], catalog[2]);
    for (const tln::ItemInfo* item : list) EXPECT_EQ(item->usable, 1) << item->id;

    category(0);
    click_at(buy_x, buy_y); // nothing picked
    // UINT32_MAX means that no ware was handed to the buy dialog. It is also put back by hand
    // below, so that a later purchase can be told apart.
    EXPECT_EQ(u.buy_ware_id, UINT32_MAX);
    click_at(card_x(1), card_y(1));
    EXPECT_EQ(u.inventory_card, int(list[1]->id));
    EXPECT_EQ(hover(buy_x, buy_y), "Buy the item picked");
    click_at(buy_x, buy_y);
    EXPECT_EQ(u.buy_ware_id, list[1]->id);
    EXPECT_EQ(u.buy_ware_kind, uint32_t(tln::shop_item));
    u.buy_ware_id = UINT32_MAX;
    click_at(put_back_x, put_back_y);
    EXPECT_EQ(u.inventory_card, -1);
}

TEST_F(ItemShop, ASprayOwnedForGoodIsNotBoughtAgain)
{
    const std::vector<const tln::SprayInfo*> on_sale = tln::spray_list(s);
    ASSERT_GE(on_sale.size(), 2u);
    const tln::SprayInfo& first = *on_sale[0];
    // Held for good, so buying it again would add nothing. The second spray, not owned, shows that
    // the button itself works.
    s.spray_times = {{first.id, tln::proto::held_for_good, 0}};
    s.inventory_time = app.frame_time;
    category(1);
    click_at(card_x(0), card_y(0));
    ASSERT_EQ(u.inventory_card, int(first.id));
    click_at(buy_x, buy_y);
    EXPECT_EQ(u.buy_ware_id, UINT32_MAX);
    click_at(card_x(1), card_y(1));
    click_at(buy_x, buy_y);
    EXPECT_EQ(u.buy_ware_id, on_sale[1]->id);
    EXPECT_EQ(u.buy_ware_kind, uint32_t(tln::shop_spray));

    // None on sale: the list is empty and nothing can be bought.
    for (const tln::SprayInfo& spray : tln::sprays())
        s.server_shop->set_entry(tln::shop_spray, spray.id, false, {}, true);
    EXPECT_TRUE(tln::spray_list(s).empty());
    // Forgets the spray bought above, or the check after the click would see the old id.
    u.buy_ware_id = UINT32_MAX;
    run(2);
    click_at(buy_x, buy_y);
    EXPECT_EQ(u.buy_ware_id, UINT32_MAX);
}

TEST_F(ItemShop, AHorrorPickIsHeldToTheSevenAndNinetyNineAreTheMost)
{
    // Picks are the indexes 0 to 6. One below, one above and one far above all fall back to 0.
    for (int pick : {-1, 7, 500}) {
        u.item_shop_category = 2;
        u.inventory_card = pick;
        run();
        EXPECT_EQ(u.inventory_card, 0) << pick;
    }
    click_at(card_x(4), card_y(4));
    ASSERT_EQ(u.inventory_card, 4);
    // At 99 held the click sends nothing. At 98 there is room for one more, and exactly one
    // request goes out.
    s.horror_items[4] = 99;
    click_at(buy_x, buy_y);
    EXPECT_TRUE(sent("/v1/shop/horror").empty());
    s.horror_items[4] = 98;
    click_at(buy_x, buy_y);
    const std::vector<eng::json::Value> bought = sent("/v1/shop/horror");
    ASSERT_EQ(bought.size(), 1u);
    // The defaults differ from the values expected, so a field absent from the request fails the
    // check too.
    EXPECT_EQ(bought[0].find("item").as_uint(99), 4u);
    EXPECT_EQ(bought[0].find("n").as_uint(0), 1u);
}

TEST(ItemShopTexts, AHorrorItemSaysHowItIsSpentAndHowManyAreHeld)
{
    tln::Session s;
    s.horror_items[0] = 3;
    s.horror_items[5] = 98;
    const std::string first = tln::horror_details_text(s, 0);
    const std::string sixth = tln::horror_details_text(s, 5);
    // Found at position 0 means that the text begins with the item's name.
    EXPECT_EQ(first.find(tln::horror_item_info(0).name), 0u);
    EXPECT_NE(first.find("\n\nFor Horror Mode and Horror Mode 2. It is spent by itself when the undead bring you down."),
              std::string::npos);
    EXPECT_NE(first.find("\n\nYou have 3."), std::string::npos);
    // Item 5 is spent by a key, item 0 by itself; the count held comes last in both.
    EXPECT_NE(sixth.find("It is spent on its key (Options, Controls); each use takes one.\n\nYou have 98."),
              std::string::npos);
    EXPECT_EQ(sixth.find(tln::horror_item_info(5).name), 0u);
}

TEST(ItemShopTexts, ACrateNamesItsPiecesOrWhoCannotUseIt)
{
    const std::string intro =
        "Supply Crate (30 days)\n\nThe Supply Crate contains various pieces of equipment that users can "
        "use regardless of rank limitations.";
    // Counted from the list of guns, so the expected text follows it when guns are added.
    const size_t guns = tln::supply_crate_weapon_ids().size();
    // The number of pieces chooses the text: with none it refuses, otherwise it describes the
    // crate. Without a force's name it says "your force", with a capital where it begins the
    // sentence.
    struct Case {
        const char* force;
        size_t pieces;
        std::string tail;
    } cases[] = {
        {"Delta", 40,
         "\n\nOpened at once: one of 40 pieces of equipment for Delta, for 30 days, put on as it comes; or, 2 "
         "times in a hundred, one of the crates' " + std::to_string(guns) + " guns, yours for good."},
        {nullptr, 1,
         "\n\nOpened at once: one of 1 pieces of equipment for your force, for 30 days, put on as it comes; or, 2 "
         "times in a hundred, one of the crates' " + std::to_string(guns) + " guns, yours for good."},
        {"Delta", 0, "\n\nDelta cannot use the Supply Crate. Please purchase another character before you purchase a Supply Crate."},
        {nullptr, 0, "\n\nYour force cannot use the Supply Crate. Please purchase another character before you purchase a Supply Crate."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::crate_details_text(c.force, 30, c.pieces), intro + c.tail) << c.pieces;
    EXPECT_EQ(tln::crate_details_text("X", 7, 0).find("Supply Crate (7 days)"), 0u);
}

TEST_F(ItemShop, ACratePickIsSevenOrThirtyDaysAndAForceWithoutPartsCannotBuy)
{
    // Looks for a force that has parts instead of naming one, so the test does not depend on a
    // certain id.
    const tln::ForceInfo* with_parts = nullptr;
    for (const tln::ForceInfo& f : tln::forces())
        if (!tln::force_part_ids(f.id).empty()) {
            with_parts = &f;
            break;
        }
    ASSERT_NE(with_parts, nullptr);
    s.profile.force = with_parts->id;
    // The pick is the number of days itself, not a card's index. Anything but 7 or 30 becomes 7,
    // even 29 and 8, which lie next to the valid ones.
    for (int pick : {-1, 0, 8, 29}) {
        u.item_shop_category = 3;
        u.inventory_card = pick;
        run();
        EXPECT_EQ(u.inventory_card, 7) << pick;
    }
    click_at(card_x(1), card_y(1));
    EXPECT_EQ(u.inventory_card, 30);
    click_at(buy_x, buy_y);
    std::vector<eng::json::Value> bought = sent("/v1/shop/crate");
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0].find("days").as_uint(0), 30u);
    click_at(card_x(0), card_y(0));
    EXPECT_EQ(u.inventory_card, 7);

    s.profile.force = 200; // no such force: no parts for it
    run();
    click_at(buy_x, buy_y);
    // The crate bought before was already read by sent(), so an empty list proves that this click
    // sent nothing.
    EXPECT_TRUE(sent("/v1/shop/crate").empty());
}

TEST_F(ItemShop, DuffleBagsComeFromTheServiceAndTheFirstIsPicked)
{
    tln::ShopConfig central;
    // Bag 2 has no prizes and bag 3 is not listed, which leaves 4 and 5.
    central.bags = {bag(2, 500, false), bag(3, 800, true, false), bag(4, 900), bag(5, 1000)};
    // Has to be set before the category is opened, because opening it makes the page ask for the
    // shop.
    link.standin.set_central_shop(tln::shop_config_to_json(central));
    category(4);
    // Lets the answer arrive; the frames after it give the page the chance to pick the first bag.
    link.settle(app);
    run(2);
    ASSERT_TRUE(s.service_shop.has_value()); // the page asked for the service's shop
    const std::vector<const ShopCapsule*> list = tln::bag_list(s);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->id, 4);
    EXPECT_EQ(list[1]->id, 5);
    EXPECT_EQ(u.inventory_card, 4);

    click_at(card_x(1), card_y(1));
    EXPECT_EQ(u.inventory_card, 5);
    click_at(buy_x, buy_y);
    std::vector<eng::json::Value> bought = sent("/v1/shop/bag/buy");
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0].find("id").as_uint(0), 5u);
    EXPECT_EQ(bought[0].find("n").as_uint(0), 1u);

    // The bag picked goes: the first is picked again.
    s.service_shop->bags = {bag(4, 900), bag(6, 100)};
    // Bag 5 was picked and is no longer there, so the pick moves to 4, the first of the new list.
    run();
    EXPECT_EQ(u.inventory_card, 4);
    // None left: nothing to buy.
    s.service_shop->bags.clear();
    run();
    click_at(buy_x, buy_y);
    EXPECT_TRUE(sent("/v1/shop/bag/buy").empty());
}

TEST(ItemShopTexts, ABagTellsWhereItWaitsAndWhatItHolds)
{
    ShopCapsule b = bag(4, 900);
    // Both prizes are alike but for their weight, and they keep a line each instead of being added
    // up.
    b.prizes.push_back(b.prizes[0]);
    // The weights are 1 and 3, 4 in all, so the chances are 1/4 = 25.0% and 3/4 = 75.0%.
    b.prizes[1].weight = 3;
    EXPECT_EQ(tln::bag_details_text(b),
              "Bag 4\n\nBought, it waits in your inventory's Gift tab; opened, it holds one of these:\n  25.0%  500 SP"
              "\n  75.0%  500 SP");
}

} // namespace
