// Strokes and fills checked on the pixels the software rasteriser makes of
// them, not on their vertex lists: what is covered, once, and what is left.
// Shapes sit on whole pixel coordinates, so every pixel centre lies clearly
// inside or outside and a sharp (not anti-aliased) fill must match the
// point-in-polygon answer pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/draw/fill.h"
#include "gui/draw/image.h"
#include "gui/draw/raster.h"
#include "gui/draw/stroke.h"
#include "gui/tests/draw_list_fixture.h"

namespace {

using TlnGui::FillRule;
using TlnGui::TlnImage;
using Contour = std::vector<ImVec2>;

constexpr float pi = 3.14159265358979f;
constexpr ImDrawListFlags aa = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill;

// Winding number of the pixel centre (x + 0.5, y + 0.5) about a contour.
int winding(const Contour& c, float px, float py)
{
    int w = 0;
    // j trails i and starts at the last point, so the closing edge is counted without repeating
    // the first point. For an empty contour the wrapped start value isn't used, as the loop
    // doesn't run.
    for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
        const ImVec2 a = c[j], b = c[i];
        const float side = (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y);
        // One end of the edge is tested with <= and the other with >, so a vertex exactly at this
        // height counts for one of its two edges. For a square from 0 to 2 and the point (1, 1)
        // only the right edge counts, which gives 1; reversed, the answer is -1.
        if (a.y <= py && b.y > py && side > 0) ++w;
        if (a.y > py && b.y <= py && side < 0) --w;
    }
    return w;
}

Contour reversed(Contour c)
{
    std::reverse(c.begin(), c.end());
    return c;
}

Contour square(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

class RasterShapes : public drawtest::DrawList {
protected:
    // Draws all that the list holds onto a cleared image, so a test has to call reset before each
    // new shape or the old one shows as well.
    TlnImage picture(int w, int h)
    {
        TlnImage image;
        image.Resize(w, h, 0);
        TlnGui::RasterizeDrawList(list, image, ImVec2(0, 0), TlnGui::RasterizeOptions{}, 1.0f);
        return image;
    }
    TlnImage filled(const std::vector<Contour>& shape, FillRule rule, ImU32 colour, int w, int h)
    {
        // The fill takes an array of contour pointers. They point into shape itself, which
        // outlives the call, so no points are copied.
        std::vector<const ImVec2*> pts;
        std::vector<int> counts;
        for (const Contour& c : shape) {
            pts.push_back(c.data());
            counts.push_back(int(c.size()));
        }
        TlnGui::FillPolygons(list, pts.data(), counts.data(), int(shape.size()), colour, rule);
        return picture(w, h);
    }
    static int alpha(const TlnImage& image, int x, int y) { return int(image.Pixels[y * image.Width + x] >> 24); }
    // Every pixel against the rule's answer: `on` where the centre is inside, else clear.
    static ::testing::AssertionResult matches(const TlnImage& image, const std::vector<Contour>& shape,
                                              FillRule rule, ImU32 on)
    {
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x) {
                // Two tallies for the two rules: w adds signed windings for NonZero, while
                // crossings counts the contours around the centre whatever their direction. The
                // second holds only for contours that don't cross themselves, as a winding of 2
                // would still count as one.
                int w = 0, crossings = 0;
                for (const Contour& c : shape) {
                    const int k = winding(c, float(x) + 0.5f, float(y) + 0.5f);
                    w += k;
                    crossings += k != 0 ? 1 : 0;
                }
                const bool inside = rule == FillRule::EvenOdd ? (crossings & 1) != 0 : w != 0;
                const ImU32 got = image.Pixels[y * image.Width + x];
                // The comparison is exact, so it suits fills without anti-aliasing; a fringe pixel
                // would match neither value.
                if (got != (inside ? on : 0u))
                    return ::testing::AssertionFailure()
                           << "pixel " << x << "," << y << " is " << std::hex << got << (inside ? ", inside" : ", outside");
            }
        return ::testing::AssertionSuccess();
    }
    static std::vector<ImU32> pixels(const TlnImage& image)
    {
        return std::vector<ImU32>(image.Pixels.begin(), image.Pixels.end());
    }
};

TEST_F(RasterShapes, AFilledQuadCoversItsSharedDiagonalOnce)
{
    // Half alpha: a pixel covered twice would read 192, not 128.
    const ImU32 half = IM_COL32(255, 255, 255, 128);
    // The second quad has no edge parallel to an axis, so its diagonal and sides cross pixels at
    // uneven steps.
    const std::vector<Contour> quads[] = {{square(2, 3, 14, 11)}, {{{3, 2}, {14, 6}, {12, 13}, {2, 10}}}};
    for (const auto& quad : quads) {
        reset(ImDrawListFlags_None);
        const TlnImage image = filled(quad, FillRule::NonZero, half, 16, 16);
        // All four channels are 128 because the image holds colour already multiplied by alpha:
        // white at 128 over a clear pixel gives 255 x 128 / 255.
        EXPECT_TRUE(matches(image, quad, FillRule::NonZero, IM_COL32(128, 128, 128, 128)));
    }
}

