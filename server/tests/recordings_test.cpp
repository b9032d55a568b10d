// The recordings a server keeps: the notes read back at start, pruning, a
// soldier's list of his matches, and the paced download of one recording,
// read off the tick and bounded per soldier and for the whole server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/log.h"
#include "game/proto/framing.h"
#include "game/proto/staff.h"
#include "game/rules/modes.h"
#include "server/server.h"
#include "server/tests/loopback_soldiers.h"
#include "server/tests/test_options.h"

namespace tlns {
namespace {

using tln::proto::Msg;
namespace fs = std::filesystem;

// Tests a server's recordings from the notes on disk to the chunks a client receives. An index in
// memory, filled by a scan of the folder or directly by a test, decides who may list and download
// a match. Disk work is handed to a writer queue, so tests call disk.finish() to wait for it, or
// let the tick collect it. A request sets a download on the peer, the read fills it, and each tick
// then sends parts until the limits per tick and on unacknowledged parts stop it.
constexpr uint32_t part = uint32_t(tln::proto::replay_part_max); // 24,576

// Makes repeatable bytes that show when parts are swapped. The i * 31 term repeats every 256
// bytes, and a part is a multiple of 256, so alone it would make all parts equal. The shift adds 1
// every 512 bytes, so each part starts 48 higher than the one before.
std::vector<uint8_t> pattern(size_t n, uint8_t seed = 1)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 31 + (i >> 9));
    return b;
}

// Returns nothing because ASSERT needs a void function. A failure ends this helper but not the
// test that called it.
void put_text(const std::string& path, const std::string& text)
{
    ASSERT_TRUE(eng::fs::write_text_atomic(path, text)) << path;
}

void put_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    ASSERT_TRUE(eng::fs::write_file_atomic(path, bytes.data(), bytes.size())) << path;
}

// A soldier's recordings on a server that keeps them in a folder of the
// test's own.
class Recordings : public test::LoopbackSoldiers {
protected:
    // Naming a folder is what turns recording on; NoRecordings below leaves this override out.
    ServerOptions server_options() override
    {
        ServerOptions o = test::test_server_options(dir);
        o.recordings_dir = folder();
        return o;
    }
    std::string folder() const { return dir / "recordings"; }
    std::string file(const std::string& name) const { return folder() + "/" + name; }

    // A finished recording of `bytes` bytes, kept in the index and on disk.
    std::vector<uint8_t> keep(uint32_t match, std::vector<uint64_t> players, size_t bytes = 100)
    {
        // Seeded with the match id, so two recordings of one size still differ and a mix-up shows.
        std::vector<uint8_t> content = pattern(bytes, uint8_t(match));
        put_bytes(server.replay_path(match), content);
        RecordingInfo info;
        info.match = match;
        // Ten minutes ago with 300 seconds of play: the match ended five minutes ago, well inside
        // the days kept.
        info.started = uint64_t(Server::now()) - 600;
        info.map = "arena";
        info.seconds = 300;
        info.bytes = uint32_t(bytes);
        // Sized before the move on the next line, which leaves players unspecified.
        info.teams.assign(players.size(), 0);
        info.accounts = std::move(players);
        info.finished = true;
        // This fills the index in memory only. No notes file is written, so a test that needs one
        // calls write_recording_info() itself.
        server.recordings[match] = info;
        return content;
    }
    uint64_t account(size_t i) { return server.peers.at(links[i]).account->id; }
    // The reference dies with the peer, so do not hold it across an erase from server.peers.
    Peer& peer(size_t i) { return server.peers.at(links[i]); }

