// The icon renderer: an icon's routine draws on the icon canvas into a
// recording, and only then are the recorded contours turned, revealed in
// drawing order, filled by the colour mode and emitted through the stroke
// engine and the fills. So one routine serves every size, colour, mode,
// rotation and reveal.
//
// Ids 0..255 are the built-in set, ids from 1024 the registered icons
// (draw/icon_registry.h); whole, unscaled icons go through the vertex cache
// (draw/icon_cache.h). GUI thread only: four process-wide recordings, one
// per nesting level, and the depth counter are unlocked.
// Bad input (no list, a size, scale, opacity or progress not above 0, a
// non-finite place, an unknown id) draws nothing.
#pragma once

#include <imgui.h>

#include "gui/draw/icons/canvas.h"

namespace TlnGui {

// Any value other than these draws as Filled, with colour2 derived as for Duotone.
using IconMode = int;
enum : IconMode { IconModeOutline = 0, IconModeDuotone = 1, IconModeFilled = 2 };

struct IconStyle {
    ImU32 Color = 0;         // 0: the style's text colour
    ImU32 Color2 = 0;        // 0: derived from the mode
    float StrokeWidth = 0.0f; // pixels at scale 1; not above 0: size / 24 x 2
    IconMode Mode = IconModeOutline;
    float Progress = 1.0f;   // the part drawn, in drawing order; not above 0 draws nothing
    float Rotation = 0.0f;   // radians about the centre
    float Scale = 1.0f;      // multiplies size and stroke width
    ImVec2 Offset = ImVec2(0.0f, 0.0f);
    float Opacity = 1.0f;    // clamped to 0..1, multiplies both alphas
};

struct IconColors {
    ImU32 Color = 0;
    ImU32 Color2 = 0;
    IconMode Mode = IconModeOutline;
    float Progress = 1.0f; // 0..1
};

struct IconDrawCall {
    int Id = 0;
    int GlyphKind = -1; // -1 an icon, 0..9 an animated glyph
    float State = 0.0f; // glyphs only
    ImVec2 Centre;
    float Size = 0.0f;        // pixels, scale applied
    float StrokeWidth = 0.0f; // pixels
    float Rotation = 0.0f;
};

void DrawIcon(ImDrawList* list, int id, const ImVec2& pos, const IconStyle& style, float size);
// An animated glyph (the kinds of DrawGlyphShape, draw/icon_set.h) at a
// state 0..1 (clamped), placed and coloured as DrawIcon places an icon. Never
// cached: a state is rarely drawn twice. Nothing for a kind outside 0..9.
void DrawAnimatedGlyph(ImDrawList* list, int kind, const ImVec2& pos, const IconStyle& style, float state,
                       float size);
// Morphs icon `from` into `to` by t (clamped to 0..1, eased by smoothstep
// into e): the outgoing icon shrinks to 0.55, turns 0.9 rad and fades out
// while the incoming one grows from 0.55, turns back from -0.9 rad and fades in.
void DrawIconTransition(ImDrawList* list, int from, int to, const ImVec2& pos, const IconStyle& style, float t,
                        float size);
// DrawIcon in one colour, outlined, whole, unturned.
void AddIcon(ImDrawList* list, int id, const ImVec2& pos, ImU32 colour, float size, float stroke_width);

IconColors ResolveIconColors(const IconStyle& style);
void RenderIcon(ImDrawList* list, const IconDrawCall& call, const IconColors& colors);
// One recorded op in a colour; a stroke drawn on to `fraction` of its
// length, a fill faded to it.
void DrawIconOp(ImDrawList* list, const IconRecording& recording, const IconOp& op, ImU32 colour,
                float fraction);
// Whether `inner` lies within the outline of `outer`'s first contour.
bool IconOpInside(const IconRecording& recording, const IconOp& outer, const IconOp& inner);

} // namespace TlnGui
