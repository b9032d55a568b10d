// Appear, page transition and glide blocks in GUI frames without a
// renderer: each block is drawn around one rectangle at the cursor, and the
// rectangle's vertices are read back after the block's end.
#include "gui/blocks.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <limits>

#include "gui/motion.h"
#include "gui/tests/gui_frame_fixture.h"

namespace {

constexpr ImU32 content_colour = IM_COL32(200, 60, 30, 255);
constexpr ImU32 other_colour = IM_COL32(30, 200, 60, 255);

// Where the rectangle was drawn relative to where it was laid out, and its
// alpha byte.
struct Seen {
    ImVec2 offset{0, 0};
    int alpha = -1;
};

class Blocks : public guitest::GuiFrame {
protected:
    TlnGui::AppearSpec spec;

    void SetUp() override
    {
        GuiFrame::SetUp();
        spec.duration = 0.2f;
        spec.easing = TlnGui::EasingCubicOut;
    }

    // A 20 x 10 rectangle at the cursor in the style's alpha; `laid_out`
    // is its place before any block moved it.
    static void content(ImVec2& laid_out, ImU32 colour = content_colour)
    {
        laid_out = ImGui::GetCursorScreenPos();
        ImGui::GetWindowDrawList()->AddRectFilled(laid_out, ImVec2(laid_out.x + 20, laid_out.y + 10),
                                                  ImGui::GetColorU32(colour));
        ImGui::Dummy(ImVec2(20, 10));
    }
    static Seen seen(const guitest::Drawn& d, ImVec2 laid_out, ImU32 colour = content_colour)
    {
        Seen s;
        const auto v = d.of(colour, 0);
        if (v.empty()) return s;
        s.offset = ImVec2(1e9f, 1e9f);
        for (const ImDrawVert& p : v) {
            s.offset.x = std::fmin(s.offset.x, p.pos.x - laid_out.x);
            s.offset.y = std::fmin(s.offset.y, p.pos.y - laid_out.y);
            s.alpha = int(p.col >> IM_COL32_A_SHIFT);
        }
        return s;
    }
    // One frame of a block around the rectangle.
    Seen around(const std::function<void()>& begin, void (*end)())
    {
        Seen s;
        frame([&] {
            ImVec2 at;
            const guitest::Drawn d = drawn([&] {
                begin();
                content(at);
                end();
            });
            s = seen(d, at);
        });
        return s;
    }
    Seen appear(ImGuiID id)
    {
        return around([&] { TlnGui::BeginAppear(id, &spec); }, TlnGui::EndAppear);
    }
    Seen page(ImGuiID id, int index)
    {
        return around([&] { TlnGui::BeginPageTransition(id, index, &spec); }, TlnGui::EndPageTransition);
    }
    // The rectangle under a glide, `drop` pixels below the window's top.
    Seen glide(ImGuiID id, float drop)
    {
        return around(
            [&] {
                if (drop > 0) ImGui::Dummy(ImVec2(1, drop));
                TlnGui::BeginLayoutGlide(id, 0.2f);
            },
            TlnGui::EndLayoutGlide);
    }
};

TEST_F(Blocks, AFirstAppearSlidesUpFromEightPixelsBelowAndFadesIn)
{
    // The first frame runs 0.01 of 0.2 s: CubicOut(0.05) = 0.142625.
    const Seen first = appear(7);
    EXPECT_EQ(first.offset.x, 0.0f);
    EXPECT_EQ(first.offset.y, 7.0f); // 8 x 0.857 rounded
    EXPECT_NEAR(first.alpha, 0.142625 * 255, 1.0);
    float last_y = first.offset.y;
    int last_alpha = first.alpha;
    for (int i = 0; i < 25; ++i) {
        const Seen s = appear(7);
        EXPECT_LE(s.offset.y, last_y);
        EXPECT_GE(s.alpha, last_alpha);
        last_y = s.offset.y;
        last_alpha = s.alpha;
    }
    EXPECT_EQ(last_y, 0.0f);
    EXPECT_EQ(last_alpha, 255);
    EXPECT_FALSE(TlnGui::IsAnimating() && appear(7).offset.y != 0.0f);
}

TEST_F(Blocks, ShownAgainWithinThirtyFramesItDoesNotReplay)
{
    struct Case {
        int hidden; // frames without the block
        bool replays;
    } cases[] = {{1, false}, {29, false}, {30, true}, {90, true}};
    ImGuiID id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden);
        ++id;
        for (int i = 0; i < 30; ++i) appear(id);
        ASSERT_EQ(appear(id).offset.y, 0.0f);
        idle(c.hidden);
        const Seen again = appear(id);
        EXPECT_EQ(again.offset.y != 0.0f, c.replays);
        EXPECT_EQ(again.alpha < 255, c.replays);
    }
}

