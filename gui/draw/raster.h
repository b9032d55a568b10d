// The software rasteriser: draws the GUI library's draw data into a
// TlnImage on the processor, without the graphics device. Triangle by
// triangle, in order, with per-vertex colours, bilinear texture samples
// (clamped to the edge) from the font atlas's pixels or from images the
// caller's lookup hands over, the commands' clip rectangles and
// straight-alpha blending. Edges are sharp and follow a top-left style
// ownership rule, so triangles sharing an edge cover each pixel once; soft
// edges come from the draw lists' own fringe vertices. The same triangles
// also go into 8-bit coverage masks (the icon font's glyphs), and two
// images can be compared pixel by pixel.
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

// The list's triangles from index `first_index` on, three indices at a time
// straight into its vertex buffer (commands, clip rectangles and textures
// are not looked at), into an 8-bit coverage mask of `width` x `height`
// with rows `stride` bytes apart. Each triangle adds its alpha over what
// the mask holds. Nothing for a null list or buffer.
void RasterizeTrianglesToAlpha(const ImDrawList* list, int first_index, unsigned char* alpha, int width, int height,
                               int stride, float scale, ImVec2 origin);

// The fraction of pixels whose largest channel difference is above
// `threshold`, and the largest difference found; images of different or
// empty sizes differ wholly (1 and 255).
float CompareImages(const TlnImage& a, const TlnImage& b, int threshold, int* largest_difference = nullptr);

} // namespace TlnGui
