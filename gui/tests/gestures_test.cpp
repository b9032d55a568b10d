// Gesture widgets in GUI frames without a renderer: presses, moves, wheels
// and releases go in through the GUI library's input events (a touch
// screen for pulling a list, the mouse otherwise), one step a frame.
#include "gui/gestures.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "gui/motion.h"
#include "gui/tests/gui_frame_fixture.h"

namespace {

constexpr ImU32 content_colour = IM_COL32(200, 60, 30, 255);
constexpr ImU32 red = IM_COL32(0xCD, 0x3C, 0x3C, 255);
constexpr ImU32 green = IM_COL32(0x38, 0x96, 0x5A, 255);

class Gestures : public guitest::GuiFrame {
protected:
    void pointer(ImVec2 at, bool touch = false)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMouseSourceEvent(touch ? ImGuiMouseSource_TouchScreen : ImGuiMouseSource_Mouse);
        io.AddMousePosEvent(at.x, at.y);
    }
    void button(bool down, bool touch = false, int which = 0)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMouseSourceEvent(touch ? ImGuiMouseSource_TouchScreen : ImGuiMouseSource_Mouse);
        io.AddMouseButtonEvent(which, down);
    }
};

// [SECTION] Pull to refresh

class Pull : public Gestures {
protected:
    bool refreshing = false;
    int refreshes = 0;
    float space = 0; // the height the widget took

    void list_frame()
    {
        frame([&] {
            const float y = ImGui::GetCursorPosY();
            if (TlnGui::PullToRefresh("list", &refreshing)) ++refreshes;
            space = ImGui::GetCursorPosY() - y;
            ImGui::Dummy(ImVec2(10, 2000));
        });
    }
    // A touch drag down the list by `distance`, 10 px a frame, then a release.
    void pull(float distance)
    {
        ImVec2 at(300, 100);
        pointer(at, true);
        list_frame();
        button(true, true);
        list_frame();
        for (float moved = 0; moved < distance; moved += 10) {
            at.y += 10;
            pointer(at, true);
            list_frame();
        }
        button(false, true);
        list_frame();
    }
};

TEST_F(Pull, PullingPastFourFontHeightsAndReleasingRefreshesOnce)
{
    list_frame();
    pull(220); // past the 12 px slop, 200 px over: an overscroll of 86 px
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(refreshing);
    for (int i = 0; i < 60; ++i) list_frame();
    EXPECT_EQ(refreshes, 1);
    // While refreshing a space of 0.75 of the threshold stays open.
    EXPECT_NEAR(space, std::floor(0.75f * std::floor(4 * ImGui::GetFontSize())) + ImGui::GetStyle().ItemSpacing.y, 0.01f);
    refreshing = false;
    for (int i = 0; i < 40; ++i) list_frame();
    EXPECT_EQ(space, 0.0f);
}

TEST_F(Pull, ReleasingBelowTheThresholdDoesNothing)
{
    list_frame();
    pull(80); // an overscroll of about 30 px
    for (int i = 0; i < 60; ++i) list_frame();
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(refreshing);
    EXPECT_EQ(space, 0.0f);
}

TEST_F(Pull, TheIndicatorShowsWhilePulledAndThresholdsOutOfRangeTakeTheDefault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float threshold : {0.0f, -5.0f, nan}) {
        SCOPED_TRACE(threshold);
        int triggered = 0;
        bool busy = false;
        ImVec2 overscroll;
        guitest::Drawn d;
        auto one = [&] {
            frame([&] {
                d = drawn([&] { triggered += TlnGui::PullToRefresh("list", &busy, threshold); });
                overscroll = TlnGui::GetWindowOverscroll();
                ImGui::Dummy(ImVec2(10, 2000));
            });
        };
        ImVec2 at(300, 100);
        pointer(at, true);
        one();
        button(true, true);
        one();
        bool drew = false;
        for (int i = 0; i < 22; ++i) {
            at.y += 10;
            pointer(at, true);
            one();
            if (overscroll.y < -1.0f) {
                EXPECT_FALSE(d.v.empty());
                drew = true;
            }
        }
        EXPECT_TRUE(drew);
        EXPECT_LT(overscroll.y, -52.0f);
        EXPECT_TRUE(d.finite());
        button(false, true);
        one();
        EXPECT_EQ(triggered, 1);
        for (int i = 0; i < 60; ++i) one();
    }
    // Outside a window there is no overscroll.
    EXPECT_EQ(TlnGui::GetWindowOverscroll().y, 0.0f);
}

