// Progress widgets in GUI frames without a renderer, read from the window's
// draw list; the motion engine runs on a fixed frame time.
#include "gui/progress.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gui/tests/gui_frame_fixture.h"
#include "gui/motion.h"
#include "gui/spinners.h"

namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr ImU32 accent = IM_COL32(20, 120, 250, 255);
constexpr ImU32 track = IM_COL32(40, 40, 40, 255);
constexpr ImU32 sheen = IM_COL32(255, 255, 255, 0);

using guitest::Drawn;

// Colour counts as well as position, and order matters: vertices are compared pairwise and
// exactly, without a tolerance. Texture coordinates are ignored. Two empty lists are equal, so a
// caller must show separately that something was drawn.
bool same_positions(const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].pos.x != b[i].pos.x || a[i].pos.y != b[i].pos.y || a[i].col != b[i].col) return false;
    return true;
}

class Progress : public guitest::GuiFrame {
protected:
    void SetUp() override
    {
        // The base set-up runs first, since GetStyle needs a current ImGui context.
        GuiFrame::SetUp();
        // The tests find parts of a widget by vertex colour, so track, accent, text and sheen each
        // need a colour that the others don't use.
        ImGui::GetStyle().Colors[ImGuiCol_FrameBg] = ImGui::ColorConvertU32ToFloat4(track);
        ImGui::GetStyle().FrameRounding = 4.0f;
        ImGui::GetStyle().Colors[ImGuiCol_Text] = ImVec4(0.9f, 0.9f, 0.2f, 1.0f); // not the sheen's white
        TlnGui::GetBusyStyle()->accent = accent;
    }
    // Called midway through a test, so the same widget is measured with motion and then without
    // it.
    void motion_off() { TlnGui::GetMotionSettings()->reduced_motion = true; }
};

