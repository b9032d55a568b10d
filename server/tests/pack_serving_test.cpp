// Serving packs to joining players: the manifest in parts, requests and
// their refusals, cancels, the paced sending pass with its shared upload
// budget, the queue, and players who leave or misbehave. Scripted players
// over real sockets, except where the sending pass is driven by hand to
// read its budget exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "game/pack/registry.h"
#include "game/proto/content.h"
#include "game/proto/join.h"
#include "game/tests/pack_fixture.h"
#include "server/server.h"
#include "server/tests/linked_options.h"
#include "server/tests/pack_client.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_player.h"
#include "tests/quas_standin/standin.h"

namespace tlns {
namespace {

namespace stdfs = std::filesystem;
using test::PackClient;
using test::ServerRig;
using test::TempFolder;
using test::TestPlayer;
using test::WantedPack;
using tln::proto::Msg;

constexpr uint32_t part = 24576;

// Bytes that differ from chunk to chunk, so a misplaced chunk shows.
std::vector<uint8_t> pack_image(const std::string& id, size_t payload)
{
    std::string sound(payload, '\0');
    for (size_t i = 0; i < payload; ++i) sound[i] = char(uint8_t(i * 131 + i / 977));
    return tln::pack::test::make_pack(
        id, {{tln::pack::Library::sound, "x/" + id + "/snd/" + id + ".wav", sound}},
        R"({"weapons": [{"name": "blade", "class": 6, "price": 5, "model": "base:m9",
                         "like": "m9"}]})");
}

class PackServing : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("TMPDIR")) old_tmpdir = old;
        stdfs::create_directories(dir / "tmp");
        setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        stdfs::create_directories(packs_dir);
        ASSERT_TRUE(standin.start());
        key = tln::KeyPair::generate();
        options = test::linked_server_options(dir, standin, key);
        options.packs_dir = packs_dir;
    }
    void TearDown() override
    {
        server.shut_down();
        tln::forget_ticket_keys();
        if (old_tmpdir)
            setenv("TMPDIR", old_tmpdir->c_str(), 1);
        else
            unsetenv("TMPDIR");
        tln::pack::clear_registry();
    }
    std::vector<uint8_t> add_pack(const std::string& file, const std::string& id, size_t payload)
    {
        std::vector<uint8_t> image = pack_image(id, payload);
        std::ofstream(packs_dir + "/" + file, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        return image;
    }
    void start()
    {
        std::string error;
        ASSERT_TRUE(server.start(options, &error)) << error;
    }
    // Hello and Join as a soldier of its own; true once the whole manifest
    // came, with the peer admitted.
    bool join(TestPlayer& p, PackClient& c)
    {
        const uint64_t aid = 2000 + next_account++;
        const tlntest::StandinAccount a{aid, "Soldier" + std::to_string(aid), 0, 0, 0, 1, 0};
        standin.add_account("token" + std::to_string(aid), a);
        if (!rig.hello(p)) return false;
        p.send(tln::proto::encode_join({standin.make_ticket(a, options.server_id), ""}), rig.t);
        return rig.run_until([&] { return c.manifest_done || p.closed; }, 10.0) && !p.closed &&
               rig.peer_of(p) && rig.peer_of(p)->state == 4;
    }
    // Joins `n` more players whose pack clients count the bytes they are
    // sent without keeping them; false at the first that does not join.
    bool join_counting(size_t n, std::vector<std::unique_ptr<TestPlayer>>& players,
                       std::vector<std::unique_ptr<PackClient>>& clients)
    {
        for (size_t i = 0; i < n; ++i) {
            players.push_back(std::make_unique<TestPlayer>());
            clients.push_back(std::make_unique<PackClient>(*players.back()));
            clients.back()->keep_bytes = false;
            if (!join(*players.back(), *clients.back())) return false;
        }
        return true;
    }
    // Each client asks for the first pack a step after the one before: the
    // order of the queue.
    void fetch_in_turn(std::vector<std::unique_ptr<PackClient>>& clients)
    {
        for (auto& c : clients) {
            c->fetch({wanted(0)}, rig.t);
            rig.step();
        }
    }
    WantedPack wanted(size_t entry) const
    {
        return {server.packs.entries[entry].sha256, server.packs.entries[entry].size};
    }
    // Steps the rig this long on its own clock.
    void steps_for(double seconds)
    {
        const double end = rig.t + seconds;
        while (rig.t < end) rig.step();
    }

    TempFolder dir;
    const std::string packs_dir = dir / "packs";
    std::optional<std::string> old_tmpdir;
    tlntest::QuasStandin standin;
    tln::KeyPair key;
    ServerOptions options;
    Server server;
    ServerRig rig{server};
    uint64_t next_account = 0;
};

