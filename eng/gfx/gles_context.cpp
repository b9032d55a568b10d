// The OpenGL ES device: EGL and context set-up with its fallbacks, the
// capability probe, the persistent uniform ring, frames, window surfaces,
// reading the window back, the GUI backend hooks and shut-down.

#include <algorithm>
#include <cstring>

#include "eng/gfx/gles_device.h"
#include "eng/image.h"
#include "eng/log.h"
#include "imgui.h"
#include "imgui_impl_opengl3.h"

namespace eng {

// One object for the whole run, built at the first call. init reads the hidden extensions and
// present reads the swap function, so a hook has to be set before the call it should affect and
// stays until it is reset.
GlesTestHooks& gles_test_hooks()
{
    static GlesTestHooks hooks;
    return hooks;
}

std::unique_ptr<Device> make_device_gles()
{
    return std::make_unique<DeviceGLES>();
}

// Makes no GL calls, as there is no context before init. The two window textures made here live as
// long as the device; shutdown only moves them to a new link.
DeviceGLES::DeviceGLES()
{
    link->device = this;
    window_color_texture = std::make_unique<TextureGL>();
    window_depth_texture = std::make_unique<TextureGL>();
    for (TextureGL* t : {window_color_texture.get(), window_depth_texture.get()}) {
        t->external = true;
        t->link = link;
    }
    window_color_texture->desc.render_target = true;
    window_depth_texture->desc.format = PixelFormat::depth24_stencil8;
    window_depth_texture->desc.width = 0;
    window_depth_texture->desc.height = 0;
    window_depth_texture->filterable = false;
    update_window_texture();
}

DeviceGLES::~DeviceGLES()
{
    shutdown();
    // shutdown leaves a link that points at this device again, so it is cut once more for whoever
    // still holds it.
    link->device = nullptr;
}

// The search includes a space on both sides, so that GL_OES_texture_float is not found inside
// GL_OES_texture_float_linear. init builds the list to match: one leading space, then a space
// after each name.
bool DeviceGLES::has_extension(const char* name) const
{
    std::string needle = std::string(" ") + name + " ";
    return extensions.find(needle) != std::string::npos;
}

void DeviceGLES::update_window_texture()
{
    TextureDesc& d = window_color_texture->desc;
    d.kind = texture_2d;
    d.format = PixelFormat::rgba8;
    d.width = width;
    d.height = height;
    d.layers = d.levels = d.samples = 1;
    window_color_texture->byte_size = texture_byte_size(d);
}

// Shared by init and attach_window; the display, configuration and context must exist. If the
// surface cannot be made current it stays in egl_surface, where detach_window or shutdown destroys
// it.
bool DeviceGLES::make_surface(void* native_window)
{
    egl_surface = eglCreateWindowSurface(egl_display, egl_config,
                                         EGLNativeWindowType(uintptr_t(native_window)), nullptr);
    if (egl_surface == EGL_NO_SURFACE) {
        log_message(3, "eglCreateWindowSurface failed (0x%x)", unsigned(eglGetError()));
        return false;
    }
    if (!eglMakeCurrent(egl_display, egl_surface, egl_surface, egl_context)) {
        log_message(3, "eglMakeCurrent failed (0x%x)", unsigned(eglGetError()));
        return false;
    }
    EGLint w = 0, h = 0;
    eglQuerySurface(egl_display, egl_surface, EGL_WIDTH, &w);
    eglQuerySurface(egl_display, egl_surface, EGL_HEIGHT, &h);
    // The surface's real size wins over the one the caller gave. A failed query leaves both at 0,
    // and the earlier size stays.
    if (w > 0 && h > 0) {
        width = w;
        height = h;
    }
    // The interval belongs to the surface that is current, so it is set after eglMakeCurrent and
    // again for each new surface. swap_interval remembers it, so present calls EGL only on a
    // change.
    eglSwapInterval(egl_display, vsync ? 1 : 0);
    swap_interval = vsync ? 1 : 0;
    return true;
}

// Works in a fixed order, each step needing the one before: display, configuration, context,
// surface, capabilities, uniform ring, shared GL objects. A failure after eglInitialize leaves the
// handles made so far in place, and shutdown, which the destructor also calls, releases them.
bool DeviceGLES::init(void* native_window, int32_t w, int32_t h, const DeviceDesc& desc)
{
    vsync = desc.vsync;
    width = std::max(w, int32_t(1));
    height = std::max(h, int32_t(1));

    egl_display = eglGetDisplay(EGLNativeDisplayType(desc.native_display));
    if (egl_display == EGL_NO_DISPLAY || !eglInitialize(egl_display, &egl_major, &egl_minor)) {
        log_message(3, "EGL: no display (0x%x)", unsigned(eglGetError()));
        // Without a display there is nothing to release, and this value makes shutdown return at
        // once.
        egl_display = EGL_NO_DISPLAY;
        return false;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    // EGL takes the colour sizes as minimums and sorts deeper colours first, so the list may begin
    // with a configuration of more than 8 bits per channel. That is why the loop below compares
    // exact sizes.
    const EGLint config_attributes[] = {EGL_RENDERABLE_TYPE,
                                        EGL_OPENGL_ES3_BIT,
                                        EGL_SURFACE_TYPE,
                                        EGL_WINDOW_BIT,
                                        EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_ALPHA_SIZE,
                                        0,
                                        EGL_DEPTH_SIZE,
                                        0,
                                        EGL_STENCIL_SIZE,
                                        0,
                                        EGL_NONE};
    EGLConfig configs[64];
    EGLint config_count = 0;
    if (!eglChooseConfig(egl_display, config_attributes, configs, 64, &config_count) ||
        config_count <= 0) {
        log_message(3, "EGL: no OpenGL ES 3 configuration");
        return false;
    }
    // The first exact RGB888 depth-less one without alpha, else the last
    // such one with alpha, else the first of all.
    egl_config = configs[0];
    for (EGLint i = 0; i < config_count; ++i) {
        EGLint r = 0, g = 0, b = 0, a = 0, depth = 0;
        eglGetConfigAttrib(egl_display, configs[i], EGL_RED_SIZE, &r);
        eglGetConfigAttrib(egl_display, configs[i], EGL_GREEN_SIZE, &g);
        eglGetConfigAttrib(egl_display, configs[i], EGL_BLUE_SIZE, &b);
        eglGetConfigAttrib(egl_display, configs[i], EGL_ALPHA_SIZE, &a);
        eglGetConfigAttrib(egl_display, configs[i], EGL_DEPTH_SIZE, &depth);
        if (r == 8 && g == 8 && b == 8 && depth == 0) {
            egl_config = configs[i];
            if (a == 0) break;
        }
    }
    EGLint alpha = 0;
    eglGetConfigAttrib(egl_display, egl_config, EGL_ALPHA_SIZE, &alpha);
    window_alpha = alpha > 0;
    // Tries 3.2, 3.1 and 3.0 in turn. The last round, -1, ends the attribute list after the major
    // version, for EGL implementations that reject the minor version attribute.
    for (int minor : {2, 1, 0, -1}) {
        EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, minor,
                               EGL_NONE};
        if (minor < 0) attributes[2] = EGL_NONE;
        egl_context = eglCreateContext(egl_display, egl_config, EGL_NO_CONTEXT, attributes);
        if (egl_context != EGL_NO_CONTEXT) break;
    }
    if (egl_context == EGL_NO_CONTEXT) {
        log_message(3, "EGL: no OpenGL ES 3 context (0x%x)", unsigned(eglGetError()));
        return false;
    }
    if (!make_surface(native_window)) return false;

    // GL may be queried only from here on, since make_surface has just made the context current.
    glGetIntegerv(GL_MAJOR_VERSION, &gl_major);
    glGetIntegerv(GL_MINOR_VERSION, &gl_minor);
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    extensions.assign(1, ' ');
    const std::vector<std::string>& hidden = gles_test_hooks().hidden_extensions;
    for (GLint i = 0; i < count; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        // A hidden name is left out of the list, so has_extension reports it as absent and the
        // fallback for it runs even on a GPU that supports it.
        if (!e || std::find(hidden.begin(), hidden.end(), e) != hidden.end()) continue;
        extensions += e;
        extensions += ' ';
    }

    // One flag stands for BC1, BC2 and BC3 together, so the separate extensions count only when
    // all three are present.
    s3tc = has_extension("GL_EXT_texture_compression_s3tc") ||
           (has_extension("GL_EXT_texture_compression_dxt1") &&
            has_extension("GL_ANGLE_texture_compression_dxt3") &&
            has_extension("GL_ANGLE_texture_compression_dxt5"));
    float_linear = has_extension("GL_OES_texture_float_linear");
    // Border clamping and float render targets are core in 3.2. A 3.1 or 3.0 context has to list
    // an extension for them.
    bool es32 = gl_major > 3 || (gl_major == 3 && gl_minor >= 2);
    border_clamp = es32 || has_extension("GL_EXT_texture_border_clamp") ||
                   has_extension("GL_OES_texture_border_clamp");
    anisotropy = has_extension("GL_EXT_texture_filter_anisotropic");
    // Multisampled texture storage came with ES 3.1. max_samples tests this pointer and answers 1
    // when it is null.
    if (gl_major > 3 || gl_minor > 0) {
        tex_storage_2d_multisample = reinterpret_cast<decltype(tex_storage_2d_multisample)>(
            eglGetProcAddress("glTexStorage2DMultisample"));
        GLint samples = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &samples);
        gpu_max_samples = std::max(samples, GLint(1));
    }
    if (!es32 && !has_extension("GL_EXT_color_buffer_float") &&
        !has_extension("GL_EXT_color_buffer_half_float"))
        log_message(
            2,
            "OpenGL ES: no float render targets (EXT_color_buffer_float): effects will be missing");

