// The HUD's shared helpers: the kill flags' feed icons, a weapon's HUD
// picture by its candidates and fallbacks (read from which picture the UI
// image cache was asked for), the digit text's cells and drawing, and the
// mode list's out-of-play test.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "client/app.h"
#include "client/world/hud/hud.h"
#include "client/world/world.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/tests/temp_folder.h"
#include "eng/gui/gui_host.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

namespace {

using tln::GameWorld;

TEST(KillFlags, FeedIconsAndPlainKills)
{
    struct Case {
        uint16_t flags;
        bool headshot, wall, plain;
    } cases[] = {
        {0x0101, true, true, false},   // a headshot through a wall: both icons
        {0x0008, false, false, true},  // a bit with no meaning
        {0x0001, true, false, false},
        {0x0100, false, true, false},
        {0x1000, false, false, false}, // a team kill is no plain one
        {0x4008, false, false, true},  // above 0x2000 means nothing either
        {0x2000, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tln::feed_shows_headshot(c.flags), c.headshot) << std::hex << c.flags;
        EXPECT_EQ(tln::feed_shows_wall(c.flags), c.wall) << std::hex << c.flags;
        EXPECT_EQ(tln::plain_kill(c.flags), c.plain) << std::hex << c.flags;
    }
}

struct HudPictures : testing::Test {
    engtest::TempFolder tmp{"hud-pictures"};
    tln::App app;
    std::unique_ptr<GameWorld> world;

    void SetUp() override
    {
        ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
        world = std::make_unique<GameWorld>(app);
    }
    // The menu library holds only these pictures; the cache starts empty.
    void menu_holds(const std::vector<std::string>& names)
    {
        std::vector<cvtest::FixtureFile> files;
        for (const std::string& n : names) files.push_back({n, "x"});
        ASSERT_TRUE(cvtest::write_plain_archive(tmp.path + "/menu/m00.cvf", files));
        ASSERT_TRUE(app.data.set_root(tmp.path));
        app.sheets.data = &app.data;
        app.sheets.images.clear();
    }
    // The one picture the cache was asked for, "" for none.
    std::string asked() const
    {
        EXPECT_LE(app.sheets.images.size(), 1u);
        return app.sheets.images.empty() ? "" : app.sheets.images.begin()->first;
    }
};

TEST_F(HudPictures, CandidatesInOrderThenTheHeadPictureThenTheLobbyArt)
{
    struct Case {
        std::vector<std::string> menu;
        char kind;
        const char* expected;
    } cases[] = {
        {{"inf\\weapon\\w_m4a1.bmp", "inf\\weapon\\w_m4a1.tga", "inf\\weapon\\h_m4a1.bmp"}, 'w',
         "menu|inf/weapon/w_m4a1.bmp"},
        {{"inf\\weapon\\w_m4a1.tga", "inf\\weapon\\m4a1.tga"}, 'w', "menu|inf/weapon/w_m4a1.tga"},
        {{"inf\\weapon\\m4a1.tga", "inf\\weapon\\h_m4a1.bmp"}, 'w', "menu|inf/weapon/m4a1.tga"},
        // No w_ or plain picture: the h_ search follows.
        {{"inf\\weapon\\h_m4a1.bmp", "inf\\weapon\\h_m4a1.tga"}, 'w', "menu|inf/weapon/h_m4a1.bmp"},
        {{"inf\\weapon\\h_m4a1.tga"}, 'w', "menu|inf/weapon/h_m4a1.tga"},
        {{"inf\\weapon\\w_m4a1.bmp", "inf\\weapon\\h_m4a1.tga"}, 'h', "menu|inf/weapon/h_m4a1.tga"},
        {{"inf\\weapon\\m4a1.tga", "inf\\weapon\\h_m4a1.bmp"}, 'b', "menu|inf/weapon/m4a1.tga"},
        {{"inf\\weapon\\h_m4a1.bmp"}, 'b', "menu|inf/weapon/h_m4a1.bmp"},
        // 'h' and the plain kind never look at w_ pictures.
        {{"inf\\weapon\\w_m4a1.bmp"}, 'h', ""},
        {{"inf\\weapon\\w_m4a1.bmp", "inf\\weapon\\h_m4a1.tga"}, 'b', ""},
        {{}, 'w', ""},
    };
    tln::WeaponInfo weapon;
    weapon.code = "M4A1"; // looked up lower-cased
    for (const Case& c : cases) {
        menu_holds(c.menu);
        const tln::ui::Picture picture = world->hud_texture(weapon, c.kind);
        EXPECT_EQ(asked(), c.expected) << c.kind << " " << c.menu.size();
        EXPECT_EQ(picture.id, 0u); // no device: the found picture is empty too
    }
}

TEST(HudDigits, CellsEndAtXOrLeaveTheUnknownEmpty)
{
    struct Case {
        const char* text;
        int alignment;
        float x, size;
        std::vector<float> centres;
        std::vector<int> glyphs;
    } cases[] = {
        // Five cells of 0.56 x 20 = 11.2 ending at x = 500.
        {"30/90", 2, 500, 20, {449.6f, 460.8f, 472.0f, 483.2f, 494.4f}, {1, 1, 2, 1, 1}},
        {"12a", 0, 100, 10, {102.8f, 108.4f, 114.0f}, {1, 1, 0}},
        {"12", 1, 100, 10, {97.2f, 102.8f}, {1, 1}},
        {"", 2, 100, 10, {}, {}},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        const auto cells = tln::hud_digit_cells(text.data(), text.size(), c.alignment, c.x, c.size);
        ASSERT_EQ(cells.size(), c.centres.size()) << c.text;
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_NEAR(cells[i].centre, c.centres[i], 1e-3f) << c.text << " " << i;
            EXPECT_EQ(cells[i].glyph, c.glyphs[i]) << c.text << " " << i;
        }
    }
}

