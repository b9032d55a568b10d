// The software rasteriser: draws the GUI library's draw data into a
// TlnImage on the processor, without the graphics device. Triangle by
// triangle, in order, with per-vertex colours, bilinear texture samples
// (clamped to the edge) from the font atlas's pixels or from images the
// caller's lookup hands over, the commands' clip rectangles and
// straight-alpha blending. Edges are sharp and follow a top-left style
// ownership rule, so triangles sharing an edge cover each pixel once; soft
// edges come from the draw lists' own fringe vertices.
//
// No state between calls and no allocation while drawing; any thread may
// draw data it owns. RasterizeDrawData reads the GUI frame's draw data and
// so belongs to the GUI thread, after the frame was rendered.
#pragma once

#include <imgui.h>

#include "gui/draw/image.h"

namespace TlnGui {

// The image to sample for a command whose texture the library does not
// hold itself (an ImGui::Image of the caller's), or null to draw it
// untextured.
using RasterTextureLookup = const TlnImage* (*)(ImTextureID texture, void* user_data);

struct RasterizeOptions {
    ImU32 ClearColor = 0;
    bool Clear = false; // clear the image before drawing
    RasterTextureLookup TextureLookup = nullptr;
    void* UserData = nullptr;
};

// The current frame's draw data into `image`; false (the image untouched)
// when there is none or it is not valid.
bool RasterizeDrawData(TlnImage& image, const RasterizeOptions& options);
// A whole draw data (null: nothing): the image takes the display size times
// the framebuffer scale, cleared to the clear colour when Clear is set or
// the size changes, and every list is drawn over it in order.
void RasterizeDrawDataInto(const ImDrawData* data, TlnImage& image, const RasterizeOptions& options);
// One list into an image whose size is already set (never resized); pixel
// (0, 0) sits at `origin` in display coordinates, which are multiplied by
// `scale`. Nothing for a null list or an image without pixels.
void RasterizeDrawList(const ImDrawList* list, TlnImage& image, ImVec2 origin, const RasterizeOptions& options,
                       float scale);

} // namespace TlnGui
