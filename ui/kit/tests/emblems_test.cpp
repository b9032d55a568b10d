// Clan emblems: layers drawn into a draw list of the test's own and read
// back as triangles (what covers a point, and how opaquely), the symbol
// shapes, the canvas conversions, and layer records as the service sends
// them. A picture of the 60 symbols on a real display is saved as
// "ui_emblem_symbols.png" in the build folder.
#include "ui/kit/emblems.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "eng/json.h"
#include "gui/draw/icons/icons.h"
#include "gui/tests/draw_list_fixture.h"
#include "ui/kit/tests/frame_rig.h"

namespace {

// The defaults place a shape at the middle of a canvas 200 units wide and high and stretch it to
// the edges, so a test names just what it changes. A position is the shape's centre and 200 is the
// full size.
tln::EmblemLayer layer(uint8_t shape, uint8_t x = 100, uint8_t y = 100, uint8_t w = 200,
                       uint8_t h = 200, uint16_t turn = 0, uint8_t flags = 0,
                       uint32_t rgb = 0xFFFFFF, uint8_t alpha = 255)
{
    tln::EmblemLayer l;
    l.shape = shape;
    l.across = x;
    l.down = y;
    l.width = w;
    l.height = h;
    l.turn = turn;
    // The lowest byte of rgb is red, the order ImGui packs its colours in, so 0x0000FF is red and
    // 0x2040C0 gives red 0xC0, green 0x40, blue 0x20. Tests can therefore compare it with vertex
    // colours directly.
    l.red = uint8_t(rgb);
    l.green = uint8_t(rgb >> 8);
    l.blue = uint8_t(rgb >> 16);
    l.opacity = alpha;
    l.flags = flags;
    return l;
}

// Draws layers into the list of the base fixture and measures the triangles found there. With a
// radius of 100 pixels, one canvas unit is one pixel, which keeps the expected positions easy to
// work out by hand.
class Emblems : public drawtest::DrawList {
protected:
    const ImVec2 centre{400, 300};
    const float r = 100;

    void draw(const tln::EmblemLayer& l, float opacity = 1.0f)
    {
        tln::ui::draw_emblem_layer(list, l, centre, r, opacity);
    }

    // The highest alpha any triangle gives the point (0 when none covers it),
    // the alpha interpolated over the triangle as the GPU does.
    int coverage(ImVec2 p) const
    {
        // The highest alpha wins and nothing is blended, so overlapping triangles can't add up.
        // The result tells whether a point is covered and how strongly, but not which layer lies
        // on top.
        float best = 0;
        for (const ImDrawCmd& cmd : list->CmdBuffer)
            for (unsigned k = 0; k + 2 < cmd.ElemCount; k += 3) {
                const ImDrawVert* v[3];
                // An index counts from its command's own vertex offset, so both offsets must be
                // added. Reading the index buffer without them would pick wrong vertices in a list
                // split over several offsets.
                for (int e = 0; e < 3; ++e)
                    v[e] = &list->VtxBuffer[int(cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + k) + e])];
                const ImVec2 a = v[0]->pos, b = v[1]->pos, c = v[2]->pos;
                // Twice the signed area of the triangle. Its sign cancels in the divisions below,
                // so either winding works, while a triangle without area is skipped because it
                // would divide by zero.
                const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
                if (std::fabs(d) < 1e-9f) continue;
                const float l0 = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / d;
                const float l1 = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / d;
                const float l2 = 1 - l0 - l1;
                // The weights of a point inside are all zero or more. The small slack keeps a
                // point on the edge shared by two triangles from being missed by both through
                // rounding.
                if (l0 < -1e-5f || l1 < -1e-5f || l2 < -1e-5f) continue;
                const float alpha = l0 * float(v[0]->col >> 24) + l1 * float(v[1]->col >> 24) +
                                    l2 * float(v[2]->col >> 24);
                best = std::fmax(best, alpha);
            }
        return int(best + 0.5f);
    }
    // A point of the canvas's unit frame (-1..1 over the radius) on screen.
    ImVec2 at(float u, float v) const { return ImVec2(centre.x + r * u, centre.y + r * v); }

    uint32_t solid_colour() const
    {
        uint32_t best = 0;
        // Vertices of an anti-aliased fringe have alpha 0 and so never replace a solid one. Among
        // equal alphas the last vertex wins, and an empty list gives 0.
        for (const ImDrawVert& v : list->VtxBuffer)
            if ((v.col >> 24) >= (best >> 24)) best = v.col;
        return best;
    }
};

// [SECTION] Colour and coverage

