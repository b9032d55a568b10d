// The OpenGL ES device's drawing half: where draws go (with a cache of
// framebuffers), the top-left viewport, clears, the cached state objects and
// the draw-state flush, which compares what callers bound with what GL was
// last told and sends only the differences.

#include <algorithm>
#include <cstring>

#include "eng/gfx/gles_device.h"
#include "eng/log.h"

namespace eng {

namespace {

// Maps the description's factor codes to GL's. Code 1 has no case of its own: it takes the
// default, so it and any unlisted value become GL_ONE.
GLenum blend_factor(uint8_t f)
{
    switch (f) {
    case 0:
        return GL_ZERO;
    case 2:
        return GL_SRC_COLOR;
    case 3:
        return GL_SRC_ALPHA;
    case 4:
        return GL_ONE_MINUS_SRC_ALPHA;
    case 5:
        return GL_DST_COLOR;
    default:
        return GL_ONE;
    }
}

// GL_FUNC_REVERSE_SUBTRACT takes the source term from the destination term: with factors of one, a
// destination of 0.8 and a source of 0.3 leave 0.5. Any code but 1 adds.
GLenum blend_op(uint8_t op)
{
    return op == 1 ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD;
}

// A value that is neither lines nor a strip is drawn as separate triangles.
GLenum primitive_mode(uint8_t p)
{
    if (p == primitive_lines) return GL_LINES;
    if (p == primitive_triangle_strip) return GL_TRIANGLE_STRIP;
    return GL_TRIANGLES;
}

// Attaches mip level 0 of a texture to the framebuffer now bound to GL_FRAMEBUFFER, so the caller
// binds first. The layer picks a slice of an array or a face of a cube, and is ignored for other
// kinds. Cube layers are clamped to the six faces: layer 2 gives the positive Y face, and layer 9
// would give face 5.
void attach(GLenum attachment, TextureGL* t, int32_t layer)
{
    if (t->desc.kind == texture_array)
        glFramebufferTextureLayer(GL_FRAMEBUFFER, attachment, t->gl, 0, layer);
    else if (t->desc.kind == texture_cube)
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment,
                               GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::clamp(layer, 0, 5)),
                               t->gl, 0);
    else
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, t->target(), t->gl, 0);
}

// Attaching texture name 0 empties the attachment point whatever kind of texture was there, so
// arrays and cubes need no branch of their own here.
void detach(GLenum attachment)
{
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
}

// A format that carries stencil goes to the combined attachment point, so that clears and tests
// reach both parts; other depth formats have no stencil to attach.
GLenum depth_attachment(const TextureGL* t)
{
    return t->desc.format == PixelFormat::depth24_stencil8 ? GL_DEPTH_STENCIL_ATTACHMENT
                                                           : GL_DEPTH_ATTACHMENT;
}

} // namespace

// [SECTION] Forgetting

void DeviceGLES::forget_applied_state()
{
    // Makes the next flush resend its state after something else may have changed GL behind the
    // device's records. What callers bound is left alone, since that is what the flush sends
    // again. A null program never equals the bound one at a draw, so glUseProgram and the flip
    // uniform go out too.
    applied_program = nullptr;
    applied_blend = nullptr;
    // A real mask has at most four bits, so 255 never matches one and the draw buffers are set
    // again.
    applied_target_mask = 255;
    applied_alpha_to_coverage = false;
    applied_raster = nullptr;
    applied_depth = nullptr;
    std::fill(std::begin(applied_texture), std::end(applied_texture), 0);
    // Target 0 is no GL texture target, so the flush finds a difference on each unit the program
    // uses, even where the texture name is 0.
    std::fill(std::begin(applied_texture_target), std::end(applied_texture_target), 0);
    std::fill(std::begin(applied_sampler), std::end(applied_sampler), 0);
    // Name 0 is a legitimate "no buffer" binding here, so unknown needs a different value, one
    // that no bound buffer is expected to have.
    std::fill(std::begin(applied_uniform), std::end(applied_uniform), 0xffffffffu);
    std::fill(std::begin(applied_uniform_offset), std::end(applied_uniform_offset), 0);
    std::fill(std::begin(applied_uniform_size), std::end(applied_uniform_size), 0);
    layout_valid = false;
    enabled_attributes = 0xffff; // unknown: every array is set again
    applied_element_buffer = 0xffffffffu;
    // Null is a valid choice of blend, raster or depth state, so a null applied pointer could
    // equal a null bound one. This flag forces those three groups out regardless of the pointers.
    state_valid = false;
}

