// Bodies of the match messages from the client (after the id byte):
//
//   message            body                                            total
//   19 LoadDone        none (any ignored)                              -
//   20 Input           step i32, position vec3, velocity vec3,         38
//                      yaw a16, pitch a16, state u16, slot byte,
//                      keys u16
//   21 Shoot           step i32, weapon i16, origin vec3,              44 + 18 n
//                      direction vec3, end vec3, hits list<=16
//        ShotHit       target i32, zone byte, point vec3, wall byte   (18)
//   22 Throw           weapon i16, start vec3, velocity vec3           27
//   23 Radio           group byte, line byte                           3
//   24 LeaveMatch      none (any ignored)                              -
//   36 CallVote        target u32                                      5
//   37 CastVote        choice byte                                     2
//   51 UseSkill        skill byte, aim vec3                            14
//   52 PickClass       class byte                                      2
//   61 Spray           point vec3, normal vec3                         25
//   160 DropWeapon     slot byte, magazine u16, reserve u16            6
//   161 PickUpWeapon   magazine 0 u16, magazine 1 u16,                 9
//                      reserve 0 u16, reserve 1 u16
//   164 UseHorrorItem  item byte                                       2
//   165 CannonUse      action byte, cannon byte, aim vec3              15
//
// a16: angle16 (degrees as a 16-bit fraction of a turn); vec3: three
// float32, each finite and within world_limit.
#include "game/proto/match.h"

#include <algorithm>
#include <cmath>

#include "game/proto/tagged_decode.h"

namespace tln::proto {

using detail::decode_exact;
using detail::decode_with;

eng::Vec3 read_world_vec3(Reader& in)
{
    eng::Vec3 v = in.read_vec3();
    if (std::fabs(v.x) > world_limit || std::fabs(v.y) > world_limit ||
        std::fabs(v.z) > world_limit) {
        in.invalid = true;
        v = {};
    }
    return v;
}

float read_pitch(Reader& in)
{
    const float pitch = in.read_angle16();
    if (pitch < -90.0f || pitch > 90.0f) {
        in.invalid = true;
        return 0.0f;
    }
    return pitch;
}

namespace {

uint16_t clamp_u16(int value)
{
    return static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF));
}

} // namespace

// [SECTION] Input

void write_input(Bytes& out, const Input& v)
{
    write_i32(out, v.step);
    write_vec3(out, v.position);
    write_vec3(out, v.velocity);
    write_angle16(out, v.yaw);
    write_angle16(out, v.pitch);
    write_u16(out, v.state);
    write_byte(out, v.slot);
    write_u16(out, v.keys);
}

void read_input(Input& v, Reader& in)
{
    v.step = in.read_i32();
    v.position = read_world_vec3(in);
    v.velocity = read_world_vec3(in);
    v.yaw = in.read_angle16();
    v.pitch = read_pitch(in);
    v.state = in.u16();
    v.slot = in.byte();
    v.keys = in.u16();
}

Bytes encode_input(const Input& v)
{
    Bytes out = begin_message(Msg::Input);
    write_input(out, v);
    return out;
}

bool decode_input(std::span<const uint8_t> message, Input& out)
{
    return decode_exact(message, Msg::Input, input_size, [&](Reader& in) { read_input(out, in); });
}

// [SECTION] Shoot

uint8_t shot_wall_byte(float thickness)
{
    if (!(thickness > 0.0f)) return 0;
    return static_cast<uint8_t>(std::clamp(thickness, 1.0f, 255.0f));
}

void write_shot_hit(Bytes& out, const ShotHit& h)
{
    write_i32(out, h.target);
    write_byte(out, h.zone);
    write_vec3(out, h.point);
    write_byte(out, h.wall);
}

void write_shot_hits(Bytes& out, std::span<const ShotHit> hits)
{
    write_list(out, hits, shot_hits_max, write_shot_hit);
}

void write_shoot(Bytes& out, const Shoot& s)
{
    write_i32(out, s.step);
    write_i16(out, s.weapon);
    write_vec3(out, s.origin);
    write_vec3(out, s.direction);
    write_vec3(out, s.end);
    write_shot_hits(out, s.hits);
}

void read_shot_hit(ShotHit& h, Reader& in)
{
    h.target = in.read_i32();
    h.zone = in.byte();
    h.point = read_world_vec3(in);
    h.wall = in.byte();
}

void read_shoot(Shoot& s, Reader& in)
{
    s.step = in.read_i32();
    s.weapon = in.read_i16();
    s.origin = read_world_vec3(in);
    s.direction = read_world_vec3(in);
    s.end = read_world_vec3(in);
    in.read_list(s.hits, shot_hits_max, shot_hit_size,
                 [](Reader& r, ShotHit& h) { read_shot_hit(h, r); });
}

Bytes encode_shoot(const Shoot& s)
{
    Bytes out = begin_message(Msg::Shoot);
    write_shoot(out, s);
    return out;
}

bool decode_shoot(std::span<const uint8_t> message, Shoot& out)
{
    return decode_with(message, Msg::Shoot, [&](Reader& in) { read_shoot(out, in); });
}

