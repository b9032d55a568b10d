// The knife, throws, games-tab and cannon scenarios in the whole program on
// This PC's server, with the stand-in service: no command-line option sets
// their flags, so each run is the application made here with its flag on
// its launch options and an autotest folder. The walk signs in, joins the
// server and chooses the scenario by its flag; the scenario runs until it
// finishes the run; its log lines and pictures are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "autotest/driver.h"
#include "autotest/walk/start_walk.h"
#include "autotest/tests/logged.h"
#include "client/app.h"
#include "client/settings/settings.h"
#include "client/tests/live_app.h"
#include "client/world/world.h"
#include "data/tests/fixtures/scenario_maps.h"
#include "eng/json.h"
#include "game/rules/weapons.h"

namespace {

namespace at = tln::autotest;
namespace stdfs = std::filesystem;
using autotesttest::Logged;

struct ScenarioRun : apptest::LiveApp {
    Logged log;
    std::string folder;

    // The flag is set by the test's own fixture before SetUp.
    void SetUp() override
    {
        folder = scratch.path + "/out";
        std::filesystem::create_directories(folder);
        options.autotest = folder;
        // The program's runs stand on the scenario maps beside the fixture:
        // the killhouse, and the pirateship's deck round its cannons.
        std::string error;
        ASSERT_TRUE(cvtest::write_corvane_fixture(scratch.path + "/data", &error)) << error;
        ASSERT_TRUE(cvtest::write_scenario_map_fixture(scratch.path + "/data"));
        tln::autotest::walk::walk_once() = {}; // the process's first walk
        LiveApp::SetUp();
        if (HasFatalFailure()) return;
        // The program's clock counts from the process's start, which in a
        // test binary may be long before this run.
        app->autotest_time = eng::now();
        // The self-test's account, there from an earlier run: the walk's
        // account creation is refused as taken and it signs in.
        standin.add_user("autotest", tln::default_autotest_password, "token-autotest",
                         tlntest::StandinAccount{soldier_id, "Autotest", 0, 0, 0, 1, 0});
    }

    // The walk from the boot screen to the scenario choice, which goes to
    // `first`; then the scenario until it finishes the run. The wall time
    // of each stage is kept in `stages`, the scenario's whole in `took`.
    void run_from(int32_t first, double seconds)
    {
        const double walk_start = eng::now();
        ASSERT_TRUE(frames_until([&] { return app->autotest_step == first || app->quit; }, 90))
            << "the walk never came to the scenario; at stage " << app->autotest_step;
        ASSERT_EQ(app->autotest_step, first) << "the run ended before its scenario";
        walked = eng::now() - walk_start;
        const double started = eng::now();
        int32_t stage = first;
        double entered = started, last_frame = started, longest = 0;
        int frames = 0;
        const bool finished = frames_until(
            [&] {
                const double now = eng::now();
                ++frames;
                longest = std::max(longest, now - last_frame);
                last_frame = now;
                if (app->autotest_step != stage || app->quit) {
                    char line[96];
                    std::snprintf(line, sizeof line, " %d: %.2f s, %d frames, the longest %.2f s;",
                                  int(stage), now - entered, frames, longest);
                    stages += line;
                    stage = app->autotest_step;
                    entered = now;
                    frames = 0;
                    longest = 0;
                }
                return app->quit;
            },
            seconds);
        took = eng::now() - started;
        std::cout << "the walk to the scenario took " << walked << " s, the scenario " << took
                  << " s of wall time;" << stages << "\n";
        ASSERT_TRUE(finished) << "the scenario never finished; at stage " << app->autotest_step;
    }
    double walked = 0, took = 0;
    std::string stages; // each stage's wall time, in the order they ran
    static constexpr uint64_t soldier_id = 3001;

