// Outside texts (server and friend names) are drawn as text only, never as
// a format or a widget id.
#include "ui/menus/joining.h"

#include <imgui.h>

#include <string>

#include "client/app.h"
#include "gui/spinners.h"
#include "ui/kit/modals.h"
#include "ui/kit/space.h"
#include "ui/kit/text_field.h"
#include "ui/kit/toasts.h"
#include "ui/kit/widgets.h"
#include "ui/menus/server_rows.h"

namespace tln {

namespace {

// A quick join never shows its progress.
constexpr double joining_quiet_seconds = 1.5;

void gap(float units)
{
    ImGui::Dummy(ImVec2(1.0f, ui::scaled(units)));
}

void wrapped(const std::string& text)
{
    // A wrap position of 0 means the right edge of the window, so the text follows the box's
    // width.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
}

void wrapped(const std::string& text, int palette_index)
{
    ImGui::PushStyleColor(ImGuiCol_Text, ui::palette()[size_t(palette_index)].packed());
    wrapped(text);
    ImGui::PopStyleColor();
}

// The modals here are drawn on every frame, so opening is asked for only while the popup is not
// open yet.
void open_once(const char* id)
{
    if (!ImGui::IsPopupOpen(id)) ui::open_modal(id);
}

// Counts the entries not yet cached: three packs with one cached give 2.
size_t missing_packs(const Session::PackDownload& download)
{
    size_t n = 0;
    for (const Session::PackEntry& entry : download.entries) n += entry.cached ? 0 : 1;
    return n;
}

} // namespace

// The checks run in a fixed order: a join or sign-in under way, then the account, then the code
// name, and only then the server. A call with no server chosen therefore still leads a signed-out
// player to the sign-in form.
void join_selected_server(App& app, const ServerEntry* chosen)
{
    UiState& u = *app.ui;
    const Session& s = app.session;
    if (u.joining || s.sign_in_pending) return;
    if (!s.signed_in) {
        open_sign_in_form(u);
        u.signin_status.clear();
        return;
    }
    // A soldier owed a free rename is sent to the code name page too, and cannot join before that
    // is settled.
    if (s.code_name.empty() || s.free_rename) {
        app.go(Screen::codename);
        return;
    }
    if (!chosen) return;
    // A non-zero global role skips the password question, and the join is then sent with an empty
    // password.
    if (!chosen->locked || s.global_role != 0) {
        app.join_server(*chosen, "");
        return;
    }
    // The entry is stored by value because the password box asks on later frames, when the
    // caller's pointer may no longer hold.
    app.pending_server = *chosen;
    u.server_password_open = true;
}

void joining_modal(App& app)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    // Missing packs bring the box up at once. Without them it waits for the join to pass 1.5
    // seconds, so one that takes 1.2 seconds shows nothing.
    const bool packs_pending = s.download.has_value() && s.download->missing_bytes != 0;
    if (!packs_pending && !(u.joining && app.frame_time - u.join_started > joining_quiet_seconds))
        return;
    const char* id = "Joining";
    open_once(id);
    if (!ui::message_box(id, "JOINING A SERVER", nullptr, 520, 300))
        return;
    // Until the server has sent its own details, the name from the chosen entry stands in.
    wrapped(s.server_info ? s.server_info->name : app.pending_server.name, 10);
    gap(8);
    // While the question is open it replaces the progress view. This branch ends the popup itself,
    // so it must return before the second end_popup below.
    if (packs_pending && s.download->asking) {
        wrapped(pack_question_text(s.download->missing_bytes, missing_packs(*s.download)));
        gap(14);
        if (ui::text_button("Download", 1, true, 230, 44)) s.accept_packs();
        ImGui::SameLine();
        if (ui::text_button("Not now", 3, true, 230, 44)) {
            s.decline_packs();
            ImGui::CloseCurrentPopup();
        }
        ui::end_popup();
        return;
    }
    TlnGui::Spinner("##joinspin", ui::palette()[9].packed(), ui::scaled(12), ui::scaled(2.5f));
    ImGui::SameLine();
    ImGui::TextUnformatted(join_phase_text(s.join_phase));
    if (s.join_phase == Session::phase_downloading && packs_pending) {
        gap(8);
        const Session::PackDownload& d = *s.download;
        // Place 0 means not queued, and the progress bar is shown instead.
        if (d.queue_place != 0) {
            wrapped("Waiting for a download slot: you are number " +
                        std::to_string(d.queue_place) + " in the queue.",
                    13);
        } else {
            // The empty text keeps ImGui from writing its own percentage on the bar. missing_bytes
            // is not 0 here, as packs_pending has been tested.
            ImGui::ProgressBar(download_fraction(d.received_bytes, d.missing_bytes),
                               ImVec2(ui::scaled(488), ui::scaled(16)), "");
            wrapped(download_size_text(d.received_bytes) + " of " +
                        download_size_text(d.missing_bytes),
                    13);
        }
    }
    gap(14);
    if (ui::text_button("Cancel", 3, true, 200, 40)) {
        s.leave_server("cancelled");
        u.joining = false;
        // An id of 0 means no toast. It is set back to 0 once the result is given, so the same
        // toast is not settled twice.
        if (u.join_toast != 0) {
            ui::toast_result(int(u.join_toast), false, "Cancelled.");
            u.join_toast = 0;
        }
        ImGui::CloseCurrentPopup();
    }
    ui::end_popup();
}

