// The central-service link's signature work: how many join tickets a game
// server checks per second, and what signing one of its own requests costs.
#include <benchmark/benchmark.h>

#include <string>

#include "game/service/signing.h"
#include "game/service/tickets.h"

namespace {

// The same 64 hex digits on each call, 63 zeros and a 9, so runs sign and check with one fixed
// key.
tln::KeyPair bench_key()
{
    tln::KeyPair key;
    tln::KeyPair::from_hex(std::string(63, '0') + "9", key);
    return key;
}

std::string bench_ticket(const tln::KeyPair& key)
{
    eng::json::Value p;
    p["v"] = 1;
    p["aid"] = 1001;
    p["cn"] = "Tester";
    p["xp"] = 4200;
    p["rank"] = 12;
    p["grole"] = 0;
    p["sid"] = 9001;
    p["iat"] = 1700000000;
    p["exp"] = 1700000120;
    p["nonce"] = "0123456789abcdef0123456789abcdef";
    p["rev"] = 3;
    p["gmute"] = 0;
    // The 0 matches the "0" under which BM_CheckTicket lists the public key.
    return tln::make_ticket(p, key, 0);
}

void BM_CheckTicket(benchmark::State& state)
{
    tln::KeyPair key = bench_key();
    eng::json::Value keys;
    keys["0"] = key.public_key_hex();
    // The key list outlives this call and check_ticket takes no keys itself, so it must be set
    // before the loop and is dropped after it.
    tln::ticket_keys_from_config("http://127.0.0.1", keys);
    std::string text = bench_ticket(key);
    for (auto _ : state) {
        // A fresh Ticket per pass keeps one check's result out of the next; its construction is
        // timed too.
        tln::Ticket t;
        benchmark::DoNotOptimize(tln::check_ticket(text, t));
    }
    state.SetItemsProcessed(state.iterations());
    tln::forget_ticket_keys();
}
BENCHMARK(BM_CheckTicket)->Unit(benchmark::kMicrosecond);

void BM_SignRequest(benchmark::State& state)
{
    tln::KeyPair key = bench_key();
    // Built before the loop, so filling the body is not timed.
    std::string body(size_t(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(
            tln::sign_request(9001, key, "POST", 1700000000, "/v1/server/report", body));
    // Counts body bytes only: at 256, 1000 iterations report 256,000, without method or path.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SignRequest)->Arg(256)->Arg(16384)->Unit(benchmark::kMicrosecond);

} // namespace
