// The clans window: the three views chosen each frame from the session's
// clan state, the own clan's head (mark, record, emblem and open/close
// buttons, notice), its tabs and bottom row, the armed buttons and the
// Applications and Log tabs.
//
// [SECTION] Colours and texts
// [SECTION] Armed buttons
// [SECTION] Applications and Log tabs
// [SECTION] Own clan
// [SECTION] The window
#include "ui/social/clans/clans.h"

#include <imgui.h>

#include <algorithm>

#include "client/app.h"
#include "client/chat.h"
#include "eng/text.h"
#include "game/rules/clans.h"
#include "game/rules/ranks.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/images.h"
#include "ui/social/emblems.h"

namespace tln {

// [SECTION] Colours and texts

uint32_t clan_rank_colour(int rank)
{
    // Packed as alpha, blue, green, red, the order ImGui reads by default: 0xffa8e278 is red 78,
    // green e2, blue a8. The index is the rank, 0 to 4.
    static constexpr uint32_t colours[5] = {clan_soft, clan_light, 0xffa8e278, 0xff50e4ca,
                                            clan_gold};
    // A rank outside the table takes the nearest end, so 7 gives clan_gold and -1 gives clan_soft
    // instead of a read past the array.
    return colours[std::clamp(rank, 0, 4)];
}

ClanText clan_battles_text(const proto::ClanState& clan)
{
    // The first count is widened so that the sum is made in 64 bits; added in 32 bits, large
    // counts could wrap round to zero and pass for a clan that has not fought.
    if (uint64_t(clan.wins) + clan.losses + clan.draws == 0)
        return {"None fought yet: meet another clan in a Clan War channel", clan_grey};
    return {eng::format("%u won, %u lost, %u drawn   Clan Point %s   Clan Rank %u", clan.wins,
                        clan.losses, clan.draws, eng::group_thousands(clan.points).c_str(),
                        unsigned(clan.rank)),
            clan_gold};
}

// [SECTION] Armed buttons

bool armed_clan_button(App& app, int id, int action, const std::string& target,
                       const std::string& label, const std::string& armed_label, float left,
                       float top, float right, float bottom, bool enabled, const char* tooltip)
{
    // One slot in the menu state serves the callers: the first press stores action, target and
    // time, and a second press on the same pair within three seconds returns true. Pressing
    // another armed button overwrites the slot and so disarms the first.
    UiState& u = *app.ui;
    const double now = app.frame_time;
    // A press at 10.0 is still armed at 12.9 and no longer at 13.0, since the test is strictly
    // less than 3.0. A button that becomes disabled falls back to its plain label.
    const bool armed = enabled && u.clan_armed_action == action && u.clan_armed_target == target &&
                       now - u.clans_armed < 3.0;
    if (!ui::classic_text_button(id, armed ? armed_label : label, enabled,
                                 tooltip && *tooltip ? tooltip : nullptr, left, top, right, bottom))
        return false;
    if (armed) {
        // Spends the arming: with frame times from zero up, now minus -10 is at least 10, so a
        // further press has to arm again.
        u.clans_armed = -10.0;
        return true;
    }
    // A first press, or one after the time ran out, restarts the three seconds and tells the
    // caller nothing happened.
    u.clans_armed = now;
    u.clan_armed_action = action;
    u.clan_armed_target = target;
    return false;
}

// [SECTION] Applications and Log tabs

void applications_tab(App& app, const proto::ClanState& clan, int own_rank, float left, float top,
                      float right, float bottom)
{
    Session& s = app.session;
    // Decides both the heading and the body below: without this right the number of applicants is
    // not shown and the list is not reached.
    const bool may_answer = clan_may_act(own_rank, int(ClanOp::answer_applications), 0);
    ui::classic_label(may_answer ? eng::format("ASKING TO JOIN  %zu", clan.applicants.size())
                                 : std::string("APPLICATIONS"),
                      left, top, right);
    ui::classic_text(clan.open ? "The clan is open: soldiers join at once, and nobody waits here."
                               : "The clan is closed: soldiers apply, and a Lieutenant, a Co-Owner "
                                 "or the Owner answers.",
                     clan_grey, 0, true, left, top + 20, right, top + 36, 11.0f);
    const float list_top = top + 42;
    if (!may_answer) {
        ui::classic_panel(left, list_top, right, bottom);
        ui::classic_text("Lieutenants and above see and answer applications.", clan_grey, 1,
                         true, left, list_top + 68, right, list_top + 88, 12.0f);
        return;
    }
    if (clan.applicants.empty()) {
        // Drawn with no rows, and so no row callback, to keep the list's frame on screen under the
        // text; the id is the one the filled list uses.
        ui::classic_list(3390, 0, -1, nullptr, left, list_top, right, bottom, 28);
        ui::classic_text("Nobody is asking to join right now.", clan_grey, 1, true, left,
                         list_top + 68, right, list_top + 88, 12.0f);
        return;
    }
    // Pressed rows are answered after the list: the answer may change
    // nothing now, but the list is only read while it is drawn.
    struct Answer {
        uint8_t op;
        // A copy, not a reference into clan.applicants, so the name stays good whatever sending an
        // earlier answer does to the clan's state.
        std::string name;
    };
    std::vector<Answer> answers;
    ui::classic_list(
        3390, int(clan.applicants.size()), -1,
        [&](int row, float x0, float y0, float x1, float y1, bool, bool) {
            const ClanApplicant& a = clan.applicants[size_t(row)];
            ImDrawList* list = ImGui::GetWindowDrawList();
            list->AddCircleFilled(ui::classic_to_screen(x0 + 10, (y0 + y1) * 0.5f),
                                  ui::classic_scaled_y(4), a.online ? clan_green : 0xff565a5a,
                                  12);
            ui::classic_image(ui::class_icon(app.sheets, rank_for_xp(a.xp)), 0xffffffffu, true,
                              x0 + 20, y0 + 5, x0 + 38, y0 + 23);
            ui::classic_text(a.name, clan_gold, 0, true, x0 + 44, y0, x0 + 210, y1, 12.0f);
            ui::classic_text(rank_name(rank_for_xp(a.xp)), clan_soft, 0, false, x0 + 210, y0,
                             x0 + 360, y1, 11.0f);
            ui::classic_text("asked " + time_ago_text(app, a.time), clan_grey, 0, false,
                             x0 + 360, y0, x1 - 180, y1, 11.0f);
            // Two ids a row, even for Accept and odd for Decline: row 3 gets 3406 and 3407. A new
            // id written out in this file should stay below 3400, or a row could share it.
            if (ui::classic_text_button(3400 + 2 * row, "Accept", true, "Let them in, as a Recruit",
                                        x1 - 172, y0 + 3, x1 - 92, y1 - 3))
                answers.push_back({clan_accept, a.name});
            if (ui::classic_text_button(3401 + 2 * row, "Decline", true,
                                        "Turn the application down", x1 - 86, y0 + 3, x1 - 6,
                                        y1 - 3))
                answers.push_back({clan_decline, a.name});
        },
        left, list_top, right, bottom, 28);
    for (const Answer& a : answers) s.clan_action(a.op, a.name, "");
}

void log_tab(App& app, const proto::ClanState& clan, float left, float top, float right,
             float bottom)
{
    // The list counts rows in int, so the size is capped before the cast; a larger one could turn
    // negative.
    ui::classic_list(
        3391, int(std::min<size_t>(clan.log.size(), INT32_MAX)), -1,
        [&](int row, float x0, float y0, float x1, float y1, bool, bool) {
            const ClanLogLine& line = clan.log[size_t(row)];
            ui::classic_text(time_ago_text(app, line.time), clan_grey, 0, false, x0 + 8, y0,
                             x0 + 110, y1, 11.0f);
            ui::classic_text(line.text, clan_light, 0, false, x0 + 114, y0, x1 - 6, y1, 12.0f);
        },
        left, top, right, bottom, 20);
    // Comes after the list so that the text lies over the empty list's background.
    if (clan.log.empty())
        ui::classic_text("Nothing has happened yet.", clan_grey, 1, true, left, top + 80, right,
                         top + 100, 12.0f);
}

// [SECTION] Own clan

namespace {

void record_row(int row, const char* label, const std::string& value, uint32_t colour)
{
    // Rows step by 16.5 but their text boxes are 18 high, so neighbours overlap by 1.5. Row 4 runs
    // from 218 to 236, exactly where the notice row starts, so a sixth row would run into it.
    const float y = 152.0f + 16.5f * float(row);
    ui::classic_text(label, clan_soft, 0, true, 274, y, 344, y + 18, 12.0f);
    ui::classic_text(value, colour, 0, true, 344, y, 704, y + 18, 12.0f);
}

void notice_row(App& app, const proto::ClanState& clan, bool may_edit)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    ui::classic_sprite("clan_notice_title", 0, 1, 0xffffffffu, 160, 239, 218, 256);
    // The right is tested again on each frame, not just when Edit is pressed, so a member who
    // loses it while typing drops out of the field at once and can no longer save.
    if (u.clan_notice_editing && may_edit) {
        const bool enter = ui::classic_edit(3310, u.clan_notice_text, 80, "a line for the members",
                                            false, true, 224, 236, 728, 259, 0xff1c2020,
                                            clan_light);
        // The button is called before the test on enter, so it is still drawn in the frame where
        // the Enter key saves.
        const bool save = ui::classic_text_button(3311, "Save", true, nullptr, 734, 236, 796, 259);
        if (save || enter) {
            s.clan_action(clan_notice, "", u.clan_notice_text);
            u.clan_notice_editing = false;
        } else if (ui::classic_text_button(3312, "Cancel", true, nullptr, 802, 236, 864, 259)) {
            u.clan_notice_editing = false;
        }
        return;
    }
    // Editing a notice one may no longer change ends by itself.
    u.clan_notice_editing = false;
    // With the Edit button the panel stops at 796, 6 short of the button at 802; without it the
    // panel takes the button's space too.
    const float panel_right = may_edit ? 796 : 864;
    ui::classic_panel(224, 236, panel_right, 259);
    if (clan.notice.empty())
        ui::classic_text("No notice.", clan_grey, 0, true, 230, 236, panel_right - 6, 259, 12.0f);
    else
        ui::classic_text(clan.notice, clan_light, 0, true, 230, 236, panel_right - 6, 259, 12.0f);
    if (may_edit &&
        ui::classic_text_button(3313, "Edit", true, "Write the clan's notice", 802, 236, 864, 259)) {
        // The field shows from the next frame, as the editing branch above has already been
        // passed. It starts from the clan's present notice, so text left over from a cancelled
        // edit is dropped.
        u.clan_notice_editing = true;
        u.clan_notice_text = clan.notice;
    }
}

// True when the window is to close this frame (the emblem maker opened).
bool own_clan_head(App& app, const proto::ClanState& clan, int own_rank)
{
    Session& s = app.session;
    ui::classic_panel(160, 128, 260, 228);
    draw_emblem(app, clan.mark, 164, 132, 256, 224);
    ui::classic_text(clan.name, clan_gold, 0, true, 274, 126, 534, 150, 18.0f);
    ui::classic_text(std::string("You: ") + clan_rank_name(own_rank), clan_rank_colour(own_rank),
                     2, true, 534, 128, 704, 150, 12.0f);

    size_t online = 0;
    for (const ClanMember& m : clan.members) online += m.online ? 1 : 0;
    record_row(0, "Owner", clan.master, clan_gold);
    record_row(1, "Founded", clan.founded, clan_light);
    record_row(2, "Members",
               eng::format("%zu / %d, %zu online", clan.members.size(), clan_member_limit, online),
               clan_light);
    record_row(3, "Joining",
               clan.open ? "Open: any soldier may join at once"
                         : "Closed: by application or invitation",
               clan.open ? clan_green : clan_orange);
    const ClanText battles = clan_battles_text(clan);
    record_row(4, "Battles", battles.text, battles.colour);

    bool close = false;
    // The right is tested first, so a member without it does not see the button at all, rather
    // than seeing it greyed out.
    if (clan_may_act(own_rank, int(ClanOp::change_emblem), 0) &&
        ui::classic_text_button(
            3300, clan.mark.layers.empty() ? "Make an emblem" : "Change emblem", true,
            "The emblem maker: the clan's own mark, from shapes you place, size, turn and colour",
            714, 128, 864, 150)) {
        open_emblem_maker(app, clan.mark, true);
        // Closes the modal but leaves clans_open set; that flag is what lets clans_modal bring the
        // window back once the maker is done.
        close = true;
    }
    if (clan_may_act(own_rank, int(ClanOp::open_close), 0) &&
        ui::classic_text_button(
            3301, clan.open ? "Close the clan" : "Open the clan", true,
            clan.open ? "Closed: soldiers apply and an officer answers, or are asked in"
                      : "Open: any soldier may join at once (those waiting on an answer are let in)",
            714, 154, 864, 176))
        s.clan_action(clan_set_open, "", clan.open ? "closed" : "open");

    notice_row(app, clan, clan_may_act(own_rank, int(ClanOp::edit_notice), 0));
    return close;
}

bool own_clan(App& app, const proto::ClanState& clan)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    // The tab number is shared with the view for soldiers without a clan, which uses 3 and 4.
    // Someone who was on Found a clan (4) therefore lands on Members on becoming a member, while 3
    // carries over as Other clans.
    if (u.clans_tab >= 4 || u.clans_tab < 0) u.clans_tab = 0;
    // Ranks above 4 count as 4, the rank that gets the Disband button below.
    const int own_rank = std::min<int>(clan.my_rank, 4);
    const bool close = own_clan_head(app, clan, own_rank);

