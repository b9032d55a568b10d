// The GUI layer's PNG codec beside the engine's (stb), on the 512 x 512
// sheet of all 256 built-in icons rasterised on the processor, and what the
// main thread pays for an image by path.
//
//   BM_EncodeIconSheet/0   the layer's EncodePng        (ms; "bytes": the file)
//   BM_EncodeIconSheet/1   eng::encode_png
//   BM_DecodeIconSheet/F   the layer's DecodePng        (ms) of the file F
//   BM_EngineDecodeIconSheet/F  eng::decode_image       (ms) of the file F
//                          F = 0 the layer's file, 1 the engine's
//   BM_GetImageHit         a GetImage of a loaded path in a frame (ns)
//   BM_ImageCompletion     the completion that turns a decoded sheet into a
//                          GUI texture on the main thread (us)
//   BM_BakeIconGlyph/M     the icon font's loader baking one glyph at 32 px
//                          in colour mode M (0 outline, 2 filled: two passes)
//                          into an atlas, cycling through the 256 built-in
//                          icons (us per glyph); the atlas is renewed, off
//                          the clock, every 256 glyphs.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/headless_gui.h"
#include "eng/image.h"
#include "gui/draw/icons/font.h"
#include "gui/draw/icons/icons.h"
#include "gui/draw/image.h"
#include "gui/draw/image_cache.h"
#include "gui/draw/png.h"
#include "gui/draw/raster.h"
#include "gui/draw/workers.h"

namespace {

// The sheet: icon id in cell (id % 16, id / 16) of 32 px, light on dark.
TlnGui::TlnImage icon_sheet()
{
    HeadlessGui gui(1280, 720);
    ImGui::NewFrame();
    ImDrawList* list = IM_NEW(ImDrawList)(ImGui::GetDrawListSharedData());
    list->_ResetForNewFrame();
    list->PushClipRectFullScreen();
    list->PushTexture(ImGui::GetIO().Fonts->TexRef);
    list->Flags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
    TlnGui::IconStyle style;
    style.Color = IM_COL32(235, 235, 225, 255);
    for (int id = 0; id < 256; ++id)
        TlnGui::DrawIcon(list, id, ImVec2(16.0f + float(id % 16) * 32.0f, 16.0f + float(id / 16) * 32.0f), style, 32);
    TlnGui::TlnImage image;
    image.Resize(512, 512, 0);
    TlnGui::RasterizeOptions options;
    options.Clear = true;
    options.ClearColor = IM_COL32(24, 28, 34, 255);
    TlnGui::RasterizeDrawList(list, image, ImVec2(0, 0), options, 1.0f);
    IM_DELETE(list);
    ImGui::EndFrame();
    return image;
}

const TlnGui::TlnImage& sheet()
{
    static const TlnGui::TlnImage image = icon_sheet();
    return image;
}

eng::Image engine_sheet()
{
    const TlnGui::TlnImage& s = sheet();
    eng::Image e;
    e.width = uint32_t(s.Width);
    e.height = uint32_t(s.Height);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s.Pixels.Data);
    e.pixels.assign(p, p + size_t(s.Pixels.Size) * 4);
    return e;
}

std::vector<uint8_t> sheet_file(int which)
{
    if (which == 1) return eng::encode_png(engine_sheet());
    ImVector<unsigned char> png;
    TlnGui::EncodePng(sheet(), png);
    return std::vector<uint8_t>(png.Data, png.Data + png.Size);
}

