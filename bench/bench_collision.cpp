// Collision tree: build time, query rates and the gain over testing every
// triangle. The query figures bound how many soldiers and bots one server
// tick can move and shoot for. Segment casts and the build are also run
// beside Embree on one thread, on the same triangles and segments in the same
// process; the ratio counter is the tree's rate over Embree's (above 1 the
// tree is faster).
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <chrono>

#include <cmath>
#include <random>
#include <span>
#include <vector>

#include "eng/collision.h"

namespace {

using eng::CollisionTree;
using eng::Vec3;

struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
    std::vector<uint8_t> layers;
    void tri(Vec3 a, Vec3 b, Vec3 c) {
        uint32_t base = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c});
        indices.insert(indices.end(), {base, base + 1, base + 2});
        layers.push_back(static_cast<uint8_t>(layers.size() % 13));
    }
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        tri(a, b, c);
        tri(a, c, d);
    }
};

// Triangles of up to 80 units scattered through a 6000-unit cube.
Mesh soup(int count) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> pos(-3000, 3000), off(-40, 40);
    Mesh m;
    for (int i = 0; i < count; ++i) {
        Vec3 c{pos(rng), pos(rng), pos(rng)};
        m.tri({c.x + off(rng), c.y + off(rng), c.z + off(rng)},
              {c.x + off(rng), c.y + off(rng), c.z + off(rng)},
              {c.x + off(rng), c.y + off(rng), c.z + off(rng)});
    }
    return m;
}

// A map-like level: a tessellated 8000 x 8000 ground with gentle height,
// boxes (crates, houses) standing on it and stairs; about 50k triangles.
Mesh level() {
    Mesh m;
    const int grid = 100;
    const float cell = 80;
    auto height = [](float x, float z) { return 30.0f * std::sin(x * 0.002f) * std::cos(z * 0.0017f); };
    for (int i = 0; i < grid; ++i)
        for (int j = 0; j < grid; ++j) {
            float x0 = -4000 + i * cell, z0 = -4000 + j * cell, x1 = x0 + cell, z1 = z0 + cell;
            m.quad({x0, height(x0, z0), z0}, {x0, height(x0, z1), z1}, {x1, height(x1, z1), z1},
                   {x1, height(x1, z0), z0});
        }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-3800, 3800), size(40, 400), tall(60, 600);
    auto box = [&](Vec3 lo, Vec3 hi) {
        Vec3 p[8];
        for (int i = 0; i < 8; ++i)
            p[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        m.quad(p[0], p[4], p[6], p[2]);
        m.quad(p[1], p[3], p[7], p[5]);
        m.quad(p[0], p[1], p[5], p[4]);
        m.quad(p[2], p[6], p[7], p[3]);
        m.quad(p[0], p[2], p[3], p[1]);
        m.quad(p[4], p[5], p[7], p[6]);
    };
    while (m.layers.size() < 50000) {
        float x = pos(rng), z = pos(rng), w = size(rng), d = size(rng);
        if (m.layers.size() % 5 == 0) {
            for (int s = 0; s < 10; ++s)
                box({x + s * 30, -40, z}, {x + s * 30 + 30, 20.0f * (s + 1), z + 120});
        } else {
            box({x, -40, z}, {x + w, tall(rng), z + d});
        }
    }
    return m;
}

CollisionTree build(const Mesh& m) {
    CollisionTree t;
    t.build(m.vertices, m.indices, m.layers);
    return t;
}

struct Queries {
    std::vector<Vec3> from, to;
};

// Shots: from head height towards random points up to 3000 away. Moves:
// short steps of a soldier-sized box, as a movement tick makes them.
Queries shots(int n, float world, float ground) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(-world, world), dir(-3000, 3000), up(-300, 300);
    Queries q;
    for (int i = 0; i < n; ++i) {
        Vec3 f{pos(rng), ground + 150, pos(rng)};
        q.from.push_back(f);
        q.to.push_back({f.x + dir(rng), f.y + up(rng), f.z + dir(rng)});
    }
    return q;
}

Queries steps(int n, float world, float ground) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-world, world), step(-12, 12), fall(-15, 2);
    Queries q;
    for (int i = 0; i < n; ++i) {
        Vec3 f{pos(rng), ground + 60, pos(rng)};
        q.from.push_back(f);
        q.to.push_back({f.x + step(rng), f.y + fall(rng), f.z + step(rng)});
    }
    return q;
}

const Vec3 kSoldier{16, 36, 16};

// Every triangle on its own, one single-triangle tree each, combined by the
// queries' own rules (the nearest; for a sweep, a start inside ends it): the
// baseline the tree must beat. The queries read the layout the build makes,
// so a hand-made one-leaf tree would no longer be brute force.
struct Flat {
    std::vector<CollisionTree> one;
    eng::CollisionHit ray_cast(Vec3 from, Vec3 to) const {
        eng::CollisionHit best;
        for (const CollisionTree& t : one) {
            eng::CollisionHit h = t.ray_cast(from, to);
            if (h.triangle >= 0 && h.fraction <= best.fraction) best = h;
        }
        return best;
    }
    eng::CollisionHit sweep(Vec3 from, Vec3 to, Vec3 half) const {
        eng::CollisionHit best;
        for (const CollisionTree& t : one) {
            eng::CollisionHit h = t.sweep(from, to, half);
            if (h.started_inside) return h;
            if (h.triangle >= 0 && h.fraction < best.fraction) best = h;
        }
        return best;
    }
};

