// The session's account at the stand-in central service over real HTTP on
// 127.0.0.1: status, sign-in, account creation, the remembered token,
// resuming, signing out, a sign-in that runs out, the profile document, the
// password and the code name. Also the record's defaults and its queries.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "client/session/session.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/registry.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "tests/quas_standin/standin.h"

using namespace tln;

namespace {

struct Account : ::testing::Test {
    engtest::TempFolder scratch{"session-account"};
    tlntest::QuasStandin standin;
    std::string token_file;
    std::unique_ptr<Session> session = std::make_unique<Session>();
    // Session time as passed to update(); pump() advances it apart from the real clock.
    double t = 50.0;

    void SetUp() override
    {
        ASSERT_TRUE(standin.start());
        token_file = scratch.path + "/session.dat";
        session->set_service(standin.base(), token_file);
        // The sign-in cases read this account back as id 1234, code name "Viper", 900 experience
        // and profile revision 7.
        tlntest::StandinAccount soldier{1234, "Viper", 900, 3, 0, 7, 0};
        standin.add_user("viper", "secret", "token-viper", soldier);
    }

    // Updates until `done` holds or 10 s of real time pass.
    bool pump(const std::function<bool()>& done)
    {
        // The limit runs on the real clock, because replies take real time, while session time
        // moves only 0.01 a turn. `done` is asked after an update, so at least one update runs
        // even if the condition already holds.
        const double end = eng::now() + 10.0;
        while (eng::now() < end) {
            session->update(t += 0.01);
            if (done()) return true;
            eng::sleep_for(0.002);
        }
        // Returned rather than asserted, so that the failure is reported at the line of the case
        // that waited.
        return false;
    }

    // Signs in with blanks and a tab around the name, which the session has to strip. An ASSERT
    // leaves only this helper and not the case that called it, so the caller goes on after a
    // failed sign-in.
    void sign_in(bool remember = true)
    {
        session->qu_sign_in("  viper\t", "secret", false, remember);
        ASSERT_TRUE(pump([&] { return !session->sign_in_pending; }));
        ASSERT_TRUE(session->signed_in) << session->account_message;
    }

