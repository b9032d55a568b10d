// A match's recording as the tick sees it: entries gathered in memory, a
// block at a time handed to the server's writer thread, which compresses it
// and writes it (tln::RecordingWriter there). The tick never touches the file.
//
// Nothing reaches the disk before `begin`: a match dropped while it loads
// leaves no file. When the writer is too far behind to take a block, the
// recording is cut: the file ends without its end marker, which readers take
// for a recording cut short, and the match plays on unrecorded.
//
// Server thread only, apart from the `RecordingFile`, which only the jobs on
// the writer thread touch (its two atomics are read by the tick).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/recording.h"

namespace tlns {

class DiskWriter;

struct RecordingFile {
    tln::RecordingWriter writer; // the writer thread's
    std::atomic<uint64_t> bytes{0};
    std::atomic<bool> failed{false}; // the file could not be made
};

class Recorder {
public:
    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder() { discard(); }

    // Keeps the path and header and starts gathering; nothing on disk yet.
    // A null writer writes nothing at all.
    void open(DiskWriter* disk, uint32_t match, std::string path, tln::RecordingHeader header);
    // Hands over the making of the file, its header and what was gathered.
    void begin();
    // Nothing while closed or cut. The entries wait for `flush_block`,
    // unless the next one would pass the largest block a reader takes.
    void append(int32_t time, const uint8_t* bytes, size_t length);
    // Hands the gathered entries over as one block; while not begun they
    // stay gathered. A full writer cuts the recording instead.
    void flush_block();
    // The last block, past the writer's bound if need be, and the end
    // marker; a recording never begun is dropped.
    void close();
    // Drops everything; a begun file is closed as it is.
    void discard();

    // Gathering, begun or not: not closed, cut, nor failed to open.
    bool is_open() const;
    bool begun() const { return file_ != nullptr; }
    // Begun, and the file was made as far as the tick knows: cut or not.
    bool kept() const { return file_ && !file_->failed.load(); }
    bool was_cut() const { return cut_; }
    // What the writer thread has written so far.
    uint64_t bytes_written() const { return file_ ? file_->bytes.load() : 0; }
    size_t gathered() const { return block_.size(); }
    const std::shared_ptr<RecordingFile>& file() const { return file_; }

private:
    void hand_over(bool bounded);
    void cut();

    DiskWriter* disk_ = nullptr;
    uint32_t match_ = 0;
    bool open_ = false;
    bool cut_ = false;
    int32_t last_time_ = 0;
    std::string path_;
    tln::RecordingHeader header_;
    std::vector<uint8_t> block_;
    std::shared_ptr<RecordingFile> file_;
};

} // namespace tlns
