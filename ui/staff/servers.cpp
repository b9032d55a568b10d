// The Servers tab: the game servers registered with the central service,
// and what its staff do to one: its tier, a broadcast line, taking it off
// the list, keeping it open, its key, closing it.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "client/app.h"
#include "client/ui_state.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/staff/tabs.h"

namespace tln {

namespace {

// Covers every number: 0 and below read as the lowest tier, 2 and above as the highest.
const char* tier_name(int tier)
{
    if (tier <= 0) return "Unverified";
    return tier == 1 ? "Verified" : "Official";
}

} // namespace

bool server_beating(uint64_t last_beat, int64_t now)
{
    // A last beat of 0 means the server has never beaten. It must be tested first, or a negative
    // clock would make such a server count as beating.
    if (last_beat == 0) return false;
    // A beat at or ahead of our clock counts as fresh. This also keeps the unsigned subtraction
    // below from wrapping round.
    if (now < 0 || last_beat >= uint64_t(now)) return true;
    // 119 seconds of silence still counts as beating, 120 does not.
    return uint64_t(now) - last_beat < 120;
}

int step_tier(int choice, int step, int viewer_tier)
{
    // Viewers below tier 2 may not change tiers, so their choice comes back untouched.
    if (viewer_tier < 2) return choice;
    const int top = viewer_tier >= 3 ? 2 : 1;
    // A viewer of tier 2 reaches 1 at most, and one of tier 3 or more reaches 2. The limit applies
    // to the result, so tier 2 stepping up from a choice of 2 lands on 1.
    return std::clamp(choice + step, 0, top);
}

ServerRow server_row(const Session::StaffServer& server, int64_t now)
{
    ServerRow row;
    const bool beating = server_beating(server.last_beat, now);
    char text[160];
    // The buffer bounds the text, so a very long name is cut at its end. The text is copied into
    // the row before the buffer is used again for the player count.
    std::snprintf(text, sizeof text, "#%" PRIu64 "  %s", server.id, one_line(server.name).c_str());
    row.name = text;
    // A revoked or closed server is marked as such whether or not it still beats.
    row.name_colour = server.state != 0 ? staff::danger : (beating ? staff::light : staff::grey);
    if (server.state != 0) {
        row.tier = server.state == 1 ? "revoked" : "closed";
        row.tier_colour = staff::danger;
    } else {
        row.tier = tier_name(server.tier);
        row.tier_colour =
            server.tier >= 2 ? staff::good : (server.tier == 1 ? staff::attention : staff::grey);
    }
    if (!server.owner.empty()) row.detail = "by " + one_line(server.owner) + "  -  ";
    row.detail += one_line(server.address);
    std::snprintf(text, sizeof text, "  -  %u on  -  ", unsigned(server.players));
    row.detail += text;
    if (beating)
        row.detail += "beating";
    else if (server.last_beat != 0)
        row.detail += "last beat " + staff_local_time(server.last_beat);
    else
        row.detail += "never beat";
    return row;
}

// Drawn at the panel's tab area, (108, 158, 916, 674).
void servers_tab(App& app, float, float, float, float)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    const int tier = global_staff_tier(s);
    // Everything below counts on a tier of at least 1.
    if (tier == 0) {
        ui::classic_text("Tessaline Staff see every server here.", staff::grey, 1, false, 108, 238,
                         916, 258, 12);
        return;
    }
    // The flag is set along with the request, so the list is asked for once and not on every
    // frame. Refresh only clears the flag, and the next frame sends the request.
    if (!u.staff_reports_requested) {
        s.global_staff_servers();
        u.staff_reports_requested = true;
    }
    if (ui::classic_text_button(13100, "Refresh", true, nullptr, 826, 155, 916, 177))
        u.staff_reports_requested = false;
    // A lasting empty list lets the reference below stand for "no answer yet" without copying the
    // session's list on each frame.
    static const std::vector<Session::StaffServer> none;
    const std::vector<Session::StaffServer>& servers = s.staff_servers ? *s.staff_servers : none;
    char text[64];
    std::snprintf(text, sizeof text, "%zu servers registered", servers.size());
    ui::classic_text(text, staff::grey, 0, false, 108, 158, 508, 176, 12);

