// The GUI layer's PNG writer against two outside readers used here only as
// references: the engine's picture decoder reads the file back, and zlib's
// inflate reads the IDAT stream back to the filtered rows, which are checked
// byte for byte against the filters' definitions.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "eng/files.h"
#include "eng/image.h"
#include "gui/draw/image.h"
#include "gui/draw/png.h"

namespace {

using TlnGui::TlnImage;
namespace stdfs = std::filesystem;

// The CRC is kept as the file stores it. Nothing checks it while the file is split, so a test that
// cares has to compute its own over type and data.
struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
    uint32_t crc = 0;
};

// Each byte is widened before its shift, so a first byte of 128 or more doesn't land in the sign
// bit of an int. The bytes 0, 0, 1, 44 give 256 + 44 = 300.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The chunks of a file, or nothing when its frame is broken.
std::vector<Chunk> chunks_of(const ImVector<unsigned char>& png)
{
    std::vector<Chunk> out;
    static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (png.Size < 8 || std::memcmp(png.Data, signature, 8) != 0) return out;
    size_t at = 8;
    // Twelve bytes are the fixed cost of a chunk: four each for length, type and CRC. An empty
    // chunk such as IEND is exactly that long, hence <= rather than <.
    while (at + 12 <= size_t(png.Size)) {
        const uint32_t length = be32(png.Data + at);
        // The length comes from the file, so it is checked before any data is copied. A chunk that
        // runs past the end discards those already collected as well.
        if (at + 12 + length > size_t(png.Size)) return {};
        Chunk c;
        c.type.assign(reinterpret_cast<const char*>(png.Data + at + 4), 4);
        c.data.assign(png.Data + at + 8, png.Data + at + 8 + length);
        c.crc = be32(png.Data + at + 8 + length);
        out.push_back(c);
        at += 12 + length;
    }
    // One to eleven bytes left over end the loop without making a chunk. They count as a broken
    // frame, so callers get either the full list or an empty one.
    return at == size_t(png.Size) ? out : std::vector<Chunk>{};
}

// The 16 spare bytes let a stream that is slightly too long still inflate, so the caller sees a
// wrong size instead of a cut one. A stream longer than that makes uncompress fail, as does a
// wrong Adler-32, and the result is empty.
std::vector<uint8_t> inflate_all(const std::vector<uint8_t>& z, size_t expected)
{
    std::vector<uint8_t> out(expected + 16);
    uLongf size = out.size();
    if (uncompress(out.data(), &size, z.data(), z.size()) != Z_OK) return {};
    out.resize(size);
    return out;
}

