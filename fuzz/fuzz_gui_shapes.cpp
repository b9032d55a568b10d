// Random shapes through the stroke engine and the polygon filler, as an SVG
// document's paths would reach them: whatever the points, widths, trims,
// caps, joins, rules and contour counts, every vertex written is finite and
// every index names a vertex of its draw command.
//
// Input: byte 0 flags (bit 0 anti-aliased lines, bit 1 anti-aliased fills,
// bit 2 closed, bit 3 even-odd, bits 4-5 cap, bits 6-7 join); byte 1 width
// (/8; 254 infinite, 255 NaN); byte 2 mitre limit (/16); bytes 3 and 4 trim
// start and end ((b - 64) / 64; 255 NaN); byte 5 contour count (signed,
// below 8); then one signed byte of point count per contour; then points,
// two little-endian 16-bit coordinates each (/8; 0x7FFF NaN, 0x7FFE and
// 0x8000 infinite).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "fuzz/headless_draw_list.h"
#include "gui/draw/fill.h"
#include "gui/draw/stroke.h"

namespace {

float coordinate(const uint8_t* p)
{
    int16_t v = int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8);
    if (v == 0x7FFF) return std::numeric_limits<float>::quiet_NaN();
    if (v == 0x7FFE) return std::numeric_limits<float>::infinity();
    if (v == -0x8000) return -std::numeric_limits<float>::infinity();
    return float(v) / 8.0f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6) return 0;
    ImDrawList* list = fuzzgui::draw_list();
    const uint8_t flags = data[0];
    TlnGui::StrokeStyle style;
    style.Color = IM_COL32(200, 220, 255, 255);
    style.Color2 = (flags & 0x20) ? IM_COL32(255, 0, 0, 128) : 0;
    style.Width = data[1] == 255 ? std::numeric_limits<float>::quiet_NaN()
                  : data[1] == 254 ? std::numeric_limits<float>::infinity()
                                   : float(data[1]) / 8.0f;
    style.MiterLimit = float(data[2]) / 16.0f;
    auto trim = [](uint8_t b) {
        return b == 255 ? std::numeric_limits<float>::quiet_NaN() : (float(b) - 64.0f) / 64.0f;
    };
    style.TrimStart = trim(data[3]);
    style.TrimEnd = trim(data[4]);
    style.Cap = TlnGui::LineCap((flags >> 4) & 3);
    style.Join = TlnGui::LineJoin((flags >> 6) & 3);
    const bool closed = (flags & 4) != 0;
    const TlnGui::FillRule rule = (flags & 8) ? TlnGui::FillRule::EvenOdd : TlnGui::FillRule::NonZero;
    int contours = int(int8_t(data[5])) % 8;
    size_t at = 6;
    std::vector<int> counts;
    for (int i = 0; i < contours && at < size; ++i) counts.push_back(int(int8_t(data[at++])));
    std::vector<ImVec2> points;
    for (; at + 4 <= size && points.size() < 4096; at += 4)
        points.push_back(ImVec2(coordinate(data + at), coordinate(data + at + 2)));

    fuzzgui::reset(list, flags);
    TlnGui::StrokePolyline(list, points.data(), int(points.size()), style, closed);
    fuzzgui::check(list);

    // The contours take the points in turn; a count past the end is cut.
    std::vector<const ImVec2*> starts;
    size_t used = 0;
    for (int& c : counts) {
        starts.push_back(points.data() + used);
        if (c > 0) {
            c = int(std::min(size_t(c), points.size() - used));
            used += size_t(c);
        }
    }
    // A count of contours at or below 0 goes in as it is.
    int n = contours > 0 ? int(counts.size()) : contours;
    TlnGui::FillPolygons(list, starts.data(), counts.data(), n, IM_COL32(90, 160, 230, 255), rule);
    fuzzgui::check(list);
    return 0;
}
