// The tree's SIMD build and walk against a plain scalar build and walk
// written line by line from the rules (one node, one triangle, one axis at a
// time). Client and server agree only when every query gives the same bits,
// so the two must match exactly: the same node and order lists, and the same
// fraction, point, normal, flags, triangle and layer for every query,
// including ties, segments along box faces, zero and non-finite directions
// and coordinates large enough to overflow the triangle test. The queries
// run once on each lane width the processor has.
#include "eng/collision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using eng::CollisionHit;
using eng::CollisionTree;
using eng::Vec3;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// [SECTION] The scalar reference

namespace scalar {

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 mul(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 neg(Vec3 a) { return {-a.x, -a.y, -a.z}; }
// Adds x, y and z strictly from left to right. Float addition is not associative, so grouping the
// terms another way can change the last bit, and these results are compared bit for bit.
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }
float axis(Vec3 v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }
// std::min and std::max return their first argument when the two compare equal or when either is
// not a number. So with a = 0.0f and b = -0.0f the result keeps a's zero, and swapping the
// arguments changes the bits.
Vec3 vmin(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 vmax(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Starts inside out, so the first grow replaces both corners with the grown-in values. Growing by
// a box that is still empty changes nothing, because infinity loses every min and minus infinity
// every max.
struct Box {
    Vec3 lo{kInf, kInf, kInf};
    Vec3 hi{-kInf, -kInf, -kInf};
    void grow(Vec3 a, Vec3 b) { lo = vmin(lo, a); hi = vmax(hi, b); }
    void grow(const Box& b) { grow(b.lo, b.hi); }
};

// The caller says whether the box is empty, since an empty box has extents of minus infinity whose
// products would come out as plus infinity instead of no area.
float area(const Box& b, bool empty) {
    if (empty) return 0.0f;
    float dx = b.hi.x - b.lo.x, dy = b.hi.y - b.lo.y, dz = b.hi.z - b.lo.z;
    return 2.0f * (dz * dx + dy * dz + dx * dy);
}

// box_min, box_max and centroid run parallel to triangles and never move. Only order is rearranged
// by the build, and each leaf names a run of positions in order, not of triangle numbers.
struct Tree {
    std::vector<CollisionTree::Triangle> triangles;
    std::vector<uint32_t> order;
    std::vector<CollisionTree::Node> nodes;
    std::vector<Vec3> box_min, box_max, centroid;

    // Builds the subtree for order[first, first + count) and returns its node number. Nodes are
    // laid out parent first, then the whole left subtree, then the right. The left child is
    // therefore at self + 1 and only the right child's number has to be stored.
    uint32_t node(uint32_t first, uint32_t count, int depth) {
        // Keeps a number and not a reference, because the push_back calls in the recursion can
        // move the node list.
        uint32_t self = uint32_t(nodes.size());
        nodes.push_back({});
        Box box, cbox;
        for (uint32_t i = first; i < first + count; ++i) {
            box.grow(box_min[order[i]], box_max[order[i]]);
            cbox.grow(centroid[order[i]], centroid[order[i]]);
        }
        nodes[self].box_min = box.lo;
        nodes[self].box_max = box.hi;
        // A leaf is marked by a count above zero, with index as its first position in order. An
        // inner node has count 0, and index is then its right child.
        auto leaf = [&] {
            nodes[self].index = first;
            nodes[self].count = count;
            return self;
        };
        // The depth limit also bounds the walk's stack. Nodes at depth 61 are leaves whatever
        // their count, and a walk adds at most one entry per level, so it needs no more than 62 of
        // its 128 places.
        if (count < 5 || depth > 60) return leaf();
        float lo[3], scale[3];
        for (int k = 0; k < 3; ++k) {
            lo[k] = axis(cbox.lo, k);
            float extent = axis(cbox.hi, k) - lo[k];
            // An axis on which the centroids spread 1e-4 or less gets scale 0, which takes it out
            // of the split search and avoids dividing by nothing.
            scale[k] = extent > 1e-4f ? 16 / extent : 0.0f;
        }
        // Maps a centroid to one of 16 bins. With lo 0 and extent 8 the scale is 2, so a centroid
        // at 3 falls in bin 6. One at 8 gives 16, and the min brings it back to bin 15.
        auto bin_of = [&](uint32_t t, int k) {
            return std::min(15, static_cast<int>((axis(centroid[t], k) - lo[k]) * scale[k]));
        };
        float best_cost = kInf;
        int best_axis = -1, best_split = 0;
        for (int k = 0; k < 3; ++k) {
            if (scale[k] == 0.0f) continue;
            Box bins[16];
            uint32_t counts[16] = {};
            for (uint32_t i = first; i < first + count; ++i) {
                int b = bin_of(order[i], k);
                bins[b].grow(box_min[order[i]], box_max[order[i]]);
                ++counts[b];
            }
            // right_area[s] and right_count[s] describe bins s to 15 together. Filling them from
            // the right first lets the second pass, which grows the left side, price each of the
            // 15 splits without going over the bins again.
            float right_area[16] = {};
            uint32_t right_count[16] = {};
            Box acc;
            uint32_t n = 0;
            for (int s = 15; s >= 1; --s) {
                acc.grow(bins[s]);
                n += counts[s];
                right_count[s] = n;
                right_area[s] = area(acc, n == 0);
            }
            acc = Box{};
            n = 0;
            for (int s = 1; s < 16; ++s) {
                acc.grow(bins[s - 1]);
                n += counts[s - 1];
                // A split with nothing on one side separates no triangles, so it is not a
                // candidate.
                if (n == 0 || right_count[s] == 0) continue;
                float cost = float(right_count[s]) * right_area[s] + float(n) * area(acc, false);
                // The strict comparison keeps the first of equal costs: the lower axis, then the
                // lower split. Accepting equal costs would pick another split and give different
                // lists.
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
            // The floor keeps the division below from blowing up on a node box with almost no
            // surface.
            float node_area = std::max(area(box, false), 1e-6f);
            // Weighs a split against staying a leaf, for up to 12 triangles. Twelve cost 18 as a
            // leaf. If both halves of six have boxes as large as the node's, best_cost / node_area
            // is 12 and the split costs 1 + 18 = 19, so it stays a leaf. With boxes half that size
            // it costs 10 and is split.
            if (count <= 12 && 1.0f + 1.5f * best_cost / node_area >= 1.5f * float(count)) return leaf();
            // Partitions in place with two cursors: i stops at a triangle that belongs right, j at
            // one that belongs left, and the two are swapped. The order within each side is not
            // preserved, and since the order lists are compared, the exact sequence of swaps is
            // part of the result.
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
            // A split that leaves one side empty would hand the whole range to one child, so it
            // falls back to the median.
            median = middle == first || middle == first + count;
        }
        if (median) {
            // Reached with at least five triangles, so both halves have some: five split into two
            // and three.
            middle = first + count / 2;
            float ex = cbox.hi.x - cbox.lo.x, ey = cbox.hi.y - cbox.lo.y, ez = cbox.hi.z - cbox.lo.z;
            // Picks the widest axis, with ties going to the later one: extents 5, 5, 1 pick y, and
            // three equal extents, as when all centroids coincide, pick z.
            int k = (ex > ey && ex > ez) ? 0 : (ey > ez ? 1 : 2);
            // nth_element only promises which elements end up on which side of middle. The order
            // inside each side, and where equal centroids go, follow from the library's algorithm
            // and the incoming order, so both matter to the compared lists.
            std::nth_element(order.begin() + first, order.begin() + middle, order.begin() + first + count,
                             [&](uint32_t a, uint32_t b) { return axis(centroid[a], k) < axis(centroid[b], k); });
        }
        // The left side has to be built first, since the walk finds it at self + 1.
        node(first, middle - first, depth + 1);
        uint32_t right = node(middle, first + count - middle, depth + 1);
        // Written only after both children exist: the right child's number depends on how many
        // nodes the left subtree took.
        nodes[self].index = right;
        nodes[self].count = 0;
        return self;
    }

    // Collects the usable triangles, then builds from the root. Skipped input leaves no gap, so
    // triangle numbers count the kept triangles and can be lower than the input's. One or two
    // indices left over at the end are ignored.
    void build(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices,
               const std::vector<uint8_t>& layers) {
        for (size_t i = 0; i < indices.size() / 3; ++i) {
            uint32_t i0 = indices[i * 3], i1 = indices[i * 3 + 1], i2 = indices[i * 3 + 2];
            if (i0 >= vertices.size() || i1 >= vertices.size() || i2 >= vertices.size()) continue;
            Vec3 a = vertices[i0], b = vertices[i1], c = vertices[i2];
            if (!finite(a) || !finite(b) || !finite(c)) continue;
            Vec3 n = cross(sub(b, a), sub(c, a));
            float len = length(n);
            // Drops triangles with almost no area. Written as a negated comparison, it also drops
            // a length that is not a number, and the second test drops one that overflowed to
            // infinity.
            if (!(len >= 1e-6f) || !std::isfinite(len)) continue;
            // The layer is looked up by input position i, not by the kept triangle's number, so
            // skipped triangles don't shift the layers of later ones. A triangle beyond the end of
            // layers gets layer 0.
            CollisionTree::Triangle t{a, b, c, mul(n, 1.0f / len), i < layers.size() ? layers[i] : uint8_t(0)};
            triangles.push_back(t);
            box_min.push_back(vmin(vmin(a, b), c));
            box_max.push_back(vmax(vmax(a, b), c));
            Vec3 sum = add(add(a, b), c);
            centroid.push_back({sum.x / 3.0f, sum.y / 3.0f, sum.z / 3.0f});
        }
        for (uint32_t i = 0; i < triangles.size(); ++i) order.push_back(i);
        // With no usable triangle the node list stays empty, without even a root, which is why
        // traverse tests for that first.
        if (!triangles.empty()) node(0, uint32_t(triangles.size()), 0);
    }
};

// The walk over the tree's own lists, one node at a time.
struct Ray {
    // inv holds one over the direction, so entry and exit come out as fractions of the segment, 0
    // at its start and 1 at its end. extension widens each node box, which turns a moving box into
    // a moving point.
    Vec3 origin, inv, extension;
};

Ray make_ray(Vec3 o, Vec3 d, Vec3 e) {
    // Both zeros compare equal to 0.0f, so -0.0f also gives plus infinity, where plain division
    // would give minus infinity.
    auto inv = [](float v) { return v == 0.0f ? kInf : 1.0f / v; };
    return {o, {inv(d.x), inv(d.y), inv(d.z)}, e};
}

// Slab test: clips the segment against the widened box one axis at a time. A box from 10 to 20 on
// an axis along which the segment moves 40 from 0 is entered at 0.25 and left at 0.5. entry is
// written only when the node is hit.
bool node_test(const CollisionTree::Node& n, const Ray& r, float best, float& entry) {
    float tmin = 0, tmax = 0;
    for (int k = 0; k < 3; ++k) {
        float o = axis(r.origin, k), inv = axis(r.inv, k), e = axis(r.extension, k);
        float t1 = (axis(n.box_min, k) - e - o) * inv;
        float t2 = (axis(n.box_max, k) + e - o) * inv;
        // A comparison with a value that is not a number is false, so near stays t1 and far stays
        // t2. The order of the operands thus decides which bound becomes open below.
        float near = t2 < t1 ? t2 : t1;
        float far = t2 < t1 ? t1 : t2;
        // Zero times infinity arises when the segment doesn't move on this axis and starts exactly
        // on a box plane. The open bound lets that axis pass, so a segment lying in a face still
        // reaches the node.
        if (std::isnan(near)) near = -1e30f;
        if (std::isnan(far)) far = 1e30f;
        if (k == 0) {
            tmin = near > 0.0f ? near : 0.0f;
            // The slack keeps a box that starts right at the best fraction, where another triangle
            // may tie with the hit found so far.
            tmax = far < best + 1e-5f ? far : best + 1e-5f;
        } else {
            tmin = near > tmin ? near : tmin;
            tmax = far < tmax ? far : tmax;
        }
        if (tmin > tmax) return false;
    }
    entry = tmin;
    return true;
}

template <class Leaf>
void traverse(const CollisionTree& tree, const Ray& ray, float& best, Leaf&& leaf) {
    // Walks depth first, nearer child first, and hands each triangle reached to leaf together with
    // best. The callback may lower best to prune what lies farther off, or set it below zero to
    // end the walk at once.
    if (tree.nodes.empty()) return;
    struct Entry {
        uint32_t node;
        float entry;
    };
    Entry stack[128];
    int top = 0;
    float t0;
    if (!node_test(tree.nodes[0], ray, best, t0)) return;
    stack[top++] = {0, t0};
    while (top > 0 && best >= 0.0f) {
        Entry& e = stack[top - 1];
        // best may have dropped since this entry was pushed, so its stored entry fraction is
        // checked again before the node is opened.
        if (e.entry > best + 1e-5f) {
            --top;
            continue;
        }
        const auto& n = tree.nodes[e.node];
        if (n.count > 0) {
            // The order of the list decides which of several tied triangles is met first, and the
            // callbacks below resolve ties by it. The loop ends inside the leaf as soon as a
            // callback makes best negative.
            for (uint32_t i = n.index; i < n.index + n.count && best >= 0.0f; ++i) leaf(tree.order[i], best);
            --top;
            continue;
        }
        uint32_t left = e.node + 1, right = n.index;
        float tl = 0, tr = 0;
        bool hl = node_test(tree.nodes[left], ray, best, tl);
        bool hr = node_test(tree.nodes[right], ray, best, tr);
        if (hl && hr) {
            // Equal entries go left first. near and far are copies, so overwriting e, which refers
            // to the top of the stack, can't disturb them.
            Entry near = tl <= tr ? Entry{left, tl} : Entry{right, tr};
            Entry far = tl <= tr ? Entry{right, tr} : Entry{left, tl};
            // The far child takes the parent's place and the near one goes on top, so a level adds
            // one entry, not two, and near is opened next.
            e = far;
            stack[top++] = near;
        } else if (hl) {
            e = {left, tl};
        } else if (hr) {
            e = {right, tr};
        } else {
            --top;
        }
    }
}

// The nine cross products of the x, y and z axes with the three edges, grouped by edge. They are
// not unit length: overlap compares them unscaled, while sweep normalizes them first.
void edge_axes(const CollisionTree::Triangle& t, Vec3 out[9]) {
    Vec3 edges[3] = {sub(t.corner_b, t.corner_a), sub(t.corner_c, t.corner_b), sub(t.corner_a, t.corner_c)};
    for (int i = 0; i < 3; ++i) {
        Vec3 e = edges[i];
        out[i * 3 + 0] = {0.0f, -e.z, e.y};
        out[i * 3 + 1] = {e.z, 0.0f, -e.x};
        out[i * 3 + 2] = {-e.y, e.x, 0.0f};
    }
}

// Separating axis test between a triangle and the box with center c and half sizes h. Up to 13
// axes are tried, and one that separates settles it.
bool box_overlaps(const CollisionTree::Triangle& t, Vec3 c, Vec3 h) {
    Vec3 a = sub(t.corner_a, c), b = sub(t.corner_b, c), d = sub(t.corner_c, c);
    auto separates = [&](Vec3 ax) {
        float p0 = dot(a, ax), p1 = dot(b, ax), p2 = dot(d, ax);
        float lo = std::min(p0, std::min(p1, p2)), hi = std::max(p0, std::max(p1, p2));
        float r = std::fabs(ax.x) * h.x + std::fabs(ax.y) * h.y + std::fabs(ax.z) * h.z;
        // Touching counts as apart. A flat triangle 2 above the center of a box with half height 2
        // projects to 2 against a radius of 2, and 2 >= 2 separates them.
        return lo >= r || hi <= -r;
    };
    if (separates({1, 0, 0}) || separates({0, 1, 0}) || separates({0, 0, 1}) || separates(t.normal)) return false;
    Vec3 axes[9];
    edge_axes(t, axes);
    // An edge parallel to a box axis gives a zero cross product. Everything would project to 0 on
    // it, and 0 >= 0 would read as separated, so such axes are left out.
    for (const Vec3& ax : axes)
        if (dot(ax, ax) > 1e-10f && separates(ax)) return false;
    return true;
}

// Solves for the triangle's two edge weights u and v and the fraction t along the segment,
// rejecting as soon as one is out of range. Both faces can be hit, since the determinant is tested
// by size and not by sign.
CollisionHit ray_cast(const CollisionTree& tree, Vec3 from, Vec3 to) {
    CollisionHit hit;
    Vec3 d = sub(to, from);
    float best = 1.0f;
    traverse(tree, make_ray(from, d, {0, 0, 0}), best, [&](uint32_t index, float& b) {
        const auto& tri = tree.triangles[index];
        Vec3 e1 = sub(tri.corner_b, tri.corner_a), e2 = sub(tri.corner_c, tri.corner_a);
        Vec3 p = cross(d, e2);
        float det = dot(e1, p);
        // Every bound fails for a value that is not a number.
        if (!(std::fabs(det) >= 1e-10f)) return;
        float inv_det = 1.0f / det;
        Vec3 s = sub(from, tri.corner_a);
        float u = dot(s, p) * inv_det;
        if (!(u >= 0.0f && u <= 1.0f)) return;
        Vec3 q = cross(s, e1);
        float v = dot(d, q) * inv_det;
        if (!(v >= 0.0f && u + v <= 1.0f)) return;
        float t = dot(e2, q) * inv_det;
        // An equal t is accepted, so among tied triangles the last one visited wins, and a hit
        // exactly at the segment's end, t = 1, counts. The sweep does the opposite in both cases.
        if (!(t >= 0.0f) || t > b) return;
        b = t;
        hit.fraction = t;
        hit.triangle = int32_t(index);
        hit.layer = tri.layer;
        hit.back_face = dot(tri.normal, d) > 0.0f;
        // The reported normal is turned against the segment's direction, and back_face keeps the
        // fact that it was flipped.
        hit.normal = hit.back_face ? neg(tri.normal) : tri.normal;
    });
    hit.point = add(from, mul(d, hit.fraction));
    return hit;
}

// Moves the box along the segment and, for each triangle, intersects the time spans during which
// the two overlap on each axis. The latest entry is the hit fraction and its axis gives the
// normal.
CollisionHit sweep(const CollisionTree& tree, Vec3 from, Vec3 to, Vec3 h) {
    CollisionHit hit;
    Vec3 d = sub(to, from);
    float best = 1.0f;
    // The node boxes are widened by 0.5, more than the 0.25 margin the triangle test adds, so a
    // node is not culled while a triangle in it could still be hit.
    traverse(tree, make_ray(from, d, {h.x + 0.5f, h.y + 0.5f, h.z + 0.5f}), best, [&](uint32_t index, float& b) {
        const auto& tri = tree.triangles[index];
        Vec3 ca = sub(tri.corner_a, from), cb = sub(tri.corner_b, from), cc = sub(tri.corner_c, from);
        // t is the latest entry and exit_min the earliest exit over the axes so far. pen_min is
        // the shallowest overlap at the start, used only when the box begins inside.
        float t = -kInf, exit_min = kInf, pen_min = kInf;
        Vec3 entry_normal{0, 1, 0}, push_normal{0, 1, 0};
        // Returns false when this axis rules out a hit. For a box with half height 2 starting 10
        // above a flat floor and moving 16 down, r is 2.25 and u is 7.75, so it enters at 7.75 /
        // 16, about 0.48, and stops 0.25 clear of touching.
        auto test_axis = [&](Vec3 a) {
            float w = dot(a, d);
            float p0 = dot(ca, a), p1 = dot(cb, a), p2 = dot(cc, a);
            float lo = std::min(p0, std::min(p1, p2)), hi = std::max(p0, std::max(p1, p2));
            float r = std::fabs(a.x) * h.x + std::fabs(a.y) * h.y + std::fabs(a.z) * h.z + 0.25f;
            // v is the gap when the triangle lies on the positive side of the box, u the gap when
            // it lies on the negative side. Both below zero means the two overlap at the start.
            float v = lo - r, u = -r - hi, entry, exit;
            if (w > 1e-7f) {
                // The triangle is already behind the motion, or overlaps it by less than 0.01, so
                // the box is moving away and can slide off a surface it rests on.
                if (u > -0.01f) return false;
                exit = (r + hi) / w;
                // An overlap of less than 0.01 on the approaching side counts as contact at
                // fraction 0, not as a start inside.
                entry = (v > -0.01f ? std::max(v, 0.0f) : v) / w;
            } else if (w < -1e-7f) {
                if (v > -0.01f) return false;
                exit = v / w;
                entry = (u > -0.01f ? std::max(u, 0.0f) : u) / -w;
            } else {
                // Without movement along the axis the gap can't change: it either rules out a hit
                // for the whole segment or sets no limit on the times.
                if (v > -0.01f || u > -0.01f) return false;
                exit = kInf;
                entry = -kInf;
            }
            // The larger of the two negative gaps is the shorter way out. With v = -1 and u = -3
            // the depth is 1, and the push goes along -a, away from the triangle.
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
            // Gives up when the overlap ended before the start, when one axis is left before
            // another is entered, or when the entry lies beyond the segment's end.
            return !(exit_min < 0.0f || t > exit_min || t > 1.0f);
        };
        if (!test_axis({1, 0, 0}) || !test_axis({0, 1, 0}) || !test_axis({0, 0, 1}) || !test_axis(tri.normal))
            return;
        Vec3 axes[9];
        edge_axes(tri, axes);
        for (const Vec3& ax : axes) {
            // Unit length makes the 0.25 margin and the depths real distances, so depths from
            // different axes can be compared. Near-zero axes come from edges parallel to a box
            // axis and have no direction.
            float len = length(ax);
            if (len > 1e-5f && !test_axis(mul(ax, 1.0f / len))) return;
        }
        if (t >= 0.0f) {
            // The strict comparison keeps the first of tied triangles, and as best starts at 1,
            // contact exactly at the end is not reported.
            if (t < b) {
                b = t;
                hit.fraction = t;
                hit.normal = entry_normal;
                hit.triangle = int32_t(index);
                hit.layer = tri.layer;
            }
            return;
        }
        // The box starts inside. If it moves neither into the face nor against the push direction
        // it may leave, so the triangle is ignored. A zero movement passes both tests too, so a
        // sweep that stands still reports no start inside.
        if (dot(tri.normal, d) >= 0.0f && dot(push_normal, d) >= 0.0f) return;
        hit.fraction = 0.0f;
        hit.normal = push_normal;
        hit.triangle = int32_t(index);
        hit.layer = tri.layer;
        hit.started_inside = true;
        // Replaces even a hit found earlier in the walk and ends it, so the first blocking overlap
        // met is the one reported.
        b = -1.0f;
    });
    hit.point = add(from, mul(d, hit.fraction));
    return hit;
}

bool overlap(const CollisionTree& tree, Vec3 c, Vec3 h) {
    float best = 1.0f;
    bool found = false;
    // A zero direction makes each inverse infinite, so the slab test only asks whether c lies
    // within the node box widened by h. One overlapping triangle is enough, and the negative best
    // stops the walk there.
    traverse(tree, make_ray(c, {0, 0, 0}, h), best, [&](uint32_t index, float& b) {
        if (!box_overlaps(tree.triangles[index], c, h)) return;
        found = true;
        b = -1.0f;
    });
    return found;
}

bool layer_wall_normal(const CollisionTree& tree, Vec3 c, Vec3 h, int layer, Vec3& out) {
    // The range test comes before the shift, which is undefined for 32 or more. The mask then
    // answers for layers the tree doesn't hold. out is left untouched on every false return.
    if (layer < 0 || layer > 31 || !(tree.layer_mask & (1u << layer)) || tree.nodes.empty()) return false;
    float best = 1.0f;
    int counted = 0;
    Vec3 sum{0, 0, 0};
    // The callback leaves best alone, so the walk goes on through every node the box reaches and
    // the sum covers all matching walls.
    traverse(tree, make_ray(c, {0, 0, 0}, h), best, [&](uint32_t index, float&) {
        const auto& tri = tree.triangles[index];
        if (tri.layer != layer || std::fabs(tri.normal.y) > 0.7f || !box_overlaps(tri, c, h)) return;
        // Turns a normal that opposes the running sum before adding it, so the two sides of a thin
        // wall don't cancel: (1, 0, 0) then (-1, 0, 0) gives (2, 0, 0). The first normal counted
        // sets the side, so the result depends on the visiting order.
        sum = (counted == 0 || dot(sum, tri.normal) >= 0.0f) ? add(sum, tri.normal) : sub(sum, tri.normal);
        ++counted;
    });
    if (counted == 0) return false;
    float len = length(sum);
    if (len < 1e-4f) return false;
    out = mul(sum, 1.0f / len);
    return true;
}

} // namespace scalar

// [SECTION] Comparing bits

bool same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
// Compares bits and not values: 0.0f and -0.0f differ here although they compare equal, and two
// values that are not numbers match when their bits do.
bool same(Vec3 a, Vec3 b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }

::testing::AssertionResult same_hit(const CollisionHit& got, const CollisionHit& want) {
    if (same(got.fraction, want.fraction) && same(got.point, want.point) && same(got.normal, want.normal) &&
        got.started_inside == want.started_inside && got.back_face == want.back_face &&
        got.triangle == want.triangle && got.layer == want.layer)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got triangle " << got.triangle << " at " << got.fraction << " (normal " << got.normal.x << " "
           << got.normal.y << " " << got.normal.z << "), want " << want.triangle << " at " << want.fraction
           << " (normal " << want.normal.x << " " << want.normal.y << " " << want.normal.z << ")";
}

// [SECTION] Scenes

struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
    std::vector<uint8_t> layers;
    // Each triangle brings its own three vertices, even where corners coincide, so layers stays
    // one entry per triangle.
    void tri(Vec3 a, Vec3 b, Vec3 c, uint8_t layer) {
        uint32_t base = uint32_t(vertices.size());
        vertices.insert(vertices.end(), {a, b, c});
        indices.insert(indices.end(), {base, base + 1, base + 2});
        layers.push_back(layer);
    }
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, uint8_t layer) {
        tri(a, b, c, layer);
        tri(a, c, d, layer);
    }
    void box(Vec3 lo, Vec3 hi, uint8_t layer) {
        Vec3 p[8];
        // Bits 0, 1 and 2 of i choose the high side in x, y and z, so p[5] is (hi.x, lo.y, hi.z).
        // The six quads below are wound so that their normals point out of the box.
        for (int i = 0; i < 8; ++i) p[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        quad(p[0], p[4], p[6], p[2], layer);
        quad(p[1], p[3], p[7], p[5], layer);
        quad(p[0], p[1], p[5], p[4], layer);
        quad(p[2], p[6], p[7], p[3], layer);
        quad(p[0], p[2], p[3], p[1], layer);
        quad(p[4], p[5], p[7], p[6], layer);
    }
};

Mesh soup(uint32_t seed, int count, float world, float size) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-world, world), off(-size, size);
    Mesh m;
    for (int i = 0; i < count; ++i) {
        Vec3 c{pos(rng), pos(rng), pos(rng)};
        // Layers run from 0 to 12, which covers the layers 1, 2 and 10 that the box test asks for.
        m.tri({c.x + off(rng), c.y + off(rng), c.z + off(rng)}, {c.x + off(rng), c.y + off(rng), c.z + off(rng)},
              {c.x + off(rng), c.y + off(rng), c.z + off(rng)}, uint8_t(i % 13));
    }
    return m;
}

// A whole-number grid floor (shared edges and equal fractions everywhere),
// walls of layer 10, crates, stairs and a duplicated slab.
Mesh level(uint32_t seed) {
    Mesh m;
    // Some floor corners are -0: which zero a box bound keeps depends on
    // the order the boxes are merged in.
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            float x0 = -1000 + 100.0f * i, z0 = -1000 + 100.0f * j;
            float y0 = (i + j) % 3 == 0 ? -0.0f : 0.0f, y1 = (i * j) % 4 == 1 ? -0.0f : 0.0f;
            m.quad({x0, y0, z0}, {x0, y1, z0 + 100}, {x0 + 100, 0, z0 + 100}, {x0 + 100, y1, z0}, 1);
        }
    m.quad({-1000, 0, -1000}, {1000, 0, -1000}, {1000, 400, -1000}, {-1000, 400, -1000}, 10);
    m.quad({1000, 0, 1000}, {-1000, 0, 1000}, {-1000, 400, 1000}, {1000, 400, 1000}, 10);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> cell(-9, 8), size(1, 3);
    for (int i = 0; i < 60; ++i) {
        float x = 100.0f * cell(rng), z = 100.0f * cell(rng);
        m.box({x, 0, z}, {x + 50.0f * size(rng), 50.0f * size(rng), z + 50.0f * size(rng)}, uint8_t(i % 2 ? 10 : 2));
    }
    // Twelve steps, each 25 wide and 20 higher than the last. Neighbours share the plane between
    // them.
    for (int s = 0; s < 12; ++s) m.box({200.0f + 25 * s, 0, -300}, {225.0f + 25 * s, 20.0f * (s + 1), -100}, 2);
    // The three slabs coincide exactly and differ only in triangle number and layer, so a tie
    // resolved differently shows up in the compared hit.
    for (int copy = 0; copy < 3; ++copy) m.box({-600, 150, -200}, {-200, 160, 200}, uint8_t(3 + copy));
    return m;
}

