// The match recording file: what the writer puts down, what the reader makes
// of whole, cut, damaged and forged files, and a long match read back.
#include "game/rules/recording.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "eng/files.h"
#include "eng/tests/temp_folder.h"
#include "eng/text.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"

namespace tln {
namespace {

using Bytes = std::vector<uint8_t>;

// The header shared by most tests. Its digest is 64 characters long, the most the reader takes,
// and its setup is a real encoded match load, so the long-match test can decode it again after the
// round trip.
RecordingHeader sample_header()
{
    RecordingHeader h;
    h.version = 24;
    h.match_id = 31337;
    h.started = 1767225600;
    h.server_name = "This PC";
    proto::MatchSetup setup;
    setup.room.name = "night shift";
    setup.seed = 99;
    proto::MatchPlayer p;
    p.id = 3;
    p.name = "rook";
    setup.players.push_back(p);
    h.setup = proto::encode_match_load(setup);
    h.packs_digest = std::string(64, 'd');
    h.packs = {"castle:" + std::string(64, 'a'), "tower:" + std::string(64, 'b')};
    return h;
}

// [SECTION] Hand-made files

void put32(Bytes& out, uint32_t v)
{
    eng::net::put_u32(out, v);
}

// Builds the header by hand, independently of the writer, so a layout change in the writer shows
// up as a byte difference. The fixed part is 24 bytes: magic, format, version and match id at 4
// each, then the start time at 8. Format 1 stops after the setup; format 2 adds the packs digest
// and a 16-bit count of pack names.
Bytes header_bytes(const RecordingHeader& h, uint32_t format)
{
    Bytes out = {'T', 'L', 'N', 'R'};
    put32(out, format);
    put32(out, h.version);
    put32(out, h.match_id);
    eng::net::put_u64(out, uint64_t(h.started));
    eng::net::write_blob(out, h.server_name);
    put32(out, uint32_t(h.setup.size()));
    out.insert(out.end(), h.setup.begin(), h.setup.end());
    if (format == 2) {
        eng::net::write_blob(out, h.packs_digest);
        eng::net::put_u16(out, uint16_t(h.packs.size()));
        for (const std::string& p : h.packs)
            eng::net::write_blob(out, p);
    }
    return out;
}

// Each entry is a 4-byte time, a 4-byte message length and the message, so it costs 8 bytes more
// than its message. The block sizes worked out in the tests below rest on that.
Bytes entries_bytes(const std::vector<RecordingEntry>& entries)
{
    Bytes out;
    for (const RecordingEntry& e : entries) {
        put32(out, uint32_t(e.time));
        put32(out, uint32_t(e.message.size()));
        out.insert(out.end(), e.message.begin(), e.message.end());
    }
    return out;
}

// A block head holds the raw size and then the stored size. Writing the same number twice marks
// the content as uncompressed.
void add_raw_block(Bytes& file, const Bytes& raw)
{
    put32(file, uint32_t(raw.size()));
    put32(file, uint32_t(raw.size()));
    file.insert(file.end(), raw.begin(), raw.end());
}

// compressBound gives the worst-case size, compress2 replaces it with the real one, and the buffer
// is cut down to match. The check is an EXPECT because an ASSERT cannot be used in a function that
// returns a value.
Bytes zlib(const Bytes& raw, int level = 6)
{
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), uLong(raw.size()), level), Z_OK);
    out.resize(size);
    return out;
}

// The raw size is passed in rather than measured, which lets a test claim a size that the stored
// bytes do not yield.
void add_block(Bytes& file, uint32_t raw_size, const Bytes& stored)
{
    put32(file, raw_size);
    put32(file, uint32_t(stored.size()));
    file.insert(file.end(), stored.begin(), stored.end());
}

// The end marker is a block head with both sizes zero. A file without it can load, but is not
// reported as complete.
void add_end(Bytes& file)
{
    file.insert(file.end(), 8, 0);
}

RecordingEntry entry(int32_t time, std::initializer_list<uint8_t> message)
{
    return {time, Bytes(message)};
}

// All that one load call gives back, so a test can check the result, the entries, the complete
// flag and the error text side by side.
struct Loaded {
    bool ok = false;
    RecordingHeader header;
    std::vector<RecordingEntry> entries;
    bool complete = false;
    std::string error;
};

Loaded load(const Bytes& file)
{
    Loaded l;
    l.complete = true; // load must clear it
    // A leftover entry goes in beforehand as well, so a load that refuses the file without
    // emptying the list, or one that appends to it, is caught.
    l.entries.push_back(entry(5, {1}));
    l.ok =
        RecordingReader::load(file.data(), file.size(), l.header, l.entries, l.complete, &l.error);
    return l;
}

// A file that cannot be read comes back as empty bytes, which the load then refuses, so the
// calling test fails on its checks instead of on a null value.
Bytes read_all(const std::string& path)
{
    auto bytes = eng::fs::read_file(path);
    return bytes ? *bytes : Bytes{};
}

// [SECTION] Writer

