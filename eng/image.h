// Decoded pictures: 8-bit RGBA rows from the top, and the readers and the
// PNG writer that make and take them.
//
// TGA files go to the engine's own reader; PNG, JPEG and BMP go to
// stb_image, built with only those three readers; PNG output goes through
// stb_image_write. Pictures come from servers' packs, so no reader decodes
// one larger than the limits below: the size is checked from the header
// before any pixel is read. Every function works on bytes in memory, keeps
// no state and may run on any thread. Nothing here logs: a failure fills the
// error text, when one is given, and the caller logs it with the asset's
// name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4: R, G, B, A; no gaps between rows
};

// The largest picture any reader decodes: 16384 pixels a side and one
// 4096 x 4096 picture's worth of pixels (64 MiB as RGBA).
constexpr uint32_t max_image_side = 16384;
constexpr uint64_t max_image_pixels = uint64_t(4096) * 4096;

// Whether a picture of that size may be decoded; when not, fills the error
// text with "image too large: W x H (at most 16384 a side and 16777216
// pixels)".
bool image_size_allowed(uint64_t width, uint64_t height, std::string* error);

// Picks the TGA reader for data that looks like a TGA header, stb_image for
// everything else: "unknown image type" for formats other than PNG, JPEG and
// BMP. `out` holds nothing usable after a failure.
bool decode_image(const uint8_t* bytes, size_t size, Image& out, std::string* error);

// The lenient TGA reader: palette indices past the palette give opaque black
// and an RLE run past the last pixel is cut.
bool decode_tga(const uint8_t* bytes, size_t size, Image& out, std::string* error);

// The PNG file of the image; empty when encoding failed.
std::vector<uint8_t> encode_png(const Image& image);

// Box-filtered copy of the given size (0 counts as 1).
Image resize_image(const Image& source, uint32_t width, uint32_t height);

} // namespace eng
