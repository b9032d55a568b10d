// Pictures by path in GUI-host frames on a private Xvfb with the OpenGL ES
// device, whose backend makes and destroys the textures: once loading
// inline and once through a started worker pool. The image widget's
// picture is read back from the device.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "eng/image.h"
#include "eng/tests/gui_display.h"
#include "gui/draw/image.h"
#include "gui/draw/image_cache.h"
#include "gui/draw/png.h"
#include "gui/draw/workers.h"
#include "gui/motion.h"

namespace {

using TlnGui::ImageHandle;

class ImagesOnDisplay : public engtest::GuiOnDisplay, public ::testing::WithParamInterface<bool> {
protected:
    ImagesOnDisplay() : GuiOnDisplay(800, 600) {}
    std::string folder, picture, missing;
    float framerate = 0.0f; // above 0: what the GUI takes as its frame rate

    void SetUp() override
    {
        char pattern[] = "/tmp/tln_images_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // 200 x 100: red on the left half, blue on the right.
        TlnGui::TlnImage image;
        image.Resize(200, 100, IM_COL32(220, 30, 30, 255));
        for (int y = 0; y < 100; ++y)
            for (int x = 100; x < 200; ++x) image.Pixels[y * 200 + x] = IM_COL32(30, 30, 220, 255);
        picture = folder + "/picture.png";
        ASSERT_TRUE(TlnGui::SavePng(picture.c_str(), image));
        missing = folder + "/missing.png";
        open_window(U"Images", 640, 480);
        if (HasFatalFailure()) return;
        open_gui(nullptr);
        if (HasFatalFailure()) return;
        // The window's fade-in runs on the wall clock: on a fast machine a
        // few dozen frames end inside it and the picture reads one step dark.
        TlnGui::GetMotionSettings()->window_animations = false;
        if (GetParam()) TlnGui::StartWorkers(2);
        for (int i = 0; i < 2; ++i) frame([] {});
    }
    void TearDown() override
    {
        TlnGui::StopWorkers();
        TlnGui::ClearImageCache();
        *TlnGui::GetMotionSettings() = TlnGui::MotionSettings{};
        GuiOnDisplay::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // One host frame (completions are drained in its new-frame step);
    // `body` runs inside a window at the top left.
    void frame(const std::function<void()>& body, eng::Image* shot = nullptr)
    {
        const float clear[4] = {0.2f, 0.4f, 0.2f, 1.0f};
        frame_over(
            clear,
            [&] {
                if (framerate > 0) ImGui::GetIO().Framerate = framerate;
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(600, 400));
                ImGui::Begin("images", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
                body();
                ImGui::End();
            },
            shot);
    }
    // Frames until the request has a texture (the pool may take a moment);
    // the handle of that frame.
    ImageHandle until_texture(const std::string& path)
    {
        ImageHandle h;
        for (int i = 0; i < 500; ++i) {
            frame([&] { h = TlnGui::GetImage(path.c_str()); });
            if (h.Texture._TexData || h.Failed) break;
            usleep(2000);
        }
        return h;
    }
    static int user_textures() { return GImGui->UserTextures.Size; }
};

TEST_P(ImagesOnDisplay, TheFirstRequestHasATextureThatIsReadyTheFrameAfterTheBackendMadeIt)
{
    ImageHandle first;
    frame([&] { first = TlnGui::GetImage(picture.c_str()); });
    EXPECT_FALSE(first.Ready);
    EXPECT_FALSE(first.Failed);
    // Inline, the texture is there at once; pooled, it comes with the
    // completion.
    EXPECT_EQ(first.Texture._TexData != nullptr, !GetParam());
    const ImageHandle made = GetParam() ? until_texture(picture) : first;
    ASSERT_NE(made.Texture._TexData, nullptr);
    EXPECT_FALSE(made.Ready);
    EXPECT_EQ(made.Size.x, 200.0f);
    EXPECT_EQ(made.Size.y, 100.0f);
    ImageHandle next;
    frame([&] { next = TlnGui::GetImage(picture.c_str()); });
    EXPECT_TRUE(next.Ready);
    EXPECT_FALSE(next.Failed);
    EXPECT_EQ(next.Texture._TexData, made.Texture._TexData);
    EXPECT_EQ(user_textures(), 1);
}

TEST_P(ImagesOnDisplay, TwoRequestsInAFrameMakeOneEntryAndOneTexture)
{
    ImageHandle a, b;
    frame([&] {
        a = TlnGui::GetImage(picture.c_str());
        b = TlnGui::GetImage(picture.c_str());
        EXPECT_EQ(TlnGui::ImageCacheSize(), 1);
    });
    if (GetParam()) until_texture(picture);
    frame([&] {
        a = TlnGui::GetImage(picture.c_str());
        b = TlnGui::GetImage(picture.c_str());
    });
    EXPECT_TRUE(a.Ready);
    EXPECT_EQ(a.Texture._TexData, b.Texture._TexData);
    EXPECT_EQ(user_textures(), 1);
}

TEST_P(ImagesOnDisplay, AMissingFileStaysFailedAndTheWidgetShowsItsPlaceholder)
{
    const ImageHandle h = until_texture(missing);
    EXPECT_TRUE(h.Failed);
    for (int i = 0; i < 5; ++i) {
        ImageHandle again;
        bool ready = true;
        ImVec2 size;
        frame([&] {
            again = TlnGui::GetImage(missing.c_str());
            ready = TlnGui::Image(missing.c_str());
            size = ImGui::GetItemRectSize();
        });
        EXPECT_TRUE(again.Failed);
        EXPECT_FALSE(again.Ready);
        EXPECT_EQ(again.Texture._TexData, nullptr);
        EXPECT_FALSE(ready);
        const float four_font_sizes = 4.0f * ImGui::GetFontSize();
        EXPECT_EQ(size.x, four_font_sizes);
        EXPECT_EQ(size.y, four_font_sizes);
    }
    EXPECT_EQ(TlnGui::ImageCacheSize(), 1);
    ImageHandle none;
    frame([&] { none = TlnGui::GetImage(""); });
    EXPECT_TRUE(none.Failed);
    frame([&] { none = TlnGui::GetImage(nullptr); });
    EXPECT_TRUE(none.Failed);
    EXPECT_EQ(TlnGui::ImageCacheSize(), 1);
}

TEST_P(ImagesOnDisplay, AtSizeZeroByFiftyTheWidgetDrawsThePictureOneHundredByFifty)
{
    until_texture(picture);
    eng::Image shot;
    ImVec2 at, size;
    bool ready = false;
    // Enough frames for the window's fade-in to end.
    for (int i = 0; i < 60; ++i)
        frame(
            [&] {
                at = ImGui::GetCursorScreenPos();
                ready = TlnGui::Image(picture.c_str(), ImVec2(0, 50));
                size = ImGui::GetItemRectSize();
            },
            &shot);
    ASSERT_TRUE(ready);
    EXPECT_EQ(size.x, 100.0f);
    EXPECT_EQ(size.y, 50.0f);
    auto rgb = [&](float x, float y) {
        const uint8_t* p = &shot.pixels[(size_t(at.y + y) * shot.width + size_t(at.x + x)) * 4];
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    };
    EXPECT_EQ(rgb(20, 25), "220,30,30");
    EXPECT_EQ(rgb(80, 25), "30,30,220");
    EXPECT_EQ(rgb(120, 25), "51,102,51"); // past its width: the clear colour
    EXPECT_EQ(rgb(50, 60), "51,102,51");  // below its height
}

TEST_P(ImagesOnDisplay, AContextSwitchEmptiesTheCache)
{
    until_texture(picture);
    frame([&] { TlnGui::GetImage(picture.c_str()); });
    EXPECT_EQ(TlnGui::ImageCacheSize(), 1);

    ImGuiContext* host_context = ImGui::GetCurrentContext();
    ImGuiContext* other = ImGui::CreateContext();
    ImGui::SetCurrentContext(other);
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    ImGui::GetIO().DisplaySize = ImVec2(320, 200);
    ImGui::GetIO().DeltaTime = 0.01f;
    ImGui::NewFrame();
    EXPECT_EQ(TlnGui::ImageCacheSize(), 0); // the cache is the host's
    TlnGui::GetImage(missing.c_str());
    EXPECT_EQ(TlnGui::ImageCacheSize(), 1); // and now this context's alone
    ImGui::EndFrame();
    ImGui::DestroyContext(other);
    ImGui::SetCurrentContext(host_context);

    EXPECT_EQ(TlnGui::ImageCacheSize(), 0);
    const ImageHandle again = until_texture(picture);
    EXPECT_EQ(TlnGui::ImageCacheSize(), 1);
    ASSERT_NE(again.Texture._TexData, nullptr);
    ImageHandle ready;
    frame([&] { ready = TlnGui::GetImage(picture.c_str()); });
    EXPECT_TRUE(ready.Ready);
}

INSTANTIATE_TEST_SUITE_P(Loading, ImagesOnDisplay, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Pooled" : "Inline"; });

// Eviction does not depend on how the picture was loaded: inline here.
class ImageEvictionOnDisplay : public ImagesOnDisplay {};

TEST_P(ImageEvictionOnDisplay, AnEntryUnusedPastTenSecondsOfFramesGoesAtTheNext64thFrameAndItsTextureIsFreed)
{
    struct Case {
        float fps;
        int largest_age;
    };
    const Case cases[] = {{60.0f, 600}, {1.0f, 600}, {30.0f, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.fps) + " fps");
        framerate = c.fps;
        const int baseline = user_textures();
        int last_used = 0;
        frame([&] {
            TlnGui::GetImage(picture.c_str());
            last_used = ImGui::GetFrameCount();
        });
        frame([&] {
            TlnGui::GetImage(picture.c_str());
            last_used = ImGui::GetFrameCount();
        });
        EXPECT_EQ(user_textures(), baseline + 1);
        int gone_at = -1;
        for (int i = 0; i < c.largest_age + 200 && gone_at < 0; ++i)
            frame([&] {
                if (TlnGui::ImageCacheSize() == 0) gone_at = ImGui::GetFrameCount();
            });
        int expected = (last_used + c.largest_age + 1 + 63) / 64 * 64;
        EXPECT_EQ(gone_at, expected);
        // Retired, then destroyed by the backend, then freed.
        for (int i = 0; i < 4; ++i) frame([] { TlnGui::ImageCacheSize(); });
        EXPECT_EQ(user_textures(), baseline);
    }
}

INSTANTIATE_TEST_SUITE_P(Loading, ImageEvictionOnDisplay, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return "Inline"; });

} // namespace
