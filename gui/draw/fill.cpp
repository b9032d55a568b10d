// [SECTION] Contours and roles
// [SECTION] Bridging holes
// [SECTION] Ear clipping
// [SECTION] Emission
#include "gui/draw/fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "eng/log.h"
#include "gui/draw/stroke.h"

namespace TlnGui {

namespace {

constexpr int max_points = 20000;

float signed_area(const ImVec2* p, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        const ImVec2& a = p[i];
        const ImVec2& b = p[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum * 0.5f;
}

// Crossing rule: edges that straddle the point's y with their crossing to
// the right of it; an odd count is inside.
bool contains(const ImVec2* p, int n, ImVec2 q)
{
    bool inside = false;
    for (int i = 0; i < n; ++i) {
        const ImVec2& a = p[i];
        const ImVec2& b = p[(i + 1) % n];
        bool straddles = (a.y <= q.y && q.y < b.y) || (b.y <= q.y && q.y < a.y);
        if (!straddles) continue;
        float x = a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > q.x) inside = !inside;
    }
    return inside;
}

float edge_fn(ImVec2 a, ImVec2 b, ImVec2 v)
{
    return (v.y - a.y) * (b.x - a.x) - (v.x - a.x) * (b.y - a.y);
}

bool in_or_on_triangle(ImVec2 a, ImVec2 b, ImVec2 c, ImVec2 v)
{
    return edge_fn(a, b, v) >= 0.0f && edge_fn(b, c, v) >= 0.0f && edge_fn(c, a, v) >= 0.0f;
}

bool in_or_on_either(ImVec2 a, ImVec2 b, ImVec2 c, ImVec2 v)
{
    float e0 = edge_fn(a, b, v), e1 = edge_fn(b, c, v), e2 = edge_fn(c, a, v);
    return (e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f) || (e0 <= 0.0f && e1 <= 0.0f && e2 <= 0.0f);
}

// A contour reaching past 1e18 pixels lies far off any image, and there the
// ear tests' products lose every digit: thousands of its points would fail
// as ears again and again. It is left out, as a non-finite point is.
bool within_reach(const ImVec2* p, int n)
{
    constexpr float reach = 1e18f;
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(p[i].x) <= reach) || !(std::fabs(p[i].y) <= reach)) return false;
    return true;
}

bool near_same(ImVec2 a, ImVec2 b)
{
    return std::fabs(a.x - b.x) <= 1e-6f && std::fabs(a.y - b.y) <= 1e-6f;
}

struct Contours {
    ImVector<ImVec2>& pts;
    ImVector<int>& start;
    ImVector<int>& count;
    ImVector<float>& area;
    const ImVec2* of(int i) const { return pts.Data + start[i]; }
};

// [SECTION] Bridging holes

// Cuts `hole` into the ring along a ray from its rightmost point; false
// when no ring edge lies on the ray (the hole stays uncut).
bool bridge_hole(const Contours& c, int hole, ImVector<int>& ring, ImVector<int>& spliced)
{
    const ImVec2* pts = c.pts.Data;
    int hs = c.start[hole], hn = c.count[hole];
    int mi = 0;
    for (int k = 1; k < hn; ++k)
        if (pts[hs + k].x > pts[hs + mi].x) mi = k;
    ImVec2 m = pts[hs + mi];
    int size = ring.Size;
    float best = 1e30f;
    int hit_edge = -1;
    for (int e = 0; e < size; ++e) {
        ImVec2 a = pts[ring[e]], b = pts[ring[(e + 1) % size]];
        if (a.y == b.y) continue;
        if (m.y < std::min(a.y, b.y) || m.y > std::max(a.y, b.y)) continue;
        float x = a.x + (m.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x >= m.x && x < best) {
            best = x;
            hit_edge = e;
        }
    }
    if (hit_edge < 0) return false;
    ImVec2 hit(best, m.y);
    int e0 = hit_edge, e1 = (hit_edge + 1) % size;
    int cand = pts[ring[e0]].x > pts[ring[e1]].x ? e0 : e1;
    ImVec2 cp = pts[ring[cand]];
    int chosen = cand;
    float best_cos = -2.0f, best_dist = 0.0f;
    for (int v = 0; v < size; ++v) {
        if (v == cand) continue;
        ImVec2 q = pts[ring[v]];
        if (q.x < m.x) continue;
        if (!in_or_on_either(m, hit, cp, q)) continue;
        float d = std::sqrt((q.x - m.x) * (q.x - m.x) + (q.y - m.y) * (q.y - m.y));
        if (d <= 0.0f) continue;
        float cs = (q.x - m.x) / d;
        if (cs > best_cos || (cs == best_cos && d < best_dist)) {
            best_cos = cs;
            best_dist = d;
            chosen = v;
        }
    }
    spliced.resize(0);
    for (int k = 0; k <= chosen; ++k) spliced.push_back(ring[k]);
    for (int k = 0; k <= hn; ++k) spliced.push_back(hs + (mi + k) % hn);
    spliced.push_back(ring[chosen]);
    for (int k = chosen + 1; k < size; ++k) spliced.push_back(ring[k]);
    ring.swap(spliced);
    return true;
}

