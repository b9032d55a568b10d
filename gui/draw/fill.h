// Polygon fills: several closed contours, concave and with holes, filled as
// one shape in one colour. A fill rule tells outer boundaries from holes;
// each hole is cut into its outline by a bridge and every outline is
// triangulated by ear clipping, with an optional anti-aliased fringe.
//
// GUI thread only (the stroke engine's shared scratch lists). Bad input
// (missing pointers, no contour, a clear colour, fewer than 3 usable points,
// more than 20,000 points in all) draws nothing; non-finite points are
// dropped and a contour reaching past 1e18 pixels is left out. An outline's
// ear clipping may take steps linear in its points and is then given up;
// the passes that tell outers from holes and bridge the holes are quadratic
// in the contour count, which the point limit bounds. Many fills drawn
// together (a document) can share one DrawWork, which bounds their sum.
#pragma once

#include <imgui.h>

#include "gui/draw/stroke.h"

namespace TlnGui {

// Any value other than EvenOdd fills as NonZero.
enum class FillRule : int { NonZero = 0, EvenOdd = 1 };

void FillPolygons(ImDrawList* list, const ImVec2* const* contours, const int* counts,
                  int contour_count, ImU32 colour, FillRule rule, DrawWork* work = nullptr);
void FillPolygon(ImDrawList* list, const ImVec2* points, int count, ImU32 colour);

} // namespace TlnGui
