// The inventory on a bare application with the fixture's inventory layouts
// and a session linked to the stand-in service: the kit bar's snapshot,
// saving and putting back, its tabs and Back; the weapons tab's force bar,
// kit places and mend buttons; the lists of every tab over odd inventories
// and what the Gift tab says of each entry.
#include "ui/social/shop/inventory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/ui_state.h"
#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/rules/boxes.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "tests/quas_standin/standin.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/toasts.h"
#include "ui/social/shop.h"
#include "ui/social/shop_helpers.h"
#include "ui/tests/menu_page_rig.h"

namespace {

using tln::Screen;
using tln::WeaponInfo;

// Kit bar places on the fixture's layouts.
constexpr float tab_y = 124;
// Save and put back sit side by side at the foot of the page, on the same row.
constexpr float save_x = 735, restore_x = 811, buttons_y = 689;

// Gives the first match in catalog order, or null when the catalog has none, so callers check the
// result before using it. A weapon counts as wearing when it is sellable.
const WeaponInfo* weapon_of_slot(int slot, bool wears)
{
    for (const WeaponInfo& w : tln::weapons())
        if (w.slot == slot && tln::weapon_is_sellable(w) == wears) return &w;
    return nullptr;
}

// Takes a plain function pointer, so only lambdas without captures fit. The result is null when no
// item matches.
const tln::ItemInfo* game_item_of(bool (*fits)(const tln::ItemInfo&))
{
    for (const tln::ItemInfo& item : tln::items())
        if (fits(item)) return &item;
    return nullptr;
}

struct InventoryPage : menutest::MenuPageRig {
    std::string status;
    std::vector<std::pair<int, std::string>> toasts;
    // Short names for the rig's own state, bound once when the fixture is built. Both the UI state
    // and the session have to stay the same objects for the whole test; their contents may change
    // freely.
    tln::UiState& u = *app.ui;
    tln::Session& s = app.session;

