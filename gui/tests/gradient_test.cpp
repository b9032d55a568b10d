// Gradient colours and fills read back from the draw list: stops fall on
// vertices, transparent ends keep their hue, the polar meshes centre where
// they can; the shimmer and the backdrop panel by effects quality.
#include "gui/draw/gradient.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gui/motion.h"
#include "gui/tests/draw_list_fixture.h"
#include "gui/tests/effects_quality.h"

namespace {

using TlnGui::Gradient;

// Opaque colours that differ in at least one channel by the full 255, so a vertex with a mixed
// colour cannot equal any of them.
constexpr ImU32 red = IM_COL32(255, 0, 0, 255);
constexpr ImU32 white = IM_COL32(255, 255, 255, 255);
constexpr ImU32 black = IM_COL32(0, 0, 0, 255);

// Builds a gradient of kind 0, the linear one, running from p0 to p1; the tests use 1 for radial
// and 2 for angular.
Gradient linear(ImVec2 p0, ImVec2 p1, std::initializer_list<TlnGui::GradientStop> stops)
{
    Gradient g;
    g.Kind = 0;
    g.P0 = p0;
    g.P1 = p1;
    // Appends from the StopCount of a fresh Gradient without a range check: pass at most eight
    // stops, in rising order of position.
    for (const auto& s : stops) g.Stops[g.StopCount++] = s;
    return g;
}

// The tests change settings that outlive the draw list: the effects quality, the blur callback and
// the motion time step.
class Gradients : public drawtest::DrawList {
protected:
    // Runs even when an ASSERT has left the test early, so no setting leaks into the next one.
    void TearDown() override
    {
        drawtest::restore_effects_quality();
        // The registered user pointer is the address of a local in the backdrop test, which no
        // longer exists by now, so it must not stay registered.
        TlnGui::SetBackdropBlurCallback(nullptr, nullptr);
        TlnGui::SetMotionDeltaTimeOverride(-1.0f);
        drawtest::DrawList::TearDown();
    }
};

TEST_F(Gradients, ColoursBetweenStopsKeepTheirHueIntoTransparency)
{
    Gradient fade = linear({0, 0}, {1, 0}, {{0.0f, red}, {1.0f, IM_COL32(255, 0, 0, 0)}});
    // The clear stop is black. Mixing each channel plainly would give a dark blue of 128 half way;
    // the expected colour keeps blue at 255 and only halves the alpha.
    Gradient from_clear = linear({0, 0}, {1, 0}, {{0.0f, IM_COL32(0, 0, 0, 0)}, {1.0f, IM_COL32(0, 0, 255, 255)}});
    // The stops leave room at both ends, so parameters before 0.2 and after 0.8 test that the
    // outer colours are held. For 0.575, (0.575 - 0.5) / 0.3 = 0.25 of the way to white is 63.75,
    // rounded to 64.
    Gradient three = linear({0, 0}, {1, 0}, {{0.2f, white}, {0.5f, black}, {0.8f, white}});
    Gradient one = linear({0, 0}, {1, 0}, {{0.7f, IM_COL32(1, 2, 3, 4)}});
    Gradient none = linear({0, 0}, {1, 0}, {});
    Gradient too_many = linear({0, 0}, {1, 0}, {});
    // The red channel holds the index of the stop, so the colour read back tells which stop it
    // came from: 7 is the last of the eight.
    for (int i = 0; i < 8; ++i) too_many.Stops[i] = {float(i) / 7.0f, IM_COL32(i, 0, 0, 255)};
    too_many.StopCount = 9; // the ninth is not there to read
    struct Case {
        const char* what;
        const Gradient* g;
        float t;
        ImU32 expected;
    };
    const Case cases[] = {
        {"half way to clear red", &fade, 0.5f, IM_COL32(255, 0, 0, 128)},
        {"clear start borrows the end's hue", &from_clear, 0.5f, IM_COL32(0, 0, 255, 128)},
        {"before the first stop", &three, 0.0f, white},
        {"on the middle stop", &three, 0.5f, black},
        {"a quarter into the second span", &three, 0.575f, IM_COL32(64, 64, 64, 255)},
        {"after the last stop", &three, 2.0f, white},
        {"not a number", &three, drawtest::nan_f, white},
        {"one stop everywhere", &one, -3.0f, IM_COL32(1, 2, 3, 4)},
        {"no stops", &none, 0.5f, 0},
        {"more than eight stops read eight", &too_many, 5.0f, IM_COL32(7, 0, 0, 255)},
    };
    // Colours are compared exactly, so the rounding to whole bytes is part of what is checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TlnGui::GradientColorAt(*c.g, c.t), c.expected);
    }
    Gradient radial;
    radial.Kind = 1;
    radial.P0 = ImVec2(10, 10);
    radial.Radius = 20;
    radial.Stops[0] = {0.0f, white};
    radial.Stops[1] = {1.0f, black};
    radial.StopCount = 2;
    // 10 pixels from the centre with a radius of 20 is parameter 0.5, and 127.5 rounds to 128.
    EXPECT_EQ(TlnGui::GradientColorAtPoint(radial, ImVec2(20, 10)), IM_COL32(128, 128, 128, 255));
    // With no radius there is no distance to divide by; the first stop's colour is expected.
    radial.Radius = 0;
    EXPECT_EQ(TlnGui::GradientColorAtPoint(radial, ImVec2(20, 10)), white);
    // Takes over the stops and centre of the radial gradient. Its radius of 0 must not matter for
    // an angle.
    Gradient angular = radial;
    angular.Kind = 2;
    angular.StartAngle = 1.5707963f; // parameter 0 points down
    EXPECT_EQ(TlnGui::GradientColorAtPoint(angular, ImVec2(10, 30)), white);
    // Straight left of the centre is angle pi, a quarter turn past the start angle. At parameter
    // 0.25 white has lost a quarter: 255 x 0.75 = 191.25, rounded to 191.
    EXPECT_EQ(TlnGui::GradientColorAtPoint(angular, ImVec2(-10, 10)), IM_COL32(191, 191, 191, 255));
    // A kind outside the known ones must still give a defined colour, that of the first stop.
    Gradient odd = radial;
    odd.Kind = 7;
    EXPECT_EQ(TlnGui::GradientColorAtPoint(odd, ImVec2(90, 90)), white);
}

