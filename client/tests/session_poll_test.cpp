// The service poll against the stand-in over real HTTP, on a session clock
// the test moves: its pace in each mode, its document, the reply's cursor,
// intervals and revision, and each kind of event.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "client/session/session.h"
#include "eng/log.h"
#include "game/proto/shop.h"
#include "tests/quas_standin/standin.h"

using namespace tln;

namespace {

// With no second argument the event carries a default-made value as its data, which is how the
// clan and friends cases send a kind alone.
eng::json::Value event(const std::string& kind, eng::json::Value data = {})
{
    eng::json::Value e;
    e["kind"] = kind;
    e["data"] = std::move(data);
    return e;
}

// Builds the smallest reply the tests use: cursor 1 and the events, with no "rev" or "intervals".
// Tests that need those add them to the result.
eng::json::Value reply_of(std::vector<eng::json::Value> events)
{
    eng::json::Value doc;
    doc["cursor"] = 1;
    eng::json::Value& list = doc["events"];
    // Set to an array before the loop, so that an empty list of events still goes out as an array.
    list = eng::json::Value(eng::json::Kind::array);
    for (eng::json::Value& e : events)
        list.push_back(std::move(e));
    return doc;
}

struct Poll : ::testing::Test {
    tlntest::QuasStandin standin;
    Session session;
    // The session clock in seconds, not wall time. at() stores the last time it was given, so a
    // test can step on from it.
    double t = 100.0;

    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(standin.start());
        standin.add_account("token-poll", {77, "Poller", 0, 0, 0, 3, 0});
        session.set_service(standin.base(), "");
        // Same token as the account added above. The signed-in state is written straight into the
        // session, so no sign-in request is made.
        session.quas.token = "token-poll";
        session.signed_in = true;
        // The revision the session already holds. A reply has to carry more than 3 before the
        // profile is fetched.
        session.profile_rev = 3;
    }
    // One update at `time`; a poll it sends is answered before returning.
    void at(double time)
    {
        t = time;
        session.update(t);
        // The deadline runs on real time while the session is updated with the same t each time
        // round. Waiting therefore cannot make another poll due, and a request that never finishes
        // ends the loop after 10 s instead of hanging the test.
        const double end = eng::now() + 10.0;
        // Waiting on busy_count as well as the poll covers the requests a reply sets off, such as
        // the profile or mail fetch, so their counts can be checked as soon as at() returns.
        while ((session.poll_pending || session.quas.busy_count() != 0) && eng::now() < end) {
            eng::sleep_for(0.002);
            session.update(t);
        }
    }
    // Counts from the start of the test or from the last clear_requests().
    size_t polls() const { return standin.count("/v1/poll"); }
};

TEST_F(Poll, ThePaceFollowsTheModeAndTheLastPoll)
{
    // The match pace is 15 s. The first poll goes out at 100 without a wait, so 114.9 is still too
    // early and 115 is due.
    session.poll_mode = Session::poll_match;
    at(100.0);
    EXPECT_EQ(polls(), 1u);
    at(114.9);
    EXPECT_EQ(polls(), 1u);
    at(115.0);
    EXPECT_EQ(polls(), 2u);
    // Back in the menus: due 6 s after the last poll.
    session.poll_mode = Session::poll_menu;
    at(120.9);
    EXPECT_EQ(polls(), 2u);
    at(121.0);
    EXPECT_EQ(polls(), 3u);
    // The last poll was at 121, so one at 124 shows that the wait in chat is at most 3 s.
    session.poll_mode = Session::poll_chat;
    at(124.0);
    EXPECT_EQ(polls(), 4u);
    // A purchase that went through: the service has news at once.
    session.on_message(proto::encode_shop_result({1, "Bought."}), 124.5);
    at(124.5);
    EXPECT_EQ(polls(), 5u);
    // A refused purchase, with 0 as its result, must not hurry the next poll. Only 0.1 s has
    // passed since the poll at 124.5, so the count stays at 5.
    session.on_message(proto::encode_shop_result({0, "Refused."}), 124.6);
    at(124.6);
    EXPECT_EQ(polls(), 5u);
}

TEST_F(Poll, FirstPollSaysSoThenTheCursorGoesBack)
{
    eng::json::Value first = reply_of({});
    first["cursor"] = 41;
    standin.push_poll_reply(first);
    at(100.0);
    at(110.0);
    const std::vector<tlntest::StandinRequest> sent = standin.requests_to("/v1/poll");
    ASSERT_EQ(sent.size(), 2u);
    // The bodies are compared as exact text, so the order of members counts, and so does the
    // absence of "first" from the second request.
    EXPECT_EQ(sent[0].body, R"({"cursor":0,"first":true})");
    EXPECT_EQ(sent[1].body, R"({"cursor":41})");
    EXPECT_FALSE(session.poll_first);
    EXPECT_EQ(session.poll_cursor, 41u);
}

