/*
 * Drives a Client from connecting through connected to closed against a raw loopback socket that
 * plays the server. The client's connect request carries a nonce; an accept that repeats the nonce
 * hands over a token, and later data and disconnect datagrams are matched by that token. Time is
 * an argument of connect, poll and flush, so time-outs of many seconds run without waiting, while
 * the datagrams themselves are real and need polling until they arrive. Poll appends to `events`,
 * so tests clear the list when they want to count only what follows.
 */
#include "eng/net/client.h"

#include <gtest/gtest.h>

#include <cstring>

#include "eng/tests/net_test_util.h"

using eng::net::Address;
using eng::net::Bytes;
using eng::net::Client;
using eng::net::Event;
using namespace nettest;

namespace {

constexpr uint32_t kVersion = 24;
constexpr uint32_t kToken = 0x55555555;

// A client against a raw socket that plays the server by hand.
struct ClientFixture : ::testing::Test {
    // Members are destroyed in reverse order, so this socket is still open when the client is torn
    // down.
    RawPeer server;
    Client client;
    std::vector<Event> events;
    // The clock moves only when a test assigns it.
    double now = 50.0;

    void SetUp() override { ASSERT_TRUE(client.connect(server.address(), kVersion, now)); }
    // The port is read at each call because connecting again may give the client another one.
    Address client_address() const { return {kLoopback, client.socket.local_port}; }

