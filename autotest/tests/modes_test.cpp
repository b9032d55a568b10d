// The game-modes and movement scenarios on a bare application object whose
// clock the test sets, with a match world filled by hand and screens that
// follow the requests as a willing server would: the step orders of the
// ordinary rows and of the two horror rows with their screenshots, the
// mode-state line, a server that refuses a mode and a match that never
// begins (both left to the watchdog), the movement rows' footstep checks,
// the magazine line over its three ranges, the single shots' pacing, and a
// run against a server that is not this PC's.
#include "autotest/scenarios/modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "autotest/driver.h"
#include "autotest/stages.h"
#include "autotest/tests/logged.h"
#include "client/app.h"
#include "client/world/world.h"
#include "data/map.h"
#include "eng/text.h"
#include "game/rules/items.h"
#include "game/rules/modes.h"
#include "game/rules/weapons.h"

namespace {

namespace at = tln::autotest;
using tln::Screen;

// Whether any self-test line so far missed its check.
bool any_failed(autotesttest::Logged& log)
{
    for (const std::string& line : log.starting("autotest: "))
        if (line.find("<-- FAILED") != std::string::npos) return true;
    return false;
}

constexpr uint32_t own_id = 1, undead_id = 7;

struct Scenarios : testing::Test {
    tln::App app;
    autotesttest::Logged log;
    std::vector<int> steps;
    std::vector<std::string> shots;
    // What the fake server does: false leaves the screen where it is.
    bool rooms_made = true;
    bool matches_begin = true;
    // Called before each step with the scenario's step.
    std::function<void(int step)> before;
    int (*step_of)() = at::modes_step;
    double frame_seconds = 0.05;

    void SetUp() override { app.frame_time = 100.0; }
    void TearDown() override { app.world.reset(); }

    tln::GameWorld& world()
    {
        if (!app.world) {
            app.world = std::make_unique<tln::GameWorld>(app);
            tln::GameWorld& w = *app.world;
            auto tree = std::make_shared<eng::CollisionTree>();
            cv::MapGeometry floor;
            floor.vertices = {{-2000, 0, -2000}, {2000, 0, -2000}, {2000, 0, 2000}, {-2000, 0, 2000}};
            floor.indices = {0, 2, 1, 0, 3, 2};
            floor.layers = {8, 8};
            cv::MapGeometry::build_collision(floor, *tree);
            w.collision = tree;
            w.own_id = own_id;
            w.alive = true;
            w.is_ready = true;
        }
        return *app.world;
    }
    // An undead in sight of the own soldier.
    void add_undead()
    {
        tln::GameWorld& w = world();
        tln::GameWorld::Soldier& s = w.soldiers[undead_id];
        s.id = undead_id;
        s.alive = true;
        s.position = {300, 0, 0};
        w.mode_players.push_back({undead_id, 3, 4, 0, 0});
    }

    // The screen a willing server and session would show for the step.
    void follow(int step, bool modes)
    {
        const bool in_match = modes ? (step >= 2 && step <= 4) || step >= 7 : step >= 2 && step != 10 && step != 11;
        const int leaving = modes ? 5 : 10, back = modes ? 6 : 11;
        if (step == 0) app.screen = Screen::lobby;
        if (step == 1 && rooms_made) app.screen = Screen::room;
        if (in_match && app.screen != Screen::match && (app.screen == Screen::room || app.screen == Screen::loading))
            app.screen = matches_begin ? Screen::match : Screen::loading;
        if (step == leaving) app.screen = Screen::room;
        if (step == back) app.screen = Screen::lobby;
    }

