/*
 * Draws the staff window and decides who sees which tab. In each frame staff_panel checks the
 * player's level, opens the modal, builds the row of tabs from the session's roles, corrects the
 * current tab if it is no longer shown, and hands the body to that tab's function. Tabs talk to
 * each other and to the panel through the `staff_*` fields of the menu state, above all the
 * current tab and the flags that say what has already been asked for. The confirmation button, the
 * wrapped text and the plain text helper are shared by the tabs.
 */
#include "ui/staff/panel.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "client/app.h"
#include "game/rules/name_tables.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/staff/look.h"
#include "ui/staff/reports.h"
#include "ui/staff/tabs.h"
#include "ui/staff/votes.h"

namespace tln {

namespace {

// Button order is kept apart from the tab numbers: Games is number 8 but stands fifth. Whether a
// tab is shown at all is left to staff_tab_shown.
struct TabRow {
    int tab;
    const char* label;
};

// In button order.
constexpr TabRow tab_row[] = {
    {staff_tab_reports, "Reports"},       {staff_tab_accounts, "Accounts"},
    {staff_tab_recordings, "Recordings"}, {staff_tab_channels, "Channels"},
    {staff_tab_games, "Games"},           {staff_tab_events, "Events"},
    {staff_tab_rewards, "Rewards"},       {staff_tab_shop, "Shop"},
    {staff_tab_servers, "Servers"},
};

constexpr float row_left = 106, row_width = 812, button_max = 102;
constexpr float button_top = 116, button_bottom = 142;
// Added to the tab number, not to the position in the row, so a button keeps its id (9590 to 9598)
// when tabs before it appear or vanish.
constexpr int tab_id_base = 9590;

const char* tab_label(int tab)
{
    for (const TabRow& r : tab_row)
        if (r.tab == tab) return r.label;
    return "";
}

// The tab areas are passed on, but the Reports and Recordings tabs ignore them and draw at fixed
// coordinates, so changing the constants alone does not move those two.
void draw_tab_body(App& app, int tab)
{
    using namespace staff;
    switch (tab) {
    case staff_tab_reports:
        reports_tab(app, tab_left, tab_top, tab_right, tab_bottom);
        break;
    case staff_tab_accounts:
        accounts_tab(app, tab_left, tab_top, tab_right, tab_bottom);
        break;
    case staff_tab_recordings:
        recordings_tab(app, tab_left, tab_top, tab_right, tab_bottom);
        break;
    case staff_tab_channels:
        channels_tab(app, tab_left, tab_top, tab_right, tab_bottom);
        break;
    case staff_tab_games:
        games_tab(app, tab_left, tab_top, tab_right, tab_bottom);
        break;
    case staff_tab_servers:
        servers_tab(app, tab_left, tab_top, tab_right, tab_bottom);
        break;
    case staff_tab_events:
        staff_events_tab(app, tab_left, tab_top, tab_right, tab_bottom);
        break;
    case staff_tab_rewards:
        staff_rewards_tab(app, tab_left, tab_top, tab_right, tab_bottom);
        break;
    case staff_tab_shop:
        staff_shop_tab(app, tab_left, tab_top, tab_right, tab_bottom);
        break;
    default:
        break;
    }
}

} // namespace

int global_staff_tier(const Session& session)
{
    return std::max(session.profile.global_role, session.global_role);
}

bool staff_tab_shown(const Session& session, int tab)
{
    // Reports must stay unconditional, because staff_panel falls back to it. The rest read
    // different roles: Channels the joined server's, Events, Rewards and Servers the global tier,
    // and Shop the combined staff_level.
    switch (tab) {
    case staff_tab_reports:
    case staff_tab_accounts:
    case staff_tab_recordings:
        return true;
    case staff_tab_channels:
        return session.staff_here;
    case staff_tab_games:
        return session.games_flag != 0;
    case staff_tab_events:
    case staff_tab_rewards:
        return global_staff_tier(session) >= 2;
    case staff_tab_shop:
        return staff_level(session) >= 2;
    case staff_tab_servers:
        return global_staff_tier(session) >= 1;
    default:
        return false;
    }
}

std::vector<int> staff_tabs_shown(const Session& session)
{
    std::vector<int> out;
    for (const TabRow& r : tab_row)
        if (staff_tab_shown(session, r.tab)) out.push_back(r.tab);
    return out;
}

float staff_tab_width(size_t shown)
{
    if (shown == 0) return button_max;
    // With seven tabs 812 / 7 = 116 is held to 102; with all nine each gets about 90.2.
    return std::min(row_width / float(shown), button_max);
}

std::string staff_title(const Session& session)
{
    std::string title = std::string("STAFF  -  ") + global_role_name(session.profile.server_role);
    if (const int tier = global_staff_tier(session); tier != 0)
        title += std::string(", ") + global_staff_title(tier);
    return title;
}

bool staff_confirm_armed(double now, double armed)
{
    return now - armed < staff::confirm_seconds;
}

bool staff_confirm_button(App& app, int id, std::string_view verb, std::string_view sure,
                          bool enabled, const char* hint, float left, float top, float right,
                          float bottom)
{
    // One time for the whole panel, so it is a reference into the menu state and not a value per
    // button.
    double& armed = app.ui->staff_confirm_time;
    const bool waiting = staff_confirm_armed(app.frame_time, armed);
    if (!ui::classic_text_button(id, waiting ? sure : verb, enabled, hint, left, top, right,
                                 bottom))
        return false;
    // Too late counts as a first click again: armed at 10.0, a click at 12.9 acts, while one at
    // 13.0 only arms anew.
    if (!waiting) {
        armed = app.frame_time;
        return false;
    }
    // Far enough in the past that no clock value from 0 up is within 3 seconds of it, so the next
    // click has to arm again.
    armed = -10.0;
    return true;
}

// Returns offsets into `text`, not copies. With a width of 10, "hello world again" gives {0, 5},
// {6, 5} and {12, 5}: the space at each break belongs to no line. Text beyond `max_lines` is
// dropped.
std::vector<WrappedLine> wrap_lines(std::string_view text, int max_lines, float left, float right)
{
    std::vector<WrappedLine> lines;
    const float chars = (right - left) / 6.5f;
    // A rectangle from outside may be no number or huge: held to a sane width.
    const size_t width =
        chars >= 10.0f && chars < 4096.0f ? size_t(chars) : (chars >= 4096.0f ? 4096 : 10);
    size_t at = 0;
    while (int(lines.size()) < max_lines && at < text.size()) {
        const size_t rest = text.size() - at;
        if (rest <= width) {
            lines.push_back({at, rest});
            break;
        }
        // The last space at or before at + width, after the line's start.
        size_t space = std::string_view::npos;
        // `rest` is larger than `width` here, so text[at + width] exists. Starting there lets a
        // word that fills the line exactly stay whole; stopping above `at` keeps a line from being
        // empty.
        for (size_t k = at + width; k > at; --k)
            if (text[k] == ' ') {
                space = k;
                break;
            }
        if (space == std::string_view::npos) {
            lines.push_back({at, width});
            at += width;
        } else {
            lines.push_back({at, space - at});
            at = space + 1;
        }
    }
    return lines;
}

void draw_wrapped_text(std::string_view text, uint32_t colour, int max_lines, float left, float top,
                       float right)
{
    const std::vector<WrappedLine> lines = wrap_lines(text, max_lines, left, right);
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (size_t i = 0; i < lines.size(); ++i) {
        const float y = top + 17.0f * float(i);
        ui::draw_classic_text(list, text.substr(lines[i].start, lines[i].length), colour, 0, false,
                              left, y, right, y + 17.0f, 12.0f, true, true);
    }
}

void staff_text(std::string_view text, uint32_t colour, int alignment, float left, float top,
                float right, float bottom, float size)
{
    ui::draw_classic_text(ImGui::GetWindowDrawList(), text, colour, alignment, false, left, top,
                          right, bottom, size, true, true);
}

void switch_staff_tab(App& app, int tab)
{
    UiState& u = *app.ui;
    u.staff_tab = tab;
    // The Reports and Recordings tabs share this flag, so clearing it makes the tab being opened
    // ask for its own list.
    u.staff_reports_requested = false;
    // The events and rewards are asked for again on a visit, unless changes
    // wait to be saved.
    if (!u.staff_rewards_dirty) u.staff_rewards_asked = false;
    if (tab == staff_tab_games) u.staff_games_loaded = false;
    if (tab == staff_tab_channels) u.staff_motd_loaded = false;
}

void staff_panel(App& app)
{
    UiState& u = *app.ui;
    const Session& session = app.session;
    // Checked in each frame, so the panel closes by itself when the player loses the last staff
    // role.
    if (staff_level(session) == 0) {
        u.staff_open = false;
        return;
    }
    if (!ImGui::GetCurrentContext()) return;
    if (!ui::begin_classic_modal("Staff", staff_title(session), &u.staff_open, 92, 84, 932, 688)) {
        u.staff_open = false;
        return;
    }
    if (!u.staff_open) { // its close button, this frame
        // The modal did begin, so it must be ended although nothing was drawn in it. After a
        // failed begin there is no end call.
        ui::end_classic_modal();
        return;
    }

    const std::vector<int> shown = staff_tabs_shown(session);
    // A role can change while its tab is open. Reports is always shown, so the search for the
    // current tab below cannot fail.
    if (std::find(shown.begin(), shown.end(), u.staff_tab) == shown.end())
        u.staff_tab = staff_tab_reports;
    const float w = staff_tab_width(shown.size());
    float x = row_left;
    for (int tab : shown) {
        if (ui::classic_text_button(tab_id_base + tab, tab_label(tab), true, nullptr, x, button_top,
                                    x + w - 4, button_bottom) &&
            tab != u.staff_tab)
            switch_staff_tab(app, tab);
        x += w;
    }
    const auto at = std::find(shown.begin(), shown.end(), u.staff_tab);
    const float current_x = row_left + w * float(at - shown.begin());
    // The button spans x to x + w - 4; the bar reaches 2 units past it on both sides.
    ui::classic_fill(staff::good, current_x - 2, button_bottom, current_x + w - 2,
                     button_bottom + 2);

    // A body may change the current tab, as the buttons of a report do. The row above is already
    // drawn, so the new tab shows from the next frame.
    draw_tab_body(app, u.staff_tab);
    // The player's own windows open over the panel: a second modal beside
    // it would close it, and each would close the other every frame.
    if (u.report_open) report_modal(app);
    if (u.vote_call_open) vote_call_modal(app);
    ui::end_classic_modal();
}

} // namespace tln