    // Each call hands over what came since the last one, so callers add the results up. Reading
    // the inbox also polls the client, which is how acknowledgements get back to the server; a
    // long download stalls if this is not called between ticks.
    std::vector<tln::proto::ReplayChunk> chunks(size_t i)
    {
        std::vector<tln::proto::ReplayChunk> out;
        for (const eng::net::Bytes& b : of(inbox(i), Msg::ReplayChunk)) {
            tln::proto::ReplayChunk c;
            EXPECT_TRUE(tln::proto::decode_replay_chunk(b, c));
            out.push_back(std::move(c));
        }
        return out;
    }
    // The one refusal soldier i got for `match`, or what he got instead.
    std::string refusal(size_t i, uint32_t match)
    {
        const std::vector<tln::proto::ReplayChunk> got = chunks(i);
        // With no chunk or several, the count comes back as text, so the caller's comparison fails
        // and prints what really arrived.
        if (got.size() != 1) return "(" + std::to_string(got.size()) + " chunks)";
        const tln::proto::ReplayChunk& c = got[0];
        EXPECT_EQ(c.match, match);
        // A refusal is a chunk with an error and nothing else: no size, no offset, no data.
        EXPECT_EQ(c.size, 0u);
        EXPECT_EQ(c.offset, 0u);
        EXPECT_TRUE(c.data.empty());
        return c.error;
    }
    std::vector<tln::proto::ReplayEntry> list_of(size_t i)
    {
        server.send_recording_list(peer(i));
        std::vector<tln::proto::ReplayEntry> entries;
        const std::vector<eng::net::Bytes> lists = of(inbox(i), Msg::ReplayList);
        EXPECT_EQ(lists.size(), 1u);
        if (!lists.empty()) {
            EXPECT_TRUE(tln::proto::decode_replay_list(lists[0], entries));
        }
        return entries;
    }
    // The bytes a download put together, chunk by chunk in order.
    static std::vector<uint8_t> joined(const std::vector<tln::proto::ReplayChunk>& got)
    {
        std::vector<uint8_t> out;
        // Each offset must equal the bytes gathered so far, so a gap, a repeat or a swap fails
        // here even before the contents are compared.
        for (const tln::proto::ReplayChunk& c : got) {
            EXPECT_EQ(c.offset, out.size());
            EXPECT_TRUE(c.error.empty()) << c.error;
            out.insert(out.end(), c.data.begin(), c.data.end());
        }
        return out;
    }
};

