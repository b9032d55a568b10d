// The graphics device's own CPU cost on Mesa's software renderer under a
// private Xvfb: one frame of 1,000 draws with state changes between them
// (program, blend, texture, uniform data), and uniform ring writes. The GPU
// work of the draws (tiny quads) is waited for outside the timed part.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "eng/gfx/gles_device.h"
#include "eng/tests/xvfb_display.h"
#include "eng/window/window.h"

namespace {

using namespace eng;

// Measures the CPU cost of DeviceGLES calls. Each benchmark builds its own Scene, which opens
// display, window and device in turn and then creates the resources, and skips itself unless the
// scene came up. The two frame benchmarks share one pattern of state changes; one ends each step
// with a draw, the other only flushes the state, so their difference points at the draw calls.
// Both finish and present with the timer paused. The third works without frames and writes
// straight into the mapped uniform ring.
const char* const vs = R"(#version 300 es
uniform highp vec4 dev_Flip;
layout(std140) uniform type_Object { highp vec4 tint; highp vec4 offset; } Object;
in highp vec2 in_var_POSITION;
out highp vec2 varying_TEXCOORD0;
void main() {
    varying_TEXCOORD0 = in_var_POSITION;
    gl_Position = vec4(in_var_POSITION * 0.02 + Object.offset.xy, 0.0, 1.0);
    gl_Position.y *= dev_Flip.x;
}
)";
// Samples the texture and multiplies by the tint, so the texture changes affect the output of
// draws using this program.
const char* const ps_a = R"(#version 300 es
precision highp float;
layout(std140) uniform type_Object { highp vec4 tint; highp vec4 offset; } Object;
uniform highp sampler2D SPIRV_Cross_CombinedTexSamp;
in highp vec2 varying_TEXCOORD0;
layout(location = 0) out highp vec4 out_var_SV_Target;
void main() { out_var_SV_Target = texture(SPIRV_Cross_CombinedTexSamp, varying_TEXCOORD0) * Object.tint; }
)";
// Uses the tint alone and ignores both the texture and the vertex shader's varying. Its uniform
// block must keep the same layout as in the other shaders, because the same buffers feed all of
// them.
const char* const ps_b = R"(#version 300 es
precision highp float;
layout(std140) uniform type_Object { highp vec4 tint; highp vec4 offset; } Object;
layout(location = 0) out highp vec4 out_var_SV_Target;
void main() { out_var_SV_Target = Object.tint; }
)";
const ShaderEntry entries[] = {{"vs", vs, 300}, {"ps_a", ps_a, 300}, {"ps_b", ps_b, 300}};
// The count 3 must match the length of entries. The binding numbers must match the slots the
// frames use: 0 for texture and sampler, 1 for the type_Object block.
const ShaderModule module = {"bench", nullptr, entries, 3, "t:Tex=0;s:Samp=0;b:type_Object=1",
                             nullptr};
const VertexElement layout_[] = {{0, 0, 0, 0}};

// Member order matters: destruction runs in reverse, so buffers, textures and programs are
// released before the device, the device before the window, and the window before the display it
// lives on.
struct Scene {
    engtest::XvfbDisplay xvfb{640, 480};
    Window window;
    std::unique_ptr<Device> device;
    DeviceGLES* dev = nullptr;
    std::shared_ptr<Program> programs[2];
    std::shared_ptr<Texture> textures[4];
    std::shared_ptr<Buffer> vertices;
    std::vector<std::shared_ptr<Buffer>> objects;
    BlendState* blends[2] = {};
    Sampler* sampler = nullptr;
    bool ok = false;

    Scene()
    {
        // Any early return leaves ok false, which is how the benchmarks learn that the rest was
        // not set up.
        if (!xvfb.ok() || !window.create(WindowDesc{U"bench", 640, 480, 0, true})) return;
        device = make_device_gles();
        // A non-owning view of the same object, needed for members of the concrete class such as
        // ring_alloc and flush_draw_state.
        dev = static_cast<DeviceGLES*>(device.get());
        DeviceDesc desc;
        // Asks for presents that do not wait for the display's refresh.
        desc.vsync = false;
        desc.native_display = window.display;
        if (!dev->init(reinterpret_cast<void*>(window.native_window), 640, 480, desc)) return;
        std::string error;
        programs[0] = dev->create_program(module, "vs", "ps_a", &error, layout_);
        programs[1] = dev->create_program(module, "vs", "ps_b", &error, layout_);
        uint8_t texel[4] = {200, 100, 50, 255};
        // All four hold the same colour but are separate objects, so switching between them is
        // still a real change of binding.
        for (auto& t : textures) {
            TextureDesc d;
            SubresourceData s{texel, 4};
            t = dev->create_texture(d, &s, 1);
        }
        // Two triangles as six x, y pairs, hence the 8-byte stride and the 6 vertices in the draw.
        // The vertex shader scales them by 0.02, which makes each quad about 6.4 by 4.8 pixels in
        // a 640 by 480 window.
        const float quad[12] = {0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1};
        vertices = dev->create_buffer(BufferKind::vertex, quad, sizeof quad, false);
        // One buffer per draw, so no draw in a frame overwrites another's data. They start without
        // contents and are filled before being bound; 32 bytes is the tint and the offset, four
        // floats each.
        for (int i = 0; i < 1000; ++i)
            objects.push_back(dev->create_buffer(BufferKind::uniform, nullptr, 32, true));
        BlendDesc b;
        blends[0] = dev->blend_state(b);
        // The same description is reused: the first state keeps its defaults, the second turns
        // blending on.
        b.enable = true;
        b.src_color = 3;
        b.dst_color = 4;
        blends[1] = dev->blend_state(b);
        sampler = dev->sampler(SamplerDesc{1, 1, 0, false});
        ok = programs[0] && programs[1];
    }
};

