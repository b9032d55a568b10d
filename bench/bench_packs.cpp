// Reading a 50 MiB pack with its digests checked, beside SHA-256 alone and a
// cold read of the same file from disk: the reader should hash at disk speed
// and add little on top of the hashing.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "eng/crypto.h"
#include "eng/files.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/contents.h"
#include "game/pack/pack_file.h"

namespace {

using namespace tln::pack;

// A pack of `count` files filling 50 MiB, the size limit.
const std::vector<uint8_t>& big_pack(size_t count)
{
    static std::vector<uint8_t> packs[2];
    std::vector<uint8_t>& out = packs[count == 1 ? 0 : 1];
    if (!out.empty()) return out;
    Pack pack;
    pack.id = "bench";
    const size_t table = count * (47 + 24) + 64;
    const size_t each = (max_pack_size - table) / count;
    std::vector<std::vector<uint8_t>> blobs;
    for (size_t i = 0; i < count; ++i) {
        PackFile f;
        f.library = uint8_t(Library::area);
        f.key = "x/bench/f" + std::to_string(i) + ".db";
        pack.files.push_back(f);
        std::vector<uint8_t> blob(each);
        for (size_t j = 0; j < each; j += 64)
            blob[j] = uint8_t(i + j);
        blobs.push_back(std::move(blob));
    }
    out = write_pack(pack, blobs);
    return out;
}

void BM_ReadPackVerify(benchmark::State& state)
{
    const std::vector<uint8_t>& image = big_pack(size_t(state.range(0)));
    for (auto _ : state) {
        Pack pack;
        std::string error;
        if (!read_pack(image.data(), image.size(), pack, &error, true))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(pack.files.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_ReadPackVerify)->Arg(4096)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadPackNoVerifyThenContents(benchmark::State& state)
{
    const std::vector<uint8_t>& image = big_pack(4096);
    for (auto _ : state) {
        Pack pack;
        read_pack(image.data(), image.size(), pack, nullptr, false);
        benchmark::DoNotOptimize(check_contents(pack, image.data(), image.size(), nullptr, 4096));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_ReadPackNoVerifyThenContents)->Unit(benchmark::kMillisecond);

void BM_Sha256Alone(benchmark::State& state)
{
    const std::vector<uint8_t>& image = big_pack(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(eng::crypto::sha256(image.data(), image.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_Sha256Alone)->Unit(benchmark::kMillisecond);

// The page cache is dropped for the file before every read, so each read
// comes from the disk (or whatever the temporary folder lives on).
void BM_ColdFileRead(benchmark::State& state)
{
    const std::vector<uint8_t>& image = big_pack(1);
    engtest::TempFolder temp("bench-packs");
    const std::string path = temp.path + "/big.tlnpack";
    if (!eng::fs::write_file_atomic(path, image.data(), image.size())) {
        state.SkipWithError("cannot write the pack file");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd >= 0) {
            fdatasync(fd);
            posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            close(fd);
        }
        state.ResumeTiming();
        auto bytes = eng::fs::read_file(path);
        if (!bytes) state.SkipWithError("cannot read the pack file");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_ColdFileRead)->Unit(benchmark::kMillisecond);

} // namespace
