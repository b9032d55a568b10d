// Recordings in the application: what is refused before anything changes,
// what plays after a warning or as far as it reads, and, on a whole
// application under a private X server, a recording the built-in server
// wrote of a bots' match played at speed, paused, sought and left.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/tests/live_app.h"
#include "client/world/world.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/registry.h"
#include "game/proto/framing.h"
#include "game/proto/match_world.h"
#include "game/rules/recording.h"
#include "gui/notifications.h"
#include "server/tests/bot_room.h"

namespace {

using tln::Screen;

// A file that cannot be opened gives an empty vector and no error, so callers check the result or
// the opening themselves.
std::vector<uint8_t> read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The least a recording needs to play: the current version, so no warning appears, and a match
// set-up in its encoded message form that names a map.
tln::RecordingHeader header_on(const std::string& map)
{
    tln::proto::MatchSetup setup;
    setup.room.map = map;
    tln::RecordingHeader header;
    header.version = tln::proto::protocol_version;
    header.match_id = 7;
    header.setup = tln::proto::encode_match_load(setup);
    return header;
}

// Two blocks of entries at 0.5 s steps; `second_block_at` is where the
// second begins in the file.
std::vector<uint8_t> written(const std::string& folder, const tln::RecordingHeader& header,
                             size_t* second_block_at = nullptr)
{
    const std::string path = folder + "/r.replay";
    tln::RecordingWriter writer;
    EXPECT_TRUE(writer.open(path, header));
    const uint8_t message[] = {uint8_t(tln::proto::Msg::MatchBegin)};
    for (int i = 0; i < 4; ++i)
        writer.append(i * 500, message, sizeof message);
    // Forces the block to end here, so the first holds the entries at 0 to 1500 ms and the second
    // those at 2000 to 3500 ms. Only after the flush is bytes_written the place where the next
    // block starts.
    writer.flush_block();
    if (second_block_at) *second_block_at = size_t(writer.bytes_written);
    for (int i = 4; i < 8; ++i)
        writer.append(i * 500, message, sizeof message);
    writer.close();
    return read_all(path);
}

// Blocks of empty entries, which compress a thousandfold: a file of some
// tens of KiB whose entries would take 40 MiB.
std::vector<uint8_t> expanding(const std::string& folder, const tln::RecordingHeader& header)
{
    const std::string path = folder + "/big.replay";
    tln::RecordingWriter writer;
    EXPECT_TRUE(writer.open(path, header));
    // Eight MiB of zeros for each block, written five times, make the 40 MiB. They go straight to
    // write_block(), so no entry is built on the way.
    const std::vector<uint8_t> empty_entries(size_t(8) << 20, 0);
    for (int i = 0; i < 5; ++i)
        writer.write_block(empty_entries.data(), empty_entries.size());
    writer.close();
    return read_all(path);
}

// Uses an App that was never initialised, so no frame runs and a test sees just what the call
// itself changed. Notifications and the log sink belong to the process and are reset on both sides
// of each test.
struct Recordings : ::testing::Test {
    tln::App app;
    engtest::TempFolder scratch{"app-replay"};
    std::mutex log_mutex;
    std::vector<std::string> log;

