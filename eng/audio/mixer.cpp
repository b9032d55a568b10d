// Mixer: voices, buses, the block mix with its limiter, levels and the WAV
// capture.
//
// Sections:
//   [SECTION] Voices and buses   the operations the main thread calls
//   [SECTION] Mixing             one block: buses, voices, output stage
//   [SECTION] Capture            the RIFF WAVE writer
#include "eng/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "eng/audio/alsa_output.h"
#include "eng/files.h"
#include "eng/log.h"

namespace eng::audio {

namespace {

constexpr float kRate = float(kOutputRate);

// Written so that NaN takes the floor too.
float at_least(float value, float floor)
{
    return value > floor ? value : floor;
}

// NaN is caught first because std::clamp would hand it back unchanged, and it would then spread
// into the samples.
float clamp_pan(float pan)
{
    if (std::isnan(pan)) return 0.0f;
    return std::clamp(pan, -1.0f, 1.0f);
}

// Gives the size of the change per output frame; ramp works out the direction. Going from 1 to 0
// in 0.5 s gives 1/24000. A zero, negative or NaN duration counts as 1 ms, 48 frames, so the
// division is always by a positive number.
float fade_step(float from, float to, float seconds)
{
    return std::fabs(to - from) / (at_least(seconds, 0.001f) * kRate);
}

// The min and max make the gain land exactly on the target instead of passing it. The removal test
// in mix depends on this: a stopping voice has to arrive at 0.
void ramp(float& gain, float target, float step)
{
    if (target > gain)
        gain = std::min(gain + step, target);
    else if (target < gain)
        gain = std::max(gain - step, target);
}

// Constant-power pan of a mono sound: centre plays at full level on both
// sides and neither side exceeds 1.
void mono_pan(float p, float& left, float& right)
{
    // Maps -1..1 to an angle of 0..pi/2. At p = 0 both sides are 0.7071 x 1.4142 = 1; at p = 0.5
    // the left is about 0.54 and the right, 1.31, is capped at 1.
    float a = (p + 1.0f) * 0.25f * float(M_PI);
    left = std::min(1.0f, std::cos(a) * 1.4142135f);
    right = std::min(1.0f, std::sin(a) * 1.4142135f);
}

// Balance of a stereo sound: the far side is turned down, the near side kept.
void balance(float p, float& left, float& right)
{
    if (p < 0.0f) right *= 1.0f + p;
    if (p > 0.0f) left *= 1.0f - p;
}

// The voice only starts to fade here; mix removes it once its gain is 0. The step comes from the
// present gain, so a voice at 0.5 stopped over 0.1 s loses 0.5/4800 a frame, and a second stop
// sets a new pace for what is left.
void stop_voice(Voice& v, float seconds)
{
    v.stopping = 1;
    v.target = 0.0f;
    v.step = at_least(v.gain, 0.0001f) / (at_least(seconds, 0.001f) * kRate);
}

} // namespace

const char* bus_name(uint8_t bus)
{
    static const char* const names[kBusCount] = {"sfx",      "car", "dialogue", "music",
                                                 "ambience", "ui",  "movie"};
    return bus < kBusCount ? names[bus] : "?";
}

// [SECTION] Voices and buses

Mixer::Mixer() : block(2 * kBlockFrames, 0.0f) {}

Mixer::~Mixer()
{
    // The output goes first: once write_capture has taken the samples, a block mixed later would
    // not reach the file.
    stop_output();
    write_capture();
}

// The pointer leads into the vector, so it holds only until a voice is added or removed, and must
// not be kept after the lock is released. Id 0 finds nothing, as play and play_stream never give
// it out.
Voice* Mixer::find_voice(uint32_t id)
{
    for (Voice& v : voices)
        if (v.id == id) return &v;
    return nullptr;
}

uint32_t Mixer::play(std::shared_ptr<Pcm>&& sound, const PlayParams& params)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Moved before the checks, so the caller's pointer is emptied even when the call returns 0.
    std::shared_ptr<Pcm> taken = std::move(sound);
    // At least one whole frame is required because mix_sound computes n - 1 unsigned, which would
    // wrap for an empty sound.
    if (!taken || taken->channels == 0 || taken->samples.size() < taken->channels) return 0;
    // mix indexes the bus arrays with this value and does not check it again.
    if (params.bus >= kBusCount) return 0;

