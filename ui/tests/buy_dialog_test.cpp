// The buy and gift dialog over the weapon shop: its terms (offer, price,
// what is held, the gift's rules and the refusals) from the session, and
// clicks on its radios, gift box, friends list and Confirm that reach the
// stand-in's approval and the loopback host as a Buy or a SendGift.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/text.h"
#include "game/rules/ranks.h"
#include "ui/social/shop/dialogs.h"
#include "ui/social/shop_cards.h"
#include "ui/tests/shop_dialogs_rig.h"

namespace {

using dialogtest::ShopDialogs;
using tln::BuyTerms;
using tln::FriendEntry;
using tln::ShopOffer;

constexpr uint32_t red_balance = 0xff4050ec;

// The purchase's places (top 196, bottom 554) and the gift's (150, 660).
constexpr float radio_x = 476, first_radio_y = 297, radio_step = 24;
// Both sit 36 above the dialog's bottom edge: 554 - 36 and 660 - 36.
constexpr float confirm_x = 588, buy_confirm_y = 518, gift_confirm_y = 624;
constexpr float gift_box_x = 326, buy_gift_box_y = 439;
constexpr float picker_x = 400, first_friend_y = 369;

FriendEntry friend_entry(const char* name, uint8_t state, bool online)
{
    FriendEntry f;
    f.name = name;
    f.state = state;
    f.online = online;
    return f;
}

// The rifle is whichever weapon the helper finds for the primary slot, so the tests that check
// prices give it their own offers with sell().
struct BuyDialog : ShopDialogs {
    const tln::WeaponInfo& rifle = dialogtest::sold_weapon(tln::slot_primary);