// Triangles whose centroids all coincide: no axis takes part, so every
// split is a median split.
Mesh pile() {
    Mesh m;
    for (int i = 0; i < 40; ++i) {
        float r = 10.0f + float(i);
        float a = 0.3f * float(i);
        Vec3 u{r * std::cos(a), 0, r * std::sin(a)};
        // In each coordinate the three corners add up to zero apart from rounding, which puts
        // every centroid at the origin.
        m.tri(u, {-u.x / 2 + u.z, 5.0f * float(i % 3), -u.z / 2 - u.x}, {-u.x / 2 - u.z, -5.0f * float(i % 3), -u.z / 2 + u.x},
              uint8_t(i % 4));
    }
    return m;
}

// Stacks of twelve nearly coincident large triangles: splitting them never
// pays, so each stack stays one leaf longer than one block of four.
Mesh stacks() {
    Mesh m;
    for (int k = 0; k < 6; ++k) {
        float x = 300.0f * float(k);
        for (int i = 0; i < 12; ++i) {
            float s = 0.01f * float(i);
            m.tri({x - 100 + s, s, -100}, {x + 100, s, -100 + s}, {x, 2 * s, 100}, uint8_t(i));
        }
    }
    return m;
}

// Far-out coordinates: with the long segments below, the triangle test's
// products overflow.
Mesh huge() { return soup(3, 2000, 1e12f, 1e9f); }

