// Channels, lobby, chat and rooms as scripted players see them: real clients
// on loopback send the messages a game client sends, and what each one
// receives is decoded.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "eng/json.h"
#include "game/proto/framing.h"
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/proto/match_world.h"
#include "game/proto/server_settings.h"
#include "game/rules/modes.h"
#include "server/tests/test_options.h"
#include "server/match/match.h"
#include "server/server.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_player.h"

namespace tlns {
namespace {

using test::ServerRig;
using test::TempFolder;
using test::TestPlayer;
using tln::proto::Msg;
using Texts = std::vector<std::string>;

struct Soldier {
    TestPlayer player;
    Peer* peer = nullptr;
    Account* account = nullptr;
};

// A server on this thread; soldiers are connected for real and put straight
// into the joined state with an account (admission is tested elsewhere).
class Rooms : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServerOptions o = test::test_server_options(dir);
        std::string error;
        ASSERT_TRUE(server.start(o, &error)) << error;
    }
    void TearDown() override { server.shut_down(); }

    struct Role {
        uint8_t server;
        uint8_t global;
    };
    Soldier& soldier(const std::string& name, const std::string& clan = "", Role role = {0, 0})
    {
        Soldier& s = soldiers.emplace_back();
        rig.players.push_back(&s.player);
        EXPECT_TRUE(s.player.connect(rig.port(), rig.t));
        EXPECT_TRUE(rig.run_until([&] { return s.player.connected; }));
        s.player.send(tln::proto::encode_hello({}), rig.t);
        EXPECT_TRUE(rig.await(s.player, Msg::ServerInfo));
        s.peer = rig.peer_of(s.player);
        EXPECT_NE(s.peer, nullptr);
        if (!s.peer) return s;
        eng::json::Value doc(eng::json::Kind::object);
        doc["id"] = double(5000 + soldiers.size());
        doc["code_name"] = name;
        s.account = &server.accounts.apply_profile(doc);
        s.account->clan_name = clan;
        s.account->server_role = role.server;
        s.account->global_role = role.global;
        s.peer->state = 5;
        s.peer->account = s.account;
        s.player.received.clear();
        return s;
    }
    // Sends and lets a tenth of a second pass on the rig's clock.
    void send(Soldier& s, const eng::net::Bytes& m)
    {
        s.player.send(m, rig.t);
        for (int i = 0; i < 10; ++i) rig.step();
    }
    void say(Soldier& s, const std::string& text, uint8_t scope = 0)
    {
        rig.t += 1.5; // well apart: the chat limit is tested on its own
        tln::proto::Chat chat;
        chat.scope = scope;
        chat.text = text;
        send(s, tln::proto::encode_chat(chat));
    }
    void enter(Soldier& s, uint8_t channel)
    {
        send(s, tln::proto::encode_byte_request(Msg::JoinChannel, channel));
    }
    void create(Soldier& s, const tln::proto::RoomSettings& settings)
    {
        send(s, tln::proto::encode_create_room(settings));
    }
    void join(Soldier& s, uint16_t room, bool watch = false, const std::string& password = "")
    {
        send(s, tln::proto::encode_join_room({room, password, uint8_t(watch ? 1 : 0)}));
    }
    void set_team(Soldier& s, uint8_t team) { send(s, tln::proto::encode_byte_request(Msg::SetTeam, team)); }
    void ready(Soldier& s) { send(s, tln::proto::encode_byte_request(Msg::SetReady, 1)); }

    // What the soldier received since the last look; the next look starts after it.
    std::vector<eng::net::Bytes> take(Soldier& s)
    {
        for (int i = 0; i < 5; ++i) rig.step();
        std::vector<eng::net::Bytes> out = std::move(s.player.received);
        s.player.received.clear();
        return out;
    }
    void forget_all()
    {
        for (Soldier& s : soldiers) take(s);
    }
    static std::vector<eng::net::Bytes> of(const std::vector<eng::net::Bytes>& in, Msg id)
    {
        std::vector<eng::net::Bytes> out;
        for (const eng::net::Bytes& b : in)
            if (!b.empty() && b[0] == uint8_t(id)) out.push_back(b);
        return out;
    }
    Texts notices(Soldier& s) { return texts_of(take(s)); }
    static Texts texts_of(const std::vector<eng::net::Bytes>& got)
    {
        Texts out;
        for (const eng::net::Bytes& b : of(got, Msg::Notice)) {
            tln::proto::Notice n;
            EXPECT_TRUE(tln::proto::decode_notice(b, n));
            out.push_back(n.text);
        }
        return out;
    }
    Texts chat(Soldier& s)
    {
        Texts out;
        for (const eng::net::Bytes& b : of(take(s), Msg::ChatLine)) {
            tln::proto::ChatLine line;
            EXPECT_TRUE(tln::proto::decode_chat_line(b, line));
            out.push_back(line.sender + ": " + line.text);
        }
        return out;
    }
    // The last RoomState the soldier received; room 0 when none came.
    tln::proto::RoomState room_state(Soldier& s)
    {
        tln::proto::RoomState state;
        const auto states = of(take(s), Msg::RoomState);
        if (!states.empty()) {
            EXPECT_TRUE(tln::proto::decode_room_state(states.back(), state));
        }
        return state;
    }
    static const tln::proto::SeatInfo* seat_of(const tln::proto::RoomState& state, const Soldier& s)
    {
        for (const tln::proto::SeatInfo& seat : state.seats)
            if (seat.id == s.peer->link_id) return &seat;
        return nullptr;
    }
    // Team and slot of each seat in order, as "team/slot".
    static Texts sides(const tln::proto::RoomState& state)
    {
        Texts out;
        for (const tln::proto::SeatInfo& seat : state.seats)
            out.push_back(std::to_string(seat.team) + "/" + std::to_string(seat.place));
        return out;
    }
    static tln::proto::RoomSettings settings_of(uint8_t mode, uint8_t players)
    {
        tln::proto::RoomSettings s;
        s.mode = mode;
        s.max_players = players;
        return s;
    }