// [SECTION] Ear clipping

// The ear test asks which other ring vertices lie in a triangle. Past a few
// dozen vertices they are kept in a grid of about one vertex a cell over
// the ring's bounds, so the test reads only the cells under the triangle's
// bounds: a vertex outside those bounds is outside the triangle, and the
// answer is the one a walk over the whole ring gives.
struct EarGrid {
    ImVector<int> cell_start;  // per cell, its first entry in `entries`
    ImVector<int> entries;     // ring positions, cell after cell
    ImVector<unsigned char> alive;
    ImVec2 lo{0, 0};
    float scale_x = 0, scale_y = 0;
    int columns = 1, rows = 1;

    int column(float x) const { return std::clamp(int((x - lo.x) * scale_x), 0, columns - 1); }
    int row(float y) const { return std::clamp(int((y - lo.y) * scale_y), 0, rows - 1); }

    void build(const ImVec2* pts, const ImVector<int>& ring)
    {
        const int m = ring.Size;
        ImVec2 hi = lo = pts[ring[0]];
        for (int i = 1; i < m; ++i) {
            const ImVec2 p = pts[ring[i]];
            lo = ImVec2(std::min(lo.x, p.x), std::min(lo.y, p.y));
            hi = ImVec2(std::max(hi.x, p.x), std::max(hi.y, p.y));
        }
        const int side = std::max(1, int(std::sqrt(float(m))));
        columns = hi.x > lo.x ? side : 1;
        rows = hi.y > lo.y ? side : 1;
        // Spans reach 2e18 at most (within_reach), so the scales stay finite.
        scale_x = hi.x > lo.x ? float(columns) / (hi.x - lo.x) : 0.0f;
        scale_y = hi.y > lo.y ? float(rows) / (hi.y - lo.y) : 0.0f;
        cell_start.resize(columns * rows + 1);
        for (int& start : cell_start) start = 0;
        for (int i = 0; i < m; ++i) {
            const ImVec2 p = pts[ring[i]];
            ++cell_start[row(p.y) * columns + column(p.x) + 1];
        }
        for (int k = 1; k <= columns * rows; ++k) cell_start[k] += cell_start[k - 1];
        entries.resize(m);
        ImVector<int> fill_at;
        fill_at.resize(columns * rows);
        for (int k = 0; k < columns * rows; ++k) fill_at[k] = cell_start[k];
        for (int i = 0; i < m; ++i) {
            const ImVec2 p = pts[ring[i]];
            entries[fill_at[row(p.y) * columns + column(p.x)]++] = i;
        }
        alive.resize(m);
        for (int i = 0; i < m; ++i) alive[i] = 1;
    }
};

// A stranger's document can hold rings on which ear clipping walks around
// and around (nearly collinear points far off the picture, slivers): each
// ring may take this many steps, a step being one vertex visited, and is
// then given up with the triangles found so far. A disc takes under 60
// steps a vertex, a thousand-point outline with long flat runs or a comb's
// notches under 800; the cost of a fill stays linear in its points.
constexpr int64_t steps_per_vertex = 1024;
constexpr int64_t steps_per_ring = 65536;

int64_t ring_budget(int m)
{
    return steps_per_vertex * m + steps_per_ring;
}

void report_given_up(int m)
{
    // A picture drawn every frame would give one line a frame.
    static int64_t given_up = 0;
    if (given_up++ % 1024 == 0)
        eng::log_message(2, "GUI: a fill of %d points took too long to cut into triangles; the rest of it is "
                            "left out (%lld such fills so far)",
                         m, static_cast<long long>(given_up));
}

