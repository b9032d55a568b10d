// The local service between two players at once: a whisper reaches the
// other's program through its poll, a letter his own mailbox, a friend
// request both lists; clans tell their members of a change; and all of it
// outlives a restart of the service, as the accounts do.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/json.h"
#include "eng/tests/temp_folder.h"
#include "game/rules/ranks.h"
#include "game/service/signing.h"
#include "game/tests/standin_requests.h"
#include "tests/quas_standin/standin.h"

namespace {

using eng::json::Value;
using standintest::json_of;
using tlntest::QuasStandin;

// An HTTP answer taken apart. Whether the body parsed is not reported, so the tests notice a bad
// answer by its status or by the fields they look up.
struct Reply {
    int status = 0;
    Value json;
};

// An empty token sends no Authorization header, as creating an account and signing in need.
Reply call(const QuasStandin& standin, const char* method, const std::string& path,
           const std::string& body, const std::string& token)
{
    const eng::net::HttpResponse r = standintest::request(standin, method, path, body, token);
    return {r.status, json_of(r)};
}

// Two players signed in on one service: Alpha and Bravo, made as a player
// makes them, so they are kept in the accounts file when it has one.
struct TwoPlayers {
    // Held by reference, so the service must outlive this object; each test declares it first.
    QuasStandin& standin;
    // The bearer tokens of the two players, not their names.
    std::string alpha, bravo;

