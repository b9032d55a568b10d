// The sound bank over the fixture's sound archives, with a mixer that has
// no output: voices are counted and read back from the mixer.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "client/settings/settings.h"
#include "client/sound_bank.h"
#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"

namespace {

struct Bank : testing::Test {
    engtest::TempFolder tmp{"sounds"};
    cv1::data::GameData data;
    eng::audio::Mixer mixer;
    tln::SoundBank bank;
    std::mutex log_mutex;
    std::vector<std::string> log;

    void SetUp() override
    {
        ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
        ASSERT_TRUE(data.set_root(tmp.path));
        bank.data = &data;
        bank.mixer = &mixer;
        eng::set_log_sink([this](int, const std::string& text) {
            std::lock_guard<std::mutex> lock(log_mutex);
            log.push_back(text);
        });
    }
    void TearDown() override { eng::set_log_sink(nullptr); }

    int count_log(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(log_mutex);
        int n = 0;
        for (const std::string& l : log) n += l.find(part) != std::string::npos;
        return n;
    }
    const eng::audio::Voice* voice(uint32_t id)
    {
        for (const eng::audio::Voice& v : mixer.voices)
            if (v.id == id) return &v;
        return nullptr;
    }
};

TEST_F(Bank, LoadsTheTenMenuSoundsAndTheMusic)
{
    bank.load_menu_sounds();
    EXPECT_EQ(count_log("Sounds: 10 of 10 menu sounds, music "), 1);
    EXPECT_NE(bank.sound_table.find("Walk"), nullptr);
    for (const char* name : tln::menu_sound_names) EXPECT_TRUE(bank.load(name)) << name;
}

TEST_F(Bank, NamesAreFoldedAndAFailureIsCachedAndLoggedOnce)
{
    EXPECT_TRUE(bank.load("WALK\\Soil1.WAV"));
    EXPECT_EQ(bank.load("walk/soil1.wav"), bank.load("Walk/SOIL1.wav"));
    EXPECT_FALSE(bank.load("walk/none.wav"));
    EXPECT_FALSE(bank.load("Walk\\None.wav"));
    EXPECT_EQ(count_log("Sound walk/none.wav: not in the sound archives"), 1);
}

TEST_F(Bank, TheClickPlaysAtMostOncePerFrame)
{
    bank.play_menu(0);
    bank.play_menu(0);
    EXPECT_EQ(mixer.bus_voice_count(tln::bus_ui), 1u);
    bank.play_menu(4); // a capsule sound in the same frame plays too
    EXPECT_EQ(mixer.bus_voice_count(tln::bus_ui), 2u);
    ++bank.frame_count;
    bank.play_menu(0);
    EXPECT_EQ(mixer.bus_voice_count(tln::bus_ui), 3u);
    bank.play_menu(10); // no such menu sound
    bank.play_menu(-1);
    EXPECT_EQ(mixer.bus_voice_count(tln::bus_ui), 3u);
    ASSERT_EQ(mixer.voices.size(), 3u);
    EXPECT_EQ(mixer.voices[0].target, 1.0f);
    EXPECT_EQ(mixer.voices[1].target, 0.8f);
}

TEST_F(Bank, MusicStartsOnceFadesOutAndStartsAgainWithANewVoice)
{
    bank.update_music(true);
    uint32_t first = bank.music_voice;
    bank.update_music(true);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(bank.music_voice, first);
    EXPECT_EQ(mixer.bus_voice_count(tln::bus_music), 1u);
    ASSERT_NE(voice(first), nullptr);
    EXPECT_EQ(voice(first)->loop, 1);
    EXPECT_EQ(voice(first)->gain, 0.0f); // fading in
    bank.update_music(false);
    EXPECT_EQ(bank.music_voice, 0u);
    EXPECT_EQ(voice(first)->stopping, 1);
    bank.update_music(true);
    EXPECT_NE(bank.music_voice, first);
}

TEST(SoundAttenuation, FallsWithDistanceAndDiesAtTwiceFar)
{
    struct Case {
        float d, near, far, expect;
    };
    const Case cases[] = {
        {10, 5, 40, 0.5f},   {60, 5, 40, 0.0625f}, {80, 5, 40, 0.0f}, {100, 5, 40, 0.0f},
        {1, 5, 40, 1.0f},    {4, 1, 40, 0.5f},     // near below 2 acts as 2
        {2.5f, 2, 2, 0.8f},  // far not above near + 1 acts as 3
        {4.5f, 2, 2, 1.0f / 3.0f}, // past far' = 3: (2/3) x (1 - 1.5/3)
    };
    for (const Case& c : cases)
        EXPECT_NEAR(tln::sound_attenuation(c.d, c.near, c.far), c.expect, 1e-5f)
            << c.d << " m, near " << c.near << ", far " << c.far;
}

TEST_F(Bank, PositionalSoundsPanAndFaceTheListener)
{
    struct Case {
        eng::Vec3 at;
        float pan, gain;
    };
    // Listener at the origin, yaw 0 (facing +z); distances in centimetres.
    const Case cases[] = {
        {{0, 0, 1000}, 0.0f, 1.0f},      // ahead
        {{0, 0, -1000}, 0.0f, 0.82f},    // behind
        {{1000, 0, 0}, 0.85f, 0.91f},    // right
        {{-1000, 0, 0}, -0.85f, 0.91f},  // left
        {{0, 1000, 0}, 0.0f, 1.0f},      // straight above: no direction
    };
    for (const Case& c : cases) {
        uint32_t id = bank.play_at("walk/soil1.wav", c.at, 20, 40, 1.0f, 1.0f);
        ASSERT_NE(voice(id), nullptr);
        EXPECT_NEAR(voice(id)->pan, c.pan, 1e-4f);
        EXPECT_NEAR(voice(id)->target, c.gain, 1e-4f);
        EXPECT_EQ(voice(id)->bus, tln::bus_sfx);
    }
    // Turned to face +x, the sound on the right is ahead.
    bank.set_listener({0, 0, 0}, 90.0f);
    uint32_t id = bank.play_at("walk/soil1.wav", {1000, 0, 0}, 20, 40, 1.0f, 1.0f);
    EXPECT_NEAR(voice(id)->pan, 0.0f, 1e-4f);
    EXPECT_NEAR(voice(id)->target, 1.0f, 1e-4f);
    // Quieter than 0.01 starts nothing.
    EXPECT_EQ(bank.play_at("walk/soil1.wav", {0, 0, 8000}, 5, 40, 1.0f, 1.0f), 0u);
    EXPECT_EQ(bank.play_at("", {0, 0, 0}, 5, 40, 1.0f, 1.0f), 0u);
}

TEST_F(Bank, EventVariantsFollowTheFixedSequence)
{
    bank.load_menu_sounds();
    uint32_t state = 0x9e3779b9u;
    for (int i = 0; i < 6; ++i) {
        state = state * 1664525u + 1013904223u;
        bool soil1 = (state >> 8) % 2 == 0; // soil2.wav is not in the archives
        uint32_t id = bank.play_event("walk", "soil", std::nullopt, 1.0f, 1.0f);
        EXPECT_EQ(bank.variant_state, state);
        EXPECT_EQ(id != 0, soil1) << i;
        if (id) {
            EXPECT_NEAR(voice(id)->target, 0.8f, 1e-5f); // the event's volume
        }
    }
    EXPECT_EQ(bank.play_event("Walk", "Lava", std::nullopt, 1.0f, 1.0f), 0u);
    EXPECT_EQ(bank.play_event("Nothing", "Soil", std::nullopt, 1.0f, 1.0f), 0u);
}

TEST_F(Bank, WeaponRowsByModelThenNameThenTheClassDefault)
{
    std::string error;
    ASSERT_TRUE(bank.sound_table.parse(R"(<s>
        <weapon name="Rifle default" file="cv_a_m4a1.cvc"><fire file="m4.wav"/></weapon>
        <weapon name="AK-47s" file="cv_a_other.cvc"><fire file="ak.wav"/></weapon>
        <weapon name="Gold" file="cv_a_ak47s.cvc"><fire file="gold.wav"/></weapon>
    </s>)",
                                       &error))
        << error;
    // 71 "ak47s": its own model's row; 15 "AK47s" (code black_ak47s): by name.
    ASSERT_NE(bank.weapon_sound(71), nullptr);
    EXPECT_EQ(bank.weapon_sound(71)->fire.file, "gold.wav");
    ASSERT_NE(bank.weapon_sound(15), nullptr);
    EXPECT_EQ(bank.weapon_sound(15)->fire.file, "ak.wav");
    // 9 "m16" (a rifle) has neither: the rifles' default, "m4a1".
    ASSERT_NE(bank.weapon_sound(9), nullptr);
    EXPECT_EQ(bank.weapon_sound(9)->fire.file, "m4.wav");
    EXPECT_EQ(bank.weapon_sounds.size(), 3u);
    EXPECT_EQ(bank.weapon_sound(60000), nullptr);
    bank.forget_weapon_sounds();
    EXPECT_TRUE(bank.weapon_sounds.empty());
}

