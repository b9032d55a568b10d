// The capsule machine on a bare application with the fixture's layouts and a
// session signed in at the stand-in and linked to a loopback host that never
// answers: picking, paging, turning through the stand-in, the reveal and its
// modal, the results the page takes and those it leaves, coins bought, and
// the lists and texts behind the page.
#include "ui/social/shop/capsules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/sound_bank.h"
#include "client/ui_state.h"
#include "eng/audio/mixer.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"
#include "game/service/shop_documents.h"
#include "gui/notifications.h"
#include "ui/kit/classic/draw.h"
#include "ui/tests/menu_page_rig.h"

namespace {

using tln::CapsulePrize;
using tln::ShopCapsule;

// The fixed range of 100 makes an SP prize's amount the same on each draw. Days left at 0 make a
// weapon one for good, which the colours below tell from one for a time.
CapsulePrize prize(uint8_t kind, uint16_t weight, uint16_t item = 0, uint16_t days = 0)
{
    CapsulePrize p;
    p.kind = kind;
    p.item = item;
    p.days = days;
    p.lo = p.hi = 100;
    p.weight = weight;
    return p;
}

// Passing false for the last argument gives a capsule that is in the list but not offered by the
// machine.
ShopCapsule capsule(uint16_t id, uint8_t coins, std::vector<CapsulePrize> prizes, bool on = true)
{
    ShopCapsule c;
    c.id = id;
    c.name = "Capsule " + std::to_string(id);
    c.coins = coins;
    c.listed = on;
    c.prizes = std::move(prizes);
    return c;
}

// Classic points of the page's controls.
constexpr float turn_x = 282, turn_y = 626;
constexpr float back_x = 970, back_y = 750;
constexpr float again_x = 403, again_y = 526;
constexpr float close_x = 668, close_y = 524;
// Slots run left to right, two to a row, and the last term moves the point from the cell's corner
// to its inside. Slot 3 is the second row's right cell: x = 44 + 258 + 126 = 428, y = 178 + 114 +
// 55 = 347.
float cell_x(int slot) { return 44.0f + 258.0f * float(slot % 2) + 126.0f; }
float cell_y(int slot) { return 178.0f + 114.0f * float(slot / 2) + 55.0f; }

// Drives the page through the rig's frames, clicks and clock, and reads the outcome from the
// application's state, the help line, the voices and the toasts. The references alias the rig's
// own application, so a test that sets `u` or `s` changes what the next frame draws.
struct CapsuleMachine : menutest::MenuPageRig {
    std::string status;
    tln::UiState& u = *app.ui;
    tln::Session& s = app.session;
    eng::audio::Mixer mixer; // no output: the voices stay to be read

