/*
 * Holds the GLSL ES sources of the renderer and hands them out as two modules, "world" for the
 * scene and "post" for the passes over a finished picture. The programs are put together from
 * shared pieces of text, so a uniform block or the skinning reads the same in each program that
 * uses it. The world table is fixed, while the post table is made on the first call of
 * post_shader_module(), with one finishing program per setting. finish_variant() turns the
 * settings into a number and finish_entry_name() turns that into the entry's name. The tables keep
 * bare pointers into the texts, so the texts live as long as the program.
 */
#include "Game/Render/shaders.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace tln {

// The first number ties a field to a shader input and means the same in all three layouts: 0
// position, 1 normal, 2 texture coordinate, 3 colour, 4 bone indices, 5 weights. The link is by
// that number and not by order, which is why colour can come last here. The offsets follow
// MeshVertex by themselves, but a changed field type needs its second number changed too.
const eng::VertexElement mesh_layout[6] = {
    {0, 1, offsetof(MeshVertex, position), 0}, {1, 1, offsetof(MeshVertex, normal), 0},
    {2, 0, offsetof(MeshVertex, uv), 0},       {4, 4, offsetof(MeshVertex, bones), 0},
    {5, 2, offsetof(MeshVertex, weights), 0},  {3, 3, offsetof(MeshVertex, color), 0},
};
// The line programs read only the position and colour of these, so they can be fed from the same
// vertices.
const eng::VertexElement sprite_layout[3] = {
    {0, 1, offsetof(SpriteVertex, position), 0},
    {2, 0, offsetof(SpriteVertex, uv), 0},
    {3, 3, offsetof(SpriteVertex, color), 0},
};
// There is no struct behind this one, so the offsets are written by hand: two floats of position
// at 0, then two floats of texture coordinate at 8. vs_quad takes both, vs_sky the position alone.
const eng::VertexElement quad_layout[2] = {{0, 0, 0, 0}, {2, 0, 8, 0}};

