// Small vector arithmetic of the match world's message handling and frame
// step and drawing (eng::Vec3 is a plain record), and its rule for a
// blocked ray.
#pragma once

#include <cmath>

#include "eng/collision.h"
#include "eng/mat4.h"
#include "eng/vec3.h"

namespace tln::vec {

inline eng::Vec3 add(eng::Vec3 a, eng::Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline eng::Vec3 sub(eng::Vec3 a, eng::Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline eng::Vec3 scale(eng::Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(eng::Vec3 a, eng::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float length(eng::Vec3 a) { return std::sqrt(dot(a, a)); }
inline bool finite(eng::Vec3 a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
// a + (b - a) x t
inline eng::Vec3 lerp(eng::Vec3 a, eng::Vec3 b, float t) { return add(a, scale(sub(b, a), t)); }

// Zero for a vector of length 1e-8 or less.
inline eng::Vec3 normalise(eng::Vec3 a)
{
    const float l = length(a);
    return l > 1e-8f ? scale(a, 1.0f / l) : eng::Vec3{};
}
// The unit direction of a yaw and a pitch in degrees.
inline eng::Vec3 direction(float yaw_degrees, float pitch_degrees)
{
    const float y = yaw_degrees * 0.017453292f, p = pitch_degrees * 0.017453292f;
    return {std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
}
// A matrix written out row by row.
inline eng::Mat4 rows(const float (&r)[16])
{
    eng::Mat4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = r[i];
    return m;
}

// A segment counts as blocked by a hit short of its end or a start inside.
inline bool blocked(const eng::CollisionHit& hit) { return hit.fraction < 1.0f || hit.started_inside; }

} // namespace tln::vec
