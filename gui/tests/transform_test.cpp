// Transforms and vertex effects on what a draw list already holds: pushes
// and pops nest, fades and tints round each channel, the builders place the
// pivot where it was.
#include "gui/draw/transform.h"

#include <gtest/gtest.h>

#include "gui/tests/draw_list_fixture.h"

namespace {

using TlnGui::Transform2D;

class Effects : public drawtest::DrawList {
protected:
    // The matrix is held as columns: (a, b) is where the x axis goes, (c, d) where the y axis
    // goes, and (e, f) is added last. A scale by 2 that keeps (10, 10) needs a = d = 2 and e = f =
    // -10, so x = 11 gives 2 * 11 - 10 = 12.
    ImVec2 map(const Transform2D& t, ImVec2 p) { return {t.a * p.x + t.c * p.y + t.e, t.b * p.x + t.d * p.y + t.f}; }
    ImU32 alpha_of(int i) const { return list->VtxBuffer[i].col >> 24; }
};

TEST_F(Effects, TheBuildersKeepThePivotAndMapAsStated)
{
    // One t serves all the rows: the matrix a builder returns is copied into its Case before the
    // next builder is handed the same address.
    Transform2D t;
    struct Case {
        const char* what;
        Transform2D t;
        ImVec2 from, to;
    };
    // A positive angle turns +x towards +y: the offset (1, 0) from the pivot (5, 5) becomes (0,
    // 1), hence (6, 5) -> (5, 6). For the skew, tan(0.7853982) is 1, so a point 10 below the pivot
    // moves 10 along x.
    const float half_pi = 1.5707963f;
    const Case cases[] = {
        {"scale 2 about (10, 10)", *TlnGui::ScaleAboutTransform(&t, {2, 2}, {10, 10}), {11, 10}, {12, 10}},
        {"scale keeps the pivot", *TlnGui::ScaleAboutTransform(&t, {3, 0.5f}, {7, -4}), {7, -4}, {7, -4}},
        {"rotate a quarter about (5, 5)", *TlnGui::RotateAboutTransform(&t, {5, 5}, half_pi), {6, 5}, {5, 6}},
        {"rotate keeps the pivot", *TlnGui::RotateAboutTransform(&t, {5, 5}, 1.0f), {5, 5}, {5, 5}},
        {"skew 0 is the identity", *TlnGui::SkewAboutTransform(&t, {40, 30}, 0, 0), {13, -2}, {13, -2}},
        {"skew along x about y = 10", *TlnGui::SkewAboutTransform(&t, {0, 10}, 0.7853982f, 0), {0, 20}, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImVec2 p = map(c.t, c.from);
        EXPECT_NEAR(p.x, c.to.x, 1e-5);
        EXPECT_NEAR(p.y, c.to.y, 1e-5);
    }
}

TEST_F(Effects, APoppedTransformMovesOnlyWhatWasDrawnSinceItsPush)
{
    // An unrounded filled rectangle adds four vertices: top left, top right, bottom right, bottom
    // left. The three rectangles here therefore own vertices 0-3, 4-7 and 8-11, and vertex 9 is
    // the top right of the third.
    list->AddRectFilled(ImVec2(0, 0), ImVec2(4, 4), 0xFFFFFFFF);
    Transform2D t;
    TlnGui::PushTransform(*TlnGui::ScaleAboutTransform(&t, {2, 2}, {10, 10}), list);
    list->AddRectFilled(ImVec2(11, 10), ImVec2(12, 11), 0xFFFFFFFF);
    // A nested rotation applies first, then the outer scale.
    Transform2D r;
    TlnGui::PushTransform(*TlnGui::RotateAboutTransform(&r, {11, 10}, 1.5707963f), list);
    list->AddRectFilled(ImVec2(11, 10), ImVec2(12, 10.5f), 0xFFFFFFFF);
    // The inner pop must come first. Scaling before rotating would send (12, 10) to (14, 10) and
    // then to (11, 13), so vertex 9 tells the two orders apart.
    TlnGui::PopTransform();
    TlnGui::PopTransform();
    EXPECT_EQ(list->VtxBuffer[0].pos.x, 0.0f); // before the push: untouched
    EXPECT_EQ(list->VtxBuffer[2].pos.x, 4.0f);
    EXPECT_NEAR(list->VtxBuffer[4].pos.x, 12, 1e-5); // (11, 10) -> (12, 10)
    EXPECT_NEAR(list->VtxBuffer[4].pos.y, 10, 1e-5);
    // (12, 10) turns to (11, 11), then scales to (12, 12).
    EXPECT_NEAR(list->VtxBuffer[9].pos.x, 12, 1e-4);
    EXPECT_NEAR(list->VtxBuffer[9].pos.y, 12, 1e-4);
    // A push left open over the list's reset: the pop finds fewer vertices
    // than at the push and moves none.
    TlnGui::PushTransform(t, list);
    // Twelve vertices stood at the push and four are left at the pop, so the recorded start lies
    // past the end.
    reset(ImDrawListFlags_None);
    list->AddRectFilled(ImVec2(1, 1), ImVec2(2, 2), 0xFFFFFFFF);
    TlnGui::PopTransform();
    EXPECT_EQ(list->VtxBuffer[0].pos.x, 1.0f);
    int indices_before = indices();
    TlnGui::PopTransform(); // empty stack
    TlnGui::PopOpacity();
    EXPECT_EQ(indices(), indices_before);
}

TEST_F(Effects, OpacityScalesAlphaAndLeavesTheColour)
{
    struct Case {
        float opacity;
        ImU32 alpha;
    };
    // Opacity is held to 0..1 and the product is rounded, not truncated: 0.5 * 255 = 127.5 gives
    // 128, and 0.1 * 255 = 25.5 gives 26.
    const Case cases[] = {{0.5f, 128}, {1.0f, 255}, {2.0f, 255}, {0.0f, 0}, {-1.0f, 0}, {0.1f, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        reset(ImDrawListFlags_None);
        TlnGui::PushOpacity(list, c.opacity);
        // The rectangle is drawn opaque because the library skips a fill whose alpha is 0; the
        // fade comes at the pop, so even opacity 0 leaves four vertices to check.
        list->AddRectFilled(ImVec2(0, 0), ImVec2(4, 4), IM_COL32(10, 20, 30, 255));
        TlnGui::PopOpacity();
        ASSERT_EQ(vertices(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(alpha_of(i), c.alpha);
            // Red is the lowest byte, so 10, 20, 30 packs as 0x1E140A.
            EXPECT_EQ(list->VtxBuffer[i].col & 0xFFFFFF, 0x1E140Au);
        }
    }
    // A pop of the other kind still takes the entry, without its effect.
    reset(ImDrawListFlags_None);
    TlnGui::PushOpacity(list, 0.5f);
    list->AddRectFilled(ImVec2(0, 0), ImVec2(4, 4), 0xFFFFFFFF);
    // Both kinds of push share one stack. This pop uses up the opacity entry, so the PopOpacity
    // after it finds nothing and alpha stays 255.
    TlnGui::PopTransform();
    TlnGui::PopOpacity();
    EXPECT_EQ(alpha_of(0), 255u);
}

TEST_F(Effects, FadesAndTintsRoundEachChannel)
{
    struct Case {
        const char* what;
        bool tint;
        float factor;
        ImU32 tint_colour;
        ImU32 expected;
    };
    const ImU32 colour = IM_COL32(200, 100, 50, 255);
    // A tint multiplies channel by channel over 255: 200 * 128 / 255 = 100.4 gives 100, and alpha
    // 255 gives 128. A fade touches alpha alone.
    const Case cases[] = {
        {"tint white changes nothing", true, 0, 0xFFFFFFFF, colour},
        {"tint 0 clears every channel", true, 0, 0, 0},
        {"tint half", true, 0, IM_COL32(128, 128, 128, 128), IM_COL32(100, 50, 25, 128)},
        {"fade 0.5", false, 0.5f, 0, IM_COL32(200, 100, 50, 128)},
        {"fade above 1 is 1", false, 3.0f, 0, colour},
        {"fade below 0 is 0", false, -2.0f, 0, IM_COL32(200, 100, 50, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset(ImDrawListFlags_None);
        // This rectangle fills vertices 0-3, so a start of 4 must spare it.
        list->AddRectFilled(ImVec2(0, 0), ImVec2(4, 4), 0xFF000000);
        list->AddRectFilled(ImVec2(0, 0), ImVec2(4, 4), colour);
        if (c.tint)
            TlnGui::TintVertices(list, 4, c.tint_colour);
        else
            TlnGui::FadeVertices(list, 4, c.factor);
        EXPECT_EQ(list->VtxBuffer[0].col, 0xFF000000u); // before the start index
        EXPECT_EQ(list->VtxBuffer[4].col, c.expected);
        EXPECT_EQ(list->VtxBuffer[7].col, c.expected);
    }
    // Starts outside the buffer, or no list, do nothing.
    TlnGui::FadeVertices(list, 8, 0.0f);
    // With eight vertices in the list, 8 is the first start past the end. A fade to 0 that reached
    // vertex 0 would clear its alpha.
    TlnGui::FadeVertices(list, -1, 0.0f);
    TlnGui::TintVertices(nullptr, 0, 0);
    Transform2D t;
    // A scale by 0 about the origin would collapse any vertex it touched to (0, 0), which vertex 6
    // at x = 4 would show.
    TlnGui::TransformVertices(list, 99, *TlnGui::ScaleAboutTransform(&t, {0, 0}, {0, 0}));
    EXPECT_EQ(list->VtxBuffer[0].col, 0xFF000000u);
    EXPECT_EQ(list->VtxBuffer[6].pos.x, 4.0f);
}

} // namespace