    // With make false no account is created and both tokens stay empty until the caller fills
    // them, as after a restart, when the accounts are already in the file.
    explicit TwoPlayers(QuasStandin& s, bool make = true) : standin(s)
    {
        if (make) {
            alpha = made("alpha", "Alpha");
            bravo = made("bravo", "Bravo");
        }
    }
    // The token from the first call authorizes the second, which sets the code name the other
    // players use. The statuses are not checked here, so a failure shows in the test that uses the
    // token.
    std::string made(const char* user, const char* code_name)
    {
        const Reply r = call(standin, "POST", "/v1/account/create",
                             std::string(R"({"username":")") + user + R"(","password":"pw"})", {});
        const std::string token = r.json.find("token").as_string();
        call(standin, "POST", "/v1/account/codename",
             std::string(R"({"name":")") + code_name + "\"}", token);
        return token;
    }
    // Gets a token for an existing account with the password that made() gave it.
    std::string signed_in(const char* user)
    {
        return call(standin, "POST", "/v1/session",
                    std::string(R"({"username":")") + user + R"(","password":"pw"})", {})
            .json.find("token")
            .as_string();
    }
    Reply post(const std::string& token, const std::string& path, const std::string& body)
    {
        return call(standin, "POST", path, body, token);
    }
    // Drops the status, so a refused read shows up only as missing fields.
    Value get(const std::string& token, const std::string& path)
    {
        return call(standin, "GET", path, {}, token).json;
    }
    // One poll, as the program sends it; its events.
    Value poll(const std::string& token, uint64_t cursor = 0)
    {
        // The cursor acknowledges what earlier polls delivered. Passing the one from the last
        // reply leaves those events out; 0 acknowledges nothing.
        return post(token, "/v1/poll", "{\"cursor\":" + std::to_string(cursor) + "}").json;
    }
};

// The kinds in the order delivered. Comparing the result with a one-element vector also proves
// that no other event came along.
std::vector<std::string> kinds_of(const Value& poll)
{
    std::vector<std::string> kinds;
    for (const Value& e : poll.find("events").items)
        kinds.push_back(e.find("kind").as_string());
    return kinds;
}

// Matches the name exactly, case included, and returns null when it is not listed. The result
// points into friends, so a caller must keep that list in a variable for as long as it uses the
// entry.
const Value* entry_named(const Value& friends, const std::string& name)
{
    for (const Value& e : friends.find("entries").items)
        if (e.find("name").as_string() == name) return &e;
    return nullptr;
}

// The same request takes two routes, depending on whether the receiver's program has polled: an
// inbox item before, a chat event after. The order of the polls is therefore part of the test.
TEST(StandinSocial, AWhisperReachesTheOtherProgramThroughItsPollAndWaitsInTheInboxWhileHeIsAway)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    TwoPlayers two(standin);

    // Bravo's program has not polled yet: he is away, the whisper waits.
    Reply away = two.post(two.alpha, "/v1/whisper", R"({"to":"bravo","text":"are you there?"})");
    ASSERT_EQ(away.status, 200) << away.json.dump();
    // The name was sent in lower case; the answer carries the code name as its owner wrote it.
    EXPECT_EQ(away.json.find("to").as_string(), "Bravo");
    const Value inbox = two.get(two.bravo, "/v1/mail");
    ASSERT_EQ(inbox.find("items").items.size(), 1u) << inbox.dump();
    EXPECT_EQ(inbox.find("items").at(0).find("from").as_string(), "Alpha");
    EXPECT_EQ(inbox.find("items").at(0).find("text").as_string(), "are you there?");

    // Once his program polls, a whisper is a chat line at his next poll.
    const Value first = two.poll(two.bravo);
    // The waiting whisper is announced as mail, not replayed as a chat line.
    EXPECT_EQ(kinds_of(first), std::vector<std::string>{"mail"});
    Reply said = two.post(two.alpha, "/v1/whisper", R"({"to":"Bravo","text":"gg"})");
    ASSERT_EQ(said.status, 200);
    // Continues from the first poll's cursor, so the mail event does not come back beside the
    // whisper.
    const Value next = two.poll(two.bravo, first.find("cursor").as_uint(0));
    ASSERT_EQ(kinds_of(next), std::vector<std::string>{"whisper"}) << next.dump();
    const Value& data = next.find("events").at(0).find("data");
    EXPECT_EQ(data.find("from").as_string(), "Alpha");
    EXPECT_EQ(data.find("text").as_string(), "gg");
    // Taken once: the cursor acknowledges it.
    EXPECT_TRUE(kinds_of(two.poll(two.bravo, next.find("cursor").as_uint(0))).empty());
    // Nothing reaches the sender's own poll or inbox.
    EXPECT_TRUE(kinds_of(two.poll(two.alpha)).empty());
    EXPECT_TRUE(two.get(two.alpha, "/v1/mail").find("items").items.empty());

    // Still one item, the whisper sent while he was away; "gg" added none.
    EXPECT_EQ(two.get(two.bravo, "/v1/mail").find("items").items.size(), 1u)
        << "delivered, not left in the inbox";
    // Cut as the sender's own echo is cut.
    ASSERT_EQ(two.post(two.alpha, "/v1/whisper",
                       R"({"to":"Bravo","text":")" + std::string(130, 'w') + "\"}")
                  .status,
              200);
    // A text of 130 bytes is accepted and delivered as its first 120, unlike an overlong letter,
    // which is refused.
    const Value cut = two.poll(two.bravo, next.find("cursor").as_uint(0));
    ASSERT_EQ(kinds_of(cut), std::vector<std::string>{"whisper"});
    EXPECT_EQ(cut.find("events").at(0).find("data").find("text").as_string(), std::string(120, 'w'));
    // A name nobody has is an error, not a whisper that waits.
    EXPECT_EQ(two.post(two.alpha, "/v1/whisper", R"({"to":"Nobody","text":"hi"})").status, 404);
}

TEST(StandinSocial, MailLandsInTheReceiversOwnMailboxWhoseLimitsTheOperationsKeep)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    TwoPlayers two(standin);
    ASSERT_EQ(two.post(two.alpha, "/v1/mail/send", R"({"to":"Bravo","text":"see you at 8"})").status,
              200);
    Value box = two.get(two.bravo, "/v1/mail");
    ASSERT_EQ(box.find("items").items.size(), 1u) << box.dump();
    // The fallback 0 makes a missing field fail; the lookups below likewise fall back to a value
    // the check rejects.
    EXPECT_EQ(box.find("unsaved_max").as_uint(0), 30u);
    EXPECT_EQ(box.find("saved_max").as_uint(0), 50u);
    const Value letter = box.find("items").at(0);
    // The fallback is true here, so a letter without the field fails instead of passing as unread.
    EXPECT_FALSE(letter.find("read").as_bool(true));
    const uint64_t now = uint64_t(std::time(nullptr));
    // Seven days are 604800 seconds. The minute of tolerance covers the time between the service's
    // clock reading and the test's.
    EXPECT_NEAR(double(letter.find("expires").as_uint(0)), double(now + 7 * 86400), 60.0)
        << "kept 7 days unless saved";
    EXPECT_TRUE(two.get(two.alpha, "/v1/mail").find("items").items.empty());
    // The sender cannot touch the receiver's letter.
    const std::string id = std::to_string(letter.find("id").as_uint(0));
    // The id is a real one, but under Alpha's token it is answered as not found.
    EXPECT_EQ(two.post(two.alpha, "/v1/mail", R"({"op":"delete","id":)" + id + "}").status, 404);

    const Reply read = two.post(two.bravo, "/v1/mail", R"({"op":"read","id":)" + id + "}");
    ASSERT_EQ(read.status, 200);
    EXPECT_TRUE(read.json.find("items").at(0).find("read").as_bool(false));
    const Reply saved = two.post(two.bravo, "/v1/mail", R"({"op":"save","id":)" + id + "}");
    EXPECT_TRUE(saved.json.find("items").at(0).find("saved").as_bool(false));
    // Saving takes the expiry date away altogether, instead of moving it.
    EXPECT_TRUE(saved.json.find("items").at(0).find("expires").kind == eng::json::Kind::null);
    // "Delete read" leaves a saved letter.
    const Reply swept = two.post(two.bravo, "/v1/mail", R"({"op":"delete_read","id":0})");
    EXPECT_EQ(swept.json.find("items").items.size(), 1u);

