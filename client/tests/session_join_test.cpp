// Whole joins with packs over real sockets: this program's game server
// started on a packs folder, the stand-in central service signing the
// tickets, and client sessions that download into caches in a scratch
// folder, mount and are welcomed. Five at once: four served, the fifth told
// its place; then a second join finds everything cached.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "client/session/session.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/pack_file.h"
#include "game/proto/join.h"
#include "game/service/tickets.h"
#include "game/tests/pack_fixture.h"
#include "server/server.h"
#include "tests/quas_standin/standin.h"

using namespace tln;

namespace {

// A picture pack: a valid header and enough bytes for several chunks.
std::vector<uint8_t> picture_pack(const std::string& id, size_t size)
{
    std::string picture = pack::test::dds_header(64, 64);
    picture.resize(size, '\x5a');
    return pack::test::make_pack(id, {{pack::Library::menu, "x/" + id + "/art.dds", picture}});
}

struct Player {
    Session session;
    std::vector<uint64_t> missing_at_mount;
    uint16_t most_queue_place = 0;
};

struct RealJoin : ::testing::Test {
    engtest::TempFolder scratch{"session-join"};
    tlntest::QuasStandin standin;
    tlns::ServerOptions options;
    tlns::Server server;
    double t = 1000.0;

    void SetUp() override
    {
        ASSERT_TRUE(standin.start());
        const KeyPair key = KeyPair::generate();
        options.identity_required = true;
        options.base_url = standin.base();
        options.server_id = standin.register_server(key);
        options.key = key;
        options.loopback_only = true;
        options.port = 0;
        options.accounts_dir = scratch.path + "/accounts";
        options.staff_file = scratch.path + "/staff.cfg";
        options.channels_file = scratch.path + "/channels.cfg";
        options.recordings_dir.clear();
        options.packs_dir = scratch.path + "/packs";
        std::filesystem::create_directories(options.packs_dir);
        for (const char* id : {"art_one", "art_two"}) {
            const std::vector<uint8_t> image = picture_pack(id, 600000);
            ASSERT_TRUE(eng::fs::write_file_atomic(options.packs_dir + "/" + id + ".tlnpack",
                                                   image.data(), image.size()));
        }
        std::string error;
        ASSERT_TRUE(server.start(options, &error)) << error;
        ASSERT_FALSE(server.packs.digest.empty());
    }
    void TearDown() override
    {
        server.shut_down();
        forget_ticket_keys();
    }

    std::unique_ptr<Player> player(uint64_t account, const std::string& cache)
    {
        auto p = std::make_unique<Player>();
        Player* raw = p.get();
        p->session.cache_folder = cache;
        p->session.mount_packs = [raw](const std::vector<std::string>& files,
                                       const eng::json::Value&, const std::string&, std::string*) {
            if (!files.empty())
                raw->missing_at_mount.push_back(raw->session.download->missing_bytes);
            return true;
        };
        // As after the server's identity was checked: Hello goes first, the
        // ticket reply then sends Join.
        proto::ServerInfo info;
        info.id = options.server_id;
        info.manifest = server.packs.digest;
        p->session.server_info = info;
        const eng::net::Address address{0x7F000001u, server.host.socket.local_port};
        EXPECT_TRUE(p->session.link.connect(address, proto::protocol_version, t));
        p->session.link.send(proto::encode_hello({}), true);
        p->session.state = Session::connecting;
        p->session.join_phase = Session::phase_ticket;
        const tlntest::StandinAccount soldier{
            account, "Player" + std::to_string(account), 0, 0, 0, 1, 0};
        standin.add_account("token-" + std::to_string(account), soldier);
        QuReply reply;
        reply.status = 200;
        reply.json = eng::json::Value(eng::json::Kind::object);
        reply.json["ticket"] = standin.make_ticket(soldier, options.server_id);
        p->session.on_ticket_reply(reply, options.server_id);
        return p;
    }

    // Steps the server and every player until all are welcomed or failed.
    bool run(std::vector<std::unique_ptr<Player>>& players, double seconds)
    {
        const double end = eng::now() + seconds;
        while (eng::now() < end) {
            server.tick(t);
            eng::sleep_for(0.0002);
            bool done = true;
            for (auto& p : players) {
                p->session.update(t);
                p->session.flush(t);
                if (p->session.download)
                    p->most_queue_place =
                        std::max(p->most_queue_place, p->session.download->queue_place);
                done = done && (p->session.welcomed || p->session.state == Session::failed);
            }
            t += 0.01;
            if (done) return true;
        }
        return false;
    }
};

TEST_F(RealJoin, FiveDownloadAtOnceThenASecondJoinFindsAllCached)
{
    std::vector<std::unique_ptr<Player>> players;
    for (uint64_t i = 0; i < 5; ++i)
        players.push_back(player(2001 + i, scratch.path + "/cache" + std::to_string(i)));
    ASSERT_TRUE(run(players, 60.0));
    int queued = 0;
    for (auto& p : players) {
        ASSERT_TRUE(p->session.welcomed) << p->session.failure_text;
        EXPECT_EQ(p->session.state, Session::joined);
        ASSERT_EQ(p->missing_at_mount.size(), 1u);
        EXPECT_GT(p->missing_at_mount[0], 1200000u);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(p->session.cache_folder),
                                std::filesystem::directory_iterator()),
                  2);
        if (p->most_queue_place == 1) ++queued;
        EXPECT_LE(p->most_queue_place, 1u);
    }
    // Four are served at once; the last to ask waits at place 1.
    EXPECT_GE(queued, 1);

    std::vector<std::unique_ptr<Player>> again;
    again.push_back(player(2001, scratch.path + "/cache0"));
    players.clear();
    ASSERT_TRUE(run(again, 30.0));
    ASSERT_TRUE(again[0]->session.welcomed) << again[0]->session.failure_text;
    ASSERT_EQ(again[0]->missing_at_mount.size(), 1u);
    EXPECT_EQ(again[0]->missing_at_mount[0], 0u);
}

TEST_F(RealJoin, EachServerFaultFailsTheJoinWithItsText)
{
    struct Case {
        uint32_t fault;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0x02, "The server sent a manifest that cannot be read."},
        {0x04, "The server's manifest is not the one it announced."},
        {0x08, "The pack \"art_one\" did not arrive as the server's manifest describes it."},
        {0x10, "The server stopped sending its packs."},
        {0x20, "This server's packs are over the 50 MB limit: it cannot be joined."},
    };
    uint64_t account = 3001;
    for (const Case& c : cases) {
        server.shut_down();
        options.pack_faults = c.fault;
        std::string error;
        ASSERT_TRUE(server.start(options, &error)) << error;
        std::vector<std::unique_ptr<Player>> players;
        players.push_back(player(account++, scratch.path + "/fault" + std::to_string(c.fault)));
        players[0]->session.pack_stall_seconds = 1.0;
        ASSERT_TRUE(run(players, 30.0)) << c.fault;
        EXPECT_EQ(players[0]->session.failure_text, c.text) << c.fault;
    }
}

} // namespace
