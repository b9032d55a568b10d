// Whole joins with packs over real sockets: this program's game server
// started on a packs folder, the stand-in central service signing the
// tickets, and client sessions that download into caches in a scratch
// folder, mount and are welcomed. Five at once: four served, the fifth told
// its place, however long it waits; then a second join finds everything
// cached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "client/app.h"
#include "client/session/session.h"
#include "client/world/world.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/pack_file.h"
#include "game/proto/join.h"
#include "game/service/tickets.h"
#include "game/tests/pack_fixture.h"
#include "server/lobby/room.h"
#include "server/match/match.h"
#include "server/server.h"
#include "tests/quas_standin/standin.h"

using namespace tln;

namespace {

// A picture pack: a valid header and enough bytes for several chunks.
std::vector<uint8_t> picture_pack(const std::string& id, size_t size)
{
    // The header comes first and resize only appends filler, so a size shorter than the header
    // would cut into it; the callers pass 600000 and 1500000. The id is part of the path inside
    // the pack, so two packs never hold the same file name.
    std::string picture = pack::test::dds_header(64, 64);
    picture.resize(size, '\x5a');
    return pack::test::make_pack(id, {{pack::Library::menu, "x/" + id + "/art.dds", picture}});
}

// One joining client and what the tests saw of his join. It lives on the heap because the mount
// callback keeps a plain pointer to it, which must stay valid while the owning pointer moves into
// a vector.
struct Player {
    Session session;
    // Gets one entry for each mount that named pack files: the bytes the download had found
    // missing from the cache. A size of 1 therefore shows that the packs were mounted exactly
    // once, and a value of 0 that nothing had to be fetched.
    std::vector<uint64_t> missing_at_mount;
    // Highest place in the server's queue seen by run(); 0 means he was never seen waiting.
    uint16_t most_queue_place = 0;
};

struct RealJoin : ::testing::Test {
    engtest::TempFolder scratch{"session-join"};
    tlntest::QuasStandin standin;
    tlns::ServerOptions options;
    tlns::Server server;
    // The clock handed to the server and the sessions. It moves only where a test or a helper adds
    // to it, while the loops bound themselves with eng::now(), because sockets and ticket replies
    // take real time.
    double t = 1000.0;

    void SetUp() override
    {
        ASSERT_TRUE(standin.start());
        const KeyPair key = KeyPair::generate();
        options.identity_required = true;
        options.base_url = standin.base();
        options.server_id = standin.register_server(key);
        options.key = key;
        options.loopback_only = true;
        // Port 0 lets the system pick a free port; address() reads back the one that was bound.
        options.port = 0;
        options.accounts_dir = scratch.path + "/accounts";
        options.staff_file = scratch.path + "/staff.cfg";
        options.channels_file = scratch.path + "/channels.cfg";
        options.recordings_dir.clear();
        options.packs_dir = scratch.path + "/packs";
        std::filesystem::create_directories(options.packs_dir);
        // Two packs of 600000 picture bytes each, so an empty cache lacks a little over 1200000
        // bytes. They have to be on disk before the server starts.
        for (const char* id : {"art_one", "art_two"}) {
            const std::vector<uint8_t> image = picture_pack(id, 600000);
            ASSERT_TRUE(eng::fs::write_file_atomic(options.packs_dir + "/" + id + ".tlnpack",
                                                   image.data(), image.size()));
        }
        std::string error;
        ASSERT_TRUE(server.start(options, &error)) << error;
        // Catches a server that started but took no packs from the folder, before a join test
        // fails for a less obvious reason.
        ASSERT_FALSE(server.packs.digest.empty());
    }
    void TearDown() override
    {
        server.shut_down();
        forget_ticket_keys();
    }

    // Read from the socket on every call, since with port 0 a restart may bind another port. Ask
    // for it after restart(), not before.
    std::string address() const
    {
        return "127.0.0.1:" + std::to_string(server.host.socket.local_port);
    }

    // Changes are made to the fixture's own options and stay for later restarts in the same test,
    // so a caller that loops has to set its field anew each time. A failed start ends only this
    // helper, not the test that called it.
    void restart(const std::function<void(tlns::ServerOptions&)>& change)
    {
        server.shut_down();
        change(options);
        std::string error;
        ASSERT_TRUE(server.start(options, &error)) << error;
    }

    // The mount callback is installed before connect, so it is in place whenever the join reaches
    // the mount. It always reports success and mounts nothing; it only notes what the download
    // lacked.
    std::unique_ptr<Player> player(uint64_t account, const std::string& cache,
                                   const std::string& password = "")
    {
        auto p = std::make_unique<Player>();
        Player* raw = p.get();
        p->session.mount_packs = [raw](const std::vector<std::string>& files,
                                       const eng::json::Value&, const std::string&, std::string*) {
            // Without packs there may be no download to read, so a mount with an empty file list
            // is accepted without a record.
            if (!files.empty())
                raw->missing_at_mount.push_back(raw->session.download->missing_bytes);
            return true;
        };
        connect(p->session, account, cache, password);
        return p;
    }

