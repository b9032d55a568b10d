// Switching screens with its log line and toast sink, the
// flags the overlay order clears, the picture size and the settings rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "client/app.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "gui/notifications.h"
#include "ui/kit/space.h"
#include "ui/kit/toasts.h"
#include "ui/kit/timers.h"

namespace {

// Keeps the text of each log line while it lives, leaving out the number passed with it. The sink
// is one for the whole process and its lambda holds this object, so the destructor must take it
// away. Tests declare it before the App, which makes it outlive the App and catch what its
// destructor logs.
struct LogLines {
    std::mutex mutex;
    std::vector<std::string> lines;
    LogLines()
    {
        eng::set_log_sink([this](int, const std::string& text) {
            // Lines may come from more than one thread, so the vector grows only under the lock.
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(text);
        });
    }
    ~LogLines() { eng::set_log_sink(nullptr); }
};

TEST(Screens, GoLogsTheSwitchAndStampsTheEntryTime)
{
    LogLines log;
    tln::App app;
    app.frame_time = 12.5;
    app.go(tln::Screen::servers);
    EXPECT_EQ(app.screen, tln::Screen::servers);
    EXPECT_EQ(app.screen_entered, 12.5);
    // The clock moves on so that a second stamp would show: a repeated switch has to leave 12.5
    // and not 20.0.
    app.frame_time = 20.0;
    app.go(tln::Screen::servers); // already there: nothing
    EXPECT_EQ(app.screen_entered, 12.5);
    app.go(tln::Screen::recordings);
    // The whole list is compared, so three calls of go() giving just two lines also proves that
    // the repeated one logs nothing.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Screen: boot -> servers",
                                                   "Screen: servers -> recordings"}));
}

TEST(Screens, SwitchingToAScreenReplaysItsEntranceEffects)
{
    tln::App app;
    tln::ui::set_time(50.0);
    // The first call under a name starts its fade at the current time. Both begin at 50.0 and last
    // one second, so at 60.0 they have long reached 1.0.
    tln::ui::fade_progress("lobby.panel", 1.0f);
    tln::ui::fade_progress("room.list", 1.0f);
    tln::ui::set_time(60.0);
    ASSERT_EQ(tln::ui::fade_progress("lobby.panel", 1.0f), 1.0f);
    app.go(tln::Screen::lobby);
    // The time is still 60.0, so 0.0 can only come from a fade started anew. The room's fade keeps
    // its 1.0, since the switch drops only the timers of the screen being entered.
    EXPECT_EQ(tln::ui::fade_progress("lobby.panel", 1.0f), 0.0f);
    EXPECT_EQ(tln::ui::fade_progress("room.list", 1.0f), 1.0f);
    tln::ui::forget_timers("");
}

TEST(Screens, ToastsBecomeLobbyNoticeLinesOnlyOnTheChannelsAndLobbyScreens)
{
    tln::App app;
    app.frame_time = 3.0;
    app.go(tln::Screen::lobby);
    tln::ui::toast(3, "Room %d is full", 7);
    ASSERT_EQ(app.session.lobby_chat.size(), 1u);
    const tln::proto::ChatLine& line = app.session.lobby_chat.back().line;
    EXPECT_EQ(line.scope, 5);
    EXPECT_EQ(line.team, 2);
    EXPECT_EQ(line.sender, "");
    EXPECT_EQ(line.text, "Room 7 is full");
    EXPECT_EQ(line.role, 0);
    EXPECT_EQ(app.session.lobby_chat.back().time, 3.0);

    app.go(tln::Screen::shop);
    // Counted after the switch, because a switch clears the notifications. The old count is then
    // also the index of the next one added.
    int notes = TlnGui::GetNotificationCount();
    tln::ui::toast(0, "%s", "bought");
    EXPECT_EQ(app.session.lobby_chat.size(), 1u);
    // Elsewhere a toast is a GUI notification.
    ASSERT_EQ(TlnGui::GetNotificationCount(), notes + 1);
    const TlnGui::Notification* note = TlnGui::GetNotification(notes);
    EXPECT_STREQ(note->text, "bought");
    EXPECT_EQ(note->kind, TlnGui::NotificationInfo);
    EXPECT_EQ(note->duration, 4000.0f);
    app.go(tln::Screen::channels);
    tln::ui::toast(1, "%s", "entered");
    // One line from the lobby and one from here; the shop's toast in between added none.
    EXPECT_EQ(app.session.lobby_chat.size(), 2u);
    EXPECT_EQ(TlnGui::GetNotificationCount(), 0); // cleared by the switch
}

TEST(Overlays, SocialWindowsAndTheirFlagsLiveOnlyOnTheirScreens)
{
    tln::App app;
    app.ui->id_card_open = true;
    app.ui->room_invite_open = true;
    // The screen is set directly and not through go(), so a flag that falls is cleared by
    // draw_screen() itself. The room keeps both windows, the lobby closes the invitation, and the
    // match closes the card too.
    app.screen = tln::Screen::room;
    app.draw_screen();
    EXPECT_TRUE(app.ui->id_card_open);
    EXPECT_TRUE(app.ui->room_invite_open);
    app.screen = tln::Screen::lobby;
    app.draw_screen();
    EXPECT_TRUE(app.ui->id_card_open);
    EXPECT_FALSE(app.ui->room_invite_open);
    app.screen = tln::Screen::match;
    app.draw_screen();
    EXPECT_FALSE(app.ui->id_card_open);
}

