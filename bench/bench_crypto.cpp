// Signing and verifying cost per call (the rates the service link can sustain)
// and hashing throughput for request bodies and pack files, each beside
// libsodium on the same inputs in the same process. Every peer benchmark
// first checks that both give the same bytes; the ratio counter is the
// engine's rate over the peer's (above 1 the engine is faster), taken from
// the two timings of that one run.
#include "eng/crypto.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using namespace eng::crypto;

// Times the engine's Ed25519, SHA-256 and SHA-512 beside libsodium, and its base64 encoder alone.
// Each peer benchmark makes random inputs, compares results and skips itself on a mismatch, then
// hands two callables to side_by_side, which owns the timing loop and sets the rate counters. The
// hash benchmarks go through hash_side_by_side, which turns those counters into megabytes per
// second and so must read them afterwards. The signature benchmarks each build their own Keys,
// where the seed is filled before the public key is derived from it, and sodium_sk joins seed and
// public key in the 64-byte layout libsodium expects.
struct Keys {
    uint8_t seed[32];
    Ed25519PublicKey pk;
    uint8_t sodium_sk[64];
    std::vector<uint8_t> message;
    Keys() : message(256) {
        random_bytes(seed, sizeof seed);
        random_bytes(message.data(), message.size());
        pk = ed25519_public_key(seed);
        std::memcpy(sodium_sk, seed, 32);
        std::memcpy(sodium_sk + 32, pk.data(), 32);
    }
};

// Runs `ours` and `theirs` in alternating rounds (the machine is shared, so
// neither gets a quiet spell of its own) and reports both rates and the ratio.
template <class Ours, class Theirs>
void side_by_side(benchmark::State& state, Ours ours, Theirs theirs, int per_round) {
    using clock = std::chrono::steady_clock;
    double t_ours = 0, t_theirs = 0;
    int64_t rounds = 0;
    // One iteration holds a batch of each side, so the time column covers both together; only the
    // counters tell them apart.
    for (auto _ : state) {
        // The middle reading ends one batch and starts the next, so three clock reads cover both.
        // A batch of 16 short calls also spreads the cost of reading the clock.
        auto a = clock::now();
        for (int i = 0; i < per_round; ++i) ours();
        auto b = clock::now();
        for (int i = 0; i < per_round; ++i) theirs();
        auto c = clock::now();
        t_ours += std::chrono::duration<double>(b - a).count();
        t_theirs += std::chrono::duration<double>(c - b).count();
        ++rounds;
    }
    // Both sides made this many calls: 1000 rounds of 16 give 16000. With equal counts the ratio
    // of rates reduces to the inverse ratio of times, so 2 s for ours and 3 s for the peer gives
    // 1.5.
    double n = double(rounds) * per_round;
    state.counters["ours_per_s"] = n / t_ours;
    state.counters["peer_per_s"] = n / t_theirs;
    state.counters["ratio"] = t_theirs / t_ours;
}

// Ed25519 signatures are deterministic, so the same seed and message must give identical bytes
// from both libraries. Returns false at the first difference in key, signature or verdict.
bool check_ed25519(const Keys& k) {
    uint8_t pk[32], sk[64];
    crypto_sign_seed_keypair(pk, sk, k.seed);
    if (std::memcmp(pk, k.pk.data(), 32) != 0) return false;
    // Covers the empty message, a single byte, 64 bytes and the full 256.
    for (size_t len : {size_t(0), size_t(1), size_t(64), k.message.size()}) {
        Ed25519Signature ours = ed25519_sign(k.message.data(), len, k.seed, k.pk.data());
        uint8_t theirs[64];
        crypto_sign_detached(theirs, nullptr, k.message.data(), len, sk);
        if (std::memcmp(ours.data(), theirs, 64) != 0) return false;
        if (!ed25519_verify(k.message.data(), len, theirs, pk)) return false;
        // Flips one bit so that a verifier that accepts everything fails the check. The array is
        // local to the loop body, so the next length starts from a fresh signature.
        theirs[5] ^= 4;
        if (ed25519_verify(k.message.data(), len, theirs, pk)) return false;
    }
    return true;
}

void BM_Ed25519PublicKey(benchmark::State& state) {
    Keys k;
    // Leaves before side_by_side, so a mismatch yields an error and no rates.
    if (!check_ed25519(k)) return state.SkipWithError("differs from libsodium");
    side_by_side(
        state, [&] { benchmark::DoNotOptimize(ed25519_public_key(k.seed)); },
        [&] {
            uint8_t pk[32], sk[64];
            crypto_sign_seed_keypair(pk, sk, k.seed);
            benchmark::DoNotOptimize(pk);
        },
        16);
}
BENCHMARK(BM_Ed25519PublicKey);