// Three notes are good enough to keep, and each of the others has one fault that must rule it out.
// Kept notes may still hold poor values, which are cleaned one by one without losing the match.
TEST_F(Recordings, TheScanKeepsTheNotesWhoseRecordingIsThereAndSkipsTheRest)
{
    // These values are awkward but usable: a leading zero, a blank entry among the accounts, the
    // largest 64-bit id, spaces around names, and a team and a winner past their range.
    put_text(file("12.info"), "[recording]\n"
                              "match = 12\nstarted = 010\nmap = arena\nmode = 4\n"
                              "seconds = 300\nbytes = 100\n"
                              "accounts = 5, ,18446744073709551615\nnames = ann , ben\n"
                              "teams = 1,9\nfinished = true\nwinner = 7\n"
                              "winner_account = 12345678901234\nreport_waiting = true\n");
    put_bytes(file("12.replay"), pattern(100));
    // Lists with nothing after the equals sign, and several keys missing altogether, to show the
    // defaults.
    put_text(file("7.info"), "[recording]\nmatch = 7\nmap = canyon\naccounts =\nnames =\n"
                             "teams =\n");
    put_bytes(file("7.replay"), pattern(10));
    // Nearly every value here is of the wrong kind or out of range, yet the match id is good and a
    // recording lies beside the notes, so the entry is kept.
    put_text(file("9.info"), "[recording]\nmatch = 9\nstarted = soon\nmode = abc\n"
                             "seconds = -5\nbytes = 99999999999\naccounts = x,7\n"
                             "teams = -1,two\nfinished = maybe\nwinner = -1\n"
                             "winner_account = nobody\n");
    put_bytes(file("9.replay"), pattern(10));
    put_text(file("30.info"), "[recording]\nmatch = 30\n"); // no recording beside it
    // The number under 42.info is 2^32 + 42. Cut down to 32 bits it would be 42 and fit its file
    // name, so the range has to be checked before the value is narrowed.
    const struct {
        const char* name;
        const char* text;
    } skipped[] = {
        {"40.info", "[recording\nmatch = 40\n"},          // does not parse
        {"41.info", "[other]\nmatch = 41\n"},              // no section recording
        {"0.info", "[recording]\nmatch = 0\n"},            // no match id
        {"42.info", "[recording]\nmatch = 4294967338\n"},  // past 32 bits
        {"43.info", "[recording]\nmatch = many\n"},        // not a number
    };
    for (const auto& s : skipped) {
        put_text(file(s.name), s.text);
        // Takes the digits before the dot, one for "0.info" and two for the others. Each gets a
        // recording beside it, so only the notes themselves can be the reason for skipping it.
        put_bytes(file(std::string(s.name).substr(0, s.name[1] == '.' ? 1 : 2) + ".replay"),
                  pattern(5));
    }
    put_bytes(file("42.replay"), pattern(5));
    // These lines would be valid notes for match 44 and the padding is one long comment, so size
    // alone rules the file out.
    std::string padded = "[recording]\nmatch = 44\n";
    padded.resize(size_t(2) << 20, '#'); // two megabytes of comment: no notes of ours
    put_text(file("44.info"), padded);
    put_bytes(file("44.replay"), pattern(5));
    // Good notes with a recording beside them, but without the .info ending.
    put_text(file("99.txt"), "[recording]\nmatch = 99\n");
    put_bytes(file("99.replay"), pattern(5));

    server.scan_recordings();
    ASSERT_EQ(server.recordings.size(), 3u);
    ASSERT_EQ(server.recordings.count(12), 1u);
    ASSERT_EQ(server.recordings.count(7), 1u);
    ASSERT_EQ(server.recordings.count(9), 1u);
    // One past the highest id kept, 12. The skipped files do not count, though their names go up
    // to 99.
    EXPECT_EQ(server.next_match_id(), 13u);

    const RecordingInfo& a = server.recordings.at(12);
    EXPECT_EQ(a.started, 10u); // base ten, not octal
    EXPECT_EQ(a.map, "arena");
    EXPECT_EQ(a.mode, 4);
    EXPECT_EQ(a.seconds, 300u);
    EXPECT_EQ(a.bytes, 100u);
    // The blank between the commas is dropped and takes no place in the list.
    EXPECT_EQ(a.accounts, (std::vector<uint64_t>{5, UINT64_MAX}));
    EXPECT_EQ(a.names, (std::vector<std::string>{"ann", "ben"}));
    // Team 9 is clamped to 3, the highest value, and the winner of 7 below likewise.
    EXPECT_EQ(a.teams, (std::vector<uint8_t>{1, 3}));
    EXPECT_TRUE(a.finished);
    EXPECT_EQ(a.winner, 3);
    EXPECT_EQ(a.winner_account, 12345678901234u);
    EXPECT_TRUE(a.report_waiting);
    EXPECT_FALSE(a.playing);

    const RecordingInfo& b = server.recordings.at(7);
    EXPECT_EQ(b.map, "canyon");
    EXPECT_TRUE(b.accounts.empty());
    EXPECT_TRUE(b.names.empty());
    EXPECT_TRUE(b.teams.empty());
    EXPECT_FALSE(b.finished);
    EXPECT_EQ(b.winner, 2); // missing: no team won
    EXPECT_EQ(b.winner_account, 0u);
    EXPECT_FALSE(b.report_waiting);

    // Values of the wrong kind take their defaults, or clamp.
    const RecordingInfo& c = server.recordings.at(9);
    EXPECT_EQ(c.started, 0u);
    EXPECT_EQ(c.mode, 0);
    EXPECT_EQ(c.seconds, 0u);
    // Too large a number stops at the limit, whereas the seconds of -5 above became 0.
    EXPECT_EQ(c.bytes, UINT32_MAX);
    // An unreadable account becomes 0 but keeps its place, so 7 stays second and still lines up
    // with the second team.
    EXPECT_EQ(c.accounts, (std::vector<uint64_t>{0, 7}));
    EXPECT_EQ(c.teams, (std::vector<uint8_t>{0, 0}));
    EXPECT_FALSE(c.finished);
    // A winner of -1 clamps to 0, unlike a missing winner, which defaults to 2.
    EXPECT_EQ(c.winner, 0);
    EXPECT_EQ(c.winner_account, 0u);

    // Nothing was deleted.
    EXPECT_TRUE(fs::exists(file("30.info")));
    EXPECT_TRUE(fs::exists(file("40.info")));
}

