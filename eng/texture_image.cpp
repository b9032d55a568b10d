// [SECTION] Loaders: file bytes to pictures and texture levels
// [SECTION] Levels, rows and alpha classes
// [SECTION] Colour keys
#include "eng/texture_image.h"

#include <algorithm>
#include <cstring>

namespace eng {

// [SECTION] Loaders: file bytes to pictures and texture levels -----------------

namespace {

// Callers may pass a null error when they don't want the text. The constant false lets them set
// the text and return in one statement.
bool fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

bool is_dds(const uint8_t* b, size_t size) { return size >= 4 && std::memcmp(b, "DDS ", 4) == 0; }

bool is_dxt(DdsFormat f) { return f == DdsFormat::dxt1 || f == DdsFormat::dxt3 || f == DdsFormat::dxt5; }

// One side is widened before multiplying, so the product is not computed in 32 bits.
bool pixels_cover(const Image& image) {
    return image.pixels.size() >= size_t(image.width) * image.height * 4;
}

} // namespace

// Chooses a decoder from the leading bytes and delivers level 0 as RGBA. TGA has no signature at
// its start, so it is tried only after the recognisable formats.
bool load_texture_image(const uint8_t* bytes, size_t size, Image& out, std::string* error) {
    if (is_dds(bytes, size)) {
        out = Image{};
        DdsInfo info = read_dds(bytes, size);
        if (!info.ok) return fail(error, "DDS header");
        const DdsLevel& level = info.levels[0];
        // The limit is checked before decoding, so a small file that claims a huge picture is
        // refused before its pixels are allocated.
        if (!image_size_allowed(level.width, level.height, error)) return false;
        const uint8_t* data = bytes + level.offset;
        if (is_dxt(info.format)) {
            // decode_bc wants kinds 1 to 3, so this relies on dxt1, dxt3 and dxt5 having the
            // consecutive values 0, 1 and 2.
            int kind = static_cast<int>(info.format) + 1;
            if (!decode_bc(data, level.size, level.width, level.height, kind, out))
                return fail(error, "DDS: truncated level");
            return true;
        }
        unsigned bpp = info.format == DdsFormat::bgr8 ? 3 : 4;
        uint64_t count = uint64_t(level.width) * level.height;
        if (level.size < count * bpp) return fail(error, "DDS: truncated level");
        out.width = level.width;
        out.height = level.height;
        out.pixels.resize(count * 4);
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* p = data + i * bpp;
            uint8_t* o = &out.pixels[i * 4];
            // The file stores blue first, so the outer two channels swap places. Only bgra8 has a
            // real alpha; the other formats become opaque.
            o[0] = p[2];
            o[1] = p[1];
            o[2] = p[0];
            o[3] = info.format == DdsFormat::bgra8 ? p[3] : 255;
        }
        return true;
    }
    bool jpeg = size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
    bool png = size >= 8 && bytes[0] == 0x89 && std::memcmp(bytes + 1, "PNG", 3) == 0;
    bool bmp = size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    if (jpeg || png || bmp) return decode_image(bytes, size, out, error);

    TgaImage tga = read_tga(bytes, size);
    // What is not a readable TGA gets a last try here, and the result and error text are then
    // those of decode_image.
    if (!tga.ok) return decode_image(bytes, size, out, error);
    out.width = tga.width;
    out.height = tga.height;
    out.pixels = std::move(tga.pixels);
    // A largest alpha of 0 is taken as an unused channel, since the picture would otherwise be
    // entirely invisible.
    if (tga.min_alpha == 255 || tga.max_alpha == 0)
        for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    return true;
}

