// The "Fidelity" values: what the frame pipeline's finishing passes read,
// one block in the settings' order (the settings file and the Options
// window keep them; the frame hands them to the pipeline every frame).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tln {

struct FidelityStyle {
    int shade = 2;
    float shade_strength = 0.55f;
    float shade_radius = 48.0f; // centimetres
    bool glow = true;
    float glow_strength = 0.2f;
    float glow_threshold = 0.8f;
    bool shafts = false;
    float shafts_strength = 0.5f;
    bool lights = true;
    float lights_strength = 1.0f;
    float shine = 1.0f;
    bool coronas = false;
    bool reflections = false;
    bool water = false;
    bool clouds = false;
    bool sun = true;
    float corona = 0.6f;
    int curve = 1;
    float exposure = 1.0f;
    float saturation = 1.04f;
    float contrast = 1.03f;
    float sharpen = 0.25f;
    float vignette = 0.12f;
    bool dither = true;
    bool smooth_edges = true;
    float render_scale = 1.0f;

    // Every field exactly, reals by value with no tolerance.
    bool operator==(const FidelityStyle&) const = default;
};

// One side of the match picture drawn at a render scale: rounded, at least
// 16 (also for a scale that is no number) and at most 8192 pixels.
inline int32_t scaled_picture_side(int32_t side, float render_scale)
{
    double v = std::round(static_cast<double>(side) * render_scale);
    if (!(v >= 16.0)) v = 16.0;
    return static_cast<int32_t>(std::min(v, 8192.0));
}

} // namespace tln
