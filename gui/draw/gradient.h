// Gradient fills of rounded rectangles, circles and convex polygons (linear,
// radial and angular, up to eight colour stops) as triangle meshes whose
// vertices fall on every stop, so the device's interpolation is exact; the
// shimmer band of loading placeholders; and a backdrop-blur panel that hands
// the blur itself to the host through a draw callback.
//
// GUI thread only (shared scratch, the callback pair). The backdrop callback
// runs on the thread that renders the draw data.
#pragma once

#include <imgui.h>

namespace TlnGui {

constexpr int GradientMaxStops = 8;

struct GradientStop {
    float Position = 0.0f;
    ImU32 Color = 0;
};

struct Gradient {
    unsigned Kind = 0;           // 0 linear, 1 radial, 2 angular; others: parameter 0
    ImVec2 P0 = ImVec2(0, 0);    // linear start; radial and angular centre
    ImVec2 P1 = ImVec2(0, 0);    // linear end
    float Radius = 0.0f;         // radial
    float StartAngle = 0.0f;     // angular: where parameter 0 lies, radians
    GradientStop Stops[GradientMaxStops];
    int StopCount = 0;           // 0 or less: no fill; more than 8 reads 8
};

// Handed to the host's blur callback (48 bytes).
struct BackdropBlurRequest {
    ImVec2 Min, Max;
    float Clip[4]; // the list's clip rectangle at the call: x0, y0, x1, y1
    float Blur;
    float Rounding;
    ImU32 Tint;
    float Extra; // the caller's value, passed through
};
static_assert(sizeof(BackdropBlurRequest) == 48, "the request block is 48 bytes");

using BackdropBlurCallback = void (*)(const ImDrawList* list, const ImDrawCmd* cmd,
                                      const BackdropBlurRequest* request, void* user);

ImU32 GradientColorAt(const Gradient& g, float t);
ImU32 GradientColorAtPoint(const Gradient& g, const ImVec2& p);

void GradientRect(ImDrawList* list, const ImVec2& min, const ImVec2& max, const Gradient& g, float rounding);
void GradientCircle(ImDrawList* list, const ImVec2& centre, const Gradient& g, float radius);
void GradientPolygon(ImDrawList* list, const ImVec2* points, int count, const Gradient& g);

// The base rectangle and, above minimal quality, a soft band of `band` that
// sweeps across the whole viewport once a period, the same for every
// shimmering rectangle on screen.
void ShimmerRect(ImDrawList* list, const ImVec2& min, const ImVec2& max, ImU32 base, ImU32 band, float rounding,
                 float period);

void SetBackdropBlurCallback(BackdropBlurCallback callback, void* user);
bool HasBackdropBlurCallback();
// With a callback and a blur the host blurs what lies under the rectangle,
// then the tint goes over it; otherwise a denser tint alone.
void BackdropBlurRect(ImDrawList* list, const ImVec2& min, const ImVec2& max, ImU32 tint, float blur,
                      float rounding, float extra);

} // namespace TlnGui
