// The join's packs mounted for real: the scripted server offers a pack that
// passes every check over the fixture data, the session downloads it and
// its mount hook accepts the set, lays it out and installs the registry,
// the one this PC's game server reads on its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "client/tests/session_pack_rig.h"
#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "game/pack/accept.h"
#include "game/pack/manifest.h"
#include "game/pack/pack_set_load.h"
#include "game/pack/registry.h"
#include "game/tests/pack_demo_fixture.h"
#include "server/server.h"

using namespace tln;
using namespace tln::test;

namespace {

// What the application's hook does with the session's files: accept them,
// keep the digest with the registry and install it; unmount on an empty
// list.
struct Mounter {
    cv1::data::GameData data;
    pack::BaseIndex base;
    std::string folder;

    bool mount(const std::vector<std::string>& files, const eng::json::Value& manifest,
               const std::string& digest, std::string* error)
    {
        if (files.empty()) {
            pack::clear_registry();
            data.set_patch_folder("");
            pack::remove_folder(folder);
            return true;
        }
        pack::Registry registry;
        if (!pack::accept_server_packs(files, manifest, data, base, folder, 4096, registry, error))
            return false;
        registry.digest = digest;
        pack::install_registry(std::move(registry));
        return true;
    }
};

pack::Registry servers_own_gun()
{
    pack::Registry r;
    WeaponInfo gun;
    gun.id = 0x8000;
    gun.code = "x/own/bhw/gun";
    gun.item_code = "x:own:gun";
    r.weapons.push_back(gun);
    r.digest = "own";
    return r;
}

TEST(SessionMount, DownloadedPacksReplaceTheRegistryTheServerThreadReads)
{
    Mounter mounter; // outlives the session, whose destructor unmounts
    PackRig rig;
    ASSERT_TRUE(cvtest::write_corvane_fixture(rig.scratch.path + "/base"));
    ASSERT_TRUE(mounter.data.set_root(rig.scratch.path + "/base"));
    mounter.base.build(mounter.data);
    mounter.folder = rig.scratch.path + "/mounted";
    rig.session.mount_packs = [&](const std::vector<std::string>& files,
                                  const eng::json::Value& manifest, const std::string& digest,
                                  std::string* error) {
        return mounter.mount(files, manifest, digest, error);
    };

    // The server's offer: the demo pack and the manifest every peer writes.
    OfferedPack demo = offered("demo", pack::test::demo_pack());
    std::vector<pack::Pack> packs(1);
    ASSERT_TRUE(pack::parse(demo.bytes, packs[0]));
    const uint32_t size = uint32_t(demo.bytes.size());
    eng::json::Value manifest;
    pack::manifest_to_json(manifest, packs, {&size, 1});
    rig.server.packs = {demo};
    rig.server.manifest = manifest.dump();
    const std::string digest = sha256_hex(rig.server.manifest.data(), rig.server.manifest.size());

    // This PC's game server ticks on its thread with its own pack content.
    engtest::TempFolder server_dir("session-mount-server");
    tlns::ServerOptions options;
    options.identity_required = false;
    options.loopback_only = true;
    options.port = 0;
    options.accounts_dir = server_dir.path + "/accounts";
    options.staff_file = server_dir.path + "/staff.cfg";
    options.channels_file = server_dir.path + "/channels.cfg";
    tlns::Server server;
    std::string error;
    ASSERT_TRUE(server.start(options, &error)) << error;
    pack::install_registry(servers_own_gun());

    // Besides the ticks, a reader on the server's side looks the guns up
    // under the read lock, as the tick's handlers do, and notes what it saw.
    std::atomic<bool> stop{false};
    std::atomic<int> saw_own{0}, saw_demo{0}, saw_broken{0};
    std::thread server_side([&] {
        double t = 1.0;
        while (!stop) {
            server.tick(t);
            t += 0.01;
            const auto hold = pack::registry_read_lock();
            const WeaponInfo* own = pack::registry_weapon_by_name("x:own:gun");
            const WeaponInfo* demo_gun = pack::registry_weapon_by_name("x:demo:gun");
            if (own) ++saw_own;
            if (demo_gun) ++saw_demo;
            if ((own && demo_gun) || (demo_gun && demo_gun->id < 0x8000)) ++saw_broken;
        }
    });

    // The reader must have seen the server's own content before the join
    // replaces it; on a loaded machine its thread may not have run yet.
    for (int i = 0; i < 5000 && saw_own == 0; ++i)
        eng::sleep_for(0.001);
    ASSERT_GT(saw_own, 0);

    rig.join(digest);
    rig.run();
    ASSERT_TRUE(rig.session.welcomed) << rig.session.failure_text;
    ASSERT_EQ(rig.server.readies, std::vector<std::string>{digest});
    EXPECT_EQ(pack::registry().digest, digest);
    EXPECT_FALSE(pack::registry_weapon_by_name("x:own:gun"));
    EXPECT_TRUE(pack::registry_map_by_name("x-demo-yard"));
    EXPECT_EQ(mounter.data.patch_folder(), std::filesystem::canonical(mounter.folder).string());
    const int demo_before = saw_demo;
    for (int i = 0; i < 2000 && saw_demo == demo_before; ++i)
        eng::sleep_for(0.001);
    EXPECT_GT(saw_demo, demo_before);

    // Leaving unmounts.
    rig.session.leave_server("reconnect");
    EXPECT_TRUE(pack::registry_empty());
    EXPECT_FALSE(std::filesystem::exists(mounter.folder));
    stop = true;
    server_side.join();
    EXPECT_EQ(saw_broken, 0);
    server.shut_down();
    pack::clear_registry();
}

TEST(SessionMount, RefusedSetEndsTheJoinWithTheCheckersText)
{
    Mounter mounter; // outlives the session, whose destructor unmounts
    PackRig rig;
    ASSERT_TRUE(cvtest::write_corvane_fixture(rig.scratch.path + "/base"));
    ASSERT_TRUE(mounter.data.set_root(rig.scratch.path + "/base"));
    mounter.folder = rig.scratch.path + "/mounted";
    rig.session.mount_packs = [&](const std::vector<std::string>& files,
                                  const eng::json::Value& manifest, const std::string& digest,
                                  std::string* error) {
        return mounter.mount(files, manifest, digest, error);
    };
    OfferedPack demo = offered("demo", pack::test::demo_pack(false));
    std::vector<pack::Pack> packs(1);
    ASSERT_TRUE(pack::parse(demo.bytes, packs[0]));
    const uint32_t size = uint32_t(demo.bytes.size());
    eng::json::Value manifest;
    pack::manifest_to_json(manifest, packs, {&size, 1});
    rig.server.packs = {demo};
    rig.server.manifest = manifest.dump();
    rig.join();
    rig.run();
    EXPECT_EQ(rig.session.failure_text.rfind("This server's packs cannot be used: x:demo:gun", 0),
              0u)
        << rig.session.failure_text;
    EXPECT_TRUE(pack::registry_empty());
    EXPECT_TRUE(mounter.data.patch_folder().empty());
    // The pack itself was sound and stays cached for another try.
    EXPECT_TRUE(std::filesystem::exists(rig.session.pack_file(demo.sha256)));
}

} // namespace
