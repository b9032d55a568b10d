// Polygon fills read back from the draw list: the area the triangles cover
// and whether a point lies under one, by fill rule, holes and concave
// outlines; the fringe; what draws nothing.
#include "gui/draw/fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "eng/log.h"
#include "gui/draw/stroke.h"
#include "gui/draw/svg.h"
#include "gui/tests/draw_list_fixture.h"

namespace {

using drawtest::inf_f;
using drawtest::nan_f;
using TlnGui::FillRule;
using Contour = std::vector<ImVec2>;

// Feeds contours to the fill, stroke and SVG drawing calls and judges the result from the vertex
// and index buffers, not from pixels. Coverage checks pair a total area, which shows gaps and
// overlaps, with point probes, which show where they lie. The drawings go into one shared list
// that the fixture holds, so a reset separates those measured apart, and the list is checked for
// being well formed before triangles are read from it. The tests of large or awkward outlines also
// watch the step count in a DrawWork, or the log, to learn whether a drawing was cut short.
constexpr ImU32 white = IM_COL32(255, 255, 255, 255);

// A square of side 2 h about c, clockwise on screen unless `reverse`.
Contour square(ImVec2 c, float h, bool reverse = false)
{
    // Screen y grows downward, so top left, top right, bottom right, bottom left is clockwise.
    // With c = (100, 100) and h = 25 the corners run from (75, 75) to (125, 125), an area of
    // 2,500.
    Contour s = {{c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}};
    if (reverse) std::reverse(s.begin(), s.end());
    return s;
}

class Fill : public drawtest::DrawList {
protected:
    // Flattens the shape into the parallel pointer and count arrays that FillPolygons takes. The
    // pointers borrow the contours' storage, so `shape` must stay alive and unchanged until the
    // call returns.
    void fill(const std::vector<Contour>& shape, FillRule rule, ImU32 colour = white)
    {
        std::vector<const ImVec2*> ptrs;
        std::vector<int> counts;
        for (const Contour& c : shape) {
            ptrs.push_back(c.data());
            counts.push_back(int(c.size()));
        }
        TlnGui::FillPolygons(list, ptrs.data(), counts.data(), int(shape.size()), colour, rule);
    }
    // The area under the solid triangles (those whose corners are opaque).
    double solid_area() const
    {
        double sum = 0;
        // The i + 2 bound keeps the reads inside the buffer when the list is empty or its index
        // count is not a multiple of three.
        for (int i = 0; i + 2 < indices(); i += 3) {
            const ImDrawVert& a = list->VtxBuffer[list->IdxBuffer[i]];
            const ImDrawVert& b = list->VtxBuffer[list->IdxBuffer[i + 1]];
            const ImDrawVert& c = list->VtxBuffer[list->IdxBuffer[i + 2]];
            // Alpha sits in the top byte. A fringe triangle has at least one clear corner, so
            // skipping these leaves the shape's own area even when antialiasing is on.
            if ((a.col >> 24) == 0 || (b.col >> 24) == 0 || (c.col >> 24) == 0) continue;
            // Half the cross product of two edges. The absolute value is taken per triangle, so
            // winding does not matter and overlapping triangles add up instead of cancelling: a
            // doubly covered patch makes the sum too large.
            sum += std::fabs((b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) - (b.pos.y - a.pos.y) * (c.pos.x - a.pos.x)) / 2;
        }
        return sum;
    }
    // Looks at the triangles regardless of their alpha, so a fringe would count as cover; the
    // callers draw without one. The test is strict: a point exactly on an edge shared by two
    // triangles lies inside neither and reads as uncovered, so probes must keep off the lines
    // along which a shape is cut.
    bool covered(ImVec2 p) const
    {
        for (int i = 0; i + 2 < indices(); i += 3) {
            ImVec2 a = list->VtxBuffer[list->IdxBuffer[i]].pos;
            ImVec2 b = list->VtxBuffer[list->IdxBuffer[i + 1]].pos;
            ImVec2 c = list->VtxBuffer[list->IdxBuffer[i + 2]].pos;
            // The sign tells on which side of the line from u to v the point p lies; zero means on
            // it.
            auto side = [&](ImVec2 u, ImVec2 v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
            float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
            // Three equal signs put p inside, and accepting both signs makes the triangle's
            // winding irrelevant.
            if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)) return true;
        }
        return false;
    }
};

