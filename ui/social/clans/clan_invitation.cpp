// The clan invitation: the oldest one received, with the clan's mark, name,
// inviter and member count; yes, no and the close box answer it.
#include <imgui.h>
#include <imgui_internal.h>

#include "client/app.h"
#include "eng/text.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/modals.h"
#include "ui/social/clans/clans.h"
#include "ui/social/emblems.h"

namespace tln {

namespace {

constexpr const char* popup_id = "Clan invitation";

// The frame's window (clans, friends, ID card ...) is a modal of its own,
// opened at the bottom of the popup stack and drawn before this one. Opened
// beside it, either would close the other every frame; so while another
// window's modal is up this frame, the invitation is opened inside it
// (that window appended to once more), one level up and on top of it. True
// when such a window was entered.
bool enter_window_below()
{
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.BeginPopupStack.Size != 0 || g.OpenPopupStack.Size == 0) return false;
    ImGuiWindow* below = g.OpenPopupStack[0].Window;
    if (!below || !below->Active || g.OpenPopupStack[0].PopupId == ImGui::GetID(popup_id))
        return false;
    return ImGui::Begin(below->Name, nullptr, below->Flags) || (ImGui::End(), false);
}

void leave_window_below(bool entered)
{
    if (entered) ImGui::End();
}

} // namespace

void clan_invitation_modal(App& app)
{
    Session& s = app.session;
    if (s.clan_invitations.empty() || !ImGui::GetCurrentContext()) return;
    // A copy: answering removes it from the queue.
    const ClanRef invitation = s.clan_invitations.front();
    bool open = true;
    const bool entered = enter_window_below();
    if (!ui::begin_classic_modal(popup_id, "CLAN INVITATION", &open, 302, 280, 722, 470)) {
        leave_window_below(entered);
        return;
    }
    ui::classic_panel(320, 318, 404, 402);
    draw_emblem(app, invitation.mark, 322, 320, 402, 400);
    ui::classic_text(invitation.clan, clan_gold, 0, true, 418, 320, 704, 342, 16.0f);
    ui::classic_text(invitation.from + " asks you to join.", clan_light, 0, true, 418, 348, 704,
                     366, 12.0f);
    ui::classic_text(eng::format("%u member%s", unsigned(invitation.members),
                                 invitation.members == 1 ? "" : "s"),
                     clan_grey, 0, true, 418, 370, 704, 388, 12.0f);
    const bool yes = ui::classic_kit_button(3600, "yes_1", true, nullptr, 3, 424, 426, 507, 455);
    const bool no = ui::classic_kit_button(3601, "no_1", true, nullptr, 3, 517, 426, 600, 455);
    if (yes || no || !open) {
        // Takes the invitation, and any other of that clan, off the queue.
        s.clan_answer(invitation.clan, yes && !no && open);
        if (open) ui::close_current_modal();
    }
    ui::end_classic_modal();
    leave_window_below(entered);
}

} // namespace tln
