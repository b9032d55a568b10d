// The collision tree against brute force over every triangle, on random
// soups and hand-made rooms, plus the rules' edge cases.
#include "eng/collision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using eng::CollisionHit;
using eng::CollisionTree;
using eng::Vec3;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Enough vector arithmetic for the checks to work out their own answers. The references below take
// only corners, normals and layers from the tree.
Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 scale(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed, so x cross y gives z. Winding depends on this: a, b, c counter-clockwise towards
// the viewer gives (b - a) cross (c - a) pointing at the viewer.
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float len(Vec3 a) { return std::sqrt(dot(a, a)); }

// A mesh as the map loaders hand it over.
struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
    std::vector<uint8_t> layers;

    // Corners are never shared: each call appends three new vertices and the indices that name
    // them, so the second triangle uses 3, 4, 5. One layer goes in per triangle, which keeps
    // layers in step with the index triples unless a test edits the lists by hand.
    void tri(Vec3 a, Vec3 b, Vec3 c, uint8_t layer = 0) {
        uint32_t base = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c});
        indices.insert(indices.end(), {base, base + 1, base + 2});
        layers.push_back(layer);
    }
    // Counter-clockwise seen from the front, so the normal faces the viewer.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, uint8_t layer = 0) {
        // Both halves start at a and share the diagonal a-c, so they have the same winding and,
        // for a flat quad, the same normal.
        tri(a, b, c, layer);
        tri(a, c, d, layer);
    }
    // A closed box with outward faces.
    void box(Vec3 lo, Vec3 hi, uint8_t layer = 0) {
        // The bits of the index pick the corner: bit 0 takes hi.x, bit 1 hi.y, bit 2 hi.z. So
        // p[5], binary 101, is (hi.x, lo.y, hi.z). The quads below rely on this numbering for
        // their outward winding.
        Vec3 p[8];
        for (int i = 0; i < 8; ++i)
            p[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        quad(p[0], p[4], p[6], p[2], layer);  // -x
        quad(p[1], p[3], p[7], p[5], layer);  // +x
        quad(p[0], p[1], p[5], p[4], layer);  // -y
        quad(p[2], p[6], p[7], p[3], layer);  // +y
        quad(p[0], p[2], p[3], p[1], layer);  // -z
        quad(p[4], p[5], p[7], p[6], layer);  // +z
    }
    CollisionTree build() const {
        CollisionTree t;
        t.build(vertices, indices, layers);
        return t;
    }
};

// [SECTION] Brute-force references, written from the rules and not from the
// tree's code: one triangle at a time, no tree.

struct RefRay {
    // The defaults mean a miss, so ref_ray can return {} from any rejected step. t is a fraction
    // of the segment and not a distance.
    bool hit = false;
    float t = 0;
};

// Solves for the hit point in barycentric terms, with u and v as weights along the two edges from
// corner_a. d is the whole segment and is not normalized, so t runs from 0 at the start to 1 at
// the end: from y = 10 to y = -10, a floor at 0 gives 0.5.
RefRay ref_ray(const CollisionTree::Triangle& tri, Vec3 from, Vec3 d) {
    Vec3 e1 = sub(tri.corner_b, tri.corner_a), e2 = sub(tri.corner_c, tri.corner_a);
    Vec3 p = cross(d, e2);
    float det = dot(e1, p);
    // det shrinks to zero when the segment is parallel to the triangle's plane or has no length,
    // and dividing by it would be meaningless. Only its size is tested, so triangles seen from
    // behind still count as hits.
    if (std::fabs(det) < 1e-10f) return {};
    float inv = 1.0f / det;
    Vec3 s = sub(from, tri.corner_a);
    float u = dot(s, p) * inv;
    // The limits are inclusive here and for v: a point exactly on an edge belongs to the triangle,
    // so a ray through an edge shared by two triangles may hit both but is not rejected for lying
    // on the border.
    if (u < 0 || u > 1) return {};
    Vec3 q = cross(s, e1);
    float v = dot(d, q) * inv;
    if (v < 0 || u + v > 1) return {};
    float t = dot(e2, q) * inv;
    // Both ends of the segment count, so a hit at exactly t = 1 is accepted. check_ray has to
    // allow for that.
    if (t < 0 || t > 1) return {};
    return {true, t};
}

// The directions that can separate a box from a triangle: 3 box axes, the triangle's normal, and
// up to 9 cross products of 3 edges with 3 box axes, 13 in all. n is how many are in use.
struct Axes {
    Vec3 v[13];
    int n;
};

// contact means the box reaches the triangle during the move, at t from 0 to 1. inside means it
// was already too deep at the start, so there is no entry time and the normal is the way out.
enum class SweepKind { miss, contact, inside };
struct RefSweep {
    SweepKind kind = SweepKind::miss;
    float t = 1;
    Vec3 normal{0, 1, 0};
};

