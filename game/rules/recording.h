// Match recording files ("TLNR"): every message a match sent to its players,
// each with the time it was sent, kept so that a client can hand the same
// messages, at the same times, to its match world later.
//
// The writer belongs to one match and runs on one thread at a time; it
// gathers entries in memory and writes them as zlib-compressed blocks, so a
// server that stops abruptly loses at most the entries since the last block
// and leaves a file that reads as a recording cut short. The reader keeps no
// state and may run on any thread; it never allocates more than the bytes it
// is given can expand to, nor more than a budget set by their size. Neither
// reads a clock: the caller passes times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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
// The memory a loaded recording may take at most, counted as what its
// buffers really hold; hours of a full match fit.
inline constexpr size_t recording_load_max = size_t(512) << 20;
// Compressed blocks of tiny entries expand a thousandfold, so a small file
// must not claim the whole of it: a load may take this many times the
// file's size (our writer's blocks shrink some four times), and any file
// at least the floor.
inline constexpr size_t recording_load_ratio = 32;
inline constexpr size_t recording_load_floor = size_t(32) << 20;
// What loading a file of `size` bytes may take, within `memory_max`.
size_t recording_load_budget(size_t size, size_t memory_max = recording_load_max);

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

// The messages of a loaded recording in one buffer: the loader leaves them
// where its blocks inflated, each found by its offset and length, so a
// recording of a million messages takes a few allocations, not a million.
struct RecordingMessages {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> lengths;

    size_t size() const { return offsets.size(); }
    bool empty() const { return offsets.empty(); }
    std::span<const uint8_t> operator[](size_t i) const
    {
        return {bytes.data() + offsets[i], lengths[i]};
    }
    // Adds a copy of one message at the end.
    void push_back(std::span<const uint8_t> message);
    // The bytes the three buffers hold, used or not.
    size_t memory() const;
};

// A loaded recording's entries: times[i] is the time of messages[i].
struct RecordingFrames {
    std::vector<int32_t> times;
    RecordingMessages messages;

    size_t size() const { return times.size(); }
    size_t memory() const { return times.capacity() * sizeof(int32_t) + messages.memory(); }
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
    // Reads a whole recording: replaces `frames` with every entry read and
    // sets `complete` when the end marker was met. False when the header
    // does not read. A damaged block, a file cut short, a block too large or
    // a stored length past the end stop the reading with the entries before
    // it kept; `error`, when given, names a failure that is not a cut.
    // A recording that would take more than its budget
    // (`recording_load_budget`) is refused whole, false with no entries and
    // "The recording is too large.": at once when its blocks claim more
    // bytes than that, else as soon as its entries outgrow it.
    static bool load(const uint8_t* bytes, size_t size, RecordingHeader& header,
                     RecordingFrames& frames, bool& complete, std::string* error = nullptr,
                     size_t memory_max = recording_load_max);
    // The same, each entry's message in a vector of its own; those count
    // against the budget too.
    static bool load(const uint8_t* bytes, size_t size, RecordingHeader& header,
                     std::vector<RecordingEntry>& entries, bool& complete,
                     std::string* error = nullptr, size_t memory_max = recording_load_max);
};

} // namespace tln
