// Small hand-built rooms for the movement and shot rules: boxes, ramps and
// single faces put together into a collision tree. Shared by the rules
// tests, the movement fuzz target and the movement benchmark.
#pragma once

#include <cstdint>
#include <vector>

#include "eng/collision.h"
#include "eng/vec3.h"

namespace tln::test_rooms {

inline constexpr uint8_t ladder_layer = 10;

struct RoomBuilder {
    std::vector<eng::Vec3> vertices;
    std::vector<uint32_t> indices;
    std::vector<uint8_t> layers;

    // One triangle, wound so that its normal points along `outward`.
    void triangle(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 outward, uint8_t layer = 0)
    {
        const eng::Vec3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
        const eng::Vec3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                          e1.x * e2.y - e1.y * e2.x};
        const bool flip = n.x * outward.x + n.y * outward.y + n.z * outward.z < 0.0f;
        const uint32_t base = uint32_t(vertices.size());
        vertices.push_back(a);
        vertices.push_back(flip ? c : b);
        vertices.push_back(flip ? b : c);
        indices.insert(indices.end(), {base, base + 1, base + 2});
        layers.push_back(layer);
    }

    // A four-cornered face, corners in order around it.
    void quad(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d, eng::Vec3 outward,
              uint8_t layer = 0)
    {
        triangle(a, b, c, outward, layer);
        triangle(a, c, d, outward, layer);
    }

    // A solid axis-aligned box with its faces pointing out.
    void box(eng::Vec3 lo, eng::Vec3 hi, uint8_t layer = 0)
    {
        const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
        quad({x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, {0, 1, 0}, layer);
        quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0}, layer);
        quad({x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, {-1, 0, 0}, layer);
        quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0}, layer);
        quad({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {0, 0, -1}, layer);
        quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1}, layer);
    }

    // A solid wedge rising along +x from height y0 at x0 to y1 at x1,
    // between z0 and z1: its top is the ramp.
    void ramp(float x0, float x1, float y0, float y1, float z0, float z1)
    {
        const eng::Vec3 a{x0, y0, z0}, b{x1, y0, z0}, c{x1, y1, z0}, d{x0, y0, z1}, e{x1, y0, z1},
            f{x1, y1, z1};
        const float up = x1 - x0, rise = y1 - y0;
        quad(a, c, f, d, {-rise, up, 0}); // the slope
        quad(b, c, f, e, {1, 0, 0});
        quad(a, b, e, d, {0, -1, 0});
        triangle(a, b, c, {0, 0, -1});
        triangle(d, e, f, {0, 0, 1});
    }

    eng::CollisionTree build() const
    {
        eng::CollisionTree tree;
        tree.build(vertices, indices, layers);
        return tree;
    }
};

// A closed room: floor top at y 0, walls 20 cm thick around x and z in
// -1000..1000, ceiling at 1000.
inline void closed_room(RoomBuilder& b)
{
    b.box({-1020, -40, -1020}, {1020, 0, 1020});
    b.box({-1020, 1000, -1020}, {1020, 1040, 1020});
    b.box({-1020, 0, -1020}, {-1000, 1000, 1020});
    b.box({1000, 0, -1020}, {1020, 1000, 1020});
    b.box({-1000, 0, -1020}, {1000, 1000, -1000});
    b.box({-1000, 0, 1000}, {1000, 1000, 1020});
}

// The closed room with something of every kind in it: a low step, a ledge
// too high to walk up, a walkable ramp and a steep one, a pillar, a ladder
// against the north wall, a low ceiling to crouch under and a high platform
// to fall from.
inline eng::CollisionTree furnished_room()
{
    RoomBuilder b;
    closed_room(b);
    b.box({200, 0, -300}, {400, 30, -100}); // step of 30
    b.box({200, 0, 100}, {400, 80, 300});   // ledge of 80
    b.ramp(-600, -300, 0, 173, -300, -100); // 30 degrees
    b.ramp(-600, -400, 0, 346, 100, 300);   // 60 degrees
    b.box({-100, 0, 500}, {100, 400, 700}); // pillar
    b.quad({-50, 0, 999}, {50, 0, 999}, {50, 500, 999}, {-50, 500, 999}, {0, 0, -1}, ladder_layer);
    b.box({500, 160, -800}, {900, 200, -500}); // low ceiling
    b.box({-900, 0, -900}, {-600, 600, -600}); // platform
    return b.build();
}

} // namespace tln::test_rooms