// Separating axes over time. On each axis the box, grown by a skin of 0.25, overlaps the triangle
// during some interval of t, and the box meets the triangle where all the intervals overlap. The
// latest entry gives the contact time and its axis the normal. h holds half extents, and corners
// are taken relative to the box's centre.
RefSweep ref_sweep(const CollisionTree::Triangle& tri, Vec3 from, Vec3 d, Vec3 h) {
    Axes axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, tri.normal}, 4};
    Vec3 c[3] = {sub(tri.corner_a, from), sub(tri.corner_b, from), sub(tri.corner_c, from)};
    Vec3 edges[3] = {sub(tri.corner_b, tri.corner_a), sub(tri.corner_c, tri.corner_b),
                     sub(tri.corner_a, tri.corner_c)};
    // An edge parallel to a box axis gives a zero cross product, which separates nothing and can't
    // be normalized, so it is skipped. The rest must have unit length, because the skin, the 0.01
    // slack and the push depth are distances compared across axes.
    for (Vec3 e : edges)
        for (Vec3 a : {Vec3{0, -e.z, e.y}, Vec3{e.z, 0, -e.x}, Vec3{-e.y, e.x, 0}})
            if (len(a) > 1e-5f) axes.v[axes.n++] = scale(a, 1.0f / len(a));
    // t is the latest entry so far, exit the earliest exit, and pen the shallowest overlap at the
    // start. With no motion along any axis t stays at minus infinity, which sends a resting box to
    // the test for leaving at the end.
    float t = -kInf, exit = kInf, pen = kInf;
    Vec3 entry_n{0, 1, 0}, push_n{0, 1, 0};
    for (int i = 0; i < axes.n; ++i) {
        Vec3 a = axes.v[i];
        float w = dot(a, d);
        float lo = std::min({dot(c[0], a), dot(c[1], a), dot(c[2], a)});
        float hi = std::max({dot(c[0], a), dot(c[1], a), dot(c[2], a)});
        float r = std::fabs(a.x) * h.x + std::fabs(a.y) * h.y + std::fabs(a.z) * h.z + 0.25f;
        // V is the gap when the triangle lies on the positive side of the box, U the gap when it
        // lies on the negative side. Negative values are overlap. A box 36 half high and 1 above a
        // floor has U = 37 - 36.25 = 0.75 on y.
        float V = lo - r, U = -r - hi, in, out;
        // Moving towards +a, a triangle behind the box, or within 0.01 of being so, can't be met.
        // Ahead, an overlap of less than 0.01 is entered at time 0, so a box resting at its skin
        // distance gets a contact and not an inside.
        if (w > 1e-7f) {
            if (U > -0.01f) return {};
            out = (r + hi) / w;
            in = (V > -0.01f ? std::max(V, 0.0f) : V) / w;
        } else if (w < -1e-7f) {
            // The mirror case, moving towards -a. With U = 0.75 and a move of -10 the entry is
            // 0.75 / 10 = 0.075. With U = -0.005 it is clamped to 0, and with U = -0.15 it is
            // negative, which leads to inside.
            if (V > -0.01f) return {};
            out = V / w;
            in = (U > -0.01f ? std::max(U, 0.0f) : U) / -w;
        } else {
            // With no motion along this axis, the gap can't change: either it separates the two
            // for the whole move, or it puts no limit on the time.
            if (V > -0.01f || U > -0.01f) return {};
            out = kInf;
            in = -kInf;
        }
        // Keeps the axis on which the box needs the shortest push to get free, pointing from the
        // triangle towards the box. It matters only if the box turns out to start inside.
        if (-std::max(U, V) < pen) {
            pen = -std::max(U, V);
            push_n = V > U ? scale(a, -1) : a;
        }
        // The comparison is strict, so on a tie the earlier axis keeps the normal. Box axes come
        // first in the list, then the triangle's normal, then the edge axes; reordering them would
        // change the expected normals.
        if (in > t) {
            t = in;
            entry_n = w > 0 ? scale(a, -1) : a;
        }
        exit = std::min(exit, out);
        // No common interval is left: the triangle is already behind, one axis separates before
        // another closes, or the entry lies beyond the end of the move.
        if (exit < 0 || t > exit || t > 1) return {};
    }
    if (t >= 0) return {SweepKind::contact, t, entry_n};
    // A box that starts inside may leave freely, but only if the move goes against neither the
    // triangle's front nor the shortest way out. Zero motion makes both products 0, so a box that
    // stands still reports nothing.
    if (dot(tri.normal, d) >= 0 && dot(push_n, d) >= 0) return {};
    return {SweepKind::inside, 0, push_n};
}

// The same axes as the sweep, standing still and without skin or slack. Only the separation
// matters here and not its size, so the edge axes are left unnormalized; 1e-10 on the squared
// length matches the sweep's 1e-5 on the length.
bool ref_overlap(const CollisionTree::Triangle& tri, Vec3 c, Vec3 h) {
    Axes axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, tri.normal}, 4};
    Vec3 edges[3] = {sub(tri.corner_b, tri.corner_a), sub(tri.corner_c, tri.corner_b),
                     sub(tri.corner_a, tri.corner_c)};
    for (Vec3 e : edges)
        for (Vec3 a : {Vec3{0, -e.z, e.y}, Vec3{e.z, 0, -e.x}, Vec3{-e.y, e.x, 0}})
            if (dot(a, a) > 1e-10f) axes.v[axes.n++] = a;
    Vec3 p[3] = {sub(tri.corner_a, c), sub(tri.corner_b, c), sub(tri.corner_c, c)};
    for (int i = 0; i < axes.n; ++i) {
        Vec3 a = axes.v[i];
        float lo = std::min({dot(p[0], a), dot(p[1], a), dot(p[2], a)});
        float hi = std::max({dot(p[0], a), dot(p[1], a), dot(p[2], a)});
        float r = std::fabs(a.x) * h.x + std::fabs(a.y) * h.y + std::fabs(a.z) * h.z;
        // Equality separates, so touching is not overlap: a box of half height 5 centred at y = 5
        // does not overlap a floor at 0.
        if (lo >= r || hi <= -r) return false;
    }
    return true;
}

// [SECTION] Differential checks

