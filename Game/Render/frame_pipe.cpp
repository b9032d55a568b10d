/*
 * Draws a frame into offscreen targets and copies the result into the window. begin sizes and
 * clears the targets and makes the pipe current; finish_opaque then lays the sun or moon disc over
 * the opaque world, and end resolves multisampling and brings the picture into its area by a blit
 * or a finishing program. A frame that begin could not open leaves active_ false, and
 * finish_opaque and end then draw nothing. Work that was put off runs once, in whichever of those
 * two comes first.
 */
#include "Game/Render/frame_pipe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Game/Render/shaders.h"
#include "Game/Render/textures.h"
#include "Game/Render/vector.h"
#include "eng/files.h"
#include "eng/gfx/texture_upload.h"
#include "eng/log.h"
#include "eng/texture_image.h"

namespace tln {

namespace {

FramePipe* current_pipe = nullptr;

constexpr int32_t largest_side = 8192;

} // namespace

FramePipe* FramePipe::current()
{
    return current_pipe;
}

FramePipe::~FramePipe()
{
    // A pipe destroyed in the middle of a frame must not stay reachable through current().
    if (current_pipe == this) current_pipe = nullptr;
}

bool FramePipe::init(eng::Device* device)
{
    device_ = device;
    if (!device) return false;
    std::string error;
    // The plain copy proves the module; the finishing variants follow at
    // their first frame.
    finish_tried_[0] = true;
    finish_programs_[0] = device->create_program(post_shader_module(), "vs_quad",
                                                 finish_entry_name(0).c_str(), &error, quad_layout);
    if (finish_programs_[0])
        disc_program_ = device->create_program(post_shader_module(), "vs_quad", "ps_disc", &error,
                                               quad_layout);
    // Variant 0 is what finish_program falls back on, so init cannot do without it; a later
    // variant that fails only loses its effect.
    if (!finish_programs_[0] || !disc_program_) {
        eng::log_message(3, "Frame: the finishing programs failed: %s", error.c_str());
        return false;
    }
    const QuadVertex quad[6] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {-1, -1, 0, 1},
                                {1, 1, 1, 0},  {1, -1, 1, 1}, {-1, -1, 0, 1}};
    quad_ = device->create_buffer(eng::BufferKind::vertex, quad, sizeof quad, false);
    // A separate buffer from quad_, because finish_opaque overwrites these corners each time it
    // draws the disc, while the copy in end needs the full quad unchanged.
    disc_quad_ = device->create_buffer(eng::BufferKind::vertex, quad, sizeof quad, true);
    post_buffer_ = device->create_buffer(eng::BufferKind::uniform, nullptr, sizeof(PostBlock), true);
    linear_ = device->sampler({1, 1, 0, false});
    blend_disc_ = device->blend_state({true, 3, 1, 0, 0, 1, 0, 15, false});
    depth_test_only_ = device->depth_state({true, false});
    depth_off_ = device->depth_state({false, false});
    no_cull_ = device->raster_state({0, 0, 0.0f, 0.0f});
    const uint32_t white = 0xFFFFFFFFu;
    eng::SubresourceData level{&white, 4};
    // One white texel, bound by finish_opaque when there is no moon picture to show.
    white_ = device->create_texture(eng::TextureDesc{}, &level, 1);
    if (!quad_ || !disc_quad_ || !post_buffer_ || !white_) return false;
    // The targets are made at the first frame's size; a start size proves
    // that the device can make them at all.
    return make_targets(16, 16, 1);
}

// Replaces colour_ and depth_ only once both new textures exist. A refusal with several samples is
// retried with one, and that second call cannot recurse again, because both retries depend on
// samples being above 1.
bool FramePipe::make_targets(int32_t width, int32_t height, int32_t samples)
{
    eng::TextureDesc colour;
    colour.format = eng::PixelFormat::rgba8;
    colour.width = width;
    colour.height = height;
    colour.samples = samples;
    colour.render_target = true;
    eng::TextureDesc depth = colour;
    depth.format = eng::PixelFormat::depth24_stencil8;
    std::shared_ptr<eng::Texture> c = device_->create_texture(colour, nullptr, 0);
    std::shared_ptr<eng::Texture> d = c ? device_->create_texture(depth, nullptr, 0) : nullptr;
    if (!c || !d) {
        if (samples > 1) return make_targets(width, height, 1);
        return false;
    }
    colour_ = c;
    depth_ = d;
    resolved_.reset();
    if (samples > 1) {
        colour.samples = 1;
        resolved_ = device_->create_texture(colour, nullptr, 0);
        if (!resolved_) {
            // No resolve target: draw single-sampled instead.
            return make_targets(width, height, 1);
        }
    }
    // The single-sampled texture that holds the picture after a resolve; finishing() tests it for
    // null.
    finish_target_ = samples > 1 ? resolved_ : colour_;
    width_ = width;
    height_ = height;
    samples_ = samples;
    return true;
}

