/*
 * Checks address text, parsing and classification first, then UDP sockets that exchange real
 * datagrams over the loopback interface. An Address holds its IP as a number with the first octet
 * on top, so 0x7F000001 is 127.0.0.1. The reference count and the loopback-only switch are reached
 * through free functions rather than through a socket, so tests that expect a count of zero rely
 * on nothing else holding a reference.
 */
#include "eng/net/address.h"
#include "eng/net/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <set>

#include "eng/tests/net_test_util.h"

using eng::net::Address;
using namespace nettest;

TEST(NetAddress, TextForms) {
    EXPECT_EQ(eng::net::ip_text({0x7F000001, 0}), "127.0.0.1");
    EXPECT_EQ(eng::net::ip_text({0xFFFFFFFF, 0}), "255.255.255.255");
    EXPECT_EQ(eng::net::address_text({0x7F000001, 27240}), "127.0.0.1:27240");
    EXPECT_EQ(eng::net::address_text({0x0A000203, 1}), "10.0.2.3:1");
}

TEST(NetAddress, ResolveReadsHostAndPort) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t ip;
        uint16_t port;
    };
    // Text without a port takes the default of 27240, and an empty host means loopback. A bad port
    // clears both fields, but a host that fails to resolve keeps its parsed port, as the 99 in the
    // last row shows.
    const Case cases[] = {
        {"127.0.0.1", true, 0x7F000001, 27240},
        {"10.1.2.3:80", true, 0x0A010203, 80},
        {" \t192.168.0.9:65535\t ", true, 0xC0A80009, 65535},
        {":5000", true, 0x7F000001, 5000},
        {"", true, 0x7F000001, 27240},
        {"localhost", true, 0x7F000001, 27240},
        {"127.0.0.1:0", false, 0, 0},
        {"127.0.0.1:65536", false, 0, 0},
        {"127.0.0.1:abc", false, 0, 0},
        {"127.0.0.1:-5", false, 0, 0},
        {"127.0.0.1:4294967377", false, 0, 0},  // must not wrap to port 81
        {"no-such-host.invalid:99", false, 0, 99},
    };
    for (const Case& c : cases) {
        // Starting from the opposite of the expected result proves that resolve writes `ok` on
        // success and on failure.
        bool ok = !c.ok;
        Address a = eng::net::resolve(c.text, 27240, &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(a.ip, c.ip) << c.text;
        EXPECT_EQ(a.port, c.port) << c.text;
    }
    // No reference may stay behind, whether the lookups succeeded or failed.
    EXPECT_EQ(eng::net::net_reference_count(), 0);
}

TEST(NetAddress, PrivateRanges) {
    struct Case {
        uint32_t ip;
        bool is_private;
    };
    const Case cases[] = {
        {0x0A000001, true},  {0x0AFFFFFF, true},  {0xAC100000, true},  {0xAC1FFFFF, true},
        {0xAC200000, false}, {0xAC0FFFFF, false}, {0xC0A80101, true},  {0xC0A90101, false},
        {0x64400001, true},  {0x647FFFFF, true},  {0x64800000, false}, {0xA9FE0001, true},
        {0x7F000001, false}, {0x08080808, false},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::net::is_private_ip(c.ip), c.is_private) << std::hex << c.ip;
}

TEST(NetAddress, ReferenceCountNeverGoesBelowZero) {
    // A release with nothing acquired must leave zero, or the two acquires below would not reach
    // 2.
    eng::net::net_release();
    EXPECT_EQ(eng::net::net_reference_count(), 0);
    EXPECT_TRUE(eng::net::net_acquire());
    EXPECT_TRUE(eng::net::net_acquire());
    EXPECT_EQ(eng::net::net_reference_count(), 2);
    eng::net::net_release();
    eng::net::net_release();
    EXPECT_EQ(eng::net::net_reference_count(), 0);
}

TEST(NetAddress, Random64Differs) {
    std::set<uint64_t> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(eng::net::random64());
    // The set drops duplicates, so a full 1000 means no value came twice.
    EXPECT_EQ(seen.size(), 1000u);
    std::optional<std::random_device> dev;
    eng::net::seed_random_device(dev);
    ASSERT_TRUE(dev.has_value());
    // Each side joins two draws into 64 bits. The order in which the four calls run does not
    // matter, since only a difference is checked.
    EXPECT_NE((*dev)() | uint64_t((*dev)()) << 32, (*dev)() | uint64_t((*dev)()) << 32);
}

TEST(NetAddress, LocalAddressesLeaveOutLoopback) {
    for (uint32_t ip : eng::net::local_ipv4_addresses()) EXPECT_NE(ip >> 24, 127u);
}

// [SECTION] Socket

