// The Crosshair and Fidelity tabs and the macro page in the real program,
// driven through the X server: a crosshair line a hand has spoilt still
// previews, a swatch recolours the preview at its three centres, the
// opacity slider dragged and the shape clicked reach "settings.cfg" on
// Confirm; a macro typed and global chat switched off, and Fidelity found
// and its render scale stepped, are written too.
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

constexpr float centres[] = {575, 675, 775};

struct OptionsTabsRun : MenuRun {
    eng::Image image;
    std::string path() const { return home.path + "/shots/options_tabs.png"; }

    // The window opened from the server list: its help line's bar is grey
    // until the pointer is over a row.
    void open_options()
    {
        ASSERT_TRUE(start());
        ASSERT_TRUE(wait_log("Screen: boot -> servers")) << log();
        const auto opened = [&] {
            return shot(path(), &image) && pixel(image, 365, 616) == 0xff4e5050u;
        };
        ASSERT_TRUE(open_options_before_sign_in(opened))
            << log();
    }
    // Every preview centre within a few steps of the colour (0xAABBGGRR).
    bool centres_are(uint32_t colour)
    {
        return wait_for(
            [&] {
                if (!shot(path(), &image)) return false;
                for (float x : centres)
                    if (!classic_has(image, colour, x - 1, 455, x + 2, 458, 6)) return false;
                return true;
            },
            20.0);
    }
};

TEST_F(OptionsTabsRun, TheCrosshairTabPreviewsAndWritesWhatWasClickedAndDragged)
{
    // Not a number and no end for length and thickness, a red dot, standing
    // still.
    eng::fs::write_text_atomic(settings_file,
                               "crosshair = 1 1 nan inf 3 1 1.8 0 4 1 0 255 72 60 255\r\n");
    open_options();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(click(198 + 86 * 4 + 41, 213)); // the Crosshair tab
    EXPECT_TRUE(centres_are(0xff3c48ffu)) << "the red dot on all three backgrounds";
    keep_shot("options_crosshair", &image);

    ASSERT_TRUE(click(204, 295)); // Lines off: the dot alone
    ASSERT_TRUE(click(204, 385)); // Dot off too: kept on
    ASSERT_TRUE(click(524 + 37 * 3 + 15, 271)); // Cyan
    EXPECT_TRUE(centres_are(0xffffe45au)) << "the cyan dot";
    // Opacity to its least, the slider drawn there before the file is read.
    ASSERT_TRUE(drag(704, 363, 560, 363, 500, 353, 800, 373));
    EXPECT_EQ(parsed(settings_text()).crosshair.red, 255) << "the working copy only";
    ASSERT_TRUE(click(708, 616)); // Confirm
    ASSERT_TRUE(wait_for([&] { return parsed(settings_text()).crosshair.red == 90; }, 30.0))
        << settings_text();
    const tln::Crosshair saved = parsed(settings_text()).crosshair;
    EXPECT_FALSE(saved.lines);
    EXPECT_TRUE(saved.dot);
    EXPECT_EQ(saved.green, 228);
    EXPECT_EQ(saved.blue, 255);
    EXPECT_EQ(saved.alpha, 60);
    EXPECT_EQ(saved.length, 9) << "not a number: the default kept";
    EXPECT_FALSE(exited(0.3).has_value()) << log();
}

TEST_F(OptionsTabsRun, AMacroTypedGlobalChatOffAndTheFoundFidelityAreWritten)
{
    open_options();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(click(407, 173)); // the macro page
    ASSERT_TRUE(click(524 + 120, 244 + 26 * 4 + 10)); // the tenth field, Alt + 0
    ASSERT_TRUE(type("Hold the bridge"));
    ASSERT_TRUE(click_draws(204, 425, 190, 415, 500, 435)); // Global chat off
    keep_shot("options_macros", &image);

    ASSERT_TRUE(click(235, 173));           // the system page
    ASSERT_TRUE(click(198 + 86 + 41, 213)); // Graphics
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(click(230, 245));
    ASSERT_TRUE(wait_for([&] { return parsed(settings_text()).fidelity_found; }, 30.0))
        << "found, and written at once";
    ASSERT_TRUE(click_draws(635, 475, 400, 465, 830, 485)); // Render scale, left: 85%
    keep_shot("options_fidelity", &image);
    ASSERT_TRUE(click(708, 616)); // Confirm
    ASSERT_TRUE(wait_for([&] { return !parsed(settings_text()).global_chat; }, 30.0))
        << settings_text();
    const tln::Settings saved = parsed(settings_text());
    EXPECT_EQ(saved.macros[0], "Hold the bridge");
    EXPECT_TRUE(saved.fidelity);
    EXPECT_EQ(saved.fidelity_style.render_scale, 0.85f);
    EXPECT_FALSE(exited(0.3).has_value()) << log();
}

} // namespace
