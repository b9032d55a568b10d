// Bodies of the lobby, room and chat messages (after the id byte):
//
//   client to server                         total length
//   5, 7, 11, 12, 18  no body (any ignored)  -
//   6 JoinChannel     channel byte           2
//   14 SetTeam        team byte              2
//   15 SetReady       ready byte             2
//   17 KickPlayer     player u32             5
//   26 Equip          kind byte (2), item u16 (>= 0xC000)   4
//   55 ChatPrefs      global_chat byte, room_invites byte   3
//   59 RoomInviteAnswer  room u16, accept flag               4
//   16 SetLoadout     force byte, loadout 6 x u16            14
//   8 Chat            scope byte, target str<=16, text str<=120
//   9, 13 Create/ChangeRoom  room settings record
//   10 JoinRoom       room u16, password str<=16, watch flag
//   58 RoomInvite     name str<=16
//
//   server to client
//   69 ChannelJoined  channel byte, name str<=48
//   70 LobbyState     rooms list<=512 of RoomSummary, users list<=1024 of LobbyUser;
//                     at most 65536 bytes in all (what does not fit follows
//                     as RoomSummary and LobbyUser messages)
//   71 RoomSummary    one RoomSummary
//   72 RoomRemoved    room u16                               3
//   73 LobbyUser      one LobbyUser
//   74 LobbyUserLeft  id u32                                 5
//   75 ChatLine       scope byte, sender str<=16, team byte, text str<=160,
//                     target str<=16, clan str<=24, role byte
//   76 RoomState      room u16, room settings, playing byte, seats list<=24
//   77 RoomLeft       reason str<=120
//   109 RoomInvited   room u16, inviter str<=16, title str<=32, mode byte,
//                     map str<=32, players byte, max_players byte,
//                     channel byte, channel_name str<=48, playing flag
#include "game/proto/lobby.h"

#include <algorithm>

#include "game/proto/tagged_decode.h"
#include "game/rules/items.h"

