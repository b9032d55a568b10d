// A client and a host over real sockets on 127.0.0.1, directly and through a
// relay that loses, repeats and reorders datagrams. Time is simulated: each
// step passes `t` to both ends, so time-outs need no sleeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "eng/net/client.h"
#include "eng/net/host.h"
#include "eng/tests/net_test_util.h"

using eng::net::Address;
using eng::net::Bytes;
using eng::net::Client;
using eng::net::Event;
using eng::net::Host;
using namespace nettest;

namespace {

// Both ends have to be given this number to connect; the refusal test passes one less, 23, and
// expects to be turned away.
constexpr uint32_t kVersion = 24;

// Sits between client and host: the client talks to `front`, the host sees
// `back` as the client. Each datagram is dropped, repeated or held back and
// let go later out of order.
struct LossyRelay {
    eng::net::UdpSocket front, back;
    Address host;
    // Learned from whichever datagram last reached `front`. A zero port means no client has been
    // heard yet, and pump() sends nothing that way until then.
    Address client;
    // The fixed seed gives the same sequence of draws on every run, but which datagram meets which
    // draw still depends on when it arrives.
    std::mt19937 rng{2024};
    double drop = 0.2, repeat = 0.05, hold = 0.1;
    std::vector<Bytes> held_to_host, held_to_client;
    uint64_t passed = 0, dropped = 0, repeated = 0, reordered = 0;

    // Port 0 lets the system pick free ports, so runs side by side don't collide; address() reads
    // the chosen one back from local_port.
    explicit LossyRelay(Address host_) : host(host_) {
        front.open(0, kLoopback, false);
        back.open(0, kLoopback, false);
    }
    Address address() const { return {kLoopback, front.local_port}; }

    // One draw settles the fate of the datagram: below 0.2 it is dropped, from 0.2 up to 0.3 it is
    // held, and above that it is sent at once. A draw of 0.25 therefore holds it and 0.35 sends
    // it.
    void pass(eng::net::UdpSocket& via, const Address& to, std::vector<Bytes>& held, Bytes d) {
        std::uniform_real_distribution<double> u(0, 1);
        double x = u(rng);
        if (x < drop) {
            ++dropped;
            return;
        }
        if (x < drop + hold) {
            ++reordered;
            held.push_back(std::move(d));
            return;
        }
        via.send_to(to, d.data(), d.size());
        ++passed;
        // Only datagrams sent at once get this second draw, so about 0.7 * 0.05, or 3.5 % of all
        // traffic, goes out twice.
        if (u(rng) < repeat) {
            via.send_to(to, d.data(), d.size());
            ++repeated;
        }
    }
    // Held datagrams are shuffled among themselves and then sent without a further draw, so they
    // are neither dropped nor repeated here. Clearing the list keeps them from going out again at
    // the next release.
    void release(eng::net::UdpSocket& via, const Address& to, std::vector<Bytes>& held) {
        std::shuffle(held.begin(), held.end(), rng);
        for (const Bytes& d : held) via.send_to(to, d.data(), d.size());
        held.clear();
    }
    // Empties both sockets. `front` is read first so that the client's address is known before any
    // answer from the host has to be forwarded to it.
    void pump() {
        uint8_t buf[2048];
        Address from;
        int n;
        while ((n = front.receive(from, buf, sizeof buf)) >= 0) {
            client = from;
            pass(back, host, held_to_host, Bytes(buf, buf + n));
        }
        while ((n = back.receive(from, buf, sizeof buf)) >= 0)
            if (client.port) pass(front, client, held_to_client, Bytes(buf, buf + n));
        // Held datagrams go on a little later, behind newer ones.
        std::uniform_real_distribution<double> u(0, 1);
        // Three or more held datagrams go at once; one or two go with a chance of 0.3 per pump. A
        // step pumps twice, so a small batch leaves within a step about half the time (1 - 0.7 *
        // 0.7 = 0.51).
        if (held_to_host.size() > 2 || u(rng) < 0.3) release(back, host, held_to_host);
        if (client.port && (held_to_client.size() > 2 || u(rng) < 0.3)) release(front, client, held_to_client);
    }
};

struct LinkFixture : ::testing::Test {
    Host host;
    Client client;
    // Polling appends to these lists and nothing in step() empties them, so a test either clears
    // them itself or remembers their size before a step.
    std::vector<Event> host_events, client_events;
    double t = 10.0;
    // Null means a direct link. It has to be set before connect(), which picks the address to dial
    // from it.
    std::unique_ptr<LossyRelay> relay;
    // Clearing a flag stops both poll and flush for that end, which makes it fall silent while its
    // socket stays open.
    bool host_awake = true, client_awake = true;