void check_ray(const CollisionTree& tree, Vec3 from, Vec3 to) {
    Vec3 d = sub(to, from);
    float best = 1.0f;
    bool any = false;
    for (const auto& tri : tree.triangles) {
        RefRay r = ref_ray(tri, from, d);
        // best starts at 1, so the comparison must include equality or a hit exactly at the
        // segment's end would be lost.
        if (r.hit && r.t <= best) {
            best = r.t;
            any = true;
        }
    }
    CollisionHit hit = tree.ray_cast(from, to);
    if (!any) {
        ASSERT_EQ(hit.triangle, -1);
        ASSERT_EQ(hit.fraction, 1.0f);
        return;
    }
    ASSERT_GE(hit.triangle, 0) << "missed a hit at " << best;
    ASSERT_NEAR(hit.fraction, best, 1e-5f);
    const auto& tri = tree.triangles[hit.triangle];
    // Several triangles may be hit at the same fraction, so the index is not compared with the
    // brute-force pick. Instead the reported triangle must itself be hit, and at the nearest
    // fraction.
    RefRay own = ref_ray(tri, from, d);
    ASSERT_TRUE(own.hit);
    ASSERT_NEAR(own.t, best, 1e-5f) << "reported a triangle that is not the nearest";
    ASSERT_EQ(hit.layer, tri.layer);
    // The reported normal is turned against the ray, while back_face tells whether the triangle's
    // own normal points along it. So the two are checked against different normals.
    ASSERT_LE(dot(hit.normal, d), 0.0f);
    ASSERT_EQ(hit.back_face, dot(tri.normal, d) > 0.0f);
    Vec3 p = add(from, scale(d, hit.fraction));
    ASSERT_FLOAT_EQ(hit.point.x, p.x);
    ASSERT_FLOAT_EQ(hit.point.y, p.y);
    ASSERT_FLOAT_EQ(hit.point.z, p.z);
}

void check_sweep(const CollisionTree& tree, Vec3 from, Vec3 to, Vec3 h) {
    Vec3 d = sub(to, from);
    // Every result is kept, so that whichever triangle the tree reports can be looked up and
    // judged by its own entry.
    std::vector<RefSweep> per(tree.triangles.size());
    bool inside = false;
    float best = 1.0f;
    bool contact = false;
    for (size_t i = 0; i < per.size(); ++i) {
        per[i] = ref_sweep(tree.triangles[i], from, d, h);
        // One triangle that the box starts inside outweighs all contacts, so the tree must report
        // an inside even where a contact at 0 also exists.
        if (per[i].kind == SweepKind::inside) inside = true;
        // Strict, unlike the ray: a contact exactly at the end of the move counts as no hit.
        if (per[i].kind == SweepKind::contact && per[i].t < best) {
            best = per[i].t;
            contact = true;
        }
    }
    CollisionHit hit = tree.sweep(from, to, h);
    ASSERT_FALSE(hit.back_face);
    if (inside) {
        ASSERT_TRUE(hit.started_inside);
        ASSERT_GE(hit.triangle, 0);
        // Any of the triangles the box started inside is accepted, but the normal must be that
        // triangle's own push direction.
        const RefSweep& own = per[hit.triangle];
        ASSERT_EQ(own.kind, SweepKind::inside);
        ASSERT_EQ(hit.fraction, 0.0f);
        ASSERT_FLOAT_EQ(hit.normal.x, own.normal.x);
        ASSERT_FLOAT_EQ(hit.normal.y, own.normal.y);
        ASSERT_FLOAT_EQ(hit.normal.z, own.normal.z);
        return;
    }
    ASSERT_FALSE(hit.started_inside);
    if (!contact) {
        ASSERT_EQ(hit.triangle, -1) << "hit nothing brute force sees";
        ASSERT_EQ(hit.fraction, 1.0f);
        return;
    }
    ASSERT_GE(hit.triangle, 0) << "missed a contact at " << best;
    ASSERT_NEAR(hit.fraction, best, 1e-5f);
    // On ties either triangle will do, provided its own contact is at the best fraction and the
    // normal belongs to it.
    const RefSweep& own = per[hit.triangle];
    ASSERT_EQ(own.kind, SweepKind::contact);
    ASSERT_NEAR(own.t, best, 1e-5f);
    ASSERT_FLOAT_EQ(hit.normal.x, own.normal.x);
    ASSERT_FLOAT_EQ(hit.normal.y, own.normal.y);
    ASSERT_FLOAT_EQ(hit.normal.z, own.normal.z);
    ASSERT_EQ(hit.layer, tree.triangles[hit.triangle].layer);
}

void check_overlap(const CollisionTree& tree, Vec3 c, Vec3 h) {
    bool any = false;
    for (const auto& tri : tree.triangles) any = any || ref_overlap(tri, c, h);
    ASSERT_EQ(tree.overlap(c, h), any);
}

void check_wall_normal(const CollisionTree& tree, Vec3 c, Vec3 h, int layer) {
    // The order the walls are met in only flips the sum's sign, so compare
    // the line the normal lies on.
    Vec3 sum{0, 0, 0};
    int counted = 0;
    for (const auto& tri : tree.triangles) {
        // Counts triangles of the asked layer that overlap the box and are steep enough: a normal
        // with |y| above 0.7 makes it a floor or ceiling and not a wall.
        if (tri.layer != layer || std::fabs(tri.normal.y) > 0.7f || !ref_overlap(tri, c, h)) continue;
        // A normal that opposes the sum so far is flipped before it is added, so the two sides of
        // a thin wall reinforce each other: +x then -x gives 2x and not 0.
        sum = (counted == 0 || dot(sum, tri.normal) >= 0) ? add(sum, tri.normal) : sub(sum, tri.normal);
        ++counted;
    }
    // Far from unit length, so a query that returns true without writing n fails the length check.
    Vec3 n{9, 9, 9};
    bool got = tree.layer_wall_normal(c, h, layer, n);
    if (counted == 0) {
        ASSERT_FALSE(got);
        return;
    }
    if (len(sum) < 1e-3f) return;  // near cancellation depends on the order
    ASSERT_TRUE(got);
    ASSERT_NEAR(len(n), 1.0f, 1e-4f);
    ASSERT_NEAR(std::fabs(dot(n, scale(sum, 1.0f / len(sum)))), 1.0f, 1e-3f);
}

// [SECTION] Scenes