    void SetUp() override
    {
        MenuPageRig::SetUp();
        app.sound_bank.data = &app.data;
        app.sound_bank.mixer = &mixer;
        app.screen = tln::Screen::shop;
        u.shop_kind = 4;
        s.service_shop = tln::ShopConfig{};
        s.service_shop_asked_at = 1e12; // the stand-in's empty shop stays away
        s.inventory_coins = 10;
        s.sp = 1'000'000;
        // The condition stops the machine being drawn once a test leaves it, so a change of
        // shop_kind takes the page away as well as the clicks on it.
        draw = [this] {
            if (app.screen == tln::Screen::shop && u.shop_kind == 4) tln::capsule_shop(app);
        };
        // The sink keeps a pointer to this fixture's own string, so TearDown has to take it back
        // before the fixture goes.
        tln::ui::set_status_sink(&status);
    }
    void TearDown() override
    {
        // Both pointers lead to members of this fixture. They are cleared before the base class
        // tears down the application, so nothing there can still reach them.
        tln::ui::set_status_sink(nullptr);
        app.sound_bank.mixer = nullptr;
        MenuPageRig::TearDown();
    }
    // The service's machine, on both sides: the stand-in draws a turn's
    // prize from its own shop and takes the coins from its own account.
    void machine(std::vector<ShopCapsule> capsules)
    {
        s.service_shop->capsules = std::move(capsules);
        link.standin.set_central_shop(tln::shop_config_to_json(*s.service_shop));
        link.standin.add_account("token-me", {77, "Me", 0, 0, 0, 1, 0, 1'000'000, 10});
        run(3);
    }
    std::string hover(float x, float y)
    {
        // Cleared first, so an empty answer means that nothing under the pointer gave help, not
        // that an older text was left over.
        status.clear();
        move_to(x, y);
        return status;
    }
    // The menu sounds played so far, by number.
    std::vector<int> sounds()
    {
        // A voice holds no name, so its sound is compared with what the bank returns for each menu
        // name, and the index of the match is its number. The null check keeps a voice without a
        // sound from matching a name that failed to load.
        std::vector<int> out;
        for (const eng::audio::Voice& v : mixer.voices)
            for (int i = 0; i < tln::menu_sound_count; ++i)
                if (v.sound && v.sound == app.sound_bank.load(tln::menu_sound_names[i])) out.push_back(i);
        return out;
    }
    // Makes the next sounds() list only what is played from here on.
    void forget_sounds() { mixer.voices.clear(); }
    std::vector<std::string> toasts()
    {
        std::vector<std::string> out;
        for (int i = 0; i < TlnGui::GetNotificationCount(); ++i) out.push_back(TlnGui::GetNotification(i)->text);
        return out;
    }
    bool modal_open() { return shown("Capsule"); }
    // Frames until `seconds` of the rig's clock have passed.
    void wait(double seconds)
    {
        // The clock moves only with frames, so this can end a little past the time asked. A time
        // of zero or less runs no frame.
        const double until = clock + seconds;
        while (clock < until) run();
    }
    // The tests count on a read giving only the bodies sent since the one before: after a second
    // turn they expect 1 here, not 2.
    size_t turns_sent() { return link.service_bodies(app, "/v1/shop/capsule").size(); }
};

// A number that is no pack is first brought to one and then stepped: 12 counts as 10, so a step
// down gives 5, and 7 with no step gives 5. Numbers outside the range go to the nearest end, as -4
// counts as 1 and 1000 as 50.
TEST(CapsuleLists, CoinPacksStepThroughTheFiveAndStopAtBothEnds)
{
    struct Case {
        int pack, direction, next;
    } cases[] = {
        {1, -1, 1}, {1, 1, 5},   {5, 1, 10},  {10, 1, 20}, {20, 1, 50}, {50, 1, 50},
        {50, -1, 20}, {7, 0, 5}, {0, 0, 1},   {-4, 1, 5},  {1000, 0, 50}, {12, -1, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::step_coin_pack(c.pack, c.direction), c.next) << c.pack << " by " << c.direction;
}

// Pages are counted from 0 and a part page counts whole: 100 capsules fill 16 pages and leave 4
// for a 17th, whose index is 16. With no capsules there are 0 pages, yet the held page is 0 and
// not -1.
TEST(CapsuleLists, PagesOfSixAndThePageHeldToThem)
{
    struct Case {
        size_t capsules;
        int page, pages, held;
    } cases[] = {
        {0, 0, 0, 0}, {0, 3, 0, 0},  {6, 1, 1, 0},   {7, 1, 2, 1},     {7, 5, 2, 1},
        {7, -3, 2, 0}, {12, 2, 2, 1}, {13, 2, 3, 2}, {100, 99, 17, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tln::capsule_pages(c.capsules), c.pages) << c.capsules;
        EXPECT_EQ(tln::clamp_capsule_page(c.page, c.capsules), c.held) << c.capsules << " page " << c.page;
    }
}

TEST(CapsuleLists, PrizesRarestFirstWithTheirOdds)
{
    // The weights add up to 100, so each one reads directly as its percentage.
    const ShopCapsule c = capsule(5, 1,
                                  {prize(tln::prize_sp, 79), prize(tln::prize_weapon, 10, 1),
                                   prize(tln::prize_sp, 1), prize(tln::prize_boost, 10, 2)});
    const std::vector<const CapsulePrize*> order = tln::prizes_rarest_first(c);
    ASSERT_EQ(order.size(), 4u);
    // The second and fourth prizes both weigh 10 and must keep the order of the list. The pointers
    // lead into `c` itself, so comparing addresses tells the two apart.
    const CapsulePrize* expected[] = {&c.prizes[2], &c.prizes[1], &c.prizes[3], &c.prizes[0]};
    const char* odds[] = {"1.0%", "10.0%", "10.0%", "79.0%"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(order[i], expected[i]) << i;
        EXPECT_EQ(tln::prize_odds_text(order[i]->weight, 100), odds[i]) << i;
    }
    // Weights all 0: a total of 0 counts as 1, so nothing reads as a chance.
    EXPECT_EQ(tln::prize_odds_text(0, 0), "0.0%");
    EXPECT_EQ(tln::prize_odds_text(1, 3), "33.3%");
}

// A weapon's colour depends on its days: 0 is for good, any other number for a time. A kind the
// game doesn't know, here 9, falls back to the colour of SP and is no ware, so its reveal gets the
// plainer sound.
TEST(CapsuleLists, PrizeColoursAndWhichRevealSoundsTheSuccess)
{
    struct Case {
        CapsulePrize prize;
        uint32_t colour;
        bool ware;
    } cases[] = {
        {prize(tln::prize_weapon, 1, 1, 0), 0xff60cef0, true},
        {prize(tln::prize_weapon, 1, 1, 7), 0xff10efad, true},
        {prize(tln::prize_boost, 1, 2), 0xffffbe96, true},
        {prize(tln::prize_spray, 1, 3), 0xffdce260, true},
        {prize(tln::prize_sp, 1), 0xffc2c8c8, false},
        {prize(tln::prize_coin, 1), 0xffc2c8c8, false},
        {prize(9, 1), 0xffc2c8c8, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tln::prize_colour(c.prize), c.colour) << int(c.prize.kind) << " days " << c.prize.days;
        EXPECT_EQ(tln::prize_is_ware(c.prize), c.ware) << int(c.prize.kind);
    }
}

TEST(CapsuleLists, TheMachineOffersCapsulesOnAndHoldingPrizesInTheListsOrder)
{
    tln::Session s;
    s.service_shop = tln::ShopConfig{};
    // Capsule 4 holds no prizes and 5 is not listed, so both are left out. Capsule 6 stays
    // although its only weight is 0: having a prize is enough, whatever its chance.
    s.service_shop->capsules = {capsule(3, 1, {prize(tln::prize_sp, 1)}), capsule(4, 1, {}),
                                capsule(5, 1, {prize(tln::prize_sp, 1)}, false),
                                capsule(6, 2, {prize(tln::prize_sp, 0)})};
    const std::vector<const ShopCapsule*> offered = tln::offered_capsules(s);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0]->id, 3);
    EXPECT_EQ(offered[1]->id, 6);
    EXPECT_EQ(tln::picked_capsule(offered, 6), offered[1]);
    EXPECT_EQ(tln::picked_capsule(offered, 4), offered[0]); // not offered: the first
    EXPECT_EQ(tln::picked_capsule(offered, -1), offered[0]);
    // With nothing offered there is no first capsule to fall back on, so callers must be ready for
    // null.
    EXPECT_EQ(tln::picked_capsule({}, 3), nullptr);
}

