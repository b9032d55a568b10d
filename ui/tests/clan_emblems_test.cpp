// A clan's mark on a page: its own layers, else Corvane's three pictures in
// their order (read back from the page window's draw list by texture); the
// random starter emblem by seed; and what opening the emblem maker leaves
// in the menu state.
#include "ui/social/emblems.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "client/ui_state.h"
#include "eng/text.h"
#include "ui/kit/classic/space.h"
#include "ui/tests/bare_menu_rig.h"

namespace {

// A layer that fills the whole 200-unit square, with its middle at (100, 100). The colour is given
// as 0xRRGGBB and split by shifts: 0x102030 becomes red 0x10, green 0x20 and blue 0x30.
tln::EmblemLayer disc(uint32_t rgb)
{
    tln::EmblemLayer l;
    l.shape = 0;
    l.across = 100;
    l.down = 100;
    l.width = 200;
    l.height = 200;
    l.red = uint8_t(rgb >> 16);
    l.green = uint8_t(rgb >> 8);
    l.blue = uint8_t(rgb);
    return l;
}

// One picture as found in the draw list: its texture and two opposite corners.
struct Quad {
    ImTextureID texture;
    ImVec2 min, max;
};

struct ClanEmblems : menutest::BareMenuRig {
    // Corvane's pieces as the image cache holds them: row r, number n has
    // the texture 100 + 10 r + n.
    void SetUp() override
    {
        BareMenuRig::SetUp();
        for (int row = 0; row < 3; ++row)
            for (int n = 1; n <= 3; ++n) {
                tln::ui::Picture p;
                p.id = ImTextureID(100 + 10 * row + n);
                p.width = p.height = 8;
                // Row 0 holds backgrounds, row 1 frames and row 2 symbols. Row 2, number 3 is kept
                // under "clan|2|3" with texture 123. Numbers start at 1, so a piece of 0 finds no
                // picture.
                app.sheets.images[eng::format("clan|%d|%d", row, n)] = p;
            }
    }
    // Draws the mark alone, in the rect (200, 100)-(264, 164) of a page, and hands back the page's
    // window so that its draw list can be read.
    ImGuiWindow* draw(const tln::ClanMark& mark)
    {
        frame([&] {
            // The page is ended even when begin returns false, in the way ImGui pairs Begin with
            // End.
            if (tln::ui::begin_classic_page("##mark")) tln::draw_emblem(app, mark, 200, 100, 264, 164);
            tln::ui::end_classic_page();
        });
        return open_window("##mark");
    }
    // Textured quads in drawing order; the font's are left out.
    std::vector<Quad> pictures(ImGuiWindow* w)
    {
        std::vector<Quad> out;
        const ImDrawList* list = w->DrawList;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.TexRef._TexData) continue; // the font, never uploaded here
            const ImTextureID id = cmd.TexRef._TexID;
            if (id < ImTextureID(100) || id > ImTextureID(200)) continue;
            // A picture is two triangles, so six indexes. The bound lets the loop read only groups
            // that are complete.
            for (unsigned k = 0; k + 5 < cmd.ElemCount; k += 6) {
                // The indexes of a command count from its own vertex offset, so that is added
                // first. The first index names the upper left corner; ImGui stores the four
                // corners in turn around the rect, so the one two places on is the lower right.
                const unsigned v = cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + k)];
                out.push_back({id, list->VtxBuffer[int(v)].pos, list->VtxBuffer[int(v + 2)].pos});
            }
        }
        return out;
    }
};

