// The software rasteriser against the graphics device: one GUI frame through
// the real GUI host on a private Xvfb (GLES on Mesa) is read back from the
// device and rasterised from the same draw data on the processor; the two
// agree block by block. Both pictures are saved in the build folder as
// "gui_raster_device.png" and "gui_raster_software.png" (the second
// through the GUI layer's own PNG writer).
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/image.h"
#include "eng/tests/gui_display.h"
#include "gui/draw/image.h"
#include "gui/draw/png.h"
#include "gui/draw/raster.h"
#include "gui/draw_cache.h"
#include "gui/motion.h"

namespace {

// Holds one window and GUI per test. Tests pass their widgets to frame(), which draws them over a
// fixed clear colour and can read the picture back.
class RasterOnDisplay : public engtest::GuiOnDisplay {
protected:
    RasterOnDisplay() : GuiOnDisplay(800, 600) {}

    void SetUp() override
    {
        // A failed ASSERT inside a helper only leaves that helper, so each step checks for it
        // before the next one builds on it.
        open_window(U"Raster", 640, 480);
        if (HasFatalFailure()) return;
        open_gui(nullptr);
        if (HasFatalFailure()) return;
        // A fixed time step keeps motion independent of how long a frame really takes.
        TlnGui::SetMotionDeltaTimeOverride(1.0f / 60.0f);
        TlnGui::GetMotionSettings()->duration_scale = 0.0f;
    }
    // The motion settings, the time step and the draw cache are reached through free functions,
    // not fixture members, so they are reset here for the next test, before the base class tears
    // down.
    void TearDown() override
    {
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        TlnGui::SetMotionDeltaTimeOverride(-1.0f);
        TlnGui::ClearDrawCache();
        GuiOnDisplay::TearDown();
    }

    void frame(const std::function<void()>& body, eng::Image* picture = nullptr)
    {
        // In bytes this is 26, 26, 31 (0.1 x 255 = 25.5, 0.12 x 255 = 30.6). The first test
        // repeats these numbers in its ClearColor and in its check for drawn blocks, so they
        // change together.
        const float clear[4] = {0.1f, 0.1f, 0.12f, 1.0f};
        frame_over(clear, body, picture);
    }
};

void widgets()
{
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(ImVec2(360, 300));
    ImGui::Begin("Widgets");
    ImGui::Text("Software and device, side by side");
    ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.2f, 1.0f), "Coloured text 0123456789");
    ImGui::Button("A button");
    ImGui::SameLine();
    // This and the slider value are set afresh on each call, so every frame draws the same state.
    bool on = true;
    ImGui::Checkbox("Checked", &on);
    float v = 0.4f;
    ImGui::SliderFloat("Slider", &v, 0.0f, 1.0f);
    ImGui::ProgressBar(0.6f, ImVec2(-1, 0));
    ImGui::Separator();
    ImGui::BulletText("A bullet");
    ImGui::BeginChild("child", ImVec2(0, 60), ImGuiChildFlags_Borders);
    ImGui::Text("Inside a child window");
    ImGui::EndChild();
    ImGui::End();

    // These shapes lie clear of the window, which ends at x 380 and y 320. They add curves, a
    // thick slanted line, a translucent fill and colours that vary across a triangle.
    ImDrawList* d = ImGui::GetForegroundDrawList();
    d->AddRectFilled(ImVec2(420, 40), ImVec2(600, 120), IM_COL32(40, 140, 220, 255), 12.0f);
    d->AddCircleFilled(ImVec2(480, 200), 40.0f, IM_COL32(230, 80, 60, 200));
    d->AddCircle(ImVec2(560, 220), 30.0f, IM_COL32(250, 250, 250, 255), 0, 3.0f);
    d->AddLine(ImVec2(420, 300), ImVec2(620, 360), IM_COL32(120, 255, 120, 255), 2.5f);
    d->AddRectFilledMultiColor(ImVec2(420, 380), ImVec2(620, 460), IM_COL32(255, 0, 0, 255), IM_COL32(0, 255, 0, 255),
                               IM_COL32(0, 0, 255, 255), IM_COL32(255, 255, 255, 255));
    d->AddText(ImVec2(30, 400), IM_COL32_WHITE, "Text on the foreground list");
}

