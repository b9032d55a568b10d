/*
 * Turns match events into calls on the sound bank: shots, reload sequences, impacts, blasts, kill
 * and radio calls, and footsteps. The preload step fetches the files and keeps the map's collision
 * mesh, which later rays query for the surface material that names the sound. Per-player tables
 * hold playing voices and walking state, and each is capped at players_kept by throwing entries
 * out. Timed weapon sounds wait in a queue that plays only as update is called with the current
 * time. One seed drives both pitch variation and the choice of voice line.
 */
#include "client/world/sounds.h"

#include <algorithm>
#include <cmath>

#include "client/sound_bank.h"
#include "client/world/kill_flags.h"
#include "data/map.h"
#include "data/names.h"
#include "eng/collision.h"
#include "game/pack/registry.h"
#include "game/rules/radio.h"
#include "game/rules/weapons.h"

namespace tln {

// These names are the keys looked up in the sound table. Preloading walks this list, so a group
// played below but missing here would not be loaded ahead.
const char* const match_sound_groups[12] = {
    "Walk",      "Jump",      "Impact",    "KnifeImpact",        "GrenadeImpact", "BodyCenter",
    "BodyVoice", "Explosion", "FlashBang", "SmokeGrenadeImpact", "Operation",     "Kill"};

namespace {

constexpr const char* head_ricochet = "general/cv_h_ric_head.mp3";

// The local player's own sounds get no position, so they are not placed in the world.
std::optional<eng::Vec3> at(bool own, const eng::Vec3& position)
{
    if (own) return std::nullopt;
    return position;
}

eng::Vec3 offset(const eng::Vec3& p, const eng::Vec3& d, float k)
{
    return {p.x + d.x * k, p.y + d.y * k, p.z + d.z * k};
}

} // namespace

MatchSounds::MatchSounds(SoundBank& sound_bank, std::string voice_language, uint32_t first_seed)
    : language(std::move(voice_language)), bank(&sound_bank), seed(first_seed)
{
}

// Loads ahead the files the match may ask for and takes the collision mesh for material lookups.
// Weapons without a sound row, groups missing from the table and empty file names are skipped.
void MatchSounds::preload(const cv::Map& map, const std::vector<uint16_t>& weapons)
{
    materials = map.collision;
    has_materials = materials && !materials->triangles.empty();

    auto load = [&](const std::string& file) {
        if (!file.empty()) bank->load(file);
    };
    for (uint16_t id : weapons) {
        const cv1::data::WeaponSoundRow* row = nullptr;
        {
            // Pack weapons live in the registry, which the main thread may
            // replace while the loader runs; the row itself is the table's.
            const auto lock = pack::registry_read_lock();
            // The lock covers just the lookup, so the file loading that follows doesn't hold up a
            // registry change.
            row = bank->weapon_sound(id);
        }
        if (!row) continue;
        load(row->fire.file);
        load(row->end.file);
        load(row->extra);
        for (const cv1::data::SoundClip& clip : row->timed) load(clip.file);
    }
    for (const char* group : match_sound_groups)
        if (const cv1::data::SoundDefinition* def = bank->sound_table.find(group))
            for (const cv1::data::SoundEntry& entry : def->entries)
                for (const std::string& file : entry.files) load(file);
    for (int group = 0; group < 4; ++group)
        for (int index = 0; index < radio_group_size(group); ++index)
            if (const cv1::data::SoundDefinition* def =
                    bank->sound_table.find(radio_message_sound(group, index)))
                for (const cv1::data::SoundEntry& entry : def->entries)
                    for (const std::string& file : entry.files) load(localise_voice_path(file));
    load(head_ricochet);
}

// [SECTION] Weapons

void MatchSounds::make_room_for_voices(uint32_t shooter)
{
    if (fire_voices.size() < players_kept || fire_voices.count(shooter)) return;
    // Shooters whose sounds all ended go first; failing that, any one.
    eng::audio::Mixer* mixer = bank->mixer;
    for (auto it = fire_voices.begin(); it != fire_voices.end();) {
        bool playing = false;
        for (uint32_t v : it->second) playing = playing || (mixer && mixer->is_playing(v));
        it = playing ? std::next(it) : fire_voices.erase(it);
    }
    if (fire_voices.size() >= players_kept) fire_voices.erase(fire_voices.begin());
}

// A null position means the local player's own shot, played unplaced and at a lower factor.
// Nothing is recorded if the weapon has no fire sound or the bank returns no voice.
void MatchSounds::play_fire(uint32_t shooter, uint16_t weapon, const eng::Vec3* position)
{
    const cv1::data::WeaponSoundRow* row = bank->weapon_sound(weapon);
    if (!row || row->fire.file.empty()) return;
    const cv1::data::SoundClip& fire = row->fire;
    const uint32_t voice =
        position ? bank->play_at(fire.file, *position, fire.near, fire.far, fire.volume * 0.8f, 1)
                 : bank->play_own(fire.file, fire.volume * 0.5f, 1);
    if (voice == 0) return;
    // Room is made before the entry is created, so the new shooter can't be the one thrown out
    // while the reference below is in use.
    make_room_for_voices(shooter);
    std::vector<uint32_t>& voices = fire_voices[shooter];
    voices.push_back(voice);
    // Two shots per shooter may overlap; a third stops the oldest, which keeps automatic fire from
    // piling up voices.
    if (voices.size() > 2) {
        if (bank->mixer) bank->mixer->stop(voices.front(), 0.06f);
        voices.erase(voices.begin());
    }
}

// Plays the closing sound of a burst, one per shooter: the previous one is stopped first, even if
// this weapon has none of its own, in which case the entry is dropped too.
void MatchSounds::end_fire(uint32_t shooter, uint16_t weapon, const eng::Vec3* position)
{
    const auto old = end_voices.find(shooter);
    if (old != end_voices.end() && bank->mixer) bank->mixer->stop(old->second, 0.04f);
    const cv1::data::WeaponSoundRow* row = bank->weapon_sound(weapon);
    if (!row || row->end.file.empty()) {
        if (old != end_voices.end()) end_voices.erase(old);
        return;
    }
    const cv1::data::SoundClip& end = row->end;
    const uint32_t voice =
        position ? bank->play_at(end.file, *position, end.near, end.far, end.volume * 0.7f, 1)
                 : bank->play_own(end.file, end.volume * 0.7f, 1);
    // Space is needed only for a new shooter. When old is a real entry nothing is erased and its
    // slot is reused. Ended voices go first, then the first entry in the table.
    if (old == end_voices.end() && end_voices.size() >= players_kept) {
        eng::audio::Mixer* mixer = bank->mixer;
        for (auto it = end_voices.begin(); it != end_voices.end();)
            it = mixer && mixer->is_playing(it->second) ? std::next(it) : end_voices.erase(it);
        if (end_voices.size() >= players_kept) end_voices.erase(end_voices.begin());
    }
    end_voices[shooter] = voice;
}

void MatchSounds::play_empty_click()
{
    bank->play_event("Operation", "FireEmptyGun", std::nullopt, 1, 1);
}

// Replaces whatever this player still had queued. The clearing comes before the range check, so
// passing a negative weapon simply cancels his pending sounds.
void MatchSounds::queue_weapon_sounds(uint32_t player, int32_t weapon, const eng::Vec3* position,
                                      float duration)
{
    std::erase_if(pending, [player](const Timed& t) { return t.player == player; });
    if (weapon < 0 || weapon > 0xFFFF) return;
    const cv1::data::WeaponSoundRow* row = bank->weapon_sound(uint16_t(weapon));
    if (!row || row->timed.empty()) return;
    const size_t n = row->timed.size();
    for (size_t i = 0; i < n; ++i) {
        const cv1::data::SoundClip& clip = row->timed[i];
        Timed t;
        // Spreads the clips evenly over the first 85% of the action. Three clips over 3 s start at
        // 0, 0.85 and 1.7 s, leaving the end of the motion quiet.
        t.time = now + double(i) * (0.85 * double(duration)) / double(n);
        t.file = clip.file;
        t.near = clip.near;
        t.far = clip.far;
        t.volume = clip.volume;
        t.player = player;
        t.positional = position ? 1 : 0;
        // The position is copied, so later clips sound where the action began even if the player
        // has moved on.
        if (position) t.position = *position;
        pending.push_back(std::move(t));
    }
    // The first clip is due at exactly now, so this plays it at once instead of on the next
    // update.
    update(now);
}

// Plays every clip that has come due and closes the gaps in place, keeping the others in order.
// The time is stored because queue_weapon_sounds counts its start times from it.
void MatchSounds::update(double time)
{
    now = time;
    size_t kept = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
        Timed& t = pending[i];
        if (t.time <= now) {
            if (t.positional) bank->play_at(t.file, t.position, t.near, t.far, t.volume, 1);
            else bank->play_own(t.file, t.volume * 0.85f, 1);
            continue;
        }
        // Skips moving an entry onto itself, which could leave its file name empty.
        if (kept != i) pending[kept] = std::move(t);
        ++kept;
    }
    pending.resize(kept);
}

