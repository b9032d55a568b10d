// The number and time fields, the box kind selector, the duration text and
// the save bar of the Events and Rewards tabs: what a field stores for what
// is typed, case by case, typed for real into the fields in the panel's
// window.

#include <cstdint>
#include <string>

#include "game/rules/calendar.h"
#include "ui/kit/classic/modals.h"
#include "ui/staff/editors/edit_fields.h"
#include "ui/tests/staff_tab_rig.h"

namespace {

// Leading blanks and a sign are let through, but text with no digit, or with anything after the
// digits, stores nothing. A number that reads is not refused for its size: it moves to the nearer
// end of the range, so with 100 to 500 the text 99999 gives 500 and 0 gives 100.
TEST(StaffFieldRules, ANumberFieldStoresOnlyWholeNumbersHeldToItsRange)
{
    struct Case {
        const char* typed;
        uint32_t min, max;
        bool stores;
        uint32_t value;
    } const cases[] = {
        {"", 0, 1000, false, 0},
        {"12a", 0, 1000, false, 0},
        {"a12", 0, 1000, false, 0},
        {"12 ", 0, 1000, false, 0},
        {"+", 0, 1000, false, 0},
        {" ", 0, 1000, false, 0},
        {" +7", 0, 1000, true, 7},
        {"\t42", 0, 1000, true, 42},
        {"-5", 0, 1000, true, 1000}, // wraps round: above the maximum
        {"-0", 100, 500, true, 100},
        {"99999", 100, 500, true, 500},
        {"0", 100, 500, true, 100},
        {"250", 100, 500, true, 250},
        {"000000012", 1, 9999, true, 12},
        {"99999999999999999999999", 0, 100000, true, 100000},
        {"4294967295", 0, 4294967295u, true, 4294967295u},
    };
    for (const Case& c : cases) {
        const std::optional<uint32_t> got = tln::read_number_field(c.typed, c.min, c.max);
        // An ASSERT, because the next check reads through the optional and must not run when it is
        // empty.
        ASSERT_EQ(got.has_value(), c.stores) << "'" << c.typed << "'";
        if (c.stores) {
            EXPECT_EQ(*got, c.value) << "'" << c.typed << "'";
        }
    }
}

// The kinds form a ring of 0 to 9, with None between 9 and 0 where it is offered. A kind outside
// the ring counts as None when None is offered, so 200 steps on to 0. Without None it counts as 0,
// so 200 steps back to 9 and None steps on to 1.
TEST(StaffFieldRules, TheBoxKindStepsRoundWithAndWithoutNone)
{
    struct Case {
        uint8_t kind;
        int step;
        bool with_none;
        uint8_t after;
    } const cases[] = {
        {tln::box_none, 1, true, 0}, {tln::box_none, -1, true, 9}, {9, 1, true, tln::box_none},
        {0, -1, true, tln::box_none}, {4, 1, true, 5},           {4, -1, true, 3},
        {9, 1, false, 0},            {0, -1, false, 9},          {tln::box_none, 1, false, 1},
        {200, -1, false, 9},         {200, 1, true, 0},          {5, 1, false, 6},
    };
    // Kinds are widened to int so that a failure prints numbers instead of characters.
    for (const Case& c : cases)
        EXPECT_EQ(int(tln::step_box_kind(c.kind, c.step, c.with_none)), int(c.after))
            << int(c.kind) << " by " << c.step << (c.with_none ? " with None" : "");
}

// Below 48 hours the text is in hours and minutes, from there on in whole days, and what is left
// over is dropped. 172799 seconds are 47 hours and 3599 seconds, so 59 minutes; one second more
// reads as 2 days, and so does 259199, one second short of three.
TEST(StaffFieldRules, DurationsInDaysHoursOrMinutes)
{
    struct Case {
        uint64_t seconds;
        const char* text;
    } const cases[] = {
        {0, "0 min"},
        {59, "0 min"},
        {3599, "59 min"},
        {3600, "1 h 0 min"},
        {5400, "1 h 30 min"},
        {172799, "47 h 59 min"},
        {172800, "2 days"},
        {259199, "2 days"},
        {uint64_t(1) << 63, "106751991167300 days"},
        {UINT64_MAX, "213503982334601 days"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::duration_text(c.seconds), c.text) << c.seconds;
}

// The result is the service's time plus the whole seconds passed since it arrived: 7.9 - 5.0 is
// 2.9, which adds 2. The sum has to stop at UINT64_MAX instead of wrapping to a small time, and an
// elapsed time such as 1e30 or NaN has to be caught before the conversion, since uint64_t cannot
// hold it.
TEST(StaffFieldRules, TheServicesTimeRunsOnByTheClockAndStopsAtTheLargest)
{
    struct Case {
        uint64_t service;
        double arrived, clock;
        uint64_t now;
    } const cases[] = {
        {1000, 5.0, 7.9, 1002},
        {1000, 5.0, 5.0, 1000},
        {1000, 9.0, 5.0, 1000}, // a clock behind the arrival counts as none
        {UINT64_MAX - 1, 0.0, 100.0, UINT64_MAX},
        {uint64_t(1) << 63, 0.0, 1e30, UINT64_MAX},
        {7, 0.0, std::numeric_limits<double>::quiet_NaN(), 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::staff_service_now(c.service, c.arrived, c.clock), c.now) << c.service;
}

// The fields alone in the panel's window, over a real GUI frame.
struct StaffFields : menutest::StaffTabRig {
    // The fields below edit these values in place. A test sets them between frames and the next
    // frame draws what it set.
    uint32_t number = 300;
    uint32_t min = 100, max = 500;
    uint64_t time = 0;
    uint8_t kind = 0;
    bool with_none = true;
    // Counts the frames in which a field reported a change, which tells a value stored once from
    // one stored again on later frames.
    int number_changes = 0, time_changes = 0;
    bool bar = false;

    void SetUp() override
    {
        StaffTabRig::SetUp();
        // The field being edited is kept outside the fixture, so an edit left open by an earlier
        // test would carry over into this one.
        tln::end_field_edit();
        time = tln::days_from_civil(2026, 12, 24, 18, 30);
        // Captures the fixture, not copies of its values, so changes to the range, the kind or the
        // bar made by a test take effect without setting this again.
        draw = [this] {
            bool open = true;
            // The modal is ended below only if it began here.
            if (!tln::ui::begin_classic_modal("Staff", "STAFF", &open, 92, 84, 932, 688)) return;
            if (tln::edit_number(10016, number, min, max, true, 200, 200, 300)) ++number_changes;
            if (tln::edit_utc_time(10014, time, true, 400, 200, 560)) ++time_changes;
            tln::box_kind_selector(10018, kind, with_none, true, 200, 260, 430);
            if (bar) tln::staff_save_bar(app, tln::may_edit_rewards(app), 108, 646, 916);
            tln::ui::end_classic_modal();
        };
        step(3);
    }
    // Clicks a spot between the fields at the top and the bar at 646, where nothing is drawn,
    // which ends the edit.
    void leave_fields() { press(700, 600); }
};

TEST_F(StaffFields, TypingStoresWhatReadsAndLeavesTheRest)
{
    struct Case {
        const char* typed;
        uint32_t min, max, before, after;
    } const cases[] = {
        {"", 100, 500, 300, 300},
        {"12a", 0, 1000, 300, 300},
        {" +7", 0, 1000, 300, 7},
        {"-5", 0, 1000, 300, 1000},
        {"99999", 100, 500, 300, 500},
        {"0", 100, 500, 300, 100},
        {"1234567890", 0, 4294967295u, 5, 123456789}, // the tenth character is not taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        min = c.min;
        max = c.max;
        number = c.before;
        number_changes = 0;
        // Draws the case's number and range before the click, so the edit starts from them and not
        // from the case before.
        step();
        type_at(250, 209, c.typed);
        EXPECT_EQ(tln::field_being_edited(), 10016);
        EXPECT_EQ(number, c.after);
        // The whole text counts as one change, and a text that leaves the value as it was reports
        // none.
        EXPECT_EQ(number_changes, c.after != c.before ? 1 : 0);
        leave_fields();
        EXPECT_EQ(tln::field_being_edited(), -1);
        // Leaving the field must neither store again nor put the old number back.
        EXPECT_EQ(number, c.after);
    }
}

// Drawing alone must not hold a number to its range, or just looking at a tab would change the
// configuration. Here 1500 outlasts two frames above a maximum of 1440.
TEST_F(StaffFields, AValueOutOfRangeIsShownUntilItIsTypedIn)
{
    min = 5;
    max = 1440;
    number = 1500;
    step(2);
    EXPECT_EQ(number, 1500u);
    EXPECT_EQ(number_changes, 0);
    press(250, 209); // typed in: the text reads, so it is held to the range
    EXPECT_EQ(number, 1440u);
}

// A day without a time means midnight, and a day past the month's end runs on: 31 February 2026 is
// three days after the 28th, so 3 March. Month 13, hour 24 and the years 1969 and 2201 do not
// read.
TEST_F(StaffFields, ATimeIsStoredOnlyWhenTheTextReadsAsAnotherTime)
{
    struct Case {
        const char* typed;
        bool reads;
        uint64_t after; // 0: unchanged
    } const cases[] = {
        {"2026-13-01 10:00", false, 0},
        {"1969-12-31 23:59", false, 0},
        {"2201-01-01 00:00", false, 0},
        {"2026-02-31 00:00", true, tln::days_from_civil(2026, 3, 3, 0, 0)},
        {"2026-02-31", true, tln::days_from_civil(2026, 3, 3, 0, 0)},
        {"2027-01-05", true, tln::days_from_civil(2027, 1, 5, 0, 0)},
        {"2026-12-24 18:30", true, 0},
        {"2026-12-24 24:00", false, 0},
    };
    const uint64_t before = tln::days_from_civil(2026, 12, 24, 18, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        time = before;
        time_changes = 0;
        step();
        type_at(480, 209, c.typed);
        EXPECT_EQ(time, c.after ? c.after : before);
        EXPECT_EQ(time_changes, c.after ? 1 : 0);
        step(); // the background follows the text of the frame before
        // Red marks text that does not read, not text that changes nothing: the stored time typed
        // again reports no change but stays plain.
        EXPECT_EQ(drawn_in(0xC810145A, 400, 200, 560, 219), !c.reads);
        leave_fields();
        EXPECT_FALSE(drawn_in(0xC810145A, 400, 200, 560, 219)); // the stored time again
    }
}

// The year of this time has twelve digits, so the field's own text does not read back. It must not
// be taken for an edit and overwrite the stored time.
TEST_F(StaffFields, ATimeTooLargeForItsFieldIsShownRedAndKept)
{
    time = uint64_t(1) << 63;
    step(2);
    EXPECT_TRUE(drawn_in(0xC810145A, 400, 200, 560, 219));
    EXPECT_EQ(time, uint64_t(1) << 63);
    EXPECT_EQ(time_changes, 0);
}

TEST_F(StaffFields, TheSelectorStepsBothWays)
{
    kind = 9;
    press(425, 269); // right arrow
    EXPECT_EQ(kind, tln::box_none);
    press(205, 269); // left arrow
    EXPECT_EQ(kind, 9);
    // With None left out, the same click from 9 goes straight to 0.
    with_none = false;
    kind = 9;
    press(425, 269);
    EXPECT_EQ(kind, 0);
}

TEST_F(StaffFields, TheBarSavesTheWorkingCopyOrThrowsItAway)
{
    bar = true;
    app.session.profile.role = 2;
    tln::RewardsConfig config;
    config.set_defaults();
    // Set to a chosen value so that the body sent below can be recognised as this working copy.
    config.quests_a_day = 4;
    app.ui->staff_rewards = config;
    app.ui->staff_rewards_dirty = false;
    step(2);
    EXPECT_EQ(help_at(831, 659), "Every player's from now on");
    press(831, 659); // nothing changed: disabled
    EXPECT_TRUE(to_service("/v1/staff/rewards").empty());

    app.ui->staff_rewards_dirty = true;
    press(831, 659);
    // The mark goes with the click itself, before the test lets the service answer.
    EXPECT_FALSE(app.ui->staff_rewards_dirty);
    const std::vector<eng::json::Value> saved = to_service("/v1/staff/rewards");
    ASSERT_EQ(saved.size(), 1u);
    tln::RewardsConfig sent;
    ASSERT_TRUE(tln::RewardsConfig::from_json(saved[0].find("config"), sent));
    EXPECT_EQ(sent.quests_a_day, 4);

    app.ui->staff_rewards_dirty = true;
    // Undo drops the working copy altogether instead of restoring it, then asks the service for
    // its own.
    press(678, 659);
    EXPECT_FALSE(app.ui->staff_rewards_dirty);
    EXPECT_FALSE(app.ui->staff_rewards.has_value());
    link.settle(app);
    const std::vector<tlntest::StandinRequest> asked = link.standin.requests_to("/v1/staff/rewards");
    // The save was already taken off the list by to_service above, so the one request left is the
    // new question.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].method, "GET");
}

// Both button places are clicked with changes waiting. The changes must stay marked, neither sent
// nor thrown away.
TEST_F(StaffFields, BelowAGameMasterTheBarIsOnlyItsNotice)
{
    bar = true;
    app.session.profile.role = 1;
    tln::RewardsConfig config;
    config.set_defaults();
    app.ui->staff_rewards = config;
    app.ui->staff_rewards_dirty = true;
    EXPECT_EQ(help_at(831, 659), "");
    press(831, 659);
    press(678, 659);
    EXPECT_TRUE(app.ui->staff_rewards_dirty);
    EXPECT_TRUE(to_service("/v1/staff/rewards").empty());
}

TEST_F(StaffFields, ATabSwitchAsksForTheRewardsAgainUnlessChangesWait)
{
    for (const bool dirty : {false, true}) {
        // Set before the switch, so a cleared flag can only come from the switch. With changes
        // waiting it must stay set, as a fresh answer is of no use to a frozen copy.
        app.ui->staff_rewards_asked = true;
        app.ui->staff_rewards_dirty = dirty;
        tln::switch_staff_tab(app, tln::staff_tab_rewards);
        EXPECT_EQ(app.ui->staff_rewards_asked, dirty);
    }
}

} // namespace