TEST_F(Bank, VolumesFadeTheirBusesAndLeaveCarAndMovie)
{
    tln::Settings s;
    s.master_volume = 0.5f;
    s.effects_volume = 0.25f;
    s.music_volume = 0.75f;
    s.ui_volume = 0.125f;
    tln::apply_volumes(bank, s);
    EXPECT_EQ(mixer.master_gain, 0.5f);
    for (uint8_t bus : {tln::bus_sfx, tln::bus_ambience, tln::bus_dialogue})
        EXPECT_EQ(mixer.buses[bus].target, 0.25f);
    EXPECT_EQ(mixer.buses[tln::bus_music].target, 0.75f);
    EXPECT_EQ(mixer.buses[tln::bus_ui].target, 0.125f);
    EXPECT_EQ(mixer.buses[1].target, 1.0f);
    EXPECT_EQ(mixer.buses[6].target, 1.0f);
}

TEST(BankWithoutMixer, PlaysNothing)
{
    tln::SoundBank bank;
    bank.play_menu(0);
    bank.update_music(true);
    EXPECT_EQ(bank.music_voice, 0u);
    EXPECT_EQ(bank.play_own("x.wav", 1, 1), 0u);
    EXPECT_EQ(bank.play_at("x.wav", {}, 1, 2, 1, 1), 0u);
}

} // namespace

