// The icon canvas, the renderer and the built-in set on a headless draw
// list: where strokes land, what the reveal and the colour modes draw, and
// that bad input draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <set>
#include <vector>

#include "gui/draw/icons/canvas.h"
#include "gui/draw/icons/icons.h"
#include "gui/draw/icons/set.h"
#include "gui/draw/shapes.h"
#include "gui/tests/draw_list_fixture.h"

namespace {

using drawtest::Box;
using drawtest::inf_f;
using drawtest::nan_f;

constexpr float pi = 3.14159265358979f;
// Full alpha matters here: the tests that call box(255) measure the solid part of a stroke, and a
// translucent colour would leave no vertex at alpha 255 to measure.
const ImU32 white = IM_COL32(255, 255, 255, 255);

// The whole set: ids 0..255.
std::vector<int> all_ids()
{
    std::vector<int> ids;
    for (int id = 0; id < 256; ++id) ids.push_back(id);
    return ids;
}
// The loops over the whole set share this list. A failure is tied to its icon by SCOPED_TRACE(id),
// so the loop variable has to stay the id itself.
const std::vector<int> built_ids = all_ids();

// Copies the vertices out of the list. The tests reuse one list and reset it between draws, so a
// comparison of two draws needs copies that outlive the reset.
std::vector<ImDrawVert> vertices_of(const ImDrawList* list)
{
    return std::vector<ImDrawVert>(list->VtxBuffer.begin(), list->VtxBuffer.end());
}

// Offers two ways to look at an icon. draw() goes through DrawIcon and leaves real vertices in the
// shared list, to be read back with box(), vertices() or count_colour(). canvas() sets up a
// recording instead, so a test can read exact points and ops before any anti-aliasing widens them.
class Icons : public drawtest::DrawList {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since reset() works on the list it prepares. Both
        // anti-aliasing flags are then switched on, because the expected extents in these tests
        // count on a soft fringe outside the stroke and a solid core slightly inside it.
        drawtest::DrawList::SetUp();
        reset(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill);
    }
    // Gives the next draw an empty list with the same flags as SetUp. Without it vertices would
    // pile up, and both the counts and the boxes would mix two icons.
    void again() { reset(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill); }

    // Returns a copy of the vertices and also leaves them in the list. A test that wants box() or
    // count_colour() for this icon must therefore ask before its next draw() call. The position is
    // the centre of the icon: size 48 at (100, 100) covers 76..124.
    std::vector<ImDrawVert> draw(int id, const TlnGui::IconStyle& style, float size = 48.0f,
                                 ImVec2 pos = ImVec2(100, 100))
    {
        again();
        TlnGui::DrawIcon(list, id, pos, style, size);
        return vertices_of(list);
    }

    // A canvas at Scale 1 with its origin at (0, 0), recording.
    TlnGui::IconCanvas canvas(TlnGui::IconRecording* rec, float width = 2.0f, float scale = 1.0f)
    {
        // Emptying the recording here lets a test call canvas() again on the same object and still
        // find its first shape at Contours[0].
        rec->Clear();
        rec->ShapePoints.resize(0);
        TlnGui::IconCanvas c;
        c.DrawList = list;
        c.Origin = ImVec2(0, 0);
        c.Scale = scale;
        c.Style.Color = white;
        c.Style.Width = width;
        c.Style.Cap = TlnGui::LineCap::Round;
        c.Style.Join = TlnGui::LineJoin::Round;
        // The canvas holds a pointer to the caller's recording, so the recording must outlive the
        // canvas. With it set, shapes are stored there and the draw list stays empty, though
        // DrawList is set as well.
        c.Recording = rec;
        return c;
    }

    // Bounds of one contour's points. All contours share the Points array, each owning PointCount
    // entries from FirstPoint. The result follows the recorded path and adds no stroke width, so a
    // line from x 20 to 22 measures 20..22 however thick it is.
    static Box contour_box(const TlnGui::IconRecording& rec, int contour)
    {
        Box b;
        const TlnGui::IconContour& k = rec.Contours[contour];
        for (int i = 0; i < k.PointCount; ++i) b.add(rec.Points[k.FirstPoint + i]);
        return b;
    }
};

TEST_F(Icons, EveryBuiltIconDrawsInsideItsBoxPlusHalfAStroke)
{
    TlnGui::IconStyle style;
    style.Color = white;
    for (int id : built_ids) {
        SCOPED_TRACE(id);
        draw(id, style);
        // Stops the test before box() is read, as an icon without vertices has no bounds worth
        // comparing.
        ASSERT_GT(vertices(), 0);
        EXPECT_TRUE(well_formed());
        // Box 76..124 for size 48 at (100, 100); stroke 4, half 2, and the
        // one-pixel fringe.
        Box b = box();
        EXPECT_GE(b.min_x, 76.0f - 3.01f);
        EXPECT_GE(b.min_y, 76.0f - 3.01f);
        EXPECT_LE(b.max_x, 124.0f + 3.01f);
        EXPECT_LE(b.max_y, 124.0f + 3.01f);
        // And it is an icon, not a speck.
        float w = b.max_x - b.min_x, h = b.max_y - b.min_y;
        // The longer side must pass half the 48-pixel box. The shorter side has a lower limit
        // because of flat icons such as Minus, whose single 4-pixel stroke with its fringe is
        // about 5 pixels high.
        EXPECT_GT(std::max(w, h), 24.0f);
        EXPECT_GT(std::min(w, h), 4.0f);
    }
}

TEST_F(Icons, EveryBuiltIconRecordsOpsInsideItsBoxPlusHalfAStroke)
{
    // A 48-pixel box from (0, 0) with a 4-pixel stroke: recorded, not drawn.
    TlnGui::IconRecording rec;
    for (int id : built_ids) {
        SCOPED_TRACE(id);
        // Scale 2 maps the 24-unit grid onto 48 pixels, and the width of 4 is already in pixels,
        // matching the default stroke for that size.
        TlnGui::IconCanvas c = canvas(&rec, 4.0f, 2.0f);
        TlnGui::DrawBuiltinIcon(c, id);
        ASSERT_GT(rec.Ops.Size, 0);
        EXPECT_EQ(vertices(), 0);
        for (const TlnGui::IconOp& op : rec.Ops) {
            // Kind 0 is a stroke, whose bounds cover only its path, so half its width is added by
            // hand: 4 / 2 = 2 pixels. A fill already ends at its bounds and adds nothing. That
            // gives the limits of -2 and 48 + 2 = 50, with 0.001 for rounding.
            const float reach = op.Kind == 0 ? op.Width * 0.5f : 0.0f;
            EXPECT_GT(op.ContourCount, 0);
            EXPECT_GE(op.BoundsMin.x - reach, -2.001f);
            EXPECT_GE(op.BoundsMin.y - reach, -2.001f);
            EXPECT_LE(op.BoundsMax.x + reach, 50.001f);
            EXPECT_LE(op.BoundsMax.y + reach, 50.001f);
        }
    }
}

