// Chat, friends, mail, joining a friend and room invitations against the
// stand-in central service over real HTTP: the bodies the session posts,
// and what each reply, good, refused or malformed, changes in the session.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/session/session.h"
#include "eng/log.h"
#include "tests/quas_standin/standin.h"

using namespace tln;

namespace {

using Answer = tlntest::StandinAnswer;
using Handler = tlntest::QuasStandin::Handler;

// Like its namesake in the link tests, but with a status, so that a case can be refused by HTTP as
// well as by "ok" in the body.
Handler answer_json(const std::string& body, int status = 200)
{
    return [body, status](const tlntest::StandinRequest&) {
        Answer a;
        a.status = status;
        a.body = body;
        return a;
    };
}

// Leaves out the channel and the room; the test that needs them adds them to the value returned.
eng::json::Value friend_entry(const std::string& name, int state, bool online, uint64_t server)
{
    eng::json::Value e;
    e["name"] = name;
    e["state"] = state;
    e["online"] = online;
    e["server"] = server;
    return e;
}

eng::json::Value friends_of(std::vector<eng::json::Value> entries)
{
    eng::json::Value doc(eng::json::Kind::object);
    eng::json::Value& list = doc["entries"];
    // The list is made an array before anything is added, so no entries at all still give
    // "entries":[] and not a null.
    list = eng::json::Value(eng::json::Kind::array);
    for (eng::json::Value& e : entries)
        list.push_back(std::move(e));
    return doc;
}

// The session here has no game server, so whatever changes in it comes from the service's replies.
// Its clock is t, which moves only when a test says so; the real clock serves just to limit the
// waits.
struct Social : ::testing::Test {
    tlntest::QuasStandin standin;
    Session session;
    double t = 100.0;

