// [SECTION] Vector helpers
// [SECTION] Build: binned surface-area split
// [SECTION] The query layout
// [SECTION] Traversal shared by every query
// [SECTION] Queries
//
// Client and server must agree to the last bit, so the SIMD code below does
// exactly the scalar rules' operations, in their order, one lane per box or
// triangle: (box - extension - origin) * inverse, and the triangle test's
// products and sums as written. Where the walk takes a box's near plane by
// the direction's sign instead of min(t2, t1), it does so only for segments
// on which both give the same value. SSE's and AVX's min and max return
// their second operand when either is NaN, which is what the rules' NaN
// replacement (-1e30 near, 1e30 far) amounts to once the values are clamped
// against 0 and the best fraction, so no lane needs a fix-up. The AVX2 code
// is chosen at run time and does the same operations lane for lane as the
// SSE code. Nothing here may be built with fused multiply-add or fast-math.
#include "eng/collision.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <bit>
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
constexpr int kStackSize = 160;  // the walks' bound is below (CollisionWalk)
constexpr uint32_t kAbsent = 0x80000000u;  // an oct's count where an exit is absent
constexpr int kHiAt = 24;                  // where an oct's maxima begin in its lanes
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
    octs_.clear();
    blocks_.clear();
    slots_.clear();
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
    octs_.clear();
    blocks_.clear();
    slots_.clear();
    if (nodes.empty()) return;
    // The three levels below a node: its children, their children and
    // theirs (the exits). Where a leaf comes early it stands in for itself
    // on the levels below, once, its second place there left absent.
    struct Below {
        uint32_t node[14];  // 0-7 exits, 8-9 children, 10-13 the level between
        uint32_t present;   // bits 0-7 exits, 10-13 the level between
    };
    auto below = [this](uint32_t n) {
        Below b{};
        auto split = [this](uint32_t at, uint32_t out[2]) {
            bool leaf = nodes[at].count > 0;
            out[0] = leaf ? at : at + 1;
            out[1] = leaf ? at : nodes[at].index;
            return leaf ? 1u : 3u;
        };
        split(n, b.node + 8);
        for (int c = 0; c < 2; ++c) {
            uint32_t got = split(b.node[8 + c], b.node + 10 + 2 * c);
            b.present |= got << (10 + 2 * c);
        }
        for (int g = 0; g < 4; ++g) {
            uint32_t got = split(b.node[10 + g], b.node + 2 * g);
            if (b.present >> (10 + g) & 1) b.present |= got << (2 * g);
        }
        return b;
    };
    // The root, when inner, and every inner exit of an oct become octs. A
    // node's descendants come after it, so one pass in node order marks them.
    std::vector<uint8_t> is_oct(nodes.size(), 0);
    is_oct[0] = nodes[0].count == 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!is_oct[i]) continue;
        Below b = below(uint32_t(i));
        for (int e = 0; e < 8; ++e)
            if ((b.present >> e & 1) && nodes[b.node[e]].count == 0) is_oct[b.node[e]] = 1;
    }
    // An oct is referred to by its offset in 8-byte units, so that the
    // walk's loads take the reference as a scaled index with no multiply;
    // 32 bits reach 32 GiB of octs.
    static_assert(sizeof(Oct) % 8 == 0);
    auto oct_ref = [](uint32_t index) { return index * uint32_t(sizeof(Oct) / 8); };
    std::vector<uint32_t> slot(nodes.size());
    uint32_t oct_count = 0, block_count = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].count > 0) {
            slot[i] = block_count;
            block_count += (nodes[i].count + 3) / 4;
        } else if (is_oct[i]) {
            slot[i] = oct_count++;
        }
    }
    octs_.resize(oct_count);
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
        if (!is_oct[i]) continue;
        Oct& q = octs_[slot[i]];
        Below b = below(uint32_t(i));
        for (int l = 0; l < 8; ++l) {
            const Node& n = nodes[b.node[l]];
            q.lanes[l] = n.box_min.x, q.lanes[8 + l] = n.box_min.y, q.lanes[16 + l] = n.box_min.z;
            q.lanes[kHiAt + l] = n.box_max.x, q.lanes[kHiAt + 8 + l] = n.box_max.y;
            q.lanes[kHiAt + 16 + l] = n.box_max.z;
            q.ref[l] = n.count > 0 ? slot[b.node[l]] : oct_ref(slot[b.node[l]]);
            q.count[l] = (b.present >> l & 1) ? n.count : kAbsent;
        }
    }
    slots_ = std::move(slot);
    root_ref_ = nodes[0].count > 0 ? slots_[0] : oct_ref(slots_[0]);
    root_count_ = nodes[0].count;
}

