// When the sign-in form may be sent, and what the modals leave in the menu
// state over GUI frames without a backend.
#include <imgui.h>

#include <gtest/gtest.h>

#include "client/app.h"
#include "ui/kit/space.h"
#include "ui/menus/sign_in.h"

namespace {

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

struct SignInFrames : testing::Test {
    ImGuiContext* context = nullptr;
    void SetUp() override
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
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
    frame([&] {
        EXPECT_TRUE(ImGui::IsPopupOpen("Sign in"));
        tln::sign_in_modal(app);
    });
}

} // namespace
