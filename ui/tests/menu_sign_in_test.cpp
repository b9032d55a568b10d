// When the sign-in form may be sent, and what the modals leave in the menu
// state over GUI frames without a backend.
#include <imgui.h>

#include <gtest/gtest.h>

#include "client/app.h"
#include "ui/kit/space.h"
#include "ui/menus/sign_in.h"

namespace {

// Signing in needs a name of at least three characters and any password at all; creating an
// account also needs a password of eight and the same text twice. The rows sit on both sides of
// each limit: "vi" fails where "vip" passes, and seven digits fail where eight pass.
TEST(SignInForm, IsCompleteOnlyWithAUsernameOfThreeAndTheRightPasswords)
{
    struct Case {
        bool create;
        const char *user, *password, *again;
        bool complete;
    } cases[] = {
        {false, "vi", "secret", "", false},
        {false, "vip", "secret", "", true},
        {false, "vip", "", "", false},
        {false, "vip", "x", "other", true}, // the second field counts only when creating
        {true, "vip", "1234567", "1234567", false},
        {true, "vip", "12345678", "12345678", true},
        {true, "vip", "12345678", "12345679", false},
        {true, "vi", "12345678", "12345678", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::sign_in_form_complete(c.create, c.user, c.password, c.again), c.complete)
            << c.create << " " << c.user << " " << c.password << " " << c.again;
}

// A bare ImGui context with no platform or renderer behind it, so SetUp fills in by hand what
// NewFrame needs: a display size, a time step and the flag that lets fonts go without a prebuilt
// atlas.
struct SignInFrames : testing::Test {
    ImGuiContext* context = nullptr;
    void SetUp() override
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // A null name keeps ImGui from reading or writing its layout file, so no run inherits
        // window places from another.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1600, 900);
        io.DeltaTime = 1.0f / 60.0f;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    }
    void TearDown() override { ImGui::DestroyContext(context); }
    template <class F> void frame(F draw)
    {
        ImGui::NewFrame();
        draw();
        ImGui::Render();
    }
};

TEST_F(SignInFrames, TheModalOpensAsAPopupAndStaysWantedWhileShown)
{
    tln::App app;
    app.ui->signin_open = true;
    for (int i = 0; i < 3; ++i) frame([&] { tln::sign_in_modal(app); });
    EXPECT_TRUE(app.ui->signin_open);
    // The popup query works only between NewFrame and Render. It comes before this frame's modal
    // call, so it sees the popup that the three earlier frames left open.
    frame([&] {
        EXPECT_TRUE(ImGui::IsPopupOpen("Sign in"));
        tln::sign_in_modal(app);
    });
}

} // namespace

#include "ui/kit/classic/space.h"
#include "ui/menus/joining.h"
#include "ui/menus/servers.h"
#include "ui/tests/bare_menu_rig.h"

namespace {

// The window keeps the form it showed last; a player who asks to sign in,
// or to join while signed out, gets the sign-in form all the same.
struct SignInRoads : menutest::BareMenuRig {
    // Sets the state in which the sign-in form has to be chosen anew: window closed, create form
    // shown last. Code that merely reopened the window would leave create_account true and fail
    // the checks.
    void leave_on_create_form()
    {
        app.ui->signin_open = false;
        app.ui->create_account = true;
    }
};

TEST_F(SignInRoads, TheServerListsSignInButtonOpensTheSignInForm)
{
    app.screen = tln::Screen::servers;
    app.options.user = "someone"; // no sign-in window of its own accord
    leave_on_create_form();
    auto draw = [&] { tln::servers_page(app); };
    settle(draw);
    ASSERT_FALSE(app.ui->signin_open);
    // The middle of the button's classic rectangle, (415.5, 146), turned into screen pixels. It is
    // worked out after settle, once the page has been drawn.
    const ImVec2 at = tln::ui::classic_to_screen((369 + 462) / 2.0f, (127 + 165) / 2.0f);
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(at.x, at.y);
    // The pointer rests on the button for two frames before the press. Press and release then get
    // a frame each, because an ImGui button fires on the release.
    frame(draw);
    frame(draw);
    io.AddMouseButtonEvent(0, true);
    frame(draw);
    io.AddMouseButtonEvent(0, false);
    frame(draw);
    ASSERT_TRUE(app.ui->signin_open);
    EXPECT_FALSE(app.ui->create_account);
}

TEST_F(SignInRoads, JoiningWhileSignedOutOpensTheSignInForm)
{
    tln::ServerEntry entry;
    entry.name = "Target";
    entry.address = "127.0.0.1";
    entry.port = 9;
    leave_on_create_form();
    tln::join_selected_server(app, &entry);
    EXPECT_TRUE(app.ui->signin_open);
    EXPECT_FALSE(app.ui->create_account);
    // Both fields are put back before the second road. Otherwise its checks would pass on what
    // join_selected_server had already set.
    leave_on_create_form();
    app.join_server(entry, "");
    EXPECT_TRUE(app.ui->signin_open);
    EXPECT_FALSE(app.ui->create_account);
}

TEST_F(SignInRoads, CreateAnAccountStillSwitchesTheOpenWindowToItsForm)
{
    auto draw = [&] { tln::sign_in_modal(app); };
    // Starts from the sign-in form, so create_account can become true only through the click
    // below.
    tln::open_sign_in_form(*app.ui);
    settle(draw);
    ASSERT_TRUE(shown("Sign in"));
    ASSERT_TRUE(click("Sign in", "Create an account", draw));
    EXPECT_TRUE(app.ui->create_account);
    EXPECT_TRUE(app.ui->signin_open);
}

} // namespace