// Removes a texture from the framebuffer cache, the bound slots, the current targets and the
// applied records, so no later draw or lookup follows a pointer or name that is going away.
void DeviceGLES::forget_texture(TextureGL* t)
{
    for (auto it = framebuffers.begin(); it != framebuffers.end();) {
        const FramebufferKey& k = it->first;
        // Texture ids sit at the even places of the key: 0, 2, 4 and 6 for colour, 8 for depth.
        // The odd places hold layers, which must not be compared with an id.
        bool uses = k[8] == t->id;
        for (int i = 0; i < 4; ++i)
            uses |= k[size_t(i) * 2] == t->id;
        // Id 0 marks an empty place in a key. Without this test a texture with id 0 would match
        // nearly all cached framebuffers and delete them.
        if (uses && t->id != 0) {
            // Deleting the bound framebuffer makes GL fall back to framebuffer 0. Recording -1
            // makes draws return early until set_targets chooses a target, so they do not land in
            // the window.
            if (bound_framebuffer == int64_t(it->second)) bound_framebuffer = -1;
            glDeleteFramebuffers(1, &it->second);
            // erase returns the next entry, which keeps the walk valid after the current one is
            // gone.
            it = framebuffers.erase(it);
        } else {
            ++it;
        }
    }
    for (TextureGL*& b : bound_textures)
        if (b == t) b = nullptr;
    for (TargetView& v : colour_views)
        if (v.texture == t) v.texture = nullptr;
    if (depth_view.texture == t) depth_view.texture = nullptr;
    // GL may hand a deleted name out again. Were the old name left here, a new texture given the
    // same one could look already bound and its bind would be skipped.
    for (GLuint& a : applied_texture)
        if (a == t->gl && t->gl) a = 0xffffffffu;
}

// Clears the bound slots, so a draw finds no buffer, and spoils the applied records, so a later
// buffer with the same GL name is bound afresh.
void DeviceGLES::forget_buffer(BufferGL* b)
{
    for (BufferGL*& u : bound_uniforms)
        if (u == b) u = nullptr;
    if (bound_vertex_buffer == b) bound_vertex_buffer = nullptr;
    if (bound_index_buffer == b) bound_index_buffer = nullptr;
    // The layout is compared by pointer, and a new buffer may be allocated at the old address.
    // Marking the layout invalid stops it from inheriting the old attribute pointers.
    if (layout_buffer == b) layout_valid = false;
    if (b->gl) {
        for (GLuint& a : applied_uniform)
            if (a == b->gl) a = 0xffffffffu;
        if (applied_element_buffer == b->gl) applied_element_buffer = 0xffffffffu;
    }
}

// As with buffers, a new program could reuse this address, so the applied and layout records must
// not go on matching it.
void DeviceGLES::forget_program(ProgramGL* p)
{
    if (bound_program == p) bound_program = nullptr;
    if (applied_program == p) applied_program = nullptr;
    if (layout_program == p) layout_valid = false;
}

// [SECTION] Targets and viewport

void DeviceGLES::bind_window_framebuffer()
{
    // The binding and its record change together; set_targets relies on the record to skip binds
    // that are not needed.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    bound_framebuffer = 0;
}

// Finds or builds the framebuffer for a set of targets. The key holds id and layer pairs: colour
// texture 7 at layer 2 with depth texture 9 at layer 0 gives 7, 2, then six zeros, then 9, 0. A
// new framebuffer is left bound, while a cached one is returned without binding it, so callers
// bind it themselves.
GLuint DeviceGLES::framebuffer_for(const TargetView* views, int n, const TargetView& depth)
{
    FramebufferKey key{};
    for (int i = 0; i < n; ++i) {
        auto* t = static_cast<TextureGL*>(views[i].texture);
        key[size_t(i) * 2] = t ? t->id : 0;
        key[size_t(i) * 2 + 1] = t ? uint32_t(views[i].layer) : 0;
    }
    auto* d = static_cast<TextureGL*>(depth.texture);
    // The window's depth has no GL texture to attach, so it stays out of the key and the
    // framebuffer is shared with the case of no depth at all.
    if (d && !d->external) {
        key[8] = d->id;
        key[9] = uint32_t(depth.layer);
    }
    if (auto it = framebuffers.find(key); it != framebuffers.end()) return it->second;
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    // Creation changes the binding, so the record follows at once; set_targets then sees that no
    // second bind is needed.
    bound_framebuffer = fb;
    for (int i = 0; i < n; ++i) {
        auto* t = static_cast<TextureGL*>(views[i].texture);
        if (t && !t->external) attach(GLenum(GL_COLOR_ATTACHMENT0 + i), t, views[i].layer);
    }
    if (d && !d->external) attach(depth_attachment(d), d, depth.layer);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete framebuffer is logged and still cached, so the same combination is reported
    // when it is built and not at each later use.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        log_message(2, "OpenGL ES: framebuffer incomplete (0x%x)", unsigned(status));
    framebuffers[key] = fb;
    return fb;
}

