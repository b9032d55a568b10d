/*
 * Checks what a match tells its players and what it keeps in its recording, from the single fields
 * of a snapshot row up to messages read by real clients. The row tests call the flag, health and
 * masking functions directly. The recording tests use MatchRig, which has a clock set by hand, and
 * read back what the match recorded. The Delivery tests start a server and connect clients over
 * loopback, then look at what each inbox received. Their connections move only while the fixture
 * pumps them, so a test sends first and reads an inbox afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "eng/log.h"
#include "eng/net/client.h"
#include "game/proto/round_score.h"
#include "server/tests/test_options.h"
#include "server/match/broadcast.h"
#include "server/match/kills.h"
#include "server/tests/match_fixture.h"

namespace tlns {
namespace {

using namespace tln::proto;

// The alive bit comes from the server's own argument, and the hidden bit is stripped from the
// input whatever the client sent. The other input bits pass through unchanged.
TEST(MatchSnapshotRows, FlagsDropTheClientsAliveAndHiddenBitsAndShowTheServersAlive)
{
    struct Case {
        uint16_t input;
        bool alive;
        uint16_t shown;
    };
    // The 0xFFFF row shows exactly which bits are owned by the server: 0xFFFF less 0xFF7E is
    // 0x0081, the alive bit (1) and the hidden bit (0x80).
    const Case cases[] = {
        {0, true, soldier_alive},
        {0, false, 0},
        {soldier_alive, false, 0}, // a dead client cannot claim to live
        {soldier_hidden | soldier_crouched, true, soldier_crouched | soldier_alive},
        {0xFFFF, false, 0xFF7E},
        {soldier_on_ladder | soldier_scoped, true, soldier_on_ladder | soldier_scoped | 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(snapshot_flags(c.input, c.alive), c.shown) << std::hex << c.input;
}

// Health is clamped, not cut to 16 bits: a plain cast would turn -40 into 65496 and 70000 into
// 4464.
TEST(MatchSnapshotRows, HealthIsHeldToTheRow)
{
    EXPECT_EQ(snapshot_health(-40), 0);
    EXPECT_EQ(snapshot_health(0), 0);
    EXPECT_EQ(snapshot_health(87), 87);
    EXPECT_EQ(snapshot_health(70000), 65535);
}

// For a seen enemy the health is replaced by 100 or 0, so the real 37 does not get out, while
// place and weapon stay. For an unseen one the row is blanked down to the id, the hidden bit and
// whether he lives.
TEST(MatchSnapshotRows, AnEnemyShowsOnlyAliveOrDeadAndNothingMoreWhenUnseen)
{
    SoldierState real;
    real.id = 7;
    real.position = {100, 20, -300};
    real.velocity = {5, 0, 5};
    real.yaw = 45;
    real.pitch = -10;
    real.state = soldier_alive | soldier_crouched;
    real.health = 37;
    real.weapon = 12;

    struct Case {
        bool alive, seen;
        uint16_t health;
        bool hidden;
    };
    const Case cases[] = {
        {true, true, 100, false},
        {false, true, 0, false},
        {true, false, 100, true},
        {false, false, 0, true},
    };
    for (const Case& c : cases) {
        // The function changes the row in place, so each case starts from a fresh copy.
        SoldierState row = real;
        mask_enemy_row(row, c.alive, c.seen);
        EXPECT_EQ(row.id, 7);
        EXPECT_EQ(row.health, c.health);
        if (c.hidden) {
            // The state is rebuilt from nothing here: the crouched bit of the real soldier must
            // not survive, as it would tell something about a soldier out of sight.
            EXPECT_EQ(row.state, soldier_hidden | (c.alive ? soldier_alive : 0));
            EXPECT_EQ(row.position, eng::Vec3{});
            EXPECT_EQ(row.velocity, eng::Vec3{});
            EXPECT_EQ(row.yaw, 0);
            EXPECT_EQ(row.pitch, 0);
            EXPECT_EQ(row.weapon, -1);
        } else {
            // The state of a seen enemy passes untouched, even in the case with alive false, where
            // the alive bit set above stays. The argument steers the health, not the state.
            EXPECT_EQ(row.state, real.state);
            EXPECT_EQ(row.position, real.position);
            EXPECT_EQ(row.weapon, 12);
        }
    }
}

// [SECTION] Snapshots and Score in the recording

using test::MatchRig;
using test::weapon_id;

// Soldiers are added as 30, 10, 20, 25 so that the id order of the rows cannot come from the order
// of joining. 20 has not loaded and 25 has left, so two rows remain.
TEST(MatchSnapshots, TheRecordingGetsEveryPresentLoadedSoldierInIdOrder)
{
    MatchRig rig(1);
    MatchPlayer& c = rig.add(30, 1);
    MatchPlayer& a = rig.add(10, 0);
    MatchPlayer& loading = rig.add(20, 0);
    loading.loaded = 0;
    rig.add(25, 1).left = 1;
    a.position = {1, 2, 3};
    a.velocity = {4, 5, 6};
    a.yaw = 90;
    a.pitch = -5;
    // The client claims to be hidden and does not claim to live; the row must come out crouched
    // and alive.
    a.input_flags = soldier_crouched | soldier_hidden;
    a.health = 70000;
    a.held = 1;
    c.alive = 0;
    c.health = -5;
    c.held = 9; // past the last slot: the last slot's weapon
    c.loadout.weapons[5] = weapon_id("m67");
    rig.match->tick = 77;
    // Ten seconds remain at clock 120. The second snapshot is sent 21 s after its round's end, to
    // show that the time left stops at 0 and does not go negative.
    rig.match->round_ends_at = 130;
    rig.server.clock = 120;
    rig.match->send_snapshots(120);
    rig.match->round_ends_at = 100;
    rig.server.clock = 121;
    rig.match->send_snapshots(121);

    const auto entries = rig.recorded();
    ASSERT_EQ(entries.size(), 2u);
    // Entry times are milliseconds since the recording began at clock 100: (120 - 100) * 1000 =
    // 20000.
    EXPECT_EQ(entries[0].time, 20000);
    EXPECT_EQ(entries[1].time, 21000);
    Snapshot s;
    ASSERT_TRUE(decode_snapshot(entries[0].message, s));
    EXPECT_EQ(s.tick, 77u);
    EXPECT_FLOAT_EQ(s.time_left, 10);
    ASSERT_EQ(s.soldiers.size(), 2u);
    const SoldierState& ra = s.soldiers[0];
    EXPECT_EQ(ra.id, 10);
    EXPECT_EQ(ra.position, a.position);
    EXPECT_EQ(ra.velocity, a.velocity);
    // One step of such an angle is 360 / 65536, about 0.0055 degrees, so a tolerance of 0.01
    // covers the rounding.
    EXPECT_NEAR(ra.yaw, 90, 0.01); // angles travel as 16-bit turns
    EXPECT_NEAR(ra.pitch, -5, 0.01);
    EXPECT_EQ(ra.state, soldier_crouched | soldier_alive);
    EXPECT_EQ(ra.health, 65535);
    EXPECT_EQ(ra.weapon, int16_t(a.loadout.weapons[1]));
    const SoldierState& rc = s.soldiers[1];
    EXPECT_EQ(rc.id, 30);
    EXPECT_EQ(rc.state, 0);
    EXPECT_EQ(rc.health, 0);
    // The weapon was put in slot 5, the last one, and held is 9, so the index is clamped and does
    // not read past the loadout.
    EXPECT_EQ(rc.weapon, int16_t(weapon_id("m67")));
    ASSERT_TRUE(decode_snapshot(entries[1].message, s));
    EXPECT_EQ(s.time_left, 0); // the round's time ran out
}

// Player 8 joins before player 3 and the one with id 5 has left, so the test also covers the order
// by id and the skipping of leavers.
TEST(MatchScore, RowsOfPresentPlayersCarryTheirCountsAndTheTeamScores)
{
    MatchRig rig(1);
    MatchPlayer& b = rig.add(8, 1);
    MatchPlayer& a = rig.add(3, 0);
    rig.add(5, 0).left = 1;
    a.kills = 4;
    a.deaths = 2;
    a.assists = 3;
    a.score = 11;
    // The three mode counts travel in order as goal_a, goal_b and goal_c.
    a.mode_counts = {7, 8, 9};
    a.headshots = 1;
    b.deaths = 6;
    rig.match->red_score = 12;
    rig.match->blue_score = 40;
    rig.match->send_scores();
    const auto scores = rig.recorded(Msg::Score);
    ASSERT_EQ(scores.size(), 1u);
    Score s;
    ASSERT_TRUE(decode_score(scores[0], s));
    EXPECT_EQ(s.red_rounds, 12);
    EXPECT_EQ(s.blue_rounds, 40);
    ASSERT_EQ(s.rows.size(), 2u);
    ScoreRow want;
    want.id = 3;
    want.kills = 4;
    want.deaths = 2;
    want.reserved_a = 3; // the assists' column
    want.points = 11;
    want.goal_a = 7;
    want.goal_b = 8;
    want.goal_c = 9;
    want.head_kills = 1;
    // The whole row is compared, so a field not set in want must arrive with its default value.
    EXPECT_EQ(s.rows[0], want);
    EXPECT_EQ(s.rows[1].id, 8);
    EXPECT_EQ(s.rows[1].deaths, 6);
    // The rows asked for directly must equal those that were sent, so both views of the score
    // agree.
    EXPECT_EQ(rig.match->score_rows(), s.rows);
}

// Entries gather in memory and reach the file when a message is recorded more than 30 s after the
// last flush. The clocks sit on both sides of that limit.
TEST(MatchRecording, EntriesTakeTheServerClockAndAFlushComesAfterThirtySeconds)
{
    MatchRig rig(1);
    rig.add(1, 0);
    rig.server.disk.finish();
    const uint64_t header_bytes = rig.match->recording.bytes_written();
    const double clocks[] = {100.0004, 110.5, 130.0, 130.25, 140.0};
    std::vector<uint64_t> written;
    for (double c : clocks) {
        rig.server.clock = c;
        rig.match->send_scores();
        // The disk work is finished before each count, so a flush still under way cannot blur
        // which message caused it.
        rig.server.disk.finish();
        written.push_back(rig.match->recording.bytes_written());
    }
    // 130.0 is exactly 30 s after the last flush: not yet; 130.25 is past it.
    EXPECT_EQ(written[0], header_bytes);
    EXPECT_EQ(written[2], header_bytes);
    EXPECT_GT(written[3], header_bytes);
    // 140.0 is just 9.75 s after the flush at 130.25, so the count of bytes stays.
    EXPECT_EQ(written[4], written[3]);
    EXPECT_DOUBLE_EQ(rig.match->last_flush_at, 130.25);
    // The flush rewrote the notes, still in progress, with what was written.
    const auto notes = rig.server.recordings.find(rig.match->id);
    ASSERT_NE(notes, rig.server.recordings.end());
    EXPECT_TRUE(notes->second.playing);
    // The 30.25 s recorded so far are noted as 30 whole seconds.
    EXPECT_EQ(notes->second.seconds, 30u);
    EXPECT_EQ(notes->second.bytes, written[3]);
    std::vector<int32_t> times;
    for (const auto& e : rig.recorded())
        times.push_back(e.time);
    // 100.0004 is 0.4 ms after the start and becomes 0. The entry of 140.0 is listed too, though
    // no timed flush followed it.
    EXPECT_EQ(times, (std::vector<int32_t>{0, 10500, 30000, 30250, 40000}));
}

// [SECTION] Delivery over loopback

// A started server whose match players are real clients on loopback.
class Delivery : public ::testing::Test {
protected:
    // If the server does not start, the fatal check ends the set-up and the test body is skipped;
    // TearDown still runs.
    void SetUp() override
    {
        ServerOptions o = test::test_server_options(dir);
        std::string error;
        ASSERT_TRUE(server.start(o, &error)) << error;
        room.settings.mode = 1;
        match = std::make_unique<Match>(server, room, "arena");
        // The state is set by hand, so the tests skip loading and the start of a round.
        match->state = Match::State::playing;
    }
    void TearDown() override
    {
        // The match was built on the server and the room, so it goes before the server shuts down.
        match.reset();
        server.shut_down();
    }
    // A connected client and its match player.
    MatchPlayer& human(uint8_t team)
    {
        auto client = std::make_unique<eng::net::Client>();
        EXPECT_TRUE(client->connect({0x7F000001, server.host.socket.local_port},
                                    tln::proto::protocol_version, eng::now()));
        clients.push_back(std::move(client));
        uint32_t id = 0;
        // Waits for the handshake, at most 500 pumps of at least 2 ms each, so about a second. The
        // new link is the peer not yet in links, which works because clients connect one at a
        // time.
        for (int i = 0; i < 500 && id == 0; ++i) {
            pump_all();
            for (auto& [link, peer] : server.host.peers)
                if (!taken(link)) id = link;
        }
        EXPECT_NE(id, 0u);
        // Links and clients grow together, so the number of the human() call, from 0, is also the
        // index for inbox().
        links.push_back(id);
        // The match player is made directly under the link's id, without the server's way of
        // joining.
        MatchPlayer& p = match->players[id];
        p.id = id;
        p.team = team;
        p.loaded = 1;
        p.alive = 1;
        p.health = 100;
        return p;
    }
    bool taken(uint32_t link) const
    {
        for (uint32_t l : links)
            if (l == link) return true;
        return false;
    }
    // One round trip: the server's messages go out, get 2 ms to arrive, and are then taken by the
    // clients. Events of the server's own host are dropped, so nothing a client sends is acted on
    // here.
    void pump_all()
    {
        server.host.flush(eng::now());
        eng::sleep_for(0.002);
        std::vector<eng::net::Event> events;
        server.host.poll(events, eng::now());
        for (size_t i = 0; i < clients.size(); ++i) {
            // The vector is shared by all the polls, so it is emptied first; otherwise one
            // client's messages could land in another's inbox.
            events.clear();
            clients[i]->poll(events, eng::now());
            clients[i]->flush(eng::now());
            for (eng::net::Event& e : events)
                if (e.kind == eng::net::Event::kMessage) inboxes[i].push_back(std::move(e.bytes));
        }
    }
    // Pumps for at least 30 ms, then hands over the messages and empties the inbox. A second call
    // returns just what came since, so a test that needs several kinds keeps the result.
    std::vector<eng::net::Bytes> inbox(size_t i)
    {
        for (int round = 0; round < 15; ++round)
            pump_all();
        std::vector<eng::net::Bytes> out = std::move(inboxes[i]);
        // A moved-from vector has no promised content, so it is cleared before it is filled again.
        inboxes[i].clear();
        return out;
    }
    // The first byte of a message is its id; empty messages are skipped before that byte is read.
    static std::vector<eng::net::Bytes> of(const std::vector<eng::net::Bytes>& in, Msg id)
    {
        std::vector<eng::net::Bytes> out;
        for (const eng::net::Bytes& b : in)
            if (!b.empty() && b[0] == uint8_t(id)) out.push_back(b);
        return out;
    }

    // Members are destroyed from last to first, so the folder outlives the server that was started
    // in it.
    test::TempFolder dir;
    Server server;
    Room room;
    std::unique_ptr<Match> match;
    std::vector<std::unique_ptr<eng::net::Client>> clients;
    std::vector<uint32_t> links;
    std::map<size_t, std::vector<eng::net::Bytes>> inboxes;
};

TEST_F(Delivery, BroadcastsReachPresentHumansButTheOneLeftOutNeverLeaversOrBots)
{
    // This server keeps no recordings: the match sends all the same.
    ASSERT_FALSE(match->recording.is_open());
    MatchPlayer& a = human(0);
    human(1);
    human(1).left = 1;
    MatchPlayer& bot = human(0); // a bot given a real link, to see that nothing goes there
    bot.brain = std::make_shared<BotBrain>();
    // The last argument names the player left out, and 0 leaves out nobody. So a gets one of the
    // two round starts and the second human gets both.
    match->broadcast(encode_round_start({3, 60}), true, a.id);
    match->broadcast(encode_round_start({4, 60}), true, 0);
    match->send_snapshots(eng::now());
    match->send_scores();
    match->award(bot, feat_first_kill);
    const auto in_a = inbox(0), in_b = inbox(1), in_gone = inbox(2), in_bot = inbox(3);
    EXPECT_EQ(of(in_a, Msg::RoundStart).size(), 1u);
    EXPECT_EQ(of(in_b, Msg::RoundStart).size(), 2u);
    EXPECT_EQ(of(in_a, Msg::Snapshot).size(), 1u);
    EXPECT_EQ(of(in_b, Msg::Snapshot).size(), 1u);
    EXPECT_EQ(of(in_b, Msg::Score).size(), 1u);
    EXPECT_TRUE(in_gone.empty());
    EXPECT_TRUE(in_bot.empty());
    // The point is credited to the bot although its inbox stayed empty.
    EXPECT_EQ(bot.special_sp, 30); // earned, only not told
}

// The bot columns belong to humans: a human's kill of a bot and death by a bot are counted there,
// while the bot's own bot_kills and bot_deaths stay 0. Its ordinary kills still rise.
TEST_F(Delivery, KillsBetweenBotsAndHumansCountOnBothSides)
{
    MatchPlayer& human_player = human(0);
    MatchPlayer& bot = human(1);
    bot.brain = std::make_shared<BotBrain>();
    const uint16_t rifle = tln::weapon_by_code("m4a1")->id;
    match->kill(human_player, bot, rifle, 0, 10);
    EXPECT_EQ(human_player.bot_kills, 1);
    EXPECT_EQ(bot.bot_deaths, 0);
    // The bot just died, so it is brought back before it kills. Its movement must restart at the
    // spawn point, or it would walk on from where it fell.
    match->spawn(bot, 11);
    EXPECT_EQ(bot.motion.pos, bot.position);
    match->kill(bot, human_player, rifle, 0, 20);
    EXPECT_EQ(human_player.bot_deaths, 1);
    EXPECT_EQ(bot.bot_kills, 0);
    EXPECT_EQ(bot.kills, 1);
}

// The message names the player, the feat and the points, and reaches the earner's client; the
// other player gets no SpecialPoint at all.
TEST_F(Delivery, ASpecialPointGoesToTheEarnerAlone)
{
    MatchPlayer& a = human(0);
    human(1);
    match->award(a, feat_love_shot);
    const auto in_a = inbox(0), in_b = inbox(1);
    const auto points = of(in_a, Msg::SpecialPoint);
    ASSERT_EQ(points.size(), 1u);
    SpecialPoint sp;
    ASSERT_TRUE(decode_special_point(points[0], sp));
    EXPECT_EQ(sp.player, int32_t(a.id));
    EXPECT_EQ(sp.feat, feat_love_shot);
    EXPECT_EQ(sp.sp, 30);
    EXPECT_TRUE(of(in_b, Msg::SpecialPoint).empty());
}

TEST_F(Delivery, WithAServerMapEnemiesShowOnlyWhetherTheyLiveAndObserversSeeAll)
{
    // A server map, even an empty one, is what makes the match mask enemies in snapshots.
    match->map = std::make_shared<ServerMap>();
    MatchPlayer& red = human(0);
    MatchPlayer& mate = human(0);
    MatchPlayer& blue = human(1);
    MatchPlayer& watcher = human(3);
    mate.health = 37;
    blue.health = 64;
    blue.alive = 1;
    watcher.alive = 0;
    match->send_snapshots(eng::now());
    // Gives the health per soldier id as one viewer was told it. It empties that viewer's inbox,
    // so it can be called once per viewer after a send.
    auto health_of = [&](size_t viewer) {
        std::map<int32_t, uint16_t> out;
        const auto snaps = of(inbox(viewer), Msg::Snapshot);
        EXPECT_EQ(snaps.size(), 1u);
        Snapshot s;
        if (snaps.empty() || !decode_snapshot(snaps[0], s)) return out;
        for (const SoldierState& row : s.soldiers)
            out[row.id] = row.health;
        return out;
    };
    const auto seen_by_red = health_of(0);
    EXPECT_EQ(seen_by_red.at(int32_t(mate.id)), 37);
    EXPECT_EQ(seen_by_red.at(int32_t(blue.id)), 100);
    // The watcher's health is still 100 in the match; the row says 0 because he is not alive.
    EXPECT_EQ(seen_by_red.at(int32_t(watcher.id)), 0); // of no team: an enemy
    const auto seen_by_blue = health_of(2);
    EXPECT_EQ(seen_by_blue.at(int32_t(blue.id)), 64);
    EXPECT_EQ(seen_by_blue.at(int32_t(mate.id)), 100);
    const auto seen_by_watcher = health_of(3);
    EXPECT_EQ(seen_by_watcher.at(int32_t(mate.id)), 37);
    EXPECT_EQ(seen_by_watcher.at(int32_t(blue.id)), 64);
    (void)red;
}

} // namespace
} // namespace tlns
