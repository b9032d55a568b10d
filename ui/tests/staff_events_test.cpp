// The Events tab on a session joined to a loopback server and signed in at
// the stand-in service, which keeps a rewards configuration: the working
// copy following the service's, frozen by a change, saved and undone; the
// calendar's New, Copy and Delete; the editor's rows; what a refused save
// and hostile data from the service do. Also the texts of an event's rows.
#include "game/rules/calendar.h"
#include "ui/staff/editors/edit_fields.h"
#include "ui/staff/editors/rules.h"
#include "ui/staff/look.h"
#include "ui/tests/staff_rewards_rig.h"

namespace {

using tln::days_from_civil;

// A one-off event over the first week of 2027. What is not set here keeps the type's defaults,
// which later checks lean on, such as an SP percentage of 100.
tln::Event event(uint32_t id, const char* name)
{
    tln::Event e;
    e.id = id;
    e.name = name;
    e.repeat = tln::repeat_once;
    e.start = days_from_civil(2027, 1, 1, 0, 0);
    e.end = days_from_civil(2027, 1, 8, 0, 0);
    return e;
}

// The order of the checks shows in the rows. "Switched off" wins although that event's hours
// include now, and an end equal to the start already counts as backwards. The weekly event began
// on 21 December at noon, so its next run is the 28th, 4 days on. The last row needs sums beyond
// 2^63 that do not overflow.
TEST(StaffEventRows, TheFiveStatusLines)
{
    const uint64_t now = days_from_civil(2026, 12, 24, 12, 0);
    struct Case {
        const char* what;
        uint8_t repeat;
        uint64_t start, end;
        bool enabled;
        const char* text;
        uint32_t colour;
    } const cases[] = {
        {"off", tln::repeat_once, now - 3600, now + 3600, false, "Switched off.",
         tln::staff::note_grey},
        {"backwards", tln::repeat_once, now + 7200, now + 3600, true, "It ends before it starts.",
         tln::staff::danger},
        {"empty", tln::repeat_once, now, now, true, "It ends before it starts.",
         tln::staff::danger},
        {"running", tln::repeat_once, now - 3600, now + 5400, true,
         "Running now: ends in 1 h 30 min.", tln::staff::good},
        {"coming", tln::repeat_once, now + 172800, now + 200000, true,
         "Next runs 2026-12-26 12:00 UTC, in 2 days.", tln::staff::note_grey},
        {"weekly, between", tln::repeat_weekly, now - 86400 * 3, now - 86400 * 3 + 3600, true,
         "Next runs 2026-12-28 12:00 UTC, in 4 days.", tln::staff::note_grey},
        {"over", tln::repeat_once, now - 7200, now - 3600, true, "It will not run again.",
         tln::staff::attention},
        {"near the end of time", tln::repeat_once, (uint64_t(1) << 63) + 60,
         (uint64_t(1) << 63) + 3660, true,
         "Next runs 292277026596-12-04 15:31 UTC, in 106751991146489 days.",
         tln::staff::note_grey},
    };
    for (const Case& c : cases) {
        tln::Event e = event(1, c.what);
        e.repeat = c.repeat;
        e.start = c.start;
        e.end = c.end;
        e.enabled = c.enabled;
        const tln::StatusLine line = tln::event_status_line(e, now);
        EXPECT_EQ(line.text, c.text) << c.what;
        EXPECT_EQ(line.colour, c.colour) << c.what;
    }
}

// A weekly event shows its length, the others their first and last dates. An end before the start
// gives a length of 0 min, not a wrapped one. The end's own date is written even when the event
// stops at its midnight, as with 3 Jan, and an unknown repeat such as 7 reads like a one-off.
TEST(StaffEventRows, TheCalendarLineSaysWhenItRuns)
{
    struct Case {
        uint8_t repeat;
        uint64_t start, end;
        const char* text;
    } const cases[] = {
        // Saturday 00:00 to Monday 00:00
        {tln::repeat_weekly, days_from_civil(2026, 12, 26, 0, 0),
         days_from_civil(2026, 12, 28, 0, 0), "every week, 2 days"},
        {tln::repeat_weekly, 5000, 1000, "every week, 0 min"},
        {tln::repeat_yearly, days_from_civil(2026, 12, 20, 0, 0), days_from_civil(2027, 1, 3, 0, 0),
         "every year, 20 Dec - 3 Jan"},
        {tln::repeat_once, days_from_civil(2027, 2, 14, 0, 0), days_from_civil(2027, 2, 15, 6, 0),
         "14 Feb - 15 Feb"},
        {7, days_from_civil(2027, 2, 14, 0, 0), days_from_civil(2027, 2, 15, 6, 0),
         "14 Feb - 15 Feb"},
        {tln::repeat_once, UINT64_MAX, UINT64_MAX, "9 Nov - 9 Nov"},
    };
    for (const Case& c : cases) {
        tln::Event e = event(1, "e");
        e.repeat = c.repeat;
        e.start = c.start;
        e.end = c.end;
        EXPECT_EQ(tln::event_when_text(e), c.text) << c.text;
    }
}

// The highest id counts, not the number of events or their order: 4, 9 and 2 give 10. A count
// would give 4, which is taken.
TEST(StaffEventRows, NewIdsAreOneMoreThanTheHighest)
{
    EXPECT_EQ(tln::next_event_id({}), 1u);
    EXPECT_EQ(tln::next_event_id({event(4, "a"), event(9, "b"), event(2, "c")}), 10u);
    EXPECT_EQ(tln::next_quest_id({}), 1u);
}

// The service holds events 1 to 3 before the tab opens. The clicks go to fixed places on the tab,
// so the helpers here must follow its layout.
struct EventsTab : menutest::StaffRewardsRig {
    void SetUp() override
    {
        StaffRewardsRig::SetUp();
        // Starts from what the service holds and replaces the events alone, leaving its other
        // settings as they were.
        tln::RewardsConfig config = held();
        config.events = {event(1, "One"), event(2, "Two"), event(3, "Three")};
        serve(config);
    }
    void open() { StaffRewardsRig::open(tln::staff_tab_events); }
    // Refers into the working copy, so it needs one to exist. After Undo, call it only once the
    // service has answered.
    std::vector<tln::Event>& events() { return working().events; }
    // The middle of a calendar row: rows are 38 high from 180 down, so row 1 is clicked at 237.
    static float row_y(int i) { return 180 + 38.0f * float(i) + 19; }
    void click_new() { press(356, 585); }
    void click_copy() { press(180, 613); }
    void click_delete() { press(335, 613); }
};

TEST_F(EventsTab, TheCopyFollowsTheServiceUntilAChangeThenSavesAndUndoes)
{
    // Shown without letting the service answer, to see the tab while it has no copy yet.
    show(tln::staff_tab_events);
    EXPECT_FALSE(app.ui->staff_rewards.has_value()); // "Asking the server..."
    settle();
    ASSERT_TRUE(app.ui->staff_rewards.has_value());
    EXPECT_EQ(*app.ui->staff_rewards, *app.session.staff_rewards);
    EXPECT_EQ(events().size(), 3u);

    // Another staff member's change shows after the next request.
    tln::RewardsConfig other = held();
    other.events.push_back(event(4, "Four"));
    serve(other);
    app.session.staff_request_rewards();
    settle();
    EXPECT_EQ(events().size(), 4u);
    EXPECT_FALSE(app.ui->staff_rewards_dirty);

    click_new();
    ASSERT_EQ(events().size(), 5u);
    EXPECT_TRUE(app.ui->staff_rewards_dirty);
    // Frozen: the service's copy moves on, the working copy does not.
    other.events.pop_back();
    serve(other);
    app.session.staff_request_rewards();
    settle();
    EXPECT_EQ(app.session.staff_rewards->events.size(), 3u);
    // The unsaved event must survive the service's answer. Were the copy to follow here, a
    // colleague's save would wipe out work in progress.
    EXPECT_EQ(events().size(), 5u);

    click_save();
    settle();
    EXPECT_FALSE(app.ui->staff_rewards_dirty);
    // A save sends the whole copy, so the service goes from three events to five, and the removal
    // made there in the meantime is undone.
    EXPECT_EQ(held().events.size(), 5u);
    EXPECT_EQ(events().size(), 5u);
    EXPECT_EQ(*app.ui->staff_rewards, *app.session.staff_rewards);

    click_new();
    EXPECT_EQ(events().size(), 6u);
    click_undo();
    EXPECT_FALSE(app.ui->staff_rewards_dirty);
    settle();
    // Undo goes back to what the service holds now, the five saved events, and not to the three of
    // the start.
    EXPECT_EQ(events().size(), 5u);
    EXPECT_EQ(held().events.size(), 5u);
}

// After a refusal the three sizes must agree again: the working copy, the session's copy and the
// service's own. The added event is gone, and the last staff result carries the reason as text.
TEST_F(EventsTab, ARefusedSaveLosesTheEditsKeepsTheServicesCopyAndSaysSo)
{
    open();
    click_new();
    ASSERT_EQ(events().size(), 4u);
    refuse_saves();
    click_save();
    settle();
    step(2);
    EXPECT_EQ(events().size(), 3u);
    EXPECT_EQ(app.session.staff_rewards->events.size(), 3u);
    EXPECT_EQ(held().events.size(), 3u);
    // The App shows the session's staff results as notices.
    ASSERT_FALSE(app.session.staff_results.empty());
    EXPECT_EQ(app.session.staff_results.back().result, 0);
    EXPECT_NE(app.session.staff_results.back().text.find("Not for you."), std::string::npos)
        << app.session.staff_results.back().text;
}

// With nothing selected, Copy and even a confirmed Delete must leave the list alone and not mark
// it as changed. New then takes its theme from the chosen template and selects what it made.
TEST_F(EventsTab, AnEmptyCalendarMakesItsFirstEventWithIdOne)
{
    tln::RewardsConfig none = held();
    none.events.clear();
    serve(none);
    open();
    EXPECT_EQ(app.ui->staff_event_index, -1);
    click_copy();
    click_delete();
    click_delete();
    EXPECT_TRUE(events().empty());
    EXPECT_FALSE(app.ui->staff_rewards_dirty);
    app.ui->staff_event_template = tln::theme_halloween;
    click_new();
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].id, 1u);
    EXPECT_EQ(events()[0].theme, tln::theme_halloween);
    EXPECT_EQ(app.ui->staff_event_index, 0);
    EXPECT_TRUE(app.ui->staff_rewards_dirty);
}

