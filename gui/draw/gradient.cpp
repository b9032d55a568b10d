// [SECTION] Colours
// [SECTION] Linear fill
// [SECTION] Polar fill
// [SECTION] Fringe
// [SECTION] Shapes
// [SECTION] Shimmer and backdrop blur
#include "gui/draw/gradient.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gui/draw/shadow.h"
#include "gui/frame_pacing.h"
#include "gui/motion.h"

namespace TlnGui {

namespace {

// Builds gradient meshes straight into an ImGui draw list. A shape routine writes its contour to
// the shared scratch outline, FillGradientOutline fixes the winding and picks the linear or the
// polar mesh, and both meshes end by handing their boundary to the fringe. GradientColorAtPoint
// colours vertices in both, so fill and fringe agree. ShimmerRect is a moving three-stop gradient
// on the same path. BackdropBlurRect works apart from that: it records a request in the draw list,
// and the trampoline passes it to the registered callback when the list is rendered.
constexpr float pi = 3.14159265358979f;

// Buffers kept between calls so that a fill need not allocate afresh. Boundary and BoundaryColours
// run in parallel, one colour per point. A new fill overwrites what the last one left, so no fill
// may start while another is still using them.
struct Scratch {
    ImVector<ImVec2> Outline;
    ImVector<ImVec2> Boundary;
    ImVector<ImU32> BoundaryColours;
    ImVector<float> Values; // stop offsets or spoke angles
    ImVector<float> Radii;
    ImVector<ImVec2> WorkA, WorkB;
};

Scratch scratch;

// The callback and its user pointer are looked up when a recorded request is rendered, not stored
// with the request.
struct Backdrop {
    BackdropBlurCallback Callback = nullptr;
    void* User = nullptr;
};

Backdrop backdrop;

// Caps the count at the array size but lets zero and negative counts through, so callers test for
// <= 0.
int stop_count(const Gradient& g)
{
    return std::min(g.StopCount, GradientMaxStops);
}

float dot(ImVec2 a, ImVec2 b) { return a.x * b.x + a.y * b.y; }
float cross(ImVec2 a, ImVec2 b) { return a.x * b.y - a.y * b.x; }
ImVec2 sub(ImVec2 a, ImVec2 b) { return {a.x - b.x, a.y - b.y}; }

// A vector shorter than 1e-6 gives a zero vector instead of a division by nearly nothing. The
// fringe relies on this when two neighbouring points coincide.
ImVec2 unit(ImVec2 v)
{
    float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len >= 1e-6f ? ImVec2(v.x / len, v.y / len) : ImVec2(0.0f, 0.0f);
}

// Keeps the colour channels and drops alpha, so a fade towards the result loses opacity without
// drifting towards black.
ImU32 clear(ImU32 c)
{
    return c & ~IM_COL32_A_MASK;
}

// Takes a convex polygon of at least 3 points. The fan spreads from p[0]: 5 points give 3
// triangles and 9 indices.
void reserve_and_write_fan(ImDrawList* list, const ImVec2* p, int n, const Gradient& g)
{
    list->PrimReserve(3 * (n - 2), n);
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    // Read after PrimReserve, which may move the list to a new vertex offset and restart the index
    // count, and before the first PrimWriteVtx, which advances it.
    unsigned base = list->_VtxCurrentIdx;
    for (int i = 0; i < n; ++i) list->PrimWriteVtx(p[i], uv, GradientColorAtPoint(g, p[i]));
    for (int i = 1; i + 1 < n; ++i) {
        list->PrimWriteIdx(ImDrawIdx(base));
        list->PrimWriteIdx(ImDrawIdx(base + unsigned(i)));
        list->PrimWriteIdx(ImDrawIdx(base + unsigned(i + 1)));
    }
}

// [SECTION] Fringe

void AddGradientFringe(ImDrawList* list, const ImVector<ImVec2>& b, const ImVector<ImU32>& colours)
{
    // Expects a closed contour wound so that the signed area is positive; (d.y, -d.x) then points
    // outwards. With the other winding the fringe would lie inside the shape.
    if (!(list->Flags & ImDrawListFlags_AntiAliasedFill) || b.Size < 3) return;
    const float w = list->_FringeScale;
    const int n = b.Size;
    list->PrimReserve(6 * n, 2 * n);
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    unsigned base = list->_VtxCurrentIdx;
    for (int i = 0; i < n; ++i) {
        ImVec2 d = unit(sub(b[i], b[(i + n - 1) % n]));
        ImVec2 f = unit(sub(b[(i + 1) % n], b[i]));
        // The sum of both edge normals over 1 + cos of the turn is the mitre that keeps the fringe
        // w wide along both edges. At the top left corner of a rectangle d = (0, -1) and f = (1,
        // 0), so k = 1 and m = (-1, -1). Where the contour doubles back k nears 0, and the
        // incoming edge's normal is used instead.
        float k = 1.0f + dot(d, f);
        ImVec2 m = k > 0.001f ? ImVec2((d.y + f.y) / k, -(d.x + f.x) / k) : ImVec2(d.y, -d.x);
        float len = std::sqrt(m.x * m.x + m.y * m.y);
        // Sharp corners would throw the mitre far out, so its length is held to 3 fringe widths.
        if (len > 3.0f) m = ImVec2(m.x * 3.0f / len, m.y * 3.0f / len);
        list->PrimWriteVtx(b[i], uv, colours[i]);
        list->PrimWriteVtx(ImVec2(b[i].x + m.x * w, b[i].y + m.y * w), uv, clear(colours[i]));
    }
    for (int i = 0; i < n; ++i) {
        unsigned j = unsigned((i + 1) % n);
        // Vertices lie in pairs, inner at even and outer at odd offsets from base. Taking j modulo
        // n joins the last pair to the first.
        unsigned in_i = base + 2 * unsigned(i), out_i = in_i + 1, in_j = base + 2 * j, out_j = in_j + 1;
        const unsigned tri[6] = {in_i, in_j, out_j, in_i, out_j, out_i};
        for (unsigned t : tri) list->PrimWriteIdx(ImDrawIdx(t));
    }
}

// [SECTION] Linear fill

// Keeps the part of the working polygon where n . p >= c.
void ClipPolygonHalfPlane(ImVector<ImVec2>& poly, ImVector<ImVec2>& tmp, ImVec2 n, float c)
{
    tmp.resize(0);
    const int count = poly.Size;
    for (int i = 0; i < count; ++i) {
        ImVec2 prev = poly[(i + count - 1) % count], cur = poly[i];
        float l = dot(n, prev) - c, f = dot(n, cur) - c;
        // A point on the line is kept as it is, not doubled by a crossing.
        if ((l > 0.0f && f < 0.0f) || (l < 0.0f && f > 0.0f)) {
            // The signs differ strictly here, so l - f cannot be 0. Distances of 2 and -2 give t =
            // 0.5, the middle of the edge.
            float t = l / (l - f);
            tmp.push_back(ImVec2(prev.x + (cur.x - prev.x) * t, prev.y + (cur.y - prev.y) * t));
        }
        if (f >= 0.0f) tmp.push_back(cur);
    }
    // The result ends up in poly and the old points in tmp, without copying.
    poly.swap(tmp);
}

// Cuts the convex outline into slabs at the stop lines. Inside a slab the colour varies linearly,
// so interpolation across its triangles matches the gradient.
void fill_linear(ImDrawList* list, const ImVector<ImVec2>& p, const Gradient& g)
{
    const int stops = stop_count(g);
    ImVec2 axis = sub(g.P1, g.P0);
    float e = std::sqrt(dot(axis, axis));
    // A start and end that coincide leave no direction. Any unit axis serves then, because
    // GradientColorAtPoint gives parameter 0 everywhere.
    ImVec2 dir = e > 1e-6f ? ImVec2(axis.x / e, axis.y / e) : ImVec2(1.0f, 0.0f);
    ImVector<float>& offsets = scratch.Values;
    offsets.resize(stops);
    // Turns stop positions into distances along dir. From P0 = (10, 0) to P1 = (110, 0) a stop at
    // 0.25 lies at 10 + 100 * 0.25 = 35.
    for (int j = 0; j < stops; ++j) offsets[j] = dot(dir, g.P0) + e * g.Stops[j].Position;
    ImVector<ImVec2>& b = scratch.Boundary;
    b.resize(0);
    const int n = p.Size;
    for (int k = 0; k < n; ++k) {
        ImVec2 a = p[k], z = p[(k + 1) % n];
        b.push_back(a);
        float w = dot(dir, a), E = dot(dir, z);
        // An edge parallel to the stop lines crosses none of them, and E - w would divide by zero
        // below.
        if (w == E) continue;
        for (int s = 0; s < stops; ++s) {
            // Ascending stops are walked backwards on an edge that runs against the axis, so that
            // the inserted points follow the edge's own direction.
            int j = w < E ? s : stops - 1 - s;
            float o = offsets[j];
            // Strict on both sides: a corner that lies on a stop line is already in the boundary
            // and must not be doubled.
            if (!(std::min(w, E) < o && o < std::max(w, E))) continue;
            float t = (o - w) / (E - w);
            b.push_back(ImVec2(a.x + (z.x - a.x) * t, a.y + (z.y - a.y) * t));
        }
    }
    // One slab more than there are stops: before the first, between neighbours and after the last.
    // Three stops make four slabs.
    for (int j = 0; j <= stops; ++j) {
        ImVector<ImVec2>& slab = scratch.WorkA;
        // Clipping destroys its input, and the whole boundary is still needed for the next slab
        // and for the fringe.
        slab = b;
        if (j > 0) ClipPolygonHalfPlane(slab, scratch.WorkB, dir, offsets[j - 1]);
        // The upper limit dir . p <= offset is written as a lower limit by negating both sides.
        if (j < stops && slab.Size >= 3) ClipPolygonHalfPlane(slab, scratch.WorkB, ImVec2(-dir.x, -dir.y), -offsets[j]);
        if (slab.Size >= 3) reserve_and_write_fan(list, slab.Data, slab.Size, g);
    }
    ImVector<ImU32>& colours = scratch.BoundaryColours;
    colours.resize(b.Size);
    for (int i = 0; i < b.Size; ++i) colours[i] = GradientColorAtPoint(g, b[i]);
    AddGradientFringe(list, b, colours);
}

// [SECTION] Polar fill

void fill_polar(ImDrawList* list, const ImVector<ImVec2>& p, const Gradient& g)
{
    // Covers the outline with spokes from a centre and rings around it. The centre has to lie
    // inside the convex outline, so that a ray in any direction leaves it once.
    const int n = p.Size;
    const int stops = stop_count(g);
    bool p0_inside = true;
    for (int k = 0; k < n && p0_inside; ++k)
        if (cross(sub(p[(k + 1) % n], p[k]), sub(g.P0, p[k])) < 0.0f) p0_inside = false;
    ImVec2 c = g.P0;
    if (!p0_inside) {
        // With P0 outside, the mean of the corners is used, which lies within a convex outline.
        // The mesh then no longer lines up with the gradient, and colours are sampled per vertex.
        c = ImVec2(0, 0);
        for (const ImVec2& q : p) c = ImVec2(c.x + q.x, c.y + q.y);
        c = ImVec2(c.x / float(n), c.y / float(n));
    }
    const bool centred = c.x == g.P0.x && c.y == g.P0.y;
    float r_max = 0.0f;
    for (const ImVec2& q : p) r_max = std::max(r_max, std::sqrt(dot(sub(q, c), sub(q, c))));

    ImVector<float>& angles = scratch.Values;
    angles.resize(0);
    // About one spoke for 4 pixels of the widest circle. An r_max of 100 gives 157.08, rounded up
    // to 158.
    int spokes = int(std::clamp(std::ceil(r_max * 2.0f * pi * 0.25f), 48.0f, 360.0f));
    for (int k = 0; k < spokes; ++k) angles.push_back(2.0f * pi * float(k) / float(spokes));
    // Extra spokes on the stop angles keep a colour change from falling inside a triangle.
    // Positions 0 and 1 are left out since spokes at 0 and 2 pi exist anyway.
    if (g.Kind == 2 && centred)
        for (int j = 0; j < stops; ++j)
            if (g.Stops[j].Position > 0.0f && g.Stops[j].Position < 1.0f) angles.push_back(2.0f * pi * g.Stops[j].Position);
    std::sort(angles.begin(), angles.end());
    // The closing spoke repeats the first one's place with its own vertices, so an angular
    // gradient can end on its last colour and start on its first without blending across the seam.
    angles.push_back(2.0f * pi);

    ImVector<float>& all = scratch.Radii;
    all.resize(0);
    int rings = int(std::clamp(r_max / 6.0f, 4.0f, 40.0f));
    for (int k = 0; k <= rings; ++k) all.push_back(float(k) * r_max / float(rings));
    // A radial gradient gets a ring at its stop radii for the same reason.
    if (g.Kind == 1 && centred)
        for (int j = 0; j < stops && all.Size < 90; ++j) all.push_back(g.Radius * g.Stops[j].Position);
    std::sort(all.begin(), all.end());
    // Compacts the sorted radii in place, dropping one within 0.001 of the last kept, which would
    // only add slivers.
    int kept = 0;
    for (int i = 0; i < all.Size; ++i)
        if (kept == 0 || all[i] > all[kept - 1] + 0.001f) all[kept++] = all[i];
    all.resize(kept);

    const int m = all.Size, s = angles.Size - 1;
    if (m < 2 || (s + 1) * m > 60000) return;
    list->PrimReserve(6 * s * (m - 1), (s + 1) * m);
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    unsigned base = list->_VtxCurrentIdx;
    ImVector<ImVec2>& b = scratch.Boundary;
    ImVector<ImU32>& colours = scratch.BoundaryColours;
    b.resize(0);
    colours.resize(0);
    const float start = g.Kind == 2 ? g.StartAngle : 0.0f;
    for (int k = 0; k <= s; ++k) {
        float a = angles[k] + start;
        ImVec2 u(std::cos(a), std::sin(a));
        float reach = -1.0f;
        for (int e = 0; e < n; ++e) {
            ImVec2 q0 = p[e], edge = sub(p[(e + 1) % n], q0);
            float den = cross(u, edge);
            if (std::fabs(den) < 1e-9f) continue;
            ImVec2 w = sub(q0, c);
            // Solves c + u * l = q0 + edge * t for the distance l along the ray and the place t on
            // the edge. The slack on t keeps a ray through a corner from slipping between the two
            // edges that meet there.
            float l = cross(w, edge) / den;
            float t = cross(w, u) / den;
            if (l >= 0.0f && t >= -1e-4f && t <= 1.0001f && (reach < 0.0f || l < reach)) reach = l;
        }
        if (reach < 0.0f) reach = 0.0f;
        ImU32 spoke_colour = 0;
        // Taken from the spoke's angle, not from its points: the centre has no angle of its own,
        // and the closing spoke needs parameter 1, not 0.
        if (g.Kind == 2 && centred) spoke_colour = GradientColorAt(g, angles[k] / (2.0f * pi));
        // The closing spoke is left out of the boundary, or the fringe would get its first point
        // twice.
        if (k < s) {
            ImVec2 edge_point(c.x + u.x * reach, c.y + u.y * reach);
            b.push_back(edge_point);
            colours.push_back(g.Kind == 2 && centred ? spoke_colour : GradientColorAtPoint(g, edge_point));
        }
        for (int r = 0; r < m; ++r) {
            // Rings beyond the outline fold onto its edge. With a reach of 50 the rings at 60 and
            // 70 both land on 50 and their triangles have no area, while the vertex grid stays
            // regular for the indexing below.
            float d = std::min(all[r], reach);
            ImVec2 v(c.x + u.x * d, c.y + u.y * d);
            list->PrimWriteVtx(v, uv, g.Kind == 2 && centred ? spoke_colour : GradientColorAtPoint(g, v));
        }
    }
    for (int k = 0; k < s; ++k)
        for (int r = 0; r + 1 < m; ++r) {
            unsigned a0 = base + unsigned(k * m + r), a1 = a0 + 1;
            unsigned b0 = base + unsigned((k + 1) * m + r), b1 = b0 + 1;
            const unsigned tri[6] = {a0, b0, b1, a0, b1, a1};
            for (unsigned t : tri) list->PrimWriteIdx(ImDrawIdx(t));
        }
    AddGradientFringe(list, b, colours);
}

// The common fill on the scratch outline.
void FillGradientOutline(ImDrawList* list, const Gradient& g)
{
    ImVector<ImVec2>& p = scratch.Outline;
    if (p.Size < 3 || stop_count(g) <= 0) return;
    // Twice the signed area. The square (0,0), (1,0), (1,1), (0,1) sums to 2 and is kept; a
    // negative sum is reversed, because the polar inside test and the fringe normals depend on the
    // winding.
    float area = 0.0f;
    for (int i = 0; i < p.Size; ++i) {
        ImVec2 prev = p[(i + p.Size - 1) % p.Size];
        area += prev.x * p[i].y - p[i].x * prev.y;
    }
    if (area < 0.0f) std::reverse(p.begin(), p.end());
    if (g.Kind == 1 || g.Kind == 2)
        fill_polar(list, p, g);
    else
        fill_linear(list, p, g);
}

bool finite(ImVec2 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Checks the fields of each kind whatever the kind is, so a linear gradient with a non-finite
// Radius is refused too.
bool usable(const Gradient& g)
{
    return stop_count(g) > 0 && finite(g.P0) && finite(g.P1) && std::isfinite(g.Radius) &&
           std::isfinite(g.StartAngle);
}

} // namespace

// [SECTION] Colours

ImU32 GradientColorAt(const Gradient& g, float t)
{
    const int n = stop_count(g);
    if (n <= 0) return 0;
    const GradientStop* s = g.Stops;
    if (n == 1 || t <= s[0].Position) return s[0].Color;
    int i = -1;
    for (int k = 0; k + 1 < n; ++k)
        if (t <= s[k + 1].Position) {
            i = k;
            break;
        }
    if (i < 0) return s[n - 1].Color;
    float d = s[i + 1].Position - s[i].Position;
    // Stops that nearly coincide make a hard edge; dividing by their distance would blow up.
    if (d <= 1e-6f) return s[i + 1].Color;
    float f = (t - s[i].Position) / d;
    if (f <= 0.0f) return s[i].Color;
    if (f >= 1.0f) return s[i + 1].Color;
    // A fully clear stop borrows its neighbour's colour channels. Opaque red fading to clear black
    // gives half-transparent red midway, not a dark red.
    ImU32 a = (s[i].Color & IM_COL32_A_MASK) ? s[i].Color : clear(s[i + 1].Color);
    ImU32 b = (s[i + 1].Color & IM_COL32_A_MASK) ? s[i + 1].Color : clear(a);
    ImU32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
        // The added 0.5 rounds to nearest: from 0 to 255 at f = 0.5 the channel is 128.
        out |= ImU32(int(ca + (cb - ca) * f + 0.5f)) << shift;
    }
    return out;
}

ImU32 GradientColorAtPoint(const Gradient& g, const ImVec2& p)
{
    float t = 0.0f;
    if (g.Kind == 0) {
        ImVec2 d = sub(g.P1, g.P0);
        float len2 = dot(d, d);
        if (len2 > 1e-12f) t = dot(sub(p, g.P0), d) / len2;
    } else if (g.Kind == 1) {
        if (g.Radius > 1e-6f) t = std::sqrt(dot(sub(p, g.P0), sub(p, g.P0))) / g.Radius;
    } else if (g.Kind == 2) {
        float u = (std::atan2(p.y - g.P0.y, p.x - g.P0.x) - g.StartAngle) / (2.0f * pi);
        // Wraps the turn into one period: a quarter turn before StartAngle is -0.25 and becomes
        // 0.75.
        t = u - std::floor(u);
    }
    return GradientColorAt(g, t);
}

// [SECTION] Shapes

void GradientRect(ImDrawList* list, const ImVec2& min, const ImVec2& max, const Gradient& g, float rounding)
{
    if (!list || !usable(g) || !finite(min) || !finite(max)) return;
    if (min.x >= max.x || min.y >= max.y) return;
    float r = std::isfinite(rounding) ? std::max(0.0f, rounding) : 0.0f;
    // A corner radius above half the shorter side would make the arcs overlap.
    r = std::min(r, 0.5f * std::min(max.x - min.x, max.y - min.y));
    ImVector<ImVec2>& p = scratch.Outline;
    p.resize(0);
    if (r <= 0.0f) {
        p.push_back(min);
        p.push_back(ImVec2(max.x, min.y));
        p.push_back(max);
        p.push_back(ImVec2(min.x, max.y));
    } else {
        int segments = r <= 0.25f ? 2 : EffectArcSegments(r, pi * 0.5f, 1, 1, 128) + 1;
        BuildRoundedRectOutline(segments, &p, min, max, r, 0.0f, 0.0f);
    }
    FillGradientOutline(list, g);
}

void GradientCircle(ImDrawList* list, const ImVec2& centre, const Gradient& g, float radius)
{
    // Written as a negated comparison so that a NaN radius is refused as well.
    if (!list || !(radius > 0.0f) || !std::isfinite(radius) || !usable(g) || !finite(centre)) return;
    int n = EffectArcSegments(radius, 2.0f * pi, 24, 24, 128);
    ImVector<ImVec2>& p = scratch.Outline;
    p.resize(n);
    for (int k = 0; k < n; ++k) {
        float a = 2.0f * pi * float(k) / float(n);
        p[k] = ImVec2(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    FillGradientOutline(list, g);
}

// Points must form a convex contour in either winding. Non-finite ones are dropped and their
// neighbours joined; if fewer than 3 remain, FillGradientOutline draws nothing.
void GradientPolygon(ImDrawList* list, const ImVec2* points, int count, const Gradient& g)
{
    if (!list || !points || count <= 2 || !usable(g)) return;
    ImVector<ImVec2>& p = scratch.Outline;
    p.resize(0);
    for (int i = 0; i < count; ++i)
        if (finite(points[i])) p.push_back(points[i]);
    FillGradientOutline(list, g);
}

// [SECTION] Shimmer and backdrop blur

void ShimmerRect(ImDrawList* list, const ImVec2& min, const ImVec2& max, ImU32 base, ImU32 band, float rounding,
                 float period)
{
    if (!list) return;
    list->AddRectFilled(min, max, base, rounding);
    if (GetEffectsQuality() >= 2) return;
    float phase = LoopPhase(true, std::max(period, 0.05f), 0.0f);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    float x = viewport->Pos.x, w = viewport->Size.x;
    float half = std::max(120.0f, 0.18f * w);
    // Runs from one half width left of the viewport to one half width right of it, so the band is
    // out of sight when the phase wraps. With w = 1000, half is 180 and the centre goes from x -
    // 180 to x + 1180.
    float centre = (2.0f * half + w) * phase + x - half;
    if (min.x > centre + half || centre - half > max.x) return;
    Gradient g;
    g.Kind = 0;
    g.P0 = ImVec2(centre - half, 0.0f);
    g.P1 = ImVec2(centre + half, 0.0f);
    g.StopCount = 3;
    // The ends keep the band's colour at zero alpha, so it fades without a dark rim.
    g.Stops[0] = {0.0f, clear(band)};
    g.Stops[1] = {0.5f, band};
    g.Stops[2] = {1.0f, clear(band)};
    GradientRect(list, min, max, g, rounding);
}

namespace {

void BackdropBlurTrampoline(const ImDrawList* list, const ImDrawCmd* cmd)
{
    // Checked again here because the callback may have been removed between recording and
    // rendering.
    if (!backdrop.Callback || !cmd || !cmd->UserCallbackData) return;
    BackdropBlurRequest request;
    // The bytes sit in the draw list's own buffer, which promises no alignment for the struct, so
    // they are copied out.
    std::memcpy(&request, cmd->UserCallbackData, sizeof request);
    backdrop.Callback(list, cmd, &request, backdrop.User);
}

} // namespace

// A null callback turns the blur off, and BackdropBlurRect falls back to its tint. Requests
// already recorded but not yet rendered use the new pair.
void SetBackdropBlurCallback(BackdropBlurCallback callback, void* user)
{
    backdrop.Callback = callback;
    backdrop.User = user;
}

bool HasBackdropBlurCallback()
{
    return backdrop.Callback != nullptr;
}

void BackdropBlurRect(ImDrawList* list, const ImVec2& min, const ImVec2& max, ImU32 tint, float blur,
                      float rounding, float extra)
{
    if (!list || !(min.x < max.x) || !(min.y < max.y)) return;
    const int quality = GetEffectsQuality();
    float b = quality == 1 ? blur * 0.5f : blur;
    if (quality != 2 && backdrop.Callback && b > 0.0f) {
        BackdropBlurRequest request;
        request.Min = min;
        request.Max = max;
        const ImVec4& clip = list->_CmdHeader.ClipRect;
        request.Clip[0] = clip.x;
        request.Clip[1] = clip.y;
        request.Clip[2] = clip.z;
        request.Clip[3] = clip.w;
        request.Blur = b;
        request.Rounding = rounding;
        request.Tint = tint;
        request.Extra = extra;
        // Passing the size makes ImGui store a copy, so the request may live on this stack frame.
        list->AddCallback(BackdropBlurTrampoline, &request, sizeof request);
        // The blur leaves the device in its own state; the renderer sets its
        // own back before the tint.
        list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
        list->AddRectFilled(min, max, tint, rounding);
        return;
    }
    // Makes up for the missing blur by doubling the tint's alpha and adding 0.35, capped at
    // opaque. Alpha 64 becomes 217, and even a clear tint gives a panel of alpha 89.
    float a = std::min(1.0f, 2.0f * float(tint >> IM_COL32_A_SHIFT) / 255.0f + 0.35f) * 255.0f;
    list->AddRectFilled(min, max, clear(tint) | (ImU32(a + 0.5f) << IM_COL32_A_SHIFT), rounding);
}

} // namespace TlnGui
