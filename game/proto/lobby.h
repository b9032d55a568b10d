// Lobby, room and chat messages: a joined player's requests to enter
// channels, make, join and change rooms, chat, invite and equip, and the
// server's answers that keep the client's lobby and room state.
//
// Records own their strings and lists. Each message has a whole-message
// encoder (encode_*) and a tagged decoder (decode_*): false unless the id
// matches, neither reader flag is set and every body byte was consumed, and,
// for the short fixed messages, the total length is exact. Bodies that other
// messages share have their own writers and readers. Any thread; no shared
// state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/proto/framing.h"
#include "game/proto/records.h"
#include "game/rules/forces.h"

namespace tln::proto {

enum class ChatScope : uint8_t {
    lobby = 0,   // the channel's players who sit in no room
    room = 1,
    match = 2,   // everyone in the match
    team = 3,
    whisper = 4, // carried by the central service
    system = 5,  // shown without a sender
    clan = 6,    // carried by the central service
    global = 7,  // all servers
};

inline constexpr size_t chat_text_max = 120;
inline constexpr size_t chat_line_text_max = 160;
inline constexpr size_t channel_name_wire_max = 48;
inline constexpr size_t room_left_reason_max = 120;
inline constexpr size_t lobby_rooms_max = 512;
inline constexpr size_t lobby_users_max = 1024;

// [SECTION] Requests without a body
// ListChannels, LeaveChannel, QuickJoin, LeaveRoom and StartMatch: any body
// is ignored, so only the id is checked.

Bytes encode_empty(Msg id);
bool decode_empty(std::span<const uint8_t> message, Msg id);

// [SECTION] Requests of one fixed field
// JoinChannel (channel), SetTeam (team; above 3 counts as 3 on the server)
// and SetReady (non-zero: ready): exactly one byte of body.

Bytes encode_byte_request(Msg id, uint8_t value);
bool decode_byte_request(std::span<const uint8_t> message, Msg id, uint8_t& value);

Bytes encode_kick_player(uint32_t player);
bool decode_kick_player(std::span<const uint8_t> message, uint32_t& player);

struct ChatPrefs {
    uint8_t global_chat = 0;  // hear global chat
    uint8_t room_invites = 0; // accept room invitations

    bool operator==(const ChatPrefs&) const = default;
};

Bytes encode_chat_prefs(const ChatPrefs& prefs);
bool decode_chat_prefs(std::span<const uint8_t> message, ChatPrefs& out);

// [SECTION] Chat

struct Chat {
    uint8_t scope = 0; // ChatScope
    std::string target; // a code name; empty when the scope needs none
    std::string text;

    bool operator==(const Chat&) const = default;
};

void write_chat(Bytes& out, const Chat& chat);
Bytes encode_chat(const Chat& chat);
bool decode_chat(std::span<const uint8_t> message, Chat& out);

// [SECTION] Rooms

Bytes encode_create_room(const RoomSettings& settings);
Bytes encode_change_room(const RoomSettings& settings);
bool decode_create_room(std::span<const uint8_t> message, RoomSettings& out);
bool decode_change_room(std::span<const uint8_t> message, RoomSettings& out);

struct JoinRoom {
    uint16_t room = 0;
    std::string password;
    uint8_t watch = 0; // asks for an observer seat

    bool operator==(const JoinRoom&) const = default;
};

void write_join_room(Bytes& out, const JoinRoom& join);
Bytes encode_join_room(const JoinRoom& join);
bool decode_join_room(std::span<const uint8_t> message, JoinRoom& out);

struct SetLoadout {
    uint8_t force = 0;
    Loadout loadout;

    bool operator==(const SetLoadout&) const = default;
};

Bytes encode_set_loadout(const SetLoadout& set);
// Exactly 14 bytes in all.
bool decode_set_loadout(std::span<const uint8_t> message, SetLoadout& out);

// [SECTION] Equip, invitations

inline constexpr uint8_t equip_kind_item = 2;

struct Equip {
    uint8_t kind = equip_kind_item;
    uint16_t item = 0; // a pack item id, 0xC000 and above

    bool operator==(const Equip&) const = default;
};

void write_equip(Bytes& out, const Equip& equip);
Bytes encode_equip(const Equip& equip);
// Exactly 4 bytes; refuses a kind other than 2 and an item below 0xC000,
// which are equipped through the central service instead.
bool decode_equip(std::span<const uint8_t> message, Equip& out);

Bytes encode_room_invite(std::string_view name);
bool decode_room_invite(std::span<const uint8_t> message, std::string& name);

struct RoomInviteAnswer {
    uint16_t room = 0;
    uint8_t accept = 0;