TEST_F(PackServing, AServerOnADataFolderAnnouncesItsPacksAndAPlayerFetchesThemToJoin)
{
    ASSERT_TRUE(cvtest::write_corvane_fixture(dir / "base"));
    options.data_dir = dir / "base";
    const std::vector<uint8_t> a = add_pack("a.tlnpack", "alpha", 3 * part + 100);
    const std::vector<uint8_t> b = add_pack("b.tlnpack", "bravo", 2 * part - 300);
    start();
    // Laid out under TMPDIR for the server's own maps, and installed.
    ASSERT_FALSE(server.packs.folder.empty());
    EXPECT_EQ(stdfs::path(server.packs.folder).parent_path(), stdfs::path(dir / "tmp"));
    EXPECT_TRUE(stdfs::exists(server.packs.folder + "/sound/x002.cvf"));
    EXPECT_EQ(server.maps.data.patch_folder(), server.packs.folder);
    EXPECT_EQ(tln::pack::registry().digest, server.packs.digest);
    ASSERT_NE(tln::pack::registry_weapon_by_name("x:bravo:blade"), nullptr);

    TestPlayer p;
    PackClient c(p);
    ASSERT_TRUE(join(p, c)) << p.refused();
    tln::proto::ServerInfo info;
    ASSERT_TRUE(tln::proto::decode_server_info(*p.find(Msg::ServerInfo), info));
    EXPECT_EQ(info.manifest, server.packs.digest);
    EXPECT_EQ(info.pack_bytes, a.size() + b.size());
    EXPECT_EQ(c.manifest, server.packs.manifest);
    EXPECT_EQ(tln::sha256_hex(c.manifest.data(), c.manifest.size()), info.manifest);

    const std::vector<WantedPack> listed = c.manifest_packs();
    ASSERT_EQ(listed.size(), 2u);
    c.fetch(listed, rig.t);
    ASSERT_TRUE(rig.run_until([&] { return c.done() || p.closed; }, 20.0));
    EXPECT_EQ(c.finished, (std::vector<std::vector<uint8_t>>{a, b}));
    EXPECT_EQ(c.digest_ok, (std::vector<bool>{true, true}));
    EXPECT_EQ(c.unfit, 0u);
    EXPECT_TRUE(c.errors.empty());
    for (const test::ChunkHead& h : c.heads) {
        EXPECT_LE(h.length, part);
        EXPECT_EQ(h.queue_place, 0);
    }
    EXPECT_EQ(c.heads.size(), 4u + 2u);
    EXPECT_FALSE(rig.peer_of(p)->pack_download);

    const size_t from = p.received.size();
    p.send(tln::proto::encode_ready(info.manifest), rig.t);
    ASSERT_TRUE(rig.await(p, Msg::Welcome, from));
    EXPECT_EQ(rig.peer_of(p)->state, 5);

    const std::string folder = server.packs.folder;
    server.shut_down();
    EXPECT_FALSE(stdfs::exists(folder));
    EXPECT_TRUE(tln::pack::registry_empty());
    EXPECT_EQ(server.maps.data.patch_folder(), "");
}

TEST_F(PackServing, ManifestGoesInPartsOfAtMost49152Bytes)
{
    add_pack("a.tlnpack", "alpha", 10);
    start();
    const PackEntry offered = server.packs.entries[0];
    struct Case {
        const char* what;
        size_t length; // of the manifest text; offered packs unless `none`
        bool none;
        uint32_t faults;
        std::vector<size_t> sizes; // of the parts, in order
    } cases[] = {
        {"no packs: one empty part", 500, true, 0, {0}},
        {"one full part", 49152, false, 0, {49152}},
        {"one byte more", 49153, false, 0, {49152, 1}},
        {"four parts", 3 * 49152 + 5, false, 0, {49152, 49152, 49152, 5}},
        {"a count of 65", 49153, false, fault_manifest_65_parts, {49152, 1}},
        {"a flipped bit", 49153, false, fault_manifest_flip_bit, {49152, 1}},
        {"no bit to flip without packs", 10, true, fault_manifest_flip_bit, {0}},
    };
    TestPlayer p;
    PackClient c(p);
    ASSERT_TRUE(rig.hello(p));
    Peer* peer = rig.peer_of(p);
    ASSERT_NE(peer, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string text(k.length, '\0');
        for (size_t i = 0; i < k.length; ++i) text[i] = char('a' + i % 26);
        server.packs.manifest = text;
        server.packs.entries.clear();
        if (!k.none) server.packs.entries.push_back(offered);
        server.options.pack_faults = k.faults;
        c.parts.clear();
        server.send_manifest(*peer);
        ASSERT_TRUE(rig.run_until([&] { return c.parts.size() == k.sizes.size(); }));
        steps_for(0.05);
        ASSERT_EQ(c.parts.size(), k.sizes.size());
        size_t at = 0;
        for (size_t i = 0; i < k.sizes.size(); ++i) {
            const tln::proto::ManifestPart& got = c.parts[i];
            EXPECT_EQ(got.index, i);
            EXPECT_EQ(got.count, k.faults & fault_manifest_65_parts ? 65 : k.sizes.size());
            std::string expected = k.none ? std::string() : text.substr(at, k.sizes[i]);
            if ((k.faults & fault_manifest_flip_bit) && !expected.empty())
                expected[expected.size() / 2] ^= 0x20;
            EXPECT_EQ(std::string(got.data.begin(), got.data.end()), expected);
            at += k.sizes[i];
        }
    }
}

