// [SECTION] Vector helpers
// [SECTION] Build: binned surface-area split
// [SECTION] The query layout
// [SECTION] Traversal shared by every query
// [SECTION] Queries
//
// Client and server must agree to the last bit, so the SIMD code below does
// exactly the scalar rules' operations, in their order, one lane per box or
// triangle: (box - extension - origin) * inverse, near = min(t2, t1), far =
// max(t1, t2), and the triangle test's products and sums as written. SSE's
// min and max return their second operand when either is NaN, which is what
// the rules' NaN replacement (-1e30 near, 1e30 far) amounts to once the
// values are clamped against 0 and the best fraction, so no lane needs a
// fix-up. Nothing here may be built with fused multiply-add or fast-math.
#include "eng/collision.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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
// With the depth limit of 60 a path meets at most 31 quads (the inner nodes at
// even depths), each leaving at most three entries: the walk stays below 94.
constexpr int kStackSize = 128;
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

// What the build moves while it splits: a triangle's box and centroid beside
// its index, so every scan reads memory in order and the partition swaps
// these records where the order list alone would be read through an index.
// The order list is their index column once the build is done. Aligned, as
// the box and centroid are read with aligned SSE loads.
struct alignas(16) CollisionBuildItem {
    float lo[3];
    uint32_t index;
    float hi[4];     // [3] is 0
    float c[3];
    uint8_t bin[4];  // the node's bin per axis, kept for its partition
};

namespace {

using Item = CollisionBuildItem;

struct SimdBox {
    __m128 lo;
    __m128 hi;
    static SimdBox empty() { return {_mm_set1_ps(kInf), _mm_set1_ps(-kInf)}; }
    // _mm_min_ps(new, acc) is std::min(acc, new) and _mm_max_ps(new, acc) is
    // std::max(acc, new), operand for operand, so even the sign of a zero
    // bound comes out as growing one triangle at a time in order does.
    void grow(__m128 l, __m128 h) {
        lo = _mm_min_ps(l, lo);
        hi = _mm_max_ps(h, hi);
    }
    void grow(const SimdBox& b) { grow(b.lo, b.hi); }
};

inline Vec3 to_vec3(__m128 v) {
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return {f[0], f[1], f[2]};
}

inline float surface_area(__m128 lo, __m128 hi) {
    alignas(16) float e[4];
    _mm_store_ps(e, _mm_sub_ps(hi, lo));
    float dx = e[0], dy = e[1], dz = e[2];
    return 2.0f * (dz * dx + dy * dz + dx * dy);
}

inline __m128 load_lo(const Item& it) { return _mm_loadu_ps(it.lo); }
inline __m128 load_hi(const Item& it) { return _mm_load_ps(it.hi); }
inline __m128 load_c(const Item& it) { return _mm_load_ps(it.c); }

} // namespace

void CollisionTree::clear() {
    triangles.clear();
    order.clear();
    nodes.clear();
    bounds_min = {kBig, kBig, kBig};
    bounds_max = {-kBig, -kBig, -kBig};
    layer_mask = 0;
    quads_.clear();
    blocks_.clear();
    root_ref_ = 0;
    root_count_ = 0;
}