    std::vector<std::string> failed_lines()
    {
        std::vector<std::string> out;
        for (const std::string& line : log.starting("autotest: "))
            if (line.find("<-- FAILED") != std::string::npos || line.find("stuck at") != std::string::npos)
                out.push_back(line);
        return out;
    }
    bool picture(const std::string& name) const
    {
        std::error_code ec;
        return stdfs::file_size(folder + "/" + name + ".png", ec) > 8 && !ec;
    }
};

// The test account's profile as the stand-in serves it to the client and
// to This PC's server: the kit of item codes, and the weapons it owns.
eng::json::Value soldier_with(const std::vector<const char*>& kit, const std::vector<const char*>& owned,
                              int global_role = 0)
{
    eng::json::Value doc;
    doc["id"] = ScenarioRun::soldier_id;
    doc["code_name"] = "Autotest";
    doc["rev"] = 1;
    doc["global_role"] = global_role;
    eng::json::Value& record = doc["record"];
    eng::json::Value& loadout = record["loadout"];
    loadout = eng::json::Value(eng::json::Kind::array);
    for (const char* code : kit) {
        const tln::WeaponInfo* w = code ? tln::weapon_by_code(code) : nullptr;
        loadout.push_back(w ? eng::json::Value(w->item_code) : eng::json::Value(""));
    }
    eng::json::Value& weapons = record["weapons"];
    weapons = eng::json::Value(eng::json::Kind::object);
    for (const char* code : owned)
        if (const tln::WeaponInfo* w = tln::weapon_by_code(code))
            weapons[w->item_code] = eng::json::Value(eng::json::Kind::object);
    return doc;
}

struct KnifeRun : ScenarioRun {
    KnifeRun() { options.knife = true; }
};

TEST_F(KnifeRun, SwingsTheKitsBladeThroughItsTable)
{
    standin.set_profile(soldier_id, soldier_with({"m4a1", "glock23", "m9", "m67"}, {"m4a1", "glock23", "m67"}));
    run_from(1300, 90);
    EXPECT_TRUE(failed_lines().empty()) << testing::PrintToString(failed_lines());
    for (const char* name : {"K00_knife_at_rest", "K07_running", "K09_outside_at_rest", "K15_outside_running"})
        EXPECT_TRUE(picture(name)) << name;
    const std::vector<std::string> rows = log.starting("autotest: knife: K");
    ASSERT_EQ(rows.size(), 16u);
    // The table holds the trigger for six swings. A loaded machine's long
    // frames run the match's clock slower than the table's, and a swing
    // can still be recovering when the next is due: the count only grows,
    // the first swing is out by the second row, and the outside ones add.
    std::vector<int> swings;
    for (const std::string& row : rows) {
        const size_t end = row.rfind(" swings");
        const size_t start = row.rfind(' ', end - 1);
        ASSERT_TRUE(end != std::string::npos && start != std::string::npos) << row;
        swings.push_back(std::stoi(row.substr(start + 1, end - start - 1)));
    }
    EXPECT_TRUE(std::is_sorted(swings.begin(), swings.end())) << testing::PrintToString(swings);
    EXPECT_EQ(swings[0], 0);
    EXPECT_GE(swings[1], 1);
    EXPECT_GT(swings.back(), swings[7]) << "no swing outside";
    EXPECT_LE(swings.back(), 6);
}

struct ThrowsRun : ScenarioRun {
    ThrowsRun() { options.throws = true; }
    eng::json::Value soldier;
    std::mutex soldier_mutex;
    // A profile the test sets stands over the stand-in's own record, whose
    // kit path would keep the kit out of sight: here the kit sent becomes
    // the soldier's, for the client and the server alike.
    void keep_kits()
    {
        standin.set_profile(soldier_id, soldier);
        standin.route("POST", "/v1/loadout", [this](const tlntest::StandinRequest& request) {
            const eng::json::Value body = request.json();
            std::lock_guard<std::mutex> lock(soldier_mutex);
            if (body.find("weapons").kind == eng::json::Kind::array) {
                soldier["record"]["loadout"] = body.find("weapons");
                soldier["rev"] = soldier.find("rev").as_uint(1) + 1;
            }
            standin.set_profile(soldier_id, soldier);
            eng::json::Value doc;
            doc["ok"] = true;
            doc["me"] = soldier;
            return tlntest::StandinAnswer::json(200, doc);
        });
    }
};

TEST_F(ThrowsRun, CyclesTheThreeThrowablesAndThrowsAFrag)
{
    // Owned already: the staff grants of a player without the right are
    // refused, and the run goes on to its kit.
    soldier = soldier_with({"m4a1", "glock23", "m9", "m67"}, {"m4a1", "glock23", "m67", "flashbang", "m18"});
    keep_kits();
    run_from(1400, 90);
    EXPECT_TRUE(failed_lines().empty()) << testing::PrintToString(failed_lines());
    EXPECT_EQ(log.starting("autotest: throws: T").size(), 8u);
    // The flash-bang and the smoke were asked for once each, by their names
    // (a player without the right is refused, and the run goes on).
    std::vector<std::string> granted;
    for (const tlntest::StandinRequest& r : standin.requests_to("/v1/staff/edit")) {
        const eng::json::Value body = r.json();
        EXPECT_EQ(body.find("field").as_string(), "grant_weapon");
        granted.push_back(body.find("text").as_string());
    }
    // Two requests at once: they may arrive in either order.
    std::sort(granted.begin(), granted.end());
    std::vector<std::string> wanted{tln::weapon_by_code("flashbang")->item_code,
                                    tln::weapon_by_code("m18")->item_code};
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(granted, wanted);
    for (const char* name : {"T00_rifle_in_hand", "T03_key4_smoke", "T07_a_frag_thrown_one_left"})
        EXPECT_TRUE(picture(name)) << name;
}

struct GamesRun : ScenarioRun {
    GamesRun() { options.games = true; }
};

TEST_F(GamesRun, SwitchesGamesOffOnTheServerAndBackOn)
{
    // A Tessaline Admin: This PC's server lets him choose what it plays.
    standin.set_profile(soldier_id, soldier_with({"m4a1", "glock23", "m9", "m67"}, {}, 3));
    run_from(1500, 60);
    EXPECT_TRUE(failed_lines().empty()) << testing::PrintToString(failed_lines());
    EXPECT_EQ(log.count(1, "autotest: games: the server plays 9 game types, 1 map(s) off"), 1);
    EXPECT_EQ(log.count(1, "autotest: games: back to every game type and map"), 1);
    EXPECT_EQ(app->local_server ? 1 : 0, 1);
    for (const char* name : {"G1_games_tab", "G2_games_changed", "G3_games_saved", "G4_make_room"})
        EXPECT_TRUE(picture(name)) << name;
}

struct CannonRun : ScenarioRun {
    CannonRun() { options.cannon = true; }
};

TEST_F(CannonRun, MansTheThirdCannonAndFiresIt)
{
    standin.set_profile(soldier_id, soldier_with({"m4a1", "glock23", "m9", "m67"}, {"m4a1", "glock23", "m67"}));
    run_from(1200, 90);
    EXPECT_TRUE(failed_lines().empty()) << testing::PrintToString(failed_lines());
    EXPECT_EQ(log.count(1, "autotest: cannon: manned"), 1);
    for (const char* name : {"C00_cannon_from_behind", "C00b_cannon_from_its_side", "C01_cannon_beside_it",
                             "C02_cannon_manned", "C03_cannon_ball", "C04_cannon_loading"})
        EXPECT_TRUE(picture(name)) << name;
}

} // namespace
