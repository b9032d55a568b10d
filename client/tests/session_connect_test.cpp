// The join's own steps around the pack step: the server's identity, the
// ticket reply, Welcome and its ChatPrefs, and a link that closes before
// the Welcome. The scripted server of the pack rig stands in for a game
// server where the messages it sends back matter.
#include <gtest/gtest.h>

#include "client/session/session.h"
#include "client/tests/session_pack_rig.h"
#include "game/proto/lobby.h"

using namespace tln;
using namespace tln::test;

namespace {

// Encodes with the client's own encoder, so a whole message can be compared byte for byte with
// what the server received.
proto::Bytes chat_prefs(uint8_t global, uint8_t invites)
{
    proto::ChatPrefs prefs;
    prefs.global_chat = global;
    prefs.room_invites = invites;
    return proto::encode_chat_prefs(prefs);
}

// std::count returns a signed difference; the cast lets the result be compared with 1u without
// mixing signs.
size_t count_of(const std::vector<proto::Bytes>& messages, const proto::Bytes& wanted)
{
    return size_t(std::count(messages.begin(), messages.end(), wanted));
}

TEST(SessionWelcome, ChatPrefsFollowEveryWelcome)
{
    PackRig rig;
    // Set before the join so the value must travel from the session into the message. It also
    // differs from the expected invites value of 1, so two swapped fields would not match.
    rig.session.global_chat = 0;
    rig.join("");
    rig.run();
    ASSERT_TRUE(rig.session.welcomed) << rig.session.failure_text;
    EXPECT_EQ(count_of(rig.server.received, chat_prefs(0, 1)), 1u);
    // Ready went first: the server welcomes only after it.
    const auto ready = std::find_if(rig.server.received.begin(), rig.server.received.end(),
                                    [](const proto::Bytes& m) {
                                        return proto::Msg(m[0]) == proto::Msg::Ready;
                                    });
    const auto prefs = std::find(rig.server.received.begin(), rig.server.received.end(),
                                 chat_prefs(0, 1));
    EXPECT_LT(ready, prefs);
}

TEST(SessionWelcome, MessageOfTheDayAndTheThisPcNotice)
{
    struct Case {
        std::string motd;
        uint8_t this_pc;
        size_t chat_lines;
        size_t notices;
    };
    // One case with neither text, then one with each alone, so a stray chat line or notice can be
    // traced to its source.
    for (const Case& c : {Case{"", 0, 0, 0}, Case{"Hi all", 0, 1, 0}, Case{"", 1, 0, 1}}) {
        Session session;
        // State and phase are set by hand, and on_message is called directly, so the Welcome is
        // handled without a socket or the earlier join steps.
        session.state = Session::link_up;
        session.join_phase = Session::phase_ready_sent;
        proto::ServerInfo info;
        info.id = 3;
        // The flag comes from the stored server identity, not from the Welcome, so server_info has
        // to be in place before the message is handled.
        info.this_pc = c.this_pc;
        session.server_info = info;
        proto::Welcome welcome;
        welcome.id = 12;
        welcome.server_name = "Home";
        welcome.motd = c.motd;
        session.on_message(proto::encode_welcome(welcome), 7.5);
        EXPECT_EQ(session.state, Session::joined);
        EXPECT_EQ(session.own_id, 12);
        EXPECT_TRUE(session.welcomed);
        // This has to stop the test on a mismatch, because the next lines index the first entry.
        ASSERT_EQ(session.lobby_chat.size(), c.chat_lines) << c.motd;
        if (c.chat_lines) {
            // The line is built from the server's name and its message: "Home" and "Hi all" give
            // "Home: Hi all", stamped with the time handed to on_message.
            EXPECT_EQ(session.lobby_chat[0].line.text, "Home: Hi all");
            EXPECT_EQ(session.lobby_chat[0].time, 7.5);
        }
        ASSERT_EQ(session.notices.size(), c.notices);
        if (c.notices) {
            EXPECT_EQ(session.notices[0].text,
                      "This PC: nothing played here counts toward your rank, record or SP.");
        }
    }
}

TEST(SessionIdentity, ServerInfoOnlyInPhaseOneAndOnlyWhole)
{
    proto::ServerInfo info;
    info.id = 9;
    // The space after \x01 ends the hex escape. Cleaning has three things to do here: drop the
    // control byte, trim both ends and keep the single inner space.
    info.name = "  Bright\x01 Lights  ";
    info.motd = "welcome";
    proto::Bytes whole = proto::encode_server_info(info);
    proto::Bytes longer = whole;
    // One byte too many makes the message invalid as a whole, though everything before it decodes.
    longer.push_back(0);

    // A valid identity in a later phase must change nothing, or a server could swap its identity
    // after the join was sent.
    Session late;
    late.state = Session::link_up;
    late.join_phase = Session::phase_join_sent;
    late.on_message(whole, 1.0);
    EXPECT_FALSE(late.server_info);
    EXPECT_EQ(late.join_phase, Session::phase_join_sent);

    // The phase is right this time, so the extra byte alone is the reason for the refusal.
    Session padded;
    padded.state = Session::link_up;
    padded.join_phase = Session::phase_hello;
    padded.on_message(longer, 1.0);
    EXPECT_FALSE(padded.server_info);
    EXPECT_EQ(padded.join_phase, Session::phase_hello);

    // A typed address (no listed id) takes any registered server; its name
    // is cleaned. The ticket is asked at once (no service here: it fails).
    Session typed;
    typed.state = Session::link_up;
    typed.join_phase = Session::phase_hello;
    typed.on_message(whole, 1.0);
    EXPECT_EQ(typed.server_name, "Bright Lights");
    EXPECT_EQ(typed.motd, "welcome");
    // No update runs in between: the failure is already set when on_message returns.
    EXPECT_EQ(typed.state, Session::failed);
    EXPECT_EQ(typed.failure_text, "Quillon's services cannot be reached; try again shortly.");
}

TEST(SessionIdentity, StaleTicketRepliesAreDropped)
{
    QuReply reply;
    reply.status = 200;
    reply.json["ticket"] = "t";
    struct Case {
        Session::JoinPhase phase;
        uint64_t asked_for;
    };
    // The session is at server 7. The first case has the right phase but a reply asked for server
    // 8; the other two have the right server but the wrong phase. Either mismatch is enough to
    // drop the reply.
    for (const Case c : {Case{Session::phase_ticket, 8}, Case{Session::phase_join_sent, 7},
                         Case{Session::phase_hello, 7}}) {
        Session session;
        session.state = Session::link_up;
        session.join_phase = c.phase;
        proto::ServerInfo info;
        info.id = 7;
        session.server_info = info;
        // A marker value: a reply that is dropped must leave this list as it was, as well as the
        // phase.
        session.blocked_packs = {"kept"};
        session.on_ticket_reply(reply, c.asked_for);
        EXPECT_EQ(session.join_phase, c.phase);
        EXPECT_EQ(session.blocked_packs, std::vector<std::string>{"kept"});
    }
}

TEST(SessionLink, AServerThatNeverAnswersFailsTheJoin)
{
    // A port nothing listens on.
    uint16_t port = 0;
    {
        eng::net::UdpSocket probe;
        ASSERT_TRUE(probe.open(0, 0x7F000001u, false));
        port = probe.local_port;
    }
    Session session;
    session.signed_in = true;
    double t = 10.0;
    ASSERT_TRUE(session.connect("127.0.0.1:" + std::to_string(port), 0, "", t));
    // The clock is passed in, so up to 10 simulated seconds go by without waiting. The bound ends
    // the loop even if the session never gives up.
    for (int i = 0; i < 100 && session.state == Session::connecting; ++i) {
        session.update(t += 0.1);
        session.flush(t);
    }
    EXPECT_EQ(session.state, Session::failed);
    // Just the start and end are fixed; the detail between the brackets may vary.
    EXPECT_TRUE(session.failure_text.starts_with("The server did not answer ("))
        << session.failure_text;
    EXPECT_TRUE(session.failure_text.ends_with(")."));
}

// The scripted server keeps the link alive but never says who it is: the
// join's deadline runs from the connect, whatever the phase.
TEST(SessionLink, AServerThatNeverSendsItsIdentityFailsTheJoinAtTheDeadline)
{
    PackRig rig;
    ASSERT_TRUE(rig.server.start());
    rig.session.signed_in = true;
    const double connected_at = rig.now;
    ASSERT_TRUE(rig.session.connect("127.0.0.1:" + std::to_string(rig.server.address().port), 0,
                                    "", rig.now));
    const double deadline = rig.session.join_deadline_seconds;
    // The extra 30 seconds only stop a loop that would otherwise run on; the checks below demand
    // failure within one second after the deadline.
    while (rig.now < connected_at + deadline + 30.0 && rig.session.state != Session::failed)
        rig.step(0.05);
    EXPECT_EQ(rig.session.state, Session::failed);
    EXPECT_EQ(rig.session.failure_text, Session::join_took_too_long);
    EXPECT_GT(rig.now - connected_at, deadline);
    EXPECT_LT(rig.now - connected_at, deadline + 1.0);
}

TEST(SessionLink, ALinkClosedBeforeTheWelcomeGivesItsText)
{
    struct Case {
        const char* refusal; // sent before the close, or none
        const char* reason;  // the close's
        std::string text;
    };
    const Case cases[] = {
        {"The server is full.", "", "The server is full."},
        {nullptr, "kicked for idling", "kicked for idling"},
        {nullptr, "", "disconnected by server"}, // the link's own word for it
    };
    for (const Case& c : cases) {
        PackRig rig;
        ASSERT_TRUE(rig.server.start());
        rig.session.signed_in = true;
        ASSERT_TRUE(rig.session.connect(
            "127.0.0.1:" + std::to_string(rig.server.address().port), 0, "", rig.now));
        // The link must be up first, since the server needs a peer to send to and to drop.
        for (int i = 0; i < 50 && rig.session.state != Session::link_up; ++i)
            rig.step();
        ASSERT_EQ(rig.session.state, Session::link_up);
        if (c.refusal) {
            rig.server.host.send(rig.server.peer, proto::encode_refused(c.refusal), true);
            rig.server.host.flush(rig.now);
            // The refusal has to be taken in before the peer is dropped, or the close could win
            // and its own reason would be shown. A pending failure is the sign that it arrived.
            for (int i = 0; i < 20 && !rig.session.failure_pending; ++i)
                rig.step();
            ASSERT_TRUE(rig.session.failure_pending);
        }
        rig.server.host.drop_peer(rig.server.peer, c.reason);
        for (int i = 0; i < 50 && rig.session.state != Session::failed; ++i)
            rig.step();
        EXPECT_EQ(rig.session.state, Session::failed) << c.text;
        // The order of preference is the refusal's text, then the close's reason, then the link's
        // default wording. In the first case the empty reason must not overwrite the refusal.
        EXPECT_EQ(rig.session.failure_text, c.text);
        EXPECT_TRUE(rig.session.failure_pending);
    }
}

} // namespace
