// The graphics device: the one interface through which the program draws.
// The 3-D renderer, the model stage, the game UI kit and the application's
// frame use it, never OpenGL ES directly; the GUI library's renderer backend
// is started and driven through it too. The only implementation is the
// OpenGL ES 3 device (create_device).
//
// Its conventions are those of the shader modules, which are cross-compiled
// into GLSL ES: every target is addressed with a top-left origin (texture
// row 0 is the top row), resources are bound to numbered slots 0-15, and
// fixed-function state is set through immutable state objects that the
// device caches by descriptor. Programs may declare "uniform highp vec4
// dev_Flip": the device sets it before each draw, (1, window height, -1, 0)
// for the window and (-1, 0, 1, 0) for texture targets.
//
// Ownership: textures, buffers and programs are shared pointers and live as
// long as anybody holds one; state objects are owned by the device and stay
// valid until shutdown; the two window textures are the device's.
//
// Main thread only; the device keeps no locks. Textures are created on the
// main thread (loaders hand decoded pictures over for upload).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace eng {

struct Image;

// [SECTION] Descriptors

// 0 automatic, 1 DirectX 11, 2 DirectX 12, 3 OpenGL ES (the only one here).
using RendererKind = uint8_t;
constexpr RendererKind renderer_gles = 3;
// "Automatic" for anything but 1-3.
std::string_view renderer_name(RendererKind kind);

struct DeviceDesc {
    bool vsync = true;
    bool debug = false;     // not read by this device
    bool low_power = false; // not read by this device
    std::string renderer = "opengl";
    void* native_display = nullptr; // the window's X11 display
};

// The number is what callers store.
enum class PixelFormat : uint8_t {
    rgba8 = 0,
    r8 = 1,
    r16f = 2,
    rg16f = 3,
    rgba16f = 4,
    r11g11b10f = 5,
    r32f = 6,
    bc1 = 7,
    bc2 = 8,
    bc3 = 9,
    depth24_stencil8 = 10,
    depth32f = 11,
};
constexpr int pixel_format_count = 12;

constexpr uint8_t texture_2d = 0;    // multisampled when samples >= 2
constexpr uint8_t texture_array = 1; // `layers` layers
constexpr uint8_t texture_cube = 2;  // always 6 faces

struct TextureDesc {
    uint8_t kind = texture_2d;
    PixelFormat format = PixelFormat::rgba8;
    // Values below 1 count as 1.
    int32_t width = 1, height = 1, layers = 1, levels = 1, samples = 1;
    bool render_target = false; // for the caller's bookkeeping; not read
    bool reserved = false;      // callers leave it false
};

// Bytes from one row to the next; for BC formats from one row of 4 x 4
// blocks to the next. Arrays are layer by layer (cube faces +X, -X, +Y, -Y,
// +Z, -Z), each layer's levels from the largest.
struct SubresourceData {
    const void* pixels = nullptr;
    uint32_t row_pitch = 0;
};

enum class BufferKind : uint32_t { vertex = 0, index = 1, uniform = 2 }; // indices are 32-bit

struct VertexElement {
    uint8_t semantic =
        0;               // 0 POSITION, 1 NORMAL, 2 TEXCOORD, 3 COLOR, 4 BLENDINDICES, 5 BLENDWEIGHT
    uint8_t format = 0;  // 0 float2, 1 float3, 2 float4, 3 ubyte4 as 0..1, 4 ubyte4 as integers
    uint32_t offset = 0; // bytes into the vertex
    uint8_t semantic_index = 0;
};

struct ShaderEntry {
    const char* name;
    const char* source; // GLSL ES, NUL-terminated
    int version;        // 300 or 310
};

// Static data of the renderer. The binding text names slots:
// "t:Tex=0,Lightmap=1;s:Samp=0;b:type_Frame=0" (t textures, s samplers, any
// other letter uniform blocks).
struct ShaderModule {
    const char* name;
    const char* listing; // source shading language; not read by this device
    const ShaderEntry* entries;
    size_t entry_count;
    const char* bindings;
    const void* other_backends; // not read by this device
};

