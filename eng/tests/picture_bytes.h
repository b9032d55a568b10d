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

} // namespace picture_bytes
