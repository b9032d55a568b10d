#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "server/pacing.h"
#include "server/server.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_options.h"

namespace tlns {
namespace {

// A clock that moves only when a tick spends time or the loop waits; a
// wait may overshoot its mark, as a real sleep does.
struct HandClock {
    double t = 0;
    double overshoot = 0;
    std::vector<double> waits;
    TickClock clock()
    {
        return {[this] { return t; },
                [this](double until) {
                    waits.push_back(until);
                    t = std::max(t, until + overshoot);
                }};
    }
};

struct PaceCase {
    const char* rule;
    std::vector<double> spent; // by each tick, in turn
    double overshoot;
    std::vector<double> starts;
    std::vector<double> waits;
};

// Period 10 to keep the figures readable.
const PaceCase pace_cases[] = {
    {"on time: each tick at its mark, the tick's time not added", {2, 3, 1}, 0, {0, 10, 20}, {10, 20, 30}},
    {"late: the next starts at once, the marks count on from it", {2, 15, 1, 1}, 0, {0, 10, 25, 35}, {10, 35, 45}},
    {"late by three periods: one tick at once, none to catch up", {35, 1, 1}, 0, {0, 35, 45}, {45, 55}},
    {"ending right on the mark counts as late", {10, 1}, 0, {0, 10}, {20}},
    {"a sleep that overshoots does not push the marks", {1, 1, 1}, 4, {0, 14, 24}, {10, 20, 30}},
};

TEST(TickPacing, TicksFollowTheMarks)
{
    for (const PaceCase& c : pace_cases) {
        HandClock hand;
        hand.overshoot = c.overshoot;
        const TickClock clock = hand.clock();
        std::atomic<bool> running{true};
        std::vector<double> starts;
        run_ticks(running, clock, 10.0, [&](double time) {
            starts.push_back(time);
            hand.t += c.spent[starts.size() - 1];
            if (starts.size() == c.spent.size()) running = false;
        });
        EXPECT_EQ(starts, c.starts) << c.rule;
        EXPECT_EQ(hand.waits, c.waits) << c.rule;
    }
}

TEST(TickPacing, StoppedBeforeTheFirstTickRunsNone)
{
    HandClock hand;
    std::atomic<bool> running{false};
    int ticks = 0;
    run_ticks(running, hand.clock(), 10.0, [&](double) { ++ticks; });
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(hand.waits.empty());
}

// The server's own loop ticks by the clock it was given: each tick gets the
// clock's time, and the waits fall on the 1/120 s marks.
TEST(TickPacing, ServerLoopTicksOnItsInjectedClock)
{
    test::TempFolder dir;
    Server server;
    ASSERT_TRUE(server.start(test::test_server_options(dir)));
    HandClock hand;
    hand.t = 50.0;
    std::vector<double> seen;
    TickClock clock = hand.clock();
    server.tick_clock = {clock.now, [&](double until) {
                             seen.push_back(server.clock);
                             clock.wait_until(until);
                             if (seen.size() == 3) server.running = false;
                         }};
    server.running = true;
    server.thread_main();
    EXPECT_EQ(seen, (std::vector<double>{50.0, 50.0 + tick_period, 50.0 + 2 * tick_period}));
    EXPECT_EQ(hand.waits, (std::vector<double>{50.0 + tick_period, 50.0 + 2 * tick_period,
                                               50.0 + 3 * tick_period}));
    server.shut_down();
}

} // namespace
} // namespace tlns
