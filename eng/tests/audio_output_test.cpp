// The ALSA output against ALSA's own null and file devices: this machine has
// no sound card, so each test points ALSA_CONFIG_PATH at a configuration of
// its own whose "default" device writes what it is given to a file (or
// refuses), and compares that file with the mixer's capture. The output
// thread's tests carry "Thread" in their suite name, so the thread-checking
// build picks them up.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "eng/audio/alsa_output.h"
#include "eng/audio/mixer.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"

namespace {

using eng::audio::Mixer;
using eng::audio::Pcm;

struct LogLines {
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> lines;
    LogLines()
    {
        eng::set_log_sink([this](int level, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(level, text);
        });
    }
    ~LogLines() { eng::set_log_sink(nullptr); }
};

// ALSA reads its configuration from the file ALSA_CONFIG_PATH names.
struct AlsaConfig {
    engtest::TempFolder dir{"audio-alsa"};
    std::string raw;

    explicit AlsaConfig(const std::string& text)
    {
        raw = dir.path + "/device.raw";
        std::string conf = text;
        for (size_t at; (at = conf.find("@RAW@")) != std::string::npos;)
            conf.replace(at, 5, raw);
        std::string path = dir.path + "/asound.conf";
        eng::fs::write_text_atomic(path, conf);
        setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    }
    ~AlsaConfig() { unsetenv("ALSA_CONFIG_PATH"); }
};

// A device that takes every write at once and keeps the bytes in a file.
const char* kFileDevice = R"(
pcm.!default {
    type file
    slave.pcm { type null }
    file "@RAW@"
    format "raw"
}
)";

// A device of one channel only, without conversion.
const char* kMonoDevice = R"(
pcm.nul { type null }
pcm.!default {
    type multi
    slaves.a.pcm "nul"
    slaves.a.channels 1
    bindings.0.slave a
    bindings.0.channel 0
}
)";

std::shared_ptr<Pcm> tone(size_t frames)
{
    auto p = std::make_shared<Pcm>();
    p->channels = 1;
    p->sample_rate = 48000;
    p->samples.resize(frames);
    for (size_t i = 0; i < frames; ++i)
        p->samples[i] = int16_t((i * 97) % 20000 - 10000);
    return p;
}

// Waits, up to two seconds, until the output thread has played `seconds` of
// the voice; a loaded machine may start the thread late.
double wait_until_played(Mixer& m, uint32_t id, double seconds)
{
    double played = 0.0;
    for (int i = 0; i < 200 && (played = m.voice_time(id)) < seconds; ++i)
        eng::sleep_for(0.01);
    return played;
}

std::vector<int16_t> read_samples(const std::string& path, size_t skip_bytes)
{
    std::vector<int16_t> s;
    auto bytes = eng::fs::read_file(path);
    if (!bytes || bytes->size() < skip_bytes) return s;
    s.resize((bytes->size() - skip_bytes) / 2);
    std::memcpy(s.data(), bytes->data() + skip_bytes, s.size() * 2);
    return s;
}

TEST(AudioOutput, NoDeviceLeavesTheGameSilent)
{
    AlsaConfig config("");
    LogLines log;
    Mixer m;
    EXPECT_FALSE(m.start_output());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, 2);
    EXPECT_EQ(log.lines[0].second,
              "Audio: no sound device (No such file or directory); the game runs silent");
    // Without an output the main thread drives the mixer.
    uint32_t id = m.play(tone(4800), {});
    m.advance(0.01);
    EXPECT_NEAR(m.voice_time(id), 0.01, 1e-9);
}

TEST(AudioOutput, ADeviceWithoutStereoIsRefused)
{
    AlsaConfig config(kMonoDevice);
    LogLines log;
    Mixer m;
    EXPECT_FALSE(m.start_output());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(
        log.lines[0].second,
        "Audio: the sound device took no 16-bit stereo (Invalid argument); the game runs silent");
    EXPECT_EQ(m.output, nullptr);
}

TEST(AudioOutput, WithoutTheLibraryEveryStartWarnsAndTheMixerStillRuns)
{
    std::string command =
        std::string(TLN_TEST_HELPER_DIR) + "/eng_audio_no_alsa libtessaline-no-such-asound.so.2";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> lines;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        lines.emplace_back(line);
        lines.back().pop_back();
    }
    EXPECT_EQ(pclose(pipe), 0);
    const std::string warning =
        "log 2 Audio: no ALSA library (libasound.so.2); the game runs silent";
    std::vector<std::string> expected = {
        warning,      "start 0", warning, "start 0", "problem no ALSA library (libasound.so.2)",
        "time 0.050", "voices 0"};
    EXPECT_EQ(lines, expected);
}

