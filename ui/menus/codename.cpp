// The code name page: the player's soldier is made here, with a code name
// every server shows and a free starting force. The service checks the name
// itself; this page only asks for two characters. Outside texts (the known
// code name, typed text) are drawn as text, never as a format or an id.
#include "ui/menus/codename.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "client/app.h"
#include "game/rules/forces.h"
#include "ui/kit/space.h"
#include "ui/kit/text_field.h"
#include "ui/kit/timers.h"
#include "ui/kit/widgets.h"
#include "ui/menus/furniture.h"

namespace tln {

namespace {

void gap(float units)
{
    ImGui::Dummy(ImVec2(1.0f, ui::scaled(units)));
}

// The text goes in by its two ends, so a percent sign in a name is drawn as it stands. The index
// is used unchecked and must lie inside the palette.
void coloured(const std::string& text, int palette_index)
{
    ImGui::PushStyleColor(ImGuiCol_Text, ui::palette()[size_t(palette_index)].packed());
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
}

// A free force gives just its name. One called Alpha with price 500 and id 3 gives Alpha, a line
// break and 500 SP, then ##force3, which ImGui hashes but does not show.
std::string force_label(const ForceInfo& force)
{
    std::string label = force.name;
    if (force.price != 0) {
        label += '\n';
        label += std::to_string(force.price);
        label += " SP";
    }
    // The id keeps two forces of one name apart and hides nothing of the label.
    label += "##force";
    label += std::to_string(force.id);
    return label;
}

} // namespace

void codename_page(App& app)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    ImDrawList* back = ImGui::GetBackgroundDrawList();
    draw_lobby_backdrop(app, 0.45f);
    ui::draw_image(back, ui::sprite(app.sheets, "cv_mark_1", 0, 1), 0xffffffffu, 14, 7, 258, 64);
    // The panel and the overlay on it both take their height from y, so they slide in together.
    const float y = 120.0f + ui::slide_offset("codename.panel", 40.0f, 0.4f);
    ui::draw_panel(back, "CREATE YOUR SOLDIER", false, 300, y, 1000, 640);
    if (ui::begin_overlay("##codename", 0, 320.0f, y + 44.0f, 960.0f, 580.0f)) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ui::scaled(940));
        // Both halves matter: without a known name there is nothing to quote, so the welcome is
        // shown instead.
        if (s.free_rename && !s.code_name.empty()) {
            coloured("Choose a new code name.", 10);
            ImGui::TextUnformatted(("Another soldier already goes by " + s.code_name +
                                    " on Quillon, so this one name change is free.")
                                       .c_str());
        } else {
            coloured("Welcome, recruit.", 10);
            ImGui::TextUnformatted(
                "Choose the code name everyone will know you by, on every server, and the force "
                "you start in. ARTC is free for every new soldier; the other forces are sold in "
                "the Character Shop.");
        }
        gap(10);
        ImGui::TextUnformatted("Code name");
        ui::input_text("##cn", "2 to 16 letters and digits", u.typed_codename, false, 0, 400);
        gap(10);
        ImGui::TextUnformatted("Starting force");
        const auto forces = tln::forces();
        for (size_t i = 0; i < forces.size(); ++i) {
            // Four buttons to a row: 0 to 3 share the first, and 4 starts the second by skipping
            // SameLine.
            if (i % 4 != 0) ImGui::SameLine();
            const ForceInfo& force = forces[i];
            // starting_force is a place in this list, not a force's id; Enlist below sends the id.
            const bool chosen = int(i) == u.starting_force;
            // Forces with a price are listed but their buttons are off, so a click can only choose
            // a free one.
            if (ui::text_button(force_label(force).c_str(), chosen ? 1 : 0, force.price == 0, 225,
                                56))
                u.starting_force = int(i);
        }
        gap(14);
        if (!forces.empty()) {
            // The index is held inside the list before use: with six forces, 9 reads entry 5 and
            // -1 reads entry 0. The emptiness test above must stay, since an empty list would give
            // the clamp an upper bound of -1.
            const ForceInfo& force =
                forces[size_t(std::clamp(u.starting_force, 0, int(forces.size()) - 1))];
            coloured(force.name, 11);
            ImGui::SameLine();
            char line[160];
            // The armour values are fractions shown as percent, so 0.25 prints as 25%. A line too
            // long for the buffer is cut, not overrun.
            std::snprintf(line, sizeof line,
                          "(%s)  speed %.2f  upper armour %.0f%%  lower armour %.0f%%",
                          force.nation, double(force.speed), double(force.upper_defense) * 100.0,
                          double(force.lower_defense) * 100.0);
            ImGui::TextDisabled("%s", line);
            gap(18);
            if (ui::text_button("Enlist", 1, u.typed_codename.size() >= 2, 260, 48))
                s.set_code_name(u.typed_codename, force.id);
        }
        ImGui::SameLine();
        // Stands outside the test for forces, so the player can leave even when the list is empty.
        // Enlist itself changes no screen.
        if (ui::text_button("Sign out", 3, true, 200, 48)) {
            s.sign_out();
            app.go(Screen::servers);
        }
        ImGui::PopTextWrapPos();
    }
    // Called whether or not begin_overlay returned true, while the wrap position is popped only
    // where it was pushed.
    ui::end_overlay();
    app.draw_status_bar("New soldier");
}

} // namespace tln
