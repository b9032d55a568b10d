// The sell and mend dialog over the weapon shop: the session's value or
// price and the balance after it, the condition block of a weapon that
// wears, the confirm only when affordable, and clicks that reach the
// stand-in's "/v1/shop/sell" and "/v1/shop/repair".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/text.h"
#include "game/rules/forces.h"
#include "game/service/shop_documents.h"
#include "game/rules/wares.h"
#include "ui/social/shop/dialogs.h"
#include "ui/tests/shop_dialogs_rig.h"

namespace {

using dialogtest::ShopDialogs;
using tln::DealTerms;

// The tests press the dialog's two buttons by position, so a change to its layout has to move
// these numbers too.
constexpr float confirm_x = 588, cancel_x = 668, buttons_y = 484;
// Packed as the GUI library does, alpha first and red last: 0xff4050ec is red 236, green 80, blue
// 64, and the orange is 236, 160, 48.
constexpr uint32_t red = 0xff4050ec, orange = 0xff30a0ec;

struct DealDialog : ShopDialogs {
    // The tests need a weapon with both a sale value and a mending price, which the first test
    // asserts before it relies on them.
    const tln::WeaponInfo& rifle = dialogtest::sold_weapon(tln::slot_primary);

    // Setting these session fields is all it takes to open the dialog, and a ware id of UINT32_MAX
    // means closed. The frames run afterwards let it lay itself out before a test points at its
    // buttons. The narrow parameters can't carry the oversized ids and kinds of the case table
    // below, which writes the fields directly.
    void open(uint8_t kind, uint16_t id, uint32_t mode)
    {
        u.sell_ware_id = id;
        u.sell_ware_kind = kind;
        u.sell_mode = mode;
        run(3);
    }
};

// Works on the computed terms alone, with no frame drawn between the cases.
TEST_F(DealDialog, SellingAlwaysGoesAndMendingOnlyForOneToTheSp)
{
    // Worn to 40, so that mending has a price.
    own_weapon(rifle.id, tln::proto::held_for_good, 40);
    const uint32_t value = s.item_price(tln::shop_weapon, rifle.id);
    const uint32_t mend = s.repair_price(rifle.id);
    ASSERT_GT(value, 0u);
    // With a price of 1 the row for one SP too few would have a balance of 0 and repeat the row
    // after it.
    ASSERT_GT(mend, 1u);
    struct Case {
        uint32_t mode;
        uint32_t sp;
        bool affordable;
        // When the deal can't be afforded this is the untouched balance: with mend - 1 SP it stays
        // mend - 1, and the line says 1 short.
        uint64_t after;
        uint64_t short_by; // 0: the line tells the SP after it
    };
    // Each row sets mode and balance anew, so the rows don't depend on their order.
    const Case cases[] = {
        {1, 0, true, value, 0},
        {1, UINT32_MAX, true, uint64_t(UINT32_MAX) + value, 0}, // past 32 bits, not wrapped
        {0, mend, true, 0, 0},
        {0, mend - 1, false, mend - 1, 1},
        {0, 0, false, 0, mend},
        {7, mend + 5, true, 5, 0}, // any mode but 1 mends
    };
    for (const Case& c : cases) {
        u.sell_ware_id = rifle.id;
        u.sell_ware_kind = tln::shop_weapon;
        u.sell_mode = c.mode;
        s.sp = c.sp;
        const DealTerms t = tln::deal_terms(app);
        ASSERT_TRUE(t.known);
        EXPECT_EQ(t.price, c.mode == 1 ? value : mend) << c.mode << " " << c.sp;
        EXPECT_EQ(t.affordable, c.affordable) << c.mode << " " << c.sp;
        EXPECT_EQ(t.after, c.after) << c.mode << " " << c.sp;
        const std::string line =
            "You have SP " + eng::group_thousands(c.sp) + "; " +
            (c.short_by ? "SP " + eng::group_thousands(c.short_by) + " short"
                        : "after it, SP " + eng::group_thousands(c.after));
        EXPECT_EQ(tln::deal_balance_line(t), line) << c.mode << " " << c.sp;
    }
    // A whole weapon costs nothing to mend: there is nothing to confirm.
    s.weapon_states.clear();
    // The states are cleared first, so the 40 from above can't be the one that is read.
    own_weapon(rifle.id, tln::proto::held_for_good, 100);
    // Plenty of SP, so the refusal below comes from the price of 0 and not from the balance.
    s.sp = 100000;
    u.sell_mode = 0;
    const DealTerms whole = tln::deal_terms(app);
    EXPECT_EQ(whole.price, 0u);
    EXPECT_FALSE(whole.affordable);
}

// The terms and the drawn dialog must agree: a ware without known terms is closed by the dialog's
// own drawing, which puts the id back to UINT32_MAX.
TEST_F(DealDialog, WhatIsNotHeldOrNotKnownClosesTheDialog)
{
    const tln::ForceInfo& force = tln::forces()[1];
    struct Case {
        uint32_t kind;
        uint32_t id;
        bool known;
    };
    // The oversized ids guard against narrowing: 0x100 + force.id cut to a byte would be a real
    // force again, and 0x10000 cut to 16 bits would be item 0.
    const Case cases[] = {
        {tln::shop_weapon, rifle.id, false}, // not owned
        {tln::shop_weapon, 0x7FFF, false},
        {tln::shop_force, force.id, true},
        {tln::shop_force, 0x100u + force.id, false}, // no force id above a byte
        {tln::shop_item, 0xFFFF, false},
        {tln::shop_spray, 1, true},
        {tln::shop_spray, 99, false},
        {9, 1, true},           // above the sprays: a spray
        {UINT32_MAX, 1, false}, // negative: a weapon, and weapon 1 is not owned
        {tln::shop_item, 0x10000u, false},
    };
    for (const Case& c : cases) {
        u.sell_ware_id = c.id;
        u.sell_ware_kind = c.kind;
        u.sell_mode = 1;
        EXPECT_EQ(tln::deal_terms(app).known, c.known) << c.kind << " " << c.id;
        run(2);
        EXPECT_EQ(u.sell_ware_id != UINT32_MAX, c.known) << c.kind << " " << c.id;
        EXPECT_EQ(shown("Deal"), c.known) << c.kind << " " << c.id;
        // Closes the dialog of a known ware, so that the next row starts without a window on
        // screen.
        u.sell_ware_id = UINT32_MAX;
        run(2);
    }
}

TEST_F(DealDialog, TheConditionReadsBrokenAtZeroInRedAndOrangeBelowTwentyOne)
{
    struct Case {
        uint8_t condition;
        uint32_t colour;
    };
    // Both sides of each limit: 0 is red, 1 to 20 orange, and from 21 on the colour passed in
    // comes back unchanged.
    const Case cases[] = {{0, red}, {1, orange}, {20, orange}, {21, 0xffc2c8c8}, {100, 0xffc2c8c8}};
    for (const Case& c : cases) EXPECT_EQ(tln::condition_colour(c.condition, 0xffc2c8c8), c.colour) << int(c.condition);

    // Broken and with 1 SP against a price above 1, so the balance line is short as well.
    own_weapon(rifle.id, tln::proto::held_for_good, 0);
    s.sp = 1;
    open(tln::shop_weapon, rifle.id, 0);
    const DealTerms t = tln::deal_terms(app);
    EXPECT_TRUE(t.wears);
    EXPECT_EQ(t.condition, 0);
    EXPECT_GT(t.price, 1u);
    EXPECT_FALSE(t.affordable);
    // The balance line; "BROKEN" itself is read back from a picture.
    EXPECT_TRUE(drew_colour(red));
    // A default weapon does not wear: no condition block.
    const tln::WeaponInfo* issued = nullptr;
    // Takes the first default weapon of the table; which one it is doesn't matter.
    for (const tln::WeaponInfo& w : tln::weapons())
        if (tln::is_default_weapon(w.id)) {
            issued = &w;
            break;
        }
    ASSERT_TRUE(issued);
    own_weapon(issued->id);
    // Kind and mode are still those set by open(), so changing the id is enough.
    u.sell_ware_id = issued->id;
    EXPECT_FALSE(tln::deal_terms(app).wears);
}

// One dialog goes from refused to accepted as the balance rises, then a sale and a cancel follow,
// each from a freshly opened dialog.
TEST_F(DealDialog, ConfirmSellsOrMendsAndClosesARefusalLeavesItOpen)
{
    own_weapon(rifle.id, tln::proto::held_for_good, 40);
    s.sp = 0;
    open(tln::shop_weapon, rifle.id, 0);
    ASSERT_TRUE(shown("Deal"));
    EXPECT_EQ(hover(confirm_x, buttons_y), "Not enough SP");
    click_at(confirm_x, buttons_y);
    // The click had no effect: the ware is still set, so the dialog is still open.
    EXPECT_EQ(u.sell_ware_id, rifle.id);
    EXPECT_TRUE(drew_colour(red));

    // The terms are worked out again from the session as it stands, so the open dialog becomes
    // affordable without being reopened.
    s.sp = 1000000;
    EXPECT_EQ(hover(confirm_x, buttons_y), "Mend it");
    click_at(confirm_x, buttons_y);
    EXPECT_EQ(u.sell_ware_id, UINT32_MAX);
    std::vector<eng::json::Value> sent = link.service_bodies(app, "/v1/shop/repair");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].find("weapon").as_string(), tln::ware_key_text(tln::shop_weapon, rifle.id));

    open(tln::shop_weapon, rifle.id, 1);
    EXPECT_EQ(hover(confirm_x, buttons_y), "Sell it");
    click_at(confirm_x, buttons_y);
    EXPECT_EQ(u.sell_ware_id, UINT32_MAX);
    sent = link.service_bodies(app, "/v1/shop/sell");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].find("ware").as_uint(9), 0u);
    EXPECT_EQ(sent[0].find("item").as_string(), tln::ware_key_text(tln::shop_weapon, rifle.id));

    open(tln::shop_weapon, rifle.id, 1);
    click_at(cancel_x, buttons_y);
    EXPECT_EQ(u.sell_ware_id, UINT32_MAX);
    // Reading the bodies takes them out: the sale above was already read, so an empty list means
    // that Cancel sent nothing.
    EXPECT_TRUE(link.service_bodies(app, "/v1/shop/sell").empty());
}