    // Draws three frames so that the dialog is up before a test hovers or clicks. Tests that only
    // read the terms call open_buy_dialog directly and need no frame.
    void open(uint8_t kind, uint16_t id)
    {
        tln::open_buy_dialog(u, kind, id);
        run(3);
    }
    // Meets both conditions for a gift: the experience of rank 15 and a list with friends in it.
    // The request stands first, so the picker's first row is Kestrel only if requests are left
    // out.
    void may_gift()
    {
        s.xp = tln::rank_xp(15);
        s.friends = tln::FriendList{};
        s.friends->entries = {friend_entry("Asker", 1, true), friend_entry("Kestrel", 0, true),
                              friend_entry("Moth", 0, false)};
    }
};

// Each row compares the terms without drawing a frame. The balance line looks at the shortfall
// first: below the price it names the missing SP, whatever the reason for the refusal. A purchase
// refused although the SP would cover it leaves the amount as it is, so 9,000 stays 9,000.
TEST_F(BuyDialog, TermsFollowWhatIsHeldTheSpAndTheSale)
{
    struct Case {
        const char* name;
        uint32_t sp;
        uint32_t held; // 0 none, else the seconds left (0xFFFFFFFF for good)
        bool listed;
        uint32_t offer;
        bool can_confirm;
        const char* reason;
        uint32_t price;
        const char* balance; // what is left after it, or what is missing
    };
    const Case cases[] = {
        {"enough for the first", 1000, 0, true, 0, true, "", 1000, "You have SP 1,000; after it, SP 0"},
        {"exactly the price", 5000, 0, true, 1, true, "", 5000, "You have SP 5,000; after it, SP 0"},
        {"short by one", 4999, 0, true, 1, false, "Not enough SP", 5000, "You have SP 4,999; SP 1 short"},
        {"far short", 250, 0, true, 1, false, "Not enough SP", 5000, "You have SP 250; SP 4,750 short"},
        {"offer past the end held to the last", 9000, 0, true, 7, true, "", 5000,
         "You have SP 9,000; after it, SP 4,000"},
        {"negative offer counts as the first", 9000, 0, true, UINT32_MAX, true, "", 1000,
         "You have SP 9,000; after it, SP 8,000"},
        {"owned for good", 9000, tln::proto::held_for_good, true, 0, false, "Not enough SP", 1000,
         "You have SP 9,000; after it, SP 9,000"},
        {"owned for good and short", 400, tln::proto::held_for_good, true, 0, false, "Not enough SP", 1000,
         "You have SP 400; SP 600 short"},
        {"rented: renting again", 9000, 3600, true, 0, true, "", 1000, "You have SP 9,000; after it, SP 8,000"},
        {"not on sale", 9000, 0, false, 0, false, "Not on sale", 1000, "You have SP 9,000; after it, SP 9,000"},
        {"not on sale and short", 999, 0, false, 0, false, "Not on sale", 1000, "You have SP 999; SP 1 short"},
    };
    for (const Case& c : cases) {
        s.owned_weapons.clear();
        s.weapon_states.clear();
        s.server_shop = tln::ShopConfig{};
        sell(tln::shop_weapon, rifle.id, {{7, 1000}, {0, 5000}}, c.listed);
        if (c.held) own_weapon(rifle.id, c.held);
        s.sp = c.sp;
        tln::open_buy_dialog(u, tln::shop_weapon, rifle.id);
        // Goes in unchecked, and buy_terms brings it into range: with two offers, 7 becomes index
        // 1 at 5,000, while UINT32_MAX is taken as below zero and becomes index 0 at 1,000.
        u.buy_offer = c.offer;
        const BuyTerms t = tln::buy_terms(app);
        EXPECT_TRUE(t.known) << c.name;
        EXPECT_EQ(t.can_confirm, c.can_confirm) << c.name;
        EXPECT_EQ(t.reason, c.reason) << c.name;
        EXPECT_EQ(t.price, c.price) << c.name;
        EXPECT_EQ(tln::buy_balance_line(t, s.sp), c.balance) << c.name;
    }
}

// The time left is rounded up to whole units: 59 s gives 1 min, and 86,401 s gives 2 days. A full
// day of 86,400 s still reads as 24 hours, so days start one second later.
TEST_F(BuyDialog, NotesSayWhatIsHeldInTheSharedTimeText)
{
    struct Case {
        uint32_t left;
        const char* note;
    };
    const Case cases[] = {
        {tln::proto::held_for_good, "You own it for good already."},
        {59, "You have it: 1 min left. Renting again adds the days to what is left; for good keeps it."},
        {3600, "You have it: 1 hours left. Renting again adds the days to what is left; for good keeps it."},
        {86400, "You have it: 24 hours left. Renting again adds the days to what is left; for good keeps it."},
        {86401, "You have it: 2 days left. Renting again adds the days to what is left; for good keeps it."},
        {0, "A rented gun goes back when its days run out; what you made of it goes with it."},
    };
    for (const Case& c : cases) {
        s.owned_weapons.clear();
        s.weapon_states.clear();
        if (c.left) own_weapon(rifle.id, c.left);
        tln::open_buy_dialog(u, tln::shop_weapon, rifle.id);
        EXPECT_EQ(tln::buy_note(tln::buy_terms(app)), c.note) << c.left;
    }
    // Anything but a weapon has no note when not held.
    const tln::ItemInfo& part = dialogtest::item_where([](const tln::ItemInfo& i) { return i.usable == 0; });
    tln::open_buy_dialog(u, tln::shop_item, part.id);
    EXPECT_EQ(tln::buy_note(tln::buy_terms(app)), "");
}

// An item is counted when it is usable and its first offer has no days; with days in that offer it
// is timed. Both items are found by these properties and not by a fixed number, so the test needs
// only one of each in the item table.
TEST_F(BuyDialog, AUseOnceItemIsCountedAndEverythingElseTimed)
{
    const tln::ItemInfo& once = dialogtest::item_where(
        [](const tln::ItemInfo& i) { return i.usable == 1 && i.offers[0].days == 0 && i.offers[0].price != 0; });
    const tln::ItemInfo& timed = dialogtest::item_where(
        [](const tln::ItemInfo& i) { return i.usable == 1 && i.offers[0].days != 0 && i.offers[0].price != 0; });
    struct Case {
        uint8_t kind;
        uint16_t id;
        bool counted;
    };
    const Case cases[] = {{tln::shop_item, once.id, true},   {tln::shop_item, timed.id, false},
                          {tln::shop_weapon, rifle.id, false}, {tln::shop_force, 1, false},
                          {tln::shop_spray, 1, false}};
    for (const Case& c : cases) {
        tln::open_buy_dialog(u, c.kind, c.id);
        const BuyTerms t = tln::buy_terms(app);
        EXPECT_TRUE(t.known) << int(c.kind) << " " << c.id;
        EXPECT_EQ(t.counted, c.counted) << int(c.kind) << " " << c.id;
    }
}

TEST_F(BuyDialog, AnUnknownWareClosesTheDialogWithoutDrawingIt)
{
    // Written straight into the menu state because open() takes only 16 bits. 0x7FFF fits but
    // names no weapon; cut to 16 bits before the lookup, 0x10000 would turn into 0 and 0xFFFFFFFE
    // into 0xFFFE. UINT32_MAX is left out, being the value of a closed dialog.
    for (uint32_t id : {0x7FFFu, 0x10000u, 0xFFFFFFFEu}) {
        u.buy_ware_id = id;
        u.buy_ware_kind = tln::shop_weapon;
        run(2);
        EXPECT_EQ(u.buy_ware_id, UINT32_MAX) << id;
        EXPECT_FALSE(shown("Buy")) << id;
    }
    // A kind above the sprays is a spray; spray 1 is known.
    u.buy_ware_id = 1;
    u.buy_ware_kind = 9;
    run(3);
    EXPECT_EQ(u.buy_ware_id, 1u);
    EXPECT_EQ(tln::buy_terms(app).kind, tln::shop_spray);
}

// Follows one purchase through: the radio sets the offer, Confirm gets an approval from the
// service, and the Buy to the host carries it. Both messages must name the same 2,500. The 3,000
// SP cover the second offer but not the third.
TEST_F(BuyDialog, TheSecondRadioAndConfirmBuyThatOfferAndClose)
{
    sell(tln::shop_weapon, rifle.id, {{7, 1000}, {30, 2500}, {0, 5000}});
    s.sp = 3000;
    open(tln::shop_weapon, rifle.id);
    ASSERT_TRUE(shown("Buy"));
    click_at(radio_x, first_radio_y + radio_step);
    EXPECT_EQ(u.buy_offer, 1u);
    EXPECT_EQ(hover(confirm_x, buy_confirm_y), "Buy it");
    click_at(confirm_x, buy_confirm_y);
    // The click itself clears the ware, without waiting for the service; the popup is checked only
    // after further frames.
    EXPECT_EQ(u.buy_ware_id, UINT32_MAX);
    run(2);
    EXPECT_FALSE(shown("Buy"));

    // The stand-in approved 2,500 SP and the host got that offer.
    const std::vector<eng::json::Value> approvals = link.service_bodies(app, "/v1/approval");
    ASSERT_EQ(approvals.size(), 1u);
    EXPECT_EQ(approvals[0].find("amount").as_uint(0), 2500u);
    const std::vector<tln::proto::Buy> sent = buys();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, tln::shop_weapon);
    EXPECT_EQ(sent[0].item, rifle.id);
    EXPECT_EQ(sent[0].offer, 1);
    EXPECT_EQ(sent[0].amount, 2500u);
    // Only the start is compared: rfind from position 0 can match nowhere but at the front, so 0
    // means the prefix is there and the rest may vary.
    EXPECT_EQ(sent[0].approval.rfind("ap-77-", 0), 0u) << sent[0].approval;
}