TEST_F(Icons, IdsOutsideTheSetDrawNothing)
{
    // Registered ids start at 1024 and none is registered here.
    TlnGui::IconStyle style;
    style.Color = white;
    // The values sit on both sides of the edges: -1 and 256 next to the built-in range, 1023 and
    // 1024 around the start of the registered ids. The two integer extremes would expose an id
    // that is offset or negated before it is checked.
    for (int id : {-1, -1000, 256, 300, 1023, 1024, 1025, 5000, INT32_MIN, INT32_MAX}) {
        draw(id, style);
        EXPECT_EQ(vertices(), 0) << id;
    }
    TlnGui::IconRecording rec;
    TlnGui::IconCanvas c = canvas(&rec);
    // Called directly as well, because the built-in drawing function must turn away bad ids itself
    // and not lean on DrawIcon to do so.
    TlnGui::DrawBuiltinIcon(c, 256);
    TlnGui::DrawBuiltinIcon(c, -1);
    EXPECT_EQ(rec.Ops.Size, 0);
}

TEST_F(Icons, SharedDrawingsGiveIdenticalVertices)
{
    // The two ids in each pair show one drawing. The comparison below is exact, with no tolerance,
    // since equal calls with equal arguments give equal floats. Changing the art of one id means
    // changing its partner too, or taking the pair out.
    const int pairs[][2] = {{0, 103},  {18, 58},   {20, 44},   {21, 45},   {62, 64},  {66, 105},
                            {76, 104}, {83, 111},  {90, 133},  {16, 92},   {101, 108}, {106, 208},
                            {107, 131}, {113, 122}, {15, 211}};
    TlnGui::IconStyle style;
    style.Color = IM_COL32(200, 180, 40, 255);
    for (const auto& p : pairs) {
        std::vector<ImDrawVert> a = draw(p[0], style), b = draw(p[1], style);
        // The sizes must match before the loop, which indexes b with a's length.
        ASSERT_EQ(a.size(), b.size()) << p[0] << " " << p[1];
        ASSERT_FALSE(a.empty());
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i].pos.x, b[i].pos.x) << p[0] << " " << p[1] << " vertex " << i;
            ASSERT_EQ(a[i].pos.y, b[i].pos.y) << p[0] << " " << p[1] << " vertex " << i;
            ASSERT_EQ(a[i].col, b[i].col);
        }
    }
}

TEST_F(Icons, DrawingsThatDifferByAnArgumentDiffer)
{
    const int pairs[][2] = {{0, 1},     {6, 11},    {16, 93},   {16, 94},   {76, 77},   {108, 109},
                            {152, 153}, {159, 160}, {64, 65},   {173, 174}, {107, 132}, {88, 89},
                            {67, 68},   {70, 71},   {90, 91},   {124, 200}, {147, 148}, {157, 158},
                            {203, 204}, {168, 169}, {168, 170}, {155, 156}, {221, 180}, {206, 207}};
    TlnGui::IconStyle style;
    style.Color = white;
    for (const auto& p : pairs) {
        std::vector<ImDrawVert> a = draw(p[0], style), b = draw(p[1], style);
        // A different vertex count is enough to tell two drawings apart. Positions are compared
        // only when the counts agree, which also keeps b[i] within range. Colours are left out, so
        // a pair has to differ in shape.
        bool same = a.size() == b.size();
        for (size_t i = 0; same && i < a.size(); ++i) same = a[i].pos.x == b[i].pos.x && a[i].pos.y == b[i].pos.y;
        EXPECT_FALSE(same) << p[0] << " " << p[1];
    }
}

TEST_F(Icons, MirroredDrawingsMirrorAboutTheBoxMiddle)
{
    // Door in and out, undo and redo, skip back and forward: the same shape
    // flipped left to right.
    TlnGui::IconStyle style;
    style.Color = white;
    for (auto p : {std::pair{6, 11}, std::pair{152, 153}, std::pair{147, 148}}) {
        draw(p.first, style);
        // box(255) takes in just the fully opaque vertices, so the fringe does not blur the
        // comparison.
        Box a = box(255);
        draw(p.second, style);
        Box b = box(255);
        // The gap on the left of one icon must equal the gap on the right of the other. If the
        // first starts at x = 80, 4 pixels in from 76, its mirror has to end at 120, 4 pixels in
        // from 124. Heights are compared directly, as the flip leaves y alone.
        EXPECT_NEAR(a.min_x - 76.0f, 124.0f - b.max_x, 0.05f) << p.first;
        EXPECT_NEAR(a.max_x - 76.0f, 124.0f - b.min_x, 0.05f) << p.first;
        EXPECT_NEAR(a.min_y, b.min_y, 0.05f);
    }
}

TEST_F(Icons, ProgressZeroDrawsNothingAndOneTheWholeIcon)
{
    TlnGui::IconStyle style;
    style.Color = white;
    for (int id : {112, 143, 18, 131, 244}) {
        std::vector<ImDrawVert> whole = draw(id, style);
        TlnGui::IconStyle s = style;
        // NaN belongs with zero and the negatives here. Every ordered comparison with NaN is
        // false, so a plain "progress <= 0" check would let it through.
        for (float p : {0.0f, -0.5f, nan_f}) {
            s.Progress = p;
            EXPECT_TRUE(draw(id, s).empty()) << id << " at " << p;
        }
        s.Progress = 1.0f;
        EXPECT_EQ(draw(id, s).size(), whole.size()) << id;
        s.Progress = 7.0f; // beyond 1 is whole
        EXPECT_EQ(draw(id, s).size(), whole.size()) << id;
        // Half drawn: a part of the whole, and not all of it.
        draw(id, style);
        Box full = box();
        s.Progress = 0.5f;
        std::vector<ImDrawVert> half = draw(id, s);
        Box part = box();
        ASSERT_FALSE(half.empty()) << id;
        EXPECT_GE(part.min_x, full.min_x - 1e-3f) << id;
        EXPECT_LE(part.max_x, full.max_x + 1e-3f) << id;
        EXPECT_GE(part.min_y, full.min_y - 1e-3f) << id;
        EXPECT_LE(part.max_y, full.max_y + 1e-3f) << id;
        // Compares positions and not colours, so a fill that merely fades in would count as
        // unchanged. The icons listed above have to show a change in geometry at half progress.
        bool same = half.size() == whole.size();
        for (size_t i = 0; same && i < half.size(); ++i)
            same = half[i].pos.x == whole[i].pos.x && half[i].pos.y == whole[i].pos.y;
        EXPECT_FALSE(same) << id;
    }
}

