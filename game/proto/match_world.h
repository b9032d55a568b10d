// Match world messages from the server: the match setup (MatchLoad), the
// start of play, snapshots of the soldiers, spawns, damage and kills, the
// effects of shots, grenades, radio lines, sprays and cannon shells, weapon
// changes and horror-mode item uses. The client's match world and the
// recording player read them with the decoders here.
//
// Each message has a body writer (write_*), a body reader (read_*) where
// other code reads the body on its own, a whole-message encoder (encode_*)
// and a tagged decoder (decode_*; read_match_setup for MatchLoad): true only
// when the id matches, neither reader flag is set and every body byte was
// consumed. World points and velocities follow the rules of match.h. Lists
// are cut to their maxima when written and refused over them when read. Any
// thread; no shared state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "eng/vec3.h"
#include "game/proto/framing.h"
#include "game/proto/records.h"
#include "game/proto/room_settings.h"
#include "game/rules/forces.h"

namespace tln::proto {

inline constexpr size_t match_players_max = 24;
inline constexpr size_t match_worn_max = 32;
inline constexpr size_t snapshot_soldiers_max = 24;

// [SECTION] MatchLoad and MatchBegin

// Marks of a match player.
inline constexpr uint16_t mark_set_bonus_2 = 0x010;
inline constexpr uint16_t mark_set_bonus_5 = 0x020;
inline constexpr uint16_t mark_xp_event_300 = 0x040;
inline constexpr uint16_t mark_xp_event_500 = 0x080;
inline constexpr uint16_t mark_event_100 = 0x100;

struct MatchPlayer {
    int32_t id = 0;
    std::string name;
    uint8_t team = 2;
    uint8_t force = 0;
    Loadout loadout;
    int32_t xp = 0;
    uint8_t name_colour = 0;
    std::vector<uint16_t> worn;
    int16_t spray = 0; // 0: none
    uint16_t marks = 0;

    bool operator==(const MatchPlayer&) const = default;
};

struct MatchSetup {
    RoomSettings room; // its password is sent empty
    uint32_t seed = 0;
    uint32_t you = 0; // 0 at the head of a recording
    std::vector<MatchPlayer> players;

    bool operator==(const MatchSetup&) const = default;
};

void write_match_player(Bytes& out, const MatchPlayer& player);
void write_match_players(Bytes& out, std::span<const MatchPlayer> players);
// The body, with the room's password left out whatever the record holds.
void write_match_load(Bytes& out, const MatchSetup& setup);
void read_match_player(MatchPlayer& player, Reader& in);
// Seed, own id and players: what follows the room settings.
void read_match_load_tail(MatchSetup& setup, Reader& in);
Bytes encode_match_load(const MatchSetup& setup);
// The whole message; false on an empty span, another id, a reader flag or
// bytes left over.
bool read_match_setup(std::span<const uint8_t> message, MatchSetup& out);

// The tick is not read by the client: decode_empty(message, Msg::MatchBegin)
// takes the message.
Bytes encode_match_begin(uint32_t tick);

// [SECTION] Snapshot

struct SoldierState {
    int32_t id = 0;
    eng::Vec3 position;
    eng::Vec3 velocity;
    float yaw = 0;
    float pitch = 0;
    uint16_t state = 0;
    uint16_t health = 0;
    int16_t weapon = -1; // -1 (0xFFFF): none

    bool operator==(const SoldierState&) const = default;
};

struct Snapshot {
    uint32_t tick = 0;
    float time_left = 0;
    std::vector<SoldierState> soldiers;

    bool operator==(const Snapshot&) const = default;
};

inline constexpr size_t soldier_state_size = 38;

void write_soldier_state(Bytes& out, const SoldierState& soldier);
void write_soldier_states(Bytes& out, std::span<const SoldierState> soldiers);
void write_snapshot(Bytes& out, const Snapshot& snapshot);
void read_soldier_state(SoldierState& soldier, Reader& in);
void read_snapshot(Snapshot& snapshot, Reader& in);
Bytes encode_snapshot(const Snapshot& snapshot);
bool decode_snapshot(std::span<const uint8_t> message, Snapshot& out);

// [SECTION] Spawn, Damage, Kill

struct Spawn {
    int32_t id = 0;
    uint8_t team = 0;
    uint8_t spawn = 0;
    uint16_t health = 100;
    uint8_t force = 0;
    Loadout loadout;
    uint8_t placed = 0; // 1: position and yaw give the place
    eng::Vec3 position;
    float yaw = 0;

    bool operator==(const Spawn&) const = default;
};

void write_spawn(Bytes& out, const Spawn& spawn);
void read_spawn(Spawn& spawn, Reader& in);
Bytes encode_spawn(const Spawn& spawn);
bool decode_spawn(std::span<const uint8_t> message, Spawn& out);

struct Damage {
    int32_t attacker = 0;
    int32_t victim = 0;
    uint16_t amount = 0;
    uint16_t health = 0;
    uint8_t zone = 0;
    eng::Vec3 from;

