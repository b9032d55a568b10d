// The TGA header, shared by the lenient picture reader and the strict
// texture reader. Internal to the two TGA readers.
//
//   offset  size  field (little-endian)
//   0       1     ID length
//   1       1     colour-map type (1: a palette follows the ID field)
//   2       1     image type: 1 colour-mapped, 2 true colour, 3 grey; +8 RLE
//   3       2     first colour-map entry
//   5       2     colour-map length, entries
//   7       1     colour-map entry size, bits
//   8       4     origin (not read)
//   12      2     width
//   14      2     height
//   16      1     pixel depth, bits
//   17      1     descriptor: 0x20 rows run from the top, 0x10 right to left
//   18      ...   ID field, palette, pixel data
//
// RLE pixel data is a run of packets: a head byte h with count (h & 0x7F) + 1;
// when h & 0x80 one pixel value follows and is repeated count times,
// otherwise count pixel values follow.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eng::tga {

constexpr size_t kHeaderSize = 18;
constexpr uint8_t kFromTop = 0x20;
constexpr uint8_t kRightToLeft = 0x10;

struct Header {
    uint8_t id_length;
    uint8_t map_type;
    uint8_t image_type;
    uint16_t map_first;
    uint16_t map_length;
    uint8_t map_bits;
    uint16_t width;
    uint16_t height;
    uint8_t depth;
    uint8_t descriptor;
};

inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// `b` holds at least kHeaderSize bytes.
inline Header read_header(const uint8_t* b) {
    return {b[0], b[1], b[2], le16(b + 3), le16(b + 5), b[7], le16(b + 12), le16(b + 14), b[16], b[17]};
}

// The most pixels that `remaining` bytes of RLE packets can describe: every
// packet takes a head and at least one value and gives at most 128 pixels.
// Lets the readers bound their work buffer by the file instead of trusting
// the header's size.
inline uint64_t rle_pixel_bound(size_t remaining, unsigned bytes_per_pixel) {
    return uint64_t(remaining / (1 + bytes_per_pixel)) * 128;
}

// Row order and mirroring: file pixel index of output pixel (x, y), output
// rows running from the top.
inline size_t file_index(const Header& h, uint32_t x, uint32_t y) {
    uint32_t fy = (h.descriptor & kFromTop) ? y : h.height - 1u - y;
    uint32_t fx = (h.descriptor & kRightToLeft) ? h.width - 1u - x : x;
    return size_t(fy) * h.width + fx;
}

} // namespace eng::tga
