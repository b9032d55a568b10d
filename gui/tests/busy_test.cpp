// Skeletons, status icons and busy states in GUI frames without a renderer,
// read from the draw lists; the motion engine runs on a fixed 10 ms frame.
#include "gui/busy.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

#include "gui/tests/gui_frame_fixture.h"
#include "gui/motion.h"
#include "gui/spinners.h"

namespace {

// Stands for an unknown progress in the splash test. Comparisons with NaN come out false, so a
// plain range check does not catch it.
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
// Shapes are picked out of the draw lists by colour, so the accent and the frame background differ
// in all three channels.
constexpr ImU32 accent = IM_COL32(20, 120, 250, 255);
constexpr ImU32 frame_bg = IM_COL32(40, 44, 48, 255);
constexpr float pi = 3.14159265f;

using guitest::Drawn;

// The largest angular gap, in turns, between the vertices of a ring.
float ring_gap(const std::vector<ImDrawVert>& v, ImVec2 c, float r_lo, float r_hi)
{
    // Each vertex whose distance from `c` lies within r_lo to r_hi gives its angle as a fraction
    // of a turn, from -0.5 to 0.5. Vertices at other radii, such as a mark inside the ring, do not
    // count.
    std::vector<float> a;
    for (const ImDrawVert& d : v) {
        const float dx = d.pos.x - c.x, dy = d.pos.y - c.y, r = std::hypot(dx, dy);
        if (r >= r_lo && r <= r_hi) a.push_back(std::atan2(dy, dx) / (2 * pi));
    }
    // With no vertex in the band the whole turn is open, so a missing ring fails any upper limit
    // on the gap.
    if (a.empty()) return 1.0f;
    std::sort(a.begin(), a.end());
    // The gap across the -0.5/0.5 seam joins the last angle to the first one a turn later, which
    // the loop over neighbours cannot see. Angles -0.25, 0 and 0.25 give 0.75 - 0.25 = 0.5 here
    // and 0.25 between neighbours, so the result is 0.5.
    float gap = a.front() + 1.0f - a.back();
    for (size_t i = 1; i < a.size(); ++i) gap = std::max(gap, a[i] - a[i - 1]);
    return gap;
}

class Busy : public guitest::GuiFrame {
protected:
    void SetUp() override
    {
        // The base goes first because GetStyle needs a current ImGui context.
        GuiFrame::SetUp();
        ImGui::GetStyle().Colors[ImGuiCol_FrameBg] = ImGui::ColorConvertU32ToFloat4(frame_bg);
        // Text gets a colour of its own, so glyphs are not counted as skeleton or accent shapes.
        ImGui::GetStyle().Colors[ImGuiCol_Text] = ImVec4(0.9f, 0.9f, 0.2f, 1.0f);
        TlnGui::GetBusyStyle()->accent = accent;
    }
    // Every vertex the last frame draws.
    static std::vector<ImDrawVert> everything()
    {
        // A vertex shared by several triangles comes out once per index. That suits the extents
        // taken from this list, but its size is not a vertex count.
        std::vector<ImDrawVert> out;
        ImDrawData* data = ImGui::GetDrawData();
        // Through the indices: a clip layer leaves the vertices it cut away unused.
        for (ImDrawList* list : data->CmdLists)
            for (const ImDrawCmd& cmd : list->CmdBuffer)
                for (unsigned i = 0; i < cmd.ElemCount; ++i)
                    out.push_back(list->VtxBuffer[int(cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + i)])]);
        return out;
    }
};