    Voice v;
    v.id = next_id;
    // Wraps from the largest id to 1, skipping 0, which means failure.
    next_id = next_id == UINT32_MAX ? 1 : next_id + 1;
    float gain = at_least(params.gain, 0.0f);
    bool fades_in = params.fade_in > 0.0f;
    v.target = gain;
    v.gain = fades_in ? 0.0f : gain;
    // A gain of 0.8 with a 2 s fade-in gives 0.8/96000 a frame. Without a fade the voice starts on
    // its target and needs no step.
    v.step = fades_in ? gain / (params.fade_in * kRate) : 0.0f;
    v.pitch = at_least(params.pitch, 0.01f);
    v.pan_start = v.pan = params.pan;
    double frames = double(taken->samples.size() / taken->channels);
    double position = params.start * double(taken->sample_rate);
    // In source frames: 0.5 s into a 22050 Hz sound is 11025. A negative or NaN start becomes 0,
    // and one past the end becomes the last frame, where a sound that does not loop ends in its
    // first block.
    v.position = position > 0.0 ? std::min(position, frames - 1.0) : 0.0;
    v.bus = params.bus;
    v.loop = params.loop;
    v.sound = std::move(taken);
    voices.push_back(std::move(v));
    return voices.back().id;
}

// Pitch, loop and start are not taken from the parameters: a stream is pulled in sequence and
// already runs at the output rate.
uint32_t Mixer::play_stream(std::shared_ptr<StreamSource>&& source, const PlayParams& params)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<StreamSource> taken = std::move(source);
    if (!taken) return 0;
    if (params.bus >= kBusCount) return 0;

    Voice v;
    v.id = next_id;
    next_id = next_id == UINT32_MAX ? 1 : next_id + 1;
    float gain = at_least(params.gain, 0.0f);
    bool fades_in = params.fade_in > 0.0f;
    v.target = gain;
    v.gain = fades_in ? 0.0f : gain;
    v.step = fades_in ? gain / (params.fade_in * kRate) : 0.0f;
    v.pan_start = v.pan = params.pan;
    v.bus = params.bus;
    v.stream = std::move(taken);
    voices.push_back(std::move(v));
    return voices.back().id;
}

void Mixer::fade(uint32_t id, float target, float seconds)
{
    std::lock_guard<std::mutex> lock(mutex);
    Voice* v = find_voice(id);
    // A stopping voice is left alone, since a new target would keep its gain from reaching 0 and
    // the voice from being removed.
    if (!v || v->stopping) return;
    v->target = at_least(target, 0.0f);
    v->step = fade_step(v->gain, v->target, seconds);
}

void Mixer::set_voice(uint32_t id, float gain, float pitch, float pan)
{
    std::lock_guard<std::mutex> lock(mutex);
    Voice* v = find_voice(id);
    if (!v || v->stopping) return;
    v->target = at_least(gain, 0.0f);
    // Reaches the new gain in 960 frames, 20 ms, whatever the distance, and replaces the pace of
    // any fade still running.
    v->step = std::fabs(v->target - v->gain) / 960.0f;
    v->pitch = at_least(pitch, 0.01f);
    // pan_start keeps the old value, so the next block glides from there to the new pan instead of
    // jumping.
    v->pan = clamp_pan(pan);
}

void Mixer::stop(uint32_t id, float seconds)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (Voice* v = find_voice(id)) stop_voice(*v, seconds);
}

void Mixer::stop_bus(uint8_t bus, float seconds)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (Voice& v : voices)
        if (v.bus == bus) stop_voice(v, seconds);
}

// A voice that is fading out already counts as not playing, though it can still be heard and
// voice_count still includes it.
bool Mixer::is_playing(uint32_t id)
{
    std::lock_guard<std::mutex> lock(mutex);
    Voice* v = find_voice(id);
    return v && !v->stopping;
}

// For a sound this is the place within the sound, not the time since play: pitch 2 makes it run
// twice as fast, and a loop takes it back. For a stream it is the time delivered so far.
double Mixer::voice_time(uint32_t id)
{
    std::lock_guard<std::mutex> lock(mutex);
    Voice* v = find_voice(id);
    if (!v) return 0.0;
    if (v->stream) return v->position / double(kOutputRate);
    return v->position / double(std::max<uint32_t>(v->sound->sample_rate, 1));
}

