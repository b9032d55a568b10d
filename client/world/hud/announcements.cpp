// The match's big messages in the middle of the picture (the round result
// picture, the rebirth picture, the horror-item messages and the centre
// text) and the boxed mission briefing, all on the foreground list. Main
// thread, inside the GUI frame.
//
// [SECTION] Announcements
// [SECTION] Mission panel
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "client/app.h"
#include "client/art.h"
#include "client/world/hud/hud.h"
#include "client/world/world.h"
#include "eng/text.h"
#include "game/rules/modes.h"
#include "ui/kit/images.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"

namespace tln {

namespace {

constexpr int menu_library = 4;
constexpr double result_shown = 3.5, rebirth_shown = 2.5, item_shown = 5.0, centre_shown = 3.0;
constexpr float mission_width = 524, mission_line_step = 20, mission_text_size = 15;

uint32_t white_at(float alpha)
{
    return (uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255) << 24) | 0x00FFFFFFu;
}

float fade(double t, double shown, float out_rate, float in_rate)
{
    return std::min({1.0f, float(shown - t) * out_rate, float(t) * in_rate});
}

float text_width(std::string_view text)
{
    if (text.empty()) return 0;
    return ui::measure_text(ui::font_regular(), text, mission_text_size).x / std::max(ui::scale(), 1e-6f);
}

} // namespace

// [SECTION] Announcements

void GameWorld::draw_announcements(double now)
{
    // Over the GUI's windows, but under the match menu the player opened:
    // its title and Resume must stay readable when a round ends.
    ImDrawList* list = menu_open ? ImGui::GetBackgroundDrawList() : ImGui::GetForegroundDrawList();
    // Once the match is over the verdict is the result bar's, below the
    // board's rows: the last round's picture and the centre text would cover
    // them.
    const float W = ui::width(), H = ui::height(), c = W / 2;
    const auto& palette = ui::palette();

    if (result >= 0 && result <= 2 && now - result_at < result_shown && !match_over) {
        // The result owns the middle of the picture while it shows, even
        // when its picture is missing.
        static constexpr const char* pictures[] = {"inf/tab/icon/win.tga", "inf/tab/icon/lose.tga",
                                                   "inf/tab/icon/draw.tga"};
        const double t = now - result_at;
        const ui::Picture picture = ui::image(app->sheets, menu_library, pictures[result]);
        if (picture.id) {
            const float h = (1 + 0.2f * (1 - std::min(3 * float(t), 1.0f))) * 150;
            const float w = h * picture.width / std::max(picture.height, 1.0f);
            ui::draw_image_fit(list, picture, white_at(fade(t, result_shown, 2, 4)), false, c - w / 2,
                               0.3f * H - h / 2, w, h);
        }
        return;
    }

    if (now - rebirth_at < rebirth_shown) {
        const double t = now - rebirth_at;
        const ui::Picture picture =
            ui::image(app->sheets, menu_library, "ui/texture/common/ui_image_zombieitem_rebirth.tga");
        if (picture.id) {
            const float w = 380 * picture.width / std::max(picture.height, 1.0f);
            ui::draw_image_fit(list, picture, white_at(fade(t, rebirth_shown, 1.5f, 4)), false, c - w / 2,
                               0.42f * H - 190, w, 380);
        }
    }

    while (!notices.empty() && now - notices.front().time > item_shown) notices.pop_front();
    float y = 0.36f * H;
    for (const Notice& notice : notices) {
        const float f = fade(now - notice.time, item_shown, 1.5f, 5);
        ui::draw_text(list, ui::font_condensed(), palette[11].packed(f), notice.title, ui::AlignCentre, 22, c, y,
                      true);
        ui::draw_text(list, ui::font_regular(), palette[12].packed(f), notice.text, ui::AlignCentre, 14, c, y + 26,
                      true);
        y += 50;
    }

    const double t = now - banner_at;
    if (t < centre_shown && !banner.empty() && !match_over) {
        const float size = (1 + 0.15f * (1 - std::min(3 * float(t), 1.0f))) * 44;
        ui::draw_text(list, ui::font_black(), palette[10].packed(fade(t, centre_shown, 2, 4)), banner,
                      ui::AlignCentre, size, c, 0.28f * H, true);
    }
}

// [SECTION] Mission panel

std::vector<MissionLine> mission_lines(std::string_view text, float first_y, float paragraph_limit,
                                       float bottom)
{
    std::vector<MissionLine> lines;
    float y = first_y;
    // Lines below the picture are never seen: a long text stops there, so
    // its cost stays that of a screenful whatever its length.
    const auto emit = [&](std::string line) {
        if (y <= bottom) lines.push_back({std::move(line), y});
        y += mission_line_step;
    };
    for (std::string_view paragraph : eng::split(text, '\n', true)) {
        std::string line;
        for (std::string_view word : eng::split(paragraph, ' ', true)) {
            if (y > bottom) break;
            if (line.empty()) {
                line.assign(word);
                continue;
            }
            std::string longer = line + ' ';
            longer.append(word);
            if (text_width(longer) > mission_width) {
                emit(std::move(line));
                line.assign(word);
            } else {
                line = std::move(longer);
            }
        }
        if (!line.empty()) emit(std::move(line));
        if (y > paragraph_limit) break;
    }
    return lines;
}

std::string mission_footer(int mode, unsigned goal, unsigned minutes)
{
    const ModeInfo& info = mode_info(mode);
    std::string footer;
    if (info.goal_label && *info.goal_label) footer = eng::format("%s: %u", info.goal_label, goal);
    footer += eng::format("%s%u minute%s%s", footer.empty() ? "" : "     ", minutes, minutes == 1 ? "" : "s",
                          info.rounds ? " a round" : "");
    return footer;
}

std::string GameWorld::mission_text() const
{
    if (const char* description = mode_description(settings.mode); description && *description)
        return description;
    std::string text;
    if (const PackMapEntry* pack_map = app->find_pack_map(settings.map))
        text = team == 1 ? pack_map->defend : pack_map->attack;
    if (text.empty() && settings.mode == 0) text = "Wipe out the other side.";
    return text;
}

void GameWorld::draw_mission()
{
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const float W = ui::width(), H = ui::height();
    const float x0 = W / 2 - 280, y0 = H / 2 - 175;
    const auto& palette = ui::palette();
    const ModeInfo& mode = mode_info(settings.mode);

    ui::draw_panel(list, "", false, x0, y0, 560, 230);
    ui::draw_text(list, ui::font_bold(), palette[13].packed(), "[Mission]", ui::AlignLeft, 13, x0 + 18, y0 + 12, true);
    const std::string heading = std::string(mode.name ? mode.name : "") + "  -  " + app->map_title(settings.map);
    ui::draw_text(list, ui::font_black(), palette[10].packed(), heading, ui::AlignLeft, 26, x0 + 18, y0 + 28, true);
    for (const MissionLine& line : mission_lines(mission_text(), y0 + 66, y0 + 176, H))
        ui::draw_text(list, ui::font_regular(), palette[12].packed(), line.text, ui::AlignLeft, mission_text_size,
                      x0 + 18, line.y, true);
    ui::draw_text(list, ui::font_bold(), palette[11].packed(),
                  mission_footer(settings.mode, settings.goal, settings.time_limit), ui::AlignLeft, 14, x0 + 18,
                  y0 + 196, true);
}

} // namespace tln
