// Classic pages through the data library and on a real GUI frame: loading
// by name, node rectangles and colour keys, state frame counts, the page
// drawer with its skip list and its TEXT rule, the sprites' frame 0, and
// pages from outside bytes at their limits.
#include "ui/kit/classic/page.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/nodes.h"
#include "ui/kit/tests/classic_rig.h"
#include "ui/kit/timers.h"

namespace {

using uitest::UvVertex;
using uitest::Vertex;

// The parser's result converts straight into the holder, and text that does not parse gives an
// empty one. Tests therefore assert the holder before they read its nodes.
tln::ui::PageHolder parsed(const std::string& text)
{
    return cv1::data::TextDocument::parse(text);
}

// The loaded page, the data library and the sheet set come from the base fixture and are set up
// again for each test. The helpers here keep no state of their own.
class ClassicPage : public uitest::ClassicFrames {
protected:
    // What draw_page adds behind every window.
    static std::vector<Vertex> behind(const tln::ui::PageHolder& page,
                                      std::vector<int32_t> skip = {})
    {
        // This is the list of the current GUI frame, so a test calls begin() before it calls this
        // helper.
        ImDrawList* back = ImGui::GetBackgroundDrawList();
        // A count is kept and not a pointer, because the buffer may move when drawing makes it
        // grow. Starting from it also keeps several calls within one frame apart: each returns
        // just the vertices it added itself.
        int first = back->VtxBuffer.Size;
        tln::ui::draw_page(page, skip);
        std::vector<Vertex> out;
        for (int i = first; i < back->VtxBuffer.Size; ++i)
            out.push_back({back->VtxBuffer[i].pos.x, back->VtxBuffer[i].pos.y, back->VtxBuffer[i].col});
        return out;
    }
    static bool has_colour(const std::vector<Vertex>& v, uint32_t colour)
    {
        // The match is exact on the packed value, which holds alpha in the top byte, then blue,
        // green and red in the lowest.
        return std::any_of(v.begin(), v.end(), [&](const Vertex& x) { return x.colour == colour; });
    }
};

TEST_F(ClassicPage, LoadingByNameWithAndWithoutTheExtension)
{
    tln::ui::PageHolder full;
    EXPECT_TRUE(tln::ui::load_page(full, data, "PageClassic.txt"));
    ASSERT_TRUE(full);
    // The fixture loaded its page as "PageClassic", so equal child counts show that both spellings
    // reach the same page.
    EXPECT_EQ(full->children.size(), page->children.size());
    tln::ui::PageHolder server;
    EXPECT_TRUE(tln::ui::load_page(server, data, "PageServer"));
    tln::ui::PageHolder server_txt;
    EXPECT_TRUE(tln::ui::load_page(server_txt, data, "PageServer.txt"));
    ASSERT_TRUE(server && server_txt);
    EXPECT_EQ(server->children.size(), server_txt->children.size());
    // ".TXT" is not ".txt": "PageServer.TXT.txt" is missing, and a failed
    // load empties the holder.
    EXPECT_FALSE(tln::ui::load_page(server, data, "PageServer.TXT"));
    // This holder was filled by the load above, so being empty now proves that the failed load
    // cleared it and did not leave the old page behind.
    EXPECT_FALSE(server);
    EXPECT_FALSE(tln::ui::load_page(server_txt, data, "Nowhere"));
    EXPECT_FALSE(server_txt);
    float l = 0, t = 0, r = 0, b = 0;
    // The holder is empty by now: a lookup in it reports failure like an ID that is not found.
    EXPECT_FALSE(tln::ui::node_rect(server, 114, l, t, r, b));
}

TEST_F(ClassicPage, NodeRectanglesAreUsableOnlyWithRightAndBottomPastTheirStart)
{
    struct Case {
        const char* rect;
        // The two flags differ on purpose: `usable` is the expected return value, `written`
        // whether the outputs are changed. A rectangle of four numbers is written out even when it
        // is refused, so a caller has to look at the result and not at the numbers.
        bool usable, written;
        float l, t, r, b;
    };
    // The rows fit a right edge greater than both the left edge and 0, and a bottom greater than
    // 0. So -10 to 5 is accepted, while -10 to -5 is refused although its right edge lies past its
    // left.
    const Case cases[] = {
        {"10 20 30 40", true, true, 10, 20, 30, 40},
        {"10 20 10 40", false, true, 10, 20, 10, 40},
        {"10 20 30 0", false, true, 10, 20, 30, 0},
        {"-10 -20 -5 40", false, true, -10, -20, -5, 40},
        {"-10 50 5 40", true, true, -10, 50, 5, 40}, // top is not checked
        {"10 20 30", false, false, 0, 0, 0, 0},
        {"1000000000 0 2000000000 1000000000", true, true, 1e9f, 0, 2e9f, 1e9f},
        {"0 0 99999999999 5", true, true, 0, 0, 2147483647.0f, 5}, // clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect);
        tln::ui::PageHolder p = parsed(std::string("BUTTON { ID 5; RECT ") + c.rect + " }");
        ASSERT_TRUE(p);
        // No row contains -7, so an output that still holds it was not touched.
        float l = -7, t = -7, r = -7, b = -7;
        EXPECT_EQ(tln::ui::node_rect(p, 5, l, t, r, b), c.usable);
        if (c.written) {
            EXPECT_FLOAT_EQ(l, c.l);
            EXPECT_FLOAT_EQ(t, c.t);
            EXPECT_FLOAT_EQ(r, c.r);
            EXPECT_FLOAT_EQ(b, c.b);
        } else {
            EXPECT_EQ(l, -7);
            EXPECT_EQ(b, -7);
        }
        EXPECT_EQ(tln::ui::node_rect(p, 5, l, t, r, b, "BUTTON"), c.usable);
        // The calls above may have written `l`; without this reset the check after the wrong type
        // could not tell an untouched output from an old one.
        l = -7;
        EXPECT_FALSE(tln::ui::node_rect(p, 5, l, t, r, b, "button")); // exact type
        EXPECT_EQ(l, -7);
    }
    // The first match depth-first, the node before its children.
    float l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(tln::ui::node_rect(page, 10, l, t, r, b));
    EXPECT_EQ(r, 1024); // the backdrop, not the tab of the same ID
    // With a type given, the search passes over the backdrop, which has the ID but not the type,
    // and goes on to the tab.
    ASSERT_TRUE(tln::ui::node_rect(page, 10, l, t, r, b, "TAB"));
    EXPECT_EQ(r, 120);
}

TEST_F(ClassicPage, ColourKeysAreAlphaRedGreenBlueClamped)
{
    struct Case {
        const char* value;
        std::optional<uint32_t> colour;
    };
    // In "300 -5 20 999" alpha 300 becomes 255, red -5 becomes 0, green 20 is 0x14 and blue 999
    // becomes 255, which packs to 0xFFFF1400. Three numbers give no colour at all, a fifth is
    // ignored, and a word in a number's place counts as 0.
    const Case cases[] = {
        {"255 255 0 0", 0xFF0000FFu},
        {"300 -5 20 999", 0xFFFF1400u},
        {"128 1 2 3", 0x80030201u},
        {"255 251 74", std::nullopt},
        {"255 1 2 3 4", 0xFF030201u},
        {"red 1 2 3", 0x00030201u},
        {"\"255\" 0 0 0", 0x00000000u}, // quoted numbers are no numbers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        tln::ui::PageHolder p = parsed(std::string("TEXT { FONTCOLOR ") + c.value + " }");
        ASSERT_TRUE(p);
        ASSERT_EQ(p->children.size(), 1u);
        EXPECT_EQ(tln::ui::node_colour(p->children[0], "FONTCOLOR"), c.colour);
        // A missing key gives no value, which callers can tell from the fully transparent colour 0
        // that the quoted row above yields.
        EXPECT_EQ(tln::ui::node_colour(p->children[0], "COLOR"), std::nullopt);
    }
}

TEST_F(ClassicPage, StateFramesAreTheSpriteHeightOverTheElementHeight)
{
    tln::ui::SheetSet hand;
    hand.sheets.push_back({"s", "s.png"});
    const int heights[] = {72, 80, 30, 24, 47, 12};
    const char* names[] = {"h72", "h80", "h30", "h24", "h47", "ready_1"};
    for (int i = 0; i < 6; ++i) {
        hand.sprites.push_back({names[i], 0, 0, 0, 10, heights[i]});
        // Lookup by name goes through this index, which holds positions in `sprites`, so each
        // entry must be the position of the sprite just added.
        hand.sprite_index[names[i]].push_back(uint32_t(i));
    }
    // The kit is handed the address of a local set. It has to be taken away again before the test
    // returns, which the call after the loop does.
    tln::ui::set_sheets(&hand);
    struct Case {
        const char* name;
        float height;
        int frames;
    };
    // The quotient is rounded to the nearest whole number: 80 / 24 is 3.33 and gives 3, 47 / 24 is
    // 1.96 and gives 2, 30 / 24 is 1.25 and gives 1. A height of zero or less and an unknown name
    // give 1. For the tiny height the answer stops at 72, the sprite's own height, where the bare
    // quotient would overflow an int.
    const Case cases[] = {
        {"h72", 24, 3}, {"h80", 24, 3}, {"h30", 24, 1}, {"h24", 24, 1}, {"h47", 24, 2},
        {"H72", 24, 3}, // any letter case
        {"h72", 0, 1},  {"h72", -24, 1}, {"h72", 1e-30f, 72}, {"gone", 24, 1},
        {"ready", 6, 2}, // through the alias
    };
    for (const Case& c : cases) EXPECT_EQ(tln::ui::sprite_frame_count(c.name, c.height), c.frames) << c.name << " " << c.height;
    tln::ui::set_sheets(nullptr);
    EXPECT_EQ(tln::ui::sprite_frame_count("h72", 24), 1);
}

TEST_F(ClassicPage, TheSkipListAndTheTextRule)
{
    begin();
    struct Case {
        const char* page;
        std::vector<int32_t> skip;
        bool drawn;
    };
    // For TEXT, a 0 in the skip list has no effect, whether the node has ID 0 or no ID. Texts with
    // "Coin" or "CASH" are left out, and the letter case matters, since "coin" and "Cash" are
    // drawn. The upside-down rectangle draws nothing here, although node_rect accepts a bottom
    // above the top.
    const Case cases[] = {
        {"TEXT { ID 3; RECT 0 0 200 20; TEXT \"Hello\" }", {}, true},
        {"TEXT { ID 3; RECT 0 0 200 20; TEXT \"Hello\" }", {3}, false},
        {"TEXT { ID 0; RECT 0 0 200 20; TEXT \"Hello\" }", {0}, true},
        {"TEXT { RECT 0 0 200 20; TEXT \"Hello\" }", {0}, true},
        {"TEXT { ID 3; RECT 0 0 200 20; TEXT \"Coin: 500\" }", {}, false},
        {"TEXT { ID 3; RECT 0 0 200 20; TEXT \"Your CASH\" }", {}, false},
        {"TEXT { ID 3; RECT 0 0 200 20; TEXT \"coin\" }", {}, true},
        {"TEXT { ID 3; RECT 0 0 200 20; TEXT \"Cash\" }", {}, true},
        {"TEXT { ID 3; RECT 0 20 200 10; TEXT \"Upside\" }", {}, false},
        {"TEXT { ID 3; RECT 0 0 200 0; TEXT \"Flat\" }", {}, false},
        {"TEXT { ID 3; RECT 0 0 200 20 }", {}, false},
        // A skipped node's children are drawn, as are those of unknown types.
        {"IMAGE { ID 7; RECT 0 0 9 9; BACKCOLOR 255 1 2 3\n TEXT { ID 8; RECT 0 0 200 20; TEXT \"Kid\" } }", {7}, true},
        {"PANEL { ID 9; RECT 0 0 9 9\n TEXT { ID 8; RECT 0 0 200 20; TEXT \"Kid\" } }", {9}, true},
        {"PANEL { ID 9; RECT 0 0 9 9\n TEXT { ID 8; RECT 0 0 200 20; TEXT \"Kid\" } }", {8}, false},
        // Scrolling texts: the list applies to ID 0 too.
        {"FLOWTEXT { ID 0; RECT 0 0 200 20; MSG \"News\" }", {}, true},
        {"FLOWTEXT { ID 0; RECT 0 0 200 20; MSG \"News\" }", {0}, false},
        {"FLOWTEXT { ID 4; RECT 0 0 200 20; MSG \"News\" }", {4}, false},
        {"FLOWTEXT { ID 4; RECT 0 0 200 0; MSG \"News\" }", {}, false},
        {"FLOWTEXT { ID 4; RECT 0 0 200 20 }", {}, false},
        {"IMAGE { ID 4; RECT 0 0 200 20 }", {}, false},
        {"EDIT { ID 4; RECT 0 0 200 20; BACKCOLOR 255 1 2 3 }", {}, false},
        {"LISTBOX { ID 4; RECT 0 0 200 20\n COLUMN { TITLE \"A\"; WIDTH 50 } }", {}, false},
    };
    tln::ui::set_time(1.0); // the news line well inside its rectangle
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        tln::ui::PageHolder p = parsed(c.page);
        ASSERT_TRUE(p);
        // Any added vertex counts as drawn. In the row that skips ID 7 the vertices can come only
        // from the child, because the skipped image's own fill is left out.
        EXPECT_EQ(!behind(p, c.skip).empty(), c.drawn);
    }
    // The time is shared by the whole kit, so it is put back for the tests that follow.
    tln::ui::set_time(0);
    // A holder that is not loaded draws nothing.
    EXPECT_TRUE(behind(std::nullopt).empty());
    end();
}