namespace {

// The bank through a real ALSA output thread, on a device that takes the
// samples and plays them nowhere.
TEST_F(Bank, MenuSoundsPlayThroughTheOutputThreadOnANullDevice)
{
    std::string conf = tmp.path + "/asound.conf";
    ASSERT_TRUE(cvtest::write_file(conf, "pcm.!default { type null }\n"));
    setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
    if (!mixer.start_output()) GTEST_SKIP() << "libasound is not installed";
    // Held on a paused bus until counted: a slow first load (under the
    // sanitizers) would otherwise let the thread play the click out first.
    mixer.pause_bus(tln::bus_ui, 1);
    bank.play_menu(0);
    bank.play_menu(0);
    ASSERT_EQ(mixer.bus_voice_count(tln::bus_ui), 1u);
    mixer.pause_bus(tln::bus_ui, 0);
    uint32_t id = 0;
    {
        std::lock_guard<std::mutex> lock(mixer.mutex);
        if (!mixer.voices.empty()) id = mixer.voices.back().id;
    }
    ASSERT_NE(id, 0u);
    // The fixture's click is short: the output thread plays it to its end.
    for (int i = 0; i < 200 && mixer.is_playing(id); ++i) usleep(10000);
    EXPECT_FALSE(mixer.is_playing(id));
    mixer.stop_output();
    unsetenv("ALSA_CONFIG_PATH");
}

} // namespace
