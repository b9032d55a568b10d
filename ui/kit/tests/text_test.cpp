// The kit's text on a real GUI frame: a private Xvfb, the window and the
// OpenGL ES device on it, the GUI host with the system's fonts. What the text
// primitives add is read back from the frame's draw lists; one picture of the
// eight roles is saved as "ui_text_roles.png" in the build folder.
#include "ui/kit/text.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eng/files.h"
#include "ui/kit/space.h"
#include "ui/kit/tests/frame_rig.h"

namespace {

// [SECTION] Lookups (a GUI context, no display)

TEST(FontRoles, ChainsOverTheHostsSlots)
{
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->AddFontDefault();
    ImFont* current = ImGui::GetFont();
    // Stand-ins for the host's fonts; the lookups never look inside them.
    static char storage[8];
    ImFont* slot[8];
    for (int i = 0; i < 8; ++i) slot[i] = reinterpret_cast<ImFont*>(&storage[i]);

    struct Case {
        const char* name;
        int filled; // slots 0..filled-1 hold fonts
        ImFont* (*lookup)();
        int expected; // slot, or -1 for the GUI's current font
    };
    const Case cases[] = {
        {"regular, none", 0, tln::ui::font_regular, -1},
        {"bold, none", 0, tln::ui::font_bold, -1},
        {"condensed, none", 0, tln::ui::font_condensed, -1},
        {"sharp, none", 0, tln::ui::font_sharp, -1},
        {"condensed, slot 0", 1, tln::ui::font_condensed, 0},
        {"black, slot 0", 1, tln::ui::font_black, 0},
        {"classic bold, slot 0", 1, tln::ui::font_classic_bold, 0},
        {"mono, slot 0", 1, tln::ui::font_mono, 0},
        {"condensed, slots 0 1", 2, tln::ui::font_condensed, 1},
        {"black, slots 0 1", 2, tln::ui::font_black, 1},
        {"classic bold, slots 0 1", 2, tln::ui::font_classic_bold, 1},
        {"classic, slots 0 1", 2, tln::ui::font_classic, 0},
        {"regular, all", 8, tln::ui::font_regular, 0},
        {"bold, all", 8, tln::ui::font_bold, 1},
        {"condensed, all", 8, tln::ui::font_condensed, 2},
        {"mono, all", 8, tln::ui::font_mono, 3},
        {"black, all", 8, tln::ui::font_black, 4},
        {"classic, all", 8, tln::ui::font_classic, 5},
        {"classic bold, all", 8, tln::ui::font_classic_bold, 6},
        {"sharp, all", 8, tln::ui::font_sharp, 7},
    };
    for (const Case& c : cases) {
        eng::GuiHost host;
        ImFont** fields[8] = {&host.font_regular, &host.font_bold, &host.font_condensed,
                              &host.font_mono,    &host.font_black, &host.font_ui,
                              &host.font_ui_bold, &host.font_ui_bold_alt};
        for (int i = 0; i < c.filled; ++i) *fields[i] = slot[i];
        tln::ui::set_fonts(host);
        EXPECT_EQ(c.lookup(), c.expected < 0 ? current : slot[c.expected]) << c.name;
    }
    eng::GuiHost empty;
    tln::ui::set_fonts(empty);
    ImGui::DestroyContext(context);
}

// [SECTION] Text on a real frame

using uitest::Vertex;

class TextOnDisplay : public uitest::KitFrames {
protected:
    static float right_edge(const std::vector<Vertex>& vertices)
    {
        float x = -1e9f;
        for (const Vertex& v : vertices) x = std::fmax(x, v.x);
        return x;
    }
};

TEST_F(TextOnDisplay, RightAlignedTextEndsAtItsXAtEveryScale)
{
    const std::string text = "Ready 100%";
    struct Case {
        float ui_scale;
        tln::ui::Rect area;
        float x, y;
    };
    const Case cases[] = {
        {0.5f, {0, 0, 800, 450}, 1200, 300},
        {1.0f, {0, 0, 1600, 900}, 900, 300},
        {2.4f, {0, 0, 3840, 2160}, 500, 200},
    };
    begin();
    float width_at_one = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ui_scale);
        tln::ui::set_area(c.area, c.area.width, c.area.height);
        ASSERT_FLOAT_EQ(tln::ui::scale(), c.ui_scale);
        ImFont* font = tln::ui::font_bold();
        ImVec2 size = tln::ui::measure_text(font, text, 20);
        float end_x = tln::ui::to_screen(c.x, c.y).x;
        std::vector<Vertex> drawn = added([&] {
            tln::ui::draw_text(list(), font, 0xFFFFFFFF, text, tln::ui::AlignRight, 20, c.x, c.y,
                               false);
        });
        ASSERT_FALSE(drawn.empty());
        // The same glyphs as the library draws from the measured start.
        std::vector<Vertex> expected = added([&] {
            list()->AddText(font, 20 * c.ui_scale,
                            ImVec2(end_x - size.x, tln::ui::to_screen(c.x, c.y).y), 0xFFFFFFFF,
                            text.data(), text.data() + text.size());
        });
        ASSERT_EQ(drawn.size(), expected.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].x, expected[i].x) << i;
            EXPECT_EQ(drawn[i].y, expected[i].y) << i;
        }
        // The last glyph's ink ends at x, short of it only by its bearing.
        EXPECT_LE(right_edge(drawn), end_x + 0.01f);
        EXPECT_GT(right_edge(drawn), end_x - 2.0f * c.ui_scale);
        EXPECT_NEAR(size.y, 20 * c.ui_scale, 1.0f);
        if (c.ui_scale == 1.0f) width_at_one = size.x;
        if (width_at_one > 0) {
            EXPECT_NEAR(size.x / c.ui_scale, width_at_one, width_at_one * 0.03f);
        }
    }
    end();
}