// Every request of an admitted player, and what comes back of it.
TEST_F(PackServing, RequestsAreRefusedWithTheirTextsOrServedFromTheirOffset)
{
    const std::vector<uint8_t> image = add_pack("a.tlnpack", "alpha", part + 500);
    start();
    const std::string digest = server.packs.entries[0].sha256;
    const uint32_t size = server.packs.entries[0].size;
    std::string upper = digest;
    for (char& ch : upper) ch = char(std::toupper(uint8_t(ch)));
    const std::string no_pack = "This server has no such pack.";
    const std::string past = "That offset is past the pack's end.";
    struct Case {
        const char* what;
        std::string pack;
        uint32_t offset;
        std::string error; // the refusal, or empty when the request is served
    } cases[] = {
        {"another digest", std::string(64, 'a'), 0, no_pack},
        {"the digest in upper case", upper, 0, no_pack},
        {"no name", "", 0, no_pack},
        {"one byte past the end", digest, size + 1, past},
        {"the highest offset", digest, 0xFFFFFFFF, past},
        {"at the end: nothing to send", digest, size, ""},
        {"ten bytes before the end", digest, size - 10, ""},
        {"from the start", digest, 0, ""},
        {"from the middle", digest, 1000, ""},
    };
    TestPlayer p;
    PackClient c(p);
    ASSERT_TRUE(join(p, c));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c.heads.clear();
        c.request(k.pack, k.offset, rig.t);
        steps_for(0.3);
        EXPECT_FALSE(rig.peer_of(p)->pack_download);
        if (!k.error.empty()) {
            ASSERT_EQ(c.heads.size(), 1u);
            const test::ChunkHead& h = c.heads[0];
            EXPECT_EQ(h.pack, k.pack);
            EXPECT_EQ(h.error, k.error);
            EXPECT_EQ(h.size, 0u);
            EXPECT_EQ(h.offset, 0u);
            EXPECT_EQ(h.length, 0u);
            EXPECT_EQ(h.queue_place, 0);
            continue;
        }
        std::vector<uint32_t> offsets;
        for (uint32_t at = k.offset; at < size; at += part) offsets.push_back(at);
        ASSERT_EQ(c.heads.size(), offsets.size());
        for (size_t i = 0; i < offsets.size(); ++i) {
            const test::ChunkHead& h = c.heads[i];
            EXPECT_EQ(h.pack, digest);
            EXPECT_EQ(h.size, size);
            EXPECT_EQ(h.offset, offsets[i]);
            EXPECT_EQ(h.length, std::min(size - h.offset, part));
            EXPECT_EQ(h.error, "");
        }
    }
    EXPECT_FALSE(p.closed);
    EXPECT_EQ(size, image.size());
}

