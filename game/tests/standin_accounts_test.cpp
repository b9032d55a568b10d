// The local service scripts/run starts: a stand-in that keeps its accounts
// in a file, so a player made one day signs in the next, and that gives new
// players the starter kit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "eng/files.h"
#include "eng/http.h"
#include "eng/json.h"
#include "eng/tests/temp_folder.h"
#include "game/service/self_test_fixture.h"
#include "tests/quas_standin/standin.h"

namespace {

using tlntest::QuasStandin;

eng::net::HttpResponse post(const QuasStandin& standin, const std::string& path,
                            const std::string& body, const std::string& token = {})
{
    eng::net::HttpRequest request;
    request.method = "POST";
    request.url = standin.base() + path;
    request.headers.emplace_back("Content-Type", "application/json");
    if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
    request.body = body;
    request.timeout = 30;
    return eng::net::http_request(request);
}

eng::json::Value json_of(const eng::net::HttpResponse& r)
{
    eng::json::Value v;
    eng::json::parse(r.body, v);
    return v;
}

std::string sign_in_body(const char* name, const char* password)
{
    return std::string("{\"username\":\"") + name + "\",\"password\":\"" + password + "\"}";
}

TEST(StandinAccounts, AnAccountMadeOneRunSignsInTheNextWithItsBelongings)
{
    engtest::TempFolder dir("standin-accounts");
    const std::string file = dir.path + "/accounts.json";
    std::string token;
    {
        QuasStandin first;
        std::string error;
        ASSERT_TRUE(first.keep_accounts(file, &error)) << error;
        ASSERT_TRUE(first.start());
        auto made = post(first, "/v1/account/create", sign_in_body("newcomer", "pw-1"));
        ASSERT_EQ(made.status, 200) << made.error << made.body;
        token = json_of(made).find("token").as_string();
        ASSERT_EQ(post(first, "/v1/account/codename", "{\"name\":\"Rookie\"}", token).status, 200);
        ASSERT_EQ(post(first, "/v1/account/password", "{\"old\":\"pw-1\",\"new\":\"pw-2\"}", token)
                      .status,
                  200);
    }
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds sign-in tokens";
    const std::string text = eng::fs::read_text_bounded(file, 1 << 20).value_or("");
    EXPECT_EQ(text.find("pw-2"), std::string::npos) << "no password in clear";

    QuasStandin second;
    std::string error;
    ASSERT_TRUE(second.keep_accounts(file, &error)) << error;
    ASSERT_TRUE(second.start());
    EXPECT_EQ(post(second, "/v1/session", sign_in_body("newcomer", "pw-1")).status, 401);
    auto back = post(second, "/v1/session", sign_in_body("newcomer", "pw-2"));
    ASSERT_EQ(back.status, 200) << back.body;
    const eng::json::Value me = json_of(back).find("me");
    EXPECT_EQ(me.find("code_name").as_string(), "Rookie");
    EXPECT_EQ(me.find("id").as_uint(0), 5001u);
    // A remembered sign-in resumes with the token of the day before.
    EXPECT_EQ(json_of(back).find("token").as_string(), token);
    EXPECT_EQ(post(second, "/v1/account/create", sign_in_body("newcomer", "x")).status, 409);
    auto other = post(second, "/v1/account/create", sign_in_body("second", "x"));
    EXPECT_EQ(json_of(other).find("me").find("id").as_uint(0), 5002u)
        << "ids are never given twice";
}

TEST(StandinAccounts, SigningOutForgetsTheTokenButNotTheAccount)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    auto made = post(standin, "/v1/account/create", sign_in_body("leaver", "pw"));
    const std::string token = json_of(made).find("token").as_string();
    ASSERT_EQ(post(standin, "/v1/account/codename", "{\"name\":\"Leaver\"}", token).status, 200);
    ASSERT_EQ(post(standin, "/v1/session/end", "{}", token).status, 200);
    EXPECT_EQ(post(standin, "/v1/poll", "{}", token).status, 401);
    auto again = post(standin, "/v1/session", sign_in_body("leaver", "pw"));
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_NE(json_of(again).find("token").as_string(), token);
    EXPECT_EQ(json_of(again).find("me").find("code_name").as_string(), "Leaver");
}

TEST(StandinAccounts, TokensCannotBeGuessedFromTheName)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    auto a = json_of(post(standin, "/v1/account/create", sign_in_body("alpha", "pw")));
    EXPECT_EQ(a.find("token").as_string().size(), 32u);
    EXPECT_EQ(a.find("token").as_string().find("alpha"), std::string::npos);
}

TEST(StandinAccounts, AFileThatCannotBeReadIsRefusedAndLeftAlone)
{
    engtest::TempFolder dir("standin-accounts");
    struct Case {
        const char* text;
    } cases[] = {
        {"not json"},
        {"{\"version\": 2, \"users\": []}"},
        {"{\"version\": 1}"},
        {"{\"version\": 1, \"users\": [{\"name\": \"a\", \"token\": \"t\", \"salt\": \"00\", "
         "\"hash\": \"00\", \"aid\": 5}]}"},
    };
    for (const Case& c : cases) {
        const std::string file = dir.path + "/accounts.json";
        ASSERT_TRUE(eng::fs::write_text_atomic(file, c.text));
        QuasStandin standin;
        std::string error;
        EXPECT_FALSE(standin.keep_accounts(file, &error)) << c.text;
        EXPECT_FALSE(error.empty()) << c.text;
        EXPECT_EQ(eng::fs::read_text_bounded(file, 1 << 20).value_or(""), c.text);
    }
}

TEST(StandinAccounts, TheStarterKitGivesANewPlayerThreeWeaponsInHandAndSpForAFourth)
{
    QuasStandin standin;
    standin.set_starter_kit(true);
    ASSERT_TRUE(standin.start());
    const eng::json::Value me =
        json_of(post(standin, "/v1/account/create", sign_in_body("rookie", "pw"))).find("me");
    const eng::json::Value& record = me.find("record");
    for (const char* code : QuasStandin::starter_weapons) {
        EXPECT_EQ(record.find("weapons").find(code).find("exp").as_uint(1), 0u) << code;
    }
    const eng::json::Value& loadout = record.find("loadout");
    ASSERT_EQ(loadout.items.size(), 6u);
    EXPECT_EQ(loadout.at(0).as_string(), "A006");
    EXPECT_EQ(loadout.at(1).as_string(), "A003");
    EXPECT_EQ(loadout.at(2).as_string(), "K001");
    EXPECT_EQ(me.find("sp").as_uint(0), QuasStandin::starter_sp);

    // The self-test's own account keeps its fixture loadout and nothing more.
    const eng::json::Value self_test =
        json_of(
            post(standin, "/v1/account/create", sign_in_body(tln::autotest::fixture_account, "pw")))
            .find("me");
    EXPECT_EQ(self_test.find("sp").as_uint(1), 0u);
    EXPECT_EQ(self_test.find("record").find("weapons").members.size(), 0u);
}

TEST(StandinAccounts, WithoutTheStarterKitANewAccountHoldsNothing)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    const eng::json::Value me =
        json_of(post(standin, "/v1/account/create", sign_in_body("bare", "pw"))).find("me");
    EXPECT_EQ(me.find("sp").as_uint(1), 0u);
    EXPECT_EQ(me.find("record").kind, eng::json::Kind::null);
}

} // namespace
