// A closing window's fading copy on the device: a private Xvfb, the OpenGL
// ES device (Mesa's software renderer) and the GUI host with its motion
// hooks, the frames read back pixel by pixel. The page after the closed
// window draws text at sizes the font atlas has not baked, so the atlas
// moves to a larger texture and the backend destroys the old one while the
// copy still fades.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

#include "eng/image.h"
#include "eng/tests/gui_display.h"
#include "gui/motion.h"

namespace {

// The clear colour (0.2, 0.4, 0.2) as the device writes it.
constexpr int clear_r = 51, clear_g = 102, clear_b = 51;

class ClosingOnDisplay : public engtest::GuiOnDisplay {
protected:
    ClosingOnDisplay() : GuiOnDisplay(800, 600) {}

    void SetUp() override
    {
        open_window(U"Closing", 640, 480);
        if (HasFatalFailure()) return;
        open_gui(nullptr);
        if (HasFatalFailure()) return;
        // Shown whole at once, and fading long enough for the frames below
        // however slowly the software renderer draws them.
        TlnGui::GetMotionSettings()->window_appear_duration = 0.0f;
        TlnGui::GetMotionSettings()->window_close_duration = 30.0f;
    }
    void TearDown() override
    {
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        GuiOnDisplay::TearDown();
    }

    void frame(const std::function<void()>& body, eng::Image* picture = nullptr)
    {
        const float clear[4] = {0.2f, 0.4f, 0.2f, 1.0f};
        frame_over(clear, body, picture);
    }
};

TEST_F(ClosingOnDisplay, TheCopyOfAClosedWindowIsNeverDrawnWithoutItsTexture)
{
    bool shown = true, grow = false;
    auto body = [&] {
        if (shown) {
            // A white window over the middle of the left half.
            ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1, 1, 1, 1));
            ImGui::SetNextWindowPos(ImVec2(40, 180));
            ImGui::SetNextWindowSize(ImVec2(200, 120));
            ImGui::Begin("Leaving", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::TextUnformatted("Bye");
            ImGui::End();
            ImGui::PopStyleColor();
        }
        ImGui::SetNextWindowPos(ImVec2(340, 10));
        ImGui::SetNextWindowSize(ImVec2(290, 460));
        ImGui::Begin("Next page", nullptr, ImGuiWindowFlags_NoDecoration);
        if (grow)
            for (float size = 30; size <= 120; size += 6) {
                ImGui::PushFont(nullptr, size);
                ImGui::TextUnformatted("The quick brown fox jumps over the lazy dog 0123456789");
                ImGui::PopFont();
            }
        ImGui::End();
    };
    for (int i = 0; i < 5; ++i) frame(body);
    eng::Image picture;
    frame(body, &picture);
    ASSERT_FALSE(HasFatalFailure());
    const uint8_t* open = &picture.pixels[(size_t(240) * picture.width + 140) * 4];
    ASSERT_EQ(int(open[0]), 255) << "the window is not drawn white";

    const int texture_before = ImGui::GetIO().Fonts->TexData->UniqueID;
    shown = false;
    grow = true;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i << " after the close");
        frame(body, &picture);
        ASSERT_FALSE(HasFatalFailure());
        // The copy fading over the clear colour is lighter than it; drawn
        // with no texture it is black.
        const uint8_t* p = &picture.pixels[(size_t(240) * picture.width + 140) * 4];
        EXPECT_GE(int(p[0]), clear_r);
        EXPECT_GE(int(p[1]), clear_g);
        EXPECT_GE(int(p[2]), clear_b);
        // In the closing frame the old texture still holds: the copy fades.
        if (i == 0) {
            EXPECT_GT(int(p[0]), 200);
        }
    }
    EXPECT_NE(ImGui::GetIO().Fonts->TexData->UniqueID, texture_before) << "the atlas never grew";
}

} // namespace
