// Fragments a frame shades, per pixel, on Mesa's software renderer. The
// counters are the figures; the time is that of the counting as well.
//   BM_MatchFragmentsPerPixel  the match of match_rig.h, warm, its view model
//       hidden (that pass clears the depth and stencil the count lives in).
//       Every fragment of the 3-D passes that passes the depth test adds one
//       to the picture's stencil (the device leaves the stencil state
//       alone); after the frame eight passes, one per stencil bit, add the
//       bits up in a counting picture that is read back. "world" is that
//       count per picture pixel; the copy into the window adds one fragment
//       per pixel of the window on top of it.
//   BM_SignInFragmentsPerPixel  the whole application on the server list at
//       1600 x 900 with the account window up: the area of every GUI
//       triangle inside its clip rectangle, summed per window pixel ("gui"),
//       which is what the GUI pass shades; "cpu_ms" the processor time of
//       every thread of the process a frame, frames run back to back.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <vector>

#include "Game/Render/shaders.h"
#include "bench/cpu_time.h"
#include "client/ui_state.h"
#include "live_rig.h"
#include "match_rig.h"

namespace {

// [SECTION] The stencil count of the 3-D passes

const char* const vs_count = R"(#version 300 es
in highp vec2 in_var_POSITION;
in highp vec2 in_var_TEXCOORD0;
out highp vec2 varying_TEXCOORD0;
void main() {
    varying_TEXCOORD0 = in_var_TEXCOORD0;
    gl_Position = vec4(in_var_POSITION, 0.0, 1.0);
}
)";

const char* const ps_count = R"(#version 300 es
precision highp float;
in highp vec2 varying_TEXCOORD0;
layout(location = 0) out highp vec4 out_var_SV_Target;
void main() { out_var_SV_Target = vec4(varying_TEXCOORD0.x); }
)";

const eng::ShaderEntry count_entries[] = {{"vs_count", vs_count, 300}, {"ps_count", ps_count, 300}};
const eng::ShaderModule count_module = {"count", nullptr, count_entries, 2, "", nullptr};

struct StencilCount {
    eng::Device* device = nullptr;
    std::shared_ptr<eng::Program> program;
    std::shared_ptr<eng::Buffer> quads;
    std::shared_ptr<eng::Texture> target;
    eng::BlendState* add = nullptr;
    eng::DepthState* no_depth = nullptr;
    eng::RasterState* no_cull = nullptr;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;

    bool init(eng::Device* d, int32_t w, int32_t h)
    {
        device = d;
        width = w;
        height = h;
        std::string error;
        program = d->create_program(count_module, "vs_count", "ps_count", &error, tln::quad_layout);
        // Quad b writes 2^b / 255: the additive blend sums the set bits.
        std::vector<tln::QuadVertex> v;
        for (int b = 0; b < 8; ++b) {
            const float value = float(1 << b) / 255.0f;
            for (auto [x, y] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 1}})
                v.push_back({float(x), float(y), value, 0});
        }
        quads = d->create_buffer(eng::BufferKind::vertex, v.data(), v.size() * sizeof v[0], false);
        eng::TextureDesc desc;
        desc.width = w;
        desc.height = h;
        desc.render_target = true;
        target = d->create_texture(desc, nullptr, 0);
        add = d->blend_state({true, 1, 1, 0, 1, 1, 0, 15, false});
        no_depth = d->depth_state({false, false});
        no_cull = d->raster_state({0, 0, 0.0f, 0.0f});
        pixels.resize(size_t(w) * size_t(h) * 4);
        return program && quads && target;
    }

    static void arm()
    {
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    }

    // The fragments counted in depth's stencil since its last clear.
    uint64_t read(eng::Texture* depth)
    {
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        eng::TargetView view{target.get(), 0};
        device->set_targets(&view, 1, depth, 0);
        device->set_viewport({0, 0, float(width), float(height)});
        const float zero[4] = {0, 0, 0, 0};
        device->clear_color(target.get(), 0, zero);
        device->set_program(program.get());
        device->set_blend(add);
        device->set_depth(no_depth);
        device->set_raster(no_cull);
        device->set_vertex_buffer(quads.get(), sizeof(tln::QuadVertex));
        for (int b = 0; b < 8; ++b) {
            glStencilFunc(GL_EQUAL, 1 << b, 1u << b);
            device->draw(eng::primitive_triangles, 6, uint32_t(b) * 6);
        }
        glDisable(GL_STENCIL_TEST);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        uint64_t sum = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            sum += pixels[i];
        device->set_blend(nullptr);
        device->set_depth(nullptr);
        return sum;
    }
};