TEST_F(ClassicPage, ColoursOfFillsFramesAndTexts)
{
    begin();
    std::vector<Vertex> fill = behind(parsed("IMAGE { ID 4; RECT 10 20 30 40; BACKCOLOR 255 10 20 30 }"));
    // A fill is one quad of four vertices: index 0 is its top left corner and index 2 its bottom
    // right.
    ASSERT_EQ(fill.size(), 4u);
    // Red 10, green 20 and blue 30 are 0x0A, 0x14 and 0x1E, packed with red lowest.
    EXPECT_EQ(fill[0].colour, 0xFF1E140Au);
    EXPECT_EQ(fill[0].x, 10);
    EXPECT_EQ(fill[2].y, 40);
    EXPECT_TRUE(has_colour(behind(parsed("LINEFRAME { ID 4; RECT 10 20 30 40 }")), 0xFF4E5050u));
    std::vector<Vertex> text = behind(parsed("TEXT { ID 4; RECT 10 20 300 40; TEXT \"Hi\"; FONTCOLOR 255 0 255 0 }"));
    EXPECT_TRUE(has_colour(text, 0xFF00FF00u));
    // The same text also leaves translucent black vertices, its shadow, beside those in the font
    // colour.
    EXPECT_TRUE(has_colour(text, 0xAA000000u));
    // Two numbers are too few for a colour, so the text falls back to white and is still drawn.
    EXPECT_TRUE(has_colour(behind(parsed("TEXT { ID 4; RECT 10 20 300 40; TEXT \"Hi\"; FONTCOLOR 1 2 }")), 0xFFFFFFFFu));
    tln::ui::set_time(1.0);
    // Without a COLOR key the news line takes this default; the next check shows that the key
    // replaces it.
    EXPECT_TRUE(has_colour(behind(parsed("FLOWTEXT { ID 4; RECT 0 0 200 20; MSG \"News\" }")), 0xFF4A4AFBu));
    EXPECT_TRUE(has_colour(behind(parsed("FLOWTEXT { ID 4; RECT 0 0 200 20; MSG \"News\"; COLOR 255 9 9 9 }")), 0xFF090909u));
    tln::ui::set_time(0);
    end();
}

