// Soft shadows without a blur pass: a stack of concentric outlines (rings)
// around the shape, each ring one colour, joined into one mesh so that the
// colours blend between rings; ring alphas follow the edge of a Gaussian
// blur (the complementary error function). The rounded-rectangle outline
// and the ring mesh serve the clip layers and the gradient fills too.
//
// The ring count follows the effects quality (full, reduced, minimal). GUI
// thread only: each operation keeps its own scratch outline.
#pragma once

#include <imgui.h>

namespace TlnGui {

struct ShadowStyle {
    ImU32 Color = 0;              // alpha 0 draws nothing
    float Blur = 0.0f;            // radius in pixels; negative counts as 0
    ImVec2 Offset = ImVec2(0, 0); // added to the shape's position
    float Spread = 0.0f;          // grows the shape on every side first
    unsigned char Hollow = 0;     // 1: rings only outside the outline
};

// Segments for `arc` radians of a circle of radius `radius` at a quarter-
// pixel chord tolerance, within lo..hi; `floor` for a radius of 0.25 or less.
int EffectArcSegments(float radius, float arc, int floor, int lo, int hi);

// Appends a closed, clockwise (on screen) outline of 4 (segments + 1) points
// from the left end of the top-left corner: the rectangle grown by `offset`
// with corner radius radius + offset, at least min_radius, at most half the
// shorter side.
void BuildRoundedRectOutline(int segments, ImVector<ImVec2>* out, ImVec2 min, ImVec2 max, float radius,
                             float offset, float min_radius);
// Rings consecutive outlines of per_ring points, ring r in colours[r]; ring 0
// filled as a fan when fill_inner.
void AddRingMesh(ImDrawList* list, const ImVector<ImVec2>* points, int rings, int per_ring, const ImU32* colours,
                 bool fill_inner);

void DrawShadowRect(ImDrawList* list, const ImVec2& min, const ImVec2& max, const ShadowStyle& style,
                    float rounding);
void DrawShadowCircle(ImDrawList* list, const ImVec2& centre, const ShadowStyle& style, float radius);
void DrawBoxShadow(ImDrawList* list, const ImVec2& min, const ImVec2& max, ImU32 colour, float rounding,
                   float blur);
// A shadow `size` pixels deep inside the rectangle's edge, shifted by
// `direction`; none at minimal quality.
void DrawInnerShadow(ImDrawList* list, const ImVec2& min, const ImVec2& max, ImU32 colour,
                     const ImVec2& direction, float rounding, float size);

} // namespace TlnGui