namespace {

// [SECTION] Blocks shared by the "world" entries

// Every entry declares the device's flip, also where it reads none, so that
// any of them may take a top-left row from it.
#define TLN_FLIP "uniform highp vec4 dev_Flip;\n"

// With only mat4 and vec4 members std140 adds no padding: 2 x 64 + 11 x 16 = 304 bytes, which the
// program's own struct must match in order. The spare w parts carry values: to_sun.w turns shadows
// on above 0.5, sun_color.w scales brightness, ambient.w and grade.w are the distances where fog
// starts and is full, horizon.w turns the moon on, moon.w is the cosine of its radius, right.w and
// up.w widen the sky rays.
#define TLN_FRAME_BLOCK                                                                            \
    "layout(std140) uniform type_Frame {\n"                                                        \
    "    highp mat4 view_projection;\n"                                                            \
    "    highp mat4 shadow_matrix;\n"                                                              \
    "    highp vec4 eye;\n"                                                                        \
    "    highp vec4 to_sun;\n"                                                                     \
    "    highp vec4 sun_color;\n"                                                                  \
    "    highp vec4 ambient;\n"                                                                    \
    "    highp vec4 grade;\n"                                                                      \
    "    highp vec4 horizon;\n"                                                                    \
    "    highp vec4 sky_top;\n"                                                                    \
    "    highp vec4 moon;\n"                                                                       \
    "    highp vec4 right;\n"                                                                      \
    "    highp vec4 up;\n"                                                                         \
    "    highp vec4 forward;\n"                                                                    \
    "} Frame;\n"

// The four params are separate settings: x the strength of the rim light, y a flash added evenly
// to the colour, z above 0.5 turns skinning on, w the alpha below which ps_mesh_cut drops a pixel.
// The block is 64 + 2 x 16 = 96 bytes.
#define TLN_OBJECT_BLOCK                                                                           \
    "layout(std140) uniform type_Object {\n"                                                       \
    "    highp mat4 world;\n"                                                                      \
    "    highp vec4 tint;\n"                                                                       \
    "    highp vec4 params;\n"                                                                     \
    "} Object;\n"

// The size goes with the clamp to 127 in skin(): an index of 200 reads the last matrix instead of
// running past the array. Change both together. 128 matrices take 8192 bytes, half of the 16384
// that OpenGL ES 3.0 promises for a uniform block.
#define TLN_BONES_BLOCK "layout(std140) uniform type_Bones { highp mat4 bones[128]; } Bones;\n"

// Matrices arrive as the program writes them (row vectors), which GLSL
// reads as their transpose: M * v here is v x M there.
#define TLN_SKIN                                                                                   \
    "highp mat4 skin() {\n"                                                                        \
    "    if (Object.params.z < 0.5) return mat4(1.0);\n"                                           \
    "    uvec4 b = min(in_var_BLENDINDICES, uvec4(127u));\n"                                       \
    "    vec4 w = in_var_BLENDWEIGHT;\n"                                                           \
    "    return Bones.bones[b.x] * w.x + Bones.bones[b.y] * w.y + Bones.bones[b.z] * w.z +\n"      \
    "           Bones.bones[b.w] * w.w;\n"                                                         \
    "}\n"

// The place a mesh vertex is drawn at. Invariant, here and in the depth
// program, so that both work it out alike: the level's shaded batches are
// drawn where its depth went first, with an equal depth passing.
#define TLN_MESH_PLACE                                                                             \
    "invariant gl_Position;\n"                                                                     \
    "highp vec4 mesh_place(highp mat4 s) {\n"                                                      \
    "    return Object.world * (s * vec4(in_var_POSITION, 1.0));\n"                                \
    "}\n"

// The position goes on in world space, since the pixel stage measures fog, rim and shadow from it.
// The normal is turned by the bones first and the object second, the same order as the position,
// and its length is left for shade() to even out. The flip comes last, on the clip position only,
// so it never reaches the lighting.
const char* const vs_mesh =
    "#version 300 es\n"
    "uniform highp vec4 dev_Flip;\n" TLN_FRAME_BLOCK TLN_OBJECT_BLOCK TLN_BONES_BLOCK R"(
in highp vec3 in_var_POSITION;
in highp vec3 in_var_NORMAL;
in highp vec2 in_var_TEXCOORD0;
in highp uvec4 in_var_BLENDINDICES;
in highp vec4 in_var_BLENDWEIGHT;
in highp vec4 in_var_COLOR0;
out highp vec3 varying_POSITION;
out highp vec3 varying_NORMAL;
out highp vec2 varying_TEXCOORD0;
out highp vec4 varying_COLOR0;
)" TLN_SKIN TLN_MESH_PLACE R"(
void main() {
    highp mat4 s = skin();
    highp vec4 p = mesh_place(s);
    varying_POSITION = p.xyz;
    varying_NORMAL = mat3(Object.world) * (mat3(s) * in_var_NORMAL);
    varying_TEXCOORD0 = in_var_TEXCOORD0;
    varying_COLOR0 = in_var_COLOR0;
    gl_Position = Frame.view_projection * p;
    gl_Position.y *= dev_Flip.x;
}
)";