// [SECTION] Hits, grenades and calls

void MatchSounds::play_impact(const eng::Vec3& point, const eng::Vec3& direction, bool knife)
{
    const int material = material_along(point, direction);
    bank->play_event(knife ? "KnifeImpact" : "Impact", cv1::data::material_name(material), point, 1,
                     jitter_pitch());
}

void MatchSounds::play_body_hit(const eng::Vec3& position, int zone, bool own, bool female,
                                bool knife)
{
    // Zone 1 gets the ricochet sound unless the weapon is a knife; knife hits sound the same in
    // every zone. The victim's voice follows in both cases.
    if (knife || zone != 1) {
        bank->play_event(knife ? "KnifeImpact" : "BodyCenter", knife ? "Fabric" : "Default",
                         at(own, position), 1, jitter_pitch());
    } else {
        const float pitch = jitter_pitch();
        if (own) bank->play_own(head_ricochet, 0.9f, pitch);
        else bank->play_at(head_ricochet, position, 0, 50, 1, pitch);
    }
    bank->play_event("BodyVoice", female ? "Woman" : "Man", at(own, position), 0.9f, 1);
}

void MatchSounds::play_grenade_bounce(const eng::Vec3& position, const eng::Vec3& direction)
{
    const int material = material_along(position, direction);
    bank->play_event("GrenadeImpact", cv1::data::material_name(material), position, 1,
                     jitter_pitch());
}

