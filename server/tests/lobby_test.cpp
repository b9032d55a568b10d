/*
 * Checks what soldiers are sent and what state the server keeps as they move through channels,
 * chat and rooms. The tests mostly call the server's functions directly on joined peers, or hand
 * it an encoded room message, then read the soldiers' inboxes and the server's own fields.
 * Soldiers are known by the order they joined in: the same index serves `links`, `accounts`,
 * `peer()` and `inbox()`. Reading an inbox empties it, so a test must clear out what earlier steps
 * sent before it counts messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "eng/log.h"
#include "eng/net/client.h"
#include "game/proto/framing.h"
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/proto/server_settings.h"
#include "server/server.h"
#include "server/tests/loopback_soldiers.h"
#include "server/tests/temp_folder.h"

namespace tlns {
namespace {

using test::TempFolder;
using tln::proto::Msg;

// Joined soldiers on a started server; channel 10 holds two and channel 12
// is staff only and hidden.
class Lobby : public test::LoopbackSoldiers {
protected:
    void SetUp() override
    {
        LoopbackSoldiers::SetUp();
        // Channel ids count from 1, so channel n sits at index n - 1.
        server.channels[9].capacity = 2; // channel 10
        server.channels[11].kind = 7;    // channel 12: staff only, hidden
        server.channels[11].hidden = 1;
        server.channels[11].maps = {"secret"};
    }

    // A soldier joined with an account; staff > 0 gives a server role.
    Peer& soldier(const std::string& name, uint8_t server_role = 0, const std::string& clan = "")
    {
        // Role and clan are written onto the account after the join, so they hold for the calls a
        // test makes next but played no part in the join itself.
        Peer& peer = server.peers[join(name)];
        peer.account->server_role = server_role;
        peer.account->clan_name = clan;
        return peer;
    }
    // A Notice that does not decode is left out, so a broken one shows up as a missing text in the
    // comparison.
    static std::vector<std::string> notices(const std::vector<eng::net::Bytes>& in)
    {
        std::vector<std::string> out;
        for (const eng::net::Bytes& b : of(in, Msg::Notice)) {
            tln::proto::Notice n;
            if (tln::proto::decode_notice(b, n)) out.push_back(n.text);
        }
        return out;
    }
    static std::vector<std::string> chat_texts(const std::vector<eng::net::Bytes>& in)
    {
        std::vector<std::string> out;
        for (const eng::net::Bytes& b : of(in, Msg::ChatLine)) {
            tln::proto::ChatLine line;
            if (tln::proto::decode_chat_line(b, line)) out.push_back(line.sender + ": " + line.text);
        }
        return out;
    }
    // `i` is the order of joining. at() throws for a link the server no longer has a peer for,
    // where [] would quietly make an empty peer and let the test go on with it.
    Peer& peer(size_t i) { return server.peers.at(links[i]); }
    // Soldiers 0 and 1 in channel 11, soldier 2 in channel 10, with what
    // entering sent them already read.
    void ann_and_ben_in_11_cat_in_10()
    {
        soldier("ann");
        soldier("ben");
        soldier("cat");
        server.enter_channel(peer(0), 11);
        server.enter_channel(peer(1), 11);
        server.enter_channel(peer(2), 10);
        for (size_t i = 0; i < 3; ++i)
            inbox(i);
    }
    void say(size_t i, const std::string& text, double at, uint8_t scope = 0)
    {
        tln::proto::Chat chat;
        chat.scope = scope;
        chat.text = text;
        server.lobby_chat(peer(i), chat, at);
    }
};

TEST_F(Lobby, ChannelListHidesWhatASoldierMayNotEnter)
{
    soldier("ann");
    soldier("boss", 3);
    server.send_channel_list(peer(0));
    server.send_channel_list(peer(1));
    // The index doubles as the staff flag: 0 is ann with no role, 1 is boss with role 3. Both
    // lists go through the same checks and differ just where `i == 1` says so.
    for (size_t i : {0u, 1u}) {
        const std::vector<eng::net::Bytes> got = inbox(i);
        const auto lists = of(got, Msg::ChannelList);
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(of(got, Msg::GamesState).size(), 1u);
        tln::proto::ChannelList list;
        ASSERT_TRUE(tln::proto::decode_channel_list(lists[0], list));
        EXPECT_EQ(list.server_name, "Tessaline");
        EXPECT_EQ(list.may_edit, i == 1 ? 1 : 0);
        ASSERT_EQ(list.channels.size(), i == 1 ? 13u : 12u);
        // Channel 12 is the one missing from ann's list and it comes later, so index 2 is channel
        // 3 in both lists.
        const tln::proto::ChannelInfo& officers = list.channels[2];
        EXPECT_EQ(officers.id, 3);
        EXPECT_EQ(officers.may_enter, i == 1 ? 1 : 0); // rank 0 below the lounge, staff pass
        // Index 11 is channel 12 in the full list of 13 alone. In ann's list of 12 that place
        // belongs to another channel, so it is checked for boss only.
        if (i == 1) {
            EXPECT_EQ(list.channels[11].maps, std::vector<std::string>{"secret"});
            EXPECT_TRUE(list.channels[0].maps.empty());
        }
    }
}

TEST_F(Lobby, EnteringTheChannelsRefusalsAndTheFullChannel)
{
    soldier("ann");
    soldier("ben");
    soldier("cat", 0, "Foxes");
    soldier("boss", 1);
    // The rows run in order and build on each other, so they cannot be shuffled. Ann and ben fill
    // channel 10 to its capacity of 2, cat is then refused, and boss still gets in as a third.
    // Boss is also refused at channel 7: a staff role passes the staff and capacity rules but not
    // the clan rule.
    const struct {
        size_t who;
        uint8_t channel;
        const char* notice; // null: entered
    } cases[] = {
        {0, 3, "NCO & Officers Lounge (ch 3) is for soldiers above "},
        {0, 7, "Only clan members are allowed to enter."},
        {3, 7, "Only clan members are allowed to enter."},
        {2, 7, nullptr},
        {0, 12, "That channel is for the server's staff."},
        {3, 12, nullptr},
        {0, 10, nullptr},
        {1, 10, nullptr},
        {2, 10, "Free Channel (ch 10) is full."},
        {3, 10, nullptr}, // staff pass the capacity
        {0, 99, ""},      // unknown: nothing at all
    };
    for (const auto& c : cases) {
        // A refusal must leave the soldier where she was, not in no channel. Cat, for one, is in
        // channel 7 when channel 10 turns her away, and has to be there still.
        const uint8_t was = peer(c.who).channel;
        server.enter_channel(peer(c.who), c.channel);
        const std::vector<eng::net::Bytes> got = inbox(c.who);
        const std::vector<std::string> texts = notices(got);
        if (!c.notice) {
            EXPECT_EQ(peer(c.who).channel, c.channel);
            tln::proto::ChannelJoined joined;
            ASSERT_EQ(of(got, Msg::ChannelJoined).size(), 1u) << int(c.channel);
            ASSERT_TRUE(tln::proto::decode_channel_joined(of(got, Msg::ChannelJoined)[0], joined));
            EXPECT_EQ(joined.channel, c.channel);
            EXPECT_EQ(of(got, Msg::LobbyState).size(), 1u);
            EXPECT_TRUE(texts.empty());
        } else {
            EXPECT_EQ(peer(c.who).channel, was);
            EXPECT_TRUE(of(got, Msg::ChannelJoined).empty());
            // An empty text in the table stands for a refusal without a word, a null one for
            // success.
            if (*c.notice) {
                ASSERT_EQ(texts.size(), 1u) << c.notice;
                // rfind with position 0 can match at the start only, so this asks whether the text
                // begins with the expected words. The lounge's row needs that, as its notice goes
                // on after "above ".
                EXPECT_EQ(texts[0].rfind(c.notice, 0), 0u) << texts[0];
            } else {
                EXPECT_TRUE(texts.empty());
            }
        }
    }
}

TEST_F(Lobby, LobbyStateAnnouncementsAndBlocks)
{
    soldier("ann");
    soldier("ben");
    soldier("boss", 2);
    // The block works one way. Ben no longer sees ann, while ann still sees ben, and boss sees
    // both because of the role.
    accounts[0].blocks.push_back(accounts[1].id); // ann blocks ben
    for (size_t i = 0; i < 3; ++i) server.enter_channel(peer(i), 11);
    // Gathers the names from all the lobby states waiting in the inbox and empties it. They are
    // sorted, so the order in which the server lists users is not part of the test.
    auto users_of = [&](size_t i) {
        std::vector<std::string> names;
        for (const eng::net::Bytes& b : of(inbox(i), Msg::LobbyState)) {
            tln::proto::LobbyState state;
            EXPECT_TRUE(tln::proto::decode_lobby_state(b, state));
            for (const auto& u : state.users) names.push_back(u.name);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    // Entering has already sent lobby states. Left unread, they would add their names to those of
    // the states asked for next.
    inbox(0), inbox(1), inbox(2);
    for (size_t i = 0; i < 3; ++i) server.send_lobby(peer(i));
    EXPECT_EQ(users_of(0), (std::vector<std::string>{"ann", "ben", "boss"}));
    EXPECT_EQ(users_of(1), (std::vector<std::string>{"ben", "boss"}));
    EXPECT_EQ(users_of(2), (std::vector<std::string>{"ann", "ben", "boss"}));

    // Ann's entry goes to the staff member but not to the soldier she blocks.
    server.announce_lobby_user(peer(0));
    EXPECT_TRUE(of(inbox(1), Msg::LobbyUser).empty());
    EXPECT_EQ(of(inbox(2), Msg::LobbyUser).size(), 1u);
    EXPECT_TRUE(of(inbox(0), Msg::LobbyUser).empty());

    // Leaving is told to ben as well, though he is blocked and was not told of ann's entry. The
    // message carries her link's id and no name.
    server.leave_channel(peer(0));
    EXPECT_EQ(peer(0).channel, 0);
    const auto left = of(inbox(1), Msg::LobbyUserLeft);
    ASSERT_EQ(left.size(), 1u);
    uint32_t id = 0;
    ASSERT_TRUE(tln::proto::decode_lobby_user_left(left[0], id));
    EXPECT_EQ(id, links[0]);
    EXPECT_TRUE(of(inbox(0), Msg::LobbyUserLeft).empty());
}

TEST_F(Lobby, ChatReachesTheChannelWithItsLimitAndMute)
{
    ann_and_ben_in_11_cat_in_10();

    say(0, "hello", 100, 1); // a room scope outside a room is lobby chat
    EXPECT_EQ(chat_texts(inbox(0)), std::vector<std::string>{"ann: hello"});
    EXPECT_EQ(chat_texts(inbox(1)), std::vector<std::string>{"ann: hello"});
    EXPECT_TRUE(inbox(2).empty());

    say(0, "\x01\x02\x1b", 200); // nothing left after cleaning: silence
    EXPECT_TRUE(inbox(0).empty());

    say(0, "psst", 300, 4);
    EXPECT_EQ(notices(inbox(0)),
              std::vector<std::string>{"Whispers and clan chat go through Quillon, not this server."});

    // A mute is measured against Server::now(), not against the time passed to say(). The 30 s
    // left are shown as 1 minute because the wait is rounded up.
    accounts[1].muted_until = uint64_t(Server::now()) + 30;
    say(1, "let me talk", 400);
    EXPECT_EQ(notices(inbox(1)), std::vector<std::string>{"You are muted for another 1 minute(s)."});
    EXPECT_TRUE(chat_texts(inbox(0)).empty());
    // The value has to be past but not 0, since 0 is what a cleared mute holds and the check below
    // would then prove nothing.
    accounts[1].muted_until = 5; // long past: cleared when looked at
    say(1, "free again", 500);
    EXPECT_EQ(accounts[1].muted_until, 0u);
    EXPECT_EQ(chat_texts(inbox(0)), std::vector<std::string>{"ben: free again"});
}

TEST_F(Lobby, ChatFloodIsRefusedUntilASecondPasses)
{
    soldier("ann");
    server.enter_channel(peer(0), 11);
    inbox(0);
    // The six lines from 10.0 to 12.5 come 0.5 s apart and bring the burst to 6, after which a
    // line needs a full second since the last accepted one. Refused lines do not restart that
    // wait: 13.5 passes although 13.4 was refused just before it. The times 12.5 and 13.5 are
    // exact in binary, so their difference is exactly 1 and the edge case does not hang on
    // rounding.
    const struct {
        double at;
        bool passes;
    } lines[] = {
        {10.0, true}, {10.5, true}, {11.0, true}, {11.5, true}, {12.0, true}, {12.5, true},
        {13.0, false}, // previous burst 6, 0.5 s after the last accepted line
        {13.4, false}, // still within 1 s of 12.5
        {13.5, true},  // 1 s after the last accepted line
        {17.0, true},  // a pause of over 3 s: the burst starts again
        {17.1, true},
    };
    for (const auto& l : lines) {
        say(0, "x", l.at);
        const std::vector<eng::net::Bytes> got = inbox(0);
        EXPECT_EQ(chat_texts(got).size(), l.passes ? 1u : 0u) << l.at;
        if (!l.passes) {
            EXPECT_EQ(notices(got), std::vector<std::string>{"Slow down: you are chatting too fast."});
        }
    }
    // The pause from 13.5 to 17.0 is 3.5 s, so the count began again at 1 with that line and 17.1
    // made it 2.
    EXPECT_EQ(peer(0).chat_burst, 2);
}

// Works on a bare Room without a server. Team 2 has 16 slots and team 3 has 8 here, and a newcomer
// gets the lowest free one.
TEST(RoomSlots, TeamsFillTheirSlotsAndAreFull)
{
    Room room;
    room.settings.observers = 1;
    for (uint8_t team : {uint8_t(3), uint8_t(2)}) {
        room.seats.clear();
        const int slots = team == 2 ? 16 : 8;
        for (int i = 0; i < slots; ++i) {
            // The seat goes into the list before it is placed, and place_in_team() works on that
            // element itself. The first soldier still gets slot 0, so the unplaced seat, whose
            // slot reads 0 too, must not count as taking it.
            room.seats.push_back({uint32_t(i + 1), 0, 0, 0});
            ASSERT_TRUE(room.place_in_team(room.seats.back(), team));
            EXPECT_EQ(room.seats.back().slot, i);
        }
        room.seats.push_back({99, 0, 0, 0});
        EXPECT_FALSE(room.place_in_team(room.seats.back(), team)) << int(team);
        // A refused seat is still in the list, so it is taken out by hand before a slot is freed.
        room.seats.pop_back();
        // The loop above showed that seat i holds slot i, so erasing index 2 frees slot 2. The
        // newcomer then stands last in the list, at index 15 for team 2, yet gets slot 2: a slot
        // is not a position in the list.
        room.seats.erase(room.seats.begin() + 2); // slot 2 frees
        room.seats.push_back({99, 0, 0, 0});
        ASSERT_TRUE(room.place_in_team(room.seats.back(), team));
        EXPECT_EQ(room.seats.back().slot, 2);
    }
}

TEST_F(Lobby, RoomsAreMadeJoinedAndHandedOver)
{
    for (const char* name : {"ann", "ben", "cat", "dan"}) soldier(name);
    for (size_t i = 0; i < 4; ++i) server.enter_channel(peer(i), 11);
    tln::proto::RoomSettings settings;
    settings.mode = 1; // a team mode
    settings.max_players = 8;
    // The maker becomes host and takes the first seat. This reference is used to the end of the
    // test while room 2 comes and goes, so a room must stay at its address when others are added
    // or removed.
    Room& first = server.make_room(peer(0), settings);
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.host, links[0]);
    ASSERT_EQ(first.seats.size(), 1u);
    EXPECT_EQ(first.seats[0].team, 0);
    std::string why;
    ASSERT_TRUE(server.join_room(peer(1), first, false, &why)) << why;
    EXPECT_EQ(first.seats[1].team, 1);
    ASSERT_TRUE(server.join_room(peer(2), first, false, &why)) << why;
    EXPECT_EQ(first.seats[2].team, 0); // 1 and 1: red
    EXPECT_EQ(peer(2).room, 1);

    // Team chat reaches the sender's side of the room only; room chat every seat, not the lobby.
    for (size_t i = 0; i < 4; ++i) inbox(i);
    say(1, "blue only", 100, 3);
    say(0, "everyone", 200, 1);
    EXPECT_EQ(chat_texts(inbox(1)), (std::vector<std::string>{"ben: blue only", "ann: everyone"}));
    EXPECT_EQ(chat_texts(inbox(2)), std::vector<std::string>{"ann: everyone"});
    EXPECT_TRUE(chat_texts(inbox(3)).empty());

    // Numbers are reused: the smallest free one.
    Room& second = server.make_room(peer(3), settings);
    EXPECT_EQ(second.number, 2);
    // Dan was alone in there, and a room is removed when its last soldier leaves.
    server.leave_room(peer(3), "");
    EXPECT_FALSE(server.find_room(2));

    // A blocked soldier finds the room full; the host leaving hands it over.
    accounts[1].blocks.push_back(accounts[3].id);
    // Ben is a guest and not the host, so a block by someone merely seated is enough. Three of
    // eight seats are taken: the reason given is that of a full room, which keeps the block from
    // dan.
    EXPECT_FALSE(server.join_room(peer(3), first, false, &why));
    EXPECT_EQ(why, "That room is full.");
    // Set so that the handover has something to clear: a host carries no ready mark. Once ann's
    // seat is gone, ben's moves up to index 0, which is where the mark is checked.
    first.seats[1].ready = 1;
    inbox(1);
    server.leave_room(peer(0), "");
    EXPECT_EQ(peer(0).room, 0);
    EXPECT_EQ(first.host, links[1]);
    EXPECT_EQ(first.seats[0].ready, 0);
    EXPECT_EQ(notices(inbox(1)), std::vector<std::string>{"You are the room's host now."});

    // A removal shows the wait rounded up.
    first.removals[accounts[0].id] = server.clock + 546; // 9.1 minutes
    // Removals are kept by account id and hold the time on the server's clock at which they end.
    EXPECT_FALSE(server.join_room(peer(0), first, false, &why));
    EXPECT_EQ(why, "You were removed from that room: you can join it again in 10 minute(s).");
}

TEST_F(Lobby, ClanBattleSides)
{
    soldier("ann", 0, "Red");
    soldier("ben", 0, "Blue");
    soldier("cat", 0, "Green");
    soldier("dan", 0, "Blue");
    for (size_t i = 0; i < 4; ++i) server.enter_channel(peer(i), 11);
    tln::proto::RoomSettings settings;
    settings.mode = 0;
    settings.max_players = 8;
    settings.clan_match = 1;
    settings.clan_names[0] = "Red";
    // Only the first side has a clan name at this point. The second takes the clan of the first
    // soldier to join from another clan, which here is ben's Blue.
    Room& room = server.make_room(peer(0), settings);
    std::string why;
    ASSERT_TRUE(server.join_room(peer(1), room, false, &why)) << why;
    EXPECT_EQ(room.settings.clan_names[1], "Blue");
    // Refused for her clan and not for lack of room: two of the eight places are taken.
    EXPECT_FALSE(server.join_room(peer(2), room, false, &why));
    EXPECT_EQ(why, "That room is Red against Blue.");
    ASSERT_TRUE(server.join_room(peer(3), room, false, &why)) << why;
    // Dan is still there for Blue after ben goes, so the side's name is given up only when dan
    // leaves as well.
    server.leave_room(peer(1), "");
    server.leave_room(peer(3), "");
    EXPECT_EQ(room.settings.clan_names[1], ""); // the last blue soldier left
    ASSERT_TRUE(server.join_room(peer(1), room, false, &why)) << why;
    // Ben is the last one in the room and on the second side. The first side may not stand empty,
    // so he moves to team 0 and brings his clan's name along.
    server.leave_room(peer(0), "");
    EXPECT_EQ(room.settings.clan_names[0], "Blue"); // red emptied: blue becomes red
    EXPECT_EQ(room.settings.clan_names[1], "");
    EXPECT_EQ(room.seats[0].team, 0);
}

TEST_F(Lobby, RoomMessagesAndTheirRefusals)
{
    ann_and_ben_in_11_cat_in_10();
    // Passes an encoded message in as if the soldier had sent it, and returns the notices that
    // came back. It empties the sender's inbox only; what the others are sent waits in theirs.
    auto msg = [&](size_t i, Msg id, const eng::net::Bytes& bytes) {
        server.on_room_message(peer(i), uint8_t(id), bytes);
        return notices(inbox(i));
    };
    using V = std::vector<std::string>;

    EXPECT_EQ(msg(0, Msg::QuickJoin, tln::proto::encode_empty(Msg::QuickJoin)),
              V{"No open room to join right now: make one!"});
    tln::proto::RoomSettings bad;
    bad.map = "";
    EXPECT_EQ(msg(0, Msg::CreateRoom, tln::proto::encode_create_room(bad)),
              V{"Those room settings are not valid."});
    EXPECT_TRUE(server.rooms.empty());
    // The password costs the room nothing but its lock: the room is made, the password is dropped
    // and the notice says so. Invalid settings, just before, made no room at all.
    tln::proto::RoomSettings locked;
    locked.password = "secret";
    EXPECT_EQ(msg(0, Msg::CreateRoom, tln::proto::encode_create_room(locked)),
              V{"Only staff can lock a room with a password; your room is open."});
    ASSERT_TRUE(server.find_room(1));
    EXPECT_TRUE(server.find_room(1)->settings.password.empty());
    EXPECT_EQ(peer(0).room, 1);

    // Room 1 does exist, but in channel 11, and cat is in channel 10. To her it is as good as
    // gone.
    EXPECT_EQ(msg(2, Msg::JoinRoom, tln::proto::encode_join_room({1, "", 0})), V{"That room is gone."});
    EXPECT_TRUE(msg(1, Msg::QuickJoin, tln::proto::encode_empty(Msg::QuickJoin)).empty());
    EXPECT_EQ(peer(1).room, 1);

    msg(1, Msg::SetReady, tln::proto::encode_byte_request(Msg::SetReady, 1));
    EXPECT_EQ(server.find_room(1)->find_seat(links[1])->ready, 1);
    msg(0, Msg::SetReady, tln::proto::encode_byte_request(Msg::SetReady, 1)); // the host's stays
    EXPECT_EQ(server.find_room(1)->find_seat(links[0])->ready, 0);

    msg(0, Msg::KickPlayer, tln::proto::encode_kick_player(links[0])); // oneself: nothing
    EXPECT_EQ(peer(0).room, 1);
    msg(1, Msg::KickPlayer, tln::proto::encode_kick_player(links[0])); // not the host: nothing
    EXPECT_EQ(peer(0).room, 1);
    msg(0, Msg::KickPlayer, tln::proto::encode_kick_player(links[1]));
    EXPECT_EQ(peer(1).room, 0);
    // Ben's inbox was last read by his own attempt to kick, so this message comes from the host's
    // kick. That call read ann's inbox alone.
    const auto left = of(inbox(1), Msg::RoomLeft);
    ASSERT_EQ(left.size(), 1u);
    std::string reason;
    ASSERT_TRUE(tln::proto::decode_room_left(left[0], reason));
    EXPECT_EQ(reason, "The host removed you from the room.");
    // The kick also recorded a removal, and its full wait of 10 minutes is what ben is told.
    EXPECT_EQ(msg(1, Msg::JoinRoom, tln::proto::encode_join_room({1, "", 0})),
              V{"You were removed from that room: you can join it again in 10 minute(s)."});

    msg(0, Msg::LeaveRoom, tln::proto::encode_empty(Msg::LeaveRoom));
    EXPECT_EQ(peer(0).room, 0);
    EXPECT_TRUE(server.rooms.empty());
}

TEST_F(Lobby, ASoldierBlockedByAnotherStillSeesHerWhenHeHasAnyRole)
{
    soldier("ann");
    const struct {
        const char* name;
        uint8_t server_role;
        uint8_t global_role;
        bool sees;
    } cases[] = {
        {"ben", 0, 0, false},
        {"cat", 1, 0, true}, // a moderator here
        {"dan", 0, 1, true}, // the central service's moderator
        {"eve", 3, 2, true},
    };
    for (const auto& c : cases) {
        Peer& p = soldier(c.name, c.server_role);
        p.account->global_role = c.global_role;
        // Ann blocks all four, so the roles alone decide who sees her.
        accounts[0].blocks.push_back(p.account->id);
    }
    // Index 0 is ann and the cases follow from 1, hence `<=` here and `cases[i - 1]` below.
    for (size_t i = 0; i <= std::size(cases); ++i) server.enter_channel(peer(i), 11);
    for (size_t i = 0; i <= std::size(cases); ++i) inbox(i);

    server.announce_lobby_user(peer(0));
    for (size_t i = 1; i <= std::size(cases); ++i) {
        const auto& c = cases[i - 1];
        EXPECT_EQ(of(inbox(i), Msg::LobbyUser).size(), c.sees ? 1u : 0u) << c.name;
        // The single announcement and the full lobby state are two ways to learn of ann. Both must
        // follow the same rule, or a soldier could miss her in one and find her in the other.
        server.send_lobby(peer(i));
        bool listed = false;
        for (const eng::net::Bytes& b : of(inbox(i), Msg::LobbyState)) {
            tln::proto::LobbyState state;
            ASSERT_TRUE(tln::proto::decode_lobby_state(b, state));
            for (const auto& u : state.users) listed |= u.id == links[0];
        }
        EXPECT_EQ(listed, c.sees) << c.name;
    }
}

TEST_F(Lobby, AnAnnouncementReachesTheChannelsSoldiersStillJoining)
{
    ann_and_ben_in_11_cat_in_10();
    // An announcement goes by the channel a peer is in and not by its state, so ben still gets
    // ann's entry.
    peer(1).state = 1; // said Hello again: joining anew, still in the channel
    server.announce_lobby_user(peer(0));
    const auto got = of(inbox(1), Msg::LobbyUser);
    ASSERT_EQ(got.size(), 1u);
    tln::proto::LobbyUser user;
    ASSERT_TRUE(tln::proto::decode_lobby_user(got[0], user));
    EXPECT_EQ(user.id, links[0]);
    EXPECT_EQ(user.name, "ann");
    EXPECT_TRUE(of(inbox(2), Msg::LobbyUser).empty()); // another channel
    EXPECT_TRUE(of(inbox(0), Msg::LobbyUser).empty()); // herself

    // The lobby lists only joined soldiers.
    server.send_lobby(peer(0));
    const auto states = of(inbox(0), Msg::LobbyState);
    ASSERT_EQ(states.size(), 1u);
    tln::proto::LobbyState state;
    ASSERT_TRUE(tln::proto::decode_lobby_state(states[0], state));
    // Ben is in the channel but not joined, and cat is in another channel, which leaves ann alone
    // in her own list.
    ASSERT_EQ(state.users.size(), 1u);
    EXPECT_EQ(state.users[0].id, links[0]);
}

TEST_F(Lobby, SendingToARoomSkipsTheOneNamed)
{
    for (const char* name : {"ann", "ben", "cat", "dan"}) soldier(name);
    for (size_t i = 0; i < 4; ++i) server.enter_channel(peer(i), 11);
    tln::proto::RoomSettings settings;
    settings.max_players = 8;
    Room& room = server.make_room(peer(0), settings);
    std::string why;
    ASSERT_TRUE(server.join_room(peer(1), room, false, &why)) << why;
    ASSERT_TRUE(server.join_room(peer(2), room, false, &why)) << why;
    for (size_t i = 0; i < 4; ++i) inbox(i);

    const eng::net::Bytes notice = tln::proto::encode_notice({0, "to the room"});
    for (const bool reliable : {true, false}) {
        server.send_to_room(room, notice, reliable, links[1]);
        // Ann and cat get it, ben is the one skipped, and dan shares the channel but has no seat.
        // All four inboxes are read in each round, so the unreliable round starts from empty ones.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(of(inbox(i), Msg::Notice).size(), i == 0 || i == 2 ? 1u : 0u)
                << i << (reliable ? " reliable" : " unreliable");
    }
    // 0 is no soldier's link id, so it serves as "skip nobody".
    server.send_to_room(room, notice, true, 0); // nobody skipped
    EXPECT_EQ(of(inbox(1), Msg::Notice).size(), 1u);
}

TEST_F(Lobby, AServerRoomStartsItsMatchWithNoHostInNoLobby)
{
    soldier("ann");
    // A server room has channel 0, the same value as a soldier in no channel. Ben is here to show
    // that this match does not make him part of the room's lobby.
    soldier("ben"); // in no channel
    server.enter_channel(peer(0), 11);
    tln::proto::RoomSettings settings;
    settings.name = "Server match";
    settings.mode = 1;
    settings.map = "arena";
    // Takes number 1, and later serves as the example of a room that exists without a match
    // running.
    Room& own = server.make_room(peer(0), settings);
    inbox(0), inbox(1);

    const uint16_t number = server.start_server_room(settings);
    EXPECT_EQ(number, 2); // the lowest free
    const auto [room, playing] = server.room_with_match(number);
    ASSERT_TRUE(room);
    EXPECT_TRUE(playing);
    EXPECT_EQ(room->host, 0u);
    EXPECT_EQ(room->channel, 0);
    EXPECT_TRUE(room->seats.empty());
    EXPECT_EQ(room->settings.name, "Server match");
    EXPECT_NE(room->phase, 0);
    // Nobody's lobby shows it, not even theirs who are in no channel.
    for (size_t i = 0; i < 2; ++i) {
        const std::vector<eng::net::Bytes> got = inbox(i);
        EXPECT_TRUE(of(got, Msg::RoomSummary).empty()) << i;
        EXPECT_TRUE(of(got, Msg::RoomState).empty()) << i;
    }

    EXPECT_EQ(server.room_with_match(own.number), std::make_pair(&own, false));
    const std::pair<Room*, bool> none{nullptr, false};
    // An unknown number gives a null room and false, so a caller has to look at the pointer before
    // using the room.
    EXPECT_EQ(server.room_with_match(9), none);

    // Refused: settings that do not normalise, and no map to play.
    tln::proto::RoomSettings no_map = settings;
    no_map.map.clear();
    // 0 means that no room was started, which cannot be mistaken for a room as their numbers begin
    // at 1.
    EXPECT_EQ(server.start_server_room(no_map), 0);
    // These settings are valid, as they started a match above. With arena and the hot maps all
    // switched off, there is nothing left for it to play.
    server.games.maps_off = {"arena"};
    for (const char* hot : hot_maps) server.games.maps_off.push_back(hot);
    EXPECT_EQ(server.start_server_room(settings), 0);
    // Ann's room and the first server room: the two refused starts left no half-made room behind.
    EXPECT_EQ(server.rooms.size(), 2u);

    // Removed, it tells no lobby either.
    server.remove_room(number);
    EXPECT_FALSE(server.find_room(number));
    // Ben's inbox was emptied in the loop above, so a RoomRemoved found here could only come from
    // this removal.
    EXPECT_TRUE(of(inbox(1), Msg::RoomRemoved).empty());
}

} // namespace
} // namespace tlns
