// The match effects' frame: update_effects then draw_effects with the pools
// full (96 spent cases falling onto a floor and bouncing, 220 marks, 400
// puffs, 16 smoke clouds of 18 puffs each, two blasts), recorded into the
// world renderer's queues without a device, so the figure is the CPU's
// alone. The queue is emptied between frames outside the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "client/app.h"
#include "client/world/world.h"
#include "eng/log.h"

namespace {

struct StandInTexture final : eng::Texture {
    uint64_t native_handle() const override { return 1; }
};

std::shared_ptr<eng::CollisionTree> floor_tree()
{
    const std::vector<eng::Vec3> v = {{-5000, 0, -5000}, {5000, 0, -5000}, {5000, 0, 5000}, {-5000, 0, 5000}};
    const std::vector<uint32_t> i = {0, 2, 1, 0, 3, 2};
    auto tree = std::make_shared<eng::CollisionTree>();
    tree->build(v, i, {});
    return tree;
}

void fill(tln::GameWorld& w, double now)
{
    using tln::MatchEffects;
    w.effects = MatchEffects{};
    w.smokes.clear();
    for (size_t i = 0; i < tln::cases_kept; ++i) {
        MatchEffects::SpentCase c;
        c.position = {float(i) * 10.0f, 120.0f, 0};
        c.velocity = {180, 150, -20};
        c.tilt_rate = 20;
        c.yaw_rate = 4;
        c.born = now;
        w.effects.cases.push_back(c);
    }
    for (size_t i = 0; i < tln::marks_kept; ++i)
        w.effects.marks.push_back({{float(i), 0, 100}, {0, 1, 0}, uint8_t(tln::effect_art::bullet_mark + i % 3), 8.0f,
                                   0.3f, tln::effect_colour(34, 31, 28, 235)});
    for (size_t i = 0; i < tln::puffs_kept; ++i) {
        MatchEffects::Puff p;
        p.position = {float(i), 50, 200};
        p.velocity = {10, 20, 0};
        p.picture = tln::effect_art::crash_smoke;
        p.start = now;
        p.life = 1e6f;
        p.start_size = 10;
        p.end_size = 40;
        p.spin = 0.3f;
        p.colour = tln::effect_colour(170, 165, 158, 150);
        w.effects.puffs.push_back(p);
    }
    for (int i = 0; i < 16; ++i) w.smokes.push_back({{float(i) * 300.0f, 0, 500}, now + 14.0, now - 2.0 + i * 0.01});
    w.effects.blasts.push_back({{0, 0, 300}, now - 0.1, true});
    w.effects.blasts.push_back({{300, 0, 300}, now - 0.1, false});
}

void BM_EffectsUpdateAndDraw(benchmark::State& state)
{
    eng::set_log_sink([](int, const std::string&) {});
    auto app = std::make_unique<tln::App>();
    tln::GameWorld w(*app);
    w.collision = floor_tree();
    for (auto& picture : w.effect_pictures) picture = std::make_shared<StandInTexture>();
    const double now = 100.0;
    app->frame_time = now;
    fill(w, now);
    size_t queued = 0;
    int frames = 0;
    for (auto _ : state) {
        w.update_effects(1.0f / 144.0f, now);
        w.draw_effects(now);
        state.PauseTiming();
        queued = w.renderer.queued_sprites();
        w.renderer = tln::WorldRenderer{};
        // Settled cases cost less: the pools start again every few seconds
        // of frames so most frames see cases in the air.
        if (++frames % 600 == 0) fill(w, now);
        state.ResumeTiming();
    }
    state.counters["queued"] = double(queued);
    state.counters["live"] = double(w.effects.cases.size() + w.effects.marks.size() + w.effects.puffs.size() +
                                    w.smokes.size() * tln::smoke_puffs + w.effects.blasts.size());
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_EffectsUpdateAndDraw)->Unit(benchmark::kMicrosecond);

} // namespace
