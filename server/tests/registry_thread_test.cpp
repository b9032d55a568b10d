#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <thread>

#include "game/pack/registry.h"
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "server/server.h"
#include "server/tests/pack_records.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_player.h"

namespace tlns {
namespace {

using test::ServerRig;
using test::TempFolder;
using test::TestPlayer;

tln::pack::Registry one_gun()
{
    tln::pack::Registry r;
    r.weapons.push_back(test::pack_weapon(0x8000, "x/pk/bhw/gun", "x:pk:gun", tln::slot_primary));
    return r;
}

// The main thread mounts and unmounts packs while the server thread ticks
// and a soldier's SetLoadout makes it look its pack weapon up: the tick holds
// the registry's read lock, so the two never overlap (the sanitizer's thread
// check sees to that) and the answers keep coming.
TEST(RegistryThread, InstallsAndClearsWaitForTheTickThatReadsThePackRecords)
{
    TempFolder dir;
    ServerOptions o;
    o.identity_required = false;
    o.loopback_only = true;
    o.port = 0;
    o.accounts_dir = dir / "accounts";
    o.staff_file = dir / "staff.cfg";
    o.channels_file = dir / "channels.cfg";
    Server server;
    std::string error;
    ASSERT_TRUE(server.start(o, &error)) << error;
    ServerRig rig{server};

    TestPlayer p;
    ASSERT_TRUE(rig.hello(p));
    Peer* peer = rig.peer_of(p);
    ASSERT_NE(peer, nullptr);
    eng::json::Value doc(eng::json::Kind::object);
    doc["id"] = 31;
    doc["code_name"] = "Mounted";
    Account* account = &server.accounts.apply_profile(doc);
    account->weapons.push_back(0x8000);
    peer->account = account;
    peer->state = 5;
    p.received.clear();

    tln::proto::SetLoadout set;
    set.force = 3;
    set.loadout.weapons = {0x8000, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    std::atomic<bool> stop{false};
    double ticked_to = rig.t; // the ticker's clock, read once it has stopped
    std::thread ticker([&] {
        double t = rig.t;
        while (!stop) {
            server.tick(t);
            t += 0.01;
            eng::sleep_for(0.0002);
        }
        ticked_to = t;
    });
    double t = rig.t;
    for (int i = 0; i < 300; ++i) {
        p.send(tln::proto::encode_set_loadout(set), t);
        tln::pack::install_registry(one_gun());
        eng::sleep_for(0.0002);
        tln::pack::clear_registry();
        p.pump(t);
        t += 0.01;
    }
    stop = true;
    ticker.join();
    EXPECT_GT(p.received.size(), 0u);

    // With the gun mounted the next SetLoadout keeps it by its pack code.
    tln::pack::install_registry(one_gun());
    account->pack_loadout[0].clear();
    // The rig's clock goes on from where the ticks left it, late enough for
    // the flood above to be paid off the soldier's loadout budget.
    rig.t = std::max(t, ticked_to) + 10.0;
    p.send(tln::proto::encode_set_loadout(set), rig.t);
    rig.run_until([&] { return account->pack_loadout[0] == "x:pk:gun"; }, 2.0);
    EXPECT_EQ(account->pack_loadout[0], "x:pk:gun");
    tln::pack::clear_registry();
    server.shut_down();
}

} // namespace
} // namespace tlns
