/*
 * Feeds fixed clock times to a budget with a burst and a refill rate, and checks which messages
 * fit. The first test uses `take`, which asks and pays in one call; the second splits that into
 * `allows`, `spend` and `wait`. The caller passes the time in, so no real clock affects the
 * results.
 */
#include <gtest/gtest.h>

#include <vector>

#include "server/budget.h"

namespace tlns {
namespace {

// Each case: the message times from a rested budget, and which fit.
TEST(Budget, ABurstFitsThenTheRateHolds)
{
    // The first number is the burst, the second what comes back per second.
    constexpr BudgetRule seven_then_one{7.0, 1.0};
    struct Case {
        const char* what;
        std::vector<double> times;
        std::vector<bool> fits;
    };
    const Case cases[] = {
        {"seven at once fit, the eighth does not",
         {0, 0, 0, 0, 0, 0, 0, 0},
         {true, true, true, true, true, true, true, false}},
        {"after the burst one more a second later",
         {0, 0, 0, 0, 0, 0, 0, 0.99, 1.0, 1.5},
         {true, true, true, true, true, true, true, false, true, false}},
        {"a refused flood does not push the next one further off",
         {0, 0, 0, 0, 0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1.0},
         {true, true, true, true, true, true, true, false, false, false, false, true}},
        {"seven seconds of rest give the whole burst back",
         {0, 0, 0, 0, 0, 0, 0, 7, 7, 7, 7, 7, 7, 7, 7},
         {true, true, true, true, true, true, true, true, true, true, true, true, true, true,
          false}},
        {"one a second never runs out",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         std::vector<bool>(11, true)},
    };
    for (const Case& c : cases) {
        Budget budget;
        // A fresh budget per case keeps one row's spending out of the next; the offset of 100 puts
        // the first message at a clock time other than 0.
        for (size_t i = 0; i < c.times.size(); ++i)
            EXPECT_EQ(budget.take(seven_then_one, 100 + c.times[i]), c.fits[i])
                << c.what << ", message " << i;
    }
}

TEST(Budget, SpendingCountsPastTheBurstAndWaitSaysForHowLong)
{
    // Five a minute is one every 12 seconds. With the three spent at 10, the wait is 12 at 10, 6
    // at 16 and 0 at 22.
    constexpr BudgetRule three_then_five_a_minute{3.0, 5.0 / 60.0};
    Budget budget;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(budget.allows(three_then_five_a_minute, 10));
        budget.spend(three_then_five_a_minute, 10);
    }
    EXPECT_FALSE(budget.allows(three_then_five_a_minute, 10));
    EXPECT_NEAR(budget.wait(three_then_five_a_minute, 10), 12.0, 1e-9);
    EXPECT_NEAR(budget.wait(three_then_five_a_minute, 16), 6.0, 1e-9);
    EXPECT_FALSE(budget.allows(three_then_five_a_minute, 21.9));
    EXPECT_TRUE(budget.allows(three_then_five_a_minute, 22));
    EXPECT_EQ(budget.wait(three_then_five_a_minute, 22), 0);
    // A clock that goes back pays nothing back.
    EXPECT_FALSE(budget.allows(three_then_five_a_minute, 5));
}

} // namespace
} // namespace tlns