// [SECTION] Traversal shared by every query -----------------------------------

namespace {

inline float inverse(float v) { return v == 0.0f ? kInf : 1.0f / v; }

// Entry fraction of the widened node box, or false when the segment (cut at
// best + slack) misses it. Written as the rules state it; the oct walk uses
// it for the root, and the binary walk for every node.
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

// Box tests of one oct's eight exits, for a segment on which the node test
// keeps nesting in order (see `nested_order`): a box inside another is met
// only where the outer one is, and never entered earlier. Then the near
// plane of each axis is the minimum's when the inverse is positive (or
// +infinity), the maximum's otherwise, and t of that plane is the rules'
// near value (the other's the far value) bit for bit, or NaN exactly where
// the rules' is NaN. Per lane, in the rules' order: (plane - extension -
// origin) * inverse, tmin = max(near, tmin), tmax = min(far, tmax), which
// SSE's max and min do with a NaN ignored as the rules' replacement
// values are. With Widened false the extension is zero and its
// subtraction is left out: that changes at most the sign of a zero t, which
// no comparison sees. Per axis, tmin only grows and tmax only falls, so
// testing tmin > tmax once after z misses exactly the boxes that a test
// after every axis misses.
//
// The entries of the nodes above the exits (the children and the nodes
// between) give the binary walk's order; they need no met test, as a met
// exit has every node above it met. A node's box is the union of its
// children's, built with min and max, and t of a plane is monotone in the
// plane (the difference and the product round monotonically), so per axis
// the near t of a node above is the least of its exits' near t, bit for bit
// (a zero's sign aside, which no comparison sees). So those entries come
// from the exits' own numbers, and the oct need not hold the upper boxes.
// Where an inverse is +infinity a near t is NaN for a plane at the origin,
// which the rules count as -infinity; it is made -infinity before the least
// is taken, so that the order of the operands does not matter.
struct OctTest {
    int met;          // bit i: exit i met (absent exits are never met)
    int far_exit;     // bit 2j: of exits 2j and 2j+1 the second is nearer
    int far_between;  // bit 2c: of child c's two nodes below the second is nearer
    int far_child;    // bit 0: the second child is nearer
};

// The walk's pending exits, a column each; 8 spare places at the end take
// the stores of a full row.
struct WalkStack {
    uint32_t ref[kStackSize + 8];
    uint32_t count[kStackSize + 8];
    float entry[kStackSize + 8];
};

// The exit at place p of the binary walk's order (4 (child) + 2 (node
// between) + exit, each level nearer first).
inline int exit_at(const OctTest& r, int p) {
    int c = (p >> 2) ^ r.far_child;
    int g = (p >> 1 & 1) ^ (r.far_between >> (2 * c) & 1);
    int e = (p & 1) ^ (r.far_exit >> (4 * c + 2 * g) & 1);
    return 4 * c + 2 * g + e;
}

// A segment's numbers for the box tests, per axis: which of an oct's rows
// holds the near planes and which the far ones (by the direction's sign),
// and the extension to take off the near plane (the widened near plane is
// min - e going forward and max + e, that is max - (-e), going back).
struct Planes {
    float origin[3], inv[3], near_extension[3];
    int near_at[3], far_at[3];
    Planes(Vec3 o, Vec3 v, Vec3 e) {
        const float ov[3] = {o.x, o.y, o.z}, ivv[3] = {v.x, v.y, v.z}, ev[3] = {e.x, e.y, e.z};
        // Written without branches: a ray's signs are as likely one way as
        // the other, and each guess missed costs more than this whole setup.
        for (int k = 0; k < 3; ++k) {
            int back = ivv[k] < 0.0f;
            origin[k] = ov[k];
            inv[k] = ivv[k];
            near_extension[k] = std::bit_cast<float>(std::bit_cast<uint32_t>(ev[k]) ^ uint32_t(back) << 31);
            near_at[k] = 8 * k + kHiAt * back;
            far_at[k] = 8 * k + kHiAt * (1 - back);
        }
    }
};

// Bit i of the result is bit i of m, except where `swap` has bit i (and not
// bit i + s): there bits i and i + s trade places.
inline int swap_bits(int m, int swap, int s) {
    int t = ((m >> s) ^ m) & swap;
    return m ^ t ^ (t << s);
}

// A ray cast's leaves are where its time goes waiting: every met leaf exit
// of an oct that is not visited at once is very likely visited soon after,
// so its block is fetched now, while the walk goes on elsewhere. (Box
// queries read only the blocks' triangle numbers and fetch nothing ahead;
// fetching the inner exits' octs as well was measured to cost more than it
// saved.) `leaves`: bit i, exit i is a met leaf.
template <class Block>
inline void fetch_leaves(const Block* blocks, const uint32_t ref[8], int leaves) {
    // The most lines a block spans, starting where its alignment lets it.
    constexpr size_t kLines = (sizeof(Block) + 64 - std::min<size_t>(alignof(Block), 64) + 63) / 64;
    for (; leaves != 0; leaves &= leaves - 1) {
        // As a number: the last line may lie past the list's end, which a
        // fetch may name but a pointer may not.
        uintptr_t at = reinterpret_cast<uintptr_t>(blocks + ref[__builtin_ctz(unsigned(leaves))]);
        for (size_t line = 0; line < kLines; ++line)
            _mm_prefetch(reinterpret_cast<const char*>(at + 64 * line), _MM_HINT_T0);
    }
}

// Four lanes at a time, twice: exits 0-3 lie under child 0, 4-7 under child 1.
struct SseBoxes {
    __m128 o[3], iv[3], ne[3], limit;
    Planes planes;
    explicit SseBoxes(const Planes& p) : planes(p) {
        for (int k = 0; k < 3; ++k) {
            o[k] = _mm_set1_ps(p.origin[k]);
            iv[k] = _mm_set1_ps(p.inv[k]);
            ne[k] = _mm_set1_ps(p.near_extension[k]);
        }
        limit = _mm_setzero_ps();
    }
    void set_reach(float reach) { limit = _mm_set1_ps(reach); }
    // (Oct is the tree's, deduced: the name is private to the tree.)
    template <bool Widened, class Oct>
    OctTest test(const Oct& q, float entry[8]) const {
        const __m128 zero = _mm_setzero_ps(), low = _mm_set1_ps(-kInf);
        __m128 child[2];
        OctTest r{0, 0, 0, 0};
        for (int h = 0; h < 2; ++h) {
            __m128 tmin = zero, tmax = limit, between = zero;
            child[h] = zero;
            for (int k = 0; k < 3; ++k) {
                __m128 n = _mm_load_ps(q.lanes + planes.near_at[k] + 4 * h);
                __m128 f = _mm_load_ps(q.lanes + planes.far_at[k] + 4 * h);
                if constexpr (Widened) {
                    n = _mm_sub_ps(n, ne[k]);
                    f = _mm_add_ps(f, ne[k]);
                }
                // A NaN near t counts as -infinity (see OctTest).
                __m128 tn = _mm_max_ps(_mm_mul_ps(_mm_sub_ps(n, o[k]), iv[k]), low);
                __m128 tb = _mm_min_ps(tn, _mm_shuffle_ps(tn, tn, _MM_SHUFFLE(2, 3, 0, 1)));
                __m128 tc = _mm_min_ps(tb, _mm_shuffle_ps(tb, tb, _MM_SHUFFLE(1, 0, 3, 2)));
                tmin = _mm_max_ps(tn, tmin);
                tmax = _mm_min_ps(_mm_mul_ps(_mm_sub_ps(f, o[k]), iv[k]), tmax);
                between = _mm_max_ps(tb, between);
                child[h] = _mm_max_ps(tc, child[h]);
            }
            _mm_store_ps(entry + 4 * h, tmin);
            int absent = _mm_movemask_ps(_mm_load_ps(reinterpret_cast<const float*>(q.count) + 4 * h));
            r.met |= (~(_mm_movemask_ps(_mm_cmpgt_ps(tmin, tmax)) | absent) & 15) << (4 * h);
            r.far_exit |= (_mm_movemask_ps(_mm_cmpgt_ps(tmin, _mm_shuffle_ps(tmin, tmin, _MM_SHUFFLE(2, 3, 0, 1)))) &
                           5) << (4 * h);
            // Lanes g g g' g': bit 0 is whether the first node between is farther.
            r.far_between |= (_mm_movemask_ps(_mm_cmpgt_ps(between, _mm_shuffle_ps(between, between,
                                                                                       _MM_SHUFFLE(1, 0, 3, 2)))) &
                              1) << (2 * h);
        }
        r.far_child = _mm_movemask_ps(_mm_cmpgt_ps(child[0], child[1])) & 1;
        return r;
    }
    // Tests the oct's exits, puts every met one but the first in the binary
    // walk's order on the stack, the last lowest, and gives the first's
    // reference and count (false when none is met).
    template <bool Widened, bool, class Oct, class Block>
    bool visit(const Oct& q, const Block* blocks, WalkStack& stack, int& top, uint32_t& ref,
               uint32_t& count) const {
        alignas(16) float t[8];
        OctTest r = test<Widened>(q, t);
        if (r.met == 0) return false;
        if constexpr (!Widened) {
            const __m128i* counts = reinterpret_cast<const __m128i*>(q.count);
            const __m128i none = _mm_setzero_si128();
            int leaves = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_load_si128(counts), none))) |
                         _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_load_si128(counts + 1), none))) << 4;
            fetch_leaves(blocks, q.ref, r.met & ~leaves);
        }
        // The exits' bits moved to their places in the binary walk's order,
        // 4 (child) + 2 (node between) + exit, each level nearer first.
        int order = swap_bits(r.met, r.far_exit, 1);
        order = swap_bits(order, (r.far_between & 1) * 0x03 | (r.far_between >> 2) * 0x30, 2);
        order = swap_bits(order, r.far_child * 0x0f, 4);
        int x = push(q.ref, q.count, t, r, order, stack, top);
        ref = q.ref[x];
        count = q.count[x];
        return true;
    }
    // Puts every exit of `order` (bits by place) but the first on the
    // stack, the last lowest, and returns the first.
    static int push(const uint32_t ref[8], const uint32_t count[8], const float t[8], const OctTest& r,
                    int order, WalkStack& stack, int& top) {
        for (int rest = order & (order - 1); rest != 0;) {
            int p = 31 - __builtin_clz(unsigned(rest));
            rest ^= 1 << p;
            int x = exit_at(r, p);
            stack.ref[top] = ref[x];
            stack.count[top] = count[x];
            stack.entry[top] = t[x];
            ++top;
        }
        return exit_at(r, __builtin_ctz(unsigned(order)));
    }
};