// Ties everywhere, at random: whole-number floor cells of which some are
// laid up to six times over (so the copies spread over several leaves),
// crates on a 10-unit lattice, some of them doubled, and walls sharing
// their edges with the floor. Segments from the scene's own corners then run
// along faces and edges and meet several triangles at one fraction.
Mesh ties(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> copies(0, 5), lattice(-40, 39), size(1, 6);
    Mesh m;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            float x0 = -400 + 50.0f * i, z0 = -400 + 50.0f * j;
            // One cell in six draws again and gets one to six copies, the others get one. The
            // copies differ only in their layer.
            int n = copies(rng) == 0 ? 1 + copies(rng) : 1;
            for (int c = 0; c < n; ++c)
                m.quad({x0, 0, z0}, {x0, 0, z0 + 50}, {x0 + 50, 0, z0 + 50}, {x0 + 50, 0, z0}, uint8_t(c));
        }
    m.quad({-400, 0, -400}, {400, 0, -400}, {400, 200, -400}, {-400, 200, -400}, 10);
    m.quad({400, 0, 400}, {-400, 0, 400}, {-400, 200, 400}, {400, 200, 400}, 10);
    for (int i = 0; i < 120; ++i) {
        float x = 10.0f * lattice(rng), z = 10.0f * lattice(rng);
        Vec3 lo{x, 0, z}, hi{x + 10.0f * size(rng), 10.0f * size(rng), z + 10.0f * size(rng)};
        int n = i % 4 == 0 ? 2 : 1;
        for (int c = 0; c < n; ++c) m.box(lo, hi, uint8_t(i % 2 ? 10 : 2));
    }
    return m;
}