    void SetUp() override { ASSERT_TRUE(host.start(0, 16, kVersion, kLoopback)); }
    Address host_address() const { return {kLoopback, host.socket.local_port}; }

    // The order sets the latency: what the client flushes at the end of one step reaches the host
    // in the next, and the host's answer waits for the client's poll in the step after it was
    // flushed. Since `t` moves on last, the latest poll happened at t - dt, which is why the
    // time-out tests compare t - 0.01.
    void step(double dt = 0.01) {
        if (client_awake) client.poll(client_events, t);
        if (relay) relay->pump();
        if (host_awake) {
            host.poll(host_events, t);
            host.flush(t);
        }
        if (relay) relay->pump();
        if (client_awake) client.flush(t);
        t += dt;
        sched_yield();
    }
    // The condition is tested before each step and once more after the last, so one that already
    // holds costs no step. The default of 3000 steps covers 30 simulated seconds.
    template <typename Pred>
    bool run_until(Pred pred, int max_steps = 3000) {
        for (int i = 0; i < max_steps; ++i) {
            if (pred()) return true;
            step();
        }
        return pred();
    }
    static size_t count(const std::vector<Event>& events, uint32_t kind) {
        return size_t(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.kind == kind; }));
    }
    // Searches from the back and gives null if there is no such event. The pointer goes into the
    // vector, so it must not be kept across a step that may add events.
    static const Event* last(const std::vector<Event>& events, uint32_t kind) {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == kind) return &*it;
        return nullptr;
    }
    // Waits for exactly one kConnected on each side, so a test that connects again has to clear
    // both event lists first.
    void connect() {
        Address to = relay ? relay->address() : host_address();
        ASSERT_TRUE(client.connect(to, kVersion, t));
        ASSERT_TRUE(run_until([&] {
            return count(client_events, Event::kConnected) == 1 && count(host_events, Event::kConnected) == 1;
        }));
    }
    // Takes the first entry of the map, so the host must have a peer; these tests keep one at a
    // time.
    uint32_t peer_id() const { return host.peers.begin()->first; }
};

// The first four bytes carry `n`, and the rest depend on both `n` and the position, so swapped or
// misplaced pieces show up in a comparison. For n = 1 the byte at index 4 is 31 + 4 = 35. Sizes
// below 4 are raised to 4.
Bytes numbered(uint32_t n, size_t size) {
    Bytes m;
    eng::net::put_u32(m, n);
    m.resize(std::max<size_t>(size, 4));
    for (size_t i = 4; i < m.size(); ++i) m[i] = uint8_t(n * 31 + i);
    return m;
}

} // namespace

