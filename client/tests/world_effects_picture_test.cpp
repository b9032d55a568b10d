// The match effects drawn on a real device: the fixture's "missile" map with
// the generated effect pictures, bullet marks on the wall block, a scorch
// mark on the floor block, impact puffs, a grenade blast 0.3 s old and a
// smoke cloud; the frame is read back and saved for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "client/app.h"
#include "client/world/world.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/files.h"
#include "eng/image.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr uint32_t own = 1;

class EffectsPicture : public ::testing::Test {
protected:
    engtest::XvfbDisplay xvfb{640, 360};
    engtest::TempFolder folder{"effects-picture"};
    tln::App app;
    std::unique_ptr<tln::GameWorld> w;
    int width = 0, height = 0;

    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable(); // Mesa keeps its compiler's allocations for the process's life
#endif
        ASSERT_TRUE(xvfb.ok()) << xvfb.error;
        std::string error;
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder.path, &error)) << error;
        ASSERT_TRUE(cvtest::write_effect_art_fixture(folder.path));
        ASSERT_TRUE(app.data.set_root(folder.path));
        ASSERT_TRUE(app.window.create(eng::WindowDesc{U"effects", 480, 270, 0, true}));
        width = app.window.width;
        height = app.window.height;
        eng::DeviceDesc desc;
        desc.native_display = app.window.display;
        ASSERT_TRUE(app.device->init(reinterpret_cast<void*>(app.window.native_window), width, height, desc));
        ASSERT_TRUE(app.frame_pipe.init(app.device));
        app.picture_width = width;
        app.picture_height = height;
        app.settings.keys[size_t(tln::action::blood)] = 0;
        app.settings.shadows = 1;

        tln::proto::MatchSetup setup;
        setup.seed = 77;
        setup.you = own;
        setup.room.map = "missile";
        tln::proto::MatchPlayer p;
        p.id = int32_t(own);
        p.name = "Soldier1";
        p.force = 11;
        p.spray = 1;
        setup.players.push_back(p);
        w = std::make_unique<tln::GameWorld>(app);
        w->start_loading(setup, false);
        const double end = eng::now() + 30.0;
        while (!w->ready() && !w->load_failed.load() && eng::now() < end) {
            w->update(0.016f);
            eng::sleep_for(0.001);
        }
        ASSERT_TRUE(w->ready()) << w->load_status();
        app.frame_time = 100.0;
        w->alive = false;
        w->camera.eye = {-300, 150, 0};
        w->camera.yaw = 90;
        w->camera.pitch = -10;
        tln::Camera::update(w->camera, float(width) / float(height));
    }
    void TearDown() override
    {
        w.reset();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }

    eng::Image frame()
    {
        const float black[4] = {0, 0, 0, 1};
        app.device->begin_frame(black);
        tln::FrameDescription d;
        d.picture_width = width;
        d.picture_height = height;
        d.area_width = float(width);
        d.area_height = float(height);
        const float clear[4] = {0.02f, 0.02f, 0.018f, 1.0f};
        app.frame_pipe.begin(d, clear);
        w->draw();
        app.frame_pipe.end();
        eng::Image image;
        EXPECT_TRUE(app.device->read_back(image));
        app.device->present();
        return image;
    }
    struct Rgb {
        int r, g, b;
    };
    Rgb colour_at(const eng::Image& im, eng::Vec3 point)
    {
        float x = 0, y = 0;
        EXPECT_TRUE(tln::Camera::project(w->camera, point, float(width), float(height), x, y));
        const uint32_t px = uint32_t(std::clamp(int(x), 0, width - 1));
        const uint32_t py = uint32_t(std::clamp(int(y), 0, height - 1));
        const uint8_t* p = &im.pixels[(size_t(py) * im.width + px) * 4];
        return {p[0], p[1], p[2]};
    }
    int brightness_at(const eng::Image& im, eng::Vec3 point)
    {
        const Rgb c = colour_at(im, point);
        return c.r + c.g + c.b;
    }
};

TEST_F(EffectsPicture, MarksPuffsABlastAndSmokeOnTheMissileMap)
{
    for (size_t i = 0; i < tln::effect_art::count; ++i) EXPECT_TRUE(w->effect_pictures[i]) << i;
    EXPECT_TRUE(w->cartridge_render_model);
    EXPECT_TRUE(w->shotgun_cartridge_render_model);
    EXPECT_TRUE(w->spray_pictures.count(1));

    const eng::Image before = frame();
    const double now = app.frame_time;
    tln::effects_rng().seed(tln::effects_rng_seed);
    // A scorch mark on the floor block's top, away from its edges.
    w->effects.marks.push_back({{0, 50, -20}, {0, 1, 0}, tln::effect_art::scorch, 60, 0.5f,
                                tln::effect_colour(18, 16, 14, 200)});
    // Bullet marks and their dust on the wall block's face.
    for (int i = 0; i < 5; ++i) w->add_bullet_mark({450, 130 + 12.0f * float(i), -30 + 15.0f * float(i)}, {-1, 0, 0});
    w->effects.blasts.push_back({{200, 0, -160}, now - 0.3, true});
    w->smokes.push_back({{250, 0, 220}, now + 14.0, now - 2.0});
    w->sprays.push_back({{450, 160, 30}, {-1, 0, 0}, 1, own, now});
    // The self-test's throw: a grenade in the air ahead, drawn with its model.
    EXPECT_TRUE(w->autotest_throw(tln::grenade_blast));
    ASSERT_EQ(w->grenades.size(), 1u);
    EXPECT_NEAR(w->grenades[0].position.x, -300.0f + 55.0f * std::cos(0.17453292f), 0.01f);
    const eng::Image after = frame();
    const std::string path = std::string(TLN_ARTEFACT_DIR) + "/effects_missile.png";
    const std::vector<uint8_t> png = eng::encode_png(after);
    EXPECT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size())) << path;

    // The scorch darkens the floor under it, not beside it.
    const int scorched = brightness_at(after, {0, 50, -20});
    const int beside = brightness_at(after, {0, 50, 35});
    EXPECT_LT(scorched + 30, beside) << scorched << " vs " << beside;
    EXPECT_LT(scorched + 30, brightness_at(before, {0, 50, -20}));
    // The blast's orange fireball on the right, the grey smoke on the left.
    const Rgb fire = colour_at(after, {200, 150, -160});
    EXPECT_GT(fire.r, fire.b + 60) << fire.r << " " << fire.g << " " << fire.b;
    const Rgb smoke = colour_at(after, {250, 120, 220}), ground = colour_at(before, {250, 120, 220});
    EXPECT_GT(std::abs(smoke.r - ground.r) + std::abs(smoke.g - ground.g) + std::abs(smoke.b - ground.b), 60);
    EXPECT_LT(std::abs(smoke.r - smoke.b), 30);
}

} // namespace