TEST_F(Emblems, AFullSizeWhiteCircleIsADiscFillingTheCanvasAtItsOpacity)
{
    struct Case {
        float opacity;
        uint8_t alpha;
        uint32_t expected; // 0: nothing drawn
    };
    // The opacity is held to at most 1 and multiplied with the layer's alpha, the product being
    // cut to a whole number: 0.5 x 255 = 127.5 gives 0x7F and 0.5 x 200 gives 100, or 0x64. Zero,
    // negative and NaN opacities, and a layer alpha of 0, must add no vertices at all.
    const Case cases[] = {
        {1, 255, 0xFFFFFFFF}, {0.5f, 255, 0x7FFFFFFF}, {2, 255, 0xFFFFFFFF},
        {0.5f, 200, 0x64FFFFFF}, {0, 255, 0}, {-1, 255, 0},
        {std::nanf(""), 255, 0}, {1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        reset(ImDrawListFlags_AntiAliasedFill);
        draw(layer(0, 100, 100, 200, 200, 0, 0, 0xFFFFFF, c.alpha), c.opacity);
        if (!c.expected) {
            EXPECT_EQ(vertices(), 0);
            continue;
        }
        EXPECT_TRUE(well_formed());
        EXPECT_EQ(solid_colour(), c.expected);
        drawtest::Box b = box(int(c.expected >> 24));
        // ImGui's anti-aliased fill pulls the solid edge half a pixel inwards and fades out over
        // the fringe, so the solid box is a little smaller than the 200 pixel disc. The tolerance
        // of 0.6 covers that.
        EXPECT_NEAR(b.min_x, 300, 0.6f);
        EXPECT_NEAR(b.max_x, 500, 0.6f);
        EXPECT_NEAR(b.min_y, 200, 0.6f);
        EXPECT_NEAR(b.max_y, 400, 0.6f);
        EXPECT_EQ(coverage(centre), int(c.expected >> 24));
        // The point lies at a distance of sqrt(0.64 + 0.49), about 1.06 radii, yet within the
        // square around the disc. A shape that only had the right box would fail here.
        EXPECT_EQ(coverage(at(0.8f, 0.7f)), 0); // outside the disc, inside its box
    }
}

TEST_F(Emblems, SymbolsOutsideTheTablesDrawTheCircle)
{
    draw(layer(0));
    // The vertices are copied because the next reset empties the list. The positions are then
    // compared exactly, since the fallback is expected to take the same path as symbol 0.
    std::vector<ImDrawVert> circle(list->VtxBuffer.begin(), list->VtxBuffer.end());
    for (int symbol : {60, 61, 200, 255}) {
        reset(ImDrawListFlags_None);
        draw(layer(uint8_t(symbol)));
        ASSERT_EQ(vertices(), int(circle.size())) << symbol;
        for (int i = 0; i < vertices(); ++i) {
            EXPECT_EQ(list->VtxBuffer[i].pos.x, circle[size_t(i)].pos.x);
            EXPECT_EQ(list->VtxBuffer[i].pos.y, circle[size_t(i)].pos.y);
        }
    }
    // The builder takes an int, so values that a layer's byte can't hold are tried as well. Symbol
    // 30 is drawn as an icon and has no contour of its own, so here it too yields the 48 points of
    // the circle.
    for (int symbol : {-1, 30, 60, 1000}) {
        tln::ui::EmblemShape s = tln::ui::build_emblem_shape(symbol);
        ASSERT_EQ(s.fills.size(), 1u) << symbol;
        EXPECT_EQ(s.fills[0].size(), 48u);
    }
}

TEST_F(Emblems, RingFrameAndGearShowTheBackgroundInTheirMiddle)
{
    struct Case {
        uint8_t symbol;
        ImVec2 body; // a point on the solid part
    };
    const Case cases[] = {{1, {0.8f, 0}}, {6, {0.8f, 0.8f}}, {28, {0.6f, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.symbol));
        // Without anti-aliasing there is no fringe, so an opaque layer gives a point either 255 or
        // 0 and the checks can be exact.
        reset(ImDrawListFlags_None);
        draw(layer(c.symbol));
        EXPECT_TRUE(well_formed());
        EXPECT_EQ(coverage(centre), 0);
        EXPECT_EQ(coverage(at(c.body.x, c.body.y)), 255);
        // Outlined: both contours as closed strokes, the middle still clear.
        reset(ImDrawListFlags_None);
        // The stroke weight sits in the three bits from bit 1 up, so 3 << 1 is weight 3 and 7 << 1
        // the heaviest. The point that was solid before must now be clear, because it lies between
        // the two strokes.
        draw(layer(c.symbol, 100, 100, 200, 200, 0, tln::emblem_flag_outline | (3 << 1)));
        EXPECT_EQ(coverage(centre), 0);
        EXPECT_EQ(coverage(at(c.body.x, c.body.y)), 0);
        tln::ui::EmblemShape shape = tln::ui::build_emblem_shape(c.symbol);
        // An outer contour and a hole. The layer fills the canvas unturned, so the contour's own
        // coordinates can be handed to at() as they are.
        ASSERT_EQ(shape.fills.size(), 2u);
        for (const auto& contour : shape.fills) {
            ImVec2 p = contour[0]; // each contour's first point is on its stroke
            EXPECT_EQ(coverage(at(p.x, p.y)), 255);
        }
    }
}

// [SECTION] Transform

TEST_F(Emblems, AMirroredBoltIsFlippedLeftToRight)
{
    draw(layer(25));
    std::vector<ImDrawVert> plain(list->VtxBuffer.begin(), list->VtxBuffer.end());
    reset(ImDrawListFlags_None);
    draw(layer(25, 100, 100, 200, 200, 0, tln::emblem_flag_mirrored));
    // Mirroring must not add or drop points. Each one is then looked up by position and not by
    // index, so the order of the vertices doesn't matter.
    ASSERT_EQ(vertices(), int(plain.size()));
    // The same points, each flipped about the centre's vertical.
    for (const ImDrawVert& v : plain) {
        // With the centre at x = 400 the mirrored place is 800 - x: the tip at 0.3 radii, x = 430,
        // goes to 370.
        EXPECT_TRUE(has_vertex_near(ImVec2(2 * centre.x - v.pos.x, v.pos.y), 1e-3f))
            << v.pos.x << ", " << v.pos.y;
    }
    // The bolt's top tip (0.3, -1) moves to the left.
    EXPECT_GT(coverage(at(-0.27f, -0.95f)), 0);
    EXPECT_EQ(coverage(at(0.27f, -0.95f)), 0);
}

TEST_F(Emblems, RotationTurnsClockwiseAndRepeatsEveryTurn)
{
    // The Arrow points up; a quarter turn points it right.
    draw(layer(21, 100, 100, 200, 200, 90));
    // On screen y grows downwards, so a clockwise quarter turn takes (x, y) to (-y, x), and the
    // tip at (0, -1) comes to (1, 0).
    EXPECT_EQ(coverage(at(0.9f, 0)), 255);   // the tip
    EXPECT_EQ(coverage(at(-0.9f, 0.2f)), 255); // the shaft, to the left
    EXPECT_EQ(coverage(at(0.5f, 0.6f)), 0);
    EXPECT_EQ(coverage(at(-0.5f, -0.9f)), 0);
    std::vector<ImDrawVert> quarter(list->VtxBuffer.begin(), list->VtxBuffer.end());
    // 450 is one turn and 90 degrees, 810 is two turns and 90. The last value is close to the
    // largest a 16-bit turn can hold, where an angle that isn't reduced precisely would show the
    // most error.
    for (uint16_t turn : {450, 810, 65250}) { // 65250 = 181 turns + 90
        reset(ImDrawListFlags_None);
        draw(layer(21, 100, 100, 200, 200, turn));
        ASSERT_EQ(vertices(), int(quarter.size())) << turn;
        for (int i = 0; i < vertices(); ++i) {
            EXPECT_NEAR(list->VtxBuffer[i].pos.x, quarter[size_t(i)].pos.x, 2e-3f) << turn;
            EXPECT_NEAR(list->VtxBuffer[i].pos.y, quarter[size_t(i)].pos.y, 2e-3f) << turn;
        }
    }
}

TEST_F(Emblems, PlacementAndSizeMoveAndSqueezeTheSymbol)
{
    // A Square at the top-left quarter, half as high as wide.
    draw(layer(4, 50, 50, 100, 50));
    // The centre is 50 units left of and above the canvas centre, at (350, 250). The size of 100 x
    // 50 reaches 50 pixels to either side and 25 up and down, giving x 300 to 400 and y 225 to
    // 275.
    drawtest::Box b = box(255);
    EXPECT_NEAR(b.min_x, centre.x - 100, 0.6f);
    EXPECT_NEAR(b.max_x, centre.x, 0.6f);
    EXPECT_NEAR(b.min_y, centre.y - 75, 0.6f);
    EXPECT_NEAR(b.max_y, centre.y - 25, 0.6f);
}

TEST(EmblemCanvas, FromCanvasUndoesToCanvasForAnyNonZeroScales)
{
    std::mt19937 random(24301);
    // Scales start at 1 because a scale of 0 flattens the shape and can't be undone. Positions,
    // turns and flags take their whole range, and the points below go beyond the unit square.
    std::uniform_int_distribution<int> byte(0, 255), scale(1, 255), turn(0, 65535);
    std::uniform_real_distribution<float> point(-1.5f, 1.5f);
    for (int i = 0; i < 1000; ++i) {
        tln::EmblemLayer l = layer(uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random)),
                                   uint8_t(scale(random)), uint8_t(scale(random)),
                                   uint16_t(turn(random)), uint8_t(byte(random)));
        const float px = point(random), py = point(random);
        ImVec2 c = tln::ui::to_canvas(l, px, py);
        ImVec2 back = tln::ui::from_canvas(l, c.x, c.y);
        // The canvas point is kept in floats: about 1e-5 of 300 units, over
        // a scale as small as 1/200.
        ASSERT_NEAR(back.x, px, 2e-3f) << i;
        ASSERT_NEAR(back.y, py, 2e-3f) << i;
    }
    // The unit square's corners land where the layer puts them.
    struct Case {
        tln::EmblemLayer l;
        ImVec2 p, canvas;
    };
    // A point is scaled, mirrored, turned and then moved to the layer's place. In the second case
    // 40 + 100/2 = 90 and 160 - 50/2 = 135. The third turns (100, 0) to (0, 100), which lands at
    // (100, 200). The fourth shows that mirroring comes before the turn: (-100, 0) turns to (0,
    // -100) and lands at (100, 0), while mirroring afterwards would leave it at (100, 200).
    const Case cases[] = {
        {layer(0, 100, 100, 200, 200), {1, 1}, {200, 200}},
        {layer(0, 40, 160, 100, 50), {1, -1}, {90, 135}},
        {layer(0, 100, 100, 200, 100, 90), {1, 0}, {100, 200}},
        {layer(0, 100, 100, 200, 100, 90, tln::emblem_flag_mirrored), {1, 0}, {100, 0}},
        {layer(0, 100, 100, 100, 200, 180), {0, 1}, {100, 0}},
    };
    for (const Case& c : cases) {
        ImVec2 got = tln::ui::to_canvas(c.l, c.p.x, c.p.y);
        EXPECT_NEAR(got.x, c.canvas.x, 1e-3f);
        EXPECT_NEAR(got.y, c.canvas.y, 1e-3f);
    }
    // A scale of 0 has no way back.
    ImVec2 none = tln::ui::from_canvas(layer(0, 100, 100, 0, 50), 120, 100);
    // The point is 20 units right of the layer's centre, and 20 divided by a width of 0 is not
    // finite. The height of 50 could still be undone, so only x is checked.
    EXPECT_FALSE(std::isfinite(none.x));
}

