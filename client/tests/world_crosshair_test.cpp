// The crosshair drawer read back from a draw list: arm rectangles by scale,
// gap factor and spread, the dark edge, the ring's segments, the dot, the T
// shape, and records with sizes that are not finite or absurd.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>
#include <vector>

#include "client/settings/settings.h"
#include "client/world/hud/crosshair.h"

namespace {

using tln::Crosshair;

// Equality is exact, floats included. That works because the drawer puts its rectangles on whole
// pixels; a fractional corner would fail the comparison.
struct Rect {
    float x0, y0, x1, y1;
    uint32_t colour;
    bool operator==(const Rect&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Rect. Colours print in hex, to be compared with the packed constants.
void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.x0 << ", " << r.y0 << ")-(" << r.x1 << ", " << r.y1 << ") #" << std::hex << r.colour;
}

// Keeps one ImGui frame open for the whole test, with no window or renderer. The list belongs to
// the context and is valid only within that frame; it grows across the cases of a test, so each
// case notes the size before drawing and reads from there.
struct CrosshairDraw : testing::Test {
    ImGuiContext* context = ImGui::CreateContext();
    ImDrawList* list = nullptr;

    void SetUp() override
    {
        ImGuiIO& io = ImGui::GetIO();
        // No settings file is read or written by the tests.
        io.IniFilename = nullptr;
        // Tells ImGui that the backend handles font textures itself; otherwise NewFrame would
        // insist on an atlas built beforehand.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.DisplaySize = {800, 600};
        io.DeltaTime = 1.0f / 60.0f;
        io.Fonts->AddFontDefault();
        ImGui::NewFrame();
        list = ImGui::GetBackgroundDrawList();
        // Plain strokes: a closed ring is then four vertices per segment.
        list->Flags = ImDrawListFlags_None;
    }
    void TearDown() override
    {
        // The frame opened in SetUp is closed before its context goes, and the list goes with the
        // context.
        ImGui::EndFrame();
        ImGui::DestroyContext(context);
    }

    // A plain cross with every extra off, which tests then switch on one at a time. Red, green and
    // blue differ, so a swapped channel would show: 10, 20, 30 at full alpha pack to 0xFF1E140A.
    static Crosshair arms_only(float thickness, float length, float gap)
    {
        Crosshair c;
        c.lines = true;
        c.top_line = true;
        c.thickness = thickness;
        c.length = length;
        c.gap = gap;
        c.dot = false;
        c.ring = false;
        c.outline = false;
        c.follow_spread = false;
        c.red = 10;
        c.green = 20;
        c.blue = 30;
        c.alpha = 255;
        return c;
    }

