#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "eng/log.h"
#include "game/proto/content.h"
#include "game/proto/join.h"
#include "server/server.h"
#include "server/tests/linked_options.h"
#include "server/tests/log_lines.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_player.h"
#include "tests/quas_standin/standin.h"

namespace tlns {
namespace {

using test::ServerRig;
using test::TempFolder;
using test::TestPlayer;
using tln::proto::Msg;

// A server with its central-service link to the stand-in, ticked by the test.
class JoinThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.start());
        key = tln::KeyPair::generate();
        options = test::linked_server_options(dir, standin, key);
        options.identity_required = true;
    }
    // The ticket keys live outside the Server object, so shutting it down does not drop them;
    // without the second call they would carry over into the next test of the same process.
    void TearDown() override
    {
        server.shut_down();
        tln::forget_ticket_keys();
    }
    // The options are handed over here: a test makes its changes to them before this call.
    void start()
    {
        std::string error;
        ASSERT_TRUE(server.start(options, &error)) << error;
    }
    std::string ticket(const tlntest::StandinAccount& a = tester())
    {
        return standin.make_ticket(a, options.server_id);
    }
    static tlntest::StandinAccount tester() { return {1001, "Tester", 0, 0, 0, 1, 0}; }

    // Hello, then Join; true once the peer reached the manifest.
    bool join_to_manifest(TestPlayer& p, const std::string& text, const std::string& password = {})
    {
        if (!rig.hello(p)) return false;
        // Marks where the answers to the Join begin, so the search below skips what the Hello
        // brought.
        const size_t from = p.received.size();
        p.send(tln::proto::encode_join({text, password}), rig.t);
        // Either outcome ends the wait, so a refusal does not cost the full 10 seconds. A close
        // counts as false even if a manifest part came first, and so does running out of time.
        return rig.run_until(
                   [&] { return p.find(Msg::ManifestPart, from) || p.closed; }, 10.0) &&
               !p.closed;
    }
    // Joins to the manifest, then until the close; the Refused text.
    std::string refusal_of(const std::string& text, const std::string& password = {})
    {
        TestPlayer p;
        if (join_to_manifest(p, text, password)) return "(admitted)";
        // The refusal text is read after the close, when the messages sent before it have arrived.
        rig.run_until([&] { return p.closed; });
        return p.refused();
    }

    TempFolder dir;
    tlntest::QuasStandin standin;
    tln::KeyPair key;
    ServerOptions options;
    Server server;
    // Built from the server, so it must be declared after it; members are destroyed in reverse
    // order, which takes the rig down before the server and the folder last.
    ServerRig rig{server};
};

TEST_F(JoinThread, AScriptedPlayerJoinsOverRealSockets)
{
    // Must exist before the join for its log line to be caught.
    test::LogLines log;
    start();
    TestPlayer p;
    ASSERT_TRUE(rig.hello(p));
    tln::proto::ServerInfo info;
    ASSERT_TRUE(tln::proto::decode_server_info(*p.find(Msg::ServerInfo), info));
    EXPECT_EQ(info.id, options.server_id);
    EXPECT_EQ(info.name, "Tessaline");
    EXPECT_EQ(info.max_rank, 255); // highest rank 74: no upper limit
    // The asking peer itself is connected but not counted: a player counts once joined, as the
    // second player's ServerInfo shows at the end.
    EXPECT_EQ(info.players, 0);
    EXPECT_EQ(info.slots, 512);
    EXPECT_EQ(rig.peer_of(p)->state, 1);

    p.send(tln::proto::encode_join({ticket(), ""}), rig.t);
    ASSERT_TRUE(rig.await(p, Msg::ManifestPart, 0, 10.0)) << p.refused();
    EXPECT_EQ(standin.count("/v1/server/profile"), 1u);
    Peer* peer = rig.peer_of(p);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->state, 4);
    ASSERT_NE(peer->account, nullptr);
    EXPECT_EQ(peer->account->code_name, "Tester");
    tln::proto::ManifestPart part;
    ASSERT_TRUE(tln::proto::decode_manifest_part(*p.find(Msg::ManifestPart), part));
    // With no content to send there is still one part, number 0 of 1 with empty data, so the
    // client has a manifest to answer with Ready.
    EXPECT_EQ(part.index, 0);
    EXPECT_EQ(part.count, 1);
    EXPECT_TRUE(part.data.empty());

    const size_t from = p.received.size();
    p.send(tln::proto::encode_ready(""), rig.t);
    ASSERT_TRUE(rig.await(p, Msg::GamesState, from));
    const std::vector<uint8_t> all = p.ids();
    std::vector<uint8_t> after(all.begin() + long(from), all.end());
    // The whole slice is compared, so an extra, missing or reordered message fails too. GamesState
    // comes last, which is why waiting for it above makes the slice complete.
    EXPECT_EQ(after, (std::vector<uint8_t>{uint8_t(Msg::Welcome), uint8_t(Msg::ShopState),
                                           uint8_t(Msg::Profile), uint8_t(Msg::Inventory),
                                           uint8_t(Msg::ChannelList), uint8_t(Msg::GamesState)}));
    tln::proto::Welcome welcome;
    ASSERT_TRUE(tln::proto::decode_welcome(*p.find(Msg::Welcome, from), welcome));
    EXPECT_EQ(welcome.id, int32_t(peer->link_id));
    EXPECT_EQ(welcome.motd, options.motd);
    tln::proto::Profile profile;
    ASSERT_TRUE(tln::proto::decode_profile(*p.find(Msg::Profile, from), profile));
    EXPECT_EQ(profile.account, 1001u);
    EXPECT_EQ(profile.name, "Tester");
    EXPECT_EQ(rig.peer_of(p)->state, 5);
    EXPECT_TRUE(log.has_line(1, "Server: Tester (#1001, Player) joined from Linux"));

    // A second player now sees one joined soldier in ServerInfo.
    TestPlayer q;
    ASSERT_TRUE(rig.hello(q));
    ASSERT_TRUE(tln::proto::decode_server_info(*q.find(Msg::ServerInfo), info));
    EXPECT_EQ(info.players, 1);
}