// [SECTION] Shapes

TEST(EmblemShapes, FittedSymbolsSpanTheUnitSquare)
{
    for (int symbol : {2, 12, 13, 14, 15, 22, 26, 29}) {
        tln::ui::EmblemShape s = tln::ui::build_emblem_shape(symbol);
        // The box runs over all contours of a symbol together. Being fitted means it reaches -1
        // and 1 on both axes, whatever the natural proportions of the shape.
        drawtest::Box b;
        for (const auto& c : s.fills)
            for (ImVec2 p : c) b.add(p);
        EXPECT_NEAR(b.min_x, -1, 1e-5f) << symbol;
        EXPECT_NEAR(b.max_x, 1, 1e-5f) << symbol;
        EXPECT_NEAR(b.min_y, -1, 1e-5f) << symbol;
        EXPECT_NEAR(b.max_y, 1, 1e-5f) << symbol;
    }
    // The Half circle: the left end, over the top, to the right end, its
    // flat side along the bottom.
    tln::ui::EmblemShape half = tln::ui::build_emblem_shape(2);
    // Points 0 to 28 follow the arc, so index 14 is the middle and must be the top. The flat side
    // has no points of its own: it is the closing edge from the last point back to the first.
    ASSERT_EQ(half.fills.size(), 1u);
    const auto& h = half.fills[0];
    ASSERT_EQ(h.size(), 29u);
    EXPECT_NEAR(h.front().x, -1, 1e-5f);
    EXPECT_NEAR(h.front().y, 1, 1e-5f);
    EXPECT_NEAR(h[14].x, 0, 1e-5f);
    EXPECT_NEAR(h[14].y, -1, 1e-5f);
    EXPECT_NEAR(h.back().x, 1, 1e-5f);
    EXPECT_NEAR(h.back().y, 1, 1e-5f);
}

