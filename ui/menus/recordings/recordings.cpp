/*
 * Draws the recordings page afresh on each frame from the kept recordings, the session and the
 * menu state. recordings_page asks the server, takes the joined list, finds the picked row in it,
 * and then handles the list, the buttons, the memo and the download bar. The pick is held in
 * UiState as a key string, not as an index, so it can be found again when the list changes. The
 * functions outside the anonymous namespace turn a row into text and colours, and the list and the
 * details share them. A recording is started as the last step inside the page.
 */
#include "ui/menus/recordings/recordings.h"

#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "client/app.h"
#include "eng/text.h"
#include "game/rules/modes.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/nodes.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/images.h"
#include "ui/kit/toasts.h"
#include "ui/menus/furniture.h"
#include "ui/staff/tabs.h"

namespace tln {

namespace {

constexpr uint32_t dim = 0xff848c8c;
constexpr uint32_t soft = 0xffc2c8c8;
constexpr uint32_t light = 0xffe8ecec;
constexpr uint32_t memo_label = 0xff60cef0;
constexpr uint32_t track = 0xff121414;
constexpr uint32_t fill = 0xff50d296;
// One limit serves both the edit field and the cleaning in keep_memo, so change it here and the
// two stay in step.
constexpr size_t memo_limit = 200;
constexpr int memo_field = 9901;

bool in_a_match(const App& app)
{
    // A world alone is enough, and so is one of the three screens alone, so loading with no world
    // yet and the result page still count as being in a match.
    return app.world || app.screen == Screen::loading || app.screen == Screen::match ||
           app.screen == Screen::result;
}

const char* mode_name(uint8_t mode) { return mode_info(mode).name; }

// The row the player picked, told apart from another server's row of the
// same number; null when it has left the list.
const KeptRecording* selected_row(const std::vector<KeptRecording>& rows,
                                  const std::string& selected)
{
    // The pointer is into the caller's vector and lasts only as long as that vector stays
    // unchanged. If two rows answered to the key, the first would win.
    for (const KeptRecording& r : rows)
        if (names_recording_row(r, selected)) return &r;
    return nullptr;
}

void keep_memo(UiState& u, const std::vector<KeptRecording>& rows, const KeptRecording& row)
{
    // The typed text is cleaned before it is stored, and stored before save_memos runs, so the
    // save includes it. Clearing memo_editing last turns the field back into plain text.
    set_recording_memo(rows, row, eng::clean_text(u.memo_text, memo_limit));
    save_memos();
    u.memo_editing = false;
}

void draw_details(App& app, const ui::PageHolder& page, const std::vector<KeptRecording>& rows,
                  const KeptRecording& row)
{
    UiState& u = *app.ui;
    ui::node_image(page, 32, ui::jpg_image(app.sheets, row.map, ""), false);
    ui::node_text(page, 26, mode_name(row.mode), light, 0, false);
    // A team other than 0 or 1 adds no side. A match won on team 1 reads "Won  (Blue)".
    const char* side = row.team == 0 ? "  (Red)" : row.team == 1 ? "  (Blue)" : "";
    // A row the server no longer lists shows "-" here, while the list's Result column says "Saved"
    // for it.
    const std::string result =
        row.on_server ? eng::format("%s%s", recording_result(row).c_str(), side) : "-";
    ui::node_text(page, 27, result, recording_result_colour(row), 0, false);
    // Zero seconds is taken as an unknown length. Otherwise 125 seconds gives 125 / 60 = 2 and 125
    // % 60 = 5, shown as "2m 05s".
    ui::node_text(page, 28,
                  row.seconds == 0 ? std::string("-")
                                   : eng::format("%um %02us", row.seconds / 60, row.seconds % 60),
                  soft, 0, false);
    ui::node_text(page, 29,
                  row.soldiers == 1 ? std::string("1 soldier")
                                    : eng::format("%u soldiers", row.soldiers),
                  soft, 0, false);
    ui::node_text_fit(page, 30, recording_details(app, row), soft);

    ui::classic_text("Memo", memo_label, 0, false, 710, 430, 900, 448, 11);
    // Read before the editor runs, so a memo kept in this frame shows from the next one.
    const std::string memo = recording_memo(row);
    if (u.memo_editing) {
        if (ui::classic_edit(memo_field, u.memo_text, int(memo_limit),
                             "a note of your own on this match", false, true, 703, 453, 977, 557,
                             0xaa000000, 0xffffffff))
            keep_memo(u, rows, row);
    } else {
        ui::node_text(page, 31, memo.empty() ? std::string("(none)") : memo,
                      memo.empty() ? dim : light, 0, false);
    }
    // One button both opens and keeps the memo. If the field above has just kept it, memo_editing
    // is already false here and the label has changed back.
    if (ui::node_button(page, 40, true, nullptr,
                        u.memo_editing ? "Keep the memo" : "Write a memo")) {
        if (u.memo_editing) {
            keep_memo(u, rows, row);
        } else {
            // Editing starts from the stored memo, and what is typed stays in memo_text until
            // keep_memo runs.
            u.memo_text = memo;
            u.memo_editing = true;
        }
    }
}

void draw_download(App& app)
{
    const KeptRecordings& kept = kept_recordings();
    const Session& s = app.session;
    // The bar shows only while the download the session is receiving is for the match that was
    // requested here, so another transfer draws nothing.
    if (!kept.request_pending || !s.replay_active || s.replay_match != kept.request_match) return;
    // A total of 0 means the size is not known yet, and testing it avoids a division by zero. With
    // 512 of 2048 received, f is 0.25 and the bar fills 78.75 of its 315 units.
    const float f = s.replay_total == 0
                        ? 0.0f
                        : std::clamp(float(double(s.replay_received) / s.replay_total), 0.0f, 1.0f);
    ui::classic_fill(track, 682, 672, 997, 680);
    if (f > 0) ui::classic_fill(fill, 682, 672, 682 + 315 * f, 680);
    ui::classic_text(s.replay_total == 0
                         ? std::string("Asking the server...")
                         : eng::format("Downloading match %u: %.0f%%", s.replay_match, 100.0 * f),
                     soft, 0, false, 682, 650, 997, 670, 11);
}

} // namespace

std::string recording_result(const KeptRecording& row)
{
    // Tested first because the outcome is read only for rows the server lists. A file kept here
    // alone gets its own word.
    if (!row.on_server) return "Saved";
    // Nothing is won or lost in Training, whatever the server's list says.
    if (row.mode == training_mode) return "-";
    switch (row.outcome) {
    case 0: return "Lost";
    case 1: return "Won";
    case 2: return "Draw";
    default: return "-";
    }
}

uint32_t recording_result_colour(const KeptRecording& row)
{
    // The tests follow the order of those in recording_result, so word and colour agree. Change
    // both together. A draw and an unknown outcome share the soft colour.
    if (!row.on_server) return dim;
    if (row.mode == training_mode) return soft;
    if (row.outcome == 0) return 0xff5468ec;
    if (row.outcome == 1) return 0xff5ad66e;
    return soft;
}

std::vector<ui::ListRow> recording_list_rows(App& app, const std::vector<KeptRecording>& rows)
{
    std::vector<ui::ListRow> out;
    out.reserve(rows.size());
    // A title is looked for through the packs and the map lists: once per
    // run of one map, since a player's matches are mostly on a few maps.
    std::string last_map, last_title;
    for (const KeptRecording& r : rows) {
        // The empty test forces a lookup for the first row, even if its map name is empty and so
        // equals the initial last_map.
        if (out.empty() || r.map != last_map) {
            last_map = r.map;
            last_title = app.map_title(r.map);
        }
        ui::ListRow row;
        // Taken before the push, so the id equals the row's index in `rows`. recordings_page uses
        // a clicked id directly as that index, so no row may be skipped or reordered here.
        row.id = int(out.size());
        row.cells = {
            {std::to_string(r.match), dim, 1, false, {}, {}},
            {staff_local_time(r.start), soft, 1, false, {}, {}},
            {mode_name(r.mode), light, 1, true, {}, {}},
            {std::to_string(r.soldiers), soft, 1, false, {}, {}},
            {last_title, light, 1, false, {}, {}},
            {recording_result(r), recording_result_colour(r), 1, true, {}, {}},
        };
        out.push_back(std::move(row));
    }
    return out;
}

std::string recording_details(App& app, const KeptRecording& row)
{
    std::string out = eng::format("Match #%u on %s\n", row.match,
                                  row.server.empty() ? "?" : row.server.c_str());
    out += staff_local_time(row.start) + "\n";
    out += app.map_title(row.map) + "\n";
    out += row.on_server ? "On the server: kept\n" : "On the server: no longer kept\n";
    // An empty path means there is no file on this PC. A size of 2048 reads "2 KB".
    out += row.path.empty() ? std::string("On this PC: not yet (Play keeps it)")
                            : eng::format("On this PC: kept, %.0f KB", row.size / 1024.0);
    return out;
}

void recordings_page(App& app)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    KeptRecordings& kept = kept_recordings();