TEST_F(Fill, TheRuleDecidesWhichContoursAreHoles)
{
    const ImVec2 c(100, 100);
    struct Case {
        const char* what;
        std::vector<Contour> shape;
        FillRule rule;
        double area;
        bool centre_filled;
    };
    // Squares with h of 50, 30 and 10 have areas 10,000, 3,600 and 400. Under even-odd the centre
    // of the nested three is inside three contours, an odd count, so it is filled and the area is
    // 6,800. Under non-zero the directions add up: opposite squares give 1 - 1 = 0 at the centre,
    // a hole, while squares running the same way give 2 or -2 and stay solid.
    const Case cases[] = {
        {"even-odd, same way", {square(c, 50), square(c, 25)}, FillRule::EvenOdd, 10000 - 2500, false},
        {"even-odd, opposite", {square(c, 50), square(c, 25, true)}, FillRule::EvenOdd, 10000 - 2500, false},
        {"even-odd, outer reversed", {square(c, 50, true), square(c, 25)}, FillRule::EvenOdd, 7500, false},
        {"non-zero, opposite", {square(c, 50), square(c, 25, true)}, FillRule::NonZero, 7500, false},
        {"non-zero, same way", {square(c, 50), square(c, 25)}, FillRule::NonZero, 10000, true},
        {"non-zero, both reversed", {square(c, 50, true), square(c, 25, true)}, FillRule::NonZero, 10000, true},
        {"unknown rule as non-zero", {square(c, 50), square(c, 25)}, FillRule(5), 10000, true},
        {"three nested, even-odd",
         {square(c, 50), square(c, 30), square(c, 10)}, FillRule::EvenOdd, 10000 - 3600 + 400, true},
        {"hole given first", {square(c, 25, true), square(c, 50)}, FillRule::NonZero, 7500, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset(ImDrawListFlags_None);
        fill(k.shape, k.rule);
        // An assertion, since the checks below follow the list's indices into its vertices and
        // mean nothing on a list that fails this.
        ASSERT_TRUE(well_formed());
        EXPECT_NEAR(solid_area(), k.area, 0.5);
        EXPECT_EQ(covered(ImVec2(100.5f, 100.5f)), k.centre_filled);
        EXPECT_TRUE(covered(ImVec2(60, 63))); // inside the outer, outside the first inner
    }
}

TEST_F(Fill, ConcaveOutlinesAndSeveralHolesAreCoveredExactly)
{
    // A "C" opening to the right: its notch stays empty.
    const Contour c_shape = {{0, 0}, {100, 0}, {100, 30}, {30, 30}, {30, 70}, {100, 70}, {100, 100}, {0, 100}};
    fill({c_shape}, FillRule::NonZero);
    ASSERT_TRUE(well_formed());
    // The notch spans x from 30 to 100 and y from 30 to 70, so 70 * 40 = 2,800 is missing and
    // 7,200 remains.
    EXPECT_NEAR(solid_area(), 10000 - 70 * 40, 0.5);
    EXPECT_FALSE(covered(ImVec2(60, 50)));
    EXPECT_TRUE(covered(ImVec2(15, 50)));

    // Two holes in one outline; the further right one bridges first and
    // the other one's bridge must not cut through it.
    reset(ImDrawListFlags_None);
    // The holes run against the outline, which makes the winding inside them zero. They span x
    // from 30 to 70 and from 110 to 170, with areas 40 * 40 and 60 * 60, leaving 14,800 of the
    // 20,000.
    fill({{{0, 0}, {200, 0}, {200, 100}, {0, 100}}, square({50, 50}, 20, true), square({140, 50}, 30, true)},
         FillRule::NonZero);
    ASSERT_TRUE(well_formed());
    EXPECT_NEAR(solid_area(), 20000 - 1600 - 3600, 0.5);
    EXPECT_FALSE(covered(ImVec2(50.5f, 50.5f)));
    EXPECT_FALSE(covered(ImVec2(140.5f, 50.5f)));
    // Probes the strip between the two holes; the next one probes the strip between the right hole
    // and the outline's edge at 200.
    EXPECT_TRUE(covered(ImVec2(95, 50)));
    EXPECT_TRUE(covered(ImVec2(185, 50)));

    // A star with five reflex corners.
    Contour star;
    // Ten corners 36 degrees apart, starting at the top and going clockwise. Even ones lie at
    // radius 50, odd ones at radius 20, and the odd ones are the reflex corners.
    for (int i = 0; i < 10; ++i) {
        float a = float(i) * 3.14159265f / 5.0f;
        float r = (i & 1) ? 20.0f : 50.0f;
        star.push_back(ImVec2(100 + r * std::sin(a), 100 - r * std::cos(a)));
    }
    // Signed shoelace sum, made absolute only at the comparison. By hand: ten triangles of 50 * 20
    // * sin(36°) / 2, about 293.9 each, give about 2,939.
    double area = 0;
    for (size_t i = 0; i < star.size(); ++i) {
        const ImVec2& a = star[i];
        const ImVec2& b = star[(i + 1) % star.size()];
        area += (a.x * b.y - b.x * a.y) / 2;
    }
    reset(ImDrawListFlags_None);
    TlnGui::FillPolygon(list, star.data(), int(star.size()), white);
    ASSERT_TRUE(well_formed());
    EXPECT_NEAR(solid_area(), std::fabs(area), 0.5);
}

TEST_F(Fill, AtMostTwentyThousandPointsAreFilled)
{
    // A hundred discs of 200 points side by side; the second case has one
    // point more in the last disc.
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        reset(ImDrawListFlags_None);
        std::vector<Contour> discs;
        for (int d = 0; d < 100; ++d) {
            int n = 200 + (d == 99 ? extra : 0);
            // The integer division d / 10 is meant: it yields the row, as d % 10 yields the
            // column. Centres are 50 apart and radii 20, so the discs never touch and none becomes
            // a hole in another.
            ImVec2 c(float(d % 10) * 50 + 25, float(d / 10) * 50 + 25);
            Contour disc;
            for (int i = 0; i < n; ++i) {
                float a = float(i) * 6.2831853f / float(n);
                disc.push_back(ImVec2(c.x + 20 * std::cos(a), c.y + 20 * std::sin(a)));
            }
            discs.push_back(disc);
        }
        fill(discs, FillRule::NonZero);
        if (extra == 0) {
            // Without a fringe there is one vertex per input point. A convex outline of n points
            // is cut into n - 2 triangles, hence 198 for each disc and 59,400 indices in all.
            EXPECT_EQ(vertices(), 20000);
            EXPECT_EQ(indices(), 100 * 198 * 3);
            EXPECT_TRUE(well_formed());
        } else {
            // The limit counts the points of the whole call: at 20,001 the other 99 discs vanish
            // too, not just the one with the extra point.
            EXPECT_EQ(vertices(), 0);
        }
    }
}

