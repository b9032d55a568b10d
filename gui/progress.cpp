/*
 * Draws determinate and indeterminate progress bars, rings and a countdown. Each widget hashes its
 * label to an id, reserves its box as a layout item and returns early when that box is clipped,
 * before any tween is advanced. A visible one eases the caller's value through a slot keyed by
 * that id and paints from the eased value, so fill, arc and percentage text move together. Fills
 * are drawn inside a layer with the bar's rounded outline, and each such layer has to be popped
 * before anything that belongs above it, such as the overlay text.
 */
#include "gui/progress.h"

#include <imgui_internal.h>

#include <cmath>
#include <cstdio>

#include "gui/color_mix.h"
#include "gui/draw/gradient.h"
#include "gui/draw/layers.h"
#include "gui/draw/shapes.h"
#include "gui/draw/transform.h"
#include "gui/motion.h"
#include "gui/spinners.h"

namespace TlnGui {
namespace {

float unit(float v)
{
    if (!(v > 0.0f)) return 0.0f; // NaN too
    return v < 1.0f ? v : 1.0f;
}

float tween(ImGuiID id, float duration, Easing easing, float target)
{
    TweenSpec spec;
    spec.duration = duration;
    spec.easing = easing;
    return TweenFloat(id, spec, target);
}

ImU32 frame_bg()
{
    return ImGui::GetColorU32(ImGuiCol_FrameBg);
}

// Reserves a bar at the cursor; false when it is clipped.
bool bar_item(const ImVec2& size, float default_height, ImVec2& min, ImVec2& max)
{
    // The Dummy is submitted before the visibility test, so the layout advances by the same amount
    // whether or not the bar is drawn. On false, min and max are left unset and the caller must
    // return at once.
    const float w = size.x > 0.0f ? size.x : ImGui::GetContentRegionAvail().x;
    const float h = size.y > 0.0f ? size.y : default_height;
    ImGui::Dummy(ImVec2(w, h));
    if (!ImGui::IsItemVisible()) return false;
    min = ImGui::GetItemRectMin();
    max = ImVec2(min.x + w, min.y + h);
    return true;
}

float thin_bar_height()
{
    return ImMax(4.0f, 0.3f * ImGui::GetFontSize());
}

// One of the indeterminate bar's segments, running in the window s..e of
// the cycle.
void sweep(ImDrawList* list, const ImVec2& min, const ImVec2& max, float rounding, ImU32 colour,
           float p, float s, float e)
{
    // Moves the phase into the segment's window, which may reach past 1. For the window 0.48..1.20
    // a phase of 0.1 becomes 1.1, giving t = 0.62 / 0.72 = 0.86, while 0.3 becomes 1.3 and draws
    // nothing.
    const float q = p < s ? p + 1.0f : p;
    if (q < s || q > e) return;
    const float t = (q - s) / (e - s);
    // The run is longer than the bar so that the tail has left the right edge when the window
    // ends. The head eases out and the tail eases in, so the segment is longest midway: at t = 0.5
    // they stand at 0.875 and 0.125 of the run.
    const float run = 1.08f * (max.x - min.x);
    const float head = Ease(EasingCubicOut, t) * run;
    const float tail = Ease(EasingCubicIn, t) * run;
    const float x0 = min.x + tail;
    // The head may pass the edge by one radius, which puts its rounded end outside the layer's
    // outline. Once the tail catches up with this cap the test below draws nothing.
    const float x1 = ImMin(min.x + head, max.x + rounding);
    if (x1 > x0 + 0.5f) list->AddRectFilled(ImVec2(x0 - rounding, min.y), ImVec2(x1, max.y), colour, rounding);
}

// Seconds shown by a countdown, held where an int and the text buffer
// cannot overflow.
int whole_seconds(float remaining)
{
    if (!(remaining > 0.0f)) return 0;
    // The small subtraction keeps rounding noise from showing a second too many: 3.0005 gives 3,
    // as 2.9 does. The comparison below is made on the double, before the cast, and the cap prints
    // as "16666666:40", which fits the countdown's 16 bytes.
    const double n = std::ceil(static_cast<double>(remaining) - 0.001);
    return n < 1e9 ? static_cast<int>(n) : 1000000000;
}

} // namespace

void ProgressBar(const char* label, float value, const char* overlay, ImU32 colour, const ImVec2& size)
{
    const ImGuiID id = ImGui::GetID(label);
    ImVec2 min, max;
    if (!bar_item(size, ImGui::GetFrameHeight(), min, max)) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float h = max.y - min.y;
    const float rounding = ImMin(ImGui::GetStyle().FrameRounding, 0.5f * h);
    // The target is clamped before the tween, so a NaN never becomes a tween target.
    const float v = unit(tween(id, 0.35f, EasingCubicOut, unit(value)));
    list->AddRectFilled(min, max, frame_bg(), rounding);
    if (v > 0.0f) {
        const float xf = min.x + v * (max.x - min.x);
        // The outline is that of the whole bar, not of the fill, so a fill narrower than the
        // corner radius still follows the bar's left curve.
        PushLayerRoundedRect(min, max, list, rounding);
        list->AddRectFilled(min, ImVec2(xf, max.y), BusyAccent(colour), rounding);
        // Tests the eased value, so the sheen runs on until the fill has visually arrived, then
        // stops.
        if (v < 0.999f) {
            const float p = LoopPhase(true, 1.6f, 0.0f);
            const float b = ImMax(24.0f, 3.0f * h);
            // The centre travels from one half-width before the fill to one half-width after it,
            // so the loop restarts while the sheen is out of sight. With a 20 px high bar b is 60,
            // and over a 200 px fill the centre goes from -60 to 260 relative to the left edge.
            const float c = min.x - b + p * (2.0f * b + (xf - min.x));
            Gradient g;
            g.Kind = 0;
            g.P0 = ImVec2(c - b, 0.0f);
            g.P1 = ImVec2(c + b, 0.0f);
            g.Stops[0] = {0.0f, IM_COL32(255, 255, 255, 0)};
            g.Stops[1] = {0.5f, IM_COL32(255, 255, 255, 70)};
            g.Stops[2] = {1.0f, IM_COL32(255, 255, 255, 0)};
            g.StopCount = 3;
            GradientRect(list, min, ImVec2(xf, max.y), g, rounding);
        }
        PopLayer();
    }
    if (overlay && *overlay) {
        const char* end = ImGui::FindRenderedTextEnd(overlay);
        // Equal pointers mean that the text starts with "##" and has no visible part.
        if (end != overlay) {
            const ImVec2 ts = ImGui::CalcTextSize(overlay, end);
            list->AddText(ImVec2(0.5f * (min.x + max.x - ts.x), 0.5f * (min.y + max.y - ts.y)),
                          ImGui::GetColorU32(ImGuiCol_Text), overlay, end);
        }
    }
}

void ProgressBarBuffered(const char* label, ImU32 colour, float value, float buffered, const ImVec2& size)
{
    const ImGuiID id = ImGui::GetID(label);
    ImVec2 min, max;
    if (!bar_item(size, thin_bar_height(), min, max)) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float w = max.x - min.x;
    const float rounding = 0.5f * (max.y - min.y);
    const float v = unit(tween(id, 0.3f, EasingCubicOut, unit(value)));
    // The second value needs a slot of its own, hence id + 1. Its target is raised to the value:
    // 0.6 with 0.4 buffered eases toward 0.6. The faint part is painted first so that the solid
    // one covers it.
    const float b = unit(tween(id + 1, 0.3f, EasingCubicOut, ImMax(unit(buffered), unit(value))));
    const ImU32 accent = BusyAccent(colour);
    list->AddRectFilled(min, max, frame_bg(), rounding);
    PushLayerRoundedRect(min, max, list, rounding);
    if (b > 0.0f) list->AddRectFilled(min, ImVec2(min.x + b * w, max.y), FadeColour(accent, 0.35f));
    if (v > 0.0f) list->AddRectFilled(min, ImVec2(min.x + v * w, max.y), accent);
    PopLayer();
}

void ProgressSteps(const char* label, int count, ImU32 colour, float value, const ImVec2& size)
{
    const ImGuiID id = ImGui::GetID(label);
    ImVec2 min, max;
    if (!bar_item(size, thin_bar_height(), min, max)) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float w = max.x - min.x, h = max.y - min.y;
    // Only NaN is replaced here, because the value counts steps and is not a fraction; the range
    // is applied to the eased result below.
    const float g = tween(id, 0.3f, EasingCubicOut, std::isnan(value) ? 0.0f : value);
    // A count below 2, negative ones included, gives one segment without gaps, so the division
    // below never sees zero. Four steps in a 100 x 5 bar get gaps of 3 and segments of (100 - 9) /
    // 4 = 22.75.
    const int gaps = count >= 2 ? count - 1 : 0;
    const int n = gaps + 1;
    const float gap = ImMax(2.0f, 0.6f * h);
    const float sw = (w - static_cast<float>(gaps) * gap) / static_cast<float>(n);
    const float filled = ImMax(0.0f, ImMin(static_cast<float>(n), g));
    const float rounding = 0.5f * h;
    const ImU32 accent = BusyAccent(colour);
    for (int i = 0; i < n; ++i) {
        const float x = min.x + static_cast<float>(i) * (sw + gap);
        const ImVec2 a(x, min.y), z(x + sw, max.y);
        list->AddRectFilled(a, z, frame_bg(), rounding);
        // Each segment takes its own share of the total: 2.4 fills the first two, 0.4 of the third
        // and none of the fourth.
        const float part = ImClamp(filled - static_cast<float>(i), 0.0f, 1.0f);
        if (!(part > 0.0f)) continue;
        PushLayerRoundedRect(a, z, list, rounding);
        const float alpha = part >= 1.0f ? 1.0f : 0.7f + 0.3f * Pulse(1.2f, 0.0f);
        list->AddRectFilled(a, ImVec2(x + part * sw, max.y), FadeColour(accent, alpha));
        PopLayer();
    }
}

void ProgressIndeterminate(const char* label, ImU32 colour, const ImVec2& size)
{
    const ImGuiID id = ImGui::GetID(label);
    ImVec2 min, max;
    if (!bar_item(size, ImMax(3.0f, 0.25f * ImGui::GetFontSize()), min, max)) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float rounding = 0.5f * (max.y - min.y);
    TweenSpec spec;
    spec.duration = 0.18f;
    spec.easing = EasingCubicOut;
    // The target is true from the first call, so only an explicit start of 0 gives the fade
    // something to cover.
    spec.has_start = true;
    spec.start[0] = 0.0f;
    const float fade = TweenBool(id, true, spec);
    list->AddRectFilled(min, max, FadeColour(frame_bg(), fade), rounding);
    const float p = LoopPhase(false, 1.9f, 0.0f);
    const ImU32 fill = FadeColour(BusyAccent(colour), fade);
    PushLayerRoundedRect(min, max, list, rounding);
    // The windows overlap, and the second runs on into the first 0.20 of the next cycle, so at
    // least one segment is under way at any phase.
    sweep(list, min, max, rounding, fill, p, 0.00f, 0.72f);
    sweep(list, min, max, rounding, fill, p, 0.48f, 1.20f);
    PopLayer();
}

void ProgressRingEx(const char* label, const ProgressRingSpec& spec, float value)
{
    const ImGuiID id = ImGui::GetID(label);
    const float r = spec.radius > 0.0f ? spec.radius : ImGui::GetFontSize();
    const float th = spec.thickness > 0.0f ? spec.thickness : ImMax(2.0f, r / 6.0f);
    ImGui::Dummy(ImVec2(2.0f * r, 2.0f * r));
    if (!ImGui::IsItemVisible()) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 centre(min.x + r, min.y + r);
    const ImU32 colour = BusyAccent(spec.colour);
    // The stroke is centred on its radius; pulling it in by half the thickness keeps the outer
    // edge on the item's box. Radius 18 and thickness 3 give a centre line at 16.5.
    StrokeCircle(list, centre, RoundStroke(spec.track_colour ? spec.track_colour : frame_bg(), th), 0,
                 r - 0.5f * th);
    // NaN fails this comparison and is shown as 0 further down. The chasing arc returns before the
    // text, so no percentage appears with it.
    if (value < 0.0f || spec.indeterminate) {
        DrawSpinnerChase(list, colour, centre, r, th, 1.0f, 1.0f);
        return;
    }
    const float v = tween(id, 0.35f, EasingCubicOut, std::isnan(value) ? 0.0f : ImMin(1.0f, value));
    if (v > 0.0005f) {
        StrokeStyle s = RoundStroke(colour, th);
        s.Color2 = spec.end_colour;
        s.TrimEnd = v;
        StrokeCircle(list, centre, s, 0, r - 0.5f * th);
    }
    // The format must consume exactly one double, as "%.0f%%" does. It gets the eased value, so
    // the number counts along with the arc; longer text is cut at 31 characters.
    if (spec.format) {
        char text[32];
        std::snprintf(text, sizeof text, spec.format, static_cast<double>(v) * 100.0);
        const ImVec2 ts = ImGui::CalcTextSize(text);
        list->AddText(ImVec2(centre.x - 0.5f * ts.x, centre.y - 0.5f * ts.y), ImGui::GetColorU32(ImGuiCol_Text),
                      text);
    }
}

void ProgressRing(const char* label, ImU32 colour, float value, float radius, float thickness)
{
    ProgressRingSpec spec;
    spec.colour = colour;
    spec.radius = radius;
    spec.thickness = thickness;
    ProgressRingEx(label, spec, value);
}

void Countdown(const char* label, ImU32 colour, float remaining, float total, float radius, float thickness)
{
    const ImGuiID id = ImGui::GetID(label);
    const float r = radius > 0.0f ? radius : 1.1f * ImGui::GetFontSize();
    const float th = thickness > 0.0f ? thickness : ImMax(2.0f, r / 6.0f);
    ImGui::Dummy(ImVec2(2.0f * r, 2.0f * r));
    if (!ImGui::IsItemVisible()) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 centre(min.x + r, min.y + r);
    // A total of 0 or less would divide by zero and counts as run out; more time left than the
    // total shows a full ring.
    const float f = total > 0.0f ? unit(remaining / total) : 0.0f;
    const float m = unit(tween(id, 0.25f, EasingLinear, f));
    const BusyStyle& busy = *GetBusyStyle();
    ImU32 c = BusyAccent(colour);
    // The two mixes follow one another: the warning colour comes in from 0.3 and is complete at
    // 0.2, then the error colour from 0.15 to 0.07. At 0.25 the first is half mixed, at 0.11 the
    // second.
    if (m < 0.3f) c = MixColorsU32(c, busy.warning, ColorMixOklab, ImClamp((0.3f - m) / 0.1f, 0.0f, 1.0f));
    if (m < 0.15f) c = MixColorsU32(c, busy.error, ColorMixOklab, ImClamp((0.15f - m) / 0.08f, 0.0f, 1.0f));
    StrokeCircle(list, centre, RoundStroke(frame_bg(), th), 0, r - 0.5f * th);
    if (m > 0.0005f) {
        // The arc left ends at 12 o'clock and retracts toward it.
        StrokeStyle s = RoundStroke(c, th);
        s.TrimStart = 1.0f - m;
        StrokeCircle(list, centre, s, 0, r - 0.5f * th);
    }
    const int n = whole_seconds(remaining);
    char text[16];
    if (n < 60)
        std::snprintf(text, sizeof text, "%d", n);
    else
        std::snprintf(text, sizeof text, "%d:%02d", n / 60, n % 60);
    float scale = 1.0f;
    if (remaining > 0.0f && remaining <= 3.0f) {
        // The scale follows the fraction of the current second: just under 3 s it is close to
        // 1.18, at 2.5 s 1.135 and at 2.0 s back to 1. No tween drives it, so the animation is
        // reported by hand.
        scale = 1.0f + 0.18f * Ease(EasingQuadOut, remaining - std::floor(remaining));
        MarkAnimating();
    }
    // Remembers where the digits' vertices begin, so that the scaling below moves them and leaves
    // the ring drawn earlier alone. It must be read before AddText.
    const int first = list->VtxBuffer.Size;
    const ImVec2 ts = ImGui::CalcTextSize(text);
    list->AddText(ImVec2(centre.x - 0.5f * ts.x, centre.y - 0.5f * ts.y),
                  m < 0.15f ? c : ImGui::GetColorU32(ImGuiCol_Text), text);
    if (scale != 1.0f) {
        Transform2D t;
        ScaleAboutTransform(&t, ImVec2(scale, scale), centre);
        TransformVertices(list, first, t);
    }
}

} // namespace TlnGui
