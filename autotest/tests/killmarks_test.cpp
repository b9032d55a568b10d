// The kill marks gallery on a bare application joined to a loopback host,
// its clock set by the test: the room it makes and starts, the wait for the
// match world, one picture per effect the world shows and the count that
// ends the run; and the counter that lives on through the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "autotest/stages.h"
#include "autotest/tests/linked_stage_rig.h"
#include "client/screen.h"
#include "client/world/world.h"

namespace {

namespace at = tln::autotest;
using tln::proto::Msg;

struct KillMarks : autotesttest::LinkedStageRig {
    KillMarks() : LinkedStageRig(at::killmarks_stage) {}
};

// The gallery's counter belongs to the process, as the run's does: this is
// the process's one gallery from 0 (a repeated run of the binary starts at 31).
TEST_F(KillMarks, TheGalleryPhotographsEveryEffectOnceThenCountsAndTheCountLivesOn)
{
    enter(950, 0.0);
    at_time(0.5);
    EXPECT_EQ(app.autotest_step, 950);
    at_time(0.51);
    EXPECT_EQ(app.autotest_step, 951);
    link.settle(app);
    tln::proto::RoomSettings made;
    ASSERT_TRUE(std::any_of(link.received.begin(), link.received.end(), [&](const auto& m) {
        return m[0] == uint8_t(Msg::CreateRoom) && tln::proto::decode_create_room(m, made);
    }));
    EXPECT_EQ(made.name, "Autotest kill marks");
    EXPECT_EQ(made.mode, 1);
    EXPECT_EQ(made.map, "crossroad");
    EXPECT_EQ(made.goal, 100);
    EXPECT_EQ(made.time_limit, 10);

    // The room, then the match with its world.
    at_time(3.0);
    EXPECT_EQ(app.autotest_step, 951);
    app.screen = tln::Screen::room;
    at_time(3.1);
    EXPECT_EQ(app.autotest_step, 952);
    link.settle(app);
    EXPECT_EQ(link.count(Msg::StartMatch), 1u);
    app.screen = tln::Screen::match;
    at_time(7.0);
    EXPECT_EQ(app.autotest_step, 952); // no match world yet
    app.world = std::make_unique<tln::GameWorld>(app);
    at_time(7.1);
    EXPECT_EQ(app.autotest_step, 953);

    std::vector<std::string> shots;
    std::vector<double> shown_for;
    double since = app.frame_time;
    for (double t = 7.15; !app.quit && t < 60.0; t += 0.05) {
        at_time(t);
        if (!app.screenshot_request.empty()) {
            shots.push_back(app.screenshot_request);
            shown_for.push_back(t - since);
            since = t;
            app.screenshot_request.clear();
        }
    }
    EXPECT_TRUE(app.quit);
    EXPECT_EQ(log.count(1, "autotest: kill marks: 31 photographed"), 1);
    ASSERT_EQ(shots.size(), 31u);
    EXPECT_EQ(shots[0], "K00_headshot");
    EXPECT_EQ(shots[4], "K04_headshot");
    EXPECT_EQ(shots[11], "K11_specialpoint");
    EXPECT_EQ(shots[30], "K30_p_occupy");
    EXPECT_EQ(std::set<std::string>(shots.begin(), shots.end()).size(), shots.size());
    for (const std::string& shot : shots)
        EXPECT_TRUE(std::none_of(shot.begin() + 1, shot.end(), [](char c) { return std::isupper(c); }))
            << shot;
    // Each effect is shown more than 0.75 s before its picture.
    for (double d : shown_for) EXPECT_GT(d, 0.75);

    // The counter never goes back: a later gallery finds nothing to show,
    // with or without a world.
    for (bool world : {true, false}) {
        if (!world) app.world.reset();
        log.clear();
        app.quit = false;
        at::advance(app, 953);
        at_time(61.0);
        EXPECT_TRUE(app.quit);
        EXPECT_EQ(log.count(1, "autotest: kill marks: 31 photographed"), 1);
        EXPECT_TRUE(app.screenshot_request.empty());
    }
}

TEST_F(KillMarks, AMatchThatNeverBeginsIsLeftToTheWatchdog)
{
    expect_watchdog_in_room(952);
}

} // namespace
