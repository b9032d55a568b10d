// The Corvane data library: opening the nine libraries of the fixture data
// folder, reading small archive entries from one and from eight threads,
// and parsing window-description documents.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "data/document.h"
#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"

namespace {

namespace stdfs = std::filesystem;

// Times opening libraries, reading entries and parsing text through GameData. Two scratch folders
// are written on first use and reused for the rest of the process. The opening benchmarks build a
// new GameData in each iteration, while the reading and parsing ones share a single instance
// rooted at the big folder, whose small entries are reached through library 5. Setup such as
// writing fixtures and listing entries stays ahead of the timed loops.
constexpr int small_entries = 10000;

// Only builds the path and creates nothing. The process id keeps two runs apart, and the same tag
// gives the same path throughout a run, which lets remove_scratch rebuild the names instead of
// storing them.
std::string scratch(const char* tag)
{
    return (stdfs::temp_directory_path() /
            ("tln-bench-" + std::string(tag) + "-" + std::to_string(getpid())))
        .string();
}

void remove_scratch();

// The fixture folder as the tests see it.
const std::string& folder()
{
    // A function-local static runs its initialiser once, even if several threads arrive together,
    // so the fixture is written a single time.
    static const std::string path = [] {
        std::string p = scratch("fixture");
        cvtest::write_corvane_fixture(p);
        std::atexit(remove_scratch);
        return p;
    }();
    return path;
}

// The fixture folder plus an effect archive of 10,000 entries of 64 bytes.
const std::string& big_folder()
{
    static const std::string path = [] {
        std::string p = scratch("big");
        cvtest::write_corvane_fixture(p);
        std::vector<cvtest::FixtureFile> files;
        for (int i = 0; i < small_entries; ++i) {
            char name[64];
            // Spreads the entries over 100 folders of 100. Entry 1234 becomes
            // small\034\entry01234.bin, filled with 64 copies of 'm', since 1234 % 26 is 12.
            std::snprintf(name, sizeof name, "small\\%03d\\entry%05d.bin", i % 100, i);
            files.push_back({name, std::string(64, static_cast<char>('a' + i % 26))});
        }
        cvtest::write_plain_archive(p + "/effect/small.cvf", files);
        return p;
    }();
    return path;
}

void remove_scratch()
{
    // The error_code overload keeps a folder that was never made, or can't be removed, from
    // throwing during exit.
    std::error_code ec;
    stdfs::remove_all(scratch("fixture"), ec);
    stdfs::remove_all(scratch("big"), ec);
}

void BM_OpenNineLibraries(benchmark::State& state)
{
    const std::string& root = folder();
    for (auto _ : state) {
        // A fresh object each time, so no library opened earlier is reused; its destruction is
        // timed as well.
        cv1::data::GameData data;
        data.set_root(root);
        for (int id = 0; id < cv1::data::library_count; ++id)
            benchmark::DoNotOptimize(data.library(id));
    }
}
BENCHMARK(BM_OpenNineLibraries)->Unit(benchmark::kMillisecond);

// The instance is deliberately left undeleted, so no destructor runs at exit while something might
// still use it. Asking for library 5 during initialisation keeps the cost of the first request out
// of the read loops.
cv1::data::GameData& shared_data()
{
    static cv1::data::GameData* data = [] {
        auto* d = new cv1::data::GameData;
        d->set_root(big_folder());
        d->library(5);
        return d;
    }();
    return *data;
}

void BM_ReadSmallEntries(benchmark::State& state)
{
    cv1::data::GameData& data = shared_data();
    auto entries = data.list(5, "small/", "");
    size_t bytes = 0;
    for (auto _ : state) {
        // Each thread reads the whole list, so eight threads do eight times the reads of one
        // rather than sharing them out.
        for (const auto& e : entries) {
            auto got = data.read(5, e.id);
            // A failed read adds no bytes but still counts as an item in the rate below.
            bytes += got ? got->size() : 0;
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(entries.size()));
}
// Wall time is needed to compare the two thread counts: items are summed over the threads, so the
// rate shows how reading scales.
BENCHMARK(BM_ReadSmallEntries)
    ->Unit(benchmark::kMillisecond)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();

// The same through a library handle held by the caller, as loaders do.
void BM_ReadSmallEntriesFromAHandle(benchmark::State& state)
{
    // Fetched once before the loop, so the gap to BM_ReadSmallEntries is the cost of going through
    // GameData on each read.
    auto library = shared_data().library(5);
    auto entries = library->list("small/", "");
    size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& e : entries) {
            auto got = library->read(e.id);
            bytes += got ? got->size() : 0;
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(entries.size()));
}
BENCHMARK(BM_ReadSmallEntriesFromAHandle)
    ->Unit(benchmark::kMillisecond)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();

void BM_OpenTenThousandEntryArchive(benchmark::State& state)
{
    // Fetched first so that writing the 10,000 entries is not timed.
    const std::string& root = big_folder();
    for (auto _ : state) {
        cv1::data::GameData data;
        data.set_root(root);
        benchmark::DoNotOptimize(data.library(5));
    }
}
BENCHMARK(BM_OpenTenThousandEntryArchive)->Unit(benchmark::kMillisecond);

void BM_ParseDocuments(benchmark::State& state)
{
    auto bytes = shared_data().read_named(3, "PageServer.txt");
    // Copied into a string up front; the loop then parses the same text again without reading the
    // archive.
    std::string text(bytes->begin(), bytes->end());
    for (auto _ : state)
        benchmark::DoNotOptimize(cv1::data::TextDocument::parse(text));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseDocuments);

} // namespace
