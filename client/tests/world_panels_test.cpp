// The HUD's fixed panels read from the draw lists of a GUI frame: the round
// timer, the player panel, the ammunition panel with its reload bar and
// carried weapons, and the weapon bar. Pictures are looked up in the UI
// image cache, where a test sees which names were asked for and stands in
// textures of its own; without them the panels take their text fallbacks.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/tests/mode_hud_rig.h"
#include "client/world/hud/hud.h"
#include "client/world/world.h"
#include "data/names.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/registry.h"
#include "game/rules/weapons.h"
#include "gui/motion.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"

namespace {

using modetest::colour_bounds;
using tln::GameWorld;

constexpr uint16_t m4a1 = 10, m67 = 51, m9_knife = 54;
constexpr uint16_t three_round_gun = 0x8000; // a pack weapon
constexpr uint32_t off_white = 0xFFF0F5F5;

uint32_t rgb(uint32_t colour)
{
    return colour & 0x00FFFFFFu;
}

// Vertices whose red, green and blue are those of `colour`, whatever their
// alpha.
std::vector<ImDrawVert> of_rgb(const std::vector<ImDrawVert>& vertices, uint32_t colour)
{
    std::vector<ImDrawVert> out;
    for (const ImDrawVert& v : vertices)
        if (rgb(v.col) == rgb(colour)) out.push_back(v);
    return out;
}

// The rectangles (left, top, right, bottom) of the quads whose first
// vertex has that colour, read four vertices at a time.
std::vector<ImVec4> rects_of(const std::vector<ImDrawVert>& v, uint32_t colour)
{
    std::vector<ImVec4> out;
    for (size_t i = 0; i + 3 < v.size(); i += 4)
        if (v[i].col == colour) out.push_back({v[i].pos.x, v[i].pos.y, v[i + 2].pos.x, v[i + 2].pos.y});
    return out;
}

struct Panels : testing::Test {
    modetest::HudFrame frame;
    engtest::TempFolder tmp{"hud-panels"};
    tln::App app;
    std::unique_ptr<GameWorld> w;
    const std::string menu = cv1::data::library_name(4);

    void SetUp() override
    {
        ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
        ASSERT_TRUE(cvtest::write_hud_panel_fixture(tmp.path));
        ASSERT_TRUE(app.data.set_root(tmp.path));
        tln::ui::set_sheets(&app.sheets);
        tln::ui::set_time(0);
        app.frame_time = 100.0;
        w = std::make_unique<GameWorld>(app);
        w->own_id = 1;
        w->alive = true;
        tln::pack::Registry registry;
        tln::WeaponInfo gun = *tln::weapon_by_id(m4a1);
        gun.id = three_round_gun;
        gun.code = "pk_gun"; // its plain picture is in the fixture
        gun.name = "Test Gun";
        gun.magazine = 3;
        registry.weapons.push_back(gun);
        tln::pack::install_registry(std::move(registry));
    }
    void TearDown() override
    {
        tln::ui::set_sheets(nullptr);
        tln::pack::install_registry(tln::pack::Registry{});
    }

