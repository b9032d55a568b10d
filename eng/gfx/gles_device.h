// The OpenGL ES 3 device's own types, shared by its three source files
// (context and frames, resources, targets and draws) and by its tests.
// Nothing outside eng/gfx includes it but the tests.
#pragma once

// The device passes the window's display and id through as plain values, so
// EGL need not pull in Xlib and its macros.
#ifndef EGL_NO_X11
#define EGL_NO_X11
#endif
#include <EGL/egl.h>
#include <GLES3/gl3.h>

// After gl3.h, which defines what it needs.
#include <GLES2/gl2ext.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "eng/gfx/device.h"

namespace eng {

class DeviceGLES;

// Resources reach their device through this link; the device empties it
// when it goes, so a resource that outlives it frees nothing twice.
struct DeviceLink {
    DeviceGLES* device = nullptr;
};

class TextureGL final : public Texture {
public:
    GLuint gl = 0;
    bool external = false; // the window textures own no GL texture
    bool filterable = true;
    uint32_t id = 0;
    std::shared_ptr<DeviceLink> link;
    ~TextureGL() override;
    uint64_t native_handle() const override { return gl; }
    GLenum target() const;
};

class BufferGL final : public Buffer {
public:
    GLuint gl = 0;
    GLenum target = GL_ARRAY_BUFFER;
    bool dynamic = false;
    // Streamed uniform buffers: the processor-side copy and its last upload.
    std::vector<uint8_t> copy;
    bool streamed = false;
    uint64_t version = 1;
    uint64_t uploaded_version = 0;
    uint64_t uploaded_frame = 0;
    size_t ring_offset = 0;
    std::shared_ptr<DeviceLink> link;
    ~BufferGL() override;
};

struct ProgramAttribute {
    GLint location;
    uint8_t format;
    uint32_t offset;
};

struct SamplerUnit {
    int texture_slot;
    int sampler_slot; // -1: the shader's dummy sampler
};

class ProgramGL final : public Program {
public:
    GLuint gl = 0;
    std::vector<ProgramAttribute> attributes;
    std::vector<SamplerUnit> units;
    GLint flip_location = -1;
    float flip_sent[4] = {0, 0, 0, 0};
    bool flip_valid = false;
    uint32_t attribute_end = 0; // bytes of a vertex the attributes read
    std::shared_ptr<DeviceLink> link;
    ~ProgramGL() override;
};

class BlendStateGL final : public BlendState {};
class RasterStateGL final : public RasterState {};
class DepthStateGL final : public DepthState {};
class SamplerGL final : public Sampler {
public:
    GLuint main = 0, nearest = 0;
};

using FramebufferKey = std::array<uint32_t, 10>;

// Seams for tests: what a real driver cannot be made to do on demand.
struct GlesTestHooks {
    // Extension names removed from the driver's list at init.
    std::vector<std::string> hidden_extensions;
    // Stands in for eglSwapBuffers; returns EGL_SUCCESS or EGL's error.
    EGLint (*swap_buffers)(EGLDisplay, EGLSurface) = nullptr;
};
GlesTestHooks& gles_test_hooks();

class DeviceGLES final : public Device {
public:
    // [SECTION] Context
    EGLDisplay egl_display = EGL_NO_DISPLAY;
    EGLConfig egl_config = nullptr;
    EGLContext egl_context = EGL_NO_CONTEXT;
    EGLSurface egl_surface = EGL_NO_SURFACE;
    int egl_major = 0, egl_minor = 0;
    int gl_major = 3, gl_minor = 0;
    std::string extensions = " ";
    bool s3tc = false, float_linear = false, border_clamp = false, anisotropy = false;
    int gpu_max_samples = 1;
    void (*tex_storage_2d_multisample)(GLenum, GLsizei, GLenum, GLsizei, GLsizei,
                                       GLboolean) = nullptr;
    void (*buffer_storage)(GLenum, GLsizeiptr, const void*, GLbitfield) = nullptr;
    int swap_interval = -1;

    // [SECTION] Uniform ring: three fenced slices
    static constexpr size_t ring_slice_size = 8u << 20;
    static constexpr int ring_slices = 3;
    GLuint ring_buffer = 0;
    uint8_t* ring_map = nullptr;
    size_t ring_align = 256;
    size_t ring_offset = 0;
    int ring_slice = 0;
    GLsync fences[ring_slices] = {};
    uint64_t frame_number = 1;
    uint64_t fence_waits = 0; // waits on a slice's fence, for the tests

    bool gui_backend_started = false;
    std::unique_ptr<TextureGL> window_color_texture, window_depth_texture;
    GLuint vao = 0, scratch_framebuffer = 0;
    std::shared_ptr<DeviceLink> link = std::make_shared<DeviceLink>();

    // [SECTION] Caches
    std::vector<std::unique_ptr<BlendStateGL>> blend_states;
    std::vector<std::unique_ptr<RasterStateGL>> raster_states;
    std::vector<std::unique_ptr<DepthStateGL>> depth_states;
    std::vector<std::unique_ptr<SamplerGL>> samplers;
    std::map<FramebufferKey, GLuint> framebuffers;
    std::map<std::pair<const ShaderModule*, std::string>, GLuint> shaders;
    uint32_t next_texture_id = 1;

