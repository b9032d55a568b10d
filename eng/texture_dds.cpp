// The DDS reader and the BC1/BC2/BC3 block decoder.
//
// DDS file (little-endian):
//   offset  size  field
//   0       4     magic "DDS "
//   4       4     header size, 124
//   12      4     height
//   16      4     width
//   28      4     mip map count
//   76      4     pixel format size, 32
//   80      4     pixel format flags: 0x4 four-character code, 0x40 RGB,
//                 0x1 alpha pixels
//   84      4     four-character code: "DXT1", "DXT3", "DXT5"
//   88      4     RGB bit count: 32 or 24
//   92      16    red, green, blue, alpha masks
//   112     4     caps2: 0x200 cube map, 0x200000 volume (both refused)
//   128     ...   level 0, then each smaller level in turn
//
// Blocks, 4 x 4 texels each, in rows of blocks from the top left:
//   BC1  8 bytes: colour block
//   BC2  16 bytes: 8 bytes of 4-bit alphas (low nibble first), colour block
//   BC3  16 bytes: alpha0, alpha1, 6 bytes of 3-bit indices, colour block
//   colour block: colour0 (u16 5:6:5), colour1 (u16), 32-bit word of 2-bit
//   indices; texel 0 in the lowest bits
#include <algorithm>
#include <cstring>

#include "eng/texture_image.h"

namespace eng {

using cv1::data::Status;

namespace {

// Assembling values from single bytes works at any alignment and on any host byte order.
inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
    // The casts come before the shifts because a byte of 0x80 or more, promoted to int, would not
    // fit when shifted by 24.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr size_t kHeaderEnd = 128;
// Limiting both sides keeps the size sums far inside 64 bits: 16384 x 16384 at four bytes a pixel
// is 2^30 bytes.
constexpr uint32_t kMaxSide = 16384;
// A full chain from 16384 down to 1 has 15 levels, so this cap does not cut a real one.
constexpr uint32_t kMaxLevels = 16;

// Compressed sizes round up to whole blocks: 5 x 5 in dxt1 takes 2 x 2 blocks of 8 bytes, 32 in
// all. Uncompressed rows are counted without padding.
uint64_t level_bytes(DdsFormat f, uint64_t w, uint64_t h) {
    switch (f) {
    case DdsFormat::dxt1: return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    case DdsFormat::dxt3:
    case DdsFormat::dxt5: return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    case DdsFormat::bgra8:
    case DdsFormat::bgrx8: return w * h * 4;
    case DdsFormat::bgr8: return w * h * 3;
    }
    return 0;
}

// decode_bc copies this struct straight into the picture as four bytes, so the order r, g, b, a is
// part of the output format.
struct Texel {
    uint8_t r, g, b, a;
};

// Fills all 16 texels including alpha, so a separate alpha block has to be applied after this
// call.
void colour_block(const uint8_t* p, bool bc1, Texel out[16]) {
    uint16_t c0 = le16(p), c1 = le16(p + 2);
    auto widen = [](uint16_t v) {
        uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        // Repeating the top bits in the low ones stretches the range to its full width: 31 becomes
        // 248 | 7 = 255, and 0 stays 0.
        return Texel{uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2)), 255};
    };
    Texel c[4] = {widen(c0), widen(c1), {}, {}};
    auto mix = [&](int w0, int w1, int d) {
        return Texel{uint8_t((w0 * c[0].r + w1 * c[1].r) / d), uint8_t((w0 * c[0].g + w1 * c[1].g) / d),
                     uint8_t((w0 * c[0].b + w1 * c[1].b) / d), 255};
    };
    // In BC1 the order of the two raw 16-bit colours selects the mode: c0 > c1 gives four opaque
    // colours, otherwise there are three and index 3 is transparent. BC2 and BC3 use four colours
    // whatever the order. Between 255 and 0 the two mixed values are 170 and 85.
    if (c0 > c1 || !bc1) {
        c[2] = mix(2, 1, 3);
        c[3] = mix(1, 2, 3);
    } else {
        c[2] = mix(1, 1, 2);
        c[3] = {0, 0, 0, 0};
    }
    uint32_t bits = le32(p + 4);
    for (int i = 0; i < 16; ++i) out[i] = c[(bits >> (2 * i)) & 3];
}

void bc2_alpha(const uint8_t* p, Texel out[16]) {
    // Even texels read the low nibble and odd ones the high nibble. Multiplying by 17 maps 0..15
    // onto 0..255 exactly, so 8 becomes 136.
    for (int i = 0; i < 16; ++i) out[i].a = uint8_t(((p[i / 2] >> (4 * (i & 1))) & 15) * 17);
}

void bc3_alpha(const uint8_t* p, Texel out[16]) {
    int a0 = p[0], a1 = p[1];
    uint8_t a[8] = {uint8_t(a0), uint8_t(a1)};
    // The order of the end points selects the table. With a0 = 255 and a1 = 0 there are six steps
    // between them, from 218 down to 36. Otherwise there are four steps, and the last two entries
    // are fixed at 0 and 255.
    if (a0 > a1) {
        for (int k = 1; k <= 6; ++k) a[k + 1] = uint8_t(((7 - k) * a0 + k * a1) / 7);
    } else {
        for (int k = 1; k <= 4; ++k) a[k + 1] = uint8_t(((5 - k) * a0 + k * a1) / 5);
        a[6] = 0;
        a[7] = 255;
    }
    // Three-bit indices cross byte borders (texel 2 uses bits 6 to 8), so the six bytes are joined
    // into one 48-bit number first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(p[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[i].a = a[(bits >> (3 * i)) & 7];
}

} // namespace

