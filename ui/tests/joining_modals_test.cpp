// The joining modals: when each shows, what its buttons do to the session,
// the menu state and the join's toast.
#include "ui/menus/joining.h"

#include "ui/kit/toasts.h"
#include "ui/tests/bare_menu_rig.h"

namespace {

// Adds nothing to the rig. The name groups these tests, while the app, clock, GUI context and the
// frame, settle, click and shown helpers are inherited.
struct JoiningModals : menutest::BareMenuRig {};

TEST_F(JoiningModals, AQuickJoinShowsNothingUnlessPacksAreOffered)
{
    auto draw = [&] { tln::joining_modal(app); };
    app.ui->joining = true;
    app.ui->join_started = clock;
    // The rig's clock moves one sixtieth of a second a frame. Sixty frames reach 1.0 s, still
    // inside the modal's delay; forty more make 100 frames, about 1.67 s, which is past it.
    for (int i = 0; i < 60; ++i) frame(draw); // one second in
    EXPECT_FALSE(shown("Joining"));
    for (int i = 0; i < 40; ++i) frame(draw); // past 1.5 s
    EXPECT_TRUE(shown("Joining"));

    // Offered packs show at once, even without a join from the list.
    ImGui::DestroyContext(context);
    // The window drawn above would still be known to the old context, so shown() could pass for
    // the wrong reason. With none current after the destroy, CreateContext makes the new context
    // current, and the GetIO calls below set it up from scratch.
    context = ImGui::CreateContext();
    // A null name keeps ImGui from loading or saving window settings on disk, so no layout passes
    // from one run to another.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().DisplaySize = ImVec2(1280, 720);
    // Tells ImGui that the backend takes texture updates, so a frame can begin without the font
    // atlas having been built by hand first.
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    // With no join marked, the offered download is the only reason left for the modal. Two frames
    // are far too few for the 1.5 s delay to have run out.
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
    // One offer answered both ways. Each round builds the download anew, and the reset and settle
    // at its end let the modal close before the next one opens.
    for (bool accept : {true, false}) {
        app.session.join_phase = tln::Session::phase_asking;
        app.session.state = tln::Session::link_up;
        // A reference into the optional, good only for filling it in before the click. An answer
        // may empty the optional, so the checks below go through app.session.download again.
        auto& d = app.session.download.emplace();
        d.entries.resize(2);
        d.missing_bytes = 8 * 1048576;
        d.asking = true;
        settle(draw);
        ASSERT_TRUE(click("Joining", accept ? "Download" : "Not now", draw));
        if (accept) {
            EXPECT_EQ(app.session.join_phase, tln::Session::phase_downloading);
            // Stops the test here if accepting dropped the download, because the next line
            // dereferences it.
            ASSERT_TRUE(app.session.download);
            EXPECT_FALSE(app.session.download->asking);
        } else {
            // Declining is a failed join with a reason to show, unlike Cancel in the next test,
            // which brings the session back to none.
            EXPECT_EQ(app.session.state, tln::Session::failed);
            EXPECT_EQ(app.session.failure_text, "You chose not to download this server's packs.");
        }
        app.session.download.reset();
        settle(draw);
    }
}

TEST_F(JoiningModals, CancelEndsTheJoinAndItsToastWithCancelled)
{
    std::string said;
    auto draw = [&] {
        // The GUI library's log takes every text the window draws.
        ImGui::LogToBuffer();
        tln::joining_modal(app);
        // Has to be read before LogFinish, which empties the buffer. Assigning instead of
        // appending leaves only the last frame's text in said.
        said = ImGui::GetCurrentContext()->LogBuffer.c_str();
        ImGui::LogFinish();
    };
    app.ui->joining = true;
    // Backdated past the 1.5 s delay, so the modal is due from the first frame.
    app.ui->join_started = clock - 5.0;
    // A sticky toast stays until it is ended, so the join keeps its id to do that later. After
    // Cancel the id is 0, meaning the join holds no toast.
    app.ui->join_toast = uint32_t(tln::ui::toast_sticky("Joining Somewhere..."));
    app.session.join_phase = tln::Session::phase_downloading;
    app.session.state = tln::Session::link_up;
    auto& d = app.session.download.emplace();
    // One of three MiB has arrived, so Cancel has to drop a download that is partly done, not just
    // an offer.
    d.missing_bytes = 3 * 1048576;
    d.received_bytes = 1048576;
    d.queue_place = 3;
    settle(draw);
    ASSERT_TRUE(shown("Joining"));
    // A player waiting in the server's queue is told his place.
    EXPECT_NE(said.find("Waiting for a download slot: you are number 3 in the queue."),
              std::string::npos)
        << said;
    ASSERT_TRUE(click("Joining", "Cancel", draw));
    EXPECT_FALSE(app.ui->joining);
    EXPECT_EQ(app.ui->join_toast, 0u);
    EXPECT_EQ(app.session.state, tln::Session::none);
    EXPECT_FALSE(app.session.download);
    const int n = TlnGui::GetNotificationCount();
    ASSERT_GT(n, 0);
    // The cancelled toast may stand anywhere among the notifications, so all are searched and one
    // match is enough.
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
        // Drawn only while the flag is set, so clearing the flag is all a button needs to do to
        // close the modal.
        if (app.ui->server_password_open) tln::server_password_modal(app);
    };
    // The name is the server's own text. Used as a format string, %n and %s would take arguments
    // nobody passed, and in an ImGui label everything from ## on is hidden.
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
    // One click closes the modal, wipes the typed password and goes on to the join, which stops at
    // the sign-in because this app has no signed-in session.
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
    // The password is still empty here: Cancel, unlike Join, does not wait for one.
    ASSERT_TRUE(click("Server password", "Cancel", draw));
    EXPECT_FALSE(app.ui->server_password_open);
}