// Without pictures each digit is written in text: "30/90" right-aligned
// fills five cells left of x, "12a" draws two characters only.
TEST(HudDigits, TextFallbackStaysInsideTheCells)
{
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.DisplaySize = {1600, 900};
    io.DeltaTime = 1.0f / 60.0f;
    io.Fonts->AddFontDefault();
    tln::ui::set_scale_mode(0);
    tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    tln::ui::set_sheets(nullptr);
    // Earlier tests leave the kit's font slots naming fonts of hosts that
    // are gone: empty slots fall back to the GUI's own font.
    eng::GuiHost no_fonts;
    tln::ui::set_fonts(no_fonts);
    auto drawn = [](const char* text, int alignment, float x, float* left, float* right) {
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetForegroundDrawList();
        const int before = list->VtxBuffer.Size;
        tln::draw_hud_digits(list, text, std::string(text).size(), 0xFFFFFFFFu, alignment, x, 100,
                             20);
        *left = 1e9f, *right = -1e9f;
        for (int i = before; i < list->VtxBuffer.Size; ++i) {
            *left = std::min(*left, list->VtxBuffer[i].pos.x);
            *right = std::max(*right, list->VtxBuffer[i].pos.x);
        }
        const int vertices = list->VtxBuffer.Size - before;
        ImGui::EndFrame();
        return vertices;
    };
    float left = 0, right = 0;
    EXPECT_GT(drawn("30/90", 2, 500, &left, &right), 0);
    EXPECT_GE(left, 500 - 5 * 11.2f - 1);
    EXPECT_LE(right, 500.0f + 1.5f); // the shadow lies one unit right
    const int two = drawn("12", 0, 100, &left, &right);
    EXPECT_EQ(drawn("12a", 0, 100, &left, &right), two);
    ImGui::DestroyContext(context);
}

TEST(ModeList, PlayersOutOfPlayAreInStateTwoOrThree)
{
    tln::App app;
    GameWorld w(app);
    for (uint8_t role = 0; role <= 4; ++role) w.mode_players.push_back({10u + role, role, 0, 0, 0});
    struct Case {
        uint32_t id;
        bool out;
    } cases[] = {{10, false}, {11, false}, {12, true}, {13, true}, {14, false}, {99, false}};
    for (const Case& c : cases) EXPECT_EQ(w.is_player_out(c.id), c.out) << c.id;
    w.own_id = 12;
    EXPECT_TRUE(w.local_player_out());
    w.own_id = 10;
    EXPECT_FALSE(w.local_player_out());
}

} // namespace
