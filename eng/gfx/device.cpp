/*
 * Answers questions about renderers and pixel formats without touching the GPU, and hands out the
 * OpenGL ES device. The size estimate for uncompressed formats builds on the row-pitch table, so a
 * change there moves both.
 */
#include "eng/gfx/device.h"

#include <algorithm>

namespace eng {

std::string_view renderer_name(RendererKind kind)
{
    switch (kind) {
    case 1:
        return "DirectX 11";
    case 2:
        return "DirectX 12";
    case 3:
        return "OpenGL ES";
    default:
        return "Automatic";
    }
}

uint32_t bytes_per_pixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::r8:
        return 1;
    case PixelFormat::r16f:
        return 2;
    case PixelFormat::rg16f:
        return 4;
    case PixelFormat::rgba16f:
        return 8;
    default:
        return 4;
    }
}

uint64_t texture_byte_size(const TextureDesc& d)
{
    // Eighths of a byte per pixel, so that BC1's half byte stays exact.
    uint64_t eighths;
    switch (d.format) {
    case PixelFormat::bc1:
        eighths = 4;
        break;
    case PixelFormat::bc2:
    case PixelFormat::bc3:
        eighths = 8;
        break;
    default:
        eighths = uint64_t(bytes_per_pixel(d.format)) * 8;
        break;
    }
    // Each level halves down to 1 texel, and the division by 8 waits until all levels are summed.
    // BC1 at 4 x 4 with 3 levels: 64 + 16 + 4 = 84 eighths, so 10 bytes; blocks are not rounded
    // up.
    uint64_t w = uint64_t(std::max(d.width, 1)), h = uint64_t(std::max(d.height, 1));
    uint64_t sum = 0;
    for (int level = 0; level < std::max(d.levels, 1); ++level) {
        sum += w * h * eighths;
        w = std::max<uint64_t>(w / 2, 1);
        h = std::max<uint64_t>(h / 2, 1);
    }
    uint64_t layers = d.kind == texture_cube ? 6 : uint64_t(std::max(d.layers, 1));
    return sum / 8 * layers * uint64_t(std::max(d.samples, 1));
}

std::unique_ptr<Device> create_device()
{
    return make_device_gles();
}

} // namespace eng