    void frame(bool modes)
    {
        app.frame_time += frame_seconds;
        app.dt = float(std::min(frame_seconds, 0.1)); // as the App caps a frame's step
        const int step = step_of();
        follow(step, modes);
        if (before) before(step);
        at::run(app);
        if (steps.empty() || steps.back() != step_of()) steps.push_back(step_of());
        if (!app.screenshot_request.empty()) shots.push_back(app.screenshot_request);
        app.screenshot_request.clear();
    }
    // Runs the stage until it advances (or quits), at most `seconds`.
    void run_stage(int32_t stage, double seconds)
    {
        const bool modes = stage < at::movement_first_stage;
        step_of = modes ? at::modes_step : at::movement_step;
        at::advance(app, stage);
        steps.clear();
        const double end = app.frame_time + seconds;
        while (app.autotest_step == stage && !app.quit && app.frame_time < end) frame(modes);
    }
};

// [SECTION] Game modes

TEST_F(Scenarios, TheStairsRunIsPhotographedEvenWhenAFrameOutlastsItsMoment)
{
    world();
    // Eight frames a second: the step clock goes 0.375, 0.5 and never lies
    // between 0.42 and 0.5 s.
    frame_seconds = 0.125;
    run_stage(at::movement_first_stage + 10, 39.0);
    EXPECT_NE(std::find(shots.begin(), shots.end(), "V1_stairs_run"), shots.end());
    EXPECT_NE(std::find(steps.begin(), steps.end(), 7), steps.end());
}

// Four frames a second step the match by 0.1 s each. A soldier who climbs
// the ladder at 100 cm and down it at 80 cm a second of the match takes
// 6.6 s of it up and 7.8 s down, each two and a half times that on the
// clock: the row's limits go by the match's time, and the watchdog by each
// step's clock, so the row climbs up and down and says how long the match
// took for each.
TEST_F(Scenarios, OnAMachineOfFourFramesASecondTheLadderIsClimbedUpAndDownInTheMatchsTime)
{
    tln::GameWorld& w = world();
    frame_seconds = 0.25;
    before = [&](int step) {
        const float up = w.move.pos.y - at::height_travel().start_feet;
        if (step >= 3 && step <= 5 && up <= 640) {
            w.move.on_ladder = 1;
            w.move.on_ground = 0;
            w.move.pos.y += 100 * app.dt;
        } else if (step == 6 && up >= 40) {
            w.move.on_ladder = 1;
            w.move.on_ground = 0;
            w.move.pos.y -= 80 * app.dt;
        } else {
            w.move.on_ladder = 0;
            w.move.on_ground = 1;
        }
    };
    run_stage(at::movement_first_stage, 120.0);
    EXPECT_EQ(app.autotest_step, at::movement_first_stage + 10);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 9, 10, 11}));
    EXPECT_FALSE(any_failed(log));
    EXPECT_TRUE(log.starting("autotest: stuck").empty());
    double climbed = 0, up_seconds = 0, down_seconds = 0, left = 0;
    const std::vector<std::string> up = log.starting("autotest: movement: the ladder climbed ");
    ASSERT_EQ(up.size(), 2u);
    ASSERT_EQ(std::sscanf(up[0].c_str(), "autotest: movement: the ladder climbed %lf cm in %lf s",
                          &climbed, &up_seconds),
              2)
        << up[0];
    ASSERT_EQ(std::sscanf(up[1].c_str(),
                          "autotest: movement: the ladder climbed down in %lf s, the feet %lf cm",
                          &down_seconds, &left),
              2)
        << up[1];
    EXPECT_GT(climbed, 600);
    EXPECT_NEAR(up_seconds, 6.6, 0.15);
    EXPECT_NEAR(down_seconds, 7.8, 0.15);
    EXPECT_LT(left, 60);
}

