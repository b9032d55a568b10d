// Small vector sums for the renderer's own geometry (sprites, cameras,
// shadow boxes). Pure; any thread.
#pragma once

#include <cmath>

#include "eng/vec3.h"

namespace tln {

inline eng::Vec3 add(eng::Vec3 a, eng::Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline eng::Vec3 sub(eng::Vec3 a, eng::Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline eng::Vec3 scale(eng::Vec3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(eng::Vec3 a, eng::Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline eng::Vec3 cross(eng::Vec3 a, eng::Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(eng::Vec3 a)
{
    return std::sqrt(dot(a, a));
}
// Zero for a vector of length 1e-8 or less.
inline eng::Vec3 normalise(eng::Vec3 a)
{
    float l = length(a);
    return l > 1e-8f ? scale(a, 1.0f / l) : eng::Vec3{};
}
inline bool finite(eng::Vec3 a)
{
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

} // namespace tln
