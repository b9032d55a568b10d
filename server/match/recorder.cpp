/*
 * Entries collect in block_ on the tick, and everything done to the file is posted to the
 * DiskWriter as a job: open, then blocks, then close or cut. The jobs rely on running in the order
 * they were posted. Each holds its own share of the RecordingFile, so the file outlives a Recorder
 * destroyed while jobs still wait.
 */
#include "server/match/recorder.h"

#include <utility>

#include "eng/log.h"
#include "server/disk_writer.h"

namespace tlns {

void Recorder::open(DiskWriter* disk, uint32_t match, std::string path,
                    tln::RecordingHeader header)
{
    discard();
    if (!disk) return;
    disk_ = disk;
    match_ = match;
    path_ = std::move(path);
    header_ = std::move(header);
    open_ = true;
    cut_ = false;
    last_time_ = 0;
}

bool Recorder::is_open() const
{
    return open_ && !cut_ && !(file_ && file_->failed.load());
}

void Recorder::begin()
{
    if (!is_open() || file_) return;
    file_ = std::make_shared<RecordingFile>();
    disk_->post([f = file_, path = path_, header = std::move(header_), match = match_] {
        if (!f->writer.open(path, header)) {
            f->failed = true;
            eng::log_message(2, "Match %u: cannot write %s", match, path.c_str());
            return;
        }
        f->bytes = f->writer.bytes_written;
    });
    header_ = {};
    // Entries gathered while the match loaded go out now, behind the job that opens the file.
    flush_block();
}

void Recorder::append(int32_t time, const uint8_t* bytes, size_t length)
{
    if (!is_open()) return;
    // An entry that no reader would take is not written at all.
    if (length > tln::recording_block_raw_max - 8) return;
    if (block_.size() + 8 + length > tln::recording_block_raw_max) flush_block();
    // Asked again because the flush may just have cut the recording.
    if (!is_open()) return;
    tln::append_recording_entry(block_, last_time_, time, bytes, length);
}

void Recorder::flush_block()
{
    hand_over(true);
}

void Recorder::hand_over(bool bounded)
{
    if (!is_open() || !file_ || block_.empty()) return;
    // Read before the move below empties block_.
    const size_t size = block_.size();
    auto work = [f = file_, block = std::move(block_)] {
        f->writer.write_block(block.data(), block.size());
        f->bytes = f->writer.bytes_written;
    };
    // A moved-from vector has no promised content, so it is replaced with an empty one.
    block_ = {};
    if (!bounded)
        disk_->post(std::move(work));
    else if (!disk_->try_post(size, std::move(work)))
        cut();
}

void Recorder::cut()
{
    cut_ = true;
    block_ = {};
    eng::log_message(2, "Match %u: the disk is behind, so its recording ends here, cut short",
                     match_);
    disk_->post([f = file_] { f->writer.cut(); });
}

void Recorder::close()
{
    if (file_ && is_open()) {
        // The last block always goes: a match has one at most, and when many
        // end together (a shut-down) the queue would cut them all.
        hand_over(false);
        disk_->post([f = file_] { f->writer.close(); });
    }
    open_ = false;
    block_ = {};
    header_ = {};
}

void Recorder::discard()
{
    // After close or a cut this posts nothing, so the destructor cannot cut a recording that was
    // already finished.
    if (file_ && open_ && !cut_) disk_->post([f = file_] { f->writer.cut(); });
    open_ = false;
    block_ = {};
    header_ = {};
}

} // namespace tlns