TEST_F(RasterShapes, EitherWindingFillsAndStrokesTheSamePixels)
{
    const Contour c = {{4, 4}, {28, 4}, {28, 10}, {12, 10}, {12, 22}, {28, 22}, {28, 28}, {4, 28}};
    // The cast gives both elements the same type; a bare enum value beside the combined flags
    // would leave the list's type undeduced.
    for (ImDrawListFlags flags : {ImDrawListFlags(ImDrawListFlags_None), aa}) {
        SCOPED_TRACE(flags);
        reset(flags);
        const TlnImage one = filled({c}, FillRule::NonZero, IM_COL32_WHITE, 32, 32);
        reset(flags);
        const TlnImage other = filled({reversed(c)}, FillRule::NonZero, IM_COL32_WHITE, 32, 32);
        EXPECT_EQ(pixels(one), pixels(other));

        TlnGui::StrokeStyle style;
        style.Color = IM_COL32(255, 200, 0, 255);
        style.Width = 3.0f;
        style.Join = TlnGui::LineJoin::Miter;
        reset(flags);
        TlnGui::StrokePolyline(list, c.data(), int(c.size()), style, true);
        const TlnImage forth = picture(32, 32);
        reset(flags);
        // Kept in a variable because the stroke reads it through a pointer.
        const Contour back = reversed(c);
        TlnGui::StrokePolyline(list, back.data(), int(back.size()), style, true);
        const TlnImage back_picture = picture(32, 32);
        int largest = 0;
        // The message is evaluated after the comparison, so largest is already filled in when a
        // failure prints it.
        EXPECT_EQ(TlnGui::CompareImages(forth, back_picture, 1, &largest), 0.0f) << largest;
    }
}

TEST_F(RasterShapes, AConcaveShapeLeavesItsNotchEmpty)
{
    const Contour c = {{4, 4}, {28, 4}, {28, 10}, {12, 10}, {12, 22}, {28, 22}, {28, 28}, {4, 28}};
    reset(ImDrawListFlags_None);
    const TlnImage image = filled({c}, FillRule::NonZero, IM_COL32_WHITE, 32, 32);
    EXPECT_EQ(alpha(image, 20, 16), 0); // the notch
    EXPECT_EQ(alpha(image, 20, 6), 255);
    EXPECT_EQ(alpha(image, 20, 25), 255);
    EXPECT_TRUE(matches(image, {c}, FillRule::NonZero, IM_COL32_WHITE));
    // The fringe of an anti-aliased fill stays outside the outline too.
    reset(aa);
    const TlnImage soft = filled({c}, FillRule::NonZero, IM_COL32_WHITE, 32, 32);
    // The notch spans x from 12 to 28 and y from 10 to 22. The ranges keep a pixel away from its
    // edges, where a fringe may lie, and run to the image's right border because the notch is open
    // on that side.
    for (int y = 11; y < 21; ++y)
        for (int x = 13; x < 32; ++x) EXPECT_EQ(alpha(soft, x, y), 0) << x << "," << y;
}

TEST_F(RasterShapes, ThreeNestedSquaresUnderEvenOddAlternate)
{
    const Contour outer = square(2, 2, 30, 30), middle = square(8, 8, 24, 24), inner = square(13, 13, 19, 19);
    // Whichever way each square runs.
    for (int turn = 0; turn < 8; ++turn) {
        SCOPED_TRACE(turn);
        const std::vector<Contour> shape = {turn & 1 ? reversed(outer) : outer, turn & 2 ? reversed(middle) : middle,
                                            turn & 4 ? reversed(inner) : inner};
        reset(ImDrawListFlags_None);
        const TlnImage image = filled(shape, FillRule::EvenOdd, IM_COL32_WHITE, 32, 32);
        // The samples lie inside one, two and three squares, so they are filled, clear and filled.
        // Under NonZero three squares running the same way would leave no hole at all.
        EXPECT_EQ(alpha(image, 4, 4), 255);
        EXPECT_EQ(alpha(image, 10, 10), 0);
        EXPECT_EQ(alpha(image, 16, 16), 255);
        EXPECT_TRUE(matches(image, shape, FillRule::EvenOdd, IM_COL32_WHITE));
    }
}

