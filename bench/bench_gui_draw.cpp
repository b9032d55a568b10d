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
//   BM_SvgParse/D          ParseSvg of document D: 0 a 24-unit icon (a
//                          circle, a check path, a square), 1 a document of
//                          200 elements (rects, circles, paths with curves
//                          and arcs, polygons; fills and strokes).
//   BM_SvgDraw/D           DrawSvg of that document into a 48 x 48 box.
//   BM_SvgMillionPoints    DrawSvg of a stroked path of 10^6 points (too
//                          many for the fill, which draws nothing).
//   BM_SvgHostile          read, draw and rasterise at 64 x 64 of the
//                          slowest input the SVG fuzz target found.
//   BM_SvgHostileSliver/N  the same for a later finding, N copies of its
//                          path in one document.
//   BM_SvgSliverPoints/N   draw and rasterise N copies of the points that
//                          path once flattened into, filled in one document.
// Times are per batch; the list is emptied before each.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/headless_gui.h"
#include "gui/draw/fill.h"
#include "gui/draw/icons/cache.h"
#include "gui/draw/icons/icons.h"
#include "gui/draw/image.h"
#include "gui/draw/raster.h"
#include "gui/draw/stroke.h"
#include "gui/draw/svg.h"
#include "gui/hooks/library.h"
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

const char* const svg_icon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"currentColor\" "
    "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"><circle cx=\"12\" cy=\"12\" r=\"9\"/>"
    "<path d=\"M8 12l3 3 5-6\"/><rect x=\"2\" y=\"2\" width=\"4\" height=\"4\" rx=\"1\" fill=\"currentColor\"/></svg>";

// 200 elements in a 240-unit view box, 50 of each kind, filled and stroked.
std::string svg_200_elements()
{
    std::string t = "<svg viewBox=\"0 0 240 240\"><g stroke=\"#203040\" stroke-width=\"0.8\">";
    for (int i = 0; i < 50; ++i) {
        const int x = (i % 10) * 24, y = (i / 10) * 48;
        const std::string xs = std::to_string(x), ys = std::to_string(y);
        t += "<rect x=\"" + xs + "\" y=\"" + ys + "\" width=\"10\" height=\"8\" rx=\"2\" fill=\"#a03030\"/>";
        t += "<circle cx=\"" + std::to_string(x + 17) + "\" cy=\"" + std::to_string(y + 5) + "\" r=\"4\" fill=\"teal\"/>";
        t += "<path transform=\"translate(" + xs + " " + std::to_string(y + 12) +
             ")\" d=\"M1 10 C1 1 11 1 11 10 Q16 4 21 10 a3 3 0 0 1-6 6z\" fill=\"rgba(40,80,200,0.7)\"/>";
        t += "<polygon points=\"" + xs + "," + std::to_string(y + 40) + " " + std::to_string(x + 10) + "," +
             std::to_string(y + 30) + " " + std::to_string(x + 20) + "," + std::to_string(y + 40) +
             "\" fill=\"gold\" fill-opacity=\"0.8\"/>";
    }
    return t + "</g></svg>";
}

std::string svg_text(int which)
{
    return which == 0 ? std::string(svg_icon) : svg_200_elements();
}

