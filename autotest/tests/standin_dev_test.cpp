// What the self-test needs of the stand-in service beyond the landed paths:
// its account made Game Master through /v1/dev/role, and ownership of the
// server it starts on this PC, so it is staff on the service and the server.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "eng/http.h"
#include "eng/json.h"
#include "game/rules/calendar.h"
#include "game/service/rewards_documents.h"
#include "game/service/signing.h"
#include "tests/quas_standin/standin.h"

namespace tln::autotest {
namespace {

struct Answer {
    int status = 0;
    eng::json::Value json;
};

// Sends one request and hands back its status with the parsed body. The result of the parse is not
// passed on, so callers check the status or read fields with a default that cannot match what they
// expect.
Answer send(const tlntest::QuasStandin& standin, const char* method, const std::string& path,
            const std::string& body, const std::string& token = {}, eng::net::HttpHeaders extra = {})
{
    eng::net::HttpRequest request;
    request.method = method;
    request.url = standin.base() + path;
    request.body = body;
    request.timeout = 10;
    // A request without a body, such as the GETs here, carries no content type.
    if (!body.empty()) request.headers.push_back({"Content-Type", "application/json"});
    // With an empty token no Authorization header is sent. The signed server requests rely on
    // this, as do the checks of what someone not signed in may do.
    if (!token.empty()) request.headers.push_back({"Authorization", "Bearer " + token});
    // The extra headers were taken by value, so they can be moved out without touching the
    // caller's.
    for (auto& h : extra) request.headers.push_back(std::move(h));
    const eng::net::HttpResponse response = eng::net::http_request(request);
    Answer answer;
    answer.status = response.status;
    eng::json::parse(response.body, answer.json);
    return answer;
}

// GoogleTest builds a new fixture for each test, so roles, clans, boxes and SP given in one test
// never reach the next.
struct StandinDev : testing::Test {
    tlntest::QuasStandin standin;
    std::string token;
    void SetUp() override
    {
        // The switch also takes effect on a service already running, which the test without the
        // fixture below relies on.
        standin.enable_dev_routes();
        ASSERT_TRUE(standin.start());
        Answer made = send(standin, "POST", "/v1/account/create",
                           R"({"username": "autotest", "password": "TlnDryrunok#4"})");
        // A fatal failure here keeps the test body from running, so the tests can count on a
        // usable token.
        ASSERT_EQ(made.status, 200);
        token = made.json.find("token").as_string();
        ASSERT_FALSE(token.empty());
    }
};

// The development paths take no token, so a stand-in not started for the
// tests (the service scripts/run starts for a player) answers them as paths
// it does not know, and nothing changes.
TEST(StandinDevOff, WithoutTheTestSwitchTheDevelopmentPathsAreUnknown)
{
    tlntest::QuasStandin standin;
    ASSERT_TRUE(standin.start());
    Answer made = send(standin, "POST", "/v1/account/create",
                       R"({"username": "autotest", "password": "TlnDryrunok#4"})");
    ASSERT_EQ(made.status, 200);
    const std::string token = made.json.find("token").as_string();
    const struct {
        const char* path;
        const char* body;
    } paths[] = {
        {"/v1/dev/role", R"({"username": "autotest", "role": 3})"},
        {"/v1/dev/settings", R"({"dev_shop_roll": 5})"},
    };
    // These same bodies are accepted further down once the switch is on, so the 404 here comes
    // from the paths being off and not from anything in the request.
    for (const auto& p : paths) {
        Answer a = send(standin, "POST", p.path, p.body);
        EXPECT_EQ(a.status, 404) << p.path;
        EXPECT_EQ(a.json.find("code").as_string(), "not_found") << p.path;
    }
    // The default of -1 is no role, so a reply lacking the field cannot pass for role 0.
    EXPECT_EQ(send(standin, "GET", "/v1/me", "", token).json.find("global_role").as_int(-1), 0);

    // The service keeps running and keeps its accounts across the switch: the token made before it
    // still reads the profile, now with role 3.
    standin.enable_dev_routes();
    for (const auto& p : paths)
        EXPECT_EQ(send(standin, "POST", p.path, p.body).status, 200) << p.path;
    EXPECT_EQ(send(standin, "GET", "/v1/me", "", token).json.find("global_role").as_int(-1), 3);
}

// One token is used from start to end while the role goes from 0 to 2 and back to 0. It is
// refused, accepted and refused again, so the right follows the account's present role and not the
// role held when the token was given out.
TEST_F(StandinDev, RoleSetsTheAccountsGlobalRoleAndItsNews)
{
    Answer before = send(standin, "POST", "/v1/staff/find", R"({"q": "a"})", token);
    EXPECT_EQ(before.status, 403) << "no staff right before the role";
    // The revision before the change, which the profile read after it must exceed.
    const uint64_t rev = send(standin, "GET", "/v1/me", "", token).json.find("rev").as_uint(0);

    Answer set = send(standin, "POST", "/v1/dev/role", R"({"username": "autotest", "role": 2})");
    ASSERT_EQ(set.status, 200);
    EXPECT_EQ(set.json.find("global_role").as_int(-1), 2);

    Answer me = send(standin, "GET", "/v1/me", "", token);
    EXPECT_EQ(me.json.find("global_role").as_int(-1), 2);
    EXPECT_GT(me.json.find("rev").as_uint(0), rev);
    // The client learns of the change from its poll.
    Answer poll = send(standin, "POST", "/v1/poll", R"({"cursor": 0})", token);
    // The two defaults differ, so a poll and a profile that both lack a revision would not compare
    // as equal.
    EXPECT_EQ(poll.json.find("rev").as_uint(0), me.json.find("rev").as_uint(1));
    EXPECT_EQ(send(standin, "POST", "/v1/staff/find", R"({"q": "a"})", token).status, 200);
    EXPECT_EQ(send(standin, "GET", "/v1/staff/servers", "", token).status, 200);

    // Taking the role away must work as well as giving it, and without a new sign-in.
    ASSERT_EQ(send(standin, "POST", "/v1/dev/role", R"({"username": "autotest", "role": 0})").status, 200);
    EXPECT_EQ(send(standin, "POST", "/v1/staff/find", R"({"q": "a"})", token).status, 403);
}

// A well-formed request for a name nobody has is 404, while a role or name of the wrong form is
// 400. The role must be a whole number within range: 4 is one past the highest role set in these
// tests, 1.5 is not rounded and "2" is not read as a number.
TEST_F(StandinDev, RoleRefusesWhatItCannotSet)
{
    const struct {
        const char* body;
        int status;
        const char* code;
    } cases[] = {
        {R"({"username": "nobody", "role": 2})", 404, "no_account"},
        {R"({"username": "autotest", "role": 4})", 400, "bad_request"},
        {R"({"username": "autotest", "role": -1})", 400, "bad_request"},
        {R"({"username": "autotest", "role": 1.5})", 400, "bad_request"},
        {R"({"username": "autotest", "role": "2"})", 400, "bad_request"},
        {R"({"username": "", "role": 2})", 400, "bad_request"},
        {R"({"role": 2})", 400, "bad_request"},
        {R"(not json)", 400, "bad_request"},
    };
    for (const auto& c : cases) {
        Answer a = send(standin, "POST", "/v1/dev/role", c.body);
        EXPECT_EQ(a.status, c.status) << c.body;
        EXPECT_EQ(a.json.find("code").as_string(), c.code) << c.body;
    }
    // One read after the loop is enough for the table: no row asks for role 0, so a role let
    // through would still show here.
    EXPECT_EQ(send(standin, "GET", "/v1/me", "", token).json.find("global_role").as_int(-1), 0)
        << "a refused role changes nothing";
}

// A server is known by its public key. The account whose token comes with the registration becomes
// its owner, and from then on the server speaks with signatures made by the matching private key,
// without a token.
TEST_F(StandinDev, TheServerStartedOnThisPcIsOwnedByWhoStartedIt)
{
    const KeyPair mine = KeyPair::generate(), anonymous = KeyPair::generate();
    // The raw string is closed inside the JSON quotes and opened again after the key, so the hex
    // text lands between them.
    Answer registered = send(standin, "POST", "/v1/thispc",
                             R"({"pubkey": ")" + mine.public_key_hex() + R"("})", token);
    ASSERT_EQ(registered.status, 200);
    Answer unowned = send(standin, "POST", "/v1/thispc",
                          R"({"pubkey": ")" + anonymous.public_key_hex() + R"("})");
    EXPECT_EQ(unowned.status, 401) << "only a signed-in player registers a server";
    EXPECT_EQ(unowned.json.find("code").as_string(), "signed_out");
    const uint64_t aid = send(standin, "GET", "/v1/me", "", token).json.find("id").as_uint(0);
    // The owner is read below with a default of 0, so an account number of 0 would let a missing
    // owner pass.
    ASSERT_NE(aid, 0u);

    // The signature is made over the method, time, path and body, so the very string that was
    // signed must be the one sent.
    auto heartbeat = [&](uint64_t sid, const KeyPair& key) {
        const std::string body = R"({"players": 0})";
        return send(standin, "POST", "/v1/server/heartbeat", body, {},
                    sign_request(sid, key, "POST", uint64_t(std::time(nullptr)), "/v1/server/heartbeat", body));
    };
    const uint64_t sid = registered.json.find("server_id").as_uint(0);
    Answer owned = heartbeat(sid, mine);
    ASSERT_EQ(owned.status, 200);
    EXPECT_EQ(owned.json.find("owner").as_uint(0), aid);
    const uint64_t listed = standin.register_server(anonymous);
    Answer other = heartbeat(listed, anonymous);
    ASSERT_EQ(other.status, 200);
    // The kind is checked and not a number, because reading a null with a default of 0 would look
    // the same as an owner numbered 0.
    EXPECT_EQ(other.json.find("owner").kind, eng::json::Kind::null) << "a server nobody signed in for has no owner";

    // A reply a test sets with its own owner keeps it.
    eng::json::Value reply(eng::json::Kind::object);
    reply["tier"] = 0;
    reply["owner"] = 77;
    standin.set_heartbeat_reply(reply);
    EXPECT_EQ(heartbeat(sid, mine).json.find("owner").as_uint(0), 77u);
}

// A server on a player's PC holds a key any local program could have made:
// it pays and reads only the players who took a ticket to it, and never
// puts up the service's own shop, which the service's own servers do.
TEST_F(StandinDev, AServerOnThisPcReachesOnlyThePlayersWithATicketToIt)
{
    // A second player, with a server of their own further down, so a ticket can be held to the
    // wrong server as well as not at all.
    Answer made = send(standin, "POST", "/v1/account/create",
                       R"({"username": "bystander", "password": "pw-bystander"})");
    ASSERT_EQ(made.status, 200);
    const std::string other_token = made.json.find("token").as_string();
    auto id_of = [&](const std::string& bearer) {
        return send(standin, "GET", "/v1/me", "", bearer).json.find("id").as_uint(0);
    };
    const uint64_t mine = id_of(token), other = id_of(other_token);
    // Gives 0 when the reply holds no server number, which the asserts after the two registrations
    // catch before anything is signed with it.
    auto register_key = [&](const KeyPair& key, const std::string& bearer) {
        return send(standin, "POST", "/v1/thispc",
                    R"({"pubkey": ")" + key.public_key_hex() + R"("})", bearer)
            .json.find("server_id")
            .as_uint(0);
    };
    const KeyPair key = KeyPair::generate(), others_key = KeyPair::generate();
    const uint64_t sid = register_key(key, token), others_sid = register_key(others_key, other_token);
    ASSERT_NE(sid, 0u);
    ASSERT_NE(others_sid, 0u);
    // The path goes into both the request and its signature, so the two cannot drift apart when a
    // call is changed.
    auto signed_post = [&](uint64_t server, const KeyPair& by, const char* path,
                           const std::string& body) {
        return send(standin, "POST", path, body, {},
                    sign_request(server, by, "POST", uint64_t(std::time(nullptr)), path, body));
    };
    // Pays 500000 SP to the given account in the name of the first player's server. The amount is
    // what the balance is compared with once a ticket is held.
    auto sellback = [&](uint64_t account) {
        return signed_post(sid, key, "/v1/server/sellback",
                           R"({"item": "A006", "amount": 500000, "account": )" +
                               std::to_string(account) + "}");
    };
    auto sp_of = [&](const std::string& bearer) {
        return send(standin, "GET", "/v1/me", "", bearer).json.find("sp").as_uint(0);
    };
    auto ticket = [&](const std::string& bearer, uint64_t server) {
        return send(standin, "POST", "/v1/ticket", R"({"server": )" + std::to_string(server) + "}",
                    bearer)
            .status;
    };

    // A ticket to another player's server does not count for this one.
    ASSERT_EQ(ticket(other_token, others_sid), 200);
    // The first account owns this server and is refused all the same: registering a server does
    // not stand in for a ticket to it. The second holds a ticket, but to the other server.
    for (uint64_t account : {mine, other}) {
        Answer refused = sellback(account);
        EXPECT_EQ(refused.status, 403) << account;
        EXPECT_EQ(refused.json.find("code").as_string(), "no_ticket");
        EXPECT_EQ(signed_post(sid, key, "/v1/server/profile",
                              R"({"account": )" + std::to_string(account) + "}")
                      .status,
                  403);
    }
    // Both balances are still 0, so the refused payments left nothing behind and the sum read
    // after the accepted one is exactly 500000.
    EXPECT_EQ(sp_of(token), 0u);
    EXPECT_EQ(sp_of(other_token), 0u);

    // The same payment that was refused above now goes through, with the ticket as the one thing
    // changed.
    ASSERT_EQ(ticket(token, sid), 200);
    EXPECT_EQ(sellback(mine).status, 200);
    EXPECT_EQ(sp_of(token), 500000u);
    EXPECT_EQ(signed_post(sid, key, "/v1/server/profile", R"({"account": )" + std::to_string(mine) + "}")
                  .json.find("id")
                  .as_uint(0),
              mine);
    EXPECT_EQ(sellback(other).status, 403) << "one player's ticket opens no other's account";
    EXPECT_EQ(sp_of(other_token), 0u);

    const std::string shop = R"({"config": {"marquee": "taken over"}})";
    Answer set_shop = signed_post(sid, key, "/v1/server/qushop", shop);
    EXPECT_EQ(set_shop.status, 403);
    EXPECT_EQ(set_shop.json.find("code").as_string(), "no_right");
    // The shop is read back as a player sees it, to show that the refused document was not stored.
    EXPECT_FALSE(send(standin, "GET", "/v1/qushop", "", token).json.find("config").has("marquee"));
    // The service's own servers still put it up.
    const KeyPair official = KeyPair::generate();
    const uint64_t official_sid = standin.register_server(official);
    EXPECT_EQ(signed_post(official_sid, official, "/v1/server/qushop", shop).status, 200);
    EXPECT_EQ(send(standin, "GET", "/v1/qushop", "", token)
                  .json.find("config")
                  .find("marquee")
                  .as_string(),
              "taken over");
}

// The steps build on each other: an emblem needs a clan, leaving needs a membership, and the
// clan's name can be taken again only after its last member has left.
TEST_F(StandinDev, TheWalksClanTakesANewEmblemAndIsLeft)
{
    const std::string mark = R"("mark": {"back": 7, "frame": 4, "symbol": 20, "layers": [1, 2, 3, 4, 5]})";
    EXPECT_EQ(send(standin, "POST", "/v1/clan", R"({"op": "mark", )" + mark + "}", token).status, 403)
        << "no clan to mark yet";
    ASSERT_EQ(send(standin, "POST", "/v1/account/codename", R"({"name": "Autotest"})", token).status, 200);
    ASSERT_EQ(send(standin, "POST", "/v1/clan",
                   R"({"op": "create", "name": "Dryrunners", "text": "Scrims on Fridays.", "mark": {"back": 7}})",
                   token)
                  .status,
              200);
    // Read after the clan was made, so that the rise checked below comes from the new emblem and
    // not from the founding.
    const uint64_t rev = send(standin, "GET", "/v1/me", "", token).json.find("rev").as_uint(0);

    // Sent by a member who may change the emblem, so the 400 is about the emblem itself: absent in
    // one body, a list in place of an object in the other.
    const struct {
        std::string body;
        int status;
    } refused[] = {
        {R"({"op": "mark"})", 400},
        {R"({"op": "mark", "mark": [1]})", 400},
    };
    for (const auto& c : refused) EXPECT_EQ(send(standin, "POST", "/v1/clan", c.body, token).status, c.status) << c.body;

    Answer marked = send(standin, "POST", "/v1/clan", R"({"op": "mark", )" + mark + "}", token);
    ASSERT_EQ(marked.status, 200);
    // The clan was founded with a back alone, so the five layers can only have come from this
    // change.
    EXPECT_EQ(marked.json.find("state").find("mark").find("layers").items.size(), 5u);
    Answer me = send(standin, "GET", "/v1/me", "", token);
    EXPECT_EQ(me.json.find("clan").find("mark").find("layers").items.size(), 5u) << "the profile wears it";
    EXPECT_GT(me.json.find("rev").as_uint(0), rev);

    Answer left = send(standin, "POST", "/v1/clan", R"({"op": "leave"})", token);
    ASSERT_EQ(left.status, 200);
    EXPECT_EQ(send(standin, "GET", "/v1/me", "", token).json.find("clan").kind, eng::json::Kind::null);
    // The last member took the clan with them: its name is free again.
    EXPECT_EQ(send(standin, "POST", "/v1/clan",
                   R"({"op": "create", "name": "Dryrunners", "text": "", "mark": {"back": 7}})", token)
                  .status,
              200);
    EXPECT_EQ(send(standin, "POST", "/v1/clan", R"({"op": "leave"})", token).status, 200);
    // The first call leaves the clan founded just above; the second finds no membership and gets
    // 403, as did the emblem before the clan existed.
    EXPECT_EQ(send(standin, "POST", "/v1/clan", R"({"op": "leave"})", token).status, 403) << "in no clan";
}

TEST_F(StandinDev, TheDaysSignInAndGrantedBoxesReachTheRewards)
{
    Answer state = send(standin, "GET", "/v1/rewards", "", token);
    ASSERT_EQ(state.status, 200);
    // The default is the opposite of what is expected, so a reply without the field fails.
    EXPECT_FALSE(state.json.find("signed_today").as_bool(true));
    // A fatal check, because an element of this list is read by index further down.
    ASSERT_EQ(state.json.find("boxes").items.size(), 10u);
    EXPECT_EQ(state.json.find("week").items.size(), 7u);

    // The rows run in order. The last two are the same claim, the first of which is paid and the
    // second refused as a conflict, since the day's sign-in can be claimed once.
    const struct {
        const char* body;
        int status;
    } claims[] = {
        {R"({"kind": "quest", "index": 0})", 400},
        {R"({"kind": "sign_in", "index": 0})", 200},
        {R"({"kind": "sign_in", "index": 0})", 409},
    };
    for (const auto& c : claims) EXPECT_EQ(send(standin, "POST", "/v1/rewards/claim", c.body, token).status, c.status) << c.body;
    EXPECT_TRUE(send(standin, "GET", "/v1/rewards", "", token).json.find("signed_today").as_bool(false));

    const uint64_t aid = send(standin, "GET", "/v1/me", "", token).json.find("id").as_uint(0);
    const std::string grant = R"({"account": ")" + std::to_string(aid) +
                              R"(", "field": "grant_box", "value": 2, "text": "duffle_c"})";
    // The same text is sent before and after the role is given, so the role alone decides between
    // 403 and 200.
    EXPECT_EQ(send(standin, "POST", "/v1/staff/edit", grant, token).status, 403) << "staff only";
    ASSERT_EQ(send(standin, "POST", "/v1/dev/role", R"({"username": "autotest", "role": 2})").status, 200);
    ASSERT_EQ(send(standin, "POST", "/v1/staff/edit", grant, token).status, 200);
    // An unknown box, a count of 0 and a count of 101, each asked by an account that now has the
    // right, so the answer is 400 and not 403.
    for (const char* bad : {R"("value": 1, "text": "crate")", R"("value": 0, "text": "gift")",
                            R"("value": 101, "text": "gift")"}) {
        const std::string body = R"({"account": ")" + std::to_string(aid) + R"(", "field": "grant_box", )" + bad + "}";
        EXPECT_EQ(send(standin, "POST", "/v1/staff/edit", body, token).status, 400) << bad;
    }
    // The box granted as duffle_c sits at index 2 of the list, and the same index names it when it
    // is opened.
    EXPECT_EQ(send(standin, "GET", "/v1/rewards", "", token).json.find("boxes").items[2].as_uint(0), 2u);