// For each set of places (8 bits), the places in it from the last down,
// packed to the front: the push order of an oct's exits.
struct PlacesDown {
    uint8_t place[256][8];
    constexpr PlacesDown() : place{} {
        for (int m = 0; m < 256; ++m) {
            int n = 0;
            for (int p = 7; p >= 0; --p)
                if (m >> p & 1) place[m][n++] = uint8_t(p);
        }
    }
};
constexpr PlacesDown kPlacesDown;

// For each key of nearer-side bits (see AvxBoxes::visit), the exit at each
// place of the binary walk's order: as exit_at. The top bit of a key takes
// no part, so the rows need no mask on the way and are 8 bytes, a scaled
// index.
struct PlacesExits {
    uint8_t exit[256][8];
    constexpr PlacesExits() : exit{} {
        for (int key = 0; key < 256; ++key)
            for (int p = 0; p < 8; ++p) {
                int c = (p >> 2) ^ (key >> 2 & 1);
                int g = (p >> 1 & 1) ^ (key >> (3 + 3 * c) & 1);
                int j = 2 * c + g;
                exit[key][p] = uint8_t(2 * j + ((p & 1) ^ (key >> (j + (j & 2)) & 1)));
            }
    }
};
alignas(64) constexpr PlacesExits kPlacesExits;

