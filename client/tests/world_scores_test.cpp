// The score table in a GUI frame on a 1600 x 900 UI space: the layout by
// mode, the row order, how many rows each list holds, the grey of the dead,
// the ping pictures, the bonus icons and the result bar. Rows are found by
// their rank icons, which draw as dark squares while the pictures are not
// loaded; the pictures asked for are the UI image cache's keys.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/tests/mode_hud_rig.h"
#include "client/world/hud/scores.h"
#include "client/world/world.h"
#include "data/names.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/tests/temp_folder.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/space.h"

namespace {

using tln::GameWorld;

// ImGui packs a colour as alpha, blue, green, red from the top byte down, so this is an opaque
// near black.
constexpr uint32_t no_picture = 0xFF0A0C0Cu;
// Left edge of the board, 478 on this UI space. The board is drawn 1.12 times its own units, so
// board positions below are turned into UI units as x0 + 1.12 * x, and as 78 + 1.12 * y downwards.
constexpr float x0 = 1600.0f / 2 - 322;

TEST(ScoreLayouts, ByGameMode)
{
    // A blue_y of 0 means the layout has one list and no second one for the blue side. Mode -1
    // stands for a mode outside the table, which must fall back to the team board.
    const struct {
        int mode;
        const char* board;
        float blue_y;
        int columns;
    } cases[] = {
        {0, "inf/tab/base/team_tab.tga", 274, 4},        {1, "inf/tab/base/deathmatch_tab.tga", 274, 4},
        {2, "inf/tab/base/priv_tab.tga", 0, 3},          {3, "inf/tab/base/team_tab.tga", 274, 4},
        {4, "inf/tab/base/ctc_tab.tga", 274, 4},         {5, "inf/tab/base/ctc_tab.tga", 274, 4},
        {6, "inf/tab/base/zombie_tab.tga", 0, 4},        {7, "inf/tab/base/prac_tab.tga", 0, 3},
        {8, "inf/tab/base/deathmatch_tab.tga", 274, 4},  {9, "inf/tab/base/occupy_tab.tga", 274, 5},
        {10, "inf/tab/base/zombie2_tab.tga", 275, 5},    {11, "inf/tab/base/pirate_tab.tga", 286, 4},
        {12, "inf/tab/base/team_tab.tga", 274, 4},       {-1, "inf/tab/base/team_tab.tga", 274, 4},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        const tln::ScoreLayout& layout = tln::score_layout(k.mode);
        EXPECT_STREQ(layout.board, k.board);
        EXPECT_EQ(layout.blue_y, k.blue_y);
        EXPECT_EQ(layout.column_count, k.columns);
        // Every layout ends with the ping.
        EXPECT_EQ(layout.columns[layout.column_count - 1].kind, tln::ScorePing);
    }
    // Mode 10 has an extra column, so its third one is checked by itself: a shift there would put
    // the deaths under the wrong heading.
    EXPECT_EQ(tln::score_layout(10).columns[2].x, 416);
    EXPECT_EQ(tln::score_layout(10).columns[2].kind, tln::ScoreDeaths);
}

TEST(ScoreLayouts, GameInfoLine)
{
    // Each case is given the same score of 3 : 2, so the texts for modes 2 and 7 also show that
    // these modes leave it out. A goal of 0 drops the part in brackets.
    const struct {
        int mode;
        uint32_t goal;
        const char* text;
    } cases[] = {
        {0, 5, "[Game Info] Team Battle, Missile   Red 3 : 2 Blue   (Rounds to win 5)"},
        {2, 30, "[Game Info] Single Battle, Missile   (Kills 30)"},
        {7, 0, "[Game Info] Training, Missile"},
        {11, 0, "[Game Info] Pirate Mode, Missile   Red 3 : 2 Blue"},
    };
    for (const auto& k : cases) EXPECT_EQ(tln::score_info_text(k.mode, "Missile", 3, 2, k.goal), k.text);
}

// Tests fill the world's soldiers through add(), draw one frame, then read either the vertices or
// the image cache's keys. Members are destroyed in reverse order, so the world goes before the app
// it was built on, and the folder goes last.
struct ScoreTable : testing::Test {
    engtest::TempFolder tmp{"score-table"};
    modetest::HudFrame frame;
    tln::App app;
    std::unique_ptr<GameWorld> w;
    // First half of an image cache key. The cache is keyed by library and picture, joined with a
    // bar, as asked_for() builds it.
    const std::string menu = cv1::data::library_name(4);

    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test gets as far as
        // using a null world.
        ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
        ASSERT_TRUE(app.data.set_root(tmp.path));
        w = std::make_unique<GameWorld>(app);
        // Soldier 1 is the local player, whose row is highlighted. Tests that want plain rows
        // number their soldiers from 2 up.
        w->own_id = 1;
        w->settings.mode = 0;
        w->settings.goal = 0;
    }
    GameWorld::Soldier& add(uint32_t id, uint8_t team, uint16_t points, uint16_t kills = 0, uint16_t deaths = 0)
    {
        // Creates the soldier or reuses the entry with that id. The reference returned lets a test
        // set one more field on the same line.
        GameWorld::Soldier& s = w->soldiers[id];
        s.id = id;
        s.name = "soldier" + std::to_string(id);
        s.team = team;
        s.alive = true;
        s.points = points, s.kills = kills, s.deaths = deaths;
        return s;
    }
    std::vector<ImDrawVert> draw()
    {
        // The cache is emptied first so that asked() reports the pictures of this frame alone. The
        // second argument of drawn() picks the foreground list when true, which is where the table
        // goes until the match is over.
        app.sheets.images.clear();
        return frame.drawn([&] { w->draw_scores(); }, !w->match_over);
    }
    std::set<std::string> asked() const
    {
        std::set<std::string> keys;
        for (const auto& [key, picture] : app.sheets.images) keys.insert(key);
        return keys;
    }
    bool asked_for(const std::string& picture) const { return asked().count(menu + "|" + picture) == 1; }
    // The board y of every row drawn, from its rank icon's top left corner.
    std::vector<float> rows(const std::vector<ImDrawVert>& v) const
    {
        const float name_x = tln::score_layout(w->settings.mode).name_x;
        // The rank icon starts 24 board units left of the name: 24 * 1.12 = 26.88.
        const float icon_x = x0 + 1.12f * name_x - 26.88f;
        std::vector<float> out;
        // A match needs the dark colour, the icon's x, a next vertex on the same height and a
        // third one 22.4 lower (20 board units), which only a top left corner meets. The y is then
        // turned back into board units: 116.08 - 4.48 - 78 = 33.6, and 33.6 / 1.12 = 30, the first
        // row. Writing i + 3 < size also copes with an empty list, where size - 3 would wrap
        // around.
        for (size_t i = 0; i + 3 < v.size(); ++i)
            if (v[i].col == no_picture && std::fabs(v[i].pos.x - icon_x) < 0.01f && v[i + 1].pos.y == v[i].pos.y &&
                std::fabs(v[i + 2].pos.y - v[i].pos.y - 22.4f) < 0.01f)
                out.push_back((v[i].pos.y - 4.48f - 78) / 1.12f);
        return out;
    }
};

