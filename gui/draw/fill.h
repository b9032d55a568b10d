// Polygon fills: several closed contours, concave and with holes, filled as
// one shape in one colour. A fill rule tells outer boundaries from holes;
// each hole is cut into its outline by a bridge and every outline is
// triangulated by ear clipping, with an optional anti-aliased fringe.
//
// GUI thread only (the stroke engine's shared scratch lists). Bad input
// (missing pointers, no contour, a clear colour, fewer than 3 usable points,
// more than 20,000 points in all) draws nothing; non-finite points are
// dropped and a contour reaching past 1e18 pixels is left out. The work is quadratic in an outline's size, which that limit
// bounds.
#pragma once

#include <imgui.h>

namespace TlnGui {

// Any value other than EvenOdd fills as NonZero.
enum class FillRule : int { NonZero = 0, EvenOdd = 1 };

void FillPolygons(ImDrawList* list, const ImVec2* const* contours, const int* counts, int contour_count,
                  ImU32 colour, FillRule rule);
void FillPolygon(ImDrawList* list, const ImVec2* points, int count, ImU32 colour);

} // namespace TlnGui
