/*
 * Draws the Friends button and, over its top right corner, a pulsing badge with the count of
 * things waiting. The count is taken from the session each frame, so the badge goes by itself when
 * it reaches 0.
 */
#include "ui/menus/windows.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>

#include "client/app.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/space.h"
#include "ui/kit/widgets.h"

namespace tln {

int social_badge_count(const Session& session)
{
    return session.pending_friend_count() + session.unread_mail_count();
}

bool draw_friends_button(App& app, const char* id, float left, float top, float right,
                         float bottom)
{
    if (!ImGui::GetCurrentContext()) return false;
    // Outside this state the button is greyed and cannot raise the window, yet the badge below is
    // still drawn.
    const bool joined = app.session.state == 3;
    const float s = ui::scale();
    ImGui::SetCursorScreenPos(ui::classic_to_screen(left, top));
    ImGui::PushID(id);
    const bool pressed = ui::text_button("Friends", 0, joined, ui::classic_scaled_x(right - left) / s,
                                         ui::classic_scaled_y(bottom - top) / s);
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ui::status_text("Your friends, requests, whom you block, and your inbox");
    ImGui::PopID();
    if (pressed && joined) app.ui->friends_open = true;

    const int count = social_badge_count(app.session);
    if (count > 0) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        // Swings between 0.30 and 1.00 about every 1.6 seconds; at the middle, 0.65 gives an alpha
        // of 166.
        const float pulse = 0.65f + 0.35f * std::sin(4.0f * float(app.frame_time));
        const uint32_t alpha = uint32_t(std::lround(255.0f * std::fmin(std::fmax(pulse, 0.0f), 1.0f)));
        list->AddCircleFilled(ui::classic_to_screen(right - 4, top + 4), ui::classic_scaled_y(7),
                              (alpha << 24) | (50u << 16) | (60u << 8) | 220u, 16);
        char text[8];
        // Two characters at most fit the badge: 9 shows "9", 10 shows "9+".
        if (count < 10)
            std::snprintf(text, sizeof text, "%d", count);
        else
            std::snprintf(text, sizeof text, "9+");
        ui::draw_classic_text(list, text, 0xffffffffu, 1, false, right - 11, top - 3, right + 3,
                              top + 11, 9.5f, false, false);
    }
    return pressed && joined;
}

} // namespace tln