// The price is looked for in order: the service's shop, then the server's, then 3000 when neither
// has come. The server's 1200 therefore stops counting as soon as the service's 4500 is there.
TEST(CapsuleLists, TheCoinPriceIsTheServicesOnceItCame)
{
    tln::Session s;
    EXPECT_EQ(tln::coin_price(s), 3000u);
    s.server_shop = tln::ShopConfig{};
    s.server_shop->coin_price = 1200;
    EXPECT_EQ(tln::coin_price(s), 1200u);
    s.service_shop = tln::ShopConfig{};
    s.service_shop->coin_price = 4500;
    EXPECT_EQ(tln::coin_price(s), 4500u);
}

TEST_F(CapsuleMachine, APickNamingNoCapsuleTakesTheFirstAndACellPicksWithItsSound)
{
    // Set before the shop is filled, so the page's first frames with capsules have to replace it.
    u.capsule_machine = 999;
    machine({capsule(3, 2, {prize(tln::prize_sp, 1)}), capsule(7, 2, {prize(tln::prize_sp, 1)}),
             capsule(8, 2, {prize(tln::prize_sp, 1)})});
    EXPECT_EQ(u.capsule_machine, 3);
    forget_sounds();
    // Slot 2 is the second row's left cell and holds the third capsule, number 8.
    click_at(cell_x(2), cell_y(2));
    EXPECT_EQ(u.capsule_machine, 8);
    EXPECT_EQ(sounds(), std::vector<int>{9});
    forget_sounds();
    click_at(cell_x(2), cell_y(2)); // already picked: no sound
    EXPECT_EQ(u.capsule_machine, 8);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(CapsuleMachine, SixCapsulesHaveOnePageAndASeventhAddsASecondWithOneCell)
{
    std::vector<ShopCapsule> six;
    for (uint16_t id = 1; id <= 6; ++id) six.push_back(capsule(id, 1, {prize(tln::prize_sp, 1)}));
    // Page 4 doesn't exist with six capsules, so the page has to bring the stored number back to 0
    // itself.
    u.capsule_page = 4;
    machine(six);
    EXPECT_EQ(u.capsule_page, 0);
    click_at(394, 532); // where the page arrows would be: none with six
    EXPECT_EQ(u.capsule_page, 0);

    std::vector<ShopCapsule> seven = six;
    seven.push_back(capsule(7, 1, {prize(tln::prize_sp, 1)}));
    machine(seven);
    click_at(394, 532);
    EXPECT_EQ(u.capsule_page, 1);
    click_at(394, 532); // the last page stays
    EXPECT_EQ(u.capsule_page, 1);
    // The seventh capsule sits alone in slot 0, so a click on slot 1 must leave the earlier pick,
    // capsule 1, as it was.
    click_at(cell_x(1), cell_y(1)); // no second cell on this page
    EXPECT_EQ(u.capsule_machine, 1);
    click_at(cell_x(0), cell_y(0));
    EXPECT_EQ(u.capsule_machine, 7);
    click_at(206, 532);
    EXPECT_EQ(u.capsule_page, 0);
}

TEST_F(CapsuleMachine, EmptyMachineOffersNoTurn)
{
    // One capsule has no prizes and the other is not listed, so the machine has capsules in its
    // list but none to offer.
    machine({capsule(3, 1, {}), capsule(4, 1, {prize(tln::prize_sp, 1)}, false)});
    EXPECT_EQ(hover(turn_x, turn_y), "");
    click_at(turn_x, turn_y);
    EXPECT_FALSE(app.capsule_turn.turning());
    EXPECT_EQ(turns_sent(), 0u);
}

TEST_F(CapsuleMachine, FewerCoinsThanTheCostRefuseTheTurn)
{
    s.inventory_coins = 2;
    machine({capsule(3, 3, {prize(tln::prize_sp, 1)})});
    EXPECT_EQ(hover(turn_x, turn_y), "Buy coins along the bottom first");
    click_at(turn_x, turn_y);
    EXPECT_FALSE(app.capsule_turn.turning());
    // The call refuses by itself too, so the rule doesn't rest on the button alone.
    EXPECT_FALSE(app.turn_capsule());
    EXPECT_EQ(turns_sent(), 0u);
    // Exactly the cost is enough.
    s.inventory_coins = 3;
    run();
    EXPECT_EQ(hover(turn_x, turn_y), "Take a capsule out of the machine");
}

TEST_F(CapsuleMachine, ATurnShakesUntilTheRevealAndTheModalTurnsAgain)
{
    machine({capsule(3, 2, {prize(tln::prize_sp, 1)})});
    forget_sounds();
    click_at(turn_x, turn_y);
    ASSERT_TRUE(app.capsule_turn.turning());
    EXPECT_EQ(app.capsule_turn.capsule, 3);
    // Kept because the reveal is timed from the turn, not from the answer's arrival, and because
    // the second turn must show a later time.
    const double turned = app.capsule_turn.turned_at;
    EXPECT_EQ(sounds(), (std::vector<int>{4, 5}));
    // Back waits while the machine shakes.
    click_at(back_x, back_y);
    EXPECT_EQ(u.shop_kind, 4);

    const std::vector<eng::json::Value> bodies = link.service_bodies(app, "/v1/shop/capsule");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].find("id").as_uint(0), 3u);
    run();
    // Fetching the request may have moved the clock by an amount this test doesn't fix, so the
    // held result is checked only while the delay is still running.
    if (clock - turned < tln::capsule_reveal_delay) {
        EXPECT_TRUE(app.capsule_turn.result.has_value()); // held, not shown yet
        EXPECT_TRUE(app.capsule_turn.turning());
        EXPECT_FALSE(modal_open());
    }
    // Waits out what is left of the delay, with 0.05 s more so that a frame falls after its end.
    wait(tln::capsule_reveal_delay - (clock - turned) + 0.05);
    ASSERT_TRUE(app.capsule_turn.shown());
    EXPECT_GE(app.capsule_turn.revealed_at - turned, tln::capsule_reveal_delay);
    EXPECT_LT(app.capsule_turn.revealed_at - turned, tln::capsule_reveal_delay + 0.1);
    // Sound 6 opens a reveal of either sort; 8 follows for a prize that is no ware, and 7 for a
    // ware.
    EXPECT_EQ(sounds(), (std::vector<int>{4, 5, 6, 8})); // SP: no ware
    EXPECT_TRUE(modal_open());
    EXPECT_TRUE(s.capsule_results.empty());
    EXPECT_TRUE(toasts().empty()); // the result shows in the modal only

    forget_sounds();
    // The modal's button starts the next turn directly, without the result being closed first.
    click_at(again_x, again_y);
    EXPECT_TRUE(app.capsule_turn.turning());
    EXPECT_GT(app.capsule_turn.turned_at, turned);
    EXPECT_EQ(sounds(), (std::vector<int>{4, 5}));
    EXPECT_EQ(turns_sent(), 1u);
}

