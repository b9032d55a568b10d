// The HUD frame: every element over the 3-D picture in its fixed order, the
// flash-bang white-out and the smoke veil, the HUD-hidden mode and the
// notice line. Later calls draw over earlier ones on the same list.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "client/app.h"
#include "client/world/vec_ops.h"
#include "client/world/world.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

namespace tln {

namespace {

constexpr uint32_t smoke_veil = 0x96A5AAAAu;
constexpr float smoke_reach = 400.0f; // cm from the eye
constexpr uint32_t notice_rgb = 0x60DEFFu;
constexpr double notice_life = 4.0;

void fill_ui_space(ImDrawList* list, uint32_t colour)
{
    list->AddRectFilled(ui::to_screen(0, 0), ui::to_screen(ui::width(), ui::height()), colour);
}

} // namespace

bool GameWorld::scores_shown() const
{
    return scores_key_held || match_over || test_show_scores;
}

bool GameWorld::death_screen_held_back() const
{
    // The self-test's undead class stands for the world's own kind; its
    // choice-panel flag is the companion.
    if (test_undead_class != 0) return test_choice_panel;
    const ModePlayer* own = find_player(own_id);
    return own && (own->flags & 0x40) && !undead_chosen;
}

void GameWorld::draw_hud()
{
    if (!ready()) return;
    const double now = app->frame_time;
    if (showing_recording) {
        draw_spectator_hud(now);
        return;
    }

    if (now < blinded_until) {
        const double left = std::min(blinded_until - now, 1.0);
        fill_ui_space(ImGui::GetForegroundDrawList(), uint32_t(left * 255.0) << 24 | 0xFFFFFFu);
    }
    const ModePlayer* own = find_player(own_id);
    if (!(own && (own->flags & 0x80)))
        for (const MatchEffects::Smoke& smoke : smokes)
            if (vec::length(vec::sub(smoke.centre, camera.eye)) < smoke_reach)
                fill_ui_space(ImGui::GetBackgroundDrawList(), smoke_veil);
    if (scoped) draw_scope();

    // Hidden: touch controls, chat, score table, mission panel (shown while
    // the objective key is held), the undead choice, the notice line, the
    // match menu and the tuner stay.
    if (hud_hidden) {
        if (app->settings.touch_controls) touch.draw(ImGui::GetBackgroundDrawList(), app->settings);
        draw_chat();
        if (scores_shown()) draw_scores();
        if (objective_key_held) draw_mission();
        draw_undead_choice();
        draw_notice(now);
        draw_menus();
        return;
    }

    draw_hit_direction(now);
    if (app->settings.damage_numbers && !scores_shown()) draw_damage_numbers(now);
    draw_crosshair(now);
    draw_radar(now);
    draw_round_timer();
    draw_kill_feed(now);
    draw_hit_zone(now);
    if (alive) {
        draw_player_panel();
        if (!local_player_out()) {
            draw_ammo_panel();
            draw_weapon_bar(now);
        }
    }
    draw_objective_markers();
    draw_pickup_hint();
    draw_objective_progress(now);
    if (alive) {
        draw_name_tags();
        draw_horror_keys();
        // The bottom right is free for the skill bar: an undead counts as out
        // of play, so the ammo panel above is not drawn for him, and the item
        // keys end at mid-height, well above the bar's title.
        if (sees_as_undead()) draw_undead_skills();
    }
    draw_cannon_hud(app->dt);
    draw_kill_effect(now);
    draw_announcements(now);
    draw_round_result(now);
    if (!alive && (spawned_once || sitting_out()) && !match_over && !death_screen_held_back())
        draw_death_screen(now);
    draw_net_line(now);
    if (app->settings.touch_controls) touch.draw(ImGui::GetBackgroundDrawList(), app->settings);
    draw_chat();
    radio_menu();
    if (objective_key_held && !scores_shown()) draw_mission();
    if (scores_shown()) draw_scores();
    draw_notice(now);
    draw_undead_choice();
    draw_menus();
}

void GameWorld::draw_menus()
{
    if (menu_open) match_menu();
    if (view_tuner_open) view_model_tuner();
}

void GameWorld::draw_notice(double now)
{
    if (toggle_notice.empty()) return;
    const double t = now - toggle_notice_time;
    if (!(t <= notice_life)) return;
    const float f = float(std::clamp(notice_life - t, 0.0, 1.0));
    const float y = hud_hidden ? 18.0f : 214.0f;
    ImDrawList* list = ImGui::GetForegroundDrawList();
    ImFont* bold = ui::font_bold();
    ui::draw_text(list, bold, uint32_t(200.0f * f) << 24, toggle_notice, ui::AlignLeft, 15, 21, y + 1, true);
    ui::draw_text(list, bold, uint32_t(255.0f * f) << 24 | notice_rgb, toggle_notice, ui::AlignLeft, 15, 20,
                  y, true);
}

bool GameWorld::result_panel_rect(float& left, float& top, float& right, float& bottom) const
{
    if (!match_over) return false;
    left = ui::width() / 2 - 322.0f;
    right = left + 645.12f;
    top = 657.04f;
    bottom = 797.04f;
    return true;
}

} // namespace tln
