// The staff panel's Reports tab: the game server's player reports in a list,
// one report in full, and what staff do with it (mark it actioned or
// dismissed, look the account up, watch the recorded match). What it shows
// is the session's; every change is a request to the server. Main thread
// only, inside the panel's window.
#pragma once

#include <cstdint>
#include <string>

#include "game/proto/staff.h"

namespace tln {

class App;

void reports_tab(App& app, float left, float top, float right, float bottom);

// Filed by the server itself rather than by a player.
bool report_by_system(const proto::ReportEntry& report);

// The texts and colours of a report's row and of its details.
struct ReportView {
    std::string row_name; // "name  (account)"
    std::string row_sub;  // "reason  by reporter"
    std::string soldier;  // "name (account)"
    std::string reason;
    std::string when;
    std::string state;
    std::string match;
    uint32_t row_colour = 0, sub_colour = 0, reporter_colour = 0, state_colour = 0;
};
ReportView report_view(const proto::ReportEntry& report);

} // namespace tln