TEST_F(ClanEmblems, AMarkWithoutLayersDrawsItsPiecesOverTheWholeRectInOrder)
{
    struct Case {
        uint8_t background, frame, symbol;
        std::vector<int> textures;
    };
    // The texture tells which piece was drawn. Background 2, frame 1 and symbol 3 must give 102,
    // 111 and 123 in this order, or the background would cover the others.
    const std::vector<Case> cases = {
        {1, 0, 0, {101}},
        {2, 1, 3, {102, 111, 123}},
        {3, 0, 2, {103, 122}},
        {1, 3, 0, {101, 113}},
        {0, 2, 1, {112, 121}}, // no background picture 0: nothing to draw for it
    };
    for (const Case& c : cases) {
        tln::ClanMark mark;
        mark.background = c.background;
        mark.frame = c.frame;
        mark.symbol = c.symbol;
        ImGuiWindow* w = draw(mark);
        ASSERT_NE(w, nullptr);
        const std::vector<Quad> drawn = pictures(w);
        std::vector<int> ids;
        for (const Quad& q : drawn) {
            ids.push_back(int(q.texture));
            // Each piece is stretched over the same whole rect, whatever its own size of 8 by 8.
            const ImVec2 a = tln::ui::classic_to_screen(200, 100), b = tln::ui::classic_to_screen(264, 164);
            EXPECT_NEAR(q.min.x, a.x, 0.01f);
            EXPECT_NEAR(q.min.y, a.y, 0.01f);
            EXPECT_NEAR(q.max.x, b.x, 0.01f);
            EXPECT_NEAR(q.max.y, b.y, 0.01f);
        }
        EXPECT_EQ(ids, c.textures) << int(c.background) << " " << int(c.frame) << " " << int(c.symbol);
    }
}

TEST_F(ClanEmblems, AMarkWithLayersDrawsThemAloneInsideTheRect)
{
    tln::ClanMark mark;
    // These three pieces have pictures in the cache, and the mark has layers as well: the layers
    // must win and none of the pictures may be drawn.
    mark.background = 2;
    mark.frame = 1;
    mark.symbol = 3;
    mark.layers = {disc(0x102030), disc(0xC0FFEE)};
    ImGuiWindow* w = draw(mark);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(pictures(w).empty());
    const ImVec2 a = tln::ui::classic_to_screen(200, 100), b = tln::ui::classic_to_screen(264, 164);
    const uint32_t bottom = IM_COL32(0x10, 0x20, 0x30, 255), top = IM_COL32(0xC0, 0xFF, 0xEE, 255);
    // Vertices are stored in drawing order, so the first index of each colour tells which layer
    // was laid down earlier.
    int first_bottom = -1, first_top = -1;
    // Starts inside out, so that the first matching vertex sets all four sides.
    float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
    for (int i = 0; i < w->DrawList->VtxBuffer.Size; ++i) {
        const ImDrawVert& v = w->DrawList->VtxBuffer[i];
        if ((v.col >> 24) == 0) continue; // the soft edge outside the shape
        // The alpha is set to full on both sides of the comparison, so only red, green and blue
        // decide and the layer's opacity does not matter.
        if ((v.col | 0xff000000u) != (bottom | 0xff000000u) && (v.col | 0xff000000u) != (top | 0xff000000u))
            continue;
        if ((v.col | 0xff000000u) == (bottom | 0xff000000u) && first_bottom < 0) first_bottom = i;
        if ((v.col | 0xff000000u) == (top | 0xff000000u) && first_top < 0) first_top = i;
        min_x = std::min(min_x, v.pos.x);
        max_x = std::max(max_x, v.pos.x);
        min_y = std::min(min_y, v.pos.y);
        max_y = std::max(max_y, v.pos.y);
    }
    ASSERT_GE(first_bottom, 0);
    ASSERT_GE(first_top, 0);
    EXPECT_LT(first_bottom, first_top); // the first layer lies at the bottom
    // The 200-unit square fills the shorter side (the classic rect is not
    // square on this display) and is centred in the rect.
    const float side = std::min(b.x - a.x, b.y - a.y);
    EXPECT_NEAR(max_y - min_y, side, 0.5f);
    EXPECT_NEAR((min_x + max_x) / 2, (a.x + b.x) / 2, 0.5f);
    EXPECT_NEAR((min_y + max_y) / 2, (a.y + b.y) / 2, 0.5f);
}

// A layer as the starter emblem makes them: centred across, as wide as it is high and fully
// opaque. It changes only these fields of disc, so the rest stay equal in the comparison.
tln::EmblemLayer starter(uint8_t shape, uint8_t y, uint8_t size, uint32_t rgb, uint8_t flags)
{
    tln::EmblemLayer l = disc(rgb);
    l.shape = shape;
    l.down = y;
    l.width = l.height = size;
    l.opacity = 255;
    l.flags = flags;
    return l;
}

