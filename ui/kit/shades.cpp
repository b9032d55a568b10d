#include "ui/kit/shades.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tln::ui {

namespace {

struct Triangle {
    int list = 0;
    int command = 0;
    uint32_t first = 0; // into the list's indices
    uint32_t vertex_offset = 0;
    ImVec4 bounds;
    ImVec4 box; // bounds inside the command's clip rectangle
    bool gone = false;
    bool inside = false;
    bool atlas = false; // drawn with the font atlas, whose white texel fills
};

// Kept between frames: a frame allocates nothing once they have grown.
std::vector<Triangle> triangles;
std::vector<std::vector<uint8_t>> marks; // per list, per vertex
size_t first_callback = SIZE_MAX;        // the first triangle after a drawing callback

bool empty(const ImVec4& r)
{
    return !(r.z > r.x) || !(r.w > r.y);
}

ImVec4 meet(const ImVec4& a, const ImVec4& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

// A command's clip as the device's scissor holds it, back in the GUI's
// units: the backend cuts the clip's corner and its size down to whole
// framebuffer pixels each (the y from the framebuffer's bottom). A shade
// clipped between pixels covers only the scissor's pixels, so what it
// darkens when folded must end where they do.
ImVec4 scissor_of(const ImDrawData* data, const ImVec4& clip)
{
    const ImVec2 off = data->DisplayPos, scale = data->FramebufferScale;
    if (!(scale.x > 0.0f) || !(scale.y > 0.0f)) return clip;
    const float height = float(int(data->DisplaySize.y * scale.y));
    const ImVec2 min((clip.x - off.x) * scale.x, (clip.y - off.y) * scale.y);
    const ImVec2 max((clip.z - off.x) * scale.x, (clip.w - off.y) * scale.y);
    if (!(max.x > min.x) || !(max.y > min.y)) return {clip.x, clip.y, clip.x, clip.y};
    // Far past any framebuffer the casts would overflow: such an edge cuts
    // nothing that is drawn, and stays as it is.
    constexpr float far = 1.0e7f;
    if (!(std::fabs(min.x) < far && std::fabs(max.x) < far && std::fabs(min.y) < far &&
          std::fabs(max.y) < far))
        return clip;
    const float left = float(int(min.x));
    const float right = left + float(int(max.x - min.x));
    const float bottom = height - float(int(height - max.y));
    const float top = bottom - float(int(max.y - min.y));
    return {left / scale.x + off.x, top / scale.y + off.y, right / scale.x + off.x,
            bottom / scale.y + off.y};
}

bool within(const ImVec4& box, const ImVec4& r)
{
    constexpr float e = 0.01f;
    return box.x >= r.x - e && box.y >= r.y - e && box.z <= r.z + e && box.w <= r.w + e;
}

const ImDrawIdx* indices_of(const ImDrawData* data, const Triangle& t)
{
    return &data->CmdLists[t.list]->IdxBuffer[int(t.first)];
}

ImDrawVert& vertex_of(ImDrawData* data, const Triangle& t, int corner)
{
    ImDrawList* list = data->CmdLists[t.list];
    return list->VtxBuffer[int(t.vertex_offset + indices_of(data, t)[corner])];
}

// The areas of a quad's two triangles, given as their six corners, added up.
float halves_area(const ImDrawVert* const (&corners)[6])
{
    auto twice_area = [](const ImDrawVert* p, const ImDrawVert* q, const ImDrawVert* r) {
        return std::fabs((q->pos.x - p->pos.x) * (r->pos.y - p->pos.y) -
                         (r->pos.x - p->pos.x) * (q->pos.y - p->pos.y));
    };
    return (twice_area(corners[0], corners[1], corners[2]) +
            twice_area(corners[3], corners[4], corners[5])) /
           2.0f;
}

// Two triangles of one command that make a rectangle of one translucent
// black on the white texel (what a filled rectangle draws): its rectangle
// inside the clip, and its alpha.
bool shade_of(ImDrawData* data, const Triangle& a, const Triangle& b, const ImVec4& clip,
              ImVec4& rect, uint32_t& alpha)
{
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    const ImDrawVert* corners[6];
    for (int i = 0; i < 3; ++i) {
        corners[i] = &vertex_of(data, a, i);
        corners[i + 3] = &vertex_of(data, b, i);
    }
    const uint32_t colour = corners[0]->col;
    alpha = colour >> IM_COL32_A_SHIFT;
    if ((colour & ~IM_COL32_A_MASK) != 0 || alpha == 0 || alpha == 255) return false;
    float x0 = corners[0]->pos.x, x1 = x0, y0 = corners[0]->pos.y, y1 = y0;
    for (const ImDrawVert* v : corners) {
        if (v->col != colour || v->uv.x != white.x || v->uv.y != white.y) return false;
        x0 = std::min(x0, v->pos.x);
        x1 = std::max(x1, v->pos.x);
        y0 = std::min(y0, v->pos.y);
        y1 = std::max(y1, v->pos.y);
    }
    // Every corner on the rectangle's corners, and the two halves' areas
    // add up to the whole: they cover it once.
    for (const ImDrawVert* v : corners)
        if ((v->pos.x != x0 && v->pos.x != x1) || (v->pos.y != y0 && v->pos.y != y1)) return false;
    const float whole = (x1 - x0) * (y1 - y0);
    const float halves = halves_area(corners);
    if (!(whole > 0.0f) || std::fabs(halves - whole) > whole * 1e-4f) return false;
    rect = meet({x0, y0, x1, y1}, clip);
    return !empty(rect);
}

// Two triangles of one command that make a rectangle of one colour whose
// texture coordinates follow its sides (a filled rectangle, a picture):
// its rectangle and the coordinates at its corners.
bool plain_quad(ImDrawData* data, const Triangle& a, const Triangle& b, ImVec4& rect, ImVec4& uv)
{
    if (a.list != b.list || a.command != b.command || b.first != a.first + 3) return false;
    const ImDrawVert* corners[6];
    for (int i = 0; i < 3; ++i) {
        corners[i] = &vertex_of(data, a, i);
        corners[i + 3] = &vertex_of(data, b, i);
    }
    float x0 = corners[0]->pos.x, x1 = x0, y0 = corners[0]->pos.y, y1 = y0;
    for (const ImDrawVert* v : corners) {
        if (v->col != corners[0]->col) return false;
        x0 = std::min(x0, v->pos.x);
        x1 = std::max(x1, v->pos.x);
        y0 = std::min(y0, v->pos.y);
        y1 = std::max(y1, v->pos.y);
    }
    if (!(x1 > x0) || !(y1 > y0)) return false;
    // u by the side a corner is on, v likewise, the same at every corner.
    bool seen_x[2] = {}, seen_y[2] = {};
    float u[2] = {}, v[2] = {};
    for (const ImDrawVert* c : corners) {
        const int sx = c->pos.x == x0 ? 0 : c->pos.x == x1 ? 1 : -1;
        const int sy = c->pos.y == y0 ? 0 : c->pos.y == y1 ? 1 : -1;
        if (sx < 0 || sy < 0) return false;
        if (seen_x[sx] && u[sx] != c->uv.x) return false;
        if (seen_y[sy] && v[sy] != c->uv.y) return false;
        seen_x[sx] = seen_y[sy] = true;
        u[sx] = c->uv.x;
        v[sy] = c->uv.y;
    }
    if (!seen_x[0] || !seen_x[1] || !seen_y[0] || !seen_y[1]) return false;
    const float whole = (x1 - x0) * (y1 - y0);
    const float halves = halves_area(corners);
    if (std::fabs(halves - whole) > whole * 1e-4f) return false;
    rect = {x0, y0, x1, y1};
    uv = {u[0], v[0], u[1], v[1]};
    return true;
}

// Cuts the rectangle of triangles at and at + 1 (plain_quad's) along the
// shade's sides: the part under the shade and up to four bands about it,
// each with its own corners and the coordinates the whole had there. The
// indices after it in its list move up, and the commands and triangle
// records that name them with them: only the records of the rectangle
// itself are stale, its indices now holding the first piece. Without
// keep_inside the part under the rectangle is left out, and there must be
// a part outside it.
bool cut_quad(ImDrawData* data, const Triangle& at, const ImVec4& quad, const ImVec4& uv,
              const ImVec4& shade, bool keep_inside = true)
{
    const ImVec4 in = meet(quad, shade);
    if (empty(in)) return false;
    ImVec4 pieces[5] = {in};
    int count = keep_inside ? 1 : 0;
    auto add = [&](const ImVec4& r) {
        if (!empty(r)) pieces[count++] = r;
    };
    add({quad.x, quad.y, quad.z, in.y});
    add({quad.x, in.w, quad.z, quad.w});
    add({quad.x, in.y, in.x, in.w});
    add({in.z, in.y, quad.z, in.w});
    if (count == (keep_inside ? 1 : 0)) return false; // nothing outside; or nothing left
    ImDrawList* list = data->CmdLists[at.list];
    ImDrawCmd& cmd = list->CmdBuffer[at.command];
    const uint32_t base = uint32_t(list->VtxBuffer.Size) - cmd.VtxOffset;
    if (uint64_t(base) + uint64_t(count) * 4 > (uint64_t(1) << (8 * sizeof(ImDrawIdx))))
        return false;
    const ImU32 colour = vertex_of(data, at, 0).col;
    auto u_at = [&](float x) { return uv.x + (x - quad.x) / (quad.z - quad.x) * (uv.z - uv.x); };
    auto v_at = [&](float y) { return uv.y + (y - quad.y) / (quad.w - quad.y) * (uv.w - uv.y); };
    const int added = (count - 1) * 6;
    const int tail = list->IdxBuffer.Size - int(at.first + 6);
    list->IdxBuffer.resize(list->IdxBuffer.Size + added);
    ImDrawIdx* idx = &list->IdxBuffer[int(at.first)];
    std::memmove(idx + 6 + added, idx + 6, size_t(tail) * sizeof(ImDrawIdx));
    for (int p = 0; p < count; ++p) {
        const ImVec4& r = pieces[p];
        const ImDrawIdx first = ImDrawIdx(base + uint32_t(p) * 4);
        for (const ImVec2 corner :
             {ImVec2(r.x, r.y), ImVec2(r.z, r.y), ImVec2(r.z, r.w), ImVec2(r.x, r.w)}) {
            ImDrawVert v;
            v.pos = corner;
            v.uv = ImVec2(u_at(corner.x), v_at(corner.y));
            // The rectangle's own corners keep their coordinates exactly.
            if (corner.x == quad.x) v.uv.x = uv.x;
            if (corner.x == quad.z) v.uv.x = uv.z;
            if (corner.y == quad.y) v.uv.y = uv.y;
            if (corner.y == quad.w) v.uv.y = uv.w;
            v.col = colour;
            list->VtxBuffer.push_back(v);
        }
        const ImDrawIdx quad_indices[6] = {first, ImDrawIdx(first + 1), ImDrawIdx(first + 2),
                                           first, ImDrawIdx(first + 2), ImDrawIdx(first + 3)};
        std::memcpy(idx + p * 6, quad_indices, sizeof quad_indices);
    }
    cmd.ElemCount += unsigned(added);
    // The list stays whole for whoever reads it after this frame: the GUI
    // keeps a closing window's list and draws it again while it fades, and
    // checks that its write cursors stand at the ends of its buffers.
    list->_VtxWritePtr = list->VtxBuffer.Data + list->VtxBuffer.Size;
    list->_IdxWritePtr = list->IdxBuffer.Data + list->IdxBuffer.Size;
    list->_VtxCurrentIdx += unsigned(count) * 4;
    // By where their indices lie, not by their order: the GUI draws a
    // modal's dimming first in its window's list, its indices last.
    const uint32_t after = at.first + 6;
    for (int c = 0; c < list->CmdBuffer.Size; ++c)
        if (c != at.command && list->CmdBuffer[c].IdxOffset >= after)
            list->CmdBuffer[c].IdxOffset += unsigned(added);
    const int list_index = at.list;
    for (Triangle& t : triangles)
        if (t.list == list_index && t.first >= after) t.first += uint32_t(added);
    data->TotalIdxCount += added;
    data->TotalVtxCount += count * 4;
    return true;
}

bool fold(ImDrawData* data, size_t shade, const ImVec4& rect, uint32_t alpha)
{
    for (size_t i = 0; i < shade; ++i) {
        Triangle& t = triangles[i];
        t.inside = false;
        if (t.gone || empty(meet(t.box, rect))) continue;
        if (!within(t.box, rect)) return false;
        t.inside = true;
    }
    // A vertex of a triangle under the shade that another triangle uses
    // too would darken that one as well.
    for (size_t l = 0; l < marks.size(); ++l)
        marks[l].assign(size_t(data->CmdLists[int(l)]->VtxBuffer.Size), 0);
    for (size_t i = 0; i < triangles.size(); ++i) {
        const Triangle& t = triangles[i];
        if (t.gone || (i < shade && t.inside) || i == shade || i == shade + 1) continue;
        for (int c = 0; c < 3; ++c)
            marks[size_t(t.list)][t.vertex_offset + indices_of(data, t)[c]] = 1;
    }
    for (size_t i = 0; i < shade; ++i) {
        const Triangle& t = triangles[i];
        if (!t.inside) continue;
        for (int c = 0; c < 3; ++c)
            if (marks[size_t(t.list)][t.vertex_offset + indices_of(data, t)[c]] == 1) return false;
    }
    const uint32_t keep = 255 - alpha;
    for (size_t i = 0; i < shade; ++i) {
        const Triangle& t = triangles[i];
        if (!t.inside) continue;
        for (int c = 0; c < 3; ++c) {
            uint8_t& mark = marks[size_t(t.list)][t.vertex_offset + indices_of(data, t)[c]];
            if (mark == 2) continue;
            mark = 2;
            ImU32& col = vertex_of(data, t, c).col;
            ImU32 out = col & IM_COL32_A_MASK;
            for (int shift : {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT}) {
                const uint32_t v = (col >> shift) & 0xFF;
                out |= ((v * keep + 127) / 255) << shift;
            }
            col = out;
        }
    }
    // The shade's indices all name one vertex: nothing left to rasterise.
    for (size_t i : {shade, shade + 1}) {
        Triangle& t = triangles[i];
        ImDrawIdx* idx = &data->CmdLists[t.list]->IdxBuffer[int(t.first)];
        idx[1] = idx[2] = idx[0];
        t.gone = true;
    }
    return true;
}

} // namespace

namespace {

struct Candidate {
    size_t at;
    ImVec4 clip;
};

// The triangles of the draw data in drawing order, and the places where a
// shade may start (the atlas's, before any callback that draws).
void collect(ImDrawData* data, std::vector<Candidate>& candidates)
{
    triangles.clear();
    candidates.clear();
    marks.resize(size_t(data->CmdLists.Size));
    // A callback may draw anything: no shade after one is folded.
    first_callback = SIZE_MAX;
    for (int l = 0; l < data->CmdLists.Size; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (int k = 0; k < list->CmdBuffer.Size; ++k) {
            const ImDrawCmd& cmd = list->CmdBuffer[k];
            if (cmd.UserCallback) {
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState)
                    first_callback = std::min(first_callback, triangles.size());
                continue;
            }
            const bool atlas =
                cmd.TexRef._TexData && cmd.TexRef._TexData == ImGui::GetIO().Fonts->TexData;
            const ImVec4 scissor = scissor_of(data, cmd.ClipRect);
            for (uint32_t i = 0; i + 2 < cmd.ElemCount; i += 3) {
                Triangle t;
                t.list = l;
                t.command = k;
                t.first = cmd.IdxOffset + i;
                t.vertex_offset = cmd.VtxOffset;
                const ImDrawIdx* idx = &list->IdxBuffer[int(t.first)];
                ImVec2 p[3];
                for (int c = 0; c < 3; ++c)
                    p[c] = list->VtxBuffer[int(t.vertex_offset + idx[c])].pos;
                const ImVec4 bounds(
                    std::min({p[0].x, p[1].x, p[2].x}), std::min({p[0].y, p[1].y, p[2].y}),
                    std::max({p[0].x, p[1].x, p[2].x}), std::max({p[0].y, p[1].y, p[2].y}));
                t.bounds = bounds;
                t.box = meet(bounds, scissor);
                t.atlas = atlas;
                if (atlas && i + 5 < cmd.ElemCount && triangles.size() < first_callback)
                    candidates.push_back({triangles.size(), scissor});
                triangles.push_back(t);
            }
        }
    }
}

// Where everything under the shade that reaches out of it is a plain
// rectangle, cuts those along the shade's sides, so the shade may fold.
bool cut_under(ImDrawData* data, size_t shade, const ImVec4& rect)
{
    struct Cut {
        size_t at;
        ImVec4 quad, uv;
    };
    static std::vector<Cut> cuts;
    cuts.clear();
    for (size_t i = 0; i < shade; ++i) {
        const Triangle& t = triangles[i];
        if (t.gone || empty(meet(t.box, rect)) || within(t.box, rect)) continue;
        if (!cuts.empty() && cuts.back().at + 1 == i) continue; // its quad's second half
        Cut c;
        if (i + 1 < shade && plain_quad(data, t, triangles[i + 1], c.quad, c.uv))
            c.at = i;
        else if (i > 0 && (cuts.empty() || cuts.back().at + 1 < i - 1) &&
                 plain_quad(data, triangles[i - 1], t, c.quad, c.uv))
            c.at = i - 1;
        else
            return false;
        cuts.push_back(c);
    }
    if (cuts.empty()) return false;
    // Each cut moves the records of the quads still to cut with their indices.
    for (size_t k = cuts.size(); k-- > 0;)
        if (!cut_quad(data, triangles[cuts[k].at], cuts[k].quad, cuts[k].uv, rect))
            return k + 1 < cuts.size();
    return true;
}

} // namespace

