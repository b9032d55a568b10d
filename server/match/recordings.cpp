// The server's recordings: where a match's recording goes, the numbers that
// name matches, and the ".info" notes kept beside each recording.
//
// ".info" text (INI, no comment header), one section `recording`, keys in
// this order:
//   match, started, map, mode, seconds, bytes   always, decimal or text
//   accounts, names, teams                       always, joined with ","
//   finished = true, winner                      only when finished
//   winner_account                               only when finished and not 0
//   report_waiting = true                        only while the report waits
//
// A download reads the whole file on the writer thread, after every write
// handed over before it (the last blocks of a match just ended), and sends
// it in parts of 24,576 bytes: at most 4 a tick, and none while 8 messages
// wait for the peer's acknowledgement.
//
// Server thread only; the files are written, read and deleted on the writer
// thread, apart from the scan at start.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/ini.h"
#include "eng/text.h"
#include "game/rules/modes.h"
#include "server/server.h"

namespace tlns {
namespace {

// Commas go between values only: 7, 8, 9 gives "7,8,9", and an empty list gives an empty text.
template <typename T, typename Text>
std::string joined(const std::vector<T>& values, Text text)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        out += text(values[i]);
    }
    return out;
}

constexpr size_t replay_parts_per_tick = 4;
constexpr uint64_t replay_messages_waiting_max = 8;
constexpr uint32_t replay_file_max = tln::proto::replay_size_max; // 256 MiB
constexpr uint64_t seconds_a_day = 86400;
constexpr uintmax_t info_file_max = 1 << 20;

const char* const not_recorded = "This server does not record matches.";
const char* const not_yours =
    "You did not play in that match, or its recording is no longer kept.";
const char* const still_playing =
    "That match is still being played: its recording is yours once it is over.";
const char* const cannot_send = "That recording cannot be sent.";
const char* const too_many_sent =
    "This server is sending too many recordings at once: try again in a minute.";

// Shared by the check before a download and by a read that fails later, so the player sees the
// same words for both.
std::string not_kept(uint32_t match)
{
    return eng::format("No recording of match %u is kept.", unsigned(match));
}

std::string info_path(const std::string& folder, uint32_t match)
{
    return folder + "/" + std::to_string(match) + ".info";
}

// A decimal of the notes, clamped to `high`; `absent` when the text holds
// no digits. A negative number clamps to the bottom.
uint64_t decimal_or(std::string_view text, uint64_t absent, uint64_t high)
{
    const std::string_view t = eng::trim(text);
    const size_t first = !t.empty() && t[0] == '-' ? 1 : 0;
    // The first digit is tested here so that text without a number gives `absent`, not 0. With a
    // high of 255, "300" gives 255, "-4" gives 0 and "abc" gives `absent`.
    if (first >= t.size() || t[first] < '0' || t[first] > '9') return absent;
    return first ? 0 : std::min(read_unsigned(t), high);
}

// How the match went for the player of `account`, on `team`. Nothing
// counts in Training: its winner names no one who won.
uint8_t outcome_for(const RecordingInfo& info, uint8_t team, uint64_t account)
{
    // Outcomes are 0 for lost, 1 for won, 2 when the winner field is 2, and 3 when nothing counts.
    if (!info.finished || info.mode == tln::training_mode) return 3;
    // For teams 0 and 1 the winner field names a team: winner 1 gives team 1 a 1 and team 0 a 0,
    // while winner 2 gives both a 2.
    if (team <= 1) return info.winner == 2 ? 2 : info.winner == team ? 1 : 0;
    // Team 2 is judged by account, since the players there do not win as a side.
    if (team == 2) return info.winner_account == account ? 1 : 0;
    return 3;
}

} // namespace