void Mixer::fade_bus(uint8_t bus, float target, float seconds)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (bus >= kBusCount) return;
    Bus& b = buses[bus];
    b.target = at_least(target, 0.0f);
    b.step = fade_step(b.gain, b.target, seconds);
}

void Mixer::pause_bus(uint8_t bus, uint8_t paused)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (bus < kBusCount) buses[bus].paused = paused;
}

void Mixer::set_master_gain(float gain)
{
    std::lock_guard<std::mutex> lock(mutex);
    master_gain = at_least(gain, 0.0f);
}

uint32_t Mixer::voice_count()
{
    std::lock_guard<std::mutex> lock(mutex);
    return uint32_t(voices.size());
}

uint32_t Mixer::bus_voice_count(uint8_t bus)
{
    std::lock_guard<std::mutex> lock(mutex);
    uint32_t count = 0;
    for (const Voice& v : voices)
        if (v.bus == bus && !v.stopping) ++count;
    return count;
}

// Covers everything mixed since the last call. The measurements restart even when a pointer is
// null.
void Mixer::take_levels(float* peak_out, float* rms_out)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (peak_out) *peak_out = peak;
    // sum_squares holds both channels, hence two samples for each frame measured.
    if (rms_out)
        *rms_out = frames_measured ? float(std::sqrt(sum_squares / (2.0 * double(frames_measured))))
                                   : 0.0f;
    peak = 0.0f;
    sum_squares = 0.0;
    frames_measured = 0;
}

// [SECTION] Mixing

void Mixer::mix(float* out, size_t frames)
{
    // Voices add to the buffer, so it has to start at zero.
    std::memset(out, 0, 2 * frames * sizeof(float));
    if (frames == 0) return;
    std::lock_guard<std::mutex> lock(mutex);
    const float count = float(frames);

    float bus_start[kBusCount];
    float bus_step[kBusCount];
    for (uint8_t i = 0; i < kBusCount; ++i) {
        Bus& b = buses[i];
        // Bus gains are worked out once per block as a start and a slope, so all voices of a bus
        // follow the same line. Fading from 1 to 0 over 1 s, a 480-frame block runs from 1 to
        // 0.99. This goes on while the bus is paused.
        float g0 = b.gain, g1 = g0;
        if (b.target > g0)
            g1 = std::min(b.target, g0 + b.step * count);
        else if (b.target < g0)
            g1 = std::max(b.target, g0 - b.step * count);
        bus_start[i] = g0;
        bus_step[i] = (g1 - g0) / count;
        b.gain = g1;
    }

    for (Voice& v : voices) {
        // Voices on a paused bus keep their position, but stopping ones are still mixed, or they
        // would never reach 0 and be removed.
        if (buses[v.bus].paused && !v.stopping) continue;
        if (v.stream)
            mix_stream(v, out, frames, bus_start[v.bus], bus_step[v.bus]);
        else
            mix_sound(v, out, frames, bus_start[v.bus], bus_step[v.bus]);
    }
    // Removed in place: the vector keeps its capacity for the next block.
    std::erase_if(voices, [](const Voice& v) { return v.stopping && v.gain <= 0.0f; });

    // Still under the lock, as it updates the levels and the capture samples.
    finish_block(out, frames);
}