// Factors: 0 zero, 1 one, 2 source colour, 3 source alpha, 4 one minus
// source alpha, 5 destination colour, anything else one. Operations: 1
// reverse subtract, anything else add.
struct BlendDesc {
    bool enable = false;
    uint8_t src_color = 1, dst_color = 0, color_op = 0;
    uint8_t src_alpha = 1, dst_alpha = 0, alpha_op = 0;
    uint8_t target_mask = 15; // bit i writes colour target i
    bool alpha_to_coverage = false;
    bool operator==(const BlendDesc&) const = default;
};

struct RasterDesc {
    uint8_t cull = 1; // 0 none, 1 back faces, 2 front faces
    uint8_t reserved = 0;
    float slope_bias = 0; // polygon offset slope factor; 0 is off
    float reserved_bias = 0;
    bool operator==(const RasterDesc&) const = default;
};

// The comparison is less-or-equal.
struct DepthDesc {
    bool test = true;
    bool write = true;
    bool operator==(const DepthDesc&) const = default;
};

struct SamplerDesc {
    uint8_t filter = 1;         // 0 nearest, 1 linear, 2 anisotropic
    uint8_t address = 0;        // 0 repeat, 1 clamp to edge, 2 clamp to a white border
    uint8_t max_anisotropy = 0; // 0 counts as 1, at most 16
    bool compare = false;       // depth comparison, less-or-equal
    bool operator==(const SamplerDesc&) const = default;
};

class Texture;

struct TargetView {
    Texture* texture = nullptr;
    int32_t layer = 0; // the face of a cube, the layer of an array
};

// Pixels, top-left origin.
struct Viewport {
    float x = 0, y = 0, width = 0, height = 0;
};

constexpr uint8_t primitive_triangles = 0;
constexpr uint8_t primitive_triangle_strip = 1;
constexpr uint8_t primitive_lines = 2;

// Bytes per pixel for row pitches: 1, 2, 4, 8 for formats 1-4, else 4.
uint32_t bytes_per_pixel(PixelFormat format);
// Sum over the levels of width x height x the size estimate (BC1 half a
// byte, BC2 and BC3 one), times layers (6 for a cube), times samples.
uint64_t texture_byte_size(const TextureDesc& desc);

// [SECTION] Resources

class Texture {
public:
    TextureDesc desc;
    uint64_t byte_size = 0;
    virtual ~Texture() = default;
    // The GPU object as the GUI library's texture id (ImTextureID).
    virtual uint64_t native_handle() const = 0;
};

class Buffer {
public:
    BufferKind kind = BufferKind::vertex;
    uint64_t size = 0;
    virtual ~Buffer() = default;
};

class Program {
public:
    virtual ~Program() = default;
};

class BlendState {
public:
    BlendDesc desc;
    virtual ~BlendState() = default;
};

class RasterState {
public:
    RasterDesc desc;
    virtual ~RasterState() = default;
};

class DepthState {
public:
    DepthDesc desc;
    virtual ~DepthState() = default;
};

class Sampler {
public:
    SamplerDesc desc;
    virtual ~Sampler() = default;
};

// [SECTION] The device

class Device {
public:
    int32_t width = 1, height = 1; // drawable size
    bool vsync = true;             // applied at the next present
    bool lost = false;             // the driver lost the context
    bool window_alpha = false;     // the window's pixels keep an alpha channel
    uint32_t vendor_id = 0;        // PCI vendor as far as known, else 0
    std::string name;              // the GPU

    virtual ~Device() = default;

    virtual RendererKind kind() const = 0;
    virtual bool init(void* native_window, int32_t width, int32_t height,
                      const DeviceDesc& desc) = 0;
    // Safe to call twice.
    virtual void shutdown() = 0;
    // False, and nothing changes, unless both are positive.
    virtual bool resize(int32_t width, int32_t height) = 0;
    virtual bool attach_window(void* native_window) { return native_window != nullptr; }
    virtual void detach_window() {}

