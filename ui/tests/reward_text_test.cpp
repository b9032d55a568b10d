// The rewards window's shared words: a reward's line, the spaced effects
// line, the countdowns and the play steps' time labels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ui/staff/rewards/reward_text.h"

namespace {

TEST(RewardText, ARewardLineNamesItsSpAndItsBox)
{
    // A box of 255 means none, and only kinds 0 to 9 have a name. An amount of zero leaves the SP
    // part out, and a reward with neither part is a dash.
    struct Case {
        uint32_t sp;
        uint8_t box;
        const char* want;
    } const cases[] = {
        {1234567, 255, "1,234,567 SP"},
        {12345, 255, "12,345 SP"},
        {999, 255, "999 SP"},
        {0, 4, "Gift Box"},
        {500, 0, "500 SP + Duffle Bag (A)"},
        {4294967295u, 9, "4,294,967,295 SP + White Tiger Lucky Bag"},
        {0, 255, "-"},
        {0, 10, "-"},     // a kind past the ten is no box
        {70, 10, "70 SP"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::reward_line_text(c.sp, c.box), c.want) << c.sp << " " << int(c.box);
}

TEST(RewardText, PiecesAreSpacedByFiveAndTheFirstStandsAlone)
{
    std::string line;
    tln::append_spaced(line, "SP x1.5");
    EXPECT_EQ(line, "SP x1.5");
    tln::append_spaced(line, "XP x2");
    EXPECT_EQ(line, "SP x1.5     XP x2");
    // The gap depends on the line already having text, not on the piece. An empty piece therefore
    // still adds five spaces, and a caller that wants no trailing gap has to skip it.
    tln::append_spaced(line, "");
    EXPECT_EQ(line, "SP x1.5     XP x2     ");
}

TEST(RewardText, CountdownsChangeTheirUnitAtAMinuteAnHourAndTwoDays)
{
    // Units are cut, not rounded: 259199 s is one second short of three days and still reads 2
    // days. The largest input needs 64-bit arithmetic all the way through.
    struct Case {
        uint64_t seconds;
        const char* want;
    } const cases[] = {
        {0, "0 s"},
        {59, "59 s"},
        {60, "1 min"},
        {3599, "59 min"},
        {3600, "1 h 0 min"},
        {5430, "1 h 30 min"},
        {172799, "47 h 59 min"},
        {172800, "2 days"},
        {259199, "2 days"},
        {UINT64_MAX, "213503982334601 days"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::rewards_countdown_text(c.seconds), c.want) << c.seconds;
}

TEST(RewardText, AStepIsLabelledInHoursOnlyWhenItsMinutesMakeWholeHours)
{
    // 120 divides by 60 and becomes 2 h, whereas 65535 leaves 15 over and stays in minutes.
    struct Case {
        uint16_t minutes;
        const char* want;
    } const cases[] = {
        {90, "90 min"}, {120, "2 h"}, {60, "1 h"}, {45, "45 min"}, {1, "1 min"}, {65535, "65535 min"},
    };
    for (const Case& c : cases) EXPECT_EQ(tln::play_step_time_text(c.minutes), c.want) << c.minutes;
}

} // namespace