TEST(EmblemShapes, PointCountsAndContoursAreTheTables)
{
    struct Case {
        int symbol;
        std::vector<size_t> fills;
        size_t strokes;
    };
    // Two counts stand for an outer contour and its hole. Symbol 24 alone has no fill and consists
    // of strokes, each a single line between two points.
    const Case cases[] = {
        {0, {48}, 0},  {1, {48, 40}, 0}, {2, {29}, 0},  {3, {22}, 0},  {4, {4}, 0},
        {5, {32}, 0},  {6, {4, 4}, 0},   {7, {3}, 0},   {12, {5}, 0},  {15, {10}, 0},
        {16, {8}, 0},  {17, {24}, 0},    {18, {12}, 0}, {20, {6}, 0},  {21, {7}, 0},
        {22, {62}, 0}, {23, {27}, 0},    {24, {}, 30},  {25, {6}, 0},  {26, {48}, 0},
        {27, {7}, 0},  {28, {32, 24}, 0}, {29, {32}, 0},
    };
    for (const Case& c : cases) {
        tln::ui::EmblemShape s = tln::ui::build_emblem_shape(c.symbol);
        // This must stop the test on a mismatch, since the loop below indexes the contours by the
        // expected count.
        ASSERT_EQ(s.fills.size(), c.fills.size()) << c.symbol;
        for (size_t i = 0; i < c.fills.size(); ++i) EXPECT_EQ(s.fills[i].size(), c.fills[i]) << c.symbol;
        EXPECT_EQ(s.strokes.size(), c.strokes) << c.symbol;
        for (const auto& line : s.strokes) EXPECT_EQ(line.size(), 2u);
    }
    // The Rounded square starts at (0.62, -1); the Quarter's arc ends at (1, 1).
    EXPECT_NEAR(tln::ui::build_emblem_shape(5).fills[0][0].x, 0.62f, 1e-5f);
    EXPECT_NEAR(tln::ui::build_emblem_shape(5).fills[0][0].y, -1, 1e-5f);
    EXPECT_NEAR(tln::ui::build_emblem_shape(3).fills[0].back().x, 1, 1e-5f);
    EXPECT_NEAR(tln::ui::build_emblem_shape(3).fills[0].back().y, 1, 1e-5f);
}