    // Signed in with a token the stand-in knows: connect says Hello, the
    // server's identity is checked and the stand-in's ticket asked.
    void connect(Session& session, uint64_t account, const std::string& cache,
                 const std::string& password = "")
    {
        session.cache_folder = cache;
        const tlntest::StandinAccount soldier{
            account, "Player" + std::to_string(account), 0, 0, 0, 1, 0};
        const std::string token = "token-" + std::to_string(account);
        standin.add_account(token, soldier);
        session.set_service(standin.base(), "");
        session.quas.token = token;
        session.signed_in = true;
        EXPECT_TRUE(session.connect(address(), options.server_id, password, t));
    }

    // Steps the server and every player with the clock standing until each
    // has sent his Join: the stand-in's ticket replies come in real time, so
    // on a loaded machine the first joiners could otherwise finish their
    // downloads before the last one asks.
    bool hold_until_joins_sent(std::vector<std::unique_ptr<Player>>& players, double seconds)
    {
        // The real clock bounds the wait because t does not move here: no download deadline or
        // upload allowance measured on t can run while the tickets are still on their way.
        const double end = eng::now() + seconds;
        while (eng::now() < end) {
            server.tick(t);
            eng::sleep_for(0.0002);
            bool all_sent = true;
            for (auto& p : players) {
                p->session.update(t);
                p->session.flush(t);
                // The phases are compared by order, so a session already past sending its Join
                // counts as well.
                all_sent = all_sent && p->session.join_phase >= Session::phase_join_sent;
            }
            if (all_sent) return true;
        }
        return false;
    }

    // Steps the server and one joined session until the condition holds or
    // `seconds` of the real clock passed.
    bool steps(Session& session, const std::function<bool()>& done, double seconds)
    {
        // The condition is tested before the first step, so one that already holds costs no time.
        // Each pass adds 0.01 s to t but sleeps only 0.0002 s, so t can run up to about fifty
        // times faster than the real clock.
        const double end = eng::now() + seconds;
        while (!done() && eng::now() < end) {
            // Flushing first sends the request the test has just made, the server then handles it,
            // and the update at the end takes in whatever answer has arrived.
            session.flush(t);
            eng::sleep_for(0.0002);
            server.tick(t += 0.01);
            session.update(t);
        }
        // The condition is evaluated once more here, so one with side effects must give the same
        // answer when it is repeated.
        return done();
    }

    // From a joined session: into the first open channel, a room of mode 1
    // made and started, the load reported done; `match` is the server's.
    void start_match(Session& session, const std::string& room_name, std::shared_ptr<tlns::Match>& match)
    {
        auto until = [&](const std::function<bool()>& done) { return steps(session, done, 20.0); };
        // Failure ends the wait too, so a refused join is reported at once with its text instead
        // of after 20 seconds.
        ASSERT_TRUE(until([&] { return session.welcomed || session.state == Session::failed; }));
        ASSERT_EQ(session.state, Session::joined) << session.failure_text;
        ASSERT_TRUE(until([&] { return session.channels_changed; }));
        const auto open = std::find_if(session.channels.begin(), session.channels.end(),
                                       [](const proto::ChannelInfo& c) { return c.may_enter; });
        ASSERT_NE(open, session.channels.end());
        // The iterator points into the session's own list, which a later update may replace, so it
        // is used before the next step.
        EXPECT_TRUE(session.enter_channel(open->id));
        ASSERT_TRUE(until([&] { return session.channel_joined; }));
        proto::RoomSettings settings;
        settings.name = room_name;
        settings.mode = 1;
        EXPECT_TRUE(session.create_room(settings));
        ASSERT_TRUE(until([&] { return session.room_changed && session.room; }));
        const uint16_t number = session.room->room;
        EXPECT_TRUE(session.set_ready(1));
        EXPECT_TRUE(session.start_game());
        ASSERT_TRUE(until([&] { return session.match_load.has_value(); }));
        EXPECT_TRUE(session.send_load_done());
        // The room number the client was told is the key of the server's own table, which leads
        // from the client's room to the server's match.
        const auto found = server.rooms.find(number);
        ASSERT_NE(found, server.rooms.end());
        // A shared copy keeps the match alive for the test, which goes on to take plain player
        // pointers from it.
        match = found->second->match;
        ASSERT_TRUE(match);
    }

