// A listed server that reports its matches to the stand-in service, in the
// whole application: a Team Deathmatch (its bots seeded by the test) runs
// out of time, the result page first says the pay is being counted, and
// once the service has answered the report it shows what was paid. Shots
// of both are kept in the build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/world/world.h"
#include "eng/image.h"
#include "server/server.h"
#include "server/tests/linked_options.h"
#include "ui/kit/space.h"
#include "ui/menus/result.h"
#include "ui/tests/live_match_rig.h"

namespace {

namespace stdfs = std::filesystem;

struct CountedMatch : uitest::LiveMatch {
    tlns::Server server;
    tlns::ServerOptions server_options;

    void SetUp() override
    {
        LiveMatch::SetUp();
        if (HasFatalFailure()) return;
        const std::string folder = scratch.path + "/listed";
        stdfs::create_directories(folder);
        server_options = tlns::test::linked_server_options(folder, standin, tln::KeyPair::generate());
        server_options.name = "Listed";
        server_options.data_dir = scratch.path + "/data";
        std::string error;
        ASSERT_TRUE(server.run(server_options, &error)) << error;
        ASSERT_TRUE(frames_until([this] { return app->loaded.load(); }));
    }
    void TearDown() override
    {
        server.stop();
        LiveMatch::TearDown();
    }
    const tln::proto::RewardRow* own_row() const
    {
        if (!app->session.match_over) return nullptr;
        for (const tln::proto::RewardRow& row : app->session.match_over->rewards)
            if (row.id == app->session.own_id) return &row;
        return nullptr;
    }
    // Saves the picture in the build folder and reads it back.
    eng::Image keep(const char* name)
    {
        const std::string path = std::string(TLN_TEST_HELPER_DIR) + "/" + name;
        eng::Image image;
        std::optional<std::vector<uint8_t>> bytes;
        if (app->save_screenshot(path)) bytes = eng::fs::read_file(path);
        if (bytes) eng::decode_image(bytes->data(), bytes->size(), image, nullptr);
        return image;
    }
    // Whether the brightest pixel of the pay line that starts `dx`, `dy`
    // UI units from the panel's text origin, `w` wide and `h` high, is
    // the palette's entry: the glyph a pixel covers whole shows its colour.
    ::testing::AssertionResult line_colour(const eng::Image& image, float dx, float dy, float w,
                                           float h, int palette)
    {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!app->world || !app->world->result_panel_rect(x0, y0, x1, y1))
            return ::testing::AssertionFailure() << "no panel";
        const float x = x0 + 152 * (x1 - x0) / 576, top = y0 - 4;
        const ImVec2 a = tln::ui::to_screen(x + dx, top + dy), z = tln::ui::to_screen(x + dx + w, top + dy + h);
        int best = -1;
        uint32_t seen = 0;
        for (int py = int(a.y); py < int(z.y) && py < int(image.height); ++py)
            for (int px = int(a.x); px < int(z.x) && px < int(image.width); ++px) {
                const uint8_t* p = &image.pixels[(size_t(py) * image.width + size_t(px)) * 4];
                if (p[0] + p[1] + p[2] <= best) continue;
                best = p[0] + p[1] + p[2];
                seen = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            }
        // Small text at this window's scale covers no pixel whole: the
        // brightest is the colour at some coverage, each channel scaled alike.
        const uint32_t want = tln::ui::palette()[size_t(palette)].packed() & 0xFFFFFFu;
        float low = 2, high = 0;
        for (int c = 0; c < 3; ++c) {
            const float f = float(seen >> (8 * c) & 0xff) / float(std::max(1u, want >> (8 * c) & 0xff));
            low = std::min(low, f);
            high = std::max(high, f);
        }
        if (low < 0.6f || high > 1.05f || high - low > 0.1f)
            return ::testing::AssertionFailure() << std::hex << seen << " for " << want;
        return ::testing::AssertionSuccess();
    }
};

TEST_F(CountedMatch, TheResultSaysThePayIsCountedThenShowsIt)
{
    tln::Session& s = app->session;
    // The service takes its time over the report, then pays.
    tlntest::StandinFault answer;
    answer.delay = 4.0;
    answer.status = 200;
    answer.content_type = "application/json";
    answer.body = R"({"ok": true, "rewards": [{"account": 2001, "xp": 120, "sp": 45,
        "ranked_up": true, "sp_pct": 150, "bags": 2, "levels_left": 3}]})";
    standin.set_fault("/v1/server/report", answer);

    tln::ServerEntry entry = tln::ServerEntry::from_saved(
        {"Listed", "127.0.0.1:" + std::to_string(server.host.socket.local_port)});
    entry.id = server_options.server_id;
    tln::proto::RoomSettings settings;
    settings.name = "Counted";
    settings.map = "missile";
    settings.mode = 1; // Team Deathmatch
    settings.time_limit = 1;
    settings.goal = 100;
    settings.bots = 2;
    ASSERT_TRUE(into_room(entry, settings));
    ASSERT_TRUE(s.set_ready(1));
    ASSERT_TRUE(s.start_game());
    ASSERT_TRUE(frames_until([&] { return app->screen == tln::Screen::match; }, 60));

    ASSERT_TRUE(frames_until([&] { return app->screen == tln::Screen::result; }, 120));
    const tln::proto::RewardRow* counting = own_row();
    ASSERT_NE(counting, nullptr);
    EXPECT_EQ(tln::result_status(*counting).text, "Quillon is counting this match's pay...");
    // The panel slides in: frames until its counting line shows.
    eng::Image counting_shot;
    const auto counting_line = [&] {
        counting_shot = keep("result_counting.png");
        return bool(line_colour(counting_shot, 0, 68, 200, 14, 13));
    };
    EXPECT_TRUE(frames_until(counting_line, 20));
    EXPECT_TRUE(line_colour(counting_shot, 0, 68, 200, 14, 13)); // the counting line

    ASSERT_TRUE(frames_until([&] { return own_row() && own_row()->pending == 0; }, 10));
    EXPECT_EQ(app->screen, tln::Screen::result);
    const tln::proto::RewardRow& paid = *own_row();
    EXPECT_EQ(paid.xp, 120);
    EXPECT_EQ(paid.sp, 45);
    EXPECT_EQ(paid.ranked_up, 1);
    EXPECT_EQ(tln::result_extras(paid), "Event SP x1.5   2 Duffle Bags   ");
    EXPECT_EQ(tln::result_status(paid).text, "3 of today's 25 levels left");
    // Frames until the pay is drawn: its first line in its colour.
    eng::Image paid_shot;
    EXPECT_TRUE(frames_until(
        [&] {
            paid_shot = keep("result_paid.png");
            return bool(line_colour(paid_shot, 0, 36, 110, 26, 11));
        },
        20));
    EXPECT_TRUE(line_colour(paid_shot, 0, 36, 110, 26, 11));   // +120 XP
    EXPECT_TRUE(line_colour(paid_shot, 300, 36, 120, 26, 19)); // PROMOTED!
    EXPECT_TRUE(line_colour(paid_shot, 0, 68, 150, 15, 10));   // the extras
    EXPECT_TRUE(line_colour(paid_shot, 0, 88, 150, 14, 13));   // the levels left

    ASSERT_TRUE(frames_until([&] { return app->screen == tln::Screen::room; }, 15));
    EXPECT_FALSE(s.match_over.has_value());
}

} // namespace
