/*
 * Runs the checks on what a pack holds: the form of its keys, the kinds of file a library takes,
 * picture headers and sides, and the size of sounds. Most cases build a pack image in memory, read
 * it back with read_pack and pass the records to check_contents, then compare the exact refusal
 * text, with "ok" standing for success. Keys are also tested directly through check_key, which
 * needs no image. Reading comes first because check_contents works on the records that read_pack
 * fills in.
 */
#include <gtest/gtest.h>

#include "game/pack/contents.h"
#include "game/tests/pack_fixture.h"

using namespace tln::pack;
using namespace tln::pack::test;

namespace {

// Turns a pass into "ok", so that a table can hold passes and refusals in one column of texts.
std::string key_error(std::string_view key, std::string_view id = "demo")
{
    std::string error;
    return check_key(key, id, &error) ? "ok" : error;
}

// Reads the pack made of the files (it must read) and checks its contents.
std::string contents_error(const std::vector<TestFile>& files, uint32_t max_side = max_picture_side)
{
    const std::vector<uint8_t> image = make_pack("demo", files);
    Pack pack;
    std::string error;
    // The prefix keeps a refusal by the reader apart from one by check_contents; a case cannot
    // pass because the wrong stage refused it.
    if (!read_pack(image.data(), image.size(), pack, &error, true)) return "unread: " + error;
    return check_contents(pack, image.data(), image.size(), &error, max_side) ? "ok" : error;
}

// The key gets a folder in front of the name, while the refusals expected below show the name
// alone.
std::string one_file(Library library, const std::string& name, const std::string& bytes,
                     uint32_t max_side = max_picture_side)
{
    return contents_error({{library, "x/demo/f/" + name, bytes}}, max_side);
}

} // namespace