    // Asked once each time the page is opened from the common bar.
    if (!u.server_recordings_asked && s.state == Session::joined) {
        // If the page opens before the session is joined, the flag stays false and the request
        // goes out on the first joined frame. Later frames find the flag set and do not ask again.
        s.request_recordings();
        u.server_recordings_asked = true;
        rescan_kept_recordings();
    }
    // Placed after the request, so the asking does not depend on a GUI context.
    if (!ImGui::GetCurrentContext()) return;

    const ui::PageHolder& page = page_layout(app, "PageReplay");
    int command = page_none;
    if (ui::begin_classic_page("##page_replay")) {
        command = draw_common_bar(app, 5);
        // Nodes 26 to 31 are left out because they are filled by hand further down, from the
        // picked row or the hint.
        static constexpr int32_t skip[] = {26, 27, 28, 29, 30, 31, 35};
        ui::draw_page(page, skip);
        ui::classic_text("The matches you played: the server keeps them a while, and this PC "
                         "keeps what you play or record.",
                         soft, 0, false, 36, 86, 664, 108, 11);

        // A local list, built anew in this frame. `chosen` points into it, so it must not be
        // changed before the block ends.
        const std::vector<KeptRecording> rows = list_kept_recordings(s);
        const KeptRecording* chosen = selected_row(rows, u.recordings_selected);
        const bool match_on = in_a_match(app);
        const bool pending = kept.request_pending;
        const bool can_watch = chosen && !pending && !match_on;

        static const std::string titles[] = {"No.", "Date", "Game", "Players", "Map", "Result"};
        const std::vector<ui::ListRow> list = recording_list_rows(app, rows);
        // The distance from the first row is the picked row's index, which is also its list id. -1
        // marks no pick.
        const int chosen_id = chosen ? int(chosen - rows.data()) : -1;
        const ui::ListClick click =
            ui::node_listbox(page, 25, list.data(), int(list.size()), chosen_id, titles, 6);
        bool watch = false;
        // The id is checked against the list's size before it is used as an index.
        if (click.row_id >= 0 && size_t(click.row_id) < rows.size() &&
            (click.clicked || click.double_clicked)) {
            // From here on the frame works with the newly clicked row. can_watch was worked out
            // before the click, so the Watch button follows in the next frame.
            chosen = &rows[size_t(click.row_id)];
            u.recordings_selected = recording_row_key(*chosen);
            u.memo_editing = false; // the edit is dropped unsaved
            // A double click starts playback under the same conditions as the button: nothing
            // being fetched and no match on.
            watch = click.double_clicked && !pending && !match_on;
        }
        // An unset replay_list means the server has not answered yet, which is told apart from an
        // answer that left nothing to show.
        if (rows.empty())
            ui::classic_text(s.replay_list ? "No recordings yet: finish a match and it is here."
                                           : "Asking the server...",
                             dim, 1, false, 30, 300, 669, 330, 12);

        if (ui::node_button(page, 33, can_watch, nullptr,
                            match_on ? "Leave the match first" : "Watch it"))
            watch = true;
        if (ui::node_button(page, 34, chosen && !chosen->path.empty() && !pending, nullptr,
                            "Delete this PC's copy (the server keeps its own a while)")) {
            std::error_code ec;
            // The error_code form reports a failure without throwing. It also returns false when
            // the file is already gone, which leads to the second message.
            if (std::filesystem::remove(chosen->path, ec)) {
                ui::toast(ui::ToastInfo, "This PC's copy of match %u is deleted.", chosen->match);
            } else {
                ui::toast(ui::ToastError, "This PC's copy of match %u could not be deleted.",
                          chosen->match);
            }
            // A row kept here alone leaves the list with its file; its
            // name must not pick the next file given that name.
            if (!chosen->on_server) u.recordings_selected.clear();
            // `rows` is a local copy, so `chosen` stays readable after the rescan. The list
            // without the file appears in the next frame.
            rescan_kept_recordings();
        }
        const bool joined = s.state == Session::joined;
        if (ui::node_button(page, 37, joined && !pending, nullptr,
                            joined ? "Ask the server again" : "Join a server to ask it")) {
            if (s.request_recordings()) {
                u.recordings_asked_again = true;
                // The current list's time is remembered, and a different time later is how the new
                // answer is recognised.
                u.recordings_asked_list_time = s.replay_list_time;
                ui::toast(ui::ToastInfo, "%s", "Asking the server for your recordings...");
            }
            rescan_kept_recordings();
        }
        // The server's answer, once it comes, is told: the list alone may
        // not change at all.
        if (u.recordings_asked_again && s.replay_list &&
            s.replay_list_time != u.recordings_asked_list_time) {
            u.recordings_asked_again = false;
            const size_t n = s.replay_list->size();
            if (n == 0)
                ui::toast(ui::ToastInfo, "%s", "The server keeps none of your recordings now.");
            else if (n == 1)
                ui::toast(ui::ToastInfo, "%s", "The server keeps 1 of your recordings.");
            else
                ui::toast(ui::ToastInfo, "The server keeps %zu of your recordings.", n);
        }
        // Leaving the server ends the wait, so a list that comes after a later join is not
        // announced as the answer to this request.
        if (!joined) u.recordings_asked_again = false;
        if (chosen) {
            draw_details(app, page, rows, *chosen);
        } else {
            ui::classic_text("Memo", memo_label, 0, false, 710, 430, 900, 448, 11);
            ui::node_text(page, 31, "Pick a recording to see it and write a memo.", dim, 0,
                          false);
            // The memo button is drawn disabled when nothing is picked, so its place on the page
            // is not left empty.
            ui::node_button(page, 40, false, nullptr, "Pick a recording first");
        }
        draw_download(app);

        if (ui::node_button(page, 24, true, nullptr, "Back")) {
            u.memo_editing = false;
            const Screen back = u.back_screen;
            // Going back to this page would lead nowhere, so it and the shop are both replaced by
            // the channel list.
            app.go(back == Screen::shop || back == Screen::recordings ? Screen::channels : back);
        }
        draw_status_line(app, "Replay");
        // Last, so that the row it names is not taken out of the list above
        // while it is drawn.
        if (watch && chosen) play_kept_recording(app, *chosen);
    }
    // Called even when begin_classic_page returned false. The common bar's command is carried out
    // only after the page is closed.
    ui::end_classic_page();
    page_command(app, command);
}

} // namespace tln
