// The loading and result pages on a real device, read back: the map's
// loading picture under its dark foot with the title and mode line in
// their colours, and the pay panel's lines each in its own colour, or the
// countdown alone when the match paid the player nothing; the loading page
// from its first frame after the room page, with nothing of the room left
// over it; a watched recording's loading view and bar. The shots are kept
// in the build folder.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "client/app.h"
#include "client/world/world.h"
#include "eng/files.h"
#include "eng/image.h"
#include "game/rules/modes.h"
#include "gui/motion.h"
#include "ui/kit/timers.h"
#include "ui/tests/app_pictures_rig.h"

namespace {

class MatchPagePictures : public uitest::AppPictures {
protected:
    double clock = 100.0;

    MatchPagePictures() : AppPictures("match-pictures") {}

    void SetUp() override
    {
        AppPictures::SetUp();
        if (HasFatalFailure()) return;
        app.session.own_id = 5;
    }
    void TearDown() override
    {
        app.world.reset();
        AppPictures::TearDown();
    }
    // The screen drawn with the clocks a second apart each frame, so that
    // slides and tweens have settled by the picture that is read.
    void shoot(const char* name, tln::Screen screen, eng::Image& out)
    {
        app.screen = tln::Screen::boot;
        app.frame_time = clock;
        app.go(screen);
        picture(name, [&] {
            app.frame_time = clock;
            tln::ui::set_time(clock);
            app.draw_screen();
            clock += 1.0;
        }, out);
    }
    // The brightest pixel of a UI rectangle: the test's display is the
    // 1600 x 900 UI space itself, a unit a pixel.
    static uint32_t brightest(const eng::Image& image, float l, float t, float r, float b)
    {
        return brightest_pixel(image, l, t, r, b) & 0xFFFFFFu;
    }
    static bool near(uint32_t a, uint32_t b, int within = 6)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a >> (8 * c) & 0xff) - int(b >> (8 * c) & 0xff)) > within) return false;
        return true;
    }
    static uint32_t rgb(int index) { return tln::ui::palette()[size_t(index)].packed() & 0xFFFFFFu; }
};

TEST_F(MatchPagePictures, ThePayPanelDrawsEachLineInItsColour)
{
    tln::proto::MatchOver over;
    tln::proto::RewardRow own;
    own.id = 5;
    own.xp = 120;
    own.sp = 45;
    own.ranked_up = 1;
    own.sp_pct = 150;
    own.bags = 2;
    own.levels_left = 3;
    over.rewards.push_back(own);
    app.session.match_over = over;
    eng::Image shot;
    shoot("result_pay.png", tln::Screen::result, shot);

    // The panel's left (x0) is 478 in the 1600-wide space, its lines start
    // at x = 648, the top line at 653.
    struct Line {
        const char* name;
        float l, t, r, b;
        int palette;
    };
    const Line lines[] = {
        {"XP", 648, 689, 760, 716, 11},
        {"SP", 798, 689, 900, 716, 10},
        {"PROMOTED!", 948, 689, 1090, 716, 19},
        {"extras", 648, 721, 900, 738, 10},
        {"levels left", 648, 741, 880, 756, 13},
        {"countdown", 496, 767, 680, 782, 13},
    };
    for (const Line& line : lines) {
        const uint32_t seen = brightest(shot, line.l, line.t, line.r, line.b);
        EXPECT_TRUE(near(seen, rgb(line.palette))) << line.name << ": " << std::hex << seen;
    }
}

TEST_F(MatchPagePictures, AMatchThatPaidNothingShowsTheCountdownAlone)
{
    tln::proto::MatchOver over;
    tln::proto::RewardRow bot;
    bot.id = 9;
    bot.xp = 500;
    over.rewards.push_back(bot);
    app.session.match_over = over;
    eng::Image shot;
    shoot("result_training.png", tln::Screen::result, shot);
    EXPECT_EQ(brightest(shot, 600, 680, 1100, 740), 0u); // no pay lines at all
    EXPECT_TRUE(near(brightest(shot, 496, 767, 680, 782), rgb(13)));
}