// The limit holds back adding, not what is already there: a list of 100 stays at 100 and is not
// cut down to 64.
TEST_F(EventsTab, SixtyFourEventsAreTheMostNewAndCopyMake)
{
    struct Case {
        size_t count;
        bool room;
    } const cases[] = {{63, true}, {64, false}, {100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        tln::RewardsConfig many = held();
        many.events.clear();
        for (size_t i = 0; i < c.count; ++i)
            many.events.push_back(event(uint32_t(i + 1), "Many"));
        arrive(many, tln::staff_tab_events); // past the service's own limit, as it came
        click_new();
        EXPECT_EQ(events().size(), c.room ? c.count + 1 : c.count);
        if (c.room) {
            EXPECT_EQ(events().back().id, uint32_t(c.count + 1));
            // Copy is tried on the full lists only; here the one free place has just been used.
            continue;
        }
        click_copy();
        EXPECT_EQ(events().size(), c.count);
        EXPECT_FALSE(app.ui->staff_rewards_dirty);
    }
}

// The copy goes to the end of the list, not next to its source, and becomes the selected event, so
// the next edits go to the copy.
TEST_F(EventsTab, CopyAppendsTheSelectedEventWithTheNextId)
{
    open();
    press(150, row_y(1));
    EXPECT_EQ(app.ui->staff_event_index, 1);
    click_copy();
    ASSERT_EQ(events().size(), 4u);
    EXPECT_EQ(events()[3].id, 4u);
    EXPECT_EQ(events()[3].name, "Two (copy)");
    EXPECT_EQ(events()[3].start, events()[1].start);
    EXPECT_EQ(app.ui->staff_event_index, 3);
}

// The first click arms Delete and the second carries it out, after which the armed time is back at
// -10. Deleting moves the selection to the event before, which matters to the later clicks: they
// act on index 0.
TEST_F(EventsTab, DeleteTakesASecondClickWithinThreeSeconds)
{
    open();
    press(150, row_y(1));
    click_delete();
    EXPECT_EQ(events().size(), 3u); // only armed
    EXPECT_FALSE(app.ui->staff_rewards_dirty);
    EXPECT_DOUBLE_EQ(app.ui->staff_confirm_time, -10.0); // the panel's own time is left alone
    click_delete();
    ASSERT_EQ(events().size(), 2u);
    EXPECT_EQ(events()[0].id, 1u);
    // The events left keep their ids; they are not numbered anew.
    EXPECT_EQ(events()[1].id, 3u);
    EXPECT_EQ(app.ui->staff_event_index, 0); // the one before
    EXPECT_DOUBLE_EQ(app.ui->staff_event_delete_armed, -10.0);
    EXPECT_TRUE(app.ui->staff_rewards_dirty);

    click_delete(); // armed again
    clock += 3.0;
    click_delete(); // too late: armed once more, nothing deleted
    EXPECT_EQ(events().size(), 2u);
    // The late click counted as a first one, so this one completes it and removes event 1, leaving
    // event 3.
    click_delete();
    EXPECT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].id, 3u);
}

