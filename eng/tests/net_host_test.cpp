/*
 * Drives a Host through real datagram sockets on loopback, with RawPeer playing a client whose
 * datagrams are built by hand, well-formed or not. The fixture starts a host before each test, and
 * its helpers send a request, poll the host until the effect shows, then read the peer's inbox or
 * the collected events. Events pile up in one vector across polls, so a test that wants only later
 * ones clears it first. Time is a plain number handed to poll and flush, which lets timeouts, rate
 * limits and sweeps be tested to the exact boundary without waiting.
 */
#include "eng/net/host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "eng/tests/net_test_util.h"

using eng::net::Address;
using eng::net::Bytes;
using eng::net::Event;
using eng::net::Host;
using namespace nettest;

namespace {

constexpr uint32_t kVersion = 24;

struct HostFixture : ::testing::Test {
    Host host;
    std::vector<Event> events;
    // The clock of the tests: it moves only when a test changes it, so anything polled without a
    // change happens at one instant and refills no allowance.
    double now = 100.0;

    // Port 0 lets the system pick a free port, which address() reads back from the socket. The 8
    // is the peer limit that the full-server test fills.
    void SetUp() override { ASSERT_TRUE(host.start(0, 8, kVersion, kLoopback)); }
    Address address() const { return {kLoopback, host.socket.local_port}; }

    // Polls until the raw peer holds `count` datagrams.
    bool poll_until_reply(RawPeer& peer, size_t count) {
        // Loopback delivery is not instant, so one poll may find nothing; host and peer are both
        // pumped on each round. The count covers the whole inbox, so callers pass the old size
        // plus what they expect.
        return spin_until([&] {
            host.poll(events, now);
            peer.pull();
            return peer.inbox.size() >= count;
        });
    }
    // Polls until the host has taken in whatever was sent to it: a marker
    // datagram without the magic goes last and reaches the raw handler.
    void poll_all(RawPeer& from) {
        // The test's own handler is set aside while the marker is awaited and put back afterwards,
        // so it sees neither the marker nor other raw datagrams that arrive meanwhile. Call this
        // after sending, with the peer that sent last: the marker says nothing about datagrams
        // from another socket.
        bool seen = false;
        auto old = host.raw_handler;
        host.raw_handler = [&](const Address&, std::span<const uint8_t> d) {
            // The size is compared first because memcmp would otherwise read past the end of a
            // shorter datagram.
            if (d.size() == 6 && memcmp(d.data(), "marker", 6) == 0) seen = true;
        };
        from.send(address(), text_bytes("marker"));
        ASSERT_TRUE(spin_until([&] {
            host.poll(events, now);
            return seen;
        }));
        host.raw_handler = old;
    }
    // Connects a raw peer by hand; returns the token it was given.
    uint32_t connect(RawPeer& peer, uint32_t nonce) {
        // The inbox keeps earlier replies, so the new one is recognised by growth over this size
        // and read from the back.
        size_t before = peer.inbox.size();
        peer.send(address(), eng::net::connect_datagram(nonce, kVersion));
        EXPECT_TRUE(poll_until_reply(peer, before + 1));
        // Zero cannot be mistaken for a granted token, since tokens are odd.
        if (peer.inbox.size() <= before) return 0;
        const Bytes& a = peer.inbox.back().second;
        // An accept is 4 bytes of magic, 1 of kind, 4 of nonce and 4 of token: 13 in all, with the
        // nonce at offset 5 and the token at offset 9.
        EXPECT_EQ(a.size(), 13u);
        EXPECT_EQ(a[4], eng::net::kAccept);
        EXPECT_EQ(*eng::net::read_u32_at(a, 5), nonce);
        return *eng::net::read_u32_at(a, 9);
    }
    // Sends one connect request and returns the refusal text, or a bracketed word when there was
    // no refusal. "(accepted)" has a side effect: the host now has this peer, and later counts
    // include it.
    std::string reject_reason(RawPeer& peer, uint32_t nonce, uint32_t version = kVersion) {
        size_t before = peer.inbox.size();
        peer.send(address(), eng::net::connect_datagram(nonce, version));
        if (!poll_until_reply(peer, before + 1)) return "(no reply)";
        const Bytes& r = peer.inbox.back().second;
        if (r[4] != eng::net::kReject) return "(accepted)";
        EXPECT_EQ(*eng::net::read_u32_at(r, 5), nonce);
        return eng::net::read_reason(r);
    }
    // Copies the matching events and leaves the vector untouched, so asking twice gives the same
    // answer and old events are still counted until a test clears them.
    std::vector<Event> take(uint32_t kind) {
        std::vector<Event> out;
        for (auto& e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
};

} // namespace

// [SECTION] Handshake

TEST_F(HostFixture, AcceptsAConnectRequestWithAnOddToken) {
    LogCapture log;
    RawPeer p;
    uint32_t token = connect(p, 77);
    EXPECT_EQ(token & 1, 1u);
    ASSERT_EQ(host.peers.size(), 1u);
    auto connected = take(Event::kConnected);
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(connected[0].peer, 1u);
    EXPECT_EQ(host.peer_address(1), p.address());
    EXPECT_TRUE(log.has("Peer 1 connected"));
}

// A client whose accept got lost repeats its request with the same nonce. The host must answer
// with the same token, or the client and the host would disagree about the link.
TEST_F(HostFixture, RepeatedRequestGetsTheSameTokenAndNoSecondPeer) {
    RawPeer p;
    uint32_t first = connect(p, 5);
    uint32_t again = connect(p, 5);
    EXPECT_EQ(first, again);
    EXPECT_EQ(host.peers.size(), 1u);
    EXPECT_EQ(take(Event::kConnected).size(), 1u);
}

// A different nonce from a known address means the client started afresh. The old peer ends with
// an event, and the new one gets the next id, 2, rather than inheriting 1.
TEST_F(HostFixture, NewNonceFromAConnectedAddressReplacesThePeer) {
    RawPeer p;
    connect(p, 5);
    size_t before = p.inbox.size();
    connect(p, 9);
    ASSERT_EQ(host.peers.size(), 1u);
    EXPECT_EQ(host.peers.begin()->first, 2u);
    auto gone = take(Event::kDisconnected);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].peer, 1u);
    // Counted from after the first accept, so exactly one more datagram may have arrived. A
    // disconnect here could make the client close the link it has just opened.
    EXPECT_EQ(gone[0].reason, "reconnected");
    // The old peer got no disconnect datagram, only the new accept.
    EXPECT_EQ(p.inbox.size(), before + 1);
    EXPECT_TRUE(p.of_kind(eng::net::kDisconnect).empty());
}