// Works in int because the estimate can leave the byte range: a = 0, b = 0, c = 255 gives p =
// -255. Ties go to a, then b, and the order matters since writer and reader must choose alike.
// With a = 10, b = 20, c = 15 the distances are 5, 5 and 0, so c is taken.
int paeth(int a, int b, int c)
{
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// Undoes the row filters as the PNG standard defines them.
std::vector<uint8_t> unfilter(const std::vector<uint8_t>& f, int w, int h, std::vector<int>* filters)
{
    // A row takes four bytes per pixel here, and one byte more in the filtered stream, where the
    // filter number stands ahead of the pixels. That is why the input steps by row + 1 and the
    // output by row.
    const size_t row = size_t(w) * 4;
    std::vector<uint8_t> out(row * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = f.data() + size_t(y) * (row + 1);
        // Appended, not assigned: the caller passes an empty vector and gets one number per row,
        // top row first.
        filters->push_back(in[0]);
        for (size_t i = 0; i < row; ++i) {
            // The neighbours are read from the restored output, not from the filtered input, so
            // rows must go from top to bottom and bytes from left to right. The left neighbour is
            // the same channel of the previous pixel, four bytes back; outside the picture it
            // counts as 0.
            const int a = i >= 4 ? out[y * row + i - 4] : 0;
            const int b = y > 0 ? out[(y - 1) * row + i] : 0;
            const int c = i >= 4 && y > 0 ? out[(y - 1) * row + i - 4] : 0;
            int pred = 0;
            switch (in[0]) {
            case 1: pred = a; break;
            case 2: pred = b; break;
            // The sum is taken in int and so keeps its ninth bit: 255 and 255 average to 255,
            // where a byte sum would have wrapped to 254 and given 127.
            case 3: pred = (a + b) / 2; break;
            case 4: pred = paeth(a, b, c); break;
            default: break;
            }
            // Addition is modulo 256, the inverse of the writer's subtraction: a residue of 200 on
            // a prediction of 100 restores 44.
            out[y * row + i] = uint8_t(in[1 + i] + pred);
        }
    }
    return out;
}

// The colour is a plain function pointer, so the lambdas passed in can't capture anything; a pixel
// depends on its coordinates alone.
TlnImage make(int w, int h, ImU32 (*colour)(int x, int y))
{
    TlnImage image;
    image.Resize(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.Pixels[y * w + x] = colour(x, y);
    return image;
}

// Relies on the default IM_COL32 layout with red in the lowest byte. On a little-endian machine
// memory then holds R, G, B, A, the order of the samples in a PNG row.
std::vector<uint8_t> bytes_of(const TlnImage& image)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(image.Pixels.Data);
    return std::vector<uint8_t>(p, p + size_t(image.Pixels.Size) * 4);
}

struct Decoded {
    std::vector<Chunk> chunks;
    std::vector<uint8_t> filtered;
    std::vector<int> filters;
    std::vector<uint8_t> pixels; // through the reference inflate
};

// Stops at the first stage that fails and returns what it has so far. Without three chunks there
// are no filtered bytes, and with a wrong inflated length there are no filters or pixels, so a
// test comparing those fields fails instead of reading out of bounds.
Decoded decode_with_zlib(const ImVector<unsigned char>& png, int w, int h)
{
    Decoded d;
    d.chunks = chunks_of(png);
    if (d.chunks.size() != 3) return d;
    // The data chunk is taken by its position, not its type. The expected size counts one filter
    // byte per row: 300 x 2 pixels make 2 x 1201 = 2402 bytes.
    d.filtered = inflate_all(d.chunks[1].data, size_t(h) * (size_t(w) * 4 + 1));
    if (d.filtered.size() != size_t(h) * (size_t(w) * 4 + 1)) return d;
    d.pixels = unfilter(d.filtered, w, h, &d.filters);
    return d;
}

struct Picture {
    const char* name;
    int w, h;
    ImU32 (*colour)(int x, int y);
};

// Later tests take entries 1 (noise) and 2 (gradients) by index, so putting a picture ahead of
// them changes what those tests encode.
const Picture pictures[] = {
    {"one pixel", 1, 1, [](int, int) { return IM_COL32(12, 34, 56, 78); }},
    {"noise", 37, 23,
     [](int x, int y) {
         // A hash of the coordinates rather than a random source: unsigned arithmetic wraps by
         // definition, so each run sees the same pixels.
         uint32_t v = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
         v ^= v >> 13;
         v *= 0x5bd1e995u;
         return ImU32(v ^ (v >> 15));
     }},
    {"gradients", 64, 40, [](int x, int y) { return IM_COL32(x * 4, y * 6, (x + y) & 0xFF, 255 - x); }},
    {"a run past 258 bytes", 300, 3, [](int, int) { return IM_COL32(200, 200, 200, 200); }},
    {"tiles repeating at many distances", 256, 160,
     [](int x, int y) { return IM_COL32((x % 7) * 30, (y % 5) * 50, ((x / 7 + y / 3) % 4) * 60, 255 - (y % 11)); }},
    {"stripes", 50, 50, [](int x, int y) { return ((x / 3 + y / 5) & 1) ? IM_COL32_WHITE : IM_COL32(0, 0, 0, 0); }},
};

TEST(PngOut, EveryPictureReadsBackBitExactThroughBothReferences)
{
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        const TlnImage image = make(p.w, p.h, p.colour);
        ImVector<unsigned char> png;
        ASSERT_TRUE(TlnGui::EncodePng(image, png));

        eng::Image ref;
        std::string error;
        ASSERT_TRUE(eng::decode_image(png.Data, size_t(png.Size), ref, &error)) << error;
        EXPECT_EQ(ref.width, uint32_t(p.w));
        EXPECT_EQ(ref.height, uint32_t(p.h));
        // Bytes must match even where alpha is low or zero, as in the noise and the stripes, so
        // colours have to be stored as they are and not multiplied by alpha.
        EXPECT_EQ(ref.pixels, bytes_of(image));

        const Decoded d = decode_with_zlib(png, p.w, p.h);
        ASSERT_EQ(d.chunks.size(), 3u);
        EXPECT_EQ(d.pixels, bytes_of(image));
    }
}