// Records the targets and makes their framebuffer current. More than four colour targets are cut
// to four, and a null list counts as none. A target list whose first entry is the window's colour
// texture selects GL's framebuffer 0, which has its own depth, so the depth passed in is not
// attached there.
void DeviceGLES::set_targets(const TargetView* views, int32_t count, Texture* depth,
                             int32_t depth_layer)
{
    int n = std::clamp(count, 0, 4);
    if (!views) n = 0;
    for (TargetView& v : colour_views)
        v = {};
    colour_count = n;
    attached_mask = 0;
    for (int i = 0; i < n; ++i) {
        colour_views[i] = views[i];
        // An entry may be null and still hold its place: textures at 0 and 2 with a gap at 1 give
        // mask 5. The flush uses this mask to leave the gap without a draw buffer.
        if (views[i].texture) attached_mask |= 1u << i;
    }
    depth_view = {depth, depth_layer};
    if (n == 0 && !depth) {
        offscreen = true;
        return;
    }
    if (n > 0 && colour_views[0].texture == window_color_texture.get()) {
        if (bound_framebuffer != 0) bind_window_framebuffer();
        // offscreen must be set before apply_viewport, which reads it to choose between the two
        // vertical origins.
        offscreen = false;
        apply_viewport();
        return;
    }
    GLuint fb = framebuffer_for(colour_views, n, depth_view);
    if (bound_framebuffer != int64_t(fb)) glBindFramebuffer(GL_FRAMEBUFFER, fb);
    bound_framebuffer = fb;
    offscreen = true;
    apply_viewport();
    // GL keeps draw buffers per framebuffer, so what was last sent says nothing about the one just
    // bound.
    applied_target_mask = 255;
}

// Callers measure y from the top, while GL measures the window from the bottom. In a window 720
// high, a viewport at y 10 with height 100 goes to GL as 720 - 10 - 100 = 610. Offscreen targets
// need no conversion here, because the flip uniform turns the picture over instead.
void DeviceGLES::apply_viewport()
{
    GLint x = GLint(viewport.x), y = GLint(viewport.y), w = GLint(viewport.width),
          h = GLint(viewport.height);
    if (offscreen)
        glViewport(x, y, w, h);
    else
        glViewport(x, height - y - h, w, h);
}

void DeviceGLES::set_viewport(const Viewport& v)
{
    // The rectangle is kept as the caller gave it, since set_targets converts it again whenever
    // the target changes between window and offscreen.
    viewport = v;
    if (egl_context != EGL_NO_CONTEXT) apply_viewport();
}

// [SECTION] Clears

void DeviceGLES::clear_color(Texture* texture, int32_t layer, const float rgba[4])
{
    auto* t = static_cast<TextureGL*>(texture);
    if (!t || egl_context == EGL_NO_CONTEXT) return;
    // glClearBuffer obeys the colour mask, so the mask is opened before the clear.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    state_valid = false;
    // Both offscreen paths below call glDrawBuffers, so the next flush must send its own selection
    // again.
    applied_target_mask = 255;
    if (t == window_color_texture.get()) {
        // With no target current the window stays bound afterwards; the
        // record still says none, so draws wait for set_targets.
        if (bound_framebuffer != 0) glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearBufferfv(GL_COLOR, 0, rgba);
        if (bound_framebuffer > 0) glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound_framebuffer));
        return;
    }
    if (t->external) return;
    // If the texture is already a current target, it is cleared in place, which spares a change of
    // framebuffer. The layer must match as well, since another slice of the same array is a
    // different image.
    if (bound_framebuffer > 0) {
        for (int n = 0; n < colour_count; ++n) {
            if (colour_views[n].texture != t || colour_views[n].layer != layer) continue;
            // GL ES requires draw buffer n to be either attachment n or none. To clear target 2
            // the list is none, none, attachment 2. It is set here because the last draw's target
            // mask may have switched this one off.
            GLenum buffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
            buffers[n] = GLenum(GL_COLOR_ATTACHMENT0 + n);
            glDrawBuffers(n + 1, buffers);
            glClearBufferfv(GL_COLOR, n, rgba);
            return;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, scratch_framebuffer);
    attach(GL_COLOR_ATTACHMENT0, t, layer);
    GLenum buffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &buffer);
    glClearBufferfv(GL_COLOR, 0, rgba);
    // The scratch framebuffer is shared with clear_depth. Emptying it keeps this texture from
    // being paired with a later depth texture of another size, and from staying attached after the
    // texture is deleted.
    detach(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, bound_framebuffer > 0 ? GLuint(bound_framebuffer) : 0);
}

