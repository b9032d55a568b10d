// The GUI layer's worker pool for slow work that must not stall a frame, and
// the completion queue through which finished work comes back: whatever
// touches the GUI library runs in a completion, on the main thread, when the
// GUI host drains the queue right after the GUI library's new frame begins.
//
// Threads: StartWorkers, StopWorkers and ProcessAsyncCompletions belong to
// the main thread; PostCompletion may be called from any thread. The job
// queue and the completion queue have a mutex each; no code holds both, and
// neither is held while a job or a completion runs.
#pragma once

#include <functional>

namespace TlnGui {

// n threads; 0 (or below) asks for one per processor online, 2 when that
// count cannot be told. Does nothing while a pool runs.
void StartWorkers(int n);
// Runs every job already queued, joins the threads, then drains the
// completion queue once. Without a pool it does nothing at all.
void StopWorkers();
// Queues a job for the workers. Without a pool the job runs at once on the
// calling thread, so that nothing submitted is lost.
void SubmitWork(std::function<void()> job);
void PostCompletion(std::function<void()> completion);
// Runs the completions posted so far, in order; those they post wait for the
// next call.
void ProcessAsyncCompletions();

bool WorkersRunning();
int WorkerCount();
int PendingWorkCount();       // submitted and not yet finished
int PendingCompletionCount();

} // namespace TlnGui
