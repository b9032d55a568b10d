// [SECTION] Files and memos
// [SECTION] The list
// [SECTION] Keeping a finished match
// [SECTION] Playing a row
#include "ui/menus/recordings/kept_recordings.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <system_error>

#include "client/app.h"
#include "eng/files.h"
#include "eng/ini.h"
#include "eng/log.h"
#include "eng/text.h"
#include "game/proto/match_world.h"
#include "game/rules/recording.h"
#include "ui/kit/toasts.h"

namespace tln {

namespace {

// Stores recordings of finished matches as files and joins them with the server's list for display
// and playback. One process-wide store holds the cached folder rows, the memos and the single
// request under way. Keeping a new file just marks the cache stale; the next listing reads the
// folder and the memos again. keep_recording has to run every frame: it carries a request from the
// noticed match through the download to the file, and playing a row that is only on the server
// starts such a request and leaves the rest to it.
constexpr const char* suffix = ".replay";
constexpr const char* memo_comment = "# Tessaline: your notes on your recordings.\n";
// Far above any notes a player types; a larger file is not this program's
// and reads as no memos rather than filling memory.
constexpr size_t memo_file_max = size_t(16) << 20;
// The names a download may take beside one already there: far more than
// one match is ever kept under, and a bounded number of files looked at.
constexpr int kept_name_tries = 100;

std::string memo_path() { return replays_folder() + "/memos.cfg"; }

bool has_suffix(const std::string& name)
{
    const size_t n = std::char_traits<char>::length(suffix);
    // The size test comes first because the subtraction is unsigned and would wrap for a name
    // shorter than the suffix.
    return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
}

// The row of a kept file from its header alone; false when the file is no
// recording this program can list.
bool read_kept_file(const std::string& path, uint64_t size, KeptRecording& row)
{
    RecordingHeader header;
    if (!RecordingReader::open(path, header)) return false;
    proto::MatchSetup setup;
    if (!proto::read_match_setup(header.setup, setup)) return false;
    // Reset only after both reads succeeded, so a refused file leaves the caller's row as it was.
    // Length, team and outcome are not filled in here and keep their "unknown" or "none" defaults.
    row = KeptRecording{};
    row.match = header.match_id;
    // A negative time becomes 0, which means unknown, instead of a huge unsigned number that would
    // sort as the newest.
    row.start = header.started > 0 ? uint64_t(header.started) : 0;
    row.server = header.server_name;
    row.map = setup.room.map;
    row.mode = setup.room.mode;
    row.soldiers = uint32_t(setup.players.size());
    row.size = uint32_t(std::min<uint64_t>(size, 0xFFFFFFFFu));
    row.path = path;
    return true;
}

void scan_folder(KeptRecordings& kept)
{
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, uint64_t>> files;
    std::error_code ec;
    fs::directory_iterator it(replays_folder(), ec);
    // The error_code overloads do not throw for file system errors: a missing folder gives an
    // empty listing, and an error midway ends the scan with the files found so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!has_suffix(name)) continue;
        // Only regular files: opening a pipe of that name would wait for a
        // writer that never comes.
        std::error_code kind;
        if (!it->is_regular_file(kind) || kind) continue;
        std::error_code sized;
        const uint64_t size = it->file_size(sized);
        if (sized) continue;
        files.emplace_back(it->path().string(), size);
    }
    // Directory order is unspecified. Sorting by path keeps the rows steady between scans and
    // settles which of two files of one recording joins the server's row: "5000_12.replay" comes
    // before "5000_12_2.replay".
    std::sort(files.begin(), files.end());
    for (const auto& [path, size] : files) {
        KeptRecording row;
        if (read_kept_file(path, size, row)) kept.rows.push_back(std::move(row));
    }
}

void load_memos(KeptRecordings& kept)
{
    // A file that is missing, too large or does not parse leaves the memo table empty. When a key
    // appears twice, the later section wins.
    std::optional<std::string> text = eng::fs::read_text_bounded(memo_path(), memo_file_max);
    if (!text) return;
    eng::ini::Document doc;
    if (!eng::ini::parse(*text, doc)) return;
    for (const eng::ini::Section* s : doc.sections_named("memo"))
        kept.memos[s->get_string("match")] = s->get_string("text");
}

void drop_download(Session& s)
{
    s.replay_active = false;
    s.replay_done = false;
    s.replay_error.clear();
    s.replay_bytes.clear();
    // clear() alone keeps the capacity; this asks for the memory of a whole recording to be given
    // back.
    s.replay_bytes.shrink_to_fit();
    s.replay_total = 0;
    s.replay_received = 0;
}

bool on_match_screen(Screen screen)
{
    return screen == Screen::loading || screen == Screen::match || screen == Screen::result;
}

// True when `path` holds exactly `bytes`.
bool holds_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    // The size is compared before anything is read, so a file of another length costs no read. The
    // read is bounded by the same size, in case the file grows in between.
    if (!std::filesystem::is_regular_file(path, ec) ||
        std::filesystem::file_size(path, ec) != bytes.size() || ec)
        return false;
    const std::optional<std::vector<uint8_t>> held = eng::fs::read_file_bounded(path, bytes.size());
    return held && *held == bytes;
}

