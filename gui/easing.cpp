// The curve formulas are evaluated in single precision with single-precision
// constants, so that every caller (the tweens, the patched widgets, the kit's
// timers) sees the very same values.
#include "gui/easing.h"

#include <cmath>

namespace TlnGui {
namespace {

// The back constants depend on each other: c3 - c1 = 1 lets BackIn end at 1, and the last two are
// derived from c2 so that both halves of BackInOut meet at 0.5. Change c1 and the others must be
// recomputed. This c1 gives an overshoot of about 10 percent.
constexpr float back_c1 = 1.70158f;
constexpr float back_c3 = 2.70158f;     // c1 + 1
constexpr float back_c2 = 2.5949094f;   // c1 * 1.525
constexpr float back_c2x2 = 7.1898189f; // 2 (c2 + 1)
constexpr float back_c2p1 = 3.5949094f; // c2 + 1
constexpr float elastic_c4 = 2.0943952f; // 2 pi / 3
constexpr float elastic_c5 = 1.3962635f; // 2 pi / 4.5
constexpr float pi = 3.14159265f;

// Four parabolas of equal curvature, the later three shifted to their own centres and raised so
// that neighbours meet at 1: at x = 4/11 the first gives 7.5625 * 16/121 = 1, the second 0.25 +
// 0.75 = 1.
float bounce(float x)
{
    constexpr float n = 7.5625f;
    if (x < 0.36363637f) return n * x * x;
    if (x < 0.72727275f) {
        x -= 0.54545456f;
        return n * x * x + 0.75f;
    }
    if (x < 0.90909094f) {
        x -= 0.8181818f;
        return n * x * x + 0.9375f;
    }
    x -= 0.95454544f;
    return n * x * x + 0.984375f;
}

// Expects t strictly between 0 and 1, which Ease ensures. Outside that range the circular cases
// can take the root of a negative number, and the exponential ones miss their end values.
float curve(Easing easing, float t)
{
    switch (easing) {
    case EasingQuadIn: return t * t;
    case EasingQuadOut: return (2.0f - t) * t;
    // The InOut cases join a half-height In curve to its mirror image at t = 0.5. Here t = 0.25
    // gives 0.125, and t = 0.75 gives u = 0.5 and so 0.875.
    case EasingQuadInOut: {
        if (t < 0.5f) return 2.0f * t * t;
        float u = 2.0f - 2.0f * t;
        return 1.0f - u * u / 2.0f;
    }
    case EasingCubicIn: return t * t * t;
    case EasingCubicOut: {
        float u = t - 1.0f;
        return u * u * u + 1.0f;
    }
    case EasingCubicInOut:
        return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(2.0f - 2.0f * t, 3.0f) / 2.0f;
    // Tends to 1 - 2^-10, about 0.999, so the exact 1 at the end comes from Ease.
    case EasingExpoOut: return 1.0f - std::exp2(-10.0f * t);
    case EasingCircOut: {
        float u = t - 1.0f;
        return std::sqrt(1.0f - u * u);
    }
    case EasingBackOut: {
        float u = t - 1.0f;
        return 1.0f + back_c3 * u * u * u + back_c1 * u * u;
    }
    case EasingElasticOut:
        // The 0.75 phase shift puts the sine at -1 for t = 0, so the curve starts at 0 and then
        // swings around 1 with fading amplitude.
        return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * elastic_c4) + 1.0f;
    case EasingBounceOut: return bounce(t);
    case EasingSineIn: return 1.0f - std::cos(t * pi / 2.0f);
    case EasingSineOut: return std::sin(t * pi / 2.0f);
    case EasingSineInOut: return -(std::cos(pi * t) - 1.0f) / 2.0f;
    case EasingQuartIn: return t * t * t * t;
    case EasingQuartOut: {
        float u = 1.0f - t;
        return 1.0f - u * u * u * u;
    }
    case EasingQuartInOut:
        return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - std::pow(2.0f - 2.0f * t, 4.0f) / 2.0f;
    case EasingQuintIn: return t * t * t * t * t;
    case EasingQuintOut: {
        float u = 1.0f - t;
        return 1.0f - u * u * u * u * u;
    }
    case EasingQuintInOut:
        return t < 0.5f ? 16.0f * t * t * t * t * t
                        : 1.0f - std::pow(2.0f - 2.0f * t, 5.0f) / 2.0f;
    case EasingExpoIn: return std::exp2(10.0f * t - 10.0f);
    case EasingExpoInOut:
        return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2.0f
                        : (2.0f - std::exp2(10.0f - 20.0f * t)) / 2.0f;
    case EasingCircIn: return 1.0f - std::sqrt(1.0f - t * t);
    case EasingCircInOut: {
        if (t < 0.5f) {
            float u = 2.0f * t;
            return (1.0f - std::sqrt(1.0f - u * u)) / 2.0f;
        }
        float u = 2.0f - 2.0f * t;
        return (std::sqrt(1.0f - u * u) + 1.0f) / 2.0f;
    }
    case EasingBackIn: return back_c3 * t * t * t - back_c1 * t * t;
    case EasingBackInOut: {
        if (t < 0.5f) {
            float u = 2.0f * t;
            return u * u * (back_c2x2 * t - back_c2) / 2.0f;
        }
        float u = 2.0f * t - 2.0f;
        return (u * u * (back_c2p1 * u + back_c2) + 2.0f) / 2.0f;
    }
    case EasingElasticIn:
        return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * elastic_c4);
    case EasingElasticInOut: {
        // At t = 0.5 this is -pi/2, so both branches give 0.5 there.
        float s = (20.0f * t - 11.125f) * elastic_c5;
        if (t < 0.5f) return -std::exp2(20.0f * t - 10.0f) * std::sin(s) / 2.0f;
        return std::exp2(10.0f - 20.0f * t) * std::sin(s) / 2.0f + 1.0f;
    }
    case EasingBounceIn: return 1.0f - bounce(1.0f - t);
    case EasingBounceInOut:
        return t < 0.5f ? (1.0f - bounce(1.0f - 2.0f * t)) / 2.0f
                        : (1.0f + bounce(2.0f * t - 1.0f)) / 2.0f;
    case EasingCubicBezier: return EaseCubicBezier(0.25f, 0.1f, 0.25f, 1.0f, t);
    case EasingSteps: return std::floor(4.0f * t) / 4.0f;
    default: return t;
    }
}

