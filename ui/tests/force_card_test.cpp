// The force card: its state line, the label for the force played, owned,
// rented or not owned, which of buy and play it offers and why, the leave
// button of the inventory, and what its presses do.
#include <gtest/gtest.h>

#include <string>

#include "client/ui_state.h"
#include "eng/text.h"
#include "game/rules/forces.h"
#include "ui/social/shop_cards.h"
#include "ui/tests/shop_cards_rig.h"

namespace {

using namespace cardtest;
using tln::cards::CardFace;

// Picks the rules table's first force with a price, or the first free one, after passing over
// `skip` matches. The price test stands left of the &&, so `skip` only counts down on a match:
// force_priced(true, 1) is the second priced force.
const tln::ForceInfo& force_priced(bool priced, int skip = 0)
{
    for (const tln::ForceInfo& f : tln::forces())
        if ((f.price != 0) == priced && skip-- == 0) return f;
    ADD_FAILURE() << "no such force";
    // ADD_FAILURE doesn't leave the function, so a valid reference still has to be returned.
    return tln::forces()[0];
}

// Tests set ownership and offers in the session, then either read the card as data through face()
// or draw and press it through press().
struct ForceCard : CardsRig {
    CardFace face(const tln::ForceInfo& f, bool in_shop)
    {
        return tln::cards::force_face(app, f, in_shop);
    }
    void press(const tln::ForceInfo& f, bool in_shop, int place)
    {
        // Qualified because this press() hides the rig's, which takes a place and a callable that
        // draws the card.
        CardsRig::press(place, [&] { tln::force_card(app, cell(), f, in_shop); });
    }
    // `left` is in seconds. A force held for good gets no entry in force_times, while a rental
    // that has run out is still listed as owned, with 0 left.
    void own(const tln::ForceInfo& f, uint32_t left)
    {
        app.session.owned_forces.push_back(f.id);
        if (left != tln::proto::held_for_good) app.session.force_times.push_back({f.id, left, 0});
    }
    // Both lists go together: a time left behind would make a force later owned for good look
    // rented.
    void disown()
    {
        app.session.owned_forces.clear();
        app.session.force_times.clear();
    }
};

// One row for each mix of price, ownership, sale and play. A rental on sale offers buying first,
// to extend it; off sale it offers play. Played, it keeps its time as the label but takes the "IN
// USE" colour: 7200 s reads "2 hours left" in 0xff10efad instead of 0xff30a0ec. One with 0 left
// looks just like a force not owned.
TEST_F(ForceCard, StateLabelAndFirstButtonByOwnershipAndSale)
{
    const tln::ForceInfo& free = force_priced(false);
    const tln::ForceInfo& priced = force_priced(true);
    const tln::ForceInfo& other = force_priced(true, 1);
    constexpr uint32_t good = tln::proto::held_for_good;
    struct Case {
        const char* what;
        const tln::ForceInfo* force;
        bool owned;
        uint32_t left;
        bool on_sale;
        bool current;
        const char* state;
        const char* label;
        uint32_t label_colour;
        const char* first; // the first button's sprite
        bool first_enabled;
        const char* first_help;
    } cases[] = {
        {"free", &free, false, 0, true, false, "Free", "OWNED", 0xff48d060, "using_1", true,
         "Play as this force"},
        {"free and played", &free, false, 0, true, true, "Free", "IN USE", 0xff10efad, "using_1",
         false, "In use"},
        {"not owned", &priced, false, 0, true, false, "SP 1,500 / 7 days", "", 0, "buy_1", true,
         "Join this force"},
        {"not owned, not on sale", &priced, false, 0, false, false, "NOT ON SALE", "", 0, "buy_1",
         false, "Not on sale"},
        {"played, not owned", &priced, false, 0, true, true, "SP 1,500 / 7 days", "IN USE",
         0xff10efad, "buy_1", true, "Join this force"},
        {"rented, on sale", &priced, true, 7200, true, false, "SP 1,500 / 7 days",
         "2 hours left", 0xff30a0ec, "buy_1", true, "Keep it longer, or buy it for good"},
        {"rented long, on sale", &priced, true, 3 * 86400, true, false, "SP 1,500 / 7 days",
         "3 days left", 0xff48d060, "buy_1", true, "Keep it longer, or buy it for good"},
        {"rented, not on sale", &priced, true, 7200, false, false, "NOT ON SALE", "2 hours left",
         0xff30a0ec, "using_1", true, "Play as this force"},
        {"rented and played", &priced, true, 7200, true, true, "SP 1,500 / 7 days",
         "2 hours left", 0xff10efad, "buy_1", true, "Keep it longer, or buy it for good"},
        {"run out", &priced, true, 0, true, false, "SP 1,500 / 7 days", "", 0, "buy_1", true,
         "Join this force"},
        {"for good", &other, true, good, true, false, "SP 1,500 / 7 days", "OWNED", 0xff48d060,
         "using_1", true, "Play as this force"},
    };
    for (const Case& c : cases) {
        disown();
        // Clears the previous row's offers, since several rows share the same force.
        app.session.server_shop = tln::ShopConfig{};
        sell(tln::shop_force, c.force->id, {{7, 1500}, {30, 4000}}, c.on_sale);
        if (c.owned) own(*c.force, c.left);
        // 250 means some other force is played. It must differ from the ids in the table, or rows
        // with `current` false would read "IN USE".
        app.session.profile.force = c.current ? c.force->id : uint8_t(250);
        const CardFace f = face(*c.force, true);
        EXPECT_EQ(f.state.text, c.state) << c.what;
        EXPECT_EQ(f.label.text, c.label) << c.what;
        // Rows with no label give 0 as a filler colour, which isn't compared.
        if (*c.label) {
            EXPECT_EQ(f.label.colour, c.label_colour) << c.what;
        }
        // Fatal, because the lines below index buttons[0].
        ASSERT_GE(f.buttons.size(), 2u) << c.what;
        EXPECT_STREQ(f.buttons[0].sprite, c.first) << c.what;
        EXPECT_EQ(f.buttons[0].enabled, c.first_enabled) << c.what;
        EXPECT_EQ(f.buttons[0].help, c.first_help) << c.what;
        // Each force has a block of four ids, so cards side by side don't clash: force 3 starts at
        // 5012, force 4 at 5016.
        EXPECT_EQ(f.buttons[0].id, 4 * c.force->id + 5000);
        EXPECT_EQ(f.button("sell_1"), nullptr) << "a shop has no leave button";
    }
}

TEST_F(ForceCard, LeaveButtonOnlyForAForceWithAPriceOwned)
{
    const tln::ForceInfo& free = force_priced(false);
    const tln::ForceInfo& priced = force_priced(true);
    // An offer of 0 days is the one for good.
    sell(tln::shop_force, priced.id, {{7, 1500}, {0, 20000}});
    EXPECT_EQ(face(free, false).button("sell_1"), nullptr);
    EXPECT_EQ(face(priced, false).button("sell_1"), nullptr);

    own(priced, 7200);
    // Kept in a variable so the face is still alive while the pointer from button() is read below.
    const CardFace rented_face = face(priced, false);
    const tln::cards::FaceButton* rented = rented_face.button("sell_1");
    ASSERT_NE(rented, nullptr);
    EXPECT_FALSE(rented->enabled);
    EXPECT_EQ(rented->help, "A rented force cannot be sold");

    disown();
    own(priced, tln::proto::held_for_good);
    app.session.profile.force = priced.id; // the played force may be left too
    const CardFace good_face = face(priced, false);
    const tln::cards::FaceButton* good = good_face.button("sell_1");
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(good->enabled);
    EXPECT_EQ(good->help, "Leave this force for SP " +
                              eng::group_thousands(app.session.item_price(tln::shop_force, priced.id)));
    // Place 3 is the leave button in the inventory; place 2, pressed in a later test, is the first
    // button.
    press(priced, false, 3);
    EXPECT_EQ(app.ui->sell_ware_id, priced.id);
    EXPECT_EQ(app.ui->sell_ware_kind, 1u);
    EXPECT_EQ(app.ui->sell_mode, 1u);
}

TEST_F(ForceCard, ViewTooltipNamesTheForceAndItsOffersOnSale)
{
    const tln::ForceInfo& priced = force_priced(true);
    const tln::ForceInfo& free = force_priced(false);
    // Defences are stored as fractions, so 0.25 is expected as "25%".
    const auto stats = [](const tln::ForceInfo& f) {
        return eng::format("%s  (%s)\nSpeed %.2f   Upper armour %.0f%%   Lower armour %.0f%%",
                           f.name, f.nation, double(f.speed), double(f.upper_defense) * 100,
                           double(f.lower_defense) * 100);
    };
    sell(tln::shop_force, priced.id, {{7, 1500}, {0, 20000}});
    EXPECT_EQ(face(priced, true).button("view_1")->help,
              stats(priced) + "\n\n7 days:  SP 1,500\nFor good:  SP 20,000");
    // Off sale, the offer still exists but the tooltip must drop its price lines.
    sell(tln::shop_force, priced.id, {{7, 1500}}, false);
    EXPECT_EQ(face(priced, true).button("view_1")->help, stats(priced));
    EXPECT_EQ(face(free, true).button("view_1")->help, stats(free));
}

TEST_F(ForceCard, PressesOpenTheBuyDialogOrPlayTheForceAtOnce)
{
    const tln::ForceInfo& priced = force_priced(true);
    const tln::ForceInfo& free = force_priced(false);
    sell(tln::shop_force, priced.id, {{7, 1500}});
    // Left over from an earlier gift on purpose: opening the dialog from the card must clear both
    // fields.
    app.ui->buy_as_gift = true;
    app.ui->gift_to = "Friend";
    press(priced, true, 2);
    EXPECT_EQ(app.ui->buy_ware_id, priced.id);
    EXPECT_EQ(app.ui->buy_ware_kind, 1u);
    EXPECT_FALSE(app.ui->buy_as_gift);
    EXPECT_EQ(app.ui->gift_to, "");

    // Another force is played first, so the switch to the free one shows.
    app.session.profile.force = priced.id;
    app.session.profile.loadout.weapons[0] = 1234;
    press(free, false, 2);
    EXPECT_EQ(app.session.profile.force, free.id);
    EXPECT_EQ(app.session.profile.loadout.weapons[0], 1234) << "the kit stays as it was";
    EXPECT_EQ(face(free, false).label.text, "IN USE");
}

TEST_F(ForceCard, AnUnknownForceIsNotOnSale)
{
    // A copy, so the new id doesn't touch the rules table. It keeps its price, yet with nothing
    // offered under id 200 the card must refuse the sale.
    tln::ForceInfo unknown = force_priced(true);
    unknown.id = 200;
    const CardFace f = face(unknown, true);
    EXPECT_EQ(f.state.text, "NOT ON SALE");
    EXPECT_FALSE(f.buttons[0].enabled);
    EXPECT_EQ(f.buttons[0].help, "Not on sale");
}

} // namespace
