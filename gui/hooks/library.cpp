/*
 * Bridges the GUI library and the motion engine through one constant table of plain functions,
 * whose address is handed to the library on install and replaced by null on removal. Settings are
 * copied field by field into the library's own record. Tween calls come in from the library, and
 * the adapters here forward them to the engine, some adding an easing on the way.
 */
#include "gui/hooks/library.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "gui/motion.h"

namespace TlnGui {
namespace {

// Nothing links the two records but these lines: a setting added to the engine reaches the library
// only when it is copied here too.
void read_motion(LibraryMotion* out)
{
    const MotionSettings& s = *GetMotionSettings();
    out->DurationScale = s.duration_scale;
    out->TimeScale = s.time_scale;
    out->ReducedMotion = s.reduced_motion;
    out->ColorHoverDuration = s.colour_hover_duration;
    out->ColorReturnDuration = s.colour_return_duration;
    out->ColorActiveDuration = s.colour_active_duration;
    out->WindowAppearDuration = s.window_appear_duration;
    out->WindowCloseDuration = s.window_close_duration;
    out->PopupSlideDistance = s.popup_slide_distance;
    out->ScrollDuration = s.scroll_duration;
    out->TreeDuration = s.tree_duration;
    out->TabIndicatorDuration = s.tab_indicator_duration;
    out->CheckDuration = s.check_duration;
    out->DimFadeOutDuration = s.dim_fade_out_duration;
    out->NavCursorDuration = s.nav_cursor_duration;
    out->TabContentDuration = s.tab_content_duration;
    out->TabContentSlideDistance = s.tab_content_slide_distance;
    out->PressScale = s.press_scale;
    out->AnimateScrollRequests = s.animate_scroll_requests;
    out->ScrollDeceleration = s.scroll_deceleration;
    out->OverscrollReturnTime = s.overscroll_return_time;
    out->RubberBandFactor = s.rubber_band_factor;
    out->ColorAnimations = s.colour_animations;
    out->WindowAnimations = s.window_animations;
    out->SmoothScrolling = s.smooth_scrolling;
    out->TreeAnimations = s.tree_animations;
    out->TabAnimations = s.tab_animations;
    out->CheckAnimations = s.check_animations;
    out->NavCursorAnimation = s.nav_cursor_animation;
    out->TabContentAnimations = s.tab_content_animations;
    out->TouchDragScrolling = s.touch_drag_scrolling;
    out->MouseDragScrolling = s.mouse_drag_scrolling;
}

float tween_from_to(ImGuiID id, int easing, float to, float from, float duration)
{
    return TweenFloatFromTo(id, easing, to, from, duration);
}

ImVec4 tween_colour(ImGuiID id, const ImVec4& target, const ImVec4& base, float duration)
{
    return TweenColor(id, target, base, duration);
}

// The vector hooks are given a duration but no easing, so the curve is fixed here.
TweenSpec cubic_out(float duration)
{
    TweenSpec spec;
    spec.duration = duration;
    spec.easing = EasingCubicOut;
    return spec;
}

ImVec2 tween_vec2(ImGuiID id, float duration, const ImVec2& target)
{
    return TweenVec2(id, cubic_out(duration), target);
}

ImVec4 tween_vec4(ImGuiID id, float duration, const ImVec4& target)
{
    return TweenVec4(id, cubic_out(duration), target);
}

// Filled by position, so the order has to match the members of LibraryHooks. The table has to
// outlive the installation, because its address is what gets handed out.
const LibraryHooks hooks = {
    read_motion, UpdateMotion, MarkAnimating, tween_from_to, tween_colour, tween_vec2, tween_vec4,
};

} // namespace

void InstallLibraryHooks()
{
    SetLibraryHooks(&hooks);
}

void RemoveLibraryHooks()
{
    SetLibraryHooks(nullptr);
}

} // namespace TlnGui