TEST_F(Emblems, SnowflakeStrokesGrowWithTheWeightAndIgnoreTheOutlineFlag)
{
    // r 100 and both scales 100: s = 100, so weight 7 strokes 13.3 pixels and
    // weight 0 strokes 3.5; the top arm's round cap reaches half of each
    // above the arm's end at 0.97 x 50 pixels.
    struct Case {
        uint8_t flags;
        float width;
    };
    // The order matters: weight 7 comes first and its vertices are kept in heavy, which the last
    // case, the same weight with the outline flag, is compared with.
    const Case cases[] = {{7 << 1, 13.3f}, {0, 3.5f}, {(7 << 1) | tln::emblem_flag_outline, 13.3f}};
    float top_at_zero = 0;
    std::vector<ImDrawVert> heavy;
    for (const Case& c : cases) {
        reset(ImDrawListFlags_None);
        draw(layer(24, 100, 100, 100, 100, 0, c.flags));
        ASSERT_TRUE(well_formed());
        drawtest::Box b = box(255);
        // For weight 7 the top is 300 - 48.5 - 6.65 = 244.85, and for weight 0 it is 300 - 48.5 -
        // 1.75 = 249.75.
        EXPECT_NEAR(b.min_y, centre.y - 48.5f - c.width / 2, 0.6f) << int(c.flags);
        if (c.flags == 0) top_at_zero = b.min_y;
        if (c.flags == (7 << 1)) heavy.assign(list->VtxBuffer.begin(), list->VtxBuffer.end());
        if (c.flags & tln::emblem_flag_outline) {
            ASSERT_EQ(vertices(), int(heavy.size()));
            for (int i = 0; i < vertices(); ++i) EXPECT_EQ(list->VtxBuffer[i].pos.x, heavy[size_t(i)].pos.x);
        }
    }
    // The list still holds the last case, which has weight 7. Taking the difference of the two
    // tops, 4.9 pixels, cancels whatever offset both share, so the tolerance can be much tighter
    // than above.
    EXPECT_NEAR(top_at_zero - box(255).min_y, (13.3f - 3.5f) / 2, 0.05f);
}

// [SECTION] Icon symbols

TEST_F(Emblems, IconSymbolsAreSqueezedMirroredTurnedAndPlacedAfterDrawing)
{
    struct Case {
        tln::EmblemLayer l;
        float m;
        // Where an icon vertex at (dx, dy) from the centre (at size 2 r m) goes.
        ImVec2 (*move)(float dx, float dy);
    };
    // The icon is drawn at the size of the longer side and then squeezed along the shorter one, so
    // m is the larger scale over 200: 1 for 200 x 100, 0.5 for 100 x 100. The expected vertices
    // come from drawing the icon directly and applying move to each of them.
    const Case cases[] = {
        {layer(57), 1, [](float dx, float dy) { return ImVec2(dx, dy); }},
        {layer(57, 100, 100, 200, 100), 1, [](float dx, float dy) { return ImVec2(dx, dy / 2); }},
        {layer(57, 100, 100, 100, 200, 0, tln::emblem_flag_mirrored), 1,
         [](float dx, float dy) { return ImVec2(-dx / 2, dy); }},
        {layer(57, 100, 100, 200, 200, 90), 1, [](float dx, float dy) { return ImVec2(-dy, dx); }},
        {layer(30, 150, 50, 100, 100), 0.5f,
         [](float dx, float dy) { return ImVec2(dx + 50, dy - 50); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.l.shape) * 1000 + c.l.turn);
        reset(ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines);
        draw(c.l);
        ASSERT_GT(vertices(), 0);
        std::vector<ImDrawVert> got(list->VtxBuffer.begin(), list->VtxBuffer.end());
        // The flags must match those of the first drawing, as anti-aliasing changes how many
        // vertices a shape has and the two lists are compared one by one.
        reset(ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines);
        const float size = 2 * r * c.m;
        TlnGui::IconStyle style;
        style.Color = 0xFFFFFFFF;
        // The product is formed before the shift, in whole numbers: 255 x 18726 >> 16 = 72.
        // Working it out in floats could round to a different byte and break the exact colour
        // comparison.
        style.Color2 = IM_COL32(0xFF * 18726 >> 16, 0xFF * 18726 >> 16, 0xFF * 18726 >> 16, 255);
        // Weight 0 gives 1.2 units on the icon's grid of 24, so 10 pixels at size 200 and 5 at
        // size 100. It never falls below one pixel.
        style.StrokeWidth = std::fmax(1.2f * size / 24, 1);
        style.Mode = TlnGui::IconModeFilled;
        // The icon numbers behind symbols 57 and 30, the two used by the cases. A change to the
        // symbol table has to be followed here.
        TlnGui::DrawIcon(list, c.l.shape == 57 ? 131 : 18, centre, style, size);
        ASSERT_EQ(vertices(), int(got.size()));
        for (int i = 0; i < vertices(); ++i) {
            const ImDrawVert& v = list->VtxBuffer[i];
            ImVec2 moved = c.move(v.pos.x - centre.x, v.pos.y - centre.y);
            ASSERT_NEAR(got[size_t(i)].pos.x, centre.x + moved.x, 2e-3f) << i;
            ASSERT_NEAR(got[size_t(i)].pos.y, centre.y + moved.y, 2e-3f) << i;
            ASSERT_EQ(got[size_t(i)].col, v.col) << i;
            ASSERT_EQ(got[size_t(i)].uv.x, v.uv.x) << i;
        }
    }
}