// Writes the notes of a running and of an ended match, forgets them, and scans them back from the
// disk.
TEST_F(Recordings, NotesWrittenAreReadBackAsTheyWere)
{
    RecordingInfo running;
    running.match = 3;
    running.started = 1700000000;
    running.map = "shanghai";
    running.mode = 2;
    running.seconds = 12;
    running.bytes = 4000;
    running.playing = true;
    running.accounts = {1001, 1002};
    running.names = {"ann", "ben"};
    running.teams = {0, 1};
    RecordingInfo ended = running;
    ended.match = 4;
    ended.playing = false;
    ended.finished = true;
    ended.winner = 1;
    ended.winner_account = 9000000000ull;
    ended.report_waiting = true;
    for (const RecordingInfo* info : {&running, &ended}) {
        EXPECT_TRUE(server.write_recording_info(*info));
        // The scan passes over notes with no recording beside them, so each needs a file of its
        // own.
        put_bytes(server.replay_path(info->match), pattern(4000));
    }
    // The notes are written through the writer's queue; without waiting, the scan could run before
    // they are on disk.
    server.disk.finish();
    // Emptied so that what is compared below can have come from the files alone.
    server.recordings.clear();
    server.scan_recordings();
    ASSERT_EQ(server.recordings.size(), 2u);
    RecordingInfo was_running = running;
    was_running.playing = false; // never written: after a restart it is over
    EXPECT_EQ(server.recordings.at(3), was_running);
    EXPECT_EQ(server.recordings.at(4), ended);
}

// A match's age counts from its end, which is started plus seconds. Case 4 began 100 seconds
// before the limit of seven days but lasted 200, so it ended 100 seconds inside it and stays. One
// still being played, or whose report waits, is kept at any age.
TEST_F(Recordings, PruningDropsOnlyWhatEndedBeforeTheDaysKept)
{
    const uint64_t wall = uint64_t(Server::now());
    const uint64_t day = 86400;
    const struct {
        uint32_t match;
        uint64_t started;
        uint32_t seconds;
        bool playing;
        bool report_waiting;
        bool kept;
    } cases[] = {
        {1, wall - 8 * day, 60, false, false, false},
        {2, wall - 300 * day, 60, false, true, true},  // its report still waits
        {3, wall - 8 * day, 60, true, false, true},    // still being played
        {4, wall - 7 * day - 100, 200, false, false, true}, // ended within the days kept
        {5, 0, 0, false, false, false},
        {6, UINT64_MAX, 4000000000u, false, false, true}, // no overflow into the past
    };
    for (const auto& c : cases) {
        // keep() supplies the recording and an index entry, whose times and flags are then
        // replaced before the notes are written, so index and notes agree.
        keep(c.match, {1001});
        RecordingInfo& info = server.recordings.at(c.match);
        info.started = c.started;
        info.seconds = c.seconds;
        info.playing = c.playing;
        info.report_waiting = c.report_waiting;
        server.write_recording_info(info);
    }
    // The notes must be on disk before pruning starts, or a late write could bring back a file
    // just removed. The second wait lets the removals finish before the files are looked for.
    server.disk.finish();
    server.prune_recordings();
    server.disk.finish();
    for (const auto& c : cases) {
        const std::string id = std::to_string(c.match);
        // Index, recording and notes must go or stay together; a leftover of any one fails the
        // case.
        EXPECT_EQ(server.recordings.count(c.match), c.kept ? 1u : 0u) << id;
        EXPECT_EQ(fs::exists(file(id + ".replay")), c.kept) << id;
        EXPECT_EQ(fs::exists(file(id + ".info")), c.kept) << id;
    }
}

TEST_F(Recordings, TheListHoldsTheHundredNewestFinishedMatchesOfThePlayer)
{
    join("ann");
    join("ben");
    // The start time rises with the match id, so newest first means highest id first. finished is
    // not set here: what keeps match 151 off the list is playing.
    const auto entry = [](uint32_t match, uint64_t player, bool playing) {
        RecordingInfo info;
        info.match = match;
        info.started = 1000 + match;
        info.map = "arena";
        info.seconds = 70000;
        info.playing = playing;
        info.accounts = {player};
        return info;
    };
    for (uint32_t m = 1; m <= 150; ++m) server.recordings[m] = entry(m, account(0), false);
    server.recordings[151] = entry(151, account(0), true);
    server.recordings[152] = entry(152, account(1), false);

    const std::vector<tln::proto::ReplayEntry> ann = list_of(0);
    ASSERT_EQ(ann.size(), 100u);
    // Of the 150 matches the list runs from 150 down to 51, and the 50 oldest fall off.
    for (size_t i = 0; i < ann.size(); ++i) EXPECT_EQ(ann[i].match, 150 - i);
    EXPECT_EQ(ann[0].started, 1150u);
    // 70,000 seconds do not fit the entry's 16 bits, so they stop at the largest value. Plain
    // truncation would have shown 4,464.
    EXPECT_EQ(ann[0].seconds, 65535u);
    EXPECT_EQ(ann[0].players, 1u);
    EXPECT_EQ(ann[0].map, "arena");

    const std::vector<tln::proto::ReplayEntry> ben = list_of(1);
    ASSERT_EQ(ben.size(), 1u);
    EXPECT_EQ(ben[0].match, 152u);
}

