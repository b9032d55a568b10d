// Texture images: the strict TGA and the DDS readers with their status
// codes, the block decoder, the loaders, levels, alpha classes and colour
// keys. Every file is written byte by byte here.
#include "eng/texture_image.h"

#include <gtest/gtest.h>

#include <utility>

#include "eng/tests/picture_bytes.h"

namespace {

using cv1::data::Status;
using eng::DdsFormat;
using eng::Image;
using eng::TextureFormat;
using eng::TextureImage;
using picture_bytes::append;
using picture_bytes::Bytes;
using picture_bytes::colour_block;
using picture_bytes::Dds;
using picture_bytes::put16;
using picture_bytes::Tga;

// The header comes in by value, so one header can serve several files. A braced list picks this
// overload and ready-made bytes the other.
Bytes with(Bytes head, std::initializer_list<int> rest) {
    append(head, rest);
    return head;
}
Bytes with(Bytes head, const Bytes& rest) {
    head.insert(head.end(), rest.begin(), rest.end());
    return head;
}

// Packs red into the lowest byte and alpha into the highest: rgba(1, 2, 3, 4) is 0x04030201. Alpha
// is made unsigned before its shift because 255 << 24 does not fit an int.
uint32_t rgba(int r, int g, int b, int a) { return uint32_t(r) | (g << 8) | (b << 16) | (uint32_t(a) << 24); }

// Counts in texels, not bytes: texel i starts at byte 4 * i and must exist. Assembling it through
// rgba keeps comparisons free of the host's byte order.
uint32_t pixel(const std::vector<uint8_t>& p, size_t i) {
    return rgba(p[i * 4], p[i * 4 + 1], p[i * 4 + 2], p[i * 4 + 3]);
}

Image solid(uint32_t w, uint32_t h, uint32_t colour) {
    Image img;
    img.width = w;
    img.height = h;
    for (uint32_t i = 0; i < w * h; ++i)
        append(img.pixels, {int(colour & 255), int((colour >> 8) & 255), int((colour >> 16) & 255), int(colour >> 24)});
    return img;
}

// [SECTION] Strict TGA reader

TEST(TgaPixel, EveryDepth) {
    const uint8_t grey[] = {77};
    const uint8_t c555[] = {0x1F, 0x7C};    // red 31, blue 31 ... green 0
    const uint8_t c16on[] = {0x10, 0x82};   // bit 15 set, red 0, green 16, blue 16
    const uint8_t bgr[] = {1, 2, 3, 4};
    EXPECT_EQ(eng::tga_pixel(grey, 8), rgba(77, 77, 77, 255));
    EXPECT_EQ(eng::tga_pixel(c555, 15), rgba(255, 0, 255, 255));
    // The bytes read little-endian as 0x7C1F with the top bit clear. Depth 16 takes that bit as
    // alpha, so alpha is 0 here; depth 15 ignores it and gave 255 above.
    EXPECT_EQ(eng::tga_pixel(c555, 16), rgba(255, 0, 255, 0));
    // 0x8210 holds green 16 and blue 16 of 31. Widened to 8 bits, 16 becomes 16 * 8 + 16 / 4 =
    // 132, and 31 becomes 255.
    EXPECT_EQ(eng::tga_pixel(c16on, 16), rgba(0, 132, 132, 255));
    EXPECT_EQ(eng::tga_pixel(bgr, 24), rgba(3, 2, 1, 255));
    EXPECT_EQ(eng::tga_pixel(bgr, 32), rgba(3, 2, 1, 4));
}

// Each file holds a single texel, as the size check below requires, so the colour shows which
// bytes the reader took. The reported depth of a mapped picture is that of its palette entries,
// not of its 8-bit indices.
TEST(ReadTga, AcceptsEveryTextureKind) {
    struct Case {
        const char* name;
        Bytes file;
        uint32_t first_pixel;
        int colour_depth, min_alpha, max_alpha;
    };
    Tga grey;
    grey.type = 3;
    grey.depth = 8;
    Tga mapped;
    mapped.type = 1;
    mapped.depth = 8;
    mapped.map_type = 1;
    // Indices start at map_first: with 1 here, the index byte 2 picks the second stored entry. For
    // 24 bits that is 7, 8, 9 after three zero bytes, read as blue, green, red.
    mapped.map_first = 1;
    mapped.map_length = 2;
    auto mapped_with = [&](int bits, const Bytes& palette, int type = 1) {
        Tga t = mapped;
        t.map_bits = uint8_t(bits);
        t.type = uint8_t(type);
        Bytes b = with(t.header(), palette);
        // Types 9 to 11 are the run-length forms of 1 to 3. A packet byte with the top bit set is
        // a run, and its low seven bits plus one are the length, so 0x80 is a run of one texel.
        if (type == 9) append(b, {0x80});
        append(b, {2});  // entry 1
        return b;
    };
    auto colour = [](int depth, std::initializer_list<int> value, int type = 2) {
        Tga t;
        t.type = uint8_t(type);
        t.depth = uint8_t(depth);
        Bytes b = t.header();
        if (type == 10) append(b, {0x80});
        append(b, value);
        return b;
    };
    Tga with_map = grey;  // a palette that a grey picture skips
    with_map.map_type = 1;
    with_map.map_length = 2;
    with_map.map_bits = 24;
    Tga grey_rle = grey;
    grey_rle.type = 11;
    // Alpha that is zero in the whole picture counts as no alpha: the last two rows come out at
    // 255, with the reported range to match, though tga_pixel alone gives 0 when the bit is clear.
    const Case cases[] = {
        {"grey", with(grey.header(), {90}), rgba(90, 90, 90, 255), 8, 255, 255},
        {"grey past a palette", with(with_map.header(), {1, 2, 3, 4, 5, 6, 33}), rgba(33, 33, 33, 255), 8, 255, 255},
        {"grey rle", with(grey_rle.header(), {0x80, 44}), rgba(44, 44, 44, 255), 8, 255, 255},
        {"map 15", mapped_with(15, {0, 0, 0x1F, 0x00}), rgba(0, 0, 255, 255), 15, 255, 255},
        {"map 16", mapped_with(16, {0, 0, 0x00, 0xFC}), rgba(255, 0, 0, 255), 16, 255, 255},
        {"map 24", mapped_with(24, {0, 0, 0, 7, 8, 9}), rgba(9, 8, 7, 255), 24, 255, 255},
        {"map 32", mapped_with(32, {0, 0, 0, 0, 7, 8, 9, 10}), rgba(9, 8, 7, 10), 32, 10, 10},
        {"map rle", mapped_with(24, {0, 0, 0, 7, 8, 9}, 9), rgba(9, 8, 7, 255), 24, 255, 255},
        {"15", colour(15, {0xE0, 0x03}), rgba(0, 255, 0, 255), 15, 255, 255},
        {"16 with alpha bit", colour(16, {0xE0, 0x83}), rgba(0, 255, 0, 255), 16, 255, 255},
        {"24", colour(24, {1, 2, 3}), rgba(3, 2, 1, 255), 24, 255, 255},
        {"32", colour(32, {1, 2, 3, 128}), rgba(3, 2, 1, 128), 32, 128, 128},
        {"32 rle", colour(32, {1, 2, 3, 64}, 10), rgba(3, 2, 1, 64), 32, 64, 64},
        {"16, alpha bits all clear: opaque", colour(16, {0xE0, 0x03}), rgba(0, 255, 0, 255), 16, 255, 255},
        {"32, alpha all zero: opaque", colour(32, {1, 2, 3, 0}), rgba(3, 2, 1, 255), 32, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::TgaImage img = eng::read_tga(c.file.data(), c.file.size());
        ASSERT_TRUE(img.ok) << int(img.status);
        ASSERT_EQ(img.pixels.size(), 4u);
        EXPECT_EQ(pixel(img.pixels, 0), c.first_pixel);
        EXPECT_EQ(img.colour_depth, c.colour_depth);
        EXPECT_EQ(img.min_alpha, c.min_alpha);
        EXPECT_EQ(img.max_alpha, c.max_alpha);
    }
}

TEST(ReadTga, ReportsAlphaRangeAndOrder) {
    Tga t;
    t.depth = 32;
    t.width = 2;
    t.height = 2;
    // Bit 4 set stores columns from the right; bit 5 clear stores the bottom row first.
    t.descriptor = 0x10;  // bottom-up, right to left
    // Red, the third byte of each texel, numbers the texels 1 to 4 in file order, and the fourth
    // byte gives each its own alpha. The 0 on texel 3 survives because the others are not zero.
    Bytes b = with(t.header(), {0, 0, 1, 10, 0, 0, 2, 20, 0, 0, 3, 0, 0, 0, 4, 40});
    eng::TgaImage img = eng::read_tga(b.data(), b.size());
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.min_alpha, 0);
    EXPECT_EQ(img.max_alpha, 40);
    // File rows: (1, 2) at the bottom, (3, 4) at the top; columns mirrored.
    EXPECT_EQ(pixel(img.pixels, 0), rgba(4, 0, 0, 40));
    EXPECT_EQ(pixel(img.pixels, 1), rgba(3, 0, 0, 0));
    EXPECT_EQ(pixel(img.pixels, 2), rgba(2, 0, 0, 20));
    EXPECT_EQ(pixel(img.pixels, 3), rgba(1, 0, 0, 10));
}

TEST(ReadTga, RefusesWithItsStatus) {
    Tga rgb;
    rgb.width = 2;
    // RLE counts are checked against a picture of two texels. 0x82 is a run of 3, and raw packets
    // 0x00 and 0x01 carry 1 and 2 texels, 3 in all: both overrun and are malformed. 0x80 fills one
    // texel and then the data ends, which is a short read.
    Tga rle = rgb;
    rle.type = 10;
    Tga mapped;
    mapped.type = 1;
    mapped.depth = 8;
    mapped.width = 2;
    mapped.map_type = 1;
    // One entry numbered 3 makes 3 the only valid index: 2 and 4 are refused on either side of it.
    mapped.map_first = 3;
    mapped.map_length = 1;
    mapped.map_bits = 24;
    Tga mapped_rle = mapped;
    mapped_rle.type = 9;
    // Edits a copy and returns the bare header. With no data behind it, a row that expects another
    // status than short_read also shows that the header is judged before the data is missed.
    auto changed = [](Tga t, auto edit) {
        edit(t);
        return t.header();
    };
    Tga id = rgb;
    id.id = "ident";
    Bytes id_cut = id.header();
    id_cut.resize(20);
    Bytes header17 = rgb.header();
    header17.resize(17);
    struct Case {
        const char* name;
        Bytes file;
        Status status;
    };
    // 4096 x 4096 is exactly the limit of 16777216 pixels, so it passes the size check and fails
    // only on the missing data; 65535 a side fails on size first. A palette index out of range is
    // reported as index_outside_vertex_buffer.
    const Case cases[] = {
        {"17 bytes", header17, Status::short_read},
        {"type 0", changed(rgb, [](Tga& t) { t.type = 0; }), Status::unsupported_format_version},
        {"type 4", changed(rgb, [](Tga& t) { t.type = 4; }), Status::unsupported_format_version},
        {"type 12", changed(rgb, [](Tga& t) { t.type = 12; }), Status::unsupported_format_version},
        {"no height", changed(rgb, [](Tga& t) { t.height = 0; }), Status::malformed_record},
        {"grey of 16 bits", changed(rgb, [](Tga& t) { t.type = 3; t.depth = 16; }), Status::unsupported_format_version},
        {"true colour of 8 bits", changed(rgb, [](Tga& t) { t.depth = 8; }), Status::unsupported_format_version},
        {"mapped without a map", changed(mapped, [](Tga& t) { t.map_type = 0; }), Status::unsupported_format_version},
        {"mapped with 16-bit indices", changed(mapped, [](Tga& t) { t.depth = 16; }), Status::unsupported_format_version},
        {"mapped with 8-bit entries", changed(mapped, [](Tga& t) { t.map_bits = 8; }), Status::unsupported_format_version},
        {"ID cut", id_cut, Status::short_read},
        {"palette cut", with(mapped.header(), {1, 2}), Status::short_read},
        {"pixels cut", with(rgb.header(), {1, 2, 3, 4, 5}), Status::short_read},
        {"index below the first", with(mapped.header(), {1, 2, 3, 3, 2}), Status::index_outside_vertex_buffer},
        {"index past the palette", with(mapped.header(), {1, 2, 3, 3, 4}), Status::index_outside_vertex_buffer},
        {"rle runs past the end", with(rle.header(), {0x82, 1, 2, 3}), Status::malformed_record},
        {"rle raw past the end", with(rle.header(), {0x00, 1, 2, 3, 0x01, 1, 2, 3, 4, 5, 6}), Status::malformed_record},
        {"rle ends early", with(rle.header(), {0x80, 1, 2, 3}), Status::short_read},
        {"rle value cut", with(rle.header(), {0x01, 1, 2, 3, 4}), Status::short_read},
        {"rle index past the palette", with(mapped_rle.header(), {1, 2, 3, 0x81, 9}), Status::index_outside_vertex_buffer},
        {"picture at the pixel limit, few bytes",
         with(changed(rle, [](Tga& t) { t.width = t.height = 4096; }), {0xFF, 1, 2, 3}), Status::short_read},
        {"picture past the size limit",
         with(changed(rle, [](Tga& t) { t.width = t.height = 65535; }), {0xFF, 1, 2, 3}), Status::header_out_of_range},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::TgaImage img = eng::read_tga(c.file.data(), c.file.size());
        EXPECT_FALSE(img.ok);
        EXPECT_EQ(int(img.status), int(c.status));
        EXPECT_TRUE(img.pixels.empty());
    }
}

// [SECTION] DDS reader

Bytes dxt1_levels(uint32_t w, uint32_t h, int levels) {
    Bytes b;
    for (int i = 0; i < levels; ++i) {
        // A partly used block is stored whole, so sizes round up: 8 x 4 is two blocks and 1 x 1
        // still one, 8 bytes each.
        uint32_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
        for (uint32_t k = 0; k < blocks; ++k) {
            // Red is the larger 16-bit number, which selects the four-colour mode, and the indices
            // are all 0, so these levels are opaque red.
            Bytes block = colour_block(0xF800, 0x001F, {});
            b.insert(b.end(), block.begin(), block.end());
        }
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    return b;
}

TEST(ReadDds, FormatsAndLevels) {
    struct Case {
        const char* name;
        Dds header;
        size_t data;  // bytes after the header
        DdsFormat format;
        size_t levels;
        uint64_t level0_size;
    };
    auto fourcc = [](const char* code, uint32_t w, uint32_t h, uint32_t mips) {
        Dds d;
        d.code = code;
        d.width = w;
        d.height = h;
        d.mips = mips;
        return d;
    };
    // BGRA8 needs both the alpha flag and the alpha mask; with either or both missing the format
    // is BGRX8.
    Dds bgrx = Dds::rgb(32, false);
    Dds bgra_mask_only = Dds::rgb(32, false);  // an alpha mask without the flag
    bgra_mask_only.masks[3] = 0xFF000000u;
    Dds bgrx_flag_only = Dds::rgb(32, true);  // the flag without the alpha mask
    bgrx_flag_only.masks[3] = 0;
    // DXT1 takes 8 bytes a block, DXT3 and DXT5 16. For 16 x 16 DXT5 the levels are 256, 64 and 16
    // bytes; with 15 left for the third, only two are listed. At 4 x 4 DXT1 each level is one
    // block, so 128 bytes hold 16 of the 20 announced.
    const Case cases[] = {
        {"DXT1 4x4", fourcc("DXT1", 4, 4, 1), 8, DdsFormat::dxt1, 1, 8},
        {"DXT3", fourcc("DXT3", 8, 4, 1), 32, DdsFormat::dxt3, 1, 32},
        {"DXT5", fourcc("DXT5", 4, 4, 1), 16, DdsFormat::dxt5, 1, 16},
        {"BGRA8", Dds::rgb(32, true), 64, DdsFormat::bgra8, 1, 64},
        {"BGRX8", bgrx, 64, DdsFormat::bgrx8, 1, 64},
        {"alpha mask alone", bgra_mask_only, 64, DdsFormat::bgrx8, 1, 64},
        {"alpha flag alone", bgrx_flag_only, 64, DdsFormat::bgrx8, 1, 64},
        {"BGR8", Dds::rgb(24, false), 48, DdsFormat::bgr8, 1, 48},
        {"5x3 DXT1: 2x1 blocks", fourcc("DXT1", 5, 3, 1), 16, DdsFormat::dxt1, 1, 16},
        {"mip count 0 counts as 1", fourcc("DXT1", 4, 4, 0), 8, DdsFormat::dxt1, 1, 8},
        {"20 mips give 16", fourcc("DXT1", 4, 4, 20), 16 * 8, DdsFormat::dxt1, 16, 8},
        {"third level cut short", fourcc("DXT5", 16, 16, 5), 256 + 64 + 15, DdsFormat::dxt5, 2, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.header.header();
        file.resize(file.size() + c.data, 0x5A);
        eng::DdsInfo info = eng::read_dds(file.data(), file.size());
        ASSERT_TRUE(info.ok) << int(info.status);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.width, c.header.width);
        EXPECT_EQ(info.height, c.header.height);
        // level_count repeats the header's number, 0 or 20 included, while levels lists what the
        // data can back.
        EXPECT_EQ(info.level_count, c.header.mips);
        ASSERT_EQ(info.levels.size(), c.levels);
        EXPECT_EQ(info.levels[0].offset, 128u);
        EXPECT_EQ(info.levels[0].size, c.level0_size);
        for (size_t i = 1; i < info.levels.size(); ++i) {
            EXPECT_EQ(info.levels[i].offset, info.levels[i - 1].offset + info.levels[i - 1].size);
            EXPECT_EQ(info.levels[i].width, std::max(1u, info.levels[i - 1].width / 2));
        }
    }
}

TEST(ReadDds, RefusesWithItsStatus) {
    // Each edit starts from a fresh header, and 64 zero bytes follow it, so the edit and not an
    // absence of data decides the status.
    auto edited = [](auto edit) {
        Dds d;
        edit(d);
        Bytes b = d.header();
        b.resize(b.size() + 64, 0);
        return b;
    };
    Bytes short_file = Dds{}.header();
    short_file.resize(127);
    Bytes bad_magic = edited([](Dds&) {});
    // The fourth byte of the magic is a space, so a check of the letters alone would let this
    // through.
    bad_magic[3] = 'X';
    struct Case {
        const char* name;
        Bytes file;
        Status status;
    };
    // 16384 is the largest side, hence 16385. DXT2 is refused although DXT3 is read, and 32-bit
    // pictures must have the blue-first masks. The 64 x 64 case needs 256 blocks, 2048 bytes of
    // DXT1, and gets 64: not even level 0 fits.
    const Case cases[] = {
        {"127 bytes", short_file, Status::short_read},
        {"magic", bad_magic, Status::bad_magic},
        {"header size", edited([](Dds& d) { d.header_size = 120; }), Status::malformed_record},
        {"format size", edited([](Dds& d) { d.format_size = 0; }), Status::malformed_record},
        {"width 0", edited([](Dds& d) { d.width = 0; }), Status::malformed_record},
        {"height 16385", edited([](Dds& d) { d.height = 16385; }), Status::malformed_record},
        {"cube map", edited([](Dds& d) { d.caps2 = 0x200; }), Status::unsupported_format_version},
        {"volume", edited([](Dds& d) { d.caps2 = 0x200000; }), Status::unsupported_format_version},
        {"DXT2", edited([](Dds& d) { d.code = "DXT2"; }), Status::unsupported_format_version},
        {"RGB masks swapped", edited([](Dds& d) { d = Dds::rgb(32, true); std::swap(d.masks[0], d.masks[2]); }),
         Status::unsupported_format_version},
        {"24-bit masks wrong", edited([](Dds& d) { d = Dds::rgb(24, false); d.masks[1] = 0xFF; }),
         Status::unsupported_format_version},
        {"16-bit RGB", edited([](Dds& d) { d = Dds::rgb(16, false); }), Status::unsupported_format_version},
        {"neither code nor RGB", edited([](Dds& d) { d.flags = 0; }), Status::unsupported_format_version},
        {"no level fits", edited([](Dds& d) { d.width = d.height = 64; }), Status::header_out_of_range},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::DdsInfo info = eng::read_dds(c.file.data(), c.file.size());
        EXPECT_FALSE(info.ok);
        EXPECT_EQ(int(info.status), int(c.status));
        EXPECT_TRUE(info.levels.empty());
    }
}

// [SECTION] Block decoder

TEST(DecodeBc, Bc1ModesAndTransparentBlack) {
    // Four-colour mode: colour0 > colour1; pure red and pure blue.
    Bytes four = colour_block(0xF800, 0x001F, {0, 1, 2, 3});
    Image img;
    ASSERT_TRUE(eng::decode_bc(four.data(), four.size(), 4, 4, 1, img));
    EXPECT_EQ(pixel(img.pixels, 0), rgba(255, 0, 0, 255));
    EXPECT_EQ(pixel(img.pixels, 1), rgba(0, 0, 255, 255));
    // Indices 2 and 3 lie one and two thirds of the way from red to blue: red is 2 * 255 / 3 =
    // 170, then 85.
    EXPECT_EQ(pixel(img.pixels, 2), rgba(170, 0, 85, 255));
    EXPECT_EQ(pixel(img.pixels, 3), rgba(85, 0, 170, 255));
    EXPECT_EQ(pixel(img.pixels, 4), rgba(255, 0, 0, 255));  // index 0 everywhere else
    // Three-colour mode: colour0 == colour1; index 3 is transparent black.
    Bytes three = colour_block(0x07E0, 0x07E0, {3, 2});
    ASSERT_TRUE(eng::decode_bc(three.data(), three.size(), 4, 4, 1, img));
    EXPECT_EQ(pixel(img.pixels, 0), rgba(0, 0, 0, 0));
    EXPECT_EQ(pixel(img.pixels, 1), rgba(0, 255, 0, 255));
    Bytes mixed = colour_block(0x001F, 0xF800, {2});  // colour0 < colour1: the mean
    ASSERT_TRUE(eng::decode_bc(mixed.data(), mixed.size(), 4, 4, 1, img));
    EXPECT_EQ(pixel(img.pixels, 0), rgba(127, 0, 127, 255));
    EXPECT_TRUE(eng::bc1_has_alpha(three.data(), three.size()));
    EXPECT_FALSE(eng::bc1_has_alpha(four.data(), four.size()));
    // Two things must meet for alpha: the three-colour mode and an index 3 in use. The block above
    // uses index 3 in four-colour mode, and this one is in three-colour mode without it.
    EXPECT_FALSE(eng::bc1_has_alpha(mixed.data(), mixed.size()));
    EXPECT_FALSE(eng::bc1_has_alpha(three.data(), 7));  // no whole block
}

TEST(DecodeBc, Bc2AndBc3Alpha) {
    // The same ends and index were transparent black as BC1 above; BC2 and BC3 keep the colour and
    // take alpha from their own eight bytes.
    Bytes colour = colour_block(0x07E0, 0x07E0, {3});  // in BC2/BC3 index 3 is colour3 = colour0
    // Two texels a byte, low half first: 0x21 is 1 then 2, 0xF3 is 3 then 15. A 4-bit alpha widens
    // by 17, so 1 gives 17 and 15 gives 255.
    Bytes bc2 = {0x21, 0xF3, 0, 0, 0, 0, 0, 0};          // texels 0..3: 1, 2, 3, 15
    bc2.insert(bc2.end(), colour.begin(), colour.end());
    Image img;
    ASSERT_TRUE(eng::decode_bc(bc2.data(), bc2.size(), 4, 4, 2, img));
    EXPECT_EQ(pixel(img.pixels, 0), rgba(0, 255, 0, 17));
    EXPECT_EQ(pixel(img.pixels, 1), rgba(0, 255, 0, 34));
    EXPECT_EQ(pixel(img.pixels, 2), rgba(0, 255, 0, 51));
    EXPECT_EQ(pixel(img.pixels, 3), rgba(0, 255, 0, 255));
    EXPECT_EQ(pixel(img.pixels, 4), rgba(0, 255, 0, 0));

    // Eight-value mode (a0 > a1): texel i takes index i for i < 8.
    uint64_t idx = 0;
    // Each index takes 3 bits, the first texel lowest. Sixteen of them fill 48 bits, the six bytes
    // pushed below; texels 8 to 15 stay at index 0.
    for (int i = 0; i < 8; ++i) idx |= uint64_t(i) << (3 * i);
    auto bc3 = [&](int a0, int a1) {
        Bytes b = {uint8_t(a0), uint8_t(a1)};
        for (int i = 0; i < 6; ++i) b.push_back(uint8_t(idx >> (8 * i)));
        b.insert(b.end(), colour.begin(), colour.end());
        return b;
    };
    Bytes eight = bc3(200, 60);
    ASSERT_TRUE(eng::decode_bc(eight.data(), eight.size(), 4, 4, 3, img));
    // With a0 above a1 the six values between are sevenths: (6 * 200 + 60) / 7 = 180, then 20 less
    // each time.
    const int want8[] = {200, 60, 180, 160, 140, 120, 100, 80};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pixel(img.pixels, i), rgba(0, 255, 0, want8[i])) << i;
    Bytes six = bc3(60, 200);
    ASSERT_TRUE(eng::decode_bc(six.data(), six.size(), 4, 4, 3, img));
    // With a0 below a1 only four values lie between, in fifths: (4 * 60 + 200) / 5 = 88, then 28
    // more each time. Indices 6 and 7 are fixed at 0 and 255.
    const int want6[] = {60, 200, 88, 116, 144, 172, 0, 255};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pixel(img.pixels, i), rgba(0, 255, 0, want6[i])) << i;
    Bytes equal = bc3(100, 100);  // equal ends take the six-value table
    ASSERT_TRUE(eng::decode_bc(equal.data(), equal.size(), 4, 4, 3, img));
    EXPECT_EQ(pixel(img.pixels, 6), rgba(0, 255, 0, 0));
    EXPECT_EQ(pixel(img.pixels, 7), rgba(0, 255, 0, 255));
}