// Grenade kinds 3 and 4 share the smoke sound and 2 has the flash sound. Everything else,
// including weapons with no grenade kind, falls through to the explosion.
void MatchSounds::play_explosion(int32_t weapon, const eng::Vec3& position)
{
    if (weapon < 0 || weapon > 0xFFFF) return;
    const WeaponInfo* info = weapon_by_id(uint16_t(weapon));
    if (!info) return;
    if (info->grenade == 3 || info->grenade == 4) {
        bank->play_event("SmokeGrenadeImpact", "Default", position, 1, 1);
    } else if (info->grenade == 2) {
        bank->play_event("FlashBang", "Default", position, 1, 1);
    } else {
        // Two sounds are layered: the weapon's own bang, then a quieter one for the surface
        // beneath, found by a ray from 50 above the blast to 30 below it.
        bank->play_event("Explosion", info->code == "rgd5" ? "RGD5" : "M69", position, 1, 1);
        const int material = material_on({position.x, position.y + 50, position.z},
                                         {position.x, position.y - 30, position.z});
        bank->play_event("Explosion", cv1::data::material_name(material), position, 0.6f, 1);
    }
}

void MatchSounds::play_kill_call(uint16_t flags)
{
    // Order is priority: the first bit set in flags decides and the rest stay silent. A double
    // kill that is also a headshot plays "DoubleKill" alone.
    static const struct {
        uint16_t bit;
        const char* call;
    } calls[] = {{kill_taskmere, "TaskmereKill"}, {kill_multi, "MultiKill"},
                 {kill_double, "DoubleKill"},     {kill_captain, "Exellent"},
                 {kill_headshot, "HeadShotKill"}, {kill_knife, "KnifeKill"},
                 {kill_grenade, "GrenadeKill"}};
    for (const auto& c : calls)
        if (flags & c.bit) {
            bank->play_event("Kill", c.call, std::nullopt, 1, 1);
            return;
        }
}

