// A whole application on a private X server for the benchmarks: the
// fixture data, scratch configuration, cache and program folders, the
// stand-in central service with one user, and an application on them in
// test mode with a 1600 x 900 window.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "client/app.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"
#include "game/service/tickets.h"
#include "tests/quas_standin/standin.h"

namespace benchrig {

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
        setenv("XDG_DATA_HOME", (scratch.path + "/data-home").c_str(), 1);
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
    // A fresh application signed in as the rig's user, or none.
    std::unique_ptr<tln::App> signed_in()
    {
        std::unique_ptr<tln::App> made = ok ? app() : nullptr;
        if (!made) return nullptr;
        made->ui->typed_user = "viper";
        made->ui->typed_password = "secret";
        made->sign_in(false);
        if (!frames_until(*made, [](tln::App& a) { return a.session.signed_in; }, 10.0))
            return nullptr;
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

} // namespace benchrig