TEST_F(ClassicPage, NodeSpritesShowTheirFirstFrame)
{
    begin();
    ImDrawList* back = ImGui::GetBackgroundDrawList();
    struct Case {
        int id;
        float l, t, r, b, v0, v1;
    };
    // The last two columns are the sheet rows the quad should show. Node 20 is 24 units high and
    // must span rows 0 to 24; mapping the whole strip of frames would put the lower edge further
    // down.
    const Case cases[] = {
        {20, 120, 40, 184, 64, row(0), row(24)},   // four frames
        {22, 280, 40, 344, 64, row(0), row(24)},   // two frames
        {23, 360, 40, 424, 64, row(48), row(72)},  // one frame
        {11, 40, 40, 104, 104, row(144), row(208)}, // a picture, whole
        {51, 400, 190, 416, 206, row(96), row(112)}, // LEFT, three frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const tln::ui::Page* node = page->find_by_id(c.id);
        ASSERT_NE(node, nullptr);
        std::vector<UvVertex> v = added_uv(back, [&] { tln::ui::draw_node_tree(back, *node, {}); });
        ASSERT_EQ(v.size(), 4u);
        EXPECT_FLOAT_EQ(v[0].x, c.l);
        EXPECT_FLOAT_EQ(v[0].y, c.t);
        EXPECT_FLOAT_EQ(v[2].x, c.r);
        EXPECT_FLOAT_EQ(v[2].y, c.b);
        EXPECT_FLOAT_EQ(v[0].v, c.v0);
        EXPECT_FLOAT_EQ(v[2].v, c.v1);
        EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    }
    // The bar's arrows: 14 x 16 by default, centred on the bar, frame 0 of 3.
    std::vector<UvVertex> bar = added_uv(back, [&] { tln::ui::draw_node_tree(back, *page->find_by_id(60), {}); });
    // Two arrows make two quads, so the right arrow starts at vertex 4. The left one spans 232 to
    // 248, which centres its 16 units on 240.
    ASSERT_EQ(bar.size(), 8u);
    EXPECT_FLOAT_EQ(bar[0].x, 40);
    EXPECT_FLOAT_EQ(bar[0].y, 232);
    EXPECT_FLOAT_EQ(bar[2].x, 54);
    EXPECT_FLOAT_EQ(bar[2].y, 248);
    EXPECT_FLOAT_EQ(bar[2].v, row(112));
    EXPECT_FLOAT_EQ(bar[4].x, 266);
    // Its own sizes.
    tln::ui::PageHolder sized = parsed("HORIZBAR { ID 2; RECT 0 0 100 40; BTN_WIDTH 20; BTN_HEIGHT 30; LEFTUT c_arrow_l; RIGHTUT c_arrow_r }");
    std::vector<UvVertex> big = added_uv(back, [&] { tln::ui::draw_page(sized, {}); });
    ASSERT_EQ(big.size(), 8u);
    // An arrow 30 high in a bar 40 high leaves 10 units, 5 above and 5 below.
    EXPECT_FLOAT_EQ(big[0].y, 5);
    EXPECT_FLOAT_EQ(big[2].x, 20);
    // Two frames of a 48-row sprite are 24 rows each, so the first ends at 96 + 24 = 120. The
    // frame's height comes from the sprite divided by its frame count, not from the button's 30
    // units.
    EXPECT_FLOAT_EQ(big[2].v, row(120)); // 48 / 30 rounds to 2 frames
    // The trough, and nothing without the sheet set.
    std::vector<UvVertex> trough = added_uv(back, [&] { tln::ui::draw_node_tree(back, *page->find_by_id(61), {}); });
    ASSERT_EQ(trough.size(), 4u);
    EXPECT_FLOAT_EQ(trough[0].v, row(208));
    // This comes last because the checks above need the sprites.
    tln::ui::set_sheets(nullptr);
    EXPECT_TRUE(added_uv(back, [&] { tln::ui::draw_node_tree(back, *page->find_by_id(20), {}); }).empty());
    end();
}

