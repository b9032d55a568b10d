// One GUI frame on the CPU: a window with 200 lines of text and 50 buttons,
// from the new frame to the finished draw lists (ImGui::Render), with the
// host's fonts and style at UI scale 1. The goal is under 1 ms a frame.
// The device's upload and draw of those lists are not counted here.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdio>

#include "eng/gui/gui_host.h"
#include "eng/gui/gui_layer_hooks.h"

namespace {

void BM_GuiFrame(benchmark::State& state)
{
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // No renderer here: the atlas's texture requests are left unserved.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.DisplaySize = ImVec2(1600, 900);
    io.DeltaTime = 1.0f / 60.0f;
    eng::GuiHost host;
    host.load_fonts(eng::system_font_index());
    host.apply_scale(1.0f);
    host.top_inset = 40;

    int clicks = 0;
    auto frame = [&] {
        ImGui::NewFrame();
        TlnGui::ProcessAsyncCompletions();
        TlnGui::UpdateThemeTransition();
        TlnGui::PollStylesheet(150);
        ImGui::SetNextWindowPos(ImVec2(20, 60));
        ImGui::SetNextWindowSize(ImVec2(900, 800));
        ImGui::Begin("Bench window");
        char line[64];
        for (int i = 0; i < 200; ++i) {
            std::snprintf(line, sizeof line, "Line %d of the text", i);
            ImGui::TextUnformatted(line);
        }
        for (int i = 0; i < 50; ++i) {
            ImGui::PushID(i);
            if (ImGui::Button("Button")) ++clicks;
            ImGui::PopID();
            if (i % 5 != 4) ImGui::SameLine();
        }
        ImGui::End();
        host.apply_top_inset();
        TlnGui::RenderNotifications();
        TlnGui::ShowCommandPalette();
        ImGui::Render();
    };
    for (int i = 0; i < 10; ++i)
        frame(); // glyphs baked, window settled
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
    ImGui::DestroyContext(context);
}
BENCHMARK(BM_GuiFrame)->Unit(benchmark::kMicrosecond);

} // namespace