// A slow upload keeps the download running while the player misbehaves.
TEST_F(PackServing, RefusalsAndCancelFloodsCostLittleAndLeaveOthersAlone)
{
    const std::vector<uint8_t> image = add_pack("a.tlnpack", "alpha", 8 * part);
    options.upload_rate = 200; // 25,600 bytes a second
    start();
    TestPlayer p;
    PackClient c(p);
    ASSERT_TRUE(join(p, c));
    c.fetch({wanted(0)}, rig.t);
    ASSERT_TRUE(rig.run_until([&] { return c.data_bytes > 0; }));

    // Requests naming no pack: one small refusal each, the download goes on.
    for (int i = 0; i < 200; ++i) c.request(std::string(64, 'f'), 0, rig.t);
    steps_for(0.2);
    EXPECT_EQ(c.errors.size(), 200u);
    ASSERT_TRUE(rig.peer_of(p)->pack_download);
    EXPECT_EQ(rig.peer_of(p)->pack_download->pack, wanted(0).sha256);
    ASSERT_TRUE(rig.run_until([&] { return c.done() || p.closed; }, 20.0));
    EXPECT_EQ(c.finished, std::vector<std::vector<uint8_t>>{image});
    EXPECT_EQ(c.unfit, 0u);

    // Cancels, with a download and without: nothing answers them.
    c.fetch({wanted(0)}, rig.t);
    ASSERT_TRUE(rig.run_until([&] { return c.data_bytes > 8 * part; }));
    const size_t heads = c.heads.size();
    for (int i = 0; i < 300; ++i) c.cancel(rig.t);
    steps_for(0.1);
    EXPECT_FALSE(rig.peer_of(p)->pack_download);
    const size_t after_cancel = c.heads.size();
    steps_for(2.0);
    EXPECT_EQ(c.heads.size(), after_cancel); // nothing more came
    EXPECT_LE(after_cancel - heads, 2u);     // at most what was on its way
    EXPECT_EQ(c.errors.size(), 200u);
    EXPECT_FALSE(p.closed);

    // And the player can still ask again.
    c.fetch({wanted(0)}, rig.t);
    ASSERT_TRUE(rig.run_until([&] { return c.done(); }, 20.0));
    EXPECT_EQ(c.digest_ok.back(), true);
}

// Four are served at once; the fifth hears its place about once a second and
// gets data only once a slot frees.
TEST_F(PackServing, FiveAtOnceFourServedTheFifthGivenItsPlace)
{
    add_pack("a.tlnpack", "alpha", 60 * part);
    start();
    std::vector<std::unique_ptr<TestPlayer>> players;
    std::vector<std::unique_ptr<PackClient>> clients;
    ASSERT_TRUE(join_counting(5, players, clients));
    const double asked_at = rig.t;
    fetch_in_turn(clients);
    ASSERT_TRUE(rig.run_until([&] {
        for (auto& c : clients)
            if (!c->done()) return false;
        return true;
    }, 30.0));

    double first_done = 1e30;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(clients[i]->digest_ok, std::vector<bool>{true});
        EXPECT_TRUE(clients[i]->queue_places.empty());
        first_done = std::min(first_done, clients[i]->last_data_at);
    }
    PackClient& fifth = *clients[4];
    EXPECT_EQ(fifth.digest_ok, std::vector<bool>{true});
    EXPECT_GE(fifth.first_data_at, first_done);
    // The budget goes to the queue's first in order, so the first served
    // holds its slot about 2.6 s: two notices before it frees.
    EXPECT_GT(first_done - asked_at, 2.0);
    ASSERT_GE(fifth.queue_places.size(), 2u);
    std::vector<double> notices;
    for (const test::ChunkHead& h : fifth.heads)
        if (h.length == 0) {
            EXPECT_EQ(h.queue_place, 1);
            EXPECT_EQ(h.pack, wanted(0).sha256);
            EXPECT_EQ(h.size, 0u);
            EXPECT_LT(h.at, fifth.first_data_at);
            notices.push_back(h.at);
        }
    for (size_t i = 1; i < notices.size(); ++i) {
        // Measured on arrival, a step or two after the send.
        EXPECT_GT(notices[i] - notices[i - 1], 0.95);
        EXPECT_LT(notices[i] - notices[i - 1], 1.2);
    }
}

TEST_F(PackServing, APlayerLeavingMidwayFreesItsSlot)
{
    add_pack("a.tlnpack", "alpha", 40 * part);
    start();
    std::vector<std::unique_ptr<TestPlayer>> players;
    std::vector<std::unique_ptr<PackClient>> clients;
    ASSERT_TRUE(join_counting(5, players, clients));
    fetch_in_turn(clients);
    ASSERT_TRUE(rig.run_until([&] { return clients[0]->data_bytes > 4 * part; }));
    EXPECT_EQ(clients[4]->data_bytes, 0u);
    const Peer* leaver = rig.peer_of(*players[0]);
    ASSERT_NE(leaver, nullptr);
    const uint32_t leaver_id = leaver->link_id;
    players[0]->client.disconnect("gone");
    ASSERT_TRUE(rig.run_until([&] { return clients[4]->data_bytes > 0; }, 10.0));
    EXPECT_EQ(server.find_peer(leaver_id), nullptr);
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(clients[i]->done()); // the slot came from the leaver
    ASSERT_TRUE(rig.run_until([&] {
        for (int i = 1; i < 5; ++i)
            if (!clients[i]->done()) return false;
        return true;
    }, 30.0));
    for (int i = 1; i < 5; ++i) EXPECT_EQ(clients[i]->digest_ok, std::vector<bool>{true});
}