void BM_SvgParse(benchmark::State& state)
{
    DrawBench bench;
    const std::string text = svg_text(int(state.range(0)));
    TlnGui::SvgDocument doc;
    for (auto _ : state) {
        TlnGui::ParseSvg(text.c_str(), &doc);
        benchmark::DoNotOptimize(doc.Points.Data);
    }
    state.counters["shapes"] = double(doc.Shapes.Size);
    state.counters["points"] = double(doc.Points.Size);
}
BENCHMARK(BM_SvgParse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SvgDraw(benchmark::State& state)
{
    DrawBench bench;
    const std::string text = svg_text(int(state.range(0)));
    TlnGui::SvgDocument doc;
    TlnGui::ParseSvg(text.c_str(), &doc);
    TlnGui::SvgDrawParams params;
    params.Color = IM_COL32(230, 230, 240, 255);
    for (auto _ : state) {
        bench.reset();
        TlnGui::DrawSvg(bench.list, doc, ImVec2(20, 20), ImVec2(48, 48), params);
        benchmark::DoNotOptimize(bench.list->VtxBuffer.Data);
    }
    state.counters["vertices"] = double(bench.list->VtxBuffer.Size);
}
BENCHMARK(BM_SvgDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SvgMillionPoints(benchmark::State& state)
{
    DrawBench bench;
    std::string text = "<svg viewBox=\"0 0 24 24\"><path stroke=\"#fff\" d=\"M0 0";
    for (int i = 1; i < 1000000; ++i) text += (i & 1) ? " L24 " + std::to_string(i % 24) : " L0 " + std::to_string(i % 24);
    text += "\"/></svg>";
    TlnGui::SvgDocument doc;
    TlnGui::ParseSvg(text.c_str(), &doc);
    for (auto _ : state) {
        bench.reset();
        TlnGui::DrawSvg(bench.list, doc, ImVec2(0, 0), ImVec2(96, 96), TlnGui::SvgDrawParams{});
        benchmark::DoNotOptimize(bench.list->VtxBuffer.Data);
    }
    state.counters["points"] = double(doc.Points.Size);
    state.counters["vertices"] = double(bench.list->VtxBuffer.Size);
}
BENCHMARK(BM_SvgMillionPoints)->Unit(benchmark::kMillisecond);

// The slowest input the SVG fuzz target found: a quadratic to a point 1.7e29
// away flattens into 8,192 points of a sliver the fill's ear clipping took
// seconds over, before a fill left out contours reaching past 1e18 pixels.
const char* const svg_hostile = "<svg/>  <path d=\"M1 22 Q6 12 166666666666666666666666666621 22\"</svg>";

void BM_SvgHostile(benchmark::State& state)
{
    DrawBench bench;
    TlnGui::SvgDocument doc;
    TlnGui::TlnImage image;
    image.Resize(64, 64, 0);
    for (auto _ : state) {
        bench.reset();
        TlnGui::ParseSvg(svg_hostile, &doc);
        TlnGui::DrawSvg(bench.list, doc, ImVec2(0, 0), ImVec2(64, 64), TlnGui::SvgDrawParams{});
        TlnGui::RasterizeDrawList(bench.list, image, ImVec2(0, 0), TlnGui::RasterizeOptions{}, 1.0f);
        benchmark::DoNotOptimize(image.Pixels.Data);
    }
    state.counters["points"] = double(doc.Points.Size);
}
BENCHMARK(BM_SvgHostile)->Unit(benchmark::kMillisecond);

// A later finding: a quadratic ending near (1.7e10, 1.7e14), within that
// reach, flattens into 7,817 nearly collinear points; N copies of its path
// in one document.
std::string svg_sliver(int copies)
{
    std::string text = "<svg>";
    for (int i = 0; i < copies; ++i)
        text += "<path d=\"M1 22 Q6 12 16666666666.66 166666666666666\x16" "6-6666666666221 2\"/>";
    return text + "</svg>";
}

void BM_SvgHostileSliver(benchmark::State& state)
{
    DrawBench bench;
    TlnGui::SvgDocument doc;
    TlnGui::TlnImage image;
    image.Resize(64, 64, 0);
    const std::string text = svg_sliver(int(state.range(0)));
    for (auto _ : state) {
        bench.reset();
        TlnGui::ParseSvg(text.c_str(), &doc);
        TlnGui::DrawSvg(bench.list, doc, ImVec2(0, 0), ImVec2(64, 64), TlnGui::SvgDrawParams{});
        TlnGui::RasterizeDrawList(bench.list, image, ImVec2(0, 0), TlnGui::RasterizeOptions{}, 1.0f);
        benchmark::DoNotOptimize(image.Pixels.Data);
    }
    state.counters["points"] = double(doc.Points.Size);
}
BENCHMARK(BM_SvgHostileSliver)->Arg(1)->Arg(8)->Arg(1000)->Unit(benchmark::kMillisecond);

// The points that path once flattened into, N copies of them filled in one
// document: what the document's work budget bounds now that the reading
// makes two points of the curve.
void BM_SvgSliverPoints(benchmark::State& state)
{
    DrawBench bench;
    TlnGui::SvgDocument doc;
    for (int i = 0; i < int(state.range(0)); ++i) {
        TlnGui::SvgShape shape;
        shape.FirstContour = doc.ContourStarts.Size;
        shape.ContourCount = 1;
        shape.FillColor = IM_COL32_WHITE;
        doc.Shapes.push_back(shape);
        doc.ContourStarts.push_back(doc.Points.Size);
        doc.ContourClosed.push_back(1);
        for (int k = 0; k <= 7816; ++k) {
            const float t = float(k) / 7816.0f, u = 1 - t;
            doc.Points.push_back(ImVec2(u * u + 12 * u * t + t * t * 16666666666.66f,
                                        22 * u * u + 24 * u * t + t * t * 166666666666666.0f));
        }
    }
    TlnGui::TlnImage image;
    image.Resize(64, 64, 0);
    for (auto _ : state) {
        bench.reset();
        TlnGui::DrawSvg(bench.list, doc, ImVec2(0, 0), ImVec2(64, 64), TlnGui::SvgDrawParams{});
        TlnGui::RasterizeDrawList(bench.list, image, ImVec2(0, 0), TlnGui::RasterizeOptions{},
                                  1.0f);
        benchmark::DoNotOptimize(image.Pixels.Data);
    }
    state.counters["points"] = double(doc.Points.Size);
}
BENCHMARK(BM_SvgSliverPoints)->Arg(1)->Arg(8)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
