// The WAVE reader over arbitrary bytes, then one block of mixing of what it
// accepted, looped and pitched, so that odd channel counts and rates are
// also played. A sound it accepts holds samples; a failure names its error.
#include <cstdint>
#include <cstdlib>

#include "eng/audio/decode.h"
#include "eng/audio/mixer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto pcm = std::make_shared<eng::audio::Pcm>();
    std::string error;
    if (!eng::audio::decode_wav(data, size, *pcm, &error)) {
        if (error.empty()) abort();
        return 0;
    }
    if (pcm->samples.empty() || pcm->channels == 0 || pcm->sample_rate == 0) abort();
    // The IMA ADPCM decoder also runs on the raw bytes with the file's own
    // channel count and block size in the first bytes.
    if (size >= 2) {
        eng::audio::Pcm adpcm;
        eng::audio::decode_ima_adpcm(data + 2, size - 2, data[0] % 3, data[1], adpcm);
    }
    eng::audio::Mixer mixer;
    eng::audio::PlayParams params;
    params.loop = size & 1;
    params.pitch = float(size % 7) * 0.5f;
    params.pan = float(int(size % 5) - 2) * 0.5f;
    params.start = double(size % 3) * 0.01;
    mixer.play(std::move(pcm), params);
    float block[2 * eng::audio::kBlockFrames];
    mixer.mix(block, eng::audio::kBlockFrames);
    for (float v : block)
        if (!(v > -1.0f && v < 1.0f)) abort();
    return 0;
}
