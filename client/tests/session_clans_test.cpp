// The clan requests and soldiers' ID cards against the stand-in central
// service: the bodies each operation posts, and what every kind of reply
// leaves in the clan state, the invitation queue, the directory, the card
// view and the notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/tests/service_rig.h"

using namespace tln;
using tlntest::Scripted;

namespace {

ClanRef invitation(const std::string& clan, const std::string& from)
{
    ClanRef ref;
    ref.clan = clan;
    ref.from = from;
    return ref;
}

// Gives the queue in its order as texts such as "Alpha/Ann", so that one comparison covers both
// content and order and a failure prints readable names.
std::vector<std::string> queued(const Session& s)
{
    std::vector<std::string> out;
    for (const ClanRef& ref : s.clan_invitations)
        out.push_back(ref.clan + "/" + ref.from);
    return out;
}

struct Clans : tlntest::ServiceRig {
    // The state every case starts from: in no clan, two invitations.
    void start_outside()
    {
        proto::ClanState outside;
        // A mark for later: "Before" is still there only if no new clan state was read from the
        // reply.
        outside.applied = "Before";
        session.clan = outside;
        session.clan_invitations = {invitation("Alpha", "Ann"), invitation("Beta", "Bob")};
        session.notices.clear();
        // Forgets what earlier cases sent, so that counts per path belong to the current case.
        standin.clear_requests();
    }
};

// [SECTION] Actions

TEST_F(Clans, EachActionPostsItsDocument)
{
    ClanMark mark;
    mark.background = 3;
    mark.frame = 2;
    mark.symbol = 5;
    // Made by the same function that writes marks, so the cases check where the mark stands in the
    // body and not the mark's own format.
    const std::string mark_json = ClanMark::to_json(mark).dump();
    struct Case {
        const char* what;
        std::function<void(Session&)> call;
        std::string body;
    };
    // Bodies are compared as raw text, so the order of the keys counts as well. clan_action()
    // picks its operation by number: 0 is promote, 3 notice, 4 apply and 9 set_open. 10 lies past
    // the table and posts an empty operation. The name and the text are sent even when they are
    // empty.
    const std::vector<Case> cases = {
        {"create", [&](Session& s) { s.clan_create("Wolves", "We hunt.", mark); },
         R"({"op":"create","name":"Wolves","text":"We hunt.","mark":)" + mark_json + "}"},
        {"mark", [&](Session& s) { s.clan_mark(mark); }, R"({"op":"mark","mark":)" + mark_json + "}"},
        {"leave", [](Session& s) { s.clan_leave(); }, R"({"op":"leave"})"},
        {"invite", [](Session& s) { s.clan_invite("Pal"); }, R"({"op":"invite","code_name":"Pal"})"},
        {"answer", [](Session& s) { s.clan_answer("Alpha", false); },
         R"({"op":"answer","clan":"Alpha","accept":false})"},
        {"kick", [](Session& s) { s.clan_kick("Pal"); }, R"({"op":"kick","code_name":"Pal"})"},
        {"promote", [](Session& s) { s.clan_action(0, "Pal", ""); },
         R"({"op":"promote","code_name":"Pal","text":""})"},
        {"notice", [](Session& s) { s.clan_action(3, "", "Train at 8"); },
         R"({"op":"notice","code_name":"","text":"Train at 8"})"},
        {"set_open", [](Session& s) { s.clan_action(9, "", "closed"); },
         R"({"op":"set_open","code_name":"","text":"closed"})"},
        {"an operation past the table", [](Session& s) { s.clan_action(10, "Pal", "x"); },
         R"({"op":"","code_name":"Pal","text":"x"})"},
        {"texts as given", [](Session& s) { s.clan_action(4, "", "Line\nbreak \"q\""); },
         R"({"op":"apply","code_name":"","text":"Line\nbreak \"q\""})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script("POST", "/v1/clan", tlntest::reply(R"({"ok":true})"));
        c.call(session);
        // The request is sent in the background; the body is there to read only once the reply has
        // been handled.
        settle();
        EXPECT_EQ(last_raw_body("/v1/clan"), c.body);
    }
}

