/*
 * Lets the player ask soldiers into the current room and answer invitations received from others.
 * The inviting dialog rebuilds its candidates from the session each frame and keeps only names,
 * the typed text and the sending times in the UI state, so a selection or an "invited" mark
 * outlives a changing list. The sending times are written after a request and read back both for
 * the row's mark and for the list's Invite button. The answering window works on the front of the
 * session's queue, one invitation at a time, and is shown only while the player is in no room.
 */
#include "ui/social/invitations.h"

#include <imgui.h>

#include <algorithm>

#include "client/app.h"
#include "eng/text.h"
#include "game/rules/modes.h"
#include "game/rules/ranks.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/images.h"

namespace tln {

namespace {

constexpr uint32_t grey = 0xff7a8080;
constexpr uint32_t light = 0xffe2e6e6;
constexpr uint32_t soft = 0xffc8cece;
constexpr uint32_t gold = 0xff6ec4e0;
constexpr uint32_t friend_green = 0xff50e4ca;
constexpr double invited_for = 10.0; // seconds a sent invitation marks its row
constexpr int last_mode = 11;

// Reads s.room without a test, so the caller must have made sure that there is a room, as
// invite_candidates does on entry.
bool in_room(const Session& s, const std::string& name)
{
    return std::any_of(s.room->seats.begin(), s.room->seats.end(),
                       [&](const proto::SeatInfo& seat) { return seat.name == name; });
}

// True for less than ten seconds after an invitation: one sent at 100.0 still counts at 109.9 and
// no longer at 110.0. A name never invited is simply not found.
bool recently_invited(const UiState& u, const std::string& name, double now)
{
    const auto it = u.invited_at.find(name);
    return it != u.invited_at.end() && now - it->second < invited_for;
}

void invite_row(App& app, const InviteCandidate& c, float x0, float y0, float x1, float y1)
{
    ui::classic_image(ui::class_icon(app.sheets, rank_for_xp(c.xp)), 0xffffffffu, true, x0 + 6,
                      y0 + 4, x0 + 24, y0 + 22);
    ui::classic_text(c.name, c.is_friend ? friend_green : light, 0, false, x0 + 30, y0, x0 + 170,
                     y1, 12.0f);
    // The fresh invitation is tested first, so for those seconds it replaces the friend's or lobby
    // text on the row.
    if (recently_invited(*app.ui, c.name, app.frame_time))
        ui::classic_text("invited", gold, 2, false, x0 + 170, y0, x1 - 6, y1, 11.0f);
    else if (c.is_friend)
        ui::classic_text("Friend  -  " + c.where, soft, 2, false, x0 + 170, y0, x1 - 6, y1, 11.0f);
    else
        ui::classic_text("Lobby", grey, 2, false, x0 + 170, y0, x1 - 6, y1, 11.0f);
}

} // namespace

std::vector<InviteCandidate> invite_candidates(const Session& s)
{
    std::vector<InviteCandidate> out;
    if (!s.room) return out;
    // Looks through what has been gathered so far. Friends go in first, so a friend who also idles
    // in the lobby is listed once, as a friend with their where text.
    const auto listed = [&](const std::string& name) {
        return std::any_of(out.begin(), out.end(),
                           [&](const InviteCandidate& c) { return c.name == name; });
    };
    if (s.friends)
        for (const FriendEntry& f : s.friends->entries)
            if (f.state == 0 && f.online && f.room == 0 && !in_room(s, f.name))
                out.push_back({f.name, f.where, f.clan, f.xp, true});
    for (const auto& [id, user] : s.lobby_users)
        if (int64_t(id) != int64_t(s.own_id) && user.room == 0 && !in_room(s, user.name) &&
            !listed(user.name))
            out.push_back({user.name, "Lobby", user.clan, user.xp, false});
    return out;
}

void room_invite_dialog(App& app)
{
    if (!ImGui::GetCurrentContext()) return; // drawn only inside a GUI frame
    UiState& u = *app.ui;
    Session& s = app.session;
    if (!s.room) {
        u.room_invite_open = false;
        return;
    }
    // When the modal does not begin, the function leaves without end_classic_modal; each path
    // after a successful begin must reach that call at the bottom.
    if (!ui::begin_classic_modal("Invite", "INVITE TO THE ROOM", &u.room_invite_open, 292, 150,
                                 732, 618)) {
        u.room_invite_open = false;
        return;
    }
    const double now = app.frame_time;
    const std::vector<InviteCandidate> candidates = invite_candidates(s);
    ui::classic_label(eng::format("SOLDIERS FREE TO COME  %zu", candidates.size()), 310, 186, 714);
    // The row is found again by name each frame, because the candidates are rebuilt and may have
    // shifted. If the chosen soldier is no longer free, it stays -1 and Invite is disabled.
    int selected = -1;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].name == u.invite_selected) selected = int(i);
    if (candidates.empty())
        ui::classic_text_fit("Nobody is free just now: your friends who are on are in rooms, and "
                             "the lobby is empty. A code name below asks anyone.",
                             grey, 322, 260, 702, 320, 12.0f);

    // Filled in by the row callback while the list draws, so it means something only after
    // classic_list has returned.
    int hovered_row = -1;
    const int clicked = ui::classic_list(
        9870, int(candidates.size()), selected,
        [&](int row, float x0, float y0, float x1, float y1, bool hovered, bool) {
            if (hovered) hovered_row = row;
            invite_row(app, candidates[size_t(row)], x0, y0, x1, y1);
        },
        310, 208, 714, 494, 26);
    // The list takes a click on the button's release, the library reports
    // a double click on the second press: by then the first click of the
    // pair has selected the row.
    const bool double_clicked =
        hovered_row >= 0 && hovered_row == selected && ImGui::IsMouseDoubleClicked(0);
    // Done after the double-click test, which needs the selection as it was before this click.
    // Updating selected as well lets the button below act on the new row in the same frame.
    if (clicked >= 0 && size_t(clicked) < candidates.size()) {
        u.invite_selected = candidates[size_t(clicked)].name;
        selected = clicked;
    }

    const bool full = s.room->seats.size() >= s.room->settings.max_players;
    const bool has = selected >= 0;
    const std::string name = has ? candidates[size_t(selected)].name : std::string();
    // Guards the button and the double click alike. A soldier invited 4 seconds ago stays selected
    // but cannot be asked again from the list for another 6.
    const bool may = has && !full && !recently_invited(u, name, now);
    const char* tip = !has ? "Pick a soldier" : full ? "The room is full" : nullptr;
    const bool pressed = ui::classic_text_button(9871, "Invite", may, tip, 310, 502, 440, 526);
    if ((pressed || double_clicked) && may) {
        s.room_invite(name);
        u.invited_at[name] = now;
    }

    ui::classic_text("Code name", soft, 0, false, 310, 536, 400, 556, 12.0f);
    const bool enter = ui::classic_edit(9872, u.invite_code_name, 16,
                                        "anyone signed in, wherever they are", false, true, 400,
                                        536, 618, 556, 0xff1c2020, light);
    // A copy of its own, so clearing the edit field after sending leaves the name intact. Trimming
    // turns an entry of blanks into an empty name, which is not sent.
    const std::string typed(eng::trim(u.invite_code_name));
    const bool may_type = !full && !typed.empty();
    const bool typed_pressed = ui::classic_text_button(9873, "Invite", may_type, nullptr, 624, 534,
                                                       714, 558);
    if ((typed_pressed || enter) && may_type) {
        s.room_invite(typed);
        u.invited_at[typed] = now;
        u.invite_code_name.clear();
    }

    if (ui::classic_kit_button(9874, "close_1", true, nullptr, 3, 641, 568, 714, 609)) {
        u.room_invite_open = false;
        ui::close_current_modal();
    }
    ui::end_classic_modal();
}

