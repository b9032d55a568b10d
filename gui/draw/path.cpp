/*
 * Stores every contour's points end to end in one list, with a start index and a closed flag for
 * each contour, and hands those runs to the stroke and fill code. The building calls append to the
 * lists and return the path, so they chain; the open-contour flag decides whether a command
 * continues the last contour or begins another. Curves and arcs are cut into segments at the
 * tolerance in force when they are added, so set it before the commands it should affect. Stroke,
 * Fill and Length only read the result.
 */
#include "gui/draw/path.h"

#include <cmath>

#include "gui/draw/shapes.h"

namespace TlnGui {

namespace {

constexpr double pi = 3.14159265358979323846;

// ceil(x) held to lo .. hi; a NaN (a radius or an angle that is not a
// number) takes lo, an infinite count hi.
int clamp_steps(double x, int lo, int hi)
{
    // NaN fails every comparison, so the negated test sends it to lo. Both bounds are checked
    // before the cast because converting an out-of-range double to int is undefined.
    const double c = std::ceil(x);
    if (!(c >= double(lo))) return lo;
    if (c >= double(hi)) return hi;
    return int(c);
}

double chord_tolerance(float tolerance)
{
    // The floor keeps a zero or negative tolerance from giving a zero segment angle, by which the
    // callers divide.
    return double(std::fmax(tolerance, 0.0001f));
}

// The angle one segment may span on radius r at chord tolerance tau.
double segment_angle(double tau, double r)
{
    // A chord over angle t strays from its arc by r(1 - cos(t/2)); this solves that for t. With
    // tau 0.25 and r 10 it is 2 acos(0.975), about 0.448 rad, so a full circle takes 15 segments.
    // Callers handle r <= tau themselves, since acos has no answer below -1.
    return 2.0 * std::acos(1.0 - tau / r);
}

// The signed angle from u to v.
double signed_angle(double ux, double uy, double vx, double vy)
{
    const double len = std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy);
    // A zero-length vector counts as angle 0 instead of dividing by zero. The clamp that follows
    // catches rounding just past 1, where acos would return NaN.
    double cosine = len > 0.0 ? (ux * vx + uy * vy) / len : 1.0;
    cosine = cosine < -1.0 ? -1.0 : cosine > 1.0 ? 1.0 : cosine;
    const double a = std::acos(cosine);
    // The cross product gives the sign. Exactly opposite vectors have a cross product of 0 and
    // come out as plus pi.
    return ux * vy - uy * vx < 0.0 ? -a : a;
}

} // namespace

Path& Path::Clear()
{
    Points.resize(0);
    ContourStarts.resize(0);
    ContourClosed.resize(0);
    InContour = false;
    return *this;
}

Path& Path::MoveTo(const ImVec2& p)
{
    // The size is read before the point goes in, so it is the index of that point. Starts and
    // closed flags grow together because both are indexed by contour.
    ContourStarts.push_back(Points.Size);
    ContourClosed.push_back(0);
    Points.push_back(p);
    InContour = true;
    return *this;
}

Path& Path::LineTo(const ImVec2& p)
{
    if (InContour) {
        Points.push_back(p);
        return *this;
    }
    // After a Close, the new contour begins where the last one began: with a start of (0, 0),
    // LineTo (5, 0) yields (0, 0), (5, 0). On an empty path the target itself becomes the start,
    // and the contour has one point.
    const ImVec2 s = ContourStarts.Size ? Points[ContourStarts.back()] : p;
    MoveTo(s);
    if (p.x != s.x || p.y != s.y) Points.push_back(p);
    return *this;
}

// A curve without an open contour restarts at the last contour's start
// and, when the last point lies elsewhere, leaves from that point.
void Path::StartCurve()
{
    // Both points are copied before MoveTo, which changes what the last point and the last start
    // are. After a closed (0, 0), (10, 0), (10, 10), the new contour opens with (0, 0), (10, 10)
    // and the curve leaves from (10, 10).
    const ImVec2 a = CurrentPoint();
    const ImVec2 s = ContourStarts.Size ? Points[ContourStarts.back()] : a;
    MoveTo(s);
    if (a.x != s.x || a.y != s.y) Points.push_back(a);
}

