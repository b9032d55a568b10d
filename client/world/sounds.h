// The sounds of a match: weapon fire and its tail, timed weapon sequences
// (drawing, reloading), impacts by surface material, body hits and pain
// voices, grenade bounces and explosions, kill calls, radio voice lines in
// the player's language, footsteps and landings. This chooses what of the
// sound table plays and how; the sound bank loads, attenuates and mixes.
//
// Materials are the map's collision layer bytes (0..12, the names of
// cv1::data::material_name), read from the map's own tree, the one the
// movement rules read too; a value above 12, no triangle under the ray or
// no tree at all sounds as Concret (8).
//
// Threads: preload runs on the match loader thread before the main thread
// uses the object (the bank's mutex guards its cache); everything else is
// main thread. Per-player state is kept for at most players_kept ids, so a
// stream of ever-new ids cannot grow it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "eng/vec3.h"

namespace cv {
struct Map;
}
namespace eng {
class CollisionTree;
}

namespace tln {

struct SoundBank;

inline constexpr int material_concret = 8;
inline constexpr int material_metal = 1;

// The groups every match loads, in this order.
extern const char* const match_sound_groups[12];

// Bits of play_footstep's result; the material sits in bits 24..31.
inline constexpr uint32_t step_played = 0x1;
inline constexpr uint32_t step_landed = 0x100;
inline constexpr uint32_t step_on_ladder = 0x10000;

struct MatchSounds {
    static constexpr size_t players_kept = 64;

    struct Footing {
        uint8_t has_previous = 0;
        eng::Vec3 previous;
        float distance = 0; // since the last step
        uint8_t on_ground = 0;
        uint8_t foot = 0;
        double took_off_at = 0;
        double seen_at = 0; // the last call, for the bound on players
    };
    struct Timed {
        double time = 0;
        std::string file;
        float near = 0, far = 0; // metres
        float volume = 1;
        uint32_t player = 0;
        uint8_t positional = 0;
        eng::Vec3 position;
    };

    MatchSounds(SoundBank& bank, std::string language, uint32_t seed);

    std::string language = "eng"; // the voice lines' language code
    SoundBank* bank = nullptr;
    std::shared_ptr<const eng::CollisionTree> materials;
    bool has_materials = false;
    std::unordered_map<uint32_t, Footing> footing;
    std::vector<Timed> pending; // in order of queuing
    std::unordered_map<uint32_t, std::vector<uint32_t>> fire_voices; // at most 2 each
    std::unordered_map<uint32_t, uint32_t> end_voices;
    double now = 0;
    uint32_t seed = 0;

    // Loads the sounds the match can play: the weapons' sets (sorted ids),
    // the twelve groups, every radio line and the head ricochet; keeps the
    // map's tree for the materials.
    void preload(const cv::Map& map, const std::vector<uint16_t>& weapons);

    // A null position is the player's own sound.
    void play_fire(uint32_t shooter, uint16_t weapon, const eng::Vec3* position);
    void end_fire(uint32_t shooter, uint16_t weapon, const eng::Vec3* position);
    void play_empty_click();
    // The weapon's timed sounds spread over 85 % of the duration; what the
    // player still had pending is dropped first (weapon -1 only drops it).
    void queue_weapon_sounds(uint32_t player, int32_t weapon, const eng::Vec3* position,
                             float duration);
    void update(double time);

    void play_impact(const eng::Vec3& point, const eng::Vec3& direction, bool knife);
    void play_body_hit(const eng::Vec3& position, int zone, bool own, bool female, bool knife);
    void play_grenade_bounce(const eng::Vec3& position, const eng::Vec3& direction);
    // A weapon id that names no weapon (-1 among them) plays nothing.
    void play_explosion(int32_t weapon, const eng::Vec3& position);
    void play_kill_call(uint16_t flags);
    void play_special_point();
    // The voice id, 0 when nothing played.
    uint32_t play_voice(int group, int index, bool female);
    // Bits step_played, step_landed, step_on_ladder and the material << 24.
    uint32_t play_footstep(uint32_t player, eng::Vec3 position, eng::Vec3 velocity,
                           bool on_ground, bool on_ladder, bool quiet, double time, bool own);
    // A soldier out of sight or dead: his next step starts afresh.
    void forget_footsteps(uint32_t player);

    float jitter_pitch();
    std::string localise_voice_path(std::string_view file) const;
    int material_along(const eng::Vec3& point, const eng::Vec3& direction) const;
    int material_below(const eng::Vec3& point) const;

private:
    int material_on(const eng::Vec3& from, const eng::Vec3& to) const;
    Footing& footing_of(uint32_t player, double time);
    void make_room_for_voices(uint32_t shooter);
};

} // namespace tln