void BM_Frame1000Draws(benchmark::State& state)
{
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("no device");
        return;
    }
    DeviceGLES* dev = scene.dev;
    const float clear[4] = {0, 0, 0, 1};
    // Laid out as the shaders' Object block: the first four floats are the tint, the last four the
    // offset that the loop rewrites.
    float data[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    for (auto _ : state) {
        dev->begin_frame(clear);
        for (int i = 0; i < 1000; ++i) {
            // A menu-like mix: every 8 draws a program change, every 4 a
            // texture, every 16 a blend change, and fresh data for each.
            dev->set_program(scene.programs[(i / 8) % 2].get());
            // The periods differ so that changes overlap in varying ways: draw 20 uses program 0,
            // blend 1 and texture 1.
            dev->set_blend(scene.blends[(i / 16) % 2]);
            dev->set_texture(0, scene.textures[(i / 4) % 4].get());
            dev->set_sampler(0, scene.sampler);
            // Places the quads on a grid of 40 columns and 25 rows in clip space. Draw 85 is
            // column 5, row 2, so x is 5 / 20 - 1 = -0.75 and y is 2 / 12.5 - 1 = -0.84; the row
            // relies on integer division.
            data[4] = float(i % 40) / 20.0f - 1.0f;
            data[5] = float(i / 40) / 12.5f - 1.0f;
            dev->update_buffer(scene.objects[size_t(i)].get(), data, sizeof data);
            dev->set_uniform_buffer(1, scene.objects[size_t(i)].get());
            dev->set_vertex_buffer(scene.vertices.get(), 8);
            dev->draw(primitive_triangles, 6, 0);
        }
        state.PauseTiming();
        // The software renderer's own work stays out of the figure.
        glFinish();
        // Comes after glFinish and before the timer resumes, so neither pending rendering nor the
        // present itself is charged to the next frame.
        dev->present();
        state.ResumeTiming();
    }
    state.counters["draws"] = double(dev->draws_sent) / double(state.iterations());
}
BENCHMARK(BM_Frame1000Draws)->Unit(benchmark::kMicrosecond);

// The same frame without the draw calls themselves: the device's
// bookkeeping and the state calls it sends, not the driver's draw work.
void BM_Frame1000StateFlushes(benchmark::State& state)
{
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("no device");
        return;
    }
    DeviceGLES* dev = scene.dev;
    const float clear[4] = {0, 0, 0, 1};
    float data[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    for (auto _ : state) {
        dev->begin_frame(clear);
        for (int i = 0; i < 1000; ++i) {
            dev->set_program(scene.programs[(i / 8) % 2].get());
            dev->set_blend(scene.blends[(i / 16) % 2]);
            dev->set_texture(0, scene.textures[(i / 4) % 4].get());
            dev->set_sampler(0, scene.sampler);
            // Only x varies here; y stays 0, which is harmless because no quad is drawn.
            data[4] = float(i % 40) / 20.0f - 1.0f;
            dev->update_buffer(scene.objects[size_t(i)].get(), data, sizeof data);
            dev->set_uniform_buffer(1, scene.objects[size_t(i)].get());
            dev->set_vertex_buffer(scene.vertices.get(), 8);
            // Stands in for the draw: makes the device send the state set above, which is the work
            // being measured.
            dev->flush_draw_state();
        }
        state.PauseTiming();
        // Waits for the commands already sent, so their execution does not overlap the next timed
        // frame.
        glFinish();
        dev->present();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Frame1000StateFlushes)->Unit(benchmark::kMicrosecond);

void BM_UniformRingWrite(benchmark::State& state)
{
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("no device");
        return;
    }
    DeviceGLES* dev = scene.dev;
    size_t bytes = size_t(state.range(0));
    std::vector<uint8_t> data(bytes, 7);
    for (auto _ : state) {
        // The result is an offset from ring_map, not a pointer. Allocation and copy are both
        // timed, with no frame begun and no draw issued.
        size_t at = dev->ring_alloc(bytes);
        std::memcpy(dev->ring_map + at, data.data(), bytes);
        benchmark::DoNotOptimize(at);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
// The smallest size equals the Object block of the frame benchmarks; the larger ones show how the
// copy grows against the fixed cost of allocating.
BENCHMARK(BM_UniformRingWrite)->Arg(32)->Arg(256)->Arg(4096);

} // namespace