TEST_F(Icons, TheRevealDrawsOpsOneAfterAnotherInDrawingOrder)
{
    // Cross: two equal diagonals, the first from top left to bottom right.
    // At size 24 the box is 88..112 and the diagonals run 5.6..18.4.
    TlnGui::IconStyle style;
    style.Color = white;
    struct Case {
        float progress;
        float first_end;  // how far along the first diagonal the solid core reaches
        bool second;
    };
    // The two diagonals are equally long, so each takes half of the progress. At 0.25 the first is
    // half drawn, at 0.5 it is complete and the second has not begun, and at 0.75 the second is
    // half drawn.
    for (Case c : {Case{0.5f, 1.0f, false}, Case{0.25f, 0.5f, false}, Case{0.75f, 1.0f, true}}) {
        SCOPED_TRACE(c.progress);
        style.Progress = c.progress;
        draw(113, style, 24.0f);
        Box b = box(255);
        ASSERT_FALSE(b.empty());
        // At size 24 one grid unit is one pixel. The first diagonal starts at 88 + 5.6 = 93.6 and
        // is 12.8 long on each axis, so it ends at 106.4 when whole and at 100 when half drawn.
        float end = 88.0f + 5.6f + 12.8f * c.first_end;
        if (!c.second) {
            EXPECT_NEAR(b.max_x, end + 1.0f, 0.6f); // half the 2 px stroke past the end
            EXPECT_NEAR(b.max_y, end + 1.0f, 0.6f);
        } else {
            // The second diagonal has started from its top right end.
            EXPECT_NEAR(b.max_x, 88.0f + 18.4f + 1.0f, 0.6f);
            // The right edge cannot prove that the second diagonal has begun, because the finished
            // first one reaches the same x. The search looks near the top right end, about (106.4,
            // 93.6), where the first diagonal has no vertices: it runs along x = y.
            bool second_started = false;
            for (const ImDrawVert& v : list->VtxBuffer)
                if (v.pos.x > 104.0f && v.pos.y < 96.0f) second_started = true;
            EXPECT_TRUE(second_started);
        }
    }
}

TEST_F(Icons, AFillBeingRevealedFadesIn)
{
    // Star 64 is one fill op: at half progress it shows at half alpha.
    TlnGui::IconStyle style;
    style.Color = white;
    style.Progress = 0.5f;
    draw(64, style);
    int top = 0;
    // The highest alpha is the one to read, since fringe vertices are fainter than the body of the
    // fill. Half of 255 is 127.5, which rounds to 128.
    for (const ImDrawVert& v : list->VtxBuffer) top = std::max(top, int(v.col >> IM_COL32_A_SHIFT));
    EXPECT_EQ(top, 128);
}

TEST_F(Icons, BadInputDrawsNothingOrOnlyFiniteVertices)
{
    struct Case {
        const char* what;
        float size;
        ImVec2 pos;
        float width, scale, opacity, rotation;
        ImVec2 offset;
        // False demands an empty list. True asks no more than that whatever is drawn be well
        // formed, so those rows do not check that vertices exist.
        bool draws;
    };
    const Case cases[] = {
        {"nan size", nan_f, {100, 100}, 0, 1, 1, 0, {0, 0}, false},
        {"zero size", 0, {100, 100}, 0, 1, 1, 0, {0, 0}, false},
        {"negative size", -24, {100, 100}, 0, 1, 1, 0, {0, 0}, false},
        {"infinite size", inf_f, {100, 100}, 0, 1, 1, 0, {0, 0}, false},
        {"nan place", 48, {nan_f, 100}, 0, 1, 1, 0, {0, 0}, false},
        {"infinite offset", 48, {100, 100}, 0, 1, 1, 0, {inf_f, 0}, false},
        {"zero scale", 48, {100, 100}, 0, 0, 1, 0, {0, 0}, false},
        {"nan scale", 48, {100, 100}, 0, nan_f, 1, 0, {0, 0}, false},
        {"zero opacity", 48, {100, 100}, 0, 1, 0, 0, {0, 0}, false},
        {"nan rotation", 48, {100, 100}, 0, 1, 1, nan_f, {0, 0}, false},
        {"nan stroke", 48, {100, 100}, nan_f, 1, 1, 0, {0, 0}, false},
        {"huge stroke", 48, {100, 100}, 1e30f, 1, 1, 0, {0, 0}, true},
        {"huge scale", 48, {100, 100}, 0, 1e30f, 1, 0, {0, 0}, true},
        {"tiny size", 1e-6f, {100, 100}, 0, 1, 1, 0, {0, 0}, true},
        {"opacity above one", 48, {100, 100}, 0, 1, 5, 0, {0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TlnGui::IconStyle style;
        style.Color = white;
        // A width of 0 in the table selects the default stroke, so those rows test their other
        // values with an ordinary line.
        style.StrokeWidth = c.width;
        style.Scale = c.scale;
        style.Opacity = c.opacity;
        style.Rotation = c.rotation;
        style.Offset = c.offset;
        for (int id : {112, 106, 18, 131, 22, 235}) {
            again();
            TlnGui::DrawIcon(list, id, c.pos, style, c.size);
            // Checked for the drawing rows too. A value of 1e30 is finite, but its square is far
            // above the largest float, about 3.4e38, so a length computed from it could turn
            // infinite and spread into the vertices.
            EXPECT_TRUE(well_formed()) << id;
            if (!c.draws) {
                EXPECT_EQ(vertices(), 0) << id;
            }
        }
    }
    // The last table row may have left vertices behind, so the list is emptied before the null
    // calls. These must return without touching a list at all.
    again();
    TlnGui::DrawIcon(nullptr, 112, ImVec2(10, 10), TlnGui::IconStyle{}, 24.0f);
    TlnGui::AddIcon(nullptr, 112, ImVec2(10, 10), white, 24.0f, 2.0f);
    EXPECT_EQ(vertices(), 0);
}

TEST_F(Icons, AddIconIsDrawIconInOneColourOutlinedAndWhole)
{
    TlnGui::IconStyle style;
    style.Color = IM_COL32(10, 200, 30, 255);
    // The default at size 32 would be 32 / 12, about 2.67, so a width of 3 shows whether AddIcon
    // passes its stroke argument on.
    style.StrokeWidth = 3.0f;
    for (int id : {112, 143, 106}) {
        std::vector<ImDrawVert> a = draw(id, style, 32.0f);
        again();
        TlnGui::AddIcon(list, id, ImVec2(100, 100), style.Color, 32.0f, 3.0f);
        std::vector<ImDrawVert> b = vertices_of(list);
        ASSERT_EQ(a.size(), b.size()) << id;
        for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i].pos.x, b[i].pos.x) << id;
    }
}

