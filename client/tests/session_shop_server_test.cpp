// A purchase from end to end: a session joined to this program's game server
// on its own thread, both linked to the stand-in central service, buys a
// weapon a pack added. The service approves, the server settles the sale
// with the service, keeps the weapon in the account's own list and tells
// the player with a ShopResult, a Profile and an Inventory that carry it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "client/session/session.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/text.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/registry.h"
#include "game/rules/wares.h"
#include "game/service/tickets.h"
#include "server/server.h"
#include "server/tests/linked_options.h"
#include "server/tests/pack_records.h"
#include "tests/quas_standin/standin.h"

using namespace tln;

namespace {

constexpr uint16_t pack_gun = 0x8001;
constexpr uint64_t buyer = 4601;

struct ShopSaleThread : ::testing::Test {
    engtest::TempFolder scratch{"session-shop-sale"};
    tlntest::QuasStandin standin;
    tlns::ServerOptions options;
    tlns::Server server;
    Session session;
    uint64_t generation = 0;

    void SetUp() override
    {
        pack::Registry registry;
        WeaponInfo gun = tlns::test::pack_weapon(pack_gun, "pk_gun", "x:pk:gun", slot_secondary);
        gun.name = "Pack Pistol";
        gun.price = 1000;
        registry.weapons.push_back(gun);
        generation = pack::install_registry(std::move(registry));

        ASSERT_TRUE(standin.start());
        options = tlns::test::linked_server_options(scratch.path, standin, KeyPair::generate());
        std::string error;
        ASSERT_TRUE(server.run(options, &error)) << error;

        standin.add_account("token-buyer", {buyer, "Buyer", 0, 0, 0, 1, 0, 1000000}); // SP to pay with
        session.cache_folder = scratch.path + "/cache";
        session.set_service(standin.base(), "");
        session.quas.token = "token-buyer";
        session.signed_in = true;
        session.last_poll = 1e12; // no polls in the way
        const std::string address = "127.0.0.1:" + std::to_string(server.host.socket.local_port);
        ASSERT_TRUE(session.connect(address, options.server_id, "", eng::now()));
    }
    void TearDown() override
    {
        server.stop();
        standin.stop();
        forget_ticket_keys();
        pack::clear_registry(generation);
    }
    bool until(const std::function<bool()>& done, double seconds = 10.0)
    {
        const double end = eng::now() + seconds;
        while (eng::now() < end) {
            session.update(eng::now());
            session.flush(eng::now());
            if (done()) return true;
            eng::sleep_for(0.002);
        }
        return false;
    }
};

TEST_F(ShopSaleThread, APackWeaponBoughtIsTheAccountsAndTheNextProfileCarriesIt)
{
    ASSERT_TRUE(until([&] { return session.welcomed && session.server_shop && session.profile_loaded; }))
        << session.failure_text;
    const WareListing listing = session.shop_config().ware_offers(shop_weapon, pack_gun);
    ASSERT_TRUE(listing.on_sale);
    const uint8_t for_good = uint8_t(listing.offers.size() - 1);
    ASSERT_EQ(listing.offers[for_good].days, 0);
    const uint32_t price = listing.offers[for_good].price;
    ASSERT_NE(session.profile.loadout.weapons[1], pack_gun);
    const uint32_t revision_before = session.profile.revision;

    session.profile_loaded = false;
    session.buy(shop_weapon, pack_gun, for_good);
    ASSERT_TRUE(until([&] { return !session.shop_results.empty(); }));
    ASSERT_EQ(session.shop_results.size(), 1u);
    EXPECT_EQ(session.shop_results[0],
              (proto::ShopResult{1, "Bought " + ware_display_name(shop_weapon, pack_gun) +
                                        " for good."}));

    // The service was asked to approve, then to settle with that approval.
    const auto approvals = standin.requests_to("/v1/approval");
    ASSERT_EQ(approvals.size(), 1u);
    EXPECT_EQ(approvals[0].body,
              eng::format(R"({"days":0,"kind":"custom","item":"x:pk:gun","server":%llu,"amount":%u,"currency":0})",
                          (unsigned long long)options.server_id, unsigned(price)));
    const auto sales = standin.sales();
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0].find("account").as_uint(0), buyer);
    EXPECT_EQ(sales[0].find("kind").as_string(), "custom");
    EXPECT_EQ(sales[0].find("item").as_string(), "x:pk:gun");
    EXPECT_EQ(sales[0].find("amount").as_uint(0), price);
    EXPECT_EQ(sales[0].find("approval").as_string().rfind("ap-4601-", 0), 0u);

    // The Profile after the sale has the weapon in its slot, the Inventory
    // among the weapons owned.
    ASSERT_TRUE(until([&] {
        return session.profile_loaded && session.profile.loadout.weapons[1] == pack_gun;
    }));
    EXPECT_GT(session.profile.revision, revision_before);
    ASSERT_TRUE(until([&] { return session.owns_item(pack_gun); }));

    // The account's own list holds it for good, in memory and on disk.
    server.stop();
    const tlns::Account* account = server.accounts.find(buyer);
    ASSERT_NE(account, nullptr);
    ASSERT_EQ(account->pack_wares.size(), 1u);
    EXPECT_EQ(account->pack_wares[0].name, "x:pk:gun");
    EXPECT_EQ(account->pack_wares[0].expires, 0u);
    EXPECT_EQ(account->pack_wares[0].kind, shop_weapon);
    const std::optional<std::string> file = eng::fs::read_text(server.accounts.account_path(buyer));
    ASSERT_TRUE(file);
    EXPECT_NE(file->find("x:pk:gun|0|0"), std::string::npos) << *file;
}

} // namespace
