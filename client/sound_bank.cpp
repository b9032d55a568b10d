/*
 * Finds, decodes and plays sounds through the mixer. The play calls turn a name or an event into
 * play parameters and take their samples from load, which goes to the archives only when its cache
 * has no entry for the key. An event first picks one of its files, then takes the positional path
 * or the unplaced one. Weapon rows have a cache of their own, filled from the sound table that
 * load_menu_sounds reads.
 */
#include "client/sound_bank.h"

#include <algorithm>
#include <cmath>

#include "client/settings/settings.h"
#include "data/game_data.h"
#include "data/names.h"
#include "eng/audio/decode.h"
#include "eng/log.h"
#include "game/rules/weapons.h"

namespace tln {

const char* const menu_sound_names[menu_sound_count] = {
    "bu4.mp3",           "Spent_sp_cash.mp3", "weapon_type_change.mp3", "weapon_change_inven.mp3",
    "capsule_buy.mp3",   "capsule_shake.mp3", "capsule_open.mp3",       "capsule_success.mp3",
    "capsule_fail.mp3",  "capsule_listupdown.mp3"};
const char* const menu_music_name = "glum.mp3";

namespace {

constexpr int sound_library = 6;

// Names reach the log through "%.*s"; a name is a view, not a C string.
int log_length(std::string_view name)
{
    // The precision of "%.*s" must be an int; capping first keeps the cast in range, so a 600-byte
    // name prints its first 512 bytes.
    return static_cast<int>(std::min<size_t>(name.size(), 512));
}

} // namespace

std::string sound_key(std::string_view name)
{
    std::string key = cv1::data::lower_name(name);
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

std::shared_ptr<eng::audio::Pcm> SoundBank::load(std::string_view name)
{
    std::string key = sound_key(name);
    {
        // The lock ends with this block, so two threads missing the same key may both decode it;
        // each returns its own result and the later insert stays cached.
        std::lock_guard<std::mutex> lock(mutex);
        auto it = sounds.find(key);
        if (it != sounds.end()) return it->second;
    }
    std::shared_ptr<eng::audio::Pcm> result;
    std::optional<std::vector<uint8_t>> bytes;
    if (data) bytes = data->read_named(sound_library, key);
    if (!bytes) {
        eng::log_message(2, "Sound %s: not in the sound archives", key.c_str());
    } else {
        auto pcm = std::make_shared<eng::audio::Pcm>();
        std::string error;
        if (eng::audio::decode(bytes->data(), bytes->size(), *pcm, &error))
            result = std::move(pcm);
        else
            eng::log_message(2, "Sound %s: %s", key.c_str(), error.c_str());
    }
    std::lock_guard<std::mutex> lock(mutex);
    sounds[key] = result;
    return result;
}

void SoundBank::load_menu_sounds()
{
    if (data) {
        std::string error;
        if (!sound_table.load(*data, &error)) eng::log_message(2, "Sounds: %s", error.c_str());
    }
    int loaded = 0;
    for (const char* name : menu_sound_names)
        if (load(name)) ++loaded;
    std::shared_ptr<eng::audio::Pcm> music = load(menu_music_name);
    double seconds = 0.0;
    int rate = 0;
    if (music && music->channels > 0 && music->sample_rate > 0) {
        // samples counts every channel's values: 2646000 of them in 2 channels at 44100 Hz make
        // 30.0 s.
        seconds = static_cast<double>(music->samples.size()) / music->channels / music->sample_rate;
        rate = static_cast<int>(music->sample_rate);
    }
    eng::log_message(1, "Sounds: %d of %d menu sounds, music %.1f s at %d Hz", loaded,
                     menu_sound_count, seconds, rate);
}

void SoundBank::play_menu(int index)
{
    if (index < 0 || index >= menu_sound_count || !mixer) return;
    if (index == 0) {
        // Several clicks in one frame sound once; the initial -1 lets a click on frame 0 through.
        if (last_click_frame == frame_count) return;
        last_click_frame = frame_count;
    }
    std::shared_ptr<eng::audio::Pcm> sound = load(menu_sound_names[index]);
    if (!sound) return;
    eng::audio::PlayParams params;
    params.bus = bus_ui;
    params.gain = index == 0 ? 1.0f : 0.8f;
    mixer->play(std::move(sound), params);
}

void SoundBank::update_music(bool want)
{
    if (!mixer || want == music_wanted) return;
    // Recorded before loading, so missing music is tried again only after want has gone false and
    // true. Without a mixer nothing is recorded, and a later call can still start it.
    music_wanted = want;
    if (want) {
        std::shared_ptr<eng::audio::Pcm> music = load(menu_music_name);
        if (!music) return;
        eng::audio::PlayParams params;
        params.bus = bus_music;
        params.loop = 1;
        params.fade_in = 1.5f;
        music_voice = mixer->play(std::move(music), params);
    } else if (music_voice != 0) {
        mixer->stop(music_voice, 1.0f);
        music_voice = 0;
    }
}

const cv1::data::WeaponSoundRow* SoundBank::weapon_sound(uint16_t weapon_id)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = weapon_sounds.find(weapon_id);
        if (it != weapon_sounds.end()) return it->second;
    }
    const WeaponInfo* weapon = weapon_by_id(weapon_id);
    if (!weapon) return nullptr;
    // The code in like is followed one step only; an unknown one leaves the weapon itself in use.
    if (!weapon->like.empty())
        if (const WeaponInfo* source = weapon_by_code(weapon->like)) weapon = source;
    // The weapon's files are named after its code ("cv_a_<code>.cvc").
    const cv1::data::WeaponSoundRow* row =
        cv1::data::weapon_sound_files(sound_table, weapon->name, weapon->code);
    if (!row) row = cv1::data::normalise_sound_name(sound_table, weapon->name);
    if (!row)
        if (const char* fallback = default_weapon_code(weapon->weapon_class))
            row = cv1::data::weapon_sound_files(sound_table, fallback, fallback);
    std::lock_guard<std::mutex> lock(mutex);
    // Cached under the id asked for, not the source weapon's. A null row is kept too, so a miss
    // lasts until forget_weapon_sounds.
    weapon_sounds[weapon_id] = row;
    return row;
}

