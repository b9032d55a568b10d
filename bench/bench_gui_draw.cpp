// The drawing layer within a menu GUI frame (budget 1 ms), on a draw list
// of its own, anti-aliased like the GUI's:
//   BM_RoundJoinedStrokes  1,000 strokes of 16 points, round caps and joins,
//                          width 2.5.
//   BM_FilledContours      200 filled contours: 100 concave stars of 12
//                          points, each with a square hole, even-odd,
//                          with the fringe.
//   BM_LongPolyline        one polyline of the argument's point count, to
//                          show that the cost grows linearly.
//   BM_SpinnerFrame/N      one whole GUI frame (new frame, a window, render)
//                          with N spinners, two of each style at radius 16;
//                          N = 0 is the frame alone, so the difference is
//                          what the spinners cost.
//   BM_IconSheet/M         every built-in icon once at 32 px, in a
//                          grid, in colour mode M (0 outline, 2 filled),
//                          through the renderer without a cache.
//   BM_CachedIconSheet/W   the 512 x 512 sheet of all 256 icons at 32 px
//                          (16 x 16 cells), outlined, through the vertex
//                          cache: W = 0 cold (emptied before each sheet,
//                          every icon a miss), W = 1 warm (every icon a hit).
//   BM_RasterizedIconSheet that warm sheet's list rasterised into a
//                          512 x 512 image on the processor.
// Times are per batch; the list is emptied before each.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <vector>

#include "bench/headless_gui.h"
#include "gui/draw/fill.h"
#include "gui/draw/icon_cache.h"
#include "gui/draw/icons.h"
#include "gui/draw/image.h"
#include "gui/draw/raster.h"
#include "gui/draw/stroke.h"
#include "gui/library_hooks.h"
#include "gui/motion.h"
#include "gui/spinners.h"