    // A stranger fills at most the kept letters, and is told when it is full.
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(two.post(two.alpha, "/v1/mail/send", R"({"to":"Bravo","text":"spam"})").status, 200)
            << i;
    // The 30 letters above reach unsaved_max. The saved letter does not count towards it, or the
    // last of those sends would already have failed.
    const Reply full = two.post(two.alpha, "/v1/mail/send", R"({"to":"Bravo","text":"one more"})");
    EXPECT_EQ(full.status, 409);
    EXPECT_EQ(full.json.find("code").as_string(), "mailbox_full");
    // 30 unsaved and 1 saved; the refused letter left nothing behind.
    EXPECT_EQ(two.get(two.bravo, "/v1/mail").find("items").items.size(), 31u);
    // The mailbox is still full, so 400 instead of 409 shows that the length of the text is judged
    // before the room in the box.
    EXPECT_EQ(two.post(two.alpha, "/v1/mail/send",
                       R"({"to":"Bravo","text":")" + std::string(601, 'm') + "\"}")
                  .status,
              400);
}

TEST(StandinSocial, AFriendRequestShowsOnBothSidesAndEveryAnswerActsOnBoth)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    TwoPlayers two(standin);
    // The fallback 99 keeps an entry without a state from passing as 0, friends. The list stays in
    // a local because the entry points into it.
    auto state = [&](const std::string& token, const char* other) {
        const Value list = two.get(token, "/v1/friends");
        const Value* e = entry_named(list, other);
        return e ? int(e->find("state").as_uint(99)) : -1;
    };
    auto op = [&](const std::string& token, const char* word, const char* name) {
        return two.post(token, "/v1/friends",
                        std::string(R"({"op":")") + word + R"(","code_name":")" + name + "\"}")
            .status;
    };
    // Each step: who acts, what, on whom; then Alpha's view of Bravo and
    // Bravo's of Alpha (-1 not on the list; 0 friends, 1 asks, 2 asked, 3 blocked).
    struct Step {
        bool by_alpha;
        const char* op;
        int status, alpha_sees, bravo_sees;
    };
    // Each step starts from the state the one before it left, so the order matters. Step 10
    // answers a request by asking back, which makes them friends. From step 11 Bravo has blocked
    // Alpha: Alpha's new request is answered 200 and shows as asked on his side, while Bravo still
    // sees only the block. Unblocking does not bring that request up afterwards.
    const Step steps[] = {
        {true, "add", 200, 2, 1},       {false, "decline", 200, -1, -1},
        {true, "add", 200, 2, 1},       {true, "cancel", 200, -1, -1},
        {true, "add", 200, 2, 1},       {true, "add", 409, 2, 1},
        {false, "accept", 200, 0, 0},   {false, "accept", 404, 0, 0},
        {true, "remove", 200, -1, -1},  {false, "add", 200, 1, 2},
        {true, "add", 200, 0, 0},       {false, "block", 200, -1, 3},
        {true, "add", 200, 2, 3},       {false, "unblock", 200, 2, -1},
        {true, "cancel", 200, -1, -1},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        // Bravo names the other player as "alpha", so these steps also cover a name given in
        // another case.
        EXPECT_EQ(op(s.by_alpha ? two.alpha : two.bravo, s.op, s.by_alpha ? "Bravo" : "alpha"), s.status)
            << "step " << i << " " << s.op;
        EXPECT_EQ(state(two.alpha, "Bravo"), s.alpha_sees) << "step " << i << " " << s.op;
        EXPECT_EQ(state(two.bravo, "Alpha"), s.bravo_sees) << "step " << i << " " << s.op;
    }
    // The asked side is told at its next poll.
    const uint64_t cursor = two.poll(two.bravo).find("cursor").as_uint(0);
    ASSERT_EQ(op(two.alpha, "add", "Bravo"), 200);
    EXPECT_EQ(kinds_of(two.poll(two.bravo, cursor)), std::vector<std::string>{"friends"});
}

