// A device that hands every call to a real one, but claims multisampling
// and then refuses every multisampled texture, as a driver does whose
// sample limit for textures is below the one it reports for drawing.
#pragma once

#include "eng/gfx/device.h"

namespace rendertest {

// Passes the calls of eng::Device on to a real device it borrows and answers a few of them itself.
// max_samples grants the sample count the caller asks for, and create_texture then returns null
// for a multisampled texture, so the code under test meets the refusal after it was promised
// success. The two counters are raised in create_texture and tell a test how often a multisampled
// texture was asked for and how many textures were made without pixels. Drawing and state calls go
// straight through, so the pictures come from the real device, while shutdown and the gui calls
// leave it alone.
class RefusingDevice final : public eng::Device {
public:
    // Borrowed, not owned: the real device must outlive this one, and whoever made it still has to
    // shut it down.
    eng::Device& real;
    int refused = 0;         // multisampled textures asked for
    int textures_made = 0;   // storage-only textures made (render targets)

    explicit RefusingDevice(eng::Device& device) : real(device)
    {
        // Copied once, here, because code that takes an eng::Device reads these base fields
        // directly. Wrap a device whose size is already set.
        width = device.width;
        height = device.height;
    }

    eng::RendererKind kind() const override { return real.kind(); }
    bool init(void* window, int32_t w, int32_t h, const eng::DeviceDesc& desc) override
    {
        return real.init(window, w, h, desc);
    }
    // Empty on purpose: the wrapper only borrows the real device, so shutting the wrapper down
    // must not take the device from its owner.
    void shutdown() override {}
    bool resize(int32_t w, int32_t h) override { return real.resize(w, h); }
    void begin_frame(const float clear[4]) override { real.begin_frame(clear); }
    void present() override { real.present(); }
    bool read_back(eng::Image& image) override { return real.read_back(image); }
    eng::Texture* window_color() override { return real.window_color(); }
    eng::Texture* window_depth() override { return real.window_depth(); }
    std::shared_ptr<eng::Texture> create_texture(const eng::TextureDesc& desc,
                                                 const eng::SubresourceData* data,
                                                 uint32_t count) override
    {
        // The test comes before the real device is reached. With samples 4, refused goes up by
        // one, null comes back and textures_made stays as it was; with samples 1 the call goes on
        // as usual.
        if (desc.samples > 1) {
            ++refused;
            return nullptr;
        }
        // A count of 0 means no initial pixels were handed over. It is counted before the real
        // device answers, so the number is of requests passed on, whether or not they succeed.
        if (count == 0) ++textures_made;
        return real.create_texture(desc, data, count);
    }
    void update_texture(eng::Texture* texture, const void* pixels, uint32_t pitch) override
    {
        real.update_texture(texture, pixels, pitch);
    }
    std::shared_ptr<eng::Buffer> create_buffer(eng::BufferKind kind, const void* data, uint64_t size,
                                               bool dynamic) override
    {
        return real.create_buffer(kind, data, size, dynamic);
    }
    void update_buffer(eng::Buffer* buffer, const void* data, uint64_t size) override
    {
        real.update_buffer(buffer, data, size);
    }
    std::shared_ptr<eng::Program> create_program(const eng::ShaderModule& module, const char* vs,
                                                 const char* fs, std::string* error,
                                                 std::span<const eng::VertexElement> elements) override
    {
        return real.create_program(module, vs, fs, error, elements);
    }
    // Echoes the request with a floor of one: 4 gives 4, 0 and -2 give 1. The real device is not
    // asked, so its own limit cannot lower the count and keep the caller from reaching the refusal
    // in create_texture.
    int32_t max_samples(int32_t requested) override { return requested < 1 ? 1 : requested; }
    eng::BlendState* blend_state(const eng::BlendDesc& d) override { return real.blend_state(d); }
    eng::RasterState* raster_state(const eng::RasterDesc& d) override { return real.raster_state(d); }
    eng::DepthState* depth_state(const eng::DepthDesc& d) override { return real.depth_state(d); }
    eng::Sampler* sampler(const eng::SamplerDesc& d) override { return real.sampler(d); }
    void set_targets(const eng::TargetView* views, int32_t count, eng::Texture* depth,
                     int32_t layer) override
    {
        real.set_targets(views, count, depth, layer);
    }
    void set_viewport(const eng::Viewport& v) override { real.set_viewport(v); }
    void clear_color(eng::Texture* t, int32_t layer, const float rgba[4]) override
    {
        real.clear_color(t, layer, rgba);
    }
    void clear_depth(eng::Texture* t, int32_t layer, float depth) override
    {
        real.clear_depth(t, layer, depth);
    }
    void set_program(eng::Program* p) override { real.set_program(p); }
    void set_blend(eng::BlendState* s) override { real.set_blend(s); }
    void set_raster(eng::RasterState* s) override { real.set_raster(s); }
    void set_depth(eng::DepthState* s) override { real.set_depth(s); }
    void set_uniform_buffer(int slot, eng::Buffer* b) override { real.set_uniform_buffer(slot, b); }
    void set_texture(int slot, eng::Texture* t) override { real.set_texture(slot, t); }
    void set_sampler(int slot, eng::Sampler* s) override { real.set_sampler(slot, s); }
    void set_vertex_buffer(eng::Buffer* b, uint32_t stride) override
    {
        real.set_vertex_buffer(b, stride);
    }
    void set_index_buffer(eng::Buffer* b) override { real.set_index_buffer(b); }
    void draw(uint8_t primitive, uint32_t count, uint32_t first) override
    {
        real.draw(primitive, count, first);
    }
    void draw_indexed(uint8_t primitive, uint32_t count, uint32_t first) override
    {
        real.draw_indexed(primitive, count, first);
    }
    void blit(eng::Texture* destination, eng::Texture* source) override
    {
        real.blit(destination, source);
    }
    void finish_texture(eng::Texture* t) override { real.finish_texture(t); }
    // Reports that there is no gui; the three calls below do nothing, so no gui work reaches the
    // real device through this one.
    bool gui_init() override { return false; }
    void gui_shutdown() override {}
    void gui_new_frame() override {}
    void gui_render() override {}
};

} // namespace rendertest