    // Stands in a texture of that size for the picture.
    void picture(const std::string& path, float width, float height, int id = 50)
    {
        app.sheets.images[menu + "|" + path] = tln::ui::Picture{nullptr, ImTextureID(intptr_t(id)), width, height};
    }
    void digits()
    {
        for (char c = '0'; c <= '9'; ++c) picture(std::string("inf/") + c + ".tga", 2, 2, 60 + (c - '0'));
        picture("inf/slash.tga", 2, 2, 70);
    }
    bool asked(const std::string& path) const { return app.sheets.images.count(menu + "|" + path) != 0; }
    std::vector<ImDrawVert> draw(const std::function<void()>& body, bool foreground = false)
    {
        return frame.drawn(body, foreground);
    }
    // Image quads (four vertices each) with that texture.
    int quads_of(const std::function<void()>& body, int texture, bool foreground = false)
    {
        ImGui::NewFrame();
        ImDrawList* list = foreground ? ImGui::GetForegroundDrawList() : ImGui::GetBackgroundDrawList();
        const int first_cmd = list->CmdBuffer.Size;
        body();
        list->_PopUnusedDrawCmd();
        int quads = 0;
        for (int i = std::max(first_cmd - 1, 0); i < list->CmdBuffer.Size; ++i)
            if (list->CmdBuffer[i].TexRef._TexID == ImTextureID(intptr_t(texture)))
                quads += int(list->CmdBuffer[i].ElemCount) / 6;
        ImGui::EndFrame();
        return quads;
    }
    void hold(unsigned slot_index, uint16_t weapon, int32_t rounds, int32_t spare)
    {
        w->loadout[slot_index] = weapon;
        w->magazine[slot_index] = rounds;
        w->reserve[slot_index] = spare;
    }
};

TEST_F(Panels, RoundClockTextAndAmberBelowThirtyOne)
{
    const auto& palette = tln::ui::palette();
    const struct {
        float left;
        const char* text;
        bool amber;
    } cases[] = {
        {0.2f, "0:01", true},   {-3, "0:00", true},    {95, "1:35", false},
        {30, "0:30", true},     {31, "0:31", false},   {30.5f, "0:31", false},
        {NAN, "0:00", true},    {1e30f, "99999:59", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.left);
        EXPECT_EQ(tln::round_clock_text(k.left), k.text);
        w->round_time_left = k.left;
        const auto v = draw([&] { w->draw_round_timer(); });
        const uint32_t clock = (k.amber ? palette[19] : palette[12]).packed();
        const uint32_t other = (k.amber ? palette[12] : palette[19]).packed();
        EXPECT_TRUE(modetest::has_colour(v, clock));
        EXPECT_FALSE(modetest::has_colour(v, other));
        // The clock's top at y 8, centred on the band.
        const ImVec4 b = colour_bounds(v, clock);
        EXPECT_NEAR((b.x + b.z) / 2, 800, 2);
        EXPECT_GE(b.y, 8);
    }
}

TEST_F(Panels, RoundTimerBandByModeKind)
{
    const auto& palette = tln::ui::palette();
    digits();
    picture("inf/r.bmp", 16, 32, 80);
    picture("inf/b.bmp", 16, 16, 81);
    w->red_score = 12;
    w->blue_score = 7;
    w->round = 3;
    w->round_time_left = 100;
    const struct {
        uint8_t mode;
        bool teams, rounds;
    } cases[] = {{0, true, true}, {1, true, false}, {2, false, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.mode));
        w->settings.mode = k.mode;
        app.sheets.images.erase(menu + "|inf/r.bmp");
        const auto v = draw([&] { w->draw_round_timer(); });
        // The band, dark at its top, light at its bottom.
        EXPECT_TRUE(modetest::has_colour(v, 0x96000000));
        EXPECT_TRUE(modetest::has_colour(v, 0x28000000));
        const ImVec4 grey = colour_bounds(v, palette[13].packed());
        if (!k.teams) {
            // Only the mode's name under the clock.
            EXPECT_FALSE(asked("inf/r.bmp"));
            EXPECT_FALSE(modetest::has_colour(v, palette[15].packed()));
            EXPECT_GE(grey.y, 42);
            EXPECT_GT(grey.z - grey.x, 20);
            continue;
        }
        EXPECT_TRUE(asked("inf/r.bmp"));
        // Scores in digit pictures: 12 from W/2 - 88 rightwards, 7 ending
        // at W/2 + 88; each cell 0.56 x 26 wide.
        const ImVec4 red = colour_bounds(v, palette[15].packed());
        const ImVec4 blue = colour_bounds(v, palette[16].packed());
        EXPECT_NEAR(red.x, 800 - 88 + 0.28f * 26 - 13, 0.01f);
        EXPECT_NEAR(red.y, 34, 0.01f);
        EXPECT_NEAR(blue.z, 800 + 88 - 0.28f * 26 + 13, 0.01f);
        EXPECT_EQ(modetest::has_colour(v, palette[13].packed()), k.rounds);
        if (k.rounds) {
            EXPECT_GE(grey.y, 44);
        }
    }
    // The marks 44 high, as wide as their pictures' shapes give, centred on
    // W/2 -+ 118 (the red one 22 wide, the blue one 44).
    w->settings.mode = 0;
    picture("inf/r.bmp", 16, 32, 80);
    EXPECT_EQ(quads_of([&] { w->draw_round_timer(); }, 80), 1);
    EXPECT_EQ(quads_of([&] { w->draw_round_timer(); }, 81), 1);
    const ImVec4 marks = colour_bounds(draw([&] { w->draw_round_timer(); }), 0xFFFFFFFF);
    EXPECT_FLOAT_EQ(marks.x, 800 - 118 - 11);
    EXPECT_FLOAT_EQ(marks.y, 12);
    EXPECT_FLOAT_EQ(marks.z, 800 + 118 + 22);
    EXPECT_FLOAT_EQ(marks.w, 12 + 44);
}

