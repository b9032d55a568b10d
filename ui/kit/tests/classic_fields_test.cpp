// The classic page's fields, drop-downs, logs and list boxes on a real GUI
// frame, the fixture page read through the data library, one classic unit a
// pixel, the mouse and keys given through the GUI's input events and the
// click sounds counted; and pages at their limits.
#include "ui/kit/classic/fields.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ui/kit/classic/draw.h"
#include "ui/kit/tests/classic_rig.h"

namespace {

using uitest::UvVertex;

class ClassicFields : public uitest::ClassicInput {
protected:
    tln::ui::Picture icon;

    void SetUp() override
    {
        ClassicInput::SetUp();
        if (HasFatalFailure()) return;
        rest(); // a window is hovered from its second frame
        icon.id = 9;
        icon.width = icon.height = 16;
    }

    // Rows of ids 100, 101, ...: a picture and a name, then a count.
    std::vector<tln::ui::ListRow> rows(int count, const std::string& first_text = "Room") const
    {
        std::vector<tln::ui::ListRow> out(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            out[size_t(i)].id = 100 + i;
            tln::ui::ListCell name;
            name.text = first_text;
            name.picture = icon;
            tln::ui::ListCell players;
            players.text = std::to_string(i);
            out[size_t(i)].cells = {name, players};
        }
        return out;
    }
    // The top-left corners of the whole pictures drawn (UV 0, 0).
    static std::vector<UvVertex> pictures(const std::vector<UvVertex>& v)
    {
        std::vector<UvVertex> out;
        for (const UvVertex& x : v)
            if (x.colour == 0xFFFFFFFF && x.u == 0 && x.v == 0) out.push_back(x);
        return out;
    }
    static ImGuiWindow* child_named(const char* part)
    {
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::strstr(w->Name, part)) return w;
        return nullptr;
    }
};

TEST_F(ClassicFields, AListBoxShowsFiveRowsAndDrawsASixth)
{
    // 148 high with a title bar: (148 - 23) / 21 = 5 rows from y 143.
    struct Case {
        int count;
        size_t drawn;
        bool thumb;
    };
    for (const Case c : {Case{3, 3, false}, Case{5, 5, false}, Case{40, 6, true}}) {
        SCOPED_TRACE(c.count);
        const std::vector<tln::ui::ListRow> r = rows(c.count);
        std::vector<UvVertex> v = frame_at(-100, -100, false, [&] { tln::ui::node_listbox(page, 72, r.data(), c.count, -1); });
        std::vector<UvVertex> drawn = pictures(v);
        ASSERT_EQ(drawn.size(), c.drawn);
        for (size_t i = 0; i < drawn.size(); ++i) EXPECT_FLOAT_EQ(drawn[i].y, 143 + 2.5f + 21 * float(i));
        EXPECT_EQ(has(v, 0xFF565C5C), c.thumb);
        // The wheel moves a list longer than its view only.
        tln::ui::ListClick hit;
        wheel_at(600, 150, -1, [&] { hit = tln::ui::node_listbox(page, 72, r.data(), c.count, -1); });
        frame_at(600, 150, false, [&] { hit = tln::ui::node_listbox(page, 72, r.data(), c.count, -1); });
        EXPECT_EQ(hit.row_id, c.count > 5 ? 103 : 100);
        wheel_at(600, 150, 10, [&] { tln::ui::node_listbox(page, 72, r.data(), c.count, -1); });
    }
}

