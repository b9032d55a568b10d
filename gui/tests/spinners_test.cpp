// Spinners in GUI frames without a renderer, read from the draw lists: the
// library runs the motion engine's update at the end of each new frame, and
// the frame time is fixed, so the animation clock is known.
#include "gui/spinners.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "gui/hooks/library.h"
#include "gui/motion.h"
#include "gui/tests/gui_frame_fixture.h"

namespace {

// NaN fails every ordered comparison, so a plain test such as x <= 0 lets it through. The tests
// feed it in to show that it falls back as zero and negative values do.
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr ImU32 white = IM_COL32(255, 255, 255, 255);
constexpr ImU32 green = IM_COL32(0, 255, 0, 255);

using guitest::Drawn;

// The comparison is exact, without a tolerance, so both figures must come from the same clock and
// position. Texture coordinates and indices are not compared. Two empty drawings count as equal,
// so a caller that needs proof of drawing has to check for vertices itself.
bool same(const Drawn& a, const Drawn& b)
{
    // The loop indexes b by the size of a, so the sizes have to agree before it runs.
    if (a.v.size() != b.v.size()) return false;
    for (size_t i = 0; i < a.v.size(); ++i) {
        const ImDrawVert &x = a.v[i], &y = b.v[i];
        if (x.pos.x != y.pos.x || x.pos.y != y.pos.y || x.col != y.col) return false;
    }
    return true;
}

float distance(ImVec2 a, ImVec2 b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The helpers here draw a figure straight into the window's draw list at a fixed place. No item is
// submitted, so the fade-in of an item plays no part, and two figures from one frame differ only
// by their specs.
class Spinners : public guitest::GuiFrame {
protected:
    const ImVec2 centre{200, 150};

    // Call this inside frame(), because it needs a current window. The fade is passed in directly,
    // so 1 gives full strength even on the first frame.
    Drawn figure(const TlnGui::SpinnerSpec& spec, float fade = 1.0f) const
    {
        return drawn([&] { TlnGui::DrawSpinner(ImGui::GetWindowDrawList(), centre, spec, fade); });
    }
    // Both colours are set, which keeps the theme and the busy accent out of the result; a test of
    // the defaults puts them back to 0. A thickness of 0 asks for the default, which is 4 at
    // radius 20.
    static TlnGui::SpinnerSpec spec_of(int style, float radius = 20, float thickness = 0,
                                       float speed = 1)
    {
        TlnGui::SpinnerSpec s;
        s.style = style;
        s.radius = radius;
        s.thickness = thickness;
        s.speed = speed;
        s.colour = white;
        s.second_colour = green;
        return s;
    }
};

TEST_F(Spinners, SpeedsAtOrBelowTheFloorRunAtTheFloor)
{
    idle(37); // well away from clock 0, where every speed looks alike
    frame([&] {
        for (int style = 0; style <= 9; ++style) {
            SCOPED_TRACE(style);
            // The reference is drawn in the same frame as the figures compared with it, so the
            // clock is equal for all and only the speed can make a difference.
            Drawn floor = figure(spec_of(style, 20, 0, 0.05f));
            ASSERT_FALSE(floor.v.empty());
            for (float speed : {0.0f, 0.01f, -2.0f, nan_f})
                EXPECT_TRUE(same(figure(spec_of(style, 20, 0, speed)), floor)) << speed;
            // This is the counter-check: if speed 1 looked like the floor too, the equalities
            // above would prove nothing about the speed.
            EXPECT_FALSE(same(figure(spec_of(style, 20, 0, 1.0f)), floor));
        }
    });
}

// Each row draws a figure with the values asked for and one with the values they should resolve
// to, and the two must match vertex for vertex. The default thickness is a fifth of the radius but
// at least 1.5: radius 5 would give 1, so 1.5 is used, while radius 20 gives 4.
TEST_F(Spinners, RadiusAndThicknessDefaults)
{
    idle(23);
    frame([&] {
        // The default radius follows the current font, so it is read inside the frame, where the
        // figures are drawn with the same font.
        const float half_font = 0.5f * ImGui::GetFontSize();
        const struct {
            float radius, thickness;         // asked for
            float used_radius, used_thickness; // what they must mean
        } cases[] = {
            {0, 0, half_font, std::fmax(1.5f, 0.2f * half_font)},
            {-4, -1, half_font, std::fmax(1.5f, 0.2f * half_font)},
            {nan_f, nan_f, half_font, std::fmax(1.5f, 0.2f * half_font)},
            {5, 0, 5, 1.5f},
            {20, 0, 20, 4},
            {20, 3, 20, 3},
        };
        for (const auto& c : cases) {
            for (int style = 0; style <= 9; ++style) {
                SCOPED_TRACE(testing::Message() << c.radius << " " << c.thickness << " " << style);
                EXPECT_TRUE(same(figure(spec_of(style, c.radius, c.thickness)),
                                 figure(spec_of(style, c.used_radius, c.used_thickness))));
            }
        }
    });
}

// At radius 10 most styles take a square of 2 r. Style 4 takes 3.2 r by 2 r, which is 32 by 20,
// and style 6 takes 3 r by 1.4 r, which is 30 by 14. An unknown style still takes the square in
// the layout, but puts no vertices in the list.
TEST_F(Spinners, ItemSizesByStyleAndNothingForUnknownStyles)
{
    const struct {
        int style;
        ImVec2 size; // at radius 10
        bool draws;
    } cases[] = {
        {0, {20, 20}, true},  {1, {20, 20}, true},  {3, {20, 20}, true}, {4, {32, 20}, true},
        {5, {20, 20}, true},  {6, {30, 14}, true},  {8, {20, 20}, true}, {9, {20, 20}, true},
        {10, {20, 20}, false}, {-1, {20, 20}, false},
    };
    // Past the fade-in, so that every style that draws shows.
    for (int f = 0; f < 30; ++f) {
        frame([&] {
            for (const auto& c : cases) {
                SCOPED_TRACE(c.style);
                // All rows use the label "##s". The pushed style number gives each its own ID, and
                // so its own fade.
                ImGui::PushID(c.style);
                Drawn d = drawn([&] { TlnGui::SpinnerEx("##s", spec_of(c.style, 10)); });
                // This reads the item submitted last, so it has to come before anything else is
                // submitted.
                ImVec2 size = ImGui::GetItemRectSize();
                ImGui::PopID();
                // The items are submitted in all 30 frames so that their fades advance, but only
                // the last frame is checked. By then 0.30 s have passed, more than the 0.18 s of
                // the fade.
                if (f < 29) continue;
                EXPECT_FLOAT_EQ(size.x, c.size.x);
                EXPECT_FLOAT_EQ(size.y, c.size.y);
                EXPECT_EQ(!d.v.empty(), c.draws);
            }
        });
    }
}

// Reduced motion halves the fade from 0.18 s to 0.09 s, and a duration scale of 0 removes it
// whether or not motion is reduced. The 25 frames last 0.25 s, so the check also covers frames
// after the end, where the alpha must stay at 255.
TEST_F(Spinners, ItFadesInOverItsFirstFramesFollowingTheMotionSettings)
{
    const struct {
        const char* name;
        float duration_scale;
        bool reduced;
        float duration; // 0: at once
    } cases[] = {
        {"normal", 1.0f, false, 0.18f},
        {"reduced motion", 1.0f, true, 0.09f},
        {"motion off", 0.0f, false, 0.0f},
        {"motion off and reduced", 0.0f, true, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlnGui::GetMotionSettings()->duration_scale = c.duration_scale;
        TlnGui::GetMotionSettings()->reduced_motion = c.reduced;
        // The rows share the ID "##bars", so without this a later row would find the fade of the
        // row before already finished. The settings are written first and must survive the call,
        // since the expected durations depend on them.
        TlnGui::ShutdownMotion(); // a spinner shown for the first time
        for (int f = 0; f < 25; ++f) {
            SCOPED_TRACE(f);
            Drawn d;
            frame([&] { d = drawn([] { TlnGui::SpinnerBars("##bars", white, ImVec2(40, 20)); }); });
            // The engine's tween takes its first step on the first frame:
            // CubicOut over the time of the frames drawn so far.
            float t = c.duration > 0 ? std::fmin(1.0f, (f + 1) * 0.01f / c.duration) : 1.0f;
            // In the normal case the first frame has t = 0.01 / 0.18 = 0.056, and CubicOut gives 1
            // - 0.944^3 = 0.158, so the alpha is 40. At the ninth frame t is 0.5, the ease 0.875
            // and the alpha 223.
            int want = int(255 * TlnGui::Ease(TlnGui::EasingCubicOut, t) + 0.5f);
            EXPECT_NEAR(d.max_alpha(), want, 1);
        }
    }
}

// A duration scale of 0 ends the fade at once but must not stop the turning, or a busy spinner
// would look frozen. Full alpha on the first frame shows the one, and changing vertices from frame
// to frame show the other.
TEST_F(Spinners, WithMotionOffItStillTurns)
{
    TlnGui::GetMotionSettings()->duration_scale = 0.0f;
    std::vector<Drawn> frames;
    for (int f = 0; f < 3; ++f)
        frame([&] { frames.push_back(drawn([] { TlnGui::SpinnerArc("##arc", white, 20); })); });
    EXPECT_EQ(frames[0].max_alpha(), 255);
    EXPECT_FALSE(same(frames[0], frames[1]));
    EXPECT_FALSE(same(frames[1], frames[2]));
}

// The condition 20 - 2.4 th > th holds for th below 20 / 3.4 = 5.88. At 5.8 the inner radius is
// 6.08 and the arc is drawn; at 5.9 it is 5.84, less than the thickness, and the arc is left out.
TEST_F(Spinners, DoubleArcDrawsItsInnerArcOnlyWhileThereIsRoom)
{
    idle(11);
    const struct {
        float thickness; // at radius 20: room while 20 - 2.4 th > th
        bool inner;
    } cases[] = {{3, true}, {5, true}, {5.8f, true}, {5.9f, false}, {6, false}, {9, false}};
    frame([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.thickness);
            // The inner arc uses the second colour, so picking out green separates it from the
            // white outer one.
            const std::vector<ImDrawVert> inner = figure(spec_of(8, 20, c.thickness)).of(green);
            EXPECT_EQ(!inner.empty(), c.inner);
            if (inner.empty()) continue;
            // Centred on radius 20 - 2.4 th, 0.8 th wide, with a pixel of
            // smoothing on either side.
            float ring = 20 - 2.4f * c.thickness;
            for (const ImDrawVert& vertex : inner) {
                const ImVec2 p = vertex.pos;
                // At thickness 3 the ring has radius 12.8 and half width 1.2, so its vertices lie
                // between 10.59 and 15.01 from the centre. The extra 0.01 absorbs rounding.
                EXPECT_GE(distance(p, centre), ring - 0.4f * c.thickness - 1.01f);
                EXPECT_LE(distance(p, centre), ring + 0.4f * c.thickness + 1.01f);
            }
        }
    });
}

TEST_F(Spinners, TheCometShadesFromAClearTailToASolidHead)
{
    idle(13);
    frame([&] {
        // Vertices between clear and solid: a one-colour stroke has only
        // its solid core and its clear smoothing fringe.
        auto shaded = [](const Drawn& d) {
            int n = 0;
            for (const ImDrawVert& v : d.v) {
                int a = int(v.col >> IM_COL32_A_SHIFT);
                // A margin of 16 at each end keeps nearly clear and nearly solid vertices out of
                // the count.
                if (a > 16 && a < 239) ++n;
            }
            return n;
        };
        // Style 1 is a stroke of one colour and serves as the control: it must count none, so that
        // the count for the comet can only come from its shading.
        EXPECT_EQ(shaded(figure(spec_of(1, 20, 4))), 0);
        Drawn comet = figure(spec_of(2, 20, 4));
        EXPECT_GT(shaded(comet), 10);
        EXPECT_GE(comet.max_alpha(), 247);
        // Half faded, the head is half as solid.
        EXPECT_NEAR(figure(spec_of(2, 20, 4), 0.5f).max_alpha(), 128, 4);
    });
}

// A count below one is treated as one, so 0 and -5 must give the very vertices of a single dot.
TEST_F(Spinners, DotsWithNoneOrOneMakeASingleDotAtTheTop)
{
    idle(17);
    frame([&] {
        auto dots = [&](int count) {
            return drawn([&] {
                TlnGui::DrawSpinnerDots(ImGui::GetWindowDrawList(), count, white, centre, 20, 1, 1);
            });
        };
        Drawn one = dots(1);
        EXPECT_TRUE(same(dots(0), one));
        EXPECT_TRUE(same(dots(-5), one));
        // The dot has radius 3.2 and is set in by as much, so its outer edge touches the circle of
        // radius 20. Its centre is 16.8 above the spinner's centre, at (200, 133.2).
        const ImVec2 top(centre.x, centre.y - (20 - 3.2f));
        ASSERT_FALSE(one.v.empty());
        for (const ImDrawVert& v : one.v)
            EXPECT_LE(distance(v.pos, top), 3.2f + 1.01f);
        // Eight dots go all round.
        EXPECT_GT(dots(8).width(), 2 * (20 - 3.2f));
    });
}

// A colour in the spec wins over the busy accent, and the accent wins over the theme. For the
// orbit the accent replaces only the second colour, so its main colour stays the text colour. A
// second_shown of 0 means there is no second colour to look for.
TEST_F(Spinners, AccentAndDefaultColours)
{
    idle(9);
    frame([&] {
        const ImU32 histogram = ImGui::GetColorU32(ImGuiCol_PlotHistogram);
        const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
        const ImU32 busy = IM_COL32(10, 20, 200, 255);
        const ImU32 own = IM_COL32(200, 30, 30, 255);
        const struct {
            const char* name;
            int style;
            ImU32 colour, second, accent;
            ImU32 main_shown, second_shown;
        } cases[] = {
            {"track without an accent", 9, 0, 0, 0, histogram, 0},
            {"track with the busy accent", 9, 0, 0, busy, busy, 0},
            {"track in its own colour", 9, own, 0, busy, own, 0},
            {"orbit defaults", 7, 0, 0, 0, text, histogram},
            {"orbit with the busy accent", 7, 0, 0, busy, text, busy},
            {"orbit in its own colours", 7, own, green, busy, own, green},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The accent is global, so each row writes it, 0 included; otherwise the accent of one
            // row would carry over into the next.
            TlnGui::GetBusyStyle()->accent = c.accent;
            TlnGui::SpinnerSpec s = spec_of(c.style);
            s.colour = c.colour;
            s.second_colour = c.second;
            Drawn d = figure(s);
            EXPECT_FALSE(d.of(c.main_shown).empty());
            if (c.second_shown) {
                EXPECT_FALSE(d.of(c.second_shown).empty());
            }
        }
    });
}

TEST_F(Spinners, TheFadeScalesEveryAlphaByte)
{
    idle(5);
    frame([&] {
        // Bars are plain filled rectangles: every vertex carries the colour.
        const ImU32 half = IM_COL32(255, 255, 255, 200);
        for (float fade : {1.0f, 0.5f, 0.25f, 0.0f, 2.0f, -1.0f}) {
            SCOPED_TRACE(fade);
            TlnGui::SpinnerSpec s = spec_of(4);
            s.colour = half;
            Drawn d = figure(s, fade);
            // The fade is clamped to 0..1 before it scales the alpha: 0.25 gives 50, 2 gives the
            // full 200, and -1 gives 0. At 0 no vertex may be drawn, for which max_alpha() gives
            // -1.
            int want = int(200 * std::fmax(0.0f, std::fmin(fade, 1.0f)) + 0.5f);
            EXPECT_EQ(d.max_alpha(), want == 0 ? -1 : want);
        }
    });
}

TEST_F(Spinners, AClippedSpinnerDrawsNothingAndAsksForNoFade)
{
    // An empty frame comes first, so that the tween count is taken from a GUI that is already
    // running.
    frame([] {});
    int before = TlnGui::CountActiveTweens();
    frame([&] {
        ImGui::SetCursorPos(ImVec2(10, 2000)); // far below the window's bottom
        Drawn d = drawn([] { TlnGui::Spinner("##gone", white, 20); });
        EXPECT_TRUE(d.v.empty());
    });
    EXPECT_EQ(TlnGui::CountActiveTweens(), before);
}

// A spinner out of view is still submitted but does not use its fade slot, so the slot ages. After
// 10 or 50 hidden frames it is still there with the finished fade. After 70 it has expired, and
// the next visible frame starts at about alpha 40.
TEST_F(Spinners, BackInViewItFadesInAgainOnlyOnceItsSlotExpired)
{
    const struct {
        int hidden_frames;
        bool fades_again; // the slot expires 60 frames after its last use
    } cases[] = {{10, false}, {50, false}, {70, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hidden_frames);
        TlnGui::ShutdownMotion();
        bool in_view = true;
        Drawn d;
        auto step = [&] {
            frame([&] {
                if (!in_view) ImGui::SetCursorPos(ImVec2(10, 2000));
                d = drawn([] { TlnGui::SpinnerBars("##bars", white, ImVec2(40, 20)); });
            });
        };
        for (int i = 0; i < 30; ++i)
            step();
        ASSERT_EQ(d.max_alpha(), 255);
        in_view = false;
        for (int i = 0; i < c.hidden_frames; ++i)
            step();
        in_view = true;
        step();
        if (c.fades_again)
            EXPECT_LT(d.max_alpha(), 128);
        else
            EXPECT_EQ(d.max_alpha(), 255);
    }
}

// The return value says whether the spinner still shows, which stays true during the fade-out. The
// test follows one ID through the whole cycle, so its steps depend on each other's order.
TEST_F(Spinners, SpinnerWhenFadesInGrowingAndOutShrinking)
{
    TlnGui::SpinnerSpec s = spec_of(4, 10);
    bool visible = true;
    bool result = false;
    Drawn d;
    float cursor_step = 0;
    auto step = [&] {
        frame([&] {
            // The cursor's advance over the call measures the space taken in the layout, item
            // spacing included.
            float y0 = ImGui::GetCursorPosY();
            d = drawn([&] { result = TlnGui::SpinnerWhen("##when", visible, s); });
            cursor_step = ImGui::GetCursorPosY() - y0;
        });
    };
    const float row = 20 + ImGui::GetStyle().ItemSpacing.y;
    step();
    EXPECT_TRUE(result);
    EXPECT_FLOAT_EQ(cursor_step, row);
    for (int i = 0; i < 40; ++i)
        step();
    const float full = d.width();
    // 3.2 r wide at full size; the bars' ends are rounded, so a little less.
    EXPECT_NEAR(full, 32, 1.5f);
    visible = false;
    step();
    step();
    step();
    ASSERT_TRUE(result); // still fading out
    // The bars' width shrinks with the alpha: 0.8 + 0.2 alpha of the full.
    float alpha = d.max_alpha() / 255.0f;
    EXPECT_LT(alpha, 1.0f);
    // At alpha 0.5, for example, the width is 0.9 of the full one, so 32 shrinks to 28.8.
    EXPECT_NEAR(d.width(), full * (0.8f + 0.2f * alpha), 0.6f);
    // The loop stops when the spinner reports that it is gone. The bound of 40 frames turns a fade
    // that never ends into a failed check instead of a hang.
    for (int i = 0; i < 40 && result; ++i)
        step();
    EXPECT_FALSE(result);
    EXPECT_TRUE(d.v.empty());
    EXPECT_FLOAT_EQ(cursor_step, row); // its space is kept
    s.keep_space = false;
    step();
    EXPECT_FALSE(result);
    // Without keep_space a hidden spinner submits nothing to the layout, so not even the item
    // spacing is added.
    EXPECT_FLOAT_EQ(cursor_step, 0);
}

// One component that is zero or negative discards the whole size, not just that side: {0, 20} does
// not keep its height of 20. With a 13 px font r is 6.5, so the bars then take 20.8 by 13.
TEST_F(Spinners, BarsAndBounceWithoutASizeFallBackToTheirStyle)
{
    frame([&] {
        const float r = 0.5f * ImGui::GetFontSize();
        const struct {
            bool bars;
            ImVec2 size, expected;
        } cases[] = {
            {true, {40, 20}, {40, 20}},  {true, {0, 20}, {3.2f * r, 2 * r}},
            {false, {40, 20}, {40, 20}}, {false, {40, -1}, {3 * r, 1.4f * r}},
        };
        for (const auto& c : cases) {
            if (c.bars)
                TlnGui::SpinnerBars("##b", 0, c.size);
            else
                TlnGui::SpinnerBounce("##b", 0, c.size);
            EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().x, c.expected.x);
            EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().y, c.expected.y);
        }
    });
}

} // namespace
