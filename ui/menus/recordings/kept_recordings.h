// The recordings kept on this PC and the player's notes on them: the
// "replays" folder beside the settings file, each file the game server's
// recording byte for byte; "memos.cfg" there with one [memo] section per
// note; the list that joins the server's recordings of the player with the
// kept ones; the keeping of each finished match; and playing a row.
//
// The folder is read only when the listing is stale, since the recordings
// page asks for the list every frame. Process-wide state, main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tln {

class App;
struct Session;

struct KeptRecording {
    uint32_t match = 0;
    uint64_t start = 0; // seconds since 1970 (UTC); 0 unknown
    std::string server;
    std::string map;
    uint8_t mode = 0;
    uint32_t seconds = 0; // 0 unknown
    uint32_t soldiers = 0;
    uint32_t size = 0;   // bytes, capped at 4294967295
    uint8_t team = 2;    // 0 red, 1 blue, 2 none
    uint8_t outcome = 3; // 0 lost, 1 won, 2 draw, 3 unknown
    bool on_server = false;
    std::string path; // empty: not kept here

    bool operator==(const KeptRecording&) const = default;
};

// The listing cache, the memo table, the request this store has made and
// the last finished match it noticed.
struct KeptRecordings {
    bool stale = true;
    std::vector<KeptRecording> rows; // read from the folder, in folder order
    std::map<std::string, std::string> memos; // by memo_key; byte-wise order

    uint32_t request_match = 0;
    bool request_watch = false; // play the recording once it is here
    bool request_pending = false;

    uint32_t noticed_match = 0;
    double noticed_time = 0.0; // App frame time; 0 once asked for
};

KeptRecordings& kept_recordings();

// The folder of the settings file with "replays" appended; not created.
std::string replays_folder();
// Server name, "#", the match number in decimal, "@", the start time in
// decimal: one recording, since every server may be called alike and
// numbers its matches from 1.
std::string recording_key(const KeptRecording& row);
// Server name, "#", the match number in decimal: the key memos were kept
// under before the start time was part of it.
std::string memo_key(const KeptRecording& row);
// A row's name, one to a row of the list: the server's rows by their
// recording, since their file on this PC comes and goes; this PC's own by
// file, since another recording may carry the same server and number.
std::string recording_row_key(const KeptRecording& row);
// True when `key` names the row: by its own key, or by its file, which a
// row kept here alone keeps once joined to the server's row of it.
bool names_recording_row(const KeptRecording& row, const std::string& key);
void rescan_kept_recordings();
// The row's memo: the one kept under its recording, else one kept under
// the old key of its server and number; empty when none.
std::string recording_memo(const KeptRecording& row);
// Keeps the row's memo (empty deletes it) in the table, not yet in the
// file. A memo under the old key that `rows` show is first handed to the
// recording key of each listed row of that server and number, so that no
// other row loses it once the old key is gone.
void set_recording_memo(const std::vector<KeptRecording>& rows, const KeptRecording& row,
                        const std::string& text);

// The server's rows (taken fresh from the session) and the kept files,
// newest first. A file joins the server's row only when it is the same
// recording (server, number and start time), one file to a row; any other
// file is a row of its own.
std::vector<KeptRecording> list_kept_recordings(Session& session);
// The rows of the list; `kept`, when given, receives those with a path.
uint32_t count_kept_recordings(App& app, uint32_t* kept);
// Watches that row, from this PC or by asking the server; false when it
// is nowhere or a request is pending.
bool play_kept_recording(App& app, const KeptRecording& row);
// The same for the first row of that match; false also when there is none.
bool play_kept_recording(App& app, uint32_t match);
// Once a frame, from the application's session events.
void keep_recording(App& app);
// Writes memos.cfg from the memo table; false when it could not be written.
bool save_memos();

} // namespace tln
