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

// A value swinging between `min` and 1 `frequency` times a second on the
// motion clock; 1 while motion is off or for a frequency not above 0.
float Pulse(float frequency, float min);

} // namespace TlnGui