// Being online and being somewhere come from two sources: the player's own poll, and a signed
// presence report from a game server. Both are sent before the second look at the list.
TEST(StandinSocial, AFriendIsOnlineWhereTheServiceLastSawHimAndCanBeJoinedThere)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    TwoPlayers two(standin);
    ASSERT_EQ(two.post(two.alpha, "/v1/friends", R"({"op":"add","code_name":"Bravo"})").status, 200);
    ASSERT_EQ(two.post(two.bravo, "/v1/friends", R"({"op":"accept","code_name":"Alpha"})").status, 200);
    const Value before_list = two.get(two.alpha, "/v1/friends");
    const Value* before = entry_named(before_list, "Bravo");
    ASSERT_NE(before, nullptr);
    // Bravo has already made requests by now, such as accepting the friendship; those do not count
    // as being online.
    EXPECT_FALSE(before->find("online").as_bool(false)) << "his program never polled";

    // Bravo's program polls and the server he joined reports him.
    two.poll(two.bravo);
    const tln::KeyPair key = tln::KeyPair::generate();
    // The returned id and the key belong together: the requests the server signs carry this id,
    // and the friend's entry is expected to show it.
    const uint64_t sid = standin.register_server(key);
    const uint64_t bravo_id = two.get(two.bravo, "/v1/me").find("id").as_uint(0);
    // The report names the player by account id, not by code name, so the id is first read from
    // his profile.
    const std::string body = R"({"players":[{"account":)" + std::to_string(bravo_id) +
                             R"(,"where":"In the lobby","channel":2,"room":0,"joinable":false}]})";
    eng::net::HttpRequest r;
    r.method = "POST";
    r.url = standin.base() + "/v1/server/presence";
    // Signs the method, time, path and exact body, so the path must match the URL above and the
    // same body string must be sent. It assigns the whole header list, which is why Content-Type
    // is added after it.
    r.headers = tln::sign_request(sid, key, "POST", uint64_t(std::time(nullptr)),
                                  "/v1/server/presence", body);
    r.headers.emplace_back("Content-Type", "application/json");
    r.body = body;
    ASSERT_EQ(eng::net::http_request(r).status, 200);

    const Value after_list = two.get(two.alpha, "/v1/friends");
    const Value* after = entry_named(after_list, "Bravo");
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->find("online").as_bool(false));
    EXPECT_EQ(after->find("server").as_uint(0), sid);
    EXPECT_EQ(after->find("where").as_string(), "In the lobby");
    EXPECT_EQ(after->find("channel").as_uint(0), 2u);
    const Reply join = two.post(two.alpha, "/v1/join-friend", R"({"code_name":"Bravo"})");
    // The join succeeds although the report says joinable is false and room is 0; what comes back
    // is the server he is on.
    EXPECT_TRUE(join.json.find("ok").as_bool(false)) << join.json.dump();
    EXPECT_EQ(join.json.find("server").find("id").as_uint(0), sid);
    // Who is not a friend sees nothing of where he is.
    const std::string third = two.made("charlie", "Charlie");
    // Charlie has a valid account, so the refusal rests on the missing friendship.
    EXPECT_EQ(two.post(third, "/v1/join-friend", R"({"code_name":"Bravo"})").status, 404);
}

// Alpha, in a room on another server, invites his friend Bravo: Bravo's
// program hears of it at its next poll, as the room's server, room and
// channel, the newest invitation of Alpha's only; a stranger's is not sent.
TEST(StandinSocial, ARoomInvitationReachesTheFriendsProgramThroughItsPoll)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    TwoPlayers two(standin);
    ASSERT_EQ(two.post(two.alpha, "/v1/friends", R"({"op":"add","code_name":"Bravo"})").status, 200);
    ASSERT_EQ(two.post(two.bravo, "/v1/friends", R"({"op":"accept","code_name":"Alpha"})").status, 200);
    // The invitation below sends only the server's id. The name expected in Bravo's event comes
    // from this list, so the server must be on it first.
    Value servers(eng::json::Kind::array);
    Value listed(eng::json::Kind::object);
    listed["id"] = 4242;
    listed["name"] = "Far Hill";
    servers.push_back(listed);
    standin.set_servers(servers);
    const uint64_t cursor = two.poll(two.bravo).find("cursor").as_uint(0); // Bravo is online
    const uint64_t now = uint64_t(std::time(nullptr));
    // Both invitations are accepted, but Bravo does not poll between them, so the second takes the
    // place of the first and one event remains, for room 7.
    for (int room : {5, 7}) {
        const Reply sent = two.post(two.alpha, "/v1/invite",
                                    R"({"code_name":"Bravo","server":4242,"room":)" +
                                        std::to_string(room) + R"(,"channel":3,"title":"Go"})");
        EXPECT_TRUE(sent.json.find("ok").as_bool(false)) << sent.json.dump();
    }
    const Value news = two.poll(two.bravo, cursor);
    ASSERT_EQ(kinds_of(news), std::vector<std::string>{"room_invite"}) << news.dump();
    const Value& data = news.find("events").at(0).find("data");
    EXPECT_EQ(data.find("from").as_string(), "Alpha");
    EXPECT_EQ(data.find("room").as_uint(0), 7u);
    EXPECT_EQ(data.find("channel").as_uint(0), 3u);
    EXPECT_EQ(data.find("server").find("id").as_uint(0), 4242u);
    EXPECT_EQ(data.find("server").find("name").as_string(), "Far Hill");
    // The time was read before sending, so the invitation must run out later than that.
    EXPECT_GT(data.find("until").as_uint(0), now);
    // Charlie is no friend of Bravo's: nothing goes.
    const std::string charlie = two.made("charlie", "Charlie");
    const uint64_t after = news.find("cursor").as_uint(0);
    // The fallback true makes a reply without the field fail the check.
    EXPECT_FALSE(two.post(charlie, "/v1/invite", R"({"code_name":"Bravo","server":4242,"room":1})")
                     .json.find("ok").as_bool(true));
    EXPECT_TRUE(kinds_of(two.poll(two.bravo, after)).empty());
}

