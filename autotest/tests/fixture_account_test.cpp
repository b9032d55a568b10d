// The self-test's account as the stand-in service makes it: made under the
// fixture's name, its profile carries the fixture loadout, whose six
// weapons the game server keeps in their slots (a rifle, a pistol, a knife
// and the blast, smoke and flash grenades the walk throws); any other new
// account's profile carries no record, so the server's own default stands.
#include <gtest/gtest.h>

#include <httplib.h>

#include <string>

#include "eng/json.h"
#include "game/rules/forces.h"
#include "game/rules/weapons.h"
#include "game/service/self_test_fixture.h"
#include "tests/quas_standin/standin.h"

namespace {

// The "me" profile of the reply that makes the account.
eng::json::Value made_profile(tlntest::QuasStandin& standin, const std::string& name)
{
    httplib::Client client("127.0.0.1", standin.port());
    const std::string body = R"({"username":")" + name + R"(","password":"Secret#1"})";
    const httplib::Result reply = client.Post("/v1/account/create", body, "application/json");
    eng::json::Value doc;
    if (!reply || reply->status != 200 || !eng::json::parse(reply->body, doc)) return {};
    return doc.find("me");
}

TEST(FixtureAccount, TheSelfTestsAccountIsMadeCarryingTheWalksWeapons)
{
    tlntest::QuasStandin standin;
    ASSERT_TRUE(standin.start());
    const eng::json::Value me = made_profile(standin, tln::autotest::fixture_account);
    ASSERT_EQ(me.kind, eng::json::Kind::object);
    const eng::json::Value& loadout = me.find("record").find("loadout");
    ASSERT_EQ(loadout.kind, eng::json::Kind::array);
    ASSERT_EQ(loadout.items.size(), 6u);

    tln::Loadout kept;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(loadout.items[i].as_string(), tln::autotest::fixture_loadout[i]);
        kept.weapons[i] = tln::weapon_id_from_text(loadout.items[i].as_string());
    }
    const tln::Loadout sent = kept;
    kept.sanitise(); // as the game server reads a profile's loadout
    EXPECT_EQ(kept, sent);
    const uint8_t grenades[3] = {tln::grenade_blast, tln::grenade_smoke, tln::grenade_flash};
    for (int i = 0; i < 3; ++i) {
        const tln::WeaponInfo* w = tln::weapon_by_id(kept.weapons[size_t(3 + i)]);
        ASSERT_NE(w, nullptr) << i;
        EXPECT_EQ(w->weapon_class, tln::class_throwing) << i;
        EXPECT_EQ(w->grenade, grenades[i]) << i;
    }
    const tln::WeaponInfo* rifle = tln::weapon_by_id(kept.weapons[0]);
    ASSERT_NE(rifle, nullptr);
    EXPECT_GT(rifle->magazine, 0);

    const eng::json::Value other = made_profile(standin, "someone");
    ASSERT_EQ(other.kind, eng::json::Kind::object);
    EXPECT_EQ(other.find("record").kind, eng::json::Kind::null);
    standin.stop();
}

} // namespace