// Relies on pending_server, which join_selected_server fills before it raises
// server_password_open.
void server_password_modal(App& app)
{
    UiState& u = *app.ui;
    const char* id = "Server password";
    open_once(id);
    bool open = true;
    if (!ui::message_box(id, "A PRIVATE SERVER", &open, 460, 230)) {
        u.server_password_open = false;
        return;
    }
    wrapped(app.pending_server.name + " needs its password.");
    gap(6);
    // With this flag the field returns true on Enter, not on each change of the text.
    const bool entered = ui::input_text("##srvpass", "the server's password", u.server_password,
                                        true, ImGuiInputTextFlags_EnterReturnsTrue, 428);
    gap(8);
    const bool can_join = !u.server_password.empty();
    // Enter obeys the same rule as the button: an empty password is not sent.
    if (ui::text_button("Join", 1, can_join, 200, 42) ||
        (entered && can_join)) {
        // The entry and password are taken out first, then the box is closed and the popup ended,
        // and the join comes last, when no popup is left half drawn.
        const ServerEntry entry = app.pending_server;
        const std::string password = std::move(u.server_password);
        // A moved-from string may hold anything, so it is emptied explicitly.
        u.server_password.clear();
        u.server_password_open = false;
        ImGui::CloseCurrentPopup();
        ui::end_popup();
        app.join_server(entry, password);
        return;
    }
    ImGui::SameLine();
    if (ui::text_button("Cancel", 0, true, 200, 42)) {
        u.server_password_open = false;
        ImGui::CloseCurrentPopup();
    }
    ui::end_popup();
    if (!open) u.server_password_open = false;
}

void server_invitation_modal(App& app)
{
    Session& s = app.session;
    if (!s.server_invitation) return;
    // A copy, because the names below refer into it and switch_server still needs the server after
    // the session's invitation has been reset.
    const Session::ServerInvitation invitation = *s.server_invitation;
    const char* id = "Switch server";
    open_once(id);
    bool open = true;
    if (!ui::message_box(id, invitation.invited ? "AN INVITATION" : "JOIN A FRIEND", &open,
                         520, 300)) {
        // A box that has closed drops the invitation; otherwise open_once would bring it back on
        // the next frame.
        s.server_invitation.reset();
        return;
    }
    const std::string& friend_name = invitation.inviter;
    const std::string& there = invitation.server.name;
    if (invitation.invited) wrapped(friend_name + " asks you into their room on " + there + ".");
    if (s.state == Session::joined && !s.server_name.empty())
        wrapped("Leave " + s.server_name + " and join " + friend_name + " on " + there + "?");
    else
        wrapped("Join " + friend_name + " on " + there + "?");
    if (app.screen == Screen::loading || app.screen == Screen::match)
        wrapped("You are in a match: leaving it now counts as a forfeit.", 18);
    if (invitation.server.pack_bytes != 0)
        wrapped("That server has its own packs (" + download_size_text(invitation.server.pack_bytes) +
                    "): you are asked before anything is downloaded.",
                13);
    gap(12);
    if (ui::text_button(invitation.invited ? "Accept" : "Join", 1, true, 230,
                        44)) {
        // Reset before the switch, so that nothing the switch sets on the session is wiped
        // afterwards.
        s.server_invitation.reset();
        ImGui::CloseCurrentPopup();
        ui::end_popup();
        app.switch_server(invitation.server);
        return;
    }
    ImGui::SameLine();
    if (ui::text_button(invitation.invited ? "Decline" : "Stay", 3, true, 230,
                        44)) {
        s.server_invitation.reset();
        ImGui::CloseCurrentPopup();
    }
    ui::end_popup();
    // The close mark only clears open, so the invitation is dropped here, as the second button
    // does.
    if (!open) s.server_invitation.reset();
}

} // namespace tln
