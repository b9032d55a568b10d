// The score table: Corvane's score board for the mode with a row per
// soldier sorted by points, the team totals, and the bar under it with the
// game's information during the match or the local result once it is over.
// Board values b are placed at x0 + 1.12 b and 78 + 1.12 b UI units, with
// x0 = W / 2 - 322: the board at 1.12 times its classic size.
#include "client/world/hud/scores.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/world/world.h"
#include "game/rules/items.h"
#include "game/rules/modes.h"
#include "game/rules/ranks.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/images.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"

namespace tln {

namespace {

constexpr int menu_library = 4;
constexpr float unit = 1.12f;
constexpr float board_top = 78;
// In board units, so a row is 29 * 1.12 = 32.48 UI units high on screen.
constexpr float row_step = 29;
// Rows must end by here: 78 + 1.12 * 513 = 652.56, just above the board picture's lower edge at
// 657.04.
constexpr float list_bottom = 513;
constexpr uint32_t text_light = 0xFFE6ECECu;
constexpr uint32_t text_grey = 0xFF929696u;

// These are indices into `layouts`, so the two must keep the same order. They are not the game's
// mode numbers; score_layout translates those.
enum : int { Deathmatch, Private, Practice, Capture, Occupy, Undead, Undead2, Pirates, Team };

// In field order: board picture, name x, first row y, second team's y, columns, column count. The
// count is written by hand and must match the columns listed, because the row loop trusts it.
const ScoreLayout layouts[] = {
    {"inf/tab/base/deathmatch_tab.tga", 146, 30, 274, {{287, ScoreKills}, {345, ScoreDeaths}, {413, ScoreMode1}, {489, ScorePing}}, 4},
    {"inf/tab/base/priv_tab.tga", 151, 30, 0, {{350, ScoreKills}, {419, ScoreDeaths}, {479, ScorePing}}, 3},
    {"inf/tab/base/prac_tab.tga", 156, 28, 0, {{338, ScoreKills}, {427, ScoreLast}, {499, ScorePing}}, 3},
    {"inf/tab/base/ctc_tab.tga", 146, 30, 274, {{287, ScoreKills}, {356, ScoreDeaths}, {427, ScoreMode1}, {489, ScorePing}}, 4},
    {"inf/tab/base/occupy_tab.tga", 150, 28, 274,
     {{268, ScoreKills}, {319, ScoreDeaths}, {381, ScoreMode1}, {453, ScoreMode2}, {522, ScorePing}}, 5},
    {"inf/tab/base/zombie_tab.tga", 107, 30, 0, {{270, ScorePoints}, {356, ScoreMode1}, {451, ScoreMode2}, {525, ScorePing}}, 4},
    {"inf/tab/base/zombie2_tab.tga", 126, 36, 275,
     {{285, ScoreMode1}, {356, ScoreMode2}, {416, ScoreDeaths}, {467, ScoreMode3}, {515, ScorePing}}, 5},
    {"inf/tab/base/pirate_tab.tga", 122, 40, 286, {{283, ScoreMode1}, {357, ScoreMode2}, {436, ScoreKills}, {516, ScorePing}}, 4},
    {"inf/tab/base/team_tab.tga", 151, 30, 274, {{290, ScoreKills}, {359, ScoreDeaths}, {426, ScoreThird}, {479, ScorePing}}, 4},
};

// Bonus flag bits and their icons, in drawing order from the right.
const struct {
    // Tested against a soldier's marks. Several bits may be set at once: marks 0x101 gives the
    // first entry's icon rightmost and the last entry's to its left.
    uint16_t bit;
    const char* picture;
} bonus_icons[] = {
    {0x100, "inf/tab/icon/guerillaevent.tga"}, {0x80, "inf/tab/icon/pointx5.bmp"},
    {0x40, "inf/tab/icon/pointx3.bmp"},        {0x20, "inf/tab/icon/santa.bmp"},
    {0x10, "inf/tab/icon/setitem_blackdragon.bmp"}, {0x8, "inf/tab/icon/special_point.tga"},
    {0x4, "inf/tab/icon/holy bless_32.tga"},   {0x2, "inf/tab/icon/doubleup.bmp"},
    {0x1, "inf/tab/icon/point2x.bmp"},
};

// The counters of a score row by column kind. The Score message carries
// no ping of its own: its fifth counter stands in that place.
uint32_t score_value(const GameWorld::Soldier& s, uint8_t kind)
{
    switch (kind) {
    case ScoreKills: return s.kills;
    case ScoreDeaths: return s.deaths;
    case ScoreThird: return s.assists;
    case ScorePoints: return s.points;
    case ScoreMode1: return s.goal_a;
    case ScoreMode2: return s.goal_b;
    case ScoreMode3: return s.goal_c;
    case ScoreLast: return s.head_kills;
    case ScorePing: return s.fifth_counter;
    }
    // A kind outside the enum shows as 0.
    return 0;
}

// Orders by more points, then more kills, then fewer deaths. Two soldiers equal in all three
// compare false both ways, which std::sort requires; with <= in the last line the order would be
// invalid.
bool ranks_above(const GameWorld::Soldier* a, const GameWorld::Soldier* b)
{
    if (a->points != b->points) return a->points > b->points;
    if (a->kills != b->kills) return a->kills > b->kills;
    return a->deaths < b->deaths;
}

std::string number(uint32_t value)
{
    // The largest uint32_t, 4294967295, needs 10 digits and the terminator, so 16 bytes never cut
    // it short.
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    return text;
}

} // namespace

const ScoreLayout& score_layout(int mode)
{
    switch (mode) {
    case 1:
    case 8: return layouts[Deathmatch];
    case 2: return layouts[Private];
    case 4:
    case 5: return layouts[Capture];
    case 6: return layouts[Undead];
    case 7: return layouts[Practice];
    case 9: return layouts[Occupy];
    case 10: return layouts[Undead2];
    case 11: return layouts[Pirates];
    }
    // Reached by 0, 3 and any number without a case above, so the caller gets a valid layout for
    // whatever mode it passes.
    return layouts[Team];
}

const char* ping_picture(uint32_t ping_ms)
{
    // The limits belong to the worse colour: 79 is green, 80 orange, 159 orange and 160 red.
    return ping_ms < 80 ? "inf/ui_ping_green.tga" : ping_ms < 160 ? "inf/ui_ping_orange.tga" : "inf/ui_ping_red.tga";
}

std::string score_info_text(int mode, const std::string& map_title, uint32_t red, uint32_t blue,
                            uint32_t goal)
{
    const ModeInfo& info = mode_info(mode);
    std::string text = "[Game Info] " + std::string(info.name) + ", " + map_title;
    // In a team mode with totals 12 and 9 and goal 50, the text goes on with "   Red 12 : 9 Blue"
    // and then the goal label and 50 in brackets.
    if (info.teams) text += "   Red " + number(red) + " : " + number(blue) + " Blue";
    if (goal != 0) text += "   (" + std::string(info.goal_label) + " " + number(goal) + ")";
    return text;
}

void GameWorld::draw_scores()
{
    // During the match the table lies over ImGui windows; once the match is over it goes behind
    // them. draw_score_row makes the same choice, without which its rows could end up under the
    // board.
    ImDrawList* list = match_over ? ImGui::GetBackgroundDrawList() : ImGui::GetForegroundDrawList();
    const ScoreLayout& layout = score_layout(settings.mode);
    const ModeInfo& mode = mode_info(settings.mode);
    const float x0 = ui::width() / 2 - 322;
    ImFont* bold = ui::font_classic_bold();
    const auto picture = [&](const char* name) { return ui::image(app->sheets, menu_library, name); };

    ui::draw_image_fit(list, picture(layout.board), 0xFFFFFFFFu, false, x0, board_top, 644, 579.04f);

    // Points into `soldiers` rather than copying, so the map must not change until the rows are
    // drawn.
    std::vector<const Soldier*> rows;
    rows.reserve(soldiers.size());
    for (const auto& [id, s] : soldiers)
        if (s.team != 3) rows.push_back(&s);
    std::sort(rows.begin(), rows.end(), ranks_above);

    // Draws the sorted rows of one team, or of everyone when `team` is negative, from y down to
    // `end`, both in board units.
    const auto list_rows = [&](int team, float y, float end) {
        for (const Soldier* s : rows) {
            if (team >= 0 && s->team != team) continue;
            // Stops before a row that would cross the end, so the lowest ranked are dropped. From
            // 30 to 274 there is room for 8 rows, the eighth ending at 262; a single list from 30
            // to 513 holds 16.
            if (y + row_step > end) break;
            draw_score_row(*s, y);
            y += row_step;
        }
    };
    const auto total = [&](uint16_t value, float y) {
        ui::draw_text(list, bold, 0x6EFFFFFFu, number(value), ui::AlignRight, 24.64f, x0 + 628.32f, y, true);
    };
    const bool team_mode = mode.teams != 0;
    // Both tests matter: a layout may have a second team's position while the mode has no teams,
    // and then everyone goes into one list.
    if (layout.blue_y > 0 && team_mode) {
        list_rows(0, layout.first_y, layout.blue_y);
        total(red_score, board_top + unit * (layout.blue_y - 32));
        list_rows(1, layout.blue_y + 4, list_bottom);
        // Equals 78 + 1.12 * (513 - 32), so this total sits 32 board units above the end of its
        // list, just as the red one does.
        total(blue_score, 616.72f);
    } else {
        list_rows(-1, layout.first_y, list_bottom);
    }

    if (!match_over) {
        ui::draw_image_fit(list, picture("inf/tab/base/tab_underbar_normal.tga"), 0xFFFFFFFFu, false, x0, 657.04f,
                           645.12f, 39.2f);
        const std::string info =
            score_info_text(settings.mode, app->map_title(settings.map), red_score, blue_score, settings.goal);
        ui::draw_text(list, bold, 0xFFD8E0E0u, info, ui::AlignLeft, 14.56f, x0 + 15.68f, 668.24f, true);
        return;
    }
    ui::draw_image_fit(list, picture("inf/tab/base/tab_underbar_result.tga"), 0xFFFFFFFFu, false, x0, 657.04f,
                       645.12f, 140);
    // Matches the banner's exact wording, so a change to those strings elsewhere must be made here
    // too. Any other text shows the wait picture.
    const char* result_picture = banner == "DRAW"       ? "inf/tab/icon/draw.tga"
                                 : banner == "YOU LOSE" ? "inf/tab/icon/lose.tga"
                                 : banner == "YOU WIN"  ? "inf/tab/icon/win.tga"
                                                        : "inf/tab/icon/wait.tga";
    ui::draw_image_fit(list, picture(result_picture), 0xFFFFFFFFu, false, x0 + 13.44f, 666, 143.36f, 71.68f);
    const auto own = soldiers.find(own_id);
    // Falls back to a default Soldier when the own id has no entry, so the line is still drawn.
    const Soldier mine = own != soldiers.end() ? own->second : Soldier{};
    const std::string line = number(mine.kills) + " kills   " + number(mine.deaths) + " deaths   " +
                             number(mine.points) + " points";
    ui::draw_text(list, bold, text_light, line, ui::AlignLeft, 15.68f, x0 + 170.24f, 672.72f, true);
}

void GameWorld::draw_score_row(const Soldier& soldier, float board_y)
{
    ImDrawList* list = match_over ? ImGui::GetBackgroundDrawList() : ImGui::GetForegroundDrawList();
    const ScoreLayout& layout = score_layout(settings.mode);
    const float x0 = ui::width() / 2 - 322;
    const auto bx = [&](float b) { return x0 + unit * b; };
    const float y = board_top + unit * board_y;
    ImFont* bold = ui::font_classic_bold();

    // Drawn before the icon and texts so that it lies beneath them. It stays inside the row's
    // 32.48 units.
    if (soldier.id == own_id)
        list->AddRectFilled(ui::to_screen(x0 + 4.48f, y + 1), ui::to_screen(x0 + 639.52f, y + 31.48f),
                            ui::palette()[6].packed(0.75f));
    ui::draw_image_fit(list, ui::class_icon(app->sheets, rank_for_xp(soldier.xp)), 0xFFFFFFFFu, false,
                       bx(layout.name_x) - 26.88f, y + 4.48f, 22.4f, 22.4f);

    // Dead soldiers are greyed while the match runs; afterwards all rows are light. A name with
    // colour 1 to 8 goes through draw_name and ignores this, but its counters still follow it.
    const uint32_t colour = !soldier.alive && !match_over ? text_grey : text_light;
    if (soldier.name_colour >= 1 && soldier.name_colour <= 8)
        ui::draw_name(list, bold, soldier.name, soldier.name_colour, 0xFFFFFFFFu, ui::scaled(16.24f),
                      ui::to_screen(bx(layout.name_x), y + 6.72f));
    else
        ui::draw_text(list, bold, colour, soldier.name, ui::AlignLeft, 16.24f, bx(layout.name_x), y + 6.72f, true);

    const float first_column = layout.column_count > 0 ? layout.columns[0].x : 0;
    std::string tag;
    if (const ModePlayer* entry = find_player(soldier.id)) {
        if (entry->role == 1) tag = "CAPTAIN";
        else if (entry->role == 2) tag = "HOST";
        else if (entry->role == 3) {
            // The class name may be null, and then the row simply has no tag.
            const char* name = horror_class_info(entry->horror_class).name;
            if (name) tag = name;
        } else if (entry->role == 4) tag = "ESCAPED";
    }
    if (!tag.empty())
        ui::draw_text(list, bold, ui::palette()[19].packed(), tag, ui::AlignRight, 11.2f, bx(first_column - 34),
                      y + 10.08f, true);

    // Icons start 30 board units left of the first column, and 58 units (64.96 / 1.12) further
    // left when a tag takes that room. With the first column at 287 the edge is at 257, or 199
    // beside a tag.
    float edge = bx(first_column - 30) - (tag.empty() ? 0 : 64.96f);
    for (const auto& icon : bonus_icons) {
        if (!(soldier.marks & icon.bit)) continue;
        const ui::Picture picture = ui::image(app->sheets, menu_library, icon.picture);
        // Skips a picture without height before the division below; the edge stays put, so no gap
        // is left for it.
        if (!(picture.height > 0)) continue;
        const float h = 20.16f, w = h * picture.width / picture.height;
        const float right = edge - 2.24f;
        ui::draw_image_fit(list, picture, 0xFFFFFFFFu, false, right - w, y + 5.6f, w, h);
        // The next icon ends 2 board units left of this one. From an edge at 257, a square icon
        // covers 237 to 255 and the next one ends at 235.
        edge = right - w;
    }

    for (int i = 0; i < layout.column_count; ++i) {
        const ScoreLayout::Column& column = layout.columns[i];
        const uint32_t value = score_value(soldier, column.kind);
        // The ping column gets a coloured picture left of its number, from 30 to 10 board units
        // before the column's centre.
        if (column.kind == ScorePing)
            ui::draw_image_fit(list, ui::image(app->sheets, menu_library, ping_picture(value)), 0xFFFFFFFFu, false,
                               bx(column.x) - 33.6f, y + 4.48f, 22.4f, 22.4f);
        ui::draw_text(list, bold, colour, number(value), ui::AlignCentre, 16.24f, bx(column.x), y + 6.72f, true);
    }
}

} // namespace tln