// One axis of the bezier as a polynomial in the curve parameter u.
struct BezierAxis {
    // The end points 0 and 1 are built in: there is no constant term, and a + b + c = 1. Control
    // values 0.25 and 0.25 give c = 0.75, b = -0.75, a = 1.
    float a, b, c;
    BezierAxis(float p1, float p2)
    {
        c = 3.0f * p1;
        b = 3.0f * (p2 - p1) - c;
        a = 1.0f - c - b;
    }
    float at(float u) const { return ((a * u + b) * u + c) * u; }
    float slope(float u) const { return (3.0f * a * u + 2.0f * b) * u + c; }
};

float clamp_unit(float v)
{
    if (!(v > 0.0f)) return 0.0f; // NaN too
    return v > 1.0f ? 1.0f : v;
}

} // namespace

float Ease(Easing easing, float t)
{
    // Written as a negated comparison because a NaN fails every comparison and so lands here.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return curve(easing, t);
}

float EaseCubicBezier(float x1, float y1, float x2, float y2, float t)
{
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // With both x control values in [0, 1], x never decreases over u in [0, 1]. Each time then has
    // one y, and the bisection below can rely on the order.
    BezierAxis x(clamp_unit(x1), clamp_unit(x2));
    BezierAxis y(y1, y2);
    // Newton's method finds the u whose x equals t. For the default curve at t = 0.5, u goes 0.5,
    // 0.75, about 0.702, and y ends near 0.80.
    float u = t;
    for (int round = 0; round < 8; ++round) {
        float error = x.at(u) - t;
        if (std::fabs(error) < 1e-5f) return y.at(u);
        float d = x.slope(u);
        // A nearly flat slope would throw u far away or divide by zero, so bisection takes over.
        if (std::fabs(d) < 1e-6f) break;
        u -= error / d;
    }
    // Newton did not settle: bisect from the start again, not from where it
    // wandered.
    float lo = 0.0f, hi = 1.0f;
    u = t;
    // Halves [lo, hi] around the solution, with t itself as the first probe. If the rounds run
    // out, the last midpoint is used.
    for (int round = 0; round < 32; ++round) {
        float xu = x.at(u);
        if (std::fabs(xu - t) < 1e-5f) break;
        if (xu < t)
            lo = u;
        else
            hi = u;
        u = (lo + hi) / 2.0f;
    }
    return y.at(u);
}

float EaseSteps(int steps, float t)
{
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    float n = steps < 2 ? 1.0f : static_cast<float>(steps);
    // Rounds down, so the last step is reached only at t = 1: three steps at t = 0.5 give
    // floor(1.5) / 3 = 1/3.
    return std::floor(t * n) / n;
}

const char* GetEasingName(Easing easing)
{
    // Indexed by curve number, so the order must match the enum. The strings are static and
    // callers must not free them.
    static const char* const names[EasingCount] = {
        "Linear",      "QuadIn",       "QuadOut",    "QuadInOut",    "CubicIn",
        "CubicOut",    "CubicInOut",   "ExpoOut",    "CircOut",      "BackOut",
        "ElasticOut",  "BounceOut",    "SineIn",     "SineOut",      "SineInOut",
        "QuartIn",     "QuartOut",     "QuartInOut", "QuintIn",      "QuintOut",
        "QuintInOut",  "ExpoIn",       "ExpoInOut",  "CircIn",       "CircInOut",
        "BackIn",      "BackInOut",    "ElasticIn",  "ElasticInOut", "BounceIn",
        "BounceInOut", "CubicBezier",  "Steps",
    };
    if (easing < 0 || easing >= EasingCount) return "?";
    return names[easing];
}

} // namespace TlnGui
