// Wire forms of the shared records (fields in order, no tags, little-endian):
//
//   RoomSettings            ClanMark                 EmblemLayer (13 bytes)
//   name         str<=32    background  byte         shape    byte
//   password     str<=16    frame       byte         across   byte
//   mode         enum<12    symbol      byte         down     byte
//   map          str<=32    layers      list<=24     width    byte
//   max_players  byte                                height   byte
//   goal         byte       id list                  turn     u16
//   time_limit   byte       count   varint           red      byte
//   third_person flag       ids     u16 each         green    byte
//   observers    flag                                blue     byte
//   join_in_prog flag                                opacity  byte
//   balance      flag                                flags    byte
//   night        enum<2
//   bots         byte
//   bot_level    byte
//   no_sniper    flag
//   clan_match   flag
//   clan_names   2 x str<=24
//
//   SeatInfo               LobbyUser              RoomSummary
//   id          u32        id          u32        number       u16
//   name        str<=16    name        str<=16    name         str<=32
//   xp          u32        xp          u32        mode         byte
//   team        byte       room        u16        map          str<=32
//   place       byte       clan        str<=24    host         str<=16
//   ready       byte       name_colour byte       players      byte
//   host        flag       clan_colour byte       max_players  byte
//   force       byte                              playing      byte
//   loadout     6 x u16                           locked       flag
//   ping        u16                               join_in_prog flag
//   clan        str<=24                           observers    flag
//   mark        ClanMark                          night        byte
//   name_colour byte                              no_sniper    flag
//   clan_colour byte                              clan_match   flag
//   worn        id list<=32                       clan_names   2 x str<=24
#include "game/proto/records.h"

#include <algorithm>

#include "game/rules/modes.h"