TEST_F(Scenarios, EachModeRowWalksItsStepsAndPhotographsThemUnderItsOwnNames)
{
    struct Case {
        int row;
        bool undead_entry; // the local player already has an undead class
        std::vector<int> order;
        std::vector<std::string> suffixes;
    };
    const Case cases[] = {
        {0, false, {0, 1, 2, 3, 4, 5, 6}, {"_room", "_match", "_scores"}},
        {8, false, {0, 1, 2, 3, 4, 5, 6}, {"_room", "_match", "_scores"}},
        {4, false, {0, 1, 2, 3, 4, 9, 7, 10, 5, 6}, {"_room", "_match", "_scores", "_undead"}},
        {5, false, {0, 1, 2, 3, 4, 8, 12, 9, 7, 10, 11, 5, 6},
         {"_room", "_match", "_scores", "_select", "_skills", "_undead", "_death"}},
        {5, true, {0, 1, 2, 3, 4, 8, 12, 9, 7, 10, 11, 5, 6},
         {"_room", "_match", "_scores", "_select", "_skills", "_undead", "_death"}},
    };
    for (const Case& c : cases) {
        app.world.reset();
        shots.clear();
        add_undead();
        tln::GameWorld& w = world();
        w.objectives.push_back({at::mode_cases[size_t(c.row)].probe, 0, 2, 0, 0, {0, 0, 600}, 0, 0});
        if (c.undead_entry) w.mode_players.push_back({own_id, 3, 5, 0, 0});
        // What the world shows at the undead choice and after it.
        std::vector<uint8_t> preview_at_select;
        before = [&](int step) {
            if (step == 12) preview_at_select.push_back(w.test_undead_class);
        };
        const int32_t stage = at::modes_first_stage + 10 * c.row;
        run_stage(stage, 39.0);
        EXPECT_EQ(app.autotest_step, stage + 10) << c.row;
        EXPECT_EQ(steps, c.order) << c.row;
        std::vector<std::string> expected;
        const std::string base = eng::format("M%d_%s", c.row, at::mode_cases[size_t(c.row)].label);
        for (const std::string& s : c.suffixes) expected.push_back(base + s);
        EXPECT_EQ(shots, expected) << c.row;
        EXPECT_FALSE(any_failed(log)) << c.row;
        EXPECT_FALSE(app.quit);
        if (c.row == 5) {
            // The preview stands in for the choice only when the server gave no class.
            ASSERT_FALSE(preview_at_select.empty());
            EXPECT_EQ(preview_at_select.front(), c.undead_entry ? 0 : 6) << c.undead_entry;
            EXPECT_EQ(w.undead_chosen, c.undead_entry);
            EXPECT_EQ(w.test_undead_class, 0);
            EXPECT_TRUE(w.test_choice_panel);
        }
        before = nullptr;
    }
}

TEST_F(Scenarios, AHorrorRowWhoseOnlyUndeadIsTheOwnSoldierMeetsAHumanInstead)
{
    for (int row : {4, 5}) {
        app.world.reset();
        shots.clear();
        tln::GameWorld& w = world();
        w.objectives.push_back({at::mode_cases[size_t(row)].probe, 0, 2, 0, 0, {0, 0, 600}, 0, 0});
        w.mode_players.push_back({own_id, 3, 5, 0, 0}); // the first infection fell on him
        tln::GameWorld::Soldier& human = w.soldiers[3];
        human.id = 3;
        human.alive = true;
        human.position = {-600, 0, 0};
        const int32_t stage = at::modes_first_stage + 10 * row;
        run_stage(stage, 39.0);
        EXPECT_EQ(app.autotest_step, stage + 10) << row;
        EXPECT_FALSE(any_failed(log)) << row;
        const std::string label = at::mode_cases[size_t(row)].label;
        EXPECT_NE(std::find(shots.begin(), shots.end(), eng::format("M%d_%s_undead", row, label.c_str())),
                  shots.end())
            << row;
        EXPECT_EQ(log.count(1, "autotest: modes: " + label +
                                   ": you are the only undead: you meet a soldier of the other side"),
                  1)
            << row;
        // He stands before the human, 320 cm off.
        EXPECT_NEAR(std::hypot(w.move.pos.x - human.position.x, w.move.pos.z - human.position.z), 320.0f,
                    1.0f)
            << row;
        log.clear();
    }
}

TEST_F(Scenarios, TheLastRowEndsTheRunFromItsOwnStage)
{
    world();
    run_stage(at::modes_first_stage + 90, 30.0);
    EXPECT_EQ(app.autotest_step, at::modes_end_stage);
    EXPECT_FALSE(app.quit);
    at::run(app);
    EXPECT_TRUE(app.quit);
}

TEST_F(Scenarios, ARowWithNothingToStandAtSaysSoAndGoesOn)
{
    world(); // no objectives
    run_stage(at::modes_first_stage + 10, 39.0);
    EXPECT_EQ(log.count(3, "autotest: modes: tb_takeback: nothing of that kind to stand at  <-- FAILED"), 1);
    EXPECT_EQ(app.autotest_step, at::modes_first_stage + 20);
}