    // For cases that count requests: it waits until none is in flight, so that the service has
    // seen those already started.
    bool idle()
    {
        return pump([&] { return session->quas.busy_count() == 0; });
    }
};

TEST(SessionRecord, FreshSessionHasItsDefaults)
{
    Session session;
    EXPECT_FALSE(session.signed_in);
    EXPECT_EQ(session.state, Session::none);
    EXPECT_EQ(session.join_phase, Session::phase_none);
    EXPECT_EQ(session.poll_mode, Session::poll_menu);
    // The order is chat, menu, match, as the clamping case below shows with its named keys.
    EXPECT_EQ(session.poll_intervals[0], 3.0);
    EXPECT_EQ(session.poll_intervals[1], 6.0);
    EXPECT_EQ(session.poll_intervals[2], 15.0);
    EXPECT_EQ(session.global_chat, 1);
    EXPECT_EQ(session.accept_room_invites, 1);
    // 512 MiB is 536,870,912, which still fits the 32-bit unsigned product.
    EXPECT_EQ(session.cache_limit, 512u * 1048576u);
    EXPECT_EQ(session.auto_accept_bytes, 5u * 1048576u);
    EXPECT_EQ(session.pack_stall_seconds, 30.0);
    EXPECT_EQ(session.xp_levels_left, 25);
    EXPECT_TRUE(session.invites);
    EXPECT_TRUE(session.registration_open);
    EXPECT_EQ(session.servers_asked_at, -1000.0);
    // Longer ago than the longest interval a status can set, 120, so this time does not hold back
    // the first poll.
    EXPECT_EQ(session.last_poll, -1000.0);
    EXPECT_TRUE(session.poll_first);
    EXPECT_EQ(session.ping_ms(), -1);
}

// A service that takes the connection and never answers: the session's end
// abandons the requests under way instead of waiting out their time-outs.
TEST(SessionEnd, AServiceThatNeverAnswersDoesNotHoldTheEnd)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // The zeroed port lets the system choose a free one; getsockname() then writes the chosen port
    // into the same struct, from which the session's address is built.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 16), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    // On the heap, so that its end can be run and timed at a chosen point.
    auto session = std::make_unique<Session>();
    session->set_service("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)), "");
    // Set by hand, since a real sign-in could not finish against a service that gives no reply.
    session->signed_in = true;
    session->quas.token = "token";
    // Signing in waits longest of all requests.
    session->qu_post("/v1/me", eng::json::Value(), nullptr, quas_sign_in_timeout);
    // A second request, so that the end has more than one worker to abandon.
    session->qu_post("/v1/me", eng::json::Value(), nullptr, quas_sign_in_timeout);
    // On their workers, connected and waiting: both connections taken here
    // and both requests' first bytes arrived, never answered.
    std::vector<int> peers;
    // Each turn waits at most 50 ms for a connection, so the limit of 20 s is looked at even when
    // nobody connects.
    const double deadline = eng::now() + 20.0;
    while (peers.size() < 2 && eng::now() < deadline) {
        pollfd ready{listener, POLLIN, 0};
        if (poll(&ready, 1, 50) > 0) {
            const int peer = accept(listener, nullptr, nullptr);
            if (peer >= 0) peers.push_back(peer);
        }
    }
    // With fewer than two connections the result is already false, and the loop below only looks
    // at the ones there are.
    bool sent = peers.size() == 2;
    for (int peer : peers) {
        // Polling shows that bytes have arrived without reading them. After one peer fails, the
        // short circuit skips the wait of up to 20 s for the next.
        pollfd ready{peer, POLLIN, 0};
        sent = sent && poll(&ready, 1, 20000) > 0;
    }
    EXPECT_TRUE(sent);
    // If a request had already ended, the time measured below would say nothing about abandoning
    // it.
    ASSERT_EQ(session->quas.busy_count(), 2u);
    const double start = eng::now();
    session.reset();
    // Waiting out the time-out would normally take far longer than a third of it, and a third
    // still leaves room for a slow machine.
    EXPECT_LT(eng::now() - start, quas_sign_in_timeout / 3);
    // Closed only after the measurement: a peer closed earlier would end its request and make the
    // session's end look quick by itself.
    for (int peer : peers)
        close(peer);
    close(listener);
}

TEST_F(Account, StatusIsReadAndItsIntervalsClamped)
{
    standin.route("GET", "/v1/status", [](const tlntest::StandinRequest&) {
        eng::json::Value doc;
        doc["registration_open"] = false;
        // 2^40 does not fit 32 bits. The session has to hold it at 0xFFFFFFFF; cut to its low 32
        // bits it would become 0 and let every build pass as new enough.
        doc["min_build"] = uint64_t(1) << 40;
        doc["news"] = "Double SP this week.";
        doc["forgot_password"] = "https://example.invalid/forgot";
        // The service's clock is one hour ahead, so the offset should come out near 3600.
        doc["time"] = int64_t(std::time(nullptr)) + 3600;
        // Each interval lies outside its range: chat 0 is raised to 1, menu 500 is lowered to 120
        // and match 2 is raised to 5. The lower limit for a match is thus higher than the one for
        // chat.
        doc["poll_intervals"]["chat"] = 0;
        doc["poll_intervals"]["menu"] = 500;
        doc["poll_intervals"]["match"] = 2;
        return tlntest::StandinAnswer::json(200, doc);
    });
    session->qu_status();
    ASSERT_TRUE(pump([&] { return session->status_known; }));
    EXPECT_FALSE(session->service_down);
    EXPECT_FALSE(session->registration_open);
    EXPECT_EQ(session->min_build, 0xFFFFFFFFu);
    EXPECT_EQ(session->news, "Double SP this week.");
    EXPECT_EQ(session->forgot_password, "https://example.invalid/forgot");
    // The service and the session read whole seconds at different moments, so the difference may
    // be off by a second or so.
    EXPECT_NEAR(double(session->clock_offset), 3600.0, 2.0);
    EXPECT_NEAR(double(session->wall_time() - std::time(nullptr)), 3600.0, 2.0);
    EXPECT_EQ(session->poll_intervals[0], 1.0);
    EXPECT_EQ(session->poll_intervals[1], 120.0);
    EXPECT_EQ(session->poll_intervals[2], 5.0);
}

// A failed request still makes the status known, so a caller waiting for `status_known` does not
// wait forever. What the failed reply could not tell keeps its default: registration stays open.
TEST_F(Account, StatusOfAServiceThatFailsMarksItDown)
{
    tlntest::StandinFault fault;
    fault.status = 503;
    fault.body = "busy";
    standin.set_fault("/v1/status", fault);
    session->qu_status();
    ASSERT_TRUE(pump([&] { return session->status_known; }));
    EXPECT_TRUE(session->service_down);
    EXPECT_TRUE(session->registration_open);
}

TEST_F(Account, SignInTakesTheProfileRemembersTheTokenPrivatelyAndAsksForTheLists)
{
    sign_in(true);
    EXPECT_TRUE(session->signed_in_event);
    EXPECT_EQ(session->username, "viper");
    EXPECT_EQ(session->account_id, 1234u);
    EXPECT_EQ(session->code_name, "Viper");
    EXPECT_EQ(session->xp, 900u);
    EXPECT_EQ(session->profile_rev, 7u);
    EXPECT_EQ(session->service_rev, 7u);
    EXPECT_EQ(session->quas.token, "token-viper");
    // The file holds just the token, in the same form in which the resume cases write it by hand.
    EXPECT_EQ(load_small_file(token_file), "token-viper");
    struct stat info{};
    ASSERT_EQ(stat(token_file.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode. What is left, 0600, lets the owner read and
    // write and gives group and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::vector<tlntest::StandinRequest> posted = standin.requests_to("/v1/session");
    ASSERT_EQ(posted.size(), 1u);
    const eng::json::Value body = posted[0].json();
    // sign_in() passed this name with blanks and a tab around it; they are gone before the name is
    // posted.
    EXPECT_EQ(body.find("username").as_string(), "viper");
    EXPECT_EQ(body.find("platform").as_string(), "linux");
    // The case asks for none of these: the sign-in itself does. Their replies may come in
    // different updates, so the wait is for the three together.
    ASSERT_TRUE(pump([&] { return session->friends && session->mail && session->clan; }));
    // A soldier in no clan still has a clan state; an empty optional means only that none has been
    // read yet.
    EXPECT_FALSE(session->clan->member);
}

TEST_F(Account, SecondSignInWhileOneIsInFlightDoesNothing)
{
    tlntest::StandinFault slow;
    // The slow reply keeps the first sign-in in flight while the second is called. That call has
    // to see `sign_in_pending` already set, though no update has run in between.
    slow.delay = 0.3;
    standin.set_fault("/v1/session", slow);
    session->qu_sign_in("viper", "secret", false, false);
    session->qu_sign_in("viper", "secret", false, false);
    ASSERT_TRUE(pump([&] { return !session->sign_in_pending; }));
    EXPECT_TRUE(session->signed_in);
    EXPECT_EQ(standin.count("/v1/session"), 1u);
}

TEST_F(Account, SignInWithoutRememberDeletesAnOlderToken)
{
    // Without an older file, its absence after the sign-in would prove nothing.
    ASSERT_TRUE(save_private_file(token_file, "old", 3));
    sign_in(false);
    EXPECT_FALSE(std::filesystem::exists(token_file));
}

TEST_F(Account, RefusedSignInsCarryTheServiceText)
{
    struct Case {
        std::string name, password;
        bool create;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"viper", "wrong", false, "That name and password do not match."},
        {"nobody", "secret", false, "That name and password do not match."},
        {"viper", "secret", true, "That name is taken."},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the flag seen afterwards comes from this refusal and not
        // from the one before.
        session->account_failed_event = false;
        session->qu_sign_in(c.name, c.password, c.create, true);
        ASSERT_TRUE(pump([&] { return !session->sign_in_pending; })) << c.name;
        EXPECT_FALSE(session->signed_in) << c.name;
        EXPECT_TRUE(session->account_failed_event) << c.name;
        EXPECT_EQ(session->account_message, c.text) << c.name;
        // A refusal is still an answer, so the service does not count as down.
        EXPECT_FALSE(session->service_down) << c.name;
    }
}

TEST_F(Account, NewAccountIsSignedIn)
{
    session->qu_sign_in("rookie", "pass1", true, false);
    ASSERT_TRUE(pump([&] { return !session->sign_in_pending; }));
    EXPECT_TRUE(session->signed_in) << session->account_message;
    EXPECT_EQ(session->username, "rookie");
    // A new account has an id at once but no code name; set_code_name() gives it one later.
    EXPECT_EQ(session->code_name, "");
    EXPECT_NE(session->account_id, 0u);
}

TEST_F(Account, ResumeWithTheRememberedToken)
{
    ASSERT_TRUE(save_private_file(token_file, "token-viper", 11));
    // True means only that a token was found and a request made. Whether the token still holds is
    // known when `sign_in_pending` falls.
    ASSERT_TRUE(session->qu_resume());
    EXPECT_TRUE(session->sign_in_pending);
    EXPECT_EQ(standin.requests_to("/v1/me").size(), 0u); // not before it went out
    ASSERT_TRUE(pump([&] { return !session->sign_in_pending; }));
    EXPECT_TRUE(session->signed_in);
    EXPECT_TRUE(session->signed_in_event);
    EXPECT_EQ(session->code_name, "Viper");
    const std::vector<tlntest::StandinRequest> asked = standin.requests_to("/v1/me");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].header("authorization"), "Bearer token-viper");
}

