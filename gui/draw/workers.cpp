/*
 * Runs submitted jobs on a fixed set of threads that sleep on a condition variable, and keeps a
 * separate list of completions for the main thread to run. A job hands its result back by calling
 * PostCompletion, and ProcessAsyncCompletions later calls what was posted. The pool pointer
 * doubles as the running flag, so a null pool makes SubmitWork run the job in place.
 */
#include "gui/draw/workers.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace TlnGui {

namespace {

struct WorkerPool {
    std::vector<std::thread> Threads;
    std::deque<std::function<void()>> Jobs;
    std::mutex Mutex;
    std::condition_variable WorkReady;
    std::atomic<int32_t> InFlight{0};
    bool Stop = false;
};

std::atomic<WorkerPool*> pool{nullptr};

struct CompletionQueue {
    std::mutex Mutex;
    std::vector<std::function<void()>> Queue;
    std::vector<std::function<void()>> Running; // main thread only
    bool Draining = false;                      // main thread only
};

CompletionQueue completions;

void WorkerLoop(WorkerPool* p)
{
    for (;;) {
        std::unique_lock<std::mutex> lock(p->Mutex);
        p->WorkReady.wait(lock, [p] { return p->Stop || !p->Jobs.empty(); });
        // The wait ends with an empty queue only when Stop is set, so jobs queued before the stop,
        // or by a job still running, are done first.
        if (p->Jobs.empty()) return;
        std::function<void()> job = std::move(p->Jobs.front());
        p->Jobs.pop_front();
        lock.unlock();
        job();
        p->InFlight.fetch_sub(1);
    }
}

int processors_online()
{
    // sysconf returns -1 on failure, which becomes 0 here and lets StartWorkers fall back to 2.
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 0;
}

} // namespace

void StartWorkers(int n)
{
    if (pool.load()) return;
    if (n <= 0) n = processors_online();
    if (n <= 0) n = 2;
    WorkerPool* p = new WorkerPool;
    pool.store(p);
    p->Threads.reserve(size_t(n));
    for (int i = 0; i < n; ++i) p->Threads.emplace_back(WorkerLoop, p);
}

void StopWorkers()
{
    WorkerPool* p = pool.load();
    if (!p) return;
    {
        std::lock_guard<std::mutex> lock(p->Mutex);
        p->Stop = true;
    }
    p->WorkReady.notify_all();
    for (std::thread& t : p->Threads) t.join();
    pool.store(nullptr);
    delete p;
    // The last jobs may have posted completions, and joining first ensures that all of those are
    // in the queue by now.
    ProcessAsyncCompletions();
}

void SubmitWork(std::function<void()> job)
{
    if (!job) return;
    WorkerPool* p = pool.load();
    if (!p) {
        job();
        return;
    }
    // Counted before the job is visible to a worker, otherwise a quick worker could decrement
    // first and the count would dip below zero.
    p->InFlight.fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(p->Mutex);
        p->Jobs.push_back(std::move(job));
    }
    p->WorkReady.notify_one();
}

void PostCompletion(std::function<void()> completion)
{
    if (!completion) return;
    std::lock_guard<std::mutex> lock(completions.Mutex);
    completions.Queue.push_back(std::move(completion));
}

void ProcessAsyncCompletions()
{
    // A completion that stops the workers drains again from inside a drain:
    // what it finds waits for the outer loop's next call instead.
    if (completions.Draining) return;
    {
        std::lock_guard<std::mutex> lock(completions.Mutex);
        if (completions.Queue.empty()) return;
        // Running is empty here, so the swap leaves an empty Queue, and the completions can post
        // new ones without meeting a held mutex.
        completions.Queue.swap(completions.Running);
    }
    completions.Draining = true;
    for (std::function<void()>& f : completions.Running) f();
    completions.Running.clear();
    completions.Draining = false;
}

bool WorkersRunning()
{
    return pool.load() != nullptr;
}

int WorkerCount()
{
    WorkerPool* p = pool.load();
    return p ? int(p->Threads.size()) : 0;
}

int PendingWorkCount()
{
    WorkerPool* p = pool.load();
    return p ? int(p->InFlight.load()) : 0;
}

int PendingCompletionCount()
{
    std::lock_guard<std::mutex> lock(completions.Mutex);
    return int(completions.Queue.size());
}

} // namespace TlnGui