// The approval comes before the Buy, so a 403 there leaves the host without a message and the SP
// as they were. With the dialog already closed, the refusal reaches the player as a result of 0
// with a text.
TEST_F(BuyDialog, APurchaseTheServiceRefusesClosesAndComesBackAsAFailedResult)
{
    link.standin.route("POST", "/v1/approval", [](const tlntest::StandinRequest&) {
        return tlntest::StandinAnswer::error(403, "Not today.", "refused");
    });
    sell(tln::shop_weapon, rifle.id, {{7, 1000}});
    s.sp = 5000;
    open(tln::shop_weapon, rifle.id);
    click_at(confirm_x, buy_confirm_y);
    EXPECT_EQ(u.buy_ware_id, UINT32_MAX);
    link.settle(app);
    ASSERT_EQ(s.shop_results.size(), 1u);
    EXPECT_EQ(s.shop_results[0].result, 0);
    EXPECT_FALSE(s.shop_results[0].text.empty());
    EXPECT_TRUE(buys().empty());
    EXPECT_EQ(s.sp, 5000u);
}

TEST_F(BuyDialog, ARefusedConfirmCarriesItsReasonSendsNothingAndTheBalanceTurnsRed)
{
    sell(tln::shop_weapon, rifle.id, {{7, 1000}});
    s.sp = 999;
    open(tln::shop_weapon, rifle.id);
    EXPECT_TRUE(drew_colour(red_balance));
    EXPECT_EQ(hover(confirm_x, buy_confirm_y), "Not enough SP");
    click_at(confirm_x, buy_confirm_y);
    EXPECT_EQ(u.buy_ware_id, rifle.id);
    // Lets anything sent come through first; without it the two checks below could pass just
    // because nothing had been delivered yet.
    link.settle(app);
    EXPECT_TRUE(buys().empty());
    EXPECT_TRUE(link.standin.requests_to("/v1/approval").empty());

    // Enough SP: grey again. Owned for good: refused, but grey.
    s.sp = 1000;
    run(2);
    EXPECT_FALSE(drew_colour(red_balance));
    // Red follows the shortfall and not the refusal: 1,000 SP against a price of 1,000 leaves
    // nothing missing, though Confirm is still off.
    own_weapon(rifle.id);
    run(2);
    EXPECT_EQ(hover(confirm_x, buy_confirm_y), "Not enough SP");
    EXPECT_FALSE(drew_colour(red_balance));
}