TEST_F(Account, ResumeKeepsTheTokenOnlyWhileTheServiceIsDown)
{
    struct Case {
        int status; // 0: the service does not answer at all
        bool kept;
        bool down;
    };
    for (const Case c : {Case{401, false, false}, Case{503, true, true}, Case{0, true, true}}) {
        // Written anew for each case, since the 401 case deletes it.
        ASSERT_TRUE(save_private_file(token_file, "token-unknown", 13));
        if (c.status == 0) {
            // Nothing is expected to listen on port 1 of this machine, so the connection fails
            // without a reply.
            session->set_service("http://127.0.0.1:1", token_file);
        } else if (c.status == 503) {
            tlntest::StandinFault fault;
            fault.status = 503;
            fault.body = "down";
            standin.set_fault("/v1/me", fault);
        }
        ASSERT_TRUE(session->qu_resume());
        ASSERT_TRUE(pump([&] { return !session->sign_in_pending; })) << c.status;
        EXPECT_FALSE(session->signed_in) << c.status;
        EXPECT_EQ(std::filesystem::exists(token_file), c.kept) << c.status;
        EXPECT_EQ(session->service_down, c.down) << c.status;
        // Even where the file is kept, the token in memory is dropped: a session that is not
        // signed in holds none.
        EXPECT_TRUE(session->quas.token.empty()) << c.status;
        // Faults and address go back to normal here, so that the next case is shaped by its own
        // status alone.
        standin.clear_faults();
        session->set_service(standin.base(), token_file);
    }
}