void BM_MatchFragmentsPerPixel(benchmark::State& state)
{
    benchrig::MatchRig rig;
    if (!rig.ready(state)) return;
    rig.app->settings.hide_weapon = true;
    StencilCount count;
    if (!count.init(rig.app->device, rig.description.picture_width,
                    rig.description.picture_height)) {
        state.SkipWithError("no counting target");
        return;
    }
    for (int i = 0; i < 30; ++i) {
        rig.begin();
        rig.update_and_draw();
        rig.end();
    }
    double fragments = 0;
    for (auto _ : state) {
        StencilCount::arm();
        rig.begin();
        rig.update_and_draw();
        rig.app->frame_pipe.end();
        fragments += double(count.read(rig.app->frame_pipe.depth_target()));
        rig.app->device->present();
    }
    const double pixels = double(count.width) * double(count.height);
    state.counters["world"] = fragments / double(state.iterations()) / pixels;
}
BENCHMARK(BM_MatchFragmentsPerPixel)->Unit(benchmark::kMillisecond)->Iterations(20);

// [SECTION] The GUI's triangles

// The area of triangle a, b, c inside the rectangle.
double area_inside(ImVec2 a, ImVec2 b, ImVec2 c, const ImVec4& clip)
{
    std::vector<ImVec2> poly{a, b, c}, next;
    auto cut = [&](auto inside, auto meet) {
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            ImVec2 p = poly[i], q = poly[(i + 1) % poly.size()];
            bool pi = inside(p), qi = inside(q);
            if (pi) next.push_back(p);
            if (pi != qi) next.push_back(meet(p, q));
        }
        poly.swap(next);
    };
    auto at_x = [](float x) {
        return [x](ImVec2 p, ImVec2 q) {
            float t = (x - p.x) / (q.x - p.x);
            return ImVec2(x, p.y + (q.y - p.y) * t);
        };
    };
    auto at_y = [](float y) {
        return [y](ImVec2 p, ImVec2 q) {
            float t = (y - p.y) / (q.y - p.y);
            return ImVec2(p.x + (q.x - p.x) * t, y);
        };
    };
    cut([&](ImVec2 p) { return p.x >= clip.x; }, at_x(clip.x));
    cut([&](ImVec2 p) { return p.x <= clip.z; }, at_x(clip.z));
    cut([&](ImVec2 p) { return p.y >= clip.y; }, at_y(clip.y));
    cut([&](ImVec2 p) { return p.y <= clip.w; }, at_y(clip.w));
    double twice = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        ImVec2 p = poly[i], q = poly[(i + 1) % poly.size()];
        twice += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::abs(twice) / 2.0;
}

double gui_area(const ImDrawData* data, size_t* triangles)
{
    double sum = 0;
    if (!data) return 0;
    const ImVec4 screen(data->DisplayPos.x, data->DisplayPos.y,
                        data->DisplayPos.x + data->DisplaySize.x,
                        data->DisplayPos.y + data->DisplaySize.y);
    for (const ImDrawList* list : data->CmdLists)
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) continue;
            const ImVec4 clip(
                std::max(cmd.ClipRect.x, screen.x), std::max(cmd.ClipRect.y, screen.y),
                std::min(cmd.ClipRect.z, screen.z), std::min(cmd.ClipRect.w, screen.w));
            if (clip.z <= clip.x || clip.w <= clip.y) continue;
            for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                const ImDrawIdx* idx = &list->IdxBuffer[int(cmd.IdxOffset + i)];
                const ImDrawVert* v = &list->VtxBuffer[int(cmd.VtxOffset)];
                sum += area_inside(v[idx[0]].pos, v[idx[1]].pos, v[idx[2]].pos, clip);
                ++*triangles;
            }
        }
    return sum;
}

void BM_SignInFragmentsPerPixel(benchmark::State& state)
{
    benchrig::LiveRig rig;
    std::unique_ptr<tln::App> app = rig.started(state);
    if (!app) return;
    if (!benchrig::LiveRig::frames_until(
            *app, [](tln::App& a) { return a.screen == tln::Screen::servers; }, 20.0)) {
        state.SkipWithError("the server list never came");
        return;
    }
    app->ui->create_account = true;
    app->ui->signin_open = true;
    // The window fades in over its first fifth of a second.
    const double shown = app->frame_time + 1.0;
    while (app->frame_time < shown)
        app->frame();
    double area = 0;
    size_t triangles = 0;
    const double cpu_start = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        app->frame();
        area += gui_area(ImGui::GetDrawData(), &triangles);
    }
    state.counters["cpu_ms"] =
        (cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_start) * 1000.0 / double(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const double n = double(state.iterations());
    state.counters["gui"] = area / n / (double(size.x) * double(size.y));
    state.counters["triangles"] = double(triangles) / n;
    state.counters["window_width"] = size.x;
}
BENCHMARK(BM_SignInFragmentsPerPixel)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace
