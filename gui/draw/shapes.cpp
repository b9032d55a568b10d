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

float Pulse(float frequency, float min)
{
    if (!(frequency > 0.0f)) return 1.0f;
    float phase = LoopPhase(true, 1.0f / frequency, 0.25f);
    return (0.5f + 0.5f * std::sin(2.0f * pi * phase)) * (1.0f - min) + min;
}

} // namespace TlnGui
