// Reading and writing "settings.cfg" as the game does at start and on every
// change in the Options window: a full file of some 160 keys, and a
// hand-edited one whose stray line makes the reader skip it.
#include <benchmark/benchmark.h>

#include <string>

#include "client/settings/settings.h"

namespace {

const std::string& full_file()
{
    static const std::string text = [] {
        tln::Settings s;
        s.fidelity_found = true;
        s.servers = {{"Home", "10.0.0.2:27240"}, {"Work", "w.example"}};
        for (uint64_t i = 1; i <= 64; ++i)
            s.favourites.push_back(i * 7919);
        s.macros[1] = "gg";
        return tln::Settings::save_text(s);
    }();
    return text;
}

void BM_SettingsLoad(benchmark::State& state)
{
    const std::string& text = full_file();
    for (auto _ : state) {
        tln::Settings s;
        tln::Settings::load_text(s, text);
        benchmark::DoNotOptimize(s.width);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_SettingsLoad);

void BM_SettingsLoadWithStrayLine(benchmark::State& state)
{
    const std::string text = full_file() + "a line without an equals sign\n";
    for (auto _ : state) {
        tln::Settings s;
        tln::Settings::load_text(s, text);
        benchmark::DoNotOptimize(s.width);
    }
}
BENCHMARK(BM_SettingsLoadWithStrayLine);

void BM_SettingsSaveText(benchmark::State& state)
{
    tln::Settings s;
    tln::Settings::load_text(s, full_file());
    for (auto _ : state) {
        std::string text = tln::Settings::save_text(s);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_SettingsSaveText);

} // namespace
