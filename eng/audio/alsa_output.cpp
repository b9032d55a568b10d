// ALSA output: the run-time loader of libasound, the start and stop of the
// output, and the output thread.
//
// Sections:
//   [SECTION] libasound loader   dlopen once per process; six entry points
//   [SECTION] Start and stop
//   [SECTION] Output thread
//
// ALSA's headers are used for their types and constants only; no libasound
// symbol is linked.
#include "eng/audio/alsa_output.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cmath>
#include <mutex>
#include <string>

#include "eng/audio/mixer.h"
#include "eng/log.h"

namespace eng::audio {

// [SECTION] libasound loader

namespace {

constexpr double kLatencySeconds = 0.030;
constexpr double kBlockSeconds = double(kBlockFrames) / double(kOutputRate);

struct AlsaApi {
    bool loaded = false;
    decltype(&snd_pcm_open) pcm_open = nullptr;
    decltype(&snd_pcm_set_params) pcm_set_params = nullptr;
    decltype(&snd_pcm_writei) pcm_writei = nullptr;
    decltype(&snd_pcm_recover) pcm_recover = nullptr;
    decltype(&snd_pcm_close) pcm_close = nullptr;
    decltype(&snd_strerror) strerror_fn = nullptr; // optional
};

std::string& library_name()
{
    static std::string name = "libasound.so.2";
    return name;
}

template <typename Fn>
bool bind(void* library, const char* name, Fn& out)
{
    void* symbol = dlsym(library, name);
    out = reinterpret_cast<Fn>(symbol);
    return symbol != nullptr;
}

void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

AlsaApi open_alsa()
{
    AlsaApi api;
    void* library = dlopen(library_name().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return api;
    // The library stays loaded for the life of the process, also when it
    // lacks a function: it is never loaded a second time.
    bool all = bind(library, "snd_pcm_open", api.pcm_open) &&
               bind(library, "snd_pcm_set_params", api.pcm_set_params) &&
               bind(library, "snd_pcm_writei", api.pcm_writei) &&
               bind(library, "snd_pcm_recover", api.pcm_recover) &&
               bind(library, "snd_pcm_close", api.pcm_close);
    bind(library, "snd_strerror", api.strerror_fn);
    // Without a sound card ALSA prints a dozen lines of its own to standard
    // error ("cannot find card '0'", ...); the program says it in one.
    decltype(&snd_lib_error_set_handler) set_error_handler = nullptr;
    if (bind(library, "snd_lib_error_set_handler", set_error_handler))
        set_error_handler(quiet_alsa);
    api.loaded = all;
    return api;
}

const AlsaApi& alsa()
{
    static const AlsaApi api = open_alsa();
    return api;
}

const char* error_text(int code)
{
    const char* text = alsa().strerror_fn ? alsa().strerror_fn(code) : nullptr;
    return text ? text : "?";
}

void* thread_main(void* arg)
{
    static_cast<AlsaOutput*>(arg)->run();
    return nullptr;
}

} // namespace

void set_alsa_library_name(const std::string& name)
{
    library_name() = name;
}

// [SECTION] Start and stop

AlsaOutput::AlsaOutput() : block(2 * kBlockFrames, 0.0f), out(2 * kBlockFrames, 0) {}

AlsaOutput::~AlsaOutput()
{
    running.exchange(0);
    if (thread_started) pthread_join(thread, nullptr);
    if (pcm) alsa().pcm_close(pcm);
}

bool Mixer::start_output()
{
    if (output) return true;
    const AlsaApi& api = alsa();
    auto fail = [this](std::string why) {
        output_problem = std::move(why);
        log_message(2, "Audio: %s; the game runs silent", output_problem.c_str());
        return false;
    };
    output_problem.clear();
    if (!api.loaded) return fail("no ALSA library (libasound.so.2)");
    auto made = std::make_unique<AlsaOutput>();
    made->running = 1;
    made->mixer = this;
    int code = api.pcm_open(&made->pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (code < 0) {
        made->pcm = nullptr;
        return fail(std::string("no sound device (") + error_text(code) + ")");
    }
    code = api.pcm_set_params(made->pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
                              kOutputRate, 1, unsigned(kLatencySeconds * 1e6));
    if (code < 0) // the object's destructor closes the device
        return fail(std::string("the sound device took no 16-bit stereo (") + error_text(code) +
                    ")");
    output = std::move(made);
    if (pthread_create(&output->thread, nullptr, thread_main, output.get()) != 0) {
        output.reset();
        return fail("the sound thread could not start");
    }
    output->thread_started = true;
    log_message(1, "Audio: ALSA output, %d Hz stereo, %zu-frame blocks", int(kOutputRate),
                kBlockFrames);
    return true;
}

void Mixer::stop_output()
{
    output.reset();
}

void Mixer::set_paused(bool paused)
{
    if (output) output->paused.store(paused ? 1 : 0);
}

// [SECTION] Output thread
//
// The blocking write is what paces a real device. A device that accepts
// every write at once (ALSA's null device, or a file) would let the thread
// mix as fast as the CPU allows, so the thread also keeps count of the
// frames it sent against the clock and sleeps whenever it is more than the
// latency and a block ahead. A real device never gets that far ahead of
// the clock, so the sleep only ever happens on such devices.

void AlsaOutput::run()
{
    if (running.load() != 1) return;
    const AlsaApi& api = alsa();
    double start = now();
    uint64_t frames_sent = 0;
    while (running.load() != 0) {
        if (paused.load() == 1) {
            sleep_for(0.010);
            start = now();
            frames_sent = 0;
            continue;
        }
        mixer->mix(block.data(), kBlockFrames);
        for (size_t i = 0; i < block.size(); ++i) {
            float v = block[i];
            out[i] = v < -1.0f ? -32767 : v > 1.0f ? 32767 : int16_t(std::lround(v * 32767.0f));
        }
        size_t written = 0;
        while (written < kBlockFrames && running.load() == 1) {
            snd_pcm_sframes_t result =
                api.pcm_writei(pcm, out.data() + 2 * written, kBlockFrames - written);
            if (result >= 0) {
                written += size_t(result);
                continue;
            }
            if (api.pcm_recover(pcm, int(result), 1) < 0) {
                sleep_for(0.010);
                break;
            }
        }

        frames_sent += kBlockFrames;
        double ahead = double(frames_sent) / double(kOutputRate) - (now() - start);
        if (ahead > kLatencySeconds + kBlockSeconds) {
            sleep_for(ahead - kLatencySeconds);
        } else if (ahead < -kLatencySeconds) {
            // Fell behind (a stall, an underrun): start counting afresh
            // rather than mixing a burst to catch up.
            start = now();
            frames_sent = 0;
        }
    }
}

} // namespace eng::audio