// [SECTION] Swipe rows

class Swipe : public Gestures {
protected:
    TlnGui::SwipeAction keep{"Keep", 0, -1};
    TlnGui::SwipeAction remove{"Remove", 0, 7};
    int result = 0;
    float offset = 0; // where the row's content is drawn against its place
    guitest::Drawn d;

    void row_frame(const TlnGui::SwipeAction* left, const TlnGui::SwipeAction* right)
    {
        frame([&] {
            d = drawn([&] {
                TlnGui::BeginSwipeRow("row", left, right);
                const ImVec2 at = ImGui::GetCursorScreenPos();
                ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + 100, at.y + 20), content_colour);
                ImGui::Dummy(ImVec2(100, 20));
                const int r = TlnGui::EndSwipeRow();
                if (r) result = r;
            });
            offset = 1e9f;
            for (const ImDrawVert& v : d.of(content_colour)) offset = std::fmin(offset, v.pos.x - origin.x);
        });
    }
    // Pressed in the row, moved by (dx, dy) in one step, then by `more` px
    // sideways 20 px a frame; the release comes from release().
    void drag(const TlnGui::SwipeAction* left, const TlnGui::SwipeAction* right, float dx, float dy,
              float more = 0)
    {
        ImVec2 at(300, origin.y + 10);
        pointer(at);
        row_frame(left, right);
        button(true);
        row_frame(left, right);
        at.x += dx;
        at.y += dy;
        pointer(at);
        row_frame(left, right);
        for (float m = 0; std::fabs(m) < std::fabs(more); m += more > 0 ? 20 : -20) {
            at.x += more > 0 ? 20 : -20;
            pointer(at);
            row_frame(left, right);
        }
    }
    void release(const TlnGui::SwipeAction* left, const TlnGui::SwipeAction* right)
    {
        button(false);
        row_frame(left, right);
    }
};