TEST(PngOut, TheFileHoldsHeaderOneDataChunkAndEndEachWithItsCrc)
{
    const TlnImage image = make(300, 2, [](int x, int) { return IM_COL32(x, 1, 2, 3); });
    ImVector<unsigned char> png;
    ASSERT_TRUE(TlnGui::EncodePng(image, png));
    const std::vector<Chunk> chunks = chunks_of(png);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    // Width 300 is 1 x 256 + 44, then height 2, both big-endian. After them come 8 bits per
    // channel, colour type 6 (RGB with alpha), and zeros for compression, filter method and no
    // interlacing.
    EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 1, 44, 0, 0, 0, 2, 8, 6, 0, 0, 0}));
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());
    for (const Chunk& c : chunks) {
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(c.type.data()), 4);
        // The CRC runs over type and data but not the length. Empty data is skipped because an
        // empty vector may return a null pointer, for which crc32 returns its start value and
        // would drop the sum over the type.
        if (!c.data.empty()) crc = crc32(crc, c.data.data(), uInt(c.data.size()));
        EXPECT_EQ(c.crc, uint32_t(crc)) << c.type;
    }
    // The zlib header of the fastest level, one final block of fixed codes,
    // and the reference Adler-32 of the filtered rows at the end.
    const std::vector<uint8_t>& z = chunks[1].data;
    // Two header bytes, at least one byte of block and four of checksum. The check has to come
    // before the indexing below.
    ASSERT_GE(z.size(), 7u);
    // The two bytes read as one big-endian number must be a multiple of 31: 0x7801 is 30721 = 31 x
    // 991.
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], 0x01);
    // Deflate fills bytes from the low bit: bit 0 set marks the last block, and the next two bits
    // hold type 1, so the value is 1 + 2 = 3.
    EXPECT_EQ(z[2] & 0x7, 0x3);
    const Decoded d = decode_with_zlib(png, 300, 2);
    ASSERT_FALSE(d.filtered.empty());
    // Adler-32 starts from 1, not 0, and covers the inflated bytes including the filter numbers.
    // It is stored big-endian, unlike the bits of the blocks before it.
    EXPECT_EQ(be32(z.data() + z.size() - 4), uint32_t(adler32(1, d.filtered.data(), uInt(d.filtered.size()))));
}

TEST(PngOut, EachRowTakesTheCheapestFilterAndTheEarlierOneOnATie)
{
    struct Case {
        const char* name;
        Picture picture;
        // One PNG filter number per row from the top: 0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth.
        std::vector<int> filters;
    };
    // The ramp holds 10, 70, 130. In its first row None, Sub and Up all leave 10, so None wins the
    // tie. In the second, None and Sub leave 70, Average 70 - 5 = 65, and Up and Paeth both 60, so
    // the earlier Up wins.
    const Case cases[] = {
        // Only the first pixel costs under Sub; Paeth ties and loses. Later
        // rows cost nothing under Up.
        {"one colour", {"", 16, 4, [](int, int) { return IM_COL32(90, 20, 250, 255); }}, {1, 2, 2, 2}},
        {"zero bytes: None wins every tie", {"", 8, 3, [](int, int) { return ImU32(0); }}, {0, 0, 0}},
        {"a ramp down the rows", {"", 1, 3, [](int, int y) { return IM_COL32(10 + 60 * y, 10 + 60 * y, 10 + 60 * y, 10 + 60 * y); }},
         {0, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TlnImage image = make(c.picture.w, c.picture.h, c.picture.colour);
        ImVector<unsigned char> png;
        ASSERT_TRUE(TlnGui::EncodePng(image, png));
        const Decoded d = decode_with_zlib(png, c.picture.w, c.picture.h);
        EXPECT_EQ(d.filters, c.filters);
        EXPECT_EQ(d.pixels, bytes_of(image));
    }
}

TEST(PngOut, LongRunsBecomeMatchesAtDistanceOne)
{
    // 4000 equal bytes: literals would take 4000 bytes; matches of 258 at
    // distance 1 take about two bytes each.
    const TlnImage image = make(1000, 1, [](int, int) { return IM_COL32(7, 7, 7, 7); });
    ImVector<unsigned char> png;
    ASSERT_TRUE(TlnGui::EncodePng(image, png));
    const Decoded d = decode_with_zlib(png, 1000, 1);
    ASSERT_EQ(d.chunks.size(), 3u);
    // With fixed codes a match of 258 at distance 1 takes 8 + 5 = 13 bits. Sixteen of them cover
    // 4000 bytes in 26 bytes, and the zlib header and checksum add 6, so 60 leaves room for a few
    // literals but not for shorter matches throughout.
    EXPECT_LT(d.chunks[1].data.size(), 60u);
    EXPECT_EQ(d.pixels, bytes_of(image));
}

TEST(PngOut, AnImageWithoutPixelsIsRefusedAndTheOutputLeftAlone)
{
    ImVector<unsigned char> png;
    // A marker that shows both kinds of change: a refused call may neither clear the buffer nor
    // append to it.
    png.push_back(42);
    TlnImage empty;
    EXPECT_FALSE(TlnGui::EncodePng(empty, png));
    TlnImage short_of_pixels;
    short_of_pixels.Width = 4;
    short_of_pixels.Height = 4;
    // The size promises 16 pixels and the buffer holds 3, so the encoder must compare the two
    // before it reads any row.
    short_of_pixels.Pixels.resize(3);
    EXPECT_FALSE(TlnGui::EncodePng(short_of_pixels, png));
    ASSERT_EQ(png.Size, 1);
    EXPECT_EQ(png[0], 42);
}

TEST(PngOut, EncodersStartingConcurrentlyWriteTheSameFile)
{
    const TlnImage image = make(64, 64, pictures[1].colour);
    ImVector<unsigned char> a, b;
    // The threads share only the const image, and each has its own output. Their return values are
    // dropped; a failed encode shows up as an empty buffer after the joins.
    std::thread one([&] { TlnGui::EncodePng(image, a); });
    std::thread two([&] { TlnGui::EncodePng(image, b); });
    one.join();
    two.join();
    ASSERT_GT(a.Size, 0);
    ASSERT_EQ(a.Size, b.Size);
    EXPECT_EQ(std::memcmp(a.Data, b.Data, size_t(a.Size)), 0);
}

class PngFile : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal. The folder name is copied only after the call.
        char pattern[] = "/tmp/tln_png_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload keeps a failed clean-up from throwing out of the teardown.
        stdfs::remove_all(folder, ec);
    }
    // Lists folders as well as files, at any depth and by last name only, so a stray temporary
    // file or a newly made directory shows too. The order is unspecified, which is why callers
    // compare against a single name.
    std::vector<std::string> files() const
    {
        std::vector<std::string> out;
        for (const auto& e : stdfs::recursive_directory_iterator(folder)) out.push_back(e.path().filename().string());
        return out;
    }
};