    void SetUp() override
    {
        ASSERT_TRUE(standin.start());
        standin.add_account("token-me", {77, "Me", 0, 0, 0, 1, 0});
        // A second account, so that whispers, mail and friend requests to PalOne find someone.
        standin.add_account("token-pal", {78, "PalOne", 0, 0, 0, 1, 0});
        session.set_service(standin.base(), "");
        session.quas.token = "token-me";
        session.signed_in = true;
        session.code_name = "Me";
        session.last_poll = t; // no poll until a test asks for one
    }
    // Updates at `time` until every request in flight is answered.
    void settle(double time)
    {
        t = time;
        const double end = eng::now() + 10.0;
        // The update comes before the check, because it is the update that applies a finished
        // reply. A poll is waited for through its own flag besides the count of busy requests.
        do {
            session.update(t);
            if (session.quas.busy_count() == 0 && !session.poll_pending) break;
            eng::sleep_for(0.002);
        } while (eng::now() < end);
    }
    // Updates at the same moment over and over, so no poll comes due however long the answer
    // takes.
    void settle() { settle(t); }
    // Gives the body of the latest request to the path as JSON, or an empty value if there was
    // none.
    eng::json::Value last_body(const std::string& path) const
    {
        const auto sent = standin.requests_to(path);
        return sent.empty() ? eng::json::Value() : sent.back().json();
    }
    // Comparing the raw text also pins the order of the keys and shows that no further field was
    // sent.
    std::string last_raw_body(const std::string& path) const
    {
        const auto sent = standin.requests_to(path);
        return sent.empty() ? std::string() : sent.back().body;
    }
    size_t chat_lines() const { return session.lobby_chat.size() + session.room_chat.size(); }
};

// [SECTION] Whispers

TEST_F(Social, WhisperRepliesAddTheEchoOrAWarning)
{
    struct Case {
        const char* what;
        Handler route; // null: the stand-in's own
        std::string to;
        bool echo;
        std::string echo_target;
        std::vector<Session::Notice> notices;
    };
    // The rows without a route have to come first, since a route once set is never taken off
    // again. A "to" that is missing or no string falls back to the name as typed. The long one
    // loses its line break and is cut to 16 characters: "PalOneWithAVeryL". Only a true boolean
    // "ok" counts as good, so "yes" is a refusal, and silent for want of a text.
    const std::vector<Case> cases = {
        {"a name nobody has", nullptr, "Nobody", false, "", {{2, "No soldier is called Nobody."}}},
        {"the service's capitals", nullptr, "palone", true, "PalOne", {}},
        {"delivered with a text", answer_json(R"({"ok":true,"to":"PalOne","text":"Away."})"),
         "PalOne", true, "PalOne", {{0, "Away."}}},
        {"\"to\" missing", answer_json(R"({"ok":true})"), "PalOne", true, "PalOne", {}},
        {"\"to\" a number", answer_json(R"({"ok":true,"to":5})"), "PalOne", true, "PalOne", {}},
        {"\"to\" long with a line break",
         answer_json(R"({"ok":true,"to":"Pal\nOneWithAVeryLongNameIndeed"})"), "x", true,
         "PalOneWithAVeryL", {}},
        {"good but refused", answer_json(R"({"ok":false,"text":"PalOne blocks whispers."})"),
         "PalOne", false, "", {{2, "PalOne blocks whispers."}}},
        {"good but refused in silence", answer_json(R"({"ok":false})"), "PalOne", false, "", {}},
        {"\"ok\" a string", answer_json(R"({"ok":"yes","to":"PalOne"})"), "PalOne", false, "", {}},
        {"a reply that is no JSON", answer_json("<html>", 200), "PalOne", false, "",
         {{2, "Quillon's services are down; try again shortly."}}},
        {"the service down", answer_json("{}", 503), "PalOne", false, "",
         {{2, "Quillon's services are down; try again shortly."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the route of the row before; a row with none leaves things as they are.
        if (c.route) standin.route("POST", "/v1/whisper", c.route);
        session.lobby_chat.clear();
        session.notices.clear();
        session.chat(proto::ChatScope::whisper, "hello there", c.to);
        settle();
        // The name goes out as typed, so "palone" keeps its small letters here and gets the
        // service's capitals only in the echo.
        EXPECT_EQ(last_raw_body("/v1/whisper"),
                  R"({"to":")" + c.to + R"(","text":"hello there"})");
        // The echo waits for a good reply, so a refused whisper leaves no line that looks sent.
        ASSERT_EQ(session.lobby_chat.size(), c.echo ? 1u : 0u);
        if (c.echo) {
            const proto::ChatLine& line = session.lobby_chat.back().line;
            EXPECT_EQ(line.scope, 4);
            EXPECT_EQ(line.sender, "Me");
            EXPECT_EQ(line.team, 2);
            EXPECT_EQ(line.text, "hello there");
            EXPECT_EQ(line.target, c.echo_target);
            EXPECT_EQ(line.clan, "");
            EXPECT_EQ(line.role, 0);
            // The line carries the time given to update(), not that of the real clock.
            EXPECT_EQ(session.lobby_chat.back().time, t);
            // Whispers the player sends never become the one /r answers.
            EXPECT_EQ(session.last_whisperer, "");
        }
        ASSERT_EQ(session.notices.size(), c.notices.size());
        for (size_t i = 0; i < c.notices.size(); ++i) {
            EXPECT_EQ(session.notices[i].kind, c.notices[i].kind);
            EXPECT_EQ(session.notices[i].text, c.notices[i].text);
        }
    }
}

TEST_F(Social, AWhisperGoesAsTypedAndEchoesCleanAndShort)
{
    // The opening is 18 characters long with its line break, which is why the expected text below
    // goes on from position 18. The loop fills it up to 130, past the 120 that are shown.
    std::string typed = "line one\nline two ";
    while (typed.size() < 130)
        typed += char('a' + typed.size() % 26);
    session.chat(proto::ChatScope::whisper, typed, "PalOne");
    settle();
    // The service gets all 130 characters, line break included; only the player's own view is
    // cleaned and cut.
    EXPECT_EQ(last_body("/v1/whisper").find("text").as_string(), typed);
    ASSERT_EQ(session.lobby_chat.size(), 1u);
    const std::string& shown = session.lobby_chat.back().line.text;
    // The line break goes, then the first 120 characters stay.
    EXPECT_EQ(shown, ("line oneline two " + typed.substr(18)).substr(0, 120));
    // Cleaning has to come before cutting: 130 less the line break is 129, cut to 120. The other
    // way round would leave 119.
    EXPECT_EQ(shown.size(), 120u);
}

TEST_F(Social, AnEchoInARoomGoesToTheRoomLogAndTheMatchQueue)
{
    // Both are empty values: that a room and a match setup exist at all is what decides where the
    // echo goes.
    session.room = proto::RoomState{};
    session.match_load = proto::MatchSetup{};
    session.chat(proto::ChatScope::whisper, "gl", "PalOne");
    settle();
    EXPECT_TRUE(session.lobby_chat.empty());
    ASSERT_EQ(session.room_chat.size(), 1u);
    ASSERT_EQ(session.match_queue.size(), 1u);
    // The match gets the same line as the room log, encoded as a chat line message.
    EXPECT_EQ(session.match_queue.back(), proto::encode_chat_line(session.room_chat.back().line));
}

TEST_F(Social, ASignedOutWhisperEndsTheSignInAndWarns)
{
    // No account was added under this token, so the service turns the request away. The session
    // then drops the sign-in, raises the event and gives one warning in place of an echo.
    session.quas.token = "token-gone";
    session.chat(proto::ChatScope::whisper, "hi", "PalOne");
    settle();
    EXPECT_FALSE(session.signed_in);
    EXPECT_TRUE(session.signed_out_event);
    EXPECT_EQ(chat_lines(), 0u);
    ASSERT_EQ(session.notices.size(), 1u);
    EXPECT_EQ(session.notices[0].kind, 2);
    EXPECT_EQ(session.notices[0].text, "Please sign in again.");
}

// [SECTION] Clan chat

TEST_F(Social, ClanChatBringsThePollCloseAndAddsNoLine)
{
    session.poll_mode = Session::poll_menu;
    session.poll_intervals[Session::poll_menu] = 6.0;
    // The last poll was set to 100 in SetUp, so nothing is due yet and the count of polls stays at
    // 0.
    settle(100.0);
    // chat() works out the new poll time from the session's clock, which is set by hand because no
    // update has run at 103 yet.
    session.now = 103.0;
    session.chat(proto::ChatScope::clan, "rally at B", "");
    // Moves the last poll back to 97.5, so that with the interval of 6 the next one is due at
    // 103.5, half a second after the line was sent.
    EXPECT_DOUBLE_EQ(session.last_poll, 103.0 - 6.0 + 0.5);
    settle(103.0);
    EXPECT_EQ(last_raw_body("/v1/clan"), R"({"op":"chat","text":"rally at B"})");
    EXPECT_EQ(chat_lines(), 0u);
    EXPECT_TRUE(session.notices.empty());
    EXPECT_EQ(standin.count("/v1/poll"), 0u);
    // 103.49 less 97.5 is 5.99, just short of the interval.
    settle(103.49);
    EXPECT_EQ(standin.count("/v1/poll"), 0u);
    // Now exactly 6 seconds have passed, and that is enough: the bound itself counts as due.
    settle(103.5);
    EXPECT_EQ(standin.count("/v1/poll"), 1u);
}

TEST_F(Social, ClanChatRepliesWarnOnlyWhenRefused)
{
    struct Case {
        const char* what;
        Handler route;
        std::string warning; // empty: no notice
    };
    // The text of a good reply is left out, unlike the one a whisper gets. A refusal by status
    // takes its warning from "error", while one with status 200 takes it from "text" and stays
    // silent without it.
    const std::vector<Case> cases = {
        {"sent", answer_json(R"({"ok":true,"text":"ignored"})"), ""},
        {"refused with a text", answer_json(R"({"ok":false,"text":"You are in no clan."})"),
         "You are in no clan."},
        {"refused in silence", answer_json(R"({"ok":false})"), ""},
        {"refused by status",
         answer_json(R"({"error":"Muted for an hour.","code":"muted"})", 403),
         "Muted for an hour."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standin.route("POST", "/v1/clan", c.route);
        session.notices.clear();
        session.chat(proto::ChatScope::clan, "gg", "");
        settle();
        if (c.warning.empty()) {
            EXPECT_TRUE(session.notices.empty());
        } else {
            ASSERT_EQ(session.notices.size(), 1u);
            EXPECT_EQ(session.notices[0].kind, 2);
            EXPECT_EQ(session.notices[0].text, c.warning);
        }
    }
}

// [SECTION] Friends

TEST_F(Social, FriendReadsReplaceTheListAndFailuresAreSilent)
{
    // Unset until the first good read, so a list not yet read can be told from an empty one.
    EXPECT_FALSE(session.friends);
    // Only the entry in state 1, someone asking the player, counts as pending; the accepted friend
    // does not.
    standin.set_friends(friends_of({friend_entry("PalOne", 0, true, 9), friend_entry("Asker", 1, false, 0)}));
    session.request_friends();
    settle();
    ASSERT_TRUE(session.friends);
    ASSERT_EQ(session.friends->entries.size(), 2u);
    EXPECT_EQ(session.pending_friend_count(), 1);

    // The fault strikes one request only. The read fails with status 500, and the list from before
    // must still be there, with no notice.
    standin.set_fault("/v1/friends", {.status = 500, .body = "oops", .times = 1});
    session.request_friends();
    settle();
    EXPECT_EQ(session.friends->entries.size(), 2u);
    EXPECT_TRUE(session.notices.empty());

    // A good reply with the list of another kind reads as an empty list.
    standin.route("GET", "/v1/friends", answer_json(R"({"entries":{"name":"x"}})"));
    session.request_friends();
    settle();
    ASSERT_TRUE(session.friends);
    // The contrast to the failed read: this reply was good, so it replaces the two entries, even
    // with nothing.
    EXPECT_TRUE(session.friends->entries.empty());
}

TEST_F(Social, FriendActionsPostTheirWordAndTakeTheWholeList)
{
    standin.set_friends(friends_of({friend_entry("Asker", 1, true, 0)}));
    session.request_friends();
    settle();
    struct Case {
        const char* what;
        proto::FriendOp op;
        std::string name;
        std::string body;
        // Each row starts from the list the one before it left, so the rows cannot be moved about
        // or run alone.
        std::vector<std::pair<std::string, int>> list; // name, state; after the reply
        std::vector<Session::Notice> notices;
    };
    // Adding puts PalOne in state 2, a request sent; accepting takes Asker from 1 to 0, and
    // blocking makes it 3. Values past the known operations, near or far, are posted with an empty
    // word and refused by the service, so they must not read outside the table of words or change
    // the list.
    const std::vector<Case> cases = {
        {"add", proto::FriendOp::add, "palone", R"({"op":"add","code_name":"palone"})",
         {{"Asker", 1}, {"PalOne", 2}}, {{1, "Friend request sent."}}},
        {"accept", proto::FriendOp::accept, "Asker", R"({"op":"accept","code_name":"Asker"})",
         {{"Asker", 0}, {"PalOne", 2}}, {}},
        {"add someone unknown: the list stays", proto::FriendOp::add, "Ghost",
         R"({"op":"add","code_name":"Ghost"})", {{"Asker", 0}, {"PalOne", 2}},
         {{2, "No soldier is called Ghost."}}},
        {"an operation past the words", proto::FriendOp(7), "Asker",
         R"({"op":"","code_name":"Asker"})", {{"Asker", 0}, {"PalOne", 2}},
         {{2, "That is no friends operation."}}},
        {"another far past", proto::FriendOp(255), "Asker", R"({"op":"","code_name":"Asker"})",
         {{"Asker", 0}, {"PalOne", 2}}, {{2, "That is no friends operation."}}},
        {"cancel", proto::FriendOp::cancel, "PalOne", R"({"op":"cancel","code_name":"PalOne"})",
         {{"Asker", 0}}, {}},
        {"block", proto::FriendOp::block, "Asker", R"({"op":"block","code_name":"Asker"})",
         {{"Asker", 3}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.notices.clear();
        session.friend_action(c.op, c.name);
        settle();
        // "palone" is posted as typed, while the list that comes back spells it "PalOne".
        EXPECT_EQ(last_raw_body("/v1/friends"), c.body);
        // The session takes over the service's list and does not work out the change itself, so
        // names, states and order must all agree.
        ASSERT_TRUE(session.friends);
        ASSERT_EQ(session.friends->entries.size(), c.list.size());
        for (size_t i = 0; i < c.list.size(); ++i) {
            EXPECT_EQ(session.friends->entries[i].name, c.list[i].first);
            EXPECT_EQ(session.friends->entries[i].state, c.list[i].second);
        }
        ASSERT_EQ(session.notices.size(), c.notices.size());
        for (size_t i = 0; i < c.notices.size(); ++i) {
            EXPECT_EQ(session.notices[i].kind, c.notices[i].kind);
            EXPECT_EQ(session.notices[i].text, c.notices[i].text);
        }
    }
}

TEST_F(Social, AGoodReplyRefusingAnActionWarnsWithItsText)
{
    // A refusal may carry a list as well. No list was read before in this test, so finding one set
    // afterwards shows that it came from this very reply.
    standin.route("POST", "/v1/friends",
                  answer_json(R"({"ok":false,"text":"Your list is full.","entries":[]})"));
    session.friend_action(proto::FriendOp::add, "PalOne");
    settle();
    ASSERT_TRUE(session.friends);
    EXPECT_TRUE(session.friends->entries.empty());
    ASSERT_EQ(session.notices.size(), 1u);
    EXPECT_EQ(session.notices[0].kind, 2);
    EXPECT_EQ(session.notices[0].text, "Your list is full.");
}

TEST_F(Social, AHugeFriendsListIsReadWholeOrNotAtAll)
{
    // A small list first, so that the large one is seen to replace something.
    standin.set_friends(friends_of({friend_entry("Keep", 0, false, 0)}));
    session.request_friends();
    settle();
    ASSERT_TRUE(session.friends);

    // Within the reader's bound of values: every entry, each name cut.
    std::string many = R"({"entries":[)";
    // Each name is 40 letters, a control byte and a number, far over the limit, and each server id
    // is beyond what 64 bits can hold.
    for (int i = 0; i < 5000; ++i)
        many += std::string(i ? "," : "") + R"({"name":")" + std::string(40, 'n') + R"(\u0001)" +
                std::to_string(i) + R"(","state":1,"server":1e300})";
    many += "]}";
    standin.route("GET", "/v1/friends", answer_json(many));
    session.request_friends();
    settle();
    // All 5000 entries arrive: the session sets no lower limit of its own on their number.
    ASSERT_EQ(session.friends->entries.size(), 5000u);
    // The cut leaves 16 letters, so the control byte and the number behind them are gone. The last
    // entry is checked to show that the limits hold to the end of the list.
    EXPECT_EQ(session.friends->entries[4999].name.size(), 16u);
    // A number this large reads as 0, which is the value for no server, and does not end up as
    // some arbitrary id.
    EXPECT_EQ(session.friends->entries[4999].server, 0u);
    // Each entry is in state 1, so the count of pending requests has to hold 5000 without
    // wrapping.
    EXPECT_EQ(session.pending_friend_count(), 5000);

    // Past it, the document is refused and the list stays as it was.
    std::string flood = R"({"entries":[)";
    // The zeros alone make up the full number of values allowed, and the array and the object
    // around them take the document past it.
    for (size_t i = 0; i < eng::json::default_max_values; ++i)
        flood += i ? ",0" : "0";
    flood += "]}";
    standin.route("GET", "/v1/friends", answer_json(flood));
    session.request_friends();
    settle();
    // Had the flood been read in part, or taken as empty, this count would have changed.
    EXPECT_EQ(session.friends->entries.size(), 5000u);
    EXPECT_TRUE(session.notices.empty());
}

// [SECTION] Mail

TEST_F(Social, MailReadsActionsAndSending)
{
    eng::json::Value box = eng::json::Value(eng::json::Kind::object);
    // The items carry no mark of having been read, so both count as unread.
    for (int id : {11, 12}) {
        eng::json::Value item;
        item["id"] = id;
        item["from"] = "PalOne";
        item["text"] = "hi " + std::to_string(id);
        box["items"].push_back(std::move(item));
    }
    standin.set_mail(box);
    session.request_mail();
    settle();
    ASSERT_TRUE(session.mail);
    EXPECT_EQ(session.unread_mail_count(), 2);

    // The reply to the action brings the changed box, so the unread count falls from 2 to 1 with
    // no further request_mail().
    session.mail_action(proto::MailOp::read, 12);
    settle();
    EXPECT_EQ(last_raw_body("/v1/mail"), R"({"op":"read","id":12})");
    EXPECT_EQ(session.unread_mail_count(), 1);
    EXPECT_TRUE(session.notices.empty());

    // No mail has the id 99, so the service refuses: its text becomes a warning and both items
    // stay. The operation called remove goes out as the word "delete".
    session.mail_action(proto::MailOp::remove, 99);
    settle();
    EXPECT_EQ(last_raw_body("/v1/mail"), R"({"op":"delete","id":99})");
    ASSERT_EQ(session.mail->items.size(), 2u);
    ASSERT_EQ(session.notices.size(), 1u);
    EXPECT_EQ(session.notices[0].kind, 2);
    EXPECT_EQ(session.notices[0].text, "That mail is gone.");

    session.notices.clear();
    // As with friends, an operation past the known ones is posted with an empty word and leaves
    // the items alone.
    session.mail_action(proto::MailOp(9), 11);
    settle();
    EXPECT_EQ(last_raw_body("/v1/mail"), R"({"op":"","id":11})");
    EXPECT_EQ(session.mail->items.size(), 2u);

    // Removes the first of the two, so the one left must be 12; an index taken for an id would
    // show here.
    session.mail_action(proto::MailOp::remove, 11);
    settle();
    ASSERT_EQ(session.mail->items.size(), 1u);
    EXPECT_EQ(session.mail->items[0].id, 12u);

    session.notices.clear();
    // One at a time: the service client's workers may answer two in either
    // order.
    session.send_mail("palone", "see you at eight");
    settle();
    // The notices are not cleared between the two letters, so the checks below find both, in the
    // order of sending.
    session.send_mail("Ghost", "boo");
    settle();
    const auto sent = standin.requests_to("/v1/mail/send");
    ASSERT_EQ(sent.size(), 2u);
    // The name goes out as typed here too; finding the account in spite of the capitals is left to
    // the service.
    EXPECT_EQ(sent[0].body, R"({"to":"palone","text":"see you at eight"})");
    ASSERT_EQ(session.notices.size(), 2u);
    EXPECT_EQ(session.notices[0].kind, 1);
    EXPECT_EQ(session.notices[0].text, "Mail sent.");
    EXPECT_EQ(session.notices[1].kind, 2);
    EXPECT_EQ(session.notices[1].text, "No soldier is called Ghost.");
    // Sending changes no list.
    EXPECT_EQ(session.mail->items.size(), 1u);
}

// [SECTION] Joining a friend without a game server

TEST_F(Social, JoinFriendRepliesSetTheInvitationOrWarn)
{
    struct Case {
        const char* what;
        Handler route;
        bool invitation;
        std::vector<Session::Notice> notices;
    };
    // Unlike a whisper or a clan line, a refused join is never silent: with a text that is missing
    // or no string, a fixed sentence takes its place. The accepted row leaves an invitation
    // because this session has joined no game server.
    const std::vector<Case> cases = {
        {"refused without a text", answer_json(R"({"ok":false})"), false,
         {{2, "That friend cannot be joined now."}}},
        {"refused with a number for a text", answer_json(R"({"ok":false,"text":4})"), false,
         {{2, "That friend cannot be joined now."}}},
        {"refused with its text", answer_json(R"({"ok":false,"text":"PalOne is in a match."})"),
         false, {{2, "PalOne is in a match."}}},
        {"refused by status", answer_json(R"({"error":"Not your friend.","code":"nf"})", 404),
         false, {{2, "Not your friend."}}},
        {"accepted", answer_json(R"({"ok":true,"server":{"id":9,"address":"10.0.0.9"}})"), true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standin.route("POST", "/v1/join-friend", c.route);
        session.notices.clear();
        // Cleared for each row, so that an invitation seen afterwards can only come from that
        // row's reply.
        session.server_invitation.reset();
        session.join_friend("PalOne");
        settle();
        EXPECT_EQ(last_raw_body("/v1/join-friend"), R"({"code_name":"PalOne"})");
        EXPECT_EQ(session.server_invitation.has_value(), c.invitation);
        ASSERT_EQ(session.notices.size(), c.notices.size());
        for (size_t i = 0; i < c.notices.size(); ++i) {
            EXPECT_EQ(session.notices[i].kind, c.notices[i].kind);
            EXPECT_EQ(session.notices[i].text, c.notices[i].text);
        }
    }
}

TEST_F(Social, AJoinFriendReplyIsReadWithinItsBounds)
{
    struct Case {
        const char* what;
        std::string reply;
        uint64_t server;
        uint16_t port;
        std::string address;
        std::string friend_name;
        uint8_t channel;
        uint16_t room;
    };
    // Numbers too large for their field stop at its top: port 99999 gives 65535, channel 300 gives
    // 255 and room 70000 gives 65535. Values of the wrong kind and a room of -5 give 0, 1.9 gives
    // 1, and a missing port gives 27240. The name loses its control bytes and is then cut to 16
    // characters, "PalOneTwoThreeFo".
    const std::vector<Case> cases = {
        {"the stand-in's own", "", 9, 27300, "10.0.0.9", "PalOne", 3, 12},
        {"numbers past their fields",
         R"({"ok":true,"server":{"id":9,"address":"h","port":99999},"friend":"P","channel":300,"room":70000})",
         9, 65535, "h", "P", 255, 65535},
        {"numbers missing, the port by default", R"({"ok":true,"server":{"id":4}})", 4, 27240,
         "", "", 0, 0},
        {"wrong kinds", R"({"ok":true,"server":[1],"friend":{"a":1},"channel":"3","room":-5})", 0,
         27240, "", "", 0, 0},
        {"a name with control bytes and too long",
         R"({"ok":true,"server":{"id":2},"friend":"Pal\u0007One\nTwoThreeFourFiveSix","room":1.9})",
         2, 27240, "", "PalOneTwoThreeFo", 0, 1},
    };
    eng::json::Value listed;
    listed["id"] = 9;
    listed["address"] = "10.0.0.9";
    listed["port"] = 27300;
    eng::json::Value servers(eng::json::Kind::array);
    servers.push_back(listed);
    standin.set_servers(servers);
    standin.set_friends(friends_of({[] {
        // The helper sets no channel or room, so they are added here.
        eng::json::Value e = friend_entry("PalOne", 0, true, 9);
        e["channel"] = 3;
        e["room"] = 12;
        return e;
    }()}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first row sets no route and has to stay first, since the routes of the others remain
        // in place.
        if (!c.reply.empty()) standin.route("POST", "/v1/join-friend", answer_json(c.reply));
        session.server_invitation.reset();
        session.join_friend("PalOne");
        settle();
        ASSERT_TRUE(session.server_invitation);
        const Session::ServerInvitation& inv = *session.server_invitation;
        // An "ok" of true is enough for an invitation, even in the row where nothing else could be
        // read and the server id is 0. Code that uses one cannot take a real id or address for
        // granted.
        EXPECT_TRUE(inv.valid);
        EXPECT_EQ(inv.server.id, c.server);
        EXPECT_EQ(inv.server.port, c.port);
        EXPECT_EQ(inv.server.address, c.address);
        EXPECT_EQ(inv.inviter, c.friend_name);
        EXPECT_EQ(inv.channel, c.channel);
        EXPECT_EQ(inv.room, c.room);
        EXPECT_TRUE(session.notices.empty());
    }
}

} // namespace