// A price of 0 can be confirmed, and so can the largest 32-bit one when the balance equals it. One
// SP less must be refused; a comparison in float, where both values round to the same number,
// would let it through.
TEST_F(BuyDialog, PricesAtBothEndsOfThirtyTwoBitsAreShownAndChargedWhole)
{
    sell(tln::shop_weapon, rifle.id, {{7, 0}, {0, UINT32_MAX}});
    s.sp = UINT32_MAX;
    tln::open_buy_dialog(u, tln::shop_weapon, rifle.id);
    BuyTerms t = tln::buy_terms(app);
    EXPECT_TRUE(t.can_confirm);
    EXPECT_EQ(t.price, 0u);
    u.buy_offer = 1;
    t = tln::buy_terms(app);
    EXPECT_TRUE(t.can_confirm);
    EXPECT_EQ(t.price, UINT32_MAX);
    EXPECT_EQ(tln::balance_line(s.sp, s.sp - t.price), "You have SP 4,294,967,295; after it, SP 0");
    s.sp = UINT32_MAX - 1;
    EXPECT_FALSE(tln::buy_terms(app).can_confirm);
}

TEST_F(BuyDialog, TheGiftBoxTakesRankFifteenAndGrowsTheDialog)
{
    sell(tln::shop_weapon, rifle.id, {{7, 1000}});
    s.sp = 5000;
    // One rank short, so the box is off: its tooltip names the rank that is needed and the click
    // changes nothing.
    s.xp = tln::rank_xp(14);
    open(tln::shop_weapon, rifle.id);
    const std::string rank_help =
        std::string("Sending a gift takes the rank of ") + tln::rank_name(15) + " or higher";
    EXPECT_EQ(hover(gift_box_x, buy_gift_box_y), rank_help);
    click_at(gift_box_x, buy_gift_box_y);
    EXPECT_FALSE(u.buy_as_gift);
    // Set by hand below the rank, the flag is cleared.
    u.buy_as_gift = true;
    run(2);
    EXPECT_FALSE(u.buy_as_gift);

    may_gift();
    run(2);
    EXPECT_EQ(hover(gift_box_x, buy_gift_box_y),
              "Pay for it and send it to a friend: it waits in their inventory's Gift tab");
    click_at(gift_box_x, buy_gift_box_y);
    ASSERT_TRUE(u.buy_as_gift);
    // The gift's confirm sits 106 lower; the purchase's place is empty now.
    EXPECT_EQ(hover(confirm_x, gift_confirm_y), "Choose the friend who will receive the gift");
    EXPECT_EQ(hover(confirm_x, buy_confirm_y), "");

    // Not giftable: the box is off with its own reason.
    u.buy_as_gift = false;
    // A new shop removes the giftable listing; the last two arguments then put the rifle on sale
    // but bar it as a gift. The rank is high enough by now, so the tooltip gives this reason
    // instead.
    s.server_shop = tln::ShopConfig{};
    sell(tln::shop_weapon, rifle.id, {{7, 1000}}, true, false);
    run(2);
    EXPECT_EQ(hover(gift_box_x, buy_gift_box_y), "This cannot be sent as a gift");
}

