// Clip layers read back from the draw list: what lies inside stays as it
// was, what lies outside goes, what crosses the edge is cut to the outline
// and fades out over one fringe; pushes and pops nest and unmatched pops do
// nothing.
#include "gui/draw/layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <tuple>
#include <vector>

#include "gui/tests/draw_list_fixture.h"

namespace {

class Layers : public drawtest::DrawList {
protected:
    void TearDown() override
    {
        while (TlnGui::PopLayer() > 0) {
        }
        drawtest::DrawList::TearDown();
    }
    // Inside or on the rounded rectangle (x0, y0)-(x1, y1) of radius r.
    static bool in_rounded(ImVec2 p, float x0, float y0, float x1, float y1, float r, float slack = 1e-3f)
    {
        float cx = std::fmin(std::fmax(p.x, x0 + r), x1 - r);
        float cy = std::fmin(std::fmax(p.y, y0 + r), y1 - r);
        float dx = p.x - cx, dy = p.y - cy;
        return std::sqrt(dx * dx + dy * dy) <= r + slack;
    }
};

TEST_F(Layers, WhatLiesInsideTheInsetStaysAsItWas)
{
    reset(ImDrawListFlags_AntiAliasedFill);
    list->AddRectFilled(ImVec2(0, 0), ImVec2(5, 5), 0xFF0000FF); // before the push
    TlnGui::PushLayerRoundedRect(ImVec2(10, 10), ImVec2(110, 70), list, 12);
    list->AddRectFilled(ImVec2(30, 20), ImVec2(90, 60), 0xFFFFFFFF);
    std::vector<ImDrawVert> vtx(list->VtxBuffer.begin(), list->VtxBuffer.end());
    std::vector<ImDrawIdx> idx(list->IdxBuffer.begin(), list->IdxBuffer.end());
    EXPECT_EQ(TlnGui::PopLayer(), 0);
    ASSERT_TRUE(well_formed());
    ASSERT_EQ(vertices(), int(vtx.size()));
    ASSERT_EQ(indices(), int(idx.size()));
    for (size_t i = 0; i < vtx.size(); ++i) {
        EXPECT_EQ(list->VtxBuffer[int(i)].pos.x, vtx[i].pos.x);
        EXPECT_EQ(list->VtxBuffer[int(i)].col, vtx[i].col);
    }
    for (size_t i = 0; i < idx.size(); ++i) EXPECT_EQ(list->IdxBuffer[int(i)], idx[i]);
}

TEST_F(Layers, WhatLiesOutsideGoes)
{
    reset(ImDrawListFlags_None);
    list->AddRectFilled(ImVec2(0, 0), ImVec2(5, 5), 0xFF0000FF);
    TlnGui::PushLayerCircle(ImVec2(100, 100), list, 20);
    list->AddTriangleFilled(ImVec2(200, 200), ImVec2(220, 200), ImVec2(210, 220), 0xFFFFFFFF);
    unsigned before = list->CmdBuffer.back().ElemCount;
    TlnGui::PopLayer();
    ASSERT_TRUE(well_formed());
    EXPECT_EQ(list->CmdBuffer.back().ElemCount, before - 3);
    EXPECT_EQ(indices(), 6); // the rectangle drawn before the push
}

TEST_F(Layers, ACutFadesOverOneFringeOrKeepsItsAlphaWithout)
{
    struct Case {
        bool aa;
        int min_alpha;
    };
    for (Case c : {Case{true, 0}, Case{false, 255}}) {
        SCOPED_TRACE(c.aa);
        reset(c.aa ? ImDrawListFlags_AntiAliasedFill : ImDrawListFlags_None);
        TlnGui::PushLayerRoundedRect(ImVec2(10, 10), ImVec2(110, 70), list, 12);
        list->AddRectFilled(ImVec2(0, 0), ImVec2(200, 100), 0xFFFFFFFF);
        TlnGui::PopLayer();
        ASSERT_TRUE(well_formed());
        int lowest = 255, highest = 0;
        drawtest::Box b;
        for (ImDrawIdx i : list->IdxBuffer) {
            const ImDrawVert& v = list->VtxBuffer[i];
            b.add(v.pos);
            EXPECT_TRUE(in_rounded(v.pos, 10, 10, 110, 70, 12, 0.01f)) << v.pos.x << ", " << v.pos.y;
            int a = int(v.col >> 24);
            lowest = std::min(lowest, a);
            highest = std::max(highest, a);
            // Opaque only at least a fringe inside the outline.
            if (c.aa && a == 255) {
                EXPECT_TRUE(in_rounded(v.pos, 11, 11, 109, 69, 11, 0.05f));
            }
            if (c.aa && a == 0) {
                EXPECT_FALSE(in_rounded(v.pos, 10.5f, 10.5f, 109.5f, 69.5f, 11.5f, 0.0f));
            }
        }
        EXPECT_EQ(lowest, c.min_alpha);
        EXPECT_EQ(highest, 255);
        // Covered up to the outline.
        EXPECT_NEAR(b.min_y, 10, 1e-3);
        EXPECT_NEAR(b.max_x, 110, 1e-3);
    }
}

TEST_F(Layers, OutlinesAreCleanedAndTakenClockwise)
{
    // A triangle given counter-clockwise with its first point repeated
    // clips like the same triangle given clockwise.
    const ImVec2 cw[] = {{20, 20}, {120, 20}, {70, 90}};
    const ImVec2 ccw[] = {{20, 20}, {70, 90}, {120, 20}, {20, 20}};
    // The same pieces, though the clip may start each at another corner.
    auto pieces = [&] {
        std::vector<std::tuple<int, int, unsigned>> v;
        for (ImDrawIdx i : list->IdxBuffer) {
            const ImDrawVert& d = list->VtxBuffer[i];
            v.emplace_back(int(std::lround(d.pos.x * 100)), int(std::lround(d.pos.y * 100)), d.col >> 24);
        }
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return v;
    };
    std::vector<std::tuple<int, int, unsigned>> expected;
    for (int pass = 0; pass < 2; ++pass) {
        reset(ImDrawListFlags_AntiAliasedFill);
        if (pass == 0)
            TlnGui::PushLayerPolygon(cw, 3, list);
        else
            TlnGui::PushLayerPolygon(ccw, 4, list);
        list->AddRectFilled(ImVec2(0, 0), ImVec2(200, 200), 0xFFFFFFFF);
        TlnGui::PopLayer();
        ASSERT_TRUE(well_formed());
        drawtest::Box b = indexed_box();
        EXPECT_NEAR(b.min_x, 20, 1e-3);
        EXPECT_NEAR(b.max_x, 120, 1e-3);
        EXPECT_NEAR(b.max_y, 90, 1e-3);
        if (pass == 0)
            expected = pieces();
        else
            EXPECT_EQ(pieces(), expected);
    }
}

TEST_F(Layers, LayersWithoutAnOutlineClipNothing)
{
    const ImVec2 two[] = {{0, 0}, {50, 50}};
    const ImVec2 line_back[] = {{0, 0}, {50, 50}, {0, 0}};
    const ImVec2 not_finite[] = {{drawtest::nan_f, 0}, {1, drawtest::inf_f}, {2, 2}};
    struct Case {
        const char* what;
        const ImVec2* points;
        int count;
    };
    const Case cases[] = {{"two points", two, 2},          {"out and back", line_back, 3},
                          {"no points", nullptr, 5},       {"negative count", two, -1},
                          {"non-finite points", not_finite, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset(ImDrawListFlags_AntiAliasedFill);
        TlnGui::PushLayerPolygon(c.points, c.count, list);
        list->AddRectFilled(ImVec2(100, 100), ImVec2(140, 140), 0xFFFFFFFF);
        TlnGui::PopLayer();
        EXPECT_EQ(vertices(), 4);
        EXPECT_EQ(indices(), 6);
    }
    // A circle of no radius collapses to its centre.
    reset(ImDrawListFlags_AntiAliasedFill);
    TlnGui::PushLayerCircle(ImVec2(10, 10), list, drawtest::nan_f);
    list->AddRectFilled(ImVec2(100, 100), ImVec2(140, 140), 0xFFFFFFFF);
    TlnGui::PopLayer();
    EXPECT_EQ(indices(), 6);
}

TEST_F(Layers, PushesNestAndUnmatchedPopsDoNothing)
{
    EXPECT_EQ(TlnGui::PopLayer(), 0); // empty stack
    reset(ImDrawListFlags_None);
    TlnGui::PushLayerRoundedRect(ImVec2(0, 0), ImVec2(100, 100), list, 0);
    TlnGui::PushLayerCircle(ImVec2(100, 50), list, 30);
    list->AddRectFilled(ImVec2(-50, -50), ImVec2(250, 250), 0xFFFFFFFF);
    EXPECT_EQ(TlnGui::PopLayer(), 1);
    EXPECT_EQ(TlnGui::PopLayer(), 0);
    EXPECT_EQ(TlnGui::PopLayer(), 0);
    ASSERT_TRUE(well_formed());
    // What is left: the half disc left of x = 100 (a polygon of 25 sides).
    drawtest::Box b = indexed_box();
    EXPECT_NEAR(b.min_x, 70, 0.3f);
    EXPECT_NEAR(b.max_x, 100, 1e-3);
    EXPECT_NEAR(b.min_y, 20, 0.3f);
    EXPECT_NEAR(b.max_y, 80, 0.3f);
    // A push left open over the list's reset for a new frame: its pop finds
    // nothing new and only goes.
    reset(ImDrawListFlags_None);
    list->AddRectFilled(ImVec2(0, 0), ImVec2(400, 400), 0xFFFFFFFF);
    TlnGui::PushLayerCircle(ImVec2(10, 10), list, 5);
    reset(ImDrawListFlags_None);
    list->AddRectFilled(ImVec2(0, 0), ImVec2(40, 40), 0xFFFFFFFF);
    EXPECT_EQ(TlnGui::PopLayer(), 0);
    EXPECT_EQ(indices(), 6);
    EXPECT_NEAR(indexed_box().max_x, 40, 1e-4);
    // Nothing drawn between push and pop: only the layer goes.
    int before = indices();
    TlnGui::PushLayerCircle(ImVec2(10, 10), list, 5);
    EXPECT_EQ(TlnGui::PopLayer(), 0);
    EXPECT_EQ(indices(), before);
}

TEST_F(Layers, DrawingAcrossCommandsIsClippedInEach)
{
    reset(ImDrawListFlags_None);
    TlnGui::PushLayerRoundedRect(ImVec2(0, 0), ImVec2(100, 100), list, 0);
    list->AddRectFilled(ImVec2(-10, 40), ImVec2(50, 60), 0xFFFFFFFF);
    list->PushClipRect(ImVec2(0, 0), ImVec2(400, 400));
    list->AddRectFilled(ImVec2(50, 40), ImVec2(300, 60), 0xFF00FF00);
    list->PopClipRect();
    int commands = list->CmdBuffer.Size;
    ASSERT_GE(commands, 2);
    TlnGui::PopLayer();
    ASSERT_TRUE(well_formed());
    EXPECT_EQ(list->CmdBuffer.Size, commands);
    EXPECT_NEAR(indexed_box().min_x, 0, 1e-3);
    EXPECT_NEAR(indexed_box().max_x, 100, 1e-3);
}

} // namespace
