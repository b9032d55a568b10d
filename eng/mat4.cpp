/*
 * Builds, combines, inverts and applies 4x4 float transforms held in the flat array m. A point
 * multiplies as a row vector: m[0..2], m[4..6] and m[8..10] are the images of the x, y and z axes,
 * and m[12..14] is the offset. The builders write only the entries that differ from the identity,
 * so they depend on a fresh Mat4 starting as one. Nothing here modifies its operands; each
 * operation returns a new value.
 */
#include "eng/mat4.h"

#include <cmath>

namespace eng {

namespace {
constexpr float radians_per_degree = 3.14159265358979323846f / 180.0f;
}

Mat4 Mat4::translation(Vec3 t)
{
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// A zero factor makes the matrix singular, and inverse() then answers with the identity.
Mat4 Mat4::scale(Vec3 s)
{
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// Positive angles turn +z towards +x: at 90 degrees (0,0,1) becomes (1,0,0) and (1,0,0) becomes
// (0,0,-1). That is why the minus sign sits at m[2] here, but at the higher index in the x and z
// rotations.
Mat4 Mat4::rotation_y(float degrees)
{
    const float c = std::cos(degrees * radians_per_degree);
    const float s = std::sin(degrees * radians_per_degree);
    Mat4 r;
    r.m[0] = c;
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}

Mat4 Mat4::rotation_z(float degrees)
{
    const float c = std::cos(degrees * radians_per_degree);
    const float s = std::sin(degrees * radians_per_degree);
    Mat4 r;
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

Mat4 Mat4::rotation_x(float degrees)
{
    const float c = std::cos(degrees * radians_per_degree);
    const float s = std::sin(degrees * radians_per_degree);
    Mat4 r;
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

// Expects a unit quaternion with w as the scalar part; nothing is normalised, so another length
// generally adds scaling or skew. With z = w = 0.7071, m[0] is 0 and m[1] is 1, the same as
// rotation_z(90).
Mat4 Mat4::rotation(float x, float y, float z, float w)
{
    Mat4 r;
    r.m[0] = 1 - 2 * (y * y + z * z);
    r.m[1] = 2 * (x * y + z * w);
    r.m[2] = 2 * (x * z - y * w);
    r.m[4] = 2 * (x * y - z * w);
    r.m[5] = 1 - 2 * (x * x + z * z);
    r.m[6] = 2 * (y * z + x * w);
    r.m[8] = 2 * (x * z + y * w);
    r.m[9] = 2 * (y * z - x * w);
    r.m[10] = 1 - 2 * (x * x + y * y);
    return r;
}

// The left operand acts first: scale by 2 times translation by 1 in x takes x = 3 to 7, while the
// reverse order gives 8.
Mat4 Mat4::operator*(const Mat4& b) const
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i * 4 + j] = m[i * 4] * b.m[j] + m[i * 4 + 1] * b.m[4 + j] +
                             m[i * 4 + 2] * b.m[8 + j] + m[i * 4 + 3] * b.m[12 + j];
    return r;
}

Mat4 Mat4::inverse() const
{
    // Each inv entry is a signed 3x3 cofactor, already stored transposed, so dividing by the
    // determinant is all that remains.
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first four entries, reusing the cofactors above; the sum is kept in double
    // to limit cancellation error. The threshold below is absolute, so a uniform scale of 0.00001
    // (determinant 1e-15) counts as singular too.
    const double det = static_cast<double>(a[0]) * inv[0] + static_cast<double>(a[1]) * inv[4] +
                       static_cast<double>(a[2]) * inv[8] + static_cast<double>(a[3]) * inv[12];
    // Also catches a NaN determinant: the comparison is then false.
    if (!(std::fabs(det) >= 1e-12)) return identity();
    Mat4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = static_cast<float>(inv[i] / det);
    return r;
}

// Takes w as 1 and never reads m[3], m[7], m[11] or m[15], so there is no perspective divide.
Vec3 Mat4::transform_point(Vec3 p) const
{
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12],
            p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

bool Mat4::finite() const
{
    for (float v : m)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace eng
