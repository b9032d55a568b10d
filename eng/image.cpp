// Reader choice, the stb_image and stb_image_write bindings, and the box
// filter. This is the one file that compiles the stb implementations.
#include "eng/image.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Only the formats the system reads: every other stb reader is code a
// stranger's bytes could reach (the 16-bit PNM path reads past its buffer,
// GIF and others allocate from their header alone).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Every block stb takes starts zeroed, growth included: stb writes only what
// a file's data reaches, and a JPEG scan that ends early (at an interval not
// followed by its restart marker, say) is still a success, so the blocks
// after it would show whatever the heap held before. Zeroed, they are flat,
// whatever road a file finds to leave a plane unwritten.
// A PNG's compressed data may inflate far past what its header promises;
// stb keeps doubling the buffer. No single block is allowed past what the
// largest allowed picture needs (16-bit RGBA rows of max_image_pixels).
#define STBI_MALLOC(size) eng::stb_malloc(size)
#define STBI_REALLOC(p, size) eng::stb_realloc(p, size)
#define STBI_FREE(p) eng::stb_free(p)
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO

namespace eng {

namespace {

// 16-bit RGBA rows of a 4096 x 4096 picture take 128 MiB.
constexpr size_t kMaxStbBlock = size_t(160) << 20;

// Each block keeps its size in front, so that growth knows which tail to
// clear; the header keeps the malloc alignment stb's SIMD code expects.
constexpr size_t kStbHeader = alignof(std::max_align_t);

unsigned char* stb_header(void* p) { return static_cast<unsigned char*>(p) - kStbHeader; }

} // namespace

void* stb_malloc(size_t size) {
    if (size > kMaxStbBlock) return nullptr;
    auto* block = static_cast<unsigned char*>(std::calloc(1, kStbHeader + size));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    return block + kStbHeader;
}

void* stb_realloc(void* p, size_t size) {
    if (!p) return stb_malloc(size);
    if (size > kMaxStbBlock) return nullptr;
    size_t old = 0;
    std::memcpy(&old, stb_header(p), sizeof old);
    auto* block = static_cast<unsigned char*>(std::realloc(stb_header(p), kStbHeader + size));
    if (!block) return nullptr;
    if (size > old) std::memset(block + kStbHeader + old, 0, size - old);
    std::memcpy(block, &size, sizeof size);
    return block + kStbHeader;
}

void stb_free(void* p) {
    if (p) std::free(stb_header(p));
}

} // namespace eng

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wtype-limits"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace eng {