// A player that stops acknowledging gets nothing while 8 or more reliable
// pieces wait for it; the other goes on, and so does he once he answers.
TEST_F(PackServing, ASlowAcknowledgerStallsAloneUntilItAnswers)
{
    add_pack("a.tlnpack", "alpha", 80 * part);
    start();
    TestPlayer slow, quick;
    PackClient s(slow), q(quick);
    ASSERT_TRUE(join(slow, s));
    ASSERT_TRUE(join(quick, q));
    s.fetch({wanted(0)}, rig.t);
    q.fetch({wanted(0)}, rig.t);
    ASSERT_TRUE(rig.run_until([&] { return s.data_bytes > 0; }));

    std::erase(rig.players, &slow); // no more pumping: no acknowledgements
    steps_for(0.2);
    const Peer* peer = rig.peer_of(slow);
    ASSERT_TRUE(peer && peer->pack_download);
    const uint32_t held = peer->pack_download->offset;
    const uint64_t quick_bytes = q.data_bytes;
    steps_for(1.0);
    EXPECT_GE(server.host.pending_reliable(peer->link_id), 8u);
    EXPECT_EQ(peer->pack_download->offset, held);
    EXPECT_GT(q.data_bytes, quick_bytes + 10 * part);

    rig.players.push_back(&slow);
    ASSERT_TRUE(rig.run_until([&] { return s.done() && q.done(); }, 20.0));
    EXPECT_EQ(s.digest_ok, std::vector<bool>{true});
    EXPECT_EQ(q.digest_ok, std::vector<bool>{true});
}

// Players that acknowledge only every 8 s get a chunk a round, about 3 KB/s:
// each gives his place up after one window, and an honest joiner behind
// four of them is served within seconds and finishes.
TEST_F(PackServing, FourSlowAcknowledgersGiveTheirPlacesToAnHonestJoiner)
{
    add_pack("a.tlnpack", "alpha", 60 * part);
    start();
    std::vector<std::unique_ptr<TestPlayer>> slow;
    std::vector<std::unique_ptr<PackClient>> slow_clients;
    ASSERT_TRUE(join_counting(4, slow, slow_clients));
    TestPlayer honest;
    PackClient h(honest);
    ASSERT_TRUE(join(honest, h));
    // From their requests on, they take in what came only every 8 s.
    for (auto& p : slow)
        std::erase(rig.players, p.get());
    fetch_in_turn(slow_clients);
    const double asked_at = rig.t;
    h.fetch({wanted(0)}, rig.t);
    double pumped_at = rig.t;
    while (!h.done() && rig.t < asked_at + 60.0) {
        rig.step();
        if (rig.t - pumped_at >= 8.0) {
            for (auto& p : slow)
                p->pump(rig.t);
            pumped_at = rig.t;
        }
    }
    ASSERT_GE(h.first_data_at, 0.0);
    EXPECT_LT(h.first_data_at - asked_at, download_window + 1.0);
    ASSERT_TRUE(h.done());
    EXPECT_EQ(h.digest_ok, std::vector<bool>{true});
    for (size_t i = 0; i < slow.size(); ++i) {
        EXPECT_GT(slow_clients[i]->data_bytes, 0u) << i;
        // Sent to the back of the queue, not disconnected.
        const Peer* peer = rig.peer_of(*slow[i]);
        ASSERT_NE(peer, nullptr) << i;
        ASSERT_TRUE(peer->pack_download) << i;
        EXPECT_GT(peer->pack_download->requested_at, asked_at) << i;
        EXPECT_LT(slow_clients[i]->data_bytes, 8u * part) << i;
    }
}

