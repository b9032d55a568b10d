// The Crosshair and Fidelity tabs and the macro page in the whole Options
// window on a real display, with the fixture's sheets: the preview's
// crosshair read back at its three centres, opening with the spread cycle,
// the chosen swatch's frame, a grey row while Fidelity is off. With
// TLN_KEEP_SHOTS set to a folder the pictures are kept there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/app.h"
#include "eng/files.h"
#include "gui/motion.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/sheets.h"
#include "ui/kit/tests/display_rig.h"
#include "ui/kit/timers.h"
#include "ui/menus/options/options.h"
#include "ui/menus/windows.h"

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb rgb(uint32_t colour)
{
    return {int(colour & 0xff), int(colour >> 8 & 0xff), int(colour >> 16 & 0xff)};
}

class OptionsTabShots : public uitest::KitOnDisplay {
protected:
    engtest::TempFolder temp{"options-tabs"};
    tln::App app;

    void SetUp() override
    {
        KitOnDisplay::SetUp();
        if (HasFatalFailure()) return;
        TlnGui::GetMotionSettings()->window_animations = false;
        const std::string folder = temp.path + "/corvane";
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder));
        ASSERT_TRUE(app.data.set_root(folder));
        ASSERT_TRUE(tln::ui::load_sheet_pixels(app.sheets, app.data));
        ASSERT_TRUE(tln::ui::upload_sheets(app.sheets, device.get()));
        tln::ui::set_sheets(&app.sheets);
        app.window.width = 1920;
        app.window.height = 1080;
    }
    void TearDown() override
    {
        tln::ui::set_sheets(nullptr);
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        KitOnDisplay::TearDown();
    }

    // Frames of the window at one frame time, the pointer at a classic
    // place (off the window by default); the last one read back.
    eng::Image shot(double time, const char* name, float x = 100, float y = 700)
    {
        eng::Image picture;
        for (int i = 0; i < 6; ++i) {
            app.frame_time = time;
            tln::ui::set_time(time);
            tln::ui::set_classic_space();
            const ImVec2 p = tln::ui::classic_to_screen(x, y);
            ImGui::GetIO().AddMousePosEvent(p.x, p.y);
            begin(0.1f);
            tln::options_modal(app);
            end(i == 5 ? &picture : nullptr);
        }
        if (const char* keep = std::getenv("TLN_KEEP_SHOTS")) {
            const std::vector<uint8_t> png = eng::encode_png(picture);
            eng::fs::write_file_atomic(std::string(keep) + "/" + name, png.data(), png.size());
        }
        return picture;
    }
    static Rgb at_pixel(const eng::Image& img, int x, int y)
    {
        const uint8_t* px = &img.pixels[(size_t(y) * img.width + size_t(x)) * 4];
        return {px[0], px[1], px[2]};
    }
    // The pixel the crosshair drawer centres on for a classic point, moved
    // by whole pixels.
    static Rgb around(const eng::Image& img, float cx, float cy, int dx, int dy)
    {
        const ImVec2 p = tln::ui::classic_to_screen(cx, cy);
        return at_pixel(img, int(std::floor(p.x + 0.5f)) + dx, int(std::floor(p.y + 0.5f)) + dy);
    }
    static Rgb brightest(const eng::Image& img, float left, float top, float right, float bottom)
    {
        const ImVec2 a = tln::ui::classic_to_screen(left, top);
        const ImVec2 b = tln::ui::classic_to_screen(right, bottom);
        Rgb best{0, 0, 0};
        for (int y = int(a.y); y < int(b.y); ++y)
            for (int x = int(a.x); x < int(b.x); ++x) {
                const Rgb c = at_pixel(img, x, y);
                if (c.r + c.g + c.b > best.r + best.g + best.b) best = c;
            }
        return best;
    }
};

// A text's brightest pixel is its colour up to the edge smoothing.
void expect_text(Rgb got, Rgb want, const char* what)
{
    EXPECT_NEAR(got.r, want.r, 8) << what;
    EXPECT_NEAR(got.g, want.g, 8) << what;
    EXPECT_NEAR(got.b, want.b, 8) << what;
}

constexpr float centres[] = {575, 675, 775};
constexpr uint32_t backgrounds[] = {0xff1d2122u, 0xff7c8d96u, 0xffe8c8a8u};