TEST_F(Busy, StatusTurnsFromChaseToARingThenAMarkThenFadesOut)
{
    const ImU32 green = TlnGui::GetBusyStyle()->success;
    // The stroke is 0.16 x 40 = 6.4 px wide, so the ring covers radii 33.6 to 40.
    const float r = 40.0f, th = std::max(1.5f, 0.16f * r);
    int state = TlnGui::StatusBusy;
    ImVec2 c;
    // Captures `state` by reference, so assigning it between calls to over() changes the same
    // icon, kept under one label. The centre comes from the item's rectangle and has to be read
    // right after the icon, while that is still the last item.
    auto icon = [&] {
        TlnGui::StatusIcon("status", state, green, r);
        c = ImVec2(ImGui::GetItemRectMin().x + r, ImGui::GetItemRectMin().y + r);
    };
    // Busy: the chase, an arc with a wide gap.
    Drawn d = over(30, icon);
    EXPECT_GT(ring_gap(d.of(green, 200), c, r - th, r), 0.1f);
    // After the change to success: (seconds after, ring gap at most / at least, mark shown)
    struct Step {
        int frames;  // since the last step
        // Limits on ring_gap in turns: 0.1 to 0.5 means an arc still open by a tenth to a half of
        // the circle, and 0.05 at most a closed ring.
        float gap_min, gap_max;
        bool mark, disc;
    } steps[] = {
        {10, 0.1f, 0.5f, false, false},  // 0.1 s: the ring part drawn, no mark yet
        {20, 0.0f, 0.05f, true, true},   // 0.3 s: full ring and disc, the mark drawing
        {30, 0.0f, 0.05f, true, true},   // 0.6 s: everything
    };
    state = TlnGui::StatusSuccess;
    int t = 0;
    for (const Step& s : steps) {
        t += s.frames;
        SCOPED_TRACE(t);
        d = over(s.frames, icon);
        // The band is half a pixel wider on both sides than the stroke, 33.1 to 40.5, to take in
        // vertices just off its edges.
        const float gap = ring_gap(d.of(green, 200), c, r - th - 0.5f, r + 0.5f);
        EXPECT_GE(gap, s.gap_min);
        EXPECT_LE(gap, s.gap_max);
        // The mark lies inside the ring, fully opaque; the disc is faint.
        size_t mark = 0, disc = 0;
        for (const ImDrawVert& v : d.v) {
            const float dist = std::hypot(v.pos.x - c.x, v.pos.y - c.y);
            const int a = int(v.col >> IM_COL32_A_SHIFT);
            // At r = 40 the mark is sought within 24 px of the centre. The disc is sought between
            // 28 and 33.6 px, clear of both mark and ring, and by an alpha of 1 to 59.
            if (dist < 0.6f * r && a > 200) ++mark;
            if (dist > 0.7f * r && dist < r - th && a > 0 && a < 60) ++disc;
        }
        EXPECT_EQ(mark > 0, s.mark);
        EXPECT_EQ(disc > 0, s.disc);
    }
    // Back to none: the icon fades over 0.2 s, then nothing is drawn.
    state = TlnGui::StatusNone;
    // Ten frames are 0.1 s, half of the fade, so the alpha must be neither zero nor full. The 15
    // frames further down bring the total to 0.25 s, past its end.
    d = over(10, icon);
    int alpha = 0;
    for (const ImDrawVert& v : d.of(green)) alpha = std::max(alpha, int(v.col >> IM_COL32_A_SHIFT));
    EXPECT_GT(alpha, 0);
    EXPECT_LT(alpha, 250);
    EXPECT_FALSE(d.of(green).empty()); // still the success icon while it fades
    EXPECT_TRUE(over(15, icon).v.empty());
}