TEST_F(Swipe, ARowFollowsThePointerAndChoosesTheRevealedActionPastFourTenths)
{
    struct Case {
        const char* what;
        bool left, right;
        float dx;
        float held_offset; // while held
        int result;
    } cases[] = {
        {"only right, to the right", false, true, 100, 20, 0}, // a fifth of the pointer
        {"only right, to the left", false, true, -300, -300, 2},
        {"only left, to the right", true, false, 300, 300, 1},
        {"only left, to the left", true, false, -100, -20, 0},
        {"both, short of 0.4", true, true, 200, 200, 0},
        {"none", false, false, 100, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TlnGui::SwipeAction* l = c.left ? &keep : nullptr;
        const TlnGui::SwipeAction* r = c.right ? &remove : nullptr;
        result = 0;
        frame([] {});
        drag(l, r, c.dx, 0);
        EXPECT_NEAR(offset, c.held_offset, 0.51f);
        EXPECT_EQ(result, 0);
        // The revealed side shows the action's colour.
        EXPECT_EQ(!d.of(green).empty(), c.left && c.dx > 0);
        EXPECT_EQ(!d.of(red).empty(), c.right && c.dx < 0);
        release(l, r);
        EXPECT_EQ(result, c.result);
        // Let go, the row springs back.
        for (int i = 0; i < 60; ++i) row_frame(l, r);
        EXPECT_EQ(offset, 0.0f);
    }
}

TEST_F(Swipe, OnlyADragMoreSidewaysThanDownStartsASwipe)
{
    struct Case {
        float dx, dy;
        bool swipes;
    } cases[] = {
        {30, 20, true},   // 30 > 1.2 x 20
        {30, 26, false},  // 30 < 1.2 x 26, and 26 past the slop: a scroll
        {10, 30, false},
        {-30, -24, true},
        {8, 4, true},     // within the slop: still a candidate, then sideways
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        frame([] {});
        // Then further sideways: a drag taken for a scroll stays one.
        drag(&keep, &remove, c.dx, c.dy, c.dx > 0 ? 100 : -100);
        EXPECT_EQ(offset != 0.0f, c.swipes);
        release(&keep, &remove);
        for (int i = 0; i < 60; ++i) row_frame(&keep, &remove);
    }
}

TEST_F(Swipe, ANinthNestedRowStillBalancesItsClipRectangle)
{
    int results[10] = {};
    int clips_before = -1, clips_after = -1;
    for (int f = 0; f < 3; ++f) {
        frame([&] {
            ImDrawList* list = ImGui::GetWindowDrawList();
            clips_before = list->_ClipRectStack.Size;
            char id[8];
            for (int i = 0; i < 9; ++i) {
                std::snprintf(id, sizeof id, "r%d", i);
                TlnGui::BeginSwipeRow(id, &keep, &remove);
            }
            ImGui::TextUnformatted("deep");
            for (int i = 8; i >= 0; --i) results[i] = TlnGui::EndSwipeRow();
            results[9] = TlnGui::EndSwipeRow(); // nothing open
            clips_after = list->_ClipRectStack.Size;
            EXPECT_EQ(ImGui::GetCurrentContext()->GroupStack.Size, 0);
        });
    }
    EXPECT_EQ(clips_after, clips_before);
    for (int r : results) EXPECT_EQ(r, 0);
}

// [SECTION] Long press

class LongPress : public Gestures {
protected:
    int fired = 0;
    bool popup = false;
    bool popup_drawn = false;

    void button_frame()
    {
        frame([&] {
            ImGui::Button("Hold", ImVec2(120, 40));
            popup = false;
            if (TlnGui::BeginPopupContextLongPress(nullptr)) {
                popup_drawn = true;
                ImGui::TextUnformatted("menu");
                ImGui::EndPopup();
            }
            popup = ImGui::IsPopupOpen(ImGui::GetItemID(), 0);
        });
    }
};

TEST_F(LongPress, HeldHalfASecondItOpensTheContextPopupOnce)
{
    pointer(ImVec2(origin.x + 20, origin.y + 20));
    button_frame();
    button_frame();
    button(true);
    int opened_at = -1;
    int opened = 0;
    bool was_open = false;
    for (int f = 0; f < 80; ++f) { // 0.8 s held
        button_frame();
        if (popup && !was_open) {
            ++opened;
            if (opened_at < 0) opened_at = f;
        }
        was_open = popup;
    }
    EXPECT_EQ(opened, 1);
    // 10 ms frames: the press's own frame has held it 0 s.
    EXPECT_NEAR(opened_at, 50, 1); // 50 frames of 0.01 s sum a hair short of 0.5
    EXPECT_TRUE(popup_drawn);
    button(false);
    button_frame();
    EXPECT_TRUE(popup);
}

TEST_F(LongPress, MovingPastTwiceTheDragThresholdFirstCancelsIt)
{
    struct Case {
        float moved; // after 0.2 s
        bool opens;
    } cases[] = {{0, true}, {11, true}, {13, false}, {40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        ImGui::ClosePopupsExceptModals();
        ImVec2 at(origin.x + 20, origin.y + 10);
        pointer(at);
        button_frame();
        button_frame();
        button(true);
        bool ever = false;
        for (int f = 0; f < 80; ++f) {
            if (f == 20) {
                at.x += c.moved;
                pointer(at);
            }
            button_frame();
            ever = ever || popup;
        }
        EXPECT_EQ(ever, c.opens);
        button(false);
        button_frame();
        // A click away closes what opened.
        pointer(ImVec2(500, 350));
        button_frame();
        button(true);
        button_frame();
        button(false);
        button_frame();
        EXPECT_FALSE(popup);
    }
}

TEST_F(LongPress, ItFiresOncePerPressAndARightClickAlsoOpensThePopup)
{
    auto held = [&](int frames) {
        int n = 0;
        for (int f = 0; f < frames; ++f)
            frame([&] {
                ImGui::Button("Hold", ImVec2(120, 40));
                if (TlnGui::IsItemLongPressed(0.3f)) ++n;
            });
        return n;
    };
    pointer(ImVec2(origin.x + 20, origin.y + 20));
    held(2);
    button(true);
    EXPECT_EQ(held(100), 1);
    button(false);
    held(1);
    button(true);
    EXPECT_EQ(held(100), 1); // a new press fires again
    button(false);
    held(1);
    // A short click never fires; NaN never fires.
    button(true);
    held(5);
    button(false);
    EXPECT_EQ(held(50), 0);
    button(true);
    int n = 0;
    for (int f = 0; f < 60; ++f)
        frame([&] {
            ImGui::Button("Hold", ImVec2(120, 40));
            if (TlnGui::IsItemLongPressed(std::numeric_limits<float>::quiet_NaN())) ++n;
        });
    button(false);
    EXPECT_EQ(n, 0);

    // The right button's release over the item.
    button_frame();
    button(true, false, 1);
    button_frame();
    EXPECT_FALSE(popup);
    button(false, false, 1);
    button_frame();
    button_frame();
    EXPECT_TRUE(popup);
}

// [SECTION] Zoom and pan canvas

class Canvas : public Gestures {
protected:
    TlnGui::CanvasState state;
    ImVec2 zoom_min{0.5f, 0.5f}, zoom_max{2.0f, 2.0f};
    bool visible = false;
    guitest::Drawn d;

    void canvas_frame(bool grid = false, ImVec2 size = ImVec2(400, 300))
    {
        frame([&] {
            d = drawn([&] {
                visible = TlnGui::BeginZoomPanCanvas("canvas", &state, grid, size, zoom_min, zoom_max);
                TlnGui::EndZoomPanCanvas();
            });
        });
    }
    // The canvas point under a screen point.
    ImVec2 under(ImVec2 p) const
    {
        return ImVec2(state.pan.x + (p.x - state.origin.x) / state.zoom,
                      state.pan.y + (p.y - state.origin.y) / state.zoom);
    }
};

TEST_F(Canvas, WheelZoomKeepsThePointUnderThePointerWithinTheLimits)
{
    const ImVec2 mouse(origin.x + 120, origin.y + 80);
    pointer(mouse);
    canvas_frame();
    canvas_frame();
    state.pan = ImVec2(30, -12);
    struct Step {
        float wheel;
        float zoom;
    } steps[] = {
        {1, 1.15f}, {1, 1.3225f}, {10, 2.0f}, {-1, 2.0f / 1.15f}, {-30, 0.5f}, {0.5f, 0.5f * std::sqrt(1.15f)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.wheel);
        const ImVec2 before = under(mouse);
        ImGui::GetIO().AddMouseWheelEvent(0, s.wheel);
        canvas_frame();
        EXPECT_NEAR(state.zoom, s.zoom, 1e-4f);
        const ImVec2 after = under(mouse);
        EXPECT_NEAR(after.x, before.x, 1e-3f);
        EXPECT_NEAR(after.y, before.y, 1e-3f);
    }
    EXPECT_TRUE(visible);
}

TEST_F(Canvas, AZoomRequestAppliesAboutItsPivotOnlyInsideTheCanvas)
{
    canvas_frame();
    // Outside: kept waiting.
    TlnGui::RequestCanvasZoom(1.5f, ImVec2(590, 390));
    canvas_frame();
    EXPECT_EQ(state.zoom, 1.0f);
    // Requests multiply; invalid factors are ignored.
    const ImVec2 pivot(origin.x + 200, origin.y + 100);
    TlnGui::RequestCanvasZoom(std::numeric_limits<float>::quiet_NaN(), pivot);
    TlnGui::RequestCanvasZoom(-2.0f, pivot);
    TlnGui::RequestCanvasZoom(0.9f, pivot);
    const ImVec2 before = under(pivot);
    canvas_frame();
    EXPECT_NEAR(state.zoom, 1.35f, 1e-5f);
    EXPECT_NEAR(under(pivot).x, before.x, 1e-3f);
    EXPECT_NEAR(under(pivot).y, before.y, 1e-3f);
    canvas_frame();
    EXPECT_NEAR(state.zoom, 1.35f, 1e-5f);
}

TEST_F(Canvas, ADragPansAndTheReleaseCoastsToRest)
{
    const ImVec2 start(origin.x + 200, origin.y + 150);
    pointer(start);
    canvas_frame();
    canvas_frame();
    button(true);
    canvas_frame();
    for (int i = 1; i <= 10; ++i) {
        pointer(ImVec2(start.x + 5 * i, start.y));
        canvas_frame();
    }
    // 50 px right at zoom 1: the view moved 50 canvas units left.
    EXPECT_NEAR(state.pan.x, -50.0f, 1e-3f);
    EXPECT_EQ(state.pan.y, 0.0f);
    button(false);
    canvas_frame();
    const float released = state.pan.x;
    EXPECT_LT(released, -50.0f);
    float last = released;
    int frames = 0;
    for (; frames < 300; ++frames) {
        canvas_frame();
        if (state.pan.x == last) break;
        EXPECT_LT(state.pan.x, last);
        last = state.pan.x;
    }
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 300);

    // Held still, the velocity goes: no coasting after the release.
    button(true);
    canvas_frame();
    pointer(ImVec2(start.x + 30, start.y));
    canvas_frame();
    canvas_frame();
    button(false);
    canvas_frame();
    const float held = state.pan.x;
    canvas_frame();
    EXPECT_EQ(state.pan.x, held);
}

TEST_F(Canvas, GridLinesFollowThePanAndSizesTakeTheRoomOrFifty)
{
    zoom_min = ImVec2(0.01f, 0.01f);
    state.pan = ImVec2(10, 0);
    state.zoom = 1.0f;
    const ImU32 border = ImGui::GetColorU32(ImGuiCol_Border, 0.6f);
    canvas_frame(true);
    // Vertical lines every 32 px, the first at 32 - 10 = 22 in, at a half
    // pixel: the middle of its vertices (its fringes lie either side).
    float lo = 1e9f, hi = -1e9f;
    for (const ImDrawVert& v : d.of(border, 1))
        if (v.pos.x > state.origin.x + 2 && v.pos.x < state.origin.x + 40) {
            lo = std::fmin(lo, v.pos.x);
            hi = std::fmax(hi, v.pos.x);
        }
    EXPECT_NEAR(0.5f * (lo + hi), std::floor(state.origin.x + 22) + 0.5f, 1e-3f);
    // Zoomed far out, the step is multiplied by 4 until it reaches 12 px.
    state.zoom = 0.05f; // 1.6 px -> 6.4 -> 25.6
    canvas_frame(true);
    int lines = 0;
    for (const ImDrawVert& v : d.of(border, 1)) (void)v, ++lines;
    EXPECT_GT(lines, 0);
    EXPECT_LT(lines, 4 * 60 * 2); // 16 + 12 lines; at 1.6 px apart they would be hundreds
    // NaN and zero sizes, zoom and pan do not spread NaN.
    state.zoom = std::numeric_limits<float>::quiet_NaN();
    state.pan = ImVec2(std::numeric_limits<float>::quiet_NaN(), 0);
    canvas_frame(true, ImVec2(std::numeric_limits<float>::quiet_NaN(), 0));
    EXPECT_TRUE(d.finite());
    EXPECT_EQ(state.zoom, 1.0f);
    ImVec2 size;
    frame([&] {
        ImGui::SetCursorPos(ImVec2(ImGui::GetCursorPosX(), 370)); // 30 px of room left below
        TlnGui::BeginZoomPanCanvas("small", &state, false, ImVec2(0, 0), zoom_min, zoom_max);
        TlnGui::EndZoomPanCanvas();
        size = ImGui::GetItemRectSize();
    });
    EXPECT_EQ(size.y, 50.0f);
}

TEST_F(Canvas, ContentThatMovedTheCursorLeavesItBelowTheCanvas)
{
    ImVec2 after, canvas_min, canvas_max;
    frame([&] {
        TlnGui::BeginZoomPanCanvas("canvas", &state, false, ImVec2(300, 200), zoom_min, zoom_max);
        canvas_min = ImGui::GetItemRectMin();
        canvas_max = ImGui::GetItemRectMax();
        ImGui::SetCursorScreenPos(ImVec2(canvas_min.x + 250, canvas_min.y + 10));
        ImGui::Button("in the canvas");
        TlnGui::EndZoomPanCanvas();
        after = ImGui::GetCursorScreenPos();
        TlnGui::EndZoomPanCanvas(); // nothing open
    });
    EXPECT_EQ(after.x, canvas_min.x);
    EXPECT_EQ(after.y, canvas_max.y + ImGui::GetStyle().ItemSpacing.y);
}

} // namespace
