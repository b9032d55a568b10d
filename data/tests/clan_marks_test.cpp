/*
 * Covers the clan mark pictures, kept in ZIP files with one file per row, and the ZIP reader
 * underneath. Loading reads the directories and fixes the counts; a picture is decoded when it is
 * asked for and then kept. A bad file costs its own row or picture and leaves the others usable.
 * The reader tests damage single bytes of a small archive to reach one check at a time.
 */
#include "data/clan_marks.h"

#include <gtest/gtest.h>

#include "data/tests/data_test_util.h"
#include "data/zip.h"

namespace {

using namespace cv1::data;
using namespace cvtest;

using ClanMarksTest = FixtureTest;

TEST_F(ClanMarksTest, RowsCountThePicturesOfTheMarkFiles)
{
    ClanMarks marks;
    // Counting before any load is allowed and gives 0.
    EXPECT_EQ(marks.count(0), 0);
    LogCapture log;
    marks.load(data);
    EXPECT_EQ(marks.count(0), 2);
    EXPECT_EQ(marks.count(1), 1);
    EXPECT_EQ(marks.count(2), 3); // the folder entry is no picture
    EXPECT_EQ(marks.count(3), 0);
    EXPECT_EQ(marks.count(-1), 0);
    EXPECT_TRUE(log.any_containing("CV: clan marks: 2 backgrounds, 1 frames, 3 symbols"));
}

TEST_F(ClanMarksTest, PicturesAreNumberedFromOneAndDecodedOnce)
{
    ClanMarks marks;
    marks.load(data);
    // The first argument is the row and the second the picture's number, counted from 1, so this
    // is the second background.
    auto green = marks.picture(0, 2);
    ASSERT_TRUE(green);
    EXPECT_EQ(green->width, 8u);
    EXPECT_EQ(green->height, 8u);
    EXPECT_EQ(green->pixels[0], 0x00);
    EXPECT_EQ(green->pixels[1], 0xFF);
    // This compares the handles and not the pixels: the second request must return the same
    // picture object instead of decoding it again.
    EXPECT_EQ(marks.picture(0, 2), green); // kept

    auto red = marks.picture(1, 1); // a stored entry
    ASSERT_TRUE(red);
    // Red has its full value in byte 2 and green in byte 1, so pixels are stored with blue first.
    EXPECT_EQ(red->pixels[2], 0xFF);
    EXPECT_EQ(red->pixels[0], 0x00);
    EXPECT_TRUE(marks.picture(2, 3));

    // Row 0 has two pictures, so 0 and 3 lie just outside its range on either side. Rows outside
    // the range give null in the same way.
    EXPECT_EQ(marks.picture(0, 0), nullptr);
    EXPECT_EQ(marks.picture(0, 3), nullptr);
    EXPECT_EQ(marks.picture(3, 1), nullptr);
    EXPECT_EQ(marks.picture(-1, 1), nullptr);
}

TEST_F(ClanMarksTest, AFileThatIsNoZipIsLoggedAndLeavesItsRowEmpty)
{
    // The text is longer than the 22 bytes of a ZIP end record, so it fails on its signature and
    // not for being too short.
    ASSERT_TRUE(write_file(folder + "/clan/clan_b_frame.dfz", "not a zip at all, but long enough"));
    // A sound archive around a broken picture: the row still counts 1, because counting does not
    // need the picture decoded, and asking for the picture gives null and a log line.
    ASSERT_TRUE(write_file(folder + "/clan/clan_a_back.dfz",
                           make_zip({{"bad.png", "not a picture"}}, true)));
    ASSERT_TRUE(data.set_root(folder));
    LogCapture log;
    ClanMarks marks;
    marks.load(data);
    EXPECT_EQ(marks.count(1), 0);
    EXPECT_EQ(marks.count(2), 3);
    EXPECT_TRUE(log.any_containing("CV: clan_b_frame.dfz: bad magic"));
    EXPECT_EQ(marks.count(0), 1);
    EXPECT_EQ(marks.picture(0, 1), nullptr);
    EXPECT_TRUE(log.any_containing("CV: clan_a_back.dfz: bad.png: "));
}

// [SECTION] The ZIP reader

std::vector<uint8_t> bytes_of(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(Zip, StoredAndDeflatedEntriesUnpackToTheirBytes)
{
    // The payload of 5000 equal bytes fits the limit of 1 << 20. A limit of 4999 is one byte short
    // and must be refused, whether the entry is stored or deflated.
    const std::string payload(5000, 'q');
    for (bool deflated : {false, true}) {
        std::vector<uint8_t> zip =
            bytes_of(make_zip({{"a.txt", "alpha"}, {"b/c.bin", payload}}, deflated));
        std::vector<ZipEntry> entries;
        ASSERT_EQ(read_zip_directory(zip.data(), zip.size(), entries), Status::ok);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[1].name, "b/c.bin");
        std::vector<uint8_t> out;
        ASSERT_EQ(unpack_zip_entry(zip.data(), zip.size(), entries[1], out, 1 << 20), Status::ok);
        EXPECT_EQ(std::string(out.begin(), out.end()), payload);
        EXPECT_EQ(unpack_zip_entry(zip.data(), zip.size(), entries[1], out, 4999),
                  Status::unpacking_failed);
    }
}

TEST(Zip, BrokenDirectoriesAndEntriesAreRefused)
{
    const std::vector<uint8_t> good = bytes_of(make_zip({{"a.txt", std::string(300, 'x')}}, true));
    // Without a comment the end record is the last 22 bytes. The single directory record in front
    // of it takes 46 fixed bytes plus the 5 of "a.txt", so it starts 51 bytes before the end
    // record.
    const size_t end = good.size() - 22;
    const size_t dir = end - 46 - 5;
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture and receive the two record
        // positions as arguments.
        void (*spoil)(std::vector<uint8_t>&, size_t end, size_t dir);
        Status directory;
        // Looked at only where the directory is expected to read well; the other rows hold a
        // filler here.
        Status entry;
    };
    // The bytes changed are fields of the ZIP records. The size field, for example, holds 300, so
    // adding or subtracting 1 claims 301 or 299 bytes and the unpacked data no longer fits the
    // claim. Setting a higher byte of an offset to 0x7F moves it far beyond this small archive.
    const Case cases[] = {
        {"short", [](std::vector<uint8_t>& b, size_t, size_t) { b.resize(10); }, Status::short_read,
         Status::ok},
        {"no end record", [](std::vector<uint8_t>& b, size_t e, size_t) { b[e] = 0; },
         Status::bad_magic, Status::ok},
        {"split", [](std::vector<uint8_t>& b, size_t e, size_t) { b[e + 4] = 1; },
         Status::not_supported_yet, Status::ok},
        {"directory past the end",
         [](std::vector<uint8_t>& b, size_t e, size_t) { b[e + 17] = 0x7F; },
         Status::header_out_of_range, Status::ok},
        {"too many records",
         [](std::vector<uint8_t>& b, size_t e, size_t) { b[e + 8] = b[e + 10] = 2; },
         Status::header_out_of_range, Status::ok},
        {"bad record", [](std::vector<uint8_t>& b, size_t, size_t d) { b[d] = 0; },
         Status::bad_magic, Status::ok},
        {"encrypted", [](std::vector<uint8_t>& b, size_t, size_t d) { b[d + 8] = 1; }, Status::ok,
         Status::not_supported_yet},
        {"method 12", [](std::vector<uint8_t>& b, size_t, size_t d) { b[d + 10] = 12; }, Status::ok,
         Status::not_supported_yet},
        {"wrong check value", [](std::vector<uint8_t>& b, size_t, size_t d) { b[d + 16] ^= 1; },
         Status::ok, Status::unpacking_failed},
        {"size claims more", [](std::vector<uint8_t>& b, size_t, size_t d) { b[d + 24] += 1; },
         Status::ok, Status::unpacking_failed},
        {"size claims less", [](std::vector<uint8_t>& b, size_t, size_t d) { b[d + 24] -= 1; },
         Status::ok, Status::unpacking_failed},
        {"packed data past the end",
         [](std::vector<uint8_t>& b, size_t, size_t d) { b[d + 22] = 0x7F; }, Status::ok,
         Status::unpacking_failed},
        {"local header out of range",
         [](std::vector<uint8_t>& b, size_t, size_t d) { b[d + 44] = 0x7F; }, Status::ok,
         Status::header_out_of_range},
        {"bad local header", [](std::vector<uint8_t>& b, size_t, size_t) { b[0] = 0; }, Status::ok,
         Status::bad_magic},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh copy, so damage does not add up from one case to the next.
        std::vector<uint8_t> zip = good;
        c.spoil(zip, end, dir);
        std::vector<ZipEntry> entries;
        ASSERT_EQ(read_zip_directory(zip.data(), zip.size(), entries), c.directory) << c.what;
        if (c.directory != Status::ok) continue;
        // The cases that get this far are all refused, and a refused entry must leave the caller's
        // buffer as it was. The three bytes make a change visible.
        std::vector<uint8_t> out{1, 2, 3};
        EXPECT_EQ(unpack_zip_entry(zip.data(), zip.size(), entries.at(0), out, 1 << 20), c.entry)
            << c.what;
        EXPECT_EQ(out.size(), 3u) << c.what;
    }
}

TEST(Zip, ACommentBehindTheEndRecordIsAllowed)
{
    std::string zip = make_zip({{"a.txt", "alpha"}}, false);
    // The last two bytes of the end record hold the comment length, low byte first, so 4 announces
    // the four letters of "note". This must happen before the append, while the field is still at
    // the end. The reader then has to find the end record away from the end of the data.
    zip[zip.size() - 2] = 4;
    zip += "note";
    std::vector<uint8_t> bytes = bytes_of(zip);
    std::vector<ZipEntry> entries;
    EXPECT_EQ(read_zip_directory(bytes.data(), bytes.size(), entries), Status::ok);
    EXPECT_EQ(entries.size(), 1u);
}

} // namespace