// Area of an outline that does not cross itself, in either direction. The products are taken in
// double because thousands of small terms would gather rounding error in float. An empty contour
// gives 0, as the loop with its modulo never runs.
double shoelace(const Contour& c)
{
    double sum = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const ImVec2& a = c[i];
        const ImVec2& b = c[(i + 1) % c.size()];
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return std::fabs(sum) / 2;
}

// Catches the lines the fill logs while it lives.
struct FillLog {
    std::vector<std::string> lines;
    FillLog()
    {
        // The sink holds `this`, so the object must stay where it was built while it is
        // registered, and a copy would unhook the sink when it died. The destructor sets no sink
        // rather than the previous one, so two of these must not overlap.
        eng::set_log_sink([this](int, const std::string& text) { lines.push_back(text); });
    }
    ~FillLog() { eng::set_log_sink(nullptr); }
    bool gave_up() const
    {
        // Matches the wording of the fill's message. If that text changes, tests expecting false
        // keep passing without checking anything; the sliver test, which expects true, is the one
        // that fails.
        for (const std::string& line : lines)
            if (line.find("took too long to cut into triangles") != std::string::npos) return true;
        return false;
    }
};

// Shapes whose ear clipping meets long runs of flat vertices or many
// reflex corners, and a disc at the point cap: each must be filled whole,
// within the work a fill may take.
TEST_F(Fill, LargeOutlinesWithFlatRunsAndManyNotchesAreFilledWhole)
{
    // t stays below 1, so a side stops short of the next corner and that corner is not entered
    // twice. With 250 points per side, 249 on each lie flat between corners.
    auto rectangle = [](int per_side) {
        Contour c;
        const ImVec2 corner[4] = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
        for (int side = 0; side < 4; ++side)
            for (int k = 0; k < per_side; ++k) {
                float t = float(k) / float(per_side);
                ImVec2 a = corner[side], b = corner[(side + 1) % 4];
                c.push_back(ImVec2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t));
            }
        return c;
    };
    // For 1,000 the base runs from x = 0 to 50 at y = 500 and the apex is at (100, 0), so the area
    // is 50 * 500 / 2 = 12,500. No base point but the two ends is a real corner.
    auto flat_based_triangle = [](int base_points) {
        Contour c;
        for (int k = 0; k < base_points; ++k) c.push_back(ImVec2(float(k) * 0.05f, 500));
        c.push_back(ImVec2(float(base_points) * 0.05f, 500));
        c.push_back(ImVec2(100, 0));
        return c;
    };
    // The points at y = 50 are the bottoms of narrow notches and thus reflex. For 1,000 teeth the
    // body is 200 by 80 and each notch takes 0.2 * 50 / 2 = 5, leaving 16,000 - 5,000 = 11,000.
    auto comb = [](int teeth) {
        Contour c;
        for (int k = 0; k < teeth; ++k) {
            c.push_back(ImVec2(float(k) * 0.2f, 0));
            c.push_back(ImVec2(float(k) * 0.2f + 0.1f, 50));
        }
        c.push_back(ImVec2(float(teeth) * 0.2f, 0));
        c.push_back(ImVec2(float(teeth) * 0.2f, 80));
        c.push_back(ImVec2(0, 80));
        return c;
    };
    auto disc = [](int n) {
        Contour c;
        for (int i = 0; i < n; ++i) {
            float a = float(i) * 6.2831853f / float(n);
            c.push_back(ImVec2(200 + 150 * std::cos(a), 200 + 150 * std::sin(a)));
        }
        return c;
    };
    const struct {
        const char* what;
        Contour outline;
    } cases[] = {
        {"a rectangle of 4 x 250 points", rectangle(250)},
        {"a triangle whose base has 1,000 points", flat_based_triangle(1000)},
        {"a comb of 1,000 teeth", comb(1000)},
        {"a disc of 20,000 points", disc(20000)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Made anew for each case, so a message from one outline cannot be blamed on the next.
        FillLog log;
        reset(ImDrawListFlags_None);
        fill({k.outline}, FillRule::NonZero);
        ASSERT_TRUE(well_formed());
        const double expected = shoelace(k.outline);
        // The tolerance is relative, a thousandth of the area, since the outlines differ in size:
        // 12.5 for the triangle's 12,500.
        EXPECT_NEAR(solid_area(), expected, expected * 1e-3);
        EXPECT_FALSE(log.gave_up());
    }
}