// One slow acknowledger alone is served again after each window he fails;
// his turns add up, and past the limit for the pack's size at the least
// rate his download is refused with its text and his peer dropped.
TEST_F(PackServing, ADownloadPastItsTimeLimitIsRefusedAndItsPeerDropped)
{
    add_pack("a.tlnpack", "alpha", 20 * part);
    start();
    TestPlayer slow;
    PackClient s(slow);
    ASSERT_TRUE(join(slow, s));
    s.fetch({wanted(0)}, rig.t);
    ASSERT_TRUE(rig.run_until([&] { return s.data_bytes > 0; }));
    std::erase(rig.players, &slow);
    const uint32_t link = rig.peer_of(slow)->link_id;
    const double limit = download_time_limit(wanted(0).size, least_download_rate);
    EXPECT_NEAR(limit, 120.0, 0.1); // the pack's own head and index are a little over 20 parts
    const double asked_at = rig.t;
    double pumped_at = rig.t;
    while (server.find_peer(link) && rig.t < asked_at + limit + 20.0) {
        rig.step();
        if (rig.t - pumped_at >= 8.0) {
            slow.pump(rig.t);
            pumped_at = rig.t;
        }
        if (server.find_peer(link)) {
            EXPECT_LT(rig.t - asked_at, limit + 0.5);
        }
    }
    EXPECT_EQ(server.find_peer(link), nullptr);
    EXPECT_GT(rig.t - asked_at, limit);
    for (int i = 0; i < 100 && !slow.closed; ++i) {
        rig.step();
        slow.pump(rig.t);
    }
    EXPECT_TRUE(slow.closed);
    EXPECT_EQ(s.errors, std::vector<std::string>{download_too_slow});
    EXPECT_EQ(slow.refused(), download_too_slow);
    EXPECT_FALSE(s.done());
}

TEST_F(PackServing, ServingFaultsSpoilOrWithholdTheData)
{
    const std::vector<uint8_t> image = add_pack("a.tlnpack", "alpha", 2 * part + 7);
    start();
    TestPlayer p;
    PackClient c(p);
    ASSERT_TRUE(join(p, c));

    server.options.pack_faults = fault_chunk_invert_first;
    c.fetch({wanted(0)}, rig.t);
    ASSERT_TRUE(rig.run_until([&] { return c.done(); }));
    EXPECT_EQ(c.digest_ok, std::vector<bool>{false});
    ASSERT_EQ(c.finished.size(), 1u);
    const std::vector<uint8_t>& got = c.finished[0];
    ASSERT_EQ(got.size(), image.size());
    for (size_t at = 0; at < image.size(); ++at) {
        const bool first = at % part == 0;
        EXPECT_EQ(got[at], first ? uint8_t(~image[at]) : image[at]) << at;
    }

    server.options.pack_faults = fault_no_chunks;
    const uint64_t bytes = c.data_bytes;
    c.fetch({wanted(0)}, rig.t);
    steps_for(2.0);
    EXPECT_EQ(c.data_bytes, bytes);
    ASSERT_TRUE(rig.peer_of(p)->pack_download);
    EXPECT_EQ(rig.peer_of(p)->pack_download->offset, 0u);
}

TEST_F(PackServing, ContentRequestsOutsideTheAdmittedStateAreIgnored)
{
    add_pack("a.tlnpack", "alpha", 100);
    start();
    TestPlayer p;
    PackClient c(p);
    ASSERT_TRUE(rig.hello(p));
    c.request(wanted(0).sha256, 0, rig.t);
    c.request("nothing", 0, rig.t);
    steps_for(0.3);
    EXPECT_TRUE(c.heads.empty());
    EXPECT_FALSE(rig.peer_of(p)->pack_download);

    TestPlayer q;
    PackClient d(q);
    ASSERT_TRUE(join(q, d));
    const size_t from = q.received.size();
    q.send(tln::proto::encode_ready(server.packs.digest), rig.t);
    ASSERT_TRUE(rig.await(q, Msg::Welcome, from));
    d.request(wanted(0).sha256, 0, rig.t);
    steps_for(0.3);
    EXPECT_TRUE(d.heads.empty());
    EXPECT_FALSE(rig.peer_of(q)->pack_download);
}

// [SECTION] The sending pass by hand
//
// Peers with made-up link ids: the host has no such peers, so nothing is
// queued for them and none has reliable pieces waiting; offsets show what
// each pass sent.

class SendingPass : public ::testing::Test {
protected:
    void SetUp() override
    {
        PackEntry e;
        e.id = "alpha";
        e.sha256 = std::string(64, 'a');
        e.size = 100 * part;
        e.bytes.assign(e.size, 7);
        server.packs.entries.push_back(std::move(e));
    }
    Peer& downloader(uint32_t link, double requested_at, uint32_t offset = 0)
    {
        Peer& peer = server.peers[link];
        peer.link_id = link;
        peer.state = 4;
        peer.pack_download = PackDownload{std::string(64, 'a'), offset, requested_at, requested_at};
        return peer;
    }
    uint32_t offset_of(uint32_t link) { return server.peers[link].pack_download->offset; }

    Server server;
};