TEST_F(Poll, AFailedPollChangesNothingButTheServiceState)
{
    tlntest::StandinFault fault;
    fault.status = 503;
    fault.body = "down";
    // The fault is used up by one request, so the poll at 106 gets a normal answer.
    fault.times = 1;
    standin.set_fault("/v1/poll", fault);
    at(100.0);
    EXPECT_TRUE(session.service_down);
    // The failed poll does not count as the first, so the next one still announces itself as such.
    // It also must not stay pending.
    EXPECT_TRUE(session.poll_first);
    EXPECT_FALSE(session.poll_pending);
    at(106.0);
    EXPECT_FALSE(session.service_down);
    EXPECT_FALSE(session.poll_first);
}

TEST_F(Poll, IntervalsAreClampedAndNoPollWhileSignedOut)
{
    eng::json::Value doc = reply_of({});
    doc["intervals"]["chat"] = 0.5;
    doc["intervals"]["menu"] = 500;
    standin.push_poll_reply(doc);
    at(100.0);
    // The order is chat, menu, match. Here 0.5 is raised to 1 and 500 is cut to 120, while match,
    // which the reply leaves out, keeps its 15.
    EXPECT_EQ(session.poll_intervals[0], 1.0);
    EXPECT_EQ(session.poll_intervals[1], 120.0);
    EXPECT_EQ(session.poll_intervals[2], 15.0);
    // The other ends: nothing below 1, 2 and 5 s.
    eng::json::Value low = reply_of({});
    low["intervals"]["chat"] = 0;
    low["intervals"]["menu"] = 1;
    low["intervals"]["match"] = 2;
    low["intervals"]["ignored"] = 9;
    standin.push_poll_reply(low);
    // The menu interval is now 120 s, so the next menu poll would wait until 220. In chat the
    // interval is 1 s, which makes a poll due at 101 and lets the second reply be read.
    session.poll_mode = Session::poll_chat;
    at(101.0);
    EXPECT_EQ(polls(), 2u);
    EXPECT_EQ(session.poll_intervals[0], 1.0);
    EXPECT_EQ(session.poll_intervals[1], 2.0);
    EXPECT_EQ(session.poll_intervals[2], 5.0);
    session.signed_in = false;
    // Far beyond every interval, so only being signed out can hold the poll back.
    at(500.0);
    EXPECT_EQ(polls(), 2u);
}

TEST_F(Poll, AHigherRevisionFetchesTheProfileOnce)
{
    eng::json::Value same = reply_of({});
    same["rev"] = 3;
    eng::json::Value higher = reply_of({});
    higher["rev"] = 9;
    // Replies are served in the order they are pushed: revision 3 equals the one held and fetches
    // nothing, the first 9 fetches the profile, and the second 9 finds it already held.
    standin.push_poll_reply(same);
    standin.push_poll_reply(higher);
    standin.push_poll_reply(higher);
    at(100.0);
    EXPECT_EQ(standin.count("/v1/me"), 0u);
    at(106.0);
    EXPECT_EQ(standin.count("/v1/me"), 1u);
    EXPECT_EQ(session.profile_rev, 9u);
    EXPECT_EQ(session.service_rev, 9u);
    EXPECT_EQ(session.code_name, "Poller"); // the profile was read
    at(112.0);
    EXPECT_EQ(standin.count("/v1/me"), 1u);
}