TEST_F(Busy, WithMotionOffASuccessShowsItsRingDiscAndMarkAtOnce)
{
    // With a duration scale of zero the single frame drawn below must already hold the final
    // picture.
    TlnGui::GetMotionSettings()->duration_scale = 0.0f;
    // Passed as the icon's own colour and unlike either status colour, so a colour blend that had
    // not finished would show.
    const ImU32 white = IM_COL32(255, 255, 255, 255);
    const float r = 40.0f;
    for (int state : {TlnGui::StatusSuccess, TlnGui::StatusError}) {
        SCOPED_TRACE(state);
        const ImU32 status = state == TlnGui::StatusSuccess ? TlnGui::GetBusyStyle()->success
                                                             : TlnGui::GetBusyStyle()->error;
        ImVec2 c;
        char label[16];
        // A label for each state gives each its own icon, so the error case does not start from
        // the success shown before it.
        std::snprintf(label, sizeof label, "off%d", state);
        const Drawn d = over(1, [&] {
            TlnGui::StatusIcon(label, state, white, r);
            c = ImVec2(ImGui::GetItemRectMin().x + r, ImGui::GetItemRectMin().y + r);
        });
        // Already fully the status colour: no trace of the widget's own white.
        EXPECT_TRUE(d.of(white).empty());
        // Radius 33 is the inner edge of the 6.4 px stroke (33.6) with about half a pixel to
        // spare.
        EXPECT_LT(ring_gap(d.of(status, 200), c, r - 7.0f, r + 0.5f), 0.05f);
        size_t mark = 0, disc = 0;
        for (const ImDrawVert& v : d.of(status)) {
            const float dist = std::hypot(v.pos.x - c.x, v.pos.y - c.y);
            const int a = int(v.col >> IM_COL32_A_SHIFT);
            mark += dist < 0.5f * r && a > 200;
            disc += a > 0 && a < 60;
        }
        EXPECT_GT(mark, 0u);
        EXPECT_GT(disc, 0u);
    }
}

// An error state is held to the same rule as a busy one: no click gets through and no label glyph
// is drawn.
TEST_F(Busy, ABusyButtonIgnoresClicks)
{
    ImGuiIO& io = ImGui::GetIO();
    for (int state : {TlnGui::StatusNone, TlnGui::StatusBusy, TlnGui::StatusError}) {
        SCOPED_TRACE(state);
        int clicks = 0;
        ImVec2 centre(0, 0);
        auto button = [&] {
            // Adds one for each frame in which the button reports a click, so a click reported
            // twice would fail the count too.
            clicks += TlnGui::BusyButton("Save", state, ImVec2(120, 30));
            centre = ImVec2(0.5f * (ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x),
                            0.5f * (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y));
        };
        // The label is the same in all three rounds, so the button carries its state over from the
        // last one. Thirty frames let the change settle and also give the centre at which the
        // mouse is aimed.
        over(30, button);
        io.AddMousePosEvent(centre.x, centre.y);
        over(2, button);
        // Press and release go in separate frames, as ImGui reports a normal button's click on the
        // release over the item that was pressed.
        io.AddMouseButtonEvent(0, true);
        over(2, button);
        io.AddMouseButtonEvent(0, false);
        over(2, button);
        EXPECT_EQ(clicks, state == TlnGui::StatusNone ? 1 : 0);
        // While busy the label has gone: no glyphs, only strokes (which use
        // the atlas's white pixel).
        const Drawn d = over(1, button);
        const ImVec2 white = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
        size_t glyphs = 0;
        for (const ImDrawVert& v : d.v) glyphs += v.uv.x != white.x || v.uv.y != white.y;
        EXPECT_EQ(glyphs > 0, state == TlnGui::StatusNone);
        // Takes the mouse off the button so that the next state starts without hover.
        io.AddMousePosEvent(-1000, -1000);
    }
}

