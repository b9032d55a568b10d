// The joining modals: when each shows, what its buttons do to the session,
// the menu state and the join's toast.
#include "ui/menus/joining.h"

#include "ui/kit/toasts.h"
#include "ui/tests/bare_menu_rig.h"

namespace {

struct JoiningModals : menutest::BareMenuRig {};

TEST_F(JoiningModals, AQuickJoinShowsNothingUnlessPacksAreOffered)
{
    auto draw = [&] { tln::joining_modal(app); };
    app.ui->joining = true;
    app.ui->join_started = clock;
    for (int i = 0; i < 60; ++i) frame(draw); // one second in
    EXPECT_FALSE(shown("Joining"));
    for (int i = 0; i < 40; ++i) frame(draw); // past 1.5 s
    EXPECT_TRUE(shown("Joining"));

    // Offered packs show at once, even without a join from the list.
    ImGui::DestroyContext(context);
    context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().DisplaySize = ImVec2(1280, 720);
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    app.ui->joining = false;
    app.session.download.emplace();
    app.session.download->missing_bytes = 4096;
    frame(draw);
    frame(draw);
    EXPECT_TRUE(shown("Joining"));
}

TEST_F(JoiningModals, DownloadAcceptsThePacksAndNotNowDeclinesThem)
{
    auto draw = [&] { tln::joining_modal(app); };
    for (bool accept : {true, false}) {
        app.session.join_phase = tln::Session::phase_asking;
        app.session.state = tln::Session::link_up;
        auto& d = app.session.download.emplace();
        d.entries.resize(2);
        d.missing_bytes = 8 * 1048576;
        d.asking = true;
        settle(draw);
        ASSERT_TRUE(click("Joining", accept ? "Download" : "Not now", draw));
        if (accept) {
            EXPECT_EQ(app.session.join_phase, tln::Session::phase_downloading);
            ASSERT_TRUE(app.session.download);
            EXPECT_FALSE(app.session.download->asking);
        } else {
            EXPECT_EQ(app.session.state, tln::Session::failed);
            EXPECT_EQ(app.session.failure_text, "You chose not to download this server's packs.");
        }
        app.session.download.reset();
        settle(draw);
    }
}

TEST_F(JoiningModals, CancelEndsTheJoinAndItsToastWithCancelled)
{
    auto draw = [&] { tln::joining_modal(app); };
    app.ui->joining = true;
    app.ui->join_started = clock - 5.0;
    app.ui->join_toast = uint32_t(tln::ui::toast_sticky("Joining Somewhere..."));
    app.session.join_phase = tln::Session::phase_downloading;
    app.session.state = tln::Session::link_up;
    auto& d = app.session.download.emplace();
    d.missing_bytes = 3 * 1048576;
    d.received_bytes = 1048576;
    d.queue_place = 3;
    settle(draw);
    ASSERT_TRUE(shown("Joining"));
    ASSERT_TRUE(click("Joining", "Cancel", draw));
    EXPECT_FALSE(app.ui->joining);
    EXPECT_EQ(app.ui->join_toast, 0u);
    EXPECT_EQ(app.session.state, tln::Session::none);
    EXPECT_FALSE(app.session.download);
    const int n = TlnGui::GetNotificationCount();
    ASSERT_GT(n, 0);
    bool cancelled = false;
    for (int i = 0; i < n; ++i)
        cancelled |= std::string_view(TlnGui::GetNotification(i)->text) == "Cancelled.";
    EXPECT_TRUE(cancelled);
    settle(draw);
    EXPECT_FALSE(shown("Joining"));
}

TEST_F(JoiningModals, PasswordJoinStaysDisabledUntilTypedAndLeavesNoPassword)
{
    auto draw = [&] {
        if (app.ui->server_password_open) tln::server_password_modal(app);
    };
    app.pending_server.name = "Locked %n%s ##x";
    app.pending_server.address = "127.0.0.1";
    app.pending_server.port = 1;
    app.ui->server_password_open = true;
    settle(draw);
    ASSERT_TRUE(shown("Server password"));
    EXPECT_FALSE(click("Server password", "Join", draw)); // disabled while empty
    EXPECT_TRUE(app.ui->server_password_open);
    // Not signed in, the join itself asks for the sign-in.
    app.ui->server_password = "hunter2";
    ASSERT_TRUE(click("Server password", "Join", draw));
    EXPECT_FALSE(app.ui->server_password_open);
    EXPECT_TRUE(app.ui->server_password.empty());
    EXPECT_TRUE(app.ui->signin_open);
    settle(draw);
    EXPECT_FALSE(shown("Server password"));
}

TEST_F(JoiningModals, PasswordCancelClearsTheFlag)
{
    auto draw = [&] {
        if (app.ui->server_password_open) tln::server_password_modal(app);
    };
    app.pending_server.name = "Locked";
    app.ui->server_password_open = true;
    settle(draw);
    ASSERT_TRUE(click("Server password", "Cancel", draw));
    EXPECT_FALSE(app.ui->server_password_open);
}

TEST_F(JoiningModals, InvitationAnswersDropIt)
{
    auto draw = [&] {
        if (app.session.server_invitation) tln::server_invitation_modal(app);
    };
    struct Case {
        bool invited;
        const char* button;
    };
    for (const Case c : {Case{true, "Decline"}, Case{false, "Stay"}}) {
        auto& inv = app.session.server_invitation.emplace();
        inv.server.name = "Elsewhere";
        inv.server.pack_bytes = 2048;
        inv.inviter = "Pal%s";
        inv.invited = c.invited;
        settle(draw);
        ASSERT_TRUE(shown("Switch server")) << c.button;
        ASSERT_TRUE(click("Switch server", c.button, draw)) << c.button;
        EXPECT_FALSE(app.session.server_invitation) << c.button;
        settle(draw);
        EXPECT_FALSE(shown("Switch server"));
    }
    // Accepting switches: the join of the other server starts, here asking
    // for the sign-in first.
    app.screen = tln::Screen::lobby;
    auto& inv = app.session.server_invitation.emplace();
    inv.server.name = "Elsewhere";
    inv.inviter = "Pal";
    settle(draw);
    ASSERT_TRUE(click("Switch server", "Accept", draw));
    EXPECT_FALSE(app.session.server_invitation);
    EXPECT_EQ(app.screen, tln::Screen::servers);
    EXPECT_TRUE(app.ui->signin_open);
}

} // namespace