void CollisionTree::build(std::span<const Vec3> vertices, std::span<const uint32_t> indices,
                          std::span<const uint8_t> layers) {
    clear();
    size_t input = indices.size() / 3;
    triangles.reserve(input);
    // The one allocation the split needs; every node works inside it.
    std::vector<Item> items;
    items.reserve(input);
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
        Vec3 lo = vmin(vmin(a, b), c), hi = vmax(vmax(a, b), c);
        Vec3 sum = add(add(a, b), c);
        Item it;
        it.lo[0] = lo.x, it.lo[1] = lo.y, it.lo[2] = lo.z;
        it.index = static_cast<uint32_t>(triangles.size());
        it.hi[0] = hi.x, it.hi[1] = hi.y, it.hi[2] = hi.z, it.hi[3] = 0.0f;
        it.c[0] = sum.x / 3.0f, it.c[1] = sum.y / 3.0f, it.c[2] = sum.z / 3.0f;
        std::memset(it.bin, 0, sizeof it.bin);
        items.push_back(it);
        triangles.push_back(t);
        bounds_min = vmin(bounds_min, lo);
        bounds_max = vmax(bounds_max, hi);
    }
    uint32_t n = static_cast<uint32_t>(triangles.size());
    if (n > 0) {
        nodes.reserve(size_t(n) * 2);
        build_node(items.data(), 0, n, 0);
    }
    order.resize(n);
    for (uint32_t i = 0; i < n; ++i) order[i] = items[i].index;
    build_query_layout();
}

