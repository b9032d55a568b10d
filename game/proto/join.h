// The joining messages: the version handshake (Hello, ServerInfo), the
// admission with a join ticket (Join), the end of the pack download (Ready),
// Welcome with the player's Profile and Inventory, Refused, Notice and
// Refresh; and the peer states in which a game server takes them.
//
// Every message has a body writer (write_*), a whole-message encoder
// (encode_*) and a tagged decoder (decode_*) that takes the whole message and
// answers true only when the id matches, neither reader flag is set and
// every body byte was consumed. Join tickets are carried as bytes here; their
// checks belong to the server. Any thread; no shared state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/proto/framing.h"
#include "game/proto/records.h"

namespace tln::proto {

// [SECTION] Peer states

// A game server's view of one peer; 3 is not used.
enum class PeerState : uint8_t {
    connected = 0, // the link is up, no Hello yet
    hello = 1,     // Hello answered with ServerInfo
    ticket = 2,    // ticket and password passed; the profile is being fetched
    admitted = 4,  // admission passed and the packs manifest was sent
    joined = 5,    // Ready matched; Welcome and the rest were sent
};

// Whether a server takes a message of this id from a peer in this state.
// Hello in every state, Join in 1, Ready and ContentRequest in 4, and in 5
// every other message a joined player sends (match messages go on to the
// room's match, which sorts out what it handles).
bool peer_state_takes(PeerState state, uint8_t id);

// [SECTION] Hello and the version check

inline constexpr size_t hello_body_size = 13;
inline constexpr uint8_t platform_linux = 3;

struct Hello {
    uint32_t version = protocol_version;
    uint8_t platform = platform_linux;
    uint32_t client_value_1 = 1;
    uint32_t client_value_2 = 3;

    bool operator==(const Hello&) const = default;
};

void write_hello(Bytes& out, const Hello& hello);
Bytes encode_hello(const Hello& hello);
// Exactly 13 body bytes; any other length is refused.
bool decode_hello(std::span<const uint8_t> message, Hello& out);

// The Refused text for a Hello of another version; empty for version 24.
const char* version_refusal(uint32_t version);

// [SECTION] ServerInfo

inline constexpr size_t server_name_max = 64;
inline constexpr size_t motd_max = 512;
inline constexpr size_t manifest_digest_max = 64;

struct ServerInfo {
    uint64_t id = 0; // 0: not registered with the central service
    std::string name;
    std::string motd;
    uint8_t tier = 0; // 0 unverified, 1 verified, 2 official
    uint8_t this_pc = 0;
    uint8_t min_rank = 0;
    uint8_t max_rank = 255; // 255: no upper limit
    float min_kd = 0;
    std::string manifest;
    uint32_t pack_bytes = 0;
    uint32_t reserved = 1;
    uint16_t players = 0;
    uint16_t slots = 0;

    bool operator==(const ServerInfo&) const = default;
};

void write_server_info(Bytes& out, const ServerInfo& info);
void read_server_info(ServerInfo& info, Reader& in);
Bytes encode_server_info(const ServerInfo& info);
bool decode_server_info(std::span<const uint8_t> message, ServerInfo& out);

// ServerInfo's max_rank for a server's highest-rank setting: 255 from the
// top rank up, the setting kept within 0..255 below it.
uint8_t server_info_max_rank(int highest_rank_setting);

// [SECTION] Join, Ready, Refresh

inline constexpr size_t ticket_max = 4096;
inline constexpr size_t server_password_max = 32;

struct Join {
    std::string ticket;
    std::string password;

    bool operator==(const Join&) const = default;
};

void write_join(Bytes& out, const Join& join);
Bytes encode_join(const Join& join);
bool decode_join(std::span<const uint8_t> message, Join& out);

Bytes encode_ready(std::string_view manifest_digest);
bool decode_ready(std::span<const uint8_t> message, std::string& manifest_digest);

Bytes encode_refresh(uint32_t revision);
// Exactly 4 body bytes.
bool decode_refresh(std::span<const uint8_t> message, uint32_t& revision);

// [SECTION] Welcome, Refused, Notice

struct Welcome {
    int32_t id = 0; // the player's peer id on this server
    std::string server_name;
    std::string motd;

    bool operator==(const Welcome&) const = default;
};

void write_welcome(Bytes& out, const Welcome& welcome);
Bytes encode_welcome(const Welcome& welcome);
bool decode_welcome(std::span<const uint8_t> message, Welcome& out);

inline constexpr size_t refusal_max = 200;
Bytes encode_refused(std::string_view reason);
bool decode_refused(std::span<const uint8_t> message, std::string& reason);

enum class NoticeKind : uint8_t { info = 0, success = 1, warning = 2, error = 3 };
inline constexpr size_t notice_text_max = 300;

struct Notice {
    uint8_t kind = 0;
    std::string text;