TEST(NetSocket, OpensAnEphemeralPortAndReceivesNothingAtFirst) {
    eng::net::UdpSocket s;
    uint8_t buf[16];
    Address from;
    // Before open, both calls must report failure instead of needing a valid descriptor.
    EXPECT_EQ(s.receive(from, buf, sizeof buf), -1);
    EXPECT_FALSE(s.send_to({kLoopback, 9}, buf, 1));
    // Port 0 lets the system choose; `local_port` then holds the port it chose.
    ASSERT_TRUE(s.open(0, kLoopback, false));
    EXPECT_NE(s.local_port, 0);
    EXPECT_EQ(s.receive(from, buf, sizeof buf), -1);
    s.close();
    EXPECT_EQ(s.fd, -1);
    EXPECT_EQ(s.local_port, 0);
}

// A child process started by the game must not inherit the port.
TEST(NetSocket, SocketIsNonBlockingAndClosedOnExec) {
    eng::net::UdpSocket s;
    ASSERT_TRUE(s.open(0, kLoopback, false));
    // Close-on-exec is a descriptor flag and non-blocking a file status flag, so each needs its
    // own fcntl query.
    EXPECT_TRUE(fcntl(s.fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(fcntl(s.fd, F_GETFL) & O_NONBLOCK);
}

TEST(NetSocket, SendsAndReceivesDatagrams) {
    RawPeer a, b;
    const Bytes msg = text_bytes("over the loopback");
    EXPECT_TRUE(a.socket.send_to(b.address(), msg.data(), msg.size()));
    ASSERT_TRUE(b.wait_for(1));
    EXPECT_EQ(b.inbox[0].first, a.address());
    EXPECT_EQ(b.inbox[0].second, msg);
}

TEST(NetSocket, ABoundPortCannotBeBoundTwice) {
    LogCapture log;
    eng::net::UdpSocket a, b;
    ASSERT_TRUE(a.open(0, kLoopback, false));
    // `a` still holds the port here, which is what makes the second bind fail.
    EXPECT_FALSE(b.open(a.local_port, kLoopback, false));
    EXPECT_EQ(b.fd, -1);
    EXPECT_TRUE(log.has("Cannot bind UDP port " + std::to_string(a.local_port)));
}

TEST(NetSocket, RelayFormAddressesNeedARelay) {
    RawPeer a, b;
    const Bytes msg = text_bytes("x");
    // The address has relay form but no relay is set, so the send is refused.
    EXPECT_FALSE(a.socket.send_to({0x000123, 1}, msg.data(), msg.size()));
    // {0, 1} is no relay-form address: it goes out as a plain datagram.
    EXPECT_TRUE(a.socket.send_to({0, 1}, msg.data(), msg.size()));
    // Peer ids run from 1 to 0xFFFFFF, and only with port 1.
    EXPECT_TRUE(eng::net::is_relay_form({0xFFFFFF, 1}));
    EXPECT_FALSE(eng::net::is_relay_form({0x01000000, 1}));
    EXPECT_FALSE(eng::net::is_relay_form({0x000123, 2}));
}

TEST(NetSocket, RelayFramesWrapAndUnwrap) {
    RawPeer peer, relay;
    peer.socket.relay = relay.address();
    const Bytes msg = text_bytes("behind the relay");
    ASSERT_TRUE(peer.socket.send_to({0x0A0B0C, 1}, msg.data(), msg.size()));
    ASSERT_TRUE(relay.wait_for(1));
    // The frame head is eight bytes: four letters, a zero, then the peer id 0x0A0B0C with its
    // highest byte first. The payload follows unchanged.
    Bytes want = {'T', 'L', 'R', 'Y', 0, 0x0A, 0x0B, 0x0C};
    for (uint8_t c : msg) want.push_back(c);
    EXPECT_EQ(relay.inbox[0].second, want);
    Bytes too_long(2049, 1);
    EXPECT_FALSE(peer.socket.send_to({0x0A0B0C, 1}, too_long.data(), too_long.size()));

    // On the way in the same head names the sender, so the peer sees {0x0A0B0C, 1} as the source,
    // an address it can answer through the relay.
    relay.send(peer.address(), want);
    relay.send(peer.address(), msg);  // not framed: passes as it is
    ASSERT_TRUE(peer.wait_for(2));
    EXPECT_EQ(peer.inbox[0].first, (Address{0x0A0B0C, 1}));
    EXPECT_EQ(peer.inbox[0].second, msg);
    EXPECT_EQ(peer.inbox[1].first, relay.address());
    EXPECT_EQ(peer.inbox[1].second, msg);
}

TEST(NetSocket, LoopbackOnlyBindsLoopback) {
    eng::net::set_loopback_only(true);
    EXPECT_TRUE(eng::net::loopback_only());
    eng::net::UdpSocket s;
    // IP 0 would normally bind every interface. The switch is set before open, and getsockname
    // then shows the address really bound, in network byte order.
    ASSERT_TRUE(s.open(0, 0, false));
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    getsockname(s.fd, reinterpret_cast<sockaddr*>(&sa), &len);
    EXPECT_EQ(ntohl(sa.sin_addr.s_addr), kLoopback);
}
