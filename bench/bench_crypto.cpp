// Signing and verifying cost per call (the rates the service link can sustain)
// and hashing throughput for request bodies and pack files.
#include "eng/crypto.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace eng::crypto;

struct Keys {
    uint8_t seed[32];
    Ed25519PublicKey pk;
    std::vector<uint8_t> message;
    Keys() : message(256) {
        random_bytes(seed, sizeof seed);
        random_bytes(message.data(), message.size());
        pk = ed25519_public_key(seed);
    }
};

void BM_Ed25519PublicKey(benchmark::State& state) {
    Keys k;
    for (auto _ : state) benchmark::DoNotOptimize(ed25519_public_key(k.seed));
}
BENCHMARK(BM_Ed25519PublicKey);

void BM_Ed25519Sign(benchmark::State& state) {
    Keys k;
    for (auto _ : state)
        benchmark::DoNotOptimize(ed25519_sign(k.message.data(), k.message.size(), k.seed, k.pk.data()));
}
BENCHMARK(BM_Ed25519Sign);

void BM_Ed25519Verify(benchmark::State& state) {
    Keys k;
    Ed25519Signature sig = ed25519_sign(k.message.data(), k.message.size(), k.seed, k.pk.data());
    for (auto _ : state) {
        bool ok = ed25519_verify(k.message.data(), k.message.size(), sig.data(), k.pk.data());
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_Ed25519Verify);

void BM_Sha256(benchmark::State& state) {
    std::vector<uint8_t> data(size_t(state.range(0)));
    random_bytes(data.data(), data.size());
    for (auto _ : state) benchmark::DoNotOptimize(sha256(data.data(), data.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha256)->Arg(1 << 10)->Arg(1 << 20);

void BM_Sha512(benchmark::State& state) {
    std::vector<uint8_t> data(size_t(state.range(0)));
    random_bytes(data.data(), data.size());
    for (auto _ : state) benchmark::DoNotOptimize(sha512(data.data(), data.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha512)->Arg(1 << 10)->Arg(1 << 20);

void BM_Base64Encode(benchmark::State& state) {
    std::vector<uint8_t> data(1 << 16);
    random_bytes(data.data(), data.size());
    for (auto _ : state) benchmark::DoNotOptimize(base64_encode(data.data(), data.size(), true));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Base64Encode);

} // namespace
