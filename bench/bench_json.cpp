// Reading and writing a 1 MiB JSON document shaped like the central
// service's replies: an array of records with names, numbers, flags, short
// lists and the odd escaped text; and refusing a hostile body.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "eng/json.h"

namespace {

const std::string& document() {
    static const std::string text = [] {
        eng::json::Value root;
        eng::json::Value& list = root["servers"];
        unsigned seed = 12345;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int i = 0; i % 64 != 0 || root.dump().size() < (1u << 20); ++i) {
            eng::json::Value& s = list.push_back(eng::json::Value(eng::json::Kind::object));
            char name[48];
            std::snprintf(name, sizeof name, "Server %d \"caf\xC3\xA9\"\t#%u", i, next() % 1000);
            s["id"] = int64_t(next());
            s["name"] = name;
            s["address"] = "203.0.113.7:27240";
            s["players"] = int(next() % 33);
            s["ping"] = double(next() % 100000) / 1000.0;
            s["open"] = (next() & 1) != 0;
            s["owner"] = eng::json::Value();
            eng::json::Value& modes = s["modes"];
            for (int m = 0; m < 4; ++m)
                modes.push_back(int(next() % 12));
            s["key"] = "c2lnbmVkIGJ5IHRoZSBzZXJ2aWNlIGluIGJhc2U2NCBmb3JtIGZvciB0ZXN0aW5n";
        }
        return root.dump();
    }();
    return text;
}

void BM_JsonRead(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        eng::json::Value v;
        bool ok = eng::json::parse(text, v);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(v.items.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["doc_bytes"] = double(text.size());
}

void BM_JsonWrite(benchmark::State& state) {
    const std::string& text = document();
    eng::json::Value v;
    if (!eng::json::parse(text, v)) {
        state.SkipWithError("document did not read");
        return;
    }
    for (auto _ : state) {
        std::string out = v.dump();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// A hostile reply at the HTTP body cap, 16 MiB of "[0,0,0,...]": refused at
// the value limit after its first 262,144 values.
void BM_JsonRefuseHostileBody(benchmark::State& state) {
    std::string text = "[0";
    while (text.size() < (16u << 20) - 2)
        text += ",0";
    text += "]";
    for (auto _ : state) {
        eng::json::Value v;
        bool ok = eng::json::parse(text, v);
        if (ok) {
            state.SkipWithError("the hostile body was read");
            break;
        }
        benchmark::DoNotOptimize(v.items.data());
    }
}

} // namespace

BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonRefuseHostileBody)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);
