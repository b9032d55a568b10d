// The two windows over a running match: the match menu (Escape) with its
// way to the Options, report, kick-vote and staff windows and out of the
// match, and the view-model tuner (F8), which moves the gun in hand of the
// held weapon's class by editing the live settings, so the first-person
// weapon follows every drag; only Save writes them to the settings file.
// Main thread, inside the GUI frame, in a UI space of W x H units.
#include <algorithm>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/app.h"
#include "client/ui_state.h"
#include "client/world/world.h"
#include "eng/text.h"
#include "game/rules/weapons.h"
#include "ui/kit/space.h"
#include "ui/kit/toasts.h"
#include "ui/kit/widgets.h"

namespace tln {

// [SECTION] Match menu

void GameWorld::match_menu()
{
    const float w = ui::width(), h = ui::height();
    ui::begin_overlay("##matchmenu", 0, 0, 0, w, h);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(ui::to_screen(0, 0), ui::to_screen(w, h), 0x5A000000);

    const bool staff = staff_level(app->session) != 0;
    const int n = staff ? 6 : 5;
    const float top = h / 2 - 25.0f * float(n) - 20;
    ui::draw_panel(list, "MENU", false, w / 2 - 170, top, 340, 50.0f * float(n) + 54);

    float y = top + 40;
    const auto button = [&](const char* label, int style) {
        ImGui::SetCursorScreenPos(ui::to_screen(w / 2 - 150, y));
        y += 50;
        return ui::text_button(label, style, true, 300, 44);
    };
    UiState* state = app->ui.get();
    if (button("Resume", 1)) menu_open = false;
    if (button("Settings", 0)) open_options(*app, -1, -1);
    if (button("Report a player", 0) && state) {
        state->report_open = true;
        state->report_soldier = 0;
    }
    if (button("Kick a player (vote)", 0) && state) {
        state->vote_call_open = true;
        state->vote_soldier = 0;
    }
    // As the F9 key opens it: a fresh report list and no channel picked.
    if (staff && button("Staff panel  (F9)", 0) && state) {
        state->staff_open = true;
        state->staff_reports_requested = false;
        state->staff_channel_selected = -1;
    }
    // Closed first, so that the next match does not start with it open.
    if (button("Leave the match", 2)) {
        menu_open = false;
        app->leave_match();
    }
    ui::end_overlay();
}

// [SECTION] View-model tuner

void GameWorld::view_model_tuner()
{
    const float w = ui::width();
    const WeaponInfo* weapon = slot_weapon(unsigned(std::max(slot, 0)));
    const int c = weapon ? std::min<int>(weapon->weapon_class, weapon_class_count - 1) : 0;
    std::string title = std::string("VIEW MODEL  (F8)  -  ") + weapon_class_name(c);
    if (weapon) title += "  -  " + weapon->name;

    Settings& settings = app->settings;
    ViewFraming& v = settings.view_framings[size_t(c)];
    ui::begin_overlay("##viewtune", 0, w - 480, 160, 430, 380);
    // Drawn after the match menu, so above its veil even when the menu's
    // window is the newer one.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    // The panel lies under the window's own widgets: on the foreground list
    // it would cover the sliders it frames.
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect(ui::to_screen(w - 501, 119), ui::to_screen(w - 25, 556), false);
    ui::draw_panel(list, title, false, w - 500, 120, 470, 430);
    list->PopClipRect();

    const ImVec2 gap(0, ui::scaled(6));
    ImGui::PushItemWidth(ui::scaled(230));
    ImGui::SliderFloat("Arm length", &v.arm_length, 15, 90, "%.0f cm");
    ImGui::SliderFloat("Gun below eye", &v.gun_below_eye, -20, 45, "%.0f cm");
    ImGui::SliderFloat("Gun right of eye", &v.gun_right_of_eye, -20, 45, "%.0f cm");
    ImGui::SliderFloat("Yaw", &v.yaw, -0.7f, 0.7f, "%.3f rad");
    ImGui::SliderFloat("Pitch", &v.pitch, -0.5f, 0.5f, "%.3f rad");
    ImGui::Checkbox("Use the weapon's own framing (the original's)", &v.own_framing);
    ImGui::Dummy(gap);
    ImGui::SliderFloat("Weapon field of view", &settings.viewmodel_fov, 40, 80, "%.0f deg");
    ImGui::PopItemWidth();
    ImGui::Dummy(gap);
    const std::string name(Settings::weapon_class_name(c));
    const std::string line = eng::format("view_%s = %.1f %.1f %.1f %.3f %.3f %d", name.c_str(),
                                         double(v.arm_length), double(v.gun_below_eye),
                                         double(v.gun_right_of_eye), double(v.yaw), double(v.pitch),
                                         v.own_framing ? 1 : 0);
    ImGui::TextUnformatted(line.c_str());
    ImGui::Dummy(gap);

    if (ui::text_button("Save", 1, true, 130, 36)) {
        if (app->save_settings())
            ui::toast(ui::ToastSuccess, "%s", "View model framing saved.");
        else
            app->tell_settings_unsaved();
    }
    ImGui::SameLine();
    if (ui::text_button("Reset class", 0, true, 140, 36)) {
        std::array<ViewFraming, weapon_class_count> defaults;
        Settings::default_view_framing(defaults);
        v = defaults[size_t(c)];
    }
    ImGui::SameLine();
    if (ui::text_button("All classes", 0, true, 140, 36)) {
        const ViewFraming held = v;
        settings.view_framings.fill(held);
    }
    ui::end_overlay();
}

} // namespace tln