    // Every four vertices of the list as one axis-aligned rectangle.
    std::vector<Rect> rects(int from) const
    {
        std::vector<Rect> out;
        for (int i = from; i + 3 < list->VtxBuffer.Size; i += 4) {
            const ImDrawVert& a = list->VtxBuffer[i];
            const ImDrawVert& b = list->VtxBuffer[i + 2];
            out.push_back({a.pos.x, a.pos.y, b.pos.x, b.pos.y, a.col});
        }
        return out;
    }
};

TEST_F(CrosshairDraw, ArmsByScaleGapFactorAndSpread)
{
    const uint32_t colour = 0xFF1E140A;
    struct Case {
        const char* name;
        float scale, spread, gap_factor;
        bool follow;
        std::vector<Rect> arms; // right, left, bottom, top
    };
    // The centre (400.3, 299.6) snaps to (400, 300). At scale 1 the right arm then runs from 400 +
    // 3 to 409 and is 2 thick, 299 to 301. At scale 1.5 the gap of 4.5 rounds to 5 and the length
    // is 9, giving 405 to 414. The gap factor widens only the left and right arms, while a
    // followed spread adds to all four: 3 + 4 = 7.
    const Case cases[] = {
        {"scale 1", 1, 0, 1, false,
         {{403, 299, 409, 301, colour},
          {391, 299, 397, 301, colour},
          {399, 303, 401, 309, colour},
          {399, 291, 401, 297, colour}}},
        {"scale 1.5", 1.5f, 0, 1, false,
         {{405, 299, 414, 302, colour},
          {386, 299, 395, 302, colour},
          {399, 305, 402, 314, colour},
          {399, 286, 402, 295, colour}}},
        {"gap factor 2", 1, 0, 2, false,
         {{406, 299, 412, 301, colour},
          {388, 299, 394, 301, colour},
          {399, 303, 401, 309, colour},
          {399, 291, 401, 297, colour}}},
        {"spread 4, not followed", 1, 4, 1, false,
         {{403, 299, 409, 301, colour},
          {391, 299, 397, 301, colour},
          {399, 303, 401, 309, colour},
          {399, 291, 401, 297, colour}}},
        {"spread 4, followed", 1, 4, 1, true,
         {{407, 299, 413, 301, colour},
          {387, 299, 393, 301, colour},
          {399, 307, 401, 313, colour},
          {399, 287, 401, 293, colour}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Crosshair c = arms_only(2, 6, 3);
        c.follow_spread = k.follow;
        const int before = list->VtxBuffer.Size;
        tln::ui::draw_crosshair(list, 400.3f, 299.6f, c, k.scale, k.spread, k.gap_factor);
        EXPECT_EQ(rects(before), k.arms);
    }
}

TEST_F(CrosshairDraw, ThreeArmsThinLinesAndDarkEdgeFirst)
{
    Crosshair c = arms_only(0.2f, 6, 3);
    c.top_line = false;
    c.outline = true;
    c.alpha = 128;
    const int before = list->VtxBuffer.Size;
    tln::ui::draw_crosshair(list, 400, 300, c, 1, 0, 1);
    const std::vector<Rect> got = rects(before);
    ASSERT_EQ(got.size(), 6u); // three edges, then three arms: no top arm
    // The edge's alpha is two thirds of 128, cut to 85, over black; the arms keep the full 128,
    // which is 0x80.
    const uint32_t edge = 85u << 24, colour = 0x801E140A;
    // A thickness of 0.2 still gives one pixel (half 0).
    EXPECT_EQ(got[3], (Rect{403, 300, 409, 301, colour}));
    EXPECT_EQ(got[4], (Rect{391, 300, 397, 301, colour}));
    EXPECT_EQ(got[5], (Rect{400, 303, 401, 309, colour}));
    // Each edge is its arm grown by one pixel on every side: 403 to 409 becomes 402 to 410. Edges
    // come first in the list so that the arms are painted over them.
    EXPECT_EQ(got[0], (Rect{402, 299, 410, 302, edge}));
    EXPECT_EQ(got[2], (Rect{399, 302, 402, 310, edge}));
    // A top arm would start at 300 - 3 - 6 = 291, so this bound also catches one drawn by mistake.
    for (const Rect& r : got)
        EXPECT_GE(r.y0, 299); // nothing above the centre but the edge
}

TEST_F(CrosshairDraw, EdgeColourIsBlackAtTwoThirdsOfTheAlpha)
{
    // Alpha is clamped to 0..255 before the two thirds are taken: 999 counts as 255 and gives 170,
    // and -4 gives 0.
    const struct {
        int alpha;
        uint32_t edge;
    } cases[] = {{128, 85u << 24}, {255, 170u << 24}, {0, 0}, {999, 170u << 24}, {-4, 0}};
    for (const auto& k : cases) {
        Crosshair c;
        c.alpha = k.alpha;
        EXPECT_EQ(tln::ui::crosshair_edge_colour(c), k.edge) << k.alpha;
    }
    Crosshair c;
    c.red = 300;
    c.green = -1;
    c.blue = 90;
    c.alpha = 230;
    // Each channel is clamped by itself: 300 becomes FF and -1 becomes 00, while 90 and 230 stay
    // as 5A and E6.
    EXPECT_EQ(tln::ui::crosshair_colour(c), 0xE65A00FFu);
}

TEST_F(CrosshairDraw, RingSegmentsAndRadius)
{
    // The gap of 3 is added to the ring's radius, so 10 is drawn at 13. The segment count grows
    // with the radius but stays within 24 and 96, which the smallest rings and the one of radius
    // 100 reach.
    const struct {
        float ring_radius;
        int segments;
        float radius;
    } cases[] = {{10, 27, 13}, {97, 96, 100}, {0, 24, 3}, {1, 24, 4}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.ring_radius);
        Crosshair c = arms_only(2, 6, 3);
        c.lines = false;
        c.ring = true;
        c.ring_radius = k.ring_radius;
        const int before = list->VtxBuffer.Size;
        tln::ui::draw_crosshair(list, 400, 300, c, 1, 0, 1);
        const int n = list->VtxBuffer.Size - before;
        EXPECT_EQ(n, 4 * k.segments);
        float nearest = 1e9f, farthest = 0;
        for (int i = before; i < list->VtxBuffer.Size; ++i) {
            const ImVec2 p = list->VtxBuffer[i].pos;
            const float d = std::hypot(p.x - 400, p.y - 300);
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
        // The stroke of thickness 2 straddles the radius, less the GUI's
        // half pixel for strokes.
        EXPECT_NEAR(nearest, k.radius - 1.5f, 0.1f);
        EXPECT_NEAR(farthest, k.radius + 0.5f, 0.1f);
    }
}

TEST_F(CrosshairDraw, DotWithEdgeAfterArms)
{
    Crosshair c = arms_only(2, 6, 3);
    c.dot = true;
    c.dot_size = 2.5f;
    c.outline = true;
    const int before = list->VtxBuffer.Size;
    // Drawn at scale 2, so the dot's radius is 2.5 x 2 = 5. The edge adds one pixel that does not
    // scale, giving 6.
    tln::ui::draw_crosshair(list, 400, 300, c, 2, 0, 1);
    // Eight rectangles, then the edge disc and the dot of 20 points each.
    const int after_arms = before + 8 * 4;
    ASSERT_EQ(list->VtxBuffer.Size, after_arms + 2 * 20);
    float edge_r = 0, dot_r = 0;
    for (int i = 0; i < 20; ++i) {
        const ImVec2 e = list->VtxBuffer[after_arms + i].pos, d = list->VtxBuffer[after_arms + 20 + i].pos;
        edge_r = std::max(edge_r, std::hypot(e.x - 400, e.y - 300));
        dot_r = std::max(dot_r, std::hypot(d.x - 400, d.y - 300));
    }
    EXPECT_NEAR(edge_r, 6, 0.01f);
    EXPECT_NEAR(dot_r, 5, 0.01f);
    EXPECT_EQ(list->VtxBuffer[after_arms].col, 170u << 24);
    EXPECT_EQ(list->VtxBuffer[after_arms + 20].col, 0xFF1E140Au);
}

TEST_F(CrosshairDraw, UnsoundSizesStayBoundedAndFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Every size is NaN, infinite, huge or negative, with all parts switched on, so each of them
    // has to pass through the drawer's limits.
    Crosshair c = arms_only(nan, 1e30f, -5);
    c.ring = true;
    c.ring_radius = inf;
    c.dot = true;
    c.dot_size = nan;
    c.outline = true;
    c.follow_spread = true;
    const int before = list->VtxBuffer.Size;
    tln::ui::draw_crosshair(list, 400, 300, c, nan, inf, -inf);
    const int n = list->VtxBuffer.Size - before;
    EXPECT_GT(n, 0);
    // The most the parts can take: eight rectangles, two rings of 96 segments for the edge and the
    // colour, and two discs of 20 points, 32 + 768 + 40 = 840 vertices.
    EXPECT_LE(n, 8 * 4 + 2 * 4 * 96 + 2 * 20);
    for (int i = before; i < list->VtxBuffer.Size; ++i) {
        EXPECT_TRUE(std::isfinite(list->VtxBuffer[i].pos.x));
        EXPECT_TRUE(std::isfinite(list->VtxBuffer[i].pos.y));
    }
    // A centre that is not finite draws nothing.
    const int mid = list->VtxBuffer.Size;
    tln::ui::draw_crosshair(list, nan, 300, arms_only(2, 6, 3), 1, 0, 1);
    EXPECT_EQ(list->VtxBuffer.Size, mid);
    // A null list has nothing to inspect; the call passes by returning.
    tln::ui::draw_crosshair(nullptr, 400, 300, arms_only(2, 6, 3), 1, 0, 1);
}

} // namespace