TEST_F(TextOnDisplay, AnEmptyTextMeasuresOneLineHighAndNoWidth)
{
    begin();
    tln::ui::set_area({0, 0, 1920, 1080}, 1920, 1080); // scale 1.2
    ImFont* font = tln::ui::font_regular();
    for (std::string_view empty : {std::string_view(""), std::string_view()}) {
        ImVec2 size = tln::ui::measure_text(font, empty, 20);
        EXPECT_EQ(size.x, 0.0f);
        EXPECT_FLOAT_EQ(size.y, 24.0f);
        EXPECT_FLOAT_EQ(size.y, tln::ui::measure_text(font, "Line", 20).y);
    }
    end();
}

TEST_F(TextOnDisplay, CentredTextStraddlesItsX)
{
    begin();
    ImFont* font = tln::ui::font_regular();
    float width = tln::ui::measure_text(font, "Centre", 17).x;
    std::vector<Vertex> left = added([&] {
        tln::ui::draw_text(list(), font, 0xFFFFFFFF, "Centre", tln::ui::AlignLeft, 17,
                           800 - width / 2, 100, false);
    });
    std::vector<Vertex> centred = added([&] {
        tln::ui::draw_text(list(), font, 0xFFFFFFFF, "Centre", tln::ui::AlignCentre, 17, 800, 100,
                           false);
    });
    ASSERT_EQ(left.size(), centred.size());
    for (size_t i = 0; i < left.size(); ++i) EXPECT_NEAR(left[i].x, centred[i].x, 1e-3f);
    end();
}

