// Clip layers: what a widget draws between a push and its pop is confined
// to a convex outline (a rounded rectangle, a circle, any convex polygon)
// with an anti-aliased edge, which the GUI library's clip rectangles cannot
// do. The pop rewrites the triangles drawn since the push: those inside stay
// as they were, those outside go, those across the edge are cut along the
// outline with a band one fringe wide in which their alpha fades to 0.
//
// GUI thread only: the stack and the pop's work lists are process-wide.
// Every push is popped within the same frame, before the list is rendered;
// a pop on an empty stack does nothing. A null list means the current
// window's.
#pragma once

#include <imgui.h>

namespace TlnGui {

constexpr int ClipLayerMaxPoints = 192;

struct ClipLayer {
    ImDrawList* List = nullptr;
    int FirstIndex = 0;   // the list's index count at the push
    int FirstCommand = 0; // the command current at the push
    int PointCount = 0;   // below 3: the layer clips nothing
    ImVec2 Outline[ClipLayerMaxPoints]; // cleaned, clockwise on screen
    ImVec2 Inset[ClipLayerMaxPoints];   // moved inward by the fringe width
};

void PushLayer(ImDrawList* list, const ImVec2* points, int count);
void PushLayerPolygon(const ImVec2* points, int count, ImDrawList* list);
void PushLayerRoundedRect(const ImVec2& min, const ImVec2& max, ImDrawList* list, float rounding);
void PushLayerCircle(const ImVec2& centre, ImDrawList* list, float radius);
// Applies and removes the innermost layer; returns the depth left.
int PopLayer();

} // namespace TlnGui
