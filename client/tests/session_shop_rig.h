// A session joined to the scripted server of the pack rig and signed in at
// the stand-in central service, for the shop, item and kit requests: what
// the service is asked, what reaches the game server, and what each reply
// leaves in the session. A pack weapon, force and item are installed for the
// rig's life. Test code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/session/session.h"
#include "client/tests/session_pack_rig.h"
#include "eng/log.h"
#include "game/pack/registry.h"
#include "server/tests/pack_records.h"
#include "tests/quas_standin/standin.h"

namespace tln::test {

inline constexpr uint16_t pack_gun = 0x8001;
inline constexpr uint8_t pack_crew = 0x81;
inline constexpr uint16_t pack_hat = 0xC001;

inline tlntest::QuasStandin::Handler answer(const std::string& body, int status = 200)
{
    return [body, status](const tlntest::StandinRequest&) {
        tlntest::StandinAnswer a;
        a.status = status;
        a.body = body;
        return a;
    };
}

struct ShopRig : ::testing::Test {
    tlntest::QuasStandin standin;
    PackRig rig;
    Session& s = rig.session;

    void SetUp() override
    {
        pack::Registry registry;
        WeaponInfo gun = tlns::test::pack_weapon(pack_gun, "pk_gun", "x:pk:gun", slot_secondary);
        gun.price = 1000;
        registry.weapons.push_back(gun);
        registry.forces.push_back(tlns::test::pack_force(pack_crew, "x:pk:crew"));
        pack::PackItem hat;
        hat.info.id = pack_hat;
        hat.code = "x:pk:hat";
        registry.items.push_back(hat);
        generation = pack::install_registry(std::move(registry));

        ASSERT_TRUE(standin.start());
        standin.add_account("token-me", {77, "Me", 0, 0, 0, 1, 0});
        standin.add_account("token-pal", {78, "PalOne", 0, 0, 0, 1, 0});
        rig.join("");
        rig.run();
        ASSERT_TRUE(s.welcomed) << s.failure_text;
        ASSERT_EQ(s.state, Session::joined);
        s.set_service(standin.base(), "");
        s.quas.token = "token-me";
        s.signed_in = true;
        s.code_name = "Me";
        s.last_poll = 1e9; // no polls in the way
        rig.server.received.clear();
    }
    void TearDown() override { pack::clear_registry(generation); }

    // Steps until the service has answered and the link carried what the
    // answer sent.
    void settle()
    {
        const double end = eng::now() + 10.0;
        do {
            rig.step();
            if (s.quas.busy_count() == 0) break;
            eng::sleep_for(0.002);
        } while (eng::now() < end);
        for (int i = 0; i < 5; ++i)
            rig.step();
    }
    std::string last_body(const std::string& path) const
    {
        const auto sent = standin.requests_to(path);
        return sent.empty() ? std::string() : sent.back().body;
    }
    void clear()
    {
        standin.clear_requests();
        rig.server.received.clear();
        s.shop_results.clear();
        s.service_results.clear();
        s.capsule_results.clear();
        s.notices.clear();
    }

    uint64_t generation = 0;
};

} // namespace tln::test