void MatchSounds::play_special_point()
{
    bank->play_event("Kill", "SpecialPoint", std::nullopt, 1, 1);
}

// Plays one of the radio line's recordings and returns its voice, or 0 when the message, entry or
// file is missing.
uint32_t MatchSounds::play_voice(int group, int index, bool female)
{
    const std::string_view event = radio_message_sound(group, index);
    if (event.empty()) return 0;
    const cv1::data::SoundDefinition* def = bank->sound_table.find(event);
    if (!def) return 0;
    const cv1::data::SoundEntry* entry = def->entry(female ? "Woman" : "Man");
    if (!entry || entry->files.empty()) return 0;
    seed = seed * 1664525u + 1013904223u;
    // The low bits of a generator like this repeat in very short cycles, so they are shifted away
    // before the remainder is taken.
    const std::string& file = entry->files[(seed >> 8) % entry->files.size()];
    const std::string local = localise_voice_path(file);
    uint32_t voice = bank->play_own(local, def->volume, 1);
    // If the localised recording can't be played, the file named in the table is tried instead.
    if (voice == 0 && local != file) voice = bank->play_own(file, def->volume, 1);
    return voice;
}

// [SECTION] Steps

MatchSounds::Footing& MatchSounds::footing_of(uint32_t player, double time)
{
    auto it = footing.find(player);
    if (it == footing.end()) {
        if (footing.size() >= players_kept) {
            auto oldest = footing.begin();
            for (auto f = footing.begin(); f != footing.end(); ++f)
                if (f->second.seen_at < oldest->second.seen_at) oldest = f;
            footing.erase(oldest);
        }
        it = footing.emplace(player, Footing{}).first;
    }
    it->second.seen_at = time;
    return it->second;
}

