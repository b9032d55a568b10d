// The motion engine and the kit's text within a menu GUI frame (budget 1 ms):
//   BM_UpdateMotion    the per-frame update with 20,000 live slots (the
//                      expiry pass over both pools).
//   BM_TweensAdvanced  10,000 float and 1,000 colour tweens each advanced
//                      once, then the frame's update.
//   BM_ShadowedText    a GUI frame (new frame to render, no renderer) with
//                      200 shadowed lines of the kit's text at UI scale 1.2
//                      in the host's fonts; argument 0 is the empty frame.
// Times are per frame; the frame time is fixed, never slept. The ids are
// hashed once, as a caller's would be outside the engine.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <vector>

#include "bench/headless_gui.h"
#include "gui/motion.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

namespace {

struct MotionContext {
    ImGuiContext* context;
    MotionContext()
    {
        context = ImGui::CreateContext();
        TlnGui::ShutdownMotion();
        TlnGui::SetMotionDeltaTimeOverride(1.0f / 60.0f);
    }
    ~MotionContext()
    {
        TlnGui::ShutdownMotion();
        TlnGui::SetMotionDeltaTimeOverride(-1.0f);
        ImGui::DestroyContext(context);
    }
};

ImGuiID slot_id(int i)
{
    return ImHashData(&i, sizeof i, 0x544F564C);
}

// Targets that swap every second, so the tweens keep moving.
float target_at(int frame, int i)
{
    return ((frame / 60 + i) & 1) ? 100.0f : 0.0f;
}

void BM_UpdateMotion(benchmark::State& state)
{
    MotionContext motion;
    TlnGui::SetTweenExpiryFrames(1 << 22); // the slots stay live
    TlnGui::TweenSpec spec;
    spec.duration = 0.3f;
    TlnGui::UpdateMotion();
    for (int i = 0; i < 20000; ++i) {
        if (i % 4)
            TlnGui::TweenFloat(slot_id(i), spec, 1.0f);
        else
            TlnGui::TweenColorWithSpec(slot_id(i), spec, ImVec4(1, 1, 1, 1));
    }
    for (auto _ : state) TlnGui::UpdateMotion();
    state.counters["live"] = TlnGui::CountActiveTweens();
    TlnGui::SetTweenExpiryFrames(60);
}
BENCHMARK(BM_UpdateMotion)->Unit(benchmark::kMicrosecond);

void BM_TweensAdvanced(benchmark::State& state)
{
    MotionContext motion;
    TlnGui::TweenSpec spec;
    spec.duration = 0.5f;
    TlnGui::TweenSpec colour = spec;
    colour.mix_space = state.range(0);
    std::vector<ImGuiID> ids(11000);
    for (int i = 0; i < 11000; ++i) ids[static_cast<size_t>(i)] = slot_id(i);
    int frame = 0;
    float sink = 0.0f;
    auto one_frame = [&] {
        TlnGui::UpdateMotion();
        for (int i = 0; i < 10000; ++i)
            sink += TlnGui::TweenFloat(ids[static_cast<size_t>(i)], spec, target_at(frame, i));
        for (int i = 0; i < 1000; ++i) {
            float v = target_at(frame, i) / 100.0f;
            sink += TlnGui::TweenColorWithSpec(ids[static_cast<size_t>(10000 + i)], colour,
                                               ImVec4(v, 0.5f, 1 - v, 1))
                        .x;
        }
        ++frame;
    };
    one_frame(); // the slots are made once, outside the timing
    for (auto _ : state) one_frame();
    benchmark::DoNotOptimize(sink);
    state.counters["live"] = TlnGui::CountActiveTweens();
}
// Argument: the colour tweens' mix space (0 sRGB, 1 linear light, 2 OKLab).
BENCHMARK(BM_TweensAdvanced)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ShadowedText(benchmark::State& state)
{
    HeadlessGui gui(1920, 1080);
    tln::ui::set_fonts(gui.host);
    tln::ui::set_area({0, 0, 1920, 1080}, 1920, 1080);
    const int lines = static_cast<int>(state.range(0));
    char text[200][64];
    for (int i = 0; i < 200; ++i)
        std::snprintf(text[i], sizeof text[i], "Player %d joined the room, ping %d ms", i, i * 7);
    auto frame = [&] {
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetForegroundDrawList();
        ImFont* fonts[2] = {tln::ui::font_regular(), tln::ui::font_bold()};
        for (int i = 0; i < lines; ++i)
            tln::ui::draw_text(list, fonts[i & 1], 0xFFDCE2E1, text[i], i % 3, 17,
                               40.0f + 500.0f * static_cast<float>(i % 3),
                               20.0f + 4.2f * static_cast<float>(i), true);
        ImGui::Render();
    };
    for (int i = 0; i < 10; ++i)
        frame(); // glyphs baked
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
    eng::GuiHost none;
    tln::ui::set_fonts(none);
}
BENCHMARK(BM_ShadowedText)->Arg(200)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