TEST_F(Emblems, IconSymbolsTakeTheirStyleFromTheLayer)
{
    // Outlined, weight 5, a dark red at half alpha: mode 0, the stroke from
    // the weight, the second colour about 0.286 of each channel.
    tln::EmblemLayer l = layer(41, 100, 100, 120, 60, 0, tln::emblem_flag_outline | (5 << 1),
                               0x2040C0, 128);
    draw(l);
    std::vector<ImDrawVert> got(list->VtxBuffer.begin(), list->VtxBuffer.end());
    reset(ImDrawListFlags_None);
    // The longer side is 120 of 200, hence 0.6 and a size of 120 pixels. The stroke below then
    // comes to (1.75 + 1.2) x 120 / 24 = 14.75 pixels.
    const float size = 2 * r * 0.6f;
    TlnGui::IconStyle style;
    style.Color = IM_COL32(0xC0, 0x40, 0x20, 128);
    style.Color2 = IM_COL32(0xC0 * 18726 >> 16, 0x40 * 18726 >> 16, 0x20 * 18726 >> 16, 128);
    style.StrokeWidth = std::fmax((5 * 0.35f + 1.2f) * size / 24, 1);
    style.Mode = TlnGui::IconModeOutline;
    TlnGui::DrawIcon(list, 7, centre, style, size);
    ASSERT_GT(vertices(), 0);
    ASSERT_EQ(vertices(), int(got.size()));
    // Count and colours are enough here, because the previous test already follows each vertex to
    // its place.
    for (int i = 0; i < vertices(); ++i) EXPECT_EQ(got[size_t(i)].col, list->VtxBuffer[i].col) << i;
    // Both scales 0: nothing.
    reset(ImDrawListFlags_None);
    draw(layer(41, 100, 100, 0, 0));
    EXPECT_EQ(vertices(), 0);
}

// [SECTION] Marks and bad records