TEST_F(HostFixture, RefusesWrongVersionsAndAFullServer) {
    RawPeer p;
    EXPECT_EQ(reject_reason(p, 1, kVersion - 1), "Your game is older than this server's: update the game.");
    EXPECT_EQ(reject_reason(p, 2, kVersion + 1),
              "This server is out of date (your game is newer): it cannot be joined until its owner updates it.");
    EXPECT_TRUE(host.peers.empty());

    std::vector<std::unique_ptr<RawPeer>> crowd;
    for (int i = 0; i < 8; ++i) {
        crowd.push_back(std::make_unique<RawPeer>());
        connect(*crowd.back(), 100 + i);
    }
    EXPECT_EQ(host.peers.size(), 8u);
    // The version is right this time and p was never admitted, so the limit of 8 is what refuses
    // it.
    EXPECT_EQ(reject_reason(p, 3), "server is full");
    EXPECT_EQ(host.peers.size(), 8u);
}

TEST_F(HostFixture, LimitsConnectionsPerAddress) {
    host.stop();
    // Restarted with room for 100, because the fixture's limit of 8 would refuse peers before the
    // address limit came into play.
    ASSERT_TRUE(host.start(0, 100, kVersion, kLoopback));
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 20; ++i) {
        peers.push_back(std::make_unique<RawPeer>());
        connect(*peers.back(), 1 + i);
    }
    EXPECT_EQ(host.peers.size(), 20u) << "loopback is not limited by default";

    // The 20 links made while loopback was exempt were counted all the same, so turning the limit
    // on refuses the next one at once.
    host.limit_loopback = true;
    RawPeer extra;
    EXPECT_EQ(reject_reason(extra, 99), "too many connections from your address");
    // Zero switches a limit off instead of refusing everyone: with 20 peers and more than 20
    // attempts from this address, the request still gets in.
    host.max_per_address = 0;
    host.max_attempts_per_minute = 0;
    EXPECT_EQ(reject_reason(extra, 100), "(accepted)");
}

TEST_F(HostFixture, TheSixteenthConnectionFromAnAddressIsTheLastAccepted) {
    host.stop();
    ASSERT_TRUE(host.start(0, 100, kVersion, kLoopback));
    host.limit_loopback = true;  // 127.0.0.1 stands in for a remote address
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 16; ++i) {
        peers.push_back(std::make_unique<RawPeer>());
        connect(*peers.back(), 1 + i);
    }
    ASSERT_EQ(host.peers.size(), 16u);
    RawPeer extra;
    EXPECT_EQ(reject_reason(extra, 99), "too many connections from your address");
    // Dropping a peer gives its place back to the address at once, without waiting for a sweep.
    // The test makes 16 + 1 + 1 = 18 attempts, below the 30 a minute that would bring a different
    // refusal.
    host.drop_peer(host.peers.begin()->first, "bye");
    EXPECT_EQ(reject_reason(extra, 100), "(accepted)");
}

