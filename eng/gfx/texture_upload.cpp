/*
 * Hands an image's levels to a device as one 2D texture, refusing images with no width, height or
 * levels. BC formats keep their kind, and every other format goes up as rgba8.
 */
#include "eng/gfx/texture_upload.h"

#include <vector>

namespace eng {

namespace {

PixelFormat device_format(TextureFormat format)
{
    switch (format) {
    case TextureFormat::bc1: return PixelFormat::bc1;
    case TextureFormat::bc2: return PixelFormat::bc2;
    case TextureFormat::bc3: return PixelFormat::bc3;
    default: return PixelFormat::rgba8;
    }
}

} // namespace

std::shared_ptr<Texture> create_texture(Device& device, const TextureImage& image)
{
    if (image.width == 0 || image.height == 0 || image.levels.empty()) return nullptr;
    TextureDesc desc;
    desc.kind = texture_2d;
    desc.format = device_format(image.format);
    desc.width = static_cast<int32_t>(image.width);
    desc.height = static_cast<int32_t>(image.height);
    desc.levels = static_cast<int32_t>(image.levels.size());
    // Entries point into the image's own level storage, so the image must stay unchanged until the
    // device call returns.
    std::vector<SubresourceData> data(image.levels.size());
    for (uint32_t level = 0; level < image.levels.size(); ++level)
        data[level] = {image.levels[level].data(), texture_row_bytes(image, level)};
    return device.create_texture(desc, data.data(), static_cast<uint32_t>(data.size()));
}

} // namespace eng