TEST(RulesRecording, WriterOpenedAndClosedAtOnceGivesHeaderAndEndMarker)
{
    engtest::TempFolder dir("recording");
    // The test makes neither of the two folders in this path, so open has to create them.
    const std::string path = dir.path + "/replays/deep/31337.replay";
    RecordingWriter w;
    ASSERT_TRUE(w.open(path, sample_header()));
    EXPECT_TRUE(w.is_open());
    // Taken before the close: at this point the count covers the header alone, which the
    // comparison with the hand-made header confirms.
    const uint64_t header_size = w.bytes_written;
    w.close();
    EXPECT_FALSE(w.is_open());

    Bytes want = header_bytes(sample_header(), 2);
    EXPECT_EQ(header_size, want.size());
    add_end(want);
    const Bytes file = read_all(path);
    EXPECT_EQ(file, want);

    const Loaded l = load(file);
    EXPECT_TRUE(l.ok);
    EXPECT_TRUE(l.entries.empty());
    EXPECT_TRUE(l.complete);
    EXPECT_TRUE(l.error.empty());
    EXPECT_EQ(l.header, sample_header());
}

TEST(RulesRecording, WriterThatCannotCreateItsFileStaysClosedAndDoesNothing)
{
    engtest::TempFolder dir("recording");
    // A plain file stands where the path needs a folder, so the folders below it cannot be created
    // and open must fail.
    const std::string blocker = dir.path + "/file";
    ASSERT_TRUE(eng::fs::write_file_atomic(blocker, "x", 1));
    RecordingWriter w;
    EXPECT_FALSE(w.open(blocker + "/under/a/file.replay", sample_header()));
    EXPECT_FALSE(w.is_open());
    const uint8_t m[] = {88, 0};
    // On a writer that did not open, these calls must do nothing, so a match can go on calling
    // them without checking is_open first.
    w.append(10, m, sizeof m);
    w.flush_block();
    w.close();
    EXPECT_EQ(w.bytes_written, 0u);
}

TEST(RulesRecording, BlocksFollowTheBufferTheFlushesAndTheClose)
{
    engtest::TempFolder dir("recording");
    const std::string path = dir.path + "/1.replay";
    RecordingWriter w;
    ASSERT_TRUE(w.open(path, sample_header()));
    const uint64_t header_size = w.bytes_written;
    const Bytes message(1000, 0x50);

    w.append(0, message.data(), message.size());
    w.flush_block(); // a timed flush or a round's end
    const uint64_t after_first = w.bytes_written;
    // The 8 bytes are the block head, so this shows that some content was stored as well. The
    // exact size is left open because it depends on the compression.
    EXPECT_GT(after_first, header_size + 8);
    // The file is measured while the writer is still open: a flushed block must already be visible
    // on disk, which is what the stopped-writer test relies on.
    EXPECT_EQ(read_all(path).size(), after_first);
    w.flush_block(); // empty: nothing
    EXPECT_EQ(w.bytes_written, after_first);

    // 262,144 bytes of entries make a block by themselves.
    int appended = 0;
    // A change in bytes_written is the sign that append wrote a block by itself, as no flush is
    // called in this loop.
    while (w.bytes_written == after_first) {
        w.append(10 + appended, message.data(), message.size());
        ++appended;
    }
    // Each entry takes 1000 + 8 bytes. After 260 of them the buffer holds 262,080 bytes, just
    // short of the target, and the 261st brings it to 263,088 and sets off the write.
    EXPECT_EQ(appended, int(recording_block_target / 1008) + 1);
    EXPECT_EQ(read_all(path).size(), w.bytes_written);

    w.append(5000, message.data(), 3);
    w.close();
    const Bytes file = read_all(path);
    EXPECT_GT(file.size(), w.bytes_written); // the last block and the end marker
    const Loaded l = load(file);
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(l.complete);
    // The count is the entry flushed first, those of the loop and the 3-byte one that close has to
    // write out.
    ASSERT_EQ(l.entries.size(), size_t(appended + 2));
    EXPECT_EQ(l.entries.back().time, 5000);
    EXPECT_EQ(l.entries.back().message, Bytes(3, 0x50));
}

TEST(RulesRecording, WriterStoppedMidMatchReadsBackToItsLastBlock)
{
    engtest::TempFolder dir("recording");
    const std::string path = dir.path + "/stopped.replay";
    std::vector<RecordingEntry> sent;
    Bytes at_stop;
    {
        RecordingWriter w;
        ASSERT_TRUE(w.open(path, sample_header()));
        for (int i = 0; i < 3000; ++i) {
            RecordingEntry e{i * 50, Bytes(size_t(40 + i % 200), uint8_t(i))};
            w.append(e.time, e.message.data(), e.message.size());
            sent.push_back(e);
            // Entries take 48 to 247 bytes, 147.5 on average, so the first 2000 come to 295,000
            // bytes: one block goes out by itself and this flush writes the rest. The last 1000
            // come to 147,500 bytes, below the target, and stay in memory until the close.
            if (i == 1999) w.flush_block();
        }
        // The server dies here: what is on disk is all that remains.
        at_stop = read_all(path);
        EXPECT_EQ(at_stop.size(), w.bytes_written);
    }
    const Loaded l = load(at_stop);
    ASSERT_TRUE(l.ok);
    // A missing end marker is reported through the complete flag alone. The error text stays
    // empty, since a stopped recording is not a damaged one.
    EXPECT_FALSE(l.complete);
    EXPECT_TRUE(l.error.empty());
    // The flush guarantees the lower bound of 2000. The upper bound shows that the copy was taken
    // while entries were still waiting in the buffer, without which the test would prove nothing.
    ASSERT_GE(l.entries.size(), 2000u);
    ASSERT_LT(l.entries.size(), sent.size());
    for (size_t i = 0; i < l.entries.size(); ++i)
        ASSERT_EQ(l.entries[i], sent[i]) << i;

    // The writer's destructor closed the file: now it is whole.
    const Loaded whole = load(read_all(path));
    EXPECT_TRUE(whole.complete);
    EXPECT_EQ(whole.entries, sent);
}

