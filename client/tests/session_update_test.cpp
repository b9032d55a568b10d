// The per-frame update: status queries of listed servers and their answers
// (from this program's game server, and from a socket that answers as the
// test tells it), the order of the link's events, and the profile sync.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "client/session/session.h"
#include "client/tests/session_pack_rig.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "game/proto/status.h"
#include "server/server.h"

using namespace tln;
using namespace tln::test;

namespace {

ServerEntry entry_at(uint16_t port, uint64_t id, const std::string& name, bool saved)
{
    ServerEntry entry;
    entry.id = id;
    entry.name = name;
    entry.address = "127.0.0.1";
    entry.port = port;
    entry.saved = saved;
    return entry;
}

TEST(SessionStatus, ListedServersAreQueriedAndTheirAnswersFillTheList)
{
    engtest::TempFolder scratch{"session-status"};
    tlns::ServerOptions options;
    options.identity_required = false;
    options.loopback_only = true;
    options.port = 0;
    options.name = "Answering Server";
    options.slots = 40;
    options.accounts_dir = scratch.path + "/accounts";
    options.staff_file = scratch.path + "/staff.cfg";
    options.channels_file = scratch.path + "/channels.cfg";
    options.recordings_dir.clear();
    tlns::Server server;
    std::string error;
    ASSERT_TRUE(server.start(options, &error)) << error;
    const uint16_t port = server.host.socket.local_port;

    Session session;
    ServerEntry this_pc = entry_at(uint16_t(port + 1), 0, "This PC", false);
    this_pc.this_pc = true;
    session.servers = {entry_at(port, 31, "Listed", false), entry_at(port, 31, "Twin", false),
                       entry_at(port, 0, "typed", true), this_pc};
    double t = 10.0;
    session.query_servers(t);
    ASSERT_EQ(session.status_queries.size(), 3u); // this PC's server is not asked
    for (int i = 0; i < 200 && !session.status_queries.empty(); ++i) {
        eng::sleep_for(0.002);
        server.tick(t += 0.002);
        session.update(t);
    }
    ASSERT_TRUE(session.status_queries.empty());
    for (const ServerEntry& e : std::span(session.servers).first(3)) {
        EXPECT_TRUE(e.online) << e.name;
        EXPECT_GE(e.ping_ms, 0) << e.name;
        EXPECT_EQ(e.slots, 40) << e.name;
        EXPECT_EQ(e.build, 1u) << e.name;
        EXPECT_FALSE(e.locked) << e.name;
    }
    EXPECT_EQ(session.servers[0].name, "Listed");
    EXPECT_EQ(session.servers[1].name, "Twin");
    // Added by the player: his name stands, the server's is beside it.
    EXPECT_EQ(session.servers[2].name, "typed");
    EXPECT_EQ(session.servers[2].answered_name, "Answering Server");
    EXPECT_FALSE(session.servers[3].online);
    server.shut_down();
}

// A socket that plays a listed server and answers as the test says.
struct FakeServer {
    eng::net::UdpSocket socket;
    eng::net::Address client;
    uint64_t nonce = 0;

    FakeServer() { EXPECT_TRUE(socket.open(0, 0x7F000001u, false)); }
    uint16_t port() const { return socket.local_port; }

