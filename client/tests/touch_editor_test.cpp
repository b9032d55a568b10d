// The touch controls' layout editor inside a window covering a 1600 x 900
// GUI frame, driven by the GUI's mouse and key events: the size steps, the
// row's buttons, dragging from the topmost control, the chosen control lit.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <utility>
#include <vector>

#include "client/settings/settings.h"
#include "client/tests/mode_hud_rig.h"
#include "client/world/touch/controls.h"

namespace {

namespace touch = tln::touch;

TEST(TouchSizeSteps, TenthsHeldTo05And2)
{
    struct Case {
        float factor, smaller, bigger;
    };
    const Case cases[] = {{1.0f, 0.9f, 1.1f}, {0.5f, 0.5f, 0.6f}, {2.0f, 1.9f, 2.0f},
                          {1.23f, 1.1f, 1.3f}, {0.6f, 0.5f, 0.7f}, {1.96f, 1.9f, 2.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(tln::touch_smaller(c.factor), c.smaller) << c.factor;
        EXPECT_FLOAT_EQ(tln::touch_bigger(c.factor), c.bigger) << c.factor;
    }
}

struct Editor : testing::Test {
    modetest::HudFrame gui;
    tln::Settings settings;
    int selected = 0;

    // One frame of the page with the pointer there, the left button as
    // given and Escape pressed or not.
    bool frame(float x, float y, bool down, bool escape = false)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(x, y);
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, down);
        io.AddKeyEvent(ImGuiKey_Escape, escape);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({1600, 900});
        ImGui::Begin("##touch_arrange", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground);
        const bool done = tln::touch_layout_editor(settings, 1600, 900, selected);
        ImGui::End();
        ImGui::EndFrame();
        return done;
    }
    // Press and release there; whether a frame asked to close.
    bool click(float x, float y)
    {
        const bool first = frame(x, y, true);
        const bool second = frame(x, y, false);
        return first || second;
    }
    // The row's button i: 96 x 34 units, 8 apart, the row centred.
    static float button_x(int i) { return 800 - 256 + float(i) * 104 + 48; }
    static constexpr float button_y = 450;

    tln::TouchLayout layout() const
    {
        tln::TouchLayout l;
        tln::touch_layout(l, {1600, 900, 0, 0, 0, 0}, settings, true, true);
        return l;
    }
};

TEST_F(Editor, TheRowsButtonsChangeTheChosenControlOrAll)
{
    frame(10, 10, false);
    selected = 3;
    EXPECT_FALSE(click(button_x(1), button_y)); // Bigger
    EXPECT_FALSE(click(button_x(1), button_y));
    EXPECT_FLOAT_EQ(settings.touch_layout[touch::jump].scale, 1.2f);
    click(button_x(0), button_y); // Smaller
    EXPECT_FLOAT_EQ(settings.touch_layout[touch::jump].scale, 1.1f);
    EXPECT_FLOAT_EQ(settings.touch_layout[touch::fire].scale, 1.0f);

    settings.touch_layout[touch::jump].x = settings.touch_layout[touch::jump].y = 0.3f;
    settings.touch_layout[touch::use] = {0.4f, 0.4f, 1.5f};
    click(button_x(2), button_y); // Reset: the chosen one only
    EXPECT_EQ(settings.touch_layout[touch::jump], tln::TouchPlace{});
    EXPECT_FLOAT_EQ(settings.touch_layout[touch::use].scale, 1.5f);
    click(button_x(3), button_y); // Reset all
    EXPECT_EQ(settings.touch_layout[touch::use], tln::TouchPlace{});

    EXPECT_TRUE(click(button_x(4), button_y)); // Done
    EXPECT_FALSE(frame(10, 10, false));
    EXPECT_TRUE(frame(10, 10, false, true)); // Escape
    frame(10, 10, false);

    // The chosen index is held within the controls.
    selected = 40;
    frame(10, 10, false);
    EXPECT_EQ(selected, tln::touch_control_count - 1);
}