TEST_F(MatchPagePictures, LoadingShowsTheMapsPictureUnderItsTitleAndModeLine)
{
    app.world = std::make_unique<tln::GameWorld>(app);
    app.world->settings.map = "shanghai";
    app.world->settings.mode = tln::training_mode;
    app.world->settings.night = 0;
    eng::Image shot;
    shoot("loading.png", tln::Screen::loading, shot);

    // The fixture's loading picture is plain green, veiled a tenth dark.
    const uint32_t top = brightest(shot, 800, 300, 801, 301);
    EXPECT_TRUE(near(top, 0x00E600u, 8)) << std::hex << top;
    // The foot darkens toward the bottom edge.
    const uint32_t foot = brightest(shot, 1500, 895, 1501, 896);
    EXPECT_LT(int(foot >> 8 & 0xff), 60) << std::hex << foot;
    EXPECT_TRUE(near(brightest(shot, 60, 735, 400, 775), rgb(10))); // the title
    EXPECT_TRUE(near(brightest(shot, 60, 784, 400, 802), rgb(11))); // mode and time of day
    EXPECT_EQ(app.screen, tln::Screen::loading);
}

TEST_F(MatchPagePictures, TheLoadingScreenShowsNothingOfTheRoomFromItsFirstFrame)
{
    // A closing window leaves a fading copy, as in the game.
    TlnGui::GetMotionSettings()->window_animations = true;
    tln::proto::RoomState room;
    room.room = 1;
    room.settings.name = "Rookie's room";
    room.settings.mode = tln::training_mode;
    room.settings.map = "shanghai";
    tln::proto::SeatInfo me;
    me.id = 5;
    me.name = "Rookie";
    me.host = 1;
    room.seats = {me};
    app.session.room = room;
    app.screen = tln::Screen::boot;
    app.go(tln::Screen::room);
    auto frame = [&](eng::Image* out) {
        begin();
        app.frame_time = clock;
        tln::ui::set_time(clock);
        app.draw_screen();
        end(out);
        clock += 0.02;
    };
    // The room page shown whole: no window still fading in.
    const auto appearing = [] {
        for (const ImGuiWindow* w : GImGui->Windows)
            if (w->Active && w->AppearTime >= 0.0) return true;
        return false;
    };
    for (int i = 0; i < 1000 && (i < 3 || appearing()); ++i) frame(nullptr);
    ASSERT_FALSE(appearing());
    ASSERT_EQ(app.screen, tln::Screen::room);

    app.world = std::make_unique<tln::GameWorld>(app);
    app.world->settings = room.settings;
    app.go(tln::Screen::loading);
    eng::Image first;
    frame(&first);
    const std::vector<uint8_t> png = eng::encode_png(first);
    EXPECT_TRUE(eng::fs::write_file_atomic(std::string(TLN_TEST_HELPER_DIR) + "/loading_after_room.png",
                                           png.data(), png.size()));
    EXPECT_EQ(GImGui->ClosingWindowSnapshots.Size, 0);
    // Above its dark foot the loading page is the fixture's plain green
    // picture, veiled a tenth dark, and nothing else.
    int other = 0;
    for (int y = 0; y < 690; y += 2)
        for (int x = 0; x < 1600; x += 2)
            other += near(brightest(first, float(x), float(y), float(x + 1), float(y + 1)), 0x00E600u, 8) ? 0 : 1;
    EXPECT_EQ(other, 0);
}

} // namespace

// A recording being watched: the loading view names the match over the
// darkened backdrop; once the world is ready the bar lies along the foot
// with its clock and title in their own greys.
TEST_F(MatchPagePictures, TheReplayShowsItsMatchWhileLoadingThenItsBar)
{
    app.world = std::make_unique<tln::GameWorld>(app);
    app.world->settings.map = "shanghai";
    tln::Replay replay;
    replay.times = {0, 61000, 125000};
    for (int i = 0; i < 3; ++i)
        replay.messages.push_back({});
    replay.match = 41;
    replay.map = "shanghai";
    replay.complete = false;
    app.replay = std::move(replay);
    app.watching_recording = true;

    eng::Image loading;
    shoot("replay_loading.png", tln::Screen::replay, loading);
    EXPECT_EQ(app.screen, tln::Screen::replay);
    EXPECT_TRUE(near(brightest(loading, 60, 722, 300, 756), rgb(10))); // "MATCH #41"
    EXPECT_TRUE(near(brightest(loading, 60, 772, 400, 792), rgb(11))); // mode on map

    app.world->is_ready = true;
    eng::Image bar;
    shoot("replay_bar.png", tln::Screen::replay, bar);
    ASSERT_TRUE(app.replay.has_value());
    // Classic units stretched over 1600 x 900: the clock at 856..940 by
    // 716..734, the title along 742..756.
    EXPECT_TRUE(near(brightest(bar, 1340, 840, 1468, 860), 0xe8ecec)) << std::hex
                                                                         << brightest(bar, 1340, 840, 1468, 860);
    EXPECT_TRUE(near(brightest(bar, 20, 870, 1500, 886), 0x98a0a0)) << std::hex
                                                                      << brightest(bar, 20, 870, 1500, 886);
}
