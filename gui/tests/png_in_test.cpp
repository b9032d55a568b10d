// The GUI layer's PNG reader against files from three writers: the
// engine's (stb), its own, and files put together here chunk by chunk
// around zlib's deflate at every level (zlib is only a reference here; the
// reader has its own inflate). Broken files are refused with the picture
// left as it was, and a file's claims cost no memory before its data backs
// them.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "eng/crypto.h"
#include "eng/image.h"
#include "gui/draw/image.h"
#include "gui/draw/png.h"

namespace {

using TlnGui::TlnImage;
using Bytes = std::vector<uint8_t>;

// PNG stores its numbers with the most significant byte first. The cast keeps the low eight bits
// of each shift, so 999, which is 0x3E7, goes out as 00 00 03 E7.
void put_be32(Bytes& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// Builds the 13 data bytes of a header without checking them, because the refusal tests pass in
// sizes, depths and colour types that no reader should take. The two fixed zeros are the
// compression and filter methods, the only values PNG defines for them.
Bytes ihdr(uint32_t w, uint32_t h, int colour_type, int depth = 8, int interlace = 0)
{
    Bytes b;
    put_be32(b, w);
    put_be32(b, h);
    b.push_back(uint8_t(depth));
    b.push_back(uint8_t(colour_type));
    b.push_back(0);
    b.push_back(0);
    b.push_back(uint8_t(interlace));
    return b;
}

// A file of the given chunks through the writer under test's own chunk
// function; its CRCs are checked against zlib's elsewhere.
struct File {
    // Stays open to callers even after end(), so a test can append garbage behind the last chunk.
    ImVector<unsigned char> v;
    File()
    {
        static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
        for (uint8_t b : signature) v.push_back(b);
    }
    // Returns the object so that calls can be chained. Chunks land in call order and nothing
    // checks that order, which lets tests leave out the header, repeat it or drop the data.
    File& chunk(const char* type, const Bytes& data)
    {
        TlnGui::AppendPngChunk(v, type, data.data(), int(data.size()));
        return *this;
    }
    File& end() { return chunk("IEND", {}); }
    // Copies the bytes out, so the result outlives a temporary File, as in the one-line chains
    // further down.
    Bytes bytes() const { return Bytes(v.Data, v.Data + v.Size); }
};

// The buffer starts at zlib's worst-case size. compress2 then lowers size to what it really wrote,
// and the resize cuts off the rest. The check is an EXPECT because GoogleTest's ASSERT macros
// cannot be used in a function that returns a value.
Bytes zlib_of(const Bytes& raw, int level)
{
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), uLong(raw.size()), level), Z_OK);
    out.resize(size);
    return out;
}

int channels_of(int colour_type) { return colour_type == 0 ? 1 : colour_type == 2 ? 3 : colour_type == 4 ? 2 : 4; }

// The pixels' channel bytes as the colour type stores them, and what the
// reader must make of them.
struct Source {
    // filtered() and png_of() go by these three fields and not by the length of the vectors, so
    // channels must hold h * w * channels_of(type) bytes. A test may change h on a copy to make a
    // header disagree with its data.
    int w, h, type;
    Bytes channels;           // h rows of w * channels bytes
    std::vector<ImU32> rgba;  // w * h
};

Source source(int w, int h, int type, uint32_t seed)
{
    Source s{w, h, type, {}, {}};
    const int c = channels_of(type);
    // The noise depends on the seed alone, so a failing case repeats exactly. Unsigned arithmetic
    // wraps without undefined behaviour.
    uint32_t v = seed * 2654435761u + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t px[4];
            for (int k = 0; k < c; ++k) {
                // Smooth areas with noise in them, so every filter wins somewhere.
                v = v * 1664525u + 1013904223u;
                // A slope plus 0 to 7 of noise, cut to a byte. For x 2, y 1, k 1 the slope is 10 +
                // 3 + 60 = 73, so the byte lies between 73 and 80. Further along the sum passes
                // 255 and wraps, which gives the filters sharp edges as well.
                px[k] = uint8_t((x * 5 + y * 3 + k * 60) + ((v >> 24) & 7));
            }
            s.channels.insert(s.channels.end(), px, px + c);
            switch (type) {
            case 0: s.rgba.push_back(IM_COL32(px[0], px[0], px[0], 255)); break;
            case 2: s.rgba.push_back(IM_COL32(px[0], px[1], px[2], 255)); break;
            case 4: s.rgba.push_back(IM_COL32(px[0], px[0], px[0], px[1])); break;
            default: s.rgba.push_back(IM_COL32(px[0], px[1], px[2], px[3])); break;
            }
        }
    return s;
}

int paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    // The order of the comparisons settles ties: left before above, above before the corner. With
    // a = 13, b = 4, c = 10, p is 7 and the distances are 6, 3 and 3, so the result is b, 4. An
    // encoder and a decoder that break ties differently would drift apart from that byte on.
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// Rows filtered as the PNG standard defines it; row y gets filter
// filter_of(y) (types of 5 and more are written unfiltered).
Bytes filtered(const Source& s, int (*filter_of)(int y))
{
    const int c = channels_of(s.type), row = s.w * c;
    Bytes out;
    for (int y = 0; y < s.h; ++y) {
        const int f = filter_of(y);
        out.push_back(uint8_t(f));
        const uint8_t* cur = s.channels.data() + size_t(y) * size_t(row);
        // The first row has no row above it. The null pointer makes both b and d zero there, just
        // as a is zero in the first pixel of each row.
        const uint8_t* up = y > 0 ? cur - row : nullptr;
        for (int i = 0; i < row; ++i) {
            // The left neighbour is the same channel of the previous pixel, so it lies c bytes
            // back, not one. All three come from the unfiltered bytes, which are also what a
            // decoder has rebuilt by the time it reaches this position.
            const int a = i >= c ? cur[i - c] : 0, b = up ? up[i] : 0, d = up && i >= c ? up[i - c] : 0;
            int pred = 0;
            switch (f) {
            case 1: pred = a; break;
            case 2: pred = b; break;
            // The sum is taken as int and may pass 255 before it is halved: 255 and 254 give 254.
            // In a byte the carry would be lost.
            case 3: pred = (a + b) / 2; break;
            case 4: pred = paeth(a, b, d); break;
            default: break;
            }
            // Differences are kept modulo 256. A byte of 5 predicted as 10 is stored as 251, and
            // adding 10 back wraps to 5.
            out.push_back(uint8_t(cur[i] - pred));
        }
    }
    return out;
}

// Runs through filters 0 to 4 row by row, so a picture needs at least five rows to meet them all.
// The four-row pictures below stop at filter 3.
int cycling(int y) { return y % 5; }

Bytes png_of(const Source& s, const Bytes& zlib, int idat_pieces = 1)
{
    File f;
    f.chunk("IHDR", ihdr(uint32_t(s.w), uint32_t(s.h), s.type));
    // Rounding up by one keeps the count at or below idat_pieces: 100 bytes in 3 pieces gives a
    // piece of 34, hence chunks of 34, 34 and 32. The cuts ignore deflate's structure, so the
    // reader has to join the chunks before or while it inflates.
    const size_t piece = zlib.size() / size_t(idat_pieces) + 1;
    for (size_t at = 0; at < zlib.size(); at += piece)
        f.chunk("IDAT", Bytes(zlib.begin() + long(at), zlib.begin() + long(std::min(zlib.size(), at + piece))));
    return f.end().bytes();
}

std::vector<ImU32> pixels_of(const TlnImage& image) { return std::vector<ImU32>(image.Pixels.begin(), image.Pixels.end()); }

bool decode(const Bytes& png, TlnImage& out) { return TlnGui::DecodePng(png.data(), int(png.size()), out); }

// A picture no decode may touch: 3 x 2 of one colour.
TlnImage sentinel()
{
    TlnImage image;
    image.Resize(3, 2, IM_COL32(1, 2, 3, 4));
    return image;
}

// Checks the size as well as the pixels, since a refusal that had already resized the picture
// would also count as a change.
void expect_untouched(const TlnImage& image)
{
    EXPECT_EQ(image.Width, 3);
    EXPECT_EQ(image.Height, 2);
    EXPECT_EQ(pixels_of(image), std::vector<ImU32>(6, IM_COL32(1, 2, 3, 4)));
}

TEST(PngIn, ReadsZlibStreamsOfEveryLevelInEveryColourTypeAndFilter)
{
    for (int type : {0, 2, 4, 6})
        for (int level = 0; level <= 9; ++level) {
            SCOPED_TRACE("colour type " + std::to_string(type) + ", level " + std::to_string(level));
            const Source s = source(23, 17, type, uint32_t(type * 10 + level));
            // Level 0 makes zlib write stored blocks, and the higher levels give compressed ones.
            // The piece count runs 1, 2, 3 with the level, so each colour type also meets split
            // data.
            const Bytes png = png_of(s, zlib_of(filtered(s, cycling), level), level % 3 + 1);
            TlnImage image;
            ASSERT_TRUE(decode(png, image));
            EXPECT_EQ(image.Width, 23);
            EXPECT_EQ(image.Height, 17);
            EXPECT_EQ(pixels_of(image), s.rgba);
        }
}