// Each row is typed into in turn, and leaving one for the next must keep what was stored. 99999
// and 0 show that the percentages are held between 100 and 500.
TEST_F(EventsTab, TheEditorStoresWhatIsTypedInItsRows)
{
    open();
    type_at(550, 311, "99999"); // SP %
    EXPECT_EQ(events()[0].sp_pct, 500);
    type_at(690, 311, "0"); // XP %
    EXPECT_EQ(events()[0].xp_pct, 100);
    type_at(790, 335, "25"); // the drop chance
    EXPECT_EQ(events()[0].drop_permille, 25);
    type_at(560, 359, "12a");
    EXPECT_EQ(events()[0].sign_in_sp, 0u);
    type_at(600, 263, "2027-01-03");
    EXPECT_EQ(events()[0].start, days_from_civil(2027, 1, 3, 0, 0));
    type_at(600, 191, "Snow week");
    EXPECT_EQ(events()[0].name, "Snow week");
    press(700, 600);
    EXPECT_TRUE(app.ui->staff_rewards_dirty);
    // Compared with the service's copy to show that the edits went to the selected event alone.
    EXPECT_EQ(events()[1], held().events[1]);
}

TEST_F(EventsTab, AnEventHoldsSixQuestsAddedHere)
{
    open();
    const float add_x = 490;
    // The add button moves down by one row of 24 with each quest: first 412, then 436, up to 532
    // for the sixth.
    for (int n = 0; n < 6; ++n)
        press(add_x, 402 + 24.0f * float(n) + 10);
    ASSERT_EQ(events()[0].quests.size(), 6u);
    EXPECT_EQ(events()[0].quests[0], tln::new_event_quest());
    press(add_x, 402 + 24.0f * 6 + 10); // no button there now
    EXPECT_EQ(events()[0].quests.size(), 6u);
    type_at(629, 402 + 24.0f * 2 + 9, "7"); // the third quest's target
    EXPECT_EQ(events()[0].quests[2].target, 7);
    press(904, 402 + 24.0f * 2 + 9); // "x" of the third
    ASSERT_EQ(events()[0].quests.size(), 5u);
    // The fourth quest has moved up into third place. Its target is the 20 of a new quest, so the
    // 7 typed above went with the row removed.
    EXPECT_EQ(events()[0].quests[2].target, 20);
}

