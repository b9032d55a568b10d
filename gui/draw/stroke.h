// The stroke engine: a polyline and a stroke style become anti-aliased
// triangles in a GUI draw list, with caps, joins under a mitre limit, a trim
// by length and a two-colour shading along the path. Every other stroking
// routine of the drawing layer (shapes, paths, icons) ends here.
//
// The pipeline: clean the points, trim them, build cross-sections (caps,
// joins, the untangling of tight inside turns), write vertices and indices
// straight into the draw list with one reservation per chunk.
//
// GUI thread only: the work lists are one process-wide scratch set without
// locks, reused from call to call, so a stroke allocates nothing once the
// lists have grown. Bad input (missing pointers, too few points, a width not
// above 0, clear colours, empty trims, non-finite numbers) draws nothing.
#pragma once

#include <imgui.h>

#include <cstdint>

namespace TlnGui {

enum class LineCap : int { Butt = 0, Round = 1, Square = 2 };
// Any value other than these three joins as Round.
enum class LineJoin : int { Miter = 0, Round = 1, Bevel = 2 };

struct StrokeStyle {
    ImU32 Color = 0;          // at the start of the path
    float Width = 1.0f;       // full width in pixels
    LineCap Cap = LineCap::Butt;
    LineJoin Join = LineJoin::Miter;
    float MiterLimit = 4.0f;  // tip distance over half width, as SVG's
    ImU32 Color2 = 0;         // at the end of the path; 0 = one colour
    float TrimStart = 0.0f;   // fractions of the path length
    float TrimEnd = 1.0f;
};

// One cross-section of a stroke: four points across it, left edge (column 0)
// to right edge (column 3), columns 1 and 2 the ends of the solid core.
struct StrokeSection {
    ImVec2 Points[4];
    float T = 0.0f;             // place along the path for the shading, 0..1
    unsigned char EndFringe = 0; // 1: the transparent fringe past a flat end
    signed char Side = 0;        // turn side of a join whose inside folds over
};

// The shared work lists of the stroker, the fills and the shapes built on
// them. Cleared between uses, never shrunk; freed at exit.
struct StrokeScratch {
    ImVector<ImVec2> Cleaned;        // cleaned points
    ImVector<ImVec2> Trimmed;        // trimmed points
    ImVector<ImVec2> Outline;        // shape outlines (arc, circle, ellipse, rounded rectangle)
    ImVector<ImVec2> Rounded;        // rounded-corner polyline
    ImVector<ImVec2> Dash;           // one dash
    ImVector<ImVec2> Bezier;         // flattened curve points
    ImVector<ImVec2> DashSource;     // dash source points
    ImVector<ImVec2> Directions;     // segment directions
    ImVector<ImVec2> Normals;        // segment normals
    ImVector<float> Lengths;         // segment lengths
    ImVector<float> Cumulative;      // length at each segment's start
    ImVector<StrokeSection> Sections;
    ImVector<ImVec2> FillPoints;     // fills: kept points, contour after contour
    ImVector<int> FillStarts;        // each kept contour's first point
    ImVector<int> FillCounts;        // each kept contour's point count
    ImVector<int> FillRoles;         // 1 outer, -1 hole, 0 ignored
    ImVector<int> FillParents;       // a hole's outer (-1 none, -2 bridged)
    ImVector<int> FillRing;          // the outline being triangulated
    ImVector<int> FillPrev;
    ImVector<int> FillNext;
    ImVector<float> FillAreas;       // signed areas (positive: clockwise on screen)
    ImVector<const ImVec2*> PathContours; // a path fill's contour pointers
    ImVector<int> PathCounts;             // and their point counts
};

StrokeScratch& GetStrokeScratch();

// Work that the strokes and fills drawn together (a document) share, in
// steps: for a stroke, one pair of edge pieces tested by the untangling;
// for a fill, one point visited by the outer-and-hole passes, the hole
// bridging or the ear clipping. The linear passes (reading, cleaning and
// emitting the points) are not counted. No work is started without the
// steps it may take left; a stroke or fill that finds too few keeps what it
// built so far, the work is marked refused (logged once for all who share
// it), and every later stroke or fill given it draws nothing.
struct DrawWork {
    int64_t Budget = INT64_MAX;
    int64_t Steps = 0;    // taken so far
    bool Refused = false; // the budget ran out
};

// True when `work` is null or has `most` steps left; otherwise refuses it.
bool AffordDrawWork(DrawWork* work, int64_t most);
// Marks the work refused; the first time logs, rate-limited across works.
void RefuseDrawWork(DrawWork* work);

void StrokePolyline(ImDrawList* list, const ImVec2* points, int count, const StrokeStyle& style,
                    bool closed, DrawWork* work = nullptr);
void StrokeLine(ImDrawList* list, const ImVec2& a, const ImVec2& b, const StrokeStyle& style);

// Copies the points into `out` without non-finite points and without points
// closer than 0.0001 to the last one kept; a closed path also loses its
// closing repeats. Returns the kept count.
int CleanPolyline(const ImVec2* points, int count, bool closed, ImVector<ImVec2>* out);
// The piece of the path from distance `start` to `end` into `out`; a closed
// path wraps round its start.
void TrimPolyline(const ImVec2* points, int count, bool closed, ImVector<ImVec2>* out,
                  float start, float end);
// Caps, joins and triangles for points that are already cleaned; the style's
// trim is taken as done.
void EmitStroke(ImDrawList* list, const ImVec2* points, int count, bool closed,
                const StrokeStyle& style, DrawWork* work = nullptr);

} // namespace TlnGui
