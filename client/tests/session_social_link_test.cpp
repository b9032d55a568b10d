// The social requests that reach the game server, or do not: chat scopes
// the server carries, room invitations that stay on the server or go
// through the central service, and joining a friend on the player's own
// server, with the scripted server of the pack rig and the stand-in service.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/session/session.h"
#include "client/tests/session_pack_rig.h"
#include "eng/log.h"
#include "game/proto/lobby.h"
#include "tests/quas_standin/standin.h"

using namespace tln;
using namespace tln::test;

namespace {

// The handler holds its own copy of the body, so it stays usable after the caller's string is
// gone. It gives the same answer to whatever request comes, and leaves the status at the default
// of StandinAnswer.
tlntest::QuasStandin::Handler answer_json(const std::string& body)
{
    return [body](const tlntest::StandinRequest&) {
        tlntest::StandinAnswer a;
        a.body = body;
        return a;
    };
}

// In the cases below, state 0 is an accepted friend, 1 a request still pending and 2 one the
// player sent. Server 0 means the friend is on no server. The name is fixed, so a test asks for
// "PalOne" to hit the entry and for another spelling to miss it.
FriendEntry pal(uint8_t state, bool online, uint64_t server)
{
    FriendEntry e;
    e.name = "PalOne";
    e.state = state;
    e.online = online;
    e.server = server;
    return e;
}

struct SocialLink : ::testing::Test {
    tlntest::QuasStandin standin;
    PackRig rig;
    Session& s = rig.session;