void DeviceGLES::clear_depth(Texture* texture, int32_t layer, float depth)
{
    auto* t = static_cast<TextureGL*>(texture);
    if (!t || t->external || egl_context == EGL_NO_CONTEXT) return;
    // A depth clear obeys the depth mask, which the last draw may have closed. Dropping
    // state_valid makes the next flush put the caller's setting back.
    glDepthMask(GL_TRUE);
    state_valid = false;
    bool stencil = t->desc.format == PixelFormat::depth24_stencil8;
    auto clear = [&] {
        // Depth and stencil are cleared in one call, with stencil set to 0; a depth-only format
        // has no stencil to name.
        if (stencil)
            glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, 0);
        else
            glClearBufferfv(GL_DEPTH, 0, &depth);
    };
    if (bound_framebuffer > 0 && depth_view.texture == t && depth_view.layer == layer) {
        clear();
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, scratch_framebuffer);
    attach(depth_attachment(t), t, layer);
    GLenum none = GL_NONE;
    // The scratch framebuffer may still select colour attachment 0 from clear_color, and there is
    // no colour here, so its draw buffers are turned off.
    glDrawBuffers(1, &none);
    clear();
    detach(depth_attachment(t));
    glBindFramebuffer(GL_FRAMEBUFFER, bound_framebuffer > 0 ? GLuint(bound_framebuffer) : 0);
}

// [SECTION] State objects

BlendState* DeviceGLES::blend_state(const BlendDesc& desc)
{
    // Equal descriptions share one object, which lets the flush compare states by pointer. The
    // objects are held through unique_ptr, so growing the vector does not move them and pointers
    // already handed out stay valid.
    for (auto& s : blend_states)
        if (s->desc == desc) return s.get();
    blend_states.push_back(std::make_unique<BlendStateGL>());
    blend_states.back()->desc = desc;
    return blend_states.back().get();
}

RasterState* DeviceGLES::raster_state(const RasterDesc& desc)
{
    for (auto& s : raster_states)
        if (s->desc == desc) return s.get();
    raster_states.push_back(std::make_unique<RasterStateGL>());
    raster_states.back()->desc = desc;
    return raster_states.back().get();
}

DepthState* DeviceGLES::depth_state(const DepthDesc& desc)
{
    for (auto& s : depth_states)
        if (s->desc == desc) return s.get();
    depth_states.push_back(std::make_unique<DepthStateGL>());
    depth_states.back()->desc = desc;
    return depth_states.back().get();
}