TEST_F(Panels, HpNumberColourAndBar)
{
    const auto& palette = tln::ui::palette();
    digits();
    const struct {
        int32_t hp;
        int cells;
        bool low;
        float bar;
    } cases[] = {{120, 3, false, 160}, {100, 3, false, 160}, {25, 2, true, 40},
                 {-5, 1, true, 0},     {INT_MIN, 1, true, 0}, {30, 2, false, 48}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.hp);
        w->health = k.hp;
        const uint32_t number = k.low ? palette[18].packed(tln::ui::pulse(3, 0.55f)) : off_white;
        const auto v = draw([&] { w->draw_player_panel(); });
        // Two quads a digit: the shadow and the tinted picture.
        int tinted = 0;
        for (const ImDrawVert& x : v)
            if (x.col == number) ++tinted;
        EXPECT_EQ(tinted, 4 * k.cells);
        const ImVec4 digits_box = colour_bounds(v, number);
        EXPECT_NEAR(digits_box.x, 66 + 0.28f * 52 - 26, 0.01f);
        EXPECT_NEAR(digits_box.y, 900 - 90, 0.01f);
        // The trough and the bar, green or light red.
        const ImVec4 trough = colour_bounds(v, 0xC8080A0A);
        EXPECT_EQ(trough.x, 72);
        EXPECT_EQ(trough.z, 232);
        const uint32_t bar = (k.low ? palette[18] : palette[17]).packed();
        const ImVec4 b = colour_bounds(v, bar);
        if (k.bar > 0) {
            EXPECT_FLOAT_EQ(b.z - b.x, k.bar);
            EXPECT_EQ(b.y, 900 - 12);
        }
    }
}

TEST_F(Panels, HpGhostLagsBehindAHit)
{
    // The motion engine steps once a frame, as the GUI host has it do.
    const auto panel = [&] {
        TlnGui::UpdateMotion();
        w->draw_player_panel();
    };
    TlnGui::ShutdownMotion(); // no tween left from an earlier GUI context
    w->health = 100;
    for (int i = 0; i < 60; ++i) draw(panel);
    EXPECT_NEAR(colour_bounds(draw(panel), 0xC8283CC8).z, 232, 0.5f);
    w->health = 40;
    const auto v = draw(panel);
    const ImVec4 ghost = colour_bounds(v, 0xC8283CC8);
    const ImVec4 bar = colour_bounds(v, tln::ui::palette()[17].packed());
    EXPECT_FLOAT_EQ(bar.z, 72 + 64);
    EXPECT_GT(ghost.z, bar.z + 60); // a frame or two into its 0.6 s
    for (int i = 0; i < 90; ++i) draw(panel);
    const auto later = draw(panel);
    EXPECT_NEAR(colour_bounds(later, 0xC8283CC8).z, 72 + 64, 0.5f);
}

