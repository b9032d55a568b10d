// The weapon and character shops on a bare application with the fixture's
// shop layouts and a session linked to a loopback host: clicks on the force
// arrows and strip, the tabs, the buy and back buttons, what each click
// leaves in the menu state, and the lists and offers behind the pages.
#include "ui/social/shop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/ui_state.h"
#include "game/pack/registry.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/draw.h"
#include "ui/social/shop_helpers.h"
#include "ui/tests/menu_page_rig.h"

namespace {

using tln::Screen;
using tln::WeaponInfo;

// A weapon of the class that is listed with an offer, and one that is
// admin-only.
const WeaponInfo* weapon_where(bool (*fits)(const WeaponInfo&))
{
    // Returns the first match in the list's order, or null if nothing fits. The parameter is a
    // plain function pointer, so only lambdas without captures can be passed.
    for (const WeaponInfo* w : tln::weapons_with_packs())
        if (fits(*w)) return w;
    return nullptr;
}

struct ShopPage : menutest::MenuPageRig {
    std::string status;
    // Shorthands for the menu state and the session inside the base rig's app. They can be bound
    // here because the base is constructed before these members.
    tln::UiState& u = *app.ui;
    tln::Session& s = app.session;

    void SetUp() override
    {
        MenuPageRig::SetUp();
        app.screen = Screen::shop;
        u.back_screen = Screen::lobby;
        // Must hold a value before a test adds entries, since the tests reach through the optional
        // without checking it. With no entries, the built-in listings apply.
        s.server_shop = tln::ShopConfig{};
        // Drawn while the screen is the shop, as the application does.
        draw = [this] {
            if (app.screen == Screen::shop) tln::shop_page(app);
        };
        // Set before the first frames, which put the page on screen so that a test can hover or
        // click straight away.
        tln::ui::set_status_sink(&status);
        run(3);
    }
    void TearDown() override
    {
        // The sink points at a member of this fixture, so it is taken away before the fixture is
        // destroyed.
        tln::ui::set_status_sink(nullptr);
        MenuPageRig::TearDown();
    }
    std::string hover(float x, float y)
    {
        // Emptied first, so the text returned was written during this move and isn't left over
        // from an earlier one.
        status.clear();
        move_to(x, y);
        return status;
    }
    // The buy dialog opened over the page takes the clicks until it closes.
    void close_dialog()
    {
        // UINT32_MAX is the id that means no ware is being bought. The frames after it let the
        // page be drawn without the dialog before the next click.
        u.buy_ware_id = UINT32_MAX;
        run(2);
    }
};

TEST_F(ShopPage, TheWeaponShopsArrowsStartFromThePlayersForceAndWrapRound)
{
    const std::vector<const tln::ForceInfo*> forces = tln::forces_with_packs();
    // Three forces keep the last, the first and the last but one distinct, so each click below has
    // a different result.
    ASSERT_GE(forces.size(), 3u);
    u.shop_kind = 0;
    u.shop_force = -1;
    // With shop_force at -1 the arrows count from the player's own force. Choosing the last one
    // makes the very first step to the right wrap.
    s.profile.force = forces.back()->id;
    run();
    click_at(340, 189); // right: from the last to the first
    EXPECT_EQ(u.shop_force, forces.front()->id);
    click_at(36, 189); // left: back to the last
    EXPECT_EQ(u.shop_force, forces.back()->id);
    click_at(36, 189);
    EXPECT_EQ(u.shop_force, forces[forces.size() - 2]->id);
}

TEST(ShopForces, AStepLeavesAForceNotInTheListFromTheFirst)
{
    const std::vector<const tln::ForceInfo*> forces = tln::forces_with_packs();
    ASSERT_GE(forces.size(), 3u);
    // 250 is an id the list doesn't have. It is treated like the first position, so a step forward
    // gives the second force and a step back wraps to the last.
    struct Case {
        int shown, direction, next;
    } cases[] = {
        {forces[0]->id, 1, forces[1]->id},
        {forces[0]->id, -1, forces.back()->id},
        {forces.back()->id, 1, forces[0]->id},
        {250, 1, forces[1]->id},
        {250, -1, forces.back()->id},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::step_force(forces, c.shown, c.direction), c.next) << c.shown << " by " << c.direction;
    // With no forces there is nothing to step to, and the answer is -1, the value the menu state
    // uses for no force.
    EXPECT_EQ(tln::step_force({}, 3, 1), -1);
}

TEST_F(ShopPage, ChangingTheWeaponTabClearsThePickAndTheSameTabKeepsIt)
{
    u.shop_kind = 0;
    u.weapon_shop_tab = 0;
    // Just a value other than -1, so that both keeping and clearing the pick can be seen.
    u.shop_card = 7;
    click_at(410, 162); // the tab already shown
    EXPECT_EQ(u.shop_card, 7);
    click_at(716, 162);
    EXPECT_EQ(u.weapon_shop_tab, 3);
    EXPECT_EQ(u.shop_card, -1);
}

TEST_F(ShopPage, TheWeaponListTakesTheTabsClassesAndOnlyWaresOnSaleOrHeldAdminWeapons)
{
    for (int tab = 0; tab <= 6; ++tab) {
        // Each row gives the two weapon classes a tab may show, with a single class written twice.
        // Tab 0 takes classes 0 and 1, tab 2 takes 3 and 4, and tabs 5 and 6 both take class 7.
        static constexpr int classes[7][2] = {{0, 1}, {2, 2}, {3, 4}, {5, 5}, {6, 6}, {7, 7}, {7, 7}};
        for (const WeaponInfo* w : tln::weapon_shop_list(s, tab)) {
            EXPECT_TRUE(w->weapon_class == classes[tab][0] || w->weapon_class == classes[tab][1])
                << w->name << " under tab " << tab;
            EXPECT_TRUE(w->sold || w->special) << w->name;
        }
    }
    const WeaponInfo* listed = weapon_where([](const WeaponInfo& w) { return w.sold != 0 && w.special == 0; });
    ASSERT_TRUE(listed);
    // The table above read backwards, from class to tab: 0 and 1 give tab 0, 2 gives 1, 3 and 4
    // give 2, and from 5 on it is the class minus 2, so class 6 lands on tab 4. Class 7 gives 5,
    // the first of its two tabs.
    const int tab = std::min(int(listed->weapon_class == 0 || listed->weapon_class == 1 ? 0
                                 : listed->weapon_class == 2                            ? 1
                                 : listed->weapon_class <= 4                            ? 2
                                                                                        : listed->weapon_class - 2),
                             5);
    // Builds the list anew on each call, so it sees the shop entries added between two checks.
    auto holds = [&](const WeaponInfo* w) {
        const std::vector<const WeaponInfo*> list = tln::weapon_shop_list(s, tab);
        return std::find(list.begin(), list.end(), w) != list.end();
    };
    EXPECT_TRUE(holds(listed));
    tln::ShopEntry off;
    off.kind = tln::shop_weapon;
    off.item = listed->id;
    // The offer stays in place; the flag alone overrides the built-in listing.
    off.listed = false;
    off.offers = {{0, 1000}};
    s.server_shop->entries.push_back(off);
    EXPECT_FALSE(holds(listed)) << "taken off sale";

    const WeaponInfo* admin = weapon_where([](const WeaponInfo& w) { return w.special != 0 && w.sold == 0; });
    // The catalog need not have a weapon that is admin-only and not sold; without one this half is
    // skipped.
    if (admin) {
        const int admin_tab = admin->weapon_class <= 1 ? 0 : admin->weapon_class == 2 ? 1
                              : admin->weapon_class <= 4 ? 2 : admin->weapon_class - 2;
        auto admin_listed = [&] {
            const std::vector<const WeaponInfo*> list = tln::weapon_shop_list(s, admin_tab);
            return std::find(list.begin(), list.end(), admin) != list.end();
        };
        // Not held, it stays hidden. Owning it is enough to list it, though it is still not on
        // sale.
        EXPECT_FALSE(admin_listed());
        s.owned_weapons.push_back(admin->id);
        EXPECT_TRUE(admin_listed());
    }
}

TEST_F(ShopPage, AWeaponsOfferIsItsCheapestAndNothingForWhatIsOwnedForGood)
{
    const WeaponInfo* w = weapon_where([](const WeaponInfo& x) { return x.sold != 0 && x.special == 0; });
    ASSERT_TRUE(w);
    tln::ShopEntry entry;
    entry.kind = tln::shop_weapon;
    entry.item = w->id;
    // The cheapest offer stands in the middle, so taking the first or the last would fail.
    // 4,000,000,000 is beyond a signed 32-bit number: compared as signed it would turn negative
    // and wrongly win over 1500.
    entry.offers = {{7, 4'000'000'000u}, {30, 1500}, {0, 9000}};
    s.server_shop->entries = {entry};
    s.inventory_time = app.frame_time;
    // A rented weapon may be bought again. A weapon that is owned but has no term counts as held
    // for good, so its price is 0. One taken off sale still shows its price of 1500 but can't be
    // bought.
    struct Case {
        const char* what;
        std::vector<uint16_t> owned;
        std::vector<tln::proto::WeaponTerm> terms;
        bool listed;
        uint32_t price;
        bool may_buy;
    } cases[] = {
        {"not owned", {}, {}, true, 1500, true},
        {"rented", {w->id}, {{w->id, 3600, 100}}, true, 1500, true},
        {"owned for good", {w->id}, {}, true, 0, false},
        {"not on sale", {}, {}, false, 1500, false},
    };
    for (const Case& c : cases) {
        s.owned_weapons = c.owned;
        s.weapon_states = c.terms;
        // Entry 0 is the only one, put there above; each row sets ownership, terms and listing
        // anew, so the order of the rows doesn't matter.
        s.server_shop->entries[0].listed = c.listed;
        const tln::BuyOffer offer = tln::weapon_offer(s, w, app.frame_time);
        EXPECT_EQ(offer.price, c.price) << c.what;
        EXPECT_EQ(offer.may_buy, c.may_buy) << c.what;
    }
    EXPECT_FALSE(tln::weapon_offer(s, nullptr, app.frame_time).may_buy);
    EXPECT_EQ(tln::price_text(4'000'000'000u), "4,000,000,000");
    EXPECT_EQ(tln::price_text(0), "0");
}

TEST_F(ShopPage, RentOrBuyOpensTheBuyDialogForThePickedWeaponOnly)
{
    const WeaponInfo* w = weapon_where([](const WeaponInfo& x) { return x.sold != 0 && x.special == 0; });
    ASSERT_TRUE(w);
    u.shop_kind = 0;
    u.shop_card = -1;
    run();
    // The hint shows even while nothing is picked; only the click does nothing then.
    EXPECT_EQ(hover(923, 659), "Rent or buy the weapon picked");
    click_at(923, 659);
    EXPECT_EQ(u.buy_ware_id, UINT32_MAX) << "nothing picked";
    u.shop_card = w->id;
    click_at(923, 659);
    EXPECT_EQ(u.buy_ware_id, w->id);
    EXPECT_EQ(u.buy_ware_kind, uint32_t(tln::shop_weapon));
    // Needed before the next click, which the open dialog would otherwise take.
    close_dialog();
    // Set to something other than -1, so that the button's reset of the force is visible.
    u.shop_force = 3;
    click_at(923, 689); // "Put it back"
    EXPECT_EQ(u.shop_card, -1);
    EXPECT_EQ(u.shop_force, -1);
}

TEST_F(ShopPage, BackLeavesForTheScreenOfOriginAndForgetsTheShownForceAndTheKit)
{
    // In the last row the screen of origin is the shop itself. Going back there would leave the
    // player where they are, so the channels screen is used instead.
    struct Case {
        int kind;
        Screen from, to;
    } cases[] = {
        {0, Screen::room, Screen::room},
        {1, Screen::lobby, Screen::lobby},
        {0, Screen::shop, Screen::channels},
    };
    for (const Case& c : cases) {
        // The click of the row before has left the shop, and the page is drawn only while it is
        // the current screen.
        app.screen = Screen::shop;
        u.shop_kind = c.kind;
        u.back_screen = c.from;
        u.shop_force = 2;
        u.kit_snapshot_taken = true;
        click_at(948, 723);
        EXPECT_EQ(app.screen, c.to) << "from " << int(c.from);
        EXPECT_EQ(u.shop_force, -1);
        EXPECT_FALSE(u.kit_snapshot_taken);
    }
}

TEST_F(ShopPage, TheCharacterShopShowsTheOwnForceAndItsStripPicksAnother)
{
    const std::vector<const tln::ForceInfo*> forces = tln::forces_with_packs();
    ASSERT_GE(forces.size(), 5u);
    u.shop_kind = 1;
    u.shop_force = -1;
    u.force_strip_scroll = 0;
    s.profile.force = forces[1]->id;
    run();
    // Drawing the page is enough to write the player's own force into the menu state; no click is
    // needed.
    EXPECT_EQ(u.shop_force, forces[1]->id);
    click_at(210, 160); // the third mark
    EXPECT_EQ(u.shop_force, forces[2]->id);
    EXPECT_EQ(u.shop_card, forces[2]->id);
    // A mark's force is its position plus the scroll: the third mark is index 2, and with a scroll
    // of 1 it is index 3.
    click_at(337, 160); // scroll right: the third mark is now the fourth force
    EXPECT_EQ(u.force_strip_scroll, 1);
    click_at(210, 160);
    EXPECT_EQ(u.shop_force, forces[3]->id);
    // More clicks than there are forces, so the end is surely reached. Three marks are visible, so
    // five forces stop at a scroll of 2.
    for (int i = 0; i < int(forces.size()) + 2; ++i) click_at(337, 160);
    EXPECT_EQ(u.force_strip_scroll, int(forces.size()) - 3) << "stops at the last full row of marks";
    click_at(923, 689); // "Back to your own"
    EXPECT_EQ(u.shop_force, forces[1]->id);
    EXPECT_EQ(u.shop_card, -1);
}

TEST_F(ShopPage, ThePartTabsClearThePickAndJoinThisForceOpensTheBuyDialogForTheForce)
{
    const tln::ForceInfo* paid = nullptr;
    for (const tln::ForceInfo* f : tln::forces_with_packs())
        if (f->price > 0 && tln::force_offer(s, f->id, app.frame_time).may_buy) {
            paid = f;
            break;
        }
    ASSERT_TRUE(paid);
    u.shop_kind = 1;
    u.shop_force = paid->id;
    u.char_shop_tab = 0;
    run();
    EXPECT_EQ(hover(923, 659), "Join this force");
    click_at(923, 659);
    EXPECT_EQ(u.buy_ware_id, paid->id);
    EXPECT_EQ(u.buy_ware_kind, uint32_t(tln::shop_force));
    close_dialog();

    u.inventory_card = 5;
    click_at(482, 162); // Head
    EXPECT_EQ(u.char_shop_tab, 1);
    EXPECT_EQ(u.inventory_card, -1);
    // No part picked: the force's block stays.
    EXPECT_EQ(hover(923, 659), "Join this force");
    const std::vector<const tln::ItemInfo*> heads = tln::part_list(s, paid->id, 1, false);
    // This force may have no part for the head on sale. Then the check of the part's button is
    // left out.
    if (!heads.empty()) {
        u.inventory_card = heads.front()->id;
        EXPECT_EQ(hover(923, 659), "Buy the part picked");
        close_dialog();
        click_at(923, 659);
        // The same button now opens the dialog for the part, and the ware's kind changes along
        // with its id, since an id means something only within its kind.
        EXPECT_EQ(u.buy_ware_id, heads.front()->id);
        EXPECT_EQ(u.buy_ware_kind, uint32_t(tln::shop_item));
    }
}

TEST(ShopOffers, AForceOwnedForGoodOrFreeCostsNothingAndAPartShowsItsFirstOffer)
{
    tln::App app;
    tln::Session& s = app.session;
    s.server_shop = tln::ShopConfig{};
    const tln::ForceInfo* free_force = nullptr;
    const tln::ForceInfo* paid = nullptr;
    for (const tln::ForceInfo& f : tln::forces()) {
        // Keeps the first force of each sort. A free one has nothing to sell, so its offer can't
        // be bought and costs 0.
        if (f.price == 0 && !free_force) free_force = &f;
        if (f.price > 0 && !paid) paid = &f;
    }
    ASSERT_TRUE(free_force && paid);
    EXPECT_FALSE(tln::force_offer(s, free_force->id, 0).may_buy);
    EXPECT_EQ(tln::force_offer(s, free_force->id, 0).price, 0u);
    EXPECT_TRUE(tln::force_offer(s, paid->id, 0).may_buy);
    s.owned_forces = {paid->id};
    EXPECT_FALSE(tln::force_offer(s, paid->id, 0).may_buy) << "owned without a term: for good";
    EXPECT_FALSE(tln::force_offer(s, 250, 0).may_buy);

    const tln::ItemInfo* part = nullptr;
    for (const tln::ItemInfo& i : tln::items())
        if (i.usable == 0 && i.offers[0].price > 0) {
            part = &i;
            break;
        }
    ASSERT_TRUE(part);
    tln::ShopEntry entry;
    entry.kind = tln::shop_item;
    entry.item = part->id;
    // The dearer offer comes first on purpose: a part shows 900, whereas the rule for weapons
    // would pick 300.
    entry.offers = {{30, 900}, {7, 300}};
    s.server_shop->entries = {entry};
    EXPECT_EQ(tln::part_offer(s, *part).price, 900u) << "the first offer, not the cheapest";
    EXPECT_TRUE(tln::part_offer(s, *part).may_buy);
}

} // namespace