// A name for the bytes that replaces no other kept file: the two numbers
// come from whichever server sent the recording, so another server can
// name a file already here. A taken name gets "_2", "_3"... before the
// suffix. Empty when these bytes are kept already, or no name is free.
std::string free_kept_name(const std::string& folder, const std::string& stem,
                           const std::vector<uint8_t>& bytes, bool& already_kept)
{
    already_kept = false;
    for (int n = 1; n <= kept_name_tries; ++n) {
        const std::string name =
            n == 1 ? stem + suffix : eng::format("%s_%d%s", stem.c_str(), n, suffix);
        std::error_code ec;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // a taken name.
        const std::filesystem::file_status status =
            std::filesystem::symlink_status(folder + "/" + name, ec);
        // A missing file may also set ec, and that is the free name being looked for. Any other
        // error leaves the name's state unknown, so the next one is tried.
        if (ec && status.type() != std::filesystem::file_type::not_found) continue;
        if (!std::filesystem::exists(status)) return name;
        // The name is returned here with already_kept set; the empty string below means that all
        // the tries ran out.
        if (holds_bytes(folder + "/" + name, bytes)) {
            already_kept = true;
            return name;
        }
    }
    return {};
}

// Writes the downloaded bytes as they came; the file's name comes from
// the recording's own header.
bool keep_bytes(const std::vector<uint8_t>& bytes)
{
    RecordingHeader header;
    std::vector<RecordingEntry> entries;
    bool complete = false;
    std::string error;
    // Any error text refuses the bytes, even when load returned true. The complete flag is not
    // consulted.
    if (!RecordingReader::load(bytes.data(), bytes.size(), header, entries, complete, &error) ||
        !error.empty())
        return false;
    const std::string folder = replays_folder();
    std::error_code ec;
    // Its error is not checked here: without the folder the write below fails and returns false.
    std::filesystem::create_directories(folder, ec);
    const uint64_t start = header.started > 0 ? uint64_t(header.started) : 0;
    // A start of 5000 and match 12 give "5000_12.replay"; an unknown start gives "0_12.replay".
    const std::string stem = eng::format("%llu_%u", (unsigned long long)start, header.match_id);
    bool already_kept = false;
    const std::string name = free_kept_name(folder, stem, bytes, already_kept);
    if (name.empty()) return false;
    // The folder has not changed, so no rescan is asked for.
    if (already_kept) return true;
    if (!eng::fs::write_file_atomic(folder + "/" + name, bytes.data(), bytes.size())) return false;
    eng::log_message(1, "Recordings: match %u kept as %s (%zu bytes)", header.match_id,
                     name.c_str(), bytes.size());
    rescan_kept_recordings();
    return true;
}

void play_download(App& app)
{
    // The bytes are moved out first because drop_download clears the session's buffer; the other
    // way round there would be nothing to play.
    std::vector<uint8_t> bytes = std::move(app.session.replay_bytes);
    drop_download(app.session);
    app.play_recording(bytes);
}

} // namespace

// [SECTION] Files and memos

KeptRecordings& kept_recordings()
{
    static KeptRecordings kept;
    return kept;
}

std::string replays_folder()
{
    std::string folder = std::filesystem::path(Settings::path()).parent_path().string();
    // A settings path without a folder has an empty parent. The "." makes this "./replays" rather
    // than "/replays" at the root.
    if (folder.empty()) folder = ".";
    return folder + "/replays";
}

std::string memo_key(const KeptRecording& row)
{
    return row.server + "#" + std::to_string(row.match);
}

std::string recording_key(const KeptRecording& row)
{
    // Server "Alpha", match 12, start 5000 gives "Alpha#12@5000", where memo_key gives "Alpha#12".
    return memo_key(row) + "@" + std::to_string(row.start);
}