// lo and hi bound the random segment ends. They reach past the mesh, so some segments start or end
// outside it.
struct Scene {
    const char* name;
    Mesh mesh;
    Vec3 lo, hi;
};

std::vector<Scene> scenes() {
    std::vector<Scene> s;
    s.push_back({"soup", soup(1, 3000, 1000, 40), {-1100, -1100, -1100}, {1100, 1100, 1100}});
    s.push_back({"dense soup", soup(2, 800, 200, 150), {-300, -300, -300}, {300, 300, 300}});
    s.push_back({"level", level(4), {-1100, -20, -1100}, {1100, 420, 1100}});
    s.push_back({"pile", pile(), {-60, -20, -60}, {60, 20, 60}});
    s.push_back({"stacks", stacks(), {-150, -20, -150}, {1700, 20, 150}});
    s.push_back({"huge", huge(), {-1.1e12f, -1.1e12f, -1.1e12f}, {1.1e12f, 1.1e12f, 1.1e12f}});
    // At most three triangles, below the five needed to split, so the root itself is a leaf.
    s.push_back({"few", soup(5, 3, 50, 40), {-100, -100, -100}, {100, 100, 100}});
    for (uint32_t seed : {21u, 22u, 23u})
        s.push_back({"ties", ties(seed), {-450, -20, -450}, {450, 220, 450}});
    return s;
}