Flat flat(const Mesh& m) {
    Flat f;
    f.one.resize(m.layers.size());
    for (size_t i = 0; i < m.layers.size(); ++i)
        f.one[i].build(std::span(m.vertices), std::span(m.indices).subspan(3 * i, 3), std::span(m.layers).subspan(i, 1));
    return f;
}

void BM_Build(benchmark::State& state) {
    Mesh m = soup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CollisionTree t = build(m);
        benchmark::DoNotOptimize(t.nodes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Build)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_BuildLevel(benchmark::State& state) {
    Mesh m = level();
    for (auto _ : state) {
        CollisionTree t = build(m);
        benchmark::DoNotOptimize(t.nodes.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(m.layers.size()));
}
BENCHMARK(BM_BuildLevel)->Unit(benchmark::kMillisecond);

template <bool Sweep, class Tree>
void run_queries(benchmark::State& state, const Tree& tree, const Queries& q) {
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        eng::CollisionHit h = Sweep ? tree.sweep(q.from[i], q.to[i], kSoldier) : tree.ray_cast(q.from[i], q.to[i]);
        hits += h.triangle >= 0;
        benchmark::DoNotOptimize(h);
        if (++i == q.from.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_share"] = double(hits) / double(state.iterations());
}

const Mesh& soup50k() { static Mesh m = soup(50000); return m; }
const Mesh& level50k() { static Mesh m = level(); return m; }

void BM_RaySoup(benchmark::State& s) { static auto t = build(soup50k()); run_queries<false>(s, t, shots(4096, 3000, 0)); }
void BM_SweepSoup(benchmark::State& s) { static auto t = build(soup50k()); run_queries<true>(s, t, steps(4096, 3000, 0)); }
void BM_RayLevel(benchmark::State& s) { static auto t = build(level50k()); run_queries<false>(s, t, shots(4096, 3800, 0)); }
void BM_SweepLevel(benchmark::State& s) { static auto t = build(level50k()); run_queries<true>(s, t, steps(4096, 3800, 0)); }
void BM_RayLevelBrute(benchmark::State& s) { static auto t = flat(level50k()); run_queries<false>(s, t, shots(4096, 3800, 0)); }
void BM_SweepLevelBrute(benchmark::State& s) { static auto t = flat(level50k()); run_queries<true>(s, t, steps(4096, 3800, 0)); }
void BM_RaySoupBrute(benchmark::State& s) { static auto t = flat(soup50k()); run_queries<false>(s, t, shots(4096, 3000, 0)); }
void BM_SweepSoupBrute(benchmark::State& s) { static auto t = flat(soup50k()); run_queries<true>(s, t, steps(4096, 3000, 0)); }

void BM_OverlapLevel(benchmark::State& state) {
    static auto t = build(level50k());
    Queries q = steps(4096, 3800, 0);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.overlap(q.from[i], kSoldier));
        if (++i == q.from.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RaySoup);
BENCHMARK(BM_SweepSoup);
BENCHMARK(BM_RayLevel);
BENCHMARK(BM_SweepLevel);
BENCHMARK(BM_OverlapLevel);
BENCHMARK(BM_RaySoupBrute)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SweepSoupBrute)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RayLevelBrute)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SweepLevelBrute)->Unit(benchmark::kMicrosecond);

// [SECTION] Beside Embree

// Embree gets the tree's own triangle list (the build's accepted triangles,
// in order), so a hit's triangle index means the same on both sides.
struct EmbreeScene {
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    // The device (Embree's thread pool, here one thread) is made once and
    // kept out of the build's time.
    EmbreeScene(RTCDevice shared, const CollisionTree& t) : device(shared) {
        rtcRetainDevice(device);
        scene = rtcNewScene(device);
        RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        size_t n = t.triangles.size();
        auto* v = static_cast<float*>(
            rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * n));
        auto* idx = static_cast<unsigned*>(
            rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), n));
        for (size_t i = 0; i < n; ++i) {
            const auto& tr = t.triangles[i];
            const Vec3 c[3] = {tr.corner_a, tr.corner_b, tr.corner_c};
            for (int k = 0; k < 3; ++k) {
                v[9 * i + 3 * k] = c[k].x;
                v[9 * i + 3 * k + 1] = c[k].y;
                v[9 * i + 3 * k + 2] = c[k].z;
                idx[3 * i + k] = unsigned(3 * i + k);
            }
        }
        rtcCommitGeometry(g);
        rtcAttachGeometry(scene, g);
        rtcReleaseGeometry(g);
        rtcCommitScene(scene);
    }
    ~EmbreeScene() {
        rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }
    // The segment as a ray with its length as the unit: tfar is the fraction.
    bool cast(Vec3 from, Vec3 to, float& fraction, int& triangle) const {
        RTCIntersectContext ctx;
        rtcInitIntersectContext(&ctx);
        RTCRayHit rh;
        rh.ray.org_x = from.x, rh.ray.org_y = from.y, rh.ray.org_z = from.z;
        rh.ray.dir_x = to.x - from.x, rh.ray.dir_y = to.y - from.y, rh.ray.dir_z = to.z - from.z;
        rh.ray.tnear = 0, rh.ray.tfar = 1, rh.ray.time = 0, rh.ray.mask = ~0u, rh.ray.id = 0, rh.ray.flags = 0;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &ctx, &rh);
        if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return false;
        fraction = rh.ray.tfar;
        triangle = int(rh.hit.primID);
        return true;
    }
};