void Mixer::mix_sound(Voice& v, float* out, size_t frames, float bus_start, float bus_step)
{
    const Pcm& pcm = *v.sound;
    const size_t channels = pcm.channels;
    const size_t n = pcm.samples.size() / channels;
    const int16_t* x = pcm.samples.data();
    const double last = double(n - 1);
    // Source frames per output frame: a 22050 Hz sound at pitch 1 moves 0.459375.
    const double advance = double(pcm.sample_rate) * double(v.pitch) / double(kOutputRate);
    const bool gliding = v.pan != v.pan_start;
    const bool mono = channels == 1;
    const float count = float(frames);

    // A still pan is worked out once for the whole block.
    float still_left = 1.0f, still_right = 1.0f;
    if (!gliding && mono) mono_pan(clamp_pan(v.pan), still_left, still_right);

    for (size_t i = 0; i < frames; ++i) {
        // Negated so that a NaN position also counts as the end. A sound that does not loop gets
        // gain 0 here, so mix drops it after this same block.
        if (!(v.position < last)) {
            if (!v.loop) {
                v.stopping = 1;
                v.gain = v.target = 0.0f;
                break;
            }
            // A loop of one frame has no length: it holds its only frame.
            v.position = last > 0.0 ? std::fmod(v.position, last) : 0.0;
            // An infinite position leaves fmod with NaN; the loop then restarts at 0.
            if (!(v.position >= 0.0 && v.position < last)) v.position = 0.0;
        }
        ramp(v.gain, v.target, v.step);

        size_t k = size_t(v.position);
        float f = float(v.position - double(k));
        // Below last, k + 1 is always a valid frame. Only a one-frame loop goes further, and it
        // blends frame 0 with itself.
        size_t next = k + 1 < n ? k + 1 : (v.loop ? 0 : n - 1);

        float p =
            gliding ? clamp_pan(v.pan_start + (float(i) / count) * (v.pan - v.pan_start)) : v.pan;
        float left, right;
        if (mono) {
            float a = x[k], b = x[next];
            float s = (a + (b - a) * f) / 32768.0f;
            float pl = still_left, pr = still_right;
            if (gliding) mono_pan(p, pl, pr);
            left = s * pl;
            right = s * pr;
        } else {
            // Beyond two channels, only the first two of each frame are heard.
            const int16_t* fk = x + k * channels;
            const int16_t* fn = x + next * channels;
            left = (fk[0] + (fn[0] - fk[0]) * f) / 32768.0f;
            right = (fk[1] + (fn[1] - fk[1]) * f) / 32768.0f;
            balance(clamp_pan(p), left, right);
        }
        float g = (bus_start + float(i) * bus_step) * v.gain;
        out[2 * i] += g * left;
        out[2 * i + 1] += g * right;
        v.position += advance;
    }
    v.pan_start = v.pan;
    if (v.stopping && v.gain < 0.0f) v.gain = 0.0f;
}

void Mixer::mix_stream(Voice& v, float* out, size_t frames, float bus_start, float bus_step)
{
    if (scratch.size() < 2 * frames) scratch.resize(2 * frames);
    // The count is capped so that a source reporting too many frames cannot push the fill below
    // past its end.
    size_t delivered = std::min(v.stream->read(scratch.data(), frames), frames);
    // The scratch buffer is reused, so without this a short read would play leftovers of an
    // earlier block.
    std::fill(scratch.begin() + 2 * delivered, scratch.begin() + 2 * frames, 0.0f);
    const float count = float(frames);
    for (size_t i = 0; i < frames; ++i) {
        ramp(v.gain, v.target, v.step);
        float p = clamp_pan(v.pan_start + (float(i) / count) * (v.pan - v.pan_start));
        float left = scratch[2 * i], right = scratch[2 * i + 1];
        balance(p, left, right);
        float g = (bus_start + float(i) * bus_step) * v.gain;
        out[2 * i] += g * left;
        out[2 * i + 1] += g * right;
    }
    // Only delivered frames count, so voice_time stands still while a source has nothing to give.
    v.position += double(delivered);
    v.pan_start = v.pan;
    // A short read alone may just mean the source is late. One that ends exactly on a block
    // boundary is noticed in the next block.
    if (delivered < frames && v.stream->finished()) {
        v.stopping = 1;
        v.gain = v.target = 0.0f;
    }
}

// Master gain and the soft limiter: above 0.8 the level bends towards 1 and
// never reaches it.
void Mixer::finish_block(float* out, size_t frames)
{
    const size_t samples = 2 * frames;
    for (size_t i = 0; i < samples; ++i) {
        float v = out[i] * master_gain;
        float m = std::fabs(v);
        if (m > 0.8f) {
            // Example: a level of 1.0 gives e = 1 and comes out as 0.9; 1.8 gives e = 5 and about
            // 0.967. At 0.8 the curve has slope 1, so there is no kink.
            float e = (m - 0.8f) / 0.2f;
            m = 0.8f + 0.2f * e / (e + 1.0f);
            v = v < 0.0f ? -m : m;
        }
        out[i] = v;
        // Levels are taken after master gain and limiter, so they describe what is actually put
        // out.
        peak = std::max(peak, m);
        sum_squares += double(v) * double(v);
    }
    frames_measured += frames;
    if (!capturing) return;
    for (size_t i = 0; i < samples; ++i) {
        float v = out[i];
        int16_t s = v < -1.0f ? -32767 : v > 1.0f ? 32767 : int16_t(std::lround(v * 32767.0f));
        capture_samples.push_back(s);
    }
}

