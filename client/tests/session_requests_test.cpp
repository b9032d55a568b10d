// The requests to the game server by their bytes, as the scripted server of
// the pack rig receives them, and what the senders change in the session.
#include <gtest/gtest.h>

#include <functional>

#include "client/session/session.h"
#include "client/tests/session_pack_rig.h"
#include "eng/net/connection.h"
#include "game/proto/content.h"
#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/proto/server_settings.h"
#include "game/proto/shop.h"
#include "game/proto/staff.h"

using namespace tln;
using namespace tln::test;

namespace {

// Builds the expected bytes of a Request from its operation and match number. The table below uses
// it for three senders that share this message: the shop and the recordings list go with match 0,
// and the request for a single recording carries that recording's number, 505.
proto::Bytes request(proto::RequestOp op, uint32_t match = 0)
{
    proto::Request r;
    r.op = uint8_t(op);
    r.match = match;
    return proto::encode_request(r);
}

// One joined rig serves the whole table. Each row calls one sender, compares the link's queues
// before anything is stepped, then steps the rig until the scripted server has the bytes. The rows
// share a session, so a row runs on whatever state the rows above it left behind.
TEST(SessionRequests, EachSenderQueuesItsMessageReliably)
{
    PackRig rig;
    rig.join("");
    rig.run();
    // Each row needs the live link, so a failed join ends the test here and prints the session's
    // own reason.
    ASSERT_TRUE(rig.session.welcomed) << rig.session.failure_text;
    // edit_channel takes no revision from its caller. It sends the one the session holds, which is
    // why the ChannelEdit row expects {1, info, 17} after a call with just 1 and info.
    rig.session.channel_rev = 17;

    proto::RoomSettings settings;
    settings.name = "Night raid";
    settings.mode = 3;
    proto::ChannelInfo info;
    info.id = 4;
    info.name = "Snipers";
    GamesConfig games;
    games.modes_off = 0x10;
    games.maps_off = {"port"};
    ShopConfig shop;
    shop.coin_price = 999;
    proto::CannonUse cannon;
    cannon.action = 1;
    cannon.cannon = 2;
    cannon.aim = {0.0f, 1.0f, 0.0f};
    proto::PickUpWeapon pick;
    pick.magazine[0] = 12;
    pick.reserve[1] = 40;

    // The senders are std::function because some rows capture the locals above by reference, so
    // those locals must outlive the loop. The expected bytes are made while the table is built,
    // before any sender runs. They come from the protocol's encoders, so a row checks which
    // message goes out with which values, not the byte layout itself.
    struct Case {
        const char* what;
        std::function<bool(Session&)> send;
        proto::Bytes expected;
    };
    // ChatPrefs expects {0, 1}: set_chat_prefs(false) clears the first value and sends the second
    // at its present setting, which no row changes. A replay can be asked for in two ways:
    // request_replay sends StaffRequestReplay, while request_recording sends a Request with the
    // recording op.
    const std::vector<Case> cases = {
        {"ListChannels", [](Session& s) { return s.request_channels(); },
         proto::encode_empty(proto::Msg::ListChannels)},
        {"JoinChannel", [](Session& s) { return s.enter_channel(4); },
         proto::encode_byte_request(proto::Msg::JoinChannel, 4)},
        {"LeaveChannel", [](Session& s) { return s.leave_channel(); },
         proto::encode_empty(proto::Msg::LeaveChannel)},
        {"CreateRoom", [&](Session& s) { return s.create_room(settings); },
         proto::encode_create_room(settings)},
        {"JoinRoom", [](Session& s) { return s.join_room(12, "pw", 0); },
         proto::encode_join_room({12, "pw", 0})},
        {"QuickJoin", [](Session& s) { return s.quick_join(); },
         proto::encode_empty(proto::Msg::QuickJoin)},
        {"LeaveRoom", [](Session& s) { return s.leave_room(); },
         proto::encode_empty(proto::Msg::LeaveRoom)},
        {"ChangeRoom", [&](Session& s) { return s.change_room(settings); },
         proto::encode_change_room(settings)},
        {"SetTeam", [](Session& s) { return s.choose_team(1); },
         proto::encode_byte_request(proto::Msg::SetTeam, 1)},
        {"SetReady", [](Session& s) { return s.set_ready(1); },
         proto::encode_byte_request(proto::Msg::SetReady, 1)},
        {"KickPlayer", [](Session& s) { return s.kick_from_room(0x01020304); },
         proto::encode_kick_player(0x01020304)},
        {"StartMatch", [](Session& s) { return s.start_game(); },
         proto::encode_empty(proto::Msg::StartMatch)},
        {"LoadDone", [](Session& s) { return s.send_load_done(); },
         proto::encode_empty(proto::Msg::LoadDone)},
        {"LeaveMatch", [](Session& s) { return s.leave_match(); },
         proto::encode_empty(proto::Msg::LeaveMatch)},
        {"ReportPlayer", [](Session& s) { return s.report_player(9, "Cheater", 0, "aimbot"); },
         proto::encode_report_player({9, "Cheater", 0, "aimbot"})},
        {"CallVote", [](Session& s) { return s.call_vote(9); }, proto::encode_call_vote(9)},
        {"CastVote", [](Session& s) { return s.cast_vote(1); },
         proto::encode_byte_request(proto::Msg::CastVote, 1)},
        {"StaffListReports", [](Session& s) { return s.staff_list_reports(1); },
         proto::encode_staff_list_reports(true)},
        {"StaffResolveReport", [](Session& s) { return s.staff_resolve_report(31, 2); },
         proto::encode_staff_resolve_report({31, 2})},
        {"StaffAction", [](Session& s) { return s.staff_action("#77", 1, 600, 0, "spam"); },
         proto::encode_staff_action({"#77", 1, 600, 0, "spam"})},
        {"StaffFindAccount", [](Session& s) { return s.staff_find_account("vip"); },
         proto::encode_staff_find_account("vip")},
        {"StaffEditAccount", [](Session& s) { return s.staff_edit_account("#77", 1, 500, ""); },
         proto::encode_staff_edit_account({"#77", 1, 500, ""})},
        {"StaffListRecordings", [](Session& s) { return s.staff_list_recordings(); },
         proto::encode_staff_list_recordings()},
        {"StaffRequestReplay", [](Session& s) { return s.request_replay(808); },
         proto::encode_staff_request_replay(808)},
        {"ChatPrefs", [](Session& s) { return s.set_chat_prefs(false); },
         proto::encode_chat_prefs({0, 1})},
        {"RoomInviteAnswer", [](Session& s) { return s.answer_room_invite(6, true); },
         proto::encode_room_invite_answer({6, 1})},
        {"Request shop", [](Session& s) { return s.request_server_shop(); },
         request(proto::RequestOp::shop)},
        {"Request recordings", [](Session& s) { return s.request_recordings(); },
         request(proto::RequestOp::recordings)},
        {"Request recording", [](Session& s) { return s.request_recording(505); },
         request(proto::RequestOp::recording, 505)},
        {"StaffShopSave", [&](Session& s) { return s.save_server_shop(shop); },
         proto::encode_staff_shop_save(shop)},
        {"CannonUse", [&](Session& s) { return s.send_cannon_use(cannon, true); },
         proto::encode_cannon_use(cannon)},
        {"ChannelEdit", [&](Session& s) { return s.edit_channel(1, info); },
         proto::encode_channel_edit({1, info, 17})},
        {"MotdEdit", [](Session& s) { return s.edit_motd("Be nice."); },
         proto::encode_motd_edit("Be nice.")},
        {"GamesEdit", [&](Session& s) { return s.edit_games(games); },
         proto::encode_games_edit(games)},
        {"DropWeapon", [](Session& s) { return s.send_drop_weapon({1, 30, 90}); },
         proto::encode_drop_weapon({1, 30, 90})},
        {"PickUpWeapon", [&](Session& s) { return s.send_pick_up_weapon(pick); },
         proto::encode_pick_up_weapon(pick)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what the join or the row before delivered, so that the count of exactly one below
        // belongs to this sender.
        rig.server.received.clear();
        // The next line takes a reference into the connection, so a row that lost the link must
        // stop the test instead of dereferencing nothing.
        ASSERT_TRUE(rig.session.link.connection);
        const eng::net::Connection& link = *rig.session.link.connection;
        // The id is 16 bits wide and can wrap from 65535 to 0, so the check after the send asks
        // for a different id, not a larger one.
        const uint16_t reliable_before = link.next_reliable_id;
        const size_t unreliable_before = link.unreliable_out.size();
        EXPECT_TRUE(c.send(rig.session));
        // Queued as a reliable message, not a datagram that may be lost.
        EXPECT_NE(link.next_reliable_id, reliable_before);
        // Both queue checks stand before the first rig.step(), so they see the queues just as the
        // sender left them.
        EXPECT_EQ(link.unreliable_out.size(), unreliable_before);
        // Delivery may take more than one step. The loop stops at the first arrival and gives up
        // after five steps, when the size check below fails.
        for (int i = 0; i < 5 && rig.server.received.empty(); ++i)
            rig.step();
        ASSERT_EQ(rig.server.received.size(), 1u);
        EXPECT_EQ(rig.server.received[0], c.expected);
    }
}

// The second argument of send_cannon_use picks the way out. The table above passes true and sees a
// reliable message; here false must put the same encoding in the unreliable queue and leave the
// reliable id alone.
TEST(SessionRequests, CannonUseGoesAsTheCallerSays)
{
    PackRig rig;
    rig.join("");
    rig.run();
    ASSERT_TRUE(rig.session.welcomed) << rig.session.failure_text;
    ASSERT_TRUE(rig.session.link.connection);
    const eng::net::Connection& link = *rig.session.link.connection;
    proto::CannonUse cannon;
    cannon.action = 2;
    const uint16_t reliable_before = link.next_reliable_id;
    const size_t unreliable_before = link.unreliable_out.size();
    EXPECT_TRUE(rig.session.send_cannon_use(cannon, false));
    EXPECT_EQ(link.next_reliable_id, reliable_before);
    // An assertion that ends the test, because back() on an empty queue is undefined.
    ASSERT_EQ(link.unreliable_out.size(), unreliable_before + 1);
    // Nothing steps the rig after the send, so the datagram is still in the queue and can be
    // compared there.
    EXPECT_EQ(link.unreliable_out.back(), proto::encode_cannon_use(cannon));
}

// A fresh Session has no connection. Its senders must report false in that state, on the
// unreliable path as well.
TEST(SessionRequests, WithoutALinkNothingGoesOut)
{
    Session session;
    EXPECT_FALSE(session.request_channels());
    EXPECT_FALSE(session.start_game());
    EXPECT_FALSE(session.send_cannon_use({}, false));
    // Stored for the next Welcome, sent nowhere.
    EXPECT_FALSE(session.set_chat_prefs(false));
    // The false above speaks only of the sending: the preference itself has changed. A caller must
    // not read it as "nothing happened".
    EXPECT_EQ(session.global_chat, 0);
}

// These sessions have no link either, so the senders' results are ignored. What counts is that the
// local state changes inside the call, without waiting for a server's reply.
TEST(SessionRequests, SendersChangeTheSessionAtOnce)
{
    Session session;
    session.channel = 4;
    // One entry in each map, so that finding them empty after leave_channel means they were
    // cleared.
    session.rooms[1] = {};
    session.lobby_users[2] = {};
    session.leave_channel();
    EXPECT_EQ(session.channel, 0);
    EXPECT_TRUE(session.rooms.empty());
    EXPECT_TRUE(session.lobby_users.empty());

    proto::VoteState vote;
    vote.may_vote = 1;
    session.vote = vote;
    session.cast_vote(1);
    // The vote itself stays in place and only the right to vote is used up, so the vote can still
    // be read after casting.
    EXPECT_EQ(session.vote->may_vote, 0);

    // A new recording request throws away what the last one received.
    session.request_recording(5);
    EXPECT_TRUE(session.replay_active);
    EXPECT_EQ(session.replay_match, 5u);
    // A mixed state, 100 of 300 bytes with both an error and the done flag set, so that every
    // field has something to lose. Recording and replay requests share these fields.
    session.replay_bytes.assign(100, 1);
    session.replay_received = 100;
    session.replay_total = 300;
    session.replay_error = "old";
    session.replay_done = true;
    // The other kind of request takes over the same state: match 6 replaces 5, and the transfer
    // starts again from zero bytes.
    session.request_replay(6);
    EXPECT_TRUE(session.replay_active);
    EXPECT_EQ(session.replay_match, 6u);
    EXPECT_TRUE(session.replay_bytes.empty());
    EXPECT_EQ(session.replay_received, 0u);
    EXPECT_EQ(session.replay_total, 0u);
    EXPECT_EQ(session.replay_error, "");
    EXPECT_FALSE(session.replay_done);
}

TEST(SessionRequests, ChatPrefsStoredBeforeTheJoinGoWithTheWelcome)
{
    PackRig rig;
    // Both setters run before there is a link, so neither value can go out yet.
    rig.session.set_chat_prefs(false);
    rig.session.set_invites(false);
    rig.join("");
    rig.run();
    ASSERT_TRUE(rig.session.welcomed) << rig.session.failure_text;
    // Counts over everything received, because the join sends messages of its own. The two stored
    // settings must arrive together as {0, 0}, and that message must not be repeated.
    EXPECT_EQ(std::count(rig.server.received.begin(), rig.server.received.end(),
                         proto::encode_chat_prefs({0, 0})),
              1);
}

} // namespace
