#include "server/disk_writer.h"

#include <utility>

namespace tlns {

DiskWriter::~DiskWriter()
{
    stop();
}

void DiskWriter::post(Work work, Work done)
{
    enqueue(Job{0, std::move(work), std::move(done)});
}

bool DiskWriter::try_post(size_t bytes, Work work, Work done)
{
    if (!run_inline) {
        std::lock_guard<std::mutex> lock(mutex_);
        // One job larger than the bound still goes into an empty queue, or
        // it could never go at all.
        if (bytes_ > 0 && bytes_ + bytes > bytes_max) return false;
    }
    enqueue(Job{bytes, std::move(work), std::move(done)});
    return true;
}

void DiskWriter::enqueue(Job job)
{
    if (run_inline) {
        if (job.work) job.work();
        if (job.done) job.done();
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) {
        quit_ = false;
        thread_ = std::thread([this] { thread_main(); });
    }
    bytes_ += job.bytes;
    jobs_.push_back(std::move(job));
    wake_.notify_one();
}

void DiskWriter::poll()
{
    std::vector<Work> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (finished_.empty()) return;
        done.swap(finished_);
    }
    // A done step may hand over more work, which takes the lock again.
    for (Work& step : done)
        step();
}

void DiskWriter::finish()
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }
    poll();
}

void DiskWriter::stop()
{
    hold(false);
    // A done step run by the finish may hand over one more job, which
    // starts the thread again: the loop ends it too.
    for (;;) {
        finish();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!thread_.joinable()) return;
            quit_ = true;
            wake_.notify_all();
        }
        thread_.join();
        thread_ = std::thread();
    }
}

void DiskWriter::hold(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = on;
    wake_.notify_all();
}

size_t DiskWriter::bytes_waiting() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

void DiskWriter::thread_main()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || (!held_ && !jobs_.empty()); });
        if (jobs_.empty() || held_) {
            if (quit_) return;
            continue;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        if (job.work) job.work();
        lock.lock();
        busy_ = false;
        bytes_ -= job.bytes;
        if (job.done) finished_.push_back(std::move(job.done));
        if (jobs_.empty()) idle_.notify_all();
    }
}

} // namespace tlns