    void SetUp() override
    {
        TlnGui::ClearNotifications();
        // An empty cache of the test's own, so a pack named by a recording is never found by
        // chance.
        app.session.cache_folder = scratch.path + "/cache";
        app.screen = Screen::lobby;
        eng::set_log_sink([this](int, const std::string& text) {
            std::lock_guard<std::mutex> lock(log_mutex);
            log.push_back(text);
        });
    }
    void TearDown() override
    {
        // The world was made with a reference to the App, so it is taken down here, while the App
        // and the log are still whole.
        app.world.reset();
        eng::set_log_sink(nullptr);
        TlnGui::ClearNotifications();
    }
    // Hands out the waiting notifications and clears them, so each call returns only what came up
    // since the last one.
    static std::vector<std::string> shown()
    {
        std::vector<std::string> out;
        for (int i = 0; i < TlnGui::GetNotificationCount(); ++i)
            out.emplace_back(TlnGui::GetNotification(i)->text);
        TlnGui::ClearNotifications();
        return out;
    }
    bool logged(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(log_mutex);
        return std::find(log.begin(), log.end(), text) != log.end();
    }
    // Expects exactly one notification with exactly this text, and the App as it was: no replay,
    // no world, and still the lobby. Since nothing has changed, many refusals can follow one
    // another in one test.
    void refused(const std::vector<uint8_t>& bytes, const std::string& said, const char* what)
    {
        EXPECT_FALSE(app.play_recording(bytes)) << what;
        EXPECT_EQ(shown(), std::vector<std::string>{said}) << what;
        EXPECT_FALSE(app.replay) << what;
        EXPECT_FALSE(app.watching_recording) << what;
        EXPECT_EQ(app.world, nullptr) << what;
        EXPECT_EQ(app.screen, Screen::lobby) << what;
    }
};

TEST_F(Recordings, WhatCannotBeReadIsRefusedWithTheReadersWords)
{
    const std::vector<uint8_t> good = written(scratch.path, header_on("missile"));
    std::vector<uint8_t> magic = good;
    magic[0] = 'X';
    std::vector<uint8_t> format3 = good;
    // The byte after the four of the magic holds the format number; another format is turned away
    // in the same words as a file of another kind.
    format3[4] = 3;
    const std::vector<uint8_t> cut(good.begin(), good.begin() + 20);

    tln::RecordingHeader trailing = header_on("missile");
    // One byte too many after a good set-up: the message must be used up to its end, not just
    // begin well.
    trailing.setup.push_back(0);
    tln::RecordingHeader other_id = header_on("missile");
    // The first byte of the set-up is the message's id, so this claims to be another message while
    // the rest stays as it was.
    other_id.setup[0] = uint8_t(tln::proto::Msg::MatchBegin);
    tln::RecordingHeader no_setup = header_on("missile");
    no_setup.setup.clear();

    const std::string not_one = "That recording cannot be read: Not a match recording.";
    // Here the file itself reads well and the set-up inside it does not, so the sentence ends
    // without any words of the reader.
    const std::string bad_setup = "That recording cannot be read";
    refused({}, not_one, "0 bytes");
    refused(magic, not_one, "other magic");
    refused(format3, not_one, "format 3");
    refused(cut, not_one, "a cut header");
    refused(written(scratch.path, trailing), bad_setup, "a set-up with bytes left");
    refused(written(scratch.path, other_id), bad_setup, "a set-up of another message");
    refused(written(scratch.path, no_setup), bad_setup, "no set-up");
    const std::vector<uint8_t> big = expanding(scratch.path, header_on("missile"));
    // The file is under 1 MiB, so the refusal below must come from the size of the unpacked
    // entries and not from that of the file.
    EXPECT_LT(big.size(), size_t(1) << 20);
    refused(big, "That recording cannot be read: The recording is too large.",
            "a small file of many entries");
}

TEST_F(Recordings, PackEntriesThatCannotBePacksAreRefusedBeforeAnyFileIsRead)
{
    const std::string hex(64, 'a');
    struct Case {
        std::vector<std::string> packs;
        std::string said;
    };
    const std::string cannot = "That recording names packs that cannot be packs.";
    // An entry is an id, a colon and exactly 64 lower-case hexadecimal digits. The cases leave out
    // the colon, give 63 or 65 digits, use capitals, or put a path in place of the id. One bad
    // entry spoils the list even after a good one. The last two cases are in order, but the packs
    // cannot be had.
    const Case cases[] = {
        {{"demo" + hex}, cannot},
        {{"demo:" + hex.substr(1)}, cannot},
        {{"demo:" + std::string(63, 'a') + "A"}, cannot},
        {{"demo:" + std::string(64, 'A')}, cannot},
        {{"../x:" + hex}, cannot},
        {{"demo:" + hex, "x:" + hex}, cannot},
        {{"demo:" + hex + "0"}, cannot},
        {{}, "This recording needs packs this PC does not have (none named): join the server it "
             "was made on once to get them."},
        {{"demo:" + hex, "dock:" + std::string(64, 'b')},
         "This recording needs packs this PC does not have (demo, dock): join the server it was "
         "made on once to get them."},
    };
    for (const Case& c : cases) {
        tln::RecordingHeader header = header_on("missile");
        // A digest is what makes the recording need packs at all; without it, the case with no
        // names would not be refused.
        header.packs_digest = std::string(64, 'c');
        header.packs = c.packs;
        refused(written(scratch.path, header), c.said,
                c.packs.empty() ? "no packs" : c.packs[0].c_str());
    }
}

TEST_F(Recordings, AnotherVersionPlaysAfterAWarningAndADamagedBlockPlaysAsFarAsItReads)
{
    tln::RecordingHeader old = header_on("missile");
    // The message checked below has both numbers written out, so its "24" has to follow when the
    // protocol version changes.
    old.version = 23;
    ASSERT_TRUE(app.play_recording(written(scratch.path, old)));
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "Recorded by game version 23 (this is 24): it may not play back as it was."});
    ASSERT_TRUE(app.replay);
    EXPECT_TRUE(app.watching_recording);
    EXPECT_TRUE(app.replay->complete);
    EXPECT_EQ(app.replay->messages.size(), 8u);
    // Eight entries 500 ms apart, the first at 0, so the last one is at 7 * 500 = 3500 ms. The log
    // line rounds that to 4 s, as it rounds 1500 ms to 2 s further down.
    EXPECT_EQ(app.replay->end_time(), 3500.0);
    EXPECT_EQ(app.replay->map, "missile");
    EXPECT_EQ(app.replay->return_screen, Screen::lobby);
    EXPECT_EQ(app.screen, Screen::replay);
    ASSERT_NE(app.world, nullptr);
    EXPECT_TRUE(app.world->showing_recording);
    EXPECT_TRUE(logged("Watching match 7: 8 frames, 4 s, complete"));

    // A second recording from the replay screen keeps the first's return.
    size_t second = 0;
    std::vector<uint8_t> damaged = written(scratch.path, header_on("missile"), &second);
    // The compressed data begins eight bytes into the block. 0xFF cannot start a zlib stream,
    // because the low four bits must be 8 for deflate, so unpacking fails at once and the four
    // entries of the first block are what remains.
    damaged.at(second + 8) = 0xFF; // the second block's zlib header
    ASSERT_TRUE(app.play_recording(damaged));
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(app.replay->complete);
    EXPECT_EQ(app.replay->messages.size(), 4u);
    EXPECT_EQ(app.replay->times, (std::vector<int32_t>{0, 500, 1000, 1500}));
    // If the replay screen itself were kept as the way back, leaving the second recording would
    // lead into a replay that no longer exists.
    EXPECT_EQ(app.replay->return_screen, Screen::lobby);
    EXPECT_TRUE(logged("Watching match 7: 4 frames, 2 s, cut short"));

    // Leaving while no server is joined ends on the server list.
    app.leave_replay();
    EXPECT_FALSE(app.replay);
    EXPECT_FALSE(app.watching_recording);
    EXPECT_EQ(app.world, nullptr);
    // The lobby was the way back, but it needs a joined server.
    EXPECT_EQ(app.screen, Screen::servers);
    EXPECT_FALSE(app.pack_unmount_requested);
}