TEST_F(Blocks, ASpecifiedOffsetAndNoFade)
{
    spec.dx = -30.0f;
    spec.dy = 0.0f;
    spec.fade = false;
    const Seen s = appear(9);
    EXPECT_EQ(s.offset.x, std::floor(-30.0f * (1.0f - 0.142625f) + 0.5f));
    EXPECT_EQ(s.offset.y, 0.0f);
    EXPECT_EQ(s.alpha, 255);
}

TEST_F(Blocks, APageChangeSlidesTheContentInFromTheSideItCameFrom)
{
    struct Case {
        int from, to;
        float first_x; // the first frame after the change
    } cases[] = {
        {2, 1, -14.0f}, // 16 x 0.857 rounded, from the left
        {1, 2, 14.0f},
        {5, 5, 0.0f},
    };
    ImGuiID id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        ++id;
        // A new transition starts at rest on its page.
        const Seen start = page(id, c.from);
        EXPECT_EQ(start.offset.x, 0.0f);
        EXPECT_EQ(start.alpha, 255);
        page(id, c.from);
        const Seen s = page(id, c.to);
        EXPECT_EQ(s.offset.x, c.first_x);
        EXPECT_EQ(s.offset.y, 0.0f);
        EXPECT_EQ(s.alpha < 255, c.from != c.to);
        Seen rest;
        for (int i = 0; i < 25; ++i) rest = page(id, c.to);
        EXPECT_EQ(rest.offset.x, 0.0f);
        EXPECT_EQ(rest.alpha, 255);
    }
}

TEST_F(Blocks, ALayoutJumpGlidesToTheNewPlace)
{
    glide(1, 0);
    glide(1, 0);
    // 40 px and an item spacing lower (44): the content starts 44 x
    // (1 - 0.142625) above its new place.
    const Seen s = glide(1, 40);
    EXPECT_EQ(s.offset.y, -38.0f);
    EXPECT_EQ(s.offset.x, 0.0f);
    EXPECT_EQ(s.alpha, 255);
    float last = s.offset.y;
    for (int i = 0; i < 25; ++i) {
        const Seen g = glide(1, 40);
        EXPECT_GE(g.offset.y, last);
        last = g.offset.y;
    }
    EXPECT_EQ(last, 0.0f);
    // Unseen for more than two frames, a jump is not a glide.
    idle(3);
    EXPECT_EQ(glide(1, 0).offset.y, 0.0f);
}

TEST_F(Blocks, ReducedMotionNeitherSlidesNorGlides)
{
    TlnGui::GetMotionSettings()->reduced_motion = true;
    EXPECT_EQ(appear(1).offset.y, 0.0f);
    page(2, 2);
    EXPECT_EQ(page(2, 1).offset.x, 0.0f);
    glide(3, 0);
    EXPECT_EQ(glide(3, 40).offset.y, 0.0f);
    // The fade runs on at half the duration.
    TlnGui::GetMotionSettings()->reduced_motion = false;
    TlnGui::GetMotionSettings()->duration_scale = 0.0f;
    const Seen off = appear(4);
    EXPECT_EQ(off.offset.y, 0.0f);
    EXPECT_EQ(off.alpha, 255);
}

TEST_F(Blocks, ContentInAnotherWindowsDrawListIsNotMoved)
{
    ImVec2 mine, theirs;
    guitest::Drawn in_other, in_mine;
    frame([&] {
        ImDrawList* own = ImGui::GetWindowDrawList();
        const int from = own->VtxBuffer.Size;
        TlnGui::BeginAppear(11, &spec);
        ImGui::SetNextWindowPos(ImVec2(300, 300));
        ImGui::Begin("other", nullptr, ImGuiWindowFlags_NoDecoration);
        ImDrawList* list = ImGui::GetWindowDrawList();
        const int other_from = list->VtxBuffer.Size;
        content(theirs, other_colour);
        ImGui::End();
        content(mine);
        TlnGui::EndAppear();
        in_other = guitest::Drawn{{list->VtxBuffer.Data + other_from, list->VtxBuffer.Data + list->VtxBuffer.Size}};
        in_mine = guitest::Drawn{{own->VtxBuffer.Data + from, own->VtxBuffer.Data + own->VtxBuffer.Size}};
    });
    EXPECT_EQ(seen(in_mine, mine).offset.y, 7.0f);
    EXPECT_EQ(seen(in_other, theirs, other_colour).offset.y, 0.0f);

    // A block ended while another window is current moves nothing.
    guitest::Drawn d;
    frame([&] {
        ImDrawList* own = ImGui::GetWindowDrawList();
        const int from = own->VtxBuffer.Size;
        TlnGui::BeginAppear(12, &spec);
        content(mine);
        ImGui::Begin("other", nullptr, ImGuiWindowFlags_NoDecoration);
        TlnGui::EndAppear();
        ImGui::End();
        d = guitest::Drawn{{own->VtxBuffer.Data + from, own->VtxBuffer.Data + own->VtxBuffer.Size}};
    });
    EXPECT_EQ(seen(d, mine).offset.y, 0.0f);
}

