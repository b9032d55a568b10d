// The match recording reader over outside bytes: a file received from a
// server or left in the replays folder. The input is a whole file handed to
// the loader and to the header reader; what loads must keep the file's
// promises (times from 0 that never decrease, nothing more than its blocks
// can expand to).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/rules/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tln::RecordingHeader header;
    std::vector<tln::RecordingEntry> entries;
    bool complete = false;
    std::string error;
    const bool ok = tln::RecordingReader::load(data, size, header, entries, complete, &error);

    eng::net::Reader in;
    in.data = data;
    in.size = size;
    tln::RecordingHeader alone;
    const bool header_ok = tln::RecordingReader::read_header(in, alone);
    // Only a header that reads may still be refused, and then only as too
    // large for the file.
    if (ok && !header_ok) std::abort();
    if (!ok) {
        const char* why = header_ok ? "The recording is too large." : "Not a match recording.";
        if (!entries.empty() || complete || error != why) std::abort();
        return 0;
    }
    if (!(alone == header)) std::abort();
    if (in.pos > size) std::abort();
    if (header.server_name.size() > tln::recording_server_name_max) std::abort();
    if (header.packs.size() > tln::recording_packs_max) std::abort();

    int32_t last = 0;
    uint64_t bytes = 0;
    for (const tln::RecordingEntry& e : entries) {
        if (e.time < last) std::abort();
        last = e.time;
        bytes += 8 + e.message.size();
    }
    // Deflate expands a byte into at most 1032, and the load into no more
    // than its budget.
    if (bytes > uint64_t(size) * 1032 + 258) std::abort();
    if (bytes > tln::recording_load_budget(size)) std::abort();

    // The frames hold the same entries in one buffer, within the budget.
    tln::RecordingHeader again;
    tln::RecordingFrames frames;
    bool frames_complete = false;
    if (!tln::RecordingReader::load(data, size, again, frames, frames_complete)) std::abort();
    if (frames.size() != entries.size() || frames.messages.size() != entries.size() ||
        frames_complete != complete || frames.memory() > tln::recording_load_budget(size))
        std::abort();
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::span<const uint8_t> message = frames.messages[i];
        if (frames.times[i] != entries[i].time ||
            !std::equal(message.begin(), message.end(), entries[i].message.begin(),
                        entries[i].message.end()))
            std::abort();
    }
    if (complete && !error.empty()) std::abort();
    return 0;
}
