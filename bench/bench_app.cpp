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

// [SECTION] A whole application on a private X server

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include <imgui.h>
#include <imgui_internal.h>

#include "eng/files.h"
#include "eng/platform.h"
#include "eng/tests/xvfb_display.h"
#include "game/service/tickets.h"
#include "tests/quas_standin/standin.h"

namespace {

// The fixture data, scratch configuration, cache and program folders, the
// stand-in central service with one user, and an application on them in
// test mode with a 1600 x 900 window.
struct LiveRig {
    engtest::TempFolder scratch{"bench-app-live"};
    std::unique_ptr<engtest::XvfbDisplay> x;
    tlntest::QuasStandin standin;
    tln::LaunchOptions options;
    bool ok = false;

    LiveRig()
    {
        x = std::make_unique<engtest::XvfbDisplay>(1920, 1080);
        if (!x->ok() || scratch.path.empty()) return;
        setenv("XDG_CONFIG_HOME", (scratch.path + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (scratch.path + "/cache").c_str(), 1);
        std::filesystem::create_directories(scratch.path + "/program");
        eng::fs::set_exe_dir(scratch.path + "/program");
        if (!cvtest::write_corvane_fixture(scratch.path + "/data") || !standin.start()) return;
        standin.add_user("viper", "secret", "token-viper",
                         tlntest::StandinAccount{2001, "Viper", 0, 0, 0, 1, 0});
        options.data_folder = scratch.path + "/data";
        options.quas = standin.base();
        options.shot = scratch.path + "/never.png";
        options.window_width = 1600;
        options.window_height = 900;
        ok = true;
    }
    ~LiveRig() { tln::forget_ticket_keys(); }

    std::unique_ptr<tln::App> app()
    {
        auto made = std::make_unique<tln::App>();
        if (!made->init(options)) return nullptr;
        made->settings.max_fps = 0;
        return made;
    }
    // An application, or none with the benchmark marked as skipped.
    std::unique_ptr<tln::App> started(benchmark::State& state)
    {
        std::unique_ptr<tln::App> made = ok ? app() : nullptr;
        if (!made) state.SkipWithError("no application");
        return made;
    }
    static bool frames_until(tln::App& app, bool (*done)(tln::App&), double seconds)
    {
        const double end = eng::now() + seconds;
        while (eng::now() < end) {
            app.frame();
            if (done(app)) return true;
        }
        return false;
    }
};

} // namespace

// From the click on This PC to joined: the central service's identity, the
// server's start and the join over UDP, one fresh application each time.
static void BM_JoiningThisPcToJoined(benchmark::State& state)
{
    eng::set_log_sink([](int, const std::string&) {});
    LiveRig rig;
    if (!rig.ok) {
        state.SkipWithError("no display, data or stand-in");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<tln::App> app = rig.app();
        bool ready = app != nullptr;
        if (ready) {
            app->ui->typed_user = "viper";
            app->ui->typed_password = "secret";
            app->sign_in(false);
            ready = LiveRig::frames_until(*app, [](tln::App& a) { return a.session.signed_in; },
                                          10.0);
        }
        if (!ready) {
            state.SkipWithError("not signed in");
            break;
        }
        state.ResumeTiming();
        app->join_server(app->server_list()[0], "");
        const bool joined = LiveRig::frames_until(
            *app, [](tln::App& a) { return a.session.state == tln::Session::joined; }, 20.0);
        state.PauseTiming();
        if (!joined) {
            state.SkipWithError("not joined");
            break;
        }
        app.reset();
        state.ResumeTiming();
    }
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_JoiningThisPcToJoined)->Unit(benchmark::kMillisecond)->Iterations(5);

// One frame's pad handling with the stick moving the cursor to and fro.
static void BM_UpdateInputMovingTheCursor(benchmark::State& state)
{
    eng::set_log_sink([](int, const std::string&) {});
    LiveRig rig;
    std::unique_ptr<tln::App> app = rig.started(state);
    if (!app) return;
    app->frame();
    eng::input::PadState pad;
    app->dt = 1.0f / 60.0f;
    uint64_t n = 0;
    for (auto _ : state) {
        pad.left_x = (n & 1) ? -0.7f : 0.7f;
        pad.left_y = 0.3f;
        app->set_pad_test_state(&pad);
        app->update_input();
        benchmark::DoNotOptimize(app->pad_cursor_x);
        // The GUI takes its queued events at each new frame.
        if ((++n & 1023) == 0) {
            state.PauseTiming();
            ImGui::GetCurrentContext()->InputEventsQueue.resize(0);
            state.ResumeTiming();
        }
    }
    app->set_pad_test_state(nullptr);
    app.reset();
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_UpdateInputMovingTheCursor)->Unit(benchmark::kMicrosecond);

// The back buffer of a 1600 x 900 window read, encoded and written.
static void BM_SaveScreenshot1600x900(benchmark::State& state)
{
    eng::set_log_sink([](int, const std::string&) {});
    LiveRig rig;
    std::unique_ptr<tln::App> app = rig.started(state);
    if (!app) return;
    for (int i = 0; i < 500 && !app->loaded.load(); ++i)
        eng::sleep_for(0.01);
    for (int i = 0; i < 3; ++i)
        app->frame();
    const std::string path = rig.scratch.path + "/shots/bench.png";
    for (auto _ : state) {
        if (!app->save_screenshot(path)) {
            state.SkipWithError("screenshot failed");
            break;
        }
    }
    app.reset();
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_SaveScreenshot1600x900)->Unit(benchmark::kMillisecond);
