// The audio mixer: every sound the game plays becomes a voice on one of
// seven buses, and the voices are summed into one stereo stream of float
// frames at 48000 frames a second, finished by a master gain and a soft
// limiter. The mixer measures what it produced and can capture it into a
// 16-bit WAV file. It owns the ALSA output (alsa_output.h), whose thread
// pulls 480-frame blocks; without an output the main thread drives it with
// `advance` once a frame so that voices still end and captures still fill.
//
// Two threads use it: the main thread (play, fades, volumes, advance,
// captures, levels) and the output thread (mix). One mutex guards voices,
// buses, master gain, capture state and levels; mix holds it for one block.
// Mixing allocates nothing in the steady state. Reads no clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng::audio {

constexpr uint32_t kOutputRate = 48000;
constexpr size_t kBlockFrames = 480;
constexpr uint8_t kBusCount = 7;

// A decoded sound, shared by the sound bank and the voices that play it.
struct Pcm {
    uint32_t channels = 1;
    uint32_t sample_rate = 22050;
    std::vector<int16_t> samples; // interleaved; frames = samples / channels
};

// Buses by index: 0 "sfx", 1 "car", 2 "dialogue", 3 "music", 4 "ambience",
// 5 "ui", 6 "movie"; "?" above 6.
const char* bus_name(uint8_t bus);

struct Bus {
    float gain = 1.0f;
    float target = 1.0f;
    float step = 0.0f; // gain change per output frame
    uint8_t paused = 0;
};

struct PlayParams {
    uint8_t bus = 0;
    float gain = 1.0f;
    float pitch = 1.0f;
    float pan = 0.0f; // -1 left .. 1 right
    uint8_t loop = 0;
    float fade_in = 0.0f; // seconds
    double start = 0.0;   // seconds into the sound
};

// What a stream voice pulls from: stereo float frames at 48000 a second.
class StreamSource {
public:
    virtual ~StreamSource() = default;
    // Writes at most `frames` frames; returns how many it wrote.
    virtual size_t read(float* stereo, size_t frames) = 0;
    virtual bool finished() = 0;
};

struct Voice {
    uint32_t id = 0;
    std::shared_ptr<Pcm> sound;
    std::shared_ptr<StreamSource> stream; // empty for sound voices
    double position = 0.0;                // in source frames
    float pitch = 1.0f;
    float gain = 0.0f;
    float target = 0.0f;
    float step = 0.0f; // per output frame, never negative
    float pan_start = 0.0f;
    float pan = 0.0f;
    uint8_t bus = 0;
    uint8_t loop = 0;
    uint8_t stopping = 0;
};

class AlsaOutput;

struct Mixer {
    std::mutex mutex;
    std::vector<Voice> voices; // in order of starting
    Bus buses[kBusCount];
    float master_gain = 1.0f;
    uint32_t next_id = 1;
    std::vector<float> block;   // advance's block, 2 x kBlockFrames
    std::vector<float> scratch; // stream voices' frames
    double accumulator = 0.0;   // advance's frames not yet mixed
    std::vector<int16_t> capture_samples;
    std::string capture_path;
    uint8_t capturing = 0;
    float peak = 0.0f;
    double sum_squares = 0.0;
    uint64_t frames_measured = 0;
    std::unique_ptr<AlsaOutput> output;

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The new voice's id, or 0 when the sound is empty, has no channel or
    // holds less than one frame, or when the bus is above 6. Takes the
    // pointer over.
    uint32_t play(std::shared_ptr<Pcm>&& sound, const PlayParams& params);
    uint32_t play_stream(std::shared_ptr<StreamSource>&& source, const PlayParams& params);

    void fade(uint32_t id, float target, float seconds);
    void set_voice(uint32_t id, float gain, float pitch, float pan);
    void stop(uint32_t id, float seconds);
    void stop_bus(uint8_t bus, float seconds);
    bool is_playing(uint32_t id);
    double voice_time(uint32_t id);
    void fade_bus(uint8_t bus, float target, float seconds);
    void pause_bus(uint8_t bus, uint8_t paused);
    void set_master_gain(float gain);
    uint32_t voice_count();
    uint32_t bus_voice_count(uint8_t bus);

    // The caller holds the lock.
    Voice* find_voice(uint32_t id);

    // Fills 2 x frames floats with the next frames of the mix.
    void mix(float* out, size_t frames);
    // Only without an output: mixes the frames that `seconds` stand for and
    // throws them away.
    void advance(double seconds);

    void take_levels(float* peak, float* rms);
    bool set_capture_path(const std::string& path);
    void write_capture();

    // ALSA output (alsa_output.cpp). ALSA's own messages are kept off
    // standard error; a failed start says why in `output_problem`, for the
    // program's one line, and in the log.
    bool start_output();
    std::string output_problem;
    void stop_output();
    void set_paused(bool paused);

private:
    void mix_sound(Voice& v, float* out, size_t frames, float bus_start, float bus_step);
    void mix_stream(Voice& v, float* out, size_t frames, float bus_start, float bus_step);
    void finish_block(float* out, size_t frames);
};

// A 16-bit stereo RIFF WAVE file of interleaved samples, written atomically.
// False when the write failed or the data would not fit the header's sizes.
bool write_wav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate);

} // namespace eng::audio
