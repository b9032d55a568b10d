// The staff edits the scenarios give themselves weapons with, through the
// whole chain: the session's edit at the stand-in service, the profile it
// sends back, the refresh asked of This PC's server and the inventory that
// server sends, so that the granted gun is owned at the wear it was given.
#include "client/tests/live_app.h"
#include "game/proto/staff.h"
#include "game/rules/weapons.h"

namespace {

struct StaffWaresLive : apptest::LiveApp {
    void SetUp() override
    {
        LiveApp::SetUp();
        if (HasFatalFailure()) return;
        // The rig's player, a Game Master of the service.
        standin.add_user("viper", "secret", "token-viper",
                         tlntest::StandinAccount{2001, "Viper", 0, 0, 2, 1, 0});
    }
    bool joined()
    {
        if (!sign_in()) return false;
        app->join_server(app->server_list()[0], "");
        return frames_until(
            [&] { return app->session.state == tln::Session::joined && app->session.profile_loaded; },
            30);
    }
};

TEST_F(StaffWaresLive, AGrantedGunIsOwnedAtTheWearGivenAndARevokedOneIsGone)
{
    const tln::WeaponInfo* k2 = tln::weapon_by_code("k2");
    ASSERT_NE(k2, nullptr);
    ASSERT_TRUE(joined());
    tln::Session& s = app->session;
    ASSERT_FALSE(s.owns_item(k2->id));
    s.global_staff_edit("#2001", tln::proto::AccountField::grant_weapon, 0, k2->item_code);
    s.global_staff_edit("#2001", tln::proto::AccountField::sp, 100000, "");
    // Edits sent together are answered in any order: the wear once it is held.
    ASSERT_TRUE(frames_until([&] { return s.owns_item(k2->id); }, 15));
    EXPECT_EQ(s.weapon_condition(k2->id), 100);
    s.global_staff_edit("#2001", tln::proto::AccountField::durability, 14, k2->item_code);
    ASSERT_TRUE(frames_until(
        [&] { return s.owns_item(k2->id) && s.weapon_condition(k2->id) == 14 && s.sp == 100000; },
        15))
        << "owned " << s.owns_item(k2->id) << ", condition " << int(s.weapon_condition(k2->id))
        << ", SP " << s.sp;
    EXPECT_EQ(s.item_time_left(k2->id, app->frame_time), -1);

    s.global_staff_edit("#2001", tln::proto::AccountField::revoke_weapon, 0, k2->item_code);
    EXPECT_TRUE(frames_until([&] { return !s.owns_item(k2->id); }, 15));
}

} // namespace