std::string recording_row_key(const KeptRecording& row)
{
    // The prefixes keep the two kinds of key apart, so a path cannot equal a server row's key.
    return row.on_server ? "server " + recording_key(row) : "file " + row.path;
}

bool names_recording_row(const KeptRecording& row, const std::string& key)
{
    if (key.empty()) return false;
    return key == recording_row_key(row) || (!row.path.empty() && key == "file " + row.path);
}

// Touches no file: the next list_kept_recordings does the reading. It also refills the memo table
// from memos.cfg, so memo edits must be saved before then to last.
void rescan_kept_recordings() { kept_recordings().stale = true; }

std::string recording_memo(const KeptRecording& row)
{
    const std::map<std::string, std::string>& memos = kept_recordings().memos;
    // An entry with empty text, as a deletion leaves, also counts as found and ends the search.
    if (const auto own = memos.find(recording_key(row)); own != memos.end()) return own->second;
    const auto old = memos.find(memo_key(row));
    return old != memos.end() ? old->second : std::string();
}

void set_recording_memo(const std::vector<KeptRecording>& rows, const KeptRecording& row,
                        const std::string& text)
{
    std::map<std::string, std::string>& memos = kept_recordings().memos;
    const std::string old_key = memo_key(row);
    if (const auto old = memos.find(old_key); old != memos.end()) {
        // Copied because erase destroys the entry that holds the text.
        const std::string old_text = old->second;
        memos.erase(old);
        // emplace leaves a memo already under a recording key alone. With "Alpha#12" holding "hi"
        // and listed starts 5000 and 9000, setting "bye" on the first leaves "bye" at @5000 and
        // "hi" at @9000. rows should be the full list, since a recording missing from it gets no
        // copy.
        for (const KeptRecording& r : rows)
            if (memo_key(r) == old_key) memos.emplace(recording_key(r), old_text);
    }
    memos[recording_key(row)] = text;
}

bool save_memos()
{
    eng::ini::Document doc;
    for (const auto& [key, text] : kept_recordings().memos) {
        // A deletion reaches the file here: the empty entry is simply not written.
        if (text.empty()) continue;
        eng::ini::Section& s = doc.sections.emplace_back();
        s.name = "memo";
        s.set("match", key);
        s.set("text", text);
    }
    // A memo can be written before any recording was kept, when the folder may not exist yet.
    std::error_code ec;
    std::filesystem::create_directories(replays_folder(), ec);
    return eng::fs::write_text_atomic(memo_path(), memo_comment + eng::ini::write(doc));
}

// [SECTION] The list

std::vector<KeptRecording> list_kept_recordings(Session& session)
{
    KeptRecordings& kept = kept_recordings();
    if (kept.stale) {
        // Both are emptied first because scan_folder appends rows and load_memos merges into the
        // map.
        kept.rows.clear();
        kept.memos.clear();
        kept.stale = false;
        scan_folder(kept);
        load_memos(kept);
    }

    std::vector<KeptRecording> out;
    std::map<std::string, size_t> by_key;
    if (session.replay_list) {
        out.reserve(session.replay_list->size() + kept.rows.size());
        for (const proto::ReplayEntry& e : *session.replay_list) {
            KeptRecording row;
            row.match = e.match;
            row.start = e.started;
            // The session's server name stands in each row, and it must equal the name in a file's
            // header for the two to join.
            row.server = session.server_name;
            row.map = e.map;
            row.mode = e.mode;
            row.seconds = e.seconds;
            row.soldiers = e.players;
            row.size = e.bytes;
            row.team = e.team;
            row.outcome = e.outcome;
            row.on_server = true;
            // Holds an index into out, which stays valid as out grows. For a repeated key the
            // first row stays the one that files join.
            by_key.emplace(recording_key(row), out.size());
            out.push_back(std::move(row));
        }
    }
    for (const KeptRecording& file : kept.rows) {
        const auto found = by_key.find(recording_key(file));
        // Once a row has a path, a second file with the same key becomes a row of its own, so both
        // copies stay listed.
        if (found != by_key.end() && out[found->second].path.empty())
            out[found->second].path = file.path;
        else
            out.push_back(file);
    }
    // Rows with equal starts keep their order, the server's before this PC's. An unknown start of
    // 0 sorts last.
    std::stable_sort(out.begin(), out.end(),
                     [](const KeptRecording& a, const KeptRecording& b) { return a.start > b.start; });
    return out;
}