TEST_F(Recordings, EachEntryTellsThePlayersTeamAndOutcome)
{
    join("ann");
    const uint64_t me = account(0);
    // Outcome 1 is won, 0 lost, 2 a draw and 3 none. A winner of 2 means that no team won: for a
    // player on team 0 or 1 that is a draw, while for one on team 2, in a match without teams,
    // winner_account decides.
    const struct {
        std::vector<uint8_t> teams; // ann is the first account of two
        bool finished;
        uint8_t winner;
        uint64_t winner_account;
        uint8_t team;
        uint8_t outcome;
        // Defaulted so that just the Training rows have to name a mode.
        uint8_t mode = 0;
    } cases[] = {
        {{0, 1}, true, 0, 0, 0, 1},
        {{1, 0}, true, 0, 0, 1, 0},
        {{0, 1}, true, 2, 0, 0, 2},  // a draw
        {{2, 2}, true, 2, me, 2, 1}, // no teams: she won herself
        {{2, 2}, true, 2, 7, 2, 0},
        {{3, 0}, true, 0, 0, 3, 3},  // an observer has no outcome
        {{0, 1}, false, 0, 0, 0, 3}, // not finished
        {{}, true, 2, me, 2, 1},     // teams shorter than the accounts
        // Nothing is won or lost in Training, whoever the match names.
        {{0, 1}, true, 0, 0, 0, 3, tln::training_mode},
        {{1, 0}, true, 0, 0, 1, 3, tln::training_mode},
        {{2, 2}, true, 2, me, 2, 3, tln::training_mode},
    };
    uint32_t match = 1;
    for (const auto& c : cases) {
        RecordingInfo info;
        info.match = match++;
        info.accounts = {me, 7};
        // Teams go by position with the accounts, so the first entry is ann's. In the row with no
        // teams at all she counts as team 2.
        info.teams = c.teams;
        info.finished = c.finished;
        info.winner = c.winner;
        info.winner_account = c.winner_account;
        info.mode = c.mode;
        server.recordings[info.match] = info;
    }
    const std::vector<tln::proto::ReplayEntry> entries = list_of(0);
    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The list runs backwards against the table: of 11 entries, case 0 is at index 10.
        const tln::proto::ReplayEntry& e = entries[std::size(cases) - 1 - i]; // newest first
        EXPECT_EQ(e.match, i + 1);
        EXPECT_EQ(e.team, cases[i].team) << i;
        EXPECT_EQ(e.outcome, cases[i].outcome) << i;
        EXPECT_EQ(e.players, 2u);
    }
}