    // Steps the server and every player until all are welcomed or failed.
    bool run(std::vector<std::unique_ptr<Player>>& players, double seconds)
    {
        const double end = eng::now() + seconds;
        while (eng::now() < end) {
            server.tick(t);
            eng::sleep_for(0.0002);
            bool done = true;
            for (auto& p : players) {
                p->session.update(t);
                p->session.flush(t);
                // The place is sampled on every pass because it is gone once the download is
                // served; a look after the join would miss it.
                if (p->session.download)
                    p->most_queue_place =
                        std::max(p->most_queue_place, p->session.download->queue_place);
                // A failed session counts as finished, so a true result does not mean that anyone
                // was welcomed. Callers check that themselves.
                done = done && (p->session.welcomed || p->session.state == Session::failed);
            }
            t += 0.01;
            if (done) return true;
        }
        return false;
    }
};

TEST_F(RealJoin, FiveDownloadAtOnceThenASecondJoinFindsAllCached)
{
    std::vector<std::unique_ptr<Player>> players;
    for (uint64_t i = 0; i < 5; ++i)
        players.push_back(player(2001 + i, scratch.path + "/cache" + std::to_string(i)));
    // All five must have asked before t moves, or an early one could be finished when the last
    // asks and nobody would queue.
    ASSERT_TRUE(hold_until_joins_sent(players, 30.0));
    ASSERT_TRUE(run(players, 60.0));
    int queued = 0;
    for (auto& p : players) {
        ASSERT_TRUE(p->session.welcomed) << p->session.failure_text;
        EXPECT_EQ(p->session.state, Session::joined);
        ASSERT_EQ(p->missing_at_mount.size(), 1u);
        // Strictly more than the 2 x 600000 picture bytes, because each pack also carries its
        // headers. Every player starts with an empty cache and so lacks both packs whole.
        EXPECT_GT(p->missing_at_mount[0], 1200000u);
        // Counts the entries of the cache folder: exactly the two packs, with no partial or
        // temporary file left beside them.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(p->session.cache_folder),
                                std::filesystem::directory_iterator()),
                  2);
        if (p->most_queue_place == 1) ++queued;
        // Five players less the four served leave one waiting, so no place beyond 1 may ever be
        // told.
        EXPECT_LE(p->most_queue_place, 1u);
    }
    // Four are served at once; the last to ask waits at place 1.
    EXPECT_GE(queued, 1);

    std::vector<std::unique_ptr<Player>> again;
    // Same account and same cache folder as the first player. The server is not stepped between
    // this connect and the clear below, so the first five sessions are gone before it handles the
    // new join.
    again.push_back(player(2001, scratch.path + "/cache0"));
    players.clear();
    ASSERT_TRUE(run(again, 30.0));
    ASSERT_TRUE(again[0]->session.welcomed) << again[0]->session.failure_text;
    // The packs are still mounted once although none is missing: the mount must not depend on a
    // download having taken place.
    ASSERT_EQ(again[0]->missing_at_mount.size(), 1u);
    EXPECT_EQ(again[0]->missing_at_mount[0], 0u);
}

// Five join at once, their packs longer to send than the join's deadline:
// the last to be served waits in the server's queue longer than the
// deadline, told his place each second, and is welcomed like the others.
// Two 6 MB packs scaled down by four, and the default upload rate by six:
// the four served share the upload, so the fifth waits about 70 s.
TEST_F(RealJoin, APlayerQueuedLongerThanTheJoinsDeadlineIsWelcomed)
{
    // These replace the two packs SetUp wrote, under the same names; the restart below makes the
    // server read the larger ones.
    for (const char* id : {"art_one", "art_two"}) {
        const std::vector<uint8_t> image = picture_pack(id, 1500000);
        ASSERT_TRUE(eng::fs::write_file_atomic(options.packs_dir + "/" + id + ".tlnpack",
                                               image.data(), image.size()));
    }
    // The default rate is taken from a fresh options object, so the result does not depend on what
    // the fixture's options hold. The four served share it and finish close together, after about
    // 4 x 3000000 bytes, or 12 MB, have gone out.
    restart([](tlns::ServerOptions& o) { o.upload_rate = tlns::ServerOptions{}.upload_rate / 6; });
    std::vector<std::unique_ptr<Player>> players;
    for (uint64_t i = 0; i < 5; ++i)
        players.push_back(player(2101 + i, scratch.path + "/cache" + std::to_string(i)));
    ASSERT_TRUE(hold_until_joins_sent(players, 30.0));
    // Kept for each player because which of the five ends up waiting is not fixed; the check at
    // the end takes the longest wait.
    std::vector<double> queued(players.size(), 0.0); // seconds spent with a queue place
    const double end = eng::now() + 240.0;
    bool done = false;
    while (!done && eng::now() < end) {
        server.tick(t);
        eng::sleep_for(0.0002);
        done = true;
        for (size_t i = 0; i < players.size(); ++i) {
            Session& s = players[i]->session;
            s.update(t);
            s.flush(t);
            // Adds the same 0.01 by which t moves at the end of the pass, so the sum is time on
            // the sessions' clock: a wait of 70 s is 7000 passes. The two steps have to be changed
            // together.
            if (s.download && s.download->queue_place != 0) queued[i] += 0.01;
            done = done && (s.welcomed || s.state == Session::failed);
        }
        t += 0.01;
    }
    for (auto& p : players) EXPECT_TRUE(p->session.welcomed) << p->session.failure_text;
    EXPECT_GT(*std::max_element(queued.begin(), queued.end()),
              players[0]->session.join_deadline_seconds);
}

