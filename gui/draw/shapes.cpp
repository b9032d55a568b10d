/*
 * Turns shapes into point lists and gives them to the shared stroke code, with helpers for dashes,
 * glow, rounded corners, walking along a path and colours that change with time. Arcs, circles,
 * ellipses and rectangles fill the same Outline scratch vector, while curves, rounded polylines
 * and dashes use vectors of their own, so a polyline held in one of these must not be passed to a
 * function that refills it. Curved shapes choose their point count from the outer edge of the
 * stroke, where the chords stray furthest. Angles grow clockwise on screen, as y points down.
 */
#include "gui/draw/shapes.h"

#include <algorithm>
#include <cmath>

#include "gui/motion.h"

namespace TlnGui {

namespace {

constexpr float pi = 3.14159265358979f;

// Steps for a sweep at a quarter-pixel tolerance, held to lo..hi. Callers check r > 0.25 first,
// which keeps the argument of acos above 0. A sweep of either sign gives the same count, and NaN
// gives lo.
int tolerance_count(float sweep, float r, int lo, int hi)
{
    float steps = std::ceil(std::fabs(sweep) / std::max(2.0f * std::acos(1.0f - 0.25f / r), 0.001f));
    if (!(steps >= float(lo))) return lo;
    if (steps >= float(hi)) return hi;
    return int(steps);
}

bool usable(const ImVec2& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

void StrokeArc(ImDrawList* list, const ImVec2& centre, const StrokeStyle& style, int segments,
               float radius, float a0, float a1)
{
    if (!list || !(radius > 0.0f) || !std::isfinite(radius)) return;
    if (!std::isfinite(a0) || !std::isfinite(a1) || !usable(centre)) return;
    float sweep = a1 - a0;
    int k;
    if (segments > 0) {
        // A caller's own count is used as given, with no upper limit.
        k = segments;
    } else {
        float r = radius + style.Width * 0.5f;
        if (!(r > 0.25f))
            k = sweep > 0.0f ? 3 : 2;
        else
            k = tolerance_count(sweep, r, 1, 256) + 1;
    }
    ImVector<ImVec2>& out = GetStrokeScratch().Outline;
    // An open arc needs both end points, hence one point more than there are steps.
    out.resize(k + 1);
    for (int i = 0; i <= k; ++i) {
        float a = a0 + (float(i) / float(k)) * sweep;
        out[i] = ImVec2(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    StrokePolyline(list, out.Data, out.Size, style, false);
}

void StrokeCircle(ImDrawList* list, const ImVec2& centre, const StrokeStyle& style, int segments,
                  float radius)
{
    if (!list || !(radius > 0.0f) || !std::isfinite(radius) || !usable(centre)) return;
    int k;
    if (segments > 0) {
        k = segments;
    } else {
        float r = radius + style.Width * 0.5f;
        k = !(r > 0.25f) ? 2 : tolerance_count(2.0f * pi, r, 1, 256);
    }
    // At least 8 points, also when the caller asks for fewer.
    k = std::max(k, 8);
    ImVector<ImVec2>& out = GetStrokeScratch().Outline;
    // The first point is not repeated at the end: the stroke is closed, and a duplicate would add
    // an edge of zero length.
    out.resize(k);
    for (int i = 0; i < k; ++i) {
        // Starts at the top of the circle and runs clockwise on screen.
        float a = (float(i) / float(k)) * 2.0f * pi - pi * 0.5f;
        out[i] = ImVec2(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    StrokePolyline(list, out.Data, out.Size, style, true);
}

void StrokeEllipse(ImDrawList* list, const ImVec2& centre, const ImVec2& radii, const StrokeStyle& style,
                   float rotation)
{
    if (!list || !(radii.x > 0.0f) || !(radii.y > 0.0f) || !std::isfinite(rotation)) return;
    // The larger half-axis stands in for the radius, so the flatter parts get at least as many
    // points as they need.
    float r = style.Width * 0.5f + std::max(radii.x, radii.y);
    int k = !(r > 0.25f) ? 8 : tolerance_count(2.0f * pi, r, 8, 256);
    float cs = std::cos(rotation), sn = std::sin(rotation);
    ImVector<ImVec2>& out = GetStrokeScratch().Outline;
    out.resize(k);
    for (int i = 0; i < k; ++i) {
        float a = float(i) / float(k) * 2.0f * pi - pi * 0.5f;
        float x = radii.x * std::cos(a), y = radii.y * std::sin(a);
        // Each point is found on the unrotated ellipse, then turned about the centre.
        out[i] = ImVec2(centre.x + x * cs - y * sn, centre.y + x * sn + y * cs);
    }
    StrokePolyline(list, out.Data, out.Size, style, true);
}

void StrokeRoundRect(ImDrawList* list, const ImVec2& min, const ImVec2& max, const StrokeStyle& style,
                     float rounding)
{
    if (!list) return;
    float half = std::min(std::fabs(max.x - min.x), std::fabs(max.y - min.y)) * 0.5f;
    float r = std::clamp(rounding, 0.0f, half);
    // A NaN rounding passes through std::clamp, because both of its comparisons fail, and is
    // turned into square corners here.
    if (std::isnan(r)) r = 0.0f;
    ImVector<ImVec2>& out = GetStrokeScratch().Outline;
    out.resize(0);
    if (!(r > 0.0f)) {
        out.push_back(min);
        out.push_back(ImVec2(max.x, min.y));
        out.push_back(max);
        out.push_back(ImVec2(min.x, max.y));
    } else {
        float outer = r + style.Width * 0.5f;
        int k = !(outer > 0.25f) ? 2 : tolerance_count(pi * 0.5f, outer, 1, 256);
        // Starting in the middle of the top edge puts the seam of the closed outline on a straight
        // run and not inside a corner.
        out.push_back(ImVec2((min.x + max.x) * 0.5f, min.y));
        const ImVec2 centres[4] = {ImVec2(max.x - r, min.y + r), ImVec2(max.x - r, max.y - r),
                                   ImVec2(min.x + r, max.y - r), ImVec2(min.x + r, min.y + r)};
        // Goes through the corners top-right, bottom-right, bottom-left, top-left, each from the
        // end of one straight side to the start of the next.
        for (int q = 0; q < 4; ++q) {
            float start = -pi * 0.5f + float(q) * pi * 0.5f;
            for (int i = 0; i <= k; ++i) {
                float a = start + float(i) / float(k) * pi * 0.5f;
                out.push_back(ImVec2(centres[q].x + r * std::cos(a), centres[q].y + r * std::sin(a)));
            }
        }
    }
    StrokePolyline(list, out.Data, out.Size, style, true);
}

void StrokeBezierCubic(ImDrawList* list, const ImVec2& p0, const ImVec2& p1, const ImVec2& p2,
                       const ImVec2& p3, const StrokeStyle& style)
{
    if (!list) return;
    ImVector<ImVec2>& out = GetStrokeScratch().Bezier;
    out.resize(0);
    // FlattenCubic appends the end point of each piece but not the start, so the first point has
    // to be added here.
    out.push_back(p0);
    FlattenCubic(&out, p0, p1, p2, p3, 0, 0.15f);
    StrokePolyline(list, out.Data, out.Size, style, false);
}

void StrokeBezierQuadratic(ImDrawList* list, const ImVec2& p0, const ImVec2& p1, const ImVec2& p2,
                           const StrokeStyle& style)
{
    // Raises the quadratic to the same curve as a cubic: each inner control point lies two thirds
    // of the way from an end to p1. For x values 0, 30 and 60 they are 20 and 40.
    const ImVec2 c1(p0.x + (p1.x - p0.x) * (2.0f / 3.0f), p0.y + (p1.y - p0.y) * (2.0f / 3.0f));
    const ImVec2 c2(p2.x + (p1.x - p2.x) * (2.0f / 3.0f), p2.y + (p1.y - p2.y) * (2.0f / 3.0f));
    StrokeBezierCubic(list, p0, c1, c2, p2, style);
}

// Walks along the path in steps of dash + gap and strokes each dash as an open piece. The points
// are cleaned first, so lengths and trimming both work on the cleaned copy in DashSource, which
// must stay untouched while Dash is refilled for each piece.
void StrokeDashed(ImDrawList* list, const ImVec2* points, int n, const StrokeStyle& style, bool closed,
                  float dash, float gap, float offset)
{
    if (!list || !points || n < 2 || !(dash > 0.0f) || !std::isfinite(dash)) return;
    StrokeScratch& sc = GetStrokeScratch();
    int m = CleanPolyline(points, n, closed, &sc.DashSource);
    if (m < 2) return;
    const ImVec2* p = sc.DashSource.Data;
    float total = PolylineLength(p, m, closed);
    if (!(total > 0.0f) || !std::isfinite(total)) return;
    // Without a gap there is nothing to cut, so the path is stroked whole; a NaN gap ends up here
    // too.
    if (!(gap > 0.0f)) {
        StrokePolyline(list, p, m, style, closed);
        return;
    }
    float period = dash + gap;
    if (!std::isfinite(period)) return;
    // Brings the offset into one period. With dash 6 and gap 4, an offset of 3 starts the first
    // dash at -3, so an open path shows 0 to 3, then 7 to 13. An offset of -3 becomes 7, and the
    // first visible dash is 3 to 9.
    float phase = std::isfinite(offset) ? std::fmod(offset, period) : 0.0f;
    if (phase < 0.0f) phase += period;
    StrokeStyle piece = style;
    // The pieces are already cut to their place on the path, so the style's trim is reset to the
    // full range for each of them.
    piece.TrimStart = 0.0f;
    piece.TrimEnd = 1.0f;
    bool is_closed = closed && m > 2;
    // A period below the float step at s would never move on: stop there.
    for (float s = -phase; s < total && s + period > s; s += period) {
        float a = s, b = s + dash;
        // An open path cuts its dashes at both ends. On a closed one the positions go to
        // TrimPolyline unclamped, as a dash may run across the start.
        if (!is_closed) {
            a = std::max(a, 0.0f);
            b = std::min(b, total);
            if (!(b > a)) continue;
        }
        TrimPolyline(p, m, is_closed, &sc.Dash, a, b);
        if (sc.Dash.Size < 2) continue;
        if (style.Color2 != 0) {
            // Each dash gets its own slice of the gradient: on a path 100 long, the dash from 20
            // to 30 runs from the colour at 0.2 to the one at 0.3.
            piece.Color = LerpColor(style.Color, style.Color2, std::max(a, 0.0f) / total);
            piece.Color2 = LerpColor(style.Color, style.Color2, std::min(b, total) / total);
        }
        EmitStroke(list, sc.Dash.Data, sc.Dash.Size, false, piece);
    }
}

void StrokeGlow(ImDrawList* list, const ImVec2* points, int n, const StrokeStyle& style, ImU32 glow,
                int layers, float spread, bool closed)
{
    if (!(spread > 0.0f) || !list || !points || n < 2 || layers <= 0) return;
    float a = float((glow >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f;
    // Widest and faintest layer first, so the narrower ones add up over it toward the line. With 4
    // layers, a spread of 8, a width of 2 and an opaque glow, the first is 18 wide with alpha 15
    // and the last 6 wide with alpha 73.
    for (int k = layers; k >= 1; --k) {
        float f = float(k) / float(layers);
        StrokeStyle s = style;
        s.Width = style.Width + 2.0f * spread * f;
        // Drops the style's second colour, so that the whole layer has the glow colour.
        s.Color2 = 0;
        ImU32 alpha = ImU32(((1.0f - f) * 0.3f * a + 0.06f * a) * 255.0f + 0.5f);
        s.Color = (glow & ~IM_COL32_A_MASK) | (std::min(alpha, 255u) << IM_COL32_A_SHIFT);
        StrokePolyline(list, points, n, s, closed);
    }
    StrokePolyline(list, points, n, style, closed);
}

ImVec2 PolylinePointAt(const ImVec2* points, int n, bool closed, ImVec2* direction, float distance)
{
    if (!points || n < 1) return ImVec2(0.0f, 0.0f);
    if (n == 1) {
        if (direction) *direction = ImVec2(1.0f, 0.0f);
        return points[0];
    }
    bool loop = closed && n > 2;
    float total = PolylineLength(points, n, closed);
    if (loop && total > 0.0f && std::isfinite(distance)) {
        // A closed path wraps: on a length of 20, a distance of -3 becomes 17. fmod keeps the sign
        // of its first argument, hence the correction below.
        distance = std::fmod(distance, total);
        if (distance < 0.0f) distance += total;
    }
    // An open path stops at its ends, and a NaN distance means the start.
    float o = std::isnan(distance) ? 0.0f : std::clamp(distance, 0.0f, total);
    int segments = loop ? n : n - 1;
    float before = 0.0f;
    for (int i = 0; i < segments; ++i) {
        ImVec2 a = points[i], b = points[(i + 1) % n];
        float seg = std::hypot(b.x - a.x, b.y - a.y);
        // Repeated points have no direction and would divide by zero.
        if (!(seg > 0.0f)) continue;
        ImVec2 d((b.x - a.x) / seg, (b.y - a.y) / seg);
        // The first segment that reaches the distance wins, so exactly on a corner the direction
        // is that of the segment arriving there. For (0,0), (10,0), (10,5) and a distance of 12,
        // the point is (10,2) and the direction (0,1).
        if (before + seg >= o) {
            if (direction) *direction = d;
            float t = o - before;
            return ImVec2(a.x + d.x * t, a.y + d.y * t);
        }
        before += seg;
    }
    // Reached when no segment has a length or rounding left the sum just short of the distance.
    // The answer is then the path's end, with the last segment's direction, or zero if that
    // segment has no length.
    if (direction) {
        ImVec2 a = points[segments - 1], b = points[segments % n];
        float seg = std::hypot(b.x - a.x, b.y - a.y);
        *direction = seg > 1e-6f ? ImVec2((b.x - a.x) / seg, (b.y - a.y) / seg) : ImVec2(0.0f, 0.0f);
    }
    return loop ? points[0] : points[n - 1];
}

float PolylineLength(const ImVec2* points, int n, bool closed)
{
    if (!points || n < 2) return 0.0f;
    float total = 0.0f;
    for (int i = 1; i < n; ++i)
        total += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    // Two points have no closing edge of their own; counting one would double the length.
    // PolylinePointAt and StrokeDashed use the same n > 2 rule.
    if (closed && n > 2) total += std::hypot(points[0].x - points[n - 1].x, points[0].y - points[n - 1].y);
    return total;
}

// Appends the curve's points after p0, splitting it in half until each piece is flat enough. The
// first half is handled before the second, which keeps the points in order along the curve.
void FlattenCubic(ImVector<ImVec2>* out, ImVec2 p0, ImVec2 p1, ImVec2 p2, ImVec2 p3, int depth,
                  float tolerance)
{
    if (depth <= 12) {
        float dx = p3.x - p0.x, dy = p3.y - p0.y;
        // Cross products with the chord: each is a control point's distance from the chord times
        // the chord's length. Comparing squares against the squared length avoids both a root and
        // a division. For (0,0), (3,1), (7,1), (10,0) the sum is 20, and 400 against 2.25 means a
        // split.
        float e1 = (p1.x - p3.x) * dy - (p1.y - p3.y) * dx;
        float e2 = (p2.x - p3.x) * dy - (p2.y - p3.y) * dx;
        float e = std::fabs(e1) + std::fabs(e2);
        // Floats of magnitude m hold about m / 2^23: past 2^20 tolerances
        // from the origin the test reads rounding noise and every piece
        // split to the depth limit (8,192 points for a curve reaching
        // 1e14). There the tolerance is m / 2^20, a few units in the last
        // place of the coordinates, and the test is made in doubles, whose
        // squares do not overflow.
        const float m =
            std::max({std::fabs(p0.x), std::fabs(p0.y), std::fabs(p1.x), std::fabs(p1.y),
                      std::fabs(p2.x), std::fabs(p2.y), std::fabs(p3.x), std::fabs(p3.y)});
        const double coarse = double(m) / 1048576.0;
        bool flat;
        if (coarse > double(tolerance) && std::isfinite(coarse)) {
            const double ddx = double(p3.x) - p0.x, ddy = double(p3.y) - p0.y;
            const double d1 = (double(p1.x) - p3.x) * ddy - (double(p1.y) - p3.y) * ddx;
            const double d2 = (double(p2.x) - p3.x) * ddy - (double(p2.y) - p3.y) * ddx;
            const double de = std::fabs(d1) + std::fabs(d2);
            flat = !(de * de >= coarse * coarse * (ddx * ddx + ddy * ddy));
        } else {
            // Negated so that NaN counts as flat and ends the recursion. When p0 and p3 coincide
            // both sides are 0 and the piece is split, as a loop has no chord to measure against.
            flat = !(e * e >= tolerance * tolerance * (dx * dx + dy * dy));
        }
        if (!flat) {
            // De Casteljau's midpoints: m lies on the curve at its half, and the points on either
            // side of it are the controls of the two halves.
            ImVec2 a((p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f);
            ImVec2 b((p1.x + p2.x) * 0.5f, (p1.y + p2.y) * 0.5f);
            ImVec2 c((p2.x + p3.x) * 0.5f, (p2.y + p3.y) * 0.5f);
            ImVec2 ab((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
            ImVec2 bc((b.x + c.x) * 0.5f, (b.y + c.y) * 0.5f);
            ImVec2 m((ab.x + bc.x) * 0.5f, (ab.y + bc.y) * 0.5f);
            FlattenCubic(out, p0, a, ab, m, depth + 1, tolerance);
            FlattenCubic(out, m, bc, c, p3, depth + 1, tolerance);
            return;
        }
    }
    out->push_back(p3);
}

namespace {

ImVec2 unit(ImVec2 v)
{
    float l = std::hypot(v.x, v.y);
    return l > 1e-6f ? ImVec2(v.x / l, v.y / l) : ImVec2(0.0f, 0.0f);
}

} // namespace

// Replaces each corner with an arc that touches both of its edges and returns the number of points
// written, at most capacity. An open path keeps its end points as they are. src and dst must be
// separate arrays, because neighbours are read after output has been written.
int RoundPolylineCorners(const ImVec2* src, int n, bool closed, ImVec2* dst, int capacity,
                         float radius)
{
    if (!src || !dst || n < 1 || capacity < 1) return 0;
    if (n < 3 || !(radius > 0.0f)) {
        int m = std::min(n, capacity);
        for (int i = 0; i < m; ++i) dst[i] = src[i];
        return m;
    }
    int w = 0;
    if (!closed) dst[w++] = src[0];
    int first = closed ? 0 : 1, last = closed ? n - 1 : n - 2;
    for (int i = first; i <= last && w < capacity; ++i) {
        ImVec2 p = src[i];
        ImVec2 prev = src[(i + n - 1) % n], next = src[(i + 1) % n];
        ImVec2 f(prev.x - p.x, prev.y - p.y), e(next.x - p.x, next.y - p.y);
        ImVec2 fu = unit(f), eu = unit(e);
        float theta = std::acos(std::clamp(fu.x * eu.x + fu.y * eu.y, -1.0f, 1.0f));
        // Almost folded back (theta near 0) or almost straight (near pi), the tangent or the
        // centre distance would become extreme, so the corner is kept as a point.
        if (!(theta >= 0.08f) || theta > pi - 0.08f) {
            dst[w++] = p;
            continue;
        }
        float h = theta * 0.5f;
        // Distance from the corner to where the arc touches each edge. Half the shorter edge is
        // the limit, so arcs at neighbouring corners cannot overlap. At a right angle with edges
        // of 10, a radius of 3 gives t = 3, while a radius of 8 is cut to t = 5 and r = 5.
        float t = std::min(std::min(std::hypot(f.x, f.y), std::hypot(e.x, e.y)) * 0.5f,
                           radius / std::tan(h));
        float r = std::tan(h) * t;
        ImVec2 b = unit(ImVec2(fu.x + eu.x, fu.y + eu.y));
        // The centre lies on the bisector. For the corner (0,0) with edges along +x and +y and r =
        // 3, d is 4.24 and the centre is (3,3).
        float d = r / std::sin(h);
        ImVec2 c(p.x + b.x * d, p.y + b.y * d);
        float a1 = std::atan2(p.y + fu.y * t - c.y, p.x + fu.x * t - c.x);
        float a2 = std::atan2(p.y + eu.y * t - c.y, p.x + eu.x * t - c.x);
        float sweep = a2 - a1;
        // Takes the short way round when the two angles lie on either side of the atan2 jump at
        // pi.
        if (sweep > pi) sweep -= 2.0f * pi;
        if (sweep < -pi) sweep += 2.0f * pi;
        // Four times the radius makes the steps finer than for a plain arc, and two more are added
        // below: a quarter turn with r = 3 gives k = 4, so 6 steps and 7 points.
        int k = !(4.0f * r > 0.25f) ? (sweep != 0.0f ? 2 : 1) : tolerance_count(sweep, 4.0f * r, 1, 256);
        for (int j = 0; j <= k + 2 && w < capacity; ++j) {
            float a = a1 + float(j) * sweep / float(k + 2);
            dst[w++] = ImVec2(c.x + r * std::cos(a), c.y + r * std::sin(a));
        }
    }
    if (!closed && w < capacity) dst[w++] = src[n - 1];
    return w;
}

void StrokePolylineRounded(ImDrawList* list, const ImVec2* points, int n, const StrokeStyle& style,
                           bool closed, float radius)
{
    if (!list || !points || n < 2) return;
    ImVector<ImVec2>& out = GetStrokeScratch().Rounded;
    int capacity = n * 40 + 4;
    out.resize(capacity);
    int m = RoundPolylineCorners(points, n, closed, out.Data, capacity, radius);
    StrokePolyline(list, out.Data, m, style, closed);
}

float Pulse(float frequency, float min)
{
    if (!(frequency > 0.0f)) return 1.0f;
    float phase = LoopPhase(true, 1.0f / frequency, 0.25f);
    // Maps the sine from -1..1 to min..1: with min = 0.4 the lowest value is 0.4 and the middle
    // 0.7.
    return (0.5f + 0.5f * std::sin(2.0f * pi * phase)) * (1.0f - min) + min;
}

ImU32 CycleHueColor(float frequency, float saturation, float value, float alpha)
{
    float hue = frequency > 0.0f ? LoopPhase(true, 1.0f / frequency, 0.0f) : 0.0f;
    float r, g, b;
    ImGui::ColorConvertHSVtoRGB(hue, saturation, value, r, g, b);
    // Clamped before the conversion, so a saturation, value or alpha outside 0..1 cannot spill
    // into a neighbouring channel.
    auto byte = [](float x) { return ImU32(std::clamp(x * 255.0f + 0.5f, 0.0f, 255.0f)); };
    return IM_COL32(byte(r), byte(g), byte(b), byte(alpha));
}

ImU32 LerpColor(ImU32 a, ImU32 b, float t)
{
    // Both ends return the input colour exactly, and a NaN t counts as 0.
    if (!(t > 0.0f)) return a;
    if (t >= 1.0f) return b;
    ImU32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
        // Each channel is mixed on its own and rounded: from 10 to 20 at t = 0.25 is 12.5, which
        // becomes 13.
        out |= ImU32(int(ca + (cb - ca) * t + 0.5f)) << shift;
    }
    return out;
}

} // namespace TlnGui
