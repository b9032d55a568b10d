// Index
//   [SECTION] Skeletons
//   [SECTION] Status icons
//   [SECTION] Busy regions and overlays
//   [SECTION] Splash
#include "gui/busy.h"

#include <imgui_internal.h>

#include <cfloat>
#include <cstdio>

#include "gui/color_mix.h"
#include "gui/draw/gradient.h"
#include "gui/draw/layers.h"
#include "gui/draw/shapes.h"
#include "gui/motion.h"
#include "gui/spinners.h"

namespace TlnGui {
namespace {

// Without a title bar, resizing, moving, scroll bars, wheel scrolling,
// collapsing, saved settings or navigation; bit 19 as well.
constexpr ImGuiWindowFlags cover_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                         ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNavInputs |
                                         ImGuiWindowFlags_NoNavFocus | (1 << 19);
static_assert(cover_flags == 0x000B013F);

float unit(float v)
{
    if (!(v > 0.0f)) return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

TweenSpec timed(float duration, Easing easing)
{
    TweenSpec spec;
    spec.duration = duration;
    spec.easing = easing;
    return spec;
}

struct SwapLevel {
    ImGuiID id;
    ImVec2 cursor;
    float progress;
    bool pushed;
};
constexpr int swap_depth_max = 16;
SwapLevel swaps[swap_depth_max];
int swap_depth = 0; // counts levels past the recorded ones too

struct BusyLevel {
    ImGuiID id;
    float fade;
    bool busy;
};
ImVector<BusyLevel> busy_levels;

// The status memory of a widget: the state it last saw and the last one
// that was not none. Returns the state to show; `changed` this frame.
int remember_status(ImGuiID id, int state, int shown_default, bool& changed)
{
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const int prev = storage->GetInt(id, -1);
    int shown = storage->GetInt(id + 3, shown_default);
    changed = state != prev;
    if (changed) {
        storage->SetInt(id, state);
        if (state != StatusNone) {
            storage->SetInt(id + 3, state);
            shown = state;
        }
    }
    return shown;
}

void centred_text(ImDrawList* list, float cx, float y, ImU32 colour, const char* text, ImVec2* size)
{
    const char* end = ImGui::FindRenderedTextEnd(text);
    const ImVec2 ts = ImGui::CalcTextSize(text, end);
    list->AddText(ImVec2(cx - 0.5f * ts.x, y), colour, text, end);
    if (size) *size = ts;
}

} // namespace

// [SECTION] Skeletons

void Skeleton(const ImVec2& size, float rounding)
{
    const float w = size.x > 0.0f ? size.x : ImGui::GetContentRegionAvail().x;
    const float h = size.y > 0.0f ? size.y : ImGui::GetTextLineHeight();
    ImGui::Dummy(ImVec2(w, h));
    if (!ImGui::IsItemVisible()) return;
    // The band runs in viewport coordinates: every skeleton on screen
    // shimmers as one sweep.
    ShimmerRect(ImGui::GetWindowDrawList(), ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                ImGui::GetColorU32(ImGuiCol_FrameBg), ImGui::GetColorU32(ImGuiCol_Text, 0.1f), rounding, 1.4f);
}

void SkeletonText(int lines, float line_height)
{
    const int n = lines > 1 ? lines : 1;
    const float h = line_height > 0.0f ? line_height : ImGui::GetTextLineHeight();
    const float w = ImGui::GetContentRegionAvail().x;
    for (int i = 0; i < n; ++i) {
        const bool short_last = n >= 2 && i == n - 1;
        Skeleton(ImVec2(short_last ? 0.6f * w : w, h), 0.35f * h);
    }
}

void SkeletonCircle(float radius)
{
    const float r = radius > 0.0f ? radius : ImGui::GetFontSize();
    Skeleton(ImVec2(2.0f * r, 2.0f * r), r);
}

bool BeginSkeletonSwap(const char* label, bool loaded, int lines)
{
    const ImGuiID id = ImGui::GetID(label);
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const int stored = storage->GetInt(id, -1);
    float c;
    if (stored == -1) {
        storage->SetInt(id, loaded ? 1 : 0);
        c = loaded ? 1.0f : 0.0f;
    } else {
        const bool unchanged = (stored != 0) == loaded;
        if (!unchanged) storage->SetInt(id, loaded ? 1 : 0);
        const float to = loaded ? 1.0f : 0.0f;
        c = TweenFloatFromTo(id ^ 0x53574150u, EasingCubicOut, to, unchanged ? to : 1.0f - to,
                             MotionDurationSoft(false, 0.25f));
    }
    const ImVec2 p = ImGui::GetCursorPos();
    const float alpha = ImGui::GetStyle().Alpha;
    bool pushed = false;
    if (c < 1.0f) {
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, (1.0f - c) * alpha);
        SkeletonText(lines, 0.0f);
        ImGui::PopStyleVar();
        if (!loaded) return false;
        ImGui::SetCursorPos(p);
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, alpha * c);
        pushed = true;
    } else {
        if (!loaded) return false;
        ImGui::SetCursorPos(p);
    }
    if (swap_depth < swap_depth_max) swaps[swap_depth] = {id, p, c, pushed};
    ++swap_depth;
    return true;
}

