// The price texts and the weapon card: what the card shows in a shop and in
// the inventory for each state of ownership, time, condition and sale, the
// reasons its buttons give, and what pressing them does (the dialogs'
// fields, the kit sent, the toasts).
#include <gtest/gtest.h>

#include <string>

#include "client/ui_state.h"
#include "eng/text.h"
#include "game/rules/items.h"
#include "game/rules/wares.h"
#include "ui/social/shop_cards.h"
#include "ui/tests/shop_cards_rig.h"

namespace {

using namespace cardtest;
using tln::ShopOffer;
using tln::cards::CardFace;

TEST(PriceTexts, OfferLinesGroupThePriceAndNameTheDays)
{
    // 0 serves as "none found", and the assertion after the loop stops the test if the item table
    // has no one-use item.
    uint16_t one_use = 0;
    for (const tln::ItemInfo& item : tln::items())
        if (tln::is_one_use_item(item.id)) {
            one_use = item.id;
            break;
        }
    ASSERT_NE(one_use, 0);
    const uint16_t rifle = sold_weapon(tln::slot_primary).id;
    // An offer is a number of days and a price, and 0 days means for good, which drops the days
    // from the line. A one-use item drops them too, even with 30 in the offer. The price
    // 0xFFFFFFFF must come out as 4,294,967,295, so it has to stay unsigned all the way to the
    // text.
    struct Case {
        uint8_t kind;
        uint16_t id;
        ShopOffer offer;
        const char* line;
    } cases[] = {
        {tln::shop_weapon, rifle, {7, 1200}, "SP 1,200 / 7 days"},
        {tln::shop_weapon, rifle, {1, 900}, "SP 900 / 1 day"},
        {tln::shop_weapon, rifle, {0, 1234567}, "SP 1,234,567"},
        {tln::shop_weapon, rifle, {30, 0xFFFFFFFFu}, "SP 4,294,967,295 / 30 days"},
        {tln::shop_item, one_use, {30, 500}, "SP 500"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::offer_price_line(c.kind, c.id, c.offer), c.line) << c.line;

    tln::WareListing listing;
    // Each offer begins with a line break, so the list can be put straight after other text, as
    // the View tooltip does. An empty listing gives an empty text, with no stray break.
    listing.offers = {{7, 1200}, {0, 0xFFFFFFFEu}};
    EXPECT_EQ(tln::offer_list_text(tln::shop_weapon, rifle, listing),
              "\n7 days:  SP 1,200\nFor good:  SP 4,294,967,294");
    listing.offers = {{3, 10}};
    // The 3 days of the offer are not shown: for a one-use item "One use" takes the place of the
    // term.
    EXPECT_EQ(tln::offer_list_text(tln::shop_item, one_use, listing), "\nOne use:  SP 10");
    EXPECT_EQ(tln::offer_list_text(tln::shop_weapon, rifle, {}), "");
}

// Two ways to test a card: face() returns what the card would show, to be compared field by field,
// while press() draws the card and clicks one of its buttons.
struct WeaponCard : CardsRig {
    CardFace face(const tln::WeaponInfo& w, bool in_shop)
    {
        return tln::cards::weapon_face(app, w, in_shop);
    }
    void draw_card(const tln::WeaponInfo& w, bool in_shop)
    {
        show([&] { tln::weapon_card(app, cell(), w, in_shop); });
    }
    // Place is the button's position on the card. In the inventory 1 is Sell, 2 is Mend and 3 is
    // the kit button; in the shop 2 is Buy. The base class has to be named in the call because
    // this press hides the one it inherits.
    void press(const tln::WeaponInfo& w, bool in_shop, int place)
    {
        CardsRig::press(place, [&] { tln::weapon_card(app, cell(), w, in_shop); });
    }
    // Fills the kit from place 0 on. Places past the end of the list keep what they held, so a
    // test that needs them empty must pass 0xFFFF for them. The list must not be longer than the
    // kit.
    void kit(std::initializer_list<uint16_t> ids)
    {
        size_t i = 0;
        for (uint16_t id : ids) app.session.profile.loadout.weapons[i++] = id;
    }
};

TEST_F(WeaponCard, ShopStateLineTakesTheFirstRuleThatApplies)
{
    // Taken as a copy, because the variants below each change one field and the weapon table must
    // stay as it is.
    const tln::WeaponInfo rifle = sold_weapon(tln::slot_primary);
    tln::WeaponInfo admin = rifle;
    admin.special = 1;
    tln::WeaponInfo issued = rifle;
    issued.price = 0;
    tln::WeaponInfo unknown = rifle;
    unknown.id = 0x7FF0;
    // Admin and issued weapons show their word even with an offer of SP 100 on sale. Otherwise the
    // cheapest offer is shown: of 9,000, 2,500, 2,500 and 4,294,967,295 the price is 2,500, and
    // the tie goes to 7 days, which is both listed first and shorter than 90. An id the weapon
    // table does not know is not on sale, whatever the shop offers.
    struct Case {
        const char* what;
        const tln::WeaponInfo* weapon;
        std::vector<ShopOffer> offers; // empty: the shop lists it without sale
        const char* line;
        uint32_t colour;
        bool buy;
    } cases[] = {
        {"admin on sale", &admin, {{7, 100}}, "ADMIN", 0xff4050ec, true},
        {"issued", &issued, {{7, 100}}, "ISSUED", 0xffe8ecec, true},
        {"not on sale", &rifle, {}, "NOT ON SALE", 0xff7a8080, false},
        {"cheapest of four", &rifle, {{30, 9000}, {7, 2500}, {90, 2500}, {0, 0xFFFFFFFFu}},
         "SP 2,500 / 7 days", 0xffe8ecec, true},
        {"unknown id", &unknown, {{7, 100}}, "NOT ON SALE", 0xff7a8080, false},
    };
    for (const Case& c : cases) {
        // The admin, issued and plain variants share one id, so an offer left from the case before
        // would put the "not on sale" rifle back on sale.
        app.session.server_shop = tln::ShopConfig{};
        sell(tln::shop_weapon, c.weapon->id, c.offers, !c.offers.empty());
        const CardFace f = face(*c.weapon, true);
        EXPECT_EQ(f.state.text, c.line) << c.what;
        EXPECT_EQ(f.state.colour, c.colour) << c.what;
        // The button must exist in every case, since a weapon that cannot be bought has it
        // disabled, not removed. The assertion also guards the pointer used next.
        ASSERT_NE(f.button("buy_1"), nullptr);
        EXPECT_EQ(f.button("buy_1")->enabled, c.buy) << c.what;
        EXPECT_TRUE(f.button("view_1")->enabled);
        EXPECT_TRUE(f.label.text.empty()) << c.what;
    }
}

TEST_F(WeaponCard, OwnershipLabelAndTimeColoursInShopAndInventory)
{
    const tln::WeaponInfo& rifle = sold_weapon(tln::slot_primary);
    sell(tln::shop_weapon, rifle.id, {{7, 1200}});
    // left is in seconds, and 0xFFFFFFFF means owned for good. Time is rounded up: 86401 seconds
    // is "2 days left", and a rental with 0 seconds still reads "1 min left". 86399 and 86400 both
    // read "24 hours left" but differ in colour, because the warning colour is for less than a
    // full day.
    struct Case {
        const char* what;
        bool owned;
        uint32_t left;
        bool equipped;
        const char* shop_label;
        float shop_size;
        const char* inventory_state;
        const char* inventory_label;
        uint32_t colour;
        const char* buy_help;
    } cases[] = {
        {"not owned", false, 0, false, "", 11, "SP 1,200 / 7 days", "", 0, "Rent it or buy it"},
        {"for good", true, 0xFFFFFFFFu, false, "OWNED", 11, "SP 1,200 / 7 days", "OWNED",
         0xff48d060, "You own it for good"},
        {"equipped", true, 0xFFFFFFFFu, true, "EQUIPPED", 11, "SP 1,200 / 7 days", "EQUIPPED",
         0xff10efad, "You own it for good"},
        {"under a day", true, 86399, false, "24 hours left", 10, "24 hours left", "RENTED",
         0xff30a0ec, "Rent it for longer, or buy it for good"},
        {"a day", true, 86400, false, "24 hours left", 10, "24 hours left", "RENTED", 0xff48d060,
         "Rent it for longer, or buy it for good"},
        {"over a day", true, 86401, false, "2 days left", 10, "2 days left", "RENTED", 0xff48d060,
         "Rent it for longer, or buy it for good"},
        {"run out", true, 0, false, "1 min left", 10, "1 min left", "RENTED", 0xff30a0ec,
         "Rent it for longer, or buy it for good"},
    };
    for (const Case& c : cases) {
        // Both lists are emptied so that neither ownership nor time left carries over from the
        // case before.
        app.session.owned_weapons.clear();
        app.session.weapon_states.clear();
        if (c.owned) own_weapon(rifle.id, c.left);
        // 0xFFFF marks an empty kit place. The cast is needed because a plain 0xFFFF is an int,
        // which would not fit the list of uint16_t without narrowing.
        kit({c.equipped ? rifle.id : uint16_t(0xFFFF)});
        const CardFace shop = face(rifle, true);
        EXPECT_EQ(shop.label.text, c.shop_label) << c.what;
        EXPECT_FALSE(shop.label_on_state_line);
        // The unowned case has no label, so it has no colour or size to check.
        if (*c.shop_label) {
            EXPECT_EQ(shop.label.colour, c.colour) << c.what;
            EXPECT_EQ(shop.label.size, c.shop_size) << c.what;
        }
        EXPECT_EQ(shop.button("buy_1")->help, c.buy_help) << c.what;
        // Buy is off only for a weapon owned for good; a rented one can be rented for longer or
        // bought.
        EXPECT_EQ(shop.button("buy_1")->enabled, c.left != 0xFFFFFFFFu || !c.owned) << c.what;
        // The inventory card is checked only for weapons the player has, so the unowned row leaves
        // those columns blank.
        if (!c.owned) continue;
        const CardFace inventory = face(rifle, false);
        EXPECT_EQ(inventory.state.text, c.inventory_state) << c.what;
        EXPECT_EQ(inventory.label.text, c.inventory_label) << c.what;
        EXPECT_TRUE(inventory.label_on_state_line);
        EXPECT_EQ(inventory.label.colour, c.colour) << c.what;
        // For a weapon owned for good the state line is a price. Only a rental's time left has to
        // match the label's colour.
        if (c.left != 0xFFFFFFFFu) {
            EXPECT_EQ(inventory.state.colour, c.colour) << c.what;
        }
    }
}

TEST_F(WeaponCard, ConditionBarAndMendButton)
{
    const tln::WeaponInfo& rifle = sold_weapon(tln::slot_primary);
    // Anything below 100 can be mended, from 0 up to 99. A stored 255 is shown as 100 and needs no
    // mending.
    struct Case {
        uint8_t condition;
        int shown;
        bool mend;
    } cases[] = {{0, 0, true}, {20, 20, true}, {21, 21, true}, {99, 99, true},
                 {100, 100, false}, {255, 100, false}};
    for (const Case& c : cases) {
        app.session.owned_weapons.clear();
        app.session.weapon_states.clear();
        own_weapon(rifle.id, tln::proto::held_for_good, c.condition);
        const CardFace f = face(rifle, false);
        EXPECT_EQ(f.condition, c.shown) << int(c.condition);
        ASSERT_NE(f.button("repair_1"), nullptr);
        EXPECT_EQ(f.button("repair_1")->enabled, c.mend) << int(c.condition);
        // The price is asked from the session instead of written out, so the test holds the
        // wording and the use of repair_price, not a particular sum.
        const std::string help =
            c.mend ? "Mend it: " + std::to_string(c.shown) + "% left, SP " +
                         eng::group_thousands(app.session.repair_price(rifle.id)) +
                         " to make it whole"
                   : "It needs no mending";
        EXPECT_EQ(f.button("repair_1")->help, help);
        // -1 means that the card has no condition bar, which differs from 0, a bar for a fully
        // worn weapon.
        EXPECT_EQ(face(rifle, true).condition, -1) << "a shop shows no wear";
    }
    // A weapon that does not wear has neither bar nor mend button.
    const tln::WeaponInfo& knife = sold_weapon(tln::slot_melee);
    // The knife is given a condition of 50, so it is the kind of weapon, and not a full condition,
    // that leaves out the bar and the button.
    own_weapon(knife.id, tln::proto::held_for_good, 50);
    EXPECT_EQ(face(knife, false).condition, -1);
    EXPECT_EQ(face(knife, false).button("repair_1"), nullptr);
}

TEST_F(WeaponCard, SellButtonSaysWhyNot)
{
    const tln::WeaponInfo& rifle = sold_weapon(tln::slot_primary);
    // The second argument leaves out the rifle's id, which makes this a different primary weapon.
    // The "second primary" case depends on that.
    const tln::WeaponInfo& second = sold_weapon(tln::slot_primary, rifle.id);
    const tln::WeaponInfo& sidearm = sold_weapon(tln::slot_secondary);
    const tln::WeaponInfo& knife = sold_weapon(tln::slot_melee);
    const tln::WeaponInfo& issued = weapon("m4a1");
    const auto sell_help = [&](const tln::WeaponInfo& w) {
        return "Sell it back for SP " +
               eng::group_thousands(app.session.item_price(tln::shop_weapon, w.id));
    };
    // owned pairs a weapon id with its seconds left. In the rented case a second primary is owned
    // for good, so the rental alone is the reason given. A sidearm does not count towards the
    // primaries, nor does an id missing from the weapon table. Melee has no such rule, so the only
    // knife can be sold.
    struct Case {
        const char* what;
        const tln::WeaponInfo* weapon;
        std::vector<std::pair<uint16_t, uint32_t>> owned;
        std::string help; // empty: sold back for its value
    } cases[] = {
        {"not owned", &rifle, {}, "You do not own it"},
        {"issued", &issued, {{issued.id, 0xFFFFFFFFu}}, "It was issued to you: it cannot be sold"},
        {"rented", &rifle, {{rifle.id, 3600}, {second.id, 0xFFFFFFFFu}},
         "A rented gun cannot be sold"},
        {"last primary", &rifle, {{rifle.id, 0xFFFFFFFFu}, {sidearm.id, 0xFFFFFFFFu}},
         "Your last primary weapon: you must keep one"},
        {"an unknown id is no second", &rifle, {{rifle.id, 0xFFFFFFFFu}, {0x7FF0, 0xFFFFFFFFu}},
         "Your last primary weapon: you must keep one"},
        {"last sidearm", &sidearm, {{sidearm.id, 0xFFFFFFFFu}},
         "Your last sidearm: you must keep one"},
        {"second primary", &rifle, {{rifle.id, 0xFFFFFFFFu}, {second.id, 0xFFFFFFFFu}}, ""},
        {"melee alone", &knife, {{knife.id, 0xFFFFFFFFu}}, ""},
    };
    for (const Case& c : cases) {
        app.session.owned_weapons.clear();
        app.session.weapon_states.clear();
        for (const auto& [id, left] : c.owned) own_weapon(id, left);
        const CardFace f = face(*c.weapon, false);
        const tln::cards::FaceButton* b = f.button("sell_1");
        // A weapon that cannot be sold still has the button, disabled and with the reason as its
        // help.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->enabled, c.help.empty()) << c.what;
        // An empty help in the table stands for a sale that is allowed, and the expected text is
        // then built from the session's own price for the weapon.
        EXPECT_EQ(b->help, c.help.empty() ? sell_help(*c.weapon) : c.help) << c.what;
    }
}

TEST_F(WeaponCard, ViewTooltipHoldsTheStatsAndTheOffersOnSale)
{
    const tln::WeaponInfo& rifle = sold_weapon(tln::slot_primary);
    const tln::WeaponInfo& knife = sold_weapon(tln::slot_melee);
    const tln::WeaponInfo& grenade = weapon("m67");
    // Range is divided by 100 to give metres, and mobility is multiplied by 100 because move_speed
    // is a fraction: 0.95 prints as 95%. Reach and radius below are divided in the same way.
    const std::string rifle_stats = eng::format(
        "%s  (%s)\nDamage %.0f   Fire rate %.0f rpm   Magazine %u / %u\nRange %.0f m   Mobility %.0f%%",
        rifle.name.c_str(), tln::weapon_class_name(rifle.weapon_class), double(rifle.damage),
        double(rifle.rpm), unsigned(rifle.magazine), unsigned(rifle.reserve),
        double(rifle.range) / 100, double(rifle.move_speed) * 100);
    sell(tln::shop_weapon, rifle.id, {{7, 1200}, {0, 30000}});
    // The blank line comes from one separating break plus the break that begins the offer list.
    EXPECT_EQ(face(rifle, true).button("view_1")->help,
              rifle_stats + "\n\n7 days:  SP 1,200\nFor good:  SP 30,000");
    // The listing still holds an offer, but the last argument takes it off sale, so the tooltip
    // must end with the stats. The knife and the grenade are listed this way too, which leaves
    // only their own stat lines to compare.
    sell(tln::shop_weapon, rifle.id, {{7, 1200}}, false);
    EXPECT_EQ(face(rifle, true).button("view_1")->help, rifle_stats);

    sell(tln::shop_weapon, knife.id, {{7, 1200}}, false);
    EXPECT_EQ(face(knife, true).button("view_1")->help,
              eng::format("%s\nDamage %.0f   Reach %.1f m", knife.name.c_str(),
                          double(knife.damage), double(knife.melee_range) / 100));
    sell(tln::shop_weapon, grenade.id, {{7, 1200}}, false);
    EXPECT_EQ(face(grenade, true).button("view_1")->help,
              eng::format("%s\nDamage %.0f   Radius %.1f m   Fuse %.1f s", grenade.name.c_str(),
                          double(grenade.damage), double(grenade.blast_radius) / 100,
                          double(grenade.fuse)));
}

TEST_F(WeaponCard, BuyPressOpensTheDialogAFreshPurchase)
{
    const tln::WeaponInfo& rifle = sold_weapon(tln::slot_primary);
    sell(tln::shop_weapon, rifle.id, {{7, 1200}});
    tln::UiState& ui = *app.ui;
    // Leftovers of an earlier purchase. Pressing Buy has to clear all three, or the new purchase
    // would begin on the fourth offer and as a gift to somebody else.
    ui.buy_offer = 3;
    ui.buy_as_gift = true;
    ui.gift_to = "Somebody";
    press(rifle, true, 2);
    EXPECT_EQ(ui.buy_ware_id, rifle.id);
    EXPECT_EQ(ui.buy_ware_kind, 0u);
    EXPECT_EQ(ui.buy_offer, 0u);
    EXPECT_FALSE(ui.buy_as_gift);
    EXPECT_EQ(ui.gift_to, "");
    // The status text is the help of the button under the pointer, and it is set for a disabled
    // button as well, as the second half shows.
    EXPECT_EQ(status, "Rent it or buy it");

    // Owned for good: the button is there, disabled, and opens nothing.
    ui.buy_ware_id = UINT32_MAX;
    own_weapon(rifle.id);
    press(rifle, true, 2);
    EXPECT_EQ(ui.buy_ware_id, UINT32_MAX);
    EXPECT_EQ(status, "You own it for good");
}

TEST_F(WeaponCard, MendAndSellPressesOpenTheDealDialog)
{
    const tln::WeaponInfo& rifle = sold_weapon(tln::slot_primary);
    const tln::WeaponInfo& second = sold_weapon(tln::slot_primary, rifle.id);
    // The condition of 40 is what enables Mend; at 100 the press would open nothing.
    own_weapon(rifle.id, tln::proto::held_for_good, 40);
    // With a second primary owned for good the rifle is not the last one, so its Sell button is
    // enabled.
    own_weapon(second.id);
    tln::UiState& ui = *app.ui;
    press(rifle, false, 2);
    EXPECT_EQ(ui.sell_ware_id, rifle.id);
    EXPECT_EQ(ui.sell_ware_kind, 0u);
    // One dialog serves both deals: mode 0 mends and mode 1 sells.
    EXPECT_EQ(ui.sell_mode, 0u);
    // Closed again by hand, so the next check proves that the Sell press opened the dialog itself.
    ui.sell_ware_id = UINT32_MAX;
    press(rifle, false, 1);
    EXPECT_EQ(ui.sell_ware_id, rifle.id);
    EXPECT_EQ(ui.sell_mode, 1u);
}

TEST_F(WeaponCard, KitButtonPutsInAndTakesOut)
{
    // Four are needed because the kit has three throwing places, 3 to 5: three weapons fill them
    // and the fourth has to replace one.
    std::vector<const tln::WeaponInfo*> throwing;
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.slot == tln::slot_throwing && throwing.size() < 4) throwing.push_back(&w);
    // Stops the test here if the table has too few, since the next lines index up to 3.
    ASSERT_EQ(throwing.size(), 4u);
    const tln::WeaponInfo& a = *throwing[0];
    const tln::WeaponInfo& b = *throwing[1];
    const tln::WeaponInfo& c = *throwing[2];
    const tln::WeaponInfo& d = *throwing[3];
    const tln::WeaponInfo& rifle = sold_weapon(tln::slot_primary);
    for (const tln::WeaponInfo* w : throwing) own_weapon(w->id);
    own_weapon(rifle.id);
    // A reference to the live kit, so it shows what each press changed without being read again.
    const auto& weapons = app.session.profile.loadout.weapons;
    const uint16_t E = 0xFFFF;

    kit({E, E, E, a.id, E, E});
    press(b, false, 3);
    EXPECT_EQ(weapons[4], b.id) << "the first empty throwing place";
    EXPECT_EQ(last_toast(), b.name + " equipped as your Throwing weapon.");

    // With no empty place left the weapon goes into place 3 and the toast names the one it
    // replaced. The other places stay as they were.
    kit({E, E, E, a.id, b.id, c.id});
    press(d, false, 3);
    EXPECT_EQ(weapons[3], d.id) << "all full: the first throwing place";
    EXPECT_EQ(weapons[4], b.id);
    EXPECT_EQ(last_toast(), d.name + " equipped in place of the " + a.name + ".");

    // All three places are taken here too, so place 3 is replaced, but 0x7FF0 has no name to put
    // in the toast, which falls back to the wording for an empty place.
    kit({E, E, E, 0x7FF0, b.id, c.id});
    press(a, false, 3);
    EXPECT_EQ(weapons[3], a.id);
    EXPECT_EQ(last_toast(), a.name + " equipped as your Throwing weapon.")
        << "an unknown id replaced counts as no weapon";

    // Taking a weapon out closes the gap: b leaves place 4, c moves there from 5, and 5 becomes
    // empty. The throwing weapons stay packed from place 3.
    kit({E, E, E, a.id, b.id, c.id});
    EXPECT_EQ(face(b, false).button("using_1")->help, "In your kit: take it out");
    press(b, false, 3);
    EXPECT_EQ(weapons[3], a.id);
    EXPECT_EQ(weapons[4], c.id);
    EXPECT_EQ(weapons[5], E);
    EXPECT_EQ(last_toast(), b.name + " taken out of your kit.");

    kit({E, E, E, E, E, E});
    press(rifle, false, 3);
    EXPECT_EQ(weapons[0], rifle.id);
    EXPECT_EQ(last_toast(), rifle.name + " equipped as your Primary weapon.");
    // Unlike a throwing weapon, the primary in the kit cannot be taken out, only replaced by
    // another: its button is disabled and its help offers no removal.
    const CardFace in_kit = face(rifle, false);
    EXPECT_FALSE(in_kit.button("using_1")->enabled);
    EXPECT_EQ(in_kit.button("using_1")->help, "In your kit");
    EXPECT_EQ(in_kit.label.text, "EQUIPPED");

    // Not owned: the kit button is disabled and does nothing.
    app.session.owned_weapons.clear();
    // The kit is emptied as well, so the rifle put there earlier cannot be mistaken for the result
    // of this press.
    kit({E, E, E, E, E, E});
    press(rifle, false, 3);
    EXPECT_EQ(weapons[0], E);
}

} // namespace