// Call repeatedly with the player's latest position; steps come from the distance covered between
// calls. The result combines step flags in the low bits with the material in the top byte, or is 0
// when nothing sounded. A player's first call just records where he is, as there is nothing yet to
// measure from.
uint32_t MatchSounds::play_footstep(uint32_t player, eng::Vec3 position, eng::Vec3 velocity,
                                    bool on_ground, bool on_ladder, bool quiet, double time,
                                    bool own)
{
    Footing& f = footing_of(player, time);
    if (!f.has_previous) {
        f.has_previous = 1;
        f.previous = position;
        f.on_ground = on_ground || on_ladder;
        return 0;
    }
    const float dx = position.x - f.previous.x;
    const float dy = position.y - f.previous.y;
    const float dz = position.z - f.previous.z;
    f.previous = position;
    const std::optional<eng::Vec3> where = at(own, position);
    uint32_t result = 0;

    if (on_ladder) {
        // Counts as standing, so leaving the ladder onto the floor doesn't sound like a landing.
        f.on_ground = 1;
        // A height change above 300 in one call is treated as a jump in position, not climbing.
        // Written as a negation, the test also rejects a NaN.
        if (quiet || !(std::fabs(dy) <= 300)) return 0;
        f.distance += std::fabs(dy);
        // A rung is 55 high, and one call may cover several: 120 climbed from zero plays two steps
        // and carries 10 over. The foot bit alternates the pitch.
        while (f.distance >= 55) {
            f.distance -= 55;
            f.foot ^= 1;
            bank->play_event("Walk", "Metal", where, own ? 0.4f : 0.9f, f.foot ? 1.05f : 0.95f);
            result = step_on_ladder | (uint32_t(material_metal) << 24);
        }
        return result;
    }
    if (!on_ground) {
        // The take-off time is noted only on leaving the ground; updating it on each airborne call
        // would keep the air time near zero and silence landings.
        if (f.on_ground) f.took_off_at = time;
        f.on_ground = 0;
        return 0;
    }
    // More than 0.3 s in the air is needed, so small drops and bumps make no landing sound.
    if (!f.on_ground && time - f.took_off_at > 0.3) {
        const int material = material_below(position);
        bank->play_event("Jump", cv1::data::material_name(material), where, own ? 0.6f : 1.0f,
                         jitter_pitch());
        result |= step_landed | (uint32_t(material) << 24);
    }
    f.on_ground = 1;
    bool counted = false;
    if (!quiet) {
        const float move = std::sqrt(dx * dx + dz * dz);
        const float speed = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
        if (move <= 300 && speed >= 120) {
            counted = true;
            f.distance += move;
            // At most one step per call, with the remainder carried over: 140 plus 30 plays a step
            // and leaves 20.
            if (f.distance >= 150) {
                f.distance -= 150;
                f.foot ^= 1;
                const int material = material_below(position);
                bank->play_event("Walk", cv1::data::material_name(material), where,
                                 own ? 0.45f : 1.0f, f.foot ? 1.03f : 0.97f);
                // Keeps the landing flag but clears the old material byte first, since combining
                // two materials bit by bit could name a third.
                result = (result & step_landed) | step_played | (uint32_t(material) << 24);
            }
        }
    }
    // Standing, creeping or moving quietly cuts the saved distance to half a stride. Someone who
    // stopped at 140 walks another 75 before his next step, not 10.
    if (!counted) f.distance = std::min(f.distance, 75.0f);
    return result;
}

// The next footstep call for this player then counts as his first, so no distance is measured from
// his old position.
void MatchSounds::forget_footsteps(uint32_t player)
{
    footing.erase(player);
}

// [SECTION] Helpers

float MatchSounds::jitter_pitch()
{
    seed = seed * 1664525u + 1013904223u;
    return 0.95f + 0.1f * float((seed >> 8) % 65536u) / 65535.0f;
}

std::string MatchSounds::localise_voice_path(std::string_view file) const
{
    if (language == "eng" || file.size() <= 8 || !file.starts_with("radio_eng"))
        return std::string(file);
    // Nine characters, the length of "radio_eng", are replaced: with language "ger",
    // "radio_eng/a.mp3" becomes "radio_ger/a.mp3". Other paths come back unchanged.
    return "radio_" + language + std::string(file.substr(9));
}

// The material of the first surface between two points. Concrete is the answer when there is no
// mesh, nothing is hit, or the layer is above 12, so callers get a usable material in each case.
int MatchSounds::material_on(const eng::Vec3& from, const eng::Vec3& to) const
{
    if (!has_materials) return material_concret;
    const eng::CollisionHit hit = materials->ray_cast(from, to);
    // The ray cast never reports a start inside, so a hit is a fraction
    // short of the whole segment.
    if (!(hit.fraction < 1.0f) && !hit.started_inside) return material_concret;
    return hit.layer <= 12 ? hit.layer : material_concret;
}

// Looks 25 to either side of the point, so a hit reported slightly in front of or behind the
// surface still crosses it. The distances hold for a direction of unit length.
int MatchSounds::material_along(const eng::Vec3& point, const eng::Vec3& direction) const
{
    return material_on(offset(point, direction, -25), offset(point, direction, 25));
}

// Starts 20 above the feet so that a position level with the floor or slightly sunk into it still
// meets the surface from above.
int MatchSounds::material_below(const eng::Vec3& point) const
{
    return material_on({point.x, point.y + 20, point.z}, {point.x, point.y - 60, point.z});
}

} // namespace tln