// [SECTION] Tests

TEST(CollisionWalk, BuildMakesTheSameListsAsTheScalarBuild) {
    for (const Scene& s : scenes()) {
        CollisionTree tree;
        tree.build(s.mesh.vertices, s.mesh.indices, s.mesh.layers);
        scalar::Tree ref;
        ref.build(s.mesh.vertices, s.mesh.indices, s.mesh.layers);
        // The sizes are asserted before the elements, because the loop below indexes both node
        // lists by the reference's length.
        ASSERT_EQ(tree.triangles.size(), ref.triangles.size()) << s.name;
        ASSERT_EQ(tree.order, ref.order) << s.name;
        ASSERT_EQ(tree.nodes.size(), ref.nodes.size()) << s.name;
        for (size_t i = 0; i < ref.nodes.size(); ++i) {
            const auto &a = tree.nodes[i], &b = ref.nodes[i];
            ASSERT_TRUE(same(a.box_min, b.box_min) && same(a.box_max, b.box_max) && a.index == b.index &&
                        a.count == b.count)
                << s.name << " node " << i;
        }
    }
}

TEST(CollisionWalk, StacksMakeLongLeavesAndPileSplitsAtMedians) {
    // Guards the scenes themselves: the long leaves and median splits are
    // what the other tests here rely on to cover those paths.
    CollisionTree stack_tree, pile_tree;
    Mesh l = stacks(), p = pile();
    stack_tree.build(l.vertices, l.indices, l.layers);
    pile_tree.build(p.vertices, p.indices, p.layers);
    uint32_t longest = 0;
    for (const auto& n : stack_tree.nodes) longest = std::max(longest, n.count);
    EXPECT_GT(longest, 8u);
    EXPECT_GT(pile_tree.nodes.size(), 1u);
}

