/*
 * Sizes and crops the pixel image, checking sizes in 64 bits before any pixel is touched.
 */
#include "gui/draw/image.h"

#include <cstdint>
#include <cstring>

namespace TlnGui {

void TlnImage::Resize(int width, int height, ImU32 fill)
{
    // Widened before multiplying, since the product could overflow an int. A square of 23170 still
    // fits the byte limit, 23171 does not.
    const int64_t count = int64_t(width) * int64_t(height);
    if (width <= 0 || height <= 0 || count * 4 > INT32_MAX) {
        Width = 0;
        Height = 0;
        Pixels.resize(0);
        return;
    }
    Width = width;
    Height = height;
    Pixels.resize(int(count));
    for (ImU32& p : Pixels) p = fill;
}

void TlnImage::Crop(int x, int y, int w, int h, TlnImage& destination) const
{
    // A negative origin cuts that part off the size: x = -5 with w = 20 leaves 15 columns from 0,
    // then at most Width.
    const int64_t w1 = int64_t(w) + (x < 0 ? x : 0);
    const int64_t h1 = int64_t(h) + (y < 0 ? y : 0);
    const int x0 = x > 0 ? x : 0;
    const int y0 = y > 0 ? y : 0;
    const int64_t width = int64_t(x0) + w1 <= Width ? w1 : int64_t(Width) - x0;
    const int64_t height = int64_t(y0) + h1 <= Height ? h1 : int64_t(Height) - y0;
    // Built aside, so cropping an image into itself reads the old pixels.
    TlnImage out;
    if (width > 0 && height > 0) {
        out.Resize(int(width), int(height), 0);
        for (int r = 0; r < out.Height; ++r)
            std::memcpy(out.Pixels.Data + size_t(r) * size_t(out.Width),
                        Pixels.Data + size_t(y0 + r) * size_t(Width) + size_t(x0),
                        size_t(out.Width) * sizeof(ImU32));
    }
    destination.Width = out.Width;
    destination.Height = out.Height;
    // The destination's old pixels move into out and are freed with it.
    destination.Pixels.swap(out.Pixels);
}

} // namespace TlnGui
