// The strict TGA reader used for textures: it accepts only the kinds and
// depths textures use, refuses palette indices outside the palette and RLE
// packets past the image, and reports the alpha range it saw. The layout is
// drawn in eng/tga_layout.h.
#include <algorithm>

#include "eng/texture_image.h"
#include "eng/tga_layout.h"

namespace eng {

using cv1::data::Status;

namespace {

// Packs the channels with red in the lowest byte and alpha in the highest, the order in which
// read_tga later splits them back into RGBA bytes.
inline uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Applies to true-colour pixels and to palette entries alike; 8 bits is left out because only grey
// pixels and palette indices use it.
bool true_colour_depth(unsigned d) { return d == 15 || d == 16 || d == 24 || d == 32; }

} // namespace

uint32_t tga_pixel(const uint8_t* p, unsigned depth) {
    switch (depth) {
    case 8: return pack(p[0], p[0], p[0], 255);
    case 15:
    case 16: {
        uint16_t v = tga::le16(p);
        // Copies the top bits of a 5-bit channel into the low ones, so the range reaches both
        // ends: 31 gives 248 | 7 = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
        auto widen = [](uint32_t c) { return (c << 3) | (c >> 2); };
        // The top bit counts as alpha only at depth 16, where it means fully opaque or fully
        // clear; at depth 15 it is ignored.
        uint32_t a = depth == 15 || (v & 0x8000) ? 255 : 0;
        return pack(widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31), a);
    }
    case 24: return pack(p[2], p[1], p[0], 255);
    case 32: return pack(p[2], p[1], p[0], p[3]);
    }
    return pack(0, 0, 0, 255);
}

