// The stand-in pages through the GUI library without any backend: a page
// not drawn yet still shows a window naming its screen.
#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include "client/app.h"

namespace {

struct SeamPages : testing::Test {
    ImGuiContext* context = nullptr;
    void SetUp() override
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 720);
        io.DeltaTime = 1.0f / 60.0f;
        // The library keeps the font pixels itself; nothing uploads them.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    }
    void TearDown() override { ImGui::DestroyContext(context); }

    // One GUI frame around the application's screen; the vertices drawn.
    int frame(tln::App& app)
    {
        ImGui::NewFrame();
        app.draw_screen();
        ImGui::Render();
        return ImGui::GetDrawData()->TotalVtxCount;
    }
};

TEST_F(SeamPages, APageNotDrawnYetNamesItsScreen)
{
    tln::App app;
    app.screen = tln::Screen::shop;
    app.ui->shop_kind = 3; // the item shop
    frame(app); // a window that fits its content shows from its second frame
    EXPECT_GT(frame(app), 0);
    ImGuiWindow* status = ImGui::FindWindowByName("##status");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->Active);
}

} // namespace
