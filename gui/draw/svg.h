// A reader of the small SVG subset icon sets are made of, and its drawing.
// ParseSvg scans tags itself (no XML library), reads presentation
// attributes, inline style declarations, element transforms, seven shape
// elements and full path data; it skips comments, declarations and the
// contents of desc, defs, style and title, and ignores everything else. The
// result is a document of flattened contours in view-box units, mapped
// through their element's transform, with one shape record per drawn
// element whose colours, width, caps, joins and fill rule are resolved at
// reading time. DrawSvg fits it into a box at any size through the stroke
// engine and the polygon fills; `currentColor` follows the colour passed
// at drawing time.
//
// Bounded on hostile text: one pass over the text (the search for the end
// of a skipped element remembers what it found), at most 32 style levels,
// 48 attributes a tag, 512 steps an arc and at most max_svg_points points a
// document; points past that are dropped and the reading ends there.
//
// Main thread only: the reader's path, its value buffer and the draw
// scratch are process-wide and unlocked.
#pragma once

#include <imgui.h>

#include <cstdint>

#include "gui/draw/fill.h"
#include "gui/draw/path.h"
#include "gui/draw/transform.h"

namespace TlnGui {

// 64 MiB of points.
constexpr int max_svg_points = 8 * 1024 * 1024;

struct SvgShape {
    int FirstContour = 0;
    int ContourCount = 0;
    ImU32 FillColor = 0;   // alpha 0: no fill
    ImU32 StrokeColor = 0; // alpha 0: no stroke
    unsigned char FillCurrentColor = 0;
    unsigned char StrokeCurrentColor = 0;
    float StrokeWidth = 0.0f; // view-box units, the element's transform applied
    float MiterLimit = 4.0f;
    int Cap = 0;      // LineCap
    int Join = 0;     // LineJoin
    int FillRule = 0; // 0 non-zero, 1 even-odd
};

struct SvgDocument {
    ImVec4 ViewBox = ImVec4(0.0f, 0.0f, 24.0f, 24.0f); // x, y, w, h
    ImVector<ImVec2> Points;
    ImVector<int> ContourStarts;
    ImVector<unsigned char> ContourClosed;
    ImVector<SvgShape> Shapes;

    // Frees the lists; the view box becomes (0, 0, 24, 24).
    void Clear();
    int ContourSize(int c) const
    {
        return (c + 1 < ContourStarts.Size ? ContourStarts[c + 1] : Points.Size) - ContourStarts[c];
    }
};

struct SvgPaint {
    unsigned char Specified = 0;
    unsigned char None = 0;
    unsigned char CurrentColor = 0;
    ImU32 Color = 0;
};

struct SvgStyle {
    SvgPaint Fill;
    SvgPaint Stroke;
    float StrokeWidth = 1.0f;
    float MiterLimit = 4.0f;
    float Opacity = 1.0f;
    float FillOpacity = 1.0f;
    float StrokeOpacity = 1.0f;
    int Cap = 0;
    int Join = 0;
    int FillRule = 0;
    Transform2D Transform;
};

struct SvgDrawParams {
    ImU32 Color = IM_COL32_WHITE; // the current colour
    float Opacity = 1.0f;         // multiplies every alpha
    float StrokeWidthScale = 1.0f;
    float TrimEnd = 1.0f;         // every stroke's TrimEnd
    unsigned char Snap = 0;       // place the document on whole pixels
};

// Clears doc and reads the text into it. False, with doc cleared, for null
// text, text without an svg element, a NUL inside a start tag, an
// attribute '=' not followed by a quote and an unterminated quoted value;
// everything else is read forgivingly.
bool ParseSvg(const char* text, SvgDocument* doc);
// One shape from bare path data with the colours, widths, caps, joins and
// fill rule of `style`; the tolerance is max(view box w, h) / 1500. False,
// with no shape, when the data fails or yields no points.
bool SvgDocumentFromPathData(const char* d, SvgDocument* doc, const SvgShape& style, const ImVec4& view_box);
// Appends the path data to the path; true when a command was read. The
// reading stops at the first error and keeps what came before.
bool ParseSvgPathData(const char* d, Path* path);
// One number (separators skipped before it); the cursor moves past it.
// On failure the cursor rests after the separators and out is unchanged.
bool ParseSvgNumber(const char** cursor, float* out);
// A paint value of `length` characters.
SvgPaint ParseSvgPaint(const char* value, int length);
// One presentation property (name and value of the given lengths).
void ApplySvgProperty(SvgStyle* style, const char* name, int name_length, const char* value, int value_length);

// Steps of stroke and fill work (DrawWork) one drawing of a document may
// take: about 0.1 s in a release build, and 6 to 8 s under the fuzzer's
// instrumentation, inside its ten seconds an input. The test documents take
// under 2,000 steps and the built-in icons under 1,000; a 20,000-point disc
// takes 1.1 million and a comb of 1,000 teeth 0.8 million.
constexpr int64_t max_svg_draw_steps = int64_t(1) << 24;

// Fits the whole view box into (pos, size), centred, uniformly scaled. All
// of the document's strokes and fills share `work`, or a budget of
// max_svg_draw_steps when none is passed; once it is spent the rest of them
// are left out.
void DrawSvg(ImDrawList* list, const SvgDocument& doc, const ImVec2& pos, const ImVec2& size,
             const SvgDrawParams& params, DrawWork* work = nullptr);
// A widget of `size` at the cursor; colour 0 takes the style's text colour.
void SvgImage(const SvgDocument& doc, const ImVec2& size, ImU32 colour);

} // namespace TlnGui
