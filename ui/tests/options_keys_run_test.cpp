// Key bindings in the real program, driven through the X server: a plate
// clicked waits for a key in its colour, a key pressed binds it, Escape
// ends a capture with the window left open, Backspace unbinds, and
// Confirm writes the bindings to "settings.cfg".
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

// Close to the plates' value colour (0xff5edde0): told apart by red.
constexpr uint32_t waiting = 0xff5adcffu;

// A plate takes no key for its first 0.2 s of capture, on the program's
// clock, and nothing on the screen shows when that guard ends: a key for a
// plate seen waiting goes after a pause longer than the guard, counted from
// the shot that showed it, which came after the capture began.
void past_the_capture_guard()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TEST_F(MenuRun, KeyPlatesCaptureKeysAndConfirmSavesThem)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(wait_log("Screen: boot -> servers")) << log();
    eng::Image image;
    const std::string path = home.path + "/shots/options_keys.png";
    const auto opened = [&] { return shot(path, &image) && pixel(image, 365, 616) == 0xff4e5050u; };
    ASSERT_TRUE(open_options_before_sign_in(opened)) << log();
    ASSERT_TRUE(click(321, 173)); // the "controls" page
    const float jump = 262 + 19 * 4, crouch = jump + 19, walk = crouch + 19;
    const auto plate_waits = [&](float y) {
        return shot(path, &image) && classic_has(image, waiting, 406, y + 1, 500, y + 17, 10);
    };
    EXPECT_FALSE(plate_waits(jump));

    ASSERT_TRUE(click(453, jump + 9));
    ASSERT_TRUE(wait_for([&] { return plate_waits(jump); }, 20.0)) << "the plate waits";
    keep_shot("options_keys_capture", &image);
    past_the_capture_guard();
    ASSERT_TRUE(key("k"));
    EXPECT_TRUE(wait_for([&] { return !plate_waits(jump); }, 20.0)) << "K taken";

    // Escape ends Crouch's capture; the window stays.
    ASSERT_TRUE(click(453, crouch + 9));
    ASSERT_TRUE(wait_for([&] { return plate_waits(crouch); }, 20.0));
    past_the_capture_guard();
    ASSERT_TRUE(key("Escape"));
    EXPECT_TRUE(wait_for([&] { return !plate_waits(crouch); }, 20.0));

    // Backspace leaves Walk unbound; Right Shift goes to Crouch. Walk's
    // plate waiting is drawn on a frame after the one that took the Escape:
    // the window is still open in that shot.
    ASSERT_TRUE(click(453, walk + 9));
    ASSERT_TRUE(wait_for([&] { return plate_waits(walk); }, 20.0)) << "the window closed";
    EXPECT_EQ(pixel(image, 365, 616) & 0xffffffu, 0x4e5050u) << "the window is still open";
    past_the_capture_guard();
    ASSERT_TRUE(key("BackSpace"));
    ASSERT_TRUE(click(453, crouch + 9));
    ASSERT_TRUE(wait_for([&] { return plate_waits(crouch); }, 20.0));
    past_the_capture_guard();
    ASSERT_TRUE(key("Shift_R"));
    EXPECT_TRUE(wait_for([&] { return !plate_waits(crouch); }, 20.0));
    keep_shot("options_keys_bound", &image);

    EXPECT_EQ(parsed(settings_text()).keys[4], ' ') << "nothing saved before Confirm";
    ASSERT_TRUE(click(708, 616)); // Confirm
    EXPECT_TRUE(wait_for([&] { return parsed(settings_text()).keys[4] == 'K'; }, 20.0))
        << settings_text();
    const std::string text = settings_text();
    EXPECT_NE(text.find("bind_walk = NONE"), std::string::npos) << text;
    EXPECT_EQ(parsed(text).keys[5], 161) << text;
    EXPECT_FALSE(exited(0.3).has_value()) << log();
}

} // namespace