// Each request comes from a different account, so it is the receiver's list that fills up, not a
// limit on one sender.
TEST(StandinSocial, AFriendsListTakesABoundedNumberOfRequestsFromStrangers)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    // Puts the account straight into the service under the given token, without the create and
    // codename requests.
    standin.add_account("target", {4000, "Target", 0, 0, 0, 1, 0});
    int refused = 0;
    for (int i = 0; i < 60; ++i) {
        const std::string token = "stranger-" + std::to_string(i);
        standin.add_account(token, {uint64_t(4100 + i), "Stranger" + std::to_string(i), 0, 0, 0, 1, 0});
        const Reply r = call(standin, "POST", "/v1/friends", R"({"op":"add","code_name":"Target"})", token);
        // Adds 1 for each 409. Of 60 requests 50 fit and 10 are refused, which matches the 50
        // entries read back below.
        refused += r.status == 409;
    }
    EXPECT_EQ(refused, 10);
    EXPECT_EQ(call(standin, "GET", "/v1/friends", {}, "target").json.find("entries").items.size(), 50u);
}

// Follows one membership through three readers: the new member's profile, the owner's poll and the
// public directory.
TEST(StandinSocial, AClanJoinedReachesTheProfileGameServersReadAndTellsTheOwnersWindow)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    TwoPlayers two(standin);
    ASSERT_EQ(two.post(two.alpha, "/v1/clan", R"({"op":"create","name":"Wolves","text":"hi"})").status,
              200);
    const Value owner_clan = two.get(two.alpha, "/v1/clan");
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // The founding day is expected in UTC, so local time would give another date for part of the
    // day in most zones.
    gmtime_r(&now, &parts);
    std::strftime(today, sizeof today, "%Y-%m-%d", &parts);
    EXPECT_EQ(owner_clan.find("founded").as_string(), today);
    const uint64_t alpha_id = two.get(two.alpha, "/v1/me").find("id").as_uint(0);
    EXPECT_NE(two.get(two.alpha, "/v1/me").find("clan").find("id").as_uint(0), 0u)
        << "game servers count a clan by its id" << alpha_id;

    // Both cursors and Bravo's revision are taken before the invitation, so the later checks see
    // what the invitation and its answer caused.
    const Value owner_poll = two.poll(two.alpha);
    const Value bravo_poll = two.poll(two.bravo);
    const uint64_t bravo_rev = two.get(two.bravo, "/v1/me").find("rev").as_uint(0);
    ASSERT_EQ(two.post(two.alpha, "/v1/clan", R"({"op":"invite","code_name":"Bravo"})").status, 200);
    const Value invited = two.poll(two.bravo, bravo_poll.find("cursor").as_uint(0));
    EXPECT_EQ(kinds_of(invited), std::vector<std::string>{"clan_invite"}) << invited.dump();
    const Reply answer =
        two.post(two.bravo, "/v1/clan", R"({"op":"answer","clan":"Wolves","accept":true})");
    ASSERT_EQ(answer.status, 200);
    // The answer already carries the new membership, without a second read of the clan.
    EXPECT_TRUE(answer.json.find("state").find("member").as_bool(false));

    // Bravo's own program learns his profile changed: the game server he is
    // on then fetches it, clan and all.
    const Value bravo_next = two.poll(two.bravo, invited.find("cursor").as_uint(0));
    // Must be above the revision read before he joined; an equal one would mean the change of clan
    // went unannounced.
    EXPECT_GT(bravo_next.find("rev").as_uint(0), bravo_rev) << bravo_next.dump();
    const Value me = two.get(two.bravo, "/v1/me");
    EXPECT_EQ(me.find("clan").find("name").as_string(), "Wolves");
    EXPECT_NE(me.find("clan").find("id").as_uint(0), 0u);
    // The owner's open window is told to read the clan again.
    const Value owner_next = two.poll(two.alpha, owner_poll.find("cursor").as_uint(0));
    const std::vector<std::string> owner_kinds = kinds_of(owner_next);
    // Searches for the kind instead of comparing the whole list, so other events may arrive with
    // it.
    EXPECT_NE(std::find(owner_kinds.begin(), owner_kinds.end(), "clan"), owner_kinds.end())
        << owner_next.dump();
    // The members' joined days and who is online are the service's own.
    const Value clan = two.get(two.alpha, "/v1/clan");
    ASSERT_EQ(clan.find("members").items.size(), 2u);
    for (const Value& m : clan.find("members").items) {
        EXPECT_NEAR(double(m.find("joined").as_uint(0)), double(now), 60.0) << m.dump();
        // Both count as online because each has polled above.
        EXPECT_TRUE(m.find("online").as_bool(false)) << m.dump();
    }
    const Value directory = two.get(two.alpha, "/v1/clans");
    ASSERT_EQ(directory.find("clans").items.size(), 1u);
    // The directory's count has to agree with the two members just checked.
    EXPECT_EQ(directory.find("clans").at(0).find("online").as_uint(0), 2u);
    EXPECT_EQ(directory.find("clans").at(0).find("founded").as_string(), today);
}

