// The pad test's stages in the whole application on This PC's server, as
// a "--pad-test" run reaches them: the injected controller's pointer and A
// open the Options window from the lobby's plate and tap GRAPHICS until
// Fidelity shows, and in a match the sticks, the trigger, the d-pad's radio
// list, Y, Start and B do what the stages check. Every line those stages
// write must hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autotest/aids.h"
#include "autotest/driver.h"
#include "autotest/tests/logged.h"
#include "autotest/walk/pad.h"
#include "client/world/world.h"
#include "data/tests/fixtures/scenario_maps.h"
#include "game/rules/forces.h"
#include "game/rules/modes.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/space.h"
#include "ui/tests/live_match_rig.h"

namespace {

namespace at = tln::autotest;
using autotesttest::Logged;

const std::string failed = "  <-- FAILED";

struct PadLive : uitest::LiveMatch {
    Logged log;

    void SetUp() override
    {
        LiveMatch::SetUp();
        if (HasFatalFailure()) return;
        old_settings = tln::Settings::path();
        tln::Settings::set_path(scratch.path + "/config/settings.cfg");
        at::injected_pad() = {};
        at::forget_pad_statics();
    }
    void TearDown() override
    {
        if (app) app->set_pad_test_state(nullptr);
        if (!old_settings.empty()) tln::Settings::set_path(old_settings);
        LiveMatch::TearDown();
        // The pages drawn here left the process-wide classic space at this
        // window's scale; the bare tests after expect a unit a pixel.
        tln::ui::set_area({0, 0, 1024, 768}, 1024, 768);
        tln::ui::set_classic_space();
    }
    std::string old_settings;

    // The driver from now on, from `stage`, as a "--pad-test" run.
    void drive_from(int32_t stage)
    {
        app->options.autotest = scratch.path + "/out";
        app->options.pad_test = true;
        at::advance(*app, stage);
    }
    bool until_stage(int32_t stage, double seconds)
    {
        return frames_until([&] { return app->autotest_step == stage; }, seconds);
    }
    // Every line of the stages so far, and none of them missed.
    void expect_held(const std::vector<std::string>& wanted)
    {
        for (const std::string& line : wanted) EXPECT_EQ(log.count(1, line), 1) << line;
        for (const auto& [level, text] : log.lines) {
            if (text.rfind("autotest: ", 0) != 0) continue;
            EXPECT_NE(level, 3) << text;
            EXPECT_EQ(text.find(failed), std::string::npos) << text;
        }
    }
    // The log's last lines, for a failure's message.
    std::string tail(size_t n = 30)
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        std::string text;
        for (size_t i = log.lines.size() > n ? log.lines.size() - n : 0; i < log.lines.size(); ++i)
            text += log.lines[i].second + "\n";
        return text;
    }
    bool into_lobby()
    {
        tln::Session& s = app->session;
        if (!sign_in()) return false;
        app->join_server(app->server_list()[0], "");
        if (!frames_until([&] { return app->screen == tln::Screen::channels && !s.channels.empty(); }, 30))
            return false;
        for (const tln::proto::ChannelInfo& c : s.channels)
            if (c.may_enter) {
                s.enter_channel(c.id);
                break;
            }
        if (!frames_until([&] { return app->screen == tln::Screen::lobby; }, 20)) return false;
        settle(1.0);
        return true;
    }
    // Frames for a while, whatever happens in them.
    void settle(double seconds)
    {
        frames_until([] { return false; }, seconds);
    }
};

TEST_F(PadLive, ThePadOpensTheOptionsFromTheLobbyAndItsTapsRevealFidelity)
{
    ASSERT_TRUE(into_lobby());
    drive_from(200);
    ASSERT_TRUE(until_stage(30, 20));
    expect_held({"autotest: the pad's pointer and A (Cross) on the Options plate: the options are open"});
    EXPECT_TRUE(app->pads.test_on);

    // As the walk leaves the credits: the Options window on GRAPHICS, no taps yet.
    tln::UiState& u = *app->ui;
    u.options_page = 0;
    u.options_system_tab = 1;
    u.options_clicks = 0;
    at::advance(*app, 203);
    ASSERT_TRUE(until_stage(34, 30));
    expect_held({"autotest: seven taps on GRAPHICS: Fidelity is found"});
    EXPECT_TRUE(app->settings.fidelity_found);
    EXPECT_FALSE(u.options_open);
}