TEST_F(HostFixture, LimitsConnectionAttemptsPerMinute) {
    host.limit_loopback = true;
    RawPeer p;
    for (int i = 0; i < 30; ++i) {
        connect(p, 1000 + i);  // each new nonce replaces the last peer
        now += 1.0;
    }
    // The loop made attempts at 100, 101, ... 129 and left the clock at 130. Replaced peers give
    // their address slot back, so the limit of 16 is not what refuses the next request.
    EXPECT_EQ(host.peers.size(), 1u);
    EXPECT_EQ(reject_reason(p, 5000), "connecting too often: wait a minute and try again");
    // The first attempt was at 100; at 160 it is 60 s old and no longer counts.
    now = 159.9;
    EXPECT_EQ(reject_reason(p, 5001), "connecting too often: wait a minute and try again");
    now = 160.0;
    // Refused attempts do not count. At 160 the 29 accepted from 101 to 129 remain, so this is the
    // 30th; had the refusals at 130 and 159.9 been counted, there would be 31 and the client would
    // stay locked out.
    EXPECT_EQ(reject_reason(p, 5002), "(accepted)");
}

// Without the sweep, every address that ever connected would stay in the
// table for the host's lifetime.
TEST_F(HostFixture, SweepEveryTenSecondsForgetsAddressesWithNothingLeft) {
    RawPeer p, q;
    connect(p, 1);  // at 100, in polls that also swept
    connect(q, 2);
    ASSERT_EQ(host.last_sweep, 100.0);
    host.drop_peer(1, "bye");
    auto poll_at = [&](double t) {
        // Without this, q would time out after 12 s of silence and its address entry would go for
        // the wrong reason. The check for the id is needed because the last poll runs after peer 2
        // was dropped, when at() would throw.
        if (host.peers.count(2)) host.peers.at(2).connection->last_receive = t;  // q stays heard
        host.poll(events, t);
    };
    poll_at(150.0);  // swept, but both attempts are younger than 60 s
    EXPECT_EQ(host.last_sweep, 150.0);
    ASSERT_EQ(host.address_stats.count(kLoopback), 1u);
    EXPECT_EQ(host.address_stats.at(kLoopback).attempts.size(), 2u);
    // The interval must be exceeded, not just reached: 160 - 150 is exactly 10, so the old
    // attempts stay although they are now 60 s old. At 160.5 the sweep runs.
    poll_at(160.0);  // only 10 s after the last sweep: none yet
    EXPECT_EQ(host.last_sweep, 150.0);
    EXPECT_EQ(host.address_stats.at(kLoopback).attempts.size(), 2u);
    poll_at(160.5);  // the attempts are gone, q still counts
    ASSERT_EQ(host.address_stats.count(kLoopback), 1u);
    EXPECT_TRUE(host.address_stats.at(kLoopback).attempts.empty());
    EXPECT_EQ(host.address_stats.at(kLoopback).connections, 1u);
    host.drop_peer(2, "bye");
    // 10.5 s after the sweep at 160.5. With no attempts and no connections left, the entry itself
    // is erased.
    poll_at(171.0);
    EXPECT_TRUE(host.address_stats.empty());
}

TEST_F(HostFixture, ShortOrStrangeConnectRequestsAreIgnored) {
    RawPeer p;
    Bytes c = eng::net::connect_datagram(1, kVersion);
    // A full request is 13 bytes. The cuts leave the magic alone, the magic and kind, a request
    // without its version, and one that lacks the last byte of the version.
    for (size_t n : {4, 5, 9, 12}) p.send(address(), Bytes(c.begin(), c.begin() + ptrdiff_t(n)));
    // Accept and reject are messages for a client, so a host that receives them must neither
    // answer nor admit the sender.
    Bytes accept = eng::net::accept_datagram(1, 3);
    p.send(address(), accept);
    Bytes reject = eng::net::reject_datagram(1, "no");
    p.send(address(), reject);
    poll_all(p);
    EXPECT_TRUE(host.peers.empty());
    EXPECT_TRUE(events.empty());
    p.pull();
    EXPECT_TRUE(p.inbox.empty());
}

// [SECTION] Peers, messages and limits