void SoundBank::set_listener(const eng::Vec3& position, float yaw)
{
    listener = position;
    listener_yaw = yaw;
}

// With near 5 and far 20 the gain is 0.5 at 10 m, 0.25 at 20 m, 0.125 at 30 m and 0 from 40 m on.
// The pieces meet at near and far, so a moving sound does not jump in level.
float sound_attenuation(float d, float near, float far)
{
    float n = std::max(2.0f, near);
    float f = std::max(n + 1.0f, far);
    if (d <= n) return 1.0f;
    if (d <= f) return n / d;
    return (n / f) * std::max(0.0f, 1.0f - (d - f) / f);
}

uint32_t SoundBank::play_at(std::string_view name, const eng::Vec3& position, float near,
                            float far, float gain, float pitch)
{
    if (!mixer || name.empty()) return 0;
    float dx = position.x - listener.x;
    float dy = position.y - listener.y;
    float dz = position.z - listener.z;
    // Positions are in hundredths of a metre; d is in metres, as near and far are.
    float d = std::sqrt(dx * dx + dy * dy + dz * dz) * 0.01f;
    float g = gain * sound_attenuation(d, near, far);
    if (log_sounds)
        eng::log_message(1, "Sound: %.*s at %.1f m, gain %.2f (t %.3f)", log_length(name),
                         name.data(), d, g, eng::now());
    // Too quiet to hear, so nothing is loaded; written negated so that a NaN gain is dropped as
    // well.
    if (!(g >= 0.01f)) return 0;
    std::shared_ptr<eng::audio::Pcm> sound = load(name);
    if (!sound) return 0;
    float pan = 0.0f;
    float facing = 1.0f;
    float h = std::sqrt(dx * dx + dz * dz);
    // Straight above or below there is no horizontal direction: pan stays 0 and the division by h
    // is avoided.
    if (h > 1.0f) {
        float nx = dx / h;
        float nz = dz / h;
        float yaw = listener_yaw * 3.14159265358979f / 180.0f;
        float c = std::cos(yaw);
        float s = std::sin(yaw);
        // Pan grows with distance up to 0.85, reached at 2.55 m, so a sound close by does not leap
        // from side to side. At yaw 0 the listener faces +z and +x gives a positive pan.
        pan = std::min(0.85f, d / 3.0f) * (c * nx - s * nz);
        float front = c * nz + s * nx;
        // Full gain straight ahead, 0.91 at the side and 0.82 directly behind.
        facing = 0.82f + 0.09f * std::max(0.0f, 1.0f + front);
    }
    eng::audio::PlayParams params;
    params.bus = bus_sfx;
    params.gain = g * facing;
    params.pitch = pitch;
    params.pan = pan;
    return mixer->play(std::move(sound), params);
}

uint32_t SoundBank::play_own(std::string_view name, float gain, float pitch)
{
    if (!mixer || name.empty()) return 0;
    if (log_sounds)
        eng::log_message(1, "Sound: %.*s (yours), gain %.2f (t %.3f)", log_length(name),
                         name.data(), gain, eng::now());
    std::shared_ptr<eng::audio::Pcm> sound = load(name);
    if (!sound) return 0;
    eng::audio::PlayParams params;
    params.bus = bus_sfx;
    params.gain = gain;
    params.pitch = pitch;
    return mixer->play(std::move(sound), params);
}

uint32_t SoundBank::play_event(std::string_view name, std::string_view material,
                               const std::optional<eng::Vec3>& position, float gain, float pitch)
{
    const cv1::data::SoundDefinition* definition = sound_table.find(name);
    if (!definition) return 0;
    const std::vector<std::string>* files = sound_table.find_material(name, material);
    if (!files || files->empty()) return 0;
    variant_state = variant_state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly (the lowest simply alternates), so the pick
    // uses the state from bit 8 up.
    const std::string& file = (*files)[(variant_state >> 8) % files->size()];
    if (position && definition->positional)
        return play_at(file, *position, definition->near, definition->far,
                       gain * definition->volume, pitch);
    return play_own(file, gain * definition->volume, pitch);
}

void SoundBank::forget_weapon_sounds()
{
    std::lock_guard<std::mutex> lock(mutex);
    weapon_sounds.clear();
}

void SoundBank::stop_effects()
{
    // Only the bus of play_at and play_own stops; interface sounds and music play on.
    if (mixer) mixer->stop_bus(bus_sfx, 0.15f);
}

void apply_volumes(SoundBank& bank, const Settings& settings)
{
    eng::audio::Mixer* mixer = bank.mixer;
    if (!mixer) return;
    mixer->set_master_gain(settings.master_volume);
    mixer->fade_bus(bus_sfx, settings.effects_volume, 0.1f);
    // Ambience and dialogue have no setting of their own here and follow the effects volume.
    mixer->fade_bus(bus_ambience, settings.effects_volume, 0.1f);
    mixer->fade_bus(bus_dialogue, settings.effects_volume, 0.1f);
    mixer->fade_bus(bus_music, settings.music_volume, 0.1f);
    mixer->fade_bus(bus_ui, settings.ui_volume, 0.1f);
}

} // namespace tln
