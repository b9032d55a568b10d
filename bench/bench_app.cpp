// CPU time of one frame of the application on an empty screen: the frame's
// own bookkeeping (timing, picture size, session and sound steps, the
// overlay order) with no window, device or GUI behind it.
#include <benchmark/benchmark.h>

#include "client/app.h"

static void BM_FrameOfAnEmptyScreen(benchmark::State& state)
{
    tln::App app;
    app.settings.max_fps = 0; // no frame cap sleep
    app.loaded = true;
    app.sheets_uploaded = true;
    app.screen = tln::Screen::servers;
    app.window.width = 1600;
    app.window.height = 900;
    for (auto _ : state) {
        app.frame();
        benchmark::DoNotOptimize(app.frame_count);
    }
}
BENCHMARK(BM_FrameOfAnEmptyScreen);
