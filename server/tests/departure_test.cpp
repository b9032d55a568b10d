/*
 * Checks what the server does with rooms, channels and account records when a soldier leaves, when
 * a room reopens after its match, and when a host is too slow to start. Typically soldier adds
 * clients, room_of seats them, the test causes the event, and stepping the rig carries the answers
 * to the clients, whose received messages are then compared. room_of clears the messages of its
 * own set-up, so what is found afterwards comes from the event. Countdown times are read from
 * rig.t, with a tolerance of a few steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eng/log.h"
#include "eng/text.h"
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/proto/server_settings.h"
#include "server/server.h"
#include "server/tests/seated_rig.h"

namespace tlns {
namespace {

using test::SeatedRig;
using test::TestPlayer;
using tln::proto::Msg;

class Departure : public SeatedRig {
protected:
    void SetUp() override
    {
        SeatedRig::SetUp();
        eng::set_log_sink([this](int, const std::string& text) { log.push_back(text); });
    }
    void TearDown() override
    {
        // The sink holds a pointer to this fixture, so it has to go before log is destroyed; lines
        // logged during the base's tear-down are not gathered.
        eng::set_log_sink(nullptr);
        SeatedRig::TearDown();
    }
    // Soldiers 0.. in channel 11; soldier 0 makes a team-mode room and the
    // next `seated` soldiers join it.
    Room& room_of(size_t seated)
    {
        // Everyone enters the channel but only the first seated + 1 get seats, so there must be
        // more soldiers than seated. The rest stay in the lobby as onlookers for the lobby
        // messages. The reference is good only until the server removes the room.
        for (size_t i = 0; i < links.size(); ++i)
            server.enter_channel(peer(i), 11);
        tln::proto::RoomSettings settings;
        settings.mode = 1;
        settings.max_players = 8;
        Room& room = server.make_room(peer(0), settings);
        std::string why;
        for (size_t i = 1; i <= seated; ++i)
            EXPECT_TRUE(server.join_room(peer(i), room, false, &why)) << why;
        // The joining messages are delivered first and then thrown away; otherwise a test could
        // take one of them for the answer to its event.
        rig.step();
        for (auto& p : players)
            p->received.clear();
        return room;
    }
    bool logged(const std::string& line) const
    {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    void set_ready(size_t i, bool ready)
    {
        // Sent as the client would send it, not written into the seat, so the server's own
        // handling can start or stop the countdown. The two steps move rig.t on, which the
        // tolerances of the timed tests have to cover.
        player(i).send(tln::proto::encode_byte_request(Msg::SetReady, ready ? 1 : 0), rig.t);
        rig.step();
        rig.step();
    }
    // Ann hosts ben and cal, who are both ready, on a rig that steps a tenth
    // of a second: the countdown to the start runs.
    Room& counting_down()
    {
        soldier("ann");
        soldier("ben");
        soldier("cal");
        Room& room = room_of(2);
        rig.step_seconds = 0.1;
        set_ready(1, true);
        set_ready(2, true);
        return room;
    }

    std::vector<std::string> log;
};

TEST_F(Departure, AHostWhoDisconnectsHandsTheRoomOnBeforeHisRecordGoes)
{
    soldier("ann", 7001);
    soldier("ben", 7002);
    soldier("cal", 7003);
    Room& room = room_of(1);
    const uint32_t ann = links[0];
    // Ben is ready when he inherits the room, so the check below can see that taking over as host
    // clears it.
    room.seats[1].ready = 1;

    player(0).client.disconnect("bye");
    ASSERT_TRUE(rig.run_until([&] { return !server.find_peer(ann); }));
    rig.step();

    EXPECT_EQ(room.host, links[1]);
    ASSERT_EQ(room.seats.size(), 1u);
    EXPECT_EQ(room.seats[0].ready, 0);
    EXPECT_EQ(notices(player(1)), std::vector<std::string>{"You are the room's host now."});
    // The channel hears that he left it.
    const eng::net::Bytes* gone = player(2).find(Msg::LobbyUserLeft);
    ASSERT_NE(gone, nullptr);
    uint32_t who = 0;
    ASSERT_TRUE(tln::proto::decode_lobby_user_left(*gone, who));
    EXPECT_EQ(who, ann);
    EXPECT_EQ(server.accounts.find(7001), nullptr);
    EXPECT_TRUE(logged("Server: ann (#7001) left"));
}

// Both links share account 7100. The first to go is logged as leaving but must not unload the
// record the other still uses; only when the last link goes does find return null.
TEST_F(Departure, ASecondLoginOfTheSameSoldierKeepsTheAccount)
{
    soldier("twin", 7100);
    soldier("twin", 7100);
    player(0).client.disconnect("bye");
    ASSERT_TRUE(rig.run_until([&] { return server.peers.size() == 1; }));
    EXPECT_NE(server.accounts.find(7100), nullptr);
    EXPECT_TRUE(logged("Server: twin (#7100) left"));

    player(1).client.disconnect("bye");
    ASSERT_TRUE(rig.run_until([&] { return server.peers.empty(); }));
    EXPECT_EQ(server.accounts.find(7100), nullptr);
}

// The stranger has said hello but not logged in, so there is a peer without an account: nothing to
// unload and no name for the log line.
TEST_F(Departure, APeerWithoutAnAccountLeavesNoLine)
{
    TestPlayer stranger;
    ASSERT_TRUE(rig.hello(stranger));
    ASSERT_EQ(server.peers.size(), 1u);
    stranger.client.disconnect("bye");
    ASSERT_TRUE(rig.run_until([&] { return server.peers.empty(); }));
    for (const std::string& line : log)
        EXPECT_EQ(line.find(" left"), std::string::npos) << line;
    // A second report of the same link finds nothing to do.
    server.on_peer_left(0xDEAD);
    EXPECT_TRUE(server.peers.empty());
}

TEST_F(Departure, AReopenedRoomWaitsWithNobodyReadyAndEverySoldierGetsHisProfile)
{
    soldier("ann");
    soldier("ben");
    soldier("cal"); // in the lobby only
    Room& room = room_of(1);
    // Written by hand, which spares the test a whole match; reopening has to bring both back to 0.
    room.phase = 2;
    for (Room::Seat& s : room.seats)
        s.ready = 4;

    server.reopen_room(room);
    for (int i = 0; i < 5; ++i)
        rig.step();

    EXPECT_EQ(room.phase, 0);
    for (const Room::Seat& s : room.seats)
        EXPECT_EQ(s.ready, 0);
    // The room state goes to the two in seats, the summary to all three in the channel, and the
    // profile again only to the seated, each getting his own account's.
    for (size_t i = 0; i < 2; ++i) {
        const eng::net::Bytes* state = player(i).find(Msg::RoomState);
        ASSERT_NE(state, nullptr) << i;
        tln::proto::RoomState decoded;
        ASSERT_TRUE(tln::proto::decode_room_state(*state, decoded));
        EXPECT_EQ(decoded.playing, 0);
        ASSERT_EQ(decoded.seats.size(), 2u);
        for (const tln::proto::SeatInfo& s : decoded.seats)
            EXPECT_EQ(s.ready, 0);
    }
    EXPECT_EQ(player(2).find(Msg::RoomState), nullptr);
    for (size_t i = 0; i < 3; ++i) {
        const eng::net::Bytes* summary = player(i).find(Msg::RoomSummary);
        ASSERT_NE(summary, nullptr) << i;
        tln::proto::RoomSummary decoded;
        ASSERT_TRUE(tln::proto::decode_room_summary(*summary, decoded));
        EXPECT_EQ(decoded.playing, 0);
        const eng::net::Bytes* profile = player(i).find(Msg::Profile);
        if (i == 2) {
            EXPECT_EQ(profile, nullptr); // not seated
            continue;
        }
        ASSERT_NE(profile, nullptr) << i;
        tln::proto::Profile p;
        ASSERT_TRUE(tln::proto::decode_profile(*profile, p));
        EXPECT_EQ(p.account, peer(i).account->id);
    }
}

TEST_F(Departure, ARoomWhoseChannelWentAwaySendsEverySoldierOut)
{
    soldier("ann");
    soldier("ben");
    Room& room = room_of(1);
    // Copied because reopen_room removes a closing room, and the reference must not be used after
    // that.
    const uint16_t number = room.number;
    room.phase = 2;
    room.closing = true;

    server.reopen_room(room);
    for (int i = 0; i < 5; ++i)
        rig.step();

    EXPECT_EQ(server.find_room(number), nullptr);
    for (size_t i = 0; i < 2; ++i) {
        // Out of the room and of the channel too: 0 stands for none, and the channel list lets
        // them choose again.
        EXPECT_EQ(peer(i).room, 0) << i;
        EXPECT_EQ(peer(i).channel, 0) << i;
        const eng::net::Bytes* left = player(i).find(Msg::RoomLeft);
        ASSERT_NE(left, nullptr) << i;
        std::string text;
        ASSERT_TRUE(tln::proto::decode_room_left(*left, text));
        EXPECT_EQ(text, "The channel was closed.");
        EXPECT_NE(player(i).find(Msg::ChannelList), nullptr) << i;
    }
}

TEST_F(Departure, ARoomThatEmptiedDuringItsMatchIsRemovedOnReopening)
{
    soldier("ann");
    soldier("cal");
    server.enter_channel(peer(0), 11);
    server.enter_channel(peer(1), 11);
    Room& room = server.make_room(peer(0), {});
    const uint16_t number = room.number;
    // What leaving looks like while a match holds the room: the seat goes,
    // the room stays.
    room.seats.clear();
    peer(0).room = 0;
    rig.step();
    player(1).received.clear();

    server.reopen_room(room);
    rig.step();
    rig.step();
    EXPECT_EQ(server.find_room(number), nullptr);
    const eng::net::Bytes* removed = player(1).find(Msg::RoomRemoved);
    ASSERT_NE(removed, nullptr);
    uint16_t which = 0;
    ASSERT_TRUE(tln::proto::decode_room_removed(*removed, which));
    EXPECT_EQ(which, number);
}

struct CountdownCase {
    float limit;
    bool warned;
};

class Countdown : public Departure, public ::testing::WithParamInterface<CountdownCase> {};

// The host is warned (when the limit leaves room for it) and then removed;
// the soldier who takes the room over gets a fresh countdown of his own.
TEST_P(Countdown, TheReadyCountdownRemovesASlowHost)
{
    const CountdownCase c = GetParam();
    server.options.start_within = c.limit;
    rig.step_seconds = 0.05;
    for (const char* name : {"ann", "ben", "cal"})
        soldier(name);
    Room& room = room_of(2);
    const uint32_t ann = links[0];

    set_ready(1, true);
    EXPECT_TRUE(notices(player(0)).empty());
    set_ready(2, true);
    // Taken after set_ready's two steps, so the countdown may have begun up to 0.1 seconds
    // earlier; the 0.2 below covers that.
    const double began = rig.t;
    const std::string start_text =
        eng::format("Everyone is ready: start the game within %.0f seconds.", c.limit);
    EXPECT_EQ(notices(player(0)), std::vector<std::string>{start_text});

    double warned_at = -1;
    // Messages from here on only: the start notice before it would otherwise count as the warning.
    const size_t seen = player(0).received.size();
    ASSERT_TRUE(rig.run_until(
        [&] {
            // Notes the first step at which a notice shows; without a warning it stays at -1 till
            // the host is replaced.
            if (warned_at < 0 && !notices(player(0), seen).empty()) warned_at = rig.t;
            return room.host != ann;
        },
        20.0));
    EXPECT_NEAR(rig.t - began, c.limit, 0.2);
    if (c.warned)
        EXPECT_NEAR(warned_at - began, c.limit - 10.0, 0.2);
    else
        EXPECT_LT(warned_at, 0);
    std::vector<std::string> expected;
    if (c.warned) expected.push_back("Ten seconds to start the game, or the room is handed on.");
    EXPECT_EQ(notices(player(0), seen), expected);

    rig.step();
    const eng::net::Bytes* left = player(0).find(Msg::RoomLeft, seen);
    ASSERT_NE(left, nullptr);
    std::string text;
    ASSERT_TRUE(tln::proto::decode_room_left(*left, text));
    EXPECT_EQ(text, eng::format("You have been kicked for failing to start the game within "
                                "%.0f seconds after all Users were ready.",
                                c.limit));
    EXPECT_EQ(peer(0).room, 0);
    // Ben holds the room now; cal is still ready, so his countdown begins.
    EXPECT_EQ(room.host, links[1]);
    EXPECT_EQ(notices(player(1)),
              (std::vector<std::string>{"You are the room's host now.", start_text}));
}

// The warning comes ten seconds before the end: at 20 for 30, and at 2.5 for 12.5. With 12 it
// would come 2 seconds after the start notice and is left out, as with 5, where that moment lies
// before the start.
INSTANTIATE_TEST_SUITE_P(Limits, Countdown,
                         ::testing::Values(CountdownCase{30.0f, true}, CountdownCase{12.5f, true},
                                           CountdownCase{12.0f, false},
                                           CountdownCase{5.0f, false}));

TEST_F(Departure, NoCountdownWithoutSomeoneWaiting)
{
    soldier("ann");
    soldier("obs");
    server.enter_channel(peer(0), 11);
    server.enter_channel(peer(1), 11);
    tln::proto::RoomSettings settings;
    settings.observers = 1;
    Room& room = server.make_room(peer(0), settings);
    rig.step_seconds = 0.1;
    // 40 seconds is beyond the default limit of 30, so a countdown begun for a host alone would
    // have shown itself.
    pass(40);
    EXPECT_TRUE(notices(player(0)).empty());

    // An observer does not count as waiting, ready or not.
    std::string why;
    ASSERT_TRUE(server.join_room(peer(1), room, true, &why)) << why;
    room.seats[1].ready = 1;
    pass(40);
    EXPECT_TRUE(notices(player(0)).empty());
    EXPECT_EQ(room.host, links[0]);
    // 0 means that no countdown runs.
    EXPECT_EQ(room.all_ready_since, 0);
}

TEST_F(Departure, ASoldierWhoIsNoLongerReadyStopsTheCountdown)
{
    Room& room = counting_down();
    EXPECT_EQ(notices(player(0)).size(), 1u);
    // 25 seconds are past the warning at 20 and short of the end at 30. After cal takes his ready
    // back 20 more pass, 45 in all, so a countdown that had kept running would have cost ann the
    // room.
    pass(25);
    set_ready(2, false);
    EXPECT_EQ(room.all_ready_since, 0);
    pass(20);
    EXPECT_EQ(room.host, links[0]);

    // Ready again: a fresh, full countdown.
    set_ready(2, true);
    const double began = rig.t;
    EXPECT_EQ(notices(player(0)).size(), 3u); // start, warning, start again
    ASSERT_TRUE(rig.run_until([&] { return room.host != links[0]; }, 20.0));
    EXPECT_NEAR(rig.t - began, 30.0, 0.3);
}

// Cal stays ready, so a new countdown starts as soon as ben is host. Ann had used 20 seconds of
// hers; if ben took over the rest he would be out after 10, not 30. The notice of becoming host
// has to come before the start notice.
TEST_F(Departure, AHostWhoLeavesDuringTheCountdownGivesTheNextOneAFullCountdown)
{
    Room& room = counting_down();
    pass(20);
    player(0).send(tln::proto::encode_empty(Msg::LeaveRoom), rig.t);
    ASSERT_TRUE(rig.run_until([&] { return room.host == links[1]; }));
    rig.step();
    const double began = rig.t;
    EXPECT_EQ(notices(player(1)),
              (std::vector<std::string>{"You are the room's host now.",
                                        "Everyone is ready: start the game within 30 seconds."}));
    ASSERT_TRUE(rig.run_until([&] { return room.host != links[1]; }, 20.0));
    EXPECT_NEAR(rig.t - began, 30.0, 0.3);
}

} // namespace
} // namespace tlns