uint32_t CollisionTree::build_node(Item* items, uint32_t first, uint32_t count, int depth) {
    uint32_t self = static_cast<uint32_t>(nodes.size());
    nodes.push_back({});
    Item* begin = items + first;
    Item* end = begin + count;
    SimdBox box = SimdBox::empty(), cbox = SimdBox::empty();
    for (const Item* it = begin; it != end; ++it) {
        box.grow(load_lo(*it), load_hi(*it));
        __m128 c = load_c(*it);
        cbox.grow(c, c);
    }
    nodes[self].box_min = to_vec3(box.lo);
    nodes[self].box_max = to_vec3(box.hi);
    auto make_leaf = [&] {
        nodes[self].index = first;
        nodes[self].count = count;
        return self;
    };
    if (count < kLeafBelow || depth > kMaxDepth) return make_leaf();

    alignas(16) float lo[4], hi[4], scale[4] = {0, 0, 0, 0};
    _mm_store_ps(lo, cbox.lo);
    _mm_store_ps(hi, cbox.hi);
    int used[3], axes = 0;
    for (int k = 0; k < 3; ++k) {
        float extent = hi[k] - lo[k];
        scale[k] = extent > 1e-4f ? kBins / extent : 0.0f;
        if (scale[k] != 0.0f) used[axes++] = k;
    }
    const __m128 vlo = _mm_load_ps(lo), vscale = _mm_load_ps(scale);

    // All axes in one pass; each bin still grows in order-list order.
    SimdBox bins[3][kBins];
    uint32_t counts[3][kBins] = {};
    for (auto& axis_bins : bins)
        for (SimdBox& b : axis_bins) b = SimdBox::empty();
    if (axes > 0) {
        for (Item* it = begin; it != end; ++it) {
            // Lane k is (c_k - lo_k) * scale_k, truncated like static_cast
            // (lane 3 holds the bin bytes and is not used).
            alignas(16) int32_t b[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(b),
                            _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(load_c(*it), vlo), vscale)));
            __m128 l = load_lo(*it), h = load_hi(*it);
            for (int a = 0; a < axes; ++a) {
                int k = used[a];
                int bin = std::min(kBins - 1, b[k]);
                bins[k][bin].grow(l, h);
                ++counts[k][bin];
                it->bin[k] = static_cast<uint8_t>(bin);
            }
        }
    }

    // The cost sweeps of the three axes side by side, one lane each, with
    // the same sums per lane. Each lane keeps its first strictly cheapest
    // split, so then taking x, y and z in turn where strictly cheaper picks
    // what one sweep over x, then y, then z picks. An axis that takes no
    // part has empty bins and never offers a split.
    __m128 lx[kBins], ly[kBins], lz[kBins], hx[kBins], hy[kBins], hz[kBins];
    __m128i n[kBins];
    for (int s = 0; s < kBins; ++s) {
        __m128 l0 = bins[0][s].lo, l1 = bins[1][s].lo, l2 = bins[2][s].lo, l3 = _mm_setzero_ps();
        __m128 h0 = bins[0][s].hi, h1 = bins[1][s].hi, h2 = bins[2][s].hi, h3 = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(l0, l1, l2, l3);
        _MM_TRANSPOSE4_PS(h0, h1, h2, h3);
        lx[s] = l0, ly[s] = l1, lz[s] = l2, hx[s] = h0, hy[s] = h1, hz[s] = h2;
        n[s] = _mm_setr_epi32(int(counts[0][s]), int(counts[1][s]), int(counts[2][s]), 0);
    }
    const __m128i none = _mm_setzero_si128();
    struct Side {
        __m128 lx = _mm_set1_ps(kInf), ly = lx, lz = lx;
        __m128 hx = _mm_set1_ps(-kInf), hy = hx, hz = hx;
        __m128i count = _mm_setzero_si128();
        void grow(const __m128* blx, const __m128* bly, const __m128* blz, const __m128* bhx,
                  const __m128* bhy, const __m128* bhz, const __m128i* bn, int s) {
            lx = _mm_min_ps(blx[s], lx), ly = _mm_min_ps(bly[s], ly), lz = _mm_min_ps(blz[s], lz);
            hx = _mm_max_ps(bhx[s], hx), hy = _mm_max_ps(bhy[s], hy), hz = _mm_max_ps(bhz[s], hz);
            count = _mm_add_epi32(count, bn[s]);
        }
        // 2 (dz dx + dy dz + dx dy), lane by lane.
        __m128 area() const {
            __m128 dx = _mm_sub_ps(hx, lx), dy = _mm_sub_ps(hy, ly), dz = _mm_sub_ps(hz, lz);
            __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dz, dx), _mm_mul_ps(dy, dz)), _mm_mul_ps(dx, dy));
            return _mm_mul_ps(_mm_set1_ps(2.0f), sum);
        }
    };
    __m128 right_area[kBins];
    __m128i right_count[kBins];
    Side side;
    for (int s = kBins - 1; s >= 1; --s) {
        side.grow(lx, ly, lz, hx, hy, hz, n, s);
        right_count[s] = side.count;
        right_area[s] = _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(side.count, none)), side.area());
    }
    side = Side{};
    __m128 lane_cost = _mm_set1_ps(kInf);
    __m128i lane_split = _mm_setzero_si128();
    for (int s = 1; s < kBins; ++s) {
        side.grow(lx, ly, lz, hx, hy, hz, n, s - 1);
        __m128 cost = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(right_count[s]), right_area[s]),
                                 _mm_mul_ps(_mm_cvtepi32_ps(side.count), side.area()));
        __m128i empty = _mm_or_si128(_mm_cmpeq_epi32(side.count, none), _mm_cmpeq_epi32(right_count[s], none));
        __m128 better = _mm_andnot_ps(_mm_castsi128_ps(empty), _mm_cmplt_ps(cost, lane_cost));
        lane_cost = _mm_or_ps(_mm_and_ps(better, cost), _mm_andnot_ps(better, lane_cost));
        __m128i take = _mm_castps_si128(better);
        lane_split = _mm_or_si128(_mm_and_si128(take, _mm_set1_epi32(s)), _mm_andnot_si128(take, lane_split));
    }
    alignas(16) float costs[4];
    alignas(16) int32_t splits[4];
    _mm_store_ps(costs, lane_cost);
    _mm_store_si128(reinterpret_cast<__m128i*>(splits), lane_split);
    float best_cost = kInf;
    int best_axis = -1, best_split = 0;
    for (int a = 0; a < axes; ++a) {
        int k = used[a];
        if (costs[k] < best_cost) {
            best_cost = costs[k];
            best_axis = k;
            best_split = splits[k];
        }
    }

    uint32_t middle = 0;
    bool median = best_axis < 0;
    if (!median) {
        float node_area = std::max(surface_area(box.lo, box.hi), 1e-6f);
        if (count <= 12 && 1.0f + 1.5f * best_cost / node_area >= 1.5f * float(count))
            return make_leaf();
        uint32_t i = first, j = first + count;
        for (;;) {
            while (i < j && items[i].bin[best_axis] < best_split) ++i;
            while (i < j && items[j - 1].bin[best_axis] >= best_split) --j;
            if (i >= j) break;
            std::swap(items[i], items[j - 1]);
            ++i;
            --j;
        }
        middle = i;
        median = middle == first || middle == first + count;
    }
    if (median) {
        middle = first + count / 2;
        float ex = hi[0] - lo[0], ey = hi[1] - lo[1], ez = hi[2] - lo[2];
        int k = (ex > ey && ex > ez) ? 0 : (ey > ez ? 1 : 2);
        std::nth_element(begin, items + middle, end,
                         [k](const Item& a, const Item& b) { return a.c[k] < b.c[k]; });
    }
    build_node(items, first, middle - first, depth + 1);
    uint32_t right = build_node(items, middle, first + count - middle, depth + 1);
    nodes[self].index = right;
    nodes[self].count = 0;
    return self;
}

