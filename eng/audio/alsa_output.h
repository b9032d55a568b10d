// The ALSA output: plays the mixer's stream on the system's "default" PCM
// device, 16-bit stereo at 48000 Hz with 30 ms latency. libasound is loaded
// at run time ("libasound.so.2"), so the program starts on machines without
// it; without the library or a device the game runs silent and the main
// thread keeps the mixer going with Mixer::advance.
//
// Owned by the mixer (Mixer::start_output makes it). Its thread mixes
// 480-frame blocks under the mixer's lock, converts and writes them outside
// it. A blocking write paces the thread; a device that takes everything at
// once (a null device) is paced by the clock instead, so the thread never
// runs ahead of real time by more than the latency and a block.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct _snd_pcm;

namespace eng::audio {

struct Mixer;

class AlsaOutput {
public:
    _snd_pcm* pcm = nullptr;
    Mixer* mixer = nullptr;
    pthread_t thread{};
    bool thread_started = false;
    std::atomic<uint8_t> running{0};
    std::atomic<uint8_t> paused{0};
    std::vector<float> block;
    std::vector<int16_t> out;

    AlsaOutput();
    ~AlsaOutput();
    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;

    void run();
};

// Test seam: the library name the first start_output of the process loads
// ("libasound.so.2" unless changed before then).
void set_alsa_library_name(const std::string& name);

} // namespace eng::audio
