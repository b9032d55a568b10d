// The animated glyphs recorded on the icon grid and drawn, the eye glyph and
// the icon transition compared vertex for vertex with the plain icons they
// are made of, and strokes drawn on part of their length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gui/draw/icons/icons.h"
#include "gui/draw/icons/set.h"
#include "gui/draw/raster.h"
#include "gui/tests/draw_list_fixture.h"

namespace {

using drawtest::inf_f;
using drawtest::nan_f;

constexpr int eye = 107; // the built-in eye, the glyph's outline
// The two ends of the transition test: copy_icon is the one shown at t = 0, check_icon the one at
// t = 1.
constexpr int copy_icon = 143, check_icon = 112;
// Opaque white, so the alpha of a vertex in the solid part of a shape is the style's opacity
// alone, with no alpha of the colour mixed in.
const ImU32 white = IM_COL32(255, 255, 255, 255);

// Exact comparison of position and colour, with no tolerance. It suits only shapes that went
// through the same arithmetic; texture coordinates are not looked at.
bool same(const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b)
{
    // Has to come first: the loop indexes b by a's size.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].pos.x != b[i].pos.x || a[i].pos.y != b[i].pos.y || a[i].col != b[i].col) return false;
    return true;
}

// Gives each test a draw list with antialiasing on. A test draws, then either copies the vertices
// out with take() or measures them in place and calls again() before the next drawing.
class Glyphs : public drawtest::DrawList {
protected:
    void SetUp() override
    {
        drawtest::DrawList::SetUp();
        again();
    }
    // Both flags are needed: strokes and fills then carry a fringe that fades to clear, and the
    // tests tell the solid core from it by an alpha of 255.
    void again() { reset(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill); }
    // Hands over what has been drawn and leaves the list ready for the next shape. The vertices
    // are copied first because the reset would discard them.
    std::vector<ImDrawVert> take()
    {
        std::vector<ImDrawVert> v(list->VtxBuffer.begin(), list->VtxBuffer.end());
        again();
        return v;
    }
    // Builds a style from the factors a test varies; with no arguments it is the plain upright
    // opaque icon. Members not set here keep the defaults of IconStyle.
    static TlnGui::IconStyle style_of(float scale = 1.0f, float rotation = 0.0f, float opacity = 1.0f)
    {
        TlnGui::IconStyle s;
        s.Color = white;
        s.Scale = scale;
        s.Rotation = rotation;
        s.Opacity = opacity;
        return s;
    }
};

// The glyph must begin with exactly the vertices of the plain icon, so whatever follows them can
// be taken as the slash and measured on its own.
TEST_F(Glyphs, EyeGlyphIsTheEyeIconWithASlashGrowingFromTheTopLeft)
{
    // Size 24 at (100, 100): one pixel per icon unit, the grid's origin at (88, 88).
    TlnGui::DrawIcon(list, eye, ImVec2(100, 100), style_of(), 24.0f);
    // The reference for every case below. take() also empties the list, so the glyph's own
    // vertices start at index 0 and can be compared from there.
    const std::vector<ImDrawVert> outline = take();
    ASSERT_FALSE(outline.empty());
    // The slash starts at 3.4 and is 17.2 units long on each axis, so its end is 3.4 + 17.2 x
    // state: 0.25 gives 7.7 and 0.5 gives 12. States outside 0..1 are clamped, 3 ending at 20.6
    // like 1, and NaN counts as 0.
    struct Case {
        float state;
        float slash_end; // icon units along both axes; 0: no slash
    } cases[] = {{0.0f, 0.0f}, {-1.0f, 0.0f}, {nan_f, 0.0f}, {0.25f, 7.7f}, {0.5f, 12.0f}, {1.0f, 20.6f}, {3.0f, 20.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        TlnGui::DrawAnimatedGlyph(list, 7, ImVec2(100, 100), style_of(), c.state, 24.0f);
        const std::vector<ImDrawVert> v = take();
        // Stops the test when there are fewer vertices than the outline has; the range copied on
        // the next line would otherwise run past the end of v.
        ASSERT_GE(v.size(), outline.size());
        EXPECT_TRUE(same(std::vector<ImDrawVert>(v.begin(), v.begin() + long(outline.size())), outline));
        // The literal 0 marks a case without a slash, so the glyph must add no vertex at all, not
        // even a clear one.
        if (c.slash_end == 0.0f) {
            EXPECT_EQ(v.size(), outline.size());
            continue;
        }
        // Bounds of the slash's solid part. The clear fringe vertices are left out, as they would
        // widen the box by an amount that belongs to the antialiasing and not to the stroke.
        drawtest::Box slash;
        for (size_t i = outline.size(); i < v.size(); ++i)
            if ((v[i].col >> IM_COL32_A_SHIFT) == 255) slash.add(v[i].pos);
        // With no opaque vertex there are no bounds to compare, so the test stops here.
        ASSERT_FALSE(slash.empty());
        // Round caps of the 2-pixel stroke stand past both ends; their opaque
        // core is half a pixel short of the cap's radius (the fringe).
        EXPECT_NEAR(slash.min_x, 88.0f + 3.4f - 0.5f, 0.1f);
        // The start does not depend on the state: 88 + 3.4 - 0.5 = 90.9 on both axes in every case
        // that has a slash.
        EXPECT_NEAR(slash.min_y, 88.0f + 3.4f - 0.5f, 0.1f);
        // At state 0.5 this is 88 + 12 + 0.5 = 100.5. Both axes are checked because the slash runs
        // along the diagonal.
        EXPECT_NEAR(slash.max_x, 88.0f + c.slash_end + 0.5f, 0.1f);
        EXPECT_NEAR(slash.max_y, 88.0f + c.slash_end + 0.5f, 0.1f);
    }
}

// Each case spoils one argument and keeps the others valid, so a failure names the check that let
// it through.
TEST_F(Glyphs, GlyphsDrawNothingForBadInput)
{
    struct Case {
        const char* what;
        int kind;
        float size;
        TlnGui::IconStyle style;
        // False passes a null list; the fixture's own list must then stay empty as well.
        bool on_list;
    } cases[] = {
        {"kind 10", 10, 24.0f, style_of(), true},
        {"kind -1", -1, 24.0f, style_of(), true},
        {"size 0", 7, 0.0f, style_of(), true},
        {"size NaN", 7, nan_f, style_of(), true},
        {"size infinite", 7, inf_f, style_of(), true},
        {"scale 0", 7, 24.0f, style_of(0.0f), true},
        {"opacity 0", 7, 24.0f, style_of(1.0f, 0.0f, 0.0f), true},
        {"rotation NaN", 7, 24.0f, style_of(1.0f, nan_f), true},
        {"no list", 7, 24.0f, style_of(), false},
    };
    // The state is 1 throughout, at which a valid call with kind 7 would draw both the eye and its
    // slash.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TlnGui::DrawAnimatedGlyph(c.on_list ? list : nullptr, c.kind, ImVec2(100, 100), c.style, 1.0f, c.size);
        EXPECT_EQ(vertices(), 0);
        // Empties the list so that vertices from a failing case are not counted against the next
        // one.
        again();
    }
}

// Draws the same glyph upright and turned by pi, and compares the two boxes instead of single
// vertices.
TEST_F(Glyphs, GlyphTurnsAboutItsCentre)
{
    TlnGui::DrawAnimatedGlyph(list, 7, ImVec2(100, 100), style_of(1.0f, 3.14159265f), 1.0f, 24.0f);
    // Measured before again(), which clears the vertices the box is taken from.
    drawtest::Box turned = box(255);
    again();
    TlnGui::DrawAnimatedGlyph(list, 7, ImVec2(100, 100), style_of(), 1.0f, 24.0f);
    drawtest::Box upright = box(255);
    // Half a turn about (100, 100) maps the box onto its mirror through the centre.
    EXPECT_NEAR(turned.min_x, 200.0f - upright.max_x, 0.3f);
    // A half turn sends y to 200 - y, so the lowest edge of the turned glyph comes from the top
    // edge of the upright one.
    EXPECT_NEAR(turned.max_y, 200.0f - upright.min_y, 0.3f);
}

// With e = smoothstep(t), the outgoing icon has scale 1 - 0.45e, turn 0.9e and opacity 1 - e; the
// incoming one has scale 0.55 + 0.45e, turn -0.9(1 - e) and opacity e. At t = 0.5, e is 0.5, which
// gives scale 0.775 for both, turns of 0.45 and -0.45, and opacity 0.5.
TEST_F(Glyphs, TransitionIsTheTwoIconsScaledTurnedAndFaded)
{
    // The final style one plain icon is drawn with, the case's own style already worked in.
    struct Icon {
        int id;
        float scale, rotation, opacity;
    };
    // Scale and opacity of the style multiply and its turn adds: for style (2, 1, 0.5) at t = 0.5
    // the outgoing icon has 2 x 0.775 = 1.55, 1 + 0.45 = 1.45 and 0.5 x 0.5 = 0.25.
    struct Case {
        float t;
        TlnGui::IconStyle style;
        // In drawing order, outgoing icon first, since the vertices are compared index by index.
        // At the two ends only one icon is listed: the other must be left out altogether, not
        // drawn clear.
        std::vector<Icon> drawn;
    } cases[] = {
        {0.0f, style_of(), {{copy_icon, 1.0f, 0.0f, 1.0f}}},
        {-2.0f, style_of(), {{copy_icon, 1.0f, 0.0f, 1.0f}}},
        {nan_f, style_of(), {{copy_icon, 1.0f, 0.0f, 1.0f}}},
        {1.0f, style_of(), {{check_icon, 1.0f, 0.0f, 1.0f}}},
        {5.0f, style_of(), {{check_icon, 1.0f, 0.0f, 1.0f}}},
        {0.5f, style_of(), {{copy_icon, 0.775f, 0.45f, 0.5f}, {check_icon, 0.775f, -0.45f, 0.5f}}},
        // smoothstep(0.25) = 0.15625
        {0.25f, style_of(), {{copy_icon, 1.0f - 0.45f * 0.15625f, 0.9f * 0.15625f, 1.0f - 0.15625f},
                             {check_icon, 0.55f + 0.45f * 0.15625f, -0.9f * (1.0f - 0.15625f), 0.15625f}}},
        // The style's own scale, turn and opacity carry through.
        {0.5f, style_of(2.0f, 1.0f, 0.5f), {{copy_icon, 1.55f, 1.45f, 0.25f}, {check_icon, 1.55f, 0.55f, 0.25f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        for (const Icon& i : c.drawn)
            TlnGui::DrawIcon(list, i.id, ImVec2(100, 100), style_of(i.scale, i.rotation, i.opacity), 32.0f);
        // Collects the plain icons of the case as one run of vertices; the transition then starts
        // on an empty list.
        const std::vector<ImDrawVert> want = take();
        ASSERT_FALSE(want.empty());
        TlnGui::DrawIconTransition(list, copy_icon, check_icon, ImVec2(100, 100), c.style, c.t, 32.0f);
        const std::vector<ImDrawVert> got = take();
        // Equal sizes are required before the loop indexes both. This is also what catches an
        // invisible second icon drawn at t = 0 or t = 1.
        ASSERT_EQ(got.size(), want.size());
        // Positions may differ by a rounding error, as the expected factors are worked out here
        // and not taken from the transition. The first bad vertex ends the test and its index is
        // printed.
        for (size_t k = 0; k < got.size(); ++k) {
            ASSERT_NEAR(got[k].pos.x, want[k].pos.x, 1e-3f) << k;
            ASSERT_NEAR(got[k].pos.y, want[k].pos.y, 1e-3f) << k;
            // One step of alpha is allowed for rounding to a byte. Only the alpha is compared, not
            // the hue.
            ASSERT_NEAR(int(got[k].col >> IM_COL32_A_SHIFT), int(want[k].col >> IM_COL32_A_SHIFT), 1) << k;
        }
    }
}

// What a glyph records on a one-pixel-per-unit canvas at (0, 0), stroke
// width 2: one entry per drawing op.
struct Recorded {
    char shape;   // 'L' open stroke, 'C' closed stroke, 'F' fill
    ImVec2 a, b;  // open: first and last point; closed and fills: bounds
    // Opacity of the whole op, as with a menu bar that is half faded out at 0.5.
    float alpha;
};

// Runs `draw` on that canvas and lists what it recorded.
template <class Draw>
std::vector<Recorded> record(Draw draw)
{
    // Both rec and the canvas live only for this call. The canvas keeps a pointer to rec, so rec
    // is read while both still exist, and only the copied entries leave the function.
    TlnGui::IconRecording rec;
    TlnGui::IconCanvas canvas;
    canvas.Origin = ImVec2(0, 0);
    // With the origin at 0 and a scale of 1, the recorded points are in icon units and can be
    // compared with the tables directly.
    canvas.Scale = 1.0f;
    canvas.Style.Width = 2.0f;
    canvas.Recording = &rec;
    draw(canvas);
    std::vector<Recorded> out;
    for (const TlnGui::IconOp& op : rec.Ops) {
        // Ops refer to contours, and contours to points, by index into shared arrays. Just the
        // first contour of an op is looked at.
        const TlnGui::IconContour& k = rec.Contours[op.FirstContour];
        // An open stroke is listed by its end points and not its bounds, so the direction it was
        // drawn in is checked too. The points between are not seen: a chevron shows only its two
        // tips, not its corner.
        if (op.Kind == 0 && !k.Closed)
            out.push_back({'L', rec.Points[k.FirstPoint], rec.Points[k.FirstPoint + k.PointCount - 1], op.Alpha});
        else
            out.push_back({op.Kind == 1 ? 'F' : 'C', op.BoundsMin, op.BoundsMax, op.Alpha});
    }
    return out;
}

// Records on a fresh canvas each time, so no op of one case is left for the next.
std::vector<Recorded> glyph(int kind, float state)
{
    return record([&](const TlnGui::IconCanvas& c) { TlnGui::DrawGlyphShape(c, kind, state); });
}

// Same recording for a bare partial polyline. The arguments go through unchanged, including a null
// pointer or a count that does not fit.
std::vector<Recorded> partial(const ImVec2* points, int n, float fraction, float radius)
{
    return record([&](const TlnGui::IconCanvas& c) { c.PolylinePartial(points, n, fraction, radius); });
}

::testing::AssertionResult matches(const std::vector<Recorded>& got, const std::vector<Recorded>& want, float tol)
{
    // Checked before the loop, which reads both lists by the same index. It also means an extra op
    // fails even when all the expected ones match.
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " ops drawn, " << want.size() << " expected";
    // Ops are compared in the order drawn, and the first mismatch is reported with both of its
    // versions.
    for (size_t i = 0; i < got.size(); ++i) {
        const Recorded &g = got[i], &w = want[i];
        // The tolerance applies to coordinates; alpha has its own tight limit, so a wide tolerance
        // for a curved shape does not hide a wrong fade.
        if (g.shape != w.shape || std::fabs(g.a.x - w.a.x) > tol || std::fabs(g.a.y - w.a.y) > tol ||
            std::fabs(g.b.x - w.b.x) > tol || std::fabs(g.b.y - w.b.y) > tol || std::fabs(g.alpha - w.alpha) > 1e-4f)
            return ::testing::AssertionFailure()
                   << "op " << i << ": " << g.shape << " (" << g.a.x << ", " << g.a.y << ")-(" << g.b.x << ", "
                   << g.b.y << ") alpha " << g.alpha << ", expected " << w.shape << " (" << w.a.x << ", " << w.a.y
                   << ")-(" << w.b.x << ", " << w.b.y << ") alpha " << w.alpha;
    }
    // Reached with two empty lists as well, which is how the cases that must draw nothing pass.
    return ::testing::AssertionSuccess();
}

// Values between the ends follow from the state. For the menu at 0.25 the outer rows go a quarter
// of the way to the middle, 6.6 + 0.25 x 5.4 = 7.95, and their half length from 8.2 to 10.18,
// giving 8.695.
TEST(GlyphShapes, EachKindDrawsItsTwoEndsAndTheMorphBetween)
{
    // Bars at 45 degrees with half length 10.18 reach 7.2 units along each axis.
    const Recorded top_x{'L', ImVec2(4.8f, 4.8f), ImVec2(19.2f, 19.2f), 1.0f};
    // Runs from bottom left to top right, as the menu's bottom bar does when it turns. The cross
    // and the turned plus draw the same line from the other end, so they list it separately.
    const Recorded bottom_x{'L', ImVec2(4.8f, 19.2f), ImVec2(19.2f, 4.8f), 1.0f};
    const Recorded mic_body{'C', ImVec2(9.2f, 2.6f), ImVec2(14.8f, 13.4f), 1.0f};
    // The ends lie 5.6 either side of x = 12. The stand starts at y = 17.6, 5.6 below them, where
    // a half circle of that radius has its lowest point.
    const Recorded mic_arc{'L', ImVec2(17.6f, 12.0f), ImVec2(6.4f, 12.0f), 1.0f};
    const Recorded mic_stand{'L', ImVec2(12.0f, 17.6f), ImVec2(12.0f, 21.2f), 1.0f};
    const Recorded eye_lid{'C', ImVec2(2.2f, 7.2f), ImVec2(21.8f, 16.8f), 1.0f};
    const Recorded eye_iris{'C', ImVec2(8.6f, 8.6f), ImVec2(15.4f, 15.4f), 1.0f};
    // Its top edge at 11.4 is also where the legs of the closed shackle end.
    const Recorded lock_body{'C', ImVec2(4.6f, 11.4f), ImVec2(19.4f, 20.8f), 1.0f};
    const Recorded keyhole{'F', ImVec2(10.8f, 14.8f), ImVec2(13.2f, 17.2f), 1.0f};
    // One state of one glyph with all it should record. For the plus at 0.5, the vertical bar has
    // shrunk from 8.4 to 4.2 either side of 12, so it runs from 7.8 to 16.2 at half alpha.
    struct Case {
        const char* what;
        int kind;
        float state;
        // In drawing order. An empty list means nothing may be recorded, as for kinds outside 0..9
        // and for the check at exactly 0.5, between its last stroke and the first of the cross.
        std::vector<Recorded> ops;
        // Enough for values rounded in the table. Cases with curves or rounded corners override
        // it, up to 0.3 for the eye.
        float tol = 0.02f;
    } cases[] = {
        {"menu: three bars", 0, 0.0f,
         {{'L', ImVec2(3.8f, 6.6f), ImVec2(20.2f, 6.6f), 1.0f},
          {'L', ImVec2(3.8f, 17.4f), ImVec2(20.2f, 17.4f), 1.0f},
          {'L', ImVec2(3.8f, 12.0f), ImVec2(20.2f, 12.0f), 1.0f}}},
        {"menu below 0 is clamped", 0, -1.0f,
         {{'L', ImVec2(3.8f, 6.6f), ImVec2(20.2f, 6.6f), 1.0f},
          {'L', ImVec2(3.8f, 17.4f), ImVec2(20.2f, 17.4f), 1.0f},
          {'L', ImVec2(3.8f, 12.0f), ImVec2(20.2f, 12.0f), 1.0f}}},
        // Half length 8.695 at pi / 16; the middle bar shrinks to 6.15 at half alpha.
        {"menu a quarter in", 0, 0.25f,
         {{'L', ImVec2(12.0f - 8.5280f, 7.95f - 1.6963f), ImVec2(12.0f + 8.5280f, 7.95f + 1.6963f), 1.0f},
          {'L', ImVec2(12.0f - 8.5280f, 16.05f + 1.6963f), ImVec2(12.0f + 8.5280f, 16.05f - 1.6963f), 1.0f},
          {'L', ImVec2(5.85f, 12.0f), ImVec2(18.15f, 12.0f), 0.5f}}},
        {"close: an X without the middle bar", 0, 1.0f, {top_x, bottom_x}},
        {"close above 1 is clamped", 0, 3.0f, {top_x, bottom_x}},
        // Corners rounded at radius 2: the arc at the 58.4-degree top-left
        // corner peaks 1.58 below it, the one at the 63.2-degree tip ends 1.82 short.
        {"play", 1, 0.0f, {{'C', ImVec2(6.8f, 5.58f), ImVec2(17.98f, 18.42f), 1.0f}}, 0.03f},
        // Radius 1.5; the right edge is upright now and keeps its x.
        {"play halfway to pause", 1, 0.5f,
         {{'C', ImVec2(6.4f, 4.866f), ImVec2(14.9f, 19.134f), 1.0f}, {'C', ImVec2(14.0f, 8.0f), ImVec2(18.0f, 16.0f), 0.5f}},
         0.03f},
        {"pause: two bars", 1, 1.0f,
         {{'C', ImVec2(6.0f, 4.0f), ImVec2(10.0f, 20.0f), 1.0f}, {'C', ImVec2(14.0f, 4.0f), ImVec2(18.0f, 20.0f), 1.0f}}},
        {"plus", 2, 0.0f,
         {{'L', ImVec2(3.6f, 12.0f), ImVec2(20.4f, 12.0f), 1.0f}, {'L', ImVec2(12.0f, 3.6f), ImVec2(12.0f, 20.4f), 1.0f}}},
        {"plus halfway to minus", 2, 0.5f,
         {{'L', ImVec2(3.7f, 12.0f), ImVec2(20.3f, 12.0f), 1.0f}, {'L', ImVec2(12.0f, 7.8f), ImVec2(12.0f, 16.2f), 0.5f}}},
        {"minus", 2, 1.0f, {{'L', ImVec2(3.8f, 12.0f), ImVec2(20.2f, 12.0f), 1.0f}}},
        {"plus of the close glyph", 3, 0.0f,
         {{'L', ImVec2(3.6f, 12.0f), ImVec2(20.4f, 12.0f), 1.0f}, {'L', ImVec2(12.0f, 3.6f), ImVec2(12.0f, 20.4f), 1.0f}}},
        {"plus turned into close", 3, 1.0f, {top_x, {'L', ImVec2(19.2f, 4.8f), ImVec2(4.8f, 19.2f), 1.0f}}},
        {"chevron right", 4, 0.0f, {{'L', ImVec2(7.0f, 5.8f), ImVec2(7.0f, 18.2f), 1.0f}}},
        {"chevron down", 4, 1.0f, {{'L', ImVec2(18.2f, 7.0f), ImVec2(5.8f, 7.0f), 1.0f}}},
        // The shaft, then the head's two back-swept sides through its tip.
        {"arrow left", 5, 0.0f,
         {{'L', ImVec2(20.2f, 12.0f), ImVec2(3.8f, 12.0f), 1.0f},
          {'L', ImVec2(7.3355f, 15.5355f), ImVec2(7.3355f, 8.4645f), 1.0f}}},
        {"arrow halfway: up", 5, 0.5f,
         {{'L', ImVec2(12.0f, 20.2f), ImVec2(12.0f, 3.8f), 1.0f},
          {'L', ImVec2(8.4645f, 7.3355f), ImVec2(15.5355f, 7.3355f), 1.0f}}},
        {"arrow right", 5, 1.0f,
         {{'L', ImVec2(3.8f, 12.0f), ImVec2(20.2f, 12.0f), 1.0f},
          {'L', ImVec2(16.6645f, 8.4645f), ImVec2(16.6645f, 15.5355f), 1.0f}}},
        {"check", 6, 0.0f, {{'L', ImVec2(2.88f, 12.0f), ImVec2(21.12f, 4.78f), 1.0f}}},
        // Half of the check's 27.17 units: past the corner by 4.72 of 18.30.
        {"check half undrawn", 6, 0.25f, {{'L', ImVec2(2.88f, 12.0f), ImVec2(12.0934f, 14.9346f), 1.0f}}},
        {"neither check nor cross at half", 6, 0.5f, {}},
        {"first stroke of the cross", 6, 0.75f, {top_x}},
        {"second stroke half drawn", 6, 0.875f, {top_x, {'L', ImVec2(19.2f, 4.8f), ImVec2(12.0f, 12.0f), 1.0f}}},
        {"cross", 6, 1.0f, {top_x, {'L', ImVec2(19.2f, 4.8f), ImVec2(4.8f, 19.2f), 1.0f}}},
        {"eye", 7, 0.0f, {eye_lid, eye_iris}, 0.3f},
        {"eye crossed out", 7, 1.0f, {eye_lid, eye_iris, {'L', ImVec2(3.4f, 3.4f), ImVec2(20.6f, 20.6f), 1.0f}}, 0.3f},
        {"padlock closed", 8, 0.0f,
         {{'L', ImVec2(7.6f, 9.6f), ImVec2(16.4f, 9.6f), 1.0f},
          {'L', ImVec2(7.6f, 9.6f), ImVec2(7.6f, 11.4f), 1.0f},
          {'L', ImVec2(16.4f, 9.6f), ImVec2(16.4f, 11.4f), 1.0f},
          lock_body, keyhole},
         0.05f},
        // Lifted 2.2 units, swung 0.2422 (smoothstep of 0.1538 is 0.0637 of 3.8).
        {"padlock lifted", 8, 0.45f,
         {{'L', ImVec2(7.8422f, 7.4f), ImVec2(16.6422f, 7.4f), 1.0f},
          {'L', ImVec2(7.8422f, 7.4f), ImVec2(7.8422f, 7.4f + 4.0f * (1.0f - 0.06373f)), 1.0f},
          {'L', ImVec2(16.6422f, 7.4f), ImVec2(16.6422f, 11.4f), 1.0f},
          lock_body, keyhole},
         0.05f},
        {"padlock open: the left leg gone", 8, 1.0f,
         {{'L', ImVec2(11.4f, 9.6f), ImVec2(20.2f, 9.6f), 1.0f},
          {'L', ImVec2(20.2f, 9.6f), ImVec2(20.2f, 11.4f), 1.0f},
          lock_body, keyhole},
         0.05f},
        {"microphone", 9, 0.0f, {mic_body, mic_arc, mic_stand}},
        {"microphone half muted", 9, 0.5f, {mic_body, mic_arc, mic_stand, {'L', ImVec2(3.8f, 3.8f), ImVec2(12.0f, 12.0f), 1.0f}}},
        {"microphone muted", 9, 1.0f,
         {mic_body, mic_arc, mic_stand, {'L', ImVec2(3.8f, 3.8f), ImVec2(20.2f, 20.2f), 1.0f}}},
        {"kind 10", 10, 0.5f, {}},
        {"kind -2", -2, 0.5f, {}},
    };
    // For the check, state 0..0.5 takes the stroke back and 0.5..1 draws the cross in two halves:
    // 0.875 is the first stroke whole and half of the second, which ends at (12, 12).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(matches(glyph(c.kind, c.state), c.ops, c.tol));
    }
}

// The fraction is of the whole length and not of the number of legs, so legs of different length
// are used to tell the two apart.
TEST(GlyphShapes, PartialPolylineStopsAtItsFractionOfTheLength)
{
    // Ten units long, so a fifth ends 2 units in, at x = 4.
    const ImVec2 two[2] = {ImVec2(2, 2), ImVec2(12, 2)};
    // 3-4-5 legs: 5 units, then 10 units.
    const ImVec2 three[3] = {ImVec2(0, 0), ImVec2(3, 4), ImVec2(13, 4)};
    // Four units long in all, the first leg having none. Half is 2 units into the second leg, at x
    // = 7; a division by the first leg's length would give no usable point.
    const ImVec2 flat[3] = {ImVec2(5, 5), ImVec2(5, 5), ImVec2(9, 5)};
    struct Case {
        const char* what;
        const ImVec2* points;
        // Passed as it stands, even where it differs from the array's size. The four-point case
        // uses an array of three, so the count has to be refused before the points are read.
        int n;
        float fraction;
        // Fraction 0.6 of the 15 units is 9: the first leg takes 5, and the other 4 lead from (3,
        // 4) to (7, 4).
        std::vector<Recorded> ops;
    } cases[] = {
        {"two points, none", two, 2, 0.0f, {}},
        {"two points, below none", two, 2, -0.5f, {}},
        {"two points, NaN", two, 2, nan_f, {}},
        {"two points, a fifth", two, 2, 0.2f, {{'L', ImVec2(2, 2), ImVec2(4, 2), 1.0f}}},
        {"two points, all", two, 2, 1.0f, {{'L', ImVec2(2, 2), ImVec2(12, 2), 1.0f}}},
        {"two points, past the end", two, 2, 4.0f, {{'L', ImVec2(2, 2), ImVec2(12, 2), 1.0f}}},
        {"three points, within the first leg", three, 3, 0.2f, {{'L', ImVec2(0, 0), ImVec2(1.8f, 2.4f), 1.0f}}},
        {"three points, at the corner", three, 3, 1.0f / 3.0f, {{'L', ImVec2(0, 0), ImVec2(3, 4), 1.0f}}},
        {"three points, into the second leg", three, 3, 0.6f, {{'L', ImVec2(0, 0), ImVec2(7, 4), 1.0f}}},
        {"three points, all", three, 3, 1.0f, {{'L', ImVec2(0, 0), ImVec2(13, 4), 1.0f}}},
        {"a zero-length first leg", flat, 3, 0.5f, {{'L', ImVec2(5, 5), ImVec2(7, 5), 1.0f}}},
        {"one point", two, 1, 0.5f, {}},
        {"four points", three, 4, 0.5f, {}},
        {"no points", nullptr, 2, 0.5f, {}},
    };
    // The radius is 0 here, so the corner stays sharp and the tolerance can be tight.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(matches(partial(c.points, c.n, c.fraction, 0.0f), c.ops, 1e-4f));
    }
    // With a corner radius the drawn part still ends where the fraction says.
    std::vector<Recorded> rounded = partial(three, 3, 0.6f, 1.0f);
    // Rounding must not split the stroke: it stays one op.
    ASSERT_EQ(rounded.size(), 1u);
    // The same end as with a sharp corner, 9 of 15 units along. Only the two end points are
    // compared, not the shape of the corner.
    EXPECT_TRUE(matches(rounded, {{'L', ImVec2(0, 0), ImVec2(7, 4), 1.0f}}, 1e-4f));
}

// Takes the glyphs through the rasterizer and samples single pixels, where the other tests stop at
// vertices or recorded ops.
TEST_F(Glyphs, MenuGlyphPaintsItsBarsAndTheCheckGlyphNothingAtHalf)
{
    // Size 48 at (24, 24): two pixels per unit from (0, 0), so the bars lie
    // on rows 13.2, 24 and 34.8, 4 pixels thick.
    TlnGui::TlnImage image;
    // Clears the list before drawing and not after, so the vertices of the last call can still be
    // counted when it returns.
    auto paint = [&](int kind, float state) {
        again();
        TlnGui::DrawAnimatedGlyph(list, kind, ImVec2(24, 24), style_of(), state, 48.0f);
        image.Resize(48, 48, 0);
        TlnGui::RasterizeDrawList(list, image, ImVec2(0, 0), TlnGui::RasterizeOptions{}, 1.0f);
    };
    // Alpha of one pixel, stored row by row. Nothing checks the range: x and y must be within
    // 0..47.
    auto alpha = [&](int x, int y) { return int(image.Pixels[y * 48 + x] >> IM_COL32_A_SHIFT); };
    paint(0, 0.0f);
    // Each row lies well inside its bar: 13.2 give or take 2 covers 11.2 to 15.2, and 34.8 covers
    // 32.8 to 36.8, so the fringe does not reach the sample.
    for (int y : {13, 24, 34}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(alpha(24, y), 255);
        EXPECT_EQ(alpha(10, y), 255);
        EXPECT_EQ(alpha(3, y), 0); // the bars end at 7.6 plus the round cap
    }
    // Rows 18 and 29 fall in the gaps, from 15.2 to 22 and from 26 to 32.8.
    EXPECT_EQ(alpha(24, 18), 0);
    EXPECT_EQ(alpha(24, 29), 0);
    paint(0, 1.0f);
    EXPECT_EQ(alpha(24, 24), 255); // where the X crosses
    // The arms reach from 4.8 to 19.2 units, 9.6 to 38.4 pixels, so both this sample and the one
    // at (34, 14) are well within an arm.
    EXPECT_EQ(alpha(14, 14), 255);
    EXPECT_EQ(alpha(34, 14), 255);
    EXPECT_EQ(alpha(24, 13), 0);  // the top bar has left its row
    EXPECT_EQ(alpha(10, 24), 0);  // and the middle bar is gone
    paint(6, 0.5f);
    // Counts the vertices of the paint call just above: the state of 0.5 must leave the list
    // empty, not just the pixels clear.
    EXPECT_EQ(vertices(), 0);
}

} // namespace
