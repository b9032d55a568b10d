/*
 * Turns an eye, two angles and a field of view into the vectors and matrices that drawing uses,
 * and maps world points to picture positions. update rewrites the derived fields from the inputs,
 * so it has to run again after an input changes; usable and project only read what it left.
 * Vectors are rows, so the view stands left of the projection in the product.
 */
#include "Game/Render/camera.h"

#include <algorithm>
#include <cmath>

#include "Game/Render/vector.h"

namespace tln {

namespace {
constexpr float degrees_to_radians = 3.14159265358979f / 180.0f;
}

eng::Mat4 view_along(eng::Vec3 eye, eng::Vec3 right, eng::Vec3 up, eng::Vec3 forward)
{
    eng::Mat4 rotation;
    const eng::Vec3 axes[3] = {right, up, forward};
    for (int column = 0; column < 3; ++column) {
        rotation.m[0 * 4 + column] = axes[column].x;
        rotation.m[1 * 4 + column] = axes[column].y;
        rotation.m[2 * 4 + column] = axes[column].z;
    }
    return eng::Mat4::translation(scale(eye, -1.0f)) * rotation;
}

eng::Mat4 perspective(float tan_half_x, float tan_half_y, float near_distance, float far_distance)
{
    float n = near_distance, f = far_distance;
    eng::Mat4 p;
    p.m[0] = 1.0f / tan_half_x;
    p.m[5] = 1.0f / tan_half_y;
    // With w equal to the depth z ahead, depth after the division is -1 at z = n and 1 at z = f.
    p.m[10] = (f + n) / (f - n);
    p.m[11] = 1.0f;
    p.m[14] = -2.0f * f * n / (f - n);
    p.m[15] = 0.0f;
    return p;
}

void Camera::update(Camera& c, float aspect)
{
    if (!(aspect >= 0.01f) || !std::isfinite(aspect)) aspect = 16.0f / 9.0f;
    c.aspect = aspect;
    float yaw = c.yaw * degrees_to_radians, pitch = c.pitch * degrees_to_radians;
    c.forward = {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    c.right = {std::cos(yaw), 0.0f, -std::sin(yaw)};
    // Forward and right are already unit length and at right angles, so up needs no normalising.
    c.up = cross(c.forward, c.right);
    float fov = std::clamp(std::isfinite(c.fov) ? c.fov : 80.0f, 1.0f, 179.0f);
    c.tan_half_x = std::tan(fov * 0.5f * degrees_to_radians);
    c.tan_half_y = c.tan_half_x / aspect;
    // Keeps f - n above zero for the projection; a NaN distance fails the comparison and takes the
    // fallback too.
    float n = c.near_distance > 0.01f ? c.near_distance : 0.01f;
    float f = c.far_distance > n * 1.001f ? c.far_distance : n * 1000.0f;

    c.view = view_along(c.eye, c.right, c.up, c.forward);
    c.projection = perspective(c.tan_half_x, c.tan_half_y, n, f);
    c.view_projection = c.view * c.projection;
}

bool Camera::usable(const Camera& c)
{
    const eng::Vec3 points[] = {c.eye, c.forward, c.right, c.up};
    for (const eng::Vec3& v : points)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    if (!std::isfinite(c.tan_half_x) || !std::isfinite(c.tan_half_y)) return false;
    for (const eng::Mat4* m : {&c.view, &c.projection, &c.view_projection})
        for (float v : m->m)
            if (!std::isfinite(v)) return false;
    return true;
}

bool Camera::project(const Camera& c, eng::Vec3 p, float width, float height, float& x, float& y)
{
    const float* m = c.view_projection.m;
    float cx = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
    float cy = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
    float cw = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
    if (!(cw > 1e-3f)) return false;
    x = (cx / cw * 0.5f + 0.5f) * width;
    // Clip y points up and picture y down: cy / cw of 1 lands on 0, and -1 on height.
    y = (0.5f - cy / cw * 0.5f) * height;
    return true;
}

} // namespace tln