    // Polls the client until the server holds `count` datagrams.
    bool poll_until_server_has(size_t count) {
        // One thread plays both ends, so each turn must run the client and then collect for the
        // server. `now` stands still, so spinning makes no further request due. `count` covers the
        // whole inbox, older datagrams included, which is why several tests clear it first.
        return spin_until([&] {
            client.poll(events, now);
            server.pull();
            return server.inbox.size() >= count;
        });
    }
    // Polls until the client has taken in everything the server sent: the
    // marker without the magic goes last and reaches the raw handler.
    void deliver() {
        bool seen = false;
        client.raw_handler = [&](const Address&, std::span<const uint8_t> d) {
            if (d.size() == 6 && memcmp(d.data(), "marker", 6) == 0) seen = true;
        };
        server.send(client_address(), text_bytes("marker"));
        ASSERT_TRUE(spin_until([&] {
            // A datagram that ends the link closes the socket, and the marker behind it would then
            // never be seen.
            if (!client.socket.is_open()) return true;
            client.poll(events, now);
            return seen;
        }));
        client.raw_handler = nullptr;
    }
    void accept() {
        // The request stays in the inbox afterwards, so a later wait must count it or clear it.
        ASSERT_TRUE(poll_until_server_has(1));
        server.send(client_address(), eng::net::accept_datagram(client.nonce, kToken));
        deliver();
        ASSERT_EQ(client.state, Client::connected);
    }
    std::vector<Event> of(uint32_t kind) const {
        std::vector<Event> out;
        for (const auto& e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
};

} // namespace

TEST_F(ClientFixture, ConnectRequestsLeaveEveryQuarterSecondUntilSixSeconds) {
    EXPECT_EQ(client.state, Client::connecting);
    // With its lowest bit set, a nonce is never zero.
    EXPECT_EQ(client.nonce & 1, 1u);
    const double start = now;
    std::vector<double> sent_at;
    for (int k = 0; k <= 6 * 64; ++k) {  // polls every 1/64 s, exact in binary
        const double t = start + k / 64.0;
        client.poll(events, t);
        // `last_request` equals `t` only when this very poll sent a request; the exact steps make
        // the comparison reliable.
        if (client.last_request == t) sent_at.push_back(t - start);
    }
    // One request every 16 polls over 384 steps gives 24, plus the one at time 0. The request at
    // exactly 6.0 s still goes out; only a poll past that gives up.
    ASSERT_EQ(sent_at.size(), 25u);
    for (size_t i = 0; i < sent_at.size(); ++i) EXPECT_EQ(sent_at[i], 0.25 * double(i));
    ASSERT_TRUE(server.wait_for(25));
    for (const auto& [from, d] : server.inbox) {
        EXPECT_EQ(from, client_address());
        // Each retry repeats the same nonce, so one accept answers whichever request got through.
        EXPECT_EQ(d, eng::net::connect_datagram(client.nonce, kVersion));
    }
    EXPECT_TRUE(events.empty());
    client.poll(events, start + 6.001);
    EXPECT_EQ(client.state, Client::closed);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Event::kDisconnected);
    EXPECT_EQ(events[0].reason, "no response from server");
    EXPECT_FALSE(client.socket.is_open());
}

TEST_F(ClientFixture, ReliableMessagesGivenWhileConnectingGoFirstUnreliableOnesNot) {
    client.send(text_bytes("early reliable"), true);
    // Unreliable messages are not kept while connecting, so this one must be missing from the data
    // below.
    client.send(text_bytes("early unreliable"), false);
    accept();
    ASSERT_EQ(of(Event::kConnected).size(), 1u);
    EXPECT_EQ(of(Event::kConnected)[0].peer, 0u);
    client.send(text_bytes("later"), true);
    // Sending only queues the message; the flush builds the packet.
    client.flush(now);
    // The two datagrams are the connect request left by accept() and one data packet.
    ASSERT_TRUE(server.wait_for(2));
    auto data = server.of_kind(eng::net::kData);
    ASSERT_EQ(data.size(), 1u);
    // A Connection with the same token stands in for the server's end and decodes the packet,
    // which shows both content and order.
    eng::net::Connection peer(kToken, now);
    feed(peer, data[0], now);
    EXPECT_EQ(drain(peer), (std::vector<Bytes>{text_bytes("early reliable"), text_bytes("later")}));
}

TEST_F(ClientFixture, AcceptWithAnotherNonceOrFromAnotherAddressIsIgnored) {
    ASSERT_TRUE(poll_until_server_has(1));
    // One flipped bit is enough to make the nonce foreign.
    server.send(client_address(), eng::net::accept_datagram(client.nonce ^ 2, kToken));
    RawPeer impostor;
    // The nonce is right here, but the datagram comes from a socket the client did not connect to.
    impostor.send(client_address(), eng::net::accept_datagram(client.nonce, kToken));
    server.send(client_address(), Bytes{'T', 'L', 'N', '1', 2, 1, 2, 3});  // too short
    // The marker follows the server's datagrams, so an unchanged state means they were read and
    // ignored, not that they were still on their way.
    deliver();
    EXPECT_EQ(client.state, Client::connecting);
    EXPECT_TRUE(events.empty());
}

TEST_F(ClientFixture, RejectEndsTheAttemptWithItsReason) {
    struct Case {
        std::string sent;
        std::string event;
    };
    // An empty reason and one of 257 characters both fall back to the default text.
    const Case cases[] = {{"", "connection refused"}, {"server is full", "server is full"},
                          {std::string(257, 'x'), "connection refused"}};
    for (const Case& c : cases) {
        events.clear();
        ASSERT_TRUE(client.connect(server.address(), kVersion, now));
        // Without this, a request from an earlier round could satisfy the wait below.
        server.inbox.clear();
        ASSERT_TRUE(poll_until_server_has(1));
        // If the foreign nonce were accepted, the reason would read "stale" and the socket would
        // close before the real reject.
        server.send(client_address(), eng::net::reject_datagram(client.nonce ^ 4, "stale"));
        server.send(client_address(), eng::net::reject_datagram(client.nonce, c.sent));
        deliver();
        EXPECT_EQ(client.state, Client::closed);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].reason, c.event);
    }
}

