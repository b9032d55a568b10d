// The match world over the fixture data on Mesa's software renderer under a
// private Xvfb: a MatchLoad of six players to a ready world (the loader
// thread, then the upload frame by frame), in milliseconds of wall time.
// And one frame of soldier animation for 24 soldiers on the 60-node rig,
// every motion animating every node with ten keys a track: motion choice,
// both halves posed, leg and spine turns, world matrices and skin palettes.
// The soldiers run, strafe, crouch, fire and reload at once, so every branch
// of the choice is in the mix. Then the mode state: a full ModeState (96
// objectives, 24 players) applied to a world of 24 soldiers, and a frame of
// the top panel and the three undead panels for a Horror Mode 2 state.
#include <benchmark/benchmark.h>

#include <cmath>

#include <imgui.h>
#include <memory>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/world/world.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "data/tests/fixtures/model_fixture.h"
#include "eng/gui/gui_host.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"
#include "game/proto/match.h"
#include "game/proto/round_score.h"
#include "game/rules/weapons.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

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

// A Horror Mode 2 state at its fullest: 96 objectives and 24 players, 24
// soldiers in the world to apply roles to.
tln::proto::ModeState full_mode_state()
{
    tln::proto::ModeState m;
    m.flag = 1;
    m.humans = 12;
    m.undead = 12;
    for (int i = 0; i < 96; ++i) {
        tln::proto::ObjectState o;
        o.kind = uint8_t(i % 10);
        o.state = uint8_t(1 + i % 3);
        o.side = uint8_t(i % 2);
        o.number = uint8_t(i % 2);
        o.owner = 1 + i % 24;
        o.position = {float(i) * 50.0f, 0, 800.0f + float(i) * 10.0f};
        o.value_b = 0.5f;
        o.timer = 9.5f;
        m.objects.push_back(o);
    }
    for (int i = 0; i < 24; ++i) {
        tln::proto::RoleState r;
        r.id = 1 + i;
        r.role = uint8_t(i % 2 ? 3 : 0);
        r.horror_class = uint8_t(i % 2 ? 3 + i % 4 : 0);
        r.level = 2;
        r.marks = uint8_t(i % 3 == 0 ? 0x28 : 0x10);
        m.roles.push_back(r);
    }
    m.cooldowns = {0, 3.5f, 0, 0, 0};
    return m;
}

void add_soldiers(tln::GameWorld& world)
{
    for (uint32_t id = 1; id <= 24; ++id) {
        tln::GameWorld::Soldier& s = world.soldiers[id];
        s.id = id;
        s.name = "Soldier" + std::to_string(id);
        s.alive = true;
        s.team = uint8_t(id % 2);
        s.position = {float(id) * 40.0f, 0, 600.0f};
    }
}

void BM_ModeStateApplied(benchmark::State& state)
{
    tln::App app;
    tln::GameWorld world(app);
    world.settings.mode = 10;
    world.own_id = 1;
    add_soldiers(world);
    const tln::proto::ModeState m = full_mode_state();
    for (auto _ : state) {
        world.on_mode_state(m);
        benchmark::DoNotOptimize(world.objectives.data());
    }
    state.counters["objectives"] = double(world.objectives.size());
    state.counters["players"] = double(world.mode_players.size());
}
BENCHMARK(BM_ModeStateApplied)->Unit(benchmark::kMicrosecond);

// The three undead panels and the top panel into the GUI's draw lists, the
// frame begun and ended outside the timing; the world has no pictures, so
// every text fallback is drawn.
void BM_UndeadPanelsAndTopPanel(benchmark::State& state)
{
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.DisplaySize = {1600, 900};
    io.DeltaTime = 1.0f / 60.0f;
    io.Fonts->AddFontDefault();
    tln::ui::set_scale_mode(0);
    tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    eng::GuiHost no_fonts;
    tln::ui::set_fonts(no_fonts);
    {
        tln::App app;
        tln::GameWorld world(app);
        world.settings.mode = 10;
        world.own_id = 2;
        world.alive = true;
        add_soldiers(world);
        world.on_mode_state(full_mode_state());
        world.mode_players[1].flags |= 0x40;
        for (uint16_t& c : app.session.horror_items) c = 3;
        for (int i = 0; i < 4; ++i) world.push_event_line("Soldier3 was infected", 0xFF6C6CE2u);
        app.frame_time = 100.0;
        tln::Camera::update(world.camera, 16.0f / 9.0f);
        for (auto _ : state) {
            state.PauseTiming();
            ImGui::NewFrame();
            state.ResumeTiming();
            world.draw_objective_progress(app.frame_time);
            world.draw_horror_keys();
            world.draw_undead_skills();
            world.draw_undead_choice();
            state.PauseTiming();
            benchmark::DoNotOptimize(ImGui::GetBackgroundDrawList()->VtxBuffer.Size);
            ImGui::EndFrame();
            state.ResumeTiming();
        }
    }
    ImGui::DestroyContext();
}
BENCHMARK(BM_UndeadPanelsAndTopPanel)->Unit(benchmark::kMicrosecond);

} // namespace
