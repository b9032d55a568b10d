// The SVG reader on the document records: what each construct of the
// subset reads into, the path-data grammar, paints, the draw's placement and
// colours, and hostile text (deep nesting, extreme numbers, huge point
// counts, broken tags), which must stay bounded and draw only finite
// vertices.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <functional>
#include <string>
#include <vector>

#include "gui/draw/path.h"
#include "gui/draw/svg.h"
#include "gui/tests/draw_list_fixture.h"
#include "gui/tests/gui_frame_fixture.h"

namespace {

using TlnGui::SvgDocument;
using TlnGui::SvgShape;

// Feeds small SVG texts to the reader and checks the records it makes, then draws those records
// into a draw list and checks position, colour and bounds. The checks go from the whole document
// down to its pieces (paints, numbers, path data), then on to drawing, hostile input, the ImGui
// widget and the flattening of far curves. A document keeps its points in one flat list: contours
// mark where they start in it, and shapes name a run of contours. Many tests parse into the same
// document again, relying on each parse to replace what was there.
constexpr ImU32 black = IM_COL32(0, 0, 0, 255);

// The 24 x 24 view box makes one user unit one pixel when drawn at size 24, so expected positions
// can be read straight off the markup.
std::string doc24(const std::string& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">" + body + "</svg>";
}

// The index counts from the contour's own first point. Nothing is checked against the contour's
// size, so a case must know its point count before asking.
ImVec2 point(const SvgDocument& d, int contour, int i)
{
    return d.Points[d.ContourStarts[contour] + i];
}

int alpha(ImU32 c)
{
    return int(c >> IM_COL32_A_SHIFT);
}

// The shape count is asserted before check runs, so a check may index Shapes[0] freely when shapes
// is at least 1. A null check means the result and the count say enough.
struct ParseCase {
    const char* name;
    std::string text;
    bool ok;
    int shapes;
    std::function<void(const SvgDocument&)> check;
};

TEST(SvgParse, DocumentRecordsFollowTheSubset)
{
    const float sqrt3 = std::sqrt(3.0f);
    const ParseCase cases[] = {
        {"a square path: one closed contour, filled black, no stroke", doc24("<path d=\"M4 4h16v16H4z\"/>"), true, 1,
         [](const SvgDocument& d) {
             EXPECT_EQ(d.ContourStarts.Size, 1);
             EXPECT_EQ(d.ContourClosed[0], 1);
             // The path names four corners, (4,4), (20,4), (20,20) and (4,20). Closing sets a flag
             // and does not repeat the first point.
             EXPECT_EQ(d.ContourSize(0), 4);
             EXPECT_EQ(d.Shapes[0].FillColor, black);
             EXPECT_EQ(d.Shapes[0].StrokeColor, 0u);
             EXPECT_EQ(point(d, 0, 2).x, 20.0f);
             EXPECT_EQ(point(d, 0, 3).y, 20.0f);
         }},
        {"currentColor at half fill opacity", doc24("<rect width=\"4\" height=\"4\" fill=\"currentColor\" fill-opacity=\"0.5\"/>"),
         true, 1,
         [](const SvgDocument& d) {
             // currentColor is stored as white carrying the opacity as alpha (127.5 rounds to
             // 128). The flag tells the draw to swap in its own colour later.
             EXPECT_EQ(d.Shapes[0].FillColor, IM_COL32(255, 255, 255, 128));
             EXPECT_EQ(d.Shapes[0].FillCurrentColor, 1);
         }},
        {"nested opacities multiply", doc24("<g opacity=\"0.5\"><path d=\"M0 0h4v4z\" opacity=\"0.5\"/></g>"), true, 1,
         [](const SvgDocument& d) { EXPECT_EQ(alpha(d.Shapes[0].FillColor), 64); }},
        {"a stroke attribute after the style declarations wins",
         doc24("<rect width=\"4\" height=\"4\" style=\"stroke: #f00 ; stroke-width: 2\" stroke=\"blue\"/>"), true, 1,
         [](const SvgDocument& d) {
             // Attributes and style declarations are applied in the order they stand in the tag,
             // and the last one wins. CSS would let the style attribute win wherever it stood, so
             // the order must not be rearranged.
             EXPECT_EQ(d.Shapes[0].StrokeColor, IM_COL32(0, 0, 255, 255));
             EXPECT_EQ(d.Shapes[0].StrokeWidth, 2.0f);
         }},
        {"style declarations after an attribute win",
         doc24("<rect width=\"4\" height=\"4\" fill=\"lime\" style=\"fill:#f00;stroke-linecap:round;stroke-linejoin:bevel;"
               "fill-rule:evenodd;stroke-miterlimit:7\"/>"),
         true, 1,
         [](const SvgDocument& d) {
             const SvgShape& s = d.Shapes[0];
             EXPECT_EQ(s.FillColor, IM_COL32(255, 0, 0, 255));
             // The enumerations are stored as small integers: here 1 is the round cap, 2 the bevel
             // join and 1 the even-odd rule.
             EXPECT_EQ(s.Cap, 1);
             EXPECT_EQ(s.Join, 2);
             EXPECT_EQ(s.FillRule, 1);
             EXPECT_EQ(s.MiterLimit, 7.0f);
         }},
        {"rect rx without ry takes it for both corners radii",
         doc24("<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" rx=\"2\"/>"), true, 1,
         [](const SvgDocument& d) {
             // The outline starts on the top edge just past the left corner, at (rx, 0), and runs
             // to (width - rx, 0) before the first corner arc: 2 and then 8 for a width of 10.
             EXPECT_EQ(point(d, 0, 0).x, 2.0f);
             EXPECT_EQ(point(d, 0, 0).y, 0.0f);
             EXPECT_EQ(point(d, 0, 1).x, 8.0f);
             for (int i = 0; i < d.ContourSize(0); ++i) {
                 const ImVec2 p = point(d, 0, i);
                 // Picks only the points strictly inside the top right corner's square. They
                 // belong to the arc around (8, 2) and must lie 2 away from it.
                 if (p.x > 8.0f && p.y < 2.0f) {
                     EXPECT_NEAR(std::hypot(p.x - 8.0f, p.y - 2.0f), 2.0f, 1e-3f);
                 }
             }
         }},
        {"rect rx past half the width is cut to it", doc24("<rect width=\"10\" height=\"20\" rx=\"8\"/>"), true, 1,
         [](const SvgDocument& d) {
             // Half the width is 5, so a radius of 8 is cut to 5. The top edge then has no length
             // and both its ends sit at x = 5.
             EXPECT_EQ(point(d, 0, 0).x, 5.0f);
             EXPECT_EQ(point(d, 0, 1).x, 5.0f);
         }},
        {"rect of zero height draws nothing", doc24("<rect width=\"10\" height=\"0\"/>"), true, 0, nullptr},
        {"circle of radius 0 draws nothing", doc24("<circle cx=\"5\" cy=\"5\" r=\"0\"/>"), true, 0, nullptr},
        {"translate(10) scale(2) maps (1, 1) to (12, 2) and doubles the stroke",
         doc24("<path d=\"M1 1L2 2\" stroke=\"red\" transform=\"translate(10) scale(2)\"/>"), true, 1,
         [](const SvgDocument& d) {
             // The rightmost transform acts first: (1, 1) doubles to (2, 2), then moves by 10 to
             // (12, 2). With the order swapped x would be 22. The stroke width had no attribute,
             // so its default of 1 doubles to 2.
             EXPECT_EQ(point(d, 0, 0).x, 12.0f);
             EXPECT_EQ(point(d, 0, 0).y, 2.0f);
             EXPECT_EQ(d.Shapes[0].StrokeWidth, 2.0f);
         }},
        {"under scale(3,1) the stroke widens by the root of 3",
         doc24("<g transform=\"scale(3,1)\"><line x2=\"1\" stroke=\"red\" stroke-width=\"2\"/></g>"), true, 1,
         [sqrt3](const SvgDocument& d) { EXPECT_NEAR(d.Shapes[0].StrokeWidth, 2.0f * sqrt3, 1e-5f); }},
        {"rotate about a point keeps that point",
         doc24("<path d=\"M5 5L6 5\" transform=\"rotate(90 5 5)\"/>"), true, 1,
         [](const SvgDocument& d) {
             // A quarter turn takes the offset (1, 0) from the centre to (0, 1), so (6, 5) lands
             // on (5, 6), downwards because y grows down.
             EXPECT_NEAR(point(d, 0, 0).x, 5.0f, 1e-5f);
             EXPECT_NEAR(point(d, 0, 1).x, 5.0f, 1e-5f);
             EXPECT_NEAR(point(d, 0, 1).y, 6.0f, 1e-5f);
         }},
        {"matrix with five numbers is identity, skewX shears",
         doc24("<path d=\"M0 2L1 2\" transform=\"matrix(2 0 0 2 5) skewX(45)\"/>"), true, 1,
         [](const SvgDocument& d) {
             // The faulty matrix is ignored without dropping the rest of the list. The skew still
             // adds y * tan(45) to x, moving (0, 2) to (2, 2); had the matrix counted, y would be
             // 4.
             EXPECT_NEAR(point(d, 0, 0).x, 2.0f, 1e-5f);
             EXPECT_NEAR(point(d, 0, 0).y, 2.0f, 1e-5f);
         }},
        {"a path inside defs, desc, title or style is skipped",
         doc24("<defs><path d=\"M0 0h4v4z\"/></defs><desc><path d=\"M0 0h4v4z\"/></desc><title><path d=\"M0 0h4v4z\"/>"
               "</title><style><path d=\"M0 0h4v4z\"/></style><path d=\"M1 1h2v2z\"/>"),
         true, 1, [](const SvgDocument& d) { EXPECT_EQ(point(d, 0, 0).x, 1.0f); }},
        {"comments and declarations are skipped",
         "<?xml version=\"1.0\"?><!DOCTYPE svg><!-- <path d=\"M0 0h4v4z\"/> -->" + doc24("<path d=\"M1 1h2v2z\"/>"), true,
         1, nullptr},
        {"an unquoted value fails and clears", "<svg width=24><path d=\"M0 0h4v4z\"/></svg>", false, 0, nullptr},
        {"an unterminated quote fails", doc24("<path d=\"M0 0h4v4z/>"), false, 0, nullptr},
        {"no svg element fails", "<path d=\"M0 0L1 1\"/>", false, 0, nullptr},
        {"an unterminated comment ends the reading", doc24("<path d=\"M1 1h2v2z\"/><!-- <path d=\"M0 0h4v4z\"/>"), true,
         1, nullptr},
        {"an unterminated end tag ends the reading", "<svg><path d=\"M1 1h2v2z\"/></svg", true, 1, nullptr},
        {"a start tag cut by the end of the text fails", "<svg><path d=\"M1 1h2v2z\"", false, 0, nullptr},
        {"an unknown element passes its style on",
         doc24("<symbol fill=\"#123456\"><circle r=\"2\"/></symbol>"), true, 1,
         [](const SvgDocument& d) { EXPECT_EQ(d.Shapes[0].FillColor, IM_COL32(0x12, 0x34, 0x56, 255)); }},
        {"width and height without a view box; units are not numbers",
         "<svg width=\"48px\" height=\"32\"><circle r=\"1\"/></svg>", true, 1,
         [](const SvgDocument& d) {
             // The number is read and the "px" after it is passed over, so 48px counts as 48.
             EXPECT_EQ(d.ViewBox.z, 48.0f);
             EXPECT_EQ(d.ViewBox.w, 32.0f);
         }},
        {"a view box with a zero side falls back to the size",
         "<svg viewBox=\"0 0 0 10\" height=\"-3\"><circle r=\"1\"/></svg>", true, 1,
         [](const SvgDocument& d) {
             // Neither source gives a usable size: the view box has no width, the width attribute
             // is absent and the height is negative. Each side then takes the default of 24.
             EXPECT_EQ(d.ViewBox.z, 24.0f);
             EXPECT_EQ(d.ViewBox.w, 24.0f);
         }},
        {"a later svg element changes only the style",
         "<svg viewBox=\"0 0 10 10\"><svg viewBox=\"0 0 50 50\" fill=\"red\"><circle r=\"1\"/></svg></svg>", true, 1,
         [](const SvgDocument& d) {
             EXPECT_EQ(d.ViewBox.z, 10.0f);
             EXPECT_EQ(d.Shapes[0].FillColor, IM_COL32(255, 0, 0, 255));
         }},
        {"the first attribute of a name counts", doc24("<circle r=\"3\" r=\"5\" cx=\"10\"/>"), true, 1,
         [](const SvgDocument& d) { EXPECT_NEAR(point(d, 0, 0).y, -3.0f, 1e-5f); }},
        {"polygon closes, polyline stops at a failing pair",
         doc24("<polygon points=\"0,0 4,0 4,4\"/><polyline points=\"0 0 1 1 2 x 3 3\"/>"), true, 2,
         [](const SvgDocument& d) {
             // Both elements append to the same lists, so the polygon is contour 0 and the
             // polyline contour 1. The pair "2 x" fails as a whole: its 2 is dropped, and (3, 3)
             // after it is not read either.
             EXPECT_EQ(d.ContourClosed[0], 1);
             EXPECT_EQ(d.ContourSize(0), 3);
             EXPECT_EQ(d.ContourClosed[1], 0);
             EXPECT_EQ(d.ContourSize(1), 2);
         }},
        {"a line is an open two-point contour", doc24("<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" stroke=\"#000\"/>"), true,
         1,
         [](const SvgDocument& d) {
             EXPECT_EQ(d.ContourSize(0), 2);
             EXPECT_EQ(point(d, 0, 1).y, 4.0f);
         }},
        {"stroke none and fill none still keep the shape", doc24("<circle r=\"2\" fill=\"none\" stroke=\"none\"/>"), true,
         1,
         [](const SvgDocument& d) {
             // A shape without any paint is still recorded, with both colours at 0, so shape
             // counts follow the geometry and not the visibility.
             EXPECT_EQ(d.Shapes[0].FillColor, 0u);
             EXPECT_EQ(d.Shapes[0].StrokeColor, 0u);
         }},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        SvgDocument d;
        d.Shapes.push_back(SvgShape{}); // a stale record the parse must clear
        EXPECT_EQ(TlnGui::ParseSvg(c.text.c_str(), &d), c.ok);
        // An assertion and not an expectation, because the checks index into the shapes. A wrong
        // count ends the whole table here.
        ASSERT_EQ(d.Shapes.Size, c.shapes);
        // Failure must leave an empty document with the default view box, not the shapes read
        // before the fault.
        if (!c.ok) {
            EXPECT_EQ(d.Points.Size, 0);
            EXPECT_EQ(d.ContourStarts.Size, 0);
            EXPECT_EQ(d.ViewBox.z, 24.0f);
        }
        if (c.check) c.check(d);
    }
    SvgDocument d;
    // Null text is an ordinary failure, reported by the result.
    EXPECT_FALSE(TlnGui::ParseSvg(nullptr, &d));
}

TEST(SvgPaint, ValuesReadAsTheirColours)
{
    struct Case {
        const char* value;
        bool none, current;
        ImU32 colour;
    };
    // Short hex doubles each digit, so #ABC is 170, 187, 204. Hex that cannot be read gives black,
    // while an empty value or a url gives no paint. Channels are clamped to 0 to 255 and cut to
    // whole numbers (300 to 255, -5 to 0, 20.9 to 20). An alpha of 0.5 is a fraction and becomes
    // 128, but 200 is taken as a byte.
    const Case cases[] = {
        {"#ABC", false, false, IM_COL32(170, 187, 204, 255)},
        {"#ab", false, false, IM_COL32(0, 0, 0, 255)},
        {"#1234", false, false, IM_COL32(0x11, 0x22, 0x33, 0x44)},
        {"#11223344", false, false, IM_COL32(0x11, 0x22, 0x33, 0x44)},
        {"#zz0000", false, false, IM_COL32(0, 0, 0, 255)},
        {"rgba(255,0,0,0.5)", false, false, IM_COL32(255, 0, 0, 128)},
        {"rgb(100%,0%,0%)", false, false, IM_COL32(255, 0, 0, 255)},
        {"rgb(300, -5, 20.9)", false, false, IM_COL32(255, 0, 20, 255)},
        {"rgba(1 2 3 / 200)", false, false, IM_COL32(1, 2, 3, 200)},
        {" Teal ", false, false, IM_COL32(0, 128, 128, 255)},
        {"lightgray", false, false, IM_COL32(211, 211, 211, 255)},
        {"CurrentColor", false, true, 0},
        {"none", true, false, 0},
        {"transparent", true, false, 0},
        {"", true, false, 0},
        {"url(#gradient)", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const TlnGui::SvgPaint p = TlnGui::ParseSvgPaint(c.value, int(std::strlen(c.value)));
        // Even a value that cannot be read counts as specified, so it differs from a paint that
        // was never given.
        EXPECT_EQ(p.Specified, 1);
        EXPECT_EQ(p.None, c.none);
        EXPECT_EQ(p.CurrentColor, c.current);
        // Only a paint with a colour of its own has a Color worth comparing.
        if (!c.none && !c.current) {
            EXPECT_EQ(p.Color, c.colour);
        }
    }
}

TEST(SvgNumbers, OneNumberAtATime)
{
    struct Case {
        const char* text;
        bool ok;
        float value;
        int consumed;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Consumed counts the separators passed before the number: \" ,24px\" uses 4 characters and
    // stops at the unit. An exponent mark without digits is left unread, so \"1e\" uses 1. A
    // second point ends the number, so \"1.5.5\" gives 1.5. Values out of range become infinity or
    // zero and still succeed, so callers must be ready for infinities.
    const Case cases[] = {
        {" ,24px", true, 24.0f, 4},
        {"-.5e1x", true, -5.0f, 5},
        {"+3.", true, 3.0f, 3},
        {"1e", true, 1.0f, 1},
        {"2e+x", true, 2.0f, 1},
        {"1.5.5", true, 1.5f, 3},
        {"1e400", true, inf, 5},
        {"-1e400", true, -inf, 6},
        {"1e-400", true, 0.0f, 6},
        {"nan", false, 0.0f, 0},
        {"  .", false, 0.0f, 2},
        {"-", false, 0.0f, 0},
        // 70 digits: the whole number is passed over; past the float range.
        {"1111111111111111111111111111111111111111111111111111111111111111111111", true, inf, 70},
        // Only the first 63 characters are converted: the exponent beyond them is lost.
        {"1.0000000000000000000000000000000000000000000000000000000000000e5", true, 1.0f, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* cursor = c.text;
        // The 42 is a marker: a failed read must leave the output as it was, although the cursor
        // may already have moved past leading blanks, as with \"  .\".
        float v = 42.0f;
        EXPECT_EQ(TlnGui::ParseSvgNumber(&cursor, &v), c.ok);
        EXPECT_EQ(int(cursor - c.text), c.consumed);
        EXPECT_FLOAT_EQ(v, c.ok ? c.value : 42.0f);
    }
}

TEST(SvgPathData, CommandsReadOntoThePath)
{
    struct Case {
        const char* d;
        bool ok;
        std::vector<int> contour_sizes; // empty: not checked
        ImVec2 last;
    };
    // Pairs after the first M or m pair are lines. After Z, drawing starts a new contour at the
    // closed one's start, so \"Z l1 1\" makes a second contour of 2 points from (0, 0). An
    // incomplete or unknown command ends the reading but keeps what came before and still
    // succeeds. Arc flags are single characters, so \"0110 10\" is 0, 1, 10, 10, and a flag of 2
    // stops the reading. Z takes no numbers, so \"Z 5 5\" stops after the close.
    const Case cases[] = {
        {"M 10 10 20 20", true, {2}, {20, 20}},
        {"m10 10 l5 0", true, {2}, {15, 10}},
        {"M1 1 H5 V4 h-2 v-1", true, {5}, {3, 3}},
        {"M0 0 L4 0 L4 4 Z l1 1", true, {3, 2}, {1, 1}},
        {"M0 0h2zm5 5h1", true, {2, 2}, {6, 5}},
        {"M0 0 Q 5 5 10 0 T 20 0", true, {}, {20, 0}},
        {"M0 0 C0 5 10 5 10 0 S 20 -5 20 0", true, {}, {20, 0}},
        {"M0 0 c0 5 10 5 10 0 s10 -5 10 0", true, {}, {20, 0}},
        {"M0 0 a1 1 0 0110 10", true, {}, {10, 10}},
        {"10 10", false, {}, {0, 0}},
        {"M0 0 L5 5 L", true, {2}, {5, 5}},
        {"M0 0 L5 5 X 9 9", true, {2}, {5, 5}},
        {"M0 0 A5 5 0 2 0 10 10", true, {1}, {0, 0}},
        {"M0 0 Z 5 5", true, {1}, {0, 0}},
        {"", false, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        TlnGui::Path p;
        EXPECT_EQ(TlnGui::ParseSvgPathData(c.d, &p), c.ok);
        // A refused text must add nothing to the path, and it has no last point to compare.
        if (!c.ok) {
            EXPECT_EQ(p.Points.Size, 0);
            continue;
        }
        // Curves leave this empty because their point count depends on how finely they are
        // flattened; only their end point is fixed.
        if (!c.contour_sizes.empty()) {
            ASSERT_EQ(p.ContourCount(), int(c.contour_sizes.size()));
            for (int k = 0; k < p.ContourCount(); ++k) EXPECT_EQ(p.ContourSize(k), c.contour_sizes[size_t(k)]) << k;
        }
        EXPECT_NEAR(p.CurrentPoint().x, c.last.x, 1e-4f);
        EXPECT_NEAR(p.CurrentPoint().y, c.last.y, 1e-4f);
    }
    // The compact arc flags read as the spaced ones.
    TlnGui::Path spaced, compact;
    ASSERT_TRUE(TlnGui::ParseSvgPathData("A 5 5 0 1 0 10 10", &spaced));
    // The \"10\" after the rotation is read as the flags 1 and 0, and the next two numbers are the
    // end point. Both texts also show that path data may begin with an arc instead of a move.
    ASSERT_TRUE(TlnGui::ParseSvgPathData("A5 5 0 10 10 10", &compact));
    ASSERT_EQ(spaced.Points.Size, compact.Points.Size);
    for (int i = 0; i < spaced.Points.Size; ++i) {
        EXPECT_EQ(spaced.Points[i].x, compact.Points[i].x);
        EXPECT_EQ(spaced.Points[i].y, compact.Points[i].y);
    }
    EXPECT_FALSE(TlnGui::ParseSvgPathData(nullptr, &spaced));
}

TEST(SvgPathData, ACurveAfterACloseLeavesFromTheSubpathStart)
{
    TlnGui::Path p;
    // Closing moves the current point from (10, 10) back to (0, 0). The curve must open a second
    // contour there, with its start added as that contour's first point.
    ASSERT_TRUE(TlnGui::ParseSvgPathData("M0 0 L10 0 L10 10 Z Q 5 -5 0 -10", &p));
    ASSERT_EQ(p.ContourCount(), 2);
    EXPECT_EQ(p.Points[p.ContourStarts[1]].x, 0.0f);
    EXPECT_EQ(p.Points[p.ContourStarts[1]].y, 0.0f);
    // The first flattened point heads up from (0, 0), not from (10, 10).
    const ImVec2 q = p.Points[p.ContourStarts[1] + 1];
    // The control point (5, -5) pulls the curve up and to the right at first. Its x never passes
    // 2.5 on the way to (0, -10), so a correct first step has x between 0 and 5 and a negative y.
    EXPECT_LT(q.y, 0.0f);
    EXPECT_GT(q.x, 0.0f);
    EXPECT_LT(q.x, 5.0f);
}

TEST(SvgFromPathData, OneShapeFromTheTemplate)
{
    SvgShape style;
    style.StrokeColor = IM_COL32(0, 0, 0, 0);
    style.StrokeCurrentColor = 1;
    style.StrokeWidth = 2.0f;
    style.Cap = 1;
    style.FirstContour = 7; // ignored
    SvgDocument d;
    // The two moves make two contours, a horizontal and a vertical line, and both belong to the
    // single shape that carries the template's style.
    ASSERT_TRUE(TlnGui::SvgDocumentFromPathData("M2 12H22M12 2v20", &d, style, ImVec4(0, 0, 24, 24)));
    ASSERT_EQ(d.Shapes.Size, 1);
    EXPECT_EQ(d.Shapes[0].FirstContour, 0);
    EXPECT_EQ(d.Shapes[0].ContourCount, 2);
    EXPECT_EQ(d.Shapes[0].StrokeWidth, 2.0f);
    EXPECT_EQ(d.Shapes[0].Cap, 1);
    // Reuses the filled document on purpose: a failure must also remove the shape from the call
    // before.
    EXPECT_FALSE(TlnGui::SvgDocumentFromPathData("Q", &d, style, ImVec4(0, 0, 24, 24)));
    EXPECT_EQ(d.Shapes.Size, 0);
}

class SvgDraw : public drawtest::DrawList {
protected:
    SvgDocument doc;
    // The assertion returns from this helper only. After a failed parse the calling test runs on
    // with whatever the document then holds.
    void parse(const std::string& text) { ASSERT_TRUE(TlnGui::ParseSvg(text.c_str(), &doc)); }
};

TEST_F(SvgDraw, TheViewBoxIsFittedAndCentred)
{
    parse(doc24("<rect width=\"24\" height=\"24\"/>"));
    // The scale is the smaller of 48 / 24 and 24 / 24, so 1. Of the 48 units of width 24 are
    // spare, and half of them go to the left: 100 + 12 = 112.
    TlnGui::DrawSvg(list, doc, ImVec2(100, 50), ImVec2(48, 24), TlnGui::SvgDrawParams{});
    const drawtest::Box b = box();
    EXPECT_FLOAT_EQ(b.min_x, 112.0f);
    EXPECT_FLOAT_EQ(b.max_x, 136.0f);
    EXPECT_FLOAT_EQ(b.min_y, 50.0f);
    EXPECT_FLOAT_EQ(b.max_y, 74.0f);

    // Without the antialiasing flags there is no fringe around the shape, so its edges can be
    // compared exactly.
    reset(ImDrawListFlags_None);
    TlnGui::SvgDrawParams snap;
    snap.Snap = 1;
    // The scale of 0.5 leaves nothing spare, so the origin is the position itself, and snapping
    // rounds it to whole pixels: 10.3 to 10 and 20.6 to 21.
    TlnGui::DrawSvg(list, doc, ImVec2(10.3f, 20.6f), ImVec2(12, 12), snap);
    EXPECT_FLOAT_EQ(box().min_x, 10.0f);
    EXPECT_FLOAT_EQ(box().min_y, 21.0f);

    // A size that is zero, negative or not a number on either axis draws nothing.
    for (ImVec2 size : {ImVec2(0, 10), ImVec2(10, -1), ImVec2(drawtest::nan_f, 10)}) {
        reset(ImDrawListFlags_None);
        TlnGui::DrawSvg(list, doc, ImVec2(0, 0), size, TlnGui::SvgDrawParams{});
        EXPECT_EQ(vertices(), 0);
    }
    // There is nothing to inspect after a null list; the test passes if the call returns.
    TlnGui::DrawSvg(nullptr, doc, ImVec2(0, 0), ImVec2(10, 10), TlnGui::SvgDrawParams{});
}

TEST_F(SvgDraw, CurrentColourTakesTheDrawColourAndKeepsItsAlpha)
{
    parse(doc24("<rect width=\"24\" height=\"24\" fill=\"currentColor\" fill-opacity=\"0.5\"/>"));
    TlnGui::SvgDrawParams params;
    params.Color = IM_COL32(255, 0, 0, 255);
    TlnGui::DrawSvg(list, doc, ImVec2(0, 0), ImVec2(24, 24), params);
    ASSERT_GT(vertices(), 0);
    // Red comes from the draw parameters and the alpha of 128 from the document.
    for (const ImDrawVert& v : list->VtxBuffer) EXPECT_EQ(v.col, IM_COL32(255, 0, 0, 128));

    reset(ImDrawListFlags_None);
    params.Opacity = 0.5f;
    TlnGui::DrawSvg(list, doc, ImVec2(0, 0), ImVec2(24, 24), params);
    ASSERT_GT(vertices(), 0);
    // The draw's opacity multiplies the document's alpha: 128 * 0.5 = 64.
    EXPECT_EQ(list->VtxBuffer[0].col, IM_COL32(255, 0, 0, 64));
}

TEST_F(SvgDraw, AClearStrokeColourDrawsNoStrokeEvenForCurrentColour)
{
    SvgShape style;
    // The flag replaces the stroke's colour but not its alpha, which stays at the template's. A
    // clear template therefore hides the stroke whatever colour the draw passes. The path is a
    // bare line with no area, so no fill can add vertices.
    style.StrokeCurrentColor = 1;
    style.StrokeWidth = 2.0f;
    ASSERT_TRUE(TlnGui::SvgDocumentFromPathData("M2 12H22", &doc, style, ImVec4(0, 0, 24, 24)));
    TlnGui::DrawSvg(list, doc, ImVec2(0, 0), ImVec2(24, 24), TlnGui::SvgDrawParams{});
    EXPECT_EQ(vertices(), 0);
    // The same document with an opaque template colour strokes.
    style.StrokeColor = IM_COL32(0, 0, 0, 255);
    ASSERT_TRUE(TlnGui::SvgDocumentFromPathData("M2 12H22", &doc, style, ImVec4(0, 0, 24, 24)));
    TlnGui::DrawSvg(list, doc, ImVec2(0, 0), ImVec2(24, 24), TlnGui::SvgDrawParams{});
    EXPECT_GT(vertices(), 0);
}

TEST_F(SvgDraw, TrimEndAndWidthScaleReachEveryStroke)
{
    parse(doc24("<path d=\"M0 12H24\" stroke=\"#fff\" stroke-width=\"2\"/>"));
    TlnGui::SvgDrawParams params;
    params.TrimEnd = 0.5f;
    params.StrokeWidthScale = 2.0f;
    // Half of a 24 unit line ends at x = 12, and the default cap adds nothing beyond it. The width
    // of 2 doubled gives 4 pixels at scale 1.
    TlnGui::DrawSvg(list, doc, ImVec2(0, 0), ImVec2(24, 24), params);
    const drawtest::Box b = box();
    EXPECT_NEAR(b.max_x, 12.0f, 1e-3f);
    EXPECT_NEAR(b.max_y - b.min_y, 4.0f, 1e-3f);
}

// [hostile text]

class SvgHostile : public drawtest::DrawList {
protected:
    SvgDocument doc;
    // Antialiasing is switched on so that the fringe vertices of fills and strokes go through the
    // check too. The reset drops the previous draw, so a failure belongs to the current text.
    void draw_checked(ImVec2 size = ImVec2(96, 96))
    {
        reset(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill);
        TlnGui::DrawSvg(list, doc, ImVec2(0, 0), size, TlnGui::SvgDrawParams{});
        EXPECT_TRUE(well_formed());
    }
};

TEST_F(SvgHostile, TenThousandNestedGroupsKeep31LevelsOfStyle)
{
    std::string text = "<svg viewBox=\"0 0 24 24\">";
    // The red fill sits on the sixth group, well within the levels whose style is kept, so the
    // circle at the bottom must still inherit it through thousands of groups beyond the limit.
    for (int i = 0; i < 10000; ++i) text += i == 5 ? "<g fill=\"red\">" : "<g>";
    text += "<circle r=\"2\"/>";
    // One end tag for each group, so the rect that follows is a direct child of the root again.
    for (int i = 0; i < 10000; ++i) text += "</g>";
    text += "<rect width=\"2\" height=\"2\"/></svg>";
    ASSERT_TRUE(TlnGui::ParseSvg(text.c_str(), &doc));
    ASSERT_EQ(doc.Shapes.Size, 2);
    EXPECT_EQ(doc.Shapes[0].FillColor, IM_COL32(255, 0, 0, 255));
    EXPECT_EQ(doc.Shapes[1].FillColor, black); // back at the root's style
    draw_checked();
}

TEST_F(SvgHostile, ExtremeNumbersDrawOnlyFiniteVertices)
{
    const char* bodies[] = {
        "<circle cx=\"12\" cy=\"12\" r=\"1e400\" stroke=\"#000\"/>",
        "<circle cx=\"1e400\" r=\"3\"/><rect width=\"1e400\" height=\"3\" rx=\"1e400\"/>",
        "<circle r=\"1e-400\"/><circle r=\"nan\"/><rect width=\"nan\" height=\"4\"/>",
        "<rect x=\"1111111111111111111111111111111111111111111111111111111111111111111111\" width=\"2\" height=\"2\"/>",
        "<path d=\"M0 0 A1e30 1e30 0 1 1 10 10 A1e30 1e30 0 0 0 20 0z\" stroke=\"#000\"/>",
        "<ellipse rx=\"1e30\" ry=\"1e30\" stroke=\"#000\" stroke-width=\"1e30\"/>",
        "<path d=\"M2 2h20v20z\" stroke=\"#000\" transform=\"scale(1e30)\"/>",
        "<path d=\"M2 2h20v20z\" stroke=\"#000\" stroke-width=\"2\" transform=\"scale(1e30) scale(1e30)\"/>",
        "<path d=\"M2 2h20v20z\" transform=\"rotate(1e400) skewX(90) translate(1e38 1e38)\"/>",
        "<path d=\"M2 2h20v20z\" opacity=\"1e400\" fill-opacity=\"-1e400\" stroke=\"#000\" stroke-opacity=\"nan\"/>",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        // Numbers that overflow or cannot be read do not make a document fail; the parse succeeds
        // and the draw has to cope with the values.
        ASSERT_TRUE(TlnGui::ParseSvg(doc24(body).c_str(), &doc));
        // Room for four curves of 512 points, the count a huge circle takes, plus one point each.
        // A radius of any size must not push the list past that.
        EXPECT_LE(doc.Points.Size, 4 * 513);
        draw_checked();
    }
    // Opacity past 1 holds alpha at 255; a negative one clears it.
    ASSERT_TRUE(TlnGui::ParseSvg(doc24("<circle r=\"1\" opacity=\"1e400\"/><circle r=\"1\" opacity=\"-2\"/>").c_str(), &doc));
    EXPECT_EQ(alpha(doc.Shapes[0].FillColor), 255);
    // A fully transparent shape keeps its record, so the second circle is still at index 1.
    EXPECT_EQ(alpha(doc.Shapes[1].FillColor), 0);
}

TEST_F(SvgHostile, AMillionPathPointsReadWholeAndOnlyTheStrokeDraws)
{
    std::string d = "M0 0";
    d.reserve(12 * 1000000);
    // The points jump between x = 24 and x = 0, so no two neighbours coincide and none could be
    // merged. The loop adds 999,999 to the first move, which makes the million exact.
    for (int i = 1; i < 1000000; ++i) d += (i & 1) ? " L24 " + std::to_string(i % 24) : " L0 " + std::to_string(i % 24);
    ASSERT_TRUE(TlnGui::ParseSvg(doc24("<path d=\"" + d + "\"/>").c_str(), &doc));
    ASSERT_EQ(doc.Points.Size, 1000000);
    draw_checked(); // filled only: over the fill's 20,000 points
    EXPECT_EQ(vertices(), 0);
    // The same points with the fill off show that the limit met above belongs to the fill alone.
    ASSERT_TRUE(TlnGui::ParseSvg(doc24("<path fill=\"none\" stroke=\"#000\" d=\"" + d + "\"/>").c_str(), &doc));
    draw_checked();
    EXPECT_GT(vertices(), 1000000);
}

TEST_F(SvgHostile, AMegabyteOfLargeCirclesIsCappedAtTheDocumentLimit)
{
    // Each circle takes 17 characters and asks for 512 points. A megabyte is about 58,800 circles,
    // or some 30 million points if nothing stopped it.
    std::string text = "<svg viewBox=\"0 0 24 24\">";
    while (text.size() < 1000000) text += "<circle r=\"1e9\"/>";
    text += "</svg>";
    ASSERT_TRUE(TlnGui::ParseSvg(text.c_str(), &doc));
    EXPECT_EQ(doc.Points.Size, TlnGui::max_svg_points);
    // Division rounded up: the circle that meets the limit is cut short but still counts as a
    // shape. A limit of 1,000, for instance, would give 2 shapes, with 512 and 488 points.
    EXPECT_EQ(doc.Shapes.Size, (TlnGui::max_svg_points + 511) / 512);
    // Every contour start and shape lies inside the lists.
    for (const SvgShape& s : doc.Shapes) EXPECT_LE(s.FirstContour + s.ContourCount, doc.ContourStarts.Size);
    EXPECT_LE(doc.ContourStarts.back(), doc.Points.Size);
}

TEST_F(SvgHostile, BrokenTagsFailOrEndTheReadingWithoutReadingPastTheText)
{
    // A NUL inside a tag: the text ends there, inside the tag.
    const std::string with_nul = std::string("<svg><path d=\"M0 0h4v4z\"") + '\0' + "/></svg>";
    // The reader takes a C string, so it sees a start tag that never ends, which is a failure.
    EXPECT_FALSE(TlnGui::ParseSvg(with_nul.c_str(), &doc));
    // Each cut of a document ends somewhere the reader must stop safely;
    // the copies have no terminator past the cut for a sanitizer to miss.
    const std::string full = "<?xml v?><!--c--><svg viewBox='0 0 24 24'><defs><g/></defs><desc>x</desc>"
                             "<path d='M1 1 a1 1 0 0110 10 q1 2 3 4z' style='fill:red;stroke:blue' "
                             "transform='rotate(30 1 1)'/><polygon points='1 2 3 4 5 6'/></svg>";
    // Runs from the empty text to the full one, both included, so the end falls once after every
    // character.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        std::vector<char> text(full.begin(), full.begin() + long(cut));
        text.push_back('\0');
        // The result is not checked because some cuts fail and others succeed. What counts is that
        // the reader stops and that whatever it left can be drawn.
        TlnGui::ParseSvg(text.data(), &doc);
        draw_checked();
    }
    EXPECT_TRUE(TlnGui::ParseSvg(full.c_str(), &doc));
    // The path and the polygon; the empty group inside defs adds no shape.
    EXPECT_EQ(doc.Shapes.Size, 2);
}

class SvgWidget : public guitest::GuiFrame {};

TEST_F(SvgWidget, TheImageTakesItsBoxAtTheCursorInTheTextColourOrItsOwn)
{
    SvgDocument doc;
    ASSERT_TRUE(TlnGui::ParseSvg(doc24("<rect width=\"24\" height=\"24\" fill=\"currentColor\"/>").c_str(), &doc));
    const ImU32 red = IM_COL32(255, 0, 0, 255);
    // A colour of 0 means that none was given, and the image then takes the current text colour.
    for (ImU32 colour : {0u, red}) {
        SCOPED_TRACE(colour);
        guitest::Drawn d;
        float advanced = 0.0f;
        ImU32 expected = 0;
        // The cursor and the text colour are read inside the frame, around the call itself,
        // because they belong to the window being built. The results are kept outside for the
        // checks that follow.
        frame([&] {
            const float y0 = ImGui::GetCursorPosY();
            d = drawn([&] { TlnGui::SvgImage(doc, ImVec2(48, 24), colour); });
            advanced = ImGui::GetCursorPosY() - y0;
            expected = colour ? colour : ImGui::GetColorU32(ImGuiCol_Text);
        });
        // Must come first: with no vertices at all the count comparison below would hold as 0 = 0.
        ASSERT_FALSE(d.v.empty());
        EXPECT_EQ(d.of(expected, 0).size(), d.v.size()); // the fringe too, at alpha 0
        drawtest::Box b;
        for (const ImDrawVert& v : d.v) b.add(v.pos);
        EXPECT_NEAR(b.min_x, origin.x + 12.0f, 1.0f); // 24 x 24 centred in 48 x 24
        EXPECT_NEAR(b.max_x, origin.x + 36.0f, 1.0f);
        EXPECT_NEAR(b.min_y, origin.y, 1.0f);
        // Only a lower bound, since the layout may add its item spacing below the 24 pixels of the
        // image.
        EXPECT_GE(advanced, 24.0f);
    }
}

} // namespace

namespace {

// The distance from q to the polyline.
double distance_to(const ImVector<ImVec2>& line, double qx, double qy)
{
    // With fewer than two points there is no segment and the result stays infinite, so an empty
    // flattening fails the limit instead of passing it.
    double best = INFINITY;
    for (int i = 0; i + 1 < line.Size; ++i) {
        // The float points are widened to double before any arithmetic, so the measurement adds no
        // float rounding of its own to the error being measured.
        const double ax = line[i].x, ay = line[i].y, bx = line[i + 1].x, by = line[i + 1].y;
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        // The projection of q onto the segment's line, as a fraction of its length. A segment of
        // no length would divide by zero and is treated as its start point; the clamp below keeps
        // the nearest point between the two ends.
        double t = len2 > 0 ? ((qx - ax) * dx + (qy - ay) * dy) / len2 : 0;
        t = std::fmin(std::fmax(t, 0.0), 1.0);
        best = std::fmin(best, std::hypot(ax + t * dx - qx, ay + t * dy - qy));
    }
    return best;
}

// Floats that far out hold only about a ten-millionth of their size, and
// the flatness test read that rounding as a bend: every piece was halved to
// the depth limit, 8,192 points. Now a nearly straight curve takes a few
// points and a bent one what its floats can tell, and the curve stays
// within a few units in the last place of its coordinates from them.
TEST(SvgCurves, AFarCurveIsFlattenedOnlyAsFinelyAsItsFloatsHold)
{
    const struct {
        const char* what;
        const char* text;
        // A quadratic is written here as its equal cubic: each inner point lies two thirds of the
        // way from an end to the control point. From (1, 22) towards (6, 12) that is (4.33,
        // 15.33).
        double p[4][2]; // the cubic the path data makes
        // Both limits lie well under the 8,192 points of a curve halved to full depth, so falling
        // back to that depth fails here.
        int most_points;
    } cases[] = {
        {"a fuzzer's quadratic towards (1.7e10, 1.7e14)",
         "<svg/>  <path d=\"M1 22 Q6 12 16666666666.66 1666666666666666-6666666666221 2\"</svg>",
         {{1, 22},
          {1 + 5 * 2.0 / 3, 22 - 10 * 2.0 / 3},
          {16666666666.66 + (6 - 16666666666.66) * 2.0 / 3,
           1666666666666666.0 + (12 - 1666666666666666.0) * 2.0 / 3},
          {16666666666.66, 1666666666666666.0}},
         16},
        {"an S bend 1e12 across",
         "<svg><path d=\"M0 0 C1e12 0 0 1e12 1e12 1e12\"/></svg>",
         {{0, 0}, {1e12, 0}, {0, 1e12}, {1e12, 1e12}},
         4096},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        SvgDocument doc;
        // In the first text the svg element is closed at once and the path follows it; the path is
        // still read.
        ASSERT_TRUE(TlnGui::ParseSvg(k.text, &doc));
        ASSERT_GE(doc.Points.Size, 2);
        EXPECT_LE(doc.Points.Size, k.most_points);
        // The largest coordinate of the four control points. A cubic stays within their hull, so
        // this also bounds the curve and sets the scale for the allowed error.
        double size = 0;
        for (const auto& p : k.p)
            size = std::fmax(size, std::fmax(std::fabs(p[0]), std::fabs(p[1])));
        // Walks the exact curve in 1,001 steps, both ends included, using the Bernstein form in
        // double.
        for (int i = 0; i <= 1000; ++i) {
            const double t = i / 1000.0, u = 1 - t;
            const double x = u * u * u * k.p[0][0] + 3 * u * u * t * k.p[1][0] +
                             3 * u * t * t * k.p[2][0] + t * t * t * k.p[3][0];
            const double y = u * u * u * k.p[0][1] + 3 * u * u * t * k.p[1][1] +
                             3 * u * t * t * k.p[2][1] + t * t * t * k.p[3][1];
            // The divisor is 2 to the 18th, so the limit grows with the coordinates as float
            // spacing does. At 1e12 it is about 3.8 million, while neighbouring floats there are
            // 65,536 apart.
            ASSERT_LE(distance_to(doc.Points, x, y), size / 262144) << "at t = " << t;
        }
    }
}

} // namespace
