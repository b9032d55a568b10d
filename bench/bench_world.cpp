// The match world over the fixture data on Mesa's software renderer under a
// private Xvfb: a MatchLoad of six players to a ready world (the loader
// thread, then the upload frame by frame), in milliseconds of wall time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "client/app.h"
#include "client/world/world.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"

namespace {

struct WorldScene {
    engtest::XvfbDisplay xvfb{640, 360};
    engtest::TempFolder folder{"bench-world"};
    std::unique_ptr<tln::App> app;
    bool ok = false;

    WorldScene()
    {
        eng::set_log_sink([](int, const std::string&) {});
        if (!xvfb.ok() || folder.path.empty() || !cvtest::write_corvane_fixture(folder.path))
            return;
        app = std::make_unique<tln::App>();
        if (!app->data.set_root(folder.path)) return;
        if (!app->window.create(eng::WindowDesc{U"bench", 320, 180, 0, true})) return;
        eng::DeviceDesc desc;
        desc.native_display = app->window.display;
        ok = app->device->init(reinterpret_cast<void*>(app->window.native_window),
                               app->window.width, app->window.height, desc);
    }
    ~WorldScene()
    {
        app.reset(); // its window goes before the display
        eng::set_log_sink(nullptr);
    }

    static tln::proto::MatchSetup fixture_match()
    {
        tln::proto::MatchSetup setup;
        setup.seed = 4242;
        setup.you = 1;
        for (int32_t id = 1; id <= 6; ++id) {
            tln::proto::MatchPlayer p;
            p.id = id;
            p.name = "Soldier" + std::to_string(id);
            p.team = uint8_t(id % 2);
            p.force = id % 2 ? 0 : 11; // artc and mulan
            p.loadout.weapons = {10, 39, 54, 51, tln::no_weapon, tln::no_weapon};
            setup.players.push_back(p);
        }
        return setup;
    }
};

void BM_MatchLoadToReady(benchmark::State& state)
{
    static WorldScene scene;
    if (!scene.ok) {
        state.SkipWithError("no display, fixture or device");
        return;
    }
    const tln::proto::MatchSetup setup = WorldScene::fixture_match();
    int frames = 0;
    for (auto _ : state) {
        const double start = eng::now();
        auto world = std::make_unique<tln::GameWorld>(*scene.app);
        world->start_loading(setup, true);
        frames = 0;
        // The frames of the upload; before it the update only polls the
        // loader's flag.
        while (!world->ready() && !world->load_failed.load()) {
            world->update(0.016f);
            if (world->upload_started) ++frames;
        }
        if (!world->ready()) {
            state.SkipWithError("the world did not become ready");
            return;
        }
        state.SetIterationTime(eng::now() - start);
        world.reset();
    }
    state.counters["upload_frames"] = frames;
}
BENCHMARK(BM_MatchLoadToReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