    bool take_query()
    {
        uint8_t buffer[512];
        for (int i = 0; i < 200; ++i) {
            const int size = socket.receive(client, buffer, sizeof buffer);
            if (size >= 0)
                return proto::read_status_query({buffer, size_t(size)}, nonce) && size == 256;
            eng::sleep_for(0.001);
        }
        return false;
    }
    proto::Bytes answer(uint16_t players = 3)
    {
        proto::StatusAnswer a;
        a.nonce = nonce;
        a.players = players;
        a.slots = 16;
        a.map = "port\x01";
        a.name = " Faked ";
        a.digest = "abc";
        return proto::encode_status_answer(a);
    }
    void send(const proto::Bytes& bytes) { socket.send_to(client, bytes.data(), bytes.size()); }
};

TEST(SessionStatus, ALongListIsAskedABoundedNumberPerUpdateEachEntryOnce)
{
    FakeServer fake; // hears the queries, answers none
    Session session;
    const size_t count = 3 * session.status_queries_per_update + 5;
    for (uint64_t id = 1; id <= count; ++id)
        session.servers.push_back(entry_at(fake.port(), id, "Listed", false));
    double t = 10.0;
    session.query_servers(t);
    EXPECT_EQ(session.status_queries.size(), session.status_queries_per_update);
    size_t before = session.status_queries.size();
    while (session.status_queries.size() < count) {
        session.update(t += 0.01);
        ASSERT_GT(session.status_queries.size(), before) << "an update sent nothing";
        ASSERT_LE(session.status_queries.size() - before, session.status_queries_per_update);
        before = session.status_queries.size();
    }
    session.update(t += 0.01);
    ASSERT_EQ(session.status_queries.size(), count);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(session.status_queries[i].server_id, i + 1);
    // A new list starts over from its first entry.
    session.query_servers(t += 0.01);
    ASSERT_EQ(session.status_queries.size(), session.status_queries_per_update);
    EXPECT_EQ(session.status_queries[0].server_id, 1u);
}

TEST(SessionStatus, AnAnswerFindsItsEntryAfterTheListChangedBetweenUpdates)
{
    FakeServer first, second;
    Session session;
    session.servers = {entry_at(first.port(), 1, "First", false),
                       entry_at(second.port(), 2, "Second", false),
                       entry_at(second.port(), 0, "typed", true)};
    double t = 10.0;
    session.query_servers(t);
    ASSERT_TRUE(first.take_query());
    first.send(first.answer(4));
    const double end = eng::now() + 10.0;
    while (!session.servers[0].online && eng::now() < end) {
        eng::sleep_for(0.002);
        session.update(t += 0.002);
    }
    ASSERT_TRUE(session.servers[0].online);
    // The player drops the first entry: the others move up one place.
    session.servers.erase(session.servers.begin());
    ASSERT_TRUE(second.take_query());
    const uint64_t by_id = second.nonce;
    ASSERT_TRUE(second.take_query()); // the typed entry's, left unanswered
    second.nonce = by_id;
    second.send(second.answer(9));
    while (session.servers[0].players != 9 && eng::now() < end) {
        eng::sleep_for(0.002);
        session.update(t += 0.002);
    }
    EXPECT_EQ(session.servers[0].name, "Second");
    EXPECT_EQ(session.servers[0].players, 9);
    EXPECT_TRUE(session.servers[0].online);
    EXPECT_FALSE(session.servers[1].online);
}

proto::Bytes cut(proto::Bytes bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

struct Answers : ::testing::Test {
    FakeServer fake;
    Session session;
    double t = 10.0;

    void SetUp() override
    {
        session.servers = {entry_at(fake.port(), 0, "mine", true)};
        session.query_server(session.servers[0], t);
        ASSERT_TRUE(fake.take_query());
    }
    // Lets the datagrams arrive, then updates.
    void settle(double dt = 0.01)
    {
        eng::sleep_for(0.01);
        session.update(t += dt);
    }
};

TEST_F(Answers, OnlyAWholeAnswerFromTheQueriedPortCounts)
{
    struct Case {
        const char* what;
        std::function<proto::Bytes(FakeServer&)> bytes;
    };
    const std::vector<Case> ignored = {
        {"25 bytes", [](FakeServer& f) { return cut(f.answer(), 25); }},
        {"257 bytes",
         [](FakeServer& f) {
             proto::Bytes b = f.answer();
             b.push_back(0);
             return b;
         }},
        {"26 bytes, short", [](FakeServer& f) { return cut(f.answer(), 26); }},
        {"another nonce",
         [](FakeServer& f) {
             proto::Bytes b = f.answer();
             b[4] ^= 1;
             return b;
         }},
        {"a map text over 32",
         [](FakeServer& f) {
             proto::Bytes b = f.answer();
             b[30] = 33;
             return b;
         }},
        {"another magic",
         [](FakeServer& f) {
             proto::Bytes b = f.answer();
             b[3] = 'Q';
             return b;
         }},
    };
    for (const Case& c : ignored) {
        fake.send(c.bytes(fake));
        settle();
        EXPECT_FALSE(session.servers[0].online) << c.what;
        EXPECT_EQ(session.status_queries.size(), 1u) << c.what;
    }
    // The right nonce from another port of the same address.
    FakeServer other;
    other.client = fake.client;
    other.nonce = fake.nonce;
    other.send(other.answer());
    settle();
    EXPECT_FALSE(session.servers[0].online);

    fake.send(fake.answer(7));
    settle();
    const ServerEntry& e = session.servers[0];
    EXPECT_TRUE(e.online);
    EXPECT_EQ(e.players, 7);
    EXPECT_EQ(e.slots, 16);
    EXPECT_EQ(e.current_map, "port");
    EXPECT_EQ(e.name, "mine"); // the player's name stands
    EXPECT_EQ(e.answered_name, "Faked");
    EXPECT_EQ(e.manifest, "abc");
    EXPECT_GE(e.ping_ms, 10);
    EXPECT_TRUE(session.status_queries.empty());
    // A second answer to the same query finds nothing pending.
    fake.send(fake.answer(9));
    settle();
    EXPECT_EQ(session.servers[0].players, 7);
}

TEST_F(Answers, AnUnansweredQueryIsForgottenAfterThreeSeconds)
{
    session.update(t + 2.9);
    EXPECT_EQ(session.status_queries.size(), 1u);
    session.update(t + 3.1);
    EXPECT_TRUE(session.status_queries.empty());
    fake.send(fake.answer());
    settle(3.2);
    EXPECT_FALSE(session.servers[0].online);
    EXPECT_EQ(session.servers[0].ping_ms, -1);
}

// A refresh asks again: an entry that answered before keeps its row while
// the new query may still be answered, and is shown as not answering once
// its time runs out unanswered; one that answers never reads otherwise.
TEST_F(Answers, AServerGoneStillIsNotAnsweringOnceItsRefreshRunsOut)
{
    fake.send(fake.answer(1));
    settle();
    ASSERT_TRUE(session.servers[0].online);
    ASSERT_EQ(session.servers[0].players, 1);

    // Refreshed, and answered: online at every update on the way.
    session.query_servers(t);
    ASSERT_TRUE(fake.take_query());
    const double asked = t;
    for (int i = 0; i < 5; ++i) {
        session.update(t += 0.2);
        EXPECT_TRUE(session.servers[0].online);
    }
    fake.send(fake.answer(2));
    settle();
    EXPECT_EQ(session.servers[0].players, 2);
    session.update(asked + 3.5);
    EXPECT_TRUE(session.servers[0].online);

    // Refreshed again, and the server has gone still.
    t = asked + 4.0;
    session.query_servers(t);
    ASSERT_TRUE(fake.take_query());
    session.update(t + 2.9);
    EXPECT_TRUE(session.servers[0].online); // still within its time
    session.update(t + 3.1);
    EXPECT_FALSE(session.servers[0].online);
    EXPECT_EQ(session.servers[0].ping_ms, -1);

    // An address that does not resolve (port 0) is not answering at once.
    session.servers.push_back(entry_at(0, 0, "nowhere", true));
    session.servers.back().online = true;
    session.query_servers(t += 4.0);
    EXPECT_FALSE(session.servers.back().online);
}

// An entry asked twice in a row that answers the later query is not marked
// as not answering when the earlier one runs out.
TEST_F(Answers, AnEarlierQueryRunningOutLeavesALaterAnswerStanding)
{
    session.update(t += 1.0);
    session.query_server(session.servers[0], t);
    ASSERT_TRUE(fake.take_query());
    fake.send(fake.answer(4));
    settle();
    ASSERT_TRUE(session.servers[0].online);
    session.update(t += 2.5); // the first query's time is out
    EXPECT_TRUE(session.servers[0].online);
    EXPECT_EQ(session.servers[0].players, 4);
}

TEST_F(Answers, AFloodOfDatagramsIsReadABoundedNumberAnUpdate)
{
    session.status_answers_per_update = 3;
    for (int i = 0; i < 5; ++i)
        fake.send(proto::Bytes{uint8_t(i)});
    fake.send(fake.answer(5));
    settle();
    EXPECT_FALSE(session.servers[0].online); // three of the junk read, the rest wait
    session.update(t += 0.01);
    EXPECT_TRUE(session.servers[0].online);
    EXPECT_EQ(session.servers[0].players, 5);
}

// [SECTION] The link's events

TEST(SessionUpdate, MessagesBeforeTheDisconnectAreHandledFirst)
{
    PackRig rig;
    rig.join("");
    rig.run();
    ASSERT_TRUE(rig.session.welcomed) << rig.session.failure_text;
    // One datagram of messages, then the server closes: the poll gives the
    // messages first and the disconnect at its end.
    rig.server.host.send(rig.server.peer, proto::encode_notice({1, "Last words."}), true);
    rig.server.host.send(rig.server.peer, proto::encode_match_begin(3), true);
    rig.server.host.flush(rig.now);
    rig.server.host.drop_peer(rig.server.peer, "server closing");
    eng::sleep_for(0.01);
    rig.session.update(rig.now += 0.01);
    EXPECT_EQ(rig.session.state, Session::none);
    EXPECT_TRUE(rig.session.link_lost);
    EXPECT_EQ(rig.session.link_lost_reason, "server closing");
    ASSERT_EQ(rig.session.notices.size(), 1u);
    EXPECT_EQ(rig.session.notices[0].text, "Last words.");
    // Leaving emptied the match queue the second message went to.
    EXPECT_TRUE(rig.session.match_queue.empty());
}

TEST(SessionUpdate, RefreshAsksForTheNewProfileEvery1250MillisecondsUntilItArrives)
{
    PackRig rig;
    rig.join("");
    rig.run();
    ASSERT_TRUE(rig.session.welcomed) << rig.session.failure_text;
    auto refreshes = [&] {
        return std::count_if(rig.server.received.begin(), rig.server.received.end(),
                             [](const proto::Bytes& m) { return m == proto::encode_refresh(5); });
    };
    rig.session.service_rev = 5;
    rig.session.profile.revision = 3;
    for (int i = 0; i < 50; ++i) // no Profile yet: nothing asked
        rig.step();
    EXPECT_EQ(refreshes(), 0);
    rig.session.profile_loaded = true;
    for (int i = 0; i < 100; ++i) // one second
        rig.step();
    EXPECT_EQ(refreshes(), 1);
    for (int i = 0; i < 40; ++i)
        rig.step();
    EXPECT_EQ(refreshes(), 2);
    rig.session.profile.revision = 5;
    for (int i = 0; i < 300; ++i)
        rig.step();
    EXPECT_EQ(refreshes(), 2);
}

TEST(SessionUpdate, WithoutALinkTheUpdateStillReadsAnswersAndServiceReplies)
{
    Session session;
    session.state = Session::failed;
    bool replied = false;
    session.quas.get("/v1/status", [&](const QuReply&) { replied = true; }, 1.0);
    EXPECT_TRUE(replied); // no address: answered at once, inside the call
    FakeServer fake;
    session.servers = {entry_at(fake.port(), 0, "x", true)};
    session.query_servers(1.0);
    ASSERT_TRUE(fake.take_query());
    fake.send(fake.answer());
    eng::sleep_for(0.01);
    session.update(1.05);
    EXPECT_TRUE(session.servers[0].online);
    EXPECT_EQ(session.state, Session::failed);
}

} // namespace