void BM_EncodeIconSheet(benchmark::State& state)
{
    const TlnGui::TlnImage& image = sheet();
    const eng::Image engine = engine_sheet();
    size_t bytes = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            ImVector<unsigned char> png;
            TlnGui::EncodePng(image, png);
            bytes = size_t(png.Size);
            benchmark::DoNotOptimize(png.Data);
        } else {
            const std::vector<uint8_t> png = eng::encode_png(engine);
            bytes = png.size();
            benchmark::DoNotOptimize(png.data());
        }
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeIconSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodeIconSheet(benchmark::State& state)
{
    const std::vector<uint8_t> png = sheet_file(int(state.range(0)));
    bool ok = false;
    for (auto _ : state) {
        TlnGui::TlnImage image;
        ok = TlnGui::DecodePng(png.data(), int(png.size()), image);
        benchmark::DoNotOptimize(image.Pixels.Data);
    }
    if (!ok) state.SkipWithError("the file did not decode");
    state.counters["bytes"] = double(png.size());
}
BENCHMARK(BM_DecodeIconSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EngineDecodeIconSheet(benchmark::State& state)
{
    const std::vector<uint8_t> png = sheet_file(int(state.range(0)));
    bool ok = false;
    for (auto _ : state) {
        eng::Image image;
        ok = eng::decode_image(png.data(), png.size(), image, nullptr);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    if (!ok) state.SkipWithError("the file did not decode");
    state.counters["bytes"] = double(png.size());
}
BENCHMARK(BM_EngineDecodeIconSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The sheet saved where GetImage can find it.
struct SheetFile {
    std::string path;
    SheetFile()
    {
        char pattern[] = "/tmp/tln_bench_png_XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        path = pattern;
        TlnGui::SavePng(path.c_str(), sheet());
    }
    ~SheetFile() { std::remove(path.c_str()); }
};

void BM_GetImageHit(benchmark::State& state)
{
    sheet();
    SheetFile file;
    HeadlessGui gui(1280, 720);
    // A few other entries ahead of it in the cache, as a screen would have.
    const std::string others[] = {"/nonexistent/a.png", "/nonexistent/b.png", "/nonexistent/c.png"};
    ImGui::NewFrame();
    for (const std::string& o : others) TlnGui::GetImage(o.c_str());
    TlnGui::GetImage(file.path.c_str());
    ImGui::EndFrame();
    ImGui::NewFrame();
    bool failed = false;
    for (auto _ : state) {
        const TlnGui::ImageHandle h = TlnGui::GetImage(file.path.c_str());
        failed = failed || h.Failed;
        benchmark::DoNotOptimize(h);
    }
    if (failed) state.SkipWithError("the sheet did not load");
    state.counters["entries"] = double(TlnGui::ImageCacheSize());
    ImGui::EndFrame();
    TlnGui::ClearImageCache();
}
BENCHMARK(BM_GetImageHit)->Unit(benchmark::kNanosecond);

void BM_ImageCompletion(benchmark::State& state)
{
    sheet();
    SheetFile file;
    HeadlessGui gui(1280, 720);
    TlnGui::StartWorkers(1);
    ImGui::NewFrame();
    for (auto _ : state) {
        state.PauseTiming();
        ImGui::EndFrame();
        ImGui::NewFrame();
        TlnGui::ClearImageCache();
        TlnGui::GetImage(file.path.c_str());
        while (TlnGui::PendingCompletionCount() == 0) usleep(100);
        state.ResumeTiming();
        TlnGui::ProcessAsyncCompletions();
    }
    if (TlnGui::GetImage(file.path.c_str()).Size.x != 512) state.SkipWithError("no texture was made");
    ImGui::EndFrame();
    TlnGui::StopWorkers();
    TlnGui::ClearImageCache();
}
BENCHMARK(BM_ImageCompletion)->Unit(benchmark::kMicrosecond);

void BM_BakeIconGlyph(benchmark::State& state)
{
    HeadlessGui gui(1280, 720);
    ImGui::NewFrame();
    const int mode = int(state.range(0));
    ImFontAtlas* atlas = nullptr;
    ImFont* font = nullptr;
    ImFontBaked baked;
    baked.Size = 32.0f;
    baked.RasterizerDensity = 1.0f;
    int id = 0;
    for (auto _ : state) {
        if (id % 256 == 0) {
            state.PauseTiming();
            if (atlas) IM_DELETE(atlas);
            atlas = IM_NEW(ImFontAtlas)();
            font = TlnGui::AddIconFont(atlas, false, mode, 32.0f);
            baked.ContainerFont = font;
            state.ResumeTiming();
        }
        ImFontGlyph glyph;
        const bool baked_one = TlnGui::IconFontLoadGlyph(atlas, font->Sources[0], &baked, nullptr,
                                                         ImWchar(0xE000 + id % 256), &glyph, nullptr);
        benchmark::DoNotOptimize(baked_one);
        benchmark::DoNotOptimize(glyph.X1);
        ++id;
    }
    if (atlas) IM_DELETE(atlas);
    ImGui::EndFrame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BakeIconGlyph)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
