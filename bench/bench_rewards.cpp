// The rewards configuration at its largest: ten boxes of 16 prizes, six play
// steps, 48 pool quests and 64 events of six quests each, with the longest
// texts. Its JSON document and its configuration text both ways, normalising
// it, and the questions the rewards window asks of every event.
#include <benchmark/benchmark.h>

#include <string>

#include "game/rules/rewards.h"
#include "game/service/rewards_documents.h"

namespace {

// Starts from the defaults and swells each list by copying one of its own entries, so the defaults
// must hold at least one prize in each box, one play step, one quest and six events. Every
// benchmark below takes its input from here.
tln::RewardsConfig largest()
{
    tln::RewardsConfig c;
    c.set_defaults();
    for (tln::RewardBox& b : c.boxes) {
        b.prizes.resize(16, b.prizes[0]);
        for (tln::BoxPrize& p : b.prizes)
            p.match = std::string(80, 'm');
    }
    c.play.resize(6, c.play[0]);
    // A copy, not a reference: the assign below replaces all the quests, and assign must not be
    // given an element of the vector it fills.
    tln::Quest q = c.quests[0];
    q.text = std::string(80, 'q');
    c.quests.assign(48, q);
    // The copies share one id until this loop numbers them 1 to 48.
    for (size_t i = 0; i < 48; ++i)
        c.quests[i].id = uint16_t(i + 1);
    tln::Event e = c.events[5];
    e.name = std::string(40, 'n');
    e.banner = std::string(160, 'b');
    e.quests.assign(6, q);
    c.events.assign(64, e);
    for (size_t i = 0; i < 64; ++i) {
        c.events[i].id = uint32_t(i + 1);
        // Cycles through the repeat values 0, 1 and 2, which splits the 64 events 22, 21 and 21.
        c.events[i].repeat = tln::EventRepeat(i % 3);
    }
    // Runs last, once the lists and strings are filled, so it sees the whole enlarged
    // configuration.
    tln::RewardsConfig::normalise(c);
    return c;
}

void BM_rewards_to_json(benchmark::State& state)
{
    const tln::RewardsConfig c = largest();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = tln::RewardsConfig::to_json(c).dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = double(bytes);
    // The configuration stays the same, so the last pass's size holds for every pass.
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_rewards_to_json);

void BM_rewards_from_json(benchmark::State& state)
{
    const std::string text = tln::RewardsConfig::to_json(largest()).dump();
    for (auto _ : state) {
        // Parsing the text and filling the configuration are timed together. Both targets are new
        // each pass, so nothing is left over from the pass before.
        eng::json::Value v;
        eng::json::parse(text, v);
        tln::RewardsConfig c;
        benchmark::DoNotOptimize(tln::RewardsConfig::from_json(v, c));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_rewards_from_json);

void BM_rewards_to_text(benchmark::State& state)
{
    const tln::RewardsConfig c = largest();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = tln::RewardsConfig::to_text(c);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_rewards_to_text);

void BM_rewards_from_text(benchmark::State& state)
{
    const std::string text = tln::RewardsConfig::to_text(largest());
    for (auto _ : state) {
        tln::RewardsConfig c;
        benchmark::DoNotOptimize(tln::RewardsConfig::from_text(text, c, nullptr));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_rewards_from_text);

void BM_rewards_normalise(benchmark::State& state)
{
    const tln::RewardsConfig c = largest();
    for (auto _ : state) {
        // Normalising works in place, so each pass needs its own copy, and the time includes
        // copying the strings. The source has been through normalise in largest() already, so this
        // times a repeat run.
        tln::RewardsConfig copy = c;
        tln::RewardsConfig::normalise(copy);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_rewards_normalise);

// Every event's window and next start at one instant, 64 events.
void BM_rewards_event_windows(benchmark::State& state)
{
    const tln::RewardsConfig c = largest();
    uint64_t t = 1790812800;
    for (auto _ : state) {
        uint64_t sum = 0;
        for (const tln::Event& e : c.events) {
            uint64_t s = 0;
            // The start counts only when the event has a window at t. Both answers feed the sum so
            // that the compiler cannot drop the calls.
            if (e.window_at(t, &s, nullptr)) sum += s;
            sum += e.next_start(t);
        }
        benchmark::DoNotOptimize(sum);
        // Moves the instant on, so that successive passes ask about different times.
        t += 3607;
    }
    state.SetItemsProcessed(int64_t(state.iterations() * c.events.size()));
}
BENCHMARK(BM_rewards_event_windows);

} // namespace