TEST_F(Account, ResumeIsRefusedWhileASignInIsInFlight)
{
    // The service does not know this token. Had the resume gone out beside the sign-in, its
    // refusal could have deleted the file and cleared the token that the sign-in had just set.
    ASSERT_TRUE(save_private_file(token_file, "token-unknown", 13));
    tlntest::StandinFault slow;
    slow.delay = 0.3;
    standin.set_fault("/v1/session", slow);
    session->qu_sign_in("viper", "secret", false, true);
    EXPECT_FALSE(session->qu_resume());
    ASSERT_TRUE(pump([&] { return !session->sign_in_pending; }));
    EXPECT_TRUE(session->signed_in);
    EXPECT_EQ(session->quas.token, "token-viper");
    EXPECT_EQ(standin.count("/v1/me"), 0u);

    // Nor a second resume while the first is out.
    session = std::make_unique<Session>();
    // The sign-in above remembered "token-viper" in this file, so the fresh session has a good
    // token to resume with.
    session->set_service(standin.base(), token_file);
    standin.set_fault("/v1/me", slow);
    ASSERT_TRUE(session->qu_resume());
    EXPECT_FALSE(session->qu_resume());
    ASSERT_TRUE(pump([&] { return !session->sign_in_pending; }));
    EXPECT_TRUE(session->signed_in);
    EXPECT_EQ(standin.count("/v1/me"), 1u);
}

TEST_F(Account, ResumeWithoutATokenFileAsksNothing)
{
    EXPECT_FALSE(session->qu_resume());
    EXPECT_FALSE(session->sign_in_pending);
    // A file of 9000 bytes is refused like a missing one. The temporary string lives until the end
    // of the full expression, so its data outlasts the call.
    ASSERT_TRUE(save_private_file(token_file, std::string(9000, 'x').data(), 9000));
    EXPECT_FALSE(session->qu_resume());
}