TEST_F(Blocks, AThirtyThirdNestedBlockIsBalancedButNotAnimated)
{
    spec.fade = false;
    auto nested = [&](int depth) {
        Seen s;
        frame([&] {
            const int vars = ImGui::GetCurrentContext()->StyleVarStack.Size;
            ImVec2 at;
            const guitest::Drawn d = drawn([&] {
                for (int i = 0; i < depth; ++i) TlnGui::BeginAppear(ImGuiID(1000 + i), &spec);
                content(at);
                for (int i = 0; i < depth; ++i) TlnGui::EndAppear();
            });
            EXPECT_EQ(ImGui::GetCurrentContext()->StyleVarStack.Size, vars);
            EXPECT_EQ(ImGui::GetStyle().Alpha, 1.0f);
            s = seen(d, at);
        });
        return s;
    };
    for (int i = 0; i < 30; ++i) nested(32); // the outer 32 settle
    EXPECT_EQ(nested(32).offset.y, 0.0f);
    // The 33rd appears for the first time: it would slide 7 px if recorded.
    EXPECT_EQ(nested(33).offset.y, 0.0f);
    // Faded blocks pop their alpha at any depth; ends with nothing open do nothing.
    spec.fade = true;
    frame([&] {
        const int vars = ImGui::GetCurrentContext()->StyleVarStack.Size;
        for (int i = 0; i < 34; ++i) TlnGui::BeginAppear(ImGuiID(5000 + i), &spec);
        for (int i = 0; i < 34; ++i) TlnGui::EndAppear();
        TlnGui::EndAppear();
        TlnGui::EndPageTransition();
        TlnGui::EndLayoutGlide();
        EXPECT_EQ(ImGui::GetCurrentContext()->StyleVarStack.Size, vars);
    });
    // The next frame starts at depth 0: a new block animates.
    spec.fade = false;
    EXPECT_EQ(appear(77).offset.y, 7.0f);
}

TEST_F(Blocks, BlocksLeftOpenAreForgottenByTheNextFrame)
{
    spec.fade = false;
    frame([&] {
        for (int i = 0; i < 32; ++i) TlnGui::BeginAppear(ImGuiID(2000 + i), &spec);
    });
    EXPECT_EQ(appear(23).offset.y, 7.0f);
}

TEST_F(Blocks, NotANumberInASpecLeavesEveryVertexFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float duration, dx, dy;
    } cases[] = {{nan, 0, 0}, {0.2f, nan, nan}, {0.2f, nan, 4.0f}, {INFINITY, 3.0f, 3.0f}, {-1.0f, 0, 0}};
    ImGuiID id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        spec.duration = c.duration;
        spec.dx = c.dx;
        spec.dy = c.dy;
        ++id;
        const Seen a = appear(id);
        const Seen p = page(id, 1);
        EXPECT_TRUE(std::isfinite(a.offset.x) && std::isfinite(a.offset.y));
        EXPECT_TRUE(std::isfinite(p.offset.x) && std::isfinite(p.offset.y));
        EXPECT_LE(std::fabs(a.offset.y), 8.0f);
    }
    glide(400, 0);
    frame([&] {
        ImGui::Dummy(ImVec2(1, 30));
        TlnGui::BeginLayoutGlide(400, nan);
        ImVec2 at;
        const guitest::Drawn d = drawn([&] { content(at); });
        TlnGui::EndLayoutGlide();
        EXPECT_TRUE(d.finite());
    });
}

TEST_F(Blocks, KeysAreTheHashOfTheIdAndTag)
{
    // The id equal to a tag takes key 1; the tween of an appear block with
    // that id is then slot 1 of the engine, visible through ResetTween.
    appear(0x41505054); // APPT: its tween key is 1
    EXPECT_EQ(TlnGui::CountActiveTweens(), 1);
    TlnGui::ResetTween(1);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 0);
    // Otherwise lowbias32(id ^ tag): id 0 ^ APPT.
    uint32_t x = 0x41505054u;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    appear(0);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 1);
    TlnGui::ResetTween(x);
    EXPECT_EQ(TlnGui::CountActiveTweens(), 0);
}

} // namespace
