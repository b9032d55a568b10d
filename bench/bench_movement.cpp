// Movement steps per second for one soldier in a room mesh: what one step
// of the shared movement rules costs bounds how many bots a server tick can
// move. The soldier runs, turns, jumps and crouches through a furnished room
// (steps, ramps, a ladder, walls), and in a second case through the same
// room set among 20,000 triangles of clutter well away from him, so the
// tree is deep as a real map's is.
#include <benchmark/benchmark.h>

#include <random>

#include "game/rules/movement.h"
#include "game/tests/room_fixture.h"

namespace {

using tln::test_rooms::RoomBuilder;

void run_soldier(benchmark::State& state, const eng::CollisionTree& tree)
{
    const tln::MoveTuning tuning{};
    tln::MoveState s;
    s.pos = tln::ground_below(tuning, tree, {0, 0, 0});
    s.on_ground = 1;
    tln::MoveInput in;
    in.move[0] = 1;
    uint32_t n = 0;
    for (auto _ : state) {
        ++n;
        in.yaw = float((n * 7) % 360) - 180.0f;
        in.buttons = uint16_t(((n / 50) % 4 == 1 ? tln::move_jump : 0) |
                              ((n / 80) % 3 == 2 ? tln::move_crouch : 0));
        benchmark::DoNotOptimize(tln::Movement::step(s, in, tuning, tree, 1.0f / 64.0f, 1.0f));
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_MovementStepFurnishedRoom(benchmark::State& state)
{
    static const eng::CollisionTree tree = tln::test_rooms::furnished_room();
    run_soldier(state, tree);
}
BENCHMARK(BM_MovementStepFurnishedRoom);

void BM_MovementStepRoomInClutter(benchmark::State& state)
{
    static const eng::CollisionTree tree = [] {
        RoomBuilder b;
        tln::test_rooms::closed_room(b);
        b.box({200, 0, -300}, {400, 30, -100});
        b.ramp(-600, -300, 0, 173, -300, -100);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-20000, 20000), off(-60, 60);
        for (int i = 0; i < 20000; ++i) {
            eng::Vec3 c{pos(rng), pos(rng) * 0.1f, pos(rng)};
            if (std::abs(c.x) < 2000 && std::abs(c.z) < 2000) c.x += 4000;
            b.triangle(c, {c.x + off(rng), c.y + off(rng), c.z + off(rng)},
                       {c.x + off(rng), c.y + off(rng), c.z + off(rng)}, {0, 1, 0});
        }
        return b.build();
    }();
    run_soldier(state, tree);
}
BENCHMARK(BM_MovementStepRoomInClutter);

} // namespace