// Eight lanes at once, where the processor has AVX2. The same operations
// lane for lane (no fused multiply-add), so the same bits.
//
// The rows to read are the segment's (Planes), not fixed per octant of the
// direction when compiling: eight copies of the walk cost more in code and
// in the guessed jump between them than the rows' registers save.
struct AvxBoxes {
    __m256 o[3], iv[3], ne[3], limit;
    Planes planes;
    [[gnu::target("avx2")]] explicit AvxBoxes(const Planes& p) : planes(p) {
        for (int k = 0; k < 3; ++k) {
            o[k] = _mm256_set1_ps(p.origin[k]);
            iv[k] = _mm256_set1_ps(p.inv[k]);
            ne[k] = _mm256_set1_ps(p.near_extension[k]);
        }
        limit = _mm256_setzero_ps();
    }
    [[gnu::target("avx2")]] void set_reach(float reach) { limit = _mm256_set1_ps(reach); }
    // As SseBoxes::visit. The three levels' nearer-side bits
    // form one key (exit pairs 0-3 at bits 0, 1, 4, 5, the children at bit
    // 2, child c's nodes between at bit 3 + 3c) that picks the exit at each
    // place; the
    // met exits then move to their places with one permute, and all eight
    // lanes are stored in push order with no branch, the top moving by the
    // number that count.
    //
    // With Finite (every inverse finite) no t is NaN, so the maxima and
    // minima over the axes are taken as trees rather than one after another.
    template <bool Widened, bool Finite, class Oct, class Block>
    [[gnu::target("avx2")]] bool visit(const Oct& q, const Block* blocks, WalkStack& stack, int& top,
                                       uint32_t& ref, uint32_t& count) const {
        const __m256 zero = _mm256_setzero_ps();
        __m256 tn[3], tf[3], tb[3], tc[3];
        for (int k = 0; k < 3; ++k) {
            __m256 n = _mm256_load_ps(q.lanes + planes.near_at[k]);
            __m256 f = _mm256_load_ps(q.lanes + planes.far_at[k]);
            if constexpr (Widened) {
                n = _mm256_sub_ps(n, ne[k]);
                f = _mm256_add_ps(f, ne[k]);
            }
            tn[k] = _mm256_mul_ps(_mm256_sub_ps(n, o[k]), iv[k]);
            tf[k] = _mm256_mul_ps(_mm256_sub_ps(f, o[k]), iv[k]);
            // A NaN near t counts as -infinity (see OctTest).
            if constexpr (!Finite) tn[k] = _mm256_max_ps(tn[k], _mm256_set1_ps(-kInf));
            tb[k] = _mm256_min_ps(tn[k], _mm256_permute_ps(tn[k], _MM_SHUFFLE(2, 3, 0, 1)));
            tc[k] = _mm256_min_ps(tb[k], _mm256_permute_ps(tb[k], _MM_SHUFFLE(1, 0, 3, 2)));
        }
        __m256 tmin, tmax;
        if constexpr (Finite) {
            tmin = _mm256_max_ps(_mm256_max_ps(tn[0], tn[1]), _mm256_max_ps(tn[2], zero));
            tmax = _mm256_min_ps(_mm256_min_ps(tf[0], tf[1]), _mm256_min_ps(tf[2], limit));
        } else {
            tmin = zero, tmax = limit;
            for (int k = 0; k < 3; ++k) {
                tmin = _mm256_max_ps(tn[k], tmin);
                tmax = _mm256_min_ps(tf[k], tmax);
            }
        }
        // Entries of the nodes between (each twice: g0 g0 g1 g1 | g2 g2 g3
        // g3) and of the children (c0 four times | c1 four times).
        __m256 between = _mm256_max_ps(_mm256_max_ps(tb[0], tb[1]), _mm256_max_ps(tb[2], zero));
        __m256 child = _mm256_max_ps(_mm256_max_ps(tc[0], tc[1]), _mm256_max_ps(tc[2], zero));
        // Laid out for the pair compare below: firsts c0 g0 | g2, seconds
        // c1 g1 | g3, at the places the shuffles read.
        __m256 upper_first = _mm256_blend_ps(_mm256_permute_ps(between, _MM_SHUFFLE(0, 0, 0, 0)), child, 0x01);
        __m256 upper_second = _mm256_blend_ps(_mm256_permute_ps(between, _MM_SHUFFLE(2, 2, 2, 2)),
                                              _mm256_permute2f128_ps(child, child, 0x01), 0x02);
        // Sign bits: missed, or absent.
        __m256 missed = _mm256_or_ps(_mm256_cmp_ps(tmin, tmax, _CMP_GT_OS),
                                     _mm256_load_ps(reinterpret_cast<const float*>(q.count)));
        int missed_bits = _mm256_movemask_ps(missed);
        if (missed_bits == 255) return false;
        if constexpr (!Widened) {
            // Inner exits have count 0; absent ones are missed.
            __m256i inner = _mm256_cmpeq_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(q.count)),
                                               _mm256_setzero_si256());
            fetch_leaves(blocks, q.ref, ~(missed_bits | _mm256_movemask_ps(_mm256_castsi256_ps(inner))) & 255);
        }
        // Each pair's first entry against its second, in one compare:
        // exits 0-3 and children and child 0's nodes between, then exits 4-7
        // and child 1's nodes between (the last bit takes no part).
        __m256 firsts = _mm256_shuffle_ps(tmin, upper_first, _MM_SHUFFLE(2, 0, 2, 0));
        __m256 seconds = _mm256_shuffle_ps(tmin, upper_second, _MM_SHUFFLE(3, 1, 3, 1));
        const uint8_t* at = kPlacesExits.exit[_mm256_movemask_ps(_mm256_cmp_ps(firsts, seconds, _CMP_GT_OS))];
        __m256i exits = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
        // The references and counts by place, laid down while the order is
        // still being worked out, so that the next step's reference is one
        // load after the order, not two.
        alignas(32) uint32_t placed_ref[8], placed_count[8];
        __m256i refs = _mm256_permutevar8x32_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(q.ref)), exits);
        __m256i counts =
            _mm256_permutevar8x32_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(q.count)), exits);
        _mm256_store_si256(reinterpret_cast<__m256i*>(placed_ref), refs);
        _mm256_store_si256(reinterpret_cast<__m256i*>(placed_count), counts);
        // Bits 8 and up stay set in `open`, so the first place needs no mask.
        unsigned open = ~unsigned(_mm256_movemask_ps(_mm256_permutevar8x32_ps(missed, exits)));
        unsigned rest = open & (open - 1) & 255;
        __m256i down = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPlacesDown.place[rest])));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(stack.ref + top), _mm256_permutevar8x32_epi32(refs, down));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(stack.count + top), _mm256_permutevar8x32_epi32(counts, down));
        _mm256_storeu_ps(stack.entry + top,
                         _mm256_permutevar8x32_ps(tmin, _mm256_permutevar8x32_epi32(exits, down)));
        top += __builtin_popcount(rest);
        int first = __builtin_ctz(open);
        ref = placed_ref[first];
        count = placed_count[first];
        return true;
    }
};

