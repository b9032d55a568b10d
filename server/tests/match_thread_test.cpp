#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "eng/log.h"
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/proto/match_world.h"
#include "game/proto/records.h"
#include "game/proto/round_score.h"
#include "game/service/tickets.h"
#include "server/server.h"
#include "server/tests/linked_options.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_player.h"
#include "tests/quas_standin/standin.h"

namespace tlns {
namespace {

using test::TempFolder;
using test::TestPlayer;
using tln::proto::Msg;

// The server on its own thread with the real clock, its central link to the
// stand-in; the scripted players join as a client would and only ever see
// the server through their sockets.
class MatchThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.start());
        options = test::linked_server_options(dir, standin, tln::KeyPair::generate());
        std::string error;
        ASSERT_TRUE(server.run(options, &error)) << error;
        port = server.host.socket.local_port; // set before the thread started
    }
    void TearDown() override
    {
        server.stop();
        tln::forget_ticket_keys();
    }
    // Pumps every player with the real clock until `done` or `seconds`.
    bool wait(const std::function<bool()>& done, double seconds = 5.0)
    {
        const double end = eng::now() + seconds;
        while (eng::now() < end) {
            for (TestPlayer* p : players)
                p->pump(eng::now());
            if (done()) return true;
            eng::sleep_for(0.002);
        }
        return false;
    }
    bool got(TestPlayer& p, Msg id, size_t from, double seconds = 5.0)
    {
        return wait([&] { return p.find(id, from) != nullptr; }, seconds);
    }
    // Hello, Join with a ticket, Ready: the soldier is in.
    bool join(TestPlayer& p, uint64_t account, const std::string& name)
    {
        players.push_back(&p);
        if (!p.connect(port, eng::now()) || !wait([&] { return p.connected; })) return false;
        p.send(tln::proto::encode_hello({}), eng::now());
        if (!got(p, Msg::ServerInfo, 0)) return false;
        const tlntest::StandinAccount soldier{account, name, 0, 0, 0, 1, 0};
        standin.add_account("token-" + name, soldier);
        const std::string ticket = standin.make_ticket(soldier, options.server_id);
        p.send(tln::proto::encode_join({ticket, ""}), eng::now());
        if (!got(p, Msg::ManifestPart, 0, 10.0)) {
            ADD_FAILURE() << "no manifest: " << p.refused() << " closed " << p.closed;
            return false;
        }
        p.send(tln::proto::encode_ready(""), eng::now());
        return got(p, Msg::ChannelList, 0);
    }
    void send(TestPlayer& p, const eng::net::Bytes& m) { p.send(m, eng::now()); }

    TempFolder dir;
    tlntest::QuasStandin standin;
    ServerOptions options;
    Server server;
    uint16_t port = 0;
    std::vector<TestPlayer*> players;
};

TEST_F(MatchThread, AMatchOnTheServerThreadBeginsTicksAndReopensItsRoom)
{
    TestPlayer ann, ben;
    ASSERT_TRUE(join(ann, 3001, "Ann"));
    ASSERT_TRUE(join(ben, 3002, "Ben"));
    for (TestPlayer* p : players)
        send(*p, tln::proto::encode_byte_request(Msg::JoinChannel, 11));
    ASSERT_TRUE(got(ben, Msg::ChannelJoined, 0));
    tln::proto::RoomSettings settings;
    settings.mode = 2; // Single Battle
    settings.map = "missile";
    settings.max_players = 8;
    settings.time_limit = 10;
    send(ann, tln::proto::encode_create_room(settings));
    ASSERT_TRUE(got(ben, Msg::RoomSummary, 0));
    tln::proto::JoinRoom into;
    into.room = 1;
    send(ben, tln::proto::encode_join_room(into));
    ASSERT_TRUE(got(ben, Msg::RoomState, 0));
    send(ben, tln::proto::encode_byte_request(Msg::SetReady, 1));
    ASSERT_TRUE(got(ann, Msg::Notice, 0)); // everyone is ready
    send(ann, tln::proto::encode_empty(Msg::StartMatch));
    for (TestPlayer* p : players)
        ASSERT_TRUE(got(*p, Msg::MatchLoad, 0));

    for (TestPlayer* p : players)
        send(*p, tln::proto::encode_empty(Msg::LoadDone));
    for (TestPlayer* p : players) {
        ASSERT_TRUE(got(*p, Msg::MatchBegin, 0));
        ASSERT_TRUE(got(*p, Msg::RoundStart, 0));
    }
    // Snapshots come on the server's own clock: every 0.05 s or the first
    // tick after, so somewhat fewer than 20 a second at 120 ticks.
    const size_t window = ben.received.size();
    wait([] { return false; }, 1.0);
    size_t snapshots = 0;
    for (size_t i = window; i < ben.received.size(); ++i)
        snapshots += ben.received[i][0] == uint8_t(Msg::Snapshot);
    RecordProperty("snapshots_per_second", int(snapshots));
    EXPECT_GE(snapshots, 14u);
    EXPECT_LE(snapshots, 21u);

    {
        tln::proto::RoundStart start;
        ASSERT_TRUE(tln::proto::decode_round_start(*ben.find(Msg::RoundStart), start));
        EXPECT_EQ(start.round, 1);
        EXPECT_NEAR(start.time_left, 600.0f, 0.01f);
    }

    // Both leave the match: it ends with nobody to see it, and a second later
    // the room waits again with its soldiers not ready and their profiles.
    const size_t left_at_ann = ann.received.size(), left_at_ben = ben.received.size();
    for (TestPlayer* p : players)
        send(*p, tln::proto::encode_empty(Msg::LeaveMatch));
    ASSERT_TRUE(got(ann, Msg::Profile, left_at_ann, 5.0));
    ASSERT_TRUE(got(ben, Msg::Profile, left_at_ben, 5.0));
    EXPECT_EQ(ann.find(Msg::MatchOver, left_at_ann), nullptr);
    tln::proto::RoomSummary summary;
    ASSERT_TRUE(got(ben, Msg::RoomSummary, left_at_ben));
    const eng::net::Bytes* last = nullptr;
    for (size_t i = left_at_ben; i < ben.received.size(); ++i)
        if (ben.received[i][0] == uint8_t(Msg::RoomSummary)) last = &ben.received[i];
    ASSERT_TRUE(tln::proto::decode_room_summary(*last, summary));
    EXPECT_EQ(summary.playing, 0);
    EXPECT_EQ(summary.players, 2);

    // Ann's link ends: the central service hears that she is gone.
    ann.client.disconnect("bye");
    eng::json::Value body;
    auto gone_report = [&] {
        for (const tlntest::StandinRequest& r : standin.requests())
            if (r.target == "/v1/server/presence" && r.body.find("gone") != std::string::npos)
                body = r.json();
        return body.kind != eng::json::Kind::null;
    };
    ASSERT_TRUE(wait(gone_report));
    EXPECT_EQ(body.dump(), R"({"players":[{"account":3001,"gone":true}]})");
}

} // namespace
} // namespace tlns