Mesh random_soup(uint32_t seed, int count, float world, float size) {
    // The fixed seed gives the same soup on each run of a build, so a failure can be repeated.
    std::mt19937 rng(seed);
    // Centres lie within world and corners up to size further out on each axis. With 500 and 60,
    // triangles reach at most 560 from the origin.
    std::uniform_real_distribution<float> pos(-world, world), off(-size, size);
    std::uniform_int_distribution<int> layer(0, 12);
    Mesh m;
    for (int i = 0; i < count; ++i) {
        Vec3 c{pos(rng), pos(rng), pos(rng)};
        m.tri(add(c, {off(rng), off(rng), off(rng)}), add(c, {off(rng), off(rng), off(rng)}),
              add(c, {off(rng), off(rng), off(rng)}), static_cast<uint8_t>(layer(rng)));
    }
    return m;
}

// Floor, four walls and a ceiling facing in, a flight of stairs, a thin
// slab and a pillar: the shapes soldiers walk on and shots hit.
Mesh room() {
    Mesh m;
    const float s = 1000, top = 400;
    m.quad({-s, 0, -s}, {-s, 0, s}, {s, 0, s}, {s, 0, -s}, 1);           // floor, up
    m.quad({-s, top, -s}, {s, top, -s}, {s, top, s}, {-s, top, s}, 1);   // ceiling, down
    m.quad({-s, 0, -s}, {s, 0, -s}, {s, top, -s}, {-s, top, -s}, 10);    // walls, inward
    m.quad({s, 0, s}, {-s, 0, s}, {-s, top, s}, {s, top, s}, 10);
    m.quad({-s, 0, s}, {-s, 0, -s}, {-s, top, -s}, {-s, top, s}, 10);
    m.quad({s, 0, -s}, {s, 0, s}, {s, top, s}, {s, top, -s}, 10);
    // Each step is a box standing on the floor, so step 0 is 20 high and step 11 is 240.
    // Neighbours meet in the same plane, and their undersides lie in the floor's plane, which
    // gives coincident faces to test ties with.
    for (int i = 0; i < 12; ++i)  // stairs: 12 steps of 20 up and 30 deep
        m.box({200.0f + 30 * i, 0, -300}, {230.0f + 30 * i, 20.0f * (i + 1), -100}, 2);
    m.box({-600, 150, -200}, {-200, 151, 200}, 3);     // thin slab, 1 thick
    // At 0.2 thick this is less than the sweep's skin of 0.25, so a box near one face is within
    // reach of the other as well.
    m.box({-600, 250, -200}, {-200, 250.2f, 200}, 3);  // thinner still
    m.box({0, 0, 300}, {60, top, 360}, 10);            // pillar
    return m;
}

// Random segments and boxes with points inside [lo, hi].
void differential(const CollisionTree& tree, uint32_t seed, Vec3 lo, Vec3 hi, int rays, int sweeps) {
    // Draws the queries from its own generator, so their number and range can change without
    // changing the scene.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> px(lo.x, hi.x), py(lo.y, hi.y), pz(lo.z, hi.z);
    std::uniform_real_distribution<float> half(1, 40), small(-60, 60);
    auto point = [&] { return Vec3{px(rng), py(rng), pz(rng)}; };
    int ray_hits = 0, contacts = 0, insides = 0;
    for (int i = 0; i < rays; ++i) {
        Vec3 from = point();
        // Mostly long rays; some short ones that end near their start.
        Vec3 to = i % 4 == 0 ? add(from, {small(rng), small(rng), small(rng)}) : point();
        // An ASSERT inside a helper only leaves the helper. This wrapper makes it leave the loop
        // too, so the first bad case ends the run with its index in the message.
        ASSERT_NO_FATAL_FAILURE(check_ray(tree, from, to)) << "ray " << i;
        ray_hits += tree.ray_cast(from, to).triangle >= 0;
    }
    for (int i = 0; i < sweeps; ++i) {
        Vec3 from = point();
        Vec3 to = i % 2 == 0 ? add(from, {small(rng), small(rng), small(rng)}) : point();
        Vec3 h{half(rng), half(rng), half(rng)};
        ASSERT_NO_FATAL_FAILURE(check_sweep(tree, from, to, h)) << "sweep " << i;
        // Overlap and wall normal are checked with the sweep's starting box. Layer 10 is the one
        // the room gives its walls and pillar.
        ASSERT_NO_FATAL_FAILURE(check_overlap(tree, from, h)) << "overlap " << i;
        ASSERT_NO_FATAL_FAILURE(check_wall_normal(tree, from, h, 10)) << "wall " << i;
        CollisionHit hit = tree.sweep(from, to, h);
        contacts += hit.triangle >= 0 && !hit.started_inside;
        insides += hit.started_inside;
    }
    // The scene must exercise every kind of answer, or the comparison proves little.
    EXPECT_GT(ray_hits, rays / 10);
    EXPECT_LT(ray_hits, rays);
    EXPECT_GT(contacts, sweeps / 20);
    EXPECT_GT(insides, 0);
}

// [SECTION] Tree shape