TEST_F(Scenarios, TheModeStateLineNamesTheRoleAndMarksAGameTypeThatSaidNothing)
{
    struct Case {
        int row;
        std::vector<tln::GameWorld::ModePlayer> roles;
        size_t objectives;
        uint8_t phase;
        std::string role, mark;
    };
    const std::string mark = "  <-- FAILED (the game type said nothing)";
    const Case cases[] = {
        {2, {{own_id, 1, 0, 0, 0}, {9, 0, 0, 0, 0}}, 0, 0, "a captain", ""},
        {3, {{9, 1, 0, 0, 0}}, 0, 0, "a soldier", ""}, // another's entry only
        {4, {{own_id, 2, 6, 0, 0}}, 0, 1, tln::horror_class_info(6).name, ""},
        {5, {{own_id, 0, 3, 0, 0}}, 2, 0, "a soldier", ""}, // a human's class byte is no class
        {0, {}, 2, 0, "a soldier", ""},
        {0, {}, 0, 0, "a soldier", mark},
        {8, {}, 0, 0, "a soldier", mark},
        {6, {}, 0, 0, "a soldier", ""}, // Team Slayer publishes nothing of its own
        {9, {}, 0, 0, "a soldier", ""}, // nor does Sniper Mode
    };
    for (const Case& c : cases) {
        app.world.reset();
        tln::GameWorld& w = world();
        w.mode_players = c.roles;
        w.objectives.resize(c.objectives);
        w.hosts_turned = c.phase;
        const at::ModeCase& row = at::mode_cases[size_t(c.row)];
        const std::string expected = std::string("modes: ") + tln::mode_info(row.mode).name + " on " + row.map +
                                     ": " + std::to_string(c.objectives) + " objectives, " +
                                     std::to_string(c.roles.size()) + " roles, phase " +
                                     std::to_string(c.phase) + "; you are " + c.role + c.mark;
        EXPECT_EQ(at::mode_state_line(c.row, w), expected) << c.row;
    }
}

TEST_F(Scenarios, TheRoomsCarryTheRowsModeMapAndTheModesDefaults)
{
    for (const at::ModeCase& row : at::mode_cases) {
        const tln::proto::RoomSettings r = at::mode_room(row);
        const tln::ModeInfo& info = tln::mode_info(row.mode);
        EXPECT_EQ(r.name, std::string("Autotest ") + info.name);
        EXPECT_EQ(r.mode, row.mode);
        EXPECT_EQ(r.map, row.map);
        EXPECT_EQ(r.goal, info.goal_default);
        EXPECT_EQ(r.time_limit, info.time_default);
        EXPECT_EQ(r.night, tln::is_horror_map(row.map) ? 1 : 0);
        EXPECT_EQ(r.bots, 7);
        EXPECT_EQ(r.bot_level, 0);
        EXPECT_EQ(r.max_players, 16);
        EXPECT_TRUE(r.password.empty());
        EXPECT_EQ(r.third_person, 0);
        EXPECT_EQ(r.observers + r.join_in_progress + r.balance_teams, 3);
        EXPECT_EQ(r.clan_match, 0);
    }
    EXPECT_EQ(at::mode_room(at::mode_cases[4]).night, 1);
    for (const at::MovementCase& row : at::movement_cases) {
        const tln::proto::RoomSettings r = at::movement_room(row);
        EXPECT_EQ(r.name, std::string("Autotest ") + row.label);
        EXPECT_EQ(r.mode, 1);
        EXPECT_EQ(r.goal, 100);
        EXPECT_EQ(r.time_limit, 10);
        EXPECT_EQ(r.bots, row.bot ? 1 : 0);
        EXPECT_EQ(r.bot_level, 1);
        EXPECT_EQ(r.max_players, 16);
        EXPECT_EQ(r.night, 0);
    }
}

