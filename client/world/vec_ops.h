// Small vector arithmetic of the match world's message handling and frame
// step (eng::Vec3 is a plain record), and its rule for a blocked ray.
#pragma once

#include <cmath>

#include "eng/collision.h"
#include "eng/vec3.h"

namespace tln::vec {

inline eng::Vec3 add(eng::Vec3 a, eng::Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline eng::Vec3 sub(eng::Vec3 a, eng::Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline eng::Vec3 scale(eng::Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(eng::Vec3 a, eng::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float length(eng::Vec3 a) { return std::sqrt(dot(a, a)); }
// a + (b - a) x t
inline eng::Vec3 lerp(eng::Vec3 a, eng::Vec3 b, float t) { return add(a, scale(sub(b, a), t)); }

// A segment counts as blocked by a hit short of its end or a start inside.
inline bool blocked(const eng::CollisionHit& hit) { return hit.fraction < 1.0f || hit.started_inside; }

} // namespace tln::vec