TEST_F(OptionsTabShots, TheDotPresetSitsOnEveryPreviewCentre)
{
    tln::open_options(app, 0, 4);
    tln::Crosshair& c = app.ui->options_settings.crosshair;
    tln::Settings::apply_crosshair_preset(c, 4, c); // "Dot"
    c.red = 255, c.green = 72, c.blue = 60, c.alpha = 255;
    const eng::Image picture = shot(20.0, "options_crosshair_dot.png");
    ASSERT_EQ(picture.width, 1600u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(around(picture, centres[i], 456, 0, 0), (Rgb{255, 72, 60})) << "centre " << i;
        // Past the dot and its edge: the background of that third.
        EXPECT_EQ(around(picture, centres[i], 456, 8, 0), rgb(backgrounds[i])) << "beside " << i;
    }
}

TEST_F(OptionsTabShots, TheLinesOpenOverTheLastPartOfTheCycleOnlyWithTheAim)
{
    tln::open_options(app, 0, 4);
    tln::Crosshair& c = app.ui->options_settings.crosshair; // "Classic": gap 3, length 9
    c.alpha = 255;
    const Rgb green{120, 255, 90};
    struct Case {
        const char* what;
        bool follows;
        double time; // 2.6 s into the 3.2 s cycle: spread 12
        Rgb at_7, at_19;
    };
    const Case cases[] = {
        {"closed", true, 32.0, green, rgb(backgrounds[1])},
        {"open", true, 32.0 + 2.6, rgb(backgrounds[1]), green},
        {"standing still", false, 32.0 + 2.6, green, rgb(backgrounds[1])},
    };
    for (const Case& k : cases) {
        c.follow_spread = k.follows;
        const eng::Image picture = shot(k.time, "options_crosshair.png");
        EXPECT_EQ(around(picture, 675, 456, 0, 0), rgb(backgrounds[1])) << k.what << ": the gap";
        EXPECT_EQ(around(picture, 675, 456, 7, 0), k.at_7) << k.what;
        EXPECT_EQ(around(picture, 675, 456, 19, 0), k.at_19) << k.what;
        EXPECT_EQ(around(picture, 675, 456, 0, -7), k.at_7) << k.what << ": the upper line";
    }
}

TEST_F(OptionsTabShots, TheChosenSwatchIsFramedInWhite)
{
    tln::open_options(app, 0, 4);
    tln::Crosshair& c = app.ui->options_settings.crosshair;
    const tln::CrosshairColour& cyan = tln::Settings::crosshair_colour(3);
    c.red = cyan.red, c.green = cyan.green, c.blue = cyan.blue;
    const eng::Image picture = shot(20.0, "options_crosshair_cyan.png");
    const float left = 524 + 37 * 3;
    const ImVec2 corner = tln::ui::classic_to_screen(left, 262);
    EXPECT_EQ(at_pixel(picture, int(corner.x) + 1, int(corner.y) + 9), (Rgb{255, 255, 255}));
    const ImVec2 inside = tln::ui::classic_to_screen(left + 15, 271);
    EXPECT_EQ(at_pixel(picture, int(inside.x), int(inside.y)), (Rgb{90, 228, 255}));
    // Green, not chosen: its own colour up to a dark frame.
    const ImVec2 green = tln::ui::classic_to_screen(524, 262);
    EXPECT_EQ(at_pixel(picture, int(green.x) + 3, int(green.y) + 9), (Rgb{120, 255, 90}));
}

TEST_F(OptionsTabShots, FidelityOffGreysTheLookAndOnLightsIt)
{
    app.settings.fidelity_found = true;
    tln::open_options(app, 0, 5);
    tln::Settings& edit = app.ui->options_settings;
    edit.fidelity = false;
    const Rgb grey = rgb(tln::options_colour::label_disabled);
    const Rgb lit = rgb(tln::options_colour::label);
    const eng::Image off = shot(20.0, "options_fidelity_off.png");
    expect_text(brightest(off, 198, 284, 300, 302), grey, "Look");
    expect_text(brightest(off, 524, 284, 626, 302), grey, "Exposure");
    expect_text(brightest(off, 198, 262, 300, 280), lit, "Fidelity itself");
    edit.fidelity = true;
    edit.fidelity_style.shade = 0;
    const eng::Image on = shot(20.0, "options_fidelity_on.png");
    expect_text(brightest(on, 198, 284, 300, 302), lit, "Look");
    expect_text(brightest(on, 198, 330, 300, 348), grey, "Strength, no contact shadow");
}

TEST_F(OptionsTabShots, TheMacroPageShowsItsLines)
{
    tln::open_options(app, 2, 0);
    app.ui->options_settings.macros[0] = "Hold the bridge";
    const eng::Image picture = shot(20.0, "options_macros.png");
    // The field's white text over its dark ground, in the tenth row.
    EXPECT_EQ(brightest(picture, 580, 348, 826, 368), (Rgb{255, 255, 255}));
    EXPECT_EQ(brightest(picture, 580, 322, 826, 342).r < 200, true) << "an empty field";
}

} // namespace
