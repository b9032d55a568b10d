// Scope art preparation over arbitrary picture bytes (a server's pack may
// carry the weapon and its scope picture): the first byte picks whether the
// name marks a dot sight, the rest is the picture. No crash, a lens within
// the picture, flags clear and a 1 x 1 lens on failure, a mask whose alpha
// follows the rule wherever the decoded picture was fully opaque.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/world/hud/scope.h"
#include "eng/image.h"
#include "eng/texture_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string name = data[0] & 1 ? "dot_fuzz.tga" : "scope_fuzz.tga";
    ++data, --size;
    tln::ScopeArt art;
    eng::Image pixels;
    const bool ok = tln::prepare_scope_art(data, size, name, pixels, art);
    if (!ok) {
        if (art.edge || art.dot || art.lens_width != 1 || art.lens_height != 1 || !pixels.pixels.empty()) abort();
        return 0;
    }
    if (pixels.width == 0 || pixels.height == 0 || pixels.width > eng::max_image_side ||
        pixels.height > eng::max_image_side)
        abort();
    if (pixels.pixels.size() != size_t(pixels.width) * pixels.height * 4) abort();
    if (!(art.lens_width > 0 && art.lens_width <= 1 && art.lens_height > 0 && art.lens_height <= 1)) abort();
    if (art.dot != (name[0] == 'd')) abort();
    const float k = tln::scope_scale(art.lens_width);
    if (!(k >= 1 && k <= tln::scope_lens_cover / 0.05f + 1e-3f)) abort();

    // The same bytes decoded again: where every pixel was opaque, the mask
    // is black with alpha 255 - (3 R + 6 G + B) / 10; otherwise unchanged.
    eng::Image plain;
    if (!eng::load_texture_image(data, size, plain, nullptr) || plain.pixels.size() != pixels.pixels.size()) abort();
    bool opaque = true;
    for (size_t i = 3; i < plain.pixels.size() && opaque; i += 4) opaque = plain.pixels[i] >= 250;
    for (size_t i = 0; i < plain.pixels.size(); i += 4) {
        const uint8_t* a = &plain.pixels[i];
        const uint8_t* b = &pixels.pixels[i];
        if (opaque) {
            if (b[0] | b[1] | b[2]) abort();
            if (b[3] != 255 - (3 * a[0] + 6 * a[1] + a[2]) / 10) abort();
        } else if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2] || a[3] != b[3]) {
            abort();
        }
    }
    return 0;
}
