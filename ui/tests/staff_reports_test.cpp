// The Reports tab inside the staff panel: what each row and the details
// read, when the list is asked for, and what its buttons send to the game
// server.
#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

#include "game/proto/staff.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/staff/reports.h"
#include "ui/tests/staff_rig.h"

namespace {

using menutest::StaffRig;
using tln::proto::Msg;
using tln::proto::ReportEntry;

// Puts hand-made reports into the session and checks what report_view makes of them, what clicks
// in the list and details send, and how the selection follows a changing list. This helper builds
// an entry that is open, has no time and no kept match unless a case changes it. The fixture's
// show then places the list where the panel reads it, and clicks are aimed at fixed coordinates.
// The selection is held as a report id in the menu state, so it outlives the list it was made
// from.
ReportEntry report(uint32_t id, uint8_t status = 0, uint32_t match = 0,
                   const char* reporter = "Rook (#7)")
{
    ReportEntry r;
    r.id = id;
    r.reporter = reporter;
    r.target_ref = "#1234";
    r.target = "Vex";
    r.reason = 1;
    r.status = status;
    r.time = 0;
    r.note = "spammed the lobby";
    r.recording = match;
    return r;
}

// The middles of the detail buttons and of a list row.
constexpr float look_up_x = 630, watch_x = 825, buttons_y = 429;
// The resolving pair stands in the same two columns, 630 and 825, as the look-up and watch
// buttons, 34 units lower. The y alone tells them apart, so each x has to be used with its own y.
constexpr float actioned_x = 630, dismiss_x = 825, resolve_y = 463;
// Rows are 34 units high from y 185 and 17 is half a row, so row 1 is clicked at 185 + 34 + 17 =
// 236.
float row_y(int i)
{
    return 185 + 34.0f * float(i) + 17;
}

// Pins the time zone, so that the expected date text holds on a machine in any zone. tzset is
// needed as well, since it makes the C library read TZ again.
struct UtcClock {
    UtcClock()
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

// Calls report_view directly, without a panel. The expected values are seven texts and then four
// colours, in the order the checks read them. The list row puts two spaces between name and
// reference, the details one.
TEST(ReportView, RowAndDetailsReadTheReportAsTheServerSentIt)
{
    UtcClock utc;
    struct Case {
        const char* what;
        ReportEntry entry;
        tln::ReportView want;
    };
    // The reporter name System gives the row's second line and the reporter the attention colour.
    // The row's name and the state are grey for another reason: the report is already actioned.
    ReportEntry system = report(5, 1, 12, "System");
    system.time = 1700000000; // 2023-11-14 22:13 UTC
    system.reason = 0;
    ReportEntry other = report(6, 2);
    other.reason = 9;
    // Control bytes become spaces one for one, so the name reads V, space, x, space. The row's own
    // two spaces follow, which makes three before the bracket.
    other.target = "V\x01x\n";
    // As a signed number this is the most negative 64-bit time. Its year does not fit the C
    // calendar's int, so there is no date to print and a dash is shown.
    other.time = uint64_t(1) << 63;
    ReportEntry never = report(7);
    // This one could be converted and would print the last minute of 1969; the view must show a
    // dash instead.
    never.time = UINT64_MAX; // -1 as a signed time
    using namespace tln::staff;
    const std::vector<Case> cases = {
        {"open, by a player, no time, no match",
         report(4),
         {"Vex  (#1234)", "Abusive chat  by Rook (#7)", "Vex (#1234)", "Abusive chat", "-", "Open",
          "none kept", light, grey, light, good}},
        {"actioned, filed by the server",
         system,
         {"Vex  (#1234)", "Cheating  by System", "Vex (#1234)", "Cheating", "2023-11-14 22:13",
          "Actioned", "#12 (recorded)", grey, attention, attention, grey}},
        {"dismissed, reason past the table, control bytes, a time past the calendar",
         other,
         {"V x   (#1234)", "Other  by Rook (#7)", "V x  (#1234)", "Other", "-", "Dismissed",
          "none kept", grey, grey, light, grey}},
        {"a time of -1",
         never,
         {"Vex  (#1234)", "Abusive chat  by Rook (#7)", "Vex (#1234)", "Abusive chat", "-", "Open",
          "none kept", light, grey, light, good}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tln::ReportView v = tln::report_view(c.entry);
        EXPECT_EQ(v.row_name, c.want.row_name);
        EXPECT_EQ(v.row_sub, c.want.row_sub);
        EXPECT_EQ(v.soldier, c.want.soldier);
        EXPECT_EQ(v.reason, c.want.reason);
        EXPECT_EQ(v.when, c.want.when);
        EXPECT_EQ(v.state, c.want.state);
        EXPECT_EQ(v.match, c.want.match);
        EXPECT_EQ(v.row_colour, c.want.row_colour);
        EXPECT_EQ(v.sub_colour, c.want.sub_colour);
        EXPECT_EQ(v.reporter_colour, c.want.reporter_colour);
        EXPECT_EQ(v.state_colour, c.want.state_colour);
    }
}

// Level 1 is enough to open the panel and reach Reports. Both roles are set before a frame is
// drawn.
struct Reports : StaffRig {
    void SetUp() override
    {
        StaffRig::SetUp();
        app.session.profile.role = 1;
        app.session.profile.server_role = 1;
        app.ui->staff_open = true;
        draw = [this] { tln::staff_panel(app); };
    }
    void show(std::vector<ReportEntry> list)
    {
        // An empty list is not the same as none: it means the server answered and had no reports,
        // and the panel words the two differently.
        app.session.report_list = std::move(list);
        step(20);
    }
    // Asked for on the frame after the click.
    bool sent_list(bool open_only)
    {
        step(2);
        // True when exactly one request has come since the last take and it carries the wanted
        // filter. Two fail as much as none, which catches a request repeated on every frame.
        const std::vector<tln::proto::Bytes> asked = take(Msg::StaffListReports);
        bool read = false;
        return asked.size() == 1 && tln::proto::decode_staff_list_reports(asked[0], read) &&
               read == open_only;
    }
};

// The filter starts on open reports, so the first press of the toggle asks for all of them and the
// second for the open ones again.
TEST_F(Reports, TheListIsAskedForOncePerVisitAndOnEachToggleAndRefresh)
{
    step(20);
    EXPECT_TRUE(sent_list(true));
    EXPECT_TRUE(take(Msg::StaffListReports).empty()) << "once, not every frame";
    press(120, 167); // "Open reports only"
    EXPECT_TRUE(sent_list(false));
    press(120, 167);
    EXPECT_TRUE(sent_list(true));
    press(870, 166); // "Refresh"
    EXPECT_TRUE(sent_list(true));
    // Closing and opening again asks again, as F9 does.
    app.ui->staff_open = false;
    // While this mark is set no request goes out, and setting staff_open does not clear it, so the
    // test clears it by hand.
    app.ui->staff_reports_requested = false;
    step(2);
    app.ui->staff_open = true;
    step(20);
    EXPECT_TRUE(sent_list(true));
}

// Looks for grey in the strips where the notices stand, since the words are not read back. The
// single row of the last list ends at 185 + 34 = 219, which leaves the strip without grey.
TEST_F(Reports, UntilAListArrivesAndWhenItIsEmptyTheAreasSaySo)
{
    step(20);
    EXPECT_TRUE(drawn_in(tln::staff::grey, 108, 218, 528, 238)) << "Asking the server...";
    EXPECT_TRUE(drawn_in(tln::staff::grey, 538, 218, 916, 238)) << "Pick a report.";
    show({});
    EXPECT_TRUE(drawn_in(tln::staff::grey, 108, 218, 528, 238)) << "No reports.";
    show({report(4)});
    EXPECT_FALSE(drawn_in(tln::staff::grey, 108, 218, 528, 238));
}

// Follows one click on a button of report 4 to its message, the current tab and the list request.
// Resolving to the status a report already has is expected to do nothing, and so is watching a
// match that was not kept.
TEST_F(Reports, TheButtonsSendWhatTheReportNeeds)
{
    struct Case {
        const char* what;
        ReportEntry entry;
        float x, y;
        Msg sent;     // the message the click sends, or StaffResult for none
        int tab;      // the tab current after it
        bool re_asks; // the list is asked for again
    };
    const std::vector<Case> cases = {
        {"mark actioned", report(4), actioned_x, resolve_y, Msg::StaffResolveReport, 0, true},
        {"dismiss", report(4), dismiss_x, resolve_y, Msg::StaffResolveReport, 0, true},
        {"mark actioned on an actioned report", report(4, 1), actioned_x, resolve_y,
         Msg::StaffResult, 0, false},
        {"dismiss on a dismissed report", report(4, 2), dismiss_x, resolve_y, Msg::StaffResult, 0,
         false},
        {"look up the account", report(4), look_up_x, buttons_y, Msg::StaffFindAccount, 1, false},
        {"watch the match", report(4, 0, 77), watch_x, buttons_y, Msg::StaffRequestReplay, 2,
         false},
        {"watch a match not kept", report(4), watch_x, buttons_y, Msg::StaffResult, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The look-up and watch cases leave for another tab, so each case goes back to Reports
        // first.
        app.ui->staff_tab = 0;
        app.ui->staff_selected_report = 4;
        // A value that no click here produces, so the 77 checked below must come from the click.
        app.ui->staff_selected_match = UINT32_MAX;
        // Stands for the card of an earlier look-up, which a new search has to drop.
        app.session.account_card.emplace();
        // Report 3 comes first, so a button that acted on the top row instead of the selected id
        // would send the wrong number.
        show({report(3), c.entry});
        // A list request made while show drew must not be counted as the repeat looked for below.
        link.received.clear();
        press(c.x, c.y);
        step(2);
        EXPECT_EQ(app.ui->staff_tab, c.tab);
        // The link is stepped four more times before the count, so a request that is slow to
        // arrive is counted too.
        for (int i = 0; i < 4; ++i)
            link.step(app);
        EXPECT_EQ(link.count(Msg::StaffListReports), c.re_asks ? 1u : 0u);
        std::vector<tln::proto::Bytes> all = take(c.sent);
        if (c.sent == Msg::StaffResult) {
            EXPECT_TRUE(all.empty());
            continue;
        }
        ASSERT_EQ(all.size(), 1u);
        if (c.sent == Msg::StaffResolveReport) {
            tln::proto::StaffResolveReport r;
            ASSERT_TRUE(tln::proto::decode_staff_resolve_report(all[0], r));
            EXPECT_EQ(r.report, 4u);
            // The action uses the same numbers as a report's status: 1 for actioned, 2 for
            // dismissed.
            EXPECT_EQ(r.action, c.x == actioned_x ? 1 : 2);
        } else if (c.sent == Msg::StaffFindAccount) {
            std::string q;
            ASSERT_TRUE(tln::proto::decode_staff_find_account(all[0], q));
            // The search goes by the reference, not by the name Vex, and the same text is left in
            // the search field.
            EXPECT_EQ(q, "#1234");
            EXPECT_EQ(app.ui->staff_find_text, "#1234");
            EXPECT_FALSE(app.session.account_card.has_value());
        } else {
            uint32_t match = 0;
            ASSERT_TRUE(tln::proto::decode_staff_request_replay(all[0], match));
            EXPECT_EQ(match, 77u);
            EXPECT_EQ(app.ui->staff_selected_match, 77u);
            EXPECT_TRUE(app.session.replay_active);
        }
    }
}

// A resolve changes the list, so it is fetched again. The jump to Recordings keeps
// staff_reports_requested set, unlike a click on a tab button, which clears it.
TEST_F(Reports, AResolveAsksForTheListAgainAndAJumpToRecordingsDoesNot)
{
    app.ui->staff_selected_report = 4;
    show({report(4, 0, 77)});
    // Discards the visit's first request; sent_list wants exactly one and would otherwise see two
    // after the resolve.
    take(Msg::StaffListReports);
    press(actioned_x, resolve_y);
    step(2);
    EXPECT_TRUE(sent_list(true));
    press(watch_x, buttons_y);
    step(2);
    EXPECT_EQ(app.ui->staff_tab, tln::staff_tab_recordings);
    EXPECT_TRUE(app.ui->staff_reports_requested) << "the recordings list is not asked for";
}

// The selection must not be taken for a row number. Report 4 is in row 1 of the first list; once
// it is gone, row 1 holds report 5, which must not appear selected.
TEST_F(Reports, ARowClickSelectsAndASelectedReportThatVanishesLeavesNothingSelected)
{
    show({report(3), report(4), report(5)});
    press(300, row_y(1));
    EXPECT_EQ(app.ui->staff_selected_report, 4u);
    EXPECT_TRUE(drawn_in(tln::staff::good, 628, 286, 916, 304)) << "\"Open\" in green";
    // Resolved while open-only is set: the new list leaves it out.
    show({report(3), report(5)});
    EXPECT_FALSE(drawn_in(tln::staff::good, 628, 286, 916, 304));
    EXPECT_TRUE(drawn_in(tln::staff::grey, 538, 218, 916, 238)) << "Pick a report.";
    link.received.clear();
    // The id 4 is still stored at this point, so the click has to find the report in the list
    // before anything is sent.
    press(actioned_x, resolve_y);
    EXPECT_TRUE(take(Msg::StaffResolveReport).empty());
    // It comes back with a later list: selected again.
    show({report(4)});
    EXPECT_TRUE(drawn_in(tln::staff::good, 628, 286, 916, 304));
}

// A report's row is both its lines: a click on either, anywhere along it,
// opens that report.
TEST_F(Reports, EitherLineOfARowOpensItsReport)
{
    show({report(3), report(4), report(5)});
    // Row tops are at 185, 219 and 253. Offsets 4 to 9 fall on a row's first line, 25 and 28 on
    // its second, and x goes from 120 to 470 in a list that spans 108 to 528.
    const struct {
        int row;
        float x, dy; // from the row's top
    } cases[] = {{0, 200, 8}, {1, 200, 8}, {2, 450, 9}, {0, 300, 25}, {2, 120, 28}, {1, 470, 4}};
    for (const auto& c : cases) {
        // Pressed with the pointer resting there, and pressed in the frame
        // the pointer arrives.
        for (const bool arriving : {false, true}) {
            // No report here has id 0, so a click that misses cannot pass on the selection of the
            // round before.
            app.ui->staff_selected_report = 0;
            const float y = 185 + 34.0f * float(c.row) + c.dy;
            if (arriving)
                press_on_arrival(c.x, y);
            else
                press(c.x, y);
            EXPECT_EQ(app.ui->staff_selected_report, uint32_t(3 + c.row))
                << "row " << c.row << " at " << c.x << ", +" << c.dy
                << (arriving ? ", pressed as the pointer arrived" : "");
        }
    }
}

// For a player's report one search from 108 to 916 covers the list and the details together and
// must find none of the colour.
TEST_F(Reports, FiledByTheServerShowsInTheAttentionColourInRowAndDetails)
{
    app.ui->staff_selected_report = 6;
    show({report(6, 0, 0, "System")});
    EXPECT_TRUE(drawn_in(tln::staff::attention, 108, 185, 528, 219)) << "the row";
    EXPECT_TRUE(drawn_in(tln::staff::attention, 628, 246, 916, 264)) << "Reported by";
    app.ui->staff_selected_report = 7;
    show({report(7)});
    EXPECT_FALSE(drawn_in(tln::staff::attention, 108, 185, 916, 264));
}

// The help text is where the panel says why the button is off. A recording of 0 means none was
// kept; with 9 the button works and has no help.
TEST_F(Reports, WatchingAMatchNotKeptIsOffWithItsReason)
{
    app.ui->staff_selected_report = 4;
    show({report(4)});
    EXPECT_EQ(help_at(watch_x, buttons_y), "The match was not recorded, or is no longer kept.");
    show({report(4, 0, 9)});
    EXPECT_EQ(help_at(watch_x, buttons_y), "");
}

// The notes run through the control bytes 1 to 31, and half the times are the largest 64-bit
// value. The frames have to finish and a click still has to find its row: ids start at 1, so row 2
// is report 3.
TEST_F(Reports, AFullHostileListDrawsAndSelects)
{
    std::vector<ReportEntry> list;
    for (uint32_t i = 0; i < 500; ++i) {
        ReportEntry r = report(i + 1, uint8_t(i % 3), i);
        r.note = std::string(200, char(1 + i % 31));
        r.reporter = std::string(64, '\x7f');
        r.time = i % 2 ? UINT64_MAX : 0;
        list.push_back(r);
    }
    show(list);
    press(300, row_y(2));
    EXPECT_EQ(app.ui->staff_selected_report, 3u);
}

} // namespace
