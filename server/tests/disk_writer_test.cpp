// The writer thread and what the server hands it: recording blocks, the
// account records, and the shut-down that waits for them. A held writer
// stands for a disk that hangs, so that "in flight" is a state the test
// holds rather than a race it hopes to win.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "eng/files.h"
#include "eng/log.h"
#include "game/proto/framing.h"
#include "game/rules/recording.h"
#include "server/accounts/accounts.h"
#include "server/disk_writer.h"
#include "server/match/broadcast.h"
#include "server/server.h"
#include "server/tests/log_lines.h"
#include "server/tests/match_fixture.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_options.h"

namespace tlns {
namespace {

// [SECTION] The writer

TEST(DiskWriterThread, JobsRunInTheirOrderAndTheirDoneStepsOnlyInPoll)
{
    DiskWriter disk;
    std::vector<int> ran; // the writer thread's until finish
    std::vector<int> done;
    for (int i = 0; i < 50; ++i)
        disk.post([&ran, i] { ran.push_back(i); }, [&done, i] { done.push_back(i); });
    // Held, the writer takes no job, so this one surely waits in the queue. finish then waits for
    // every job and runs the done steps that are due, which is why done is complete without a
    // poll.
    disk.hold(true);
    disk.post([&ran] { ran.push_back(50); }, [&done] { done.push_back(50); });
    disk.hold(false);
    disk.finish();
    std::vector<int> all(51);
    for (int i = 0; i <= 50; ++i)
        all[size_t(i)] = i;
    EXPECT_EQ(ran, all);
    EXPECT_EQ(done, all);

    bool stepped = false;
    disk.hold(true);
    // Null work is allowed. Even then the done step has to wait its turn: poll runs only steps
    // whose job the writer has been through.
    disk.post(nullptr, [&stepped] { stepped = true; });
    disk.poll();
    EXPECT_FALSE(stepped) << "a done step ran before its work";
    disk.hold(false);
    disk.finish();
    EXPECT_TRUE(stepped);
}

TEST(DiskWriterThread, BulkPastTheBoundIsRefusedWhileSmallJobsStillGoIn)
{
    DiskWriter disk;
    // The bound is checked against the bytes already waiting: with an empty queue even 1500 goes
    // in, or such a job could never be written. After that 1 byte more is refused. post takes no
    // size and is not refused here, so it adds nothing to the 1500.
    disk.bytes_max = 1000;
    disk.hold(true);
    // One job larger than the bound goes into an empty queue.
    EXPECT_TRUE(disk.try_post(1500, [] {}));
    EXPECT_FALSE(disk.try_post(1, [] {}));
    int small = 0;
    disk.post([&small] { ++small; });
    EXPECT_EQ(disk.bytes_waiting(), 1500u);
    disk.hold(false);
    disk.finish();
    EXPECT_EQ(small, 1);
    EXPECT_EQ(disk.bytes_waiting(), 0u);
    EXPECT_TRUE(disk.try_post(600, [] {}));
    EXPECT_TRUE(disk.try_post(400, [] {}));
    disk.finish();
}

TEST(DiskWriterThread, StopEndsTheThreadAfterEveryJobAndALaterJobStartsItAgain)
{
    DiskWriter disk;
    int runs = 0;
    disk.post([&runs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++runs;
    });
    disk.stop();
    EXPECT_EQ(runs, 1);
    disk.post([&runs] { ++runs; });
    // The job writes to runs, which is destroyed before disk, so it has to be over before the test
    // returns.
    disk.finish();
    EXPECT_EQ(runs, 2);
}

// [SECTION] Recordings

std::vector<tln::RecordingEntry> load(const std::string& path, bool& complete)
{
    // A missing file reads as no bytes. complete is cleared before the load, so whatever the
    // caller had in it cannot pass for the reader's verdict.
    const std::vector<uint8_t> bytes = eng::fs::read_file(path).value_or(std::vector<uint8_t>{});
    tln::RecordingHeader header;
    std::vector<tln::RecordingEntry> entries;
    complete = false;
    tln::RecordingReader::load(bytes.data(), bytes.size(), header, entries, complete);
    return entries;
}

TEST(RecordingWriterThread, AFullWriterQueueCutsTheRecordingMarksItIncompleteAndTheMatchGoesOn)
{
    test::LogLines log;
    test::MatchRig rig(2);
    rig.add(1, 2);
    // With a bound of 1 the first block still goes in, because the queue is empty, and the second
    // is refused. The hold has to come before the first flush, or the writer could empty the queue
    // in between.
    rig.server.disk.bytes_max = 1;
    rig.server.disk.hold(true);
    rig.match->send_scores();
    rig.match->recording.flush_block(); // waits in the held queue
    ASSERT_TRUE(rig.match->recording.is_open());
    rig.server.clock = 101.0;
    rig.match->send_scores();
    rig.match->recording.flush_block(); // the queue is full
    EXPECT_FALSE(rig.match->recording.is_open());
    EXPECT_TRUE(rig.match->recording.was_cut());
    EXPECT_TRUE(log.has(
        2, "Match " + std::to_string(rig.match->id) +
               ": the disk is behind, so its recording ends here, cut short"));

    // The match plays on; nothing more is gathered.
    rig.server.clock = 102.0;
    // send_scores still works after the cut, but the closed recording gathers nothing, so its
    // memory does not grow for the rest of the match.
    rig.match->send_scores();
    EXPECT_EQ(rig.match->recording.gathered(), 0u);
    rig.server.disk.hold(false);
    rig.match->recording.close();
    rig.server.disk.finish();

    bool complete = true;
    const std::vector<tln::RecordingEntry> entries = load(rig.recording_path, complete);
    EXPECT_FALSE(complete) << "a cut recording must read as cut short";
    ASSERT_EQ(entries.size(), 1u) << "only the block the writer had taken";
    EXPECT_EQ(entries[0].time, 0);
}

TEST(RecordingWriterThread, TheLastBlockAtTheMatchsEndGoesPastAFullQueue)
{
    test::MatchRig rig(2);
    rig.add(1, 2);
    rig.server.disk.bytes_max = 1;
    rig.server.disk.hold(true);
    rig.match->send_scores();
    rig.match->recording.flush_block();
    rig.server.clock = 101.0;
    rig.match->send_scores();
    // A refused block ends a recording in mid-match, but close is the last chance to write, so it
    // goes past the bound. Both blocks are on disk afterwards, and the file reads as complete.
    rig.match->recording.close(); // as when many matches end at once
    EXPECT_FALSE(rig.match->recording.was_cut());
    rig.server.disk.hold(false);
    rig.server.disk.finish();
    bool complete = false;
    EXPECT_EQ(load(rig.recording_path, complete).size(), 2u);
    EXPECT_TRUE(complete);
}

TEST(RecordingWriterThread, ARoomsFullBlockWaitsForItsOwnTickOfSixteen)
{
    test::MatchRig rig(2);
    const std::vector<uint8_t> message(4000, uint8_t(tln::proto::Msg::Score));
    while (rig.match->recording.gathered() < tln::recording_block_target)
        rig.match->recording.append(0, message.data(), message.size());
    const size_t gathered = rig.match->recording.gathered();
    const uint32_t id = rig.match->id;
    // A match pays when tick + id is a multiple of 16: id 1 in ticks 15 and 31, for instance.
    // Sixteen ticks in a row hold exactly one such tick, so two rounds are more than enough, and
    // the break leaves at the first.
    for (uint32_t tick = 0; tick < 2 * recording_hand_over_ticks; ++tick) {
        rig.match->tick = tick;
        rig.match->hand_over_block();
        const bool its_tick = (tick + id) % recording_hand_over_ticks == 0;
        if (rig.match->recording.gathered() == 0) {
            EXPECT_TRUE(its_tick) << "handed over in tick " << tick;
            break;
        }
        EXPECT_FALSE(its_tick) << "kept in tick " << tick;
        EXPECT_EQ(rig.match->recording.gathered(), gathered);
    }
    EXPECT_EQ(rig.match->recording.gathered(), 0u);
    rig.server.disk.finish();
    EXPECT_GT(rig.match->recording.bytes_written(), 8u);

    // Matches of neighbouring ids pay in different ticks.
    std::vector<uint32_t> ticks;
    for (uint32_t match = 1; match <= 3; ++match)
        for (uint32_t tick = 0; tick < recording_hand_over_ticks; ++tick)
            if ((tick + match) % recording_hand_over_ticks == 0) ticks.push_back(tick);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{15, 14, 13}));
}