TEST_F(LinkFixture, ConnectsAndExchangesReliableAndUnreliableMessages) {
    connect();
    EXPECT_EQ(client.state, Client::connected);
    const uint32_t id = peer_id();
    client.send(text_bytes("hello host"), true);
    client.send(text_bytes("quick"), false);
    host.send(id, text_bytes("hello client"), true);
    host.send(id, text_bytes("snap"), false);
    ASSERT_TRUE(run_until([&] {
        return count(host_events, Event::kMessage) == 2 && count(client_events, Event::kMessage) == 2;
    }));
    std::vector<Bytes> at_host, at_client;
    for (const auto& e : host_events)
        if (e.kind == Event::kMessage) {
            EXPECT_EQ(e.peer, id);
            at_host.push_back(e.bytes);
        }
    for (const auto& e : client_events)
        if (e.kind == Event::kMessage) at_client.push_back(e.bytes);
    // Unreliable ones may overtake reliable ones; each arrives once.
    for (const char* m : {"hello host", "quick"}) EXPECT_EQ(std::count(at_host.begin(), at_host.end(), text_bytes(m)), 1);
    for (const char* m : {"hello client", "snap"})
        EXPECT_EQ(std::count(at_client.begin(), at_client.end(), text_bytes(m)), 1);
    // Arrival at the far end does not yet mean the sender knows of it, so stepping goes on until
    // acknowledgements have emptied both reliable queues.
    EXPECT_TRUE(run_until([&] { return host.pending_reliable(id) == 0 && client.connection->reliable_out.empty(); }));
}

TEST_F(LinkFixture, LargeMessagesArriveWhole) {
    connect();
    const uint32_t id = peer_id();
    const Bytes biggest = numbered(1, 65536), big = numbered(2, 30001), odd = numbered(3, 1101);
    client.send(biggest, true);
    client.send(odd, false);  // too large to go unreliably
    host.send(id, big, true);
    ASSERT_TRUE(run_until([&] {
        return count(host_events, Event::kMessage) == 2 && count(client_events, Event::kMessage) == 1;
    }));
    std::vector<Bytes> at_host;
    for (const auto& e : host_events)
        if (e.kind == Event::kMessage) at_host.push_back(e.bytes);
    // The exact order matters: sent unreliably, `odd` could have overtaken the much longer message
    // before it.
    EXPECT_EQ(at_host, (std::vector<Bytes>{biggest, odd}));
    EXPECT_EQ(last(client_events, Event::kMessage)->bytes, big);
}

TEST_F(LinkFixture, DisconnectReasonsReachTheOtherSide) {
    connect();
    client.disconnect("see you later");
    // The client closes at once, before any step, without waiting for the host to hear of it.
    EXPECT_EQ(client.state, Client::closed);
    ASSERT_TRUE(run_until([&] { return count(host_events, Event::kDisconnected) == 1; }));
    EXPECT_EQ(last(host_events, Event::kDisconnected)->reason, "see you later");
    EXPECT_TRUE(host.peers.empty());

    client_events.clear();
    host_events.clear();
    connect();
    host.drop_peer(peer_id(), "You were kicked: spamming the chat.");
    ASSERT_TRUE(run_until([&] { return count(client_events, Event::kDisconnected) == 1; }));
    EXPECT_EQ(last(client_events, Event::kDisconnected)->reason, "You were kicked: spamming the chat.");
    EXPECT_EQ(client.state, Client::closed);
    // Kicking a peer leaves one event on the host's own side too, and the client's closing adds no
    // second one.
    EXPECT_EQ(count(host_events, Event::kDisconnected), 1u);
}

TEST_F(LinkFixture, ShutdownAndRefusalsCarryTheHostsText) {
    // Called on the client directly, because the fixture's connect() asserts that the link comes
    // up.
    client.connect(host_address(), kVersion - 1, t);
    ASSERT_TRUE(run_until([&] { return count(client_events, Event::kDisconnected) == 1; }));
    EXPECT_EQ(client_events.back().reason, "Your game is older than this server's: update the game.");
    EXPECT_TRUE(host.peers.empty());

    client_events.clear();
    connect();
    host.stop();
    ASSERT_TRUE(run_until([&] { return count(client_events, Event::kDisconnected) == 1; }));
    EXPECT_EQ(client_events.back().reason, "server shutting down");
}