TEST(PackKeys, RulesInTheirOrder)
{
    const std::string leave = "a key that tries to leave its folder (SC-3): ";
    const std::string character = "a key with a character it may not have (SC-3): ";
    struct Case {
        std::string key;
        std::string expected;
    };
    // A key may have 120 bytes: the prefix x/demo/ takes 7, so 113 letters pass and 114 do not.
    // The prefix includes its slash, which is why x/demox/ is outside, and something must follow
    // it. Two dots in a row are refused even inside a name, as in a..dds, and so is an empty part
    // between slashes or at the end.
    const std::vector<Case> cases = {
        {"x/demo/a.dds", "ok"},
        {"x/demo/sub-dir/a_b.9.dds", "ok"},
        {"", "a key that is empty or too long"},
        {"x/demo/" + std::string(114, 'a'), "a key that is empty or too long"},
        {"x/demo/" + std::string(113, 'a'), "ok"},
        {"x/demo/", "a key outside x/demo/ (NM-1): x/demo/"},
        {"x/other/a.dds", "a key outside x/demo/ (NM-1): x/other/a.dds"},
        {"x/demox/a.dds", "a key outside x/demo/ (NM-1): x/demox/a.dds"},
        {"a.dds", "a key outside x/demo/ (NM-1): a.dds"},
        {"x/demo/A.dds", character + "x/demo/A.dds"},
        {"x/demo/a b.dds", character + "x/demo/a b.dds"},
        {"x/demo/a\\b.dds", character + "x/demo/a\\b.dds"},
        {"x/demo/a:b", character + "x/demo/a:b"},
        {"x/demo/../a.dds", leave + "x/demo/../a.dds"},
        {"x/demo/a..dds", leave + "x/demo/a..dds"},
        {"x/demo/a//b.dds", leave + "x/demo/a//b.dds"},
        {"x/demo/a/", leave + "x/demo/a/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(key_error(c.key), c.expected) << c.key;
}

TEST(PackKeys, ReaderRefusesAKeyWithItsText)
{
    const std::vector<uint8_t> image = make_pack("demo", {{Library::area, "x/demo/a/", ""}});
    Pack pack;
    std::string error;
    // The same key rules apply while reading, so such a pack never gets as far as check_contents.
    EXPECT_FALSE(read_pack(image.data(), image.size(), pack, &error, true));
    EXPECT_EQ(error, "a key that tries to leave its folder (SC-3): x/demo/a/");
}

TEST(PackKinds, ExtensionsPerLibrary)
{
    const std::string tga = tga_header(4, 4);
    struct Case {
        Library library;
        std::string name;
        std::string bytes;
        bool ok;
    };
    // Allowed pictures need real header bytes, because a name that passes the kind check goes on
    // to the picture check. The png in the sound library has a good header and is still refused
    // for its kind.
    const std::vector<Case> cases = {
        {Library::area, "m.map", "", true},
        {Library::area, "a.osf", "", true},
        {Library::area, "a.lma", "", false},
        {Library::weapon, "g.fpd", "", true},
        {Library::weapon, "g.fxa", "", false},
        {Library::weapon, "s.wav", "", false},
        {Library::force, "f.csv", "", true},
        {Library::force, "f.fxa", "", true},
        {Library::sound, "s.mp3", "", true},
        {Library::sound, "s.png", png_header(1, 1), false},
        {Library::effect, "e.tga", tga, true},
        {Library::effect, "e.db", "", false},
        {Library::lobby, "l.jpg", jpeg_header(2, 2), true},
        {Library::menu, "m.dds", dds_header(2, 2), true},
        {Library::menu, "m.txt", "", false},
        {Library::area, "noext", "", false},
        {Library::sound, "noext", "", false},
        {Library::menu, "a.exe", "", false},
    };
    for (const Case& c : cases) {
        const std::string expected = c.ok ? "ok"
                                          : c.name + " is not a kind of file the " +
                                                library_name(uint8_t(c.library)) +
                                                " library holds (PK-1: packs are data only)";
        EXPECT_EQ(one_file(c.library, c.name, c.bytes), expected) << c.name;
    }
}

TEST(PackPictures, HeadersAndSides)
{
    const std::string sc1 = " is not the picture its name says (SC-1)";
    // One wrong byte in the signature is enough; the sides in the header stay valid.
    std::string bad_png = png_header(4, 4);
    bad_png[1] = 'Q';
    std::string not_bm = bmp_header(4, 4);
    not_bm[1] = 'N';
    // A JPEG whose only segment is no frame.
    const std::string no_frame =
        std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xD9\x00\x00\x00", 13);
    // C4 lies among the frame markers but starts a Huffman table, so its segment must be skipped
    // and not read for sides. The frame that counts comes after it; substr(2) drops the second
    // start marker.
    std::string huffman_first = jpeg_header(16, 8, 0xC4);
    huffman_first += jpeg_header(5, 6, 0xC0).substr(2);
    struct Case {
        std::string name;
        std::string bytes;
        std::string expected;
    };
    // The cut headers stop one byte short: 127 of 128 for DDS, 23 of 24 for PNG, 17 of 18 for TGA.
    // A side of 0 is refused as no picture. A BMP height may be negative, for rows stored top
    // down, and its absolute value is used: -8 passes and -4097 is reported as 4097. For JPEG, C2
    // counts as a frame and C8 does not, so the 9000 behind C8 is never reported as a side.
    const std::vector<Case> cases = {
        {"a.dds", dds_header(64, 32), "ok"},
        {"a.dds", dds_header(64, 32).substr(0, 127), "a.dds" + sc1},
        {"a.dds", "XDS " + dds_header(1, 1).substr(4), "a.dds" + sc1},
        {"a.dds", dds_header(0, 5), "a.dds" + sc1},
        {"a.png", png_header(4096, 4096), "ok"},
        {"a.png", png_header(4097, 1),
         "a.png is 4097 x 1: a picture is at most 4096 a side (SC-2)"},
        {"a.png", png_header(1, 4097),
         "a.png is 1 x 4097: a picture is at most 4096 a side (SC-2)"},
        {"a.png", bad_png, "a.png" + sc1},
        {"a.png", png_header(3, 3).substr(0, 23), "a.png" + sc1},
        {"a.bmp", bmp_header(8, 8), "ok"},
        {"a.bmp", bmp_header(8, -4097),
         "a.bmp is 8 x 4097: a picture is at most 4096 a side (SC-2)"},
        {"a.bmp", bmp_header(8, -8), "ok"},
        {"a.bmp", not_bm, "a.bmp" + sc1},
        {"a.bmp", bmp_header(8, 0), "a.bmp" + sc1},
        {"a.tga", tga_header(65535, 2),
         "a.tga is 65535 x 2: a picture is at most 4096 a side (SC-2)"},
        {"a.tga", tga_header(2, 2).substr(0, 17), "a.tga" + sc1},
        {"a.tga", tga_header(2, 0), "a.tga" + sc1},
        {"a.jpg", jpeg_header(640, 480), "ok"},
        {"a.jpg", jpeg_header(4097, 480),
         "a.jpg is 4097 x 480: a picture is at most 4096 a side (SC-2)"},
        {"a.jpg", jpeg_header(5000, 480, 0xC2),
         "a.jpg is 5000 x 480: a picture is at most 4096 a side (SC-2)"},
        {"a.jpg", huffman_first, "ok"},
        {"a.jpg", jpeg_header(9000, 1, 0xC8).substr(0, 21) + std::string(9, '\0'), "a.jpg" + sc1},
        {"a.jpg", no_frame, "a.jpg" + sc1},
        {"a.jpg", std::string("\xFF\xD8\xFF\xFF\xFF", 5) + jpeg_header(7, 7).substr(3), "ok"},
        {"a.jpg", jpeg_header(7, 7).substr(0, 10), "a.jpg" + sc1},
        {"a.jpg", std::string("\xFF\xD9", 2) + jpeg_header(7, 7).substr(2), "a.jpg" + sc1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(one_file(Library::menu, c.name, c.bytes), c.expected) << c.name;

    // The client may pass a smaller limit.
    EXPECT_EQ(one_file(Library::menu, "a.png", png_header(2048, 2), 2047),
              "a.png is 2048 x 2: a picture is at most 2047 a side (SC-2)");
    // The fill bytes before the frame: FF D8, FF FF (fill), then FF C0.
    const std::string filled = std::string("\xFF\xD8\xFF", 3) + jpeg_header(3, 4).substr(8);
    EXPECT_EQ(one_file(Library::menu, "f.jpg", filled), "ok");
}

TEST(PackSounds, AtMostEightMegabytes)
{
    // The limit itself still passes; one byte more is refused.
    EXPECT_EQ(one_file(Library::sound, "s.wav", std::string(max_sound_size, 'w')), "ok");
    EXPECT_EQ(one_file(Library::sound, "s.wav", std::string(max_sound_size + 1, 'w')),
              "s.wav is over 8 MB: too long a sound (SC-2)");
    // Only the sound library has the limit.
    EXPECT_EQ(one_file(Library::area, "big.db", std::string(max_sound_size + 1, 'w')), "ok");
}

TEST(PackContents, FirstFailureInTableOrderAndRangeOfEachFile)
{
    // Both files would be refused, but checking stops at the first one in the table.
    EXPECT_EQ(
        contents_error({{Library::menu, "x/demo/a.txt", ""}, {Library::sound, "x/demo/b.png", ""}}),
        "a.txt is not a kind of file the menu library holds (PK-1: packs are data only)");

    // A record whose entry lies past the image (check_contents is also
    // called on records read elsewhere).
    const std::vector<uint8_t> image = make_pack("demo", {{Library::area, "x/demo/a.db", "abc"}});
    Pack pack;
    ASSERT_TRUE(read_pack(image.data(), image.size(), pack, nullptr, true));
    // The entry holds 3 bytes, so a size of 4 runs one byte over the image's end. read_pack has
    // already accepted the true size, which leaves check_contents to find this.
    pack.files[0].size = 4;
    std::string error;
    EXPECT_FALSE(check_contents(pack, image.data(), image.size(), &error, 4096));
    EXPECT_EQ(error, "a file that runs past the pack's end: x/demo/a.db");
}

TEST(PackPictures, PictureNames)
{
    // Only what follows the last dot decides, the dot is required, and the comparison is exact, so
    // DDS in capitals is no picture name.
    EXPECT_TRUE(is_picture_name("a.b.dds"));
    EXPECT_TRUE(is_picture_name("x.bmp"));
    EXPECT_FALSE(is_picture_name("dds"));
    EXPECT_FALSE(is_picture_name("a.dds.txt"));
    EXPECT_FALSE(is_picture_name("a.DDS"));
    EXPECT_FALSE(is_picture_extension(".jpeg"));
}
