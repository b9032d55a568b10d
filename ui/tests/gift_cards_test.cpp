// The item shop's one-press cards, the spray card and the Gift tab's card:
// their limits and reasons, the keys and menu-state fields their presses
// set, and the requests they send to the stand-in service.
#include <gtest/gtest.h>

#include <string>

#include "client/tests/linked_app_rig.h"
#include "client/ui_state.h"
#include "game/rules/boxes.h"
#include "game/rules/items.h"
#include "game/rules/wares.h"
#include "ui/social/shop_cards.h"
#include "ui/tests/shop_cards_rig.h"

namespace {

using namespace cardtest;
using tln::GiftEntry;
using tln::cards::CardFace;

tln::ShopCapsule bag(uint16_t id, uint32_t price, const char* name = "Lucky Bag")
{
    tln::ShopCapsule b;
    b.id = id;
    b.name = name;
    b.picture = "luckybag_lb.bmp";
    b.price = price;
    return b;
}

// The rig's cell with another index. Its rectangle stays where the rig presses, so a test can
// choose which item a card shows without moving the mouse. The horror item and crate cards pick
// their content by this index.
tln::ui::Card cell_at(int index)
{
    tln::ui::Card c = cell();
    c.index = index;
    return c;
}

struct GiftCards : CardsRig {
    void hold_bags(uint16_t id, uint16_t count)
    {
        // Replaces the whole inventory, so this bag is the one ware held and nothing is left from
        // an earlier case.
        app.session.inventory_last = {{id, 0, count}};
    }
};

// The price is 5,000, so the cases stand on both edges: exactly the price is enough and 4,999 is
// not, 98 bags leave room for one more and 99 do not. Each refusal has its own reason in the help.
TEST_F(GiftCards, DuffleBagStopsAt99AndAsksForTheSP)
{
    struct Case {
        uint16_t held;
        uint32_t sp;
        bool enabled;
        const char* help;
        const char* count;
        uint32_t colour;
    } cases[] = {
        {0, 5000, true, "Buy one: it goes to your inventory's Gift tab", "YOU HAVE 0", 0xff7a8080},
        {98, 5000, true, "Buy one: it goes to your inventory's Gift tab", "YOU HAVE 98", 0xff10efad},
        {99, 5000, false, "You can keep no more", "YOU HAVE 99", 0xff10efad},
        {3, 4999, false, "Not enough SP", "YOU HAVE 3", 0xff10efad},
    };
    const tln::ShopCapsule b = bag(7, 5000);
    for (const Case& c : cases) {
        hold_bags(7, c.held);
        app.session.sp = c.sp;
        const CardFace f = tln::cards::duffle_bag_face(app, b, 4);
        EXPECT_EQ(f.state.text, "SP 5,000");
        EXPECT_EQ(f.label.text, c.count);
        // The count has one colour at zero and another from the first bag on, the limit of 99
        // included.
        EXPECT_EQ(f.label.colour, c.colour);
        ASSERT_EQ(f.buttons.size(), 1u);
        EXPECT_EQ(f.buttons[0].enabled, c.enabled) << c.held;
        EXPECT_EQ(f.buttons[0].help, c.help) << c.held;
        EXPECT_EQ(f.buttons[0].id, 43000 + 8);
    }
    // The largest 32-bit price against the same amount of SP: the text must not turn negative or
    // lose digits, and the comparison must still allow a purchase that takes the last point.
    app.session.sp = 0xFFFFFFFFu;
    EXPECT_EQ(tln::cards::duffle_bag_face(app, bag(7, 0xFFFFFFFFu), 0).state.text,
              "SP 4,294,967,295");
    EXPECT_TRUE(tln::cards::duffle_bag_face(app, bag(7, 0xFFFFFFFFu), 0).buttons[0].enabled);
}

TEST_F(GiftCards, HorrorItemsCarryUpTo99AndNameTheirSide)
{
    for (int index = 0; index < tln::horror_item_count; ++index) {
        const tln::HorrorItemInfo& info = tln::horror_item_info(uint32_t(index));
        // Exactly the price, so a check for "more than" would wrongly turn the button off.
        app.session.sp = info.price;
        app.session.horror_items[index] = 98;
        CardFace f = tln::cards::horror_item_face(app, index);
        EXPECT_EQ(f.name, info.name);
        // Side 1 is the undead's; any other value gives the human's text and colour.
        EXPECT_EQ(f.side.text, info.side == 1 ? "An undead's" : "A human's");
        EXPECT_EQ(f.side.colour, info.side == 1 ? 0xff30a0ecu : 0xff48d060u);
        EXPECT_TRUE(f.buttons[0].enabled) << index;
        EXPECT_EQ(f.buttons[0].help, "Buy one");
        // The SP still covers the price, so the limit is the sole reason for the refusal.
        app.session.horror_items[index] = 99;
        f = tln::cards::horror_item_face(app, index);
        EXPECT_FALSE(f.buttons[0].enabled);
        EXPECT_EQ(f.buttons[0].help, "You can carry no more");
        app.session.horror_items[index] = 0;
        // One point short with none carried, which leaves the missing SP as the sole reason.
        app.session.sp = info.price - 1;
        f = tln::cards::horror_item_face(app, index);
        EXPECT_EQ(f.buttons[0].help, "Not enough SP");
        EXPECT_EQ(f.label.text, "YOU HAVE 0");
        // The ids go up by two for each cell: 41000, 41002, 41004 and so on, so no two horror
        // cards in the grid share one.
        EXPECT_EQ(f.buttons[0].id, 41000 + 2 * index);
    }
    // A cell past the seven items has nothing to show and reads no count.
    for (int index : {-1, 7, 1000})
        EXPECT_TRUE(tln::cards::horror_item_face(app, index).buttons.empty()) << index;
    // A face without buttons still has to go through the drawing code, where taking the first
    // button without a look at the list would read past its end.
    show([&] { tln::horror_item_card(app, cell_at(7)); });
}

// Cell 0 is the 7 day crate at 12,000 SP and cell 1 the 30 day one at 30,000; any other cell gives
// a face with no buttons. The caller passes in how many parts fit the force, and a single one is
// enough.
TEST_F(GiftCards, SupplyCrateNeedsAForceThatWearsItsParts)
{
    struct Case {
        int cell;
        // Zero parts turns the button off even with 100,000 SP, and the help then names the force
        // and not the money.
        size_t parts;
        uint32_t sp;
        bool enabled;
        const char* help;
    } cases[] = {
        {0, 0, 100000, false, "Your force cannot use the Supply Crate"},
        {0, 5, 11999, false, "Not enough SP"},
        {0, 5, 12000, true, "Buy it and open it"},
        {1, 5, 29999, false, "Not enough SP"},
        {1, 1, 30000, true, "Buy it and open it"},
    };
    for (const Case& c : cases) {
        app.session.sp = c.sp;
        const CardFace f = tln::cards::supply_crate_face(app, c.cell, c.parts);
        EXPECT_EQ(f.name, c.cell == 0 ? "Supply Crate (7 days)" : "Supply Crate (30 days)");
        EXPECT_EQ(f.state.text, c.cell == 0 ? "SP 12,000" : "SP 30,000");
        EXPECT_EQ(f.buttons[0].enabled, c.enabled);
        EXPECT_EQ(f.buttons[0].help, c.help);
    }
    EXPECT_TRUE(tln::cards::supply_crate_face(app, 2, 5).buttons.empty());
    EXPECT_TRUE(tln::cards::supply_crate_face(app, -1, 5).buttons.empty());
    show([&] { tln::supply_crate_card(app, cell_at(2), 5); });
}

// One card serves both places: the shop shows price and purchase, the inventory shows the time
// left and the carrying. Each case draws the two from the same session, so they cannot disagree
// about who owns what.
TEST_F(GiftCards, SprayInShopAndInventory)
{
    const tln::SprayInfo& spray = *tln::spray_by_id(3);
    constexpr uint32_t good = tln::proto::held_for_good;
    struct Case {
        const char* what;
        bool owned;
        // Seconds left, shown rounded up. 5000 seconds are 1.4 hours and read "2 hours left";
        // 90000 are just over one day and read "2 days left". held_for_good is a special value of
        // this field and not a length of time.
        uint32_t left;
        bool carried;
        bool on_sale;
        const char* shop_state;
        const char* shop_label;
        // A rented spray can be bought again while it runs; one held for good cannot.
        bool buy;
        const char* buy_help;
        const char* inventory_state;
        const char* inventory_label;
        const char* carry_help;
    } cases[] = {
        {"not owned", false, 0, false, true, "SP 800 / 7 days", "", true, "Buy it", "", "",
         "Carry it into your matches"},
        {"not on sale", false, 0, false, false, "NOT ON SALE", "", false, "Not on sale", "", "",
         "Carry it into your matches"},
        {"for good", true, good, false, true, "SP 800 / 7 days", "For good", false,
         "You own it for good", "For good", "", "Carry it into your matches"},
        {"rented, carried", true, 5000, true, true, "SP 800 / 7 days", "CARRIED", true, "Buy it",
         "2 hours left", "CARRIED", "Put it away"},
        {"rented long", true, 90000, false, true, "SP 800 / 7 days", "2 days left", true,
         "Buy it", "2 days left", "", "Carry it into your matches"},
    };
    for (const Case& c : cases) {
        app.session.server_shop = tln::ShopConfig{};
        // The 30 day term is listed first, yet the card shows "SP 800 / 7 days", so it does not
        // simply take the first term it finds.
        sell(tln::shop_spray, spray.id, {{30, 1500}, {7, 800}}, c.on_sale);
        app.session.spray_times.clear();
        if (c.owned) app.session.spray_times.push_back({spray.id, c.left, 0});
        // 0 means that no spray is carried. In the shop "CARRIED" takes the place of the time
        // left, while the inventory has room for both.
        app.session.carried_spray = c.carried ? int16_t(spray.id) : 0;
        const CardFace shop = tln::cards::spray_face(app, spray, true);
        EXPECT_EQ(shop.state.text, c.shop_state) << c.what;
        EXPECT_EQ(shop.label.text, c.shop_label) << c.what;
        EXPECT_EQ(shop.button("buy_1")->enabled, c.buy) << c.what;
        EXPECT_EQ(shop.button("buy_1")->help, c.buy_help) << c.what;
        const CardFace inventory = tln::cards::spray_face(app, spray, false);
        EXPECT_EQ(inventory.state.text, c.inventory_state) << c.what;
        EXPECT_EQ(inventory.label.text, c.inventory_label) << c.what;
        // Carrying needs ownership, but the help stays the same when the button is off.
        EXPECT_EQ(inventory.button("using_1")->enabled, c.owned) << c.what;
        EXPECT_EQ(inventory.button("using_1")->help, c.carry_help) << c.what;
        EXPECT_EQ(inventory.button("using_1")->id, 4 * spray.id + 40000);
    }
    // Run out: not owned at once, the buy button back while it is on sale.
    app.session.spray_times = {{spray.id, 10, 0}};
    // The time left counts from the moment the inventory arrived. Ten seconds left as of twenty
    // seconds ago ended ten seconds before this frame, so the card must work it out itself and not
    // wait for the service to drop the entry.
    app.session.inventory_time = app.frame_time - 20;
    const CardFace ran_out = tln::cards::spray_face(app, spray, true);
    EXPECT_EQ(ran_out.label.text, "");
    EXPECT_TRUE(ran_out.button("buy_1")->enabled);
}

TEST_F(GiftCards, SprayPressesCarryPutAwayAndBuy)
{
    const tln::SprayInfo& spray = *tln::spray_by_id(5);
    sell(tln::shop_spray, spray.id, {{7, 800}});
    app.session.spray_times = {{spray.id, tln::proto::held_for_good, 0}};
    app.session.carried_spray = 0;
    // Drawn anew from the session for each press, so the second press meets the state the first
    // one left.
    const auto inventory = [&] { tln::spray_card(app, cell(), spray, false); };
    press(2, inventory);
    EXPECT_EQ(app.session.carried_spray, spray.id);
    // The same button in the same place now puts the spray away.
    press(2, inventory);
    EXPECT_EQ(app.session.carried_spray, 0) << "put away: no spray carried";

    // Without an owned spray, place 2 on the shop's card is the purchase. The press notes the
    // ware's id and kind in the menu state, from which the purchase goes on.
    app.session.spray_times.clear();
    press(2, [&] { tln::spray_card(app, cell(), spray, true); });
    EXPECT_EQ(app.ui->buy_ware_id, spray.id);
    EXPECT_EQ(app.ui->buy_ware_kind, 3u);
    const CardFace f = tln::cards::spray_face(app, spray, true);
    // The full help closes with the terms on sale, here the single one of 7 days for 800 SP.
    EXPECT_EQ(f.button("view_1")->help,
              std::string(spray.name) +
                  "\nYour mark on the wall in front of you: once a life, close enough to touch it, "
                  "with the Spray key (T). Everyone in the match sees it.\n\n7 days:  SP 800");
}

TEST_F(GiftCards, GiftEntriesByKind)
{
    tln::ShopConfig shop;
    // The shop knows bag 12 alone. Bag 13, still held, therefore falls back to the general name
    // "Duffle Bag" and cannot be opened.
    shop.bags = {bag(12, 100, "Camo Bag")};
    app.session.service_shop = shop;
    const uint16_t rifle = sold_weapon(tln::slot_primary).id;
    // The second sender's name has 13 bytes with control characters among them. Those are dropped
    // and the printable rest stays, which gives "[2JMallory". The third gift has an unknown ware
    // and a sender of nothing but control characters, and both read "?".
    app.session.gifts = {{500, 0, rifle, 7, "Ally"},
                         {501, 0, rifle, 7, std::string("\x1b[2J\x07Mal\x01lory", 13)},
                         {502, 2, 0xBEEF, 0, std::string("\x01\x02", 2)}};

    struct Case {
        GiftEntry entry;
        const char* name;
        const char* state;
        const char* label;
        int place;
        bool enabled;
        const char* help;
        // One number for any entry, so that gift_pick can name it: a box keeps its id, a gift adds
        // 1000 and a bag adds 1000000. Gift 500 becomes 1500 and bag 12 becomes 1000012.
        int32_t key;
    } cases[] = {
        {{GiftEntry::gift, 500, 0}, nullptr, "From Ally", "GIFT", 1, true,
         "Open the gift: it is yours", 1500},
        {{GiftEntry::gift, 501, 0}, nullptr, "From [2JMallory", "GIFT", 1, true,
         "Open the gift: it is yours", 1501},
        {{GiftEntry::gift, 502, 0}, "?", "From ?", "GIFT", 1, true, "Open the gift: it is yours",
         1502},
        {{GiftEntry::bag, 12, 3}, "Camo Bag", "x 3", "", 1, true, "Open it", 1000012},
        {{GiftEntry::bag, 13, 1}, "Duffle Bag", "x 1", "", 1, false,
         "The shop no longer knows this bag", 1000013},
        {{GiftEntry::box, 4, 2}, "Gift Box", "x 2", "", 2, true, "Open it", 4},
    };
    const std::string rifle_name = tln::ware_display_name(0, rifle);
    for (const Case& c : cases) {
        const CardFace f = tln::cards::gift_face(app, c.entry);
        // A null name in the table means the rifle's own display name, which depends on the item
        // table.
        EXPECT_EQ(f.name, c.name ? std::string(c.name) : rifle_name) << c.key;
        EXPECT_EQ(f.state.text, c.state) << c.key;
        EXPECT_EQ(f.label.text, c.label) << c.key;
        ASSERT_EQ(f.buttons.size(), 1u);
        EXPECT_EQ(f.buttons[0].place, c.place);
        EXPECT_EQ(f.buttons[0].enabled, c.enabled) << c.key;
        EXPECT_EQ(f.buttons[0].help, c.help) << c.key;
        EXPECT_EQ(tln::gift_key(c.entry), c.key);
    }
    EXPECT_TRUE(tln::cards::gift_face(app, {GiftEntry::gift, 999, 0}).buttons.empty())
        << "a gift the session no longer holds";
    // While a prize is still to be shown, no further box can be opened, or its result would take
    // the place of the first.
    app.session.box_result.emplace();
    EXPECT_FALSE(tln::cards::gift_face(app, {GiftEntry::box, 4, 2}).buttons[0].enabled)
        << "a box prize waiting to be shown";
}

// Gift 500 and bag 0 fold to the same button id; in one grid each still
// takes its own click.
TEST_F(GiftCards, GiftAndBagWithTheSameButtonIdAreTwoButtons)
{
    tln::ShopConfig shop;
    shop.bags = {bag(0, 100)};
    app.session.service_shop = shop;
    app.session.gifts = {{500, 0, sold_weapon(tln::slot_primary).id, 7, "Ally"}};
    const GiftEntry gift{GiftEntry::gift, 500, 0}, held{GiftEntry::bag, 0, 1};
    // The ground the test stands on. If the ids no longer met, both clicks would work anyway and
    // show nothing.
    ASSERT_EQ(tln::cards::gift_face(app, gift).buttons[0].id,
              tln::cards::gift_face(app, held).buttons[0].id);
    // The bag's cell lies where the rig presses; the gift's is drawn first,
    // just above, so only an id of its own keeps the bag's button apart.
    const auto draw = [&] {
        tln::ui::Card above = cell_at(0);
        above.top -= 152;
        above.bottom -= 152;
        tln::gift_card(app, above, gift);
        tln::gift_card(app, cell_at(1), held);
    };
    press(1, draw);
    // Bag 0 has the key 1000000. A click taken by the gift would give 1500.
    EXPECT_EQ(app.ui->gift_pick, 1000000);
    app.ui->gift_pick = -1;
    const tln::ui::Card c = cell_at(0);
    // The gift's button by hand, as the rig's press goes to the other cell: 28 in from the right
    // edge, 15 up from the bottom and one cell height of 152 higher.
    hover(c.right - 28, c.bottom - 152 - 15, draw);
    // Press and release each get a drawn frame, because ImGui counts a button as clicked on the
    // release.
    ImGui::GetIO().AddMouseButtonEvent(0, true);
    show(draw);
    ImGui::GetIO().AddMouseButtonEvent(0, false);
    show(draw);
    EXPECT_EQ(app.ui->gift_pick, 1500);
}

// What the one-press cards ask of the service.
struct CardRequests : CardsRig {
    menutest::LinkedApp link;
    void SetUp() override
    {
        CardsRig::SetUp();
        link.join(app);
    }
};

TEST_F(CardRequests, EachPressSendsItsOneRequest)
{
    tln::ShopConfig shop;
    shop.bags = {bag(12, 100)};
    app.session.service_shop = shop;
    app.session.sp = 1000000;
    // The session has to hold the bags and the gift that the cases open; a gift it does not hold
    // has a card with no button to press.
    app.session.inventory_last = {{12, 0, 2}};
    app.session.gifts = {{77, 0, sold_weapon(tln::slot_primary).id, 7, "Ally"}};
    const tln::ShopCapsule b = bag(12, 100);
    struct Case {
        const char* path;
        int place;
        // These capture the shop bag and the fixture by reference and run later, inside press(),
        // so what they refer to must outlive the loop.
        std::function<void()> draw;
        // The whole body as text, so an extra field or another order of the fields fails too.
        // Index 2 becomes "item":2, and crate cell 1 becomes "days":30.
        const char* body;
    } cases[] = {
        {"/v1/shop/bag/buy", 1, [&] { tln::duffle_bag_card(app, cell(), b); }, "{\"id\":12,\"n\":1}"},
        {"/v1/shop/horror", 1, [&] { tln::horror_item_card(app, cell_at(2)); },
         "{\"item\":2,\"n\":1}"},
        {"/v1/shop/crate", 1, [&] { tln::supply_crate_card(app, cell_at(1), 4); },
         "{\"days\":30}"},
        {"/v1/shop/bag/open", 1, [&] { tln::gift_card(app, cell(), {GiftEntry::bag, 12, 2}); },
         "{\"id\":12}"},
        {"/v1/gift/open", 1, [&] { tln::gift_card(app, cell(), {GiftEntry::gift, 77, 0}); },
         "{\"id\":77}"},
        {"/v1/rewards/box", 2, [&] { tln::gift_card(app, cell(), {GiftEntry::box, 6, 1}); },
         "{\"box\":6}"},
    };
    for (const Case& c : cases) {
        link.standin.clear_requests();
        app.session.sp = 1000000; // each answer brings the stand-in's own
        press(c.place, c.draw);
        // Lets the answer come in before the next case, so that a late one cannot change the
        // session in the middle of it.
        link.settle(app);
        const std::vector<tlntest::StandinRequest> asked = link.standin.requests_to(c.path);
        ASSERT_EQ(asked.size(), 1u) << c.path << ": " << status;
        EXPECT_EQ(asked[0].body, c.body) << c.path;
    }
    // The last case was box 6, and a box's key is its plain id.
    EXPECT_EQ(app.ui->gift_pick, 6);
    EXPECT_EQ(app.ui->box_opened_at, -1.0);
}

} // namespace