// The quadratic from (1, 22) through (6, 12) to near (1.7e10, 1.7e14) at
// n + 1 even steps, worked out in floats: a ring of nearly collinear points
// far off the picture, such as a fuzzer's document once flattened into.
Contour far_sliver(int n)
{
    // The factors 12 and 24 are twice the middle control point (6, 12). The float arithmetic is
    // part of the shape: near 1.7e14 neighbouring floats are about 1.7e7 apart, so rounding moves
    // points off the curve. Using double or regrouping the terms would give a different ring.
    Contour c;
    for (int i = 0; i <= n; ++i) {
        const float t = float(i) / float(n), u = 1 - t;
        c.push_back(ImVec2(u * u + 12 * u * t + t * t * 16666666666.66f,
                           22 * u * u + 24 * u * t + t * t * 166666666666666.0f));
    }
    return c;
}

// Its ear clipping walked the ring thousands of times; now the fill stops at
// its work budget and says so.
TEST_F(Fill, ANearlyCollinearSliverIsGivenUpAtItsWorkBudget)
{
    FillLog log;
    // 7,817 points, well under the cap of 20,000, so it is the work budget that ends this fill and
    // not the point count.
    fill({far_sliver(7816)}, FillRule::NonZero);
    EXPECT_TRUE(well_formed());
    EXPECT_TRUE(log.gave_up());
}