TEST(DecodeBc, PartialBlocksAndShortData) {
    // 5 x 3 needs 2 x 1 blocks; texels past column 4 and row 2 are dropped.
    Bytes left = colour_block(0xF800, 0xF800, {});
    Bytes right = colour_block(0x001F, 0x001F, {});
    Bytes both = with(left, right);
    Image img;
    ASSERT_TRUE(eng::decode_bc(both.data(), both.size(), 5, 3, 1, img));
    ASSERT_EQ(img.pixels.size(), 5u * 3 * 4);
    // Columns 0 to 3 come from the left block, so texel 3 ends its first row and texel 4 starts
    // the right one. Texel 14 is row 2, column 4, the last one kept.
    EXPECT_EQ(pixel(img.pixels, 3), rgba(255, 0, 0, 255));
    EXPECT_EQ(pixel(img.pixels, 4), rgba(0, 0, 255, 255));
    EXPECT_EQ(pixel(img.pixels, 14), rgba(0, 0, 255, 255));
    Image untouched = solid(1, 1, rgba(1, 2, 3, 4));
    EXPECT_FALSE(eng::decode_bc(both.data(), 15, 5, 3, 1, untouched));
    EXPECT_FALSE(eng::decode_bc(both.data(), 16, 5, 3, 3, untouched));  // BC3 needs 32
    EXPECT_FALSE(eng::decode_bc(both.data(), 16, 4, 4, 7, untouched));
    EXPECT_EQ(untouched.width, 1u);
    EXPECT_EQ(pixel(untouched.pixels, 0), rgba(1, 2, 3, 4));
    // Adding 3 to this width in 32 bits wraps to 2, which would count as no blocks and make 16
    // bytes look like plenty; the size must be refused all the same.
    EXPECT_FALSE(eng::decode_bc(both.data(), 16, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, untouched));
}