// The mesh shading, shared by the solid program and the alpha-tested one:
// only the second may discard, since a discard anywhere in a program turns
// off the early depth test for every fragment it shades. RIM 0 leaves out
// the rim and flash, which add nothing where both are 0 (the level's
// batches): the software renderer would work them out for every pixel.
#define TLN_MESH_SHADING                                                                           \
    "uniform highp sampler2D SPIRV_Cross_CombinedTexSamp;\n"                                       \
    "uniform highp sampler2DShadow SPIRV_Cross_CombinedShadowMapShadowSamp;\n"                     \
    "in highp vec3 varying_POSITION;\n"                                                            \
    "in highp vec3 varying_NORMAL;\n"                                                              \
    "in highp vec2 varying_TEXCOORD0;\n"                                                           \
    "in highp vec4 varying_COLOR0;\n"                                                              \
    "layout(location = 0) out highp vec4 out_var_SV_Target;\n"                                     \
    "float sun_shadow(vec3 p) {\n"                                                                 \
    "    if (Frame.to_sun.w < 0.5) return 1.0;\n"                                                  \
    "    vec4 s = Frame.shadow_matrix * vec4(p, 1.0);\n"                                           \
    "    vec3 c = vec3(s.x * 0.5 + 0.5, 0.5 - s.y * 0.5, s.z * 0.5 + 0.5);\n"                      \
    "    if (any(lessThan(c, vec3(0.0))) || any(greaterThan(c, vec3(1.0)))) return 1.0;\n"         \
    "    return mix(0.45, 1.0, texture(SPIRV_Cross_CombinedShadowMapShadowSamp, vec3(c.xy, c.z - " \
    "0.002)));\n"                                                                                  \
    "}\n"                                                                                          \
    "vec3 shade(vec4 base) {\n"                                                                    \
    "    vec3 n = varying_NORMAL;\n"                                                               \
    "    float len = length(n);\n"                                                                 \
    "    n = len > 1e-5 ? n / len : vec3(0.0, 1.0, 0.0);\n"                                        \
    "    vec3 to_eye = Frame.eye.xyz - varying_POSITION;\n"                                        \
    "    float dist = length(to_eye);\n"                                                           \
    "    float diffuse = max(dot(n, Frame.to_sun.xyz), 0.0) * sun_shadow(varying_POSITION);\n"     \
    "    vec3 colour = base.rgb * (Frame.ambient.rgb + Frame.sun_color.rgb * diffuse);\n"          \
    "#if RIM\n"                                                                                    \
    "    vec3 v = dist > 1e-5 ? to_eye / dist : vec3(0.0, 1.0, 0.0);\n"                            \
    "    float edge = 1.0 - abs(dot(n, v));\n"                                                     \
    "    colour += vec3(Object.params.x * edge * edge) + vec3(Object.params.y);\n"                 \
    "#endif\n"                                                                                     \
    "    colour *= Frame.grade.rgb * Frame.sun_color.w;\n"                                         \
    "    float fog = clamp((dist - Frame.ambient.w) / max(Frame.grade.w - Frame.ambient.w, 1.0), " \
    "0.0, 1.0);\n"                                                                                 \
    "    colour = mix(colour, Frame.horizon.rgb * Frame.grade.rgb, fog);\n"                        \
    "    return colour;\n"                                                                         \
    "}\n"

// Texture, vertex colour and tint are multiplied with their alpha. shade() uses only the colour
// part, so light and fog leave the alpha as it was for blending.
#define TLN_MESH_SOLID_MAIN                                                                        \
    "void main() {\n"                                                                              \
    "    vec4 base = texture(SPIRV_Cross_CombinedTexSamp, varying_TEXCOORD0) * varying_COLOR0 * "  \
    "Object.tint;\n"                                                                               \
    "    out_var_SV_Target = vec4(shade(base), base.a);\n"                                         \
    "}\n"

// RIM has to be defined after #version, which must be the first line, and before the shading text
// that tests it. The rim grows towards the outline: where the normal and the view direction give a
// dot product of 0.2, edge is 0.8 and 0.64 of params.x is added. Fog runs evenly between its two
// distances: from 50 to 150, a point 100 away is half fog. The divisor is kept at 1 or more, so
// equal distances do not divide by zero.
const char* const ps_mesh = "#version 300 es\n#define RIM 1\n"
                            "precision highp float;\n" TLN_FLIP TLN_FRAME_BLOCK TLN_OBJECT_BLOCK
                                TLN_MESH_SHADING TLN_MESH_SOLID_MAIN;

// Gives the same picture as ps_mesh only while params.x and params.y are 0. An object with either
// set would lose its rim or flash here without any error.
const char* const ps_mesh_plain = "#version 300 es\n#define RIM 0\n"
                                  "precision highp float;\n" TLN_FLIP TLN_FRAME_BLOCK
                                      TLN_OBJECT_BLOCK TLN_MESH_SHADING TLN_MESH_SOLID_MAIN;

const char* const ps_mesh_cut =
    "#version 300 es\n#define RIM 1\n"
    "precision highp float;\n" TLN_FLIP TLN_FRAME_BLOCK TLN_OBJECT_BLOCK TLN_MESH_SHADING R"(
void main() {
    vec4 base = texture(SPIRV_Cross_CombinedTexSamp, varying_TEXCOORD0) * varying_COLOR0 * Object.tint;
    if (base.a < Object.params.w) discard;
    out_var_SV_Target = vec4(shade(base), base.a);
}
)";

// The depth alone of what vs_mesh draws, for the level's first pass.
const char* const vs_depth =
    "#version 300 es\n"
    "uniform highp vec4 dev_Flip;\n" TLN_FRAME_BLOCK TLN_OBJECT_BLOCK TLN_BONES_BLOCK R"(
