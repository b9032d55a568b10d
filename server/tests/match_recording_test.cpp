/*
 * Plays one small match on a real server object and checks that the recording it leaves on disk
 * agrees with what the players were sent. Loopback clients connect, are written into the server's
 * peers and one room by hand, then trade messages with it through step(), which moves one made-up
 * clock for both sides. Each client's messages are kept, the closed recording is loaded, and the
 * two lists are compared by id, order and bytes. The server's notes on the match are checked last.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/net/client.h"
#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/rules/recording.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/server.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_options.h"

namespace tlns {
namespace {

using tln::proto::Msg;

// A started server whose soldiers are loopback clients seated in one room by
// hand; the test drives the server clock and each soldier's messages.
class MatchPlay : public ::testing::Test {
protected:
    // link is the server's peer id for this client, 0 until seat() finds it; received keeps the
    // messages in arrival order, which the order check relies on.
    struct Soldier {
        std::unique_ptr<eng::net::Client> client;
        uint32_t link = 0;
        std::vector<eng::net::Bytes> received;
    };

    void SetUp() override
    {
        ServerOptions o = test::test_server_options(dir);
        o.recordings_dir = dir / "recordings";
        std::string error;
        ASSERT_TRUE(server.start(o, &error)) << error;
    }
    void TearDown() override { server.shut_down(); }

    // Soldiers of these teams, seated in room 1 of the given mode and goal.
    void seat(const std::vector<uint8_t>& teams, uint8_t mode, uint8_t goal)
    {
        const uint16_t port = server.host.socket.local_port;
        for (size_t i = 0; i < teams.size(); ++i) {
            Soldier& s = soldiers.emplace_back();
            s.client = std::make_unique<eng::net::Client>();
            ASSERT_TRUE(s.client->connect({0x7F000001, port}, tln::proto::protocol_version, t));
        }
        // Connections complete while both sides are stepped. The cap of 2000 steps, 20 s of test
        // time, turns a failed connection into a test failure instead of an endless loop.
        for (int i = 0; i < 2000 && server.peers.size() < teams.size(); ++i)
            step();
        ASSERT_EQ(server.peers.size(), teams.size());
        auto room = std::make_unique<Room>();
        room->number = 1;
        room->channel = 11;
        room->settings.mode = mode;
        room->settings.goal = goal;
        room->settings.time_limit = 10;
        for (size_t i = 0; i < soldiers.size(); ++i) {
            Soldier& s = soldiers[i];
            // Peers need not be numbered in the order the clients were made. The clients share the
            // loopback address, so the local port is what pairs a soldier with his peer.
            for (auto& [id, peer] : server.peers)
                if (server.host.peer_address(id).port == s.client->socket.local_port) s.link = id;
            Peer& peer = server.peers[s.link];
            // The peer keeps a pointer to this account. In a deque, emplace_back leaves earlier
            // elements where they are; in a vector, growth would leave the earlier peers' pointers
            // dangling.
            Account& a = accounts.emplace_back();
            a.id = 3000 + i;
            a.code_name = "Soldier" + std::to_string(i);
            peer.state = 5;
            peer.account = &a;
            peer.channel = 11;
            peer.room = 1;
            room->seats.push_back({s.link, 0, 0, 1});
            room->place_in_team(room->seats.back(), teams[i]);
        }
        room->host = soldiers[0].link;
        // Taken before the move: the map then owns the Room, whose address does not change when
        // the unique_ptr is moved.
        this->room = room.get();
        server.rooms.emplace(1, std::move(room));
    }

    void step()
    {
        // The server ticks first, then the short real sleep gives its loopback datagrams time to
        // arrive before the clients poll. t grows by 10 ms a step however long the step really
        // took.
        server.tick(t);
        eng::sleep_for(0.0002);
        std::vector<eng::net::Event> events;
        for (Soldier& s : soldiers) {
            events.clear();
            s.client->poll(events, t);
            s.client->flush(t);
            for (eng::net::Event& e : events)
                if (e.kind == eng::net::Event::kMessage) s.received.push_back(std::move(e.bytes));
        }
        t += 0.01;
    }
    void send(size_t soldier, const eng::net::Bytes& message, bool reliable)
    {
        soldiers[soldier].client->send(message, reliable);
        soldiers[soldier].client->flush(t);
    }
    void input(size_t soldier, eng::Vec3 at)
    {
        tln::proto::Input in;
        in.position = at;
        in.state = tln::proto::soldier_on_ground;
        // Positions go unreliably: the test repeats them every third step, so a lost one is soon
        // replaced.
        send(soldier, tln::proto::encode_input(in), false);
    }

    static std::vector<uint8_t> read_file(const std::string& path)
    {
        return eng::fs::read_file(path).value_or(std::vector<uint8_t>{});
    }

    test::TempFolder dir;
    Server server;
    Room* room = nullptr;
    std::deque<Account> accounts;
    std::vector<Soldier> soldiers;
    double t = 500.0;
};

std::vector<eng::net::Bytes> only(const std::vector<eng::net::Bytes>& messages,
                                  const std::set<uint8_t>& ids)
{
    std::vector<eng::net::Bytes> out;
    // The first byte is the message id. The empty check must come first, since m[0] on an empty
    // message is out of bounds.
    for (const eng::net::Bytes& m : messages)
        if (!m.empty() && ids.count(m[0])) out.push_back(m);
    return out;
}

TEST_F(MatchPlay, TheRecordingHoldsEveryBroadcastShotAndSnapshotInOrderAndItsNotesEndFinished)
{
    // Single Battle to 5 kills, whose goal needs no mode rules: a shooter, his
    // target and a witness who only watches.
    seat({2, 2, 2}, 2, 5);
    server.start_room_match(*room, "arena");
    ASSERT_TRUE(room->match);
    // Kept aside because the match object is gone once the goal is reached, while the files and
    // notes go by its id.
    const uint32_t match_id = room->match->id;
    ASSERT_TRUE(room->match->recording.is_open());
    for (size_t i = 0; i < soldiers.size(); ++i)
        send(i, tln::proto::encode_empty(Msg::LoadDone), true);

    const tln::WeaponInfo* rifle = tln::weapon_by_code("m4a1");
    ASSERT_NE(rifle, nullptr);
    // The target stands 600 along x, in the line of fire; the witness is off to the side on z.
    const eng::Vec3 spots[3] = {{0, 0, 0}, {600, 0, 0}, {0, 0, 600}};
    uint32_t shot = 0;
    // Each step is 10 ms: positions go out every 30 ms and a shot every 200 ms. The loop ends when
    // the room drops its match, or after 60 s of test time and 300 shots.
    for (int i = 0; i < 6000 && room->match; ++i) {
        if (i % 3 == 0)
            for (size_t k = 0; k < soldiers.size(); ++k)
                input(k, spots[k]);
        if (i % 20 == 0) {
            tln::proto::Shoot shoot;
            shoot.step = int32_t(++shot);
            shoot.weapon = int16_t(rifle->id);
            shoot.origin = {0, 164, 0};
            shoot.direction = {1, 0, 0};
            shoot.end = {600, 150, 0};
            shoot.hits.push_back({int32_t(soldiers[1].link), 2, {600, 120, 0}, 0});
            send(0, tln::proto::encode_shoot(shoot), true);
        }
        step();
    }
    ASSERT_FALSE(room->match) << "the match did not reach its goal";
    // The recording is read back right below, so the pending disk work has to be done first.
    server.disk.finish();

    const std::vector<uint8_t> file =
        read_file(dir / ("recordings/" + std::to_string(match_id) + ".replay"));
    tln::RecordingHeader header;
    std::vector<tln::RecordingEntry> entries;
    bool complete = false;
    ASSERT_TRUE(tln::RecordingReader::load(file.data(), file.size(), header, entries, complete));
    EXPECT_TRUE(complete);
    EXPECT_EQ(header.match_id, match_id);
    tln::proto::MatchSetup setup;
    ASSERT_TRUE(tln::proto::read_match_setup(header.setup, setup));
    EXPECT_EQ(setup.you, 0u);
    EXPECT_EQ(setup.players.size(), 3u);

    ASSERT_FALSE(entries.empty());
    std::vector<eng::net::Bytes> recorded;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(entries[i].time, entries[i - 1].time) << "entry " << i;
        }
        recorded.push_back(entries[i].message);
    }
    // Each LoadDone sends Score while the match loads; play begins with
    // MatchBegin and ends with MatchOver, after which the file is closed.
    EXPECT_EQ(only(recorded, {uint8_t(Msg::MatchBegin)}).size(), 1u);
    EXPECT_EQ(recorded.back()[0], uint8_t(Msg::MatchOver));

    // Every broadcast the witness was sent reliably is in the recording, in
    // the same order and byte for byte; so is every shot he saw.
    const std::set<uint8_t> broadcasts = {
        uint8_t(Msg::MatchBegin), uint8_t(Msg::RoundStart), uint8_t(Msg::Spawn),
        uint8_t(Msg::Damage),     uint8_t(Msg::Kill),       uint8_t(Msg::Score),
        uint8_t(Msg::MatchOver),  uint8_t(Msg::Rearm),      uint8_t(Msg::RoundEnd)};
    // Soldier 2 is the witness. Comparing whole vectors catches a missing, extra, reordered or
    // altered message alike.
    const std::vector<eng::net::Bytes> seen = only(soldiers[2].received, broadcasts);
    EXPECT_EQ(only(recorded, broadcasts), seen);
    EXPECT_EQ(only(seen, {uint8_t(Msg::Kill)}).size(), 5u);
    const auto shots = only(recorded, {uint8_t(Msg::ShotFx)});
    EXPECT_GE(shots.size(), 5u);
    EXPECT_EQ(only(soldiers[2].received, {uint8_t(Msg::ShotFx)}), shots);
    EXPECT_TRUE(only(soldiers[0].received, {uint8_t(Msg::ShotFx)}).empty());

    // Snapshots from MatchBegin on, at the first 10 ms tick 0.05 s after the
    // last one (times are whole milliseconds), each with every soldier's real
    // row.
    std::vector<int32_t> snap_times;
    int32_t begun = -1;
    for (const tln::RecordingEntry& e : entries) {
        // begun stays -1 until MatchBegin is met, so a snapshot earlier in the file fails the
        // check below.
        if (e.message[0] == uint8_t(Msg::MatchBegin)) begun = e.time;
        if (e.message[0] != uint8_t(Msg::Snapshot)) continue;
        EXPECT_GE(begun, 0) << "a snapshot before MatchBegin";
        snap_times.push_back(e.time);
    }
    ASSERT_GT(snap_times.size(), 100u);
    // A gap of 50 ms can read as 49 after cutting to whole milliseconds, and rounding in the clock
    // sums can push a snapshot to the next tick, 60 ms, read as up to 61.
    for (size_t i = 1; i < snap_times.size(); ++i) {
        EXPECT_GE(snap_times[i] - snap_times[i - 1], 49);
        EXPECT_LE(snap_times[i] - snap_times[i - 1], 61);
    }
    const auto snaps = only(recorded, {uint8_t(Msg::Snapshot)});
    bool saw_hurt_target = false;
    for (const eng::net::Bytes& m : snaps) {
        tln::proto::Snapshot s;
        ASSERT_TRUE(tln::proto::decode_snapshot(m, s));
        ASSERT_EQ(s.soldiers.size(), 3u);
        // A value strictly between 0 and 100 shows that the row follows the target's health as he
        // is shot; one such snapshot is enough.
        const uint16_t h = s.soldiers[1].health;
        if (h > 0 && h < 100) saw_hurt_target = true;
    }
    EXPECT_TRUE(saw_hurt_target);

    const auto notes = server.recordings.find(match_id);
    ASSERT_NE(notes, server.recordings.end());
    EXPECT_FALSE(notes->second.playing);
    EXPECT_TRUE(notes->second.finished);
    // All three sit in team 2, so the team alone does not tell who won; the account names the
    // shooter.
    EXPECT_EQ(notes->second.winner, 2);
    EXPECT_EQ(notes->second.winner_account, accounts[0].id);
    const std::vector<uint8_t> info =
        read_file(dir / ("recordings/" + std::to_string(match_id) + ".info"));
    const std::string text(info.begin(), info.end());
    EXPECT_NE(text.find("finished = true"), std::string::npos) << text;
}

} // namespace
} // namespace tlns