// The top of the name text of that name colour.
float name_top(const std::vector<ImDrawVert>& v, int colour_index)
{
    // The bounds come as left, top, right, bottom in x, y, z, w. This tells soldiers apart only if
    // each has a name colour of its own.
    return modetest::colour_bounds(v, tln::ui::name_colour(colour_index)).y;
}

TEST_F(ScoreTable, RowsByPointsThenKillsThenFewerDeathsWithoutWatchers)
{
    w->settings.mode = 2; // one list for everyone
    // Soldiers 2, 3 and 4 tie on points. Kills put 2 last, and fewer deaths put 4 before 3, so the
    // order is 5, 4, 3, 2.
    add(2, 0, 10, 3, 0).name_colour = 1;
    add(3, 0, 10, 5, 4).name_colour = 2;
    add(4, 1, 10, 5, 1).name_colour = 3;
    add(5, 0, 12, 0, 9).name_colour = 4;
    // With 50 points he would head the list if watchers were not left out.
    add(6, 3, 50, 50, 0).name_colour = 5; // watching
    const std::vector<ImDrawVert> v = draw();
    const float y5 = name_top(v, 4), y4 = name_top(v, 3), y3 = name_top(v, 2), y2 = name_top(v, 1);
    EXPECT_LT(y5, y4);
    EXPECT_LT(y4, y3);
    EXPECT_LT(y3, y2);
    EXPECT_FALSE(modetest::has_colour(v, tln::ui::name_colour(5)));
    const std::vector<float> r = rows(v);
    ASSERT_EQ(r.size(), 4u);
    for (size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(r[i], 30 + 29 * float(i), 0.01f);
}

TEST_F(ScoreTable, RowsThatFitEachList)
{
    // Rows are 29 apart. The eighth red row is at 30 + 7 * 29 = 233; a ninth at 262 would reach
    // 291, past the first blue row at 278. With a single list the same 16 rows run on without a
    // gap.
    const struct {
        const char* name;
        int mode;
        int red, blue, others;
        std::vector<float> first_rows; // board y of the first rows, in order
        size_t count;
    } cases[] = {
        {"eight red rows fit above the blue list", 0, 9, 2, 0, {30, 59, 88, 117, 146, 175, 204, 233, 278, 307}, 10},
        {"500 soldiers in a team mode", 0, 250, 250, 0, {30, 59}, 16},
        {"500 soldiers in one list", 2, 0, 0, 500, {30, 59}, 16},
        {"a team mode with a single-list layout", 6, 10, 10, 0, {30, 59}, 16},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        w->soldiers.clear();
        w->settings.mode = uint8_t(k.mode);
        // Starts past 1, so no row belongs to the local player.
        uint32_t id = 10;
        // Red points fall from 1000 and stay positive even for 250 soldiers, while blue and the
        // others rise with i, so there the last one added leads the list.
        for (int i = 0; i < k.red; ++i) add(id++, 0, uint16_t(1000 - i));
        for (int i = 0; i < k.blue; ++i) add(id++, 1, uint16_t(i));
        for (int i = 0; i < k.others; ++i) add(id++, 2, uint16_t(i));
        const std::vector<float> r = rows(draw());
        EXPECT_EQ(r.size(), k.count);
        // The count above is an EXPECT and does not stop the test, so the loop has to guard
        // against fewer rows than expected.
        for (size_t i = 0; i < k.first_rows.size() && i < r.size(); ++i) EXPECT_NEAR(r[i], k.first_rows[i], 0.01f);
    }
}

TEST_F(ScoreTable, DeadSoldiersAreGreyUntilTheMatchIsOver)
{
    // The second soldier rather than the first, so the own row's highlight plays no part.
    add(2, 0, 5).alive = false;
    const std::vector<ImDrawVert> during = draw();
    EXPECT_TRUE(modetest::has_colour(during, 0xFF929696u));
    EXPECT_FALSE(modetest::has_colour(during, 0xFFE6ECECu));
    w->match_over = true;
    const std::vector<ImDrawVert> after = draw();
    EXPECT_FALSE(modetest::has_colour(after, 0xFF929696u));
    EXPECT_TRUE(modetest::has_colour(after, 0xFFE6ECECu));
}

TEST_F(ScoreTable, PingPictureByThresholdAtItsColumn)
{
    // Both sides of each threshold: orange starts at 80 and red at 160. 65535 is the largest value
    // the field can hold.
    const struct {
        uint16_t ping;
        const char* picture;
    } cases[] = {{0, "inf/ui_ping_green.tga"},   {79, "inf/ui_ping_green.tga"}, {80, "inf/ui_ping_orange.tga"},
                 {159, "inf/ui_ping_orange.tga"}, {160, "inf/ui_ping_red.tga"}, {65535, "inf/ui_ping_red.tga"}};
    const std::string all[] = {"inf/ui_ping_green.tga", "inf/ui_ping_orange.tga", "inf/ui_ping_red.tga"};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.ping);
        w->soldiers.clear();
        // The ping column reads fifth_counter.
        add(2, 0, 5).fifth_counter = k.ping;
        const std::vector<ImDrawVert> v = draw();
        // Checking all three pictures also proves that the other two were not asked for.
        for (const std::string& p : all) EXPECT_EQ(asked_for(p), p == k.picture) << p;
        // The ping square left of the team layout's last column at 479.
        const float left = x0 + 1.12f * 479 - 33.6f;
        EXPECT_TRUE(std::any_of(v.begin(), v.end(), [&](const ImDrawVert& d) {
            return d.col == no_picture && std::fabs(d.pos.x - left) < 0.01f;
        }));
    }
}

