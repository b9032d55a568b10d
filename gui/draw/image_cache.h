// Pictures by path for immediate-mode GUI code: GetImage is called every
// frame with the same path and returns at once. The first request makes a
// cache entry and loads the PNG file (draw/png.h): on a worker when the GUI
// worker pool runs (draw/workers.h), the texture then made on the main
// thread by a completion; inline without a pool. The renderer backend
// creates the texture at its next texture update, so a picture is Ready the
// frame after. Entries not requested for about ten seconds of frames are
// evicted at a trim every 64th frame; their textures are retired and freed
// once the backend has destroyed them. A change of GUI context empties the
// cache.
//
// Main thread only, inside a GUI frame, except the work function of Async.
// The key is the path's 32-bit FNV-1a hash: two paths of one hash share the
// first one's entry.
#pragma once

#include <imgui.h>

#include <functional>

#include "gui/draw/image.h"

namespace TlnGui {

struct ImageHandle {
    ImTextureRef Texture;      // empty until the picture became a texture
    ImVec2 Size = ImVec2(0, 0); // the texture's pixels
    bool Ready = false;        // the backend has created the texture
    bool Failed = false;       // no path, or the file did not load
};

ImageHandle GetImage(const char* path);
// Draws the picture at `size`, an axis of 0 or less following the other by
// the picture's aspect (both: its natural size; no picture: 4 font sizes),
// or a shimmering skeleton while it is not ready. Returns Ready.
bool Image(const char* path, const ImVec2& size = ImVec2(0, 0), float rounding = 0.0f);

// Runs `work` on a worker and `done` with its result on the main thread, in
// the completion drain. Needs a running pool. `done` may keep the picture
// by swapping its pixels out.
void Async(std::function<TlnImage()> work, std::function<void(TlnImage&)> done);
// The decoded file, or an empty picture when it does not load. Any thread.
TlnImage LoadImageFile(const char* path);

// Frees retired textures the backend has destroyed; every 64th frame
// evicts the entries not requested for longer than 10 x the frame rate
// frames (600 at 1 fps or less). At most once a frame.
void TrimImageCache();
// Retires every entry's texture and empties the cache.
void ClearImageCache();
// Entries of the current context's cache, after a trim; 0 when the cache
// belongs to another context.
int ImageCacheSize();

} // namespace TlnGui