TEST_F(Icons, TheStrokeWidthDefaultsToATwelfthOfTheSizeAndScalesWithTheStyle)
{
    // Minus: one horizontal line; its solid core is the stroke width high.
    struct Case {
        float size, width, scale, expected;
    };
    // A width of 0 means size / 12, and the style's scale multiplies either kind of width: 48 / 12
    // = 4, 24 / 12 * 1.5 = 3, and an explicit 3 at scale 2 gives 6.
    for (Case c : {Case{48, 0, 1, 4}, Case{24, 0, 1, 2}, Case{48, 3, 1, 3}, Case{24, 3, 2, 6}, Case{24, 0, 1.5f, 3}}) {
        TlnGui::IconStyle style;
        style.Color = white;
        style.StrokeWidth = c.width;
        style.Scale = c.scale;
        draw(115, style, c.size);
        Box core = box(255);
        // The anti-aliased core stops half a pixel inside each edge.
        EXPECT_NEAR(core.max_y - core.min_y, c.expected - 1.0f, 0.05f) << c.size << " " << c.width << " " << c.scale;
    }
}

TEST_F(Icons, AtRestThePlaceSnapsToWholePixelsButNotWhenTurnedOrScaled)
{
    TlnGui::IconStyle style;
    style.Color = white;
    std::vector<ImDrawVert> at_whole = draw(112, style, 24.0f, ImVec2(100.0f, 100.0f));
    // Rounds to the same (100, 100) as the draw before it, so the vertices must agree exactly and
    // not just closely.
    std::vector<ImDrawVert> nearby = draw(112, style, 24.0f, ImVec2(100.3f, 99.8f));
    ASSERT_EQ(at_whole.size(), nearby.size());
    for (size_t i = 0; i < at_whole.size(); ++i) ASSERT_EQ(at_whole[i].pos.x, nearby[i].pos.x);
    style.Rotation = 1e-7f; // any turn at all turns snapping off
    draw(112, style, 24.0f, ImVec2(100.3f, 99.8f));
    Box turned = box(255);
    style.Rotation = 0.0f;
    draw(112, style, 24.0f, ImVec2(100.0f, 100.0f));
    Box still = box(255);
    // The 0.3 left over from x = 100.3 has to survive. A turn of 1e-7 moves the icon's points by
    // far less than the 0.01 tolerance, so the difference comes from the position alone.
    EXPECT_NEAR(turned.min_x - still.min_x, 0.3f, 0.01f);
    // Scaled by 1.5 (a 36 px box about the same centre): not snapped either.
    style.Scale = 1.5f;
    draw(112, style, 24.0f, ImVec2(100.3f, 99.8f));
    // Kept in a variable because the next draw replaces the list, after which box(255) describes
    // the icon at whole pixels.
    Box moved = box(255);
    draw(112, style, 24.0f, ImVec2(100.0f, 100.0f));
    EXPECT_NEAR(moved.min_x - box(255).min_x, 0.3f, 0.01f);
}

TEST_F(Icons, RotationTurnsTheIconAboutItsCentre)
{
    // Minus turned a quarter becomes a vertical bar through the centre.
    TlnGui::IconStyle style;
    style.Color = white;
    style.Rotation = pi * 0.5f;
    draw(115, style, 48.0f);
    Box b = box(255);
    EXPECT_NEAR((b.min_x + b.max_x) * 0.5f, 100.0f, 0.01f);
    EXPECT_LT(b.max_x - b.min_x, 4.0f);
    // The line is 29.6 pixels long. Its ends add half the 4-pixel stroke each, and the solid core
    // stops half a pixel short at both ends, which leaves 32.6.
    EXPECT_NEAR(b.max_y - b.min_y, 29.6f + 4.0f - 1.0f, 0.1f);
}

TEST_F(Icons, ColoursResolveByMode)
{
    // The colours are resolved against the current ImGui style, so both entries are set before the
    // first case. A colour of 0 falls back to the text colour. In mode 2 an unset second colour
    // takes the window background's red, green and blue but the main colour's alpha, hence 200 and
    // not the background's own 0.5.
    ImGui::GetStyle().Colors[ImGuiCol_Text] = ImVec4(1, 1, 1, 1);
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = ImVec4(0, 0, 0, 0.5f);
    struct Case {
        ImU32 colour, colour2;
        int mode;
        float opacity;
        ImU32 want, want2;
    };
    const Case cases[] = {
        {0, 0, 0, 1, IM_COL32(255, 255, 255, 255), IM_COL32(255, 255, 255, 71)},
        {IM_COL32(200, 10, 10, 200), 0, 1, 1, IM_COL32(200, 10, 10, 200), IM_COL32(200, 10, 10, 56)},
        {IM_COL32(200, 10, 10, 200), 0, 2, 1, IM_COL32(200, 10, 10, 200), IM_COL32(0, 0, 0, 200)},
        {IM_COL32(200, 10, 10, 200), 0, 7, 1, IM_COL32(200, 10, 10, 200), IM_COL32(200, 10, 10, 56)},
        {IM_COL32(200, 10, 10, 255), IM_COL32(1, 2, 3, 100), 2, 0.5f, IM_COL32(200, 10, 10, 128),
         IM_COL32(1, 2, 3, 50)},
        {IM_COL32(200, 10, 10, 255), 0, 0, 3.0f, IM_COL32(200, 10, 10, 255), IM_COL32(200, 10, 10, 71)},
    };
    // Outside mode 2 an unset second colour is the main one at about 0.28 of its alpha: 255 gives
    // 71 and 200 gives 56. An unknown mode such as 7 resolves the same way. Opacity scales both
    // alphas, so 0.5 turns 255 into 128 and 100 into 50, and an opacity of 3 acts as 1.
    for (const Case& c : cases) {
        TlnGui::IconStyle s;
        s.Color = c.colour;
        s.Color2 = c.colour2;
        s.Mode = c.mode;
        s.Opacity = c.opacity;
        TlnGui::IconColors r = TlnGui::ResolveIconColors(s);
        EXPECT_EQ(r.Color, c.want) << c.mode;
        EXPECT_EQ(r.Color2, c.want2) << c.mode;
    }
}