TEST(RulesRecording, ReopeningClosesTheFirstFileWhole)
{
    engtest::TempFolder dir("recording");
    RecordingWriter w;
    ASSERT_TRUE(w.open(dir.path + "/a.replay", sample_header()));
    const uint8_t m[] = {86, 1, 0, 0, 0, 0};
    w.append(7, m, sizeof m);
    // Opening over an open recording must first write out the buffered entry and the end marker of
    // the first file. The second file must then start empty, with nothing carried over from the
    // first.
    ASSERT_TRUE(w.open(dir.path + "/b.replay", sample_header()));
    const Loaded a = load(read_all(dir.path + "/a.replay"));
    EXPECT_TRUE(a.complete);
    ASSERT_EQ(a.entries.size(), 1u);
    EXPECT_EQ(a.entries[0].time, 7);
    w.close();
    const Loaded b = load(read_all(dir.path + "/b.replay"));
    EXPECT_TRUE(b.complete);
    EXPECT_TRUE(b.entries.empty());
}

// Seconds become whole milliseconds by cutting off the fraction, so 0.0019 s is 1 ms and 12.3456 s
// is 12345 ms. Negative values and NaN become 0, and values too large for an int32_t stop at its
// maximum.
TEST(RulesRecording, TimesAreNeverNegativeAndNeverRunBackwards)
{
    EXPECT_EQ(recording_time_ms(0.0), 0);
    EXPECT_EQ(recording_time_ms(-0.5), 0);
    EXPECT_EQ(recording_time_ms(0.0019), 1);
    EXPECT_EQ(recording_time_ms(12.3456), 12345);
    EXPECT_EQ(recording_time_ms(1e12), INT32_MAX);
    EXPECT_EQ(recording_time_ms(std::nan("")), 0);

    engtest::TempFolder dir("recording");
    const std::string path = dir.path + "/t.replay";
    RecordingWriter w;
    ASSERT_TRUE(w.open(path, sample_header()));
    const uint8_t m[] = {80};
    // append raises a time to the latest one written: -20 becomes 0 and 90 becomes 100. The reader
    // treats a backward time as damage, so without this a clock step would make the rest of the
    // file unreadable.
    for (int32_t t : {0, -20, 100, 90, 200})
        w.append(t, m, 1);
    w.close();
    const Loaded l = load(read_all(path));
    std::vector<int32_t> times;
    for (const RecordingEntry& e : l.entries)
        times.push_back(e.time);
    EXPECT_EQ(times, (std::vector<int32_t>{0, 0, 100, 100, 200}));
}

// Of 70 names the first 64 are kept, p0 to p63. The reader refuses a header with 65, so a writer
// that let more through would produce files that cannot be opened.
TEST(RulesRecording, WriterWritesAtMostSixtyFourPackNames)
{
    engtest::TempFolder dir("recording");
    RecordingHeader h = sample_header();
    h.packs.clear();
    for (int i = 0; i < 70; ++i)
        h.packs.push_back(eng::format("p%d", i));
    RecordingWriter w;
    ASSERT_TRUE(w.open(dir.path + "/p.replay", h));
    w.close();
    const Loaded l = load(read_all(dir.path + "/p.replay"));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.header.packs.size(), 64u);
    EXPECT_EQ(l.header.packs.back(), "p63");
}

// [SECTION] Reader: headers