    void SetUp() override
    {
        // The session joins the scripted server before it is given the service. The checks after
        // the join stop a test early if the link never came up, and pin the server id to 7, which
        // the cases below take as the player's own server; 8 and 9 are others.
        ASSERT_TRUE(standin.start());
        standin.add_account("token-me", {77, "Me", 0, 0, 0, 1, 0});
        rig.join("");
        rig.run();
        ASSERT_TRUE(s.welcomed) << s.failure_text;
        ASSERT_EQ(s.state, Session::joined);
        ASSERT_TRUE(s.server_info);
        ASSERT_EQ(s.server_info->id, 7u);
        s.set_service(standin.base(), "");
        s.quas.token = "token-me";
        s.signed_in = true;
        s.code_name = "Me";
        s.last_poll = 1e9; // no polls in the way
        // The join cases count channel 2 as the one the player is already in, and the invitation
        // body must carry it.
        s.channel = 2;
        // Drops what the join itself sent, so that a test compares only messages it caused.
        rig.server.received.clear();
    }
    // Steps until the service has answered and the link carried what the
    // answer sent.
    void settle()
    {
        // The limit is in real time. Running out of it is no failure here; the loop just ends and
        // the caller's expectations decide.
        const double end = eng::now() + 10.0;
        do {
            rig.step();
            if (s.quas.busy_count() == 0) break;
            eng::sleep_for(0.002);
        } while (eng::now() < end);
        // An idle service client says nothing about the link. A join sent because of the last
        // reply may still be on its way to the scripted server, so a few more steps carry it over.
        for (int i = 0; i < 5; ++i)
            rig.step();
    }
    // Puts the room straight into the session without asking the server. The name, mode, map and
    // limit come back in the invitation body.
    void in_room()
    {
        proto::RoomState room;
        room.room = 31;
        room.settings.name = "Night raid";
        room.settings.mode = 3;
        room.settings.map = "port";
        room.settings.max_players = 12;
        // The number of seats is what the invitation reports as "players", here 3.
        room.seats.resize(3);
        s.room = room;
    }
};

TEST_F(SocialLink, ScopesTheServerCarriesGoAsChatAndNothingElse)
{
    // The cast value 9 shows that a number outside the scopes named here is still sent, with its
    // scope byte unchanged.
    for (proto::ChatScope scope : {proto::ChatScope::lobby, proto::ChatScope::room,
                                   proto::ChatScope::match, proto::ChatScope::team,
                                   proto::ChatScope::global, proto::ChatScope(9)}) {
        SCOPED_TRACE(int(scope));
        rig.server.received.clear();
        const eng::net::Connection& link = *s.link.connection;
        // The reliable id must have moved by the time chat() returns, before any step: the line is
        // queued within the call itself.
        const uint16_t reliable_before = link.next_reliable_id;
        s.chat(scope, "push mid", "Target");
        EXPECT_NE(link.next_reliable_id, reliable_before);
        settle();
        ASSERT_EQ(rig.server.received.size(), 1u);
        EXPECT_EQ(rig.server.received[0], proto::encode_chat({uint8_t(scope), "Target", "push mid"}));
    }
    // Whispers and clan lines go only to the service.
    rig.server.received.clear();
    s.chat(proto::ChatScope::whisper, "psst", "Me");
    s.chat(proto::ChatScope::clan, "gg", "");
    settle();
    EXPECT_TRUE(rig.server.received.empty());
    EXPECT_EQ(standin.count("/v1/whisper"), 1u);
    EXPECT_EQ(standin.count("/v1/clan"), 1u);
    // Nothing the server carries was logged by the sender itself.
    EXPECT_EQ(s.lobby_chat.size(), 1u); // the whisper's echo
    EXPECT_TRUE(s.room_chat.empty());
    // The requests were not cleared after the loop, so a total of 2 also shows that none of the
    // scopes in it reached the service.
    EXPECT_EQ(standin.requests().size(), 2u);
}

TEST_F(SocialLink, InvitationsGoToTheServiceOnlyForAFriendOnAnotherServerWhileInARoom)
{
    struct Case {
        const char* what;
        // An unset list means none has been read yet, which is not the same as an empty one.
        std::optional<FriendList> friends;
        bool room;
        bool info;
        std::string name;
        bool service;
    };
    // Each row that stays on the server breaks just one condition met by "online elsewhere". The
    // last row has two entries of the same name, the first only pending, so the search must go on
    // past it to the accepted one.
    const std::vector<Case> cases = {
        {"online on the same server", FriendList{{pal(0, true, 7)}}, true, true, "PalOne", false},
        {"offline", FriendList{{pal(0, false, 9)}}, true, true, "PalOne", false},
        {"only a pending request", FriendList{{pal(1, true, 9)}}, true, true, "PalOne", false},
        {"the player asked", FriendList{{pal(2, true, 9)}}, true, true, "PalOne", false},
        {"on no server", FriendList{{pal(0, true, 0)}}, true, true, "PalOne", false},
        {"not in a room", FriendList{{pal(0, true, 9)}}, false, true, "PalOne", false},
        {"no friends list yet", std::nullopt, true, true, "PalOne", false},
        {"no ServerInfo", FriendList{{pal(0, true, 9)}}, true, false, "PalOne", false},
        {"other capitals", FriendList{{pal(0, true, 9)}}, true, true, "palone", false},
        {"a stranger", FriendList{{pal(0, true, 9)}}, true, true, "Other", false},
        {"online elsewhere", FriendList{{pal(0, true, 9)}}, true, true, "PalOne", true},
        {"one entry of two", FriendList{{pal(1, true, 9), pal(0, true, 9)}}, true, true, "PalOne",
         true},
    };
    // Kept because one row takes the ServerInfo away and the rows after it need it again.
    const std::optional<proto::ServerInfo> info = s.server_info;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.friends = c.friends;
        s.server_info = c.info ? info : std::nullopt;
        if (c.room)
            in_room();
        else
            s.room.reset();
        standin.clear_requests();
        rig.server.received.clear();
        s.notices.clear();
        s.room_invite(c.name);
        settle();
        if (c.service) {
            EXPECT_TRUE(rig.server.received.empty());
            const auto sent = standin.requests_to("/v1/invite");
            ASSERT_EQ(sent.size(), 1u);
            // Server 7 and channel 2 are the player's own place, where the friend is to come, not
            // server 9 where the friend is now.
            EXPECT_EQ(sent[0].body,
                      R"({"code_name":"PalOne","server":7,"room":31,"channel":2,"title":"Night raid",)"
                      R"("mode":3,"map":"port","players":3,"max_players":12})");
        } else {
            EXPECT_TRUE(standin.requests().empty());
            ASSERT_EQ(rig.server.received.size(), 1u);
            // On this path the name travels as typed, even when it matches no friend.
            EXPECT_EQ(rig.server.received[0], proto::encode_room_invite(c.name));
        }
    }
    s.server_info = info;
}