TEST_F(LinkFixture, TimeOutsFireAtTheirLimitsOnBothEnds) {
    connect();
    // The host falls silent: the client gives up after 12 s without a packet.
    host_awake = false;
    // Marks the start of the silence. If it were 10.05, the loop below would poll for the last
    // time at about 22.04, still inside the limit of 22.05, so the client must stay connected
    // until the few steps after it.
    const double heard = client.connection->last_receive;
    while (t + 0.01 <= heard + 12.0) step();
    EXPECT_EQ(client.state, Client::connected);
    ASSERT_TRUE(run_until([&] { return client.state == Client::closed; }, 10));
    EXPECT_GT(t - 0.01, heard + 12.0);
    EXPECT_EQ(client_events.back().reason, "lost connection to server");

    // Now the client falls silent: the host drops it after 12 s.
    host_awake = true;
    // The host was not polled during the silence and still has the old peer. Removing it makes
    // peers.begin() find the new one further down.
    host.drop_peer(peer_id(), "stale");
    client_events.clear();
    host_events.clear();
    connect();
    client_awake = false;
    host.poll(host_events, t);  // takes in the client's last flush
    const double host_heard = host.peers.begin()->second.connection->last_receive;
    // The host is polled by hand at chosen times instead of through step(). At exactly 12 s the
    // peer stays, and 0.01 s later it goes, so the limit itself still counts as alive.
    host.poll(host_events, host_heard + 12.0);
    EXPECT_EQ(host.peers.size(), 1u);
    host.poll(host_events, host_heard + 12.01);
    EXPECT_TRUE(host.peers.empty());
    ASSERT_NE(last(host_events, Event::kDisconnected), nullptr);
    EXPECT_EQ(last(host_events, Event::kDisconnected)->reason, "timed out");
}

TEST_F(LinkFixture, ConnectAttemptToNobodyGivesUpAfterSixSeconds) {
    // A real open socket that never answers; the requests wait in it until wait_for() collects and
    // counts them.
    RawPeer silent;
    client.connect(silent.address(), kVersion, t);
    const double started = t;
    ASSERT_TRUE(run_until([&] { return client.state == Client::closed; }, 1000));
    EXPECT_GT(t - 0.01, started + 6.0);
    EXPECT_LE(t - 0.01, started + 6.02);
    EXPECT_EQ(client_events.back().reason, "no response from server");
    // One request every 0.25 s, the polls falling on 0.01 s steps.
    ASSERT_TRUE(silent.wait_for(24));
    // Counting one at the start, gaps of exactly 0.25 s put 25 requests into 6 s. If rounding to
    // whole steps stretches each gap to 0.26 s, the 24th falls at 5.98 s, so 24 still fit.
    EXPECT_LE(silent.inbox.size(), 25u);
}