std::string recording_info_text(const RecordingInfo& info)
{
    eng::ini::Document doc;
    eng::ini::Section& s = doc.section("recording");
    s.set("match", std::to_string(info.match));
    s.set("started", std::to_string(info.started));
    s.set("map", info.map);
    s.set("mode", std::to_string(info.mode));
    s.set("seconds", std::to_string(info.seconds));
    s.set("bytes", std::to_string(info.bytes));
    // The three lists run side by side: index i is the same player in each. send_recording_list
    // relies on this to find a player's team from the place of his account.
    s.set("accounts", joined(info.accounts, [](uint64_t a) { return std::to_string(a); }));
    s.set("names", joined(info.names, [](const std::string& n) { return n; }));
    s.set("teams", joined(info.teams, [](uint8_t t) { return std::to_string(t); }));
    if (info.finished) {
        s.set("finished", "true");
        s.set("winner", std::to_string(info.winner));
        if (info.winner_account) s.set("winner_account", std::to_string(info.winner_account));
    }
    if (info.report_waiting) s.set("report_waiting", "true");
    return eng::ini::write(doc);
}

// Fails only when the text does not parse, the section is missing or the match number is out of
// range; other keys fall back to defaults. The lists are appended to, so `info` must come in
// fresh.
bool read_recording_info(std::string_view text, RecordingInfo& info)
{
    eng::ini::Document doc;
    if (!eng::ini::parse(text, doc)) return false;
    const eng::ini::Section* s = doc.find("recording");
    if (!s) return false;
    const uint64_t match = read_unsigned(s->get("match"));
    // Checked in 64 bits before narrowing: 4294967297 would otherwise turn into match 1.
    if (match == 0 || match > UINT32_MAX) return false;
    info.match = uint32_t(match);
    info.started = read_unsigned(s->get("started"));
    info.map = s->get_string("map");
    info.mode = uint8_t(decimal_or(s->get("mode"), 0, UINT8_MAX));
    info.seconds = uint32_t(decimal_or(s->get("seconds"), 0, UINT32_MAX));
    info.bytes = uint32_t(decimal_or(s->get("bytes"), 0, UINT32_MAX));
    for (std::string_view part : eng::split(s->get("accounts"), ',', true))
        if (const std::string_view t = eng::trim(part); !t.empty())
            info.accounts.push_back(read_unsigned(t));
    const std::string_view names = s->get("names");
    // Tested first so that an empty text adds no name. Past that, each part is kept even if blank,
    // because dropping one would shift the later names against their accounts.
    if (!eng::trim(names).empty())
        for (std::string_view part : eng::split(names, ',', false))
            info.names.emplace_back(eng::trim(part));
    const std::string_view teams = s->get("teams");
    // A team above 3 is read as 3, and one without digits as 0, so a bad entry still holds its
    // place in the list.
    if (!eng::trim(teams).empty())
        for (std::string_view part : eng::split(teams, ',', false))
            info.teams.push_back(uint8_t(decimal_or(part, 0, 3)));
    info.finished = s->get_bool("finished", false);
    // Notes of an unfinished match carry no winner, and 2 stands in for it.
    info.winner = uint8_t(decimal_or(s->get("winner"), 2, 3));
    info.winner_account = read_unsigned(s->get("winner_account"));
    info.report_waiting = s->get_bool("report_waiting", false);
    return true;
}

// Empty when no folder is set, so callers test the folder before they use the path.
std::string Server::replay_path(uint32_t match) const
{
    if (options.recordings_dir.empty()) return {};
    return options.recordings_dir + "/" + std::to_string(match) + ".replay";
}

