// The sound bank: Corvane's sounds decoded once from the sound archives and
// kept, the menu's interface sounds and music, the weapons' sound rows, and
// sound events placed in the 3-D world with distance, panning and variants.
//
// Two threads load: the loading thread (the menu sounds) and the main thread;
// the two caches are guarded by the bank's mutex, held only for a lookup or
// an insert, never while reading archives or decoding. Everything else (the
// music, the listener, the variant state, the click rule) is main thread
// only. Voices and buses belong to the mixer, which locks itself. Without a
// mixer every play call does nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "data/sound_table.h"
#include "eng/audio/mixer.h"
#include "eng/vec3.h"

namespace cv1::data {
class GameData;
}

namespace tln {

struct Settings;

constexpr int menu_sound_count = 10;
// 0 is the click; the others are the shop's and the capsule machine's.
extern const char* const menu_sound_names[menu_sound_count];
extern const char* const menu_music_name; // "glum.mp3"

// Bus indices of the mixer that the bank plays on.
constexpr uint8_t bus_sfx = 0;
constexpr uint8_t bus_dialogue = 2;
constexpr uint8_t bus_music = 3;
constexpr uint8_t bus_ambience = 4;
constexpr uint8_t bus_ui = 5;

struct SoundBank {
    eng::audio::Mixer* mixer = nullptr;
    cv1::data::GameData* data = nullptr;
    cv1::data::SoundTable sound_table;
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<eng::audio::Pcm>> sounds;
    std::map<uint16_t, const cv1::data::WeaponSoundRow*> weapon_sounds;
    uint32_t music_voice = 0;
    bool music_wanted = false;
    int32_t last_click_frame = -1;
    int32_t frame_count = 0;
    eng::Vec3 listener;
    float listener_yaw = 0.0f; // degrees
    uint32_t variant_state = 0x9e3779b9u;
    bool log_sounds = false;

    // Empty on failure; a failure is cached, so it is logged once.
    std::shared_ptr<eng::audio::Pcm> load(std::string_view name);
    void load_menu_sounds();
    void play_menu(int index);
    void update_music(bool want);
    // None for an unknown weapon id, or one no row fits.
    const cv1::data::WeaponSoundRow* weapon_sound(uint16_t weapon_id);
    void set_listener(const eng::Vec3& position, float yaw);
    uint32_t play_at(std::string_view name, const eng::Vec3& position, float near, float far,
                     float gain, float pitch);
    uint32_t play_own(std::string_view name, float gain, float pitch);
    uint32_t play_event(std::string_view name, std::string_view material,
                        const std::optional<eng::Vec3>& position, float gain, float pitch);
    void forget_weapon_sounds();
    void stop_effects();
};

// Master gain and the bus volumes from the settings, faded over 0.1 s.
void apply_volumes(SoundBank& bank, const Settings& settings);

// The cache key of a sound name: lower case, "/" separators.
std::string sound_key(std::string_view name);

// Gain of a positional sound at d metres: 1 within near (at least 2 m),
// near / d out to far (at least near + 1), then down to nothing at twice far.
float sound_attenuation(float d, float near, float far);

} // namespace tln