Sampler* DeviceGLES::sampler(const SamplerDesc& desc)
{
    // One description yields two GL samplers: main with the requested filter, and nearest for
    // textures whose format cannot be filtered. The flush picks between them per texture unit.
    for (auto& s : samplers)
        if (s->desc == desc) return s.get();
    auto s = std::make_unique<SamplerGL>();
    s->desc = desc;
    if (egl_context != EGL_NO_CONTEXT) {
        GLenum wrap = desc.address == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        bool border = desc.address == 2 && border_clamp;
        // Border addressing needs the extension; without it address 2 falls back to clamping at
        // the edge, as set just above.
        if (border) wrap = GL_CLAMP_TO_BORDER_EXT;
        static const float white[4] = {1, 1, 1, 1};
        glGenSamplers(1, &s->main);
        glGenSamplers(1, &s->nearest);
        // Comparison samplers with linear filtering stay on the base level, while ordinary linear
        // ones also blend between mip levels.
        GLint min = desc.filter == 0 ? GL_NEAREST_MIPMAP_NEAREST
                    : desc.compare   ? GL_LINEAR
                                     : GL_LINEAR_MIPMAP_LINEAR;
        glSamplerParameteri(s->main, GL_TEXTURE_MIN_FILTER, min);
        glSamplerParameteri(s->main, GL_TEXTURE_MAG_FILTER,
                            desc.filter == 0 ? GL_NEAREST : GL_LINEAR);
        glSamplerParameteri(s->nearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        glSamplerParameteri(s->nearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        for (GLuint g : {s->main, s->nearest}) {
            glSamplerParameteri(g, GL_TEXTURE_WRAP_S, GLint(wrap));
            glSamplerParameteri(g, GL_TEXTURE_WRAP_T, GLint(wrap));
            glSamplerParameteri(g, GL_TEXTURE_WRAP_R, GLint(wrap));
            // With a white border, a depth comparison outside the texture reads a stored depth of
            // 1, so a reference of at most 1 passes the less-or-equal test.
            if (border) glSamplerParameterfv(g, GL_TEXTURE_BORDER_COLOR_EXT, white);
            if (desc.compare) {
                glSamplerParameteri(g, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
                glSamplerParameteri(g, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            }
        }
        if (anisotropy && desc.filter == 2)
            glSamplerParameterf(s->main, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                float(std::clamp(int(desc.max_anisotropy), 1, 16)));
    }
    samplers.push_back(std::move(s));
    return samplers.back().get();
}

// [SECTION] Setters

void DeviceGLES::set_program(Program* p)
{
    // The setters only record the choice. GL hears of it in flush_draw_state at the next draw, so
    // callers may set things in any order and repeat themselves cheaply.
    bound_program = static_cast<ProgramGL*>(p);
}
void DeviceGLES::set_blend(BlendState* s)
{
    bound_blend = s;
}
void DeviceGLES::set_raster(RasterState* s)
{
    bound_raster = s;
}
void DeviceGLES::set_depth(DepthState* s)
{
    bound_depth = s;
}

void DeviceGLES::set_uniform_buffer(int slot, Buffer* b)
{
    // Slots outside 0 to 15 are ignored, which keeps writes inside the array; null empties the
    // slot.
    if (slot >= 0 && slot < 16) bound_uniforms[slot] = static_cast<BufferGL*>(b);
}

void DeviceGLES::set_texture(int slot, Texture* t)
{
    if (slot >= 0 && slot < 16) bound_textures[slot] = static_cast<TextureGL*>(t);
}

void DeviceGLES::set_sampler(int slot, Sampler* s)
{
    if (slot >= 0 && slot < 16) bound_samplers[slot] = static_cast<SamplerGL*>(s);
}

void DeviceGLES::set_vertex_buffer(Buffer* b, uint32_t stride)
{
    bound_vertex_buffer = static_cast<BufferGL*>(b);
    bound_stride = stride;
}

void DeviceGLES::set_index_buffer(Buffer* b)
{
    bound_index_buffer = static_cast<BufferGL*>(b);
}

// [SECTION] The draw-state flush

bool DeviceGLES::flush_draw_state()
{
    // Brings GL in line with the bound state just before a draw. The caller must have checked that
    // a program is bound, as p is used without a test. Order matters in one respect: the program
    // goes first, because the flip uniform is written to whichever program is current.
    ProgramGL* p = bound_program;
    // Program and the flip.
    bool program_changed = p != applied_program;
    if (program_changed) {
        glUseProgram(p->gl);
        applied_program = p;
        // Attribute locations belong to a program, so a different program needs its arrays set up
        // again.
        layout_valid = false;
    }
    if (p->flip_location >= 0) {
        // Offscreen sends -1, 0, 1, 0. The window sends 1, height, -1, 0, so for a height of 720
        // the middle pair turns a y of 700 into 720 - 700 = 20 when used as offset and scale.
        float flip[4] = {-1, 0, 1, 0};
        if (!offscreen) {
            flip[0] = 1;
            flip[1] = float(height);
            flip[2] = -1;
        }
        // Uniform values live in the program object, so the last value is kept per program. The
        // height is part of it, so resizing the window also causes a resend.
        if (program_changed || !p->flip_valid ||
            std::memcmp(flip, p->flip_sent, sizeof flip) != 0) {
            glUniform4fv(p->flip_location, 1, flip);
            std::memcpy(p->flip_sent, flip, sizeof flip);
            p->flip_valid = true;
        }
    }
    // Blend.
    if (bound_blend != applied_blend || !state_valid) {
        const BlendState* b = bound_blend;
        bool a2c = b && b->desc.alpha_to_coverage;
        if (b && b->desc.enable) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(blend_factor(b->desc.src_color), blend_factor(b->desc.dst_color),
                                blend_factor(b->desc.src_alpha), blend_factor(b->desc.dst_alpha));
            glBlendEquationSeparate(blend_op(b->desc.color_op), blend_op(b->desc.alpha_op));
        } else {
            glDisable(GL_BLEND);
        }
        // The colour mask stays open, because leaving out single targets is done through the draw
        // buffers below.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (a2c != applied_alpha_to_coverage || !state_valid) {
            if (a2c)
                glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
            else
                glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
            applied_alpha_to_coverage = a2c;
        }
        applied_blend = bound_blend;
    }
    // Colour targets.
    if (bound_framebuffer > 0) {
        // Targets without a texture are removed from the blend state's mask: 15 with textures at 0
        // and 2 gives 5, sent as attachment 0, none, attachment 2 when three targets are set.
        uint32_t mask = (bound_blend ? bound_blend->desc.target_mask : 15u) & attached_mask;
        if (mask != applied_target_mask) {
            GLenum buffers[4];
            // With depth alone there are no colour targets, yet one entry is still sent, set to
            // none, so that colour output is switched off.
            int n = std::max(colour_count, 1);
            for (int i = 0; i < n; ++i)
                buffers[i] = mask & (1u << i) ? GLenum(GL_COLOR_ATTACHMENT0 + i) : GL_NONE;
            glDrawBuffers(n, buffers);
            applied_target_mask = mask;
        }
    }
    // Raster.
    if (bound_raster != applied_raster || offscreen != applied_offscreen || !state_valid) {
        // No raster state means culling back faces with no depth bias.
        uint8_t cull = bound_raster ? bound_raster->desc.cull : 1;
        float slope = bound_raster ? bound_raster->desc.slope_bias : 0;
        if (cull == 0) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(cull == 1 ? GL_BACK : GL_FRONT);
        }
        // The flip uniform mirrors the picture between window and offscreen, which reverses the
        // winding of triangles. The front face turns with it, so the same faces are culled in
        // both.
        glFrontFace(offscreen ? GL_CCW : GL_CW);
        if (slope != 0) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(slope, 0);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        applied_raster = bound_raster;
        applied_offscreen = offscreen;
    }
    // Depth.
    if (bound_depth != applied_depth || !state_valid) {
        // No depth state means both testing and writing.
        bool test = bound_depth ? bound_depth->desc.test : true;
        bool write = bound_depth ? bound_depth->desc.write : true;
        if (test || write) {
            glEnable(GL_DEPTH_TEST);
            // GL writes no depth while the depth test is disabled. A state that writes without
            // testing therefore keeps the test on and lets everything pass.
            glDepthFunc(test ? GL_LEQUAL : GL_ALWAYS);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(write ? GL_TRUE : GL_FALSE);
        applied_depth = bound_depth;
    }
    state_valid = true;
    // Uniform buffers.
    for (int slot = 0; slot < 16; ++slot) {
        BufferGL* b = bound_uniforms[slot];
        if (b && b->streamed) {
            if (!ring_map) continue;
            // A streamed buffer is copied into the ring when its contents changed or when the
            // frame did. Unchanged data must be copied again in a new frame, because the ring's
            // slices are reused and the old bytes may be overwritten.
            if (b->uploaded_version != b->version || b->uploaded_frame != frame_number) {
                b->ring_offset = ring_alloc(b->copy.size());
                std::memcpy(ring_map + b->ring_offset, b->copy.data(), b->copy.size());
                b->uploaded_version = b->version;
                b->uploaded_frame = frame_number;
            }
            // GL rejects a range of size 0, so an empty buffer is bound with one byte.
            size_t size = std::max<size_t>(b->copy.size(), 1);
            if (applied_uniform[slot] != ring_buffer ||
                applied_uniform_offset[slot] != b->ring_offset ||
                applied_uniform_size[slot] != size) {
                glBindBufferRange(GL_UNIFORM_BUFFER, GLuint(slot), ring_buffer,
                                  GLintptr(b->ring_offset), GLsizeiptr(size));
                applied_uniform[slot] = ring_buffer;
                applied_uniform_offset[slot] = b->ring_offset;
                applied_uniform_size[slot] = size;
            }
            continue;
        }
        GLuint gl = b ? b->gl : 0;
        // A recorded size of 0 stands for a whole-buffer binding, as ranges are at least one byte.
        // The size test thus catches a slot that last held a range.
        if (applied_uniform[slot] != gl || applied_uniform_size[slot] != 0) {
            glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(slot), gl);
            applied_uniform[slot] = gl;
            applied_uniform_offset[slot] = 0;
            applied_uniform_size[slot] = 0;
        }
    }
    // Textures and samplers.
    for (size_t k = 0; k < p->units.size() && k < 32; ++k) {
        const SamplerUnit& u = p->units[k];
        TextureGL* t =
            u.texture_slot >= 0 && u.texture_slot < 16 ? bound_textures[u.texture_slot] : nullptr;
        // Sampling a texture while drawing into it is undefined in GL. Such a texture is replaced
        // by name 0 for this draw, whichever of its layers is the target.
        bool is_target = t && depth_view.texture == t;
        for (int i = 0; i < colour_count; ++i)
            is_target |= t && colour_views[i].texture == t;
        GLuint name = 0;
        GLenum target = GL_TEXTURE_2D;
        if (t && !is_target) {
            name = t->external ? 0 : t->gl;
            target = t->target();
        } else {
            t = nullptr;
        }
        if (applied_texture[k] != name || applied_texture_target[k] != target) {
            glActiveTexture(GLenum(GL_TEXTURE0 + k));
            // A unit can hold one texture per target, so the old target is emptied when the kind
            // changes, for example from a cube to a 2D texture.
            if (applied_texture_target[k] && applied_texture_target[k] != target)
                glBindTexture(applied_texture_target[k], 0);
            glBindTexture(target, name);
            applied_texture[k] = name;
            applied_texture_target[k] = target;
        }
        GLuint sampler = 0;
        if (u.sampler_slot >= 0 && u.sampler_slot < 16) {
            // Linear filtering of an unfilterable format would make the texture incomplete, so
            // those use the nearest sampler. Comparison samplers keep main.
            if (SamplerGL* s = bound_samplers[u.sampler_slot])
                sampler = (t && !t->filterable && !s->desc.compare) ? s->nearest : s->main;
        }
        if (applied_sampler[k] != sampler) {
            glBindSampler(GLuint(k), sampler);
            applied_sampler[k] = sampler;
        }
    }
    // Vertex attributes.
    if (!layout_valid || layout_buffer != bound_vertex_buffer || layout_stride != bound_stride ||
        layout_program != p) {
        // With no vertex buffer the mask stays 0 and all arrays are disabled, so GL does not read
        // through pointers left from an earlier draw.
        uint32_t mask = 0;
        if (bound_vertex_buffer)
            for (const ProgramAttribute& a : p->attributes)
                mask |= 1u << a.location;
        for (GLuint i = 0; i < 16; ++i) {
            bool want = mask & (1u << i), had = enabled_attributes & (1u << i);
            // The value 0xffff means unknown, so each of the 16 arrays is then explicitly switched
            // on or off.
            if (want && (!had || enabled_attributes == 0xffff)) glEnableVertexAttribArray(i);
            if (!want && (had || enabled_attributes == 0xffff)) glDisableVertexAttribArray(i);
        }
        enabled_attributes = mask;
        if (bound_vertex_buffer && bound_vertex_buffer->gl) {
            // glVertexAttribPointer captures the buffer bound at the time of the call, so the bind
            // must come before the loop. The pointers passed are byte offsets into that buffer.
            glBindBuffer(GL_ARRAY_BUFFER, bound_vertex_buffer->gl);
            for (const ProgramAttribute& a : p->attributes) {
                const void* at = reinterpret_cast<const void*>(uintptr_t(a.offset));
                GLsizei stride = GLsizei(bound_stride);
                switch (a.format) {
                case 0:
                    glVertexAttribPointer(GLuint(a.location), 2, GL_FLOAT, GL_FALSE, stride, at);
                    break;
                case 1:
                    glVertexAttribPointer(GLuint(a.location), 3, GL_FLOAT, GL_FALSE, stride, at);
                    break;
                case 2:
                    glVertexAttribPointer(GLuint(a.location), 4, GL_FLOAT, GL_FALSE, stride, at);
                    break;
                case 3:
                    // Normalised bytes reach the shader as floats, 255 becoming 1.0. Format 4
                    // below uses the integer call instead, so 255 arrives as the integer 255.
                    glVertexAttribPointer(GLuint(a.location), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                          at);
                    break;
                case 4:
                    glVertexAttribIPointer(GLuint(a.location), 4, GL_UNSIGNED_BYTE, stride, at);
                    break;
                default:
                    break;
                }
            }
        }
        layout_buffer = bound_vertex_buffer;
        layout_stride = bound_stride;
        layout_program = p;
        layout_valid = true;
    }
    return true;
}

// [SECTION] Draws

bool DeviceGLES::refuse_draw(const char* why)
{
    // Counts each refusal, logged or not. Reasons are compared by pointer, not by text, so callers
    // pass string literals, which stay alive for the next comparison.
    ++draws_refused;
    static const char* last = nullptr;
    // Once per kind of refusal in a row, so a bad frame does not flood the log.
    if (last != why) log_message(2, "OpenGL ES: draw refused: %s", why);
    last = why;
    return false;
}

void DeviceGLES::draw(uint8_t primitive, uint32_t count, uint32_t first)
{
    // Having no target, program or context is not counted as a refusal; the draw is dropped
    // quietly.
    if (bound_framebuffer < 0 || !bound_program || egl_context == EGL_NO_CONTEXT) return;
    ProgramGL* p = bound_program;
    if (!p->attributes.empty()) {
        // GL ES does not promise to stop at a buffer's end: the device does.
        if (!bound_vertex_buffer || !bound_vertex_buffer->gl) {
            refuse_draw("the program reads vertices but no vertex buffer is bound");
            return;
        }
        if (count > 0) {
            // Widened to 64 bits so that first plus count cannot wrap around to a small number and
            // pass the check.
            uint64_t last_vertex = uint64_t(first) + count - 1;
            // The last vertex needs only the bytes its attributes read, not a full stride. With
            // stride 32, attributes ending at byte 24 and vertices 0 to 2, the buffer must hold 2
            // * 32 + 24 = 88 bytes.
            if (last_vertex * bound_stride + p->attribute_end > bound_vertex_buffer->size) {
                refuse_draw("the vertices run past the end of the vertex buffer");
                return;
            }
        }
    }
    if (count == 0) return;
    flush_draw_state();
    glDrawArrays(primitive_mode(primitive), GLint(first), GLsizei(count));
    ++draws_sent;
}

void DeviceGLES::draw_indexed(uint8_t primitive, uint32_t count, uint32_t first)
{
    if (bound_framebuffer < 0 || !bound_program || !bound_index_buffer ||
        egl_context == EGL_NO_CONTEXT)
        return;
    // Indices are 32-bit, four bytes each: 36 indices from index 12 need (12 + 36) * 4 = 192
    // bytes.
    if (!bound_index_buffer->gl || (uint64_t(first) + count) * 4 > bound_index_buffer->size) {
        refuse_draw("the indices run past the end of the index buffer");
        return;
    }
    if (!bound_program->attributes.empty() && (!bound_vertex_buffer || !bound_vertex_buffer->gl)) {
        refuse_draw("the program reads vertices but no vertex buffer is bound");
        return;
    }
    if (count == 0) return;
    flush_draw_state();
    if (applied_element_buffer != bound_index_buffer->gl) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bound_index_buffer->gl);
        applied_element_buffer = bound_index_buffer->gl;
    }
    // GL takes the start as a byte offset into the element buffer, so first is scaled by four as
    // well.
    glDrawElements(primitive_mode(primitive), GLsizei(count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(uintptr_t(first) * 4));
    ++draws_sent;
}