bool Server::write_recording_info(const RecordingInfo& info, std::shared_ptr<RecordingFile> file)
{
    // The index is updated at once, before the disk is touched. Without a folder the entry lives
    // in memory alone and is gone after a restart.
    recordings[info.match] = info;
    if (options.recordings_dir.empty()) return true;
    const std::string path = info_path(options.recordings_dir, info.match);
    // What the writer found, for the index: the file's size, or that the
    // recording never had a file.
    auto outcome = std::make_shared<std::pair<bool, uint32_t>>(false, info.bytes);
    disk.post(
        [info, path, file, outcome] {
            // The recording could not be created, so no notes are written and the entry is taken
            // out of the index below.
            if (file && file->failed) {
                outcome->first = true;
                return;
            }
            RecordingInfo written = info;
            // The writer belongs to this thread, and the blocks posted earlier have been written
            // by now, so this is the size reached so far. Without a file the size given in `info`
            // stands.
            if (file)
                written.bytes = uint32_t(std::min<uint64_t>(file->writer.bytes_written, UINT32_MAX));
            outcome->second = written.bytes;
            if (!eng::fs::write_text_atomic(path, recording_info_text(written)))
                eng::log_message(2, "Recordings: cannot write %s", path.c_str());
        },
        [this, match = info.match, outcome] {
            // Looked up again by number: the entry may have been pruned while the job waited. Only
            // the size is changed, so newer notes put in the index meanwhile keep their other
            // fields.
            auto it = recordings.find(match);
            if (it == recordings.end()) return;
            if (outcome->first)
                recordings.erase(it);
            else
                it->second.bytes = outcome->second;
        });
    return true;
}

void Server::scan_recordings()
{
    recordings.clear();
    const std::string& folder = options.recordings_dir;
    if (folder.empty()) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The error_code forms do not throw: a folder that cannot be read, or fails partway, just ends
    // the loop with what was found.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.extension() != ".info") continue;
        // Notes of 255 soldiers take a few kilobytes: a larger file is no
        // notes of ours, and is not read into memory.
        std::error_code size_ec;
        if (it->file_size(size_ec) > info_file_max || size_ec) continue;
        const std::optional<std::string> text = eng::fs::read_text(path.string());
        RecordingInfo info;
        if (!text || !read_recording_info(*text, info)) continue;
        std::error_code missing;
        // Notes whose recording is gone are not listed, as there would be nothing to send.
        if (!fs::exists(replay_path(info.match), missing)) continue;
        // The next match number must lie above every one kept, or a new match would write over an
        // old recording. Notes 7, 41 and 12 raise it to at least 42 in whatever order the folder
        // gives them.
        match_counter = std::max(match_counter, info.match + 1);
        recordings[info.match] = std::move(info);
    }
    eng::log_message(1, "Recordings: %zu kept in %s", recordings.size(), folder.c_str());
}

void Server::prune_recordings()
{
    const std::string& folder = options.recordings_dir;
    const int64_t wall = now();
    const int64_t kept_for = int64_t(options.keep_days) * int64_t(seconds_a_day);
    // A clock not yet past the keeping time would make the subtraction below zero or negative, and
    // a negative one turns huge as unsigned, which would doom everything.
    if (folder.empty() || wall <= kept_for) return;
    const uint64_t oldest = uint64_t(wall - kept_for);
    std::vector<std::string> doomed;
    for (auto it = recordings.begin(); it != recordings.end();) {
        const RecordingInfo& info = it->second;
        // The sum stops at the top instead of wrapping. Damaged notes with an enormous start would
        // otherwise seem to have ended long ago and be deleted.
        const uint64_t ended = info.started > UINT64_MAX - info.seconds
                                   ? UINT64_MAX
                                   : info.started + info.seconds;
        // With 30 days kept, a match that ended 2,592,000 seconds ago or less stays. One still
        // playing or with a report waiting stays however old it is.
        if (info.playing || info.report_waiting || ended >= oldest) {
            ++it;
            continue;
        }
        // Both paths are built before the erase, because `info` refers into the entry that goes
        // away.
        doomed.push_back(replay_path(info.match));
        doomed.push_back(info_path(folder, info.match));
        it = recordings.erase(it);
    }
    if (doomed.empty()) return;
    // Goes through the same queue as the writes, so notes posted earlier are on disk before they
    // are removed and do not come back afterwards.
    disk.post([doomed = std::move(doomed)] {
        for (const std::string& path : doomed) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    });
}

