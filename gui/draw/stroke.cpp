// [SECTION] Scratch
// [SECTION] Cleaning and trimming
// [SECTION] Cross-sections: caps and joins
// [SECTION] Untangling
// [SECTION] Emission
// [SECTION] Entry points
#include "gui/draw/stroke.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "eng/log.h"
#include "gui/draw/shapes.h"

namespace TlnGui {

namespace {

constexpr float pi = 3.14159265358979f;
constexpr float merge_distance_sq = 1e-8f; // points 0.0001 apart are one

bool finite(const ImVec2& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

ImVec2 operator+(ImVec2 a, ImVec2 b) { return {a.x + b.x, a.y + b.y}; }
ImVec2 operator-(ImVec2 a, ImVec2 b) { return {a.x - b.x, a.y - b.y}; }
ImVec2 operator*(ImVec2 a, float s) { return {a.x * s, a.y * s}; }
ImVec2 operator*(float s, ImVec2 a) { return {a.x * s, a.y * s}; }
float dot(ImVec2 a, ImVec2 b) { return a.x * b.x + a.y * b.y; }
float cross(ImVec2 a, ImVec2 b) { return a.x * b.y - a.y * b.x; }
float length(ImVec2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
float dist_sq(ImVec2 a, ImVec2 b) { return dot(a - b, a - b); }

// The angle of one chord step on radius r at a quarter-pixel tolerance.
float chord_step(float r)
{
    // A chord spanning angle t on radius r bulges r (1 - cos(t / 2)) away from the arc; setting
    // that to 0.25 gives this formula. Radius 10 gives 2 acos(0.975), about 0.448, or some 14
    // steps to a full turn. Callers pass only radii above 0.25, which keeps the acos argument
    // positive; the floor keeps the step above zero for huge radii.
    return std::max(2.0f * std::acos(1.0f - 0.25f / r), 0.001f);
}

int clamp_steps(float steps, int lo, int hi)
{
    // The negated test also sends NaN to lo. Both bounds are checked as floats before the cast,
    // because converting a float out of int range is undefined.
    if (!(steps >= float(lo))) return lo;
    if (steps >= float(hi)) return hi;
    return int(steps);
}

} // namespace

// [SECTION] Scratch

StrokeScratch& GetStrokeScratch()
{
    // One instance serves every stroke, so a list filled here lasts only until the next call that
    // fills the same list. StrokePolyline hands Cleaned or Trimmed to EmitStroke, which writes
    // only to the other lists.
    static StrokeScratch scratch;
    return scratch;
}

// [SECTION] Cleaning and trimming

int CleanPolyline(const ImVec2* points, int count, bool closed, ImVector<ImVec2>* out)
{
    // Emptying keeps the capacity, so repeated strokes reuse the memory. The input must not point
    // into `out`.
    out->resize(0);
    if (!points || count < 1) return 0;
    for (int i = 0; i < count; ++i) {
        const ImVec2& p = points[i];
        // A skipped point leaves its neighbours joined directly: A, NaN, B becomes A, B.
        if (!finite(p)) continue;
        // The distance is taken to the last point kept, not the last one read, so a run of tiny
        // steps still yields a point once it has moved far enough in total.
        if (!out->empty() && dist_sq(p, out->back()) < merge_distance_sq) continue;
        out->push_back(p);
    }
    int n = out->Size;
    // A closed path has an implied segment back to its first point, so a repeat of that point at
    // the end would give a segment of no length.
    if (closed && n > 2 && dist_sq(out->back(), (*out)[0]) < merge_distance_sq) {
        // Several trailing points can lie near the first without lying near each other, so the
        // loop steps back over them all. A, B, C, A ends as A, B, C; A, B, A ends as two points,
        // which EmitStroke then draws open.
        int i = n;
        while (i > 3 && dist_sq((*out)[i - 2], (*out)[0]) < merge_distance_sq) --i;
        out->resize(i - 1);
    }
    return out->Size;
}

namespace {

float path_length(const ImVec2* p, int n, bool closed)
{
    float total = 0.0f;
    for (int i = 0; i + 1 < n; ++i) total += length(p[i + 1] - p[i]);
    if (closed && n > 2) total += length(p[0] - p[n - 1]);
    return total;
}

// A cut may land exactly on a vertex; the piece must stay clean.
void push_clean(ImVector<ImVec2>* out, ImVec2 p)
{
    if (!out->empty() && dist_sq(p, out->back()) < merge_distance_sq) return;
    out->push_back(p);
}

} // namespace

// `s` and `e` are distances along the path, not fractions, and the piece written is always open.
// `points` must not be `out`, which is emptied first.
void TrimPolyline(const ImVec2* points, int n, bool closed, ImVector<ImVec2>* out, float s, float e)
{
    out->resize(0);
    // Written as !(e > s) so that a NaN at either end also gives an empty result.
    if (!points || n < 1 || !(e > s)) return;
    float total = path_length(points, n, closed);
    if (!(total > 0.0f)) return;
    float start, end;
    int passes;
    if (closed) {
        float len = std::min(e - s, total);
        // fmod keeps the sign of s, so a negative start is moved up by one turn. On a closed path
        // of length 100, -10 to 20 becomes 90 to 120, which crosses the first point.
        start = std::fmod(s, total);
        if (start < 0.0f) start += total;
        end = start + len;
        // `start` lies within the first turn and the piece is at most one turn long, so two walks
        // round the path always reach `end`. `acc` runs on through the second walk instead of
        // starting again.
        passes = 2;
    } else {
        start = std::max(s, 0.0f);
        end = std::min(e, total);
        passes = 1;
        if (end <= start) return;
    }
    if (!std::isfinite(start) || !std::isfinite(end)) return;
    int segments = closed ? n : n - 1;
    float acc = 0.0f;
    bool inside = false;
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 0; i < segments; ++i) {
            ImVec2 a = points[i], b = points[(i + 1) % n];
            float seg = length(b - a);
            // Skipping empty segments keeps the divisions by seg below from dividing by zero.
            if (seg <= 0.0f) continue;
            if (!inside) {
                if (acc + seg < start) {
                    acc += seg;
                    continue;
                }
                // The first segment to reach `start` gives the cut point. The test for `end`
                // follows in the same step, because both cuts may fall in one segment.
                push_clean(out, a + (b - a) * ((start - acc) / seg));
            }
            if (end <= acc + seg) {
                push_clean(out, a + (b - a) * ((end - acc) / seg));
                return;
            }
            push_clean(out, b);
            inside = true;
            acc += seg;
        }
    }
}

// [SECTION] Cross-sections: caps and joins

namespace {

// Half widths measured from the centre line: full alpha holds out to `inner` and fades to nothing
// at `outer`. `hw` is the nominal half width, which square caps and single dots use.
struct Widths {
    float hw = 0.0f;
    float inner = 0.0f;
    float outer = 0.0f;
    float fringe = 0.0f;
    float alpha_scale = 1.0f;
    float step = 0.001f; // chord step on the outer radius, for round caps and joins
    bool aa = false;
};

Widths widths_for(const ImDrawList* list, float width)
{
    Widths w;
    w.hw = width * 0.5f;
    w.aa = (list->Flags & ImDrawListFlags_AntiAliasedLines) != 0;
    // Without anti-aliasing the two edges coincide, and the fringe stays 0 and the alpha scale 1.
    if (!w.aa) {
        w.inner = w.outer = w.hw;
        if (w.outer > 0.25f) w.step = chord_step(w.outer);
        return w;
    }
    w.fringe = list->_FringeScale;
    // The fade straddles the nominal edge: width 3 with fringe 1 gives inner 1 and outer 2. A
    // stroke thinner than the fringe has no solid core and is dimmed instead: width 0.5 gives
    // inner 0, outer 0.75 and half the alpha.
    if (width >= w.fringe) {
        w.inner = w.hw - w.fringe * 0.5f;
        w.outer = w.hw + w.fringe * 0.5f;
    } else {
        w.inner = 0.0f;
        w.outer = w.fringe * 0.5f + 0.25f;
        w.alpha_scale = width / w.fringe;
    }
    if (w.outer > 0.25f) w.step = chord_step(w.outer);
    return w;
}

// A section is one cut across the stroke. Its points run from the side of the normal to the other
// side: outer, inner, inner, outer. Emission and untangling both rely on that order.
void add_section(ImVector<StrokeSection>& out, ImVec2 a, ImVec2 b, ImVec2 c, ImVec2 d, float t,
                 unsigned char end_fringe = 0, signed char side = 0)
{
    // Filled in place: a section built aside and copied in stalls on its
    // small fields read back as one wider word.
    if (out.Size == out.Capacity) out.reserve(out._grow_capacity(out.Size + 1));
    // The slot may still hold data from an earlier stroke, since Size is raised without
    // constructing anything; the end fringe and side must be written even when they are 0.
    StrokeSection& s = out.Data[out.Size++];
    s.Points[0] = a;
    s.Points[1] = b;
    s.Points[2] = c;
    s.Points[3] = d;
    s.T = t;
    s.EndFringe = end_fringe;
    s.Side = side;
}

void add_plain(ImVector<StrokeSection>& out, ImVec2 p, ImVec2 n, const Widths& w, float t,
               unsigned char end_fringe = 0)
{
    add_section(out, p + n * w.outer, p + n * w.inner, p - n * w.inner, p - n * w.outer, t, end_fringe);
}

int round_cap_steps(const Widths& w)
{
    // At this radius no chord step was computed, so a fixed count stands in.
    if (w.outer <= 0.25f) return 3;
    // Each side of a cap sweeps a quarter turn. Outer radius 2 has a step of about 1.01, so the
    // quarter needs 2 steps and the result is 3. The largest result is 257, which the 258 entries
    // of CapAngles just hold.
    return clamp_steps(std::ceil(pi * 0.5f / w.step), 1, 256) + 1;
}

// cos and sin of (j / k) pi / 2 for j = 0 .. k: both round caps of a stroke
// turn through the same angles.
struct CapAngles {
    int k = 0;
    ImVec2 cs_sn[258];
    explicit CapAngles(const Widths& w)
    {
        k = round_cap_steps(w);
        for (int j = 0; j <= k; ++j) {
            float a = (float(j) / float(k)) * pi * 0.5f;
            cs_sn[j] = ImVec2(std::cos(a), std::sin(a));
        }
    }
};

// `angles` is read only for a round cap and must not be null then. Every section gets T 0, so the
// cap keeps the start colour.
void add_start_cap(ImVector<StrokeSection>& out, ImVec2 p, ImVec2 d, ImVec2 n, LineCap cap,
                   const Widths& w, const CapAngles* angles)
{
    if (cap == LineCap::Round) {
        int k = angles->k;
        for (int j = 0; j <= k; ++j) {
            // The table is read backwards so that sections follow the path: the first collapses
            // onto the tip at -d, and the last spans the full width at p.
            float cs = angles->cs_sn[k - j].x, sn = angles->cs_sn[k - j].y; // (1 - j / k) pi / 2
            ImVec2 u = cs * n - sn * d;
            ImVec2 v = -cs * n - sn * d;
            add_section(out, p + w.outer * u, p + w.inner * u, p + w.inner * v, p + w.outer * v, 0.0f);
        }
        return;
    }
    float ext = cap == LineCap::Square ? w.hw : 0.0f;
    // The extra section lies one fringe further out and is fully transparent, which softens the
    // flat end. It must come before the solid one to keep the strip in path order.
    if (w.aa) add_plain(out, p - d * (w.fringe + ext), n, w, 0.0f, 1);
    add_plain(out, p - d * ext, n, w, 0.0f);
}

// Mirrors the start cap: the full width at p comes first and the tip or transparent section last,
// all with T 1.
void add_end_cap(ImVector<StrokeSection>& out, ImVec2 p, ImVec2 d, ImVec2 n, LineCap cap,
                 const Widths& w, const CapAngles* angles)
{
    if (cap == LineCap::Round) {
        int k = angles->k;
        for (int j = 0; j <= k; ++j) {
            float cs = angles->cs_sn[j].x, sn = angles->cs_sn[j].y;
            ImVec2 u = cs * n + sn * d;
            ImVec2 v = sn * d - cs * n;
            add_section(out, p + w.outer * u, p + w.inner * u, p + w.inner * v, p + w.outer * v, 1.0f);
        }
        return;
    }
    float ext = cap == LineCap::Square ? w.hw : 0.0f;
    add_plain(out, p + d * ext, n, w, 1.0f);
    if (w.aa) add_plain(out, p + d * (ext + w.fringe), n, w, 1.0f, 1);
}

struct Segment {
    ImVec2 d, n;
    float len;
};

// Returns whether the join's inside folds over its neighbouring segments.
// cos(k step) for the round joins of one stroke, filled as far as its
// widest turn needs.
struct JoinSteps {
    float step = 0.001f;
    // Entries 1 to `filled` are valid. count() climbs one k at a time, so the table never has
    // holes and later joins reuse it.
    int filled = 0;
    float cos_k[257];
    explicit JoinSteps(float chord) : step(chord) {}
    // The least k in 1 .. 256 with k step >= acos(ct).
    int count(float ct)
    {
        // Cosine falls from 0 to pi, so the first k with ct >= cos(k step) covers the turn. With
        // step 0.448 and a right angle (ct 0), k 3 still has a positive cosine and k 4 is
        // returned. No turn exceeds pi, which ends the search early for coarse steps.
        for (int k = 1; k < 256; ++k) {
            if (float(k) * step >= pi) return k;
            if (k > filled) {
                cos_k[k] = std::cos(float(k) * step);
                filled = k;
            }
            if (ct >= cos_k[k]) return k;
        }
        return 256;
    }
};

bool add_join_sections(ImVector<StrokeSection>& out, ImVec2 p, const Segment& in, const Segment& o,
                       float t, const StrokeStyle& style, const Widths& w, JoinSteps* steps)
{
    float cr = cross(in.d, o.d);
    float dt = dot(in.d, o.d);
    // A bend this slight needs one section with the incoming normal. The dot test keeps U-turns
    // out, whose cross product is also near zero.
    if (dt > 0.0f && std::fabs(cr) < 0.001f) {
        add_plain(out, p, in.n, w, t);
        return false;
    }
    float mean = (in.len + o.len) * 0.5f;
    // The inside folds when its arc, angle times inner width, is longer than the mean of the two
    // legs: a right angle with inner 4 sweeps 6.28, so legs averaging 5 overlap. The first test
    // uses the largest angle, pi, and spares most joins the acos.
    bool overlap = pi * w.inner > mean && std::acos(std::clamp(dt, -1.0f, 1.0f)) * w.inner > mean;
    // s is 1 when the path turns towards its normal, so the inside lies on the +n side, and -1
    // otherwise. An almost exact reversal has no reliable sign and takes 1.
    float s = (cr > 0.0f || std::fabs(cr) < 1e-5f) ? 1.0f : -1.0f;
    float q = dot(in.n, o.n);
    float k = 1.0f + q;
    ImVec2 m(0.0f, 0.0f);
    float tan_half = 1e6f, ratio = 1e9f;
    bool u_turn = !(k > 0.0001f);
    if (!u_turn) {
        // q is the cosine of the turn, so m has a projection of 1 on both normals and reaches the
        // point where the two offset edges meet. For a right angle its length is 1.414 and
        // tan_half is 1.
        m = (in.n + o.n) * (1.0f / k);
        tan_half = std::sqrt(std::max(0.0f, (1.0f - q) / k));
        ratio = length(m);
    }
    ImVec2 inside_inner = p, inside_outer = p;
    if (!u_turn) {
        float lmin = std::min(in.len, o.len);
        auto inside = [&](float width) {
            // The inside corner runs back along each leg by e. When that passes the shorter leg,
            // the offset shrinks in proportion: width 10 at a right angle with a leg of 4 gives g
            // 0.4. A U-turn has no such corner and keeps p for both points.
            float e = width * tan_half;
            float g = (e > 0.0f && lmin < e) ? lmin / e : 1.0f;
            return p + m * (s * width * g);
        };
        inside_inner = inside(w.inner);
        inside_outer = inside(w.outer);
    }
    // The mark tells untangle_column which edge folds: 1 for columns 0 and 1, -1 for columns 2 and
    // 3.
    signed char side = overlap ? static_cast<signed char>(s) : 0;
    // v: the outer-side vector of the section, scaled by the two widths.
    auto section = [&](ImVec2 v) {
        // The inside points go to whichever half of the section is on the inside, so the columns
        // do not swap sides where the path changes its turn.
        if (s > 0.0f)
            add_section(out, inside_outer, inside_inner, p + v * w.inner, p + v * w.outer, t, 0, side);
        else
            add_section(out, p + v * w.outer, p + v * w.inner, inside_inner, inside_outer, t, 0, side);
    };
    ImVec2 a = in.n * -s, b = o.n * -s;
    LineJoin join = style.Join;
    if (join == LineJoin::Miter) {
        // The ratio is the miter length over the stroke width, 1.414 at a right angle and growing
        // as the turn sharpens. Past the limit the corner is cut flat.
        if (style.MiterLimit >= ratio) {
            section(m * -s);
            return overlap;
        }
        join = LineJoin::Bevel;
    }
    if (join == LineJoin::Bevel) {
        section(a);
        section(b);
        return overlap;
    }
    // Steps c = ceil(theta / step), theta = acos(q), found by comparing q
    // with cos(k step) instead of taking the arc cosine of every join.
    const float ct = std::clamp(q, -1.0f, 1.0f);
    const float st = std::sqrt(std::max(0.0f, 1.0f - ct * ct)); // sin theta, theta in 0 .. pi
    int c;
    if (w.outer <= 0.25f)
        c = (ct < 1.0f ? 1 : 0) + 1;
    else
        c = steps->count(ct);
    // The arc from a to b: v = (sin((1 - u) theta) a + sin(u theta) b) / sin theta,
    // written as cos(phi) a + sin(phi) b' with b' the unit vector across a
    // towards b, phi stepped by rotation (a U-turn turns through dIn instead).
    ImVec2 across;
    float step_cos, step_sin;
    if (st > 0.0001f) {
        // Solves b = a cos theta + across sin theta for the unit vector at right angles to a. It
        // divides by sin theta, hence the test above.
        across = (b - a * ct) * (1.0f / st);
        // One step turns through theta itself and two steps use the half-angle formulas, so the
        // common small joins need no further trigonometry.
        if (c == 1) {
            step_cos = ct;
            step_sin = st;
        } else if (c == 2) {
            step_cos = std::sqrt((1.0f + ct) * 0.5f);
            step_sin = std::sqrt((1.0f - ct) * 0.5f);
        } else {
            float phi = std::acos(ct) / float(c);
            step_cos = std::cos(phi);
            step_sin = std::sin(phi);
        }
    } else if (q < 0.0f) {
        // After a reversal b is -a and gives no hint which way to turn, so the arc goes round the
        // front of the point along the incoming direction.
        across = in.d;
        step_cos = std::cos(pi / float(c));
        step_sin = std::sin(pi / float(c));
    } else {
        across = ImVec2(0.0f, 0.0f);
        step_cos = 1.0f;
        step_sin = 0.0f;
    }
    float cs = 1.0f, sn = 0.0f;
    // c steps make c + 1 sections, including both ends. Each rotation needs the old cs for sn as
    // well, so the new cosine waits in next_cs.
    for (int i = 0; i <= c; ++i) {
        section(a * cs + across * sn);
        float next_cs = cs * step_cos - sn * step_sin;
        sn = sn * step_cos + cs * step_sin;
        cs = next_cs;
    }
    return overlap;
}

// [SECTION] Untangling

bool segments_cross(ImVec2 a0, ImVec2 a1, ImVec2 b0, ImVec2 b1, float* ta)
{
    ImVec2 a = a1 - a0, b = b1 - b0;
    float d = cross(a, b);
    // Parallel segments have no single crossing. Segments of no length, as left by an earlier pull
    // to one point, also stop here.
    if (std::fabs(d) < 1e-12f) return false;
    ImVec2 e = b0 - a0;
    float t_a = cross(e, b) / d;
    float t_b = cross(e, a) / d;
    // Crossings at the very ends are not counted, so stretches that merely touch are left alone.
    // `ta` is written only on success.
    if (!(t_a > 0.0001f && t_a < 0.9999f && t_b > 0.0001f && t_b < 0.9999f)) return false;
    *ta = t_a;
    return true;
}

// A tight turn folds the inside edge back over itself; where a column's
// edge crosses a later stretch of the same column, the loop between is
// pulled to the crossing point. False when the shared work ran out; the
// rest of the column stays as it is.
bool untangle_column(ImVector<StrokeSection>& sec, int col, bool closed, DrawWork* work)
{
    int n = sec.Size;
    if (n < 4) return true;
    signed char side = col < 2 ? 1 : -1;
    // The search reaches 32 sections each way. A short closed path uses less, so the window does
    // not meet itself: 10 sections give 4.
    int w = (closed && n < 66) ? n / 2 - 1 : 32;
    auto wrap = [&](int i) { return ((i % n) + n) % n; };
    int i = closed ? 0 : 1;
    while (i < n) {
        if (sec[i].Side != side) {
            ++i;
            continue;
        }
        int lo, hi;
        if (closed) {
            lo = wrap(i - w);
            hi = wrap(i + w);
        } else {
            lo = std::max(i - w, 0);
            // Segment q runs to section q + 1, so on an open path the last usable q is n - 2.
            hi = (i + 32 <= n - 2) ? i + w : n - 2;
        }
        if (lo >= i) {
            ++i;
            continue;
        }
        bool found = false;
        int hit_q = 0;
        for (int j = lo; j < i && !found; ++j) {
            // Counts the segments the loop below can test. Starting at j + 2 leaves out the
            // neighbour, which shares an end with segment j. The cost is checked before the work
            // is done and charged at its maximum, even if a crossing is found early.
            const int tests = std::max(hi - std::max(j + 2, i) + 1, 0);
            if (!AffordDrawWork(work, tests)) return false;
            if (work) work->Steps += tests;
            ImVec2 a0 = sec[j].Points[col], a1 = sec[j + 1].Points[col];
            // j starts at the far end behind and q at the far end ahead, so an outer loop is found
            // before the smaller ones within it.
            for (int q = hi; q >= std::max(j + 2, i); --q) {
                int q1 = closed ? wrap(q + 1) : q + 1;
                float ta;
                if (segments_cross(a0, a1, sec[q].Points[col], sec[q1].Points[col], &ta)) {
                    ImVec2 x = a0 + (a1 - a0) * ta;
                    // Segment j now ends at the crossing and segment q begins there; everything
                    // between collapses onto that point.
                    for (int r = j + 1; r <= q; ++r) sec[r].Points[col] = x;
                    found = true;
                    hit_q = q;
                    break;
                }
            }
        }
        if (!found) {
            ++i;
            continue;
        }
        if (hit_q >= n) break;
        // The sections up to hit_q now share one point in this column, so the walk resumes after
        // them.
        i = hit_q + 1;
    }
    return true;
}

// [SECTION] Emission

ImU32 section_color(const StrokeSection& s, const StrokeStyle& style, float alpha_scale)
{
    ImU32 c = style.Color;
    // A second colour of 0 means a single colour, so T is ignored.
    if (style.Color2 != 0) {
        c = LerpColor(style.Color, style.Color2, s.T);
    }
    float alpha = float(c >> IM_COL32_A_SHIFT) * alpha_scale + 0.5f;
    ImU32 a = std::min(255u, ImU32(alpha));
    // Only the alpha is cleared; the colour stays, so the fade does not drift towards black.
    if (s.EndFringe) a = 0;
    return (c & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
}

void emit_sections(ImDrawList* list, const ImVector<StrokeSection>& sec, const StrokeStyle& style,
                   const Widths& w)
{
    int n = sec.Size;
    if (n < 2) return;
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    // Both limits come to 60000 vertices, four or two per section, which a 16-bit index can
    // address.
    const int chunk = w.aa ? 15000 : 30000;
    for (int c = 0;; ++c) {
        // Neighbouring chunks share one section, so the quad between them is not lost: with
        // anti-aliasing the second chunk starts at section 14999, the last of the first.
        int first = c * (chunk - 1);
        if (first >= n) break;
        int last = std::min(first + chunk, n);
        int k = last - first;
        if (k < 2) break;
        // k sections have k - 1 gaps. Each gap has three bands, fringe, core and fringe, of two
        // triangles, hence 18 indices; without a fringe one band needs 6. The reserved counts must
        // match what is written below.
        if (w.aa)
            list->PrimReserve((k - 1) * 18, 4 * k);
        else
            list->PrimReserve((k - 1) * 6, 2 * k);
        // Read after PrimReserve, which may begin a new vertex offset and restart the numbering.
        ImDrawIdx base = ImDrawIdx(list->_VtxCurrentIdx);
        ImDrawVert* v = list->_VtxWritePtr;
        for (int g = first; g < last; ++g) {
            const StrokeSection& s = sec[g];
            ImU32 solid = section_color(s, style, w.alpha_scale);
            if (w.aa) {
                ImU32 edge = solid & ~IM_COL32_A_MASK;
                v[0] = {s.Points[0], uv, edge};
                v[1] = {s.Points[1], uv, solid};
                v[2] = {s.Points[2], uv, solid};
                v[3] = {s.Points[3], uv, edge};
                v += 4;
            } else {
                v[0] = {s.Points[1], uv, solid};
                v[1] = {s.Points[2], uv, solid};
                v += 2;
            }
        }
        list->_VtxWritePtr = v;
        list->_VtxCurrentIdx += unsigned(w.aa ? 4 * k : 2 * k);
        // Written one by one: gathering them in a small array first stalls
        // on the 16-bit stores read back wider.
        ImDrawIdx* idx = list->_IdxWritePtr;
        for (int g = 0; g + 1 < k; ++g) {
            if (w.aa) {
                const ImDrawIdx a = ImDrawIdx(base + g * 4), b = ImDrawIdx(a + 4);
                idx[0] = a;
                idx[1] = ImDrawIdx(a + 1);
                idx[2] = ImDrawIdx(b + 1);
                idx[3] = a;
                idx[4] = ImDrawIdx(b + 1);
                idx[5] = b;
                idx[6] = ImDrawIdx(a + 1);
                idx[7] = ImDrawIdx(a + 2);
                idx[8] = ImDrawIdx(b + 2);
                idx[9] = ImDrawIdx(a + 1);
                idx[10] = ImDrawIdx(b + 2);
                idx[11] = ImDrawIdx(b + 1);
                idx[12] = ImDrawIdx(a + 2);
                idx[13] = ImDrawIdx(a + 3);
                idx[14] = ImDrawIdx(b + 3);
                idx[15] = ImDrawIdx(a + 2);
                idx[16] = ImDrawIdx(b + 3);
                idx[17] = ImDrawIdx(b + 2);
                idx += 18;
            } else {
                const ImDrawIdx a = ImDrawIdx(base + g * 2), b = ImDrawIdx(a + 2);
                idx[0] = a;
                idx[1] = ImDrawIdx(a + 1);
                idx[2] = ImDrawIdx(b + 1);
                idx[3] = a;
                idx[4] = ImDrawIdx(b + 1);
                idx[5] = b;
                idx += 6;
            }
        }
        list->_IdxWritePtr = idx;
        if (last >= n) break;
    }
}

} // namespace

// Expects points already cleaned. It builds all sections in path order, then untangles them, then
// emits them, because a fold can only be found once its later sections exist.
void EmitStroke(ImDrawList* list, const ImVec2* p, int n, bool closed, const StrokeStyle& style,
                DrawWork* work)
{
    if (!list || !p || n < 1) return;
    closed = closed && n >= 3;
    Widths w = widths_for(list, style.Width);
    // A lone point has no direction, so it becomes an upright square or a disc in the first
    // colour. A butt cap has no extent there and draws nothing.
    if (n == 1) {
        if (style.Cap == LineCap::Square)
            list->AddRectFilled(p[0] - ImVec2(w.hw, w.hw), p[0] + ImVec2(w.hw, w.hw), style.Color, 0.0f, 0);
        else if (style.Cap == LineCap::Round)
            list->AddCircleFilled(p[0], w.hw, style.Color);
        return;
    }
    StrokeScratch& sc = GetStrokeScratch();
    int m = closed ? n : n - 1;
    sc.Directions.resize(m);
    sc.Normals.resize(m);
    sc.Lengths.resize(m);
    sc.Cumulative.resize(m + 1);
    sc.Cumulative[0] = 0.0f;
    for (int i = 0; i < m; ++i) {
        ImVec2 e = p[(i + 1) % n] - p[i];
        float len = length(e);
        // The fallback direction avoids dividing by zero should two points coincide.
        ImVec2 d = len > 0.0f ? e * (1.0f / len) : ImVec2(1.0f, 0.0f);
        sc.Directions[i] = d;
        sc.Normals[i] = ImVec2(-d.y, d.x);
        sc.Lengths[i] = len;
        sc.Cumulative[i + 1] = sc.Cumulative[i] + len;
    }
    // The fallback of 1 keeps T defined when the path has no length.
    float total = sc.Cumulative[m] > 0.0f ? sc.Cumulative[m] : 1.0f;
    auto segment = [&](int i) { return Segment{sc.Directions[i], sc.Normals[i], sc.Lengths[i]}; };
    ImVector<StrokeSection>& sec = sc.Sections;
    sec.resize(0);
    bool any_overlap = false;
    JoinSteps steps(w.step);
    if (!closed) {
        std::optional<CapAngles> angles;
        // Built once for both ends, and only when round caps will read it.
        if (style.Cap == LineCap::Round) angles.emplace(w);
        add_start_cap(sec, p[0], sc.Directions[0], sc.Normals[0], style.Cap, w, angles ? &*angles : nullptr);
        for (int i = 1; i <= n - 2; ++i)
            any_overlap |= add_join_sections(sec, p[i], segment(i - 1), segment(i),
                                             sc.Cumulative[i] / total, style, w, &steps);
        add_end_cap(sec, p[n - 1], sc.Directions[m - 1], sc.Normals[m - 1], style.Cap, w, angles ? &*angles : nullptr);
    } else {
        // Every point of a closed path is a join; point 0 is entered through the closing segment n
        // - 1.
        for (int i = 0; i < n; ++i)
            any_overlap |= add_join_sections(sec, p[i], segment(i == 0 ? n - 1 : i - 1), segment(i),
                                             sc.Cumulative[i] / total, style, w, &steps);
    }
    // Untangling is a search, so it runs only if some join reported a fold. When the budget runs
    // out, the remaining columns stay folded but the stroke is still drawn.
    if (any_overlap)
        for (int col = 0; col < 4; ++col)
            if (!untangle_column(sec, col, closed, work)) break;
    // The strip closes by repeating its first section, taken after untangling so that moved points
    // match. T 1 lets a gradient finish on the second colour instead of running back to the first.
    if (closed && !sec.empty()) {
        StrokeSection first = sec[0];
        first.T = 1.0f;
        sec.push_back(first);
    }
    emit_sections(list, sec, style, w);
}

// [SECTION] Entry points

void StrokePolyline(ImDrawList* list, const ImVec2* points, int count, const StrokeStyle& style,
                    bool closed, DrawWork* work)
{
    if (!list || !points || count < 1) return;
    // Once a shared budget is refused, later strokes using it are dropped whole.
    if (work && work->Refused) return;
    if (!(style.Width > 0.0f) || !std::isfinite(style.Width)) return;
    // Alpha is the top byte, so this stops strokes with both colours fully transparent. A
    // transparent first colour with a visible second still draws a fade.
    if (style.Color <= 0x00FFFFFFu && style.Color2 < 0x01000000u) return;
    StrokeScratch& sc = GetStrokeScratch();
    int n = CleanPolyline(points, count, closed, &sc.Cleaned);
    if (n == 0) return;
    const ImVec2* p = sc.Cleaned.Data;
    // A trim that is not a number trims nothing at that end.
    float trim_start = std::isnan(style.TrimStart) ? 0.0f : style.TrimStart;
    float trim_end = std::isnan(style.TrimEnd) ? 1.0f : style.TrimEnd;
    if (n > 1 && (trim_start > 0.0f || trim_end < 1.0f)) {
        float total = path_length(p, n, closed);
        if (!(total > 0.0f)) return;
        // Only open paths clamp the trim. On a closed one -0.1 to 0.2 is a valid range across the
        // starting point, which TrimPolyline wraps.
        if (!closed) {
            trim_start = std::max(trim_start, 0.0f);
            trim_end = std::min(trim_end, 1.0f);
        }
        if (trim_start >= trim_end) return;
        // A range of a full turn or more keeps the loop closed, with a join where caps would
        // otherwise meet.
        if (closed && trim_end - trim_start >= 1.0f) {
            EmitStroke(list, p, n, true, style, work);
            return;
        }
        // Trimmed is a separate list because p still points into Cleaned. The piece is drawn open,
        // so it gets caps, and a gradient spans the piece, not the whole path.
        TrimPolyline(p, n, closed, &sc.Trimmed, trim_start * total, trim_end * total);
        if (sc.Trimmed.Size >= 1)
            EmitStroke(list, sc.Trimmed.Data, sc.Trimmed.Size, false, style, work);
        return;
    }
    EmitStroke(list, p, n, closed && n >= 3, style, work);
}

// No budget means no limit. This only asks; the caller adds the steps it spends.
bool AffordDrawWork(DrawWork* work, int64_t most)
{
    if (!work) return true;
    // Subtracting from the budget avoids the overflow that adding `most` to the steps could cause.
    if (!work->Refused && most <= work->Budget - work->Steps) return true;
    RefuseDrawWork(work);
    return false;
}

void RefuseDrawWork(DrawWork* work)
{
    // Returning when already refused counts each budget once, however many strokes share it.
    if (!work || work->Refused) return;
    work->Refused = true;
    // A picture drawn every frame would give one line a frame.
    static int64_t refused = 0;
    // The test uses the count before the increment and the message the count after it, so lines
    // appear at refusals 1, 1025, 2049 and so on.
    if (refused++ % 1024 == 0)
        eng::log_message(
            2,
            "GUI: the strokes and fills drawn together took too long; the rest of them are left "
            "out (%lld such times so far)",
            static_cast<long long>(refused));
}

void StrokeLine(ImDrawList* list, const ImVec2& a, const ImVec2& b, const StrokeStyle& style)
{
    // Two ends that coincide are merged by the cleaning, so the line becomes a single dot shaped
    // by its cap.
    const ImVec2 points[2] = {a, b};
    StrokePolyline(list, points, 2, style, false);
}

} // namespace TlnGui
