// Encoding and decoding the match messages that make up the traffic of a
// match: a full snapshot (24 soldiers, sent every 0.05 s to every player)
// and a shotgun's Shoot with 16 claimed hits.
#include <benchmark/benchmark.h>

#include "game/proto/match.h"
#include "game/proto/match_world.h"

namespace {

using namespace tln::proto;

// Each field is fixed or comes from the loop index, so the encode and decode cases work on the
// same 24 soldiers in every run.
Snapshot full_snapshot()
{
    Snapshot s;
    s.tick = 1200;
    s.time_left = 95.5f;
    for (int i = 0; i < 24; ++i) {
        SoldierState soldier;
        soldier.id = i + 1;
        soldier.position = {float(i) * 100, 0.25f, float(i) * -50};
        soldier.velocity = {770, 0, 0};
        // Yaw climbs by 15 a soldier, from -180 at i = 0 to 165 at i = 23, so it stays below 180.
        soldier.yaw = float(i * 15 - 180);
        soldier.pitch = -10;
        soldier.state = soldier_alive | soldier_on_ground;
        soldier.health = 100;
        soldier.weapon = int16_t(i % 8);
        s.soldiers.push_back(soldier);
    }
    return s;
}

void BM_EncodeSnapshot(benchmark::State& state)
{
    const Snapshot s = full_snapshot();
    for (auto _ : state) benchmark::DoNotOptimize(encode_snapshot(s));
}
BENCHMARK(BM_EncodeSnapshot);

void BM_DecodeSnapshot(benchmark::State& state)
{
    const Bytes m = encode_snapshot(full_snapshot());
    Snapshot out;
    // The message is encoded once above, and out outlives the passes, so neither the encoding nor
    // building out is timed.
    for (auto _ : state) benchmark::DoNotOptimize(decode_snapshot(m, out));
    state.SetBytesProcessed(int64_t(state.iterations() * m.size()));
}
BENCHMARK(BM_DecodeSnapshot);

void BM_DecodeShootWithSixteenHits(benchmark::State& state)
{
    Shoot s;
    s.weapon = 40;
    s.origin = {0, 164, 0};
    s.direction = {0, 0, 1};
    s.end = {0, 164, 900};
    // The first field runs from 1 to 16, so no two hits share it; all land on one point, 20 short
    // of the shot's end along the last axis.
    for (int i = 0; i < 16; ++i) s.hits.push_back({i + 1, 2, {0, 120, 880}, 0});
    const Bytes m = encode_shoot(s);
    Shoot out;
    for (auto _ : state) benchmark::DoNotOptimize(decode_shoot(m, out));
}
BENCHMARK(BM_DecodeShootWithSixteenHits);

} // namespace
