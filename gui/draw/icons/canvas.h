// The icon canvas: every icon is drawn in icon units on a 24 x 24 grid, and
// the canvas maps a unit point (u, v) to Origin + Scale * (u, v) pixels. Its
// primitives (lines, shapes, fills, paths and a few marks) stroke with round
// caps and joins at the canvas width, either straight into the draw list or,
// when a recording is attached, as contours and drawing ops the icon
// renderer colours, reveals and turns afterwards.
//
// GUI thread only: the recordings and the scratch lists are process-wide and
// unlocked. Degenerate input (missing points, zero or negative radii,
// coincident ends, fewer than 2 distinct points, a length below 0.001, fewer
// than 3 points for a fill) draws nothing; an icon stroke never becomes a dot.
#pragma once

#include <imgui.h>

#include "gui/draw/fill.h"
#include "gui/draw/stroke.h"

namespace TlnGui {

struct IconContour {
    int FirstPoint = 0; // into the recording's points
    int PointCount = 0;
    unsigned char Closed = 0;
};

struct IconOp {
    unsigned char Kind = 0;     // 0 stroke, 1 fill
    unsigned char FillRule = 0; // for fills; 0 for strokes
    unsigned char Cap = 0;
    unsigned char Join = 0;
    int FirstContour = 0;
    int ContourCount = 0; // a stroke has one
    float Width = 0.0f;   // pixels; 0 for fills
    float Alpha = 1.0f;
    ImVec2 BoundsMin;
    ImVec2 BoundsMax;
    ImVec2 Centre;
};

// What one icon's routine drew, in pixels, before colour and reveal.
struct IconRecording {
    ImVector<ImVec2> Points;
    ImVector<ImVec2> ShapePoints;
    ImVector<ImVec2> CleanedPoints;
    ImVector<ImVec2> PathPoints;
    ImVector<IconContour> Contours;
    ImVector<IconOp> Ops;
    ImVector<float> Reveal;             // one fraction per op
    ImVector<int> FillList;             // op indices chosen as fill targets
    ImVector<unsigned char> Filled;     // one flag per op
    // Emission scratch, so drawing a recording never changes what it holds.
    mutable ImVector<const ImVec2*> FillContourPoints;
    mutable ImVector<int> FillContourCounts;
    float CurrentAlpha = 1.0f; // copied into every op; routines lower it to fade a part

    // Works out the op's bounds and centre from its contours and appends it.
    void AddOp(const IconOp& op);
    // Sets the op's bounds and centre from its contours' points.
    void ComputeBounds(IconOp& op) const;
    void Clear();
};

struct IconCanvas {
    ImDrawList* DrawList = nullptr;
    ImVec2 Origin;       // pixel place of unit (0, 0)
    float Scale = 1.0f;  // pixels per unit
    StrokeStyle Style;   // width in pixels
    IconRecording* Recording = nullptr;

    // The one stroke primitive; points, corner radius and width in pixels
    // (width 0: the style's).
    void StrokePoints(const ImVec2* points, int n, bool closed, int cap, int join, float radius,
                      float width) const;
    void Polyline(const ImVec2* points, int n, bool closed, float radius) const;
    void Line(float x1, float y1, float x2, float y2) const;
    // The open polyline of 2 or 3 points in icon units drawn from its start
    // to `fraction` of its length: nothing at 0 or below, all of it from 1.
    void PolylinePartial(const ImVec2* points, int n, float fraction, float radius) const;

    void Rect(float x1, float y1, float x2, float y2, float radius) const;
    void Circle(float cx, float cy, float r) const;
    void Ellipse(float cx, float cy, float rx, float ry) const;
    void Arc(float cx, float cy, float r, float a0, float a1) const;
    void EllipticalArc(float cx, float cy, float rx, float ry, float a0, float a1) const;
    void Bezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) const;
    void DashedLine(float x1, float y1, float x2, float y2, float dash, float gap) const;
    void DashedCircle(float cx, float cy, float r, float dash, float gap) const;

    // A disc of k times half the stroke width.
    void Dot(float cx, float cy, float k) const;
    void Disc(float cx, float cy, float r) const;
    void FillPolygon(const ImVec2* points, int n) const;
    // Grown by half the stroke width, so it covers what the stroked Rect does.
    void FillRect(float x1, float y1, float x2, float y2, float radius) const;
    // Contours in pixels; opacity multiplies the colour's alpha.
    void FillContours(const ImVec2* const* contours, const int* counts, int n, int rule,
                      float opacity) const;

    // A path under construction lives in the path list between calls.
    void PathClear() const;
    void PathLineTo(float x, float y) const;
    void PathArcTo(float cx, float cy, float r, float a0, float a1) const;
    void PathBezierTo(float x1, float y1, float x2, float y2, float x3, float y3) const;
    void PathStroke(bool closed, float radius) const;

    void Person(float x, float y, float s) const;
    void PersonHalf(bool right, float x, float y, float s) const;
    void Chevron(float x, float y, float length, float spread, float dx, float dy) const;
    void Arrow(float x1, float y1, float x2, float y2, float head) const;
    void ArrowHead(float x, float y, float angle, float size) const;
    void Check(float x, float y, float s) const;
    void Cross(float x, float y, float r) const;
    void Plus(float x, float y, float r) const;
    void Star(bool filled, float cx, float cy, float r) const;

    ImVec2 Map(float u, float v) const { return ImVec2(Origin.x + Scale * u, Origin.y + Scale * v); }
};

// A copy of `in` scaled by k about the grid centre (12, 12).
void ScaleIconCanvas(IconCanvas* out, const IconCanvas& in, float k);
// Appends a rounded rectangle's outline from the middle of its top edge,
// clockwise; the arcs' step count allows for a stroke of half width hw.
void AppendRoundRectOutline(ImVector<ImVec2>* list, ImVec2 a, ImVec2 b, float radius, float hw);
// FlattenCubic with the icons' coarser tolerance and depth.
void FlattenCubicCoarse(ImVector<ImVec2>* list, ImVec2 p0, ImVec2 p1, ImVec2 p2, ImVec2 p3, int depth);

} // namespace TlnGui