// [SECTION] Loaders

TEST(LoadTextureImage, DdsLevelZeroInEveryFormat) {
    Image img;
    std::string error;
    Bytes dxt1 = with(Dds{}.header(), colour_block(0x07E0, 0x07E0, {3}));
    ASSERT_TRUE(eng::load_texture_image(dxt1.data(), dxt1.size(), img, &error)) << error;
    EXPECT_EQ(pixel(img.pixels, 0), rgba(0, 0, 0, 0));
    EXPECT_EQ(pixel(img.pixels, 1), rgba(0, 255, 0, 255));

    struct Case {
        Dds header;
        Bytes pixel0;
        uint32_t want;
    };
    Dds bgra = Dds::rgb(32, true), bgrx = Dds::rgb(32, false), bgr = Dds::rgb(24, false);
    // The loop goes over pointers to change the three headers themselves, and must run before
    // cases copies them.
    for (Dds* d : {&bgra, &bgrx, &bgr}) d->width = d->height = 1;
    const Case cases[] = {
        {bgra, {1, 2, 3, 4}, rgba(3, 2, 1, 4)},
        {bgrx, {1, 2, 3, 4}, rgba(3, 2, 1, 255)},
        {bgr, {1, 2, 3}, rgba(3, 2, 1, 255)},
    };
    for (const Case& c : cases) {
        Bytes file = with(c.header.header(), c.pixel0);
        ASSERT_TRUE(eng::load_texture_image(file.data(), file.size(), img, &error)) << error;
        EXPECT_EQ(img.width, 1u);
        EXPECT_EQ(pixel(img.pixels, 0), c.want);
    }
    Dds cube;
    cube.caps2 = 0x200;
    Bytes bad = with(cube.header(), Bytes(8, 0));
    EXPECT_FALSE(eng::load_texture_image(bad.data(), bad.size(), img, &error));
    EXPECT_EQ(error, "DDS header");
    Bytes cut = Dds{}.header();  // no level fits
    EXPECT_FALSE(eng::load_texture_image(cut.data(), cut.size(), img, &error));
    EXPECT_EQ(error, "DDS header");
}

