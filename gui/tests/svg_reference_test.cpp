// Every hand-written document in gui/tests/svg/ drawn at 96 x 96 through
// the reader, the stroke engine, the fills and the software rasteriser, set
// against the same file rendered by rsvg-convert (a test-only tool). The
// coverage masks (alpha at least 128) must agree except within 1.5 px of a
// reference edge, and where the reference is flat (one colour around a
// pixel) the colours must agree too. Both pictures of a failing document are
// kept in the test's temporary folder.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eng/image.h"
#include "gui/draw/image.h"
#include "gui/draw/png.h"
#include "gui/draw/raster.h"
#include "gui/draw/svg.h"
#include "gui/tests/draw_list_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int side = 96;

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool have_reference_renderer()
{
    return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0;
}

// RGBA bytes of the reference rendering, or empty when it failed. The tool
// keeps the aspect ratio by shrinking its picture, so the picture is
// centred in the 96 x 96 box as DrawSvg centres the view box. Its colours
// are premultiplied to read as the rasteriser's do over a clear image.
std::vector<unsigned char> reference(const fs::path& svg, const fs::path& png)
{
    const std::string command =
        "rsvg-convert --keep-aspect-ratio -w 96 -h 96 '" + svg.string() + "' -o '" + png.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    const std::string bytes = read_file(png);
    eng::Image image;
    if (!eng::decode_image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, nullptr))
        return {};
    if (image.width > uint32_t(side) || image.height > uint32_t(side)) return {};
    std::vector<unsigned char> out(size_t(side * side * 4), 0);
    const int left = (side - int(image.width)) / 2, top = (side - int(image.height)) / 2;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            const unsigned char* p = &image.pixels[(y * image.width + x) * 4];
            unsigned char* q = &out[size_t(((top + int(y)) * side + left + int(x)) * 4)];
            for (int k = 0; k < 3; ++k) q[k] = (unsigned char)((p[k] * p[3] + 127) / 255);
            q[3] = p[3];
        }
    return out;
}

class SvgReference : public drawtest::DrawList {
protected:
    TlnGui::TlnImage draw(const TlnGui::SvgDocument& doc)
    {
        reset(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill);
        TlnGui::SvgDrawParams params;
        params.Color = IM_COL32_BLACK; // the reference's currentColor without a color property
        TlnGui::DrawSvg(list, doc, ImVec2(0, 0), ImVec2(side, side), params);
        TlnGui::TlnImage image;
        image.Resize(side, side, 0);
        TlnGui::RasterizeDrawList(list, image, ImVec2(0, 0), TlnGui::RasterizeOptions{}, 1.0f);
        return image;
    }
};

struct Mismatch {
    int Count = 0;
    int X = -1, Y = -1;
    std::string What;
};

// Pixel (x, y) of the reference: bytes R, G, B, A.
const unsigned char* ref_at(const std::vector<unsigned char>& ref, int x, int y)
{
    return &ref[size_t((y * side + x) * 4)];
}

Mismatch compare(const TlnGui::TlnImage& ours, const std::vector<unsigned char>& ref)
{
    auto ref_in = [&](int x, int y) { return ref_at(ref, x, y)[3] >= 128; };
    auto ours_in = [&](int x, int y) { return (ours.Pixels[y * side + x] >> IM_COL32_A_SHIFT) >= 128; };
    std::vector<unsigned char> edge(size_t(side * side), 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool in = ref_in(x, y);
            if ((x > 0 && ref_in(x - 1, y) != in) || (x + 1 < side && ref_in(x + 1, y) != in) ||
                (y > 0 && ref_in(x, y - 1) != in) || (y + 1 < side && ref_in(x, y + 1) != in))
                edge[size_t(y * side + x)] = 1;
        }
    auto near_edge = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u >= 0 && v >= 0 && u < side && v < side && edge[size_t(v * side + u)]) return true;
            }
        return false; // 1.5 px reaches the eight neighbours and no further
    };
    // Flat: every reference pixel within two of (x, y) has its colour.
    auto flat = [&](int x, int y) {
        const unsigned char* c = ref_at(ref, x, y);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int u = std::clamp(x + dx, 0, side - 1), v = std::clamp(y + dy, 0, side - 1);
                const unsigned char* o = ref_at(ref, u, v);
                for (int k = 0; k < 4; ++k)
                    if (std::abs(int(o[k]) - int(c[k])) > 2) return false;
            }
        return true;
    };
    Mismatch m;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::string what;
            if (ours_in(x, y) != ref_in(x, y) && !near_edge(x, y)) {
                what = ref_in(x, y) ? "reference covers, ours not" : "ours covers, reference not";
            } else if (flat(x, y)) {
                const ImU32 p = ours.Pixels[y * side + x];
                const unsigned char mine[4] = {(unsigned char)(p), (unsigned char)(p >> 8), (unsigned char)(p >> 16),
                                               (unsigned char)(p >> 24)};
                const unsigned char* r = ref_at(ref, x, y);
                bool differs = std::abs(int(mine[3]) - int(r[3])) > 4;
                for (int k = 0; k < 3 && r[3] >= 32; ++k) differs = differs || std::abs(int(mine[k]) - int(r[k])) > 6;
                if (differs) {
                    char text[96];
                    std::snprintf(text, sizeof text, "colour %d,%d,%d,%d against %d,%d,%d,%d", mine[0], mine[1],
                                  mine[2], mine[3], r[0], r[1], r[2], r[3]);
                    what = text;
                }
            }
            if (!what.empty()) {
                if (m.Count++ == 0) {
                    m.X = x;
                    m.Y = y;
                    m.What = what;
                }
            }
        }
    return m;
}

TEST_F(SvgReference, EveryTestDocumentMatchesTheReferenceRendering)
{
    if (!have_reference_renderer())
        GTEST_SKIP() << "rsvg-convert not found (Debian package librsvg2-bin): reference comparison skipped";
    const fs::path folder = fs::path(TLN_SOURCE_DIR) / "gui" / "tests" / "svg";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".svg") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 12u);
    const fs::path out = fs::path(::testing::TempDir()) / "svg_reference";
    fs::create_directories(out);
    for (const fs::path& file : files) {
        const std::string name = file.stem().string();
        SCOPED_TRACE(name);
        const std::string text = read_file(file);
        TlnGui::SvgDocument doc;
        ASSERT_TRUE(TlnGui::ParseSvg(text.c_str(), &doc));
        ASSERT_GT(doc.Shapes.Size, 0);
        const TlnGui::TlnImage ours = draw(doc);
        const std::vector<unsigned char> ref = reference(file, out / (name + ".reference.png"));
        ASSERT_EQ(ref.size(), size_t(side * side * 4)) << "rsvg-convert failed on " << file;
        const Mismatch m = compare(ours, ref);
        if (m.Count > 0) TlnGui::SavePng((out / (name + ".ours.png")).string().c_str(), ours);
        EXPECT_EQ(m.Count, 0) << "first at " << m.X << "," << m.Y << ": " << m.What << " (pictures in " << out
                              << ")";
    }
}

} // namespace