TEST(RulesRecording, HeaderFormatsAndLimits)
{
    const RecordingHeader h = sample_header();
    // Format 1 has no digest and no pack list, so the end marker follows the setup directly and
    // both fields must come back empty.
    Bytes v1 = header_bytes(h, 1);
    add_end(v1);
    const Loaded one = load(v1);
    ASSERT_TRUE(one.ok);
    EXPECT_TRUE(one.complete);
    EXPECT_EQ(one.header.server_name, h.server_name);
    EXPECT_EQ(one.header.setup, h.setup);
    EXPECT_TRUE(one.header.packs_digest.empty());
    EXPECT_TRUE(one.header.packs.empty());

    struct Case {
        const char* name;
        Bytes file;
    };
    std::vector<Case> refused;
    refused.push_back({"empty", {}});
    refused.push_back({"magic only", {'T', 'L', 'N', 'R'}});
    // The format sits at bytes 4 to 7, lowest byte first. For 0 and 3 the upper bytes become 0,
    // and for 0xFFFFFFFF all four become 0xFF.
    for (uint32_t format : {0u, 3u, 0xFFFFFFFFu}) {
        Bytes f = header_bytes(h, 2);
        f[4] = uint8_t(format);
        f[5] = f[6] = f[7] = uint8_t(format >> 8);
        add_end(f);
        refused.push_back({"unknown format", f});
    }
    {
        Bytes f = header_bytes(h, 2);
        f[0] = 't';
        refused.push_back({"wrong magic", f});
    }
    {
        // Each of these headers is one past a limit, and the same limits are met exactly at the
        // end of the test. The end marker is left out on purpose: a whole header loads without it,
        // so the refusal comes from the field.
        RecordingHeader long_name = h;
        long_name.server_name = std::string(129, 'n');
        refused.push_back({"server name of 129", header_bytes(long_name, 2)});
        RecordingHeader long_digest = h;
        long_digest.packs_digest = std::string(65, 'd');
        refused.push_back({"digest of 65", header_bytes(long_digest, 2)});
        RecordingHeader many = h;
        many.packs.assign(65, "p:1");
        refused.push_back({"65 packs", header_bytes(many, 2)});
        RecordingHeader long_pack = h;
        long_pack.packs = {std::string(97, 'p')};
        refused.push_back({"pack name of 97", header_bytes(long_pack, 2)});
    }
    {
        Bytes f = header_bytes(h, 2);
        // The setup length follows the 24 fixed bytes, one length byte and the server name, so for
        // "This PC" it is at offset 32. Byte 3 of it is the highest, which makes the length at
        // least 0x7F000000.
        const size_t setup_at = 24 + 1 + h.server_name.size();
        f[setup_at + 3] = 0x7F; // a setup length far past the end
        refused.push_back({"setup past the end", f});
    }
    // Cuts run from nothing up to one byte short of the header. The full header is left out
    // because it is a valid recording with no entries.
    const Bytes whole = header_bytes(h, 2);
    for (size_t cut = 0; cut < whole.size(); ++cut)
        refused.push_back({"header cut short", Bytes(whole.begin(), whole.begin() + long(cut))});

    for (const Case& c : refused) {
        const Loaded l = load(c.file);
        EXPECT_FALSE(l.ok) << c.name;
        EXPECT_EQ(l.error, "Not a match recording.") << c.name;
        EXPECT_TRUE(l.entries.empty()) << c.name;
        EXPECT_FALSE(l.complete) << c.name;
    }

    // The digest is already at its limit of 64 characters in the sample, so this header has every
    // length that was tested above at its largest accepted value.
    RecordingHeader at_limits = h;
    at_limits.server_name = std::string(128, 'n');
    at_limits.packs.assign(64, std::string(96, 'p'));
    const Loaded l = load(header_bytes(at_limits, 2));
    EXPECT_TRUE(l.ok);
    EXPECT_EQ(l.header, at_limits);
}

TEST(RulesRecording, ListingReadsOnlyTheFirstSixtyFourKiB)
{
    engtest::TempFolder dir("recording");
    const std::string small = dir.path + "/small.replay";
    RecordingWriter w;
    ASSERT_TRUE(w.open(small, sample_header()));
    const Bytes big(300000, 7);
    w.append(0, big.data(), big.size()); // a block far past 64 KiB
    w.close();
    RecordingHeader got;
    ASSERT_TRUE(RecordingReader::open(small, got));
    EXPECT_EQ(got, sample_header());

    RecordingHeader huge = sample_header();
    // A setup of 70,000 bytes pushes the end of the header past 65,536. Listing cannot read it and
    // refuses the file, while a full load of the same bytes succeeds.
    huge.setup.assign(70000, 1);
    const std::string large = dir.path + "/large.replay";
    ASSERT_TRUE(w.open(large, huge));
    w.close();
    EXPECT_FALSE(RecordingReader::open(large, got));
    const Loaded l = load(read_all(large));
    EXPECT_TRUE(l.ok);
    EXPECT_TRUE(l.complete);

    EXPECT_FALSE(RecordingReader::open(dir.path + "/missing.replay", got));
    const std::string empty = dir.path + "/empty.replay";
    ASSERT_TRUE(eng::fs::write_file_atomic(empty, "", 0));
    EXPECT_FALSE(RecordingReader::open(empty, got));
}

// [SECTION] Reader: blocks

std::vector<RecordingEntry> three_entries(int32_t from)
{
    return {entry(from, {80, 1, 2}), entry(from + 10, {84}), entry(from + 10, {})};
}