void room_invitation_modal(App& app)
{
    if (!ImGui::GetCurrentContext()) return; // answered only where it can be shown
    Session& s = app.session;
    auto& queue = s.room_invitations;
    if (queue.empty()) return;
    if (s.room) {
        for (const proto::RoomInvited& invitation : queue) s.answer_room_invite(invitation.room, false);
        queue.clear();
        return;
    }
    // Copied, not referenced: answering can change the queue, and the room number is still needed
    // afterwards to remove the entry.
    const proto::RoomInvited I = queue.front();
    bool open = true;
    if (!ui::begin_classic_modal("Room invitation", "INVITATION", &open, 302, 262, 722, 486))
        return;

    ui::classic_panel(320, 300, 452, 399);
    ui::classic_image(ui::jpg_image(app.sheets, I.map, ""), 0xffffffffu, false, 322, 302, 450, 397);
    const float l = 466, r = 704;
    ui::classic_text(eng::format("%s invites you to a room", I.inviter.c_str()), gold, 0, false, l,
                     300, r, 320, 13.0f);
    // The room number is padded to three digits: room 7 reads 007.
    ui::classic_text(eng::format("%03u  %s", unsigned(I.room), I.title.c_str()), light, 0, false,
                     l, 324, r, 342, 12.0f);
    // Holds the mode within the range asked of mode_info: a mode of 15 is shown under the name of
    // mode 11.
    const int mode = std::min<int>(I.mode, last_mode);
    ui::classic_text(std::string(mode_info(mode).name) + "  -  " + app.map_title(I.map), soft, 0,
                     false, l, 344, r, 362, 12.0f);
    ui::classic_text(eng::format("%u / %u soldiers, %s", unsigned(I.players),
                                 unsigned(I.max_players),
                                 I.playing ? "the game under way" : "waiting to start"),
                     I.playing ? 0xff2692ec : 0xff48d060, 0, false, l, 364, r, 382, 12.0f);
    if (I.channel != s.channel && !I.channel_name.empty())
        ui::classic_text("In " + I.channel_name + ": yes takes you there.", grey, 0, false, l, 384,
                         r, 400, 11.0f);
    ui::classic_text("The lobby's Accept Invites plate turns invitations off.", grey, 1, false,
                     320, 408, 704, 424, 11.0f);

    const bool yes = ui::classic_kit_button(9880, "yes_1", true, nullptr, 3, 424, 442, 507, 471);
    const bool no = ui::classic_kit_button(9881, "no_1", true, nullptr, 3, 517, 442, 600, 471);
    if (yes || no || !open) {
        // Joining takes a clear yes. Closing the window clears open and so counts as a refusal, as
        // would both buttons in one frame.
        const bool accept = yes && !no && open;
        // Each invitation to this room leaves the queue with the one answer, so two soldiers
        // asking into the same room do not raise the window twice.
        s.answer_room_invite(I.room, accept);
        // The answer may have changed the queue; the invitation answered is
        // the one of this room.
        std::erase_if(queue, [&](const proto::RoomInvited& q) { return q.room == I.room; });
        if (accept) {
            for (const proto::RoomInvited& other : queue) s.answer_room_invite(other.room, false);
            queue.clear();
        }
        // If the window was closed by its own means, open is already false and it is not closed a
        // second time.
        if (open) ui::close_current_modal();
    }
    ui::end_classic_modal();
}

} // namespace tln
