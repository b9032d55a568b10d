// CPU time of one frame of the application on an empty screen: the frame's
// own bookkeeping (timing, picture size, session and sound steps, the
// overlay order) with no window, device or GUI behind it.
#include <benchmark/benchmark.h>

#include <string>

#include "client/app.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"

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

// The loading thread's whole run over the test fixture's data folder: what
// the boot screen waits for (the program itself logs "Loading: ready %.0f ms
// after start").
static void BM_LoadingThreadOnTheFixture(benchmark::State& state)
{
    engtest::TempFolder tmp("bench-app");
    const std::string& folder = tmp.path;
    if (folder.empty() || !cvtest::write_corvane_fixture(folder)) {
        state.SkipWithError("fixture not written");
        return;
    }
    eng::set_log_sink([](int, const std::string&) {});
    for (auto _ : state) {
        tln::App app;
        app.data.set_root(folder);
        app.sound_bank.data = &app.data;
        app.load_data();
        benchmark::DoNotOptimize(app.map_names.size());
    }
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_LoadingThreadOnTheFixture)->Unit(benchmark::kMillisecond);