// [SECTION] Account records

class AccountsSaveThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.writer = &disk;
        store.load(dir / "accounts", dir / "staff.cfg");
        auto a = std::make_unique<Account>();
        a->id = 41;
        a->code_name = "Forty";
        record = a.get();
        store.records[41] = std::move(a);
    }
    std::string file() const
    {
        return eng::fs::read_text(store.account_path(41)).value_or(std::string());
    }

    // Destroyed from the bottom up: store goes before the disk it points to, and the folder last.
    test::TempFolder dir;
    DiskWriter disk;
    Accounts store;
    // Points into store.records, which owns the record, so it is dead once 41 is unloaded.
    Account* record = nullptr;
};

TEST_F(AccountsSaveThread, ARecordChangedDuringItsOwnWriteIsWrittenAgainAfterIt)
{
    record->muted_until = 1000;
    store.mark_changed(41);
    disk.hold(true);
    ASSERT_TRUE(store.save());
    EXPECT_FALSE(std::filesystem::exists(store.account_path(41))) << "the tick wrote it";

    record->muted_until = 2000;
    store.mark_changed(41);
    ASSERT_TRUE(store.save());
    // The second copy waits for the first write: it is still changed.
    EXPECT_EQ(store.changed, std::vector<uint64_t>{41});
    disk.hold(false);
    disk.finish();
    EXPECT_NE(file().find("muted_until = 1000"), std::string::npos) << file();

    // finish ran the first write's done step, which frees 41 to be saved again; changed is emptied
    // at the hand-over, before that save's done step has run.
    ASSERT_TRUE(store.save());
    EXPECT_TRUE(store.changed.empty());
    disk.finish();
    EXPECT_NE(file().find("muted_until = 2000"), std::string::npos) << file();
}

