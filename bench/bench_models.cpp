// The model runtime and the map loader: one soldier's frame (legs and upper
// body posed from two motions on the two halves, world matrices, skin
// palette) on a 60-node rig, and loading the fixture's "missile" with every
// part.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "data/game_data.h"
#include "data/map.h"
#include "data/model.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "data/tests/fixtures/model_fixture.h"

namespace {

// Every node animated, ten keys a track.
cv::ModelAnimation full_motion(const cv::Model& rig, const char* name, float degrees)
{
    std::vector<std::string> nodes;
    for (const cv::ModelNode& n : rig.nodes)
        nodes.push_back(n.name);
    cv::ModelAnimation clip = cvtest::make_turn_motion(name, 1.0f, nodes, degrees);
    for (cv::MotionTrack& t : clip.tracks) {
        std::vector<cv::TrackKey> keys;
        for (int k = 0; k < 10; ++k) {
            cv::TrackKey key = t.keys[0];
            key.time = k / 9.0f;
            const float half = degrees * 3.14159265f / 360.0f * key.time;
            key.rotation[1] = std::sin(half);
            key.rotation[3] = std::cos(half);
            key.translation = {1.0f * k, 0, 0};
            keys.push_back(key);
        }
        t.keys = keys;
        t.node = cv::Model::node_index(rig, t.node_name.data(), t.node_name.size());
    }
    return clip;
}

void BM_SoldierFrame(benchmark::State& state)
{
    const cv::Model rig = cvtest::make_soldier_rig(45);
    const cv::ModelAnimation legs = full_motion(rig, "l_urf_01", 40);
    const cv::ModelAnimation upper = full_motion(rig, "u_02_shoot", 20);
    std::vector<bool> upper_set, lower_set;
    std::vector<eng::Mat4> pose, world, palette;
    const int soldiers = static_cast<int>(state.range(0));
    float t = 0.0f;
    for (auto _ : state) {
        for (int s = 0; s < soldiers; ++s) {
            cv::split_upper_body(rig, upper_set, lower_set);
            cv::Model::bind_pose(rig, pose);
            cv::Model::pose(rig, legs, t, true, pose, &lower_set);
            cv::Model::pose(rig, upper, t * 1.3f, false, pose, &upper_set);
            cv::Model::world_matrices(rig, pose, world);
            cv::Model::skin_matrices(rig, world, palette);
            t += 0.0137f;
        }
        benchmark::DoNotOptimize(palette.data());
    }
    state.counters["nodes"] = static_cast<double>(rig.nodes.size());
    state.counters["us_per_soldier"] = benchmark::Counter(
        static_cast<double>(soldiers) * 1e-6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SoldierFrame)->Arg(1)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_LoadMissile(benchmark::State& state)
{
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
        auto map = cv::load_map(data, "missile", 7, &error);
        if (!map) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(map);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_LoadMissile)->Unit(benchmark::kMillisecond);

} // namespace
