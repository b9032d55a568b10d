// Spinners: ten small busy figures that take their place in the GUI
// library's layout like any other item, and the busy style record that the
// busy and progress widgets share. A spinner reserves its size with a dummy
// item, draws only while that item is visible, fades in over 0.18 s the
// first time its id is shown (the one thing the motion settings shorten or
// switch off) and otherwise moves with the animation clock alone, so it
// keeps turning with motion switched off.
//
// GUI thread only, inside a frame. A spinner keeps nothing of its own: its
// fade is a motion-engine slot keyed by the label's id, and every figure is
// recomputed from the clock each frame with a handful of strokes and filled
// shapes, allocating nothing. Colours are packed 0xAABBGGRR.
#pragma once

#include <imgui.h>

#include "gui/draw/stroke.h"

namespace TlnGui {

// One process-wide record; change it in place.
struct BusyStyle {
    ImU32 accent = 0; // 0: the style's PlotHistogram colour
    ImU32 success = IM_COL32(63, 185, 80, 255);
    ImU32 error = IM_COL32(248, 81, 73, 255);
    ImU32 warning = IM_COL32(210, 153, 34, 255);
    float overlay_dim = 0.6f; // opacity of the dim behind busy overlays
};

BusyStyle* GetBusyStyle(); // never null

// The colour of a busy or progress widget: its own when non-zero, else the
// busy style's accent, else the style's PlotHistogram colour.
ImU32 BusyAccent(ImU32 colour);
// The colour with its alpha byte scaled by `fade` (clamped to 0..1, NaN
// as 0), rounded.
ImU32 FadeColour(ImU32 colour, float fade);
// The stroke of the busy and progress figures: round caps and joins.
StrokeStyle RoundStroke(ImU32 colour, float width);

// Any number outside 0..9 draws nothing.
using SpinnerStyle = int;
enum : SpinnerStyle {
    SpinnerStyleChase = 0,
    SpinnerStyleArc = 1,
    SpinnerStyleComet = 2,
    SpinnerStyleDots = 3,
    SpinnerStyleBars = 4,
    SpinnerStylePulse = 5,
    SpinnerStyleBounce = 6,
    SpinnerStyleOrbit = 7,
    SpinnerStyleDoubleArc = 8,
    SpinnerStyleTrack = 9,
};

struct SpinnerSpec {
    SpinnerStyle style = SpinnerStyleChase;
    float radius = 0.0f;    // <= 0: half the font size
    float thickness = 0.0f; // <= 0: max(1.5, 0.2 x radius)
    ImU32 colour = 0;        // 0: the Text colour (the accent for Track)
    ImU32 second_colour = 0; // Orbit and DoubleArc; 0: the accent
    float speed = 1.0f;      // periods are divided by max(0.05, speed)
    bool keep_space = true;  // SpinnerWhen keeps the item's space while hidden
};

// The labels are hashed into ids and never shown.
void SpinnerEx(const char* label, const SpinnerSpec& spec);
void Spinner(const char* label, ImU32 colour = 0, float radius = 0.0f, float thickness = 0.0f,
             float speed = 1.0f);
void SpinnerArc(const char* label, ImU32 colour = 0, float radius = 0.0f, float thickness = 0.0f,
                float speed = 1.0f);
void SpinnerComet(const char* label, ImU32 colour = 0, float radius = 0.0f,
                  float thickness = 0.0f, float speed = 1.0f);
void SpinnerPulse(const char* label, ImU32 colour = 0, float radius = 0.0f);
void SpinnerOrbit(const char* label, ImU32 colour = 0, ImU32 second_colour = 0,
                  float radius = 0.0f);
void SpinnerDoubleArc(const char* label, ImU32 colour = 0, ImU32 second_colour = 0,
                      float radius = 0.0f, float thickness = 0.0f);
// A ring of `count` dots (at least one) in a 2r x 2r item.
void SpinnerDots(const char* label, int count, ImU32 colour = 0, float radius = 0.0f);
// The figure in an item of `size`; a size component <= 0 gives the style's
// own item at the default radius.
void SpinnerBars(const char* label, ImU32 colour, const ImVec2& size);
void SpinnerBounce(const char* label, ImU32 colour, const ImVec2& size);

// Shown while `visible`; fades and shrinks away once it turns false. True
// while anything is drawn.
bool SpinnerWhen(const char* label, bool visible, const SpinnerSpec& spec);

// The figure alone, centred on a screen point, at a fade of 0..1; no layout.
void DrawSpinner(ImDrawList* list, const ImVec2& centre, const SpinnerSpec& spec, float fade);

// The figures the styles and the busy widgets are made of.
void DrawSpinnerChase(ImDrawList* list, ImU32 colour, const ImVec2& centre, float radius,
                      float thickness, float speed, float fade);
void DrawSpinnerDots(ImDrawList* list, int count, ImU32 colour, const ImVec2& centre,
                     float radius, float speed, float fade);
void DrawSpinnerBars(ImDrawList* list, ImU32 colour, const ImVec2& min, const ImVec2& size,
                     float speed, float fade);
void DrawSpinnerBounce(ImDrawList* list, ImU32 colour, const ImVec2& min, const ImVec2& size,
                       float speed, float fade);

} // namespace TlnGui
