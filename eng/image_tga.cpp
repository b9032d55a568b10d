// The lenient TGA reader behind decode_image: it decodes whatever it can
// (unknown palette entries become opaque black, RLE runs past the end are
// cut) and fails only when the file is too short. The layout is drawn in
// eng/tga_layout.h.
#include <algorithm>
#include <cstring>

#include "eng/image.h"
#include "eng/tga_layout.h"

namespace eng {

namespace {

bool fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

struct Rgba {
    uint8_t r, g, b, a;
};

constexpr Rgba kBlack{0, 0, 0, 255};

inline Rgba from555(uint16_t v) {
    return {static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31), static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31),
            static_cast<uint8_t>((v & 31) * 255 / 31), 255};
}

// One colour of `n` bytes (1 grey, 2 5-5-5, 3 BGR, 4 BGRA).
inline Rgba colour(const uint8_t* p, unsigned n) {
    switch (n) {
    case 1: return {p[0], p[0], p[0], 255};
    case 2: return from555(tga::le16(p));
    case 3: return {p[2], p[1], p[0], 255};
    case 4: return {p[2], p[1], p[0], p[3]};
    }
    return kBlack;
}

struct Converter {
    unsigned kind;
    unsigned bpp;
    const uint8_t* palette;  // null without a colour map
    uint32_t palette_length;
    uint16_t first;
    unsigned entry_bytes;

    Rgba operator()(const uint8_t* p) const {
        if (kind == 3) return {p[0], p[0], p[0], bpp == 2 ? p[1] : uint8_t(255)};
        if (kind == 2) return colour(p, bpp);
        uint32_t index = bpp == 2 ? tga::le16(p) : p[0];
        uint32_t entry = index < first ? 0 : index - first;
        // Entries wider than four bytes have no colour rule; like a missing
        // entry they give opaque black.
        if (!palette || entry_bytes == 0 || entry_bytes > 4 || entry >= palette_length) return kBlack;
        return colour(palette + size_t(entry) * entry_bytes, entry_bytes);
    }
};

} // namespace

bool decode_tga(const uint8_t* bytes, size_t size, Image& out, std::string* error) {
    out = Image{};
    if (size < tga::kHeaderSize) return fail(error, "tga: truncated header");
    tga::Header h = tga::read_header(bytes);
    if (h.width == 0 || h.height == 0) return fail(error, "tga: empty");
    if (!image_size_allowed(h.width, h.height, error)) return false;
    unsigned kind = h.image_type < 9 ? h.image_type : h.image_type - 8u;
    unsigned bpp = (h.depth + 7u) / 8u;
    // decode_image only sends types 1-3 and 9-11 with a known depth here;
    // anything else has no pixel rule to follow.
    if (kind < 1 || kind > 3 || bpp == 0 || (kind == 2 && bpp > 4))
        return fail(error, "unrecognised image format");

    size_t pos = tga::kHeaderSize + h.id_length;
    Converter convert{kind, bpp, nullptr, 0, h.map_first, (h.map_bits + 7u) / 8u};
    if (h.map_type == 1) {
        size_t palette_size = size_t(h.map_length) * convert.entry_bytes;
        if (pos > size || size - pos < palette_size) return fail(error, "tga: truncated palette");
        convert.palette = bytes + pos;
        convert.palette_length = h.map_length;
        pos += palette_size;
    }
    const uint8_t* data = bytes + std::min(pos, size);
    size_t left = pos < size ? size - pos : 0;
    uint64_t total = uint64_t(h.width) * h.height;

    std::vector<Rgba> work;
    if (h.image_type < 9) {
        if (left / bpp < total) return fail(error, "tga: truncated pixels");
        work.resize(total);
        for (uint64_t i = 0; i < total; ++i) work[i] = convert(data + i * bpp);
    } else {
        if (tga::rle_pixel_bound(left, bpp) < total) return fail(error, "tga: truncated rle");
        work.resize(total);
        uint64_t filled = 0;
        size_t at = 0;
        while (filled < total) {
            if (at >= left) return fail(error, "tga: truncated rle");
            uint8_t head = data[at++];
            uint32_t count = (head & 0x7Fu) + 1;
            if (head & 0x80) {
                if (left - at < bpp) return fail(error, "tga: truncated rle");
                Rgba c = convert(data + at);
                at += bpp;
                for (uint32_t k = 0; k < count && filled < total; ++k) work[filled++] = c;
            } else {
                for (uint32_t k = 0; k < count && filled < total; ++k) {
                    if (left - at < bpp) return fail(error, "tga: truncated rle");
                    work[filled++] = convert(data + at);
                    at += bpp;
                }
            }
        }
    }

    out.width = h.width;
    out.height = h.height;
    out.pixels.resize(total * 4);
    bool all_clear = true;
    for (uint32_t y = 0; y < h.height; ++y)
        for (uint32_t x = 0; x < h.width; ++x) {
            Rgba c = work[tga::file_index(h, x, y)];
            std::memcpy(&out.pixels[(size_t(y) * h.width + x) * 4], &c, 4);
            all_clear = all_clear && c.a == 0;
        }
    // Many 32-bit files leave the alpha channel unused at zero.
    if (h.depth == 32 && all_clear)
        for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    return true;
}

} // namespace eng