TEST(LoadTextureImage, TgaPngAndFallbacks) {
    Image img;
    std::string error;
    // A 16-bit TGA whose pixels all have the top bit clear is opaque.
    Tga t16;
    t16.depth = 16;
    t16.width = 2;
    Bytes tga = with(t16.header(), {0x00, 0x7C, 0x1F, 0x00});
    ASSERT_TRUE(eng::load_texture_image(tga.data(), tga.size(), img, &error)) << error;
    EXPECT_EQ(pixel(img.pixels, 0), rgba(255, 0, 0, 255));
    EXPECT_EQ(pixel(img.pixels, 1), rgba(0, 0, 255, 255));
    // One pixel with the bit set: the other keeps alpha 0.
    tga = with(t16.header(), {0x00, 0xFC, 0x1F, 0x00});
    ASSERT_TRUE(eng::load_texture_image(tga.data(), tga.size(), img, &error));
    EXPECT_EQ(pixel(img.pixels, 0), rgba(255, 0, 0, 255));
    EXPECT_EQ(pixel(img.pixels, 1), rgba(0, 0, 255, 0));

    // The strict reader refuses a palette index past the palette; the
    // lenient one then draws it black.
    Tga mapped;
    mapped.type = 1;
    mapped.depth = 8;
    mapped.map_type = 1;
    // With one entry only index 0 is valid, so the 5 in the pixel data is out of range.
    mapped.map_length = 1;
    mapped.map_bits = 24;
    Bytes lenient = with(mapped.header(), {1, 2, 3, 5});
    ASSERT_TRUE(eng::load_texture_image(lenient.data(), lenient.size(), img, &error));
    EXPECT_EQ(pixel(img.pixels, 0), rgba(0, 0, 0, 255));

    Image src = solid(3, 2, rgba(10, 20, 30, 40));
    Bytes png = eng::encode_png(src);
    ASSERT_TRUE(eng::load_texture_image(png.data(), png.size(), img, &error)) << error;
    // PNG loses nothing, so all four channels must come back as they went in, partial alpha
    // included.
    EXPECT_EQ(img.pixels, src.pixels);

    error.clear();
    Bytes junk(64, 0x33);
    EXPECT_FALSE(eng::load_texture_image(junk.data(), junk.size(), img, &error));
    EXPECT_FALSE(error.empty());
}

