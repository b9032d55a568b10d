// The OpenGL ES device on a real context: Mesa's software renderer under a
// private Xvfb. Every frame a test draws is read back and compared; one test
// scene is saved as a PNG under the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/gfx/bc_decode.h"
#include "eng/gfx/gles_device.h"
#include "eng/image.h"
#include "eng/log.h"
#include "eng/tests/xvfb_display.h"
#include "eng/window/window.h"
#include "imgui.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace eng;

// [SECTION] A small shader module in the renderer's conventions

const char* const vs_main = R"(#version 300 es
uniform highp vec4 dev_Flip;
layout(std140) uniform type_Frame { highp vec4 tint; highp vec4 offset; } Frame;
in highp vec2 in_var_POSITION;
in highp vec2 in_var_TEXCOORD0;
out highp vec2 varying_TEXCOORD0;
void main() {
    varying_TEXCOORD0 = in_var_TEXCOORD0;
    gl_Position = vec4(in_var_POSITION + Frame.offset.xy, Frame.offset.z, 1.0);
    gl_Position.y *= dev_Flip.x;
}
)";

// Writes the block's tint unchanged and ignores the texture coordinates, so a test that draws with
// it knows the exact source colour. The blend, depth, cull and ring tests lean on that when they
// work out what a pixel must be.
const char* const ps_colour = R"(#version 300 es
precision highp float;
layout(std140) uniform type_Frame { highp vec4 tint; highp vec4 offset; } Frame;
in highp vec2 varying_TEXCOORD0;
layout(location = 0) out highp vec4 out_var_SV_Target;
void main() { out_var_SV_Target = Frame.tint; }
)";

// The sampler's name joins a texture called Tex and a sampler called Samp, which test_module puts
// in texture slot 0 and sampler slot 0. The sampled colour is multiplied by the tint, so a test
// wanting the plain texel must first set the tint to 1, 1, 1, 1.
const char* const ps_texture = R"(#version 300 es
precision highp float;
layout(std140) uniform type_Frame { highp vec4 tint; highp vec4 offset; } Frame;
uniform highp sampler2D SPIRV_Cross_CombinedTexSamp;
in highp vec2 varying_TEXCOORD0;
layout(location = 0) out highp vec4 out_var_SV_Target;
void main() { out_var_SV_Target = texture(SPIRV_Cross_CombinedTexSamp, varying_TEXCOORD0) * Frame.tint; }
)";

// Reads the texel under the fragment without a sampler, and reports which
// row the device's flip makes of it.
const char* const ps_fetch = R"(#version 300 es
precision highp float;
uniform highp vec4 dev_Flip;
uniform highp sampler2D SPIRV_Cross_CombinedOtherSPIRV_Cross_DummySampler;
in highp vec2 varying_TEXCOORD0;
layout(location = 0) out highp vec4 out_var_SV_Target;
void main() {
    float row = dev_Flip.y + dev_Flip.z * gl_FragCoord.y;
    out_var_SV_Target = texelFetch(SPIRV_Cross_CombinedOtherSPIRV_Cross_DummySampler, ivec2(0, 0), 0);
    if (row < 1.0) out_var_SV_Target = vec4(1.0, 1.0, 0.0, 1.0);
}
)";

// The stray "+;" is a deliberate syntax error, so this entry fails at the compile step, before any
// link is tried.
const char* const ps_broken = R"(#version 300 es
precision highp float;
layout(location = 0) out highp vec4 out_var_SV_Target;
void main() { out_var_SV_Target = vec4(1.0) +; }
)";

// Compiles by itself, because an input with no writer is legal in a single shader. The failure
// comes at the link, where vs_main offers no matching output, so this entry reaches the error path
// that ps_broken stops short of.
const char* const ps_unlinkable = R"(#version 300 es
precision highp float;
in highp vec3 varying_NEVER_WRITTEN;
layout(location = 0) out highp vec4 out_var_SV_Target;
void main() { out_var_SV_Target = vec4(varying_NEVER_WRITTEN, 1.0); }
)";

// Needs a version 310 partner, since GLSL ES does not link shaders of different versions. The bgra
// swizzle marks its output: a red tint comes out blue, so a blue pixel shows that this shader drew
// it.
const char* const ps_310 = R"(#version 310 es
precision highp float;
layout(std140) uniform type_Frame { highp vec4 tint; highp vec4 offset; } Frame;
in highp vec2 varying_TEXCOORD0;
layout(location = 0) out highp vec4 out_var_SV_Target;
void main() { out_var_SV_Target = Frame.tint.bgra; }
)";

// The number in each entry is the GLSL version its source declares, and it must agree with the
// #version line. There is no ps_absent here on purpose: a test asks for that name to see the
// lookup fail.
const ShaderEntry entries[] = {
    {"vs_main", vs_main, 300},       {"ps_colour", ps_colour, 300},
    {"ps_texture", ps_texture, 300}, {"ps_fetch", ps_fetch, 300},
    {"ps_broken", ps_broken, 300},   {"ps_unlinkable", ps_unlinkable, 300},
    {"ps_310", ps_310, 310},
};
// The binding string gives slots by name: textures after t, samplers after s, uniform blocks after
// b. The combined names in the fragment shaders are matched against it, so Other lands in texture
// slot 1, and type_Frame sits in uniform slot 0, where draw_quad binds the frame buffer.
const ShaderModule test_module = {"test",
                                  nullptr,
                                  entries,
                                  sizeof entries / sizeof entries[0],
                                  "t:Tex=0,Other=1;s:Samp=0,Pnt=1;b:type_Frame=0",
                                  nullptr};

// The 8 in the second element is the byte offset of u in Vertex: two floats of four bytes come
// before it. A change to Vertex has to be repeated here.
const VertexElement quad_layout[] = {{0, 0, 0, 0}, {2, 0, 8, 0}};

// Four packed floats, 16 bytes, copied to the vertex buffer as they are. The size doubles as the
// stride given to set_vertex_buffer, so six vertices fill exactly 96 bytes.
struct Vertex {
    float x, y, u, v;
};

