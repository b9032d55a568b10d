// The worker pool and the completion queue: jobs on the workers, their
// completions back on the main thread inside a GUI frame, once each and in
// order; stopping runs what was queued. The suite's name puts it under
// ThreadSanitizer.
#include "gui/draw/workers.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

class WorkerThreads : public ::testing::Test {
protected:
    ImGuiContext* context = nullptr;
    std::thread::id main_thread = std::this_thread::get_id();

    void SetUp() override
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(320, 240);
        io.DeltaTime = 1.0f / 60.0f;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    }
    void TearDown() override
    {
        TlnGui::StopWorkers();
        TlnGui::ProcessAsyncCompletions();
        ImGui::DestroyContext(context);
    }
    // A frame as the GUI host runs it: the queue is drained right after the
    // GUI library's new frame begins.
    void frame()
    {
        ImGui::NewFrame();
        TlnGui::ProcessAsyncCompletions();
        ImGui::Render();
    }
    bool in_main_thread_frame() const
    {
        return std::this_thread::get_id() == main_thread && GImGui && GImGui->WithinFrameScope;
    }
};

TEST_F(WorkerThreads, TenThousandJobsOnFourWorkersCompleteOnceEachOnTheMainThreadInAFrame)
{
    constexpr int jobs = 10000;
    TlnGui::StartWorkers(4);
    ASSERT_EQ(TlnGui::WorkerCount(), 4);
    auto runs = std::make_shared<std::vector<std::atomic<int>>>(jobs);
    auto on_worker = std::make_shared<std::atomic<int>>(0);
    std::vector<int> completed(jobs, 0);
    int outside = 0;
    for (int i = 0; i < jobs; ++i) {
        TlnGui::SubmitWork([=, &completed, &outside, this] {
            (*runs)[size_t(i)].fetch_add(1);
            if (std::this_thread::get_id() != main_thread) on_worker->fetch_add(1);
            TlnGui::PostCompletion([=, &completed, &outside, this] {
                ++completed[size_t(i)];
                if (!in_main_thread_frame()) ++outside;
            });
        });
    }
    int done = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A job posts its completion before it returns, so the last completions
    // can run on the main thread before their workers count the jobs done.
    while ((done < jobs || TlnGui::PendingWorkCount() != 0) &&
           std::chrono::steady_clock::now() < until) {
        frame();
        done = 0;
        for (int c : completed) done += c > 0;
        if (done < jobs || TlnGui::PendingWorkCount() != 0) usleep(500);
    }
    EXPECT_EQ(TlnGui::PendingWorkCount(), 0);
    for (int i = 0; i < jobs; ++i) {
        ASSERT_EQ((*runs)[size_t(i)].load(), 1) << i;
        ASSERT_EQ(completed[size_t(i)], 1) << i;
    }
    EXPECT_EQ(on_worker->load(), jobs);
    EXPECT_EQ(outside, 0);
    TlnGui::StopWorkers();
    EXPECT_FALSE(TlnGui::WorkersRunning());
    EXPECT_EQ(TlnGui::WorkerCount(), 0);
    for (int c : completed) ASSERT_EQ(c, 1); // nothing ran twice on the way out
}

TEST_F(WorkerThreads, StoppingRunsEveryQueuedJobAndThenItsCompletions)
{
    TlnGui::StartWorkers(1);
    std::atomic<bool> release{false};
    std::vector<int> order;
    // The first job holds the only worker while the rest queue up behind it.
    TlnGui::SubmitWork([&] {
        while (!release.load()) usleep(100);
        TlnGui::PostCompletion([&] { order.push_back(0); });
    });
    for (int i = 1; i < 50; ++i)
        TlnGui::SubmitWork([&order, i] { TlnGui::PostCompletion([&order, i] { order.push_back(i); }); });
    EXPECT_EQ(TlnGui::PendingWorkCount(), 50);
    release.store(true);
    TlnGui::StopWorkers();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[size_t(i)], i); // first in, first out
    EXPECT_EQ(TlnGui::PendingCompletionCount(), 0);
}

TEST_F(WorkerThreads, APendingJobCountsUntilItHasReturned)
{
    TlnGui::StartWorkers(3);
    EXPECT_EQ(TlnGui::WorkerCount(), 3);
    std::atomic<bool> started{false}, release{false};
    TlnGui::SubmitWork([&] {
        started.store(true);
        while (!release.load()) usleep(100);
    });
    EXPECT_EQ(TlnGui::PendingWorkCount(), 1);
    while (!started.load()) usleep(100);
    EXPECT_EQ(TlnGui::PendingWorkCount(), 1); // running still counts
    release.store(true);
    while (TlnGui::PendingWorkCount() != 0) usleep(100);
    TlnGui::StopWorkers();
    // A pool can start again after a stop; a second start while one runs
    // leaves the running one as it is.
    TlnGui::StartWorkers(0);
    EXPECT_EQ(TlnGui::WorkerCount(), int(sysconf(_SC_NPROCESSORS_ONLN)));
    TlnGui::StartWorkers(2);
    EXPECT_EQ(TlnGui::WorkerCount(), int(sysconf(_SC_NPROCESSORS_ONLN)));
}

TEST_F(WorkerThreads, WithoutAPoolTheQueueStillWorksAndStoppingDrainsNothing)
{
    EXPECT_FALSE(TlnGui::WorkersRunning());
    EXPECT_EQ(TlnGui::WorkerCount(), 0);
    EXPECT_EQ(TlnGui::PendingWorkCount(), 0);
    int ran = 0;
    TlnGui::PostCompletion([&] { ++ran; });
    TlnGui::StopWorkers();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(TlnGui::PendingCompletionCount(), 1);
    frame();
    EXPECT_EQ(ran, 1);
    // A job submitted without a pool is not lost: it runs at once.
    TlnGui::SubmitWork([&] { TlnGui::PostCompletion([&] { ran += 10; }); });
    frame();
    EXPECT_EQ(ran, 11);
    // Empty function objects are refused.
    TlnGui::SubmitWork({});
    TlnGui::PostCompletion({});
    EXPECT_EQ(TlnGui::PendingCompletionCount(), 0);
}

TEST_F(WorkerThreads, ACompletionPostedByACompletionWaitsForTheNextFrame)
{
    std::vector<int> order;
    TlnGui::PostCompletion([&] {
        order.push_back(1);
        TlnGui::PostCompletion([&] { order.push_back(3); });
    });
    TlnGui::PostCompletion([&] { order.push_back(2); });
    frame();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(TlnGui::PendingCompletionCount(), 1);
    frame();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

} // namespace
