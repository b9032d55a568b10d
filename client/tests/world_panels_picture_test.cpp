// The fixed HUD panels, the announcements and the mission panel drawn by the
// real GUI host on a private X server with the fixture's generated HUD
// pictures; the frame is read back, saved as "hud_panels.png" among the
// build's artefacts for a look, and checked where the pictures and bars lie.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "client/app.h"
#include "client/world/world.h"
#include "eng/files.h"
#include "eng/image.h"
#include "ui/kit/images.h"
#include "ui/kit/space.h"
#include "ui/kit/tests/display_rig.h"
#include "ui/kit/timers.h"

namespace {

constexpr uint16_t m4a1 = 10, m67 = 51, m9_knife = 54;

struct Rgb {
    int r, g, b;
};

class PanelsPicture : public uitest::KitOnDisplay {
protected:
    engtest::TempFolder temp{"hud-panels-picture"};
    tln::App app;
    std::unique_ptr<tln::GameWorld> w;

    void SetUp() override
    {
        KitOnDisplay::SetUp();
        if (HasFatalFailure()) return;
        const std::string folder = temp.path + "/corvane";
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder));
        ASSERT_TRUE(cvtest::write_hud_panel_fixture(folder));
        ASSERT_TRUE(app.data.set_root(folder));
        app.sheets.data = &app.data;
        app.sheets.device = device.get();
        tln::ui::set_sheets(&app.sheets);
        app.frame_time = 100.0;
        w = std::make_unique<tln::GameWorld>(app);
        w->own_id = 1;
        w->alive = true;
        w->soldiers[1].force = 10; // drawn as gsg9
        w->settings.mode = 0;
        w->settings.map = "missile";
        w->settings.goal = 5;
        w->settings.time_limit = 3;
        w->round_time_left = 24.3f;
        w->round = 2;
        w->red_score = 3;
        w->blue_score = 1;
        w->health = 25;
        w->loadout[0] = m4a1, w->magazine[0] = 6, w->reserve[0] = 90;
        w->loadout[2] = m9_knife;
        w->loadout[3] = m67, w->magazine[3] = 1, w->reserve[3] = 1;
        w->slot = 0;
        w->weapon_state[2] = 1.2f; // half-way through the reload
        w->drawn_at = app.frame_time - 1;
        w->banner = "RED TEAM WINS THE ROUND";
        w->banner_at = app.frame_time - 1;
        w->notices.push_back({"REBIRTH", "Rise again where you fell", app.frame_time - 1});
    }
    void TearDown() override
    {
        w.reset();
        tln::ui::set_sheets(nullptr);
        tln::ui::clear_images(app.sheets);
        KitOnDisplay::TearDown();
    }

    eng::Image frame(bool mission)
    {
        eng::Image picture;
        tln::ui::set_time(0);
        begin(0.25f);
        w->draw_round_timer();
        w->draw_player_panel();
        w->draw_ammo_panel();
        w->draw_weapon_bar(app.frame_time);
        w->draw_announcements(app.frame_time);
        if (mission) w->draw_mission();
        end(&picture);
        return picture;
    }
    static Rgb at(const eng::Image& im, int x, int y)
    {
        const uint8_t* p = &im.pixels[(size_t(y) * im.width + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // Whether a pixel of the box [x0, x1) x [y0, y1) passes: the fixture's
    // digits and weapon picture carry drawn glyphs, so a single point may
    // fall between strokes.
    template <class Pass>
    static bool any_in(const eng::Image& im, int x0, int y0, int x1, int y1, Pass pass)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pass(at(im, x, y))) return true;
        return false;
    }
    static void save(const eng::Image& im, const std::string& name)
    {
        const std::vector<uint8_t> png = eng::encode_png(im);
        const std::string path = std::string(TLN_ARTEFACT_DIR) + "/" + name + ".png";
        EXPECT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size())) << path;
    }
};