Path& Path::QuadTo(const ImVec2& c, const ImVec2& p)
{
    if (!InContour) StartCurve();
    // Read only after StartCurve, which may have added points.
    const ImVec2 a = CurrentPoint();
    // A quadratic equals the cubic whose controls lie two thirds of the way from each end to its
    // single control. From (0, 0) by (3, 3) to (6, 0) they are (2, 2) and (4, 2).
    constexpr float k = 2.0f / 3.0f;
    const ImVec2 c1(a.x + (c.x - a.x) * k, a.y + (c.y - a.y) * k);
    const ImVec2 c2(p.x + (c.x - p.x) * k, p.y + (c.y - p.y) * k);
    FlattenCubic(&Points, a, c1, c2, p, 0, Tolerance);
    return *this;
}

Path& Path::CubicTo(const ImVec2& c1, const ImVec2& c2, const ImVec2& p)
{
    if (!InContour) StartCurve();
    FlattenCubic(&Points, CurrentPoint(), c1, c2, p, 0, Tolerance);
    return *this;
}

Path& Path::ArcTo(const ImVec2& centre, float radius, float a0, float a1)
{
    const double r = radius;
    const ImVec2 first(float(centre.x + r * std::cos(double(a0))), float(centre.y + r * std::sin(double(a0))));
    // In an open contour the arc's first point is appended, so a straight line joins it to what
    // came before; RoundRect gets its sides this way.
    if (InContour)
        Points.push_back(first);
    else
        MoveTo(first);
    const double tau = chord_tolerance(Tolerance);
    const double sweep = double(a1) - double(a0);
    // A radius within the tolerance, zero or negative takes one step. The 0.001 floor matters for
    // huge radii, where the segment angle can round to 0. A quarter turn at radius 10 and
    // tolerance 0.25 needs 1.571 / 0.448 = 3.5, so 4 steps.
    const int k = r <= tau ? 1 : clamp_steps(std::fabs(sweep) / std::fmax(segment_angle(tau, r), 0.001), 1, 512);
    for (int i = 1; i <= k; ++i) {
        const double a = double(a0) + double(i) * sweep / double(k);
        Points.push_back(ImVec2(float(centre.x + r * std::cos(a)), float(centre.y + r * std::sin(a))));
    }
    return *this;
}

