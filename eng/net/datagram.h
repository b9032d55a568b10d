// The datagrams of the connection layer: their heads, the handshake and the
// disconnect, shared by the host and the client. Data packets are built and
// taken apart by eng::net::Connection.
//
//   every datagram  offset size field
//                   0      4    magic "TLN1"
//                   4      1    kind
//
//   kind  name        body from offset 5                         total
//   1     connect     u32 nonce, u32 protocol version            13
//   2     accept      u32 nonce (echoed), u32 token              13
//   3     reject      u32 nonce (echoed), reason blob            10 + text
//   4     data        u32 token, packet body (connection.h)      17 .. 1200
//   5     disconnect  u32 token, reason blob                     10 + text
//
// Little-endian throughout. A reason blob longer than 256 bytes, or one that
// runs past the datagram, reads as an empty reason. Readers never look
// outside the span they are given. Any thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "eng/message.h"
#include "eng/net/address.h"
#include "eng/net/socket.h"

namespace eng::net {

enum DatagramKind : uint8_t {
    kConnect = 1,
    kAccept = 2,
    kReject = 3,
    kData = 4,
    kDisconnect = 5,
};

constexpr uint8_t kMagic[4] = {'T', 'L', 'N', '1'};
constexpr size_t kMaxReason = 256;

bool has_magic(std::span<const uint8_t> d);
void write_head(Bytes& out, uint8_t kind);

Bytes connect_datagram(uint32_t nonce, uint32_t version);
Bytes accept_datagram(uint32_t nonce, uint32_t token);
Bytes reject_datagram(uint32_t nonce, std::string_view reason);
Bytes disconnect_datagram(uint32_t token, std::string_view reason);
// Three copies, since nothing resends a disconnect: one lost datagram must
// not leave the other end waiting for its time-out.
void send_disconnect(UdpSocket& socket, const Address& to, uint32_t token, std::string_view reason);

// The u32 at offset 5 (nonce or token) when the datagram holds it.
std::optional<uint32_t> read_u32_at(std::span<const uint8_t> d, size_t offset);
// The reason blob from offset 9; empty when cut, over-long or absent.
std::string read_reason(std::span<const uint8_t> d);

} // namespace eng::net
