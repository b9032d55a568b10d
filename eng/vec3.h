// The shared 3-D vector of floats. World distances are in centimetres and y
// is the height axis.
#pragma once

namespace eng {

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const Vec3&) const = default;
};

} // namespace eng
