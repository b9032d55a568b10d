// A bare application stepped through the self-test's real stage table on a
// clock the test sets, the program log captured. Test code.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "autotest/driver.h"
#include "autotest/tests/logged.h"
#include "client/app.h"

namespace autotesttest {

struct StageRig : testing::Test {
    tln::App app;
    Logged log;
    double clock = 100.0;

    void enter(int32_t stage)
    {
        app.frame_time = clock;
        tln::autotest::advance(app, stage);
    }
    // Steps of `dt` until `seconds` passed, the run finished or the stage
    // changed (when `stop_on_change`). Each steps the match by `dt`, at
    // most 0.1 s, as the App caps a frame's step.
    void run_for(double seconds, double dt = 0.05, const std::function<void()>& each = {},
                 bool stop_on_change = false)
    {
        const int32_t stage = app.autotest_step;
        const double end = clock + seconds;
        while (clock < end - 1e-9 && !app.quit) {
            clock += dt;
            app.frame_time = clock;
            app.dt = float(std::min(dt, 0.1));
            tln::autotest::run(app);
            if (each) each();
            if (stop_on_change && app.autotest_step != stage) return;
        }
    }
};

} // namespace autotesttest
