// OKLab uses the published linear-sRGB matrices (forward and inverse) with a
// cube root between them.
#include "gui/color_mix.h"

#include <cmath>

namespace TlnGui {
namespace {

float decode_srgb(float c)
{
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float encode_srgb(float c)
{
    float v;
    if (c <= 0.0f)
        v = 0.0f;
    else if (c <= 0.0031308f)
        v = 12.92f * c;
    else
        v = 1.055f * std::pow(c, 0.41666666f) - 0.055f;
    if (!(v > 0.0f)) return 0.0f; // NaN too
    return v > 1.0f ? 1.0f : v;
}

ImVec4 linear_to_oklab(float r, float g, float b, float alpha)
{
    float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return ImVec4(0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
                  1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
                  0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s, alpha);
}

ImVec4 oklab_to_linear(const ImVec4& lab)
{
    float l = lab.x + 0.3963377774f * lab.y + 0.2158037573f * lab.z;
    float m = lab.x - 0.1055613458f * lab.y - 0.0638541728f * lab.z;
    float s = lab.x - 0.0894841775f * lab.y - 1.2914855480f * lab.z;
    l = l * l * l;
    m = m * m * m;
    s = s * s * s;
    return ImVec4(4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
                  -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
                  -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s, lab.w);
}

} // namespace

ImVec4 ColorToMixSpace(const ImVec4& colour, ColorMixSpace space)
{
    if (space != ColorMixLinear && space != ColorMixOklab) return colour;
    float r = decode_srgb(colour.x), g = decode_srgb(colour.y), b = decode_srgb(colour.z);
    if (space == ColorMixLinear) return ImVec4(r, g, b, colour.w);
    return linear_to_oklab(r, g, b, colour.w);
}

ImVec4 ColorFromMixSpace(const ImVec4& colour, ColorMixSpace space)
{
    if (space != ColorMixLinear && space != ColorMixOklab) return colour;
    ImVec4 linear = space == ColorMixOklab ? oklab_to_linear(colour) : colour;
    return ImVec4(encode_srgb(linear.x), encode_srgb(linear.y), encode_srgb(linear.z),
                  colour.w);
}

ImVec4 MixColors(ImVec4 a, ImVec4 b, ColorMixSpace space, float t)
{
    if (!(t > 0.0f)) return a;
    if (t >= 1.0f) return b;
    if (a.w <= 0.0f) {
        a.x = b.x;
        a.y = b.y;
        a.z = b.z;
    }
    if (b.w <= 0.0f) {
        b.x = a.x;
        b.y = a.y;
        b.z = a.z;
    }
    a = ColorToMixSpace(a, space);
    b = ColorToMixSpace(b, space);
    ImVec4 mixed(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                 a.w + (b.w - a.w) * t);
    return ColorFromMixSpace(mixed, space);
}

ImU32 MixColorsU32(ImU32 a, ImU32 b, ColorMixSpace space, float t)
{
    return ImGui::ColorConvertFloat4ToU32(MixColors(ImGui::ColorConvertU32ToFloat4(a),
                                                    ImGui::ColorConvertU32ToFloat4(b), space,
                                                    t));
}

} // namespace TlnGui