namespace tln::proto {

using detail::decode_exact;
using detail::decode_with;

// [SECTION] Requests without a body or of one fixed field

Bytes encode_empty(Msg id) { return begin_message(id); }

bool decode_empty(std::span<const uint8_t> message, Msg id) {
    // The emptiness test guards message[0]. Only the id is compared and bytes after it are
    // ignored, so 7 followed by two more bytes still passes as message 7, where decode_exact would
    // refuse it.
    return !message.empty() && message[0] == uint8_t(id);
}

Bytes encode_byte_request(Msg id, uint8_t value) {
    // The id comes from the caller and is not checked. It is meant for messages whose body is a
    // single byte, such as JoinChannel, SetTeam and SetReady.
    Bytes out = begin_message(id);
    write_byte(out, value);
    return out;
}

bool decode_byte_request(std::span<const uint8_t> message, Msg id, uint8_t& value) {
    // The id must be the one the caller expects and the total length 2. The value itself is not
    // judged: any of 0..255 is handed on, so the caller checks that the channel or team exists.
    return decode_exact(message, id, 2, [&](Reader& in) { value = in.byte(); });
}

Bytes encode_kick_player(uint32_t player) {
    Bytes out = begin_message(Msg::KickPlayer);
    write_u32(out, player);
    return out;
}

bool decode_kick_player(std::span<const uint8_t> message, uint32_t& player) {
    // One id byte and a four-byte player id make 5.
    return decode_exact(message, Msg::KickPlayer, 5, [&](Reader& in) { player = in.u32(); });
}

Bytes encode_chat_prefs(const ChatPrefs& p) {
    Bytes out = begin_message(Msg::ChatPrefs);
    write_byte(out, p.global_chat);
    write_byte(out, p.room_invites);
    return out;
}

bool decode_chat_prefs(std::span<const uint8_t> message, ChatPrefs& out) {
    // Both settings are read as plain bytes rather than with read_flag, so the caller gets the
    // values as sent, including those above 1.
    return decode_exact(message, Msg::ChatPrefs, 3, [&](Reader& in) {
        out.global_chat = in.byte();
        out.room_invites = in.byte();
    });
}

// [SECTION] Chat

void write_chat(Bytes& out, const Chat& c) {
    // The target is written for each scope, even one that has no use for it; without tags, leaving
    // it out would make the reader take the text for the target.
    write_byte(out, c.scope);
    write_string(out, c.target, code_name_max);
    write_string(out, c.text, chat_text_max);
}

Bytes encode_chat(const Chat& c) {
    Bytes out = begin_message(Msg::Chat);
    write_chat(out, c);
    return out;
}

bool decode_chat(std::span<const uint8_t> message, Chat& out) {
    return decode_with(message, Msg::Chat, [&](Reader& in) {
        out.scope = in.byte();
        in.read_string(out.target, code_name_max);
        in.read_string(out.text, chat_text_max);
    });
}

// [SECTION] Rooms

Bytes encode_create_room(const RoomSettings& s) {
    Bytes out = begin_message(Msg::CreateRoom);
    // CreateRoom and ChangeRoom have the same body and differ only in the id byte. A change to the
    // settings record therefore alters both messages, and RoomState as well.
    write_room_settings(out, s);
    return out;
}

Bytes encode_change_room(const RoomSettings& s) {
    Bytes out = begin_message(Msg::ChangeRoom);
    write_room_settings(out, s);
    return out;
}

bool decode_create_room(std::span<const uint8_t> message, RoomSettings& out) {
    // Answers false for a ChangeRoom message even though its body would read just as well, so the
    // receiver picks the decoder by id first.
    return decode_with(message, Msg::CreateRoom, [&](Reader& in) { read_room_settings(out, in); });
}

bool decode_change_room(std::span<const uint8_t> message, RoomSettings& out) {
    return decode_with(message, Msg::ChangeRoom, [&](Reader& in) { read_room_settings(out, in); });
}

void write_join_room(Bytes& out, const JoinRoom& j) {
    write_u16(out, j.room);
    write_string(out, j.password, room_password_max);
    write_flag(out, j.watch);
}

Bytes encode_join_room(const JoinRoom& j) {
    Bytes out = begin_message(Msg::JoinRoom);
    write_join_room(out, j);
    return out;
}

bool decode_join_room(std::span<const uint8_t> message, JoinRoom& out) {
    // The password makes the length vary, so there is no total to compare beforehand. A message
    // that ends early or runs on past the watch flag is refused after the fields have been read.
    return decode_with(message, Msg::JoinRoom, [&](Reader& in) {
        out.room = in.u16();
        in.read_string(out.password, room_password_max);
        out.watch = in.read_flag();
    });
}

Bytes encode_set_loadout(const SetLoadout& s) {
    Bytes out = begin_message(Msg::SetLoadout);
    write_byte(out, s.force);
    write_loadout(out, s.loadout);
    return out;
}

bool decode_set_loadout(std::span<const uint8_t> message, SetLoadout& out) {
    // The fixed total of 14 is not stated here but follows from the fields: 1 for the id, 1 for
    // the force and 6 x 2 for the loadout. A longer message fails on its unread bytes.
    return decode_with(message, Msg::SetLoadout, [&](Reader& in) {
        out.force = in.byte();
        in.read_loadout(out.loadout);
    });
}

// [SECTION] Equip, invitations

void write_equip(Bytes& out, const Equip& e) {
    // Writes what it is given. An Equip of another kind or with an item below the pack range
    // encodes without complaint and is then refused by decode_equip.
    write_byte(out, e.kind);
    write_u16(out, e.item);
}

Bytes encode_equip(const Equip& e) {
    Bytes out = begin_message(Msg::Equip);
    write_equip(out, e);
    return out;
}

bool decode_equip(std::span<const uint8_t> message, Equip& out) {
    const bool read = decode_exact(message, Msg::Equip, 4, [&](Reader& in) {
        out.kind = in.byte();
        out.item = in.u16();
    });
    // Beyond the layout, the values have to fit as well: kind 2 and an item from 0xC000 up, so
    // 0xBFFF is refused and 0xC000 taken. The read result is tested first, since the fields mean
    // nothing without it. On a refusal by value, out already holds the refused fields.
    return read && out.kind == equip_kind_item && out.item >= first_pack_item_id;
}

Bytes encode_room_invite(std::string_view name) {
    Bytes out = begin_message(Msg::RoomInvite);
    write_string(out, name, code_name_max);
    return out;
}

bool decode_room_invite(std::span<const uint8_t> message, std::string& name) {
    return decode_with(message, Msg::RoomInvite, [&](Reader& in) { in.read_string(name, code_name_max); });
}

void write_room_invite_answer(Bytes& out, const RoomInviteAnswer& a) {
    write_u16(out, a.room);
    write_flag(out, a.accept);
}

Bytes encode_room_invite_answer(const RoomInviteAnswer& a) {
    Bytes out = begin_message(Msg::RoomInviteAnswer);
    write_room_invite_answer(out, a);
    return out;
}

bool decode_room_invite_answer(std::span<const uint8_t> message, RoomInviteAnswer& out) {
    // The total of 4 is the id byte, two bytes of room and one for the flag.
    return decode_exact(message, Msg::RoomInviteAnswer, 4, [&](Reader& in) {
        out.room = in.u16();
        out.accept = in.read_flag();
    });
}

// [SECTION] Channel and lobby answers

Bytes encode_channel_joined(const ChannelJoined& c) {
    Bytes out = begin_message(Msg::ChannelJoined);
    write_byte(out, c.channel);
    write_string(out, c.name, channel_name_wire_max);
    return out;
}

bool decode_channel_joined(std::span<const uint8_t> message, ChannelJoined& out) {
    return decode_with(message, Msg::ChannelJoined, [&](Reader& in) {
        out.channel = in.byte();
        in.read_string(out.name, channel_name_wire_max);
    });
}

void write_room_summaries(Bytes& out, std::span<const RoomSummary> rooms, size_t max) {
    // The max does two jobs: it is a list's fixed cap, or the smaller number of entries that
    // encode_fitting_lobby_state found room for.
    write_list(out, rooms, max, write_room_summary);
}

void write_lobby_users(Bytes& out, std::span<const LobbyUser> users, size_t max) {
    write_list(out, users, max, write_lobby_user);
}

void read_lobby_users(std::vector<LobbyUser>& out, size_t max, Reader& in) {
    // The lambda is there to turn the arguments round: read_list passes the reader first, while
    // read_lobby_user takes the record first.
    in.read_list(out, max, 1, [](Reader& r, LobbyUser& u) { read_lobby_user(u, r); });
}

void read_lobby_state(LobbyState& s, Reader& in) {
    // Rooms come before users, as in the encoder. Each list has its own count and cap, so an empty
    // room list still leaves its count to be read before the users.
    in.read_list(s.rooms, lobby_rooms_max, 1, [](Reader& r, RoomSummary& room) { read_room_summary(room, r); });
    read_lobby_users(s.users, lobby_users_max, in);
}

namespace {

// The LobbyState message of the first `rooms` rooms and `users` users that
// fit in one message of the connection layer, and those two counts.
Bytes encode_fitting_lobby_state(const LobbyState& s, size_t& rooms, size_t& users) {
    // Applies the caps before anything is measured, so both counts are already within 512 and 1024
    // when the size is looked at.
    rooms = std::min(s.rooms.size(), lobby_rooms_max);
    users = std::min(s.users.size(), lobby_users_max);
    Bytes out = begin_message(Msg::LobbyState);
    write_room_summaries(out, s.rooms, rooms);
    write_lobby_users(out, s.users, users);
    // The usual way out: the whole state is encoded once, and if it fits, rooms and users keep the
    // capped counts. The entry-by-entry measuring below runs only for a message over the limit.
    if (out.size() <= message_max) return out;

    // Too large: measure the entries and keep, rooms first, as many as fit.
    size_t left = message_max - 1 - eng::net::varint_size(rooms) - eng::net::varint_size(users);
    // A scratch buffer for measuring one entry at a time. The budget above has set aside the id
    // byte and the two list counts; at two bytes a count that leaves 65536 - 1 - 2 - 2 = 65531 for
    // entries. It uses the counts before cutting, and smaller counts never need more bytes.
    Bytes one;
    // Returns how many entries from the front fit into left, which it holds by reference, so the
    // second call starts with what the first one did not use.
    auto fit = [&](size_t count, auto write_one) {
        size_t n = 0;
        for (; n < count; ++n) {
            one.clear();
            write_one(one, n);
            // Stops at the first entry that does not fit, even if a later, shorter one would. The
            // entries kept are thus an unbroken run from index 0, which lets
            // encode_lobby_state_parts go on from the returned count. Testing before subtracting
            // also keeps the unsigned left from wrapping round.
            if (one.size() > left) break;
            left -= one.size();
        }
        return n;
    };
    // Rooms get first call on the space. If 100 bytes are left and the next room needs 120, the
    // rooms end there, and three users of 30 bytes can still go in.
    rooms = fit(rooms, [&](Bytes& o, size_t i) { write_room_summary(o, s.rooms[i]); });
    users = fit(users, [&](Bytes& o, size_t i) { write_lobby_user(o, s.users[i]); });
    // Starts again instead of trimming the bytes, because the room count stands ahead of the rooms
    // and has to be written with its new value.
    out = begin_message(Msg::LobbyState);
    write_room_summaries(out, s.rooms, rooms);
    write_lobby_users(out, s.users, users);
    return out;
}

} // namespace

Bytes encode_lobby_state(const LobbyState& s) {
    size_t rooms = 0, users = 0;
    // The two counts are dropped, so a caller cannot tell that entries were left out. Where the
    // receiver needs the rest too, use encode_lobby_state_parts.
    return encode_fitting_lobby_state(s, rooms, users);
}

std::vector<Bytes> encode_lobby_state_parts(const LobbyState& s) {
    std::vector<Bytes> parts;
    size_t rooms = 0, users = 0;
    // The first part is the LobbyState itself, and the counts it reports are where the loops below
    // take over. If 400 of 512 rooms fit, rooms 400 to 511 follow as 112 messages of their own. If
    // everything fits, both loops are skipped and there is one part.
    parts.push_back(encode_fitting_lobby_state(s, rooms, users));
    // The client adds these to the lists the LobbyState has just replaced.
    for (size_t i = rooms; i < std::min(s.rooms.size(), lobby_rooms_max); ++i)
        parts.push_back(encode_room_summary(s.rooms[i]));
    // Bounded by the same cap as the first part, so a user past the 1024th is sent in neither
    // form; the rooms are held to 512 in the same way.
    for (size_t i = users; i < std::min(s.users.size(), lobby_users_max); ++i)
        parts.push_back(encode_lobby_user(s.users[i]));
    // The parts have to be sent in this order: a LobbyState arriving after the single entries
    // would wipe them out again.
    return parts;
}

bool decode_lobby_state(std::span<const uint8_t> message, LobbyState& out) {
    return decode_with(message, Msg::LobbyState, [&](Reader& in) { read_lobby_state(out, in); });
}

Bytes encode_room_summary(const RoomSummary& s) {
    Bytes out = begin_message(Msg::RoomSummary);
    // Uses the same writer as the entries of LobbyState, so a room looks the same on the wire
    // whether it comes in the list or alone.
    write_room_summary(out, s);
    return out;
}

bool decode_room_summary(std::span<const uint8_t> message, RoomSummary& out) {
    return decode_with(message, Msg::RoomSummary, [&](Reader& in) { read_room_summary(out, in); });
}

Bytes encode_room_removed(uint16_t room) {
    Bytes out = begin_message(Msg::RoomRemoved);
    write_u16(out, room);
    return out;
}

bool decode_room_removed(std::span<const uint8_t> message, uint16_t& room) {
    // 3 is the id byte plus the two-byte room number; LobbyUserLeft below needs 5 because its id
    // has four bytes.
    return decode_exact(message, Msg::RoomRemoved, 3, [&](Reader& in) { room = in.u16(); });
}

Bytes encode_lobby_user(const LobbyUser& u) {
    Bytes out = begin_message(Msg::LobbyUser);
    write_lobby_user(out, u);
    return out;
}

bool decode_lobby_user(std::span<const uint8_t> message, LobbyUser& out) {
    return decode_with(message, Msg::LobbyUser, [&](Reader& in) { read_lobby_user(out, in); });
}

Bytes encode_lobby_user_left(uint32_t id) {
    Bytes out = begin_message(Msg::LobbyUserLeft);
    write_u32(out, id);
    return out;
}

bool decode_lobby_user_left(std::span<const uint8_t> message, uint32_t& id) {
    return decode_exact(message, Msg::LobbyUserLeft, 5, [&](Reader& in) { id = in.u32(); });
}

// [SECTION] Chat lines

void write_chat_line(Bytes& out, const ChatLine& c) {
    // Target, clan and role follow the text, so their offsets depend on its length and nothing can
    // be picked out without reading from the start. Strings that do not apply to a scope still
    // keep their place.
    write_byte(out, c.scope);
    write_string(out, c.sender, code_name_max);
    write_byte(out, c.team);
    // The cap is 160 here against 120 for the text of a Chat, so a line built from a player's
    // message has 40 bytes to spare.
    write_string(out, c.text, chat_line_text_max);
    write_string(out, c.target, code_name_max);
    write_string(out, c.clan, clan_name_max);
    write_byte(out, c.role);
}

void read_chat_line(ChatLine& c, Reader& in) {
    c.scope = in.byte();
    in.read_string(c.sender, code_name_max);
    c.team = in.byte();
    in.read_string(c.text, chat_line_text_max);
    in.read_string(c.target, code_name_max);
    in.read_string(c.clan, clan_name_max);
    c.role = in.byte();
}

Bytes encode_chat_line(const ChatLine& c) {
    Bytes out = begin_message(Msg::ChatLine);
    write_chat_line(out, c);
    return out;
}

bool decode_chat_line(std::span<const uint8_t> message, ChatLine& out) {
    return decode_with(message, Msg::ChatLine, [&](Reader& in) { read_chat_line(out, in); });
}

// [SECTION] Room state

void write_room_state(Bytes& out, const RoomState& s) {
    write_u16(out, s.room);
    write_room_settings(out, s.settings);
    write_byte(out, s.playing);
    // Written through write_seats but read back with read_list and read_seat. The cap of 24 and
    // the seat layout have to agree across the two.
    write_seats(out, s.seats, room_seats_max);
}

void read_room_state(RoomState& s, Reader& in) {
    s.room = in.u16();
    read_room_settings(s.settings, in);
    // A plain byte here, while RoomInvited carries its playing as a flag; the two fields are not
    // read the same way.
    s.playing = in.byte();
    in.read_list(s.seats, room_seats_max, 1, [](Reader& r, SeatInfo& seat) { read_seat(seat, r); });
}

Bytes encode_room_state(const RoomState& s) {
    Bytes out = begin_message(Msg::RoomState);
    write_room_state(out, s);
    return out;
}

bool decode_room_state(std::span<const uint8_t> message, RoomState& out) {
    return decode_with(message, Msg::RoomState, [&](Reader& in) { read_room_state(out, in); });
}

Bytes encode_room_left(std::string_view reason) {
    Bytes out = begin_message(Msg::RoomLeft);
    write_string(out, reason, room_left_reason_max);
    return out;
}

bool decode_room_left(std::span<const uint8_t> message, std::string& reason) {
    return decode_with(message, Msg::RoomLeft, [&](Reader& in) { in.read_string(reason, room_left_reason_max); });
}

void write_room_invited(Bytes& out, const RoomInvited& r) {
    // Three single bytes stand side by side after the map: players, max_players and channel.
    // Reordering them on one side would still decode and would show wrong numbers instead of
    // failing, so change read_room_invited together with this.
    write_u16(out, r.room);
    write_string(out, r.inviter, code_name_max);
    write_string(out, r.title, room_name_max);
    write_byte(out, r.mode);
    write_string(out, r.map, room_map_max);
    write_byte(out, r.players);
    write_byte(out, r.max_players);
    write_byte(out, r.channel);
    write_string(out, r.channel_name, channel_name_wire_max);
    write_flag(out, r.playing);
}

void read_room_invited(RoomInvited& r, Reader& in) {
    r.room = in.u16();
    in.read_string(r.inviter, code_name_max);
    in.read_string(r.title, room_name_max);
    r.mode = in.byte();
    in.read_string(r.map, room_map_max);
    r.players = in.byte();
    r.max_players = in.byte();
    r.channel = in.byte();
    in.read_string(r.channel_name, channel_name_wire_max);
    r.playing = in.read_flag();
}

Bytes encode_room_invited(const RoomInvited& r) {
    Bytes out = begin_message(Msg::RoomInvited);
    write_room_invited(out, r);
    return out;
}

bool decode_room_invited(std::span<const uint8_t> message, RoomInvited& out) {
    // As with the other messages of varying length, r is filled while reading, so a false answer
    // can leave it partly changed.
    return decode_with(message, Msg::RoomInvited, [&](Reader& in) { read_room_invited(out, in); });
}

} // namespace tln::proto