TEST_F(HostFixture, DeliversMessagesOfAPeerInOrder) {
    RawPeer p;
    uint32_t token = connect(p, 1);
    Bytes d = data_packet(token, 0, 0, 0);
    // The arguments after the packet are the piece id and the flags: 1 ends a message and 3 says
    // that more pieces follow. Id 0 with flag 1 is therefore a whole message in one piece.
    add_reliable(d, 0, 1, text_bytes("first"));
    add_unreliable(d, text_bytes("second"));
    p.send(address(), d);
    poll_all(p);
    auto msgs = take(Event::kMessage);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].bytes, text_bytes("first"));
    EXPECT_EQ(msgs[1].bytes, text_bytes("second"));
    EXPECT_EQ(msgs[0].peer, 1u);
}

TEST_F(HostFixture, DataWithAWrongTokenOrFromAnotherAddressIsIgnored) {
    RawPeer p, stranger;
    uint32_t token = connect(p, 1);
    // Flipping bit 1 keeps the token odd, so it still looks like one the host could have issued
    // and only the comparison can reject it.
    Bytes forged = data_packet(token ^ 2, 0, 0, 0);
    add_unreliable(forged, text_bytes("forged"));
    p.send(address(), forged);
    // The token is right but the address is not. Both must match, for data and for the disconnect
    // below, or anyone who learned a token could speak for the peer or end its link.
    Bytes stolen = data_packet(token, 0, 0, 0);
    add_unreliable(stolen, text_bytes("stolen"));
    stranger.send(address(), stolen);
    Bytes leave = eng::net::disconnect_datagram(token, "bye");
    stranger.send(address(), leave);
    // The token occupies bytes 5 to 8, so 8 bytes end one short of it.
    Bytes short_data(stolen.begin(), stolen.begin() + 8);
    p.send(address(), short_data);
    poll_all(stranger);
    poll_all(p);
    EXPECT_TRUE(take(Event::kMessage).empty());
    EXPECT_EQ(host.peers.size(), 1u);
}

TEST_F(HostFixture, FloodingPeerIsDroppedAtPacket769) {
    LogCapture log;
    RawPeer p;
    uint32_t token = connect(p, 1);
    // Sent in batches at one instant so the allowance never refills and the
    // socket buffer never overflows.
    uint16_t seq = 0;
    for (int batch = 0; batch < 768 / 64; ++batch) {
        for (int i = 0; i < 64; ++i) p.send(address(), data_packet(token, seq++, 0, 0));
        // The 12 markers sent by these calls do not use up the packet allowance: with them the
        // host has taken 780 datagrams from this address and the peer is still there.
        poll_all(p);
    }
    ASSERT_EQ(host.peers.size(), 1u) << "768 packets fit in the burst";
    size_t before = p.inbox.size();
    p.send(address(), data_packet(token, seq++, 0, 0));
    poll_all(p);
    EXPECT_TRUE(host.peers.empty());
    auto gone = take(Event::kDisconnected);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].reason, "flooding");
    EXPECT_TRUE(log.has("Peer 1 dropped: flooding"));
    ASSERT_TRUE(p.wait_for(before + 3));
    auto told = p.of_kind(eng::net::kDisconnect);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(eng::net::read_reason(told[0]), "flooding");
}

TEST_F(HostFixture, PeerWithinTheRateIsNeverDropped) {
    RawPeer p;
    uint32_t token = connect(p, 1);
    uint16_t seq = 0;
    for (int second = 0; second < 4; ++second) {
        for (int i = 0; i < 256; ++i) {
            // 1/256 is exact in binary, so the clock gathers no rounding error. The four seconds
            // carry 1,024 packets, 256 more than the burst of 768, so the peer survives only if
            // the allowance refills.
            now += 1.0 / 256;
            Bytes d = data_packet(token, seq++, 0, 0);
            add_unreliable(d, Bytes{1});
            p.send(address(), d);
            // Taking packets in groups of 32 keeps the socket buffer from filling up, since a lost
            // unreliable message would spoil the count of 1,024.
            if (i % 32 == 31) poll_all(p);
        }
        poll_all(p);
    }
    EXPECT_EQ(host.peers.size(), 1u);
    EXPECT_EQ(take(Event::kMessage).size(), 1024u);
}

