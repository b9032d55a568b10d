// The renderer's tests on a real device: Mesa under a private Xvfb, the
// Corvane fixture folder as data root, a frame pipeline over the whole
// window and a world renderer; frames are read back from the window.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Render/camera.h"
#include "Game/Render/frame_pipe.h"
#include "Game/Render/world_renderer.h"
#include "data/assets.h"
#include "data/game_data.h"
#include "data/map.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "data/tests/fixtures/model_fixture.h"
#include "eng/files.h"
#include "eng/gfx/device.h"
#include "eng/image.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"
#include "eng/window/window.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace rendertest {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline Rgb pixel(const eng::Image& im, int x, int y)
{
    x = std::clamp(x, 0, int(im.width) - 1);
    y = std::clamp(y, 0, int(im.height) - 1);
    const uint8_t* p = &im.pixels[(size_t(y) * im.width + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

// How many pixels of two pictures of one size differ in colour.
inline int pixels_apart(const eng::Image& a, const eng::Image& b)
{
    int apart = 0;
    for (int y = 0; y < int(a.height); ++y)
        for (int x = 0; x < int(a.width); ++x) {
            const Rgb p = pixel(a, x, y), q = pixel(b, x, y);
            apart += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    return apart;
}

// A plain picture of RGBA8 texels, rows from the top.
inline std::shared_ptr<eng::Texture>
picture_of(eng::Device& device, const std::vector<uint32_t>& texels, int32_t width, int32_t height)
{
    eng::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    const eng::SubresourceData level{texels.data(), uint32_t(width) * 4};
    return device.create_texture(desc, &level, 1);
}

inline std::ostream& operator<<(std::ostream& o, const Rgb& c)
{
    return o << "(" << c.r << "," << c.g << "," << c.b << ")";
}

inline int brightness(const Rgb& c)
{
    return c.r + c.g + c.b;
}

// A posed soldier: his model, palette and node world matrices.
struct Soldier {
    cv::Model model;
    std::vector<eng::Mat4> pose, world, palette;
};

class RenderScene : public ::testing::Test {
protected:
    int width = 0, height = 0; // the window's
    engtest::XvfbDisplay xvfb;
    engtest::TempFolder folder{"render"};
    eng::Window window;
    std::unique_ptr<eng::Device> device;
    cv1::data::GameData data;
    tln::FramePipe pipe;
    tln::WorldRenderer renderer;
    std::vector<std::string> log;

    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // Mesa keeps its compiler's allocations for the process's life.
        __lsan_disable();
#endif
        ASSERT_TRUE(xvfb.ok()) << xvfb.error;
        eng::set_log_sink([this](int, const std::string& text) { log.push_back(text); });
        std::string error;
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder.path, &error)) << error;
        ASSERT_TRUE(data.set_root(folder.path));
        ASSERT_TRUE(window.create(eng::WindowDesc{U"render", 320, 180, 0, true}));
        width = window.width;
        height = window.height;
        device = eng::make_device_gles();
        eng::DeviceDesc desc;
        desc.native_display = window.display;
        ASSERT_TRUE(device->init(reinterpret_cast<void*>(window.native_window), window.width,
                                 window.height, desc));
        ASSERT_TRUE(pipe.init(device.get()));
        ASSERT_TRUE(renderer.init(device.get()));
        renderer.textures.init(device.get(), &data);
    }
    void TearDown() override
    {
        for (const std::string& line : log)
            EXPECT_EQ(line.rfind("OpenGL ES: draw refused", 0), std::string::npos) << line;
        device.reset(); // what the renderer holds outlives it safely
        eng::set_log_sink(nullptr);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }

    tln::FrameDescription whole_window() const
    {
        tln::FrameDescription d;
        d.picture_width = width;
        d.picture_height = height;
        d.area_width = width;
        d.area_height = height;
        return d;
    }

    cv::Map load(const char* name)
    {
        std::string error;
        std::optional<cv::Map> map = cv::load_map(data, name, 7, &error);
        EXPECT_TRUE(map) << error;
        return map ? std::move(*map) : cv::Map{};
    }

    // The map set on the renderer with all its pictures up.
    void upload_level(const cv::Map& map, tln::LevelDraw& level)
    {
        renderer.set_map(map, level);
        while (!renderer.upload_step(12.0)) {
        }
    }

    static tln::LightRecord light_of(const cv::Map& map)
    {
        tln::LightRecord light;
        light.sun = map.sun;
        for (int i = 0; i < 6; ++i)
            light.values[i] = map.light[i];
        return light;
    }

    // The camera of the missile scenes: behind the floor block, looking
    // along +X at the wall block, a little down.
    tln::Camera scene_camera() const
    {
        tln::Camera c;
        c.eye = {-300, 150, 0};
        c.yaw = 90;
        c.pitch = -10;
        tln::Camera::update(c, float(width) / float(height));
        return c;
    }

    // Posed by the motion at that time (none for an empty name), then his
    // spine turned by that yaw.
    Soldier soldier(const char* force, const std::string& motion, float time = 0.25f,
                    float spine_yaw = 0.0f)
    {
        Soldier s;
        std::vector<cv::CharacterAsset> assets = cv::character_asset_paths(data, force);
        EXPECT_FALSE(assets.empty());
        if (assets.empty()) return s;
        std::string error;
        std::optional<cv::Model> model = cv::assemble_character(data, assets[0], "", {}, &error);
        EXPECT_TRUE(model) << error;
        if (!model) return s;
        s.model = std::move(*model);
        cv::Model::bind_pose(s.model, s.pose);
        if (std::optional<cv::ModelAnimation> clip =
                cv::load_character_motions(data, s.model, motion))
            cv::Model::pose(s.model, *clip, time, true, s.pose);
        if (spine_yaw != 0.0f)
            cv::Model::turn_node(s.model, s.pose, s.world,
                                 cv::Model::node_index(s.model, "Bip01 Spine", 11), spine_yaw, 0.0f);
        cv::Model::world_matrices(s.model, s.pose, s.world);
        cv::Model::skin_matrices(s.model, s.world, s.palette);
        return s;
    }

    // One frame: the pipe begins, the world frame starts, `body` draws, the
    // pipe ends into the window; the window's pixels come back.
    template <class Body>
    eng::Image frame(const tln::Camera& camera, const tln::LightRecord& light, Body body,
                     const tln::FrameDescription* description = nullptr)
    {
        const float black[4] = {0, 0, 0, 1};
        device->begin_frame(black);
        const float clear[4] = {0.02f, 0.02f, 0.018f, 1.0f};
        pipe.begin(description ? *description : whole_window(), clear);
        renderer.begin_frame(camera, light, 1.0);
        body();
        pipe.end();
        eng::Image image;
        EXPECT_TRUE(device->read_back(image));
        device->present();
        return image;
    }

    static void save(const eng::Image& image, const std::string& name)
    {
        std::vector<uint8_t> png = eng::encode_png(image);
        std::string path = std::string(TLN_ARTEFACT_DIR) + "/" + name + ".png";
        EXPECT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size())) << path;
    }

    bool logged(const std::string& prefix) const
    {
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
    size_t logged_count(const std::string& text) const
    {
        size_t n = 0;
        for (const std::string& line : log)
            if (line == text) ++n;
        return n;
    }
};

// The soldier's world matrix: a turn about Y by (yaw - 90), then the place.
inline eng::Mat4 soldier_matrix(eng::Vec3 position, float yaw)
{
    return eng::Mat4::rotation_y(yaw - 90.0f) * eng::Mat4::translation(position);
}

} // namespace rendertest