in highp vec3 in_var_POSITION;
in highp uvec4 in_var_BLENDINDICES;
in highp vec4 in_var_BLENDWEIGHT;
)" TLN_SKIN TLN_MESH_PLACE R"(
void main() {
    gl_Position = Frame.view_projection * mesh_place(skin());
    gl_Position.y *= dev_Flip.x;
}
)";

// Places the mesh as vs_mesh does but looks through shadow_matrix, the same matrix sun_shadow()
// uses to find a point in the map, so both have to come from one Frame. sun_shadow() does not
// divide by w, so the matrix must be one without perspective. Points outside the map count as lit,
// and a full shadow still lets 0.45 of the sunlight through.
const char* const vs_shadow = "#version 300 es\n"
                              "uniform highp vec4 dev_Flip;\n" TLN_FRAME_BLOCK TLN_OBJECT_BLOCK
                                  TLN_BONES_BLOCK R"(
in highp vec3 in_var_POSITION;
in highp uvec4 in_var_BLENDINDICES;
in highp vec4 in_var_BLENDWEIGHT;
)" TLN_SKIN R"(
void main() {
    highp vec4 p = Object.world * (skin() * vec4(in_var_POSITION, 1.0));
    gl_Position = Frame.shadow_matrix * p;
    gl_Position.y *= dev_Flip.x;
}
)";

// The colour is a constant, as the shadow lookup compares against depth. It declares no inputs, so
// it also fits a vertex stage that passes on nothing but a position.
const char* const ps_shadow = R"(#version 300 es
precision highp float;
uniform highp vec4 dev_Flip;
layout(location = 0) out highp vec4 out_var_SV_Target;
void main() { out_var_SV_Target = vec4(1.0); }
)";

// Each corner gets its ray from the camera's axes: with up.w at 0.5, the top edge looks half a
// unit up for every unit forward. The ray is left unnormalised so that it interpolates evenly, and
// the pixel stage normalises it. Depth comes out as 1, the far plane, so a depth test against a
// cleared buffer must let equal values pass.
const char* const vs_sky = "#version 300 es\n"
                           "uniform highp vec4 dev_Flip;\n" TLN_FRAME_BLOCK R"(
in highp vec2 in_var_POSITION;
out highp vec3 varying_RAY;
void main() {
    varying_RAY = Frame.forward.xyz + in_var_POSITION.x * Frame.right.w * Frame.right.xyz +
                  in_var_POSITION.y * Frame.up.w * Frame.up.xyz;
    gl_Position = vec4(in_var_POSITION, 1.0, 1.0);
    gl_Position.y *= dev_Flip.x;
}
)";

// The sky with the moon and without: the software renderer would work out
// the moon for every sky pixel of a frame that has none.
const char* const sky_body = "precision highp float;\n" TLN_FLIP TLN_FRAME_BLOCK R"(
uniform highp sampler2D SPIRV_Cross_CombinedSkyTopSamp;
in highp vec3 varying_RAY;
layout(location = 0) out highp vec4 out_var_SV_Target;
void main() {
    vec3 ray = normalize(varying_RAY);
    vec3 colour;
    if (ray.y >= 0.0)
        colour = mix(Frame.horizon.rgb, Frame.sky_top.rgb, smoothstep(0.0, 0.5, ray.y));
    else
        colour = mix(Frame.horizon.rgb, Frame.horizon.rgb * 0.45, smoothstep(0.0, 0.25, -ray.y));
#if MOON
    if (Frame.horizon.w > 0.5) {
        float c = dot(ray, Frame.moon.xyz);
        if (c > Frame.moon.w) {
            vec3 side = normalize(cross(Frame.moon.xyz, abs(Frame.moon.y) < 0.9 ? vec3(0, 1, 0) : vec3(1, 0, 0)));
            vec3 other = cross(side, Frame.moon.xyz);
            float r = sqrt(max(1.0 - Frame.moon.w * Frame.moon.w, 1e-8));
            vec2 uv = vec2(dot(ray, side), dot(ray, other)) / r * 0.5 + 0.5;
            vec4 moon = texture(SPIRV_Cross_CombinedSkyTopSamp, uv);
            colour = mix(colour, moon.rgb * 1.6, moon.a);
        }
    }
#endif
    out_var_SV_Target = vec4(colour * Frame.grade.rgb * Frame.sun_color.w, 1.0);
}
)";

