// The staff panel on a joined session: the tabs the roles show, their
// widths and clicks, the fall-back of a tab that lost its right, the title,
// the one confirmation time of the two-click buttons and wrapped text.
#include <cmath>
#include <string>
#include <vector>

#include "ui/kit/classic/modals.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/tests/staff_rig.h"

namespace {

using menutest::StaffRig;
using tln::proto::Msg;

// Drives the staff panel with simulated clicks and calls its plain helpers directly for tabs,
// title, confirmation and line breaking. give writes a set of roles into the session, the
// fixture's draw callback paints the panel frame by frame, and the checks read the menu state, the
// colours drawn and the messages received. The panel works out its tabs while it draws, so rights
// must be given before the frames that rely on them. The two-click buttons have a fixture of their
// own, and the wrapping tests need no session.
struct Roles {
    uint8_t level, server_role, profile_global, own_global;
    bool channels, games;
};

// Overwrites all six values, so cases can share one session with no right left over from the case
// before. The global role sits both in the profile and in the session itself, and the cases fill
// one, the other or both.
void give(tln::Session& s, const Roles& r)
{
    s.profile.role = r.level;
    s.profile.server_role = r.server_role;
    s.profile.global_role = r.profile_global;
    s.global_role = r.own_global;
    s.staff_here = r.channels;
    s.games_flag = r.games ? 1 : 0;
}

// Opens the panel but sets no role here: a test calls give before its first step, because a staff
// level of 0 closes the panel as soon as it draws.
struct Panel : StaffRig {
    void SetUp() override
    {
        StaffRig::SetUp();
        draw = [this] { tln::staff_panel(app); };
        app.ui->staff_open = true;
    }
    // The middle of the k-th shown tab's button.
    static float tab_middle(size_t k, size_t shown)
    {
        // Tabs start at x 106 and repeat every w units, the last 4 of which are a gap. With three
        // tabs w is 102, so tab 1 has its middle at 106 + 102 + 49 = 257.
        const float w = tln::staff_tab_width(shown);
        return 106 + w * float(k) + (w - 4) / 2;
    }
};

TEST_F(Panel, TheRolesChooseTheTabsTheirWidthAndTheTitle)
{
    struct Case {
        const char* what;
        Roles roles;
        // Tab numbers in the order shown from left to right, which is not number order: with every
        // right, 6 and 8 stand before 3.
        std::vector<int> tabs;
        // Nine tabs of 102 would need 918 units, so they share 812 instead. The other cases show
        // seven at most, and 7 * 102 = 714 leaves the width at 102.
        float width;
        const char* title;
    };
    const std::vector<Case> cases = {
        {"a moderator of this server",
         {1, 1, 0, 0, false, false},
         {0, 1, 2},
         102,
         "STAFF  -  Moderator"},
        {"every right",
         {4, 4, 2, 0, true, true},
         {0, 1, 2, 6, 8, 3, 4, 5, 7},
         812.0f / 9, // about 90.2
         "STAFF  -  Owner, Tessaline Game Master"},
        {"the service's own role only",
         {1, 0, 0, 1, false, false},
         {0, 1, 2, 7},
         102,
         "STAFF  -  Player, Tessaline Moderator"},
        {"the larger of the two global roles",
         {3, 0, 1, 3, false, false},
         {0, 1, 2, 3, 4, 5, 7},
         102,
         "STAFF  -  Player, Tessaline Admin"},
        {"channel editing granted",
         {1, 1, 0, 0, true, false},
         {0, 1, 2, 6},
         102,
         "STAFF  -  Moderator"},
        {"game types granted", {1, 1, 0, 0, false, true}, {0, 1, 2, 8}, 102, "STAFF  -  Moderator"},
        {"a game master: the shop",
         {2, 2, 0, 0, false, false},
         {0, 1, 2, 5},
         102,
         "STAFF  -  Game Master"},
        {"a server role past Owner",
         {1, 9, 0, 0, false, false},
         {0, 1, 2},
         102,
         "STAFF  -  Player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        give(app.session, c.roles);
        EXPECT_EQ(tln::staff_tabs_shown(app.session), c.tabs);
        EXPECT_FLOAT_EQ(tln::staff_tab_width(c.tabs.size()), c.width);
        EXPECT_EQ(tln::staff_title(app.session), c.title);
    }
}

TEST_F(Panel, EachTabButtonMakesItsTabCurrentWithTheBarUnderIt)
{
    give(app.session, {4, 4, 2, 0, true, true});
    const std::vector<int> tabs = tln::staff_tabs_shown(app.session);
    // The click positions and the bar's place below are worked out for nine tabs, so another count
    // ends the test here.
    ASSERT_EQ(tabs.size(), 9u);
    step(20);
    const float w = tln::staff_tab_width(9);
    for (size_t k = 0; k < tabs.size(); ++k) {
        SCOPED_TRACE(k);
        // Filled with stale values before each click: a tab that does not load leaves the 5 and
        // the text behind. Without this, an earlier load would still read as zero and empty.
        app.ui->staff_games_loaded = app.ui->staff_motd_loaded = true;
        app.ui->staff_games.modes_off = 5;
        app.ui->staff_motd_text = "stale";
        press(tab_middle(k, 9), 129);
        EXPECT_EQ(app.ui->staff_tab, tabs[k]);
        const float x = 106 + w * float(k);
        EXPECT_TRUE(drawn_in(tln::staff::good, x - 2, 142, x + w - 2, 144));
        // The neighbour's span must be free of the colour, or a bar drawn under several tabs would
        // pass. The strips leave 4 units between them, so the bar's own edge is not counted
        // against the neighbour.
        EXPECT_FALSE(drawn_in(tln::staff::good, x + w + 2, 142, x + 2 * w - 4, 144));
        // Only the tabs that load on each visit load again: the server's
        // copies (no game type off, no message) replace the stale ones.
        EXPECT_EQ(app.ui->staff_games.modes_off == 0, tabs[k] == tln::staff_tab_games);
        EXPECT_EQ(app.ui->staff_motd_text.empty(), tabs[k] == tln::staff_tab_channels);
    }
}

// staff_reports_requested records that this visit has asked for the list. A click on another tab
// clears it, so coming back asks afresh; a click on the current tab must keep it, or repeated
// clicks would send repeated requests.
TEST_F(Panel, ClickingTheCurrentTabChangesNothing)
{
    give(app.session, {1, 1, 0, 0, false, false});
    step(20);
    // take also removes what it returns, so the empty result further down speaks of the click
    // alone.
    ASSERT_EQ(take(Msg::StaffListReports).size(), 1u);
    press(tab_middle(0, 3), 129);
    EXPECT_EQ(app.ui->staff_tab, 0);
    EXPECT_TRUE(app.ui->staff_reports_requested);
    EXPECT_TRUE(take(Msg::StaffListReports).empty());
    press(tab_middle(1, 3), 129);
    EXPECT_EQ(app.ui->staff_tab, tln::staff_tab_accounts);
    EXPECT_FALSE(app.ui->staff_reports_requested);
}

// The single step after the flag drops matters: the fall-back and the first drawing of Reports
// have to share one frame, with none in between that shows a tab without its right.
TEST_F(Panel, ATabThatLostItsRightFallsBackToReportsInTheSameFrame)
{
    give(app.session, {1, 1, 0, 0, false, true});
    app.ui->staff_tab = tln::staff_tab_games;
    step(20);
    link.received.clear();
    app.session.games_flag = 0; // the server withdrew game-type choice
    step();
    EXPECT_EQ(app.ui->staff_tab, tln::staff_tab_reports);
    // The Reports tab drew in that frame: its list was asked for.
    EXPECT_EQ(take(Msg::StaffListReports).size(), 1u);
}

// The staff level decides whether the panel stays open; a server role of 1 does not hold it at
// level 0. It closes before a tab is drawn, so no list request goes out.
TEST_F(Panel, WithoutAStaffLevelOrAfterItsCloseButtonThePanelCloses)
{
    give(app.session, {0, 1, 0, 0, false, false});
    step();
    EXPECT_FALSE(app.ui->staff_open);
    EXPECT_TRUE(take(Msg::StaffListReports).empty());

    give(app.session, {1, 1, 0, 0, false, false});
    app.ui->staff_open = true;
    app.ui->staff_tab = tln::staff_tab_recordings;
    step(20);
    press(932 - 13, 84 + 12); // the close button
    EXPECT_FALSE(app.ui->staff_open);
    // Closing keeps the tab for the next opening.
    EXPECT_EQ(app.ui->staff_tab, tln::staff_tab_recordings);
}

// At 2.999 seconds a second click acts, at 3.0 it arms again. A present time one second before the
// arming, the -1.0 case, gives a negative difference and counts as armed.
TEST(StaffConfirm, TheSecondClickCountsBelowThreeSeconds)
{
    struct Case {
        double after;
        bool armed;
    } const cases[] = {{0.0, true},  {2.9, true},  {2.999, true},
                       {3.0, false}, {3.1, false}, {-1.0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(tln::staff_confirm_armed(100.0 + c.after, 100.0), c.armed) << c.after;
    // The time the menu state starts with arms nothing.
    EXPECT_FALSE(tln::staff_confirm_armed(0.0, tln::UiState{}.staff_confirm_time));
}

// Two buttons in one window, each counting how often it acted. The button call returns true in the
// frame it acts, so a button that fired in two frames for one click would count 2. The arming time
// is a single value in app.ui that both share.
struct Confirm : StaffRig {
    int done_a = 0, done_b = 0;
    void SetUp() override
    {
        StaffRig::SetUp();
        draw = [this] {
            bool open = true;
            if (!tln::ui::begin_classic_modal("Confirm", "T", &open, 100, 100, 600, 400)) return;
            done_a += tln::staff_confirm_button(app, 1, "Delete", "Sure?", true, nullptr, 120, 140,
                                                300, 170);
            done_b += tln::staff_confirm_button(app, 2, "Close the server", "Sure? Close it", true,
                                                nullptr, 120, 200, 300, 230);
            tln::ui::end_classic_modal();
        };
        step(20);
    }
};

TEST_F(Confirm, OneTimeArmsEveryButtonAndActingDisarmsThemAll)
{
    struct Case {
        const char* what;
        float first, second;
        double pause;
        int a, b; // what the second click did
    };
    // The buttons span 140 to 170 and 200 to 230, so these are their middles.
    const float a_y = 155, b_y = 215;
    const std::vector<Case> cases = {
        {"the same button within the time", a_y, a_y, 1.0, 1, 0},
        {"the same button late", a_y, a_y, 3.5, 0, 0},
        {"the other button within the time", a_y, b_y, 1.0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        done_a = done_b = 0;
        // Long enough ago to arm nothing, so each case starts disarmed.
        app.ui->staff_confirm_time = -10.0;
        press(200, c.first);
        EXPECT_EQ(done_a + done_b, 0) << "a first click only arms";
        EXPECT_TRUE(tln::staff_confirm_armed(app.frame_time, app.ui->staff_confirm_time));
        // The pause is made by moving the rig's clock, so the test does not wait.
        clock += c.pause;
        press(200, c.second);
        EXPECT_EQ(done_a, c.a);
        EXPECT_EQ(done_b, c.b);
        if (c.a + c.b) {
            // Acting puts the time back to -10, which disarms both buttons; otherwise the very
            // next click would act without a warning.
            EXPECT_EQ(app.ui->staff_confirm_time, -10.0);
        } else {
            // The late click armed again: the next one acts.
            press(200, c.second);
            EXPECT_EQ(done_a + done_b, 1);
        }
    }
}

// The expected cuts fit 6.5 units to a character: 65 units hold 10, and the 366 from 544 to 910
// hold 56, so 100 letters split into 56 and 44. The space at a break belongs to neither line. A
// width of 20 would hold 3, yet the line takes its minimum of 10.
TEST(WrappedText, LinesBreakAtSpacesAndStopAtTheirCount)
{
    struct Case {
        const char* what;
        std::string text;
        int max_lines;
        float left, right;
        std::vector<std::string> lines;
    };
    const std::string word100(100, 'x');
    std::string many;
    // Each round adds five characters, so the text ends at exactly 400, more than three lines of
    // 56 can hold.
    while (many.size() < 400)
        many += "word ";
    const std::vector<Case> cases = {
        {"nothing", "", 3, 0, 130, {}},
        {"fits", "short note", 3, 0, 130, {"short note"}},
        {"a space right at the width", "0123456789 abc", 3, 0, 65, {"0123456789", "abc"}},
        {"the last space before the width", "aaa bbb ccc ddd", 3, 0, 65, {"aaa bbb", "ccc ddd"}},
        {"a word longer than the line is cut",
         word100,
         3,
         544,
         910,
         {std::string(56, 'x'), std::string(44, 'x')}},
        {"at least ten characters a line", "abcdefghijklmnop", 3, 0, 20, {"abcdefghij", "klmnop"}},
        {"no lines asked for", "text", 0, 0, 130, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> got;
        // A wrapped line is a start and a length, not a copy, so the text has to be at hand to
        // read it.
        for (const tln::WrappedLine& l : tln::wrap_lines(c.text, c.max_lines, c.left, c.right))
            got.push_back(c.text.substr(l.start, l.length));
        EXPECT_EQ(got, c.lines);
    }
    // 400 characters in the three lines of the report's note.
    const std::vector<tln::WrappedLine> three = tln::wrap_lines(many, 3, 544, 910);
    ASSERT_EQ(three.size(), 3u);
    for (const tln::WrappedLine& l : three)
        EXPECT_LE(l.length, 56u);
}

TEST(WrappedText, AHugeTextStillGivesItsFewLines)
{
    // The two extremes: letters with no space to break at, and nothing but spaces.
    for (const char fill : {'a', ' '}) {
        const std::string text(100000, fill);
        const std::vector<tln::WrappedLine> lines = tln::wrap_lines(text, 3, 544, 910);
        ASSERT_EQ(lines.size(), 3u) << int(fill);
        for (const tln::WrappedLine& l : lines)
            EXPECT_LE(l.length, 56u);
    }
    // A rectangle of no number or of any size keeps the line to its bounds.
    EXPECT_EQ(tln::wrap_lines(std::string(50, 'a'), 1, 0, NAN).at(0).length, 10u);
    // The width that is not a number falls back to the minimum of ten; at the other end a line is
    // capped at 4096 characters.
    EXPECT_EQ(tln::wrap_lines(std::string(50000, 'a'), 1, 0, 1e30f).at(0).length, 4096u);
}

} // namespace