std::atomic<bool> g_four_lanes{false};

bool have_avx2() {
    // Initialised here too, so that a query made before main (from another
    // static initialiser) does not read the feature bits unset.
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return have;
}

// Whether the node test keeps nesting in order for this segment: for boxes
// one inside the other, the inner one is met only where the outer one is,
// and its entry is not below the outer one's. That holds with a finite
// origin and a finite extension of 0 or more (so widened boxes stay boxes)
// when every inverse is finite and not 0, or +infinity (a direction of
// exactly 0: t is then -infinity, NaN or +infinity for a plane before, at or
// after the origin, and the rules' NaN replacement makes the NaN count as
// -infinity on the near side and +infinity on the far side). Differences
// and products round monotonically, so from an outer box to an inner one
// the near planes' t only grow and the far planes' only fall. An inverse
// of -infinity (a negative direction too small to invert) or 0 (an infinite
// direction) breaks this; such segments take the binary walk itself.
inline bool nested_order(Vec3 origin, Vec3 inv, Vec3 extension) {
    const float iv[3] = {inv.x, inv.y, inv.z}, e[3] = {extension.x, extension.y, extension.z};
    if (!finite(origin)) return false;
    for (int k = 0; k < 3; ++k) {
        bool usable = iv[k] == kInf || (std::isfinite(iv[k]) && iv[k] != 0.0f);
        if (!usable || !(e[k] >= 0.0f) || !std::isfinite(e[k])) return false;
    }
    return true;
}

} // namespace