TEST_F(SendingPass, AfterIdlingTheBudgetIsOneSecondAndMayGoIntoDeficit)
{
    downloader(1, 5.0);
    server.pump_pack_downloads(1000.0); // long idle: a full second, not more
    EXPECT_EQ(offset_of(1), 4 * part);
    EXPECT_DOUBLE_EQ(server.packs.upload_tokens, 512000.0 - 4 * part);
    uint32_t offset = 0;
    for (int pass = 0; pass < 10; ++pass) server.pump_pack_downloads(1000.0);
    // 21 chunks: the last one was sent on the 20,480 bytes left.
    EXPECT_EQ(offset_of(1), 21 * part);
    EXPECT_DOUBLE_EQ(server.packs.upload_tokens, 512000.0 - 21.0 * part);
    offset = offset_of(1);
    // 10 ms bring 5,120 bytes: the deficit of 4,096 is paid and one chunk goes.
    server.pump_pack_downloads(1000.01);
    EXPECT_EQ(offset_of(1), offset + part);
    server.pump_pack_downloads(1000.02);
    EXPECT_EQ(offset_of(1), offset + part); // still in deficit
    EXPECT_DOUBLE_EQ(server.packs.upload_refilled, 1000.02);
}

TEST_F(SendingPass, TheFirstFourByRequestTimeGetFourChunksAPass)
{
    server.options.upload_rate = 1000000;
    for (uint32_t link = 1; link <= 6; ++link) downloader(link, 100.0 - link);
    server.pump_pack_downloads(200.0);
    // Requested at 99 .. 94: links 6, 5, 4, 3 come first.
    for (uint32_t link : {3u, 4u, 5u, 6u}) EXPECT_EQ(offset_of(link), 4 * part) << link;
    for (uint32_t link : {1u, 2u}) EXPECT_EQ(offset_of(link), 0u) << link;
    // The queue notices came: a second since the request passed.
    EXPECT_DOUBLE_EQ(server.peers[1].pack_download->last_sent, 200.0);
    EXPECT_DOUBLE_EQ(server.peers[2].pack_download->last_sent, 200.0);

    // A new request goes to the back of the queue.
    tln::proto::ContentRequest again{std::string(64, 'a'), 0, false};
    server.clock = 201.0;
    server.on_content_request(server.peers[6], again);
    server.pump_pack_downloads(201.0);
    EXPECT_EQ(offset_of(6), 0u);
    EXPECT_EQ(offset_of(2), 4 * part);
    EXPECT_EQ(offset_of(1), 0u);
}

TEST_F(SendingPass, DownloadsEndWhenThePackIsSentOrNoLongerOffered)
{
    server.options.upload_rate = 1000000;
    downloader(1, 1.0, 100 * part - 5);
    downloader(2, 2.0, 100 * part); // at the end already
    downloader(3, 3.0);
    server.peers[3].pack_download->pack = std::string(64, 'b');
    server.pump_pack_downloads(10.0);
    EXPECT_FALSE(server.peers[1].pack_download);
    EXPECT_FALSE(server.peers[2].pack_download);
    EXPECT_FALSE(server.peers[3].pack_download);
}

TEST(DownloadBudgets, TheLeastRateAndTheTimeLimit)
{
    struct Case {
        uint32_t upload_rate, served;
        double least;
    };
    for (const Case& c : {Case{4000, 4, 8192}, Case{256, 4, 4096}, Case{256, 2, 8192},
                          Case{257, 2, 8192}, Case{1, 1, 64}, Case{4000, 0, 8192}})
        EXPECT_DOUBLE_EQ(least_rate_for(c.upload_rate, c.served), c.least)
            << c.upload_rate << " " << c.served;
    EXPECT_DOUBLE_EQ(download_time_limit(52428800, 8192), 6460.0);
    EXPECT_DOUBLE_EQ(download_time_limit(0, 8192), 60.0);
}

// A served download at the end of a window: kept, sent back, or refused.
TEST_F(SendingPass, AWindowOfTooLittleProgressGivesThePlaceUp)
{
    const double limit = download_time_limit(100 * part, least_download_rate);
    struct Case {
        const char* name;
        double window, held_for;
        uint32_t bytes;
        const char* outcome; // "held", "kept", "back", "refused"
    };
    const std::vector<Case> cases = {
        {"window not over", 7.99, 0, 0, "held"},
        {"exactly the least rate", 8.0, 0, 65536, "kept"},
        {"a byte short", 8.0, 0, 65535, "back"},
        {"nothing at all", 8.0, 0, 0, "back"},
        {"at the time limit", 1.0, limit - 1.0, 0, "held"},
        {"past the time limit", 1.01, limit - 1.0, 200000, "refused"},
    };
    for (const Case& c : cases) {
        Peer& peer = downloader(1, 5.0, 10 * part + c.bytes);
        PackDownload& d = *peer.pack_download;
        d.held_at = 50.0;
        d.window = c.window;
        d.window_from = 10 * part;
        d.held_for = c.held_for;
        server.judge_download(peer, 100 * part, least_download_rate, 50.0);
        const std::string outcome = !peer.pack_download                 ? "refused"
                                    : peer.pack_download->held_at < 0   ? "back"
                                    : peer.pack_download->window == 0.0 ? "kept"
                                                                        : "held";
        EXPECT_EQ(outcome, c.outcome) << c.name;
        if (outcome == "back") {
            EXPECT_DOUBLE_EQ(peer.pack_download->requested_at, 50.0) << c.name;
        }
        if (outcome == "kept" || outcome == "back") {
            EXPECT_DOUBLE_EQ(peer.pack_download->held_for, c.held_for + c.window) << c.name;
        }
        if (outcome == "held") {
            EXPECT_DOUBLE_EQ(peer.pack_download->requested_at, 5.0) << c.name;
        }
    }
}

