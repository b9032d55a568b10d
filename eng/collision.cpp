// [SECTION] Vector helpers
// [SECTION] Build: binned surface-area split
// [SECTION] Traversal shared by every query
// [SECTION] Queries
#include "eng/collision.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

// [SECTION] Vector helpers ---------------------------------------------------

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kBig = 1e30f;
constexpr float kSlack = 1e-5f;  // nodes just past the best hit are still visited
constexpr int kLeafBelow = 5;
constexpr int kMaxDepth = 60;
constexpr int kBins = 16;
constexpr int kStackSize = 128;  // depth limit 60 keeps the walk below 62 entries
constexpr float kSkin = 0.25f;   // sweeps stop this far short of a surface
constexpr float kTouch = 0.01f;  // a gap this deep inside the skin counts as touching

inline Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 mul(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 neg(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline float axis(Vec3 v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }
inline Vec3 vmin(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
inline Vec3 vmax(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct Box {
    Vec3 lo{kInf, kInf, kInf};
    Vec3 hi{-kInf, -kInf, -kInf};
    void grow(Vec3 a, Vec3 b) { lo = vmin(lo, a); hi = vmax(hi, b); }
    void grow(const Box& b) { grow(b.lo, b.hi); }
};

inline float surface_area(const Box& b, bool empty) {
    if (empty) return 0.0f;
    float dx = b.hi.x - b.lo.x, dy = b.hi.y - b.lo.y, dz = b.hi.z - b.lo.z;
    return 2.0f * (dz * dx + dy * dz + dx * dy);
}

// The edges' box-axis cross products, in the order every box test uses them.
inline void edge_axes(const CollisionTree::Triangle& t, Vec3 out[9]) {
    Vec3 edges[3] = {sub(t.corner_b, t.corner_a), sub(t.corner_c, t.corner_b),
                     sub(t.corner_a, t.corner_c)};
    for (int i = 0; i < 3; ++i) {
        Vec3 e = edges[i];
        out[i * 3 + 0] = {0.0f, -e.z, e.y};
        out[i * 3 + 1] = {e.z, 0.0f, -e.x};
        out[i * 3 + 2] = {-e.y, e.x, 0.0f};
    }
}

} // namespace

// [SECTION] Build: binned surface-area split ---------------------------------

void CollisionTree::clear() {
    triangles.clear();
    order.clear();
    nodes.clear();
    bounds_min = {kBig, kBig, kBig};
    bounds_max = {-kBig, -kBig, -kBig};
    layer_mask = 0;
}

void CollisionTree::build(std::span<const Vec3> vertices, std::span<const uint32_t> indices,
                          std::span<const uint8_t> layers) {
    clear();
    size_t input = indices.size() / 3;
    triangles.reserve(input);
    // Per-triangle boxes and centroids matter only while building.
    std::vector<Vec3> box_min, box_max, centroid;
    box_min.reserve(input);
    box_max.reserve(input);
    centroid.reserve(input);
    for (size_t i = 0; i < input; ++i) {
        uint32_t i0 = indices[i * 3], i1 = indices[i * 3 + 1], i2 = indices[i * 3 + 2];
        if (i0 >= vertices.size() || i1 >= vertices.size() || i2 >= vertices.size()) continue;
        Vec3 a = vertices[i0], b = vertices[i1], c = vertices[i2];
        if (!finite(a) || !finite(b) || !finite(c)) continue;
        Vec3 n = cross(sub(b, a), sub(c, a));
        float len = length(n);
        // Also rejects an overflowed (infinite) length, which has no direction.
        if (!(len >= 1e-6f) || !std::isfinite(len)) continue;
        Triangle t;
        t.corner_a = a;
        t.corner_b = b;
        t.corner_c = c;
        t.normal = mul(n, 1.0f / len);
        t.layer = i < layers.size() ? layers[i] : 0;
        if (t.layer < 32) layer_mask |= 1u << t.layer;
        triangles.push_back(t);
        Vec3 lo = vmin(vmin(a, b), c), hi = vmax(vmax(a, b), c);
        box_min.push_back(lo);
        box_max.push_back(hi);
        Vec3 sum = add(add(a, b), c);
        centroid.push_back({sum.x / 3.0f, sum.y / 3.0f, sum.z / 3.0f});
        bounds_min = vmin(bounds_min, lo);
        bounds_max = vmax(bounds_max, hi);
    }
    uint32_t n = static_cast<uint32_t>(triangles.size());
    order.resize(n);
    for (uint32_t i = 0; i < n; ++i) order[i] = i;
    if (n == 0) return;
    nodes.reserve(size_t(n) * 2);
    build_node(0, n, 0, box_min.data(), box_max.data(), centroid.data());
}

uint32_t CollisionTree::build_node(uint32_t first, uint32_t count, int depth, const Vec3* box_min,
                                   const Vec3* box_max, const Vec3* centroid) {
    uint32_t self = static_cast<uint32_t>(nodes.size());
    nodes.push_back({});
    Box box, cbox;
    for (uint32_t i = first; i < first + count; ++i) {
        uint32_t t = order[i];
        box.grow(box_min[t], box_max[t]);
        cbox.grow(centroid[t], centroid[t]);
    }
    nodes[self].box_min = box.lo;
    nodes[self].box_max = box.hi;
    auto make_leaf = [&] {
        nodes[self].index = first;
        nodes[self].count = count;
        return self;
    };
    if (count < kLeafBelow || depth > kMaxDepth) return make_leaf();

    float lo[3], scale[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = axis(cbox.lo, k);
        float extent = axis(cbox.hi, k) - lo[k];
        scale[k] = extent > 1e-4f ? kBins / extent : 0.0f;
    }
    auto bin_of = [&](uint32_t t, int k) {
        int b = static_cast<int>((axis(centroid[t], k) - lo[k]) * scale[k]);
        return std::min(kBins - 1, b);
    };

    float best_cost = kInf;
    int best_axis = -1, best_split = 0;
    for (int k = 0; k < 3; ++k) {
        if (scale[k] == 0.0f) continue;
        Box bins[kBins];
        uint32_t counts[kBins] = {};
        for (uint32_t i = first; i < first + count; ++i) {
            uint32_t t = order[i];
            int b = bin_of(t, k);
            bins[b].grow(box_min[t], box_max[t]);
            ++counts[b];
        }
        float right_area[kBins] = {};
        uint32_t right_count[kBins] = {};
        Box acc;
        uint32_t acc_count = 0;
        for (int s = kBins - 1; s >= 1; --s) {
            acc.grow(bins[s]);
            acc_count += counts[s];
            right_count[s] = acc_count;
            right_area[s] = surface_area(acc, acc_count == 0);
        }
        acc = Box{};
        acc_count = 0;
        for (int s = 1; s < kBins; ++s) {
            acc.grow(bins[s - 1]);
            acc_count += counts[s - 1];
            if (acc_count == 0 || right_count[s] == 0) continue;
            float cost = float(right_count[s]) * right_area[s] +
                         float(acc_count) * surface_area(acc, false);
            if (cost < best_cost) {
                best_cost = cost;
                best_axis = k;
                best_split = s;
            }
        }
    }

    uint32_t middle = 0;
    bool median = best_axis < 0;
    if (!median) {
        float node_area = std::max(surface_area(box, false), 1e-6f);
        if (count <= 12 && 1.0f + 1.5f * best_cost / node_area >= 1.5f * float(count))
            return make_leaf();
        uint32_t i = first, j = first + count;
        for (;;) {
            while (i < j && bin_of(order[i], best_axis) < best_split) ++i;
            while (i < j && bin_of(order[j - 1], best_axis) >= best_split) --j;
            if (i >= j) break;
            std::swap(order[i], order[j - 1]);
            ++i;
            --j;
        }
        middle = i;
        median = middle == first || middle == first + count;
    }
    if (median) {
        middle = first + count / 2;
        float ex = cbox.hi.x - cbox.lo.x, ey = cbox.hi.y - cbox.lo.y, ez = cbox.hi.z - cbox.lo.z;
        int k = (ex > ey && ex > ez) ? 0 : (ey > ez ? 1 : 2);
        std::nth_element(order.begin() + first, order.begin() + middle, order.begin() + first + count,
                         [&](uint32_t a, uint32_t b) { return axis(centroid[a], k) < axis(centroid[b], k); });
    }
    build_node(first, middle - first, depth + 1, box_min, box_max, centroid);
    uint32_t right = build_node(middle, first + count - middle, depth + 1, box_min, box_max, centroid);
    nodes[self].index = right;
    nodes[self].count = 0;
    return self;
}

// [SECTION] Traversal shared by every query -----------------------------------

namespace {

struct Ray {
    Vec3 origin;
    Vec3 inv;        // 1/d per axis, +inf where d is exactly 0
    Vec3 extension;  // the node boxes are widened by this on every side
};

Ray make_ray(Vec3 origin, Vec3 d, Vec3 extension) {
    auto inv = [](float v) { return v == 0.0f ? kInf : 1.0f / v; };
    return {origin, {inv(d.x), inv(d.y), inv(d.z)}, extension};
}

// Entry fraction of the widened node box, or false when the segment (cut at
// best + slack) misses it.
inline bool node_test(const CollisionTree::Node& n, const Ray& r, float best, float& entry) {
    float tmin = 0.0f, tmax = 0.0f;
    for (int k = 0; k < 3; ++k) {
        float o = axis(r.origin, k), inv = axis(r.inv, k), e = axis(r.extension, k);
        float t1 = (axis(n.box_min, k) - e - o) * inv;
        float t2 = (axis(n.box_max, k) + e - o) * inv;
        float near = t2 < t1 ? t2 : t1;
        float far = t2 < t1 ? t1 : t2;
        if (std::isnan(near)) near = -kBig;
        if (std::isnan(far)) far = kBig;
        if (k == 0) {
            tmin = near > 0.0f ? near : 0.0f;
            tmax = far < best + kSlack ? far : best + kSlack;
        } else {
            tmin = near > tmin ? near : tmin;
            tmax = far < tmax ? far : tmax;
        }
        if (tmin > tmax) return false;
    }
    entry = tmin;
    return true;
}

// Walks the tree nearest child first, calling leaf(triangle index, best) for
// every triangle of every leaf reached. The leaf may lower `best`; a negative
// best ends the walk at once, also inside the leaf being tested.
template <class Leaf>
inline void traverse(const CollisionTree& tree, const Ray& ray, float& best, Leaf&& leaf) {
    if (tree.nodes.empty()) return;
    struct Entry {
        uint32_t node;
        float entry;
    };
    Entry stack[kStackSize];
    int top = 0;
    float t0;
    if (!node_test(tree.nodes[0], ray, best, t0)) return;
    stack[top++] = {0, t0};
    const CollisionTree::Node* nodes = tree.nodes.data();
    const uint32_t* order = tree.order.data();
    while (top > 0 && best >= 0.0f) {
        Entry& e = stack[top - 1];
        if (e.entry > best + kSlack) {
            --top;
            continue;
        }
        const CollisionTree::Node& n = nodes[e.node];
        if (n.count > 0) {
            for (uint32_t i = n.index; i < n.index + n.count && best >= 0.0f; ++i)
                leaf(order[i], best);
            --top;
            continue;
        }
        uint32_t left = e.node + 1, right = n.index;
        float tl = 0.0f, tr = 0.0f;
        bool hit_left = node_test(nodes[left], ray, best, tl);
        bool hit_right = node_test(nodes[right], ray, best, tr);
        if (hit_left && hit_right) {
            Entry near = tl <= tr ? Entry{left, tl} : Entry{right, tr};
            Entry far = tl <= tr ? Entry{right, tr} : Entry{left, tl};
            e = far;
            stack[top++] = near;
        } else if (hit_left) {
            e = {left, tl};
        } else if (hit_right) {
            e = {right, tr};
        } else {
            --top;
        }
    }
}

// Strict box-triangle overlap by separating axes; touching is not overlap.
bool box_overlaps(const CollisionTree::Triangle& t, Vec3 c, Vec3 h) {
    Vec3 a = sub(t.corner_a, c), b = sub(t.corner_b, c), d = sub(t.corner_c, c);
    auto separates = [&](Vec3 ax) {
        float p0 = dot(a, ax), p1 = dot(b, ax), p2 = dot(d, ax);
        float lo = std::min(p0, std::min(p1, p2)), hi = std::max(p0, std::max(p1, p2));
        float r = std::fabs(ax.x) * h.x + std::fabs(ax.y) * h.y + std::fabs(ax.z) * h.z;
        return lo >= r || hi <= -r;
    };
    if (separates({1, 0, 0}) || separates({0, 1, 0}) || separates({0, 0, 1}) || separates(t.normal))
        return false;
    Vec3 axes[9];
    edge_axes(t, axes);
    for (const Vec3& ax : axes)
        if (dot(ax, ax) > 1e-10f && separates(ax)) return false;
    return true;
}

} // namespace

// [SECTION] Queries ------------------------------------------------------------

CollisionHit CollisionTree::ray_cast(Vec3 from, Vec3 to) const {
    CollisionHit hit;
    Vec3 d = sub(to, from);
    float best = 1.0f;
    Ray ray = make_ray(from, d, {0, 0, 0});
    traverse(*this, ray, best, [&](uint32_t index, float& b) {
        const Triangle& tri = triangles[index];
        Vec3 e1 = sub(tri.corner_b, tri.corner_a), e2 = sub(tri.corner_c, tri.corner_a);
        Vec3 p = cross(d, e2);
        float det = dot(e1, p);
        if (std::fabs(det) < 1e-10f) return;
        float inv_det = 1.0f / det;
        Vec3 s = sub(from, tri.corner_a);
        float u = dot(s, p) * inv_det;
        if (u < 0.0f || u > 1.0f) return;
        Vec3 q = cross(s, e1);
        float v = dot(d, q) * inv_det;
        if (v < 0.0f || u + v > 1.0f) return;
        float t = dot(e2, q) * inv_det;
        if (t < 0.0f || t > b) return;
        b = t;
        hit.fraction = t;
        hit.triangle = static_cast<int32_t>(index);
        hit.layer = tri.layer;
        hit.back_face = dot(tri.normal, d) > 0.0f;
        hit.normal = hit.back_face ? neg(tri.normal) : tri.normal;
    });
    hit.point = add(from, mul(d, hit.fraction));
    return hit;
}

CollisionHit CollisionTree::sweep(Vec3 from, Vec3 to, Vec3 h) const {
    CollisionHit hit;
    Vec3 d = sub(to, from);
    float best = 1.0f;
    Ray ray = make_ray(from, d, {h.x + 0.5f, h.y + 0.5f, h.z + 0.5f});
    traverse(*this, ray, best, [&](uint32_t index, float& b) {
        const Triangle& tri = triangles[index];
        Vec3 ca = sub(tri.corner_a, from), cb = sub(tri.corner_b, from), cc = sub(tri.corner_c, from);
        float t = -kInf, exit_min = kInf, pen_min = kInf;
        Vec3 entry_normal{0, 1, 0}, push_normal{0, 1, 0};
        // Returns false when this axis leaves the triangle out.
        auto test_axis = [&](Vec3 a) {
            float w = dot(a, d);
            float p0 = dot(ca, a), p1 = dot(cb, a), p2 = dot(cc, a);
            float lo = std::min(p0, std::min(p1, p2)), hi = std::max(p0, std::max(p1, p2));
            float r = std::fabs(a.x) * h.x + std::fabs(a.y) * h.y + std::fabs(a.z) * h.z + kSkin;
            float v = lo - r;   // gap on the positive side
            float u = -r - hi;  // gap on the negative side
            float entry, exit;
            if (w > 1e-7f) {
                if (u > -kTouch) return false;
                exit = (r + hi) / w;
                entry = (v > -kTouch ? std::max(v, 0.0f) : v) / w;
            } else if (w < -1e-7f) {
                if (v > -kTouch) return false;
                exit = v / w;
                entry = (u > -kTouch ? std::max(u, 0.0f) : u) / -w;
            } else {
                if (v > -kTouch || u > -kTouch) return false;
                exit = kInf;
                entry = -kInf;
            }
            float pen = -std::max(u, v);
            if (pen < pen_min) {
                pen_min = pen;
                push_normal = v > u ? neg(a) : a;
            }
            if (entry > t) {
                t = entry;
                entry_normal = w > 0.0f ? neg(a) : a;
            }
            exit_min = std::min(exit_min, exit);
            return !(exit_min < 0.0f || t > exit_min || t > 1.0f);
        };
        if (!test_axis({1, 0, 0}) || !test_axis({0, 1, 0}) || !test_axis({0, 0, 1}) ||
            !test_axis(tri.normal))
            return;
        Vec3 axes[9];
        edge_axes(tri, axes);
        for (const Vec3& ax : axes) {
            float len = length(ax);
            if (len > 1e-5f && !test_axis(mul(ax, 1.0f / len))) return;
        }
        if (t >= 0.0f) {
            if (t < b) {
                b = t;
                hit.fraction = t;
                hit.normal = entry_normal;
                hit.triangle = static_cast<int32_t>(index);
                hit.layer = tri.layer;
            }
            return;
        }
        // Overlapping at the start: ignored while moving away from it.
        if (dot(tri.normal, d) >= 0.0f && dot(push_normal, d) >= 0.0f) return;
        hit.fraction = 0.0f;
        hit.normal = push_normal;
        hit.triangle = static_cast<int32_t>(index);
        hit.layer = tri.layer;
        hit.started_inside = true;
        // Final: nothing later may replace it, so the walk can stop.
        b = -1.0f;
    });
    hit.point = add(from, mul(d, hit.fraction));
    return hit;
}

bool CollisionTree::overlap(Vec3 center, Vec3 half_extents) const {
    float best = 1.0f;
    bool found = false;
    Ray ray = make_ray(center, {0, 0, 0}, half_extents);
    traverse(*this, ray, best, [&](uint32_t index, float& b) {
        if (!box_overlaps(triangles[index], center, half_extents)) return;
        found = true;
        b = -1.0f;
    });
    return found;
}

bool CollisionTree::layer_wall_normal(Vec3 center, Vec3 half_extents, int layer,
                                      Vec3& out_normal) const {
    if (layer < 0 || layer > 31 || !(layer_mask & (1u << layer)) || nodes.empty()) return false;
    float best = 1.0f;
    int counted = 0;
    Vec3 sum{0, 0, 0};
    Ray ray = make_ray(center, {0, 0, 0}, half_extents);
    traverse(*this, ray, best, [&](uint32_t index, float&) {
        const Triangle& tri = triangles[index];
        if (tri.layer != layer || std::fabs(tri.normal.y) > 0.7f) return;
        if (!box_overlaps(tri, center, half_extents)) return;
        // Later walls are turned to agree with the first, so two faces of
        // one slab add up instead of cancelling.
        sum = (counted == 0 || dot(sum, tri.normal) >= 0.0f) ? add(sum, tri.normal)
                                                            : sub(sum, tri.normal);
        ++counted;
    });
    if (counted == 0) return false;
    float len = length(sum);
    if (len < 1e-4f) return false;
    out_normal = mul(sum, 1.0f / len);
    return true;
}

} // namespace eng