TEST_F(Progress, BarFillsToItsValueWithASheenUntilFull)
{
    struct Case {
        float value;
        float fill;  // fraction of the width, -1: no fill
        bool sheen;
    } cases[] = {
        {0.0f, -1, false}, {-1.0f, -1, false}, {nan_f, -1, false},
        {0.5f, 0.5f, true}, {0.25f, 0.25f, true}, {1.0f, 1.0f, false}, {3.0f, 1.0f, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A new label per case gives each bar its own ID, so it doesn't tween from the value of
        // the case before.
        const std::string label = "bar" + std::to_string(n++);
        ImVec2 min, max;
        Drawn track_only;
        // The rectangle is captured inside the frame, right after the widget, because
        // GetItemRectMin refers to the last item submitted.
        const Drawn d = over(20, [&] {
            TlnGui::ProgressBar(label.c_str(), c.value, nullptr, 0, ImVec2(300, 20));
            min = ImGui::GetItemRectMin();
            max = ImGui::GetItemRectMax();
        });
        EXPECT_TRUE(d.finite());
        // Zero, negative and NaN values all belong here: none may leave a sliver of fill.
        if (c.fill < 0) {
            // The track alone: exactly what one rounded rectangle draws, so
            // no clip layer and no sheen.
            frame([&] { track_only = drawn([&] { ImGui::GetWindowDrawList()->AddRectFilled(min, max, track, 4.0f); }); });
            EXPECT_TRUE(same_positions(d.v, track_only.v));
            continue;
        }
        // A value of 0.5 on a 300 pixel bar must end 150 pixels from its left edge, and 3.0 is
        // held at the full width. The tolerance leaves room for the soft edge.
        EXPECT_NEAR(d.max_x(accent), min.x + c.fill * (max.x - min.x), 1.5f);
        // The sheen's white band is drawn while the bar is not full.
        EXPECT_EQ(!d.of(sheen).empty(), c.sheen);
    }
}

TEST_F(Progress, BarTweensLaterChangesAndShowsItsOverlay)
{
    float x_first = 0, x_mid = 0, x_end = 0, left = 0;
    float value = 0.2f;
    // Captures value by reference, so assigning to it changes the target of the same bar. The
    // label must stay the same too, or the next call would be a new bar and show its value at
    // once.
    auto body = [&] { TlnGui::ProgressBar("tween", value, "Loading##hidden", 0, ImVec2(300, 20)); left = ImGui::GetItemRectMin().x; };
    x_first = over(1, body).max_x(accent);
    value = 0.8f;
    // Ten frames after the change the fill must be on its way, at least 5 pixels from either end;
    // forty more let it settle. 0.2 and 0.8 of 300 pixels are the 60 and 240 expected here.
    x_mid = over(10, body).max_x(accent);
    x_end = over(40, body).max_x(accent);
    EXPECT_NEAR(x_first, left + 60.0f, 1.5f); // the first frame shows the value at once
    EXPECT_GT(x_mid, x_first + 5.0f);
    EXPECT_LT(x_mid, x_end - 5.0f);
    EXPECT_NEAR(x_end, left + 240.0f, 1.5f);
    // The overlay text stops at "##": its ink is narrower than "Loading##hidden" would be.
    const Drawn d = over(1, body);
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    float lo = 1e9f, hi = -1e9f;
    // Measures the ink from the leftmost to the rightmost text vertex. This works only because the
    // text colour differs from the sheen's white, whose band would otherwise widen the range.
    for (const ImDrawVert& v : d.of(text)) lo = std::fmin(lo, v.pos.x), hi = std::fmax(hi, v.pos.x);
    frame([] {});
    EXPECT_NEAR(hi - lo, ImGui::CalcTextSize("Loading").x, 2.0f);
}

TEST_F(Progress, BufferedPartIsNeverShorterThanTheValue)
{
    // Alpha is zero here, yet the vertices found with it include opaque ones: the search goes by
    // red, green and blue, and alpha is looked at separately below.
    const ImU32 faint = IM_COL32(20, 120, 250, 0);
    struct Case {
        float value, buffered;
        float fill, buffer;
    } cases[] = {
        {0.25f, 0.75f, 0.25f, 0.75f},
        {0.6f, 0.2f, 0.6f, 0.6f},
        {nan_f, nan_f, -1, -1},
        {2.0f, -1.0f, 1.0f, 1.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string label = "buf" + std::to_string(n++);
        float left = 0;
        const Drawn d = over(1, [&] {
            TlnGui::ProgressBarBuffered(label.c_str(), 0, c.value, c.buffered, ImVec2(400, 0));
            left = ImGui::GetItemRectMin().x;
            // A height of 0 asks for the default, which follows the font but doesn't go below 4
            // pixels.
            EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().y, std::fmax(4.0f, 0.3f * ImGui::GetFontSize()));
        });
        std::vector<ImDrawVert> full, part;
        // Both parts share the accent's colour and differ in alpha: opaque vertices belong to the
        // value, all others to the buffered part.
        for (const ImDrawVert& v : d.of(faint)) ((v.col >> IM_COL32_A_SHIFT) == 255 ? full : part).push_back(v);
        // The far negative start makes a missing part fail the comparison below instead of passing
        // by chance.
        float fx = -1e9f, bx = -1e9f;
        for (const ImDrawVert& v : full) fx = std::fmax(fx, v.pos.x);
        for (const ImDrawVert& v : part) bx = std::fmax(bx, v.pos.x);
        if (c.fill < 0) {
            EXPECT_TRUE(full.empty());
            EXPECT_TRUE(part.empty());
            continue;
        }
        EXPECT_NEAR(fx, left + 400.0f * c.fill, 1.5f);
        EXPECT_NEAR(bx, left + 400.0f * c.buffer, 1.5f);
    }
}

TEST_F(Progress, StepsFillWholeSegmentsAndBreatheInThePartOne)
{
    struct Case {
        int count;
        float value;
        int segments;
        float filled;
    } cases[] = {
        {4, 2.5f, 4, 2.5f}, {0, 0.5f, 1, 0.5f}, {1, 3.0f, 1, 1.0f}, {5, -2.0f, 5, 0.0f}, {3, nan_f, 3, 0.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string label = "steps" + std::to_string(n++);
        ImVec2 min, max;
        const Drawn d = over(1, [&] {
            TlnGui::ProgressSteps(label.c_str(), c.count, 0, c.value, ImVec2(400, 10));
            min = ImGui::GetItemRectMin();
            max = ImGui::GetItemRectMax();
        });
        EXPECT_TRUE(d.finite());
        const float gap = 6.0f; // max(2, 0.6 x 10)
        // The gaps are taken off first and the rest shared out: four segments give (400 - 18) / 4
        // = 95.5 pixels, five give (400 - 24) / 5 = 75.2.
        const float sw = (400.0f - (c.segments - 1) * gap) / c.segments;
        // Each segment's track is one rounded rectangle: count them by their left edges.
        int tracks = 0;
        for (int i = 0; i < c.segments; ++i) {
            const float x = min.x + i * (sw + gap);
            // Stops at the first vertex near the edge, so a segment counts once however many
            // vertices its corners have.
            for (const ImDrawVert& v : d.of(track))
                if (std::fabs(v.pos.x - x) < 0.6f) { ++tracks; break; }
        }
        EXPECT_EQ(tracks, c.segments);
        if (c.filled <= 0) {
            EXPECT_TRUE(d.of(accent).empty());
            continue;
        }
        const int whole = static_cast<int>(c.filled);
        const float frac = c.filled - whole;
        // 2.5 of 4 ends at 2 x 101.5 + 47.75 = 250.75 pixels. Without a fraction the end is the
        // right edge of the last whole segment; whole x (sw + gap) would lie one gap too far.
        const float end = frac > 0 ? min.x + whole * (sw + gap) + frac * sw : min.x + (whole - 1) * (sw + gap) + sw;
        EXPECT_NEAR(d.max_x(accent), end, 1.5f);
    }
}

TEST_F(Progress, PartSegmentPulsesUnlessMotionIsOff)
{
    // Draws one frame at a time and returns the lowest and highest peak alpha seen over them. A
    // frame in which the part segment is missing yields -1, which fails the lower bound.
    auto part_alpha = [&](int frames) {
        int lo = 256, hi = -1;
        float seg2 = 0;
        for (int i = 0; i < frames; ++i) {
            const Drawn d = over(1, [&] {
                TlnGui::ProgressSteps("pulse", 4, 0, 2.5f, ImVec2(400, 10));
                // The third segment starts 2 x (95.5 + 6) = 203 pixels in and is filled for 47.75.
                // Looking from 3 to 40 pixels inside it avoids the soft edges and the full
                // segments before it.
                seg2 = ImGui::GetItemRectMin().x + 2 * ((400.0f - 18.0f) / 4 + 6.0f);
            });
            int a = -1;
            for (const ImDrawVert& v : d.of(accent))
                if (v.pos.x > seg2 + 3 && v.pos.x < seg2 + 40) a = std::max(a, int(v.col >> IM_COL32_A_SHIFT));
            lo = std::min(lo, a);
            hi = std::max(hi, a);
        }
        return std::make_pair(lo, hi);
    };
    // Ninety frames have to be enough to pass through both a trough and a peak, or one of the
    // bounds below fails.
    auto [lo, hi] = part_alpha(90);
    EXPECT_GE(lo, 177);
    EXPECT_LT(lo, 200);
    EXPECT_GT(hi, 240);
    motion_off();
    auto [still_lo, still_hi] = part_alpha(60);
    EXPECT_EQ(still_lo, 255);
    EXPECT_EQ(still_hi, 255);
}

TEST_F(Progress, SheenStandsStillWithMotionOffWhileTheSweepKeepsMoving)
{
    // Counts how often the vertices of one colour differ from those of the frame before. Twenty
    // frames make nineteen comparisons, as the first has nothing to compare with.
    auto changes = [&](const std::function<void()>& body, ImU32 colour) {
        int moved = 0;
        std::vector<ImDrawVert> last;
        for (int i = 0; i < 20; ++i) {
            const std::vector<ImDrawVert> now = over(1, body).of(colour);
            if (i > 0 && !same_positions(now, last)) ++moved;
            last = now;
        }
        return moved;
    };
    auto bar = [] { TlnGui::ProgressBar("sheen", 0.5f, nullptr, 0, ImVec2(300, 20)); };
    auto sweep = [] { TlnGui::ProgressIndeterminate("sweep", 0, ImVec2(300, 0)); };
    // Besides showing movement, this proves that the colour finds vertices at all; without it the
    // count of 0 below would also hold for a sheen that isn't drawn.
    EXPECT_GT(changes(bar, IM_COL32(255, 255, 255, 0)), 10);
    EXPECT_GT(changes(sweep, accent), 10);
    motion_off();
    EXPECT_EQ(changes(bar, IM_COL32(255, 255, 255, 0)), 0);
    // Reduced motion stops the decoration on a bar of known value, but the indeterminate sweep
    // must go on.
    EXPECT_GT(changes(sweep, accent), 10);
}

TEST_F(Progress, RingDrawsItsValueClockwiseFromTheTopOrChases)
{
    ImVec2 c;
    float r = 20.0f;
    // Also sets c, the centre of the ring just drawn, from the item's corner. It is valid only
    // after a call, and the next call overwrites it.
    auto ring = [&](const char* label, float value) {
        return over(1, [&] {
            TlnGui::ProgressRing(label, 0, value, r, 4.0f);
            c = ImVec2(ImGui::GetItemRectMin().x + r, ImGui::GetItemRectMin().y + r);
        });
    };
    const Drawn quarter = ring("quarter", 0.25f);
    ASSERT_FALSE(quarter.of(accent).empty());
    // A quarter clockwise from the top lies wholly right of and above the centre, with y growing
    // downwards. The 3.5 pixels cover half the stroke width of 4 and its soft or rounded end.
    for (const ImDrawVert& v : quarter.of(accent)) {
        EXPECT_GT(v.pos.x, c.x - 3.5f);
        EXPECT_LT(v.pos.y, c.y + 3.5f);
    }
    EXPECT_FALSE(quarter.of(track).empty());
    EXPECT_TRUE(ring("zero", 0.0f).of(accent).empty());
    EXPECT_TRUE(ring("nan", nan_f).of(accent).empty());
    // -1 chases: an arc over the track that moves from frame to frame.
    const Drawn a = ring("chase", -1.0f);
    const Drawn b = ring("chase", -1.0f);
    EXPECT_FALSE(a.of(accent).empty());
    EXPECT_FALSE(a.of(track).empty());
    EXPECT_FALSE(same_positions(a.of(accent), b.of(accent)));
    // With a format the percentage shows in the centre.
    TlnGui::ProgressRingSpec spec;
    spec.radius = 30.0f;
    spec.format = "%.0f%%";
    const Drawn text = over(1, [&] { TlnGui::ProgressRingEx("percent", spec, 0.5f); });
    EXPECT_FALSE(text.of(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Text])).empty());
}