TEST_F(Recordings, LeavingALiveMatchTellsTheServerOnlyWhenJoinedAndAlwaysDefersTheTeardown)
{
    app.world = std::make_unique<tln::GameWorld>(app);
    app.world->settings.map = "missile";
    app.leave_match(); // not joined: nothing can be sent
    // The call only puts in a request. No frame runs in this test, so the world must still be
    // there afterwards.
    EXPECT_TRUE(app.world_teardown_requested);
    EXPECT_NE(app.world, nullptr);
}

// [SECTION] A bots' match the built-in server recorded, watched

// Sixty seconds of a bots' match on the fixture's "missile", recorded by
// the server, once per test program.
const std::vector<uint8_t>& bots_recording()
{
    // The match is recorded on the first call and the bytes are kept, so further tests do not pay
    // for it again.
    static const std::vector<uint8_t> bytes = tlns::test::missile_bots_recording();
    return bytes;
}

struct Watching : apptest::LiveApp {
    // How many messages should have been fed once the clock stands at ms: those with a time up to
    // and including it. With times 0, 500, 1000 and 1500, 500 gives 2. The search relies on the
    // times being in rising order.
    int64_t fed_up_to(int64_t ms) const
    {
        const std::vector<int32_t>& t = app->replay->times;
        return std::upper_bound(t.begin(), t.end(), ms) - t.begin();
    }
};