    TempFolder dir;
    Server server;
    ServerRig rig{server};
    std::deque<Soldier> soldiers;
};

TEST_F(Rooms, ChannelsLobbyChatAndARoomFromMakingToHandOver)
{
    Soldier& ann = soldier("ann");
    Soldier& ben = soldier("ben");
    Soldier& cat = soldier("cat");
    Soldier& dan = soldier("dan");

    send(ann, tln::proto::encode_empty(Msg::ListChannels));
    std::vector<eng::net::Bytes> got = take(ann);
    ASSERT_EQ(of(got, Msg::ChannelList).size(), 1u);
    EXPECT_EQ(of(got, Msg::GamesState).size(), 1u);
    tln::proto::ChannelList list;
    ASSERT_TRUE(tln::proto::decode_channel_list(of(got, Msg::ChannelList)[0], list));
    EXPECT_EQ(list.channels.size(), 13u);

    enter(ann, 11);
    got = take(ann);
    ASSERT_EQ(of(got, Msg::ChannelJoined).size(), 1u);
    ASSERT_EQ(of(got, Msg::LobbyState).size(), 1u);
    for (Soldier* s : {&ben, &cat, &dan}) enter(*s, 11);
    // Ann saw the three arrive; the last one found all four in the lobby.
    EXPECT_EQ(of(take(ann), Msg::LobbyUser).size(), 3u);
    const auto lobbies = of(take(dan), Msg::LobbyState);
    ASSERT_EQ(lobbies.size(), 1u);
    tln::proto::LobbyState lobby;
    ASSERT_TRUE(tln::proto::decode_lobby_state(lobbies[0], lobby));
    EXPECT_EQ(lobby.users.size(), 4u);

    say(ann, "hello lobby");
    for (Soldier* s : {&ann, &ben, &cat, &dan}) EXPECT_EQ(chat(*s), Texts{"ann: hello lobby"});

    // A team room: the maker hosts on red, the next soldier goes blue.
    create(ann, settings_of(1, 8));
    tln::proto::RoomState state = room_state(ann);
    EXPECT_EQ(state.room, 1);
    EXPECT_EQ(state.settings.mode, 1);
    ASSERT_EQ(state.seats.size(), 1u);
    EXPECT_EQ(state.seats[0].name, "ann");
    EXPECT_EQ(state.seats[0].host, 1);
    EXPECT_EQ(of(take(ben), Msg::RoomSummary).size(), 1u);
    join(ben, 1);
    send(cat, tln::proto::encode_empty(Msg::QuickJoin));
    state = room_state(ann);
    EXPECT_EQ(sides(state), (Texts{"0/0", "1/0", "0/1"}));
    EXPECT_EQ(cat.peer->room, 1);

    // Room chat stays in the room, team chat on its side; lobby chat outside it.
    forget_all();
    say(ben, "to all in the room", 1);
    say(cat, "reds only", 3);
    say(dan, "lobby only");
    EXPECT_EQ(chat(ann), (Texts{"ben: to all in the room", "cat: reds only"}));
    EXPECT_EQ(chat(ben), Texts{"ben: to all in the room"});
    EXPECT_EQ(chat(dan), Texts{"dan: lobby only"});

    // Sides and ready flags.
    set_team(cat, 1);
    state = room_state(cat);
    EXPECT_EQ(sides(state), (Texts{"0/0", "1/0", "1/1"}));
    ready(ben);
    ready(cat);
    send(ann, tln::proto::encode_byte_request(Msg::SetReady, 1)); // the host's own never changes
    state = room_state(ann);
    ASSERT_EQ(state.seats.size(), 3u);
    EXPECT_EQ(state.seats[0].ready, 0);
    EXPECT_EQ(state.seats[1].ready, 1);
    EXPECT_EQ(state.seats[2].ready, 1);

    // The host leaves: the earliest joiner left hosts, not ready, and is told.
    forget_all();
    send(ann, tln::proto::encode_empty(Msg::LeaveRoom));
    EXPECT_EQ(of(take(ann), Msg::RoomLeft).size(), 1u);
    got = take(ben);
    ASSERT_FALSE(of(got, Msg::RoomState).empty());
    ASSERT_TRUE(tln::proto::decode_room_state(of(got, Msg::RoomState).back(), state));
    ASSERT_EQ(state.seats.size(), 2u);
    EXPECT_EQ(state.seats[0].name, "ben");
    EXPECT_EQ(state.seats[0].host, 1);
    EXPECT_EQ(state.seats[0].ready, 0);
    EXPECT_EQ(server.find_room(1)->host, ben.peer->link_id);

    // Leaving the channel leaves the room too; the last soldier out removes it.
    send(cat, tln::proto::encode_empty(Msg::LeaveChannel));
    EXPECT_EQ(cat.peer->channel, 0);
    EXPECT_EQ(cat.peer->room, 0);
    send(ben, tln::proto::encode_empty(Msg::LeaveRoom));
    EXPECT_EQ(server.find_room(1), nullptr);
    EXPECT_EQ(of(take(dan), Msg::RoomRemoved).size(), 1u);
}

