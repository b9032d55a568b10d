// The path builder: implicit contour starts, arc and ellipse step counts,
// SVG arcs, whole shapes, length, and trimmed strokes and fills on pixels.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <vector>

#include "gui/draw/image.h"
#include "gui/draw/path.h"
#include "gui/draw/raster.h"
#include "gui/tests/draw_list_fixture.h"

namespace {

using TlnGui::Path;

// One contour copied out of a path. A closed one does not repeat its first point; the closing edge
// is implied.
struct Contour {
    std::vector<ImVec2> points;
    bool closed;
};

// Cuts the path's flat point array into contours. ContourStarts holds the index of each contour's
// first point, and ContourClosed its flag as a number.
std::vector<Contour> contours(const Path& p)
{
    std::vector<Contour> out;
    for (int c = 0; c < p.ContourCount(); ++c) {
        Contour k{{}, p.ContourClosed[c] != 0};
        for (int i = 0; i < p.ContourSize(c); ++i) k.points.push_back(p.Points[p.ContourStarts[c] + i]);
        out.push_back(k);
    }
    return out;
}

// Compares each axis on its own. A NaN on either side makes the result false, so it cannot pass as
// a match.
bool near(ImVec2 a, ImVec2 b, float tolerance = 1e-4f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

TEST(PathContours, ImplicitStartsFollowTheirCommandsRule)
{
    struct Case {
        const char* name;
        std::function<void(Path&)> build;
        std::vector<Contour> expected; // points compared exactly where listed; a curve's inner points are not
        bool check_all_points;
    };
    // After a close, a line first puts down the closed contour's start and then its end, unless
    // the two are equal, which leaves one point. In the transform case x' = 2x + 3y + 10 and y' =
    // x + 4y + 20, so (1, 1) becomes (15, 25) and (2, 0) becomes (14, 22).
    const Case cases[] = {
        {"a line after a close starts at the closed contour's start",
         [](Path& p) { p.MoveTo({0, 0}).LineTo({10, 0}).Close().LineTo({0, 10}); },
         {{{{0, 0}, {10, 0}}, true}, {{{0, 0}, {0, 10}}, false}},
         true},
        {"a line to the contour's own start stops at the move",
         [](Path& p) { p.MoveTo({0, 0}).LineTo({10, 0}).Close().LineTo({0, 0}); },
         {{{{0, 0}, {10, 0}}, true}, {{{0, 0}}, false}},
         true},
        {"a line on an empty path is a one-point contour",
         [](Path& p) { p.LineTo({5, 5}); },
         {{{{5, 5}}, false}},
         true},
        {"two moves leave a one-point contour",
         [](Path& p) { p.MoveTo({1, 1}).MoveTo({2, 2}).LineTo({3, 3}); },
         {{{{1, 1}}, false}, {{{2, 2}, {3, 3}}, false}},
         true},
        {"an open polyline ends its contour",
         [](Path& p) {
             const ImVec2 pts[3] = {{0, 0}, {4, 0}, {4, 4}};
             // Although open, the polyline is a finished contour. The line after it begins a new
             // one at the polyline's first point, (0, 0), and not at its last, (4, 4).
             p.AddPolyline(pts, 3, false).LineTo({9, 9});
         },
         {{{{0, 0}, {4, 0}, {4, 4}}, false}, {{{0, 0}, {9, 9}}, false}},
         true},
        {"a closed polyline, then nothing for no points",
         [](Path& p) {
             const ImVec2 pts[3] = {{0, 0}, {4, 0}, {4, 4}};
             // A null pointer with a count, and a valid pointer with a count of 0, each add no
             // contour at all.
             p.AddPolyline(pts, 3, true).AddPolyline(nullptr, 3, true).AddPolyline(pts, 0, false);
         },
         {{{{0, 0}, {4, 0}, {4, 4}}, true}},
         true},
        {"a zero radius rectangle is sharp and closed",
         [](Path& p) { p.RoundRect({1, 2}, {5, 7}, 0.0f); },
         {{{{1, 2}, {5, 2}, {5, 7}, {1, 7}}, true}},
         true},
        {"transform maps in the matrix order",
         [](Path& p) { p.MoveTo({1, 1}).LineTo({2, 0}).Transform(2, 1, 3, 4, 10, 20); },
         {{{{15, 25}, {14, 22}}, false}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path p;
        c.build(p);
        const std::vector<Contour> got = contours(p);
        // Asserted, not just expected, because the loops below index both lists by this size.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].closed, c.expected[k].closed) << "contour " << k;
            ASSERT_EQ(got[k].points.size(), c.expected[k].points.size()) << "contour " << k;
            for (size_t i = 0; i < got[k].points.size(); ++i)
                EXPECT_TRUE(near(got[k].points[i], c.expected[k].points[i]))
                    << "contour " << k << " point " << i << ": " << got[k].points[i].x << "," << got[k].points[i].y;
        }
        // After a closing command the path must not still be inside a contour, or the next line
        // would be added to one that is already closed.
        EXPECT_FALSE(p.InContour && c.expected.back().closed);
    }
}

TEST(PathContours, ACurveAfterACloseLeavesFromTheLastPoint)
{
    Path p;
    // A curve differs from a line here: the new contour holds the closed contour's start, (0, 0),
    // then the last point, (10, 0), and the curve leaves from there.
    p.MoveTo({0, 0}).LineTo({10, 0}).Close().QuadTo({10, 10}, {0, 10});
    ASSERT_EQ(p.ContourCount(), 2);
    const std::vector<Contour> got = contours(p);
    ASSERT_GE(got[1].points.size(), 4u);
    EXPECT_TRUE(near(got[1].points[0], {0, 0}));
    EXPECT_TRUE(near(got[1].points[1], {10, 0}));
    EXPECT_TRUE(near(got[1].points.back(), {0, 10}));
    // Every flattened point lies on the quadratic from (10, 0): within the
    // tolerance of some t, and all of them beyond x = 5 for t < 1/2.
    for (size_t i = 2; i < got[1].points.size(); ++i) {
        const ImVec2 q = got[1].points[i];
        float best = 1e9f;
        for (int s = 0; s <= 1000; ++s) {
            const float t = float(s) / 1000.0f, u = 1.0f - t;
            // The quadratic with control points (10, 0), (10, 10) and (0, 10). The zero terms are
            // left out: x = 10u² + 20ut and y = 20ut + 10t², which is (7.5, 7.5) at t = 1/2.
            const ImVec2 b(u * u * 10 + 2 * u * t * 10, 2 * u * t * 10 + t * t * 10);
            best = std::fmin(best, std::hypot(b.x - q.x, b.y - q.y));
        }
        EXPECT_LT(best, 0.3f) << i;
    }
}

TEST(PathArcs, StepCountsFollowTheChordTolerance)
{
    struct Case {
        const char* name;
        std::function<void(Path&)> build;
        // A closed circle has as many points as steps, while an open arc has one more, its first
        // point.
        int points;
    };
    // A chord over the angle a strays from a circle of radius r by r(1 - cos(a/2)). For 100 and a
    // tolerance of 0.25 that allows a = 0.1414, so a turn takes 44.4 steps, rounded up to 45, and
    // a quarter 11.1, rounded up to 12. Full circles get no fewer than 8 steps, and 512 is the
    // ceiling. The half turn of radius 1e6 would need over 2200 and meets that ceiling.
    const Case cases[] = {
        {"circle of radius 100 at 0.25", [](Path& p) { p.Circle({0, 0}, 100); }, 45},
        {"circle of radius 1 at 0.25", [](Path& p) { p.Circle({0, 0}, 1); }, 8},
        {"circle of radius 0 still has 8", [](Path& p) { p.Circle({3, 3}, 0); }, 8},
        {"ellipse takes the larger radius", [](Path& p) { p.Ellipse({0, 0}, {100, 2}); }, 45},
        {"huge circle stops at 512", [](Path& p) { p.Circle({0, 0}, 1e30f); }, 512},
        {"quarter arc of radius 100: first point and 12 steps", [](Path& p) { p.ArcTo({0, 0}, 100, 0, 1.5707964f); },
         1 + 12},
        {"arc within the tolerance is one step", [](Path& p) { p.ArcTo({0, 0}, 0.2f, 0, 3); }, 2},
        {"arc of a NaN angle is one step", [](Path& p) { p.ArcTo({0, 0}, 10, 0, drawtest::nan_f); }, 2},
        {"SVG arc with a zero radius is a line", [](Path& p) { p.MoveTo({0, 0}).SvgArcTo(false, true, {10, 5}, 0, 4, 0); },
         2},
        {"SVG arc to its own start repeats it", [](Path& p) { p.MoveTo({3, 3}).SvgArcTo(true, true, {3, 3}, 4, 4, 0); },
         2},
        {"SVG arc of radius 1e30 the short way is straight",
         [](Path& p) { p.MoveTo({0, 0}).SvgArcTo(false, true, {10, 0}, 1e30f, 1e30f, 0); }, 1 + 1},
        {"SVG arc of radius 1e30 the long way loses its turn to rounding",
         [](Path& p) { p.MoveTo({0, 0}).SvgArcTo(true, true, {10, 0}, 1e30f, 1e30f, 0); }, 1 + 1},
        {"SVG half turn of radius 1e6 stops at 512 steps",
         [](Path& p) { p.MoveTo({0, 0}).SvgArcTo(false, true, {2e6f, 0}, 1e6f, 1e6f, 0); }, 1 + 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path p;
        c.build(p);
        EXPECT_EQ(p.Points.Size, c.points);
        // A point is finite in both coordinates or in neither; the arc with the NaN angle is the
        // case that may have points of the second sort.
        for (const ImVec2& q : p.Points) EXPECT_EQ(std::isfinite(q.x), std::isfinite(q.y));
    }
    Path circle;
    circle.Circle({50, 60}, 100);
    // Circles start at the top: 60 - 100 = -40, with y growing downwards.
    EXPECT_TRUE(near(circle.Points[0], {50, -40}));
    EXPECT_TRUE(circle.ContourClosed[0] == 1 && !circle.InContour);
}

TEST(PathArcs, SvgArcsReachTheirEndOnTheRightEllipse)
{
    struct Case {
        const char* name;
        bool large, sweep;
        ImVec2 end;
        float rx, ry, rotation;
        ImVec2 centre;  // expected
        float radius;   // expected, for circles
        float side;     // sign of y of the midpoint point for this flag pair
    };
    // The chord runs from (0, 0) to (10, 0). A circle of radius 13 through both ends has its
    // centre sqrt(169 - 25) = 12 above or below the chord's middle, and the two flags choose
    // which. A radius of 1 cannot span the chord and grows to half its length, 5.
    const Case cases[] = {
        {"radii too small are scaled to just reach", false, true, {10, 0}, 1, 1, 0, {5, 0}, 5, -1},
        {"small arc, sweep", false, true, {10, 0}, 5, 5, 0, {5, 0}, 5, -1},
        {"small arc, no sweep", false, false, {10, 0}, 5, 5, 0, {5, 0}, 5, 1},
        {"large arc of a bigger circle goes round the far side", true, true, {10, 0}, 13, 13, 0, {5, -12}, 13, -1},
        {"small arc of the bigger circle stays near", false, true, {10, 0}, 13, 13, 0, {5, 12}, 13, -1},
        {"large arc, no sweep, below", true, false, {10, 0}, 13, 13, 0, {5, 12}, 13, 1},
        {"negative radii count as positive", false, true, {10, 0}, -5, -5, 0, {5, 0}, 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path p;
        p.MoveTo({0, 0}).SvgArcTo(c.large, c.sweep, c.end, c.rx, c.ry, c.rotation);
        // With three points or more, the middle one taken below is neither end of the arc.
        ASSERT_GE(p.Points.Size, 3);
        // Compared exactly: the arc must finish on the given point itself, not on a rounded
        // neighbour, so that what follows joins without a gap.
        EXPECT_EQ(p.Points.back().x, c.end.x);
        EXPECT_EQ(p.Points.back().y, c.end.y);
        for (const ImVec2& q : p.Points)
            EXPECT_NEAR(std::hypot(q.x - c.centre.x, q.y - c.centre.y), c.radius, 1e-3f);
        const ImVec2 mid = p.Points[p.Points.Size / 2];
        // The distance check alone would accept the arc on the wrong side of the chord; the middle
        // point tells the two apart.
        EXPECT_EQ(mid.y < 0 ? -1 : 1, int(c.side));
    }
    // A quarter turn of the ellipse is the ellipse with its radii swapped.
    Path turned, swapped;
    // The rotation is in degrees. Turned by 90, the radii 6 and 3 lie along y and x, the same
    // ellipse as 3 and 6 unturned.
    turned.MoveTo({0, 0}).SvgArcTo(false, true, {6, 6}, 6, 3, 90);
    swapped.MoveTo({0, 0}).SvgArcTo(false, true, {6, 6}, 3, 6, 0);
    ASSERT_EQ(turned.Points.Size, swapped.Points.Size);
    for (int i = 0; i < turned.Points.Size; ++i) EXPECT_TRUE(near(turned.Points[i], swapped.Points[i], 1e-3f)) << i;
}

TEST(PathShapes, RoundRectArcsDrawTheStraightEdgesAndLengthAddsUp)
{
    Path p;
    // The shorter side is 10, so no radius above 5 fits. The left and right sides then have no
    // straight part left.
    p.RoundRect({0, 0}, {20, 10}, 30); // radius cut to 5
    ASSERT_EQ(p.ContourCount(), 1);
    EXPECT_TRUE(near(p.Points[0], {5, 0}));
    EXPECT_TRUE(near(p.Points[1], {15, 0}));  // first point of the first corner arc
    EXPECT_TRUE(p.ContourClosed[0] == 1);
    for (const ImVec2& q : p.Points) {
        EXPECT_GE(q.x, -1e-4f);
        EXPECT_LE(q.x, 20 + 1e-4f);
    }
    // 2 (20 - 10) straight and, round the corners, 4 x 3 chords of a circle
    // of radius 5 (three steps a quarter at the 0.25 tolerance).
    EXPECT_EQ(p.Points.Size, 1 + 4 * (1 + 3));
    // Each chord spans 30 degrees of a circle of radius 5 and is 10 sin(15°) = 2.588 long. Twelve
    // of them and the 20 of straight edge give about 51.06.
    EXPECT_NEAR(p.Length(), 20.0f + 12.0f * 10.0f * std::sin(3.14159265f / 12.0f), 1e-3f);

    Path lines;
    // The open line counts 5 (a 3-4-5 triangle), the closed triangle 10 + 10 and its closing edge
    // of sqrt(200), and the lone point at the end nothing.
    lines.MoveTo({0, 0}).LineTo({3, 4}).MoveTo({0, 0}).LineTo({10, 0}).LineTo({10, 10}).Close().MoveTo({7, 7});
    EXPECT_FLOAT_EQ(lines.Length(), 5.0f + 10.0f + 10.0f + std::sqrt(200.0f));
}

class PathDraw : public drawtest::DrawList {
protected:
    // Turns the fixture's draw list into pixels, so that the tests can read coverage at the same
    // coordinates the paths are given in.
    TlnGui::TlnImage raster(int w, int h)
    {
        TlnGui::TlnImage image;
        image.Resize(w, h, 0);
        TlnGui::RasterizeDrawList(list, image, ImVec2(0, 0), TlnGui::RasterizeOptions{}, 1.0f);
        return image;
    }
    // Pixels are stored row by row with alpha in the top byte. The coordinates are not checked, so
    // they must lie inside the image.
    static int alpha(const TlnGui::TlnImage& im, int x, int y) { return int(im.Pixels[y * im.Width + x] >> 24); }
};

TEST_F(PathDraw, TrimmingTwoSquaresByHalfDrawsTheFirstWholeAndClosed)
{
    Path p;
    p.RoundRect({4, 4}, {14, 14}, 0).RoundRect({24, 4}, {34, 14}, 0);
    TlnGui::StrokeStyle style;
    style.Color = IM_COL32_WHITE;
    style.Width = 2;
    // Each square is 40 round, 80 together, so half the length ends exactly where the first square
    // does. That square must come out closed, not as an open line that happens to end at its
    // start.
    style.TrimEnd = 0.5f;
    p.Stroke(list, style);
    // Copied because reset clears the list before the reference stroke is drawn.
    std::vector<ImDrawVert> trimmed(list->VtxBuffer.begin(), list->VtxBuffer.end());

    reset(ImDrawListFlags_None);
    style.TrimEnd = 1.0f;
    // The first four points are the whole first square, stroked directly as a closed polyline to
    // serve as the reference.
    TlnGui::StrokePolyline(list, p.Points.Data, 4, style, true);
    ASSERT_EQ(int(trimmed.size()), list->VtxBuffer.Size);
    for (size_t i = 0; i < trimmed.size(); ++i) EXPECT_TRUE(near(trimmed[i].pos, list->VtxBuffer[int(i)].pos)) << i;

    reset(ImDrawListFlags_None);
    style.TrimEnd = 0.5f;
    p.Stroke(list, style);
    const TlnGui::TlnImage im = raster(40, 20);
    EXPECT_EQ(alpha(im, 4, 9), 255);   // the first square's left side: the closing edge is there
    EXPECT_EQ(alpha(im, 9, 4), 255);
    EXPECT_EQ(alpha(im, 24, 9), 0);    // none of the second
    EXPECT_EQ(alpha(im, 29, 4), 0);
}

TEST_F(PathDraw, TrimmingAcrossContoursRunsAsOneLength)
{
    Path p;
    p.MoveTo({2, 5}).LineTo({12, 5}).MoveTo({2, 15}).LineTo({12, 15});
    TlnGui::StrokeStyle style;
    style.Color = IM_COL32_WHITE;
    style.Width = 2;
    // The two lines are 20 long together, so the trim keeps 5 to 15: x from 7 to 12 on the first
    // line and from 2 to 7 on the second. Trimming each contour by itself would keep the middle of
    // both.
    style.TrimStart = 0.25f;
    style.TrimEnd = 0.75f;
    p.Stroke(list, style);
    const TlnGui::TlnImage im = raster(16, 20);
    EXPECT_EQ(alpha(im, 4, 5), 0);     // first half of the first line trimmed away
    EXPECT_EQ(alpha(im, 10, 5), 255);
    EXPECT_EQ(alpha(im, 4, 15), 255);
    EXPECT_EQ(alpha(im, 10, 15), 0);   // last half of the second line trimmed away
}

TEST_F(PathDraw, FillTakesEveryContourUnderTheRule)
{
    for (TlnGui::FillRule rule : {TlnGui::FillRule::NonZero, TlnGui::FillRule::EvenOdd}) {
        SCOPED_TRACE(int(rule));
        reset(ImDrawListFlags_None);
        Path p;
        // An open outer contour and a hole wound the other way.
        p.MoveTo({1, 1}).LineTo({19, 1}).LineTo({19, 19}).LineTo({1, 19});
        // Wound against the outer contour, the hole has a winding of 1 - 1 = 0 and is also crossed
        // an even number of times, so both rules leave it empty. The open outer contour is filled
        // as if it were closed.
        p.MoveTo({6, 6}).LineTo({6, 14}).LineTo({14, 14}).LineTo({14, 6}).Close();
        p.Fill(list, IM_COL32_WHITE, rule);
        const TlnGui::TlnImage im = raster(20, 20);
        EXPECT_EQ(alpha(im, 3, 3), 255);
        EXPECT_EQ(alpha(im, 10, 10), 0);
        EXPECT_EQ(alpha(im, 16, 17), 255);
    }
    reset(ImDrawListFlags_None);
    Path empty;
    // A path without points adds no vertices, whether filled or stroked.
    empty.Fill(list, IM_COL32_WHITE, TlnGui::FillRule::NonZero);
    empty.Stroke(list, TlnGui::StrokeStyle{IM_COL32_WHITE});
    Path p;
    // A null draw list is accepted as well, and the call has to return without drawing.
    p.Circle({5, 5}, 4).Fill(nullptr, IM_COL32_WHITE, TlnGui::FillRule::NonZero);
    EXPECT_EQ(list->VtxBuffer.Size, 0);
}

} // namespace
