// The classic space and the classic drawing primitives on a real GUI frame
// with the system's fonts: the space from the UI area, text placement and
// its shadow, the size floor, the flow text's offset on the UI clock, the
// name glow ring, the tab face, sprites with the sharp redraw first and the
// aliases, fitted pictures, hit areas and the status sink.
#include "ui/kit/classic/draw.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/classic/space.h"
#include "ui/kit/sharp.h"
#include "ui/kit/tests/frame_rig.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"

namespace {

using uitest::Vertex;

// Stands for an uploaded atlas: the handle is a fixed non-zero number and no pixels exist. The
// sprite tests look at vertices and UVs, so the size that with_sheet() puts in desc is what
// matters.
struct StandInTexture : eng::Texture {
    uint64_t native_handle() const override { return 77; }
};

// A drawn vertex with its texture coordinates, for tests that must tell which part of the atlas a
// quad shows.
struct UvVertex {
    float x, y, u, v;
    uint32_t colour;
};

// The kit keeps its area, sheets, clock, sharp flag and status sink outside the fixture, so each
// test starts from the identity space and TearDown() puts the rest back. Tests may change these
// freely, but a new piece of kit state used here needs its own reset.
class ClassicDraw : public uitest::KitFrames {
protected:
    // The kit is given this object's address, not a copy, so a test can add sprites after
    // with_sheet() and they are found. It must stay alive until set_sheets(nullptr).
    tln::ui::SheetSet set;

    void SetUp() override
    {
        KitFrames::SetUp();
        // A fatal assertion in the base SetUp() returns from that function alone. Without this
        // check the setup would go on with no usable frame.
        if (HasFatalFailure()) return;
        classic_identity();
    }
    void TearDown() override
    {
        // Drops the pointer to set before the fixture's members are destroyed, and keeps the sharp
        // flag, sink and clock from leaking into the next test.
        tln::ui::set_sheets(nullptr);
        tln::ui::set_sharp_interface(false);
        tln::ui::set_status_sink(nullptr);
        tln::ui::set_time(0);
        KitFrames::TearDown();
    }

    // One classic unit a pixel, from the display's top-left.
    static void classic_identity()
    {
        // The area has to be set first, because set_classic_space() takes its scale from it. The
        // classic space is 1024 by 768 units, so an area of that size at the origin gives a scale
        // of 1 and classic and screen coordinates agree.
        tln::ui::set_area({0, 0, 1024, 768}, 1600, 900);
        tln::ui::set_classic_space();
    }

    // Builds a one-sheet atlas of 256 by 256 and hands it to the kit. Tests that check the
    // behaviour with no sheet set must do so before calling this.
    void with_sheet()
    {
        set.sheets.push_back({"main", "sheet.png"});
        // The last four numbers are left, top, right and bottom in atlas pixels: 32 wide and 96
        // high, which is three frames of 32 stacked downwards.
        set.sprites.push_back({"btn", 0, 0, 0, 32, 96});
        // The index holds positions in set.sprites, so the numbers follow the order of the
        // push_back calls: btn is 0, ready_1 is 1, and a sprite added by a test starts at 2.
        set.sprite_index["btn"].push_back(0);
        set.sprites.push_back({"ready_1", 0, 32, 0, 64, 32});
        set.sprite_index["ready_1"].push_back(1);
        auto texture = std::make_shared<StandInTexture>();
        texture->desc.width = 256;
        texture->desc.height = 256;
        set.textures.push_back(texture);
        tln::ui::set_sheets(&set);
    }

    // Returns just the vertices that draw appends to list(), found by the buffer's size before and
    // after. They are copied out, since later drawing may move the buffer.
    template <typename Draw>
    static std::vector<UvVertex> added_uv(Draw draw)
    {
        int first = list()->VtxBuffer.Size;
        draw();
        std::vector<UvVertex> out;
        for (int i = first; i < list()->VtxBuffer.Size; ++i) {
            const ImDrawVert& v = list()->VtxBuffer[i];
            out.push_back({v.pos.x, v.pos.y, v.uv.x, v.uv.y, v.col});
        }
        return out;
    }

