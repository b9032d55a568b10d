// The bridge from the session to the screens: once a frame, right after the
// session's update, its one-shot flags become screen changes, toasts and
// settings, and its result queues are drained into toasts. The steps run in
// a fixed order and each flag is consumed once, so a flag set in a frame is
// acted on in that frame. Every text from outside is shown through "%s".
// Main thread only.
#include <algorithm>

#include "client/app.h"
#include "client/app_hooks.h"
#include "client/world/world.h"
#include "ui/kit/toasts.h"

namespace tln {

namespace {

// The most servers `recent` keeps.
constexpr size_t recent_max = 12;

// The kind a session notice is shown with: its own when it names one.
int notice_kind(uint8_t kind)
{
    return kind >= ui::ToastSuccess && kind <= ui::ToastError ? int(kind) : int(ui::ToastInfo);
}

// A failure ends its progress toast, or shows as an error of its own.
void tell_failure(uint32_t& progress_toast, const std::string& text)
{
    if (progress_toast != 0) {
        ui::toast_result(int(progress_toast), false, text.c_str());
        progress_toast = 0;
    } else {
        ui::toast(ui::ToastError, "%s", text.c_str());
    }
}

bool in_match(Screen s)
{
    return s == Screen::loading || s == Screen::match || s == Screen::result ||
           s == Screen::replay;
}

} // namespace

void App::handle_session_events()
{
    UiState& u = *ui;

    // 1. How often the central service is polled.
    if (screen == Screen::loading || screen == Screen::match)
        session.poll_mode = Session::poll_match;
    else if (u.friends_open || gui_wants_text_input())
        session.poll_mode = Session::poll_chat;
    else
        session.poll_mode = Session::poll_menu;

    // 2. A sign-in or a password change failed.
    if (session.account_failed_event) {
        session.account_failed_event = false;
        const std::string& text = session.account_message;
        u.signin_busy = false;
        u.signin_status = text;
        tell_failure(u.signin_toast, text);
    }

    // 3. Signed in.
    if (session.signed_in_event) {
        session.signed_in_event = false;
        u.signin_busy = false;
        u.signin_open = false;
        u.typed_password.clear();
        u.typed_password_again.clear();
        const std::string& name = session.code_name.empty() ? session.username : session.code_name;
        if (u.signin_toast != 0) {
            const std::string text = name.empty() ? "Signed in." : "Signed in as " + name + ".";
            ui::toast_result(int(u.signin_toast), true, text.c_str());
            u.signin_toast = 0;
        }
        if (settings.remember && !u.typed_user.empty()) {
            settings.account = u.typed_user;
            save_settings();
        }
        if (session.must_change_password) u.password_change_open = true;
        if (session.code_name.empty() || session.free_rename) go(Screen::codename);
        session.request_servers(frame_time);
    }

    // 4. The password was changed.
    if (session.password_changed_event) {
        session.password_changed_event = false;
        u.password_change_open = false;
        u.password_change_old.clear();
        u.password_change_new.clear();
        u.password_change_again.clear();
        u.typed_password.clear();
        ui::toast(ui::ToastSuccess, "Your password is changed.");
    }

    // 5. The code name was taken.
    if (session.code_name_set_event) {
        session.code_name_set_event = false;
        ui::toast(ui::ToastSuccess, "Welcome, %s.", session.code_name.c_str());
        if (screen == Screen::codename) go(Screen::servers);
    }

    // 6. Signed out. The page changes first: in the channels and the lobby
    // a toast becomes a line of the chat being left, and a session ended
    // from elsewhere would go untold.
    if (session.signed_out_event) {
        session.signed_out_event = false;
        u.joining = false;
        if (screen != Screen::boot) {
            close_world();
            window.set_mouse_captured(false);
            go(Screen::servers);
        }
        if (!session.account_message.empty())
            ui::toast(ui::ToastWarning, "%s", session.account_message.c_str());
    }

    // 7. The join failed. While the link still stands, a refusal's own close
    // is yet to come and the session keeps the flag to tell it from a lost
    // link; the player hears once, when the join is over.
    if (session.failure_pending && session.state != Session::connecting &&
        session.state != Session::link_up) {
        session.failure_pending = false;
        const std::string& text = session.failure_text;
        u.joining = false;
        u.signin_status = text;
        tell_failure(u.join_toast, text);
    }

    // 8. Joined. The server's this-PC notice comes through the session's
    // notices (step 13), so it is not told twice here.
    const bool welcomed = session.welcomed;
    session.welcomed = false;
    if (welcomed && session.state == Session::joined && u.joining) {
        u.joining = false;
        if (u.join_toast != 0) {
            const std::string text = "Joined " + session.server_name;
            ui::toast_result(int(u.join_toast), true, text.c_str());
            u.join_toast = 0;
        }
        settings.last_server = pending_server.name;
        if (session.server_info && session.server_info->id != 0 && !pending_server.this_pc) {
            const uint64_t id = session.server_info->id;
            std::erase(settings.recent, id);
            settings.recent.insert(settings.recent.begin(), id);
            if (settings.recent.size() > recent_max) settings.recent.resize(recent_max);
        }
        save_settings();
        go(Screen::channels);
    }

    // 9. Entered a channel.
    if (session.channel_joined) {
        session.channel_joined = false;
        ui::toast(ui::ToastInfo, "Entered %s", session.channel_name.c_str());
        if (screen == Screen::channels) go(Screen::lobby);
    }

    // 10. Entered a room.
    if (session.room_changed) {
        session.room_changed = false;
        if (!in_match(screen)) go(Screen::room);
    }

    // 11. Left the room. A recording being watched stays on screen; only
    // where it returns to changes.
    if (session.room_left) {
        session.room_left = false;
        if (!session.room_left_reason.empty())
            ui::toast(ui::ToastWarning, "%s", session.room_left_reason.c_str());
        if (replay) {
            replay->return_screen = session.channel != 0 ? Screen::lobby : Screen::channels;
        } else {
            world.reset();
            window.set_mouse_captured(false);
            if (session.channel != 0) go(Screen::lobby);
        }
    }

    // 12. The link to the server was lost. The server list first: in a
    // channel or lobby a toast is a line of that server's chat, which the
    // player leaves with it.
    if (session.link_lost) {
        session.link_lost = false;
        close_world();
        window.set_mouse_captured(false);
        go(Screen::servers);
        const std::string& reason = session.link_lost_reason;
        ui::toast(ui::ToastError, "Disconnected from the server%s%s", reason.empty() ? "" : ": ",
                  reason.c_str());
    }

    // 13 to 16. The result queues.
    for (const Session::Notice& notice : session.notices)
        ui::toast(notice_kind(notice.kind), "%s", notice.text.c_str());
    session.notices.clear();
    for (const proto::ShopResult& result : session.shop_results) {
        if (result.result == 1) {
            ui::toast(ui::ToastSuccess, "%s", result.text.c_str());
            sound_bank.play_menu(1);
        } else {
            ui::toast(ui::ToastWarning, "%s", result.text.c_str());
        }
    }
    session.shop_results.clear();
    for (const ServiceReply& result : session.service_results)
        ui::toast(result.ok ? ui::ToastSuccess : ui::ToastWarning, "%s", result.text.c_str());
    session.service_results.clear();
    // The capsule machine shows its own results, and a turn under way waits
    // for its result there; other prizes (a bag opened) are told here.
    if (!(screen == Screen::shop && u.shop_kind == 4) && !capsule_turn.turning()) {
        for (const PrizeReply& result : session.capsule_results)
            ui::toast(result.ok ? ui::ToastSuccess : ui::ToastWarning, "%s", result.text.c_str());
        session.capsule_results.clear();
    }

    // 17. A finished match's recording, kept when due.
    if (AppFn keep = screen_table_installed().keep_recording) keep(*this);

    // 18. Staff results; the panel asks for its reports again after each.
    for (const proto::StaffResult& result : session.staff_results) {
        ui::toast(result.result == 1 ? ui::ToastSuccess : ui::ToastWarning, "%s",
                  result.text.c_str());
        u.staff_reports_requested = false;
    }
    session.staff_results.clear();

    // 19. The end of a kick vote: nothing to do here. The session keeps the
    // vote's last state, result included, and the vote banner reads it from
    // there every frame until the banner's time has run.

    // 20. A match to load; it ends any recording being watched.
    if (session.match_load) {
        if (replay) {
            const Screen back = replay->return_screen;
            close_world();
            window.set_mouse_captured(false);
            go(session.state == Session::joined ? back : Screen::servers);
        }
        if (session.match_load && screen != Screen::loading) begin_match_loading();
    }
}

} // namespace tln
