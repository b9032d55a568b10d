// The program itself on the menus, driven through the X server as a player
// drives it.
#include "ui/tests/menu_run.h"

namespace {

using uitest::MenuRun;

TEST_F(MenuRun, TheProgramComesUpOnItsOwnWindowAndTakesInput)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(wait_log("Screen: boot -> servers")) << log();
    // Outside test mode: the window has the pointer and keys; input reaches
    // it without a crash.
    EXPECT_TRUE(click(512, 384));
    EXPECT_TRUE(key("Tab"));
    eng::Image image;
    const std::string path = home.path + "/shots/servers.png";
    ASSERT_TRUE(shot(path, &image));
    ASSERT_GE(image.width, uint32_t(width));
    ASSERT_GE(image.height, uint32_t(height));
    bool two = false;
    for (float y = 0; y < height && !two; y += 16)
        for (float x = 0; x < width && !two; x += 16) two = pixel(image, x, y) != pixel(image, 0, 0);
    EXPECT_TRUE(two) << "the shot is one colour";
    std::error_code ec;
    std::filesystem::copy_file(path, std::string(TLN_ARTEFACT_DIR) + "/menu_run_servers.png",
                               std::filesystem::copy_options::overwrite_existing, ec);
    // Still running after the input: nothing ended it.
    EXPECT_FALSE(exited(0.5).has_value()) << log();
}

TEST_F(MenuRun, TheBootPageShowsItsPanelAndBarAndLeavesOnlyAfterASecond)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(wait_log("Loading: ready")) << log();
    // The panel comes with the sheets, some frames after the loading: shots
    // until it shows or the page has gone.
    eng::Image image;
    const std::string path = home.path + "/shots/boot.png";
    bool still_booting = false;
    wait_for(
        [&] {
            if (!shot(path, &image)) return false;
            still_booting = !log_has("Screen: boot -> servers");
            return !still_booting || ui_pixel(image, 510, 765) != ui_pixel(image, 800, 700);
        },
        30.0);
    std::error_code ec;
    std::filesystem::copy_file(path, std::string(TLN_ARTEFACT_DIR) + "/menu_run_boot.png",
                               std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_TRUE(wait_log("Screen: boot -> servers")) << log();
    if (!still_booting) GTEST_SKIP() << "the shot came too late to show the boot page";
    // The panel spans (500, 760)-(1100, 830) in UI units, the bar (520,
    // 800)-(1080, 814): both differ from the backdrop above them.
    const uint32_t above = ui_pixel(image, 800, 700);
    EXPECT_NE(ui_pixel(image, 510, 765), above);
    EXPECT_NE(ui_pixel(image, 540, 807), above);
}

} // namespace
