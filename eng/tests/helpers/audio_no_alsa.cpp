// Points the ALSA loader at the one library name given on the command line,
// tries to start the output twice and prints each log line and result and
// the reason kept, then shows that the mixer still runs through advance. Run as its own process
// because the loader settles once per process.
#include <cstdio>

#include "eng/audio/alsa_output.h"
#include "eng/audio/mixer.h"
#include "eng/log.h"

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    eng::audio::set_alsa_library_name(argv[1]);
    eng::set_log_sink([](int level, const std::string& text) {
        std::printf("log %d %s\n", level, text.c_str());
    });

    eng::audio::Mixer mixer;
    for (int i = 0; i < 2; ++i) {
        std::printf("start %d\n", mixer.start_output() ? 1 : 0);
        std::fflush(stdout);
    }
    if (!mixer.output_problem.empty()) std::printf("problem %s\n", mixer.output_problem.c_str());

    auto pcm = std::make_shared<eng::audio::Pcm>();
    pcm->sample_rate = 48000;
    pcm->samples.assign(4800, 1000);
    uint32_t id = mixer.play(std::move(pcm), {});
    mixer.advance(0.05);
    std::printf("time %.3f\n", mixer.voice_time(id));
    mixer.advance(0.06);
    std::printf("voices %u\n", mixer.voice_count());
    eng::set_log_sink(nullptr);
    return 0;
}
