// The scope overlay and the score table on a real display: generated scope
// and board pictures uploaded through the UI image cache, one GUI frame
// each, read back, saved for a look and checked where the art must stand.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "client/app.h"
#include "client/tests/tga_pixels.h"
#include "client/world/world.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/files.h"
#include "eng/image.h"
#include "eng/tests/gui_display.h"
#include "eng/tests/temp_folder.h"
#include "ui/kit/images.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

namespace {

using modetest::tga_of;

class ScopeAndScoresOnDisplay : public engtest::GuiOnDisplay {
protected:
    ScopeAndScoresOnDisplay() : GuiOnDisplay(1920, 1080) {}
    engtest::TempFolder tmp{"scope-picture"};
    std::unique_ptr<tln::App> app;
    std::unique_ptr<tln::GameWorld> w;

    void SetUp() override
    {
        open_window(U"Scope", 1600, 900);
        if (HasFatalFailure()) return;
        open_gui(nullptr);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
        // An opaque black-on-white scope whose lens is the middle half of its
        // width, a see-through one and a red dot.
        ASSERT_TRUE(cvtest::write_plain_archive(
            tmp.path + "/effect/e02.cvf",
            {{"scope\\lens_half.tga",
              tga_of(64, 48, [](uint32_t x, uint32_t) { return x >= 16 && x < 48 ? 0xFFFFFFFFu : 0xFF000000u; })},
             {"scope\\clear_edge.tga",
              tga_of(64, 48,
                  [](uint32_t x, uint32_t y) {
                      const int dx = int(x) - 32, dy = int(y) - 24;
                      const int r2 = dx * dx + dy * dy;
                      return r2 < 18 * 18 ? 0x00000000u : r2 < 24 * 24 ? 0xFF000000u : 0x00000000u;
                  })},
             {"scope\\dot_red.tga",
              tga_of(16, 16, [](uint32_t x, uint32_t y) {
                  const int dx = int(x) - 8, dy = int(y) - 8;
                  return dx * dx + dy * dy < 9 ? 0xFF0000FFu : 0x00000000u;
              })}}));
        ASSERT_TRUE(cvtest::write_plain_archive(
            tmp.path + "/menu/m01.cvf",
            {{"inf\\tab\\base\\team_tab.tga", tga_of(64, 58, [](uint32_t, uint32_t) { return 0xE0402010u; })},
             {"inf\\tab\\base\\tab_underbar_normal.tga", tga_of(64, 4, [](uint32_t, uint32_t) { return 0xFF204060u; })},
             {"inf\\ui_ping_green.tga", cvtest::make_tga(8, 8, 0xFF00C000)},
             {"inf\\ui_ping_orange.tga", cvtest::make_tga(8, 8, 0xFF0080FF)},
             {"inf\\tab\\icon\\pointx3.bmp", cvtest::make_bmp(16, 8, [](uint32_t, uint32_t) { return 0x0000FFFFu; })}}));
        app = std::make_unique<tln::App>();
        ASSERT_TRUE(app->data.set_root(tmp.path));
        app->sheets.device = device.get();
        app->sheets.data = &app->data;
        w = std::make_unique<tln::GameWorld>(*app);
        w->own_id = 1;
        tln::ui::set_fonts(host);
        tln::ui::set_scale_mode(0);
    }
    void TearDown() override
    {
        w.reset();
        if (app) tln::ui::clear_images(app->sheets);
        app.reset();
        eng::GuiHost none;
        tln::ui::set_fonts(none);
        GuiOnDisplay::TearDown();
    }

    eng::Image frame(const std::function<void()>& draw, const char* file)
    {
        window.pump_events();
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        device->begin_frame(grey);
        host.new_frame(1.0f);
        draw();
        host.render();
        eng::Image picture;
        EXPECT_TRUE(device->read_back(picture));
        device->present();
        const std::string path = std::string(TLN_ARTEFACT_DIR) + "/" + file;
        const std::vector<uint8_t> png = eng::encode_png(picture);
        EXPECT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size())) << path;
        return picture;
    }
    static int level(const eng::Image& p, int x, int y)
    {
        const uint8_t* c = &p.pixels[(size_t(y) * p.width + size_t(x)) * 4];
        return (c[0] + c[1] + c[2]) / 3;
    }
    static uint32_t rgb(const eng::Image& p, int x, int y)
    {
        const uint8_t* c = &p.pixels[(size_t(y) * p.width + size_t(x)) * 4];
        return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16;
    }
};

