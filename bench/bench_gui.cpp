// One GUI frame on the CPU: a window with 200 lines of text and 50 buttons,
// with the host's fonts and style at UI scale 1. The goal is under 1 ms a
// frame.
//   BM_GuiFrame          the GUI library's work alone: new frame, widgets,
//                        the host's hooks, ImGui::Render (no renderer).
//   BM_GuiFrameOnDevice  the whole host frame on a private Xvfb with the
//                        OpenGL ES device: GuiHost::new_frame, the widgets,
//                        GuiHost::render (the device's GUI draw), present.
//                        Mesa's software renderer draws on threads of its
//                        own, which the CPU time does not count; argument 0
//                        is the frame without the GUI.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdio>
#include <memory>

#include "eng/gfx/device.h"
#include "eng/gui/gui_host.h"
#include "eng/gui/gui_layer_hooks.h"
#include "eng/tests/xvfb_display.h"
#include "eng/window/window.h"
#include "gui/hooks/host.h"

namespace {

int g_clicks = 0;

void draw_page()
{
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
        if (ImGui::Button("Button")) ++g_clicks;
        ImGui::PopID();
        if (i % 5 != 4) ImGui::SameLine();
    }
    ImGui::End();
}

void BM_GuiFrame(benchmark::State& state)
{
    TlnGui::InstallHostHooks();
    const eng::GuiLayerHooks& hooks = eng::gui_layer_hooks();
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
    auto frame = [&] {
        ImGui::NewFrame();
        hooks.after_new_frame();
        draw_page();
        host.apply_top_inset();
        hooks.before_render();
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

void BM_GuiFrameOnDevice(benchmark::State& state)
{
    engtest::XvfbDisplay xvfb(1600, 900);
    if (!xvfb.ok()) {
        state.SkipWithError(xvfb.error.c_str());
        return;
    }
    eng::Window window;
    eng::WindowDesc desc;
    desc.title = U"GUI bench";
    desc.width = 1600;
    desc.height = 900;
    std::unique_ptr<eng::Device> device = eng::create_device();
    eng::DeviceDesc dd;
    dd.vsync = false;
    eng::GuiHost host;
    TlnGui::InstallHostHooks();
    bool ready = window.create(desc);
    dd.native_display = window.display;
    ready = ready && device &&
            device->init(reinterpret_cast<void*>(window.native_window), window.width, window.height,
                         dd) &&
            host.create(&window, device.get(), nullptr);
    if (!ready) {
        state.SkipWithError("no window, device or GUI host");
        if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
        return;
    }
    const float clear[4] = {0, 0, 0, 1};
    const bool gui = state.range(0) != 0;
    auto frame = [&] {
        window.pump_events();
        device->begin_frame(clear);
        if (gui) {
            host.new_frame(1.0f);
            draw_page();
            host.render();
        }
        device->present();
    };
    for (int i = 0; i < 10; ++i)
        frame();
    for (auto _ : state)
        frame();
    host.shutdown();
    device->shutdown();
    window.close();
}
// Argument 0: the same frame without the GUI, the device's own clear and
// present, to tell the GUI's share apart.
BENCHMARK(BM_GuiFrameOnDevice)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