TEST_F(Account, SignOutKeepsOwnServersAndStatusAndDeletesTheToken)
{
    // Asked before the sign-in, so that the status can be seen to survive the sign-out.
    session->qu_status();
    ASSERT_TRUE(pump([&] { return session->status_known; }));
    sign_in(true);
    ServerEntry listed;
    listed.id = 9;
    listed.name = "Listed";
    ServerEntry own;
    own.name = "Mine";
    own.saved = true;
    // One entry has an id and is not saved, the other is marked `saved`; only the saved one may be
    // left after the sign-out.
    session->servers = {listed, own};
    session->clan_invitations.push_back({});
    session->sign_out();
    EXPECT_TRUE(session->signed_out_event);
    EXPECT_FALSE(session->signed_in);
    EXPECT_EQ(session->account_id, 0u);
    EXPECT_EQ(session->code_name, "");
    EXPECT_TRUE(session->quas.token.empty());
    EXPECT_FALSE(std::filesystem::exists(token_file));
    EXPECT_TRUE(session->status_known);
    ASSERT_EQ(session->servers.size(), 1u);
    EXPECT_EQ(session->servers[0].name, "Mine");
    EXPECT_FALSE(session->friends);
    EXPECT_TRUE(session->clan_invitations.empty());
    // Signing out clears the session at once but still sends requests, so the counts below have to
    // wait for them.
    ASSERT_TRUE(idle());
    const std::vector<tlntest::StandinRequest> polls = standin.requests_to("/v1/poll");
    // Ordinary polls go to the same path, so only those that say `away` are counted; a poll
    // without the key reads as false.
    EXPECT_EQ(std::count_if(polls.begin(), polls.end(),
                            [](const tlntest::StandinRequest& r) {
                                return r.json().find("away").as_bool(false);
                            }),
              1);
    const std::vector<tlntest::StandinRequest> ended = standin.requests_to("/v1/session/end");
    ASSERT_EQ(ended.size(), 1u);
    // The session's own token is already empty, yet this request has to carry the old one to end
    // the right sign-in. The token must therefore be taken for the request before it is cleared.
    EXPECT_EQ(ended[0].header("authorization"), "Bearer token-viper");
}

TEST_F(Account, SignedOutInAPostedReplyEndsTheSignIn)
{
    sign_in(true);
    tlntest::StandinFault gone;
    // The same ending as a sign-out, but set off by the service in the reply to an ordinary
    // request.
    gone.status = 401;
    gone.body = R"({"error":"Please sign in again.","code":"signed_out"})";
    gone.content_type = "application/json";
    standin.set_fault("/v1/social/settings", gone);
    bool called = false;
    // The caller's function is still called with the reply that ended the sign-in. It writes to a
    // local variable, which is alive because pump() waits for the call.
    session->qu_post("/v1/social/settings", eng::json::Value(),
                     [&](const QuReply& reply) { called = reply.code == "signed_out"; });
    ASSERT_TRUE(pump([&] { return called; }));
    EXPECT_FALSE(session->signed_in);
    EXPECT_TRUE(session->signed_out_event);
    // The session's own sentence, not the error text of the reply.
    EXPECT_EQ(session->account_message, "Your sign-in has run out: sign in again.");
    EXPECT_FALSE(std::filesystem::exists(token_file));
    EXPECT_TRUE(session->quas.token.empty());
}

TEST_F(Account, ProfileRevisionNeverGoesBack)
{
    eng::json::Value doc;
    doc["id"] = 5;
    doc["rev"] = 7;
    // Numbers too large are held at the top of their range and do not wrap: 2^40 becomes
    // 4,294,967,295 and the role 900 becomes 255, where cutting it to 8 bits would give 132.
    doc["xp"] = uint64_t(1) << 40;
    doc["global_role"] = 900;
    doc["xp_limit"]["levels_left"] = 3;
    doc["xp_limit"]["reached"] = true;
    doc["presence"] = 2;
    doc["invites"] = false;
    session->read_me(doc);
    EXPECT_EQ(session->profile_rev, 7u);
    EXPECT_EQ(session->xp, 0xFFFFFFFFu);
    EXPECT_EQ(session->global_role, 255);
    EXPECT_EQ(session->xp_levels_left, 3);
    EXPECT_TRUE(session->xp_limit_reached);
    EXPECT_EQ(session->presence, 2);
    EXPECT_FALSE(session->invites);
    doc["sp"] = 500;
    // A step from 7 to 8, so this document is newer and its `sp` is taken.
    doc["rev"] = 8;
    session->read_me(doc);
    EXPECT_EQ(session->sp, 500u);
    // An older profile, answered after a newer one, is not read at all.
    doc["rev"] = 5;
    doc["sp"] = 1;
    // If this older document were read, the missing keys could put their fields back to defaults.
    // Presence 2, invites off and 3 levels left show that nothing of it was applied.
    doc.erase("presence");
    doc.erase("invites");
    doc.erase("xp_limit");
    session->read_me(doc);
    EXPECT_EQ(session->sp, 500u);
    EXPECT_EQ(session->profile_rev, 8u);
    EXPECT_EQ(session->service_rev, 8u);
    EXPECT_EQ(session->presence, 2);
    EXPECT_FALSE(session->invites);
    EXPECT_EQ(session->xp_levels_left, 3);
    // No id: not a profile.
    eng::json::Value stranger;
    // Revision 99 is newer than 8, so only the missing id can be the reason why this document is
    // left unread.
    stranger["rev"] = 99;
    stranger["code_name"] = "Nobody";
    session->read_me(stranger);
    EXPECT_EQ(session->profile_rev, 8u);
    EXPECT_EQ(session->account_id, 5u);
}

