// One frame of the match world, in microseconds of CPU.
//
// The local soldier's worst frame: a 0.2 s frame hitch runs the most fixed
// movement steps a frame may (eight), then the weapon step, while he runs,
// turns, jumps and crouches through a furnished room (steps, ramps, a
// ladder, walls) with the automatic rifle's trigger held: the whole of the
// prediction's cost, since the server takes the Input's position and
// nothing is replayed.
#include <benchmark/benchmark.h>

#include <memory>

#include "client/app.h"
#include "client/world/world.h"
#include "eng/log.h"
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

} // namespace
