/*
 * Opens, binds and drives one non-blocking UDP descriptor. open() stores fd and local_port only
 * once the bind has succeeded, and sending, receiving and broadcast setup refuse while fd is
 * negative. send_to() and receive() mirror each other: a relay-form target is wrapped and sent to
 * `relay`, and a frame arriving from that address is unwrapped into a relay-form sender. close()
 * clears `relay` and open() begins with close(), so `relay` has to be set after opening.
 */
#include "eng/net/socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "eng/log.h"

namespace eng::net {

namespace {

constexpr size_t kRelayHead = 8;
constexpr size_t kRelayMaxPayload = 2048;

sockaddr_in to_sockaddr(const Address& a) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // Address holds ip and port in host order; receive() does the reverse swap.
    sa.sin_addr.s_addr = htonl(a.ip);
    sa.sin_port = htons(a.port);
    return sa;
}

bool send_plain(int fd, const Address& to, const uint8_t* bytes, size_t length) {
    sockaddr_in sa = to_sockaddr(to);
    ssize_t n = ::sendto(fd, bytes, length, 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    return n >= 0 && size_t(n) == length;
}

} // namespace

bool UdpSocket::open(uint16_t port, uint32_t bind_ip, bool reuse) {
    close();
    // Close-on-exec from birth: a child started by run_command must not hold
    // the port, or it could not be bound again while that child lives.
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (s < 0) return false;
    int buffer_bytes = 1048576;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &buffer_bytes, sizeof buffer_bytes);
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, &buffer_bytes, sizeof buffer_bytes);
    if (reuse) {
        int one = 1;
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    // An explicit bind_ip wins over the loopback-only switch.
    uint32_t ip = bind_ip ? bind_ip : (loopback_only() ? 0x7F000001u : 0u);
    sockaddr_in sa = to_sockaddr(Address{ip, port});
    if (::bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        // Saved before logging and ::close, either of which may overwrite errno.
        int err = errno;
        log_message(2, "Cannot bind UDP port %u (error %d)", unsigned(port), err);
        ::close(s);
        return false;
    }
    // With port 0 the kernel picks the port, so the real one is read back.
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    getsockname(s, reinterpret_cast<sockaddr*>(&bound), &len);
    local_port = ntohs(bound.sin_port);
    fd = s;
    return true;
}

void UdpSocket::close() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
        local_port = 0;
    }
    relay = Address{};
}

bool UdpSocket::enable_broadcast() {
    if (fd < 0) return false;
    int one = 1;
    return setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) == 0;
}

bool UdpSocket::send_to(const Address& to, const uint8_t* bytes, size_t length) {
    if (fd < 0) return false;
    if (!is_relay_form(to)) return send_plain(fd, to, bytes, length);
    if (length > kRelayMaxPayload || relay.port == 0) return false;
    uint8_t frame[kRelayHead + kRelayMaxPayload];
    memcpy(frame, "TLRY", 4);
    frame[4] = 0;
    // Only the low 24 bits of ip travel: 0x00012345 goes out as 01 23 45.
    frame[5] = uint8_t(to.ip >> 16);
    frame[6] = uint8_t(to.ip >> 8);
    frame[7] = uint8_t(to.ip);
    if (length) memcpy(frame + kRelayHead, bytes, length);
    return send_plain(fd, relay, frame, kRelayHead + length);
}

int UdpSocket::receive(Address& from, uint8_t* buffer, int capacity) {
    if (fd < 0 || capacity < 0) return -1;
    sockaddr_in sa{};
    ssize_t n;
    for (;;) {
        socklen_t len = sizeof sa;
        n = ::recvfrom(fd, buffer, size_t(capacity), 0, reinterpret_cast<sockaddr*>(&sa), &len);
        // ECONNREFUSED reports an earlier send, not an empty queue, so the read is repeated;
        // EAGAIN leaves the loop and gives -1.
        if (n >= 0 || errno != ECONNREFUSED) break;
    }
    if (n < 0) return -1;
    from = Address{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
    // The length test comes before memcmp, which would otherwise look at bytes this datagram did
    // not fill.
    if (relay.port != 0 && size_t(n) >= kRelayHead && from == relay && memcmp(buffer, "TLRY", 4) == 0) {
        from = Address{(uint32_t(buffer[5]) << 16) | (uint32_t(buffer[6]) << 8) | buffer[7], 1};
        // The ranges overlap, hence memmove. The frame lands here whole, so capacity must allow
        // for 8 bytes beyond the payload.
        memmove(buffer, buffer + kRelayHead, size_t(n) - kRelayHead);
        return int(n - ssize_t(kRelayHead));
    }
    return int(n);
}

} // namespace eng::net