// The clicks go where the buttons and fields would be. Row 1 is picked before typing, so its
// percentage is the one checked for having stayed at 100.
TEST_F(EventsTab, BelowAGameMasterNothingChanges)
{
    app.session.profile.role = 1;
    open();
    click_new();
    press(150, row_y(1));
    click_copy();
    click_delete();
    click_delete();
    type_at(550, 311, "250");
    EXPECT_EQ(events().size(), 3u);
    EXPECT_EQ(events()[1].sp_pct, 100);
    EXPECT_FALSE(app.ui->staff_rewards_dirty);
    EXPECT_EQ(help_at(831, 659), ""); // no Save button, only the notice
}

TEST_F(EventsTab, HostileDataIsDrawnAndLeftAsItCame)
{
    tln::RewardsConfig wild = held();
    wild.events.clear();
    for (uint32_t i = 0; i < 100; ++i) {
        tln::Event e = event(i + 1, "");
        // Far longer than a name typed by hand, with a line break and a terminal escape at the
        // end.
        e.name = std::string(300, char('A' + i % 26)) + "\n\x1b[2J";
        e.banner = std::string(1000, 'b');
        e.theme = uint8_t(200 + i % 50);
        e.repeat = uint8_t(i % 5);
        // Starts and ends are mixed so that some events end before they start and others lie at
        // the very top of the range, where adding a week or a year would overflow.
        e.start = i % 2 ? (uint64_t(1) << 63) : UINT64_MAX - 10;
        e.end = i % 3 ? UINT64_MAX : 0;
        e.sp_pct = e.xp_pct = e.drop_permille = 65535;
        e.drop_box = uint8_t(100 + i);
        e.sign_in_sp = UINT32_MAX;
        for (int q = 0; q < 100; ++q) {
            tln::Quest quest = tln::new_event_quest();
            // The cast wraps past 255, so the goals are spread over the whole byte: quest 37 gets
            // 259 - 256 = 3.
            quest.goal = tln::QuestGoal(uint8_t(q * 7));
            quest.target = 65535;
            quest.text = std::string(500, 'q');
            e.quests.push_back(quest);
        }
        wild.events.push_back(std::move(e));
    }
    // Put straight into the session instead of being served, so nothing on the way can refuse or
    // tidy it.
    app.session.staff_rewards = wild;
    app.session.staff_rewards_now = UINT64_MAX - 5;
    // Marked as asked, so that no answer from the service replaces the data under test.
    app.ui->staff_rewards_asked = true;
    show(tln::staff_tab_events);
    press(150, row_y(4));
    step(3);
    EXPECT_EQ(app.ui->staff_event_index, 4);
    EXPECT_FALSE(app.ui->staff_rewards_dirty);
    // The whole configuration is compared: drawing and selecting must not trim, clamp or correct a
    // single value in the copy, or a later save would send changes nobody made.
    EXPECT_EQ(*app.ui->staff_rewards, wild);
    click_new();
    EXPECT_EQ(events().size(), 100u);
}

} // namespace