namespace tln::proto {

// [SECTION] Room settings

void write_room_settings(Bytes& out, const RoomSettings& s) {
    write_string(out, s.name, room_name_max);
    write_string(out, s.password, room_password_max);
    write_byte(out, s.mode);
    write_string(out, s.map, room_map_max);
    write_byte(out, s.max_players);
    write_byte(out, s.goal);
    write_byte(out, s.time_limit);
    write_flag(out, s.third_person);
    write_flag(out, s.observers);
    write_flag(out, s.join_in_progress);
    write_flag(out, s.balance_teams);
    write_byte(out, s.night);
    write_byte(out, s.bots);
    write_byte(out, s.bot_level);
    write_flag(out, s.no_sniper);
    write_flag(out, s.clan_match);
    write_string(out, s.clan_names[0], clan_name_max);
    write_string(out, s.clan_names[1], clan_name_max);
}

void read_room_settings(RoomSettings& s, Reader& in) {
    in.read_string(s.name, room_name_max);
    in.read_string(s.password, room_password_max);
    s.mode = in.read_enum(mode_count);
    in.read_string(s.map, room_map_max);
    s.max_players = in.byte();
    s.goal = in.byte();
    s.time_limit = in.byte();
    s.third_person = in.read_flag();
    s.observers = in.read_flag();
    s.join_in_progress = in.read_flag();
    s.balance_teams = in.read_flag();
    s.night = in.read_enum(2);
    s.bots = in.byte();
    s.bot_level = in.byte();
    s.no_sniper = in.read_flag();
    s.clan_match = in.read_flag();
    in.read_string(s.clan_names[0], clan_name_max);
    in.read_string(s.clan_names[1], clan_name_max);
}

// [SECTION] Clan marks

void write_clan_mark_layer(Bytes& out, const EmblemLayer& l) {
    write_byte(out, l.shape);
    write_byte(out, l.across);
    write_byte(out, l.down);
    write_byte(out, l.width);
    write_byte(out, l.height);
    write_u16(out, l.turn);
    write_byte(out, l.red);
    write_byte(out, l.green);
    write_byte(out, l.blue);
    write_byte(out, l.opacity);
    write_byte(out, l.flags);
}

void write_clan_mark_layers(Bytes& out, std::span<const EmblemLayer> layers, size_t max) {
    write_list(out, layers, max, write_clan_mark_layer);
}

void write_clan_mark(Bytes& out, const ClanMark& mark) {
    write_byte(out, mark.background);
    write_byte(out, mark.frame);
    write_byte(out, mark.symbol);
    write_clan_mark_layers(out, mark.layers, clan_mark_max_layers);
}

void read_clan_mark_layer(EmblemLayer& l, Reader& in) {
    l.shape = in.byte();
    l.across = in.byte();
    l.down = in.byte();
    l.width = in.byte();
    l.height = in.byte();
    l.turn = in.u16();
    l.red = in.byte();
    l.green = in.byte();
    l.blue = in.byte();
    l.opacity = in.byte();
    l.flags = in.byte();
}

void read_clan_mark(ClanMark& mark, Reader& in) {
    mark.background = in.byte();
    mark.frame = in.byte();
    mark.symbol = in.byte();
    in.read_list(mark.layers, clan_mark_max_layers, 1,
                 [](Reader& r, EmblemLayer& l) { read_clan_mark_layer(l, r); });
}

// [SECTION] Seats

void write_seat(Bytes& out, const SeatInfo& s) {
    write_u32(out, s.id);
    write_string(out, s.name, code_name_max);
    write_u32(out, s.xp);
    write_byte(out, s.team);
    write_byte(out, s.place);
    write_byte(out, s.ready);
    write_flag(out, s.host);
    write_byte(out, s.force);
    write_loadout(out, s.loadout);
    write_u16(out, s.ping);
    write_string(out, s.clan, clan_name_max);
    write_clan_mark(out, s.mark);
    write_byte(out, s.name_colour);
    write_byte(out, s.clan_colour);
    write_u16_list(out, s.worn, seat_worn_max);
}

void write_seats(Bytes& out, std::span<const SeatInfo> seats, size_t max) {
    write_list(out, seats, max, write_seat);
}

void read_seat(SeatInfo& s, Reader& in) {
    s.id = in.u32();
    in.read_string(s.name, code_name_max);
    s.xp = in.u32();
    s.team = in.byte();
    s.place = in.byte();
    s.ready = in.byte();
    s.host = in.read_flag();
    s.force = in.byte();
    in.read_loadout(s.loadout);
    s.ping = in.u16();
    in.read_string(s.clan, clan_name_max);
    read_clan_mark(s.mark, in);
    s.name_colour = in.byte();
    s.clan_colour = in.byte();
    in.read_u16_list(s.worn, seat_worn_max);
}

// [SECTION] Lobby

void write_lobby_user(Bytes& out, const LobbyUser& u) {
    write_u32(out, u.id);
    write_string(out, u.name, code_name_max);
    write_u32(out, u.xp);
    write_u16(out, u.room);
    write_string(out, u.clan, clan_name_max);
    write_byte(out, u.name_colour);
    write_byte(out, u.clan_colour);
}

void read_lobby_user(LobbyUser& u, Reader& in) {
    u.id = in.u32();
    in.read_string(u.name, code_name_max);
    u.xp = in.u32();
    u.room = in.u16();
    in.read_string(u.clan, clan_name_max);
    u.name_colour = in.byte();
    u.clan_colour = in.byte();
}

void write_room_summary(Bytes& out, const RoomSummary& r) {
    write_u16(out, r.number);
    write_string(out, r.name, room_name_max);
    write_byte(out, r.mode);
    write_string(out, r.map, room_map_max);
    write_string(out, r.host, code_name_max);
    write_byte(out, r.players);
    write_byte(out, r.max_players);
    write_byte(out, r.playing);
    write_flag(out, r.locked);
    write_flag(out, r.join_in_progress);
    write_flag(out, r.observers);
    write_byte(out, r.night);
    write_flag(out, r.no_sniper);
    write_flag(out, r.clan_match);
    write_string(out, r.clan_names[0], clan_name_max);
    write_string(out, r.clan_names[1], clan_name_max);
}

void read_room_summary(RoomSummary& r, Reader& in) {
    r.number = in.u16();
    in.read_string(r.name, room_name_max);
    r.mode = in.byte();
    in.read_string(r.map, room_map_max);
    in.read_string(r.host, code_name_max);
    r.players = in.byte();
    r.max_players = in.byte();
    r.playing = in.byte();
    r.locked = in.read_flag();
    r.join_in_progress = in.read_flag();
    r.observers = in.read_flag();
    r.night = in.byte();
    r.no_sniper = in.read_flag();
    r.clan_match = in.read_flag();
    in.read_string(r.clan_names[0], clan_name_max);
    in.read_string(r.clan_names[1], clan_name_max);
}

} // namespace tln::proto