TEST_F(RasterShapes, AContourOf20000PointsFillsAndOneMoreDrawsNothing)
{
    // The two counts sit on either side of the limit, and the shapes are otherwise the same
    // circle, so only the number of points can explain an empty picture.
    for (int n : {20000, 20001}) {
        Contour circle(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const float a = 2.0f * pi * float(i) / float(n);
            circle[size_t(i)] = ImVec2(32.0f + 28.0f * std::cos(a), 32.0f + 28.0f * std::sin(a));
        }
        reset(ImDrawListFlags_None);
        const TlnImage image = filled({circle}, FillRule::NonZero, IM_COL32_WHITE, 64, 64);
        int lit = 0;
        for (ImU32 p : image.Pixels) lit += p != 0 ? 1 : 0;
        if (n == 20000) {
            // pi 28^2 is about 2463 pixels.
            EXPECT_NEAR(lit, 2463, 40);
            EXPECT_EQ(alpha(image, 32, 32), 255);
            // The pixel's centre is at y = 60.5, which is 28.5 below the circle's centre and so
            // just outside its radius of 28.
            EXPECT_EQ(alpha(image, 32, 60), 0);
        } else {
            EXPECT_EQ(lit, 0);
        }
    }
}

TEST_F(RasterShapes, AMitreTooLongForItsLimitFallsBackToABevel)
{
    // A turn at (32, 20) of 90 degrees and of 170 degrees, width 8.
    const auto stroke = [this](float turn_degrees, TlnGui::LineJoin join, float limit) {
        const float a = turn_degrees * pi / 180.0f;
        const ImVec2 p[3] = {{4, 20}, {32, 20}, {32.0f + 24.0f * std::cos(a), 20.0f + 24.0f * std::sin(a)}};
        TlnGui::StrokeStyle style;
        style.Color = IM_COL32_WHITE;
        style.Width = 8.0f;
        style.Join = join;
        style.MiterLimit = limit;
        reset(ImDrawListFlags_None);
        TlnGui::StrokePolyline(list, p, 3, style, false);
        return picture(96, 40);
    };
    // 90 degrees: the mitre's square corner at (36, 16) is drawn; a bevel cuts it.
    const TlnImage sharp = stroke(90, TlnGui::LineJoin::Miter, 4.0f);
    const TlnImage cut = stroke(90, TlnGui::LineJoin::Bevel, 4.0f);
    // The centre (35.5, 16.5) lies inside the mitre's corner. The bevel cuts from (32, 16) to (36,
    // 20), along x - y = 16, and here x - y is 19, beyond the cut.
    EXPECT_EQ(alpha(sharp, 35, 16), 255);
    EXPECT_EQ(alpha(cut, 35, 16), 0);
    // 170 degrees (a mitre ratio of about 11.5 against the limit 4): the
    // bevel's pixels exactly.
    const TlnImage folded = stroke(170, TlnGui::LineJoin::Miter, 4.0f);
    EXPECT_EQ(pixels(folded), pixels(stroke(170, TlnGui::LineJoin::Bevel, 4.0f)));
    // Under a limit of 12 the tip reaches out about 46 pixels along the bisector.
    const TlnImage tip = stroke(170, TlnGui::LineJoin::Miter, 12.0f);
    // The outer side of the corner lies at half the turn less 90 degrees, here -5, which is
    // slightly upwards since y grows downwards.
    const float outward = (85.0f - 90.0f) * pi / 180.0f; // away from both legs
    // Forty pixels out, about six short of the tip, the wedge is only about a pixel wide, so the
    // sample must lie right on the bisector. It falls on pixel (71, 16).
    const int tx = int(32.0f + 40.0f * std::cos(outward)), ty = int(20.0f + 40.0f * std::sin(outward));
    ASSERT_TRUE(tx >= 0 && tx < 96 && ty >= 0 && ty < 40) << tx << "," << ty;
    EXPECT_EQ(alpha(tip, tx, ty), 255) << tx << "," << ty;
    EXPECT_EQ(alpha(folded, tx, ty), 0);
}

TEST_F(RasterShapes, AThinAntiAliasedLineIsAPixelAndAHalfWideAtHalfAlpha)
{
    // Width 0.5 under a fringe of 1: half the alpha at the centre line,
    // falling to none 0.75 pixels to either side.
    for (float y : {10.5f, 10.0f, 10.7f}) {
        SCOPED_TRACE(y);
        const ImVec2 p[2] = {{4.0f, y}, {28.0f, y}};
        TlnGui::StrokeStyle style;
        style.Color = IM_COL32_WHITE;
        style.Width = 0.5f;
        reset(aa);
        TlnGui::StrokePolyline(list, p, 2, style, false);
        const TlnImage image = picture(32, 20);
        for (int row = 7; row < 14; ++row) {
            const float d = std::fabs(float(row) + 0.5f - y);
            // For y = 10.5 row 10 gets 127.5 and its neighbours nothing. For y = 10.0 rows 9 and
            // 10 are both 0.5 away and get 42.5 each. For y = 10.7 row 10 gets about 93.5.
            const float expected = 127.5f * std::max(0.0f, 1.0f - d / 0.75f);
            // Columns 6 to 25 stay two pixels clear of the line's ends at 4 and 28, where the caps
            // would alter the alpha.
            for (int x = 6; x < 26; ++x) EXPECT_NEAR(alpha(image, x, row), expected, 2.0f) << x << "," << row;
        }
    }
}

} // namespace