// Every path to pixels keeps to the size limit, and says so in its text.
TEST(LoadTextureImage, PicturesPastTheSizeLimitAreRefusedByEveryReader) {
    // 4100 is below the side limit, but 4100 * 4100 is 16810000 pixels, just over 16777216, so the
    // pixel count is what refuses it.
    const std::string too_large = "image too large: 4100 x 4100 (at most 16384 a side and 16777216 pixels)";
    Dds dds;
    dds.width = dds.height = 4100;
    // All 1025 x 1025 blocks are really there, so missing data cannot be the reason for the
    // refusal.
    Bytes dxt1 = with(dds.header(), dxt1_levels(4100, 4100, 1));
    Dds plain = Dds::rgb(24, false);
    plain.width = 4100;
    plain.height = 1;  // within the limit: read as before
    Bytes bgr = with(plain.header(), Bytes(4100 * 3, 9));
    Tga tga;
    tga.type = 10;
    tga.width = tga.height = 4100;
    Bytes rle = tga.header();
    // 0xFF is a run of 128 texels. The division gives 131328 packets and drops 16 texels, which
    // the extra packet covers; it also runs 112 past the end, yet the size is what must be
    // reported.
    for (int i = 0; i < 4100 * 4100 / 128 + 1; ++i) append(rle, {0xFF, 1, 2, 3});
    const std::pair<const char*, Bytes> refused[] = {
        {"DDS", dxt1},
        {"TGA", rle},
        {"PNG", picture_bytes::png_header(4100, 4100)},
        {"JPEG", picture_bytes::jpeg_header(4100, 4100, true)},
        {"BMP", picture_bytes::bmp(4100, 4100, 0)},
    };
    for (const auto& [name, file] : refused) {
        SCOPED_TRACE(name);
        Image img;
        std::string error;
        EXPECT_FALSE(eng::load_texture_image(file.data(), file.size(), img, &error));
        EXPECT_EQ(error, too_large);
        TextureImage t;
        // The text from the call above would pass the next check unaided.
        error.clear();
        EXPECT_FALSE(eng::load_texture_levels(file.data(), file.size(), t, true, &error));
        EXPECT_EQ(error, too_large);
        EXPECT_TRUE(t.levels.empty());
    }
    Image img;
    std::string error;
    ASSERT_TRUE(eng::load_texture_image(bgr.data(), bgr.size(), img, &error)) << error;
    EXPECT_EQ(img.width, 4100u);
}