TEST_F(Progress, CountdownShowsWholeSecondsLeft)
{
    struct Case {
        float remaining, total;
        const char* shown;
        bool arc;
    } cases[] = {
        {59.0f, 120.0f, "59", true},
        {65.0f, 120.0f, "1:05", true},
        {0.0f, 120.0f, "0", false},
        {30.0f, 0.0f, "30", false},
        {59.5f, 120.0f, "1:00", true},
        {nan_f, nan_f, "0", false},
        {1e30f, 10.0f, "16666666:40", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string label = "count" + std::to_string(n++);
        // Widget and expected text are drawn in the same frame and window, so font and positions
        // agree and the vertices can be compared exactly.
        frame([&] {
            ImDrawList* list = ImGui::GetWindowDrawList();
            const Drawn d = drawn([&] { TlnGui::Countdown(label.c_str(), 0, c.remaining, c.total, 30.0f, 4.0f); });
            const ImVec2 min = ImGui::GetItemRectMin();
            EXPECT_TRUE(d.finite());
            EXPECT_EQ(!d.of(accent).empty(), c.arc);
            // The text is the last thing drawn: compare with the expected text.
            const ImVec2 ts = ImGui::CalcTextSize(c.shown);
            // The colour is taken from the widget's own last vertex, so this comparison tests the
            // characters and their place, not their colour.
            const ImU32 col = d.v.empty() ? 0 : d.v.back().col;
            const Drawn expected = drawn([&] {
                list->AddText(ImVec2(min.x + 30.0f - 0.5f * ts.x, min.y + 30.0f - 0.5f * ts.y), col, c.shown);
            });
            // Guards the iterator arithmetic below, which would step before the start of a shorter
            // list.
            ASSERT_LE(expected.v.size(), d.v.size());
            EXPECT_TRUE(same_positions(expected.v, std::vector<ImDrawVert>(d.v.end() - expected.v.size(), d.v.end())));
        });
    }
}

TEST_F(Progress, CountdownWarmsAndPopsInItsLastSeconds)
{
    // The last glyph quad of the text, its width.
    auto glyph_width = [](const Drawn& d) {
        float lo = 1e9f, hi = -1e9f;
        for (size_t i = d.v.size() - 4; i < d.v.size(); ++i) lo = std::fmin(lo, d.v[i].pos.x), hi = std::fmax(hi, d.v[i].pos.x);
        return hi - lo;
    };
    // Both countdowns show "3", as 2.5 rounds up, so the widths compare the same glyph. At exactly
    // 3.0 the figure has its normal size and serves as the measure; the expected ratio is 1 + 0.18
    // x 0.75 = 1.135.
    const Drawn whole = over(1, [] { TlnGui::Countdown("whole", 0, 3.0f, 100.0f, 30.0f, 4.0f); });
    const Drawn late = over(1, [] { TlnGui::Countdown("late", 0, 2.5f, 100.0f, 30.0f, 4.0f); });
    EXPECT_TRUE(TlnGui::IsAnimating());
    // The arc and text have turned from the accent to the error colour.
    EXPECT_TRUE(late.of(accent).empty());
    EXPECT_FALSE(late.of(TlnGui::GetBusyStyle()->error).empty());
    // 2.5 s left: the "3" starts enlarged by 18 % eased half way.
    EXPECT_NEAR(glyph_width(late) / glyph_width(whole), 1.0f + 0.18f * 0.75f, 0.01f);
    // With 50 seconds left the error colour must not appear yet, so the change belongs to the end
    // of the countdown and not to the widget as such.
    const Drawn calm = over(1, [] { TlnGui::Countdown("calm", 0, 50.0f, 100.0f, 30.0f, 4.0f); });
    EXPECT_FALSE(calm.of(accent).empty());
    EXPECT_TRUE(calm.of(TlnGui::GetBusyStyle()->error).empty());
}

} // namespace
