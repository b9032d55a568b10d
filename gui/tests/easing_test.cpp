/*
 * Pins the easing curves and the colour mixing to known numbers, calling both as plain functions
 * without a GUI context. The easing tests go from the ends of the curves, through values inside
 * them, to the step and Bezier functions that curves 32 and 31 also reach. The colour tests mix
 * two colours in a numbered space and look at the ends, the middle and the way back out of a
 * space. Exact comparison is used where a result must be handed through untouched, and a tolerance
 * where arithmetic rounds.
 */
#include "gui/easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "gui/color_mix.h"

namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

TEST(Easing, EveryCurveIsExactlyZeroBeforeAndOneAfter)
{
    struct Case {
        float t;
        float expected;
    };
    // NaN has to come out as 0. A curve that let it through would fail here, since NaN compares
    // unequal to every number.
    const Case cases[] = {{0.0f, 0.0f},   {1.0f, 1.0f},    {-0.5f, 0.0f}, {2.0f, 1.0f},
                          {nan_f, 0.0f},  {inf_f, 1.0f},   {-inf_f, 0.0f}};
    // The range runs past both ends of the table, whose curves are 0 to 32, so the fallback for
    // unknown numbers is held to the same ends.
    for (int easing = -1; easing <= 34; ++easing)
        for (const Case& c : cases)
            EXPECT_EQ(TlnGui::Ease(easing, c.t), c.expected) << "curve " << easing << " t " << c.t;
}

TEST(Easing, NumbersOutsideTheTableAreLinear)
{
    for (int easing : {0, 33, 99, -1, -1000})
        for (float t : {0.1f, 0.3f, 0.77f})
            EXPECT_EQ(TlnGui::Ease(easing, t), t) << easing;
}

