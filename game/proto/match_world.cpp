// Bodies of the match world messages from the server (after the id byte):
//
//   message            body                                            total
//   78 MatchLoad       room settings record (password empty),
//                      seed u32, you u32, players list<=24
//        MatchPlayer   id i32, name str<=16, team byte, force byte,
//                      loadout 6 x u16, xp i32, name_colour byte,
//                      worn list<=32 of u16, spray i16, marks u16
//   79 MatchBegin      tick u32 (not read by the client)               -
//   80 Snapshot        tick u32, time_left float32, soldiers list<=24
//        SoldierState  id i32, position vec3, velocity vec3, yaw a16,  (38)
//                      pitch a16, state u16, health u16, weapon i16
//   81 Spawn           id i32, team byte, spawn byte, health u16,      37
//                      force byte, loadout 6 x u16, placed byte,
//                      position vec3, yaw a16
//   82 Damage          attacker i32, victim i32, amount u16,           26
//                      health u16, zone byte, from vec3
//   83 Kill            killer i32, victim i32, weapon u16, flags u16,  15
//                      killer_health u16
//   84 ShotFx          shooter i32, weapon i16, origin vec3, end vec3  31
//   85 GrenadeFx       thrower i32, weapon i16, start vec3,            32
//                      velocity vec3, burst byte
//   94 RadioFx         speaker i32, group byte, line byte              7
//   113 SprayFx        player i32, spray i16, point vec3, normal vec3  31
//   115 Rearm          player i32, slot byte (< 6), weapon i16,        12
//                      magazine u16, reserve u16
//   118 HorrorItemUsed player i32, item byte (<= 6), left u16          8
//   119 CannonFx       cannon byte, gunner i32, start vec3,            30
//                      velocity vec3
//
// a16: angle16; vec3: three float32, each finite and within world_limit;
// time_left: a finite float32.
#include "game/proto/match_world.h"

#include "game/proto/match.h"
#include "game/proto/tagged_decode.h"