// Must be called without the lock, because mix takes it and the mutex is not recursive.
void Mixer::advance(double seconds)
{
    if (output) return;
    if (!(seconds > 0.0)) return;
    // The fraction of a frame is carried over: 1/144 s is 333.33 frames, of which 333 are mixed
    // now. 1/60 s is 800, mixed as 480 and 320.
    accumulator += seconds * double(kOutputRate);
    while (accumulator >= 1.0) {
        size_t n = std::min(size_t(accumulator), kBlockFrames);
        mix(block.data(), n);
        accumulator -= double(n);
    }
}

// [SECTION] Capture
//
// RIFF WAVE, 16-bit PCM stereo, little-endian:
//   0  "RIFF"   4  data bytes + 36   8  "WAVE"
//   12 "fmt "   16 16                20 1 (PCM)      22 2 (channels)
//   24 rate     28 rate x 4          32 4 (block)    34 16 (bits)
//   36 "data"   40 data bytes        44 samples, left then right

bool Mixer::set_capture_path(const std::string& path)
{
    // Starts afresh, dropping samples not yet written. The path is not tried until write_capture.
    std::lock_guard<std::mutex> lock(mutex);
    capture_samples.clear();
    capture_path = path;
    capturing = 1;
    return true;
}

void Mixer::write_capture()
{
    std::vector<int16_t> samples;
    std::string path;
    {
        // The samples are swapped out under the lock and written after it, so mix never waits for
        // the disk. Clearing the flag makes a second call, such as the destructor's, do nothing.
        std::lock_guard<std::mutex> lock(mutex);
        if (!capturing) return;
        capturing = 0;
        samples.swap(capture_samples);
        path.swap(capture_path);
    }
    if (write_wav(path, samples, kOutputRate))
        log_message(1, "Audio: wrote %s (%.1f s)", path.c_str(),
                    double(samples.size()) / 2.0 / double(kOutputRate));
    else
        log_message(2, "Audio: could not write %s", path.c_str());
}

namespace {

// Stores the low 16 bits, low byte first, whatever the host's byte order; put_u32 relies on the
// upper bits being dropped.
void put_u16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put_u32(uint8_t* p, uint32_t v)
{
    put_u16(p, v);
    put_u16(p + 2, v >> 16);
}

} // namespace

bool write_wav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate)
{
    // The sizes are 32-bit: a longer capture cannot be described truthfully.
    uint64_t data_bytes = 2 * uint64_t(samples.size());
    // 36 is the header's 44 bytes less the 8 that the RIFF size does not count.
    if (data_bytes + 36 > UINT32_MAX) return false;
    std::vector<uint8_t> file(44 + data_bytes);
    uint8_t* p = file.data();
    std::memcpy(p, "RIFF", 4);
    put_u32(p + 4, uint32_t(data_bytes + 36));
    // Two ids in one copy: "WAVE" at 8 and "fmt " at 12.
    std::memcpy(p + 8, "WAVEfmt ", 8);
    put_u32(p + 16, 16);
    put_u16(p + 20, 1);
    put_u16(p + 22, 2);
    put_u32(p + 24, rate);
    put_u32(p + 28, rate * 4);
    put_u16(p + 32, 4);
    put_u16(p + 34, 16);
    std::memcpy(p + 36, "data", 4);
    put_u32(p + 40, uint32_t(data_bytes));
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE and is stored as FE FF.
    for (size_t i = 0; i < samples.size(); ++i)
        put_u16(p + 44 + 2 * i, uint16_t(samples[i]));
    return fs::write_file_atomic(path, file.data(), file.size());
}

} // namespace eng::audio