TEST_F(CapsuleMachine, TheCloseButtonEndsTheTurnAndBackReturnsToTheItemShop)
{
    machine({capsule(3, 2, {prize(tln::prize_sp, 1)})});
    click_at(turn_x, turn_y);
    link.settle(app);
    wait(tln::capsule_reveal_delay + 0.1);
    ASSERT_TRUE(app.capsule_turn.shown());
    click_at(close_x, close_y);
    EXPECT_FALSE(app.capsule_turn.shown());
    // A turned_at of -1 stands for no turn at all, which frees the Back button again.
    EXPECT_EQ(app.capsule_turn.turned_at, -1.0);
    run(2);
    EXPECT_FALSE(modal_open());
    click_at(back_x, back_y);
    EXPECT_EQ(u.shop_kind, 3);
}

TEST_F(CapsuleMachine, AResultArrivingLateIsRevealedAtOnceAndAWeaponSoundsTheSuccess)
{
    const tln::WeaponInfo& gun = tln::weapons()[0];
    machine({capsule(3, 2, {prize(tln::prize_weapon, 1, gun.id, 7)})});
    // The turn is set by hand, so no request goes out and no answer can come but the one pushed
    // below. Three seconds are already past the delay.
    app.capsule_turn.capsule = 3;
    app.capsule_turn.turned_at = clock - 3.0;
    run(2);
    // The delay being over is not enough: without a result the machine keeps shaking.
    EXPECT_TRUE(app.capsule_turn.turning());
    forget_sounds();
    tln::PrizeReply late;
    late.id = 3;
    late.ok = true;
    late.prize = prize(tln::prize_weapon, 1, gun.id, 7);
    late.text = "A gun";
    s.capsule_results.push_back(late);
    const double arrived = clock;
    run();
    ASSERT_TRUE(app.capsule_turn.shown());
    // Nothing more is waited for once the delay is past, so the very next frame reveals the
    // result.
    EXPECT_LE(app.capsule_turn.revealed_at - arrived, 0.02);
    EXPECT_EQ(sounds(), (std::vector<int>{6, 7}));
}