TEST_F(HostFixture, TooManyMessagesInOnePacketRunDryTheMessageAllowance) {
    RawPeer p;
    uint32_t token = connect(p, 1);
    // 591 empty messages a packet: the second packet passes the 768 burst.
    for (int k = 0; k < 2; ++k) {
        Bytes d = data_packet(token, uint16_t(k), 0, 0);
        while (d.size() + 2 <= eng::net::kMaxPacket) add_unreliable(d, {});
        p.send(address(), d);
    }
    poll_all(p);
    // The first packet leaves 768 - 591 = 177 messages of allowance, too few for the 591 of the
    // second. Two packets are far from the packet limit, so messages have an allowance of their
    // own.
    EXPECT_TRUE(host.peers.empty());
    EXPECT_EQ(take(Event::kMessage).size(), 591u) << "the dropping packet's messages are discarded";
    auto gone = take(Event::kDisconnected);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].reason, "flooding");
}

TEST_F(HostFixture, ConnectionErrorDropsThePeerWithItsText) {
    RawPeer p;
    uint32_t token = connect(p, 1);
    // 66 pieces of 1000 bytes make one message above 65536 bytes.
    uint16_t seq = 0;
    // After piece 64 the message holds 65,000 bytes, still within the limit; piece 65 makes it
    // 66,000. The loop also ends if the peer is dropped, as sending on would prove nothing.
    for (uint16_t id = 0; id < 66 && !host.peers.empty(); ++id) {
        Bytes d = data_packet(token, seq++, 0, 0);
        add_reliable(d, id, id == 65 ? 1 : 3, Bytes(1000, 7));
        p.send(address(), d);
        poll_all(p);
    }
    EXPECT_TRUE(host.peers.empty());
    auto gone = take(Event::kDisconnected);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].reason, "message too large");
    EXPECT_TRUE(take(Event::kMessage).empty());
}

TEST_F(HostFixture, DisconnectDatagramGivesItsReasonOrLeft) {
    struct Case {
        std::string sent;
        std::string event;
    };
    // A reason of 256 characters is passed on whole, while one of 300 is replaced by "left" rather
    // than cut short. An empty reason becomes "left" too, so the event has some text.
    const Case cases[] = {{"gone fishing", "gone fishing"}, {"", "left"}, {std::string(300, 'r'), "left"},
                          {std::string(256, 'k'), std::string(256, 'k')}};
    uint32_t nonce = 1;
    for (const Case& c : cases) {
        RawPeer p;
        uint32_t token = connect(p, nonce++);
        events.clear();
        p.send(address(), eng::net::disconnect_datagram(token, c.sent));
        poll_all(p);
        auto gone = take(Event::kDisconnected);
        ASSERT_EQ(gone.size(), 1u);
        EXPECT_EQ(gone[0].reason, c.event);
        EXPECT_TRUE(host.peers.empty());
    }
}

TEST_F(HostFixture, SilentPeerTimesOutAfterTwelveSeconds) {
    RawPeer p;
    connect(p, 1);
    const double connected_at = now;
    // Exactly 12 s of silence is still allowed; the peer goes once the time is exceeded.
    host.poll(events, connected_at + 12.0);
    EXPECT_EQ(host.peers.size(), 1u);
    host.poll(events, connected_at + 12.001);
    EXPECT_TRUE(host.peers.empty());
    auto gone = take(Event::kDisconnected);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].reason, "timed out");
}

TEST_F(HostFixture, DropPeerTellsThePeerAndUnknownIdsDoNothing) {
    RawPeer p;
    connect(p, 1);
    events.clear();
    host.drop_peer(42, "nobody");
    host.poll(events, now);
    EXPECT_TRUE(events.empty());

    size_t before = p.inbox.size();
    // The datagrams leave within drop_peer itself, which is why they can be awaited before any
    // poll. The event is held back until the next poll.
    host.drop_peer(1, "kicked by staff");
    ASSERT_TRUE(p.wait_for(before + 3));
    auto told = p.of_kind(eng::net::kDisconnect);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(eng::net::read_reason(told[2]), "kicked by staff");
    host.poll(events, now);
    auto gone = take(Event::kDisconnected);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].reason, "kicked by staff");
    // Queries about a peer that is gone give empty answers instead of failing, so a caller may
    // still hold an old id.
    EXPECT_EQ(host.peer_address(1), Address{});
    EXPECT_FALSE(host.peer_rtt(1).has_value());
    EXPECT_EQ(host.pending_reliable(1), 0u);
}

TEST_F(HostFixture, StopTellsEveryPeerThreeTimesAndMakesNoEvents) {
    RawPeer a, b;
    connect(a, 1);
    connect(b, 2);
    events.clear();
    const int refs = eng::net::net_reference_count();
    host.stop();
    // A running host holds one reference to the network library, and stop must give it back.
    EXPECT_EQ(eng::net::net_reference_count(), refs - 1);
    EXPECT_FALSE(host.running);
    for (RawPeer* p : {&a, &b}) {
        // Four datagrams: the accept from the handshake and the three disconnects.
        ASSERT_TRUE(p->wait_for(4));
        auto told = p->of_kind(eng::net::kDisconnect);
        ASSERT_EQ(told.size(), 3u);
        EXPECT_EQ(eng::net::read_reason(told[0]), "server shutting down");
    }
    host.poll(events, now);
    EXPECT_TRUE(events.empty());
}