// Each refused gift is checked from both ends, the buyer's SP and the receiver's gifts, before the
// one that succeeds. Opening is then tried by the wrong player, by the right one, and a second
// time.
TEST(StandinSocial, AGiftToAFriendWaitsInHisGiftTabUntilHeOpensItAndNoneGoesToAStranger)
{
    QuasStandin standin;
    // Set before the accounts are made, so that Alpha has SP when the test reads his balance.
    standin.set_starter_kit(true); // the SP to pay with
    ASSERT_TRUE(standin.start());
    TwoPlayers two(standin);
    const std::string charlie = two.made("charlie", "Charlie");
    ASSERT_EQ(two.post(two.alpha, "/v1/friends", R"({"op":"add","code_name":"Bravo"})").status, 200);
    ASSERT_EQ(two.post(two.bravo, "/v1/friends", R"({"op":"accept","code_name":"Alpha"})").status, 200);
    const uint64_t alpha_id = two.get(two.alpha, "/v1/me").find("id").as_uint(0);
    // The balance before any attempt; later checks compare with it.
    const uint64_t sp = two.get(two.alpha, "/v1/me").find("sp").as_uint(0);
    const tln::KeyPair key = tln::KeyPair::generate();
    const uint64_t sid = standin.register_server(key);
    // The game server settles the gift the buyer's approval allows, as it sends it.
    auto gift_to = [&](const char* name) {
        const std::string approval =
            two.post(two.alpha, "/v1/approval", R"({"amount":1000,"currency":0})").json.find("approval").as_string();
        const std::string body = R"({"account":)" + std::to_string(alpha_id) + R"(,"approval":")" + approval +
                                 R"(","amount":1000,"currency":0,"days":30,"to":")" + name +
                                 R"(","kind":"gift","ware":0,"item":"A005"})";
        eng::net::HttpRequest r;
        r.method = "POST";
        r.url = standin.base() + "/v1/server/sale";
        r.headers = tln::sign_request(sid, key, "POST", uint64_t(std::time(nullptr)), "/v1/server/sale", body);
        r.headers.emplace_back("Content-Type", "application/json");
        r.body = body;
        return eng::net::http_request(r);
    };
    // Below the rank the buy dialog asks for, nothing is sent or charged.
    const eng::net::HttpResponse low = gift_to("Bravo");
    // Bravo is already a friend, so the rank alone can be what refuses this gift.
    EXPECT_EQ(low.status, 403) << low.body;
    EXPECT_EQ(json_of(low).find("code").as_string(), "low_rank");
    EXPECT_EQ(json_of(low).find("error").as_string(),
              std::string("Sending a gift takes the rank of ") + tln::rank_name(15) +
                  " or higher: nothing was sent.");
    EXPECT_EQ(two.get(two.alpha, "/v1/me").find("sp").as_uint(0), sp) << "nothing charged";
    // A profile without gifts has no such entry at all, so the lookup gives null, not an empty
    // list.
    EXPECT_EQ(two.get(two.bravo, "/v1/me").find("record").find("gifts").kind, eng::json::Kind::null);
    // A Game Master raises Alpha to that rank.
    standin.add_account("gm-token", tlntest::StandinAccount{3001, "Marshal", 0, 0, 2, 1, 0});
    // The edit sets experience, not rank; the check after it confirms that rank_xp(15) really maps
    // back to rank 15.
    ASSERT_EQ(two.post("gm-token", "/v1/staff/edit",
                       R"({"account":"#)" + std::to_string(alpha_id) + R"(","field":"xp","value":)" +
                           std::to_string(tln::rank_xp(15)) + R"(,"text":""})")
                  .status,
              200);
    ASSERT_EQ(tln::rank_for_xp(tln::rank_xp(15)), 15);

    // With the rank now high enough, the same status comes from the missing friendship.
    EXPECT_EQ(gift_to("Charlie").status, 403) << "not a friend";
    EXPECT_EQ(two.get(two.alpha, "/v1/me").find("sp").as_uint(0), sp) << "nothing charged";
    EXPECT_EQ(two.get(charlie, "/v1/me").find("record").find("gifts").kind, eng::json::Kind::null);

    const uint64_t cursor = two.poll(two.bravo).find("cursor").as_uint(0);
    ASSERT_EQ(gift_to("Bravo").status, 200);
    // Exactly one price is gone after three attempts, so the two refused ones cost nothing.
    EXPECT_EQ(two.get(two.alpha, "/v1/me").find("sp").as_uint(0), sp - 1000);
    const Value told = two.poll(two.bravo, cursor);
    EXPECT_EQ(kinds_of(told), std::vector<std::string>{"gift"});
    EXPECT_NE(told.find("rev").kind, eng::json::Kind::null) << "the server he is on fetches his gifts";
    const Value gifts = two.get(two.bravo, "/v1/me").find("record").find("gifts");
    ASSERT_EQ(gifts.items.size(), 1u) << gifts.dump();
    EXPECT_EQ(gifts.at(0).find("from").as_string(), "Alpha");
    EXPECT_EQ(gifts.at(0).find("item").as_string(), "A005");
    // The weapon is not his yet: until he opens the gift it stands only in the gift list.
    EXPECT_EQ(two.get(two.bravo, "/v1/me").find("record").find("weapons").find("A005").kind,
              eng::json::Kind::null);

    const std::string id = std::to_string(gifts.at(0).find("id").as_uint(0));
    // The reply is not checked; what counts is that the gift is still in Bravo's list afterwards.
    two.post(two.alpha, "/v1/gift/open", R"({"id":)" + id + "}");
    EXPECT_EQ(two.get(two.bravo, "/v1/me").find("record").find("gifts").items.size(), 1u)
        << "the buyer cannot open it";
    const Reply opened = two.post(two.bravo, "/v1/gift/open", R"({"id":)" + id + "}");
    ASSERT_EQ(opened.status, 200) << opened.json.dump();
    const Value record = opened.json.find("me").find("record");
    EXPECT_EQ(record.find("gifts").kind, eng::json::Kind::null);
    EXPECT_NE(record.find("weapons").find("A005").kind, eng::json::Kind::null) << record.dump();
    // Opens the same id again and compares the weapon's expiry with the one from the first
    // opening. A second grant of the 30 days would move it.
    EXPECT_EQ(two.post(two.bravo, "/v1/gift/open", R"({"id":)" + id + "}").json.find("me").find("record").find("weapons").find("A005").find("exp").as_uint(0),
              record.find("weapons").find("A005").find("exp").as_uint(0))
        << "opened once: its days are not given twice";
}