TEST_F(AccountsSaveThread, TheSavedTextIsTheRecordAsItWasWhenTheSaveWasHandedOver)
{
    record->ban_reason = "first";
    store.mark_changed(41);
    disk.hold(true);
    ASSERT_TRUE(store.save());
    // Not marked as changed, and made while the writer is held: if the job read the live record
    // instead of a copy, this text would be in the file.
    record->ban_reason = "changed after the copy";
    disk.hold(false);
    disk.finish();
    EXPECT_NE(file().find("ban_reason = first"), std::string::npos) << file();
    EXPECT_TRUE(store.saving.empty());
}

TEST_F(AccountsSaveThread, AnUnloadedRecordIsWrittenBehindItsEarlierWrite)
{
    record->muted_until = 1000;
    store.mark_changed(41);
    disk.hold(true);
    ASSERT_TRUE(store.save());
    record->muted_until = 3000;
    store.mark_changed(41);
    // unload cannot leave the change for a later save as save does, since the record goes away. It
    // queues the second write at once, and the writer's order makes 3000 land after 1000.
    store.unload(41);
    disk.hold(false);
    disk.finish();
    EXPECT_NE(file().find("muted_until = 3000"), std::string::npos) << file();
}

TEST(ServerShutDownThread, ASaveInFlightAtShutDownCompletesAndARecordItHeldBackIsWrittenToo)
{
    test::TempFolder dir;
    Server server;
    ASSERT_TRUE(server.start(test::test_server_options(dir)));
    auto a = std::make_unique<Account>();
    a->id = 8;
    a->code_name = "Eight";
    a->muted_until = 1000;
    Account& record = *a;
    server.accounts.records[8] = std::move(a);
    server.accounts.mark_changed(8);
    server.disk.hold(true);
    server.tick(20.5); // the periodic save hands the record over
    EXPECT_EQ(server.last_save_at, 20.5);
    EXPECT_FALSE(std::filesystem::exists(dir / "accounts/8.cfg"));
    record.muted_until = 2000;
    server.accounts.mark_changed(8);

    // The disk comes back while the server shuts down.
    std::thread disk_back([&server] {
        // shut_down blocks until the writer is through, so another thread has to let it go. The 50
        // milliseconds make it likely that the wait has begun by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        server.disk.hold(false);
    });
    // The first write carries 1000, and the change to 2000 could not be saved while it was in
    // flight. Shutting down has to wait for the first, then save and wait again.
    server.shut_down();
    disk_back.join();
    const std::string text = eng::fs::read_text(dir / "accounts/8.cfg").value_or("");
    EXPECT_NE(text.find("muted_until = 2000"), std::string::npos) << text;
    EXPECT_TRUE(server.accounts.saving.empty());
}

} // namespace
} // namespace tlns