TEST_F(ScopeAndScoresOnDisplay, ScopedViewWithBlackMarginsLensAndHairlinesInsideThePictureArea)
{
    ASSERT_EQ(window.width, 1600);
    ASSERT_EQ(window.height, 900);
    // A 1600 x 600 picture area in the middle of the window: wider than 4:3,
    // so the margins show.
    tln::ui::set_area({0, 150, 1600, 600}, 1600, 900);
    const eng::Image p = frame([&] { w->draw_scope_art("lens_half.tga"); }, "scope_view.png");
    ASSERT_EQ(p.width, 1600u);
    const tln::ScopeArt& art = w->scope_art["lens_half.tga"];
    ASSERT_TRUE(art.texture.id);
    EXPECT_TRUE(art.edge);
    EXPECT_FLOAT_EQ(art.lens_width, 0.5f);
    // The picture is 1.88 x 600 high and 4/3 that wide, centred at (800, 450):
    // its own black from x 48 to 424, the lens from 424 to 1176.
    const struct {
        const char* name;
        int x, y;
        bool black;
    } spots[] = {
        {"left margin", 20, 300, true},       {"right margin", 1580, 600, true},
        {"scope art", 200, 300, true},        {"lens", 600, 300, false},
        {"lens, low", 1000, 700, false},      {"art above the area is clipped", 200, 140, false},
        {"art below the area is clipped", 1400, 760, false}, {"margin above the area", 20, 100, false},
    };
    for (const auto& s : spots) {
        SCOPED_TRACE(s.name);
        const int l = level(p, s.x, s.y);
        if (s.black) {
            EXPECT_LT(l, 20);
        } else {
            EXPECT_NEAR(l, 128, 3);
        }
    }
    // The hairlines, a pixel thick, through the centre.
    EXPECT_LT(std::min(level(p, 600, 449), level(p, 600, 450)), 20);
    EXPECT_LT(std::min(level(p, 799, 300), level(p, 800, 300)), 20);
    EXPECT_NEAR(level(p, 600, 447), 128, 3);
    // The art's inner edge, softened by the picture's filtering over one
    // texel (23.5 pixels) around x = 424.
    EXPECT_LT(level(p, 400, 300), 20);
    EXPECT_NEAR(level(p, 450, 300), 128, 3);
}

TEST_F(ScopeAndScoresOnDisplay, SeeThroughEdgesKeepTheMatchAtTheSidesAndADotSightIsSmall)
{
    tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    const eng::Image clear = frame([&] { w->draw_scope_art("clear_edge.tga"); }, "scope_clear_edge.png");
    EXPECT_FALSE(w->scope_art["clear_edge.tga"].edge);
    EXPECT_NEAR(level(clear, 20, 100), 128, 3); // no margin
    EXPECT_NEAR(level(clear, 700, 300), 128, 3); // inside the lens
    const eng::Image dot = frame([&] { w->draw_scope_art("dot_red.tga"); }, "scope_dot.png");
    EXPECT_EQ(rgb(dot, 800, 450) & 0xFFu, 0xFFu); // red at the centre
    EXPECT_LT((rgb(dot, 800, 450) >> 16) & 0xFFu, 30u);
    EXPECT_NEAR(level(dot, 800, 300), 128, 3); // no hairline
    EXPECT_NEAR(level(dot, 20, 450), 128, 3);
}

TEST_F(ScopeAndScoresOnDisplay, ScoreTableWithItsBoardRowsAndBar)
{
    tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    w->settings.mode = 0;
    w->settings.goal = 5;
    w->red_score = 3;
    w->blue_score = 1;
    const char* names[] = {"Ava", "Bram", "Cleo", "Dov", "Eli", "Fen"};
    for (uint32_t i = 0; i < 6; ++i) {
        tln::GameWorld::Soldier& s = w->soldiers[i + 1];
        s.id = i + 1;
        s.name = names[i];
        s.team = uint8_t(i % 2);
        s.alive = i != 2;
        s.points = uint16_t(60 - 10 * i);
        s.kills = uint16_t(6 - i);
        s.deaths = uint16_t(i);
        s.fifth_counter = uint16_t(40 * i);
        s.xp = 1000 * i;
        s.name_colour = i == 3 ? 2 : 0;
        s.marks = i == 0 ? 0x40 : 0;
    }
    const eng::Image p = frame([&] { w->draw_scores(); }, "score_table.png");
    const float x0 = 800 - 322;
    // The board's dark blue inside, the own (first red) row's highlight.
    const uint32_t board = rgb(p, int(x0 + 600), 400);
    EXPECT_GT((board >> 16) & 0xFFu, board & 0xFFu);
    const int row_y = int(78 + 1.12f * 30 + 16);
    EXPECT_NE(rgb(p, int(x0 + 600), row_y), board);
    // Outside the board the match shows.
    EXPECT_NEAR(level(p, 100, 400), 128, 3);
}

} // namespace