// Matches the packed colour exactly, alpha included. Transparent fringe vertices are therefore not
// counted, and a faint copy of a colour counts separately from the solid one.
int count_colour(const ImDrawList* list, ImU32 rgb_with_alpha)
{
    int n = 0;
    for (const ImDrawVert& v : list->VtxBuffer)
        if (v.col == rgb_with_alpha) ++n;
    return n;
}

TEST_F(Icons, FilledModeFillsClosedOutlinesAndCutsInnerDetailsInColourTwo)
{
    const ImU32 red = IM_COL32(220, 20, 20, 255), blue = IM_COL32(20, 20, 220, 255);
    TlnGui::IconStyle style;
    style.Color = red;
    style.Color2 = blue;
    // The check alone: one open stroke, so filled draws exactly as outlined.
    std::vector<ImDrawVert> outline = draw(112, style);
    style.Mode = TlnGui::IconModeFilled;
    std::vector<ImDrawVert> filled = draw(112, style);
    EXPECT_EQ(outline.size(), filled.size());
    // Reads the list left by the filled draw just above, so no other draw may come between them.
    EXPECT_EQ(count_colour(list, blue), 0);
    // Ready: the circle filled in the colour, the check inside in colour two.
    style.Mode = TlnGui::IconModeOutline;
    size_t ready_outline = draw(106, style).size();
    EXPECT_EQ(count_colour(list, blue), 0);
    style.Mode = TlnGui::IconModeFilled;
    draw(106, style);
    // The filled icon must have more vertices than the outlined one, which shows that a fill was
    // added.
    EXPECT_GT(size_t(vertices()), ready_outline);
    EXPECT_GT(count_colour(list, blue), 0);
    // The centre of the check stroke is blue, the ring around it red.
    bool blue_near_check = false;
    // Looks around the grid point (10.4, 15.4). At two pixels per unit from the corner at 76 that
    // is (96.8, 106.8). The 3-pixel margin leaves room for half the stroke and a rounded corner.
    for (const ImDrawVert& v : list->VtxBuffer)
        if (v.col == blue && std::fabs(v.pos.x - (76.0f + 10.4f * 2.0f)) < 3.0f &&
            std::fabs(v.pos.y - (76.0f + 15.4f * 2.0f)) < 3.0f)
            blue_near_check = true;
    EXPECT_TRUE(blue_near_check);
}

TEST_F(Icons, InFilledModeOnlyWhatLiesInsideAFilledOutlineTakesColourTwo)
{
    // Gear: the hub lies inside the body and is cut out in colour two; the
    // teeth reach past the body and stay in the colour.
    const ImU32 red = IM_COL32(220, 20, 20, 255), blue = IM_COL32(20, 20, 220, 255);
    TlnGui::IconStyle style;
    style.Color = red;
    style.Color2 = blue;
    style.Mode = TlnGui::IconModeFilled;
    draw(10, style);
    Box hub, teeth;
    for (const ImDrawVert& v : list->VtxBuffer) {
        if (v.col == blue) hub.add(v.pos);
        // Distance from the icon's centre in pixels. Beyond 16 pixels, or 8 grid units, red
        // vertices are taken as belonging to the teeth.
        float r = std::hypot(v.pos.x - 100.0f, v.pos.y - 100.0f);
        if (v.col == red && r > 16.0f) teeth.add(v.pos);
    }
    ASSERT_FALSE(hub.empty());
    // The hub's radius of 2.6 units is 5.2 pixels. Half the stroke adds 2 and the fringe 0.5, so
    // blue must stay within 7.7 pixels of the centre on either side.
    EXPECT_LT(hub.max_x, 100.0f + 2.6f * 2.0f + 2.5f);
    EXPECT_GT(hub.min_x, 100.0f - 2.6f * 2.0f - 2.5f);
    EXPECT_FALSE(teeth.empty());
}

TEST_F(Icons, DuotoneFillsClosedOutlinesInAFaintCopyOfTheColour)
{
    TlnGui::IconStyle style;
    style.Color = IM_COL32(220, 20, 20, 255);
    style.Mode = TlnGui::IconModeDuotone;
    draw(106, style);
    // The faint fill has alpha 71, about 0.28 of 255, while the strokes drawn with it keep the
    // full 255. Both have to be present.
    EXPECT_GT(count_colour(list, IM_COL32(220, 20, 20, 71)), 0);
    EXPECT_GT(count_colour(list, IM_COL32(220, 20, 20, 255)), 0);
}