TEST(RulesRecording, RawAndCompressedBlocksReadTheSame)
{
    const std::vector<RecordingEntry> first = three_entries(0);
    std::mt19937 rng(3);
    std::vector<RecordingEntry> second;
    for (int i = 0; i < 4; ++i) {
        Bytes noise(40);
        for (uint8_t& b : noise)
            b = uint8_t(rng());
        second.push_back({100 + i, noise});
    }
    const Bytes raw_first = entries_bytes(first);
    const Bytes packed_second = zlib(entries_bytes(second));
    // Four entries of 48 bytes make 192 bytes of noise, which zlib can only make longer. Stored
    // and raw sizes still differ, so the reader must inflate the block even though the stored form
    // is the larger one.
    ASSERT_GT(packed_second.size(), entries_bytes(second).size()); // does not pay

    Bytes file = header_bytes(sample_header(), 2);
    add_raw_block(file, raw_first);
    add_block(file, uint32_t(entries_bytes(second).size()), packed_second);
    add_end(file);
    // Reading stops at the end marker, so bytes behind it must neither add entries nor raise an
    // error.
    file.insert(file.end(), {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4, 5, 6, 7, 8, 9});

    const Loaded l = load(file);
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(l.complete);
    EXPECT_TRUE(l.error.empty());
    std::vector<RecordingEntry> want = first;
    want.insert(want.end(), second.begin(), second.end());
    EXPECT_EQ(l.entries, want);
}

TEST(RulesRecording, CutAndForgedFilesKeepTheEntriesBeforeWithoutAnErrorText)
{
    const Bytes head = header_bytes(sample_header(), 2);
    const Bytes good = entries_bytes(three_entries(0));

    struct Case {
        const char* name;
        Bytes tail; // after a good first block
    };
    Bytes forged_4g;
    put32(forged_4g, 0xFFFFFFFF);
    put32(forged_4g, 16);
    forged_4g.insert(forged_4g.end(), 16, 0);
    Bytes one_over;
    put32(one_over, recording_block_raw_max + 1);
    put32(one_over, 4);
    one_over.insert(one_over.end(), 4, 0);
    // The head promises 1000 stored bytes. Even with the good block added below, 20 + 8 + 28 = 56
    // bytes follow it, so the length still runs past the end.
    Bytes stored_past;
    put32(stored_past, 8);
    put32(stored_past, 1000);
    stored_past.insert(stored_past.end(), 20, 0);
    Bytes half_head = {1, 0, 0, 0};
    const Case cases[] = {
        {"ends after the block", {}},
        {"half a block head", half_head},
        {"raw length of 4 GB", forged_4g},
        {"raw length one over 64 MiB", one_over},
        {"stored length past the end", stored_past},
    };
    for (const Case& c : cases) {
        Bytes file = head;
        add_raw_block(file, good);
        file.insert(file.end(), c.tail.begin(), c.tail.end());
        // A good block behind a forged length is never reached.
        if (c.tail.size() > 4) add_raw_block(file, good);
        const Loaded l = load(file);
        EXPECT_TRUE(l.ok) << c.name;
        // A length that cannot be right is handled like a cut: loading succeeds with what came
        // before, without an error text. Damage inside a block of plausible size does give one.
        EXPECT_FALSE(l.complete) << c.name;
        EXPECT_TRUE(l.error.empty()) << c.name << ": " << l.error;
        EXPECT_EQ(l.entries, three_entries(0)) << c.name;
    }

    const Loaded bare = load(head);
    EXPECT_TRUE(bare.ok);
    EXPECT_TRUE(bare.entries.empty());
    EXPECT_FALSE(bare.complete);
    EXPECT_TRUE(bare.error.empty());
}

TEST(RulesRecording, ABlockOfExactlySixtyFourMiBIsRead)
{
    // One entry filling the block, stored as it is: the file holds what the
    // entry takes, so its budget has room for it.
    Bytes raw;
    put32(raw, 0);
    // The entry's own time and length take 8 bytes, so this message length ends exactly where the
    // block does.
    put32(raw, recording_block_raw_max - 8);
    raw.resize(recording_block_raw_max, 0x11);
    Bytes file = header_bytes(sample_header(), 2);
    add_raw_block(file, raw);
    add_end(file);
    const Loaded l = load(file);
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(l.complete);
    EXPECT_TRUE(l.error.empty());
    ASSERT_EQ(l.entries.size(), 1u);
    EXPECT_EQ(l.entries[0].message.size(), recording_block_raw_max - 8);
}

// The budget is the file size times 32, raised to the floor and then held to the smaller of the
// cap and memory_max. A 4 MiB file gets 128 MiB, while 64 MiB would give 2 GiB and is cut to the
// cap. SIZE_MAX checks that the multiplication cannot wrap round, and the last row that a small
// memory_max wins over the floor.
TEST(RulesRecording, TheBudgetGrowsWithTheFileFromItsFloorToTheCap)
{
    struct Case {
        size_t size;
        size_t memory_max;
        size_t budget;
    };
    const Case cases[] = {
        {0, recording_load_max, recording_load_floor},
        {1 << 20, recording_load_max, recording_load_floor},
        {recording_load_floor / recording_load_ratio + 1, recording_load_max,
         recording_load_floor + recording_load_ratio},
        {size_t(4) << 20, recording_load_max, size_t(4) << 20 << 5},
        {size_t(64) << 20, recording_load_max, recording_load_max},
        {SIZE_MAX, recording_load_max, recording_load_max},
        {1 << 20, 1000, 1000},
    };
    // The 4 MiB row writes the ratio as a shift by 5, so this stops the build if the ratio changes
    // and the table does not.
    static_assert(recording_load_ratio == 32);
    for (const Case& c : cases)
        EXPECT_EQ(recording_load_budget(c.size, c.memory_max), c.budget) << c.size;
}