    // Where a text drawn by the kit starts: its vertices against the same
    // text added at the origin.
    static ImVec2 placed(const std::vector<Vertex>& drawn, ImFont* font, float px,
                         const std::string& text)
    {
        // The reference is added to the same draw list, so the vertices under test must be
        // captured before this call.
        std::vector<Vertex> ref = added([&] { list()->AddText(font, px, ImVec2(0, 0), ~0u, text.c_str()); });
        // NaN compares unequal to everything, so a missing or too short text fails the caller's
        // checks instead of reading out of range.
        if (ref.empty() || drawn.size() < ref.size()) return ImVec2(NAN, NAN);
        const Vertex& last = drawn[drawn.size() - ref.size()]; // the text after its shadow
        // Subtracting the reference's first vertex removes the first glyph's own offset from the
        // pen, which leaves the position the text was placed at.
        return ImVec2(last.x - ref[0].x, last.y - ref[0].y);
    }
};

TEST_F(ClassicDraw, TheSpaceStretchesOverTheArea)
{
    struct Case {
        tln::ui::Rect area;
        float sx, sy;
        ImVec2 point, screen;
    };
    // The scale is the area's size over 1024 by 768, and a point is the area's origin plus the
    // scaled point. First row: 2048 / 1024 = 2, so (10, 20) lands on (100 + 20, 50 + 40) = (120,
    // 90). The second row has different scales on the two axes and maps the far corner to the far
    // corner.
    const Case cases[] = {
        {{100, 50, 2048, 1536}, 2.0f, 2.0f, {10, 20}, {120, 90}},
        {{0, 0, 1600, 900}, 1.5625f, 1.171875f, {1024, 768}, {1600, 900}},
        {{0, 0, 1024, 768}, 1.0f, 1.0f, {10, 20}, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area.width);
        tln::ui::set_area(c.area, 2200, 1700);
        // The classic space moves only with the next begin.
        ImVec2 before = tln::ui::classic_scale();
        begin();
        EXPECT_EQ(tln::ui::classic_scale().x, before.x);
        // Takes the new area into the classic space, opens the page window and pushes its style
        // values. It must be paired with end_classic_page(), which pops them.
        tln::ui::begin_classic_page("##page_test");
        EXPECT_FLOAT_EQ(tln::ui::classic_scale().x, c.sx);
        EXPECT_FLOAT_EQ(tln::ui::classic_scale().y, c.sy);
        // Scaled lengths leave the area's origin out: in the first case 10 becomes 20, while
        // classic_to_screen() gives 120 for the same x.
        EXPECT_FLOAT_EQ(tln::ui::classic_scaled_x(10), 10 * c.sx);
        EXPECT_FLOAT_EQ(tln::ui::classic_scaled_y(10), 10 * c.sy);
        ImVec2 s = tln::ui::classic_to_screen(c.point.x, c.point.y);
        EXPECT_FLOAT_EQ(s.x, c.screen.x);
        EXPECT_FLOAT_EQ(s.y, c.screen.y);
        // The window covers the whole display, whatever the area.
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        EXPECT_EQ(w->Pos.x, 0);
        EXPECT_EQ(w->Size.x, ImGui::GetIO().DisplaySize.x);
        EXPECT_EQ(w->Size.y, ImGui::GetIO().DisplaySize.y);
        EXPECT_TRUE(w->Flags & ImGuiWindowFlags_NoBackground);
        EXPECT_TRUE(w->Flags & ImGuiWindowFlags_NoNavInputs);
        EXPECT_EQ(ImGui::GetStyle().ItemSpacing.x, 0);
        tln::ui::end_classic_page();
        // Kept after the end.
        EXPECT_FLOAT_EQ(tln::ui::classic_scale().x, c.sx);
        EXPECT_NE(ImGui::GetStyle().ItemSpacing.x, 0); // the three values popped
        end();
    }
}

TEST_F(ClassicDraw, ShadowsAreBlackAtTwoThirdsOfTheTextsAlpha)
{
    EXPECT_EQ(tln::ui::classic_shadow(0xFFFFFFFF), 0xAA000000u);
    // The colour is dropped and the alpha is cut to a whole number: 0x80 is 128, and 128 * 2 / 3 =
    // 85.33 gives 85.
    EXPECT_EQ(tln::ui::classic_shadow(0x80123456), 85u << 24);
    EXPECT_EQ(tln::ui::classic_shadow(0x00FFFFFF), 0u);
    begin();
    std::vector<Vertex> v = added([] {
        tln::ui::draw_classic_text(list(), "Ab", 0x80FFFFFF, 0, false, 0, 0, 200, 30, 12, false, false);
    });
    ASSERT_FALSE(v.empty());
    // The shadow has to come first in the draw list, because later vertices are painted over
    // earlier ones.
    EXPECT_EQ(v.front().colour, 85u << 24);
    EXPECT_EQ(v.back().colour, 0x80FFFFFFu);
    end();
}

TEST_F(ClassicDraw, TextSitsByItsAlignmentInsideTheRectangle)
{
    begin();
    const std::string text = "Channel 1";
    ImFont* font = tln::ui::font_classic_bold();
    // The huge width keeps the measuring from stopping early and the wrap width of 0 keeps the
    // text on one line, so w is its full length.
    const float w = font->CalcTextSizeA(12, 1e9f, 0, text.c_str()).x;
    const float h = font->CalcTextSizeA(12, 1e9f, 0, text.c_str()).y;
    struct Case {
        int align;
        float x;
    };
    // 0 is left, 1 centred and 2 right, with two units of pad at the sides. A text 50 wide between
    // 100 and 200 would start at 102, 125 and 148. Positions are floored to whole pixels.
    const Case cases[] = {
        {0, 102},
        {2, std::floor(200 - w - 2)},
        {1, std::floor((300 - w) * 0.5f)},
        {7, 102}, // unknown alignments are left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        std::vector<Vertex> v = added([&] {
            tln::ui::draw_classic_text(list(), text, ~0u, c.align, true, 100, 100, 200, 120, 12,
                                       false, false);
        });
        ImVec2 at = placed(v, font, 12, text);
        EXPECT_FLOAT_EQ(at.x, c.x);
        EXPECT_FLOAT_EQ(at.y, std::floor((220 - h) * 0.5f));
    }
    // The top flag places it two units below the top.
    std::vector<Vertex> v = added([&] {
        tln::ui::draw_classic_text(list(), text, ~0u, 0, true, 100, 100, 200, 160, 12, false, true);
    });
    EXPECT_FLOAT_EQ(placed(v, font, 12, text).y, 102);
    // An empty text must add no vertices at all, not even for its shadow.
    EXPECT_TRUE(added([] {
        tln::ui::draw_classic_text(list(), "", ~0u, 0, true, 100, 100, 200, 160, 12, false, true);
    }).empty());
    end();
}