TEST_F(JoiningModals, InvitationAnswersDropIt)
{
    auto draw = [&] {
        if (app.session.server_invitation) tln::server_invitation_modal(app);
    };
    // The invited flag decides which refusing button the modal offers: Decline for an invitation,
    // Stay otherwise.
    struct Case {
        bool invited;
        const char* button;
    };
    for (const Case c : {Case{true, "Decline"}, Case{false, "Stay"}}) {
        auto& inv = app.session.server_invitation.emplace();
        inv.server.name = "Elsewhere";
        inv.server.pack_bytes = 2048;
        // The %s has to come through as plain text, as in the locked server's name above.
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

namespace {

TEST(JoinStep, SignInThenCodeNameThenTheEntryOrItsPassword)
{
    // The one visible result of a join attempt. A row expects a single outcome, and the checks
    // below also make sure that the others did not happen.
    enum Outcome { nothing, sign_in, code_name, joins, password };
    struct Case {
        const char* what;
        // Filled by position in the table, so a new flag needs a value at the same place in each
        // row. With chosen false the call gets a null entry.
        bool signed_in, pending, joining, free_rename, locked, staff, chosen;
        const char* code_name;
        Outcome outcome;
    };
    // The rows fix the order of the gates. Sign-in comes before the entry is looked at, so a null
    // entry still opens it; once signed in, a null entry does nothing. A free rename asks for a
    // code name even though Ace is set, and staff pass a locked server without its password.
    const Case cases[] = {
        {"not signed in", false, false, false, false, false, false, true, "", sign_in},
        {"not signed in, no entry", false, false, false, false, false, false, false, "", sign_in},
        {"sign-in in flight", false, true, false, false, false, false, true, "", nothing},
        {"join under way", true, false, true, false, false, false, true, "Ace", nothing},
        {"no code name", true, false, false, false, false, false, true, "", code_name},
        {"free rename", true, false, false, true, false, false, true, "Ace", code_name},
        {"open server", true, false, false, false, false, false, true, "Ace", joins},
        {"locked server", true, false, false, false, true, false, true, "Ace", password},
        {"locked, staff", true, false, false, false, true, true, true, "Ace", joins},
        {"no entry", true, false, false, false, false, false, false, "Ace", nothing},
    };
    for (const Case& c : cases) {
        tln::App app;
        app.screen = tln::Screen::servers;
        app.session.signed_in = c.signed_in;
        app.session.sign_in_pending = c.pending;
        app.session.free_rename = c.free_rename;
        app.session.code_name = c.code_name;
        app.session.global_role = c.staff ? 1 : 0;
        app.ui->joining = c.joining;
        // A leftover text shows whether the status was cleared: opening the sign-in empties it,
        // while a step that does nothing, asks for a code name or asks for a password leaves it.
        app.ui->signin_status = "old";
        tln::ServerEntry entry;
        entry.name = "Target";
        entry.address = "127.0.0.1";
        entry.port = 9; // nothing answers: the join only starts
        entry.locked = c.locked;
        tln::join_selected_server(app, c.chosen ? &entry : nullptr);
        EXPECT_EQ(app.ui->signin_open, c.outcome == sign_in) << c.what;
        if (c.outcome != joins) { // a join clears the sign-in text itself
            EXPECT_EQ(app.ui->signin_status.empty(), c.outcome == sign_in) << c.what;
        }
        EXPECT_EQ(app.screen == tln::Screen::codename, c.outcome == code_name) << c.what;
        EXPECT_EQ(app.ui->server_password_open, c.outcome == password) << c.what;
        if (c.outcome == joins || c.outcome == password) {
            EXPECT_EQ(app.pending_server.name, "Target") << c.what;
        }
        if (c.outcome == joins) {
            EXPECT_TRUE(app.ui->joining) << c.what;
        }
        // Checked for this outcome alone, since the row with a join under way starts with joining
        // already true.
        if (c.outcome == password) {
            EXPECT_FALSE(app.ui->joining) << c.what;
        }
        // Ends the join that a round may have started before its app is destroyed.
        app.session.leave_server("done");
    }
}

} // namespace