TEST_F(RealJoin, EachServerFaultFailsTheJoinWithItsText)
{
    struct Case {
        uint32_t fault;
        std::string text;
    };
    // Each row starts the server with one fault and gives the exact text the player must see. One
    // text names art_one, a pack SetUp writes, so renaming that pack means changing the text here.
    const std::vector<Case> cases = {
        {0x02, "The server sent a manifest that cannot be read."},
        {0x04, "The server's manifest is not the one it announced."},
        {0x08, "The pack \"art_one\" did not arrive as the server's manifest describes it."},
        {0x10, "The server stopped sending its packs."},
        {0x20, "This server's packs are over the 50 MB limit: it cannot be joined."},
    };
    uint64_t account = 3001;
    for (const Case& c : cases) {
        restart([&](tlns::ServerOptions& o) { o.pack_faults = c.fault; });
        std::vector<std::unique_ptr<Player>> players;
        // A new account and an empty cache for each fault: with packs already cached the download,
        // and the fault with it, could be skipped.
        players.push_back(player(account++, scratch.path + "/fault" + std::to_string(c.fault)));
        // Shortened before the first step, so the case in which the server stops sending fails
        // soon and within the time run() is given.
        players[0]->session.pack_stall_seconds = 1.0;
        ASSERT_TRUE(run(players, 30.0)) << c.fault;
        EXPECT_EQ(players[0]->session.failure_text, c.text) << c.fault;
    }
}

TEST_F(RealJoin, WelcomeShowsTheMessageOfTheDay)
{
    restart([](tlns::ServerOptions& o) {
        o.packs_dir.clear();
        o.motd = "Play fair.";
        o.name = "Loopback Arena";
    });
    std::vector<std::unique_ptr<Player>> players;
    players.push_back(player(4001, scratch.path + "/cache-motd"));
    Session& session = players[0]->session;
    // Checked before any step: connect alone must leave the session in these states, with the
    // address and the listed id already noted.
    EXPECT_EQ(session.state, Session::connecting);
    EXPECT_EQ(session.join_phase, Session::phase_hello);
    EXPECT_EQ(session.server_address, address());
    EXPECT_EQ(session.listed_server_id, options.server_id);
    ASSERT_TRUE(run(players, 20.0));
    ASSERT_TRUE(session.welcomed) << session.failure_text;
    EXPECT_EQ(session.state, Session::joined);
    EXPECT_EQ(session.join_phase, Session::phase_none);
    EXPECT_NE(session.own_id, 0);
    EXPECT_EQ(session.server_name, "Loopback Arena");
    EXPECT_EQ(session.motd, "Play fair.");
    // The message of the day also arrives as the first line of the lobby chat. It has no sender;
    // the server's name and a colon are put before the text instead.
    ASSERT_FALSE(session.lobby_chat.empty());
    const proto::ChatLine& line = session.lobby_chat.front().line;
    EXPECT_EQ(line.scope, 5);
    EXPECT_EQ(line.team, 2);
    EXPECT_EQ(line.sender, "");
    EXPECT_EQ(line.text, "Loopback Arena: Play fair.");
    // The whole join asks for exactly one ticket, and the request names the server it is meant
    // for.
    EXPECT_EQ(standin.requests_to("/v1/ticket").size(), 1u);
    EXPECT_EQ(standin.requests_to("/v1/ticket")[0].json().find("server").as_uint(0),
              options.server_id);
}

