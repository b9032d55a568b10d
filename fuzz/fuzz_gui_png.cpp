// The GUI layer's own PNG reader over arbitrary bytes: chunks, header
// checks, its inflate and the row filters, behind the engine's size limits.
// A refusal leaves the picture as it was; a picture it accepts holds exactly
// width x height pixels, and encodes with the layer's writer to a file that
// reads back to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "eng/image.h"
#include "gui/draw/image.h"
#include "gui/draw/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24)) return 0;
    TlnGui::TlnImage image;
    image.Resize(2, 1, 0xDEADBEEFu);
    if (!TlnGui::DecodePng(data, int(size), image)) {
        if (image.Width != 2 || image.Height != 1 || image.Pixels.Size != 2 || image.Pixels[0] != 0xDEADBEEFu ||
            image.Pixels[1] != 0xDEADBEEFu)
            abort();
        return 0;
    }
    if (image.Width < 1 || image.Height < 1) abort();
    if (!eng::image_size_allowed(uint64_t(image.Width), uint64_t(image.Height), nullptr)) abort();
    if (image.Pixels.Size != image.Width * image.Height) abort();
    ImVector<unsigned char> png;
    if (!TlnGui::EncodePng(image, png)) abort();
    TlnGui::TlnImage again;
    if (!TlnGui::DecodePng(png.Data, png.Size, again)) abort();
    if (again.Width != image.Width || again.Height != image.Height ||
        std::memcmp(again.Pixels.Data, image.Pixels.Data, size_t(image.Pixels.Size) * 4) != 0)
        abort();
    return 0;
}
