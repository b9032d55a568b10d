// [SECTION] Scratch and recording
// [SECTION] Core strokes
// [SECTION] Shapes
// [SECTION] Fills
// [SECTION] Paths
// [SECTION] Marks
// [SECTION] Helpers
#include "gui/draw/icons/canvas.h"

#include <algorithm>
#include <cmath>

#include "gui/draw/shapes.h"

namespace TlnGui {

namespace {

constexpr float pi = 3.14159265358979f;
// Slightly under a full turn, so that a sweep from 0 to 2 pi that lands a little short through
// float rounding still counts as closed.
constexpr float full_turn = 6.2821856f; // 2 pi - 0.001

// Point count of a sweep on radius r at the icons' 0.2 px chord tolerance.
int icon_steps(float sweep, float r, int lo, int hi)
{
    // Written as a negation so that NaN also takes the low count. It keeps the acos argument below
    // above zero.
    if (!(r > 0.2f)) return lo;
    // A chord spanning angle t leaves its circle by r * (1 - cos(t / 2)), so 2 * acos(1 - 0.2 / r)
    // is the widest step within 0.2 px. At r = 10 that is about 0.4 rad, and a full turn takes 16
    // steps.
    float steps = std::ceil(std::fabs(sweep) / std::max(2.0f * std::acos(1.0f - 0.2f / r), 0.001f));
    if (!(steps >= float(lo))) return lo;
    if (steps >= float(hi)) return hi;
    return int(steps);
}

// Without a recording the primitives share these lists.
struct CanvasScratch {
    // Three separate lists, because StrokePoints reads a shape or a path while it writes the
    // cleaned points, and a path under construction must survive other shapes being drawn. The
    // contents of Shape and Cleaned last only until the next primitive reuses them.
    ImVector<ImVec2> Shape;
    ImVector<ImVec2> Cleaned;
    ImVector<ImVec2> Path;
};

CanvasScratch& canvas_scratch()
{
    static CanvasScratch scratch;
    return scratch;
}

ImVector<ImVec2>& shape_list(const IconCanvas& c)
{
    return c.Recording ? c.Recording->ShapePoints : canvas_scratch().Shape;
}
ImVector<ImVec2>& cleaned_list(const IconCanvas& c)
{
    return c.Recording ? c.Recording->CleanedPoints : canvas_scratch().Cleaned;
}
ImVector<ImVec2>& path_list(const IconCanvas& c)
{
    return c.Recording ? c.Recording->PathPoints : canvas_scratch().Path;
}

float dist_sq(ImVec2 a, ImVec2 b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

bool finite(ImVec2 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

// [SECTION] Scratch and recording

void IconRecording::ComputeBounds(IconOp& op) const
{
    // Starts inside out so that the first point sets both corners. Without points the box stays
    // inverted, with its centre at 0. The box covers the recorded points alone and does not allow
    // for the stroke width.
    ImVec2 lo(1e30f, 1e30f), hi(-1e30f, -1e30f);
    for (int c = op.FirstContour; c < op.FirstContour + op.ContourCount && c < Contours.Size; ++c) {
        const IconContour& k = Contours[c];
        for (int i = k.FirstPoint; i < k.FirstPoint + k.PointCount; ++i) {
            const ImVec2& p = Points[i];
            lo = ImVec2(std::min(lo.x, p.x), std::min(lo.y, p.y));
            hi = ImVec2(std::max(hi.x, p.x), std::max(hi.y, p.y));
        }
    }
    op.BoundsMin = lo;
    op.BoundsMax = hi;
    op.Centre = ImVec2((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
}

// The op's contours and points must already be in the recording, since the bounds are computed
// from them here.
void IconRecording::AddOp(const IconOp& in)
{
    IconOp op = in;
    ComputeBounds(op);
    Ops.push_back(op);
}

void IconRecording::Clear()
{
    // Resizing to 0 keeps the memory for the next recording. The shape and cleaned lists are left
    // alone because their users reset them before filling them.
    Points.resize(0);
    PathPoints.resize(0);
    Contours.resize(0);
    Ops.resize(0);
    CurrentAlpha = 1.0f;
}

// [SECTION] Core strokes

void IconCanvas::StrokePoints(const ImVec2* points, int n, bool closed, int cap, int join, float radius,
                              float width) const
{
    // Points, radius and width are in pixels here, already mapped from the grid. The open and
    // closed shapes, the path and the marks all end up in this method, whether they are drawn or
    // recorded.
    if (!points || n < 1) return;
    ImVector<ImVec2>& clean = cleaned_list(*this);
    clean.resize(0);
    for (int i = 0; i < n; ++i) {
        if (!finite(points[i])) continue;
        // Neighbours within 0.0001 px are merged, since a segment without length has no direction
        // to build a join or cap from.
        if (!clean.empty() && dist_sq(points[i], clean.back()) <= 1e-8f) continue;
        clean.push_back(points[i]);
    }
    // The closing segment is implied, so trailing points that repeat the first are dropped: a
    // square given as five points with the first repeated becomes four.
    if (closed && clean.Size > 2 && dist_sq(clean.back(), clean[0]) <= 1e-6f) {
        while (clean.Size > 2 && dist_sq(clean.back(), clean[0]) <= 1e-6f) clean.pop_back();
    }
    int m = clean.Size;
    if (m < 2) return;
    // A closed shape reduced to two points is stroked as an open line.
    bool is_closed = closed && m > 2;
    // A line shorter than 0.001 px draws nothing, and the negated test rejects a NaN length too.
    // Dots are therefore filled as discs rather than stroked.
    if (!(PolylineLength(clean.Data, m, is_closed) >= 0.001f)) return;
    float w = width > 0.0f ? width : Style.Width;
    if (Recording) {
        IconRecording& rec = *Recording;
        int first = rec.Points.Size;
        if (radius > 0.0f && m >= 3) {
            int capacity = 40 * m + 4;
            // Makes room for 40 points per input point plus 4, then trims to the count written.
            // The destination pointer is formed after the resize because growing may move the
            // array.
            rec.Points.resize(first + capacity);
            int written = RoundPolylineCorners(clean.Data, m, is_closed, rec.Points.Data + first, capacity, radius);
            rec.Points.resize(first + written);
        } else {
            rec.Points.resize(first + m);
            for (int i = 0; i < m; ++i) rec.Points[first + i] = clean[i];
        }
        IconContour contour;
        // Contours refer to their points by index, not by pointer, so they stay valid while the
        // recording grows.
        contour.FirstPoint = first;
        contour.PointCount = rec.Points.Size - first;
        contour.Closed = is_closed ? 1 : 0;
        rec.Contours.push_back(contour);
        IconOp op;
        op.Kind = 0;
        op.Cap = (unsigned char)cap;
        op.Join = (unsigned char)join;
        op.FirstContour = rec.Contours.Size - 1;
        op.ContourCount = 1;
        op.Width = w;
        op.Alpha = rec.CurrentAlpha;
        rec.AddOp(op);
        return;
    }
    // Works on a copy, so the width, cap and join given for this stroke do not leak into the
    // canvas's own style.
    StrokeStyle s = Style;
    s.Width = w;
    s.Cap = LineCap(cap);
    s.Join = LineJoin(join);
    if (radius > 0.0f && m > 2)
        StrokePolylineRounded(DrawList, clean.Data, m, s, is_closed, radius);
    else
        StrokePolyline(DrawList, clean.Data, m, s, is_closed);
}

void IconCanvas::Polyline(const ImVec2* points, int n, bool closed, float radius) const
{
    if (!points || n < 2) return;
    // The shape list is overwritten while the input is being read, so callers must not pass that
    // list in as `points`.
    ImVector<ImVec2>& shape = shape_list(*this);
    shape.resize(n);
    for (int i = 0; i < n; ++i) shape[i] = Map(points[i].x, points[i].y);
    StrokePoints(shape.Data, n, closed, 1, 1, radius * Scale, Style.Width);
}

void IconCanvas::Line(float x1, float y1, float x2, float y2) const
{
    const ImVec2 p[2] = {Map(x1, y1), Map(x2, y2)};
    StrokePoints(p, 2, false, 1, 1, 0.0f, Style.Width);
}

void IconCanvas::PolylinePartial(const ImVec2* points, int n, float fraction, float radius) const
{
    // Handles lines of two or three points; other counts, and a fraction that is NaN or not above
    // 0, draw nothing.
    if (!points || (n != 2 && n != 3) || !(fraction > 0.0f)) return;
    if (fraction >= 1.0f) {
        Polyline(points, n, false, radius);
        return;
    }
    // A zero-length segment moves no point.
    auto toward = [](ImVec2 a, ImVec2 b, float along, float length) {
        if (!(length > 0.0f)) return a;
        return ImVec2(a.x + (b.x - a.x) * along / length, a.y + (b.y - a.y) * along / length);
    };
    const float first = std::sqrt(dist_sq(points[0], points[1]));
    const float second = n == 3 ? std::sqrt(dist_sq(points[1], points[2])) : 0.0f;
    // The fraction applies to the total length, measured in grid units. For (0,0), (3,0), (3,4) at
    // 0.5 the drawn length is 3.5: the whole first segment and 0.5 of the second, ending at (3,
    // 0.5).
    const float d = fraction * (first + second);
    if (first >= d) {
        const ImVec2 p[2] = {points[0], toward(points[0], points[1], d, first)};
        Polyline(p, 2, false, radius);
        return;
    }
    if (n == 3 && second >= d - first) {
        const ImVec2 p[3] = {points[0], points[1], toward(points[1], points[2], d - first, second)};
        Polyline(p, 3, false, radius);
        return;
    }
    // Reached when neither comparison held, as when rounding puts the distance just past the end.
    // The whole line is drawn then.
    Polyline(points, n, false, radius);
}

// [SECTION] Shapes

void IconCanvas::Rect(float x1, float y1, float x2, float y2, float radius) const
{
    ImVector<ImVec2>& shape = shape_list(*this);
    shape.resize(0);
    // The outline already has its corners rounded, so StrokePoints gets radius 0. Half the stroke
    // width is passed to make the corner steps fine enough for the outer edge.
    AppendRoundRectOutline(&shape, Map(x1, y1), Map(x2, y2), radius * Scale, Style.Width * 0.5f);
    StrokePoints(shape.Data, shape.Size, true, 1, 1, 0.0f, Style.Width);
}

void IconCanvas::Circle(float cx, float cy, float r) const
{
    Ellipse(cx, cy, r, r);
}

void IconCanvas::Ellipse(float cx, float cy, float rx, float ry) const
{
    if (!(rx > 0.0f) || !(ry > 0.0f)) return;
    // Steps are chosen for the stroke's outer edge, where the radius, and so the chord error, is
    // largest.
    float outer = std::max(rx, ry) * Scale + Style.Width * 0.5f;
    int k = icon_steps(2.0f * pi, outer, 12, 256);
    ImVector<ImVec2>& shape = shape_list(*this);
    shape.resize(k);
    for (int i = 0; i < k; ++i) {
        // Starts at the top and leaves out the repeated end point, as the closed stroke adds the
        // last segment itself.
        float a = float(i) / float(k) * 2.0f * pi - pi * 0.5f;
        shape[i] = Map(cx + rx * std::cos(a), cy + ry * std::sin(a));
    }
    StrokePoints(shape.Data, k, true, 1, 1, 0.0f, Style.Width);
}

void IconCanvas::Arc(float cx, float cy, float r, float a0, float a1) const
{
    EllipticalArc(cx, cy, r, r, a0, a1);
}

void IconCanvas::EllipticalArc(float cx, float cy, float rx, float ry, float a0, float a1) const
{
    if (!(rx > 0.0f) || !(ry > 0.0f) || a0 == a1) return;
    if (!std::isfinite(a0) || !std::isfinite(a1)) return;
    float outer = std::max(rx, ry) * Scale + Style.Width * 0.5f;
    float sweep = a1 - a0;
    int k = icon_steps(sweep, outer, 2, 256);
    ImVector<ImVec2>& shape = shape_list(*this);
    shape.resize(k + 1);
    for (int i = 0; i <= k; ++i) {
        float a = a0 + float(i) * sweep / float(k);
        shape[i] = Map(cx + rx * std::cos(a), cy + ry * std::sin(a));
    }
    // A full turn drops the last point, which would repeat the first, and closes the contour, so
    // that the seam gets a join instead of two caps.
    bool whole = std::fabs(sweep) >= full_turn;
    StrokePoints(shape.Data, whole ? k : k + 1, whole, 1, 1, 0.0f, Style.Width);
}

void IconCanvas::Bezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) const
{
    ImVector<ImVec2>& shape = shape_list(*this);
    shape.resize(0);
    ImVec2 p0 = Map(x0, y0);
    shape.push_back(p0);
    FlattenCubicCoarse(&shape, p0, Map(x1, y1), Map(x2, y2), Map(x3, y3), 0);
    StrokePoints(shape.Data, shape.Size, false, 1, 1, 0.0f, Style.Width);
}

void IconCanvas::DashedLine(float x1, float y1, float x2, float y2, float dash, float gap) const
{
    if (!(dash > 0.0f)) return;
    ImVec2 a = Map(x1, y1), b = Map(x2, y2);
    float len = std::sqrt(dist_sq(a, b));
    if (!(len > 0.0f) || !std::isfinite(len)) return;
    if (!(gap > 0.0f)) {
        const ImVec2 p[2] = {a, b};
        StrokePoints(p, 2, false, 1, 1, 0.0f, Style.Width);
        return;
    }
    ImVec2 u((b.x - a.x) / len, (b.y - a.y) / len);
    float step = (dash + gap) * Scale;
    if (!(step > 0.0f)) return;
    // A step below the float spacing at w would never move on: stop there.
    for (float w = 0.0f; w < len && w + step > w; w += step) {
        // The last dash is cut at the end of the line: length 11 with dash 3 and gap 2 at scale 1
        // gives 0 to 3, 5 to 8 and 10 to 11.
        float e = std::min(w + dash * Scale, len);
        const ImVec2 p[2] = {ImVec2(a.x + u.x * w, a.y + u.y * w), ImVec2(a.x + u.x * e, a.y + u.y * e)};
        StrokePoints(p, 2, false, 1, 1, 0.0f, Style.Width);
    }
}

void IconCanvas::DashedCircle(float cx, float cy, float r, float dash, float gap) const
{
    if (!(r > 0.0f) || !(dash > 0.0f)) return;
    if (!(gap > 0.0f)) {
        Ellipse(cx, cy, r, r);
        return;
    }
    float circumference = 2.0f * pi * r;
    float outer = r * Scale + Style.Width * 0.5f;
    ImVector<ImVec2>& shape = shape_list(*this);
    for (float s = 0.0f; s < circumference - 0.0001f && s + dash + gap > s; s += dash + gap) {
        // Distances run along the circle in grid units, and dividing by the radius turns them into
        // angles from the right-hand side. With r = 10, dash 3 and gap 2, the thirteenth dash
        // starts at 60 and is cut at the circumference, about 62.83.
        float a0 = s / r, a1 = std::min(s + dash, circumference) / r;
        int k = icon_steps(a1 - a0, outer, 2, 256);
        shape.resize(k + 1);
        for (int i = 0; i <= k; ++i) {
            float a = a0 + float(i) * (a1 - a0) / float(k);
            shape[i] = Map(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        StrokePoints(shape.Data, k + 1, false, 1, 1, 0.0f, Style.Width);
    }
}

// [SECTION] Fills

namespace {

// Takes pixels, not grid units. Passing through FillContours means a disc is recorded or drawn
// like any other fill.
void fill_disc(const IconCanvas& c, ImVec2 centre, float rho)
{
    if (!(rho > 0.0f) || !std::isfinite(rho)) return;
    int k = icon_steps(2.0f * pi, rho, 12, 256);
    ImVector<ImVec2>& shape = shape_list(c);
    shape.resize(k);
    for (int i = 0; i < k; ++i) {
        float a = float(i) / float(k) * 2.0f * pi - pi * 0.5f;
        shape[i] = ImVec2(centre.x + rho * std::cos(a), centre.y + rho * std::sin(a));
    }
    const ImVec2* contour = shape.Data;
    c.FillContours(&contour, &k, 1, 0, 1.0f);
}

} // namespace

void IconCanvas::Dot(float cx, float cy, float k) const
{
    // The radius follows the stroke width and not the canvas scale: width 2 with k = 1.5 gives 1.5
    // px.
    fill_disc(*this, Map(cx, cy), Style.Width * 0.5f * k);
}

void IconCanvas::Disc(float cx, float cy, float r) const
{
    if (!(r > 0.0f)) return;
    fill_disc(*this, Map(cx, cy), r * Scale);
}

void IconCanvas::FillPolygon(const ImVec2* points, int n) const
{
    if (!points || n < 3) return;
    ImVector<ImVec2>& shape = shape_list(*this);
    shape.resize(n);
    for (int i = 0; i < n; ++i) shape[i] = Map(points[i].x, points[i].y);
    const ImVec2* contour = shape.Data;
    FillContours(&contour, &n, 1, 0, 1.0f);
}

void IconCanvas::FillRect(float x1, float y1, float x2, float y2, float radius) const
{
    // Grows the box by half the stroke width, so the fill reaches the outer edge of the same Rect
    // when stroked. The radius grows equally to keep the corners concentric: at width 2 and scale
    // 1, 4..20 with radius 2 becomes 3..21 with radius 3.
    float t = Style.Width * 0.5f;
    ImVec2 a = Map(x1, y1), b = Map(x2, y2);
    ImVec2 lo(std::min(a.x, b.x) - t, std::min(a.y, b.y) - t);
    ImVec2 hi(std::max(a.x, b.x) + t, std::max(a.y, b.y) + t);
    ImVector<ImVec2>& shape = shape_list(*this);
    shape.resize(0);
    AppendRoundRectOutline(&shape, lo, hi, radius * Scale + t, 0.0f);
    const ImVec2* contour = shape.Data;
    int n = shape.Size;
    FillContours(&contour, &n, 1, 0, 1.0f);
}

void IconCanvas::FillContours(const ImVec2* const* contours, const int* counts, int n, int rule,
                              float opacity) const
{
    if (!contours || !counts || n < 1) return;
    if (Recording) {
        IconRecording& rec = *Recording;
        int first = rec.Contours.Size;
        for (int c = 0; c < n; ++c) {
            // Contours of fewer than three points enclose no area and are skipped. If none remain,
            // no op is added.
            if (!contours[c] || counts[c] <= 2) continue;
            IconContour k;
            k.FirstPoint = rec.Points.Size;
            k.PointCount = counts[c];
            k.Closed = 1;
            for (int i = 0; i < counts[c]; ++i) rec.Points.push_back(contours[c][i]);
            rec.Contours.push_back(k);
        }
        int appended = rec.Contours.Size - first;
        if (appended == 0) return;
        // All contours go into one op, because the fill rule has to see them together for an inner
        // contour to cut a hole.
        IconOp op;
        op.Kind = 1;
        op.FillRule = (unsigned char)rule;
        op.FirstContour = first;
        op.ContourCount = appended;
        op.Width = 0.0f;
        op.Alpha = opacity * rec.CurrentAlpha;
        rec.AddOp(op);
        return;
    }
    float o = std::clamp(opacity, 0.0f, 1.0f);
    // Rounds to the nearest alpha: opacity 0.5 on an opaque colour gives 128.
    ImU32 alpha = ImU32(std::floor(o * float(Style.Color >> IM_COL32_A_SHIFT) + 0.5f));
    ImU32 colour = (Style.Color & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
    FillPolygons(DrawList, contours, counts, n, colour, rule == 1 ? FillRule::EvenOdd : FillRule::NonZero);
}

// [SECTION] Paths

void IconCanvas::PathClear() const
{
    path_list(*this).resize(0);
}

void IconCanvas::PathLineTo(float x, float y) const
{
    // The point is mapped when it is added, so a path keeps the positions of the canvas it was
    // built with.
    path_list(*this).push_back(Map(x, y));
}

void IconCanvas::PathArcTo(float cx, float cy, float r, float a0, float a1) const
{
    if (!std::isfinite(a0) || !std::isfinite(a1)) return;
    int k = icon_steps(a1 - a0, r * Scale + Style.Width * 0.5f, 2, 256);
    ImVector<ImVec2>& path = path_list(*this);
    // Both ends of the arc are appended, so a straight segment joins it to whatever the path held
    // before. A start equal to the last point is merged when the path is stroked.
    for (int i = 0; i <= k; ++i) {
        float a = a0 + float(i) * (a1 - a0) / float(k);
        path.push_back(Map(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
}

void IconCanvas::PathBezierTo(float x1, float y1, float x2, float y2, float x3, float y3) const
{
    ImVector<ImVec2>& path = path_list(*this);
    // A curve on an empty path starts from its first control point.
    if (path.empty()) path.push_back(Map(x1, y1));
    // Held by value because flattening appends to the same list, which may move its storage.
    ImVec2 p0 = path.back();
    FlattenCubicCoarse(&path, p0, Map(x1, y1), Map(x2, y2), Map(x3, y3), 0);
}

void IconCanvas::PathStroke(bool closed, float radius) const
{
    ImVector<ImVec2>& path = path_list(*this);
    StrokePoints(path.Data, path.Size, closed, 1, 1, radius * Scale, Style.Width);
    // Emptied after the stroke, so the next path starts fresh without a PathClear.
    path.resize(0);
}

// [SECTION] Marks

void IconCanvas::Person(float x, float y, float s) const
{
    Ellipse(x, y - 4.6f * s, 3.4f * s, 3.4f * s);
    // The upper half of a circle, as y points down. The max term keeps at least 2.9 units between
    // the bottom of the head and the top of the shoulders: at s = 1 the gap is 3.4 and nothing is
    // added, at s = 0.5 it is 1.7 and 1.2 is added.
    EllipticalArc(x, y + 8.6f * s + std::max(0.0f, 2.9f - 3.4f * s), 6.4f * s, 6.4f * s, pi, 2.0f * pi);
}

void IconCanvas::PersonHalf(bool right, float x, float y, float s) const
{
    Ellipse(x, y - 4.6f * s, 3.4f * s, 3.4f * s);
    // The same shoulder centre as in Person, so a half lines up with a whole figure. The head is
    // drawn whole and just the shoulder arc is split at its top.
    float cy = y + 8.6f * s + std::max(0.0f, 2.9f - 3.4f * s);
    if (right)
        EllipticalArc(x, cy, 6.4f * s, 6.4f * s, 1.5f * pi, 2.0f * pi);
    else
        EllipticalArc(x, cy, 6.4f * s, 6.4f * s, pi, 1.5f * pi);
}

void IconCanvas::Chevron(float x, float y, float c, float d, float e, float f) const
{
    ImVec2 p[3];
    // A nonzero e points the tip along x by its sign and f is ignored; otherwise f does the same
    // along y. At (12, 12) with c = 3, d = 6 and e = 1 the points are (9, 6), (15, 12) and (9,
    // 18), pointing right.
    if (e != 0.0f) {
        p[0] = ImVec2(x - c * e, y - d);
        p[1] = ImVec2(x + c * e, y);
        p[2] = ImVec2(x - c * e, y + d);
    } else {
        p[0] = ImVec2(x - d, y - c * f);
        p[1] = ImVec2(x, y + c * f);
        p[2] = ImVec2(x + d, y - c * f);
    }
    Polyline(p, 3, false, 1.0f);
}

void IconCanvas::ArrowHead(float x, float y, float angle, float size) const
{
    constexpr float k = 0.7071f;
    float dx = std::cos(angle), dy = std::sin(angle);
    // The back-swept sides: the direction turned by +45 and -45 degrees.
    ImVec2 plus((dx - dy) * k, (dx + dy) * k), minus((dx + dy) * k, (dy - dx) * k);
    // The tip is the middle point, so both sides meet in one join. At angle 0 and size 4 the ends
    // lie 2.83 behind the tip and 2.83 above and below it.
    const ImVec2 p[3] = {ImVec2(x - size * plus.x, y - size * plus.y), ImVec2(x, y),
                         ImVec2(x - size * minus.x, y - size * minus.y)};
    Polyline(p, 3, false, 1.0f);
}

void IconCanvas::Arrow(float x1, float y1, float x2, float y2, float head) const
{
    Line(x1, y1, x2, y2);
    float dx = x2 - x1, dy = y2 - y1;
    // A shaft shorter than 0.0001 units has no usable direction, so it gets no head.
    if (dx * dx + dy * dy >= 1e-8f) ArrowHead(x2, y2, std::atan2(dy, dx), head);
}

void IconCanvas::Check(float x, float y, float s) const
{
    const ImVec2 p[3] = {ImVec2(x - 4.8f * s, y), ImVec2(x - 1.6f * s, y + 3.4f * s),
                         ImVec2(x + 4.8f * s, y - 3.8f * s)};
    Polyline(p, 3, false, 1.0f);
}

void IconCanvas::Cross(float x, float y, float r) const
{
    Line(x - r, y - r, x + r, y + r);
    Line(x + r, y - r, x - r, y + r);
}

void IconCanvas::Plus(float x, float y, float r) const
{
    Line(x - r, y, x + r, y);
    Line(x, y - r, x, y + r);
}

void IconCanvas::Star(bool filled, float cx, float cy, float r) const
{
    ImVec2 p[10];
    for (int i = 0; i < 5; ++i) {
        // Tips lie 72 degrees apart from the top, and each inner corner follows its tip by 36
        // degrees at 0.44 of the radius. Interleaving them makes the ten points walk the outline
        // in order.
        float outer = (-90.0f + 72.0f * float(i)) * pi / 180.0f;
        float inner = (-54.0f + 72.0f * float(i)) * pi / 180.0f;
        p[2 * i] = ImVec2(cx + r * std::cos(outer), cy + r * std::sin(outer));
        p[2 * i + 1] = ImVec2(cx + 0.44f * r * std::cos(inner), cy + 0.44f * r * std::sin(inner));
    }
    if (filled)
        FillPolygon(p, 10);
    else
        Polyline(p, 10, true, 1.0f);
}

// [SECTION] Helpers

void ScaleIconCanvas(IconCanvas* out, const IconCanvas& in, float k)
{
    if (!out) return;
    *out = in;
    out->Scale = k * in.Scale;
    // Keeps Origin + 12 * Scale unchanged, so scaling is about the middle of the 24-unit grid:
    // from scale 1 with k = 0.5 the shift is 6, and 6 + 12 * 0.5 is still 12. `in` is read after
    // `out` is written, so they must be different canvases. The stroke width is not scaled.
    float shift = (in.Scale - k * in.Scale) * 12.0f;
    out->Origin = ImVec2(in.Origin.x + shift, in.Origin.y + shift);
}

void AppendRoundRectOutline(ImVector<ImVec2>* list, ImVec2 a, ImVec2 b, float r, float hw)
{
    if (!list) return;
    ImVec2 lo(std::min(a.x, b.x), std::min(a.y, b.y)), hi(std::max(a.x, b.x), std::max(a.y, b.y));
    // The radius is limited to half the shorter side: a 10 x 6 box with radius 5 gets 3, and its
    // short ends become half circles.
    r = std::clamp(r, 0.0f, std::min(hi.x - lo.x, hi.y - lo.y) * 0.5f);
    // Starts in the middle of the top edge, so the seam of a closed stroke falls on a straight run
    // rather than at a corner. The points then go clockwise on screen and are appended to what the
    // list holds, so callers empty it first.
    list->push_back(ImVec2((a.x + b.x) * 0.5f, lo.y));
    if (!(r > 0.0f)) {
        list->push_back(ImVec2(hi.x, lo.y));
        list->push_back(hi);
        list->push_back(ImVec2(lo.x, hi.y));
        list->push_back(lo);
        return;
    }
    int k = icon_steps(pi * 0.5f, hw + r, 2, 256);
    const ImVec2 centres[4] = {ImVec2(hi.x - r, lo.y + r), ImVec2(hi.x - r, hi.y - r),
                               ImVec2(lo.x + r, hi.y - r), ImVec2(lo.x + r, lo.y + r)};
    for (int q = 0; q < 4; ++q) {
        // Quarter q starts where the previous one ended: the first runs from straight up to the
        // right around the top right corner, and the list of centres follows the same clockwise
        // order.
        float start = -pi * 0.5f + float(q) * pi * 0.5f;
        for (int i = 0; i <= k; ++i) {
            float ang = start + float(i) / float(k) * pi * 0.5f;
            list->push_back(ImVec2(centres[q].x + r * std::cos(ang), centres[q].y + r * std::sin(ang)));
        }
    }
}

void FlattenCubicCoarse(ImVector<ImVec2>* list, ImVec2 p0, ImVec2 p1, ImVec2 p2, ImVec2 p3, int depth)
{
    // Two levels closer to the shared flattener's limit of twelve: ten halvings.
    if (list) FlattenCubic(list, p0, p1, p2, p3, depth + 2, 0.15f);
}

} // namespace TlnGui
