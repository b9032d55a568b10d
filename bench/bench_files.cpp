// The cost of a durable atomic write: write_file_atomic of settings-sized,
// account-sized and recording-sized files into a scratch folder on the disk
// that holds the system's temporary folder.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "eng/files.h"

namespace {

void BM_WriteFileAtomic(benchmark::State& state) {
    std::error_code ec;
    std::string dir = (std::filesystem::temp_directory_path(ec) / "tln-bench-files-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::vector<uint8_t> data(size_t(state.range(0)), 0x5A);
    const std::string path = dir + "/settings.cfg";
    for (auto _ : state) {
        if (!eng::fs::write_file_atomic(path, data.data(), data.size())) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    std::filesystem::remove_all(dir, ec);
}

} // namespace

BENCHMARK(BM_WriteFileAtomic)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond)->UseRealTime();