    const int64_t now = now_seconds(s);
    int selected = -1;
    // The choice is remembered by server id and its row is found anew on each frame, so it
    // survives a list that comes back in another order. If the server is gone, nothing is
    // selected.
    for (size_t i = 0; i < servers.size(); ++i)
        if (servers[i].id == u.staff_selected_server) selected = int(i);
    // The row callback holds references to the locals of this frame, such as `servers` and `now`,
    // so it must not be kept beyond this call.
    const int clicked = ui::classic_list(
        13101, int(servers.size()), selected,
        [&](int i, float x0, float y0, float x1, float y1, bool, bool) {
            const ServerRow row = server_row(servers[size_t(i)], now);
            ui::classic_text(row.name, row.name_colour, 0, false, x0 + 6, y0 + 2, x1 - 150, y0 + 17,
                             12);
            ui::classic_text(row.tier, row.tier_colour, 2, false, x1 - 150, y0 + 2, x1 - 6, y0 + 17,
                             11);
            ui::classic_text(row.detail, staff::grey, 0, false, x0 + 6, y0 + 18, x1 - 6, y1, 11);
        },
        108, 184, 566, 674, 36);
    if (clicked >= 0 && size_t(clicked) < servers.size()) {
        selected = clicked;
        u.staff_selected_server = servers[size_t(clicked)].id;
        // The selector starts from the clicked server's own tier; otherwise the choice made for
        // the server before it would be offered for this one.
        u.staff_tier_choice = servers[size_t(clicked)].tier;
    }
    // An empty answer and no answer yet read differently, though both use the empty list.
    if (servers.empty())
        ui::classic_text(s.staff_servers ? "No servers." : "Asking Quillon...", staff::grey, 1,
                         false, 108, 228, 566, 248, 12);
    if (selected < 0) {
        ui::classic_text("Pick a server.", staff::grey, 1, false, 578, 228, 916, 248, 12);
        return;
    }
    // Copied: an operation's reply may replace the session's list.
    const Session::StaffServer server = servers[size_t(selected)];
    ui::classic_label(one_line(server.name), 578, 184, 916);
    float y = 206;
    if (!server.reach_note.empty()) {
        draw_wrapped_text(one_line(server.reach_note), staff::attention, 2, 578, 206, 916);
        // Makes room for the note: all the controls below are placed from `y`, so they move down
        // together by 36.
        y = 242;
    }
    ui::classic_text("Why (logged; players are told on a close)", staff::grey, 0, false, 578, y,
                     916, y + 18, 12);
    ui::classic_edit(13102, u.staff_server_reason, 200, "a reason, or the line to broadcast", false,
                     true, 578, y + 18, 916, y + 40, staff::field_back, staff::light);
    // With the blanks trimmed, a reason of spaces alone counts as empty and leaves the broadcast
    // and close buttons disabled.
    const std::string reason = trim_blanks(u.staff_server_reason);
    // Tier 0 has already returned, so 1 is the moderator and 3 or more the admin. Tier 2 is
    // neither: it may set tiers and close servers but not touch keys.
    const bool moderator = tier == 1;
    const bool admin = tier >= 3;

    const float y1 = y + 48;
    const int step = ui::classic_arrow_selector(13103, tier_name(u.staff_tier_choice), !moderator,
                                                578, y1, 778, y1 + 22);
    // The arrows change only the choice kept in the menu state; nothing is sent until the button
    // beside them is pressed.
    if (step != 0) u.staff_tier_choice = step_tier(u.staff_tier_choice, step, tier);
    // Enabled only when the choice differs from the server's tier, so an unchanged tier is not
    // sent.
    if (ui::classic_text_button(13104, "Set tier", !moderator && u.staff_tier_choice != server.tier,
                                "Unverified, Verified (GM), Official (Admin)", 786, y1 - 1, 916,
                                y1 + 23))
        s.global_staff_server(server.id, "tier", reason,
                              uint32_t(std::max(u.staff_tier_choice, 0)));

    const float y2 = y1 + 32;
    // The reason field doubles as the message here, so whatever was typed as a reason is what the
    // players would read.
    if (ui::classic_text_button(13105, "Broadcast the line", !reason.empty(),
                                "Shown on that server to everyone, with its next heartbeat", 578,
                                y2, 744, y2 + 26))
        s.global_staff_command(server.id, "broadcast", reason, 0, 0);
    if (ui::classic_text_button(13106, "Take off the list", true,
                                "The server stops listing itself (EN-3)", 750, y2, 916, y2 + 26))
        s.global_staff_command(server.id, "unlist", reason, 0, 0);

    const float y3 = y2 + 32;
    // This button and the next send the same operation; only the last argument tells them apart, 1
    // to keep open and 0 to let it close.
    if (ui::classic_text_button(13107, "Keep open past 60 days", !moderator, nullptr, 578, y3, 744,
                                y3 + 26))
        s.global_staff_server(server.id, "keep_open", reason, 1);
    if (ui::classic_text_button(13108, "Close after 60 days", !moderator, nullptr, 750, y3, 916,
                                y3 + 26))
        s.global_staff_server(server.id, "keep_open", reason, 0);

    const float y4 = y3 + 32;
    // Restore and Revoke share one place and one id, which works because only one of them is drawn
    // in a frame. A closed server shows Revoke, disabled, since it needs state 0.
    if (server.state == 1) {
        if (ui::classic_text_button(13109, "Restore its key", admin, nullptr, 578, y4, 744,
                                    y4 + 26))
            s.global_staff_server(server.id, "restore", reason, 0);
    } else if (ui::classic_text_button(13109, "Revoke its key", admin && server.state == 0,
                                       "No tickets, no listing, no reports (EN-2)", 578, y4, 744,
                                       y4 + 26)) {
        s.global_staff_server(server.id, "revoke", reason, 0);
    }
    // A revoked server (state 1) can still be closed, a closed one cannot be closed again. This is
    // the one operation on a server's standing that demands a reason.
    const bool may_close = !moderator && server.state < 2 && !reason.empty();
    if (staff_confirm_button(app, 13110, "Close the server", "Sure? Close it", may_close,
                             reason.empty() ? "Say why first: its players are told"
                                            : "For good: its custom items and capsules are "
                                              "refunded (MN-6)",
                             750, y4, 916, y4 + 26))
        s.global_staff_server(server.id, "close", reason, 0);
}

} // namespace tln
