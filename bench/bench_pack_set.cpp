// A pack set at its size limits.
//
// [SECTION] Manifest: written, dumped and turned into a registry for the
// most one pack may add (256 weapons, 64 characters, 512 parts, 64 maps,
// every key of each written out), as a server does at start and a client
// does again when it accepts the server's packs.
//
// [SECTION] Lay-out: 50 MiB of packs written as archives, in one big file
// or in the most files one pack may hold, spread over the libraries. Each
// archive is copied once in memory and written atomically (with its fsync
// and the folder's), so the figure is near the disk's write speed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eng/json.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/contents.h"
#include "game/pack/definitions.h"
#include "game/pack/manifest.h"
#include "game/pack/pack_set_load.h"

namespace {

using namespace tln::pack;

// [SECTION] Manifest

std::string full_definitions()
{
    std::string weapons, forces, parts, maps;
    for (size_t i = 0; i < max_pack_weapons; ++i) {
        const std::string n = std::to_string(i);
        weapons += std::string(i ? "," : "") + R"({"name":"gun)" + n + R"(","title":"Gun )" + n +
                   R"(","class":0,"pellets":1,"rpm":650,"magazine":30,"reserve":120,
"damage":31.5,"blast_radius":0,"grip":2,"move_speed":0.92,"price":25000,
"model":"x/bench/bhw/gun)" +
                   n +
                   R"(","like":"m4a1","head":4,"leg":0.75,"range":9000,
"falloff_start":3000,"falloff_min":0.7,"automatic":true,"reload":2.4,"draw":0.55,
"spread":{"stand":0.32,"crouch":0.2,"move":2.4,"move_rate":2.5,"per_shot":0.18,"max":3.3,
"recover":7,"run":1.5,"air":2,"walk":1},
"recoil":{"up":0.38,"up_max":5.5,"side":0.22,"recover":14,"side_max":2.5},
"carried":"m4a1","scope":{"zoom":0,"image":"","move":1.5},"grenade":0,"fuse":0,
"melee_range":0})";
    }
    for (size_t i = 0; i < max_pack_forces; ++i) {
        const std::string n = std::to_string(i);
        forces += std::string(i ? "," : "") + R"({"name":"hero)" + n + R"(","title":"Hero )" + n +
                  R"(","nation":"Nowhere","speed":1.0,"upper_defense":0.02,"lower_defense":0.01,
"avoid_headshot":0.01,"bones":40,"height":180,"width":60,
"clips":["l_us","l_ud","l_ds","l_urf_01","l_urb_01","l_uwf_01","l_dwf_01","l_uj_00","l_uj_01"],
"model":"x/bench/cv_c_hero)" +
                  n + R"(","art":"delta","price":9000})";
    }
    for (size_t i = 0; i < max_pack_parts; ++i) {
        const std::string n = std::to_string(i);
        parts += std::string(i ? "," : "") + R"({"name":"hat)" + n + R"(","title":"Hat )" + n +
                 R"(","info":"A hat for the bench","tab":"Head","force":"x:bench:hero)" +
                 std::to_string(i % max_pack_forces) +
                 R"(","slot":1,"speed":0.01,"price":500,"model":"hat)" + n +
                 R"(","picture":"x/bench/hat)" + n + R"(.dds"})";
    }
    for (size_t i = 0; i < max_pack_maps; ++i) {
        const std::string n = std::to_string(i);
        maps += std::string(i ? "," : "") + R"({"name":"yard)" + n + R"(","title":"Yard )" + n +
                R"(","folder":"x/bench/ground/cv_m_yard)" + n + R"(","night":false})";
    }
    return "{\"weapons\":[" + weapons + "],\"forces\":[" + forces + "],\"parts\":[" + parts +
           "],\"maps\":[" + maps + "]}";
}

const Pack& full_pack()
{
    static const Pack pack = [] {
        Pack p;
        p.id = "bench";
        p.version = 1;
        p.sha256 = std::string(64, 'a');
        p.definitions = full_definitions();
        return p;
    }();
    return pack;
}