TEST_F(ClassicFields, FortyRowsScrollThreeANotchAndStopAtThirtyFive)
{
    const std::vector<tln::ui::ListRow> r = rows(40);
    tln::ui::ListClick hit;
    auto list = [&] { hit = tln::ui::node_listbox(page, 72, r.data(), 40, -1); };
    auto first_row = [&] {
        frame_at(600, 150, false, list);
        return hit.row_id - 100;
    };
    EXPECT_EQ(first_row(), 0);
    wheel_at(600, 150, -1, list);
    EXPECT_EQ(first_row(), 3);
    // "##down" moves one row, without a sound; "##up" back.
    click_at(990, 260, [&] { list(); return 0; });
    EXPECT_EQ(first_row(), 4);
    click_at(990, 125, [&] { list(); return 0; });
    EXPECT_EQ(first_row(), 3);
    EXPECT_EQ(clicks, 0);
    for (int i = 0; i < 5; ++i) wheel_at(600, 150, -4, list);
    EXPECT_EQ(first_row(), 35);
    click_at(990, 260, [&] { list(); return 0; });
    EXPECT_EQ(first_row(), 35);
    // The thumb at the bottom of its track: L = 104, 5 of 40 -> 13 long.
    std::vector<UvVertex> thumb = quads(frame_at(-100, -100, false, list), 0xFF565C5C);
    ASSERT_EQ(thumb.size(), 4u);
    EXPECT_FLOAT_EQ(thumb[0].x, 986);
    EXPECT_FLOAT_EQ(thumb[2].x, 995);
    EXPECT_FLOAT_EQ(thumb[2].y, 268 - 22);
    // The same node keeps its place; another list starts at the top.
    EXPECT_EQ(first_row(), 35);
    tln::ui::PageHolder again;
    ASSERT_TRUE(tln::ui::load_page(again, data, "PageClassic"));
    frame_at(600, 150, false, [&] { hit = tln::ui::node_listbox(again, 72, r.data(), 40, -1); });
    EXPECT_EQ(hit.row_id, 100);
}