TEST_F(Poll, EachKindOfEvent)
{
    // Makes an event's data from key and value pairs. The values are copied, so the same server
    // object can serve several cases.
    auto data = [](std::initializer_list<std::pair<const char*, eng::json::Value>> members) {
        eng::json::Value d(eng::json::Kind::object);
        for (const auto& [key, value] : members)
            d[key] = value;
        return d;
    };
    eng::json::Value mark_clan;
    mark_clan["clan"] = "Wolves";
    mark_clan["from"] = "Alpha";
    eng::json::Value later_clan = mark_clan;
    later_clan["from"] = "Beta";
    eng::json::Value server;
    server["id"] = 55;
    server["name"] = "Elsewhere";
    server["address"] = "192.0.2.7";
    // An invitation's end is in wall-clock seconds and is not measured on the session clock t. A
    // minute either way leaves room for a slow run.
    const int64_t soon = int64_t(std::time(nullptr)) + 60;
    const int64_t past = int64_t(std::time(nullptr)) - 60;
    // One row of the table. An empty setup is skipped, and check runs once the reply has been
    // handled. An ASSERT inside check leaves only that lambda, so the later cases still run.
    struct Case {
        const char* what;
        std::vector<eng::json::Value> events;
        std::function<void(Session&)> setup;
        std::function<void(const Session&, const tlntest::QuasStandin&)> check;
    };
    const std::vector<Case> cases = {
        {"mail from the service", {event("mail", data({{"system", true}}))}, nullptr,
         [](const Session& s, const tlntest::QuasStandin& q) {
             ASSERT_EQ(s.notices.size(), 1u);
             EXPECT_EQ(s.notices[0].kind, 0);
             EXPECT_EQ(s.notices[0].text, "Quillon left you a message: see your inbox.");
             // Mail does two things: it posts the notice and has the mail list fetched.
             EXPECT_EQ(q.count("/v1/mail"), 1u);
         }},
        {"mail from a soldier", {event("mail", data({{"from", " Viper\x01"}}))}, nullptr,
         [](const Session& s, const tlntest::QuasStandin&) {
             ASSERT_EQ(s.notices.size(), 1u);
             // The name was sent with a leading space and a control character, and neither reaches
             // the text.
             EXPECT_EQ(s.notices[0].text, "Viper left you a message: see your inbox.");
         }},
        {"clan", {event("clan")}, nullptr,
         [](const Session&, const tlntest::QuasStandin& q) { EXPECT_EQ(q.count("/v1/clan"), 1u); }},
        {"friends", {event("friends")}, nullptr,
         [](const Session&, const tlntest::QuasStandin& q) {
             EXPECT_EQ(q.count("/v1/friends"), 1u);
         }},
        {"notice", {event("notice", data({{"kind", 9}, {"text", "Maintenance at noon."}}))},
         nullptr,
         [](const Session& s, const tlntest::QuasStandin&) {
             ASSERT_EQ(s.notices.size(), 1u);
             // The event asked for kind 9, which is held to 3.
             EXPECT_EQ(s.notices[0].kind, 3);
             EXPECT_EQ(s.notices[0].text, "Maintenance at noon.");
         }},
        {"whisper",
         {event("whisper", data({{"from", "Ghost"}, {"text", "psst"}, {"role", 2}}))}, nullptr,
         [](const Session& s, const tlntest::QuasStandin&) {
             ASSERT_EQ(s.lobby_chat.size(), 1u);
             const proto::ChatLine& line = s.lobby_chat[0].line;
             EXPECT_EQ(line.scope, 4);
             EXPECT_EQ(line.sender, "Ghost");
             EXPECT_EQ(line.team, 2);
             EXPECT_EQ(line.text, "psst");
             // The role of 2 in the event arrives as 1. The clan chat case below sends no role and
             // gets 0.
             EXPECT_EQ(line.role, 1);
             EXPECT_EQ(s.last_whisperer, "Ghost");
         }},
        {"clan chat",
         {event("clan_chat", data({{"from", "Alpha"}, {"text", "rally"}}))},
         [](Session& s) {
             proto::ClanState clan;
             // The event names no clan. The line takes "Wolves" from the session's own clan, which
             // must be in place before the poll.
             clan.member = true;
             clan.name = "Wolves";
             s.clan = clan;
         },
         [](const Session& s, const tlntest::QuasStandin&) {
             ASSERT_EQ(s.lobby_chat.size(), 1u);
             EXPECT_EQ(s.lobby_chat[0].line.scope, 6);
             EXPECT_EQ(s.lobby_chat[0].line.clan, "Wolves");
             EXPECT_EQ(s.lobby_chat[0].line.role, 0);
         }},
        {"two clan invitations from one clan", {event("clan_invite", mark_clan),
                                                event("clan_invite", later_clan)},
         nullptr,
         [](const Session& s, const tlntest::QuasStandin&) {
             // Both invitations come in one reply and name the same clan, so the later one
             // replaces the earlier instead of adding a second entry.
             ASSERT_EQ(s.clan_invitations.size(), 1u);
             EXPECT_EQ(s.clan_invitations[0].from, "Beta");
         }},
        {"room invitation",
         {event("room_invite", data({{"until", soon}, {"server", server}, {"from", "Pal"},
                                     {"channel", 300}, {"room", 70000}}))},
         nullptr,
         [](const Session& s, const tlntest::QuasStandin&) {
             ASSERT_TRUE(s.server_invitation);
             EXPECT_TRUE(s.server_invitation->valid);
             EXPECT_EQ(s.server_invitation->server.id, 55u);
             EXPECT_EQ(s.server_invitation->server.name, "Elsewhere");
             EXPECT_EQ(s.server_invitation->inviter, "Pal");
             // Numbers too large are held at the top of their range, not wrapped: 300 becomes 255
             // rather than 44, and 70000 becomes 65535 rather than 4464.
             EXPECT_EQ(s.server_invitation->channel, 255);
             EXPECT_EQ(s.server_invitation->room, 65535);
         }},
        {"room invitation run out",
         {event("room_invite", data({{"until", past}, {"server", server}}))}, nullptr,
         [](const Session& s, const tlntest::QuasStandin&) { EXPECT_FALSE(s.server_invitation); }},
        {"room invitation while refusing them",
         {event("room_invite", data({{"until", soon}, {"server", server}}))},
         [](Session& s) { s.accept_room_invites = 0; },
         [](const Session& s, const tlntest::QuasStandin&) { EXPECT_FALSE(s.server_invitation); }},
        {"room invitation to the server the player is on",
         {event("room_invite", data({{"until", soon}, {"server", server}}))},
         [](Session& s) {
             proto::ServerInfo info;
             // Same id as the server in the invitation, which is what makes it the player's
             // current one.
             info.id = 55;
             s.server_info = info;
         },
         [](const Session& s, const tlntest::QuasStandin&) { EXPECT_FALSE(s.server_invitation); }},
        {"room invitation by the service's clock",
         {event("room_invite", data({{"until", soon}, {"server", server}}))},
         [](Session& s) { s.clock_offset = 120; }, // the service is ahead: run out
         [](const Session& s, const tlntest::QuasStandin&) { EXPECT_FALSE(s.server_invitation); }},
        {"gift", {event("gift", data({{"from", "Santa"}, {"name", "Gold Rifle"}}))}, nullptr,
         [](const Session& s, const tlntest::QuasStandin&) {
             ASSERT_EQ(s.notices.size(), 1u);
             EXPECT_EQ(s.notices[0].kind, 1);
             EXPECT_EQ(s.notices[0].text,
                       "Santa sent you a gift: Gold Rifle. It waits in your inventory's Gift tab.");
         }},
        {"an unknown kind", {event("weather", data({{"text", "rain"}}))}, nullptr,
         [](const Session& s, const tlntest::QuasStandin&) {
             EXPECT_TRUE(s.notices.empty());
             EXPECT_TRUE(s.lobby_chat.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session& s = session;
        // All cases share one session, so whatever a setup changes or a check reads is put back
        // first. A new case that touches other state needs it reset here too.
        s.notices.clear();
        s.lobby_chat.clear();
        s.clan_invitations.clear();
        s.server_invitation.reset();
        s.server_info.reset();
        s.clan.reset();
        s.last_whisperer.clear();
        s.accept_room_invites = 1;
        s.clock_offset = 0;
        if (c.setup) c.setup(s);
        // Clearing the counts lets each case expect exactly one poll and its own fetches.
        standin.clear_requests();
        standin.push_poll_reply(reply_of(c.events));
        // at() stores the new time in t, so the cases run at 106, 112 and so on, each a full menu
        // interval after the last.
        at(t + 6.0);
        // Stops the whole test, since a reply left unread would be served to the next case.
        ASSERT_EQ(polls(), 1u);
        c.check(s, standin);
    }
}

TEST_F(Poll, TenThousandEventsAskForEachListOnce)
{
    std::vector<eng::json::Value> events;
    for (int i = 0; i < 10000; ++i)
        events.push_back(event(i % 2 ? "mail" : "friends", {}));
    standin.push_poll_reply(reply_of(std::move(events)));
    at(100.0);
    // Odd numbers are mail and even ones friends, 5000 of each. Every mail event posts its notice,
    // yet each list is fetched once for the whole reply.
    EXPECT_EQ(session.notices.size(), 5000u);
    EXPECT_EQ(standin.count("/v1/mail"), 1u);
    EXPECT_EQ(standin.count("/v1/friends"), 1u);
    // An event handled on its own asks at once.
    session.on_service_event("clan", eng::json::Value(), t);
    // The clock has not moved since the poll, so no new one is due and this only waits for the
    // clan request.
    at(t);
    EXPECT_EQ(standin.count("/v1/clan"), 1u);
}

} // namespace
