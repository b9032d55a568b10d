#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "eng/net/client.h"
#include "eng/net/socket.h"
#include "game/pack/registry.h"
#include "game/proto/framing.h"
#include "game/tests/pack_fixture.h"
#include "server/central.h"
#include "server/server.h"
#include "server/tests/linked_rig.h"
#include "server/tests/log_lines.h"
#include "server/tests/temp_folder.h"
#include "tests/quas_standin/standin.h"

namespace tlns {
namespace {

using test::TempFolder;
using Kind = eng::json::Kind;

// Gives the member names in stored order, so a comparison with a list checks the order of a body
// as well as which members it has.
std::vector<std::string> keys_of(const eng::json::Value& object)
{
    std::vector<std::string> keys;
    for (const auto& m : object.members)
        keys.push_back(m->first);
    return keys;
}

// A server linked to the stand-in whose ticks the test drives: `at(s)` is s
// seconds after the server started, on the clock the ticks carry.
class Central : public test::LinkedRig {
protected:
    void SetUp() override
    {
        test::LinkedRig::SetUp();
        options.name = "Heartland";
        options.motd = "Be nice";
        options.region = "eu";
    }
    // Only starts: the test drives the ticks and waits for the replies.
    void start()
    {
        std::string error;
        // A fatal assertion returns from this helper alone: after a failed start the test is
        // marked failed, but the calling test body runs on.
        ASSERT_TRUE(server.start(options, &error)) << error;
    }
    // Server time goes just where the argument says, so an interval of 30 seconds costs no real
    // time. Ticking again at the same second takes replies in without making the next interval
    // due.
    void tick(double seconds) { server.tick(server.started_at + seconds); }
    // Calls the step until it says done or two seconds of the real clock
    // passed (replies come back through the tick).
    static bool wait(const std::function<bool()>& step)
    {
        // The step runs before the first sleep, so a condition that already holds returns without
        // delay. This limit is on the real clock and has nothing to do with the seconds given to
        // tick().
        const double end = eng::now() + 2.0;
        while (eng::now() < end) {
            if (step()) return true;
            eng::sleep_for(0.002);
        }
        return false;
    }
    bool tick_until(double seconds, const std::function<bool()>& done)
    {
        // Ticks before it asks, so at least one tick happens even when the condition already
        // holds.
        return wait([&] {
            tick(seconds);
            return done();
        });
    }
    // Ticks at that time until the stand-in holds at least `count` requests
    // to the path, lets the replies in for a tenth of a second, and tells
    // whether it holds exactly `count`.
    bool expect_requests(double seconds, const std::string& path, size_t count)
    {
        // The result can be dropped: if the requests did not come in time, the comparison at the
        // end fails anyway. The count is a total, not what is new: with one request held and a
        // count of 1, this loop ends after one tick and the settling loop below is what would show
        // an unwanted second.
        tick_until(seconds, [&] { return standin.count(path) >= count; });
        // The extra tenth of a second also lets the server handle the reply, so callers may look
        // at the tier or the in-flight flag straight afterwards.
        const double settle = eng::now() + 0.1;
        while (eng::now() < settle) {
            tick(seconds);
            eng::sleep_for(0.002);
        }
        return standin.count(path) == count;
    }
    eng::json::Value body(const std::string& path, size_t index)
    {
        const std::vector<tlntest::StandinRequest> r = standin.requests_to(path);
        // The index starts at 0, so the third heartbeat is index 2. An index past the end gives a
        // default value instead of reading outside the vector.
        return index < r.size() ? r[index].json() : eng::json::Value();
    }
    // A soldier joined to the server, in the channel's lobby.
    Peer& join(uint32_t link, uint64_t account, const std::string& name, uint8_t channel = 1)
    {
        // Puts a peer straight into the server's table without any network traffic. State 5 counts
        // as joined; tests set it back to 4 for a soldier still joining. The returned reference
        // points into server.peers and is stale once that entry is erased.
        eng::json::Value profile;
        profile["id"] = account;
        profile["code_name"] = name;
        Peer& peer = server.peers[link];
        peer.link_id = link;
        peer.state = 5;
        // The peer holds a pointer to the account that the server's account store returned, so the
        // profile has to be applied before the peer can refer to it.
        peer.account = &server.accounts.apply_profile(profile);
        peer.channel = channel;
        return peer;
    }
    Room& room(uint16_t number, uint8_t channel = 1)
    {
        // A room already held under this number is replaced, which ends the life of references to
        // the old one. The map owns the room; the caller gets a reference to fill in settings,
        // seats and phase.
        auto& r = server.rooms[number];
        r = std::make_unique<Room>();
        r->number = number;
        r->channel = channel;
        return *r;
    }
};

// [SECTION] Heartbeat

TEST_F(Central, TheStartHeartbeatReachesTheServiceWithItsMembersInOrder)
{
    start();
    // Waiting for exactly one request also gives the reply time to arrive, which the in-flight
    // check at the end of this test relies on.
    ASSERT_TRUE(expect_requests(0, "/v1/server/heartbeat", 1));
    const eng::json::Value hb = body("/v1/server/heartbeat", 0);
    // Comparing the whole list catches extra members as well as missing or moved ones. The public
    // address and port are absent here because the options do not set them.
    EXPECT_EQ(keys_of(hb), (std::vector<std::string>{
                               "build",  "protocol",  "name",     "motd",       "region",
                               "port",   "players",   "slots",    "channels",   "min_rank",
                               "locked", "listed",    "manifest", "pack_bytes", "packs",
                               "uptime", "staff_log", "done",     "items",      "dropped_items"}));
    // In these checks the fallback differs from the expected value, so a missing member fails
    // instead of passing by default: players should be 0 and falls back to -1, listed should be
    // true and falls back to false.
    EXPECT_EQ(hb.find("build").as_int(0), 1);
    EXPECT_EQ(hb.find("protocol").as_int(0), 24);
    EXPECT_EQ(hb.find("name").as_string(), "Heartland");
    EXPECT_EQ(hb.find("motd").as_string(), "Be nice");
    EXPECT_EQ(hb.find("region").as_string(), "eu");
    EXPECT_EQ(hb.find("port").as_int(0), server.host.socket.local_port);
    EXPECT_EQ(hb.find("players").as_int(-1), 0);
    EXPECT_EQ(hb.find("slots").as_int(0), 512);
    EXPECT_EQ(hb.find("channels").as_int(-1), int64_t(server.channels.size()));
    EXPECT_EQ(hb.find("uptime").as_int(-1), 0);
    EXPECT_TRUE(hb.find("listed").as_bool(false));
    EXPECT_FALSE(hb.find("locked").as_bool(true));
    EXPECT_EQ(hb.find("packs").kind, Kind::array);
    EXPECT_EQ(hb.find("staff_log").kind, Kind::array);
    // The clock is a double, so this makes sure the uptime is written as a whole number and not as
    // a fraction that merely reads back as one.
    EXPECT_TRUE(hb.find("uptime").is_integer && hb.find("pack_bytes").is_integer);
    // Signed, or the stand-in would have refused it.
    EXPECT_FALSE(server.heartbeat_in_flight);
}

TEST_F(Central, HeartbeatMembersFollowTheOptions)
{
    struct Case {
        const char* what;
        std::function<void(ServerOptions&)> set;
        std::function<void(const eng::json::Value&)> check;
    } cases[] = {
        {"no public address or port", [](ServerOptions&) {},
         [](const eng::json::Value& hb) {
             EXPECT_FALSE(hb.has("public_address"));
             EXPECT_FALSE(hb.has("public_port"));
         }},
        {"public address and port",
         [](ServerOptions& o) {
             o.public_address = "203.0.113.5";
             o.public_port = 27300;
         },
         [](const eng::json::Value& hb) {
             EXPECT_EQ(hb.find("public_address").as_string(), "203.0.113.5");
             EXPECT_EQ(hb.find("public_port").as_int(0), 27300);
             // Build, protocol, name, motd and region take places 0 to 4 and port takes 5, so the
             // public pair must come directly behind it. The size check comes first because the
             // indexing below is unchecked.
             const std::vector<std::string> k = keys_of(hb);
             ASSERT_GE(k.size(), 8u);
             EXPECT_EQ(k[5], "port");
             EXPECT_EQ(k[6], "public_address");
             EXPECT_EQ(k[7], "public_port");
         }},
        {"public port alone", [](ServerOptions& o) { o.public_port = 9; },
         [](const eng::json::Value& hb) {
             EXPECT_FALSE(hb.has("public_address"));
             EXPECT_EQ(hb.find("public_port").as_int(0), 9);
         }},
        {"this PC is never listed",
         [](ServerOptions& o) {
             // Both flags are set on purpose: the case shows that this_pc wins over listed.
             o.listed = true;
             o.this_pc = true;
         },
         [](const eng::json::Value& hb) { EXPECT_FALSE(hb.find("listed").as_bool(true)); }},
        {"not listed", [](ServerOptions& o) { o.listed = false; },
         [](const eng::json::Value& hb) { EXPECT_FALSE(hb.find("listed").as_bool(true)); }},
        {"password locks",
         [](ServerOptions& o) {
             o.password = "pw";
             o.min_rank = 7;
             o.slots = 40;
         },
         [](const eng::json::Value& hb) {
             EXPECT_TRUE(hb.find("locked").as_bool(false));
             EXPECT_EQ(hb.find("min_rank").as_int(0), 7);
             EXPECT_EQ(hb.find("slots").as_int(0), 40);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a server and a copy of the options of its own, so what one case sets
        // cannot leak into the next.
        Server s;
        ServerOptions o = options;
        o.server_id = 0; // no link: the body alone
        o.identity_required = false;
        c.set(o);
        ASSERT_TRUE(s.start(o));
        // Asks for the body directly; with no link there is no request to read it from.
        c.check(s.heartbeat_body());
        s.shut_down();
    }
}

// A server going away tells its players before its last word to the
// central service, which can take seconds: by the time the service holds
// the last presence report, the player's link has its disconnect.
TEST_F(Central, PlayersHearTheServerGoBeforeItsLastReportToTheService)
{
    start();
    standin.set_fault("/v1/server/presence", {.silent = true, .body = {}});
    eng::net::Client link;
    // The client runs on a clock of its own, moved on by 0.01 with each poll; it is unrelated to
    // the server's seconds.
    double now = 1.0;
    ASSERT_TRUE(link.connect({0x7F000001u, server.host.socket.local_port},
                             tln::proto::protocol_version, now));
    std::vector<eng::net::Event> events;
    ASSERT_TRUE(wait([&] {
        // Connecting needs both ends to run in turn: the tick serves the server's side, poll and
        // flush the client's. The central link must be up as well, or the shutdown would have
        // nothing to report through.
        tick(0.1);
        link.poll(events, now += 0.01);
        link.flush(now);
        return !server.host.peers.empty() && link.state == eng::net::Client::connected &&
               server.central.started();
    }));
    // The client is connected at network level but is no soldier yet. Joining under its real link
    // id gives the server a player to report when it goes away.
    join(server.host.peers.begin()->first, 41, "Alpha");
    // Drops the events of the connection, so that exactly one event, the disconnect, is expected
    // below.
    events.clear();

    // The shutdown blocks while the service stays silent, so it runs on a second thread and this
    // one can watch the report arrive.
    std::thread stopping([this] { server.shut_down(); });
    const bool reported =
        wait([&] { return standin.count("/v1/server/presence") >= 1; });
    // Polled once, right after the report was seen and before the shutdown is waited for. A
    // disconnect sent later than the report could still be missing here, and the event count would
    // show it.
    link.poll(events, now += 0.01);
    // Joined before any assertion: a fatal one returns from the test, and destroying a thread that
    // is still joinable ends the whole program.
    stopping.join();
    ASSERT_TRUE(reported);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, eng::net::Event::kDisconnected);
    EXPECT_EQ(events[0].reason, "server shutting down");
}

TEST_F(Central, TheHeartbeatTellsThePacksAndTheirWares)
{
    using tln::pack::Library;
    const std::string tmp = dir / "tmp", packs = dir / "packs";
    std::filesystem::create_directories(tmp);
    std::filesystem::create_directories(packs);
    const char* old_tmp = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the text getenv returned. After this, old_tmp is just
    // tested for null, to tell whether the variable was set at all.
    const std::string saved = old_tmp ? old_tmp : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    ASSERT_TRUE(cvtest::write_corvane_fixture(dir / "base"));
    // The pack holds one sound and two weapons. The weapons alone turn up as items, each as x, the
    // pack name and the weapon name, in the order written here.
    const std::vector<uint8_t> image = tln::pack::test::make_pack(
        "bravo", {{Library::sound, "x/bravo/snd/bravo_shot.wav", std::string(50, 's')}},
        R"({"weapons": [{"name": "w0", "class": 6, "price": 50, "model": "base:m9", "like": "m9"},
                        {"name": "w1", "class": 6, "price": 60, "model": "base:m9", "like": "m9"}]})");
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before start() reads the folder.
    std::ofstream(packs + "/b.tlnpack", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    options.packs_dir = packs;
    options.data_dir = dir / "base";
    start();
    ASSERT_TRUE(expect_requests(0, "/v1/server/heartbeat", 1));
    const eng::json::Value hb = body("/v1/server/heartbeat", 0);
    ASSERT_EQ(server.packs.entries.size(), 1u);
    EXPECT_EQ(hb.find("manifest").as_string(), server.packs.digest);
    EXPECT_EQ(hb.find("manifest").as_string().size(), 64u);
    EXPECT_EQ(hb.find("pack_bytes").as_int(0), int64_t(image.size()));
    ASSERT_EQ(hb.find("packs").items.size(), 1u);
    EXPECT_EQ(hb.find("packs").at(0).as_string(), "bravo:" + server.packs.entries[0].sha256);
    ASSERT_EQ(hb.find("items").items.size(), 2u);
    EXPECT_EQ(hb.find("items").at(0).as_string(), "x:bravo:w0");
    EXPECT_EQ(hb.find("items").at(1).as_string(), "x:bravo:w1");
    server.shut_down();
    // The registry outlives the server object, so it is emptied here to keep the pack out of the
    // tests that follow.
    tln::pack::clear_registry();
    // The environment belongs to the whole process. A variable that was not set before is removed
    // again rather than left defined.
    if (old_tmp) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

TEST_F(Central, PlayersCountJoinedSoldiersAndUptimeFollowsTheClock)
{
    start();
    ASSERT_TRUE(expect_requests(0, "/v1/server/heartbeat", 1));
    join(1, 501, "Alpha");
    join(2, 502, "Bravo").state = 4; // still joining
    // This peer is in the joined state but has no account. Of the three peers just the first has
    // both, hence a player count of 1.
    Peer& no_account = server.peers[3];
    no_account.state = 5;
    // 42.7 seconds are reported as 42: the uptime is cut down, not rounded.
    tick(42.7);
    const eng::json::Value hb = server.heartbeat_body();
    EXPECT_EQ(hb.find("players").as_int(-1), 1);
    EXPECT_EQ(hb.find("uptime").as_int(-1), 42);
    server.clock = server.started_at - 5; // a clock behind the start
    EXPECT_EQ(server.heartbeat_body().find("uptime").as_int(-1), 0);
}

TEST_F(Central, HeartbeatsFollowTheIntervalOneAtATime)
{
    start();
    ASSERT_TRUE(expect_requests(0, "/v1/server/heartbeat", 1));
    // The limit is inclusive: 29.9 seconds after the first heartbeat nothing goes, at 30.0 the
    // second does. At 59.0 the second is 29 seconds old, so the count stays at 2.
    EXPECT_TRUE(expect_requests(29.9, "/v1/server/heartbeat", 1));
    EXPECT_TRUE(expect_requests(30.0, "/v1/server/heartbeat", 2));
    EXPECT_DOUBLE_EQ(server.last_heartbeat_at, server.started_at + 30.0);
    EXPECT_TRUE(expect_requests(59.0, "/v1/server/heartbeat", 2));

    // While one waits for its reply, the next is held back, however late.
    standin.set_fault("/v1/server/heartbeat", {.delay = 0.4, .body = {}, .times = 1});
    tick(60.0);
    ASSERT_TRUE(server.heartbeat_in_flight);
    // These ticks come 35 and 70 seconds after the heartbeat sent at 60. Both are past the
    // interval, yet neither sends anything while that one waits for its reply.
    tick(95.0);
    tick(130.0);
    ASSERT_TRUE(tick_until(130.0, [&] { return standin.count("/v1/server/heartbeat") == 3; }));
    EXPECT_TRUE(server.heartbeat_in_flight);
    // The reply in, the late one goes at once; a forced one goes regardless.
    EXPECT_TRUE(expect_requests(130.0, "/v1/server/heartbeat", 4));
    // The interval now counts from 130. Heartbeats that were missed are not made up, so the next
    // one is due at 160, which the tick at 160.01 relies on.
    EXPECT_DOUBLE_EQ(server.last_heartbeat_at, server.started_at + 130.0);
    standin.set_fault("/v1/server/heartbeat", {.delay = 0.3, .body = {}, .times = 1});
    tick(160.01);
    ASSERT_TRUE(server.heartbeat_in_flight);
    // The fifth heartbeat is still in flight here, so the forced one makes the sixth request.
    server.heartbeat(true);
    EXPECT_TRUE(tick_until(160.01, [&] { return standin.count("/v1/server/heartbeat") == 6; }));
}

TEST_F(Central, StaffLogAndCommandsGoWholeWithEveryHeartbeatDroppedItemsOnce)
{
    // The fault stays in force for the whole test, so no heartbeat is acknowledged with a 200.
    standin.set_fault("/v1/server/heartbeat", {.status = 500, .body = "down", .times = -1});
    start();
    ASSERT_TRUE(expect_requests(0, "/v1/server/heartbeat", 1));
    eng::json::Value entry;
    entry["action"] = "motd";
    // Added after the first heartbeat has gone, so this entry shows up from index 1 of the
    // recorded bodies.
    server.staff_log.push_back(entry);
    eng::json::Value done;
    done["id"] = 4;
    server.done_commands.push_back(done);
    server.dropped_items.push_back("x:p:gone");
    // The reply is a 500, so the staff log and the finished commands are kept and sent again at 60
    // together with the entry added in between.
    ASSERT_TRUE(expect_requests(30, "/v1/server/heartbeat", 2));
    entry["action"] = "shop.save";
    server.staff_log.push_back(entry);
    ASSERT_TRUE(expect_requests(60, "/v1/server/heartbeat", 3));
    const eng::json::Value second = body("/v1/server/heartbeat", 1);
    EXPECT_EQ(second.find("staff_log").items.size(), 1u);
    EXPECT_EQ(second.find("staff_log").at(0).find("action").as_string(), "motd");
    EXPECT_EQ(second.find("done").at(0).find("id").as_int(0), 4);
    EXPECT_EQ(second.find("dropped_items").at(0).as_string(), "x:p:gone");
    // The heartbeat before was lost: what it carried goes again.
    const eng::json::Value third = body("/v1/server/heartbeat", 2);
    ASSERT_EQ(third.find("staff_log").items.size(), 2u);
    EXPECT_EQ(third.find("staff_log").at(0).find("action").as_string(), "motd");
    EXPECT_EQ(third.find("staff_log").at(1).find("action").as_string(), "shop.save");
    ASSERT_EQ(third.find("done").items.size(), 1u);
    EXPECT_EQ(third.find("done").at(0).find("id").as_int(0), 4);
    // Dropped items are cleared by sending and not by an answer: the second body carried x:p:gone
    // and failed, and still the third has none.
    EXPECT_TRUE(third.find("dropped_items").items.empty());
}

TEST_F(Central, AnAnsweredHeartbeatDropsWhatItCarriedWhatCameSinceWaitsForTheNext)
{
    // Reads one text member from every entry of a list. It serves both the server's own lists and
    // those found in a recorded body.
    auto actions = [](const auto& list, const char* member) {
        std::vector<std::string> out;
        for (const eng::json::Value& e : list.items)
            out.push_back(e.find(member).as_string());
        return out;
    };
    auto entry = [](const char* member, const char* value) {
        eng::json::Value e;
        e[member] = value;
        return e;
    };
    using Texts = std::vector<std::string>;
    // The fault covers the heartbeats at 0 and 30; the third, at 60, is the first to be answered
    // with success.
    standin.set_fault("/v1/server/heartbeat", {.status = 500, .body = "down", .times = 2});
    start();
    ASSERT_TRUE(expect_requests(0, "/v1/server/heartbeat", 1));
    server.staff_log.push_back(entry("action", "motd"));
    server.done_commands.push_back(entry("result", "said"));
    // Lost: both wait on.
    ASSERT_TRUE(expect_requests(30, "/v1/server/heartbeat", 2));
    EXPECT_EQ(actions(server.staff_log, "action"), Texts{"motd"});
    EXPECT_EQ(actions(server.done_commands, "result"), Texts{"said"});

    // Answered 200, but a staff action and a result come while it is on its way.
    standin.set_fault("/v1/server/heartbeat", {.delay = 0.3, .body = {}, .times = 1});
    // A single tick sends the heartbeat, which fixes its content. What is added below while the
    // reply is delayed must not be in it.
    tick(60);
    ASSERT_TRUE(server.heartbeat_in_flight);
    eng::json::Value boss;
    boss["id"] = 7;
    boss["code_name"] = "Boss";
    server.log_staff_action(server.accounts.apply_profile(boss), nullptr, "shop.save", "", "");
    server.done_commands.push_back(entry("result", "kicked"));
    ASSERT_TRUE(tick_until(60, [&] { return !server.heartbeat_in_flight; }));
    const eng::json::Value third = body("/v1/server/heartbeat", 2);
    EXPECT_EQ(actions(third.find("staff_log"), "action"), Texts{"motd"});
    EXPECT_EQ(actions(third.find("done"), "result"), Texts{"said"});
    // The list had grown to motd and shop.save while one entry was on its way. The answer takes
    // off the one that was carried and leaves the newcomer; emptying the list here would lose
    // shop.save unreported.
    EXPECT_EQ(actions(server.staff_log, "action"), Texts{"shop.save"});
    EXPECT_EQ(actions(server.done_commands, "result"), Texts{"kicked"});

    // The next carries only those, and its answer leaves nothing waiting.
    ASSERT_TRUE(expect_requests(90, "/v1/server/heartbeat", 4));
    const eng::json::Value fourth = body("/v1/server/heartbeat", 3);
    EXPECT_EQ(actions(fourth.find("staff_log"), "action"), Texts{"shop.save"});
    EXPECT_EQ(actions(fourth.find("done"), "result"), Texts{"kicked"});
    EXPECT_TRUE(server.staff_log.items.empty());
    EXPECT_TRUE(server.done_commands.items.empty());
    // The fifth heartbeat confirms on the wire what the emptied lists say: acknowledged entries
    // are not sent twice.
    ASSERT_TRUE(expect_requests(120, "/v1/server/heartbeat", 5));
    EXPECT_TRUE(body("/v1/server/heartbeat", 4).find("staff_log").items.empty());
    EXPECT_TRUE(body("/v1/server/heartbeat", 4).find("done").items.empty());
}

TEST_F(Central, AFailedHeartbeatIsLoggedAndTheNextStillGoes)
{
    // The logged text is the error member of a JSON reply where there is one, else the HTTP
    // status. A 200 whose body is not JSON counts as a failure too.
    struct Case {
        const char* what;
        tlntest::StandinFault fault;
        const char* log;
    } cases[] = {
        {"500",
         {.status = 500, .body = R"({"error":"on fire"})", .content_type = "application/json"},
         "QUAS: heartbeat: on fire"},
        {"400 without a text",
         {.status = 400, .body = ""},
         "QUAS: heartbeat: QUAS refused (HTTP 400)"},
        {"junk",
         {.status = 200, .body = "<html>hi</html>"},
         "QUAS: heartbeat: QUAS answered something that is not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogLines log;
        Server s;
        standin.clear_requests();
        standin.set_fault("/v1/server/heartbeat", c.fault);
        ASSERT_TRUE(s.start(options));
        ASSERT_TRUE(wait([&] {
            // Stays at second 0 until the failed reply is in, so no second heartbeat becomes due
            // meanwhile.
            s.tick(s.started_at);
            return !s.heartbeat_in_flight;
        }));
        EXPECT_TRUE(log.has(3, c.log));
        EXPECT_EQ(s.tier, 0);
        // With the fault gone the next heartbeat can succeed. It goes at the usual 30 seconds: a
        // failure neither brings it forward nor puts it off.
        standin.clear_faults();
        s.tick(s.started_at + 30);
        EXPECT_TRUE(wait([&] {
            s.tick(s.started_at + 30);
            return standin.count("/v1/server/heartbeat") == 2 && !s.heartbeat_in_flight;
        }));
        s.shut_down();
    }
}

TEST_F(Central, AServiceThatIsDownDoesNotStopTheHeartbeats)
{
    test::LogLines log;
    // Stopped before the server starts, so already the first heartbeat finds nobody there. Just
    // the start of the log line is compared, as the rest depends on how the connection failed.
    standin.stop();
    start();
    ASSERT_TRUE(tick_until(0, [&] { return !server.heartbeat_in_flight; }));
    EXPECT_TRUE(log.has(3, "QUAS: heartbeat: "));
    tick(30);
    // The time is noted on sending, whether or not the service can be reached.
    EXPECT_DOUBLE_EQ(server.last_heartbeat_at, server.started_at + 30);
    EXPECT_TRUE(tick_until(30, [&] { return !server.heartbeat_in_flight; }));
}

TEST_F(Central, TheReplyGivesTheTier)
{
    // Tiers 1 and 2 are taken and announced. A number given as text, a negative one, 9, a missing
    // member and a reply that is no object leave the tier at 0.
    struct Case {
        const char* reply;
        int32_t tier;
        const char* log; // at level 1; null: nothing logged
    } cases[] = {
        {R"({"tier":2})", 2, "QUAS: this server is Official"},
        {R"({"tier":1})", 1, "QUAS: this server is Verified"},
        {R"({"tier":"2"})", 0, nullptr},
        {R"({"tier":-1})", 0, nullptr},
        {R"({"tier":9})", 0, nullptr},
        {R"({})", 0, nullptr},
        {R"([2])", 0, nullptr},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        test::LogLines log;
        // The state is reset by hand and the reply handed straight to the handler. No tick runs in
        // this test, so the reply to the heartbeat from start() does not mix in.
        server.tier = 0;
        server.heartbeat_in_flight = true;
        QuasReply reply;
        reply.status = 200;
        ASSERT_TRUE(eng::json::parse(c.reply, reply.json));
        server.on_heartbeat(reply);
        EXPECT_FALSE(server.heartbeat_in_flight);
        EXPECT_EQ(server.tier, c.tier);
        if (c.log) {
            EXPECT_TRUE(log.has(1, c.log));
        } else {
            EXPECT_FALSE(log.has("QUAS: this server is"));
        }
    }
}

// [SECTION] Presence

TEST_F(Central, EachSoldierIsReportedOncePerChangeOfWhereHeIs)
{
    start();
    ASSERT_FALSE(server.channels.empty());
    const uint8_t ch = server.channels[0].id;
    const std::string lobby = "Lobby, " + server.channels[0].name;
    ASSERT_TRUE(expect_requests(0, "/v1/server/heartbeat", 1));
    Peer& alpha = join(1, 501, "Alpha", ch);
    join(2, 502, "", ch);                  // no code name: never reported
    join(3, 503, "Charlie", ch).state = 4; // not joined yet
    // Three peers are in the table but a single request with one entry is expected: the second has
    // no code name and the third is still in state 4.
    ASSERT_TRUE(expect_requests(1.0, "/v1/server/presence", 1));
    eng::json::Value p = body("/v1/server/presence", 0);
    ASSERT_EQ(p.find("players").items.size(), 1u);
    const eng::json::Value& e = p.find("players").at(0);
    EXPECT_EQ(keys_of(e),
              (std::vector<std::string>{"account", "where", "channel", "room", "joinable"}));
    EXPECT_EQ(e.find("account").as_int(0), 501);
    EXPECT_EQ(e.find("where").as_string(), lobby);
    EXPECT_EQ(e.find("channel").as_int(0), ch);
    EXPECT_EQ(e.find("room").as_int(-1), 0);
    EXPECT_FALSE(e.find("joinable").as_bool(true));

    // Nothing changed: nothing goes.
    EXPECT_TRUE(expect_requests(5.0, "/v1/server/presence", 1));

    Room& r = room(7, ch);
    r.settings.name = "Fun";
    r.settings.max_players = 8;
    // The first member is the link id Alpha joined with. This one seat against a maximum of 8
    // gives the 1/8 in the text below.
    r.seats.push_back({1, 0, 0, 0});
    alpha.room = 7;
    // Within half a second of the last report the change waits.
    server.last_presence_at = server.started_at + 5.2;
    // The last report is set to 5.2: at 5.6 it is 0.4 seconds old and the change waits, at 5.8 it
    // is 0.6 seconds old and the change goes.
    EXPECT_TRUE(expect_requests(5.6, "/v1/server/presence", 1));
    ASSERT_TRUE(expect_requests(5.8, "/v1/server/presence", 2));
    p = body("/v1/server/presence", 1);
    ASSERT_EQ(p.find("players").items.size(), 1u);
    EXPECT_EQ(p.find("players").at(0).find("where").as_string(),
              "Room 7: Fun (waiting, 1/8), " + server.channels[0].name);
    EXPECT_EQ(p.find("players").at(0).find("room").as_int(0), 7);
    EXPECT_TRUE(p.find("players").at(0).find("joinable").as_bool(false));

    // A new join clears what was sent, so the soldier is reported again.
    alpha.presence_sent = false;
    ASSERT_TRUE(expect_requests(7.0, "/v1/server/presence", 3));
}

TEST_F(Central, JoinableOnlyForAnOpenWaitingRoomWithFreeSeats)
{
    struct Case {
        const char* what;
        std::function<void(Room&)> set;
        bool joinable;
    } cases[] = {
        {"open", [](Room&) {}, true},
        {"password", [](Room& r) { r.settings.password = "x"; }, false},
        {"full", [](Room& r) { r.settings.max_players = 1; }, false},
        {"starting", [](Room& r) { r.phase = 1; }, false},
        {"in play", [](Room& r) { r.phase = 2; }, false},
    };
    start();
    const uint8_t ch = server.channels[0].id;
    uint64_t account = 600;
    uint16_t number = 10;
    // Counts the reports so far. Each case adds exactly one, so the body of the current case is at
    // index reports - 1.
    size_t reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Room& r = room(number, ch);
        r.settings.max_players = 4;
        // Runs after the default maximum of 4 so that the full case can lower it to 1, which the
        // single seat added next then fills.
        c.set(r);
        r.seats.push_back({uint32_t(account), 0, 0, 0});
        Peer& peer = join(uint32_t(account), account, "P" + std::to_string(account), ch);
        peer.room = number;
        // Each case ticks at the same second 1.0, so without this the half-second gap between
        // reports would hold back every case after the first.
        server.last_presence_at = -1000;
        ASSERT_TRUE(expect_requests(1.0, "/v1/server/presence", ++reports));
        const eng::json::Value p = body("/v1/server/presence", reports - 1);
        ASSERT_EQ(p.find("players").items.size(), 1u);
        // The fallback is the opposite of what is expected, so a missing member fails in either
        // direction.
        EXPECT_EQ(p.find("players").at(0).find("joinable").as_bool(!c.joinable), c.joinable);
        if (r.phase != 0) {
            // rfind with position 0 tests for a prefix. Phase 1 reads as playing just like phase
            // 2, and the map is named although the case did not set one.
            EXPECT_EQ(
                p.find("players").at(0).find("where").as_string().rfind("Playing missile (", 0),
                0u);
        }
        // The peer reference is stale from here on. Taking the soldier out keeps him from being
        // part of a later case's report, and the next case gets a fresh account and room number.
        server.peers.erase(uint32_t(account));
        ++account;
        ++number;
    }
}

TEST_F(Central, PresenceTexts)
{
    start();
    const tln::ChannelConfig& c = server.channels[0];
    // There is no channel 250, and a soldier in an unknown channel is shown as still choosing one.
    // The steps below go on to the lobby, to a room number without a room, and to a real room.
    Peer& p = join(1, 501, "Alpha", 250);
    EXPECT_EQ(server.presence_text(p), "Choosing a channel");
    p.channel = c.id;
    EXPECT_EQ(server.presence_text(p), "Lobby, " + c.name);
    p.room = 3; // a room that is gone
    EXPECT_EQ(server.presence_text(p), "Lobby, " + c.name);
    Room& r = room(3, c.id);
    // Mode 1 gives the Team Deathmatch in the text. In phase 2 the map and mode come first and the
    // room number follows, the other way round from a waiting room.
    r.settings.mode = 1;
    r.settings.map = "harbor";
    r.phase = 2;
    EXPECT_EQ(server.presence_text(p), "Playing harbor (Team Deathmatch), Room 3, " + c.name);
}

// [SECTION] Reach checks

// A UDP socket on loopback that stands for the server a reach job probes.
struct ProbedServer {
    eng::net::UdpSocket socket;
    // Port 0 lets the system pick a free port, which port() reads back, so several of these can be
    // open at once.
    ProbedServer() { socket.open(0, 0x7F000001, false); }
    uint16_t port() const { return socket.local_port; }
    // Collects datagrams until three are in, the number sent for one job, or until the time is up.
    // It also keeps the last sender, which lets a test check the port a probe came from.
    std::vector<std::vector<uint8_t>> received(double wait = 1.0)
    {
        std::vector<std::vector<uint8_t>> out;
        const double end = eng::now() + wait;
        uint8_t buffer[2048];
        while (eng::now() < end) {
            eng::net::Address from;
            const int n = socket.receive(from, buffer, sizeof buffer);
            if (n >= 0) {
                out.emplace_back(buffer, buffer + n);
                last_from = from;
                if (out.size() == 3) break;
            } else {
                eng::sleep_for(0.002);
            }
        }
        return out;
    }
    void answer(uint16_t to_port, uint64_t nonce)
    {
        // An answer is 256 bytes: a four-byte tag, the nonce in bytes 4 to 11 with the lowest byte
        // first, then zeros. A nonce of 0x0102 puts 0x02 in byte 4 and 0x01 in byte 5.
        std::vector<uint8_t> a(256, 0);
        std::memcpy(a.data(), "QCVA", 4);
        for (int i = 0; i < 8; ++i)
            a[4 + i] = uint8_t(nonce >> (8 * i));
        socket.send_to({0x7F000001, to_port}, a.data(), a.size());
    }
    eng::net::Address last_from;
};

eng::json::Value job(const std::string& address, eng::json::Value port, uint64_t id)
{
    eng::json::Value j;
    j["address"] = address;
    // The port is a JSON value so that tests can pass a number, a text or something unfit. A null,
    // written {}, leaves the member out altogether.
    if (port.kind != Kind::null) j["port"] = std::move(port);
    j["server_id"] = id;
    return j;
}

// A heartbeat reply that gives the server this tier.
eng::json::Value tier_reply(int tier)
{
    eng::json::Value r;
    r["tier"] = tier;
    return r;
}

TEST_F(Central, AVerifiedServerNeverAsksForReachJobs)
{
    standin.set_heartbeat_reply(tier_reply(1));
    start();
    ASSERT_TRUE(expect_requests(0, "/v1/server/heartbeat", 1));
    EXPECT_EQ(server.tier, 1);
    for (double t = 1; t < 200; t += 7)
        tick(t);
    // The condition is never met, so this ticks for the full two seconds and gives a late request
    // the chance to show up.
    tick_until(200, [] { return false; });
    EXPECT_EQ(standin.count("/v1/server/reach-jobs"), 0u);
}

TEST_F(Central, AnOfficialServerProbesItsJobsAndReportsThemFiveSecondsLater)
{
    ProbedServer a, b;
    eng::json::Value jobs(Kind::array);
    jobs.push_back(job("127.0.0.1", a.port(), 71));
    jobs.push_back(job("127.0.0.1", b.port(), 72));
    // Set before the start, because the server asks for jobs as soon as a heartbeat reply makes it
    // tier 2. The list order fixes the order of the probes: a is index 0, b is index 1.
    standin.set_reach_jobs(std::move(jobs));
    standin.set_heartbeat_reply(tier_reply(2));
    start();
    ASSERT_TRUE(expect_requests(0, "/v1/server/heartbeat", 1));
    ASSERT_EQ(server.tier, 2);
    ASSERT_TRUE(tick_until(1.0, [&] { return server.reach_probes.size() == 2; }));
    // The probes may go out at second 0 or at second 1, so the times below are counted from the
    // recorded sending time.
    const double probed = server.reach_probes[0].sent_at - server.started_at;
    EXPECT_EQ(standin.count("/v1/server/reach-jobs"), 1u);
    EXPECT_EQ(standin.count("/v1/server/reach-results"), 0u);

    for (ProbedServer* s : {&a, &b}) {
        const auto got = s->received();
        ASSERT_EQ(got.size(), 3u);
        for (const auto& d : got) {
            ASSERT_EQ(d.size(), 256u);
            EXPECT_EQ(std::memcmp(d.data(), "QCVQ", 4), 0);
            // Behind the tag and the eight nonce bytes the datagram is padding, which must be zero
            // up to its 256 bytes.
            EXPECT_TRUE(std::all_of(d.begin() + 12, d.end(), [](uint8_t x) { return x == 0; }));
        }
        // Puts the nonce together with the lowest byte first, the reverse of what answer() writes.
        uint64_t nonce = 0;
        for (int i = 0; i < 8; ++i)
            nonce |= uint64_t(got[0][4 + i]) << (8 * i);
        EXPECT_EQ(nonce, server.reach_probes[s == &a ? 0 : 1].nonce);
        EXPECT_EQ(s->last_from.port, server.host.socket.local_port); // from the game port
    }
    EXPECT_NE(server.reach_probes[0].nonce, server.reach_probes[1].nonce);
    // a answers; b answers with another probe's nonce, which counts for nothing.
    a.answer(server.host.socket.local_port, server.reach_probes[0].nonce);
    b.answer(server.host.socket.local_port, server.reach_probes[0].nonce);
    ASSERT_TRUE(tick_until(1.0, [&] { return server.reach_probes[0].answered; }));
    // Runs its full two seconds so that a wrong match of b's answer would have time to appear.
    tick_until(1.0, [] { return false; });
    EXPECT_FALSE(server.reach_probes[1].answered);

    // The next check gets an empty list, so it adds no new probes and there is nothing further to
    // report.
    standin.set_reach_jobs(eng::json::Value(Kind::array));
    EXPECT_TRUE(expect_requests(probed + 4.9, "/v1/server/reach-results", 0));
    ASSERT_TRUE(expect_requests(probed + 5.01, "/v1/server/reach-results", 1));
    const eng::json::Value results = body("/v1/server/reach-results", 0).find("results");
    ASSERT_EQ(results.items.size(), 2u);
    EXPECT_EQ(results.at(0).find("server_id").as_int(0), 71);
    EXPECT_TRUE(results.at(0).find("ok").as_bool(false));
    EXPECT_EQ(results.at(1).find("server_id").as_int(0), 72);
    EXPECT_FALSE(results.at(1).find("ok").as_bool(true));
    EXPECT_TRUE(server.reach_probes.empty());
    // Once the results are reported the next request for jobs goes in the same second.
    EXPECT_TRUE(expect_requests(probed + 5.01, "/v1/server/reach-jobs", 2));

    // No probes pending: the next check keeps the full interval.
    EXPECT_TRUE(expect_requests(probed + 65.0, "/v1/server/reach-jobs", 2));
    // The last check went at 5.01 after the probes: at 65.0 it is 59.99 seconds old, at 65.02 it
    // is 60.01, which places the interval at 60 seconds.
    EXPECT_TRUE(expect_requests(probed + 65.02, "/v1/server/reach-jobs", 3));
    EXPECT_EQ(standin.count("/v1/server/reach-results"), 1u);
}

TEST_F(Central, EachProbeCarriesANonceOfItsOwnThatOnlyItsAnswerMatches)
{
    start();
    ProbedServer probed;
    QuasReply reply;
    reply.status = 200;
    // Three identical jobs: they are not merged, and each gets a probe of its own.
    for (int i = 0; i < 3; ++i)
        reply.json["jobs"].push_back(job("127.0.0.1", probed.port(), 71));
    server.on_reach_jobs(reply);
    ASSERT_EQ(server.reach_probes.size(), 3u);
    EXPECT_NE(server.reach_probes[0].nonce, server.reach_probes[1].nonce)
        << "the same server's id gives no nonce to guess";
    EXPECT_NE(server.reach_probes[1].nonce, server.reach_probes[2].nonce);
    EXPECT_EQ(probed.received().size(), 3u);

    // The answer to the second probe marks it alone; the nonce is kept on
    // the probe until its result is reported.
    const uint64_t second = server.reach_probes[1].nonce;
    probed.answer(server.host.socket.local_port, second);
    // Staying at second 1.0 keeps the probes below the five seconds after which they would be
    // reported and removed.
    ASSERT_TRUE(tick_until(1.0, [&] { return server.reach_probes[1].answered; }));
    tick_until(0.2, [] { return false; });
    EXPECT_FALSE(server.reach_probes[0].answered);
    EXPECT_FALSE(server.reach_probes[2].answered);
    EXPECT_EQ(server.reach_probes[1].nonce, second);
}

TEST_F(Central, ReachJobsTheServerCannotUseAreLeftOut)
{
    start();
    // An address must be a dotted quad other than 0.0.0.0. The port comes from the member, as a
    // number or digits in a text, or from behind a colon in the address, but not from both; with
    // neither, a default is used. Ports 0, -3 and 70000 lie outside the usable range.
    struct Case {
        const char* what;
        eng::json::Value job;
        bool kept;
    } cases[] = {
        {"address and port", job("127.0.0.1", 27300, 1), true},
        {"default port", job("127.0.0.1", {}, 2), true},
        {"port in the address", job("127.0.0.1:27301", {}, 3), true},
        {"a name is not looked up", job("localhost", 27300, 4), false},
        {"port 0", job("127.0.0.1", 0, 5), false},
        {"port too big", job("127.0.0.1", 70000, 6), false},
        {"negative port", job("127.0.0.1", -3, 7), false},
        {"port as text", job("127.0.0.1", "27300", 8), true},
        {"port not a number or text", job("127.0.0.1", true, 8), false},
        {"two ports", job("127.0.0.1:27301", 27302, 8), false},
        {"no address", job("0.0.0.0", 27300, 9), false},
        {"bad quad", job("300.1.1.1", 27300, 10), false},
        {"long address", job(std::string(65, '1'), 27300, 11), false},
        {"address not a text",
         [] {
             eng::json::Value j;
             j["address"] = 5;
             j["port"] = 27300;
             return j;
         }(),
         false},
        {"not an object", eng::json::Value(7), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The handler adds to the probes already pending, so they are cleared for the size to
        // speak of this case alone.
        server.reach_probes.clear();
        QuasReply reply;
        reply.status = 200;
        reply.json["jobs"].push_back(c.job);
        server.on_reach_jobs(reply);
        ASSERT_EQ(server.reach_probes.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(server.reach_probes[0].address.ip, 0x7F000001u);
        }
    }
    server.reach_probes.clear();
    eng::json::Value jobs(Kind::array);
    // A usable job, so that a probe would appear if one of the replies below were wrongly
    // accepted.
    jobs.push_back(job("127.0.0.1", 27300, 1));
    struct Reply {
        const char* what;
        int status;
        eng::json::Value json;
    } replies[] = {
        {"refused", 500,
         [&] {
             eng::json::Value v;
             v["jobs"] = jobs;
             return v;
         }()},
        {"no answer", 0, {}},
        {"jobs not a list", 200,
         [] {
             eng::json::Value v;
             v["jobs"] = "127.0.0.1";
             return v;
         }()},
        {"not an object", 200, jobs},
    };
    for (const Reply& r : replies) {
        SCOPED_TRACE(r.what);
        QuasReply reply;
        reply.status = r.status;
        reply.json = r.json;
        // A refused or malformed reply must leave the time of the last check alone, so it does not
        // shift when the next one is due.
        const double before = server.last_reach_at;
        server.on_reach_jobs(reply);
        EXPECT_TRUE(server.reach_probes.empty());
        EXPECT_EQ(server.last_reach_at, before);
    }
}

TEST_F(Central, WhatOneReplyMakesTheServerSendIsBounded)
{
    start();
    QuasReply reply;
    reply.status = 200;
    // Ids and ports differ for each job, so the cap cannot be mistaken for the removal of
    // duplicates.
    for (int i = 0; i < 1000; ++i)
        reply.json["jobs"].push_back(job("127.0.0.1", 20000 + i, uint64_t(i)));
    server.on_reach_jobs(reply);
    EXPECT_EQ(server.reach_probes.size(), 32u);
    // The jobs are taken from the front: 32 of them, with ids 0 to 31.
    EXPECT_EQ(server.reach_probes.back().server_id, 31u);
    server.on_reach_jobs(reply);
    server.on_reach_jobs(reply);
    // The second reply brings the pending probes from 32 to 64 and the third adds none, so there
    // is a cap on the total besides the one for each reply.
    EXPECT_EQ(server.reach_probes.size(), 64u);
}

// [SECTION] Over the server's own thread

TEST_F(Central, TheServerThreadKeepsThePace)
{
    // One second instead of thirty, so that three beats fit into the six seconds of real time
    // allowed below.
    options.heartbeat_interval = 1.0;
    ASSERT_TRUE(server.run(options));
    const double end = eng::now() + 6.0;
    while (eng::now() < end && standin.count("/v1/server/heartbeat") < 3)
        eng::sleep_for(0.01);
    server.stop();
    const std::vector<tlntest::StandinRequest> beats = standin.requests_to("/v1/server/heartbeat");
    ASSERT_GE(beats.size(), 3u);
    // Whole seconds since the start: a beat a second at most.
    for (size_t i = 0; i < beats.size(); ++i)
        EXPECT_EQ(beats[i].json().find("uptime").as_int(-1), int64_t(i)) << i;
    EXPECT_EQ(standin.count("/v1/server/reach-jobs"), 0u);
}

} // namespace
} // namespace tlns