TEST_F(ClassicFields, ClicksDoubleClicksAndRightClicksOnTheRows)
{
    const std::vector<tln::ui::ListRow> r = rows(3);
    tln::ui::ListClick hit;
    auto list = [&] { hit = tln::ui::node_listbox(page, 72, r.data(), 3, -1); };
    struct Step {
        const char* name;
        Mouse mouse;
        bool clicked, double_clicked, right_clicked;
        int row_id;
    };
    // Row 1 lies from 164 to 185, below the last row (206) is empty list.
    const Step steps[] = {
        {"hover", {600, 170}, false, false, false, 101},
        {"press", {600, 170, true}, false, false, false, 101},
        {"release", {600, 170}, true, false, false, 101},
        {"second press", {600, 170, true}, false, true, false, 101},
        {"second release", {600, 170}, true, false, false, 101},
        {"rest", {600, 170}, false, false, false, 101},
        {"move below the rows", {600, 230}, false, false, false, -1},
        {"right press below the rows", {600, 230, false, true}, false, false, true, -1},
        {"right release", {600, 230}, false, false, false, -1},
        {"right press on a row", {600, 150, false, true}, false, false, true, 100},
        {"right release on the row", {600, 150}, false, false, false, 100},
        {"on the title bar", {600, 130}, false, false, false, -1},
        {"right press on the title bar", {600, 130, false, true}, false, false, false, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        frame(s.mouse, list);
        EXPECT_EQ(hit.clicked, s.clicked);
        EXPECT_EQ(hit.double_clicked, s.double_clicked);
        EXPECT_EQ(hit.right_clicked, s.right_clicked);
        EXPECT_EQ(hit.row_id, s.row_id);
    }
    EXPECT_EQ(clicks, 0); // the caller sounds what it does with a row
    // A missing node or another type: the empty result.
    frame({600, 170}, [&] { hit = tln::ui::node_listbox(page, 71, r.data(), 3, -1); });
    EXPECT_EQ(hit.row_id, -1);
}

TEST_F(ClassicFields, CellsIconsTitlesAndTheHighlight)
{
    // Columns 200 and 80 from 560; the last fills to the scroll column at
    // 981: 221 wide, from 760.
    std::vector<tln::ui::ListRow> r = rows(2);
    r[0].cells[0].text.clear();                    // centred: 560 + 92
    r[1].cells[1].picture = icon;                  // with a text: 760 + 3
    r[1].cells[1].text.clear();                    // now centred in 221
    tln::ui::ListCell sprite_cell;
    sprite_cell.sprite = tln::ui::sprite(set, "trackbar", 0, 1);
    ASSERT_TRUE(sprite_cell.sprite.texture);
    sprite_cell.text = "Sprite";
    r[0].cells[1] = sprite_cell;
    r[0].cells.push_back(sprite_cell); // a third cell has no column: ignored
    const std::string titles[] = {"Server"};
    std::vector<UvVertex> v = frame_at(600, 150, false, [&] { tln::ui::node_listbox(page, 72, r.data(), 2, 101, titles, 1); });
    std::vector<UvVertex> p = pictures(v);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FLOAT_EQ(p[0].x, 652);
    EXPECT_FLOAT_EQ(p[1].x, 563);
    EXPECT_FLOAT_EQ(p[2].x, 760 + (221 - 16) / 2.0f);
    EXPECT_FLOAT_EQ(p[2].y, 164 + 2.5f);
    std::vector<UvVertex> s;
    for (const UvVertex& x : v)
        if (x.u == sprite_cell.sprite.u0 && x.v == sprite_cell.sprite.v0 && x.colour == 0xFFFFFFFF) s.push_back(x);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_FLOAT_EQ(s[0].x, 763);
    // Row 101 is selected (the highlight sprite), row 100 hovered (a fill).
    std::vector<UvVertex> highlight;
    for (const UvVertex& x : v)
        if (x.colour == 0xFFFFFFFF && x.v == 96.0f / 128.0f) highlight.push_back(x);
    ASSERT_EQ(highlight.size(), 2u);
    EXPECT_FLOAT_EQ(highlight[0].y, 164);
    EXPECT_FLOAT_EQ(highlight[1].x, 981);
    ASSERT_EQ(quads(v, 0x10FFFFFF).size(), 4u);
    EXPECT_FLOAT_EQ(quads(v, 0x10FFFFFF)[0].y, 143);
    // The title bar: its band, a rule between the two columns, white titles.
    EXPECT_EQ(quads(v, 0xEB202222).size(), 4u);
    std::vector<UvVertex> rule = quads(v, 0xFF5C6060);
    ASSERT_FALSE(rule.empty());
    for (const UvVertex& x : rule) EXPECT_NEAR(x.x, 760, 2.5f); // a one-pixel line and its soft edge
    EXPECT_TRUE(has(v, 0xFFFFFFFF));
    // Without a title bar (and a scroll column) the rows start at the top
    // and run to the right edge.
    v = frame_at(-100, -100, false, [&] { tln::ui::node_listbox(page, 85, r.data(), 2, 101); });
    EXPECT_FALSE(has(v, 0xEB202222));
    EXPECT_FALSE(has(v, 0xC80C0E0E));
    p = pictures(v);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FLOAT_EQ(p[0].y, 602.5f);
    EXPECT_FLOAT_EQ(p[0].x, 40 + 12); // centred in the first column, 40 wide
    EXPECT_FLOAT_EQ(p[1].x, 43);
    EXPECT_FLOAT_EQ(p[2].x, 80 + 52); // centred in the second, 80..200
    EXPECT_FLOAT_EQ(p[2].y, 623.5f);
    // The third column fills 200..500: its cell's sprite starts at 203.
    s.clear();
    for (const UvVertex& x : v)
        if (x.u == sprite_cell.sprite.u0 && x.v == sprite_cell.sprite.v0 && x.colour == 0xFFFFFFFF) s.push_back(x);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_FLOAT_EQ(s[1].x, 203);
}

TEST_F(ClassicFields, DropDownsOpenAboveForUpAndBelowOtherwise)
{
    const std::string items[] = {"Any", "Team", "Solo", "Clan"};
    struct Case {
        int id;
        float box_x, box_y;
        float list_top, width;
    };
    // "up" opens an 80-unit list ending at the box's top; "UP" is not "up".
    const Case cases[] = {{71, 600, 90, 0, 200}, {82, 100, 490, 500, 200}, {83, 300, 490, 500, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        int selected = 0;
        bool picked = false;
        auto combo = [&] { picked = tln::ui::node_combobox(page, c.id, selected, items, 4); return picked; };
        const int before = clicks;
        EXPECT_FALSE(click_at(c.box_x, c.box_y, combo));
        EXPECT_EQ(clicks - before, 1);
        frame_at(c.box_x, c.box_y, false, [&] { combo(); });
        ASSERT_FALSE(GImGui->OpenPopupStack.empty());
        const ImGuiWindow* popup = GImGui->OpenPopupStack.back().Window;
        ASSERT_NE(popup, nullptr);
        EXPECT_FLOAT_EQ(popup->Pos.y, c.list_top);
        EXPECT_FLOAT_EQ(popup->Size.y, 80);
        EXPECT_FLOAT_EQ(popup->Size.x, c.width);
        // The third item.
        EXPECT_TRUE(click_at(c.box_x, c.list_top + 50, combo));
        EXPECT_EQ(selected, 2);
        EXPECT_EQ(clicks - before, 2);
        rest();
        EXPECT_TRUE(GImGui->OpenPopupStack.empty());
    }
    // A selection past the items is held to the last and written back; no
    // items, no node: nothing drawn, nothing picked.
    int selected = 7;
    std::vector<UvVertex> v = frame_at(-100, -100, false, [&] { tln::ui::node_combobox(page, 71, selected, items, 3); });
    EXPECT_EQ(selected, 2);
    EXPECT_TRUE(has(v, 0xFFC4C8C8));
    selected = -3;
    frame_at(-100, -100, false, [&] { tln::ui::node_combobox(page, 71, selected, items, 3); });
    EXPECT_EQ(selected, 0);
    selected = 7;
    EXPECT_TRUE(frame_at(-100, -100, false, [&] { tln::ui::node_combobox(page, 71, selected, items, 0); }).empty());
    EXPECT_TRUE(frame_at(-100, -100, false, [&] { tln::ui::node_combobox(page, 70, selected, items, 3); }).empty());
    EXPECT_EQ(selected, 7);
}

TEST_F(ClassicFields, FieldsCutTheirTextToTheNodesLimit)
{
    struct Case {
        const char* name;
        int id;
        std::string text;
        size_t kept;
    };
    const Case cases[] = {
        {"LIMITTEXT 20", 70, std::string(40, 'a'), 20},
        {"LIMITTEXT 300 holds 250", 80, std::string(300, 'a'), 250},
        {"LIMITTEXT 0 holds 1", 81, "abc", 1},
        {"a character is not cut in half", 81, "\xC3\xA9", 0},
        {"short texts stay", 70, "Hello", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        frame_at(-100, -100, false, [&] { tln::ui::node_edit(page, c.id, text, "hint", false); });
        EXPECT_EQ(text, c.text.substr(0, c.kept));
    }
    // The node's colours, else the defaults.
    std::string text;
    std::vector<UvVertex> v = frame_at(-100, -100, false, [&] { tln::ui::node_edit(page, 81, text, nullptr, false); });
    EXPECT_TRUE(has(v, 0xFF141428));
    v = frame_at(-100, -100, false, [&] { tln::ui::node_edit(page, 80, text, nullptr, false); });
    EXPECT_TRUE(has(v, 0xAA000000));
    EXPECT_TRUE(has(v, 0xFF4E5050));
    // Far past the limit from the page: 250.
    tln::ui::PageHolder huge = cv1::data::TextDocument::parse("EDIT { ID 2; RECT 0 0 100 20; LIMITTEXT 1000000000 }");
    text = std::string(100000, 'b');
    frame_at(-100, -100, false, [&] { tln::ui::node_edit(huge, 2, text, nullptr, false); });
    EXPECT_EQ(text.size(), 250u);
}

TEST_F(ClassicFields, TypingEnterAndTheDisabledField)
{
    std::string text;
    bool entered = false;
    int limit = 1;
    auto field = [&](bool enabled) {
        return [&, enabled] {
            entered = tln::ui::classic_edit(5, text, limit, nullptr, false, enabled, 100, 100, 300, 120, 0xFF000000, 0xFFFFFFFF);
        };
    };
    // Typed into a one-byte field: one byte kept.
    click_at(150, 110, [&] { field(true)(); return 0; });
    ImGui::GetIO().AddInputCharactersUTF8("xyz");
    frame_at(150, 110, false, field(true));
    frame_at(150, 110, false, field(true));
    EXPECT_EQ(text, "x");
    EXPECT_FALSE(entered);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, true);
    frame_at(150, 110, false, field(true));
    EXPECT_TRUE(entered);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, false);
    frame_at(150, 110, false, field(true));
    rest();
    // Disabled: covered, never typed into, never entered.
    text = "kept";
    limit = 10;
    std::vector<UvVertex> v = frame_at(150, 110, false, field(false));
    EXPECT_EQ(quads(v, 0x6E000000).size(), 4u);
    click_at(150, 110, [&] { field(false)(); return 0; });
    ImGui::GetIO().AddInputCharactersUTF8("z");
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, true);
    frame_at(150, 110, false, field(false));
    EXPECT_FALSE(entered);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, false);
    frame_at(150, 110, false, field(false));
    EXPECT_EQ(text, "kept");
}

