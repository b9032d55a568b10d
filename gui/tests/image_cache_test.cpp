// Pictures by path through a started worker pool in GUI frames without a
// device: the test serves the texture requests as a renderer backend does
// (made at the end of the frame, destroyed when asked). Files decode on the
// workers at the same time; textures are only ever made on this thread.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gui/draw/image.h"
#include "gui/draw/image_cache.h"
#include "gui/draw/png.h"
#include "gui/draw/workers.h"
#include "gui/motion.h"

namespace {

class ImagesThread : public ::testing::Test {
protected:
    ImGuiContext* context = nullptr;
    std::string folder;

    void SetUp() override
    {
        char pattern[] = "/tmp/tln_images_thread_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 0.01f;
    }
    void TearDown() override
    {
        TlnGui::StopWorkers();
        ImGui::DestroyContext(context);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // One frame: the drain the GUI host runs, `body`, then the textures
    // served as a backend serves them.
    template <typename F> void frame(F&& body)
    {
        ImGui::NewFrame();
        TlnGui::ProcessAsyncCompletions();
        body();
        ImGui::Render();
        for (ImTextureData* tex : ImGui::GetPlatformIO().Textures) {
            if (tex->Status == ImTextureStatus_WantCreate || tex->Status == ImTextureStatus_WantUpdates) {
                tex->SetTexID(ImTextureID(tex->UniqueID + 1));
                tex->SetStatus(ImTextureStatus_OK);
            } else if (tex->Status == ImTextureStatus_WantDestroy && tex->UnusedFrames > 0) {
                tex->SetTexID(ImTextureID_Invalid);
                tex->SetStatus(ImTextureStatus_Destroyed);
            }
        }
    }
};

TEST_F(ImagesThread, PooledLoadsOfManyFilesEachMakeOneTextureOfTheirSizeOnTheMainThread)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        TlnGui::TlnImage image;
        image.Resize(20 + i * 7, 10 + i * 3, IM_COL32(i * 20, 255 - i * 20, 7, 255));
        paths.push_back(folder + "/picture" + std::to_string(i) + ".png");
        ASSERT_TRUE(TlnGui::SavePng(paths.back().c_str(), image));
    }
    paths.push_back(folder + "/missing.png");
    TlnGui::StartWorkers(4);
    const std::thread::id main_thread = std::this_thread::get_id();
    std::vector<TlnGui::ImageHandle> handles(paths.size());
    bool settled = false;
    for (int f = 0; f < 2000 && !settled; ++f) {
        frame([&] {
            for (size_t i = 0; i < paths.size(); ++i) handles[i] = TlnGui::GetImage(paths[i].c_str());
            EXPECT_EQ(std::this_thread::get_id(), main_thread);
        });
        settled = true;
        for (size_t i = 0; i + 1 < paths.size(); ++i) settled = settled && handles[i].Ready;
        settled = settled && handles.back().Failed;
        if (!settled) usleep(1000);
    }
    ASSERT_TRUE(settled);
    for (size_t i = 0; i + 1 < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(handles[i].Size.x, float(20 + i * 7));
        EXPECT_EQ(handles[i].Size.y, float(10 + i * 3));
        const ImTextureData* tex = handles[i].Texture._TexData;
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(reinterpret_cast<const ImU32*>(tex->Pixels)[0], IM_COL32(int(i) * 20, 255 - int(i) * 20, 7, 255));
    }
    EXPECT_EQ(TlnGui::ImageCacheSize(), int(paths.size()));
    EXPECT_EQ(GImGui->UserTextures.Size, int(paths.size()) - 1);

    // Cleared, the textures are asked to go the next frame, destroyed by the
    // backend, and freed.
    TlnGui::ClearImageCache();
    EXPECT_EQ(TlnGui::ImageCacheSize(), 0);
    for (int f = 0; f < 3; ++f) frame([] { TlnGui::TrimImageCache(); });
    EXPECT_EQ(GImGui->UserTextures.Size, 0);
}