TEST_F(RealJoin, ConnectAndIdentityFailuresAndTheirTexts)
{
    restart([](tlns::ServerOptions& o) { o.packs_dir.clear(); });
    struct Case {
        const char* what;
        // Empty stands for the running server's own address, which is known only after each
        // restart.
        std::string address;
        bool signed_in;
        uint64_t listed; // 1: the server's own id
        bool unregistered;
        std::string text;
    };
    // The row without an id must stay last. Its restart removes the server's id and key and
    // nothing puts them back, so a later row that lists the server's own id would get 0.
    const std::vector<Case> cases = {
        {"port out of range", "127.0.0.1:70000", false, 1, false,
         "The server's address could not be found."},
        {"signed out", "", false, 1, false, "Sign in to Quillon first."},
        {"another listed id", "", true, 77, false,
         "That address answered as another server than the one listed."},
        {"no id", "", true, 0, true, "That server is not registered with Quillon."},
    };
    for (const Case& c : cases) {
        if (c.unregistered)
            restart([](tlns::ServerOptions& o) {
                o.identity_required = false;
                o.server_id = 0;
                o.key = {};
            });
        Session session;
        session.set_service(standin.base(), "");
        session.signed_in = c.signed_in;
        session.quas.token = "standin-token";
        const uint64_t listed = c.listed == 1 ? options.server_id : c.listed;
        const bool opened =
            session.connect(c.address.empty() ? address() : c.address, listed, "", t);
        // connect may refuse at once, and then the session must already have failed; otherwise
        // both sides are stepped until it does, for at most 10 real seconds.
        if (opened) {
            const double end = eng::now() + 10.0;
            while (session.state != Session::failed && eng::now() < end) {
                session.flush(t);
                server.tick(t += 0.01);
                eng::sleep_for(0.0002);
                session.update(t);
            }
        }
        EXPECT_EQ(session.state, Session::failed) << c.what;
        EXPECT_EQ(session.failure_text, c.text) << c.what;
        EXPECT_TRUE(session.failure_pending) << c.what;
        EXPECT_FALSE(session.server_info) << c.what;
        // Either state will do, because some cases fail before a link is opened and others after
        // the server has answered. What matters is that no link stays open.
        EXPECT_EQ(session.link.state == eng::net::Client::idle ||
                      session.link.state == eng::net::Client::closed,
                  true)
            << c.what;
    }
    // Counted over all the cases: each must fail before a ticket is asked for, so no ticket is
    // ever requested for a wrong or unregistered server.
    EXPECT_EQ(standin.requests_to("/v1/ticket").size(), 0u);
}

TEST_F(RealJoin, RefusedKeepsTheServersText)
{
    restart([](tlns::ServerOptions& o) {
        o.packs_dir.clear();
        o.password = "letmein";
    });
    std::vector<std::unique_ptr<Player>> players;
    // The guess differs from the password the server was just restarted with, so the refusal comes
    // from the server after the identity check and the ticket.
    players.push_back(player(4101, scratch.path + "/cache-refused", "guess"));
    ASSERT_TRUE(run(players, 20.0));
    const Session& session = players[0]->session;
    EXPECT_EQ(session.state, Session::failed);
    EXPECT_EQ(session.failure_text, "That is not this server's password.");
    EXPECT_FALSE(session.welcomed);
}

TEST_F(RealJoin, LinkLostWhenJoinedIsNoFailure)
{
    restart([](tlns::ServerOptions& o) { o.packs_dir.clear(); });
    std::vector<std::unique_ptr<Player>> players;
    players.push_back(player(4201, scratch.path + "/cache-lost"));
    ASSERT_TRUE(run(players, 20.0));
    Session& session = players[0]->session;
    ASSERT_EQ(session.state, Session::joined) << session.failure_text;
    // Emptied so that the checks below can tell whether losing the link raised a failure of its
    // own.
    session.failure_text.clear();
    session.failure_pending = false;
    // From here only the session is updated. The loop gives it at most 400 x 0.1 = 40 seconds of
    // t, without sleeping, so the silence costs hardly any real time.
    server.shut_down();
    // The server is gone without a word: the link gives up on its own clock.
    for (int i = 0; i < 400 && session.state == Session::joined; ++i)
        session.update(t += 0.1);
    // Back to none and not failed: a loss after joining is reported through link_lost and its
    // reason, and the lobby's lists are emptied.
    EXPECT_EQ(session.state, Session::none);
    EXPECT_TRUE(session.link_lost);
    EXPECT_FALSE(session.link_lost_reason.empty());
    EXPECT_FALSE(session.failure_pending);
    EXPECT_TRUE(session.rooms.empty());
    EXPECT_FALSE(session.server_info);
}

TEST_F(RealJoin, TicketRefusedForASignedOutTokenEndsTheSignIn)
{
    restart([](tlns::ServerOptions& o) { o.packs_dir.clear(); });
    Session session;
    session.set_service(standin.base(), "");
    session.signed_in = true;
    session.quas.token = "a-token-nobody-knows";
    ASSERT_TRUE(session.connect(address(), options.server_id, "", t));
    const double end = eng::now() + 10.0;
    while (session.signed_in && eng::now() < end) {
        session.flush(t);
        server.tick(t += 0.01);
        eng::sleep_for(0.0002);
        session.update(t);
    }
    EXPECT_FALSE(session.signed_in);
    EXPECT_TRUE(session.signed_out_event);
    // A refused token is treated as a sign-out, not as a failed join: the state is none and the
    // reason is carried by link_lost_reason.
    EXPECT_EQ(session.state, Session::none);
    EXPECT_TRUE(session.link_lost);
    EXPECT_EQ(session.link_lost_reason, "signed out");
}

