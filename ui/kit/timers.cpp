/*
 * Keeps one clock reading, set from outside, and a map from effect name to the reading at which
 * that name was first asked for; progress is the difference of the two. Sliding is computed from
 * fading, so a fade and a slide under one name share a start. Pulses read the clock alone and
 * tweens go to the GUI layer by id, so forgetting a prefix touches neither.
 */
#include "ui/kit/timers.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "gui/easing.h"
#include "gui/motion.h"

namespace tln::ui {
namespace {

double clock_now = 0.0;
// Ordered, so that forgetting a prefix is one walk from its first match.
std::map<std::string, double, std::less<>> started;

} // namespace

void set_time(double seconds)
{
    clock_now = seconds;
}

double time()
{
    return clock_now;
}

float fade_progress(std::string_view name, float duration, float delay)
{
    auto it = started.find(name);
    if (it == started.end()) it = started.emplace(std::string(name), clock_now).first;
    // Subtracted in double and narrowed last, which keeps short effects precise on a large clock.
    // Started at 10 with a delay of 0.5 and a duration of 2, an effect at 11.5 is at 1.0 / 2 = 0.5
    // before easing.
    const float elapsed = (float)(clock_now - it->second - (double)delay);
    const float span = duration >= 0.01f ? duration : 0.01f; // NaN too
    float p = elapsed / span;
    if (!(p > 0.0f)) p = 0.0f; // NaN too
    if (p > 1.0f) p = 1.0f;
    if (p < 1.0f) TlnGui::MarkAnimating();
    return TlnGui::Ease(TlnGui::EasingCubicOut, p);
}

float slide_offset(std::string_view name, float distance, float duration, float delay)
{
    return distance * (1.0f - fade_progress(name, duration, delay));
}

void forget_timers(const char* prefix)
{
    if (!prefix) return;
    const std::string_view p(prefix);
    auto it = started.lower_bound(p);
    while (it != started.end() && it->first.compare(0, p.size(), p) == 0) it = started.erase(it);
}

float pulse(float frequency, float floor)
{
    TlnGui::MarkAnimating();
    const float v = 0.5f + 0.5f * std::sin(2.0f * 3.14159265358979f * frequency * (float)clock_now);
    return floor + (1.0f - floor) * v;
}

float tween(std::string_view name, float target, float duration)
{
    const char* begin = name.data();
    const char* end = begin + name.size();
    ImGuiContext* g = ImGui::GetCurrentContext();
    const ImGuiID id = (g && g->CurrentWindow) ? ImGui::GetID(begin, end) : ImHashStr(begin, name.size());
    TlnGui::TweenSpec spec;
    spec.duration = duration;
    spec.easing = TlnGui::EasingCubicOut;
    return TlnGui::TweenFloat(id, spec, target);
}

size_t timer_count()
{
    return started.size();
}

} // namespace tln::ui
