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
// Server thread only; the files are written on the writer thread.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/ini.h"
#include "server/server.h"

namespace tlns {
namespace {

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

std::string Server::replay_path(uint32_t match) const
{
    if (options.recordings_dir.empty()) return {};
    return options.recordings_dir + "/" + std::to_string(match) + ".replay";
}

bool Server::write_recording_info(const RecordingInfo& info, std::shared_ptr<RecordingFile> file)
{
    recordings[info.match] = info;
    if (options.recordings_dir.empty()) return true;
    const std::string path = options.recordings_dir + "/" + std::to_string(info.match) + ".info";
    // What the writer found, for the index: the file's size, or that the
    // recording never had a file.
    auto outcome = std::make_shared<std::pair<bool, uint32_t>>(false, info.bytes);
    disk.post(
        [info, path, file, outcome] {
            if (file && file->failed) {
                outcome->first = true;
                return;
            }
            RecordingInfo written = info;
            if (file)
                written.bytes = uint32_t(std::min<uint64_t>(file->writer.bytes_written, UINT32_MAX));
            outcome->second = written.bytes;
            if (!eng::fs::write_text_atomic(path, recording_info_text(written)))
                eng::log_message(2, "Recordings: cannot write %s", path.c_str());
        },
        [this, match = info.match, outcome] {
            auto it = recordings.find(match);
            if (it == recordings.end()) return;
            if (outcome->first)
                recordings.erase(it);
            else
                it->second.bytes = outcome->second;
        });
    return true;
}

} // namespace tlns
