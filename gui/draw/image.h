// The GUI layer's in-memory RGBA image: what the software rasteriser draws
// into and what the PNG encoder writes. A pixel is the GUI library's packed
// colour (red in the low byte, so its bytes read R, G, B, A in memory) with
// straight alpha; rows are top first, stored back to back.
//
// Plain data on the caller's side: any thread may work on an image it owns.
// The pixels live in the library's growable vector (its allocator, its 1.5x
// growth); copying an image copies them, the destructor frees them.
#pragma once

#include <imgui.h>

namespace TlnGui {

struct TlnImage {
    int Width = 0;  // 0 for an empty image
    int Height = 0;
    ImVector<ImU32> Pixels; // Width x Height

    // Takes the size and writes `fill` into every pixel. A negative side,
    // or a pixel count (or its byte count) past a signed 32-bit count,
    // leaves an empty image.
    void Resize(int width, int height, ImU32 fill);
    // Copies the rectangle (x, y, w, h), clipped to this image, into
    // `destination`; nothing left gives a 0 x 0 destination.
    void Crop(int x, int y, int w, int h, TlnImage& destination) const;
};

} // namespace TlnGui
