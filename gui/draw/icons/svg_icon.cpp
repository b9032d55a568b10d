/*
 * Turns SVG text or bare path data into parsed documents and replays them as icon drawings.
 * AddSvgIcon parses the text, files the document in a process-wide list and gives the registry its
 * pointer together with DrawSvgIcon. On each draw, DrawSvgIcon maps one shape at a time into
 * shared scratch vectors, then issues that shape's fill and strokes before reusing the vectors for
 * the next. List and scratch are function statics without a lock.
 */
#include "gui/draw/icons/svg_icon.h"

#include <imgui.h>

#include <cmath>

#include "gui/draw/icons/registry.h"
#include "gui/draw/svg.h"

namespace TlnGui {

namespace {

// Every document AddSvgIcon made; a registered icon points at one of them.
struct SvgIconDocuments {
    ImVector<SvgDocument*> List;
    ~SvgIconDocuments()
    {
        for (SvgDocument* d : List) IM_DELETE(d);
    }
};

SvgIconDocuments& documents()
{
    static SvgIconDocuments docs;
    return docs;
}

// One shape's outlines: Points holds all its contours back to back, Counts their lengths, and
// Contours points at each one's start inside Points.
struct IconScratch {
    ImVector<ImVec2> Points;
    ImVector<const ImVec2*> Contours;
    ImVector<int> Counts;
};

IconScratch& icon_scratch()
{
    static IconScratch scratch;
    return scratch;
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

float alpha_of(ImU32 c)
{
    return float((c >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f;
}

} // namespace

int AddSvgIcon(const char* name, const char* text)
{
    if (!name || !name[0] || !text) return -1;
    SvgDocument* doc = IM_NEW(SvgDocument)();
    // Used only to pick the format; both parsers receive the text from its beginning.
    const char* p = text;
    while (is_space(*p)) ++p;
    bool ok;
    if (*p == '<') {
        ok = ParseSvg(text, doc);
    } else {
        SvgShape style;
        // Zero fill alpha without the current-colour flag makes DrawSvgIcon skip the fill, so bare
        // path data is only stroked.
        style.FillColor = 0;
        style.FillCurrentColor = 0;
        style.StrokeColor = 0;
        style.StrokeCurrentColor = 1;
        style.StrokeWidth = 2.0f;
        style.MiterLimit = 4.0f;
        style.Cap = 1;
        style.Join = 1;
        style.FillRule = 0;
        ok = SvgDocumentFromPathData(text, doc, style, ImVec4(0.0f, 0.0f, 24.0f, 24.0f));
    }
    // The document is not in the list yet, so it has to be deleted here.
    if (!ok || doc->Shapes.Size == 0) {
        IM_DELETE(doc);
        return -1;
    }
    documents().List.push_back(doc);
    return RegisterIcon(name, DrawSvgIcon, doc);
}

void DrawSvgIcon(const IconCanvas& canvas, void* document)
{
    const SvgDocument* doc = static_cast<const SvgDocument*>(document);
    if (!doc) return;
    const ImVec4& vb = doc->ViewBox;
    // The longer side fills 24 units and the shorter is centred. A view box of 0 0 48 24 gives s =
    // 0.5 and o = (0, 6), so its corner (48, 24) lands on (24, 18).
    const float larger = std::fmax(vb.z, vb.w);
    const float s = larger > 0.0f ? 24.0f / larger : 1.0f;
    const ImVec2 o((24.0f - vb.z * s) * 0.5f - vb.x * s, (24.0f - vb.w * s) * 0.5f - vb.y * s);
    IconScratch& sc = icon_scratch();
    for (const SvgShape& shape : doc->Shapes) {
        const int last = shape.FirstContour + shape.ContourCount;
        if (shape.FirstContour < 0 || shape.ContourCount <= 0 || last > doc->ContourStarts.Size) continue;
        sc.Points.resize(0);
        sc.Counts.resize(0);
        sc.Contours.resize(0);
        for (int c = shape.FirstContour; c < last; ++c) {
            const int n = doc->ContourSize(c);
            const ImVec2* p = doc->Points.Data + doc->ContourStarts[c];
            for (int i = 0; i < n; ++i)
                sc.Points.push_back(ImVec2((p[i].x * s + o.x) * canvas.Scale + canvas.Origin.x,
                                           (p[i].y * s + o.y) * canvas.Scale + canvas.Origin.y));
            sc.Counts.push_back(n);
        }
        // Pointers are taken only once all points are in, because push_back may move the buffer.
        // Counts of 4 and 3 give starts 0 and 4.
        int at = 0;
        for (int k = 0; k < sc.Counts.Size; ++k) {
            sc.Contours.push_back(sc.Points.Data + at);
            at += sc.Counts[k];
        }
        if (shape.FillCurrentColor || alpha_of(shape.FillColor) > 0.0f)
            canvas.FillContours(sc.Contours.Data, sc.Counts.Data, sc.Contours.Size, shape.FillRule,
                                shape.FillCurrentColor ? 1.0f : alpha_of(shape.FillColor));
        if (shape.StrokeCurrentColor || alpha_of(shape.StrokeColor) > 0.0f) {
            // A stroke 2 units wide in a 24-unit box comes out at exactly the canvas width; other
            // widths scale in proportion.
            const float width = canvas.Style.Width * shape.StrokeWidth * s * 0.5f;
            // The stroke's alpha travels through the recording's CurrentAlpha, and is restored
            // afterwards so that it does not carry over to later shapes.
            const float saved = canvas.Recording ? canvas.Recording->CurrentAlpha : 1.0f;
            if (canvas.Recording && !shape.StrokeCurrentColor) canvas.Recording->CurrentAlpha *= alpha_of(shape.StrokeColor);
            for (int k = 0; k < sc.Counts.Size; ++k)
                canvas.StrokePoints(sc.Contours[k], sc.Counts[k], doc->ContourClosed[shape.FirstContour + k] != 0,
                                    shape.Cap, shape.Join, 0.0f, width);
            if (canvas.Recording) canvas.Recording->CurrentAlpha = saved;
        }
    }
}

} // namespace TlnGui