// Takes one of two routes: DXT data can keep its blocks and the levels stored in the file, while
// other input is decoded to RGBA and gets freshly computed levels. out is assigned only on
// success.
bool load_texture_levels(const uint8_t* bytes, size_t size, TextureImage& out, bool keep_compressed,
                         std::string* error) {
    if (keep_compressed && is_dds(bytes, size)) {
        DdsInfo info = read_dds(bytes, size);
        // Too large a picture goes on to load_texture_image for its text.
        if (info.ok && is_dxt(info.format) && image_size_allowed(info.width, info.height, nullptr)) {
            TextureImage t;
            // Relies on bc1, bc2 and bc3 following the order of the DXT formats with values 1 to
            // 3, which also serve as the kind for decode_bc below.
            t.format = static_cast<TextureFormat>(static_cast<int>(info.format) + 1);
            t.width = info.width;
            t.height = info.height;
            uint32_t w = info.width, h = info.height;
            for (const DdsLevel& level : info.levels) {
                if (level.width != w || level.height != h) break;
                // The bytes are copied, so the texture does not depend on the file buffer
                // afterwards.
                t.levels.emplace_back(bytes + level.offset, bytes + level.offset + level.size);
                // read_dds goes on listing 1 x 1 levels if the header counts too many. A 4 x 4
                // picture with a count of 5 keeps only 4 x 4, 2 x 2 and 1 x 1.
                if (w == 1 && h == 1) break;
                w = std::max(1u, w / 2);
                h = std::max(1u, h / 2);
            }
            if (!t.levels.empty()) {
                // Level 0 is decoded once, only to learn its alpha class.
                Image first;
                const std::vector<uint8_t>& l0 = t.levels[0];
                if (decode_bc(l0.data(), l0.size(), t.width, t.height, static_cast<int>(t.format), first))
                    classify_alpha(first, t);
                if (t.format == TextureFormat::bc1) t.blended = 0;  // BC1 alpha is on or off
                out = std::move(t);
                return true;
            }
        }
    }
    Image image;
    if (!load_texture_image(bytes, size, image, error)) return false;
    out = prepare_texture(image, true);
    return true;
}

// [SECTION] Levels, rows and alpha classes -------------------------------------

TextureImage prepare_texture(const Image& image, bool make_levels) {
    TextureImage t;
    t.format = TextureFormat::rgba8;
    t.width = image.width;
    t.height = image.height;
    classify_alpha(image, t);
    t.levels.push_back(image.pixels);
    // A picture whose pixels do not cover its size gets no levels to read
    // past its end.
    if (!make_levels || (image.width <= 1 && image.height <= 1) || !pixels_cover(image)) return t;
    uint32_t w = image.width, h = image.height;
    // Each level is averaged from the one before it, down to 1 x 1. An 8 x 2 picture goes through
    // 4 x 1 and 2 x 1.
    while (w > 1 || h > 1) {
        const std::vector<uint8_t>& src = t.levels.back();
        uint32_t nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
        std::vector<uint8_t> dst(size_t(nw) * nh * 4);
        for (uint32_t y = 0; y < nh; ++y) {
            // The clamp matters once one side has reached 1: with h = 1 both rows are row 0, which
            // is then averaged with itself instead of reading past the end.
            uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            for (uint32_t x = 0; x < nw; ++x) {
                uint32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const uint8_t* a = &src[(size_t(y0) * w + x0) * 4];
                const uint8_t* b = &src[(size_t(y0) * w + x1) * 4];
                const uint8_t* c = &src[(size_t(y1) * w + x0) * 4];
                const uint8_t* d = &src[(size_t(y1) * w + x1) * 4];
                uint8_t* o = &dst[(size_t(y) * nw + x) * 4];
                // Adding 2 rounds to nearest: 0, 0, 1, 1 gives 4 / 4 = 1, where plain division
                // would give 0.
                for (int k = 0; k < 4; ++k) o[k] = uint8_t((a[k] + b[k] + c[k] + d[k] + 2) / 4);
            }
        }
        // This may reallocate levels and leave src dangling, so src is not used after this point
        // and is fetched again on each pass.
        t.levels.push_back(std::move(dst));
        w = nw;
        h = nh;
    }
    return t;
}

size_t TextureImage::total_bytes() const {
    size_t sum = 0;
    for (const auto& level : levels) sum += level.size();
    return sum;
}

uint32_t texture_row_bytes(const TextureImage& texture, uint32_t level) {
    // Shifting a 32-bit value by 32 or more is undefined, so such levels are taken as one pixel
    // wide.
    uint32_t w = level < 32 ? std::max(1u, texture.width >> level) : 1u;
    // For block formats a row means a row of blocks: width 10 in bc1 needs 3 blocks, 24 bytes.
    uint32_t blocks = std::max(1u, (w + 3) / 4);
    switch (texture.format) {
    case TextureFormat::bc1: return blocks * 8;
    case TextureFormat::bc2:
    case TextureFormat::bc3: return blocks * 16;
    case TextureFormat::rgba8: break;
    }
    return w * 4;
}

