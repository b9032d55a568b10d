// The kit's tests on a real GUI frame in the kit's look (a private Xvfb,
// the OpenGL ES device on Mesa, the GUI host with the system's fonts, the
// kit's fonts over it): what one draw adds to the foreground list is read
// back vertex by vertex, and pictures are read back from the device.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/image.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/tests/display_rig.h"

namespace uitest {

struct Vertex {
    float x, y;
    uint32_t colour;
    bool operator==(const Vertex&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Vertex& v)
{
    return out << "(" << v.x << ", " << v.y << " #" << std::hex << v.colour << std::dec << ")";
}

class KitFrames : public KitOnDisplay {
protected:
    void SetUp() override
    {
        KitOnDisplay::SetUp();
        if (HasFatalFailure()) return;
        // The font atlas reaches the device over the first frames.
        for (int i = 0; i < 3; ++i) {
            begin();
            end();
        }
    }

    static ImDrawList* list() { return ImGui::GetForegroundDrawList(); }

    // The vertices one draw adds to the foreground list.
    template <typename Draw>
    static std::vector<Vertex> added(Draw draw)
    {
        int first = list()->VtxBuffer.Size;
        draw();
        std::vector<Vertex> out;
        for (int i = first; i < list()->VtxBuffer.Size; ++i) {
            const ImDrawVert& v = list()->VtxBuffer[i];
            out.push_back({v.pos.x, v.pos.y, v.col});
        }
        return out;
    }

    static bool finite(const std::vector<Vertex>& vertices)
    {
        for (const Vertex& v : vertices)
            if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
        return true;
    }

    // Draws the same picture over a few frames (new glyph sizes reach the
    // atlas), reads the last one back and saves it in the build folder.
    template <typename Draw>
    void picture(const std::string& name, Draw draw, eng::Image& out, float grey = 0.0f)
    {
        for (int frame = 0; frame < 3; ++frame) {
            begin(grey);
            draw();
            end(frame == 2 ? &out : nullptr);
        }
        ASSERT_EQ(out.width, 1600u);
        std::string path = std::string(TLN_TEST_HELPER_DIR) + "/" + name;
        std::vector<uint8_t> png = eng::encode_png(out);
        ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));
    }

    // The brightest pixel (0xAABBGGRR, opaque) of a classic rectangle of a
    // picture: on small text the one the glyph covers whole, in the text's
    // own colour.
    static uint32_t brightest(const eng::Image& image, float l, float t, float r, float b)
    {
        const ImVec2 a = tln::ui::classic_to_screen(l, t), z = tln::ui::classic_to_screen(r, b);
        return brightest_pixel(image, a.x, a.y, z.x, z.y);
    }
    // The same over a rectangle of the picture's own pixels.
    static uint32_t brightest_pixel(const eng::Image& image, float l, float t, float r, float b)
    {
        uint32_t best = 0;
        int best_sum = -1;
        for (int y = int(t); y < int(b); ++y)
            for (int x = int(l); x < int(r); ++x) {
                const uint8_t* p = &image.pixels[(size_t(y) * image.width + size_t(x)) * 4];
                if (p[0] + p[1] + p[2] <= best_sum) continue;
                best_sum = p[0] + p[1] + p[2];
                best = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | 0xff000000u;
            }
        return best;
    }

    // Each of the RGB channels of two packed colours within the tolerance.
    static bool within(uint32_t a, uint32_t b, int tolerance)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int((a >> (8 * c)) & 0xff) - int((b >> (8 * c)) & 0xff)) > tolerance)
                return false;
        return true;
    }
    // Glyphs this small seldom cover a pixel whole.
    static bool near_text(uint32_t a, uint32_t b) { return within(a, b, 12); }
    static bool near(uint32_t a, uint32_t b) { return within(a, b, 4); }
    // At size 10 no glyph pixel is covered whole: the colour scaled down,
    // its hue kept.
    static bool small_text(uint32_t a, uint32_t b)
    {
        const float k = float(a & 0xff) / float(b & 0xff);
        if (k < 0.8f || k > 1.02f) return false;
        for (int c = 0; c < 3; ++c)
            if (std::abs(float((a >> (8 * c)) & 0xff) - k * float((b >> (8 * c)) & 0xff)) > 6)
                return false;
        return true;
    }

    // The RGB of a picture's pixel against an expected packed colour
    // (0xAABBGGRR), each channel within the tolerance.
    static ::testing::AssertionResult pixel_is(const eng::Image& image, float x, float y,
                                               uint32_t expected, int tolerance = 4)
    {
        const int px = int(x), py = int(y);
        if (px < 0 || py < 0 || px >= int(image.width) || py >= int(image.height))
            return ::testing::AssertionFailure() << "outside the picture";
        const uint8_t* p = &image.pixels[(size_t(py) * image.width + size_t(px)) * 4];
        const int want[3] = {int(expected & 0xFF), int((expected >> 8) & 0xFF),
                             int((expected >> 16) & 0xFF)};
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(p[c]) - want[c]) > tolerance)
                return ::testing::AssertionFailure()
                       << "pixel (" << px << ", " << py << ") is " << int(p[0]) << " " << int(p[1])
                       << " " << int(p[2]) << ", expected " << want[0] << " " << want[1] << " "
                       << want[2];
        return ::testing::AssertionSuccess();
    }
};

} // namespace uitest
