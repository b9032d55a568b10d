// The stand-in service's social fixture over HTTP, as the self-test and its
// companion meet it: the fixture accounts, the friend request and the
// makers' mail, the self-test owning the fixture clan (also in the profile a
// game server reads), and the clan operations the scenario walks through,
// each refused where the game's clan rights refuse it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "eng/http.h"
#include "eng/json.h"
#include "game/service/self_test_fixture.h"
#include "tests/quas_standin/standin.h"

namespace {

namespace at = tln::autotest;
using eng::json::Value;

struct SocialFixture : testing::Test {
    tlntest::QuasStandin standin;
    const std::string self = tlntest::QuasStandin::fixture_token("Autotest");

    void SetUp() override
    {
        // A failed assertion here leaves SetUp, and the framework then skips the test body, so no
        // request is sent to a service that never started.
        ASSERT_TRUE(standin.start());
        // The self-test's own account, as its sign-in made it.
        standin.add_account(self, {5001, "Autotest", 0, 0, 0, 1, 0});
        // Seeded after the account of that name was added: the tests expect this same account to
        // own the clan and to hold the friends and mail.
        standin.seed_social_fixture("Autotest");
    }
    // Tokens derive from the code name alone, the same way as self, so a test can act as any
    // fixture account without signing it in.
    std::string token(const char* code_name) { return tlntest::QuasStandin::fixture_token(code_name); }

