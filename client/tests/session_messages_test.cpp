// What each message of the game server changes in the session, as one
// table of bodies and the fields they change; then the chat logs' caps,
// whispers, the match queue and its copies, the recording download, match
// rewards, and bodies that must change nothing.
#include <gtest/gtest.h>

#include <functional>

#include "client/session/session.h"
#include "game/proto/lobby.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/proto/server_settings.h"
#include "game/proto/shop.h"
#include "game/proto/staff.h"

using namespace tln;

namespace {

// Feeds encoded game server messages straight into Session::on_message and reads the result from
// the session's public fields, with no link involved. Small builders make the message bodies, and
// Joined supplies a session that already holds a room, a soldier and a chat line, so that
// replacing, merging and clearing can be told apart. The tables use a new session per row, while
// the tests of caps, downloads and leaving run a sequence of messages through one session. Time is
// passed in with each message or update, so stall times of many seconds are tested without
// waiting.
proto::RoomSummary summary(uint16_t number, const std::string& name)
{
    proto::RoomSummary room;
    room.number = number;
    room.name = name;
    return room;
}

proto::LobbyUser user(uint32_t id, const std::string& name)
{
    proto::LobbyUser out;
    out.id = id;
    out.name = name;
    return out;
}

// Scope 0 ends up in the lobby chat, 1 in the room chat, and 4 is a whisper; 5 marks the server
// lines the client adds itself, which also land in the lobby chat. A target is set on a whisper
// the player sent.
proto::ChatLine chat(uint8_t scope, const std::string& sender, const std::string& text,
                     const std::string& target = "")
{
    proto::ChatLine line;
    line.scope = scope;
    line.sender = sender;
    line.text = text;
    line.target = target;
    return line;
}

// The one seat has the id and name that Joined gives its own player, so my_room_member() finds it.
proto::RoomState room_state(uint16_t number)
{
    proto::RoomState state;
    state.room = number;
    proto::SeatInfo seat;
    seat.id = 5;
    seat.name = "Me";
    state.seats.push_back(seat);
    return state;
}

// A joined session with a little of everything already in it.
struct Joined {
    Session session;
    Joined()
    {
        session.state = Session::joined;
        // The own id ties the session to its seat in room_state() and to the reward row with id 5
        // in the rewards test.
        session.own_id = 5;
        session.profile.name = "Me";
        // Room 1, soldier 9 and one chat line are the seeds that later checks count on. A message
        // that adds a soldier gives two, for example, and one that replaces the list loses soldier
        // 9.
        session.rooms[1] = summary(1, "old");
        session.lobby_users[9] = user(9, "Old");
        session.lobby_chat.push_back({chat(0, "A", "earlier"), 1.0});
    }
    // The default time of 20.0 is the value the table expects in the time stamps, such as
    // vote_time and inventory_time.
    void take(const proto::Bytes& message, double now = 20.0) { session.on_message(message, now); }
};

TEST(SessionMessages, EachLobbyMessageChangesItsFields)
{
    // The checks are functions returning void because the ASSERT macros need that. A failed ASSERT
    // leaves its own check and the loop goes on with the next row.
    struct Case {
        const char* name;
        std::function<proto::Bytes()> message;
        std::function<void(const Session&)> check;
    };
    const std::vector<Case> cases = {
        {"Refused", [] { return proto::encode_refused("Go away."); },
         [](const Session& s) {
             EXPECT_EQ(s.failure_text, "Go away.");
             EXPECT_TRUE(s.failure_pending);
         }},
        {"Profile",
         [] {
             proto::Profile p;
             p.name = "Me";
             p.revision = 4;
             p.xp = 77;
             return proto::encode_profile(p);
         },
         [](const Session& s) {
             EXPECT_TRUE(s.profile_loaded);
             EXPECT_EQ(s.profile.revision, 4u);
             EXPECT_EQ(s.profile.xp, 77u);
         }},
        {"Notice", [] { return proto::encode_notice({2, "Careful."}); },
         [](const Session& s) {
             ASSERT_EQ(s.notices.size(), 1u);
             EXPECT_EQ(s.notices[0].kind, 2);
             EXPECT_EQ(s.notices[0].text, "Careful.");
         }},
        {"ChannelList",
         [] {
             proto::ChannelList list;
             list.server_name = "Big Server";
             list.channels.resize(2);
             list.channels[0].id = 1;
             list.channels[1].id = 2;
             list.revision = 12;
             list.may_edit = 1;
             return proto::encode_channel_list(list);
         },
         [](const Session& s) {
             EXPECT_EQ(s.server_name, "Big Server");
             ASSERT_EQ(s.channels.size(), 2u);
             EXPECT_EQ(s.channels[1].id, 2);
             EXPECT_EQ(s.channel_rev, 12);
             EXPECT_TRUE(s.staff_here);
             EXPECT_TRUE(s.channels_changed);
         }},
        {"ChannelJoined", [] { return proto::encode_channel_joined({3, "Free"}); },
         [](const Session& s) {
             EXPECT_EQ(s.channel, 3);
             EXPECT_EQ(s.channel_name, "Free");
             // The seeded room, soldier and chat line all go: they belonged to the channel that
             // was left.
             EXPECT_TRUE(s.rooms.empty());
             EXPECT_TRUE(s.lobby_users.empty());
             EXPECT_TRUE(s.lobby_chat.empty());
             EXPECT_TRUE(s.channel_joined);
         }},
        {"LobbyState",
         [] {
             proto::LobbyState state;
             // Room 4 comes twice and the later entry wins, so three summaries make two rooms. The
             // rooms are kept sorted by number, which puts room 2 first although it was sent
             // second.
             state.rooms = {summary(4, "first"), summary(2, "two"), summary(4, "again")};
             state.users = {user(7, "Seven"), user(8, "Eight")};
             return proto::encode_lobby_state(state);
         },
         [](const Session& s) {
             ASSERT_EQ(s.rooms.size(), 2u);
             EXPECT_EQ(s.rooms.at(4).name, "again");
             EXPECT_EQ(s.rooms.begin()->first, 2);
             ASSERT_EQ(s.lobby_users.size(), 2u);
             // The state replaces the soldiers instead of adding to them, so the seeded soldier 9
             // is gone.
             EXPECT_EQ(s.lobby_users.count(9), 0u);
         }},
        {"RoomSummary", [] { return proto::encode_room_summary(summary(1, "renamed")); },
         [](const Session& s) {
             // The number is the key: a summary for a known room overwrites it and the count stays
             // at one.
             ASSERT_EQ(s.rooms.size(), 1u);
             EXPECT_EQ(s.rooms.at(1).name, "renamed");
         }},
        {"RoomRemoved", [] { return proto::encode_room_removed(1); },
         [](const Session& s) { EXPECT_TRUE(s.rooms.empty()); }},
        {"LobbyUser", [] { return proto::encode_lobby_user(user(10, "Ten")); },
         [](const Session& s) {
             EXPECT_EQ(s.lobby_users.size(), 2u);
             EXPECT_EQ(s.lobby_users.at(10).name, "Ten");
         }},
        {"LobbyUserLeft", [] { return proto::encode_lobby_user_left(9); },
         [](const Session& s) { EXPECT_TRUE(s.lobby_users.empty()); }},
        {"RoomState", [] { return proto::encode_room_state(room_state(6)); },
         [](const Session& s) {
             ASSERT_TRUE(s.room);
             EXPECT_EQ(s.room->room, 6);
             EXPECT_TRUE(s.room_changed);
             EXPECT_EQ(s.my_room_member()->name, "Me");
         }},
        {"RoomLeft", [] { return proto::encode_room_left("The host kicked you."); },
         [](const Session& s) {
             EXPECT_FALSE(s.room);
             EXPECT_EQ(s.room_left_reason, "The host kicked you.");
             EXPECT_TRUE(s.room_left);
             EXPECT_FALSE(s.match_load);
         }},
        {"MatchLoad",
         [] {
             proto::MatchSetup setup;
             setup.seed = 99;
             setup.you = 5;
             return proto::encode_match_load(setup);
         },
         [](const Session& s) {
             ASSERT_TRUE(s.match_load);
             EXPECT_EQ(s.match_load->seed, 99u);
             // The setup is kept apart in match_load and is not put in the queue as well.
             EXPECT_TRUE(s.match_queue.empty());
         }},
        {"MatchOver",
         [] {
             proto::MatchOver over;
             over.winner = 1;
             return proto::encode_match_over(over);
         },
         [](const Session& s) {
             ASSERT_TRUE(s.match_over);
             EXPECT_EQ(s.match_over->winner, 1);
             // The result goes two ways: decoded into match_over, and as the raw message into the
             // match queue. The first byte of a queued message is its id.
             ASSERT_EQ(s.match_queue.size(), 1u);
             EXPECT_EQ(s.match_queue[0][0], uint8_t(proto::Msg::MatchOver));
         }},
        {"Inventory",
         [] {
             proto::Inventory inv;
             inv.weapons = {1, 2};
             inv.forces = {3};
             inv.items = {{0x500, 60, 1}};
             inv.equipped = {0x500};
             // Weapon 2 has a term of 100 and a condition of 70. The term runs from the arrival of
             // the inventory at 20.0, so when asked at 30.0 the session answers 100 - 10 = 90.
             inv.weapon_terms = {{2, 100, 70}};
             inv.force_terms = {{3, 5, 0}};
             inv.sprays = {{4, proto::held_for_good, 0}};
             inv.spray = 4;
             inv.coins = 321;
             inv.gifts.resize(1);
             inv.horror[2] = 6;
             inv.bags = {{8, 9, 2}};
             return proto::encode_inventory(inv);
         },
         [](const Session& s) {
             EXPECT_EQ(s.owned_weapons, (std::vector<uint16_t>{1, 2}));
             EXPECT_EQ(s.owned_forces, std::vector<uint16_t>{3});
             ASSERT_EQ(s.item_times.size(), 1u);
             EXPECT_EQ(s.worn_items, std::vector<uint16_t>{0x500});
             ASSERT_EQ(s.weapon_states.size(), 1u);
             EXPECT_EQ(s.weapon_states[0].condition, 70);
             EXPECT_EQ(s.force_times.size(), 1u);
             EXPECT_EQ(s.spray_times.size(), 1u);
             EXPECT_EQ(s.carried_spray, 4);
             EXPECT_EQ(s.inventory_coins, 321);
             EXPECT_EQ(s.gifts.size(), 1u);
             EXPECT_EQ(s.horror_items[2], 6);
             ASSERT_EQ(s.inventory_last.size(), 1u);
             EXPECT_EQ(s.inventory_last[0].value, 2);
             // The remaining times are counted from this stamp, so it has to be the time the
             // message arrived.
             EXPECT_EQ(s.inventory_time, 20.0);
             EXPECT_EQ(s.item_time_left(2, 30.0), 90);
         }},
        {"ShopResult", [] { return proto::encode_shop_result({1, "Bought."}); },
         [](const Session& s) {
             ASSERT_EQ(s.shop_results.size(), 1u);
             EXPECT_EQ(s.shop_results[0].text, "Bought.");
             EXPECT_EQ(s.last_poll, -1e9); // the next update polls at once
         }},
        {"StaffResult", [] { return proto::encode_staff_result({0, "Not allowed."}); },
         [](const Session& s) {
             ASSERT_EQ(s.staff_results.size(), 1u);
             EXPECT_EQ(s.staff_results[0].text, "Not allowed.");
         }},
        {"StaffReportList",
         [] {
             std::vector<proto::ReportEntry> list(2);
             list[1].id = 8;
             return proto::encode_report_list(list);
         },
         [](const Session& s) {
             ASSERT_TRUE(s.report_list);
             EXPECT_EQ(s.report_list->at(1).id, 8u);
         }},
        {"StaffAccountCard",
         [] {
             proto::AccountCard card;
             card.code_name = "Target";
             return proto::encode_account_card(card);
         },
         [](const Session& s) {
             ASSERT_TRUE(s.account_card);
             EXPECT_EQ(s.account_card->code_name, "Target");
         }},
        {"StaffRecordingList",
         [] { return proto::encode_recording_list(std::vector<proto::RecordingEntry>(3)); },
         [](const Session& s) {
             ASSERT_TRUE(s.recording_entries);
             EXPECT_EQ(s.recording_entries->size(), 3u);
         }},
        {"VoteState",
         [] {
             proto::VoteState vote;
             vote.running = 1;
             vote.target_name = "Cheater";
             vote.may_vote = 1;
             return proto::encode_vote_state(vote);
         },
         [](const Session& s) {
             ASSERT_TRUE(s.vote);
             EXPECT_EQ(s.vote->target_name, "Cheater");
             EXPECT_EQ(s.vote_time, 20.0);
         }},
        {"ShopState",
         [] {
             ShopConfig config;
             config.coin_price = 4500;
             return proto::encode_shop_state(config);
         },
         [](const Session& s) {
             ASSERT_TRUE(s.server_shop);
             EXPECT_EQ(s.server_shop->coin_price, 4500u);
             // Compares addresses, not values: once the server has sent its shop, shop_config()
             // must refer to that very object and not to a copy or another configuration.
             EXPECT_EQ(&s.shop_config(), &*s.server_shop);
         }},
        {"ServiceResult",
         [] {
             ServiceReply reply;
             reply.op = 6;
             reply.ok = true;
             reply.weapon = 12;
             reply.text = "Mended.";
             return proto::encode_service_result(reply);
         },
         [](const Session& s) {
             ASSERT_EQ(s.service_results.size(), 1u);
             EXPECT_EQ(s.service_results[0].op, 6);
             EXPECT_EQ(s.service_results[0].weapon, 12);
         }},
        {"CapsuleResult",
         [] {
             PrizeReply reply;
             reply.id = 1001;
             reply.ok = true;
             reply.text = "You won.";
             return proto::encode_capsule_result(reply);
         },
         [](const Session& s) {
             ASSERT_EQ(s.capsule_results.size(), 1u);
             EXPECT_EQ(s.capsule_results[0].id, 1001);
         }},
        {"ReplayList", [] { return proto::encode_replay_list(std::vector<proto::ReplayEntry>(2)); },
         [](const Session& s) {
             ASSERT_TRUE(s.replay_list);
             EXPECT_EQ(s.replay_list->size(), 2u);
             EXPECT_EQ(s.replay_list_time, 20.0);
         }},
        {"GamesState",
         [] {
             GamesConfig games;
             // Bits above the lowest twelve are dropped, so 0xF003 becomes 0x003, and the allowed
             // modes are the other bits of those twelve, 0xFFC. The map names come back in lower
             // case and without duplicates, which makes "Missile" and "missile" one entry.
             games.modes_off = 0xF003;
             games.maps_off = {"Missile", "missile", "port"};
             return proto::encode_games_state(games, true);
         },
         [](const Session& s) {
             EXPECT_EQ(s.modes_off, 0x003);
             EXPECT_EQ(s.maps_off, (std::vector<std::string>{"missile", "port"}));
             EXPECT_EQ(s.games_flag, 1);
             EXPECT_EQ(s.allowed_modes(), 0xFFC);
         }},
        {"RoomInvited",
         [] {
             proto::RoomInvited invited;
             invited.room = 3;
             invited.inviter = "Friend";
             return proto::encode_room_invited(invited);
         },
         [](const Session& s) {
             ASSERT_EQ(s.room_invitations.size(), 1u);
             EXPECT_EQ(s.room_invitations[0].inviter, "Friend");
         }},
        {"a match message", [] { return proto::encode_match_begin(40); },
         [](const Session& s) {
             // Messages the session does not handle itself are queued whole, id byte included, so
             // the queued entry equals the bytes that came in.
             ASSERT_EQ(s.match_queue.size(), 1u);
             EXPECT_EQ(s.match_queue[0], proto::encode_match_begin(40));
         }},
        {"a reserved id", [] { return proto::Bytes{uint8_t(proto::Msg::ClanState), 1, 2}; },
         [](const Session& s) {
             // An id without a reader takes the same way as a match message: all three bytes are
             // queued unread.
             ASSERT_EQ(s.match_queue.size(), 1u);
             EXPECT_EQ(s.match_queue[0].size(), 3u);
         }},
        {"an empty message", [] { return proto::Bytes{}; },
         [](const Session& s) {
             // There is no id byte to look at here, so the session must test the length before
             // reading the first byte.
             ASSERT_EQ(s.match_queue.size(), 1u);
             EXPECT_TRUE(s.match_queue[0].empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each row, because the checks count on the seeds and on fields no
        // earlier message has touched.
        Joined joined;
        joined.take(c.message());
        c.check(joined.session);
    }
}

TEST(SessionMessages, BodiesThatDoNotReadWholeChangeNothing)
{
    struct Case {
        const char* name;
        proto::Bytes message;
    };
    // Adds one byte behind a body that is otherwise correct. It must be refused because a reader
    // has to use up the message exactly, not just find enough bytes.
    auto padded = [](proto::Bytes message) {
        message.push_back(0);
        return message;
    };
    // Takes the last byte away, so the final field cannot be read in full. The message must not be
    // empty, which holds for encoded ones as they start with an id.
    auto cut = [](proto::Bytes message) {
        message.pop_back();
        return message;
    };
    proto::LobbyState state;
    // If this state were taken, room 4 would replace the seeded room 1, which the checks below
    // would notice.
    state.rooms = {summary(4, "new")};
    // RoomRemoved is an id byte and a two-byte number, 3 bytes in all, and LobbyUserLeft has a
    // four-byte id, 5 in all; each is tried one byte longer and one shorter. They name the seeded
    // room 1 and soldier 9, so a body taken by mistake would remove something that is checked.
    const std::vector<Case> cases = {
        {"RoomRemoved of 4 bytes", padded(proto::encode_room_removed(1))},
        {"RoomRemoved of 2 bytes", cut(proto::encode_room_removed(1))},
        {"LobbyUserLeft of 6 bytes", padded(proto::encode_lobby_user_left(9))},
        {"LobbyUserLeft of 4 bytes", cut(proto::encode_lobby_user_left(9))},
        {"LobbyState with a byte over", padded(proto::encode_lobby_state(state))},
        {"ChannelJoined cut short", cut(proto::encode_channel_joined({3, "Free"}))},
        {"Notice with a byte over", padded(proto::encode_notice({1, "x"}))},
        {"Refused with a byte over", padded(proto::encode_refused("no"))},
        {"ChatLine cut short", cut(proto::encode_chat_line(chat(0, "B", "hi")))},
        {"RoomLeft with a byte over", padded(proto::encode_room_left("bye"))},
        {"MatchLoad cut short", cut(proto::encode_match_load({}))},
        {"a Welcome cut short", cut(proto::encode_welcome({3, "S", "m"}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Joined joined;
        joined.take(c.message);
        const Session& s = joined.session;
        EXPECT_EQ(s.rooms.size(), 1u);
        EXPECT_EQ(s.rooms.at(1).name, "old");
        EXPECT_EQ(s.lobby_users.size(), 1u);
        EXPECT_EQ(s.lobby_chat.size(), 1u);
        EXPECT_EQ(s.channel, 0);
        EXPECT_TRUE(s.notices.empty());
        EXPECT_FALSE(s.failure_pending);
        EXPECT_FALSE(s.match_load);
        EXPECT_FALSE(s.room_left);
        // A known message that does not read is dropped altogether; it is not passed on to the
        // match queue as an unknown id would be.
        EXPECT_TRUE(s.match_queue.empty());
        EXPECT_EQ(s.state, Session::joined);
    }
}

TEST(SessionMessages, ChatGoesToTheRoomOrTheLobbyAndKeepsTwoHundredLines)
{
    Joined joined;
    Session& s = joined.session;
    // With the seeded line, 206 lines go in and the oldest six are dropped: "earlier" and "0" to
    // "4". That leaves "5" at the front, and the last line has the time 30 + 204 = 234.
    for (int i = 0; i < 205; ++i)
        joined.take(proto::encode_chat_line(chat(0, "A", std::to_string(i))), 30.0 + i);
    ASSERT_EQ(s.lobby_chat.size(), 200u);
    EXPECT_EQ(s.lobby_chat.front().line.text, "5");
    EXPECT_EQ(s.lobby_chat.back().time, 234.0);
    // Lobby chat while no match is on is not copied to the match queue.
    EXPECT_TRUE(s.match_queue.empty());

    joined.take(proto::encode_room_state(room_state(2)));
    joined.take(proto::encode_chat_line(chat(1, "B", "in the room")));
    ASSERT_EQ(s.room_chat.size(), 1u);
    // The same room again keeps its chat; another room empties it.
    joined.take(proto::encode_room_state(room_state(2)));
    EXPECT_EQ(s.room_chat.size(), 1u);
    // The flag is cleared by hand because the first RoomState already set it; without this the
    // check below would pass even if changing rooms set nothing.
    s.room_changed = false;
    joined.take(proto::encode_room_state(room_state(3)));
    EXPECT_TRUE(s.room_chat.empty());
    EXPECT_TRUE(s.room_changed);
    // Changing rooms empties the room's chat alone and leaves the lobby's as it was.
    EXPECT_EQ(s.lobby_chat.size(), 200u);
}

TEST(SessionMessages, WhispersNameTheLastWhispererOnlyFromOthers)
{
    struct Case {
        proto::ChatLine line;
        std::string whisperer;
    };
    const Case cases[] = {
        {chat(4, "Friend", "psst"), "Friend"},
        {chat(4, "Me", "to myself"), ""},          // the player's own code name
        {chat(4, "Friend", "sent", "Other"), ""},  // one the player sent
        {chat(0, "Friend", "out loud"), ""},       // not a whisper
    };
    for (const Case& c : cases) {
        // A new session per line, since the name left by the first row would otherwise still stand
        // in the rows that expect none.
        Joined joined;
        joined.take(proto::encode_chat_line(c.line));
        EXPECT_EQ(joined.session.last_whisperer, c.whisperer) << c.line.text;
    }
}

TEST(SessionMessages, MatchQueueKeeps4096WhateverTheMessage)
{
    Joined joined;
    Session& s = joined.session;
    // The 4097 messages are numbered 0 to 4096, one more than the cap. Number 0 is dropped as the
    // oldest, so the front is 1 and the newest message is kept.
    for (uint32_t i = 0; i < 4097; ++i)
        joined.take(proto::encode_match_begin(i));
    ASSERT_EQ(s.match_queue.size(), 4096u);
    EXPECT_EQ(s.match_queue.front(), proto::encode_match_begin(1));
    // Chat and the result copied into a loading match's queue are held to
    // the cap too: a server could otherwise send them without end.
    joined.take(proto::encode_chat_line(chat(0, "A", "gg")));
    EXPECT_EQ(s.match_queue.size(), 4096u);
    EXPECT_EQ(s.match_queue.back(), proto::encode_chat_line(chat(0, "A", "gg")));
    EXPECT_EQ(s.match_queue.front(), proto::encode_match_begin(2));
    // More results than the queue can hold, so they push out everything queued before them while
    // the size stays at the cap.
    for (int i = 0; i < 5000; ++i)
        joined.take(proto::encode_match_over({}));
    EXPECT_EQ(s.match_queue.size(), 4096u);
    EXPECT_EQ(s.match_queue.back()[0], uint8_t(proto::Msg::MatchOver));
    // Called directly, without going through on_message, to show that this way into the queue is
    // held to the cap too.
    s.add_chat_line(chat(5, "", "Server line"), 50.0);
    EXPECT_EQ(s.match_queue.size(), 4096u);

    // A line the client builds is encoded for the queue the same way.
    s.add_chat_line(chat(5, "", "Server line"), 50.0);
    EXPECT_EQ(s.match_queue.back(), proto::encode_chat_line(chat(5, "", "Server line")));
    EXPECT_EQ(s.lobby_chat.back().line.text, "Server line");

    // MatchLoad starts a fresh queue and clears the last result.
    joined.take(proto::encode_match_load({}));
    EXPECT_TRUE(s.match_queue.empty());
    EXPECT_FALSE(s.match_over);
    // The queue is empty again but match_load is set, which is enough for lobby chat to be copied:
    // the match being loaded can then show it.
    joined.take(proto::encode_chat_line(chat(0, "A", "loading")));
    EXPECT_EQ(s.match_queue.size(), 1u);
    // Leaving the room drops both the setup and the messages waiting for it, so nothing is left
    // over for a later match.
    joined.take(proto::encode_room_left("The match ended."));
    EXPECT_TRUE(s.match_queue.empty());
    EXPECT_FALSE(s.match_load);
}

// No server has more slots than 65,535, so a longer lobby is a flood: new
// soldiers past it are dropped, while those already listed still change
// and leave, and a LobbyState starts the count again.
TEST(SessionMessages, TheLobbyHoldsNoMoreSoldiersThanAServerHasSlots)
{
    Joined joined;
    Session& s = joined.session;
    // Soldier 9 is already listed, so one fewer is added than the cap allows. The ids start at 100
    // to keep clear of 9, since a repeated id would change an entry and not add one. The id 1 <<
    // 30 used below lies far above those handed out here.
    for (uint32_t id = 100; s.lobby_users.size() < Session::lobby_users_max; ++id)
        joined.take(proto::encode_lobby_user(user(id, "Soldier")));
    joined.take(proto::encode_lobby_user(user(1u << 30, "One too many")));
    // The size and the missing id together show that the newcomer is dropped and does not push out
    // a soldier already listed, unlike the queue and the chat, which drop their oldest entry.
    EXPECT_EQ(s.lobby_users.size(), Session::lobby_users_max);
    EXPECT_FALSE(s.lobby_users.contains(1u << 30));

    // A full lobby still accepts news of a listed soldier, as the cap is meant for new ids.
    joined.take(proto::encode_lobby_user(user(9, "Renamed")));
    EXPECT_EQ(s.lobby_users.at(9).name, "Renamed");
    // Soldier 9 leaving frees one place, and the id refused above now gets it.
    joined.take(proto::encode_lobby_user_left(9));
    joined.take(proto::encode_lobby_user(user(1u << 30, "Room again")));
    EXPECT_TRUE(s.lobby_users.contains(1u << 30));
    EXPECT_EQ(s.lobby_users.size(), Session::lobby_users_max);

    proto::LobbyState state;
    state.users = {user(1, "A"), user(2, "B")};
    joined.take(proto::encode_lobby_state(state));
    EXPECT_EQ(s.lobby_users.size(), 2u);
}

TEST(SessionMessages, RoomInvitationReplacesAnEarlierOneToTheSameRoom)
{
    Joined joined;
    // Rooms 3, 4 and 3 again: the third invitation has to remove the first and leave the one for
    // room 4 alone.
    for (auto [room, who] : {std::pair{3, "A"}, std::pair{4, "B"}, std::pair{3, "C"}}) {
        proto::RoomInvited invited;
        invited.room = uint16_t(room);
        invited.inviter = who;
        joined.take(proto::encode_room_invited(invited));
    }
    const auto& list = joined.session.room_invitations;
    ASSERT_EQ(list.size(), 2u);
    // The replacement goes to the end and does not take the old position, so the order is B, C and
    // the newest invitation is last.
    EXPECT_EQ(list[0].inviter, "B");
    EXPECT_EQ(list[1].inviter, "C");
}

// The data is filled with the offset plus one, so a byte in the buffer tells which part it came
// from: a part at offset 6 is all 7s. The total is what the part claims for the whole recording,
// while size is the number of bytes it really carries.
proto::Bytes replay_part(uint32_t match, uint32_t total, uint32_t offset, size_t size,
                         const std::string& error = "")
{
    proto::ReplayChunk chunk;
    chunk.match = match;
    chunk.size = total;
    chunk.offset = offset;
    chunk.data.assign(size, uint8_t(offset + 1));
    chunk.error = error;
    return proto::encode_replay_chunk(chunk);
}

TEST(SessionMessages, RecordingDownloadTakesOnlyItsOwnChunksInBounds)
{
    Joined joined;
    Session& s = joined.session;
    joined.take(replay_part(7, 10, 0, 4)); // no download active
    EXPECT_TRUE(s.replay_bytes.empty());

    // The download is switched on by hand, for match 7, so that the checks below start with total
    // and received at 0.
    s.replay_active = true;
    s.replay_match = 7;
    joined.take(replay_part(8, 10, 0, 4)); // another match
    EXPECT_TRUE(s.replay_bytes.empty());
    // Offset 8 plus 4 bytes ends at 12, past the total of 10, so the part is refused whole and not
    // cut to fit.
    joined.take(replay_part(7, 10, 8, 4)); // past its total
    EXPECT_EQ(s.replay_received, 0u);
    // 0x10000000 bytes are 256 MiB, and this total is one more. It is refused before being stored,
    // so replay_total stays 0 and a later part can still set it.
    joined.take(replay_part(7, 0x10000001, 0, 4)); // over 256 MiB
    EXPECT_EQ(s.replay_total, 0u);

    joined.take(replay_part(7, 10, 0, 6));
    EXPECT_EQ(s.replay_total, 10u);
    EXPECT_EQ(s.replay_bytes.size(), 6u);
    EXPECT_FALSE(s.replay_done);
    // The second part starts where the first ended, and 6 + 4 reaches the total of 10, which
    // completes the download.
    joined.take(replay_part(7, 10, 6, 4));
    EXPECT_TRUE(s.replay_done);
    ASSERT_EQ(s.replay_bytes.size(), 10u);
    // Byte 0 is from the part at offset 0 and byte 9 from the part at offset 6, so the parts were
    // joined in their right places.
    EXPECT_EQ(s.replay_bytes[0], 1);
    EXPECT_EQ(s.replay_bytes[9], 7);

    // A part with an error text is taken even after the recording is whole, and it throws the
    // bytes away.
    joined.take(replay_part(7, 10, 0, 0, "That recording is gone."));
    EXPECT_EQ(s.replay_error, "That recording is gone.");
    EXPECT_TRUE(s.replay_bytes.empty());
}

// The buffer holds what arrived: a part that claims the largest total
// allocates its own bytes only, and a part out of order, sent twice or
// naming another total is not taken.
TEST(SessionMessages, RecordingBufferGrowsWithTheBytesThatArrive)
{
    Joined joined;
    Session& s = joined.session;
    s.request_recording(7); // no link: only the reset matters here
    joined.take(replay_part(7, Session::replay_total_max, 0, 100));
    EXPECT_EQ(s.replay_total, Session::replay_total_max);
    EXPECT_EQ(s.replay_received, 100u);
    EXPECT_EQ(s.replay_bytes.size(), 100u);
    // Below 1 MiB although the part claimed the largest total, so the buffer was not reserved
    // ahead from a number the server sent.
    EXPECT_LT(s.replay_bytes.capacity(), size_t(1) << 20);

    struct Case {
        const char* name;
        uint32_t total, offset;
        size_t size;
    };
    // After 100 bytes the next part must start at 100. The first row starts again at 0 and the
    // second at 200; the third has the right offset, so its differing total is the one reason to
    // refuse it.
    const Case refused[] = {
        {"sent twice", Session::replay_total_max, 0, 100},
        {"a gap before it", Session::replay_total_max, 200, 100},
        {"another total", 1000, 100, 100},
    };
    for (const Case& c : refused) {
        joined.take(replay_part(7, c.total, c.offset, c.size));
        EXPECT_EQ(s.replay_received, 100u) << c.name;
        EXPECT_EQ(s.replay_bytes.size(), 100u) << c.name;
        EXPECT_EQ(s.replay_total, Session::replay_total_max) << c.name;
    }
    // The refused parts did not end the download: the part that fits is still taken, giving 100 +
    // 50 = 150 bytes.
    joined.take(replay_part(7, Session::replay_total_max, 100, 50));
    EXPECT_EQ(s.replay_received, 150u);
    EXPECT_EQ(s.replay_bytes.size(), 150u);
    EXPECT_FALSE(s.replay_done);
}

// A server that stops sending, or was never asked, does not hold the
// download: it fails after the stall time and lets its bytes go; leaving
// the server ends it the same way. A whole download is left alone.
TEST(SessionMessages, ARecordingDownloadThatStopsMovingFails)
{
    struct Case {
        const char* name;
        bool leave;       // leave the server instead of waiting
        bool whole;       // the download completed first
        const char* text; // expected failure
    };
    const Case cases[] = {
        {"no part for the stall time", false, false, Session::replay_stalled},
        {"left the server", true, false, Session::replay_left},
        {"whole, then the stall time", false, true, ""},
        {"whole, then left", true, true, ""},
    };
    for (const Case& c : cases) {
        Joined joined;
        Session& s = joined.session;
        s.replay_stall_seconds = 5.0;
        // request_recording takes no time argument, so the session has to learn the time from an
        // update first. The request then counts as made at 100.0.
        s.update(100.0);
        s.request_recording(7);
        // The part always carries 100 bytes. A claimed total of 100 makes the download whole,
        // while 1000 leaves it waiting for more.
        joined.take(replay_part(7, c.whole ? 100 : 1000, 0, 100), 102.0);
        // Parts keep it going past the stall time.
        s.update(106.0);
        // At 106.0 the request is 6 s old, more than the stall time of 5, but the last part came 4
        // s ago, and it is the part that counts.
        EXPECT_EQ(s.replay_error, "") << c.name;
        // The failure comes either from leaving or from the clock: 107.5 is 5.5 s after the part
        // of 102.0, just over the stall time.
        if (c.leave)
            s.leave_server("gone");
        else
            s.update(107.5);
        EXPECT_EQ(s.replay_error, c.text) << c.name;
        // A failed download lets its bytes go, while a whole one keeps them and gets no error text
        // from either way out.
        EXPECT_EQ(s.replay_bytes.empty(), !c.whole) << c.name;
        EXPECT_EQ(s.replay_done, c.whole) << c.name;
        // A part arriving after the failure changes nothing.
        joined.take(replay_part(7, 1000, 100, 100), 108.0);
        EXPECT_EQ(s.replay_bytes.size(), c.whole ? 100u : 0u) << c.name;
    }
}

// Only bytes that extend the download are progress: parts of no bytes
// every 20 s, after a first part or without one, do not hold it past the
// stall time from the last bytes (or from the request).
TEST(SessionMessages, EmptyRecordingPartsAreNoProgress)
{
    struct Case {
        const char* name;
        size_t first;         // bytes of the first part, sent 2 s after the request
        double last_bytes_at; // when the stall time starts
    };
    const Case cases[] = {
        {"one part, then empty ones", 100, 102.0},
        {"empty parts only", 0, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Joined joined;
        Session& s = joined.session;
        // The times below are worked out from the default of 30 s, so a changed default stops the
        // test here with a clear reason.
        ASSERT_EQ(s.replay_stall_seconds, 30.0);
        s.update(100.0);
        s.request_recording(7);
        // The second row sends no part at 102.0, so its stall time runs from the request at 100.0.
        if (c.first) joined.take(replay_part(7, 1000, 0, c.first), 102.0);
        double failed_at = -1.0;
        // Half-second frames from 102.5 s; an empty part at 122, 142, 162...
        for (int half = 205; half <= 400 && failed_at < 0; ++half) {
            const double t = half / 2.0;
            // The empty part carries the offset the download has reached, so there is nothing
            // wrong with it except that it brings no bytes. If it counted as progress, one every
            // 20 s would hold the download for good.
            if (half % 40 == 4) joined.take(replay_part(7, 1000, uint32_t(c.first), 0), t);
            s.update(t);
            if (!s.replay_error.empty()) failed_at = t;
        }
        EXPECT_EQ(s.replay_error, Session::replay_stalled);
        // The failure needs more than 30 s, not exactly 30, and must come in the next frame, half
        // a second later. After bytes at 102.0 that is 132.5, and after the request at 100.0 it is
        // 130.5.
        EXPECT_GT(failed_at - c.last_bytes_at, 30.0);
        EXPECT_LE(failed_at - c.last_bytes_at, 30.5);
    }
}

TEST(SessionMessages, MatchRewardsMergeIntoTheResultAndSetTheXpLimit)
{
    proto::RewardRow mine, other, newcomer;
    // Id 5 is the session's own player, so xp_levels_left and xp_limit_reached must come from this
    // row; the newcomer's row, sent along with it, keeps its defaults.
    mine.id = 5;
    mine.levels_left = 2;
    mine.xp_capped = 1;
    mine.xp = 300;
    other.id = 6;
    other.xp = 100;
    newcomer.id = 11;
    proto::MatchRewards rewards;
    rewards.rows = {mine, newcomer};
    rewards.text = "Well played.";

    // Rewards may come without a result. They are kept and the limits set, but no match_over is
    // made up to hold them.
    Joined without_result;
    without_result.take(proto::encode_match_rewards(rewards));
    EXPECT_EQ(without_result.session.xp_levels_left, 2);
    EXPECT_TRUE(without_result.session.xp_limit_reached);
    ASSERT_TRUE(without_result.session.match_rewards);
    EXPECT_FALSE(without_result.session.match_over);

    Joined joined;
    proto::MatchOver over;
    proto::RewardRow old_mine;
    old_mine.id = 5;
    old_mine.pending = 1;
    // The result holds a pending row for player 5 and a row for player 6, who is missing from the
    // later rewards.
    over.rewards = {old_mine, other};
    joined.take(proto::encode_match_over(over));
    joined.take(proto::encode_match_rewards(rewards));
    // Rows are matched by id. Row 5 is replaced where it stands, which also clears its pending
    // mark, row 6 keeps its 100 xp, and the unknown id 11 is added at the end, making three.
    const auto& rows = joined.session.match_over->rewards;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].xp, 300);
    EXPECT_EQ(rows[0].pending, 0);
    EXPECT_EQ(rows[1].xp, 100);
    EXPECT_EQ(rows[2].id, 11);
    EXPECT_EQ(joined.session.match_rewards->text, "Well played.");
}

TEST(SessionMessages, LeavingKeepsTheChatsAndTheResultButEmptiesTheServersState)
{
    Joined joined;
    Session& s = joined.session;
    int unmounts = 0;
    // The callback captures the counter by reference and is run by leave_server, so the counter
    // has to be declared before it and stay in scope.
    s.mount_packs = [&](const std::vector<std::string>& files, const eng::json::Value& manifest,
                        const std::string& digest, std::string*) {
        // A call with no files, a null manifest and an empty digest is the request to unmount. The
        // condition adds 1 for such a call and 0 for another, so mounting would not be counted.
        unmounts += files.empty() && manifest.kind == eng::json::Kind::null && digest.empty();
        return true;
    };
    joined.take(proto::encode_room_state(room_state(2)));
    // The result is stored twice, in match_over and in the match queue. Leaving must empty the
    // queue but keep match_over, so the player can still read the result.
    joined.take(proto::encode_match_over({}));
    joined.take(proto::encode_notice({1, "hello"}));
    s.service_rev = 9;
    s.leave_server("closed");
    EXPECT_EQ(s.state, Session::none);
    EXPECT_TRUE(s.rooms.empty());
    EXPECT_TRUE(s.lobby_users.empty());
    EXPECT_FALSE(s.room);
    EXPECT_TRUE(s.match_queue.empty());
    EXPECT_EQ(s.service_rev, 0u);
    EXPECT_TRUE(s.match_over);
    // The seeded chat line and the notice sent above survive, as they are for the player to read
    // and are not part of the server's state.
    EXPECT_EQ(s.lobby_chat.size(), 1u);
    EXPECT_EQ(s.notices.size(), 1u);
    EXPECT_EQ(unmounts, 1);
    // With no link open leaving changes nothing.
    s.rooms[3] = summary(3, "kept");
    // The first call set the state to none, so this one returns without effect: the room added
    // after it is still there, and the packs are not unmounted a second time.
    s.leave_server("again");
    EXPECT_EQ(s.rooms.size(), 1u);
    EXPECT_EQ(unmounts, 1);
}

} // namespace