void set_collision_lanes(CollisionLanes lanes) {
    g_four_lanes.store(lanes == CollisionLanes::four, std::memory_order_relaxed);
}

CollisionLanes collision_lanes() {
    return g_four_lanes.load(std::memory_order_relaxed) || !have_avx2() ? CollisionLanes::four
                                                                        : CollisionLanes::eight;
}

// Walks the tree nearest child first, calling leaf(first block, triangle
// count, best) for every leaf reached. The leaf may lower `best`; a best that
// is not 0 or more (negative, or NaN from a non-finite segment) ends the walk.
//
// It reaches the leaves the binary walk over `nodes` reaches, in its order:
// that walk visits a node when it lies on the segment and its entry is not
// beyond best + slack at the time the node's turn comes, children nearer
// first (the left one on equal entries). A node's entry does not depend on
// best, and best only falls, so a check at the node's turn also covers the
// check made when its parent pushed it. On a segment that keeps nesting in
// order, a node inside a met node's box that is met itself has all the
// nodes above it met, and its entry is not below theirs, so its own check at
// its turn covers theirs: an exit of an oct counts when it is met now
// (within the present best + slack), and is checked again when its turn
// comes. The first exit in the binary walk's order is visited at once; the
// others go on the stack, the last lowest. Other segments take the binary
// walk itself, node by node.
//
// With the depth limit of 60 a path meets at most 21 octs (the inner nodes
// at depths 0, 3, ... 60), each leaving at most seven entries: the stack
// stays below 148. The binary walk leaves at most one per level, 62.
struct CollisionWalk {
    template <class Boxes, bool Widened, bool Finite, class Leaf>
    [[gnu::always_inline]] static inline void run(const CollisionTree& tree, Boxes& boxes,
                                                  float& best, Leaf& leaf) {
        WalkStack stack;
        int top = 0;
        uint32_t ref = tree.root_ref_, count = tree.root_count_;
        const CollisionTree::Oct* octs = tree.octs_.data();
        const CollisionTree::LeafBlock* blocks = tree.blocks_.data();
        // best + slack changes only in leaves.
        float reach = best + kSlack;
        boxes.set_reach(reach);
        for (;;) {
            if (count == 0) {
                const CollisionTree::Oct& q =
                    *reinterpret_cast<const CollisionTree::Oct*>(reinterpret_cast<const uint64_t*>(octs) + ref);
                if (boxes.template visit<Widened, Finite>(q, blocks, stack, top, ref, count)) continue;
            } else {
                leaf(ref, count, best);
                if (!(best >= 0.0f)) return;
                reach = best + kSlack;
                boxes.set_reach(reach);
            }
            for (;;) {
                if (top == 0) return;
                --top;
                if (stack.entry[top] > reach) continue;
                ref = stack.ref[top];
                count = stack.count[top];
                break;
            }
        }
    }