    void SetUp() override
    {
        MenuPageRig::SetUp();
        // A fatal failure in the rig's SetUp only leaves that function, so it has to be asked for
        // here before the application is used.
        if (HasFatalFailure()) return;
        app.screen = Screen::shop;
        u.shop_kind = 2;
        u.inventory_page = 1;
        u.back_screen = Screen::lobby;
        s.server_shop = tln::ShopConfig{};
        // Times left in the inventory count down from this moment, so setting it to the current
        // frame makes the terms a test gives start now.
        s.inventory_time = app.frame_time;
        // Drawing stops as soon as the screen is no longer the shop, so after Back the page cannot
        // go on changing the state under test.
        draw = [this] {
            if (app.screen == Screen::shop) tln::shop_page(app);
        };
        // Both sinks reach into this fixture, one by pointer and one through the captured this, so
        // TearDown has to remove them before the fixture is destroyed.
        tln::ui::set_status_sink(&status);
        tln::ui::set_toast_sink([this](int kind, const std::string& text) {
            toasts.push_back({kind, text});
        });
    }
    void TearDown() override
    {
        tln::ui::set_toast_sink(nullptr);
        tln::ui::set_status_sink(nullptr);
        MenuPageRig::TearDown();
    }
    // The text is cleared first, so an empty result means that nothing at this place gave help,
    // and not that an older text was left over.
    std::string hover(float x, float y)
    {
        status.clear();
        move_to(x, y);
        return status;
    }
    // Lets pending requests finish, then gives the running total. Tests note it before an action
    // and compare the difference afterwards.
    size_t loadouts_sent()
    {
        link.settle(app);
        return link.standin.count("/v1/loadout");
    }
    // The places are in slot order, beginning with primary, secondary and melee; 0xFFFF leaves a
    // place empty.
    tln::Loadout kit(std::array<uint16_t, 6> weapons)
    {
        tln::Loadout l;
        l.weapons = weapons;
        return l;
    }
};

TEST_F(InventoryPage, SavingSendsNothingAndPuttingBackRestoresTheKitAsFirstFound)
{
    const WeaponInfo* primary = weapon_of_slot(0, true);
    const WeaponInfo* melee = weapon_of_slot(2, false);
    ASSERT_TRUE(primary && melee);
    s.owned_forces = {4};
    s.profile.force = 0;
    const tln::Loadout found = kit({primary->id, 0xFFFF, melee->id, 0xFFFF, 0xFFFF, 0xFFFF});
    s.profile.loadout = found;
    // The next frames take the snapshot only while this is false, so the kit to be found must be
    // set before them. Forces 0 and 4 are the playable ones here, which gives the force bar
    // somewhere to go.
    u.kit_snapshot_taken = false;
    run(2);
    ASSERT_TRUE(u.kit_snapshot_taken);
    const size_t before = loadouts_sent();

    EXPECT_EQ(hover(save_x, buttons_y), "Save your kit");
    click_at(save_x, buttons_y);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], (std::pair<int, std::string>{1, "Your kit is saved."}));
    EXPECT_EQ(loadouts_sent(), before) << "saving only confirms";

    // The force bar's right arrow: the next playable force, the weapons kept.
    click_at(340, 189);
    EXPECT_EQ(s.profile.force, 4);
    EXPECT_EQ(s.profile.loadout, found);
    EXPECT_EQ(loadouts_sent(), before + 1);
    // Changed again elsewhere, then put back: force and weapons as noted.
    s.profile.loadout.weapons[2] = 0xFFFF;
    run(2);
    EXPECT_EQ(u.kit_snapshot_force, 0) << "the snapshot is taken once";
    EXPECT_EQ(hover(restore_x, buttons_y), "Put your kit back as you found it");
    click_at(restore_x, buttons_y);
    EXPECT_EQ(s.profile.force, 0);
    EXPECT_EQ(s.profile.loadout, found);
    // One request covers both the force and the weapons. The check is fatal because the last
    // request is read next.
    ASSERT_EQ(loadouts_sent(), before + 2);
    eng::json::Value body = link.standin.requests_to("/v1/loadout").back().json();
    EXPECT_EQ(body["force"].as_int(-1), 0);
}

TEST_F(InventoryPage, WithOnePlayableForceTheForceBarIsOff)
{
    s.owned_forces.clear();
    s.profile.force = 0;
    // With nothing owned, the playable forces are just those with price 0. There must be exactly
    // one of them, or the arrows would have another force to move to and the test would show
    // nothing.
    ASSERT_EQ(tln::playable_forces(s).size(),
              size_t(std::count_if(tln::forces().begin(), tln::forces().end(),
                                   [](const tln::ForceInfo& f) { return f.price == 0; })));
    ASSERT_EQ(tln::playable_forces(s).size(), 1u) << "the fixture's catalog has one free force";
    run(2);
    const size_t before = loadouts_sent();
    // Both arrows are tried, the right one at x 340 and the left one at x 36.
    click_at(340, 189);
    click_at(36, 189);
    EXPECT_EQ(s.profile.force, 0);
    EXPECT_EQ(loadouts_sent(), before);
}

