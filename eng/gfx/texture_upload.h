// A texture image (eng/texture_image.h) made into a device texture: its
// pixel format, size and every mip level with its row pitch. The one
// routine the renderer and the UI kit upload decoded pictures through.
// Main thread (the device's).
#pragma once

#include <memory>

#include "eng/gfx/device.h"
#include "eng/texture_image.h"

namespace eng {

// Empty for an image of no pixels or no levels, or when the device
// refuses it (the device logs why).
std::shared_ptr<Texture> create_texture(Device& device, const TextureImage& image);

} // namespace eng
