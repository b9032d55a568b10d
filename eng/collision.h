// The collision tree: a bounding-volume hierarchy over a map's collision
// triangles, built once and then only queried.
//
// Owns copies of the accepted triangles (with their normals and layer bytes),
// the order list its leaves index into and the node list. Coordinates are
// world units (centimetres), y up.
//
// Threads: build on one thread (a loading thread, a server map worker) and
// hand the finished tree over; after that any number of threads may query it
// at once. Queries are const, keep their traversal stack in their own frame
// and never allocate. Client and server reach the same answers only because
// every query follows the same fixed rules, so tie-breaking below is part of
// the contract, not an accident.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "eng/vec3.h"

namespace eng {

struct CollisionHit {
    float fraction = 1.0f;        // 0..1 along the segment; 1 when nothing is hit
    Vec3 point;                   // from + (to - from) * fraction
    Vec3 normal{0.0f, 1.0f, 0.0f};
    bool started_inside = false;  // sweep only: the box began inside a triangle
    bool back_face = false;       // ray cast only: the triangle was met from behind
    int32_t triangle = -1;        // index into CollisionTree::triangles
    uint8_t layer = 0;
};

struct CollisionBuildItem;  // the build's working record, private to it
struct CollisionWalk;       // the queries' traversal, private to them

// The lanes the queries test boxes in: eight (AVX2, taken only where the
// processor has it; the default) or four (SSE, which every x86-64 processor
// has). Both give the same bits; the switch lets tests run each.
enum class CollisionLanes : uint8_t { eight, four };
void set_collision_lanes(CollisionLanes lanes);
// The lanes in use: four when asked for or when the processor lacks AVX2.
CollisionLanes collision_lanes();

class CollisionTree {
public:
    struct Triangle {
        Vec3 corner_a;
        Vec3 corner_b;
        Vec3 corner_c;
        Vec3 normal;  // unit (B - A) x (C - A)
        uint8_t layer = 0;
    };

    // A leaf has count >= 1 and covers order[index .. index+count-1]. An
    // inner node has count 0; its left child is the next node and `index` is
    // its right child.
    struct Node {
        Vec3 box_min;
        Vec3 box_max;
        uint32_t index = 0;
        uint32_t count = 0;
    };

    std::vector<Triangle> triangles;
    std::vector<uint32_t> order;
    std::vector<Node> nodes;
    Vec3 bounds_min{1e30f, 1e30f, 1e30f};
    Vec3 bounds_max{-1e30f, -1e30f, -1e30f};
    uint32_t layer_mask = 0;  // bit L: some triangle has layer L (L < 32)

    // Empties the tree, keeping the lists' capacity.
    void clear();

    // Replaces the contents. Three indices per triangle (a remainder is
    // ignored); triangles with an index out of range, a coordinate that is
    // not finite or no usable normal are dropped. layers[i] belongs to input
    // triangle i; a shorter list gives the rest layer 0.
    void build(std::span<const Vec3> vertices, std::span<const uint32_t> indices,
               std::span<const uint8_t> layers);

    // First triangle met by the segment, from either side.
    CollisionHit ray_cast(Vec3 from, Vec3 to) const;

    // An axis-aligned box with half sizes `half_extents`, centred at `from`,
    // moved to `to`. Keeps a skin of 0.25 from surfaces.
    CollisionHit sweep(Vec3 from, Vec3 to, Vec3 half_extents) const;

    // Whether the box overlaps any triangle; touching does not count.
    bool overlap(Vec3 center, Vec3 half_extents) const;

    // The combined unit normal of the steep triangles (|normal.y| <= 0.7) of
    // one layer that overlap the box; false when there are none.
    bool layer_wall_normal(Vec3 center, Vec3 half_extents, int layer, Vec3& out_normal) const;

private:
    // The queries walk a copy of the tree laid out for SIMD, made by `build`
    // from the lists above (which stay the tree's description). Each oct
    // stands for an inner node and holds the boxes of the nodes three levels
    // below it, side by side in eight lanes, so one visit tests three levels
    // at once (the two levels between only order them, by entries worked out
    // from the exits' boxes) and the walk takes fewer, wider steps. Each
    // leaf's triangles sit together with their edges worked out once. The walk visits leaves in
    // the binary walk's order under the binary walk's conditions, so every
    // query answers exactly as a walk over `nodes` would. Editing the lists
    // by hand after `build` does not reach the queries.
    struct alignas(64) Oct {
        // The exits, three levels down (two under each node of the level
        // between, two of those under each child, left before right), where
        // the walk goes on. A leaf that comes early stands in for itself
        // once on each level below, the second place there left absent.
        // lanes[8 k + i]: exit i's minimum on axis k (x, y, z); 24 further
        // on, its maximum.
        float lanes[48];
        uint32_t ref[8];    // inner exit: its oct's offset in 8-byte units; leaf exit: its first block
        uint32_t count[8];  // 0 for an inner exit, else its triangles; top bit: absent
    };
    struct alignas(16) LeafBlock {
        // Up to four triangles of one leaf, one per lane, in order-list order:
        // corner A and the edges B - A and C - A.
        float a[3][4];
        float e1[3][4];
        float e2[3][4];
        uint32_t triangle[4];
    };
    friend struct CollisionWalk;

    uint32_t build_node(CollisionBuildItem* items, uint32_t first, uint32_t count, int depth);
    void build_query_layout();

    std::vector<Oct> octs_;
    std::vector<LeafBlock> blocks_;
    // Per node: a leaf's first block, an oct's index (other nodes: unused).
    std::vector<uint32_t> slots_;
    // The root as a reference (its oct's offset or first block, and its count).
    uint32_t root_ref_ = 0;
    uint32_t root_count_ = 0;

    template <bool Widened, class Leaf>
    void walk(Vec3 origin, Vec3 direction, Vec3 extension, float& best, Leaf&& leaf) const;
    template <class Each>
    void each_triangle(Vec3 origin, Vec3 direction, Vec3 extension, float& best,
                       Each&& each) const;
};

} // namespace eng
