/*
 * Turns the frame times fed to the per-frame step into two answers a host can ask for: an effects
 * level and the time it may sleep. The host's settings and the running state are two process-wide
 * records, read and changed without a lock. A host reports its own frame time before the step,
 * which uses it once and then clears it. The step stamps the clock last, and the wait functions
 * subtract what has passed since that stamp, so work done after the step shortens the sleep.
 */
#include "gui/frame_pacing.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace TlnGui {
namespace {

constexpr int max_level = 2;
constexpr float low_power_period = 2.0f;
constexpr float raise_after = 1.0f; // seconds over budget
constexpr float lower_after = 3.0f; // seconds well under budget
constexpr float well_under = 0.6f;  // of the budget
// Frame times summed in float fall a little short of the whole: 300 frames
// of 10 ms add up to 2.9999976 s, and 2 s counted down by 200 of them leave
// 0.0000016 s. This much short still counts as reached.
constexpr float sum_slack = 1e-4f;

struct Pacing {
    int level = 0;
    float smoothed = 0.0f;
    float over = 0.0f;
    float under = 0.0f;
    bool low_power = false;
    float low_power_countdown = 0.0f;
    double last_update = 0.0;
};

FramePacingSettings settings;
Pacing pacing;

double monotonic_now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void update_level(float dt)
{
    if (!settings.adaptive_quality) {
        pacing.level = std::clamp(settings.minimum_level, 0, max_level);
        pacing.over = pacing.under = 0.0f;
        return;
    }
    const int minimum = std::clamp(settings.minimum_level, 0, max_level);
    if (pacing.level < minimum) pacing.level = minimum;
    if (!(dt > 0.0f)) return;
    // A host's own measure replaces dt only as the load sample; the smoothing and the timers below
    // still run on dt.
    const float sample = settings.reported_frame_time >= 0.0f ? settings.reported_frame_time : dt;
    if (!(sample > 0.0f && sample <= 0.5f)) return; // stalls and nonsense say nothing of the load
    // The first sample is taken whole. Later ones close a 4 x dt share of the gap, at most all of
    // it: with dt at 0.01 s a jump from 10 to 20 ms shows as 10.4 ms after one frame.
    if (pacing.smoothed <= 0.0f)
        pacing.smoothed = sample;
    else
        pacing.smoothed += (sample - pacing.smoothed) * std::min(4.0f * dt, 1.0f);
    const float budget = std::max(std::isfinite(settings.frame_budget) ? settings.frame_budget : 0.0f, 0.001f);
    if (pacing.smoothed > budget) {
        pacing.over += dt;
        pacing.under = 0.0f;
        if (pacing.over >= raise_after - sum_slack) {
            pacing.level = std::min(pacing.level + 1, max_level);
            pacing.over = 0.0f;
        }
    } else if (pacing.smoothed < well_under * budget) {
        pacing.under += dt;
        pacing.over = 0.0f;
        if (pacing.under >= lower_after - sum_slack) {
            pacing.level = std::max(pacing.level - 1, minimum);
            pacing.under = 0.0f;
        }
    } else {
        // From 0.6 of the budget up to the budget itself the level holds and both timers start
        // again; at 0.02 s that is 12 to 20 ms, a gap that keeps the level from flickering.
        pacing.over = pacing.under = 0.0f;
    }
}

} // namespace

FramePacingSettings* GetFramePacingSettings()
{
    return &settings;
}

void SetSystemLowPower(int hint)
{
    settings.low_power_hint = hint;
    pacing.low_power = hint > 0; // -1 (unknown) is not low power, as the periodic re-read has it
}

bool GetSystemLowPower()
{
    return settings.low_power_hint > 0;
}

void ReportFrameTime(float seconds)
{
    settings.reported_frame_time = seconds;
}

int GetEffectsQuality()
{
    return pacing.level;
}

bool ShouldThrottleFrames()
{
    if (settings.mode == 2) return true;
    if (settings.mode == 1) return false;
    if (pacing.low_power) return true;
    return settings.throttle_when_unfocused && ImGui::GetCurrentContext() && ImGui::GetIO().AppFocusLost;
}

float GetFrameWaitTime(bool idle)
{
    const float elapsed = (float)(monotonic_now() - pacing.last_update);
    if (idle) {
        if (!ShouldThrottleFrames()) return 0.0f;
        const float rate = std::isfinite(settings.idle_rate) ? std::max(settings.idle_rate, 1.0f) : 1.0f;
        return std::max(0.0f, 1.0f / rate - elapsed);
    }
    float limit = std::isfinite(settings.max_wait) ? settings.max_wait : 0.0f;
    if (ImGui::GetCurrentContext()) {
        const ImGuiIO& io = ImGui::GetIO();
        if (io.WantTextInput) limit = std::min(limit, 0.25f);
        if (ImGui::IsAnyItemHovered()) limit = std::min(limit, 0.1f);
        for (int b = 0; b < 5; ++b)
            if (io.MouseDown[b]) limit = std::min(limit, 1.0f / 30.0f);
    }
    return std::max(0.0f, limit - elapsed);
}

float GetNextFrameWaitTime(bool idle)
{
    return GetFrameWaitTime(idle);
}

void UpdateFramePacing(float dt)
{
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    if (settings.mode == 0) {
        // A fresh state has the countdown at 0, so the first step in mode 0 reads the hint at
        // once; after that it is read every 2 s of frame time.
        pacing.low_power_countdown -= dt;
        if (pacing.low_power_countdown <= sum_slack) {
            pacing.low_power_countdown = low_power_period;
            pacing.low_power = settings.low_power_hint > 0;
        }
    }
    update_level(dt);
    settings.reported_frame_time = -1.0f;
    pacing.last_update = monotonic_now();
}

void ResetFramePacing()
{
    // The level restarts at 0 even under a higher minimum; the next step lifts it to the minimum
    // again.
    pacing = Pacing{};
}

} // namespace TlnGui