TEST_F(SocialLink, InvitationRepliesBecomeNotices)
{
    // The friend on server 9 and the room are both needed to send the invitation through the
    // service; without them no reply would be read.
    s.friends = FriendList{{pal(0, true, 9)}};
    in_room();
    struct Case {
        const char* what;
        std::string reply;
        std::vector<Session::Notice> notices;
    };
    // A good reply gives a notice of kind 1 and a refusal one of kind 2. A text that is missing or
    // no string gives none, whether or not the invitation was accepted.
    const std::vector<Case> cases = {
        {"sent", R"({"ok":true,"text":"Invitation sent."})", {{1, "Invitation sent."}}},
        {"sent in silence", R"({"ok":true})", {}},
        {"refused", R"({"ok":false,"text":"PalOne takes no invitations."})",
         {{2, "PalOne takes no invitations."}}},
        {"a text of another kind", R"({"ok":false,"text":[1,2]})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standin.route("POST", "/v1/invite", answer_json(c.reply));
        s.notices.clear();
        s.room_invite("PalOne");
        settle();
        ASSERT_EQ(s.notices.size(), c.notices.size());
        for (size_t i = 0; i < c.notices.size(); ++i) {
            EXPECT_EQ(s.notices[i].kind, c.notices[i].kind);
            EXPECT_EQ(s.notices[i].text, c.notices[i].text);
        }
    }
    EXPECT_TRUE(rig.server.received.empty());
    EXPECT_EQ(s.room_invitations.size(), 0u);
}

TEST_F(SocialLink, JoiningAFriendOnTheSameServerSendsTheJoinsAtOnce)
{
    struct Case {
        const char* what;
        std::string reply;
        std::vector<proto::Bytes> sent;
        bool invitation;
    };
    // The player is on server 7 in channel 2. Channel 5 is therefore joined first and channel 2 is
    // not joined again; a missing channel or room reads as 0 and sends no join of its own. Server
    // 8 sends nothing and leaves an invitation. The rows rely on the session staying in channel 2
    // after it has asked for 5.
    const std::vector<Case> cases = {
        {"another channel and a room",
         R"({"ok":true,"server":{"id":7},"friend":"PalOne","channel":5,"room":12})",
         {proto::encode_byte_request(proto::Msg::JoinChannel, 5),
          proto::encode_join_room({12, "", 0})},
         false},
        {"the player's channel, a room", R"({"ok":true,"server":{"id":7},"channel":2,"room":12})",
         {proto::encode_join_room({12, "", 0})}, false},
        {"another channel, room 0", R"({"ok":true,"server":{"id":7},"channel":5})",
         {proto::encode_byte_request(proto::Msg::JoinChannel, 5)}, false},
        {"the player's channel, room 0", R"({"ok":true,"server":{"id":7},"channel":2,"room":0})",
         {}, false},
        {"channel 0, a room", R"({"ok":true,"server":{"id":7},"room":3})",
         {proto::encode_join_room({3, "", 0})}, false},
        {"another server", R"({"ok":true,"server":{"id":8},"channel":5,"room":12})", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standin.route("POST", "/v1/join-friend", answer_json(c.reply));
        rig.server.received.clear();
        s.server_invitation.reset();
        s.notices.clear();
        s.join_friend("PalOne");
        settle();
        // Comparing the whole vector checks the order too: the channel join has to come before the
        // room's.
        EXPECT_EQ(rig.server.received, c.sent);
        EXPECT_EQ(s.server_invitation.has_value(), c.invitation);
        EXPECT_TRUE(s.notices.empty());
    }
}

TEST_F(SocialLink, AJoinFriendReplyWhileNotJoinedWaitsAsAnInvitation)
{
    standin.route("POST", "/v1/join-friend",
                  answer_json(R"({"ok":true,"server":{"id":7},"friend":"PalOne","room":12})"));
    // The state is set by hand while the link itself stays up. The reply names the player's own
    // server, so only the state keeps the joins from being sent.
    s.state = Session::link_up;
    s.join_friend("PalOne");
    settle();
    s.state = Session::joined;
    EXPECT_TRUE(rig.server.received.empty());
    ASSERT_TRUE(s.server_invitation);
    EXPECT_EQ(s.server_invitation->room, 12);
    EXPECT_EQ(s.server_invitation->server.id, 7u);

    // A later reply replaces it.
    standin.route("POST", "/v1/join-friend",
                  answer_json(R"({"ok":true,"server":{"id":8},"friend":"Two","room":4})"));
    // The session is joined again here, and it is server 8 that makes this reply an invitation.
    // There is one place for it, so "Two" takes over from "PalOne".
    s.join_friend("Two");
    settle();
    ASSERT_TRUE(s.server_invitation);
    EXPECT_EQ(s.server_invitation->inviter, "Two");
    EXPECT_EQ(s.server_invitation->server.id, 8u);
}

} // namespace
