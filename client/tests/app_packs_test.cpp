// A server's packs in the whole application: a game server in the test's
// process offers two packs over the Corvane fixture, the application joins
// it, the session downloads them and the application mounts them in a
// folder of its own, lists their maps and unmounts them the frame after it
// leaves; a recording of a match on that server finds its packs in the
// cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "client/tests/live_app.h"
#include "client/world/world.h"
#include "eng/log.h"
#include "game/pack/registry.h"
#include "game/proto/match_world.h"
#include "game/proto/server_settings.h"
#include "game/rules/recording.h"
#include "game/tests/pack_demo_fixture.h"
#include "server/server.h"
#include "server/tests/linked_options.h"

namespace {

namespace stdfs = std::filesystem;

// In the game the names carry the pack's id in front: the weapon "blade" becomes "x:dock:blade"
// and the map "dock" becomes "x-dock-dock", which is how the tests look for them. The map's folder
// must be the one dock_pack() puts its files in.
const char* const dock_definitions = R"({
  "weapons": [{"name": "blade", "class": 6, "price": 5, "model": "base:m9", "like": "m9"}],
  "maps": [{"name": "dock", "folder": "x/dock/ground/cv_m_dock"}]
})";

std::vector<uint8_t> dock_pack()
{
    using tln::pack::Library;
    return tln::pack::test::make_pack(
        "dock",
        {{Library::area, "x/dock/ground/cv_m_dock/cv_m_dock.map", "MAP dock"},
         {Library::area, "x/dock/ground/cv_m_dock/cv_m_dock.xml", "<mission/>"}},
        dock_definitions);
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // server can read the whole file as soon as it starts.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Looks in map_list, where mounting adds a pack's maps beside the game's own and unmounting takes
// them out again.
bool has_map(const tln::App& app, const std::string& name)
{
    for (const cv::MapListEntry& entry : app.map_list)
        if (entry.name == name) return true;
    return false;
}

// Server and application run in one process, so they share one pack registry, one log sink and one
// set of notifications. SetUp brings up the application first and the server after it; TearDown
// takes them down in the opposite order.
struct PackedServer : apptest::LiveApp {
    tlns::Server server;
    tlns::ServerOptions server_options;
    std::mutex log_mutex;
    std::vector<std::string> log;

    void SetUp() override
    {
        apptest::LiveApp::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the server would be started beside a half-made application.
        if (HasFatalFailure()) return;
        // Other threads, such as the loading thread, log through this sink too, hence the lock
        // around each use of the vector.
        eng::set_log_sink([this](int, const std::string& text) {
            std::lock_guard<std::mutex> lock(log_mutex);
            log.push_back(text);
        });
        const std::string folder = scratch.path + "/packed";
        stdfs::create_directories(folder + "/packs");
        // Both packs must lie in the folder before run(), since the digest of what the server
        // offers is checked right after it.
        write_file(folder + "/packs/demo.tlnpack", tln::pack::test::demo_pack());
        write_file(folder + "/packs/dock.tlnpack", dock_pack());
        server_options = tlns::test::linked_server_options(folder, standin, tln::KeyPair::generate());
        server_options.name = "Packed";
        server_options.packs_dir = folder + "/packs";
        server_options.data_dir = scratch.path + "/data";
        server_options.recordings_dir = folder + "/recordings";
        stdfs::create_directories(server_options.recordings_dir);
        std::string error;
        ASSERT_TRUE(server.run(server_options, &error)) << error;
        // Without packs on offer the tests would compare empty digests and prove nothing.
        ASSERT_FALSE(server.packs.digest.empty());
        // Mounting is refused while the application is still loading, so no test may join before
        // this flag is up.
        ASSERT_TRUE(frames_until([this] { return app->loaded.load(); }));
    }
    void TearDown() override
    {
        server.stop();
        apptest::LiveApp::TearDown();
        // Removed only after the application is gone, so its last lines are still taken, but while
        // the fixture's mutex and vector exist.
        eng::set_log_sink(nullptr);
        // The registry outlives the fixture, and what a test left in it would be met by the next
        // one.
        tln::pack::clear_registry();
    }

    tln::ServerEntry entry() const
    {
        // The port is read from the server's own socket, so an entry is good only once the server
        // runs.
        tln::ServerEntry e = tln::ServerEntry::from_saved(
            {"Packed", "127.0.0.1:" + std::to_string(server.host.socket.local_port)});
        // from_saved() is given a name and an address but no id, so the id is set from the
        // server's options.
        e.id = server_options.server_id;
        return e;
    }
    bool join()
    {
        app->join_server(entry(), "");
        // Joined is reached only with the packs in place: the tests look at the mounted folder and
        // maps straight after this, with no further wait. The longer limit leaves time for the
        // download.
        return frames_until([this] { return app->session.state == tln::Session::joined; }, 30.0);
    }
    // Compares whole lines, unlike a search for a part, so the expected text must be complete.
    bool logged(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(log_mutex);
        for (const std::string& line : log)
            if (line == text) return true;
        return false;
    }
    // The count lets a test show that an unmount happened once and not twice, which logged()
    // cannot tell.
    size_t count_logged(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(log_mutex);
        return size_t(std::count(log.begin(), log.end(), text));
    }
    // A match on this server, played by the application and left at once:
    // the recording the server wrote of it, read once its header is there.
    std::vector<uint8_t> recording_of_a_match()
    {
        tln::Session& s = app->session;
        if (!frames_until([&] { return !s.channels.empty(); })) return {};
        // Takes the first channel this player may enter; with none, the empty result makes the
        // calling test fail.
        const auto open = std::find_if(s.channels.begin(), s.channels.end(),
                                       [](const tln::proto::ChannelInfo& c) { return c.may_enter; });
        if (open == s.channels.end() || !s.enter_channel(open->id)) return {};
        if (!frames_until([&] { return s.channel != 0; })) return {};
        tln::proto::RoomSettings settings;
        settings.name = "Packed room";
        // A map of the base game, so the packs named in the recording come from the server and not
        // from the map that was played.
        settings.map = "missile";
        if (!s.create_room(settings) || !frames_until([&] { return s.room.has_value(); }))
            return {};
        if (!s.set_ready(1) || !s.start_game()) return {};
        // The loading screen is the sign that the server has started the match for this player.
        if (!frames_until([this] { return app->screen == tln::Screen::loading; })) return {};
        std::string path;
        tln::RecordingHeader header;
        const bool written = frames_until([&] {
            // The file can be seen in the folder before its header is written in full, so the
            // search goes on until one opens. The path is kept for reading it again later.
            for (const auto& e : stdfs::directory_iterator(server_options.recordings_dir))
                if (e.path().extension() == ".replay" &&
                    tln::RecordingReader::open(e.path().string(), header)) {
                    path = e.path().string();
                    return true;
                }
            return false;
        });
        // Done before the result is looked at, so the application is not left in a match when no
        // recording turned up.
        app->leave_match();
        if (!written) return {};
        // The match ends without its one player; the server closes the file.
        std::vector<uint8_t> bytes;
        // Reads the file from its start on each try, until the reader calls it complete. The
        // outcome of the wait is not checked here: after a timeout the last bytes read are
        // returned, and the caller checks for completeness itself.
        frames_until([&] {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
            std::vector<tln::RecordingEntry> entries;
            bool complete = false;
            return tln::RecordingReader::load(bytes.data(), bytes.size(), header, entries,
                                              complete) &&
                   complete;
        });
        return bytes;
    }
};

TEST_F(PackedServer, ItsPacksAreMountedInAFreshFolderEachJoinAndUnmountedTheFrameAfterLeaving)
{
    ASSERT_TRUE(sign_in());
    // Taken before the first join, because the count is compared by difference: each mount and
    // each unmount adds one. The first join gives +1, joining again gives an unmount and a mount
    // for +3, and the last leave gives +4.
    const uint32_t generation = app->pack_generation.load();
    ASSERT_TRUE(join()) << app->session.failure_text;

    const std::string digest = server.packs.digest;
    EXPECT_TRUE(logged("Packs: mounted 2 (3 weapons, 1 characters, 0 parts, 2 maps), manifest " +
                       digest.substr(0, 12)));
    const std::string first = app->packs_folder;
    const std::string mounted = app->session.cache_folder + "/mounted/";
    // The folder's name is eight lower-case hexadecimal digits, new for each mount, so a second
    // mount never writes into files the first one may still have open.
    ASSERT_EQ(first.size(), mounted.size() + 8);
    EXPECT_EQ(first.substr(0, mounted.size()), mounted);
    for (char c : first.substr(mounted.size()))
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << first;
    EXPECT_TRUE(stdfs::is_directory(first));
    EXPECT_EQ(app->pack_generation.load(), generation + 1);
    EXPECT_EQ(tln::pack::registry().digest, digest);
    EXPECT_EQ(app->mounted_registry, tln::pack::registry_generation());
    EXPECT_TRUE(has_map(*app, "x-demo-yard"));
    EXPECT_TRUE(has_map(*app, "x-dock-dock"));
    EXPECT_NE(app->model_stage, nullptr);

    // Still starting: refused, and nothing mounted is touched.
    std::vector<std::string> files;
    for (const tlns::PackEntry& e : server.packs.entries)
        files.push_back(app->session.pack_file(e.sha256));
    // The flag is lowered by hand to look like a start in progress, and raised again before the
    // next frame runs. The files and the manifest are good, so the flag alone can be the reason
    // for the refusal.
    app->loaded = false;
    std::string reason;
    EXPECT_FALSE(app->mount_packs(files, app->session.manifest, digest, &reason));
    app->loaded = true;
    EXPECT_EQ(reason, "The game is still starting: join again in a moment.");
    EXPECT_TRUE(logged("Packs: refused: The game is still starting: join again in a moment."));
    EXPECT_EQ(app->packs_folder, first);
    EXPECT_EQ(app->pack_generation.load(), generation + 1);

    // Joining again: the leave asks for the unmount, the next join mounts
    // anew from the cache, in another folder; the first is gone.
    ASSERT_TRUE(join()) << app->session.failure_text;
    EXPECT_EQ(count_logged("Packs: unmounted"), 1u);
    EXPECT_NE(app->packs_folder, first);
    EXPECT_FALSE(stdfs::exists(first));
    EXPECT_TRUE(stdfs::is_directory(app->packs_folder));
    EXPECT_EQ(app->pack_generation.load(), generation + 3);

    // Leaving: unmounted on the frame after, every pack map gone.
    const std::string second = app->packs_folder;
    // Leaving only puts in a request; the folder and the maps stay until the next frame carries it
    // out. That is why the pack's map is still listed just below.
    app->session.leave_server("bye");
    EXPECT_TRUE(app->pack_unmount_requested);
    EXPECT_TRUE(has_map(*app, "x-demo-yard"));
    app->frame();
    EXPECT_FALSE(app->pack_unmount_requested);
    EXPECT_TRUE(app->packs_folder.empty());
    EXPECT_FALSE(stdfs::exists(second));
    EXPECT_FALSE(has_map(*app, "x-demo-yard"));
    EXPECT_FALSE(has_map(*app, "x-dock-dock"));
    // Taking the pack maps out must leave the game's own maps in the list.
    EXPECT_TRUE(has_map(*app, "missile"));
    EXPECT_EQ(app->pack_generation.load(), generation + 4);
    // Zero stands for nothing mounted, so it can never pass for a real registry generation.
    EXPECT_EQ(app->mounted_registry, 0u);
    EXPECT_EQ(count_logged("Packs: unmounted"), 2u);

    // A second request with nothing mounted does nothing at all.
    const tln::ModelStage* stage = app->model_stage.get();
    // The request is made by hand here. An unmount with nothing mounted must not build the model
    // stage anew or move the generation, which counts real changes only.
    app->pack_unmount_requested = true;
    app->frame();
    EXPECT_EQ(count_logged("Packs: unmounted"), 2u);
    EXPECT_EQ(app->model_stage.get(), stage);
    EXPECT_EQ(app->pack_generation.load(), generation + 4);
}

TEST_F(PackedServer, StoppingTheServerUnderTheClientsMountLeavesTheClientsRegistryWhole)
{
    ASSERT_TRUE(sign_in());
    ASSERT_TRUE(join()) << app->session.failure_text;
    // The registry generation the client's own mount produced; the server's stop below must leave
    // the registry at exactly this one.
    const uint64_t mounted = app->mounted_registry;
    ASSERT_NE(mounted, 0u);
    // The client's mount is what the shared registry holds by now. A stop that cleared it would
    // take the maps and weapons away from a client that still has them mounted.
    server.stop();
    EXPECT_EQ(tln::pack::registry_generation(), mounted);
    EXPECT_NE(tln::pack::registry_map_by_name("x-demo-yard"), nullptr);
    EXPECT_NE(tln::pack::registry_weapon_by_name("x:dock:blade"), nullptr);
    EXPECT_EQ(tln::pack::registry().digest, server.packs.digest);
}

TEST_F(PackedServer, ItsRecordingMountsItsPacksFromTheCacheOnlyWhileNoServerIsJoined)
{
    ASSERT_TRUE(sign_in());
    ASSERT_TRUE(join()) << app->session.failure_text;
    const std::vector<uint8_t> bytes = recording_of_a_match();
    ASSERT_FALSE(bytes.empty());
    tln::RecordingHeader header;
    std::vector<tln::RecordingEntry> entries;
    bool complete = false;
    ASSERT_TRUE(tln::RecordingReader::load(bytes.data(), bytes.size(), header, entries, complete));
    EXPECT_TRUE(complete);
    EXPECT_EQ(header.packs_digest, server.packs.digest);
    EXPECT_EQ(header.packs, server.packs.names());
    // Old notifications are dropped so that showing() can match only what the coming steps say.
    TlnGui::ClearNotifications();
    // Sets the screen the replay is started from, which is where leaving it must lead back to.
    app->go(tln::Screen::lobby);

    // Joined there: its packs are the ones mounted, so it plays at once.
    const uint32_t generation = app->pack_generation.load();
    ASSERT_TRUE(app->play_recording(bytes));
    ASSERT_TRUE(app->replay);
    // The digest in the recording equals that of the mounted packs, so nothing is mounted for it.
    // With own_packs false, leaving the replay must not ask for an unmount: the packs belong to
    // the joined session.
    EXPECT_FALSE(app->replay->own_packs);
    EXPECT_EQ(app->pack_generation.load(), generation);
    app->leave_replay();
    EXPECT_EQ(app->screen, tln::Screen::lobby); // where it was started
    EXPECT_FALSE(app->pack_unmount_requested);

    // Joined elsewhere: refused, and what that server mounted stays.
    app->session.leave_server("bye");
    // Carries out the unmount the leave asked for, so the next join starts with nothing mounted.
    app->frame();
    ASSERT_TRUE(app->packs_folder.empty());
    // Joins the first server of the application's list in place of the packed one. Its packs are
    // not those the recording names, and mounting those would pull away what the session uses.
    app->join_server(app->server_list()[0], "");
    ASSERT_TRUE(
        frames_until([this] { return app->session.state == tln::Session::joined; }, 30.0))
        << app->session.failure_text;
    TlnGui::ClearNotifications();
    app->go(tln::Screen::servers);
    EXPECT_FALSE(app->play_recording(bytes));
    EXPECT_TRUE(showing("This recording was made with other packs than this server's: leave "
                        "the server to watch it."));
    EXPECT_FALSE(app->replay);

    // Not joined: mounted from the cache, unmounted the frame after leaving.
    app->session.leave_server("bye");
    app->frame();
    ASSERT_TRUE(app->play_recording(bytes));
    ASSERT_TRUE(app->replay);
    // This time the replay mounted the packs itself and has to give them back, so leaving it puts
    // in the same request as leaving a server.
    EXPECT_TRUE(app->replay->own_packs);
    EXPECT_FALSE(app->packs_folder.empty());
    EXPECT_EQ(tln::pack::registry().digest, server.packs.digest);
    EXPECT_EQ(app->screen, tln::Screen::replay);
    app->leave_replay();
    EXPECT_EQ(app->screen, tln::Screen::servers);
    EXPECT_TRUE(app->pack_unmount_requested);
    app->frame();
    EXPECT_TRUE(app->packs_folder.empty());
    EXPECT_TRUE(tln::pack::registry().digest.empty());

    // A cached pack changed or gone: named as missing, nothing mounted.
    const std::string demo = app->session.pack_file(server.packs.entries[0].sha256);
    const std::string dock = app->session.pack_file(server.packs.entries[1].sha256);
    // One byte more is enough: the file is still there under its hash, but its content no longer
    // matches it, so it counts as missing just like the deleted one. The message names both, in
    // the order the recording lists them.
    std::ofstream(demo, std::ios::binary | std::ios::app).put('!');
    stdfs::remove(dock);
    TlnGui::ClearNotifications();
    EXPECT_FALSE(app->play_recording(bytes));
    EXPECT_TRUE(showing("This recording needs packs this PC does not have (demo, dock): join the "
                        "server it was made on once to get them."));
    EXPECT_TRUE(app->packs_folder.empty());
    EXPECT_FALSE(app->replay);
}

} // namespace
