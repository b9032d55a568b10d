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
// software renderer under a private Xvfb, in the match of match_rig.h. The
// time is the main thread's own CPU time over update and draw, 200 warm
// frames after 30 untimed ones; the pipeline's begin and end (where the
// picture is finished and waited for) stay outside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/cpu_time.h"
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
#include "match_rig.h"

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

// The first frames compile the programs and fill the caches: they run
// untimed, so the figure is that of a warm frame.
constexpr int warm_up_frames = 30;

void BM_MatchFrameUpdateAndDraw(benchmark::State& state)
{
    benchrig::MatchRig rig;
    if (!rig.ready(state)) return;
    for (int i = 0; i < warm_up_frames; ++i) {
        rig.begin();
        rig.update_and_draw();
        rig.end();
    }
    for (auto _ : state) {
        rig.begin();
        const double start = cpu_seconds();
        rig.update_and_draw();
        state.SetIterationTime(cpu_seconds() - start);
        rig.end();
    }
    tln::GameWorld& w = *rig.app->world;
    state.counters["coronas"] = double(w.corona_counts[2]);
    state.counters["lamps_near"] = double(w.corona_counts[0]);
    state.counters["soldiers_drawn"] = double(w.soldiers.size() - 1);
}
BENCHMARK(BM_MatchFrameUpdateAndDraw)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

// The whole frame as a player waits for it, in wall time, at 1600 x 900:
// update and draw, the picture finished, copied and presented (the software
// renderer's threads finish it there). "cpu_ms" is the processor time of
// every thread of the process a frame.
void BM_MatchWholeFrame(benchmark::State& state)
{
    benchrig::MatchRig rig(1600, 900);
    if (!rig.ready(state)) return;
    for (int i = 0; i < warm_up_frames; ++i) {
        rig.begin();
        rig.update_and_draw();
        rig.end();
    }
    const double cpu_start = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        rig.begin();
        rig.update_and_draw();
        rig.end();
    }
    const double n = double(state.iterations());
    state.counters["cpu_ms"] = (cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_start) * 1000.0 / n;
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MatchWholeFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace
