/*
 * Shows the server's reports as a list on the left and the picked one in full on the right.
 * reports_tab requests the list when the shared asked flag is clear, finds the picked report by
 * its id and passes it to `detail`, whose buttons send requests or move to another tab. Both
 * halves take their texts and colours from report_view, so a row and its details agree. Nothing is
 * changed locally when a report is resolved: the flag is cleared and the list is asked for again.
 */
#include "ui/staff/reports.h"

#include <algorithm>

#include "client/app.h"
#include "eng/text.h"
#include "game/rules/name_tables.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/staff/tabs.h"

namespace tln {

namespace {

// The result points into `list`, so it holds only while that vector is unchanged. It is null when
// no report has the id.
const proto::ReportEntry* find_report(const std::vector<proto::ReportEntry>& list, uint32_t id)
{
    for (const proto::ReportEntry& r : list)
        if (r.id == id) return &r;
    return nullptr;
}

void detail(App& app, const proto::ReportEntry& report)
{
    using namespace staff;
    UiState& u = *app.ui;
    Session& session = app.session;
    const ReportView view = report_view(report);
    ui::classic_label(eng::format("Report #%u", report.id), 538, 184, 916);
    // Holds a pointer to the value, not a copy, so `view` and `reporter` are named locals that
    // outlive the loop below.
    struct Line {
        const char* caption;
        float y;
        const std::string* value;
        uint32_t colour;
    };
    const std::string reporter = one_line(report.reporter);
    const Line lines[] = {
        {"Soldier", 206, &view.soldier, light},
        {"Reason", 226, &view.reason, light},
        {"Reported by", 246, &reporter, view.reporter_colour},
        {"When", 266, &view.when, light},
        {"State", 286, &view.state, view.state_colour},
        {"Match", 306, &view.match, light},
    };
    for (const Line& l : lines) {
        staff_text(l.caption, grey, 0, 538, l.y, 628, l.y + 18, 12);
        staff_text(*l.value, l.colour, 0, 628, l.y, 916, l.y + 18, 12);
    }
    staff_text("Note", grey, 0, 538, 326, 628, 344, 12);
    ui::classic_panel(538, 344, 916, 404);
    // The panel fits three lines of 17 units from 348, ending at 399. The width gives (910 - 544)
    // / 6.5 = 56 characters a line, so at most 168 of the note are seen.
    if (report.note.empty())
        staff_text("(none)", grey, 0, 544, 348, 910, 365, 12);
    else
        draw_wrapped_text(one_line(report.note), light, 3, 544, 348, 910);

    if (ui::classic_text_button(9610, "Look up the account", true, nullptr, 538, 416, 721, 442)) {
        // Sets the tab directly, without switch_staff_tab and its clearing of flags. The reference
        // is cut to the query limit, and the old account card is dropped before the request so
        // that it is not taken for the answer.
        u.staff_tab = staff_tab_accounts;
        u.staff_find_text = report.target_ref.substr(0, proto::staff_query_max);
        session.account_card.reset();
        session.staff_find_account(u.staff_find_text);
    }
    const bool recorded = report.recording != 0;
    if (ui::classic_text_button(9611, "Watch the match", recorded,
                                recorded ? nullptr
                                         : "The match was not recorded, or is no longer kept.",
                                733, 416, 916, 442)) {
        // The recording number doubles as the match number of the Recordings tab. Picking it there
        // as well as requesting it lets that tab show the progress and start playback.
        u.staff_selected_match = report.recording;
        session.request_replay(report.recording);
        u.staff_tab = staff_tab_recordings;
    }
    const bool open = report.status == 0;
    // The same numbers come back as the report's status, where 0 means open; both buttons are
    // therefore disabled once a report is resolved.
    const uint8_t actioned = 1, dismissed = 2;
    if (ui::classic_text_button(9612, "Mark actioned", open, nullptr, 538, 450, 721, 476)) {
        session.staff_resolve_report(report.id, actioned);
        // Makes reports_tab ask again on the next frame; until an answer comes, the report still
        // shows its old state.
        u.staff_reports_requested = false;
    }
    if (ui::classic_text_button(9613, "Dismiss", open, nullptr, 733, 450, 916, 476)) {
        session.staff_resolve_report(report.id, dismissed);
        u.staff_reports_requested = false;
    }
}

} // namespace

bool report_by_system(const proto::ReportEntry& report)
{
    return report.reporter == "System";
}

// For example, status 1 with recording 7 gives "Actioned" and "#7 (recorded)" with a grey row;
// recording 0 gives "none kept". Names from the report go through one_line before they are joined
// into the texts.
ReportView report_view(const proto::ReportEntry& report)
{
    using namespace staff;
    ReportView v;
    const std::string name = one_line(report.target), account = one_line(report.target_ref);
    const bool open = report.status == 0;
    const bool system = report_by_system(report);
    v.row_name = name + "  (" + account + ")";
    v.soldier = name + " (" + account + ")";
    v.reason = report_reason_name(report.reason);
    v.row_sub = v.reason + "  by " + one_line(report.reporter);
    v.when = staff_local_time(report.time);
    v.state = open ? "Open" : (report.status == 1 ? "Actioned" : "Dismissed");
    v.match = report.recording ? eng::format("#%u (recorded)", report.recording) : "none kept";
    v.row_colour = open ? light : grey;
    v.sub_colour = system ? attention : grey;
    v.reporter_colour = system ? attention : light;
    v.state_colour = open ? good : grey;
    return v;
}

void reports_tab(App& app, float, float, float, float)
{
    using namespace staff;
    UiState& u = *app.ui;
    Session& session = app.session;
    // The filter is read when the request is sent, so ticking the box below only has to clear the
    // flag: the next frame asks with the new setting.
    if (!u.staff_reports_requested) {
        session.staff_list_reports(u.staff_open_reports_only ? 1 : 0);
        u.staff_reports_requested = true;
    }
    if (ui::classic_checkbox(9601, "Open reports only", u.staff_open_reports_only, true, nullptr,
                             108, 158))
        u.staff_reports_requested = false;
    if (ui::classic_text_button(9602, "Refresh", true, nullptr, 824, 155, 916, 177))
        u.staff_reports_requested = false;

    static const std::vector<proto::ReportEntry> none;
    const std::vector<proto::ReportEntry>& list = session.report_list ? *session.report_list : none;
    // Looked up by id in each frame, since a new list may have moved or dropped the report. If it
    // is gone, the right half asks for a pick, but the id is kept and matches again should the
    // report return.
    const proto::ReportEntry* selected = find_report(list, u.staff_selected_report);
    // The pointer lies inside the vector's own storage, so the subtraction gives its row.
    const int selected_row = selected ? int(selected - list.data()) : -1;
    const int clicked = ui::classic_list(
        9603, int(list.size()), selected_row,
        [&](int i, float x0, float y0, float x1, float y1, bool, bool) {
            const ReportView view = report_view(list[size_t(i)]);
            staff_text(view.row_name, view.row_colour, 0, x0 + 6, y0 + 2, x1 - 6, y0 + 17, 12);
            staff_text(view.when, grey, 2, x1 - 150, y0 + 2, x1 - 6, y0 + 17, 11);
            staff_text(view.row_sub, view.sub_colour, 0, x0 + 6, y0 + 17, x1 - 6, y1, 11);
        },
        108, 184, 528, 674, 34);
    // Updating the pointer as well as the id shows the clicked report's details in this same
    // frame.
    if (clicked >= 0 && size_t(clicked) < list.size()) {
        u.staff_selected_report = list[size_t(clicked)].id;
        selected = &list[size_t(clicked)];
    }
    // An unset list means no answer yet; an empty one means there is nothing to show.
    if (list.empty())
        staff_text(session.report_list ? "No reports." : "Asking the server...", grey, 1, 108, 218,
                   528, 238, 12);
    if (!selected) {
        staff_text("Pick a report.", grey, 1, 538, 218, 916, 238, 12);
        return;
    }
    detail(app, *selected);
}

} // namespace tln
