// [SECTION] Pushing
// [SECTION] Clipping
// [SECTION] Popping
#include "gui/draw/layers.h"

#include <algorithm>
#include <cmath>

#include "gui/draw/shadow.h"

namespace TlnGui {

namespace {

constexpr float pi = 3.14159265358979f;
// Cutting a convex polygon by one edge adds at most one vertex, so a triangle cut by n edges has
// at most n + 3: 131 for a 128-point circle.
constexpr int max_clip_vertices = 256;

// A stack: the innermost layer is popped first, and what it leaves is then clipped again by the
// layer around it.
ImVector<ClipLayer> layers;

// Read at the push to place the inset and again at the pop to scale the fade, so the list's flag
// and fringe scale must be the same at both. At 0 the inset equals the outline and there is no
// fading band.
float fringe_width(const ImDrawList* list)
{
    return (list->Flags & ImDrawListFlags_AntiAliasedFill) ? list->_FringeScale : 0.0f;
}

// A vector too short to have a direction gives (0, 0) instead of a division by nearly zero.
ImVec2 unit(ImVec2 v)
{
    float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len >= 1e-6f ? ImVec2(v.x / len, v.y / len) : ImVec2(0.0f, 0.0f);
}

// Positive (or 0) on the inner side of edge a -> b of a clockwise outline.
float edge_cross(ImVec2 a, ImVec2 b, ImVec2 v)
{
    // The value is the distance from the edge's line times the edge's length. For a = (0, 0), b =
    // (10, 0) and v = (5, 2) it is 2 * 10 - 5 * 0 = 20, which is 2 pixels inside, y pointing down.
    return (v.y - a.y) * (b.x - a.x) - (v.x - a.x) * (b.y - a.y);
}

// Colours stay in floating point so that a polygon cut by many edges is rounded once, when
// emitted. The fade is kept apart from alpha and multiplied in at that point.
struct ClipVertex {
    ImVec2 pos;
    ImVec2 uv;
    float col[4]; // red, green, blue, alpha in 0..255
    float fade;
};

ClipVertex clip_vertex(const ImDrawVert& v)
{
    ClipVertex c;
    c.pos = v.pos;
    c.uv = v.uv;
    for (int k = 0; k < 4; ++k) c.col[k] = float((v.col >> (8 * k)) & 0xFF);
    c.fade = 1.0f;
    return c;
}

ClipVertex lerp(const ClipVertex& a, const ClipVertex& b, float t)
{
    ClipVertex c;
    c.pos = ImVec2(a.pos.x + (b.pos.x - a.pos.x) * t, a.pos.y + (b.pos.y - a.pos.y) * t);
    c.uv = ImVec2(a.uv.x + (b.uv.x - a.uv.x) * t, a.uv.y + (b.uv.y - a.uv.y) * t);
    for (int k = 0; k < 4; ++k) c.col[k] = a.col[k] + (b.col[k] - a.col[k]) * t;
    c.fade = a.fade + (b.fade - a.fade) * t;
    return c;
}

struct Polygon {
    ClipVertex v[max_clip_vertices];
    int n = 0;
};

// Scratch shared by all clipping: work_a holds the polygon being cut and work_b is the other
// buffer of ClipToConvexPolygon, which therefore must not be given work_b as its input. Neither
// may be used from two threads.
Polygon work_a, work_b;
// Parallel arrays: each gathered index and the number of the command it came from.
ImVector<ImDrawIdx> gathered;
ImVector<int> gathered_command;

// [SECTION] Pushing

void push_outline(ImDrawList* list, const ImVec2* kept, int count)
{
    ClipLayer layer;
    layer.List = list;
    layer.FirstIndex = list->IdxBuffer.Size;
    // This is -1 for a list without commands; PopLayer clamps it.
    layer.FirstCommand = list->CmdBuffer.Size - 1;
    layer.PointCount = count;
    for (int i = 0; i < count; ++i) layer.Outline[i] = kept[i];
    float w = fringe_width(list);
    for (int i = 0; i < count; ++i) {
        ImVec2 p = layer.Outline[i];
        ImVec2 d = count > 1 ? unit(ImVec2(p.x - layer.Outline[(i + count - 1) % count].x,
                                           p.y - layer.Outline[(i + count - 1) % count].y))
                             : ImVec2(0, 0);
        ImVec2 f = count > 1 ? unit(ImVec2(layer.Outline[(i + 1) % count].x - p.x,
                                           layer.Outline[(i + 1) % count].y - p.y))
                             : ImVec2(0, 0);
        // The mitre at a corner is the sum of both inward normals divided by 1 + the cosine of the
        // turn. At the top left of a box, d = (0, -1) and f = (1, 0) give k = 1 and m = (1, 1),
        // one fringe inwards on both axes. On a straight run k = 2 and m is the plain normal. An
        // outline that doubles back has k near 0 and takes the normal of the incoming edge.
        float k = 1.0f + d.x * f.x + d.y * f.y;
        ImVec2 m = k > 0.001f ? ImVec2(-(d.y + f.y) / k, (d.x + f.x) / k) : ImVec2(-d.y, d.x);
        float len = std::sqrt(m.x * m.x + m.y * m.y);
        // The mitre grows without bound as a corner sharpens, so it is cut to three fringe widths.
        if (len > 3.0f) m = ImVec2(m.x * 3.0f / len, m.y * 3.0f / len);
        layer.Inset[i] = ImVec2(p.x + m.x * w, p.y + m.y * w);
    }
    layers.push_back(layer);
}

// [SECTION] Clipping

// Sutherland-Hodgman against each edge of a convex, clockwise polygon;
// the result replaces `poly`.
void ClipToConvexPolygon(Polygon& poly, const ImVec2* edges, int count)
{
    // Each round reads one buffer, writes the other and swaps them. It stops early once fewer than
    // three vertices are left, and callers must expect such a remainder; EmitClippedPolygon drops
    // it.
    Polygon* in = &poly;
    Polygon* out = &work_b;
    for (int e = 0; e < count && in->n >= 3; ++e) {
        ImVec2 a = edges[e], b = edges[(e + 1) % count];
        out->n = 0;
        for (int i = 0; i < in->n; ++i) {
            const ClipVertex& cur = in->v[i];
            const ClipVertex& prev = in->v[(i + in->n - 1) % in->n];
            // The signs tell on which side each end lies, and l / (l - f) is where the line is
            // crossed: l = 6 and f = -2 cross at 0.75 of the way from prev to cur.
            float l = edge_cross(a, b, prev.pos), f = edge_cross(a, b, cur.pos);
            // A vertex on the edge is kept as it is, not doubled by a crossing.
            if (((l > 0.0f && f < 0.0f) || (l < 0.0f && f > 0.0f)) && out->n < max_clip_vertices)
                out->v[out->n++] = lerp(prev, cur, l / (l - f));
            if (f >= 0.0f && out->n < max_clip_vertices) out->v[out->n++] = cur;
        }
        std::swap(in, out);
    }
    // After an odd number of rounds the result lies in work_b and has to be copied back.
    if (in != &poly) {
        poly.n = in->n;
        for (int i = 0; i < in->n; ++i) poly.v[i] = in->v[i];
    }
}

ImU32 channel(float c)
{
    // Written as a negation so that NaN also gives 0. Otherwise the value is rounded to the
    // nearest integer, 127.5 to 128, and capped at 255.
    if (!(c > 0.0f)) return 0;
    ImU32 r = ImU32(c + 0.5f);
    return r > 255u ? 255u : r;
}

// Appends the polygon as a fan for the command; dropped rather than let an
// index of the command pass 16 bits.
int EmitClippedPolygon(ImDrawList* list, const ImDrawCmd& cmd, const Polygon& poly)
{
    int k = poly.n;
    if (k < 3) return 0;
    if (list->VtxBuffer.Size + k - int(cmd.VtxOffset) > 65535) return 0;
    // Indices count from the command's vertex offset: with 70000 vertices and an offset of 65000
    // the fan starts at index 5000.
    unsigned first = unsigned(list->VtxBuffer.Size) - cmd.VtxOffset;
    for (int i = 0; i < k; ++i) {
        const ClipVertex& c = poly.v[i];
        float fade = std::clamp(c.fade, 0.0f, 1.0f);
        ImU32 col = channel(c.col[0]) | channel(c.col[1]) << 8 | channel(c.col[2]) << 16 |
                    channel(c.col[3] * fade) << 24;
        list->VtxBuffer.push_back(ImDrawVert{c.pos, c.uv, col});
    }
    // Works because the clipped polygon is convex. Five vertices make three triangles, nine
    // indices, and that count is returned for the command's ElemCount.
    for (int j = 1; j + 1 < k; ++j) {
        list->IdxBuffer.push_back(ImDrawIdx(first));
        list->IdxBuffer.push_back(ImDrawIdx(first + unsigned(j)));
        list->IdxBuffer.push_back(ImDrawIdx(first + unsigned(j + 1)));
    }
    return (k - 2) * 3;
}

// The polygon is convex, so three corners inside mean the whole triangle is inside.
bool inside_all(const ImVec2* poly, int count, const ImVec2* tri)
{
    for (int e = 0; e < count; ++e) {
        ImVec2 a = poly[e], b = poly[(e + 1) % count];
        for (int v = 0; v < 3; ++v)
            if (edge_cross(a, b, tri[v]) < 0.0f) return false;
    }
    return true;
}

// A quick rejection only: a triangle can lie outside without being wholly beyond any single edge,
// and false then leaves it to the clipping, which finds nothing to keep.
bool outside_one_edge(const ImVec2* poly, int count, const ImVec2* tri)
{
    for (int e = 0; e < count; ++e) {
        ImVec2 a = poly[e], b = poly[(e + 1) % count];
        if (edge_cross(a, b, tri[0]) < 0.0f && edge_cross(a, b, tri[1]) < 0.0f && edge_cross(a, b, tri[2]) < 0.0f)
            return true;
    }
    return false;
}

// Cuts one triangle across the edge: its part inside the inset, then its
// parts in the band between inset and outline, fading out at the outline.
int clip_triangle(ImDrawList* list, const ImDrawCmd& cmd, const ClipLayer& layer, const ClipVertex* tri, float w)
{
    int appended = 0;
    work_a.n = 3;
    for (int i = 0; i < 3; ++i) work_a.v[i] = tri[i];
    ClipToConvexPolygon(work_a, layer.Inset, layer.PointCount);
    appended += EmitClippedPolygon(list, cmd, work_a);
    if (w <= 0.0f) return appended;
    const ImVec2 pos[3] = {tri[0].pos, tri[1].pos, tri[2].pos};
    const int n = layer.PointCount;
    for (int k = 0; k < n; ++k) {
        ImVec2 o0 = layer.Outline[k], o1 = layer.Outline[(k + 1) % n];
        float len = std::sqrt((o1.x - o0.x) * (o1.x - o0.x) + (o1.y - o0.y) * (o1.y - o0.y));
        // An edge without length has no band, and its length is a divisor below.
        if (len < 1e-6f) continue;
        // Clockwise like the outline: along the outer edge, then back along the inset.
        // Neighbouring quads share their slanted side, so the bands meet at the corners.
        const ImVec2 quad[4] = {o0, o1, layer.Inset[(k + 1) % n], layer.Inset[k]};
        if (outside_one_edge(quad, 4, pos)) continue;
        // The previous cut overwrote work_a, so each band starts again from the whole triangle.
        work_a.n = 3;
        for (int i = 0; i < 3; ++i) work_a.v[i] = tri[i];
        ClipToConvexPolygon(work_a, quad, 4);
        // Cross product over length is the distance from the outline, and over w the share of the
        // fringe: a cross of 5 on an edge 10 long is 0.5 pixels, a fade of 0.5 when w is 1.
        for (int i = 0; i < work_a.n; ++i)
            work_a.v[i].fade = std::clamp(edge_cross(o0, o1, work_a.v[i].pos) / len / w, 0.0f, 1.0f);
        appended += EmitClippedPolygon(list, cmd, work_a);
    }
    return appended;
}

} // namespace

void PushLayer(ImDrawList* list, const ImVec2* points, int count)
{
    if (!list) list = ImGui::GetWindowDrawList();
    ImVec2 kept[ClipLayerMaxPoints];
    int n = 0;
    // A null `points` yields an empty layer, and points beyond ClipLayerMaxPoints are ignored.
    for (int i = 0; points && i < count && n < ClipLayerMaxPoints; ++i) {
        ImVec2 p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        // A repeated point would make an edge of no length, with no direction to build the inset
        // from.
        if (n > 0 && std::fabs(p.x - kept[n - 1].x) < 0.001f && std::fabs(p.y - kept[n - 1].y) < 0.001f) continue;
        kept[n++] = p;
    }
    // Drops closing points that repeat the first one. A triangle that collapses this way ends with
    // two points, and PopLayer leaves the drawing under such a layer unclipped.
    while (n > 2 && std::fabs(kept[n - 1].x - kept[0].x) <= 0.001f && std::fabs(kept[n - 1].y - kept[0].y) <= 0.001f) {
        if (n <= 3) {
            n = 2;
            break;
        }
        --n;
    }
    // Twice the signed area, positive for a clockwise outline with y down: (0, 0), (10, 0), (10,
    // 10), (0, 10) sums to 200. A negative sum means the order must be reversed, since the edge
    // tests take the inside to be on the clockwise side.
    float area = 0.0f;
    for (int i = 0; i < n; ++i) {
        ImVec2 prev = kept[(i + n - 1) % n], p = kept[i];
        area += prev.x * p.y - p.x * prev.y;
    }
    if (area < 0.0f) std::reverse(kept, kept + n);
    push_outline(list, kept, n);
}

void PushLayerPolygon(const ImVec2* points, int count, ImDrawList* list)
{
    // An unusable polygon still pushes a layer, so the caller's PopLayer stays paired with it.
    if (!points || count <= 2) count = 0;
    PushLayer(list, points, count);
}

void PushLayerRoundedRect(const ImVec2& min, const ImVec2& max, ImDrawList* list, float rounding)
{
    float r = std::isfinite(rounding) ? std::max(0.0f, rounding) : 0.0f;
    // At most half the shorter side: a rounding of 30 on a 100 x 20 box becomes 10.
    r = std::min(r, 0.5f * std::min(std::fabs(max.x - min.x), std::fabs(max.y - min.y)));
    if (!(r > 0.0f)) {
        const ImVec2 corners[4] = {min, ImVec2(max.x, min.y), max, ImVec2(min.x, max.y)};
        PushLayer(list, corners, 4);
        return;
    }
    int segments = r <= 0.25f ? 2 : EffectArcSegments(r, pi * 0.5f, 1, 1, 39) + 1;
    // Kept between calls for its storage. The layer holds its own copy of the points, so the next
    // call may overwrite them.
    static ImVector<ImVec2> outline;
    outline.resize(0);
    BuildRoundedRectOutline(segments, &outline, min, max, r, 0.0f, 0.0f);
    PushLayer(list, outline.Data, outline.Size);
}

void PushLayerCircle(const ImVec2& centre, ImDrawList* list, float radius)
{
    int n = EffectArcSegments(radius, 2.0f * pi, 24, 24, 128);
    float r = radius > 0.0f ? radius : 0.0f;
    ImVec2 points[128];
    // The count must not exceed the 128 places of `points`. The full turn is left out because it
    // would repeat the first point. With a radius of 0 all points coincide, PushLayer keeps one,
    // and nothing is clipped.
    for (int k = 0; k < n; ++k) {
        float a = 2.0f * pi * float(k) / float(n);
        points[k] = ImVec2(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
    }
    PushLayer(list, points, n);
}

// [SECTION] Popping

int PopLayer()
{
    if (layers.empty()) return 0;
    const ClipLayer& layer = layers.back();
    ImDrawList* list = layer.List;
    if (list->IdxBuffer.Size > layer.FirstIndex && layer.PointCount >= 3 && !list->CmdBuffer.empty()) {
        const float w = fringe_width(list);
        // The command current at the push may since have been merged away.
        int first_cmd = std::min(std::max(layer.FirstCommand, 0), list->CmdBuffer.Size - 1);
        while (first_cmd > 0 && int(list->CmdBuffer[first_cmd].IdxOffset) > layer.FirstIndex) --first_cmd;
        // The indices are copied out first because the buffer is cut back to the push position and
        // refilled, and clipping may write more indices than it has read.
        gathered.resize(0);
        gathered_command.resize(0);
        for (int c = first_cmd; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            int from = std::max(int(cmd.IdxOffset), layer.FirstIndex);
            int to = int(cmd.IdxOffset + cmd.ElemCount);
            for (int i = from; i < to; ++i) {
                gathered.push_back(list->IdxBuffer[i]);
                gathered_command.push_back(c);
            }
        }
        list->IdxBuffer.resize(layer.FirstIndex);
        int g = 0;
        for (int c = first_cmd; c < list->CmdBuffer.Size; ++c) {
            ImDrawCmd& cmd = list->CmdBuffer[c];
            unsigned kept = 0;
            if (c == first_cmd) {
                // The first command may have begun before the push. With an offset of 0,
                // FirstIndex 30 and 90 elements, its first 30 indices stay untouched and the other
                // 60 are clipped.
                kept = unsigned(std::max(layer.FirstIndex - int(cmd.IdxOffset), 0));
            } else {
                // The commands before it may have shrunk or grown, so each later one starts where
                // the refilled buffer now ends.
                cmd.IdxOffset = unsigned(list->IdxBuffer.Size);
            }
            int appended = 0;
            for (; g + 2 < gathered.Size && gathered_command[g] == c; g += 3) {
                const ImDrawIdx* t = &gathered[g];
                const ImVec2 pos[3] = {list->VtxBuffer[int(cmd.VtxOffset + t[0])].pos,
                                       list->VtxBuffer[int(cmd.VtxOffset + t[1])].pos,
                                       list->VtxBuffer[int(cmd.VtxOffset + t[2])].pos};
                // Wholly inside triangles keep their vertices and indices; only those crossing the
                // edge cost new vertices.
                if (inside_all(layer.Inset, layer.PointCount, pos)) {
                    list->IdxBuffer.push_back(t[0]);
                    list->IdxBuffer.push_back(t[1]);
                    list->IdxBuffer.push_back(t[2]);
                    appended += 3;
                    continue;
                }
                if (outside_one_edge(layer.Outline, layer.PointCount, pos)) continue;
                // Copied by value, because emitting appends to the vertex buffer and may move it.
                const ClipVertex tri[3] = {clip_vertex(list->VtxBuffer[int(cmd.VtxOffset + t[0])]),
                                           clip_vertex(list->VtxBuffer[int(cmd.VtxOffset + t[1])]),
                                           clip_vertex(list->VtxBuffer[int(cmd.VtxOffset + t[2])])};
                appended += clip_triangle(list, cmd, layer, tri, w);
            }
            // A stray index left over from a command whose count was not a
            // multiple of three is dropped with it.
            while (g < gathered.Size && gathered_command[g] == c) ++g;
            cmd.ElemCount = kept + unsigned(appended);
        }
        // The draw list's next primitive numbers its vertices from here and writes through these
        // pointers. Both went stale when vertices were appended and the index buffer was
        // rewritten.
        list->_VtxCurrentIdx = unsigned(list->VtxBuffer.Size) - list->CmdBuffer.back().VtxOffset;
        list->_VtxWritePtr = list->VtxBuffer.Data + list->VtxBuffer.Size;
        list->_IdxWritePtr = list->IdxBuffer.Data + list->IdxBuffer.Size;
    }
    // Ends the life of the `layer` reference, so it comes last. The return value is the number of
    // layers still open.
    layers.pop_back();
    return layers.Size;
}

} // namespace TlnGui