// The lobby's list follows a room through its match: waiting, then loading,
// then playing once every soldier has loaded.
TEST_F(Rooms, TheLobbySeesARoomLoadThenPlay)
{
    Soldier& ann = soldier("ann");
    Soldier& ben = soldier("ben");
    Soldier& dan = soldier("dan");
    for (Soldier* s : {&ann, &ben, &dan}) enter(*s, 11);
    create(ann, settings_of(1, 8));
    join(ben, 1);
    ready(ben);
    forget_all();
    const auto phases_seen = [&] {
        std::vector<int> out;
        for (const eng::net::Bytes& b : of(take(dan), Msg::RoomSummary)) {
            tln::proto::RoomSummary summary;
            EXPECT_TRUE(tln::proto::decode_room_summary(b, summary));
            out.push_back(summary.playing);
        }
        return out;
    };

    send(ann, tln::proto::encode_empty(Msg::StartMatch));
    ASSERT_NE(server.find_room(1)->match, nullptr);
    EXPECT_EQ(phases_seen(), std::vector<int>{1});
    for (Soldier* s : {&ann, &ben}) send(*s, tln::proto::encode_empty(Msg::LoadDone));
    ASSERT_EQ(server.find_room(1)->phase, 2);
    EXPECT_EQ(phases_seen(), std::vector<int>{2});
}

TEST_F(Rooms, MaliciousRoomMessagesGetTheirNoticeOrSilence)
{
    Soldier& ann = soldier("ann");
    Soldier& ben = soldier("ben");
    Soldier& gm = soldier("gm", "", {0, 2});
    Soldier& far = soldier("far");
    for (Soldier* s : {&ann, &ben, &gm}) enter(*s, 11);
    enter(far, 12);
    forget_all();

    // A mode byte past the last mode reads as the first.
    tln::proto::RoomSettings wild = settings_of(200, 8);
    create(ann, wild);
    ASSERT_NE(server.find_room(1), nullptr);
    EXPECT_EQ(server.find_room(1)->settings.mode, 0);
    EXPECT_TRUE(notices(ann).empty());
    send(ann, tln::proto::encode_empty(Msg::LeaveRoom));
    ASSERT_EQ(server.find_room(1), nullptr);

    tln::proto::RoomSettings no_map = settings_of(1, 8);
    no_map.map = " \x01 ";
    create(ann, no_map);
    EXPECT_EQ(notices(ann), Texts{"Those room settings are not valid."});
    EXPECT_TRUE(server.rooms.empty());

    tln::proto::RoomSettings locked = settings_of(1, 8);
    locked.password = "secret";
    create(ann, locked);
    EXPECT_EQ(notices(ann), Texts{"Only staff can lock a room with a password; your room is open."});
    ASSERT_NE(server.find_room(1), nullptr);
    EXPECT_EQ(server.find_room(1)->settings.password, "");

    // A game master's lock holds; only a global role passes it. The password
    // is never shown in the room state.
    create(gm, locked);
    ASSERT_NE(server.find_room(2), nullptr);
    EXPECT_EQ(server.find_room(2)->settings.password, "secret");
    EXPECT_EQ(room_state(gm).settings.password, "");
    join(ben, 2, false, "guess");
    EXPECT_EQ(notices(ben), Texts{"Wrong room password."});
    join(ben, 2, false, "secret");
    EXPECT_EQ(ben.peer->room, 2);
    send(ben, tln::proto::encode_empty(Msg::LeaveRoom));

    // Another channel's room is gone for this soldier.
    join(far, 1);
    EXPECT_EQ(notices(far), Texts{"That room is gone."});
    EXPECT_EQ(far.peer->room, 0);

    // Kicks of oneself, by a non-host or of global staff do nothing.
    join(ben, 1);
    Soldier& mod = soldier("mod", "", {0, 1});
    enter(mod, 11);
    join(mod, 1);
    ASSERT_EQ(server.find_room(1)->seats.size(), 3u);
    forget_all();
    send(ann, tln::proto::encode_kick_player(ann.peer->link_id));
    send(ben, tln::proto::encode_kick_player(ann.peer->link_id));
    send(ann, tln::proto::encode_kick_player(mod.peer->link_id));
    send(ann, tln::proto::encode_kick_player(0x80000001u)); // a bot seat id: no such seat
    EXPECT_EQ(server.find_room(1)->seats.size(), 3u);
    for (Soldier* s : {&ann, &ben, &mod}) EXPECT_TRUE(of(take(*s), Msg::RoomLeft).empty());

    // SetTeam 7 counts as the observers, which this room has.
    set_team(ben, 7);
    EXPECT_EQ(server.find_room(1)->find_seat(ben.peer->link_id)->team, 3);
    const tln::proto::RoomState watching = room_state(ben);
    ASSERT_NE(seat_of(watching, ben), nullptr);
    EXPECT_EQ(seat_of(watching, ben)->team, 3);
    // Wrong lengths and a body on a one-byte request are ignored.
    send(ben, eng::net::Bytes{uint8_t(Msg::SetTeam)});
    send(ben, eng::net::Bytes{uint8_t(Msg::SetTeam), 0, 0});
    send(ben, eng::net::Bytes{uint8_t(Msg::KickPlayer), 1, 2});
    EXPECT_EQ(server.find_room(1)->find_seat(ben.peer->link_id)->team, 3);
    EXPECT_TRUE(of(take(ben), Msg::RoomState).empty());

    // A flood of chat: six lines pass, then a notice until a second passes.
    for (int i = 0; i < 8; ++i) {
        tln::proto::Chat line;
        line.text = "spam";
        ann.player.send(tln::proto::encode_chat(line), rig.t);
        for (int k = 0; k < 3; ++k) rig.step();
    }
    const std::vector<eng::net::Bytes> flood = take(ann);
    EXPECT_EQ(of(flood, Msg::ChatLine).size(), 6u);
    EXPECT_EQ(of(flood, Msg::Notice).size(), 2u);
    EXPECT_EQ(of(take(mod), Msg::ChatLine).size(), 6u);
    forget_all();
    // Control characters only: nothing at all, to anyone.
    say(ben, "\x07\x08\x1b\x7f");
    for (Soldier* s : {&ann, &ben, &mod}) EXPECT_TRUE(take(*s).empty());
}