// Segments of every kind the walk treats apart.
std::vector<std::pair<Vec3, Vec3>> segments(const Scene& s, uint32_t seed, int count) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> px(s.lo.x, s.hi.x), py(s.lo.y, s.hi.y), pz(s.lo.z, s.hi.z);
    // Values 8 to 10 have no case of their own and keep the two random points as they are.
    std::uniform_int_distribution<int> pick(0, 10);
    auto point = [&] { return Vec3{px(rng), py(rng), pz(rng)}; };
    // Points on the mesh's own coordinates, so segments run along faces,
    // edges and node box planes (0 times infinity in the slab test).
    auto vertex = [&] {
        std::uniform_int_distribution<size_t> v(0, s.mesh.vertices.size() - 1);
        return s.mesh.vertices[v(rng)];
    };
    std::vector<std::pair<Vec3, Vec3>> out;
    for (int i = 0; i < count; ++i) {
        Vec3 from = point(), to = point();
        switch (pick(rng)) {
        case 0: to = {from.x, to.y, from.z}; break;  // straight up or down
        case 1: to = {to.x, from.y, from.z}; break;  // along x only
        // Both ends share z = v.z, so the segment stays in a plane through a mesh vertex and its z
        // direction is exactly zero.
        case 2: {
            Vec3 v = vertex(), w = vertex();
            from = {v.x, from.y, v.z};
            to = {w.x, to.y, v.z};
            break;
        }
        case 3: from = vertex(), to = vertex(); break;
        case 4: {
            Vec3 v = vertex();
            from = {v.x, v.y + 10, v.z};
            to = {v.x, v.y - 10, v.z};  // down onto a corner
            break;
        }
        case 5: to = from; break;  // zero length
        case 6: to = {from.x + 1e-3f * (to.x - from.x), from.y, from.z}; break;  // short
        case 7: {
            // A negative direction too small to invert (its inverse is
            // -infinity), from an origin on the scene's own planes.
            Vec3 v = vertex();
            from = {v.x, from.y, 0.0f};
            to = {v.x, to.y, -1e-40f};
            break;
        }
        default: break;
        }
        out.push_back({from, to});
    }
    // Long segments straight through a corner, far beyond the scene.
    for (float reach : {1e20f, 1e30f, 1e36f, 3e38f}) {
        // From 1e20 on, squares and products of the direction exceed the float range. At 3e38 the
        // difference of the two ends overflows by itself and the direction becomes infinite.
        Vec3 v = vertex();
        out.push_back({{v.x - reach, v.y, v.z}, {v.x + reach, v.y, v.z}});
        out.push_back({{v.x, v.y + reach, v.z}, {v.x, v.y - reach, v.z}});
        out.push_back({{v.x - reach, v.y - reach, v.z - reach}, {v.x + reach, v.y + reach, v.z + reach}});
    }
    const float odd[] = {kNaN, kInf, -kInf, 3e38f, -3e38f, -0.0f};
    for (float f : odd) {
        out.push_back({{f, 0, 0}, {0, 0, 0}});
        out.push_back({{0, 0, 0}, {0, f, 0}});
        out.push_back({point(), {f, f, f}});
        out.push_back({{0, f, 0}, point()});
    }
    return out;
}