// Walks the tree, checking the layout rules.
void check_shape(const CollisionTree& tree) {
    // The nodes are stored parent first: the left child directly follows its parent, and index
    // names the right child. In a leaf, count is above 0 and index is the first of its slots in
    // order, which in turn names the triangles.
    size_t n = tree.triangles.size();
    ASSERT_EQ(tree.order.size(), n);
    std::vector<int> seen(n, 0);
    struct Item {
        uint32_t node;
        int depth;
    };
    // An explicit stack, so a deep tree can't exhaust the call stack. The walk starts at node 0,
    // so the tree must not be empty; the caller checks that first.
    std::vector<Item> todo = {{0, 0}};
    size_t visited = 0;
    while (!todo.empty()) {
        Item it = todo.back();
        todo.pop_back();
        ASSERT_LT(it.node, tree.nodes.size());
        ++visited;
        const auto& node = tree.nodes[it.node];
        if (node.count > 0) {
            ASSERT_LE(size_t(node.index) + node.count, n);
            // Leaves hold at most 12 triangles, except below depth 60, where larger ones are
            // allowed.
            if (it.depth <= 60) {
                ASSERT_LE(node.count, 12u) << "depth " << it.depth;
            }
            for (uint32_t i = node.index; i < node.index + node.count; ++i) {
                ++seen[tree.order[i]];
                const auto& t = tree.triangles[tree.order[i]];
                for (Vec3 c : {t.corner_a, t.corner_b, t.corner_c}) {
                    // No tolerance: a corner even slightly outside its leaf's box could make a
                    // query pass the triangle by.
                    ASSERT_TRUE(c.x >= node.box_min.x && c.x <= node.box_max.x);
                    ASSERT_TRUE(c.y >= node.box_min.y && c.y <= node.box_max.y);
                    ASSERT_TRUE(c.z >= node.box_min.z && c.z <= node.box_max.z);
                }
            }
            continue;
        }
        // The left subtree takes at least one node, so the right child comes later than node + 1.
        // Both children lie after their parent, so the walk can't go round in circles.
        ASSERT_GT(node.index, it.node + 1);
        for (uint32_t child : {it.node + 1, node.index}) {
            const auto& c = tree.nodes[child];
            ASSERT_TRUE(c.box_min.x >= node.box_min.x && c.box_max.x <= node.box_max.x);
            ASSERT_TRUE(c.box_min.y >= node.box_min.y && c.box_max.y <= node.box_max.y);
            ASSERT_TRUE(c.box_min.z >= node.box_min.z && c.box_max.z <= node.box_max.z);
            todo.push_back({child, it.depth + 1});
        }
    }
    // Together with the count per triangle below, this shows that no node is left unreachable and
    // no triangle is lost or listed twice.
    ASSERT_EQ(visited, tree.nodes.size());
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(seen[i], 1) << "triangle " << i;
}

TEST(CollisionTree, BuildsAValidTreeOverSoupsRoomsAndPiles) {
    Mesh pile;  // one triangle repeated: no axis to split on, only medians
    for (int i = 0; i < 1000; ++i) pile.tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    for (const Mesh& m : {random_soup(1, 5000, 1000, 40), room(), pile}) {
        CollisionTree tree = m.build();
        ASSERT_FALSE(tree.nodes.empty());
        ASSERT_NO_FATAL_FAILURE(check_shape(tree));
    }
}