    const bool may_answer = clan_may_act(own_rank, int(ClanOp::answer_applications), 0);
    const std::string labels[4] = {
        eng::format("Members (%zu)", clan.members.size()),
        may_answer && !clan.applicants.empty()
            ? eng::format("Applications (%zu)", clan.applicants.size())
            : std::string("Applications"),
        "Log", "Other clans"};
    // The tabs are handled before the switch, so a pressed tab shows its own content in the same
    // frame. They are 132 wide in steps of 136: the last runs from 568 to 700.
    for (int t = 0; t < 4; ++t) {
        const float l = 160.0f + 136.0f * float(t);
        if (ui::classic_tab_text(3320 + t, labels[t], u.clans_tab == t, l, 270, l + 132, 296))
            u.clans_tab = t;
    }
    ui::classic_fill(clan_rule, 154, 300, 870, 301);
    switch (u.clans_tab) {
    case 1: applications_tab(app, clan, own_rank, 160, 308, 864, 616); break;
    case 2: log_tab(app, clan, 160, 308, 864, 616); break;
    case 3: clans_list(app, 160, 308, 864, 616); break;
    default: members_tab(app, clan, own_rank, 160, 308, 864, 616); break;
    }

    // Both buttons share a place and an id but arm different actions, so a press on Leave does not
    // count as the first press on Disband if the rank changes in between.
    if (own_rank >= 4) {
        if (armed_clan_button(app, 3330, armed_disband, "", "Disband the clan", "Sure? Disband it",
                              160, 634, 310, 658, true,
                              "Every member is let go and the clan is gone. To leave it standing, "
                              "hand it over first (Members, Make Owner)"))
            s.clan_action(clan_disband, "", "");
    } else if (armed_clan_button(app, 3330, armed_leave, "", "Leave the clan", "Sure? Leave", 160,
                                 634, 310, 658, true, nullptr)) {
        s.clan_leave();
    }
    return close;
}

} // namespace

