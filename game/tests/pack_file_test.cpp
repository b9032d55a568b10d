/*
 * Reads pack images with read_pack and compares the outcome as one exact text. An image comes
 * either from make_pack, which runs the pack writer over a file list, or from raw_pack and entry,
 * which lay bytes out by hand so that lengths and counts may disagree with them. Tests then forge
 * single fields with set_le at offsets worked out by hand. With an id of L bytes and D bytes of
 * definitions the table starts at 30 + L + D, and an entry with a K-byte key takes 47 + K, so a
 * change of layout must be followed here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "eng/crypto.h"
#include "game/pack/pack_file.h"
#include "game/tests/pack_fixture.h"

using namespace tln::pack;
using namespace tln::pack::test;

namespace {

using Image = std::vector<uint8_t>;

// Folds a read into a single text, "ok" or the refusal. Pass `out` to look at the record
// afterwards, and verify false when digests are zero or forged and another check is under test.
std::string read_error(const Image& image, bool verify = true, Pack* out = nullptr)
{
    Pack pack;
    std::string error;
    const bool ok = read_pack(image.data(), image.size(), out ? *out : pack, &error, verify);
    return ok ? "ok" : error;
}

// Overwrites in place, lowest byte first: set_le(image, 16, 25, 2) writes 19 00 in hex. The image
// must already reach at + bytes, as nothing here grows it.
void set_le(Image& image, size_t at, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        image[at + i] = uint8_t(v >> (8 * i));
}

// A raw image laid out by hand up to the table: header, id, version,
// definitions length and bytes, file count. The table follows as given.
Image raw_pack(std::string_view id, uint32_t definitions_length, uint32_t count,
               const Image& table = {}, uint32_t data_start = 0)
{
    Image out = to_bytes("TLNPACK1");
    // After the magic come the format at 8 and data_start at 12; data_start stays zero until the
    // full length is known.
    out.resize(16);
    set_le(out, 8, 1, 4);
    out.push_back(uint8_t(id.size()));
    out.push_back(uint8_t(id.size() >> 8));
    out.insert(out.end(), id.begin(), id.end());
    out.insert(out.end(), {1, 0, 0, 0});
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(definitions_length >> (8 * i)));
    // Blanks are enough for definitions, because read_pack does not parse them.
    out.resize(out.size() + definitions_length, ' ');
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(count >> (8 * i)));
    out.insert(out.end(), table.begin(), table.end());
    // Zero stands for the end of the table, where a pack without file bytes must have its
    // data_start.
    set_le(out, 12, data_start ? data_start : out.size(), 4);
    return out;
}

// One table row: library, key length, key, offset, size, digest. With a 10-byte key the offset
// lies at 13, the size at 21 and the digest at 25, 57 bytes in all. The digest is left zero, so a
// read that verifies needs it filled in.
Image entry(uint8_t library, std::string_view key, uint64_t offset, uint32_t size)
{
    Image e{library, uint8_t(key.size()), uint8_t(key.size() >> 8)};
    e.insert(e.end(), key.begin(), key.end());
    for (int i = 0; i < 8; ++i)
        e.push_back(uint8_t(offset >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        e.push_back(uint8_t(size >> (8 * i)));
    e.resize(e.size() + 32, 0);
    return e;
}

// The first two share a key across libraries and the last has no bytes, so a plain round trip
// covers both edges.
const std::vector<TestFile> two_files = {
    {Library::weapon, "x/demo/bhw/gun/gun.lma", "GUNMODEL"},
    {Library::force, "x/demo/bhw/gun/gun.lma", "other library, same key"},
    {Library::sound, "x/demo/shot.wav", ""},
};

} // namespace

TEST(PackFile, WrittenPacksReadBackWhole)
{
    const std::string definitions = R"({"weapons":[{"name":"gun"}]})";
    const Image image = make_pack("demo", two_files, definitions, 7);
    Pack pack;
    std::string error;
    ASSERT_TRUE(read_pack(image.data(), image.size(), pack, &error, true)) << error;
    EXPECT_EQ(pack.format, 1u);
    EXPECT_EQ(pack.id, "demo");
    EXPECT_EQ(pack.version, 7u);
    EXPECT_EQ(pack.definitions, definitions);
    ASSERT_EQ(pack.files.size(), two_files.size());
    for (size_t i = 0; i < two_files.size(); ++i) {
        const PackFile& f = pack.files[i];
        EXPECT_EQ(f.library, uint8_t(two_files[i].library));
        EXPECT_EQ(f.key, two_files[i].key);
        EXPECT_EQ(f.size, two_files[i].bytes.size());
        EXPECT_EQ(f.sha256, eng::crypto::sha256_text(two_files[i].bytes));
        const auto bytes = file_bytes(image.data(), image.size(), f);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), two_files[i].bytes);
    }
    // The writer puts data_start exactly at the end of the table.
    uint32_t data_start = 0;
    std::memcpy(&data_start, image.data() + 12, 4);
    EXPECT_EQ(data_start, pack.files[0].offset);
}

TEST(PackFile, ReadingResetsTheRecordFirst)
{
    // The record starts full of other values, so a field that the read leaves alone shows up
    // below.
    Pack pack = make_pack_record("old_one", two_files, "{}", 9);
    pack.format = 5;
    const Image image = make_pack("fresh", {}, "");
    ASSERT_EQ(read_error(image, true, &pack), "ok");
    EXPECT_EQ(pack.id, "fresh");
    EXPECT_EQ(pack.version, 1u);
    EXPECT_EQ(pack.format, 1u);
    EXPECT_TRUE(pack.files.empty());
    EXPECT_TRUE(pack.definitions.empty());
}

TEST(PackFile, HeaderChecksInTheirOrder)
{
    // The changes aim at fixed bytes: format 8, data_start 12, id length 16, id text from 18. With
    // a 4-byte id and "{}" as definitions the table begins at 36, so a data_start of 40 falls
    // inside the first entry.
    const Image good = make_pack("demo", two_files);
    struct Case {
        const char* what;
        std::function<void(Image&)> change;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"23 bytes with the magic", [](Image& i) { i.resize(23); },
         "not a pack (it is no TLNPACK1 file)"},
        {"wrong magic", [](Image& i) { i[7] = '2'; }, "not a pack (it is no TLNPACK1 file)"},
        {"format 0", [](Image& i) { set_le(i, 8, 0, 4); }, "a pack of another format (0)"},
        {"format 4294967295", [](Image& i) { set_le(i, 8, 0xFFFFFFFF, 4); },
         "a pack of another format (4294967295)"},
        {"data_start 23", [](Image& i) { set_le(i, 12, 23, 4); },
         "a pack whose table runs past its end"},
        {"data_start past the end", [](Image& i) { set_le(i, 12, i.size() + 1, 4); },
         "a pack whose table runs past its end"},
        {"data_start inside the table", [](Image& i) { set_le(i, 12, 40, 4); },
         "a pack whose table is longer than it says"},
        {"id length 25", [](Image& i) { set_le(i, 16, 25, 2); },
         "a pack id that breaks the rules (NM-9): [a-z0-9_], 3 to 24"},
        {"id with upper case", [](Image& i) { i[18] = 'D'; },
         "a pack id that breaks the rules (NM-9): [a-z0-9_], 3 to 24"},
        {"id with a hyphen", [](Image& i) { i[19] = '-'; },
         "a pack id that breaks the rules (NM-9): [a-z0-9_], 3 to 24"},
    };
    for (const Case& c : cases) {
        Image image = good;
        c.change(image);
        Pack pack;
        EXPECT_EQ(read_error(image, true, &pack), c.expected) << c.what;
        // The format number is stored before it is refused, so a caller can still see it.
        if (std::string(c.what) == "format 0") {
            EXPECT_EQ(pack.format, 0u);
        }
    }
}

TEST(PackFile, SizeLimitIsCheckedBeforeAnythingElse)
{
    // All zeros, so the magic is wrong too; getting the size text shows which check runs first.
    Image image(max_pack_size + 1, 0);
    EXPECT_EQ(read_error(image), "a pack over 50 MB (DL-6)");
    // Exactly 50 MiB passes the size check: one file fills the rest.
    const Image small = make_pack("big", {{Library::area, "x/big/a.db", ""}});
    std::string filler(max_pack_size - small.size(), 'z');
    image = make_pack("big", {{Library::area, "x/big/a.db", filler}});
    ASSERT_EQ(image.size(), max_pack_size);
    EXPECT_EQ(read_error(image), "ok");
}

TEST(PackFile, IdAndLimitsAtTheirBounds)
{
    struct Case {
        std::string id;
        uint32_t definitions;
        uint32_t count;
        std::string expected;
    };
    const std::string bad_id = "a pack id that breaks the rules (NM-9): [a-z0-9_], 3 to 24";
    // The ids have 2, 3 and 24 bytes. The overlong definitions are really present, so the limit
    // refuses them and not the image's end. The 4097 files have no table, yet the text names the
    // count: it is checked before an entry is read.
    const std::vector<Case> cases = {
        {"ab", 0, 0, bad_id},
        {"abc", 0, 0, "ok"},
        {"abcdefghijklmnopqrstu_09", 0, 0, "ok"},
        {"abc", uint32_t(max_definitions_size), 0, "ok"},
        {"abc", uint32_t(max_definitions_size) + 1, 0, "a pack whose definitions run past its end"},
        {"abc", 0, 4097, "a pack with more files than one may hold (SC-2)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_error(raw_pack(c.id, c.definitions, c.count)), c.expected) << c.id;

    // 4096 files (empty ones, sharing one offset) are accepted.
    Image table;
    for (int i = 0; i < 4096; ++i) {
        const std::string key = "x/abc/" + std::to_string(i) + ".db";
        const Image e = entry(0, key, 0, 0);
        table.insert(table.end(), e.begin(), e.end());
    }
    Image image = raw_pack("abc", 0, 4096, table);
    // The entries' offsets: data_start, the end of the table.
    uint32_t data_start = 0;
    std::memcpy(&data_start, image.data() + 12, 4);
    // The table starts at 33 for a 3-byte id. For the first key, "x/abc/0.db" with 10 bytes, the
    // offset is at 46, the digest at 58 and the next entry at 90.
    size_t at = 30 + 3;
    for (int i = 0; i < 4096; ++i) {
        const size_t key_length = image[at + 1];
        set_le(image, at + 3 + key_length, data_start, 8);
        // An empty file's digest is the SHA-256 of nothing.
        const auto empty = eng::crypto::sha256("", 0);
        std::memcpy(image.data() + at + 15 + key_length, empty.data(), 32);
        at += 47 + key_length;
    }
    Pack pack;
    EXPECT_EQ(read_error(image, true, &pack), "ok");
    EXPECT_EQ(pack.files.size(), 4096u);
}

TEST(PackFile, TableEntryChecks)
{
    const std::string broken = "a pack whose table is broken";
    struct Case {
        const char* what;
        Image table;
        uint32_t count;
        std::string expected;
        uint32_t data_start = 0;
    };
    Image long_key = entry(1, "x/abc/a.db", 0, 0);
    long_key[1] = 121;
    Image cut_digest = entry(1, "x/abc/a.db", 0, 0);
    cut_digest.pop_back();
    Image twice = entry(1, "x/abc/a.db", 0, 0);
    const Image again = twice;
    twice.insert(twice.end(), again.begin(), again.end());
    const std::vector<Case> cases = {
        {"library 7", entry(7, "x/abc/a.db", 0, 0), 1, broken},
        {"key length 121", long_key, 1, broken},
        {"count beyond the entries", {}, 1, broken},
        {"digest cut short", cut_digest, 1, broken},
        {"key of another pack", entry(1, "x/other/a.db", 0, 0), 1,
         "a key outside x/abc/ (NM-1): x/other/a.db"},
        {"offset below data_start", entry(1, "x/abc/a.db", 10, 0), 1,
         "a file that runs past the pack's end: x/abc/a.db"},
        {"size past the end", entry(1, "x/abc/a.db", 0, 1), 1,
         "a file that runs past the pack's end: x/abc/a.db"},
    };
    for (const Case& c : cases) {
        Image image = raw_pack("abc", 0, c.count, c.table);
        // Reading the offset needs 3 + K + 8 bytes of table. The empty table and the entry
        // claiming 121 key bytes (132 needed, 57 there) are left as they are.
        if (c.table.size() >= 47 && size_t{3} + c.table[1] + 8 <= c.table.size()) {
            // Point the first entry at data_start (the end of the image)
            // unless the case forged its offset.
            uint64_t offset = 0;
            std::memcpy(&offset, c.table.data() + 3 + c.table[1], 8);
            // The image ends where its data starts, so an empty file at image.size() is in bounds,
            // while size 1 at the same place runs one byte over.
            if (offset == 0 && c.table[1] <= 120)
                set_le(image, 30 + 3 + 3 + c.table[1], image.size(), 8);
        }
        // Verifying is off because the entries carry zero digests.
        EXPECT_EQ(read_error(image, false), c.expected) << c.what;
    }
}

TEST(PackFile, SameKeyTwiceOnlyInOneLibrary)
{
    // An entry is identified by library and key together, so the shared key in two_files is no
    // repeat.
    EXPECT_EQ(read_error(make_pack("demo", two_files)), "ok");
    const std::vector<TestFile> twice = {{Library::weapon, "x/demo/a.lma", "1"},
                                         {Library::weapon, "x/demo/a.lma", "2"}};
    EXPECT_EQ(read_error(make_pack("demo", twice)),
              "a pack with the same file twice: x/demo/a.lma");
}

TEST(PackFile, FileEndingAtTheImageEndAndOneByteLonger)
{
    Image image = make_pack("demo", {{Library::area, "x/demo/a.db", "abc"}});
    EXPECT_EQ(read_error(image), "ok");
    // The size field of the only entry: 30 + L + D, then 3 + K + 8.
    const size_t size_at = 16 + 2 + 4 + 4 + 2 + 4 + 4 + 3 + 11 + 8;
    // The sum comes to 58. The file has 3 bytes and ends with the image, so a size of 4 asks for
    // exactly one byte too many.
    set_le(image, size_at, 4, 4);
    EXPECT_EQ(read_error(image, false), "a file that runs past the pack's end: x/demo/a.db");
}

TEST(PackFile, WrongDigestRefusedOnlyWhenVerifying)
{
    Image image = make_pack("demo", {{Library::area, "x/demo/a.db", "abc"}});
    // The last byte is the file's own 'c'; the flipped bit makes it 'b' and leaves the table and
    // its digest alone.
    image.back() ^= 1;
    EXPECT_EQ(read_error(image, false), "ok");
    EXPECT_EQ(read_error(image, true),
              "a file that is not what its table says (its SHA-256): x/demo/a.db");
}

TEST(PackFile, EmptyPackNeedsDataStartPastItsTable)
{
    // The image is 38 bytes long, 5 of them definitions, and data_start sits at 38. One less, 37,
    // falls inside the file count.
    Image image = raw_pack("abc", 5, 0);
    EXPECT_EQ(read_error(image), "ok");
    set_le(image, 12, image.size() - 1, 4);
    EXPECT_EQ(read_error(image), "a pack whose table is longer than it says");
}

TEST(PackFile, CutAtEveryOffsetGivesATextAndNoRead)
{
    const Image image = make_pack("demo", two_files, R"({"maps":[]})");
    for (size_t n = 0; n < image.size(); ++n) {
        // A copy of exactly n bytes, so the sanitizers see any read past it.
        const Image cut(image.begin(), image.begin() + long(n));
        Pack pack;
        std::string error;
        EXPECT_FALSE(read_pack(cut.data(), cut.size(), pack, &error, true)) << n;
        EXPECT_FALSE(error.empty()) << n;
    }
}

TEST(PackFile, MissingErrorTextChangesNothingButTheText)
{
    Image image = make_pack("demo", two_files);
    image[8] = 2;
    Pack pack;
    EXPECT_FALSE(read_pack(image.data(), image.size(), pack, nullptr, true));
    EXPECT_EQ(pack.format, 2u);
}

TEST(PackFile, NamesAndSmallHelpers)
{
    const char* names[] = {"area", "weapon", "force", "sound", "effect", "lobby", "menu", "?"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(library_name(uint8_t(i)), names[i]);
    EXPECT_STREQ(library_name(255), "?");
    EXPECT_EQ(file_name_of("x/demo/a/b.dds"), "b.dds");
    EXPECT_EQ(file_name_of("plain"), "plain");
    EXPECT_TRUE(is_valid_id("a_1"));
    EXPECT_FALSE(is_valid_id("a.1"));
    EXPECT_EQ(tln::sha256_hex("abc", 3),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    PackFile f;
    f.offset = 4;
    f.size = 2;
    const uint8_t image[6] = {0, 1, 2, 3, 4, 5};
    // 4 + 2 ends right at 6. A size of 3 would reach 7, so the result has no data pointer.
    EXPECT_EQ(file_bytes(image, 6, f).size(), 2u);
    f.size = 3;
    EXPECT_EQ(file_bytes(image, 6, f).data(), nullptr);
    f.offset = 7;
    f.size = 0;
    EXPECT_EQ(file_bytes(image, 6, f).size(), 0u);
}

TEST(PackFile, CountedStringRead)
{
    const uint8_t bytes[] = {3, 0, 'a', 'b', 'c', 9, 0, 'x'};
    Cursor c{bytes, sizeof bytes, 0, false};
    std::string s;
    EXPECT_TRUE(read_counted_string(c, s, 3));
    EXPECT_EQ(s, "abc");
    EXPECT_FALSE(read_counted_string(c, s, 120)); // 9 bytes asked, 1 left
    // A length that cannot be met is a plain refusal and leaves the cursor behind the length, with
    // one byte over. The next call then lacks the two bytes of a length, and that is what sets
    // failed.
    EXPECT_FALSE(c.failed);
    EXPECT_FALSE(read_counted_string(c, s, 120)); // no room for a length
    EXPECT_TRUE(c.failed);
}