// Colours are blended linearly between vertices, so a stop in the middle of a fill is only exact
// when vertices lie on its line.
TEST_F(Gradients, ALinearFillPutsEveryStopOnVertices)
{
    Gradient g = linear({0, 0}, {100, 0}, {{0.0f, white}, {0.5f, black}, {1.0f, white}});
    TlnGui::GradientRect(list, ImVec2(0, 10), ImVec2(100, 50), g, 0);
    ASSERT_TRUE(well_formed());
    // Two slabs of four corners; the outer slabs have no area.
    EXPECT_EQ(vertices(), 8);
    // Counts the vertices on the line of the middle stop. Each of the two slabs brings its own
    // pair there, hence four.
    int on_mid_line = 0;
    for (const ImDrawVert& v : list->VtxBuffer) {
        if (std::fabs(v.pos.x - 50) < 1e-4f) {
            ++on_mid_line;
            EXPECT_EQ(v.col, black);
        }
        if (v.pos.x == 0 || v.pos.x == 100) {
            EXPECT_EQ(v.col, white);
        }
    }
    EXPECT_EQ(on_mid_line, 4);

    // A zero-length axis runs along x and colours all at parameter 0.
    reset(ImDrawListFlags_None);
    // Start and end are the same point, so there is no direction to project on. The rectangle has
    // rounded corners here, and they too must be one colour.
    Gradient flat = linear({40, 40}, {40, 40}, {{0.0f, red}, {1.0f, black}});
    TlnGui::GradientRect(list, ImVec2(0, 0), ImVec2(100, 100), flat, 10);
    // Without this an empty list would pass, since the loop below would have nothing to check.
    ASSERT_GT(vertices(), 0);
    for (const ImDrawVert& v : list->VtxBuffer) EXPECT_EQ(v.col, red);
}