    // [SECTION] Current target
    TargetView colour_views[4] = {};
    int colour_count = 0;
    TargetView depth_view = {};
    uint32_t attached_mask = 0;
    bool offscreen = false;
    int64_t bound_framebuffer = 0; // -1 none, 0 the window, else a cached GL framebuffer
    Viewport viewport = {};

    // [SECTION] Bound state
    ProgramGL* bound_program = nullptr;
    BlendState* bound_blend = nullptr;
    RasterState* bound_raster = nullptr;
    DepthState* bound_depth = nullptr;
    BufferGL* bound_uniforms[16] = {};
    TextureGL* bound_textures[16] = {};
    SamplerGL* bound_samplers[16] = {};
    BufferGL* bound_vertex_buffer = nullptr;
    uint32_t bound_stride = 0;
    BufferGL* bound_index_buffer = nullptr;

    // [SECTION] Applied state (what GL was last told)
    ProgramGL* applied_program = nullptr;
    BlendState* applied_blend = nullptr;
    uint32_t applied_target_mask = 255; // 255: forgotten
    bool applied_alpha_to_coverage = false;
    RasterState* applied_raster = nullptr;
    bool applied_offscreen = false;
    DepthState* applied_depth = nullptr;
    GLuint applied_texture[32] = {};
    GLenum applied_texture_target[32] = {};
    GLuint applied_sampler[32] = {};
    GLuint applied_uniform[16] = {};
    size_t applied_uniform_offset[16] = {};
    size_t applied_uniform_size[16] = {};
    BufferGL* layout_buffer = nullptr;
    uint32_t layout_stride = 0;
    ProgramGL* layout_program = nullptr;
    uint32_t enabled_attributes = 0;
    GLuint applied_element_buffer = 0;
    bool state_valid = false;
    bool layout_valid = false;

    // Counts for the tests and the benchmark: draws sent and refused.
    uint64_t draws_sent = 0, draws_refused = 0;

    DeviceGLES();
    ~DeviceGLES() override;

    RendererKind kind() const override { return renderer_gles; }
    bool init(void* native_window, int32_t width, int32_t height, const DeviceDesc& desc) override;
    void shutdown() override;
    bool resize(int32_t width, int32_t height) override;
    bool attach_window(void* native_window) override;
    void detach_window() override;
    void begin_frame(const float clear_rgba[4]) override;
    void present() override;
    bool read_back(Image& image) override;
    Texture* window_color() override { return window_color_texture.get(); }
    Texture* window_depth() override { return window_depth_texture.get(); }

    std::shared_ptr<Texture> create_texture(const TextureDesc& desc, const SubresourceData* data,
                                            uint32_t count) override;
    void update_texture(Texture* texture, const void* pixels, uint32_t row_pitch) override;
    std::shared_ptr<Buffer> create_buffer(BufferKind kind, const void* data, uint64_t size,
                                          bool dynamic) override;
    void update_buffer(Buffer* buffer, const void* data, uint64_t size) override;
    std::shared_ptr<Program> create_program(const ShaderModule& module, const char* vertex_entry,
                                            const char* fragment_entry, std::string* error,
                                            std::span<const VertexElement> elements) override;
    int32_t max_samples(int32_t requested) override;

    BlendState* blend_state(const BlendDesc& desc) override;
    RasterState* raster_state(const RasterDesc& desc) override;
    DepthState* depth_state(const DepthDesc& desc) override;
    Sampler* sampler(const SamplerDesc& desc) override;

    void set_targets(const TargetView* views, int32_t count, Texture* depth,
                     int32_t depth_layer) override;
    void set_viewport(const Viewport& viewport) override;
    void clear_color(Texture* texture, int32_t layer, const float rgba[4]) override;
    void clear_depth(Texture* texture, int32_t layer, float depth) override;
    void set_program(Program* program) override;
    void set_blend(BlendState* state) override;
    void set_raster(RasterState* state) override;
    void set_depth(DepthState* state) override;
    void set_uniform_buffer(int slot, Buffer* buffer) override;
    void set_texture(int slot, Texture* texture) override;
    void set_sampler(int slot, Sampler* sampler) override;
    void set_vertex_buffer(Buffer* buffer, uint32_t stride) override;
    void set_index_buffer(Buffer* buffer) override;
    void draw(uint8_t primitive, uint32_t count, uint32_t first) override;
    void draw_indexed(uint8_t primitive, uint32_t count, uint32_t first) override;
    void blit(Texture* destination, Texture* source) override;

    bool gui_init() override;
    void gui_shutdown() override;
    void gui_new_frame() override;
    void gui_render() override;

    // [SECTION] Inside the device
    bool has_extension(const char* name) const;
    size_t ring_alloc(size_t size);
    void advance_ring_slice();
    bool make_surface(void* native_window);
    void update_window_texture();
    void forget_applied_state();
    void forget_texture(TextureGL* texture);
    void forget_buffer(BufferGL* buffer);
    void forget_program(ProgramGL* program);
    void apply_viewport();
    void bind_window_framebuffer();
    GLuint framebuffer_for(const TargetView* views, int count, const TargetView& depth);
    bool flush_draw_state();
    GLuint compile_entry(const ShaderModule& module, const char* entry, GLenum stage, int version,
                         std::string* error);
    bool refuse_draw(const char* why);
};

} // namespace eng
