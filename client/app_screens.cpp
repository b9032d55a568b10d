// Screen switching and the fixed order of the page, its overlays, windows
// and modals. Main thread only.
#include <imgui.h>
#include <imgui_internal.h>

#include "client/app.h"
#include "client/app_hooks.h"
#include "eng/log.h"
#include "gui/notifications.h"
#include "ui/kit/timers.h"
#include "ui/kit/toasts.h"

namespace tln {

namespace {

constexpr int vk_f9 = 0x78;

void draw(AppFn fn, App& app)
{
    if (fn) fn(app);
}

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
    // The server sends its channel list with the join and when a channel is
    // left; from any other page the counts shown would be those of whenever
    // the list last came, so the page asks again.
    if (next == Screen::channels && screen != Screen::servers && screen != Screen::lobby &&
        session.state == Session::joined)
        session.request_channels();
    screen = next;
    screen_entered = frame_time;
    ui::forget_timers(screen_name(next));
    if (ImGui::GetCurrentContext()) {
        ImGui::SetWindowFocus(nullptr);
        // One screen at a time: the old page's windows close without the
        // fading copies a closing window leaves, which would lie over the
        // new page (and stay there while a match's first frames load).
        TlnGui::ForgetClosingWindows();
    }
    if (next == Screen::channels || next == Screen::lobby) {
        TlnGui::ClearNotifications();
        // Toasts become notice lines of the lobby chat, held to the chat's
        // own length: a server can send results without end. A dialog over
        // the page hides the chat, so what it is told shows above it too.
        ui::set_toast_sink([this](int kind, const std::string& text) {
            if (ImGui::GetCurrentContext() && ImGui::GetTopMostPopupModal())
                ui::toast_notification(kind, text);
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

void open_options(App& app, int page, int tab)
{
    UiState& u = *app.ui;
    u.options_settings = app.settings;
    if (page >= 0) u.options_page = page;
    if (tab >= 0) (u.options_page == 0 ? u.options_system_tab : u.options_controls_tab) = tab;
    u.key_capture = -1;
    u.pad_capture = -1;
    u.options_clicks = 0;
    u.options_open = true;
}

void App::draw_screen()
{
    const ScreenTable& t = screen_table_installed();
    const int page = int(screen);
    if (page >= 0 && page < screen_count) draw(t.pages[size_t(page)], *this);

    UiState& u = *ui;
    if (u.touch_arrange_open)
        draw(t.touch_arrange, *this);
    else if (u.credits_open)
        draw(t.credits, *this);
    else if (u.renderer_restart_open)
        draw(t.renderer_restart, *this);
    else if (u.options_open)
        draw(t.options, *this);

    const eng::input::Input& in = window.input;
    bool f9 = (in.keys[vk_f9] && !in.previous_keys[vk_f9]) || in.went_down[vk_f9];
    if (session.state == 3 && staff_level(session) != 0 && !gui_wants_text_input() && f9) {
        u.staff_open = !u.staff_open;
        u.staff_reports_requested = false;
        if (u.staff_open) window.set_mouse_captured(false);
    }
    if (u.staff_open) draw(t.staff_panel, *this);
    // An open panel has drawn them over itself.
    if (!u.staff_open) {
        if (u.report_open) draw(t.report, *this);
        if (u.vote_call_open) draw(t.vote_call, *this);
    }
    if (session.room) draw(t.vote_banner, *this);
    if (screen != Screen::room) u.room_invite_open = false;

    if (social_screen(screen)) {
        if (session.box_result) {
            // The box window is a modal at the same level as these: drawn in
            // the same frame, each would take the popup stack from the other
            // every frame and neither would get a click. The other window
            // stays open and comes back once the box is closed.
        } else if (u.emblem_open)
            draw(t.emblem, *this);
        else if (u.clans_open)
            draw(t.clans, *this);
        else if (u.rewards_open)
            draw(t.rewards, *this);
        else if (u.friends_open)
            draw(t.friends, *this);
        else if (u.room_invite_open && screen == Screen::room)
            draw(t.room_invite, *this);
        else if (u.id_card_open)
            draw(t.id_card, *this);

        if (session.box_result)
            draw(t.box_opening, *this);
        else if (!u.options_open) {
            if (!session.clan_invitations.empty())
                draw(t.clan_invitation, *this);
            else if (!session.room_invitations.empty())
                draw(t.room_invitation, *this);
        }
    } else {
        u.id_card_open = false;
    }

    if (session.server_invitation.has_value() && screen != Screen::boot && screen != Screen::codename &&
        !u.joining)
        draw(t.server_invitation, *this);
}

} // namespace tln