// Joined at run time because sky_body is a pointer and not a literal. The moon's picture is
// stretched over its disc: with moon.w at 0.8 the radius r is 0.6, and a ray on the rim, 0.6 along
// `side`, reads the texture at 0.6 / 0.6 * 0.5 + 0.5 = 1. The helper axis changes once the moon is
// nearly overhead, as the cross product of two parallel vectors is zero and cannot be normalised.
const std::string ps_sky_source = std::string("#version 300 es\n#define MOON 1\n") + sky_body;
// Ignores horizon.w, so it matches ps_sky only in frames where that is 0.5 or less. The gradients
// are shared: upwards the colour is halfway to sky_top at ray.y 0.25, and downwards it reaches
// 0.45 of the horizon colour at -0.25.
const std::string ps_sky_day_source = std::string("#version 300 es\n#define MOON 0\n") + sky_body;

// No Object block is read: the corners must already be in world space, so sprites with different
// places can share one draw.
const char* const vs_sprite = "#version 300 es\n"
                              "uniform highp vec4 dev_Flip;\n" TLN_FRAME_BLOCK R"(
in highp vec3 in_var_POSITION;
in highp vec2 in_var_TEXCOORD0;
in highp vec4 in_var_COLOR0;
out highp vec2 varying_TEXCOORD0;
out highp vec4 varying_COLOR0;
void main() {
    varying_TEXCOORD0 = in_var_TEXCOORD0;
    varying_COLOR0 = in_var_COLOR0;
    gl_Position = Frame.view_projection * vec4(in_var_POSITION, 1.0);
    gl_Position.y *= dev_Flip.x;
}
)";

// Sprites get no light, fog or grade here. Whatever of these they should show has to be in their
// vertex colours already.
const char* const ps_sprite = R"(#version 300 es
precision highp float;
uniform highp vec4 dev_Flip;
uniform highp sampler2D SPIRV_Cross_CombinedTexSamp;
in highp vec2 varying_TEXCOORD0;
in highp vec4 varying_COLOR0;
layout(location = 0) out highp vec4 out_var_SV_Target;
void main() { out_var_SV_Target = texture(SPIRV_Cross_CombinedTexSamp, varying_TEXCOORD0) * varying_COLOR0; }
)";

// Endpoints are world positions too, with no matrix of their own.
const char* const vs_line = "#version 300 es\n"
                            "uniform highp vec4 dev_Flip;\n" TLN_FRAME_BLOCK R"(
in highp vec3 in_var_POSITION;
in highp vec4 in_var_COLOR0;
out highp vec4 varying_COLOR0;
void main() {
    varying_COLOR0 = in_var_COLOR0;
    gl_Position = Frame.view_projection * vec4(in_var_POSITION, 1.0);
    gl_Position.y *= dev_Flip.x;
}
)";

// Samples no texture, so it does not matter what is bound when lines are drawn.
const char* const ps_line = R"(#version 300 es
precision highp float;
uniform highp vec4 dev_Flip;
in highp vec4 varying_COLOR0;
layout(location = 0) out highp vec4 out_var_SV_Target;
void main() { out_var_SV_Target = varying_COLOR0; }
)";

// The number repeats the #version of the source. The two sky strings must stay defined above this
// table, since statics of one file are set up in order and c_str() is taken at that moment.
// Changing those strings later would leave the table with stale pointers.
const eng::ShaderEntry world_entries[] = {
    {"vs_mesh", vs_mesh, 300},
    {"ps_mesh", ps_mesh, 300},
    {"ps_mesh_plain", ps_mesh_plain, 300},
    {"ps_mesh_cut", ps_mesh_cut, 300},
    {"vs_depth", vs_depth, 300},
    {"vs_shadow", vs_shadow, 300},
    {"ps_shadow", ps_shadow, 300},
    {"vs_sky", vs_sky, 300},
    {"ps_sky", ps_sky_source.c_str(), 300},
    {"ps_sky_day", ps_sky_day_source.c_str(), 300},
    {"vs_sprite", vs_sprite, 300},
    {"ps_sprite", ps_sprite, 300},
    {"vs_line", vs_line, 300},
    {"ps_line", ps_line, 300},
};

// [SECTION] "post"