TEST_F(HostFixture, QueriesAndPendingReliable) {
    RawPeer p;
    connect(p, 1);
    ASSERT_TRUE(host.peer_rtt(1).has_value());
    // No round trip has been measured yet, so this is the value a new connection starts from, in
    // seconds.
    EXPECT_FLOAT_EQ(*host.peer_rtt(1), 0.1f);
    host.send(1, Bytes(2500, 1), true);
    host.send(9, Bytes(10, 1), true);  // no such peer: dropped
    // The 2,500 bytes were cut into three pieces. pending_reliable counts pieces and
    // pending_reliable_messages counts messages, hence 3 and 1 for the same send.
    EXPECT_EQ(host.pending_reliable(1), 3u);
    EXPECT_EQ(host.pending_reliable_messages(1), 1u);
    EXPECT_EQ(host.pending_reliable_messages(9), 0u);
    host.flush(now);
    EXPECT_EQ(host.pending_reliable(1), 3u) << "sent but not yet acknowledged";
    EXPECT_EQ(host.pending_reliable_messages(1), 1u);
    ASSERT_TRUE(p.wait_for(2));
    auto data = p.of_kind(eng::net::kData);
    ASSERT_GE(data.size(), 3u);
    EXPECT_EQ(*eng::net::read_u32_at(data[0], 5), host.peers.at(1).connection->token);
}

TEST_F(HostFixture, OtherDatagramsGoToTheRawHandler) {
    RawPeer p;
    std::vector<Bytes> raw;
    host.raw_handler = [&](const Address& from, std::span<const uint8_t> d) {
        EXPECT_EQ(from, p.address());
        raw.emplace_back(d.begin(), d.end());
    };
    p.send(address(), text_bytes("QCVQ-like query"));
    p.send(address(), text_bytes("abc"));  // under 4 bytes: ignored
    p.send(address(), text_bytes("TLN1"));  // the magic alone: ignored
    // Exactly 4 bytes, the shortest datagram that is passed on. Sent last, it also shows that the
    // two before it were ignored and not merely late.
    Bytes marker = text_bytes("end.");
    p.send(address(), marker);
    ASSERT_TRUE(spin_until([&] {
        host.poll(events, now);
        return !raw.empty() && raw.back() == marker;
    }));
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[0], text_bytes("QCVQ-like query"));
}

TEST_F(HostFixture, StartFailsOnABusyPortAndStaysStopped) {
    Host other;
    const int refs = eng::net::net_reference_count();
    EXPECT_FALSE(other.start(host.socket.local_port, 4, kVersion, kLoopback));
    EXPECT_FALSE(other.running);
    // A failed start must leave no reference behind, or the count would never return to zero after
    // failures.
    EXPECT_EQ(eng::net::net_reference_count(), refs);
}

TEST_F(HostFixture, RejectsAreRateLimitedPerAddress) {
    host.limit_loopback = true;
    RawPeer p, other;
    const Bytes old_game = eng::net::connect_datagram(1, kVersion - 1);
    for (int i = 0; i < 40; ++i) p.send(address(), old_game);
    poll_all(p);
    // Waits for the replies that are due; the extra pull then collects any surplus, so a 31st
    // reject would show in the exact count.
    p.wait_for(30);
    p.pull();
    EXPECT_EQ(p.of_kind(eng::net::kReject).size(), 30u) << "30 a minute, the rest unanswered";
    // The limit is per address: the same ip on another port shares it.
    other.send(address(), old_game);
    poll_all(other);
    other.pull();
    EXPECT_TRUE(other.of_kind(eng::net::kReject).empty());
    now += 60.0;
    EXPECT_EQ(reject_reason(p, 2), "(accepted)");
    // After 60 s the address may be sent rejects again. The request comes from an address that is
    // now connected, and a wrong version is refused there as well.
    EXPECT_EQ(reject_reason(p, 3, kVersion - 1), "Your game is older than this server's: update the game.");
}

TEST_F(HostFixture, LoopbackRejectsAreNotLimitedUnlessAsked) {
    RawPeer p;
    for (int i = 0; i < 40; ++i) p.send(address(), eng::net::connect_datagram(uint32_t(i), kVersion + 1));
    poll_all(p);
    ASSERT_TRUE(p.wait_for(40));
    EXPECT_EQ(p.of_kind(eng::net::kReject).size(), 40u);
}