// [SECTION] The query layout ---------------------------------------------------

void CollisionTree::build_query_layout() {
    quads_.clear();
    blocks_.clear();
    if (nodes.empty()) return;
    // The root, when inner, and every inner grandchild of a quad's node
    // become quads; the children in between live inside their parent's quad.
    // A node's children come after it, so one pass in node order marks them.
    std::vector<uint8_t> is_quad(nodes.size(), 0);
    is_quad[0] = nodes[0].count == 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!is_quad[i]) continue;
        const uint32_t child[2] = {uint32_t(i) + 1, nodes[i].index};
        for (uint32_t c : child) {
            if (nodes[c].count != 0) continue;
            if (nodes[c + 1].count == 0) is_quad[c + 1] = 1;
            if (nodes[nodes[c].index].count == 0) is_quad[nodes[c].index] = 1;
        }
    }
    std::vector<uint32_t> slot(nodes.size());
    uint32_t quad_count = 0, block_count = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].count > 0) {
            slot[i] = block_count;
            block_count += (nodes[i].count + 3) / 4;
        } else if (is_quad[i]) {
            slot[i] = quad_count++;
        }
    }
    // Value-initialised: the lanes under a leaf child stay zero.
    quads_.resize(quad_count);
    blocks_.resize(block_count);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        if (node.count > 0) {
            for (uint32_t j = 0; j < node.count; ++j) {
                // The order list jumps around the triangle list: fetch ahead.
                uint32_t ahead = std::min(node.index + j + 16, uint32_t(order.size()) - 1);
                _mm_prefetch(reinterpret_cast<const char*>(&triangles[order[ahead]]), _MM_HINT_T0);
                uint32_t index = order[node.index + j];
                const Triangle& t = triangles[index];
                LeafBlock& b = blocks_[slot[i] + j / 4];
                int l = int(j % 4);
                Vec3 e1 = sub(t.corner_b, t.corner_a), e2 = sub(t.corner_c, t.corner_a);
                b.a[0][l] = t.corner_a.x, b.a[1][l] = t.corner_a.y, b.a[2][l] = t.corner_a.z;
                b.e1[0][l] = e1.x, b.e1[1][l] = e1.y, b.e1[2][l] = e1.z;
                b.e2[0][l] = e2.x, b.e2[1][l] = e2.y, b.e2[2][l] = e2.z;
                b.triangle[l] = index;
            }
            continue;
        }
        if (!is_quad[i]) continue;
        Quad& q = quads_[slot[i]];
        const uint32_t child[2] = {uint32_t(i) + 1, node.index};
        for (int side = 0; side < 2; ++side) {
            const Node& c = nodes[child[side]];
            q.pair[0][side] = c.box_min.x, q.pair[0][side + 2] = c.box_max.x;
            q.pair[1][side] = c.box_min.y, q.pair[1][side + 2] = c.box_max.y;
            q.pair[2][side] = c.box_min.z, q.pair[2][side + 2] = c.box_max.z;
            q.child_count[side] = c.count;
            if (c.count > 0) {
                q.child_ref[side] = slot[child[side]];
                continue;
            }
            const uint32_t grand[2] = {child[side] + 1, c.index};
            for (int g = 0; g < 2; ++g) {
                const Node& n = nodes[grand[g]];
                int l = side * 2 + g;
                q.lo[0][l] = n.box_min.x, q.lo[1][l] = n.box_min.y, q.lo[2][l] = n.box_min.z;
                q.hi[0][l] = n.box_max.x, q.hi[1][l] = n.box_max.y, q.hi[2][l] = n.box_max.z;
                q.ref[l] = slot[grand[g]];
                q.count[l] = n.count;
            }
        }
    }
    root_ref_ = slot[0];
    root_count_ = nodes[0].count;
}

