// Screen 11, the recordings page: the matches the player played, the
// server's kept ones joined with this PC's files, with their details, the
// player's memo on each, Watch it, deleting this PC's copy and asking the
// server again, and the progress of a recording being fetched. Drawn over
// the "PageReplay" layout with the common bar. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "ui/kit/classic/fields.h"
#include "ui/menus/recordings/kept_recordings.h"

namespace tln {

class App;

void recordings_page(App& app);

// One list row per recording, its place in `rows` as the row's id:
// number, date, game, players, map, result.
std::vector<ui::ListRow> recording_list_rows(App& app, const std::vector<KeptRecording>& rows);
// "Lost", "Won", "Draw" or "-" for the server's rows ("-" for every
// Training match), "Saved" for those kept only here; and its colour.
std::string recording_result(const KeptRecording& row);
uint32_t recording_result_colour(const KeptRecording& row);
// The details node's lines for a row.
std::string recording_details(App& app, const KeptRecording& row);

} // namespace tln