TEST(StandinSocial, LettersFriendsClansInvitationsAndCardLinesOutliveARestart)
{
    engtest::TempFolder dir("standin-social");
    const std::string file = dir.path + "/accounts.json";
    std::string founded;
    {
        QuasStandin first;
        std::string error;
        // Called before the service starts and before any account is made, so all that follows is
        // kept.
        ASSERT_TRUE(first.keep_accounts(file, &error)) << error;
        ASSERT_TRUE(first.start());
        TwoPlayers two(first);
        const std::string charlie = two.made("charlie", "Charlie");
        ASSERT_EQ(two.post(two.alpha, "/v1/mail/send", R"({"to":"Bravo","text":"kept?"})").status, 200);
        ASSERT_EQ(two.post(two.alpha, "/v1/friends", R"({"op":"add","code_name":"Bravo"})").status, 200);
        ASSERT_EQ(two.post(two.alpha, "/v1/card", R"({"text":"Hello from Walker"})").status, 200);
        ASSERT_EQ(two.post(two.alpha, "/v1/clan", R"({"op":"create","name":"Wolves","text":"Fridays"})")
                      .status,
                  200);
        ASSERT_EQ(two.post(two.alpha, "/v1/clan", R"({"op":"invite","code_name":"Bravo"})").status, 200);
        ASSERT_EQ(two.post(two.alpha, "/v1/clan", R"({"op":"invite","code_name":"Charlie"})").status, 200);
        ASSERT_EQ(two.post(charlie, "/v1/clan", R"({"op":"answer","clan":"Wolves","accept":true})").status,
                  200);
        // Carried out of the block, so the date after the restart is compared with the stored one
        // and not with today.
        founded = two.get(two.alpha, "/v1/clan").find("founded").as_string();
    }
    QuasStandin second;
    std::string error, notice;
    ASSERT_TRUE(second.keep_accounts(file, &error, &notice)) << error;
    // An empty notice means that no entry of the file was reported as unusable.
    EXPECT_EQ(notice, "");
    ASSERT_TRUE(second.start());
    // The accounts come from the file, so none are made here; both players sign in again for new
    // tokens.
    TwoPlayers two(second, false);
    two.alpha = two.signed_in("alpha");
    two.bravo = two.signed_in("bravo");
    const Value box = two.get(two.bravo, "/v1/mail");
    ASSERT_EQ(box.find("items").items.size(), 1u) << box.dump();
    EXPECT_EQ(box.find("items").at(0).find("text").as_string(), "kept?");
    const Value bravo_list = two.get(two.bravo, "/v1/friends");
    const Value* asking = entry_named(bravo_list, "Alpha");
    ASSERT_NE(asking, nullptr);
    // Alpha's unanswered request still shows as 1, asks, on Bravo's side; the fallback 9 rejects
    // an entry without a state.
    EXPECT_EQ(asking->find("state").as_uint(9), 1u);
    EXPECT_EQ(two.post(two.bravo, "/v1/idcard", R"({"name":"Alpha"})").json.find("message").as_string(),
              "Hello from Walker");
    const Value clan = two.get(two.alpha, "/v1/clan");
    EXPECT_EQ(clan.find("name").as_string(), "Wolves");
    EXPECT_EQ(clan.find("notice").as_string(), "Fridays");
    EXPECT_EQ(clan.find("founded").as_string(), founded);
    // Alpha and Charlie, who accepted. Bravo's invitation is still open and does not count him as
    // a member.
    EXPECT_EQ(clan.find("members").items.size(), 2u);
    const Value invite = two.get(two.bravo, "/v1/clan").find("invite");
    EXPECT_EQ(invite.find("clan").as_string(), "Wolves") << invite.dump();
    EXPECT_EQ(invite.find("members").as_uint(0), 2u);
    // A clan founded after the restart gets an id none had.
    const std::string delta = two.made("delta", "Delta");
    ASSERT_EQ(two.post(delta, "/v1/clan", R"({"op":"create","name":"Hawks"})").status, 200);
    // Alpha's clan id came from the file, so counting from the start again could give the new clan
    // the same one.
    EXPECT_NE(two.get(delta, "/v1/me").find("clan").find("id").as_uint(0),
              two.get(two.alpha, "/v1/me").find("clan").find("id").as_uint(0));
}

