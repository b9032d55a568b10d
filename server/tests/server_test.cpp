/*
 * Tests a server's life from start to shutdown: its thread, the reasons it refuses to start, its
 * start line, its timed work and its last report to the central service. A server is driven in one
 * of two ways. With run it ticks on its own thread in real time until stop or its destructor, so
 * tests wait with deadlines. With start it only opens its port, and the test calls tick with a
 * clock of its own and ends with shut_down. Clients connect over loopback to the port read back
 * from the server's socket, and the server's members are read directly to check the outcome.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "eng/net/client.h"
#include "eng/net/socket.h"
#include "game/proto/framing.h"
#include "game/proto/join.h"
#include "server/server.h"
#include "server/tests/log_lines.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_options.h"
#include "tests/quas_standin/standin.h"

namespace tlns {
namespace {

using test::TempFolder;

// Held as one number with the first part of the address, 127 (0x7F), in the highest byte.
constexpr uint32_t loopback = 0x7F000001;

// Polls the client against the real clock until an event of that kind comes
// or the time is up.
bool wait_for(eng::net::Client& client, uint32_t kind, double seconds,
              eng::net::Event* out = nullptr)
{
    // False means the time ran out. Other events in the same batch as the wanted one are dropped,
    // before and after it, so a caller that needs several kinds must not count on finding the
    // earlier ones later.
    const double end = eng::now() + seconds;
    std::vector<eng::net::Event> events;
    while (eng::now() < end) {
        events.clear();
        client.poll(events, eng::now());
        // Polling only takes in what has arrived; without the flush the client's own datagrams
        // would not go out and a connection could not come about.
        client.flush(eng::now());
        for (eng::net::Event& e : events)
            if (e.kind == kind) {
                // Moving out of the vector is fine because the function returns at once and never
                // looks at the batch again.
                if (out) *out = std::move(e);
                return true;
            }
        eng::sleep_for(0.002);
    }
    return false;
}

TEST(ServerThread, RunStartsTheThreadThatServesAndStopJoinsIt)
{
    TempFolder dir;
    test::LogLines log;
    Server server;
    std::string error;
    // Once run returns true the socket is open, so the port can be read at once.
    ASSERT_TRUE(server.run(test::test_server_options(dir), &error)) << error;
    EXPECT_TRUE(server.running);
    const uint16_t port = server.host.socket.local_port;
    EXPECT_NE(port, 0);
    EXPECT_TRUE(log.has(1, "Server \"Tessaline\" (id 0) on UDP " + std::to_string(port) +
                               ": 13 channels, 0 packs (listed)"));

    eng::net::Client client;
    ASSERT_TRUE(client.connect({loopback, port}, tln::proto::protocol_version, eng::now()));
    EXPECT_TRUE(wait_for(client, eng::net::Event::kConnected, 5.0));

    // stop joins the thread before it returns. Only after that may the test read `peers` without a
    // lock.
    server.stop();
    EXPECT_FALSE(server.running);
    EXPECT_FALSE(server.thread.joinable());
    EXPECT_FALSE(server.host.running);
    EXPECT_TRUE(server.peers.empty());
    eng::net::Event gone;
    // The server is already gone here. Its goodbye was sent before the socket closed and waits at
    // the client until the client polls.
    ASSERT_TRUE(wait_for(client, eng::net::Event::kDisconnected, 5.0, &gone));
    EXPECT_EQ(gone.reason, "server shutting down");
    server.stop(); // a second stop does nothing
}

TEST(ServerThread, RunTwiceStartsNoSecondThread)
{
    TempFolder dir;
    Server server;
    ASSERT_TRUE(server.run(test::test_server_options(dir)));
    const std::thread::id first = server.thread.get_id();
    const uint16_t port = server.host.socket.local_port;
    // The second run differs from the first only in an option that start refuses. Getting true
    // back shows that a running server ignores the new options and leaves thread and port alone.
    ServerOptions other = test::test_server_options(dir);
    other.identity_required = true; // would fail if start ran again
    EXPECT_TRUE(server.run(other));
    EXPECT_EQ(server.thread.get_id(), first);
    EXPECT_EQ(server.host.socket.local_port, port);
    server.stop();
}

TEST(ServerThread, DestroyingARunningServerStopsShutsDownAndSaves)
{
    TempFolder dir;
    // Declared outside the block so that the client outlives the server and can still receive the
    // reason for the close.
    eng::net::Client client;
    {
        auto server = std::make_unique<Server>();
        // Filled before the thread exists, so no lock is needed.
        auto record = std::make_unique<Account>();
        record->id = 321;
        record->code_name = "Saved";
        record->muted_until = 77;
        server->accounts.records[321] = std::move(record);
        // Marks the record as having something to save; the destructor's save is what the test
        // looks for at the end.
        server->accounts.mark_changed(321);
        ASSERT_TRUE(server->run(test::test_server_options(dir)));
        const uint16_t port = server->host.socket.local_port;
        ASSERT_TRUE(client.connect({loopback, port}, tln::proto::protocol_version, eng::now()));
        ASSERT_TRUE(wait_for(client, eng::net::Event::kConnected, 5.0));
    }
    eng::net::Event gone;
    ASSERT_TRUE(wait_for(client, eng::net::Event::kDisconnected, 5.0, &gone));
    EXPECT_EQ(gone.reason, "server shutting down");
    // The server has been destroyed by now, so the file must already be on disk, not merely queued
    // for writing.
    auto text = eng::fs::read_text(dir / "accounts/321.cfg");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("muted_until = 77"), std::string::npos);
}

TEST(ServerThread, StopOnAServerThatNeverRanDoesNothing)
{
    TempFolder dir;
    Server server;
    // With a folder set and a changed record waiting, any save would create the folder. That it
    // does not exist afterwards shows that stop did not save.
    server.accounts.folder = dir / "accounts";
    server.accounts.records[5] = std::make_unique<Account>();
    server.accounts.mark_changed(5);
    server.stop();
    EXPECT_FALSE(server.host.running);
    EXPECT_FALSE(std::filesystem::exists(dir / "accounts"));
}

// Drives the tick by hand, with a clock that runs far faster than time.
TEST(ServerThread, SilentPeerIsKickedWithItsRefusalOnceJoiningTakesOver300Seconds)
{
    TempFolder dir;
    Server server;
    // start, not run: no thread ticks the server, so the loop below may use its own clock and
    // change peers and options without a lock.
    ASSERT_TRUE(server.start(test::test_server_options(dir)));
    const uint16_t port = server.host.socket.local_port;

    eng::net::Client silent, downloading;
    // The loop covers 320 s in steps of 0.05 s, about 6400 ticks. With 0.2 ms of sleep in each,
    // that takes little more than a second of real time at best.
    double t = 1000.0;
    ASSERT_TRUE(silent.connect({loopback, port}, tln::proto::protocol_version, t));
    ASSERT_TRUE(downloading.connect({loopback, port}, tln::proto::protocol_version, t));

    std::string refused;
    double refused_at = -1;
    double connected_at = -1;
    bool silent_closed = false, downloader_closed = false;
    std::vector<eng::net::Event> events;
    for (; t < 1000.0 + 320.0; t += 0.05) {
        server.tick(t);
        // Both peers must be known before the download is set up. The check on connected_at makes
        // this happen once.
        if (connected_at < 0 && server.peers.size() == 2) {
            connected_at = t;
            // The second peer's download waits in the queue all along: no
            // one is served at once.
            server.options.downloads_per_tick = 0;
            // Which client got which id is not known here, so the downloader is found by the port
            // its datagrams come from.
            for (auto& [id, peer] : server.peers)
                if (server.host.peer_address(id).port == downloading.socket.local_port)
                    peer.pack_download = PackDownload{"pack", 0, t, t};
        }
        events.clear();
        silent.poll(events, t);
        silent.flush(t);
        for (const eng::net::Event& e : events) {
            // The refusal is an ordinary message and the close a separate event. The message has
            // to arrive first, or the player would lose the text, so its time is noted and checked
            // when the close comes.
            if (e.kind == eng::net::Event::kMessage && tln::proto::decode_refused(e.bytes, refused))
                refused_at = t;
            if (e.kind == eng::net::Event::kDisconnected) {
                silent_closed = true;
                EXPECT_GE(refused_at, 0) << "the link closed before Refused came";
                EXPECT_EQ(e.reason, joining_too_long);
            }
        }
        events.clear();
        downloading.poll(events, t);
        downloading.flush(t);
        for (const eng::net::Event& e : events)
            if (e.kind == eng::net::Event::kDisconnected) downloader_closed = true;
        eng::sleep_for(0.0002); // lets the datagrams cross
    }
    // Asserted first because the limits below are counted from connected_at, which would still be
    // -1.
    ASSERT_GE(connected_at, 0);
    EXPECT_TRUE(silent_closed);
    EXPECT_EQ(refused, "Joining took too long.");
    // connected_at is the tick at which both peers were there; the silent one may have come a few
    // ticks earlier, hence 0.2 s (four ticks) of room below the 300 s. Above, the kick and its
    // delivery have one second.
    EXPECT_GT(refused_at, connected_at + 300.0 - 0.2);
    EXPECT_LT(refused_at, connected_at + 301.0);
    // The downloader has been joining just as long but is waiting for a pack, and that must not
    // count as taking too long. Its peer is the one left.
    EXPECT_FALSE(downloader_closed);
    EXPECT_EQ(server.peers.size(), 1u);
    ASSERT_EQ(downloading.state, eng::net::Client::connected);
    server.shut_down();
}

TEST(ServerThread, TheTickEmptiesTheMainThreadQueuesOfPeersWithoutAMatch)
{
    TempFolder dir;
    Server server;
    ASSERT_TRUE(server.run(test::test_server_options(dir)));
    // No peer 7 exists. The tick must take such entries out all the same, or they would stay in
    // the queues for good.
    server.queue_bots_in_front(7, 500.0f);
    server.queue_bot_mode(7, 2);
    const double end = eng::now() + 5.0;
    bool empty = false;
    while (!empty && eng::now() < end) {
        eng::sleep_for(0.01);
        // The server's thread uses both queues, so they are read under the lock. The sleep comes
        // before it, so the lock is held only for the two reads and does not hold up the tick.
        std::lock_guard<std::mutex> lock(server.queue_mutex);
        empty = server.bots_in_front_queue.empty() && server.bot_mode_queue.empty();
    }
    EXPECT_TRUE(empty);
    server.stop();
}

TEST(ServerStart, FailuresGiveTheirTextAndLeaveTheHostStopped)
{
    TempFolder dir;
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture anything; the folder is handed
        // to them as an argument instead.
        void (*change)(ServerOptions&, const TempFolder&);
        // With `prefix` set only the beginning has to match, for texts whose rest is left open
        // here.
        std::string text;
        bool prefix;
    } cases[] = {
        {"no identity", [](ServerOptions& o, const TempFolder&) { o.identity_required = true; },
         "This server has no identity: run it once with --register <code> (the code is on "
         "Quillon's web "
         "control panel) to make its key and get its id.",
         false},
        {"identity with an id but no key",
         [](ServerOptions& o, const TempFolder&) {
             // An id alone is not an identity: without a key the server gives the same refusal as
             // with neither.
             o.identity_required = true;
             o.server_id = 9;
         },
         "This server has no identity: run it once with --register <code>", true},
        {"central address",
         [](ServerOptions& o, const TempFolder&) { o.base_url = "http://example.com/"; },
         "Quillon's address in server.cfg is not usable: ", true},
        {"bind address of another machine",
         [](ServerOptions& o, const TempFolder&) { o.bind_address = "203.0.113.7"; },
         "bind_address 203.0.113.7 is not an address of this machine.", false},
        {"bind address that does not resolve",
         [](ServerOptions& o, const TempFolder&) { o.bind_address = "no-such-host.invalid"; },
         "bind_address no-such-host.invalid is not an address of this machine.", false},
        {"required data folder missing",
         [](ServerOptions& o, const TempFolder& d) {
             o.data_dir = d / "nodata";
             o.data_required = true;
         },
         dir / "nodata" +
             " is not a Corvane data folder: copy Corvane's data folder into this server's folder, "
             "or name it as client_data in server.cfg.",
         false},
    };
    for (const Case& c : cases) {
        test::LogLines log;
        Server server;
        // Each case changes a fresh copy of the working test options, so exactly one thing is
        // wrong at a time.
        ServerOptions o = test::test_server_options(dir);
        c.change(o, dir);
        std::string error;
        EXPECT_FALSE(server.start(o, &error)) << c.what;
        if (c.prefix)
            EXPECT_TRUE(error.starts_with(c.text)) << c.what << ": " << error;
        else
            EXPECT_EQ(error, c.text) << c.what;
        EXPECT_FALSE(server.host.running) << c.what;
        // The text handed to the caller is also logged, at level 3 with "Server: " before it.
        EXPECT_TRUE(log.has(3, "Server: " + error)) << c.what;
        // The same server is tried again through run. It must fail the same way, accept a null
        // error pointer and start no thread.
        EXPECT_FALSE(server.run(o, nullptr)) << c.what; // no error text wanted
        EXPECT_FALSE(server.running) << c.what;
    }
}

TEST(ServerStart, PortInUseNamesThePort)
{
    TempFolder dir;
    Server first;
    ASSERT_TRUE(first.start(test::test_server_options(dir)));
    ServerOptions o = test::test_server_options(dir);
    // The port the first server really got, so the second is sure to collide with it.
    o.port = first.host.socket.local_port;
    Server second;
    std::string error;
    EXPECT_FALSE(second.start(o, &error));
    EXPECT_EQ(error,
              "Cannot open UDP port " + std::to_string(o.port) + " (another server running?)");
    EXPECT_FALSE(second.host.running);

    // The default port, when this machine leaves it free for the test to take.
    eng::net::UdpSocket taken;
    // If something else on this machine holds the port, open fails and this part is skipped
    // instead of failing the test. Otherwise `taken` holds the port until the end of the block,
    // and the third server must be refused.
    if (taken.open(27240, loopback, false)) {
        ServerOptions d = test::test_server_options(dir);
        d.port = ServerOptions{}.port;
        Server third;
        EXPECT_FALSE(third.start(d, &error));
        EXPECT_EQ(error, "Cannot open UDP port 27240 (another server running?)");
    }
    first.shut_down();
}

TEST(ServerStart, BindAddressOfThisMachineIsUsed)
{
    TempFolder dir;
    ServerOptions o = test::test_server_options(dir);
    // The counterpart of the refused addresses above: one that this machine does have passes the
    // same check.
    o.bind_address = "127.0.0.1";
    Server server;
    std::string error;
    ASSERT_TRUE(server.start(o, &error)) << error;
    EXPECT_NE(server.host.socket.local_port, 0);
    server.shut_down();
}

TEST(ServerStart, DataFolder)
{
    TempFolder dir;
    ASSERT_TRUE(cvtest::write_corvane_fixture(dir / "corvane"));
    struct Case {
        const char* what;
        std::string folder;
        bool required;
        bool starts;
        bool maps;
    } cases[] = {
        {"none", "", false, true, false},
        {"missing, not required", dir / "nodata", false, true, false},
        {"a Corvane folder, required", dir / "corvane", true, true, true},
        {"a Corvane folder, not required", dir / "corvane", false, true, true},
        {"missing, required", dir / "nodata", true, false, false},
    };
    for (const Case& c : cases) {
        Server server;
        ServerOptions o = test::test_server_options(dir);
        o.data_dir = c.folder;
        o.data_required = c.required;
        EXPECT_EQ(server.start(o), c.starts) << c.what;
        EXPECT_EQ(server.maps.has_folder(), c.maps) << c.what;
        // Only a server that started has something to shut down.
        if (c.starts) server.shut_down();
    }
}

TEST(ServerStart, StartLineNamesThisPcAndPrivateServers)
{
    TempFolder dir;
    struct Case {
        bool this_pc, listed;
        const char* mode;
    } cases[] = {{true, true, "(This PC: no progress)"},
                 {false, true, "(listed)"},
                 {false, false, "(private)"}};
    for (const Case& c : cases) {
        test::LogLines log;
        Server server;
        ServerOptions o = test::test_server_options(dir);
        o.this_pc = c.this_pc;
        o.listed = c.listed;
        o.name = "Den";
        ASSERT_TRUE(server.start(o));
        EXPECT_TRUE(log.has(1, "Server \"Den\" (id 0) on UDP ")) << c.mode;
        EXPECT_TRUE(log.has(1, c.mode)) << c.mode;
        server.shut_down();
    }
}

TEST(ServerTick, PeriodicSaveAfterTwentySecondsAndNoCentralWorkWithoutIdentity)
{
    TempFolder dir;
    Server server;
    ASSERT_TRUE(server.start(test::test_server_options(dir)));
    auto record = std::make_unique<Account>();
    record->id = 8;
    record->code_name = "Eight";
    server.accounts.records[8] = std::move(record);
    server.accounts.mark_changed(8);
    server.tick(20.0); // not more than 20 s yet
    // Saves go through the disk worker, so the test waits for it before looking. Without this, a
    // missing file might only mean that it was not written yet.
    server.disk.finish();
    EXPECT_FALSE(std::filesystem::exists(dir / "accounts/8.cfg"));
    // 20.5 is the first tick more than 20 s after the last save. The save takes the tick's own
    // time as its new mark, so the next one is due after 40.5.
    server.tick(20.5);
    server.disk.finish();
    EXPECT_TRUE(std::filesystem::exists(dir / "accounts/8.cfg"));
    EXPECT_EQ(server.last_save_at, 20.5);
    EXPECT_FALSE(server.central.started());
    // The server has no identity, so the tick sends no heartbeat; otherwise this would hold the
    // time of a tick.
    EXPECT_EQ(server.last_heartbeat_at, -1000);
    server.shut_down();
}

class ServerCentralThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the service has to run before it can give its address, and the key
        // has to exist before it is registered for the server's id.
        ASSERT_TRUE(standin.start());
        key = tln::KeyPair::generate();
        options = test::test_server_options(dir);
        options.identity_required = true;
        options.base_url = standin.base();
        options.server_id = standin.register_server(key);
        options.key = key;
    }
    // These keys are kept outside the fixture, so they would otherwise carry over into the next
    // test, which has a service of its own.
    void TearDown() override { tln::forget_ticket_keys(); }

    void add_peers(Server& server, Account& account)
    {
        // Peers are put in by hand, without any connection. The account is only pointed to, so it
        // must live until shut_down has emptied `peers`.
        server.peers[1].link_id = 1;
        server.peers[1].account = &account;
        server.peers[2].link_id = 2; // still joining: no account
    }

    TempFolder dir;
    tlntest::QuasStandin standin;
    tln::KeyPair key;
    ServerOptions options;
};

TEST_F(ServerCentralThread, StartAsksALocalServiceForItsStatusAndShutDownReportsTheDeparted)
{
    Server server;
    std::string error;
    ASSERT_TRUE(server.start(options, &error)) << error;
    EXPECT_TRUE(server.central.started());
    // Counted as soon as start returns: the question has been asked by then, and only once.
    EXPECT_EQ(standin.count("/v1/status"), 1u);
    Account a;
    a.id = 55;
    add_peers(server, a);
    server.shut_down();
    std::vector<tlntest::StandinRequest> posts;
    for (const tlntest::StandinRequest& r : standin.requests())
        if (r.target == "/v1/server/presence") posts.push_back(r);
    // One report covers everyone who leaves. The peer still joining has no account and is not in
    // it.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].json().dump(), R"({"players":[{"account":55,"gone":true}]})");
    EXPECT_TRUE(server.peers.empty());
}

TEST_F(ServerCentralThread, ShutDownWaitsAtMostThreeSecondsForASilentService)
{
    Server server;
    ASSERT_TRUE(server.start(options));
    tlntest::StandinFault silent;
    // The service still runs but leaves the presence report unanswered, so shut_down cannot end
    // early on an answer or a refused connection.
    silent.silent = true;
    standin.set_fault("/v1/server/presence", silent);
    Account a;
    a.id = 56;
    add_peers(server, a);
    const double began = eng::now();
    server.shut_down();
    const double took = eng::now() - began;
    // At least 2.5 s shows that the server did give the report its time; the 6 s above leave room
    // for a slow machine while still catching a wait without a limit.
    EXPECT_GE(took, 2.5);
    EXPECT_LT(took, 6.0);
    standin.stop();
}

TEST(ServerObject, SmallOperations)
{
    Server server;
    // Match ids count up from 1.
    EXPECT_EQ(server.next_match_id(), 1u);
    EXPECT_EQ(server.next_match_id(), 2u);
    EXPECT_NEAR(double(Server::now()), double(std::time(nullptr)), 2.0);
    Account a;
    server.peers[3].link_id = 3;
    server.peers[4].link_id = 4;
    server.peers[4].account = &a;
    EXPECT_EQ(server.find_peer(3)->link_id, 3u);
    EXPECT_EQ(server.find_peer(9), nullptr);
    EXPECT_EQ(server.find_peer_of_account(&a), server.find_peer(4));
    // Peer 3 has no account, so a plain comparison of pointers would find it when asked for null.
    // The search must give null instead.
    EXPECT_EQ(server.find_peer_of_account(nullptr), nullptr);
    server.rooms[2] = std::make_unique<Room>();
    EXPECT_NE(server.find_room(2), nullptr);
    EXPECT_EQ(server.find_room(3), nullptr);
    const Peer fresh;
    EXPECT_EQ(fresh.last_moderation_at, -1000);
    EXPECT_TRUE(fresh.global_chat_on && fresh.invites_on);
    // The default port is the one the port-in-use test above takes for itself; both numbers have
    // to change together.
    EXPECT_EQ(server.options.port, 27240);
    EXPECT_EQ(server.options.slots, 512u);
}

} // namespace
} // namespace tlns
