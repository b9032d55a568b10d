// The road onto a server in the program itself, driven by real clicks and
// keys: the sign-in modal, the code name page, the server list with its
// tabs, context menu and settings, joining This PC, the quit question, and
// the stand-in service answering badly. Places are the classic units of
// the 1024 x 768 window (one unit a pixel), read off its shots.
#include "ui/tests/menu_run.h"

namespace {

using uitest::MenuRun;
using namespace std::chrono_literals;

// The sign-in modal, signing in.
constexpr float user_x = 510, user_y = 341, password_y = 387;
constexpr float sign_in_x = 438, sign_in_y = 459, create_x = 585;
// ... and making an account.
constexpr float new_user_y = 336, new_password_y = 382, new_again_y = 428, create_button_y = 500;
// The server list.
constexpr float sign_out_x = 415, sign_out_y = 145;
constexpr float first_row_y = 205, second_row_y = 225;
constexpr float exit_x = 984, exit_y = 32;
// The quit question (UI units 420 x 190 centred): Leave, Stay.
constexpr float leave_x = 438, stay_x = 585, quit_buttons_y = 420;

constexpr uint32_t status_green = 0xff58c47e;
constexpr uint32_t list_green = 0xff48d060;
constexpr uint32_t official_blue = 0xff6ec4e0;
// The modals' error text is light red.
bool reddish(int r, int g, int b)
{
    return r > 160 && r > g + 60 && r > b + 60;
}

class MenuRoad : public MenuRun {
protected:
    // The program on the server list, its sign-in modal up by itself.
    void SetUp() override
    {
        MenuRun::SetUp();
        if (IsSkipped()) return;
        standin.add_user("vip", "right-password", "vip-token", {2001, "Vip", 0, 0, 0, 1, 0});
    }

    bool on_servers()
    {
        if (!start()) return false;
        if (!wait_log("Screen: boot -> servers")) return false;
        std::this_thread::sleep_for(1200ms);
        return true;
    }

    void type_at(float x, float y, const std::string& text)
    {
        click(x, y);
        type(text);
    }

    bool sign_in(const std::string& user, const std::string& password)
    {
        type_at(user_x, user_y, user);
        type_at(user_x, password_y, password);
        return key("Return");
    }

    bool requested(const std::string& path, size_t n = 1, double seconds = 10.0)
    {
        return wait_for([&] { return standin.count(path) >= n; }, seconds);
    }
};

TEST_F(MenuRoad, ANewAccountIsMadeInTheSignInModalAndLandsOnTheCodeNamePage)
{
    ASSERT_TRUE(on_servers()) << log();
    eng::Image before;
    ASSERT_TRUE(keep_shot("sign_in", &before));
    // The modal's panel lies over the list.
    EXPECT_NE(classic_pixel(before, 380, 300), classic_pixel(before, 380, 650));

    click(create_x, sign_in_y);
    std::this_thread::sleep_for(500ms); // the modal fades in anew at its new height
    type_at(user_x, new_user_y, "recruit7");
    type_at(user_x, new_password_y, "long-password");
    type_at(user_x, new_again_y, "long-password");
    click(sign_in_x, create_button_y);
    keep_shot("create_sent");
    ASSERT_TRUE(requested("/v1/account/create"));
    ASSERT_TRUE(wait_log("Screen: servers -> codename")) << log();
    const auto made = standin.requests_to("/v1/account/create");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].json().find("username").as_string(), "recruit7");
    std::this_thread::sleep_for(600ms);
    eng::Image page;
    ASSERT_TRUE(keep_shot("codename", &page));
}

TEST_F(MenuRoad, AWrongPasswordShowsTheServiceTextInTheModal)
{
    ASSERT_TRUE(on_servers()) << log();
    ASSERT_TRUE(sign_in("vip", "wrong-password"));
    ASSERT_TRUE(requested("/v1/session"));
    std::this_thread::sleep_for(500ms);
    eng::Image image;
    ASSERT_TRUE(keep_shot("wrong_password", &image));
    EXPECT_GT(classic_count(image, reddish, 360, 400, 664, 520), 20) << "no message in the modal";
    EXPECT_FALSE(log_has("Screen: servers ->")) << log();
}

TEST_F(MenuRoad, KeepMeSignedInSurvivesARestartAndSignOutEndsIt)
{
    ASSERT_TRUE(on_servers()) << log();
    ASSERT_TRUE(sign_in("vip", "right-password"));
    ASSERT_TRUE(requested("/v1/session"));
    ASSERT_TRUE(wait_for([&] { return settings_text().find("vip") != std::string::npos; }, 10))
        << settings_text();
    stop();
    standin.clear_requests();

    ASSERT_TRUE(on_servers()) << log();
    ASSERT_TRUE(requested("/v1/me"));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(standin.count("/v1/session"), 0u);
    eng::Image image;
    ASSERT_TRUE(keep_shot("resumed", &image));
    // No sign-in modal over the list, which stands undimmed: the status
    // line's text and This PC's condition in their colours.
    EXPECT_EQ(classic_pixel(image, 380, 300), classic_pixel(image, 380, 650));
    EXPECT_TRUE(classic_has(image, status_green, 0, 748, 258, 768)) << "status line";
    // The list's text comes through a hair lighter or darker.
    EXPECT_TRUE(classic_has(image, list_green, 20, first_row_y - 8, 110, first_row_y + 8, 3))
        << "This PC's condition";

    click(sign_out_x, sign_out_y);
    ASSERT_TRUE(requested("/v1/session/end"));
}

TEST_F(MenuRoad, ExitAsksFirstStayKeepsTheProgramAndLeaveEndsIt)
{
    ASSERT_TRUE(on_servers()) << log();
    ASSERT_TRUE(sign_in("vip", "right-password"));
    ASSERT_TRUE(requested("/v1/session"));
    std::this_thread::sleep_for(500ms);
    click(exit_x, exit_y);
    std::this_thread::sleep_for(500ms);
    eng::Image asked;
    ASSERT_TRUE(keep_shot("quit", &asked));
    click(stay_x, quit_buttons_y);
    EXPECT_FALSE(exited(1.0).has_value());
    click(exit_x, exit_y);
    std::this_thread::sleep_for(500ms);
    click(leave_x, quit_buttons_y);
    std::optional<int> status = exited(10.0);
    ASSERT_TRUE(status.has_value()) << log();
    EXPECT_EQ(*status, 0);
}

} // namespace