#define TLN_POST_BLOCK                                                                             \
    "layout(std140) uniform type_Post {\n"                                                         \
    "    highp vec4 tone;\n"                                                                       \
    "    highp vec4 look;\n"                                                                       \
    "    highp vec4 texel;\n"                                                                      \
    "    highp vec4 disc;\n"                                                                       \
    "} Post;\n"

// Takes corners already in clip space and uses no matrix. The depth is 1, as for the sky, so a
// depth test that is left on must accept the far plane.
const char* const vs_quad = R"(#version 300 es
uniform highp vec4 dev_Flip;
in highp vec2 in_var_POSITION;
in highp vec2 in_var_TEXCOORD0;
out highp vec2 varying_TEXCOORD0;
void main() {
    varying_TEXCOORD0 = in_var_TEXCOORD0;
    gl_Position = vec4(in_var_POSITION, 1.0, 1.0);
    gl_Position.y *= dev_Flip.x;
}
)";

// ps_finish is one program per switch setting: the software renderer runs
// both sides of a branch on a uniform for every pixel, so a switch that is
// off would still cost its fetches. The defines are FINISH (0 a plain copy),
// SMOOTH (0 off, 1 on, 2 on where the picture is the area's size, which
// reads the whole texels without filtering: the same values, at less cost),
// CURVE (the tone curve) and DITHER.
const char* const finish_body = R"(
uniform highp sampler2D SPIRV_Cross_CombinedTexSamp;
in highp vec2 varying_TEXCOORD0;
layout(location = 0) out highp vec4 out_var_SV_Target;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 fetch(vec2 uv) { return texture(SPIRV_Cross_CombinedTexSamp, uv).rgb; }
#if SMOOTH == 2
vec3 texel_at(ivec2 p, ivec2 last) {
    return texelFetch(SPIRV_Cross_CombinedTexSamp, clamp(p, ivec2(0), last), 0).rgb;
}
#endif
void main() {
    vec2 uv = varying_TEXCOORD0;
#if SMOOTH == 2
    ivec2 last = textureSize(SPIRV_Cross_CombinedTexSamp, 0) - 1;
    ivec2 at = ivec2(uv * vec2(last + 1));
    vec3 c = texel_at(at, last);
#else
    vec3 c = fetch(uv);
#endif
#if FINISH
#if SMOOTH
    {
        // Edges: blend along the strongest luma step of the four neighbours.
        vec2 t = Post.texel.xy;
#if SMOOTH == 2
        float n = luma(texel_at(at + ivec2(0, -1), last)), s = luma(texel_at(at + ivec2(0, 1), last));
        float w = luma(texel_at(at + ivec2(-1, 0), last)), e = luma(texel_at(at + ivec2(1, 0), last));
#else
        float n = luma(fetch(uv + vec2(0.0, -t.y))), s = luma(fetch(uv + vec2(0.0, t.y)));
        float w = luma(fetch(uv + vec2(-t.x, 0.0))), e = luma(fetch(uv + vec2(t.x, 0.0)));
#endif
        float m = luma(c);
        float range = max(max(n, s), max(max(w, e), m)) - min(min(n, s), min(min(w, e), m));
        if (range > max(0.05, 0.125 * max(max(n, s), max(w, e)))) {
            // The half-texel steps stay filtered fetches: the filter's own
            // rounding is part of the picture.
            vec2 dir = abs(n - s) > abs(w - e) ? vec2(t.x, 0.0) : vec2(0.0, t.y);
            c = (c * 2.0 + fetch(uv + dir * 0.5) + fetch(uv - dir * 0.5)) * 0.25;
        }
    }
#endif
    c *= Post.tone.x;
#if CURVE == 2
    c = max(c - 0.004, 0.0);
    c = (c * (6.2 * c + 0.5)) / (c * (6.2 * c + 1.7) + 0.06);
#elif CURVE == 1
    c = c / (1.0 + max(c - 0.8, 0.0));
#endif
    float l = luma(c);
    c = mix(vec3(l), c, Post.tone.z);
    c = (c - 0.5) * Post.tone.w + 0.5;
    vec2 d = uv - 0.5;
    c *= 1.0 - Post.look.x * dot(d, d) * 2.0;
#if DITHER
    float noise = fract(sin(dot(gl_FragCoord.xy + Post.texel.z, vec2(12.9898, 78.233))) * 43758.5453);
    c += (noise - 0.5) / 255.0;
#endif
    out_var_SV_Target = vec4(clamp(c, 0.0, 1.0), 1.0);
#else
    out_var_SV_Target = vec4(c, 1.0);
#endif
}
)";