    struct Reply {
        int status = 0;
        Value json;
    };
    Reply call(const std::string& method, const std::string& path, const std::string& bearer,
               const std::string& body = {})
    {
        eng::net::HttpRequest r;
        r.method = method;
        r.url = standin.base() + path;
        r.headers = {{"Authorization", "Bearer " + bearer}, {"Content-Type", "application/json"}};
        r.body = body;
        const eng::net::HttpResponse response = eng::net::http_request(r);
        Reply reply;
        reply.status = response.status;
        eng::json::parse(response.body, reply.json);
        return reply;
    }
    Value clan_as(const std::string& bearer) { return call("GET", "/v1/clan", bearer).json; }
    // Gives -1 for a name not in the clan and 99 for a member without a rank, because 0 is a real
    // rank, the Recruit's. The tests also show 2 for a Lieutenant and 4 for the Owner.
    int rank_of(const Value& clan, const char* name)
    {
        for (const Value& m : clan.find("members").items)
            if (m.find("name").as_string() == name) return int(m.find("rank").as_uint(99));
        return -1;
    }
};

TEST_F(SocialFixture, TheThreeAccountsAreKnownByTheirTokensAndNames)
{
    for (const char* name :
         {at::fixture_first_account, at::fixture_second_account, at::fixture_third_account}) {
        const Reply me = call("GET", "/v1/me", token(name));
        EXPECT_EQ(me.status, 200) << name;
        EXPECT_EQ(me.json.find("code_name").as_string(), name);
        // Whispers reach them.
        const Reply whisper = call("POST", "/v1/whisper", self,
                                   std::string(R"({"to":")") + name + R"(","text":"hi"})");
        EXPECT_EQ(whisper.status, 200) << name;
    }
}

TEST_F(SocialFixture, TheListsHoldAFriendARequestAndTheMakersUnreadMessage)
{
    const Value friends = call("GET", "/v1/friends", self).json;
    ASSERT_EQ(friends.find("entries").items.size(), 2u);
    int asking = 0, friends_online = 0;
    // Counts rather than indexes, so the order of the list does not matter. State 1 is a request
    // and 0 a friend; the fallback 9 keeps an entry without a state out of both counts. The name
    // checks run only inside a matching branch, so the totals below are what prove that both
    // entries were there.
    for (const Value& f : friends.find("entries").items) {
        const std::string name = f.find("name").as_string();
        if (f.find("state").as_uint(9) == 1) {
            ++asking;
            EXPECT_EQ(name, at::fixture_first_account);
        }
        if (f.find("state").as_uint(9) == 0 && f.find("online").as_bool(false)) {
            ++friends_online;
            EXPECT_EQ(name, at::fixture_second_account);
        }
    }
    EXPECT_EQ(asking, 1);
    EXPECT_EQ(friends_online, 1);

    const Value mail = call("GET", "/v1/mail", self).json;
    int system = 0, unread = 0;
    for (const Value& m : mail.find("items").items) {
        // A message without the flag counts as read, so it cannot help reach the expected two.
        // With one system message among them, at least one of the unread two is ordinary mail.
        unread += !m.find("read").as_bool(true);
        if (m.find("system").as_bool(false)) {
            ++system;
            EXPECT_EQ(m.find("from").as_string(), "Quillon");
        }
    }
    EXPECT_EQ(system, 1);
    EXPECT_EQ(unread, 2);
}

TEST_F(SocialFixture, TheSelfTestOwnsTheFixtureClanAndItsProfileSaysSo)
{
    const Value clan = clan_as(self);
    // The fallbacks here are the wrong answer on purpose: false where true is expected, true where
    // false is, so a missing field fails the check.
    EXPECT_TRUE(clan.find("member").as_bool(false));
    EXPECT_EQ(clan.find("name").as_string(), at::fixture_clan);
    EXPECT_EQ(clan.find("my_rank").as_uint(0), 4u);
    EXPECT_EQ(rank_of(clan, at::fixture_third_account), 1);
    ASSERT_EQ(clan.find("applicants").items.size(), 1u);
    EXPECT_EQ(clan.find("applicants").items[0].find("name").as_string(), at::fixture_second_account);
    EXPECT_EQ(clan.find("log").items.size(), 2u);
    EXPECT_FALSE(clan.find("open").as_bool(true));

    // What a game server learns of each account.
    const Value profile = call("GET", "/v1/me", self).json;
    EXPECT_EQ(profile.find("clan").find("name").as_string(), at::fixture_clan);
    EXPECT_EQ(profile.find("clan").find("rank").as_uint(0), 4u);
    EXPECT_NE(profile.find("clan").find("id").as_uint(0), 0u);
    const Value first = call("GET", "/v1/me", token(at::fixture_first_account)).json;
    // An account in no clan has a null clan in its profile, not an object with an empty name or a
    // zero id.
    EXPECT_EQ(first.find("clan").kind, eng::json::Kind::null);
    EXPECT_FALSE(clan_as(token(at::fixture_first_account)).find("member").as_bool(true));
}

TEST_F(SocialFixture, TheClanOperationsFollowTheClansRights)
{
    const std::string third = token(at::fixture_third_account);
    const std::string first = token(at::fixture_first_account);
    struct Case {
        std::string who;
        const char* body;
        int status;
        // Left empty for refused operations, which are judged by status and by the clan's log
        // instead.
        std::function<bool(const Value& clan)> then; // the clan as its Owner sees it
    };
    // The rows are one story and run in order against the same clan. The third account starts at
    // rank 1 and is refused, is raised to 2, then may lift the newly accepted member from 0 to 1,
    // but not on to 2, its own rank. The names inside the JSON are spelled out, so they must
    // change together with the fixture's constants.
    const Case cases[] = {
        {third, R"({"op":"promote","code_name":"Autotest"})", 403, nullptr},
        {third, R"({"op":"notice","text":"mine now"})", 403, nullptr},
        {self, R"({"op":"promote","code_name":"Nobody"})", 404, nullptr},
        {self, R"({"op":"promote","code_name":"Marlow"})", 200,
         [&](const Value& c) { return rank_of(c, "Marlow") == 2; }},
        {self, R"({"op":"accept","code_name":""})", 200,
         [&](const Value& c) {
             // An empty code_name takes the waiting applicant. Only one is seeded, so the same
             // request in the next row finds nobody and gets 404.
             return rank_of(c, "Tobin") == 0 && c.find("applicants").items.empty();
         }},
        {self, R"({"op":"accept","code_name":""})", 404, nullptr},
        // A Lieutenant raises a Recruit, never one to his own rank.
        {third, R"({"op":"promote","code_name":"Tobin"})", 200,
         [&](const Value& c) { return rank_of(c, "Tobin") == 1; }},
        {third, R"({"op":"promote","code_name":"Tobin"})", 403, nullptr},
        {self, R"({"op":"set_open","text":"maybe"})", 400, nullptr},
        {self, R"({"op":"set_open","text":"open"})", 200,
         [](const Value& c) { return c.find("open").as_bool(false); }},
        {self, R"({"op":"notice","text":"Scrims on Fridays. Recruits welcome."})", 200,
         [](const Value& c) {
             return c.find("notice").as_string() == "Scrims on Fridays. Recruits welcome.";
         }},
        {self, R"({"op":"apply","text":"Dryrunners"})", 403, nullptr}, // in a clan already
        {first, R"({"op":"apply","text":"Nowhere"})", 404, nullptr},
        // Open: in at once.
        {first, R"({"op":"apply","text":"Dryrunners"})", 200,
         [&](const Value& c) { return rank_of(c, "Wrenna") == 0; }},
        {self, R"({"op":"dance"})", 400, nullptr},
    };
    size_t log_lines = clan_as(self).find("log").items.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Reply reply = call("POST", "/v1/clan", c.who, c.body);
        EXPECT_EQ(reply.status, c.status);
        // Read back as the Owner whoever acted, so each row is checked from the same view.
        const Value clan = clan_as(self);
        if (c.then) {
            EXPECT_TRUE(c.then(clan));
            EXPECT_TRUE(c.then(reply.json.find("state"))); // as the actor sees it
        }
        const size_t now_lines = clan.find("log").items.size();
        // A refused operation must leave no line in the clan's log. For accepted ones the count is
        // only carried forward as the next row's baseline.
        if (c.status != 200) {
            EXPECT_EQ(now_lines, log_lines);
        }
        log_lines = now_lines;
    }
}

TEST_F(SocialFixture, AClosedClanKeepsTheApplicationUntilItIsTaken)
{
    const std::string first = token(at::fixture_first_account);
    // The name is sent in lower case and comes back below in the clan's own spelling, so the
    // lookup ignores case. The fixture clan starts closed, which is why a 200 here means an
    // application and not membership.
    EXPECT_EQ(call("POST", "/v1/clan", first, R"({"op":"apply","text":"dryrunners"})").status, 200);
    const Value asked = clan_as(first);
    EXPECT_FALSE(asked.find("member").as_bool(true));
    EXPECT_EQ(asked.find("applied").as_string(), at::fixture_clan);
    const Value clan = clan_as(self);
    ASSERT_EQ(clan.find("applicants").items.size(), 2u);
    // The seeded applicant stays at index 0 and the new one follows, so the list runs from oldest
    // to newest.
    EXPECT_EQ(clan.find("applicants").items[1].find("name").as_string(), at::fixture_first_account);

    // Named, the later one is taken; the oldest still waits.
    EXPECT_EQ(call("POST", "/v1/clan", self, R"({"op":"accept","code_name":"Wrenna"})").status, 200);
    EXPECT_TRUE(clan_as(first).find("member").as_bool(false));
    const Value after = clan_as(self);
    ASSERT_EQ(after.find("applicants").items.size(), 1u);
    EXPECT_EQ(after.find("applicants").items[0].find("name").as_string(), at::fixture_second_account);
}

TEST_F(SocialFixture, FoundingAndInvitingStillWorkBesideTheFixture)
{
    const std::string first = token(at::fixture_first_account);
    const Reply made = call("POST", "/v1/clan", first,
                            R"({"op":"create","name":"Wolves","text":"Howl","mark":{}})");
    EXPECT_EQ(made.status, 200);
    EXPECT_TRUE(made.json.find("state").find("member").as_bool(false));
    // The name belongs to the fixture clan, and the founder is in a clan of his own by now. The
    // answer is 409, unlike the 403 for applying while already a member.
    EXPECT_EQ(call("POST", "/v1/clan", first, R"({"op":"create","name":"Dryrunners"})").status, 409);
    // The fixture clan and the new one: the refused second founding added nothing to the list.
    EXPECT_EQ(call("GET", "/v1/clans", self).json.find("clans").items.size(), 2u);
}

} // namespace
