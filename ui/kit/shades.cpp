#include "ui/kit/shades.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tln::ui {

namespace {

struct Triangle {
    int list = 0;
    uint32_t first = 0; // into the list's indices
    uint32_t vertex_offset = 0;
    ImVec4 box; // bounds inside the command's clip rectangle
    bool gone = false;
    bool inside = false;
};

// Kept between frames: a frame allocates nothing once they have grown.
std::vector<Triangle> triangles;
std::vector<std::vector<uint8_t>> marks; // per list, per vertex

bool empty(const ImVec4& r)
{
    return !(r.z > r.x) || !(r.w > r.y);
}

ImVec4 meet(const ImVec4& a, const ImVec4& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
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
    auto twice_area = [](const ImDrawVert* p, const ImDrawVert* q, const ImDrawVert* r) {
        return std::fabs((q->pos.x - p->pos.x) * (r->pos.y - p->pos.y) -
                         (r->pos.x - p->pos.x) * (q->pos.y - p->pos.y));
    };
    const float whole = (x1 - x0) * (y1 - y0);
    const float halves = (twice_area(corners[0], corners[1], corners[2]) +
                          twice_area(corners[3], corners[4], corners[5])) /
                         2.0f;
    if (!(whole > 0.0f) || std::fabs(halves - whole) > whole * 1e-4f) return false;
    rect = meet({x0, y0, x1, y1}, clip);
    return !empty(rect);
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

int fold_shades(ImDrawData* data)
{
    if (!data || !data->Valid) return 0;
    triangles.clear();
    marks.resize(size_t(data->CmdLists.Size));
    // A callback may draw anything: no shade after one is folded.
    size_t first_callback = SIZE_MAX;
    struct Candidate {
        size_t at;
        ImVec4 clip;
    };
    static std::vector<Candidate> candidates;
    candidates.clear();
    for (int l = 0; l < data->CmdLists.Size; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState)
                    first_callback = std::min(first_callback, triangles.size());
                continue;
            }
            const bool atlas =
                cmd.TexRef._TexData && cmd.TexRef._TexData == ImGui::GetIO().Fonts->TexData;
            for (uint32_t i = 0; i + 2 < cmd.ElemCount; i += 3) {
                Triangle t;
                t.list = l;
                t.first = cmd.IdxOffset + i;
                t.vertex_offset = cmd.VtxOffset;
                const ImDrawIdx* idx = &list->IdxBuffer[int(t.first)];
                ImVec2 p[3];
                for (int c = 0; c < 3; ++c)
                    p[c] = list->VtxBuffer[int(t.vertex_offset + idx[c])].pos;
                const ImVec4 bounds(
                    std::min({p[0].x, p[1].x, p[2].x}), std::min({p[0].y, p[1].y, p[2].y}),
                    std::max({p[0].x, p[1].x, p[2].x}), std::max({p[0].y, p[1].y, p[2].y}));
                t.box = meet(bounds, cmd.ClipRect);
                if (atlas && i + 5 < cmd.ElemCount && triangles.size() < first_callback)
                    candidates.push_back({triangles.size(), cmd.ClipRect});
                triangles.push_back(t);
            }
        }
    }
    int folded = 0;
    for (const Candidate& c : candidates) {
        if (c.at + 1 >= triangles.size() || triangles[c.at].gone || triangles[c.at + 1].gone)
            continue;
        ImVec4 rect;
        uint32_t alpha = 0;
        if (!shade_of(data, triangles[c.at], triangles[c.at + 1], c.clip, rect, alpha)) continue;
        if (fold(data, c.at, rect, alpha)) ++folded;
    }
    return folded;
}

} // namespace tln::ui
