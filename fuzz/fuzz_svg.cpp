// The SVG reader on any text: read as a document, drawn into a 64 x 64 box
// and rasterised; then the same text read as bare path data, filled and
// stroked. Whatever the text, every vertex written is finite, every index
// names a vertex of its command, and the work stays near linear: the CTest
// run gives each input a short time limit (fuzz/CMakeLists.txt), so an
// input that makes the fill's ear clipping or the stroke's untangling blow
// up is a finding.
//
// Input: the whole input is the text (cut at its first NUL, as a C string
// is). Seeds: the test documents of the reader's tests and two path texts.
#include <cstdint>
#include <string>

#include "fuzz/headless_draw_list.h"
#include "gui/draw/image.h"
#include "gui/draw/path.h"
#include "gui/draw/raster.h"
#include "gui/draw/svg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TlnGui::SvgDocument doc;
    static TlnGui::Path path;
    static TlnGui::TlnImage image;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ImDrawList* list = fuzzgui::draw_list();

    fuzzgui::reset(list, 3);
    if (TlnGui::ParseSvg(text.c_str(), &doc)) {
        TlnGui::SvgDrawParams params;
        params.Color = IM_COL32(255, 255, 255, 255);
        params.Snap = size & 1;
        TlnGui::DrawSvg(list, doc, ImVec2(0, 0), ImVec2(64, 64), params);
        fuzzgui::check(list);
        image.Resize(64, 64, 0);
        TlnGui::RasterizeDrawList(list, image, ImVec2(0, 0), TlnGui::RasterizeOptions{}, 1.0f);
    } else if (doc.Shapes.Size != 0 || doc.Points.Size != 0) {
        abort(); // a failed read leaves the document cleared
    }

    fuzzgui::reset(list, 3);
    path.Tolerance = 24.0f / 1500.0f;
    path.Clear();
    if (TlnGui::ParseSvgPathData(text.c_str(), &path)) {
        path.Transform(64.0f / 24.0f, 0, 0, 64.0f / 24.0f, 0, 0);
        path.Fill(list, IM_COL32(200, 220, 255, 255), TlnGui::FillRule::EvenOdd);
        TlnGui::StrokeStyle style;
        style.Color = IM_COL32(255, 0, 0, 255);
        style.Width = 2.0f;
        style.Join = TlnGui::LineJoin::Miter;
        path.Stroke(list, style);
        fuzzgui::check(list);
        image.Resize(64, 64, 0);
        TlnGui::RasterizeDrawList(list, image, ImVec2(0, 0), TlnGui::RasterizeOptions{}, 1.0f);
    }
    return 0;
}