TEST(PngIn, ReadsTheEnginesFilesAndItsOwn)
{
    struct Case {
        const char* name;
        int w, h;
        ImU32 (*colour)(int x, int y);
    };
    const Case cases[] = {
        {"one pixel", 1, 1, [](int, int) { return IM_COL32(12, 34, 56, 78); }},
        {"noise", 61, 29, [](int x, int y) { return ImU32((uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u) * 0x5bd1e995u); }},
        {"gradients", 128, 64, [](int x, int y) { return IM_COL32(x * 2, y * 4, (x + y) & 0xFF, 255 - x); }},
        {"runs far past 258 bytes", 2000, 4, [](int, int y) { return IM_COL32(200, 100 + y, 50, 255); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlnImage image;
        image.Resize(c.w, c.h, 0);
        eng::Image e;
        e.width = uint32_t(c.w);
        e.height = uint32_t(c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const ImU32 p = c.colour(x, y);
                image.Pixels[y * c.w + x] = p;
                // IM_COL32 by default keeps red in the lowest byte, so shifts of 0, 8, 16 and 24
                // give red, green, blue, alpha. The pixel 12, 34, 56, 78 becomes those four bytes
                // in that order.
                for (int k = 0; k < 4; ++k) e.pixels.push_back(uint8_t(p >> (8 * k)));
            }
        const std::vector<ImU32> want = pixels_of(image);

        TlnImage from_engine;
        ASSERT_TRUE(decode(eng::encode_png(e), from_engine));
        EXPECT_EQ(pixels_of(from_engine), want);

        ImVector<unsigned char> own;
        ASSERT_TRUE(TlnGui::EncodePng(image, own));
        TlnImage from_own;
        ASSERT_TRUE(TlnGui::DecodePng(own.Data, own.Size, from_own));
        EXPECT_EQ(from_own.Width, c.w);
        EXPECT_EQ(from_own.Height, c.h);
        EXPECT_EQ(pixels_of(from_own), want);
    }
}

// The writer's output is fixed by its filters, match finder and codes: any
// change to them shows here. The file also reads back through both
// references and the reader under test.
TEST(PngIn, AFixedPictureEncodesToItsGoldenFileAndReadsBack)
{
    TlnImage image;
    image.Resize(48, 32, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            image.Pixels[y * 48 + x] = IM_COL32(x * 5, y * 7, (x ^ y) * 3, x < 24 ? 255 : 128 + y);
    ImVector<unsigned char> png;
    ASSERT_TRUE(TlnGui::EncodePng(image, png));
    const eng::crypto::Sha256Digest digest = eng::crypto::sha256(png.Data, size_t(png.Size));
    // A deliberate change to the writer needs a new digest here. The digest shows only that the
    // bytes changed, while the two decodes below show whether they still hold the same picture.
    EXPECT_EQ(eng::crypto::to_hex(digest.data(), digest.size()), "0d318e407de43db5f44a9ab5689dcef57e1d150bf919cbe5d15dc7784d92349c");

    eng::Image reference;
    ASSERT_TRUE(eng::decode_image(png.Data, size_t(png.Size), reference, nullptr));
    EXPECT_EQ(std::memcmp(reference.pixels.data(), image.Pixels.Data, reference.pixels.size()), 0);
    TlnImage back;
    ASSERT_TRUE(TlnGui::DecodePng(png.Data, png.Size, back));
    EXPECT_EQ(pixels_of(back), pixels_of(image));
}

// One filter is used for all six rows, the first included. That covers Up, Average and Paeth where
// no row lies above, which cycling() never does because it gives row 0 filter 0.
TEST(PngIn, EachFilterUndoesOnItsOwnAndUnknownTypesReadAsUnfiltered)
{
    struct Case {
        const char* name;
        int (*filter_of)(int y);
    };
    const Case cases[] = {
        {"None", [](int) { return 0; }},   {"Sub", [](int) { return 1; }},
        {"Up", [](int) { return 2; }},     {"Average", [](int) { return 3; }},
        {"Paeth", [](int) { return 4; }},  {"5, 6, 200 and 255", [](int y) { return y % 2 ? 5 + y : 255 - y; }},
    };
    for (const Case& c : cases)
        for (int type : {0, 4, 2, 6}) {
            SCOPED_TRACE(std::string(c.name) + ", colour type " + std::to_string(type));
            const Source s = source(9, 6, type, 77);
            TlnImage image;
            ASSERT_TRUE(decode(png_of(s, zlib_of(filtered(s, c.filter_of), 6)), image));
            EXPECT_EQ(pixels_of(image), s.rgba);
        }
}

// Bits of a hand-made deflate stream, least significant first; Huffman
// codes go most significant bit first.
struct BitWriter {
    Bytes out;
    uint32_t bits = 0;
    int count = 0;
    // v must be less than 2 to the power n, because higher bits are not masked and would spill
    // into the next field. Up to 7 bits can be waiting on entry, so n may be at most 25; the
    // largest used is 24. put(1, 1).put(2, 2) leaves binary 101 waiting: a final block with
    // dynamic codes.
    BitWriter& put(uint32_t v, int n)
    {
        bits |= v << count;
        count += n;
        while (count >= 8) {
            out.push_back(uint8_t(bits));
            bits >>= 8;
            count -= 8;
        }
        return *this;
    }
    // Sends the top bit first by putting one bit at a time. code(1, 2) writes 0 and then 1, where
    // put(1, 2) would write 1 and then 0. Use this for Huffman codes and put() for block headers
    // and extra bits.
    BitWriter& code(uint32_t c, int n)
    {
        for (int i = n - 1; i >= 0; --i) put((c >> i) & 1u, 1);
        return *this;
    }
    // A fixed-code literal or length symbol.
    BitWriter& fixed(int s)
    {
        // The four ranges are deflate's fixed table. Symbol 0 is 0x30 in 8 bits, the end-of-block
        // symbol 256 is seven zero bits, and 257 is 1 in 7 bits. Symbols 286 and 287 also get
        // codes (0xC6 and 0xC7) although they stand for no length, and the tests below use that.
        if (s < 144) return code(0x30u + uint32_t(s), 8);
        if (s < 256) return code(0x190u + uint32_t(s - 144), 9);
        if (s < 280) return code(uint32_t(s - 256), 7);
        return code(0xC0u + uint32_t(s - 280), 8);
    }
    Bytes done()
    {
        // Fills the last byte with zeros: three waiting bits are followed by five more. At a byte
        // boundary nothing is added, so a finished block gains no extra byte.
        if (count > 0) put(0, 8 - count);
        return out;
    }
};

// Puts zlib's two-byte header before raw deflate data. 0x78 means deflate with a 32 KiB window,
// and 0x01 makes the pair, 30721, a multiple of 31 as zlib's header check demands.
Bytes zlib_wrap(const Bytes& deflate)
{
    Bytes z(deflate.size() + 2);
    z[0] = 0x78;
    z[1] = 0x01;
    std::copy(deflate.begin(), deflate.end(), z.begin() + 2);
    put_be32(z, 0); // Adler-32, not read
    return z;
}

// A 2 x 1 grey picture needs 3 inflated bytes: filter 0 and two greys.
Bytes grey_png(const Bytes& zlib) { return File().chunk("IHDR", ihdr(2, 1, 0)).chunk("IDAT", zlib).end().bytes(); }

TEST(PngIn, LenientReadsOfWhatTheReaderDoesNotCheck)
{
    const Source s = source(5, 4, 6, 3);
    const Bytes good = png_of(s, zlib_of(filtered(s, cycling), 9));
    struct Case {
        const char* name;
        Bytes png;
    };
    std::vector<Case> cases;
    {
        Bytes b = good;
        // The signature takes 8 bytes, the chunk's length and type 8, and its data 13, so this is
        // byte 29, the first of the CRC. From the other end, IEND is 12 bytes long, so size - 13
        // is the last byte of the IDAT chunk's CRC.
        b[8 + 8 + 13] ^= 0xFF;   // IHDR's CRC
        b[b.size() - 13] ^= 0xFF; // IDAT's
        b[b.size() - 1] ^= 0xFF;  // IEND's
        cases.push_back({"wrong chunk CRCs", b});
    }
    {
        Bytes z = zlib_of(filtered(s, cycling), 9);
        z[z.size() - 1] ^= 0x5A;
        cases.push_back({"wrong Adler-32", png_of(s, z)});
    }
    {
        // Stored blocks, one final, with NLEN not LEN's complement.
        const Bytes raw = filtered(s, cycling);
        Bytes d;
        const size_t half = raw.size() / 2;
        for (int last = 0; last < 2; ++last) {
            const size_t from = last ? half : 0, n = last ? raw.size() - half : half;
            // A stored block begins with the final bit and two zero type bits, then skips to the
            // next byte, so the whole byte is just 0 or 1. The 84 raw bytes split into two blocks
            // of 42, each with LEN 2A 00, whose true complement would be D5 FF.
            d.push_back(uint8_t(last));
            d.push_back(uint8_t(n));
            d.push_back(uint8_t(n >> 8));
            d.push_back(0x12);
            d.push_back(0x34);
            d.insert(d.end(), raw.begin() + long(from), raw.begin() + long(from + n));
        }
        cases.push_back({"stored blocks with a wrong NLEN", png_of(s, zlib_wrap(d))});
    }
    {
        Bytes z = zlib_of(filtered(s, cycling), 9);
        // The insertion goes in front of the four Adler-32 bytes, so the junk lies between the end
        // of the deflate data and the checksum.
        z.insert(z.end() - 4, {0xDE, 0xAD, 0xBE, 0xEF, 0x07});
        cases.push_back({"bytes after the final block", png_of(s, z)});
    }
    {
        File f;
        // The first header alone would be refused for its palette type, 16-bit depth and
        // interlacing. The file decodes only if the second header replaces each of those fields,
        // so the reader must not give up on the first one.
        f.chunk("IHDR", ihdr(999, 999, 3, 16, 1)).chunk("tEXt", {'h', 'i'}).chunk("IHDR", ihdr(5, 4, 6));
        f.chunk("IDAT", zlib_of(filtered(s, cycling), 1)).end();
        f.v.push_back('x'); // garbage after IEND
        f.v.push_back('y');
        cases.push_back({"a later header, an unknown chunk, garbage after the end", f.bytes()});
    }
    {
        Bytes b = good;
        b.resize(b.size() - 12); // no IEND
        // Three bytes are too few for another chunk's length and type, so the reader has to stop
        // there and use the data it already has.
        b.insert(b.end(), {0, 0, 0});
        cases.push_back({"fewer than 8 bytes after the last chunk", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlnImage image;
        ASSERT_TRUE(decode(c.png, image));
        EXPECT_EQ(pixels_of(image), s.rgba);
    }
}

TEST(PngIn, BrokenOrUnsupportedFilesAreRefusedAndThePictureKept)
{
    const Source s = source(5, 4, 2, 9);
    const Bytes raw = filtered(s, cycling);
    const Bytes zlib = zlib_of(raw, 9);
    const Bytes good = png_of(s, zlib);
    struct Case {
        std::string name;
        Bytes png;
    };
    std::vector<Case> cases;
    // Changes nothing but the header: the data is the same good stream for a 5 x 4 picture of
    // colour type 2. The chunk CRCs are computed afresh, so a refusal cannot come from them.
    auto with_header = [&](const std::string& name, const Bytes& header) {
        cases.push_back({name, File().chunk("IHDR", header).chunk("IDAT", zlib).end().bytes()});
    };
    cases.push_back({"nothing", {}});
    cases.push_back({"15 bytes", Bytes(good.begin(), good.begin() + 15)});
    {
        Bytes b = good;
        b[1] = 'Q';
        cases.push_back({"a wrong signature", b});
    }
    // The cuts fall, in turn, inside the header's data, right after the header chunk, 7 bytes into
    // the data chunk, 4 bytes before the end of its data, and one byte short of its CRC. Each
    // leaves either no data chunk or an incomplete one.
    for (size_t cut : {size_t(20), size_t(33), size_t(40), good.size() - 20, good.size() - 13})
        cases.push_back({"cut at " + std::to_string(cut), Bytes(good.begin(), good.begin() + long(cut))});
    {
        Bytes b = good;
        // Byte 8 is the first of the header chunk's length, which becomes 0x8000000D. Read as a
        // signed number it is negative, so a plain comparison with the bytes left could let it
        // through.
        b[8] = 0x80;
        cases.push_back({"a length with the top bit set", b});
    }
    with_header("0 x 0", ihdr(0, 0, 2));
    with_header("0 x 4", ihdr(0, 4, 2));
    with_header("5 x 0", ihdr(5, 0, 2));
    with_header("16385 x 1, past the side limit", ihdr(16385, 1, 2));
    with_header("4097 x 4096, past the pixel limit", ihdr(4097, 4096, 2));
    with_header("65535 x 65535", ihdr(65535, 65535, 2));
    with_header("a width with the top bit set", ihdr(0x80000005u, 4, 2));
    with_header("palette", ihdr(5, 4, 3));
    for (int type : {1, 5, 7, 255}) with_header("colour type " + std::to_string(type), ihdr(5, 4, type));
    for (int depth : {1, 2, 4, 16}) with_header("bit depth " + std::to_string(depth), ihdr(5, 4, 2, depth));
    with_header("interlaced", ihdr(5, 4, 2, 8, 1));
    {
        Bytes h = ihdr(5, 4, 2);
        h.resize(12);
        with_header("a header chunk of 12 bytes", h);
    }
    cases.push_back({"no header", File().chunk("IDAT", zlib).end().bytes()});
    cases.push_back({"no data", File().chunk("IHDR", ihdr(5, 4, 2)).end().bytes()});
    cases.push_back({"one data byte", File().chunk("IHDR", ihdr(5, 4, 2)).chunk("IDAT", {0x78}).end().bytes()});
    {
        Bytes z = zlib;
        // The low four bits of this byte name the compression method. 8 is deflate, and 0x79 turns
        // it into 9.
        z[0] = 0x79;
        cases.push_back({"not deflate", png_of(s, z)});
    }
    {
        Bytes z = zlib;
        z.resize(z.size() / 2);
        cases.push_back({"a stream ending inside its block", png_of(s, z)});
    }
    // These hand-made streams start with one bit for the final block and two for its type: 1 for
    // fixed codes, 2 for dynamic codes, 3 for a reserved type. Symbol 256 then ends the block.
    cases.push_back({"a stream ending after a block that is not final",
                     png_of(s, zlib_wrap(BitWriter().put(0, 1).put(1, 2).fixed(0).fixed(256).done()))});
    {
        Source taller = s;
        // Only the header sees the new height. Five rows of 1 + 15 bytes need 80 bytes and the
        // stream gives 64.
        taller.h = 5;
        cases.push_back({"data one row short", png_of(taller, zlib)});
    }
    // Hand-made streams for a 2 x 1 grey picture.
    cases.push_back({"block type 3", grey_png(zlib_wrap(BitWriter().put(1, 1).put(3, 2).put(0, 24).done()))});
    // Symbol 257 is a match of length 3 and distance code 0 means distance 1, but no byte has been
    // produced yet. The next case makes one byte first and then asks for distance 2, to catch a
    // bound that is off by one.
    cases.push_back({"a distance before the start",
                     grey_png(zlib_wrap(BitWriter().put(1, 1).put(1, 2).fixed(257).code(0, 5).fixed(256).done()))});
    cases.push_back({"a distance one past what was made",
                     grey_png(zlib_wrap(BitWriter().put(1, 1).put(1, 2).fixed(0).fixed(257).code(1, 5).fixed(256).done()))});
    for (int symbol : {286, 287})
        cases.push_back({"length symbol " + std::to_string(symbol),
                         grey_png(zlib_wrap(BitWriter().put(1, 1).put(1, 2).fixed(0).fixed(symbol).code(0, 5).done()))});
    // The fixed distance codes are plain 5-bit numbers, so 30 and 31 can be written although
    // deflate gives them no distance.
    for (int symbol : {30, 31})
        cases.push_back({"distance symbol " + std::to_string(symbol),
                         grey_png(zlib_wrap(BitWriter().put(1, 1).put(1, 2).fixed(0).fixed(257).code(uint32_t(symbol), 5).done()))});
    {
        // HLIT 0, HDIST 0, 19 code-length lengths of 1: too many codes.
        BitWriter w;
        // The three fields are counts with an offset: 0 means 257 literal codes, 0 means 1
        // distance code, and 15 means 19 code-length lengths. One bit has room for two codes, and
        // here nineteen claim it.
        w.put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(15, 4);
        for (int i = 0; i < 19; ++i) w.put(1, 3);
        cases.push_back({"an over-full code-length code", grey_png(zlib_wrap(w.done()))});
    }
    {
        // Code-length code: symbols 0 and 1 only... of length 2: incomplete.
        BitWriter w;
        w.put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(14, 4);
        uint8_t lengths[18] = {};
        // order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1: index 3 is 0, 17 is 1
        lengths[3] = 2;
        lengths[17] = 2;
        for (uint8_t l : lengths) w.put(l, 3);
        cases.push_back({"an incomplete code-length code", grey_png(zlib_wrap(w.done()))});
    }
    // A code-length code of 16, 17, 18 and 0 at length 2 (codes 00, 01, 10,
    // 11 for 0, 16, 17, 18 in symbol order), then the lengths.
    auto dynamic_stream = [](const std::function<void(BitWriter&)>& lengths) {
        BitWriter w;
        w.put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(0, 4); // 257 literal, 1 distance, 4 code-length lengths
        for (int i = 0; i < 4; ++i) w.put(2, 3);
        lengths(w);
        return zlib_wrap(w.done());
    };
    // These are the codes to write, not the symbols they stand for. They must go through code(),
    // while the repeat counts behind them are plain bits for put().
    const uint32_t zero = 0, rep = 1, zeros = 2, long_zeros = 3;
    cases.push_back({"a repeat with no length before it", grey_png(dynamic_stream([&](BitWriter& w) {
                         w.code(rep, 2).put(0, 2);
                     }))});
    cases.push_back({"zeros running past the lengths", grey_png(dynamic_stream([&](BitWriter& w) {
                         // Symbol 18 with 127 in its extra bits means 11 + 127 = 138 zeros. Two of
                         // them make 276, already past the 258 lengths the header announced.
                         w.code(long_zeros, 2).put(127, 7).code(long_zeros, 2).put(127, 7).code(zeros, 2).put(7, 3);
                     }))});
    cases.push_back({"no end-of-block code", grey_png(dynamic_stream([&](BitWriter& w) {
                         // Exactly 258 zeros fill the table without overrunning it, so the only
                         // thing wrong is that symbol 256 has no code and the block could never
                         // end.
                         for (int i = 0; i < 258; ++i) w.code(zero, 2);
                     }))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh picture for each case, so damage done by one refusal cannot show up under
        // another's name.
        TlnImage image = sentinel();
        EXPECT_FALSE(decode(c.png, image));
        expect_untouched(image);
    }
    TlnImage image = sentinel();
    EXPECT_FALSE(TlnGui::DecodePng(nullptr, 100, image));
    EXPECT_FALSE(TlnGui::DecodePng(good.data(), -1, image));
    expect_untouched(image);
    // Decodes into the picture that was just refused twice. This shows that refusals leave it
    // usable, and that the cases above fail for their edits and not because the base file is bad.
    ASSERT_TRUE(decode(good, image)); // the file all of these were made from
    EXPECT_EQ(pixels_of(image), s.rgba);
}

TEST(PngIn, MatchesReachBackTheWholeWindowAndRepeatWhenTheyOverlap)
{
    // 32000 bytes of noise twice over in one row (zlib reaches back at most
    // 32506 bytes): the second copy is one long chain of far matches. Then
    // a row of one colour, copied at distance 1 (and 4).
    const int w = 16000;
    Source s{w, 2, 6, {}, {}};
    uint32_t v = 1;
    for (int i = 0; i < w * 4; ++i) {
        v = v * 1664525u + 1013904223u;
        s.channels.push_back(i < 32000 ? uint8_t(v >> 24) : s.channels[size_t(i - 32000)]);
    }
    // Extends the 64000 bytes of the first row to two rows, and the new bytes are all 201.
    s.channels.resize(size_t(w) * 8, 201);
    for (size_t i = 0; i < s.channels.size(); i += 4)
        s.rgba.push_back(IM_COL32(s.channels[i], s.channels[i + 1], s.channels[i + 2], s.channels[i + 3]));
    // Filter 0 keeps the bytes as they are, so the copy stays at distance 32000. The noise itself
    // hardly compresses, so without the far matches the stream would be near 64000 bytes, well
    // over the limit checked next.
    const Bytes z = zlib_of(filtered(s, [](int) { return 0; }), 9);
    EXPECT_LT(z.size(), 40000u); // the repeat was found
    TlnImage image;
    ASSERT_TRUE(decode(png_of(s, z), image));
    EXPECT_EQ(pixels_of(image), s.rgba);
}

// Counts the bytes the GUI library's allocator hands out while it is set.
struct AllocationMeter {
    // Static because the allocator hooks are plain function pointers and cannot capture an object.
    // There can be only one meter at a time, and since the counters are not atomic, only one
    // thread may allocate while it is set.
    static inline size_t now = 0, peak = 0;
    ImGuiMemAllocFunc old_alloc = nullptr;
    ImGuiMemFreeFunc old_free = nullptr;
    void* old_user = nullptr;
    AllocationMeter()
    {
        ImGui::GetAllocatorFunctions(&old_alloc, &old_free, &old_user);
        now = peak = 0;
        ImGui::SetAllocatorFunctions(
            [](size_t size, void*) -> void* {
                // Keeps the block's size in front of it so that the free hook can subtract it.
                // Sixteen bytes, not eight, preserve malloc's usual alignment for the caller.
                // These extra bytes are not counted.
                auto* p = static_cast<size_t*>(std::malloc(size + 16));
                *p = size;
                now += size;
                peak = std::max(peak, now);
                return reinterpret_cast<char*>(p) + 16;
            },
            [](void* ptr, void*) {
                if (!ptr) return;
                // Steps back to the stored size, so a block must have come from the hook above.
                // Memory allocated before the meter was set must not be freed while it is, nor the
                // other way round.
                auto* p = reinterpret_cast<size_t*>(static_cast<char*>(ptr) - 16);
                now -= *p;
                std::free(p);
            });
    }
    ~AllocationMeter() { ImGui::SetAllocatorFunctions(old_alloc, old_free, old_user); }
};

TEST(PngIn, AHeaderClaimsNoMemoryBeforeTheDataBacksIt)
{
    struct Case {
        const char* name;
        uint32_t w, h;
        size_t most; // bytes the refusal may cost
    };
    // A 100-byte stream of zeros inflates to a few hundred bytes: the
    // buffer holds those, not what the header promised.
    const Case cases[] = {
        {"65535 x 65535", 65535, 65535, 0},
        {"16384 x 1024, within the limits", 16384, 1024, 65536},
        {"4096 x 4096, the largest picture", 4096, 4096, 65536},
    };
    Bytes stream = zlib_of(Bytes(8192, 0), 9);
    stream.resize(100, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes png = File().chunk("IHDR", ihdr(c.w, c.h, 6)).chunk("IDAT", stream).end().bytes();
        size_t peak = 0;
        {
            // The meter is declared before the picture and so destroyed after it. Whatever the
            // picture allocated is then freed through the same hooks.
            AllocationMeter meter;
            TlnImage image;
            EXPECT_FALSE(decode(png, image));
            peak = AllocationMeter::peak;
        }
        // A 16384 x 1024 picture needs 1024 rows of 1 + 65536 bytes, over 64 MiB. The limit of
        // 65536 bytes therefore fails any reader that reserves the rows, or even a small share of
        // them, on the header's word.
        EXPECT_LE(peak, c.most);
    }
}

// The deviation from a buffer that grows with whatever the stream holds:
// past what the rows need nothing is stored, but the stream is still read
// to its end against a 32 KiB window, so what it holds there still counts.
TEST(PngIn, AStreamInflatingFarPastItsPictureKeepsOnlyTheRowsYetIsReadToItsEnd)
{
    const Source s = source(64, 64, 6, 5);
    Bytes raw = filtered(s, cycling);
    const size_t needed = raw.size();
    Bytes tail(16u << 20);
    for (size_t i = 0; i < tail.size(); ++i) tail[i] = uint8_t((i * 7) % 251);
    raw.insert(raw.end(), tail.begin(), tail.end());

    // zlib's blocks, not final, then a last block of our own.
    z_stream zs{};
    // The negative window size asks zlib for raw deflate with a 32 KiB window and neither header
    // nor checksum, since zlib_wrap() adds those later.
    ASSERT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes deflated(deflateBound(&zs, uLong(raw.size())) + 64);
    zs.next_in = raw.data();
    zs.avail_in = uInt(raw.size());
    zs.next_out = deflated.data();
    zs.avail_out = uInt(deflated.size());
    // A sync flush writes out all input, marks no block as final and ends on a byte boundary. That
    // lets each case's last block, which BitWriter starts at bit 0 of a byte, simply be appended.
    ASSERT_EQ(deflate(&zs, Z_SYNC_FLUSH), Z_OK);
    deflated.resize(deflated.size() - zs.avail_out);
    deflateEnd(&zs);
    ASSERT_LT(deflated.size(), 1u << 20);

    struct Case {
        const char* name;
        Bytes last_block;
        bool decodes;
    };
    const Case cases[] = {
        {"a final block that ends", BitWriter().put(1, 1).put(1, 2).fixed(256).done(), true},
        {"a final block of type 3", BitWriter().put(1, 1).put(3, 2).done(), false},
        {"a match from the farthest distance", BitWriter().put(1, 1).put(1, 2).fixed(257).code(29, 5).put(8191, 13).fixed(256).done(), true},
        {"no final block", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes d = deflated;
        d.insert(d.end(), c.last_block.begin(), c.last_block.end());
        const Bytes png = png_of(s, zlib_wrap(d));
        size_t peak = 0;
        bool ok = false;
        std::vector<ImU32> pixels;
        {
            AllocationMeter meter;
            TlnImage image;
            ok = decode(png, image);
            // Copied while the picture is still alive. The vector uses the standard allocator, so
            // the copy does not add to the peak.
            pixels = pixels_of(image);
            peak = AllocationMeter::peak;
        }
        EXPECT_EQ(ok, c.decodes);
        if (c.decodes) {
            EXPECT_EQ(pixels, s.rgba);
        }
        // The rows, the window and the picture: far below the 16 MiB the
        // stream holds.
        EXPECT_LT(peak, 2 * needed + 32768 + 4096) << needed;
    }
}

TEST(PngIn, DecodersStartingConcurrentlyReadTheSamePixels)
{
    // The first fixed-code block builds the shared tables.
    const Source s = source(40, 30, 6, 8);
    ImVector<unsigned char> own;
    TlnImage image;
    image.Resize(40, 30, 0);
    std::memcpy(image.Pixels.Data, s.rgba.data(), s.rgba.size() * 4);
    ASSERT_TRUE(TlnGui::EncodePng(image, own));
    TlnImage a, b;
    bool ok_a = false, ok_b = false;
    // Each thread has its own picture and flag and shares only the finished input, so what they
    // contend for lies inside the reader. The results are looked at only after both joins.
    std::thread one([&] { ok_a = TlnGui::DecodePng(own.Data, own.Size, a); });
    std::thread two([&] { ok_b = TlnGui::DecodePng(own.Data, own.Size, b); });
    one.join();
    two.join();
    ASSERT_TRUE(ok_a && ok_b);
    EXPECT_EQ(pixels_of(a), s.rgba);
    EXPECT_EQ(pixels_of(b), s.rgba);
}

class PngLoad : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override
    {
        // mkdtemp writes the unique name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/tln_png_in_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        // The overload with an error code reports a failure there instead of throwing out of the
        // teardown.
        std::filesystem::remove_all(folder, ec);
    }
    // Returns the path even if writing failed. The failure is recorded by EXPECT, as ASSERT cannot
    // be used in a function with a result. Empty input still creates the file, with no bytes in
    // it.
    std::string write(const char* name, const Bytes& bytes)
    {
        const std::string path = folder + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            if (!bytes.empty()) {
                EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
            }
            std::fclose(f);
        }
        return path;
    }
};

TEST_F(PngLoad, AFileLoadsAsItsBytesDecode)
{
    const Source s = source(7, 5, 4, 1);
    const std::string path = write("grey.png", png_of(s, zlib_of(filtered(s, cycling), 5)));
    TlnImage image;
    ASSERT_TRUE(TlnGui::LoadPng(path.c_str(), image));
    EXPECT_EQ(image.Width, 7);
    EXPECT_EQ(image.Height, 5);
    EXPECT_EQ(pixels_of(image), s.rgba);
}

TEST_F(PngLoad, FilesThatCannotBeReadWholeAreRefusedAndThePictureKept)
{
    const Source s = source(7, 5, 4, 1);
    const Bytes good = png_of(s, zlib_of(filtered(s, cycling), 5));
    const std::string empty = write("empty.png", {});
    // Thirty bytes take away the 12 of the end chunk, the data chunk's 4 CRC bytes and 14 bytes of
    // its data.
    const std::string cut = write("cut.png", Bytes(good.begin(), good.end() - 30));
    // 3 GiB without a block on the disk: past a signed 32-bit count, so
    // refused before a byte is read or allocated.
    const std::string huge = write("huge.png", good);
    // The file starts with a complete picture, and bytes after the end chunk are otherwise
    // accepted, so only its size can get it refused. The cast comes before the shift because 3 <<
    // 30 does not fit a 32-bit int.
    ASSERT_EQ(truncate(huge.c_str(), off_t(3) << 30), 0);
    const std::string missing = folder + "/missing.png";
    const std::string sub = folder + "/sub";
    // On Linux fopen can open a directory for reading, and only the read fails, so this case
    // reaches a later check than the missing file does.
    std::filesystem::create_directory(sub);
    for (const char* path : {empty.c_str(), cut.c_str(), huge.c_str(), missing.c_str(), sub.c_str(), "", (const char*)nullptr}) {
        SCOPED_TRACE(path ? path : "null");
        TlnImage image = sentinel();
        size_t peak = 0;
        {
            AllocationMeter meter;
            // The picture's pixels were allocated before the meter was set, so a refusal must not
            // free or resize them here; the free hook would look for a size that was never stored.
            EXPECT_FALSE(TlnGui::LoadPng(path, image));
            peak = AllocationMeter::peak;
        }
        expect_untouched(image);
        // Compares pointers, not text, which works because the list holds this very pointer. Only
        // the huge file must cost nothing; the others are checked just for the refusal and the
        // kept picture.
        if (path == huge.c_str()) {
            EXPECT_EQ(peak, 0u);
        }
    }
}

} // namespace
