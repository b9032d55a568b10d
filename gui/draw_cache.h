// Helpers that change how content is submitted or drawn:
// - the draw cache records what a region drew and, on later frames, replays
//   the recorded vertices instead of running the region's code, while its
//   place, clip, draw list, style and fonts stay the same, it was used on
//   the frame before, and the mouse has been off it for 30 frames (so hover
//   effects stay live); a draw callback inside keeps it from replaying;
// - lazy regions skip content lying more than half a view outside the clip
//   rectangle and stand in with the size measured when it was last drawn;
// - animated-height regions ease their height toward the content's measured
//   height, clipping the content meanwhile;
// - glyph preloading bakes a text's or a range's glyphs before they show;
// - screenshots of one window (with its child windows, cropped to what they
//   drew) or of the whole frame, rasterised in software from the frame's
//   draw data and written as PNG files.
//
// GUI thread only; the registry and the stacks are process-wide, unlocked,
// and bound to the GUI context current at the first call: another context
// drops every region. Measured sizes live in the window's state storage.
#pragma once

#include <imgui.h>

namespace TlnGui {

// [SECTION] Draw cache

// False: the region was replayed; submit nothing and do not call the end.
// True: submit the content, then call EndDrawCache. `force` re-records.
bool BeginDrawCache(const char* label, bool force = false);
void EndDrawCache();
void ClearDrawCache();
// Either pointer may be null; replays are 0 before the frame's first region.
void GetDrawCacheStats(int* region_count, int* replays_this_frame);

// [SECTION] Lazy and animated-height regions

// False: skipped (submit nothing, do not call the end). An estimate <= 0
// stands for the frame height until the region was measured.
bool BeginLazy(const char* label, float estimated_height);
void EndLazy();
// Always paired with the end around the content; seconds, scaled by the
// motion settings.
void BeginAnimatedHeight(const char* label, float duration);
void EndAnimatedHeight();

// [SECTION] Glyph preloading

// The number of glyphs added to the font's baked set at the size; a null
// font is the current font (0 without one), a size <= 0 the current size.
// Only code points 32..0xFFFF are baked.
int PreloadGlyphs(const char* text, ImFont* font, float size);
int PreloadGlyphRange(unsigned int first, unsigned int last, ImFont* font, float size);

// [SECTION] Screenshots (after the frame was rendered)

// True when a file was written: the named window and its child windows over
// the clear colour, cropped to the box of everything they drew visibly.
bool SaveWindowScreenshot(const char* window_name, const char* path, ImU32 clear_colour);
bool SaveFrameScreenshot(const char* path, ImU32 clear_colour);

} // namespace TlnGui
