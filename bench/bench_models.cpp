// The model runtime and the map loader: one soldier's frame (legs and upper
// body posed from two motions on the two halves, world matrices, skin
// palette) on a 60-node rig, and loading the fixture's "missile" with every
// part.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "data/game_data.h"
#include "data/map.h"
#include "data/model.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "data/tests/fixtures/model_fixture.h"

namespace {

void BM_SoldierFrame(benchmark::State& state)
{
    const cv::Model rig = cvtest::make_soldier_rig(45);
    const cv::ModelAnimation legs = cvtest::make_full_motion(rig, "l_urf_01", 40);
    const cv::ModelAnimation upper = cvtest::make_full_motion(rig, "u_02_shoot", 20);
    std::vector<bool> upper_set, lower_set;
    // Declared outside the timed loop so that each soldier can reuse the capacity left by the one
    // before.
    std::vector<eng::Mat4> pose, world, palette;
    const int soldiers = static_cast<int>(state.range(0));
    float t = 0.0f;
    for (auto _ : state) {
        for (int s = 0; s < soldiers; ++s) {
            cv::split_upper_body(rig, upper_set, lower_set);
            // Has to come before the two motions: both write into this one pose, each handed its
            // own half's node set.
            cv::Model::bind_pose(rig, pose);
            cv::Model::pose(rig, legs, t, true, pose, &lower_set);
            cv::Model::pose(rig, upper, t * 1.3f, false, pose, &upper_set);
            cv::Model::world_matrices(rig, pose, world);
            cv::Model::skin_matrices(rig, world, palette);
            // The clock moves per soldier, not per iteration, so no two neighbours share a moment:
            // with 24 soldiers one iteration advances it by about 0.33.
            t += 0.0137f;
        }
        benchmark::DoNotOptimize(palette.data());
    }
    state.counters["nodes"] = static_cast<double>(rig.nodes.size());
    // The rate is soldiers * 1e-6 * iterations / seconds, and kInvert flips it into microseconds
    // per soldier: 24 soldiers in 48 us give 24e-6 / 48e-6 = 0.5, inverted 2.
    state.counters["us_per_soldier"] = benchmark::Counter(
        static_cast<double>(soldiers) * 1e-6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SoldierFrame)->Arg(1)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_LoadMissile(benchmark::State& state)
{
    // The process id keeps benchmark processes running side by side out of each other's folder.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("tln_bench_models_" + std::to_string(getpid())))
            .string();
    std::string error;
    if (!cvtest::write_corvane_fixture(folder, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    cv1::data::GameData data;
    data.set_root(folder);
    for (auto _ : state) {
        // The map dies at the end of each pass, so its destruction is timed along with the load.
        auto map = cv::load_map(data, "missile", 7, &error);
        if (!map) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(map);
    }
    std::error_code ec;
    // With the error code passed in, a failed removal is ignored instead of throwing.
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_LoadMissile)->Unit(benchmark::kMillisecond);

} // namespace