TEST_F(ClientFixture, ServerDisconnectEndsTheLinkWithItsReason) {
    struct Case {
        std::string sent;
        std::string event;
    };
    const Case cases[] = {{"kicked: spam", "kicked: spam"}, {"", "disconnected by server"},
                          {std::string(300, 'z'), "disconnected by server"}};
    for (const Case& c : cases) {
        events.clear();
        ASSERT_TRUE(client.connect(server.address(), kVersion, now));
        server.inbox.clear();
        accept();
        // Drops the connected event so that the single event counted below is the disconnect.
        events.clear();
        // Sent first, so taking a foreign token would show up as the wrong reason.
        server.send(client_address(), eng::net::disconnect_datagram(kToken ^ 8, "wrong token"));
        server.send(client_address(), eng::net::disconnect_datagram(kToken, c.sent));
        deliver();
        EXPECT_EQ(client.state, Client::closed);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, Event::kDisconnected);
        EXPECT_EQ(events[0].reason, c.event);
    }
}

TEST_F(ClientFixture, LinkIsLostAfterTwelveSilentSeconds) {
    accept();
    const double accepted = now;
    // Exactly 12 s of silence is still allowed; the limit is passed only beyond it.
    client.poll(events, accepted + 12.0);
    EXPECT_EQ(client.state, Client::connected);
    client.poll(events, accepted + 12.001);
    EXPECT_EQ(client.state, Client::closed);
    ASSERT_EQ(events.back().kind, Event::kDisconnected);
    EXPECT_EQ(events.back().reason, "lost connection to server");
}

// The connection stops hearing the server once its error latches: the
// player is told the error at once, not "lost connection" 12 s later.
TEST_F(ClientFixture, ConnectionErrorEndsTheLinkWithItsTextAndTheLog) {
    LogCapture log;
    accept();
    events.clear();
    // The connect request would otherwise count towards the three datagrams awaited below.
    server.inbox.clear();
    // 66 pieces of 1000 bytes make one message above 65536 bytes.
    for (uint16_t id = 0; id < 66; ++id) {
        Bytes d = data_packet(kToken, id, 0, 0);
        // Flags 3 mean reliable with more to follow, and 1 ends the message. After 65 pieces the
        // total is 65000, so the last one crosses the limit.
        add_reliable(d, id, id == 65 ? 1 : 3, Bytes(1000, 7));
        server.send(client_address(), d);
    }
    deliver();
    EXPECT_EQ(client.state, Client::closed);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, Event::kDisconnected);
    EXPECT_EQ(events.back().reason, "message too large");
    EXPECT_TRUE(log.has("Connection to server ended: message too large"));
    ASSERT_TRUE(server.wait_for(3));
    auto told = server.of_kind(eng::net::kDisconnect);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(eng::net::read_reason(told[0]), "message too large");
}

// A server that keeps sending but acknowledges nothing the client sent.
TEST_F(ClientFixture, ServerThatAcknowledgesNothingIsGivenUp) {
    LogCapture log;
    accept();
    events.clear();
    // This message is what goes unacknowledged; its age decides when the link ends.
    client.send(text_bytes("hello?"), true);
    const double start = now;
    uint16_t seq = 0;
    for (int second = 0; second <= 12; ++second) {
        now = start + second;
        // Ack 0 with no bits acknowledges nothing, yet each packet counts as hearing from the
        // server, so the 12-second silence limit does not end the link first.
        server.send(client_address(), data_packet(kToken, seq++, 0, 0));
        deliver();
        client.flush(now);
        client.poll(events, now);
    }
    ASSERT_EQ(client.state, Client::connected);
    server.inbox.clear();
    // Just past the age limit. A fresh packet goes with it so that silence cannot be the cause.
    now = start + eng::net::kMaxUnackedAge + 0.01;
    server.send(client_address(), data_packet(kToken, seq++, 0, 0));
    deliver();
    EXPECT_EQ(client.state, Client::closed);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().reason, "not acknowledging");
    EXPECT_TRUE(log.has("Connection to server ended: not acknowledging"));
    ASSERT_TRUE(server.wait_for(3));
    EXPECT_EQ(server.of_kind(eng::net::kDisconnect).size(), 3u);
}