// The queries on each lane width; eight only where the processor has AVX2.
class CollisionWalkLanes : public ::testing::TestWithParam<eng::CollisionLanes> {
protected:
    // The setting is read back, because a width the processor lacks is not taken up. Skipping then
    // avoids running the other width under the wrong name.
    void SetUp() override {
        eng::set_collision_lanes(GetParam());
        if (eng::collision_lanes() != GetParam()) GTEST_SKIP() << "this processor lacks AVX2";
    }
    // The lane width outlives a test, so it is set back to eight here and a run on four lanes
    // doesn't carry over into later tests.
    void TearDown() override { eng::set_collision_lanes(eng::CollisionLanes::eight); }
};

INSTANTIATE_TEST_SUITE_P(Lanes, CollisionWalkLanes,
                         ::testing::Values(eng::CollisionLanes::eight, eng::CollisionLanes::four),
                         [](const auto& info) { return info.param == eng::CollisionLanes::eight ? "Eight" : "Four"; });

TEST_P(CollisionWalkLanes, RayCastsGiveTheScalarWalksBits) {
    for (const Scene& s : scenes()) {
        CollisionTree tree;
        tree.build(s.mesh.vertices, s.mesh.indices, s.mesh.layers);
        // Counts reference hits, so a scene in which nothing is hit fails instead of passing on
        // misses alone.
        int hits = 0;
        for (auto [from, to] : segments(s, 11, 3000)) {
            // The reference walks the tree's own lists, so a mismatch here points at the walk and
            // not at the build, which has its own test.
            CollisionHit want = scalar::ray_cast(tree, from, to);
            ASSERT_TRUE(same_hit(tree.ray_cast(from, to), want))
                << s.name << " from " << from.x << " " << from.y << " " << from.z << " to " << to.x << " " << to.y
                << " " << to.z;
            hits += want.triangle >= 0;
        }
        EXPECT_GT(hits, 0) << s.name;
    }
}