    // Targets the window, clears it and sets the full-window viewport.
    virtual void begin_frame(const float clear_rgba[4]) = 0;
    virtual void present() = 0;
    // The window's pixels, RGBA8, top row first, alpha 255.
    virtual bool read_back(Image& image) = 0;
    virtual Texture* window_color() = 0;
    // A placeholder: the window has no depth buffer.
    virtual Texture* window_depth() = 0;

    // `data` null only with `count` 0 (storage without contents); else count
    // is layers x levels. Empty when refused (logged).
    virtual std::shared_ptr<Texture>
    create_texture(const TextureDesc& desc, const SubresourceData* data, uint32_t count) = 0;
    // Level 0 of a plain 2-D texture.
    virtual void update_texture(Texture* texture, const void* pixels, uint32_t row_pitch) = 0;
    virtual std::shared_ptr<Buffer> create_buffer(BufferKind kind, const void* data, uint64_t size,
                                                  bool dynamic) = 0;
    // From the start, at most the buffer's size.
    virtual void update_buffer(Buffer* buffer, const void* data, uint64_t size) = 0;
    // `error` (may be null) gets the reason of a failure, the driver's log
    // for compile and link errors.
    virtual std::shared_ptr<Program> create_program(const ShaderModule& module,
                                                    const char* vertex_entry,
                                                    const char* fragment_entry, std::string* error,
                                                    std::span<const VertexElement> elements) = 0;
    // The request (at least 1) halved until the GPU supports it.
    virtual int32_t max_samples(int32_t requested) = 0;

    // Cached by descriptor: equal descriptors give the same pointer.
    virtual BlendState* blend_state(const BlendDesc& desc) = 0;
    virtual RasterState* raster_state(const RasterDesc& desc) = 0;
    virtual DepthState* depth_state(const DepthDesc& desc) = 0;
    virtual Sampler* sampler(const SamplerDesc& desc) = 0;

    // At most 4 colour views are used.
    virtual void set_targets(const TargetView* views, int32_t count, Texture* depth,
                             int32_t depth_layer) = 0;
    virtual void set_viewport(const Viewport& viewport) = 0;
    virtual void clear_color(Texture* texture, int32_t layer, const float rgba[4]) = 0;
    // Format 10 clears its stencil to 0 too; nothing for the window's placeholder.
    virtual void clear_depth(Texture* texture, int32_t layer, float depth) = 0;
    // Null: nothing is drawn.
    virtual void set_program(Program* program) = 0;
    // Null: blending off, all targets written.
    virtual void set_blend(BlendState* state) = 0;
    // Null: back faces culled, no offset.
    virtual void set_raster(RasterState* state) = 0;
    // Null: test and write on.
    virtual void set_depth(DepthState* state) = 0;
    // Slots above 15 are ignored.
    virtual void set_uniform_buffer(int slot, Buffer* buffer) = 0;
    virtual void set_texture(int slot, Texture* texture) = 0;
    virtual void set_sampler(int slot, Sampler* sampler) = 0;
    virtual void set_vertex_buffer(Buffer* buffer, uint32_t stride) = 0;
    virtual void set_index_buffer(Buffer* buffer) = 0;
    // Needs a program and a current target; refused draws are not sent.
    virtual void draw(uint8_t primitive, uint32_t count, uint32_t first) = 0;
    // Also needs an index buffer; 32-bit indices.
    virtual void draw_indexed(uint8_t primitive, uint32_t count, uint32_t first) = 0;
    // Whole source colour onto the whole destination, nearest, stretching;
    // resolves multisampling. No target is current afterwards.
    virtual void blit(Texture* destination, Texture* source) = 0;
    // A texture just drawn into will now be sampled.
    virtual void finish_texture(Texture*) {}

    // The GUI library's renderer backend. After gui_render no target is
    // current until the next set_targets or begin_frame.
    virtual bool gui_init() = 0;
    virtual void gui_shutdown() = 0;
    virtual void gui_new_frame() = 0;
    virtual void gui_render() = 0;
};

// The OpenGL ES device; touches no GPU until init.
std::unique_ptr<Device> make_device_gles();
std::unique_ptr<Device> create_device();

} // namespace eng
