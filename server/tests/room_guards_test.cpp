// Room seats and room passwords against a hostile soldier, over loopback
// against a running server: an observer does not take a player's seat past
// the room's limit, and a room's password is not guessed at the message
// rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/proto/lobby.h"
#include "server/tests/seated_rig.h"

namespace tlns {
namespace {

using tln::proto::Msg;

// Checks, against a running server, who may move from observing to playing and how often one
// soldier may try a room's password. Each test seats soldiers, has the first make the room and the
// others send join or team requests, then judges the result both from the server's own seat list
// and from the notices the soldier received. Soldiers are addressed by index, in the order they
// were added, and that index serves player, peer and links alike. Simulated time matters too: the
// tests move the clock on between requests so that the server's budgets refill by known amounts.
class RoomGuards : public test::SeatedRig {
protected:
    // Null when there is no room or more than one, so a test can't pick the wrong room by
    // accident. The server keeps ownership, so the pointer is good only while that room exists.
    Room* only_room()
    {
        return server.rooms.size() == 1 ? server.rooms.begin()->second.get() : nullptr;
    }
    // Only notices from index `from` onwards count, which keeps an earlier refusal from passing as
    // the answer. With none, the empty string fails a comparison with an expected text.
    std::string last_notice(size_t i, size_t from)
    {
        const std::vector<std::string> texts = notices(player(i), from);
        return texts.empty() ? std::string() : texts.back();
    }
};

// [SECTION] Observer seats

TEST_F(RoomGuards, AnObserverBecomesAPlayerOnlyWhereAPlayerCouldJoin)
{
    struct Case {
        const char* what;
        uint8_t channel; // 7 is a Clan War channel
        uint8_t mode;
        uint8_t max_players;
        std::vector<std::string> players; // their clans; the first makes the room
        std::string observer_clan;
        uint8_t wanted;
        const char* refusal; // null: he takes the seat
    };
    // In the clan cases the room has three players of four, yet Red is refused: two a side is the
    // limit, and Red has both of its seats. Blue has one of two, so the same room lets a Blue
    // observer in.
    const Case cases[] = {
        {"Single Battle of two, both seats taken", 11, 2, 2, {"", ""}, "", 2,
         "That room is full."},
        {"Single Battle of two, one seat free", 11, 2, 2, {""}, "", 2, nullptr},
        {"Team Deathmatch of four, full, to red", 11, 1, 4, {"", "", "", ""}, "", 0,
         "That room is full."},
        {"Team Deathmatch of four, full, to blue", 11, 1, 4, {"", "", "", ""}, "", 1,
         "That room is full."},
        {"Team Deathmatch of four, three seated", 11, 1, 4, {"", "", ""}, "", 1, nullptr},
        {"clan battle of four, his clan's side full", 7, 1, 4, {"Red", "Red", "Blue"}, "Red", 0,
         "Your clan's side of that room is full."},
        {"clan battle of four, his clan's side has room", 7, 1, 4, {"Red", "Red", "Blue"},
         "Blue", 1, nullptr},
    };
    // The clan cases mean nothing unless channel 7 really is of this kind, so check that before
    // running them.
    ASSERT_TRUE(server.find_channel(7) && server.find_channel(7)->kind == 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Soldiers from earlier cases stay in the list, so indexes and names carry on: the first
        // case uses 0 to 2, and the second starts at 3 with "D".
        const size_t first = players.size();
        for (size_t k = 0; k < c.players.size(); ++k) {
            soldier(std::string(1, char('A' + first + k)));
            peer(first + k).account->clan_name = c.players[k];
        }
        const size_t watcher = players.size();
        soldier(std::string(1, char('A' + watcher)));
        peer(watcher).account->clan_name = c.observer_clan;
        for (size_t k = first; k <= watcher; ++k)
            enter_channel(k, c.channel);

        tln::proto::RoomSettings settings;
        settings.mode = c.mode;
        settings.max_players = c.max_players;
        settings.observers = 1;
        send_from(first, tln::proto::encode_create_room(settings));
        Room* room = only_room();
        ASSERT_NE(room, nullptr);
        for (size_t k = first + 1; k < watcher; ++k)
            send_from(k, tln::proto::encode_join_room({room->number, "", 0}));
        ASSERT_EQ(room->seats.size(), c.players.size());
        send_from(watcher, tln::proto::encode_join_room({room->number, "", 1}));
        const Room::Seat* seat = room->find_seat(links[watcher]);
        ASSERT_TRUE(seat && seat->team == 3) << "an observer past the players";

        // Taken after the join, so that only the answer to the team request is read below.
        const size_t from = player(watcher).received.size();
        send_from(watcher, tln::proto::encode_byte_request(Msg::SetTeam, c.wanted));
        // Look the seat up again: the request may have changed the seat list and left the earlier
        // pointer stale.
        seat = room->find_seat(links[watcher]);
        ASSERT_NE(seat, nullptr);
        // Team 3 is the observers' and takes no player seat. Three players and a promoted observer
        // make 4 of 4, which still passes.
        size_t playing = 0;
        for (const Room::Seat& s : room->seats)
            playing += s.team != 3;
        EXPECT_LE(playing, c.max_players);
        if (c.refusal) {
            EXPECT_EQ(seat->team, 3);
            EXPECT_EQ(last_notice(watcher, from), c.refusal);
        } else {
            EXPECT_EQ(seat->team, c.wanted);
        }
        // The watcher leaves too, since the room must be gone before only_room can find the next
        // case's room.
        for (size_t k = first; k <= watcher; ++k)
            send_from(k, tln::proto::encode_empty(Msg::LeaveRoom));
        ASSERT_TRUE(server.rooms.empty());
        pass(10); // the next case starts with rested budgets
    }
}

// [SECTION] Room passwords

TEST_F(RoomGuards, WrongPasswordsForOneRoomAreRefusedForAWhile)
{
    soldier("Owner");
    soldier("Guesser");
    soldier("Friend");
    peer(0).account->server_role = 2; // staff may lock a room
    for (size_t i = 0; i < 3; ++i)
        enter_channel(i, 11);
    tln::proto::RoomSettings settings;
    settings.password = "sesame";
    send_from(0, tln::proto::encode_create_room(settings));
    Room* room = only_room();
    ASSERT_NE(room, nullptr);
    const uint16_t number = room->number;
    const double t0 = rig.t;

    struct Try {
        double at; // s after the room was made
        const char* password;
        const char* answer; // null: seated
    };
    // The waits fit an allowance of three that regains one every 12 s. Spent from 1.1, it has a
    // whole try again at 13.1: at 4.4 that is 8.7 s away, told as 9, and at 10.0 it is 3.1, told
    // as 4. The try at 13.5 spends it, so the next comes at 25.1, 10.5 s after 14.6 and told as
    // 11. Refused tries cost nothing, and even the right password is refused while none is left.
    const char* wrong = "Wrong room password.";
    // Three wrong guesses, then about five a minute (one every 12 s).
    const Try tries[] = {
        {1.1, "guess1", wrong},
        {2.2, "guess2", wrong},
        {3.3, "guess3", wrong},
        {4.4, "sesame", "Too many wrong passwords for that room: try again in 9 second(s)."},
        {10.0, "guess4", "Too many wrong passwords for that room: try again in 4 second(s)."},
        {13.5, "guess4", wrong},
        {14.6, "guess5", "Too many wrong passwords for that room: try again in 11 second(s)."},
        {26.0, "sesame", nullptr},
    };
    for (const Try& t : tries) {
        // Times in the table count from t0, so pass gets only the remainder; the rows must stay in
        // rising order.
        pass(t0 + t.at - rig.t);
        const size_t from = player(1).received.size();
        send_from(1, tln::proto::encode_join_room({number, t.password, 0}));
        if (t.answer) {
            EXPECT_EQ(last_notice(1, from), t.answer) << "at " << t.at;
            EXPECT_EQ(room->find_seat(links[1]), nullptr) << "at " << t.at;
        } else {
            EXPECT_NE(room->find_seat(links[1]), nullptr) << "at " << t.at;
        }
        // Exact comparison works because both sides are the same literal; change the row's time
        // and this check is silently skipped.
        if (t.at == 4.4) {
            // Another soldier is not held back by the guesser's tries.
            send_from(2, tln::proto::encode_join_room({number, "sesame", 0}));
            EXPECT_NE(room->find_seat(links[2]), nullptr);
        }
    }
}

TEST_F(RoomGuards, AFloodOfGuessesGetsAFewAnswersAMinute)
{
    soldier("Owner");
    soldier("Guesser");
    peer(0).account->server_role = 2;
    enter_channel(0, 11);
    enter_channel(1, 11);
    tln::proto::RoomSettings settings;
    settings.password = "sesame";
    send_from(0, tln::proto::encode_create_room(settings));
    ASSERT_NE(only_room(), nullptr);
    const uint16_t number = only_room()->number;
    const size_t from = player(1).received.size();
    // 500 guesses, one every 0.12 s for a minute.
    for (int i = 0; i < 500; ++i) {
        player(1).send(tln::proto::encode_join_room({number, "guess" + std::to_string(i), 0}),
                       rig.t);
        pass(0.12);
    }
    // Only guesses that were really compared with the password count; refusals for trying too
    // often have another text.
    size_t wrong = 0;
    for (const std::string& text : notices(player(1), from))
        wrong += text == "Wrong room password.";
    EXPECT_GE(wrong, 3u);
    EXPECT_LE(wrong, 3u + 5u) << "three at once, then five in the minute";
    // Only the owner is seated, as no guess matches the password.
    EXPECT_EQ(only_room()->seats.size(), 1u);
}

} // namespace
} // namespace tlns
