// The stroke engine read back from the draw list: the width and the cap ends
// of a segment, trims along a bent path, the joins and the mitre limit, the
// shading, what draws nothing, and the shapes built on it.
#include "gui/draw/stroke.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "gui/draw/shapes.h"
#include "gui/motion.h"
#include "gui/tests/draw_list_fixture.h"

namespace {

using drawtest::Box;
using drawtest::inf_f;
using drawtest::nan_f;
using TlnGui::LineCap;
using TlnGui::LineJoin;
using TlnGui::StrokeStyle;

class Stroke : public drawtest::DrawList {};

// The second colour and both trims keep the defaults of StrokeStyle, so a test sets them only when
// it is about them.
StrokeStyle style_of(float width, LineCap cap = LineCap::Butt, LineJoin join = LineJoin::Miter,
                     float miter_limit = 4.0f)
{
    StrokeStyle s;
    s.MiterLimit = miter_limit;
    s.Color = IM_COL32(255, 255, 255, 255);
    s.Width = width;
    s.Cap = cap;
    s.Join = join;
    return s;
}

// Width 6 is 3 on either side of y = 50, and square and round caps add the same 3 at each end, so
// 10..90 becomes 7..93. With anti-aliasing the sides and round ends straddle the true edge by half
// a pixel. A butt or square end instead stays solid up to its true end and fades over a full pixel
// beyond.
TEST_F(Stroke, ASegmentHasItsWidthAndItsCapEnds)
{
    struct Case {
        LineCap cap;
        bool aa;
        float all_x0, all_x1, all_half; // every vertex, fringe included
        float solid_x0, solid_x1, solid_half;
    };
    const Case cases[] = {
        {LineCap::Butt, false, 10, 90, 3, 10, 90, 3},
        {LineCap::Square, false, 7, 93, 3, 7, 93, 3},
        {LineCap::Round, false, 7, 93, 3, 7, 93, 3},
        // With a fringe of 1 the solid core is one pixel narrower and the
        // transparent edge one pixel wider than the width.
        {LineCap::Butt, true, 9, 91, 3.5f, 10, 90, 2.5f},
        {LineCap::Square, true, 6, 94, 3.5f, 7, 93, 2.5f},
        {LineCap::Round, true, 6.5f, 93.5f, 3.5f, 7.5f, 92.5f, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cap " << int(c.cap) << " aa " << c.aa);
        // The flag on the draw list, not the style, decides whether the stroke gets a fringe.
        reset(c.aa ? ImDrawListFlags_AntiAliasedLines : ImDrawListFlags_None);
        TlnGui::StrokeLine(list, ImVec2(10, 50), ImVec2(90, 50), style_of(6, c.cap));
        ASSERT_TRUE(well_formed());
        // The first box takes every vertex and the second only the opaque ones, so the two measure
        // the fringe's outer edge and the solid core separately.
        Box all = box(), solid = box(255);
        EXPECT_NEAR(all.min_x, c.all_x0, 1e-3);
        EXPECT_NEAR(all.max_x, c.all_x1, 1e-3);
        EXPECT_NEAR(all.min_y, 50 - c.all_half, 1e-3);
        EXPECT_NEAR(all.max_y, 50 + c.all_half, 1e-3);
        EXPECT_NEAR(solid.min_x, c.solid_x0, 1e-3);
        EXPECT_NEAR(solid.max_x, c.solid_x1, 1e-3);
        EXPECT_NEAR(solid.min_y, 50 - c.solid_half, 1e-3);
        EXPECT_NEAR(solid.max_y, 50 + c.solid_half, 1e-3);
    }
}

// The path is 200 long, so 0.25 lies at 50 on the first leg and 0.75 at 150, which is 50 down the
// second. Round caps of a stroke 2 wide push both ends out by 1, hence 49 and 51. With the first
// leg alone, max_y is just the half width of 1, and with the second alone min_x is 99.
TEST_F(Stroke, ATrimIsMeasuredAlongTheWholeBentPath)
{
    // Two legs of 100: right along y = 0, then down along x = 100.
    const ImVec2 path[] = {{0, 0}, {100, 0}, {100, 100}};
    struct Case {
        float start, end;
        LineCap cap;
        float min_x, max_y; // where the drawn piece begins and ends
    };
    const Case cases[] = {
        {0.25f, 0.75f, LineCap::Butt, 50, 50},
        {0.25f, 0.75f, LineCap::Round, 49, 51},
        {0.0f, 0.5f, LineCap::Butt, 0, 1},     // the first leg only
        {0.5f, 1.0f, LineCap::Butt, 99, 100},  // the second leg only
        {-0.5f, 0.25f, LineCap::Butt, 0, 1},   // an open path clamps to its ends
        {nan_f, nan_f, LineCap::Butt, 0, 100}, // no trim at either end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " cap " << int(c.cap));
        reset(ImDrawListFlags_None);
        StrokeStyle s = style_of(2, c.cap);
        s.TrimStart = c.start;
        s.TrimEnd = c.end;
        TlnGui::StrokePolyline(list, path, 3, s, false);
        ASSERT_TRUE(well_formed());
        Box b = box();
        EXPECT_NEAR(b.min_x, c.min_x, 1e-3);
        EXPECT_NEAR(b.max_y, c.max_y, 1e-3);
    }
    // 0.25..0.75 crosses the corner: both legs are there, the corner sharp.
    reset(ImDrawListFlags_None);
    StrokeStyle s = style_of(2);
    s.TrimStart = 0.25f;
    s.TrimEnd = 0.75f;
    TlnGui::StrokePolyline(list, path, 3, s, false);
    // The outer corner of the mitre lies one half width out on both axes, at (101, -1). The other
    // two points are the outer corners of the butt ends, which shows that the trim cuts both legs
    // and leaves the join whole.
    EXPECT_TRUE(has_vertex_near(ImVec2(101, -1)));
    EXPECT_TRUE(has_vertex_near(ImVec2(50, -1)));
    EXPECT_TRUE(has_vertex_near(ImVec2(101, 50)));
}

// A trim end above 1 goes on past the start of a closed path. 0.9 of 400 is 360, which is 60 up
// the left side, at (0, 40); 1.2 is 480, which wraps to 80 along the top.
TEST_F(Stroke, AClosedPathTrimRunsAcrossItsStart)
{
    // A square of side 100, length 400, drawn from 0.9 to 1.2: from the
    // middle of its left side over the top-left corner to (80, 0).
    const ImVec2 square[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    StrokeStyle s = style_of(2);
    s.TrimStart = 0.9f;
    s.TrimEnd = 1.2f;
    TlnGui::StrokePolyline(list, square, 4, s, true);
    ASSERT_TRUE(well_formed());
    Box b = box();
    // The outer edges of the left and top sides lie one half width outside the square, at -1. The
    // butt ends add nothing, so the piece stops exactly at x = 80 and y = 40.
    EXPECT_NEAR(b.min_x, -1, 1e-3);
    EXPECT_NEAR(b.max_x, 80, 1e-3);
    EXPECT_NEAR(b.min_y, -1, 1e-3);
    EXPECT_NEAR(b.max_y, 40, 1e-3);
}

// A point within 0.0001 of the one before is dropped, and so is one that is not finite. Otherwise
// a segment of almost no length would give the join a direction made of rounding error, and a NaN
// would spread into the vertices.
TEST_F(Stroke, PointsCloserThanATenThousandthAreOne)
{
    StrokeStyle s = style_of(4, LineCap::Round, LineJoin::Round);
    const ImVec2 plain[] = {{10, 10}, {50, 10}, {50, 40}};
    TlnGui::StrokePolyline(list, plain, 3, s, false);
    // The vertices are copied because reset() and the next stroke reuse the draw list.
    std::vector<ImDrawVert> expected(list->VtxBuffer.begin(), list->VtxBuffer.end());
    ASSERT_FALSE(expected.empty());

    struct Case {
        std::vector<ImVec2> points;
        bool same;
    };
    const Case cases[] = {
        {{{10, 10}, {10.00005f, 10}, {50, 10}, {50, 40}}, true},
        {{{10, 10}, {50, 10}, {50, 10.00005f}, {50, 40}, {50, 40}}, true},
        {{{10, 10}, {nan_f, 3}, {50, 10}, {inf_f, inf_f}, {50, 40}}, true},
        // 0.0002 apart is two points: a join section more.
        {{{10, 10}, {10.0002f, 10}, {50, 10}, {50, 40}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points.size() << " points, same " << c.same);
        reset(ImDrawListFlags_None);
        TlnGui::StrokePolyline(list, c.points.data(), int(c.points.size()), s, false);
        ASSERT_TRUE(well_formed());
        if (!c.same) {
            EXPECT_NE(vertices(), int(expected.size()));
            continue;
        }
        ASSERT_EQ(vertices(), int(expected.size()));
        for (int i = 0; i < vertices(); ++i) {
            // Exact equality holds because the first point of a cluster is the one kept: from 10
            // and 10.00005 the stroke goes on with 10, as the plain path does.
            EXPECT_EQ(list->VtxBuffer[i].pos.x, expected[i].pos.x) << i;
            EXPECT_EQ(list->VtxBuffer[i].pos.y, expected[i].pos.y) << i;
        }
    }
}

// A closed path joins its last point to its first by itself. Points at the end that repeat the
// first are dropped, the one 0.00001 away included, or the closing segment would have no length
// and no direction.
TEST_F(Stroke, AClosingRepeatOfTheFirstPointChangesNothing)
{
    const ImVec2 without[] = {{0, 0}, {60, 0}, {60, 60}};
    const ImVec2 with[] = {{0, 0}, {60, 0}, {60, 60}, {0, 0}, {0.00001f, 0}};
    StrokeStyle s = style_of(3);
    TlnGui::StrokePolyline(list, without, 3, s, true);
    std::vector<ImDrawVert> expected(list->VtxBuffer.begin(), list->VtxBuffer.end());
    reset(ImDrawListFlags_None);
    TlnGui::StrokePolyline(list, with, 5, s, true);
    // The count has to agree before the loop, which indexes the expected vertices by it.
    ASSERT_EQ(vertices(), int(expected.size()));
    for (int i = 0; i < vertices(); ++i) EXPECT_EQ(list->VtxBuffer[i].pos.x, expected[i].pos.x) << i;
}

// A colour is clear when its top byte, the alpha, is 0, whatever the other bytes hold, as in
// 0x00FFFFFF. A second colour of 0 means there is none. Each row starts from a stroke that would
// draw and spoils one thing.
TEST_F(Stroke, BadOrClearInputDrawsNothing)
{
    const ImVec2 line[] = {{0, 0}, {50, 0}};
    const ImVec2 not_finite[] = {{nan_f, 0}, {inf_f, 1}, {2, -inf_f}};
    struct Case {
        const char* what;
        const ImVec2* points;
        int count;
        float width;
        ImU32 color, color2;
        bool null_list;
    };
    const Case cases[] = {
        {"width 0", line, 2, 0.0f, 0xFFFFFFFF, 0, false},
        {"negative width", line, 2, -3.0f, 0xFFFFFFFF, 0, false},
        {"width NaN", line, 2, nan_f, 0xFFFFFFFF, 0, false},
        {"width infinite", line, 2, inf_f, 0xFFFFFFFF, 0, false},
        {"both colours clear", line, 2, 2.0f, 0x00FFFFFF, 0x0000FF00, false},
        {"clear colour, no second", line, 2, 2.0f, 0x00FFFFFF, 0, false},
        {"no points", nullptr, 2, 2.0f, 0xFFFFFFFF, 0, false},
        {"count 0", line, 0, 2.0f, 0xFFFFFFFF, 0, false},
        {"negative count", line, -4, 2.0f, 0xFFFFFFFF, 0, false},
        {"no list", line, 2, 2.0f, 0xFFFFFFFF, 0, true},
        {"only non-finite points", not_finite, 3, 2.0f, 0xFFFFFFFF, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset(ImDrawListFlags_AntiAliasedLines);
        StrokeStyle s = style_of(c.width, LineCap::Round);
        s.Color = c.color;
        s.Color2 = c.color2;
        TlnGui::StrokePolyline(c.null_list ? nullptr : list, c.points, c.count, s, false);
        EXPECT_EQ(vertices(), 0);
        // The indices are checked as well, since an index without its vertices would corrupt
        // whatever is drawn next.
        EXPECT_EQ(indices(), 0);
    }
    // One clear colour alone still shades towards the other.
    StrokeStyle s = style_of(2);
    // Only the first colour is clear here, so an early exit has to look at both colours before it
    // gives up.
    s.Color = 0x00FFFFFF;
    s.Color2 = 0xFF0000FF;
    TlnGui::StrokePolyline(list, line, 2, s, false);
    EXPECT_GT(vertices(), 0);
}

// The three points lie within 0.0001 of each other and collapse into one, which has no direction.
// Only the cap can give it a shape: a square or a disc as wide as the stroke, 5 either way at
// width 10. A butt cap has no extent, so nothing is drawn.
TEST_F(Stroke, ALonePointIsASquareADiscOrNothing)
{
    const ImVec2 same[] = {{20, 20}, {20, 20}, {20.00001f, 20}};
    struct Case {
        LineCap cap;
        bool draws;
        float half;
    };
    const Case cases[] = {{LineCap::Butt, false, 0}, {LineCap::Square, true, 5}, {LineCap::Round, true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.cap));
        reset(ImDrawListFlags_None);
        TlnGui::StrokePolyline(list, same, 3, style_of(10, c.cap), false);
        ASSERT_EQ(vertices() > 0, c.draws);
        if (!c.draws) continue;
        Box b = box();
        EXPECT_NEAR(b.min_x, 20 - c.half, 1e-3);
        EXPECT_NEAR(b.max_x, 20 + c.half, 1e-3);
        EXPECT_NEAR(b.min_y, 20 - c.half, 1e-3);
        EXPECT_NEAR(b.max_y, 20 + c.half, 1e-3);
    }
    // The square's corners are there; the disc's bounding corners are not.
    reset(ImDrawListFlags_None);
    TlnGui::StrokePolyline(list, same, 1, style_of(10, LineCap::Square), false);
    EXPECT_TRUE(has_vertex_near(ImVec2(15, 15)));
    reset(ImDrawListFlags_None);
    TlnGui::StrokePolyline(list, same, 1, style_of(10, LineCap::Round), false);
    // The corner (15, 15) is 7.07 from the centre and the disc's radius is 5, so the nearest point
    // of the disc is about 2 away, well outside the tolerance of 0.5.
    EXPECT_FALSE(has_vertex_near(ImVec2(15, 15), 0.5f));
}

// The rows check how far each join reaches, and the corner table below then tells the kinds apart.
// At a right angle every kind reaches x = 105, because the side of the second leg lies there
// anyway.
TEST_F(Stroke, JoinsFollowTheirKindAndTheMitreLimit)
{
    // Width 10 at a right angle: the outside corner of a mitre is (105, -5).
    const ImVec2 right_angle[] = {{0, 0}, {100, 0}, {100, 100}};
    // A turn of 170 degrees: mitre ratio 1/cos(5 deg) ~ 11.5.
    const float a = 170.0f * 3.14159265f / 180.0f;
    // The third point is about (1.5, 17.4), so the second leg runs almost straight back. The tip
    // of its mitre is 11.474 half widths from the corner, or about 57 px along x, which a limit of
    // 12 allows and a limit of 4 does not.
    const ImVec2 hairpin[] = {{0, 0}, {100, 0}, {100 + 100 * std::cos(a), 100 * std::sin(a)}};
    struct Case {
        const ImVec2* path;
        LineJoin join;
        float limit;
        float reach; // how far the outside of the join pokes past x = 100
    };
    const Case cases[] = {
        {right_angle, LineJoin::Miter, 4.0f, 5.0f},
        {right_angle, LineJoin::Miter, 1.2f, 5.0f}, // ratio 1.41: bevel, the leg's side still at 105
        {right_angle, LineJoin::Bevel, 4.0f, 5.0f},
        {right_angle, LineJoin::Round, 4.0f, 5.0f},
        // The tip lies on the bisector, 5 degrees off the first leg.
        {hairpin, LineJoin::Miter, 12.0f, 5.0f * 11.474f * 0.99619f},
        // Past the limit a bevel: the outside corner of the second leg.
        {hairpin, LineJoin::Miter, 4.0f, 5.0f * 0.17365f},
        {hairpin, LineJoin::Round, 4.0f, 5.0f},
        {hairpin, LineJoin(7), 4.0f, 5.0f}, // unknown kinds join round
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "join " << int(c.join) << " limit " << c.limit);
        reset(ImDrawListFlags_None);
        TlnGui::StrokePolyline(list, c.path, 3, style_of(10, LineCap::Butt, c.join, c.limit), false);
        ASSERT_TRUE(well_formed());
        // A round join's outside is a chord polygon a quarter pixel inside.
        EXPECT_NEAR(box().max_x - 100, c.reach, 0.15f);
    }
    struct Corner {
        LineJoin join;
        float limit;
        bool sharp;
    };
    // Only a mitre within its limit has a vertex at (105, -5). The ratio at a right angle is 1.41,
    // so a limit of 4 keeps the point and 1.2 cuts it off.
    const Corner corners[] = {{LineJoin::Miter, 4.0f, true},
                              {LineJoin::Miter, 1.2f, false},
                              {LineJoin::Bevel, 4.0f, false},
                              {LineJoin::Round, 4.0f, false}};
    for (const Corner& c : corners) {
        SCOPED_TRACE(testing::Message() << "corner, join " << int(c.join) << " limit " << c.limit);
        reset(ImDrawListFlags_None);
        TlnGui::StrokePolyline(list, right_angle, 3, style_of(10, LineCap::Butt, c.join, c.limit), false);
        EXPECT_EQ(has_vertex_near(ImVec2(105, -5)), c.sharp);
    }
    // The round join's outside lies on the circle of half the width, in
    // three steps of 30 degrees.
    reset(ImDrawListFlags_None);
    TlnGui::StrokePolyline(list, right_angle, 3, style_of(10, LineCap::Butt, LineJoin::Round), false);
    // On the circle of radius 5 a quarter pixel of error allows steps of about 36 degrees, so 90
    // degrees need three. At 30 degrees the vertex is (100 + 5 sin 30, -5 cos 30) = (102.5,
    // -4.33), and the next one mirrors it.
    EXPECT_TRUE(has_vertex_near(ImVec2(102.5f, -4.3301f), 0.01f));
    EXPECT_TRUE(has_vertex_near(ImVec2(104.3301f, -2.5f), 0.01f));
}

// The path has a point at 25 so that there is a cross-section to read there. Colours follow the
// length and not the number of points: by count this middle point would be halfway, by length it
// is a quarter of the way.
TEST_F(Stroke, ShadingRunsFromTheFirstColourToTheSecondByLength)
{
    const ImVec2 path[] = {{0, 0}, {25, 0}, {100, 0}};
    StrokeStyle s = style_of(2);
    s.Color = IM_COL32(255, 0, 0, 255);
    s.Color2 = IM_COL32(0, 0, 255, 255);
    TlnGui::StrokePolyline(list, path, 3, s, false);
    ASSERT_TRUE(well_formed());
    // This returns the colour of the first vertex at that x, or 0 when there is none. The colours
    // expected are opaque, so a missing section cannot pass for a match.
    auto colour_at = [&](float x) {
        for (const ImDrawVert& v : list->VtxBuffer)
            if (std::fabs(v.pos.x - x) < 1e-3f) return v.col;
        return ImU32(0);
    };
    EXPECT_EQ(colour_at(0), IM_COL32(255, 0, 0, 255));
    // A quarter of the way: 255 - 255 / 4 + 0.5 -> 191; 63.75 + 0.5 -> 64.
    EXPECT_EQ(colour_at(25), IM_COL32(191, 0, 64, 255));
    EXPECT_EQ(colour_at(100), IM_COL32(0, 0, 255, 255));

    // A trimmed piece shades over itself: its own start is the first colour.
    reset(ImDrawListFlags_None);
    // Half of 100 is cut away, so the piece begins at x = 50. Shaded over the whole path it would
    // start there with an even mix of red and blue.
    s.TrimStart = 0.5f;
    TlnGui::StrokePolyline(list, path, 3, s, false);
    EXPECT_EQ(colour_at(50), IM_COL32(255, 0, 0, 255));
    EXPECT_EQ(colour_at(100), IM_COL32(0, 0, 255, 255));
}

// The total extent is the width plus one pixel of fringe, 0.5 + 1 = 1.5, just as width 6 gives 7.
// A line thinner than a pixel cannot be shown by its geometry alone, so its alpha is scaled by the
// width instead.
TEST_F(Stroke, AThinAntiAliasedLineIsWiderAndFainter)
{
    reset(ImDrawListFlags_AntiAliasedLines);
    StrokeStyle s = style_of(0.5f);
    TlnGui::StrokeLine(list, ImVec2(0, 10), ImVec2(40, 10), s);
    ASSERT_TRUE(well_formed());
    Box b = box();
    EXPECT_NEAR(b.max_y - b.min_y, 1.5f, 1e-4);
    int max_alpha = 0;
    // The maximum is taken because the outer vertices are clear by design; only the core shows the
    // scaled alpha.
    for (const ImDrawVert& v : list->VtxBuffer) max_alpha = std::max(max_alpha, int(v.col >> 24));
    EXPECT_EQ(max_alpha, 128); // 255 x 0.5 / 1 + 0.5
}

// ImGui's default index type has 16 bits, so one draw command can reach no more than 65536
// vertices. With AllowVtxOffset the list can begin a new command with its own vertex offset, and
// every chunk has to count its indices from there.
TEST_F(Stroke, ALongAntiAliasedStrokeIsSplitIntoChunksThatIndexTheirOwnVertices)
{
    // 40 000 points give more than 15 000 sections and more than 65 536
    // vertices: several chunks, every index inside 16 bits.
    reset(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AllowVtxOffset);
    std::vector<ImVec2> zigzag;
    for (int i = 0; i < 40000; ++i) zigzag.push_back(ImVec2(float(i) * 0.5f, (i & 1) ? 4.0f : 0.0f));
    TlnGui::StrokePolyline(list, zigzag.data(), int(zigzag.size()), style_of(2, LineCap::Round, LineJoin::Round),
                           false);
    EXPECT_GT(vertices(), 65536);
    EXPECT_GT(list->CmdBuffer.Size, 1);
    EXPECT_TRUE(well_formed());
    // The last point is at 39999 x 0.5 = 19999.5, and the stroke reaches 1.5 beyond its points:
    // half the width of 2 and half a pixel of fringe. A limit of 2 therefore catches a vertex
    // thrown astray at a chunk boundary.
    Box b = box();
    EXPECT_GT(b.min_x, -2.0f);
    EXPECT_LT(b.max_x, 19999.5f + 2.0f);
    EXPECT_GT(b.min_y, -2.0f);
    EXPECT_LT(b.max_y, 6.0f);
}

// This solves a0 + ta a = b0 + tb b and asks for both parameters strictly inside their segments.
// (0,0)-(2,2) and (0,2)-(2,0) give d = -8 and ta = tb = 0.5, so they cross. Segments that only
// touch at an end do not count, nor do parallel ones, for which d is about 0.
bool proper_cross(ImVec2 a0, ImVec2 a1, ImVec2 b0, ImVec2 b1)
{
    ImVec2 a(a1.x - a0.x, a1.y - a0.y), b(b1.x - b0.x, b1.y - b0.y), e(b0.x - a0.x, b0.y - a0.y);
    float d = a.x * b.y - a.y * b.x;
    if (std::fabs(d) < 1e-12f) return false;
    float ta = (e.x * b.y - e.y * b.x) / d, tb = (e.x * a.y - e.y * a.x) / d;
    return ta > 0.001f && ta < 0.999f && tb > 0.001f && tb < 0.999f;
}

TEST_F(Stroke, AThickZigzagOfShortSegmentsDrawsNoInsideLoops)
{
    // Segments of about 3 px under a stroke 14 px wide: every join's inside
    // folds back over its neighbours.
    std::vector<ImVec2> zigzag;
    // Each step goes 2 px right and 2 px up or down, so a segment is 2.8 px long, far less than
    // the half width of 7.
    for (int i = 0; i < 24; ++i) zigzag.push_back(ImVec2(20.0f + float(i) * 2.0f, (i & 1) ? 22.0f : 20.0f));
    for (LineJoin join : {LineJoin::Miter, LineJoin::Round, LineJoin::Bevel}) {
        SCOPED_TRACE(int(join));
        reset(ImDrawListFlags_AntiAliasedLines);
        TlnGui::StrokePolyline(list, zigzag.data(), int(zigzag.size()), style_of(14, LineCap::Butt, join), false);
        ASSERT_TRUE(well_formed());
        // The scratch keeps the cross-sections of the latest stroke, so it is read before anything
        // else is drawn.
        const ImVector<TlnGui::StrokeSection>& sec = TlnGui::GetStrokeScratch().Sections;
        int crossings = 0;
        // Each of the four columns is one line along the stroke, made by the same point of
        // successive sections. Segment j is compared from j + 2 on, because its direct neighbour
        // shares an end with it. Stopping at j + 30 limits the work to nearby segments, where an
        // inside loop would form.
        for (int col = 0; col < 4; ++col)
            for (int j = 0; j + 1 < sec.Size; ++j)
                for (int q = j + 2; q + 1 < sec.Size && q <= j + 30; ++q)
                    crossings += proper_cross(sec[j].Points[col], sec[j + 1].Points[col], sec[q].Points[col],
                                              sec[q + 1].Points[col]);
        EXPECT_EQ(crossings, 0);
    }
}

// [SECTION] Shapes

class Shapes : public drawtest::DrawList {
protected:
    // The motion settings and the clock are global, so a test that stops motion or fixes the step
    // would change the tests after it. They are put back before the base class takes down the draw
    // list.
    void TearDown() override
    {
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        TlnGui::SetMotionDeltaTimeOverride(-1.0f);
        TlnGui::ShutdownMotion();
        drawtest::DrawList::TearDown();
    }
};

TEST_F(Shapes, CirclePointCountsFollowTheTolerance)
{
    struct Case {
        float radius, width;
        int segments, points;
    };
    const Case cases[] = {
        {1, 1, 0, 8},       // the tolerance alone gives 6
        {100, 2, 0, 45},    // R = 101
        {100, 2, 12, 12},   // the caller's count
        {100, 2, 3, 8},     // never below 8
        {0.1f, 0.1f, 0, 8}, // a speck
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " segments " << c.segments);
        reset(ImDrawListFlags_None);
        TlnGui::StrokeCircle(list, ImVec2(200, 200), style_of(c.width), c.segments, c.radius);
        // The outline in the scratch belongs to the latest stroke and holds one entry per point of
        // the circle.
        EXPECT_EQ(TlnGui::GetStrokeScratch().Outline.Size, c.points);
        EXPECT_TRUE(well_formed());
    }
}

// The trim runs from (100, 50) to (150, 100). Half the width of 2 moves the outer edge to y = 49
// and x = 151, while the butt ends stop at x = 100 and y = 100. A start elsewhere or a turn the
// other way would fill another quarter.
TEST_F(Shapes, ACircleStartsAtTheTopAndATrimTurnsClockwise)
{
    StrokeStyle s = style_of(2);
    s.TrimEnd = 0.25f;
    TlnGui::StrokeCircle(list, ImVec2(100, 100), s, 0, 50);
    ASSERT_TRUE(well_formed());
    Box b = box();
    // The quarter from 12 to 3 o'clock on screen.
    EXPECT_NEAR(b.min_x, 100, 0.15f);
    EXPECT_NEAR(b.max_x, 151, 0.15f);
    EXPECT_NEAR(b.min_y, 49, 0.15f);
    EXPECT_NEAR(b.max_y, 100, 0.15f);
}

// A section has four vertices, of which the two outer ones are clear, so half of all are clear on
// a closed stroke. The section at each butt end is clear throughout and adds two more than its
// half, which makes 4 for both ends.
TEST_F(Shapes, AFullTurnArcIsOpenWithCapsAtBothEnds)
{
    // Anti-aliased butt ends add a wholly transparent section each: an open
    // stroke has 4 more clear vertices than its two clear edges.
    auto clear_vertices = [&] {
        int n = 0;
        for (const ImDrawVert& v : list->VtxBuffer) n += (v.col >> 24) == 0;
        return n;
    };
    reset(ImDrawListFlags_AntiAliasedLines);
    TlnGui::StrokeArc(list, ImVec2(100, 100), style_of(4), 0, 30, 0.0f, 2.0f * 3.14159265f);
    ASSERT_TRUE(well_formed());
    EXPECT_EQ(clear_vertices(), vertices() / 2 + 4);
    const ImVector<ImVec2>& outline = TlnGui::GetStrokeScratch().Outline;
    // The first and last points coincide, yet the path stays open. These checks come before the
    // circle is drawn, because outline refers to the scratch that the circle overwrites.
    EXPECT_NEAR(outline[0].x, outline.back().x, 1e-3);
    EXPECT_NEAR(outline[0].y, outline.back().y, 1e-3);
    reset(ImDrawListFlags_AntiAliasedLines);
    TlnGui::StrokeCircle(list, ImVec2(100, 100), style_of(4), 0, 30);
    ASSERT_TRUE(well_formed());
    EXPECT_EQ(clear_vertices(), vertices() / 2);
}

// Each row spoils one number of an arc that would otherwise draw. NaN and infinity must be stopped
// early, before they reach the point count or the vertices.
TEST_F(Shapes, ArcsAndCirclesWithBadNumbersDrawNothing)
{
    StrokeStyle s = style_of(2);
    struct Case {
        float radius, a0, a1;
        ImVec2 centre;
    };
    const Case cases[] = {
        {0, 0, 1, {10, 10}},        {-5, 0, 1, {10, 10}},      {nan_f, 0, 1, {10, 10}},
        {inf_f, 0, 1, {10, 10}},    {5, nan_f, 1, {10, 10}},   {5, 0, inf_f, {10, 10}},
        {5, 0, 1, {nan_f, 10}},     {5, 0, 1, {10, -inf_f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " " << c.a0 << " " << c.a1);
        reset(ImDrawListFlags_AntiAliasedLines);
        TlnGui::StrokeArc(list, c.centre, s, 0, c.radius, c.a0, c.a1);
        // A circle has no angles, so the rows with a bad angle would be good circles of radius 5
        // and would draw. They are left out here.
        if (std::isfinite(c.a0) && std::isfinite(c.a1)) TlnGui::StrokeCircle(list, c.centre, s, 0, c.radius);
        EXPECT_EQ(vertices(), 0);
    }
    // The draw list is null, so there is nothing to count; the calls only have to return.
    TlnGui::StrokeArc(nullptr, ImVec2(10, 10), s, 0, 5, 0, 1);
    TlnGui::StrokeCircle(nullptr, ImVec2(10, 10), s, 0, 5);
}

// With a minimum of 0.4 the middle is 0.7 and the swing 0.3 either way. The clock stands at 0.25 s
// for the first check, a quarter swing after the peak at 0, so the values start at 0.7.
TEST_F(Shapes, PulseSwingsBetweenItsMinimumAndOneAndRestsWithoutMotion)
{
    TlnGui::ShutdownMotion();
    // The step of 0.25 s is exact in binary, so the clock adds up without drift.
    TlnGui::SetMotionDeltaTimeOverride(0.25f);
    // One swing a second from 1 at phase 0.25: 1, 0.7, 0.4, 0.7, 1, ...
    const float expected[] = {0.7f, 0.4f, 0.7f, 1.0f};
    TlnGui::UpdateMotion(); // the clock at 0.25 s
    for (float e : expected) {
        EXPECT_NEAR(TlnGui::Pulse(1.0f, 0.4f), e, 1e-4);
        TlnGui::UpdateMotion();
    }
    // Without a usable first argument there is no swing, and the result rests at 1, the full
    // value, so that whatever it scales stays visible.
    EXPECT_EQ(TlnGui::Pulse(0.0f, 0.4f), 1.0f);
    EXPECT_EQ(TlnGui::Pulse(-2.0f, 0.4f), 1.0f);
    EXPECT_EQ(TlnGui::Pulse(nan_f, 0.4f), 1.0f);
    TlnGui::GetMotionSettings()->duration_scale = 0.0f;
    EXPECT_EQ(TlnGui::Pulse(1.0f, 0.4f), 1.0f);
    TlnGui::UpdateMotion();
    // The clock is moved once more and the minimum is now 0, so a pulse that still swung would
    // show up here.
    EXPECT_EQ(TlnGui::Pulse(3.0f, 0.0f), 1.0f);
}

// The x extent of each dash of a horizontal line drawn without
// anti-aliasing and with butt ends: four vertices a dash.
std::vector<std::pair<float, float>> dash_extents(const ImDrawList* list)
{
    std::vector<std::pair<float, float>> out;
    // The loop takes whole groups of four, so it relies on each dash being a single straight quad.
    // A dash that bent round a corner would have more vertices and shift all the groups after it.
    for (int i = 0; i + 3 < list->VtxBuffer.Size; i += 4) {
        float lo = 1e30f, hi = -1e30f;
        for (int k = 0; k < 4; ++k) {
            lo = std::min(lo, list->VtxBuffer[i + k].pos.x);
            hi = std::max(hi, list->VtxBuffer[i + k].pos.x);
        }
        out.push_back({lo, hi});
    }
    return out;
}

// The period is 10 + 5 = 15, and an offset moves the pattern towards the start of the line. At
// offset 5 the first dash covers -5..5 and is cut to 0..5, and the next ones begin at 10 and 25.
// Offsets count modulo the period, so -10 and 20 both behave like 5.
TEST_F(Shapes, DashesFallAtTheirPeriodShiftedByTheOffset)
{
    const ImVec2 line[2] = {ImVec2(100, 50), ImVec2(140, 50)};
    struct Case {
        float offset;
        std::vector<std::pair<float, float>> dashes;
    };
    const Case cases[] = {
        {0, {{0, 10}, {15, 25}, {30, 40}}},
        {5, {{0, 5}, {10, 20}, {25, 35}}},
        {-15, {{0, 10}, {15, 25}, {30, 40}}}, // a whole period back is no shift
        {-10, {{0, 5}, {10, 20}, {25, 35}}},
        {20, {{0, 5}, {10, 20}, {25, 35}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        reset(ImDrawListFlags_None);
        TlnGui::StrokeDashed(list, line, 2, style_of(2), false, 10, 5, c.offset);
        ASSERT_TRUE(well_formed());
        // The count has to be a multiple of four before dash_extents() can split it into dashes.
        ASSERT_EQ(vertices() % 4, 0);
        std::vector<std::pair<float, float>> runs = dash_extents(list);
        ASSERT_EQ(runs.size(), c.dashes.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_NEAR(runs[i].first, 100 + c.dashes[i].first, 1e-3f) << i;
            EXPECT_NEAR(runs[i].second, 100 + c.dashes[i].second, 1e-3f) << i;
        }
    }
}

// A gap of 0 makes a solid line, which goes through the normal stroke, so a trim end of 0.5 stops
// it at 120. Real dashes ignore the trim: the last one covers 30..40 and ends at 140.
TEST_F(Shapes, ASolidDashedLineKeepsTheStyleTrimAndDashesIgnoreIt)
{
    const ImVec2 line[2] = {ImVec2(100, 50), ImVec2(140, 50)};
    StrokeStyle s = style_of(2);
    s.TrimEnd = 0.5f;
    TlnGui::StrokeDashed(list, line, 2, s, false, 10, 0, 0);
    Box b = box();
    EXPECT_NEAR(b.max_x, 120, 1e-3f);
    reset(ImDrawListFlags_None);
    TlnGui::StrokeDashed(list, line, 2, s, false, 10, 5, 0);
    EXPECT_NEAR(box().max_x, 140, 1e-3f);
    // Nothing for no dash, too few points or no list.
    reset(ImDrawListFlags_None);
    TlnGui::StrokeDashed(list, line, 2, s, false, 0, 5, 0);
    TlnGui::StrokeDashed(list, line, 1, s, false, 10, 5, 0);
    TlnGui::StrokeDashed(nullptr, line, 2, s, false, 10, 5, 0);
    EXPECT_EQ(vertices(), 0);
}

// The shade at a dash depends on its place along the whole line: x = 20 is 20 / 40, so red is 200
// x 0.5 = 100. If each dash were shaded on its own, the second would start again at 0.
TEST_F(Shapes, TwoColourDashesShadeAsOnePath)
{
    const ImVec2 line[2] = {ImVec2(0, 50), ImVec2(40, 50)};
    StrokeStyle s = style_of(2);
    s.Color = IM_COL32(0, 0, 0, 255);
    s.Color2 = IM_COL32(200, 0, 0, 255);
    TlnGui::StrokeDashed(list, line, 2, s, false, 10, 10, 0);
    // Dashes 0..10 and 20..30: the second starts at half the shade.
    int red_at_20 = -1;
    // The low byte of a packed colour is red. If no vertex lies at x = 20, the value stays at -1
    // and the check fails.
    for (const ImDrawVert& v : list->VtxBuffer)
        if (std::fabs(v.pos.x - 20) < 1e-3f) red_at_20 = int(v.col & 0xFF);
    EXPECT_EQ(red_at_20, 100);
}

// With rounding 0 the outline is just the four corners and starts at the top left one. With
// rounding it starts at the middle of the top side, (60, 10). A rounding of 500 is cut to half the
// shorter side, 40 / 2 = 20, which makes the ends half circles.
TEST_F(Shapes, RoundedRectanglesStartAtTheTopMiddleAndBecomeCapsules)
{
    TlnGui::StrokeRoundRect(list, ImVec2(10, 10), ImVec2(110, 50), style_of(2), 0);
    // This refers to the shared scratch, so after the next stroke the same name shows the new
    // outline.
    const ImVector<ImVec2>& out = TlnGui::GetStrokeScratch().Outline;
    ASSERT_EQ(out.Size, 4);
    EXPECT_EQ(out[0].x, 10);
    EXPECT_EQ(out[0].y, 10);
    TlnGui::StrokeRoundRect(list, ImVec2(10, 10), ImVec2(110, 50), style_of(2), 500);
    ASSERT_GT(out.Size, 4);
    EXPECT_EQ(out[0].x, 60);
    EXPECT_EQ(out[0].y, 10);
    // A capsule: the corner arcs of radius 20 meet in the middle of each end.
    float leftmost = 1e9f;
    for (const ImVec2& p : out) leftmost = std::min(leftmost, p.x);
    EXPECT_NEAR(leftmost, 10, 1e-3f);
    bool on_end = false;
    // The two corner arcs of an end meet at half the height, so a point must lie at (10, 30).
    for (const ImVec2& p : out) on_end |= std::fabs(p.x - 10) < 1e-3f && std::fabs(p.y - 30) < 1e-3f;
    EXPECT_TRUE(on_end);
    TlnGui::StrokeRoundRect(nullptr, ImVec2(10, 10), ImVec2(110, 50), style_of(2), 5);
}

// A quarter turn swaps the axes: the width becomes 2 x 10 and the height 2 x 40, each plus the
// stroke's width of 2, so 22 and 82.
TEST_F(Shapes, AnEllipseTurnsAboutItsCentre)
{
    reset(ImDrawListFlags_None);
    TlnGui::StrokeEllipse(list, ImVec2(100, 100), ImVec2(40, 10), style_of(2), 3.14159265f * 0.5f);
    Box b = box();
    EXPECT_NEAR(b.max_x - b.min_x, 22, 0.2f);
    EXPECT_NEAR(b.max_y - b.min_y, 82, 0.2f);
    reset(ImDrawListFlags_None);
    // An ellipse with a radius of 0 and one with a NaN rotation must both leave the list empty.
    TlnGui::StrokeEllipse(list, ImVec2(100, 100), ImVec2(40, 0), style_of(2), 0);
    TlnGui::StrokeEllipse(list, ImVec2(100, 100), ImVec2(40, 10), style_of(2), nan_f);
    EXPECT_EQ(vertices(), 0);
}

// A quadratic curve is the same as a cubic whose inner control points lie two thirds of the way
// from each end to p1. Both must therefore flatten into the same number of points at the same
// places.
TEST_F(Shapes, AQuadraticCurveIsItsRaisedCubic)
{
    ImVec2 p0(10, 10), p1(60, 90), p2(110, 10);
    TlnGui::StrokeBezierQuadratic(list, p0, p1, p2, style_of(2));
    // The points are copied, because the cubic below writes its own into the same scratch.
    std::vector<ImVec2> quadratic(TlnGui::GetStrokeScratch().Bezier.begin(), TlnGui::GetStrokeScratch().Bezier.end());
    ImVec2 c1(10 + 50 * 2.0f / 3.0f, 10 + 80 * 2.0f / 3.0f), c2(110 - 50 * 2.0f / 3.0f, 10 + 80 * 2.0f / 3.0f);
    TlnGui::StrokeBezierCubic(list, p0, c1, c2, p2, style_of(2));
    const ImVector<ImVec2>& cubic = TlnGui::GetStrokeScratch().Bezier;
    ASSERT_EQ(int(quadratic.size()), cubic.Size);
    ASSERT_GT(cubic.Size, 8);
    for (int i = 0; i < cubic.Size; ++i) EXPECT_NEAR(quadratic[size_t(i)].y, cubic[i].y, 1e-3f);
    // The curve's top is at t = 0.5: y = 50.
    float lowest = 0;
    // The y axis points down, so the curve's extreme is its largest y. At t = 0.5 that is 0.25 x
    // 10 + 0.5 x 90 + 0.25 x 10 = 50.
    for (const ImVec2& p : cubic) lowest = std::max(lowest, p.y);
    EXPECT_NEAR(lowest, 50, 0.15f);
    EXPECT_EQ(cubic[0].x, 10);
    EXPECT_EQ(cubic.back().x, 110);
}

// With 3 layers and a size of 6, layer k is 2 + 2 x 6 k / 3 wide, so 14, 10 and 6. The widest goes
// first because later strokes cover earlier ones, and the stroke itself has to end up on top.
TEST_F(Shapes, AGlowDrawsItsLayersWidestFirstThenTheStroke)
{
    const ImVec2 line[2] = {ImVec2(100, 50), ImVec2(140, 50)};
    StrokeStyle s = style_of(2);
    reset(ImDrawListFlags_None);
    TlnGui::StrokeGlow(list, line, 2, s, IM_COL32(0, 255, 0, 255), 3, 6, false);
    // Four strokes of 4 vertices: widths 14, 10, 6 and the stroke's 2.
    ASSERT_EQ(vertices(), 16);
    EXPECT_NEAR(std::fabs(list->VtxBuffer[0].pos.y - 50), 7, 1e-3f);
    // The widest layer is the faintest, with 0.06 x 255 giving 15. Vertex 8 opens the narrowest
    // one, where 0.26 x 255 gives 66, and vertex 12 opens the stroke in its own full colour.
    EXPECT_EQ(int(list->VtxBuffer[0].col >> 24), int(0.06f * 255 + 0.5f));
    EXPECT_EQ(int(list->VtxBuffer[8].col >> 24), int(((1 - 1 / 3.0f) * 0.3f + 0.06f) * 255 + 0.5f));
    EXPECT_EQ(list->VtxBuffer[12].col, s.Color);
    reset(ImDrawListFlags_None);
    // With no layers or no size nothing is drawn at all, not even the stroke in the middle.
    TlnGui::StrokeGlow(list, line, 2, s, IM_COL32(0, 255, 0, 255), 0, 6, false);
    TlnGui::StrokeGlow(list, line, 2, s, IM_COL32(0, 255, 0, 255), 3, 0, false);
    EXPECT_EQ(vertices(), 0);
}

// The open path is 30 long, so 99 stops at its end (0, 10) and -3 at its start. The closed one is
// 40 long and wraps: 45 becomes 5, -5 becomes 35, and exactly 40 is the start again, with the
// direction of the first side.
TEST_F(Shapes, APointAlongAPathWrapsOnALoopAndStopsAtAnOpenEnd)
{
    const ImVec2 square[4] = {ImVec2(0, 0), ImVec2(10, 0), ImVec2(10, 10), ImVec2(0, 10)};
    struct Case {
        bool closed;
        float distance;
        ImVec2 point, direction;
    };
    const Case cases[] = {
        {false, 5, {5, 0}, {1, 0}},     {false, 15, {10, 5}, {0, 1}},  {false, 99, {0, 10}, {-1, 0}},
        {false, -3, {0, 0}, {1, 0}},    {true, 35, {0, 5}, {0, -1}},   {true, 45, {5, 0}, {1, 0}},
        {true, -5, {0, 5}, {0, -1}},    {true, 40, {0, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.closed << " " << c.distance);
        ImVec2 d;
        ImVec2 p = TlnGui::PolylinePointAt(square, 4, c.closed, &d, c.distance);
        EXPECT_NEAR(p.x, c.point.x, 1e-4f);
        EXPECT_NEAR(p.y, c.point.y, 1e-4f);
        EXPECT_NEAR(d.x, c.direction.x, 1e-4f);
        EXPECT_NEAR(d.y, c.direction.y, 1e-4f);
    }
    // The direction starts at (9, 9), so the check shows that it is written even for a single
    // point, which has none of its own and gets (1, 0).
    ImVec2 d(9, 9);
    ImVec2 one = TlnGui::PolylinePointAt(square, 1, false, &d, 5);
    EXPECT_EQ(one.x, 0);
    EXPECT_EQ(d.x, 1);
    // Null points give the origin, and a null direction is accepted by callers that do not need
    // it.
    EXPECT_EQ(TlnGui::PolylinePointAt(nullptr, 4, false, nullptr, 5).x, 0);
}

// Each channel is blended by itself and rounded half up: 127.5 becomes 128, and green a quarter of
// the way from 10 to 20 is 12.5 and becomes 13. Alpha is blended likewise. The fraction is clamped
// to 0..1, and NaN gives the first colour.
TEST_F(Shapes, ColoursLerpPerChannelRoundingHalfUp)
{
    const ImU32 red = IM_COL32(255, 0, 0, 255), blue = IM_COL32(0, 0, 255, 255);
    EXPECT_EQ(TlnGui::LerpColor(red, blue, 0.5f), IM_COL32(128, 0, 128, 255));
    EXPECT_EQ(TlnGui::LerpColor(red, blue, -1), red);
    EXPECT_EQ(TlnGui::LerpColor(red, blue, 2), blue);
    EXPECT_EQ(TlnGui::LerpColor(red, blue, nan_f), red);
    EXPECT_EQ(TlnGui::LerpColor(IM_COL32(0, 10, 0, 0), IM_COL32(0, 20, 0, 100), 0.25f), IM_COL32(0, 13, 0, 25));
}

TEST_F(Shapes, TheHueCycleGoesRoundWithTheClockAndRestsAtRedWithoutIt)
{
    TlnGui::ShutdownMotion();
    TlnGui::SetMotionDeltaTimeOverride(0.25f);
    TlnGui::UpdateMotion(); // a quarter second: a third of the way round at 0.75 turns a second
    // The clock of 0.25 s times 1.333 is a third of a turn, a hue of 120 degrees, which is pure
    // green at full saturation and value.
    ImU32 c = TlnGui::CycleHueColor(1.0f / 0.75f, 1, 1, 1);
    EXPECT_EQ(c, IM_COL32(0, 255, 0, 255));
    // A first argument of 0 leaves the hue at red, while the alpha still applies: 0.5 x 255 + 0.5
    // gives 128.
    EXPECT_EQ(TlnGui::CycleHueColor(0, 1, 1, 0.5f), IM_COL32(255, 0, 0, 128));
    TlnGui::GetMotionSettings()->duration_scale = 0.0f;
    // The mask removes the alpha byte, so only the colour channels are compared here.
    EXPECT_EQ(TlnGui::CycleHueColor(1, 1, 1, 1) & 0xFFFFFF, IM_COL32(255, 0, 0, 0) & 0xFFFFFF);
}

} // namespace
