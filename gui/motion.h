// The motion engine: values animated in an immediate-mode GUI. A caller asks
// every frame for the value of animation `id` heading toward a target; the
// engine keeps one small slot per id, advances it at most once per frame and
// frees it once the id has not been asked for during the expiry threshold
// (60 frames). On the slots sit timed tweens with an easing curve, damped
// springs, counters, looping phases and keyframe timelines; the motion
// settings scale or switch off every animation, reduced motion included.
//
// GUI thread only, no locks. All state is process-wide and bound to the GUI
// context current when it was made: a change of context drops every slot.
// Reads no clock: `UpdateMotion`, once per GUI frame, takes the frame time
// from the GUI library (or from the override) and advances the animation
// clock. No allocation per frame once the pools have grown.
//
// Ids are 32-bit: a GUI item id, or such an id mixed with a four-character
// tag. Durations are seconds; they pass through the motion settings unless a
// tween is marked absolute.
#pragma once

#include <imgui.h>

#include "gui/color_mix.h"
#include "gui/easing.h"

namespace TlnGui {

struct TweenSpec {
    float duration = 0.0f;
    Easing easing = EasingCubicOut;
    float delay = 0.0f;     // waited only when the tween starts from rest
    bool absolute = false;  // duration unscaled, time the unscaled frame time
    bool has_start = false; // a new slot starts at `start`, not at the target
    float start[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int keep_duration = 0;  // a tween retargeted in flight keeps its full run
    ColorMixSpace mix_space = ColorMixSrgb;
    float bezier[4] = {0.25f, 0.1f, 0.25f, 1.0f}; // for EasingCubicBezier
    int steps = 4;                                // for EasingSteps
};

struct SpringSpec {
    float stiffness = 170.0f;
    float damping = 26.0f;
    float mass = 1.0f; // below 0.0001 counts as 0.0001
    float rest_threshold = 0.001f;
    bool unscaled_time = false; // unscaled frame time, the settings' switches ignored
    bool has_start = false;
    float start[2] = {0.0f, 0.0f};
};

// The first three fields are the engine's own; the others are read by the
// GUI library's animated widgets, windows, scrolling and tabs.
struct MotionSettings {
    float duration_scale = 1.0f; // <= 0 switches motion off
    float time_scale = 1.0f;     // the clock's rate; negative counts as 0
    bool reduced_motion = false;
    float colour_hover_duration = 0.08f;
    float colour_return_duration = 0.16f;
    float colour_active_duration = 0.05f;
    float window_appear_duration = 0.12f;
    float window_close_duration = 0.10f;
    float popup_slide_distance = 4.0f;
    float scroll_duration = 0.12f;
    float tree_duration = 0.14f;
    float tab_indicator_duration = 0.16f;
    float check_duration = 0.12f;
    float dim_fade_out_duration = 0.15f;
    float nav_cursor_duration = 0.10f;
    float tab_content_duration = 0.16f;
    float tab_content_slide_distance = 10.0f;
    float press_scale = 0.96f;
    bool animate_scroll_requests = false;
    float scroll_deceleration = 3.5f;
    float overscroll_return_time = 0.3f;
    float rubber_band_factor = 0.55f;
    bool colour_animations = true;
    bool window_animations = true;
    bool smooth_scrolling = true;
    bool tree_animations = true;
    bool tab_animations = true;
    bool check_animations = true;
    bool nav_cursor_animation = true;
    bool tab_content_animations = true;
    bool touch_drag_scrolling = true;
    bool mouse_drag_scrolling = false;
    bool follow_system = false; // reduced motion follows the system's hint
};

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    Easing easing = EasingLinear; // of the segment this key starts
};

// What a fading block shows: its alpha, and whether it is still drawn.
struct Visibility {
    float alpha = 0.0f;
    bool draw = false;
};

// [SECTION] Motion settings

MotionSettings* GetMotionSettings(); // never null; changed in place
// absolute: d. Otherwise 0 when motion is off, else d x duration scale.
float MotionDuration(bool absolute, float d);
// As MotionDuration, but reduced motion halves instead of zeroing.
float MotionDurationSoft(bool absolute, float d);
bool IsMotionOff(); // duration scale <= 0 or reduced motion
// The system's hint: -1 unknown (the start), 0 no, above 0 reduce.
void SetSystemReducedMotion(int value);
bool GetSystemReducedMotion();

// [SECTION] Tweens (each returns the current value)

float TweenFloat(ImGuiID id, const TweenSpec& spec, float target);
// Toward 1 or 0 with the soft duration rule, in [0, 1].
float TweenBool(ImGuiID id, bool on, const TweenSpec& spec);
// A fade from 0 (soft rule); the slot goes once a fade-out reaches 0.
Visibility TweenVisibility(ImGuiID id, bool visible, const TweenSpec& spec);
// The duration is used as given. A slot is made only when `to` differs from
// `from` and freed once the value rests at `to` == `from` again.
float TweenFloatFromTo(ImGuiID id, Easing easing, float to, float from, float duration);
ImVec2 TweenVec2(ImGuiID id, const TweenSpec& spec, ImVec2 target);
ImVec4 TweenVec4(ImGuiID id, const TweenSpec& spec, ImVec4 target);
// Mixed in the spec's space, soft rule, each component in [0, 1]. An all-zero
// start fades the target's colour in from alpha 0.
ImVec4 TweenColorWithSpec(ImGuiID id, const TweenSpec& spec, ImVec4 target);
// A widget's colour: a slot only while the target differs from the base;
// the duration is used as given.
ImVec4 TweenColor(ImGuiID id, ImVec4 target, ImVec4 base, float duration);

// [SECTION] Springs and counters

float SpringFloat(ImGuiID id, const SpringSpec& spec, float target);
ImVec2 SpringVec2(ImGuiID id, const SpringSpec& spec, ImVec2 target);
void AddTweenVelocity(ImGuiID id, float v);
void AddTweenVelocity2(ImGuiID id, ImVec2 impulse);
ImVec2 GetTweenVelocity(ImGuiID id); // (0, 0) for anything but a spring
void ResetTween(ImGuiID id);
// Starts at 0; while running adds rate x the scaled frame time once a frame.
float TweenCounter(ImGuiID id, bool running, bool reset, float rate);

// [SECTION] Clock and loops

double GetAnimationTime();
float GetMotionDeltaTime(); // the scaled frame time of this frame
// frac(offset + clock / period); frac(offset) while motion is off and
// respected; 0 for a period <= 0.
float LoopPhase(bool respect_motion, float period, float offset);
// The eased phase; mode 2 runs it there and back.
float LoopEase(int mode, Easing easing, bool respect_motion, float period);

// [SECTION] Keyframes

// loop 0 holds the ends, 1 repeats, 2 runs there and back.
float EvalKeyframes(const Keyframe* keys, int count, int loop, float t);
float PlayKeyframes(ImGuiID id, const Keyframe* keys, int count, bool playing, int loop);
bool IsKeyframesPlaying(ImGuiID id, const Keyframe* keys, int count);

// [SECTION] Engine

float EaseSpec(const TweenSpec& spec, float t);
void MarkAnimating();
bool IsAnimating(); // this frame or the previous one
void UpdateMotion();
void SetTweenExpiryFrames(int frames); // below 2 becomes 1
void SetMotionDeltaTimeOverride(float seconds); // negative: the GUI's frame time
int CountActiveTweens();
int GetTweenPoolSize();
void ShutdownMotion();

} // namespace TlnGui