// A server that refuses the mode never shows the room, one whose match never
// begins never shows the match: the row waits and the watchdog ends the run
// 40 s into the row's stage, naming it.
TEST_F(Scenarios, ARefusedModeOrAMatchThatNeverBeginsIsLeftToTheWatchdog)
{
    struct Case {
        int row;
        bool room, match;
        int waits_in;
        const char* screen;
    };
    const Case cases[] = {{3, false, true, 1, "lobby"}, {7, false, true, 1, "lobby"}, {6, true, false, 2, "loading"}};
    for (const Case& c : cases) {
        app.quit = false;
        rooms_made = c.room;
        matches_begin = c.match;
        app.world.reset();
        world();
        const int32_t stage = at::modes_first_stage + 10 * c.row;
        run_stage(stage, 41.0);
        EXPECT_TRUE(app.quit) << c.row;
        EXPECT_EQ(steps.back(), c.waits_in) << c.row;
        EXPECT_EQ(log.count(3, "autotest: stuck at stage " + std::to_string(stage) + " on " + c.screen), 1)
            << c.row;
        EXPECT_EQ(shots.back(), "stuck");
    }
    // The row's own 90 s limit lies past the watchdog's: it never speaks first.
    EXPECT_EQ(log.count(3, "autotest: modes: slayer: the match never began  <-- FAILED"), 0);
}

TEST_F(Scenarios, OnlyTheScenariosStagesHaveCode)
{
    for (int32_t stage = 480; stage < 760; ++stage) {
        const bool modes = stage >= 500 && stage <= 600 && stage % 10 == 0;
        const bool movement = stage >= 700 && stage <= 740 && stage % 10 == 0;
        EXPECT_EQ(at::modes_stage(stage) != nullptr, modes) << stage;
        EXPECT_EQ(at::movement_stage(stage) != nullptr, movement) << stage;
    }
}

// [SECTION] Movement

TEST(MovementLines, TheFootstepChecksHoldOnlyForSilentQuietStepsAndHeardRunning)
{
    const std::string own_mark = "  <-- FAILED (crouching and walking are silent; running is not)";
    const std::string bot_mark = "  <-- FAILED (a crouched soldier is silent; a running one is not)";
    struct Own {
        int crouched, walking, running;
        bool held;
    };
    for (const Own& c : {Own{0, 0, 3, true}, Own{1, 0, 3, false}, Own{0, 2, 3, false}, Own{0, 0, 0, false}})
        EXPECT_EQ(at::own_footsteps_line(c.crouched, c.walking, c.running),
                  "movement: footsteps heard in a second and a half: crouched " + std::to_string(c.crouched) +
                      ", walking " + std::to_string(c.walking) + ", running " + std::to_string(c.running) +
                      (c.held ? "" : own_mark));
    struct Bot {
        int crouching, running;
        bool held;
    };
    for (const Bot& c : {Bot{0, 4, true}, Bot{1, 4, false}, Bot{0, 0, false}})
        EXPECT_EQ(at::bot_footsteps_line(c.crouching, c.running),
                  "movement: a bot's footsteps heard in two seconds: crouch-walking " +
                      std::to_string(c.crouching) + ", running " + std::to_string(c.running) +
                      (c.held ? "" : bot_mark));
}

TEST(MovementLines, TheMagazineLineAveragesShotsOneToFiveSixToFifteenAndTheRest)
{
    // Shot k (from 1) is k degrees off the aim and 10 k off the crosshair.
    auto shots = [](int n) {
        at::ShotRecords r;
        for (int k = 1; k <= n; ++k) r.emplace_back(float(k), float(10 * k));
        return r;
    };
    auto mean_of = [](int from, int to) { return to < from ? 0.0 : (from + to) / 2.0; };
    struct Case {
        int n;
    };
    for (const Case& c : {Case{0}, Case{3}, Case{12}, Case{30}, Case{36}}) {
        const double a = mean_of(1, std::min(c.n, 5)), b = mean_of(6, std::min(c.n, 15)),
                     d = mean_of(16, c.n);
        const double most = c.n;
        char want[400];
        std::snprintf(want, sizeof want,
                      "movement: A011, a magazine held down: %d shots, off the aim on average %.2f deg (shots "
                      "1-5), %.2f (6-15), %.2f (16-30), at most %.2f; off the crosshair %.2f, %.2f, %.2f, at "
                      "most %.2f",
                      c.n, a, b, d, most, 10 * a, 10 * b, 10 * d, 10 * most);
        EXPECT_EQ(at::magazine_line("A011", shots(c.n)), want) << c.n;
    }
    EXPECT_EQ(at::single_shots_line({}), "movement: five single shots a third of a second apart: 0 fired, off "
                                         "the aim on average 0.00 deg");
    EXPECT_EQ(at::single_shots_line(shots(4)), "movement: five single shots a third of a second apart: 4 fired, "
                                               "off the aim on average 2.50 deg");
}