// A document of `copies` such slivers, filled.
TlnGui::SvgDocument slivers(int copies)
{
    TlnGui::SvgDocument doc;
    const Contour one = far_sliver(7816);
    for (int i = 0; i < copies; ++i) {
        TlnGui::SvgShape shape;
        // Both offsets are read before the arrays grow: FirstContour before the new start is
        // pushed, and the start before the points are. For the second copy they are 1 and 7,817.
        // ContourClosed must gain one entry with each entry of ContourStarts.
        shape.FirstContour = doc.ContourStarts.Size;
        shape.ContourCount = 1;
        shape.FillColor = white;
        doc.Shapes.push_back(shape);
        doc.ContourStarts.push_back(doc.Points.Size);
        doc.ContourClosed.push_back(1);
        for (ImVec2 p : one)
            doc.Points.push_back(p);
    }
    return doc;
}

int count_lines(const FillLog& log, const char* what)
{
    int n = 0;
    for (const std::string& line : log.lines)
        if (line.find(what) != std::string::npos) ++n;
    return n;
}

// Forty slivers would take each its own ring's budget, some 300 million
// steps; the document's fills share one budget and stop at it, and a
// drawing without a budget of its own takes the document's.
TEST_F(Fill, ADocumentOfManySliversStopsAtTheDocumentsBudget)
{
    const TlnGui::SvgDocument doc = slivers(40);
    FillLog log;
    TlnGui::DrawWork work;
    work.Budget = TlnGui::max_svg_draw_steps;
    TlnGui::DrawSvg(list, doc, ImVec2(0, 0), ImVec2(64, 64), TlnGui::SvgDrawParams{}, &work);
    EXPECT_TRUE(well_formed());
    EXPECT_TRUE(work.Refused);
    EXPECT_LE(work.Steps, TlnGui::max_svg_draw_steps);
    // The budget was spent on the slivers, not refused early.
    EXPECT_GE(work.Steps, TlnGui::max_svg_draw_steps / 2);
    // What one drawing leaves when the budget runs out, kept as the measure for the two drawings
    // below.
    const int bounded = indices();

    reset(ImDrawListFlags_None);
    TlnGui::DrawSvg(list, doc, ImVec2(0, 0), ImVec2(64, 64), TlnGui::SvgDrawParams{});
    TlnGui::DrawSvg(list, doc, ImVec2(0, 0), ImVec2(64, 64), TlnGui::SvgDrawParams{});
    // Each drawing without a DrawWork gets a fresh budget of the same size. Were it shared between
    // them, the second would add nothing; the equality also needs the cut-off to fall at the same
    // step each time.
    EXPECT_EQ(indices(), 2 * bounded);
    // Three drawings, each refused once: the line is rate-limited, never one per fill.
    EXPECT_LE(count_lines(log, "drawn together took too long"), 1);
}

// Every test document draws exactly as it does without any limit.
TEST_F(Fill, TheTestDocumentsDrawWholeWithinTheDocumentsBudget)
{
    const char* names[] = {"current_color", "elements",    "fill_rules", "opacity",       "paints",
                           "path_arcs",     "path_curves", "path_lines", "rounded_rects", "skipped",
                           "strokes",       "style_order", "transforms"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::ifstream file(std::string(TLN_SOURCE_DIR "/gui/tests/svg/") + name + ".svg");
        std::stringstream text;
        text << file.rdbuf();
        TlnGui::SvgDocument doc;
        ASSERT_TRUE(TlnGui::ParseSvg(text.str().c_str(), &doc));
        reset(ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines);
        // Its Budget is left at the default, which sets no limit, and passing it keeps DrawSvg
        // from taking the document's budget instead.
        TlnGui::DrawWork unlimited;
        TlnGui::DrawSvg(list, doc, ImVec2(0, 0), ImVec2(256, 256), TlnGui::SvgDrawParams{},
                        &unlimited);
        const int whole_indices = indices(), whole_vertices = vertices();
        // Without this, two empty drawings would compare equal and the test would pass having
        // shown nothing.
        ASSERT_GT(whole_indices, 0);
        reset(ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines);
        TlnGui::DrawSvg(list, doc, ImVec2(0, 0), ImVec2(256, 256), TlnGui::SvgDrawParams{});
        EXPECT_EQ(indices(), whole_indices);
        EXPECT_EQ(vertices(), whole_vertices);
    }
}