TEST(StarterEmblem, TheSeedPicksShapeColoursAndSymbol)
{
    struct Case {
        uint32_t seed;
        uint8_t base;
        uint32_t base_colour, accent;
        uint8_t symbol, symbol_y;
    };
    const Case cases[] = {
        {0, 14, 0x288278, 0xF4E250, 30, 100},     // Octagon, Skull
        {1, 11, 0x288278, 0xEC9226, 52, 100},     // Diamond, Moon
        {5, 0, 0x1A2C60, 0xFFFFFF, 29, 100},      // Circle, Drop
        {12345, 23, 0x1A2C60, 0x5AC8EC, 25, 92},  // Shield: the symbol sits higher
    };
    for (const Case& c : cases) {
        const tln::ClanMark mark = tln::random_starter_emblem(c.seed);
        EXPECT_EQ(mark.background, 1) << c.seed;
        EXPECT_EQ(mark.frame, 0) << c.seed;
        EXPECT_EQ(mark.symbol, 1) << c.seed;
        // Three layers from the bottom up: the base shape at 190, the same shape at 172 in the
        // accent colour with flags 3, then the symbol at 96 in the accent colour. Seed 12345 gives
        // shape 23 twice and then symbol 25 at height 92 instead of 100.
        const std::vector<tln::EmblemLayer> expected = {
            starter(c.base, 100, 190, c.base_colour, 0),
            starter(c.base, 100, 172, c.accent, 3),
            starter(c.symbol, c.symbol_y, 96, c.accent, 0),
        };
        EXPECT_EQ(mark.layers, expected) << c.seed;
        // The same seed must give the same emblem again, so no other source of chance may come in.
        EXPECT_EQ(tln::random_starter_emblem(c.seed), mark) << c.seed;
    }
}

TEST_F(ClanEmblems, OpeningTheMakerCopiesTheMarkOrStartsFromTheClockAndResetsItsState)
{
    tln::ClanMark layered;
    layered.background = 2;
    layered.layers = {disc(0x111111), disc(0x222222), disc(0x333333), disc(0x444444)};
    tln::ClanMark bare;
    bare.background = 3;
    bare.frame = 2;
    bare.symbol = 0;
    struct Case {
        const tln::ClanMark* mark;
        bool for_clan;
        std::vector<tln::EmblemLayer> layers;
    };
    // The seed is the frame time in whole milliseconds, with the fraction dropped.
    app.frame_time = 12.3456; // 12345 ms
    const std::vector<Case> cases = {
        {&layered, true, layered.layers},
        {&bare, false, tln::random_starter_emblem(12345).layers},
    };
    for (const Case& c : cases) {
        tln::UiState& u = *app.ui;
        // Every field starts with a value that the opening has to change, so one that was
        // forgotten shows up. The flag for the clan is set to the opposite of what the case asks
        // for.
        u.emblem_selected = 0;
        u.emblem_drag = 2;
        u.emblem_undo = {{disc(1)}};
        u.emblem_redo = {{disc(2)}, {}};
        u.emblem_recorded = true;
        u.emblem_for_clan = !c.for_clan;
        u.emblem_open = false;
        tln::open_emblem_maker(app, *c.mark, c.for_clan);
        EXPECT_EQ(u.emblem_work.layers, c.layers);
        // The pieces come from the given mark even when the layers do not: the bare mark keeps 3,
        // 2 and 0, although the starter emblem has pieces of its own.
        EXPECT_EQ(u.emblem_work.background, c.mark->background);
        EXPECT_EQ(u.emblem_work.frame, c.mark->frame);
        EXPECT_EQ(u.emblem_work.symbol, c.mark->symbol);
        // The topmost layer is selected: index 3 of the four copied ones, index 2 of the starter's
        // three.
        EXPECT_EQ(u.emblem_selected, int(c.layers.size()) - 1);
        EXPECT_EQ(u.emblem_drag, 0);
        EXPECT_TRUE(u.emblem_undo.empty());
        EXPECT_TRUE(u.emblem_redo.empty());
        EXPECT_FALSE(u.emblem_recorded);
        EXPECT_EQ(u.emblem_for_clan, c.for_clan);
        EXPECT_TRUE(u.emblem_open);
    }
    EXPECT_EQ(app.ui->emblem_work.layers.size(), 3u);
}

} // namespace