namespace {

bool fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

// The TGA header has no magic, so the reader is chosen by fields that only
// a TGA file is likely to hold; "DDS " files are never TGA.
bool looks_like_tga(const uint8_t* b, size_t size) {
    if (size < 18) return false;
    if (std::memcmp(b, "DDS ", 4) == 0) return false;
    uint8_t type = b[2], map = b[1], depth = b[16];
    bool type_ok = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    bool depth_ok = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    return type_ok && map <= 1 && depth_ok;
}

// stb_image 2.27 trusts a JPEG's tables in ways a stranger's file can turn
// against us, and this walk refuses those files before stb reads them:
// - it builds a Huffman table from its sixteen code counts without checking
//   that they add up to at most 256 symbols, and writes past the table when
//   they do;
// - it keeps its tables in memory it never clears, so a scan that decodes
//   with a Huffman table no DHT segment defined reads past that table, and
//   a component whose quantisation table no DQT segment defined is
//   dequantised with whatever the heap held: the picture then shows our own
//   leftover memory (stb's blocks now start zeroed, which covers every such
//   road; these files are still refused rather than shown flat). Every
//   table a scan uses must have come earlier (in progressive files DC first
//   scans use DC tables, AC scans AC tables);
// - a component no scan decodes (for progressive files: one without its DC
//   first scan, which is what clears its coefficients) is drawn from
//   memory never written, so the end marker is reached only with every
//   component decoded, and no progressive scan refines a component before
//   its DC first scan;
// - past the end of the data it reads zeros, so a segment cut short is
//   taken whole, scan headers included; a segment must end within the data.
// The walk follows segments by their length, as stb does (on success stb
// consumes exactly that length), and steps through scan data to the next
// marker. Work is one pass over the bytes.
const char* jpeg_tables_fault(const uint8_t* b, size_t n) {
    bool huffman[2][4] = {};
    bool quant[4] = {};
    bool progressive = false;
    bool framed = false;
    size_t components = 0;
    uint8_t id[4] = {}, table[4] = {};
    bool decoded[4] = {};
    // stb takes any run of 0xFF before the start marker as fill.
    size_t at = 0;
    while (at < n && b[at] == 0xFF) ++at;
    if (at == 0 || at >= n || b[at] != 0xD8) return nullptr;
    ++at;
    while (at + 1 < n) {
        if (b[at] != 0xFF) {  // scan data, or junk stb skips too
            ++at;
            continue;
        }
        uint8_t m = b[at + 1];
        if (m == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // A stuffed zero, a restart marker or TEM: no length follows.
        if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            at += 2;
            continue;
        }
        if (m == 0xD9) {
            for (size_t c = 0; c < components; ++c)
                if (!decoded[c]) return "JPEG component never decoded";
            return nullptr;
        }
        if (at + 4 > n) return "JPEG segment runs past the end";
        size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
        const size_t body = at + 4, end = std::min(n, at + 2 + length);
        // The Huffman counts first: stb builds the table before it finds
        // the segment short.
        if (m == 0xC4) {
            for (size_t p = body; p < end;) {
                unsigned symbols = 0;
                // stb reads all sixteen counts even past the segment's end.
                for (size_t i = p + 1; i < p + 17 && i < n; ++i) symbols += b[i];
                if (symbols > 256) return "bad DHT header";
                // stb refuses a class or table number out of range itself.
                if ((b[p] >> 4) < 2 && (b[p] & 15) < 4) huffman[b[p] >> 4][b[p] & 15] = true;
                p += 17 + symbols;
            }
        }
        if (at + 2 + length > n) return "JPEG segment runs past the end";
        if (m == 0xDB) {
            for (size_t p = body; p < end;) {
                const unsigned precision = b[p] >> 4, t = b[p] & 15;
                // stb refuses a precision or table number out of range itself.
                if (precision < 2 && t < 4) quant[t] = true;
                p += 1 + (precision ? 128 : 64);
            }
        }
        // stb reads the first frame header only; a second one is an error.
        if ((m == 0xC0 || m == 0xC1 || m == 0xC2) && !framed && length >= 8) {
            framed = true;
            progressive = m == 0xC2;
            // stb refuses counts other than 1, 3 and 4 and a length that
            // does not fit them.
            components = std::min<size_t>(b[at + 9], 4);
            if (end < at + 10 + 3 * components) components = 0;
            for (size_t c = 0; c < components; ++c) {
                id[c] = b[at + 10 + 3 * c];
                table[c] = b[at + 12 + 3 * c];
            }
        }
        if (m == 0xDA && framed && length >= 3) {
            // Components, then the spectral start and the approximation.
            const size_t count = b[body];
            const size_t tail = body + 1 + 2 * count;
            if (tail + 3 > end) return "JPEG scan header cut short";
            const bool dc_first = b[tail] == 0 && (b[tail + 2] >> 4) == 0;
            const bool dc = !progressive || dc_first;
            const bool ac = !progressive || b[tail] > 0;
            for (size_t k = 0; k < count; ++k) {
                // stb takes the first component with the id, and refuses
                // the scan when there is none.
                size_t c = 0;
                while (c < components && id[c] != b[body + 1 + 2 * k]) ++c;
                if (c == components) continue;
                const uint8_t tables = b[body + 2 + 2 * k];
                if ((dc && (tables >> 4) < 4 && !huffman[0][tables >> 4]) ||
                    (ac && (tables & 15) < 4 && !huffman[1][tables & 15]))
                    return "JPEG scan uses an undefined Huffman table";
                if (table[c] < 4 && !quant[table[c]]) return "JPEG scan uses an undefined quantisation table";
                if (progressive && !dc_first && !decoded[c]) return "JPEG scan refines a component not yet decoded";
                decoded[c] = true;
            }
        }
        at = end < at + 4 ? at + 4 : end;
    }
    return nullptr;
}

// stb's BMP reader gives zeros for bytes past the end, so a few hundred
// bytes could claim a full-size picture and cost its whole decode. The rows
// must be in the file; only the last row's padding may be missing, as some
// writers leave it off.
bool bmp_rows_fit(const uint8_t* b, size_t n, uint64_t width, uint64_t height) {
    if (n < 30 || b[0] != 'B' || b[1] != 'M') return true;
    auto le = [b](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + size_t(i)];
        return v;
    };
    const uint64_t offset = le(10, 4);
    const uint32_t header = le(14, 4);
    const uint64_t bits = header == 12 ? le(24, 2) : le(28, 2);
    if (header != 12 && n >= 34) {
        const uint32_t compression = le(30, 4);
        if (compression == 1 || compression == 2) return true; // run-length: stb refuses these itself
    }
    const uint64_t row_bits = width * bits;
    const uint64_t stride = (row_bits + 31) / 32 * 4;
    const uint64_t needed = offset + stride * (height - 1) + (row_bits + 7) / 8;
    return needed <= n;
}