TEST_F(Panels, ForceFigureAndMark)
{
    const auto& palette = tln::ui::palette();
    const struct {
        const char* name;
        int force; // -1: no soldier entry
        bool crouching;
        const char* figure;
        const char* mark; // null: none looked for
    } cases[] = {
        {"psu is drawn as gsg9", 10, false, "inf/cv_c_gsg9_up.tga", "inf/psu.tga"},
        {"crouching", 10, true, "inf/cv_c_gsg9_down.tga", "inf/psu.tga"},
        {"delta", 1, false, "inf/cv_c_deltaforce_up.tga", "inf/delta.tga"},
        {"rokmc", 2, false, "inf/cv_c_kormarine_up.tga", "inf/rokmc.tga"},
        {"no soldier entry: force 0", -1, false, "inf/cv_c_artc_up.tga", "inf/artc.tga"},
        {"mulan", 11, false, "inf/cv_c_mulan_up.tga", "inf/mulan.tga"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        w->soldiers.clear();
        if (k.force >= 0) w->soldiers[1].force = uint8_t(k.force);
        w->move.crouching = k.crouching;
        app.sheets.images.clear();
        const auto v = draw([&] { w->draw_player_panel(); });
        EXPECT_TRUE(asked(k.figure));
        EXPECT_TRUE(asked(k.mark));
        // Without the mark's picture (no device here) the force's name
        // stands in, condensed, at (72, H - 34).
        const ImVec4 name = colour_bounds(v, palette[12].packed());
        EXPECT_GE(name.x, 72);
        EXPECT_GE(name.y, 900 - 34);
    }
    // With the mark's picture it is drawn tinted at (36, H - 40), 128 x 32.
    w->soldiers[1].force = 11;
    picture("inf/mulan.tga", 32, 8, 90);
    const auto v = draw([&] { w->draw_player_panel(); });
    EXPECT_FALSE(modetest::has_colour(v, palette[12].packed()));
    const ImVec4 mark = colour_bounds(v, 0xFFE0E6E6);
    EXPECT_EQ(mark.x, 36);
    EXPECT_EQ(mark.y, 900 - 40);
    EXPECT_EQ(mark.z, 36 + 128);
}

TEST_F(Panels, RoundsTurnAmberWhenTheMagazineRunsLow)
{
    const auto& palette = tln::ui::palette();
    digits();
    const struct {
        const char* name;
        uint16_t weapon;
        int32_t rounds, spare;
        int cells; // digit cells drawn
        bool amber;
    } cases[] = {
        {"6 of 30", m4a1, 6, 90, 4, true},
        {"7 of 30", m4a1, 7, 90, 4, false},
        {"1 of 3", three_round_gun, 1, 9, 3, true},
        {"2 of 3", three_round_gun, 2, 9, 3, false},
        {"knife: no numbers", m9_knife, 0, 0, 0, false},
        {"grenade: its count alone", m67, 1, 2, 1, true},
        {"empty magazine", m4a1, 0, 0, 3, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        hold(0, k.weapon, k.rounds, k.spare);
        w->slot = 0;
        const auto v = draw([&] { w->draw_ammo_panel(); });
        const uint32_t colour = k.amber ? palette[19].packed(tln::ui::pulse(2.5f, 0.6f)) : off_white;
        int tinted = 0;
        for (const ImDrawVert& x : v)
            if (x.col == colour) ++tinted;
        EXPECT_EQ(tinted, 4 * k.cells);
        if (k.cells > 0) {
            EXPECT_NEAR(colour_bounds(v, colour).z, 1600 - 22 - 0.28f * 42 + 21, 0.01f);
        }
        EXPECT_EQ(asked("inf/infinity.tga"), k.weapon == m9_knife);
        app.sheets.images.erase(menu + "|inf/infinity.tga");
    }
}

TEST_F(Panels, AMagazineOfNoRoundsNeverTurnsAmber)
{
    tln::pack::Registry registry;
    tln::WeaponInfo gun = *tln::weapon_by_id(m4a1);
    gun.id = three_round_gun;
    gun.code = "x:test:belt";
    gun.magazine = 0;
    registry.weapons.push_back(gun);
    tln::pack::install_registry(std::move(registry));
    digits();
    hold(0, three_round_gun, 0, 0);
    const auto v = draw([&] { w->draw_ammo_panel(); });
    EXPECT_TRUE(modetest::has_colour(v, off_white));
    EXPECT_TRUE(of_rgb(v, tln::ui::palette()[19].packed()).empty());
}

TEST_F(Panels, WeaponPictureOrItsName)
{
    const auto& palette = tln::ui::palette();
    // A 40 x 12 plain picture: 110 high at most 260 wide, so 260 x 78.
    hold(0, m4a1, 30, 90);
    picture("inf/weapon/m4a1.tga", 40, 12, 91);
    auto v = draw([&] { w->draw_ammo_panel(); });
    const ImVec4 gun = colour_bounds(v, 0xFFFFFFFF);
    EXPECT_NEAR(gun.x, 1600 - 16 - 260, 0.01f);
    EXPECT_NEAR(gun.y, 900 - 8 - 78, 0.01f);
    EXPECT_FALSE(modetest::has_colour(v, palette[10].packed()));
    // A pack weapon shows its name, although its picture exists.
    hold(0, three_round_gun, 3, 9);
    picture("inf/weapon/pk_gun.tga", 20, 10, 97);
    v = draw([&] { w->draw_ammo_panel(); });
    // Its one quad is the carried list's 30-high icon, not the panel's.
    EXPECT_EQ(quads_of([&] { w->draw_ammo_panel(); }, 97), 1);
    EXPECT_FLOAT_EQ(colour_bounds(v, 0xFFFFFFFF).w - colour_bounds(v, 0xFFFFFFFF).y, 30);
    const ImVec4 name = colour_bounds(v, palette[10].packed());
    EXPECT_LE(name.z, 1600 - 24 + 1);
    EXPECT_GE(name.y, 900 - 28);
    // An empty held slot: no panel at all.
    hold(0, tln::no_weapon, 0, 0);
    EXPECT_TRUE(draw([&] { w->draw_ammo_panel(); }).empty());
}

TEST_F(Panels, ReloadBarFillsOnTheForegroundList)
{
    hold(0, m4a1, 30, 90); // reload time 2.4 s
    const struct {
        float left;
        float fill; // 0: no bar
    } cases[] = {{0.6f, 135}, {2.4f, 0}, {0, -1}, {-0.1f, -1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.left);
        w->weapon_state[2] = k.left;
        const auto v = draw([&] { w->draw_ammo_panel(); }, true);
        if (k.fill < 0) {
            EXPECT_TRUE(v.empty());
            continue;
        }
        const ImVec4 trough = colour_bounds(v, 0xE6050606);
        EXPECT_EQ(trough.x, 800 - 90);
        EXPECT_EQ(trough.y, 450 + 60);
        EXPECT_EQ(trough.z, 800 + 90);
        // The fill's upper right corner carries its second colour.
        EXPECT_EQ(modetest::has_colour(v, 0xFF55ACD5), k.fill > 0);
        if (k.fill > 0) {
            EXPECT_NEAR(colour_bounds(v, 0xFF55ACD5).x - (800 - 90), k.fill, 0.01f);
        }
    }
}

TEST_F(Panels, CarriedWeaponsStackUpFromSlotFive)
{
    const auto& palette = tln::ui::palette();
    hold(0, m4a1, 30, 90);
    hold(2, m9_knife, 0, 0);
    hold(3, m67, 1, 1);
    w->slot = 2;
    picture("inf/weapon/w_m4a1.bmp", 8, 4, 92);
    picture("inf/weapon/w_m9.bmp", 12, 4, 93);
    picture("inf/weapon/w_m67.bmp", 4, 4, 94);
    const auto v = draw([&] { w->draw_ammo_panel(); });
    // The grenade first (24 high, dimmed), then the held knife (30), then
    // the rifle (24, dimmed), each right edge at W - 40.
    const std::vector<ImVec4> dim = rects_of(v, 0x6EFFFFFF);
    ASSERT_EQ(dim.size(), 2u);
    EXPECT_FLOAT_EQ(dim[0].y, 900 - 206 - 24);
    EXPECT_FLOAT_EQ(dim[0].x, 1600 - 40 - 24);
    EXPECT_FLOAT_EQ(dim[1].y, 900 - 206 - 28 - 34 - 24);
    EXPECT_FLOAT_EQ(dim[1].x, 1600 - 40 - 48);
    EXPECT_EQ(quads_of([&] { w->draw_ammo_panel(); }, 93), 1);
    // Keys: "4" for slot 3 and "3" for the knife, dim; the held one yellow.
    EXPECT_TRUE(modetest::has_colour(v, palette[11].packed()));
    const ImVec4 keys = colour_bounds(v, palette[14].packed());
    EXPECT_GE(keys.y, 900 - 206 - 28 - 34 - 24 + 4);
    EXPECT_LE(keys.z, 1600 - 22 + 1);
}

TEST_F(Panels, CarriedWeaponKeysAreOneToThreeThenFourForEveryThrowingSlot)
{
    for (unsigned k = 0; k < 6; ++k)
        hold(k, k == 2 ? m9_knife : k >= 3 ? m67 : m4a1, 1, 1);
    w->slot = 0;
    std::vector<tln::ui::DrawnText> texts;
    tln::ui::record_drawn_texts(&texts);
    draw([&] { w->draw_ammo_panel(); });
    tln::ui::record_drawn_texts(nullptr);
    // Drawn from slot 5 upward, above H - 206, each key right-aligned to W - 22.
    std::vector<std::string> keys;
    for (const tln::ui::DrawnText& t : texts)
        if (t.at.y < 900 - 206 && t.at.x < 1600 - 22 && t.at.x > 1600 - 60) keys.push_back(t.text);
    EXPECT_EQ(keys, (std::vector<std::string>{"4", "4", "4", "3", "2", "1"}));
}

TEST_F(Panels, WeaponBarFadesInAndOut)
{
    hold(0, m4a1, 30, 90);
    w->slot = 0;
    const struct {
        double age;
        uint32_t alpha; // of the cells' backgrounds; 0: nothing drawn
    } cases[] = {{0.04, 127}, {0.081, 255}, {1.0, 255}, {1.649, 255},
                 {1.825, 127}, {2.01, 0},   {-0.01, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.age);
        w->drawn_at = app.frame_time - k.age;
        const auto v = draw([&] { w->draw_weapon_bar(app.frame_time); }, true);
        if (k.alpha == 0) {
            EXPECT_TRUE(v.empty());
            continue;
        }
        EXPECT_TRUE(modetest::has_colour(v, (k.alpha << 24) | 0x2C302E));
    }
    w->drawn_at = app.frame_time - 1;
    const struct {
        const char* name;
        bool GameWorld::*flag;
    } blockers[] = {{"Tab", &GameWorld::scores_key_held},
                    {"match over", &GameWorld::match_over},
                    {"menu", &GameWorld::menu_open},
                    {"tuner", &GameWorld::view_tuner_open}};
    for (const auto& b : blockers) {
        SCOPED_TRACE(b.name);
        (*w).*b.flag = true;
        EXPECT_TRUE(draw([&] { w->draw_weapon_bar(app.frame_time); }, true).empty());
        (*w).*b.flag = false;
    }
}

TEST_F(Panels, WeaponBarColumnsAndThrowables)
{
    const auto& palette = tln::ui::palette();
    hold(0, m4a1, 30, 90);
    hold(3, m67, 1, 1);
    hold(5, m67, 0, 0);
    w->slot = 5;
    w->drawn_at = app.frame_time - 1;
    picture("inf/weapon/1.bmp", 8, 8, 95);
    const auto v = draw([&] { w->draw_weapon_bar(app.frame_time); }, true);
    // Four columns 240 wide, 6 apart, centred: the first at 311.
    const std::vector<ImVec4> cells = rects_of(v, 0xFF2C302E);
    ASSERT_EQ(cells.size(), 5u);
    const float x0 = (1600 - (4 * 240 + 18)) / 2.0f;
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(cells[size_t(k)].x, x0 + float(k) * 246);
        EXPECT_FLOAT_EQ(cells[size_t(k)].w - cells[size_t(k)].y, 96);
    }
    // Every cell below the round timer's band (6 to 62) and the goal line
    // under it (66 to 88): the bar starts at 92.
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(cells[size_t(k)].y, 92);
    // Column 3: slot 3 with key 4 on top, slot 5 under it, 74 high.
    EXPECT_FLOAT_EQ(cells[3].x, x0 + 3 * 246);
    EXPECT_FLOAT_EQ(cells[3].y, 92);
    EXPECT_FLOAT_EQ(cells[4].x, x0 + 3 * 246);
    EXPECT_FLOAT_EQ(cells[4].y, 192);
    EXPECT_FLOAT_EQ(cells[4].w, 192 + 74);
    EXPECT_TRUE(asked("inf/weapon/4.bmp"));
    EXPECT_FALSE(asked("inf/weapon/5.bmp"));
    EXPECT_FALSE(asked("inf/weapon/0.bmp"));
    EXPECT_EQ(quads_of([&] { w->draw_weapon_bar(app.frame_time); }, 95, true), 1);
    // Keys without their pictures are written in the condensed font at
    // (x + 18, y + 7): white text over columns 1 to 3, none over column 0.
    const auto key_text = [&](int column) {
        for (const ImDrawVert& x : v)
            if (x.col == 0xFFFFFFFF && x.uv.x != 0 && x.uv.x != 1 && x.pos.y > 92 &&
                x.pos.y < 92 + 7 + 20 && x.pos.x > x0 + float(column) * 246 &&
                x.pos.x < x0 + float(column) * 246 + 34)
                return true;
        return false;
    };
    EXPECT_FALSE(key_text(0));
    EXPECT_TRUE(key_text(1));
    EXPECT_TRUE(key_text(3));
    // The held slot 5 framed in yellow; its count "x0" in red, slot 3's
    // "x2" in off-white; the empty slots 1 and 2 say so.
    const ImVec4 frame_box = colour_bounds(v, palette[11].packed());
    EXPECT_NEAR(frame_box.y, 192, 2);
    EXPECT_NEAR(frame_box.z, x0 + 3 * 246 + 240, 2);
    EXPECT_TRUE(modetest::has_colour(v, palette[18].packed()));
    EXPECT_TRUE(modetest::has_colour(v, palette[12].packed()));
    const ImVec4 empty = colour_bounds(v, 0xDC8C9696);
    EXPECT_GT(empty.x, x0 + 246);
    EXPECT_LT(empty.z, x0 + 3 * 246);

    // No throwable at all: an empty cell for slot 3 with key 4.
    hold(3, tln::no_weapon, 0, 0);
    hold(5, tln::no_weapon, 0, 0);
    w->slot = 0;
    const auto none = draw([&] { w->draw_weapon_bar(app.frame_time); }, true);
    EXPECT_EQ(rects_of(none, 0xFF2C302E).size(), 4u);
}

TEST_F(Panels, WeaponBarCellPictureOrName)
{
    hold(0, m4a1, 30, 90);
    hold(1, three_round_gun, 3, 9);
    w->slot = 2; // neither cell selected
    w->drawn_at = app.frame_time - 1;
    // m4a1 has its dedicated plain picture in the fixture: no name. A pack
    // weapon's picture is never dedicated: it is drawn when found, and its
    // name, upper case, at its cell's lower right as well.
    picture("inf/weapon/m4a1.tga", 40, 12, 96);
    picture("inf/weapon/pk_gun.tga", 20, 10, 97);
    const auto v = draw([&] { w->draw_weapon_bar(app.frame_time); }, true);
    EXPECT_EQ(quads_of([&] { w->draw_weapon_bar(app.frame_time); }, 96, true), 1);
    EXPECT_EQ(quads_of([&] { w->draw_weapon_bar(app.frame_time); }, 97, true), 1);
    const float x0 = (1600 - (4 * 240 + 18)) / 2.0f;
    const ImVec4 name = colour_bounds(v, 0xF0AFB9B9);
    EXPECT_GT(name.x, x0 + 246);
    EXPECT_LE(name.z, x0 + 246 + 240 - 8 + 1);
    EXPECT_GE(name.y, 92 + 96 - 22);
    // The picture fitted into the box right of the key: 40 x 12 into
    // 200 x 88 is 200 x 60, centred.
    const std::vector<ImVec4> tinted = rects_of(v, 0xFFC6CDCD);
    ASSERT_EQ(tinted.size(), 2u);
    EXPECT_NEAR(tinted[0].x, x0 + 34, 0.01f);
    EXPECT_NEAR(tinted[0].z - tinted[0].x, 200, 0.01f);
    EXPECT_NEAR(tinted[0].y, 92 + 4 + 14, 0.01f);
    // The selected empty slot: yellow frame, "Empty".
    EXPECT_TRUE(modetest::has_colour(v, tln::ui::palette()[11].packed()));
    EXPECT_TRUE(modetest::has_colour(v, 0xDC8C9696));
}

TEST_F(Panels, TheHudFrameDrawsThePanelsByLifeAndPlay)
{
    w->is_ready = true;
    hold(0, m4a1, 30, 90);
    const struct {
        const char* name;
        bool alive, watching, hidden;
        bool player, ammo;
    } cases[] = {
        {"alive and playing", true, false, false, true, true},
        {"dead", false, false, false, false, false},
        {"alive, only watching", true, true, false, true, false},
        {"HUD hidden", true, false, true, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        w->alive = k.alive;
        w->watch_only = k.watching;
        w->hud_hidden = k.hidden;
        const auto v = draw([&] { w->draw_hud(); });
        EXPECT_EQ(modetest::has_colour(v, 0x28000000), !k.hidden); // the timer band
        EXPECT_EQ(modetest::has_colour(v, 0xC8080A0A), k.player); // the HP trough
        EXPECT_EQ(modetest::has_colour(v, 0xA0000000), k.ammo);   // the ammunition panel's corner
    }
    // A watched recording: the spectator HUD's timer band, no panels.
    w->hud_hidden = false;
    w->watch_only = false;
    w->showing_recording = true;
    const auto v = draw([&] { w->draw_hud(); });
    EXPECT_TRUE(modetest::has_colour(v, 0x28000000));
    EXPECT_FALSE(modetest::has_colour(v, 0xC8080A0A));
}

} // namespace
