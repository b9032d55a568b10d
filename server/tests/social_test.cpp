/*
 * Exercises the server's social side: room invitations and their answers, chat preferences, global
 * chat, and following a friend named in a ticket. A test joins soldiers, hands the server encoded
 * messages at times it picks, then compares the notices, invitations and chat lines sent back, and
 * looks into peers, accounts and the room directly. Soldiers go by their index in joining order.
 * Reading an inbox empties it, so the order of reads matters: whatever an earlier step left unread
 * shows up in the next check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "eng/json.h"
#include "game/proto/lobby.h"
#include "server/server.h"
#include "server/tests/log_lines.h"
#include "server/tests/loopback_soldiers.h"

namespace tlns {
namespace {

using tln::proto::Msg;

// Joined soldiers whose accounts the server knows by name, sending their
// social messages through the dispatcher; the test sets the server clock.
class Social : public test::LoopbackSoldiers {
protected:
    // Returns the index the other helpers take, not the link id. The number given to `join_known`
    // grows with the soldiers already joined, 5001 for the first and 5002 for the second, so no
    // two share one.
    size_t soldier(const std::string& name, uint8_t server_role = 0)
    {
        const size_t i = join_known(name, 5001 + links.size());
        account(i).server_role = server_role;
        return i;
    }
    // `at()` throws for a link the server no longer has, so a dropped soldier fails the test
    // instead of gaining an empty entry.
    Peer& peer(size_t i) { return server.peers.at(links[i]); }
    Account& account(size_t i) { return *peer(i).account; }
    // Sets the server's clock and passes the same time along, so the two agree while the message
    // is handled.
    void send(size_t i, const eng::net::Bytes& message, double at)
    {
        server.clock = at;
        server.on_message(links[i], message, at);
    }
    void invite(size_t i, const std::string& name, double at)
    {
        send(i, tln::proto::encode_room_invite(name), at);
    }
    void answer(size_t i, uint16_t room, bool accept, double at)
    {
        send(i, tln::proto::encode_room_invite_answer({room, uint8_t(accept)}), at);
    }
    struct Heard {
        std::vector<std::pair<int, std::string>> notices;
        std::vector<tln::proto::RoomInvited> invited;
        std::vector<tln::proto::ChatLine> lines;
    };
    // Takes everything waiting for the soldier and sorts it by type. Messages that none of the
    // three decoders accepts are dropped, and the order between types is lost, though each list
    // keeps its own. A second call returns only what came after the first, so a result needed
    // twice must be kept.
    Heard heard(size_t i)
    {
        Heard h;
        for (const eng::net::Bytes& b : inbox(i)) {
            tln::proto::Notice n;
            tln::proto::RoomInvited r;
            tln::proto::ChatLine l;
            if (tln::proto::decode_notice(b, n)) h.notices.emplace_back(n.kind, n.text);
            if (tln::proto::decode_room_invited(b, r)) h.invited.push_back(r);
            if (tln::proto::decode_chat_line(b, l)) h.lines.push_back(l);
        }
        return h;
    }
    // Throws away what the setup caused, so that the next `heard` starts from the step under test.
    void quiet()
    {
        for (size_t i = 0; i < links.size(); ++i) inbox(i);
    }
    // Soldier 0 hosts a room in channel 11; the others stand in channel 10.
    Room& host_room(size_t others)
    {
        soldier("host");
        // The names run one behind the indices: guest0 is soldier 1 and guest1 is soldier 2.
        for (size_t i = 0; i < others; ++i) soldier("guest" + std::to_string(i));
        server.enter_channel(peer(0), 11);
        for (size_t i = 1; i <= others; ++i) server.enter_channel(peer(i), 10);
        tln::proto::RoomSettings settings;
        settings.name = "Night";
        settings.mode = 1;
        settings.map = "arena";
        settings.max_players = 4;
        // Making the room also puts the host in it, so it starts with one player of four.
        Room& room = server.make_room(peer(0), settings);
        quiet();
        return room;
    }
    static constexpr double t0 = 5000;
};

// The spaces round the name are trimmed, as the host's reply shows. The guest stands in channel
// 10, so accepting has to move him to channel 11 as well as into the room, and it uses the
// invitation up.
TEST_F(Social, AnInvitationReachesThePlayerAndIsAccepted)
{
    Room& room = host_room(1);
    invite(0, " guest0 ", t0);
    Heard host = heard(0), guest = heard(1);
    ASSERT_EQ(guest.invited.size(), 1u);
    const tln::proto::RoomInvited& r = guest.invited[0];
    EXPECT_EQ(r.room, room.number);
    EXPECT_EQ(r.inviter, "host");
    EXPECT_EQ(r.title, "Night");
    EXPECT_EQ(r.map, "arena");
    EXPECT_EQ(r.players, 1);
    EXPECT_EQ(r.max_players, 4);
    EXPECT_EQ(r.channel, 11);
    EXPECT_EQ(r.channel_name, server.find_channel(11)->name);
    EXPECT_EQ(r.playing, 0);
    EXPECT_EQ(host.notices, (std::vector<std::pair<int, std::string>>{{0, "You invited guest0 to the room."}}));

    // Just inside the 60 s for which an invitation holds.
    answer(1, room.number, true, t0 + 59);
    EXPECT_EQ(peer(1).channel, 11);
    EXPECT_EQ(peer(1).room, room.number);
    EXPECT_TRUE(room.invitations.empty());
    host = heard(0);
    const std::pair<int, std::string> came{1, "guest0 came on your invitation."};
    // Searched for, not compared as a whole list, so other notices to the host do not matter here.
    EXPECT_NE(std::find(host.notices.begin(), host.notices.end(), came), host.notices.end());
}

// The reply to the host repeats the name as he typed it, while the notice of arrival carries the
// soldier's own spelling.
TEST_F(Social, TheInvitedSoldiersNameIsMatchedWithLetterCaseIgnored)
{
    Room& room = host_room(1);
    invite(0, "GUEST0", t0);
    const Heard guest = heard(1);
    ASSERT_EQ(guest.invited.size(), 1u);
    EXPECT_EQ(guest.invited[0].inviter, "host");
    EXPECT_EQ(heard(0).notices,
              (std::vector<std::pair<int, std::string>>{{0, "You invited GUEST0 to the room."}}));
    answer(1, room.number, true, t0 + 1);
    EXPECT_EQ(peer(1).room, room.number);
    const std::pair<int, std::string> came{1, "guest0 came on your invitation."};
    const Heard host = heard(0);
    EXPECT_NE(std::find(host.notices.begin(), host.notices.end(), came), host.notices.end());
}

TEST_F(Social, RefusedInvitationsSendNothing)
{
    Room& room = host_room(2);
    const size_t guest = 1;
    tln::ChannelConfig& rooms_channel = const_cast<tln::ChannelConfig&>(*server.find_channel(11));
    // The first three cases get the same wording apart from the name, so a blocked inviter cannot
    // tell a block from an absent player. A null `text` means that just the start of the notice is
    // compared.
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* text;
    } cases[] = {
        {"unknown", [] {}, "nobody is not on this server: invite them through your friends list."},
        {"blocked", [&] { account(guest).blocks.push_back(account(0).id); },
         "guest0 is not on this server: invite them through your friends list."},
        {"not joined", [&] { peer(guest).state = 4; },
         "guest0 is not on this server: invite them through your friends list."},
        {"no invitations", [&] { peer(guest).invites_on = false; }, "guest0 is not taking invitations."},
        {"full", [&] { room.settings.max_players = 1; }, "The room is full."},
        {"under way", [&] { room.phase = 2; room.settings.join_in_progress = 0; },
         "The game is under way and takes nobody mid-game: invite them when it is over."},
        {"removed", [&] { room.removals[account(guest).id] = t0 + 100; },
         "guest0 was removed from this room and cannot come back yet."},
        {"in another room", [&] { peer(guest).room = 77; }, "guest0 is in a room already."},
        {"rank", [&] { rooms_channel.max_rank = 0; account(guest).xp = 1000000; },
         nullptr},
    };
    double at = t0;
    for (const auto& c : cases) {
        // A peer reaches its account through a pointer, so copying the peer does not copy the
        // account; the blocks and xp that cases change need a copy of their own.
        const Peer saved = peer(guest);
        const Account account_was = account(guest);
        c.arrange();
        // Two seconds apart keeps clear of the limit of one invitation a second, which would
        // otherwise answer in place of the refusal being tested. The "removed" case runs at t0 +
        // 14, well before its removal ends at t0 + 100.
        at += 2;
        // `what` is a char pointer; as a string its letters are compared, not its address.
        invite(0, std::string(c.what) == "unknown" ? "nobody" : "guest0", at);
        const Heard host = heard(0), g = heard(guest);
        ASSERT_EQ(host.notices.size(), 1u) << c.what;
        EXPECT_EQ(host.notices[0].first, 2) << c.what;
        if (c.text) {
            EXPECT_EQ(host.notices[0].second, c.text) << c.what;
        } else {
            EXPECT_TRUE(host.notices[0].second.starts_with("guest0 cannot enter this channel ("))
                << host.notices[0].second;
        }
        EXPECT_TRUE(g.invited.empty()) << c.what;
        // A refusal must leave no invitation behind that a later answer could use.
        EXPECT_TRUE(room.invitations.empty()) << c.what;
        // Put back what the case changed.
        peer(guest) = saved;
        account(guest) = account_was;
        // The room and the channel are not copied beforehand but reset field by field. A new case
        // that changes another of their fields needs a line here too, or its change leaks into the
        // cases after it.
        room.settings.max_players = 4;
        room.phase = 0;
        room.settings.join_in_progress = 1;
        room.removals.clear();
        rooms_channel.max_rank = 74;
    }
    // From no room; and the player himself, which does nothing.
    server.leave_room(peer(2), "");
    quiet();
    at += 2;
    invite(2, "guest0", at);
    EXPECT_EQ(heard(2).notices.front().second,
              "You invite soldiers from a room: make one, or join one, first.");
    // The host last invited at t0 + 18 and this is t0 + 22, so the one-second limit plays no part.
    invite(0, "host", at + 2);
    EXPECT_TRUE(heard(0).notices.empty());
}

TEST_F(Social, RoleHoldersAndTheOneSecondLimit)
{
    Room& room = host_room(1);
    account(1).blocks.push_back(account(0).id);
    account(0).server_role = 1; // a Moderator's invitation passes a block
    invite(0, "guest0", t0);
    EXPECT_EQ(heard(1).invited.size(), 1u);
    // Drops the reply to the first invitation, so that `front()` below is the reply to the second.
    heard(0);
    // With the stored invitation gone, the next attempt cannot be turned away as a repeat. What
    // answers it half a second later is the limit, which therefore binds a Moderator too.
    room.invitations.clear();
    invite(0, "guest0", t0 + 0.5);
    EXPECT_EQ(heard(0).notices.front().second, "One invitation a second.");
    EXPECT_TRUE(heard(1).invited.empty());
    EXPECT_TRUE(room.invitations.empty());
}

TEST_F(Social, RepeatedInvitationsAndTheirAnswers)
{
    Room& room = host_room(2);
    // guest1 goes into the room so that there is a second member who can invite guest0.
    server.enter_channel(peer(2), 11);
    ASSERT_TRUE(server.join_room(peer(2), room, false, nullptr));
    quiet();
    invite(0, "guest0", t0);
    EXPECT_EQ(heard(1).invited.size(), 1u);
    // Five seconds later by the same inviter: "a moment ago", nothing new.
    invite(0, "guest0", t0 + 5);
    // The reply to the first invitation is still unread, so the newer one is at the back.
    EXPECT_EQ(heard(0).notices.back(), (std::pair<int, std::string>{2, "You invited guest0 a moment ago."}));
    EXPECT_TRUE(heard(1).invited.empty());
    EXPECT_DOUBLE_EQ(room.invitations.at(account(1).id).valid_until, t0 + 60);
    // Fifteen seconds later: sent again, the 60 s renewed.
    invite(0, "guest0", t0 + 15);
    EXPECT_EQ(heard(1).invited.size(), 1u);
    EXPECT_DOUBLE_EQ(room.invitations.at(account(1).id).valid_until, t0 + 75);
    // Another member within ten seconds takes the invitation over.
    invite(2, "guest0", t0 + 17);
    EXPECT_EQ(heard(1).invited.at(0).inviter, "guest1");
    heard(0), heard(2);
    // The answer is reported to whoever invited last: guest1 hears of it and the host does not.
    answer(1, room.number, false, t0 + 20);
    EXPECT_TRUE(heard(0).notices.empty());
    EXPECT_EQ(heard(2).notices, (std::vector<std::pair<int, std::string>>{{0, "guest0 turned down your invitation."}}));
    EXPECT_TRUE(room.invitations.empty());

    // 61 s after it was made it has run out, and goes.
    invite(0, "guest0", t0 + 30);
    heard(0), heard(1);
    // Made at t0 + 30, the invitation held until t0 + 90, one second before this answer.
    answer(1, room.number, true, t0 + 91);
    EXPECT_EQ(heard(1).notices, (std::vector<std::pair<int, std::string>>{{2, "That invitation has run out."}}));
    EXPECT_TRUE(room.invitations.empty());
    EXPECT_EQ(peer(1).room, 0);
    // A room that is gone: told when accepting, silent when declining.
    answer(1, 99, true, t0 + 92);
    answer(1, 99, false, t0 + 93);
    EXPECT_EQ(heard(1).notices, (std::vector<std::pair<int, std::string>>{{2, "That room is gone."}}));
}

TEST_F(Social, PreferencesAndMalformedMessages)
{
    soldier("ann");
    // The rows run in order on one soldier, and a row that is ignored expects what the row before
    // it left. The 4-byte message would turn chat on if it were taken, and the 2-byte one would
    // turn it off. In the third row 7 counts as on, like any value but zero.
    const struct {
        eng::net::Bytes message;
        bool chat, invites;
    } cases[] = {
        {{uint8_t(Msg::ChatPrefs), 0, 0}, false, false},
        {{uint8_t(Msg::ChatPrefs), 1, 0, 0}, false, false}, // 4 bytes: ignored
        {{uint8_t(Msg::ChatPrefs), 7, 1}, true, true},
        {{uint8_t(Msg::ChatPrefs), 0}, true, true},
    };
    for (const auto& c : cases) {
        send(0, c.message, t0);
        EXPECT_EQ(peer(0).global_chat_on, c.chat);
        EXPECT_EQ(peer(0).invites_on, c.invites);
    }
    eng::net::Bytes long_name = tln::proto::encode_room_invite("abcdefghijklmnop");
    // The count is raised along with the added letter, so it still matches the bytes that follow;
    // what is wrong is the 17-letter name itself.
    long_name[1] = 17;
    long_name.push_back('q');
    send(0, long_name, t0);
    eng::net::Bytes trailing = tln::proto::encode_room_invite("ann");
    trailing.push_back(0);
    send(0, trailing, t0);
    // One byte longer than an answer, which is a two-byte room number and the accept flag.
    send(0, {uint8_t(Msg::RoomInviteAnswer), 1, 0, 1, 0}, t0);
    // Ann is in no room, so a well-formed invitation would have earned her a notice, and so would
    // accepting for a room that does not exist. Silence shows that all three messages were
    // dropped.
    EXPECT_TRUE(heard(0).notices.empty());
}

TEST_F(Social, GlobalChat)
{
    soldier("ann");
    soldier("ben");
    soldier("cat");
    soldier("dan");
    account(0).clan_name = "Wolves";
    peer(2).global_chat_on = false;
    account(3).blocks.push_back(account(0).id);
    // Only ann is put in channel 11; ben hears her without being placed there, as global chat is
    // not bound to a channel.
    server.enter_channel(peer(0), 11);
    quiet();
    test::LogLines log;
    auto say = [&](size_t i, const std::string& text, double at) {
        tln::proto::Chat chat;
        chat.scope = uint8_t(tln::proto::ChatScope::global);
        chat.text = text;
        send(i, tln::proto::encode_chat(chat), at);
    };
    say(0, "hello all", t0);
    const std::vector<tln::proto::ChatLine> own = heard(0).lines;
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].clan, "Wolves");
    EXPECT_EQ(own[0].sender, "ann");
    EXPECT_EQ(heard(1).lines.size(), 1u);
    EXPECT_TRUE(heard(2).lines.empty()); // global chat off
    EXPECT_TRUE(heard(3).lines.empty()); // has blocked ann
    EXPECT_TRUE(log.has_line(1, "Global: ann: hello all"));

    // 2.9 s after her last line, just short of the three seconds.
    say(0, "again", t0 + 2.9);
    EXPECT_EQ(heard(0).notices.front().second, "Global chat takes a line every three seconds.");
    EXPECT_TRUE(heard(1).lines.empty());

    // Off for him: refused although the others listen.
    say(2, "me too", t0);
    // This is cat's first line, so the spacing between lines cannot be the cause.
    EXPECT_EQ(heard(2).notices.front(),
              (std::pair<int, std::string>{0, "Global chat is off: turn it on beside the chat box, or in "
                                              "Options, to talk there."}));
    EXPECT_TRUE(heard(1).lines.empty());

    // 61 s left of a global mute read as two minutes.
    account(1).global_muted_until = uint64_t(Server::now() + 61);
    say(1, "let me", t0);
    EXPECT_EQ(heard(1).notices.front().second, "You are off global chat for another 2 minute(s).");
    EXPECT_TRUE(heard(0).lines.empty());

    // A staff sender reaches those who blocked him.
    account(0).server_role = 1;
    // Ten seconds on, the three-second spacing is long past. The role carries the line past dan's
    // block, but not to cat, whose global chat is off.
    say(0, "from staff", t0 + 10);
    EXPECT_EQ(heard(3).lines.size(), 1u);
    EXPECT_TRUE(heard(2).lines.empty());
}

TEST_F(Social, JoiningAFriendThroughTheTicket)
{
    Room& room = host_room(2);
    const uint64_t host_id = account(0).id;
    // `friend_id` is an account id, not a link or an index. Following it takes guest0 from channel
    // 10 to the host's channel and into his room.
    peer(1).ticket.friend_id = host_id;
    server.follow_ticket_intent(peer(1));
    EXPECT_EQ(peer(1).channel, 11);
    EXPECT_EQ(peer(1).room, room.number);

    // A friend in no room: his channel, and a word.
    server.leave_room(peer(0), "");
    quiet();
    peer(2).ticket.friend_id = host_id;
    server.follow_ticket_intent(peer(2));
    // The host left his room but not channel 11, so that is still where following him leads.
    EXPECT_EQ(peer(2).channel, 11);
    EXPECT_EQ(heard(2).notices.back(), (std::pair<int, std::string>{0, "host is not in a room now."}));

    // A friend gone, and none named: nothing but the word, or nothing.
    peer(2).ticket.friend_id = 999999;
    server.follow_ticket_intent(peer(2));
    EXPECT_EQ(heard(2).notices, (std::vector<std::pair<int, std::string>>{
                                    {0, "Your friend is no longer on this server."}}));
    peer(2).ticket.friend_id = 0;
    server.follow_ticket_intent(peer(2));
    EXPECT_TRUE(heard(2).notices.empty());

    // A room that refuses: the refusal named.
    Room& other = server.make_room(peer(1), room.settings);
    // guest0, who made this room, fills its only place.
    other.settings.max_players = 1;
    quiet();
    // guest1 is in channel 11 from the steps above; taking him out makes him follow his friend
    // from outside again.
    server.leave_channel(peer(2));
    peer(2).ticket.friend_id = account(1).id;
    server.follow_ticket_intent(peer(2));
    EXPECT_EQ(heard(2).notices.back(),
              (std::pair<int, std::string>{2, "Could not join guest0's room: That room is full."}));
    EXPECT_EQ(peer(2).room, 0);
}

} // namespace
} // namespace tlns