void Server::send_recording_list(Peer& peer)
{
    std::vector<tln::proto::ReplayEntry> entries;
    const uint64_t account = peer.account ? peer.account->id : 0;
    // Runs from the highest match number down, so when the list is full the oldest matches are the
    // ones left out. Without an account the loop does not start and an empty list is sent.
    for (auto it = recordings.rbegin();
         account && it != recordings.rend() && entries.size() < tln::proto::replay_list_max; ++it) {
        const RecordingInfo& info = it->second;
        if (info.playing) continue;
        const auto at = std::find(info.accounts.begin(), info.accounts.end(), account);
        if (at == info.accounts.end()) continue;
        const size_t index = size_t(at - info.accounts.begin());
        tln::proto::ReplayEntry& e = entries.emplace_back();
        e.match = info.match;
        e.started = info.started;
        e.map = info.map;
        e.mode = info.mode;
        // The entry has 16 bits for the length: 70,000 seconds is sent as 65,535.
        e.seconds = uint16_t(std::min<uint32_t>(info.seconds, UINT16_MAX));
        e.players = uint8_t(std::min<size_t>(info.accounts.size(), UINT8_MAX));
        e.bytes = info.bytes;
        // Notes with fewer teams than accounts give team 2, and the outcome then goes by the
        // winner's account.
        e.team = index < info.teams.size() ? info.teams[index] : 2;
        e.outcome = outcome_for(info, e.team, account);
    }
    send_message_replay_list(peer, entries);
}

void Server::request_recording(Peer& peer, uint32_t match)
{
    std::string error;
    auto it = recordings.find(match);
    const uint64_t account = peer.account ? peer.account->id : 0;
    // An unknown match, a peer without an account and a match he did not play in all get the same
    // answer.
    if (it == recordings.end() || !account ||
        std::find(it->second.accounts.begin(), it->second.accounts.end(), account) ==
            it->second.accounts.end())
        error = not_yours;
    else if (it->second.playing)
        error = still_playing;
    else
        send_recording(peer, match, &error);
    // No error means the download is set up; the parts follow from pump_replay_downloads, so
    // nothing is sent here.
    if (error.empty()) return;
    tln::proto::ReplayChunk refusal;
    refusal.match = match;
    refusal.error = std::move(error);
    send_message_replay_chunk(peer.link_id, refusal);
}

