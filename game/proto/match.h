// Match messages from the client: the movement sample (Input), shots with
// their claimed hits (Shoot), grenade throws, sprays, the cannon, weapon
// drops and pick-ups, and the short requests (LoadDone, Radio, LeaveMatch,
// CallVote, CastVote, UseSkill, PickClass, UseHorrorItem).
//
// Each message has a body writer (write_*) that appends to a vector already
// holding the id byte, a body reader (read_*) over a reader positioned after
// the id, a whole-message encoder (encode_*) and a tagged decoder (decode_*)
// that takes the whole message and answers true only when the id matches,
// neither reader flag is set, every body byte was consumed and the length is
// the message's own. What the match does with a decoded message is the
// match's. Any thread; no shared state.
//
// World points and velocities are also refused when a component lies beyond
// world_limit, and pitches beyond +-90 degrees: no map is that large, and no
// later distance or direction computed from them may overflow.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "eng/vec3.h"
#include "game/proto/framing.h"

namespace tln::proto {

inline constexpr float world_limit = 1e6f; // cm
inline constexpr size_t shot_hits_max = 16;

// A vec3 that must lie within world_limit on every axis (else `invalid`),
// and a pitch that must lie within +-90 degrees.
eng::Vec3 read_world_vec3(Reader& in);
float read_pitch(Reader& in);

// Soldier state bits of Input and Snapshot.
inline constexpr uint16_t soldier_alive = 0x001;
inline constexpr uint16_t soldier_crouched = 0x002;
inline constexpr uint16_t soldier_on_ground = 0x004;
inline constexpr uint16_t soldier_reloading = 0x008;
inline constexpr uint16_t soldier_scoped = 0x010;
inline constexpr uint16_t soldier_fired = 0x020;
inline constexpr uint16_t soldier_walking = 0x040;
inline constexpr uint16_t soldier_hidden = 0x080; // server only
inline constexpr uint16_t soldier_on_ladder = 0x100;

// Keys of Input.
inline constexpr uint16_t key_jump = 0x04;
inline constexpr uint16_t key_crouch = 0x08;
inline constexpr uint16_t key_walk = 0x10;
inline constexpr uint16_t key_use = 0x40;

// [SECTION] Input

struct Input {
    int32_t step = 0;
    eng::Vec3 position;
    eng::Vec3 velocity;
    float yaw = 0;
    float pitch = 0;
    uint16_t state = 0;
    uint8_t slot = 0;
    uint16_t keys = 0;

    bool operator==(const Input&) const = default;
};

inline constexpr size_t input_size = 38;

void write_input(Bytes& out, const Input& input);
void read_input(Input& input, Reader& in);
Bytes encode_input(const Input& input);
bool decode_input(std::span<const uint8_t> message, Input& out);

// [SECTION] Shoot

struct ShotHit {
    int32_t target = 0;
    uint8_t zone = 0;
    eng::Vec3 point;
    uint8_t wall = 0; // cm crossed, 1..255; 0 when nothing stood between

    bool operator==(const ShotHit&) const = default;
};

struct Shoot {
    int32_t step = 0;
    int16_t weapon = 0;
    eng::Vec3 origin;
    eng::Vec3 direction;
    eng::Vec3 end;
    std::vector<ShotHit> hits;

    bool operator==(const Shoot&) const = default;
};

inline constexpr size_t shot_hit_size = 18;

// The wall byte of a hit: 0 for no wall, else the thickness within 1..255.
uint8_t shot_wall_byte(float thickness);

void write_shot_hit(Bytes& out, const ShotHit& hit);
void write_shot_hits(Bytes& out, std::span<const ShotHit> hits);
void write_shoot(Bytes& out, const Shoot& shoot);
void read_shot_hit(ShotHit& hit, Reader& in);
void read_shoot(Shoot& shoot, Reader& in);
Bytes encode_shoot(const Shoot& shoot);
bool decode_shoot(std::span<const uint8_t> message, Shoot& out);

// [SECTION] Throw, Spray, CannonUse

struct Throw {
    int16_t weapon = 0;
    eng::Vec3 start;
    eng::Vec3 velocity;

    bool operator==(const Throw&) const = default;
};

void write_throw(Bytes& out, const Throw& thrown);
void read_throw(Throw& thrown, Reader& in);
Bytes encode_throw(const Throw& thrown);
bool decode_throw(std::span<const uint8_t> message, Throw& out);

struct Spray {
    eng::Vec3 point;
    eng::Vec3 normal;

    bool operator==(const Spray&) const = default;
};

void write_spray(Bytes& out, const Spray& spray);
void read_spray(Spray& spray, Reader& in);
Bytes encode_spray(const Spray& spray);
bool decode_spray(std::span<const uint8_t> message, Spray& out);

enum class CannonAction : uint8_t { take = 0, leave = 1, fire = 2 };

struct CannonUse {
    uint8_t action = 0; // CannonAction
    uint8_t cannon = 0;
    eng::Vec3 aim; // zero unless firing

    bool operator==(const CannonUse&) const = default;
};

void write_cannon_use(Bytes& out, const CannonUse& use);
void read_cannon_use(CannonUse& use, Reader& in);
Bytes encode_cannon_use(const CannonUse& use);
bool decode_cannon_use(std::span<const uint8_t> message, CannonUse& out);

// [SECTION] Dropping and picking up weapons

struct DropWeapon {
    uint8_t slot = 0; // 0 primary, 1 secondary
    uint16_t magazine = 0;
    uint16_t reserve = 0;

    bool operator==(const DropWeapon&) const = default;
};

// Round counts are held to 0..65535 as they are written.
void write_drop_weapon(Bytes& out, uint8_t slot, int magazine, int reserve);
void write_u16_pair(Bytes& out, int first, int second);
Bytes encode_drop_weapon(const DropWeapon& drop);
bool decode_drop_weapon(std::span<const uint8_t> message, DropWeapon& out);

struct PickUpWeapon {
    uint16_t magazine[2] = {0, 0}; // slots 0 and 1
    uint16_t reserve[2] = {0, 0};

    bool operator==(const PickUpWeapon&) const = default;
};

Bytes encode_pick_up_weapon(const PickUpWeapon& pick);
bool decode_pick_up_weapon(std::span<const uint8_t> message, PickUpWeapon& out);

// [SECTION] Short requests
// LoadDone and LeaveMatch ignore any body: encode_empty and decode_empty
// (lobby.h) serve them. CastVote (0 no, else yes), PickClass and
// UseHorrorItem are one byte: encode_byte_request and decode_byte_request.

struct Radio {
    uint8_t group = 0;
    uint8_t line = 0;

    bool operator==(const Radio&) const = default;
};

Bytes encode_radio(const Radio& radio);
bool decode_radio(std::span<const uint8_t> message, Radio& out);

Bytes encode_call_vote(uint32_t target);
bool decode_call_vote(std::span<const uint8_t> message, uint32_t& target);

struct UseSkill {
    uint8_t skill = 0;
    eng::Vec3 aim;

    bool operator==(const UseSkill&) const = default;
};

Bytes encode_use_skill(const UseSkill& use);
bool decode_use_skill(std::span<const uint8_t> message, UseSkill& out);

} // namespace tln::proto
