// The kit's tests in GUI frames without a renderer: a GUI context with the
// library's own font (its atlas never uploaded), frame time 1/60 s, and the
// UI space letterboxed over the display.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include "ui/kit/space.h"

namespace uitest {

class HeadlessKit : public ::testing::Test {
protected:
    explicit HeadlessKit(float display_width = 1600, float display_height = 900)
        : display_{display_width, display_height}
    {
    }

    ImGuiContext* context = nullptr;

    void SetUp() override
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.DisplaySize = display_;
        io.DeltaTime = 1.0f / 60.0f;
        io.Fonts->AddFontDefault();
        tln::ui::set_scale_mode(0);
        tln::ui::set_area({0, 0, 1600, 900}, display_.x, display_.y);
    }
    void TearDown() override { ImGui::DestroyContext(context); }

private:
    ImVec2 display_;
};

} // namespace uitest