TEST_F(Icons, AShapeRecordedBeforeALargerOneThatHoldsItIsAFillTargetToo)
{
    // Gear: the outer circle first, then the hub inside it; Copy: two
    // overlapping squares, neither inside the other; Mask: the outline then
    // the mouth ring, which pokes out below, so both are targets.
    TlnGui::IconRecording rec;
    TlnGui::IconCanvas c = canvas(&rec);
    c.Circle(12, 12, 3);  // small first
    c.Circle(12, 12, 9);  // large after
    c.Circle(12, 12, 5);  // inside the large one, recorded after it
    ASSERT_EQ(rec.Ops.Size, 3);
    // The first op passed is the possible container and the second the shape that may lie inside
    // it. A radius of 3 cannot hold 9, but 9 holds both 5 and 3, whether they were recorded after
    // it or before it.
    EXPECT_FALSE(TlnGui::IconOpInside(rec, rec.Ops[0], rec.Ops[1]));
    EXPECT_TRUE(TlnGui::IconOpInside(rec, rec.Ops[1], rec.Ops[2]));
    EXPECT_TRUE(TlnGui::IconOpInside(rec, rec.Ops[1], rec.Ops[0]));
    // These become ops 3 and 4. They overlap without either holding the other, so the answer must
    // be no in both directions.
    c.Rect(2, 2, 10, 10, 0);
    c.Rect(6, 6, 20, 20, 0);
    EXPECT_FALSE(TlnGui::IconOpInside(rec, rec.Ops[3], rec.Ops[4]));
    EXPECT_FALSE(TlnGui::IconOpInside(rec, rec.Ops[4], rec.Ops[3]));
}

// [SECTION] Canvas primitives

TEST_F(Icons, ALineStrokesBetweenItsMappedEndsWithRoundCaps)
{
    // Built by hand without a recording, so the stroke goes straight to the draw list. The origin
    // is added to the grid points: x 2 and 22 become 52 and 72, and y 12 becomes 72.
    TlnGui::IconCanvas c;
    c.DrawList = list;
    c.Origin = ImVec2(50, 60);
    c.Scale = 1.0f;
    c.Style.Color = white;
    c.Style.Width = 2.0f;
    c.Line(2, 12, 22, 12);
    Box all = box();
    EXPECT_NEAR(all.min_x, 52.0f - 1.0f - 0.5f, 0.05f); // the round cap and its fringe
    EXPECT_NEAR(all.max_x, 72.0f + 1.0f + 0.5f, 0.05f);
    EXPECT_NEAR((all.min_y + all.max_y) * 0.5f, 72.0f, 0.01f);
}

TEST_F(Icons, ArcsCloseOnlyAtAFullTurn)
{
    TlnGui::IconRecording rec;
    TlnGui::IconCanvas c = canvas(&rec);
    // Four calls leave two contours. The full turn closes, and 6.28 falls about 0.003 short of it
    // and stays open. An arc with no sweep and one with no radius record nothing, so they do not
    // shift the indices checked below.
    c.Arc(12, 12, 9, 0, 2 * pi);
    c.Arc(12, 12, 9, 0, 6.28f);
    c.Arc(12, 12, 9, 1, 1);
    c.Arc(12, 12, 0, 0, 2);
    ASSERT_EQ(rec.Contours.Size, 2);
    EXPECT_EQ(rec.Contours[0].Closed, 1);
    EXPECT_EQ(rec.Contours[1].Closed, 0);
}

TEST_F(Icons, PointCountsFollowTheChordTolerance)
{
    TlnGui::IconRecording rec;
    TlnGui::IconCanvas c = canvas(&rec);
    c.Dot(12, 12, 1); // radius 1 px: the twelve-point floor
    ASSERT_EQ(rec.Contours.Size, 1);
    EXPECT_EQ(rec.Contours[0].PointCount, 12);
    Box dot = contour_box(rec, 0);
    // One of the twelve points sits exactly at the top of the circle, so the bound is 12 - 1 with
    // no loss to the chords.
    EXPECT_NEAR(dot.min_y, 11.0f, 1e-4f);
    c = canvas(&rec, 2.0f, 10.0f);
    // The radius is 9 * 10 = 90 pixels plus 1 for half the stroke, so the tolerance is held at the
    // outer edge of the line and not on its path.
    c.Circle(12, 12, 9); // R = 91 px
    // A chord that strays at most 0.2 pixels from a circle of radius R spans an angle of 2 *
    // acos(1 - 0.2 / R). For R = 91 that is about 0.1326 radians, and a full turn divided by it is
    // 47.4, rounded up to 48 points.
    int k = int(std::ceil(2 * pi / (2 * std::acos(1 - 0.2f / 91.0f))));
    EXPECT_EQ(rec.Contours[0].PointCount, k);
    // At 9001 pixels the same formula asks for more than 470 points, so the limit of 256 decides.
    c = canvas(&rec, 2.0f, 1000.0f);
    c.Circle(12, 12, 9); // the 256 ceiling
    EXPECT_EQ(rec.Contours[0].PointCount, 256);
}

TEST_F(Icons, AFilledRectCoversWhatTheStrokedOneDoes)
{
    TlnGui::IconRecording rec;
    TlnGui::IconCanvas c = canvas(&rec);
    // The fill grows by half the 2-pixel stroke on each side, so 4..20 becomes 3..21 and the
    // corner radius goes from 2 to 3.
    c.FillRect(4, 4, 20, 20, 2);
    ASSERT_EQ(rec.Ops.Size, 1);
    EXPECT_EQ(rec.Ops[0].Kind, 1);
    Box b = contour_box(rec, 0);
    EXPECT_NEAR(b.min_x, 3.0f, 1e-4f);
    EXPECT_NEAR(b.max_y, 21.0f, 1e-4f);
    // Corner radius 3: the top edge's straight part ends 3 in from the side.
    const TlnGui::IconContour& k = rec.Contours[0];
    // The second point is where the straight top edge meets the right-hand corner: 21 - 3 = 18.
    // This ties the test to the order in which the outline is walked.
    EXPECT_NEAR(rec.Points[k.FirstPoint + 1].x, 18.0f, 1e-4f);
    EXPECT_NEAR(rec.Points[k.FirstPoint + 1].y, 3.0f, 1e-4f);
}

TEST_F(Icons, StarPointsAlternateFromTheTopClockwise)
{
    TlnGui::IconRecording rec;
    TlnGui::IconCanvas c = canvas(&rec);
    c.Star(true, 12, 12, 10);
    ASSERT_EQ(rec.Contours.Size, 1);
    // Five tips and five notches. The filled star keeps them sharp, so its points can be checked
    // by index.
    ASSERT_EQ(rec.Contours[0].PointCount, 10);
    const ImVec2* p = rec.Points.Data;
    EXPECT_NEAR(p[0].x, 12.0f, 1e-4f);
    EXPECT_NEAR(p[0].y, 2.0f, 1e-4f);
    EXPECT_GT(p[1].x, 12.0f); // the next point lies to the right: clockwise
    // The notches lie at 0.44 of the outer radius: 10 * 0.44 = 4.4.
    EXPECT_NEAR(std::hypot(p[1].x - 12, p[1].y - 12), 4.4f, 1e-4f);
    c = canvas(&rec);
    c.Star(false, 12, 12, 10);
    ASSERT_EQ(rec.Ops.Size, 1);
    EXPECT_EQ(rec.Ops[0].Kind, 0);
    EXPECT_EQ(rec.Contours[0].Closed, 1);
    Box b = contour_box(rec, 0);
    EXPECT_GT(b.min_y, 2.0f); // the rounded tip stays just inside the point
    EXPECT_LT(b.min_y, 4.0f);
}

