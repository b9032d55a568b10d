// A thin non-blocking IPv4 UDP socket.
//
// Owned by one thread at a time (the game server's by the server thread, the
// client's by the main thread). Never blocks, queues nothing and retries
// nothing: a send the system refuses is lost, and the connection layer above
// resends what must arrive. Datagrams for relay-form addresses are wrapped in
// a relay frame and sent to `relay`, which nothing in the system sets.
//
//   relay frame  offset size field
//                0      4    "TLRY"
//                4      1    0
//                5      3    peer id, big-endian
//                8      n    the datagram, at most 2048 bytes
#pragma once

#include <cstddef>
#include <cstdint>

#include "eng/net/address.h"

namespace eng::net {

struct UdpSocket {
    int fd = -1;
    uint16_t local_port = 0;
    Address relay;  // port 0: no relay

    UdpSocket() = default;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    ~UdpSocket() { close(); }

    // port 0 binds an ephemeral port; bind_ip 0 binds any address, or
    // 127.0.0.1 once the loopback-only switch is set.
    bool open(uint16_t port, uint32_t bind_ip, bool reuse);
    void close();
    bool is_open() const { return fd >= 0; }
    bool enable_broadcast();

    bool send_to(const Address& to, const uint8_t* bytes, size_t length);
    // The datagram's length, or -1 when none waits; `from` is the sender.
    int receive(Address& from, uint8_t* buffer, int capacity);
};

} // namespace eng::net
