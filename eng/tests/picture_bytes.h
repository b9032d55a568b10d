// Builders for picture files written byte by byte in the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace picture_bytes {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
inline void append(Bytes& b, std::initializer_list<int> values) {
    for (int v : values) b.push_back(uint8_t(v));
}

struct Tga {
    uint8_t type = 2;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t depth = 24;
    uint8_t descriptor = 0;
    uint8_t map_type = 0;
    uint16_t map_first = 0;
    uint16_t map_length = 0;
    uint8_t map_bits = 0;
    std::string id;

    // The header and ID field; the caller appends palette and pixels.
    Bytes header() const {
        Bytes b;
        append(b, {int(id.size()), map_type, type});
        put16(b, map_first);
        put16(b, map_length);
        b.push_back(map_bits);
        put32(b, 0);  // origin
        put16(b, width);
        put16(b, height);
        append(b, {depth, descriptor});
        b.insert(b.end(), id.begin(), id.end());
        return b;
    }
};

struct Dds {
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t mips = 1;
    uint32_t header_size = 124;
    uint32_t format_size = 32;
    uint32_t flags = 0x4;
    std::string code = "DXT1";
    uint32_t bits = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    uint32_t caps2 = 0;

    static Dds rgb(uint32_t bits, bool alpha) {
        Dds d;
        d.flags = 0x40 | (alpha ? 0x1 : 0);
        d.code = std::string(4, '\0');
        d.bits = bits;
        d.masks[0] = 0xFF0000;
        d.masks[1] = 0xFF00;
        d.masks[2] = 0xFF;
        d.masks[3] = alpha ? 0xFF000000u : 0;
        return d;
    }

    // The 128-byte header; the caller appends the levels.
    Bytes header() const {
        Bytes b = {'D', 'D', 'S', ' '};
        put32(b, header_size);
        put32(b, 0);  // flags
        put32(b, height);
        put32(b, width);
        put32(b, 0);  // pitch
        put32(b, 0);  // depth
        put32(b, mips);
        b.resize(76, 0);
        put32(b, format_size);
        put32(b, flags);
        b.insert(b.end(), code.begin(), code.begin() + 4);
        put32(b, bits);
        for (uint32_t m : masks) put32(b, m);
        put32(b, 0);  // caps
        put32(b, caps2);
        b.resize(128, 0);
        return b;
    }
};

// One BC1 colour block: two 5:6:5 colours and the sixteen 2-bit indices.
inline Bytes colour_block(uint16_t c0, uint16_t c1, std::initializer_list<int> indices) {
    Bytes b;
    put16(b, c0);
    put16(b, c1);
    uint32_t bits = 0;
    int i = 0;
    for (int v : indices) bits |= uint32_t(v & 3) << (2 * i++);
    put32(b, bits);
    return b;
}

inline void put_be16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void put_be32(Bytes& b, uint32_t v) {
    put_be16(b, v >> 16);
    put_be16(b, v & 0xFFFF);
}

// The signature, an IHDR chunk for 8-bit RGBA of the given size and IEND;
// no pixel data (the readers do not check the CRCs).
inline Bytes png_header(uint32_t width, uint32_t height) {
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    put_be32(b, 13);
    append(b, {'I', 'H', 'D', 'R'});
    put_be32(b, width);
    put_be32(b, height);
    append(b, {8, 6, 0, 0, 0});
    put_be32(b, 0);
    put_be32(b, 0);
    append(b, {'I', 'E', 'N', 'D'});
    put_be32(b, 0);
    return b;
}

// A one-component JPEG of the given size: quantisation and Huffman tables,
// the frame (progressive or baseline) and one scan, whose data is left out
// so that a reader decodes the whole picture from nothing.
inline Bytes jpeg_header(uint32_t width, uint32_t height, bool progressive) {
    Bytes b = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 67, 0x00};
    b.insert(b.end(), 64, 1);
    append(b, {0xFF, progressive ? 0xC2 : 0xC0, 0x00, 11, 8});
    put_be16(b, height);
    put_be16(b, width);
    append(b, {1, 1, 0x11, 0});
    append(b, {0xFF, 0xC4, 0x00, 20, 0x00, 1});
    b.insert(b.end(), 15, 0);
    b.push_back(0);
    if (!progressive) {  // the AC table a baseline scan needs too
        append(b, {0xFF, 0xC4, 0x00, 20, 0x10, 1});
        b.insert(b.end(), 15, 0);
        b.push_back(0);
    }
    append(b, {0xFF, 0xDA, 0x00, 8, 1, 1, 0x00, 0, progressive ? 0 : 63, 0});
    append(b, {0xFF, 0xD9});
    return b;
}

// A 24-bit BMP of the given size with `pixel_bytes` bytes of pixels after
// the headers; a negative height stores the rows top-down.
inline Bytes bmp(int32_t width, int32_t height, size_t pixel_bytes) {
    Bytes b = {'B', 'M'};
    put32(b, uint32_t(14 + 40 + pixel_bytes));
    put32(b, 0);
    put32(b, 14 + 40);
    put32(b, 40);
    put32(b, uint32_t(width));
    put32(b, uint32_t(height));
    put16(b, 1);
    put16(b, 24);
    for (int i = 0; i < 6; ++i) put32(b, 0);
    b.resize(b.size() + pixel_bytes, 0);
    return b;
}

// A GIF whose one frame is as large as its screen, in 27 bytes.
inline Bytes gif(uint16_t width, uint16_t height) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    put16(b, width);
    put16(b, height);
    append(b, {0, 0, 0, 0x2C, 0, 0, 0, 0});
    put16(b, width);
    put16(b, height);
    append(b, {0, 2, 1, 0, 0});
    return b;
}

} // namespace picture_bytes