// Owns the texts that the entry table only points into.
struct FinishVariant {
    std::string name, source;
};

// Builds one source per finishing setting. Where smoothing finds an edge it blends along it: a
// stronger step between top and bottom mixes with left and right. Each half-texel fetch is already
// half neighbour, so the result is 0.75 of the pixel and 0.125 of each of the two neighbours. The
// darkening towards the borders reaches its full look.x in the corners, where dot(d, d) is 0.5 and
// doubled gives 1.
const std::vector<FinishVariant>& finish_variants()
{
    // Made once and constant from then on, which the entry table relies on: a short name may be
    // stored inside the string object itself, so moving or copying the elements would break
    // pointers taken from them.
    static const std::vector<FinishVariant> made = [] {
        std::vector<FinishVariant> v;
        // finish_variant() returns 0 to 18, so finish_variant_count has to be 19 for each result
        // to have its program. A new level of any switch changes the count, the factors there and
        // the divisions below.
        for (int i = 0; i < finish_variant_count; ++i) {
            // Undoes the sum in finish_variant(). For i = 12, i - 1 is 11: 11 / 6 gives smooth 1,
            // 11 / 2 % 3 gives curve 2, 11 % 2 gives dither 1, and 1 + 6 + 4 + 1 is 12 again. The
            // plain copy is handled apart, as (0 - 1) % 2 would be -1.
            const int finish = i == 0 ? 0 : 1, smooth = i == 0 ? 0 : (i - 1) / 6,
                      curve = i == 0 ? 0 : (i - 1) / 2 % 3, dither = i == 0 ? 0 : (i - 1) % 2;
            // All four are defined even for the plain copy: GLSL ES does not take an undefined
            // name in #if as 0 but reports an error.
            const std::string defines = "#define FINISH " + std::to_string(finish) +
                                        "\n#define SMOOTH " + std::to_string(smooth) +
                                        "\n#define CURVE " + std::to_string(curve) +
                                        "\n#define DITHER " + std::to_string(dither) + "\n";
            // The defines go between the #version line, which must be first, and the body that
            // tests them.
            v.push_back(
                {finish_entry_name(i), "#version 300 es\n" + defines +
                                           "precision highp float;\n" TLN_FLIP TLN_POST_BLOCK +
                                           std::string(finish_body)});
        }
        return v;
    }();
    return made;
}

// disc.w above 0.5 shows the picture, coloured by disc.rgb and without a glow; otherwise a plain
// disc is drawn. The disc's rim is softened where ri runs from 0.75 to 1. At the rim r is 0.25, so
// the glow there is 0.25 * 0.75 * 0.75, about 0.14, and it reaches 0 at r = 1. The texture is read
// before the bounds test and cleared after it, so what the sampler returns outside the picture
// never shows.
const char* const ps_disc = "#version 300 es\n"
                            "precision highp float;\n" TLN_FLIP TLN_POST_BLOCK R"(
uniform highp sampler2D SPIRV_Cross_CombinedTexSamp;
in highp vec2 varying_TEXCOORD0;
layout(location = 0) out highp vec4 out_var_SV_Target;
// The disc (or the picture) fills the middle half of the square; its glow
// fades out before the square's edge, so no edge of the square shows.
void main() {
    vec2 d = varying_TEXCOORD0 * 2.0 - 1.0;
    vec2 inner = d * 2.0;
    float r = dot(d, d), ri = dot(inner, inner);
    float glow = max(1.0 - r, 0.0);
    vec4 picture = texture(SPIRV_Cross_CombinedTexSamp, inner * 0.5 + 0.5);
    if (max(abs(inner.x), abs(inner.y)) > 1.0) picture = vec4(0.0);
    float a = Post.disc.w > 0.5 ? picture.a : clamp((1.0 - ri) * 4.0, 0.0, 1.0) + 0.25 * glow * glow;
    vec3 c = Post.disc.w > 0.5 ? picture.rgb * Post.disc.rgb : Post.disc.rgb;
    out_var_SV_Target = vec4(c, clamp(a, 0.0, 1.0));
}
)";

