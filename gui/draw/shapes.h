// Shapes stroked through the stroke engine: outlines built as point lists in
// the shared scratch (its Outline list) and handed to StrokePolyline, and the
// small measures animated strokes use. Angles are radians from +x towards
// +y, so they grow clockwise on screen.
//
// GUI thread only (the shared scratch lists). Bad input draws nothing.
#pragma once

#include <imgui.h>

#include "gui/draw/stroke.h"

namespace TlnGui {

// An open arc from angle a0 to a1; segments 0 chooses the count from a
// quarter-pixel tolerance on the outer radius.
void StrokeArc(ImDrawList* list, const ImVec2& centre, const StrokeStyle& style, int segments,
               float radius, float a0, float a1);
// A closed circle starting at the top and running clockwise, so a trim of
// 0..v draws v of a turn from 12 o'clock; at least 8 points.
void StrokeCircle(ImDrawList* list, const ImVec2& centre, const StrokeStyle& style, int segments,
                  float radius);

// A closed ellipse with radii (rx, ry), turned by `rotation`, from its top.
void StrokeEllipse(ImDrawList* list, const ImVec2& centre, const ImVec2& radii, const StrokeStyle& style,
                   float rotation);
// A closed rectangle with corners rounded to at most half the shorter side,
// starting at the middle of the top edge, so a trim grows clockwise from there.
void StrokeRoundRect(ImDrawList* list, const ImVec2& min, const ImVec2& max, const StrokeStyle& style,
                     float rounding);
void StrokeBezierCubic(ImDrawList* list, const ImVec2& p0, const ImVec2& p1, const ImVec2& p2,
                       const ImVec2& p3, const StrokeStyle& style);
void StrokeBezierQuadratic(ImDrawList* list, const ImVec2& p0, const ImVec2& p1, const ImVec2& p2,
                           const StrokeStyle& style);
// Dashes of `dash` pixels with `gap` between, shifted back by `offset`; a
// two-colour style shades across all dashes as one path. The style's trim
// counts only for a solid line (gap not above 0).
void StrokeDashed(ImDrawList* list, const ImVec2* points, int n, const StrokeStyle& style, bool closed,
                  float dash, float gap, float offset);
// `layers` widening, fading strokes of the glow colour under the stroke,
// reaching `spread` pixels past it; no layers draw nothing at all.
void StrokeGlow(ImDrawList* list, const ImVec2* points, int n, const StrokeStyle& style, ImU32 glow,
                int layers, float spread, bool closed);

// The point `distance` along the path (wrapping round a closed one) and,
// when `direction` is given, the unit tangent there.
ImVec2 PolylinePointAt(const ImVec2* points, int n, bool closed, ImVec2* direction, float distance);

// The length of the path, with the closing segment when closed and n > 2;
// 0 for missing points or n < 2.
float PolylineLength(const ImVec2* points, int n, bool closed);

// Appends the flattened points of a cubic to `out`, without p0: halves it
// until the control points lie within `tolerance` of the chord, at most
// twelve halvings deep.
void FlattenCubic(ImVector<ImVec2>* out, ImVec2 p0, ImVec2 p1, ImVec2 p2, ImVec2 p3, int depth,
                  float tolerance);

// Writes the polyline with each corner replaced by a circular arc of
// `radius` (shrunk to fit half the shorter leg) into `out`, never past
// `capacity`; nearly straight and nearly folded corners stay sharp. Returns
// the count written.
int RoundPolylineCorners(const ImVec2* points, int n, bool closed, ImVec2* out, int capacity,
                         float radius);
// The rounded polyline through StrokePolyline.
void StrokePolylineRounded(ImDrawList* list, const ImVec2* points, int n, const StrokeStyle& style,
                           bool closed, float radius);

// A value swinging between `min` and 1 `frequency` times a second on the
// motion clock; 1 while motion is off or for a frequency not above 0.
float Pulse(float frequency, float min);
// A colour going round the hue circle `frequency` times a second on the
// motion clock; still at red while motion is off.
ImU32 CycleHueColor(float frequency, float saturation, float value, float alpha);
// Each 8-bit channel from a to b, rounded half up.
ImU32 LerpColor(ImU32 a, ImU32 b, float t);

} // namespace TlnGui