// Each match here fails for a reason of its own. The refusal has to come as one chunk, with no
// download left open on the peer.
TEST_F(Recordings, RequestsThatCannotBeServedAreRefusedWithOneChunk)
{
    join("ann");
    const uint64_t me = account(0);
    keep(2, {});
    keep(3, {77});
    keep(4, {me});
    server.recordings[4].playing = true;
    keep(5, {me});
    // The index still knows this match, but its file is gone, so the refusal comes from looking at
    // the disk.
    fs::remove(server.replay_path(5));
    keep(6, {me}, 0);
    keep(7, {me}, 1);
    // truncate() lengthens the file to 268,435,457 bytes, one past the limit, without the test
    // having to write them.
    ASSERT_EQ(truncate(server.replay_path(7).c_str(), off_t(256 << 20) + 1), 0);
    keep(8, {me});
    fs::remove(server.replay_path(8));
    // Something does exist at that path, but a directory is not a recording and gets the same
    // answer as a missing file.
    fs::create_directory(server.replay_path(8));

    // One sentence for a match that does not exist and for one the soldier was not in, so the
    // answer does not tell him which it was.
    const std::string not_yours =
        "You did not play in that match, or its recording is no longer kept.";
    const struct {
        uint32_t match;
        std::string text;
    } cases[] = {
        {99, not_yours}, // no such match
        {2, not_yours},  // nobody played in it
        {3, not_yours},  // others did
        {4, "That match is still being played: its recording is yours once it is over."},
        {5, "No recording of match 5 is kept."},
        {6, "That recording cannot be sent."}, // empty
        {7, "That recording cannot be sent."}, // past 256 MiB
        {8, "No recording of match 8 is kept."},
    };
    for (const auto& c : cases) {
        server.request_recording(peer(0), c.match);
        EXPECT_EQ(refusal(0, c.match), c.text) << c.match;
        EXPECT_FALSE(peer(0).replay_send) << c.match;
    }
    std::string error;
    // Called directly, send_recording() hands the reason back through error, where
    // request_recording() sends it to the soldier as a chunk.
    EXPECT_FALSE(server.send_recording(peer(0), 0, &error));
    EXPECT_EQ(error, "No recording of match 0 is kept.");
}

TEST_F(Recordings, ARecordingOfOneByteMoreThanAPartGoesInTwoChunksInOneTick)
{
    join("ann");
    // 24,577 bytes: one full part and a second one of a single byte.
    const std::vector<uint8_t> content = keep(9, {account(0)}, part + 1);
    server.request_recording(peer(0), 9);
    // The download is open from the request on, before any byte has been read.
    ASSERT_TRUE(peer(0).replay_send);
    server.disk.finish(); // the read is done
    server.tick(eng::now());
    EXPECT_FALSE(peer(0).replay_send) << "all sent in one tick";
    const std::vector<tln::proto::ReplayChunk> got = chunks(0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].data.size(), part);
    EXPECT_EQ(got[1].data.size(), 1u);
    // size is that of the whole recording in each chunk, so it differs from the length of the data
    // carried.
    for (const auto& c : got) EXPECT_EQ(c.size, part + 1);
    EXPECT_EQ(joined(got), content);
}

TEST_F(Recordings, AHundredPartsGoAtMostFourATickAndArriveWhole)
{
    join("ann");
    const std::vector<uint8_t> content = keep(10, {account(0)}, 100 * size_t(part));
    server.request_recording(peer(0), 10);
    server.disk.finish();
    std::vector<tln::proto::ReplayChunk> got;
    int ticks = 0;
    // The bound keeps a stalled download from looping forever; it is far above the 25 ticks that
    // four parts each would take.
    for (int i = 0; i < 400 && peer(0).replay_send; ++i) {
        const uint64_t before = peer(0).replay_send->sent;
        server.tick(eng::now());
        // The tick that sends the last part also closes the download, so there is no count left to
        // read and the full length stands in for it.
        const uint64_t after = peer(0).replay_send ? peer(0).replay_send->sent : content.size();
        EXPECT_LE(after - before, 4u * part);
        // Counts just the ticks that sent something. A tick that waits for acknowledgements sends
        // nothing and must not add to the total.
        ticks += after > before;
        for (tln::proto::ReplayChunk& c : chunks(0)) got.push_back(std::move(c));
    }
    // Picks up parts that were sent but not yet read when the loop ended.
    for (tln::proto::ReplayChunk& c : chunks(0)) got.push_back(std::move(c));
    EXPECT_FALSE(peer(0).replay_send);
    EXPECT_GE(ticks, 25);
    ASSERT_EQ(got.size(), 100u);
    EXPECT_EQ(joined(got), content);
}

TEST_F(Recordings, NoPartGoesWhileEightWaitForTheirAcknowledgement)
{
    join("ann"); // its client is never polled again, so it acknowledges nothing
    keep(11, {account(0)}, 20 * size_t(part));
    server.request_recording(peer(0), 11);
    server.disk.finish();
    // Five ticks of four parts could send all 20. Without acknowledgements, sending stops at 8,
    // which two ticks already reach.
    for (int i = 0; i < 5; ++i) server.tick(eng::now());
    ASSERT_TRUE(peer(0).replay_send);
    EXPECT_EQ(peer(0).replay_send->sent, 8u * part);
    EXPECT_EQ(server.host.pending_reliable_messages(links[0]), 8u);
}

