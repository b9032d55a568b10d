/*
 * Pins down how the kit maps its own units to screen pixels, and how its colours are packed. An
 * area, the display size and a scale mode go in; scale, size in units and origin come out, and the
 * conversions use them. These values live in the kit rather than in an object, so they outlast a
 * test, and each test sets what it relies on. The Palette tests work on plain values and need none
 * of that state.
 */
#include "ui/kit/space.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();

// The area and display size are in pixels, the expected width and height in units; the origin is
// the pixel where unit (0, 0) lands.
struct SpaceCase {
    const char* name;
    int mode;
    tln::ui::Rect area;
    float display_w, display_h;
    float scale, width, height, origin_x, origin_y;
};

TEST(UiSpace, AreasInBothModes)
{
    // Mode 0 fits 1600 x 900 units into the area and centres them: 1920 x 1200 gives min(1.2,
    // 1.33) = 1.2, and the spare (1200 - 1080) / 2 = 60 pixels go above. Mode 1 starts at the
    // area's corner and widens the units instead: 2560 / 1.2 = 2133.33. The scale stops at 0.25,
    // so on 100 x 100 the letterbox overhangs: (100 - 400) / 2 = -150, and -62.5 rounds to -63.
    const SpaceCase cases[] = {
        {"1600x900", 0, {0, 0, 1600, 900}, 1600, 900, 1.0f, 1600, 900, 0, 0},
        {"1600x900 moved", 0, {10, 20, 1600, 900}, 1700, 1000, 1.0f, 1600, 900, 10, 20},
        {"1920x1080", 0, {0, 0, 1920, 1080}, 1920, 1080, 1.2f, 1600, 900, 0, 0},
        {"1920x1200", 0, {0, 0, 1920, 1200}, 1920, 1200, 1.2f, 1600, 900, 0, 60},
        {"2560x1080 letterbox", 0, {0, 0, 2560, 1080}, 2560, 1080, 1.2f, 1600, 900, 320, 0},
        {"2560x1080 fill", 1, {0, 0, 2560, 1080}, 2560, 1080, 1.2f, 2133.3333f, 900, 0, 0},
        {"tall fill", 1, {5, 6, 1100, 1800}, 1200, 1900, 1.0f, 1100, 1800, 5, 6},
        {"0x0 is the display", 0, {0, 0, 0, 0}, 1280, 720, 0.8f, 1600, 900, 0, 0},
        {"below a pixel", 1, {50, 50, 0.5f, 400}, 1100, 900, 1.0f, 1100, 900, 0, 0},
        {"100x100 letterbox", 0, {0, 0, 100, 100}, 100, 100, 0.25f, 1600, 900, -150, -63},
        {"100x100 fill", 1, {0, 0, 100, 100}, 100, 100, 0.25f, 400, 400, 0, 0},
        {"NaN area", 0, {0, 0, nan_f, 900}, 1920, 1080, 1.2f, 1600, 900, 0, 0},
        {"NaN origin", 0, {nan_f, 0, 1600, 900}, 1600, 900, 1.0f, 1600, 900, 0, 0},
        {"infinite area", 1, {0, 0, INFINITY, 900}, 1100, 900, 1.0f, 1100, 900, 0, 0},
        {"no display at all", 0, {0, 0, nan_f, nan_f}, nan_f, -5, 0.25f, 1600, 900, -200, -113},
    };
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        tln::ui::set_scale_mode(c.mode);
        tln::ui::set_area(c.area, c.display_w, c.display_h);
        EXPECT_EQ(tln::ui::scale_mode(), c.mode);
        EXPECT_FLOAT_EQ(tln::ui::scale(), c.scale);
        EXPECT_FLOAT_EQ(tln::ui::width(), c.width);
        EXPECT_FLOAT_EQ(tln::ui::height(), c.height);
        // Origins are whole pixels, so they are compared exactly, unlike the scaled sizes.
        EXPECT_EQ(tln::ui::origin().x, c.origin_x);
        EXPECT_EQ(tln::ui::origin().y, c.origin_y);
        EXPECT_TRUE(std::isfinite(tln::ui::area().width));
    }
    // The mode would otherwise carry over into whatever test runs next.
    tln::ui::set_scale_mode(0);
}

TEST(UiSpace, AnUnusableAreaBecomesTheWholeDisplay)
{
    // The offset is dropped together with the empty size, or the whole display would be shifted by
    // (30, 40).
    tln::ui::set_area({30, 40, 0, 0}, 1280, 720);
    tln::ui::Rect a = tln::ui::area();
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.width, 1280);
    EXPECT_EQ(a.height, 720);
    // The replaced area is not frozen at 1280 x 720: it follows the new display size, and the
    // scale with it, 800 / 1600 = 0.5.
    tln::ui::set_display_size(800, 450);
    EXPECT_EQ(tln::ui::area().width, 800);
    EXPECT_FLOAT_EQ(tln::ui::scale(), 0.5f);
}