// A flood must not hold one poll: it reads its budget and leaves the rest.
TEST_F(HostFixture, OnePollReadsAtMostItsBudgetOfDatagrams) {
    host.max_datagrams_per_poll = 10;
    int raw = 0;
    host.raw_handler = [&](const Address&, std::span<const uint8_t>) { ++raw; };
    RawPeer p;
    for (int i = 0; i < 25; ++i) p.send(address(), text_bytes("flood"));
    // The 25 datagrams are sent before the first poll, so a budget of 10 needs at least three
    // polls, such as 10, 10 and 5. A largest value of exactly 10 shows that the budget was reached
    // but not passed.
    int polls = 0, largest = 0;
    ASSERT_TRUE(spin_until([&] {
        const int before = raw;
        host.poll(events, now);
        ++polls;
        largest = std::max(largest, raw - before);
        return raw == 25;
    }));
    EXPECT_EQ(largest, 10);
    EXPECT_GE(polls, 3);
}

TEST_F(HostFixture, PeerHoldingTooMuchOutOfOrderIsDropped) {
    LogCapture log;
    // Set before the handshake, because a new connection takes the limit over from the host, as
    // the check after connect confirms.
    host.max_held_bytes = 8000;
    RawPeer p;
    uint32_t token = connect(p, 1);
    EXPECT_EQ(host.peers.at(1).connection->max_held_bytes, 8000u);
    // Pieces 1, 2, ... of 2,020 bytes, never piece 0.
    for (uint16_t id = 1; id <= 5; ++id) {
        Bytes d = data_packet(token, uint16_t(id - 1), 0, 0);
        // Without piece 0 nothing can be delivered and the host has to hold each piece. Three make
        // 6,060 bytes; a fourth would make 8,080, above the limit of 8,000.
        add_reliable(d, id, 1, Bytes(2020, 7));
        p.send(address(), d);
    }
    poll_all(p);
    EXPECT_TRUE(host.peers.empty());
    auto gone = take(Event::kDisconnected);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].reason, "too much held out of order");
    EXPECT_TRUE(log.has("Peer 1 dropped: too much held out of order"));
}

// A peer that sends a data packet every tick with ack 0 and no ack bits
// while the server queues a reliable message for it every tick is dropped
// after about 12 s, is told why, and costs a bounded number of bytes.
TEST_F(HostFixture, PeerThatNeverAcknowledgesIsDroppedAndTold) {
    LogCapture log;
    RawPeer p;
    uint32_t token = connect(p, 1);
    const double start = now;
    uint16_t seq = 0;
    uint64_t bytes_in = 0;
    // Gives up after 14 simulated seconds, 1,680 ticks. The peer sends on each tick, so the 12 s
    // silence timeout cannot be what ends the link.
    for (int tick = 0; tick < 120 * 14 && !host.peers.empty(); ++tick) {
        // Computed from the start instead of added up, so rounding errors do not build up over
        // more than a thousand ticks.
        now = start + tick / 120.0;
        host.send(1, Bytes(100, 1), true);
        p.send(address(), data_packet(token, seq++, 0, 0));
        poll_all(p);
        host.flush(now);
        p.pull();
        for (const auto& [from, d] : p.inbox) bytes_in += d.size();
        // Clearing the inbox keeps datagrams from being counted again on the next tick. Once a
        // disconnect has arrived it is kept, because the checks below read its reason.
        if (p.of_kind(eng::net::kDisconnect).empty()) p.inbox.clear();
    }
    EXPECT_TRUE(host.peers.empty());
    EXPECT_NEAR(now - start, eng::net::kMaxUnackedAge, 0.05);
    auto gone = take(Event::kDisconnected);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].reason, "not acknowledging");
    EXPECT_TRUE(log.has("Peer 1 dropped: not acknowledging"));
    ASSERT_TRUE(p.wait_for(3));
    auto told = p.of_kind(eng::net::kDisconnect);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(eng::net::read_reason(told[0]), "not acknowledging");
    // Without back-off and the limit: about 570 KB a second, for ever.
    EXPECT_LT(bytes_in, 1500000u);
}

// [SECTION] Hostile datagrams