// The depth of a multisampled picture as one linear distance per pixel.
const char* const ps_linearize_ms = "#version 310 es\n"
                                    "precision highp float;\n" TLN_FLIP TLN_POST_BLOCK R"(
uniform highp sampler2DMS SPIRV_Cross_CombinedDepthSPIRV_Cross_DummySampler;
layout(location = 0) out highp vec4 out_var_SV_Target;
void main() {
    // The row from the top, whichever way up the target is.
    ivec2 at = ivec2(gl_FragCoord.x, dev_Flip.y + dev_Flip.z * gl_FragCoord.y);
    float d = texelFetch(SPIRV_Cross_CombinedDepthSPIRV_Cross_DummySampler, at, 0).r;
    float n = Post.texel.z, f = Post.texel.w;
    float z = d * 2.0 - 1.0;
    out_var_SV_Target = vec4(2.0 * n * f / max(f + n - z * (f - n), 1e-6));
}
)";

// The finishing variants follow the fixed entries.
const std::vector<eng::ShaderEntry>& post_entries()
{
    // ps_linearize_ms takes the near and far distances from texel.z and texel.w, while the
    // finishing programs use texel.z to shift their noise, so the Post block has to be filled for
    // each pass. With near 1 and far 100, a depth of 0 gives 1, 0.5 gives about 1.98 and 1 gives
    // 100. It reads only the first sample of each pixel.
    static const std::vector<eng::ShaderEntry> entries = [] {
        std::vector<eng::ShaderEntry> e = {
            {"vs_quad", vs_quad, 300},
            {"ps_disc", ps_disc, 300},
            {"ps_linearize_ms", ps_linearize_ms, 310},
        };
        // The reference matters: c_str() of a copied element would dangle as soon as the loop
        // moved on.
        for (const FinishVariant& v : finish_variants())
            e.push_back({v.name.c_str(), v.source.c_str(), 300});
        return e;
    }();
    return entries;
}

// The names must match the GLSL. Blocks go by their type name, and a sampler is
// SPIRV_Cross_Combined followed by the texture's and the sampler's name, so ShadowMap with
// ShadowSamp becomes SPIRV_Cross_CombinedShadowMapShadowSamp. Renaming one side alone breaks the
// link between a program and its slot.
const eng::ShaderModule world_module = {
    "world",
    nullptr,
    world_entries,
    sizeof world_entries / sizeof world_entries[0],
    "t:Tex=0,Lightmap=1,SkyTop=2,ShadowMap=3;s:Samp=0,LmSamp=1,ShadowSamp=2;"
    "b:type_Frame=0,type_Object=1,type_Bones=2",
    nullptr};

} // namespace

const eng::ShaderModule& world_shader_module()
{
    return world_module;
}
const eng::ShaderModule& post_shader_module()
{
    // Local to the function because its entries exist only after post_entries() has run. The
    // pointer from data() stays good, as that vector is constant and never freed before exit.
    // Depth has no sampler beside it: it is read with texelFetch, which does no filtering.
    static const eng::ShaderModule module = {"post",
                                             nullptr,
                                             post_entries().data(),
                                             post_entries().size(),
                                             "t:Tex=0,Depth=1;s:Samp=0;b:type_Post=0",
                                             nullptr};
    return module;
}

// Used for building the table as well as for naming an entry, so the two cannot drift apart. The
// number is not checked: one outside the variants gives a name that no entry has.
std::string finish_entry_name(int variant)
{
    return "ps_finish_" + std::to_string(variant);
}

// Curve 0 leaves the colours as they are, 1 bends only what lies above 0.8 (1.8 becomes 0.9), and
// 2 applies a curve over the whole range.
int finish_variant(bool finishing, int smooth, int curve, bool dither)
{
    // The plain copy has no switches, so the other settings are ignored and share one program.
    if (!finishing) return 0;
    // Smooth 2, curve 1 with dither gives 1 + 12 + 2 + 1 = 16. The clamps keep settings out of
    // range from spilling into another switch's digits: a curve of 3 would otherwise read as the
    // next smooth level.
    return 1 + std::clamp(smooth, 0, 2) * 6 + std::clamp(curve, 0, 2) * 2 + (dither ? 1 : 0);
}

} // namespace tln
