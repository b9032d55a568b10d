// Both TGA readers over arbitrary bytes. A picture they accept must hold
// exactly width x height RGBA pixels.
#include <cstdint>
#include <cstdlib>

#include "eng/image.h"
#include "eng/texture_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::TgaImage strict = eng::read_tga(data, size);
    if (strict.ok) {
        if (strict.pixels.size() != size_t(strict.width) * strict.height * 4) abort();
        if (strict.min_alpha > strict.max_alpha) abort();
    } else if (!strict.pixels.empty()) {
        abort();
    }
    eng::Image lenient;
    std::string error;
    if (eng::decode_tga(data, size, lenient, &error)) {
        if (lenient.pixels.size() != size_t(lenient.width) * lenient.height * 4) abort();
        // The lenient reader accepts everything the strict one does, with the
        // same size.
    } else if (strict.ok || error.empty()) {
        abort();
    }
    if (strict.ok && (lenient.width != strict.width || lenient.height != strict.height)) abort();
    return 0;
}