// Time the shared budget kept a download waiting is not held against it:
// on a tiny upload nobody is sent back, however little each one gets.
TEST_F(SendingPass, WaitingOnTheSharedBudgetIsNotSlowness)
{
    server.options.upload_rate = 1; // 128 bytes a second
    downloader(1, 1.0);
    downloader(2, 2.0);
    for (double t = 10.0; t < 200.0; t += 0.01)
        server.pump_pack_downloads(t);
    EXPECT_EQ(offset_of(1), part); // one chunk, then a deficit of about 190 s
    EXPECT_EQ(offset_of(2), 0u);
    for (uint32_t link : {1u, 2u}) {
        const PackDownload& d = *server.peers[link].pack_download;
        EXPECT_DOUBLE_EQ(d.requested_at, double(link)) << link;
        EXPECT_GE(d.held_at, 0.0) << link;
        EXPECT_LT(d.held_for + d.window, 1.0) << link;
    }
}

// Four served at once on a budget that holds them back: they take turns, so
// each is sent data again within its share of the budget's time, and none
// is sent back to the queue or refused for the waits between.
TEST_F(SendingPass, TheServedShareTheBudgetAndEachGetsDataInItsTurn)
{
    struct Case {
        uint32_t upload_rate;
        double seconds, longest_gap; // the run, the most time between two chunks
    };
    for (const Case& c : {Case{4000, 4.0, 1.0}, Case{200, 60.0, 5.0}}) {
        SCOPED_TRACE(c.upload_rate);
        server.peers.clear();
        server.packs.upload_tokens = 0;
        server.packs.upload_refilled = 0;
        server.options.upload_rate = c.upload_rate;
        for (uint32_t link = 1; link <= 4; ++link) downloader(link, 1.0 + link);
        std::map<uint32_t, uint32_t> offset;
        std::map<uint32_t, double> last_data;
        std::map<uint32_t, double> gap;
        const double start = 10.0;
        for (int tick = 0; start + tick * 0.01 < start + c.seconds; ++tick) {
            const double t = start + tick * 0.01;
            server.pump_pack_downloads(t);
            for (uint32_t link = 1; link <= 4; ++link) {
                const auto& d = server.peers[link].pack_download;
                ASSERT_TRUE(d) << "link " << link << " ended or given up at " << t;
                if (tick == 0) last_data[link] = t;
                if (d->offset != offset[link]) {
                    gap[link] = std::max(gap[link], t - last_data[link]);
                    last_data[link] = t;
                    offset[link] = d->offset;
                }
            }
        }
        const double end = start + c.seconds;
        for (uint32_t link = 1; link <= 4; ++link) {
            const PackDownload& d = *server.peers[link].pack_download;
            gap[link] = std::max(gap[link], end - last_data[link]);
            EXPECT_LE(gap[link], c.longest_gap) << "link " << link;
            EXPECT_GT(offset[link], 0u) << "link " << link;
            EXPECT_DOUBLE_EQ(d.requested_at, 1.0 + link) << "sent back: link " << link;
        }
        // An even share: nobody more than a few chunks ahead of another.
        const auto [least, most] = std::minmax_element(
            offset.begin(), offset.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        EXPECT_LE(most->second - least->second, 4 * part);
    }
}

TEST_F(SendingPass, NoDownloadLeavesTheBudgetAlone)
{
    server.packs.upload_tokens = 3.0;
    server.packs.upload_refilled = 1.0;
    server.pump_pack_downloads(50.0);
    EXPECT_DOUBLE_EQ(server.packs.upload_tokens, 3.0);
    EXPECT_DOUBLE_EQ(server.packs.upload_refilled, 1.0);
}

} // namespace
} // namespace tlns