// The solid shape must keep its full size, with the soft edge added round it and not cut from it.
TEST_F(Gradients, TheFringeLiesOutsideInClearedColour)
{
    reset(ImDrawListFlags_AntiAliasedFill);
    Gradient g = linear({0, 0}, {100, 0}, {{0.0f, red}, {1.0f, IM_COL32(0, 0, 255, 255)}});
    TlnGui::GradientRect(list, ImVec2(0, 0), ImVec2(100, 40), g, 0);
    ASSERT_TRUE(well_formed());
    // The first box takes the vertices that are not fully clear, the second takes the fringe in as
    // well; the two differ by one pixel on each side.
    drawtest::Box solid = box(1), all = box();
    EXPECT_NEAR(solid.min_x, 0, 1e-4);
    EXPECT_NEAR(solid.max_x, 100, 1e-4);
    EXPECT_NEAR(all.min_x, -1, 1e-4);
    EXPECT_NEAR(all.max_y, 41, 1e-4);
    for (const ImDrawVert& v : list->VtxBuffer)
        if ((v.col >> 24) == 0) {
            // A clear vertex more than half a pixel inside the rectangle would fade the fill
            // itself.
            EXPECT_FALSE(v.pos.x > 0.5f && v.pos.x < 99.5f && v.pos.y > 0.5f && v.pos.y < 39.5f);
        }
}

// A mesh built round a centre is exact for these gradients only when that centre is the gradient's
// own, which is tried first inside the shape and then outside it.
TEST_F(Gradients, PolarFillsCentreOnTheGradientWhenTheyCan)
{
    // An angular gradient centred in its circle: each inner stop its spoke.
    Gradient angular;
    angular.Kind = 2;
    angular.P0 = ImVec2(100, 100);
    angular.Stops[0] = {0.0f, red};
    angular.Stops[1] = {0.3f, IM_COL32(0, 255, 0, 255)};
    angular.Stops[2] = {1.0f, IM_COL32(0, 0, 255, 255)};
    angular.StopCount = 3;
    TlnGui::GradientCircle(list, ImVec2(100, 100), angular, 50);
    ASSERT_TRUE(well_formed());
    // The stop at 0.3 lies 0.3 of a turn round, about 1.885 radians or 108 degrees.
    float a = 2 * 3.14159265f * 0.3f;
    bool spoke = false;
    for (const ImDrawVert& v : list->VtxBuffer) {
        ImVec2 d(v.pos.x - 100, v.pos.y - 100);
        float r = std::sqrt(d.x * d.x + d.y * d.y);
        // The distance is tested first, which also keeps the vertex at the centre, where r is 0,
        // out of the divisions. The rest compares directions, so vertices at any radius along the
        // spoke count.
        if (r > 10 && std::fabs(d.x / r - std::cos(a)) < 1e-4f && std::fabs(d.y / r - std::sin(a)) < 1e-4f) {
            spoke = true;
            EXPECT_EQ(v.col, IM_COL32(0, 255, 0, 255));
        }
    }
    // The colour check above runs only for vertices on the spoke, so this makes sure there was
    // one.
    EXPECT_TRUE(spoke);

    // A radial gradient centred outside its square: the mesh is built round
    // the square's middle, the colours by distance from the gradient's centre.
    reset(ImDrawListFlags_None);
    Gradient radial;
    radial.Kind = 1;
    radial.P0 = ImVec2(0, 0);
    // Reaches past the far corner of the square, about 198 away, so the whole square lies within
    // the ramp and no vertex gets a held end colour.
    radial.Radius = 200;
    radial.Stops[0] = {0.0f, white};
    radial.Stops[1] = {1.0f, black};
    radial.StopCount = 2;
    TlnGui::GradientRect(list, ImVec2(100, 100), ImVec2(140, 140), radial, 0);
    ASSERT_TRUE(well_formed());
    // The middle of the square from (100, 100) to (140, 140); the gradient's centre at (0, 0) is
    // outside and cannot serve.
    EXPECT_TRUE(has_vertex_near(ImVec2(120, 120)));
    for (const ImDrawVert& v : list->VtxBuffer)
        EXPECT_EQ(v.col, TlnGui::GradientColorAtPoint(radial, v.pos));
    drawtest::Box b = box();
    EXPECT_NEAR(b.min_x, 100, 1e-3);
    EXPECT_NEAR(b.max_y, 140, 1e-3);
}

