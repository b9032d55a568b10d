// The GUI library as built here: a context, its built-in font and one frame's
// draw data, without a window or a graphics device.
#include <gtest/gtest.h>

#include "imgui.h"

TEST(ImGuiLibrary, IsTheVersionTheGuiLayerHooksInto)
{
    EXPECT_GE(IMGUI_VERSION_NUM, 19200);
    EXPECT_LT(IMGUI_VERSION_NUM, 19300);
}

TEST(ImGuiLibrary, BuildsDrawDataWithoutAWindow)
{
    IMGUI_CHECKVERSION();
    ImGuiContext* ctx = ImGui::CreateContext();
    ASSERT_NE(ctx, nullptr);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(640, 480);
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    // Claim the 1.92 texture interface, as the graphics device does, so the
    // font atlas arrives as a texture request in the draw data.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.Fonts->AddFontDefault();

    // A new window measures itself on its first frame and draws on the next.
    for (int frame = 0; frame < 2; ++frame) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::Begin("Smoke");
        ImGui::Text("Hello %d", 42);
        ImGui::Button("Press");
        ImGui::End();
        ImGui::Render();
    }

    ImDrawData* dd = ImGui::GetDrawData();
    ASSERT_NE(dd, nullptr);
    EXPECT_TRUE(dd->Valid);
    EXPECT_GE(dd->CmdListsCount, 1);
    EXPECT_GT(dd->TotalVtxCount, 0);
    EXPECT_GT(dd->TotalIdxCount, 0);
    EXPECT_FLOAT_EQ(dd->DisplaySize.x, 640.0f);
    ASSERT_NE(dd->Textures, nullptr);
    ASSERT_GE(dd->Textures->Size, 1);
    ImTextureData* atlas = (*dd->Textures)[0];
    EXPECT_EQ(atlas->Status, ImTextureStatus_WantCreate);
    EXPECT_GT(atlas->Width, 0);
    EXPECT_GT(atlas->Height, 0);

    ImGui::DestroyContext(ctx);
}