TEST_F(ScoreTable, OwnRowIsHighlightedAndBonusIconsStandRightToLeft)
{
    // Two bits are set, 0x80 and 0x01, and two bonus icons are expected.
    add(1, 0, 5).marks = 0x81;
    // Stand-ins for two icons: 40 x 20 and 20 x 20.
    const auto stand_in = [&](const char* picture, float w_px, float h_px) {
        // A texture id other than zero makes the picture count as loaded, so it is drawn in white
        // instead of as a dark square. Its size gives the shape: at a height of 20.16, 40 x 20
        // becomes 40.32 wide.
        app.sheets.images[menu + "|" + picture] = tln::ui::Picture{nullptr, ImTextureID(50), w_px, h_px};
    };
    // The captain's tag takes 58 board units, 58 * 1.12 = 64.96, and pushes the icons left by that
    // much.
    const struct {
        const char* name;
        uint8_t role;
        float shift;
    } cases[] = {{"no tag", 0, 0}, {"captain", 1, 64.96f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        w->mode_players = {{1, k.role, 0, 0, 0}};
        const std::vector<ImDrawVert> v = frame.drawn(
            [&] {
                app.sheets.images.clear();
                stand_in("inf/tab/icon/pointx5.bmp", 40, 20);
                stand_in("inf/tab/icon/point2x.bmp", 20, 20);
                w->draw_scores();
            },
            true);
        const ImVec4 icons = modetest::colour_bounds(v, 0xFFFFFFFFu);
        // Without a tag this is 478 + 291.2 - 2.24 = 766.96. The wide icon, a gap of 2.24 and the
        // narrow icon then end at 704.24 on the left.
        const float right = x0 + 1.12f * (290 - 30) - k.shift - 2.24f;
        EXPECT_NEAR(icons.z, right, 0.01f);
        EXPECT_NEAR(icons.x, right - 40.32f - 2.24f - 20.16f, 0.01f);
        EXPECT_NEAR(icons.y, 78 + 1.12f * 30 + 5.6f, 0.01f);
        EXPECT_NEAR(icons.w - icons.y, 20.16f, 0.01f);
        const ImVec4 own = modetest::colour_bounds(v, tln::ui::palette()[6].packed(0.75f));
        // The highlight keeps 4 board units, 4.48, free at both ends of a board 644 wide.
        EXPECT_NEAR(own.x, x0 + 4.48f, 0.01f);
        EXPECT_NEAR(own.z, x0 + 639.52f, 0.01f);
        EXPECT_EQ(modetest::has_colour(v, tln::ui::palette()[19].packed()), k.role != 0);
    }
    // Someone else's row is not highlighted.
    w->soldiers.clear();
    add(2, 0, 5);
    EXPECT_FALSE(modetest::has_colour(draw(), tln::ui::palette()[6].packed(0.75f)));
}

TEST_F(ScoreTable, ResultBarOnceTheMatchIsOver)
{
    // Three banners have a picture of their own. The fourth matches none of them and gets the
    // waiting picture.
    const struct {
        const char* banner;
        const char* picture;
    } cases[] = {{"YOU WIN", "inf/tab/icon/win.tga"},
                 {"YOU LOSE", "inf/tab/icon/lose.tga"},
                 {"DRAW", "inf/tab/icon/draw.tga"},
                 {"RED TEAM WINS THE ROUND", "inf/tab/icon/wait.tga"}};
    add(1, 0, 5);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.banner);
        w->match_over = true;
        w->banner = k.banner;
        draw();
        EXPECT_TRUE(asked_for(k.picture));
        EXPECT_TRUE(asked_for("inf/tab/base/tab_underbar_result.tga"));
        EXPECT_FALSE(asked_for("inf/tab/base/tab_underbar_normal.tga"));
        EXPECT_TRUE(asked_for("inf/tab/base/team_tab.tga"));
    }
    // The last banner is still set, so this shows that match_over decides about the result bar and
    // not the text.
    w->match_over = false;
    draw();
    EXPECT_TRUE(asked_for("inf/tab/base/tab_underbar_normal.tga"));
    EXPECT_FALSE(asked_for("inf/tab/icon/wait.tga"));
}

TEST_F(ScoreTable, DrawnOnTheForegroundDuringTheMatchAndTheBackgroundAfter)
{
    add(1, 0, 5);
    for (const bool over : {false, true}) {
        SCOPED_TRACE(over);
        w->match_over = over;
        // The flag is true for the foreground. Each state therefore looks first at the list that
        // must stay empty, then draws again and looks at the other.
        EXPECT_FALSE(frame.drawn([&] { w->draw_scores(); }, over).size() > 0);
        EXPECT_TRUE(frame.drawn([&] { w->draw_scores(); }, !over).size() > 0);
    }
}

} // namespace