TEST_F(DealDialog, ASaleTheServiceRefusesClosesAndComesBackAsAFailedResult)
{
    link.standin.route("POST", "/v1/shop/sell", [](const tlntest::StandinRequest&) {
        return tlntest::StandinAnswer::error(403, "Not today.", "refused");
    });
    const tln::ForceInfo* paid = nullptr;
    for (const tln::ForceInfo& f : tln::forces())
        if (f.price > 0) {
            paid = &f;
            break;
        }
    ASSERT_TRUE(paid);
    // Given straight to the session, so there is a held force to sell without buying it first.
    s.owned_forces.push_back(paid->id);
    s.sp = 100;
    open(tln::shop_force, paid->id, 1);
    EXPECT_EQ(tln::deal_terms(app).price, s.item_price(tln::shop_force, paid->id));
    click_at(confirm_x, buttons_y);
    // The dialog closes on the click, before the answer has been handled.
    EXPECT_EQ(u.sell_ware_id, UINT32_MAX);
    // Lets the refusal arrive; it is then found among the session's results, and the balance is
    // still 100.
    link.settle(app);
    ASSERT_EQ(s.service_results.size(), 1u);
    EXPECT_FALSE(s.service_results[0].ok);
    EXPECT_EQ(s.sp, 100u);
}

} // namespace
