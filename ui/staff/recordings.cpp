// The Recordings tab: the matches the joined server recorded, one picked,
// downloaded through the session and played once it is complete.
#include <cstdio>

#include "client/app.h"
#include "client/ui_state.h"
#include "game/rules/modes.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/staff/look.h"
#include "ui/staff/tabs.h"

namespace tln {

// Turns an entry into display texts without drawing. A match still running has no size yet to show
// and says so in its place; `reports` stays empty for a count of 0, which draw_row takes as
// nothing to draw.
RecordingRow recording_row(const proto::RecordingEntry& entry, const std::string& map_title)
{
    RecordingRow row;
    char text[32];
    std::snprintf(text, sizeof text, "#%u", unsigned(entry.match));
    row.match = text;
    row.what = std::string(mode_info(entry.mode).name) + " on " + one_line(map_title);
    row.when = staff_local_time(entry.started);
    row.length = recording_length_text(entry.seconds);
    if (entry.live) {
        row.size = "being played";
        row.size_colour = staff::good;
    } else {
        // Rounded to whole units of 1024 bytes: 2048 gives "2 KB", and 300 gives "0 KB".
        std::snprintf(text, sizeof text, "%.0f KB", double(entry.bytes) / 1024.0);
        row.size = text;
        row.size_colour = staff::grey;
    }
    row.players = one_line(entry.names);
    if (entry.reports != 0)
        row.reports = std::to_string(entry.reports) + (entry.reports == 1 ? " report" : " reports");
    return row;
}

namespace {

// Loading and the result screen count too, so Watch stays disabled from the start of loading until
// the result screen is left.
bool in_a_match(Screen screen)
{
    return screen == Screen::loading || screen == Screen::match || screen == Screen::result;
}

void draw_row(App& app, const proto::RecordingEntry& entry, float x0, float y0, float x1, float y1)
{
    // Two lines in a row 36 units high: the match's facts above, the players below. The names end
    // 120 units before the right edge, where the report count begins.
    const RecordingRow row = recording_row(entry, app.map_title(entry.map));
    ui::classic_text(row.match, staff::light, 0, false, x0 + 6, y0 + 2, x0 + 80, y0 + 17, 12);
    ui::classic_text(row.what, staff::light, 0, false, x0 + 80, y0 + 2, x0 + 360, y0 + 17, 12);
    ui::classic_text(row.when, staff::grey, 0, false, x0 + 360, y0 + 2, x0 + 520, y0 + 17, 11);
    ui::classic_text(row.length, staff::grey, 0, false, x0 + 520, y0 + 2, x0 + 600, y0 + 17, 11);
    ui::classic_text(row.size, row.size_colour, 2, false, x0 + 600, y0 + 2, x1 - 6, y0 + 17, 11);
    ui::classic_text(row.players, staff::grey, 0, false, x0 + 6, y0 + 20, x1 - 120, y1, 11);
    if (!row.reports.empty())
        ui::classic_text(row.reports, staff::attention, 2, false, x1 - 120, y0 + 20, x1 - 6, y1,
                         11);
}

} // namespace

// Drawn at the panel's tab area, (108, 158, 916, 674).
void recordings_tab(App& app, float, float, float, float)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    // The flag turns a per-frame call into a single request. Refresh below only clears it, so the
    // new request goes out on the next frame, and the old list stays in use until the session
    // replaces it.
    if (!u.staff_reports_requested) {
        s.staff_list_recordings();
        u.staff_reports_requested = true;
    }
    ui::classic_text("Every match this server played, newest first: what everyone was sent, seen "
                     "from nobody's seat.",
                     staff::grey, 0, false, 108, 158, 508, 176, 11);
    if (ui::classic_text_button(9640, "Refresh", true, nullptr, 826, 155, 916, 177))
        u.staff_reports_requested = false;

    // Lets `entries` be a reference whether or not a list has arrived. The unset list is still
    // told from an empty one further down, where the two get different texts.
    static const std::vector<proto::RecordingEntry> none;
    const std::vector<proto::RecordingEntry>& entries =
        s.recording_entries ? *s.recording_entries : none;
    // The choice is kept as a match number, not as a row, so it stays on the same match when a
    // refreshed list has moved it.
    int selected = -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].match == u.staff_selected_match) selected = int(i);
    const int clicked = ui::classic_list(
        9641, int(entries.size()), selected,
        [&](int i, float x0, float y0, float x1, float y1, bool, bool) {
            draw_row(app, entries[size_t(i)], x0, y0, x1, y1);
        },
        108, 184, 916, 634, 36);
    if (clicked >= 0 && size_t(clicked) < entries.size())
        u.staff_selected_match = entries[size_t(clicked)].match;
    if (entries.empty())
        ui::classic_text(s.recording_entries ? "No recordings kept." : "Asking the server...",
                         staff::grey, 1, false, 108, 228, 916, 248, 12);

    // `selected` was worked out before the list took this frame's click, so a fresh click is
    // counted as well.
    const bool have_selection = selected >= 0 || (clicked >= 0 && size_t(clicked) < entries.size());
    // The session holds one replay at a time. Its progress is shown, and playback started, only
    // while the picked match is the one being fetched.
    const bool this_match = s.replay_active && s.replay_match == u.staff_selected_match;
    if (this_match) {
        std::string status;
        uint32_t colour = staff::light;
        // The order matters: an error wins over everything else, and the percentage is reached
        // only with a total other than 0, which guards the division. 300 of 1200 bytes reads
        // "25%".
        if (!s.replay_error.empty()) {
            status = one_line(s.replay_error);
            colour = staff::danger;
        } else if (s.replay_done) {
            status = "Downloaded.";
        } else if (s.replay_total != 0) {
            char text[48];
            std::snprintf(text, sizeof text, "Downloading... %.0f%%",
                          double(s.replay_received) * 100.0 / double(s.replay_total));
            status = text;
        } else {
            status = "Asking the server...";
        }
        ui::classic_text(status, colour, 0, false, 108, 644, 776, 664, 12);
    }
    // An error ends the download as far as the button is concerned, so Watch can be pressed again
    // to retry.
    const bool downloading = this_match && !s.replay_done && s.replay_error.empty();
    const bool playing_here = in_a_match(app.screen);
    if (ui::classic_text_button(9642, "Watch", have_selection && !downloading && !playing_here,
                                playing_here ? "Leave the match first." : nullptr, 786, 640, 916,
                                666))
        s.request_replay(u.staff_selected_match);

    // Runs without a further click as soon as the download is complete. The bytes are moved to a
    // local and the replay state is cleared before playback starts; with `replay_active` false,
    // the same recording is not started again on a later frame. The panel is closed too, so that
    // it does not stay over the playback.
    if (this_match && s.replay_done && s.replay_error.empty()) {
        std::vector<uint8_t> bytes = std::move(s.replay_bytes);
        s.replay_active = false;
        s.replay_error.clear();
        s.replay_bytes = {};
        u.staff_open = false;
        app.play_recording(bytes);
    }
}

} // namespace tln
