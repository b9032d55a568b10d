#include "gui/draw/shapes.h"

#include <algorithm>
#include <cmath>

#include "gui/motion.h"

namespace TlnGui {

namespace {

constexpr float pi = 3.14159265358979f;

int tolerance_count(float sweep, float r, int lo, int hi)
{
    float steps = std::ceil(std::fabs(sweep) / std::max(2.0f * std::acos(1.0f - 0.25f / r), 0.001f));
    if (!(steps >= float(lo))) return lo;
    if (steps >= float(hi)) return hi;
    return int(steps);
}

bool usable(const ImVec2& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

void StrokeArc(ImDrawList* list, const ImVec2& centre, const StrokeStyle& style, int segments,
               float radius, float a0, float a1)
{
    if (!list || !(radius > 0.0f) || !std::isfinite(radius)) return;
    if (!std::isfinite(a0) || !std::isfinite(a1) || !usable(centre)) return;
    float sweep = a1 - a0;
    int k;
    if (segments > 0) {
        k = segments;
    } else {
        float r = radius + style.Width * 0.5f;
        if (!(r > 0.25f))
            k = sweep > 0.0f ? 3 : 2;
        else
            k = tolerance_count(sweep, r, 1, 256) + 1;
    }
    ImVector<ImVec2>& out = GetStrokeScratch().Outline;
    out.resize(k + 1);
    for (int i = 0; i <= k; ++i) {
        float a = a0 + (float(i) / float(k)) * sweep;
        out[i] = ImVec2(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    StrokePolyline(list, out.Data, out.Size, style, false);
}

void StrokeCircle(ImDrawList* list, const ImVec2& centre, const StrokeStyle& style, int segments,
                  float radius)
{
    if (!list || !(radius > 0.0f) || !std::isfinite(radius) || !usable(centre)) return;
    int k;
    if (segments > 0) {
        k = segments;
    } else {
        float r = radius + style.Width * 0.5f;
        k = !(r > 0.25f) ? 2 : tolerance_count(2.0f * pi, r, 1, 256);
    }
    k = std::max(k, 8);
    ImVector<ImVec2>& out = GetStrokeScratch().Outline;
    out.resize(k);
    for (int i = 0; i < k; ++i) {
        float a = (float(i) / float(k)) * 2.0f * pi - pi * 0.5f;
        out[i] = ImVec2(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    StrokePolyline(list, out.Data, out.Size, style, true);
}

float PolylineLength(const ImVec2* points, int n, bool closed)
{
    if (!points || n < 2) return 0.0f;
    float total = 0.0f;
    for (int i = 1; i < n; ++i)
        total += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    if (closed && n > 2) total += std::hypot(points[0].x - points[n - 1].x, points[0].y - points[n - 1].y);
    return total;
}

void FlattenCubic(ImVector<ImVec2>* out, ImVec2 p0, ImVec2 p1, ImVec2 p2, ImVec2 p3, int depth,
                  float tolerance)
{
    if (depth <= 12) {
        float dx = p3.x - p0.x, dy = p3.y - p0.y;
        float e1 = (p1.x - p3.x) * dy - (p1.y - p3.y) * dx;
        float e2 = (p2.x - p3.x) * dy - (p2.y - p3.y) * dx;
        float e = std::fabs(e1) + std::fabs(e2);
        if (e * e >= tolerance * tolerance * (dx * dx + dy * dy)) {
            ImVec2 a((p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f);
            ImVec2 b((p1.x + p2.x) * 0.5f, (p1.y + p2.y) * 0.5f);
            ImVec2 c((p2.x + p3.x) * 0.5f, (p2.y + p3.y) * 0.5f);
            ImVec2 ab((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
            ImVec2 bc((b.x + c.x) * 0.5f, (b.y + c.y) * 0.5f);
            ImVec2 m((ab.x + bc.x) * 0.5f, (ab.y + bc.y) * 0.5f);
            FlattenCubic(out, p0, a, ab, m, depth + 1, tolerance);
            FlattenCubic(out, m, bc, c, p3, depth + 1, tolerance);
            return;
        }
    }
    out->push_back(p3);
}

namespace {

ImVec2 unit(ImVec2 v)
{
    float l = std::hypot(v.x, v.y);
    return l > 1e-6f ? ImVec2(v.x / l, v.y / l) : ImVec2(0.0f, 0.0f);
}

} // namespace

int RoundPolylineCorners(const ImVec2* src, int n, bool closed, ImVec2* dst, int capacity,
                         float radius)
{
    if (!src || !dst || n < 1 || capacity < 1) return 0;
    if (n < 3 || !(radius > 0.0f)) {
        int m = std::min(n, capacity);
        for (int i = 0; i < m; ++i) dst[i] = src[i];
        return m;
    }
    int w = 0;
    if (!closed) dst[w++] = src[0];
    int first = closed ? 0 : 1, last = closed ? n - 1 : n - 2;
    for (int i = first; i <= last && w < capacity; ++i) {
        ImVec2 p = src[i];
        ImVec2 prev = src[(i + n - 1) % n], next = src[(i + 1) % n];
        ImVec2 f(prev.x - p.x, prev.y - p.y), e(next.x - p.x, next.y - p.y);
        ImVec2 fu = unit(f), eu = unit(e);
        float theta = std::acos(std::clamp(fu.x * eu.x + fu.y * eu.y, -1.0f, 1.0f));
        if (!(theta >= 0.08f) || theta > pi - 0.08f) {
            dst[w++] = p;
            continue;
        }
        float h = theta * 0.5f;
        float t = std::min(std::min(std::hypot(f.x, f.y), std::hypot(e.x, e.y)) * 0.5f,
                           radius / std::tan(h));
        float r = std::tan(h) * t;
        ImVec2 b = unit(ImVec2(fu.x + eu.x, fu.y + eu.y));
        float d = r / std::sin(h);
        ImVec2 c(p.x + b.x * d, p.y + b.y * d);
        float a1 = std::atan2(p.y + fu.y * t - c.y, p.x + fu.x * t - c.x);
        float a2 = std::atan2(p.y + eu.y * t - c.y, p.x + eu.x * t - c.x);
        float sweep = a2 - a1;
        if (sweep > pi) sweep -= 2.0f * pi;
        if (sweep < -pi) sweep += 2.0f * pi;
        int k = !(4.0f * r > 0.25f) ? (sweep != 0.0f ? 2 : 1) : tolerance_count(sweep, 4.0f * r, 1, 256);
        for (int j = 0; j <= k + 2 && w < capacity; ++j) {
            float a = a1 + float(j) * sweep / float(k + 2);
            dst[w++] = ImVec2(c.x + r * std::cos(a), c.y + r * std::sin(a));
        }
    }
    if (!closed && w < capacity) dst[w++] = src[n - 1];
    return w;
}

void StrokePolylineRounded(ImDrawList* list, const ImVec2* points, int n, const StrokeStyle& style,
                           bool closed, float radius)
{
    if (!list || !points || n < 2) return;
    ImVector<ImVec2>& out = GetStrokeScratch().Rounded;
    int capacity = n * 40 + 4;
    out.resize(capacity);
    int m = RoundPolylineCorners(points, n, closed, out.Data, capacity, radius);
    StrokePolyline(list, out.Data, m, style, closed);
}

float Pulse(float frequency, float min)
{
    if (!(frequency > 0.0f)) return 1.0f;
    float phase = LoopPhase(true, 1.0f / frequency, 0.25f);
    return (0.5f + 0.5f * std::sin(2.0f * pi * phase)) * (1.0f - min) + min;
}

} // namespace TlnGui