TEST(AudioOutput, WithoutASoundCardAlsaKeepsItsOwnMessagesToItselfAndTheReasonIsKept)
{
    // A device on a card no machine has: ALSA's own messages about it
    // ("Cannot get card index for ...") would go to standard error, which
    // the helper shares with its standard output here.
    AlsaConfig config("pcm.!default { type hw card \"tessaline-no-card\" }\n");
    std::string command =
        std::string(TLN_TEST_HELPER_DIR) + "/eng_audio_no_alsa libasound.so.2 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char line[512];
    while (fgets(line, sizeof line, pipe))
        out += line;
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;
    EXPECT_EQ(out.rfind("log 2 Audio: no sound device (", 0), 0u) << out;
    EXPECT_NE(out.find("problem no sound device ("), std::string::npos) << out;
}

TEST(AudioOutputThread, TheDeviceGetsWhatTheMixerCaptured)
{
    AlsaConfig config(kFileDevice);
    std::string capture = config.dir.path + "/capture.wav";
    LogLines log;
    {
        Mixer m;
        m.set_capture_path(capture);
        uint32_t id = m.play(tone(48000), {});
        ASSERT_TRUE(m.start_output());
        EXPECT_TRUE(m.start_output()); // already running: nothing new
        EXPECT_GE(wait_until_played(m, id, 0.1), 0.1);
        m.stop_output();
        EXPECT_EQ(m.output, nullptr);
        m.write_capture();
    }
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        ASSERT_GE(log.lines.size(), 2u);
        EXPECT_EQ(log.lines[0],
                  std::make_pair(
                      1, std::string("Audio: ALSA output, 48000 Hz stereo, 480-frame blocks")));
        EXPECT_EQ(log.lines[1].second.rfind("Audio: wrote " + capture, 0), 0u);
    }
    std::vector<int16_t> sent = read_samples(config.raw, 0);
    std::vector<int16_t> mixed = read_samples(capture, 44);
    ASSERT_GE(sent.size(), 2 * 480u);
    // The block being mixed when the output stopped may not have reached the
    // device; everything else did, unchanged.
    ASSERT_GE(mixed.size(), sent.size());
    EXPECT_LE(mixed.size() - sent.size(), 2 * 480u);
    EXPECT_EQ(sent.size() % (2 * 480), 0u);
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), mixed.begin()));
    // The tone itself, centred: left and right equal, the first frames as made.
    std::shared_ptr<Pcm> t = tone(4);
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_EQ(sent[2 * 3], int16_t(std::lround(t->samples[3] / 32768.0 * 32767)));
}

TEST(AudioOutputThread, ADeviceThatTakesEverythingDoesNotRunTheThreadAhead)
{
    AlsaConfig config(kFileDevice);
    Mixer m;
    uint32_t id = m.play(tone(48000 * 10), {});
    double start = eng::now();
    ASSERT_TRUE(m.start_output());
    eng::sleep_for(0.3);
    double played = m.voice_time(id);
    double elapsed = eng::now() - start;
    m.stop_output();
    // Unpaced, the thread would mix the ten-second sound in a moment. Paced,
    // it stays within the latency and two blocks of the clock.
    EXPECT_GT(played, 0.0);
    EXPECT_LE(played, elapsed + 0.030 + 0.020 + 1e-6);
}

TEST(AudioOutputThread, PausedOutputHoldsTheVoicesAndWritesNothing)
{
    AlsaConfig config(kFileDevice);
    Mixer m;
    uint32_t id = m.play(tone(48000 * 10), {});
    ASSERT_TRUE(m.start_output());
    ASSERT_GT(wait_until_played(m, id, 0.02), 0.0);
    m.set_paused(true);
    // The block in flight ends; then nothing moves.
    double held = -1.0;
    for (int i = 0; i < 50; ++i) {
        eng::sleep_for(0.03);
        double now_at = m.voice_time(id);
        if (now_at == held) break;
        held = now_at;
    }
    eng::sleep_for(0.1);
    EXPECT_EQ(m.voice_time(id), held);
    // With an output, advance leaves the mixing to the thread.
    m.advance(1.0);
    EXPECT_EQ(m.voice_time(id), held);
    m.set_paused(false);
    EXPECT_GT(wait_until_played(m, id, held + 0.02), held);
}

TEST(AudioOutputThread, DestroyingTheMixerStopsTheThreadAndWritesTheCapture)
{
    AlsaConfig config(kFileDevice);
    std::string capture = config.dir.path + "/end.wav";
    {
        Mixer m;
        uint32_t id = m.play(tone(48000), {});
        ASSERT_TRUE(m.start_output());
        m.set_capture_path(capture);
        double from = m.voice_time(id);
        wait_until_played(m, id, from + 0.03);
    }
    std::vector<int16_t> mixed = read_samples(capture, 44);
    EXPECT_GT(mixed.size(), 0u);
    EXPECT_EQ(mixed.size() % (2 * 480), 0u);
}

} // namespace