void expect_rgb(Rgb got, Rgb want, const char* what)
{
    EXPECT_NEAR(got.r, want.r, 4) << what;
    EXPECT_NEAR(got.g, want.g, 4) << what;
    EXPECT_NEAR(got.b, want.b, 4) << what;
}

TEST_F(PanelsPicture, PanelsPicturesAndBarsWhereTheyBelong)
{
    // First without the weapon bar.
    w->drawn_at = tln::long_ago;
    const eng::Image shot = frame(false);
    ASSERT_EQ(shot.width, 1600u);
    ASSERT_EQ(shot.height, 900u);
    save(shot, "hud_panels");

    // The team marks, centred 118 either side of the middle, 12..56 high.
    expect_rgb(at(shot, 800 - 118, 40), {0xD0, 0x20, 0x20}, "red mark");
    expect_rgb(at(shot, 800 + 118, 40), {0x30, 0x60, 0xD0}, "blue mark");
    // The gsg9 figure standing, 50 x 100 from (12, H - 112).
    expect_rgb(at(shot, 37, 900 - 62), {0x60, 0xA0, 0x60}, "figure");
    // HP 25 in light red digits; its bar light red over 40 of its 160
    // units, the dark trough after it.
    EXPECT_TRUE(any_in(shot, 66, 815, 110, 850, [](Rgb d) { return d.r > d.g + 50; }));
    const Rgb low = {int(0.886f * 255), int(0.424f * 255), int(0.424f * 255)};
    expect_rgb(at(shot, 90, 900 - 10), low, "HP bar");
    EXPECT_LT(at(shot, 200, 900 - 10).r, 40);
    // The rounds in amber: 6 of 30.
    EXPECT_TRUE(any_in(shot, 1600 - 60, 900 - 165, 1600 - 22, 900 - 135,
                       [](Rgb r) { return r.r > 150 && r.r > r.b + 80; }));
    // The reload bar half filled: gold on the left, dark on the right.
    const Rgb filled = at(shot, 800 - 60, 450 + 64);
    const Rgb empty = at(shot, 800 + 60, 450 + 64);
    EXPECT_GT(filled.r, 100);
    EXPECT_LT(empty.r, 30);
    // Nothing in the middle but the backdrop.
    expect_rgb(at(shot, 1000, 495), {64, 64, 64}, "backdrop");

    // A second after a switch, with the mission panel open.
    w->drawn_at = app.frame_time - 1;
    const eng::Image with_bar = frame(true);
    save(with_bar, "hud_panels_weapon_bar_mission");
    // The held rifle's plain picture in the weapon bar's first cell, fitted
    // right of the key at full brightness, under the timer band.
    const float x0 = (1600 - (4 * 240 + 18)) / 2.0f;
    // Its ground, 0x506070, between the letters of its label.
    EXPECT_TRUE(any_in(with_bar, int(x0 + 134), 92 + 42, int(x0 + 146), 92 + 54, [](Rgb p) {
        return std::abs(p.r - 0x70) <= 4 && std::abs(p.g - 0x60) <= 4 && std::abs(p.b - 0x50) <= 4;
    })) << "weapon bar picture";
    // The band's red mark is still there above the cells.
    expect_rgb(at(with_bar, 800 - 118, 40), {0xD0, 0x20, 0x20}, "red mark beside the bar");
    EXPECT_LT(at(with_bar, 1000, 495).r, 45);
}

TEST_F(PanelsPicture, RoundResultPictureAloneInTheMiddle)
{
    w->result = 0;
    w->result_at = app.frame_time - 1;
    const eng::Image shot = frame(false);
    save(shot, "hud_round_result");
    // The win picture, 150 high and 300 wide, centred at (W/2, 0.3 H).
    expect_rgb(at(shot, 800, 270), {0xF0, 0xC0, 0x40}, "win picture centre");
    expect_rgb(at(shot, 800 - 140, 270 - 70), {0xF0, 0xC0, 0x40}, "win picture corner");
    expect_rgb(at(shot, 800 - 160, 270), {64, 64, 64}, "beside the picture");
}

} // namespace