TEST_F(Recordings, ANewRequestReplacesTheDownloadAndLeavingEndsIt)
{
    join("ann");
    keep(12, {account(0)}, 300);
    const std::vector<uint8_t> second = keep(13, {account(0)}, 200);
    server.request_recording(peer(0), 12);
    // Two reads are now under way, and the first to come back belongs to the download just
    // replaced. Its bytes must be dropped and not sent as match 13.
    server.request_recording(peer(0), 13); // before the first read is done
    server.disk.finish();
    ASSERT_TRUE(peer(0).replay_send);
    EXPECT_EQ(peer(0).replay_send->match, 13u);
    server.tick(eng::now());
    const std::vector<tln::proto::ReplayChunk> got = chunks(0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].match, 13u);
    EXPECT_EQ(got[0].data, second);

    // A read still under way when the soldier leaves finds nobody to send to.
    server.request_recording(peer(0), 12);
    // The read's result has to look the soldier up again when it arrives; a reference kept from
    // the time of the request would dangle here.
    server.peers.erase(links[0]);
    server.disk.finish();
    // The late result must not put the peer back into the map either, as a lookup with operator[]
    // would.
    EXPECT_EQ(server.peers.count(links[0]), 0u);
}

TEST_F(Recordings, TheReadComesAfterTheWritesHandedOverBeforeIt)
{
    join("ann");
    keep(14, {account(0)}, 10);
    keep(15, {account(0)}, 10);
    const std::vector<uint8_t> whole = pattern(3000, 9);
    // The match's last blocks were handed over before the request.
    server.disk.hold(true);
    // The queue is held, so this write is still waiting when the request comes. The lambda has
    // copies of the path and the bytes because it runs later.
    server.disk.post([path = server.replay_path(14), whole] {
        eng::fs::write_file_atomic(path, whole.data(), whole.size());
    });
    server.request_recording(peer(0), 14);
    server.disk.hold(false);
    server.disk.finish();
    server.tick(eng::now());
    // The soldier gets all 3,000 bytes, not the 10 that were on disk and in the index when he
    // asked.
    EXPECT_EQ(joined(chunks(0)), whole);

    // A recording gone by the time it is read is refused then.
    server.disk.hold(true);
    // The file still exists when the request is made and is gone when its turn to be read comes,
    // so the refusal comes from the read itself.
    server.disk.post([path = server.replay_path(15)] { fs::remove(path); });
    server.request_recording(peer(0), 15);
    server.disk.hold(false);
    server.disk.finish();
    EXPECT_EQ(refusal(0, 15), "No recording of match 15 is kept.");
    EXPECT_FALSE(peer(0).replay_send);
}

// Three limits in turn: four reads waiting per soldier, one copy of the bytes for downloads of the
// same recording, and a cap on the bytes held by the whole server.
TEST_F(Recordings, ReadsAreBoundedPerSoldierAndForTheServerAndSharedWhenTheSame)
{
    join("ann");
    join("ben");
    join("cat");
    for (uint32_t m = 1; m <= 6; ++m) keep(m, {account(0), account(1), account(2)}, 100);

    // Ann looks through five of them at once: the fifth read waits.
    for (uint32_t m = 1; m <= 4; ++m) {
        std::string error;
        // Each call replaces the download before it, but the earlier reads are still queued and go
        // on counting against her until they are done.
        EXPECT_TRUE(server.send_recording(peer(0), m, &error)) << error;
    }
    server.request_recording(peer(0), 5);
    EXPECT_EQ(refusal(0, 5), "You asked for too many recordings: try again in 15 second(s).");
    server.disk.finish();
    ASSERT_TRUE(peer(0).replay_send);
    // All four reads have come back, and just the last one asked for is kept as her download.
    EXPECT_EQ(peer(0).replay_send->match, 4u);

    // Ben's download of the same recording shares Ann's bytes at once.
    server.replay_bytes_max = 150;
    std::string error;
    // Recording 4 is 100 bytes and already held for Ann. Counted once it stays under the cap of
    // 150; a second copy would make 200 and be refused.
    ASSERT_TRUE(server.send_recording(peer(1), 4, &error)) << error;
    ASSERT_TRUE(peer(1).replay_send);
    EXPECT_EQ(peer(1).replay_send->bytes, peer(0).replay_send->bytes);
    // Cat's of another would hold 200 bytes where 150 may be held.
    EXPECT_FALSE(server.send_recording(peer(2), 6, &error));
    EXPECT_EQ(error, "This server is sending too many recordings at once: try again in a minute.");
    server.replay_bytes_max = replay_bytes_held_max;
    // The same request passes once the cap is back, so the cap was the reason, and the refusal
    // left nothing behind that blocks her.
    EXPECT_TRUE(server.send_recording(peer(2), 6, &error)) << error;
}