// A picture decodes into the library's own vectors on a worker while the GUI
// thread runs its frames: the context's allocation counts are the GUI
// thread's alone (counted on both, they raced on its fields).
TEST_F(ImagesThread, AWorkersAllocationsThroughTheLibraryLeaveTheContextsCountsToTheGuiThread)
{
    frame([] {});
    const ImGuiDebugAllocInfo& counts = GImGui->DebugAllocInfo;
    const int allocs = counts.TotalAllocCount;
    const int frees = counts.TotalFreeCount;
    std::thread alone([] {
        for (int i = 0; i < 1000; ++i) ImGui::MemFree(ImGui::MemAlloc(64));
    });
    alone.join();
    EXPECT_EQ(counts.TotalAllocCount, allocs);
    EXPECT_EQ(counts.TotalFreeCount, frees);
    ImGui::MemFree(ImGui::MemAlloc(64));
    EXPECT_EQ(counts.TotalAllocCount, allocs + 1);
    EXPECT_EQ(counts.TotalFreeCount, frees + 1);

    // The same while frames run, for the race detector to watch; relaxed
    // counts, which order nothing, so that it sees the two threads unordered.
    std::atomic<bool> done{false};
    std::atomic<int> pictures{0};
    std::thread beside([&] {
        while (!done.load(std::memory_order_relaxed)) {
            TlnGui::TlnImage image;
            image.Resize(16, 16, IM_COL32_WHITE);
            pictures.fetch_add(1, std::memory_order_relaxed);
        }
    });
    while (pictures.load(std::memory_order_relaxed) == 0) std::this_thread::yield();
    for (int f = 0; f < 200; ++f)
        frame([] {
            ImGui::Begin("beside");
            ImGui::Text("%d", ImGui::GetFrameCount());
            ImGui::End();
        });
    done.store(true, std::memory_order_relaxed);
    beside.join();
    EXPECT_GT(pictures.load(), 1);
}

TEST_F(ImagesThread, ACompletionForAnEntryGoneMeanwhileIsDroppedWithItsPicture)
{
    TlnGui::TlnImage image;
    image.Resize(8, 8, IM_COL32_WHITE);
    const std::string path = folder + "/p.png";
    ASSERT_TRUE(TlnGui::SavePng(path.c_str(), image));
    TlnGui::StartWorkers(1);
    frame([&] { TlnGui::GetImage(path.c_str()); });
    TlnGui::ClearImageCache(); // before the completion ran
    for (int i = 0; i < 500 && (TlnGui::PendingWorkCount() > 0 || TlnGui::PendingCompletionCount() > 0); ++i) usleep(1000);
    frame([] {});
    EXPECT_EQ(GImGui->UserTextures.Size, 0);
    EXPECT_EQ(TlnGui::ImageCacheSize(), 0);
}

TEST_F(ImagesThread, APictureOnItsWayCountsItsFramesAsAnimatedAndAReadyOrFailedOneDoesNot)
{
    TlnGui::TlnImage image;
    image.Resize(8, 8, IM_COL32_WHITE);
    const std::string path = folder + "/p.png", missing = folder + "/missing.png";
    ASSERT_TRUE(TlnGui::SavePng(path.c_str(), image));
    TlnGui::ShutdownMotion();
    TlnGui::StartWorkers(1);
    struct Seen {
        TlnGui::ImageHandle handle;
        bool animating = false;
    };
    // The motion engine's update runs in each new frame, as the library's
    // hooks run it.
    auto request = [&](const std::string& p) {
        Seen seen;
        frame([&] {
            TlnGui::UpdateMotion();
            seen.handle = TlnGui::GetImage(p.c_str());
            seen.animating = TlnGui::IsAnimating();
        });
        return seen;
    };
    const Seen first = request(path);
    EXPECT_FALSE(first.handle.Ready);
    EXPECT_FALSE(first.handle.Failed);
    EXPECT_TRUE(first.animating);
    Seen seen = first;
    for (int i = 0; i < 1000 && !seen.handle.Ready; ++i) {
        seen = request(path);
        if (!seen.handle.Ready) {
            EXPECT_TRUE(seen.animating);
            usleep(1000);
        }
    }
    ASSERT_TRUE(seen.handle.Ready);
    request(path);
    EXPECT_FALSE(request(path).animating);

    for (int i = 0; i < 1000 && !seen.handle.Failed; ++i) {
        seen = request(missing);
        if (!seen.handle.Failed) usleep(1000);
    }
    ASSERT_TRUE(seen.handle.Failed);
    request(missing);
    EXPECT_FALSE(request(missing).animating);
    TlnGui::ShutdownMotion();
}

} // namespace