TEST_F(Icons, AnIconStrokeNeverBecomesADot)
{
    const ImVec2 same[2] = {ImVec2(10, 10), ImVec2(10, 10)};
    const ImVec2 tiny[2] = {ImVec2(10, 10), ImVec2(10.0005f, 10)};
    TlnGui::IconCanvas c;
    c.DrawList = list;
    c.Style.Color = white;
    c.Style.Width = 2.0f;
    c.StrokePoints(same, 2, false, 1, 1, 0, 0);
    // These two points are distinct but only 0.0005 pixels apart, so a test for equal points alone
    // would not catch them. Such a stroke must vanish and not show up as a round blob made of its
    // two caps.
    c.StrokePoints(tiny, 2, false, 1, 1, 0, 0);
    c.StrokePoints(same, 1, false, 1, 1, 0, 0);
    c.StrokePoints(nullptr, 2, false, 1, 1, 0, 0);
    c.Line(5, 5, 5, 5);
    c.Circle(5, 5, 0);
    c.Ellipse(5, 5, 3, -1);
    c.Disc(5, 5, 0);
    c.Dot(5, 5, 0);
    c.DashedLine(1, 1, 1, 1, 2, 1);
    c.DashedLine(1, 1, 9, 1, 0, 1);
    c.DashedCircle(5, 5, 0, 1, 1);
    const ImVec2 two[2] = {ImVec2(1, 1), ImVec2(5, 5)};
    // Two points enclose no area, so there is nothing to fill.
    c.FillPolygon(two, 2);
    c.Polyline(two, 1, false, 1);
    // One check covers every call above, since they all draw into the same list. A failure here
    // does not tell which of them left vertices.
    EXPECT_EQ(vertices(), 0);
}

TEST_F(Icons, RoundedCornersAtSize48HaveATwoPixelRadius)
{
    TlnGui::IconRecording rec;
    TlnGui::IconCanvas c = canvas(&rec, 4.0f, 2.0f);
    const ImVec2 corner[3] = {ImVec2(4, 4), ImVec2(20, 4), ImVec2(20, 20)};
    c.Polyline(corner, 3, false, 1.0f);
    ASSERT_EQ(rec.Contours.Size, 1);
    // A right angle at (40, 8) px: the arc's middle lies (sqrt 2 - 1) r from it.
    float nearest = 1e9f;
    for (const ImVec2& p : rec.Points) nearest = std::min(nearest, std::hypot(p.x - 40.0f, p.y - 8.0f));
    // For a radius of 2 pixels the distance is 0.414 * 2, about 0.83. A sharp corner would give 0,
    // because the corner point itself would be recorded.
    EXPECT_NEAR(nearest, (std::sqrt(2.0f) - 1.0f) * 2.0f, 0.01f);
}

TEST_F(Icons, DashesRunFromTheStartAndStopAtTheEnd)
{
    TlnGui::IconRecording rec;
    TlnGui::IconCanvas c = canvas(&rec);
    c.DashedLine(2, 12, 22, 12, 4, 2); // dashes at 0, 6, 12, 18: the last cut to 2
    ASSERT_EQ(rec.Contours.Size, 4);
    Box last = contour_box(rec, 3);
    EXPECT_NEAR(last.min_x, 20.0f, 1e-4f);
    EXPECT_NEAR(last.max_x, 22.0f, 1e-4f);
    c = canvas(&rec);
    c.DashedCircle(12, 12, 5, 2, 1);
    // The circumference is 31.42 and a dash with its gap takes 2 + 1 = 3, so 10.47 rounds up to 11
    // dashes, the last one cut short. The small subtraction avoids counting an extra dash that
    // would start right at the end.
    int arcs = int(std::ceil((2 * pi * 5 - 0.0001f) / 3.0f));
    EXPECT_EQ(rec.Contours.Size, arcs);
    EXPECT_NEAR(rec.Points[0].x, 17.0f, 1e-4f); // from 3 o'clock
    EXPECT_NEAR(rec.Points[0].y, 12.0f, 1e-4f);
}

TEST_F(Icons, AScaledCanvasKeepsTheGridCentreInPlace)
{
    TlnGui::IconCanvas in;
    in.Origin = ImVec2(100, 200);
    in.Scale = 2.0f;
    TlnGui::IconCanvas out;
    // The input maps (12, 12) to (124, 224). At half the scale the origin has to move to (112,
    // 212) for that point to stay put, so changing the scale alone would not be enough.
    TlnGui::ScaleIconCanvas(&out, in, 0.5f);
    EXPECT_FLOAT_EQ(out.Scale, 1.0f);
    EXPECT_FLOAT_EQ(out.Map(12, 12).x, in.Map(12, 12).x);
    EXPECT_FLOAT_EQ(out.Map(12, 12).y, in.Map(12, 12).y);
}

TEST_F(Icons, PeopleSitWhereTheirHeadsAndShouldersAreTold)
{
    // People: the middle head (12, 6.72) r 2.72, the side heads r 2.04.
    TlnGui::IconRecording rec;
    TlnGui::IconCanvas c = canvas(&rec);
    TlnGui::DrawBuiltinIcon(c, 0);
    // The contours come head first and then shoulders for each person, with the middle figure
    // before the left one. The indices below depend on that order.
    ASSERT_EQ(rec.Contours.Size, 6);
    Box head = contour_box(rec, 0);
    EXPECT_NEAR(head.min_y, 6.72f - 2.72f, 1e-3f);
    EXPECT_NEAR(head.max_x, 12.0f + 2.72f, 1e-2f);
    Box shoulders = contour_box(rec, 1);
    EXPECT_NEAR(shoulders.min_y, 17.46f - 5.12f, 0.2f); // within the chord tolerance
    EXPECT_NEAR(shoulders.max_y, 17.46f, 1e-3f);
    Box left_head = contour_box(rec, 2);
    EXPECT_NEAR(left_head.min_y, 9.24f - 2.04f, 1e-3f);
    Box left_shoulder = contour_box(rec, 3);
    EXPECT_NEAR(left_shoulder.min_x, 5.0f - 3.84f, 1e-3f);
    EXPECT_NEAR(left_shoulder.max_x, 5.0f, 1e-3f); // only the outer half
    EXPECT_NEAR(left_shoulder.max_y, 18.02f, 1e-3f);
}

