/*
 * Builds soft shadows as meshes of nested outlines whose alpha falls from ring to ring, leaving
 * the blending between rings to vertex colour interpolation. Each draw function rejects unusable
 * input, picks a point count from the largest radius, appends its outlines to a scratch vector and
 * gives the vector to AddRingMesh with one colour per ring. All outlines of one shadow must have
 * the same number of points, since the mesh joins point k of one ring to point k of the next. The
 * scratch vectors are function-local statics, emptied at the start of each use and keeping their
 * memory between calls.
 */
#include "gui/draw/shadow.h"

#include <algorithm>
#include <cmath>

#include "gui/frame_pacing.h"

namespace TlnGui {

namespace {

constexpr float pi = 3.14159265358979f;

bool finite(ImVec2 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// alpha must be 0..255 already; a larger value would be shifted out of its byte.
ImU32 with_alpha(ImU32 colour, ImU32 alpha)
{
    return (colour & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
}

// Rounds to the nearest whole alpha; zero, negative and NaN all give 0.
ImU32 rounded_alpha(float a)
{
    if (!(a > 0.0f)) return 0;
    ImU32 r = ImU32(a + 0.5f);
    return r > 255u ? 255u : r;
}

// The colour of ring i of m at `offset` px from the outline: the edge of a
// Gaussian blur of radius `blur`, faded out completely at the last ring.
ImU32 blurred_ring_colour(ImU32 colour, int i, int m, float offset, float blur)
{
    // At offset = blur the curve still leaves about 2% of the alpha (6 of 255), which would show
    // as a hard rim, so the last ring is set to 0.
    if (i == m) return with_alpha(colour, 0);
    // The Gaussian's deviation is taken as half the blur, and the factor is the square root of 2
    // that the error function expects. On the outline (offset 0) this gives half the colour's
    // alpha; for an alpha of 255 at offset -blur it gives 249.
    float sigma = std::max(0.5f, blur * 0.5f) * 1.4142135f;
    float alpha = float(colour >> IM_COL32_A_SHIFT);
    return with_alpha(colour, rounded_alpha(alpha * 0.5f * std::erfc(offset / sigma)));
}

// Returns the number of gaps between rings, so callers build one outline more. The largest value,
// 12, is what the 13-entry colour arrays are sized for, and raising it means enlarging them.
int ring_count()
{
    int q = GetEffectsQuality();
    return q >= 2 ? 3 : q == 1 ? 6 : 12;
}

} // namespace

int EffectArcSegments(float radius, float arc, int floor, int lo, int hi)
{
    if (!(radius > 0.25f)) return floor;
    // The angle whose chord strays 0.25 pixel from the circle. For a radius of 10 it is about
    // 0.448, so a quarter turn (1.571) needs 3.5 segments, rounded up to 4. The lower bound avoids
    // a division by zero when a huge radius makes acos return 0.
    float step = std::max(2.0f * std::acos(1.0f - 0.25f / radius), 0.001f);
    float n = std::ceil(arc / step);
    // Negated so that a NaN count also ends at lo.
    if (!(n >= float(lo))) return lo;
    if (n >= float(hi)) return hi;
    return int(n);
}

void BuildRoundedRectOutline(int segments, ImVector<ImVec2>* out, ImVec2 min, ImVec2 max, float radius,
                             float offset, float min_radius)
{
    if (!out || segments < 1) return;
    ImVec2 a(min.x - offset, min.y - offset), b(max.x + offset, max.y + offset);
    // When a negative offset shrinks the box past nothing, the side collapses to its middle
    // instead of turning inside out. The point count does not change, so the ring can still be
    // joined to its neighbours.
    if (a.x > b.x) a.x = b.x = (a.x + b.x) * 0.5f;
    if (b.y < a.y) a.y = b.y = (a.y + b.y) * 0.5f;
    float r = std::max(0.0f, radius + offset);
    // The cap at half the shorter side comes last and overrides min_radius, as otherwise the
    // corner arcs would overlap.
    r = std::max(r, min_radius);
    r = std::min(r, 0.5f * std::min(b.x - a.x, b.y - a.y));
    const ImVec2 centres[4] = {{a.x + r, a.y + r}, {b.x - r, a.y + r}, {b.x - r, b.y - r}, {a.x + r, b.y - r}};
    // Start angles for top-left, top-right, bottom-right and bottom-left. Each arc turns a quarter
    // with y pointing down, and the straight sides arise from joining the end of one arc to the
    // start of the next.
    const float starts[4] = {pi, 1.5f * pi, 0.0f, 0.5f * pi};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k <= segments; ++k) {
            float angle = starts[c] + float(k) * (pi * 0.5f) / float(segments);
            out->push_back(ImVec2(centres[c].x + r * std::cos(angle), centres[c].y + r * std::sin(angle)));
        }
}

void AddRingMesh(ImDrawList* list, const ImVector<ImVec2>* points, int rings, int per_ring, const ImU32* colours,
                 bool fill_inner)
{
    if (!list || !points || !colours || rings < 1 || per_ring < 1) return;
    if (points->Size < rings * per_ring) return;
    const bool fan = fill_inner && per_ring >= 3;
    // The reserved counts must match exactly what is written below: six indices per point for each
    // gap between rings, and three for each fan triangle.
    list->PrimReserve(per_ring * (rings - 1) * 6 + (fan ? (per_ring - 2) * 3 : 0), rings * per_ring);
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    // Read after PrimReserve, which can start a new vertex offset and reset this index when 16-bit
    // indices run out.
    const unsigned base = list->_VtxCurrentIdx;
    ImDrawVert* v = list->_VtxWritePtr;
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < per_ring; ++k) *v++ = {(*points)[r * per_ring + k], uv, colours[r]};
    list->_VtxWritePtr = v;
    list->_VtxCurrentIdx += unsigned(rings * per_ring);
    ImDrawIdx* idx = list->_IdxWritePtr;
    if (fan)
        for (int k = 2; k < per_ring; ++k) {
            *idx++ = ImDrawIdx(base);
            *idx++ = ImDrawIdx(base + unsigned(k - 1));
            *idx++ = ImDrawIdx(base + unsigned(k));
        }
    for (int j = 1; j < rings; ++j) {
        unsigned in = base + unsigned((j - 1) * per_ring), out = base + unsigned(j * per_ring);
        for (int k = 0; k < per_ring; ++k) {
            // Wraps the last point to the first, closing the band round the shape.
            unsigned k1 = unsigned((k + 1) % per_ring);
            *idx++ = ImDrawIdx(in + unsigned(k));
            *idx++ = ImDrawIdx(in + k1);
            *idx++ = ImDrawIdx(out + k1);
            *idx++ = ImDrawIdx(in + unsigned(k));
            *idx++ = ImDrawIdx(out + k1);
            *idx++ = ImDrawIdx(out + unsigned(k));
        }
    }
    list->_IdxWritePtr = idx;
}

void DrawShadowRect(ImDrawList* list, const ImVec2& min, const ImVec2& max, const ShadowStyle& style,
                    float rounding)
{
    if (!list || (style.Color & IM_COL32_A_MASK) == 0) return;
    if (!finite(min) || !finite(max) || !finite(style.Offset) || !std::isfinite(style.Spread)) return;
    if (!std::isfinite(rounding)) rounding = 0.0f;
    const float spread = style.Spread;
    ImVec2 lo(min.x - spread + style.Offset.x, min.y - spread + style.Offset.y);
    ImVec2 hi(max.x + spread + style.Offset.x, max.y + spread + style.Offset.y);
    float blur = std::isfinite(style.Blur) ? std::max(0.0f, style.Blur) : 0.0f;
    float r = std::max(0.0f, rounding + spread);
    // Too little blur for rings to show, so a plain filled shape is drawn, even when Hollow is
    // set.
    if (blur < 0.5f) {
        list->AddRectFilled(lo, hi, style.Color, r);
        return;
    }
    // Sized for r + blur, the outermost and so the largest arc, and used for every ring.
    int n = EffectArcSegments(r + blur, pi * 0.5f, 1, 1, 128);
    // Each outline is built with n + 1 segments per corner and so has 4 * (n + 2) points, which is
    // this number; the two must change together.
    int per_ring = 4 * n + 8;
    int m = ring_count();
    // A filled shadow starts its rings a full blur inside the outline and fills the middle as a
    // fan; a hollow one starts on the outline and leaves the middle empty.
    float h = style.Hollow ? 0.0f : -blur;
    float span = blur - h;
    static ImVector<ImVec2> points;
    ImU32 colours[13];
    points.resize(0);
    for (int i = 0; i <= m; ++i) {
        float offset = h + float(i) * span / float(m);
        // The minimum radius of 0.45 * blur rounds even a square box's rings, as a blur would.
        BuildRoundedRectOutline(n + 1, &points, lo, hi, r, offset, 0.45f * blur);
        colours[i] = blurred_ring_colour(style.Color, i, m, offset, blur);
    }
    AddRingMesh(list, &points, m + 1, per_ring, colours, !style.Hollow);
}

void DrawShadowCircle(ImDrawList* list, const ImVec2& centre, const ShadowStyle& style, float radius)
{
    if (!list || (style.Color & IM_COL32_A_MASK) == 0) return;
    if (!finite(centre) || !finite(style.Offset) || !std::isfinite(radius) || !std::isfinite(style.Spread)) return;
    ImVec2 c(centre.x + style.Offset.x, centre.y + style.Offset.y);
    float r = radius + style.Spread;
    float blur = std::isfinite(style.Blur) ? std::max(0.0f, style.Blur) : 0.0f;
    if (blur < 0.5f) {
        list->AddCircleFilled(c, r, style.Color, 0);
        return;
    }
    int n = EffectArcSegments(r + blur, 2.0f * pi, 24, 24, 128);
    int m = ring_count();
    // The inner ring goes no deeper than the centre, where its points all meet.
    float h = style.Hollow ? 0.0f : -std::min(blur, r);
    float span = blur - h;
    static ImVector<ImVec2> points;
    ImU32 colours[13];
    points.resize(0);
    for (int i = 0; i <= m; ++i) {
        float offset = h + float(i) * span / float(m);
        float ring = std::max(0.0f, r + offset);
        for (int k = 0; k < n; ++k) {
            float a = 2.0f * pi * float(k) / float(n);
            points.push_back(ImVec2(c.x + ring * std::cos(a), c.y + ring * std::sin(a)));
        }
        colours[i] = blurred_ring_colour(style.Color, i, m, offset, blur);
    }
    AddRingMesh(list, &points, m + 1, n, colours, !style.Hollow);
}

void DrawBoxShadow(ImDrawList* list, const ImVec2& min, const ImVec2& max, ImU32 colour, float rounding,
                   float blur)
{
    ShadowStyle style;
    style.Color = colour;
    style.Blur = blur;
    style.Hollow = 1;
    DrawShadowRect(list, min, max, style, rounding);
}

void DrawInnerShadow(ImDrawList* list, const ImVec2& min, const ImVec2& max, ImU32 colour,
                     const ImVec2& direction, float rounding, float size)
{
    if (!list || (colour & IM_COL32_A_MASK) == 0) return;
    if (!(size > 0.0f) || !std::isfinite(size) || GetEffectsQuality() >= 2) return;
    if (!finite(min) || !finite(max) || !finite(direction)) return;
    float r = std::isfinite(rounding) ? std::max(0.0f, rounding) : 0.0f;
    int n = EffectArcSegments(r, pi * 0.5f, 1, 1, 128);
    int per_ring = 4 * n + 8;
    int c = GetEffectsQuality() == 1 ? 4 : 8;
    float alpha = float(colour >> IM_COL32_A_SHIFT);
    static ImVector<ImVec2> points;
    ImU32 colours[9];
    points.resize(0);
    for (int i = 0; i <= c; ++i) {
        float t = float(i) / float(c);
        int first = points.Size;
        // Ring 0 lies on the rectangle's edge and the last one lies size pixels inside it.
        BuildRoundedRectOutline(n + 1, &points, min, max, r, -t * size, 0.0f);
        // The shift grows with depth, so the outer ring stays on the edge while the inner ones
        // slide by up to 0.35 * size per unit of direction. That makes the shadow thicker on the
        // side the direction points away from.
        ImVec2 shift(direction.x * size * t * 0.35f, direction.y * size * t * 0.35f);
        for (int k = first; k < points.Size; ++k) {
            points[k].x += shift.x;
            points[k].y += shift.y;
        }
        // A quadratic fall: an alpha of 200 is 50 halfway in, and 0 at the last ring.
        colours[i] = with_alpha(colour, i == c ? 0 : rounded_alpha(alpha * (1.0f - t) * (1.0f - t)));
    }
    AddRingMesh(list, &points, c + 1, per_ring, colours, false);
}

} // namespace TlnGui
