// Soft shadows as ring meshes: the ring count by effects quality, the ring
// alphas along the blur's edge, the outline the rings follow, and the plain
// shapes a blur under half a pixel becomes.
#include "gui/draw/shadow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gui/tests/draw_list_fixture.h"
#include "gui/tests/effects_quality.h"

namespace {

using TlnGui::ShadowStyle;

class Shadow : public drawtest::DrawList {
protected:
    void TearDown() override
    {
        drawtest::restore_effects_quality();
        drawtest::DrawList::TearDown();
    }
    ImU32 alpha_of(int vertex) const { return list->VtxBuffer[vertex].col >> 24; }
};

ShadowStyle style(float blur, bool hollow, ImU32 colour = IM_COL32(0, 0, 0, 255))
{
    ShadowStyle s;
    s.Color = colour;
    s.Blur = blur;
    s.Hollow = hollow ? 1 : 0;
    return s;
}

TEST_F(Shadow, RingsFollowTheQualityAndTheBlursEdge)
{
    struct Case {
        int quality;
        bool hollow;
        int rings;
        ImU32 first_alpha;
    };
    // Solid: the first ring 10 px inside, alpha 255 x erfc(-sqrt 2) / 2 -> 249.
    // Hollow: the first ring on the outline, alpha 255 / 2 -> 128.
    const Case cases[] = {{0, false, 13, 249}, {1, false, 7, 249}, {2, false, 4, 249},
                          {0, true, 13, 128},  {1, true, 7, 128},  {2, true, 4, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << " hollow " << c.hollow);
        drawtest::set_effects_quality(c.quality);
        reset(ImDrawListFlags_None);
        TlnGui::DrawShadowRect(list, ImVec2(100, 100), ImVec2(200, 160), style(10, c.hollow), 0);
        ASSERT_TRUE(well_formed());
        ASSERT_EQ(vertices() % c.rings, 0);
        int per_ring = vertices() / c.rings;
        // Rounding 0 with blur 10: corners of radius at least 4.5 px.
        int n = TlnGui::EffectArcSegments(10, 1.5707963f, 1, 1, 128);
        EXPECT_EQ(per_ring, 4 * n + 8);
        EXPECT_EQ(alpha_of(0), c.first_alpha);
        EXPECT_EQ(alpha_of(vertices() - 1), 0u);
        for (int r = 1; r < c.rings; ++r) EXPECT_LE(alpha_of(r * per_ring), alpha_of((r - 1) * per_ring)) << r;
        int quads = per_ring * (c.rings - 1) * 6;
        EXPECT_EQ(indices(), quads + (c.hollow ? 0 : (per_ring - 2) * 3));
        drawtest::Box b = box();
        EXPECT_NEAR(b.min_x, 90, 1e-3); // the last ring blur pixels outside
        EXPECT_NEAR(b.max_y, 170, 1e-3);
        if (c.hollow) {
            drawtest::Box first = box(c.first_alpha);
            EXPECT_NEAR(first.min_x, 100, 1e-3); // the first ring on the outline
        }
    }
}

TEST_F(Shadow, ABlurUnderHalfAPixelIsThePlainShape)
{
    ShadowStyle s = style(0.4f, false, IM_COL32(10, 20, 30, 200));
    s.Spread = 5;
    s.Offset = ImVec2(3, -2);
    TlnGui::DrawShadowRect(list, ImVec2(10, 10), ImVec2(50, 30), s, 0);
    // One filled rectangle, its corners rounded by the spread.
    ASSERT_GT(vertices(), 0);
    for (const ImDrawVert& v : list->VtxBuffer) EXPECT_EQ(v.col, IM_COL32(10, 20, 30, 200));
    drawtest::Box b = box();
    EXPECT_EQ(b.min_x, 8.0f);
    EXPECT_EQ(b.min_y, 3.0f);
    EXPECT_EQ(b.max_x, 58.0f);
    EXPECT_EQ(b.max_y, 33.0f);
    reset(ImDrawListFlags_None);
    TlnGui::DrawShadowCircle(list, ImVec2(100, 100), s, 20);
    ASSERT_GT(vertices(), 0);
    b = box();
    EXPECT_NEAR(b.max_x, 128, 0.01f); // radius 20 + spread 5, moved by 3
    EXPECT_NEAR(b.min_y, 73, 0.01f);
}

TEST_F(Shadow, ACircleShadowWiderThanItsRadiusStartsAtTheCentre)
{
    TlnGui::DrawShadowCircle(list, ImVec2(100, 100), style(30, false), 10);
    ASSERT_TRUE(well_formed());
    // The first ring has radius 0: all its points on the centre.
    int n = TlnGui::EffectArcSegments(40, 6.2831853f, 24, 24, 128);
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(list->VtxBuffer[k].pos.x, 100, 1e-4);
        EXPECT_NEAR(list->VtxBuffer[k].pos.y, 100, 1e-4);
    }
    EXPECT_EQ(vertices(), 13 * n);
    EXPECT_NEAR(box().max_x, 140, 1e-3);
}