// [SECTION] Traversal shared by every query -----------------------------------

namespace {

inline float inverse(float v) { return v == 0.0f ? kInf : 1.0f / v; }

// Entry fraction of the widened node box, or false when the segment (cut at
// best + slack) misses it. Written as the rules state it; the walk below
// uses it for the root and does the same sums for two children at a time.
inline bool node_test(const CollisionTree::Node& n, Vec3 origin, Vec3 inv, Vec3 extension,
                      float best, float& entry) {
    float tmin = 0.0f, tmax = 0.0f;
    for (int k = 0; k < 3; ++k) {
        float o = axis(origin, k), iv = axis(inv, k), e = axis(extension, k);
        float t1 = (axis(n.box_min, k) - e - o) * iv;
        float t2 = (axis(n.box_max, k) + e - o) * iv;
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

} // namespace

// Walks the tree nearest child first, calling leaf(first block, triangle
// count, best) for every leaf reached. The leaf may lower `best`; a best that
// is not 0 or more (negative, or NaN from a non-finite segment) ends the walk.
//
// It reaches the leaves the binary walk over `nodes` reaches, in its order:
// that walk visits a node when it lies on the segment and its entry is not
// beyond best + slack at the time the node's turn comes, children nearer
// first (the left one on equal entries). A node's entry does not depend on
// best, and best only falls, so a check at the node's turn also covers the
// check made when its parent pushed it. A quad therefore tests its children
// against the present best and their children only for lying on the
// segment. The nearer child is visited now, so its children are checked at
// once. The farther child's turn comes later: its children go on the stack
// with its entry as their parent's, checked when the first of them comes
// up; when that check fails, the second goes too, as the binary walk would
// never have reached either.
//
// Boxes are tested four lanes at a time: the pair's lanes 0 and 1 are the
// children and lanes 2 and 3 hold the max-side values until they are folded
// in; the grandchildren have a lane each. With Widened false the extension
// is zero and its subtraction is left out: that changes at most the sign of
// a zero t, which no comparison sees. Per axis, min(near, tmax-so-far) and
// max(...) only grow the interval's miss, so testing tmin > tmax once after
// z misses exactly the boxes that a test after every axis misses; and
// tmin > min(far, best + slack) is tmin > far or tmin > best + slack.
template <bool Widened, class Leaf>
void CollisionTree::walk(Vec3 origin, Vec3 direction, Vec3 extension, float& best,
                         Leaf&& leaf) const {
    if (nodes.empty()) return;
    Vec3 inv{inverse(direction.x), inverse(direction.y), inverse(direction.z)};
    float root_entry;
    if (!node_test(nodes[0], origin, inv, extension, best, root_entry)) return;
    struct Entry {
        uint32_t ref;
        uint32_t count;   // 0 for a quad
        float entry;
        float parent;     // the parent's entry, when the parent's turn is this entry's
        uint32_t linked;  // 1: the entry below shares this parent and goes with it
    };
    Entry stack[kStackSize];
    int top = 0;
    uint32_t ref = root_ref_, count = root_count_;
    const __m128 o[3] = {_mm_set1_ps(origin.x), _mm_set1_ps(origin.y), _mm_set1_ps(origin.z)};
    const __m128 iv[3] = {_mm_set1_ps(inv.x), _mm_set1_ps(inv.y), _mm_set1_ps(inv.z)};
    const __m128 ext[3] = {
        _mm_setr_ps(extension.x, extension.x, -extension.x, -extension.x),
        _mm_setr_ps(extension.y, extension.y, -extension.y, -extension.y),
        _mm_setr_ps(extension.z, extension.z, -extension.z, -extension.z)};
    const __m128 grow[3] = {_mm_set1_ps(extension.x), _mm_set1_ps(extension.y), _mm_set1_ps(extension.z)};
    const __m128 infinite = _mm_set1_ps(kInf);
    const Quad* quads = quads_.data();
    // best + slack changes only in leaves.
    float reach = best + kSlack;
    __m128 limit = _mm_set1_ps(reach);
    for (;;) {
        if (count == 0) {
            const Quad& q = quads[ref];
            __m128 tmin = _mm_setzero_ps();
            __m128 tmax = limit;
            for (int k = 0; k < 3; ++k) {
                __m128 x = _mm_load_ps(q.pair[k]);
                if constexpr (Widened) x = _mm_sub_ps(x, ext[k]);
                __m128 t = _mm_mul_ps(_mm_sub_ps(x, o[k]), iv[k]);  // t1 t1 t2 t2
                __m128 t2 = _mm_movehl_ps(t, t);
                tmin = _mm_max_ps(_mm_min_ps(t2, t), tmin);  // near = t2 < t1 ? t2 : t1
                tmax = _mm_min_ps(_mm_max_ps(t, t2), tmax);  // far = t2 < t1 ? t1 : t2
            }
            int met = ~_mm_movemask_ps(_mm_cmpgt_ps(tmin, tmax)) & 3;
            if (met != 0) {
                __m128 gmin = _mm_setzero_ps();
                __m128 gmax = infinite;
                for (int k = 0; k < 3; ++k) {
                    __m128 lo = _mm_load_ps(q.lo[k]), hi = _mm_load_ps(q.hi[k]);
                    if constexpr (Widened) {
                        lo = _mm_sub_ps(lo, grow[k]);
                        hi = _mm_add_ps(hi, grow[k]);
                    }
                    __m128 t1 = _mm_mul_ps(_mm_sub_ps(lo, o[k]), iv[k]);
                    __m128 t2 = _mm_mul_ps(_mm_sub_ps(hi, o[k]), iv[k]);
                    gmin = _mm_max_ps(_mm_min_ps(t2, t1), gmin);
                    gmax = _mm_min_ps(_mm_max_ps(t1, t2), gmax);
                }
                int on = ~_mm_movemask_ps(_mm_cmpgt_ps(gmin, gmax)) & 15;
                int now = on & ~_mm_movemask_ps(_mm_cmpgt_ps(gmin, limit));
                alignas(16) float tc[4], tg[4];
                _mm_store_ps(tc, tmin);
                _mm_store_ps(tg, gmin);
                // The choices of the nearer lanes come from the registers as
                // bits, so the next node's address does not wait for the
                // entries' round trip through memory. Entries are never NaN.
                // Bit l of near_left: lane l's entry is not above lane l^1's.
                int near_left = _mm_movemask_ps(
                    _mm_cmple_ps(gmin, _mm_shuffle_ps(gmin, gmin, _MM_SHUFFLE(2, 3, 0, 1))));
                int leaf_child = (q.child_count[0] != 0) | (q.child_count[1] != 0) << 1;
                int a = met >> 1, b = -1;
                if (met == 3) {
                    a = _mm_comile_ss(tmin, _mm_shuffle_ps(tmin, tmin, 1)) ? 0 : 1;
                    b = a ^ 1;
                }
                if (b >= 0) {
                    if (leaf_child >> b & 1) {
                        stack[top++] = {q.child_ref[b], q.child_count[b], tc[b], -kInf, 0};
                    } else {
                        int l = 2 * b, m = (on >> l) & 3;
                        if (m == 3) {
                            int near = l + (~near_left >> l & 1), far = near ^ 1;
                            stack[top++] = {q.ref[far], q.count[far], tg[far], -kInf, 0};
                            stack[top++] = {q.ref[near], q.count[near], tg[near], tc[b], 1};
                        } else if (m != 0) {
                            l += m >> 1;
                            stack[top++] = {q.ref[l], q.count[l], tg[l], tc[b], 0};
                        }
                    }
                }
                if (leaf_child >> a & 1) {
                    ref = q.child_ref[a];
                    count = q.child_count[a];
                    continue;
                }
                int l = 2 * a, m = (now >> l) & 3;
                if (m == 3) {
                    int near = l + (~near_left >> l & 1), far = near ^ 1;
                    stack[top++] = {q.ref[far], q.count[far], tg[far], -kInf, 0};
                    ref = q.ref[near];
                    count = q.count[near];
                    continue;
                }
                if (m != 0) {
                    l += m >> 1;
                    ref = q.ref[l];
                    count = q.count[l];
                    continue;
                }
            }
        } else {
            leaf(ref, count, best);
            if (!(best >= 0.0f)) return;
            reach = best + kSlack;
            limit = _mm_set1_ps(reach);
        }
        for (;;) {
            if (top == 0) return;
            const Entry& e = stack[--top];
            if (e.parent > reach) {
                top -= int(e.linked);
                continue;
            }
            if (e.entry > reach) continue;
            ref = e.ref;
            count = e.count;
            break;
        }
    }
}

// The box queries test one triangle at a time, by index, in order-list order,
// stopping as soon as best is no longer 0 or more.
template <class Each>
void CollisionTree::each_triangle(Vec3 origin, Vec3 direction, Vec3 extension, float& best,
                                  Each&& each) const {
    const LeafBlock* blocks = blocks_.data();
    walk<true>(origin, direction, extension, best, [&](uint32_t first, uint32_t count, float& b) {
        for (uint32_t j = 0; j < count && b >= 0.0f; ++j) each(blocks[first + j / 4].triangle[j % 4], b);
    });
}

namespace {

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
    int32_t found = -1;
    const __m128 dx = _mm_set1_ps(d.x), dy = _mm_set1_ps(d.y), dz = _mm_set1_ps(d.z);
    const __m128 fx = _mm_set1_ps(from.x), fy = _mm_set1_ps(from.y), fz = _mm_set1_ps(from.z);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128 tiny = _mm_set1_ps(1e-10f);
    const __m128 abs_mask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const LeafBlock* blocks = blocks_.data();
    // Four triangles per step with the two-sided test's sums in their
    // written order; a lane survives where the scalar test would go on to
    // compare t with the best fraction, which then happens lane by lane in
    // order, so the last of equally near triangles still wins.
    walk<false>(from, d, {0, 0, 0}, best, [&](uint32_t first, uint32_t count, float& b) {
        for (uint32_t done = 0; done < count; done += 4) {
            const LeafBlock& k = blocks[first + done / 4];
            __m128 e1x = _mm_load_ps(k.e1[0]), e1y = _mm_load_ps(k.e1[1]), e1z = _mm_load_ps(k.e1[2]);
            __m128 e2x = _mm_load_ps(k.e2[0]), e2y = _mm_load_ps(k.e2[1]), e2z = _mm_load_ps(k.e2[2]);
            // p = d x e2, det = e1 . p
            __m128 px = _mm_sub_ps(_mm_mul_ps(dy, e2z), _mm_mul_ps(dz, e2y));
            __m128 py = _mm_sub_ps(_mm_mul_ps(dz, e2x), _mm_mul_ps(dx, e2z));
            __m128 pz = _mm_sub_ps(_mm_mul_ps(dx, e2y), _mm_mul_ps(dy, e2x));
            __m128 det = _mm_add_ps(_mm_add_ps(_mm_mul_ps(e1x, px), _mm_mul_ps(e1y, py)),
                                    _mm_mul_ps(e1z, pz));
            __m128 keep = _mm_cmpnlt_ps(_mm_and_ps(det, abs_mask), tiny);
            __m128 inv_det = _mm_div_ps(one, det);
            // s = from - A, u = (s . p) / det
            __m128 sx = _mm_sub_ps(fx, _mm_load_ps(k.a[0]));
            __m128 sy = _mm_sub_ps(fy, _mm_load_ps(k.a[1]));
            __m128 sz = _mm_sub_ps(fz, _mm_load_ps(k.a[2]));
            __m128 u = _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(sx, px), _mm_mul_ps(sy, py)),
                                             _mm_mul_ps(sz, pz)),
                                  inv_det);
            keep = _mm_and_ps(keep, _mm_and_ps(_mm_cmpnlt_ps(u, zero), _mm_cmpngt_ps(u, one)));
            // q = s x e1, v = (d . q) / det, t = (e2 . q) / det
            __m128 qx = _mm_sub_ps(_mm_mul_ps(sy, e1z), _mm_mul_ps(sz, e1y));
            __m128 qy = _mm_sub_ps(_mm_mul_ps(sz, e1x), _mm_mul_ps(sx, e1z));
            __m128 qz = _mm_sub_ps(_mm_mul_ps(sx, e1y), _mm_mul_ps(sy, e1x));
            __m128 v = _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, qx), _mm_mul_ps(dy, qy)),
                                             _mm_mul_ps(dz, qz)),
                                  inv_det);
            keep = _mm_and_ps(keep, _mm_and_ps(_mm_cmpnlt_ps(v, zero),
                                               _mm_cmpngt_ps(_mm_add_ps(u, v), one)));
            __m128 t = _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(e2x, qx), _mm_mul_ps(e2y, qy)),
                                             _mm_mul_ps(e2z, qz)),
                                  inv_det);
            keep = _mm_and_ps(keep, _mm_cmpnlt_ps(t, zero));
            uint32_t lanes = std::min(count - done, 4u);
            int mask = _mm_movemask_ps(keep) & ((1 << lanes) - 1);
            if (mask == 0) continue;
            alignas(16) float ts[4];
            _mm_store_ps(ts, t);
            for (uint32_t l = 0; l < lanes; ++l) {
                if (!(mask >> l & 1) || ts[l] > b) continue;
                b = ts[l];
                found = static_cast<int32_t>(k.triangle[l]);
                // A NaN fraction (from a segment that is not finite) stops
                // the walk, as it would stop a scalar walk.
                if (!(b >= 0.0f)) return;
            }
        }
    });
    if (found >= 0) {
        const Triangle& tri = triangles[uint32_t(found)];
        hit.fraction = best;
        hit.triangle = found;
        hit.layer = tri.layer;
        hit.back_face = dot(tri.normal, d) > 0.0f;
        hit.normal = hit.back_face ? neg(tri.normal) : tri.normal;
    }
    hit.point = add(from, mul(d, hit.fraction));
    return hit;
}

CollisionHit CollisionTree::sweep(Vec3 from, Vec3 to, Vec3 h) const {
    CollisionHit hit;
    Vec3 d = sub(to, from);
    float best = 1.0f;
    each_triangle(from, d, {h.x + 0.5f, h.y + 0.5f, h.z + 0.5f}, best, [&](uint32_t index, float& b) {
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
    each_triangle(center, {0, 0, 0}, half_extents, best, [&](uint32_t index, float& b) {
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
    each_triangle(center, {0, 0, 0}, half_extents, best, [&](uint32_t index, float&) {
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
