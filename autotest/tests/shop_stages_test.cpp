// The shop and wear scenarios' stages on a bare application with its clock
// set by the test: the week a rental must last, the saved shop's line, the
// target stage's retries of a burst that hit nobody, the spray tried again
// after the soldier was killed and waited for by the match's time, the
// match wait holding the watchdog off, the fatal waits of refused staff
// edits and shop requests, and the bag and horror lines' marks on and off
// the official server.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "autotest/driver.h"
#include "autotest/scenarios/shop_common.h"
#include "autotest/tests/stage_rig.h"
#include "client/app.h"
#include "client/world/world.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"
#include "game/service/self_test_fixture.h"

namespace {

namespace at = tln::autotest;

struct ShopStages : autotesttest::StageRig {
    std::vector<std::string> failing()
    {
        std::vector<std::string> out;
        for (const std::string& line : log.starting("autotest: "))
            if (line.find("<-- FAILED") != std::string::npos || line.find("stuck at") != std::string::npos)
                out.push_back(line);
        return out;
    }
    void TearDown() override
    {
        app.world.reset();
        at::saved_shop().reset();
    }
};

TEST(ShopRules, ARentalPassesForAWeekAndNotADayLess)
{
    struct Case {
        int64_t left;
        bool week;
    };
    const Case cases[] = {
        {604800, true}, {604799, true}, {518401, true}, {518400, false},
        {604801, false}, {-1, false},   {0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(at::rented_for_a_week(c.left), c.week) << c.left;
}

TEST(ShopRules, TheIssuedM4a1IsTheBuiltInOneWithoutSpecialByteOrSkin)
{
    const tln::WeaponInfo* m4a1 = at::issued_m4a1();
    ASSERT_NE(m4a1, nullptr);
    EXPECT_EQ(m4a1->code, "m4a1");
    EXPECT_EQ(m4a1->special, 0);
    EXPECT_TRUE(m4a1->skin.empty());
    EXPECT_EQ(m4a1->item_code, "A006");
    ASSERT_NE(at::fixture_k2(), nullptr);
    EXPECT_EQ(at::fixture_k2()->code, "k2");
}

TEST(ShopRules, TheIdCardTextNamesTheLineOrSaysNoCardCame)
{
    tln::IdCard card;
    card.code_name = "Autotest";
    card.matches = 3;
    card.message = "Autotest reporting for duty.";
    bool missed = true;
    EXPECT_EQ(at::card_text(&card, missed),
              "Autotest: 3 games, the line \"Autotest reporting for duty.\"");
    EXPECT_FALSE(missed);
    card.message.clear();
    EXPECT_EQ(at::card_text(&card, missed), "Autotest: 3 games, the line \"\"");
    EXPECT_TRUE(missed);
    missed = false;
    EXPECT_EQ(at::card_text(nullptr, missed), "no card came");
    EXPECT_TRUE(missed);
}

TEST_F(ShopStages, TheSavedShopLineCountsTheK2sOffersAndReadsTheMarquee)
{
    const tln::WeaponInfo* k2 = at::fixture_k2();
    ASSERT_NE(k2, nullptr);
    tln::ShopConfig base = tln::ShopConfig::defaults();
    base.normalise();
    struct Case {
        const char* what;
        std::function<tln::ShopConfig()> shop;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"saved as edited", [&] { return at::shop_with_fixture_edits(base); },
         std::string("autotest: shop: saved: the line reads \"") + at::fixture_marquee +
             "\"; the K2 has 1 offer(s)"},
        {"the K2 not listed", [&] {
             tln::ShopConfig shop = at::shop_with_fixture_edits(base);
             shop.set_entry(tln::shop_weapon, k2->id, false, {}, true);
             return shop;
         },
         std::string("autotest: shop: saved: the line reads \"") + at::fixture_marquee +
             "\"; the K2 has 0 offer(s)  <-- FAILED"},
        {"the save never came", [&] { return base; },
         "autotest: shop: saved: the line reads \"" + base.marquee + "\"  <-- FAILED; the K2 has " +
             std::to_string(base.ware_offers(tln::shop_weapon, k2->id).offers.size()) +
             " offer(s)  <-- FAILED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.lines.clear();
        app.session.server_shop = c.shop();
        enter(1017);
        run_for(2.6, 0.05, {}, true);
        EXPECT_EQ(app.autotest_step, 1018);
        EXPECT_EQ(log.count(1, c.line), 1) << testing::PrintToString(log.starting("autotest: shop: saved"));
        // The room of the one-minute match was asked for.
        EXPECT_TRUE(app.ui->keep_recordings);
    }
}

TEST_F(ShopStages, WithoutShopOrSPTheFirstStageGivesUpAfterTenSeconds)
{
    // The staff edits are refused: no SP ever comes.
    app.session.server_shop = tln::ShopConfig::defaults();
    enter(1000);
    run_for(9.9);
    EXPECT_FALSE(app.quit);
    EXPECT_EQ(app.autotest_step, 1000);
    EXPECT_EQ(app.screen, tln::Screen::shop);
    ASSERT_TRUE(at::saved_shop().has_value()); // saved before anything changed
    run_for(0.2);
    EXPECT_TRUE(app.quit);
    EXPECT_EQ(log.count(3, "autotest: shop: no shop or no SP from the server  <-- FAILED"), 1);
}

TEST_F(ShopStages, ARentalThatNeverArrivesEndsTheRunAfterEightSeconds)
{
    app.session.server_shop = tln::ShopConfig::defaults();
    app.session.sp = 5000000;
    app.screen = tln::Screen::shop;
    enter(1000);
    run_for(1.0);
    app.screen = tln::Screen::shop;
    run_for(1.0, 0.05, {}, true);
    ASSERT_EQ(app.autotest_step, 1001);
    EXPECT_EQ(app.ui->buy_ware_id, at::issued_m4a1()->id);
    run_for(1.0, 0.05, {}, true); // the purchase is refused: nothing arrives
    ASSERT_EQ(app.autotest_step, 1002);
    EXPECT_EQ(app.ui->buy_ware_id, UINT32_MAX);
    run_for(7.9);
    EXPECT_FALSE(app.quit);
    run_for(0.2);
    EXPECT_TRUE(app.quit);
    EXPECT_EQ(log.count(3, "autotest: shop: the rental never arrived  <-- FAILED"), 1);
}

// A match world with the local soldier and one bot 300 cm ahead of him.
tln::GameWorld& world_with_bot(tln::App& app)
{
    app.world = std::make_unique<tln::GameWorld>(app);
    tln::GameWorld& w = *app.world;
    w.own_id = 1;
    w.alive = true;
    w.move.pos = {0, 0, 0};
    w.soldiers[1].id = 1;
    tln::GameWorld::Soldier& bot = w.soldiers[7];
    bot.id = 7;
    bot.name = "Bot Kilo";
    bot.alive = true;
    bot.position = {0, 0, 300};
    return w;
}

TEST_F(ShopStages, ABurstThatHitsNobodyIsTriedAgainThreeTimesEachLaterInSight)
{
    tln::GameWorld& w = world_with_bot(app);
    enter(1030);
    std::vector<double> fired_at; // when the trigger went on
    bool was_on = false;
    run_for(8.0, 0.05, [&] {
        const bool on = (w.test_move_flags & tln::test_fire) != 0;
        if (on && !was_on) {
            fired_at.push_back(clock);
            // The shot goes off and hits nobody.
            ++w.shots_fired;
            w.last_shot_report = "nobody: the shot went wide";
        }
        was_on = on;
    }, true);
    EXPECT_EQ(app.autotest_step, 1031);
    // The first burst and three more: the first 0.6 s into sight, each next
    // 0.3 s after the last missed.
    ASSERT_EQ(fired_at.size(), 4u);
    EXPECT_NEAR(fired_at[0] - 100.0, 0.65, 0.051);
    for (size_t i = 1; i < fired_at.size(); ++i)
        EXPECT_NEAR(fired_at[i] - fired_at[i - 1], 0.35, 0.051) << i;
    // Not this PC's server: the bot line fails and the stage goes on.
    EXPECT_EQ(log.count(3, "autotest: shop: not this PC's server: no bot to stand in front  <-- FAILED"), 1);
}

TEST_F(ShopStages, ABurstThatHitsEndsTheTargetStageAtOnce)
{
    tln::GameWorld& w = world_with_bot(app);
    enter(1030);
    run_for(3.0, 0.05, [&] {
        if (w.test_move_flags & tln::test_fire) {
            ++w.shots_fired;
            w.last_shot_report = "Bot Kilo, 30 damage";
        }
    }, true);
    EXPECT_EQ(app.autotest_step, 1031);
    EXPECT_LT(clock - 100.0, 1.0);
}

TEST_F(ShopStages, ABotNeverInSightIsGivenUpAfterFourteenSeconds)
{
    tln::GameWorld& w = world_with_bot(app);
    w.soldiers[7].position = {0, 0, 900}; // too far
    enter(1030);
    run_for(13.9, 0.1);
    EXPECT_EQ(app.autotest_step, 1030);
    run_for(0.3, 0.1, {}, true);
    EXPECT_EQ(app.autotest_step, 1031);
    EXPECT_EQ(log.count(3, "autotest: shop: the bot never came into sight  <-- FAILED"), 1);
    EXPECT_EQ(w.test_move_flags & (tln::test_fire | tln::test_forward), 0);
}

TEST_F(ShopStages, ASoldierKilledBeforeTheSprayFacesTheWallAgainThreeTimesThenTheLineSaysWhy)
{
    app.screen = tln::Screen::room;
    enter(1018);
    run_for(1.1, 0.05, {}, true);
    ASSERT_EQ(app.autotest_step, 1019);
    tln::GameWorld& w = world_with_bot(app);
    w.alive = false;
    for (int go = 1; go <= 3; ++go) {
        enter(1020);
        run_for(1.4);
        EXPECT_EQ(app.autotest_step, 1020) << go; // the spray waits its 1.5 s
        run_for(0.2, 0.05, {}, true);
        EXPECT_EQ(app.autotest_step, 1019) << go;
        EXPECT_EQ(log.count(1, "autotest: shop: killed before the spray; once more after the respawn"), go);
    }
    enter(1020);
    run_for(1.6, 0.05, {}, true);
    EXPECT_EQ(app.autotest_step, 1021);
    const std::vector<std::string> lines = failing();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("autotest: shop: the spray key: nothing to spray on (alive no, spray 0, used no,"))
        << lines[0];
}

// The spray goes to this PC's server and its answer comes back in frames
// of the match: the stage waits 4 s of the match, the frames' steps added
// up (at most 0.1 s each), for it. At four frames a second that is 10 s of
// the clock, and a spray shown at 9 s is taken; at twenty a second, 4 s.
TEST_F(ShopStages, TheSprayIsWaitedForFourSecondsOfTheMatchAtAnyFrameRate)
{
    struct Case {
        double frame;   // seconds of the clock
        double waiting; // the clock seconds by which the stage still waits
        double over;    // and those by which it has given up
    };
    const Case cases[] = {{0.05, 3.9, 4.2}, {0.25, 9.5, 10.5}};
    const std::string none =
        "autotest: shop: 0 spray(s) on the walls  <-- FAILED (the server never showed it)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        log.clear();
        tln::GameWorld& w = world_with_bot(app);
        enter(1021);
        run_for(c.waiting, c.frame);
        EXPECT_EQ(app.autotest_step, 1021);
        EXPECT_EQ(log.count(1, none), 0);
        run_for(c.over - c.waiting, c.frame, {}, true);
        EXPECT_EQ(app.autotest_step, 1022);
        EXPECT_EQ(log.count(1, none), 1);
        EXPECT_NE(w.test_move_flags & tln::test_fire, 0) << "the burst after the spray";

        // The spray shown late in the wait is taken, with no failure.
        log.clear();
        tln::GameWorld& again = world_with_bot(app);
        enter(1021);
        run_for(c.waiting, c.frame);
        ASSERT_EQ(app.autotest_step, 1021);
        again.sprays.push_back({{0, 100, 50}, {0, 0, -1}, 3, 1, clock});
        run_for(c.frame, c.frame, {}, true);
        EXPECT_EQ(app.autotest_step, 1022);
        EXPECT_EQ(log.count(1, "autotest: shop: 1 spray(s) on the walls"), 1);
        EXPECT_TRUE(failing().empty()) << testing::PrintToString(failing());
    }
}

// The server drops the spray of a soldier it has down, and the bot's shot
// can be on its way as the key is pressed: a kill seen while the spray is
// awaited, the soldier still down or already back, sends him to face the
// wall again, within the same three tries as a kill before the key. With
// the tries spent the wait runs out and the line says so.
TEST_F(ShopStages, ASoldierKilledAsTheSprayWentSpraysAgainAfterTheRespawn)
{
    const std::string again =
        "autotest: shop: killed as the spray went; once more after the respawn";
    app.screen = tln::Screen::room;
    enter(1018); // where the tries are counted from
    run_for(1.1, 0.05, {}, true);
    ASSERT_EQ(app.autotest_step, 1019);
    tln::GameWorld& w = world_with_bot(app);
    const bool back_already[] = {false, true, false};
    int go = 0;
    for (bool back : back_already) {
        ++go;
        w.alive = true;
        enter(1021);
        run_for(1.0);
        EXPECT_EQ(app.autotest_step, 1021) << go;
        w.alive = back;
        w.died_at = clock;
        run_for(0.1, 0.05, {}, true);
        EXPECT_EQ(app.autotest_step, 1019) << go;
        EXPECT_EQ(log.count(1, again), go);
    }
    w.alive = true;
    enter(1021);
    run_for(1.0);
    w.alive = false;
    w.died_at = clock;
    run_for(3.3, 0.05, {}, true);
    EXPECT_EQ(app.autotest_step, 1022);
    EXPECT_EQ(log.count(1, again), 3);
    EXPECT_EQ(
        log.count(
            1, "autotest: shop: 0 spray(s) on the walls  <-- FAILED (the server never showed it)"),
        1);
}

TEST_F(ShopStages, TheMatchWaitHoldsTheWatchdogOffUntilItsOwnBound)
{
    app.screen = tln::Screen::match;
    enter(1024);
    run_for(60.0, 0.1);
    EXPECT_FALSE(app.quit);
    EXPECT_EQ(app.autotest_step, 1024);
    EXPECT_EQ(log.starting("autotest: stuck").size(), 0u);
    run_for(60.2, 0.1);
    EXPECT_TRUE(app.quit);
    EXPECT_EQ(log.count(3, "autotest: shop: the match's recording was never kept  <-- FAILED"), 1);
    EXPECT_EQ(log.starting("autotest: stuck").size(), 0u);
}

TEST_F(ShopStages, GunsThatNeverComeEndTheWearRunAfterTenSeconds)
{
    app.screen = tln::Screen::lobby;
    enter(1100);
    run_for(9.9);
    EXPECT_FALSE(app.quit);
    // The kit with the K2 was asked for and the inventory shown meanwhile.
    EXPECT_EQ(app.screen, tln::Screen::shop);
    EXPECT_EQ(app.ui->shop_card, int(tln::weapon_by_code("k2")->id));
    run_for(0.2);
    EXPECT_TRUE(app.quit);
    EXPECT_EQ(log.count(3, "autotest: wear: the guns never came  <-- FAILED"), 1);
}

TEST_F(ShopStages, OnlyTheRebirthCountIsCheckedAtTheHorrorShop)
{
    struct Case {
        uint16_t rebirth, silver;
        bool failed;
    };
    for (const Case& c : {Case{2, 0, false}, Case{5, 1, false}, Case{1, 9, true}}) {
        log.lines.clear();
        app.session.horror_items[0] = c.rebirth;
        app.session.horror_items[2] = c.silver;
        app.screen = tln::Screen::lobby;
        enter(1109);
        run_for(1.1, 0.05, [&] { app.screen = app.screen; });
        ASSERT_EQ(app.screen, tln::Screen::shop);
        run_for(1.6, 0.05, {}, true);
        const std::string line = "autotest: shop: Horror items carried: " + std::to_string(c.rebirth) +
                                 " Rebirth, " + std::to_string(c.silver) + " Silver Bullet" +
                                 (c.failed ? "  <-- FAILED" : "");
        EXPECT_EQ(log.count(1, line), 1) << line;
        EXPECT_EQ(app.autotest_step, 1110);
    }
}

TEST_F(ShopStages, OffTheOfficialServerNoBagIsAddedAndNoBagLineFails)
{
    // No service shop and a server that is not official: no bags in force.
    app.session.server_shop = tln::ShopConfig::defaults();
    app.session.server_shop->bags.clear();
    enter(1111);
    run_for(1.1, 0.05, {}, true);
    ASSERT_TRUE(app.ui->staff_shop.has_value());
    EXPECT_EQ(app.ui->staff_shop->gift_discount, at::fixture_gift_discount);
    run_for(1.3, 0.05, {}, true);
    run_for(0.9, 0.05, {}, true);
    ASSERT_EQ(app.autotest_step, 1114);
    EXPECT_TRUE(app.ui->staff_shop->bags.empty());
    run_for(0.9, 0.05, {}, true);
    ASSERT_EQ(app.autotest_step, 1115);
    EXPECT_FALSE(app.ui->staff_shop.has_value());
    run_for(1.6, 0.05, {}, true);
    run_for(1.6, 0.05, {}, true);
    EXPECT_EQ(app.autotest_step, 1117);
    EXPECT_EQ(log.count(1, "autotest: shop: 0 Duffle Bag(s) on sale from QUAS (only the official "
                           "server's Game Masters put them up)"),
              1);
    EXPECT_EQ(log.count(1, "autotest: shop: 0 kind(s) of Duffle Bag waiting in the Gift tab"), 1);
    EXPECT_TRUE(failing().empty()) << testing::PrintToString(failing());
}

TEST_F(ShopStages, OnTheOfficialServerTheBagIsAddedAndItsAbsenceFails)
{
    app.session.server_shop = tln::ShopConfig::defaults();
    app.session.server_shop->bags.clear();
    app.session.server_info = tln::proto::ServerInfo{};
    app.session.server_info->tier = 2;
    app.ui->staff_shop = app.session.shop_config();
    enter(1113);
    run_for(0.9, 0.05, {}, true);
    ASSERT_EQ(app.autotest_step, 1114);
    ASSERT_TRUE(app.ui->staff_shop.has_value());
    ASSERT_EQ(app.ui->staff_shop->bags.size(), 1u);
    EXPECT_EQ(app.ui->staff_shop->bags[0], at::fixture_duffle_bag());
    EXPECT_TRUE(app.ui->staff_shop_dirty);
    run_for(0.9, 0.05, {}, true);
    // The save went nowhere: no bag is in force, which fails here.
    run_for(1.6, 0.05, {}, true);
    EXPECT_EQ(log.count(1, "autotest: shop: 0 Duffle Bag(s) on sale from QUAS  <-- FAILED"), 1);
}

} // namespace