TEST_F(Busy, SkeletonLinesAreFullWidthButTheLastOfSeveral)
{
    // Zero and negative counts still give one line. A lone line keeps the full width, and 0.6
    // applies only to the last of two or more.
    struct Case {
        int lines;
        std::vector<float> widths; // fractions of the available width
    } cases[] = {
        {3, {1, 1, 0.6f}}, {1, {1}}, {0, {1}}, {-4, {1}}, {2, {1, 0.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        frame([&] {
            const float w = ImGui::GetContentRegionAvail().x;
            const float h = ImGui::GetTextLineHeight();
            const float step = h + ImGui::GetStyle().ItemSpacing.y;
            const Drawn d = drawn([&] { TlnGui::SkeletonText(c.lines, 0.0f); });
            // Rightmost x for each line. The start value lies far to the left, so a line that was
            // never drawn fails the width check.
            std::vector<float> right(c.widths.size() + 1, -1e9f);
            for (const ImDrawVert& v : d.of(frame_bg)) {
                // The half pixel keeps an edge vertex just above a line in that line. With a 13 px
                // line and 4 px of spacing the step is 17, and a vertex at 33.5 gives 34 / 17 = 2,
                // the third line.
                const int line = int(std::floor((v.pos.y - origin.y + 0.5f) / step));
                ASSERT_GE(line, 0);
                ASSERT_LT(line, int(c.widths.size())) << v.pos.y;
                right[line] = std::max(right[line], v.pos.x);
            }
            for (size_t i = 0; i < c.widths.size(); ++i)
                EXPECT_NEAR(right[i] - origin.x, c.widths[i] * w, 1.0f) << i;
        });
    }
}

TEST_F(Busy, SkeletonSwapCrossFadesToTheContent)
{
    bool loaded = false;
    int content = 0;
    // EndSkeletonSwap is called only when the begin returned true; while loading, the content is
    // not run at all.
    auto body = [&] {
        if (TlnGui::BeginSkeletonSwap("swap", loaded, 2)) {
            ++content;
            ImGui::Button("content");
            TlnGui::EndSkeletonSwap();
        }
    };
    Drawn d = over(5, body);
    EXPECT_EQ(content, 0);
    EXPECT_FALSE(d.of(frame_bg, 255).empty()); // the skeleton at full strength
    loaded = true;
    d = over(5, body);
    // The content runs from the first loaded frame on, not just once the skeleton has gone.
    EXPECT_EQ(content, 5);
    // Both during the fade: the skeleton going, the content coming.
    EXPECT_FALSE(d.of(frame_bg).empty());
    EXPECT_TRUE(d.of(frame_bg, 255).empty());
    d = over(40, body);
    // Afterwards the skeleton has gone and the button is opaque.
    int skeleton_alpha = 0;
    for (const ImDrawVert& v : d.of(frame_bg)) skeleton_alpha = std::max(skeleton_alpha, int(v.col >> IM_COL32_A_SHIFT));
    const ImU32 button = ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Button]);
    int button_alpha = 0;
    for (const ImDrawVert& v : d.of(button)) button_alpha = std::max(button_alpha, int(v.col >> IM_COL32_A_SHIFT));
    // Compared with the style's own alpha, since a button colour need not be opaque.
    EXPECT_EQ(button_alpha, int(button >> IM_COL32_A_SHIFT));
    EXPECT_EQ(skeleton_alpha, 0);
}

TEST_F(Busy, EndCallsWithNothingOpenDoNothing)
{
    frame([&] {
        const ImVec2 before = ImGui::GetCursorScreenPos();
        // An end call that popped a style variable it had not pushed would take one belonging to
        // the caller, so the stack depth must stay the same.
        const int styles = GImGui->StyleVarStack.Size;
        const Drawn d = drawn([] {
            TlnGui::EndBusy("caption");
            TlnGui::EndSkeletonSwap();
        });
        EXPECT_TRUE(d.v.empty());
        EXPECT_EQ(GImGui->StyleVarStack.Size, styles);
        EXPECT_EQ(ImGui::GetCursorScreenPos().y, before.y);
    });
}

TEST_F(Busy, ABusyRegionDisablesAndCoversItsContent)
{
    for (bool busy : {false, true}) {
        SCOPED_TRACE(busy);
        bool shows = false, disabled = false;
        // Separate labels keep the two rounds from sharing state, and 30 frames give the cover
        // time to appear.
        const char* label = busy ? "region on" : "region off";
        const Drawn d = over(30, [&] {
            shows = TlnGui::BeginBusy(label, busy);
            ImGui::Button("inside", ImVec2(200, 100));
            // The flags are those of the last item, so they are read before EndBusy can submit
            // anything.
            disabled = (ImGui::GetItemFlags() & ImGuiItemFlags_Disabled) != 0;
            TlnGui::EndBusy("Saving");
        });
        EXPECT_EQ(shows, busy);
        EXPECT_EQ(disabled, busy);
        // The cover is recognised by the window background colour. The round that is not busy
        // shows that nothing else in the drawn range has it.
        const ImU32 dim = ImGui::GetColorU32(ImGuiCol_WindowBg);
        EXPECT_EQ(d.of(dim).empty(), !busy);
    }
}

