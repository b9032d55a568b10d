// The window openers and the page commands on a bare application: what each
// leaves in the menu state and which screen it goes to. No GUI frame, so
// nothing is drawn and the quit question stays asked.
#include <gtest/gtest.h>

#include "client/app.h"
#include "ui/menus/furniture.h"
#include "ui/menus/windows.h"

namespace {

TEST(OpenOptions, CopiesTheLiveSettingsAndKeepsThePageAndTabOnlyWhenBelowZero)
{
    // The tab goes to the page the window opens on: the system page's for
    // page 0, the controls page's otherwise; the other page keeps its own.
    struct Case {
        int page, tab;
        int want_page, want_system_tab, want_controls_tab;
    } cases[] = {
        {-1, -1, 2, 3, 2}, // last used
        {1, 0, 1, 3, 0},   // how to play: the key bindings
        {0, -1, 0, 3, 2},
        {-1, 1, 2, 3, 1},
        {0, 0, 0, 0, 2},
        {0, 5, 0, 5, 2}, // Fidelity
    };
    for (const Case& c : cases) {
        tln::App app;
        tln::UiState& u = *app.ui;
        u.options_page = 2;
        u.options_system_tab = 3;
        u.options_controls_tab = 2;
        u.key_capture = 5;
        u.pad_capture = 6;
        u.options_clicks = 7;
        app.settings.show_fps = true;
        u.options_settings.show_fps = false; // a change not confirmed
        tln::open_options(app, c.page, c.tab);
        SCOPED_TRACE(testing::Message() << c.page << ", " << c.tab);
        EXPECT_TRUE(u.options_open);
        EXPECT_EQ(u.options_page, c.want_page);
        EXPECT_EQ(u.options_system_tab, c.want_system_tab);
        EXPECT_EQ(u.options_controls_tab, c.want_controls_tab);
        EXPECT_EQ(u.key_capture, -1);
        EXPECT_EQ(u.pad_capture, -1);
        EXPECT_EQ(u.options_clicks, 0);
        EXPECT_TRUE(u.options_settings.show_fps);
    }
}

TEST(OpenOptions, OpeningAgainDropsTheUnconfirmedChanges)
{
    tln::App app;
    app.settings.max_fps = 144;
    tln::open_options(app, 0, 0);
    app.ui->options_settings.max_fps = 30;
    tln::open_options(app, -1, -1);
    EXPECT_EQ(app.ui->options_settings.max_fps, 144);
}

TEST(SocialBadge, CountsRequestsWaitingAndUnreadMailAndNothingBeforeTheListsCome)
{
    tln::Session session;
    EXPECT_EQ(tln::social_badge_count(session), 0);
    session.friends.emplace();
    for (uint8_t state : {0, 1, 2, 1, 3}) {
        tln::FriendEntry e;
        e.state = state;
        session.friends->entries.push_back(e);
    }
    EXPECT_EQ(tln::social_badge_count(session), 2);
    session.mail.emplace();
    for (bool read : {true, false, false}) {
        tln::MailItem m;
        m.read = read;
        session.mail->items.push_back(m);
    }
    EXPECT_EQ(tln::social_badge_count(session), 4);
}

TEST(PageCommand, ShopsAndRecordingsKeepTheScreenToReturnTo)
{
    struct Case {
        int command;
        tln::Screen from;
        tln::Screen want_screen;
        int want_kind; // -1: left alone
        tln::Screen want_back;
    } cases[] = {
        {1, tln::Screen::lobby, tln::Screen::shop, 1, tln::Screen::lobby},
        {2, tln::Screen::channels, tln::Screen::shop, 0, tln::Screen::channels},
        {3, tln::Screen::room, tln::Screen::shop, 3, tln::Screen::room},
        {4, tln::Screen::lobby, tln::Screen::shop, 2, tln::Screen::lobby},
        // From the shop itself, and from the recordings page, the earlier
        // return screen stays.
        {2, tln::Screen::shop, tln::Screen::shop, 0, tln::Screen::room},
        {4, tln::Screen::recordings, tln::Screen::shop, 2, tln::Screen::room},
        {5, tln::Screen::lobby, tln::Screen::recordings, -1, tln::Screen::lobby},
        {5, tln::Screen::shop, tln::Screen::recordings, -1, tln::Screen::room},
    };
    for (const Case& c : cases) {
        tln::App app;
        tln::UiState& u = *app.ui;
        app.screen = c.from;
        u.back_screen = tln::Screen::room;
        u.shop_kind = 4;
        u.shop_card = 7;
        u.inventory_card = 8;
        u.server_recordings_asked = true;
        tln::page_command(app, c.command);
        SCOPED_TRACE(testing::Message() << "command " << c.command);
        EXPECT_EQ(app.screen, c.want_screen);
        EXPECT_EQ(u.back_screen, c.want_back);
        if (c.want_kind >= 0) {
            EXPECT_EQ(u.shop_kind, c.want_kind);
            EXPECT_EQ(u.shop_card, -1);
            EXPECT_EQ(u.inventory_card, -1);
        } else {
            EXPECT_FALSE(u.server_recordings_asked);
        }
    }
}

TEST(PageCommand, ClansOptionsAndQuitRaiseTheirWindowsAndOtherNumbersDoNothing)
{
    tln::App app;
    tln::UiState& u = *app.ui;
    app.screen = tln::Screen::lobby;
    u.clan_selected_member = "Vex";
    u.clan_notice_editing = true;
    u.clans_browsed = 50.0;
    tln::page_command(app, tln::page_clans);
    EXPECT_TRUE(u.clans_open);
    EXPECT_TRUE(u.clan_selected_member.empty());
    EXPECT_FALSE(u.clan_notice_editing);
    EXPECT_EQ(u.clans_browsed, -100.0);

    u.options_page = 1;
    tln::page_command(app, tln::page_options);
    EXPECT_TRUE(u.options_open);
    EXPECT_EQ(u.options_page, 1);

    for (int nothing : {0, 9, -1, 1000}) {
        tln::page_command(app, nothing);
        EXPECT_EQ(app.screen, tln::Screen::lobby);
        EXPECT_FALSE(u.quit_confirm_open);
    }
    tln::page_command(app, tln::page_quit);
    EXPECT_TRUE(u.quit_confirm_open);
    EXPECT_FALSE(app.quit);
}

TEST(PageLayout, AMissingLayoutOrOneAskedBeforeTheDataIsOpenIsEmptyAndTheSameHolder)
{
    // The cache lives for the whole test program: a name no other test asks
    // for, as the pages' own may have been loaded by then.
    tln::App app;
    const tln::ui::PageHolder& first = tln::page_layout(app, "PageAskedEarly");
    EXPECT_FALSE(first.has_value());
    EXPECT_EQ(&tln::page_layout(app, "PageAskedEarly"), &first);
    EXPECT_NE(&tln::page_layout(app, "PageServer"), &first);
}

} // namespace
