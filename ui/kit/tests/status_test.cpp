// The kit's progress bar, strip, ticker and fade in GUI frames without a
// renderer, read from what they put in the draw lists.
#include "ui/kit/status.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "gui/hooks/library.h"
#include "gui/motion.h"
#include "ui/kit/tests/headless_kit.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"

namespace {

constexpr ImU32 fill_top_right = 0xFF55ACD5;
constexpr ImU32 shine_head = 0x46FFFFFF;
constexpr ImU32 ticker_colour = 0xFF4949FA;

std::vector<ImVec2> points_of(const ImDrawList* list, ImU32 colour)
{
    std::vector<ImVec2> out;
    for (const ImDrawVert& v : list->VtxBuffer)
        if (v.col == colour) out.push_back(v.pos);
    return out;
}

// By colour, not alpha: windows fade in over their first frames.
std::vector<ImVec2> points_of_rgb(const ImDrawList* list, ImU32 colour)
{
    std::vector<ImVec2> out;
    for (const ImDrawVert& v : list->VtxBuffer)
        if ((v.col & 0x00FFFFFF) == (colour & 0x00FFFFFF) && (v.col >> 24) != 0)
            out.push_back(v.pos);
    return out;
}

float min_x(const std::vector<ImVec2>& points)
{
    float x = INFINITY;
    for (ImVec2 p : points)
        x = std::fmin(x, p.x);
    return x;
}

float max_x(const std::vector<ImVec2>& points)
{
    float x = -INFINITY;
    for (ImVec2 p : points)
        x = std::fmax(x, p.x);
    return x;
}

class Status : public uitest::HeadlessKit {
protected:
    Status() : HeadlessKit(3200, 1800) {}

