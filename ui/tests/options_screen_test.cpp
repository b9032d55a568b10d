// The Options window on a real display, over a bare application: the help
// line's accent bar lit while the pointer is over a row and grey otherwise,
// and a label drawn grey while its row is disabled. The pictures of the
// first four tabs are saved as "ui_options_*.png" in the build folder.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <string>

#include "client/app.h"
#include "eng/files.h"
#include "eng/image.h"
#include "gui/motion.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/tests/display_rig.h"
#include "ui/menus/options/options.h"
#include "ui/menus/windows.h"

namespace {

struct Rgb {
    int r, g, b;
};

class OptionsScreen : public uitest::KitOnDisplay {
protected:
    tln::App app;

    // The modal's fade-in runs on the wall clock: a quick run of frames ends
    // inside it and reads every colour a step dark.
    void SetUp() override
    {
        KitOnDisplay::SetUp();
        TlnGui::GetMotionSettings()->window_animations = false;
    }
    void TearDown() override
    {
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        KitOnDisplay::TearDown();
    }

    // Frames of the window with the pointer at a classic place; the last
    // one read back.
    eng::Image shot(float x, float y)
    {
        eng::Image picture;
        for (int i = 0; i < 4; ++i) {
            tln::ui::set_classic_space();
            const ImVec2 p = tln::ui::classic_to_screen(x, y);
            ImGui::GetIO().AddMousePosEvent(p.x, p.y);
            begin(0.1f);
            tln::options_modal(app);
            end(i == 3 ? &picture : nullptr);
        }
        return picture;
    }
    Rgb at(const eng::Image& img, float x, float y)
    {
        const ImVec2 p = tln::ui::classic_to_screen(x, y);
        const uint8_t* px = &img.pixels[(size_t(p.y) * img.width + size_t(p.x)) * 4];
        return {px[0], px[1], px[2]};
    }
    // The brightest pixel of a classic rectangle: a text's full colour.
    Rgb brightest(const eng::Image& img, float left, float top, float right, float bottom)
    {
        const ImVec2 a = tln::ui::classic_to_screen(left, top);
        const ImVec2 b = tln::ui::classic_to_screen(right, bottom);
        Rgb best{0, 0, 0};
        for (int y = int(a.y); y < int(b.y); ++y)
            for (int x = int(a.x); x < int(b.x); ++x) {
                const uint8_t* px = &img.pixels[(size_t(y) * img.width + size_t(x)) * 4];
                if (px[0] + px[1] + px[2] > best.r + best.g + best.b) best = {px[0], px[1], px[2]};
            }
        return best;
    }
    void save(const eng::Image& picture, const char* name)
    {
        const std::string path = std::string(TLN_TEST_HELPER_DIR) + "/" + name;
        const std::vector<uint8_t> png = eng::encode_png(picture);
        ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));
    }
};

void expect_rgb(Rgb got, Rgb want, int tolerance, const char* what)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

TEST_F(OptionsScreen, TheHelpLinesAccentAndAGreyLabel)
{
    app.window.width = 1920;
    app.window.height = 1080;
    tln::open_options(app, 0, 0);
    app.ui->options_settings.vsync = true; // Frame limit is grey

    const eng::Image idle = shot(450, 560); // over no row
    ASSERT_EQ(idle.width, 1600u);
    save(idle, "ui_options_display.png");
    expect_rgb(at(idle, 365, 616), {0x50, 0x50, 0x4e}, 3, "the bar without a text");
    expect_rgb(brightest(idle, 524, 324, 626, 342), {0x80, 0x80, 0x7a}, 8,
               "the Frame limit label, disabled");
    expect_rgb(brightest(idle, 524, 346, 626, 364), {0xce, 0xce, 0xc8}, 8,
               "the Brightness label, enabled");

    const eng::Image over = shot(240, 271); // the Display row's label
    expect_rgb(at(over, 365, 616), {0xca, 0xe4, 0x50}, 3, "the accent bar with a text");
    // The help text is drawn in the label colour inside the line.
    expect_rgb(brightest(over, 370, 600, 658, 635), {0xce, 0xce, 0xc8}, 8, "the help text");

    const char* const tabs[] = {"ui_options_graphics.png", "ui_options_sound.png",
                                "ui_options_game.png"};
    for (int tab = 1; tab <= 3; ++tab) {
        app.ui->options_system_tab = tab;
        save(shot(450, 560), tabs[tab - 1]);
    }
}

} // namespace
