/*
 * Draws a crosshair from its settings as up to four arms, a ring and a dot, straight into an ImGui
 * draw list. Each setting is first forced into a finite range, then scaled to pixels, with the
 * centre and arms rounded to whole pixels so their edges stay sharp. The parts share one gap,
 * thickness and pair of colours, and each part's outline goes in before its fill.
 */
#include "client/world/hud/crosshair.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "client/settings/settings.h"

namespace tln::ui {

namespace {

// Beyond these a crosshair covers the whole picture anyway; they keep the
// pixel arithmetic finite and the ring's vertex count bounded.
constexpr float size_limit = 4096.0f;
constexpr float scale_limit = 64.0f;

// The finite test must come before the clamp, because std::clamp hands a NaN straight back. An
// infinity also takes the fallback, not the nearer limit.
float sane(float v, float low, float high, float fallback)
{
    if (!std::isfinite(v))
        return fallback;
    return std::clamp(v, low, high);
}

// Clamping keeps an out-of-range setting from spilling into the neighbouring colour's bits.
uint32_t channel(int v)
{
    return static_cast<uint32_t>(std::clamp(v, 0, 255));
}

// Segments grow with the radius and meet both limits without a jump: radius 5 gives 24, 50 gives
// 45 + 16 = 61, and 100 gives 96.
int ring_segments(float radius)
{
    const int k = static_cast<int>(0.9f * radius);
    if (k < 8)
        return 24;
    if (k < 80)
        return k + 16;
    return 96;
}

} // namespace

uint32_t crosshair_colour(const Crosshair& c)
{
    return channel(c.alpha) << 24 | channel(c.blue) << 16 | channel(c.green) << 8 | channel(c.red);
}

uint32_t crosshair_edge_colour(const Crosshair& c)
{
    // Black at two thirds of the crosshair's own alpha, so the edge fades along with it: 255 gives
    // 170.
    return (channel(c.alpha) * 170 / 255) << 24;
}

void draw_crosshair(ImDrawList* list, float x, float y, const Crosshair& c, float scale, float spread,
                    float gap_factor)
{
    if (list == nullptr || !std::isfinite(x) || !std::isfinite(y))
        return;
    scale = sane(scale, 0.0f, scale_limit, 1.0f);
    spread = sane(spread, 0.0f, size_limit, 0.0f);
    gap_factor = sane(gap_factor, 0.0f, scale_limit, 1.0f);
    const float length = sane(c.length, 0.0f, size_limit, 0.0f);
    const float thickness = sane(c.thickness, 0.0f, size_limit, 0.0f);
    const float gap = sane(c.gap, 0.0f, size_limit, 0.0f);
    const float dot_size = sane(c.dot_size, 0.0f, size_limit, 0.0f);
    const float ring_radius = sane(c.ring_radius, 0.0f, size_limit, 0.0f);

    const uint32_t colour = crosshair_colour(c);
    const uint32_t edge = crosshair_edge_colour(c);
    const float cx = std::floor(x + 0.5f), cy = std::floor(y + 0.5f);
    const float t = std::max(std::floor(thickness * scale + 0.5f), 1.0f);
    const float h = std::floor(t / 2);
    // Left unrounded because the ring uses it too; only the arms need whole pixels.
    const float g = (c.follow_spread ? gap + spread : gap) * scale;
    // gap_factor stretches the sideways gap alone.
    const float gx = std::floor(g * gap_factor + 0.5f), gy = std::floor(g + 0.5f);

    if (c.lines) {
        const float l = std::max(std::floor(length * scale + 0.5f), 1.0f);
        // Right, left, bottom, top: the top arm stays last so that a count of 3 leaves it out.
        const ImVec2 arms[4][2] = {
            {{cx + gx, cy - h}, {cx + gx + l, cy - h + t}},
            {{cx - gx - l, cy - h}, {cx - gx, cy - h + t}},
            {{cx - h, cy + gy}, {cx - h + t, cy + gy + l}},
            {{cx - h, cy - gy - l}, {cx - h + t, cy - gy}},
        };
        const int count = c.top_line ? 4 : 3;
        // All edges go in before any arm, so with a small gap no edge darkens a neighbouring arm.
        if (c.outline)
            for (int i = 0; i < count; ++i)
                list->AddRectFilled({arms[i][0].x - 1, arms[i][0].y - 1}, {arms[i][1].x + 1, arms[i][1].y + 1},
                                    edge);
        for (int i = 0; i < count; ++i)
            list->AddRectFilled(arms[i][0], arms[i][1], colour);
    }
    if (c.ring) {
        // Uses the mean of the sideways and upright gaps: g = 10 with gap_factor 1.5 gives 12.5,
        // plus the scaled ring radius.
        const float r = std::max(g * (gap_factor + 1) / 2 + scale * ring_radius, 1.5f);
        const int segments = ring_segments(r);
        // ImGui centres the stroke on the radius, so 2 more pixels of thickness show as 1 on each
        // side.
        if (c.outline)
            list->AddCircle({cx, cy}, r, edge, segments, t + 2);
        list->AddCircle({cx, cy}, r, colour, segments, t);
    }
    if (c.dot) {
        const float r = std::max(dot_size * scale, 1.0f);
        if (c.outline)
            list->AddCircleFilled({cx, cy}, r + 1, edge, 20);
        list->AddCircleFilled({cx, cy}, r, colour, 20);
    }
}

} // namespace tln::ui
