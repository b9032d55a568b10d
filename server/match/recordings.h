// What the server knows of one recording it keeps: the notes written beside
// the ".replay" file as its ".info" file, and the index entry built from them.
//
// Plain data; the server thread owns the index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tlns {

struct RecordingInfo {
    uint32_t match = 0;
    uint64_t started = 0; // unix seconds
    std::string map;
    uint8_t mode = 0;
    uint32_t seconds = 0;
    uint32_t bytes = 0;
    bool playing = false; // in memory only, never written
    std::vector<uint64_t> accounts;
    std::vector<std::string> names;
    std::vector<uint8_t> teams;
    bool finished = false;
    uint8_t winner = 2;
    uint64_t winner_account = 0;
    bool report_waiting = false;

    bool operator==(const RecordingInfo&) const = default;
};

// The ".info" text of a recording: one section, keys in their fixed order.
std::string recording_info_text(const RecordingInfo& info);
// The notes of an ".info" text; false when it does not parse, has no section
// `recording` or names no match. Fields that do not read take their
// defaults; teams and the winner are clamped to 0..3.
bool read_recording_info(std::string_view text, RecordingInfo& info);

} // namespace tlns