// All the calls draw into the same list, which is checked once at the end: a single vertex from
// any of them fails the test.
TEST_F(Gradients, BadShapesAndGradientsDrawNothing)
{
    Gradient g = linear({0, 0}, {10, 0}, {{0.0f, red}, {1.0f, black}});
    Gradient empty = linear({0, 0}, {10, 0}, {});
    Gradient broken = g;
    // One coordinate that is not a number is enough to refuse the whole gradient, though its stops
    // are valid.
    broken.P1 = ImVec2(drawtest::nan_f, 0);
    const ImVec2 two[] = {{0, 0}, {5, 5}};
    // No width here, and a right edge left of the left one in the next call; both count as no
    // area.
    TlnGui::GradientRect(list, ImVec2(10, 10), ImVec2(10, 50), g, 0);
    TlnGui::GradientRect(list, ImVec2(10, 10), ImVec2(5, 50), g, 0);
    TlnGui::GradientRect(list, ImVec2(0, 0), ImVec2(50, 50), empty, 0);
    TlnGui::GradientRect(list, ImVec2(0, 0), ImVec2(50, 50), broken, 0);
    TlnGui::GradientRect(nullptr, ImVec2(0, 0), ImVec2(50, 50), g, 0);
    TlnGui::GradientCircle(list, ImVec2(0, 0), g, 0);
    TlnGui::GradientCircle(list, ImVec2(0, 0), g, drawtest::nan_f);
    TlnGui::GradientPolygon(list, two, 2, g);
    // The count alone would do for a polygon, so the null pointer has to be caught before any
    // point is read.
    TlnGui::GradientPolygon(list, nullptr, 5, g);
    EXPECT_EQ(vertices(), 0);
}

TEST_F(Gradients, TheShimmerBandGoesAtMinimalQualityAndSweepsTheViewport)
{
    TlnGui::SetMotionDeltaTimeOverride(0.25f);
    TlnGui::UpdateMotion();
    // Read back and not assumed to be 0.25, since the period below is derived from whatever the
    // clock shows. It must be above 0, or the period would be 0.
    double clock = TlnGui::GetAnimationTime();
    ASSERT_GT(clock, 0.0);
    // Half a period in: the band is centred on the viewport (800 px wide,
    // band half-width 144), at x = 400.
    const float period = float(clock * 2.0);
    // The two colours differ in alpha too, so a vertex equal to either is unmixed.
    const ImU32 base = IM_COL32(40, 40, 40, 255), band = IM_COL32(255, 255, 255, 200);
    struct Case {
        int quality;
        ImVec2 min, max;
        bool band;
    };
    // The band covers 400 - 144 = 256 to 400 + 144 = 544. The first three rectangles contain its
    // middle; the last starts at 600 and gets only the base colour though the quality is full.
    const Case cases[] = {
        {0, {300, 10}, {500, 30}, true},
        {1, {300, 10}, {500, 30}, true},
        {2, {300, 10}, {500, 30}, false},
        {0, {600, 10}, {700, 30}, false}, // right of the band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << " at " << c.min.x);
        drawtest::set_effects_quality(c.quality);
        reset(ImDrawListFlags_None);
        TlnGui::ShimmerRect(list, c.min, c.max, base, band, 4, period);
        ASSERT_TRUE(well_formed());
        bool bright = false;
        // Only the middle of the band has exactly its colour, so this asks for a vertex there.
        for (const ImDrawVert& v : list->VtxBuffer) bright |= v.col == band;
        EXPECT_EQ(bright, c.band);
        // The plain base colour comes first in each case, with a band or without.
        EXPECT_EQ(list->VtxBuffer[0].col, base);
        if (c.band) {
            EXPECT_TRUE(has_vertex_near(ImVec2(400, 10)));
        }
    }
}

struct Seen {
    int calls = 0;
    TlnGui::BackdropBlurRequest request{};
    void* user = nullptr;
};

// Stands in for the host's blur. It copies the request, so the values can be checked after the
// callback has returned.
void remember(const ImDrawList*, const ImDrawCmd*, const TlnGui::BackdropBlurRequest* r, void* user)
{
    Seen* seen = static_cast<Seen*>(user);
    ++seen->calls;
    seen->request = *r;
}

