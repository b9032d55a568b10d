/*
 * Checks the conversion between calendar dates and seconds since 1970 in UTC, the parsing and
 * printing of dates, and the event windows built on them. Rows with fixed second counts and the C
 * library's calendar pin the conversion first; the later tests then use it through at() to write
 * their expected instants as dates. Windows are half open: an event runs at its start and no
 * longer at its end. An instant of 0 stands for "no next start", and times outside the
 * representable range are clamped and do not wrap.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>

#include "game/rules/calendar.h"

namespace tln {
namespace {

// Gives seconds since 1970, not days, whatever the name of the function it calls suggests.
uint64_t at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return days_from_civil(y, mo, d, h, mi);
}

TEST(CivilDates, TableOfInstants)
{
    struct Row {
        int y, mo, d, h, mi;
        uint64_t seconds;
        const char* text;
    };
    // The rows sit on month, leap day and century edges and near the 32-bit limit of 2147483647.
    // All of them are whole minutes, so adding 59 seconds below stays within the same minute.
    const Row rows[] = {
        {1970, 1, 1, 0, 0, 0, "1970-01-01 00:00"},
        {2000, 2, 29, 0, 0, 951782400, "2000-02-29 00:00"},
        {2024, 12, 31, 23, 59, 1735689540, "2024-12-31 23:59"},
        {2025, 1, 1, 0, 0, 1735689600, "2025-01-01 00:00"},
        {2026, 10, 1, 0, 0, 1790812800, "2026-10-01 00:00"},
        {2038, 1, 19, 3, 14, 2147483640, "2038-01-19 03:14"},
        {2100, 2, 28, 23, 59, 4107542340, "2100-02-28 23:59"},
        {2100, 3, 1, 0, 0, 4107542400, "2100-03-01 00:00"}, // 2100 has no 29 February
        {2200, 12, 31, 23, 59, 7289654340, "2200-12-31 23:59"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(at(r.y, r.mo, r.d, r.h, r.mi), r.seconds);
        EXPECT_EQ(format_utc_minutes(r.seconds), r.text);
        EXPECT_EQ(format_utc_minutes(r.seconds + 59), r.text); // seconds dropped
        int64_t y;
        int mo, d, h, mi;
        civil_from_seconds(r.seconds, y, mo, d, h, mi);
        EXPECT_EQ(y, r.y);
        EXPECT_EQ(mo, r.mo);
        EXPECT_EQ(d, r.d);
        EXPECT_EQ(h, r.h);
        EXPECT_EQ(mi, r.mi);
    }
}

// A day past the end of its month runs on into the next: 31 February 2027 is three days past the
// 28th, so 3 March, while in the leap year 2028 it is two days past the 29th, so 2 March.
TEST(CivilDates, BeforeNineteenSeventyGivesZeroAndDaysCarryOver)
{
    EXPECT_EQ(at(1969, 12, 31, 23, 59), 0u);
    EXPECT_EQ(at(1900, 1, 1), 0u);
    EXPECT_EQ(at(-5000, 6, 1), 0u);
    EXPECT_EQ(at(2027, 2, 31), at(2027, 3, 3));
    EXPECT_EQ(at(2028, 2, 31), at(2028, 3, 2));
    EXPECT_EQ(at(2100, 2, 29), at(2100, 3, 1));
    EXPECT_EQ(at(2026, 12, 32), at(2027, 1, 1));
}

// The C library's UTC calendar is the oracle over four centuries, day by
// day, leap years and century years included.
TEST(CivilDates, AgreeWithTheCLibraryFrom1970To2400)
{
    // 157000 days reach into 2399 and so cover a whole 400-year leap cycle of 146097 days. The
    // time of day moves on by a minute each day, so hours and minutes are tried as well; day 1441,
    // for example, is checked at 00:01.
    for (uint64_t day = 0; day < 157000; day += 1) {
        const uint64_t t = day * 86400 + (day % 1440) * 60;
        const time_t tt = time_t(t);
        std::tm tm{};
        // ASSERT and not EXPECT, so that a wrong calendar stops at the first bad day and does not
        // report thousands.
        ASSERT_NE(gmtime_r(&tt, &tm), nullptr);
        int64_t y;
        int mo, d, h, mi;
        civil_from_seconds(t, y, mo, d, h, mi);
        ASSERT_EQ(y, tm.tm_year + 1900) << t;
        ASSERT_EQ(mo, tm.tm_mon + 1) << t;
        ASSERT_EQ(d, tm.tm_mday) << t;
        ASSERT_EQ(h, tm.tm_hour) << t;
        ASSERT_EQ(mi, tm.tm_min) << t;
        ASSERT_EQ(days_from_civil(y, mo, d, h, mi), t) << t;
    }
}

// The largest 64-bit second lies more than 500 billion years ahead, so the year needs 64 bits. The
// start of the following year no longer fits in the seconds and is held at UINT64_MAX.
TEST(CivilDates, LargestTimesDoNotWrap)
{
    int64_t y;
    int mo, d, h, mi;
    civil_from_seconds(UINT64_MAX, y, mo, d, h, mi);
    EXPECT_GT(y, 500'000'000'000);
    EXPECT_EQ(days_from_civil(y + 1, 1, 1, 0, 0), UINT64_MAX);
    // With an int for the year the same call holds it at INT_MAX, where a plain narrowing would
    // give a meaningless year. An ordinary date has to come through this form unchanged.
    int small_year = 0;
    civil_from_seconds(UINT64_MAX, small_year, mo, d, h, mi);
    EXPECT_EQ(small_year, INT_MAX);
    civil_from_seconds(1790812800 + 3 * 3600 + 25 * 60, small_year, mo, d, h, mi);
    EXPECT_EQ(small_year, 2026);
    EXPECT_EQ(mo, 10);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(mi, 25);
}

TEST(ParseDateTime, AcceptsAndRefuses)
{
    struct Row {
        const char* text;
        bool ok;
        uint64_t t;
    };
    // Years 1970 to 2200 are accepted. The day is only checked against 1 to 31, whatever the
    // month, so 31 February is taken and carried over to 3 March, while 32 is refused. Blanks may
    // surround the text and separate date from time, but may not stand inside the date.
    const Row rows[] = {
        {"2026-10-01 00:00", true, 1790812800},
        {"  2026-10-01 13:45 ", true, at(2026, 10, 1, 13, 45)},
        {"2026-10-01", true, 1790812800},           // no time: 00:00
        {"2026-10-01 7", true, at(2026, 10, 1, 7)}, // minutes not read: 0
        {"2026-10-01\t \t08:05", true, at(2026, 10, 1, 8, 5)},
        {"2027-02-31", true, at(2027, 3, 3)},
        {"1970-01-01", true, 0},
        {"2200-12-31 23:59", true, 7289654340},
        {"1969-12-31 23:59", false, 0},
        {"2201-01-01", false, 0},
        {"2026-00-10", false, 0},
        {"2026-13-10", false, 0},
        {"2026-10-00", false, 0},
        {"2026-10-32", false, 0},
        {"2026-10-01 24:00", false, 0},
        {"2026-10-01 23:60", false, 0},
        {"2026-10-01 -1:00", false, 0},
        {"2026-10", false, 0},
        {"2026 - 10 - 01", false, 0},
        {"", false, 0},
        {"tomorrow", false, 0},
        {"99999999999999999999-01-01", false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // A value that no accepted row yields, so that a refusal which wrote 0 would be noticed.
        uint64_t t = 12345;
        EXPECT_EQ(parse_date_time(r.text, t), r.ok);
        EXPECT_EQ(t, r.ok ? r.t : 12345u); // untouched on refusal
    }
}

// A day's number is that of the time moved back by the starting hour: 90000 - 3600 is 86400, so
// day 1, and one second less is still day 0. Times before the first start also belong to day 0, as
// 01:00 does when days begin at 02:00.
TEST(GameDay, DaysBeginAtTheGivenHour)
{
    EXPECT_EQ(game_day(3600, 2), 0u);
    EXPECT_EQ(game_day(90000, 1), 1u);
    EXPECT_EQ(game_day(86400 + 3599, 1), 0u);
    EXPECT_EQ(game_day(86400 + 3600, 1), 1u);
    EXPECT_EQ(game_day(23 * 3600 + 86400, 40), 1u); // 40 counts as 23
    EXPECT_EQ(game_day(23 * 3600 + 86399, 40), 0u);
    EXPECT_EQ(game_day_start(1, 1), 90000u);
    EXPECT_EQ(game_day_start(20000, 40), 20000ull * 86400 + 23 * 3600);
    // The product needs 64 bits: in 32 it would wrap for late days.
    EXPECT_EQ(game_day_start(UINT32_MAX, 0), uint64_t(UINT32_MAX) * 86400);
    for (uint32_t day : {0u, 1u, 20362u})
        for (unsigned starts : {0u, 5u, 23u}) {
            EXPECT_EQ(game_day(game_day_start(day, starts), starts), day);
            // Day 0 has no day before it, and with a start at hour 0 the subtraction would wrap
            // around.
            if (day) {
                EXPECT_EQ(game_day(game_day_start(day, starts) - 1, starts), day - 1);
            }
        }
}

TEST(EventNames, DisplayNames)
{
    EXPECT_STREQ(repeat_name(repeat_once), "Once");
    EXPECT_STREQ(repeat_name(repeat_weekly), "Every week");
    EXPECT_STREQ(repeat_name(repeat_yearly), "Every year");
    EXPECT_STREQ(repeat_name(EventRepeat(3)), "?");
    // The position in this list is the theme's number, so the order matters as much as the words.
    const char* themes[] = {"Its own", "Christmas", "Halloween",   "Easter", "Valentine's",
                            "Summer",  "New Year",  "Anniversary", "Weekend"};
    for (int k = 0; k < 9; ++k)
        EXPECT_STREQ(event_theme_name(EventTheme(k)), themes[k]);
    EXPECT_STREQ(event_theme_name(EventTheme(9)), "?");
    EXPECT_STREQ(event_theme_name(EventTheme(255)), "?");
}

// Leaves the other fields at their defaults. The tests that expect a window to run rely on a new
// event being enabled.
Event event(EventRepeat repeat, uint64_t start, uint64_t end)
{
    Event e;
    e.repeat = repeat;
    e.start = start;
    e.end = end;
    return e;
}

// The length is kept in seconds and the end follows from the moved start. Two days from 29
// February 2028 end on 2 March; two days from 28 February 2029, a shorter month, end on 2 March as
// well.
TEST(EventWindow, YearlyFromTheLeapDayRunsOnTheTwentyEighthInOtherYears)
{
    const Event e =
        event(repeat_yearly, at(2028, 2, 29, 12, 30), at(2028, 2, 29, 12, 30) + 2 * 86400);
    uint64_t s = 0, en = 0;
    ASSERT_TRUE(e.window_at(at(2029, 3, 1), &s, &en));
    EXPECT_EQ(s, at(2029, 2, 28, 12, 30));
    EXPECT_EQ(en, at(2029, 3, 2, 12, 30));
    // The end itself is already outside, the start minute is inside.
    EXPECT_FALSE(e.window_at(at(2029, 3, 2, 12, 30)));
    EXPECT_TRUE(e.window_at(at(2029, 2, 28, 12, 30)));
    EXPECT_FALSE(e.window_at(at(2029, 2, 28, 12, 29)));
    // In the leap year itself the 28th too.
    ASSERT_TRUE(e.window_at(at(2032, 2, 28, 13), &s, nullptr));
    EXPECT_EQ(s, at(2032, 2, 28, 12, 30));
    // 2100 is no leap year: 28 February to 2 March.
    ASSERT_TRUE(e.window_at(at(2100, 3, 2, 12), &s, &en));
    EXPECT_EQ(s, at(2100, 2, 28, 12, 30));
    EXPECT_EQ(en, at(2100, 3, 2, 12, 30));
}

// Early in January the running window is the one that began the December before, so looking only
// at the current year's start would miss it.
TEST(EventWindow, YearlyAcrossTheNewYear)
{
    const Event e = event(repeat_yearly, at(2026, 12, 20), at(2027, 1, 3));
    uint64_t s = 0, en = 0;
    ASSERT_TRUE(e.window_at(at(2028, 1, 2), &s, &en)); // last year's window
    EXPECT_EQ(s, at(2027, 12, 20));
    EXPECT_EQ(en, at(2028, 1, 3));
    // Asked during a window, next_start gives the one after it and not the start of the one that
    // is running.
    EXPECT_EQ(e.next_start(at(2028, 1, 2)), at(2028, 12, 20));
    EXPECT_FALSE(e.window_at(at(2028, 1, 3)));
    EXPECT_FALSE(e.window_at(at(2028, 6, 1)));
    EXPECT_TRUE(e.window_at(at(2028, 12, 31, 23, 59)));
    EXPECT_EQ(e.next_start(at(2028, 12, 20)), at(2029, 12, 20)); // strictly after
    EXPECT_EQ(e.next_start(at(2028, 12, 19, 23, 59)), at(2028, 12, 20));
    // Years before the first one count too.
    EXPECT_TRUE(e.window_at(at(2020, 12, 25)));
    // Far past 2038.
    EXPECT_TRUE(e.window_at(at(2999, 1, 1)));
    EXPECT_EQ(e.next_start(at(3000, 6, 1)), at(3000, 12, 20));
}

TEST(EventWindow, YearlyFromTheFirstYearDoesNotReachBack)
{
    // The window that began in December 1969 ended on 3 January 1970.
    const Event e = event(repeat_yearly, at(2026, 12, 20), at(2027, 1, 3));
    // Start at 1 so that the 0 expected below must have been written by the call. The true start
    // in 1969 cannot be expressed and is clamped to 0, but the end is still counted from the true
    // one.
    uint64_t s = 1, en = 1;
    ASSERT_TRUE(e.window_at(at(1970, 1, 2), &s, &en));
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(en, at(1970, 1, 3));
    // Counting the fourteen days from the clamped start would end on 15 January and wrongly
    // include this day.
    EXPECT_FALSE(e.window_at(at(1970, 1, 10)));
}

// A window longer than its period would overlap its own next run. The limits are 366 days for
// yearly and 7 for weekly events, and beyond them the event does not run even at its first start.
TEST(EventWindow, TooLongWindowsNeverRun)
{
    const uint64_t start = at(2026, 1, 1);
    const Event yearly = event(repeat_yearly, start, start + 400 * 86400);
    const Event weekly = event(repeat_weekly, start, start + 8 * 86400);
    for (uint64_t t : {start, start + 86400, at(2027, 1, 2)}) {
        EXPECT_FALSE(yearly.window_at(t));
        EXPECT_FALSE(weekly.window_at(t));
    }
    // Exactly 366 and 7 days still run.
    EXPECT_TRUE(event(repeat_yearly, start, start + 366 * 86400).window_at(start + 5));
    EXPECT_TRUE(event(repeat_weekly, start, start + 7 * 86400).window_at(start + 5));
}

// Unlike a yearly event, a weekly one does not reach back before its first start. From there whole
// weeks are counted: 11 October is eight days after 3 October, so one week is added and the window
// starts on the 10th.
TEST(EventWindow, WeeklyFromSaturdayToMonday)
{
    const Event e = event(repeat_weekly, at(2026, 10, 3), at(2026, 10, 5));
    uint64_t s = 0, en = 0;
    EXPECT_FALSE(e.window_at(at(2026, 10, 2, 23, 59))); // before the first Saturday
    EXPECT_FALSE(e.window_at(at(2026, 9, 27, 12)));     // a Sunday before it
    ASSERT_TRUE(e.window_at(at(2026, 10, 11, 15), &s, &en));
    EXPECT_EQ(s, at(2026, 10, 10));
    EXPECT_EQ(en, at(2026, 10, 12));
    EXPECT_FALSE(e.window_at(at(2026, 10, 12)));
    EXPECT_TRUE(e.window_at(at(2040, 6, 3, 10)));  // a Sunday years later
    EXPECT_FALSE(e.window_at(at(2040, 6, 6, 10))); // a Wednesday
    EXPECT_EQ(e.next_start(at(2026, 10, 10)), at(2026, 10, 17));
    EXPECT_EQ(e.next_start(at(2026, 10, 1)), at(2026, 10, 3));
    EXPECT_EQ(e.next_start(at(2026, 10, 14)), at(2026, 10, 17));
}

TEST(EventWindow, OffOrEmptyEventsNeverRun)
{
    Event off_event = event(repeat_once, 100, 200);
    off_event.enabled = false;
    const Event& off = off_event;
    const Event empty = event(repeat_weekly, 200, 200);
    const Event backwards = event(repeat_yearly, 300, 200);
    // Both times are tried on every event: 150 lies inside the switched-off window, and 250 lies
    // between the end and the start of the backwards one. The 0 from next_start means that nothing
    // is coming.
    for (const Event* e : {&off, &empty, &backwards}) {
        EXPECT_FALSE(e->window_at(150));
        EXPECT_FALSE(e->window_at(250));
        EXPECT_EQ(e->next_start(0), 0u);
        EXPECT_EQ(e->next_start(250), 0u);
    }
}

// An unknown repeat value behaves like once. After the single start there is no next one, even
// while the window is still running.
TEST(EventWindow, OnceAndUnknownRepeats)
{
    for (EventRepeat r : {repeat_once, EventRepeat(7)}) {
        const Event e = event(r, 1000, 2000);
        uint64_t s = 0, en = 0;
        EXPECT_FALSE(e.window_at(999));
        ASSERT_TRUE(e.window_at(1000, &s, &en));
        EXPECT_EQ(s, 1000u);
        EXPECT_EQ(en, 2000u);
        EXPECT_FALSE(e.window_at(2000));
        EXPECT_EQ(e.next_start(999), 1000u);
        EXPECT_EQ(e.next_start(1000), 0u);
        EXPECT_EQ(e.next_start(5000), 0u);
    }
}

TEST(EventWindow, NearTheEndOfTimeNothingWraps)
{
    // The next weekly start would lie seven days after the first, past the largest 64-bit value,
    // so there is none.
    const Event weekly = event(repeat_weekly, UINT64_MAX - 3 * 86400, UINT64_MAX - 86400);
    EXPECT_TRUE(weekly.window_at(UINT64_MAX - 2 * 86400));
    EXPECT_EQ(weekly.next_start(UINT64_MAX - 2 * 86400), 0u);
    const Event yearly = event(repeat_yearly, at(2026, 12, 20), at(2027, 1, 3));
    EXPECT_EQ(yearly.next_start(UINT64_MAX), 0u);
    uint64_t s = 0, en = 0;
    (void)yearly.window_at(UINT64_MAX - 1, &s, &en);
    EXPECT_LE(s, en);
}

// 2 January falls within the days of a Christmas window that began the year before, yet the event
// made then is dated to the December ahead. The new event is enabled and its id stays 0.
TEST(HolidayEvents, Christmas)
{
    const Event e = holiday_event(theme_christmas, at(2026, 1, 2));
    EXPECT_EQ(e.name, "Christmas");
    EXPECT_EQ(e.theme, theme_christmas);
    EXPECT_EQ(e.repeat, repeat_yearly);
    EXPECT_EQ(e.start, at(2026, 12, 20)); // made on 2 January: the coming December
    EXPECT_EQ(e.end, at(2027, 1, 3));
    EXPECT_EQ(e.sp_pct, 150);
    EXPECT_EQ(e.xp_pct, 100);
    EXPECT_EQ(e.drop_box, 4);
    EXPECT_EQ(e.drop_permille, 150);
    EXPECT_EQ(e.sign_in_sp, 1000u);
    // The figures are written out in the text: 150 percent shows as x1.5, and the date named is
    // the event's end, at whose midnight it is already over.
    EXPECT_EQ(
        e.banner,
        "Merry Christmas, soldiers! SP x1.5 and a Gift Box chance every match, until January 3.");
    ASSERT_EQ(e.quests.size(), 1u);
    EXPECT_EQ(e.quests[0].id, 0);
    EXPECT_EQ(e.quests[0].goal, QuestGoal::Kills);
    EXPECT_EQ(e.quests[0].target, 25);
    EXPECT_EQ(e.quests[0].sp, 1500u);
    EXPECT_EQ(e.quests[0].xp, 0u);
    EXPECT_EQ(e.quests[0].weight, 10);
    EXPECT_EQ(e.quests[0].text, "Get 25 kills for the holidays");
    EXPECT_TRUE(e.enabled);
    EXPECT_EQ(e.id, 0u);
}

TEST(HolidayEvents, WindowsAndPay)
{
    struct Row {
        EventTheme theme;
        const char* name;
        const char* start;
        const char* end;
        EventRepeat repeat;
        uint16_t sp_pct, xp_pct;
        uint8_t drop;
        uint16_t permille;
        uint32_t sign_in;
        size_t quests;
    };
    const uint64_t t = at(2026, 10, 1, 17, 40); // a Thursday
    // Yearly dates are set in the current year even when they have passed, as Easter, Valentine's
    // and Summer have by October; the repeat then carries them on. The anniversary starts on the
    // day it is made and lasts a week, while a plain event starts the next midnight and lasts
    // three days. Where nothing drops, the box is 255 and the chance 0.
    const Row rows[] = {
        {theme_halloween, "Halloween", "2026-10-24 00:00", "2026-11-02 00:00", repeat_yearly, 100,
         150, 5, 150, 0, 1},
        {theme_easter, "Easter", "2026-04-01 00:00", "2026-04-15 00:00", repeat_yearly, 100, 100, 6,
         150, 500, 0},
        {theme_valentine, "Valentine's", "2026-02-10 00:00", "2026-02-17 00:00", repeat_yearly, 100,
         100, 8, 120, 0, 0},
        {theme_summer, "Summer", "2026-07-01 00:00", "2026-08-01 00:00", repeat_yearly, 125, 100, 7,
         100, 0, 0},
        {theme_new_year, "New Year", "2026-12-31 00:00", "2027-01-08 00:00", repeat_yearly, 100,
         100, 9, 120, 1000, 0},
        {theme_anniversary, "Anniversary", "2026-10-01 00:00", "2026-10-08 00:00", repeat_once, 200,
         200, 4, 100, 0, 0},
        {theme_weekend, "Weekend", "2026-10-03 00:00", "2026-10-05 00:00", repeat_weekly, 100, 150,
         255, 0, 0, 0},
        {theme_none, "Event", "2026-10-02 00:00", "2026-10-05 00:00", repeat_once, 100, 100, 255, 0,
         0, 0},
        {EventTheme(9), "Event", "2026-10-02 00:00", "2026-10-05 00:00", repeat_once, 100, 100, 255,
         0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Event e = holiday_event(r.theme, t);
        EXPECT_EQ(e.theme, r.theme); // any value is kept
        EXPECT_EQ(e.name, r.name);
        EXPECT_EQ(format_utc_minutes(e.start), r.start);
        EXPECT_EQ(format_utc_minutes(e.end), r.end);
        EXPECT_EQ(e.repeat, r.repeat);
        EXPECT_EQ(e.sp_pct, r.sp_pct);
        EXPECT_EQ(e.xp_pct, r.xp_pct);
        EXPECT_EQ(e.drop_box, r.drop);
        EXPECT_EQ(e.drop_permille, r.permille);
        EXPECT_EQ(e.sign_in_sp, r.sign_in);
        EXPECT_EQ(e.quests.size(), r.quests);
    }
    // The rows above compare only the number of quests, so the content of this one is checked
    // here. Indexing it relies on that count being 1.
    const Event halloween = holiday_event(theme_halloween, t);
    EXPECT_EQ(halloween.quests[0].goal, QuestGoal::KnifeKills);
    EXPECT_EQ(halloween.quests[0].target, 3);
    EXPECT_EQ(halloween.quests[0].sp, 1200u);
    EXPECT_EQ(halloween.quests[0].text, "Get 3 knife kills in the dark");
    EXPECT_EQ(holiday_event(theme_weekend, t).banner, "Weekend: XP x1.5 until Monday.");
    EXPECT_EQ(holiday_event(theme_anniversary, t).banner,
              "Happy birthday, Tessaline: SP and XP x2 all week.");
    EXPECT_EQ(holiday_event(theme_none, t).banner, "");
    // Themes are plain bytes: a number from a document names one directly.
    EXPECT_EQ(holiday_event(6, t).name, "New Year");
    EXPECT_EQ(holiday_event(200, t).theme, 200);
}

TEST(HolidayEvents, WeekendStartsOnTheSaturdayOfTheWeek)
{
    // Made on a Sunday: the following Saturday; on a Saturday: that day.
    EXPECT_EQ(holiday_event(theme_weekend, at(2026, 10, 4, 9)).start, at(2026, 10, 10));
    EXPECT_EQ(holiday_event(theme_weekend, at(2026, 10, 3, 23, 59)).start, at(2026, 10, 3));
    EXPECT_EQ(holiday_event(theme_weekend, at(2026, 10, 3)).start, at(2026, 10, 3));
    // Second 0 is a Thursday, so the first Saturday is 3 January 1970.
    EXPECT_EQ(holiday_event(theme_weekend, 0).start, at(1970, 1, 3));
}

} // namespace
} // namespace tln
