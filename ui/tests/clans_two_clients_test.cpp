// Two players at the stand-in service: one founds a clan and asks the
// other in; the other sees the clan in the directory and the invitation
// over the clans window, and a real click on yes puts both in one clan.
#include <string>

#include "client/ui_state.h"
#include "ui/menus/furniture.h"
#include "ui/social/emblems.h"
#include "ui/tests/clans_rig.h"
#include "ui/tests/second_client.h"

namespace {

using menutest::ClansWindow;

TEST_F(ClansWindow, AClanFoundedByOneIsJoinedByTheOtherThroughItsInvitation)
{
    link.standin.add_account("token-alpha", {78, "Alpha", 0, 0, 0, 1, 0});
    uitest::SecondClient alpha;
    alpha.session.set_service(link.standin.base(), "");
    alpha.session.quas.token = "token-alpha";
    alpha.session.signed_in = true;
    alpha.session.code_name = "Alpha";
    alpha.session.last_poll = 1e12;
    alpha.session.clan_create("Wolves", "Fridays", tln::random_starter_emblem(5));
    ASSERT_TRUE(alpha.until([&] { return alpha.session.clan && alpha.session.clan->member; }, 10));
    EXPECT_EQ(alpha.session.clan->my_rank, 4);

    // The player opens the clans window: outside a clan, the directory.
    tln::page_command(app, tln::page_clans);
    auto both = [&] {
        tln::clans_modal(app);
        tln::clan_invitation_modal(app);
    };
    for (int i = 0; i < 4; ++i) frame(both);
    link.settle(app); // the clan document: in no clan
    frame(both);
    link.settle(app); // the directory the window then asked for
    frame(both);
    ASSERT_TRUE(app.session.clan_directory);
    ASSERT_EQ(app.session.clan_directory->clans.size(), 1u);
    EXPECT_EQ(app.session.clan_directory->clans[0].name, "Wolves");
    EXPECT_TRUE(app.session.clan_invitations.empty());

    // Alpha asks the player in; the player's next clan document brings it.
    alpha.session.clan_invite("Me");
    ASSERT_TRUE(alpha.until([&] { return alpha.session.quas.busy_count() == 0; }, 10));
    app.session.request_clan();
    link.settle(app);
    ASSERT_EQ(app.session.clan_invitations.size(), 1u);
    EXPECT_EQ(app.session.clan_invitations.front().from, "Alpha");
    EXPECT_EQ(app.session.clan_invitations.front().members, 1);
    for (int i = 0; i < 4; ++i) frame(both);
    EXPECT_TRUE(drawn_window("Clan"));
    EXPECT_TRUE(drawn_window("Clan invitation"));

    const ImVec2 yes = tln::ui::classic_to_screen(465, 440);
    ImGui::GetIO().AddMousePosEvent(yes.x, yes.y);
    frame(both);
    frame(both);
    ImGui::GetIO().AddMouseButtonEvent(0, true);
    frame(both);
    ImGui::GetIO().AddMouseButtonEvent(0, false);
    frame(both);
    EXPECT_TRUE(app.session.clan_invitations.empty());
    link.settle(app);
    frame(both);
    frame(both);
    ASSERT_TRUE(app.session.clan->member);
    EXPECT_EQ(app.session.clan->name, "Wolves");
    EXPECT_EQ(app.session.clan->my_rank, 0);
    EXPECT_FALSE(drawn_window("Clan invitation"));
    EXPECT_TRUE(drawn_window("Clan"));
    // Joined from the Join page (3): the own clan opens on Other clans.
    EXPECT_EQ(app.ui->clans_tab, 3);
    // A Recruit leaves, never disbands.
    EXPECT_EQ(help_at(235, 646), "");

    alpha.session.request_clan();
    ASSERT_TRUE(alpha.until([&] { return alpha.session.clan->members.size() == 2; }, 10));
    EXPECT_EQ(alpha.session.clan->members[1].name, "Me");
}

} // namespace