    template <bool Widened, class Leaf>
    static void four(const CollisionTree& tree, Vec3 origin, Vec3 inv, Vec3 extension, float& best,
                     Leaf& leaf) {
        SseBoxes boxes(Planes(origin, inv, extension));
        run<SseBoxes, Widened, false>(tree, boxes, best, leaf);
    }

    template <bool Widened, class Leaf>
    [[gnu::target("avx2")]] static void eight(const CollisionTree& tree, Vec3 origin, Vec3 inv,
                                              Vec3 extension, float& best, Leaf& leaf) {
        AvxBoxes boxes(Planes(origin, inv, extension));
        if (std::isfinite(inv.x) && std::isfinite(inv.y) && std::isfinite(inv.z))
            run<AvxBoxes, Widened, true>(tree, boxes, best, leaf);
        else
            run<AvxBoxes, Widened, false>(tree, boxes, best, leaf);
    }

    // The rules' walk as they state it, for the segments above.
    template <class Leaf>
    static void binary(const CollisionTree& tree, Vec3 origin, Vec3 inv, Vec3 extension,
                       float root_entry, float& best, Leaf& leaf) {
        struct Entry {
            uint32_t node;
            float entry;
        };
        Entry stack[kStackSize];
        int top = 0;
        stack[top++] = {0, root_entry};
        const std::vector<CollisionTree::Node>& nodes = tree.nodes;
        while (top > 0 && best >= 0.0f) {
            Entry& e = stack[top - 1];
            if (e.entry > best + kSlack) {
                --top;
                continue;
            }
            const CollisionTree::Node& n = nodes[e.node];
            if (n.count > 0) {
                leaf(tree.slots_[e.node], n.count, best);
                --top;
                continue;
            }
            uint32_t left = e.node + 1, right = n.index;
            float tl = 0.0f, tr = 0.0f;
            bool hl = node_test(nodes[left], origin, inv, extension, best, tl);
            bool hr = node_test(nodes[right], origin, inv, extension, best, tr);
            if (hl && hr) {
                Entry near = tl <= tr ? Entry{left, tl} : Entry{right, tr};
                e = tl <= tr ? Entry{right, tr} : Entry{left, tl};
                stack[top++] = near;
            } else if (hl || hr) {
                e = hl ? Entry{left, tl} : Entry{right, tr};
            } else {
                --top;
            }
        }
    }
};

