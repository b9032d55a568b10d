// Clan emblems: a clan mark's stack of layers, each a vector symbol placed,
// squeezed, turned, mirrored, coloured and optionally outlined on a square
// canvas of 200 x 200 units, drawn on a GUI draw list; the 30 procedural
// symbols; and the conversions between canvas points and a layer's own frame
// that the emblem maker drags layers with.
//
// Symbols 0..29 are built here (once, on first use, kept until exit);
// 30..59 are built-in icons of the GUI layer; any other value draws the
// Circle. The layer record and its limits belong to the game rules.
//
// Main thread only: the shapes are built under a one-time initialisation,
// but the point lists drawing reuses are shared without locks. What drawing
// a mark added to a list is kept for the last few marks (up to 64, none of
// more than 32,768 vertices, 262,144 in all) and copied when the same layers are drawn at
// the same size and opacity again. Once the lists have grown, drawing a
// mark already kept allocates nothing. A layer is left out when the list
// could not hold it with 16-bit indices.
#pragma once

#include <imgui.h>

#include <vector>

#include "game/rules/clans.h"

namespace tln::ui {

using EmblemLayer = tln::EmblemLayer;

// A symbol in its own frame (x right, y down, the unit square -1..1): closed
// contours filled together, and open polylines stroked (the Snowflake's).
struct EmblemShape {
    std::vector<std::vector<ImVec2>> fills;
    std::vector<std::vector<ImVec2>> strokes;
};

// Any number outside 0..29 gives the Circle.
EmblemShape build_emblem_shape(int symbol);

// The clan mark's layers in list order (the first at the bottom), centred in
// the rect with a drawing radius of half its shorter side, clipped to it.
void draw_emblem(ImDrawList* list, const ClanMark& mark, ImVec2 min, ImVec2 max, float opacity);
// One layer round a screen point; `opacity` 0..1 multiplies its alpha.
void draw_emblem_layer(ImDrawList* list, const EmblemLayer& layer, ImVec2 centre, float r,
                       float opacity);

// The canvas point (0..200 units) of a point of the layer's own frame, and
// back. With a scale of 0 the way back is not finite.
ImVec2 to_canvas(const EmblemLayer& layer, float px, float py);
ImVec2 from_canvas(const EmblemLayer& layer, float cx, float cy);

} // namespace tln::ui