namespace {

bool contains(const ImVec4& outer, const ImVec4& r)
{
    return r.x >= outer.x && r.y >= outer.y && r.z <= outer.z && r.w <= outer.w;
}

// Two triangles that fill a rectangle of a colour whose alpha is whole on
// the white texel, inside their clip rectangle: the blend writes their
// colour over every pixel they cover, whatever was there.
bool opaque_cover(ImDrawData* data, const Triangle& a, const Triangle& b, ImVec4& rect)
{
    // Most triangles fail on their first corner, before the whole look.
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    const ImDrawVert& first = vertex_of(data, a, 0);
    if (!a.atlas || (first.col & IM_COL32_A_MASK) != IM_COL32_A_MASK || first.uv.x != white.x ||
        first.uv.y != white.y)
        return false;
    ImVec4 uv;
    if (!plain_quad(data, a, b, rect, uv)) return false;
    if (uv.x != white.x || uv.z != white.x || uv.y != white.y || uv.w != white.y) return false;
    // Small ones hide little, and each costs a look over all before it.
    constexpr float least_area = 32.0f * 32.0f;
    if ((rect.z - rect.x) * (rect.w - rect.y) < least_area) return false;
    return contains(scissor_of(data, data->CmdLists[a.list]->CmdBuffer[a.command].ClipRect), rect);
}

// What an opaque rectangle hides is not drawn: a triangle wholly under it
// is dropped, a plain rectangle partly under it cut to the part that shows.
// Returns the number of triangles dropped and rectangles cut.
int drop_hidden(ImDrawData* data)
{
    static std::vector<Candidate> unused;
    int changed = 0;
    int cuts_left = 8;
    collect(data, unused);
    for (size_t k = 1; k + 1 < triangles.size() && k + 1 < first_callback; ++k) {
        ImVec4 cover;
        if (triangles[k].gone || !opaque_cover(data, triangles[k], triangles[k + 1], cover))
            continue;
        // From the last down; a cut moves the records it does not cut with
        // their indices.
        bool cut = false;
        for (size_t i = k; i-- > 0;) {
            Triangle& t = triangles[i];
            if (t.gone || empty(meet(t.box, cover))) continue;
            // By its own bounds, not those its clip leaves: the scissor
            // may round the clip outwards.
            if (contains(cover, t.bounds)) {
                ImDrawIdx* idx = &data->CmdLists[t.list]->IdxBuffer[int(t.first)];
                idx[1] = idx[2] = idx[0];
                t.gone = true;
                ++changed;
                continue;
            }
            ImVec4 quad, uv;
            if (cuts_left == 0 || i + 1 >= k || triangles[i + 1].gone ||
                !plain_quad(data, t, triangles[i + 1], quad, uv))
                continue;
            const ImVec4 clip =
                scissor_of(data, data->CmdLists[t.list]->CmdBuffer[t.command].ClipRect);
            // Cut along the cover's sides only where its clip does not cut
            // the rectangle first: the pieces rasterise as the whole did.
            if (!contains(clip, quad) || !cut_quad(data, t, quad, uv, cover, false)) continue;
            // Their indices now hold pieces.
            t.gone = triangles[i + 1].gone = true;
            --cuts_left;
            ++changed;
            cut = true;
        }
        // The pieces have no records of their own: the look starts over.
        if (cut) {
            collect(data, unused);
            k = 0;
        }
    }
    return changed;
}

} // namespace

int fold_shades(ImDrawData* data)
{
    if (!data || !data->Valid) return 0;
    static std::vector<Candidate> candidates;
    collect(data, candidates);
    int folded = 0;
    // Each cut starts the look over, the records stale; a few per frame.
    int cuts_left = 8;
    for (size_t n = 0; n < candidates.size(); ++n) {
        const Candidate c = candidates[n];
        if (c.at + 1 >= triangles.size() || triangles[c.at].gone || triangles[c.at + 1].gone)
            continue;
        ImVec4 rect;
        uint32_t alpha = 0;
        if (!shade_of(data, triangles[c.at], triangles[c.at + 1], c.clip, rect, alpha)) continue;
        if (fold(data, c.at, rect, alpha)) {
            ++folded;
            continue;
        }
        if (cuts_left > 0 && cut_under(data, c.at, rect)) {
            --cuts_left;
            collect(data, candidates);
            n = size_t(-1);
        }
    }
    // After the folds, which drop the shades that this would cut instead.
    drop_hidden(data);
    return folded;
}

} // namespace tln::ui
