// The server list from the stand-in service over real HTTP: the status
// asked first when unknown, the signature checked, entries read, ordered
// and merged with the player's own, what the status answers measured kept
// through a refresh, and every entry queried after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "client/session/session.h"
#include "eng/log.h"
#include "game/service/tickets.h"
#include "tests/quas_standin/standin.h"

using namespace tln;

namespace {

// An entry that passes every check, for tests to rename or strip of a member. The port follows
// from the id, so listed(1) sits at 30001 and two entries never share an address and port; the
// largest id used here, 4099, gives 34099, still within 16 bits.
eng::json::Value listed(uint64_t id, const std::string& name, bool official = false)
{
    eng::json::Value entry;
    entry["id"] = id;
    entry["name"] = name;
    entry["address"] = "127.0.0.1";
    entry["port"] = 30000 + id;
    entry["official"] = official;
    return entry;
}

struct ServerList : ::testing::Test {
    tlntest::QuasStandin standin;
    Session session;
    double t = 5.0;

    void SetUp() override
    {
        ASSERT_TRUE(standin.start());
        session.set_service(standin.base(), "");
    }
    void TearDown() override { forget_ticket_keys(); }

    // Sets what the next fetch will find; the session sees nothing of it until refresh() runs.
    void serve(std::vector<eng::json::Value> entries)
    {
        eng::json::Value list(eng::json::Kind::array);
        for (eng::json::Value& e : entries)
            list.push_back(std::move(e));
        standin.set_servers(std::move(list));
    }
    // Asks for the list and steps the session until the request has ended. True means ended, not
    // succeeded: a refused or failed list returns true as well, so callers check servers_error. It
    // is false only when ten real seconds pass first.
    bool refresh()
    {
        session.request_servers(t);
        const double end = eng::now() + 10.0;
        while (session.servers_pending && eng::now() < end) {
            eng::sleep_for(0.002);
            session.update(t += 0.01);
        }
        return !session.servers_pending;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const ServerEntry& e : session.servers)
            out.push_back(e.name);
        return out;
    }
};