namespace tln::proto {

using detail::decode_exact;
using detail::decode_with;

namespace {

// Fixed lengths of the messages whose readers need nothing but a clean read.
constexpr size_t spawn_size = 37;
constexpr size_t damage_size = 26;
constexpr size_t kill_size = 15;
constexpr size_t shot_fx_size = 31;
constexpr size_t grenade_fx_size = 32;
constexpr size_t radio_fx_size = 7;
constexpr size_t spray_fx_size = 31;
constexpr size_t rearm_size = 12;
constexpr size_t horror_item_used_size = 8;
constexpr size_t cannon_fx_size = 30;

// The least a match player takes on the wire: empty name and worn list.
constexpr size_t match_player_min_size = 29;

} // namespace

// [SECTION] MatchLoad and MatchBegin

void write_match_player(Bytes& out, const MatchPlayer& p)
{
    write_i32(out, p.id);
    write_string(out, p.name, code_name_max);
    write_byte(out, p.team);
    write_byte(out, p.force);
    write_loadout(out, p.loadout);
    write_i32(out, p.xp);
    write_byte(out, p.name_colour);
    write_u16_list(out, p.worn, match_worn_max);
    write_i16(out, p.spray);
    write_u16(out, p.marks);
}

void write_match_players(Bytes& out, std::span<const MatchPlayer> players)
{
    write_list(out, players, match_players_max, write_match_player);
}

void write_match_load(Bytes& out, const MatchSetup& s)
{
    RoomSettings room = s.room;
    room.password.clear();
    write_room_settings(out, room);
    write_u32(out, s.seed);
    write_u32(out, s.you);
    write_match_players(out, s.players);
}

void read_match_player(MatchPlayer& p, Reader& in)
{
    p.id = in.read_i32();
    in.read_string(p.name, code_name_max);
    p.team = in.byte();
    p.force = in.byte();
    in.read_loadout(p.loadout);
    p.xp = in.read_i32();
    p.name_colour = in.byte();
    in.read_u16_list(p.worn, match_worn_max);
    p.spray = in.read_i16();
    p.marks = in.u16();
}

void read_match_load_tail(MatchSetup& s, Reader& in)
{
    s.seed = in.u32();
    s.you = in.u32();
    in.read_list(s.players, match_players_max, match_player_min_size,
                 [](Reader& r, MatchPlayer& p) { read_match_player(p, r); });
}

Bytes encode_match_load(const MatchSetup& s)
{
    Bytes out = begin_message(Msg::MatchLoad);
    write_match_load(out, s);
    return out;
}

bool read_match_setup(std::span<const uint8_t> message, MatchSetup& out)
{
    return decode_with(message, Msg::MatchLoad, [&](Reader& in) {
        read_room_settings(out.room, in);
        read_match_load_tail(out, in);
    });
}

Bytes encode_match_begin(uint32_t tick)
{
    Bytes out = begin_message(Msg::MatchBegin);
    write_u32(out, tick);
    return out;
}

// [SECTION] Snapshot

void write_soldier_state(Bytes& out, const SoldierState& s)
{
    write_i32(out, s.id);
    write_vec3(out, s.position);
    write_vec3(out, s.velocity);
    write_angle16(out, s.yaw);
    write_angle16(out, s.pitch);
    write_u16(out, s.state);
    write_u16(out, s.health);
    write_i16(out, s.weapon);
}

void write_soldier_states(Bytes& out, std::span<const SoldierState> soldiers)
{
    write_list(out, soldiers, snapshot_soldiers_max, write_soldier_state);
}

void write_snapshot(Bytes& out, const Snapshot& s)
{
    write_u32(out, s.tick);
    write_float(out, s.time_left);
    write_soldier_states(out, s.soldiers);
}

void read_soldier_state(SoldierState& s, Reader& in)
{
    s.id = in.read_i32();
    s.position = read_world_vec3(in);
    s.velocity = read_world_vec3(in);
    s.yaw = in.read_angle16();
    s.pitch = read_pitch(in);
    s.state = in.u16();
    s.health = in.u16();
    s.weapon = in.read_i16();
}

void read_snapshot(Snapshot& s, Reader& in)
{
    s.tick = in.u32();
    s.time_left = in.read_float();
    in.read_list(s.soldiers, snapshot_soldiers_max, soldier_state_size,
                 [](Reader& r, SoldierState& soldier) { read_soldier_state(soldier, r); });
}

Bytes encode_snapshot(const Snapshot& s)
{
    Bytes out = begin_message(Msg::Snapshot);
    write_snapshot(out, s);
    return out;
}

bool decode_snapshot(std::span<const uint8_t> message, Snapshot& out)
{
    return decode_with(message, Msg::Snapshot, [&](Reader& in) { read_snapshot(out, in); });
}

// [SECTION] Spawn, Damage, Kill

void write_spawn(Bytes& out, const Spawn& s)
{
    write_i32(out, s.id);
    write_byte(out, s.team);
    write_byte(out, s.spawn);
    write_u16(out, s.health);
    write_byte(out, s.force);
    write_loadout(out, s.loadout);
    write_byte(out, s.placed);
    write_vec3(out, s.position);
    write_angle16(out, s.yaw);
}

void read_spawn(Spawn& s, Reader& in)
{
    s.id = in.read_i32();
    s.team = in.byte();
    s.spawn = in.byte();
    s.health = in.u16();
    s.force = in.byte();
    in.read_loadout(s.loadout);
    s.placed = in.byte();
    s.position = read_world_vec3(in);
    s.yaw = in.read_angle16();
}

Bytes encode_spawn(const Spawn& s)
{
    Bytes out = begin_message(Msg::Spawn);
    write_spawn(out, s);
    return out;
}

bool decode_spawn(std::span<const uint8_t> message, Spawn& out)
{
    return decode_exact(message, Msg::Spawn, spawn_size, [&](Reader& in) { read_spawn(out, in); });
}

void write_damage(Bytes& out, const Damage& d)
{
    write_i32(out, d.attacker);
    write_i32(out, d.victim);
    write_u16(out, d.amount);
    write_u16(out, d.health);
    write_byte(out, d.zone);
    write_vec3(out, d.from);
}

void read_damage(Damage& d, Reader& in)
{
    d.attacker = in.read_i32();
    d.victim = in.read_i32();
    d.amount = in.u16();
    d.health = in.u16();
    d.zone = in.byte();
    d.from = read_world_vec3(in);
}

Bytes encode_damage(const Damage& d)
{
    Bytes out = begin_message(Msg::Damage);
    write_damage(out, d);
    return out;
}

bool decode_damage(std::span<const uint8_t> message, Damage& out)
{
    return decode_exact(message, Msg::Damage, damage_size,
                        [&](Reader& in) { read_damage(out, in); });
}

void write_kill(Bytes& out, const Kill& k)
{
    write_i32(out, k.killer);
    write_i32(out, k.victim);
    write_u16(out, k.weapon);
    write_u16(out, k.flags);
    write_u16(out, k.killer_health);
}

Bytes encode_kill(const Kill& k)
{
    Bytes out = begin_message(Msg::Kill);
    write_kill(out, k);
    return out;
}

bool decode_kill(std::span<const uint8_t> message, Kill& out)
{
    return decode_exact(message, Msg::Kill, kill_size, [&](Reader& in) {
        out.killer = in.read_i32();
        out.victim = in.read_i32();
        out.weapon = in.u16();
        out.flags = in.u16();
        out.killer_health = in.u16();
    });
}

// [SECTION] Effects

void write_shot_fx(Bytes& out, const ShotFx& f)
{
    write_i32(out, f.shooter);
    write_i16(out, f.weapon);
    write_vec3(out, f.origin);
    write_vec3(out, f.end);
}

void read_shot_fx(ShotFx& f, Reader& in)
{
    f.shooter = in.read_i32();
    f.weapon = in.read_i16();
    f.origin = read_world_vec3(in);
    f.end = read_world_vec3(in);
}

Bytes encode_shot_fx(const ShotFx& f)
{
    Bytes out = begin_message(Msg::ShotFx);
    write_shot_fx(out, f);
    return out;
}

bool decode_shot_fx(std::span<const uint8_t> message, ShotFx& out)
{
    return decode_exact(message, Msg::ShotFx, shot_fx_size,
                        [&](Reader& in) { read_shot_fx(out, in); });
}

void write_grenade_fx(Bytes& out, const GrenadeFx& f)
{
    write_i32(out, f.thrower);
    write_i16(out, f.weapon);
    write_vec3(out, f.start);
    write_vec3(out, f.velocity);
    write_byte(out, f.burst);
}

void read_grenade_fx(GrenadeFx& f, Reader& in)
{
    f.thrower = in.read_i32();
    f.weapon = in.read_i16();
    f.start = read_world_vec3(in);
    f.velocity = read_world_vec3(in);
    f.burst = in.byte();
}

Bytes encode_grenade_fx(const GrenadeFx& f)
{
    Bytes out = begin_message(Msg::GrenadeFx);
    write_grenade_fx(out, f);
    return out;
}

bool decode_grenade_fx(std::span<const uint8_t> message, GrenadeFx& out)
{
    return decode_exact(message, Msg::GrenadeFx, grenade_fx_size,
                        [&](Reader& in) { read_grenade_fx(out, in); });
}

void write_radio_fx(Bytes& out, const RadioFx& f)
{
    write_i32(out, f.speaker);
    write_byte(out, f.group);
    write_byte(out, f.line);
}

Bytes encode_radio_fx(const RadioFx& f)
{
    Bytes out = begin_message(Msg::RadioFx);
    write_radio_fx(out, f);
    return out;
}

bool decode_radio_fx(std::span<const uint8_t> message, RadioFx& out)
{
    return decode_exact(message, Msg::RadioFx, radio_fx_size, [&](Reader& in) {
        out.speaker = in.read_i32();
        out.group = in.byte();
        out.line = in.byte();
    });
}

void write_spray_fx(Bytes& out, const SprayFx& f)
{
    write_i32(out, f.player);
    write_i16(out, f.spray);
    write_vec3(out, f.point);
    write_vec3(out, f.normal);
}

void read_spray_fx(SprayFx& f, Reader& in)
{
    f.player = in.read_i32();
    f.spray = in.read_i16();
    f.point = read_world_vec3(in);
    f.normal = read_world_vec3(in);
}

Bytes encode_spray_fx(const SprayFx& f)
{
    Bytes out = begin_message(Msg::SprayFx);
    write_spray_fx(out, f);
    return out;
}

bool decode_spray_fx(std::span<const uint8_t> message, SprayFx& out)
{
    return decode_exact(message, Msg::SprayFx, spray_fx_size,
                        [&](Reader& in) { read_spray_fx(out, in); });
}

void write_cannon_fx(Bytes& out, const CannonFx& f)
{
    write_byte(out, f.cannon);
    write_i32(out, f.gunner);
    write_vec3(out, f.start);
    write_vec3(out, f.velocity);
}

void read_cannon_fx(CannonFx& f, Reader& in)
{
    f.cannon = in.byte();
    f.gunner = in.read_i32();
    f.start = read_world_vec3(in);
    f.velocity = read_world_vec3(in);
}

Bytes encode_cannon_fx(const CannonFx& f)
{
    Bytes out = begin_message(Msg::CannonFx);
    write_cannon_fx(out, f);
    return out;
}

bool decode_cannon_fx(std::span<const uint8_t> message, CannonFx& out)
{
    return decode_exact(message, Msg::CannonFx, cannon_fx_size,
                        [&](Reader& in) { read_cannon_fx(out, in); });
}

// [SECTION] Rearm and horror items

void write_rearm(Bytes& out, const Rearm& r)
{
    write_i32(out, r.player);
    write_byte(out, r.slot);
    write_i16(out, r.weapon);
    write_u16(out, r.magazine);
    write_u16(out, r.reserve);
}

Bytes encode_rearm(const Rearm& r)
{
    Bytes out = begin_message(Msg::Rearm);
    write_rearm(out, r);
    return out;
}

bool decode_rearm(std::span<const uint8_t> message, Rearm& out)
{
    return decode_exact(message, Msg::Rearm, rearm_size, [&](Reader& in) {
        out.player = in.read_i32();
        out.slot = in.byte();
        out.weapon = in.read_i16();
        out.magazine = in.u16();
        out.reserve = in.u16();
        if (out.slot >= 6) in.invalid = true;
    });
}

void write_horror_item_used(Bytes& out, const HorrorItemUsed& h)
{
    write_i32(out, h.player);
    write_byte(out, h.item);
    write_u16(out, h.left);
}

Bytes encode_horror_item_used(const HorrorItemUsed& h)
{
    Bytes out = begin_message(Msg::HorrorItemUsed);
    write_horror_item_used(out, h);
    return out;
}

bool decode_horror_item_used(std::span<const uint8_t> message, HorrorItemUsed& out)
{
    return decode_exact(message, Msg::HorrorItemUsed, horror_item_used_size, [&](Reader& in) {
        out.player = in.read_i32();
        out.item = in.byte();
        out.left = in.u16();
        if (out.item > 6) in.invalid = true;
    });
}

} // namespace tln::proto