uint32_t count_kept_recordings(App& app, uint32_t* kept)
{
    // Builds the full list, so it can also trigger the rescan. A joined row counts once in each
    // number.
    const std::vector<KeptRecording> rows = list_kept_recordings(app.session);
    if (kept)
        *kept = uint32_t(std::count_if(rows.begin(), rows.end(),
                                       [](const KeptRecording& r) { return !r.path.empty(); }));
    return uint32_t(rows.size());
}

// [SECTION] Keeping a finished match

void keep_recording(App& app)
{
    KeptRecordings& kept = kept_recordings();
    Session& s = app.session;

    if (app.ui && app.ui->keep_recordings && s.match_over && s.match_over->recording > 0) {
        const uint32_t match = uint32_t(s.match_over->recording);
        // match_over can stay set for many frames; comparing numbers starts the wait once.
        // noticed_match is kept after the request, so the same match is not asked for again.
        if (match != kept.noticed_match) {
            kept.noticed_match = match;
            kept.noticed_time = app.frame_time;
        }
    }

    // Asks once more than two seconds of frame time have passed: noticed at 100.0, it still waits
    // at 102.0. A noticed_time of 0 means nothing is waiting.
    if (kept.noticed_match != 0 && kept.noticed_time > 0 &&
        app.frame_time - kept.noticed_time > 2.0 && !kept.request_pending) {
        // Another page's download runs to its end before this one replaces it.
        if (s.replay_active && !s.replay_done && s.replay_error.empty()) return;
        kept.request_match = kept.noticed_match;
        kept.request_watch = false;
        kept.request_pending = true;
        s.request_recording(kept.noticed_match);
        kept.noticed_time = 0;
    }

    if (!kept.request_pending) return;
    const uint32_t match = kept.request_match;
    if (!s.replay_active || s.replay_match != match) {
        // Another request replaced this one in the session, whose chunks
        // for it are no longer taken: it will never arrive.
        kept.request_pending = false;
        // A replaced watch request ends without a toast.
        if (!kept.request_watch)
            ui::toast(ui::ToastError, "The recording of match %u could not be kept on this PC.",
                      match);
        return;
    }
    if (!s.replay_error.empty()) {
        ui::toast(ui::ToastWarning, "%s", s.replay_error.c_str());
        kept.request_pending = false;
        drop_download(s);
        return;
    }
    // Still arriving; the request stays pending and is looked at again next frame.
    if (!s.replay_done) return;

    const bool watch = kept.request_watch;
    kept.request_pending = false;
    // Playback starts only if the player is still on the recordings page when the download ends.
    // Elsewhere the file is kept, but nothing starts.
    const bool watching_here = watch && app.screen == Screen::recordings;
    // Must come before play_download, which moves the bytes out of the session. A failed save does
    // not stop the watching.
    if (keep_bytes(s.replay_bytes)) {
        if (!watch) ui::toast(ui::ToastSuccess, "The recording of match %u is kept under Replay.", match);
    } else {
        ui::toast(ui::ToastError, "The recording of match %u could not be kept on this PC.", match);
    }
    if (watching_here)
        play_download(app);
    else
        drop_download(s);
}

// [SECTION] Playing a row

bool play_kept_recording(App& app, const KeptRecording& row)
{
    KeptRecordings& kept = kept_recordings();
    // The file comes first, so a row that is both here and on the server plays without a download.
    if (!row.path.empty()) {
        // A kept file came from a download no larger than the reader holds.
        std::optional<std::vector<uint8_t>> bytes =
            eng::fs::read_file_bounded(row.path, recording_load_max);
        if (!bytes) {
            ui::toast(ui::ToastError, "That recording could not be read from this PC.");
            // The file may have gone since the last scan; the next listing then drops it. The
            // result is true because the player has already been told.
            rescan_kept_recordings();
            return true;
        }
        if (app.world || on_match_screen(app.screen)) {
            ui::toast(ui::ToastWarning, "Leave the match first.");
            return true;
        }
        app.play_recording(*bytes);
        return true;
    }

    // The store holds one request at a time, so a second is refused until keep_recording has
    // finished the first.
    if (!row.on_server || kept.request_pending) return false;
    kept.request_match = row.match;
    // Marks the request for watching: keep_recording saves the download and then plays it.
    kept.request_watch = true;
    kept.request_pending = true;
    app.session.request_recording(row.match);
    return true;
}

bool play_kept_recording(App& app, uint32_t match)
{
    const std::vector<KeptRecording> rows = list_kept_recordings(app.session);
    // Several servers can use the same number; the list is newest first, so the most recent such
    // match is taken.
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const KeptRecording& r) { return r.match == match; });
    return row != rows.end() && play_kept_recording(app, *row);
}

} // namespace tln
