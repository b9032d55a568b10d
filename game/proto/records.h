// Records that several messages carry: room settings, clan marks, room
// seats, lobby users and room summaries, each with one writer and one
// reader shared by both ends.
//
// Writers append to a message buffer and never fail: texts and lists are cut
// to their maxima. Readers take values as sent (except enum bytes, which
// read out-of-range values as 0), always assign every field, and leave the
// reader's flags set on failure; range rules are for normalise() of the
// owning type. Any thread; no shared state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/proto/framing.h"
#include "game/proto/room_settings.h"
#include "game/rules/clans.h"
#include "game/rules/forces.h"

namespace tln::proto {

inline constexpr size_t code_name_max = 16;
inline constexpr size_t seat_worn_max = 32;
inline constexpr size_t room_seats_max = 24;
inline constexpr uint32_t first_bot_seat_id = 0x80000001u;

// [SECTION] Room settings

void write_room_settings(Bytes& out, const RoomSettings& settings);
void read_room_settings(RoomSettings& settings, Reader& in);

// [SECTION] Clan marks

void write_clan_mark_layer(Bytes& out, const EmblemLayer& layer);
void write_clan_mark_layers(Bytes& out, std::span<const EmblemLayer> layers, size_t max);
void write_clan_mark(Bytes& out, const ClanMark& mark);
void read_clan_mark_layer(EmblemLayer& layer, Reader& in);
void read_clan_mark(ClanMark& mark, Reader& in);

// [SECTION] Seats

struct SeatInfo {
    uint32_t id = 0; // peer id; bots 0x80000001 + n
    std::string name;
    uint32_t xp = 0;
    uint8_t team = 2; // 0 red, 1 blue, 2 none, 3 observer
    uint8_t place = 0;
    uint8_t ready = 0;
    uint8_t host = 0;
    uint8_t force = 0;
    Loadout loadout;
    uint16_t ping = 0; // ms; 0 when not measured and for bots
    std::string clan;
    ClanMark mark;
    uint8_t name_colour = 0;
    uint8_t clan_colour = 0;
    std::vector<uint16_t> worn;

    bool operator==(const SeatInfo&) const = default;
};

void write_seat(Bytes& out, const SeatInfo& seat);
void write_seats(Bytes& out, std::span<const SeatInfo> seats, size_t max);
void read_seat(SeatInfo& seat, Reader& in);

// [SECTION] Lobby

struct LobbyUser {
    uint32_t id = 0;
    std::string name;
    uint32_t xp = 0;
    uint16_t room = 0; // 0: in no room
    std::string clan;
    uint8_t name_colour = 0;
    uint8_t clan_colour = 0;

    bool operator==(const LobbyUser&) const = default;
};

void write_lobby_user(Bytes& out, const LobbyUser& user);
void read_lobby_user(LobbyUser& user, Reader& in);

struct RoomSummary {
    uint16_t number = 0;
    std::string name;
    uint8_t mode = 0; // as sent
    std::string map;
    std::string host;
    uint8_t players = 0;
    uint8_t max_players = 0;
    uint8_t playing = 0;
    uint8_t locked = 0;
    uint8_t join_in_progress = 0;
    uint8_t observers = 0;
    uint8_t night = 0; // as sent
    uint8_t no_sniper = 0;
    uint8_t clan_match = 0;
    std::string clan_names[2];

    bool operator==(const RoomSummary&) const = default;
};

void write_room_summary(Bytes& out, const RoomSummary& summary);
void read_room_summary(RoomSummary& summary, Reader& in);

} // namespace tln::proto