// Clip space with y up, as the shaders write it; (u, v) 0,0 at the top left.
std::vector<Vertex> quad(float x0, float y0, float x1, float y1)
{
    // Two triangles that share the diagonal from (x1, y0) to (x0, y1). The corner (x0, y0) takes
    // texture coordinate 0,0, so for an upright image y0 must be the larger y. With (-1, 1, 1, -1)
    // both triangles run clockwise on screen.
    return {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1},
            {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
}

// Mirrors the std140 block type_Frame: two vec4 of 16 bytes and no padding, 32 bytes together. The
// order of the two arrays must stay that of the block, because the struct is uploaded byte for
// byte.
struct Frame {
    float tint[4];
    float offset[4];
};

// Channels are held as int so that near can subtract them without wrapping. The defaulted
// comparison is exact; colours that go through rounding are compared with near instead.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// Found by gtest through the argument's namespace, so a failed comparison prints the channels as
// numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Rgba& c)
{
    return o << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// Assumes tightly packed rows of four bytes per pixel with the top row first. In a 320 wide image
// (63, 7) starts at byte (7 x 320 + 63) x 4 = 9212. Nothing checks the coordinates, so callers
// keep them inside the image.
Rgba pixel(const Image& im, int x, int y)
{
    const uint8_t* p = &im.pixels[(size_t(y) * size_t(im.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Each channel has to be within the tolerance by itself; differences are not added up. The slack
// covers rounding: 0.5 x 255 is 127.5, which may be stored as 127 or 128.
bool near(const Rgba& a, const Rgba& b, int tolerance = 2)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

// [SECTION] Fixture

class GfxDevice : public ::testing::Test {
protected:
    // Declared before the window so that it is destroyed after it: members go in reverse order,
    // and the window needs its display until the end.
    engtest::XvfbDisplay xvfb;
    Window window;
    std::unique_ptr<Device> owned;
    // The same object as owned, typed so that tests can look at the GLES device's own fields. It
    // owns nothing and dangles after owned.reset() until start() sets it again.
    DeviceGLES* dev = nullptr;
    // Lines caught by the sink that SetUp installs, in the order they were logged. Tests that
    // start a second device clear it first, so that a match can't come from the first device's
    // lines.
    std::vector<std::string> log;
    std::shared_ptr<Buffer> frame_buffer, quad_buffer;
    std::shared_ptr<Program> colour_program;

    // A fatal failure here makes gtest skip the test body, so tests may take the display, the
    // window and the device as given. TearDown still runs after such a failure.
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // Mesa keeps allocations from its start and its compiler for the life
        // of the process, linked from its own globals; the leak checker cannot
        // tell them from the device's through the driver's frames, so it does
        // not count what is allocated while a device test runs.
        __lsan_disable();
#endif
        ASSERT_TRUE(xvfb.ok()) << xvfb.error;
        // Installed before the window and the device are made, because the lines tested in
        // InitFindsEs3WithTheExtensionsAndLogsTheGpu are written during init. The lambda holds
        // this, so the sink must be removed before the fixture goes.
        eng::set_log_sink([this](int, const std::string& text) { log.push_back(text); });
        ASSERT_TRUE(window.create(WindowDesc{U"device", 320, 200, 0, true}));
        start();
    }
    void TearDown() override
    {
        // Resources go first, then the device that made them, while the window and its display are
        // still alive as members. Resetting a pointer that a test has already dropped does
        // nothing, so tests may release things early.
        frame_buffer.reset();
        quad_buffer.reset();
        colour_program.reset();
        owned.reset();
        // The hooks outlive the fixture. Without this reset, hidden extensions or a replaced swap
        // function would carry over into the next test's device.
        gles_test_hooks() = GlesTestHooks{};
        // Removed after the device is gone, so lines logged during its destruction still reach a
        // live vector.
        eng::set_log_sink(nullptr);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    // Makes a device on the existing window together with the buffers and program that tests
    // share. Tests that need a differently equipped device release the old resources and owned,
    // set gles_test_hooks(), and call this again; hooks set after init would come too late to hide
    // an extension.
    void start()
    {
        owned = make_device_gles();
        dev = static_cast<DeviceGLES*>(owned.get());
        DeviceDesc desc;
        desc.native_display = window.display;
        ASSERT_TRUE(dev->init(reinterpret_cast<void*>(window.native_window), window.width,
                              window.height, desc));
        // Created without contents, just with room for the 32 bytes of Frame; set_frame supplies
        // the values.
        frame_buffer = dev->create_buffer(BufferKind::uniform, nullptr, sizeof(Frame), true);
        // y runs from 1 down to -1, which puts texture coordinate 0,0 at the top left of the
        // target.
        std::vector<Vertex> q = quad(-1, 1, 1, -1);
        quad_buffer =
            dev->create_buffer(BufferKind::vertex, q.data(), q.size() * sizeof(Vertex), false);
        std::string error;
        colour_program =
            dev->create_program(test_module, "vs_main", "ps_colour", &error, quad_layout);
        ASSERT_TRUE(colour_program) << error;
    }
    // Fills the block for the draws that follow; nothing is drawn here. The offset is added in
    // clip space, so dx = 1 moves a quad by half the target's width. z is clip depth from -1 to 1,
    // and the default 0 lies in the middle.
    void set_frame(float r, float g, float b, float a, float dx = 0, float dy = 0, float z = 0)
    {
        Frame f{{r, g, b, a}, {dx, dy, z, 0}};
        dev->update_buffer(frame_buffer.get(), &f, sizeof f);
    }
    // The quad buffer over the whole target, drawn with the bound state.
    void draw_quad(Buffer* vertices = nullptr)
    {
        // Binds both buffers again for each draw, so a test has to set just the program, the
        // targets and the state it is about. The count is fixed at six: a replacement buffer must
        // hold at least six Vertex records, or the device refuses the draw.
        dev->set_uniform_buffer(0, frame_buffer.get());
        dev->set_vertex_buffer(vertices ? vertices : quad_buffer.get(), sizeof(Vertex));
        dev->draw(primitive_triangles, 6, 0);
    }
    // Reads the window, not the current target, and leaves the window's framebuffer bound. A test
    // that rendered to a texture has to blit it to window_color() first, and set its targets again
    // if it goes on drawing there. EXPECT is used since gtest's ASSERT cannot stand in a function
    // that returns a value.
    Image read()
    {
        Image im;
        EXPECT_TRUE(dev->read_back(im));
        return im;
    }
    // The search is limited to position 0, so this asks whether a line starts with the text. Tests
    // match prefixes because what follows is often the driver's own wording, or a number that
    // depends on the driver.
    bool logged_prefix(const std::string& prefix) const
    {
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

const float black[4] = {0, 0, 0, 1};

// [SECTION] Context and frames

TEST_F(GfxDevice, InitFindsEs3WithTheExtensionsAndLogsTheGpu)
{
    EXPECT_EQ(dev->kind(), renderer_gles);
    EXPECT_GE(dev->gl_major * 10 + dev->gl_minor, 30);
    EXPECT_TRUE(dev->s3tc);
    EXPECT_TRUE(dev->float_linear);
    EXPECT_TRUE(dev->border_clamp);
    EXPECT_TRUE(dev->anisotropy);
    EXPECT_NE(dev->ring_map, nullptr);
    EXPECT_FALSE(dev->name.empty());
    // The window's smallest size.
    EXPECT_EQ(dev->width, 320);
    EXPECT_EQ(dev->height, 200);
    EXPECT_TRUE(logged_prefix("GPU: " + dev->name + " ("));
    EXPECT_TRUE(
        logged_prefix("OpenGL ES: uniforms stream through a 24 MB ring (offsets aligned to "));
    // A request beyond the hardware limit is lowered to it, and a request for 0 becomes 1, which
    // means no multisampling.
    EXPECT_EQ(dev->max_samples(64), dev->gpu_max_samples);
    EXPECT_EQ(dev->max_samples(0), 1);
    // That 8 is cut to 4 holds just where the driver's limit is 4, so the check is skipped
    // elsewhere.
    if (dev->gpu_max_samples == 4) {
        EXPECT_EQ(dev->max_samples(8), 4);
    }
}

TEST_F(GfxDevice, BeginFrameClearsTheWholeWindowAndReadBackIsTopRowFirst)
{
    // Alpha is cleared to 0, yet the pixels below are expected with alpha 255: the window is read
    // back as opaque.
    const float teal[4] = {0, 0.5f, 0.5f, 0};
    dev->begin_frame(teal);
    // A red band over the top eight rows, through a top-left viewport.
    dev->set_viewport({0, 0, 64, 8});
    dev->set_program(colour_program.get());
    set_frame(1, 0, 0, 1);
    draw_quad();
    Image im = read();
    ASSERT_EQ(im.width, 320);
    ASSERT_EQ(im.height, 200);
    // The quad fills the viewport, which covers columns 0 to 63 and rows 0 to 7. Its first and
    // last pixels and the row just beneath show that the band is not a row off and is not mirrored
    // to the bottom.
    EXPECT_EQ(pixel(im, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(im, 63, 7), (Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(im, 0, 8), Rgba{0, 128, 128, 255})) << pixel(im, 0, 8);
    EXPECT_TRUE(near(pixel(im, 300, 199), Rgba{0, 128, 128, 255})) << pixel(im, 300, 199);
    dev->present();
}

TEST_F(GfxDevice, ResizeNeedsBothSidesPositive)
{
    // One zero side is enough to refuse, even with a valid other side, and the old size stays in
    // force.
    EXPECT_FALSE(dev->resize(0, 600));
    EXPECT_EQ(dev->width, 320);
    EXPECT_TRUE(dev->resize(100, 80));
    // The window's colour texture has no storage of its own to resize, but its description must
    // follow: 100 x 80 pixels of four bytes are 32000 bytes.
    EXPECT_EQ(dev->window_color()->desc.width, 100);
    EXPECT_EQ(dev->window_color()->byte_size, 100u * 80 * 4);
    // The surface still has the window's size: the next frame follows it.
    dev->begin_frame(black);
    EXPECT_EQ(dev->width, 320);
}

TEST_F(GfxDevice, ShutdownTwiceIsSafeAndResourcesMayOutliveTheDevice)
{
    TextureDesc d;
    d.width = d.height = 4;
    // Held past the end of its device on purpose. The fixture's quad_buffer and colour_program
    // also outlive it, since TearDown releases them after owned is already gone.
    auto t = dev->create_texture(d, nullptr, 0);
    ASSERT_TRUE(t);
    dev->shutdown();
    dev->shutdown();
    owned.reset();
    t.reset(); // frees nothing twice, touches no dead device
    frame_buffer.reset();
    SUCCEED();
}

// [SECTION] Textures

TEST_F(GfxDevice, EveryFormatMakesImmutableStorageAndTakesItsLevels)
{
    struct Case {
        PixelFormat format;
        uint32_t pitch; // of 8 texels, or of 2 blocks
    };
    const Case cases[] = {
        {PixelFormat::rgba8, 32},
        {PixelFormat::r8, 8},
        {PixelFormat::r16f, 16},
        {PixelFormat::rg16f, 32},
        {PixelFormat::rgba16f, 64},
        {PixelFormat::r11g11b10f, 32},
        {PixelFormat::r32f, 32},
        {PixelFormat::bc1, 16},
        {PixelFormat::bc2, 32},
        {PixelFormat::bc3, 32},
        {PixelFormat::depth24_stencil8, 32},
        {PixelFormat::depth32f, 32},
    };
    // Large enough for the biggest level in the table: rgba16f needs 8 rows of 64 bytes, 512 in
    // all. Every format and level reads from the same zeros.
    std::vector<uint8_t> bytes(64 * 8, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        TextureDesc d;
        d.format = c.format;
        d.width = d.height = 8;
        d.levels = 4;
        SubresourceData levels[4];
        // The top level's pitch is reused for the levels of 4, 2 and 1 texels. A pitch larger than
        // the row is allowed, so this also passes padded rows through the upload.
        for (int i = 0; i < 4; ++i)
            levels[i] = {bytes.data(), c.pitch};
        auto t = dev->create_texture(d, levels, 4);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->desc.format, c.format);
        // The size kept with the texture must match what the shared helper computes from the same
        // description.
        EXPECT_EQ(t->byte_size, texture_byte_size(d));
        EXPECT_NE(t->native_handle(), 0u);
        // Storage only, as render targets are made.
        EXPECT_TRUE(dev->create_texture(d, nullptr, 0));
    }
    EXPECT_FALSE(logged_prefix("OpenGL ES: texture"));
}

TEST_F(GfxDevice, UploadsThatDoNotFitTheDataAreRefusedBeforeGl)
{
    uint8_t bytes[64] = {};
    TextureDesc d;
    d.width = d.height = 4;
    d.levels = 3;
    // Tight pitches for 4, 2 and 1 texels of four bytes. This is the valid case; the refusals
    // after it differ from a valid upload in one respect, so each points at one check.
    SubresourceData three[3] = {{bytes, 16}, {bytes, 8}, {bytes, 4}};
    EXPECT_TRUE(dev->create_texture(d, three, 3));
    EXPECT_FALSE(dev->create_texture(d, three, 2));   // not layers x levels
    EXPECT_FALSE(dev->create_texture(d, nullptr, 3)); // no data array
    SubresourceData short_pitch[3] = {{bytes, 12}, {bytes, 8}, {bytes, 4}};
    EXPECT_FALSE(dev->create_texture(d, short_pitch, 3)); // a row is 16 bytes
    SubresourceData null_level[3] = {{bytes, 16}, {nullptr, 8}, {bytes, 4}};
    EXPECT_FALSE(dev->create_texture(d, null_level, 3));
    d.levels = 4; // 4 x 4 has three levels
    SubresourceData four[4] = {{bytes, 16}, {bytes, 8}, {bytes, 4}, {bytes, 4}};
    EXPECT_FALSE(dev->create_texture(d, four, 4));
    TextureDesc bad = d;
    // One level makes the level count valid again, which leaves the format as the reason for the
    // refusal.
    bad.levels = 1;
    bad.format = PixelFormat(12);
    EXPECT_FALSE(dev->create_texture(bad, three, 1));
    TextureDesc bc;
    bc.format = PixelFormat::bc1;
    bc.width = 8;
    bc.height = 4;
    // Eight texels are two blocks of 8 bytes, so a row needs 16. Counting a single block, or
    // counting texels as if uncompressed, would give the wrong limit here.
    SubresourceData one_block_row{bytes, 8}; // two blocks need 16
    EXPECT_FALSE(dev->create_texture(bc, &one_block_row, 1));
    // A cube asks for six faces whatever its layer count says.
    TextureDesc cube;
    cube.kind = texture_cube;
    cube.width = cube.height = 2;
    cube.layers = 1;
    // All six faces share one pointer, with a pitch of 8 for two texels of four bytes. Just the
    // number of entries differs between the two calls below.
    SubresourceData faces[6];
    for (auto& f : faces)
        f = {bytes, 8};
    EXPECT_FALSE(dev->create_texture(cube, faces, 1));
    EXPECT_TRUE(dev->create_texture(cube, faces, 6));
}

TEST_F(GfxDevice, SampledTextureReachesTheWindowTheRightWayUp)
{
    // 2 x 2: red, green on the top row; blue, white below.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    TextureDesc d;
    d.width = d.height = 2;
    SubresourceData s{texels, 8};
    auto t = dev->create_texture(d, &s, 1);
    ASSERT_TRUE(t);
    std::string error;
    auto program = dev->create_program(test_module, "vs_main", "ps_texture", &error, quad_layout);
    ASSERT_TRUE(program) << error;
    dev->begin_frame(black);
    dev->set_program(program.get());
    dev->set_texture(0, t.get());
    dev->set_sampler(0, dev->sampler(SamplerDesc{0, 1, 0, false}));
    set_frame(1, 1, 1, 1);
    draw_quad();
    Image im = read();
    // The four points lie deep inside the four quarters of the window: x = 5 is u = 0.02 and x =
    // 300 is u = 0.94. A picture turned upside down would swap red with blue, and one mirrored
    // sideways red with green.
    EXPECT_EQ(pixel(im, 5, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(im, 300, 5), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(im, 5, 190), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixel(im, 300, 190), (Rgba{255, 255, 255, 255}));
}

// One BC1 block: colour 0 red, colour 1 blue; rows of indices 0, 1, 2, 3.
const uint8_t bc1_block[8] = {0x00, 0xf8, 0x1f, 0x00, 0x00, 0x55, 0xaa, 0xff};

TEST(BcDecode, Bc1PaletteRowsAndTransparentBlack)
{
    std::vector<uint8_t> out;
    // The arguments are the format number, the data and its size, the row pitch, the width and
    // height, and the output. In these tests 7 is BC1, 8 is BC2 and 9 is BC3. The output is four
    // bytes per texel whatever the format.
    ASSERT_TRUE(decode_bc(7, bc1_block, 8, 8, 4, 4, out));
    auto at = [&](int x, int y) {
        const uint8_t* p = &out[size_t(y * 4 + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(3, 1), (Rgba{0, 0, 255, 255}));
    // Red is (2 x 255 + 0 + 1) / 3 = 170 and blue is (0 + 255 + 1) / 3 = 85, both in integer
    // division. Index 3 mirrors the weights, as the next line checks.
    EXPECT_EQ(at(1, 2), (Rgba{170, 0, 85, 255})); // (2 red + blue + 1) / 3
    EXPECT_EQ(at(2, 3), (Rgba{85, 0, 170, 255}));

    // Colour 0 = colour 1: index 3 is transparent black in BC1, opaque in BC3.
    const uint8_t equal[8] = {0xe0, 0x07, 0xe0, 0x07, 0xff, 0xff, 0xff, 0xff};
    ASSERT_TRUE(decode_bc(7, equal, 8, 8, 4, 4, out));
    EXPECT_EQ(at(0, 0), (Rgba{0, 0, 0, 0}));
    // The first 8 bytes are the alpha block: both end points are 255 and the indices are 0, so
    // alpha is 255. The colour half is the same block that gave transparent black in BC1, so the
    // opaque green shows that BC3 does not use that mode.
    uint8_t bc3[16] = {255, 255, 0, 0, 0, 0, 0, 0};
    std::memcpy(bc3 + 8, equal, 8);
    ASSERT_TRUE(decode_bc(9, bc3, 16, 16, 4, 4, out));
    EXPECT_EQ(at(0, 0), (Rgba{0, 255, 0, 255}));
}

TEST(BcDecode, AlphaBlocksOfBc2AndBc3)
{
    std::vector<uint8_t> out;
    uint8_t bc2[16] = {0x21, 0x43, 0x65, 0x87, 0xa9, 0xcb, 0xed, 0x0f};
    std::memcpy(bc2 + 8, bc1_block, 8);
    ASSERT_TRUE(decode_bc(8, bc2, 16, 16, 4, 4, out));
    // Four bits per texel, low half of each byte first, so 0x21 gives texel 0 the value 1 and
    // texel 1 the value 2. Multiplying by 17 stretches 0..15 to 0..255. The last texel comes from
    // the high half of 0x0f, which is 0.
    EXPECT_EQ(out[3], 1 * 17);
    EXPECT_EQ(out[4 + 3], 2 * 17);
    EXPECT_EQ(out[15 * 4 + 3], 0);
    // Alpha 0 = 200, alpha 1 = 100, every index 2: (6 x 200 + 100 + 3) / 7.
    uint8_t bc3[16] = {200, 100};
    // Sixteen indices of three bits make 48 bits. They are gathered in one integer and then
    // written out as six bytes, lowest first, because an index may straddle two bytes.
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= uint64_t(2) << (3 * i);
    for (int i = 0; i < 6; ++i)
        bc3[2 + i] = uint8_t(bits >> (8 * i));
    std::memcpy(bc3 + 8, bc1_block, 8);
    ASSERT_TRUE(decode_bc(9, bc3, 16, 16, 4, 4, out));
    // (1200 + 100 + 3) / 7 = 1303 / 7, cut to 186.
    EXPECT_EQ(out[3], 186);
    // Alpha 0 <= alpha 1: indices 6 and 7 are 0 and 255.
    uint8_t low[16] = {10, 20};
    // Texel 0 takes index 6 and texel 1 index 7; the rest keep index 0. Having end points 10 and
    // 20 in rising order is what turns these two indices into the constants 0 and 255 instead of
    // blends.
    uint64_t six_seven = 6 | uint64_t(7) << 3;
    for (int i = 0; i < 6; ++i)
        low[2 + i] = uint8_t(six_seven >> (8 * i));
    std::memcpy(low + 8, bc1_block, 8);
    ASSERT_TRUE(decode_bc(9, low, 16, 16, 4, 4, out));
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[7], 255);
}

TEST(BcDecode, PartialBlocksAreCutAndShortDataRefused)
{
    // 5 x 3 texels: two blocks across, one down; texels beyond are dropped.
    uint8_t two[16];
    std::memcpy(two, bc1_block, 8);
    std::memcpy(two + 8, bc1_block, 8);
    // Filled beforehand so the size check shows that old contents are replaced: 5 x 3 texels of
    // four bytes are exactly 60 bytes, with no room left for the cut columns and row.
    std::vector<uint8_t> out = {1, 2, 3};
    ASSERT_TRUE(decode_bc(7, two, 16, 16, 5, 3, out));
    EXPECT_EQ(out.size(), 5u * 3 * 4);
    EXPECT_EQ(out[(0 * 5 + 4) * 4 + 0], 255); // column 4 is the second block's column 0
    // A refused call must leave the output as it was, so the single 9 has to survive all four
    // calls.
    std::vector<uint8_t> kept = {9};
    EXPECT_FALSE(decode_bc(7, two, 15, 16, 5, 3, kept)); // data one byte short
    EXPECT_FALSE(decode_bc(7, two, 16, 8, 5, 3, kept));  // pitch shorter than two blocks
    EXPECT_FALSE(decode_bc(6, two, 16, 16, 4, 4, kept)); // not a block format
    EXPECT_FALSE(decode_bc(7, nullptr, 16, 16, 4, 4, kept));
    EXPECT_EQ(kept, std::vector<uint8_t>{9});
}

TEST_F(GfxDevice, BcTexturesLookTheSameOnTheCardAndDecoded)
{
    std::string error;
    auto program = dev->create_program(test_module, "vs_main", "ps_texture", &error, quad_layout);
    ASSERT_TRUE(program) << error;
    // Takes the device and program as arguments, but set_frame and draw_quad work through the
    // fixture's dev, so d must be that same device. The format comes back with the picture because
    // the texture itself is released when the lambda returns.
    auto draw_bc = [&](DeviceGLES* d, std::shared_ptr<Program> p) {
        TextureDesc desc;
        desc.format = PixelFormat::bc1;
        desc.width = desc.height = 4;
        SubresourceData s{bc1_block, 8};
        auto t = d->create_texture(desc, &s, 1);
        EXPECT_TRUE(t);
        d->begin_frame(black);
        d->set_program(p.get());
        d->set_texture(0, t.get());
        d->set_sampler(0, d->sampler(SamplerDesc{0, 1, 0, false}));
        set_frame(1, 1, 1, 1);
        draw_quad();
        return std::make_pair(read(), t ? t->desc.format : PixelFormat::rgba8);
    };
    auto [card, card_format] = draw_bc(dev, program);
    EXPECT_EQ(card_format, PixelFormat::bc1);

    // The local program goes too, so nothing made by the first device is left when it is destroyed
    // and the second one takes over the window.
    program.reset();
    frame_buffer.reset();
    quad_buffer.reset();
    colour_program.reset();
    owned.reset();
    // Hidden before start(), because support is looked up while the device initialises. The DXT
    // formats are announced under several names, so leaving one visible could keep part of the
    // support.
    gles_test_hooks().hidden_extensions = {
        "GL_EXT_texture_compression_s3tc", "GL_EXT_texture_compression_dxt1",
        "GL_ANGLE_texture_compression_dxt3", "GL_ANGLE_texture_compression_dxt5"};
    log.clear();
    start();
    EXPECT_FALSE(dev->s3tc);
    EXPECT_TRUE(logged_prefix("GPU: "));
    bool says_decoded = false;
    for (const std::string& l : log)
        says_decoded |= l.find("DXT decoded") != std::string::npos;
    EXPECT_TRUE(says_decoded);
    program = dev->create_program(test_module, "vs_main", "ps_texture", &error, quad_layout);
    ASSERT_TRUE(program) << error;
    auto [decoded, decoded_format] = draw_bc(dev, program);
    EXPECT_EQ(decoded_format, PixelFormat::rgba8);
    ASSERT_EQ(card.pixels.size(), decoded.pixels.size());
    // One texel covers 80 x 50 pixels, so these rows and columns hit each of the 16 texels once,
    // away from their edges. near allows for the driver and the decoder rounding the blended
    // colours differently; the pure end colours are checked exactly below.
    for (int y : {10, 60, 110, 160})
        for (int x : {10, 100, 180, 300})
            EXPECT_TRUE(near(pixel(card, x, y), pixel(decoded, x, y))) << x << "," << y;
    EXPECT_EQ(pixel(decoded, 10, 10), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(decoded, 300, 60), (Rgba{0, 0, 255, 255}));
}

TEST_F(GfxDevice, FloatTargetAndBlitComeBackToTheWindow)
{
    TextureDesc d;
    d.format = PixelFormat::rgba16f;
    d.width = 16;
    d.height = 12;
    d.render_target = true;
    auto target = dev->create_texture(d, nullptr, 0);
    ASSERT_TRUE(target);
    TargetView view{target.get(), 0};
    dev->begin_frame(black);
    dev->set_targets(&view, 1, nullptr, 0);
    // Follows set_targets and covers the whole 16 x 12 target. The narrower one after the clear
    // takes its top 3 of 12 rows, measured from the top as in the window.
    dev->set_viewport({0, 0, 16, 12});
    const float grey[4] = {0.25f, 0.5f, 0.75f, 1};
    dev->clear_color(target.get(), 0, grey);
    // A green band over the target's top quarter.
    dev->set_viewport({0, 0, 16, 3});
    dev->set_program(colour_program.get());
    set_frame(0, 1, 0, 1);
    draw_quad();
    // The blit stretches 12 rows over 200, about 16.7 pixels each. The green band ends at row 50,
    // so y = 2 is green and y = 150 shows the clear colour: 0.25, 0.5 and 0.75 times 255 give 64,
    // 128 and 191.
    dev->blit(dev->window_color(), target.get());
    EXPECT_EQ(dev->bound_framebuffer, -1);
    uint64_t sent = dev->draws_sent;
    draw_quad(); // no target is current after a blit
    EXPECT_EQ(dev->draws_sent, sent);
    Image im = read();
    EXPECT_EQ(pixel(im, 10, 2), (Rgba{0, 255, 0, 255}));
    EXPECT_TRUE(near(pixel(im, 10, 150), Rgba{64, 128, 191, 255})) << pixel(im, 10, 150);
}

// [SECTION] Programs

TEST_F(GfxDevice, ShaderErrorsCarryTheDriversLog)
{
    std::string error;
    EXPECT_FALSE(dev->create_program(test_module, "vs_main", "ps_broken", &error, quad_layout));
    EXPECT_NE(error.find("error"), std::string::npos) << error;
    EXPECT_TRUE(logged_prefix("Shader test ps_broken: "));

    // Emptied so that the check after the link failure can't be satisfied by the compile message
    // from before.
    error.clear();
    EXPECT_FALSE(dev->create_program(test_module, "vs_main", "ps_unlinkable", &error, quad_layout));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(logged_prefix("Program test vs_main/ps_unlinkable: "));

    error.clear();
    EXPECT_FALSE(dev->create_program(test_module, "vs_main", "ps_absent", &error, quad_layout));
    EXPECT_EQ(error, "no GLSL for test ps_absent");
    EXPECT_TRUE(logged_prefix("Shader no GLSL for test ps_absent"));
    // The message is optional: with a null pointer the call must still fail in the normal way.
    EXPECT_FALSE(dev->create_program(test_module, "vs_main", "ps_absent", nullptr, quad_layout));
}

TEST_F(GfxDevice, AVersion310EntryLiftsItsPartnerTo310)
{
    std::string error;
    auto p = dev->create_program(test_module, "vs_main", "ps_310", &error, quad_layout);
    ASSERT_TRUE(p) << error;
    // The cache key is the module with name@version, so one source can be held at two versions.
    // The second entry is vs_main compiled again as 310 to match ps_310, beside the 300 one.
    EXPECT_EQ(dev->shaders.count({&test_module, "vs_main@310"}), 1u);
    EXPECT_EQ(dev->shaders.count({&test_module, "vs_main@300"}), 1u); // from the fixture's program
    dev->begin_frame(black);
    dev->set_program(p.get());
    set_frame(1, 0, 0, 1);
    draw_quad();
    EXPECT_EQ(pixel(read(), 30, 30), (Rgba{0, 0, 255, 255})); // tint.bgra
    // On an ES 3.0 context the same pair needs 3.1.
    dev->gl_minor = 0;
    // Without this, the vs_main@310 entry compiled above would still be there for the second
    // attempt.
    dev->shaders.clear();
    EXPECT_FALSE(dev->create_program(test_module, "vs_main", "ps_310", &error, quad_layout));
    EXPECT_EQ(error, "needs OpenGL ES 3.1");
}

TEST_F(GfxDevice, CombinedSamplersAndBlocksBindToTheModulesSlots)
{
    std::string error;
    auto p = dev->create_program(test_module, "vs_main", "ps_fetch", &error, quad_layout);
    ASSERT_TRUE(p) << error;
    auto* gl = static_cast<ProgramGL*>(p.get());
    ASSERT_EQ(gl->units.size(), 1u);
    // The combined name is split into its texture and sampler parts. Other is slot 1 in
    // test_module, while the dummy name stands for a fetch without a sampler and so has no slot,
    // shown as -1.
    EXPECT_EQ(gl->units[0].texture_slot, 1);  // "Other"
    EXPECT_EQ(gl->units[0].sampler_slot, -1); // the dummy sampler
    EXPECT_GE(gl->flip_location, 0);
    auto t = dev->create_program(test_module, "vs_main", "ps_texture", &error, quad_layout);
    ASSERT_TRUE(t);
    ASSERT_EQ(static_cast<ProgramGL*>(t.get())->units.size(), 1u);
    EXPECT_EQ(static_cast<ProgramGL*>(t.get())->units[0].texture_slot, 0);
    EXPECT_EQ(static_cast<ProgramGL*>(t.get())->units[0].sampler_slot, 0);
    EXPECT_EQ(static_cast<ProgramGL*>(t.get())->attributes.size(), 2u);

    // The texel from slot 1; the flip gives row 0 at the top of the window.
    const uint8_t magenta[4] = {255, 0, 255, 255};
    // The description keeps its defaults, and the data is a single texel of four bytes.
    TextureDesc d;
    SubresourceData s{magenta, 4};
    auto tex = dev->create_texture(d, &s, 1);
    dev->begin_frame(black);
    dev->set_program(p.get());
    dev->set_texture(1, tex.get());
    draw_quad();
    Image im = read();
    // gl_FragCoord.y lies at pixel centres, so the flipped row is 0.5 on the top line and 1.5 on
    // the next. The shader's test for less than 1.0 paints just the top line yellow; below it the
    // texel from slot 1 shows.
    EXPECT_EQ(pixel(im, 10, 0), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(pixel(im, 10, 1), (Rgba{255, 0, 255, 255}));
    // Drawing into a texture flips the other way: row 0 is still the top.
    TextureDesc rt;
    rt.width = 8;
    rt.height = 8;
    auto target = dev->create_texture(rt, nullptr, 0);
    TargetView v{target.get(), 0};
    dev->set_targets(&v, 1, nullptr, 0);
    dev->set_viewport({0, 0, 8, 8});
    draw_quad();
    // The target's 8 rows become 25 pixels each in the window. y = 0 is the yellow row and y = 100
    // falls in row 4, where the texel shows.
    dev->blit(dev->window_color(), target.get());
    im = read();
    EXPECT_EQ(pixel(im, 10, 0), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(pixel(im, 10, 100), (Rgba{255, 0, 255, 255}));
}

// [SECTION] State objects and draws

TEST_F(GfxDevice, StateObjectsAreCachedByDescriptor)
{
    BlendDesc b;
    b.enable = true;
    // Equal descriptors must yield the same object, so the pointers themselves are compared. The
    // pairs that differ in one field, down to a bias of 0.01, check that the field takes part in
    // the lookup.
    EXPECT_EQ(dev->blend_state(b), dev->blend_state(b));
    BlendDesc b2 = b;
    b2.alpha_to_coverage = true;
    EXPECT_NE(dev->blend_state(b2), dev->blend_state(b));
    EXPECT_EQ(dev->raster_state(RasterDesc{0, 0, 2.5f, 0}),
              dev->raster_state(RasterDesc{0, 0, 2.5f, 0}));
    EXPECT_NE(dev->raster_state(RasterDesc{0, 0, 2.5f, 0}),
              dev->raster_state(RasterDesc{0, 0, 2.5f, 0.01f}));
    EXPECT_EQ(dev->depth_state(DepthDesc{false, true}), dev->depth_state(DepthDesc{false, true}));
    EXPECT_EQ(dev->sampler(SamplerDesc{2, 2, 8, false}), dev->sampler(SamplerDesc{2, 2, 8, false}));
    EXPECT_NE(dev->sampler(SamplerDesc{2, 2, 8, false}), dev->sampler(SamplerDesc{2, 2, 8, true}));
    // Slots 16 and -1 lie just outside the table at either end. Both calls must be ignored rather
    // than write past it, and the loop confirms that no texture got in.
    dev->set_texture(16, dev->window_color());
    dev->set_sampler(-1, nullptr);
    for (TextureGL* t : dev->bound_textures)
        EXPECT_EQ(t, nullptr);
    EXPECT_EQ(renderer_name(0), "Automatic");
    // A number that is no known renderer falls back to the same name as 0.
    EXPECT_EQ(renderer_name(9), "Automatic");
    EXPECT_EQ(renderer_name(3), "OpenGL ES");
}

TEST_F(GfxDevice, BlendingMixesOverTheTarget)
{
    const float white[4] = {1, 1, 1, 1};
    dev->begin_frame(white);
    BlendDesc alpha;
    alpha.enable = true;
    // With these factors, half transparent red over white gives 1 x 0.5 + 1 x 0.5 = 1 for red and
    // 0 x 0.5 + 1 x 0.5 = 0.5 for green and blue, hence 255, 127, 127.
    alpha.src_color = 3;
    alpha.dst_color = 4;
    dev->set_blend(dev->blend_state(alpha));
    dev->set_program(colour_program.get());
    set_frame(1, 0, 0, 0.5f);
    draw_quad();
    EXPECT_TRUE(near(pixel(read(), 20, 20), Rgba{255, 127, 127, 255}, 2)) << pixel(read(), 20, 20);
    // Reverse subtract: destination minus source.
    BlendDesc sub;
    sub.enable = true;
    sub.src_color = 1;
    sub.dst_color = 1;
    // Starting from white: 1 - 0.25 = 0.75 is 191, 1 - 0.5 is 128 and 1 - 1 is 0. Subtracting the
    // other way round would give negative values, clamped to black.
    sub.color_op = 1;
    dev->begin_frame(white);
    dev->set_blend(dev->blend_state(sub));
    set_frame(0.25f, 0.5f, 1, 1);
    draw_quad();
    EXPECT_TRUE(near(pixel(read(), 20, 20), Rgba{191, 128, 0, 255})) << pixel(read(), 20, 20);
    dev->set_blend(nullptr);
}

TEST_F(GfxDevice, DepthTestKeepsTheNearerQuadAndWriteOnlyStillWrites)
{
    TextureDesc c;
    c.width = c.height = 16;
    auto colour = dev->create_texture(c, nullptr, 0);
    TextureDesc z = c;
    z.format = PixelFormat::depth24_stencil8;
    auto depth = dev->create_texture(z, nullptr, 0);
    ASSERT_TRUE(colour && depth);
    TargetView v{colour.get(), 0};
    dev->begin_frame(black);
    dev->set_targets(&v, 1, depth.get(), 0);
    dev->set_viewport({0, 0, 16, 16});
    dev->clear_color(colour.get(), 0, black);
    // 1.0 is the far end, so the first quad passes. Clip z maps to depth (z + 1) / 2: red is
    // stored at 0.25, green at 0.75 is hidden behind it, blue is drawn at 0.95 without a test, and
    // white at 0.975 is tested and fails.
    dev->clear_depth(depth.get(), 0, 1.0f);
    dev->set_program(colour_program.get());
    dev->set_depth(nullptr);            // test and write
    set_frame(1, 0, 0, 1, 0, 0, -0.5f); // near
    draw_quad();
    set_frame(0, 1, 0, 1, 0, 0, 0.5f); // far: hidden
    draw_quad();
    // Writing without testing: always passes.
    dev->set_depth(dev->depth_state(DepthDesc{false, true}));
    set_frame(0, 0, 1, 1, 0, 0, 0.9f);
    draw_quad();
    dev->set_depth(dev->depth_state(DepthDesc{true, false}));
    set_frame(1, 1, 1, 1, 0, 0, 0.95f); // behind the blue one just written
    draw_quad();
    dev->blit(dev->window_color(), colour.get());
    EXPECT_EQ(pixel(read(), 30, 30), (Rgba{0, 0, 255, 255}));
}

TEST_F(GfxDevice, CullingIsTheSameInTheWindowAndInTextures)
{
    // Clockwise on screen: top-left, top-right, bottom-left.
    std::vector<Vertex> tri = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {-1, -1, 0, 1}};
    auto buffer =
        dev->create_buffer(BufferKind::vertex, tri.data(), tri.size() * sizeof(Vertex), false);
    TextureDesc c;
    c.width = c.height = 16;
    auto target = dev->create_texture(c, nullptr, 0);
    // Set once for all six rounds: the program and the uniform contents stay in force across
    // begin_frame and changes of target.
    dev->set_program(colour_program.get());
    set_frame(1, 1, 1, 1);
    for (bool offscreen : {false, true}) {
        for (uint8_t cull : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
            SCOPED_TRACE(std::to_string(offscreen) + " cull " + std::to_string(cull));
            dev->begin_frame(black);
            if (offscreen) {
                TargetView v{target.get(), 0};
                dev->set_targets(&v, 1, nullptr, 0);
                dev->set_viewport({0, 0, 16, 16});
                dev->clear_color(target.get(), 0, black);
            }
            dev->set_raster(dev->raster_state(RasterDesc{cull, 0, 0, 0}));
            // Bound by hand because the triangle has three vertices; draw_quad would ask for six
            // and be refused.
            dev->set_uniform_buffer(0, frame_buffer.get());
            dev->set_vertex_buffer(buffer.get(), sizeof(Vertex));
            dev->draw(primitive_triangles, 3, 0);
            if (offscreen) dev->blit(dev->window_color(), target.get());
            // The triangle covers the upper left half, so (4, 4) lies inside it in both cases; off
            // screen it falls in the target's first texel. Cull 0 and 1 keep a clockwise triangle
            // and 2 removes it, whichever target is bound.
            Rgba top_left = pixel(read(), 4, 4);
            EXPECT_EQ(top_left.r, cull == 2 ? 0 : 255);
        }
    }
    dev->set_raster(nullptr);
}

TEST_F(GfxDevice, DrawsWithoutWhatTheyNeedAreRefused)
{
    dev->begin_frame(black);
    // Counts draws that actually went to GL. Each refusal below is seen by this number standing
    // still, and one valid draw raises it by one.
    uint64_t sent = dev->draws_sent;
    dev->set_program(nullptr);
    draw_quad();
    EXPECT_EQ(dev->draws_sent, sent);

    dev->set_program(colour_program.get());
    dev->set_uniform_buffer(0, frame_buffer.get());
    dev->set_vertex_buffer(quad_buffer.get(), sizeof(Vertex));
    // Seven vertices of 16 bytes need 112 bytes and the buffer has 96.
    dev->draw(primitive_triangles, 7, 0); // one vertex past the buffer
    EXPECT_EQ(dev->draws_sent, sent);
    EXPECT_TRUE(logged_prefix("OpenGL ES: draw refused: the vertices run past"));
    dev->set_vertex_buffer(nullptr, 0);
    dev->draw(primitive_triangles, 3, 0);
    EXPECT_EQ(dev->draws_sent, sent);

    dev->set_vertex_buffer(quad_buffer.get(), sizeof(Vertex));
    dev->draw_indexed(primitive_triangles, 3, 0); // no index buffer
    EXPECT_EQ(dev->draws_sent, sent);
    const uint32_t indices[3] = {0, 1, 2};
    auto ib = dev->create_buffer(BufferKind::index, indices, sizeof indices, false);
    dev->set_index_buffer(ib.get());
    // Starting at index 1, three indices would end at the fourth, but the buffer has three.
    dev->draw_indexed(primitive_triangles, 3, 1); // past the index buffer
    EXPECT_EQ(dev->draws_sent, sent);
    // The same draw from index 0 goes through, which shows that the earlier refusals came from
    // their own faults and not from some state left wrong.
    dev->draw_indexed(primitive_triangles, 3, 0);
    EXPECT_EQ(dev->draws_sent, sent + 1);

    // After the GUI's render no target is current.
    ImGui::CreateContext();
    // Keeps ImGui from writing its settings file beside the test.
    ImGui::GetIO().IniFilename = nullptr;
    ASSERT_TRUE(dev->gui_init());
    dev->gui_new_frame();
    ImGui::GetIO().DisplaySize = ImVec2(64, 48);
    ImGui::NewFrame();
    ImGui::Render();
    dev->gui_render();
    draw_quad();
    EXPECT_EQ(dev->draws_sent, sent + 1);
    // The backend is shut down while the ImGui context still exists, since it lives in that
    // context.
    dev->gui_shutdown();
    ImGui::DestroyContext();
}

TEST_F(GfxDevice, DestroyingATargetTextureLeavesNoCurrentTarget)
{
    TextureDesc c;
    c.width = c.height = 8;
    auto target = dev->create_texture(c, nullptr, 0);
    TargetView v{target.get(), 0};
    dev->set_targets(&v, 1, nullptr, 0);
    EXPECT_GT(dev->bound_framebuffer, 0);
    EXPECT_EQ(dev->framebuffers.size(), 1u);
    // Dropping the last reference must also drop the cached framebuffer that has the texture
    // attached. A kept entry would name a dead texture, and a later texture could be mistaken for
    // it.
    target.reset();
    EXPECT_EQ(dev->bound_framebuffer, -1);
    EXPECT_TRUE(dev->framebuffers.empty());
    uint64_t sent = dev->draws_sent;
    dev->set_program(colour_program.get());
    draw_quad();
    EXPECT_EQ(dev->draws_sent, sent);
}

TEST_F(GfxDevice, SamplingATextureThatIsTheTargetReadsNothing)
{
    std::string error;
    auto p = dev->create_program(test_module, "vs_main", "ps_texture", &error, quad_layout);
    TextureDesc c;
    c.width = c.height = 8;
    auto target = dev->create_texture(c, nullptr, 0);
    TargetView v{target.get(), 0};
    dev->set_targets(&v, 1, nullptr, 0);
    dev->set_program(p.get());
    dev->set_texture(0, target.get());
    set_frame(1, 1, 1, 1);
    draw_quad();
    // Reading a texture while rendering into it is undefined in GL, so the device binds texture 0
    // to the unit at draw time, although slot 0 still asks for the target.
    EXPECT_EQ(dev->applied_texture[0], 0u);
}

// [SECTION] The uniform ring

TEST_F(GfxDevice, UniformRingStreamsEachFramesValuesThroughThreeFencedSlices)
{
    dev->set_program(colour_program.get());
    uint64_t waits = dev->fence_waits;
    for (int frame = 0; frame < 12; ++frame) {
        dev->begin_frame(black);
        // The value differs in each frame, so a draw that read an older slice of the ring would
        // show the wrong red and green.
        float level = float(frame) / 11.0f;
        set_frame(level, 1 - level, 0, 1);
        set_frame(level, 1 - level, 0.5f, 1); // twice before a draw: uploaded once
        // Taken after both updates and before the draw. The offset moves during the draw, so the
        // values are written to the ring there, and just the last of the two sets is needed: blue
        // 0.5 is the 128 expected below.
        size_t before = dev->ring_offset;
        draw_quad();
        EXPECT_GT(dev->ring_offset, before);
        size_t after_first = dev->ring_offset;
        draw_quad(); // unchanged: the same range again
        EXPECT_EQ(dev->ring_offset, after_first);
        Rgba got = pixel(read(), 32, 24);
        EXPECT_TRUE(near(got, Rgba{int(std::lround(level * 255)),
                                   int(std::lround((1 - level) * 255)), 128, 255}))
            << frame << " " << got;
        dev->present();
        // Two presents fence two slices and wait on none; from the third on,
        // each waits on the fence of the slice it comes back to.
        EXPECT_EQ(dev->fence_waits - waits, uint64_t(frame >= 2 ? frame - 1 : 0));
    }
}

TEST_F(GfxDevice, WithoutBufferStorageUniformsAreOrdinaryBuffers)
{
    frame_buffer.reset();
    quad_buffer.reset();
    colour_program.reset();
    owned.reset();
    gles_test_hooks().hidden_extensions = {"GL_EXT_buffer_storage"};
    log.clear();
    // Runs with the extension already hidden, so init has to take the path without a mapped ring.
    // The pixel at the end shows that uniforms still reach the shader that way.
    start();
    EXPECT_EQ(dev->ring_map, nullptr);
    EXPECT_TRUE(
        logged_prefix("OpenGL ES: no EXT_buffer_storage; uniforms are made anew for each draw"));
    EXPECT_FALSE(static_cast<BufferGL*>(frame_buffer.get())->streamed);
    dev->begin_frame(black);
    dev->set_program(colour_program.get());
    set_frame(0, 0, 1, 1);
    draw_quad();
    EXPECT_EQ(pixel(read(), 10, 10), (Rgba{0, 0, 255, 255}));
}

// [SECTION] Lost context and the screenshot

EGLint lost_swap(EGLDisplay, EGLSurface)
{
    // Stands in for the real swap and reports the loss as an EGL error code, so the test needs no
    // driver that actually loses its context.
    return EGL_CONTEXT_LOST;
}

TEST_F(GfxDevice, LostContextIsReportedOnceAndPresentStops)
{
    gles_test_hooks().swap_buffers = lost_swap;
    dev->begin_frame(black);
    dev->present();
    EXPECT_TRUE(dev->lost);
    // Read after the failed present, so the comparison concerns the second call alone: a lost
    // device must not count another frame.
    uint64_t frame = dev->frame_number;
    dev->present();
    EXPECT_EQ(dev->frame_number, frame);
    // The comparison yields 0 or 1, so the sum counts exact matches. Two presents must leave a
    // single line.
    int lines = 0;
    for (const std::string& l : log)
        lines += l == "The graphics device was lost (EGL_CONTEXT_LOST)";
    EXPECT_EQ(lines, 1);
}

TEST_F(GfxDevice, SavesAScreenshotOfATestScene)
{
    const float sky[4] = {0.3f, 0.5f, 0.8f, 1};
    dev->begin_frame(sky);
    dev->set_program(colour_program.get());
    BlendDesc alpha;
    alpha.enable = true;
    alpha.src_color = 3;
    alpha.dst_color = 4;
    dev->set_blend(dev->blend_state(alpha));
    const float bands[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 0.75f}, {0, 0, 1, 0.5f}, {1, 1, 0, 0.25f}};
    for (int i = 0; i < 4; ++i) {
        // Each band is 16 wide and starts 16 to the right of the last, so the bands step down by 8
        // rows without overlapping, and each one blends with the sky alone.
        dev->set_viewport({float(i * 16), float(i * 8), 16, 24});
        set_frame(bands[i][0], bands[i][1], bands[i][2], bands[i][3]);
        draw_quad();
    }
    Image im = read();
    EXPECT_EQ(pixel(im, 4, 4), (Rgba{255, 0, 0, 255}));
    // The last band starts at row 24, so (60, 2) is still sky: 0.3, 0.5 and 0.8 times 255 are 77,
    // 128 and 204 after rounding.
    EXPECT_TRUE(near(pixel(im, 60, 2), Rgba{77, 128, 204, 255})) << pixel(im, 60, 2);
    std::vector<uint8_t> png = encode_png(im);
    ASSERT_FALSE(png.empty());
    std::string path = std::string(TLN_TEST_HELPER_DIR) + "/device_screenshot.png";
    ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));
    Image back;
    ASSERT_TRUE(decode_image(png.data(), png.size(), back, nullptr));
    // PNG is lossless, so the decoded pixels must equal the read-back bytes exactly. The decoding
    // uses the bytes in memory; of the file, just the writing is checked.
    EXPECT_EQ(back.pixels, im.pixels);
    dev->present();
}

} // namespace

namespace {

using namespace eng;

// [SECTION] More targets and states

TEST_F(GfxDevice, TargetMaskAndClearingTheSecondViewChooseTheDrawBuffers)
{
    TextureDesc c;
    c.width = c.height = 8;
    auto a = dev->create_texture(c, nullptr, 0);
    auto b = dev->create_texture(c, nullptr, 0);
    TargetView views[2] = {{a.get(), 0}, {b.get(), 0}};
    dev->begin_frame(black);
    dev->set_targets(views, 2, nullptr, 0);
    dev->set_viewport({0, 0, 8, 8});
    dev->clear_color(a.get(), 0, black);
    const float blue[4] = {0, 0, 1, 1};
    dev->clear_color(b.get(), 0, blue); // view 1 of the bound framebuffer
    GLint buffer0 = 0, buffer1 = 0;
    glGetIntegerv(GL_DRAW_BUFFER0, &buffer0);
    glGetIntegerv(GL_DRAW_BUFFER1, &buffer1);
    // GL ES lets draw buffer i be just GL_NONE or colour attachment i. Clearing the second view
    // alone therefore takes the pair none, attachment 1, and that setting remains after the clear.
    EXPECT_EQ(buffer0, GL_NONE);
    EXPECT_EQ(buffer1, GL_COLOR_ATTACHMENT1);
    // Target mask 1: the draw reaches the first view only.
    BlendDesc first_only;
    first_only.target_mask = 1;
    dev->set_blend(dev->blend_state(first_only));
    dev->set_program(colour_program.get());
    set_frame(1, 0, 0, 1);
    draw_quad();
    // The draw had to replace the draw buffers left by the clear. Had they stayed, red would have
    // gone to the second texture instead of the first.
    glGetIntegerv(GL_DRAW_BUFFER0, &buffer0);
    glGetIntegerv(GL_DRAW_BUFFER1, &buffer1);
    EXPECT_EQ(buffer0, GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(buffer1, GL_NONE);
    dev->blit(dev->window_color(), a.get());
    EXPECT_EQ(pixel(read(), 100, 100), (Rgba{255, 0, 0, 255}));
    dev->blit(dev->window_color(), b.get());
    EXPECT_EQ(pixel(read(), 100, 100), (Rgba{0, 0, 255, 255}));
    dev->set_blend(nullptr);
}

TEST_F(GfxDevice, ArrayLayersAndCubeFacesAreTargetsOfTheirOwn)
{
    TextureDesc arr;
    arr.kind = texture_array;
    arr.width = arr.height = 4;
    arr.layers = 3;
    auto layers = dev->create_texture(arr, nullptr, 0);
    ASSERT_TRUE(layers);
    const float green[4] = {0, 1, 0, 1}, red[4] = {1, 0, 0, 1};
    // The array is not a current target yet, so the clear has to attach the layer by itself.
    // Different colours in layers 1 and 2 show later whether the layer number was respected.
    dev->clear_color(layers.get(), 1, green); // through the scratch framebuffer
    dev->clear_color(layers.get(), 2, red);
    TextureDesc plain;
    plain.width = plain.height = 4;
    auto copy = dev->create_texture(plain, nullptr, 0);
    // Layer 2 as a target, then read through a blit of a 2-D copy.
    TargetView v{layers.get(), 2};
    dev->set_targets(&v, 1, nullptr, 0);
    uint8_t got[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, got);
    EXPECT_EQ(got[0], 255);
    EXPECT_EQ(got[1], 0);
    TargetView v1{layers.get(), 1};
    dev->set_targets(&v1, 1, nullptr, 0);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, got);
    EXPECT_EQ(got[1], 255);
    // One cached framebuffer for each layer that was set as a target. The two clears before added
    // none.
    EXPECT_EQ(dev->framebuffers.size(), 2u);

    TextureDesc cube;
    cube.kind = texture_cube;
    cube.width = cube.height = 4;
    auto faces = dev->create_texture(cube, nullptr, 0);
    ASSERT_TRUE(faces);
    // Six faces are counted though layers was left at its default: 4 x 4 texels x 4 bytes x 6 =
    // 384.
    EXPECT_EQ(faces->byte_size, 4u * 4 * 4 * 6);
    TargetView face{faces.get(), 4};
    dev->set_targets(&face, 1, nullptr, 0);
    dev->clear_color(faces.get(), 4, green);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, got);
    EXPECT_EQ(got[1], 255);
}

TEST_F(GfxDevice, MultisampledTargetsResolveThroughBlit)
{
    // Asks for 4 and works with what the driver grants, but fewer than 2 would leave nothing to
    // resolve.
    int32_t samples = dev->max_samples(4);
    ASSERT_GE(samples, 2);
    TextureDesc ms;
    ms.width = ms.height = 16;
    ms.samples = samples;
    auto target = dev->create_texture(ms, nullptr, 0);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->byte_size, 16u * 16 * 4 * uint64_t(samples));
    TargetView v{target.get(), 0};
    dev->begin_frame(black);
    dev->set_targets(&v, 1, nullptr, 0);
    dev->set_viewport({0, 0, 16, 16});
    dev->clear_color(target.get(), 0, black);
    dev->set_program(colour_program.get());
    set_frame(1, 1, 0, 1);
    draw_quad();
    TextureDesc plain;
    plain.width = plain.height = 16;
    auto resolved = dev->create_texture(plain, nullptr, 0);
    // Two steps, because GL ES resolves samples only between rectangles of the same size and
    // place. The plain 16 x 16 copy can then be stretched over the window.
    dev->blit(resolved.get(), target.get());
    dev->blit(dev->window_color(), resolved.get());
    EXPECT_EQ(pixel(read(), 50, 50), (Rgba{255, 255, 0, 255}));
    // Without the ES 3.1 function there is no multisampling.
    auto saved = dev->tex_storage_2d_multisample;
    dev->tex_storage_2d_multisample = nullptr;
    EXPECT_EQ(dev->max_samples(8), 1);
    EXPECT_FALSE(dev->create_texture(ms, nullptr, 0));
    // Puts the function back, so the device ends the test with the same entry points it started
    // with.
    dev->tex_storage_2d_multisample = saved;
}

TEST_F(GfxDevice, RasterOffsetAndTheFrontFaceFollowTheTarget)
{
    dev->begin_frame(black);
    dev->set_program(colour_program.get());
    dev->set_raster(dev->raster_state(RasterDesc{1, 0, 2.5f, 0}));
    set_frame(1, 1, 1, 1);
    draw_quad();
    GLfloat factor = 0;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    EXPECT_EQ(factor, 2.5f);
    // State reaches GL with the draw, so the queries make sense only after draw_quad.
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(front, GL_CW);
    // The same state object into a texture: sent again, front face flipped.
    TextureDesc c;
    c.width = c.height = 8;
    auto t = dev->create_texture(c, nullptr, 0);
    TargetView v{t.get(), 0};
    dev->set_targets(&v, 1, nullptr, 0);
    draw_quad();
    // vs_main multiplies y by the device's flip, which reverses the winding between the window and
    // a texture. The front face has to change with it, or culling would remove the opposite side
    // off screen.
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(front, GL_CCW);
    dev->set_raster(nullptr);
    draw_quad();
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

TEST_F(GfxDevice, BorderSamplerReadsWhiteOutsideAndDepthTexturesUseTheNearestTwin)
{
    const uint8_t texel[4] = {0, 0, 0, 255};
    TextureDesc d;
    SubresourceData s{texel, 4};
    auto t = dev->create_texture(d, &s, 1);
    std::string error;
    auto p = dev->create_program(test_module, "vs_main", "ps_texture", &error, quad_layout);
    ASSERT_TRUE(p) << error;
    // Texture coordinates 0..1 over a quad shifted half off: the outside half
    // is clamped to the white border.
    std::vector<Vertex> q = {{-1, 1, -1, 0}, {1, 1, 1, 0},  {-1, -1, -1, 1},
                             {1, 1, 1, 0},   {1, -1, 1, 1}, {-1, -1, -1, 1}};
    auto buffer =
        dev->create_buffer(BufferKind::vertex, q.data(), q.size() * sizeof(Vertex), false);
    dev->begin_frame(black);
    dev->set_program(p.get());
    // The texture is one black texel, so any white in the picture must come from the border.
    dev->set_texture(0, t.get());
    dev->set_sampler(0, dev->sampler(SamplerDesc{0, 2, 0, false}));
    set_frame(1, 1, 1, 1);
    draw_quad(buffer.get());
    Image im = read();
    // u runs from -1 to 1 across the window and passes 0 in the middle. Pixel 20 has u of about
    // -0.87 and reads the border; pixel 300 has about 0.88 and reads the texel.
    EXPECT_EQ(pixel(im, 20, 100), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixel(im, 300, 100), (Rgba{0, 0, 0, 255}));

    TextureDesc z;
    z.format = PixelFormat::depth32f;
    z.width = z.height = 4;
    auto depth = dev->create_texture(z, nullptr, 0);
    EXPECT_FALSE(static_cast<TextureGL*>(depth.get())->filterable);
    auto* linear = static_cast<SamplerGL*>(dev->sampler(SamplerDesc{1, 1, 0, false}));
    dev->set_texture(0, depth.get());
    dev->set_sampler(0, linear);
    draw_quad();
    // In GL ES a depth texture without comparison is incomplete under linear filtering and would
    // not read its contents. The device must therefore swap in the sampler's nearest twin while
    // the caller keeps asking for the linear one.
    EXPECT_EQ(dev->applied_sampler[0], linear->nearest);
}

TEST_F(GfxDevice, UpdateTextureReplacesLevelZeroAndVsyncChangesOnceAtPresent)
{
    const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
    TextureDesc d;
    SubresourceData s{red, 4};
    auto t = dev->create_texture(d, &s, 1);
    // Same size and format as at creation; the green pixel below shows that the new bytes replaced
    // the red ones.
    dev->update_texture(t.get(), green, 4);
    std::string error;
    auto p = dev->create_program(test_module, "vs_main", "ps_texture", &error, quad_layout);
    dev->begin_frame(black);
    dev->set_program(p.get());
    dev->set_texture(0, t.get());
    dev->set_sampler(0, dev->sampler(SamplerDesc{0, 1, 0, false}));
    set_frame(1, 1, 1, 1);
    draw_quad();
    EXPECT_EQ(pixel(read(), 10, 10), (Rgba{0, 255, 0, 255}));

    EXPECT_EQ(dev->swap_interval, 1);
    // Just records the wish. The swap interval is changed by the next present, which the checks on
    // both sides of that call pin down.
    dev->vsync = false;
    EXPECT_EQ(dev->swap_interval, 1); // not before the present
    dev->present();
    EXPECT_EQ(dev->swap_interval, 0);
}

TEST_F(GfxDevice, AttachingAWindowAgainForgetsTheAppliedState)
{
    EXPECT_FALSE(dev->attach_window(nullptr));
    ASSERT_TRUE(dev->attach_window(reinterpret_cast<void*>(window.native_window)));
    // Both values mean that nothing is known about the GL state, so the next draw sends its
    // framebuffer and program anew instead of trusting what was applied before the switch.
    EXPECT_EQ(dev->bound_framebuffer, -1);
    EXPECT_EQ(dev->applied_program, nullptr);
    dev->begin_frame(black);
    dev->set_program(colour_program.get());
    set_frame(0, 1, 0, 1);
    draw_quad();
    EXPECT_EQ(pixel(read(), 10, 10), (Rgba{0, 255, 0, 255}));
    dev->detach_window();
    EXPECT_EQ(dev->egl_surface, EGL_NO_SURFACE);
    // Must return without a swap, since there is no surface to show.
    dev->present(); // no surface: nothing
}

TEST_F(GfxDevice, GuiRenderDrawsTheGuiIntoTheWindow)
{
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.Fonts->AddFontDefault();
    ASSERT_TRUE(dev->gui_init());
    for (int frame = 0; frame < 2; ++frame) {
        dev->begin_frame(black);
        dev->gui_new_frame();
        // The display size matches the window, so GUI coordinates are window pixels counted from
        // the top left. It must be set before NewFrame.
        io.DisplaySize = ImVec2(float(dev->width), float(dev->height));
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        // The foreground list draws without any GUI window being open. The rectangle spans 10 to
        // 60 across and 10 to 40 down, so (30, 20) is inside and (100, 100) keeps the clear
        // colour.
        ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(10, 10), ImVec2(60, 40),
                                                      IM_COL32(255, 0, 255, 255));
        ImGui::Render();
        dev->gui_render();
    }
    Image im = read();
    EXPECT_EQ(pixel(im, 30, 20), (Rgba{255, 0, 255, 255}));
    EXPECT_EQ(pixel(im, 100, 100), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(dev->bound_framebuffer, 0); // read_back bound the window
    dev->gui_shutdown();
    EXPECT_FALSE(dev->gui_backend_started);
    ImGui::DestroyContext();
}

} // namespace
