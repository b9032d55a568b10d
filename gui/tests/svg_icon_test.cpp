// SVG documents and path data registered as icons: they draw through the
// icon canvas in the icon's colours and width, fitted into the grid, and
// every text that cannot give a shape is refused.
#include <gtest/gtest.h>

#include <vector>

#include "gui/draw/icons/cache.h"
#include "gui/draw/icons/icons.h"
#include "gui/draw/icons/registry.h"
#include "gui/draw/icons/svg_icon.h"
#include "gui/tests/draw_list_fixture.h"

namespace {

// Registers icons from bare path data and from whole SVG text, draws them through DrawIcon and
// inspects the vertices left in the draw list. The registry outlives a single test, so the fixture
// shuts it down before and after each one; the exact ids and the exact icon count expected below
// depend on that. This callback draws by hand the same line that the first test writes as path
// data, which makes it the yardstick for the SVG route.
void minus_line(const TlnGui::IconCanvas& canvas, void*)
{
    canvas.Line(4.6f, 12.0f, 19.4f, 12.0f);
}

class SvgIcon : public drawtest::DrawList {
protected:
    void SetUp() override
    {
        drawtest::DrawList::SetUp();
        TlnGui::ShutdownIconRegistry();
        reset(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill);
    }
    void TearDown() override
    {
        TlnGui::ShutdownIconRegistry();
        drawtest::DrawList::TearDown();
    }
    // The reset comes first so that the result holds one icon's vertices only. They are returned
    // as a copy because the next call empties the list, and the line test compares two results
    // side by side.
    std::vector<ImDrawVert> draw(int id, const TlnGui::IconStyle& style, float size = 48.0f)
    {
        reset(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill);
        TlnGui::DrawIcon(list, id, ImVec2(100, 100), style, size);
        return std::vector<ImDrawVert>(list->VtxBuffer.begin(), list->VtxBuffer.end());
    }
};

TEST_F(SvgIcon, PathDataStrokesLikeTheCanvasOwnLine)
{
    const int svg = TlnGui::AddSvgIcon("svg line", "  M4.6 12H19.4");
    const int drawn = TlnGui::RegisterIcon("canvas line", minus_line, nullptr);
    // In an empty registry added ids start at 1024, and SVG icons and callback icons share the one
    // sequence.
    ASSERT_EQ(svg, 1024);
    ASSERT_EQ(drawn, 1025);
    // Lookup ignores case and lets an underscore stand for a space, so SVG_LINE finds "svg line".
    EXPECT_EQ(TlnGui::FindIcon("SVG_LINE"), svg);
    TlnGui::IconStyle style;
    style.Color = IM_COL32(255, 0, 0, 255);
    for (float width : {0.0f, 3.0f}) {
        SCOPED_TRACE(width);
        style.StrokeWidth = width;
        const std::vector<ImDrawVert> a = draw(svg, style), b = draw(drawn, style);
        ASSERT_GT(a.size(), 0u);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].pos.x, b[i].pos.x, 1e-3f) << i;
            EXPECT_NEAR(a[i].pos.y, b[i].pos.y, 1e-3f) << i;
            EXPECT_EQ(a[i].col, b[i].col) << i;
        }
    }
}

TEST_F(SvgIcon, ADocumentIsFittedIntoTheGridInTheIconsColours)
{
    // A 48-unit view box whose square fills it; the document's red is never
    // used, its half alpha is the shape's opacity.
    const int id = TlnGui::AddSvgIcon(
        "square", "<svg viewBox=\"0 0 48 48\"><rect width=\"48\" height=\"48\" fill=\"#ff0000\" fill-opacity=\"0.5\"/></svg>");
    ASSERT_GE(id, 1024);
    TlnGui::IconStyle style;
    style.Color = IM_COL32(0, 0, 255, 255);
    style.Mode = TlnGui::IconModeFilled;
    const std::vector<ImDrawVert> v = draw(id, style, 24.0f);
    ASSERT_GT(v.size(), 0u);
    drawtest::Box b;
    for (const ImDrawVert& q : v) {
        // Vertices of zero alpha are the outer fringe of antialiasing. They lie outside the true
        // edge, so they count for the colour check but not for the box.
        if ((q.col >> IM_COL32_A_SHIFT) > 0) b.add(q.pos);
        EXPECT_EQ(q.col & 0x00FFFFFFu, style.Color & 0x00FFFFFFu);
        // Half opacity gives 0.5 * 255 = 127.5, which rounds up to 128.
        EXPECT_LE(int(q.col >> IM_COL32_A_SHIFT), 128);
    }
    // The position is the icon's centre: at size 24 the square reaches 12 to each side of 100,
    // from 88 to 112.
    EXPECT_NEAR(b.min_x, 88.0f, 1.0f);
    EXPECT_NEAR(b.max_x, 112.0f, 1.0f);
    EXPECT_NEAR(b.min_y, 88.0f, 1.0f);
    EXPECT_NEAR(b.max_y, 112.0f, 1.0f);
}

TEST_F(SvgIcon, TextsWithoutAShapeAreRefused)
{
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, "M0 0H24"},
        {"", "M0 0H24"},
        {"no text", nullptr},
        {"empty root", "<svg viewBox=\"0 0 24 24\"></svg>"},
        {"unreadable document", "<svg width=24><path d=\"M0 0H24\"/></svg>"},
        {"unreadable path data", "Q"},
        {"path data starting with a number", "10 10 L 5 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(TlnGui::AddSvgIcon(c.name, c.text), -1);
    }
    // With nothing added the count is 256, so a refused text must not leave an entry behind.
    EXPECT_EQ(TlnGui::GetIconCount(), 256);
    // A built-in name takes the document over the built-in drawing.
    EXPECT_EQ(TlnGui::AddSvgIcon("Check", "M2 12H22"), TlnGui::FindIcon("Check"));
}

} // namespace
