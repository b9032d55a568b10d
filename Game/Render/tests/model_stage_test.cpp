// The menu model stage on the real device: the worker builds the fixture's
// soldiers, the pictures show them, unknown forces and outfits fall back,
// and stop joins the worker whenever it is called. The suite's name puts it
// under ThreadSanitizer.
#include <GLES3/gl3.h>

#include <chrono>
#include <thread>

#include "Game/Render/model_stage.h"
#include "Game/Render/tests/render_scene.h"
#include "game/rules/items.h"

namespace {

using namespace rendertest;

constexpr int artc = 0, mulan = 11;

class ModelStageThread : public RenderScene {
protected:
    tln::ModelStage stage;
    double now = 100.0;

    void SetUp() override
    {
        RenderScene::SetUp();
        // A still clock: pictures differ only by what they show.
        stage.clock = [this] { return now; };
    }

    void TearDown() override
    {
        stage.stop();
        RenderScene::TearDown();
    }

    // Waits (at most 20 s) until the stage has made or given up on it.
    bool settle(int force, const std::vector<uint16_t>& parts = {})
    {
        for (int i = 0; i < 4000; ++i) {
            if (!stage.loading(force, parts.data(), parts.size())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // The picture stretched over the window and read back.
    eng::Image shown(const tln::StagePicture& picture)
    {
        const float black[4] = {0, 0, 0, 1};
        device->begin_frame(black);
        device->blit(device->window_color(), picture.texture.get());
        eng::Image image;
        EXPECT_TRUE(device->read_back(image));
        device->present();
        return image;
    }

    static int lit_pixels(const eng::Image& image)
    {
        int n = 0;
        for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)
            n += image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2] > 30;
        return n;
    }
};

TEST_F(ModelStageThread, StopJoinsTheWorkerBeforeAnyPictureAndWhileItBuilds)
{
    stage.start(device.get(), &data);
    stage.stop();
    stage.stop();
    stage.start(device.get(), &data);
    EXPECT_TRUE(stage.loading(artc, nullptr, 0));
    EXPECT_TRUE(stage.loading(mulan, nullptr, 0));
    stage.stop();
    // A stopped stage knows nothing and asks for nothing.
    EXPECT_FALSE(stage.loading(artc, nullptr, 0));
    EXPECT_FALSE(stage.force_picture(artc).texture);
    tln::ModelStage never_started;
    never_started.stop();
}

TEST_F(ModelStageThread, ForcePicturesShowTheStandingSoldierOnAClearBackground)
{
    stage.start(device.get(), &data);
    for (int force : {artc, mulan}) {
        SCOPED_TRACE(force);
        EXPECT_FALSE(stage.force_picture(force).texture) << "empty until drawn";
        ASSERT_TRUE(settle(force));
        tln::StagePicture picture = stage.force_picture(force);
        ASSERT_TRUE(picture.texture);
        EXPECT_EQ(picture.width, 256);
        EXPECT_EQ(picture.height, 384);
        EXPECT_EQ(picture.texture->desc.width, 256);
        eng::Image image = shown(picture);
        if (force == artc) save(image, "render_stage_artc");
        // Him framed in the middle, filling most of the height; nothing in
        // the corners.
        EXPECT_EQ(brightness(pixel(image, 2, 2)), 0);
        EXPECT_EQ(brightness(pixel(image, width - 3, height - 3)), 0);
        int left = width, right = -1, top = height, bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (brightness(pixel(image, x, y)) > 30) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0);
        EXPECT_NEAR((left + right) / 2.0, width / 2.0, width / 10.0);
        EXPECT_GT(bottom - top, height * 6 / 10);
        EXPECT_GT(top, 0);
        EXPECT_LT(bottom, height - 1);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ModelStageThread, AnOutfitChangesThePictureAndAnUnbuildableOneShowsTheBareForce)
{
    // A hat for Mulan, under the model name of one of her catalogue parts.
    const tln::ItemInfo* hat = nullptr;
    for (const tln::ItemInfo& item : tln::items())
        if (item.usable == 0 && item.force == mulan && item.model && *item.model) {
            hat = &item;
            break;
        }
    ASSERT_TRUE(hat);
    cv::Model rig = cvtest::make_soldier_rig();
    ASSERT_TRUE(cvtest::write_plain_archive(
        folder.path + "/force/f02.cvf",
        {{std::string("parts\\") + hat->model + ".fxa",
          cvtest::model_file(cvtest::make_piece(rig, {"Bip01 Head"}, 40))}}));
    stage.start(device.get(), &data);

    const std::vector<uint16_t> outfit = {hat->id};
    ASSERT_TRUE(settle(mulan));
    // The bare force stands in while the outfit is made.
    tln::StagePicture early = stage.soldier_picture(mulan, outfit.data(), outfit.size(), 0.0f);
    EXPECT_TRUE(early.texture);
    EXPECT_EQ(early.width, 512);
    EXPECT_EQ(early.height, 768);
    ASSERT_TRUE(settle(mulan, outfit));
    const int bare = lit_pixels(shown(stage.soldier_picture(mulan, nullptr, 0, 0.0f)));
    eng::Image dressed_image = shown(stage.soldier_picture(mulan, outfit.data(), outfit.size(), 0.0f));
    save(dressed_image, "render_stage_mulan_hat");
    EXPECT_GT(lit_pixels(dressed_image), bare + 200) << "the big hat shows";

    // An item that is no part of hers is left off: the bare force again.
    const uint16_t wrong[] = {0xBFFF};
    ASSERT_TRUE(settle(mulan, {0xBFFF}));
    EXPECT_NEAR(lit_pixels(shown(stage.soldier_picture(mulan, wrong, 1, 0.0f))), bare, bare / 20);
}

TEST_F(ModelStageThread, AnUnknownForceIsLoggedOnceAndHasNoPicture)
{
    stage.start(device.get(), &data);
    const int delta = 1; // in the catalogue, not in the fixture's data
    EXPECT_TRUE(stage.loading(delta, nullptr, 0));
    ASSERT_TRUE(settle(delta));
    EXPECT_FALSE(stage.loading(delta, nullptr, 0));
    EXPECT_FALSE(stage.force_picture(delta).texture);
    EXPECT_FALSE(stage.soldier_picture(delta, nullptr, 0, 10.0f).texture);
    EXPECT_EQ(logged_count("Model stage: delta: no such character"), 1u);
}

TEST_F(ModelStageThread, LoadingWithoutAskingOnlyReports)
{
    stage.start(device.get(), &data);
    EXPECT_FALSE(stage.loading(artc, nullptr, 0, false));
    EXPECT_TRUE(stage.loading(artc, nullptr, 0, true));
    ASSERT_TRUE(settle(artc));
    EXPECT_FALSE(stage.loading(artc, nullptr, 0, false));
    // The turn turns him: the pictures at two angles differ.
    eng::Image a = shown(stage.soldier_picture(artc, nullptr, 0, 0.0f));
    eng::Image b = shown(stage.soldier_picture(artc, nullptr, 0, 60.0f));
    EXPECT_FALSE(a.pixels == b.pixels);
}

} // namespace