// The weapon pages clear the shop pick, the item and spray pages the inventory pick, and the gift
// page its own. A sub_tab of 5 in the table means that the sub-tab is not checked for that page.
TEST_F(InventoryPage, TheKitBarsTabsSwitchPagesAndResetTheirPicks)
{
    struct Case {
        float x;
        int page;
        int sub_tab;
        bool shop_pick_cleared, item_pick_cleared, gift_pick_cleared;
    } cases[] = {
        {412, 0, 0, true, false, false}, {518, 1, 0, true, false, false},
        {624, 2, 0, false, true, false}, {730, 3, 5, false, false, true},
        {837, 4, 5, false, true, false},
    };
    for (const Case& c : cases) {
        // Starts from the page after the wanted one, wrapping from 4 to 0, so that each click is a
        // real change of page. The sub-tab and all picks get values a reset would visibly change.
        u.inventory_page = (c.page + 1) % 5; // another page first
        u.inventory_sub_tab = 5;
        u.shop_card = u.inventory_card = u.gift_pick = 7;
        run(2);
        click_at(c.x, tab_y);
        EXPECT_EQ(u.inventory_page, c.page) << c.x;
        if (c.sub_tab == 0) {
            EXPECT_EQ(u.inventory_sub_tab, 0) << c.x;
        }
        EXPECT_EQ(u.shop_card, c.shop_pick_cleared ? -1 : 7) << c.x;
        EXPECT_EQ(u.inventory_card, c.item_pick_cleared ? -1 : 7) << c.x;
        if (c.gift_pick_cleared) {
            EXPECT_EQ(u.gift_pick, -1) << c.x << ": nothing to pick";
        }
    }
    // The spray tab pressed again keeps the pick.
    u.inventory_card = 7;
    // The loop ended on page 4, so this click lands on the tab already open. The spray row must
    // stay last in the table for that.
    click_at(837, tab_y);
    EXPECT_EQ(u.inventory_card, 7);
}

// Going back to the shop from the inventory would stay on the same screen, so with that origin
// Back leads to the channels instead; page 2 covers this and the others return to the room.
TEST_F(InventoryPage, BackLetsTheSnapshotGoAndLeavesForTheScreenOfOrigin)
{
    for (int page : {0, 1, 2, 3, 4}) {
        app.screen = Screen::shop;
        u.inventory_page = page;
        u.back_screen = page == 2 ? Screen::shop : Screen::room;
        u.shop_force = 2;
        run(2);
        // Back dropped the snapshot in the round before, so every later round also shows that
        // opening the page again takes a new one.
        EXPECT_TRUE(u.kit_snapshot_taken);
        click_at(948, 723);
        EXPECT_EQ(app.screen, page == 2 ? Screen::channels : Screen::room) << page;
        EXPECT_FALSE(u.kit_snapshot_taken) << page;
        EXPECT_EQ(u.shop_force, -1) << page;
    }
}