TEST_F(RasterOnDisplay, AFrameRasterisedInSoftwareMatchesTheDevicesPictureBlockByBlock)
{
    for (int i = 0; i < 10; ++i) frame(widgets); // fonts uploaded, layout settled
    ASSERT_FALSE(HasFatalFailure());
    eng::Image device_picture;
    // No frame may run between this one and RasterizeDrawData below: the draw data stays valid
    // only until the next frame begins.
    frame(widgets, &device_picture);
    ASSERT_FALSE(HasFatalFailure());
    TlnGui::TlnImage software;
    TlnGui::RasterizeOptions options;
    options.ClearColor = IM_COL32(26, 26, 31, 255); // the device's clear colour
    options.Clear = true;
    ASSERT_TRUE(TlnGui::RasterizeDrawData(software, options));
    // Fatal on a mismatch, because the loop below uses one offset for both pixel buffers.
    ASSERT_EQ(uint32_t(software.Width), device_picture.width);
    ASSERT_EQ(uint32_t(software.Height), device_picture.height);

    const std::string dir = TLN_TEST_HELPER_DIR;
    // Both pictures are written before the comparison, so they are there to look at when a block
    // fails.
    const std::vector<uint8_t> png = eng::encode_png(device_picture);
    EXPECT_TRUE(eng::fs::write_file_atomic(dir + "/gui_raster_device.png", png.data(), png.size()));
    EXPECT_TRUE(TlnGui::SavePng((dir + "/gui_raster_software.png").c_str(), software));

    // Per 16 x 16 block, the mean of each colour channel within 8.
    constexpr int block = 16;
    const int w = software.Width, h = software.Height;
    int worst = 0, blocks = 0, lit = 0;
    // Four bytes per pixel, red first; the loop reads the first three and leaves alpha out.
    const uint8_t* soft = reinterpret_cast<const uint8_t*>(software.Pixels.Data);
    for (int by = 0; by < h; by += block)
        for (int bx = 0; bx < w; bx += block) {
            double sum_soft[3] = {}, sum_dev[3] = {};
            // Counts the block's pixels, as blocks at the right and bottom may be cut short. At
            // 640 x 480 there are 40 x 30 = 1200 whole ones.
            int n = 0;
            for (int y = by; y < by + block && y < h; ++y)
                for (int x = bx; x < bx + block && x < w; ++x, ++n)
                    for (int c = 0; c < 3; ++c) {
                        const size_t at = (size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c);
                        sum_soft[c] += soft[at];
                        sum_dev[c] += device_picture.pixels[at];
                    }
            bool drawn = false;
            for (int c = 0; c < 3; ++c) {
                // Compares sums, not single pixels, so an edge that is lighter in one pixel and
                // darker in the next cancels out. Rounding lets a mean difference of 8.4 pass as
                // 8.
                const int diff = int(std::lround(std::fabs(sum_soft[c] - sum_dev[c]) / n));
                worst = diff > worst ? diff : worst;
                // Judged on the device's picture alone: one channel whose mean is more than 8 from
                // the clear colour marks the block as drawn.
                drawn |= std::fabs(sum_dev[c] / n - (c == 2 ? 31 : 26)) > 8;
                EXPECT_LE(diff, 8) << "block at " << bx << "," << by << " channel " << c;
            }
            ++blocks;
            lit += drawn;
        }
    // Most of the frame is drawn, so the comparison is not of two clears.
    EXPECT_GT(lit, blocks / 4);
    std::printf("[ figures  ] %d blocks, %d drawn, largest block difference %d\n", blocks, lit, worst);
}

TEST_F(RasterOnDisplay, ACachedRegionReplaysToTheSamePixelsOnTheDevice)
{
    auto cached = [] {
        ImGui::SetNextWindowPos(ImVec2(20, 20));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("Cached", nullptr, ImGuiWindowFlags_NoDecoration);
        // True when the body has to be recorded; on a replay the widgets and EndDrawCache() are
        // skipped.
        if (TlnGui::BeginDrawCache("body")) {
            ImGui::Text("Recorded once");
            ImGui::Button("Replayed", ImVec2(140, 40));
            ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(200, 150), 30, IM_COL32(200, 60, 60, 255));
            TlnGui::EndDrawCache();
        }
        ImGui::End();
    };
    for (int i = 0; i < 5; ++i) frame(cached);
    // Emptied after the layout has settled, so the next frame records and the one after it
    // replays.
    TlnGui::ClearDrawCache();
    eng::Image recorded, replayed;
    frame(cached, &recorded);
    frame(cached, &replayed);
    ASSERT_FALSE(HasFatalFailure());
    int replays = 0;
    TlnGui::GetDrawCacheStats(nullptr, &replays);
    // Without this check two recordings would pass the comparison below as well.
    EXPECT_EQ(replays, 1);
    // Both pictures come from the same device, so they must match byte for byte, with no
    // tolerance.
    EXPECT_EQ(recorded.pixels, replayed.pixels);
}

} // namespace
