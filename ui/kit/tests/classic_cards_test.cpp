// The card grid on a real GUI frame, the fixture page read through the data
// library and its sheets on the device, the mouse and the wheel given
// through the GUI's input events: card places and plates by state, the
// scroll column and its thumb, the wheel, the rows that are skipped, the
// scroll kept per grid, and the card buttons on the faces.
#include "ui/kit/classic/cards.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/kit/classic/draw.h"
#include "ui/kit/tests/classic_rig.h"

namespace {

using uitest::UvVertex;

// The fixture's grids: 73 at (560, 300)-(1000, 600), 74 at (100, 50)-(741, 350),
// both 300 high; the scroll column of 73 from x 1003 to 1022.
class ClassicCards : public uitest::ClassicInput {
protected:
    std::map<int, tln::ui::Card> cards; // by index, from the last frame drawn

    tln::ui::CardDrawer recorder()
    {
        return [this](const tln::ui::Card& card) { cards[card.index] = card; };
    }
    int grid(int id, int count, int selected = -1)
    {
        return tln::ui::node_card_grid(page, id, count, selected, recorder());
    }
    // One frame of the grid with the mouse as given; what it adds.
    std::vector<UvVertex> grid_frame(const Mouse& mouse, int id, int count, int selected = -1,
                                     int* result = nullptr)
    {
        cards.clear();
        return frame(mouse, [&] {
            const int r = grid(id, count, selected);
            if (result) *result = r;
        });
    }
    std::vector<UvVertex> wheel_grid(float x, float y, float notches, int id, int count)
    {
        cards.clear();
        return wheel_at(x, y, notches, [&] { grid(id, count); });
    }
    // The grid's scroll memory outlives pages: a grid that an earlier page
    // at the same address scrolled is wheeled back to the top.
    void to_top(int id, float x, float y)
    {
        wheel_grid(x, y, 1000, id, 1000);
        rest();
    }
    static std::set<int> indices(const std::map<int, tln::ui::Card>& cards)
    {
        std::set<int> out;
        for (const auto& [index, card] : cards) out.insert(index);
        return out;
    }
};

TEST_F(ClassicCards, SevenCardsScrollByTheColumnsButtonsWithTheirThumb)
{
    to_top(73, 700, 400);
    // 3 rows: C = 456, V = 298, O = 158; the thumb max(298 x 256 / 456, 14).
    const float length = 298.0f * 256.0f / 456.0f;
    struct Step {
        float button_y; // 0: none
        float scroll;
        std::set<int> drawn;
    };
    const Step steps[] = {
        {0, 0, {0, 1, 2, 3, 4, 5}}, // card 6's top (606) lies below the grid
        {590, 152, {3, 4, 5, 6}},
        {590, 158, {3, 4, 5, 6}},
        {590, 158, {3, 4, 5, 6}}, // held at the largest scroll
        {310, 6, {0, 1, 2, 3, 4, 5, 6}}, // card 6's top on the bottom edge still shows
        {310, 0, {0, 1, 2, 3, 4, 5}},
        {310, 0, {0, 1, 2, 3, 4, 5}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.scroll);
        if (step.button_y != 0) click_at(1010, step.button_y, [&] { return grid(73, 7); });
        std::vector<UvVertex> v = grid_frame({}, 73, 7);
        EXPECT_EQ(indices(cards), step.drawn);
        ASSERT_TRUE(cards.count(3));
        EXPECT_FLOAT_EQ(cards[3].top, 454 - step.scroll);
        std::vector<UvVertex> thumb = quads(v, 0xFF565C5C);
        ASSERT_EQ(thumb.size(), 4u);
        EXPECT_FLOAT_EQ(thumb[0].x, 1008);
        EXPECT_FLOAT_EQ(thumb[2].x, 1017);
        EXPECT_NEAR(thumb[2].y - thumb[0].y, length, 0.01);
        EXPECT_NEAR(thumb[0].y, 322 + step.scroll / 158 * (256 - length), 0.01);
    }
    EXPECT_NEAR(length, 167.3, 0.05);
    EXPECT_EQ(clicks, 0); // the column's buttons are silent
    // The column behind its buttons, the backing under the cards.
    std::vector<UvVertex> v = grid_frame({}, 73, 7);
    EXPECT_EQ(quads(v, 0xC80C0E0E).size(), 4u);
    expect_rect(quads(v, 0xC80C0E0E), 1003, 300, 1022, 600);
    EXPECT_EQ(quads(v, 0xA5000000).size(), 4u);
    expect_rect(quads(v, 0xA5000000), 560, 300, 1000, 600);
}

TEST_F(ClassicCards, CardPlacesAndPlatesByState)
{
    to_top(74, 400, 200);
    struct Case {
        const char* name;
        int selected;
        float mouse_x;
        bool hovered;
        int frame;
    };
    const Case cases[] = {
        {"normal", -1, -100, false, 0},
        {"hovered", -1, 400, true, 1},
        {"selected and hovered", 4, 400, true, 2},
        {"selected", 4, -100, false, 2},
        {"in the gap beside it", -1, 310, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid_frame({c.mouse_x, 280}, 74, 7, c.selected);
        std::vector<UvVertex> v = grid_frame({c.mouse_x, 280}, 74, 7, c.selected);
        ASSERT_TRUE(cards.count(4));
        const tln::ui::Card& card = cards[4];
        EXPECT_FLOAT_EQ(card.left, 315);
        EXPECT_FLOAT_EQ(card.top, 204);
        EXPECT_FLOAT_EQ(card.right, 518);
        EXPECT_FLOAT_EQ(card.bottom, 348);
        EXPECT_EQ(card.hovered, c.hovered);
        EXPECT_EQ(card.selected, c.selected == 4);
        EXPECT_FALSE(cards[3].hovered);
        // The fifth plate of the white quads left of the column is card 4's.
        std::vector<UvVertex> plates;
        for (const UvVertex& x : quads(v, 0xFFFFFFFF))
            if (x.x < 742) plates.push_back(x);
        ASSERT_EQ(plates.size(), 6u * 4u); // card 6's top (356) lies below the grid
        expect_rect(plates, 315, 204, 518, 348, 4 * 4);
        const UvVertex* plate = &plates[4 * 4];
        EXPECT_FLOAT_EQ(plate[0].v, cards_row(48.0f * float(c.frame)));
        EXPECT_FLOAT_EQ(plate[2].v, cards_row(48.0f * float(c.frame + 1)));
        rest();
    }
    // A click on card 4 reports it, with the click sound; the gap, nothing.
    EXPECT_EQ(click_at(400, 280, [&] { return grid(74, 7); }), 4);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(click_at(310, 280, [&] { return grid(74, 7); }), -1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ClassicCards, TheWheelScrollsHalfARowANotchOverTheGridOnly)
{
    to_top(73, 700, 400);
    struct Case {
        const char* name;
        int count;
        float x, y, wheel;
        float card3_top;
        bool thumb;
    };
    const Case cases[] = {
        {"a notch toward the user", 7, 700, 400, -1, 454 - 76, true},
        {"another", 7, 700, 400, -1, 454 - 152, true},
        {"a third, held at the end", 7, 700, 400, -1, 454 - 158, true},
        {"back up", 7, 700, 400, 3, 454, true},
        {"beside the grid", 7, 500, 400, -1, 454, true},
        {"over the column", 7, 1010, 400, -1, 454, true},
        {"six cards: six units at most", 6, 700, 400, -2, 448, true},
        {"three cards: no thumb, no scroll", 3, 700, 400, -2, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wheel_grid(c.x, c.y, c.wheel, 73, c.count);
        std::vector<UvVertex> v = grid_frame({c.x, c.y}, 73, c.count);
        if (c.card3_top >= 0) {
            ASSERT_TRUE(cards.count(3));
            EXPECT_FLOAT_EQ(cards[3].top, c.card3_top);
        } else {
            EXPECT_FLOAT_EQ(cards[0].top, 302);
        }
        EXPECT_EQ(quads(v, 0xFF565C5C).size(), c.thumb ? 4u : 0u);
    }
    // One notch down: the top row is half cut and so is its hit area.
    to_top(73, 700, 400);
    wheel_grid(700, 400, -1, 73, 7);
    grid_frame({}, 73, 7);
    EXPECT_FLOAT_EQ(cards[0].top, 226);
    frame({}, [&] {
        grid(73, 7);
        const ImDrawList* list = ImGui::GetWindowDrawList();
        bool clipped = false;
        for (const ImDrawCmd& cmd : list->CmdBuffer)
            clipped |= cmd.ClipRect.x == 560 && cmd.ClipRect.y == 300 && cmd.ClipRect.z == 1000 &&
                       cmd.ClipRect.w == 600;
        EXPECT_TRUE(clipped);
    });
    EXPECT_EQ(click_at(600, 295, [&] { return grid(73, 7); }), -1);
    EXPECT_EQ(click_at(600, 305, [&] { return grid(73, 7); }), 0);
}

TEST_F(ClassicCards, EachGridKeepsItsScrollForTheRun)
{
    to_top(73, 700, 400);
    to_top(74, 400, 200);
    click_at(1010, 590, [&] { return grid(73, 7); });
    for (int i = 0; i < 5; ++i) rest(); // another page shown meanwhile
    grid_frame({}, 73, 7);
    EXPECT_FLOAT_EQ(cards[3].top, 454 - 152);
    grid_frame({}, 74, 7);
    EXPECT_FLOAT_EQ(cards[3].top, 204);
    // Fewer goods later: the kept scroll is held to what they need.
    grid_frame({}, 73, 6);
    EXPECT_FLOAT_EQ(cards[3].top, 454 - 6);
}

TEST_F(ClassicCards, MissingNodesAndCountsOutOfRange)
{
    to_top(73, 700, 400);
    int result = 0;
    // Not a grid, or no node: nothing drawn, -1.
    for (int id : {72, 999}) {
        EXPECT_TRUE(grid_frame({600, 150}, id, 7, -1, &result).empty());
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(cards.empty());
    }
    EXPECT_EQ(tln::ui::node_card_grid({}, 73, 7, -1, recorder()), -1);
    // No cards (or a negative count): the backing and the column, no thumb.
    for (int count : {0, -5}) {
        std::vector<UvVertex> v = wheel_grid(700, 400, -1, 73, count);
        EXPECT_TRUE(cards.empty());
        EXPECT_EQ(quads(v, 0xA5000000).size(), 4u);
        EXPECT_EQ(quads(v, 0xC80C0E0E).size(), 4u);
        EXPECT_TRUE(quads(v, 0xFF565C5C).empty());
    }
    // The largest count costs the rows shown; the thumb stays its least.
    std::vector<UvVertex> v = grid_frame({}, 73, INT_MAX);
    EXPECT_EQ(indices(cards), (std::set<int>{0, 1, 2, 3, 4, 5}));
    std::vector<UvVertex> thumb = quads(v, 0xFF565C5C);
    ASSERT_EQ(thumb.size(), 4u);
    EXPECT_FLOAT_EQ(thumb[2].y - thumb[0].y, 14);
    for (int i = 0; i < 3; ++i) wheel_grid(700, 400, -1000, 73, INT_MAX);
    grid_frame({}, 73, INT_MAX);
    // Three wheels of 1000 notches: 228,000 units, row 1500 at the top.
    EXPECT_EQ(indices(cards), (std::set<int>{4500, 4501, 4502, 4503, 4504, 4505}));
    EXPECT_FLOAT_EQ(cards[4500].top, 302);
}

TEST_F(ClassicCards, GridsOnPagesAtTheirLimits)
{
    std::string many = "WINDOW {\n";
    for (int i = 0; i < 20000; ++i)
        many += "BTNON3BTNCTRL { ID " + std::to_string(i + 1) + "; RECT 100 50 741 350 }\n";
    many += "}\n";
    struct Case {
        const char* name;
        std::string page;
        int id, count;
        bool drawn;
    };
    const Case cases[] = {
        {"the last of 20,000 nodes", many, 20000, 7, true},
        {"a rectangle of 1e9", "BTNON3BTNCTRL { ID 2; RECT 0 0 1000000000 1000000000 }", 2, 3000, true},
        {"far off", "BTNON3BTNCTRL { ID 2; RECT 999999000 999999000 1000000000 1000000000 }", 2, 30, true},
        {"left of the page: not usable", "BTNON3BTNCTRL { ID 2; RECT -1000000000 0 -999999000 300 }", 2, 30, false},
        {"upside down", "BTNON3BTNCTRL { ID 2; RECT 0 600 700 300 }", 2, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tln::ui::PageHolder p = cv1::data::TextDocument::parse(c.page);
        ASSERT_TRUE(p);
        cards.clear();
        int result = 0;
        for (float wheel : {0.0f, -1.0e9f}) {
            std::vector<UvVertex> v = frame({500, 300, false, false, wheel}, [&] {
                result = tln::ui::node_card_grid(p, c.id, c.count, 0, recorder());
                EXPECT_LT(ImGui::GetWindowDrawList()->_VtxCurrentIdx, 65536u);
                EXPECT_LE(std::abs(ImGui::GetCursorScreenPos().y), 3.0e6f);
            });
            for (const UvVertex& x : v) ASSERT_TRUE(std::isfinite(x.x) && std::isfinite(x.y));
            EXPECT_EQ(result, -1);
            EXPECT_EQ(v.empty(), !c.drawn);
        }
        for (const auto& [index, card] : cards) {
            EXPECT_LT(index, c.count);
            EXPECT_TRUE(std::isfinite(card.top));
        }
    }
}

TEST_F(ClassicCards, CardButtonsByStateAndOverTheirCard)
{
    std::string sink;
    tln::ui::set_status_sink(&sink);
    struct Case {
        const char* name;
        bool enabled, hover, press;
        int frame;
    };
    const Case cases[] = {
        {"normal", true, false, false, 0},
        {"hovered", true, true, false, 1},
        {"pressed", true, true, true, 2},
        {"disabled, pressed", false, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        const float x = c.hover ? 620 : -100;
        auto button = [&] { return tln::ui::card_button(5, "buy_1", c.enabled, "Buy it", 600, 400); };
        frame_at(x, 410, false, [&] { button(); });
        std::vector<UvVertex> v = frame_at(x, 410, c.press, [&] { button(); });
        std::vector<UvVertex> sprite = quads(v, 0xFFFFFFFF);
        ASSERT_EQ(sprite.size(), 4u);
        expect_rect(sprite, 600, 400, 643, 423);
        EXPECT_FLOAT_EQ(sprite[0].v, cards_row(23.0f * float(c.frame)));
        EXPECT_EQ(quads(v, 0x82000000).size(), c.enabled ? 0u : 4u);
        EXPECT_EQ(sink, c.hover ? "Buy it" : ""); // enabled or not
        rest();
    }
    tln::ui::set_status_sink(nullptr);
    EXPECT_TRUE(click_at(620, 410, [&] { return tln::ui::card_button(5, "buy_1", true, nullptr, 600, 400); }));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(click_at(620, 410, [&] { return tln::ui::card_button(5, "buy_1", false, nullptr, 600, 400); }));
    EXPECT_EQ(clicks, 1);
    // On a card's face the button takes the click, not the card.
    to_top(74, 400, 200);
    bool bought = false;
    auto face = [&] {
        return tln::ui::node_card_grid(page, 74, 7, -1, [&](const tln::ui::Card& card) {
            bought |= tln::ui::card_button(9000 + card.index, "buy_1", true, nullptr,
                                           card.left + 8, card.bottom - 27);
        });
    };
    EXPECT_EQ(click_at(330, 330, face), -1);
    EXPECT_TRUE(bought);
    EXPECT_EQ(clicks, 2);
    bought = false;
    EXPECT_EQ(click_at(400, 250, face), 4);
    EXPECT_FALSE(bought);
    EXPECT_EQ(clicks, 3);
    // The same with the press landing in the frame the pointer arrives.
    bought = false;
    EXPECT_EQ(click_on_arrival(330, 330, face), -1);
    EXPECT_TRUE(bought);
    EXPECT_EQ(clicks, 4);
    bought = false;
    EXPECT_EQ(click_on_arrival(400, 250, face), 4);
    EXPECT_FALSE(bought);
    EXPECT_EQ(clicks, 5);
}

} // namespace
