// The staff panel: one classic modal for the staff of the joined game server
// and of the central service, with a row of tabs chosen by the player's
// roles and the current tab's body drawn below it. Also what every tab of
// the panel shares: the roles it reads, the colours, the one confirmation
// time of the two-click buttons and text wrapped into a few lines.
//
// Free functions over the application object; the panel keeps its state in
// the menu state (`staff_*`). Main thread only, inside a GUI frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tln {

class App;
struct Session;

// Tab numbers, as the menu state keeps the current one.
enum StaffTab : int {
    staff_tab_reports = 0,
    staff_tab_accounts = 1,
    staff_tab_recordings = 2,
    staff_tab_events = 3,
    staff_tab_rewards = 4,
    staff_tab_shop = 5,
    staff_tab_channels = 6,
    staff_tab_servers = 7,
    staff_tab_games = 8,
};

namespace staff {

// The area every tab draws in, classic units.
inline constexpr float tab_left = 108, tab_top = 158, tab_right = 916, tab_bottom = 674;

// The two clicks of an action that cannot be undone must come within this.
inline constexpr double confirm_seconds = 3.0;

} // namespace staff

// The larger of the central service's role as the game server saw it and
// as the service's own profile says.
int global_staff_tier(const Session& session);
bool staff_tab_shown(const Session& session, int tab);
// The shown tabs in button order.
std::vector<int> staff_tabs_shown(const Session& session);
// Of each tab button, classic units: at most 102 and the row's 812 shared.
float staff_tab_width(size_t shown);
// "STAFF  -  <server role>" and, for global staff, ", <title>".
std::string staff_title(const Session& session);

// Whether a first click at `armed` (App clock) still waits for its second.
bool staff_confirm_armed(double now, double armed);
// A button for an action that cannot be undone: labelled `verb` until a
// first click arms it, then `sure` for 3 seconds, in which a second click
// makes it true. The time is the panel's one confirmation time, so a first
// click arms every such button; doing the action disarms them all.
bool staff_confirm_button(App& app, int id, std::string_view verb, std::string_view sure,
                          bool enabled, const char* hint, float left, float top, float right,
                          float bottom);

// At most `max_lines` lines of 17 units from `top`, wrapped at spaces (a
// word longer than a line is cut) to (right - left) / 6.5 characters, at
// least 10; size 12, left aligned.
void draw_wrapped_text(std::string_view text, uint32_t colour, int max_lines, float left, float top,
                       float right);
// Where the lines of draw_wrapped_text start and end in `text`.
struct WrappedLine {
    size_t start = 0, length = 0;
};
std::vector<WrappedLine> wrap_lines(std::string_view text, int max_lines, float left, float right);

// Top-aligned in the classic rectangle and clipped to it; alignment 0 left,
// 1 centre, 2 right.
void staff_text(std::string_view text, uint32_t colour, int alignment, float left, float top,
                float right, float bottom, float size);

// Makes a tab current as a tab click does: clears the asked flag and the
// loaded flags of the tabs that load again on a visit.
void switch_staff_tab(App& app, int tab);

// The report and kick-vote windows, when open, are drawn over the panel
// while it stays open.
void staff_panel(App& app);

} // namespace tln
