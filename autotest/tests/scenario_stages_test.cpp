// The cannon, knife, throws and games-tab stages on an application whose
// clock the test sets: the cannon's yaw rule, the knife stage's tries and
// its room, a throws row that finds the wrong slot in hand, a missing
// throwable, and the games scenario putting back an empty games setting
// whatever the server had. Where a stage sends something, the session is
// linked to a loopback host that only listens, and the messages it took
// are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "autotest/driver.h"
#include "autotest/scenarios/scenario_tables.h"
#include "autotest/tests/stage_rig.h"
#include "client/app.h"
#include "client/tests/linked_app_rig.h"
#include "client/world/world.h"
#include "game/proto/lobby.h"
#include "game/proto/server_settings.h"
#include "game/rules/weapons.h"

namespace {

namespace at = tln::autotest;

TEST(CannonYaw, TheYawIsTheWholeDegreeFacingTheDirectionMost)
{
    struct Case {
        float x, z;
        int yaw;
    };
    const Case cases[] = {
        {1, 0, 90},   {0, 1, 0},        {-1, 0, 270},    {0, -1, 180},
        {1, 1, 45},   {-3, 3, 315},     {0.5f, -0.5f, 135},
        {0, 0, 0},    // every degree ties: the first
        {0.2588190f, 0.9659258f, 15}, // sin and cos of 15 degrees
        {2000, 1, 90}, // length does not matter
    };
    for (const Case& c : cases) EXPECT_EQ(at::yaw_facing(c.x, c.z), c.yaw) << c.x << "," << c.z;
}

// A bare application stepped through the real stage table.
struct Stages : autotesttest::StageRig {
    void TearDown() override
    {
        app.world.reset();
        at::throws_roster = tln::weapon_by_code;
    }
};

TEST_F(Stages, AWaitThatNeverEndsLogsItsLineAndFinishesTheRun)
{
    struct Case {
        int32_t stage;
        double limit;
        const char* line;
    };
    const Case cases[] = {
        {1200, 12, "autotest: cannon: the room never opened  <-- FAILED"},
        {1201, 40, "autotest: cannon: the match never began  <-- FAILED"},
        {1300, 20, "autotest: knife: the blade never came into the kit  <-- FAILED"},
        {1303, 15, "autotest: knife: the room never opened  <-- FAILED"},
        {1301, 40, "autotest: knife: the match never began  <-- FAILED"},
        {1400, 20, "autotest: throws: the three throwables never came into the kit (not owned; cells "
                   "65535 65535 65535)  <-- FAILED"},
        {1403, 15, "autotest: throws: the room never opened  <-- FAILED"},
        {1401, 40, "autotest: throws: the match never began  <-- FAILED"},
    };
    // On the channels page: no room, no match, no lobby to make one in.
    app.screen = tln::Screen::channels;
    for (const Case& c : cases) {
        app.quit = false;
        enter(c.stage);
        run_for(c.limit - 0.1);
        EXPECT_FALSE(app.quit) << c.stage;
        EXPECT_EQ(log.count(3, c.line), 0) << c.stage;
        run_for(0.2);
        EXPECT_TRUE(app.quit) << c.stage;
        EXPECT_EQ(log.count(3, c.line), 1) << c.stage;
        // The 40 s waits are the watchdog's too, which names the stage.
        EXPECT_EQ(log.count(3, "autotest: stuck at stage " + std::to_string(c.stage) + " on channels"),
                  c.limit == 40 ? 1 : 0)
            << c.stage;
    }
}

// A melee weapon other than the default kit's, for the knife stage to get.
const tln::WeaponInfo& other_knife()
{
    const tln::Loadout kit = tln::Loadout::unpack(tln::default_loadout());
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.slot == 2 && w.id != kit.weapons[2] && !w.item_code.empty()) return w;
    ADD_FAILURE() << "the roster has no second melee weapon";
    return tln::weapons()[0];
}

