// What the server does with the central service's answers: the heartbeat
// reply (tier, listing, owner, events, staff commands), the staff action
// log, accounts refreshed from a reply, and a match report's reply.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/text.h"
#include "game/proto/lobby.h"
#include "game/proto/round_score.h"
#include "game/rules/boxes.h"
#include "server/server.h"
#include "server/tests/linked_rig.h"
#include "server/tests/log_lines.h"

namespace tlns {
namespace {

using test::LogLines;
using test::TestPlayer;
using tln::proto::Msg;
using Kind = eng::json::Kind;

// Parses JSON for a test. Text that does not parse fails the test with that text shown, but the
// test goes on with whatever `parse` left in the value.
eng::json::Value doc(const char* text)
{
    eng::json::Value v;
    EXPECT_TRUE(eng::json::parse(text, v)) << text;
    return v;
}

class CentralReplies : public test::LinkedRig {};

// A JSON array of `count` staff commands of the op, with ids from 1 up.
std::string commands_of(const char* op, int count)
{
    // For "reboot" and 2 this gives [{"op":"reboot","id":1},{"op":"reboot","id":2}], and for a
    // count of 0 an empty array. The op goes in unescaped, so it must not contain quotes or
    // backslashes.
    std::string out = "[";
    for (int i = 1; i <= count; ++i)
        out += eng::format(R"(%s{"op":"%s","id":%d})", i > 1 ? "," : "", op, i);
    return out + "]";
}

// [SECTION] The heartbeat reply

TEST_F(CentralReplies, TheReplySetsTierListingAndEventsAndARepeatLogsNothing)
{
    // One reply per row with the state it must leave behind. The later rows are malformed: tier 7
    // is out of range and "2" is text, so both give tier 0; "yes" is no boolean; 70000 does not
    // fit the 16 bits of a percentage and falls back to 100. An array in place of the events, or
    // of the whole reply, counts as if the fields were absent.
    struct Case {
        const char* reply;
        int32_t tier;
        bool listed;
        const char* why;
        uint16_t sp, xp;
        std::vector<const char*> logs; // at level 1, on the first answer
    } cases[] = {
        {R"({"tier":2,"listed":true,"address":"203.0.113.9","port":27240})", 2, true, "", 100, 100,
         {"QUAS: this server is Official", "QUAS: listed at 203.0.113.9:27240"}},
        {R"({"tier":1,"listed":false,"not_listed_why":"too few players"})", 1, false,
         "too few players", 100, 100,
         {"QUAS: this server is Verified", "QUAS: not listed: too few players"}},
        {R"({"tier":7,"listed":"yes","events":{"sp_pct":150,"xp_pct":200}})", 0, false, "", 150,
         200, {}},
        {R"({"tier":"2","events":{"sp_pct":"150","xp_pct":70000}})", 0, false, "", 100, 100, {}},
        {R"({"events":[150]})", 0, false, "", 100, 100, {}},
        {R"([1,2])", 0, false, "", 100, 100, {}},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Known values before each row. Tier 0 and unlisted make the first two replies a change,
        // which is what gets logged, and 77 is a percentage no row expects, so a reply that fails
        // to set the percentages is noticed.
        server.tier = 0;
        server.listed = false;
        server.not_listed_why.clear();
        server.sp_percent = server.xp_percent = 77;
        {
            LogLines log;
            ASSERT_TRUE(beat(doc(c.reply), doc(c.reply)));
            for (const char* line : c.logs)
                EXPECT_TRUE(log.has_line(1, line)) << line;
            // `has_line` finds the wanted lines but would not notice extra ones. The count does,
            // and it also covers the rows that expect no line at all.
            EXPECT_EQ(log.count(1, "QUAS: "), c.logs.size());
        }
        EXPECT_EQ(server.tier, c.tier);
        EXPECT_EQ(server.listed, c.listed);
        EXPECT_EQ(server.not_listed_why, c.why);
        EXPECT_EQ(server.sp_percent, c.sp);
        EXPECT_EQ(server.xp_percent, c.xp);

        // The same reply again changes nothing, so nothing is logged at level 1: the lines tell of
        // changes and are not repeated with every heartbeat.
        LogLines again;
        ASSERT_TRUE(beat(doc(c.reply), doc(c.reply)));
        EXPECT_EQ(again.count(1, "QUAS: "), 0u);
    }
}

TEST_F(CentralReplies, AnOfficialServerStartsReachChecksAVerifiedOneNever)
{
    for (int tier : {1, 2}) {
        SCOPED_TRACE(tier);
        // Set before the server starts, which sends its first heartbeat at
        // once: that one is answered with this tier and counted.
        eng::json::Value reply(Kind::object);
        reply["tier"] = tier;
        standin.set_heartbeat_reply(reply);
        standin.clear_requests();
        // Each tier gets a server of its own, apart from the fixture's, because the tier has to
        // arrive with the very first heartbeat.
        Server fresh;
        ServerOptions o = options;
        ASSERT_TRUE(fresh.start(o));
        test::ServerRig r{fresh};
        // The rig's clock begins at the server's own start time, so the steps below measure time
        // since that start.
        r.t = fresh.started_at;
        // The server's clock stands while the reply is awaited, so that no
        // heartbeat of its own interval follows the first however slowly
        // that one is answered.
        r.step_seconds = 0;
        ASSERT_TRUE(r.run_until(
            [&] {
                return standin.count("/v1/server/heartbeat") == 1 && !fresh.heartbeat_in_flight;
            },
            60.0));
        EXPECT_EQ(fresh.tier, tier);
        // Two reach intervals of the server's clock; then every request
        // they made has reached the stand-in.
        r.step_seconds = 1.0;
        for (int i = 0; i < 130; ++i)
            r.step();
        fresh.central.drain(60.0);
        // A Verified server must have sent exactly none, which means something only because the
        // drain above leaves no request on its way. For an Official one a lower bound is enough,
        // as 130 seconds cover two intervals.
        if (tier == 2) {
            EXPECT_GE(standin.count("/v1/server/reach-jobs"), 2u);
        } else {
            EXPECT_EQ(standin.count("/v1/server/reach-jobs"), 0u);
        }
        // Shut down before the next pass starts another server with the same options.
        fresh.shut_down();
    }
}

TEST_F(CentralReplies, TheOwnerNamedTakesTheOwnersRoleAtOnce)
{
    start();
    TestPlayer a, b;
    Peer* pa = place(a, 700, "Able");
    Peer* pb = place(b, 701, "Baker");
    ASSERT_TRUE(pa && pb);
    // Baker is staff of role 2 both in the stored list and on the connected account. Able has no
    // staff entry, which decides what he falls back to once he is no longer the owner.
    server.accounts.set_staff(701, 2, "Baker");
    pb->account->server_role = 2;

    ASSERT_TRUE(beat(R"({"owner":700})"));
    EXPECT_EQ(server.accounts.owner, 700u);
    EXPECT_EQ(pa->account->server_role, 4);
    EXPECT_EQ(pb->account->server_role, 2);

    // Ownership moves while both are connected. Able drops from 4 to 0, having no staff role
    // beneath it, and Baker rises from 2 to 4.
    ASSERT_TRUE(beat(R"({"owner":701})"));
    EXPECT_EQ(pa->account->server_role, 0);
    EXPECT_EQ(pb->account->server_role, 4);

    // No owner named, or one of the wrong kind: the owner stays.
    for (const char* reply : {R"({})", R"({"owner":0})", R"({"owner":"700"})", R"({"owner":-1})"}) {
        ASSERT_TRUE(beat(reply)) << reply;
        EXPECT_EQ(server.accounts.owner, 701u) << reply;
        EXPECT_EQ(pb->account->server_role, 4) << reply;
    }
}

// [SECTION] Staff commands

TEST_F(CentralReplies, StaffCommandsAnswerWhatTheyDid)
{
    start();
    TestPlayer joined, other, joining;
    Peer* pj = place(joined, 801, "Joined");
    Peer* po = place(other, 802, "Other");
    // Placed with 4 as the last argument, this player does not count as joined, so the broadcasts
    // below have to pass it over.
    Peer* pn = place(joining, 803, "Joining", 4);
    ASSERT_TRUE(pj && po && pn);
    const uint8_t channel = server.channels.at(0).id;
    pj->channel = po->channel = channel;
    // Puts a room straight into the server's map without any lobby messages. Membership is kept on
    // two sides, the seat holding the link id and the peer holding the room number, so both are
    // set here. The first member becomes host; an empty room keeps its default host. Phase 2 is
    // what "end_match" has to bring back to 0. The map owns the room behind the returned pointer.
    auto make_room = [&](uint16_t number, std::vector<Peer*> members) {
        auto& r = server.rooms[number];
        r = std::make_unique<Room>();
        r->number = number;
        r->channel = channel;
        r->phase = 2;
        for (Peer* p : members) {
            r->seats.push_back({p->link_id, 0, 0, 4});
            p->room = number;
        }
        if (!members.empty()) r->host = members.front()->link_id;
        return r.get();
    };

    // The rows run in order on one server and build on each other: room 40, made for "end_match",
    // is the one that "close_room" removes two rows later, and the kicks come last because they
    // close connections that earlier rows look at. `before` prepares the state, `check` looks at
    // the effects, and the loop compares the result text.
    struct Case {
        const char* what;
        const char* command;
        const char* result;
        std::function<void()> before;
        std::function<void()> check;
    } cases[] = {
        {"broadcast reaches the joined only", R"({"id":1,"op":"broadcast","text":"Restart soon"})",
         "said", [] {},
         [&] {
             EXPECT_EQ(notices(joined, 2), std::vector<std::string>{"Tessaline Staff: Restart soon"});
             EXPECT_EQ(notices(other, 2), std::vector<std::string>{"Tessaline Staff: Restart soon"});
             EXPECT_TRUE(notices(joining).empty());
         }},
        {"text defaults to why", R"({"id":2,"op":"broadcast","why":"Maintenance"})", "said",
         [] {},
         [&] {
             EXPECT_EQ(notices(joined, 2), std::vector<std::string>{"Tessaline Staff: Maintenance"});
         }},
        {"end_match on a room without a match reopens it",
         R"({"id":3,"op":"end_match","room":40})", "ended", [&] { make_room(40, {pj, po}); },
         [&] {
             // Ending the match must not remove the room: it goes back to phase 0 with its seats
             // kept and nobody ready, and its members are sent the new state.
             ASSERT_NE(server.find_room(40), nullptr);
             EXPECT_EQ(server.find_room(40)->phase, 0);
             EXPECT_EQ(server.find_room(40)->seats.at(0).ready, 0);
             EXPECT_GE(count(joined, Msg::RoomState), 1u);
         }},
        {"end_match on no room", R"({"id":4,"op":"end_match","room":41})", "no such room", [] {},
         [] {}},
        {"close_room takes the members out and removes it",
         R"({"id":5,"op":"close_room","room":40})", "closed", [] {},
         [&] {
             // Both sides of the membership must go: the room from the map, and its number from
             // each peer. A peer left with number 40 would point at a room that no longer exists.
             EXPECT_EQ(server.find_room(40), nullptr);
             EXPECT_EQ(pj->room, 0);
             EXPECT_EQ(po->room, 0);
             std::string left;
             ASSERT_NE(joined.find(Msg::RoomLeft), nullptr);
             ASSERT_TRUE(tln::proto::decode_room_left(*joined.find(Msg::RoomLeft), left));
             EXPECT_EQ(left, "The room was closed by Tessaline Staff.");
             EXPECT_NE(other.find(Msg::RoomLeft), nullptr);
         }},
        {"close_room on an empty room still removes it",
         R"({"id":6,"op":"close_room","room":42})", "closed", [&] { make_room(42, {}); },
         [&] { EXPECT_EQ(server.find_room(42), nullptr); }},
        {"close_room on no room", R"({"id":7,"op":"close_room","room":70000})", "no such room",
         [] {}, [] {}},
        {"kick an absent account", R"({"id":8,"op":"kick","account":999,"text":"x"})", "not here",
         [] {}, [&] { EXPECT_FALSE(joined.closed); }},
        {"unknown op", R"({"id":9,"op":"reboot","account":801})", "unknown command", [] {},
         [&] { EXPECT_FALSE(joined.closed); }},
        {"not an object", R"(17)", "unknown command", [] {}, [] {}},
        {"unlist", R"({"id":10,"op":"unlist"})", "unlisted", [] {},
         [&] { EXPECT_FALSE(server.options.listed); }},
        {"kick with a text", R"({"id":11,"op":"kick","account":802,"text":"cheating"})", "kicked",
         [] {},
         [&] {
             // The result "kicked" is stored before the client need have seen its connection
             // close, so the closing is waited for.
             ASSERT_TRUE(rig.run_until([&] { return other.closed; }));
             EXPECT_EQ(other.refused(), "Removed by Tessaline Staff: cheating");
         }},
        {"kick without a text", R"({"id":12,"op":"kick","account":801})", "kicked", [] {},
         [&] {
             ASSERT_TRUE(rig.run_until([&] { return joined.closed; }));
             EXPECT_EQ(joined.refused(), "Removed by Tessaline Staff.");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        // Messages of earlier rows are dropped before the beat. Otherwise the second broadcast's
        // check would also find the text of the first, and the exact comparison would fail.
        for (TestPlayer* p : {&joined, &other, &joining})
            p->received.clear();
        eng::json::Value reply(Kind::object);
        reply["commands"].push_back(doc(c.command));
        ASSERT_TRUE(beat(reply));
        settle();
        // The answer took in the result the heartbeat carried; the new one waits.
        ASSERT_EQ(server.done_commands.items.size(), 1u);
        const eng::json::Value& result = server.done_commands.items.back();
        // The two fallbacks differ on purpose of the comparison: a result without an id would read
        // as 99 and fail. The command 17 is no object and has no id, so its result must carry id
        // 0.
        EXPECT_EQ(result.find("id").as_uint(99), doc(c.command).find("id").as_uint(0));
        EXPECT_EQ(result.find("result").as_string(), c.result);
        c.check();
    }

    // The next heartbeat carries the result that waits, and no longer asks
    // to be listed after "unlist"; its answer leaves none waiting.
    standin.clear_requests();
    server.heartbeat(true);
    ASSERT_TRUE(rig.run_until(
        [&] { return standin.count("/v1/server/heartbeat") == 1 && !server.heartbeat_in_flight; }));
    const eng::json::Value hb = standin.requests_to("/v1/server/heartbeat").at(0).json();
    // Just the last row's result is left, id 12, since each beat of the loop carried the result of
    // the row before it and the answer took that one in.
    ASSERT_EQ(hb.find("done").items.size(), 1u);
    EXPECT_EQ(hb.find("done").at(0).find("id").as_int(0), 12);
    // The fallback is true, so a heartbeat that leaves "listed" out fails here as well: it has to
    // say false outright.
    EXPECT_FALSE(hb.find("listed").as_bool(true));
    EXPECT_TRUE(server.done_commands.items.empty());
}

TEST_F(CentralReplies, CommandsOfOneReplyRunInOrder)
{
    start();
    TestPlayer p;
    ASSERT_NE(place(p, 901, "Ninth"), nullptr);
    ASSERT_TRUE(beat(R"({"commands":[{"id":5,"op":"broadcast","text":"one"},
                                     {"id":6,"op":"broadcast","text":"two"}]})"));
    settle();
    EXPECT_EQ(notices(p, 2),
              (std::vector<std::string>{"Tessaline Staff: one", "Tessaline Staff: two"}));
    // Results wait in the order the commands ran, so the service can match them in sequence as
    // well as by id.
    ASSERT_EQ(server.done_commands.items.size(), 2u);
    EXPECT_EQ(server.done_commands.at(0).find("id").as_int(0), 5);
    EXPECT_EQ(server.done_commands.at(1).find("id").as_int(0), 6);
    // Commands that are not a list run nothing (the answer took in the two).
    p.received.clear();
    // One command given as a bare object where a list belongs. It is not run as a list of one, and
    // leaves no result.
    ASSERT_TRUE(beat(R"({"commands":{"id":7,"op":"broadcast","text":"three"}})"));
    settle();
    EXPECT_TRUE(notices(p, 2).empty());
    EXPECT_TRUE(server.done_commands.items.empty());
}

// A hostile service's reply of 50000 commands runs as many as an honest one
// could need, with one log line for the rest; those get no result, so a
// service may send them again.
TEST_F(CentralReplies, OneReplyRunsAtMost32CommandsAndRefusesTheRestInOneLine)
{
    start();
    eng::json::Value reply(Kind::object);
    reply["commands"] = doc(commands_of("reboot", 50000).c_str());
    {
        LogLines log;
        ASSERT_TRUE(beat(reply));
        // Every command that is run logs one line at level 1, even an unknown op such as "reboot",
        // so counting those lines counts the commands run.
        EXPECT_EQ(log.count(1, "QUAS: Tessaline Staff command: reboot"),
                  central_commands_per_reply);
        EXPECT_EQ(log.count(2, "QUAS: "), 1u);
        EXPECT_TRUE(log.has_line(2, "QUAS: a heartbeat reply carries 50000 staff commands; the "
                                    "first 32 are run, the rest refused"));
    }
    ASSERT_EQ(server.done_commands.items.size(), central_commands_per_reply);
    // Ids 1 and 32 at the two ends show that it is the first 32 of the list that were run, not
    // some other 32.
    EXPECT_EQ(server.done_commands.items.front().find("id").as_int(0), 1);
    EXPECT_EQ(server.done_commands.items.back().find("id").as_int(0), 32);
    // A reply of exactly the bound refuses nothing.
    reply["commands"].items.resize(central_commands_per_reply);
    {
        LogLines log;
        ASSERT_TRUE(beat(reply));
        EXPECT_EQ(log.count(2, "QUAS: "), 0u);
    }
    // Still 32 and not 64: the second heartbeat carried the first 32 results and its answer took
    // them in, then the second reply's commands added their own.
    EXPECT_EQ(server.done_commands.items.size(), central_commands_per_reply);
}

// "unlist" tells the service at once, but only when it changes the listing:
// each heartbeat's reply may carry more "unlist"s.
TEST_F(CentralReplies, ManyUnlistsSendOneHeartbeat)
{
    start();
    // The server has to be listed at first, so that the first "unlist" is a change. The other nine
    // find it unlisted already and must not force another heartbeat.
    server.options.listed = true;
    eng::json::Value reply(Kind::object);
    reply["commands"] = doc(commands_of("unlist", 10).c_str());
    standin.clear_requests();
    ASSERT_TRUE(beat(reply));
    // Every heartbeat the reply made the server send is in.
    server.central.drain(5.0);
    ASSERT_TRUE(rig.run_until([&] { return !server.heartbeat_in_flight; }));
    EXPECT_EQ(standin.count("/v1/server/heartbeat"), 2u)
        << "the beat and one forced by the first unlist";
    // Request 0 is the beat itself and request 1 the forced one, which must already tell the
    // service that listing is no longer asked for. A missing field reads as true and fails.
    EXPECT_FALSE(
        standin.requests_to("/v1/server/heartbeat").at(1).json().find("listed").as_bool(true));
    // The nine that changed nothing are answered like the first, so the service gets a result for
    // each id it sent.
    ASSERT_EQ(server.done_commands.items.size(), 10u);
    EXPECT_EQ(server.done_commands.items.back().find("result").as_string(), "unlisted");
}

// Results that come while a heartbeat is on its way wait past its answer;
// past 500 the oldest go, each at the cost of one, and the next heartbeat
// says how many in one line.
TEST_F(CentralReplies, ResultsPastFiveHundredPushOutTheOldestToldOnceWithTheNextHeartbeat)
{
    start();
    // Exactly the 32 that one reply may run, so no refusal line gets mixed into the level 2 counts
    // below.
    const std::string reply = R"({"commands":)" + commands_of("reboot", 32) + "}";
    // Served a single time, so the heartbeats later in the test are not answered with these
    // commands again.
    standin.set_fault(
        "/v1/server/heartbeat",
        {.status = 200, .body = reply, .content_type = "application/json", .times = 1});
    {
        LogLines log;
        server.heartbeat(true);
        // These are added after the heartbeat has gone out, so it did not carry them and its
        // answer must not clear them. The rig does not step in this loop, so all 490 are in the
        // list before the reply's commands add theirs.
        for (int i = 0; i < 490; ++i) {
            eng::json::Value result(Kind::object);
            result["id"] = 1000 + i;
            server.done_commands.push_back(result);
        }
        ASSERT_TRUE(rig.run_until([&] { return !server.heartbeat_in_flight; }));
        EXPECT_EQ(log.count(2, "QUAS: "), 0u) << "nothing is logged for each";
    }
    // 490 waiting and 32 from the reply make 522, which is 22 too many. Ids 1000 to 1021 go,
    // leaving 1022 at the front and the reply's last command, 32, at the back.
    ASSERT_EQ(server.done_commands.items.size(), 500u);
    EXPECT_EQ(server.done_commands.items.front().find("id").as_int(0), 1022);
    EXPECT_EQ(server.done_commands.items.back().find("id").as_int(0), 32);
    // The 500 go with the next heartbeat, which says what was dropped, and
    // its answer takes them in; the one after says nothing of it.
    standin.clear_requests();
    {
        LogLines log;
        ASSERT_TRUE(beat(R"({})"));
        EXPECT_EQ(log.count(2, "QUAS: "), 1u);
        EXPECT_TRUE(log.has_line(2, "QUAS: 500 staff command results wait for the service; older "
                                    "ones dropped since the last heartbeat: 22"));
    }
    const eng::json::Value hb = standin.requests_to("/v1/server/heartbeat").at(0).json();
    ASSERT_EQ(hb.find("done").items.size(), 500u);
    EXPECT_EQ(hb.find("done").at(0).find("id").as_int(0), 1022);
    EXPECT_TRUE(server.done_commands.items.empty());
    // The count of dropped results starts over once it has been told, so a second heartbeat with
    // nothing new dropped stays silent.
    LogLines log;
    ASSERT_TRUE(beat(R"({})"));
    EXPECT_EQ(log.count(2, "QUAS: "), 0u);
}

// [SECTION] Staff action log

TEST_F(CentralReplies, StaffActionsAreLoggedAndWaitForTheServiceFiveHundredAtMost)
{
    start();
    eng::json::Value a, t;
    a["id"] = 7;
    a["code_name"] = "Boss";
    t["id"] = 8;
    t["code_name"] = "Target";
    // Both references are used until the end of the test, so applying the second profile must
    // leave the first account where it is.
    const Account& actor = server.accounts.apply_profile(a);
    const Account& target = server.accounts.apply_profile(t);
    {
        LogLines log;
        server.log_staff_action(actor, &target, "ban", "spam", "7 days");
        // Without a target and a reason, the line keeps the gap where the target's name would
        // stand, hence the two spaces, and leaves out the "--" part.
        server.log_staff_action(actor, nullptr, "motd", "", "Hello");
        EXPECT_TRUE(log.has_line(1, "staff: Boss (#7) ban Target -- spam (7 days)"));
        EXPECT_TRUE(log.has_line(1, "staff: Boss (#7) motd  (Hello)"));
    }
    ASSERT_EQ(server.staff_log.items.size(), 2u);
    const eng::json::Value& first = server.staff_log.at(0);
    EXPECT_EQ(first.find("actor").as_uint(0), 7u);
    EXPECT_EQ(first.find("target").as_uint(0), 8u);
    EXPECT_EQ(first.find("action").as_string(), "ban");
    EXPECT_EQ(first.find("why").as_string(), "spam");
    EXPECT_EQ(first.find("detail").as_string(), "7 days");
    // The entry is stamped with the time of the action; five seconds allow for a slow run of the
    // test.
    EXPECT_NEAR(double(first.find("at").as_int(0)), double(Server::now()), 5.0);
    // An action without a target leaves the field out altogether instead of sending 0, which would
    // read as an account id.
    EXPECT_FALSE(server.staff_log.at(1).has("target"));

    // Two entries are there already, so counting from 2 to 499 adds 498 and fills the log to
    // exactly 500 with nothing pushed out.
    for (int i = 2; i < 500; ++i)
        server.log_staff_action(actor, nullptr, "channel.save", "", std::to_string(i));
    ASSERT_EQ(server.staff_log.items.size(), 500u);
    {
        // The 501st waits in place of the oldest; the next heartbeat says so.
        LogLines log;
        server.log_staff_action(actor, nullptr, "channel.save", "", "the 501st");
        EXPECT_TRUE(log.has("the 501st"));
        EXPECT_EQ(log.count(2, "QUAS: "), 0u);
    }
    ASSERT_EQ(server.staff_log.items.size(), 500u);
    // The ban was the oldest entry and made room for the new one, so the motd entry now stands
    // first.
    EXPECT_EQ(server.staff_log.items.front().find("action").as_string(), "motd");
    EXPECT_EQ(server.staff_log.items.back().find("detail").as_string(), "the 501st");

    // An answered heartbeat takes in the 500 it carried; the staff actions
    // after it, past the 500th of the run, are kept and sent in their turn.
    standin.clear_requests();
    {
        LogLines log;
        ASSERT_TRUE(beat(R"({})"));
        EXPECT_TRUE(log.has_line(2, "QUAS: 500 staff log entries wait for the service; older ones "
                                    "dropped since the last heartbeat: 1"));
    }
    const eng::json::Value hb = standin.requests_to("/v1/server/heartbeat").at(0).json();
    ASSERT_EQ(hb.find("staff_log").items.size(), 500u);
    EXPECT_EQ(hb.find("staff_log").items.back().find("detail").as_string(), "the 501st");
    EXPECT_TRUE(server.staff_log.items.empty());
    // The log is empty again at this point, so this entry is stored alone and pushes nothing out,
    // however many came before it.
    server.log_staff_action(actor, &target, "ban", "", "the 502nd");
    ASSERT_EQ(server.staff_log.items.size(), 1u);
    standin.clear_requests();
    ASSERT_TRUE(beat(R"({})"));
    const eng::json::Value next = standin.requests_to("/v1/server/heartbeat").at(0).json();
    ASSERT_EQ(next.find("staff_log").items.size(), 1u);
    EXPECT_EQ(next.find("staff_log").at(0).find("detail").as_string(), "the 502nd");
    EXPECT_TRUE(server.staff_log.items.empty());
}

// [SECTION] Accounts from a reply

TEST_F(CentralReplies, AnAccountInAReplyIsAppliedAndResentOnlyWhenKnown)
{
    start();
    TestPlayer p;
    Peer* peer = place(p, 951, "Known");
    ASSERT_NE(peer, nullptr);
    // A row is applied when its id is a number and belongs to an account the server already holds.
    // The first row renames the player, and the rows after it must leave that name alone.
    struct Case {
        const char* json;
        bool applied;
    } cases[] = {
        {R"({"id":951,"code_name":"Renamed","xp":5000})", true},
        {R"({"id":952,"code_name":"Stranger"})", false},
        {R"({"id":0,"code_name":"Nobody"})", false},
        {R"({"id":"951","code_name":"Text id"})", false},
        {R"([951])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        p.received.clear();
        // Copied before the call, because the account is changed in place and a reference would
        // show the new name on both sides of the comparison.
        const std::string name_before = peer->account->code_name;
        server.refresh_account(doc(c.json));
        settle();
        // A stranger's profile must not create an account: a reply may refresh accounts but not
        // add to them.
        EXPECT_EQ(server.accounts.find(952), nullptr);
        if (c.applied) {
            EXPECT_EQ(peer->account->code_name, "Renamed");
            EXPECT_EQ(count(p, Msg::Profile), 1u);
            EXPECT_EQ(count(p, Msg::Inventory), 1u);
        } else {
            EXPECT_EQ(peer->account->code_name, name_before);
            EXPECT_TRUE(p.received.empty());
        }
    }
}

// [SECTION] A match report's reply

class ReportReplies : public test::LinkedRig {
protected:
    // The base goes first, since `dir` and `options` belong to it. The server is not started here:
    // each test calls `start()` itself, after the recordings folder has been set.
    void SetUp() override
    {
        test::LinkedRig::SetUp();
        options.recordings_dir = dir / "recordings";
        std::filesystem::create_directories(options.recordings_dir);
    }
    // Match 12's recording, its report waiting.
    void keep_recording()
    {
        RecordingInfo info;
        info.match = 12;
        info.started = 1700000000;
        info.map = "harbor";
        // `accounts`, `names` and `teams` run in parallel: entry 0 is Red, account 1101 on team 0,
        // and entry 1 is Blue, account 1102 on team 1.
        info.accounts = {1101, 1102};
        info.names = {"Red", "Blue"};
        info.teams = {0, 1};
        info.finished = true;
        info.winner = 0;
        info.report_waiting = true;
        ASSERT_TRUE(server.write_recording_info(info));
        server.disk.finish();
    }
    std::string info_text()
    {
        // Waits for pending disk work, so that the text read is what the server last wrote. A file
        // that cannot be read comes back as an empty string.
        server.disk.finish();
        return eng::fs::read_text(options.recordings_dir + "/12.info").value_or("");
    }
    // Posts a report through the link as the match does and hands its
    // reply to the server, with the stand-in answering as `fault` says.
    void report(const tlntest::StandinFault& fault, const std::map<uint64_t, uint32_t>& players)
    {
        if (fault.status != 0) standin.set_fault("/v1/server/report", fault);
        bool answered = false;
        eng::json::Value body(Kind::object);
        body["match_id"] = 12;
        server.central.post(
            "/v1/server/report", body,
            [&, players](const QuasReply& reply) {
                server.apply_report_reply(12, players, reply);
                answered = true;
            },
            5.0);
        // The reply is handed over while the rig runs. Settling afterwards lets the messages it
        // caused reach the players before a test looks at them, and clearing the faults keeps this
        // answer from the next report.
        ASSERT_TRUE(rig.run_until([&] { return answered; }));
        settle();
        standin.clear_faults();
    }
    static tln::proto::MatchRewards rewards_of(const TestPlayer& p)
    {
        tln::proto::MatchRewards r;
        // A missing message fails the test and gives back empty rewards, so the caller's own
        // comparisons can still run.
        const eng::net::Bytes* m = p.find(Msg::MatchRewards);
        EXPECT_NE(m, nullptr);
        if (m) {
            EXPECT_TRUE(tln::proto::decode_match_rewards(*m, r));
        }
        return r;
    }
};

TEST_F(ReportReplies, ARefusalSettlesTheRecordingAnOutageKeepsItWaiting)
{
    // A 403 is an answer: the report is settled, and the players read the service's own "error"
    // text. A 503 is an outage: the recording keeps waiting, and the players read that the match
    // will be counted later.
    struct Case {
        const char* what;
        tlntest::StandinFault fault;
        bool settled;
        const char* text;
    } cases[] = {
        {"403",
         {.status = 403, .body = R"({"error":"This server may not report."})",
          .content_type = "application/json"},
         true, "Quillon refused this match's report: This server may not report."},
        {"503", {.status = 503, .body = "busy"}, false,
         "Quillon's services are down: this match is kept and counted as soon as they are back."},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keep_recording();
        // The flag has to be in the file beforehand. Without this, the later check that it is gone
        // would also pass on a file that was never written.
        ASSERT_NE(info_text().find("report_waiting = true"), std::string::npos);
        TestPlayer red, gone;
        Peer* pr = place(red, 1101, "Red");
        Peer* pg = place(gone, 1102, "Blue");
        ASSERT_TRUE(pr && pg);
        const uint32_t gone_link = pg->link_id;
        pg->account = nullptr; // that link no longer plays under the account
        LogLines log;
        // The map still names the second link for account 1102, although the link has lost that
        // account. The server has to compare the two before sending, and that link gets no rewards
        // message.
        report(c.fault, {{1101, pr->link_id}, {1102, gone_link}});
        EXPECT_EQ(server.recordings.at(12).report_waiting, !c.settled);
        // Once settled, the file no longer mentions `report_waiting` at all; it is not written as
        // false.
        EXPECT_EQ(info_text().find("report_waiting") == std::string::npos, c.settled);
        const tln::proto::MatchRewards r = rewards_of(red);
        EXPECT_TRUE(r.rows.empty());
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(gone.find(Msg::MatchRewards), nullptr);
        EXPECT_EQ(log.has(3, "QUAS: match 12's report refused: "), c.settled);
    }
}

TEST_F(ReportReplies, AForfeitGivesNoRowButItsNoticesAndProfileStillGo)
{
    start();
    keep_recording();
    TestPlayer stayed, quit;
    Peer* ps = place(stayed, 1101, "Red");
    Peer* pq = place(quit, 1102, "Blue");
    ASSERT_TRUE(ps && pq);
    // Four entries, one reward row. The forfeit by 1102 gives none, the second entry for 1101 is
    // ignored, so its 99999 never shows, and 5555 is not among the players handed over.
    eng::json::Value reply = doc(R"({"ok":true,"rewards":[
        {"account":1102,"forfeit":true,"bags":2,"dropped":3,"xp_capped":true,
         "worn":[{"name":"M4A1","left":12},{"name":"AK-74","left":0}],
         "quests_done":["Win 3 matches"]},
        {"account":1101,"xp":1200,"sp":340,"ranked_up":true,"bags":1,"won":true,
         "special":6,"set":2,"clan_points":9,"sp_pct":150,"levels_left":4},
        {"account":1101,"xp":99999},
        {"account":5555,"xp":10}]})");
    standin.route("POST", "/v1/server/report", [&](const tlntest::StandinRequest&) {
        return tlntest::StandinAnswer::json(200, reply);
    });
    // Earlier steps may have fetched profiles already, so the test counts from here instead of
    // from zero.
    const size_t profiles = standin.count("/v1/server/profile");
    report({}, {{1101, ps->link_id}, {1102, pq->link_id}});
    EXPECT_FALSE(server.recordings.at(12).report_waiting);

    // The row names the player by link id, not by account id. Fields that the entry leaves out,
    // such as `xp_pct`, keep the default of the struct.
    tln::proto::RewardRow expected;
    expected.id = int32_t(ps->link_id);
    expected.xp = 1200;
    expected.sp = 340;
    expected.ranked_up = 1;
    expected.bags = 1;
    expected.sp_pct = 150;
    expected.won = 1;
    expected.special = 6;
    expected.set = 2;
    expected.clan_points = 9;
    expected.levels_left = 4;
    // The one who quit receives the same table as the one who stayed, without a row of his own.
    // The text is empty because it is used for reports that were not accepted.
    for (const TestPlayer* p : {&stayed, &quit}) {
        const tln::proto::MatchRewards r = rewards_of(*p);
        EXPECT_TRUE(r.text.empty());
        EXPECT_EQ(r.rows, std::vector<tln::proto::RewardRow>{expected});
    }
    // The notices come in a fixed order that differs from the order of the fields in the reply. An
    // item with 12 left is wearing out, one with 0 is broken. "dropped" is a kind of box and not a
    // number of boxes: 3 is looked up for its display name. The bags are announced although this
    // entry has no "ranked_up".
    EXPECT_EQ(notices(quit),
              (std::vector<std::string>{
                  "Your M4A1 is wearing out: 12% left. Mend it in your inventory.",
                  "Your AK-74 is broken: it stays behind until it is mended (Inventory).",
                  "Promoted! 2 Duffle Bags in your inventory's Gift tab.",
                  "Quest done: Win 3 matches. Collect it under Rewards.",
                  std::string("You found a ") + tln::box_kind_info(3).display_name +
                      "! It is in your inventory's Gift tab.",
                  "Daily experience limit reached: SP still counts; resets at 00:00 UTC.",
              }));
    EXPECT_EQ(notices(stayed),
              std::vector<std::string>{"Promoted! 1 Duffle Bag in your inventory's Gift tab."});
    // Both profiles fetched again, once each.
    ASSERT_TRUE(rig.run_until([&] { return standin.count("/v1/server/profile") >= profiles + 2; }));
    // The wait above ends as soon as two more fetches are in. Settling gives a surplus third one
    // time to show before the exact count.
    settle();
    EXPECT_EQ(standin.count("/v1/server/profile"), profiles + 2);
}

TEST_F(ReportReplies, RowFieldsOfTheWrongKindOrRangeTakeTheirDefaults)
{
    start();
    TestPlayer p;
    Peer* peer = place(p, 1101, "Red");
    ASSERT_NE(peer, nullptr);
    // Built by hand and passed straight to the server, with no request behind it. No recording of
    // match 12 is kept in this test, so the rows must come through without one.
    QuasReply reply;
    reply.status = 200;
    reply.json = doc(R"({"rewards":[{"account":1101,"xp":"5","sp":-4,"bags":900,"dropped":12,
        "sp_pct":70000,"xp_pct":"9","won":"yes","special":65536,"set":256,
        "levels_left":1000,"worn":"M4A1","quests_done":[5]}]})");
    server.apply_report_reply(12, {{1101, peer->link_id}}, reply);
    settle();
    // Text, negative numbers and values too large for their field, such as 65536 for 16 bits or
    // 256 for 8, fall back to the default. `bags` and `levels_left` are limited instead: 900 and
    // 1000 both become 255.
    tln::proto::RewardRow defaults;
    defaults.id = int32_t(peer->link_id);
    defaults.bags = 255;      // cut to its byte
    defaults.levels_left = 255;
    EXPECT_EQ(rewards_of(p).rows, std::vector<tln::proto::RewardRow>{defaults});
    // The bags notice is the sole one: box kind 12, a "worn" that is text and a quest that is a
    // number produce no notice, and the limited 255 is what the player reads.
    EXPECT_EQ(notices(p),
              std::vector<std::string>{"Promoted! 255 Duffle Bags in your inventory's Gift tab."});
}

} // namespace
} // namespace tlns