// False when the ring was given up at `budget` steps; `taken` gets the
// steps it took, at most the budget.
bool clip_ears(const ImVec2* pts, const ImVector<int>& ring, ImVector<int>& prev,
               ImVector<int>& next, ImVector<int>& tris, int64_t budget, int64_t* taken)
{
    *taken = 0;
    int m = ring.Size;
    if (m < 3) return true;
    auto emit = [&](int a, int b, int c) {
        tris.push_back(ring[a]);
        tris.push_back(ring[b]);
        tris.push_back(ring[c]);
    };
    if (m == 3) {
        emit(0, 1, 2);
        return true;
    }
    prev.resize(m);
    next.resize(m);
    for (int i = 0; i < m; ++i) {
        prev[i] = (i + m - 1) % m;
        next[i] = (i + 1) % m;
    }
    EarGrid grid;
    const bool gridded = m > 64;
    if (gridded) grid.build(pts, ring);
    // Every visit is counted before it is made, so a given-up ring has
    // taken exactly its budget.
    int64_t steps = 0;
    // True when a vertex other than A, B and C lies in or on the triangle.
    auto holds_other = [&](int a, int b, int c, ImVec2 pa, ImVec2 pb, ImVec2 pc) {
        auto other_inside = [&](int v) {
            const ImVec2 q = pts[ring[v]];
            if (near_same(q, pa) || near_same(q, pb) || near_same(q, pc)) return false;
            return in_or_on_triangle(pa, pb, pc, q);
        };
        if (!gridded) {
            for (int v = next[c]; v != a; v = next[v]) {
                if (++steps > budget) return true;
                if (other_inside(v)) return true;
            }
            return false;
        }
        const int x0 = grid.column(std::min({pa.x, pb.x, pc.x})), x1 = grid.column(std::max({pa.x, pb.x, pc.x}));
        const int y0 = grid.row(std::min({pa.y, pb.y, pc.y})), y1 = grid.row(std::max({pa.y, pb.y, pc.y}));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const int cell = y * grid.columns + x;
                for (int e = grid.cell_start[cell]; e < grid.cell_start[cell + 1]; ++e) {
                    const int v = grid.entries[e];
                    if (++steps > budget) return true;
                    if (!grid.alive[v] || v == a || v == b || v == c) continue;
                    if (other_inside(v)) return true;
                }
            }
        return false;
    };
    const int64_t give_up = int64_t(m) * int64_t(m) + 16;
    int64_t failures = 0;
    int pos = 0;
    auto stop = [&](bool within) {
        *taken = std::min(steps, budget);
        return within;
    };
    while (m > 3) {
        if (failures >= give_up) return stop(true);
        if (++steps > budget) return stop(false);
        int b = pos, a = prev[b], c = next[b];
        ImVec2 pa = pts[ring[a]], pb = pts[ring[b]], pc = pts[ring[c]];
        float cr = (pb.x - pa.x) * (pc.y - pb.y) - (pb.y - pa.y) * (pc.x - pb.x);
        bool ear = cr > 1e-9f && !holds_other(a, b, c, pa, pb, pc);
        if (steps > budget) return stop(false);
        bool degenerate = false;
        if (!ear) {
            degenerate = failures >= int64_t(2 * m + 8) && std::fabs(cr) <= 1e-9f;
            bool stuck = failures >= int64_t(4 * m + 16) && cr >= 0.0f;
            if (!degenerate && !stuck) {
                ++failures;
                pos = c;
                continue;
            }
        }
        if (std::fabs(cr) > 1e-9f) emit(a, b, c);
        next[a] = c;
        prev[c] = a;
        if (gridded) grid.alive[b] = 0;
        --m;
        // Once two laps found no ear, the next flat vertex is dropped when
        // it is reached rather than after two laps more each, which made a
        // ring of thousands of nearly collinear points cost the square of
        // them; a convex vertex is still clipped by force only after two
        // laps of the smaller ring find no ear.
        failures = degenerate ? int64_t(2 * m + 8) : 0;
        // Going on past C, not from it, keeps the triangles local: from C
        // each clip fans out of A, and a fan's wide triangles make every
        // later test read most of the grid.
        pos = next[c];
    }
    emit(prev[pos], pos, next[pos]);
    return stop(true);
}

// [SECTION] Emission