TEST_F(Stages, TheKnifeStageGivesUpAskingAfterSixTriesAndWaitsOutItsTwentySeconds)
{
    const tln::WeaponInfo& knife = other_knife();
    app.options.weapon = knife.item_code;
    app.session.profile.loadout = tln::Loadout::unpack(tln::default_loadout());
    app.screen = tln::Screen::lobby;
    enter(1300);
    run_for(19.95);
    const std::vector<std::string> tries = log.starting("autotest: knife: try ");
    ASSERT_EQ(tries.size(), 6u);
    for (size_t i = 0; i < tries.size(); ++i)
        EXPECT_EQ(tries[i], "autotest: knife: try " + std::to_string(i + 1) + ": the " +
                                knife.name + " not owned, given; kit slot 2 holds " +
                                std::to_string(app.session.profile.loadout.weapons[2]) + "; 0 SP");
    EXPECT_FALSE(app.quit);
    EXPECT_EQ(app.autotest_step, 1300);
    run_for(0.2);
    EXPECT_TRUE(app.quit);
    EXPECT_EQ(log.count(3, "autotest: knife: the " + knife.name + " never came into the kit  <-- FAILED"), 1);
    EXPECT_EQ(log.starting("autotest: knife: try ").size(), 6u);
}

TEST_F(Stages, AnOwnedKnifeIsAskedForInTheKitAndThenCarriedIntoTheRoom)
{
    const tln::WeaponInfo& knife = other_knife();
    app.options.weapon = knife.item_code;
    app.session.profile.loadout = tln::Loadout::unpack(tln::default_loadout());
    app.session.owned_weapons = {knife.id};
    app.screen = tln::Screen::lobby;
    enter(1300);
    run_for(3.0, 0.05, [&] {
        if (app.autotest_step != 1300) app.quit = true; // stop where the room was asked for
    });
    EXPECT_EQ(app.autotest_step, 1303);
    EXPECT_EQ(app.session.profile.loadout.weapons[2], knife.id);
    const std::vector<std::string> tries = log.starting("autotest: knife: try ");
    ASSERT_EQ(tries.size(), 1u);
    EXPECT_EQ(tries[0], "autotest: knife: try 1: the " + knife.name +
                            " owned, asked for in the kit; kit slot 2 holds " +
                            std::to_string(knife.id) + "; 0 SP");
    EXPECT_EQ(log.count(1, "autotest: knife: carrying the " + knife.name + " (" + knife.item_code + ")"), 1);
}

struct LinkedStages : Stages {
    menutest::LinkedApp link;
    void SetUp() override { link.join(app); }
    void settle() { link.settle(app); }
    std::vector<tln::proto::Bytes> sent(tln::proto::Msg id) const
    {
        std::vector<tln::proto::Bytes> out;
        for (const tln::proto::Bytes& m : link.received)
            if (!m.empty() && m[0] == uint8_t(id)) out.push_back(m);
        return out;
    }
};

TEST_F(LinkedStages, TheKnifeStageWithoutAWeaponMakesItsRoomAtOnce)
{
    struct Case {
        const char* map_option;
        const char* map;
    };
    for (const Case c : {Case{"", "killhouse"}, Case{"missile", "missile"}}) {
        app.options.map = c.map_option;
        app.quit = false;
        link.received.clear();
        link.standin.clear_requests();
        app.screen = tln::Screen::lobby;
        enter(1300);
        run_for(0.9);
        EXPECT_EQ(app.autotest_step, 1300) << "before its second on the lobby";
        run_for(0.2);
        EXPECT_EQ(app.autotest_step, 1303) << c.map;
        settle();
        const std::vector<tln::proto::Bytes> rooms = sent(tln::proto::Msg::CreateRoom);
        ASSERT_EQ(rooms.size(), 1u) << c.map;
        tln::proto::RoomSettings room;
        ASSERT_TRUE(tln::proto::decode_create_room(rooms[0], room));
        tln::proto::RoomSettings expected;
        expected.name = "Autotest knife";
        expected.mode = 1;
        expected.map = c.map;
        expected.time_limit = 5;
        expected.third_person = 1;
        expected.bots = 0;
        EXPECT_EQ(room, expected) << c.map;
        EXPECT_TRUE(link.standin.requests_to("/v1/staff/edit").empty());
        EXPECT_TRUE(link.standin.requests_to("/v1/loadout").empty());
        EXPECT_TRUE(log.starting("autotest: knife: try").empty());
        EXPECT_FALSE(app.quit);
    }
}

