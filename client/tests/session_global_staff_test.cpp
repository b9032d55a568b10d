// The central service's staff requests against the stand-in central
// service: the documents each of the seven operations sends, and the
// result lines, account card and server list every kind of reply leaves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/tests/service_rig.h"

using namespace tln;
using tlntest::Scripted;

namespace {

// Adds two helpers to the service rig. The tests run several cases against one session, so each
// loop has to clear what the case before it left behind.
struct GlobalStaff : tlntest::ServiceRig {
    // Copies the lines into a vector, so one comparison with a braced list covers their number,
    // order and content.
    std::vector<proto::StaffResult> results() const
    {
        return {session.staff_results.begin(), session.staff_results.end()};
    }
    // Plants a known card so a test can tell the three outcomes apart: replaced, removed or left
    // alone. Old result lines and requests are cleared too, so they can't be counted for the next
    // case.
    void start_with_card(const std::string& code_name)
    {
        proto::AccountCard card;
        card.code_name = code_name;
        session.account_card = card;
        session.staff_results.clear();
        standin.clear_requests();
    }
};

// [SECTION] Documents sent

TEST_F(GlobalStaff, EachRequestSendsItsDocument)
{
    // The body is compared as raw text, so the order of the keys and the way numbers are written
    // count as well as the values.
    struct Case {
        const char* what;
        std::function<void(Session&)> call;
        const char* path;
        std::string body;
    };
    // Some arguments are translated on the way out. StaffOp(9) falls back to "unmute", the force
    // "Delta" becomes "1" and the weapon "0" becomes "A013", while text for the sp field goes out
    // unchanged. For server operations "on" follows the tier argument: 0 gives false and 1 gives
    // true. The values 4294967295, 9223372036854775807 and 65535 are the largest of an unsigned
    // 32-bit, a signed 64-bit and an unsigned 16-bit number, and must arrive undamaged.
    const std::vector<Case> cases = {
        {"find", [](Session& s) { s.global_staff_find("Pa"); }, "/v1/staff/find", R"({"q":"Pa"})"},
        {"a ban", [](Session& s) { s.global_staff_action("#12", proto::StaffOp::ban, 3600, "spam", 0); },
         "/v1/staff/action",
         R"({"account":"#12","op":"ban","seconds":3600,"reason":"spam","role":0})"},
        {"the global chat mute is a mute",
         [](Session& s) { s.global_staff_action("#12", proto::StaffOp::global_chat_mute, 60, "", 0); },
         "/v1/staff/action", R"({"account":"#12","op":"mute","seconds":60,"reason":"","role":0})"},
        {"an operation past the table unmutes",
         [](Session& s) { s.global_staff_action("#12", proto::StaffOp(9), 0, "", 2); },
         "/v1/staff/action", R"({"account":"#12","op":"unmute","seconds":0,"reason":"","role":2})"},
        {"a force named for a grant",
         [](Session& s) { s.global_staff_edit("#12", proto::AccountField::grant_force, 30, "Delta"); },
         "/v1/staff/edit", R"({"account":"#12","field":"grant_force","value":30,"text":"1"})"},
        {"a weapon named by its id for durability",
         [](Session& s) { s.global_staff_edit("#12", proto::AccountField::durability, 90, "0"); },
         "/v1/staff/edit", R"({"account":"#12","field":"durability","value":90,"text":"A013"})"},
        {"SP as typed",
         [](Session& s) { s.global_staff_edit("#12", proto::AccountField::sp, 4294967295u, "x y"); },
         "/v1/staff/edit", R"({"account":"#12","field":"sp","value":4294967295,"text":"x y"})"},
        {"a password reset",
         [](Session& s) { s.global_staff_reset_password("#12", "clan Wolves, made 2024"); },
         "/v1/staff/password", R"({"account":"#12","checked":"clan Wolves, made 2024"})"},
        {"a tier set to 0",
         [](Session& s) { s.global_staff_server(9223372036854775807u, "tier", "", 0); },
         "/v1/staff/server",
         R"({"server":9223372036854775807,"op":"tier","reason":"","tier":0,"on":false})"},
        {"kept open", [](Session& s) { s.global_staff_server(7, "keep_open", "event", 1); },
         "/v1/staff/server", R"({"server":7,"op":"keep_open","reason":"event","tier":1,"on":true})"},
        {"a broadcast", [](Session& s) { s.global_staff_command(7, "broadcast", "Restart", 0, 65535); },
         "/v1/staff/server",
         R"({"server":7,"op":"command","cmd":"broadcast","text":"Restart","account":0,"room":65535})"},
    };
    answer("POST", "/v1/staff/find", R"({"results":[]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases share a path, such as the three actions, so an old request could otherwise
        // be taken for this case's.
        standin.clear_requests();
        c.call(session);
        settle();
        EXPECT_EQ(last_raw_body(c.path), c.body);
    }
}

// An unknown operation falls back to "unmute", but an unknown field stops the edit before any
// request, and without a result line.
TEST_F(GlobalStaff, AnEditOfAFieldPastTheTableSendsNothing)
{
    session.global_staff_edit("#12", proto::AccountField(14), 1, "x");
    // Gives a request sent by mistake the time to arrive, so that the count of zero means
    // something.
    settle();
    EXPECT_EQ(sent_to("/v1/staff/edit"), 0u);
    EXPECT_TRUE(session.staff_results.empty());
}

// [SECTION] Finding accounts

TEST_F(GlobalStaff, FindRepliesShowTheFirstCardAndTheNames)
{
    // A good reply replaces the card, or removes it when nothing matched; a failed one leaves
    // "Before" in place. Each expected result is a success flag, 1 or 0, followed by its text.
    struct Case {
        const char* what;
        Scripted answer;
        std::string card; // the card's code name afterwards, "-" for none
        std::vector<proto::StaffResult> results;
    };
    // Two matches put the first on the card and list both names; a single match adds no line. A
    // match without a code name is listed by its username, as with "bee". Results given as an
    // object are read like an array, while a plain string counts as no match and so removes the
    // card.
    const std::vector<Case> cases = {
        {"two matches",
         tlntest::reply(R"({"results":[{"id":5,"username":"a","code_name":"A","banned_until":-3},
                                       {"id":6,"username":"b","code_name":"B"}]})"),
         "A", {{1, "2 accounts start so: A, B"}}},
        {"one match", tlntest::reply(R"({"results":[{"id":5,"code_name":"Solo"}]})"), "Solo", {}},
        {"a match without a code name",
         tlntest::reply(R"({"results":[{"code_name":"A"},{"username":"bee"}]})"), "A",
         {{1, "2 accounts start so: A, bee"}}},
        {"results as an object", tlntest::reply(R"({"results":{"x":{"code_name":"X"},"y":{"code_name":"Y"}}})"),
         "X", {{1, "2 accounts start so: X, Y"}}},
        {"no match", tlntest::reply(R"({"results":[]})"), "-", {{0, "No account by that name."}}},
        {"results of the wrong kind", tlntest::reply(R"({"results":"A"})"), "-",
         {{0, "No account by that name."}}},
        {"refused", tlntest::refusal(403, "Staff only."), "Before", {{0, "Staff only."}}},
        {"the service down", tlntest::reply("{}", 503), "Before", {{0, tlntest::down_text}}},
        {"a body that is no JSON", tlntest::reply("<html>"), "Before", {{0, tlntest::down_text}}},
        {"no answer", tlntest::no_answer(), "Before", {{0, tlntest::unreachable_text}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The card is put back for each case, because the one before may have replaced or removed
        // it.
        start_with_card("Before");
        script("POST", "/v1/staff/find", c.answer);
        session.global_staff_find("x");
        settle();
        if (c.card == "-") {
            EXPECT_FALSE(session.account_card);
        } else {
            // Must stop the test when the card is missing, since the next line reads through it.
            ASSERT_TRUE(session.account_card);
            EXPECT_EQ(session.account_card->code_name, c.card);
        }
        EXPECT_EQ(results(), c.results);
    }
}

TEST_F(GlobalStaff, AFoundAccountFillsTheCard)
{
    script("POST", "/v1/staff/find", tlntest::reply(R"({"results":[{"id":41,"username":"ann",
        "code_name":"Ann","clan":"Wolves","global_role":2,"xp":900,"sp":30,
        "stats":{"kills":5,"deaths":6,"wins":7,"losses":8,"matches":15},"created":1600000000,
        "muted_until":1700000000,"banned_until":-1,"ban_reason":"cheating","online":true,
        "weapons":[1,2,3],"forces":{"a":1},"items":4}]})"));
    session.global_staff_find("An");
    settle();
    ASSERT_TRUE(session.account_card);
    proto::AccountCard card;
    // The reference joins the id and the username: 41 and "ann" give "#41 ann".
    card.ref = "#41 ann";
    card.code_name = "Ann";
    card.clan = "Wolves";
    card.role = 2;
    card.xp = 900;
    card.sp = 30;
    card.kills = 5;
    card.deaths = 6;
    card.wins = 7;
    card.losses = 8;
    card.games = 15;
    card.since = 1600000000;
    card.muted_until = 1700000000;
    // A ban until -1 in the reply turns into the largest 64-bit value, so it lies later than any
    // real time. The mute's ordinary timestamp is kept as it is.
    card.banned_until = UINT64_MAX; // for good
    card.ban_reason = "cheating";
    card.online = true;
    // Weapons and forces are sizes, not copied numbers: the array [1,2,3] gives 3 and the object
    // with one key gives 1. Items arrives as a number and is taken over directly.
    card.weapons = 3;
    card.forces = 1;
    card.items = 4;
    // Compares the cards as a whole, so a value put in the wrong field shows up even though the
    // other fields are right.
    EXPECT_EQ(*session.account_card, card);
    EXPECT_TRUE(session.staff_results.empty());
}

// [SECTION] Acting on accounts

TEST_F(GlobalStaff, ActionEditAndPasswordRepliesAddOneLine)
{
    // The sign-in flag defaults to true, so just the row whose sign-in ran out has to name it.
    struct Case {
        const char* what;
        const char* path;
        Scripted answer;
        std::string card;
        std::vector<proto::StaffResult> results;
        bool signed_in = true;
    };
    // A missing text still counts as success and leaves an empty line, and a card that isn't an
    // object is ignored. A reset adds the temporary password to the service's text; if the reply
    // has none, the label still appears with nothing after it. A 401 refusal with the code
    // "signed_out" also ends the session's sign-in, which the 403 and 503 replies do not.
    const std::vector<Case> cases = {
        {"banned, with the new card", "/v1/staff/action",
         tlntest::reply(R"({"text":"Banned.","card":{"id":5,"code_name":"Bad"}})"), "Bad",
         {{1, "Banned."}}},
        {"done without a text, a card of the wrong kind", "/v1/staff/action",
         tlntest::reply(R"({"card":"Bad"})"), "Before", {{1, ""}}},
        {"an edit refused", "/v1/staff/edit", tlntest::refusal(403, "Admins only."), "Before",
         {{0, "Admins only."}}},
        {"an edit's service down", "/v1/staff/edit", tlntest::reply("{}", 503), "Before",
         {{0, tlntest::down_text}}},
        {"an edit's sign-in ran out", "/v1/staff/edit",
         tlntest::refusal(401, "Sign in again.", "signed_out"), "Before", {{0, "Sign in again."}},
         false},
        {"a reset", "/v1/staff/password",
         tlntest::reply(R"({"text":"Reset.","temporary_password":"k9-Lm-22"})"), "Before",
         {{1, "Reset. Temporary password: k9-Lm-22"}}},
        {"a reset without the password", "/v1/staff/password", tlntest::reply(R"({"text":"Reset."})"),
         "Before", {{1, "Reset. Temporary password: "}}},
        {"a reset with no answer", "/v1/staff/password", tlntest::no_answer(), "Before",
         {{0, tlntest::unreachable_text}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_with_card("Before");
        // The session is shared by all cases, so the one that signs it out would otherwise spoil
        // those after it.
        session.signed_in = true;
        script("POST", c.path, c.answer);
        const std::string path = c.path;
        // The path decides which of the three requests is made; the arguments matter little, as
        // the scripted reply decides the outcome.
        if (path == "/v1/staff/action")
            session.global_staff_action("#5", proto::StaffOp::ban, 0, "x", 0);
        else if (path == "/v1/staff/edit")
            session.global_staff_edit("#5", proto::AccountField::xp, 5, "");
        else
            session.global_staff_reset_password("#5", "friends");
        settle();
        ASSERT_TRUE(session.account_card);
        EXPECT_EQ(session.account_card->code_name, c.card);
        EXPECT_EQ(results(), c.results);
        EXPECT_EQ(session.signed_in, c.signed_in);
    }
}

// [SECTION] Game servers

TEST_F(GlobalStaff, ServerListRepliesBuildTheRecords)
{
    // The first entry is complete, the second lacks some fields, the third has wrong types and
    // values out of range, and the last isn't an object at all.
    script("GET", "/v1/staff/servers", tlntest::reply(R"({"servers":[
        {"id":9001,"name":"Bright","owner":"Ann","address":"10.0.0.2","port":27240,
         "reach_note":"answers","tier":2,"state":1,"players":12,"last_beat":1700000000,
         "reachable":false},
        {"id":9002,"name":"Dim","address":"host.example","tier":1,"reachable":1},
        {"id":"x","tier":300,"state":-1,"players":70000,"reachable":true,"port":"27240"},
        7]})"));
    session.global_staff_servers();
    settle();
    ASSERT_TRUE(session.staff_servers);
    // Values out of range are clamped to their field: tier 300 becomes 255, players 70000 become
    // 65535 and state -1 becomes 0. A port given as a string counts as 0, and so does the id "x".
    // The address is joined with the port even when both are missing, which gives ":0". The bare 7
    // still yields a record of defaults, so the list keeps its length.
    const std::vector<Session::StaffServer> expected = {
        {9001, "Bright", "Ann", "10.0.0.2:27240", "answers", 2, 1, 12, 1700000000, true},
        {9002, "Dim", "", "host.example:0", "", 1, 0, 0, 0, true},
        {0, "", "", ":0", "", 255, 0, 65535, 0, false},
        {0, "", "", ":0", "", 0, 0, 0, 0, false},
    };
    // The last value of each record runs against "reachable": false and the number 1 both give
    // true, a real true gives false, and a missing key also gives false.
    EXPECT_EQ(*session.staff_servers, expected);
    EXPECT_TRUE(session.staff_results.empty());
}

// The rows depend on their order, because the list is carried from one case to the next. The first
// row loads one server, the three failures must keep it, and the last is a good reply with
// unusable content, which replaces the list with an empty one.
TEST_F(GlobalStaff, FailedServerListsKeepTheLastOne)
{
    struct Case {
        const char* what;
        Scripted answer;
        size_t servers;
        std::vector<proto::StaffResult> results;
    };
    const std::vector<Case> cases = {
        {"one server", tlntest::reply(R"({"servers":[{"id":1}]})"), 1, {}},
        {"refused", tlntest::refusal(403, "Staff only."), 1, {{0, "Staff only."}}},
        {"no JSON", tlntest::reply("<html>"), 1, {{0, tlntest::down_text}}},
        {"no answer", tlntest::no_answer(), 1, {{0, tlntest::unreachable_text}}},
        {"\"servers\" of the wrong kind", tlntest::reply(R"({"servers":{"id":1}})"), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Just the result lines are cleared here; resetting the list as well would leave nothing
        // for the failed replies to keep.
        session.staff_results.clear();
        script("GET", "/v1/staff/servers", c.answer);
        session.global_staff_servers();
        settle();
        ASSERT_TRUE(session.staff_servers);
        EXPECT_EQ(session.staff_servers->size(), c.servers);
        EXPECT_EQ(results(), c.results);
    }
}

TEST_F(GlobalStaff, ServerOperationAndCommandReplies)
{
    // Set once before the loop, this answers the list request that follows a successful operation.
    answer("GET", "/v1/staff/servers", R"({"servers":[{"id":7},{"id":8}]})");
    struct Case {
        const char* what;
        bool command;
        Scripted answer;
        std::vector<proto::StaffResult> results;
        bool list_asked;
    };
    // A successful operation asks for the server list again, while a command or a failed operation
    // doesn't. Without a text from the service, an operation reports "Done." and a command
    // "Sent.".
    const std::vector<Case> cases = {
        {"an operation done in silence", false, tlntest::reply("{}"), {{1, "Done."}}, true},
        {"an operation done in words", false, tlntest::reply(R"({"text":"Closed."})"),
         {{1, "Closed."}}, true},
        {"an operation refused", false, tlntest::refusal(404, "No such server."),
         {{0, "No such server."}}, false},
        {"an operation with no answer", false, tlntest::no_answer(),
         {{0, tlntest::unreachable_text}}, false},
        {"a command sent in silence", true, tlntest::reply(R"({"ok":true})"), {{1, "Sent."}}, false},
        {"a command sent in words", true, tlntest::reply(R"({"text":"Queued."})"), {{1, "Queued."}},
         false},
        {"a command to a service that is down", true, tlntest::reply("{}", 503),
         {{0, tlntest::down_text}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.staff_results.clear();
        // With the list emptied first, finding one afterwards proves that it was fetched during
        // this case.
        session.staff_servers.reset();
        standin.clear_requests();
        script("POST", "/v1/staff/server", c.answer);
        if (c.command)
            session.global_staff_command(7, "unlist", "", 0, 0);
        else
            session.global_staff_server(7, "close", "gone", 0);
        // Has to cover two rounds when an operation succeeds: the operation itself and the list
        // request that its reply sets off.
        settle();
        EXPECT_EQ(results(), c.results);
        EXPECT_EQ(sent_to("/v1/staff/servers"), c.list_asked ? 1u : 0u);
        EXPECT_EQ(session.staff_servers.has_value(), c.list_asked);
        if (c.list_asked) {
            EXPECT_EQ(session.staff_servers->size(), 2u);
        }
    }
}

// The replies hold nothing but "me", so the profile must be taken over even when the rest of the
// expected answer is missing.
TEST_F(GlobalStaff, GoodRepliesWithAProfileRefreshIt)
{
    struct Case {
        const char* method;
        const char* path;
        std::function<void(Session&)> call;
    };
    const std::vector<Case> cases = {
        {"POST", "/v1/staff/find", [](Session& s) { s.global_staff_find("A"); }},
        {"POST", "/v1/staff/action",
         [](Session& s) { s.global_staff_action("#5", proto::StaffOp::kick, 0, "", 0); }},
        {"POST", "/v1/staff/edit",
         [](Session& s) { s.global_staff_edit("#5", proto::AccountField::sp, 1, ""); }},
        {"POST", "/v1/staff/password", [](Session& s) { s.global_staff_reset_password("#5", ""); }},
        {"GET", "/v1/staff/servers", [](Session& s) { s.global_staff_servers(); }},
        {"POST", "/v1/staff/server", [](Session& s) { s.global_staff_command(1, "unlist", "", 0, 0); }},
    };
    // Each case sends a different number, from 1 up to 6, so a value left by the case before can't
    // pass for a refresh.
    uint32_t xp = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        script(c.method, c.path,
               tlntest::reply(R"({"me":{"id":77,"code_name":"Me","xp":)" + std::to_string(xp) + "}}"));
        c.call(session);
        settle();
        EXPECT_EQ(session.xp, xp);
        ++xp;
    }
}

// [SECTION] Against the stand-in's own accounts

TEST_F(GlobalStaff, FindAndEditAnAccountTheServiceHolds)
{
    // The first account has a 2 in fifth place where the other two have 0, and it is the one whose
    // token is allowed to search below.
    standin.add_account("token-gm", {90, "Master", 0, 0, 2, 1, 0});
    standin.add_account("token-pal", {78, "PalOne", 10, 0, 0, 1, 0});
    standin.add_account("token-pal2", {79, "paltwo", 20, 0, 0, 1, 0});
    session.quas.token = "token-me"; // no global role
    session.global_staff_find("Pal");
    settle();
    EXPECT_EQ(results(), (std::vector<proto::StaffResult>{
                             {0, "Only Quillon's staff may do that."}}));
    // The refused search leaves no card behind, so the one checked next must come from the second
    // search.
    EXPECT_FALSE(session.account_card);

    session.staff_results.clear();
    // The new token is used from the next request on, without signing in again.
    session.quas.token = "token-gm";
    session.global_staff_find("pal");
    settle();
    ASSERT_TRUE(session.account_card);
    // The search ignores case: "pal" finds both PalOne and paltwo, and the first of them goes on
    // the card.
    EXPECT_EQ(session.account_card->code_name, "PalOne");
    EXPECT_EQ(session.account_card->ref, "#78 user78");
    EXPECT_EQ(results(), (std::vector<proto::StaffResult>{{1, "2 accounts start so: PalOne, paltwo"}}));

    session.staff_results.clear();
    // Edits the account that is not on the card, so the card must change from PalOne to paltwo
    // through the reply to the edit.
    session.global_staff_edit("#79", proto::AccountField::xp, 500, "");
    settle();
    EXPECT_EQ(results(), (std::vector<proto::StaffResult>{{1, "Saved."}}));
    ASSERT_TRUE(session.account_card);
    EXPECT_EQ(session.account_card->code_name, "paltwo");
    EXPECT_EQ(session.account_card->xp, 500u);

    session.staff_results.clear();
    // Searching again shows that the service stored the 500 and didn't merely repeat it in its
    // reply. The full name matches one account, so no line is added.
    session.global_staff_find("paltwo");
    settle();
    EXPECT_TRUE(session.staff_results.empty());
    ASSERT_TRUE(session.account_card);
    EXPECT_EQ(session.account_card->xp, 500u);
}

} // namespace
