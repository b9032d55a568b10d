// One soldier's flood of the messages the server passes on to others, over
// loopback against a running server: what his bystanders get is a burst and
// then about one a second, a change that changes nothing reaches nobody, and
// the drops are counted in the log once a minute. An honest player's own
// pace goes through untouched.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/rules/forces.h"
#include "server/match/match.h"
#include "server/tests/log_lines.h"
#include "server/tests/seated_rig.h"

namespace tlns {
namespace {

using tln::proto::Msg;

// 200 messages over 3 s let through at most the burst of 7 and one a second.
constexpr int flood_count = 200;
// Spread over 200 messages this is one each 0.015 s, so the sender's allowance refills while the
// flood is still running.
constexpr double flood_seconds = 3.0;
// 7 for the burst, 3 for the seconds the flood lasts and 1 of margin: 11 of the 200.
constexpr size_t flood_passes = 7 + 3 + 1;

// Players are addressed by the order in which soldier() was called, so in each test 0 is the one
// who floods and the others are bystanders.
class Budgets : public test::SeatedRig {
protected:
    // The builder is given the message's number, so a caller can alternate two requests with k &
    // 1. Time moves on after each send; without that the whole flood would land in one instant and
    // only the burst could pass.
    void flood(size_t i, const std::function<eng::net::Bytes(int)>& message)
    {
        for (int k = 0; k < flood_count; ++k) {
            player(i).send(message(k), rig.t);
            pass(flood_seconds / flood_count);
        }
        // Lets the last messages reach the server and their echoes reach the watcher before the
        // caller counts.
        pass(0.2);
    }
    // Sums several kinds of message, counting from index `from`, which callers take from
    // received.size() just before the traffic they measure.
    size_t got(size_t i, std::initializer_list<Msg> ids, size_t from)
    {
        size_t n = 0;
        for (Msg id : ids)
            n += count(player(i), id, from);
        return n;
    }
    // Soldier 1 hosts a Team Deathmatch room that soldiers 0 and 2 join;
    // soldier 3 stays in the channel's lobby.
    Room& room_of_four()
    {
        // This order fixes the indexes used below: 0 floods, 1 hosts, 2 watches from inside the
        // room, 3 from the lobby.
        for (const char* name : {"Flooder", "Host", "Mate", "Lounger"})
            soldier(name);
        for (size_t i = 0; i < 4; ++i)
            enter_channel(i, 11);
        tln::proto::RoomSettings settings;
        settings.mode = 1;
        settings.max_players = 8;
        send_from(1, tln::proto::encode_create_room(settings));
        // No other room exists yet, so the first entry is the host's. The reference is good only
        // while that room lives; soldiers 1 and 2 stay in it when the flooder leaves.
        Room& room = *server.rooms.begin()->second;
        send_from(0, tln::proto::encode_join_room({room.number, "", 0}));
        send_from(2, tln::proto::encode_join_room({room.number, "", 0}));
        EXPECT_EQ(room.seats.size(), 3u);
        pass(10); // budgets rested
        return room;
    }
};

TEST_F(Budgets, AFloodReachesBystandersAsABurstThenOneASecond)
{
    Room& room = room_of_four();
    tln::proto::SetLoadout same;
    same.force = 0xFF;
    same.loadout.weapons.fill(tln::Loadout::empty);
    // Sets this loadout once beforehand, so that sending the same one later changes nothing.
    send_from(0, tln::proto::encode_set_loadout(same));
    // Kept from before the SetTeam flood, which may leave him on the other team.
    const uint8_t own_team = room.find_seat(links[0])->team;

    // One flood and the inclusive range of messages its watcher may get; least and most both 0
    // demand silence.
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<eng::net::Bytes(int)> message;
        size_t watcher;
        std::initializer_list<Msg> counted;
        size_t least, most;
    };
    // The order matters, since the cases share one room. The flooder is seated for the first five;
    // the JoinChannel case takes him out of the room, and the last one starts from there, watched
    // from the lobby by soldier 3.
    const Case cases[] = {
        {"SetReady 1 and 0 in turn", {},
         [](int k) { return tln::proto::encode_byte_request(Msg::SetReady, uint8_t(k & 1)); }, 2,
         {Msg::RoomState}, 7, flood_passes},
        {"SetTeam red and blue in turn", {},
         [](int k) { return tln::proto::encode_byte_request(Msg::SetTeam, uint8_t(k & 1)); }, 2,
         {Msg::RoomState}, 7, flood_passes},
        {"SetTeam of his own team", [&] { room.find_seat(links[0])->team = own_team; },
         [&](int) { return tln::proto::encode_byte_request(Msg::SetTeam, own_team); }, 2,
         {Msg::RoomState}, 0, 0},
        {"SetReady to the state he is in", [&] { room.find_seat(links[0])->ready = 1; },
         [](int) { return tln::proto::encode_byte_request(Msg::SetReady, 1); }, 2,
         {Msg::RoomState}, 0, 0},
        {"SetLoadout unchanged", {}, [&](int) { return tln::proto::encode_set_loadout(same); }, 2,
         {Msg::RoomState}, 0, 0},
        {"JoinChannel of his own channel", [&] { send_from(0, tln::proto::encode_empty(Msg::LeaveRoom)); },
         [](int) { return eng::net::Bytes{uint8_t(Msg::JoinChannel), 11}; }, 3,
         {Msg::LobbyUser, Msg::LobbyUserLeft}, 0, 0},
        {"CreateRoom and LeaveRoom in turn", {},
         [](int k) {
             // Even numbers create a room and odd ones leave it.
             return k & 1 ? tln::proto::encode_empty(Msg::LeaveRoom)
                          : tln::proto::encode_create_room({});
         },
         3, {Msg::RoomSummary, Msg::RoomRemoved}, 7, flood_passes},
    };
    for (const Case& c : cases) {
        if (c.before) c.before();
        // Refills the budget the previous case drained, and lets the echoes of `before` arrive
        // ahead of the mark taken next.
        pass(10);
        const size_t from = player(c.watcher).received.size();
        flood(0, c.message);
        const size_t seen = got(c.watcher, c.counted, from);
        EXPECT_GE(seen, c.least) << c.what;
        EXPECT_LE(seen, c.most) << c.what;
    }
}

TEST_F(Budgets, RadioAndThrowsInAMatchAreBudgetedToo)
{
    for (const char* name : {"Flooder", "Other"})
        soldier(name);
    tln::proto::RoomSettings settings;
    settings.mode = 2; // Single Battle: radio reaches everyone
    settings.max_players = 8;
    settings.time_limit = 10;
    Room* room = start_match(settings, 2);
    ASSERT_NE(room, nullptr);
    for (size_t i = 0; i < 2; ++i)
        player(i).send(tln::proto::encode_empty(Msg::LoadDone), rig.t);
    // Messages and positions below need a running match with the flooder alive in it; room->match
    // is tested first because it is dereferenced after.
    ASSERT_TRUE(rig.run_until([&] {
        return room->match && room->match->state == Match::State::playing &&
               room->match->players.at(links[0]).alive;
    }));
    pass(10);
    struct Case {
        const char* what;
        std::function<eng::net::Bytes(int)> message;
        Msg counted;
    };
    const Case cases[] = {
        {"Radio", [](int) { return tln::proto::encode_radio({0, 0}); }, Msg::RadioFx},
        {"Throw of no weapon",
         [&](int) {
             tln::proto::Throw thrown;
             thrown.weapon = -1;
             // Read afresh for each throw, so the start stays with the soldier's position on the
             // server.
             thrown.start = room->match->players.at(links[0]).position;
             thrown.start.y += 150;
             return tln::proto::encode_throw(thrown);
         },
         Msg::GrenadeFx},
    };
    for (const Case& c : cases) {
        // The Throw builder dereferences the match, so the test stops here if it ended during the
        // previous case.
        ASSERT_TRUE(room->match && room->match->players.at(links[0]).alive) << c.what;
        const size_t from = player(1).received.size();
        flood(0, c.message);
        const size_t seen = count(player(1), c.counted, from);
        EXPECT_GE(seen, 7u) << c.what;
        EXPECT_LE(seen, flood_passes) << c.what;
        pass(10);
    }
    room->match.reset();
}

TEST_F(Budgets, AnHonestPlayersChangesGoThrough)
{
    Room& room = room_of_four();
    (void)room;
    // Taken after the room is set up, so the RoomState messages of the joins are not counted.
    const size_t from = player(2).received.size();
    send_from(0, tln::proto::encode_byte_request(Msg::SetReady, 1));
    send_from(0, tln::proto::encode_byte_request(Msg::SetReady, 0));
    EXPECT_EQ(count(player(2), Msg::RoomState, from), 2u) << "two ready toggles in a second";

    // A soldier who used his burst is heard again a second later.
    for (int k = 0; k < 20; ++k)
        player(0).send(tln::proto::encode_byte_request(Msg::SetReady, uint8_t(k & 1)), rig.t);
    // The 20 toggles above share one time stamp, so nothing refills between them and they outrun
    // the burst of 7. This second earns back the one message sent next.
    pass(1.0);
    const size_t later = player(2).received.size();
    send_from(0, tln::proto::encode_byte_request(Msg::SetReady, 1));
    EXPECT_EQ(count(player(2), Msg::RoomState, later), 1u);
}

TEST_F(Budgets, DropsAreLoggedAtMostOnceAMinute)
{
    // Must exist before the flood, to catch the lines it causes.
    test::LogLines log;
    room_of_four();
    const char* line = "messages past their sender's budget dropped";
    const auto toggle = [](int k) {
        return tln::proto::encode_byte_request(Msg::SetReady, uint8_t(k & 1));
    };
    flood(0, toggle);
    EXPECT_EQ(log.count(2, line), 1u);
    const std::string first = log.first(line);
    EXPECT_NE(first.find("Server: "), std::string::npos) << first;
    flood(0, toggle);
    pass(30);
    // About 36 s have passed since the first flood began, so its line still holds back the next.
    EXPECT_EQ(log.count(2, line), 1u) << "the second flood waits for the minute";
    pass(30);
    // Now about 66 s, past the minute: the second flood's drops come out as one line.
    EXPECT_EQ(log.count(2, line), 2u);
    pass(120);
    EXPECT_EQ(log.count(2, line), 2u) << "nothing dropped, nothing logged";
}

} // namespace
} // namespace tlns
