// Easing curves: the arithmetic under every animation of the GUI layer. 33
// numbered curves (a cubic bezier solved numerically and a step curve among
// them) and their printable names. No state, draws nothing; any thread.
//
// Curve numbers are stored by tween records and callers, so they never move:
// 1..32 pick a curve, 0 and every other number (negative ones too) is Linear.
// Every curve gives exactly 0 for t <= 0 and exactly 1 for t >= 1; a NaN t
// counts as not started (0).
#pragma once

namespace TlnGui {

using Easing = int;

enum : Easing {
    EasingLinear = 0,
    EasingQuadIn = 1,
    EasingQuadOut = 2,
    EasingQuadInOut = 3,
    EasingCubicIn = 4,
    EasingCubicOut = 5,
    EasingCubicInOut = 6,
    EasingExpoOut = 7,
    EasingCircOut = 8,
    EasingBackOut = 9,
    EasingElasticOut = 10,
    EasingBounceOut = 11,
    EasingSineIn = 12,
    EasingSineOut = 13,
    EasingSineInOut = 14,
    EasingQuartIn = 15,
    EasingQuartOut = 16,
    EasingQuartInOut = 17,
    EasingQuintIn = 18,
    EasingQuintOut = 19,
    EasingQuintInOut = 20,
    EasingExpoIn = 21,
    EasingExpoInOut = 22,
    EasingCircIn = 23,
    EasingCircInOut = 24,
    EasingBackIn = 25,
    EasingBackInOut = 26,
    EasingElasticIn = 27,
    EasingElasticInOut = 28,
    EasingBounceIn = 29,
    EasingBounceInOut = 30,
    EasingCubicBezier = 31,
    EasingSteps = 32,
    EasingCount = 33,
};

// The eased value; CubicBezier uses (0.25, 0.1), (0.25, 1.0) and Steps four
// steps (per-tween points and counts go through the tween's spec).
float Ease(Easing easing, float t);

// The CSS-style timing curve from (0, 0) to (1, 1) with control points
// (x1, y1) and (x2, y2): the y at time t. The x coordinates are clamped into
// [0, 1]; the y ones are not, so a curve may overshoot.
float EaseCubicBezier(float x1, float y1, float x2, float y2, float t);

// floor(t * n) / n inside (0, 1); a step count below 2 counts as 1.
float EaseSteps(int steps, float t);

// "Linear", "QuadIn", ...; "?" for a number outside 0..32.
const char* GetEasingName(Easing easing);

} // namespace TlnGui