    Answer opened = send(standin, "POST", "/v1/rewards/box", R"({"box": 2})", token);
    ASSERT_EQ(opened.status, 200);
    EXPECT_TRUE(opened.json.find("ok").as_bool(false));
    EXPECT_GT(opened.json.find("amount").as_uint(0), 0u);
    // Opening used one of the two boxes granted.
    EXPECT_EQ(send(standin, "GET", "/v1/rewards", "", token).json.find("boxes").items[2].as_uint(0), 1u);
    EXPECT_EQ(send(standin, "POST", "/v1/rewards/box", R"({"box": 4})", token).status, 404) << "none of that kind";
    // The list holds ten kinds, numbered 0 to 9, so 10 is one past its end. It is answered like a
    // kind of which the account has none.
    EXPECT_EQ(send(standin, "POST", "/v1/rewards/box", R"({"box": 10})", token).status, 404);
}

// Goes up through the roles: 0 may not read the rewards, 1 may read but not save, 2 may do both.
TEST_F(StandinDev, TheStaffRewardsHoldAChristmasEventAndKeepWhatIsSaved)
{
    EXPECT_EQ(send(standin, "GET", "/v1/staff/rewards", "", token).status, 403) << "staff only";
    ASSERT_EQ(send(standin, "POST", "/v1/dev/role", R"({"username": "autotest", "role": 1})").status, 200);
    Answer first = send(standin, "GET", "/v1/staff/rewards", "", token);
    ASSERT_EQ(first.status, 200);
    RewardsConfig config;
    ASSERT_TRUE(RewardsConfig::from_json(first.json.find("config"), config));
    // The service's own time is compared with the events' spans, so the check does not depend on
    // the clock of the test.
    const uint64_t now = first.json.find("now").as_uint(0);
    bool christmas_now = false;
    // An event runs from its start up to but not including its end.
    for (const Event& e : config.events)
        christmas_now = christmas_now || (e.theme == theme_christmas && e.start <= now && now < e.end);
    EXPECT_TRUE(christmas_now);
    EXPECT_EQ(config.week.size(), 7u);
    EXPECT_GE(config.boxes.size(), 2u);
    EXPECT_GE(config.quests.size(), 2u);

    const std::string saved = R"({"config": {"quests_a_day": 1, "events": []}})";
    EXPECT_EQ(send(standin, "POST", "/v1/staff/rewards", saved, token).status, 403) << "a moderator only reads";
    ASSERT_EQ(send(standin, "POST", "/v1/dev/role", R"({"username": "autotest", "role": 2})").status, 200);
    EXPECT_EQ(send(standin, "POST", "/v1/staff/rewards", R"({"config": [1]})", token).status, 400);
    ASSERT_EQ(send(standin, "POST", "/v1/staff/rewards", saved, token).status, 200);
    Answer again = send(standin, "GET", "/v1/staff/rewards", "", token);
    EXPECT_EQ(again.json.find("config").find("quests_a_day").as_uint(0), 1u);
    // The rewards served at first held at least the Christmas event, so an empty list shows that
    // the saved one was kept and not filled in again.
    EXPECT_TRUE(again.json.find("config").find("events").items.empty());
}

} // namespace
} // namespace tln::autotest