TEST(CollisionTree, SmallTreesAreOneLeafInInputOrder) {
    Mesh m;
    // Four unit triangles 100 apart; the last spans x from 300 to 301, hence the upper bound of
    // 301 below.
    for (int i = 0; i < 4; ++i) m.tri({float(i) * 100, 0, 0}, {float(i) * 100 + 1, 0, 0}, {float(i) * 100, 1, 0});
    CollisionTree tree = m.build();
    ASSERT_EQ(tree.nodes.size(), 1u);
    EXPECT_EQ(tree.nodes[0].count, 4u);
    EXPECT_EQ(tree.order, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(tree.bounds_min.x, 0);
    EXPECT_FLOAT_EQ(tree.bounds_max.x, 301);
    EXPECT_FLOAT_EQ(tree.triangles[0].normal.z, 1);
}

// [SECTION] Queries against brute force

TEST(CollisionTree, RandomSoupMatchesBruteForce) {
    for (uint32_t seed : {11u, 12u}) {
        CollisionTree tree = random_soup(seed, 2000, 500, 60).build();
        // Queries range to 600 while the soup ends at 560, so some start in empty space outside
        // the tree's bounds.
        differential(tree, seed * 7, {-600, -600, -600}, {600, 600, 600}, 2000, 1000);
    }
}

TEST(CollisionTree, DenseSoupOfLargeTrianglesMatchesBruteForce) {
    // Triangles as large as the world they sit in, so node boxes overlap heavily and a query can't
    // settle for the first subtree it enters.
    CollisionTree tree = random_soup(5, 800, 300, 300).build();
    differential(tree, 99, {-400, -400, -400}, {400, 400, 400}, 2000, 1000);
}

TEST(CollisionTree, RoomMatchesBruteForce) {
    CollisionTree tree = room().build();
    // The range goes 50 beyond the walls and 20 past floor and ceiling, so the faces are also met
    // from behind.
    differential(tree, 3, {-1050, -20, -1050}, {1050, 420, 1050}, 4000, 3000);
}

TEST(CollisionTree, PileOfCoincidentTrianglesMatchesBruteForce) {
    Mesh pile;
    // 600 triangles with only two different shapes among them: every hit is a tie, and no split
    // can separate their boxes.
    for (int i = 0; i < 300; ++i) pile.quad({-100, 50, -100}, {-100, 50, 100}, {100, 50, 100}, {100, 50, -100});
    CollisionTree tree = pile.build();
    differential(tree, 17, {-200, -20, -200}, {200, 120, 200}, 500, 500);
}

// Axis-aligned rays and boxes that run exactly along the room's faces and
// edges, where a node box is only just touched.
TEST(CollisionTree, AxisAlignedRaysAlongFacesAndEdgesMatchBruteForce) {
    CollisionTree tree = room().build();
    // Planes of the room's faces: outer walls, slab ends, pillar sides and stair risers. ys does
    // the same for the floor, step tops, slab faces and ceiling.
    const float xs[] = {-1000, -600, -200, 0, 60, 200, 230, 530, 1000};
    const float ys[] = {0, 20, 150, 151, 240, 250, 400};
    for (float x : xs)
        for (float y : ys) {
            ASSERT_NO_FATAL_FAILURE(check_ray(tree, {x, y, -1100}, {x, y, 1100}));
            // Tilted by half a unit each way, so the ray crosses the plane at height y at
            // mid-length instead of lying in it.
            ASSERT_NO_FATAL_FAILURE(check_ray(tree, {x, y + 0.5f, -1100}, {x, y - 0.5f, 1100}));
            ASSERT_NO_FATAL_FAILURE(check_ray(tree, {x, 500, y - 300}, {x, -100, y - 300}));
            ASSERT_NO_FATAL_FAILURE(check_sweep(tree, {x, y + 100, 0}, {x, y - 100, 0}, {16, 36, 16}));
            ASSERT_NO_FATAL_FAILURE(check_sweep(tree, {x, y, -900}, {x, y, 900}, {16, 10, 16}));
        }
}

// Rays straight down onto the floor's shared diagonal and its outer edges
// must not slip through between the two triangles.
TEST(CollisionTree, RaysThroughSharedEdgesHitTheFloor) {
    Mesh m;
    m.quad({-64, 0, -64}, {-64, 0, 64}, {64, 0, 64}, {64, 0, -64});
    CollisionTree tree = m.build();
    // Steps of 8 are exact in floating point, so s lands precisely on the corners at -64 and 64.
    // The three points lie on the a-c diagonal, the x = -64 edge and the z = 64 edge.
    for (float s = -64; s <= 64; s += 8) {
        for (Vec3 p : {Vec3{s, 0, s}, Vec3{-64, 0, s}, Vec3{s, 0, 64}}) {
            CollisionHit hit = tree.ray_cast({p.x, 10, p.z}, {p.x, -10, p.z});
            EXPECT_GE(hit.triangle, 0) << p.x << " " << p.z;
            EXPECT_FLOAT_EQ(hit.fraction, 0.5f);
        }
    }
}

// [SECTION] Edge cases

TEST(CollisionTree, EmptyTreeAnswersNothing) {
    Mesh rejected;
    rejected.tri({0, 0, 0}, {1, 0, 0}, {2, 0, 0});  // no area
    for (const Mesh& m : {Mesh{}, rejected}) {
        CollisionTree tree = m.build();
        EXPECT_TRUE(tree.nodes.empty());
        // Empty bounds are inverted, with the minimum above the maximum.
        EXPECT_EQ(tree.bounds_min.x, 1e30f);
        EXPECT_EQ(tree.bounds_max.y, -1e30f);
        Vec3 to{5, 6, 7};
        // A miss still fills in the result: the point is the end of the segment, the normal points
        // up, and fraction is 1, so a caller can use the point without checking for a hit.
        for (CollisionHit hit : {tree.ray_cast({0, 0, 0}, to), tree.sweep({0, 0, 0}, to, {1, 1, 1})}) {
            EXPECT_EQ(hit.fraction, 1.0f);
            EXPECT_EQ(hit.point.x, 5);
            EXPECT_EQ(hit.point.z, 7);
            EXPECT_EQ(hit.normal.y, 1);
            EXPECT_EQ(hit.triangle, -1);
            EXPECT_EQ(hit.layer, 0);
        }
        Vec3 n;
        EXPECT_FALSE(tree.overlap({0, 0, 0}, {5, 5, 5}));
        EXPECT_FALSE(tree.layer_wall_normal({0, 0, 0}, {5, 5, 5}, 0, n));
    }
}

TEST(CollisionTree, RejectedTrianglesLeaveGapsButKeepTheirLayers) {
    Mesh m;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    m.tri({0, 0, 0}, {10, 0, 0}, {0, 0, 10}, 1);      // kept: 0
    m.tri({0, 0, 0}, {nan, 0, 0}, {0, 0, 10}, 2);     // NaN
    m.tri({0, 0, 0}, {kInf, 0, 0}, {0, 0, 10}, 3);    // infinite
    m.tri({0, 0, 0}, {1e-4f, 0, 0}, {0, 0, 1e-4f}, 4);  // area too small for a normal
    m.tri({0, 0, 0}, {0, 0, 1e20f}, {1e20f, 0, 0}, 8);  // finite, but the normal overflows
    m.tri({0, 5, 0}, {10, 5, 0}, {0, 5, 10}, 5);      // kept: 1
    // The layer pushed next belongs to this rejected triple. Layers are matched by input position
    // and not by kept number: kept triangle 1 is input 5 and kept triangle 2 is input 7.
    m.indices.insert(m.indices.end(), {0, 1, 999});   // index out of range
    m.layers.push_back(6);
    m.tri({0, 9, 0}, {10, 9, 0}, {0, 9, 10}, 7);      // kept: 2
    m.indices.push_back(0);                           // a remainder, ignored
    CollisionTree tree = m.build();
    ASSERT_EQ(tree.triangles.size(), 3u);
    EXPECT_EQ(tree.triangles[0].layer, 1);
    EXPECT_EQ(tree.triangles[1].layer, 5);
    EXPECT_EQ(tree.triangles[2].layer, 7);
    // Layers of rejected triangles must not appear in the mask.
    EXPECT_EQ(tree.layer_mask, (1u << 1) | (1u << 5) | (1u << 7));
    // The ray stops at y = 7, above the triangle at 5, so only the one at 9 can be hit.
    CollisionHit hit = tree.ray_cast({1, 20, 1}, {1, 7, 1});
    EXPECT_EQ(hit.triangle, 2);
    EXPECT_EQ(hit.layer, 7);
}

// A segment that is not finite, or one so long that the triangle test's
// products overflow, gives no fraction that is not a number: callers count a
// ray as blocked when its fraction is below 1, and a NaN one took a camera
// with it.
TEST(CollisionTree, RayCastsNeverGiveANaNFraction) {
    Mesh m;
    m.box({-100, -100, -100}, {100, 100, 100});
    m.quad({-500, -10, -500}, {-500, -10, 500}, {500, -10, 500}, {500, -10, -500});
    const CollisionTree tree = m.build();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        Vec3 from, to;
    } cases[] = {
        {{nan, 0, 0}, {0, 0, 0}},
        {{0, 0, 0}, {0, nan, 0}},
        {{nan, nan, nan}, {nan, nan, nan}},
        {{0, 50, 0}, {0, 50, nan}},
        {{-kInf, 0, 0}, {kInf, 0, 0}},
        {{0, kInf, 0}, {0, -kInf, 0}},
        {{-3e38f, 0, 0}, {3e38f, 0, 0}},
        {{-3e38f, -3e38f, -3e38f}, {3e38f, 3e38f, 3e38f}},
        {{0, 50, 0}, {kInf, 50, kInf}},
    };
    for (const auto& c : cases) {
        // The lane choice is set outside the tree and outlasts it, so the same tree is queried
        // both ways and the setting is put back to eight after the loop.
        for (const eng::CollisionLanes lanes : {eng::CollisionLanes::eight, eng::CollisionLanes::four}) {
            eng::set_collision_lanes(lanes);
            const CollisionHit hit = tree.ray_cast(c.from, c.to);
            // Comparisons with NaN are false, so this fails for NaN as well as for values outside
            // 0 to 1.
            EXPECT_TRUE(hit.fraction >= 0.0f && hit.fraction <= 1.0f)
                << hit.fraction << " from " << c.from.x << " " << c.from.y << " " << c.from.z << " to " << c.to.x
                << " " << c.to.y << " " << c.to.z;
        }
    }
    eng::set_collision_lanes(eng::CollisionLanes::eight);
    // A plain cast still meets the box's wall.
    EXPECT_NEAR(tree.ray_cast({0, 0, 0}, {0, 0, 200}).fraction, 0.5f, 1e-5f);
}