// A small file whose blocks inflate to far more than it holds, as empty
// entries and one huge one do, is refused whole.
TEST(RulesRecording, ASmallFileThatWouldExpandPastItsBudgetIsRefusedWhole)
{
    // Eight zero bytes are an entry at time 0 with an empty message, so 8 MiB of zeros holds
    // 1,048,576 entries and compresses to very little.
    const Bytes empty_entries(size_t(8) << 20, 0);
    const Bytes packed = zlib(empty_entries, 9);
    Bytes huge;
    put32(huge, 0);
    put32(huge, recording_block_raw_max - 8);
    huge.resize(recording_block_raw_max, 0x11);
    // The first case goes over on block sizes alone, 5 times 8 MiB. The second has 3,145,728
    // entries, whose index grows to 4,194,304 places of 12 bytes, 48 MiB on top of the 24 MiB of
    // blocks. The third is one valid block too big for a file this small.
    struct Case {
        const char* what;
        int blocks; // of 8 MiB of empty entries
        bool with_huge;
    };
    const Case cases[] = {
        {"blocks that claim 40 MiB", 5, false},
        {"24 MiB of blocks whose entries outgrow the rest", 3, false},
        {"one entry of 64 MiB", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = header_bytes(sample_header(), 2);
        for (int i = 0; i < c.blocks; ++i)
            add_block(file, uint32_t(empty_entries.size()), packed);
        if (c.with_huge) add_block(file, uint32_t(huge.size()), zlib(huge, 9));
        add_end(file);
        // Below 1 MiB the budget is the floor, as the table of the test above shows, so the cases
        // do not depend on how well zlib packs them.
        ASSERT_LT(file.size(), size_t(1) << 20);
        const Loaded l = load(file);
        // Unlike a cut or damaged file, one that goes over its budget keeps nothing, not even the
        // blocks that had fitted.
        EXPECT_FALSE(l.ok);
        EXPECT_TRUE(l.entries.empty());
        EXPECT_FALSE(l.complete);
        EXPECT_EQ(l.error, "The recording is too large.");
        RecordingHeader header;
        RecordingFrames frames;
        // The leftover time and the flag set to true show that a refused load clears the frames
        // too.
        frames.times = {1};
        bool complete = true;
        EXPECT_FALSE(
            RecordingReader::load(file.data(), file.size(), header, frames, complete));
        EXPECT_EQ(frames.size(), 0u);
        EXPECT_EQ(frames.messages.size(), 0u);
    }
}

TEST(RulesRecording, WhatTheEntriesReallyTakeIsHeldToTheBound)
{
    // Four blocks of 4096 empty entries: 128 KiB of blocks, and an index of
    // 12 bytes an entry that doubles from 64 to 16,384 places.
    const Bytes empty_entries(8 * 4096, 0);
    Bytes file = header_bytes(sample_header(), 2);
    for (int i = 0; i < 4; ++i)
        add_block(file, uint32_t(empty_entries.size()), zlib(empty_entries, 9));
    add_end(file);
    const size_t blocks = 4 * empty_entries.size();
    // Four blocks hold 16,384 entries, which exactly fills the last doubling of the index. The sum
    // is 131,072 + 196,608 = 327,680 bytes.
    const size_t frames_take = blocks + 16384 * 12;
    // Their own vectors: the records only, as an empty message takes no
    // heap block.
    const size_t entries_take = frames_take + 16384 * sizeof(RecordingEntry);

    struct Case {
        size_t memory_max;
        bool as_frames;
        bool loads;
    };
    // Each form is tried at its exact need and one byte below it. The cases in between have room
    // for the blocks but not for their index, or not even for the blocks.
    const Case cases[] = {
        {frames_take, true, true},
        {frames_take - 1, true, false},
        {blocks, true, false},
        {blocks - 1, true, false},
        {0, true, false},
        {entries_take, false, true},
        {entries_take - 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.memory_max << (c.as_frames ? " frames" : " entries"));
        RecordingHeader header;
        bool complete = false;
        std::string error;
        size_t count = 0;
        bool ok = false;
        if (c.as_frames) {
            RecordingFrames frames;
            ok = RecordingReader::load(file.data(), file.size(), header, frames, complete, &error,
                                       c.memory_max);
            count = frames.size();
            if (ok) {
                // The frames' own account of their memory must agree with the limit they were
                // loaded under.
                EXPECT_LE(frames.memory(), c.memory_max);
                EXPECT_EQ(frames.messages.size(), count);
            }
        } else {
            std::vector<RecordingEntry> entries;
            ok = RecordingReader::load(file.data(), file.size(), header, entries, complete,
                                       &error, c.memory_max);
            count = entries.size();
        }
        EXPECT_EQ(ok, c.loads);
        // A refusal leaves no partial result, even when the limit was missed by a single byte.
        EXPECT_EQ(count, c.loads ? 4 * 4096u : 0u);
        EXPECT_EQ(complete, c.loads);
        EXPECT_EQ(error, c.loads ? "" : "The recording is too large.");
    }
}

TEST(RulesRecording, DamagedBlocksStopTheReadingWithTheirText)
{
    const Bytes head = header_bytes(sample_header(), 2);
    const Bytes good = entries_bytes(three_entries(0));
    std::vector<RecordingEntry> later;
    for (int i = 0; i < 20; ++i)
        later.push_back({50 + i, Bytes(30, uint8_t(i))});
    const Bytes next = entries_bytes(later);
    const Bytes packed = zlib(next);
    // The 20 entries make 760 bytes. The margin keeps the stored size away from 759 and 761, the
    // false raw sizes used below; equal sizes would make the block count as uncompressed.
    ASSERT_LT(packed.size() + 10, next.size());

    struct Case {
        const char* name;
        uint32_t raw;
        Bytes stored;
    };
    std::vector<Case> cases;
    {
        Bytes b = packed;
        // These bytes lie past the two-byte zlib header, so the header still passes and the damage
        // has to be found while inflating.
        b[4] ^= 0xFF;
        b[5] ^= 0x55;
        cases.push_back({"flipped bytes inside the stream", uint32_t(next.size()), b});
    }
    {
        Bytes b = packed;
        b[0] = 0x78;
        // 0x789D is 30,877, which leaves 1 when divided by 31.
        b[1] = 0x9D; // not a multiple of 31
        cases.push_back({"bad header check", uint32_t(next.size()), b});
    }
    {
        Bytes b = packed;
        b[0] = 0x79; // method 9
        cases.push_back({"not deflate", uint32_t(next.size()), b});
    }
    {
        Bytes b = packed;
        b[0] = 0x78;
        // This header passes the check by 31, so the block has to be refused for its dictionary
        // bit, 0x20 in the second byte.
        b[1] = 0xBB; // preset dictionary (0x78BB % 31 == 0)
        cases.push_back({"preset dictionary", uint32_t(next.size()), b});
    }
    // The stream gives 760 bytes. Claims of 761 and 759 must both fail, so the raw size has to
    // match exactly.
    cases.push_back({"yields fewer bytes", uint32_t(next.size() + 1), packed});
    cases.push_back({"yields more bytes", uint32_t(next.size() - 1), packed});
    cases.push_back({"stream cut short", uint32_t(next.size()),
                     Bytes(packed.begin(), packed.begin() + long(packed.size() / 2))});
    // The claim is within the block limit and far above what the stream yields. It must be
    // reported as damage, which keeps the earlier entries, and not as a recording that is too
    // large.
    cases.push_back({"a forged 64 MiB from a few bytes", recording_block_raw_max, packed});
    cases.push_back({"one byte", uint32_t(next.size()), Bytes{0x78}});
    {
        // The block itself is sound. Its first time is 0 and the block before it ended at 10, so
        // the order is checked across blocks as well as within them.
        std::vector<RecordingEntry> back = three_entries(0); // before the first block's last
        cases.push_back({"times that run backwards", uint32_t(entries_bytes(back).size()),
                         zlib(entries_bytes(back))});
    }
    for (const Case& c : cases) {
        Bytes file = head;
        add_raw_block(file, good);
        add_block(file, c.raw, c.stored);
        // This sound block at time 900 must not show up in the result: blocks after a damaged one
        // are not read.
        add_raw_block(file, entries_bytes(three_entries(900)));
        add_end(file);
        const Loaded l = load(file);
        EXPECT_TRUE(l.ok) << c.name;
        EXPECT_FALSE(l.complete) << c.name;
        EXPECT_EQ(l.error, "A block of the recording is damaged.") << c.name;
        EXPECT_EQ(l.entries, three_entries(0)) << c.name;
    }

    // The trailer is not judged: a wrong Adler-32 still reads.
    Bytes wrong_sum = packed;
    // The Adler-32 is the last 4 bytes of a zlib stream, so the compressed data before it is
    // untouched.
    wrong_sum.back() ^= 0xFF;
    Bytes file = head;
    add_block(file, uint32_t(next.size()), wrong_sum);
    add_end(file);
    const Loaded l = load(file);
    EXPECT_TRUE(l.complete);
    EXPECT_TRUE(l.error.empty());
    EXPECT_EQ(l.entries, later);
}

// The first entry is whole and takes 10 bytes. The second claims 100 bytes with 3 left, so it is
// dropped, yet the sizes in the block head still tell where the next block starts. Reading goes on
// there, and the file counts as complete with no error.
TEST(RulesRecording, AnEntryPastItsBlockDropsTheRestOfThatBlockOnly)
{
    Bytes broken = entries_bytes({entry(0, {80, 1})});
    put32(broken, 5);
    put32(broken, 100); // runs past the block
    broken.insert(broken.end(), {1, 2, 3});
    Bytes file = header_bytes(sample_header(), 2);
    add_raw_block(file, broken);
    add_raw_block(file, entries_bytes({entry(7, {84})}));
    add_end(file);
    const Loaded l = load(file);
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(l.complete);
    EXPECT_TRUE(l.error.empty());
    EXPECT_EQ(l.entries, (std::vector<RecordingEntry>{entry(0, {80, 1}), entry(7, {84})}));
}

TEST(RulesRecording, EveryCutOfAFileReadsAsAPrefix)
{
    engtest::TempFolder dir("recording");
    const std::string path = dir.path + "/cut.replay";
    std::vector<RecordingEntry> sent;
    RecordingWriter w;
    ASSERT_TRUE(w.open(path, sample_header()));
    const uint64_t header_size = w.bytes_written;
    for (int i = 0; i < 40; ++i) {
        sent.push_back({i * 10, Bytes(size_t(3 + i), uint8_t(i))});
        w.append(sent.back().time, sent.back().message.data(), sent.back().message.size());
        // Flushes after entries 9, 18, 27 and 36, with the last four left to the close, spread the
        // file over five blocks. The cuts then fall inside heads, inside stored data and between
        // blocks.
        if (i % 9 == 8) w.flush_block();
    }
    w.close();
    const Bytes file = read_all(path);
    for (size_t cut = 0; cut < file.size(); ++cut) {
        const Loaded l = load(Bytes(file.begin(), file.begin() + long(cut)));
        // A file becomes loadable exactly when its header is whole, and even a cut that lacks one
        // byte of the end marker is not complete.
        ASSERT_EQ(l.ok, cut >= header_size) << cut;
        ASSERT_FALSE(l.complete) << cut;
        ASSERT_LE(l.entries.size(), sent.size());
        // Whatever is returned must match what was sent from the first entry on, with nothing
        // skipped or altered.
        for (size_t i = 0; i < l.entries.size(); ++i)
            ASSERT_EQ(l.entries[i], sent[i]) << cut;
    }
    EXPECT_EQ(load(file).entries, sent);
}

// [SECTION] A long match

// A 16-player match of a few minutes: twenty snapshots a second, shots,
// damage, kills and a score every two seconds, each at its own time.
std::vector<RecordingEntry> synthetic_match(int seconds)
{
    // The fixed seed makes each run record the same match, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-3000, 3000);
    std::vector<RecordingEntry> out;
    for (int tick = 0; tick < seconds * 20; ++tick) {
        // Twenty ticks a second are 50 ms apart. What is sent in one tick shares its time, so the
        // recording has many entries with equal times.
        const int32_t ms = tick * 50;
        proto::Snapshot s;
        s.tick = uint32_t(tick * 3);
        s.time_left = 600.0f - float(ms) / 1000.0f;
        for (int p = 0; p < 16; ++p) {
            proto::SoldierState st;
            st.id = p + 1;
            st.position = {coord(rng), coord(rng), 100};
            st.velocity = {coord(rng) / 10, 0, 0};
            st.yaw = float(tick % 360);
            st.state = proto::soldier_alive | proto::soldier_on_ground;
            st.health = 100;
            st.weapon = 3;
            s.soldiers.push_back(st);
        }
        out.push_back({ms, proto::encode_snapshot(s)});
        // A shot comes on about half of the ticks, and with a score every 40 ticks the message
        // sizes vary instead of repeating one pattern.
        if (rng() % 2 == 0)
            out.push_back({ms, proto::encode_shot_fx({int32_t(rng() % 16 + 1),
                                                      3,
                                                      {coord(rng), coord(rng), 150},
                                                      {coord(rng), coord(rng), 150}})});
        if (tick % 40 == 0) {
            proto::Score score;
            for (int p = 0; p < 16; ++p)
                score.rows.push_back({p + 1, uint16_t(tick / 40)});
            out.push_back({ms, proto::encode_score(score)});
        }
    }
    return out;
}

TEST(RulesRecording, ALongSyntheticMatchRoundTrips)
{
    engtest::TempFolder dir("recording");
    const std::string path = dir.path + "/long.replay";
    const std::vector<RecordingEntry> match = synthetic_match(300);
    RecordingWriter w;
    ASSERT_TRUE(w.open(path, sample_header()));
    int32_t last_timed = 0;
    for (const RecordingEntry& e : match) {
        w.append(e.time, e.message.data(), e.message.size());
        // This stands in for a timed flush. Times move in steps of 50 ms, so the first one comes
        // at 30,050 ms, after the first entry of that tick; the rest of the tick goes into the
        // next block.
        if (e.time - last_timed > 30000) {
            w.flush_block();
            last_timed = e.time;
        }
    }
    w.close();
    const Bytes file = read_all(path);
    // The count includes the block written by close but not the 8 bytes of the end marker.
    EXPECT_EQ(file.size(), w.bytes_written + 8);
    const Loaded l = load(file);
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(l.complete);
    EXPECT_TRUE(l.error.empty());
    EXPECT_EQ(l.header, sample_header());
    ASSERT_EQ(l.entries.size(), match.size());
    EXPECT_TRUE(l.entries == match);
    proto::MatchSetup setup;
    // The setup is stored as opaque bytes, so decoding it here shows that a playback can still get
    // the match seed from the file.
    EXPECT_TRUE(proto::read_match_setup(l.header.setup, setup));
    EXPECT_EQ(setup.seed, 99u);
}

} // namespace
} // namespace tln