TEST(UiSpace, ModeChangeRecomputesFromTheStoredArea)
{
    tln::ui::set_scale_mode(0);
    tln::ui::set_area({0, 0, 2560, 1080}, 2560, 1080);
    EXPECT_EQ(tln::ui::width(), 1600);
    tln::ui::set_scale_mode(1);
    EXPECT_FLOAT_EQ(tln::ui::width(), 2133.3333f);
    EXPECT_EQ(tln::ui::origin().x, 0);
    // Without a further set_area call, the origin returns to (2560 - 1600 * 1.2) / 2 = 320.
    tln::ui::set_scale_mode(7); // not a mode: the letterbox
    EXPECT_EQ(tln::ui::scale_mode(), 0);
    EXPECT_EQ(tln::ui::origin().x, 320);
}

TEST(UiSpace, ConversionsAndTextScale)
{
    tln::ui::set_scale_mode(0);
    tln::ui::set_area({0, 0, 1920, 1200}, 1920, 1200);
    // The origin is added after scaling: x is 0 + 100 * 1.2, y is 60 + 50 * 1.2, both 120. A
    // length passed to scaled() gets no origin.
    ImVec2 p = tln::ui::to_screen(100, 50);
    EXPECT_FLOAT_EQ(p.x, 120);
    EXPECT_FLOAT_EQ(p.y, 120);
    EXPECT_FLOAT_EQ(tln::ui::scaled(10), 12);
    // Text scales by the area's height alone, 1200 / 900 = 1.33 rather than the 1.2 of the layout,
    // and never below 0.5: a height of 300 would give 0.33, and 450 is exactly at the limit.
    EXPECT_FLOAT_EQ(tln::ui::text_scale(), 1200.0f / 900.0f);
    tln::ui::set_area({0, 0, 400, 300}, 400, 300);
    EXPECT_EQ(tln::ui::text_scale(), 0.5f);
    tln::ui::set_area({0, 0, 800, 449}, 800, 449);
    EXPECT_EQ(tln::ui::text_scale(), 0.5f);
    tln::ui::set_area({0, 0, 800, 450}, 800, 450);
    EXPECT_EQ(tln::ui::text_scale(), 0.5f);
    ImVec2 mid = tln::lerp2(ImVec2(0, 10), ImVec2(10, -10), 0.25f);
    EXPECT_FLOAT_EQ(mid.x, 2.5f);
    EXPECT_FLOAT_EQ(mid.y, 5.0f);
}

TEST(Palette, PackedEntries)
{
    // Packed as alpha, blue, green, red from the highest byte down, so 0xFF0F22CC is red 0xCC,
    // green 0x22, blue 0x0F.
    const uint32_t packed[21] = {
        0xFF060807, 0xDB1C1E1E, 0xE01B2A2E, 0xF2383D3D, 0xFF000000, 0x8C384C4F, 0xE51C4A40,
        0x723A4C4C, 0xFF3E494D, 0xFF55ACD5, 0xFF8ED2F3, 0xFF5EDDDF, 0xFFDCE2E1, 0xFF8C9595,
        0xFF5B6262, 0xFF0F22CC, 0xFFD2432B, 0xFF79C06F, 0xFF6C6CE1, 0xFF46BDEF, 0xFF4949FA,
    };
    ASSERT_EQ(tln::ui::palette().size(), 21u);
    for (size_t i = 0; i < 21; ++i)
        EXPECT_EQ(tln::ui::palette()[i].packed(1.0f), packed[i]) << "entry " << i;
}

TEST(Palette, PackingClampsAndTruncates)
{
    // The argument multiplies the colour's own alpha: 0.5 * 255 = 127.5, cut to 127 = 0x7F.
    EXPECT_EQ(tln::ui::palette()[9].packed(0.5f), 0x7F55ACD5u);
    struct Case {
        tln::ui::Colour colour;
        float alpha;
        uint32_t packed;
    };
    // Channels are clamped to 0..1 and NaN becomes 0 before the conversion to a byte. Fractions
    // are cut, not rounded: 0.999 * 255 = 254.7 gives 0xFE.
    const Case cases[] = {
        {{1.7f, 0.5f, -0.2f, 1.0f}, 1.0f, 0xFF007FFFu},
        {{-0.2f, 1.0f, 0.0f, 1.0f}, 1.0f, 0xFF00FF00u},
        {{nan_f, 0.0f, 1.0f, nan_f}, 1.0f, 0x00FF0000u},
        {{1.0f, 1.0f, 1.0f, 1.0f}, 2.0f, 0xFFFFFFFFu},
        {{1.0f, 1.0f, 1.0f, 1.0f}, -1.0f, 0x00FFFFFFu},
        {{0.999f, 0.0f, 0.0f, 0.5f}, 1.0f, 0x7F0000FEu},
    };
    for (const Case& c : cases) EXPECT_EQ(c.colour.packed(c.alpha), c.packed);
}

TEST(Palette, TeamColours)
{
    struct Case {
        int team;
        size_t entry;
    };
    // Only teams 0 and 1 have entries of their own; the other numbers tried, negative ones
    // included, share entry 13.
    const Case cases[] = {{0, 15}, {1, 16}, {2, 13}, {-1, 13}, {255, 13}};
    for (const Case& c : cases)
        EXPECT_EQ(tln::ui::team_colour(c.team).packed(), tln::ui::palette()[c.entry].packed())
            << c.team;
}

} // namespace