template <bool Widened, class Leaf>
void CollisionTree::walk(Vec3 origin, Vec3 direction, Vec3 extension, float& best,
                         Leaf&& leaf) const {
    if (nodes.empty()) return;
    Vec3 inv{inverse(direction.x), inverse(direction.y), inverse(direction.z)};
    float root_entry;
    bool nested = nested_order(origin, inv, extension);
    // On a segment that keeps nesting in order, an oct's exits lie inside
    // the root's box, so none is met when the root is not: the oct walk needs
    // no test of its own for an inner root.
    if ((!nested || nodes[0].count > 0) && !node_test(nodes[0], origin, inv, extension, best, root_entry))
        return;
    if (!nested)
        CollisionWalk::binary(*this, origin, inv, extension, root_entry, best, leaf);
    else if (collision_lanes() == CollisionLanes::eight)
        CollisionWalk::eight<Widened>(*this, origin, inv, extension, best, leaf);
    else
        CollisionWalk::four<Widened>(*this, origin, inv, extension, best, leaf);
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
    // order, so the last of equally near triangles still wins. A value that
    // is not a number fails every bound: it is no hit, where a NaN fraction
    // would pass every caller's "below 1" as a hit in front of the eye.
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
            __m128 keep = _mm_cmpge_ps(_mm_and_ps(det, abs_mask), tiny);
            __m128 inv_det = _mm_div_ps(one, det);
            // s = from - A, u = (s . p) / det
            __m128 sx = _mm_sub_ps(fx, _mm_load_ps(k.a[0]));
            __m128 sy = _mm_sub_ps(fy, _mm_load_ps(k.a[1]));
            __m128 sz = _mm_sub_ps(fz, _mm_load_ps(k.a[2]));
            __m128 u = _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(sx, px), _mm_mul_ps(sy, py)),
                                             _mm_mul_ps(sz, pz)),
                                  inv_det);
            keep = _mm_and_ps(keep, _mm_and_ps(_mm_cmpge_ps(u, zero), _mm_cmple_ps(u, one)));
            // q = s x e1, v = (d . q) / det, t = (e2 . q) / det
            __m128 qx = _mm_sub_ps(_mm_mul_ps(sy, e1z), _mm_mul_ps(sz, e1y));
            __m128 qy = _mm_sub_ps(_mm_mul_ps(sz, e1x), _mm_mul_ps(sx, e1z));
            __m128 qz = _mm_sub_ps(_mm_mul_ps(sx, e1y), _mm_mul_ps(sy, e1x));
            __m128 v = _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, qx), _mm_mul_ps(dy, qy)),
                                             _mm_mul_ps(dz, qz)),
                                  inv_det);
            keep = _mm_and_ps(keep, _mm_and_ps(_mm_cmpge_ps(v, zero),
                                               _mm_cmple_ps(_mm_add_ps(u, v), one)));
            __m128 t = _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(e2x, qx), _mm_mul_ps(e2y, qy)),
                                             _mm_mul_ps(e2z, qz)),
                                  inv_det);
            keep = _mm_and_ps(keep, _mm_cmpge_ps(t, zero));
            uint32_t lanes = std::min(count - done, 4u);
            int mask = _mm_movemask_ps(keep) & ((1 << lanes) - 1);
            if (mask == 0) continue;
            alignas(16) float ts[4];
            _mm_store_ps(ts, t);
            for (uint32_t l = 0; l < lanes; ++l) {
                if (!(mask >> l & 1) || ts[l] > b) continue;
                b = ts[l];
                found = static_cast<int32_t>(k.triangle[l]);
                // Its normal and layer are read once the walk is done; fetch
                // them now (a record may straddle two lines).
                _mm_prefetch(reinterpret_cast<const char*>(&triangles[uint32_t(found)].normal), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(&triangles[uint32_t(found)].layer), _MM_HINT_T0);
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
