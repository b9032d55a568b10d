// A match for the benchmarks that draw one: Mesa's software renderer under
// a private Xvfb, a window of the size asked (1280 x 720 unless), the fixture's "missile" loaded to
// ready, 16 other soldiers posed, armed and firing, 64 tracers in flight and 50 map lamps for the
// coronas' sight tests, the finishing passes on.
//
// A frame is begin (the device's frame and the pipeline's), update_and_draw
// (the world's update and draw), end (the picture finished, copied and
// presented).
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/world/world.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"
#include "game/proto/match_world.h"

namespace benchrig {

struct MatchRig {
    static constexpr int others = 16;
    static constexpr double frame_step = 1.0 / 144.0;

    int32_t width = 1280, height = 720;
    engtest::XvfbDisplay xvfb{1920, 1080};
    engtest::TempFolder folder{"bench-match-frame"};
    std::unique_ptr<tln::App> app;
    tln::FrameDescription description;
    uint32_t frames = 0;

    MatchRig()
    {
        eng::set_log_sink([](int, const std::string&) {});
    }
    MatchRig(int32_t w, int32_t h) : MatchRig()
    {
        width = w;
        height = h;
    }
    ~MatchRig()
    {
        app.reset(); // its window goes before the display
        eng::set_log_sink(nullptr);
    }
    MatchRig(const MatchRig&) = delete;
    MatchRig& operator=(const MatchRig&) = delete;

    // A world ready to draw, or false with the benchmark marked as skipped.
    bool ready(benchmark::State& state)
    {
        const char* why = set_up();
        if (!why) return true;
        state.SkipWithError(why);
        return false;
    }

    void begin()
    {
        const float black[4] = {0, 0, 0, 1};
        const float clear[4] = {0.02f, 0.02f, 0.018f, 1.0f};
        app->device->begin_frame(black);
        app->frame_pipe.begin(description, clear);
    }

    void update_and_draw()
    {
        tln::GameWorld& w = *app->world;
        ++frames;
        app->frame_time += frame_step;
        const double now = app->frame_time;
        // 64 tracers of every age in flight; a third of the soldiers firing.
        w.tracers.clear();
        for (int t = 0; t < 64; ++t)
            w.tracers.push_back({{0, 150, float(t) * 10.0f},
                                 {2500, 150, float(t) * 10.0f},
                                 now - 0.001 * double((t + frames) % 40),
                                 0,
                                 uint32_t(2 + t % others)});
        int k = 0;
        for (auto& [id, s] : w.soldiers)
            if (id != w.own_id && (k++ + frames) % 3 == 0) s.last_shot_at = now;
        w.update(float(frame_step));
        w.draw();
    }

    void end()
    {
        app->frame_pipe.end();
        app->device->present();
    }

private:
    const char* set_up()
    {
        app = std::make_unique<tln::App>();
        if (!xvfb.ok() || folder.path.empty() || !cvtest::write_corvane_fixture(folder.path) ||
            !app->data.set_root(folder.path) ||
            !app->window.create(eng::WindowDesc{U"bench", width, height, 0, true}))
            return "no display or fixture";
        eng::DeviceDesc desc;
        desc.vsync = false;
        desc.native_display = app->window.display;
        if (!app->device->init(reinterpret_cast<void*>(app->window.native_window),
                               app->window.width, app->window.height, desc) ||
            !app->frame_pipe.init(app->device))
            return "no device";
        // The content folder's corona picture is no part of the fixture: a
        // white one of the device's stands in.
        {
            eng::TextureDesc picture;
            picture.width = picture.height = 4;
            const std::vector<uint8_t> white(4 * 4 * 4, 255);
            const eng::SubresourceData level{white.data(), 16};
            app->frame_pipe.corona_picture = app->device->create_texture(picture, &level, 1);
        }
        app->picture_width = app->window.width;
        app->picture_height = app->window.height;
        app->settings.fidelity = true;
        app->settings.fidelity_style.coronas = true;
        app->settings.keys[size_t(tln::action::blood)] = 0;

        constexpr uint16_t rifle = 10; // m4a1
        tln::proto::MatchSetup setup;
        setup.seed = 4242;
        setup.you = 1;
        setup.room.map = "missile";
        setup.room.mode = 0;
        for (int32_t id = 1; id <= others + 1; ++id) {
            tln::proto::MatchPlayer p;
            p.id = id;
            p.name = "Soldier" + std::to_string(id);
            p.team = uint8_t(id % 2);
            p.force = id % 2 ? 0 : 11;
            p.loadout.weapons = {rifle, 39, 54, 51, tln::no_weapon, tln::no_weapon};
            setup.players.push_back(p);
        }
        tln::GameWorld& w = *(app->world = std::make_unique<tln::GameWorld>(*app));
        w.start_loading(setup, false);
        const double end = eng::now() + 60;
        while (!w.ready() && !w.load_failed.load() && eng::now() < end)
            w.update(0.016f);
        if (!w.ready()) return "the world did not become ready";

        app->frame_time = 100.0;
        w.alive = true;
        w.move.pos = {-300, 0, 0};
        w.move.on_ground = 1;
        w.move_prev = w.move;
        w.yaw = 90;
        w.select_weapon(0);
        int i = 0;
        for (auto& [id, s] : w.soldiers) {
            if (id == w.own_id) continue;
            s.alive = true;
            s.weapon = rifle;
            const float a = float(i++) * 0.39f;
            s.position = {std::cos(a) * 400.0f, 0, std::sin(a) * 400.0f};
            s.yaw = float(i * 23 % 360) - 180.0f;
            s.flags = tln::proto::soldier_alive | tln::proto::soldier_on_ground;
        }
        for (int l = 0; l < 50; ++l) {
            cv::MapLamp lamp;
            const float a = float(l) * 0.1257f;
            lamp.position = {std::cos(a) * 900.0f, 280.0f, std::sin(a) * 900.0f};
            lamp.size1 = 60;
            lamp.size2 = 200;
            lamp.color = 0xFFC080;
            w.map->lamps.push_back(lamp);
        }
        description.picture_width = app->picture_width;
        description.picture_height = app->picture_height;
        description.area_width = float(app->picture_width);
        description.area_height = float(app->picture_height);
        description.fidelity = true;
        return nullptr;
    }
};

} // namespace benchrig
