// [SECTION] Symbol shapes
// [SECTION] Layer transform
// [SECTION] Drawn marks kept
// [SECTION] Drawing
#include "ui/kit/emblems.h"

#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "gui/draw/fill.h"
#include "gui/draw/icons/icons.h"
#include "gui/draw/stroke.h"
#include "ui/kit/classic/draw.h"

namespace tln::ui {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int procedural_count = 30;

// [SECTION] Symbol shapes

using Contour = std::vector<ImVec2>;

ImVec2 polar(double radius, double degrees)
{
    double a = degrees * pi / 180.0;
    return ImVec2(float(radius * std::cos(a)), float(radius * std::sin(a)));
}

// `count` points of one radius from `start` degrees in steps of `step`.
Contour ring(int count, double radius, double start, double step)
{
    Contour out;
    for (int i = 0; i < count; ++i) out.push_back(polar(radius, start + step * i));
    return out;
}

// Stretches the shape, per axis, so its bounding box becomes -1..1.
void fit(EmblemShape& shape)
{
    float min_x = 1e30f, min_y = 1e30f, max_x = -1e30f, max_y = -1e30f;
    for (const Contour& c : shape.fills)
        for (ImVec2 p : c) {
            min_x = std::fmin(min_x, p.x);
            min_y = std::fmin(min_y, p.y);
            max_x = std::fmax(max_x, p.x);
            max_y = std::fmax(max_y, p.y);
        }
    if (max_x - min_x < 0.0001f || max_y - min_y < 0.0001f) return;
    for (Contour& c : shape.fills)
        for (ImVec2& p : c) {
            p.x = 2.0f * (p.x - min_x) / (max_x - min_x) - 1.0f;
            p.y = 2.0f * (p.y - min_y) / (max_y - min_y) - 1.0f;
        }
}

ImVec2 quadratic(ImVec2 a, ImVec2 control, ImVec2 b, float t)
{
    float u = 1.0f - t;
    return ImVec2(u * u * a.x + 2 * u * t * control.x + t * t * b.x,
                  u * u * a.y + 2 * u * t * control.y + t * t * b.y);
}

EmblemShape build(int symbol)
{
    EmblemShape shape;
    auto& fills = shape.fills;
    bool fitted = false;
    switch (symbol) {
    default: // the Circle
        fills.push_back(ring(48, 1, -90, 7.5));
        break;
    case 1:
        fills.push_back(ring(48, 1, -90, 7.5));
        fills.push_back(ring(40, 0.64, -90, 9));
        break;
    case 2:
        fills.push_back(ring(29, 1, 180, 180.0 / 28.0));
        fitted = true;
        break;
    case 3: {
        Contour c{{-1, 1}};
        for (int i = 0; i <= 20; ++i) {
            ImVec2 p = polar(2, 270 + 4.5 * i);
            c.push_back(ImVec2(-1 + p.x, 1 + p.y));
        }
        fills.push_back(c);
        break;
    }
    case 4:
        fills.push_back({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
        break;
    case 5: {
        const ImVec2 corners[4] = {{0.62f, -0.62f}, {0.62f, 0.62f}, {-0.62f, 0.62f}, {-0.62f, -0.62f}};
        Contour c;
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 8; ++i) {
                ImVec2 p = polar(0.38, -90 + 90 * k + 90.0 / 7.0 * i);
                c.push_back(ImVec2(corners[k].x + p.x, corners[k].y + p.y));
            }
        fills.push_back(c);
        break;
    }
    case 6:
        fills.push_back({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
        fills.push_back({{-0.66f, -0.66f}, {0.66f, -0.66f}, {0.66f, 0.66f}, {-0.66f, 0.66f}});
        break;
    case 7:
        fills.push_back({{0, -1}, {1, 1}, {-1, 1}});
        break;
    case 8:
        fills.push_back({{-1, -1}, {1, 1}, {-1, 1}});
        break;
    case 9:
        fills.push_back({{-0.55f, -1}, {0.55f, -1}, {1, 1}, {-1, 1}});
        break;
    case 10:
        fills.push_back({{-0.45f, -1}, {1, -1}, {0.45f, 1}, {-1, 1}});
        break;
    case 11:
        fills.push_back({{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
        break;
    case 12:
        fills.push_back(ring(5, 1, -90, 72));
        fitted = true;
        break;
    case 13:
        fills.push_back(ring(6, 1, -90, 60));
        fitted = true;
        break;
    case 14:
        fills.push_back(ring(8, 1, -67.5, 45));
        fitted = true;
        break;
    case 15: {
        Contour c;
        for (int i = 0; i < 10; ++i) c.push_back(polar(i % 2 ? 0.42 : 1.0, -90 + 36 * i));
        fills.push_back(c);
        fitted = true;
        break;
    }
    case 16:
        fills.push_back({{0, -1}, {0.2121f, -0.2121f}, {1, 0}, {0.2121f, 0.2121f}, {0, 1},
                         {-0.2121f, 0.2121f}, {-1, 0}, {-0.2121f, -0.2121f}});
        break;
    case 17: {
        Contour c;
        for (int i = 0; i < 24; ++i) c.push_back(polar(i % 2 ? 0.72 : 1.0, -90 + 15 * i));
        fills.push_back(c);
        break;
    }
    case 18:
        fills.push_back({{-0.34f, -1}, {0.34f, -1}, {0.34f, -0.34f}, {1, -0.34f}, {1, 0.34f},
                         {0.34f, 0.34f}, {0.34f, 1}, {-0.34f, 1}, {-0.34f, 0.34f}, {-1, 0.34f},
                         {-1, -0.34f}, {-0.34f, -0.34f}});
        break;
    case 19:
        fills.push_back({{-1, -0.16f}, {1, -0.16f}, {1, 0.16f}, {-1, 0.16f}});
        break;
    case 20:
        fills.push_back({{-1, 0.25f}, {0, -1}, {1, 0.25f}, {1, 1}, {0, -0.25f}, {-1, 1}});
        break;
    case 21:
        fills.push_back({{0, -1}, {1, 0}, {0.4f, 0}, {0.4f, 1}, {-0.4f, 1}, {-0.4f, 0}, {-1, 0}});
        break;
    case 22: {
        Contour c = ring(35, 1, 51.6, 256.8 / 34.0);
        for (int i = 0; i <= 26; ++i) {
            ImVec2 p = polar(0.82, 287.1 - 214.2 / 26.0 * i);
            c.push_back(ImVec2(0.38f + p.x, p.y));
        }
        fills.push_back(c);
        fitted = true;
        break;
    }
    case 23: {
        Contour c{{-1, -1}, {1, -1}, {1, 0.05f}};
        for (int i = 1; i <= 12; ++i)
            c.push_back(quadratic({1, 0.05f}, {0.95f, 0.78f}, {0, 1}, float(i) / 12.0f));
        for (int i = 1; i <= 11; ++i)
            c.push_back(quadratic({0, 1}, {-0.95f, 0.78f}, {-1, 0.05f}, float(i) / 12.0f));
        c.push_back({-1, 0.05f});
        fills.push_back(c);
        break;
    }
    case 24:
        for (int k = 0; k < 6; ++k) {
            const double a = -90.0 + 60.0 * k;
            const ImVec2 d = polar(1, a);
            shape.strokes.push_back({{0, 0}, {0.97f * d.x, 0.97f * d.y}});
            const float branches[2][2] = {{0.4f, 0.3f}, {0.66f, 0.22f}};
            for (const auto& b : branches)
                for (int side : {-1, 1}) {
                    const ImVec2 from(b[0] * d.x, b[0] * d.y);
                    const ImVec2 along = polar(b[1], a + side * 42.0);
                    shape.strokes.push_back({from, {from.x + along.x, from.y + along.y}});
                }
        }
        break;
    case 25:
        fills.push_back({{0.3f, -1}, {-0.75f, 0.12f}, {-0.08f, 0.12f}, {-0.35f, 1}, {0.75f, -0.22f},
                         {0.06f, -0.22f}});
        break;
    case 26: {
        Contour c;
        for (int i = 0; i < 48; ++i) {
            double t = 2 * pi * i / 48.0;
            double st = std::sin(t);
            c.push_back(ImVec2(float(16 * st * st * st),
                               float(-(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) -
                                       std::cos(4 * t)))));
        }
        fills.push_back(c);
        fitted = true;
        break;
    }
    case 27:
        fills.push_back({{-1, 1}, {-1, -0.55f}, {-0.5f, 0.1f}, {0, -1}, {0.5f, 0.1f}, {1, -0.55f}, {1, 1}});
        break;
    case 28: {
        Contour teeth;
        for (int k = 0; k < 8; ++k) {
            const double b = -90.0 + 45.0 * k;
            teeth.push_back(polar(0.76, b - 11));
            teeth.push_back(polar(1, b - 7.5));
            teeth.push_back(polar(1, b + 7.5));
            teeth.push_back(polar(0.76, b + 11));
        }
        fills.push_back(teeth);
        fills.push_back(ring(24, 0.34, -90, 15));
        break;
    }
    case 29: {
        Contour c{{0, -1}};
        for (int i = 0; i <= 30; ++i) {
            ImVec2 p = polar(0.62, -32 + 244.0 / 30.0 * i);
            c.push_back(ImVec2(p.x, 0.38f + p.y));
        }
        fills.push_back(c);
        fitted = true;
        break;
    }
    }
    if (fitted) fit(shape);
    return shape;
}

const std::array<EmblemShape, procedural_count>& shapes()
{
    static const auto cache = [] {
        std::array<EmblemShape, procedural_count> all;
        for (int i = 0; i < procedural_count; ++i) all[size_t(i)] = build(i);
        return all;
    }();
    return cache;
}

constexpr int icon_ids[30] = {18, 23, 108, 44, 38, 40, 43, 41, 42,  45, 46, 7,   54,  22,  48,
                              49, 63, 9,   102, 47, 220, 234, 235, 236, 185, 74, 80, 131, 52, 238};

// [SECTION] Layer transform

struct Frame {
    double sx, sy, cos_t, sin_t;
};

Frame frame_of(const EmblemLayer& layer)
{
    const double theta = double(layer.turn) * pi / 180.0;
    Frame f;
    f.sx = layer.width / 200.0;
    if (layer.flags & emblem_flag_mirrored) f.sx = -f.sx;
    f.sy = layer.height / 200.0;
    f.cos_t = std::cos(theta);
    f.sin_t = std::sin(theta);
    return f;
}

// With 16-bit indices and no vertex offset (OpenGL ES) a window's list holds
// 65,536 vertices, and sixteen clan members with rich emblems need several
// times that. A layer is drawn only while the list keeps room for it (the
// most any symbol was measured to need at that size, with a margin) and for
// what the page still draws after it; the layers that do not fit are left
// out rather than wrapping the indices.
constexpr size_t page_reserve = 8192;
size_t layer_vertex_bound(float r)
{
    return 2048 + size_t(10.0f * std::fmin(r, 100000.0f));
}

// Drawing reuses these lists from call to call.
struct Scratch {
    std::vector<ImVec2> points;
    std::vector<const ImVec2*> contours;
    std::vector<int> counts;
};

Scratch& scratch()
{
    static Scratch s;
    return s;
}

// [SECTION] Drawn marks kept

// A clan mark looks the same frame after frame, and rows of a room or clan
// list draw the same few marks at one size: what drawing a mark added to a
// list is kept, relative to its centre, and copied when the same layers are
// drawn again at the same size and opacity. A few marks are kept, the
// least recently used giving way; large ones (the maker's canvas) are not.
// Some symbols snap to the pixel grid, so a kept mark is copied only to a
// centre with the same fraction of a pixel, moved by whole pixels.
struct KeptMark {
    std::vector<EmblemLayer> layers;
    float r = 0, opacity = 0;
    ImVec2 fraction; // of the centre's position
    ImVec2 white_uv; // the font atlas's white pixel when drawn
    std::vector<ImDrawVert> vertices; // positions relative to the centre's whole pixel
    std::vector<uint32_t> indices;    // from the mark's first vertex
    uint64_t used = 0;
};

constexpr size_t kept_marks_max = 64;
constexpr size_t kept_vertices_max = 32768;  // one mark
constexpr size_t kept_total_max = 262144;    // all of them, about 8 MB with their indices

struct KeptMarks {
    std::vector<KeptMark> marks;
    size_t vertices = 0; // kept by all marks
    uint64_t clock = 0;
    uint64_t layers_refused = 0; // counts layers left out for want of room
};

KeptMarks& kept()
{
    static KeptMarks k;
    return k;
}

ImVec2 whole_pixel(ImVec2 p)
{
    return ImVec2(std::floor(p.x), std::floor(p.y));
}

ImVec2 fraction_of(ImVec2 p)
{
    return ImVec2(p.x - std::floor(p.x), p.y - std::floor(p.y));
}

KeptMark* find_kept(const ClanMark& mark, float r, float opacity, ImVec2 centre, ImVec2 white_uv)
{
    const ImVec2 f = fraction_of(centre);
    for (KeptMark& k : kept().marks)
        if (k.r == r && k.opacity == opacity && k.fraction.x == f.x && k.fraction.y == f.y &&
            k.white_uv.x == white_uv.x &&
            k.white_uv.y == white_uv.y && k.layers == mark.layers)
            return &k;
    return nullptr;
}

void copy_kept(ImDrawList* list, KeptMark& k, ImVec2 centre)
{
    const ImVec2 at = whole_pixel(centre);
    const int vc = int(k.vertices.size()), ic = int(k.indices.size());
    list->PrimReserve(ic, vc);
    const unsigned base = list->_VtxCurrentIdx;
    for (int i = 0; i < vc; ++i) {
        ImDrawVert v = k.vertices[size_t(i)];
        v.pos.x += at.x;
        v.pos.y += at.y;
        list->_VtxWritePtr[i] = v;
    }
    for (int i = 0; i < ic; ++i) list->_IdxWritePtr[i] = ImDrawIdx(base + k.indices[size_t(i)]);
    list->_VtxWritePtr += vc;
    list->_IdxWritePtr += ic;
    list->_VtxCurrentIdx += unsigned(vc);
    k.used = ++kept().clock;
}

// What the list holds past the marks: where a mark's drawing began.
struct ListMark {
    int vertices, indices, commands;
    unsigned current;
    unsigned vtx_offset;
    uint64_t refused;
};

ListMark list_mark(const ImDrawList* list)
{
    return {list->VtxBuffer.Size, list->IdxBuffer.Size, list->CmdBuffer.Size, list->_VtxCurrentIdx,
            list->CmdBuffer.Size ? list->CmdBuffer.back().VtxOffset : 0u, kept().layers_refused};
}

void keep(const ImDrawList* list, const ListMark& from, const ClanMark& mark, float r, float opacity,
          ImVec2 centre, ImVec2 white_uv)
{
    const int vc = list->VtxBuffer.Size - from.vertices, ic = list->IdxBuffer.Size - from.indices;
    // Only a drawing that stayed in one command, left no layer out and fits
    // the bound is kept.
    if (vc <= 0 || size_t(vc) > kept_vertices_max || list->CmdBuffer.Size != from.commands ||
        list->CmdBuffer.back().VtxOffset != from.vtx_offset || kept().layers_refused != from.refused ||
        list->_VtxCurrentIdx != from.current + unsigned(vc))
        return;
    KeptMarks& all = kept();
    while (!all.marks.empty() &&
           (all.marks.size() >= kept_marks_max || all.vertices + size_t(vc) > kept_total_max)) {
        auto oldest = all.marks.begin();
        for (auto it = all.marks.begin(); it != all.marks.end(); ++it)
            if (it->used < oldest->used) oldest = it;
        all.vertices -= oldest->vertices.size();
        *oldest = std::move(all.marks.back());
        all.marks.pop_back();
    }
    KeptMark* slot = &all.marks.emplace_back();
    all.vertices += size_t(vc);
    slot->layers = mark.layers;
    slot->r = r;
    slot->opacity = opacity;
    slot->white_uv = white_uv;
    slot->fraction = fraction_of(centre);
    const ImVec2 at = whole_pixel(centre);
    slot->vertices.assign(list->VtxBuffer.Data + from.vertices, list->VtxBuffer.Data + list->VtxBuffer.Size);
    for (ImDrawVert& v : slot->vertices) {
        v.pos.x -= at.x;
        v.pos.y -= at.y;
    }
    slot->indices.resize(size_t(ic));
    for (int i = 0; i < ic; ++i)
        slot->indices[size_t(i)] = uint32_t(list->IdxBuffer[from.indices + i]) - from.current;
    slot->used = ++all.clock;
}

} // namespace

EmblemShape build_emblem_shape(int symbol)
{
    if (symbol < 0 || symbol >= procedural_count) symbol = 0;
    return shapes()[size_t(symbol)];
}

ImVec2 to_canvas(const EmblemLayer& layer, float px, float py)
{
    const Frame f = frame_of(layer);
    const double u = px * f.sx, v = py * f.sy;
    return ImVec2(float(layer.across + 100.0 * (f.cos_t * u - f.sin_t * v)),
                  float(layer.down + 100.0 * (f.sin_t * u + f.cos_t * v)));
}

ImVec2 from_canvas(const EmblemLayer& layer, float cx, float cy)
{
    const Frame f = frame_of(layer);
    const double dx = (cx - layer.across) / 100.0, dy = (cy - layer.down) / 100.0;
    return ImVec2(float((f.cos_t * dx + f.sin_t * dy) / f.sx),
                  float((-f.sin_t * dx + f.cos_t * dy) / f.sy));
}

// [SECTION] Drawing

void draw_emblem(ImDrawList* list, const ClanMark& mark, ImVec2 min, ImVec2 max, float opacity)
{
    if (!list || mark.layers.empty()) return;
    const float r = std::fmin(max.x - min.x, max.y - min.y) / 2.0f;
    const ImVec2 centre((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f);
    list->PushClipRect(min, max, true);
    const ImVec2 white_uv = list->_Data ? list->_Data->TexUvWhitePixel : ImVec2(0, 0);
    KeptMark* k = find_kept(mark, r, opacity, centre, white_uv);
    if (k && draw_list_has_room(list, page_reserve + k->vertices.size())) {
        copy_kept(list, *k, centre);
    } else {
        const ListMark from = list_mark(list);
        for (const EmblemLayer& layer : mark.layers) draw_emblem_layer(list, layer, centre, r, opacity);
        if (!k) keep(list, from, mark, r, opacity, centre, white_uv);
    }
    list->PopClipRect();
}

void draw_emblem_layer(ImDrawList* list, const EmblemLayer& layer, ImVec2 centre, float r,
                       float opacity)
{
    if (!list || !(r > 0.0f) || !std::isfinite(r) || !std::isfinite(centre.x) ||
        !std::isfinite(centre.y))
        return;
    if (!draw_list_has_room(list, page_reserve + layer_vertex_bound(r))) {
        ++kept().layers_refused;
        return;
    }
    const float o = opacity > 0.0f ? (opacity < 1.0f ? opacity : 1.0f) : 0.0f; // NaN gives 0
    // alpha x opacity truncated; the allowance keeps a whole product whole.
    const uint32_t alpha = uint32_t(float(layer.opacity) * o + 1e-3f);
    // A clear layer draws nothing; a clear black one would otherwise pack to
    // 0, which an icon takes for the style's text colour.
    if (alpha == 0) return;
    const uint32_t colour = IM_COL32(layer.red, layer.green, layer.blue, alpha);
    const int weight = emblem_outline_weight(layer.flags);
    const bool outline = layer.flags & emblem_flag_outline;
    const Frame f = frame_of(layer);
    const double ox = (layer.across - 100.0) / 100.0, oy = (layer.down - 100.0) / 100.0;

    if (layer.shape >= 30 && layer.shape < 60) {
        const double m = std::fmax(layer.width, layer.height) / 200.0;
        if (!(m > 0.0)) return;
        const float size = float(2.0 * r * m);
        TlnGui::IconStyle style;
        style.Color = colour;
        style.Color2 = IM_COL32((layer.red * 18726) >> 16, (layer.green * 18726) >> 16,
                                (layer.blue * 18726) >> 16, alpha);
        style.StrokeWidth = std::fmax((weight * 0.35f + 1.2f) * size / 24.0f, 1.0f);
        style.Mode = outline ? TlnGui::IconModeOutline : TlnGui::IconModeFilled;
        const int first = list->VtxBuffer.Size;
        TlnGui::DrawIcon(list, icon_ids[layer.shape - 30], centre, style, size);
        // Squeeze, mirror, turn and place what the icon drew, as a symbol's
        // own frame is.
        const double rm = r * m;
        const double kx = f.sx / m, ky = f.sy / m;
        for (int i = first; i < list->VtxBuffer.Size; ++i) {
            ImVec2& p = list->VtxBuffer[i].pos;
            const double u = (p.x - centre.x) / rm * kx, v = (p.y - centre.y) / rm * ky;
            p.x = float(centre.x + rm * (f.cos_t * u - f.sin_t * v + ox / m));
            p.y = float(centre.y + rm * (f.sin_t * u + f.cos_t * v + oy / m));
        }
        return;
    }

    const EmblemShape& shape = shapes()[layer.shape < procedural_count ? layer.shape : 0];
    const float s = r * float(std::fmin(layer.width, layer.height)) / 100.0f;
    Scratch& work = scratch();
    const auto& source = shape.strokes.empty() ? shape.fills : shape.strokes;
    work.points.clear();
    work.contours.clear();
    work.counts.clear();
    for (const Contour& c : source) {
        work.counts.push_back(int(c.size()));
        for (ImVec2 p : c) {
            const double u = p.x * f.sx, v = p.y * f.sy;
            work.points.push_back(ImVec2(float(centre.x + r * (f.cos_t * u - f.sin_t * v + ox)),
                                         float(centre.y + r * (f.sin_t * u + f.cos_t * v + oy))));
        }
    }
    // Pointers are taken once the point list has stopped growing.
    size_t at = 0;
    for (int count : work.counts) {
        work.contours.push_back(work.points.data() + at);
        at += size_t(count);
    }
    const int n = int(work.counts.size());

    TlnGui::StrokeStyle style;
    style.Color = colour;
    if (!shape.strokes.empty()) {
        style.Width = std::fmax(s * (weight * 0.014f + 0.035f), 1.0f);
        style.Cap = TlnGui::LineCap::Round;
        style.Join = TlnGui::LineJoin::Round;
        for (int i = 0; i < n; ++i)
            TlnGui::StrokePolyline(list, work.contours[size_t(i)], work.counts[size_t(i)], style, false);
    } else if (outline) {
        style.Width = std::fmax((weight * 0.022f + 0.05f) * s, 1.0f);
        style.Cap = TlnGui::LineCap::Butt;
        style.Join = TlnGui::LineJoin::Miter;
        for (int i = 0; i < n; ++i)
            TlnGui::StrokePolyline(list, work.contours[size_t(i)], work.counts[size_t(i)], style, true);
    } else if (n == 1) {
        TlnGui::FillPolygon(list, work.contours[0], work.counts[0], colour);
    } else {
        TlnGui::FillPolygons(list, work.contours.data(), work.counts.data(), n, colour,
                             TlnGui::FillRule::EvenOdd);
    }
}

} // namespace tln::ui