TEST_F(Editor, DraggingMovesTheTopmostControlWithinTheWindow)
{
    frame(10, 10, false);
    const tln::TouchButton fire = layout()[touch::fire];
    // Grabbed 10 px off its centre, let go 100 px left and 50 up.
    frame(fire.x + 10, fire.y, true);
    EXPECT_EQ(selected, touch::fire);
    frame(fire.x - 90, fire.y - 50, true);
    frame(fire.x - 90, fire.y - 50, false);
    EXPECT_NEAR(settings.touch_layout[touch::fire].x, (fire.x - 100) / 1600, 1e-5f);
    EXPECT_NEAR(settings.touch_layout[touch::fire].y, (fire.y - 50) / 900, 1e-5f);
    // Moving the pointer after the release drags nothing.
    frame(200, 200, false);
    EXPECT_NEAR(settings.touch_layout[touch::fire].x, (fire.x - 100) / 1600, 1e-5f);

    // Toward the corner the control stays whole on the window.
    const tln::TouchButton moved = layout()[touch::fire];
    frame(moved.x, moved.y, true);
    frame(1600, 900, true);
    frame(1600, 900, false);
    EXPECT_NEAR(settings.touch_layout[touch::fire].x, (1600 - fire.radius) / 1600, 1e-5f);
    EXPECT_NEAR(settings.touch_layout[touch::fire].y, (900 - fire.radius) / 900, 1e-5f);

    // Two controls on one spot: the higher index is on top and taken.
    settings.touch_layout[touch::jump] = {0.3f, 0.3f, 1};
    settings.touch_layout[touch::reload] = {0.3f, 0.3f, 1};
    frame(480, 270, true);
    frame(480, 270, false);
    EXPECT_EQ(selected, touch::reload);
    // A press on nothing keeps the choice.
    frame(800, 120, true);
    frame(800, 120, false);
    EXPECT_EQ(selected, touch::reload);
}

TEST_F(Editor, TheChosenControlIsLitAndEveryControlShows)
{
    settings.touch_opacity = 0.3f; // the page shows them at 0.8 at least
    settings.touch_left_fire = false;
    selected = touch::swap;
    const tln::TouchColours c = tln::touch_colours(0.8f);
    std::vector<ImDrawVert> drawn;
    {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(10, 10);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({1600, 900});
        ImGui::Begin("##touch_arrange", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground);
        ImDrawList* list = ImGui::GetWindowDrawList();
        const int before = list->VtxBuffer.Size;
        tln::touch_layout_editor(settings, 1600, 900, selected);
        drawn.assign(list->VtxBuffer.begin() + before, list->VtxBuffer.end());
        ImGui::End();
        ImGui::EndFrame();
    }
    const tln::TouchButton swap = layout()[touch::swap];
    const ImVec4 lit = modetest::colour_bounds(drawn, c.lit);
    EXPECT_NEAR((lit.x + lit.z) / 2, swap.x, 1.0f);
    EXPECT_NEAR(lit.z - lit.x, 2 * swap.radius, 2.0f);
    // The dimmed window.
    const ImVec4 dim = modetest::colour_bounds(drawn, IM_COL32(0, 0, 0, 110));
    EXPECT_EQ(dim.x, 0);
    EXPECT_EQ(dim.z, 1600);
    // Aim shows on the page without a scope; the second fire button still
    // follows its setting.
    for (const auto& [i, shown] : {std::pair{touch::aim, true}, std::pair{touch::left_fire, false}}) {
        const tln::TouchButton b = layout()[size_t(i)];
        bool near_centre = false;
        for (const ImDrawVert& v : drawn)
            near_centre |= v.col == c.idle && std::hypot(v.pos.x - b.x, v.pos.y - b.y) < b.radius + 1;
        EXPECT_EQ(near_centre, shown) << i;
    }
}

} // namespace