TEST_F(ClassicDraw, ALongTextIsCutAtItsEndWithAnEllipsis)
{
    begin();
    ImFont* font = tln::ui::font_classic_bold();
    auto width = [&](const std::string& t) {
        return font->CalcTextSizeA(11, 1e9f, 0, t.c_str()).x;
    };
    const std::string line = "Not signed in   |   the services are down; try again shortly.";
    // Each character here takes two bytes in UTF-8, so a cut made by counting bytes could land in
    // the middle of one.
    const std::string accents = "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                                "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";
    struct Case {
        std::string text;
        float right; // from 0; two units of pad on each side
        bool cut;
    };
    const Case cases[] = {
        {"Channel 1", 200, false},
        {line, 5000, false},
        {line, 120, true},
        {accents, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.right));
        const std::string out = tln::ui::classic_text_cut(c.text, true, 0, c.right, 11);
        if (!c.cut) {
            EXPECT_EQ(out, c.text);
            continue;
        }
        // Fatal because the next lines subtract 3 from the size, which would wrap around for a
        // shorter string. It also demands that something is kept before the dots.
        ASSERT_GT(out.size(), 3u);
        EXPECT_EQ(out.substr(out.size() - 3), "...");
        const std::string kept = out.substr(0, out.size() - 3);
        // rfind() with position 0 can match at the start alone, so this is a prefix test.
        EXPECT_EQ(c.text.rfind(kept, 0), 0u) << "the start is kept";
        // The dots count towards the width: in the field of 120, the kept text and the ellipsis
        // together have 116.
        EXPECT_LE(width(out), c.right - 4);
        // Looks at the first byte that was cut off. UTF-8 continuation bytes have the top bits 10,
        // so with three bytes kept the next is 0xA9 and fails, while with four it is 0xC3, the
        // start of a new character, and passes.
        EXPECT_NE(uint8_t(c.text[kept.size()]) & 0xC0, 0x80) << "a character is split";
    }
}