TEST_F(Emblems, AMarkDrawsItsLayersInOrderClippedToItsRect)
{
    tln::ClanMark mark;
    tln::ui::draw_emblem(list, mark, ImVec2(0, 0), ImVec2(100, 100), 1);
    EXPECT_EQ(vertices(), 0);
    // The one entry is the fixture's own clip rectangle. An empty mark must leave the stack as it
    // found it, as must a drawn one below.
    EXPECT_EQ(list->_ClipRectStack.Size, 1);
    const int commands = list->CmdBuffer.Size;
    mark.layers = {layer(4, 100, 100, 200, 200, 0, 0, 0x0000FF), layer(0, 100, 100, 100, 100)};
    tln::ui::draw_emblem(list, mark, ImVec2(100, 50), ImVec2(300, 450), 1);
    EXPECT_TRUE(well_formed());
    EXPECT_EQ(list->_ClipRectStack.Size, 1);
    // Centred with a radius of half the shorter side, the red square first.
    drawtest::Box b = box(255);
    // The rect is 200 x 400 with its centre at (200, 250). Half the shorter side is 100, so the
    // square spans x 100 to 300 and y 150 to 350 and doesn't stretch to the rect's height.
    EXPECT_NEAR(b.min_x, 100, 0.6f);
    EXPECT_NEAR(b.max_x, 300, 0.6f);
    EXPECT_NEAR(b.min_y, 150, 0.6f);
    EXPECT_NEAR(b.max_y, 350, 0.6f);
    EXPECT_EQ(list->VtxBuffer[0].col & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(list->VtxBuffer[vertices() - 1].col & 0xFFFFFF, 0xFFFFFFu);
    bool clipped = false;
    // The search starts at the command that was last before drawing, because ImGui reuses a
    // command that is still empty when the clip rectangle changes.
    for (int i = commands - 1; i < list->CmdBuffer.Size; ++i) {
        const ImVec4& c = list->CmdBuffer[i].ClipRect;
        clipped |= c.x == 100 && c.y == 50 && c.z == 300 && c.w == 450 && list->CmdBuffer[i].ElemCount > 0;
    }
    EXPECT_TRUE(clipped);
}

TEST_F(Emblems, AMarkDrawnAgainCopiesWhatItDrewAndAChangeDrawsAnew)
{
    // What a mark adds to a list, from its first vertex: positions relative
    // to the rect, the rest as they are.
    struct Drawn {
        std::vector<ImDrawVert> vertices;
        std::vector<unsigned> indices;
    };
    // Subtracting the origin and the first vertex makes drawings comparable wherever they stand on
    // screen and in the list.
    const auto drawn_since = [&](int vertex, int index, ImVec2 origin) {
        Drawn d;
        for (int i = vertex; i < list->VtxBuffer.Size; ++i) {
            ImDrawVert v = list->VtxBuffer[i];
            v.pos.x -= origin.x;
            v.pos.y -= origin.y;
            d.vertices.push_back(v);
        }
        for (int i = index; i < list->IdxBuffer.Size; ++i)
            d.indices.push_back(unsigned(list->IdxBuffer[i]) - unsigned(vertex));
        return d;
    };
    // Drawn layer by layer, as the first drawing of a mark is.
    const auto fresh = [&](const tln::ClanMark& m, ImVec2 min, float opacity) {
        // This empties the list, so whatever is to be compared with a fresh drawing must be taken
        // out of it first.
        reset(ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines);
        list->PushClipRect(min, ImVec2(min.x + 64, min.y + 48), true);
        for (const tln::EmblemLayer& l : m.layers)
            tln::ui::draw_emblem_layer(list, l, ImVec2(min.x + 32, min.y + 24), 24, opacity);
        list->PopClipRect();
        return drawn_since(0, 0, min);
    };
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    tln::ClanMark mark;
    // The low bound of 16 on the opacity keeps each layer visible, even at half opacity. Turns
    // reach 765 degrees, past two full turns.
    for (int i = 0; i < 24; ++i)
        mark.layers.push_back(layer(uint8_t(byte(random) % 60), uint8_t(byte(random)), uint8_t(byte(random)),
                                    uint8_t(byte(random)), uint8_t(byte(random)), uint16_t(byte(random) * 3),
                                    uint8_t(byte(random) & 0x1F), uint32_t(byte(random) << 8 | byte(random)),
                                    uint8_t(byte(random) | 16)));
    tln::ClanMark recoloured = mark;
    // Flipping a bit, unlike setting a value, is certain to change the layer whatever the random
    // bytes were. One change is in the middle of the mark and the other in its last layer.
    recoloured.layers[5].red ^= 0x80;
    tln::ClanMark moved = mark;
    moved.layers[23].across ^= 0x10;
    struct Case {
        const char* what;
        const tln::ClanMark* first;
        float first_opacity;
        const tln::ClanMark* second;
        float second_opacity;
        ImVec2 second_at;
    };
    // Whole pixels away, and a fraction of one.
    const ImVec2 first_at(3.25f, 7.5f), same_fraction(401.25f, 150.5f), other_fraction(401.5f, 150.75f);
    const Case cases[] = {
        {"the same mark", &mark, 1, &mark, 1, same_fraction},
        {"the same mark off the first's fraction of a pixel", &mark, 1, &mark, 1, other_fraction},
        {"a layer recoloured", &mark, 1, &recoloured, 1, same_fraction},
        {"a layer moved", &mark, 1, &moved, 1, same_fraction},
        {"another opacity", &mark, 1, &mark, 0.5f, same_fraction},
    };
    for (const Case& c : cases) {
        const ImVec2 second_at = c.second_at;
        reset(ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines);
        tln::ui::draw_emblem(list, *c.first, first_at, ImVec2(first_at.x + 64, first_at.y + 48), c.first_opacity);
        const int vertex = list->VtxBuffer.Size, index = list->IdxBuffer.Size;
        tln::ui::draw_emblem(list, *c.second, second_at, ImVec2(second_at.x + 64, second_at.y + 48),
                             c.second_opacity);
        // The order is fixed: fresh() resets the list, so the second drawing is copied out before
        // it. The comparison shows that a repeated drawing equals one made layer by layer, not by
        // which route it was made.
        const Drawn again = drawn_since(vertex, index, second_at);
        const Drawn expected = fresh(*c.second, second_at, c.second_opacity);
        ASSERT_EQ(again.vertices.size(), expected.vertices.size()) << c.what;
        // Two empty drawings would also be equal, so this makes sure that something was compared.
        ASSERT_FALSE(again.vertices.empty()) << c.what;
        EXPECT_EQ(again.indices, expected.indices) << c.what;
        for (size_t i = 0; i < again.vertices.size(); ++i) {
            const ImDrawVert& a = again.vertices[i];
            const ImDrawVert& e = expected.vertices[i];
            ASSERT_NEAR(a.pos.x, e.pos.x, 1e-3f) << c.what << " vertex " << i;
            ASSERT_NEAR(a.pos.y, e.pos.y, 1e-3f) << c.what << " vertex " << i;
            ASSERT_EQ(a.uv.x, e.uv.x) << c.what;
            ASSERT_EQ(a.uv.y, e.uv.y) << c.what;
            ASSERT_EQ(a.col, e.col) << c.what << " vertex " << i;
        }
    }
}

TEST_F(Emblems, ZeroSizesAndEveryFlagLeaveNoVertexThatIsNotFinite)
{
    const uint8_t sizes[][2] = {{0, 0}, {0, 120}, {120, 0}, {1, 1}, {255, 255}, {0, 255}};
    // The range goes two past the last symbol, so the fallback to the circle meets the same sizes
    // and flags.
    for (int symbol = 0; symbol < 62; ++symbol)
        for (const auto& s : sizes)
            for (uint8_t flags : {uint8_t(0), uint8_t(0xFF), uint8_t(tln::emblem_flag_mirrored | 0x0E)}) {
                reset(ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines);
                // The centre at (0, 255) lies on the canvas's left edge and below its bottom at
                // 200, so most shapes reach outside it.
                draw(layer(uint8_t(symbol), 0, 255, s[0], s[1], 359, flags));
                ASSERT_TRUE(well_formed()) << symbol << " " << int(s[0]) << "x" << int(s[1]);
            }
    // Nothing to draw at.
    for (float bad_r : {0.0f, -5.0f, std::nanf(""), INFINITY}) {
        reset(ImDrawListFlags_None);
        tln::ui::draw_emblem_layer(list, layer(0), centre, bad_r, 1);
        EXPECT_EQ(vertices(), 0);
    }
    tln::ui::draw_emblem_layer(list, layer(0), ImVec2(NAN, 0), 10, 1);
    EXPECT_EQ(vertices(), 0);
    // Nothing is left to check afterwards: the call has to return without touching the missing
    // list.
    tln::ui::draw_emblem_layer(nullptr, layer(0), centre, 10, 1);
}

TEST_F(Emblems, LayersThatWouldOverflowSixteenBitIndicesAreLeftOutWithRoomKeptForThePage)
{
    // Twenty-four Snowflakes, the symbol that needs the most vertices at a
    // list row's size: a few such marks fill a 16-bit list.
    tln::ClanMark mark;
    mark.layers.assign(24, layer(24));
    reset(ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines);
    int whole = 0;
    // The list isn't reset between the marks, so their vertices pile up towards the 16-bit limit.
    for (int i = 0; i < 16; ++i) {
        const int before = vertices();
        tln::ui::draw_emblem(list, mark, ImVec2(10, 10), ImVec2(26, 26), 1);
        if (i == 0) whole = vertices() - before;
    }
    ASSERT_GT(whole, 0);
    // At least 8192 indices must stay free, so the next index has to be below 57344. Whatever the
    // page draws after the emblems still fits.
    EXPECT_LT(size_t(list->_VtxCurrentIdx) + 8192, size_t(65536));
    EXPECT_GE(vertices(), 2 * whole); // the first marks are drawn whole
    EXPECT_TRUE(well_formed());
}

TEST_F(Emblems, TwentyFourLayerRecordsAsTheServiceSendsThem)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> digit(0, 15);
    const char* hex = "0123456789abcdef";
    for (int round = 0; round < 40; ++round) {
        // 24 layers of any bytes, and a little more, in the service's form.
        std::string layers;
        // 600 digits and up to 39 more, so the text also ends in the middle of a byte or of a
        // layer. The surplus must be dropped, leaving 24 layers.
        for (int i = 0; i < 25 * 24 + round; ++i) layers += hex[digit(random)];
        const std::string text = "{\"background\": 3, \"frame\": 1, \"symbol\": 2, \"emblem\": \"" +
                                 layers + "\"}";
        eng::json::Value doc;
        ASSERT_TRUE(eng::json::parse(text, doc));
        tln::ClanMark mark = tln::ClanMark::from_json(doc);
        EXPECT_EQ(mark.layers.size(), 24u);
        tln::ClanMark direct;
        direct.layers_from_hex(layers);
        // Reading the record through the JSON document and reading the digits directly must give
        // the same layers.
        EXPECT_EQ(direct.layers, mark.layers);
        reset(ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines);
        tln::ui::draw_emblem(list, mark, ImVec2(10, 10), ImVec2(138, 138), 1);
        ASSERT_TRUE(well_formed()) << layers;
        EXPECT_EQ(list->_ClipRectStack.Size, 1);
    }
}