    bool operator==(const RoomInviteAnswer&) const = default;
};

void write_room_invite_answer(Bytes& out, const RoomInviteAnswer& answer);
Bytes encode_room_invite_answer(const RoomInviteAnswer& answer);
// Exactly 4 bytes.
bool decode_room_invite_answer(std::span<const uint8_t> message, RoomInviteAnswer& out);

// [SECTION] Channel and lobby answers

struct ChannelJoined {
    uint8_t channel = 0;
    std::string name;

    bool operator==(const ChannelJoined&) const = default;
};

Bytes encode_channel_joined(const ChannelJoined& joined);
bool decode_channel_joined(std::span<const uint8_t> message, ChannelJoined& out);

struct LobbyState {
    std::vector<RoomSummary> rooms;
    std::vector<LobbyUser> users;

    bool operator==(const LobbyState&) const = default;
};

void write_room_summaries(Bytes& out, std::span<const RoomSummary> rooms, size_t max);
void write_lobby_users(Bytes& out, std::span<const LobbyUser> users, size_t max);
void read_lobby_users(std::vector<LobbyUser>& out, size_t max, Reader& in);
void read_lobby_state(LobbyState& state, Reader& in);
// At most one message of the connection layer (message_max bytes): when the
// lists do not fit, only the first rooms and then users that fit are
// written. Senders use encode_lobby_state_parts, which sends the rest after.
Bytes encode_lobby_state(const LobbyState& state);
// The LobbyState of what fits, then a RoomSummary for each room and a
// LobbyUser for each user left out, each message within message_max.
std::vector<Bytes> encode_lobby_state_parts(const LobbyState& state);
bool decode_lobby_state(std::span<const uint8_t> message, LobbyState& out);

Bytes encode_room_summary(const RoomSummary& summary);
bool decode_room_summary(std::span<const uint8_t> message, RoomSummary& out);

Bytes encode_room_removed(uint16_t room);
bool decode_room_removed(std::span<const uint8_t> message, uint16_t& room);

Bytes encode_lobby_user(const LobbyUser& user);
bool decode_lobby_user(std::span<const uint8_t> message, LobbyUser& out);

Bytes encode_lobby_user_left(uint32_t id);
bool decode_lobby_user_left(std::span<const uint8_t> message, uint32_t& id);

// [SECTION] Chat lines

struct ChatLine {
    uint8_t scope = 0;
    std::string sender;
    uint8_t team = 2; // 2 in no seat or in the lobby
    std::string text;
    std::string target; // a whisper's other party
    std::string clan;
    uint8_t role = 0; // the sender's staff role as in Profile

    bool operator==(const ChatLine&) const = default;
};

void write_chat_line(Bytes& out, const ChatLine& line);
void read_chat_line(ChatLine& line, Reader& in);
// The whole message, built once and copied to every listener.
Bytes encode_chat_line(const ChatLine& line);
bool decode_chat_line(std::span<const uint8_t> message, ChatLine& out);

// [SECTION] Room state

struct RoomState {
    uint16_t room = 0;
    RoomSettings settings;
    uint8_t playing = 0;
    std::vector<SeatInfo> seats;

    bool operator==(const RoomState&) const = default;
};

void write_room_state(Bytes& out, const RoomState& state);
void read_room_state(RoomState& state, Reader& in);
Bytes encode_room_state(const RoomState& state);
bool decode_room_state(std::span<const uint8_t> message, RoomState& out);

Bytes encode_room_left(std::string_view reason);
bool decode_room_left(std::span<const uint8_t> message, std::string& reason);

struct RoomInvited {
    uint16_t room = 0;
    std::string inviter;
    std::string title;
    uint8_t mode = 0;
    std::string map;
    uint8_t players = 0;
    uint8_t max_players = 0;
    uint8_t channel = 0;
    std::string channel_name;
    uint8_t playing = 0;

    bool operator==(const RoomInvited&) const = default;
};

void write_room_invited(Bytes& out, const RoomInvited& invited);
void read_room_invited(RoomInvited& invited, Reader& in);
Bytes encode_room_invited(const RoomInvited& invited);
bool decode_room_invited(std::span<const uint8_t> message, RoomInvited& out);

} // namespace tln::proto