void DeviceGLES::blit(Texture* destination, Texture* source)
{
    auto* dst = static_cast<TextureGL*>(destination);
    auto* src = static_cast<TextureGL*>(source);
    if (!dst || !src || egl_context == EGL_NO_CONTEXT) return;
    TargetView sv{src, 0}, dv{dst, 0};
    // framebuffer_for binds a framebuffer it has to create, so both are fetched before the read
    // and draw bindings are made. Framebuffer 0 stands for the window.
    GLuint read = src == window_color_texture.get() ? 0 : framebuffer_for(&sv, 1, TargetView{});
    GLuint drawn = dst == window_color_texture.get() ? 0 : framebuffer_for(&dv, 1, TargetView{});
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawn);
    // GL ES names the window's colour buffer GL_BACK and accepts no attachment names for
    // framebuffer 0.
    GLenum buffer = drawn ? GLenum(GL_COLOR_ATTACHMENT0) : GLenum(GL_BACK);
    glDrawBuffers(1, &buffer);
    // Texture row 0 is the picture's top, the window's GL row 0 its bottom:
    // between the two the copy turns over, so both keep a top-left origin.
    bool flip = (src == window_color_texture.get()) != (dst == window_color_texture.get());
    int32_t dh = dst->desc.height;
    // Swapping the destination's start and end rows turns the picture over: for a height of 720
    // the rows run from 720 to 0. Differing sizes are scaled with nearest sampling.
    glBlitFramebuffer(0, 0, src->desc.width, src->desc.height, 0, flip ? dh : 0, dst->desc.width,
                      flip ? 0 : dh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The copy does not restore the earlier target. Recording none makes draws return early until
    // set_targets is called again.
    bound_framebuffer = -1;
    applied_target_mask = 255;
}

} // namespace eng