// True means the download was accepted, not that the file was sent or even read. Unlike
// request_recording it does not ask who played in the match, so that is left to the caller.
// `error` may be null.
bool Server::send_recording(Peer& peer, uint32_t match, std::string* error)
{
    const auto refuse = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    if (options.recordings_dir.empty()) return refuse(not_recorded);
    const std::string path = match ? replay_path(match) : std::string();
    std::error_code ec;
    if (!match || !std::filesystem::is_regular_file(path, ec)) return refuse(not_kept(match));
    const uint64_t size = std::filesystem::file_size(path, ec);
    if (ec) return refuse(not_kept(match));
    if (size == 0 || size > replay_file_max) return refuse(cannot_send);

    // Another download of the same recording lends its bytes; only a fresh
    // read counts against the soldier and the memory the downloads share.
    std::shared_ptr<const std::vector<uint8_t>> loaded;
    // Memory taken by the other peers' downloads, with each shared buffer counted once. Two peers
    // sharing 40 MB and a third waiting for 10 MB make 50 MB, not 90.
    uint64_t held = 0;
    std::vector<const std::vector<uint8_t>*> counted;
    for (const auto& [id, other] : peers) {
        const Peer::ReplaySend* send = other.replay_send.get();
        // The peer's own earlier download is left out, as the new one replaces it.
        if (!send || &other == &peer) continue;
        // The size must match as well, so bytes read before the file changed length are not lent
        // out.
        if (send->match == match && send->bytes && send->bytes->size() == size)
            loaded = send->bytes;
        if (!send->bytes) {
            // Not read yet, so the size found at the request stands in for the memory it will
            // take.
            held += send->size;
        } else if (std::find(counted.begin(), counted.end(), send->bytes.get()) == counted.end()) {
            counted.push_back(send->bytes.get());
            held += send->bytes->size();
        }
    }
    if (!loaded) {
        if (!peer.replay_budget.allows(replay_request_budget, clock))
            return refuse(eng::format(
                "You asked for too many recordings: try again in %.0f second(s).",
                std::ceil(peer.replay_budget.wait(replay_request_budget, clock))));
        // Tested between the allowance check and the spending, so a refusal for lack of memory
        // costs the player nothing.
        if (held + size > replay_bytes_max) return refuse(too_many_sent);
        peer.replay_budget.spend(replay_request_budget, clock);
    }

    auto send = std::make_shared<Peer::ReplaySend>();
    send->match = match;
    send->size = uint32_t(size);
    // Replaces any download under way. The read below compares this pointer to tell whether it is
    // still the one wanted.
    peer.replay_send = send;
    if (loaded) {
        send->bytes = std::move(loaded);
        return true;
    }
    auto read = std::make_shared<std::vector<uint8_t>>();
    disk.post(
        [path, read] {
            eng::fs::FileHandle file;
            // The file is checked again, since it may have been deleted or have grown between the
            // request and this job.
            if (!file.open(path) || file.size == 0 || file.size > replay_file_max) return;
            read->resize(size_t(file.size));
            // A short read is thrown away whole; the empty buffer tells the function below that it
            // failed.
            if (file.read_at(0, read->data(), file.size) != file.size) read->clear();
        },
        [this, link = peer.link_id, send, read] {
            // The peer is found again by link id; a reference kept from the request could outlive
            // him.
            Peer* owner = find_peer(link);
            if (!owner || owner->replay_send != send) return; // gone, or asked again
            if (read->empty()) {
                owner->replay_send.reset();
                tln::proto::ReplayChunk refusal;
                refusal.match = send->match;
                refusal.error = not_kept(send->match);
                send_message_replay_chunk(link, refusal);
                return;
            }
            // The size is taken before the pointer is moved away. From here on
            // pump_replay_downloads sees bytes and starts sending.
            send->size = uint32_t(read->size());
            send->bytes = std::move(read);
        });
    return true;
}

void Server::pump_replay_downloads()
{
    for (auto& [id, peer] : peers) {
        Peer::ReplaySend* send = peer.replay_send.get();
        if (!send || !send->bytes) continue;
        const std::vector<uint8_t>& file = *send->bytes;
        // The queue is asked before each part, so a slow peer stops the loop early and goes on at
        // a later call from the same offset.
        for (size_t n = 0; n < replay_parts_per_tick && send->sent < file.size() &&
                           host.pending_reliable_messages(id) < replay_messages_waiting_max;
             ++n) {
            host.send(id, tln::proto::encode_replay_part(send->match, file, uint32_t(send->sent)),
                      true);
            // A file of 60,000 bytes moves on to 24,576, then 49,152, then 60,000: the last step
            // is the 10,848 left over.
            send->sent += std::min<uint64_t>(tln::proto::replay_part_max, file.size() - send->sent);
        }
        // Done once the last part is handed to the host, not when it is acknowledged. This gives
        // up the peer's share of the bytes, so `file` must not be used after it.
        if (send->sent >= file.size()) peer.replay_send.reset();
    }
}

void Server::send_message_replay_list(const Peer& peer,
                                      std::span<const tln::proto::ReplayEntry> entries)
{
    host.send(peer.link_id, tln::proto::encode_replay_list(entries), true);
}

// Takes a link id and not a Peer, which suits the read's completion: it keeps only the id.
void Server::send_message_replay_chunk(uint32_t link_id, const tln::proto::ReplayChunk& chunk)
{
    host.send(link_id, tln::proto::encode_replay_chunk(chunk), true);
}

} // namespace tlns
