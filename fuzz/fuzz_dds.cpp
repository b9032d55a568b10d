// The DDS reader, the block decoder and the texture loaders over arbitrary
// bytes. The loaders get the input with the "DDS " magic forced on, so they
// stay in the engine's own DDS path.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "eng/texture_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::DdsInfo info = eng::read_dds(data, size);
    if (info.ok) {
        if (info.levels.empty() || info.levels.size() > 16) abort();
        for (const eng::DdsLevel& l : info.levels)
            if (l.offset > size || l.size > size - l.offset) abort();
    }
    if (size < 4) return 0;
    std::vector<uint8_t> dds(data, data + size);
    std::memcpy(dds.data(), "DDS ", 4);
    eng::Image image;
    std::string error;
    if (eng::load_texture_image(dds.data(), dds.size(), image, &error)) {
        if (image.pixels.size() != size_t(image.width) * image.height * 4) abort();
    } else if (error.empty()) {
        abort();
    }
    for (bool keep : {true, false}) {
        eng::TextureImage t;
        if (!eng::load_texture_levels(dds.data(), dds.size(), t, keep, &error)) continue;
        if (t.levels.empty() || t.cutout + t.blended + t.invisible > 1) abort();
        for (uint32_t i = 0; i < t.levels.size(); ++i) {
            uint32_t h = std::max(1u, t.height >> i);
            uint32_t rows = t.format == eng::TextureFormat::rgba8 ? h : (h + 3) / 4;
            if (t.levels[i].size() != size_t(eng::texture_row_bytes(t, i)) * rows) abort();
        }
    }
    // The block decoder on the raw bytes, with a size from the first bytes.
    uint32_t w = data[0] % 64, h = data[1] % 64;
    int kind = data[2] % 4;
    eng::Image blocks;
    if (eng::decode_bc(data, size, w, h, kind, blocks) && blocks.pixels.size() != size_t(w) * h * 4) abort();
    eng::bc1_has_alpha(data, size);
    return 0;
}
