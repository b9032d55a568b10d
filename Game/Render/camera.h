// The camera of the 3-D passes: an eye, yaw and pitch in degrees, a
// horizontal field of view, near and far distances (cm), and what update()
// derives from them: the view vectors and the view, projection and
// view-projection matrices (row vectors, eye space x right, y up, z ahead;
// clip w is the distance ahead of the eye). Forward for (yaw, pitch) is
// (sin yaw cos pitch, sin pitch, cos yaw cos pitch). Pure; any thread.
#pragma once

#include "eng/mat4.h"
#include "eng/vec3.h"

namespace tln {

struct Camera {
    eng::Vec3 eye{};
    float yaw = 0.0f;
    float pitch = 0.0f;
    float fov = 80.0f; // horizontal, degrees
    float near_distance = 5.0f;
    float far_distance = 60000.0f;

    eng::Vec3 forward{0, 0, 1};
    eng::Vec3 right{1, 0, 0};
    eng::Vec3 up{0, 1, 0};
    float aspect = 16.0f / 9.0f;
    float tan_half_x = 1.0f; // tan of half the horizontal field of view
    float tan_half_y = 1.0f;
    eng::Mat4 view;
    eng::Mat4 projection;
    eng::Mat4 view_projection;

    // An aspect below 0.01 or not finite counts as 16:9; a field of view is
    // held to 1..179 degrees.
    static void update(Camera& camera, float aspect);
    // Every value update() derived, the eye and the view vectors finite: a
    // view the passes may draw with.
    static bool usable(const Camera& camera);
    // Where a world point lands in a picture of that size (pixels, top-left
    // origin); false behind the near plane.
    static bool project(const Camera& camera, eng::Vec3 point, float width, float height,
                        float& x, float& y);
};

// The view from an eye along three unit axes (row vectors: the point is
// moved by -eye, then lands on x right, y up, z ahead).
eng::Mat4 view_along(eng::Vec3 eye, eng::Vec3 right, eng::Vec3 up, eng::Vec3 forward);

// A perspective projection from the tangents of half the horizontal and
// vertical fields of view (row vectors; clip w is the distance ahead).
eng::Mat4 perspective(float tan_half_x, float tan_half_y, float near_distance, float far_distance);

} // namespace tln