void EndSkeletonSwap()
{
    if (swap_depth == 0) return;
    --swap_depth;
    if (swap_depth < swap_depth_max && swaps[swap_depth].pushed) ImGui::PopStyleVar();
}

// [SECTION] Status icons

void DrawStatusIcon(ImDrawList* list, int state, ImU32 colour, const ImVec2& c, float r, float seconds,
                    float presence)
{
    if (!list || !(r > 0.0f)) return;
    const float th = ImMax(1.5f, 0.16f * r);
    if (state == StatusNone || state == StatusBusy) {
        DrawSpinnerChase(list, colour, c, r, th, 1.0f, presence);
        return;
    }
    const BusyStyle& busy = *GetBusyStyle();
    const ImU32 status = state == StatusSuccess ? busy.success : busy.error;
    float o = 1.0f, l = 1.0f;
    if (!IsMotionOff()) {
        const float t = seconds > 0.0f ? seconds : 0.0f; // NaN too
        o = Ease(EasingCubicOut, ImClamp(4.0f * t, 0.0f, 1.0f));                 // ring and colour: 0.25 s
        l = Ease(EasingCubicOut, ImClamp((t - 0.18f) / 0.32f, 0.0f, 1.0f));      // the mark: 0.18 to 0.5 s
    }
    const ImU32 mixed = MixColorsU32(colour, status, ColorMixOklab, o);
    const ImU32 k = FadeColour(mixed, presence);
    StrokeStyle ring = RoundStroke(k, th);
    ring.TrimEnd = o;
    StrokeCircle(list, c, ring, 0, r - 0.5f * th);
    if (o >= 1.0f) list->AddCircleFilled(c, r - th, FadeColour(mixed, unit(presence) * 0.14f * l));
    if (l > 0.0f) {
        StrokeStyle mark = RoundStroke(k, 1.1f * th);
        if (state == StatusSuccess) {
            const ImVec2 tick[3] = {ImVec2(c.x - 0.42f * r, c.y + 0.02f * r), ImVec2(c.x - 0.10f * r, c.y + 0.34f * r),
                                    ImVec2(c.x + 0.46f * r, c.y - 0.32f * r)};
            mark.TrimEnd = ImMin(1.0f, l);
            StrokePolyline(list, tick, 3, mark, false);
        } else {
            const float d = 0.34f * r;
            mark.TrimEnd = ImMin(1.0f, 2.0f * l);
            StrokeLine(list, ImVec2(c.x - d, c.y - d), ImVec2(c.x + d, c.y + d), mark);
            if (l > 0.5f) {
                mark.TrimEnd = ImClamp(2.0f * l - 1.0f, 0.0f, 1.0f);
                StrokeLine(list, ImVec2(c.x + d, c.y - d), ImVec2(c.x - d, c.y + d), mark);
            }
        }
    }
    if (l < 1.0f) MarkAnimating();
}

void StatusIcon(const char* label, int state, ImU32 colour, float radius)
{
    const ImGuiID id = ImGui::GetID(label);
    const float r = radius > 0.0f ? radius : 0.5f * ImGui::GetFontSize();
    ImGui::Dummy(ImVec2(2.0f * r, 2.0f * r));
    bool changed = false;
    const int shown = remember_status(id, state, StatusNone, changed);
    const float seconds = TweenCounter(id + 2, true, changed, 1.0f);
    const Visibility presence = TweenVisibility(id + 1, state != StatusNone, timed(0.2f, EasingCubicOut));
    if (!presence.draw || !ImGui::IsItemVisible()) return;
    const ImVec2 min = ImGui::GetItemRectMin();
    // After state 0 the icon keeps its last state while it fades out.
    DrawStatusIcon(ImGui::GetWindowDrawList(), shown, colour ? colour : ImGui::GetColorU32(ImGuiCol_Text),
                   ImVec2(min.x + r, min.y + r), r, seconds, presence.alpha);
}

