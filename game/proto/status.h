// The status query and its answer: datagrams outside any connection, sent to
// a game server's port so that a client listing it learns its state without
// joining, and so that servers can probe each other's reach. Little-endian
// integers; a text is a varint count and its bytes.
//
// Query, 256 bytes: "QCVQ", an 8-byte nonce, 244 zero bytes; a server
// answers any query of at least 256 bytes. Answer, padded with zero bytes to
// 256: "QCVA", the nonce echoed, u32 protocol, u32 build, u16 players, u16
// slots, byte lowest rank, u32 pack bytes, byte locked, then the texts: the
// busiest room's map (32), the server's name (48), its packs digest (64).
//
// Any thread; no shared state.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "game/proto/framing.h"

namespace tln::proto {

inline constexpr size_t status_datagram_size = 256;
// The fixed fields: magic, nonce, protocol, build, players, slots, rank.
inline constexpr size_t status_answer_min = 26;
inline constexpr size_t status_map_max = 32;
inline constexpr size_t status_name_max = 48;
inline constexpr size_t status_digest_max = 64;

struct StatusAnswer {
    uint64_t nonce = 0;
    uint32_t protocol = protocol_version;
    uint32_t build = 1;
    uint16_t players = 0;
    uint16_t slots = 0;
    uint8_t min_rank = 0;
    uint32_t pack_bytes = 0;
    bool locked = false;
    std::string map;
    std::string name;
    std::string digest;

    bool operator==(const StatusAnswer&) const = default;
};

Bytes encode_status_query(uint64_t nonce);
// The nonce of a query of at least 256 bytes; false for anything else.
bool read_status_query(std::span<const uint8_t> datagram, uint64_t& nonce);
// Texts longer than their bound are cut to it.
Bytes encode_status_answer(const StatusAnswer& answer);
// False for a datagram of fewer than 26 or more than 256 bytes, another
// magic, a field that runs short or a text over its bound or past the end.
bool read_status_answer(std::span<const uint8_t> datagram, StatusAnswer& out);

} // namespace tln::proto