// Sorts pixels into three alpha bands and sets at most one of the three flags; a fully opaque
// picture gets none. The bands leave some slack, so 250 still counts as opaque and 5 as clear.
void classify_alpha(const Image& image, TextureImage& flags) {
    // The smaller count keeps the loop inside a pixel buffer shorter than the stated size.
    size_t n = std::min(size_t(image.width) * image.height, image.pixels.size() / 4);
    size_t opaque = 0, clear = 0, partial = 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t a = image.pixels[i * 4 + 3];
        if (a >= 250) ++opaque;
        else if (a <= 5) ++clear;
        else ++partial;
    }
    bool invisible = n > 0 && opaque == 0 && partial == 0;
    // Blending needs more than an eighth of the pixels to be partly transparent: 9 or more out of
    // 64. Fewer, or only clear ones beside opaque ones, make a cutout.
    bool blended = !invisible && partial > n / 8;
    flags.invisible = invisible;
    flags.blended = blended;
    flags.cutout = !invisible && !blended && clear + partial > 0;
}

// [SECTION] Colour keys -----------------------------------------------------------

namespace {

// The bytes promote to int, so differences can be negative before abs. The tolerance is inclusive
// and applies to each channel separately.
inline bool near_key(const uint8_t* p, uint8_t r, uint8_t g, uint8_t b, uint8_t tolerance) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

} // namespace

// Clears matching pixels wherever they are, even inside the subject, and leaves their colour in
// place. clear_key_background instead spares enclosed areas.
void key_to_alpha(Image& image, uint8_t r, uint8_t g, uint8_t b, uint8_t tolerance) {
    for (size_t i = 0; i + 4 <= image.pixels.size(); i += 4)
        if (near_key(&image.pixels[i], r, g, b, tolerance)) image.pixels[i + 3] = 0;
}

void dark_to_alpha(Image& image, uint8_t threshold) {
    for (size_t i = 0; i + 4 <= image.pixels.size(); i += 4) {
        const uint8_t* p = &image.pixels[i];
        if (p[0] <= threshold && p[1] <= threshold && p[2] <= threshold) image.pixels[i + 3] = 0;
    }
}

// Flood-fills from the border, so a key-coloured spot enclosed by other colours stays opaque. The
// picture is left unchanged if it is empty or its buffer is not exactly w * h * 4 bytes.
void clear_key_background(Image& image, uint8_t r, uint8_t g, uint8_t b, uint8_t tolerance) {
    const size_t w = image.width, h = image.height;
    if (w == 0 || h == 0 || image.pixels.size() != w * h * 4) return;
    std::vector<uint8_t> marked(w * h, 0);
    std::vector<size_t> stack;
    auto visit = [&](size_t i) {
        if (!marked[i] && near_key(&image.pixels[i * 4], r, g, b, tolerance)) {
            // Marking on push rather than on pop puts each pixel on the stack at most once, which
            // bounds its size by w * h.
            marked[i] = 1;
            stack.push_back(i);
        }
    };
    for (size_t x = 0; x < w; ++x) {
        visit(x);
        visit((h - 1) * w + x);
    }
    for (size_t y = 0; y < h; ++y) {
        visit(y * w);
        visit(y * w + w - 1);
    }
    while (!stack.empty()) {
        size_t i = stack.back();
        stack.pop_back();
        size_t x = i % w, y = i / w;
        // The x tests stop the fill from stepping off one row's end onto the neighbouring row,
        // since indices run on from row to row.
        if (x > 0) visit(i - 1);
        if (x + 1 < w) visit(i + 1);
        if (y > 0) visit(i - w);
        if (y + 1 < h) visit(i + w);
    }
    // Cleared pixels carry the colour next to them, so filtering at the
    // picture's edge does not bleed the key colour in.
    for (size_t i = 0; i < w * h; ++i) {
        if (!marked[i]) continue;
        size_t x = i % w, y = i / w;
        unsigned sum[3] = {0, 0, 0}, n = 0;
        auto take = [&](size_t j) {
            // Only unmarked neighbours are read and only marked pixels are written, so working in
            // place gives the same result in any order.
            if (marked[j]) return;
            for (int c = 0; c < 3; ++c) sum[c] += image.pixels[j * 4 + c];
            ++n;
        };
        if (x > 0) take(i - 1);
        if (x + 1 < w) take(i + 1);
        if (y > 0) take(i - w);
        if (y + 1 < h) take(i + w);
        uint8_t* p = &image.pixels[i * 4];
        // Neighbours of 200 and 101 average to 150. A cleared pixel with no kept neighbour has n =
        // 0 and becomes black, which also avoids dividing by zero.
        for (int c = 0; c < 3; ++c) p[c] = n ? uint8_t(sum[c] / n) : 0;
        p[3] = 0;
    }
}

} // namespace eng