TEST(Easing, CurveValuesFollowTheirNumbers)
{
    // Worked out by hand from each curve's formula; the numbering is not
    // grouped by family, so a swapped pair shows here.
    struct Case {
        int easing;
        float t;
        float expected;
    };
    // Two rows traced: curve 3 at 0.25 is 2 * 0.25 * 0.25 = 0.125, and curve 32 at 0.3 cuts the
    // time into four steps, floor(1.2) / 4 = 0.25. Rows that go below 0 or above 1 belong to
    // curves that overshoot, so the results must not be clamped.
    const Case cases[] = {
        {1, 0.5f, 0.25f},          {2, 0.5f, 0.75f},          {3, 0.25f, 0.125f},
        {3, 0.75f, 0.875f},        {4, 0.5f, 0.125f},         {5, 0.5f, 0.875f},
        {6, 0.75f, 0.9375f},       {7, 0.5f, 0.96875f},       {8, 0.5f, 0.8660254f},
        {9, 0.5f, 1.0876975f},     {10, 0.1f, 1.25f},         {11, 0.5f, 0.765625f},
        {11, 0.2f, 0.3025f},       {12, 0.5f, 0.29289322f},   {13, 0.5f, 0.70710677f},
        {14, 0.25f, 0.14644662f},  {15, 0.5f, 0.0625f},       {16, 0.5f, 0.9375f},
        {17, 0.25f, 0.03125f},     {18, 0.5f, 0.03125f},      {19, 0.5f, 0.96875f},
        {20, 0.75f, 0.984375f},    {21, 0.5f, 0.03125f},      {22, 0.25f, 0.015625f},
        {22, 0.75f, 0.984375f},    {23, 0.5f, 0.13397461f},   {24, 0.25f, 0.066987306f},
        {25, 0.5f, -0.0876975f},   {26, 0.25f, -0.0996818f},  {27, 0.9f, -0.25f},
        {29, 0.5f, 0.234375f},     {30, 0.25f, 0.1171875f},   {30, 0.75f, 0.8828125f},
        {31, 0.5f, 0.8024034f},    {32, 0.3f, 0.25f},         {32, 0.99f, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TlnGui::Ease(c.easing, c.t), c.expected, 2e-5f)
            << TlnGui::GetEasingName(c.easing) << " at " << c.t;
}

TEST(Easing, InOutCurvesMeetAtTheMiddle)
{
    // The tolerance must allow for steep middles. Circular curve 24 gives (1 - sqrt(1 - 0.9998 *
    // 0.9998)) / 2 = 0.49 just below the middle and 0.51 just above, a gap of 0.02. Halves that
    // don't join would leave a larger one.
    for (int easing : {3, 6, 14, 17, 20, 22, 24, 26, 28, 30}) {
        float below = TlnGui::Ease(easing, 0.4999f), above = TlnGui::Ease(easing, 0.5001f);
        EXPECT_NEAR(below, above, 0.03f) << TlnGui::GetEasingName(easing);
        EXPECT_NEAR(TlnGui::Ease(easing, 0.5f), 0.5f, 0.01f) << TlnGui::GetEasingName(easing);
    }
}

TEST(Easing, Names)
{
    struct Case {
        int easing;
        const char* name;
    };
    // An unknown number yields "?" and not null, so the result can be streamed into a message as
    // the tests above do.
    const Case cases[] = {{0, "Linear"},      {7, "ExpoOut"},   {9, "BackOut"},
                          {21, "ExpoIn"},     {25, "BackIn"},   {28, "ElasticInOut"},
                          {31, "CubicBezier"}, {32, "Steps"},   {33, "?"},
                          {-1, "?"},           {1 << 30, "?"}};
    for (const Case& c : cases) EXPECT_STREQ(TlnGui::GetEasingName(c.easing), c.name);
}

TEST(Easing, Steps)
{
    // Counts below 1 act as a single step, which stays at 0 until the time reaches 1.
    EXPECT_EQ(TlnGui::EaseSteps(1, 0.99f), 0.0f);
    EXPECT_EQ(TlnGui::EaseSteps(0, 0.99f), 0.0f);
    EXPECT_EQ(TlnGui::EaseSteps(-5, 0.99f), 0.0f);
    // floor(3 * 0.5) = 1 whole step of three, hence one third.
    EXPECT_FLOAT_EQ(TlnGui::EaseSteps(3, 0.5f), 1.0f / 3.0f);
    EXPECT_EQ(TlnGui::EaseSteps(3, 1.0f), 1.0f);
    EXPECT_EQ(TlnGui::EaseSteps(3, 0.0f), 0.0f);
    EXPECT_EQ(TlnGui::EaseSteps(3, nan_f), 0.0f);
}

TEST(Easing, BezierSolver)
{
    // 0.0625 is a power of two, so the sums are exact and the loop really reaches t = 1.
    for (float t = 0.0f; t <= 1.0f; t += 0.0625f)
        EXPECT_EQ(TlnGui::Ease(31, t), TlnGui::EaseCubicBezier(0.25f, 0.1f, 0.25f, 1.0f, t));
    // A negative x behaves as 0, an x above 1 as 1.
    for (float t : {0.1f, 0.4f, 0.8f}) {
        EXPECT_EQ(TlnGui::EaseCubicBezier(-0.3f, 0.2f, 0.6f, 0.9f, t),
                  TlnGui::EaseCubicBezier(0.0f, 0.2f, 0.6f, 0.9f, t));
        EXPECT_EQ(TlnGui::EaseCubicBezier(0.3f, 0.2f, 1.7f, 0.9f, t),
                  TlnGui::EaseCubicBezier(0.3f, 0.2f, 1.0f, 0.9f, t));
    }
    // The straight curve is the identity; the solver's tolerance is 1e-5 in x.
    for (float t : {0.05f, 0.5f, 0.93f})
        EXPECT_NEAR(TlnGui::EaseCubicBezier(0.0f, 0.0f, 1.0f, 1.0f, t), t, 2e-5f);
    // y is not clamped: y2 = 1.5 overshoots inside the interval.
    float highest = 0.0f;
    // The curve peaks at about 1.10 near t = 0.8, well inside the sampled range.
    for (float t = 0.05f; t < 1.0f; t += 0.05f)
        highest = std::fmax(highest, TlnGui::EaseCubicBezier(0.3f, 0.0f, 0.5f, 1.5f, t));
    EXPECT_GT(highest, 1.0f);
    // Every x in [0, 1] is solved to the curve, steep ends included.
    for (float t = 0.01f; t < 1.0f; t += 0.01f) {
        // Here x(s) = 3s - 6s^2 + 4s^3, whose slope 3(1 - 2s)^2 is zero at s = 0.5. A solver that
        // divided by that slope would run away near the middle, which the bounds on y catch.
        float y = TlnGui::EaseCubicBezier(1.0f, 0.0f, 0.0f, 1.0f, t);
        EXPECT_GE(y, 0.0f);
        EXPECT_LE(y, 1.0f);
    }
    EXPECT_EQ(TlnGui::EaseCubicBezier(0.25f, 0.1f, 0.25f, 1.0f, nan_f), 0.0f);
}

bool same_bits(const ImVec4& a, const ImVec4& b)
{
    // Stricter than comparing floats: 0 and -0 differ here, and so does a change in the last bit.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ColorMix, TransparentEndBorrowsTheOtherColour)
{
    // Only the alpha may move towards the transparent end. A plain average would give a purple at
    // half alpha instead of a red one.
    ImVec4 red(1, 0, 0, 1), clear_blue(0, 0, 1, 0);
    ImVec4 mixed = TlnGui::MixColors(red, clear_blue, 0, 0.5f);
    EXPECT_FLOAT_EQ(mixed.x, 1.0f);
    EXPECT_FLOAT_EQ(mixed.y, 0.0f);
    EXPECT_FLOAT_EQ(mixed.z, 0.0f);
    EXPECT_FLOAT_EQ(mixed.w, 0.5f);
    mixed = TlnGui::MixColors(clear_blue, red, 1, 0.25f);
    EXPECT_FLOAT_EQ(mixed.x, 1.0f);
    EXPECT_FLOAT_EQ(mixed.z, 0.0f);
    EXPECT_FLOAT_EQ(mixed.w, 0.25f);
}

TEST(ColorMix, BlackToWhiteBySpace)
{
    struct Case {
        int space;
        float grey;
    };
    // Half of linear light is 0.7354 once encoded as sRGB. In space 2 the middle is 0.5 cubed,
    // 0.125 of linear light, which encodes as 0.3886. The unknown space 7 mixes like space 0.
    const Case cases[] = {{0, 0.5f}, {1, 0.7353569f}, {2, 0.3886f}, {7, 0.5f}};
    for (const Case& c : cases) {
        ImVec4 mixed = TlnGui::MixColors(ImVec4(0, 0, 0, 1), ImVec4(1, 1, 1, 1), c.space, 0.5f);
        EXPECT_NEAR(mixed.x, c.grey, 1e-3f) << c.space;
        EXPECT_NEAR(mixed.y, mixed.x, 1e-3f) << c.space;
        EXPECT_NEAR(mixed.z, mixed.x, 1e-3f) << c.space;
        EXPECT_FLOAT_EQ(mixed.w, 1.0f);
    }
}

TEST(ColorMix, EndsComeBackBitForBit)
{
    // Out of range on purpose: the ends are returned, never converted.
    ImVec4 a(0.1234567f, 2.0f, -0.5f, 0.3f), b(0.7f, 0.25f, 0.9f, 0.6f);
    // A time at or below 0, or NaN, selects the first colour, and one at or above 1 the second. A
    // trip through a space and back would clamp the 2.0 and the -0.5.
    for (int space : {0, 1, 2}) {
        EXPECT_TRUE(same_bits(TlnGui::MixColors(a, b, space, 0.0f), a)) << space;
        EXPECT_TRUE(same_bits(TlnGui::MixColors(a, b, space, -3.0f), a)) << space;
        EXPECT_TRUE(same_bits(TlnGui::MixColors(a, b, space, nan_f), a)) << space;
        EXPECT_TRUE(same_bits(TlnGui::MixColors(a, b, space, 1.0f), b)) << space;
        EXPECT_TRUE(same_bits(TlnGui::MixColors(a, b, space, inf_f), b)) << space;
    }
}

TEST(ColorMix, SpacesRoundTrip)
{
    ImVec4 colour(0.2f, 0.5f, 0.8f, 0.4f);
    for (int space : {1, 2}) {
        ImVec4 back = TlnGui::ColorFromMixSpace(TlnGui::ColorToMixSpace(colour, space), space);
        EXPECT_NEAR(back.x, colour.x, 1e-4f) << space;
        EXPECT_NEAR(back.y, colour.y, 1e-4f) << space;
        EXPECT_NEAR(back.z, colour.z, 1e-4f) << space;
        // Alpha takes no part in the conversion, so it is compared exactly.
        EXPECT_EQ(back.w, colour.w) << space;
    }
    ImVec4 white = TlnGui::ColorToMixSpace(ImVec4(1, 1, 1, 1), 2);
    EXPECT_NEAR(white.x, 1.0f, 1e-4f);
    EXPECT_NEAR(white.y, 0.0f, 1e-4f);
    EXPECT_NEAR(white.z, 0.0f, 1e-4f);
    // Leaving a space clamps; space 0 never does.
    ImVec4 out = TlnGui::ColorFromMixSpace(ImVec4(1.5f, -0.5f, 0.5f, 2.0f), 1);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 0.0f);
    // The clamp covers the colour channels only; the alpha of 2 passes through.
    EXPECT_EQ(out.w, 2.0f);
    EXPECT_EQ(TlnGui::ColorFromMixSpace(ImVec4(1.5f, -0.5f, 0, 0), 0).x, 1.5f);
}

TEST(ColorMix, PackedColours)
{
    // Red sits in the lowest byte and alpha in the highest. Half of 255 is 127.5, which rounds up
    // to 0x80 in both red and blue.
    EXPECT_EQ(TlnGui::MixColorsU32(0xFF0000FFu, 0xFFFF0000u, 0, 0.5f), 0xFF800080u);
    EXPECT_EQ(TlnGui::MixColorsU32(0xFF0000FFu, 0xFFFF0000u, 2, 0.0f), 0xFF0000FFu);
    EXPECT_EQ(TlnGui::MixColorsU32(0xFF0000FFu, 0xFFFF0000u, 2, 1.0f), 0xFFFF0000u);
}

} // namespace
