// The MP3 reader (the ID3 skip, the decoder's frame loop and the rescan)
// over arbitrary bytes. A sound it accepts has its channel count and rate
// from a frame; a failure names its error.
#include <cstdint>
#include <cstdlib>

#include "eng/audio/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    eng::audio::Pcm pcm;
    std::string error;
    if (!eng::audio::decode_mp3(data, size, pcm, &error)) {
        if (error.empty()) abort();
        return 0;
    }
    if (pcm.samples.empty() || pcm.channels < 1 || pcm.channels > 2 || pcm.sample_rate == 0)
        abort();
    if (size >= 4) eng::audio::mpeg_frame_length(data);
    return 0;
}
