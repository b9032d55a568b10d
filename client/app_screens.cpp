// Screen switching and the fixed order of the page, its overlays, windows
// and modals. Main thread only.
#include <imgui.h>

#include "client/app.h"
#include "eng/log.h"
#include "gui/notifications.h"
#include "ui/kit/timers.h"
#include "ui/kit/toasts.h"
#include "ui/menus/boot.h"
#include "ui/menus/loading.h"
#include "ui/menus/options/options.h"
#include "ui/menus/result.h"
#include "ui/staff/panel.h"
#include "ui/staff/rewards/rewards.h"
#include "ui/staff/votes.h"

namespace tln {

namespace {

constexpr int vk_f9 = 0x78;

bool social_screen(Screen s)
{
    return s == Screen::channels || s == Screen::lobby || s == Screen::room ||
           s == Screen::shop || s == Screen::recordings;
}

} // namespace

void App::go(Screen next)
{
    if (next == screen) return;
    eng::log_message(1, "Screen: %s -> %s", screen_name(screen), screen_name(next));
    screen = next;
    screen_entered = frame_time;
    ui::forget_timers(screen_name(next));
    if (ImGui::GetCurrentContext()) ImGui::SetWindowFocus(nullptr);
    if (next == Screen::channels || next == Screen::lobby) {
        TlnGui::ClearNotifications();
        // Toasts become notice lines of the lobby chat, held to the chat's
        // own length: a server can send results without end.
        ui::set_toast_sink([this](int, const std::string& text) {
            proto::ChatLine line;
            line.scope = 5;
            line.team = 2;
            line.text = text;
            session.lobby_chat.push_back({std::move(line), frame_time});
            while (session.lobby_chat.size() > Session::chat_lines_max)
                session.lobby_chat.pop_front();
        });
    } else {
        ui::set_toast_sink(nullptr);
    }
}

void App::draw_screen()
{
    switch (screen) {
    case Screen::boot: boot_page(*this); break;
    case Screen::servers: servers_page(*this); break;
    case Screen::codename: codename_page(*this); break;
    case Screen::channels: channels_page(*this); break;
    case Screen::lobby: lobby_page(*this); break;
    case Screen::room: room_page(*this); break;
    case Screen::shop: shop_page(*this); break;
    case Screen::loading: loading_page(*this); break;
    case Screen::match: match_page(*this); break;
    case Screen::result: result_page(*this); break;
    case Screen::replay: replay_page(*this); break;
    case Screen::recordings: recordings_page(*this); break;
    default: break;
    }

    UiState& u = *ui;
    if (u.touch_arrange_open)
        touch_arrange_modal(*this);
    else if (u.credits_open)
        credits_modal(*this);
    else if (u.renderer_restart_open)
        renderer_restart_modal(*this);
    else if (u.options_open)
        options_modal(*this);

    const eng::input::Input& in = window.input;
    bool f9 = (in.keys[vk_f9] && !in.previous_keys[vk_f9]) || in.went_down[vk_f9];
    if (session.state == 3 && staff_level(session) != 0 && !gui_wants_text_input() && f9) {
        u.staff_open = !u.staff_open;
        u.staff_reports_requested = false;
        if (u.staff_open) window.set_mouse_captured(false);
    }
    if (u.staff_open) staff_panel(*this);
    // An open panel has drawn them over itself.
    if (!u.staff_open) {
        if (u.report_open) report_modal(*this);
        if (u.vote_call_open) vote_call_modal(*this);
    }
    if (session.room) vote_banner(*this);
    if (screen != Screen::room) u.room_invite_open = false;

    if (social_screen(screen)) {
        if (session.box_result) {
            // The box window is a modal at the same level as these: drawn in
            // the same frame, each would take the popup stack from the other
            // every frame and neither would get a click. The other window
            // stays open and comes back once the box is closed.
        } else if (u.emblem_open)
            emblem_modal(*this);
        else if (u.clans_open)
            clans_modal(*this);
        else if (u.rewards_open)
            rewards_modal(*this);
        else if (u.friends_open)
            friends_modal(*this);
        else if (u.room_invite_open && screen == Screen::room)
            room_invite_dialog(*this);
        else if (u.id_card_open)
            id_card_modal(*this);

        if (session.box_result)
            box_opening_modal(*this);
        else if (!u.options_open) {
            if (!session.clan_invitations.empty())
                clan_invitation_modal(*this);
            else if (!session.room_invitations.empty())
                room_invitation_modal(*this);
        }
    } else {
        u.id_card_open = false;
    }

    if (session.server_invitation.has_value() && screen != Screen::boot && screen != Screen::codename &&
        !u.joining)
        server_invitation_modal(*this);
}

} // namespace tln