TEST_F(CapsuleMachine, ResultsNotForTheTurnAreToldAndARefusalEndsIt)
{
    machine({capsule(3, 2, {prize(tln::prize_sp, 1)}), capsule(4, 2, {prize(tln::prize_sp, 1)})});
    app.capsule_turn.capsule = 3;
    app.capsule_turn.turned_at = clock;
    tln::PrizeReply other;
    other.id = 4;
    other.ok = true;
    other.text = "Another capsule's prize";
    tln::PrizeReply refused;
    refused.id = 3;
    refused.ok = false;
    refused.text = "That capsule is not in the machine.";
    // Capsule 4's result doesn't match the awaited number 3, so it becomes a toast and the turn
    // goes on waiting.
    s.capsule_results = {other};
    run();
    EXPECT_TRUE(app.capsule_turn.turning());
    EXPECT_FALSE(app.capsule_turn.result.has_value());
    EXPECT_EQ(toasts(), std::vector<std::string>{"Another capsule's prize"});
    // A refusal for the awaited capsule doesn't wait for the reveal. It ends the turn in the next
    // frame and is told as a toast, not in the modal.
    s.capsule_results = {refused};
    run();
    EXPECT_FALSE(app.capsule_turn.turning());
    EXPECT_EQ(app.capsule_turn.turned_at, -1.0);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Another capsule's prize", "That capsule is not in the machine."}));
    EXPECT_TRUE(s.capsule_results.empty());
}