// [SECTION] The symbols on a real display

class EmblemsOnDisplay : public uitest::KitFrames {};

TEST_F(EmblemsOnDisplay, PictureOfTheSixtySymbols)
{
    const float cell = 140;
    auto cell_centre = [&](int i) {
        // Ten symbols to a row and six rows. The first centre is at (100, 80), and each next one
        // is 140 pixels further.
        return ImVec2(80 + cell * float(i % 10) + cell / 2 - 50, 30 + cell * float(i / 10) + cell / 2 - 20);
    };
    eng::Image picture;
    this->picture("ui_emblem_symbols.png", [&] {
        for (int i = 0; i < 60; ++i) {
            const ImVec2 c = cell_centre(i);
            ImDrawList* l = list();
            l->AddRectFilled(ImVec2(c.x - 60, c.y - 60), ImVec2(c.x + 60, c.y + 60), 0xFF403020);
            // A size of 180 on a radius of 60 makes the symbols reach 54 pixels from the centre,
            // which leaves a margin of background in each cell. The probes below scale by the same
            // 54.
            tln::ui::draw_emblem_layer(l, layer(uint8_t(i), 100, 100, 180, 180, 0, 2 << 1, 0x40D0F0), c,
                                       60, 1);
        }
    }, picture);
    // The holes show the cell's background; solid parts the layer's colour.
    struct Probe {
        int symbol;
        float u, v;
        uint32_t colour;
    };
    // Both colours have red in the lowest byte, and 0x403020 is the cell's background without its
    // alpha. For symbol 4, centred at (660, 80), the probe (0.5, -0.5) reads the pixel at (687,
    // 53).
    const Probe probes[] = {
        {0, 0, 0, 0x40D0F0},  {1, 0, 0, 0x403020}, {1, 0.72f, 0, 0x40D0F0},
        {6, 0, 0, 0x403020},  {6, 0.8f, 0.8f, 0x40D0F0}, {28, 0, 0, 0x403020},
        {28, 0.5f, 0, 0x40D0F0}, {4, 0.5f, -0.5f, 0x40D0F0}, {7, -0.8f, -0.8f, 0x403020},
    };
    for (const Probe& p : probes) {
        const ImVec2 c = cell_centre(p.symbol);
        EXPECT_TRUE(pixel_is(picture, c.x + 54 * p.u, c.y + 54 * p.v, p.colour)) << p.symbol;
    }
}

} // namespace