TEST_F(ClientFixture, FailureIsTheLastEventAndLaterDatagramsAreDiscarded) {
    accept();
    events.clear();
    Bytes d = data_packet(kToken, 0, 0, 0);
    add_unreliable(d, text_bytes("before"));
    server.send(client_address(), d);
    // Placed between two data packets: the one before must still be delivered, the one after must
    // not.
    server.send(client_address(), eng::net::disconnect_datagram(kToken, "bye"));
    Bytes after = data_packet(kToken, 1, 0, 0);
    add_unreliable(after, text_bytes("after"));
    server.send(client_address(), after);
    deliver();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].bytes, text_bytes("before"));
    EXPECT_EQ(events[1].reason, "bye");
    // A closed client adds no second disconnect event.
    client.poll(events, now);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(ClientFixture, ReconnectingTellsTheOldServerThreeTimes) {
    accept();
    client.send(text_bytes("lost with the old link"), true);
    server.inbox.clear();
    RawPeer second;
    ASSERT_TRUE(client.connect(second.address(), kVersion, now));
    EXPECT_EQ(client.state, Client::connecting);
    // The old connection goes together with its queue, so the message above is not carried over to
    // the new server.
    EXPECT_EQ(client.connection, nullptr);
    ASSERT_TRUE(server.wait_for(3));
    auto told = server.of_kind(eng::net::kDisconnect);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(eng::net::read_reason(told[0]), "reconnecting");
    // The token starts at offset 5, after four magic bytes and the kind byte.
    EXPECT_EQ(*eng::net::read_u32_at(told[0], 5), kToken);
    client.poll(events, now);
    ASSERT_TRUE(second.wait_for(1));
    EXPECT_EQ(second.inbox[0].second[4], eng::net::kConnect);
}

TEST_F(ClientFixture, DestroyingAConnectedClientSaysClosed) {
    accept();
    server.inbox.clear();
    // The fixture's own client is still connected, so the count has to return to this value, not
    // to zero.
    const int refs = eng::net::net_reference_count();
    {
        Client gone;
        ASSERT_TRUE(gone.connect(server.address(), kVersion, now));
        // The fixture's helpers work on its own client, so the handshake is repeated by hand for
        // this one.
        ASSERT_TRUE(spin_until([&] {
            gone.poll(events, now);
            server.pull();
            return !server.inbox.empty();
        }));
        server.send({kLoopback, gone.socket.local_port}, eng::net::accept_datagram(gone.nonce, kToken));
        ASSERT_TRUE(spin_until([&] {
            gone.poll(events, now);
            return gone.state == Client::connected;
        }));
        // Leaves only what the destructor sends at the end of this block.
        server.inbox.clear();
    }
    EXPECT_EQ(eng::net::net_reference_count(), refs);
    ASSERT_TRUE(server.wait_for(3));
    auto told = server.of_kind(eng::net::kDisconnect);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(eng::net::read_reason(told[0]), "closed");
}

TEST_F(ClientFixture, DisconnectWhileIdleStaysIdleAndSendsAreDropped) {
    Client fresh;
    // With no attempt to end, disconnect must leave the state idle and not turn it into closed.
    fresh.disconnect("nothing");
    EXPECT_EQ(fresh.state, Client::idle);
    fresh.send(text_bytes("x"), true);
    // Messages wait only during a connection attempt; an idle or closed client keeps none.
    EXPECT_TRUE(fresh.waiting.empty());
    // The caller asked for this end, so no disconnected event follows, as the empty list below
    // confirms.
    client.disconnect("leaving");
    EXPECT_EQ(client.state, Client::closed);
    EXPECT_FALSE(client.socket.is_open());
    client.send(text_bytes("x"), true);
    EXPECT_TRUE(client.waiting.empty());
    client.flush(now);
    client.poll(events, now);
    EXPECT_TRUE(events.empty());
}