    void SetUp() override
    {
        HeadlessKit::SetUp();
        TlnGui::ShutdownMotion();
        TlnGui::InstallLibraryHooks();
        at_scale(1.0f);
    }
    void TearDown() override
    {
        TlnGui::RemoveLibraryHooks();
        TlnGui::ShutdownMotion();
        HeadlessKit::TearDown();
    }
    static void at_scale(float s)
    {
        tln::ui::set_scale_mode(0);
        tln::ui::set_area({0, 0, 1600 * s, 900 * s}, 3200, 1800);
    }
    // One frame at UI clock `clock`; `draw` fills the background list.
    ImDrawList* frame(double clock, const std::function<void(ImDrawList*)>& draw)
    {
        tln::ui::set_time(clock);
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        draw(list);
        ImGui::Render();
        return list;
    }
};

TEST_F(Status, TheBarFillsItsClampedFraction)
{
    const struct {
        float fraction;
        float fill; // pixels of a 100-unit bar at scale 1; -1 for no fill
    } cases[] = {
        {0.25f, 25}, {1.0f, 100}, {1.7f, 100}, {0.0f, -1}, {-0.3f, -1},
        {std::numeric_limits<float>::quiet_NaN(), -1}, {INFINITY, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        ImDrawList* list = frame(2.0, [&](ImDrawList* l) {
            tln::ui::draw_progress_bar(l, "", c.fraction, 100, 50, 100, 10);
        });
        std::vector<ImVec2> fill = points_of(list, fill_top_right);
        if (c.fill < 0) {
            EXPECT_TRUE(fill.empty());
            continue;
        }
        ASSERT_FALSE(fill.empty());
        EXPECT_FLOAT_EQ(max_x(fill), 100 + c.fill);
        // The trough spans the whole bar whatever the fill.
        std::vector<ImVec2> trough = points_of(list, 0xE6050606);
        EXPECT_FLOAT_EQ(min_x(trough), 100);
        EXPECT_FLOAT_EQ(max_x(trough), 200);
    }
}

TEST_F(Status, TheShineRunsOnlyOverAFillWiderThanTwentyUnits)
{
    const struct {
        float scale, fraction;
        bool shine;
    } cases[] = {
        {1, 0.1f, false}, {1, 0.5f, true},  {1, 0.2f, false},
        {1, 0.21f, true}, {2, 0.15f, false}, {2, 0.25f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.fraction);
        at_scale(c.scale);
        // 0.8 x 0.625 = 0.5: the band ends half way along the fill.
        ImDrawList* list = frame(0.625, [&](ImDrawList* l) {
            tln::ui::draw_progress_bar(l, "", c.fraction, 100, 50, 100, 10);
        });
        std::vector<ImVec2> band = points_of(list, shine_head);
        EXPECT_EQ(!band.empty(), c.shine);
        if (!c.shine) continue;
        float s = c.scale, x0 = 100 * s, fill = 100 * s * c.fraction;
        EXPECT_FLOAT_EQ(max_x(band), x0 + fill * 0.5f);
        EXPECT_FLOAT_EQ(min_x(points_of(list, 0x00FFFFFF)),
                        std::fmax(x0 + fill * 0.5f - 30 * s, x0));
    }
    at_scale(1);
}

TEST_F(Status, TheBarsFrameAndLabel)
{
    ImDrawList* list = frame(1.0, [](ImDrawList* l) {
        tln::ui::draw_progress_bar(l, "Reading the interface", 0.4f, 100, 50, 300, 12);
    });
    std::vector<ImVec2> outer = points_of(list, 0xFF000000);
    // A 1-pixel line around p0 - (1, 1), its smoothed edge included.
    EXPECT_LT(min_x(outer), 99.5f);
    EXPECT_GT(min_x(outer), 97.5f);
    std::vector<ImVec2> label = points_of(list, 0xFFDCE2E1);
    std::vector<ImVec2> shadow = points_of(list, 0xBF000000);
    ASSERT_FALSE(label.empty());
    ASSERT_EQ(shadow.size(), label.size());
    EXPECT_FLOAT_EQ(shadow[0].x, label[0].x + 1);
    EXPECT_NEAR((min_x(label) + max_x(label)) / 2, 250, 2);
    float top = INFINITY;
    for (ImVec2 p : label)
        top = std::fmin(top, p.y);
    EXPECT_GE(top, 50 + 12 + 6);
    EXPECT_TRUE(TlnGui::IsAnimating());
    // No label, no text.
    list = frame(1.0, [](ImDrawList* l) { tln::ui::draw_progress_bar(l, "", 0.4f, 100, 50, 300, 12); });
    EXPECT_TRUE(points_of(list, 0xFFDCE2E1).empty());
}

TEST_F(Status, TheTickerScrollsSeventyUnitsASecondAndComesRound)
{
    const float s = 2;
    at_scale(s);
    auto left_edge = [&](double clock) {
        ImDrawList* list = frame(clock, [](ImDrawList* l) {
            tln::ui::draw_ticker(l, "Server restarts in five minutes", 100, 20, 400, 14);
        });
        // Every glyph is clipped to the box.
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.ElemCount == 0) continue;
            EXPECT_FLOAT_EQ(cmd.ClipRect.x, 200);
            EXPECT_FLOAT_EQ(cmd.ClipRect.z, 1000);
            EXPECT_FLOAT_EQ(cmd.ClipRect.w, 40 + 1.4f * 14 * s);
        }
        return min_x(points_of(list, ticker_colour));
    };
    float a = left_edge(0.5), b = left_edge(1.5);
    EXPECT_NEAR(a - b, 70 * s, 0.01);
    // One round is the box and the text end to end; the text enters again
    // at the box's right edge.
    float text_width = 0;
    frame(0, [&](ImDrawList*) {
        text_width = tln::ui::measure_text(tln::ui::font_bold(),
                                           "Server restarts in five minutes", 14)
                         .x;
    });
    double round = (400 * s + text_width) / (70 * s);
    EXPECT_NEAR(left_edge(0.5 + round), a, 0.05);
    // Half a second before it comes round, the text's right end is 35 units
    // inside the box's left edge (the glyphs are cut at the box, so the
    // right end is what can be seen).
    ImDrawList* list = frame(round - 0.5, [](ImDrawList* l) {
        tln::ui::draw_ticker(l, "Server restarts in five minutes", 100, 20, 400, 14);
    });
    EXPECT_NEAR(max_x(points_of(list, ticker_colour)), 200 + 35 * s, 3);
}

TEST_F(Status, AnEmptyTickerDrawsNothingAndStillAnimates)
{
    frame(1.0, [](ImDrawList*) {});
    frame(1.0, [](ImDrawList*) {});
    ASSERT_FALSE(TlnGui::IsAnimating());
    ImDrawList* list =
        frame(1.0, [](ImDrawList* l) { tln::ui::draw_ticker(l, "", 100, 20, 400, 14); });
    EXPECT_TRUE(points_of(list, ticker_colour).empty());
    EXPECT_TRUE(TlnGui::IsAnimating());
}

