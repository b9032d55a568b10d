// One frame of the match world, in microseconds of CPU.
//
// The local soldier's worst frame: a 0.2 s frame hitch runs the most fixed
// movement steps a frame may (eight), then the weapon step, while he runs,
// turns, jumps and crouches through a furnished room (steps, ramps, a
// ladder, walls) with the automatic rifle's trigger held: the whole of the
// prediction's cost, since the server takes the Input's position and
// nothing is replayed.
//
// The others' frame: 16 soldiers on the map, a Snapshot of all of them
// arriving 20 times a second through the session's match queue, their
// buffers blended 0.1 s behind, and grenades flying and bouncing over a
// floor with walls, at 144 frames a second. The soldiers have no models
// here, so their animation is not in that figure.
//
// The match frame: the CPU time of the world's update and draw on Mesa's
// software renderer under a private Xvfb, the fixture's "missile" loaded
// to ready, 16 other soldiers posed, armed and firing, 64 tracers in
// flight and 50 map lamps for the coronas' sight tests. The time is the
// main thread's own CPU time over update and draw; the pipeline's begin and
// end (where the picture is finished and waited for) stay outside it.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <memory>
#include <vector>

#include "client/app.h"
#include "client/world/world.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"
#include "game/proto/match_world.h"
#include "game/rules/weapons.h"
#include "game/tests/room_fixture.h"

namespace {

void BM_LocalSoldierWorstFrame(benchmark::State& state)
{
    eng::set_log_sink([](int, const std::string&) {});
    auto app = std::make_unique<tln::App>();
    tln::GameWorld& w = *(app->world = std::make_unique<tln::GameWorld>(*app));
    w.collision = std::make_shared<eng::CollisionTree>(tln::test_rooms::furnished_room());
    w.own_id = 1;
    w.alive = true;
    w.move.pos = tln::ground_below(w.tuning, *w.collision, {0, 50, 0});
    w.move.on_ground = 1;
    w.move_prev = w.move;
    for (uint32_t id = 0; id < 0x400; ++id)
        if (const tln::WeaponInfo* weapon = tln::weapon_by_id(uint16_t(id)))
            if (weapon->automatic && weapon->weapon_class == tln::class_rifle) {
                w.loadout[0] = weapon->id;
                w.magazine[0] = 1 << 30;
                break;
            }
    w.select_weapon(0);
    w.test_turn_rate = 95;
    app->frame_time = 100;
    uint32_t n = 0;
    uint32_t steps_before = w.step_counter;
    for (auto _ : state) {
        ++n;
        w.test_move_flags = uint8_t(tln::test_forward | tln::test_fire |
                                    ((n / 5) % 4 == 1 ? tln::move_jump : 0) |
                                    ((n / 7) % 3 == 2 ? tln::move_crouch : 0));
        w.test_side = (n / 11) % 2 ? 0.5f : -0.5f;
        app->frame_time += 0.2;
        w.update_local(0.2f);
        w.update_weapon(0.2f);
        benchmark::DoNotOptimize(w.move);
    }
    state.counters["steps_per_frame"] =
        double(w.step_counter - steps_before) / double(state.iterations());
    app->world.reset();
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_LocalSoldierWorstFrame)->Unit(benchmark::kMicrosecond);

constexpr int soldier_count = 16;
constexpr double frame_time = 1.0 / 144.0;
constexpr double snapshot_period = 1.0 / 20.0;

std::shared_ptr<eng::CollisionTree> arena()
{
    auto tree = std::make_shared<eng::CollisionTree>();
    std::vector<eng::Vec3> v;
    std::vector<uint32_t> idx;
    auto quad = [&](eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d) {
        const uint32_t base = uint32_t(v.size());
        v.insert(v.end(), {a, b, c, d});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    // A floor of 20 x 20 tiles and four walls.
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            const float x = -2000.0f + float(i) * 200.0f, z = -2000.0f + float(j) * 200.0f;
            quad({x, 0, z}, {x, 0, z + 200}, {x + 200, 0, z + 200}, {x + 200, 0, z});
        }
    quad({-2000, 0, -2000}, {2000, 0, -2000}, {2000, 600, -2000}, {-2000, 600, -2000});
    quad({-2000, 0, 2000}, {2000, 0, 2000}, {2000, 600, 2000}, {-2000, 600, 2000});
    quad({-2000, 0, -2000}, {-2000, 0, 2000}, {-2000, 600, 2000}, {-2000, 600, -2000});
    quad({2000, 0, -2000}, {2000, 0, 2000}, {2000, 600, 2000}, {2000, 600, -2000});
    tree->build(v, idx, {});
    return tree;
}

const tln::WeaponInfo* blast_grenade()
{
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.grenade == tln::grenade_blast && w.damage > 0) return &w;
    return nullptr;
}