// Both sides agree on hit or miss and on where, to 1e-4 of the segment.
// The two triangle tests differ at edges and between coplanar triangles,
// so a few segments may disagree there; their share is reported and a
// share above 1 in 1,000 is an error.
bool check_against_embree(benchmark::State& state, const CollisionTree& t, const EmbreeScene& e,
                          const Queries& q) {
    size_t differ = 0;
    for (size_t i = 0; i < q.from.size(); ++i) {
        eng::CollisionHit h = t.ray_cast(q.from[i], q.to[i]);
        float f = 1;
        int tri = -1;
        bool hit = e.cast(q.from[i], q.to[i], f, tri);
        if (hit != (h.triangle >= 0) || (hit && std::fabs(f - h.fraction) > 1e-4f)) ++differ;
    }
    state.counters["differ_share"] = double(differ) / double(q.from.size());
    if (differ * 1000 > q.from.size()) {
        state.SkipWithError("Embree finds other hits");
        return false;
    }
    return true;
}

template <class Ours, class Theirs>
void side_by_side(benchmark::State& state, int per_round, Ours ours, Theirs theirs) {
    using clock = std::chrono::steady_clock;
    double t_ours = 0, t_theirs = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        auto a = clock::now();
        ours();
        auto b = clock::now();
        theirs();
        auto c = clock::now();
        t_ours += std::chrono::duration<double>(b - a).count();
        t_theirs += std::chrono::duration<double>(c - b).count();
        ++rounds;
    }
    double n = double(rounds) * per_round;
    state.counters["ours_per_s"] = n / t_ours;
    state.counters["peer_per_s"] = n / t_theirs;
    state.counters["ratio"] = t_theirs / t_ours;
}

void rays_vs_embree(benchmark::State& state, const Mesh& m, const Queries& q) {
    CollisionTree t = build(m);
    RTCDevice device = rtcNewDevice("threads=1");
    EmbreeScene e(device, t);
    rtcReleaseDevice(device);
    if (!check_against_embree(state, t, e, q)) return;
    side_by_side(
        state, int(q.from.size()),
        [&] {
            for (size_t i = 0; i < q.from.size(); ++i) benchmark::DoNotOptimize(t.ray_cast(q.from[i], q.to[i]));
        },
        [&] {
            for (size_t i = 0; i < q.from.size(); ++i) {
                float f;
                int tri;
                benchmark::DoNotOptimize(e.cast(q.from[i], q.to[i], f, tri));
            }
        });
}

void BM_RaySoupVsEmbree(benchmark::State& s) { rays_vs_embree(s, soup50k(), shots(4096, 3000, 0)); }
void BM_RayLevelVsEmbree(benchmark::State& s) { rays_vs_embree(s, level50k(), shots(4096, 3800, 0)); }

// The same on the four-lane walk every x86-64 processor has (the one a
// processor without AVX2 runs); Embree picks its own lanes either way.
template <void (*Run)(benchmark::State&)>
void on_four_lanes(benchmark::State& s) {
    eng::set_collision_lanes(eng::CollisionLanes::four);
    Run(s);
    eng::set_collision_lanes(eng::CollisionLanes::eight);
}
void BM_RaySoupVsEmbreeFourLanes(benchmark::State& s) { on_four_lanes<BM_RaySoupVsEmbree>(s); }
void BM_RayLevelVsEmbreeFourLanes(benchmark::State& s) { on_four_lanes<BM_RayLevelVsEmbree>(s); }

void BM_BuildSoupVsEmbree(benchmark::State& state) {
    const Mesh& m = soup50k();
    CollisionTree ref = build(m);
    RTCDevice device = rtcNewDevice("threads=1");
    side_by_side(
        state, 1,
        [&] {
            CollisionTree t = build(m);
            benchmark::DoNotOptimize(t.nodes.data());
        },
        [&] {
            EmbreeScene e(device, ref);
            benchmark::DoNotOptimize(e.scene);
        });
    rtcReleaseDevice(device);
}

BENCHMARK(BM_RaySoupVsEmbree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayLevelVsEmbree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaySoupVsEmbreeFourLanes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayLevelVsEmbreeFourLanes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSoupVsEmbree)->Unit(benchmark::kMillisecond);

} // namespace