TEST_F(Stages, AThrowsRowWithTheWrongSlotInHandStillPhotographsAndActs)
{
    app.world = std::make_unique<tln::GameWorld>(app);
    tln::GameWorld& w = *app.world;
    const uint16_t rifle = tln::weapon_by_code("m4a1")->id;
    const tln::WeaponInfo& pistol = *tln::weapon_by_code("glock23");
    w.loadout = {rifle, pistol.id, tln::weapon_by_code("m9")->id, tln::weapon_by_code("m67")->id,
                 tln::weapon_by_code("flashbang")->id, tln::weapon_by_code("m18")->id};
    w.magazine = {30, 15, 0, 1, 1, 1};
    w.slot = 1; // the first row wants the rifle
    enter(1402);
    run_for(1.0);
    EXPECT_TRUE(app.screenshot_request.empty()) << "a second before its wait";
    run_for(0.06);
    EXPECT_EQ(log.count(1, "autotest: throws: T00_rifle_in_hand: cell 1 in hand (" + pistol.name +
                               "), wanted 0  <-- FAILED"),
              1);
    EXPECT_EQ(app.screenshot_request, "T00_rifle_in_hand");
    // Its action ran: the next loaded throwable, drawn without a wait.
    EXPECT_EQ(w.slot, 3);
    EXPECT_EQ(w.weapon_state[0], 0.0f);
    // The next row finds what it wants.
    app.screenshot_request.clear();
    run_for(0.56);
    EXPECT_EQ(log.count(1, "autotest: throws: T01_key4_frag: cell 3 in hand (" +
                               tln::weapon_by_code("m67")->name + ")"),
              1);
    EXPECT_EQ(app.screenshot_request, "T01_key4_frag");
    EXPECT_EQ(w.slot, 4);
    EXPECT_FALSE(app.quit);
}

// The roster without one of the throwables.
const char* hidden_code = nullptr;
const tln::WeaponInfo* roster_without(std::string_view code)
{
    return code == hidden_code ? nullptr : tln::weapon_by_code(code);
}

TEST_F(Stages, AMissingThrowableEndsTheThrowsRunAtOnce)
{
    for (const char* code : {"m67", "flashbang", "m18"}) {
        hidden_code = code;
        at::throws_roster = roster_without;
        app.quit = false;
        app.screen = tln::Screen::lobby;
        enter(1400);
        run_for(0.05);
        EXPECT_TRUE(app.quit) << code;
        EXPECT_EQ(log.count(3, "autotest: throws: the roster has no M67, flash-bang or M18  <-- FAILED"), 1)
            << code;
        log.lines.clear();
    }
}

TEST_F(LinkedStages, TheGamesScenarioLeavesTheServersSettingEmptyWhateverItWas)
{
    tln::Session& s = app.session;
    s.games_flag = 1;
    s.modes_off = 0x0003;
    s.maps_off = {"missile"};
    app.screen = tln::Screen::lobby;
    enter(1500);
    run_for(0.05);
    EXPECT_TRUE(app.ui->staff_open);
    EXPECT_EQ(app.ui->staff_tab, 8);
    EXPECT_FALSE(app.ui->staff_games_loaded);
    // What the tab does when it is drawn: the working copy from the server's.
    app.ui->staff_games.modes_off = s.modes_off;
    app.ui->staff_games.maps_off = s.maps_off;
    app.ui->staff_games_loaded = true;

    bool saw_make_room = false;
    run_for(10.0, 0.05, [&] {
        link.step(app);
        if (app.autotest_step == 1503 && app.ui->make_room_open) {
            saw_make_room = app.ui->make_room.mode == 11 && app.ui->make_room.map == "pirate";
        }
    });
    EXPECT_TRUE(app.quit);
    EXPECT_TRUE(saw_make_room);
    EXPECT_FALSE(app.ui->make_room_open);
    EXPECT_FALSE(app.ui->staff_open);
    settle();
    const std::vector<tln::proto::Bytes> edits = sent(tln::proto::Msg::GamesEdit);
    ASSERT_EQ(edits.size(), 2u);
    tln::GamesConfig first, last;
    ASSERT_TRUE(tln::proto::decode_games_edit(edits[0], first));
    ASSERT_TRUE(tln::proto::decode_games_edit(edits[1], last));
    EXPECT_EQ(first.modes_off, 0x0C40);
    EXPECT_FALSE(first.map_enabled("killhouse"));
    EXPECT_FALSE(first.map_enabled("missile")); // the server's own choice kept in the copy
    EXPECT_EQ(last, tln::GamesConfig{});
    // The loopback host never answers: the session still holds the old
    // setting, and the last check says so.
    EXPECT_EQ(log.count(1, "autotest: games: back to every game type and map  <-- FAILED"), 1);
    EXPECT_EQ(log.count(1, "autotest: games: the tab is offered"), 1);
}

} // namespace