void BM_SixteenSoldiersFrame(benchmark::State& state)
{
    tln::App app;
    tln::GameWorld world(app);
    world.is_ready = true;
    world.own_id = 1;
    world.alive = true;
    world.watch_only = true; // no link: the claims are built, not sent
    world.collision = arena();
    const tln::WeaponInfo* grenade = blast_grenade();
    app.frame_time = 100.0;

    double next_snapshot = app.frame_time;
    double server_time = 0;
    uint64_t snapshot_bytes = 0;
    uint32_t thrown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app.frame_time += frame_time;
        while (app.frame_time >= next_snapshot) {
            tln::proto::Snapshot s;
            s.time_left = 300;
            for (int i = 0; i < soldier_count; ++i) {
                const float a = float(server_time) * 0.8f + float(i);
                tln::proto::SoldierState r;
                r.id = 2 + i;
                r.position = {std::sin(a) * 1500.0f, 0, std::cos(a) * 1500.0f};
                r.velocity = {std::cos(a) * 400.0f, 0, -std::sin(a) * 400.0f};
                r.yaw = std::fmod(a * 57.29578f, 360.0f) - 180.0f;
                r.state = tln::proto::soldier_alive | tln::proto::soldier_on_ground;
                r.health = 100;
                r.weapon = -1;
                s.soldiers.push_back(r);
            }
            tln::proto::Bytes m = tln::proto::encode_snapshot(s);
            snapshot_bytes += m.size();
            app.session.match_queue.push_back(std::move(m));
            next_snapshot += snapshot_period;
            server_time += snapshot_period;
            // A grenade every 0.5 s from one of them, one in four the local one's.
            if (grenade && ++thrown % 10 == 0) {
                tln::GameWorld::ThrownGrenade g;
                g.position = {0, 150, 0};
                g.velocity = {float(thrown % 7) * 120.0f - 400.0f, 300, 500};
                g.fuse = grenade->fuse > 0 ? grenade->fuse : 2.0f;
                g.weapon = grenade->id;
                g.own = thrown % 40 == 0 ? 1 : 0;
                world.grenades.push_back(g);
            }
        }
        state.ResumeTiming();
        world.update(float(frame_time));
    }
    state.counters["snapshot_bytes_per_s"] = benchmark::Counter(
        double(snapshot_bytes) / (double(state.iterations()) * frame_time));
    state.counters["grenades_in_flight"] = double(world.grenades.size());
}
BENCHMARK(BM_SixteenSoldiersFrame)->Unit(benchmark::kMicrosecond);