TEST(CollisionTree, ShortLayerListsAndHighLayers) {
    Mesh m;
    m.tri({0, 0, 0}, {0, 10, 0}, {0, 0, 10});  // a wall facing -x
    m.tri({5, 0, 0}, {5, 10, 0}, {5, 0, 10});
    m.layers = {40};  // the second triangle has none
    CollisionTree tree = m.build();
    // The triangle keeps layer 40, but the mask has no bit for it and holds only bit 0, from the
    // triangle without a layer.
    EXPECT_EQ(tree.triangles[0].layer, 40);
    EXPECT_EQ(tree.triangles[1].layer, 0);
    EXPECT_EQ(tree.layer_mask, 1u);
    Vec3 n{7, 7, 7};
    EXPECT_FALSE(tree.layer_wall_normal({0, 2, 2}, {1, 1, 1}, 40, n));
    // 40 - 32 = 8: layer 40 must not wrap round and pass for layer 8.
    EXPECT_FALSE(tree.layer_wall_normal({0, 2, 2}, {1, 1, 1}, 8, n));
    EXPECT_EQ(n.x, 7);  // untouched on false
    EXPECT_TRUE(tree.layer_wall_normal({5, 2, 2}, {1, 1, 1}, 0, n));
    EXPECT_FLOAT_EQ(n.x, 1);
}

TEST(CollisionTree, RayFromInsideAClosedMeshHitsABackFace) {
    Mesh m;
    m.box({-10, -10, -10}, {10, 10, 10}, 4);
    CollisionTree tree = m.build();
    CollisionHit hit = tree.ray_cast({0, 0, 0}, {0, 0, 40});
    ASSERT_GE(hit.triangle, 0);
    EXPECT_TRUE(hit.back_face);
    // The wall at z = 10 is a quarter of the way to 40. Its own normal is +z, along the ray, so
    // the reported one is flipped to -1.
    EXPECT_FLOAT_EQ(hit.fraction, 0.25f);
    EXPECT_FLOAT_EQ(hit.normal.z, -1);
    EXPECT_FLOAT_EQ(hit.point.z, 10);
    EXPECT_EQ(hit.layer, 4);
    CollisionHit front = tree.ray_cast({0, 0, 40}, {0, 0, 0});
    EXPECT_FALSE(front.back_face);
    EXPECT_FLOAT_EQ(front.normal.z, 1);
}

TEST(CollisionTree, SegmentsInTheTrianglesPlaneOrOfZeroLengthHitNothing) {
    Mesh m;
    m.quad({-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10});
    CollisionTree tree = m.build();
    EXPECT_EQ(tree.ray_cast({-20, 0, 0}, {20, 0, 0}).triangle, -1);
    EXPECT_EQ(tree.ray_cast({-20, 0, -10}, {20, 0, -10}).triangle, -1);  // along an edge
    EXPECT_EQ(tree.ray_cast({1, 0, 1}, {1, 0, 1}).triangle, -1);
    // A box already sunk into the floor but not moving reports nothing.
    EXPECT_EQ(tree.sweep({0, 0, 0}, {0, 0, 0}, {5, 5, 5}).triangle, -1);
    // The box floats 0.1 above the floor, inside the 0.25 skin, yet without motion that is no hit
    // either.
    EXPECT_EQ(tree.sweep({0, 5.1f, 0}, {0, 5.1f, 0}, {5, 5, 5}).triangle, -1);
}