// Every reliable message arrives exactly once and in order, every unreliable
// one at most once, and the round-trip estimate stays within reason.
TEST_F(LinkFixture, LossyLinkKeepsReliableOrderAndAtMostOnceUnreliable) {
    relay = std::make_unique<LossyRelay>(host_address());
    connect();
    const uint32_t id = peer_id();
    const uint32_t reliable_total = 1500, unreliable_total = 1500;
    uint32_t sent_up = 0, sent_down = 0, unreliable_up = 0, unreliable_down = 0;
    uint32_t next_up = 0, next_down = 0;
    std::map<uint32_t, int> seen_up, seen_down;
    float max_rtt_client = 0, max_rtt_host = 0;

    // Reliable messages start with 'R', unreliable ones with 'U'.
    auto reliable_message = [](uint32_t n) {
        Bytes m{'R'};
        // Every fiftieth body has 2500 bytes or more, which exceeds the relay's 2048-byte buffer,
        // so it can only arrive whole if split over several datagrams. The others have 4 to 203
        // bytes: n = 51 gives 55.
        Bytes body = numbered(n, n % 50 == 0 ? 2500 + n : 4 + n % 200);
        m.insert(m.end(), body.begin(), body.end());
        return m;
    };
    auto unreliable_message = [](uint32_t n) {
        Bytes m{'U'};
        eng::net::put_u32(m, n);
        return m;
    };
    auto check = [&](const Bytes& m, uint32_t& next, std::map<uint32_t, int>& seen) {
        ASSERT_GE(m.size(), 5u);
        // Reading starts at offset 1, past the letter that tells the two kinds apart.
        eng::net::Reader r{m.data(), m.size(), 1};
        uint32_t n = r.u32();
        // Comparing with `next` catches gaps, repeats and swaps alike: when 7 is due, a 6 is a
        // repeat and an 8 has skipped one.
        if (m[0] == 'R') {
            ASSERT_EQ(n, next) << "reliable messages out of order or repeated";
            ASSERT_EQ(m, reliable_message(n));
            ++next;
        } else {
            ASSERT_EQ(m[0], 'U');
            ASSERT_EQ(++seen[n], 1) << "unreliable message " << n << " delivered twice";
        }
    };

    int quiet_steps = 0;  // after the last unreliable message, for its stragglers
    for (int s = 0; s < 20000 && quiet_steps < 50; ++s) {
        if (next_up == reliable_total && next_down == reliable_total && unreliable_up == unreliable_total &&
            unreliable_down == unreliable_total)
            ++quiet_steps;
        // Three reliable messages per step are all queued after 500 steps, while the unreliable
        // ones, at one per step, take 1500, so both kinds share the link early on.
        for (int k = 0; k < 3 && sent_up < reliable_total; ++k) client.send(reliable_message(sent_up++), true);
        for (int k = 0; k < 3 && sent_down < reliable_total; ++k) host.send(id, reliable_message(sent_down++), true);
        if (unreliable_up < unreliable_total) client.send(unreliable_message(unreliable_up++), false);
        if (unreliable_down < unreliable_total) host.send(id, unreliable_message(unreliable_down++), false);
        // Sizes are taken before the step so that only new events are checked; each message must
        // pass through check() once, or it would count as a repeat.
        size_t h = host_events.size(), c = client_events.size();
        step();
        for (size_t i = h; i < host_events.size(); ++i) {
            ASSERT_NE(host_events[i].kind, Event::kDisconnected) << host_events[i].reason;
            if (host_events[i].kind == Event::kMessage) check(host_events[i].bytes, next_up, seen_up);
        }
        for (size_t i = c; i < client_events.size(); ++i) {
            ASSERT_NE(client_events[i].kind, Event::kDisconnected) << client_events[i].reason;
            if (client_events[i].kind == Event::kMessage) check(client_events[i].bytes, next_down, seen_down);
        }
        // A failed assertion inside the lambda only leaves the lambda, so the test has to stop
        // itself here.
        if (HasFatalFailure()) return;
        max_rtt_client = std::max(max_rtt_client, client.connection->rtt);
        max_rtt_host = std::max(max_rtt_host, *host.peer_rtt(id));
    }
    EXPECT_EQ(next_up, reliable_total);
    EXPECT_EQ(next_down, reliable_total);
    // Some unreliable ones are lost, most arrive.
    EXPECT_LT(seen_up.size(), unreliable_total);
    // With a fifth of the datagrams dropped, roughly 1200 of 1500 would be expected; half leaves
    // ample room for chance.
    EXPECT_GT(seen_up.size(), unreliable_total / 2);
    EXPECT_LT(seen_down.size(), unreliable_total);
    EXPECT_GT(seen_down.size(), unreliable_total / 2);
    // Steps are 0.01 s apart and the relay holds some datagrams a step or two.
    EXPECT_TRUE(client.connection->rtt_valid);
    // Both ends see only simulated time, so an answer takes at least one 0.01 s step, and half a
    // step is a safe lower bound.
    EXPECT_GT(client.connection->rtt, 0.005f);
    EXPECT_LT(max_rtt_client, 0.5f);
    EXPECT_GT(*host.peer_rtt(id), 0.005f);
    EXPECT_LT(max_rtt_host, 0.5f);
    EXPECT_GT(client.connection->resends, 0u);
    // These counters prove that the relay did disturb the link; without them a run with no loss at
    // all could pass the ordering checks.
    EXPECT_GT(relay->dropped, 0u);
    EXPECT_GT(relay->repeated, 0u);
    EXPECT_GT(relay->reordered, 0u);
    EXPECT_GT(client.connection->loss, 0.0f);
    EXPECT_LT(client.connection->loss, 0.6f);
}