TEST_F(ClassicDraw, SmallTextsAreDrawnAtSixPixelsButTheFlowTextIsNot)
{
    begin();
    auto at = [&](float size) {
        return added([&] {
            tln::ui::draw_classic_text(list(), "Hi", ~0u, 0, false, 0, 0, 100, 20, size, false, true);
        });
    };
    // Sizes below the floor must give the very same vertices as size 6, and the check with 7 shows
    // that larger sizes do make a difference.
    EXPECT_EQ(at(5), at(6));
    EXPECT_EQ(at(1), at(6));
    EXPECT_NE(at(7), at(6));
    // The flow text takes 12 x sy pixels however small.
    tln::ui::set_area({0, 0, 256, 192}, 1600, 900); // sx = sy = 0.25
    tln::ui::set_classic_space();
    ImFont* font = tln::ui::font_classic_bold();
    // 60 units a second at a scale of 0.25. At time 0 the text would start on the clip's right
    // edge, where its glyphs may be dropped.
    tln::ui::set_time(1); // 15 pixels in from the right edge
    std::vector<Vertex> flow = added([] {
        tln::ui::draw_flow_text(list(), "Hi", ~0u, 0, 0, 400, 20);
    });
    std::vector<Vertex> three = added([&] { list()->AddText(font, 3, ImVec2(0, 0), ~0u, "Hi"); });
    // Equal counts mean that both glyphs were drawn and no shadow was added, so the two lists can
    // be compared vertex by vertex.
    ASSERT_EQ(flow.size(), three.size());
    EXPECT_FLOAT_EQ(flow[1].y - flow[0].y, three[1].y - three[0].y);
    end();
}

