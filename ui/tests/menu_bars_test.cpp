// The texts of the status bar across the foot of the UI pages and of the
// top plate's profile; the common bar of the lobby pages on the fixture's
// "pagecommon", clicked through the GUI.
#include <gtest/gtest.h>

#include "client/session/session.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/tests/temp_folder.h"
#include "ui/kit/classic/space.h"
#include "ui/menus/furniture.h"
#include "ui/tests/bare_menu_rig.h"

namespace {

// Checks display strings built straight from a session or plain numbers, then drives the bar
// through real ImGui frames. The string tests need no GUI: they fill in a Session and compare what
// the formatting functions return. The GUI tests share one fixture, which opens the data set,
// draws a page holding only the bar, and plays a mouse click over several frames while collecting
// the command. Buttons that give no command are checked through the open flags in the
// application's UI state instead.
TEST(StatusBar, NamesTheServerOrTheGameAndShowsThePingOnlyWhileJoined)
{
    struct Case {
        const char* server;
        uint8_t state;
        bool show_fps;
        const char* text;
        const char* left;
        const char* right;
    } cases[] = {
        {"", 0, false, "", "Tessaline", ""},
        {"", 0, false, "New soldier", "Tessaline  \xc2\xb7  New soldier", ""},
        {"Harbour", 0, false, "New soldier", "Harbour  \xc2\xb7  New soldier", ""},
        // Joined with no measurement yet: the ping reads 0.
        {"Harbour", 3, false, "", "Harbour", "Ping 0 ms   "},
        {"Harbour", 2, true, "", "Harbour", "60 FPS   llvmpipe"}, // connected, not joined
        {"Harbour", 3, true, "", "Harbour", "Ping 0 ms   60 FPS   llvmpipe"},
        // Outside texts stay text.
        {"%s%n", 3, false, "%n", "%s%n  \xc2\xb7  %n", "Ping 0 ms   "},
    };
    for (const Case& c : cases) {
        tln::Session s;
        s.server_name = c.server;
        s.state = c.state;
        // The frame rate is rounded, not cut off: 59.6 has to read as 60 FPS.
        const tln::StatusBarTexts texts =
            tln::status_bar_texts(s, c.show_fps, 59.6f, "llvmpipe", c.text);
        EXPECT_EQ(texts.left, c.left);
        EXPECT_EQ(texts.right, c.right) << c.left;
    }
}

TEST(TopPlate, CountsNoDeathsAsOneAndSaysTodaysLimitOnlyWhenSignedIn)
{
    EXPECT_EQ(tln::plate_record_text(7, 0, 3, 1), "K/D 7.00   W 3  L 1");
    EXPECT_EQ(tln::plate_record_text(7, 2, 0, 0), "K/D 3.50   W 0  L 0");
    // The largest 32-bit count has to print in full; formatted as a signed number it would read
    // -1.
    EXPECT_EQ(tln::plate_record_text(0, 0, 4294967295u, 0), "K/D 0.00   W 4294967295  L 0");

    tln::Session s;
    s.xp_levels_left = 12;
    EXPECT_EQ(tln::plate_limit_text(s), "");
    s.signed_in = true;
    EXPECT_EQ(tln::plate_limit_text(s), "12 levels left today");
    // Twelve levels are still left in the session here, so the reached flag wins over the count.
    s.xp_limit_reached = true;
    EXPECT_EQ(tln::plate_limit_text(s), "XP limit reached today");
}

struct CommonBar : menutest::BareMenuRig {
    engtest::TempFolder folder{"common_bar"};
    int command = 0;
    int selected = -1;

    void SetUp() override
    {
        // The rig comes first, as the data root is set on its app. A failed ASSERT in SetUp keeps
        // the test body from running.
        BareMenuRig::SetUp();
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder.path));
        ASSERT_TRUE(app.data.set_root(folder.path));
        app.loaded = true;
    }
    void draw()
    {
        if (tln::ui::begin_classic_page("##bar_page")) {
            const int pressed = tln::draw_common_bar(app, selected);
            // A press is reported in one frame of the several a click takes, so a later frame's 0
            // must not wipe it out.
            if (pressed != 0) command = pressed;
        }
        // Called whether or not the page began, so it stays outside the if.
        tln::ui::end_classic_page();
    }
    // A click at a classic point; the command the bar gave over it.
    int click_at(float x, float y)
    {
        command = 0;
        const auto bar = [&] { draw(); };
        settle(bar);
        const ImVec2 at = tln::ui::classic_to_screen(x, y);
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(at.x, at.y);
        // The pointer rests on the spot before the button goes down, and press and release each
        // get a frame of their own, so ImGui sees a hover, then a press, then a release.
        frame(bar);
        frame(bar);
        io.AddMouseButtonEvent(0, true);
        frame(bar);
        io.AddMouseButtonEvent(0, false);
        frame(bar);
        frame(bar);
        return command;
    }
};

TEST_F(CommonBar, EachTabGivesItsCommandAndTheClansPlateSix)
{
    // The fixture's tabs 0 to 6 stand 70 units apart from 340.
    const int want[] = {1, 2, 3, 4, 0, 5, 7};
    // Clicks land 34 units inside each tab, from x 374 for tab 0 to 794 for tab 6. Tab 4 is the
    // one that gives no command.
    for (int tab = 0; tab < 7; ++tab)
        EXPECT_EQ(click_at(374.0f + 70.0f * float(tab), 42), want[tab]) << "tab " << tab;
    EXPECT_EQ(click_at(886, 44), 6);
    EXPECT_EQ(click_at(600, 300), 0); // nothing there
    // The tab of the page shown still gives its command.
    selected = 1;
    EXPECT_EQ(click_at(444, 42), 2);
}

TEST_F(CommonBar, RewardsFriendsAndStaffAnswerOnlyWhileJoinedAndMoveUpForStaff)
{
    struct Case {
        bool joined, staff;
        float y;
        bool rewards, friends, staff_panel;
    } cases[] = {
        {false, false, 30, false, false, false},
        {false, false, 56, false, false, false},
        {true, false, 30, true, false, false},
        {true, false, 56, false, true, false},
        {true, true, 26, true, false, false},
        {true, true, 44, false, true, false},
        {true, true, 62, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.joined << c.staff << " y " << c.y);
        app.session.state = c.joined ? 3 : 0;
        app.session.profile.role = c.staff ? 1 : 0;
        // The app lives through all the rows, so a window opened by one row would still count as
        // open in the next.
        app.ui->rewards_open = app.ui->friends_open = app.ui->staff_open = false;
        EXPECT_EQ(click_at(296, c.y), 0);
        EXPECT_EQ(app.ui->rewards_open, c.rewards);
        EXPECT_EQ(app.ui->friends_open, c.friends);
        EXPECT_EQ(app.ui->staff_open, c.staff_panel);
    }
}

} // namespace