TEST_F(TextOnDisplay, ShadowIsBlackAtThreeQuartersOfTheTextsAlpha)
{
    struct Case {
        uint32_t colour;
        uint32_t shadow_alpha;
    };
    const Case cases[] = {{0x80FFFFFFu, 0x60u}, {0xFF3366CCu, 191u}, {0x00FFFFFFu, 0u}};
    begin();
    tln::ui::set_area({0, 0, 1920, 1080}, 1920, 1080); // scale 1.2
    ImFont* font = tln::ui::font_regular();
    const float px = 17 * 1.2f;
    const ImVec2 at = tln::ui::to_screen(100, 100);
    for (const Case& c : cases) {
        std::vector<Vertex> drawn = added(
            [&] { tln::ui::draw_text(list(), font, c.colour, "Shadow", 0, 17, 100, 100, true); });
        // One UI unit right and down of the text, drawn first.
        std::vector<Vertex> shadow = added([&] {
            list()->AddText(font, px, ImVec2(at.x + 1.2f, at.y + 1.2f), c.shadow_alpha << 24,
                            "Shadow");
        });
        std::vector<Vertex> text =
            added([&] { list()->AddText(font, px, at, c.colour, "Shadow"); });
        if (c.colour >> 24 == 0) {
            // Fully transparent, shadow and all: the library adds nothing.
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(drawn.size(), shadow.size() + text.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            const Vertex& want = i < shadow.size() ? shadow[i] : text[i - shadow.size()];
            EXPECT_EQ(drawn[i].colour, want.colour) << i;
            EXPECT_EQ(drawn[i].x, want.x) << i;
            EXPECT_EQ(drawn[i].y, want.y) << i;
        }
        EXPECT_EQ(drawn.front().colour >> 24, c.shadow_alpha);
    }
    end();
}

TEST_F(TextOnDisplay, UnknownAlignmentDrawsLeftAligned)
{
    begin();
    auto draw = [&](int alignment) {
        return added([&] {
            tln::ui::draw_text(list(), tln::ui::font_bold(), 0xFFFFFFFF, "Aligned", alignment, 17,
                               300, 300, false);
        });
    };
    std::vector<Vertex> left = draw(0);
    for (int alignment : {3, -1, 99}) {
        std::vector<Vertex> other = draw(alignment);
        ASSERT_EQ(other.size(), left.size());
        for (size_t i = 0; i < left.size(); ++i) EXPECT_EQ(other[i].x, left[i].x) << alignment;
    }
    // The top-left anchor is the UI point itself, unrounded.
    tln::ui::set_area({0, 0, 1000, 900}, 1000, 900); // scale 0.625, origin y 168
    std::vector<Vertex> at = draw(0);
    float top = 1e9f;
    for (const Vertex& v : at) top = std::fmin(top, v.y);
    EXPECT_GE(top, tln::ui::to_screen(300, 300).y);
    end();
}

TEST_F(TextOnDisplay, BadTextIsMeasuredAndDrawnWithoutHarm)
{
    constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
    begin();
    ImFont* font = tln::ui::font_regular();
    const std::string broken = "ok \xff\xfe \xc3( \xe2\x82 \xf0\x9f\x98 end\xc3";
    EXPECT_GT(tln::ui::measure_text(font, broken, 17).x, 0.0f);
    EXPECT_FALSE(added([&] {
                     tln::ui::draw_text(list(), font, 0xFFFFFFFF, broken, 2, 17, 800, 400, true);
                 }).empty());
    std::string huge(1 << 20, 'W');
    huge[4096] = '\0'; // a NUL inside the view is only a glyph
    ImVec2 size = tln::ui::measure_text(font, huge, 17);
    EXPECT_GT(size.x, 100000.0f);
    EXPECT_FALSE(added([&] {
                     tln::ui::draw_text(list(), font, 0xFFFFFFFF, huge, 0, 17, 0, 500, true);
                 }).empty());
    EXPECT_FALSE(added([&] {
                     tln::ui::draw_text(list(), font, 0xFFFFFFFF, huge, 2, 17, 1600, 550, false);
                 }).empty());
    // Nothing to draw: no size, no number, no text, no list.
    for (float size_ui : {0.0f, -4.0f, nan_f, INFINITY}) {
        EXPECT_EQ(tln::ui::measure_text(font, "x", size_ui).x, 0.0f);
        EXPECT_TRUE(added([&] {
                        tln::ui::draw_text(list(), font, 0xFFFFFFFF, "x", 0, size_ui, 10, 10, true);
                    }).empty());
    }
    EXPECT_TRUE(added([&] {
                    tln::ui::draw_text(list(), font, 0xFFFFFFFF, "x", 0, 17, nan_f, 10, true);
                }).empty());
    EXPECT_TRUE(added([&] {
                    tln::ui::draw_text(list(), font, 0xFFFFFFFF, "", 0, 17, 10, 10, true);
                }).empty());
    tln::ui::draw_text(nullptr, font, 0xFFFFFFFF, "x", 0, 17, 10, 10, true);
    // No font given: the regular role.
    EXPECT_EQ(tln::ui::measure_text(nullptr, "Role", 17).x,
              tln::ui::measure_text(tln::ui::font_regular(), "Role", 17).x);
    eng::Image picture;
    end(&picture);
    EXPECT_EQ(picture.width, 1600u);
}

TEST_F(TextOnDisplay, TheEightRolesAtTwoSizes)
{
    struct Role {
        const char* name;
        ImFont* (*lookup)();
    };
    const Role roles[] = {
        {"Regular 0123", tln::ui::font_regular},
        {"Bold 0123", tln::ui::font_bold},
        {"Condensed bold 0123", tln::ui::font_condensed},
        {"Monospace 0123", tln::ui::font_mono},
        {"Black 0123", tln::ui::font_black},
        {"Classic regular 0123", tln::ui::font_classic},
        {"Classic bold 0123", tln::ui::font_classic_bold},
        {"Sharp interface 0123", tln::ui::font_sharp},
    };
    const float sizes[2] = {17.0f, 34.0f};
    struct Box {
        ImVec2 min, max;
    };
    std::vector<Box> boxes;
    eng::Image picture;
    for (int frame = 0; frame < 3; ++frame) { // new glyph sizes reach the atlas
        boxes.clear();
        begin(0.3f); // grey, so that the shadows show
        for (int r = 0; r < 8; ++r)
            for (int s = 0; s < 2; ++s) {
                float x = 40.0f + 760.0f * static_cast<float>(s);
                float y = 40.0f + 100.0f * static_cast<float>(r);
                tln::ui::draw_text(list(), roles[r].lookup(), tln::ui::palette()[12].packed(),
                                   roles[r].name, 0, sizes[s], x, y, true);
                ImVec2 size = tln::ui::measure_text(roles[r].lookup(), roles[r].name, sizes[s]);
                ImVec2 at = tln::ui::to_screen(x, y);
                boxes.push_back({at, ImVec2(at.x + size.x, at.y + size.y)});
            }
        end(frame == 2 ? &picture : nullptr);
    }
    ASSERT_EQ(picture.width, 1600u);
    ASSERT_EQ(picture.height, 900u);
    std::string path = std::string(TLN_TEST_HELPER_DIR) + "/ui_text_roles.png";
    std::vector<uint8_t> png = eng::encode_png(picture);
    ASSERT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size()));
    // Each text's box holds lit glyph pixels; the grey background does not.
    auto lit = [&](const Box& b) {
        int count = 0;
        for (int y = int(b.min.y); y < int(b.max.y); ++y)
            for (int x = int(b.min.x); x < int(b.max.x); ++x) {
                const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + size_t(x)) * 4];
                if (p[0] > 120 && p[1] > 120 && p[2] > 120) ++count;
            }
        return count;
    };
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_GT(lit(boxes[i]), i % 2 ? 400 : 100) << roles[i / 2].name << " size " << i % 2;
    EXPECT_EQ(lit({ImVec2(1500, 20), ImVec2(1590, 890)}), 0);
}

} // namespace