TEST_F(Shadow, TheInnerShadowLiesInsideAndFades)
{
    const ImU32 colour = IM_COL32(0, 0, 0, 200);
    TlnGui::DrawInnerShadow(list, ImVec2(0, 0), ImVec2(100, 50), colour, ImVec2(0, 1), 4, 10);
    ASSERT_TRUE(well_formed());
    drawtest::Box b = box();
    EXPECT_NEAR(b.min_x, 0, 1e-3);
    EXPECT_NEAR(b.max_x, 100, 1e-3);
    EXPECT_NEAR(b.min_y, 0, 1e-3);
    EXPECT_LE(b.max_y, 50.0f);
    EXPECT_EQ(alpha_of(0), 200u);          // the outermost ring, on the edge
    EXPECT_EQ(alpha_of(vertices() - 1), 0u); // 10 px inside
    struct Case {
        int quality;
        float size;
        bool draws;
    };
    for (Case c : {Case{2, 10, false}, Case{0, 0, false}, Case{0, -3, false}, Case{1, 10, true}}) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << " size " << c.size);
        drawtest::set_effects_quality(c.quality);
        reset(ImDrawListFlags_None);
        TlnGui::DrawInnerShadow(list, ImVec2(0, 0), ImVec2(100, 50), colour, ImVec2(0, 1), 4, c.size);
        EXPECT_EQ(vertices() > 0, c.draws);
    }
}

TEST_F(Shadow, OutlinesCollapseClampAndStartAtTheTopLeft)
{
    ImVector<ImVec2> out;
    TlnGui::BuildRoundedRectOutline(2, &out, ImVec2(0, 0), ImVec2(100, 40), 10, 0, 0);
    ASSERT_EQ(out.Size, 12);
    EXPECT_NEAR(out[0].x, 0, 1e-4); // the left end of the top-left arc
    EXPECT_NEAR(out[0].y, 10, 1e-4);
    EXPECT_NEAR(out[2].x, 10, 1e-4);
    EXPECT_NEAR(out[2].y, 0, 1e-4);
    EXPECT_NEAR(out[5].x, 100, 1e-4); // clockwise: the top-right next
    EXPECT_NEAR(out[5].y, 10, 1e-4);
    // Inverted: both sides meet at the mean; the radius clamps to 0.
    out.resize(0);
    TlnGui::BuildRoundedRectOutline(1, &out, ImVec2(50, 60), ImVec2(10, 20), 8, 0, 0);
    for (const ImVec2& p : out) {
        EXPECT_NEAR(p.x, 30, 1e-4);
        EXPECT_NEAR(p.y, 40, 1e-4);
    }
    // A minimum radius bends sharp corners, within half the shorter side.
    out.resize(0);
    TlnGui::BuildRoundedRectOutline(2, &out, ImVec2(0, 0), ImVec2(100, 12), 0, 0, 9);
    EXPECT_NEAR(out[0].y, 6, 1e-4);
}

TEST_F(Shadow, NothingIsDrawnWithoutAListOrAColour)
{
    TlnGui::DrawShadowRect(list, ImVec2(0, 0), ImVec2(10, 10), style(5, false, IM_COL32(0, 0, 0, 0)), 2);
    TlnGui::DrawShadowCircle(list, ImVec2(0, 0), style(5, false, IM_COL32(255, 0, 0, 0)), 2);
    TlnGui::DrawBoxShadow(list, ImVec2(0, 0), ImVec2(10, 10), 0x00FFFFFF, 2, 5);
    TlnGui::DrawInnerShadow(list, ImVec2(0, 0), ImVec2(10, 10), 0, ImVec2(0, 1), 2, 5);
    TlnGui::DrawShadowRect(list, ImVec2(drawtest::nan_f, 0), ImVec2(10, 10), style(5, false), 2);
    TlnGui::DrawShadowRect(nullptr, ImVec2(0, 0), ImVec2(10, 10), style(5, false), 2);
    TlnGui::DrawShadowCircle(nullptr, ImVec2(0, 0), style(5, false), 2);
    EXPECT_EQ(vertices(), 0);
    // The short form is a hollow shadow.
    TlnGui::DrawBoxShadow(list, ImVec2(0, 0), ImVec2(10, 10), 0xFF000000, 2, 5);
    EXPECT_EQ(alpha_of(0), 128u);
}

} // namespace