// A small budget shared by work of each kind: it is never exceeded, the
// call that meets it keeps what it built, and a later call draws nothing.
TEST_F(Fill, SharedWorkIsNeverExceededAndRefusesWhatComesAfter)
{
    // Points 0.01 apart sideways and 10 apart in height, so the line nearly reverses at each one,
    // far more tightly than the pen's width of 8.
    Contour zigzag;
    for (int i = 0; i < 20000; ++i)
        zigzag.push_back(ImVec2(float(i) * 0.01f, (i & 1) ? 10.0f : 0.0f));
    const Contour sliver = far_sliver(8000);
    // Squares of side 2 on a grid of pitch 4, 60 to a row, so they stay apart. Their 12,000 points
    // are under the point cap, which leaves the budget as the thing that stops them.
    std::vector<Contour> dots;
    for (int i = 0; i < 3000; ++i)
        dots.push_back(square(ImVec2(float(i % 60) * 4, float(i / 60) * 4), 1));
    // Does what the fixture's fill does, but passes the DrawWork on, so that successive calls can
    // share it.
    auto fill_all = [&](const std::vector<Contour>& shape, TlnGui::DrawWork* work) {
        std::vector<const ImVec2*> ptrs;
        std::vector<int> counts;
        for (const Contour& c : shape) {
            ptrs.push_back(c.data());
            counts.push_back(int(c.size()));
        }
        TlnGui::FillPolygons(list, ptrs.data(), counts.data(), int(shape.size()), white,
                             FillRule::NonZero, work);
    };
    TlnGui::StrokeStyle pen;
    pen.Color = white;
    pen.Width = 8.0f;
    const struct {
        const char* what;
        std::function<void(TlnGui::DrawWork*)> draw;
    } cases[] = {
        {"a stroke folding at every point",
         [&](TlnGui::DrawWork* w) {
             TlnGui::StrokePolyline(list, zigzag.data(), int(zigzag.size()), pen, false, w);
         }},
        {"a nearly collinear sliver", [&](TlnGui::DrawWork* w) { fill_all({sliver}, w); }},
        {"a fill of 3,000 small squares", [&](TlnGui::DrawWork* w) { fill_all(dots, w); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        FillLog log;
        TlnGui::DrawWork work;
        // Small enough that the first call of each case already runs out; the check of Refused
        // depends on that. The DrawWork is new per case because Steps and Refused carry over
        // between calls.
        work.Budget = 100000;
        reset(ImDrawListFlags_None);
        k.draw(&work);
        EXPECT_TRUE(well_formed());
        EXPECT_TRUE(work.Refused);
        EXPECT_LE(work.Steps, work.Budget);
        const int kept = indices();
        k.draw(&work);
        // Equality checks both halves: the triangles built before the refusal are still there, and
        // the second call with the spent budget added none.
        EXPECT_EQ(indices(), kept);
        EXPECT_LE(work.Steps, work.Budget);
    }
}

TEST_F(Fill, TheFringeGrowsTheShapeByOneFringeAndSpikesByAtMostThree)
{
    reset(ImDrawListFlags_AntiAliasedFill);
    fill({square({100, 100}, 50), square({100, 100}, 25, true)}, FillRule::EvenOdd);
    ASSERT_TRUE(well_formed());
    // box(1) measures the solid vertices, 50 to 150 here, while box() takes in the clear outer
    // ones as well, 49 to 151.
    drawtest::Box all = box(), solid = box(1);
    EXPECT_NEAR(solid.min_x, 50, 1e-4);
    EXPECT_NEAR(solid.max_y, 150, 1e-4);
    EXPECT_NEAR(all.min_x, 49, 1e-4);
    EXPECT_NEAR(all.max_y, 151, 1e-4);
    // The hole's fringe lies inside the hole.
    EXPECT_TRUE(has_vertex_near(ImVec2(76, 76)));
    // The hole's edge is at 75 and its fringe one further in, at 76, yet the solid area stays
    // 10,000 - 2,500: the fringe is laid outside the filled part.
    EXPECT_NEAR(solid_area(), 7500, 0.5);

    // A spike of 30 degrees: its tip's fringe offset (3.86 fringes) is
    // held to 3.
    reset(ImDrawListFlags_AntiAliasedFill);
    // 26.795 is 100 * tan(15°), which makes the angle at (100, 0) 30 degrees. An unheld offset
    // there would be 1 / sin(15°) = 3.86; held to 3, the tip ends at x = 103.
    const Contour spike = {{0, -26.795f}, {100, 0}, {0, 26.795f}};
    TlnGui::FillPolygon(list, spike.data(), 3, white);
    ASSERT_TRUE(well_formed());
    EXPECT_NEAR(box().max_x, 103.0f, 1e-3);
}

TEST_F(Fill, BadInputDrawsNothingAndBadPointsAreSkipped)
{
    const Contour sq = square({50, 50}, 20);
    const Contour not_finite = {{nan_f, 0}, {inf_f, 5}, {0, -inf_f}, {nan_f, nan_f}};
    const Contour line = {{0, 0}, {10, 10}, {20, 20}};
    const ImVec2* ptrs[] = {sq.data()};
    const int four[] = {4};
    struct Case {
        const char* what;
        const ImVec2* const* contours;
        const int* counts;
        int n;
        ImU32 colour;
        bool null_list;
    };
    const Case cases[] = {
        {"no contours", ptrs, four, 0, white, false},
        {"negative contour count", ptrs, four, -3, white, false},
        {"no counts", ptrs, nullptr, 1, white, false},
        {"no contour pointers", nullptr, four, 1, white, false},
        {"no list", ptrs, four, 1, white, true},
        {"clear colour", ptrs, four, 1, IM_COL32(255, 255, 255, 0), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // There is no reset between these cases, as none may add a vertex: the count stays at zero
        // from the start. For the null list the check shows that the fixture's own list was left
        // alone.
        TlnGui::FillPolygons(k.null_list ? nullptr : list, k.contours, k.counts, k.n, k.colour, FillRule::NonZero);
        EXPECT_EQ(vertices(), 0);
    }
    struct Shape {
        const char* what;
        std::vector<Contour> contours;
        std::vector<int> counts; // empty: the contours' own sizes
        double area;
    };
    // Explicit counts are there to disagree with the contours, such as -7 for a line of three
    // points or 5 for a null pointer. The good contour is the square from 30 to 70, so 1,600 means
    // it survived its bad neighbour; the last shape leaves the same square once its two non-finite
    // points are dropped.
    const Shape shapes[] = {
        {"only non-finite points", {not_finite}, {}, 0},
        {"collinear", {line}, {}, 0},
        {"two points", {{{0, 0}, {5, 5}}}, {}, 0},
        {"negative point count beside a good contour", {line, sq}, {-7, 4}, 1600},
        {"null contour beside a good one", {{}, sq}, {5, 4}, 1600},
        {"a contour reaching past 1e18 pixels beside a good one",
         {{{0, 22}, {3e29f, 22}, {1e29f, 17}, {5, 20}}, sq}, {}, 1600},
        {"non-finite points inside a contour", {{{30, 30}, {nan_f, 1}, {70, 30}, {70, 70}, {inf_f, inf_f}, {30, 70}}},
         {},
         1600},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.what);
        reset(ImDrawListFlags_AntiAliasedFill);
        std::vector<const ImVec2*> p;
        std::vector<int> counts = s.counts;
        for (const Contour& c : s.contours) {
            // data() of an empty vector need not be null, so the null pointer is passed
            // explicitly.
            p.push_back(c.empty() ? nullptr : c.data());
            if (s.counts.empty()) counts.push_back(int(c.size()));
        }
        TlnGui::FillPolygons(list, p.data(), counts.data(), int(p.size()), white, FillRule::NonZero);
        EXPECT_TRUE(well_formed());
        EXPECT_NEAR(solid_area(), s.area, 0.5);
        // Zero solid area is not enough here: solid_area skips fringe triangles and flat ones add
        // nothing, so only the vertex count proves that nothing was emitted.
        if (s.area == 0) {
            EXPECT_EQ(vertices(), 0);
        }
    }
    reset(ImDrawListFlags_None);
    // A valid pointer with too few points, then a null outline, then a null list. They share one
    // check, since none of the three may add a vertex.
    TlnGui::FillPolygon(list, sq.data(), 2, white);
    TlnGui::FillPolygon(list, nullptr, 4, white);
    TlnGui::FillPolygon(nullptr, sq.data(), 4, white);
    EXPECT_EQ(vertices(), 0);
}

} // namespace
