// Mixing: one 10 ms block (480 frames) with 32 looping voices spread over
// the seven buses, mono and stereo sounds at the rates Corvane's sounds
// use, with a bus fade and a master gain that drives the limiter. The goal
// is under 2 % of one core, that is under 200 us a block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "eng/audio/mixer.h"

namespace {

using eng::audio::Mixer;
using eng::audio::Pcm;

std::shared_ptr<Pcm> tone(uint32_t channels, uint32_t rate, float hz)
{
    auto p = std::make_shared<Pcm>();
    p->channels = channels;
    p->sample_rate = rate;
    size_t frames = rate; // one second
    p->samples.resize(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            p->samples[i * channels + c] =
                int16_t(12000 * std::sin(2 * M_PI * hz * double(i) / rate + c));
    return p;
}

void fill(Mixer& m, int voices, bool gliding_pan)
{
    const uint32_t rates[] = {22050, 44100, 48000, 11025};
    for (int i = 0; i < voices; ++i) {
        eng::audio::PlayParams p;
        p.bus = uint8_t(i % eng::audio::kBusCount);
        p.loop = 1;
        p.gain = 0.5f;
        p.pitch = 0.8f + 0.05f * float(i % 8);
        p.pan = float(i % 5) * 0.5f - 1.0f;
        m.play(tone(i % 3 == 0 ? 2 : 1, rates[i % 4], 200.0f + 30.0f * float(i)), p);
    }
    m.fade_bus(3, 0.3f, 5.0f);
    m.set_master_gain(2.0f);
    if (gliding_pan)
        for (auto& v : m.voices)
            v.pan = -v.pan_start;
}

void BM_MixBlock(benchmark::State& state)
{
    Mixer m;
    fill(m, int(state.range(0)), false);
    std::vector<float> out(2 * eng::audio::kBlockFrames);
    for (auto _ : state) {
        m.mix(out.data(), eng::audio::kBlockFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = double(m.voice_count());
}
BENCHMARK(BM_MixBlock)->Arg(32)->Arg(1)->Unit(benchmark::kMicrosecond);

// Every voice gliding to a new pan during the block: the slow path of the
// constant-power pan, as after a batch of set_voice calls.
void BM_MixBlockPanGlide(benchmark::State& state)
{
    Mixer m;
    fill(m, 32, true);
    std::vector<float> out(2 * eng::audio::kBlockFrames);
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& v : m.voices)
            v.pan = -v.pan_start;
        state.ResumeTiming();
        m.mix(out.data(), eng::audio::kBlockFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixBlockPanGlide)->Unit(benchmark::kMicrosecond);

} // namespace