TEST_F(JoinThread, TicketChecksRefuseWithTheirTexts)
{
    options.password = "secret";
    start();
    struct Case {
        const char* what;
        // Seconds relative to the present. The table brackets a tolerance of 60 seconds on both
        // sides: an expiry of -59 passes and -61 does not, an issue time of 60 passes and 62 does
        // not.
        int64_t iat, exp;
        uint64_t sid;
        bool foreign, flip;
        std::string password;
        // The last two cases both send no password; with 0 here the join is refused, with 2 it
        // passes.
        int grole;
        std::string expected; // "(admitted)" when it passes
    } cases[] = {
        {"good, with the password", 0, 120, 0, false, false, "secret", 0, "(admitted)"},
        {"expired 59 s ago", 0, -59, 0, false, false, "secret", 0, "(admitted)"},
        {"expired 61 s ago", 0, -61, 0, false, false, "secret", 0,
         "That ticket has run out: join again."},
        {"issued 60 s ahead", 60, 120, 0, false, false, "secret", 0, "(admitted)"},
        // Two seconds past the limit: the wall clock may tick once between
        // the stand-in's issuing and the server's check.
        {"issued 62 s ahead", 62, 120, 0, false, false, "secret", 0,
         "That ticket is from the future: is this server's clock right?"},
        {"another server", 0, 120, 77, false, false, "secret", 0,
         "That ticket is for another server."},
        {"foreign key", 0, 120, 0, true, false, "secret", 0, "That ticket is not Quillon's ("},
        {"flipped bit", 0, 120, 0, false, true, "secret", 0, "That ticket is not Quillon's ("},
        {"wrong password", 0, 120, 0, false, false, "Secret", 0,
         "That is not this server's password."},
        {"no password", 0, 120, 0, false, false, "", 0,
         "This server is private: it needs its password."},
        {"staff without the password", 0, 120, 0, false, false, "", 2, "(admitted)"},
    };
    for (const Case& c : cases) {
        tlntest::StandinTicketPlan plan;
        plan.iat_offset = c.iat;
        plan.exp_offset = c.exp;
        plan.sid = c.sid;
        plan.signing.foreign_key = c.foreign;
        plan.signing.flip_bit = c.flip;
        standin.set_ticket_plan(plan);
        tlntest::StandinAccount a = tester();
        a.grole = c.grole;
        const std::string got = refusal_of(ticket(a), c.password);
        // An expected text ending in an open bracket is a prefix: the reason inside the brackets
        // is left free, and just the start and the closing ").\" are checked.
        if (c.expected.ends_with("("))
            EXPECT_TRUE(got.starts_with(c.expected) && got.ends_with(").")) << c.what << ": " << got;
        else
            EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(JoinThread, ATicketNeverSeatsTwiceEvenAfterAWrongPassword)
{
    options.password = "secret";
    start();
    tlntest::StandinTicketPlan plan;
    // A fixed nonce lets the test look the ticket up in used_tickets afterwards.
    plan.nonce = "00112233445566778899aabbccddeeff";
    standin.set_ticket_plan(plan);
    const std::string text = ticket();
    // The ticket is spent although the password was wrong, so the same text with the right
    // password is refused as used. A player who mistypes needs a new ticket.
    EXPECT_EQ(refusal_of(text, "nope"), "That is not this server's password.");
    EXPECT_EQ(refusal_of(text, "secret"), "That ticket has been used already.");
    EXPECT_EQ(server.used_tickets.count(plan.nonce), 1u);
}

TEST_F(JoinThread, ASecondLoginOfTheSameAccountEvictsTheFirst)
{
    start();
    TestPlayer first, second;
    ASSERT_TRUE(join_to_manifest(first, ticket()));
    // A second ticket for the same account: sending the first one again would be refused as used
    // and evict nobody.
    ASSERT_TRUE(join_to_manifest(second, ticket()));
    ASSERT_TRUE(rig.run_until([&] { return first.closed; }));
    EXPECT_EQ(first.close_reason, "signed in elsewhere");
    // The evicted player is told by a Notice, not by a Refused, and it happens even though he had
    // only reached the manifest and not sent Ready.
    EXPECT_EQ(first.find(Msg::Refused), nullptr);
    tln::proto::Notice notice;
    ASSERT_NE(first.find(Msg::Notice), nullptr);
    ASSERT_TRUE(tln::proto::decode_notice(*first.find(Msg::Notice), notice));
    EXPECT_EQ(notice.kind, 3);
    EXPECT_EQ(notice.text, "Your account joined this server somewhere else.");
    EXPECT_FALSE(second.closed);
    EXPECT_EQ(rig.peer_of(second)->state, 4);
}

TEST_F(JoinThread, ProfileServiceFaultsRefuseOrChangeNothing)
{
    start();
    eng::json::Value other(eng::json::Kind::object);
    // The ticket is for account 1001, so this profile belongs to somebody else. Such an answer is
    // dropped: the peer gets no account and is not closed.
    other["id"] = 999;
    eng::json::Value banned(eng::json::Kind::object);
    banned["id"] = 1001;
    banned["banned"] = true;
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::string content_type;
        std::string expected; // empty: no answer, the peer waits in state 2
    } cases[] = {
        {"500", 500, "oops", "text/html", "Quillon's services are down; try again shortly."},
        {"403 with error", 403, R"({"error":"You may not."})", "application/json", "You may not."},
        {"not JSON", 200, "<html>", "text/html", "Quillon's services are down; try again shortly."},
        {"another id", 200, other.dump(), "application/json", ""},
        {"banned", 200, banned.dump(), "application/json", "This account is banned by Tessaline Staff."},
    };
    for (const Case& c : cases) {
        tlntest::StandinFault fault;
        fault.status = c.status;
        fault.body = c.body;
        fault.content_type = c.content_type;
        standin.set_fault("/v1/server/profile", fault);
        TestPlayer p;
        ASSERT_TRUE(rig.hello(p)) << c.what;
        const size_t asked = standin.count("/v1/server/profile");
        p.send(tln::proto::encode_join({ticket(), ""}), rig.t);
        if (c.expected.empty()) {
            ASSERT_TRUE(rig.run_until([&] { return standin.count("/v1/server/profile") > asked; }));
            // The request has arrived, but its answer still has to travel back and be handled. The
            // result is ignored because running out the half second is the expected end.
            rig.run_until([&] { return p.closed; }, 0.5);
            EXPECT_FALSE(p.closed) << c.what;
            EXPECT_EQ(rig.peer_of(p)->state, 2) << c.what;
            EXPECT_EQ(rig.peer_of(p)->account, nullptr) << c.what;
        } else {
            ASSERT_TRUE(rig.run_until([&] { return p.closed; }, 10.0)) << c.what;
            EXPECT_EQ(p.refused(), c.expected) << c.what;
        }
    }
}

TEST_F(JoinThread, AnUnreachableServiceRefusesTheJoin)
{
    start();
    const std::string text = ticket();
    standin.stop();
    EXPECT_EQ(refusal_of(text), "Quillon's services are down; try again shortly.");
}

TEST_F(JoinThread, WithoutARunningCentralLinkTheTicketStepRefuses)
{
    options.identity_required = false;
    options.base_url.clear();
    options.key = tln::KeyPair{}; // no identity: the link does not run
    start();
    eng::json::Value keys(eng::json::Kind::object);
    keys["0"] = tlntest::QuasStandin::test_key(0).public_key_hex();
    ASSERT_TRUE(tln::ticket_keys_from_config(standin.base(), keys));
    EXPECT_EQ(refusal_of(ticket()), "This server cannot reach Quillon's services: try again shortly.");
}

TEST_F(JoinThread, AProfileReplyAfterThePeerLeftChangesNothing)
{
    start();
    tlntest::StandinFault slow;
    // Half a second keeps the request open long enough to see the peer waiting in state 2 and to
    // disconnect him before the answer.
    slow.delay = 0.5;
    standin.set_fault("/v1/server/profile", slow);
    {
        TestPlayer p;
        ASSERT_TRUE(rig.hello(p));
        p.send(tln::proto::encode_join({ticket(), ""}), rig.t);
        ASSERT_TRUE(rig.run_until([&] { return rig.peer_of(p) && rig.peer_of(p)->state == 2; }));
        p.client.disconnect("bye");
        // Sends the goodbye at once, because the client is not stepped again: the rig's list is
        // emptied before p goes out of scope, so later steps do not reach it.
        p.client.flush(rig.t);
        rig.players.clear();
    }
    ASSERT_TRUE(rig.run_until([&] { return server.peers.empty(); }));
    ASSERT_TRUE(rig.run_until([&] { return standin.count("/v1/server/profile") == 1; }));
    // The condition is never true, so this runs the full second, twice the reply's delay.
    rig.run_until([] { return false; }, 1.0); // the late reply is polled here
    EXPECT_TRUE(server.peers.empty());
    // The late profile must not create an account for a player who has gone.
    EXPECT_EQ(server.accounts.find(1001), nullptr);
}

} // namespace
} // namespace tlns