bool BusyButton(const char* label, int state, const ImVec2& size)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const char* end = ImGui::FindRenderedTextEnd(label);
    const ImVec2 ts = ImGui::CalcTextSize(label, end);
    const float h = size.y > 0.0f ? size.y : ImGui::GetFrameHeight();
    const float w = size.x > 0.0f ? size.x : 2.0f * style.FramePadding.x + ImMax(ts.x, h);
    ImGui::PushID(label);
    const bool clicked = ImGui::Button("##busy", ImVec2(w, h));
    ImGui::PopID();
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const ImVec2 c(0.5f * (min.x + max.x), 0.5f * (min.y + max.y));
    const ImGuiID id = ImGui::GetID(label);
    bool changed = false;
    const int shown = remember_status(id, state, StatusBusy, changed);
    const float seconds = TweenCounter(id + 2, true, changed, 1.0f);
    const float t = TweenBool(id + 1, state != StatusNone, timed(0.18f, EasingCubicOut));
    const bool still = IsMotionOff();
    ImDrawList* list = ImGui::GetWindowDrawList();
    // The label slides up and out while the icon slides up into its place.
    if (t < 1.0f) {
        const float raise = still ? 0.0f : 0.25f * h * t;
        list->AddText(ImVec2(c.x - 0.5f * ts.x, c.y - 0.5f * ts.y - raise),
                      ImGui::GetColorU32(ImGuiCol_Text, 1.0f - t), label, end);
    }
    if (t > 0.0f) {
        const float lower = still ? 0.0f : 0.25f * h * (1.0f - t);
        DrawStatusIcon(list, shown, ImGui::GetColorU32(ImGuiCol_Text), ImVec2(c.x, c.y + lower), 0.3f * h, seconds,
                       t);
    }
    return clicked && state == StatusNone;
}

// [SECTION] Busy regions and overlays

bool BeginBusy(const char* label, bool busy)
{
    const ImGuiID id = ImGui::GetID(label);
    const float t = TweenBool(id, busy, timed(0.18f, EasingQuadOut));
    busy_levels.push_back({id, t, busy});
    if (busy) ImGui::BeginDisabled(true);
    ImGui::BeginGroup();
    return t > 0.001f;
}

void EndBusy(const char* caption)
{
    if (busy_levels.empty()) return;
    const BusyLevel level = busy_levels.back();
    busy_levels.pop_back();
    ImGui::EndGroup();
    if (level.busy) ImGui::EndDisabled();
    if (level.fade > 0.001f)
        DrawBusyOverlay(ImGui::GetWindowDrawList(), caption, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                        level.fade, ImGui::GetStyle().FrameRounding);
}

void DrawBusyOverlay(ImDrawList* list, const char* caption, const ImVec2& min, const ImVec2& max, float alpha,
                     float rounding)
{
    if (!list) return;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float a = unit(alpha);
    list->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_WindowBg, GetBusyStyle()->overlay_dim * a), rounding);
    const float r = 0.9f * ImGui::GetFontSize();
    const float th = ImMax(2.0f, 0.14f * r);
    const char* end = caption ? ImGui::FindRenderedTextEnd(caption) : nullptr;
    const ImVec2 cs = caption && end != caption ? ImGui::CalcTextSize(caption, end) : ImVec2(0, 0);
    const float below = cs.y > 0.0f ? cs.y + style.ItemSpacing.y : 0.0f;
    // Spinner and caption centred together.
    const float x = 0.5f * (min.x + max.x);
    const float y = 0.5f * (min.y + max.y) - 0.5f * (2.0f * r + below) + r;
    DrawSpinnerChase(list, ImGui::GetColorU32(ImGuiCol_Text), ImVec2(x, y), r, th, 1.0f, a);
    if (cs.x > 0.0f)
        list->AddText(ImVec2(x - 0.5f * cs.x, y + r + style.ItemSpacing.y), ImGui::GetColorU32(ImGuiCol_Text, a),
                      caption, end);
}

bool BusyOverlay(const char* label, bool busy, const char* caption)
{
    const ImGuiID id = ImGui::GetID(label);
    const float t = TweenBool(id, busy, timed(0.18f, EasingQuadOut));
    if (!(t > 0.001f)) return false;
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows | ImGuiFocusedFlags_RootWindow);
    char name[48];
    std::snprintf(name, sizeof name, "##tln_overlay_%08X", id);
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::SetNextWindowBgAlpha(0.0f);
    // The overlay takes the focus from the window it covers.
    if (focused && busy) ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    if (ImGui::Begin(name, nullptr, cover_flags))
        DrawBusyOverlay(ImGui::GetWindowDrawList(), caption, pos, ImVec2(pos.x + size.x, pos.y + size.y), t,
                        ImGui::GetStyle().WindowRounding);
    ImGui::End();
    ImGui::PopStyleVar(2);
    return true;
}