TEST(LoadTextureLevels, CompressedDdsKeepsItsLevels) {
    Dds d;
    d.width = 8;
    d.height = 4;
    d.mips = 6;  // 8x4, 4x2, 2x1, 1x1, then 1x1 twice more
    Bytes file = with(d.header(), dxt1_levels(8, 4, 6));
    TextureImage t;
    std::string error;
    ASSERT_TRUE(eng::load_texture_levels(file.data(), file.size(), t, true, &error)) << error;
    EXPECT_EQ(t.format, TextureFormat::bc1);
    EXPECT_EQ(t.width, 8u);
    ASSERT_EQ(t.levels.size(), 4u);  // stops after the first 1x1
    EXPECT_EQ(t.levels[0].size(), 16u);
    EXPECT_EQ(t.levels[3].size(), 8u);
    EXPECT_EQ(t.total_bytes(), 16u + 8 + 8 + 8);
    EXPECT_EQ(t.cutout + t.blended + t.invisible, 0);

    // Without keeping compression: RGBA8 with a generated chain.
    ASSERT_TRUE(eng::load_texture_levels(file.data(), file.size(), t, false, &error));
    EXPECT_EQ(t.format, TextureFormat::rgba8);
    // The chain made from pixels has the same four sizes, 8 x 4 down to 1 x 1.
    ASSERT_EQ(t.levels.size(), 4u);
    EXPECT_EQ(t.levels[0].size(), 8u * 4 * 4);
}