double thread_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_MatchFrameUpdateAndDraw(benchmark::State& state)
{
    eng::set_log_sink([](int, const std::string&) {});
    engtest::XvfbDisplay xvfb{1280, 720};
    engtest::TempFolder folder{"bench-match-frame"};
    auto app = std::make_unique<tln::App>();
    auto skip = [&](const char* why) {
        state.SkipWithError(why);
        app.reset();
        eng::set_log_sink(nullptr);
    };
    if (!xvfb.ok() || folder.path.empty() || !cvtest::write_corvane_fixture(folder.path) ||
        !app->data.set_root(folder.path) ||
        !app->window.create(eng::WindowDesc{U"bench", 1280, 720, 0, true}))
        return skip("no display or fixture");
    eng::DeviceDesc desc;
    desc.vsync = false;
    desc.native_display = app->window.display;
    if (!app->device->init(reinterpret_cast<void*>(app->window.native_window), app->window.width,
                           app->window.height, desc) ||
        !app->frame_pipe.init(app->device))
        return skip("no device");
    // The content folder's corona picture is no part of the fixture: a white
    // one of the device's stands in.
    {
        eng::TextureDesc picture;
        picture.width = picture.height = 4;
        const std::vector<uint8_t> white(4 * 4 * 4, 255);
        const eng::SubresourceData level{white.data(), 16};
        app->frame_pipe.corona_picture = app->device->create_texture(picture, &level, 1);
    }
    app->picture_width = app->window.width;
    app->picture_height = app->window.height;
    app->settings.fidelity = true;
    app->settings.fidelity_style.coronas = true;
    app->settings.keys[size_t(tln::action::blood)] = 0;

    constexpr uint16_t rifle = 10; // m4a1
    tln::proto::MatchSetup setup;
    setup.seed = 4242;
    setup.you = 1;
    setup.room.map = "missile";
    setup.room.mode = 0;
    for (int32_t id = 1; id <= soldier_count + 1; ++id) {
        tln::proto::MatchPlayer p;
        p.id = id;
        p.name = "Soldier" + std::to_string(id);
        p.team = uint8_t(id % 2);
        p.force = id % 2 ? 0 : 11;
        p.loadout.weapons = {rifle, 39, 54, 51, tln::no_weapon, tln::no_weapon};
        setup.players.push_back(p);
    }
    tln::GameWorld& w = *(app->world = std::make_unique<tln::GameWorld>(*app));
    w.start_loading(setup, false);
    const double end = eng::now() + 60;
    while (!w.ready() && !w.load_failed.load() && eng::now() < end) w.update(0.016f);
    if (!w.ready()) return skip("the world did not become ready");

    app->frame_time = 100.0;
    w.alive = true;
    w.move.pos = {-300, 0, 0};
    w.move.on_ground = 1;
    w.move_prev = w.move;
    w.yaw = 90;
    w.select_weapon(0);
    int i = 0;
    for (auto& [id, s] : w.soldiers) {
        if (id == w.own_id) continue;
        s.alive = true;
        s.weapon = rifle;
        const float a = float(i++) * 0.39f;
        s.position = {std::cos(a) * 400.0f, 0, std::sin(a) * 400.0f};
        s.yaw = float(i * 23 % 360) - 180.0f;
        s.flags = tln::proto::soldier_alive | tln::proto::soldier_on_ground;
    }
    for (int l = 0; l < 50; ++l) {
        cv::MapLamp lamp;
        const float a = float(l) * 0.1257f;
        lamp.position = {std::cos(a) * 900.0f, 280.0f, std::sin(a) * 900.0f};
        lamp.size1 = 60;
        lamp.size2 = 200;
        lamp.color = 0xFFC080;
        w.map->lamps.push_back(lamp);
    }

    const float black[4] = {0, 0, 0, 1};
    const float clear[4] = {0.02f, 0.02f, 0.018f, 1.0f};
    tln::FrameDescription d;
    d.picture_width = app->picture_width;
    d.picture_height = app->picture_height;
    d.area_width = float(app->picture_width);
    d.area_height = float(app->picture_height);
    d.fidelity = true;
    uint32_t n = 0;
    for (auto _ : state) {
        ++n;
        app->frame_time += frame_time;
        const double now = app->frame_time;
        // 64 tracers of every age in flight; a third of the soldiers firing.
        w.tracers.clear();
        for (int t = 0; t < 64; ++t)
            w.tracers.push_back({{0, 150, float(t) * 10.0f}, {2500, 150, float(t) * 10.0f},
                                 now - 0.001 * double((t + n) % 40), 0, uint32_t(2 + t % soldier_count)});
        int k = 0;
        for (auto& [id, s] : w.soldiers)
            if (id != w.own_id && (k++ + n) % 3 == 0) s.last_shot_at = now;
        app->device->begin_frame(black);
        app->frame_pipe.begin(d, clear);
        const double start = thread_cpu_seconds();
        w.update(float(frame_time));
        w.draw();
        state.SetIterationTime(thread_cpu_seconds() - start);
        app->frame_pipe.end();
        app->device->present();
    }
    state.counters["coronas"] = double(w.corona_counts[2]);
    state.counters["lamps_near"] = double(w.corona_counts[0]);
    state.counters["soldiers_drawn"] = double(w.soldiers.size() - 1);
    app.reset(); // its window goes before the display
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_MatchFrameUpdateAndDraw)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