    // glGetString may return null, which a std::string must not be built from; an empty text
    // stands in.
    auto text = [](GLenum what) {
        const char* s = reinterpret_cast<const char*>(glGetString(what));
        return s ? std::string(s) : std::string();
    };
    std::string renderer = text(GL_RENDERER), vendor = text(GL_VENDOR), version = text(GL_VERSION);
    name = renderer.empty() ? "OpenGL ES" : renderer;
    if (vendor.find("Qualcomm") != std::string::npos)
        vendor_id = 0x5143;
    else if (vendor.find("ARM") != std::string::npos)
        vendor_id = 0x13B5;
    else if (vendor.find("Google") != std::string::npos)
        vendor_id = 0x1AE0;
    else
        vendor_id = 0;
    log_message(1, "GPU: %s (%s), %s; EGL %d.%d; DXT %s, float filtering %s, %d samples at most",
                name.c_str(), vendor.empty() ? "?" : vendor.c_str(),
                version.empty() ? "?" : version.c_str(), egl_major, egl_minor,
                s3tc ? "on the card" : "decoded", float_linear ? "yes" : "no", gpu_max_samples);

    if (has_extension("GL_EXT_buffer_storage") && !buffer_storage)
        buffer_storage =
            reinterpret_cast<decltype(buffer_storage)>(eglGetProcAddress("glBufferStorageEXT"));
    if (has_extension("GL_EXT_buffer_storage") && buffer_storage) {
        GLint align = 0;
        glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
        // Uniform ranges must start at a multiple of the driver's alignment. A reported 64 is used
        // as it is, 4 is raised to 16, and 0 or less gives 256.
        ring_align = std::max<size_t>(align > 0 ? size_t(align) : 256, 16);
        glGenBuffers(1, &ring_buffer);
        glBindBuffer(GL_UNIFORM_BUFFER, ring_buffer);
        // Persistent keeps the buffer mapped while the GPU reads it, and coherent makes writes
        // visible without a flush. The storage must be created with the same flags that the
        // mapping asks for.
        const GLbitfield flags =
            GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT_EXT | GL_MAP_COHERENT_BIT_EXT;
        buffer_storage(GL_UNIFORM_BUFFER, GLsizeiptr(ring_slice_size * ring_slices), nullptr,
                       flags);
        ring_map = static_cast<uint8_t*>(glMapBufferRange(
            GL_UNIFORM_BUFFER, 0, GLsizeiptr(ring_slice_size * ring_slices), flags));
        if (ring_map) {
            log_message(1,
                        "OpenGL ES: uniforms stream through a %zu MB ring (offsets aligned to %zu)",
                        size_t(ring_slice_size * ring_slices >> 20), ring_align);
        } else {
            log_message(2,
                        "OpenGL ES: the uniform ring could not be mapped (0x%x); uniforms are made "
                        "anew for each draw",
                        unsigned(glGetError()));
            glDeleteBuffers(1, &ring_buffer);
            // Back to 0, so that shutdown does not unmap a buffer that was never mapped.
            ring_buffer = 0;
        }
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
    } else {
        log_message(1, "OpenGL ES: no EXT_buffer_storage; uniforms are made anew for each draw");
    }