struct BotRow : Scenarios {
    std::vector<double> shot_times; // step clock of each single shot
    double step24_since = -1;
    int previous = -1;
    uint32_t heard_crouching = 0, heard_running = 3;

    void SetUp() override
    {
        Scenarios::SetUp();
        tln::GameWorld& w = world();
        before = [this, &w](int step) {
            if (step == 24 && previous != 24) step24_since = app.frame_time;
            previous = step;
            // The bot's steps as the server's bot modes make them.
            if (step == 21 && heard_crouching) --heard_crouching, ++w.others_footsteps;
            if (step == 22 && heard_running) --heard_running, ++w.others_footsteps;
            // One shot a frame while the trigger is held, as an automatic rifle under load.
            if (w.test_move_flags & tln::test_fire) {
                const float k = float(w.pellet_offsets.size() + 1);
                w.pellet_offsets.emplace_back(k, 2 * k);
                if (step == 24) shot_times.push_back(app.frame_time - step24_since);
            }
        };
    }
};

TEST_F(BotRow, FiveSingleShotsAreSpacedAThirdOfASecondApartAndTheRowGoesOn)
{
    run_stage(at::movement_first_stage + 30, 39.0);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 20, 21, 22, 23, 24, 9, 10, 11}));
    EXPECT_EQ(app.autotest_step, at::movement_end_stage);
    // Without this PC's server there is no bot to order about; the row goes on.
    EXPECT_EQ(log.count(3, "autotest: movement: not this PC's server: no bot to listen to  <-- FAILED"), 1);
    EXPECT_EQ(log.count(1, "autotest: movement: a bot's footsteps heard in two seconds: crouch-walking 0, "
                           "running 3"),
              1);
    // Each shot waits for the one before it and its own time, 0.8 s + 0.35 s a shot.
    ASSERT_EQ(shot_times.size(), 5u);
    for (size_t i = 0; i < shot_times.size(); ++i) {
        EXPECT_GT(shot_times[i], 0.8 + 0.35 * double(i)) << i;
        EXPECT_LT(shot_times[i], 0.8 + 0.35 * double(i) + 0.2) << i;
    }
    EXPECT_EQ(log.count(1, "autotest: movement: five single shots a third of a second apart: 5 fired, off the "
                           "aim on average 3.00 deg"),
              1);
    EXPECT_FALSE(world().test_move_flags & (tln::test_fire | tln::test_forward));
}

TEST_F(BotRow, AHeldMagazineIsMeasuredFromAFullMagazineAndNoEarlierShots)
{
    tln::GameWorld& w = world();
    w.pellet_offsets.assign(7, {50.0f, 50.0f}); // before the row: never counted
    const tln::WeaponInfo* rifle = tln::weapon_by_item_code("A006");
    ASSERT_TRUE(rifle);
    w.loadout[0] = rifle->id;
    heard_crouching = 2;
    run_stage(at::movement_first_stage + 30, 39.0);
    EXPECT_EQ(log.count(1, "autotest: movement: a bot's footsteps heard in two seconds: crouch-walking 2, "
                           "running 3  <-- FAILED (a crouched soldier is silent; a running one is not)"),
              1);
    bool found = false;
    for (const auto& [level, text] : log.lines)
        if (text.rfind("autotest: movement: A006, a magazine held down: ", 0) == 0) {
            found = true;
            // Three seconds held, a shot a frame: shot k is k degrees off.
            EXPECT_NE(text.find(" off the aim on average 3.00 deg (shots 1-5), 10.50 (6-15)"), std::string::npos)
                << text;
            EXPECT_NE(text.find("; off the crosshair 6.00, 21.00, "), std::string::npos) << text;
        }
    EXPECT_TRUE(found);
}

} // namespace