TEST_F(BuyDialog, AFriendOnDutyIsPickedByTheBareNameAndTheDiscountedGiftIsSent)
{
    sell(tln::shop_weapon, rifle.id, {{7, 1000}, {0, 5000}});
    s.server_shop->gift_discount = 200; // held to the most a shop may give
    // Less than the full 1,000 but more than the discounted 100, so a working Confirm shows that
    // the balance is checked against the gift's price.
    s.sp = 600;
    may_gift();
    open(tln::shop_weapon, rifle.id);
    u.buy_as_gift = true;
    run(2);

    // The two lists run side by side: a line is what the picker shows, and the name at the same
    // index is what a click stores, which keeps the mark out of gift_to and the message.
    const tln::GiftFriends friends = tln::gift_friends(app);
    EXPECT_EQ(friends.names, (std::vector<std::string>{"Kestrel", "Moth"}));
    EXPECT_EQ(friends.lines, (std::vector<std::string>{"Kestrel   (on duty)", "Moth"}));
    click_at(picker_x, first_friend_y);
    EXPECT_EQ(u.gift_to, "Kestrel");
    const BuyTerms t = tln::buy_terms(app);
    EXPECT_EQ(t.price, 100u); // 1,000 at 90 % off
    EXPECT_EQ(hover(confirm_x, gift_confirm_y), "Send the gift");
    click_at(confirm_x, gift_confirm_y);
    EXPECT_EQ(u.buy_ware_id, UINT32_MAX);

    const std::vector<eng::json::Value> approvals = link.service_bodies(app, "/v1/approval");
    ASSERT_EQ(approvals.size(), 1u);
    EXPECT_EQ(approvals[0].find("to").as_string(), "Kestrel");
    const std::vector<tln::proto::SendGift> sent = gifts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, "Kestrel");
    EXPECT_EQ(sent[0].offer, 0);
    EXPECT_EQ(sent[0].amount, 100u);
    EXPECT_TRUE(buys().empty());
}

// The friend is checked before the SP: with nobody chosen and 100 SP against 500, the reason is
// the missing friend while the balance line already shows 400 short. The name must match an entry
// exactly, so "kestrel" is refused.
TEST_F(BuyDialog, AGiftNeedsAListedFriendAndTheGiftPrice)
{
    sell(tln::shop_weapon, rifle.id, {{7, 1000}});
    s.server_shop->gift_discount = 50;
    may_gift();
    tln::open_buy_dialog(u, tln::shop_weapon, rifle.id);
    u.buy_as_gift = true;
    struct Case {
        const char* to;
        uint32_t sp;
        bool can_confirm;
        const char* reason;
        const char* balance; // against the gift price, 500
    };
    const Case cases[] = {
        {"", 5000, false, "Choose the friend who will receive the gift", "You have SP 5,000; after it, SP 5,000"},
        {"Asker", 5000, false, "Choose the friend who will receive the gift", // a request, not a friend
         "You have SP 5,000; after it, SP 5,000"},
        {"kestrel", 5000, false, "Choose the friend who will receive the gift",
         "You have SP 5,000; after it, SP 5,000"},
        {"", 100, false, "Choose the friend who will receive the gift", "You have SP 100; SP 400 short"},
        {"Kestrel", 499, false, "Not enough SP", "You have SP 499; SP 1 short"},
        {"Kestrel", 500, true, "", "You have SP 500; after it, SP 0"},
    };
    for (const Case& c : cases) {
        u.gift_to = c.to;
        s.sp = c.sp;
        const BuyTerms t = tln::buy_terms(app);
        EXPECT_EQ(t.can_confirm, c.can_confirm) << c.to << " " << c.sp;
        EXPECT_EQ(t.reason, c.reason) << c.to << " " << c.sp;
        EXPECT_EQ(t.price, 500u);
        EXPECT_EQ(tln::buy_balance_line(t, s.sp), c.balance) << c.to << " " << c.sp;
    }
    // With no list yet nobody can be chosen.
    s.friends.reset();
    // The same name and 500 SP passed in the last row, so the refusal can come only from the
    // missing list.
    u.gift_to = "Kestrel";
    EXPECT_FALSE(tln::buy_terms(app).can_confirm);
}

// With 5,000 SP the purchase could have gone through, so the absence of a Buy at the end is due to
// the closing and not to a refusal.
TEST_F(BuyDialog, CancelAndTheCloseBoxCloseWithoutSending)
{
    sell(tln::shop_weapon, rifle.id, {{7, 1000}});
    s.sp = 5000;
    open(tln::shop_weapon, rifle.id);
    click_at(668, buy_confirm_y); // Cancel
    EXPECT_EQ(u.buy_ware_id, UINT32_MAX);
    open(tln::shop_weapon, rifle.id);
    ASSERT_TRUE(shown("Buy"));
    click_at(710, 196 + 12); // the close box
    EXPECT_EQ(u.buy_ware_id, UINT32_MAX);
    link.settle(app);
    EXPECT_TRUE(buys().empty());
}

} // namespace