TEST_F(PngFile, ASavedFileIsTheEncodedBytes)
{
    const TlnImage image = make(20, 10, pictures[2].colour);
    const std::string path = folder + "/shot.png";
    ASSERT_TRUE(TlnGui::SavePng(path.c_str(), image));
    ImVector<unsigned char> png;
    ASSERT_TRUE(TlnGui::EncodePng(image, png));
    const auto bytes = eng::fs::read_file(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, std::vector<uint8_t>(png.Data, png.Data + png.Size));
    EXPECT_EQ(files(), std::vector<std::string>{"shot.png"});
}

TEST_F(PngFile, AFailedSaveReturnsFalseAndLeavesNoFile)
{
    const TlnImage image = make(20, 10, pictures[2].colour);
    ASSERT_TRUE(eng::fs::write_file_atomic(folder + "/plain", "x", 1));
    const std::string missing = folder + "/no/such/folder/shot.png";
    const std::string under_a_file = folder + "/plain/shot.png";
    const std::string a_folder = folder;
    // The paths are named strings because the loop only holds pointers into them; c_str() of a
    // temporary would dangle before the first pass. The cast gives the null the same type as the
    // other elements, without which the list's type can't be deduced.
    for (const char* path : {missing.c_str(), under_a_file.c_str(), a_folder.c_str(), "", (const char*)nullptr})
        EXPECT_FALSE(TlnGui::SavePng(path, image)) << (path ? path : "null");
    EXPECT_FALSE(TlnGui::SavePng((folder + "/empty.png").c_str(), TlnImage{}));
    EXPECT_EQ(files(), std::vector<std::string>{"plain"});
}

TEST_F(PngFile, AWriteFailingMidwayKeepsTheOldFileAndLeavesNoPartialOne)
{
    const std::string path = folder + "/shot.png";
    ASSERT_TRUE(eng::fs::write_file_atomic(path, "old", 3));
    // 160000 bytes of noise hardly compress, so the write is sure to hit the limit after it has
    // begun.
    const TlnImage image = make(200, 200, pictures[1].colour); // far past the limit below
    // Writes past 4 KB fail with EFBIG rather than raising the signal.
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    // The default action of SIGXFSZ ends the process, so it must be ignored before the limit is
    // lowered.
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit drops. The hard limit stays, so the old value can be put back without
    // privileges.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    // The limit holds for the whole process, including a test log redirected to a file. The result
    // is therefore only stored here and checked once the limit is lifted.
    const bool saved_ok = TlnGui::SavePng(path.c_str(), image);
    // The limit goes back before the signal handler; the other way round there would be a moment
    // when a write could kill the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_FALSE(saved_ok);
    const auto bytes = eng::fs::read_file(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(files(), std::vector<std::string>{"shot.png"});
}

} // namespace
