// A Training match on This PC's server in the whole application, as the
// room's Start leaves it: the loading page hands over to the match page,
// the match's end brings the result page, which goes back to the room by
// itself twelve seconds later; with keeping on, the match's recording is
// fetched after the result and kept under "replays" exactly as the server
// wrote it.
#include <filesystem>

#include "client/world/world.h"
#include "game/rules/modes.h"
#include "ui/menus/recordings/kept_recordings.h"
#include "ui/tests/live_match_rig.h"

namespace {

namespace stdfs = std::filesystem;

struct TrainingMatch : uitest::LiveMatch {
    void SetUp() override
    {
        LiveMatch::SetUp();
        if (HasFatalFailure()) return;
        // The settings file, and the kept recordings beside it, in this
        // test's own folder whatever an earlier test set.
        old_settings = tln::Settings::path();
        tln::Settings::set_path(scratch.path + "/config/settings.cfg");
        tln::kept_recordings() = {};
    }
    void TearDown() override
    {
        tln::kept_recordings() = {};
        if (!old_settings.empty()) tln::Settings::set_path(old_settings);
        LiveMatch::TearDown();
    }
    std::string old_settings;
    // The single regular file ending in ".replay" under the folder, or "".
    static std::string only_recording(const std::string& folder)
    {
        std::string found;
        std::error_code ec;
        for (stdfs::directory_iterator it(folder, ec); !ec && it != stdfs::directory_iterator();
             it.increment(ec))
            if (it->path().extension() == ".replay") found = it->path().string();
        return found;
    }
};

TEST_F(TrainingMatch, LoadingMatchResultAndBackToTheRoomKeepingTheRecording)
{
    tln::Session& s = app->session;
    tln::proto::RoomSettings settings;
    settings.name = "Target practice";
    settings.map = "missile";
    settings.mode = tln::training_mode;
    settings.time_limit = 1;
    ASSERT_TRUE(into_room(app->server_list()[0], settings));
    app->ui->keep_recordings = true;
    ASSERT_TRUE(s.set_ready(1));
    ASSERT_TRUE(s.start_game());

    ASSERT_TRUE(frames_until([&] { return app->screen == tln::Screen::loading; }, 20));
    ASSERT_TRUE(frames_until([&] { return app->screen == tln::Screen::match; }, 60));
    EXPECT_TRUE(app->world && app->world->ready());

    ASSERT_TRUE(frames_until([&] { return app->screen == tln::Screen::result; }, 120));
    const double result_at = app->frame_time;
    ASSERT_TRUE(s.match_over.has_value());
    const uint32_t match = uint32_t(s.match_over->recording);
    EXPECT_NE(match, 0u);
    // Training pays nothing: no row of the player's, only the countdown.
    for (const tln::proto::RewardRow& row : s.match_over->rewards) EXPECT_NE(row.id, s.own_id);

    // Two seconds after the result the recording is asked for; the toast
    // says it is kept, and the page is still counting down.
    const std::string told = "The recording of match " + std::to_string(match) + " is kept under Replay.";
    EXPECT_TRUE(frames_until([&] { return showing(told); }, 10));
    EXPECT_EQ(app->screen, tln::Screen::result);

    ASSERT_TRUE(frames_until([&] { return app->screen != tln::Screen::result; }, 20));
    EXPECT_EQ(app->screen, tln::Screen::room);
    EXPECT_NEAR(app->frame_time - result_at, 12.0, 0.5);
    EXPECT_FALSE(app->world);
    EXPECT_FALSE(s.match_over.has_value());

    // The server's own file, complete once the match has ended.
    const std::string served = only_recording(scratch.path + "/program/recordings");
    ASSERT_FALSE(served.empty());
    ASSERT_TRUE(frames_until([&] { return !only_recording(tln::replays_folder()).empty(); }, 20));
    const std::string kept = only_recording(tln::replays_folder());
    EXPECT_NE(stdfs::path(kept).filename().string().find("_" + std::to_string(match) + ".replay"),
              std::string::npos)
        << kept;
    EXPECT_EQ(eng::fs::read_file(kept), eng::fs::read_file(served));
    const std::vector<tln::KeptRecording> rows = tln::list_kept_recordings(s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].match, match);
    EXPECT_EQ(rows[0].path, kept);
}

TEST_F(TrainingMatch, AMapThisPcCannotReadGoesBackToTheRoomWithTheReasonAndTheServerLetsGo)
{
    // The fixture's Shanghai has its script but no collision file.
    tln::Session& s = app->session;
    tln::proto::RoomSettings settings;
    settings.name = "Nowhere to stand";
    settings.map = "shanghai";
    settings.mode = tln::training_mode;
    settings.time_limit = 1;
    ASSERT_TRUE(into_room(app->server_list()[0], settings));
    ASSERT_EQ(s.room->settings.map, "shanghai");
    ASSERT_TRUE(s.set_ready(1));
    ASSERT_TRUE(s.start_game());

    // The loader may fail before the loading page first draws, so the world
    // can come and go within one frame: the reason shown is what lasts.
    const std::string reason = "The map could not be read: cv_m_shanghai/cv_m_shanghai_c.cft: entry not found";
    ASSERT_TRUE(frames_until([&] { return showing(reason); }, 60))
        << "still on screen " << int(app->screen) << ": " << (app->world ? app->world->load_status() : "");
    ASSERT_TRUE(frames_until([&] { return app->screen == tln::Screen::room; }, 10));
    EXPECT_FALSE(app->world);

    // The server does not hold the match for the player who left it: the
    // room is open again with his seat no longer loading.
    const auto own_seat = [&]() -> const tln::proto::SeatInfo* {
        if (!s.room) return nullptr;
        for (const tln::proto::SeatInfo& seat : s.room->seats)
            if (seat.id == uint32_t(s.own_id)) return &seat;
        return nullptr;
    };
    ASSERT_TRUE(frames_until([&] { return s.room && s.room->playing == 0; }, 30));
    ASSERT_NE(own_seat(), nullptr);
    EXPECT_NE(own_seat()->ready, 3);
    EXPECT_NE(own_seat()->ready, 4);
    EXPECT_EQ(app->screen, tln::Screen::room);
}

} // namespace