TEST(CollisionTree, CoincidentTrianglesRayTakesLastSweepTakesFirst) {
    Mesh m;
    m.tri({-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, 1);
    m.tri({-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, 2);
    CollisionTree tree = m.build();
    // Two triangles share one leaf in input order. On equal fractions the ray lets a later
    // triangle replace an earlier one, and the sweep keeps the first.
    EXPECT_EQ(tree.ray_cast({-5, 10, 0}, {-5, -10, 0}).triangle, 1);
    CollisionHit hit = tree.sweep({-5, 20, 0}, {-5, -20, 0}, {1, 1, 1});
    EXPECT_EQ(hit.triangle, 0);
    EXPECT_EQ(hit.layer, 1);
    // Started inside both (they share a leaf): the first one met is final.
    CollisionHit sunk = tree.sweep({-5, 1.1f, 0}, {-5, -5, 0}, {1, 1, 1});
    ASSERT_TRUE(sunk.started_inside);
    EXPECT_EQ(sunk.triangle, 0);
    EXPECT_EQ(sunk.layer, 1);
}

struct FloorSweepCase {
    const char* name;
    float gap;   // the box's bottom above the floor
    float dy;    // the move
    float fraction;  // expected; -1: nothing hit
    bool started_inside;
};

TEST(CollisionTree, BoxSweepingOntoAFloor) {
    Mesh m;
    m.quad({-1000, 0, -1000}, {-1000, 0, 1000}, {1000, 0, 1000}, {1000, 0, -1000});
    CollisionTree tree = m.build();
    const Vec3 h{16, 36, 16};
    // The first fraction is the gap less the skin over the move: (1 - 0.25) / 10 = 0.075. In the
    // last case 0.75 / 0.7 is above 1, so the move ends before contact.
    const FloorSweepCase cases[] = {
        {"stops a skin short", 1.0f, -10.0f, 0.075f, false},
        {"touching inside the skin", 0.245f, -10.0f, 0.0f, false},
        {"sunk below the skin", 0.1f, -10.0f, 0.0f, true},
        {"leaving upward", 0.1f, 10.0f, -1, false},
        {"too short to reach", 1.0f, -0.7f, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 from{3, h.y + c.gap, -7};
        CollisionHit hit = tree.sweep(from, {3, from.y + c.dy, -7}, h);
        if (c.fraction < 0) {
            EXPECT_EQ(hit.triangle, -1);
            EXPECT_EQ(hit.fraction, 1.0f);
            continue;
        }
        ASSERT_GE(hit.triangle, 0);
        EXPECT_NEAR(hit.fraction, c.fraction, 1e-5f);
        EXPECT_EQ(hit.started_inside, c.started_inside);
        EXPECT_FLOAT_EQ(hit.normal.x, 0);
        EXPECT_FLOAT_EQ(hit.normal.y, 1);
        EXPECT_FLOAT_EQ(hit.normal.z, 0);
        // The point is the box's centre at contact and not a point on the floor: 37 - 0.75 = 36.25
        // in the first case.
        EXPECT_NEAR(hit.point.y, from.y + c.dy * hit.fraction, 1e-4f);
    }
}

TEST(CollisionTree, SweepSlidingAlongAWallReportsNothing) {
    Mesh m;
    m.quad({0, 0, -100}, {0, 100, -100}, {0, 100, 100}, {0, 0, 100});  // wall facing +x
    CollisionTree tree = m.build();
    ASSERT_FLOAT_EQ(tree.triangles[0].normal.x, 1);
    // One unit clear of the wall, moving parallel to it.
    EXPECT_EQ(tree.sweep({11, 50, -50}, {11, 50, 50}, {10, 10, 10}).triangle, -1);
    // The centre stops at 10.25, the half width of 10 plus the skin of 0.25.
    CollisionHit into = tree.sweep({30, 50, 0}, {-30, 50, 0}, {10, 10, 10});
    ASSERT_EQ(into.started_inside, false);
    EXPECT_NEAR(into.point.x, 10.25f, 1e-3f);
    EXPECT_FLOAT_EQ(into.normal.x, 1);
}

TEST(CollisionTree, OverlapNeedsMoreThanTouching) {
    Mesh m;
    m.quad({-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10});
    CollisionTree tree = m.build();
    EXPECT_FALSE(tree.overlap({0, 5, 0}, {5, 5, 5}));
    EXPECT_TRUE(tree.overlap({0, 4.99f, 0}, {5, 5, 5}));
    // The box spans x from 10 to 20 and the floor ends at 10. Moved to 14.9 it reaches 9.9 and
    // overlaps.
    EXPECT_FALSE(tree.overlap({15, 4, 0}, {5, 5, 5}));  // touches the edge only
    EXPECT_TRUE(tree.overlap({14.9f, 4, 0}, {5, 5, 5}));
}

TEST(CollisionTree, WallNormalFollowsTheFirstWallAndSkipsFloors) {
    Mesh m;
    // Four triangles stay one leaf, so the walls are met in input order.
    m.tri({0, 0, -100}, {0, 200, -100}, {0, 0, 200}, 10);                   // faces +x
    m.tri({2, 0, -100}, {2, 0, 200}, {2, 200, -100}, 10);                   // faces -x
    m.quad({-50, 0, -50}, {-50, 0, 50}, {50, 0, 50}, {50, 0, -50}, 10);      // floor
    CollisionTree tree = m.build();
    // The sign of the result follows the first wall met, so the expected +1 holds only while a
    // single leaf keeps the input order.
    ASSERT_EQ(tree.nodes.size(), 1u);
    ASSERT_FLOAT_EQ(tree.triangles[0].normal.x, 1);
    ASSERT_FLOAT_EQ(tree.triangles[1].normal.x, -1);
    Vec3 n;
    // The box spans x from -4 to 6 and meets both walls. The second normal, -x, is flipped to
    // agree with the first, and the sum 2x normalizes to +1.
    ASSERT_TRUE(tree.layer_wall_normal({1, 50, 0}, {5, 5, 5}, 10, n));
    EXPECT_FLOAT_EQ(n.x, 1);
    EXPECT_FLOAT_EQ(n.y, 0);
    // Only the floor touches: nothing counted.
    EXPECT_FALSE(tree.layer_wall_normal({30, 2, 0}, {5, 5, 5}, 10, n));
    EXPECT_FALSE(tree.layer_wall_normal({1, 50, 0}, {5, 5, 5}, 11, n));
}

TEST(CollisionTree, ClearEmptiesButBuildReplaces) {
    CollisionTree tree = room().build();
    tree.clear();
    EXPECT_TRUE(tree.triangles.empty() && tree.nodes.empty() && tree.order.empty());
    EXPECT_EQ(tree.layer_mask, 0u);
    // This segment would pass through the room's ceiling and floor if anything of it were left.
    EXPECT_EQ(tree.ray_cast({0, 500, 0}, {0, -500, 0}).triangle, -1);
    Mesh one;
    one.tri({-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, 9);
    tree.build(one.vertices, one.indices, one.layers);
    // Built twice without clear between: a build that appended would leave two triangles here.
    tree.build(one.vertices, one.indices, one.layers);
    EXPECT_EQ(tree.triangles.size(), 1u);
    EXPECT_EQ(tree.layer_mask, 1u << 9);
}

} // namespace