void BM_Ed25519Sign(benchmark::State& state) {
    Keys k;
    if (!check_ed25519(k)) return state.SkipWithError("differs from libsodium");
    side_by_side(
        state,
        [&] {
            benchmark::DoNotOptimize(ed25519_sign(k.message.data(), k.message.size(), k.seed, k.pk.data()));
        },
        [&] {
            uint8_t sig[64];
            // libsodium reads the public key from the second half of sodium_sk, while the engine
            // is handed it as an argument; neither side is given only a seed.
            crypto_sign_detached(sig, nullptr, k.message.data(), k.message.size(), k.sodium_sk);
            benchmark::DoNotOptimize(sig);
        },
        16);
}
BENCHMARK(BM_Ed25519Sign);

void BM_Ed25519Verify(benchmark::State& state) {
    Keys k;
    if (!check_ed25519(k)) return state.SkipWithError("differs from libsodium");
    // Signed once outside the timing; both sides then verify this same valid signature, so the
    // accepting path is what gets measured.
    Ed25519Signature sig = ed25519_sign(k.message.data(), k.message.size(), k.seed, k.pk.data());
    side_by_side(
        state,
        [&] {
            bool ok = ed25519_verify(k.message.data(), k.message.size(), sig.data(), k.pk.data());
            benchmark::DoNotOptimize(ok);
        },
        [&] {
            int rc = crypto_sign_verify_detached(sig.data(), k.message.data(), k.message.size(), k.pk.data());
            benchmark::DoNotOptimize(rc);
        },
        16);
}
BENCHMARK(BM_Ed25519Verify);

// Expects ours(pointer, length) to return an object with data(), and theirs(out, pointer, length)
// to write at most 64 bytes. The data must be at least 112 bytes long, since the check hashes
// prefixes of it.
template <class Ours, class Theirs>
void hash_side_by_side(benchmark::State& state, Ours ours, Theirs theirs, size_t digest_size) {
    std::vector<uint8_t> data(size_t(state.range(0)));
    random_bytes(data.data(), data.size());
    // The lengths sit on the padding edges. SHA-256 adds a marker byte and an 8-byte length, so 55
    // + 1 + 8 fills one 64-byte block and 56 needs a second; SHA-512 has a 16-byte length, so 111
    // + 1 + 16 fills 128 and 112 spills over.
    for (size_t len : {size_t(0), size_t(3), size_t(55), size_t(56), size_t(111), size_t(112), data.size()}) {
        auto a = ours(data.data(), len);
        uint8_t b[64];
        theirs(b, data.data(), len);
        if (std::memcmp(a.data(), b, digest_size) != 0) return state.SkipWithError("differs from libsodium");
    }
    side_by_side(
        state, [&] { benchmark::DoNotOptimize(ours(data.data(), data.size())); },
        [&] {
            uint8_t b[64];
            theirs(b, data.data(), data.size());
            benchmark::DoNotOptimize(b);
        },
        1);
    // Calls per second times bytes per call, in units of a million bytes: 1000 calls on 1048576
    // bytes give 1048.576.
    state.counters["ours_MB_s"] = state.counters["ours_per_s"] * double(data.size()) / 1e6;
    state.counters["peer_MB_s"] = state.counters["peer_per_s"] * double(data.size()) / 1e6;
}

void BM_Sha256(benchmark::State& state) {
    hash_side_by_side(
        state, [](const uint8_t* p, size_t n) { return sha256(p, n); },
        [](uint8_t* out, const uint8_t* p, size_t n) { crypto_hash_sha256(out, p, n); }, 32);
}
BENCHMARK(BM_Sha256)->Arg(1 << 10)->Arg(1 << 20);

void BM_Sha512(benchmark::State& state) {
    hash_side_by_side(
        state, [](const uint8_t* p, size_t n) { return sha512(p, n); },
        [](uint8_t* out, const uint8_t* p, size_t n) { crypto_hash_sha512(out, p, n); }, 64);
}
BENCHMARK(BM_Sha512)->Arg(1 << 10)->Arg(1 << 20);

void BM_Base64Encode(benchmark::State& state) {
    std::vector<uint8_t> data(1 << 16);
    random_bytes(data.data(), data.size());
    for (auto _ : state) benchmark::DoNotOptimize(base64_encode(data.data(), data.size(), true));
    // Counts input bytes, not the longer encoded text. 65536 is 3 * 21845 + 1, so each call also
    // encodes a partial last group.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Base64Encode);

} // namespace