TEST_F(Icons, ToldShapesLandOnTheirToldCoordinates)
{
    // Rectangle outlines reach their corners' bounds exactly; open lines
    // and sharp polylines keep their end points.
    struct Case {
        int id, contour;
        float min_x, min_y, max_x, max_y;
    };
    // Each row names an icon and the position of a contour in its recording. Reordering the calls
    // inside an icon breaks a row even when the picture looks the same. The coordinates are plain
    // grid units, because the canvas has scale 1 and its origin at (0, 0).
    const Case cases[] = {
        {143, 0, 2.8f, 2.8f, 14.4f, 14.4f},  {143, 1, 9.6f, 9.6f, 21.2f, 21.0f}, // Copy
        {46, 0, 3.0f, 7.8f, 21.0f, 19.0f},   {46, 2, 3.0f, 13.4f, 21.0f, 13.4f}, // C4 body and band
        {44, 1, 13.6f, 6.8f, 13.6f, 15.8f},  {44, 2, 14.6f, 9.8f, 21.6f, 13.0f}, // Knife guard and grip
        {102, 0, 5.2f, 2.8f, 5.2f, 21.2f},                                        // Flag pole
        {18, 3, 10.6f, 14.0f, 13.4f, 16.8f},                                      // Skull nose, a fill
        {88, 0, 9.2f, 2.6f, 14.8f, 13.4f},   {88, 2, 12.0f, 17.6f, 12.0f, 21.2f}, // Microphone
    };
    TlnGui::IconRecording rec;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " contour " << c.contour);
        TlnGui::IconCanvas k = canvas(&rec);
        TlnGui::DrawBuiltinIcon(k, c.id);
        ASSERT_GT(rec.Contours.Size, c.contour);
        Box b = contour_box(rec, c.contour);
        EXPECT_NEAR(b.min_x, c.min_x, 1e-4f);
        EXPECT_NEAR(b.min_y, c.min_y, 1e-4f);
        EXPECT_NEAR(b.max_x, c.max_x, 1e-4f);
        EXPECT_NEAR(b.max_y, c.max_y, 1e-4f);
    }
    // Check: the told start and end, with the corner rounded between.
    TlnGui::IconCanvas k = canvas(&rec);
    TlnGui::DrawBuiltinIcon(k, 112);
    ASSERT_EQ(rec.Contours.Size, 1);
    const TlnGui::IconContour& check = rec.Contours[0];
    EXPECT_EQ(check.Closed, 0);
    EXPECT_NEAR(rec.Points[check.FirstPoint].x, 2.88f, 1e-4f);
    EXPECT_NEAR(rec.Points[check.FirstPoint + check.PointCount - 1].y, 4.78f, 1e-4f);
    // The check is told as three points. More than three recorded means the corner was replaced by
    // an arc.
    EXPECT_GT(check.PointCount, 3);
}

// [SECTION] Rounded corners

TEST_F(Icons, RoundedCornersTouchTheLegsAtTheTangentDistance)
{
    struct Case {
        float leg, radius, tangent;
    };
    // At a right angle the arc touches each leg one radius away from the corner, so radius 4 on a
    // long leg gives 4. A leg of 6 has room for just half its length, 3, so that the arcs of two
    // neighbouring corners cannot overlap.
    for (Case k : {Case{100, 4, 4}, Case{6, 4, 3}}) {
        const ImVec2 src[3] = {ImVec2(0, 0), ImVec2(k.leg, 0), ImVec2(k.leg, k.leg)};
        ImVec2 out[64];
        int n = TlnGui::RoundPolylineCorners(src, 3, false, out, 64, k.radius);
        // At least the two end points, the two tangent points and one point on the arc between
        // them, which makes out[1] and out[n - 2] the tangent points.
        ASSERT_GE(n, 5);
        EXPECT_NEAR(out[1].x, k.leg - k.tangent, 1e-3f) << k.leg;
        EXPECT_NEAR(out[1].y, 0.0f, 1e-3f);
        EXPECT_NEAR(out[n - 2].x, k.leg, 1e-3f);
        EXPECT_NEAR(out[n - 2].y, k.tangent, 1e-3f);
        // The end point is compared exactly, since it is carried over and not computed.
        EXPECT_EQ(out[n - 1].y, k.leg);
        // Never past the capacity.
        EXPECT_EQ(TlnGui::RoundPolylineCorners(src, 3, false, out, 3, k.radius), 3);
    }
    // Straight and folded corners stay sharp.
    const ImVec2 straight[3] = {ImVec2(0, 0), ImVec2(5, 0), ImVec2(10, 0.1f)};
    ImVec2 out[64];
    EXPECT_EQ(TlnGui::RoundPolylineCorners(straight, 3, false, out, 64, 4), 3);
    EXPECT_EQ(TlnGui::RoundPolylineCorners(nullptr, 3, false, out, 64, 4), 0);
}

TEST_F(Icons, PolylineLengthCountsTheClosingSegmentOnlyWhenClosed)
{
    const ImVec2 p[3] = {ImVec2(0, 0), ImVec2(3, 0), ImVec2(3, 4)};
    EXPECT_FLOAT_EQ(TlnGui::PolylineLength(p, 3, false), 7.0f);
    EXPECT_FLOAT_EQ(TlnGui::PolylineLength(p, 3, true), 12.0f);
    // Two points have a single segment between them. Closing the path must not count it a second
    // time, so the length is 3 and not 6.
    EXPECT_FLOAT_EQ(TlnGui::PolylineLength(p, 2, true), 3.0f);
    EXPECT_FLOAT_EQ(TlnGui::PolylineLength(p, 1, false), 0.0f);
    EXPECT_FLOAT_EQ(TlnGui::PolylineLength(nullptr, 3, false), 0.0f);
}

} // namespace