// [SECTION] Throw, Spray, CannonUse

void write_throw(Bytes& out, const Throw& t)
{
    write_i16(out, t.weapon);
    write_vec3(out, t.start);
    write_vec3(out, t.velocity);
}

void read_throw(Throw& t, Reader& in)
{
    t.weapon = in.read_i16();
    t.start = read_world_vec3(in);
    t.velocity = read_world_vec3(in);
}

Bytes encode_throw(const Throw& t)
{
    Bytes out = begin_message(Msg::Throw);
    write_throw(out, t);
    return out;
}

bool decode_throw(std::span<const uint8_t> message, Throw& out)
{
    return decode_exact(message, Msg::Throw, 27, [&](Reader& in) { read_throw(out, in); });
}

void write_spray(Bytes& out, const Spray& s)
{
    write_vec3(out, s.point);
    write_vec3(out, s.normal);
}

void read_spray(Spray& s, Reader& in)
{
    s.point = read_world_vec3(in);
    s.normal = read_world_vec3(in);
}

Bytes encode_spray(const Spray& s)
{
    Bytes out = begin_message(Msg::Spray);
    write_spray(out, s);
    return out;
}

bool decode_spray(std::span<const uint8_t> message, Spray& out)
{
    return decode_exact(message, Msg::Spray, 25, [&](Reader& in) { read_spray(out, in); });
}

void write_cannon_use(Bytes& out, const CannonUse& c)
{
    write_byte(out, c.action);
    write_byte(out, c.cannon);
    write_vec3(out, c.aim);
}

void read_cannon_use(CannonUse& c, Reader& in)
{
    c.action = in.byte();
    c.cannon = in.byte();
    c.aim = read_world_vec3(in);
}

Bytes encode_cannon_use(const CannonUse& c)
{
    Bytes out = begin_message(Msg::CannonUse);
    write_cannon_use(out, c);
    return out;
}

bool decode_cannon_use(std::span<const uint8_t> message, CannonUse& out)
{
    return decode_exact(message, Msg::CannonUse, 15, [&](Reader& in) { read_cannon_use(out, in); });
}

// [SECTION] Dropping and picking up weapons

void write_drop_weapon(Bytes& out, uint8_t slot, int magazine, int reserve)
{
    write_byte(out, slot);
    write_u16(out, clamp_u16(magazine));
    write_u16(out, clamp_u16(reserve));
}

void write_u16_pair(Bytes& out, int first, int second)
{
    write_u16(out, clamp_u16(first));
    write_u16(out, clamp_u16(second));
}

Bytes encode_drop_weapon(const DropWeapon& d)
{
    Bytes out = begin_message(Msg::DropWeapon);
    write_drop_weapon(out, d.slot, d.magazine, d.reserve);
    return out;
}

bool decode_drop_weapon(std::span<const uint8_t> message, DropWeapon& out)
{
    return decode_exact(message, Msg::DropWeapon, 6, [&](Reader& in) {
        out.slot = in.byte();
        out.magazine = in.u16();
        out.reserve = in.u16();
    });
}

Bytes encode_pick_up_weapon(const PickUpWeapon& p)
{
    Bytes out = begin_message(Msg::PickUpWeapon);
    write_u16_pair(out, p.magazine[0], p.magazine[1]);
    write_u16_pair(out, p.reserve[0], p.reserve[1]);
    return out;
}

bool decode_pick_up_weapon(std::span<const uint8_t> message, PickUpWeapon& out)
{
    return decode_exact(message, Msg::PickUpWeapon, 9, [&](Reader& in) {
        out.magazine[0] = in.u16();
        out.magazine[1] = in.u16();
        out.reserve[0] = in.u16();
        out.reserve[1] = in.u16();
    });
}

// [SECTION] Short requests

Bytes encode_radio(const Radio& r)
{
    Bytes out = begin_message(Msg::Radio);
    write_byte(out, r.group);
    write_byte(out, r.line);
    return out;
}

bool decode_radio(std::span<const uint8_t> message, Radio& out)
{
    return decode_exact(message, Msg::Radio, 3, [&](Reader& in) {
        out.group = in.byte();
        out.line = in.byte();
    });
}

Bytes encode_call_vote(uint32_t target)
{
    Bytes out = begin_message(Msg::CallVote);
    write_u32(out, target);
    return out;
}

bool decode_call_vote(std::span<const uint8_t> message, uint32_t& target)
{
    return decode_exact(message, Msg::CallVote, 5, [&](Reader& in) { target = in.u32(); });
}

Bytes encode_use_skill(const UseSkill& u)
{
    Bytes out = begin_message(Msg::UseSkill);
    write_byte(out, u.skill);
    write_vec3(out, u.aim);
    return out;
}

bool decode_use_skill(std::span<const uint8_t> message, UseSkill& out)
{
    return decode_exact(message, Msg::UseSkill, 14, [&](Reader& in) {
        out.skill = in.byte();
        out.aim = read_world_vec3(in);
    });
}

} // namespace tln::proto
