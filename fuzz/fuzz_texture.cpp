// The texture loaders as a whole over arbitrary bytes: load_texture_image
// (DDS, PNG, JPEG, BMP, the strict TGA reader, then decode_image) and
// load_texture_levels with and without keeping compressed levels. What they
// accept keeps to the size limit and holds exactly the bytes its size and
// format need; a refusal says why and leaves the texture alone.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "eng/image.h"
#include "eng/texture_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Image image;
    std::string error;
    if (eng::load_texture_image(data, size, image, &error)) {
        if (!eng::image_size_allowed(image.width, image.height, nullptr)) abort();
        if (image.pixels.size() != size_t(image.width) * image.height * 4) abort();
    } else if (error.empty()) {
        abort();
    }
    for (bool keep : {true, false}) {
        eng::TextureImage t;
        t.width = 12345;
        error.clear();
        if (!eng::load_texture_levels(data, size, t, keep, &error)) {
            if (error.empty() || t.width != 12345 || !t.levels.empty()) abort();
            continue;
        }
        if (!eng::image_size_allowed(t.width, t.height, nullptr)) abort();
        if (t.levels.empty() || t.cutout + t.blended + t.invisible > 1) abort();
        if (!keep && t.format != eng::TextureFormat::rgba8) abort();
        for (uint32_t i = 0; i < t.levels.size(); ++i) {
            uint32_t h = std::max(1u, t.height >> i);
            uint32_t rows = t.format == eng::TextureFormat::rgba8 ? h : (h + 3) / 4;
            if (t.levels[i].size() != size_t(eng::texture_row_bytes(t, i)) * rows) abort();
        }
    }
    return 0;
}
