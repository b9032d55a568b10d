// A vector path of several contours, built with move, line, curve and arc
// commands in the manner of SVG path data and with whole shapes. Curves and
// arcs are flattened into points as they are added, at the path's
// tolerance, so drawing needs no further curve work; the path strokes
// through the stroke engine and fills through the polygon fills.
//
// A drawing command that finds no open contour starts one implicitly (see
// LineTo, QuadTo, SvgArcTo, ArcTo). No command fails: degenerate arcs become
// lines, zero radii give sharp rectangles or collapsed ellipses. Arc and
// ellipse step counts are capped at 512.
//
// One owner, one thread: Stroke and Fill use the main-thread scratch lists
// of the stroke engine.
#pragma once

#include <imgui.h>

#include "gui/draw/fill.h"
#include "gui/draw/stroke.h"

namespace TlnGui {

struct Path {
    ImVector<ImVec2> Points;           // all contours, one after the other
    ImVector<int> ContourStarts;       // index of each contour's first point
    ImVector<unsigned char> ContourClosed;
    float Tolerance = 0.25f;           // flattening tolerance, pixels
    bool InContour = false;

    // Keeps the lists' memory and the tolerance.
    Path& Clear();
    Path& MoveTo(const ImVec2& p);
    Path& LineTo(const ImVec2& p);
    Path& QuadTo(const ImVec2& c, const ImVec2& p);
    Path& CubicTo(const ImVec2& c1, const ImVec2& c2, const ImVec2& p);
    // Angles in radians, growing clockwise on screen.
    Path& ArcTo(const ImVec2& centre, float radius, float a0, float a1);
    // SVG's elliptical arc from the current point; rotation in degrees.
    Path& SvgArcTo(bool large_arc, bool sweep, const ImVec2& end, float rx, float ry, float rotation);
    Path& Close();
    Path& RoundRect(const ImVec2& min, const ImVec2& max, float radius);
    Path& Circle(const ImVec2& centre, float r);
    Path& Ellipse(const ImVec2& centre, const ImVec2& radii);
    Path& AddPolyline(const ImVec2* points, int n, bool closed);
    // (x, y) -> (a x + c y + e, b x + d y + f), SVG's matrix order.
    Path& Transform(float a, float b, float c, float d, float e, float f);

    float Length() const;
    void Stroke(ImDrawList* list, const StrokeStyle& style) const;
    // Every contour takes part, closed or not.
    void Fill(ImDrawList* list, ImU32 colour, FillRule rule) const;

    ImVec2 CurrentPoint() const { return Points.Size ? Points.back() : ImVec2(0.0f, 0.0f); }
    int ContourCount() const { return ContourStarts.Size; }
    // Point count of contour c.
    int ContourSize(int c) const
    {
        return (c + 1 < ContourStarts.Size ? ContourStarts[c + 1] : Points.Size) - ContourStarts[c];
    }

private:
    void StartCurve();
};

} // namespace TlnGui