TEST_F(Account, PasswordChangeAndItsRefusal)
{
    sign_in();
    // Set by hand to see which outcome clears it: the refusal has to leave it and the success has
    // to drop it.
    session->must_change_password = true;
    session->qu_change_password("wrong", "new");
    ASSERT_TRUE(pump([&] { return session->account_failed_event; }));
    EXPECT_EQ(session->account_message, "The old password is wrong.");
    EXPECT_TRUE(session->must_change_password);
    session->qu_change_password("secret", "new");
    ASSERT_TRUE(pump([&] { return session->password_changed_event; }));
    EXPECT_FALSE(session->must_change_password);
}

TEST_F(Account, CodeNameIsReadBackOrRefusedWithAnErrorNotice)
{
    sign_in();
    session->set_code_name("Rookie_5", 0);
    ASSERT_TRUE(pump([&] { return !session->notices.empty(); }));
    // A refused code name gives a notice of kind 3, while refused clan actions give kind 2.
    EXPECT_EQ(session->notices.back().kind, 3);
    EXPECT_EQ(session->notices.back().text, "A code name has only letters and digits, not \"_\".");
    session->set_code_name("Sidewinder", 7);
    ASSERT_TRUE(pump([&] { return session->code_name_set_event; }));
    EXPECT_EQ(session->code_name, "Sidewinder");
    // The account started at revision 7, so 8 shows that the session took the newer profile and
    // did not just keep the name it had sent.
    EXPECT_EQ(session->profile_rev, 8u);
    // The last post belongs to the accepted name, whether or not the refused one was sent.
    const eng::json::Value body = standin.requests_to("/v1/account/codename").back().json();
    EXPECT_EQ(body.find("force").as_int(-1), 7);
}

TEST_F(Account, InvitesArePostedOnlyWhenSignedInAndChanged)
{
    // Two values are involved: the local setting changes at once, while `invites` mirrors what the
    // service holds and needs a sign-in to change.
    session->set_invites(false);
    EXPECT_EQ(session->accept_room_invites, 0);
    EXPECT_TRUE(session->invites); // not signed in: the service's value stays
    sign_in();
    session->set_invites(true);  // the same as the service's
    session->set_invites(false); // a change
    ASSERT_TRUE(idle());
    const std::vector<tlntest::StandinRequest> posted =
        standin.requests_to("/v1/social/settings");
    // Two calls but one post, since the first repeats the value the service already has.
    ASSERT_EQ(posted.size(), 1u);
    // The default is true, so a post without the key would fail here too.
    EXPECT_FALSE(posted[0].json().find("invites").as_bool(true));
    EXPECT_FALSE(session->invites);
}

// [SECTION] Queries

TEST(SessionQueries, AllowedModesOfTheChannelLessTheSwitchedOff)
{
    Session session;
    session.modes_off = 0x3;
    // With no channel chosen the twelve mode bits count: 0xFFF less 0x3 is 0xFFC.
    EXPECT_EQ(session.allowed_modes(), 0xFFC);
    proto::ChannelInfo mine, other, open;
    mine.id = 4;
    mine.modes = 0x0F0F;
    other.id = 5;
    other.modes = 0x0001;
    open.id = 4;
    open.modes = 0; // allows every mode
    // Two entries carry id 4 and the first one decides: 0x0F0F less 0x3 is 0x0F0C, which the zero
    // mask of `open` could not give.
    session.channels = {mine, other, open};
    session.channel = 4;
    EXPECT_EQ(session.allowed_modes(), 0x0F0C);
}