// One row: the window, the "--picture" size and bars option, then the picture size expected and
// the part of the window it should fill.
struct PictureCase {
    int window_w, window_h;
    int picture_w, picture_h;
    bool bars;
    int expect_w, expect_h;
    tln::ui::Rect area;
};

TEST(PictureSize, PictureOptionIsClampedAndLetterboxedWithBars)
{
    // Width is held to 320..8192 and height to at least 200, each on its own: 4000x100 becomes
    // 4000x200. With bars the picture keeps its shape: 1600x900 across 1920 is 1080 high, leaving
    // 120 of 1200, so 60 above. 800x600 at 900 high is 1200 wide, leaving 400 of 1600, so 200 on
    // the left. Without bars the area is the whole window, and 0x0 takes the window's own size.
    const PictureCase cases[] = {
        {1920, 1080, 4000, 100, false, 4000, 200, {0, 0, 1920, 1080}},
        {1920, 1080, 100, 100, false, 320, 200, {0, 0, 1920, 1080}},
        {1920, 1080, 9000, 900, false, 8192, 900, {0, 0, 1920, 1080}},
        {1920, 1200, 1600, 900, true, 1600, 900, {0, 60, 1920, 1080}},
        {1920, 1200, 1600, 900, false, 1600, 900, {0, 0, 1920, 1200}},
        {1600, 900, 800, 600, true, 800, 600, {200, 0, 1200, 900}},
        {1280, 720, 0, 0, true, 1280, 720, {0, 0, 1280, 720}},
    };
    for (const PictureCase& c : cases) {
        tln::App app;
        app.window.width = c.window_w;
        app.window.height = c.window_h;
        app.options.picture_width = c.picture_w;
        app.options.picture_height = c.picture_h;
        app.options.bars = c.bars;
        app.settings.scaling = 1; // bars in the settings: only "--picture" decides here
        app.update_picture_size();
        SCOPED_TRACE(testing::Message() << c.picture_w << "x" << c.picture_h << " bars " << c.bars);
        EXPECT_EQ(app.picture_width, c.expect_w);
        EXPECT_EQ(app.picture_height, c.expect_h);
        // The area belongs to tln::ui and not to the App, so it is read only after the update that
        // sets it.
        tln::ui::Rect a = tln::ui::area();
        EXPECT_EQ(a.x, c.area.x);
        EXPECT_EQ(a.y, c.area.y);
        EXPECT_EQ(a.width, c.area.width);
        EXPECT_EQ(a.height, c.area.height);
    }
}

TEST(PictureSize, FullscreenSizeAppliesOnlyInTheWholeScreenMode)
{
    tln::App app;
    app.window.width = 1920;
    app.window.height = 1080;
    app.settings.full_width = 1280;
    app.settings.full_height = 1024;
    app.settings.scaling = 1;
    app.update_picture_size();
    EXPECT_EQ(app.picture_width, 1920);
    EXPECT_EQ(tln::ui::area().width, 1920);
    app.window.fullscreen = 1;
    app.update_picture_size();
    EXPECT_EQ(app.picture_width, 1280);
    EXPECT_EQ(app.picture_height, 1024);
    EXPECT_EQ(tln::ui::area().width, 1350); // 1280/1024 of 1080, floored
    // Half of the 570 pixels left over beside the picture: (1920 - 1350) / 2.
    EXPECT_EQ(tln::ui::area().x, 285);
}

TEST(SaveSettings, TestModeWritesOnlyWhenASettingsFileWasNamed)
{
    engtest::TempFolder tmp("save");
    std::string path = tmp.path + "/settings.cfg";
    tln::Settings::set_path(path);
    {
        tln::App app;
        app.test_mode = true;
        app.save_settings();
        EXPECT_FALSE(eng::fs::read_text(path));
        app.options.settings_file_given = true;
        app.settings.width = 1234;
        app.save_settings();
        // Stops the test here when there is no file, as the next line dereferences the result.
        ASSERT_TRUE(eng::fs::read_text(path));
        EXPECT_NE(eng::fs::read_text(path)->find("1234"), std::string::npos);
    }
    {
        tln::App app; // outside test mode it always writes
        app.settings.width = 1111;
        app.save_settings();
        EXPECT_NE(eng::fs::read_text(path)->find("1111"), std::string::npos);
    }
    {
        LogLines log;
        // A folder in the file's place cannot be written over.
        std::string blocked = tmp.path + "/blocked.cfg";
        std::error_code ec;
        // The inner folder keeps the blocked one from being empty, so it can't simply be replaced
        // by a rename either.
        std::filesystem::create_directories(blocked + "/inside", ec);
        tln::Settings::set_path(blocked);
        tln::App app;
        app.save_settings();
        EXPECT_EQ(log.lines, (std::vector<std::string>{"Could not write " + blocked}));
    }
    // The path is shared by the whole process and must not go on pointing into this test's folder.
    tln::Settings::set_path("");
}

} // namespace