TEST_F(Clans, ActionRepliesLeaveTheirStateQueueAndNotices)
{
    // A piece of a document without its outer braces, to be joined behind the "ok" and "text" of a
    // reply.
    const std::string member_state =
        R"("state":{"member":true,"name":"Wolves","master":"Me","my_rank":3})";
    struct Case {
        const char* what;
        Scripted answer;
        std::string clan_name; // of the state kept afterwards
        bool member;
        std::string applied;
        // A state that says "member" empties the queue. An invitation inside a state replaces the
        // queued one of the same clan and goes to the end: Alpha/Ann, Beta/Bob and a new Alpha/Amy
        // give Beta/Bob, Alpha/Amy. A reply without a usable state leaves the queue as it was.
        std::vector<std::string> invitations;
        // Kind 1 tells of success, kind 2 of a refusal or a failure. An empty or unusable text
        // gives no notice if the service did answer with a document.
        std::vector<Session::Notice> notices;
        // True where the service answered with a document, even one that says no. HTTP errors,
        // unreadable bodies and missing answers do not ask for the profile again.
        bool profile_asked;
        bool signed_in = true;
    };
    const std::vector<Case> cases = {
        {"done, now a member", tlntest::reply(R"({"ok":true,"text":"Welcome.",)" + member_state + "}"),
         "Wolves", true, "", {}, {{1, "Welcome."}}, true},
        {"refused with a text, the state still applied",
         tlntest::reply(R"({"ok":false,"text":"Name taken.","state":{"member":false,"applied":"X"}})"),
         "", false, "X", {"Alpha/Ann", "Beta/Bob"}, {{2, "Name taken."}}, true},
        {"refused in silence", tlntest::reply(R"({"ok":false,"text":""})"), "", false, "Before",
         {"Alpha/Ann", "Beta/Bob"}, {}, true},
        {"an invitation of a queued clan comes again",
         tlntest::reply(R"({"ok":true,"state":{"member":false,"invite":{"clan":"Alpha","from":"Amy"}}})"),
         "", false, "", {"Beta/Bob", "Alpha/Amy"}, {}, true},
        {"a state that is no object", tlntest::reply(R"({"ok":true,"state":"member"})"), "", false,
         "Before", {"Alpha/Ann", "Beta/Bob"}, {}, true},
        {"\"ok\" and \"text\" of the wrong kind", tlntest::reply(R"({"ok":"yes","text":7})"), "",
         false, "Before", {"Alpha/Ann", "Beta/Bob"}, {}, true},
        {"refused by the service", tlntest::refusal(403, "You lead no clan."), "", false, "Before",
         {"Alpha/Ann", "Beta/Bob"}, {{2, "You lead no clan."}}, false},
        {"refused without a text", tlntest::reply("{}", 403), "", false, "Before",
         {"Alpha/Ann", "Beta/Bob"}, {{2, "Quillon refused that (HTTP 403)."}}, false},
        {"the service down", tlntest::reply("{}", 503), "", false, "Before",
         {"Alpha/Ann", "Beta/Bob"}, {{2, tlntest::down_text}}, false},
        {"a body that is no JSON", tlntest::reply("<html>oops", 200), "", false, "Before",
         {"Alpha/Ann", "Beta/Bob"}, {{2, tlntest::down_text}}, false},
        {"no answer", tlntest::no_answer(), "", false, "Before", {"Alpha/Ann", "Beta/Bob"},
         {{2, tlntest::unreachable_text}}, false},
        {"the sign-in ran out", tlntest::refusal(401, "Signed out.", "signed_out"), "", false,
         "Before", {"Alpha/Ann", "Beta/Bob"}, {{2, "Signed out."}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_outside();
        // start_outside() leaves the sign-in alone, so it is set here. The case that ends the
        // sign-in stands last, because the session drops its token with it and later requests
        // would go out without one.
        session.signed_in = true;
        script("POST", "/v1/clan", c.answer);
        session.clan_leave();
        settle();
        // This holds for the run-out sign-in too: unlike sign_out(), which empties the invitation
        // queue, it leaves the clan state and the queue in place.
        ASSERT_TRUE(session.clan);
        EXPECT_EQ(session.clan->name, c.clan_name);
        EXPECT_EQ(session.clan->member, c.member);
        EXPECT_EQ(session.clan->applied, c.applied);
        EXPECT_EQ(queued(session), c.invitations);
        // An ASSERT, because the loop below reads the session's notices by the indexes of the
        // expected ones.
        ASSERT_EQ(session.notices.size(), c.notices.size());
        for (size_t i = 0; i < c.notices.size(); ++i) {
            EXPECT_EQ(session.notices[i].kind, c.notices[i].kind);
            EXPECT_EQ(session.notices[i].text, c.notices[i].text);
        }
        EXPECT_EQ(sent_to("/v1/me"), c.profile_asked ? 1u : 0u);
        EXPECT_EQ(session.signed_in, c.signed_in);
    }
}

TEST_F(Clans, ActionRepliesRefreshTheProfile)
{
    // Even a refusal refreshes the profile. The rig sets the code name by hand but no account id,
    // so the 77 below can only come from the profile reply.
    script("POST", "/v1/clan", tlntest::reply(R"({"ok":false})"));
    session.clan_leave();
    settle();
    // The stand-in's own "/v1/me" is the account's profile.
    EXPECT_EQ(session.account_id, 77u);
    EXPECT_EQ(session.code_name, "Me");
    EXPECT_EQ(sent_to("/v1/me"), 1u);
}

TEST_F(Clans, AnsweringDropsThatClansInvitationsBeforeTheReply)
{
    start_outside();
    // A second invitation from the same clan, to see that answering removes both and not just the
    // first.
    session.clan_invitations.push_back(invitation("Alpha", "Amy"));
    script("POST", "/v1/clan",
           tlntest::reply(R"({"ok":true,"state":{"member":true,"name":"Alpha"}})"));
    session.clan_answer("Alpha", true);
    // No update has run yet, so the removal is the session's own and does not wait for the
    // service.
    EXPECT_EQ(queued(session), std::vector<std::string>{"Beta/Bob"});
    settle();
    EXPECT_EQ(last_raw_body("/v1/clan"), R"({"op":"answer","clan":"Alpha","accept":true})");
    // Beta's invitation goes only now, because the reply says that the soldier is a member of a
    // clan.
    EXPECT_TRUE(session.clan_invitations.empty());
    ASSERT_TRUE(session.clan);
    EXPECT_EQ(session.clan->name, "Alpha");
}

TEST_F(Clans, AFailedAnswerDoesNotBringTheInvitationBack)
{
    struct Case {
        const char* what;
        std::string clan;
        Scripted answer;
        std::vector<std::string> invitations;
    };
    // Each case drops the invitations of the clan it answers and gets an error back. Nothing of
    // "Gamma" is queued, so both invitations stay, though the answer is still posted.
    const std::vector<Case> cases = {
        {"the service down", "Alpha", tlntest::reply("{}", 503), {"Beta/Bob"}},
        {"refused", "Beta", tlntest::refusal(410, "That invitation ran out."), {"Alpha/Ann"}},
        {"no answer", "Alpha", tlntest::no_answer(), {"Beta/Bob"}},
        {"a clan no longer queued", "Gamma", tlntest::reply("{}", 503), {"Alpha/Ann", "Beta/Bob"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_outside();
        script("POST", "/v1/clan", c.answer);
        session.clan_answer(c.clan, true);
        settle();
        EXPECT_EQ(queued(session), c.invitations);
        EXPECT_EQ(session.notices.size(), 1u);
        if (!c.answer.unreachable) {
            EXPECT_EQ(last_raw_body("/v1/clan"),
                      R"({"op":"answer","clan":")" + c.clan + R"(","accept":true})");
        }
    }
}

// [SECTION] The clan state and the directory

TEST_F(Clans, StateReadsKeepTheLastGoodOne)
{
    struct Case {
        const char* what;
        Scripted answer;
        std::string name;
        std::vector<std::string> invitations;
    };
    // The order matters: the first case sets "Wolves", the four failures after it have to leave
    // that name alone, and the last good reply replaces it and brings an invitation.
    const std::vector<Case> cases = {
        {"a member's state", tlntest::reply(R"({"member":true,"name":"Wolves"})"), "Wolves", {}},
        {"the service down", tlntest::reply("{}", 503), "Wolves", {}},
        {"a body that is no JSON", tlntest::reply("nope"), "Wolves", {}},
        {"a document that is no object", tlntest::reply("[1,2]"), "Wolves", {}},
        {"no answer", tlntest::no_answer(), "Wolves", {}},
        {"outside, invited", tlntest::reply(R"({"member":false,"invite":{"clan":"Owls","from":"Oz"}})"),
         "", {"Owls/Oz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script("GET", "/v1/clan", c.answer);
        session.request_clan();
        settle();
        ASSERT_TRUE(session.clan);
        EXPECT_EQ(session.clan->name, c.name);
        EXPECT_EQ(queued(session), c.invitations);
        // A failed read stays silent, whereas a failed action gives a notice.
        EXPECT_TRUE(session.notices.empty());
    }
}

TEST_F(Clans, DirectoryKeepsTheLastGoodList)
{
    struct Case {
        const char* what;
        Scripted answer;
        std::vector<std::string> names; // empty with `present` false: none yet
        bool present;
    };
    // The cases build on one another. The first runs before there is a list and has to leave none;
    // the failures after the good reply keep its two clans. In the last case the reply is a valid
    // document, so it replaces the list, and a "clans" that is no list reads as an empty one.
    const std::vector<Case> cases = {
        {"before any good reply", tlntest::reply("{}", 503), {}, false},
        {"two clans", tlntest::reply(R"({"clans":[{"name":"Wolves"},{"name":"Owls","open":true}]})"),
         {"Wolves", "Owls"}, true},
        {"refused", tlntest::refusal(403, "No."), {"Wolves", "Owls"}, true},
        {"no answer", tlntest::no_answer(), {"Wolves", "Owls"}, true},
        {"no JSON", tlntest::reply("<html>"), {"Wolves", "Owls"}, true},
        {"\"clans\" of the wrong kind", tlntest::reply(R"({"clans":"many"})"), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script("GET", "/v1/clans", c.answer);
        session.browse_clans();
        settle();
        ASSERT_EQ(session.clan_directory.has_value(), c.present);
        // Without a directory there are no names to read, and the optional must not be opened.
        if (!c.present) continue;
        std::vector<std::string> names;
        for (const ClanSummary& clan : session.clan_directory->clans)
            names.push_back(clan.name);
        EXPECT_EQ(names, c.names);
    }
    EXPECT_TRUE(session.notices.empty());
}

// [SECTION] ID cards

TEST_F(Clans, CardRepliesAlwaysLeaveACardAndNoNotice)
{
    struct Case {
        const char* what;
        Scripted answer;
        std::string asked;
        bool found;
        std::string code_name;
        std::string message;
    };
    // A request that fails still leaves a card: `found` is false and the name is the one asked
    // for. The 503 case shows that the body of a failed reply is not read, since the card says
    // "Pal" and not "Other". In a good reply the service's spelling wins, so "palone" becomes
    // "PalOne".
    const std::vector<Case> cases = {
        {"a known soldier", tlntest::reply(R"({"found":true,"code_name":"PalOne","message":"Hi all"})"),
         "palone", true, "PalOne", "Hi all"},
        {"a name the service does not know", tlntest::reply(R"({"found":false})"), "Nobody", false,
         "Nobody", ""},
        {"no answer", tlntest::no_answer(), "Pal", false, "Pal", ""},
        {"the service down, with a card in the body",
         tlntest::reply(R"({"found":true,"code_name":"Other"})", 503), "Pal", false, "Pal", ""},
        {"refused", tlntest::refusal(403, "Hidden."), "Pal", false, "Pal", ""},
        {"a body that is no JSON", tlntest::reply("<html>"), "Pal", false, "Pal", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied first, so that a card from the case before cannot pass for this one's.
        session.id_card.reset();
        script("POST", "/v1/idcard", c.answer);
        session.request_id_card(c.asked);
        settle();
        if (!c.answer.unreachable) {
            EXPECT_EQ(last_raw_body("/v1/idcard"), R"({"name":")" + c.asked + R"("})");
        }
        ASSERT_TRUE(session.id_card);
        EXPECT_EQ(session.id_card->found, c.found);
        EXPECT_EQ(session.id_card->code_name, c.code_name);
        EXPECT_EQ(session.id_card->message, c.message);
        EXPECT_TRUE(session.notices.empty());
    }
}

TEST_F(Clans, CardTextRepliesShowTheirTextAndTheOwnCard)
{
    // The session fetches the own card with a second request after the reply to the new text. This
    // route answers it the same way in each case, while the route for the text changes.
    answer("POST", "/v1/idcard", R"({"found":true,"code_name":"Me","message":"New line"})");
    struct Case {
        const char* what;
        Scripted answer;
        std::vector<Session::Notice> notices;
        std::string card_afterwards; // the card in view, "" for the one before
    };
    // A document from the service, even a refusal in words, is followed by a request for the own
    // card. HTTP errors and missing answers bring only a notice and leave the card in view as it
    // was.
    const std::vector<Case> cases = {
        {"saved", tlntest::reply(R"({"ok":true,"text":"Your card is updated."})"),
         {{1, "Your card is updated."}}, "Me"},
        {"refused in words", tlntest::reply(R"({"ok":false,"text":"Too long."})"),
         {{2, "Too long."}}, "Me"},
        {"saved in silence", tlntest::reply(R"({"ok":true})"), {}, "Me"},
        {"refused by the service", tlntest::refusal(403, "Muted."), {{2, "Muted."}}, ""},
        {"the service down", tlntest::reply("{}", 503), {{2, tlntest::down_text}}, ""},
        {"no answer", tlntest::no_answer(), {{2, tlntest::unreachable_text}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdCard other;
        other.found = true;
        // Someone else's card is in view beforehand, so that it shows whether the own card has
        // replaced it.
        other.code_name = "Stranger";
        session.id_card = other;
        session.notices.clear();
        script("POST", "/v1/card", c.answer);
        session.set_card_message("New line");
        settle();
        EXPECT_EQ(last_raw_body("/v1/card"), R"({"text":"New line"})");
        ASSERT_EQ(session.notices.size(), c.notices.size());
        for (size_t i = 0; i < c.notices.size(); ++i) {
            EXPECT_EQ(session.notices[i].kind, c.notices[i].kind);
            EXPECT_EQ(session.notices[i].text, c.notices[i].text);
        }
        ASSERT_TRUE(session.id_card);
        EXPECT_EQ(session.id_card->code_name,
                  c.card_afterwards.empty() ? std::string("Stranger") : c.card_afterwards);
        if (!c.card_afterwards.empty()) {
            // True for the refused text as well, because the card route gives this line whatever
            // was saved.
            EXPECT_EQ(session.id_card->message, "New line");
            EXPECT_EQ(last_raw_body("/v1/idcard"), R"({"name":"Me"})");
        }
    }
}

TEST_F(Clans, CardTextReplyWithAProfileAsksForTheNewName)
{
    // This reply carries no code name, so the name on the card has to be the one the session asked
    // for.
    answer("POST", "/v1/idcard", R"({"found":true})");
    // The profile in this reply has to be read before the own card is requested; the other way
    // round the request would still ask for "Me". The id is needed too, as read_me() passes over a
    // document without one.
    script("POST", "/v1/card",
           tlntest::reply(R"({"ok":true,"me":{"id":77,"code_name":"Renamed","xp":40}})"));
    session.set_card_message("x");
    settle();
    EXPECT_EQ(session.code_name, "Renamed");
    EXPECT_EQ(session.xp, 40u);
    EXPECT_EQ(last_raw_body("/v1/idcard"), R"({"name":"Renamed"})");
    ASSERT_TRUE(session.id_card);
    EXPECT_EQ(session.id_card->code_name, "Renamed");
}

TEST_F(Clans, TheOwnLineReachesTheOwnCardAtTheService)
{
    standin.add_account("token-pal", {78, "PalOne", 10, 0, 0, 1, 0});
    session.request_id_card("palone");
    settle();
    ASSERT_TRUE(session.id_card);
    EXPECT_TRUE(session.id_card->found);
    EXPECT_EQ(session.id_card->code_name, "PalOne");

    // One letter more than the 60 the service allows.
    session.set_card_message(std::string(61, 'x'));
    settle();
    ASSERT_EQ(session.notices.size(), 1u);
    EXPECT_EQ(session.notices[0].text, "A card's line has at most 60 letters.");
    // The refusal does not fetch the own card, so the other soldier's stays in view.
    EXPECT_EQ(session.id_card->code_name, "PalOne");

    session.notices.clear();
    session.set_card_message("Hold the bridge.");
    settle();
    ASSERT_EQ(session.notices.size(), 1u);
    EXPECT_EQ(session.notices[0].kind, 1);
    // The accepted line brings the own card into view in place of the other one, with the text as
    // the service now holds it.
    EXPECT_EQ(session.id_card->code_name, "Me");
    EXPECT_TRUE(session.id_card->found);
    EXPECT_EQ(session.id_card->message, "Hold the bridge.");
}

} // namespace