TEST(LoadTextureLevels, AlphaClassOfCompressedLevels) {
    // BC1 with transparent texels: cut out, never blended.
    Dds d1;
    // Four of the sixteen texels are clear and the rest fully opaque; BC1 has no alpha in between.
    Bytes bc1 = with(d1.header(), colour_block(0x07E0, 0x07E0, {3, 3, 3, 3}));
    TextureImage t;
    ASSERT_TRUE(eng::load_texture_levels(bc1.data(), bc1.size(), t, true, nullptr));
    EXPECT_EQ(t.cutout, 1);
    EXPECT_EQ(t.blended, 0);
    // BC3 with half alpha everywhere: blended.
    Dds d5;
    d5.code = "DXT5";
    // Both ends are 128 and each index is 0, so all sixteen texels have alpha 128.
    Bytes half = {128, 128, 0, 0, 0, 0, 0, 0};
    Bytes bc3 = with(with(d5.header(), half), colour_block(0x07E0, 0x07E0, {}));
    ASSERT_TRUE(eng::load_texture_levels(bc3.data(), bc3.size(), t, true, nullptr));
    EXPECT_EQ(t.format, TextureFormat::bc3);
    EXPECT_EQ(t.blended, 1);
    EXPECT_EQ(t.cutout, 0);
}

TEST(LoadTextureLevels, FailureLeavesTheTextureAlone) {
    // A finished texture of one 2 x 2 level; the failed load must leave its size and level in
    // place.
    TextureImage t = eng::prepare_texture(solid(2, 2, rgba(1, 1, 1, 255)), false);
    Dds cube;
    cube.caps2 = 0x200000;
    Bytes bad = with(cube.header(), Bytes(8, 0));
    std::string error;
    EXPECT_FALSE(eng::load_texture_levels(bad.data(), bad.size(), t, true, &error));
    EXPECT_EQ(error, "DDS header");
    EXPECT_EQ(t.width, 2u);
    EXPECT_EQ(t.levels.size(), 1u);
}

// [SECTION] Levels, rows and alpha classes

TEST(PrepareTexture, MipChain) {
    TextureImage one = eng::prepare_texture(solid(1, 1, rgba(9, 9, 9, 9)), true);
    EXPECT_EQ(one.levels.size(), 1u);
    Image row;
    row.width = 4;
    row.height = 1;
    row.pixels = {0, 0, 0, 0, 3, 3, 3, 3, 10, 20, 30, 40, 11, 21, 31, 41};
    TextureImage t = eng::prepare_texture(row, true);
    ASSERT_EQ(t.levels.size(), 3u);
    // (a + b + c + d + 2) / 4 with the rows clamped: each texel counted twice.
    EXPECT_EQ(t.levels[1], (Bytes{2, 2, 2, 2, 11, 21, 31, 41}));
    // Built from the level above and not from the source: red is (2 + 11 + 2 + 11 + 2) / 4 = 7,
    // whereas the four source reds would average to (0 + 3 + 10 + 11 + 2) / 4 = 6.
    EXPECT_EQ(t.levels[2], (Bytes{7, 12, 17, 22}));
    EXPECT_EQ(eng::prepare_texture(row, false).levels.size(), 1u);
    Image odd = solid(3, 3, rgba(100, 100, 100, 255));
    odd.pixels[8 * 4] = 0;  // the corner texel the clamped 2x2 box never reads
    TextureImage o = eng::prepare_texture(odd, true);
    // 3 / 2 rounds down to 1, so the single box covers rows and columns 0 and 1; texel 8 is at row
    // 2, column 2.
    ASSERT_EQ(o.levels.size(), 2u);
    EXPECT_EQ(o.levels[1], (Bytes{100, 100, 100, 255}));
}

