// Match recording files ("TLNR"): every message a match sent to its players,
// each with the time it was sent, kept so that a client can hand the same
// messages, at the same times, to its match world later.
//
// The writer belongs to one match and runs on one thread at a time; it
// gathers entries in memory and writes them as zlib-compressed blocks, so a
// server that stops abruptly loses at most the entries since the last block
// and leaves a file that reads as a recording cut short. The reader keeps no
// state and may run on any thread; it never allocates more than the bytes it
// is given can expand to. Neither reads a clock: the caller passes times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "eng/message.h"

namespace tln {

inline constexpr uint32_t recording_format = 2;
inline constexpr size_t recording_server_name_max = 128;
inline constexpr size_t recording_packs_digest_max = 64;
inline constexpr size_t recording_packs_max = 64;
inline constexpr size_t recording_pack_name_max = 96;
// A header must lie within this many bytes for a recording to be listed.
inline constexpr size_t recording_list_bytes = 65536;
inline constexpr uint32_t recording_block_raw_max = 67108864;
// The writer writes a block once this many bytes of entries have gathered.
inline constexpr size_t recording_block_target = 0x40000;
// The memory a loaded recording may take, counted as each entry's record and
// message bytes. Compressed blocks of tiny entries expand a thousandfold, so
// a downloaded file must not decide this; hours of a full match fit.
inline constexpr size_t recording_load_max = size_t(512) << 20;

struct RecordingHeader {
    uint32_t version = 0; // the game protocol version of the recording program
    uint32_t match_id = 0;
    int64_t started = 0; // Unix seconds at which the match started loading
    std::string server_name;
    std::vector<uint8_t> setup;     // a whole MatchLoad message, its `you` 0
    std::string packs_digest;       // empty: play without any pack check
    std::vector<std::string> packs; // "id:" and the pack file's SHA-256 in hex

    bool operator==(const RecordingHeader&) const = default;
};

struct RecordingEntry {
    int32_t time = 0; // milliseconds from the opening of the recording
    std::vector<uint8_t> message;

    bool operator==(const RecordingEntry&) const = default;
};

// Milliseconds for an entry sent `seconds` after the writer was opened:
// truncated toward zero, never negative, at most the largest int32.
int32_t recording_time_ms(double seconds);

// Appends one entry to a block's raw bytes. A time below `last_time` is
// written as `last_time`, so the times never decrease; `last_time` follows.
void append_recording_entry(std::vector<uint8_t>& block, int32_t& last_time, int32_t time,
                            const uint8_t* bytes, size_t length);

class RecordingWriter {
public:
    RecordingWriter() = default;
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;
    ~RecordingWriter() { close(); }

    // Closes an open file first. Creates the parent folders, truncates any
    // file of that name and writes the whole header (format 2; at most the
    // first 64 pack names). False, and closed, when the file cannot be made.
    bool open(const std::string& path, const RecordingHeader& header);
    // Nothing while closed. A time below the previous entry's is written as
    // the previous one, so the file's times never decrease.
    void append(int32_t time, const uint8_t* bytes, size_t length);
    // Writes the gathered entries as one block; nothing while closed or empty.
    void flush_block();
    // Writes the last block and the end marker; nothing while closed.
    void close();
    // Writes entries gathered elsewhere (whole entries, at most the raw
    // maximum) as one block, compressed here; nothing while closed or empty.
    void write_block(const uint8_t* raw, size_t size);
    // Closes the file without the end marker, as a recording cut short, and
    // drops the entries still gathered; nothing while closed.
    void cut();
    bool is_open() const { return fd_ >= 0; }

    // The header's size plus 8 and the stored length of each block written;
    // the end marker is not counted.
    uint64_t bytes_written = 0;

private:
    int fd_ = -1;
    int32_t last_time_ = 0;
    // Both keep their capacity from block to block.
    std::vector<uint8_t> buffer_;
    std::vector<uint8_t> packed_;
};

struct RecordingReader {
    // Reads at most the first 64 KiB of the file and then its header; false
    // when the file cannot be opened or the header does not read.
    static bool open(const std::string& path, RecordingHeader& header);
    // Leaves the reader at the first block.
    static bool read_header(eng::net::Reader& in, RecordingHeader& header);
    // Reads a whole recording: replaces `entries` with every entry read and
    // sets `complete` when the end marker was met. False only when the header
    // does not read. A damaged block, a file cut short, a block too large or
    // a stored length past the end stop the reading with the entries before
    // it kept; `error`, when given, names a failure that is not a cut. So do
    // entries that would take more than `memory_max` bytes in all ("The
    // recording is too large.").
    static bool load(const uint8_t* bytes, size_t size, RecordingHeader& header,
                     std::vector<RecordingEntry>& entries, bool& complete,
                     std::string* error = nullptr, size_t memory_max = recording_load_max);
};

} // namespace tln
