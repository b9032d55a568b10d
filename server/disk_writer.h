// The server's writer thread: the disk work the tick hands over (recording
// blocks and their compression, ".info" notes, account records) runs here,
// so that no tick waits on a write or an fsync.
//
// Jobs run one after another in the order they were handed over, so two
// writes of one file never overtake each other. Each job may carry a `done`
// step, which runs on the server thread inside `poll` once the work is over.
// Bulk data goes through `try_post`, which refuses a job once the work
// waiting would pass `bytes_max`; small jobs (notes, records) always go in.
//
// Threads: every call but the work itself comes from the server thread (or
// the thread that owns the server). The thread starts with the first job.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tlns {

// What the recording blocks of all rooms may hold up at once: 256 blocks of
// 256 KiB. Rooms that started together fill their blocks together, and 96
// of them hand over 24 MiB within a second; a disk that stays behind for
// seconds beyond that cuts recordings.
inline constexpr size_t disk_queue_bytes_max = size_t(64) << 20;

class DiskWriter {
public:
    using Work = std::function<void()>;

    DiskWriter() = default;
    ~DiskWriter();
    DiskWriter(const DiskWriter&) = delete;
    DiskWriter& operator=(const DiskWriter&) = delete;

    void post(Work work, Work done = nullptr);
    // False, and nothing queued, when `bytes` more would pass the bound.
    bool try_post(size_t bytes, Work work, Work done = nullptr);
    // Runs the `done` steps of the jobs that have finished.
    void poll();
    // Waits until every job handed over has run, then polls: for shut-down,
    // and for a reader that needs what was written.
    void finish();
    // Finishes, then ends the thread; a later post starts it again.
    void stop();

    // The bound of `try_post`; set before the first job.
    size_t bytes_max = disk_queue_bytes_max;
    // Runs every job at once on the calling thread, as the tick did before
    // the writer existed: kept so that benchmarks can measure both ways.
    bool run_inline = false;
    // Tests: while set, the thread takes no job, as a disk that hangs.
    void hold(bool on);

    size_t bytes_waiting() const;

private:
    struct Job {
        size_t bytes = 0;
        Work work;
        Work done;
    };
    void enqueue(Job job);
    void thread_main();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::vector<Work> finished_;
    size_t bytes_ = 0;
    bool busy_ = false;
    bool held_ = false;
    bool quit_ = false;
    std::thread thread_;
};

} // namespace tlns
