// The 4 x 4 float matrix of models and cameras: row-major, for row vectors
// (a point p becomes p x M), translation in the last row, so a transform A
// followed by a transform B is A x B. Angles in degrees. Pure; any thread.
#pragma once

#include "eng/vec3.h"

namespace eng {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // m[row * 4 + column]

    static Mat4 identity() { return {}; }
    static Mat4 translation(Vec3 t);
    static Mat4 scale(Vec3 s);
    static Mat4 rotation_y(float degrees); // turns +Z toward +X
    static Mat4 rotation_z(float degrees); // turns +X toward +Y
    static Mat4 rotation_x(float degrees); // turns +Y toward +Z
    // The rotation of the unit quaternion (x, y, z, w).
    static Mat4 rotation(float x, float y, float z, float w);

    Mat4 operator*(const Mat4& b) const;
    bool operator==(const Mat4&) const = default;

    // The identity when |determinant| is below 1e-12.
    Mat4 inverse() const;
    Vec3 translation() const { return {m[12], m[13], m[14]}; }
    Vec3 transform_point(Vec3 p) const;
    bool finite() const;
};

} // namespace eng