TEST_F(CapsuleMachine, AResultThatNeverComesKeepsTheMachineShakingButTheCommonBarLeaves)
{
    // A server's own capsule: approved by the stand-in, then sent to a host
    // that never answers.
    s.server_info.emplace();
    s.server_info->id = 5;
    s.server_shop = tln::ShopConfig{};
    s.server_shop->capsules = {capsule(1200, 2, {prize(tln::prize_sp, 1)})};
    // The service's list is left empty, so the server's capsule 1200 is the only one the machine
    // can offer.
    machine({});
    u.capsule_machine = 1200;
    click_at(turn_x, turn_y);
    ASSERT_TRUE(app.capsule_turn.turning()) << testing::PrintToString(toasts());
    link.settle(app);
    EXPECT_EQ(link.count(tln::proto::Msg::Request), 1u); // the turn went to the game server
    // Well past the delay, to show that time alone neither reveals nor gives up a turn.
    wait(5.0);
    EXPECT_TRUE(app.capsule_turn.turning()) << testing::PrintToString(toasts());
    EXPECT_EQ(hover(turn_x, turn_y), ""); // "Shaking..." has no help
    click_at(turn_x, turn_y);
    click_at(back_x, back_y);
    EXPECT_EQ(u.shop_kind, 4);
    click_at(444, 42); // the common bar's weapon shop
    EXPECT_EQ(u.shop_kind, 0);
    EXPECT_TRUE(app.capsule_turn.turning()); // kept for the page's return
}

TEST_F(CapsuleMachine, TheApplicationLeavesAWaitedResultToTheMachine)
{
    machine({capsule(3, 2, {prize(tln::prize_sp, 1)})});
    // With the page not drawn, only the application's own event handling can take results from the
    // queue.
    u.shop_kind = 3; // away from the machine
    tln::PrizeReply bag;
    bag.id = 40;
    bag.ok = true;
    bag.text = "A bag's prize";
    s.capsule_results = {bag};
    app.handle_session_events();
    EXPECT_TRUE(s.capsule_results.empty()); // told at once while no turn waits

    app.capsule_turn.capsule = 3;
    app.capsule_turn.turned_at = clock;
    tln::PrizeReply turned;
    turned.id = 3;
    turned.ok = true;
    turned.text = "100 SP";
    s.capsule_results = {turned};
    // Now a turn waits for capsule 3, so the same call must leave its result in the queue; taking
    // it here would leave the machine shaking with nothing to reveal.
    app.handle_session_events();
    ASSERT_EQ(s.capsule_results.size(), 1u);
    u.shop_kind = 4;
    wait(tln::capsule_reveal_delay + 0.05);
    EXPECT_TRUE(app.capsule_turn.shown());
    EXPECT_TRUE(s.capsule_results.empty());
}