// [SECTION] The window

void clans_modal(App& app)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    // The maker shows alone; the window comes back when it closes.
    if (!u.clans_open || u.emblem_open) return;
    // Three cases follow from this: no clan state yet, a state without membership, and membership.
    // The pointer is tested before it is read, so the title falls back to CLANS while nothing has
    // come.
    const bool member = s.clan && s.clan->member;
    if (!ui::begin_classic_modal("Clan", member ? "CLAN" : "CLANS", &u.clans_open, 142, 92, 882,
                                 676)) {
        // When begin returns false nothing is drawn and end_classic_modal is not called; the two
        // go together only on success.
        u.clans_open = false;
        return;
    }
    bool close = false;
    if (!s.clan) {
        ui::classic_text("Asking the server about your clan...", clan_grey, 1, true, 142, 292,
                         882, 322, 12.0f);
    } else if (member) {
        close = own_clan(app, *s.clan);
        if (ui::classic_kit_button(3340, "close_1", true, nullptr, 3, 791, 626, 864, 667)) {
            u.clans_open = false;
            close = true;
        }
    } else {
        // Tabs 0 to 2 exist only in the member's view, so someone who has just left a clan from
        // one of them is moved to Join a clan.
        if (u.clans_tab <= 2) u.clans_tab = 3;
        if (ui::classic_tab_text(3350, "Join a clan", u.clans_tab == 3, 160, 124, 290, 150))
            u.clans_tab = 3;
        if (ui::classic_tab_text(3351, "Found a clan", u.clans_tab == 4, 294, 124, 424, 150))
            u.clans_tab = 4;
        ui::classic_fill(clan_rule, 154, 154, 870, 155);
        if (u.clans_tab == 4) {
            found_clan(app, 160, 160, 864, 667);
        } else {
            join_clan(app);
            if (ui::classic_kit_button(3352, "close_1", true, nullptr, 3, 791, 626, 864, 667))
                u.clans_open = false;
        }
        // Catches the flag being cleared in this frame, be it by the close button or by the modal,
        // which was handed its address.
        if (!u.clans_open) close = true;
    }
    // emblem_open was false on entry, so if it is set here the maker was opened during this frame,
    // and this modal has to give way to it.
    if (close || u.emblem_open) ui::close_current_modal();
    ui::end_classic_modal();
}

} // namespace tln