TEST_F(ClassicPage, PagesAtTheirLimitsCostBoundedWork)
{
    // At four vertices a button, 20000 buttons would need 80000, more than 16-bit indices can
    // address, so this page has to be cut short.
    std::string many = "WINDOW {\n";
    for (int i = 0; i < 20000; ++i)
        many += "BUTTON { ID " + std::to_string(i + 1) + "; RECT 0 0 10 10; UNITTEX c_button }\n";
    many += "}\n";
    std::string deep;
    // With the text inside them, 63 panels make 64 nested nodes, which must still parse; the 65
    // levels at the end of this test must not.
    for (int i = 0; i < 63; ++i) deep += "PANEL { ID 1; RECT 0 0 10 10\n";
    deep += "TEXT { ID 2; RECT 0 0 100 20; TEXT \"deep\" }\n";
    for (int i = 0; i < 63; ++i) deep += "}\n";
    const std::string huge_text = "TEXT { ID 2; RECT 0 0 1000000000 1000000000; TEXT \"" + std::string(100000, 'W') + "\" }";
    const std::string huge_flow = "FLOWTEXT { ID 2; RECT -1000000000 0 1000000000 20; MSG \"" + std::string(100000, 'x') + "\" }";
    // Negative widths and button sizes, and a trough stretched over a huge rectangle, must still
    // give finite vertices.
    const std::string odd = "LISTBOX { ID 2; RECT 0 0 100 100; COLUMN { WIDTH -500 } }\n"
                            "HORIZBAR { ID 3; RECT 0 0 100 40; BTN_WIDTH -5; BTN_HEIGHT -9; LEFTUT c_arrow_l }\n"
                            "VALUEBAR { ID 4; RECT 0 0 1000000000 1000000000; BOTTOMUT c_trough }\n";
    const std::string* pages[] = {&many, &deep, &huge_text, &huge_flow, &odd};
    for (const std::string* text : pages) {
        tln::ui::PageHolder p = parsed(*text);
        ASSERT_TRUE(p);
        // Each page gets a frame of its own, so the background list starts afresh and the index
        // limit below applies to one page at a time.
        begin();
        tln::ui::set_time(3.5);
        auto start = std::chrono::steady_clock::now();
        std::vector<Vertex> v = behind(p);
        // These are outputs only and are not read afterwards; the lookup is here for its share of
        // the measured time.
        float l, t, r, b;
        tln::ui::node_rect(p, 2, l, t, r, b);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(finite(v));
        // Within what 16-bit indices reach: the rest of a huge page is left out.
        EXPECT_LT(ImGui::GetBackgroundDrawList()->_VtxCurrentIdx, 65536u);
        if (text == &many) {
            // The lower bound makes sure the cut comes near the limit: more than 60000 vertices
            // means that over 15000 of the buttons were drawn.
            EXPECT_GT(v.size(), 60000u);
        }
        // The time is only recorded in the test report, so a slow machine does not fail the test.
        RecordProperty("ms", std::to_string(ms));
        end();
    }
    tln::ui::set_time(0);
    // Hit areas and texts from a huge rectangle stay where the library's int
    // truncations of places and sizes hold (the sanitizers check it).
    const std::string huge_buttons[] = {
        "BUTTON { ID 2; RECT 10 10 74 99999999999; UNITTEX c_button }",
        "BUTTON { ID 2; RECT -99999999999 -99999999999 99999999999 99999999999 }",
        "BUTTON { ID 2; RECT 99999999999 99999999999 99999999999 99999999999 }",
    };
    for (const std::string& text : huge_buttons) {
        tln::ui::PageHolder p = parsed(text);
        ASSERT_TRUE(p);
        begin();
        tln::ui::node_button(p, 2, true);
        tln::ui::node_text_fit(p, 2, "far off", 0xFFFFFFFF);
        tln::ui::node_text(p, 2, "far off", 0xFFFFFFFF, 1, true);
        // The cursor is where later widgets would be placed, so it shows whether a far-off
        // rectangle has leaked into the window's layout.
        const ImVec2 cursor = ImGui::GetCursorScreenPos();
        EXPECT_LE(std::abs(cursor.y), 3.0e6f) << text;
        end();
    }
    // Deeper than the reader's bound does not parse, so never reaches the kit.
    std::string deeper;
    for (int i = 0; i < 65; ++i) deeper += "PANEL {\n";
    for (int i = 0; i < 65; ++i) deeper += "}\n";
    EXPECT_FALSE(parsed(deeper));
}

} // namespace