TEST_F(CapsuleMachine, TheStaffPanelDropsAShownResult)
{
    machine({capsule(3, 2, {prize(tln::prize_sp, 1)})});
    // A turn past its delay with its result already in hand. Opening the staff panel must end it
    // whole, with neither a modal nor a toast.
    app.capsule_turn.capsule = 3;
    app.capsule_turn.turned_at = clock - 2.0;
    app.capsule_turn.result = tln::PrizeReply{3, true, prize(tln::prize_sp, 1), "100 SP"};
    u.staff_open = true;
    run(2);
    EXPECT_EQ(app.capsule_turn.turned_at, -1.0);
    EXPECT_FALSE(modal_open());
    EXPECT_TRUE(toasts().empty());
}

TEST_F(CapsuleMachine, CoinPacksBoughtWithinTheSPAndNoFurtherThanFifty)
{
    machine({capsule(3, 2, {prize(tln::prize_sp, 1)})});
    // From a pack of 1 it takes four steps to reach 50, so the last clicks press against the end.
    for (int i = 0; i < 6; ++i) click_at(387, 711);
    EXPECT_EQ(u.capsule_coins, 50);
    EXPECT_EQ(hover(458, 711), "50 coins for SP 150,000");
    forget_sounds();
    click_at(458, 711);
    EXPECT_EQ(sounds(), std::vector<int>{1});
    const std::vector<eng::json::Value> bought = link.service_bodies(app, "/v1/shop/coins");
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0].find("n").as_uint(0), 50u);

    // One SP short of 50 × 3,000 = 150,000. The page needs a frame with the new amount before its
    // help and button follow.
    s.sp = 149'999;
    run();
    EXPECT_EQ(hover(458, 711), "Not enough SP");
    click_at(458, 711);
    EXPECT_TRUE(link.service_bodies(app, "/v1/shop/coins").empty());
    click_at(293, 711);
    EXPECT_EQ(u.capsule_coins, 20);
    // 20 × 3,000 = 60,000 is within the 149,999 SP left, so the smaller pack is offered again
    // without more SP.
    EXPECT_EQ(hover(458, 711), "20 coins for SP 60,000");
    for (int i = 0; i < 6; ++i) click_at(293, 711);
    EXPECT_EQ(u.capsule_coins, 1);
    EXPECT_EQ(hover(458, 711), "1 coin for SP 3,000");
}

TEST_F(CapsuleMachine, BadCapsulesDrawWithoutHarm)
{
    // A hundred capsules, a cost of 0, weights all 0, a kind past the last
    // and wares no catalog has.
    std::vector<ShopCapsule> many;
    // The cost is the number's remainder by 3, which gives capsule 100 a cost of 1 and capsule 99
    // a cost of 0.
    for (uint16_t id = 1; id <= 100; ++id)
        many.push_back(capsule(id, uint8_t(id % 3), {prize(9, 0, 0xFFFF), prize(tln::prize_weapon, 0, 0xFFF0),
                                                     prize(tln::prize_spray, 0, 200), prize(tln::prize_boost, 0, 0xFFFE)}));
    s.inventory_coins = 0;
    // Both stored numbers are out of place: page 40 is held to 16, the last of 17, and a pack of 7
    // is brought to 5.
    u.capsule_page = 40;
    u.capsule_coins = 7;
    machine(many);
    EXPECT_EQ(u.capsule_page, 16);
    EXPECT_EQ(u.capsule_coins, 5);
    // Pages 0 to 15 hold 96 capsules, so the last begins with 97 and its slot 3 is number 100.
    // With no coins, even a cost of 1 is refused.
    click_at(cell_x(3), cell_y(3)); // capsule 100 of the last page: cost 1
    EXPECT_EQ(u.capsule_machine, 100);
    EXPECT_EQ(hover(turn_x, turn_y), "Buy coins along the bottom first");
    click_at(cell_x(2), cell_y(2)); // capsule 99: cost 0
    EXPECT_EQ(hover(turn_x, turn_y), "Take a capsule out of the machine");
    // A cost of 0 is covered by 0 coins, so this turn starts although its weights add up to
    // nothing.
    click_at(turn_x, turn_y);
    EXPECT_TRUE(app.capsule_turn.turning());
}

} // namespace
