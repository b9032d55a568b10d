// The mixer: voice ids, positions, pan, pitch, fades and stops, buses, the
// limiter, levels, advance and the WAV capture.
#include "eng/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"

namespace {

using eng::audio::Mixer;
using eng::audio::Pcm;
using eng::audio::PlayParams;

// Takes any channel count and sample list unchecked, so the tests can also build malformed sounds
// that play must refuse. With two channels the samples are interleaved, left first.
std::shared_ptr<Pcm> sound(uint32_t channels, uint32_t rate, std::vector<int16_t> samples)
{
    auto p = std::make_shared<Pcm>();
    p->channels = channels;
    p->sample_rate = rate;
    p->samples = std::move(samples);
    return p;
}

// A mono sound holding one value for `frames` frames.
std::shared_ptr<Pcm> steady(int16_t value, size_t frames, uint32_t rate = 48000)
{
    // The round brackets matter: in braces, frames and value would be read as a list of two
    // samples.
    return sound(1, rate, std::vector<int16_t>(frames, value));
}

PlayParams on_bus(uint8_t bus, bool loop = false)
{
    PlayParams p;
    p.bus = bus;
    p.loop = loop ? 1 : 0;
    return p;
}

// Mixes one run of frames and returns it as interleaved stereo: frame i has its left sample at 2 *
// i and its right at 2 * i + 1. The buffer starts at -99, a value the limiter cannot give, so a
// sample the mixer fails to write makes the comparison in the test fail instead of passing as
// silence.
std::vector<float> mix(Mixer& m, size_t frames = eng::audio::kBlockFrames)
{
    std::vector<float> out(2 * frames, -99.0f);
    m.mix(out.data(), frames);
    return out;
}

// Collects log messages with their levels while it lives. The sink holds a pointer to this object,
// so the destructor must remove it. Tests that log from a mixer declare this first: the mixer is
// then destroyed before it, and a message from the mixer's destructor still finds a live sink.
struct LogLines {
    std::vector<std::pair<int, std::string>> lines;
    LogLines()
    {
        eng::set_log_sink(
            [this](int level, const std::string& text) { lines.emplace_back(level, text); });
    }
    ~LogLines() { eng::set_log_sink(nullptr); }
};

TEST(AudioMixer, BusNames)
{
    const char* expected[] = {"sfx", "car",   "dialogue", "music", "ambience",
                              "ui",  "movie", "?",        "?"};
    // The ninth pass asks for bus 255 instead of 8, so both the first number past the last bus and
    // the largest possible one must give "?".
    for (uint8_t i = 0; i < 9; ++i)
        EXPECT_STREQ(eng::audio::bus_name(i == 8 ? 255 : i), expected[i]);
}

TEST(AudioMixer, IdsStartAtOneSkipZeroAndRefusedSoundsGetNone)
{
    Mixer m;
    EXPECT_EQ(m.play(steady(1, 10), {}), 1u);
    EXPECT_EQ(m.play(steady(1, 10), {}), 2u);

    struct Case {
        const char* what;
        std::shared_ptr<Pcm> pcm;
        uint8_t bus;
    };
    const Case refused[] = {
        {"empty pointer", nullptr, 0},
        {"no channel", sound(0, 48000, {1, 2, 3}), 0},
        {"fewer samples than channels", sound(3, 48000, {1, 2}), 0},
        {"no samples", sound(1, 48000, {}), 0},
        {"bus above 6", steady(1, 10), 7},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // The table is const and play takes the pointer over, so each case hands in a copy.
        std::shared_ptr<Pcm> pcm = c.pcm;
        EXPECT_EQ(m.play(std::move(pcm), on_bus(c.bus)), 0u);
    }
    EXPECT_EQ(m.voice_count(), 2u);
    // A refused sound takes no id.
    EXPECT_EQ(m.play(steady(1, 10), {}), 3u);

    // Puts the counter at its last value: that id is still given out, and the next one wraps past
    // 0 to 1, because 0 is the answer for a refused sound.
    m.next_id = UINT32_MAX;
    EXPECT_EQ(m.play(steady(1, 10), {}), UINT32_MAX);
    EXPECT_EQ(m.play(steady(1, 10), {}), 1u);
    EXPECT_EQ(m.play_stream(nullptr, {}), 0u);
}

TEST(AudioMixer, PlayTakesTheSoundPointerOver)
{
    Mixer m;
    std::shared_ptr<Pcm> pcm = steady(1, 10);
    // A weak pointer watches the sound without owning it, so a count of 1 after play means that
    // the voice holds the one remaining reference.
    std::weak_ptr<Pcm> watch = pcm;
    ASSERT_NE(m.play(std::move(pcm), {}), 0u);
    EXPECT_EQ(pcm, nullptr);
    EXPECT_EQ(watch.use_count(), 1);
}

TEST(AudioMixer, StartOffsetIsHeldToTheSound)
{
    struct Case {
        double start;
        double expected_seconds;
    };
    // 100 frames at 1000 Hz: the last frame begins at 0.099 s.
    const Case cases[] = {{0.05, 0.05}, {5.0, 0.099}, {-1.0, 0.0}, {0.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Mixer m;
        PlayParams p;
        p.start = c.start;
        uint32_t id = m.play(steady(1, 100, 1000), p);
        // Nothing has been mixed yet, so voice_time gives the start position itself, in seconds of
        // the sound: 0.05 s is frame 50 of 100.
        EXPECT_NEAR(m.voice_time(id), c.expected_seconds, 1e-9);
    }
}

// With a single frame the sound's start is also its end, so there is nothing to hear, and the
// block that finds this out also removes the voice.
TEST(AudioMixer, OneFrameSoundIsSilentAndGoneAfterOneBlock)
{
    Mixer m;
    m.play(steady(20000, 1), {});
    std::vector<float> out = mix(m);
    for (float s : out)
        ASSERT_EQ(s, 0.0f);
    EXPECT_EQ(m.voice_count(), 0u);
}

TEST(AudioMixer, LoopOfNFramesRepeatsEveryNMinusOneFrames)
{
    Mixer m;
    // Four frames at the output rate: 0.1, 0.2, 0.3, 0.4 (the last is only
    // ever reached as the loop's end).
    m.play(sound(1, 48000, {3277, 6554, 9830, 13107}), on_bus(0, true));
    std::vector<float> out = mix(m, 12);
    const float expected[] = {3277, 6554, 9830};
    // Four frames give a period of three: output frame 3 is 3277 again, not 13107, and the 12
    // frames are four full rounds.
    for (size_t i = 0; i < 12; ++i)
        EXPECT_NEAR(out[2 * i], expected[i % 3] / 32768.0f, 1e-6) << i;
    EXPECT_EQ(m.voice_count(), 1u);
}

// By the N - 1 rule this loop would have a length of zero, so the mixer has to treat it apart and
// hold the frame: 16384 / 32768 = 0.5.
TEST(AudioMixer, LoopOfOneFrameHoldsItsFrame)
{
    Mixer m;
    m.play(steady(16384, 1), on_bus(0, true));
    std::vector<float> out = mix(m, 8);
    for (float s : out)
        EXPECT_NEAR(s, 0.5f, 1e-6);
    EXPECT_EQ(m.voice_count(), 1u);
}

TEST(AudioMixer, PanOfMonoAndStereoSounds)
{
    struct Case {
        const char* what;
        uint32_t channels;
        float pan;
        float left, right;
    };
    const float half = 0.5f;
    const Case cases[] = {
        {"mono centre plays full on both sides", 1, 0.0f, half, half},
        {"mono full left", 1, -1.0f, half, 0.0f},
        {"mono full right", 1, 1.0f, 0.0f, half},
        {"mono half right", 1, 0.5f, half * std::cos(0.375f * float(M_PI)) * 1.4142135f, half},
        {"stereo centre", 2, 0.0f, half, half},
        {"stereo half left turns the right down", 2, -0.5f, half, half * 0.5f},
        {"stereo full right silences the left", 2, 1.0f, 0.0f, half},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer m;
        PlayParams p;
        p.pan = c.pan;
        // The sound has 200 frames for a mix of 100, so it cannot end within the block. Frames 0
        // and 99 are both compared, because a pan given at play applies in full from the first
        // frame and does not glide.
        m.play(sound(c.channels, 48000, std::vector<int16_t>(200 * c.channels, 16384)), p);
        std::vector<float> out = mix(m, 100);
        EXPECT_NEAR(out[0], c.left, 1e-5);
        EXPECT_NEAR(out[1], c.right, 1e-5);
        EXPECT_NEAR(out[198], c.left, 1e-5);
        EXPECT_NEAR(out[199], c.right, 1e-5);
    }
}

TEST(AudioMixer, SetVoiceGlidesThePanOverTheNextBlock)
{
    Mixer m;
    uint32_t id = m.play(steady(16384, 10000), {});
    m.set_voice(id, 1.0f, 1.0f, -3.0f); // held to -1
    std::vector<float> out = mix(m, 100);
    EXPECT_NEAR(out[1], 0.5f, 1e-5); // starts at the centre
    // The right sample of frame 50, halfway through the block, must lie strictly between the old
    // level and silence; a jump at either end of the block would fail here.
    EXPECT_GT(out[2 * 50 + 1], 0.0f);
    EXPECT_LT(out[2 * 50 + 1], 0.5f);
    out = mix(m, 100);
    EXPECT_NEAR(out[0], 0.5f, 1e-5); // full left from then on
    EXPECT_NEAR(out[1], 0.0f, 1e-5);
}

// The source step per output frame is pitch x sound rate / 48000. At pitch 1 that is 0.459375, so
// a block of 480 frames uses 220.5 source frames, and at pitch 2 it uses 441. Zero and negative
// pitches are held to 0.01, or 2.205 frames, so a voice neither stands still nor runs backwards.
TEST(AudioMixer, PitchAndRateSetTheSourceStep)
{
    struct Case {
        float pitch;
        double expected_frames; // source frames after one 480-frame block
    };
    const Case cases[] = {{1.0f, 480 * 22050 / 48000.0},
                          {2.0f, 2 * 480 * 22050 / 48000.0},
                          {0.0f, 0.01 * 480 * 22050 / 48000.0},
                          {-5.0f, 0.01 * 480 * 22050 / 48000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        Mixer m;
        PlayParams p;
        p.pitch = c.pitch;
        uint32_t id = m.play(steady(100, 22050, 22050), p);
        mix(m);
        // voice_time counts seconds of the sound, not of the output, so multiplying by the sound's
        // own rate gives source frames.
        EXPECT_NEAR(m.voice_time(id) * 22050, c.expected_frames, 1e-3);
    }
}

TEST(AudioMixer, StopFadesOverAtLeast48FramesThenTheVoiceGoes)
{
    Mixer m;
    uint32_t id = m.play(steady(16384, 48000), {});
    m.stop(id, 0.0f);
    // A stopped voice no longer counts as playing from the moment of the call, but voice_count
    // includes it until its fade has been mixed.
    EXPECT_FALSE(m.is_playing(id));
    EXPECT_EQ(m.voice_count(), 1u);
    std::vector<float> out = mix(m);
    // Gain 1 falls by 1/48 a frame: frame i plays at 1 - (i + 1) / 48.
    for (size_t i = 0; i < 48; ++i)
        EXPECT_NEAR(out[2 * i], 0.5f * (1.0f - float(i + 1) / 48.0f), 1e-4) << i;
    for (size_t i = 48; i < 480; ++i)
        ASSERT_EQ(out[2 * i], 0.0f) << i;
    EXPECT_EQ(m.voice_count(), 0u);
}

TEST(AudioMixer, StoppingVoicesIgnoreFadesAndCanBeStoppedAgain)
{
    Mixer m;
    uint32_t id = m.play(steady(16384, 48000), {});
    // This fade would last 48000 frames. The fade back to full gain and the new pitch that follow
    // must not revive or change the voice.
    m.stop(id, 1.0f);
    m.fade(id, 1.0f, 0.0f);
    m.set_voice(id, 1.0f, 2.0f, 0.0f);
    mix(m, 10);
    // At the refused pitch of 2 the voice would have reached 20 / 48000.
    EXPECT_NEAR(m.voice_time(id), 10.0 / 48000, 1e-9); // pitch unchanged
    // The second stop shortens the fade to the 48-frame minimum, so the next 480 frames finish it;
    // under the first stop alone the voice would still be there.
    m.stop(id, 0.0f);                                  // a shorter fade
    mix(m, 480);
    EXPECT_EQ(m.voice_count(), 0u);
}

// A fade to zero differs from a stop: the gain gets to zero after 48 frames, yet the voice keeps
// its place and its time moves on by the whole block, so a later fade can bring it back.
TEST(AudioMixer, FadedToZeroAVoiceKeepsPlayingSilently)
{
    Mixer m;
    uint32_t id = m.play(steady(16384, 48000), {});
    m.fade(id, 0.0f, 0.001f);
    std::vector<float> out = mix(m);
    EXPECT_EQ(out[2 * 479], 0.0f);
    EXPECT_TRUE(m.is_playing(id));
    EXPECT_EQ(m.voice_count(), 1u);
    EXPECT_NEAR(m.voice_time(id), 0.01, 1e-9);
    m.fade(id, 1.0f, 0.001f);
    out = mix(m);
    EXPECT_NEAR(out[2 * 479], 0.5f, 1e-5);
}

TEST(AudioMixer, FadeInStartsSilentAndRisesToTheGain)
{
    Mixer m;
    PlayParams p;
    p.gain = 0.5f;
    p.fade_in = 0.005f; // 240 frames
    m.play(steady(32000, 48000), p);
    std::vector<float> out = mix(m);
    float full = 0.5f * 32000 / 32768.0f;
    // The gain has already risen by one step when a frame is mixed: frame i plays at (i + 1) / 240
    // of the full level. Frame 0 is therefore not quite zero, frame 119 is exactly half, and frame
    // 300 lies past the fade.
    EXPECT_NEAR(out[0], full / 240, 1e-5);
    EXPECT_NEAR(out[2 * 119], full / 2, 1e-4);
    EXPECT_NEAR(out[2 * 300], full, 1e-5);
}

TEST(AudioMixer, BusFadeSilencesWithoutStopping)
{
    Mixer m;
    uint32_t music = m.play(steady(16384, 96000), on_bus(3));
    uint32_t sfx = m.play(steady(8192, 96000), on_bus(0));
    // A bus fade of zero seconds still takes 48 frames, so one block is mixed and dropped before
    // the output is compared. What remains is the sound on bus 0: 8192 / 32768 = 0.25.
    m.fade_bus(3, 0.0f, 0.0f);
    mix(m); // the 48-frame fade
    std::vector<float> out = mix(m);
    for (size_t i = 0; i < 480; ++i)
        ASSERT_NEAR(out[2 * i], 0.25f, 1e-6);
    EXPECT_TRUE(m.is_playing(music));
    EXPECT_EQ(m.bus_voice_count(3), 1u);
    EXPECT_NEAR(m.voice_time(music), m.voice_time(sfx), 1e-9); // it went on all the same

    m.fade_bus(3, 1.0f, 0.01f); // one block
    out = mix(m);
    EXPECT_NEAR(out[0], 0.25f, 1e-4);
    // A bus fade counts from the start of the frame, unlike a voice's fade: frame i has i / 480 of
    // the way behind it. Frame 0 still lacks the music, and frame 479 is one step short of the
    // full 0.75.
    EXPECT_NEAR(out[2 * 479], 0.25f + 0.5f * 479 / 480, 1e-5);
}

TEST(AudioMixer, PausedBusHoldsItsVoicesUntilTheyAreStopped)
{
    Mixer m;
    uint32_t id = m.play(steady(16384, 48000), on_bus(5));
    mix(m, 100);
    m.pause_bus(5, 1);
    std::vector<float> out = mix(m);
    for (float s : out)
        ASSERT_EQ(s, 0.0f);
    EXPECT_NEAR(m.voice_time(id), 100.0 / 48000, 1e-9);
    EXPECT_TRUE(m.is_playing(id));

    // A stopping voice has to be mixed even on a paused bus, since its fade moves on only by
    // mixing; held back, it would stay in the list until the bus was resumed.
    m.stop(id, 0.0f);
    out = mix(m);
    EXPECT_GT(out[0], 0.0f); // a stopping voice is mixed to fade out
    EXPECT_EQ(m.voice_count(), 0u);
}

TEST(AudioMixer, StopBusStopsOnlyThatBus)
{
    Mixer m;
    uint32_t a = m.play(steady(1, 48000), on_bus(2));
    uint32_t b = m.play(steady(1, 48000), on_bus(2));
    uint32_t c = m.play(steady(1, 48000), on_bus(4));
    m.stop_bus(2, 0.0f);
    EXPECT_FALSE(m.is_playing(a));
    EXPECT_FALSE(m.is_playing(b));
    EXPECT_TRUE(m.is_playing(c));
    // bus_voice_count leaves stopping voices out, so it is 0 at once, while voice_count drops to 1
    // only after the block that ends the fades.
    EXPECT_EQ(m.bus_voice_count(2), 0u);
    mix(m);
    EXPECT_EQ(m.voice_count(), 1u);
}

// The middle voice runs out of its 100 frames inside the 200-frame block. Its removal must close
// the gap without swapping the last voice into it.
TEST(AudioMixer, AVoiceThatEndsStopsAndTheOthersKeepTheirOrder)
{
    Mixer m;
    uint32_t a = m.play(steady(1, 1000), {});
    uint32_t b = m.play(steady(1, 100), {});
    uint32_t c = m.play(steady(1, 1000), {});
    mix(m, 200);
    EXPECT_FALSE(m.is_playing(b));
    ASSERT_EQ(m.voices.size(), 2u);
    EXPECT_EQ(m.voices[0].id, a);
    EXPECT_EQ(m.voices[1].id, c);
}

// A stream that gives a fixed number of frames of one value, then ends.
struct FixedStream : eng::audio::StreamSource {
    float value;
    size_t left;
    FixedStream(float v, size_t frames) : value(v), left(frames) {}
    // Writes interleaved stereo and returns the number of frames given, which is fewer than asked
    // once the supply runs short. The rest of the buffer is left untouched, so the mixer must go
    // by the returned count.
    size_t read(float* stereo, size_t frames) override
    {
        size_t n = std::min(frames, left);
        for (size_t i = 0; i < 2 * n; ++i)
            stereo[i] = value;
        left -= n;
        return n;
    }
    // Turns true with the read that hands out the last frame, not with a later empty one.
    bool finished() override { return left == 0; }
};

TEST(AudioMixer, StreamVoicesPlayUntilTheirSourceEnds)
{
    Mixer m;
    uint32_t id = m.play_stream(std::make_shared<FixedStream>(0.25f, 700), {});
    std::vector<float> out = mix(m);
    EXPECT_NEAR(out[0], 0.25f, 1e-6);
    EXPECT_NEAR(m.voice_time(id), 480.0 / 48000, 1e-9);
    // The first block took 480 of the 700 frames, so 220 are left: frame 219 is the last one with
    // sound, and the voice goes with this same block.
    out = mix(m);
    EXPECT_NEAR(out[2 * 219], 0.25f, 1e-6);
    EXPECT_EQ(out[2 * 220], 0.0f); // frames it did not give are silent
    EXPECT_EQ(m.voice_count(), 0u);
}

// Up to 0.8 a sample passes unchanged. Above that, with x = (|s| - 0.8) / 0.2, it becomes 0.8 +
// 0.2 * x / (1 + x) with its sign kept: 1.0 gives x = 1 and 0.9, while 9.0 gives x = 41 and about
// 0.995. The curve nears 1 without getting there.
TEST(AudioMixer, LimiterBendsLoudSamplesBelowOne)
{
    struct Case {
        float input;
        float expected;
    };
    const Case cases[] = {{0.5f, 0.5f},
                          {0.8f, 0.8f},
                          {1.0f, 0.9f},
                          {-1.0f, -0.9f},
                          {9.0f, 0.8f + 0.2f * 41.0f / 42.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        Mixer m;
        // A stream is used because its floats can go beyond 1, which a 16-bit sound cannot.
        m.play_stream(std::make_shared<FixedStream>(c.input, 10000), {});
        std::vector<float> out = mix(m, 10);
        EXPECT_NEAR(out[0], c.expected, 1e-5);
        EXPECT_LT(std::fabs(out[0]), 1.0f);
    }
    Mixer m;
    // Eight voices near full scale times 1000 come to about 8000 before the limiter. The result is
    // within about 0.000005 of 1 and must not round up to it.
    m.set_master_gain(1000.0f);
    for (int i = 0; i < 8; ++i)
        m.play(steady(32767, 1000), {});
    for (float s : mix(m, 100))
        ASSERT_LT(s, 1.0f);
}

TEST(AudioMixer, MasterGainIsNeverNegative)
{
    Mixer m;
    m.set_master_gain(-2.0f);
    // A negative gain is held to 0; kept as it was, it would turn the wave over and still be
    // heard.
    EXPECT_EQ(m.master_gain, 0.0f);
    m.play(steady(16384, 1000), {});
    for (float s : mix(m, 10))
        ASSERT_EQ(s, 0.0f);
}

TEST(AudioMixer, LevelsMeasureSinceTheLastTake)
{
    Mixer m;
    m.play(steady(16384, 48000), {});
    mix(m, 100);
    // Starting at -1, which neither level can be, shows that take_levels writes both results.
    float peak = -1, rms = -1;
    m.take_levels(&peak, &rms);
    EXPECT_NEAR(peak, 0.5f, 1e-6);
    EXPECT_NEAR(rms, 0.5f, 1e-6);
    // Taking the levels also resets them, and nothing was mixed in between, so both are 0.
    m.take_levels(&peak, &rms);
    EXPECT_EQ(peak, 0.0f);
    EXPECT_EQ(rms, 0.0f);
}

TEST(AudioMixer, AdvanceMixesWholeFramesAndCarriesTheRest)
{
    Mixer m;
    uint32_t id = m.play(steady(1, 48000), {});
    // Half a frame is too little to mix, so the position stays at 0, but the half is kept and the
    // second call completes one frame.
    m.advance(0.5 / 48000);
    EXPECT_EQ(m.voice_time(id), 0.0);
    m.advance(0.5 / 48000);
    EXPECT_NEAR(m.voice_time(id), 1.0 / 48000, 1e-12);
    m.advance(0.0251); // 1204.8 frames: three blocks, the last of 244
    // One frame from before plus 1204 now; the remaining 0.8 of a frame is carried on.
    EXPECT_NEAR(m.voice_time(id), 1205.0 / 48000, 1e-9);
    m.advance(-1.0);
    EXPECT_NEAR(m.voice_time(id), 1205.0 / 48000, 1e-9);
    // Voices end without an output.
    m.advance(1.0);
    EXPECT_EQ(m.voice_count(), 0u);
}

// A missing file gives an empty vector. The helpers below index without a bounds check, so a test
// must assert the size before it uses them.
std::vector<uint8_t> read_bytes(const std::string& path)
{
    auto bytes = eng::fs::read_file(path);
    return bytes ? *bytes : std::vector<uint8_t>();
}

// Builds the number byte by byte, lowest first, whatever the byte order of the machine. The casts
// come before the shifts so that a top byte of 128 or more does not overflow a signed int.
uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// The index counts single samples after the 44 header bytes, not frames: sample 11 is the right
// side of frame 5, at bytes 66 and 67. Going through uint16_t brings the sign back for negative
// samples.
int16_t sample_at(const std::vector<uint8_t>& b, size_t index)
{
    return int16_t(uint16_t(b[44 + 2 * index] | b[45 + 2 * index] << 8));
}

TEST(AudioMixer, CaptureWritesWhatWasMixedAsRiffWave)
{
    engtest::TempFolder dir("audio-capture");
    std::string path = dir.path + "/capture.wav";
    LogLines log;
    {
        Mixer m;
        // Ten frames: four are mixed before the capture and six within it, so the stream has ended
        // when the next one starts and the two never add up.
        m.play_stream(std::make_shared<FixedStream>(0.5f, 10), {});
        mix(m, 4); // before the capture: not written
        EXPECT_TRUE(m.set_capture_path(path));
        mix(m, 6);
        m.play_stream(std::make_shared<FixedStream>(-2.0f, 10), {});
        mix(m, 2);
        m.write_capture();
    }
    std::vector<uint8_t> b = read_bytes(path);
    // Six frames of the first stream and two of the second, at 4 bytes a frame, make 32 bytes of
    // samples.
    ASSERT_EQ(b.size(), 44u + 8 * 4);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    EXPECT_EQ(le32(b, 4), 36u + 32);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(le32(b, 16), 16u);
    // Two 16-bit fields read as one number: the format, 1, in the low half and the channel count,
    // 2, in the high half.
    EXPECT_EQ(le32(b, 20), 1u | 2u << 16);
    EXPECT_EQ(le32(b, 24), 48000u);
    EXPECT_EQ(le32(b, 28), 192000u);
    EXPECT_EQ(le32(b, 32), 4u | 16u << 16);
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    EXPECT_EQ(le32(b, 40), 32u);
    EXPECT_EQ(sample_at(b, 0), 16384); // 0.5 x 32767 = 16383.5, away from 0
    EXPECT_EQ(sample_at(b, 11), 16384);
    // The first stream has ended; -2 goes through the limiter to
    // -(0.8 + 0.2 x 6 / 7).
    EXPECT_EQ(sample_at(b, 12), int16_t(std::lround(-(0.8 + 0.2 * 6.0 / 7.0) * 32767)));
    // The mixer was destroyed in the block above, after write_capture; a single line shows that
    // its destructor did not write the capture a second time.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, 1);
    EXPECT_EQ(log.lines[0].second, "Audio: wrote " + path + " (0.0 s)");
}

TEST(AudioMixer, CaptureEndsWithTheMixerAndRestartsOnANewPath)
{
    engtest::TempFolder dir("audio-capture");
    std::string first = dir.path + "/first.wav", second = dir.path + "/second.wav";
    {
        Mixer m;
        m.play(steady(16384, 48000 * 3), {});
        m.set_capture_path(first);
        mix(m, 100);
        m.set_capture_path(second); // drops the 100 frames
        // advance feeds the capture as mix does: 100 steps of 480 frames give the 48000 frames
        // expected below. No write_capture follows, so the file comes from the mixer's destructor.
        for (int i = 0; i < 100; ++i)
            m.advance(0.01);
    }
    // The first path never gets a file, as changing the path drops its frames instead of writing
    // them.
    EXPECT_FALSE(eng::fs::read_file(first));
    std::vector<uint8_t> b = read_bytes(second);
    ASSERT_EQ(b.size(), 44u + 48000 * 4);
}

TEST(AudioMixer, WriteCaptureWithoutACaptureDoesNothing)
{
    LogLines log;
    Mixer m;
    m.write_capture();
    EXPECT_TRUE(log.lines.empty());
}

TEST(AudioMixer, FailedCaptureWriteIsAWarning)
{
    engtest::TempFolder dir("audio-capture");
    // A file where the folder should be: the write cannot succeed.
    ASSERT_TRUE(eng::fs::write_text_atomic(dir.path + "/plain", "x"));
    std::string path = dir.path + "/plain/c.wav";
    LogLines log;
    Mixer m;
    m.set_capture_path(path);
    mix(m, 10);
    m.write_capture();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, 2);
    EXPECT_EQ(log.lines[0].second, "Audio: could not write " + path);
    m.write_capture(); // the samples are gone either way
    EXPECT_EQ(log.lines.size(), 1u);
}

} // namespace