TEST_F(RealJoin, LobbyRequestsAreAnsweredAndTheAnswersApplied)
{
    restart([](tlns::ServerOptions& o) { o.packs_dir.clear(); });
    std::vector<std::unique_ptr<Player>> players;
    players.push_back(player(4301, scratch.path + "/cache-lobby"));
    ASSERT_TRUE(run(players, 20.0));
    Session& session = players[0]->session;
    ASSERT_EQ(session.state, Session::joined) << session.failure_text;
    auto until = [&](const std::function<bool()>& done) { return steps(session, done, 10.0); };
    ASSERT_TRUE(until([&] { return session.channels_changed; }));
    const auto open = std::find_if(session.channels.begin(), session.channels.end(),
                                   [](const proto::ChannelInfo& c) { return c.may_enter; });
    ASSERT_NE(open, session.channels.end());
    const uint8_t channel = open->id; // the list is replaced below

    // Cleared before asking again, or the wait would end at once on the list that came with the
    // join.
    session.channels_changed = false;
    EXPECT_TRUE(session.request_channels());
    ASSERT_TRUE(until([&] { return session.channels_changed; }));

    EXPECT_TRUE(session.enter_channel(channel));
    ASSERT_TRUE(until([&] { return session.channel_joined; }));
    EXPECT_EQ(session.channel, channel);
    ASSERT_TRUE(until([&] { return session.lobby_users.count(uint32_t(session.own_id)) == 1; }));

    proto::RoomSettings settings;
    settings.name = "Loopback room";
    settings.mode = 1;
    EXPECT_TRUE(session.create_room(settings));
    ASSERT_TRUE(until([&] { return session.room_changed && session.room; }));
    EXPECT_EQ(session.room->settings.name, "Loopback room");
    EXPECT_EQ(session.is_room_host(), 1);
    const uint16_t number = session.room->room;
    // The player's own room and the channel's list of rooms are separate state in the session, so
    // the list entry is awaited on its own.
    ASSERT_TRUE(until([&] { return session.rooms.count(number) == 1; }));

    settings.name = "Renamed room";
    EXPECT_TRUE(session.change_room(settings));
    ASSERT_TRUE(until([&] { return session.room->settings.name == "Renamed room"; }));

    // Picks whichever team he is not on: 0 becomes 1, anything else becomes 0. Asking for the team
    // he already has would let the wait below pass without any answer.
    const uint8_t team = session.my_room_member()->team == 0 ? 1 : 0;
    EXPECT_TRUE(session.choose_team(team));
    ASSERT_TRUE(until([&] { return session.my_room_member()->team == team; }));

    EXPECT_TRUE(session.set_ready(1));
    session.notices.clear();
    EXPECT_TRUE(session.start_game());
    ASSERT_TRUE(until([&] { return session.match_load.has_value(); }));
    EXPECT_EQ(session.match_load->room.name, "Renamed room");
    EXPECT_EQ(session.match_load->you, uint32_t(session.own_id));
    // Loaded: the match's own messages go to the match world's queue.
    EXPECT_TRUE(session.send_load_done());
    ASSERT_TRUE(until([&] { return !session.match_queue.empty(); }));

    EXPECT_TRUE(session.leave_room());
    ASSERT_TRUE(until([&] { return session.room_left; }));
    EXPECT_FALSE(session.room);

    EXPECT_TRUE(session.leave_channel());
    // Checked without another step: leave_channel itself clears the rooms and the channel number
    // and does not wait for the server.
    EXPECT_TRUE(session.rooms.empty());
    EXPECT_EQ(session.channel, 0);
}

TEST_F(RealJoin, ARecordingDownloadedFromThisServerEqualsItsFile)
{
    restart([&](tlns::ServerOptions& o) {
        o.packs_dir.clear();
        o.recordings_dir = scratch.path + "/recordings";
    });
    std::vector<std::unique_ptr<Player>> players;
    players.push_back(player(4302, scratch.path + "/cache-replay"));
    ASSERT_TRUE(run(players, 20.0));
    Session& session = players[0]->session;
    ASSERT_EQ(session.state, Session::joined) << session.failure_text;

    // One mebibyte of a match the soldier played in, and another he did not.
    std::vector<uint8_t> file(size_t(1) << 20);
    // The product repeats every 256 bytes, and the shift adds 1 every 2048: bytes 0 and 256 are
    // both 0, byte 2048 is 1. A block put in the wrong place therefore shows, unless it is off by
    // a multiple of 524288 bytes.
    for (size_t i = 0; i < file.size(); ++i) file[i] = uint8_t(i * 131 + (i >> 11));
    ASSERT_TRUE(eng::fs::write_file_atomic(server.replay_path(41), file.data(), file.size()));
    tlns::RecordingInfo info;
    info.match = 41;
    info.bytes = uint32_t(file.size());
    info.accounts = {4302};
    info.finished = true;
    // The entry is stored as a copy, so the same object is then changed for match 42. That one
    // gets an entry but no file, and only its account list keeps this player out.
    server.recordings[41] = info;
    info.match = 42;
    info.accounts = {9999};
    server.recordings[42] = info;

    auto until = [&](const std::function<bool()>& done) { return steps(session, done, 20.0); };
    EXPECT_TRUE(session.request_recordings());
    ASSERT_TRUE(until([&] { return session.replay_list.has_value(); }));
    // Match 42 must be missing from the list, since account 4302 is not among its players.
    ASSERT_EQ(session.replay_list->size(), 1u);
    EXPECT_EQ(session.replay_list->front().match, 41u);
    EXPECT_EQ(session.replay_list->front().bytes, file.size());

    // The refused request comes first on purpose: the good one after it must also clear the error
    // it left.
    EXPECT_TRUE(session.request_recording(42));
    ASSERT_TRUE(until([&] { return !session.replay_error.empty(); }));
    EXPECT_EQ(session.replay_error,
              "You did not play in that match, or its recording is no longer kept.");

    EXPECT_TRUE(session.request_recording(41));
    ASSERT_TRUE(until([&] { return session.replay_done; }));
    EXPECT_TRUE(session.replay_error.empty()) << session.replay_error;
    EXPECT_EQ(session.replay_total, file.size());
    EXPECT_EQ(session.replay_bytes, file);
}