    // One vertex array object serves the device. It must be bound again after anything else may
    // have bound another, as gui_render and attach_window do.
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenFramebuffers(1, &scratch_framebuffer);
    // Index 0xFFFFFFFF now restarts the primitive, so no 32-bit index buffer can use it as a
    // vertex number.
    glEnable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
    // Rows are taken as tightly packed. With GL's default of 4, a one-byte-per-pixel row 5 texels
    // wide would be read as 8 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    update_window_texture();
    // The context is new, so nothing recorded earlier counts as applied. Framebuffer 0, the
    // window, is what a new context has bound.
    forget_applied_state();
    bound_framebuffer = 0;
    return true;
}

// GL objects are deleted first, while the context is still current; then the links to resources
// are cut, and EGL is taken down last. A second call ends at the first line, because egl_display
// is cleared below.
void DeviceGLES::shutdown()
{
    if (egl_display == EGL_NO_DISPLAY) return;
    if (egl_context != EGL_NO_CONTEXT || egl_surface != EGL_NO_SURFACE) {
        if (ring_buffer) {
            for (GLsync& f : fences)
                if (f) {
                    glDeleteSync(f);
                    f = nullptr;
                }
            glBindBuffer(GL_UNIFORM_BUFFER, ring_buffer);
            glUnmapBuffer(GL_UNIFORM_BUFFER);
            glBindBuffer(GL_UNIFORM_BUFFER, 0);
            glDeleteBuffers(1, &ring_buffer);
            ring_buffer = 0;
            ring_map = nullptr;
            // The ring goes back to the start of slice 0, so a later init does not continue at an
            // old offset.
            ring_align = 256;
            ring_offset = 0;
            ring_slice = 0;
            frame_number = 1;
        }
        for (auto& s : samplers) {
            glDeleteSamplers(1, &s->main);
            glDeleteSamplers(1, &s->nearest);
        }
        for (auto& [key, fb] : framebuffers)
            glDeleteFramebuffers(1, &fb);
        for (auto& [key, shader] : shaders)
            glDeleteShader(shader);
        if (scratch_framebuffer) glDeleteFramebuffers(1, &scratch_framebuffer);
        if (vao) glDeleteVertexArrays(1, &vao);
        scratch_framebuffer = 0;
        vao = 0;
    }
    framebuffers.clear();
    shaders.clear();
    blend_states.clear();
    raster_states.clear();
    depth_states.clear();
    samplers.clear();
    // Resources still held elsewhere must not touch GL from now on.
    link->device = nullptr;
    // A fresh link rather than the old one set back: resources from before keep the dead link,
    // while those made after another init get a live one. The window textures outlast the shutdown
    // and move over.
    link = std::make_shared<DeviceLink>();
    link->device = this;
    window_color_texture->link = link;
    window_depth_texture->link = link;
    forget_applied_state();
    // The state objects and samplers were freed with their caches above, and programs, textures
    // and buffers may be freed by their holders at any time, so no bound pointer may remain.
    bound_program = nullptr;
    bound_blend = nullptr;
    bound_raster = nullptr;
    bound_depth = nullptr;
    std::fill(std::begin(bound_uniforms), std::end(bound_uniforms), nullptr);
    std::fill(std::begin(bound_textures), std::end(bound_textures), nullptr);
    std::fill(std::begin(bound_samplers), std::end(bound_samplers), nullptr);
    bound_vertex_buffer = bound_index_buffer = nullptr;
    // EGL puts off destroying a surface or context that is still current, so both are released
    // first.
    eglMakeCurrent(egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (egl_surface != EGL_NO_SURFACE) eglDestroySurface(egl_display, egl_surface);
    if (egl_context != EGL_NO_CONTEXT) eglDestroyContext(egl_display, egl_context);
    eglTerminate(egl_display);
    egl_display = EGL_NO_DISPLAY;
    egl_context = EGL_NO_CONTEXT;
    egl_surface = EGL_NO_SURFACE;
    // A later gui_shutdown now does nothing. To have the GUI backend free its own objects,
    // gui_shutdown must be called before shutdown.
    gui_backend_started = false;
}

// Only records the size. While there is a surface, begin_frame asks it for its real size, and that
// one wins.
bool DeviceGLES::resize(int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    update_window_texture();
    return true;
}

// The context stays the same, so textures, buffers and programs survive a change of window. The
// old surface goes first, because a native window can carry only one EGL surface at a time.
bool DeviceGLES::attach_window(void* native_window)
{
    if (!native_window || egl_context == EGL_NO_CONTEXT) return false;
    detach_window();
    if (!make_surface(native_window)) return false;
    forget_applied_state();
    // -1 is not the window's 0, so the next check against 0 binds the window's framebuffer anew.
    bound_framebuffer = -1;
    glBindVertexArray(vao);
    return true;
}

// Drops only the surface; the context is kept for attach_window. Until then present returns
// without swapping and begin_frame keeps the last known size.
void DeviceGLES::detach_window()
{
    if (egl_display == EGL_NO_DISPLAY) return;
    eglMakeCurrent(egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_context);
    if (egl_surface != EGL_NO_SURFACE) eglDestroySurface(egl_display, egl_surface);
    egl_surface = EGL_NO_SURFACE;
}

void DeviceGLES::advance_ring_slice()
{
    // The fence marks the end of all commands that could read the slice being left. Its slot is
    // empty at this point, since entering a slice deletes and clears the slice's fence, so no
    // older fence is overwritten.
    fences[ring_slice] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    ring_slice = (ring_slice + 1) % ring_slices;
    ring_offset = 0;
    // Null on the first round, when the slice has not been used yet. The flush bit sends pending
    // commands to the GPU; without it the fence might never be reached.
    if (GLsync f = fences[ring_slice]) {
        // The slice is written again only once the GPU has read it (or a
        // second has passed).
        glClientWaitSync(f, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        glDeleteSync(f);
        fences[ring_slice] = nullptr;
        // Counts every fence met on entering a slice, including those that had already passed.
        ++fence_waits;
    }
}

// Returns an offset into the whole buffer, not into the slice. With alignment 256 and 300 bytes
// used, a request for 100 starts at 512 and leaves ring_offset at 612; in slice 1 the result is
// ring_slice_size + 512. A request must fit into one slice, and one that does not fit into the
// rest moves on to the next, even in mid-frame.
size_t DeviceGLES::ring_alloc(size_t size)
{
    size_t offset = (ring_offset + ring_align - 1) / ring_align * ring_align;
    if (offset + size > ring_slice_size) {
        advance_ring_slice();
        offset = 0;
    }
    ring_offset = offset + size;
    return size_t(ring_slice) * ring_slice_size + offset;
}

void DeviceGLES::begin_frame(const float rgba[4])
{
    if (egl_surface != EGL_NO_SURFACE) {
        EGLint w = 0, h = 0;
        eglQuerySurface(egl_display, egl_surface, EGL_WIDTH, &w);
        eglQuerySurface(egl_display, egl_surface, EGL_HEIGHT, &h);
        // Asking at each frame picks up a rotated or resized window without a call to resize. A
        // failed query leaves zeros and changes nothing.
        if (w > 0 && h > 0 && (w != width || h != height)) {
            width = w;
            height = h;
            update_window_texture();
        }
    }
    TargetView view{window_color_texture.get(), 0};
    set_targets(&view, 1, nullptr, 0);
    clear_color(window_color_texture.get(), 0, rgba);
    viewport = {0, 0, float(width), float(height)};
    glViewport(0, 0, width, height);
}

void DeviceGLES::present()
{
    if (egl_surface == EGL_NO_SURFACE || lost) return;
    // Done before the swap but after the frame's draws, so the fence covers each draw that read
    // this slice.
    if (ring_map) advance_ring_slice();
    ++frame_number;
    EGLint error = EGL_SUCCESS;
    // The test function replaces the swap and returns an EGL error code, which lets a lost context
    // be simulated.
    if (gles_test_hooks().swap_buffers)
        error = gles_test_hooks().swap_buffers(egl_display, egl_surface);
    else if (!eglSwapBuffers(egl_display, egl_surface))
        error = eglGetError();
    if (error == EGL_CONTEXT_LOST) {
        lost = true;
        log_message(3, "The graphics device was lost (EGL_CONTEXT_LOST)");
        return;
    }
    // A bad surface or window is passed over in silence: it happens when the window goes away
    // before detach_window is called.
    if (error != EGL_SUCCESS && error != EGL_BAD_SURFACE && error != EGL_BAD_NATIVE_WINDOW)
        log_message(2, "eglSwapBuffers failed (0x%x)", unsigned(error));
    // Compared after the swap, so a changed vsync takes effect from the following swap on.
    int wanted = vsync ? 1 : 0;
    if (wanted != swap_interval) {
        eglSwapInterval(egl_display, wanted);
        swap_interval = wanted;
    }
}

bool DeviceGLES::read_back(Image& image)
{
    if (egl_context == EGL_NO_CONTEXT) return false;
    if (bound_framebuffer != 0) bind_window_framebuffer();
    while (glGetError() != GL_NO_ERROR) {
    }
    image.width = width;
    image.height = height;
    size_t row = size_t(width) * 4;
    image.pixels.assign(row * size_t(height), 0);
    std::vector<uint8_t> raw(row * size_t(height));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL returns the bottom row first, so rows are copied in reverse: at height 720, image row 0
    // comes from raw row 719. Alpha is overwritten because the window's own alpha may hold
    // anything the draws left there.
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(&image.pixels[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
        for (size_t x = 0; x < size_t(width); ++x)
            image.pixels[size_t(y) * row + x * 4 + 3] = 255;
    }
    // Errors from before were drained above, so the result speaks for this read alone. On false
    // the image has already been resized and overwritten.
    return glGetError() == GL_NO_ERROR;
}

int32_t DeviceGLES::max_samples(int32_t requested)
{
    if (!tex_storage_2d_multisample) return 1;
    int32_t n = std::max(requested, int32_t(1));
    // With a limit of 4, a request for 16 goes to 8 and then 4, while 6 becomes 3, so the result
    // need not be a power of two.
    while (n > gpu_max_samples && n > 1)
        n /= 2;
    return std::max(n, int32_t(1));
}

bool DeviceGLES::gui_init()
{
    // The backend needs a live GL context and an ImGui context made beforehand. The version line
    // put before its shaders is the lowest that init accepts.
    if (egl_context == EGL_NO_CONTEXT || !ImGui::GetCurrentContext()) return false;
    gui_backend_started = ImGui_ImplOpenGL3_Init("#version 300 es");
    return gui_backend_started;
}

void DeviceGLES::gui_shutdown()
{
    if (!gui_backend_started) return;
    ImGui_ImplOpenGL3_Shutdown();
    gui_backend_started = false;
}

void DeviceGLES::gui_new_frame()
{
    if (gui_backend_started) ImGui_ImplOpenGL3_NewFrame();
}

void DeviceGLES::gui_render()
{
    if (!gui_backend_started) return;
    if (bound_framebuffer != 0) bind_window_framebuffer();
    glViewport(0, 0, width, height);
    // The draw data is null until ImGui::Render has run for the frame; then nothing is drawn.
    if (ImDrawData* data = ImGui::GetDrawData()) ImGui_ImplOpenGL3_RenderDrawData(data);
    // The backend binds its own program, buffers and textures without telling the device. The
    // record of applied state is dropped so that the next draw sets everything again, and the
    // device's vertex array is bound once more.
    forget_applied_state();
    bound_framebuffer = -1;
    glBindVertexArray(vao);
}

} // namespace eng