    bool operator==(const Damage&) const = default;
};

void write_damage(Bytes& out, const Damage& damage);
void read_damage(Damage& damage, Reader& in);
Bytes encode_damage(const Damage& damage);
bool decode_damage(std::span<const uint8_t> message, Damage& out);

inline constexpr uint16_t kill_head_shot = 0x0001;
inline constexpr uint16_t kill_throwing = 0x0002;
inline constexpr uint16_t kill_melee = 0x0004;
inline constexpr uint16_t kill_self = 0x0008;
inline constexpr uint16_t kill_double = 0x0010;
inline constexpr uint16_t kill_triple = 0x0020;
inline constexpr uint16_t kill_chain = 0x0040;
inline constexpr uint16_t kill_revenge = 0x0080;
inline constexpr uint16_t kill_through_wall = 0x0100;
inline constexpr uint16_t kill_spawn_period = 0x0200;
inline constexpr uint16_t kill_horror_first = 0x0400;
inline constexpr uint16_t kill_team = 0x1000;
inline constexpr uint16_t kill_fall = 0x2000;

struct Kill {
    int32_t killer = 0;
    int32_t victim = 0;
    uint16_t weapon = 0xFFFF;
    uint16_t flags = 0;
    uint16_t killer_health = 0;

    bool operator==(const Kill&) const = default;
};

void write_kill(Bytes& out, const Kill& kill);
Bytes encode_kill(const Kill& kill);
// Exactly 15 bytes in all.
bool decode_kill(std::span<const uint8_t> message, Kill& out);

// [SECTION] Effects

struct ShotFx {
    int32_t shooter = 0;
    int16_t weapon = 0;
    eng::Vec3 origin;
    eng::Vec3 end;

    bool operator==(const ShotFx&) const = default;
};

void write_shot_fx(Bytes& out, const ShotFx& fx);
void read_shot_fx(ShotFx& fx, Reader& in);
Bytes encode_shot_fx(const ShotFx& fx);
bool decode_shot_fx(std::span<const uint8_t> message, ShotFx& out);

struct GrenadeFx {
    int32_t thrower = 0;
    int16_t weapon = 0;
    eng::Vec3 start;
    eng::Vec3 velocity;
    uint8_t burst = 0; // 1: bursts at start now

    bool operator==(const GrenadeFx&) const = default;
};

void write_grenade_fx(Bytes& out, const GrenadeFx& fx);
void read_grenade_fx(GrenadeFx& fx, Reader& in);
Bytes encode_grenade_fx(const GrenadeFx& fx);
bool decode_grenade_fx(std::span<const uint8_t> message, GrenadeFx& out);

struct RadioFx {
    int32_t speaker = 0;
    uint8_t group = 0;
    uint8_t line = 0;

    bool operator==(const RadioFx&) const = default;
};

void write_radio_fx(Bytes& out, const RadioFx& fx);
Bytes encode_radio_fx(const RadioFx& fx);
// Exactly 7 bytes in all.
bool decode_radio_fx(std::span<const uint8_t> message, RadioFx& out);

struct SprayFx {
    int32_t player = 0;
    int16_t spray = 0;
    eng::Vec3 point;
    eng::Vec3 normal;

    bool operator==(const SprayFx&) const = default;
};

void write_spray_fx(Bytes& out, const SprayFx& fx);
void read_spray_fx(SprayFx& fx, Reader& in);
Bytes encode_spray_fx(const SprayFx& fx);
bool decode_spray_fx(std::span<const uint8_t> message, SprayFx& out);

struct CannonFx {
    uint8_t cannon = 0;
    int32_t gunner = 0;
    eng::Vec3 start;
    eng::Vec3 velocity;

    bool operator==(const CannonFx&) const = default;
};

void write_cannon_fx(Bytes& out, const CannonFx& fx);
void read_cannon_fx(CannonFx& fx, Reader& in);
Bytes encode_cannon_fx(const CannonFx& fx);
bool decode_cannon_fx(std::span<const uint8_t> message, CannonFx& out);

// [SECTION] Rearm and horror items

struct Rearm {
    int32_t player = 0;
    uint8_t slot = 0;    // 0..5
    int16_t weapon = -1; // -1: the slot is emptied
    uint16_t magazine = 0;
    uint16_t reserve = 0;

    bool operator==(const Rearm&) const = default;
};

void write_rearm(Bytes& out, const Rearm& rearm);
Bytes encode_rearm(const Rearm& rearm);
// Exactly 12 bytes in all, and a slot below 6.
bool decode_rearm(std::span<const uint8_t> message, Rearm& out);

struct HorrorItemUsed {
    int32_t player = 0;
    uint8_t item = 0; // 0..6
    uint16_t left = 0; // the stock left, a count up to 65535

    bool operator==(const HorrorItemUsed&) const = default;
};

void write_horror_item_used(Bytes& out, const HorrorItemUsed& used);
Bytes encode_horror_item_used(const HorrorItemUsed& used);
// Exactly 8 bytes in all, and an item of at most 6.
bool decode_horror_item_used(std::span<const uint8_t> message, HorrorItemUsed& out);

} // namespace tln::proto
