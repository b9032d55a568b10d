// Picture decoding and PNG writing: the lenient TGA reader, the choice
// between it and stb_image, and the box filter.
#include "eng/image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "eng/tests/picture_bytes.h"

namespace {

using eng::Image;
using picture_bytes::append;
using picture_bytes::Bytes;
using picture_bytes::Tga;

struct Px {
    int r, g, b, a;
};

Px px(const Image& img, uint32_t x, uint32_t y) {
    const uint8_t* p = &img.pixels[(size_t(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

#define EXPECT_PX(img, x, y, R, G, B, A)                     \
    do {                                                     \
        Px p_ = px(img, x, y);                               \
        EXPECT_EQ(p_.r, R) << "at " << x << "," << y;        \
        EXPECT_EQ(p_.g, G) << "at " << x << "," << y;        \
        EXPECT_EQ(p_.b, B) << "at " << x << "," << y;        \
        EXPECT_EQ(p_.a, A) << "at " << x << "," << y;        \
    } while (0)

bool decode(const Bytes& b, Image& out, std::string* error = nullptr) {
    return eng::decode_image(b.data(), b.size(), out, error);
}

// A 2 x 2 picture, 24-bit, whose file pixels are red, green (first row in
// the file) and blue, white (second).
Bytes two_by_two(uint8_t descriptor) {
    Tga t;
    t.width = t.height = 2;
    t.descriptor = descriptor;
    Bytes b = t.header();
    append(b, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255});
    return b;
}

TEST(DecodeTga, RowsAndColumnsFollowTheDescriptor) {
    struct Case {
        uint8_t descriptor;
        Px top_left, top_right, bottom_left;
    };
    const Px red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    const Case cases[] = {
        {0x00, blue, white, red},    // rows from the bottom: flipped
        {0x20, red, green, blue},    // rows from the top: file order
        {0x10, white, blue, green},  // bottom-up and right to left
        {0x30, green, red, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.descriptor));
        Image img;
        ASSERT_TRUE(decode(two_by_two(c.descriptor), img));
        ASSERT_EQ(img.width, 2u);
        ASSERT_EQ(img.height, 2u);
        EXPECT_PX(img, 0, 0, c.top_left.r, c.top_left.g, c.top_left.b, 255);
        EXPECT_PX(img, 1, 0, c.top_right.r, c.top_right.g, c.top_right.b, 255);
        EXPECT_PX(img, 0, 1, c.bottom_left.r, c.bottom_left.g, c.bottom_left.b, 255);
    }
}

TEST(DecodeTga, ThirtyTwoBitAlphaOfAllZeroMeansOpaque) {
    Tga t;
    t.width = 2;
    t.depth = 32;
    Bytes clear = t.header();
    append(clear, {1, 2, 3, 0, 4, 5, 6, 0});
    Image img;
    ASSERT_TRUE(decode(clear, img));
    EXPECT_PX(img, 0, 0, 3, 2, 1, 255);
    EXPECT_PX(img, 1, 0, 6, 5, 4, 255);
    Bytes one = t.header();
    append(one, {1, 2, 3, 0, 4, 5, 6, 9});
    ASSERT_TRUE(decode(one, img));
    EXPECT_PX(img, 0, 0, 3, 2, 1, 0);
    EXPECT_PX(img, 1, 0, 6, 5, 4, 9);
}

TEST(DecodeTga, PixelFormats) {
    Image img;
    {  // grey, 1 byte and 2 bytes (grey, alpha)
        Tga t;
        t.type = 3;
        t.width = 2;
        t.depth = 8;
        Bytes b = t.header();
        append(b, {7, 200});
        ASSERT_TRUE(decode(b, img));
        EXPECT_PX(img, 0, 0, 7, 7, 7, 255);
        EXPECT_PX(img, 1, 0, 200, 200, 200, 255);
        t.depth = 16;
        t.width = 1;
        b = t.header();
        append(b, {90, 40});
        ASSERT_TRUE(decode(b, img));
        EXPECT_PX(img, 0, 0, 90, 90, 90, 40);
        b = t.header();  // only 32-bit files count all-zero alpha as unused
        append(b, {90, 0});
        ASSERT_TRUE(decode(b, img));
        EXPECT_PX(img, 0, 0, 90, 90, 90, 0);
    }
    {  // 5-5-5 scaled by 255 / 31; the top bit is not alpha here
        Tga t;
        t.width = 2;
        t.depth = 16;
        Bytes b = t.header();
        picture_bytes::put16(b, (31 << 10) | (1 << 5) | 16);
        picture_bytes::put16(b, 0x8000);
        ASSERT_TRUE(decode(b, img));
        EXPECT_PX(img, 0, 0, 255, 8, 131, 255);
        EXPECT_PX(img, 1, 0, 0, 0, 0, 255);
    }
}

TEST(DecodeTga, ColourMapsGiveBlackForIndicesPastThePalette) {
    Tga t;
    t.type = 1;
    t.width = 4;
    t.depth = 8;
    t.map_type = 1;
    t.map_first = 2;
    t.map_length = 2;
    t.map_bits = 24;
    Bytes b = t.header();
    append(b, {10, 20, 30, 40, 50, 60});  // entries 2 and 3 (BGR)
    append(b, {0, 2, 3, 9});              // below first: entry 0; 2; 3; past the end
    Image img;
    ASSERT_TRUE(decode(b, img));
    EXPECT_PX(img, 0, 0, 30, 20, 10, 255);
    EXPECT_PX(img, 1, 0, 30, 20, 10, 255);
    EXPECT_PX(img, 2, 0, 60, 50, 40, 255);
    EXPECT_PX(img, 3, 0, 0, 0, 0, 255);

    // 16-bit 5-5-5 entries, 4-byte entries with alpha, and 16-bit indices.
    t.width = 2;
    t.map_first = 0;
    t.map_bits = 32;
    t.depth = 16;
    b = t.header();
    append(b, {1, 2, 3, 4, 5, 6, 7, 8});
    append(b, {1, 0, 0, 1});  // index 1, then index 256: past the palette
    ASSERT_TRUE(decode(b, img));
    EXPECT_PX(img, 0, 0, 7, 6, 5, 8);
    EXPECT_PX(img, 1, 0, 0, 0, 0, 255);
}

TEST(DecodeTga, RlePacketsAndRunsPastTheEnd) {
    Tga t;
    t.type = 10;
    t.width = 3;
    t.height = 2;
    t.descriptor = 0x20;
    Bytes b = t.header();
    append(b, {0x81, 1, 2, 3});                   // run of 2
    append(b, {0x01, 4, 5, 6, 7, 8, 9});          // 2 raw
    append(b, {0xFF, 10, 11, 12});                // run of 128: cut after 2
    append(b, {0x00, 99, 99, 99});                // after the last pixel: ignored
    Image img;
    ASSERT_TRUE(decode(b, img));
    EXPECT_PX(img, 0, 0, 3, 2, 1, 255);
    EXPECT_PX(img, 1, 0, 3, 2, 1, 255);
    EXPECT_PX(img, 2, 0, 6, 5, 4, 255);
    EXPECT_PX(img, 0, 1, 9, 8, 7, 255);
    EXPECT_PX(img, 1, 1, 12, 11, 10, 255);
    EXPECT_PX(img, 2, 1, 12, 11, 10, 255);
}

TEST(DecodeTga, FailuresNameWhatWasWrong) {
    Tga rgb;
    rgb.width = 2;
    Tga rle = rgb;
    rle.type = 10;
    Tga mapped = rgb;
    mapped.type = 1;
    mapped.depth = 8;
    mapped.map_type = 1;
    mapped.map_length = 4;
    mapped.map_bits = 24;
    Tga empty = rgb;
    empty.height = 0;
    Tga huge = rle;  // claims 4 G pixels with a few bytes: fails without trying to hold them
    huge.width = huge.height = 65535;
    Bytes header17 = rgb.header();
    header17.resize(17);
    auto with = [](const Tga& t, const Bytes& rest) {
        Bytes b = t.header();
        b.insert(b.end(), rest.begin(), rest.end());
        return b;
    };
    auto changed = [](Tga t, uint8_t type, uint8_t depth) {
        t.type = type;
        t.depth = depth;
        return t;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;
    };
    const Case cases[] = {
        {"17 bytes", header17, "tga: truncated header"},
        {"no width", with(empty, {}), "tga: empty"},
        {"palette cut", with(mapped, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), "tga: truncated palette"},
        {"pixels cut", with(rgb, {1, 2, 3, 4, 5}), "tga: truncated pixels"},
        {"no packet head", with(rle, {0x80, 1, 2, 3}), "tga: truncated rle"},
        {"run value cut", with(rle, {0x81, 1, 2}), "tga: truncated rle"},
        {"raw value cut", with(rle, {0x01, 1, 2, 3, 4}), "tga: truncated rle"},
        {"huge", with(huge, {0xFF, 1, 2, 3, 0xFF, 1, 2, 3}),
         "image too large: 65535 x 65535 (at most 16384 a side and 16777216 pixels)"},
        // Called directly, types and depths with no pixel rule are refused.
        {"type 4", with(changed(rgb, 4, 24), {1, 2, 3, 4, 5, 6}), "unrecognised image format"},
        {"depth 0", with(changed(rgb, 2, 0), {1, 2, 3, 4, 5, 6}), "unrecognised image format"},
        {"depth 40", with(changed(rgb, 2, 40), Bytes(10, 1)), "unrecognised image format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img;
        std::string error;
        EXPECT_FALSE(eng::decode_tga(c.bytes.data(), c.bytes.size(), img, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(eng::decode_tga(c.bytes.data(), c.bytes.size(), img, nullptr));
    }
}

TEST(DecodeImage, OnlyTgaLookingDataGoesToTheTgaReader) {
    Image img;
    std::string error;
    // Too short for the TGA test: stb_image's own reason, not the TGA reader's.
    Bytes short_tga = two_by_two(0);
    short_tga.resize(17);
    // (stb's own TGA support may even accept it.)
    bool ok = decode(short_tga, img, &error);
    EXPECT_TRUE(ok || error.rfind("tga:", 0) == std::string::npos) << error;
    // A TGA-looking file that fails reports the TGA reader's text.
    Bytes cut = two_by_two(0);
    cut.resize(20);
    EXPECT_FALSE(decode(cut, img, &error));
    EXPECT_EQ(error, "tga: truncated pixels");
    error.clear();
    EXPECT_FALSE(decode(Bytes(40, 'x'), img, &error));
    EXPECT_FALSE(error.empty());  // stb_image's reason
    // Empty data is no exception: stb_image gives the same reason.
    std::string junk_reason = error;
    error.clear();
    EXPECT_FALSE(decode({}, img, &error));
    EXPECT_EQ(error, junk_reason);
    EXPECT_FALSE(eng::decode_image(nullptr, 0, img, &error));
    EXPECT_EQ(error, junk_reason);
}

TEST(DecodeImage, ReadsBmpThroughStb) {
    // 2 x 2, 24-bit, rows bottom-up padded to 4 bytes.
    Bytes b = {'B', 'M'};
    picture_bytes::put32(b, 14 + 40 + 16);
    picture_bytes::put32(b, 0);
    picture_bytes::put32(b, 14 + 40);
    picture_bytes::put32(b, 40);
    picture_bytes::put32(b, 2);
    picture_bytes::put32(b, 2);
    picture_bytes::put16(b, 1);
    picture_bytes::put16(b, 24);
    for (int i = 0; i < 6; ++i) picture_bytes::put32(b, 0);
    append(b, {255, 0, 0, 0, 255, 0, 0, 0});      // bottom row: blue, green
    append(b, {0, 0, 255, 255, 255, 255, 0, 0});  // top row: red, white
    Image img;
    std::string error;
    ASSERT_TRUE(decode(b, img, &error)) << error;
    ASSERT_EQ(img.width, 2u);
    EXPECT_PX(img, 0, 0, 255, 0, 0, 255);
    EXPECT_PX(img, 1, 0, 255, 255, 255, 255);
    EXPECT_PX(img, 0, 1, 0, 0, 255, 255);
    EXPECT_PX(img, 1, 1, 0, 255, 0, 255);
}

// Only PNG, JPEG and BMP reach stb; its other readers are not built in.
TEST(DecodeImage, FormatsOtherThanPngJpegAndBmpAreUnknown) {
    auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
    Bytes pnm16 = text("P6\n2 2\n552\n");  // 16-bit samples, read past the end before
    pnm16.resize(23, 0x41);
    Bytes pgm = text("P5\n2 2\n255\n");
    pgm.resize(pgm.size() + 4, 7);
    Bytes psd = text("8BPS");
    append(psd, {0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 8, 0, 3});
    psd.resize(64, 0);
    Bytes hdr = text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n");
    hdr.resize(hdr.size() + 16, 1);
    Bytes pic = {0x53, 0x80, 0xF6, 0x34};
    pic.resize(88, 0);
    append(pic, {'P', 'I', 'C', 'T', 0, 2, 0, 2});
    pic.resize(120, 0);
    // A TGA header with a colour-map type the TGA choice does not take.
    Tga odd;
    odd.map_type = 2;
    Bytes stb_tga = odd.header();
    append(stb_tga, {1, 2, 3});
    const std::pair<const char*, Bytes> cases[] = {
        {"16-bit PNM", pnm16}, {"PGM", pgm},          {"GIF", picture_bytes::gif(10000, 10000)},
        {"PSD", psd},          {"Radiance", hdr},     {"Softimage PIC", pic},
        {"TGA through stb", stb_tga},
    };
    for (const auto& [name, bytes] : cases) {
        Image img;
        std::string error;
        EXPECT_FALSE(decode(bytes, img, &error)) << name;
        EXPECT_EQ(error, "unknown image type") << name;
        EXPECT_TRUE(img.pixels.empty()) << name;
    }
}

// A Huffman table of more than 256 codes made stb write past the table
// (found by fuzzing); it may come before the frame or between scans.
TEST(DecodeImage, JpegHuffmanTableOfMoreThan256CodesIsRefused) {
    auto dht = [](int count_each) {
        Bytes b = {0xFF, 0xC4};
        picture_bytes::put_be16(b, uint32_t(2 + 17 + 16 * count_each));
        b.push_back(0x01);
        b.insert(b.end(), 16, uint8_t(count_each));
        b.insert(b.end(), size_t(16 * count_each), 0);
        return b;
    };
    Bytes good = picture_bytes::jpeg_header(8, 8, true);
    Image img;
    std::string error;
    ASSERT_TRUE(decode(good, img, &error)) << error;
    for (size_t at : {size_t(2), good.size() - 2}) {
        for (int count : {16, 17, 255}) {
            Bytes file = good;
            Bytes table = dht(count);
            file.insert(file.begin() + std::ptrdiff_t(at), table.begin(), table.end());
            bool ok = decode(file, img, &error);
            if (count == 16) continue;  // 256 codes: stb's own rules decide
            EXPECT_FALSE(ok) << at << " " << count;
            EXPECT_EQ(error, "bad DHT header") << at << " " << count;
        }
    }
    // stb reads all sixteen counts, past the segment's length and up to the
    // end of the file; it takes fill bytes before the start marker. Both were
    // found by fuzzing after the first version of the check.
    const Bytes tricks[] = {
        {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x00, 0x00, 200, 100},
        {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x04, 0x00, 0, 0xFF, 0xD9, 200, 100, 0, 0},
        {0xFF, 0xFF, 0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x13, 0x00, 200, 100},
    };
    for (const Bytes& file : tricks) {
        EXPECT_FALSE(decode(file, img, &error));
        EXPECT_EQ(error, "bad DHT header");
    }
}

// stb decodes a scan through tables no DHT segment defined, reading
// uninitialised memory past them (found by fuzzing). A progressive first DC
// scan needs no AC table, so naming an undefined one there is harmless.
TEST(DecodeImage, JpegScanWithAnUndefinedHuffmanTableIsRefused) {
    struct Case {
        bool progressive;
        uint8_t tables; // the scan's DC table number above its AC table number
        bool refused;
    };
    const Case cases[] = {
        {false, 0x00, false}, {false, 0x01, true}, {false, 0x10, true}, {false, 0x33, true},
        {true, 0x00, false},  {true, 0x01, false}, {true, 0x10, true},
    };
    for (const Case& c : cases) {
        Bytes file = picture_bytes::jpeg_header(8, 8, c.progressive);
        const uint8_t sos[] = {0xFF, 0xDA};
        auto at = std::search(file.begin(), file.end(), std::begin(sos), std::end(sos));
        ASSERT_NE(at, file.end());
        at[6] = c.tables;
        Image img;
        std::string error;
        bool ok = decode(file, img, &error);
        EXPECT_EQ(ok, !c.refused) << c.progressive << " " << int(c.tables) << " " << error;
        if (c.refused) {
            EXPECT_EQ(error, "JPEG scan uses an undefined Huffman table");
        }
    }
}

// stb never clears its quantisation tables nor the planes it decodes into,
// and reads zeros past the end of the data: a frame naming a table no DQT
// segment defined, a component no scan decodes, or a header cut short by
// the end would have it show the heap's leftovers, or decode through tables
// never built (found by fuzzing with new allocations filled).
namespace jpeg_fixture {

using picture_bytes::append;

Bytes::iterator find(Bytes& file, uint8_t marker) {
    const uint8_t at[] = {0xFF, marker};
    return std::search(file.begin(), file.end(), std::begin(at), std::end(at));
}

// Cuts the segment starting with `marker` out and gives it back.
Bytes take(Bytes& file, uint8_t marker) {
    auto at = find(file, marker);
    size_t length = size_t(at[2]) << 8 | at[3];
    Bytes segment(at, at + std::ptrdiff_t(2 + length));
    file.erase(at, at + std::ptrdiff_t(2 + length));
    return segment;
}

void put_before(Bytes& file, uint8_t marker, const Bytes& segment) {
    file.insert(find(file, marker), segment.begin(), segment.end());
}

// A baseline 8 x 8 frame of three components (ids 1, 2, 3, quantisation
// table 0) and one scan per id in `scanned`, each without data.
Bytes three_components(std::initializer_list<uint8_t> scanned) {
    Bytes file = picture_bytes::jpeg_header(8, 8, false);
    take(file, 0xDA);
    auto sof = find(file, 0xC0);
    const Bytes frame = {0xFF, 0xC0, 0x00, 17, 8, 0, 8, 0, 8, 3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0};
    file.erase(sof, sof + 13);
    file.insert(find(file, 0xC4), frame.begin(), frame.end());
    for (uint8_t id : scanned) put_before(file, 0xD9, {0xFF, 0xDA, 0x00, 8, 1, id, 0x00, 0, 63, 0});
    return file;
}

} // namespace jpeg_fixture

TEST(DecodeImage, JpegTablesAndComponentsMustBeDefinedBeforeUse) {
    using namespace jpeg_fixture;
    struct Case {
        const char* what;
        Bytes file;
        const char* error;  // null: decodes
    };
    auto header = [](bool progressive) { return picture_bytes::jpeg_header(8, 8, progressive); };
    auto with = [](Bytes file, auto change) {
        change(file);
        return file;
    };
    const char* undefined_quant = "JPEG scan uses an undefined quantisation table";
    const char* past_end = "JPEG segment runs past the end";
    const Case cases[] = {
        {"baseline as made", header(false), nullptr},
        {"progressive as made", header(true), nullptr},
        {"three components, all scanned", three_components({1, 2, 3}), nullptr},
        {"the frame names table 1, only 0 is defined",
         with(header(false), [](Bytes& f) { find(f, 0xC0)[12] = 1; }), undefined_quant},
        {"progressive frame names table 3", with(header(true), [](Bytes& f) { find(f, 0xC2)[12] = 3; }),
         undefined_quant},
        {"no DQT segment", with(header(false), [](Bytes& f) { take(f, 0xDB); }), undefined_quant},
        {"the DQT segment after the scan",
         with(header(false), [](Bytes& f) { put_before(f, 0xD9, take(f, 0xDB)); }), undefined_quant},
        {"a 16-bit DQT of table 0",
         with(header(false),
              [](Bytes& f) {
                  take(f, 0xDB);
                  Bytes dqt = {0xFF, 0xDB, 0x00, 131, 0x10};
                  dqt.insert(dqt.end(), 128, 1);
                  put_before(f, 0xC0, dqt);
              }),
         nullptr},
        {"a DQT of table 1 does not define table 0",
         with(header(false), [](Bytes& f) { find(f, 0xDB)[4] = 0x01; }), undefined_quant},
        {"one of three components never scanned", three_components({1, 3}), "JPEG component never decoded"},
        {"a progressive refinement before the first DC scan",
         with(header(true), [](Bytes& f) { find(f, 0xDA)[9] = 0x10; }),
         "JPEG scan refines a component not yet decoded"},
        {"a DC refinement after the first DC scan",
         with(header(true), [](Bytes& f) { put_before(f, 0xD9, {0xFF, 0xDA, 0x00, 8, 1, 1, 0x00, 0, 0, 0x10}); }),
         nullptr},
        {"the scan header cut by the end, no Huffman tables",
         with(header(false),
              [](Bytes& f) {
                  take(f, 0xC4);
                  take(f, 0xC4);
                  f.erase(find(f, 0xDA) + 6, f.end());
              }),
         past_end},
        {"the scan header cut by the end after its count",
         with(header(false), [](Bytes& f) { f.erase(find(f, 0xDA) + 5, f.end()); }), past_end},
        {"a comment longer than the file",
         with(header(false), [](Bytes& f) { put_before(f, 0xD9, {0xFF, 0xFE, 0x40, 0x00, 'x'}); }), past_end},
        {"a length cut by the end", with(header(false), [](Bytes& f) { f.erase(find(f, 0xDA) + 3, f.end()); }),
         past_end},
    };
    for (const Case& c : cases) {
        Image img;
        std::string error;
        const bool ok = decode(c.file, img, &error);
        if (!c.error) {
            EXPECT_TRUE(ok) << c.what << ": " << error;
            EXPECT_EQ(img.width, 8u) << c.what;
        } else {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_EQ(error, c.error) << c.what;
            EXPECT_TRUE(img.pixels.empty()) << c.what;
        }
    }
}

namespace jpeg_fixture {

// A 64 x 64 picture of one component with a restart interval of one block
// and the data of its first `blocks` blocks, each but the last followed by
// its restart marker. A block's data is the one DC code (a difference of 0)
// and, in a baseline file, the one AC code (end of block), padded with ones.
Bytes restarted(bool progressive, int blocks) {
    Bytes file = picture_bytes::jpeg_header(64, 64, progressive);
    put_before(file, 0xDA, {0xFF, 0xDD, 0x00, 4, 0x00, 1});
    Bytes data;
    for (int i = 0; i < blocks; ++i) {
        if (i > 0) append(data, {0xFF, 0xD0 + (i - 1) % 8});
        data.push_back(progressive ? 0x7F : 0x3F);
    }
    put_before(file, 0xD9, data);
    return file;
}

bool all_grey_128(const Image& img) {
    for (size_t i = 0; i < img.pixels.size(); i += 4)
        if (img.pixels[i] != 128 || img.pixels[i + 1] != 128 || img.pixels[i + 2] != 128 || img.pixels[i + 3] != 255)
            return false;
    return true;
}

// Frees blocks holding a secret where the decoder's next allocations come
// from: a block left allocated after them keeps them off the heap's top, so
// the allocator hands their memory out again as it is.
class SecretInFreedMemory {
public:
    static constexpr char kSecret[] = "password=hunter2;";
    SecretInFreedMemory() {
        std::vector<char*> blocks;
        for (int i = 0; i < 128; ++i) {
            char* b = static_cast<char*>(std::malloc(4096));
            for (size_t at = 0; at + sizeof kSecret - 1 <= 4096; at += sizeof kSecret - 1)
                std::memcpy(b + at, kSecret, sizeof kSecret - 1);
            blocks.push_back(b);
        }
        guard_ = std::malloc(64);
        for (char* b : blocks) std::free(b);
    }
    ~SecretInFreedMemory() { std::free(guard_); }

private:
    void* guard_;
};

} // namespace jpeg_fixture

// With a restart interval stb ends a scan at the first interval not followed
// by a restart marker, reports success and never writes the blocks after it:
// a file cut there must give flat pixels, not whatever the heap held.
TEST(DecodeImage, JpegScanCutAtARestartIntervalShowsNoLeftoverMemory) {
    using namespace jpeg_fixture;
    for (bool progressive : {false, true}) {
        Bytes file = restarted(progressive, 1);
        Image img;
        std::string error;
        {
            SecretInFreedMemory secret;
            ASSERT_TRUE(decode(file, img, &error)) << progressive << " " << error;
        }
        ASSERT_EQ(img.pixels.size(), size_t(64) * 64 * 4);
        std::string red;
        for (size_t i = 0; i < img.pixels.size(); i += 4) red.push_back(char(img.pixels[i]));
        EXPECT_EQ(red.find("password"), std::string::npos) << progressive;
        // The first block is decoded; the 63 blocks never written are one
        // flat value.
        EXPECT_PX(img, 0, 0, 128, 128, 128, 255);
        EXPECT_PX(img, 7, 7, 128, 128, 128, 255);
        const Px flat = px(img, 8, 0);
        size_t differing = 0;
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x) {
                if (x < 8 && y < 8) continue;
                const Px p = px(img, x, y);
                if (p.r != flat.r || p.g != flat.g || p.b != flat.b || p.a != flat.a) ++differing;
            }
        EXPECT_EQ(differing, 0u) << progressive;
    }
}

// Files whose every block is there decode whole: restart markers between all
// blocks, segments between a progressive file's scans, several DQT segments.
TEST(DecodeImage, JpegRestartsAndSegmentsBetweenScansDecode) {
    using namespace jpeg_fixture;
    auto with = [](Bytes file, auto change) {
        change(file);
        return file;
    };
    // The AC table and an AC scan, after the progressive file's DC scan.
    const Bytes ac_table = {0xFF, 0xC4, 0x00, 20, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes ac_scan = {0xFF, 0xDA, 0x00, 8, 1, 1, 0x00, 1, 63, 0};
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"baseline, a restart after every block", restarted(false, 64)},
        {"progressive, a restart after every block", restarted(true, 64)},
        {"progressive, a comment, an APP1 and the AC table between scans",
         with(picture_bytes::jpeg_header(64, 64, true),
              [&](Bytes& f) {
                  put_before(f, 0xD9, {0xFF, 0xFE, 0x00, 5, 'h', 'i', '!'});
                  put_before(f, 0xD9, {0xFF, 0xE1, 0x00, 6, 'E', 'x', 0, 0});
                  put_before(f, 0xD9, ac_table);
                  put_before(f, 0xD9, ac_scan);
              })},
        {"two DQT segments, the frame using the second's table",
         with(picture_bytes::jpeg_header(64, 64, false),
              [](Bytes& f) {
                  Bytes dqt = {0xFF, 0xDB, 0x00, 67, 0x01};
                  dqt.insert(dqt.end(), 64, 1);
                  put_before(f, 0xC0, dqt);
                  find(f, 0xC0)[12] = 1;
              })},
    };
    for (const Case& c : cases) {
        Image img;
        std::string error;
        ASSERT_TRUE(decode(c.file, img, &error)) << c.what << ": " << error;
        EXPECT_EQ(img.width, 64u) << c.what;
        EXPECT_TRUE(all_grey_128(img)) << c.what;
    }
}

namespace palette_fixture {

// Leaves a marker over the stack below the caller's frame, where the
// decoder's frames (and its palette arrays) come next.
[[gnu::noinline]] void mark_stack() {
    volatile uint8_t area[256 * 1024];
    for (size_t i = 0; i < sizeof area; ++i) area[i] = uint8_t(0xA5 ^ (i & 0x0F));
}

// A 64 x 64 indexed PNG (8-bit indices) whose palette holds `entries`
// colours, entry i being (i + 1, 2 i + 1, 3 i + 1) in bytes; pixel (x, y) has index
// (x + 64 y) mod 256. CRCs left at 0, as stb does not read them.
Bytes indexed_png(int entries) {
    using namespace picture_bytes;
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    put_be32(b, 13);
    append(b, {'I', 'H', 'D', 'R'});
    put_be32(b, 64);
    put_be32(b, 64);
    append(b, {8, 3, 0, 0, 0});
    put_be32(b, 0);
    put_be32(b, uint32_t(3 * entries));
    append(b, {'P', 'L', 'T', 'E'});
    for (int i = 0; i < entries; ++i) append(b, {i + 1, 2 * i + 1, 3 * i + 1});
    put_be32(b, 0);
    Bytes raw;
    for (int y = 0; y < 64; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < 64; ++x) raw.push_back(uint8_t((x + 64 * y) & 0xFF));
    }
    uLongf length = compressBound(uLong(raw.size()));
    Bytes z(length);
    EXPECT_EQ(compress2(z.data(), &length, raw.data(), uLong(raw.size()), Z_BEST_SPEED), Z_OK);
    z.resize(length);
    put_be32(b, uint32_t(z.size()));
    append(b, {'I', 'D', 'A', 'T'});
    b.insert(b.end(), z.begin(), z.end());
    put_be32(b, 0);
    put_be32(b, 0);
    append(b, {'I', 'E', 'N', 'D'});
    put_be32(b, 0);
    return b;
}

// A 16 x 16 8-bit BMP with `entries` palette colours, entry i being as in
// indexed_png; pixel (x, y) of the file's rows has index x + 16 y.
Bytes indexed_bmp(int entries) {
    using namespace picture_bytes;
    const uint32_t offset = uint32_t(14 + 40 + 4 * entries);
    Bytes b = {'B', 'M'};
    put32(b, offset + 256);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, 16);
    put32(b, 16);
    put16(b, 1);
    put16(b, 8);
    for (int i = 0; i < 6; ++i) put32(b, 0);
    for (int i = 0; i < entries; ++i) append(b, {3 * i + 1, 2 * i + 1, i + 1, 0});
    for (int i = 0; i < 256; ++i) b.push_back(uint8_t(i));
    return b;
}

} // namespace palette_fixture

// stb keeps a palette in a stack array it never clears and never checks an
// index against the palette's length: an index past a short palette must
// read as opaque black, never as what the stack held; full palettes decode
// as they are.
TEST(DecodeImage, IndicesPastAShortPaletteAreOpaqueBlack) {
    using namespace palette_fixture;
    struct Case {
        const char* what;
        bool png;
        int entries;
    };
    const Case cases[] = {
        {"PNG, one entry", true, 1},     {"PNG, 200 entries", true, 200},
        {"PNG, every entry", true, 256}, {"BMP, one entry", false, 1},
        {"BMP, 17 entries", false, 17},  {"BMP, every entry", false, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = c.png ? indexed_png(c.entries) : indexed_bmp(c.entries);
        const uint32_t side = c.png ? 64 : 16;
        Image img;
        std::string error;
        mark_stack();
        ASSERT_TRUE(decode(file, img, &error)) << error;
        ASSERT_EQ(img.width, side);
        ASSERT_EQ(img.height, side);
        size_t wrong = 0;
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x) {
                // A BMP's rows run bottom-up.
                const uint32_t index = c.png ? (x + 64 * y) & 0xFF : x + 16 * (15 - y);
                const int i = int(index);
                const Px want = i < c.entries
                                    ? Px{(i + 1) & 255, (2 * i + 1) & 255, (3 * i + 1) & 255, 255}
                                    : Px{0, 0, 0, 255};
                const Px got = px(img, x, y);
                if (got.r != want.r || got.g != want.g || got.b != want.b || got.a != want.a)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0u);
    }
}

// An indexed BMP whose pixel data starts inside its header has no palette
// at all: stb would look every pixel up in the stack.
TEST(DecodeImage, IndexedBmpWithoutRoomForAPaletteIsRefused) {
    Bytes file = palette_fixture::indexed_bmp(0);
    for (int i = 0; i < 4; ++i) file[10 + size_t(i)] = uint8_t((30 >> (8 * i)) & 0xFF);
    Image img;
    std::string error;
    EXPECT_FALSE(decode(file, img, &error));
    EXPECT_EQ(error, "BMP palette missing");
}

TEST(DecodeImage, BmpWithoutRowsIsRefused) {
    Image img;
    std::string error;
    EXPECT_FALSE(decode(picture_bytes::bmp(4, 0, 16), img, &error));
    EXPECT_EQ(error, "empty image");
}

// A short file must not stand for a large picture: stb would decode the
// missing rows as zeros, at the whole picture's cost.
TEST(DecodeImage, BmpRowsMustBeInTheFile) {
    struct Case {
        const char* what;
        Bytes file;
        bool decodes;
    };
    // 24-bit rows of 3 pixels: 9 bytes each, padded to 12.
    const Case cases[] = {
        {"every row padded", picture_bytes::bmp(3, 4, 48), true},
        {"last row without its padding", picture_bytes::bmp(3, 4, 45), true},
        {"last row one byte short", picture_bytes::bmp(3, 4, 44), false},
        {"top-down, one row missing", picture_bytes::bmp(3, -4, 36), false},
        {"a large picture in a small file", picture_bytes::bmp(4000, 4000, 200), false},
    };
    for (const Case& c : cases) {
        Image img;
        std::string error;
        EXPECT_EQ(decode(c.file, img, &error), c.decodes) << c.what << ": " << error;
        if (!c.decodes) {
            EXPECT_EQ(error, "BMP rows cut short") << c.what;
        }
    }
}

std::string too_large(uint64_t w, uint64_t h) {
    return "image too large: " + std::to_string(w) + " x " + std::to_string(h) +
           " (at most 16384 a side and 16777216 pixels)";
}

// An RLE TGA of one colour: 128 pixels for every four bytes.
Bytes flat_rle_tga(uint16_t width, uint16_t height) {
    Tga t;
    t.type = 10;
    t.width = width;
    t.height = height;
    Bytes b = t.header();
    for (uint64_t left = uint64_t(width) * height; left > 0; left -= std::min<uint64_t>(left, 128))
        append(b, {0x80 | int(std::min<uint64_t>(left, 128) - 1), 10, 20, 30});
    return b;
}

// The size comes from the header and is refused before anything is made for
// the pixels; none of these files holds a pixel.
TEST(DecodeImage, SizeIsCheckedFromTheHeaderBeforeDecoding) {
    using namespace picture_bytes;
    struct Case {
        const char* name;
        Bytes file;
        uint64_t width, height;
    };
    const Case cases[] = {
        {"PNG wide", png_header(16385, 1), 16385, 1},
        {"PNG tall", png_header(1, 16385), 1, 16385},
        {"PNG pixels", png_header(4097, 4096), 4097, 4096},
        {"progressive JPEG", jpeg_header(16384, 16384, true), 16384, 16384},
        {"baseline JPEG", jpeg_header(4100, 4100, false), 4100, 4100},
        {"BMP wide", bmp(16385, 1, 0), 16385, 1},
        {"BMP top-down", bmp(5000, -5000, 0), 5000, 5000},
        {"TGA wide", flat_rle_tga(16385, 1), 16385, 1},
        {"TGA pixels", flat_rle_tga(4097, 4096), 4097, 4096},
    };
    for (const Case& c : cases) {
        Image img;
        std::string error;
        EXPECT_FALSE(decode(c.file, img, &error)) << c.name;
        EXPECT_EQ(error, too_large(c.width, c.height)) << c.name;
        EXPECT_TRUE(img.pixels.empty()) << c.name;
    }
    // Past what stb's own sizes can hold it refuses the header itself.
    Image img;
    std::string error;
    EXPECT_FALSE(decode(png_header(70000, 70000), img, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(eng::image_size_allowed(16384, 1024, &error));
    EXPECT_TRUE(eng::image_size_allowed(4096, 4096, &error));
    EXPECT_FALSE(eng::image_size_allowed(16384, 1025, &error));
    EXPECT_EQ(error, too_large(16384, 1025));
    EXPECT_FALSE(eng::image_size_allowed(uint64_t(1) << 32, 1, nullptr));
}

// A 1 x 1 PNG whose compressed data inflates to `inflated` bytes.
Bytes png_inflating_to(size_t inflated) {
    Bytes raw(inflated, 0);
    uLongf length = compressBound(uLong(raw.size()));
    Bytes z(length);
    EXPECT_EQ(compress2(z.data(), &length, raw.data(), uLong(raw.size()), Z_BEST_SPEED), Z_OK);
    z.resize(length);
    Bytes b = picture_bytes::png_header(1, 1);
    b.resize(b.size() - 12);  // IEND comes after the data
    picture_bytes::put_be32(b, uint32_t(z.size()));
    append(b, {'I', 'D', 'A', 'T'});
    b.insert(b.end(), z.begin(), z.end());
    picture_bytes::put_be32(b, 0);
    picture_bytes::put_be32(b, 0);
    append(b, {'I', 'E', 'N', 'D'});
    picture_bytes::put_be32(b, 0);
    return b;
}

// stb grows its inflate buffer for as long as the data goes on: 260 KB of
// PNG took 257 MiB. No block may pass what the largest allowed picture needs.
TEST(DecodeImage, PngDataInflatingPastItsSizeIsRefused) {
    Image img;
    std::string error;
    Bytes small = png_inflating_to(1 << 20);
    EXPECT_TRUE(decode(small, img, &error)) << error;  // extra data within bounds is ignored, as before
    EXPECT_EQ(img.width, 1u);
    Bytes bomb = png_inflating_to(size_t(192) << 20);
    EXPECT_FALSE(decode(bomb, img, &error));
    EXPECT_EQ(error, "outofmem");
}

TEST(DecodeImage, PicturesAtTheLimitStillRead) {
    Image wide;
    wide.width = 16384;
    wide.height = 1;
    wide.pixels.assign(size_t(wide.width) * 4, 200);
    Bytes png = eng::encode_png(wide);
    Image img;
    std::string error;
    ASSERT_TRUE(decode(png, img, &error)) << error;
    EXPECT_EQ(img.width, 16384u);
    // A BMP whose rows run top-down gives its height negative.
    Bytes top_down = picture_bytes::bmp(2, -2, 16);
    ASSERT_TRUE(decode(top_down, img, &error)) << error;
    EXPECT_EQ(img.height, 2u);
    ASSERT_TRUE(decode(flat_rle_tga(4096, 4096), img, &error)) << error;
    EXPECT_EQ(img.width, 4096u);
    EXPECT_EQ(img.height, 4096u);
    EXPECT_PX(img, 4095, 4095, 30, 20, 10, 255);
}

TEST(EncodePng, RoundTripsThroughDecodeImage) {
    std::mt19937 rng(4);
    for (auto [w, h] : {std::pair{1u, 1u}, std::pair{7u, 5u}, std::pair{64u, 3u}}) {
        Image img;
        img.width = w;
        img.height = h;
        img.pixels.resize(size_t(w) * h * 4);
        for (auto& v : img.pixels) v = uint8_t(rng());
        Bytes png = eng::encode_png(img);
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(png[0], 0x89);
        EXPECT_EQ(png[1], 'P');
        Image back;
        std::string error;
        ASSERT_TRUE(decode(png, back, &error)) << error;
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        EXPECT_EQ(back.pixels, img.pixels);
    }
}

TEST(EncodePng, RefusesPicturesItCannotRead) {
    Image none;
    EXPECT_TRUE(eng::encode_png(none).empty());
    Image short_pixels;
    short_pixels.width = 4;
    short_pixels.height = 4;
    short_pixels.pixels.resize(60);
    EXPECT_TRUE(eng::encode_png(short_pixels).empty());
}

TEST(ResizeImage, BoxFilter) {
    Image src;
    src.width = 3;
    src.height = 1;
    src.pixels = {0, 0, 0, 0, 10, 20, 30, 40, 21, 41, 61, 81};
    Image out = eng::resize_image(src, 2, 1);
    ASSERT_EQ(out.pixels.size(), 8u);
    EXPECT_PX(out, 0, 0, 0, 0, 0, 0);       // column 0 alone
    EXPECT_PX(out, 1, 0, 15, 30, 45, 60);   // columns 1 and 2, rounded down
    Image up = eng::resize_image(src, 6, 2);  // every box holds one source pixel
    EXPECT_PX(up, 5, 1, 21, 41, 61, 81);
    EXPECT_PX(up, 2, 0, 10, 20, 30, 40);
    Image one = eng::resize_image(src, 0, 0);
    EXPECT_EQ(one.width, 1u);
    EXPECT_EQ(one.height, 1u);
    EXPECT_PX(one, 0, 0, 10, 20, 30, 40);  // (0 + 10 + 21) / 3 and so on
    Image empty = eng::resize_image(Image{}, 2, 2);
    EXPECT_EQ(empty.pixels, Bytes(16, 0));
}

} // namespace