// Covers the panel without a callback, with one at each quality, and with one removed between
// drawing and rendering.
TEST_F(Gradients, TheBackdropPanelHandsTheBlurToTheHostOrDensensItsTint)
{
    struct Case {
        ImU32 tint_alpha;
        ImU32 alpha;
    };
    // min(1, 2 a / 255 + 0.35) x 255, rounded.
    for (Case c : {Case{0, 89}, Case{40, 169}, Case{200, 255}}) {
        SCOPED_TRACE(c.tint_alpha);
        reset(ImDrawListFlags_None);
        TlnGui::BackdropBlurRect(list, ImVec2(0, 0), ImVec2(50, 50), IM_COL32(10, 20, 30, c.tint_alpha), 8, 0, 0);
        ASSERT_EQ(vertices(), 4);
        EXPECT_EQ(list->VtxBuffer[0].col, IM_COL32(10, 20, 30, c.alpha));
    }
    // As the renderer runs it, once the frame's render has pointed the
    // command at its copy of the data.
    auto run_callback = [&](ImDrawCmd cmd) {
        // Works on a copy of the command, so the list itself is unchanged. An offset of -1 means
        // that the data was not copied into the list's buffer and the pointer is already right.
        if (cmd.UserCallbackDataOffset != -1) cmd.UserCallbackData = list->_CallbacksDataBuf.Data + cmd.UserCallbackDataOffset;
        cmd.UserCallback(list, &cmd);
    };
    Seen seen;
    // The user pointer is kept by the library, so seen must outlive each command that is run
    // below.
    TlnGui::SetBackdropBlurCallback(remember, &seen);
    EXPECT_TRUE(TlnGui::HasBackdropBlurCallback());
    struct Quality {
        int level;
        bool callback;
        // The blur radius asked for is 8: full at level 0, halved at level 1, and no request at
        // all at level 2.
        float blur;
    };
    for (Quality q : {Quality{0, true, 8}, Quality{1, true, 4}, Quality{2, false, 0}}) {
        SCOPED_TRACE(q.level);
        drawtest::set_effects_quality(q.level);
        reset(ImDrawListFlags_None);
        seen = Seen{};
        // A clip rectangle of its own, so the request can be seen to carry the one in force when
        // the panel was drawn.
        list->PushClipRect(ImVec2(5, 6), ImVec2(300, 200));
        TlnGui::BackdropBlurRect(list, ImVec2(10, 20), ImVec2(60, 90), IM_COL32(10, 20, 30, 100), 8, 6, 0.75f);
        list->PopClipRect();
        int callbacks = 0;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (!cmd.UserCallback) continue;
            ++callbacks;
            // This value is a marker for the renderer and not a function, so it must not be
            // called. It is counted before this line, which is why two callbacks are expected but
            // only one call.
            if (cmd.UserCallback == ImDrawCallback_ResetRenderState) continue;
            run_callback(cmd);
        }
        EXPECT_EQ(callbacks, q.callback ? 2 : 0);
        EXPECT_EQ(seen.calls, q.callback ? 1 : 0);
        if (q.callback) {
            EXPECT_EQ(seen.request.Min.x, 10.0f);
            EXPECT_EQ(seen.request.Max.y, 90.0f);
            // Clip is ordered left, top, right, bottom, so the first and last entries are the 5
            // and the 200 pushed above.
            EXPECT_EQ(seen.request.Clip[0], 5.0f);
            EXPECT_EQ(seen.request.Clip[3], 200.0f);
            EXPECT_EQ(seen.request.Blur, q.blur);
            EXPECT_EQ(seen.request.Rounding, 6.0f);
            EXPECT_EQ(seen.request.Tint, IM_COL32(10, 20, 30, 100));
            EXPECT_EQ(seen.request.Extra, 0.75f);
            EXPECT_EQ(list->VtxBuffer[0].col, IM_COL32(10, 20, 30, 100)); // the plain tint over it
        }
    }
    // Without a callback the trampoline left in a list does nothing.
    drawtest::set_effects_quality(0);
    reset(ImDrawListFlags_None);
    seen = Seen{};
    TlnGui::BackdropBlurRect(list, ImVec2(10, 20), ImVec2(60, 90), IM_COL32(10, 20, 30, 100), 8, 6, 0);
    // Removed after the command was recorded and before it is run: the command has to look up the
    // callback when it runs, not keep the one from the time of drawing.
    TlnGui::SetBackdropBlurCallback(nullptr, nullptr);
    for (const ImDrawCmd& cmd : list->CmdBuffer)
        if (cmd.UserCallback && cmd.UserCallback != ImDrawCallback_ResetRenderState) run_callback(cmd);
    EXPECT_EQ(seen.calls, 0);
    // Emptied so that the tint of the panel just drawn is not counted; then a panel without width
    // and a null list must both add nothing.
    reset(ImDrawListFlags_None);
    TlnGui::BackdropBlurRect(list, ImVec2(10, 20), ImVec2(10, 90), IM_COL32(10, 20, 30, 100), 8, 6, 0);
    TlnGui::BackdropBlurRect(nullptr, ImVec2(10, 20), ImVec2(60, 90), IM_COL32(10, 20, 30, 100), 8, 6, 0);
    EXPECT_EQ(vertices(), 0);
}

} // namespace