// stb keeps a palette in a stack array it never clears and looks indices up
// without checking them against the palette's length (PNG and BMP alike),
// so an index past a short palette shows whatever the stack held. Each
// short palette is given to stb filled out to 256 entries of opaque black,
// the colour an index past the palette has, so every entry stb can reach
// was written. The copy is made only for files with such a palette.
constexpr size_t kPaletteEntries = 256;

uint32_t png_crc(const uint8_t* b, size_t n, uint32_t crc = 0xFFFFFFFFu) {
    for (size_t i = 0; i < n; ++i) {
        crc ^= b[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

uint32_t be32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// An indexed PNG with every PLTE chunk of fewer than 256 entries made
// whole; empty when nothing needs it. Chunks are walked by their lengths as
// stb walks them; anything stb would refuse is left for it to refuse.
std::vector<uint8_t> png_with_whole_palettes(const uint8_t* b, size_t n) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n < 8 + 25 || std::memcmp(b, kSignature, 8) != 0) return {};
    if (std::memcmp(b + 12, "IHDR", 4) != 0 || be32(b + 8) != 13 || b[8 + 8 + 9] != 3) return {};
    bool short_palette = false;
    for (size_t at = 8; at + 12 <= n;) {
        const uint32_t length = be32(b + at);
        if (length > n - at - 12) break;
        if (std::memcmp(b + at + 4, "PLTE", 4) == 0 && length % 3 == 0 && length > 0 &&
            length < 3 * kPaletteEntries)
            short_palette = true;
        if (std::memcmp(b + at + 4, "IEND", 4) == 0) break;
        at += 12 + size_t(length);
    }
    if (!short_palette) return {};
    std::vector<uint8_t> out(b, b + 8);
    out.reserve(n + 3 * kPaletteEntries);
    size_t at = 8;
    while (at + 12 <= n) {
        const uint32_t length = be32(b + at);
        if (length > n - at - 12) break;
        const uint8_t* type = b + at + 4;
        if (std::memcmp(type, "PLTE", 4) == 0 && length % 3 == 0 && length > 0 &&
            length < 3 * kPaletteEntries) {
            const uint8_t zeros[3 * kPaletteEntries] = {};
            put_be32(out, uint32_t(3 * kPaletteEntries));
            out.insert(out.end(), type, type + 4 + length);
            out.insert(out.end(), zeros, zeros + 3 * kPaletteEntries - length);
            const uint32_t crc =
                png_crc(zeros, 3 * kPaletteEntries - length, png_crc(type, 4 + length)) ^ 0xFFFFFFFFu;
            put_be32(out, crc);
        } else {
            out.insert(out.end(), b + at, b + at + 12 + length);
        }
        at += 12 + size_t(length);
    }
    out.insert(out.end(), b + at, b + n); // whatever follows, as it was
    return out;
}

// An indexed BMP whose palette has fewer than 256 entries with black ones
// added after it (the pixel data's offset moved on by as much); empty when
// nothing needs it. The palette's length is reckoned as stb reckons it,
// from the room between the header and the pixel data. `missing` is set for
// an indexed BMP whose pixel data starts inside its header: stb would take
// a palette of no entries and look every pixel up in the stack.
std::vector<uint8_t> bmp_with_whole_palette(const uint8_t* b, size_t n, bool& missing) {
    missing = false;
    if (n < 30 || b[0] != 'B' || b[1] != 'M') return {};
    auto le = [b](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + size_t(i)];
        return v;
    };
    const int64_t offset = int64_t(le(10, 4));
    const uint32_t header = le(14, 4);
    const bool core = header == 12;
    if (!core && header != 40 && header != 56 && header != 108 && header != 124) return {};
    const uint32_t bits = core ? le(24, 2) : le(28, 2);
    if (bits >= (core ? 24u : 16u)) return {};
    // Indexed pictures have no bit masks, so the file header is all stb
    // counts before the palette.
    const int64_t entry = core ? 3 : 4;
    const int64_t entries = core ? (offset - 14 - 24) / 3 : (offset - 14 - int64_t(header)) / 4;
    if (offset < 14 + int64_t(header)) {
        missing = true;
        return {};
    }
    // None at all, or a count stb refuses itself.
    if (entries <= 0 || entries >= int64_t(kPaletteEntries)) return {};
    const size_t end = size_t(14 + header + entries * entry);
    if (end > n) return {};
    const size_t added = size_t((int64_t(kPaletteEntries) - entries) * entry);
    std::vector<uint8_t> out;
    out.reserve(n + added);
    out.insert(out.end(), b, b + end);
    out.insert(out.end(), added, uint8_t(0));
    out.insert(out.end(), b + end, b + n);
    const uint32_t moved = uint32_t(offset) + uint32_t(added);
    for (int i = 0; i < 4; ++i) out[10 + size_t(i)] = uint8_t(moved >> (8 * i));
    return out;
}

} // namespace