TEST_F(RealJoin, TheServersCopyOfTheLocalSoldierIsHisLastInput)
{
    restart([&](tlns::ServerOptions& o) { o.packs_dir.clear(); });
    App app;
    app.session.mount_packs = [](const std::vector<std::string>&, const eng::json::Value&,
                                 const std::string&, std::string*) { return true; };
    connect(app.session, 4303, scratch.path + "/cache-input");
    Session& session = app.session;
    auto until = [&](const std::function<bool()>& done) { return steps(session, done, 20.0); };
    std::shared_ptr<tlns::Match> match;
    ASSERT_NO_FATAL_FAILURE(start_match(session, "Input room", match));
    const tlns::MatchPlayer* copy = nullptr;
    ASSERT_TRUE(until([&] {
        // Looked up again on every pass, because the player may not be in the match yet, or not
        // alive.
        copy = match->find_player(uint32_t(session.own_id));
        return copy && copy->alive;
    }));

    // The world's soldier stands where the server put him and runs ahead,
    // turning; the server keeps what each Input said.
    GameWorld w(app);
    w.own_id = uint32_t(session.own_id);
    // A copy, because the server's position changes with every input it takes in, and the distance
    // walked is measured from here.
    const eng::Vec3 start = copy->position;
    const std::vector<eng::Vec3> v = {{start.x - 5000, start.y, start.z - 5000},
                                      {start.x + 5000, start.y, start.z - 5000},
                                      {start.x + 5000, start.y, start.z + 5000},
                                      {start.x - 5000, start.y, start.z + 5000}};
    // Two triangles make the square floor, 10000 units on a side with the start in its middle. The
    // order of the corners turns both faces upwards.
    const std::vector<uint32_t> i = {0, 2, 1, 0, 3, 2};
    auto floor = std::make_shared<eng::CollisionTree>();
    floor->build(v, i, {});
    w.collision = floor;
    w.alive = true;
    w.health = 100;
    // Looks for the floor from 50 units above it, so that the soldier stands on the surface rather
    // than level with it or below.
    w.move.pos = ground_below(w.tuning, *floor, {start.x, start.y + 50, start.z});
    w.move.on_ground = 1;
    w.move_prev = w.move;
    w.yaw = copy->yaw;
    w.test_move_flags = test_forward | move_walk;
    w.test_turn_rate = 40;
    proto::Input last;
    uint32_t sent = w.input_counter;
    app.frame_time = t;
    for (int frame = 0; frame < 90; ++frame) {
        app.frame_time += 1.0 / 60;
        w.update_local(1.0f / 60);
        w.update_weapon(1.0f / 60);
        // Not every frame need make an Input. The values are noted only when the counter moves, as
        // the soldier goes on between Inputs and the server can know only what the last one said.
        if (w.input_counter != sent) {
            sent = w.input_counter;
            last.step = int32_t(w.step_counter);
            last.position = w.move.pos;
            last.yaw = w.yaw;
            last.pitch = w.pitch;
            last.keys = w.input_bits;
        }
        session.flush(t);
        eng::sleep_for(0.0002);
        // Here t moves by a frame of 1/60 s, not the helpers' 0.01, so that the server keeps pace
        // with the world: 90 frames are 1.5 seconds.
        server.tick(t += 1.0 / 60);
        session.update(t);
    }
    EXPECT_GE(w.input_counter, 40u);
    // Exact equality is intended: the position must reach the server unchanged, and the wait gives
    // the last Input time to arrive.
    ASSERT_TRUE(until([&] { return copy->position == last.position; }));
    // Without this a soldier who never moved would pass the comparison above.
    EXPECT_GT(std::abs(last.position.z - start.z) + std::abs(last.position.x - start.x), 100.0f);
    EXPECT_NEAR(copy->yaw, last.yaw, 0.01f);
    EXPECT_NEAR(copy->pitch, last.pitch, 0.01f);
    EXPECT_EQ(copy->action_flags, last.keys);
    EXPECT_TRUE(copy->input_flags & proto::soldier_alive);
    EXPECT_TRUE(copy->input_flags & proto::soldier_walking);
    EXPECT_EQ(copy->held, uint8_t(w.slot));

    // Alt and a digit say that chat macro to the match, and it comes back.
    app.settings.macros[3] = "Hold this corner";
    app.window.input.set_key(18, true);
    app.window.input.set_key('3', true);
    app.frame_time += 1.0 / 60;
    w.update_local(1.0f / 60);
    w.update_weapon(1.0f / 60);
    // The frame is ended after the updates, so that they still see the two keys as newly pressed.
    app.window.input.end_frame();
    const std::string said = app.settings.macros[3];
    ASSERT_TRUE(until([&] {
        // The queue holds messages as raw bytes, so the text is searched for inside each one
        // instead of decoding it.
        for (const auto& message : session.match_queue)
            if (std::search(message.begin(), message.end(), said.begin(), said.end()) !=
                message.end())
                return true;
        return false;
    }));
}