TEST_F(Busy, AnOverlayWindowCoversTheWindowWhileBusy)
{
    // The idle round has to come first: ImGui keeps a window in its list once it was created, so
    // after a busy round the lookup would no longer return null.
    for (bool busy : {false, true}) {
        bool shown = false;
        over(3, [&] { shown = TlnGui::BusyOverlay("overlay", busy, "Wait"); });
        EXPECT_EQ(shown, busy);
        char name[48];
        // The name ends in the label's ID in eight hex digits, hashed with the ID of the window
        // "widgets" as its seed, the way ImGui derives an item's ID.
        std::snprintf(name, sizeof name, "##tln_overlay_%08X", ImHashStr("overlay", 0, ImHashStr("widgets")));
        ImGuiWindow* w = ImGui::FindWindowByName(name);
        if (busy) {
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->Pos.x, 0.0f);
            EXPECT_EQ(w->Size.x, 600.0f);
            // Every bit of the mask must be set; further flags are allowed.
            EXPECT_EQ(w->Flags & 0x000B013F, 0x000B013F);
        } else {
            EXPECT_EQ(w, nullptr);
        }
    }
}

TEST_F(Busy, SplashBarSweepsOrFillsToItsProgress)
{
    TlnGui::SplashSpec spec;
    spec.title = "Tessaline##main";
    spec.status = "Loading";
    const float f = 13.0f;
    // min(320, 312) = 312 px. Centred at x = 400, the bar runs from 244 to 556.
    const float bar = std::min(0.4f * 800.0f, 24.0f * f);
    // Shown false from the start: no window at all.
    bool drawn_now = true;
    over(3, [&] { drawn_now = TlnGui::Splash("hidden", false, spec); });
    EXPECT_FALSE(drawn_now);
    // Runs before any splash is shown, because a window created once would stay in this list.
    for (ImGuiWindow* w : GImGui->Windows) EXPECT_EQ(std::string(w->Name).find("tln_splash"), std::string::npos);

    // Draws one frame and returns the left and right ends of what has the accent colour at any
    // visible alpha. With nothing drawn the start values come back, lo above hi, which is how an
    // empty fill is recognised.
    auto fill_span = [&](const char* label, float progress) {
        spec.progress = progress;
        over(1, [&] { TlnGui::Splash(label, true, spec); });
        float lo = 1e9f, hi = -1e9f;
        for (const ImDrawVert& v : everything())
            if ((v.col & ~IM_COL32_A_MASK) == (accent & ~IM_COL32_A_MASK) && (v.col >> IM_COL32_A_SHIFT) > 0)
                lo = std::min(lo, v.pos.x), hi = std::max(hi, v.pos.x);
        return std::make_pair(lo, hi);
    };
    for (int i = 0; i < 20; ++i) fill_span("half", 0.5f); // faded in
    auto [lo, hi] = fill_span("half", 0.5f);
    // Half progress fills from the bar's left end, 244, over 156 px to the middle of the screen.
    EXPECT_NEAR(lo, 400.0f - 0.5f * bar, 1.5f);
    EXPECT_NEAR(hi - lo, 0.5f * bar, 1.5f);
    // NaN counts as nothing done: the fill goes back to empty.
    for (int i = 0; i < 60; ++i) fill_span("half", nan_f);
    auto [nan_lo, nan_hi] = fill_span("half", nan_f);
    EXPECT_GT(nan_lo, nan_hi);
    // A negative progress selects the sweep. Its own label keeps it apart from the fill above.
    for (int i = 0; i < 20; ++i) fill_span("sweep", -1.0f);
    auto a = fill_span("sweep", -1.0f);
    auto b = fill_span("sweep", -1.0f);
    // The two spans come from consecutive frames, so the right end has to move within a single 10
    // ms step.
    EXPECT_NE(a.second, b.second); // it moves
    EXPECT_GE(a.first, 400.0f - 0.5f * bar - 1.0f); // clipped to the bar
    EXPECT_LE(a.second, 400.0f + 0.5f * bar + 1.0f);
}

} // namespace