TEST_F(ClassicDraw, TheFlowTextMovesSixtyUnitsASecondAndComesRound)
{
    begin();
    const std::string text = "News";
    ImFont* font = tln::ui::font_classic_bold();
    const float w = font->CalcTextSizeA(12, 1e9f, 0, text.c_str()).x;
    // The text travels the box's width plus its own, so that it leaves fully on the left before it
    // enters again. Taking w off the right edge makes that (300 - w) + w = 300 for whatever font
    // is loaded.
    const float right = 100 + (300 - w); // a span of 300
    struct Case {
        double time;
        float offset;
    };
    // At 60 units a second a span of 300 takes 5 seconds. At 6 seconds the offset is 360, which
    // wraps to 60, and at 5 it is back to 0.
    const Case cases[] = {{0, 0}, {1, 60}, {6, 60}, {4.5, 270}, {5, 0}, {4, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        tln::ui::set_time(c.time);
        std::vector<Vertex> v = added([&] {
            tln::ui::draw_flow_text(list(), text, 0xFF4A4AFB, 100, 50, right, 70);
        });
        std::vector<Vertex> ref = added([&] { list()->AddText(font, 12, ImVec2(0, 0), ~0u, text.c_str()); });
        // Glyphs past the clip's right edge may be dropped; the first is not.
        ASSERT_FALSE(v.empty());
        ASSERT_FALSE(ref.empty());
        EXPECT_NEAR(v[0].x - ref[0].x, std::floor(right - c.offset), 1.0f);
        EXPECT_EQ(v[0].colour, 0xFF4A4AFBu); // no shadow
    }
    end();
}

TEST_F(ClassicDraw, NamesInANameColourGetAGlowRing)
{
    // Index 0 and indices outside the table, on either side, share one fallback colour, so callers
    // need not check the range.
    EXPECT_EQ(tln::ui::name_colour(0), 0xFFE6E6E6u);
    EXPECT_EQ(tln::ui::name_colour(9), 0xFFE6E6E6u);
    EXPECT_EQ(tln::ui::name_colour(-1), 0xFFE6E6E6u);
    EXPECT_EQ(tln::ui::name_colour(8), 0xFFFFFFFFu);
    EXPECT_EQ(tln::ui::name_colour(1), 0xFF4AD2FFu);
    EXPECT_EQ(tln::ui::name_colour(6), 0xFF3A4AFFu);
    begin();
    ImFont* font = tln::ui::font_classic_bold();
    struct Case {
        int index;
        float size;
        uint32_t colour;
        float ring;
    };
    // The ring grows with the text but not below one pixel: it is 1.8 at size 20, and at size 10,
    // where the same ratio would give 0.9, it is 1. The last case has half alpha, to show how the
    // glow fades with the text.
    const Case cases[] = {{1, 20, 0xFFFFFFFF, 1.8f}, {1, 10, 0xFFFFFFFF, 1.0f}, {3, 20, 0x80FFFFFF, 1.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<Vertex> one = added([&] { list()->AddText(font, c.size, ImVec2(0, 0), ~0u, "Ace"); });
        std::vector<Vertex> v = added([&] {
            tln::ui::draw_name(list(), font, "Ace", c.index, c.colour, c.size, ImVec2(300, 200));
        });
        const size_t n = one.size();
        // Eight glow copies, one shadow and the text itself, in that order, each with the n
        // vertices of a single text. The offsets below rely on this.
        ASSERT_EQ(v.size(), 10 * n);
        const uint32_t a = c.colour >> 24;
        // The glow takes the name's colour and an alpha of 60 scaled by the text's own, in whole
        // numbers: 255 gives 60, and 0x80 gives 60 * 128 / 255 = 30.
        const uint32_t glow = (tln::ui::name_colour(c.index) & 0xFFFFFF) | ((60 * a / 255) << 24);
        int copy = 0;
        // Walks the ring in the order it is drawn, row by row from the top left with the centre
        // left out. A change in the drawing order breaks this check even if the picture looks the
        // same.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dy) continue;
                const Vertex& first = v[copy * n];
                EXPECT_EQ(first.colour, glow);
                // The font places glyphs on whole pixels.
                EXPECT_EQ(first.x - one[0].x, std::floor(300 + dx * c.ring));
                EXPECT_EQ(first.y - one[0].y, std::floor(200 + dy * c.ring));
                ++copy;
            }
        EXPECT_EQ(v[8 * n].colour, tln::ui::classic_shadow(c.colour));
        EXPECT_NEAR(v[8 * n].x - one[0].x, 301, 1e-3);
        // Once a name colour applies, the caller's colour gives just its alpha. The red, green and
        // blue come from the table.
        EXPECT_EQ(v[9 * n].colour, (tln::ui::name_colour(c.index) & 0xFFFFFF) | (a << 24));
    }
    // No name colour: the shadow and the text in the given colour.
    std::vector<Vertex> plain = added([&] {
        tln::ui::draw_name(list(), font, "Ace", 0, 0xFF00FF00, 20, ImVec2(300, 200));
    });
    ASSERT_FALSE(plain.empty());
    // The first vertex is already the shadow, so no glow was drawn before it.
    EXPECT_EQ(plain.front().colour, 0xAA000000u);
    EXPECT_EQ(plain.back().colour, 0xFF00FF00u);
    end();
}

TEST_F(ClassicDraw, TabFacesByState)
{
    begin();
    struct Case {
        bool selected, hovered;
        uint32_t frame, ink;
    };
    // Being selected wins over being hovered, which is why the first two rows expect the same
    // colours.
    const Case cases[] = {
        {true, false, 0xFF50E4CA, 0xFF5EF6D9},
        {true, true, 0xFF50E4CA, 0xFF5EF6D9},
        {false, true, 0x8250E4CA, 0xFFE2E8E8},
        {false, false, 0xFF3E4543, 0xFFC6CACA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        std::vector<Vertex> v = added([&] {
            tln::ui::draw_classic_tab(list(), "Rooms", c.selected, c.hovered, 10, 10, 110, 34);
        });
        ASSERT_GE(v.size(), 8u);
        // The face is the first quad, shaded from top to bottom: vertex 0 is a top corner and
        // vertex 2 a bottom one. The frame is searched for after these four, and the label comes
        // last.
        EXPECT_EQ(v[0].colour, 0xFF26363Au);
        EXPECT_EQ(v[2].colour, 0xFF2F4446u);
        EXPECT_TRUE(std::any_of(v.begin() + 4, v.end(),
                                [&](const Vertex& x) { return x.colour == c.frame; }));
        EXPECT_EQ(v.back().colour, c.ink);
    }
    // The sharp face instead, and nothing of the classic one.
    tln::ui::set_sharp_interface(true);
    std::vector<Vertex> sharp = added([] {
        tln::ui::draw_classic_tab(list(), "Rooms", true, false, 10, 10, 110, 34);
    });
    ASSERT_FALSE(sharp.empty());
    EXPECT_NE(sharp[0].colour, 0xFF26363Au);
    end();
}

TEST_F(ClassicDraw, SpritesAreFramesOfTheAtlasAfterTheSharpRedraw)
{
    begin();
    // No sheet set: nothing.
    EXPECT_TRUE(added([] { tln::ui::draw_classic_sprite(list(), "btn", 0, 3, ~0u, 0, 0, 32, 32); }).empty());
    with_sheet();
    // Frame 1 of 3 in a sprite 96 high covers rows 32 to 64 of the atlas, hence the v range of 32
    // / 256 to 64 / 256. Vertices 0 and 2 are opposite corners.
    std::vector<UvVertex> v = added_uv([] {
        tln::ui::draw_classic_sprite(list(), "btn", 1, 3, 0x80FFFFFF, 10, 20, 42, 52);
    });
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, 10);
    EXPECT_FLOAT_EQ(v[0].y, 20);
    EXPECT_FLOAT_EQ(v[2].x, 42);
    EXPECT_FLOAT_EQ(v[0].v, 32.0f / 256);
    EXPECT_FLOAT_EQ(v[2].v, 64.0f / 256);
    EXPECT_FLOAT_EQ(v[2].u, 32.0f / 256);
    EXPECT_EQ(v[0].colour, 0x80FFFFFFu);
    EXPECT_TRUE(added([] { tln::ui::draw_classic_sprite(list(), "nothing", 0, 1, ~0u, 0, 0, 9, 9); }).empty());
    // The alias reaches the atlas under its new name.
    std::vector<UvVertex> ready = added_uv([] {
        // The atlas has no "ready" entry, just "ready_1", whose left edge at 32 gives the expected
        // u.
        tln::ui::draw_classic_sprite(list(), "ready", 0, 1, ~0u, 0, 0, 32, 32);
    });
    ASSERT_EQ(ready.size(), 4u);
    EXPECT_FLOAT_EQ(ready[0].u, 32.0f / 256);
    // A sprite the sharp interface knows is redrawn, not cut from the atlas.
    set.sprites.push_back({"start_1", 0, 0, 0, 32, 96});
    set.sprite_index["start_1"].push_back(2);
    tln::ui::set_sharp_interface(true);
    std::vector<UvVertex> sharp = added_uv([] {
        tln::ui::draw_classic_sprite(list(), "start_1", 0, 3, ~0u, 0, 0, 120, 40);
    });
    // A sprite cut from the atlas is one quad of four vertices, so a larger count shows that
    // shapes were drawn instead.
    EXPECT_GT(sharp.size(), 4u);
    tln::ui::set_sharp_interface(false);
    // The same call with the flag off gives the single quad, which proves that the sprite is in
    // the atlas and that the flag alone made the difference.
    std::vector<UvVertex> bitmap = added_uv([] {
        tln::ui::draw_classic_sprite(list(), "start_1", 0, 3, ~0u, 0, 0, 120, 40);
    });
    EXPECT_EQ(bitmap.size(), 4u);
    end();
}

TEST_F(ClassicDraw, OnlyTheTwoAliasesAreReplacedAndOnlyWhenTheAtlasHasThem)
{
    EXPECT_EQ(tln::ui::resolve_sprite_name("ready"), "ready"); // no sheet set
    with_sheet();
    struct Case {
        const char* name;
        const char* resolved;
    };
    // Names are matched exactly, including their case, and a name without a usable alias comes
    // back as it was, the empty one too.
    const Case with_ready[] = {
        {"ready", "ready_1"},
        {"friend_off", "friend_off"}, // the atlas lacks friend_on_off_1
        {"READY", "READY"},
        {"ready_1", "ready_1"},
        {"btn", "btn"},
        {"", ""},
    };
    for (const Case& c : with_ready) EXPECT_EQ(tln::ui::resolve_sprite_name(c.name), c.resolved) << c.name;
    // Adding the entry to the live set is enough: the name is looked up at each call, not fixed
    // when the sheets are set.
    set.sprite_index["friend_on_off_1"].push_back(0);
    EXPECT_EQ(tln::ui::resolve_sprite_name("friend_off"), "friend_on_off_1");
}

TEST_F(ClassicDraw, KeepAspectPicturesFitInsideCentred)
{
    begin();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 400));
    ImGui::Begin("pictures", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    // classic_image() draws into the current window, so its vertices are counted in this window's
    // list and not in the one from list().
    ImDrawList* window = ImGui::GetWindowDrawList();
    auto image = [&](const tln::ui::Picture& p, bool keep, float l, float t, float r, float b) {
        int first = window->VtxBuffer.Size;
        tln::ui::classic_image(p, 0xFFFFFFFF, keep, l, t, r, b);
        std::vector<float> out;
        for (int i = first; i < window->VtxBuffer.Size; ++i) {
            out.push_back(window->VtxBuffer[i].pos.x);
            out.push_back(window->VtxBuffer[i].pos.y);
        }
        return out;
    };
    tln::ui::Picture wide;
    wide.id = 5;
    wide.width = 200;
    wide.height = 100;
    struct Case {
        tln::ui::Picture picture;
        bool keep;
        float l, t, r, b; // expected
    };
    tln::ui::Picture tall = wide;
    tall.width = 50;
    tall.height = 100;
    tln::ui::Picture sizeless = wide;
    // A picture of unknown width has no aspect to keep. It must fill the rectangle rather than
    // divide by zero.
    sizeless.width = 0;
    // The scale is the smaller of the two ratios. The wide picture, 200 by 100, is halved to 100
    // by 50 and starts at (100 - 50) / 2 = 25 from the top; the tall one keeps its size and is
    // centred sideways.
    const Case cases[] = {
        {wide, true, 0, 25, 100, 75},
        {wide, false, 0, 0, 100, 100},
        {tall, true, 25, 0, 75, 100},
        {sizeless, true, 0, 0, 100, 100},
    };
    for (const Case& c : cases) {
        std::vector<float> v = image(c.picture, c.keep, 0, 0, 100, 100);
        ASSERT_EQ(v.size(), 8u);
        EXPECT_FLOAT_EQ(v[0], c.l);
        EXPECT_FLOAT_EQ(v[1], c.t);
        // The values are x and y pairs, so 4 and 5 belong to vertex 2, the bottom right corner.
        EXPECT_FLOAT_EQ(v[4], c.r);
        EXPECT_FLOAT_EQ(v[5], c.b);
    }
    tln::ui::Picture empty;
    EXPECT_TRUE(image(empty, true, 0, 0, 100, 100).empty());
    // Hit areas are at least one pixel each way.
    tln::ui::classic_hit_button("##hit", 3, nullptr, nullptr, 50, 60, 50, 59);
    EXPECT_EQ(ImGui::GetItemRectSize().x, 1.0f);
    EXPECT_EQ(ImGui::GetItemRectSize().y, 1.0f);
    EXPECT_EQ(ImGui::GetItemRectMin().x, 50.0f);
    tln::ui::classic_hit_button("##hit", 3, nullptr, nullptr, 50, 60, 80, 100);
    EXPECT_EQ(ImGui::GetItemRectSize().x, 30.0f);
    EXPECT_EQ(ImGui::GetItemRectSize().y, 40.0f);
    ImGui::End();
    end();
}

TEST_F(ClassicDraw, StatusTextGoesToTheSinkAndEmptyTextsLeaveIt)
{
    std::string sink = "before";
    tln::ui::set_status_sink(&sink);
    // No frame has begun yet: with a sink set, the text is stored without needing the GUI. Null
    // and empty texts both keep the last one.
    tln::ui::status_text("");
    EXPECT_EQ(sink, "before");
    tln::ui::status_text(nullptr);
    EXPECT_EQ(sink, "before");
    tln::ui::status_text("Join the room");
    EXPECT_EQ(sink, "Join the room");
    // Without a sink the text is a tooltip.
    tln::ui::set_status_sink(nullptr);
    // The tooltip is a GUI window, so this path needs an open frame.
    begin();
    tln::ui::status_text("Elsewhere");
    EXPECT_EQ(sink, "Join the room");
    // This is the name Dear ImGui gives its first tooltip window, so finding it shows that the
    // tooltip was opened.
    EXPECT_NE(ImGui::FindWindowByName("##Tooltip_00"), nullptr);
    end();
}

} // namespace
