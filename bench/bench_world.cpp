// The match world over the fixture data on Mesa's software renderer under a
// private Xvfb: a MatchLoad of six players to a ready world (the loader
// thread, then the upload frame by frame), in milliseconds of wall time.
// And one frame of soldier animation for 24 soldiers on the 60-node rig,
// every motion animating every node with ten keys a track: motion choice,
// both halves posed, leg and spine turns, world matrices and skin palettes.
// The soldiers run, strafe, crouch, fire and reload at once, so every branch
// of the choice is in the mix.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/world/world.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "data/tests/fixtures/model_fixture.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"
#include "game/proto/match.h"
#include "game/rules/weapons.h"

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


void BM_AnimateSoldiers(benchmark::State& state)
{
    tln::App app;
    tln::GameWorld world(app);
    const auto rig = std::make_shared<const cv::Model>(cvtest::make_soldier_rig(45));
    std::vector<std::string> names = {"l_us",     "l_ud",     "l_ds",    "l_uwf_01", "l_urf_01",
                                      "l_urb_01", "l_dwf_01", "l_uj_00", "l_uj_01"};
    for (const char* action : {"wait", "take", "shoot", "shoot_stop", "reload"})
        names.push_back(std::string("u_02_") + action);
    const std::string look = tln::GameWorld::look_key(1, {});
    float degrees = 10.0f;
    for (const std::string& name : names) {
        world.motions[name + "|" + look] =
            std::make_shared<const cv::ModelAnimation>(cvtest::make_full_motion(*rig, name, degrees));
        degrees += 3.0f;
    }

    // A rifle of the catalog for everyone.
    uint16_t rifle = tln::no_weapon;
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.weapon_class == 0) {
            rifle = w.id;
            break;
        }
    using namespace tln::proto;
    const uint16_t flags[] = {
        soldier_alive | soldier_on_ground,
        soldier_alive | soldier_on_ground | soldier_fired,
        soldier_alive | soldier_on_ground | soldier_crouched,
        soldier_alive | soldier_on_ground | soldier_reloading,
    };
    std::vector<tln::GameWorld::Soldier> soldiers(24);
    for (size_t i = 0; i < soldiers.size(); ++i) {
        tln::GameWorld::Soldier& s = soldiers[i];
        s.id = uint32_t(i + 1);
        s.model = rig;
        s.look_key = look;
        s.alive = true;
        s.flags = flags[i % 4];
        const float heading = float(i) * 47.0f * 0.017453292f;
        const float speed = 60.0f + 15.0f * float(i);
        s.velocity = {std::sin(heading) * speed, 0.0f, std::cos(heading) * speed};
        s.pitch = float(i) - 12.0f;
        s.weapon = rifle;
        s.mode_mark = i == 5;
    }
    app.frame_time = 100.0;
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        app.frame_time += dt;
        for (tln::GameWorld::Soldier& s : soldiers) {
            s.last_shot_at = (s.flags & soldier_fired) ? app.frame_time : s.last_shot_at;
            world.animate_soldier(s, dt);
        }
        benchmark::DoNotOptimize(soldiers.back().palette.data());
    }
    state.counters["nodes"] = double(rig->nodes.size());
    state.counters["soldiers"] = double(soldiers.size());
}
BENCHMARK(BM_AnimateSoldiers)->Unit(benchmark::kMicrosecond);

} // namespace
