// The recordings page and the replay screen in the program itself, by real
// clicks on This PC's server: two matches kept on this PC are listed, the
// newest is watched, the replay's bar pauses it on Space and shows its clock,
// and Leave goes back to the page. Shots of both screens are kept.
#include "ui/tests/menu_run.h"

#include <ctime>

#include "game/proto/framing.h"
#include "game/proto/match_world.h"
#include "game/rules/recording.h"

namespace {

using uitest::SignedInRun;
using namespace std::chrono_literals;

// The lobby's bar tab for the recordings; the fixture's "PageReplay": the
// list's first row and Watch it; the replay bar's clock and Leave.
constexpr float recordings_tab_x = 724, recordings_tab_y = 42;
constexpr float first_row_x = 100, first_row_y = 120 + 23 + 10;
constexpr float watch_x = 770, watch_y = 615;
constexpr float clock_left = 856, clock_top = 716, clock_right = 940, clock_bottom = 734;
constexpr float leave_x = 978, leave_y = 725;

class RecordingsRun : public SignedInRun {
protected:
    // This PC's server keeps the recordings of earlier runs beside the
    // program, listed here too: these two come after any of them, in time
    // and in number, so the newest is the list's first row.
    static constexpr uint32_t first_match = 900008;

    void SetUp() override
    {
        SignedInRun::SetUp();
        if (IsSkipped()) return;
        // Kept beside the settings file, as the program keeps what it records.
        for (uint32_t match : {first_match - 1, first_match}) ASSERT_TRUE(keep(match));
    }
    // Ninety seconds of a match on the fixture's "missile".
    bool keep(uint32_t match)
    {
        tln::proto::MatchSetup setup;
        setup.room.map = "missile";
        tln::proto::MatchPlayer own;
        own.id = 2001;
        own.name = "Vip";
        setup.players.push_back(own);
        tln::RecordingHeader header;
        header.version = tln::proto::protocol_version;
        header.match_id = match;
        header.started = int64_t(time(nullptr)) + 365 * 86400 + int64_t(match % 100) * 600;
        header.server_name = "This PC";
        header.setup = tln::proto::encode_match_load(setup);
        tln::RecordingWriter writer;
        const std::string path = home.path + "/replays/" + std::to_string(header.started) + "_" +
                                 std::to_string(match) + ".replay";
        if (!writer.open(path, header)) return false;
        const uint8_t begin[] = {uint8_t(tln::proto::Msg::MatchBegin)};
        for (int t = 0; t <= 90; t += 10) writer.append(t * 1000, begin, sizeof begin);
        writer.close();
        return true;
    }
    // Light text on the bar's clock: the clock is drawn.
    int clock_pixels(const eng::Image& image) const
    {
        return near_count(image, 0xffe8ecec, 40, clock_left, clock_top, clock_right, clock_bottom);
    }
};

TEST_F(RecordingsRun, AKeptMatchIsWatchedPausedAndLeftBackToThePage)
{
    ASSERT_TRUE(in_lobby()) << log();
    click(recordings_tab_x, recordings_tab_y);
    ASSERT_TRUE(wait_log("Screen: lobby -> recordings", 20)) << log();
    // The server's list in the page, its first row's game in light text,
    // and the page's fade over.
    eng::Image list;
    ASSERT_TRUE(settled(list, 30, 120, 1000, 640, [&](const eng::Image& i) {
        return near_count(i, 0xffffffff, 40, 230, first_row_y - 7, 370, first_row_y + 7) > 8;
    })) << log();
    ASSERT_TRUE(keep_shot("recordings"));

    // The row picked, Watch lights up.
    eng::Image dim, lit;
    ASSERT_TRUE(settled(dim, 700, 600, 840, 630));
    ASSERT_TRUE(click_row(first_row_x, first_row_y, 30, 143, 670, 164));
    ASSERT_TRUE(settled(lit, 700, 600, 840, 630, [&](const eng::Image& i) {
        return classic_changes(dim, i, 700, 600, 840, 630) > 0;
    }));
    click(watch_x, watch_y);
    ASSERT_TRUE(wait_log("Screen: recordings -> replay", 20)) << log();
    ASSERT_TRUE(wait_log("Watching match " + std::to_string(first_match), 30)) << log();
    // The world loads, then plays under the bar.
    eng::Image playing;
    EXPECT_TRUE(
        shot_until([&](const eng::Image& i) { return clock_pixels(i) > 10; }, playing, 30.0));
    ASSERT_TRUE(keep_shot("replay_bar", &playing));
    EXPECT_GT(clock_pixels(playing), 10);

    // Paused, the clock stands still; played again, it moves on. The pause
    // shows on the bar's first button, which then reads otherwise.
    eng::Image button, paused_a, paused_b;
    ASSERT_TRUE(settled(button, 12, 712, 92, 738));
    key("space");
    ASSERT_TRUE(settled(paused_a, 12, 712, 92, 738, [&](const eng::Image& i) {
        return classic_changes(button, i, 12, 712, 92, 738) > 0;
    })) << "the bar never showed the pause";
    // What is judged is that the clock stays over a span of time.
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(shot(home.path + "/paused_b.png", &paused_b));
    EXPECT_EQ(clock_pixels(paused_a), clock_pixels(paused_b));
    const auto same_clock = [&](const eng::Image& a, const eng::Image& b) {
        for (float y = clock_top; y < clock_bottom; y += 1)
            for (float x = clock_left; x < clock_right; x += 1)
                if (classic_pixel(a, x, y) != classic_pixel(b, x, y)) return false;
        return true;
    };
    EXPECT_TRUE(same_clock(paused_a, paused_b));
    key("space");
    eng::Image moving;
    EXPECT_TRUE(wait_for(
        [&] { return shot(home.path + "/moving.png", &moving) && !same_clock(paused_b, moving); },
        30.0));

    click(leave_x, leave_y);
    EXPECT_TRUE(wait_log("Screen: replay -> recordings", 20)) << log();
}

} // namespace