// The endpoint-to-centre conversion of SVG's implementation notes, in double
// so that radii far past the view box still give finite steps.
Path& Path::SvgArcTo(bool large_arc, bool sweep, const ImVec2& end, float rx_in, float ry_in, float rotation)
{
    const ImVec2 cur = CurrentPoint();
    // Unlike StartCurve, this opens the contour at the current point itself, without going back to
    // the last start.
    if (!InContour) MoveTo(cur);
    if (std::fabs(rx_in) < 1e-6f || std::fabs(ry_in) < 1e-6f || (end.x == cur.x && end.y == cur.y)) {
        Points.push_back(end);
        return *this;
    }
    const double phi = double(rotation) * pi / 180.0;
    const double cp = std::cos(phi), sp = std::sin(phi);
    // Half the vector from the end to the start, then turned into the ellipse's own axes, where
    // the rotation drops out of the equations.
    const double hx = (double(cur.x) - double(end.x)) * 0.5, hy = (double(cur.y) - double(end.y)) * 0.5;
    const double x1 = cp * hx + sp * hy;
    const double y1 = -sp * hx + cp * hy;
    double rx = std::fabs(double(rx_in)), ry = std::fabs(double(ry_in));
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // Above 1 the ellipse is too small to reach both ends, so both radii grow by the same factor
    // until it just does. From (0, 0) to (10, 0) with radii 3, lambda is 25/9 and the radii become
    // 5.
    if (lambda > 1.0) {
        const double g = std::sqrt(lambda);
        rx *= g;
        ry *= g;
    }
    const double rx2 = rx * rx, ry2 = ry * ry;
    const double denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
    double factor = 0.0;
    // For radii that were just scaled up the numerator should be 0 and may round below it; fmax
    // keeps the root from turning into NaN.
    if (denominator > 0.0) factor = std::sqrt(std::fmax(0.0, (rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / denominator));
    // Two ellipses of these radii pass through both ends; the pair of flags picks the centre.
    if (large_arc == sweep) factor = -factor;
    const double cxp = factor * rx * y1 / ry;
    const double cyp = -factor * ry * x1 / rx;
    const double cx = cp * cxp - sp * cyp + (double(cur.x) + double(end.x)) * 0.5;
    const double cy = sp * cxp + cp * cyp + (double(cur.y) + double(end.y)) * 0.5;
    const double ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
    const double vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
    const double theta1 = signed_angle(1.0, 0.0, ux, uy);
    double delta = signed_angle(ux, uy, vx, vy);
    // signed_angle gives the short way round, so a full turn is added or removed when that runs
    // against the requested direction: with sweep set, -90 degrees becomes 270.
    if (!sweep && delta > 0.0) delta -= 2.0 * pi;
    if (sweep && delta < 0.0) delta += 2.0 * pi;

    const double tau = chord_tolerance(Tolerance);
    const double big = std::fmax(rx, ry);
    const int k = big <= tau ? 1 : clamp_steps(std::fabs(delta) / segment_angle(tau, big), 1, 512);
    for (int i = 1; i <= k; ++i) {
        const double t = theta1 + double(i) * delta / double(k);
        const double ex = rx * std::cos(t), ey = ry * std::sin(t);
        Points.push_back(ImVec2(float(cx + cp * ex - sp * ey), float(cy + sp * ex + cp * ey)));
    }
    // The last computed point is replaced by the exact end, so rounding leaves no gap before the
    // next command. There is at least one step, so this cannot overwrite an earlier point.
    Points.back() = end;
    return *this;
}

Path& Path::Close()
{
    // Only the flag records the closing; the start point is not repeated in the list.
    if (InContour) ContourClosed.back() = 1;
    InContour = false;
    return *this;
}

Path& Path::RoundRect(const ImVec2& min, const ImVec2& max, float radius)
{
    // Half the shorter side is the most two neighbouring corners can share: a 20 by 8 rectangle
    // limits the radius to 4.
    const float limit = std::fmin(std::fabs(max.x - min.x), std::fabs(max.y - min.y)) * 0.5f;
    const float r = radius > 0.0f ? std::fmin(radius, limit) : 0.0f;
    if (!(r > 0.0f)) {
        MoveTo(min);
        Points.push_back(ImVec2(max.x, min.y));
        Points.push_back(max);
        Points.push_back(ImVec2(min.x, max.y));
        return Close();
    }
    constexpr float half_pi = float(pi / 2.0);
    // Starts at the left end of the top edge and goes clockwise on screen. The last arc comes back
    // to this point.
    MoveTo(ImVec2(min.x + r, min.y));
    ArcTo(ImVec2(max.x - r, min.y + r), r, -half_pi, 0.0f);
    ArcTo(ImVec2(max.x - r, max.y - r), r, 0.0f, half_pi);
    ArcTo(ImVec2(min.x + r, max.y - r), r, half_pi, float(pi));
    ArcTo(ImVec2(min.x + r, min.y + r), r, float(pi), 3.0f * half_pi);
    return Close();
}

Path& Path::Circle(const ImVec2& centre, float r)
{
    return Ellipse(centre, ImVec2(r, r));
}

Path& Path::Ellipse(const ImVec2& centre, const ImVec2& radii)
{
    const double tau = chord_tolerance(Tolerance);
    const double big = std::fmax(double(radii.x), double(radii.y));
    // At least 8 points, so that tiny shapes stay round.
    const int k = big <= tau ? 8 : clamp_steps(2.0 * pi / segment_angle(tau, big), 8, 512);
    MoveTo(ImVec2(centre.x, centre.y - radii.y));
    // Runs from 1 to k - 1: MoveTo already placed the topmost point, and the closed flag supplies
    // the last edge.
    for (int i = 1; i < k; ++i) {
        const double a = double(i) * 2.0 * pi / double(k) - pi / 2.0;
        Points.push_back(ImVec2(float(centre.x + radii.x * std::cos(a)), float(centre.y + radii.y * std::sin(a))));
    }
    return Close();
}

Path& Path::AddPolyline(const ImVec2* points, int n, bool closed)
{
    if (!points || n <= 0) return *this;
    MoveTo(points[0]);
    for (int i = 1; i < n; ++i) LineTo(points[i]);
    if (closed && InContour) ContourClosed.back() = 1;
    // Even an open polyline ends its contour here, so the next command starts a new one instead of
    // extending it.
    InContour = false;
    return *this;
}

Path& Path::Transform(float a, float b, float c, float d, float e, float f)
{
    // The new point is built whole before it is assigned, so y still uses the old x. Points are
    // moved, not flattened again: scaling by 4 turns a 0.25 pixel error into 1 pixel.
    for (ImVec2& p : Points) p = ImVec2(a * p.x + c * p.y + e, b * p.x + d * p.y + f);
    return *this;
}

float Path::Length() const
{
    float total = 0.0f;
    for (int c = 0; c < ContourStarts.Size; ++c)
        total += PolylineLength(Points.Data + ContourStarts[c], ContourSize(c), ContourClosed[c] != 0);
    return total;
}

void Path::Stroke(ImDrawList* list, const StrokeStyle& style) const
{
    if (!list || Points.Size == 0) return;
    if (!(style.TrimStart > 0.0f) && !(style.TrimEnd < 1.0f)) {
        for (int c = 0; c < ContourStarts.Size; ++c)
            StrokePolyline(list, Points.Data + ContourStarts[c], ContourSize(c), style, ContourClosed[c] != 0);
        return;
    }
    // Trims are fractions of all contours together, so they are mapped onto each contour's own
    // length. With contours of 30 and 70 and a trim of 0.2 to 0.5, the drawn span is 20 to 50: the
    // first gets 0.667 to 1, the second 0 to 0.286.
    const float total = Length();
    if (!(total > 0.0f)) return;
    auto unit = [](float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; };
    const float s = total * unit(style.TrimStart);
    const float e = total * unit(style.TrimEnd);
    float acc = 0.0f;
    for (int c = 0; c < ContourStarts.Size; ++c) {
        const ImVec2* p = Points.Data + ContourStarts[c];
        const int n = ContourSize(c);
        const bool closed = ContourClosed[c] != 0;
        const float length = PolylineLength(p, n, closed);
        // The strict tests leave out contours the span only touches, and those without length,
        // which would divide by zero below.
        if (length > 0.0f && acc + length > s && acc < e) {
            StrokeStyle piece = style;
            piece.TrimStart = (std::fmax(s, acc) - acc) / length;
            piece.TrimEnd = (std::fmin(e, acc + length) - acc) / length;
            if (piece.TrimStart <= 0.0f && piece.TrimEnd >= 1.0f) {
                piece.TrimStart = 0.0f;
                piece.TrimEnd = 1.0f;
            } else if (closed && piece.TrimEnd >= 1.0f) {
                // A closed contour trimmed to its very end would wrap to its start.
                piece.TrimEnd = 0.99999f;
            }
            StrokePolyline(list, p, n, piece, closed);
        }
        // Advances for skipped contours too, or later ones would be measured from the wrong place.
        acc += length;
    }
}

void Path::Fill(ImDrawList* list, ImU32 colour, FillRule rule) const
{
    if (!list || Points.Size == 0) return;
    StrokeScratch& sc = GetStrokeScratch();
    sc.PathContours.resize(0);
    sc.PathCounts.resize(0);
    for (int c = 0; c < ContourStarts.Size; ++c) {
        // These pointers lead into Points, so they hold only while the path does not grow. All
        // contours go into one call so that the fill rule sees them together and can cut holes.
        sc.PathContours.push_back(Points.Data + ContourStarts[c]);
        sc.PathCounts.push_back(ContourSize(c));
    }
    FillPolygons(list, sc.PathContours.Data, sc.PathCounts.Data, sc.PathContours.Size, colour, rule);
}

} // namespace TlnGui