TEST_F(ClassicFields, ALogAtItsEndFollowsAndOneScrolledUpStays)
{
    std::vector<tln::ui::LogLine> lines;
    for (int i = 0; i < 30; ++i) lines.push_back({"Line " + std::to_string(i), 0xFFE6E6E6});
    auto log = [&] { tln::ui::node_log(page, 84, lines.data(), int(lines.size())); };
    for (int i = 0; i < 4; ++i) frame_at(-100, -100, false, log);
    ImGuiWindow* child = child_named("##log");
    ASSERT_NE(child, nullptr);
    EXPECT_GT(child->ScrollMax.y, 100);
    EXPECT_NEAR(child->Scroll.y, child->ScrollMax.y, 4);
    // New lines: followed.
    const float before = child->ScrollMax.y;
    for (int i = 0; i < 5; ++i) lines.push_back({"More " + std::to_string(i), 0xFF5EDDE0});
    for (int i = 0; i < 4; ++i) frame_at(-100, -100, false, log);
    EXPECT_GT(child->ScrollMax.y, before);
    EXPECT_NEAR(child->Scroll.y, child->ScrollMax.y, 4);
    // Scrolled up by the player: it stays there as lines come.
    wheel_at(200, 550, 2, log);
    for (int i = 0; i < 2; ++i) frame_at(200, 550, false, log);
    const float up = child->Scroll.y;
    EXPECT_LT(up, child->ScrollMax.y - 4);
    for (int i = 0; i < 5; ++i) lines.push_back({"Later " + std::to_string(i), 0xFFE6E6E6});
    for (int i = 0; i < 4; ++i) frame_at(200, 550, false, log);
    EXPECT_FLOAT_EQ(child->Scroll.y, up);
    // Its backing in the page window.
    EXPECT_EQ(quads(frame_at(-100, -100, false, log), 0xA5000000).size(), 4u);
}