namespace {

struct DrawBench {
    HeadlessGui gui{1280, 720};
    ImDrawList* list = nullptr;
    DrawBench()
    {
        ImGui::NewFrame();
        list = IM_NEW(ImDrawList)(ImGui::GetDrawListSharedData());
    }
    ~DrawBench()
    {
        IM_DELETE(list);
        ImGui::EndFrame();
    }
    void reset()
    {
        list->_ResetForNewFrame();
        list->PushClipRectFullScreen();
        list->PushTexture(ImGui::GetIO().Fonts->TexRef);
        list->Flags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill |
                      ImDrawListFlags_AllowVtxOffset;
    }
};

// A wavy line of n points across the frame, shifted by `row`.
std::vector<ImVec2> wave(int n, float row)
{
    std::vector<ImVec2> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        p[size_t(i)] = ImVec2(20.0f + float(i) * 7.0f, row + 6.0f * std::sin(float(i) * 0.9f + row));
    return p;
}

void BM_RoundJoinedStrokes(benchmark::State& state)
{
    DrawBench bench;
    std::vector<std::vector<ImVec2>> lines;
    for (int i = 0; i < 1000; ++i) lines.push_back(wave(16, float(i % 700)));
    TlnGui::StrokeStyle style;
    style.Color = IM_COL32(230, 230, 240, 255);
    style.Width = 2.5f;
    style.Cap = TlnGui::LineCap::Round;
    style.Join = TlnGui::LineJoin::Round;
    for (auto _ : state) {
        bench.reset();
        for (const auto& l : lines) TlnGui::StrokePolyline(bench.list, l.data(), 16, style, false);
        benchmark::DoNotOptimize(bench.list->VtxBuffer.Data);
    }
    state.counters["vertices"] = double(bench.list->VtxBuffer.Size);
}
BENCHMARK(BM_RoundJoinedStrokes)->Unit(benchmark::kMicrosecond);

void BM_FilledContours(benchmark::State& state)
{
    DrawBench bench;
    std::vector<std::vector<ImVec2>> shapes;
    for (int s = 0; s < 100; ++s) {
        ImVec2 c(40.0f + float(s % 20) * 60.0f, 40.0f + float(s / 20) * 60.0f);
        std::vector<ImVec2> star;
        for (int i = 0; i < 12; ++i) {
            float a = float(i) * 3.14159265f / 6.0f;
            float r = (i & 1) ? 14.0f : 26.0f;
            star.push_back(ImVec2(c.x + r * std::cos(a), c.y + r * std::sin(a)));
        }
        shapes.push_back(star);
        shapes.push_back({{c.x - 6, c.y - 6}, {c.x + 6, c.y - 6}, {c.x + 6, c.y + 6}, {c.x - 6, c.y + 6}});
    }
    for (auto _ : state) {
        bench.reset();
        for (size_t s = 0; s < shapes.size(); s += 2) {
            const ImVec2* contours[2] = {shapes[s].data(), shapes[s + 1].data()};
            const int counts[2] = {int(shapes[s].size()), int(shapes[s + 1].size())};
            TlnGui::FillPolygons(bench.list, contours, counts, 2, IM_COL32(90, 160, 230, 255),
                                 TlnGui::FillRule::EvenOdd);
        }
        benchmark::DoNotOptimize(bench.list->VtxBuffer.Data);
    }
    state.counters["vertices"] = double(bench.list->VtxBuffer.Size);
}
BENCHMARK(BM_FilledContours)->Unit(benchmark::kMicrosecond);

void BM_LongPolyline(benchmark::State& state)
{
    DrawBench bench;
    int n = int(state.range(0));
    std::vector<ImVec2> line(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) line[size_t(i)] = ImVec2(float(i % 1000), float(i / 1000) + 3.0f * float(i & 1));
    TlnGui::StrokeStyle style;
    style.Color = IM_COL32(255, 255, 255, 255);
    style.Width = 1.5f;
    style.Join = TlnGui::LineJoin::Round;
    for (auto _ : state) {
        bench.reset();
        TlnGui::StrokePolyline(bench.list, line.data(), n, style, false);
        benchmark::DoNotOptimize(bench.list->VtxBuffer.Data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_LongPolyline)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SpinnerFrame(benchmark::State& state)
{
    HeadlessGui gui{1280, 720};
    TlnGui::InstallLibraryHooks();
    const int count = int(state.range(0));
    int vertices = 0;
    for (auto _ : state) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 200));
        ImGui::Begin("busy", nullptr, ImGuiWindowFlags_NoSavedSettings);
        for (int i = 0; i < count; ++i) {
            TlnGui::SpinnerSpec spec;
            spec.style = i % 10;
            spec.radius = 16;
            ImGui::PushID(i);
            TlnGui::SpinnerEx("##s", spec);
            ImGui::PopID();
            if (i % 10 != 9) ImGui::SameLine();
        }
        vertices = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    state.counters["vertices"] = double(vertices);
    TlnGui::RemoveLibraryHooks();
    TlnGui::ShutdownMotion();
}
BENCHMARK(BM_SpinnerFrame)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_IconSheet(benchmark::State& state)
{
    DrawBench bench;
    std::vector<int> ids;
    for (int id = 0; id < 256; ++id) {
        bench.reset();
        TlnGui::AddIcon(bench.list, id, ImVec2(50, 50), IM_COL32_WHITE, 32, 0);
        if (bench.list->VtxBuffer.Size > 0) ids.push_back(id);
    }
    TlnGui::IconStyle style;
    style.Color = IM_COL32(235, 235, 225, 255);
    style.Mode = int(state.range(0));
    TlnGui::SetIconCacheEnabled(false);
    for (auto _ : state) {
        bench.reset();
        for (size_t i = 0; i < ids.size(); ++i)
            TlnGui::DrawIcon(bench.list, ids[i], ImVec2(24.0f + float(i % 24) * 40.0f, 24.0f + float(i / 24) * 40.0f),
                             style, 32);
        benchmark::DoNotOptimize(bench.list->VtxBuffer.Data);
    }
    state.counters["icons"] = double(ids.size());
    state.counters["vertices"] = double(bench.list->VtxBuffer.Size);
    TlnGui::SetIconCacheEnabled(true);
}
BENCHMARK(BM_IconSheet)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// The 512 x 512 sheet: icon id in cell (id % 16, id / 16) of 32 px.
void draw_icon_sheet(ImDrawList* list)
{
    TlnGui::IconStyle style;
    style.Color = IM_COL32(235, 235, 225, 255);
    for (int id = 0; id < 256; ++id)
        TlnGui::DrawIcon(list, id, ImVec2(16.0f + float(id % 16) * 32.0f, 16.0f + float(id / 16) * 32.0f), style, 32);
}

void BM_CachedIconSheet(benchmark::State& state)
{
    DrawBench bench;
    const bool warm = state.range(0) != 0;
    TlnGui::SetIconCacheEnabled(true);
    TlnGui::ClearIconCache();
    bench.reset();
    draw_icon_sheet(bench.list);
    for (auto _ : state) {
        if (!warm) TlnGui::ClearIconCache();
        bench.reset();
        draw_icon_sheet(bench.list);
        benchmark::DoNotOptimize(bench.list->VtxBuffer.Data);
    }
    state.counters["entries"] = double(TlnGui::GetIconCacheSize());
    state.counters["vertices"] = double(bench.list->VtxBuffer.Size);
    TlnGui::ClearIconCache();
}
BENCHMARK(BM_CachedIconSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RasterizedIconSheet(benchmark::State& state)
{
    DrawBench bench;
    TlnGui::SetIconCacheEnabled(true);
    bench.reset();
    draw_icon_sheet(bench.list);
    TlnGui::TlnImage image;
    image.Resize(512, 512, 0);
    TlnGui::RasterizeOptions options;
    options.Clear = true;
    options.ClearColor = IM_COL32(24, 28, 34, 255);
    for (auto _ : state) {
        TlnGui::RasterizeDrawList(bench.list, image, ImVec2(0, 0), options, 1.0f);
        benchmark::DoNotOptimize(image.Pixels.Data);
    }
    state.counters["triangles"] = double(bench.list->IdxBuffer.Size / 3);
    TlnGui::ClearIconCache();
}
BENCHMARK(BM_RasterizedIconSheet)->Unit(benchmark::kMillisecond);

} // namespace
