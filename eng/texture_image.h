// Texture images: what the graphics device uploads (a pixel format, mip
// levels and three alpha flags), and the readers that make them from DDS,
// TGA, BMP, JPEG and PNG files held in memory.
//
// Owns the engine's DDS reader, the BC1/BC2/BC3 block decoder, the strict
// TGA reader tried before the lenient one of eng/image.h, the alpha
// classification, the mip chain and the colour-key operations for
// interface sheets. The DDS and TGA readers report a cv1::data::Status code
// on failure and never turn it into text; the loaders fail with one fixed
// text. Every reader keeps to the picture size limit of eng/image.h, the
// strict TGA reader with header_out_of_range. Keeps no state and logs
// nothing; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "eng/read_status.h"
#include "eng/image.h"

namespace eng {

enum class TextureFormat : uint8_t { rgba8 = 0, bc1 = 1, bc2 = 2, bc3 = 3 };

struct TextureImage {
    TextureFormat format = TextureFormat::rgba8;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<std::vector<uint8_t>> levels;  // level 0 first, each half the last (at least 1)
    // At most one flag is set; none means opaque.
    uint8_t cutout = 0;     // some texels clear, at most one in eight partly clear
    uint8_t blended = 0;    // more than one texel in eight partly clear
    uint8_t invisible = 0;  // every texel clear

    size_t total_bytes() const;
};

enum class DdsFormat : uint8_t { dxt1 = 0, dxt3 = 1, dxt5 = 2, bgra8 = 3, bgrx8 = 4, bgr8 = 5 };

struct DdsLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t offset = 0;  // of its data in the file
    uint64_t size = 0;
};

struct DdsInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    DdsFormat format = DdsFormat::dxt1;
    uint32_t level_count = 0;  // as the header gives it
    std::vector<DdsLevel> levels;  // those that fit in the file, at most 16
    bool ok = false;
    cv1::data::Status status = cv1::data::Status::ok;  // the failure when not ok
};

struct TgaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // RGBA8, rows from the top
    uint8_t colour_depth = 0;     // palette entry bits when colour-mapped, else pixel depth
    uint8_t min_alpha = 255;
    uint8_t max_alpha = 255;
    bool ok = false;
    cv1::data::Status status = cv1::data::Status::ok;
};

// The world renderer's entry: a DXT-compressed DDS keeps its own levels when
// keep_compressed is set; everything else becomes RGBA8 with a mip chain.
// `out` is replaced only on success.
bool load_texture_levels(const uint8_t* bytes, size_t size, TextureImage& out, bool keep_compressed,
                         std::string* error);

// Any texture file as one RGBA picture (level 0 only).
bool load_texture_image(const uint8_t* bytes, size_t size, Image& out, std::string* error);

TextureImage prepare_texture(const Image& image, bool make_levels);

// Bytes of one row of a level; for block formats a row of 4 x 4 blocks.
uint32_t texture_row_bytes(const TextureImage& texture, uint32_t level);

// kind 1 BC1, 2 BC2, 3 BC3. False, with `out` untouched, when the data is
// shorter than the blocks the size needs.
bool decode_bc(const uint8_t* data, size_t size, uint32_t width, uint32_t height, int kind, Image& out);

DdsInfo read_dds(const uint8_t* bytes, size_t size);
TgaImage read_tga(const uint8_t* bytes, size_t size);

// One TGA colour of the given bit depth (8, 15, 16, 24, 32) packed with red
// in the lowest byte; `bytes` holds (depth + 7) / 8 bytes. Other depths give
// opaque black.
uint32_t tga_pixel(const uint8_t* bytes, unsigned depth);

// Whether some BC1 block in its transparent mode uses its transparent index.
bool bc1_has_alpha(const uint8_t* data, size_t size);

void classify_alpha(const Image& image, TextureImage& flags);

// Colour keys: a pixel matches when red, green and blue each lie within
// `tolerance` of the key.
void key_to_alpha(Image& image, uint8_t r, uint8_t g, uint8_t b, uint8_t tolerance);
// Clears only the key-coloured region connected to the border; cleared
// pixels take the mean colour of their uncleared neighbours.
void clear_key_background(Image& image, uint8_t r, uint8_t g, uint8_t b, uint8_t tolerance);
void dark_to_alpha(Image& image, uint8_t threshold);

} // namespace eng
