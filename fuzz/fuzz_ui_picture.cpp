// A UI picture as a pack could serve it: arbitrary bytes decoded, given the
// background rule of the name the first byte picks (weapon icon bitmap,
// other bitmap, other picture) and cropped to the size the next two bytes
// pick. What comes out holds exactly width x height pixels, and is the crop
// itself whenever it is at least as large as the crop asked for (a picture
// that size was cut to it).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ui/kit/images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    static const char* const names[3] = {"inf/weapon/w_m4a1.bmp", "inf/ring.bmp", "cv_m_toy.jpg"};
    const char* name = names[data[0] % 3];
    int crop_w = data[1] % 33, crop_h = data[2] % 33;
    std::vector<uint8_t> bytes(data + 3, data + size);
    eng::Image out;
    if (!tln::ui::prepare_picture(bytes.data(), bytes.size(), name, crop_w, crop_h, out)) return 0;
    if (out.pixels.size() != size_t(out.width) * out.height * 4) abort();
    const uint32_t w = uint32_t(crop_w), h = uint32_t(crop_h);
    if (w > 0 && h > 0 && out.width >= w && out.height >= h && (out.width != w || out.height != h))
        abort();
    return 0;
}
