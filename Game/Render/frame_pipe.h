// The frame pipeline: the match picture's targets (colour and depth at the
// picture size, multisampled when the antialiasing setting asks and the
// device can), the finishing passes, and the copy of the finished picture
// into the UI area rectangle of the window, the letterbox around it kept.
//
// The least pipeline: its finishing passes are the tone block (exposure,
// curve, saturation, contrast, vignette, dither) and edge smoothing in the
// copy, and the sun or moon disc in finish_opaque. It has no surface
// targets, so the lamp list is kept and emptied each frame but lights
// nothing, and the contact shadow, glow, shafts, lamps, reflections, water,
// clouds and sharpening do not run.
//
// A member of the application; main thread only. One pipe at a time is
// "current" between begin and end: the world renderer draws into its
// targets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Render/camera.h"
#include "Game/Render/fidelity.h"
#include "Game/Render/shaders.h"
#include "eng/gfx/device.h"

namespace tln {

struct FrameDescription {
    int32_t picture_width = 0;
    int32_t picture_height = 0;
    int antialiasing = 0;
    bool fidelity = false;
    FidelityStyle fidelity_style;
    float area_x = 0, area_y = 0, area_width = 0, area_height = 0;
    float render_scale = 1.0f;
};

// One light of this frame for the finishing passes; the fourth value is 1
// for flashes and blasts, 0.35 for beam lamps, 0.3 for point lamps.
struct FrameLamp {
    float x = 0, y = 0, z = 0, radius = 0;
    float r = 0, g = 0, b = 0, fourth = 0;
};
static_assert(sizeof(FrameLamp) == 32);

struct FinishLight {
    eng::Vec3 travel; // the way the light travels
    eng::Vec3 color;
    eng::Vec3 toward; // toward the light; zero for none
};

class FramePipe {
public:
    std::vector<FrameLamp> lamps; // appended by the match, emptied by begin
    std::shared_ptr<eng::Texture> corona_picture;
    std::shared_ptr<eng::Texture> moon_picture;
    // A plain copy onto the whole window goes by the device's blit; off, it
    // is drawn as every other copy is.
    bool copy_by_blit = true;

    // Whether the targets and passes could be set up.
    bool init(eng::Device* device);
    // "fidelity/corona.png" and "fidelity/moon.png" of the content folder.
    void load_sky_art(const std::string& content_folder);
    // A picture side below 1 skips the frame: nothing is drawn until end.
    void begin(const FrameDescription& description, const float clear[4]);
    void finish_opaque(const Camera& camera, const FinishLight& light);
    void end();
    // Work a drawer of this frame put off until its opaque world is down
    // (the world renderer's sky): run once, at the first of finish_opaque
    // and end. One at a time; begin forgets it.
    void set_before_finishing(void (*run)(void*), void* owner);
    void drop_before_finishing(const void* owner);

    // The finishing passes are on and have their targets.
    bool finishing() const { return active_ && description_.fidelity && finish_target_ != nullptr; }
    bool surface_targets() const { return false; }
    bool surface_bound() const { return false; }

    // While a frame is open: its targets, size and sample count.
    static FramePipe* current();
    eng::Texture* colour_target() const { return colour_.get(); }
    eng::Texture* depth_target() const { return depth_.get(); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t samples() const { return samples_; }
    const FrameDescription& description() const { return description_; }
    // The last frame's picture went onto the window by the blit.
    bool blitted() const { return blitted_; }

    ~FramePipe();

private:
    bool make_targets(int32_t width, int32_t height, int32_t samples);
    std::shared_ptr<eng::Texture> load_picture(const std::string& path);

    eng::Device* device_ = nullptr;
    // One per finishing variant (shaders.h), made at its first frame.
    std::shared_ptr<eng::Program> finish_programs_[finish_variant_count], disc_program_;
    bool finish_tried_[finish_variant_count] = {};
    eng::Program* finish_program(int variant);
    std::shared_ptr<eng::Buffer> post_buffer_, quad_, disc_quad_;
    std::shared_ptr<eng::Texture> colour_, depth_, resolved_, finish_target_, white_;
    eng::Sampler* linear_ = nullptr;
    eng::BlendState* blend_disc_ = nullptr;
    eng::DepthState* depth_test_only_ = nullptr;
    eng::DepthState* depth_off_ = nullptr;
    eng::RasterState* no_cull_ = nullptr;
    int32_t width_ = 0, height_ = 0, samples_ = 1;
    int32_t asked_width_ = 0, asked_height_ = 0, asked_samples_ = 0;
    FrameDescription description_;
    bool active_ = false;
    bool blitted_ = false;
    uint32_t frame_number_ = 0;
    void (*before_finishing_)(void*) = nullptr;
    void* before_finishing_owner_ = nullptr;
    void run_before_finishing();
};

} // namespace tln