TEST_F(ServerList, DocumentsBecomeTheListInItsOrder)
{
    eng::json::Value no_port = listed(4, "No Port");
    no_port.erase("port");
    eng::json::Value big_port = listed(5, "Big Port");
    // Above what 16 bits hold: it must come out as 65535 and not wrap round to 4464.
    big_port["port"] = 70000;
    eng::json::Value no_id = listed(6, "No Id");
    no_id.erase("id");
    eng::json::Value no_address = listed(7, "No Address");
    no_address.erase("address");
    // The expected name has 46 bytes, not 48: the two leading spaces count towards the cut and are
    // trimmed off, while the control byte does not count.
    eng::json::Value noisy = listed(8, "  Noisy\x07 Name that runs on well past the forty-eight bytes  ");
    noisy["players"] = 1 << 20;
    noisy["tier"] = 900;
    noisy["region"] = "EU";
    noisy["min_rank"] = "high"; // not a number: 0
    struct Case {
        const char* what;
        std::vector<eng::json::Value> entries;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"official first, the service's order kept",
         {listed(1, "A"), listed(2, "B", true), listed(3, "C"), listed(9, "D", true)},
         {"B", "D", "A", "C", "Mine"}},
        {"entries without an id or an address, and no objects, are skipped",
         {no_id, listed(1, "A"), no_address, eng::json::Value(12), eng::json::Value("x")},
         {"A", "Mine"}},
        {"ports", {no_port, big_port}, {"No Port", "Big Port", "Mine"}},
        {"capped and cleaned", {noisy}, {"Noisy Name that runs on well past the forty-ei", "Mine"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerEntry mine;
        mine.name = "Mine";
        mine.address = "192.0.2.1";
        mine.saved = true;
        // Replaces the whole list, so nothing from the case before is merged in. The saved entry
        // has to survive each refresh and come after the listed ones, official or not.
        session.servers = {mine};
        serve(c.entries);
        ASSERT_TRUE(refresh());
        EXPECT_EQ(session.servers_error, "");
        EXPECT_EQ(names(), c.names);
    }
    // The last list: the ports and the capped numbers.
    session.servers.clear();
    // With the player's own entry cleared away, indices 0 to 2 are the served entries in order.
    serve({no_port, big_port, noisy});
    ASSERT_TRUE(refresh());
    ASSERT_EQ(session.servers.size(), 3u);
    EXPECT_EQ(session.servers[0].port, 27240);
    EXPECT_EQ(session.servers[1].port, 65535);
    EXPECT_EQ(session.servers[2].players, 0xFFFF);
    EXPECT_EQ(session.servers[2].tier, 255);
    EXPECT_EQ(session.servers[2].min_rank, 0);
    EXPECT_EQ(session.servers[2].region, "EU");
    EXPECT_EQ(session.servers[2].ping_ms, -1);
}

TEST(ServerEntryFromJson, APortThatIsNoCountReadsAsTheDefaultOneAboveTheLargestAsTheLargest)
{
    // Only a JSON number counts: text such as "27000" is not converted. Negative numbers, even
    // -0.5, give the default, and fractions are cut off. 9.3e18 is just past the largest signed
    // 64-bit integer, so the limit has to be applied before any conversion to an integer.
    struct Case {
        const char* port; // the member's JSON; null: no member at all
        uint16_t read;
    } cases[] = {
        {nullptr, 27240}, {"null", 27240},    {"\"27000\"", 27240}, {"\"\"", 27240},
        {"true", 27240},  {"[27000]", 27240}, {"{}", 27240},        {"-1", 27240},
        {"-0.5", 27240},  {"-1e30", 27240},   {"70000", 65535},     {"65536", 65535},
        {"1e30", 65535},  {"9.3e18", 65535},  {"27000", 27000},     {"27000.9", 27000},
        {"65535", 65535}, {"1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port ? c.port : "(no member)");
        std::string text = R"({"id":3,"address":"127.0.0.1")";
        if (c.port) text += std::string(R"(,"port":)") + c.port;
        text += "}";
        eng::json::Value document;
        ASSERT_TRUE(eng::json::parse(text, document)) << text;
        EXPECT_EQ(ServerEntry::from_json(document).port, c.read);
    }
}

TEST_F(ServerList, TheStatusGoesFirstWhileUnknownThenOnlyTheList)
{
    serve({listed(1, "A")});
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(session.status_known);
    EXPECT_EQ(standin.count("/v1/status"), 1u);
    EXPECT_EQ(standin.count("/v1/servers"), 1u);
    // Two asks in one frame: one request; the third, while it is in
    // flight, is refused too.
    const double asked = t;
    session.request_servers(t);
    session.request_servers(t);
    ASSERT_TRUE(refresh());
    EXPECT_EQ(standin.count("/v1/status"), 1u);
    EXPECT_EQ(standin.count("/v1/servers"), 2u);
    // The stamp is the time of the ask: t has moved on with each step since, and neither the
    // refused asks nor the answer changed it.
    EXPECT_EQ(session.servers_asked_at, asked);
}

TEST_F(ServerList, TheFirstAskTakesThePollIntervalsOfTheStatus)
{
    standin.route("GET", "/v1/status", [&](const tlntest::StandinRequest&) {
        eng::json::Value doc;
        doc["keys"]["0"] = tlntest::QuasStandin::test_key(0).public_key_hex();
        doc["poll_intervals"]["chat"] = 4;
        doc["poll_intervals"]["menu"] = 500;
        doc["poll_intervals"]["match"] = 2;
        return tlntest::StandinAnswer::json(200, doc);
    });
    serve({listed(1, "A")});
    ASSERT_TRUE(refresh());
    EXPECT_EQ(session.servers_error, "");
    EXPECT_EQ(names(), std::vector<std::string>{"A"});
    // Chat keeps its 4, so a floor of 5 shared by all three would be wrong; 500 comes out as 120
    // and 2 as 5.
    EXPECT_EQ(session.poll_intervals[0], 4.0);
    EXPECT_EQ(session.poll_intervals[1], 120.0);
    EXPECT_EQ(session.poll_intervals[2], 5.0);
}

TEST_F(ServerList, ASpoiledSignatureLeavesTheOldList)
{
    serve({listed(1, "A")});
    ASSERT_TRUE(refresh());
    ASSERT_EQ(names(), std::vector<std::string>{"A"});
    for (const tlntest::StandinSigning spoiled :
         {tlntest::StandinSigning{0, false, true}, tlntest::StandinSigning{0, true, false}}) {
        standin.set_list_signing(spoiled);
        // A new name shows at once if a badly signed list is taken over.
        serve({listed(2, "Intruder")});
        ASSERT_TRUE(refresh());
        EXPECT_EQ(session.servers_error, "The server list did not check out as Quillon's.");
        EXPECT_EQ(names(), std::vector<std::string>{"A"});
    }
}

TEST_F(ServerList, AFailedRequestKeepsTheListAndSaysWhy)
{
    serve({listed(1, "A")});
    ASSERT_TRUE(refresh());
    tlntest::StandinFault down;
    down.status = 503;
    down.body = "busy";
    standin.set_fault("/v1/servers", down);
    ASSERT_TRUE(refresh());
    EXPECT_EQ(session.servers_error, "Quillon's services are down; try again shortly.");
    EXPECT_EQ(names(), std::vector<std::string>{"A"});
    // A status that fails ends the request too.
    session.service_down = true;
    // The status is known since the first refresh; service_down is what has it asked again before
    // the list.
    standin.set_fault("/v1/status", down);
    ASSERT_TRUE(refresh());
    EXPECT_EQ(session.servers_error, "Quillon's services are down; try again shortly.");
    EXPECT_TRUE(session.service_down);
}

TEST_F(ServerList, ARefreshKeepsWhatTheAnswersMeasuredAndQueriesEveryEntry)
{
    serve({listed(1, "A"), listed(2, "B")});
    ASSERT_TRUE(refresh());
    EXPECT_EQ(session.status_queries.size(), 2u);
    // Stands in for an answer from server A, which this test does not run.
    session.servers[0].ping_ms = 42;
    session.servers[0].online = true;
    session.servers[0].current_map = "port";
    session.servers[0].players = 9;
    // The order is swapped and A has a new name, so the measured values can be carried over
    // neither by position nor by name.
    serve({listed(2, "B"), listed(1, "A renamed")});
    ASSERT_TRUE(refresh());
    ASSERT_EQ(session.servers.size(), 2u);
    const ServerEntry& a = session.servers[1];
    EXPECT_EQ(a.name, "A renamed");
    EXPECT_EQ(a.ping_ms, 42);
    EXPECT_TRUE(a.online);
    EXPECT_EQ(a.current_map, "port");
    EXPECT_EQ(a.players, 0); // the list's own count
    EXPECT_EQ(session.servers[0].ping_ms, -1);
    // Two and not four: the queries of the first refresh do not pile up under those of the second.
    EXPECT_EQ(session.status_queries.size(), 2u);
}

TEST_F(ServerList, AListPastItsCapKeepsItsFirstEntriesAndThePlayersOwn)
{
    const size_t count = Session::listed_servers_max + 3;
    std::vector<eng::json::Value> entries;
    for (uint64_t id = 1; id <= count; ++id)
        entries.push_back(listed(id, std::to_string(id)));
    serve(std::move(entries));
    ServerEntry mine = ServerEntry::from_saved({"Mine", "10.0.0.2:27240"});
    session.servers = {mine};
    std::vector<std::string> warnings;
    eng::set_log_sink([&](int level, const std::string& text) {
        if (level == 2) warnings.push_back(text);
    });
    // The result is held back until the sink is removed. An ASSERT that failed before that would
    // leave the function with the sink still pointing at the destroyed warnings vector.
    const bool refreshed = refresh();
    eng::set_log_sink(nullptr);
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(session.servers_error, "");
    // The cap counts listed entries only; the player's own comes on top. With 4099 served, ids 1
    // to 4096 stay and the warning names the 3 dropped.
    ASSERT_EQ(session.servers.size(), Session::listed_servers_max + 1);
    EXPECT_EQ(session.servers[Session::listed_servers_max - 1].id, Session::listed_servers_max);
    EXPECT_EQ(session.servers.back().name, "Mine");
    EXPECT_NE(std::find_if(warnings.begin(), warnings.end(),
                           [](const std::string& w) {
                               return w.find("3 after the first 4096 kept are dropped") !=
                                      std::string::npos;
                           }),
              warnings.end());
}

TEST_F(ServerList, TheListsTimeSetsTheServiceClock)
{
    standin.route("GET", "/v1/servers", [&](const tlntest::StandinRequest&) {
        eng::json::Value doc;
        doc["servers"] = eng::json::Value(eng::json::Kind::array);
        doc["time"] = int64_t(std::time(nullptr)) + 500;
        tlntest::StandinAnswer answer = tlntest::StandinAnswer::json(200, doc);
        // The signature covers the exact bytes of the body, so it can be made only once the answer
        // is built; changing the body afterwards would have the list refused.
        answer.headers.emplace_back("X-QUAS-Sig", standin.sign_detached(answer.body));
        return answer;
    });
    ASSERT_TRUE(refresh());
    EXPECT_EQ(session.servers_error, "");
    // The two seconds allow for the clock ticking on between the answer being built and being
    // read.
    EXPECT_NEAR(double(session.clock_offset), 500.0, 2.0);
}

} // namespace
