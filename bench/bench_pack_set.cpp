// A pack set at its size limits.
//
// [SECTION] Lay-out: 50 MiB of packs written as archives, in one big file
// or in the most files one pack may hold, spread over the libraries. Each
// archive is copied once in memory and written atomically (with its fsync
// and the folder's), so the figure is near the disk's write speed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eng/tests/temp_folder.h"
#include "game/pack/contents.h"
#include "game/pack/pack_set_load.h"

namespace {

using namespace tln::pack;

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