TEST_F(ClassicFields, PagesAtTheirLimitsCostBoundedWork)
{
    std::string many = "LISTBOX { ID 2; RECT 0 0 500 300; SCROLLID 1\n";
    for (int i = 0; i < 10000; ++i) many += "COLUMN { TITLE \"C" + std::to_string(i) + "\" }\n";
    many += "}\nEDIT { ID 3; RECT 0 0 300 20 }\n";
    const std::string huge =
        "LISTBOX { ID 2; RECT -1000000000 -1000000000 1000000000 1000000000; SCROLLID 1; COLUMN { WIDTH 1000000000 } }\n"
        "EDIT { ID 3; RECT -1000000000 0 1000000000 1000000000; LIMITTEXT 1000000000 }\n"
        "COMBOBOX { ID 4; RECT 0 -1000000000 1000000000 1000000000 }\n"
        "TEXT { ID 5; RECT 0 0 1000000000 1000000000 }\n";
    const std::string negative =
        "LISTBOX { ID 2; RECT 0 0 300 300; COLUMN { WIDTH -500 } COLUMN { WIDTH -2147483648 } COLUMN { WIDTH 50 } }\n"
        "EDIT { ID 3; RECT 0 0 300 20; LIMITTEXT -5 }\n"
        "COMBOBOX { ID 4; RECT 0 0 300 20 }\n"
        "TEXT { ID 5; RECT 0 0 300 20 }\n";
    const std::string big(100000, 'W');
    std::vector<tln::ui::ListRow> r = rows(200, big);
    const std::vector<std::string> items(50, big);
    const std::vector<tln::ui::LogLine> lines(20, {big, 0xFFFFFFFF});
    for (const std::string* text : {static_cast<const std::string*>(&many), &huge, &negative}) {
        tln::ui::PageHolder p = cv1::data::TextDocument::parse(*text);
        ASSERT_TRUE(p);
        std::string edited = big;
        int selected = 3;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i) {
            std::vector<UvVertex> v = frame({10, 10, i == 1}, [&] {
                tln::ui::node_listbox(p, 2, r.data(), int(r.size()), 105);
                tln::ui::node_edit(p, 3, edited, nullptr, true);
                tln::ui::node_combobox(p, 4, selected, items.data(), int(items.size()));
                tln::ui::node_log(p, 5, lines.data(), int(lines.size()));
                EXPECT_LT(ImGui::GetWindowDrawList()->_VtxCurrentIdx, 65536u);
            });
            for (const UvVertex& x : v) {
                ASSERT_TRUE(std::isfinite(x.x) && std::isfinite(x.y));
            }
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        RecordProperty("ms", std::to_string(ms));
        EXPECT_LE(edited.size(), 250u);
    }
}

} // namespace