// Whatever arrives, nothing crashes, nobody is admitted without a valid
// request and a connected peer keeps its link. The sanitizer build checks
// that nothing is read out of bounds or leaked.
TEST_F(HostFixture, HostileDatagramsAdmitNobodyAndHarmNoPeer) {
    RawPeer good, bad;
    uint32_t token = connect(good, 1);
    // A fixed seed makes a failing run repeatable.
    std::mt19937 rng(99);
    auto random_bytes = [&](size_t n) {
        Bytes b(n);
        for (auto& x : b) x = uint8_t(rng());
        return b;
    };
    auto with_head = [](uint8_t kind, Bytes body) {
        Bytes b;
        eng::net::write_head(b, kind);
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    std::vector<Bytes> hostile;
    for (int i = 0; i < 200; ++i) hostile.push_back(random_bytes(rng() % 1500));
    // A valid head takes these past the magic check, so the random bodies reach the code that
    // handles each kind.
    for (int i = 0; i < 200; ++i) hostile.push_back(with_head(uint8_t(rng() % 8), random_bytes(rng() % 40)));
    const Bytes whole = data_packet(token, 0, 0, 0);
    for (size_t n = 0; n < whole.size(); ++n) hostile.push_back(Bytes(whole.begin(), whole.begin() + ptrdiff_t(n)));
    hostile.push_back(Bytes{'T', 'L', 'N', '2', 1, 0, 0, 0, 0, 24, 0, 0, 0});  // wrong magic
    hostile.push_back(eng::net::connect_datagram(7, 23));                     // wrong version
    hostile.push_back(eng::net::connect_datagram(8, 0xFFFFFFFF));
    {
        // A reason whose count claims far more than the datagram holds.
        Bytes d = with_head(eng::net::kDisconnect, {});
        eng::net::put_u32(d, token);
        // The largest 64-bit count: adding it to an offset would wrap around, so a reader has to
        // compare it with the bytes left. The token is the real one, but the datagram leaves from
        // the wrong address.
        eng::net::put_varint(d, ~0ull);
        hostile.push_back(d);
    }
    {
        // Entries with absurd lengths, ids and flags, under a forged token.
        Bytes d = data_packet(token ^ 0x10, 5, 0xFFFF, 0xFFFFFFFF);
        add_reliable(d, 0xFFFF, 3, Bytes(10, 1));
        eng::net::put_byte(d, 1);
        // Flags, id and length are written by hand because add_reliable would supply the bytes it
        // announces. Here 2^40 bytes are claimed and none follow.
        eng::net::put_u16(d, 40000);
        eng::net::put_varint(d, 1ull << 40);
        hostile.push_back(d);
    }
    for (const Bytes& d : hostile) bad.send(address(), d);
    poll_all(bad);
    EXPECT_EQ(host.peers.size(), 1u);
    ASSERT_TRUE(host.peers.count(1));
    EXPECT_TRUE(take(Event::kMessage).empty());

    // Forged fragments and acks from the peer's own address with its token:
    // pieces far ahead and behind the window, a piece claiming more bytes
    // than the packet holds, and acks of packets never sent.
    Bytes d = data_packet(token, 0, 0xFFFF, 0xFFFFFFFF);
    add_reliable(d, 1024, 1, Bytes(5, 1));
    // Ids wrap at 16 bits, so 0xFFFF is the one just before 0, the first piece the host expects.
    add_reliable(d, 0xFFFF, 1, Bytes(5, 1));
    add_reliable(d, 1, 3, Bytes(5, 1));
    // The broken entry comes last on purpose: the good piece 1 before it is still kept, and id 2
    // is not marked as received, which the end of the test relies on.
    eng::net::put_byte(d, 3);
    eng::net::put_u16(d, 2);
    eng::net::put_varint(d, 5000);
    good.send(address(), d);
    for (size_t n = 5; n < whole.size(); ++n) good.send(address(), Bytes(whole.begin(), whole.begin() + ptrdiff_t(n)));
    poll_all(good);
    ASSERT_EQ(host.peers.size(), 1u);
    // The one packet counted is the forged one above, whose head was complete.
    EXPECT_EQ(host.peers.at(1).connection->packets_received, 1u) << "truncated heads are not taken in";
    EXPECT_TRUE(take(Event::kMessage).empty());
    // The link still works: piece 0 (the start of the message whose piece 1
    // is held) completes nothing because piece 1 said more follow.
    Bytes ok = data_packet(token, 1, 0, 0);
    add_reliable(ok, 0, 3, text_bytes("ab"));
    // Pieces 0 and 2 close the gaps around the held piece 1. Their flags are 3, 3 and 1, so the
    // three become one message of 2 + 5 + 2 = 9 bytes.
    add_reliable(ok, 2, 1, text_bytes("ef"));
    good.send(address(), ok);
    poll_all(good);
    auto msgs = take(Event::kMessage);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].bytes, (Bytes{'a', 'b', 1, 1, 1, 1, 1, 'e', 'f'}));
}