// A missing or undecodable file is logged and gives null. For the moon that is harmless:
// finish_opaque then draws the disc without a picture.
std::shared_ptr<eng::Texture> FramePipe::load_picture(const std::string& path)
{
    std::optional<std::vector<uint8_t>> bytes = eng::fs::read_file(path);
    if (!bytes) {
        eng::log_message(2, "Texture %s: %s", path.c_str(), "not found");
        return nullptr;
    }
    eng::TextureImage image;
    std::string error;
    if (!eng::load_texture_levels(bytes->data(), bytes->size(), image, false, &error)) {
        eng::log_message(2, "Texture %s: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    return device_ ? eng::create_texture(*device_, image) : nullptr;
}

void FramePipe::load_sky_art(const std::string& content_folder)
{
    if (!device_) return;
    const std::string folder = content_folder + "/fidelity/";
    corona_picture = load_picture(folder + "corona.png");
    moon_picture = load_picture(folder + "moon.png");
}

// Builds a variant at its first use and records the attempt before making it, so one that fails is
// compiled and logged once and not at each frame. Zero and numbers out of range give the plain
// copy made by init.
eng::Program* FramePipe::finish_program(int variant)
{
    if (variant <= 0 || variant >= finish_variant_count) return finish_programs_[0].get();
    if (!finish_tried_[variant]) {
        finish_tried_[variant] = true;
        std::string error;
        const std::string entry = finish_entry_name(variant);
        finish_programs_[variant] = device_->create_program(post_shader_module(), "vs_quad",
                                                            entry.c_str(), &error, quad_layout);
        if (!finish_programs_[variant])
            eng::log_message(3, "Frame: the finishing program %s failed: %s", entry.c_str(),
                             error.c_str());
    }
    // A variant that failed copies plainly.
    eng::Program* p = finish_programs_[variant].get();
    return p ? p : finish_programs_[0].get();
}

// There is one slot, so a second call replaces the first. The owner is a plain pointer handed back
// to the callback; an owner that goes away before the work has run must call
// drop_before_finishing.
void FramePipe::set_before_finishing(void (*run)(void*), void* owner)
{
    before_finishing_ = run;
    before_finishing_owner_ = owner;
}

void FramePipe::drop_before_finishing(const void* owner)
{
    // Comparing owners keeps one drawer from cancelling work that another has put into the slot
    // since.
    if (before_finishing_owner_ == owner) before_finishing_ = nullptr;
}

void FramePipe::run_before_finishing()
{
    void (*run)(void*) = before_finishing_;
    // Emptied before the call, so the work cannot run twice, and work that the callback itself
    // sets is kept for the next run.
    before_finishing_ = nullptr;
    if (run) run(before_finishing_owner_);
}

void FramePipe::begin(const FrameDescription& description, const float clear[4])
{
    // These resets come before the early returns, so a skipped frame carries over no lamps,
    // put-off work or open state from the last one.
    lamps.clear();
    before_finishing_ = nullptr;
    active_ = false;
    if (current_pipe == this) current_pipe = nullptr;
    if (!device_ || !colour_) return;
    description_ = description;
    int32_t w = description.picture_width, h = description.picture_height;
    if (w < 1 || h < 1) return;
    w = std::min(w, largest_side);
    h = std::min(h, largest_side);
    int wanted = std::max(1, description.antialiasing);
    int32_t samples = device_->max_samples(wanted);
    if (w != asked_width_ || h != asked_height_ || samples != asked_samples_) {
        // Made once for what is asked: a device that refuses multisampling
        // gets single-sampled targets, and a failed remake keeps the old
        // ones (its frames are skipped), until the size or count changes.
        asked_width_ = w;
        asked_height_ = h;
        asked_samples_ = samples;
        make_targets(w, h, samples);
    }
    // make_targets changes width_ and height_ only when it succeeds, so a difference here means
    // that the targets for this size could not be made.
    if (width_ != w || height_ != h) return;
    ++frame_number_;
    eng::TargetView view{colour_.get(), 0};
    device_->set_targets(&view, 1, depth_.get(), 0);
    device_->set_viewport({0, 0, float(width_), float(height_)});
    device_->clear_color(colour_.get(), 0, clear);
    device_->clear_depth(depth_.get(), 0, 1.0f);
    // Set last: an active frame is one whose targets are bound and cleared.
    active_ = true;
    current_pipe = this;
}

void FramePipe::finish_opaque(const Camera& camera, const FinishLight& light)
{
    // Runs ahead of the checks below, because the put-off work belongs to the frame even when no
    // disc is drawn, and the disc has to blend over what it draws.
    if (active_) run_before_finishing();
    if (!finishing() || !description_.fidelity_style.sun || !Camera::usable(camera)) return;
    eng::Vec3 toward = normalise(light.toward);
    if (length(toward) == 0.0f || !finite(toward)) return;
    // The disc sits on the sky: far away along the light, behind everything.
    float sx = 0, sy = 0;
    eng::Vec3 far_point = add(camera.eye, scale(toward, camera.far_distance * 0.5f));
    // Projected onto a picture of 1 by 1, so sx and sy are fractions of the picture: the middle
    // (0.5, 0.5) becomes clip position (0, 0) below.
    if (!Camera::project(camera, far_point, 1.0f, 1.0f, sx, sy)) return;
    const float half = 0.08f; // of the picture's height: twice the disc's radius
    // Clip space is 2 units across, hence the doubling, and height over width keeps the disc
    // round: at 1920 by 1080 hx is 0.09 and hy 0.16.
    float hx = half * float(height_) / float(std::max(width_, 1)) * 2.0f, hy = half * 2.0f;
    float cx = sx * 2.0f - 1.0f, cy = 1.0f - sy * 2.0f;
    const QuadVertex quad[6] = {{cx - hx, cy + hy, 0, 0}, {cx + hx, cy + hy, 1, 0},
                                {cx - hx, cy - hy, 0, 1}, {cx + hx, cy + hy, 1, 0},
                                {cx + hx, cy - hy, 1, 1}, {cx - hx, cy - hy, 0, 1}};
    device_->update_buffer(disc_quad_.get(), quad, sizeof quad);
    // The night grade dims the light it hands over: a dim light is the moon.
    bool night = toward.y > 0.0f && light.color.x + light.color.y + light.color.z < 1.2f;
    eng::Texture* picture = night && moon_picture ? moon_picture.get() : nullptr;
    PostBlock block{};
    // Runs from 0.4 to 1.9, so a corona setting of 0 dims the disc without removing it; the
    // default 0.6 gives 1.0.
    float strength = std::clamp(description_.fidelity_style.corona, 0.0f, 1.5f) + 0.4f;
    block.disc[0] = std::clamp(light.color.x, 0.0f, 4.0f) * strength;
    block.disc[1] = std::clamp(light.color.y, 0.0f, 4.0f) * strength;
    block.disc[2] = std::clamp(light.color.z, 0.0f, 4.0f) * strength;
    block.disc[3] = picture ? 1.0f : 0.0f;
    device_->update_buffer(post_buffer_.get(), &block, sizeof block);
    eng::TargetView view{colour_.get(), 0};
    // Targets, viewport and states are all set anew, since the world's drawers and the put-off
    // work have run since begin bound them.
    device_->set_targets(&view, 1, depth_.get(), 0);
    device_->set_viewport({0, 0, float(width_), float(height_)});
    device_->set_program(disc_program_.get());
    device_->set_uniform_buffer(0, post_buffer_.get());
    device_->set_texture(0, picture ? picture : white_.get());
    device_->set_sampler(0, linear_);
    device_->set_blend(blend_disc_);
    device_->set_depth(depth_test_only_);
    device_->set_raster(no_cull_);
    device_->set_vertex_buffer(disc_quad_.get(), sizeof(QuadVertex));
    device_->draw(eng::primitive_triangles, 6, 0);
    device_->set_blend(nullptr);
    device_->set_depth(nullptr);
}

void FramePipe::end()
{
    // Has to come before current_pipe is cleared and the picture is resolved: the work still draws
    // into this frame's targets and may look them up through current().
    if (active_) run_before_finishing();
    before_finishing_ = nullptr;
    if (current_pipe == this) current_pipe = nullptr;
    if (!active_) return;
    active_ = false;
    eng::Texture* source = colour_.get();
    if (samples_ > 1 && resolved_) {
        // The copy reads a single-sampled texture, so several samples are first resolved into
        // resolved_, which becomes the source.
        device_->blit(resolved_.get(), colour_.get());
        source = resolved_.get();
    }
    device_->finish_texture(source);
    float x = description_.area_x, y = description_.area_y;
    float w = description_.area_width, h = description_.area_height;
    // An area under one pixel, such as the zeros of a default description, means the whole window.
    // The negated comparisons let a NaN size end up here as well.
    if (!(w >= 1.0f) || !(h >= 1.0f) || !std::isfinite(x) || !std::isfinite(y)) {
        x = 0;
        y = 0;
        w = float(device_->width);
        h = float(device_->height);
    }
    eng::TargetView window{device_->window_color(), 0};
    // Where the area is the picture's own size each pixel reads one whole
    // texel, which the smoothing may then fetch unfiltered.
    const bool one_to_one = int32_t(w) == width_ && int32_t(h) == height_;
    // The plain copy of the picture onto the whole window is the device's
    // blit, the same texels at half the drawn copy's cost on the software
    // renderer. It carries the picture's alpha, which the drawn copy sets to
    // one: only where the window keeps none.
    if (copy_by_blit && !description_.fidelity && one_to_one && x == 0.0f && y == 0.0f &&
        int32_t(w) == device_->width && int32_t(h) == device_->height && !device_->window_alpha) {
        device_->blit(window.texture, source);
        // Leaves the window bound with a full viewport and default blend and depth, the same state
        // the drawn copy ends with.
        device_->set_targets(&window, 1, nullptr, 0);
        device_->set_viewport({0, 0, float(device_->width), float(device_->height)});
        device_->set_blend(nullptr);
        device_->set_depth(nullptr);
        blitted_ = true;
        return;
    }
    blitted_ = false;
    const FidelityStyle& f = description_.fidelity_style;
    PostBlock block{};
    // Settings are held to their ranges on the way to the shader: an exposure of 5 arrives as 2.
    block.tone[0] = std::clamp(f.exposure, 0.5f, 2.0f);
    block.tone[1] = float(std::clamp(f.curve, 0, 2));
    block.tone[2] = std::clamp(f.saturation, 0.0f, 2.0f);
    block.tone[3] = std::clamp(f.contrast, 0.5f, 1.5f);
    block.look[0] = std::clamp(f.vignette, 0.0f, 1.0f);
    block.look[1] = f.dither ? 1.0f : 0.0f;
    block.look[2] = f.smooth_edges ? 1.0f : 0.0f;
    block.look[3] = description_.fidelity ? 1.0f : 0.0f;
    block.texel[0] = 1.0f / float(width_);
    block.texel[1] = 1.0f / float(height_);
    // Cycles through 0 to 63, which a float holds exactly however far the frame count runs.
    block.texel[2] = float(frame_number_ % 64);
    device_->update_buffer(post_buffer_.get(), &block, sizeof block);

    device_->set_targets(&window, 1, nullptr, 0);
    device_->set_viewport({x, y, w, h});
    // 0 is no smoothing, 1 smoothing of a scaled copy and 2 smoothing at the picture's own size: a
    // picture of 1280 by 720 in an area of 1920 by 1080 gives 1.
    const int smooth = f.smooth_edges ? (one_to_one ? 2 : 1) : 0;
    device_->set_program(finish_program(
        finish_variant(description_.fidelity, smooth, std::clamp(f.curve, 0, 2), f.dither)));
    device_->set_uniform_buffer(0, post_buffer_.get());
    device_->set_texture(0, source);
    device_->set_sampler(0, linear_);
    device_->set_blend(nullptr);
    device_->set_depth(depth_off_);
    device_->set_raster(no_cull_);
    device_->set_vertex_buffer(quad_.get(), sizeof(QuadVertex));
    device_->draw(eng::primitive_triangles, 6, 0);
    device_->set_depth(nullptr);
    // Widens the viewport from the picture's area back to the whole window.
    device_->set_viewport({0, 0, float(device_->width), float(device_->height)});
}

} // namespace tln