// Three soldiers and a staff member through blocks, a full channel, the
// Clan War channel, a mute and team chat.
TEST_F(Rooms, ThreeSoldiersAndAStaffMemberInTheLobby)
{
    Soldier& ann = soldier("ann", "Foxes");
    Soldier& ben = soldier("ben");
    Soldier& cat = soldier("cat");
    Soldier& boss = soldier("boss", "", {3, 0});
    ben.account->blocks.push_back(cat.account->id);
    for (Soldier* s : {&ann, &ben, &boss, &cat}) enter(*s, 11);
    auto names = [&](Soldier& s) {
        Texts out;
        for (const eng::net::Bytes& b : of(take(s), Msg::LobbyState)) {
            tln::proto::LobbyState state;
            EXPECT_TRUE(tln::proto::decode_lobby_state(b, state));
            for (const tln::proto::LobbyUser& u : state.users) out.push_back(u.name);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // Ben blocks cat: cat does not see him; staff see everyone.
    EXPECT_EQ(names(cat), (Texts{"ann", "boss", "cat"}));
    ben.account->blocks.push_back(boss.account->id);
    take(boss);
    send(boss, tln::proto::encode_byte_request(Msg::JoinChannel, 11)); // again: a fresh lobby
    EXPECT_EQ(names(boss), (Texts{"ann", "ben", "boss", "cat"}));

    // Ben's room is full for the soldier he blocks, not for staff.
    create(ben, settings_of(1, 8));
    forget_all();
    join(cat, 1);
    EXPECT_EQ(notices(cat), Texts{"That room is full."});
    send(cat, tln::proto::encode_empty(Msg::QuickJoin));
    EXPECT_EQ(notices(cat), Texts{"No open room to join right now: make one!"});
    join(boss, 1);
    join(ann, 1);
    EXPECT_EQ(sides(room_state(ben)), (Texts{"0/0", "1/0", "0/1"}));

    // Team chat stays on the sender's side.
    forget_all();
    say(ben, "reds", 3);
    say(boss, "blues", 3);
    EXPECT_EQ(chat(ann), Texts{"ben: reds"});
    EXPECT_EQ(chat(ben), Texts{"ben: reds"});
    EXPECT_EQ(chat(boss), Texts{"boss: blues"});

    // A muted soldier is told how long, and nobody hears him.
    cat.account->muted_until = uint64_t(Server::now()) + 90;
    say(cat, "let me speak");
    const std::vector<eng::net::Bytes> muted = take(cat);
    EXPECT_TRUE(of(muted, Msg::ChatLine).empty());
    EXPECT_EQ(texts_of(muted), Texts{"You are muted for another 2 minute(s)."});
    for (Soldier* s : {&ann, &ben, &boss}) EXPECT_TRUE(chat(*s).empty());

    // A full channel: soldiers stay where they are, staff pass.
    server.channels[9].capacity = 1; // channel 10
    enter(cat, 10);
    EXPECT_EQ(cat.peer->channel, 10);
    enter(ann, 10);
    EXPECT_EQ(notices(ann), Texts{"Free Channel (ch 10) is full."});
    EXPECT_EQ(ann.peer->channel, 11);
    EXPECT_EQ(ann.peer->room, 1);
    enter(boss, 10);
    EXPECT_EQ(boss.peer->channel, 10);
    EXPECT_EQ(boss.peer->room, 0); // entering a channel leaves the room

    // The Clan War channel: only clan members, staff included; their rooms are clan battles.
    enter(cat, 7);
    EXPECT_EQ(notices(cat), Texts{"Only clan members are allowed to enter."});
    enter(boss, 7);
    EXPECT_EQ(notices(boss), Texts{"Only clan members are allowed to enter."});
    enter(ann, 7);
    EXPECT_EQ(ann.peer->channel, 7);
    create(ann, settings_of(5, 8));
    const tln::proto::RoomState clan = room_state(ann);
    EXPECT_EQ(clan.settings.clan_match, 1);
    EXPECT_EQ(clan.settings.clan_names[0], "Foxes");
    EXPECT_EQ(clan.settings.mode, 0); // a clan battle plays Team Battle or Team Deathmatch
}

TEST_F(Rooms, ClanBattleSidesFollowTheClans)
{
    Soldier& ann = soldier("ann", "Foxes");
    Soldier& ben = soldier("ben", "Wolves");
    Soldier& cat = soldier("cat", "Bears");
    Soldier& dan = soldier("dan", "Wolves");
    Soldier& eve = soldier("eve", "Foxes");
    Soldier& lone = soldier("lone");
    for (Soldier* s : {&ann, &ben, &cat, &dan, &eve, &lone}) enter(*s, 7);
    EXPECT_EQ(notices(lone), Texts{"Only clan members are allowed to enter."});
    lone.account->clan_name = "Lone";
    enter(lone, 7);
    lone.account->clan_name.clear(); // left his clan while in the channel

    create(ann, settings_of(1, 8));
    join(ben, 1);
    join(cat, 1);
    EXPECT_EQ(notices(cat), Texts{"That room is Foxes against Wolves."});
    join(dan, 1);
    join(eve, 1, true);
    join(lone, 1);
    EXPECT_EQ(notices(lone), Texts{"You are not a member of a clan."});
    tln::proto::RoomState state = room_state(ann);
    EXPECT_EQ(state.settings.clan_names[1], "Wolves");
    EXPECT_EQ(sides(state), (Texts{"0/0", "1/0", "1/1", "3/0"}));

    // Each stands with his own clan; observers may come down to their side.
    set_team(dan, 0);
    EXPECT_EQ(notices(dan), Texts{"In a Clan Battle you stand with your own clan."});
    set_team(eve, 1);
    EXPECT_EQ(notices(eve), Texts{"In a Clan Battle you stand with your own clan."});
    set_team(eve, 2); // no side without teams in a team game
    EXPECT_EQ(server.find_room(1)->find_seat(eve.peer->link_id)->team, 3);
    set_team(eve, 0);
    set_team(dan, 3);
    EXPECT_EQ(sides(room_state(ann)), (Texts{"0/0", "1/0", "3/0", "0/1"}));

    // A change of settings keeps the clan battle and its names.
    tln::proto::RoomSettings change = settings_of(0, 8);
    change.name = "Rematch";
    send(ann, tln::proto::encode_change_room(change));
    state = room_state(ann);
    EXPECT_EQ(state.settings.name, "Rematch");
    EXPECT_EQ(state.settings.clan_match, 1);
    EXPECT_EQ(state.settings.clan_names[0], "Foxes");
    EXPECT_EQ(state.settings.clan_names[1], "Wolves");

    // The last blue soldier leaves: the blue name clears; red empties: blue becomes red.
    send(ben, tln::proto::encode_empty(Msg::LeaveRoom));
    EXPECT_EQ(server.find_room(1)->settings.clan_names[1], "");
    join(cat, 1);
    EXPECT_EQ(server.find_room(1)->settings.clan_names[1], "Bears");
    send(ann, tln::proto::encode_empty(Msg::LeaveRoom));
    send(eve, tln::proto::encode_empty(Msg::LeaveRoom));
    Room& room = *server.find_room(1);
    EXPECT_EQ(room.settings.clan_names[0], "Bears");
    EXPECT_EQ(room.settings.clan_names[1], "");
    EXPECT_EQ(room.host, dan.peer->link_id);
    ASSERT_NE(room.find_seat(cat.peer->link_id), nullptr);
    EXPECT_EQ(room.find_seat(cat.peer->link_id)->team, 0);
}

TEST_F(Rooms, ObserversFillEightSlotsAndTheNinthFindsNoSeat)
{
    Soldier& host = soldier("host");
    enter(host, 11);
    create(host, settings_of(2, 2));
    std::vector<Soldier*> watchers;
    for (int i = 0; i < 9; ++i) {
        Soldier& w = soldier("w" + std::to_string(i));
        enter(w, 11);
        join(w, 1, true);
        watchers.push_back(&w);
    }
    EXPECT_EQ(notices(*watchers[8]), Texts{"No free seat in that room."});
    EXPECT_EQ(watchers[8]->peer->room, 0);
    const tln::proto::RoomState state = room_state(host);
    ASSERT_EQ(state.seats.size(), 9u);
    for (size_t i = 1; i < 9; ++i) {
        EXPECT_EQ(state.seats[i].team, 3);
        EXPECT_EQ(state.seats[i].place, i - 1);
    }
    // A freed observer slot is the next one's; a watcher who comes down takes the
    // lowest free slot of the players.
    send(*watchers[2], tln::proto::encode_empty(Msg::LeaveRoom));
    join(*watchers[8], 1, true);
    const tln::proto::RoomState back = room_state(host);
    ASSERT_NE(seat_of(back, *watchers[8]), nullptr);
    EXPECT_EQ(seat_of(back, *watchers[8])->place, 2);
    set_team(*watchers[0], 2);
    const tln::proto::RoomState after = room_state(host);
    ASSERT_NE(seat_of(after, *watchers[0]), nullptr);
    EXPECT_EQ(seat_of(after, *watchers[0])->team, 2);
    EXPECT_EQ(seat_of(after, *watchers[0])->place, 1);
    set_team(*watchers[1], 0); // no sides in Single Battle
    EXPECT_EQ(server.find_room(1)->find_seat(watchers[1]->peer->link_id)->team, 3);

    // Without observer seats the watch flag is a plain join, and a full room is full.
    Soldier& late = soldier("late");
    enter(late, 11);
    server.find_room(1)->settings.observers = 0;
    join(late, 1, true);
    EXPECT_EQ(notices(late), Texts{"That room is full."});
    set_team(*watchers[0], 3);
    EXPECT_EQ(server.find_room(1)->find_seat(watchers[0]->peer->link_id)->team, 2);
}

TEST_F(Rooms, ChangeRoomByTheHostWithItsRefusals)
{
    Soldier& ann = soldier("ann");
    Soldier& ben = soldier("ben");
    Soldier& cat = soldier("cat");
    Soldier& dan = soldier("dan");
    for (Soldier* s : {&ann, &ben, &cat, &dan}) enter(*s, 11);
    server.channels[10].modes = uint16_t(0x0FFF & ~(1u << 4)); // channel 11 plays no CTC
    server.games.modes_off = 1u << 3;
    server.games.maps_off = {"closed"};
    create(ann, settings_of(1, 8));
    join(ben, 1);
    join(cat, 1);
    join(dan, 1, true);
    ready(ben);
    ready(cat);
    Room& room = *server.find_room(1);
    forget_all();

    auto change = [&](Soldier& who, uint8_t mode, const std::string& map, uint8_t players = 8) {
        tln::proto::RoomSettings s = settings_of(mode, players);
        s.map = map;
        s.password = "sneaky";
        send(who, tln::proto::encode_change_room(s));
    };
    const std::string sniper = tln::mode_info(3).name;
    const std::string captain = tln::mode_info(4).name;
    const struct {
        Soldier* who;
        uint8_t mode;
        const char* map;
        const char* notice; // null: nothing said
    } refused[] = {
        {&ben, 2, "missile", nullptr}, // not the host
        {&ann, 2, "\x01", nullptr},    // settings that do not normalise: silence
        {&ann, 3, "missile", nullptr}, // filled in below
        {&ann, 4, "missile", nullptr},
        {&ann, 2, "Closed", "That map is switched off on this server."},
    };
    for (size_t i = 0; i < std::size(refused); ++i) {
        const auto& c = refused[i];
        change(*c.who, c.mode, c.map);
        std::vector<eng::net::Bytes> got = take(*c.who);
        Texts expected;
        if (i == 2) expected = {sniper + " is switched off on this server."};
        if (i == 3) expected = {captain + " is not played in this channel."};
        if (c.notice) expected = {c.notice};
        EXPECT_EQ(texts_of(got), expected) << i;
        EXPECT_TRUE(of(got, Msg::RoomState).empty()) << i;
        EXPECT_EQ(room.settings.mode, 1) << i;
    }

    // Into a mode without teams, and too small: the players rise to the seats,
    // everyone takes a place of no team, observers keep watching, the password
    // stays and only the host is still ready.
    change(ann, 2, "missile", 2);
    tln::proto::RoomState state = room_state(ben);
    EXPECT_EQ(state.settings.mode, 2);
    EXPECT_EQ(state.settings.max_players, 4);
    EXPECT_EQ(room.settings.password, "");
    EXPECT_EQ(sides(state), (Texts{"2/0", "2/1", "2/2", "3/0"}));
    for (const tln::proto::SeatInfo& seat : state.seats) EXPECT_EQ(seat.ready, 0) << seat.name;
    tln::proto::RoomSummary summary;
    const auto summaries = of(take(dan), Msg::RoomSummary);
    ASSERT_EQ(summaries.size(), 1u);
    ASSERT_TRUE(tln::proto::decode_room_summary(summaries[0], summary));
    EXPECT_EQ(summary.mode, 2);

    // Back to teams: everyone of no team is red.
    change(ann, 0, "missile");
    EXPECT_EQ(sides(room_state(ann)), (Texts{"0/0", "0/1", "0/2", "3/0"}));

    // The room's own switched-off mode and map may stay.
    server.games.modes_off = 1u << 0;
    room.settings.map = "closed";
    change(ann, 0, "closed", 6);
    EXPECT_TRUE(notices(ann).empty());
    EXPECT_EQ(room.settings.max_players, 6);

    // Only in the waiting phase.
    room.phase = 1;
    change(ann, 1, "missile");
    EXPECT_EQ(room.settings.mode, 0);
    set_team(ben, 1);
    EXPECT_EQ(room.find_seat(ben.peer->link_id)->team, 0);
    room.phase = 0;
}

TEST_F(Rooms, RoomStateShowsSeatsThenBots)
{
    Soldier& ann = soldier("ann", "Foxes");
    Soldier& ben = soldier("ben");
    Soldier& eve = soldier("eve");
    for (Soldier* s : {&ann, &ben, &eve}) enter(*s, 11);
    ann.account->xp = 12345;
    ann.account->name_colour = 4;
    ann.account->clan_colour = 5;
    ann.account->force = 2;

    // Over the wire: the host's entry, then the bots the settings ask for.
    tln::proto::RoomSettings settings = settings_of(1, 8);
    settings.bots = 3;
    settings.bot_level = 2;
    create(ann, settings);
    join(ben, 1);
    tln::proto::RoomState state = room_state(ann);
    ASSERT_EQ(state.seats.size(), 5u);
    const tln::proto::SeatInfo& host = state.seats[0];
    EXPECT_EQ(host.id, ann.peer->link_id);
    EXPECT_EQ(host.name, "ann");
    EXPECT_EQ(host.xp, 12345u);
    EXPECT_EQ(host.clan, "Foxes");
    EXPECT_EQ(host.name_colour, 4);
    EXPECT_EQ(host.clan_colour, 5);
    EXPECT_EQ(host.force, 2);
    EXPECT_EQ(host.host, 1);
    EXPECT_EQ(state.seats[1].host, 0);
    Texts bots;
    for (size_t i = 2; i < state.seats.size(); ++i) {
        const tln::proto::SeatInfo& bot = state.seats[i];
        EXPECT_EQ(bot.id, 0x80000001u + (i - 2));
        EXPECT_EQ(bot.ready, 1);
        bots.push_back(bot.name + " " + std::to_string(bot.team) + "/" + std::to_string(bot.place));
    }
    EXPECT_EQ(bots, (Texts{"[BOT] Hard 1 0/1", "[BOT] Hard 2 1/1", "[BOT] Hard 3 0/2"}));

    // The number of bots: the room's players less its seats (observers too),
    // at most the setting.
    Room& room = *server.find_room(1);
    join(eve, 1, true);
    const struct {
        uint8_t mode, players, bots, level;
        Texts entries; // bots only, "team/slot"
    } cases[] = {
        {2, 3, 0, 1, {}},
        {2, 3, 1, 1, {}},
        {2, 4, 1, 0, {"2/2"}},
        {2, 6, 2, 1, {"2/2", "2/3"}},
        {1, 6, 9, 1, {"0/1", "1/1", "0/2"}},
        {7, 4, 6, 3, {"2/2"}},
    };
    for (const auto& c : cases) {
        room.settings.mode = c.mode;
        room.settings.max_players = c.players;
        room.settings.bots = c.bots;
        room.settings.bot_level = c.level;
        for (Room::Seat& seat : room.seats)
            if (seat.team != 3) room.place_in_team(seat, c.mode == 1 ? (seat.link_id == ann.peer->link_id ? 0 : 1) : 2);
        state = server.room_state(room);
        ASSERT_GE(state.seats.size(), 3u);
        Texts got;
        for (size_t i = 3; i < state.seats.size(); ++i) {
            got.push_back(std::to_string(state.seats[i].team) + "/" + std::to_string(state.seats[i].place));
            EXPECT_EQ(state.seats[i].name, std::string("[BOT] ") + tln::bot_level_name(c.level) + " " +
                                                std::to_string(i - 2));
        }
        EXPECT_EQ(got, c.entries) << int(c.mode) << " " << int(c.players) << " " << int(c.bots);
    }
}

// A bot plays the match under the name the room listed it by: what the
// room's members read in the room is what the match's load names.
TEST_F(Rooms, BotsKeepTheRoomsNamesInTheMatch)
{
    const struct {
        uint8_t mode, players, bots, level;
        size_t expected; // bots listed
    } cases[] = {
        {1, 8, 3, 2, 3},                    // team deathmatch, Hard
        {2, 6, 4, 0, 4},                    // free for all, Easy
        {uint8_t(tln::training_mode), 8, 0, 0, 6}, // Training: six Target bots
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Soldier& host = soldier("host" + std::to_string(n));
        Soldier& guest = soldier("guest" + std::to_string(n));
        ++n;
        for (Soldier* s : {&host, &guest}) enter(*s, 11);
        tln::proto::RoomSettings settings = settings_of(c.mode, c.players);
        settings.bots = c.bots;
        settings.bot_level = c.level;
        create(host, settings);
        const uint16_t number = host.peer->room;
        ASSERT_NE(number, 0);
        join(guest, number);
        ready(guest);
        Texts listed;
        for (const tln::proto::SeatInfo& seat : room_state(host).seats)
            if (seat.id >= tln::proto::first_bot_seat_id) listed.push_back(seat.name);
        ASSERT_EQ(listed.size(), c.expected);

        send(host, tln::proto::encode_empty(Msg::StartMatch));
        ASSERT_NE(server.find_room(number)->match, nullptr);
        tln::proto::MatchSetup setup;
        const auto loads = of(take(host), Msg::MatchLoad);
        ASSERT_EQ(loads.size(), 1u);
        ASSERT_TRUE(tln::proto::read_match_setup(loads[0], setup));
        Texts played;
        for (const tln::proto::MatchPlayer& p : setup.players)
            if (uint32_t(p.id) & 0x80000000u) played.push_back(p.name);
        std::sort(listed.begin(), listed.end());
        std::sort(played.begin(), played.end());
        EXPECT_EQ(played, listed);
    }
}

// The match makes its bots once; a player who joins while it runs must not
// make the room count and seat them anew: the room lists the match's bots,
// by name, side and number.
TEST_F(Rooms, WhileAMatchRunsTheRoomListsTheMatchsBots)
{
    Soldier& host = soldier("host");
    Soldier& guest = soldier("guest");
    Soldier& late = soldier("late");
    for (Soldier* s : {&host, &guest, &late}) enter(*s, 11);
    tln::proto::RoomSettings settings = settings_of(1, 8); // Team Deathmatch of eight
    settings.bots = 3;
    settings.bot_level = 2;
    create(host, settings);
    const uint16_t number = host.peer->room;
    ASSERT_NE(number, 0);
    join(guest, number);
    ready(guest);
    send(host, tln::proto::encode_empty(Msg::StartMatch));
    const Room* room = server.find_room(number);
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->match, nullptr);
    using Bot = std::pair<std::string, uint8_t>; // name, side
    std::vector<Bot> played;
    for (const auto& [pid, p] : room->match->players)
        if (p.is_bot()) played.emplace_back(p.name, p.team);
    ASSERT_EQ(played.size(), 3u);

    join(late, number);
    ASSERT_EQ(late.peer->room, number);
    std::vector<Bot> listed;
    for (const tln::proto::SeatInfo& seat : room_state(late).seats)
        if (seat.id >= tln::proto::first_bot_seat_id) listed.emplace_back(seat.name, seat.team);
    std::sort(played.begin(), played.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, played);
}

// Global staff pass a room's limits; this server's own staff pass only the
// blocks.
TEST_F(Rooms, StaffPassTheRoomLimitsAsTheirRoleAllows)
{
    Soldier& host = soldier("host");
    Soldier& other = soldier("other");
    Soldier& mod = soldier("mod", "", {0, 1});
    Soldier& owner = soldier("owner", "", {4, 0});
    for (Soldier* s : {&host, &other, &mod, &owner}) enter(*s, 11);
    tln::proto::RoomSettings settings = settings_of(2, 2);
    settings.join_in_progress = 0;
    create(host, settings);
    join(other, 1);
    Room& room = *server.find_room(1);
    const struct {
        const char* why;
        std::function<void()> set, reset;
    } limits[] = {
        {"That room is full.", [] {}, [] {}},
        {"That game is in progress and the host does not allow joining mid-game.",
         [&] { room.phase = 2, room.settings.max_players = 8; },
         [&] { room.phase = 0, room.settings.max_players = 2; }},
        {"You were removed from that room: you can join it again in 10 minute(s).",
         [&] {
             room.settings.max_players = 8;
             room.removals[mod.account->id] = room.removals[owner.account->id] = server.clock + 600;
         },
         [&] { room.removals.clear(), room.settings.max_players = 2; }},
        {"Wrong room password.", [&] { room.settings.password = "pw", room.settings.max_players = 8; },
         [&] { room.settings.password.clear(), room.settings.max_players = 2; }},
    };
    for (const auto& l : limits) {
        l.set();
        join(owner, 1);
        EXPECT_EQ(notices(owner), Texts{l.why});
        EXPECT_EQ(owner.peer->room, 0) << l.why;
        join(mod, 1);
        EXPECT_TRUE(notices(mod).empty()) << l.why;
        EXPECT_EQ(mod.peer->room, 1) << l.why;
        send(mod, tln::proto::encode_empty(Msg::LeaveRoom));
        l.reset();
    }

    // Only the host starts, and only once everyone is ready.
    send(other, tln::proto::encode_empty(Msg::StartMatch));
    EXPECT_TRUE(notices(other).empty());
    EXPECT_EQ(room.phase, 0);
    send(host, tln::proto::encode_empty(Msg::StartMatch));
    EXPECT_EQ(notices(host), Texts{"Everyone must be READY before the game can start."});
    EXPECT_EQ(room.phase, 0);
}

TEST_F(Rooms, TheFirstToJoinAnEmptyRoomWithAMatchHostsIt)
{
    Soldier& ann = soldier("ann");
    Soldier& ben = soldier("ben");
    enter(ann, 11);
    enter(ben, 11);
    create(ann, settings_of(1, 8));
    send(ann, tln::proto::encode_empty(Msg::StartMatch)); // alone, bots 0: it starts
    Room* room = server.find_room(1);
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->phase, 0) << (notices(ann).empty() ? "" : notices(ann)[0]);
    send(ann, tln::proto::encode_empty(Msg::LeaveRoom));
    room = server.find_room(1);
    ASSERT_NE(room, nullptr); // its match keeps it
    EXPECT_TRUE(room->seats.empty());
    send(ben, tln::proto::encode_empty(Msg::QuickJoin));
    ASSERT_EQ(ben.peer->room, 1);
    EXPECT_EQ(room->host, ben.peer->link_id);
    const tln::proto::RoomState state = room_state(ben);
    ASSERT_NE(seat_of(state, ben), nullptr);
    EXPECT_EQ(seat_of(state, ben)->host, 1);
}

} // namespace
} // namespace tlns
