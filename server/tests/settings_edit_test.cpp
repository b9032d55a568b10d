/*
 * Joins soldiers with chosen staff roles, sends their channel and game edits to a running server,
 * then checks the reply, the server's state, what other players are sent, the log and the saved
 * files. Soldiers are addressed by join order, counted from 0. Reading an inbox also empties it,
 * so tests drain the inboxes after joining and count only what an edit causes. A channel edit
 * carries the list revision the server has when the edit is built, so it goes stale as soon as
 * another channel edit is accepted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/text.h"
#include "game/proto/lobby.h"
#include "game/proto/server_settings.h"
#include "game/proto/staff.h"
#include "game/rules/modes.h"
#include "server/lobby/channels.h"
#include "server/server.h"
#include "server/tests/log_lines.h"
#include "server/tests/loopback_soldiers.h"

namespace tlns {
namespace {

using tln::proto::Msg;

// Joined soldiers who send the edits through the server's dispatcher, as
// their game does.
class SettingsEdit : public test::LoopbackSoldiers {
protected:
    // The roles are written straight onto the account after the join, so they hold from the
    // soldier's next message on.
    Peer& soldier(const std::string& name, uint8_t server_role = 0, uint8_t global_role = 0)
    {
        Peer& peer = server.peers[join(name)];
        peer.account->server_role = server_role;
        peer.account->global_role = global_role;
        return peer;
    }
    Peer& peer(size_t i) { return server.peers.at(links[i]); }
    void send(size_t i, const eng::net::Bytes& message)
    {
        server.on_message(links[i], message, eng::now());
    }
    // Fills in what a valid save needs, so that a test changes just the field it is about. Op 0
    // saves a channel, 1 deletes it and 2 moves it to the given order.
    tln::proto::ChannelEdit edit(uint8_t op, uint8_t id, const std::string& name, uint8_t order = 0)
    {
        tln::proto::ChannelEdit e;
        e.op = op;
        e.channel.id = id;
        e.channel.name = name;
        e.channel.kind = 5;
        e.channel.max_rank = 74;
        e.channel.capacity = 50;
        e.channel.order = order;
        // Read at the time of the call. An edit built before another one is accepted will be
        // refused as out of date.
        e.revision = server.channels_revision;
        return e;
    }
    // The one StaffResult soldier i was sent since the last look.
    tln::proto::StaffResult result(size_t i)
    {
        // This takes the soldier's whole inbox, so a ChannelList or Notice that came with the
        // result is gone afterwards.
        const auto got = of(inbox(i), Msg::StaffResult);
        tln::proto::StaffResult r;
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        // With no message the default result is returned and the test goes on.
        EXPECT_EQ(got.size(), 1u);
        if (!got.empty()) {
            EXPECT_TRUE(tln::proto::decode_staff_result(got[0], r));
        }
        return r;
    }
    // The ids come in list order, so comparing two of these also notices a reordering.
    std::vector<uint8_t> ids() const
    {
        std::vector<uint8_t> out;
        for (const tln::ChannelConfig& c : server.channels) out.push_back(c.id);
        return out;
    }
    std::vector<uint8_t> orders() const
    {
        std::vector<uint8_t> out;
        for (const tln::ChannelConfig& c : server.channels) out.push_back(c.order);
        return out;
    }
    test::LogLines log;
};

// Channels need server role 3 or more, games server role 2 or more. Global role 2 or more opens
// both, and global role 1 opens neither.
TEST_F(SettingsEdit, WhoMayEditChannelsAndGames)
{
    const struct {
        uint8_t server_role, global_role;
        bool channels, games;
    } cases[] = {
        {0, 0, false, false}, {1, 0, false, false}, {2, 0, false, true}, {3, 0, true, true},
        {4, 0, true, true},   {0, 1, false, false}, {0, 2, true, true},  {0, 3, true, true},
    };
    for (const auto& c : cases) {
        // Taken before the join, the number of links is the index the new soldier will get.
        const size_t i = links.size();
        soldier("s" + std::to_string(i), c.server_role, c.global_role);
        const uint32_t revision = server.channels_revision;
        // The first permitted round adds channel 40, and the later permitted rounds replace it.
        send(i, tln::proto::encode_channel_edit(edit(0, 40, "Room " + std::to_string(i))));
        tln::proto::StaffResult r = result(i);
        EXPECT_EQ(r.result, c.channels ? 1 : 0) << i;
        if (!c.channels) {
            EXPECT_EQ(r.text, "Only the Owner and Server Admins edit channels.");
            EXPECT_EQ(server.channels_revision, revision);
        }
        tln::GamesConfig g;
        // Each round switches off a different mode, so a match with the server can only come from
        // this round's edit. For i = 3 the mask is 0x8, and the remainder keeps the bit within the
        // twelve modes.
        g.modes_off = uint16_t(1u << (i % 12));
        send(i, tln::proto::encode_games_edit(g));
        r = result(i);
        EXPECT_EQ(r.result, c.games ? 1 : 0) << i;
        if (!c.games) {
            EXPECT_EQ(r.text, "Only the server's Game Masters choose what it plays.");
        }
        // Checks both directions at once: a permitted mask was taken over, a refused one was not.
        EXPECT_EQ(server.games.modes_off == g.modes_off, c.games) << i;
    }
}

TEST_F(SettingsEdit, SavedChannelsReachThePlayersAndTheFile)
{
    soldier("owner", 4);
    soldier("ann"); // a player, who gets the new list too
    // Joining sends messages of its own. Without this the counts of one below would include them.
    inbox(0), inbox(1);
    const uint32_t revision = server.channels_revision;

    tln::proto::ChannelEdit fresh = edit(0, 20, "Quick Fights", 0);
    fresh.channel.min_kd = 1.2f;
    fresh.channel.modes = 0x3;
    fresh.channel.maps = {"arena", "dock"};
    fresh.channel.hidden = 1;
    send(0, tln::proto::encode_channel_edit(fresh));
    const tln::proto::StaffResult r = result(0);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.text, "Channel Quick Fights saved.");
    EXPECT_EQ(server.channels_revision, revision + 1);
    // The server starts with 13 channels, and id 20 is not among them, so the save adds one.
    ASSERT_EQ(server.channels.size(), 14u);
    // Order 0 is kept for a new channel and sorts it before all the others.
    EXPECT_EQ(server.channels[0].id, 20);
    EXPECT_EQ(server.channels[0].order, 0);
    EXPECT_EQ(server.channels[0].capacity, 50);

    // Ann sent nothing, yet gets the list once, with the new revision.
    const auto lists = of(inbox(1), Msg::ChannelList);
    ASSERT_EQ(lists.size(), 1u);
    tln::proto::ChannelList list;
    ASSERT_TRUE(tln::proto::decode_channel_list(lists[0], list));
    EXPECT_EQ(list.revision, revision + 1);
    EXPECT_TRUE(log.has_line(1, "staff: owner (#1001) channel.save  (Quick Fights)"));

    // The file is what the server holds, byte for byte, and reads back the same.
    server.disk.finish();
    // The write goes through server.disk, so the file is read only after finish() has waited for
    // it.
    const std::optional<std::string> text = eng::fs::read_text(server.options.channels_file);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, channels_file_text(server.channels, server.channels_revision));
    // Spelled out by hand, because the comparison above uses the server's own writer and would not
    // notice a change of format. The mode mask 0x3 appears here as TB,TDM.
    EXPECT_NE(text->find("[channel]\r\nid = 20\r\nname = Quick Fights\r\nkind = Free Channel\r\n"
                         "min_rank = 0\r\nmax_rank = 74\r\nmin_kd = 1.20\r\ncapacity = 50\r\n"
                         "modes = TB,TDM\r\nmaps = arena,dock\r\nhidden = true\r\norder = 0\r\n"),
              std::string::npos)
        << *text;
    // K/D 0 writes no min_kd.
    const size_t first = text->find("[channel]\r\nid = 1\r\n");
    // Must stop the test here, since substr() throws when given npos as its start.
    ASSERT_NE(first, std::string::npos);
    // Cut from channel 1's heading to its own order line, so the min_kd of another channel cannot
    // be found in it. The capacity check below shows that the cut really holds the section's
    // fields.
    const std::string section = text->substr(first, text->find("order = ", first) - first);
    EXPECT_EQ(server.find_channel(1)->min_kd, 0.0f);
    EXPECT_EQ(section.find("min_kd"), std::string::npos) << section;
    EXPECT_NE(section.find("capacity = "), std::string::npos) << section;
    // A second server that is never started. It shares nothing with the first but the options, so
    // what it holds comes from the file.
    Server again;
    again.options = server.options;
    again.load_channels();
    EXPECT_EQ(again.channels_revision, server.channels_revision);
    ASSERT_EQ(again.channels.size(), server.channels.size());
    for (size_t i = 0; i < again.channels.size(); ++i) {
        // Compared index by index, so the order of the list has to survive the file too.
        const tln::ChannelConfig &a = again.channels[i], &b = server.channels[i];
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.min_rank, b.min_rank);
        EXPECT_EQ(a.max_rank, b.max_rank);
        EXPECT_FLOAT_EQ(a.min_kd, b.min_kd);
        EXPECT_EQ(a.capacity, b.capacity);
        EXPECT_EQ(a.modes, b.modes);
        EXPECT_EQ(a.maps, b.maps);
        EXPECT_EQ(a.hidden, b.hidden);
        EXPECT_EQ(a.order, b.order);
    }

    // Saved again with order 0, an existing channel keeps its place.
    tln::proto::ChannelEdit renamed = edit(0, 3, "Lounge", 0);
    send(0, tln::proto::encode_channel_edit(renamed));
    EXPECT_EQ(result(0).text, "Channel Lounge saved.");
    EXPECT_EQ(server.find_channel(3)->order, 3);
    EXPECT_EQ(server.find_channel(3)->capacity, 50);
}

// The rows cover a wrong revision in either direction, reserved words in a name, a number out of
// range, a blank name, crossed ranks and an unknown channel. Capitals, dots, dashes, underscores
// and spaces do not hide a reserved word. The gm is both the onlooker who must hear nothing and,
// at the end, the sender whose global role lifts the name rule.
TEST_F(SettingsEdit, RefusedEditsChangeNothing)
{
    soldier("owner", 4);
    soldier("gm", 0, 2);
    inbox(0), inbox(1);
    const struct {
        size_t who;
        // The edits are all built before the first is sent and share one revision. This works
        // because every row is refused; a row that succeeded would make the later ones stale.
        tln::proto::ChannelEdit edit;
        const char* text;
    } cases[] = {
        {0, [&] { auto e = edit(0, 5, "Late"); --e.revision; return e; }(),
         "The channels were changed by someone else meanwhile: look again and redo it."},
        {0, [&] { auto e = edit(0, 5, "Late"); ++e.revision; return e; }(),
         "The channels were changed by someone else meanwhile: look again and redo it."},
        {0, edit(0, 30, "Q.u_i l-lon Arena"), "A channel's name may not claim to be official (SL-3)."},
        {0, edit(0, 30, "the OFFICIAL one"), "A channel's name may not claim to be official (SL-3)."},
        {0, edit(0, 30, "Tes-sa.line"), "A channel's name may not claim to be official (SL-3)."},
        {0, edit(0, 65, "Too far"), "A channel's number is 1 to 64."},
        {0, edit(0, 30, "   "), "A channel needs a name."},
        {0, [&] { auto e = edit(0, 30, "Odd"); e.channel.min_rank = 9; e.channel.max_rank = 3; return e; }(),
         "The lowest rank allowed is above the highest."},
        {0, edit(1, 33, "gone"), "That channel is gone."},
        {0, edit(2, 33, "gone"), "That channel is gone."},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> before = ids();
        const uint32_t revision = server.channels_revision;
        send(c.who, tln::proto::encode_channel_edit(c.edit));
        const tln::proto::StaffResult r = result(c.who);
        EXPECT_EQ(r.result, 0) << c.text;
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(ids(), before) << c.text;
        EXPECT_EQ(server.channels_revision, revision) << c.text;
        // A refusal goes to the sender alone; the others get no new list.
        EXPECT_TRUE(of(inbox(1), Msg::ChannelList).empty()) << c.text;
    }
    // A global staff member may name a channel so.
    send(1, tln::proto::encode_channel_edit(edit(0, 30, "Q.u_i l-lon Arena")));
    // The owner was refused this very name, although server role 4 is the higher number. What
    // counts is the global role.
    EXPECT_EQ(result(1).result, 1);

    // An operation the message does not know is dropped unanswered.
    eng::net::Bytes odd = tln::proto::encode_channel_edit(edit(0, 30, "x"));
    // Byte 1 holds the operation. 3 is the first value after save, delete and move.
    odd[1] = 3;
    send(0, odd);
    // result() cannot be used here, as it expects exactly one reply.
    EXPECT_TRUE(of(inbox(0), Msg::StaffResult).empty());
}

TEST_F(SettingsEdit, FullServerAndLastChannel)
{
    soldier("owner", 4);
    inbox(0);
    // Ids 14 to 64 are 51 additions, which with the 13 channels at the start make 64. Each edit is
    // built inside the loop, so it carries the revision the save before it left.
    for (uint8_t id = 14; id <= 64; ++id)
        send(0, tln::proto::encode_channel_edit(edit(0, id, eng::format("C%u", unsigned(id)), 50)));
    // Drops the 51 replies, or result() below would find more than one.
    inbox(0);
    ASSERT_EQ(server.channels.size(), 64u);
    send(0, tln::proto::encode_channel_edit(edit(0, 3, "Still fine", 0)));
    EXPECT_EQ(result(0).result, 1); // replacing is no addition
    // Cut down directly instead of by 63 deletions. The id is read afterwards, because which
    // channel stands first depends on the sorting.
    server.channels.resize(1);
    const uint8_t last = server.channels[0].id;
    send(0, tln::proto::encode_channel_edit(edit(1, last, "")));
    EXPECT_EQ(result(0).text, "A server keeps at least one channel.");
    EXPECT_EQ(server.channels.size(), 1u);
}

// The moves build on each other. Order 0 is taken as 1 and 99 as 13, the ends of the list. After
// the first two moves it reads 5, 2, 3, 4, 6 to 13, 1; moving 7 to 3 gives 5, 2, 7, 3, 4, 6, 8 to
// 13, 1.
TEST_F(SettingsEdit, MovesRenumberTheOrders)
{
    soldier("owner", 3);
    inbox(0);
    const struct {
        uint8_t channel, order;
        size_t place; // 1-based
    } cases[] = {{5, 0, 1}, {1, 99, 13}, {7, 3, 3}, {13, 13, 13}};
    for (const auto& c : cases) {
        const uint32_t revision = server.channels_revision;
        send(0, tln::proto::encode_channel_edit(edit(2, c.channel, "", c.order)));
        const tln::proto::StaffResult r = result(0);
        EXPECT_EQ(r.result, 1);
        // The name is taken from the place the channel should have reached, so a move to the wrong
        // place fails here too.
        EXPECT_EQ(r.text, server.channels[c.place - 1].name + " is now number " +
                              std::to_string(c.place) + ".");
        EXPECT_EQ(server.channels[c.place - 1].id, c.channel);
        EXPECT_EQ(server.channels_revision, revision + 1);
        // After each move the orders run from 1 to 13 without gap or duplicate, whatever number
        // was asked for.
        std::vector<uint8_t> want;
        for (uint8_t i = 1; i <= 13; ++i) want.push_back(i);
        EXPECT_EQ(orders(), want);
    }
    // The log gives the place reached, 1, and not the 0 that was sent.
    EXPECT_TRUE(log.has(1, "channel.move  (" + server.find_channel(5)->name + " to 1)"));
}

// Ann is in a running match, Ben in a room that waits and Cat in the channel without a room. Only
// Ann may stay where she is.
TEST_F(SettingsEdit, DeletingAChannelSparesTheRunningMatch)
{
    soldier("owner", 4);
    soldier("ann");
    soldier("ben");
    soldier("cat");
    for (size_t i = 1; i <= 3; ++i) server.enter_channel(peer(i), 11);
    tln::proto::RoomSettings settings;
    settings.name = "Playing";
    settings.mode = 1;
    settings.map = "arena";
    // Kept by reference and used after another room is made and the channel is deleted, so the
    // test relies on this room staying at its address.
    Room& playing = server.make_room(peer(1), settings);
    server.start_room_match(playing, "arena");
    ASSERT_TRUE(playing.match);
    settings.name = "Waiting";
    // Only the number is kept, since this room is gone after the deletion and a reference to it
    // would dangle.
    const uint16_t waiting = server.make_room(peer(2), settings).number;
    for (size_t i = 0; i < 4; ++i) inbox(i);

    // Copied before the deletion, after which the channel can no longer be looked up.
    const std::string name = server.find_channel(11)->name;
    send(0, tln::proto::encode_channel_edit(edit(1, 11, "")));
    const tln::proto::StaffResult r = result(0);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.text, "Channel " + name + " deleted.");
    EXPECT_FALSE(server.find_channel(11));

    // The channel has left the list, but Ann's peer still carries its number while her room,
    // marked as closing, plays on.
    EXPECT_EQ(peer(1).channel, 11);
    EXPECT_EQ(peer(1).room, playing.number);
    EXPECT_TRUE(server.find_room(playing.number));
    EXPECT_TRUE(playing.closing);
    EXPECT_FALSE(server.find_room(waiting));
    const std::string closed = "The channel " + name + " was closed by the server's staff.";
    for (size_t i : {2u, 3u}) {
        // 0 stands for no channel, and below for no room.
        EXPECT_EQ(peer(i).channel, 0) << i;
        EXPECT_EQ(peer(i).room, 0) << i;
        // Read once and kept, because a second look would find the inbox empty and both the
        // notices and the list are needed.
        const auto got = inbox(i);
        bool told = false;
        for (const eng::net::Bytes& b : of(got, Msg::Notice)) {
            tln::proto::Notice n;
            told |= tln::proto::decode_notice(b, n) && n.kind == 2 && n.text == closed;
        }
        EXPECT_TRUE(told) << i;
        EXPECT_EQ(of(got, Msg::ChannelList).size(), 1u) << i;
    }
    // Ann may get other notices, but not the one that says she was put out.
    const auto left = of(inbox(1), Msg::Notice);
    for (const eng::net::Bytes& b : left) {
        tln::proto::Notice n;
        ASSERT_TRUE(tln::proto::decode_notice(b, n));
        EXPECT_NE(n.text, closed);
    }
}

// Three edits in turn: one refused, one that changes nothing and one that is saved. The second
// must leave neither a file nor a message, so that the third accounts for both.
TEST_F(SettingsEdit, GamesEdits)
{
    soldier("gm", 2);
    soldier("ann");
    inbox(0), inbox(1);
    const std::string path = server.games_path();
    // Removed so that a file found later must come from an edit. It is no error if there was none.
    std::filesystem::remove(path);

    tln::GamesConfig all;
    // All twelve mode bits, which would leave nothing to play.
    all.modes_off = 0x0FFF;
    send(0, tln::proto::encode_games_edit(all));
    EXPECT_EQ(result(0).text, "Leave at least one game type on.");
    EXPECT_EQ(server.games, tln::GamesConfig{});

    // An empty configuration equals what the server holds. It is answered as a success, but not
    // written or sent.
    send(0, tln::proto::encode_games_edit({}));
    tln::proto::StaffResult r = result(0);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.text, "Nothing changed.");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(of(inbox(1), Msg::GamesState).empty());

    tln::GamesConfig some;
    // Bits 0 and 2, which the file writes as TB,SB and the log by the names of modes 0 and 2.
    some.modes_off = 0x5;
    // Names are trimmed and put in lower case before duplicates are dropped. "  Dock " and "dock"
    // become one, and the rest keep the order given, not the alphabet's.
    some.maps_off = {"  Dock ", "dock", "Arena"};
    send(0, tln::proto::encode_games_edit(some));
    r = result(0);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.text, "What this server plays is saved.");
    EXPECT_EQ(server.games.maps_off, (std::vector<std::string>{"dock", "arena"}));
    const std::optional<std::string> text = eng::fs::read_text(path);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, games_file_text(server.games));
    EXPECT_NE(text->find("modes_off = TB,SB\r\nmaps_off = dock,arena\r\n"), std::string::npos);
    EXPECT_EQ(of(inbox(1), Msg::GamesState).size(), 1u);
    // Two maps, counted after the duplicate was dropped.
    EXPECT_TRUE(log.has(1, "games.save  (off: " + std::string(tln::mode_info(0).name) + ", " +
                               tln::mode_info(2).name + "; 2 map(s))"));
}

} // namespace
} // namespace tlns