TEST_P(CollisionWalkLanes, BoxQueriesGiveTheScalarWalksBits) {
    for (const Scene& s : scenes()) {
        CollisionTree tree;
        tree.build(s.mesh.vertices, s.mesh.indices, s.mesh.layers);
        std::mt19937 rng(13);
        // Half sizes come from the scene's shortest side, 0.1 to 5 percent of it. For the level
        // that side is 440, which gives boxes of 0.44 to 22.
        float span = std::min({s.hi.x - s.lo.x, s.hi.y - s.lo.y, s.hi.z - s.lo.z});
        std::uniform_real_distribution<float> half(span * 0.001f, span * 0.05f);
        int hits = 0, overlaps = 0;
        for (auto [from, to] : segments(s, 17, 1500)) {
            Vec3 h{half(rng), half(rng), half(rng)};
            // Now and then half sizes below zero: a little (the widened
            // boxes shrink) or a lot (they turn inside out).
            if (rng() % 16 == 0) h = {-0.3f, h.y, -0.2f};
            if (rng() % 16 == 0) h = {-h.x, h.y, -h.z};
            // Half of the moves are short steps, as movement makes them.
            if (rng() % 2 && std::isfinite(from.x + to.x))
                to = {from.x + (to.x - from.x) * 0.01f, from.y + (to.y - from.y) * 0.01f,
                      from.z + (to.z - from.z) * 0.01f};
            CollisionHit want = scalar::sweep(tree, from, to, h);
            ASSERT_TRUE(same_hit(tree.sweep(from, to, h), want)) << s.name << " sweep";
            hits += want.triangle >= 0;
            bool over = scalar::overlap(tree, from, h);
            ASSERT_EQ(tree.overlap(from, h), over) << s.name;
            overlaps += over;
            for (int layer : {1, 2, 10}) {
                // Both outputs start with the same marker value, so the bit comparison also
                // catches a query that writes its output and then returns false.
                Vec3 got{7, 7, 7}, ref{7, 7, 7};
                bool g = tree.layer_wall_normal(from, h, layer, got);
                bool r = scalar::layer_wall_normal(tree, from, h, layer, ref);
                ASSERT_EQ(g, r) << s.name << " layer " << layer;
                ASSERT_TRUE(same(got, ref)) << s.name << " layer " << layer;
            }
        }
        EXPECT_GT(hits, 0) << s.name;
        EXPECT_GT(overlaps, 0) << s.name;
    }
}

TEST_P(CollisionWalkLanes, EmptyAndOneLeafTrees) {
    Mesh empty;
    Mesh one = soup(9, 1, 10, 5);
    // Covers the walk with no nodes at all and with a root that is a leaf, where no child is ever
    // tested. The last segment has zero length.
    for (const Mesh* m : {&empty, &one}) {
        CollisionTree tree;
        tree.build(m->vertices, m->indices, m->layers);
        for (auto [from, to] : std::vector<std::pair<Vec3, Vec3>>{{{-20, 0, 0}, {20, 0, 0}}, {{0, -20, 0}, {0, 20, 0}},
                                                                  {{0, 0, -20}, {0, 0, 20}}, {{1, 1, 1}, {1, 1, 1}}}) {
            ASSERT_TRUE(same_hit(tree.ray_cast(from, to), scalar::ray_cast(tree, from, to)));
            ASSERT_TRUE(same_hit(tree.sweep(from, to, {2, 2, 2}), scalar::sweep(tree, from, to, {2, 2, 2})));
            ASSERT_EQ(tree.overlap(from, {6, 6, 6}), scalar::overlap(tree, from, {6, 6, 6}));
        }
    }
}

} // namespace
