// Loading recordings built to expand: files of at most 1 MB whose
// compressed blocks hold tiny entries, as a hostile server or a file left in
// the replays folder may. Each case gives the time of a load, whether it
// loaded or was refused, and the most heap it held at once ("peak_heap_mb",
// from this program's own counting operator new).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "eng/files.h"
#include "game/rules/recording.h"

namespace {

using namespace tln;
using Bytes = std::vector<uint8_t>;

// Heap bytes live and their peak, counted by this program's own operator
// new, so a load's peak is read without the allocator's caching.
std::atomic<size_t> heap_live{0};
std::atomic<size_t> heap_peak{0};

// Files of at most 1 MB built to expand: blocks of entries of one size,
// compressed at zlib's best, as many as the case claims. Arg 0: the entries'
// message length; arg 1: the MiB of blocks; arg 2: 1 to load as the
// application does (frames), 0 as per-entry vectors. The counters: the file's
// size, whether it loaded, and the most heap the load held at once.
void BM_LoadExpandingFile(benchmark::State& state)
{
    const size_t length = size_t(state.range(0));
    const size_t claimed = size_t(state.range(1)) << 20;
    const bool as_frames = state.range(2) != 0;
    Bytes block;
    const size_t block_raw = size_t(8) << 20;
    while (block.size() + 8 + length <= block_raw) {
        for (int i = 0; i < 4; ++i)
            block.push_back(0);
        const uint32_t n = uint32_t(length);
        for (int i = 0; i < 4; ++i)
            block.push_back(uint8_t(n >> (8 * i)));
        block.insert(block.end(), length, 0x5A);
    }
    RecordingHeader head;
    head.setup = {'N'};
    const std::string path = "/tmp/tln-bench-budget-" + std::to_string(getpid()) + ".replay";
    RecordingWriter writer;
    if (!writer.open(path, head)) {
        state.SkipWithError("cannot write");
        return;
    }
    writer.close();
    Bytes file = *eng::fs::read_file(path);
    unlink(path.c_str());
    file.resize(file.size() - 8); // the end marker goes after the blocks
    uLongf packed_size = compressBound(uLong(block.size()));
    Bytes packed(packed_size);
    compress2(packed.data(), &packed_size, block.data(), uLong(block.size()), 9);
    packed.resize(packed_size);
    for (size_t total = 0; total + block.size() <= claimed; total += block.size()) {
        const uint32_t raw = uint32_t(block.size()), stored = uint32_t(packed.size());
        for (int i = 0; i < 4; ++i)
            file.push_back(uint8_t(raw >> (8 * i)));
        for (int i = 0; i < 4; ++i)
            file.push_back(uint8_t(stored >> (8 * i)));
        file.insert(file.end(), packed.begin(), packed.end());
    }
    file.insert(file.end(), 8, 0);
    if (file.size() > 1000000) {
        state.SkipWithError("the file is over 1 MB");
        return;
    }
    size_t rise = 0;
    bool loaded = false;
    for (auto _ : state) {
        const size_t before = heap_live.load();
        heap_peak.store(before);
        RecordingHeader header;
        bool complete = false;
        if (as_frames) {
            RecordingFrames frames;
            loaded = RecordingReader::load(file.data(), file.size(), header, frames, complete);
        } else {
            std::vector<RecordingEntry> entries;
            loaded = RecordingReader::load(file.data(), file.size(), header, entries, complete);
        }
        rise = std::max(rise, heap_peak.load() - before);
    }
    state.counters["file_kb"] = double(file.size()) / 1024.0;
    state.counters["loaded"] = loaded ? 1 : 0;
    state.counters["peak_heap_mb"] = double(rise) / 1e6;
}
BENCHMARK(BM_LoadExpandingFile)
    ->Args({0, 512, 1})   // 512 MiB claimed: refused before any inflating
    ->Args({0, 32, 1})    // empty entries within the claim, outgrowing the index
    ->Args({1, 32, 1})
    ->Args({100, 24, 1})  // loads, near the budget
    ->Args({100, 24, 0})  // the same as per-entry vectors: refused
    ->Args({1000, 30, 1}) // loads
    ->Unit(benchmark::kMillisecond);

} // namespace

// [SECTION] The counting heap

namespace {

void* counted(size_t size)
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) std::abort();
    const size_t live = heap_live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t peak = heap_peak.load();
    while (live > peak && !heap_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void uncounted(void* p)
{
    if (!p) return;
    heap_live.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

} // namespace

void* operator new(size_t size) { return counted(size); }
void* operator new[](size_t size) { return counted(size); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, size_t) noexcept { uncounted(p); }
void operator delete[](void* p, size_t) noexcept { uncounted(p); }