// Expands blocks to four-byte RGBA. The kind and size tests come before any write, so a false
// return leaves out as it was; bytes beyond the needed blocks are ignored.
bool decode_bc(const uint8_t* data, size_t size, uint32_t width, uint32_t height, int kind, Image& out) {
    if (kind < 1 || kind > 3) return false;
    // Widening before adding 3 keeps sides near the 32-bit limit from wrapping.
    uint64_t bw = (uint64_t(width) + 3) / 4, bh = (uint64_t(height) + 3) / 4;
    size_t block = kind == 1 ? 8 : 16;
    if (bw * bh > size / block) return false;
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * height * 4, 255);
    Texel t[16];
    for (uint64_t by = 0; by < bh; ++by)
        for (uint64_t bx = 0; bx < bw; ++bx) {
            const uint8_t* p = data + (by * bw + bx) * block;
            if (kind == 1) {
                colour_block(p, true, t);
            } else {
                // The colours come from the second half of the block and are decoded first, since
                // colour_block sets each alpha to 255 and the alpha decoder then replaces it.
                colour_block(p + 8, false, t);
                if (kind == 2)
                    bc2_alpha(p, t);
                else
                    bc3_alpha(p, t);
            }
            for (uint32_t i = 0; i < 16; ++i) {
                uint64_t x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                // Blocks at the right and bottom edges may reach past the picture. At width 6 the
                // second block covers columns 4 to 7, and columns 6 and 7 are dropped.
                if (x >= width || y >= height) continue;
                std::memcpy(&out.pixels[(y * width + x) * 4], &t[i], 4);
            }
        }
    return true;
}

// Looks for a texel with index 3 in a block whose colour order makes that index transparent. It is
// not given the picture size, so texels outside a cropped edge count too, and a tail shorter than
// 8 bytes is ignored.
bool bc1_has_alpha(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + 8 <= size; at += 8) {
        const uint8_t* p = data + at;
        if (le16(p) > le16(p + 2)) continue;
        uint32_t bits = le32(p + 4);
        for (int i = 0; i < 16; ++i)
            if (((bits >> (2 * i)) & 3) == 3) return true;
    }
    return false;
}

// Validates the header and lists where each level lies. The levels are offsets into the caller's
// bytes, not copies, so those bytes are needed again to read pixels.
DdsInfo read_dds(const uint8_t* bytes, size_t size) {
    DdsInfo info;
    auto fail = [&](Status s) {
        info.ok = false;
        info.status = s;
        info.levels.clear();
        return info;
    };
    // This must stay first, because the header reads below use fixed offsets under 128 without
    // further checks.
    if (size < kHeaderEnd) return fail(Status::short_read);
    if (std::memcmp(bytes, "DDS ", 4) != 0) return fail(Status::bad_magic);
    uint32_t height = le32(bytes + 12), width = le32(bytes + 16);
    if (le32(bytes + 4) != 124 || le32(bytes + 76) != 32 || width < 1 || width > kMaxSide || height < 1 ||
        height > kMaxSide)
        return fail(Status::malformed_record);
    if (le32(bytes + 112) & (0x200u | 0x200000u)) return fail(Status::unsupported_format_version);

    uint32_t flags = le32(bytes + 80), bits = le32(bytes + 88);
    // These masks, read as little-endian words, mean that the bytes in memory run blue, green,
    // red.
    bool bgr_masks = le32(bytes + 92) == 0xFF0000u && le32(bytes + 96) == 0xFF00u && le32(bytes + 100) == 0xFFu;
    DdsFormat format;
    if (flags & 0x4) {
        const uint8_t* code = bytes + 84;
        if (std::memcmp(code, "DXT1", 4) == 0) format = DdsFormat::dxt1;
        else if (std::memcmp(code, "DXT3", 4) == 0) format = DdsFormat::dxt3;
        else if (std::memcmp(code, "DXT5", 4) == 0) format = DdsFormat::dxt5;
        else return fail(Status::unsupported_format_version);
    } else if ((flags & 0x40) && bits == 32) {
        if (!bgr_masks) return fail(Status::unsupported_format_version);
        // Alpha counts only if both the flag and the top-byte mask say so; otherwise the fourth
        // byte is treated as filler.
        format = (flags & 0x1) && le32(bytes + 104) == 0xFF000000u ? DdsFormat::bgra8 : DdsFormat::bgrx8;
    } else if ((flags & 0x40) && bits == 24 && bgr_masks) {
        format = DdsFormat::bgr8;
    } else {
        return fail(Status::unsupported_format_version);
    }

    info.width = width;
    info.height = height;
    info.format = format;
    info.level_count = le32(bytes + 28);
    // A header count of 0 still means one level.
    uint32_t count = std::clamp<uint32_t>(info.level_count, 1, kMaxLevels);
    uint64_t offset = kHeaderEnd, w = width, h = height;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t n = level_bytes(format, w, h);
        // offset never exceeds size: it starts at 128, already checked, and grows only by amounts
        // that fit, so the subtraction cannot wrap. A file that ends early keeps its complete
        // levels, while level_count still holds the header's number.
        if (n > size - offset) break;
        info.levels.push_back({uint32_t(w), uint32_t(h), offset, n});
        offset += n;
        w = std::max<uint64_t>(1, w / 2);
        h = std::max<uint64_t>(1, h / 2);
    }
    if (info.levels.empty()) return fail(Status::header_out_of_range);
    info.ok = true;
    return info;
}

} // namespace eng