TEST_F(InventoryPage, AWornWeaponOnAKitPlaceIsMendedThroughTheMendDialog)
{
    const WeaponInfo* primary = weapon_of_slot(0, true);
    const WeaponInfo* secondary = weapon_of_slot(1, true);
    ASSERT_TRUE(primary && secondary);
    s.owned_weapons = {primary->id, secondary->id};
    // Each entry is the weapon's id, its time left and its condition, with 0xFFFFFFFF meaning for
    // good. The primary is worn down to 40 and the secondary is whole.
    s.weapon_states = {{primary->id, 0xFFFFFFFF, 40}, {secondary->id, 0xFFFFFFFF, 100}};
    s.profile.loadout = kit({primary->id, secondary->id, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    run(2);
    // Gives y 356. The secondary place lies 160 lower, which puts its button at 516, and x is 58
    // for both.
    const float y = 372 - 27 + 11; // the button's middle, on the primary place
    EXPECT_EQ(hover(29 + 8 + 21, y),
              "Mend it for SP " + eng::group_thousands(s.repair_price(primary->id)));
    EXPECT_EQ(hover(29 + 8 + 21, 532 - 27 + 11), "") << "a whole weapon has no mend button";
    // The click only opens the dialog: it fills the sell_ fields with the weapon and mode 0, and
    // those are what the dialog works from.
    click_at(29 + 8 + 21, y);
    EXPECT_EQ(u.sell_ware_id, primary->id);
    EXPECT_EQ(u.sell_ware_kind, uint32_t(tln::shop_weapon));
    EXPECT_EQ(u.sell_mode, 0u);
}

TEST(ConditionTint, AlarmAtNothingWarningBelowTwentyOneWhiteAbove)
{
    struct Case {
        uint8_t condition;
        uint32_t tint;
    } cases[] = {
        {0, 0xff4050ec}, {1, 0xff30a0ec}, {20, 0xff30a0ec}, {21, 0xffffffff}, {100, 0xffffffff}};
    // The condition is cast for the message because a uint8_t would be printed as a character. The
    // values sit on both sides of each change: 0 and 1, 20 and 21.
    for (const Case& c : cases)
        EXPECT_EQ(tln::condition_tint(c.condition), c.tint) << int(c.condition);
}

TEST_F(InventoryPage, FreeForcesCountAsOwnedAndWeaponsFollowTheSubTabsSlot)
{
    s.owned_forces = {4, 200}; // 200: no such force
    std::vector<int> ids;
    for (const tln::ForceInfo* f : tln::playable_forces(s))
        ids.push_back(f->id);
    // Counting, where a search would do for presence, also catches a force listed twice, as could
    // happen to one both free and owned.
    for (const tln::ForceInfo& f : tln::forces())
        EXPECT_EQ(std::count(ids.begin(), ids.end(), f.id), (f.price == 0 || f.id == 4) ? 1 : 0)
            << int(f.id);

    // The first two slots are filled with weapons that wear and the last two with ones that do
    // not, so the lists are shown to hold both sorts.
    const WeaponInfo* of_slot[4] = {weapon_of_slot(0, true), weapon_of_slot(1, true),
                                    weapon_of_slot(2, false), weapon_of_slot(3, false)};
    for (const WeaponInfo* w : of_slot)
        ASSERT_TRUE(w);
    // Catalog order whatever the order owned, unknown ids left out.
    s.owned_weapons = {of_slot[3]->id, 0xFFFF, of_slot[1]->id,
                       of_slot[0]->id, 0x7FFE, of_slot[2]->id};
    std::vector<const WeaponInfo*> all(std::begin(of_slot), std::end(of_slot));
    // The pointers lead into the one catalog array, so sorting them by address puts them in
    // catalog order.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(tln::inventory_weapons(s, 0), all);
    EXPECT_EQ(tln::inventory_weapons(s, 9), all) << "any other sub-tab lists all";
    // Sub-tab 0 lists everything, so tab n stands for slot n - 1: tab 1 must show the slot 0
    // weapon alone.
    for (int tab = 1; tab <= 4; ++tab)
        EXPECT_EQ(tln::inventory_weapons(s, tab), std::vector<const WeaponInfo*>{of_slot[tab - 1]})
            << tab;
}

TEST_F(InventoryPage, ItemsAndSpraysKeepTheSessionsOrderAndOnlyWhatTheCatalogKnows)
{
    // Usable items with function 8 are kept off the list. The catalog may have none, so this one
    // is added further down only when found, while the part and the two usable items are required.
    const tln::ItemInfo* hidden =
        game_item_of([](const tln::ItemInfo& i) { return i.usable != 0 && i.function == 8; });
    const tln::ItemInfo* part = game_item_of([](const tln::ItemInfo& i) { return i.usable == 0; });
    std::vector<const tln::ItemInfo*> usable;
    for (const tln::ItemInfo& i : tln::items())
        if (i.usable != 0 && i.function != 8 && usable.size() < 2) usable.push_back(&i);
    ASSERT_TRUE(part && usable.size() == 2);
    // The second usable item comes before the first, so a list in catalog order would fail. The
    // part is left out although it is held for good, and the last entry stays although its time is
    // 0, because its final field is 3.
    s.item_times = {
        {usable[1]->id, 60, 0}, {part->id, 0xFFFFFFFF, 0}, {0xBFFF, 60, 0}, {usable[0]->id, 0, 3}};
    if (hidden) s.item_times.push_back({hidden->id, 60, 0});
    EXPECT_EQ(tln::inventory_items(s), (std::vector<const tln::ItemInfo*>{usable[1], usable[0]}));

    const tln::SprayInfo* a = tln::spray_by_id(3);
    const tln::SprayInfo* b = tln::spray_by_id(1);
    const tln::SprayInfo* c = tln::spray_by_id(2);
    ASSERT_TRUE(a && b && c);
    // Spray 1 has 60 s counted from 100, so it is listed at 100 and has run out by 200. Spray 2
    // has 0 left from the start. The ids are given as 3, 1, 2 so that sorting by id would show.
    s.inventory_time = 100.0;
    s.spray_times = {{3, 0xFFFFFFFF, 0}, {9999, 60, 0}, {1, 60, 0}, {2, 0, 0}};
    EXPECT_EQ(tln::inventory_sprays(s, 100.0), (std::vector<const tln::SprayInfo*>{a, b}))
        << "for good kept, unknown and run out left out";
    EXPECT_EQ(tln::inventory_sprays(s, 200.0), (std::vector<const tln::SprayInfo*>{a}))
        << "the rented one ran out";
}

TEST_F(InventoryPage, GiftEntriesAreGiftsThenHeldBagsThenBoxesWhileTheRewardsAreLoaded)
{
    s.gifts = {{7, 0, 1, 7, "Ann"}, {500, 2, 1, 0, "Bo"}};
    // The last field is how many are held: bag 3 has 0 and must not appear.
    s.inventory_last = {{0, 0, 2}, {3, 0, 0}, {5, 0, 1}};
    using E = tln::GiftEntry;
    const std::vector<std::pair<E::Kind, uint32_t>> without_rewards = {
        {E::gift, 7}, {E::gift, 500}, {E::bag, 0}, {E::bag, 5}};
    // Reduces the entries to kind and id, since this test is about which ones appear and in what
    // order.
    const auto kinds = [](const std::vector<E>& list) {
        std::vector<std::pair<E::Kind, uint32_t>> out;
        for (const E& e : list)
            out.push_back({e.kind, e.id});
        return out;
    };
    EXPECT_EQ(kinds(tln::gift_entries(s)), without_rewards)
        << "no boxes while the rewards state is not loaded";
    s.rewards = tln::RewardsState{};
    // Boxes are counted by box number. Those left at 0 give no entry, and a count of 65535 still
    // gives just one.
    s.rewards->boxes[2] = 1;
    s.rewards->boxes[9] = 65535;
    std::vector<std::pair<E::Kind, uint32_t>> with_rewards = without_rewards;
    with_rewards.push_back({E::box, 2});
    with_rewards.push_back({E::box, 9});
    EXPECT_EQ(kinds(tln::gift_entries(s)), with_rewards);
    // Gift 500 and bag 0 fold to different keys.
    EXPECT_NE(tln::gift_key({E::gift, 500, 1}), tln::gift_key({E::bag, 0, 1}));
}

// A pick is one number for all three kinds: boxes use their own number, gifts start at 1000 and
// bags at 1000000. So 1042 is gift 42 and 1000005 is bag 5.
TEST_F(InventoryPage, TheGiftTabPicksTheFirstEntryWhenThePickNamesNone)
{
    s.gifts = {{42, 0, 1, 7, "Ann"}};
    s.inventory_last = {{5, 0, 1}};
    u.inventory_page = 3;
    u.gift_pick = 1000 + 41; // no such gift
    run(2);
    EXPECT_EQ(u.gift_pick, 1000 + 42);
    u.gift_pick = 1000000 + 5;
    run(2);
    EXPECT_EQ(u.gift_pick, 1000000 + 5) << "a pick that names an entry stays";
    // Here the page is drawn with an empty list and leaves the pick; it is the press on the tab
    // that clears it to -1.
    s.gifts.clear();
    s.inventory_last.clear();
    u.gift_pick = 1000 + 42;
    run(2);
    EXPECT_EQ(u.gift_pick, 1000 + 42) << "nothing to pick from: the pick stays";
}

TEST_F(InventoryPage, TheGiftTabSaysWhatEachEntryIsAndHolds)
{
    const tln::ItemInfo* item = game_item_of([](const tln::ItemInfo& i) { return i.usable != 0; });
    ASSERT_TRUE(item);
    const std::string open_it =
        "\n\nOpen it and it is yours, as if you had bought it. What you already own for "
        "good comes as SP instead.";
    // The length 11 for Eve's name takes in the literal's closing NUL as well as the escape, bell
    // and line break. The last name is nothing but control bytes, so nothing of it can be shown
    // and the text has ? in its place.
    s.gifts = {{7, tln::shop_weapon, 1, 7, "Ann"},
               {8, tln::shop_item, item->id, 30, "Bo"},
               {9, tln::shop_weapon, 1, 0, std::string("\x1b[31mEve\x07\n", 11)},
               {10, tln::shop_weapon, 1, 7, "\x01\x02"}};
    s.rewards = tln::RewardsState{};
    tln::RewardBox box;
    box.box = 4;
    // Weights 3 and 1 add up to 4, which gives 75.0% and 25.0%.
    box.prizes = {{tln::BoxPrizeKind::Sp, 3, 100, 100, ""}, {tln::BoxPrizeKind::Xp, 1, 50, 50, ""}};
    tln::RewardBox zero;
    zero.box = 4;
    // A second table for box 4 whose weights add up to 0. It must read 0.0% without a division by
    // zero, and it shows that the shares are worked out within each table and not across both.
    zero.prizes = {{tln::BoxPrizeKind::Sp, 0, 1, 1, ""}};
    tln::RewardBox other;
    other.box = 5;
    other.prizes = {{tln::BoxPrizeKind::Sp, 1, 9, 9, ""}};
    s.rewards->tables = {box, other, zero};
    const tln::BoxKindInfo& kind = tln::box_kind_info(4);

    const std::string weapon = tln::ware_display_name(tln::shop_weapon, 1);
    // The expected texts are put together with the same helpers the page has, so this pins the
    // order of the parts and the fixed sentences, not how a ware or a duration is worded. Key
    // 1000000 + 70000 would turn into bag 4464 if it were cut to 16 bits.
    struct Case {
        int32_t key;
        std::string text;
    } cases[] = {
        {1007, weapon + "\n\nA gift from Ann: " + tln::offer_duration_text(tln::shop_weapon, 1, 7) +
                   "." + open_it},
        {1008, tln::ware_display_name(tln::shop_item, item->id) +
                   "\n\nA gift from Bo: " + tln::offer_duration_text(tln::shop_item, item->id, 30) +
                   ".\n\n" + item->description + open_it},
        {1009, weapon + "\n\nA gift from " + eng::clean_text(s.gifts[2].from, 32) + ": " +
                   tln::offer_duration_text(tln::shop_weapon, 1, 0) + "." + open_it},
        {1010, weapon + "\n\nA gift from ?: " + tln::offer_duration_text(tln::shop_weapon, 1, 7) +
                   "." + open_it},
        {4, std::string(kind.display_name) + "\n\n" + kind.description +
                "\n\nWhat one holds, and how often:" + "\n  75.0%  " +
                tln::prize_text(box.prizes[0]) + "\n  25.0%  " + tln::prize_text(box.prizes[1]) +
                "\n  0.0%  " + tln::prize_text(zero.prizes[0])},
        {1011, ""}, // no such gift
        {500, ""},  // 10..999 name nothing
        {-1, ""},
        {1000000 + 70000, ""}, // past any bag id
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::gift_details_text(s, c.key), c.text) << c.key;
    // The expected text above went through clean_text too, so it would match even if control bytes
    // were left in; this looks at the cleaned name itself.
    const std::string cleaned = eng::clean_text(s.gifts[2].from, 32);
    EXPECT_EQ(cleaned.find_first_of("\x1b\x07\n"), std::string::npos)
        << "the sender's control bytes are dropped";

    // Without the rewards the box is still described, as its name and description do not come from
    // them; just the lines with the odds are missing.
    s.rewards.reset();
    EXPECT_EQ(tln::gift_details_text(s, 4), std::string(kind.display_name) + "\n\n" +
                                                kind.description +
                                                "\n\nWhat one holds, and how often:");
}

TEST_F(InventoryPage, ABagOfTheShopInForceIsDescribedByItsContents)
{
    tln::ShopCapsule bag;
    bag.id = 12;
    bag.name = "Lucky Bag";
    tln::CapsulePrize prize;
    prize.weight = 1;
    bag.prizes = {prize, prize};
    s.service_shop = tln::ShopConfig{};
    // The shop gets its own copy, so bag can still be used for the expected text.
    s.service_shop->bags.push_back(bag);
    // Makes sure the session finds the bag at all, so that a failure below is about the text.
    ASSERT_TRUE(s.duffle_bag_by_id(12));
    EXPECT_EQ(tln::gift_details_text(s, 1000000 + 12),
              "Lucky Bag\n\nOne of the shop's Duffle Bags. Opened, it holds one of these:" +
                  tln::bag_contents_text(bag));
    EXPECT_EQ(tln::gift_details_text(s, 1000000 + 13), "");
}

TEST_F(InventoryPage, ARefusedOrUnansweredKitChangeStaysAndTheSnapshotIsKeptForAnotherTry)
{
    s.owned_forces = {4};
    s.profile.force = 0;
    const WeaponInfo* melee = weapon_of_slot(2, false);
    ASSERT_TRUE(melee);
    s.profile.loadout = kit({0xFFFF, 0xFFFF, melee->id, 0xFFFF, 0xFFFF, 0xFFFF});
    const tln::Loadout found = s.profile.loadout;
    // The snapshot is taken here, with force 0, before any fault is set; every case compares
    // against it.
    run(2);
    struct Case {
        const char* what;
        tlntest::StandinFault fault;
    } cases[] = {{"refused", {0.0, false, 409, R"({"error":"no"})", "application/json", -1}},
                 {"unanswered", {0.0, true, 0, "", "text/html", -1}}};
    for (const Case& c : cases) {
        link.standin.set_fault("/v1/loadout", c.fault);
        // The changed force stays after a failed request, so it is put back by hand for the next
        // case. The snapshot is not taken again by this.
        s.profile.force = 0;
        click_at(340, 189);
        // Waits until the request has ended, by refusal or without an answer, so the checks see
        // the state after the failure and not one still waiting for it.
        link.settle(app);
        run(2);
        EXPECT_EQ(s.profile.force, 4) << c.what;
        EXPECT_EQ(s.profile.loadout, found) << c.what;
        EXPECT_TRUE(u.kit_snapshot_taken) << c.what;
        EXPECT_EQ(u.kit_snapshot_force, 0) << c.what;
        EXPECT_EQ(u.kit_snapshot, found.weapons) << c.what;
        link.standin.clear_faults();
    }
}

TEST_F(InventoryPage, EveryTabDrawsAnInventoryAtItsLimitsWithUnknownIdsAndOddTimes)
{
    // 1,000 pack weapons, owned with the built-in ones up to the limit.
    tln::pack::Registry packs;
    const WeaponInfo* model = weapon_of_slot(0, true);
    ASSERT_TRUE(model);
    for (uint16_t i = 0; i < 1000; ++i) {
        WeaponInfo w = *model;
        w.id = uint16_t(tln::pack_weapon_bit + i);
        w.name = "Pack gun " + std::to_string(i);
        packs.weapons.push_back(w);
    }
    tln::pack::install_registry(packs);
    // Clears the registry on every way out, including a failed ASSERT, so pack weapons do not stay
    // behind for later tests. Being declared after packs, it runs while packs still exists.
    struct Unregister {
        ~Unregister() { tln::pack::clear_registry(); }
    } unregister;

    // Stops one short of the limit to leave room for the unknown id, which brings the list to
    // exactly the limit.
    for (const WeaponInfo* w : tln::weapons_with_packs())
        if (s.owned_weapons.size() < tln::proto::inventory_weapons_max - 1)
            s.owned_weapons.push_back(w->id);
    s.owned_weapons.push_back(0x7FFF); // unknown
    ASSERT_EQ(s.owned_weapons.size(), tln::proto::inventory_weapons_max);
    // Even places are held for good and odd ones have no time left. Every third condition is 0 and
    // the rest are 255, above a whole weapon's 100.
    for (size_t i = 0; i < s.owned_weapons.size(); ++i)
        s.weapon_states.push_back(
            {s.owned_weapons[i], i % 2 ? 0u : 0xFFFFFFFFu, uint8_t(i % 3 ? 255 : 0)});
    // Steps of 4 mix known force ids with ones the catalog does not have.
    for (size_t f = 0; f < tln::proto::inventory_forces_max; ++f)
        s.owned_forces.push_back(uint16_t(f * 4));
    for (const tln::ItemInfo* item : tln::items_with_packs())
        if (s.item_times.size() < tln::proto::inventory_items_max - 1)
            s.item_times.push_back({item->id, item->id % 2 ? 0u : 0xFFFFFFFFu, 65535});
    s.item_times.push_back({0xBFFF, 60, 1}); // unknown
    s.worn_items = {0xBFFF, 0xFFFF};
    for (uint16_t id = 0; id < 40; ++id)
        s.spray_times.push_back({id, id % 2 ? 0u : 0xFFFFFFFFu, 0});
    s.carried_spray = 0x7FFF;
    // The ware kind runs from 0 to 5. The ware id wraps for the last two gifts: 199 * 331 is
    // 65869, which becomes 333 in 16 bits.
    for (uint32_t g = 0; g < 200; ++g)
        s.gifts.push_back({g, uint8_t(g % 6), uint16_t(g * 331), uint16_t(g % 2 ? 0 : 65535),
                           std::string("\x1b\x01", 2)});
    for (uint16_t b = 0; b < 50; ++b)
        s.inventory_last.push_back({uint16_t(b * 1300), 0, uint16_t(b % 3)});
    s.rewards = tln::RewardsState{};
    s.rewards->boxes.fill(65535);
    s.profile.force = 250; // unknown
    // The same weapon sits on two places, next to unknown ids and an empty place.
    s.profile.loadout = kit({0x7FFF, 0xFFFE, model->id, 0x7FFF, model->id, 0xFFFF});

    // Page 17 and sub-tabs 7 and 99 do not exist. The main point is that every combination draws
    // to the end; the screen is checked to show that none of them left the shop.
    for (int page : {0, 1, 2, 3, 4, 17}) {
        u.inventory_page = page;
        for (int sub : {0, 1, 4, 7, 99}) {
            u.inventory_sub_tab = sub;
            u.shop_force = page == 0 && sub == 7 ? 250 : -1;
            // Set again for each combination, because drawing may replace a pick that names
            // nothing.
            u.shop_card = u.inventory_card = u.gift_pick = 0x7FFF;
            run(2);
            EXPECT_EQ(app.screen, Screen::shop) << page << "/" << sub;
        }
    }
    EXPECT_EQ(tln::inventory_weapons(s, 0).size(), tln::proto::inventory_weapons_max - 1)
        << "the unknown one left out";
    // Half of the sprays were given a time of 0, and the list must have dropped them.
    const std::vector<const tln::SprayInfo*> sprays = tln::inventory_sprays(s, app.frame_time);
    for (const tln::SprayInfo* spray : sprays)
        EXPECT_NE(s.spray_time_left(spray->id, app.frame_time), 0);

    // A condition past 100 counts as whole: no mend button; at 0 there is one.
    u.inventory_page = 1;
    // The primary place held an unknown id until now, and a mend button needs a weapon the catalog
    // knows.
    s.profile.loadout.weapons[0] = model->id;
    for (uint8_t condition : {uint8_t(255), uint8_t(0)}) {
        for (tln::proto::WeaponTerm& term : s.weapon_states)
            if (term.id == model->id) term.condition = condition;
        run(2);
        EXPECT_EQ(hover(29 + 8 + 21, 372 - 27 + 11).empty(), condition == 255) << int(condition);
    }
}

} // namespace