bool image_size_allowed(uint64_t width, uint64_t height, std::string* error) {
    if (width <= max_image_side && height <= max_image_side && width * height <= max_image_pixels)
        return true;
    if (error) {
        char text[128];
        std::snprintf(text, sizeof text, "image too large: %llu x %llu (at most %u a side and %llu pixels)",
                      static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                      max_image_side, static_cast<unsigned long long>(max_image_pixels));
        *error = text;
    }
    return false;
}

bool decode_image(const uint8_t* bytes, size_t size, Image& out, std::string* error) {
    if (looks_like_tga(bytes, size)) return decode_tga(bytes, size, out, error);
    out = Image{};
    // Empty data goes to stb_image too, so it reports its own reason; it
    // reads nothing through the pointer then, but must not be given null.
    static const uint8_t kNoBytes[1] = {0};
    const uint8_t* data = size > 0 ? bytes : kNoBytes;
    // stb_image takes an int count; a file that large is read only in part,
    // which stb then reports as truncated.
    int len = size > size_t(INT_MAX) ? INT_MAX : static_cast<int>(size);
    auto stb_failed = [error] {
        const char* reason = stbi_failure_reason();
        return fail(error, reason && *reason ? reason : "unrecognised image format");
    };
    if (const char* fault = jpeg_tables_fault(data, size)) return fail(error, fault);
    std::vector<uint8_t> whole = png_with_whole_palettes(data, size);
    bool no_palette = false;
    if (whole.empty()) whole = bmp_with_whole_palette(data, size, no_palette);
    if (no_palette) return fail(error, "BMP palette missing");
    if (!whole.empty() && whole.size() <= size_t(INT_MAX)) {
        data = whole.data();
        size = whole.size();
        len = static_cast<int>(size);
    }
    int w = 0, h = 0, channels = 0;
    // The header alone gives the size, before anything is allocated for it.
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return stb_failed();
    // A top-down BMP's header, and so stb's scan, gives its height negative.
    auto side = [](int v) { return v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v); };
    if (!image_size_allowed(side(w), side(h), error)) return false;
    // stb's BMP reader hands back a picture without rows.
    if (w == 0 || h == 0) return fail(error, "empty image");
    if (!bmp_rows_fit(data, size, side(w), side(h))) return fail(error, "BMP rows cut short");
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!pixels) return stb_failed();
    out.width = static_cast<uint32_t>(w);
    out.height = static_cast<uint32_t>(h);
    out.pixels.assign(pixels, pixels + size_t(out.width) * out.height * 4);
    stbi_image_free(pixels);
    return true;
}

std::vector<uint8_t> encode_png(const Image& image) {
    // stb reads width * height * 4 bytes; a short pixel list must not let it
    // read past the end.
    if (image.width == 0 || image.height == 0 || image.width > INT_MAX / 4 || image.height > INT_MAX ||
        image.pixels.size() < size_t(image.width) * image.height * 4)
        return {};
    int len = 0;
    unsigned char* png = stbi_write_png_to_mem(image.pixels.data(), int(image.width * 4), int(image.width),
                                               int(image.height), 4, &len);
    if (!png) return {};
    std::vector<uint8_t> out(png, png + (len > 0 ? len : 0));
    STBIW_FREE(png);
    return out;
}

Image resize_image(const Image& source, uint32_t width, uint32_t height) {
    Image out;
    out.width = width ? width : 1;
    out.height = height ? height : 1;
    out.pixels.assign(size_t(out.width) * out.height * 4, 0);
    uint64_t sw = source.width, sh = source.height;
    // An image whose pixels do not cover its size is treated as empty.
    if (source.pixels.size() < sw * sh * 4) sw = sh = 0;
    auto span = [](uint64_t src, uint64_t dst, uint64_t i, uint64_t& lo, uint64_t& hi) {
        lo = src * i / dst;
        hi = std::min<uint64_t>(src, std::max<uint64_t>(lo + 1, src * (i + 1) / dst));
    };
    for (uint32_t y = 0; y < out.height; ++y) {
        uint64_t y0, y1;
        span(sh, out.height, y, y0, y1);
        for (uint32_t x = 0; x < out.width; ++x) {
            uint64_t x0, x1;
            span(sw, out.width, x, x0, x1);
            if (y1 <= y0 || x1 <= x0) continue;
            uint64_t sum[4] = {0, 0, 0, 0};
            for (uint64_t sy = y0; sy < y1; ++sy)
                for (uint64_t sx = x0; sx < x1; ++sx) {
                    const uint8_t* p = &source.pixels[(sy * sw + sx) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                }
            uint64_t n = (y1 - y0) * (x1 - x0);
            uint8_t* o = &out.pixels[(size_t(y) * out.width + x) * 4];
            for (int c = 0; c < 4; ++c) o[c] = static_cast<uint8_t>(sum[c] / n);
        }
    }
    return out;
}

} // namespace eng