// The reads run on the writer thread while the tick goes on; each comes
// back through the tick's own poll of the writer.
TEST_F(Recordings, ThreadedReadsOfSeveralDownloadsComeBackThroughTheTick)
{
    join("ann");
    join("ben");
    join("cat");
    const std::vector<uint64_t> all = {account(0), account(1), account(2)};
    // Five full parts and 17 bytes, 122,897 in all, so this one ends in a short sixth chunk while
    // the other ends exactly on a part.
    const std::vector<uint8_t> first = keep(21, all, 5 * size_t(part) + 17);
    const std::vector<uint8_t> second = keep(22, all, 3 * size_t(part));
    server.request_recording(peer(0), 21);
    server.request_recording(peer(1), 22);
    // The same recording as the first soldier's, asked for while that one's read may still be
    // under way.
    server.request_recording(peer(2), 21);
    std::vector<tln::proto::ReplayChunk> got[3];
    // disk.finish() is not called here on purpose: the reads have to come back through the tick.
    // The 200 rounds are a bound, and the loop ends as soon as all three downloads are closed.
    for (int i = 0; i < 200; ++i) {
        server.tick(eng::now());
        for (size_t s = 0; s < 3; ++s)
            for (tln::proto::ReplayChunk& c : chunks(s)) got[s].push_back(std::move(c));
        if (!peer(0).replay_send && !peer(1).replay_send && !peer(2).replay_send) break;
    }
    for (size_t s = 0; s < 3; ++s)
        for (tln::proto::ReplayChunk& c : chunks(s)) got[s].push_back(std::move(c));
    EXPECT_EQ(joined(got[0]), first);
    EXPECT_EQ(joined(got[1]), second);
    EXPECT_EQ(joined(got[2]), first);
}

// A server that keeps no recordings writes, prunes and serves none.
class NoRecordings : public test::LoopbackSoldiers {};

// With no folder set, each operation has to do nothing without failing, and a soldier who did play
// still gets a clear refusal.
TEST_F(NoRecordings, NothingIsWrittenOrPrunedAndRequestsAreRefused)
{
    join("ann");
    const uint64_t me = server.peers.at(links[0]).account->id;
    const uint32_t match = server.next_match_id();
    EXPECT_EQ(server.replay_path(match), "");
    RecordingInfo info;
    info.match = match;
    info.accounts = {me};
    info.finished = true;
    // Having nowhere to write counts as success, so a caller does not take it for a disk error.
    EXPECT_TRUE(server.write_recording_info(info));
    server.disk.finish();
    const std::string name = std::to_string(match) + ".info";
    // With an empty folder, a path joined carelessly could end up in the working directory, at the
    // root, or in the test's own directory; all three are looked at.
    EXPECT_FALSE(fs::exists(name));
    EXPECT_FALSE(fs::exists("/" + name));
    EXPECT_FALSE(fs::exists(dir / name));

    server.prune_recordings(); // started 1970: past any days kept
    EXPECT_EQ(server.recordings.count(match), 1u);
    server.scan_recordings();
    // The scan replaces the index and does not add to it, so with no folder to read it ends up
    // empty.
    EXPECT_TRUE(server.recordings.empty());

    // Put back because the scan has just dropped it. The match is finished and the soldier was in
    // it, which leaves the missing folder as the reason for the refusal.
    server.recordings[match] = info;
    server.request_recording(server.peers.at(links[0]), match);
    const auto got = of(inbox(0), Msg::ReplayChunk);
    ASSERT_EQ(got.size(), 1u);
    tln::proto::ReplayChunk c;
    ASSERT_TRUE(tln::proto::decode_replay_chunk(got[0], c));
    EXPECT_EQ(c.error, "This server does not record matches.");
}

} // namespace
} // namespace tlns