// The slowest weapon to run with of those that go into the slot, by item
// code: the stick's band ends at 600 cm, and a second's run with most
// rifles (770 cm/s times their move factor) comes close to it. The rifle
// fires as long as the trigger is held.
std::string slowest_for_slot(int slot, bool automatic)
{
    const tln::Loadout any;
    const tln::WeaponInfo* slowest = nullptr;
    for (const tln::WeaponInfo& w : tln::weapons())
        if (!w.item_code.empty() && any.slot_of(w.id) == slot && (w.automatic || !automatic) &&
            (!slowest || w.move_speed < slowest->move_speed))
            slowest = &w;
    return slowest ? slowest->item_code : std::string();
}

TEST_F(PadLive, InTheMatchEveryControlOfThePadDoesWhatItsStageChecks)
{
    // A rifle and a pistol carried, for the trigger and for Y to change.
    const std::string rifle = slowest_for_slot(0, true), pistol = slowest_for_slot(1, false);
    ASSERT_FALSE(rifle.empty());
    ASSERT_FALSE(pistol.empty());
    eng::json::Value me;
    me["id"] = 2001;
    me["code_name"] = "Viper";
    me["rev"] = 1;
    eng::json::Value& record = me["record"];
    record["weapons"][rifle] = eng::json::Value(eng::json::Kind::object);
    record["weapons"][pistol] = eng::json::Value(eng::json::Kind::object);
    record["loadout"] = eng::json::Value(eng::json::Kind::array);
    record["loadout"].push_back(eng::json::Value(rifle));
    record["loadout"].push_back(eng::json::Value(pistol));
    standin.set_profile(2001, me);
    // The scenario maps beside the rig's data, for the flat "train": the
    // application reads which archives there are when it starts.
    ASSERT_TRUE(cvtest::write_scenario_map_fixture(scratch.path + "/data"));
    app.reset();
    app = std::make_unique<tln::App>();
    app->settings.max_fps = 0;
    ASSERT_TRUE(app->init(options));
    app->settings.max_fps = 0;

    tln::Session& s = app->session;
    tln::proto::RoomSettings settings;
    settings.name = "Pad practice";
    settings.map = "train"; // flat, wide: a second's run stays on the floor
    settings.mode = tln::training_mode;
    settings.time_limit = 3;
    ASSERT_TRUE(into_room(app->server_list()[0], settings));
    ASSERT_TRUE(s.set_ready(1));
    ASSERT_TRUE(s.start_game());
    ASSERT_TRUE(frames_until([&] { return app->screen == tln::Screen::match && app->world &&
                                          app->world->ready(); },
                             90))
        << tail();
    // The soldier on his feet before the stick is judged.
    ASSERT_TRUE(frames_until([&] { return app->world->alive && app->world->move.on_ground; }, 20));
    settle(1.0);

    drive_from(210);
    ASSERT_TRUE(until_stage(16, 30));

    const std::vector<std::string> lines = log.starting("autotest: pad: ");
    EXPECT_EQ(lines.size(), 9u);
    expect_held({"autotest: pad: d-pad up opened radio list 1",
                 "autotest: pad: d-pad down picked line 1 of list 1",
                 "autotest: pad: A said the line (list now -1) and you stayed down",
                 "autotest: pad: Start: the menu is open", "autotest: pad: B: the menu is closed"});
    EXPECT_FALSE(app->pads.test_on);
    EXPECT_FALSE(app->world->menu_open);
    EXPECT_EQ(app->world->slot, 0);
    EXPECT_TRUE(app->world->test_move_flags & tln::test_forward);
}

} // namespace
