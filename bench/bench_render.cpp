// The world renderer's CPU cost to record one frame of the fixture's
// "missile" on Mesa's software renderer under a private Xvfb: the frame
// pipeline's begin, the sky and level, 16 skinned soldiers each with a
// rifle, 200 sprites and 50 beams, the sun disc and the copy into the
// window. The time is the recording thread's own CPU time from the pipe's
// begin to its end. Two counters stand apart: record_wall_ms, the same span
// in wall time, which holds llvmpipe's rasterising of the picture when the
// copy into the window samples it, and gpu_wait_ms, the glFinish after the
// end. The window's begin and the swap stay outside all three.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <time.h>

#include <chrono>
#include <cmath>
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
#include "eng/gfx/device.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"
#include "eng/window/window.h"

namespace {

double thread_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct Scene {
    static constexpr int width = 1280, height = 720;
    engtest::XvfbDisplay xvfb{width, height};
    engtest::TempFolder folder{"bench-render"};
    eng::Window window;
    std::unique_ptr<eng::Device> device;
    cv1::data::GameData data;
    tln::FramePipe pipe;
    tln::WorldRenderer renderer;
    cv::Map map;
    tln::LevelDraw level;
    cv::Model soldier, rifle;
    tln::RenderHandle soldier_gpu, rifle_gpu;
    std::vector<eng::Mat4> pose, world, palette;
    std::shared_ptr<eng::Texture> flare;
    tln::Camera camera;
    bool ok = false;

    Scene()
    {
        if (!xvfb.ok() || folder.path.empty() || !cvtest::write_corvane_fixture(folder.path) ||
            !data.set_root(folder.path))
            return;
        if (!window.create(eng::WindowDesc{U"bench", width, height, 0, true})) return;
        device = eng::make_device_gles();
        eng::DeviceDesc desc;
        desc.vsync = false;
        desc.native_display = window.display;
        if (!device->init(reinterpret_cast<void*>(window.native_window), window.width,
                          window.height, desc))
            return;
        if (!pipe.init(device.get()) || !renderer.init(device.get())) return;
        renderer.textures.init(device.get(), &data);
        std::optional<cv::Map> loaded = cv::load_map(data, "missile", 7);
        if (!loaded) return;
        map = std::move(*loaded);
        renderer.set_map(map, level);
        while (!renderer.upload_step(100.0)) {
        }
        std::vector<cv::CharacterAsset> assets = cv::character_asset_paths(data, "artc");
        if (assets.empty()) return;
        std::optional<cv::Model> s = cv::assemble_character(data, assets[0], "", {}, nullptr);
        std::optional<cv::Model> r = cv::load_attachment_points(data, "cv_a_rifle_m4a1", nullptr);
        if (!s || !r) return;
        soldier = std::move(*s);
        rifle = std::move(*r);
        soldier_gpu = renderer.upload_model(soldier, 2);
        rifle_gpu = renderer.upload_model(rifle, 2);
        cv::Model::bind_pose(soldier, pose);
        cv::Model::turn_node(soldier, pose, world, cv::Model::node_index(soldier, "Bip01 Spine", 11),
                             20.0f, 10.0f);
        cv::Model::world_matrices(soldier, pose, world);
        cv::Model::skin_matrices(soldier, world, palette);
        flare = renderer.textures.load(1, "flare/4.tga");
        if (!flare) return;
        camera.eye = {-600, 180, -100};
        camera.yaw = 80;
        camera.pitch = -8;
        tln::Camera::update(camera, float(window.width) / float(window.height));
        ok = true;
    }

    void record_frame()
    {
        tln::FrameDescription d;
        d.picture_width = window.width;
        d.picture_height = window.height;
        d.area_width = float(window.width);
        d.area_height = float(window.height);
        d.fidelity = true;
        const float black[4] = {0, 0, 0, 1};
        pipe.begin(d, black);
        tln::LightRecord light;
        light.sun = map.sun;
        renderer.begin_frame(camera, light, 1.0);
        renderer.draw_sky(level, camera);
        renderer.draw_level(level, camera);
        const int hand = cv::Model::node_index(soldier, "Bip01 R Hand", 12);
        for (int i = 0; i < 16; ++i) {
            eng::Vec3 at{float(i % 4) * 120.0f - 100.0f, 0.0f, float(i / 4) * 120.0f - 200.0f};
            eng::Mat4 place = eng::Mat4::rotation_y(float(i) * 22.5f) * eng::Mat4::translation(at);
            renderer.draw_model(soldier_gpu.get(), place, &palette, tln::Rgba{0.92f, 0.95f, 1.05f, 1});
            renderer.draw_model(rifle_gpu.get(), rifle.grip * world[size_t(hand)] * place, nullptr,
                                tln::Rgba{});
        }
        for (int i = 0; i < 200; ++i)
            renderer.add_sprite(flare, {float(i % 20) * 30.0f - 300.0f, 100.0f + float(i / 20) * 15.0f, 0},
                                0xC0FFFFFFu, nullptr, i % 2, 30.0f, float(i) * 0.1f, 1.0f);
        for (int i = 0; i < 50; ++i)
            renderer.add_beam(flare, {-400.0f, 150.0f, float(i) * 10.0f - 250.0f},
                              {400.0f, 120.0f, float(i) * 12.0f - 300.0f}, 0xFFFFFFFFu, nullptr, 4.0f);
        tln::FinishLight sun{map.sun, {1, 0.95f, 0.85f}, {-map.sun.x, -map.sun.y, -map.sun.z}};
        pipe.finish_opaque(camera, sun);
        renderer.bind_frame();
        renderer.draw_sprites(camera);
        pipe.end();
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void BM_RecordMissileFrame(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no display, device or fixture");
        return;
    }
    const float black[4] = {0, 0, 0, 1};
    // Warm the caches (programs, framebuffers, buffers) first.
    s.device->begin_frame(black);
    s.record_frame();
    glFinish();
    s.device->present();
    double wait_ms = 0.0, wall_ms = 0.0;
    for (auto _ : state) {
        // The window's frame (its back buffer after the last swap) is the
        // application's, outside the recording.
        s.device->begin_frame(black);
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = thread_cpu_ms();
        s.record_frame();
        const double cpu_end = thread_cpu_ms();
        const auto recorded = std::chrono::steady_clock::now();
        glFinish();
        const auto finished = std::chrono::steady_clock::now();
        s.device->present();
        state.SetIterationTime((cpu_end - cpu_start) * 1e-3);
        wall_ms += std::chrono::duration<double, std::milli>(recorded - start).count();
        wait_ms += std::chrono::duration<double, std::milli>(finished - recorded).count();
    }
    const double n = double(state.iterations());
    state.counters["record_wall_ms"] = wall_ms / n;
    state.counters["gpu_wait_ms"] = wait_ms / n;
}
BENCHMARK(BM_RecordMissileFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
