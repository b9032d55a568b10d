// Mixing two RGBA colours in one of three colour spaces: sRGB as stored,
// linear light, or OKLab. No state; any thread (the packed forms use only the
// GUI library's stateless colour conversions).
//
// Alpha is always mixed linearly and passes through the space conversions
// untouched. A fully transparent end borrows the other end's colour, so a fade
// from or to transparent never passes through black.
#pragma once

#include <imgui.h>

namespace TlnGui {

using ColorMixSpace = int;

enum : ColorMixSpace {
    ColorMixSrgb = 0,   // the stored components, unclamped
    ColorMixLinear = 1, // sRGB decoded to linear light
    ColorMixOklab = 2,  // L, a, b in the r, g, b slots
};

ImVec4 ColorToMixSpace(const ImVec4& colour, ColorMixSpace space);
// Spaces 1 and 2 come back clamped into [0, 1]; space 0 unchanged.
ImVec4 ColorFromMixSpace(const ImVec4& colour, ColorMixSpace space);

// t <= 0 (or NaN) gives a and t >= 1 gives b, bit for bit.
ImVec4 MixColors(ImVec4 a, ImVec4 b, ColorMixSpace space, float t);
ImU32 MixColorsU32(ImU32 a, ImU32 b, ColorMixSpace space, float t);

} // namespace TlnGui
