// The Options window in the real program, driven through the X server: it
// opens from the server list and stays open when the sign-in question
// would ask by itself, its help line lights up under the pointer, and a
// control's change reaches "settings.cfg" on Confirm.
#include "client/settings/settings.h"
#include "ui/tests/menu_run.h"

namespace {

using uitest::MenuRun;

tln::Settings parsed(const std::string& text)
{
    tln::Settings s;
    tln::Settings::load_text(s, text);
    return s;
}

TEST_F(MenuRun, OptionsOpensFromTheServerListAndConfirmWritesTheFile)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(wait_log("Screen: boot -> servers")) << log();
    const float before = parsed(settings_text()).fov;
    eng::Image image;
    const std::string path = home.path + "/shots/options.png";
    const auto opened = [&] {
        // The help line's bar, grey until the pointer is over a row.
        return shot(path, &image) && pixel(image, 365, 616) == 0xff4e5050u;
    };
    ASSERT_TRUE(open_options_before_sign_in(opened))
        << log();

    ASSERT_TRUE(move(560, 271)); // the Renderer row
    EXPECT_TRUE(
        wait_for([&] { return shot(path, &image) && pixel(image, 365, 616) == 0xff50e4cau; }, 30.0))
        << "the help line accent" << log();
    keep_shot("options_display", &image);

    // Opened before the sign-in question asks by itself, and kept open past
    // its time: the question waits for the window. What is judged is what
    // does not happen over that time, so the test lets the time pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(shot(path, &image));
    EXPECT_EQ(pixel(image, 365, 616), 0xff50e4cau) << "still open";

    // Field of view clicked near its right end: in the working copy only
    // until Confirm.
    // The slider drawn at its new value, before the file is read.
    ASSERT_TRUE(click_draws(774, 377, 300, 365, 830, 389));
    EXPECT_EQ(parsed(settings_text()).fov, before);
    ASSERT_TRUE(click(708, 616)); // Confirm
    EXPECT_TRUE(wait_for([&] { return parsed(settings_text()).fov > before + 10; }, 20.0))
        << settings_text();
    EXPECT_FALSE(exited(0.3).has_value()) << log();
}

} // namespace
