// The renderer's two shader modules, GLSL ES in the device's conventions
// (dev_Flip, "in_var_" inputs, "SPIRV_Cross_Combined" samplers), and the
// uniform blocks and vertices they read, laid out as std140 sees them.
//
// "world": the 3-D passes. vs_mesh/ps_mesh draw the level's batches and the
// models (rigid or skinned from the Bones block, tint, rim and flash, the
// sun with the soldiers' shadow map, fog and the hour's grade); vs_shadow
// writes the shadow map; vs_sky with ps_sky the sky with the moon, with
// ps_sky_day the sky of a frame without it; vs_sprite/ps_sprite the queued
// sprites, beams and streaks; vs_line/ps_line lines.
// "post": vs_quad with the ps_finish variants (copy into the window's area,
// with the tone block and edge smoothing when the finishing passes are on),
// ps_disc (the sun or moon disc) and ps_linearize_ms (ES 3.1).
#pragma once

#include <cstdint>
#include <string>

#include "eng/gfx/device.h"

namespace tln {

const eng::ShaderModule& world_shader_module();
const eng::ShaderModule& post_shader_module();

// The finishing copy: variant 0 copies plainly, the others run the tone
// block with edge smoothing 0 off, 1 on, 2 on for a picture of the area's
// own size, a curve 0 to 2 and dither off or on.
inline constexpr int finish_variant_count = 19;
int finish_variant(bool finishing, int smooth, int curve, bool dither);
std::string finish_entry_name(int variant);

// Slots of the binding texts.
inline constexpr int slot_frame = 0, slot_object = 1, slot_bones = 2;
inline constexpr int slot_texture = 0, slot_sky = 2, slot_shadow_map = 3;
inline constexpr int slot_sampler = 0, slot_shadow_sampler = 2;
inline constexpr int bone_limit = 128;

struct FrameBlock {
    float view_projection[16];
    float shadow_matrix[16];
    float eye[4];       // w: the clock
    float to_sun[4];    // w: 1 when the shadow map holds this frame's soldiers
    float sun_color[4]; // w: exposure
    float ambient[4];   // w: fog start
    float grade[4];     // w: fog end
    float horizon[4];   // w: 1 draws the moon in the sky
    float sky_top[4];
    float moon[4];      // toward the moon; w: cosine of its radius
    float right[4];     // w: tan of half the horizontal field of view
    float up[4];        // w: tan of half the vertical one
    float forward[4];
};
static_assert(sizeof(FrameBlock) == 304);

struct ObjectBlock {
    float world[16];
    float tint[4];
    float params[4]; // rim, flash, skinned (1), alpha below which a texel is dropped
};
static_assert(sizeof(ObjectBlock) == 96);

struct PostBlock {
    float tone[4];  // exposure, curve (0 as drawn, 1 soft, 2 filmic), saturation, contrast
    float look[4];  // vignette, dither, edge smoothing, finishing on
    float texel[4]; // 1 / width, 1 / height of the source; frame number
    float disc[4];  // ps_disc: colour rgb, 1 with a picture
};
static_assert(sizeof(PostBlock) == 64);

// The vertex of every mesh: level, models, the collision fallback.
struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t bones[4];
    float weights[4];
    uint32_t color; // red in the lowest byte
};
static_assert(sizeof(MeshVertex) == 56);

struct SpriteVertex {
    float position[3];
    float uv[2];
    uint32_t color;
};
static_assert(sizeof(SpriteVertex) == 24);

struct QuadVertex {
    float x, y, u, v;
};

extern const eng::VertexElement mesh_layout[6];
extern const eng::VertexElement sprite_layout[3];
extern const eng::VertexElement quad_layout[2];

} // namespace tln