// Gives the renderer a picture without a graphics device; the handle is only a number other than
// zero.
struct StandInTexture final : eng::Texture {
    uint64_t native_handle() const override { return 1; }
};

// The player sprays the wall ahead: message 61 reaches the server, which
// answers every player of the match with SprayFx, and the world places the
// spray where he aimed.
TEST_F(RealJoin, ASprayGoesToTheServerAndComesBackPlaced)
{
    restart([&](tlns::ServerOptions& o) { o.packs_dir.clear(); });
    App app;
    app.session.mount_packs = [](const std::vector<std::string>&, const eng::json::Value&,
                                 const std::string&, std::string*) { return true; };
    connect(app.session, 4304, scratch.path + "/cache-spray");
    Session& session = app.session;
    auto until = [&](const std::function<bool()>& done) { return steps(session, done, 20.0); };
    std::shared_ptr<tlns::Match> match;
    ASSERT_NO_FATAL_FAILURE(start_match(session, "Spray room", match));
    // Not const, unlike in the input test, because the spray is written straight into the server's
    // player.
    tlns::MatchPlayer* copy = nullptr;
    ASSERT_TRUE(until([&] {
        copy = match->find_player(uint32_t(session.own_id));
        return copy && copy->alive;
    }));
    // His account carries spray 1, as a bought and carried spray would.
    copy->spray = 1;

    GameWorld w(app);
    w.own_id = uint32_t(session.own_id);
    // The world keeps its own record of which spray a soldier carries, so it is set here as well
    // as on the server.
    w.soldiers[w.own_id].spray = 1;
    w.alive = true;
    const eng::Vec3 at = copy->position;
    // A wall 100 cm ahead (+z) of him, facing him.
    const std::vector<eng::Vec3> v = {{at.x - 500, at.y - 100, at.z + 100}, {at.x + 500, at.y - 100, at.z + 100},
                                      {at.x + 500, at.y + 500, at.z + 100}, {at.x - 500, at.y + 500, at.z + 100}};
    auto wall = std::make_shared<eng::CollisionTree>();
    const std::vector<uint32_t> triangles = {0, 1, 2, 0, 2, 3};
    wall->build(v, triangles, {});
    w.collision = wall;
    // The eye is 150 above his feet and looks level along +z, so the aim meets the wall at height
    // at.y + 150 and depth at.z + 100, the point checked below. The wall reaches from 100 below
    // his feet to 500 above them.
    w.camera.eye = {at.x, at.y + 150, at.z};
    w.camera.yaw = 0;
    w.camera.pitch = 0;
    ASSERT_TRUE(w.use_spray());
    EXPECT_TRUE(w.spray_used);
    EXPECT_TRUE(w.sprays.empty()); // placed only when the server answers

    ASSERT_TRUE(until([&] {
        // steps() only brings messages into the session's queue; the world has to take them out
        // before the spray can appear.
        w.drain_messages();
        return !w.sprays.empty();
    }));
    const GameWorld::SprayMark& placed = w.sprays[0];
    EXPECT_EQ(placed.owner, w.own_id);
    EXPECT_EQ(placed.spray, 1);
    EXPECT_NEAR(placed.position.z, at.z + 100, 1e-3f);
    EXPECT_NEAR(placed.position.y, at.y + 150, 1e-3f);
    // Only the axis is checked; the sign may be either, as the wall is flat across z.
    EXPECT_NEAR(std::fabs(placed.normal.z), 1.0f, 1e-5f);
    EXPECT_TRUE(copy->sprayed);
    // And the world draws it as a decal.
    w.spray_pictures[1] = std::make_shared<StandInTexture>();
    w.draw_sprays();
    ASSERT_EQ(w.renderer.queued().size(), 1u);
    EXPECT_EQ(w.renderer.queued()[0].size, 90.0f);
    // A second spray in the same life is not sent.
    EXPECT_FALSE(w.use_spray());
}

} // namespace