TgaImage read_tga(const uint8_t* bytes, size_t size) {
    TgaImage img;
    // Resets the result before setting the status, so a failure never hands back half-filled sizes
    // or pixels, and ok stays false.
    auto fail = [&](Status s) {
        img = TgaImage{};
        img.status = s;
        return img;
    };
    if (size < tga::kHeaderSize) return fail(Status::short_read);
    tga::Header h = tga::read_header(bytes);
    // Folds the RLE types 9 to 11 onto 1 to 3, so 10 becomes 2. image_type itself keeps the
    // difference and picks the decoding branch below.
    unsigned kind = h.image_type >= 9 && h.image_type <= 11 ? h.image_type - 8u : h.image_type;
    if (kind < 1 || kind > 3) return fail(Status::unsupported_format_version);
    if (h.width == 0 || h.height == 0) return fail(Status::malformed_record);
    if (!image_size_allowed(h.width, h.height, nullptr)) return fail(Status::header_out_of_range);
    // After this check the pixel depth is 8, 15, 16, 24 or 32, so the bytes per pixel computed
    // below are 1 to 4 and never zero.
    bool depth_ok = kind == 3   ? h.depth == 8
                    : kind == 1 ? h.map_type == 1 && h.depth == 8 && true_colour_depth(h.map_bits)
                                : true_colour_depth(h.depth);
    if (!depth_ok) return fail(Status::unsupported_format_version);

    // Each length is compared with what is left after pos, so the subtractions of size_t values
    // cannot wrap below zero.
    if (size - tga::kHeaderSize < h.id_length) return fail(Status::short_read);
    size_t pos = tga::kHeaderSize + h.id_length;
    std::vector<uint32_t> palette;
    // A true-colour or grey file may carry a palette too. Its bytes are then stepped over but not
    // decoded: 256 entries of 24 bits move pos on by 768.
    if (h.map_type == 1) {
        unsigned entry = (h.map_bits + 7u) / 8u;
        size_t palette_size = size_t(h.map_length) * entry;
        if (size - pos < palette_size) return fail(Status::short_read);
        if (kind == 1) {
            palette.resize(h.map_length);
            for (size_t i = 0; i < palette.size(); ++i) palette[i] = tga_pixel(bytes + pos + i * entry, h.map_bits);
        }
        pos += palette_size;
    }

    const unsigned bpp = (h.depth + 7u) / 8u;
    const uint8_t* data = bytes + pos;
    const size_t left = size - pos;
    const uint64_t total = uint64_t(h.width) * h.height;
    bool bad_index = false;
    auto value = [&](const uint8_t* p) -> uint32_t {
        if (kind != 1) return tga_pixel(p, h.depth);
        // Stored indices count from map_first: with map_first 16 and 16 entries, 16 to 31 are
        // valid. A bad index only sets the flag, so callers must test it after each value.
        if (p[0] < h.map_first || size_t(p[0] - h.map_first) >= palette.size()) {
            bad_index = true;
            return 0;
        }
        return palette[p[0] - h.map_first];
    };

    std::vector<uint32_t> work;
    if (h.image_type < 9) {
        // Dividing the bytes left, rather than multiplying total, avoids any overflow. Surplus
        // bytes after the pixels are accepted.
        if (left / bpp < total) return fail(Status::short_read);
        work.resize(total);
        for (uint64_t i = 0; i < total; ++i) {
            work[i] = value(data + i * bpp);
            if (bad_index) return fail(Status::index_outside_vertex_buffer);
        }
    } else {
        // Grows with the data actually read, so a header claiming a huge
        // picture costs no more memory than the file can describe.
        work.reserve(std::min<uint64_t>(total, tga::rle_pixel_bound(left, bpp)));
        size_t at = 0;
        while (work.size() < total) {
            if (at >= left) return fail(Status::short_read);
            uint8_t head = data[at++];
            uint32_t count = (head & 0x7Fu) + 1;
            // A packet may run over the end of a row, since pixels are gathered in one line, but
            // not past the last pixel of the picture.
            if (work.size() + count > total) return fail(Status::malformed_record);
            if (head & 0x80) {
                if (left - at < bpp) return fail(Status::short_read);
                uint32_t c = value(data + at);
                if (bad_index) return fail(Status::index_outside_vertex_buffer);
                at += bpp;
                work.insert(work.end(), count, c);
            } else {
                for (uint32_t k = 0; k < count; ++k) {
                    // Checked for each value, so a literal packet cut off by the end of the file
                    // fails before its missing bytes are read.
                    if (left - at < bpp) return fail(Status::short_read);
                    work.push_back(value(data + at));
                    if (bad_index) return fail(Status::index_outside_vertex_buffer);
                    at += bpp;
                }
            }
        }
    }

    img.width = h.width;
    img.height = h.height;
    img.colour_depth = kind == 1 ? h.map_bits : h.depth;
    img.pixels.resize(total * 4);
    uint8_t lo = 255, hi = 0;
    for (uint32_t y = 0; y < h.height; ++y)
        for (uint32_t x = 0; x < h.width; ++x) {
            // work is in file order and is rearranged only here. In a 4 x 3 picture stored bottom
            // row first and left to right, output pixel (0, 0) comes from index 2 * 4 + 0 = 8.
            uint32_t c = work[tga::file_index(h, x, y)];
            uint8_t* o = &img.pixels[(size_t(y) * h.width + x) * 4];
            o[0] = uint8_t(c);
            o[1] = uint8_t(c >> 8);
            o[2] = uint8_t(c >> 16);
            o[3] = uint8_t(c >> 24);
            lo = std::min(lo, o[3]);
            hi = std::max(hi, o[3]);
        }
    img.min_alpha = img.max_alpha = 255;
    // Only these depths carry alpha. For colour-mapped pictures this is the depth of the palette
    // entries, not of the 8-bit indices.
    if (img.colour_depth == 16 || img.colour_depth == 32) {
        if (hi == 0) {
            // No pixel used the alpha bits: the picture is opaque.
            for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
        } else {
            img.min_alpha = lo;
            img.max_alpha = hi;
        }
    }
    img.ok = true;
    return img;
}

} // namespace eng