TEST(SessionQueries, TimesLeftOfWeaponsForcesSpraysAndItems)
{
    Session session;
    // The times left below were true at this moment; a query takes off what has passed since.
    session.inventory_time = 100.0;
    // Weapon 10 is owned but has no state, which counts as owned without an end. Weapon 99 is in
    // neither list.
    session.owned_weapons = {10, 11, 12};
    session.weapon_states = {{11, proto::held_for_good, 90}, {12, 50, 80}};
    session.spray_times = {{3, 20, 0}, {4, proto::held_for_good, 0}};
    session.item_times = {{0x500, 30, 0}};
    struct Case {
        const char* what;
        int64_t got, want;
    };
    // -1 means no end and 0 means nothing left. Weapon 12 had 50 at time 100: at 120.5 that leaves
    // 29.5, given as 29, and at 200 it would be -50, given as 0. Spray 3 had 20, so 10 are left at
    // 110.
    const Case cases[] = {
        {"weapon not owned", session.item_time_left(99, 120.0), 0},
        {"owned, no term", session.item_time_left(10, 120.0), -1},
        {"owned for good", session.item_time_left(11, 120.0), -1},
        {"timed", session.item_time_left(12, 120.5), 29},
        {"timed, run out", session.item_time_left(12, 200.0), 0},
        {"spray unknown", session.spray_time_left(9, 120.0), 0},
        {"spray timed", session.spray_time_left(3, 110.0), 10},
        {"spray for good", session.spray_time_left(4, 110.0), -1},
        {"item timed", session.timed_item_left(0x500, 100.0), 30},
        {"item unknown", session.timed_item_left(0x501, 100.0), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_TRUE(session.owns_item(10));
    EXPECT_NE(session.find_item_time(0x500), nullptr);
}

TEST(SessionQueries, ForceStateFreeOwnedAndTimed)
{
    const ForceInfo* free_force = nullptr;
    const ForceInfo* paid = nullptr;
    // Takes the first free and the first paid force from the table, so that the case does not
    // depend on particular ids.
    for (const ForceInfo& force : forces()) {
        if (force.price == 0 && !free_force) free_force = &force;
        if (force.price != 0 && !paid) paid = &force;
    }
    ASSERT_TRUE(free_force && paid);
    Session session;
    // A free force needs no entry in the session to count as held without an end, while a paid one
    // gives 0 until it is owned.
    EXPECT_EQ(session.force_state(free_force->id, 0.0), -1);
    EXPECT_EQ(session.force_state(paid->id, 0.0), 0);
    session.owned_forces = {paid->id};
    EXPECT_EQ(session.force_state(paid->id, 0.0), -1);
    // The force is still in `owned_forces`, yet its timed entry decides: 60 less the 15 that have
    // passed is 45, not -1.
    session.force_times = {{paid->id, 60, 0}};
    EXPECT_EQ(session.force_state(paid->id, 15.0), 45);
}

TEST(SessionQueries, PricesOfRepairAndSellBack)
{
    const WeaponInfo* sellable = nullptr;
    for (const WeaponInfo& weapon : weapons())
        if (weapon_is_sellable(weapon)) {
            sellable = &weapon;
            break;
        }
    ASSERT_NE(sellable, nullptr);
    Session session;
    // The expected amounts are worked out from the shop's own price, so they follow a change of
    // the price table.
    const uint32_t price = session.shop_config().permanent_price(shop_weapon, sellable->id);
    // With a price of 0 most expected amounts would be 0 and the comparison would show little.
    ASSERT_GT(price, 0u);
    struct Case {
        uint8_t condition;
        uint32_t repair, sell;
    };
    // Rounds halves up, so 2.5 becomes 3.
    auto round = [](double v) { return uint32_t(std::floor(v + 0.5)); };
    // A full repair costs 15% of the price and a weapon in full condition sells for 30%. At a
    // price of 1000 and condition 60, the repair is 1000 * 0.15 * 0.4 = 60 and the sale 1000 * 0.3
    // * 0.6 = 180. A damaged weapon costs at least 1 to repair, even where its share rounds to 0.
    const Case cases[] = {
        {100, 0, round(price * 0.3)},
        {60, std::max<uint32_t>(1, round(price * 0.15 * 0.4)), round(price * 0.3 * 0.6)},
        {0, round(price * 0.15), 0},
        {250, 0, round(price * 0.3)}, // a condition past 100 counts as 100
    };
    for (const Case& c : cases) {
        // Only the state is set, not `owned_weapons`; the prices are read from the condition
        // alone.
        session.weapon_states = {{sellable->id, proto::held_for_good, c.condition}};
        EXPECT_EQ(session.repair_price(sellable->id), c.repair) << int(c.condition);
        EXPECT_EQ(session.item_price(shop_weapon, sellable->id), c.sell) << int(c.condition);
    }
    // An id for which the session holds no weapon has neither a sale price nor a repair price.
    EXPECT_EQ(session.item_price(shop_weapon, 0xFFF0), 0u);
    EXPECT_EQ(session.repair_price(0xFFF0), 0u);
    // The same built-in shop on every call.
    EXPECT_EQ(&session.shop_config(), &Session().shop_config());
}

TEST(SessionQueries, WeaponItemsAndWornPartsOfASlot)
{
    // Two pack items: a weapon booster for any of slots 1 to 4, and one for
    // slot 2 whose effect is none; and a worn part of slot 3.
    pack::Registry registry;
    auto add = [&](uint16_t id, uint8_t usable, uint8_t slot, uint16_t effect, int16_t piece) {
        pack::PackItem item;
        item.info.id = id;
        item.info.usable = usable;
        item.info.weapon_slot = slot;
        item.info.weapon_effect = effect;
        item.info.piece = piece;
        registry.items.push_back(item);
    };
    add(0xC001, 1, 15, 5, 0);
    add(0xC002, 1, 2, 0, 0);
    add(0xC003, 0, 0, 0, 3);
    // The registry is shared by the whole process until clear_registry() below. The checks in this
    // case are EXPECTs, which go on after a failure, so the clearing is reached; an ASSERT could
    // leave the items behind for later tests.
    pack::install_registry(registry);

    Session session;
    session.inventory_time = 10.0;
    // The items are installed but none is owned yet, so no slot has a booster.
    EXPECT_FALSE(session.weapon_item_active(2, 10.0));
    session.item_times = {{0xC001, 30, 0}, {0xC002, proto::held_for_good, 0},
                          {0xC003, proto::held_for_good, 0}};
    struct Case {
        uint8_t slot;
        double now;
        bool active;
    };
    // 0xC001 had 30 at time 10 and so ends at 40. At 38.9 the 1.1 left count as 1 and it is
    // active; at 39.5 the 0.5 left count as 0 and it is not. That last case also shows that
    // 0xC002, held for good but without an effect, does not make slot 2 active. Slots 0 and 5 lie
    // outside 1 to 4.
    for (const Case c : {Case{1, 20.0, true}, Case{4, 20.0, true}, Case{5, 20.0, false},
                         Case{0, 20.0, false}, Case{2, 39.5, false}, Case{2, 38.9, true}})
        EXPECT_EQ(session.weapon_item_active(c.slot, c.now), c.active)
            << int(c.slot) << " at " << c.now;

    // Only 0xC003 has piece 3. 0xC001 has piece 0, and 0xC004 is not in the registry at all, so it
    // has to be passed over.
    session.worn_items = {0xC003, 0xC001, 0xC004};
    EXPECT_EQ(session.items_of_kind(3), std::vector<uint16_t>{0xC003});
    EXPECT_TRUE(session.items_of_kind(4).empty());
    // The last entry is the term of 0xC003.
    session.item_times.pop_back(); // worn, but no longer owned
    EXPECT_TRUE(session.items_of_kind(3).empty());
    pack::clear_registry();
}

TEST(SessionQueries, RoomMemberAndHost)
{
    Session session;
    // Without a room there is no member to point to, and the host query gives 0 instead of
    // failing.
    EXPECT_EQ(session.my_room_member(), nullptr);
    EXPECT_EQ(session.is_room_host(), 0);
    session.own_id = 42;
    proto::RoomState room;
    proto::SeatInfo other, me;
    other.id = 41;
    // The other seat comes first and is marked host too, so a search by that mark or by position
    // would find the wrong member; only `own_id` leads to seat 42.
    other.host = 1;
    me.id = 42;
    me.host = 1;
    room.seats = {other, me};
    session.room = room;
    ASSERT_NE(session.my_room_member(), nullptr);
    EXPECT_EQ(session.my_room_member()->id, 42u);
    EXPECT_EQ(session.is_room_host(), 1);
}

TEST(SessionQueries, FriendAndMailCounts)
{
    Session session;
    // Lists that have not been read yet count as empty.
    EXPECT_EQ(session.pending_friend_count(), 0);
    EXPECT_EQ(session.unread_mail_count(), 0);
    FriendList friends;
    friends.entries.resize(3);
    // State 1 is what counts as pending. The middle entry keeps its default state, so two of three
    // are counted.
    friends.entries[0].state = 1;
    friends.entries[2].state = 1;
    session.friends = friends;
    Mailbox mail;
    mail.items.resize(2);
    // The other item keeps its default and counts as unread.
    mail.items[1].read = true;
    session.mail = mail;
    EXPECT_EQ(session.pending_friend_count(), 2);
    EXPECT_EQ(session.unread_mail_count(), 1);
}

} // namespace