    bool operator==(const Notice&) const = default;
};

Bytes encode_notice(const Notice& notice);
bool decode_notice(std::span<const uint8_t> message, Notice& out);

// [SECTION] Profile

struct Profile {
    uint64_t account = 0;
    std::string name;
    uint32_t xp = 0;
    uint32_t sp = 0;
    uint32_t kills = 0;
    uint32_t deaths = 0;
    uint32_t wins = 0;
    uint32_t losses = 0;
    uint32_t headshots = 0;
    uint32_t matches = 0;
    uint8_t force = 0;
    Loadout loadout;
    uint8_t sp_charge = 0; // 0..100
    std::string clan;
    ClanMark mark;
    uint8_t role = 0; // profile_role of the two below
    uint8_t name_colour = 0;
    uint8_t clan_colour = 0;
    uint8_t fake_rank = 255; // 255: none
    uint32_t forfeits = 0;
    uint32_t team_kills = 0;
    uint32_t missions = 0;
    uint32_t attended = 0;
    uint32_t rounds = 0;
    uint32_t survived = 0;
    uint64_t shots = 0;
    uint64_t hits = 0;
    uint8_t server_role = 0;
    uint8_t global_role = 0; // 0..3
    uint32_t revision = 0;

    bool operator==(const Profile&) const = default;
};

// The staff role a player holds on a server, from his role in its staff
// list and his global role at the central service.
uint8_t profile_role(uint8_t server_role, uint8_t global_role);

void write_profile(Bytes& out, const Profile& profile);
void read_profile(Profile& profile, Reader& in);
Bytes encode_profile(const Profile& profile);
bool decode_profile(std::span<const uint8_t> message, Profile& out);

// [SECTION] Inventory

inline constexpr uint32_t held_for_good = 0xFFFFFFFFu;

struct TimedEntry {
    uint16_t id = 0;
    uint32_t seconds_left = 0; // 0xFFFFFFFF for good
    uint16_t value = 0;

    bool operator==(const TimedEntry&) const = default;
};

struct WeaponTerm {
    uint16_t id = 0;
    uint32_t seconds_left = 0;
    uint8_t condition = 0; // 0..100

    bool operator==(const WeaponTerm&) const = default;
};

struct Gift {
    uint32_t id = 0;
    uint8_t kind = 0;
    uint16_t item = 0;
    uint16_t days = 0;
    std::string from;

    bool operator==(const Gift&) const = default;
};

inline constexpr size_t inventory_weapons_max = 1024;
inline constexpr size_t inventory_forces_max = 64;
inline constexpr size_t inventory_items_max = 2048;
inline constexpr size_t inventory_equipped_max = 256;
inline constexpr size_t inventory_weapon_terms_max = 1024;
inline constexpr size_t inventory_force_terms_max = 64;
inline constexpr size_t inventory_sprays_max = 64;
inline constexpr size_t inventory_gifts_max = 30;
inline constexpr size_t inventory_bags_max = 64;

struct Inventory {
    std::vector<uint16_t> weapons;
    std::vector<uint16_t> forces;
    std::vector<TimedEntry> items;
    std::vector<uint16_t> equipped;
    std::vector<WeaponTerm> weapon_terms;
    std::vector<TimedEntry> force_terms;
    std::vector<TimedEntry> sprays;
    uint16_t spray = 0;
    uint32_t coins = 0;
    std::vector<Gift> gifts;
    uint16_t horror[7] = {0, 0, 0, 0, 0, 0, 0};
    std::vector<TimedEntry> bags;

    bool operator==(const Inventory&) const = default;
};

void write_timed_entries(Bytes& out, std::span<const TimedEntry> entries, size_t max);
void write_weapon_terms(Bytes& out, std::span<const WeaponTerm> terms, size_t max);
void write_gifts(Bytes& out, std::span<const Gift> gifts, size_t max);
void write_horror_counts(Bytes& out, const uint16_t (&counts)[7]);
void write_inventory(Bytes& out, const Inventory& inventory);
void read_timed_entries(std::vector<TimedEntry>& out, size_t max, Reader& in);
void read_weapon_terms(std::vector<WeaponTerm>& out, size_t max, Reader& in);
void read_gifts(std::vector<Gift>& out, size_t max, Reader& in);
void read_horror_counts(uint16_t (&counts)[7], Reader& in);
void read_inventory(Inventory& inventory, Reader& in);
Bytes encode_inventory(const Inventory& inventory);
bool decode_inventory(std::span<const uint8_t> message, Inventory& out);

} // namespace tln::proto