// The service is not started: reading the file and the account text it would keep are enough for
// this test.
TEST(StandinSocial, AClanTheFileCannotUseIsLeftOutAndNamedAndTheFileCopiedAside)
{
    engtest::TempFolder dir("standin-social");
    const std::string file = dir.path + "/accounts.json";
    Value doc;
    ASSERT_TRUE(eng::json::parse(
        R"({"version":1,"next_id":5001,"users":[],"clans":[
            {"name":"Good","id":7,"master":"Alpha","founded":1700000000,
             "members":[{"name":"Alpha","rank":4,"joined":1700000000}],
             "mark":{"background":3,"emblem":"EMBLEM"},"log":["a"]},
            {"name":"","members":[{"name":"Bravo","rank":0}]},
            {"name":"Empty","members":[]},
            {"name":"good","members":[{"name":"Cy","rank":0}]},
            7]})",
        doc));
    std::string text = doc.dump();
    // Swaps the placeholder for 5000 bytes. The search is case-sensitive, so it finds the value
    // and not the "emblem" key.
    text.replace(text.find("EMBLEM"), 6, std::string(5000, 'a'));
    ASSERT_TRUE(eng::fs::write_text_atomic(file, text));
    QuasStandin standin;
    std::string error, notice;
    ASSERT_TRUE(standin.keep_accounts(file, &error, &notice)) << error;
    // The four are clans 2 to 5, numbered from 1 in the notice. The oversized mark is not counted,
    // because its clan is still used.
    EXPECT_NE(notice.find("4 entries could not be used"), std::string::npos) << notice;
    EXPECT_NE(notice.find("clan 2: no clan name of 1 to 12 bytes"), std::string::npos) << notice;
    EXPECT_NE(notice.find("clan 3 (\"Empty\"): no members"), std::string::npos) << notice;
    // The copy must equal the bytes written, with the dropped entries and the long mark still in
    // it. A missing copy reads as empty and fails.
    EXPECT_EQ(eng::fs::read_text_bounded(file + ".damaged", 1 << 20).value_or(""), text);
    Value kept;
    ASSERT_TRUE(eng::json::parse(standin.accounts_text(), kept));
    ASSERT_EQ(kept.find("clans").items.size(), 1u);
    const Value& good = kept.find("clans").at(0);
    EXPECT_EQ(good.find("name").as_string(), "Good");
    EXPECT_EQ(good.find("founded").as_uint(0), 1700000000u);
    EXPECT_EQ(good.find("mark").kind, eng::json::Kind::null) << "a mark past its bound is not kept";
    // The file states no next_clan_id, so it has to be worked out from the clans: above 7, the
    // highest id in use.
    EXPECT_GT(kept.find("next_clan_id").as_uint(0), 7u);
}

} // namespace