TEST_F(Watching, ABotsMatchPlaysAtSpeedPausesAndSeeksByRestartingFromItsStart)
{
    const std::vector<uint8_t>& bytes = bots_recording();
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(frames_until([this] { return app->loaded.load(); }));
    ASSERT_TRUE(app->play_recording(bytes));
    ASSERT_TRUE(app->replay);
    tln::Replay& r = *app->replay;
    ASSERT_TRUE(r.complete);
    // The seeks below go as far as 30000 ms and need the recording to reach well beyond that.
    ASSERT_GT(r.end_time(), 40000.0);
    EXPECT_EQ(app->screen, Screen::replay);
    // Nothing is fed while the world loads.
    ASSERT_TRUE(frames_until([this] { return app->world->ready() || app->world->load_failed; }, 30.0));
    ASSERT_TRUE(app->world->ready()) << app->world->load_status();

    // Speed 2: a 16 ms frame plays 32 ms of the recording.
    r.time = 0;
    r.next = 0;
    r.speed = 2.0f;
    // Set by hand because step_replay() is called without a frame around it: 0.016 s * 1000 * 2 =
    // 32 ms.
    app->dt = 0.016f;
    app->step_replay();
    EXPECT_NEAR(r.time, 32.0, 1e-3); // dt is a float
    EXPECT_EQ(int64_t(r.next), fed_up_to(32));
    // Paused: neither time nor messages move.
    r.paused = true;
    const uint64_t next = r.next;
    app->step_replay();
    EXPECT_NEAR(r.time, 32.0, 1e-3); // dt is a float
    EXPECT_EQ(r.next, next);
    r.paused = false;

    // A seek lands 600 ms before its target, so 30000 gives 29400. Targets are first held between
    // 0 and the end, so end + 5000 gives end - 600, and 300 and -50 both give 0. Landing behind
    // the present time means a restart. Each row starts where the one above it ended, so their
    // order matters.
    struct Seek {
        double target, lands;
        bool restarts;
    };
    const double end = r.end_time();
    const Seek seeks[] = {
        {30000, 29400, false}, {10000, 9400, true}, {300, 0, true},
        {5000, 4400, false},   {8000, 7400, false}, {end + 5000, end - 600, false},
        {-50, 0, true},
    };
    for (const Seek& s : seeks) {
        const uint64_t before = r.next;
        // A marker in the world's queue: a seek forward must leave it there, while a restart has
        // to drop it, or old messages would play into the new start.
        app->world->recording_queue.push_back({0});
        app->replay_seek(s.target);
        EXPECT_DOUBLE_EQ(r.time, s.lands) << s.target;
        EXPECT_EQ(int64_t(r.next), fed_up_to(int64_t(s.lands))) << s.target;
        // A restart empties what the world still had queued to play.
        EXPECT_EQ(app->world->recording_queue.empty(), s.restarts) << s.target;
        if (!s.restarts) {
            EXPECT_GE(r.next, before) << s.target;
        }
        // Takes out the marker and whatever the seek fed, so the next row starts from an empty
        // queue.
        app->world->recording_queue.clear();
    }

    // The clock never passes the end.
    app->replay_seek(end);
    r.speed = 8.0f;
    for (int i = 0; i < 20; ++i) app->step_replay();
    EXPECT_DOUBLE_EQ(r.time, end);
    EXPECT_EQ(r.next, r.messages.size());

    // Frames play it on: the world takes what was fed.
    r.speed = 1.0f;
    // Lands at 19400 ms, so a later time shows that ordinary frames move the clock with no help
    // from the test.
    app->replay_seek(20000);
    for (int i = 0; i < 30; ++i) app->frame();
    EXPECT_GT(r.time, 19400.0);
    EXPECT_TRUE(app->world->ready());

    app->leave_replay();
    EXPECT_EQ(app->world, nullptr);
    EXPECT_FALSE(app->watching_recording);
    EXPECT_EQ(app->screen, Screen::servers);
    // One more frame after the world is gone, to show that the application runs on without it.
    app->frame();
}

} // namespace
