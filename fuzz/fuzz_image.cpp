// decode_image over arbitrary bytes: the reader choice, the TGA reader and
// stb's PNG, JPEG and BMP readers behind the size limit. A picture it accepts
// holds exactly width x height RGBA pixels within the limit; a refusal says
// why. What it accepts encodes to a PNG that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "eng/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Image image;
    std::string error;
    if (!eng::decode_image(data, size, image, &error)) {
        if (error.empty()) abort();
        return 0;
    }
    if (image.width == 0 || image.height == 0) abort();
    if (!eng::image_size_allowed(image.width, image.height, nullptr)) abort();
    if (image.pixels.size() != size_t(image.width) * image.height * 4) abort();
    // Round trips only for small pictures, to keep each run quick.
    if (uint64_t(image.width) * image.height <= 64 * 64) {
        std::vector<uint8_t> png = eng::encode_png(image);
        eng::Image again;
        if (png.empty() || !eng::decode_image(png.data(), png.size(), again, &error)) abort();
        if (again.width != image.width || again.height != image.height || again.pixels != image.pixels) abort();
    }
    return 0;
}
