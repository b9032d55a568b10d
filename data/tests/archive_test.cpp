/*
 * Tests write_archive and its two readers against the archive layout: a 4-byte count, one 136-byte
 * record per entry, then the data. A record is a 128-byte name field, a 4-byte offset and a 4-byte
 * size. Several tests build a valid image with image_of, and some then spoil bytes at computed
 * positions to see which status comes back.
 */
#include "data/archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "eng/tests/temp_folder.h"

namespace {

using namespace cv1::data;

// Little-endian. The top byte is cast first because a promoted int shifted by 24 could run into
// the sign bit.
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void set_u32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The inputs only point into the strings of `files`, which outlive the write. A failed write is
// recorded with EXPECT, as ASSERT does not work in a function that returns a value, and gives an
// empty image.
std::vector<uint8_t> image_of(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::vector<ArchiveInput> in;
    for (const auto& [name, bytes] : files)
        in.push_back({name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    auto result = write_archive(in.data(), in.size());
    EXPECT_TRUE(std::holds_alternative<std::vector<uint8_t>>(result));
    auto* image = std::get_if<std::vector<uint8_t>>(&result);
    return image ? *image : std::vector<uint8_t>();
}

// Folds success into Status::ok, so one comparison serves both the accepted and the refused cases.
Status status_of(const std::variant<std::vector<uint8_t>, Status>& r)
{
    return std::holds_alternative<Status>(r) ? std::get<Status>(r) : Status::ok;
}

TEST(ArchiveWriter, LaysOutCountTableAndDataInEntryOrder)
{
    std::vector<uint8_t> image =
        image_of({{"x\\demo\\bhw\\gun\\gun.fxa", "ABC"}, {"b.txt", "hello"}});
    ASSERT_EQ(image.size(), 4u + 2 * 136 + 8);
    EXPECT_EQ(u32_at(image, 0), 2u);

    const size_t first = 4;
    const std::string name = "x\\demo\\bhw\\gun\\gun.fxa";
    EXPECT_EQ(std::memcmp(image.data() + first, name.data(), name.size()), 0);
    // The rest of the name field is filled with CC bytes, not zeros.
    for (size_t i = name.size(); i < 128; ++i)
        ASSERT_EQ(image[first + i], 0xCC) << i;
    EXPECT_EQ(u32_at(image, first + 128), 0u);
    EXPECT_EQ(u32_at(image, first + 132), 3u);

    const size_t second = 4 + 136;
    EXPECT_EQ(u32_at(image, second + 128), 3u); // from the end of the table
    EXPECT_EQ(u32_at(image, second + 132), 5u);
    EXPECT_EQ(std::string(image.begin() + 4 + 272, image.end()), "ABChello");
}

TEST(ArchiveWriter, NoEntriesGiveAZeroCount)
{
    auto result = write_archive(nullptr, 0);
    ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(result));
    EXPECT_EQ(std::get<std::vector<uint8_t>>(result), std::vector<uint8_t>(4, 0));
}

TEST(ArchiveWriter, RefusesNamesThatDoNotFitAndTooManyEntries)
{
    const uint8_t byte = 1;
    struct Case {
        std::string name;
        Status expected;
    };
    // The field has 128 bytes and one must remain to end the name, so 127 is the longest that
    // fits.
    const Case cases[] = {
        {"", Status::malformed_record},
        {std::string(127, 'a'), Status::ok},
        {std::string(128, 'a'), Status::malformed_record},
        {std::string(300, 'a'), Status::malformed_record},
    };
    // The tested name comes second, so checking the first entry alone would not be enough.
    for (const Case& c : cases) {
        ArchiveInput in[] = {{"first.txt", &byte, 1}, {c.name, &byte, 1}};
        EXPECT_EQ(status_of(write_archive(in, 2)), c.expected) << c.name.size();
    }

    std::vector<ArchiveInput> many(archive_max_entries + 1, ArchiveInput{"a", &byte, 1});
    EXPECT_EQ(status_of(write_archive(many.data(), many.size())), Status::too_many_entries);
    // Exactly the limit is accepted, and so are entries that share the name "a".
    EXPECT_EQ(status_of(write_archive(many.data(), archive_max_entries)), Status::ok);
}

TEST(ArchiveWriter, RefusesDataOverFourGigabytesBeforeTouchingThem)
{
    // The lengths alone decide; the writer must not read or allocate.
    std::vector<ArchiveInput> in(3, ArchiveInput{"big.bin", nullptr, size_t{1} << 31});
    // Two lengths of 2^31 add up to 2^32, one more than a 32-bit number can hold. The null data
    // pointers would make a read fail at once.
    EXPECT_EQ(status_of(write_archive(in.data(), 2)), Status::archive_too_large);
    in[1].length = (size_t{1} << 31) + 1; // one byte more than fits beside the first
    EXPECT_EQ(status_of(write_archive(in.data(), 2)), Status::archive_too_large);
    // The name rule is checked before the size.
    in[1].name.clear();
    EXPECT_EQ(status_of(write_archive(in.data(), 3)), Status::malformed_record);
}

TEST(ArchiveReader, ReadsBackWhatTheWriterWrote)
{
    std::vector<uint8_t> image = image_of({{"a\\b.tga", "12345"}, {"empty.txt", ""}, {"c", "Z"}});
    std::vector<ArchiveEntry> entries;
    ASSERT_EQ(read_archive_image(image.data(), image.size(), entries), Status::ok);
    ASSERT_EQ(entries.size(), 3u);
    // The table ends at 4 + 408 = 412. The reader returns offsets from the start of the image,
    // while the stored ones count from here.
    const size_t data = 4 + 3 * 136;
    EXPECT_EQ(entries[0].name, "a\\b.tga");
    EXPECT_EQ(entries[0].offset, data);
    EXPECT_EQ(entries[0].size, 5u);
    EXPECT_EQ(entries[1].name, "empty.txt");
    EXPECT_EQ(entries[1].size, 0u);
    EXPECT_EQ(entries[2].name, "c");
    // 412 + 5 = 417, as the empty entry before it takes no room.
    EXPECT_EQ(entries[2].offset, data + 5);
    EXPECT_EQ(image[entries[2].offset], 'Z');
}

TEST(ArchiveReader, NameEndsAtAZeroByteToo)
{
    std::vector<uint8_t> image = image_of({{"name.txt", "x"}});
    // The record starts at 4, so this is the fifth byte of the name, the dot.
    image[4 + 4] = 0; // "name" then NUL
    std::vector<ArchiveEntry> entries;
    ASSERT_EQ(read_archive_image(image.data(), image.size(), entries), Status::ok);
    EXPECT_EQ(entries[0].name, "name");
}

TEST(ArchiveReader, RefusesBrokenTablesAndKeepsTheOutputUntouched)
{
    const std::vector<uint8_t> good = image_of({{"one.txt", "abc"}, {"two.txt", "defg"}});
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
        Status expected;
    };
    // The good image has 4 + 272 bytes of table and 3 + 4 = 7 bytes of data. An offset of 8, or a
    // size of 5 at offset 3, therefore ends past the data. A size of FFFFFFFF at offset 3 would
    // wrap to 2 in 32 bits and seem to fit. The count of 100001 also exceeds the file, so its
    // status shows that the limit is tested first.
    const Case cases[] = {
        {"no count", [](std::vector<uint8_t>& b) { b.resize(3); }, Status::short_read},
        {"table cut", [](std::vector<uint8_t>& b) { b.resize(4 + 136 + 100); }, Status::short_read},
        {"count past the file", [](std::vector<uint8_t>& b) { set_u32(b, 0, 3); },
         Status::short_read},
        {"count above the limit", [](std::vector<uint8_t>& b) { set_u32(b, 0, 100001); },
         Status::too_many_entries},
        {"data cut", [](std::vector<uint8_t>& b) { b.pop_back(); }, Status::header_out_of_range},
        {"offset out of range", [](std::vector<uint8_t>& b) { set_u32(b, 4 + 136 + 128, 8); },
         Status::header_out_of_range},
        {"size out of range", [](std::vector<uint8_t>& b) { set_u32(b, 4 + 136 + 132, 5); },
         Status::header_out_of_range},
        {"size wraps", [](std::vector<uint8_t>& b) { set_u32(b, 4 + 136 + 132, 0xFFFFFFFF); },
         Status::header_out_of_range},
        {"name of 128 bytes",
         [](std::vector<uint8_t>& b) { std::memset(b.data() + 4 + 136, 'n', 128); },
         Status::malformed_record},
        {"empty name", [](std::vector<uint8_t>& b) { b[4] = 0xCC; }, Status::malformed_record},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = good;
        c.spoil(image);
        // Filled beforehand, so a reader that clears or extends the list before it fails is caught
        // below.
        std::vector<ArchiveEntry> entries(1, ArchiveEntry{"kept", 1, 2});
        EXPECT_EQ(read_archive_image(image.data(), image.size(), entries), c.expected) << c.what;
        ASSERT_EQ(entries.size(), 1u) << c.what;
        EXPECT_EQ(entries[0].name, "kept") << c.what;
    }
}

TEST(ArchiveReader, FileAndMemoryReadersAgree)
{
    engtest::TempFolder temp("archive");
    ASSERT_FALSE(temp.path.empty());
    std::vector<uint8_t> image = image_of({{"one.txt", "abc"}, {"dir\\two.txt", "defg"}});
    const std::string path = temp.path + "/a.cvf";
    ASSERT_TRUE(eng::fs::write_file_atomic(path, image.data(), image.size()));
    eng::fs::FileHandle file;
    ASSERT_TRUE(file.open(path));
    std::vector<ArchiveEntry> from_file, from_memory;
    ASSERT_EQ(read_archive_file(file, from_file), Status::ok);
    ASSERT_EQ(read_archive_image(image.data(), image.size(), from_memory), Status::ok);
    ASSERT_EQ(from_file.size(), from_memory.size());
    for (size_t i = 0; i < from_file.size(); ++i) {
        EXPECT_EQ(from_file[i].name, from_memory[i].name);
        EXPECT_EQ(from_file[i].offset, from_memory[i].offset);
        EXPECT_EQ(from_file[i].size, from_memory[i].size);
    }

    // One byte less leaves 6 bytes of data while the second entry ends at 7, so the file reader
    // must compare the table with the file's length.
    image.resize(image.size() - 1);
    ASSERT_TRUE(eng::fs::write_file_atomic(path, image.data(), image.size()));
    // Opened again so that the read goes to the shortened file.
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(read_archive_file(file, from_file), Status::header_out_of_range);
}

} // namespace
