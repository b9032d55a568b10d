// The item card: the state text of an owned item, a part's effect line and
// effect list, the buy button's reasons in a shop, the use, wear and sell
// buttons of the inventory and what their presses do.
#include <gtest/gtest.h>

#include <string>

#include "client/ui_state.h"
#include "eng/text.h"
#include "game/rules/items.h"
#include "game/rules/ranks.h"
#include "ui/social/shop_cards.h"
#include "ui/tests/shop_cards_rig.h"

namespace {

using namespace cardtest;
using tln::cards::CardFace;

// One of that kind, kept for days when the catalog has one.
const tln::ItemInfo& game_item(uint8_t function)
{
    for (const tln::ItemInfo& item : tln::items())
        if (item.usable == 1 && item.function == function && item.offers[0].days != 0) return item;
    // A second pass, because an item of the kind with a first offer of zero days may stand earlier
    // in the catalog than one sold for days. It is taken when the first pass found none.
    for (const tln::ItemInfo& item : tln::items())
        if (item.usable == 1 && item.function == function) return item;
    // ADD_FAILURE marks the test as failed but lets it run on, and unlike ASSERT it may stand in a
    // function that returns a value. The item returned afterwards just gives the caller a
    // reference to work with.
    ADD_FAILURE() << "no game item of kind " << int(function);
    return tln::items()[0];
}

// Zero days in the first offer marks an item that is counted in uses instead of time.
const tln::ItemInfo& one_use_item()
{
    for (const tln::ItemInfo& item : tln::items())
        if (item.usable == 1 && item.offers[0].days == 0) return item;
    ADD_FAILURE() << "no item used once";
    return tln::items()[0];
}

// Parts have usable 0, game items 1. The search gives the same part at each call, so a test can
// own it and ask for it again.
const tln::ItemInfo& sold_part()
{
    for (const tln::ItemInfo& item : tln::items())
        if (item.usable == 0 && item.offers[0].price != 0) return item;
    ADD_FAILURE() << "no part for sale";
    return tln::items()[0];
}

// A part of the catalog's id with only the stats given.
tln::ItemInfo bare_part()
{
    // A copy, so clearing stats leaves the catalog alone. Name, description and offers stay those
    // of the real part.
    tln::ItemInfo part = sold_part();
    part.speed = 0;
    // The list holds pointers to the copy's own arrays, so these writes land in the part. Entries
    // 1 and 2 are the low and high end of a range; entry 0 is cleared along with them.
    for (float* stat : {part.head_defense, part.upper_defense, part.lower_defense, part.special_point})
        stat[0] = stat[1] = stat[2] = 0;
    part.clan_point = part.fall_percent = part.min_rank = 0;
    return part;
}

// A card is checked in two ways: face() gives its texts and buttons as data, and press() draws the
// card through the rig and presses the button at a place. Place 2 is buy in a shop and use or wear
// in the inventory, place 3 is sell.
struct ItemCard : CardsRig {
    CardFace face(const tln::ItemInfo& item, bool in_shop)
    {
        return tln::cards::item_face(app, item, in_shop);
    }
    void press(const tln::ItemInfo& item, bool in_shop, int place)
    {
        // The class name is needed, since this press hides the base's and a plain call would not
        // find it.
        CardsRig::press(place, [&] { tln::item_card(app, cell(), item, in_shop); });
    }
    // Time left is in seconds. The entry is appended, not replaced, so a test that changes how an
    // item is held must clear item_times first.
    void own(uint16_t id, uint32_t left, uint16_t uses = 0)
    {
        app.session.item_times.push_back({id, left, uses});
        // The time left counts from inventory_time. Setting it to the present frame means that
        // none of it has passed yet.
        app.session.inventory_time = app.frame_time;
    }
};

TEST(ItemEffects, ShortLineTakesTheFirstEffectAndTheListNamesThemAll)
{
    // The setters are lambdas without captures, which is what lets them be kept as plain function
    // pointers.
    struct Case {
        const char* what;
        void (*set)(tln::ItemInfo&);
        const char* line;
        const char* list;
    } cases[] = {
        {"nothing", [](tln::ItemInfo&) {}, "", ""},
        {"upper single", [](tln::ItemInfo& p) { p.upper_defense[1] = p.upper_defense[2] = 3; },
         "Upper 3%", "Upper defense 3%"},
        {"upper range",
         [](tln::ItemInfo& p) {
             p.upper_defense[1] = 2;
             p.upper_defense[2] = 5;
         },
         "Upper 2-5%", "Upper defense 2-5%"},
        {"legs before head",
         [](tln::ItemInfo& p) {
             // Set in this order on purpose of the check: the short line prefers legs to head,
             // while the full list names the headshot line first.
             p.lower_defense[1] = p.lower_defense[2] = 1.5f;
             p.head_defense[1] = p.head_defense[2] = 4;
         },
         "Legs 1.5%", "Avoid headshot 4%\nLegs defense 1.5%"},
        {"special point", [](tln::ItemInfo& p) { p.special_point[1] = p.special_point[2] = 2; },
         "SP +2%", "Special point +2%"},
        {"speed up", [](tln::ItemInfo& p) { p.speed = 0.5f; }, "Speed +0.5", "Moving speed +0.5"},
        {"speed down", [](tln::ItemInfo& p) { p.speed = -0.5f; }, "Speed -0.5",
         "Moving speed -0.5"},
        {"all of it",
         [](tln::ItemInfo& p) {
             // Upper defense wins the short line even against speed, special point, head and legs
             // together, and a range starting at 1 and ending at 2 reads "+1-2%".
             p.speed = 0.2f;
             p.special_point[1] = 1;
             p.special_point[2] = 2;
             p.head_defense[2] = p.head_defense[1] = 4;
             p.upper_defense[2] = p.upper_defense[1] = 3;
             p.lower_defense[2] = p.lower_defense[1] = 2;
             p.clan_point = 3;
             p.fall_percent = 50;
             p.min_rank = 5;
         },
         "Upper 3%", nullptr},
    };
    for (const Case& c : cases) {
        // A fresh part for each case, so that no stat is left over from the one before.
        tln::ItemInfo part = bare_part();
        c.set(part);
        EXPECT_EQ(tln::item_effect_line(part), c.line) << c.what;
        // A null list stands for the full one, which ends in a rank's name and so has to be put
        // together at run time.
        const std::string list =
            c.list ? c.list
                   : std::string("Moving speed +0.2\nSpecial point +1-2%\nAvoid headshot 4%\n"
                                 "Upper defense 3%\nLegs defense 2%\nClan point +3\n"
                                 "Falling damage 50%\nNeeds the rank of ") +
                         tln::rank_name(5);
        EXPECT_EQ(tln::item_effects_text(part), list) << c.what;
    }
    // The speed is set so that the empty texts come from the item being a game item and not from a
    // lack of effects.
    tln::ItemInfo boost = game_item(1);
    boost.speed = 1;
    EXPECT_EQ(tln::item_effect_line(boost), "") << "a game item has no effect line";
    EXPECT_EQ(tln::item_effects_text(boost), "");
}

TEST_F(ItemCard, StateTextOfWhatIsOwned)
{
    const tln::ItemInfo& once = one_use_item();
    const tln::ItemInfo& boost = game_item(1);
    const tln::ItemInfo& part = sold_part();
    EXPECT_EQ(tln::item_state_text(app, part), "") << "not owned";
    // No time left but three uses: the text goes by the uses.
    own(once.id, 0, 3);
    own(boost.id, 7200);
    own(part.id, tln::proto::held_for_good);
    EXPECT_EQ(tln::item_state_text(app, once), "3 to use");
    EXPECT_EQ(tln::item_state_text(app, boost), "2 hours left");
    EXPECT_EQ(tln::item_state_text(app, part), "For good");
    // Run out while the inventory still lists it: the smallest time, still owned.
    app.session.inventory_time = app.frame_time - 8000;
    // Of the 7200 seconds 8000 have passed, 800 more than there were, and the text stops at one
    // minute instead of going below zero.
    EXPECT_EQ(tln::item_state_text(app, boost), "1 min left");
    // The inventory's label says that the item is owned, the shop's label how long it still lasts.
    EXPECT_EQ(face(boost, false).label.text, "OWNED");
    EXPECT_EQ(face(boost, true).label.text, "1 min left");
}

TEST_F(ItemCard, ShopBuyButtonReasonsAndTheFirstOffersPrice)
{
    // Being off sale or of too low a rank disables the button. Being short of SP changes its help
    // text and leaves it enabled.
    tln::ItemInfo part = bare_part();
    struct Case {
        const char* what;
        bool on_sale;
        int32_t min_rank;
        uint32_t sp;
        bool enabled;
        const char* help;
    } cases[] = {
        {"not on sale", false, 0, 100000, false, "Not on sale"},
        {"rank too low", true, 40, 100000, false, "Your rank is too low"},
        {"no rank needed", true, 0, 100000, true, "Buy it"},
        {"rank reached", true, 1, 100000, true, "Buy it"},
        {"short of SP", true, 0, 8999, true, "Not enough SP"},
    };
    app.session.xp = 0;
    for (const Case& c : cases) {
        // A new shop for each case drops the entry sold in the last one.
        app.session.server_shop = tln::ShopConfig{};
        // With 8999 SP the second offer at 100 could be paid, yet the help says "Not enough SP",
        // because the first offer's 9000 is what counts.
        sell(tln::shop_item, part.id, {{30, 9000}, {7, 100}}, c.on_sale);
        part.min_rank = c.min_rank;
        app.session.sp = c.sp;
        // The most xp there can be reaches rank 1. It stays set for the last case, which needs no
        // rank.
        if (c.min_rank == 1) app.session.xp = 0xFFFFFFFFu;
        const CardFace f = face(part, true);
        EXPECT_EQ(f.button("buy_1")->enabled, c.enabled) << c.what;
        EXPECT_EQ(f.button("buy_1")->help, c.help) << c.what;
        // Button numbers go in steps of four per item id from 20000 on: id 5 starts at 20020, id 6
        // at 20024.
        EXPECT_EQ(f.buttons[0].id, 4 * part.id + 20000);
        if (c.on_sale) {
            EXPECT_EQ(f.state.text, "SP 9,000 / 30 days") << "the first offer, not the cheapest";
        }
    }
    const tln::ItemInfo& once = one_use_item();
    sell(tln::shop_item, once.id, {{0, 500}});
    // An offer of zero days shows its price without a length of time.
    EXPECT_EQ(face(once, true).state.text, "SP 500");
    const CardFace viewed = face(once, true);
    EXPECT_NE(viewed.button("view_1")->help.find("\n\nOne use:  SP 500"), std::string::npos);

    // The last case left the part on sale with no rank needed but one SP short, so the money is
    // raised before the press.
    app.session.sp = 100000;
    press(part, true, 2);
    EXPECT_EQ(app.ui->buy_ware_id, part.id);
    EXPECT_EQ(app.ui->buy_ware_kind, 2u);
}

TEST_F(ItemCard, GameItemsInTheInventoryAreUsedOrWorkByThemselves)
{
    // This kind has no use button to press: the reason shows before it is owned, and owning it
    // does not enable the button.
    const tln::ItemInfo& points = game_item(1);
    EXPECT_EQ(face(points, false).button("using_1")->help,
              "It works by itself, from the moment it was bought");
    own(points.id, tln::proto::held_for_good);
    EXPECT_FALSE(face(points, false).button("using_1")->enabled);
    EXPECT_EQ(face(points, false).button("sell_1"), nullptr) << "game items are not sold back";

    const tln::ItemInfo& colour = game_item(5);
    EXPECT_FALSE(face(colour, false).button("using_1")->enabled) << "not owned";
    own(colour.id, 3600);
    // The press hands the use dialog the colour worn now as its first choice, here 4.
    app.session.profile.name_colour = 4;
    EXPECT_EQ(face(colour, false).button("using_1")->help, "Use it");
    press(colour, false, 2);
    EXPECT_EQ(app.ui->use_item_id, colour.id);
    EXPECT_EQ(app.ui->use_item_choice, 4u);
    EXPECT_EQ(app.ui->use_item_name, "");

    struct Case {
        uint8_t kind;
        uint32_t choice;
        // What the dialog starts from depends on the kind: 6 takes the clan colour, 7 the fake
        // rank, 11 the code name, and 12 nothing. A fake rank of 255 gives 5.
        const char* name;
    } cases[] = {{6, 7, ""}, {7, 5, ""}, {11, 0, "Ranger"}, {12, 0, ""}};
    app.session.profile.clan_colour = 7;
    app.session.profile.fake_rank = 255;
    app.session.code_name = "Ranger";
    for (const Case& c : cases) {
        const tln::ItemInfo& item = game_item(c.kind);
        own(item.id, tln::proto::held_for_good);
        // Values that no case expects, so a field the press fails to write shows up. Kind 12 has
        // to reset both the choice and the name.
        app.ui->use_item_id = UINT32_MAX;
        app.ui->use_item_choice = 99;
        app.ui->use_item_name = "old";
        press(item, false, 2);
        EXPECT_EQ(app.ui->use_item_id, item.id) << int(c.kind);
        EXPECT_EQ(app.ui->use_item_choice, c.choice) << int(c.kind);
        EXPECT_EQ(app.ui->use_item_name, c.name) << int(c.kind);
    }
    app.session.profile.fake_rank = 12;
    // The item is still owned from the loop, so the worn rank alone differs: 12 is passed on as it
    // is, where 255 became 5.
    press(game_item(7), false, 2);
    EXPECT_EQ(app.ui->use_item_choice, 12u) << "the rank mark worn";
}

TEST_F(ItemCard, PartsAreWornTakenOffAndSoldWhenOwnedForGood)
{
    const tln::ItemInfo& part = sold_part();
    // Three days in seconds. Time that runs out makes it a rented part, which can be worn but has
    // no sell button.
    own(part.id, 86400 * 3);
    CardFace f = face(part, false);
    EXPECT_EQ(f.label.text, "OWNED");
    EXPECT_EQ(f.state.text, "3 days left");
    EXPECT_EQ(f.button("using_1")->help, "Wear it");
    EXPECT_EQ(f.button("sell_1"), nullptr) << "a rented part is not sold back";

    press(part, false, 2);
    EXPECT_TRUE(app.session.wears_item(part.id));
    // A face is a snapshot, so it has to be taken again after the press has changed what is worn.
    f = face(part, false);
    EXPECT_EQ(f.label.text, "WORN");
    EXPECT_EQ(f.label.colour, 0xff10efad);
    EXPECT_EQ(f.button("using_1")->help, "Take it off");
    // In a shop "WORN" takes the place of the time left, which comes back once the part is off.
    EXPECT_EQ(face(part, true).label.text, "WORN");
    press(part, false, 2);
    EXPECT_FALSE(app.session.wears_item(part.id));
    EXPECT_EQ(face(part, true).label.text, "3 days left");

    // Without this the rented entry would stay in the list ahead of the one held for good.
    app.session.item_times.clear();
    own(part.id, tln::proto::held_for_good);
    f = face(part, false);
    // button() gives null for a button that the card lacks, so this has to stop the test before
    // the next line reads through it.
    ASSERT_NE(f.button("sell_1"), nullptr);
    // The price is asked from the session, so the check holds whatever the catalog charges.
    EXPECT_EQ(f.button("sell_1")->help,
              "Sell it back for SP " +
                  eng::group_thousands(app.session.item_price(tln::shop_item, part.id)));
    press(part, false, 3);
    EXPECT_EQ(app.ui->sell_ware_id, part.id);
    EXPECT_EQ(app.ui->sell_ware_kind, 2u);
    EXPECT_EQ(app.ui->sell_mode, 1u);
}

TEST_F(ItemCard, ViewTooltipHasDescriptionEffectsAndOffers)
{
    tln::ItemInfo part = bare_part();
    part.speed = 0.5f;
    sell(tln::shop_item, part.id, {{7, 1200}});
    EXPECT_EQ(face(part, true).button("view_1")->help,
              std::string(part.name) + "\n" + part.description +
                  "\n\nMoving speed +0.5\n\n7 days:  SP 1,200");
    // The side text has the short form of the effect, the tooltip the long one.
    EXPECT_EQ(face(part, true).side.text, "Speed +0.5");
    // Off sale, the offers go together with the blank line before them.
    sell(tln::shop_item, part.id, {{7, 1200}}, false);
    EXPECT_EQ(face(part, true).button("view_1")->help,
              std::string(part.name) + "\n" + part.description + "\n\nMoving speed +0.5");
}

TEST_F(ItemCard, AnUnknownItemIsNotOnSaleAndNotOwned)
{
    tln::ItemInfo unknown = bare_part();
    // Just the id is changed, so the card has a name and description but finds no offer and no
    // time held for it. Its buttons are still there, disabled.
    unknown.id = 0xBEEF;
    const CardFace shop = face(unknown, true);
    EXPECT_EQ(shop.state.text, "");
    EXPECT_FALSE(shop.button("buy_1")->enabled);
    EXPECT_EQ(shop.button("buy_1")->help, "Not on sale");
    const CardFace inventory = face(unknown, false);
    EXPECT_FALSE(inventory.button("using_1")->enabled);
    EXPECT_EQ(inventory.label.text, "");
}

} // namespace