TEST(ClassifyAlpha, OneInEightDecidesBlending) {
    struct Case {
        const char* name;
        int opaque, half, clear;
        int cutout, blended, invisible;
    };
    // Of 100 texels an eighth is 12.5: 12 half-clear ones still make a cut-out, 13 make it
    // blended. One clear texel is enough for a cut-out, and a picture with nothing visible sets
    // invisible alone. An empty picture sets none.
    const Case cases[] = {
        {"opaque", 100, 0, 0, 0, 0, 0},
        {"12 of 100 half", 88, 12, 0, 1, 0, 0},
        {"13 of 100 half", 87, 13, 0, 0, 1, 0},
        {"one clear", 99, 0, 1, 1, 0, 0},
        {"all clear", 0, 0, 10, 0, 0, 1},
        {"empty", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img;
        img.width = uint32_t(c.opaque + c.half + c.clear);
        img.height = img.width ? 1 : 0;
        // 250 counts as opaque and 5 as clear, so alpha near either end is taken as the end
        // itself.
        for (int i = 0; i < c.opaque; ++i) append(img.pixels, {0, 0, 0, 250});
        for (int i = 0; i < c.half; ++i) append(img.pixels, {0, 0, 0, 128});
        for (int i = 0; i < c.clear; ++i) append(img.pixels, {0, 0, 0, 5});
        TextureImage t;
        // Starting from 1 shows that all three flags are written, also for a picture without
        // texels.
        t.cutout = t.blended = t.invisible = 1;
        eng::classify_alpha(img, t);
        EXPECT_EQ(t.cutout, c.cutout);
        EXPECT_EQ(t.blended, c.blended);
        EXPECT_EQ(t.invisible, c.invisible);
    }
}

TEST(TextureRowBytes, BlockRowsAndPixelRows) {
    TextureImage t;
    t.width = 10;
    struct Case {
        TextureFormat format;
        uint32_t level, bytes;
    };
    // The width halves per level but stays at least 1: 10, 5, 2, 1, then 1 for good. Block formats
    // round up to whole blocks: 10 texels are 3 blocks, 24 bytes in BC1 and 48 in BC2. Level 40 is
    // past the 32 bits of the width, where a plain shift would be undefined.
    const Case cases[] = {
        {TextureFormat::rgba8, 0, 40}, {TextureFormat::rgba8, 1, 20}, {TextureFormat::rgba8, 9, 4},
        {TextureFormat::rgba8, 40, 4}, {TextureFormat::bc1, 0, 24},   {TextureFormat::bc1, 3, 8},
        {TextureFormat::bc2, 0, 48},   {TextureFormat::bc3, 1, 32},   {TextureFormat::bc3, 5, 16},
    };
    for (const Case& c : cases) {
        t.format = c.format;
        EXPECT_EQ(eng::texture_row_bytes(t, c.level), c.bytes) << int(c.format) << " level " << c.level;
    }
}

// [SECTION] Colour keys

TEST(ColourKeys, KeyAndDarkToAlpha) {
    Image img;
    img.width = 4;
    img.height = 1;
    // Texel 1 is 12, 12 and 10 away from the key, so the tolerance holds for each channel alone
    // and includes its end. Texel 2 is 13 away in red.
    img.pixels = {255, 0, 0, 255, 243, 12, 10, 255, 242, 0, 0, 255, 3, 4, 5, 255};
    eng::key_to_alpha(img, 255, 0, 0, 12);
    EXPECT_EQ(pixel(img.pixels, 0), rgba(255, 0, 0, 0));
    EXPECT_EQ(pixel(img.pixels, 1), rgba(243, 12, 10, 0));
    EXPECT_EQ(pixel(img.pixels, 2), rgba(242, 0, 0, 255));  // 13 away
    eng::dark_to_alpha(img, 5);
    EXPECT_EQ(pixel(img.pixels, 3), rgba(3, 4, 5, 0));
    // Green and blue are 0, but the bright red keeps this one.
    EXPECT_EQ(pixel(img.pixels, 2), rgba(242, 0, 0, 255));
}

TEST(ColourKeys, ClearKeyBackgroundStopsAtClosedOutlines) {
    // 5 x 5: blue all round, a white ring, a blue spot in the middle.
    const uint32_t B = rgba(0, 0, 255, 255), W = rgba(200, 100, 50, 255);
    const uint32_t grid[25] = {B, B, B, B, B,  //
                               B, W, W, W, B,  //
                               B, W, B, W, B,  //
                               B, W, W, W, B,  //
                               B, B, B, B, B};
    Image img;
    img.width = img.height = 5;
    for (uint32_t c : grid) append(img.pixels, {int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255), 255});
    // The key's blue of 250 is 5 off the picture's 255, well within 12. The clearing starts at the
    // border and spreads through key-coloured texels, so the ring stops it.
    eng::clear_key_background(img, 0, 0, 250, 12);
    EXPECT_EQ(pixel(img.pixels, 12), B) << "the inner spot stays";
    EXPECT_EQ(pixel(img.pixels, 6), W);
    // Its side neighbours 1 and 5 are cleared too, and the ring at texel 6 touches it only at a
    // corner, which does not count.
    EXPECT_EQ(pixel(img.pixels, 0), rgba(0, 0, 0, 0)) << "no uncleared neighbour: black";
    // Texel 6 of the ring lies right below. Without the borrowed colour, filtering across the edge
    // would mix in key blue.
    EXPECT_EQ(pixel(img.pixels, 1), rgba(200, 100, 50, 0)) << "takes the ring's colour";
    EXPECT_EQ(pixel(img.pixels, 5), rgba(200, 100, 50, 0));

    // Key-coloured channels that reach in from the top and from the bottom
    // are followed down, right, up and left.
    const uint32_t channels[30] = {W, B, W, W, W, W,  //
                                   W, B, B, W, W, W,  //
                                   W, W, W, W, W, W,  //
                                   W, W, W, B, B, W,  //
                                   W, W, W, W, B, W};
    Image deep;
    deep.width = 6;
    deep.height = 5;
    for (uint32_t c : channels) append(deep.pixels, {int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255), 255});
    eng::clear_key_background(deep, 0, 0, 255, 0);
    // From texel 1 the path goes down to 7 and right to 8; from 28 at the bottom it goes up to 22
    // and left to 21. These six are cleared, and the other 24 keep their alpha.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(deep.pixels[i * 4 + 3], channels[i] == B ? 0 : 255) << i;

    Image odd = solid(2, 2, B);
    // The size calls for 16 bytes and 15 remain, so the last alpha lies past the end.
    odd.pixels.pop_back();  // pixels do not cover the size: nothing happens
    Bytes before = odd.pixels;
    eng::clear_key_background(odd, 0, 0, 255, 0);
    EXPECT_EQ(odd.pixels, before);
}

} // namespace
