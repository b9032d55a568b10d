// One stage group's steps on a bare application joined to a loopback host
// and signed in at the stand-in service, its clock set by the test, the
// program log captured. A failing test prints the self-test's lines it
// logged. Test code.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "autotest/driver.h"
#include "autotest/tests/logged.h"
#include "client/app.h"
#include "client/screen.h"
#include "client/tests/linked_app_rig.h"
#include "client/world/world.h"

namespace autotesttest {

struct LinkedStageRig : testing::Test {
    tln::App app;
    menutest::LinkedApp link;
    Logged log;
    tln::autotest::StageTable table;

    explicit LinkedStageRig(tln::autotest::StageTable group) : table(group) {}

    void SetUp() override { link.join(app); }
    void TearDown() override
    {
        if (HasFailure())
            for (const std::string& line : log.starting("autotest: ")) std::printf("%s\n", line.c_str());
        app.world.reset();
    }

    void enter(int32_t stage, double clock)
    {
        app.frame_time = clock;
        tln::autotest::advance(app, stage);
    }
    // One step of the group at that clock, then what the link carries.
    void at_time(double clock)
    {
        app.frame_time = clock;
        tln::autotest::step(app, table);
        link.step(app);
    }
    // A stage that waits for a match while the room never starts one: the
    // watchdog, not the stage, ends the run after 40 s.
    void expect_watchdog_in_room(int32_t stage)
    {
        SCOPED_TRACE(stage);
        app.screen = tln::Screen::room;
        enter(stage, 0.0);
        for (double t = 1.0; t <= 40.0; t += 1.0) at_time(t);
        EXPECT_FALSE(app.quit);
        at_time(40.01);
        EXPECT_TRUE(app.quit);
        EXPECT_EQ(log.count(3, "autotest: stuck at stage " + std::to_string(stage) + " on room"), 1);
    }
};

} // namespace autotesttest