// [SECTION] Splash

bool Splash(const char* label, bool show, const SplashSpec& spec)
{
    const ImGuiID id = ImGui::GetID(label);
    const Visibility v =
        TweenVisibility(id, show, timed(spec.fade_time > 0.0f ? spec.fade_time : 0.01f, EasingQuadOut));
    if (!v.draw) return false;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::SetNextWindowBgAlpha(0.0f);
    if (show) ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    char name[40];
    std::snprintf(name, sizeof name, "##tln_splash_%08X", id);
    if (ImGui::Begin(name, nullptr, cover_flags)) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        const float f = ImGui::GetFontSize();
        const float t = v.alpha;
        const float a = unit(t);
        const ImVec2 vp_min = viewport->Pos;
        const ImVec2 vp_max(vp_min.x + viewport->Size.x, vp_min.y + viewport->Size.y);
        const float cx = 0.5f * (vp_min.x + vp_max.x), cy = 0.5f * (vp_min.y + vp_max.y);
        const ImU32 background = spec.background ? spec.background
                                                 : ImGui::GetColorU32(ImGuiCol_WindowBg) | IM_COL32_A_MASK;
        list->AddRectFilled(vp_min, vp_max, FadeColour(background, a));
        float y = cy - 4.0f * f;
        if (spec.logo) {
            spec.logo(list, ImVec2(cx - 2.5f * f, y - 5.0f * f), ImVec2(cx + 2.5f * f, y), t, spec.user_data);
            y += 0.8f * f;
        }
        if (spec.title) {
            const char* end = ImGui::FindRenderedTextEnd(spec.title);
            const ImVec2 ts = ImGui::GetFont()->CalcTextSizeA(2.0f * f, FLT_MAX, 0.0f, spec.title, end);
            list->AddText(ImGui::GetFont(), 2.0f * f, ImVec2(cx - 0.5f * ts.x, y),
                          ImGui::GetColorU32(ImGuiCol_Text, a), spec.title, end);
            y += ts.y + 0.3f * f;
        }
        if (spec.subtitle) {
            ImVec2 ts;
            centred_text(list, cx, y, ImGui::GetColorU32(ImGuiCol_TextDisabled, a), spec.subtitle, &ts);
            y += ts.y;
        }
        const float bw = ImMin(0.4f * viewport->Size.x, 24.0f * f);
        const float bh = ImMax(3.0f, 0.22f * f);
        const ImVec2 bar_min(cx - 0.5f * bw, y + 1.6f * f), bar_max(bar_min.x + bw, bar_min.y + bh);
        const float rounding = 0.5f * bh;
        list->AddRectFilled(bar_min, bar_max, ImGui::GetColorU32(ImGuiCol_FrameBg, a), rounding);
        const ImU32 fill = FadeColour(BusyAccent(spec.bar_colour), a);
        PushLayerRoundedRect(bar_min, bar_max, list, rounding);
        if (spec.progress < 0.0f) {
            // A segment crossing the bar and leaving it on both sides.
            const float e = Ease(EasingCubicInOut, LoopPhase(false, 1.5f, 0.0f));
            const float right = bar_min.x + bw * (1.4f * e - 0.2f);
            list->AddRectFilled(ImVec2(right - 0.35f * bw, bar_min.y), ImVec2(right, bar_max.y), fill);
        } else {
            TweenSpec spec_fill = timed(0.35f, EasingCubicOut);
            const float target = spec.progress > 0.0f ? ImMin(1.0f, spec.progress) : 0.0f; // NaN as 0
            const float done = unit(TweenFloat(id + 1, spec_fill, target));
            if (done > 0.0f) list->AddRectFilled(bar_min, ImVec2(bar_min.x + done * bw, bar_max.y), fill);
        }
        PopLayer();
        if (spec.status)
            centred_text(list, cx, bar_max.y + 0.8f * f, ImGui::GetColorU32(ImGuiCol_TextDisabled, a), spec.status,
                         nullptr);
    }
    ImGui::End();
    ImGui::PopStyleVar(3);
    return true;
}

} // namespace TlnGui