const uint32_t pack_size = 50u << 20;

void BM_ManifestWrite(benchmark::State& state)
{
    const Pack& pack = full_pack();
    for (auto _ : state) {
        eng::json::Value manifest;
        manifest_to_json(manifest, {&pack, 1}, {&pack_size, 1});
        benchmark::DoNotOptimize(manifest.members.data());
    }
}
BENCHMARK(BM_ManifestWrite)->Unit(benchmark::kMillisecond);

void BM_ManifestDump(benchmark::State& state)
{
    const Pack& pack = full_pack();
    eng::json::Value manifest;
    manifest_to_json(manifest, {&pack, 1}, {&pack_size, 1});
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = manifest.dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ManifestDump)->Unit(benchmark::kMillisecond);

void BM_RegistryFromManifest(benchmark::State& state)
{
    const Pack& pack = full_pack();
    eng::json::Value manifest;
    manifest_to_json(manifest, {&pack, 1}, {&pack_size, 1});
    for (auto _ : state) {
        Registry registry;
        std::string error;
        if (!registry_from_manifest(manifest, registry, &error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(registry.weapons.data());
    }
}
BENCHMARK(BM_RegistryFromManifest)->Unit(benchmark::kMillisecond);

// The three in a row, as a server's pack set does them.
void BM_ManifestWrittenDumpedAndRegistry(benchmark::State& state)
{
    const Pack& pack = full_pack();
    for (auto _ : state) {
        eng::json::Value manifest;
        manifest_to_json(manifest, {&pack, 1}, {&pack_size, 1});
        const std::string text = manifest.dump();
        Registry registry;
        if (!registry_from_manifest(manifest, registry, nullptr)) state.SkipWithError("refused");
        benchmark::DoNotOptimize(text.data());
        benchmark::DoNotOptimize(registry.items.data());
    }
}
BENCHMARK(BM_ManifestWrittenDumpedAndRegistry)->Unit(benchmark::kMillisecond);

// [SECTION] Lay-out

// One pack of `count` files that comes to 50 MiB, the size limit of a set.
const Pack& big_set_pack(size_t count)
{
    static Pack packs[2];
    Pack& out = packs[count == 1 ? 0 : 1];
    if (!out.bytes.empty()) return out;
    Pack pack;
    pack.id = "bench";
    const size_t table = count * (47 + 40) + 64;
    const size_t each = (max_pack_size - table) / count;
    std::vector<std::vector<uint8_t>> blobs;
    for (size_t i = 0; i < count; ++i) {
        PackFile f;
        // area, weapon, force and sound files in turn, of kinds they hold
        static const Library libraries[] = {Library::area, Library::weapon, Library::force,
                                            Library::sound};
        static const char* const extensions[] = {".db", ".lma", ".fxm", ".wav"};
        f.library = uint8_t(libraries[i % 4]);
        f.key = "x/bench/f" + std::to_string(i) + extensions[i % 4];
        pack.files.push_back(f);
        std::vector<uint8_t> blob(count == 1 ? each : std::min<size_t>(each, max_sound_size));
        for (size_t j = 0; j < blob.size(); j += 64)
            blob[j] = uint8_t(i + j);
        blobs.push_back(std::move(blob));
    }
    std::string error;
    if (!parse(write_pack(pack, blobs), out, &error)) out = Pack{};
    return out;
}

void BM_LayOut50MiB(benchmark::State& state)
{
    const Pack& pack = big_set_pack(size_t(state.range(0)));
    if (pack.bytes.empty()) {
        state.SkipWithError("the pack could not be made");
        return;
    }
    const std::vector<Pack> packs = {pack};
    engtest::TempFolder scratch("bench-layout");
    const std::string folder = scratch.path + "/packs";
    std::string error;
    for (auto _ : state) {
        if (!lay_out(folder, packs, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pack.bytes.size()));
    state.counters["files"] = double(pack.files.size());
}
BENCHMARK(BM_LayOut50MiB)->Arg(1)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