ImVec2 fringe_offset(ImVec2 prev, ImVec2 p, ImVec2 next)
{
    auto unit = [](ImVec2 v) {
        float len = std::sqrt(v.x * v.x + v.y * v.y);
        return len > 1e-6f ? ImVec2(v.x / len, v.y / len) : ImVec2(0.0f, 0.0f);
    };
    ImVec2 din = unit(ImVec2(p.x - prev.x, p.y - prev.y));
    ImVec2 dout = unit(ImVec2(next.x - p.x, next.y - p.y));
    float k = 1.0f + din.x * dout.x + din.y * dout.y;
    ImVec2 o = k > 0.001f ? ImVec2((din.y + dout.y) / k, -(din.x + dout.x) / k) : ImVec2(din.y, -din.x);
    float len = std::sqrt(o.x * o.x + o.y * o.y);
    if (len > 3.0f) o = ImVec2(o.x * 3.0f / len, o.y * 3.0f / len);
    return o;
}

} // namespace

// [SECTION] Contours and roles

void FillPolygons(ImDrawList* list, const ImVec2* const* contours, const int* counts,
                  int contour_count, ImU32 colour, FillRule rule, DrawWork* work)
{
    if (colour < 0x01000000u || contour_count < 1 || !counts || !contours || !list) return;
    if (work && work->Refused) return;
    auto affords = [work](int64_t most) { return AffordDrawWork(work, most); };
    auto take = [work](int64_t steps) {
        if (work) work->Steps += steps;
    };
    StrokeScratch& sc = GetStrokeScratch();
    Contours c{sc.FillPoints, sc.FillStarts, sc.FillCounts, sc.FillAreas};
    c.pts.resize(0);
    c.start.resize(0);
    c.count.resize(0);
    c.area.resize(0);
    for (int i = 0; i < contour_count; ++i) {
        int n = CleanPolyline(contours[i], counts[i], true, &sc.Cleaned);
        if (n <= 2 || !within_reach(sc.Cleaned.Data, n)) continue;
        float a = signed_area(sc.Cleaned.Data, n);
        if (!(std::fabs(a) >= 1e-6f)) continue;
        // Past the limit nothing is drawn: no need to read further.
        if (c.pts.Size + n > max_points) return;
        c.start.push_back(c.pts.Size);
        c.count.push_back(n);
        c.area.push_back(a);
        for (int k = 0; k < n; ++k) c.pts.push_back(sc.Cleaned[k]);
    }
    int kept = c.count.Size;
    int total = c.pts.Size;
    if (kept == 0 || total == 0) return;

    // The roles read every other contour for each contour's first point.
    if (!affords(int64_t(kept - 1) * total)) return;
    take(int64_t(kept - 1) * total);
    ImVector<int>& role = sc.FillRoles;
    role.resize(kept);
    for (int i = 0; i < kept; ++i) {
        ImVec2 q = c.of(i)[0];
        int parity = 0, winding = 0;
        for (int j = 0; j < kept; ++j) {
            if (j == i || !contains(c.of(j), c.count[j], q)) continue;
            parity ^= 1;
            winding += c.area[j] > 0.0f ? 1 : -1;
        }
        bool inside, contained;
        if (rule == FillRule::EvenOdd) {
            inside = contained = parity != 0;
        } else {
            contained = winding != 0;
            inside = c.area[i] > 0.0f ? winding == -1 : winding == 1;
        }
        role[i] = (!inside && !contained) ? 1 : (inside && contained) ? -1 : 0;
    }
    for (int i = 0; i < kept; ++i) {
        bool wrong = (role[i] == 1 && c.area[i] < 0.0f) || (role[i] == -1 && c.area[i] > 0.0f);
        if (!wrong) continue;
        std::reverse(c.pts.Data + c.start[i], c.pts.Data + c.start[i] + c.count[i]);
        c.area[i] = -c.area[i];
    }
    int64_t holes = 0, outer_points = 0;
    for (int i = 0; i < kept; ++i) {
        if (role[i] == -1) ++holes;
        if (role[i] == 1) outer_points += c.count[i];
    }
    if (!affords(holes * outer_points)) return;
    take(holes * outer_points);
    ImVector<int>& parent = sc.FillParents;
    parent.resize(kept);
    for (int i = 0; i < kept; ++i) {
        parent[i] = -1;
        if (role[i] != -1) continue;
        float smallest = 0.0f;
        for (int j = 0; j < kept; ++j) {
            if (role[j] != 1 || !contains(c.of(j), c.count[j], c.of(i)[0])) continue;
            float a = std::fabs(c.area[j]);
            if (parent[i] < 0 || a < smallest) {
                parent[i] = j;
                smallest = a;
            }
        }
    }

    ImVector<int> tris;
    ImVector<int> spliced;
    ImVector<int>& ring = sc.FillRing;
    for (int o = 0; o < kept; ++o) {
        if (role[o] != 1) continue;
        ring.resize(0);
        for (int k = 0; k < c.count[o]; ++k) ring.push_back(c.start[o] + k);
        bool bridged = true;
        for (;;) {
            // The contours and the holes' points read for the pick, the
            // ring read for the ray and for the candidates, the splice.
            if (!affords(int64_t(kept) + 2 * int64_t(total) + 3 * int64_t(ring.Size))) {
                bridged = false;
                break;
            }
            int64_t read = kept;
            int pick = -1;
            float pick_x = 0.0f;
            for (int h = 0; h < kept; ++h) {
                if (role[h] != -1 || parent[h] != o) continue;
                read += c.count[h];
                float x = c.of(h)[0].x;
                for (int k = 1; k < c.count[h]; ++k) x = std::max(x, c.of(h)[k].x);
                if (pick < 0 || x > pick_x) {
                    pick = h;
                    pick_x = x;
                }
            }
            if (pick >= 0) read += 3 * int64_t(ring.Size) + c.count[pick];
            take(read);
            if (pick < 0) break;
            parent[pick] = -2;
            bridge_hole(c, pick, ring, spliced);
        }
        if (!bridged) break;
        const int64_t own = ring_budget(ring.Size);
        const int64_t left = work ? work->Budget - work->Steps : own;
        int64_t taken = 0;
        const bool done = clip_ears(c.pts.Data, ring, sc.FillPrev, sc.FillNext, tris,
                                    std::min(own, left), &taken);
        take(taken);
        if (done) continue;
        if (own <= left) {
            report_given_up(ring.Size);
            continue;
        }
        RefuseDrawWork(work);
        break;
    }

    const bool aa = (list->Flags & ImDrawListFlags_AntiAliasedFill) != 0;
    const float fringe = aa ? list->_FringeScale : 0.0f;
    int edge_points = 0;
    if (aa)
        for (int i = 0; i < kept; ++i)
            if (role[i] != 0) edge_points += c.count[i];
    list->PrimReserve(tris.Size + 6 * edge_points, total + edge_points);
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    const unsigned base = list->_VtxCurrentIdx;
    ImDrawVert* v = list->_VtxWritePtr;
    for (int i = 0; i < total; ++i) *v++ = {c.pts[i], uv, colour};
    ImDrawIdx* idx = list->_IdxWritePtr;
    for (int t : tris) *idx++ = ImDrawIdx(base + unsigned(t));
    if (aa) {
        const ImU32 clear = colour & ~IM_COL32_A_MASK;
        unsigned outer_index = base + unsigned(total);
        for (int i = 0; i < kept; ++i) {
            if (role[i] == 0) continue;
            const ImVec2* p = c.of(i);
            int n = c.count[i];
            for (int k = 0; k < n; ++k) {
                ImVec2 o = fringe_offset(p[(k + n - 1) % n], p[k], p[(k + 1) % n]);
                *v++ = {ImVec2(p[k].x + o.x * fringe, p[k].y + o.y * fringe), uv, clear};
            }
            unsigned solid = base + unsigned(c.start[i]);
            for (int k = 0; k < n; ++k) {
                int j = (k + 1) % n;
                ImDrawIdx si = ImDrawIdx(solid + k), sj = ImDrawIdx(solid + j);
                ImDrawIdx ei = ImDrawIdx(outer_index + k), ej = ImDrawIdx(outer_index + j);
                *idx++ = si;
                *idx++ = sj;
                *idx++ = ej;
                *idx++ = si;
                *idx++ = ej;
                *idx++ = ei;
            }
            outer_index += unsigned(n);
        }
    }
    list->_VtxWritePtr = v;
    list->_IdxWritePtr = idx;
    list->_VtxCurrentIdx += unsigned(total + edge_points);
}

void FillPolygon(ImDrawList* list, const ImVec2* points, int count, ImU32 colour)
{
    if (!list || !points || count < 3) return;
    const ImVec2* contours[1] = {points};
    FillPolygons(list, contours, &count, 1, colour, FillRule::NonZero);
}

} // namespace TlnGui