TEST_F(Status, TheStripReservesItsSizeAndFillsItsFraction)
{
    at_scale(2);
    ImVec2 start, after;
    ImDrawList* list = nullptr;
    tln::ui::Colour green{0, 1, 0, 1};
    for (float fraction : {0.5f, 1.5f, -1.0f}) {
        SCOPED_TRACE(fraction);
        frame(1.0, [&](ImDrawList*) {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(600, 200));
            ImGui::Begin("strip", nullptr, ImGuiWindowFlags_NoDecoration);
            start = ImGui::GetCursorScreenPos();
            tln::ui::progress_strip(green, "Half", fraction, 200, 20);
            after = ImGui::GetCursorScreenPos();
            list = ImGui::GetWindowDrawList();
            ImGui::End();
        });
        EXPECT_FLOAT_EQ(after.y - start.y, 40 + ImGui::GetStyle().ItemSpacing.y);
        std::vector<ImVec2> fill = points_of_rgb(list, green.packed());
        float expected = 400 * std::fmax(0.0f, std::fmin(fraction, 1.0f));
        if (expected == 0)
            EXPECT_TRUE(fill.empty());
        else
            EXPECT_FLOAT_EQ(max_x(fill) - start.x, expected);
        std::vector<ImVec2> label = points_of_rgb(list, 0xFFDCE2E1);
        ASSERT_FALSE(label.empty());
        EXPECT_NEAR((min_x(label) + max_x(label)) / 2, start.x + 200, 2);
    }
    at_scale(1);
}

TEST_F(Status, TheSpinnerWindowIsCentredOnItsPointAndTakesNoInput)
{
    at_scale(2);
    const tln::ui::Colour gold{0.9f, 0.7f, 0.2f, 1.0f};
    ImGuiWindow* window = nullptr;
    for (int i = 0; i < 30; ++i) // past the fade-in
        frame(1.0 + i / 60.0, [&](ImDrawList*) {
            tln::ui::spinner_window("##busy", gold, 400, 300, 15);
            window = ImGui::FindWindowByName("##busy");
        });
    ASSERT_NE(window, nullptr);
    // r = 30 pixels: a 64-pixel window whose centre is UI point (400, 300).
    EXPECT_FLOAT_EQ(window->Pos.x, 800 - 32);
    EXPECT_FLOAT_EQ(window->Pos.y, 600 - 32);
    EXPECT_FLOAT_EQ(window->Size.x, 64);
    EXPECT_FLOAT_EQ(window->Size.y, 64);
    EXPECT_TRUE(window->Flags & ImGuiWindowFlags_NoMouseInputs);
    EXPECT_TRUE(window->Flags & ImGuiWindowFlags_NoBackground);
    EXPECT_TRUE(window->Flags & ImGuiWindowFlags_NoNavFocus);
    // The arc keeps within the spinner's radius round that centre.
    std::vector<ImVec2> arc = points_of_rgb(window->DrawList, gold.packed());
    ASSERT_FALSE(arc.empty());
    for (ImVec2 p : arc)
        EXPECT_LE(std::hypot(p.x - 800, p.y - 600), 30 + 1.01f);
    at_scale(1);
}

TEST_F(Status, TheFadeCoversTheWholeDisplayInFront)
{
    tln::ui::set_area({100, 100, 800, 450}, 1280, 720); // an area smaller than the display
    const struct {
        float alpha;
        int byte; // -1: nothing drawn
    } cases[] = {{0.5f, 127}, {1.0f, 255}, {2.0f, 255}, {0.0f, -1}, {-1.0f, -1},
                 {std::numeric_limits<float>::quiet_NaN(), -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        ImDrawList* fg = nullptr;
        frame(1.0, [&](ImDrawList*) {
            tln::ui::draw_fade(c.alpha);
            fg = ImGui::GetForegroundDrawList();
        });
        if (c.byte < 0) {
            EXPECT_TRUE(fg->VtxBuffer.empty());
            continue;
        }
        std::vector<ImVec2> rect = points_of(fg, static_cast<ImU32>(c.byte) << 24);
        ASSERT_EQ(rect.size(), 4u);
        EXPECT_FLOAT_EQ(min_x(rect), 0);
        EXPECT_FLOAT_EQ(max_x(rect), 1280);
    }
    at_scale(1);
}

} // namespace
