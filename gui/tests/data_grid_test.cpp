// The data grid in GUI frames without a renderer: the filter typed into its
// box and the headers clicked through the library's own events; which rows
// it shows, in which order, is read from the rows the grid asks the source
// for on a frame that does not rebuild (only the visible ones).
#include "gui/data_grid.h"

#include "gui/tests/glyph_reader.h"
#include "gui/tests/gui_frame_fixture.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Backs a grid with rows held in memory, draws it frame by frame and checks what it reads, returns
// and selects. The source carries two plain functions and a pointer to the cells, so each cell
// request is counted and a request for the first column notes its row. The fixture draws through
// one method that stores the grid's answer, and its mouse and keyboard helpers queue events and
// then draw, since the library takes events in when a frame starts. After a change, one frame must
// pass to rebuild the order before the noted rows are read.
struct Cells {
    std::vector<std::vector<std::string>> rows;
    int generated = 0; // > 0: that many rows of numbers instead
    long calls = 0;
    std::vector<int> shown; // rows asked for their first cell, in order

    // A positive generated count wins over the stored rows, which are then not read at all.
    static int count(void* self)
    {
        const Cells& c = *static_cast<Cells*>(self);
        return c.generated > 0 ? c.generated : int(c.rows.size());
    }
    static void text(void* self, int row, int column, char* buffer, int size)
    {
        Cells& c = *static_cast<Cells*>(self);
        ++c.calls;
        // Noting column 0 alone gives one entry for each row drawn, however many columns the grid
        // has.
        if (column == 0) c.shown.push_back(row);
        // Numbers are computed instead of stored, so a million rows cost no memory: row 111 gives
        // 777, 778 and 779 in its first three columns.
        if (c.generated > 0)
            std::snprintf(buffer, size_t(size), "%d", row * 7 + column);
        else
            std::snprintf(buffer, size_t(size), "%s", c.rows[size_t(row)][size_t(column)].c_str());
    }
    // The source points back at this object, so it must not be used after the cells are gone.
    TlnGui::DataGridSource source() { return {count, text, this}; }
};

class Grid : public guitest::GuiFrame {
protected:
    Cells cells;
    std::vector<TlnGui::DataGridColumn> columns{{"first", 0, true}, {"second", 80, true}};
    int selected = -1;
    // Neither a row nor the -1 of a frame without a click, so a result that was never written
    // stands out.
    int result = -2;
    // Grid states live as long as the process: each test has its own grid.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const char* id = name.c_str();

    void SetUp() override
    {
        GuiFrame::SetUp();
        // Bakes at the font size that place_of() later hands to the glyph reader; the two must
        // agree.
        frame([] { guitest::bake_glyphs(ImGui::GetFontSize()); });
    }
    void draw()
    {
        const TlnGui::DataGridSource source = cells.source();
        frame([&] {
            result = TlnGui::DataGrid(id, columns.data(), int(columns.size()), &source, &selected, ImVec2(0, 0));
        });
    }
    // The rows shown, in display order, from a frame that does not rebuild.
    std::vector<int> shown()
    {
        // Takes in waiting events and changed data. If this rebuilds the order, the reads of the
        // rebuild land in the list that is cleared next.
        draw();
        cells.shown.clear();
        draw();
        return cells.shown;
    }
    void mouse(ImVec2 at, bool down)
    {
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        ImGui::GetIO().AddMouseButtonEvent(0, down);
        draw();
    }
    void click(ImVec2 at)
    {
        // The pointer rests on the spot for a frame before the press, and press and release get a
        // frame each. What stays in result is the answer of the release frame.
        mouse(at, false);
        mouse(at, true);
        mouse(at, false);
    }
    void type_filter(const char* text)
    {
        ImGuiIO& io = ImGui::GetIO();
        // The filter box is the topmost part of the grid, so a point just inside the origin gives
        // it the keyboard focus.
        click(ImVec2(origin.x + 30, origin.y + 6));
        io.AddKeyEvent(ImGuiMod_Ctrl, true);
        io.AddKeyEvent(ImGuiKey_A, true);
        draw();
        io.AddKeyEvent(ImGuiKey_A, false);
        // Ctrl has to be up, and a frame drawn, before the characters arrive: the library's text
        // box ignores characters typed while Ctrl is held.
        io.AddKeyEvent(ImGuiMod_Ctrl, false);
        draw();
        io.AddInputCharactersUTF8(text); // in place of the whole text
        draw();
    }
    ImGuiTable* table()
    {
        ImGuiWindow* w = ImGui::FindWindowByName("widgets");
        // Rebuilds the table's id the way the library nests ids: the window's id seeds the grid's,
        // which seeds "##grid". The result is null if no such table was drawn.
        return ImGui::TableFindByID(ImHashStr("##grid", 0, w->GetID(id)));
    }
    void click_header(int column)
    {
        ImGuiTable* t = table();
        ASSERT_NE(t, nullptr);
        // The column's place comes from the last layout, so at least one frame with the grid must
        // have been drawn.
        const ImRect r = t->Columns[column].ClipRect;
        click(ImVec2(r.Min.x + 10, t->OuterRect.Min.y + ImGui::GetFrameHeight() / 2));
    }
    // Where the text of a cell is drawn.
    ImVec2 place_of(const std::string& text)
    {
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
            std::vector<guitest::ReadGlyph> g = guitest::read_glyphs(
                w->DrawList->VtxBuffer.Data, w->DrawList->VtxBuffer.Size, ImGui::GetFontSize());
            // The position in the string serves as the index of the glyph, which gives the place
            // of the first letter.
            const size_t at = guitest::text_of(g).find(text);
            if (at != std::string::npos) return ImVec2(g[at].pos.x + 2, g[at].pos.y + 4);
        }
        ADD_FAILURE() << "not drawn: " << text;
        // A point outside the display, so a click that follows a failed search lands on nothing.
        return ImVec2(-100, -100);
    }
};

TEST_F(Grid, NoColumnsOrAnIncompleteSourceDrawsNothing)
{
    cells.rows = {{"a", "b"}};
    const TlnGui::DataGridSource full = cells.source();
    const TlnGui::DataGridSource no_text{Cells::count, nullptr, &cells};
    const TlnGui::DataGridSource no_count{nullptr, Cells::text, &cells};
    struct Case {
        const char* what;
        int columns;
        // The library's tables need fewer columns than this limit, so the limit itself is already
        // one too many.
        const TlnGui::DataGridSource* source;
    } cases[] = {
        {"no columns", 0, &full},
        {"a negative count", -3, &full},
        {"more columns than a table takes", IMGUI_TABLE_MAX_COLUMNS, &full},
        {"no cell function", 2, &no_text},
        {"no row count", 2, &no_count},
        {"no source", 2, nullptr},
    };
    // Long enough for the largest count tried, so no case could read past the descriptions.
    std::vector<TlnGui::DataGridColumn> many(IMGUI_TABLE_MAX_COLUMNS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guitest::Drawn d;
        // Starts at 0, a valid row, so the -1 expected below has to come from the call.
        int r = 0;
        frame([&] { d = drawn([&] { r = TlnGui::DataGrid("g", many.data(), c.columns, c.source, &selected, ImVec2(0, 0)); }); });
        EXPECT_EQ(r, -1);
        EXPECT_TRUE(d.v.empty());
        EXPECT_EQ(cells.calls, 0);
    }
}

TEST_F(Grid, TheFilterKeepsRowsWithACellHoldingItCaseSensitively)
{
    cells.rows = {{"x", "cab"}, {"AB", "AB"}, {"abc", "z"}, {"q", "q"}};
    // With no sortable column the rows stay in source order, and what is missing was removed by
    // the filter alone.
    columns = {{"first", 0, false}, {"second", 0, false}};
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3}));
    struct Step {
        const char* typed;
        std::vector<int> rows;
    } steps[] = {{"ab", {0, 2}}, {"AB", {1}}, {"c", {0, 2}}, {"!", {}}};
    // One grid serves all steps, so each filter replaces the one before. "ab" finds "cab" in the
    // second column of row 0 and "abc" in row 2, but not "AB".
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        type_filter(s.typed);
        EXPECT_EQ(shown(), s.rows);
    }
    // The header row alone is left.
    ASSERT_NE(table(), nullptr);
    EXPECT_EQ(table()->CurrentRow, 0);
}

TEST_F(Grid, SortingComparesNumbersAsNumbersAndAnythingElseAsText)
{
    // As text "10" would come before "9"; as numbers 9 is less than 10, so row 1 leads. "x" is no
    // number and is compared as text, after the digits.
    cells.rows = {{"10", "a"}, {"9", "b"}, {"x", "c"}};
    // The library sorts a sortable table by its first column at first.
    EXPECT_EQ(shown(), (std::vector<int>{1, 0, 2}));
    click_header(0);
    EXPECT_EQ(shown(), (std::vector<int>{2, 0, 1}));
    // Another header starts ascending again, here a, b, c.
    click_header(1);
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2}));
}

TEST_F(Grid, AComparisonThatGoesRoundACycleStillSortsEveryRowOnce)
{
    // 10 < 1x (text), 1x < 9 (text), 9 < 10 (numbers): no order exists.
    const char* texts[] = {"10", "1x", "9", "100", "1y", "8"};
    // Since 7 leaves 1 when divided by 6, the texts simply take turns, 15 rows for each, so equal
    // cells are sorted as well. The second column tells the rows apart.
    for (int i = 0; i < 90; ++i) cells.rows.push_back({texts[(i * 7) % 6], std::to_string(i)});
    // A grid tall enough to show every row.
    ImGui::GetIO().DisplaySize = ImVec2(800, 4000);
    const TlnGui::DataGridSource source = cells.source();
    // Draws its own frame in place of the fixture's to get the height, but keeps the window name
    // and grid id, so table() and the grid's state stay the same. It also passes no selection.
    auto tall = [&] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 4000));
        ImGui::Begin("widgets", nullptr, ImGuiWindowFlags_NoDecoration);
        TlnGui::DataGrid(id, columns.data(), 2, &source, nullptr, ImVec2(0, 3800));
        ImGui::End();
        ImGui::Render();
    };
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending);
        if (descending) click_header(0);
        tall();
        cells.shown.clear();
        tall();
        std::vector<int> all = cells.shown;
        ASSERT_EQ(all.size(), 90u);
        // Only completeness is checked, not the order: once sorted, a row lost or shown twice
        // breaks the run from 0 to 89.
        std::sort(all.begin(), all.end());
        for (int i = 0; i < 90; ++i) EXPECT_EQ(all[size_t(i)], i);
    }
}

TEST_F(Grid, ACellThatChangesKeepsTheOrderUntilAnInputOfTheOrderChanges)
{
    cells.rows = {{"b", "1"}, {"a", "2"}, {"c", "3"}};
    EXPECT_EQ(shown(), (std::vector<int>{1, 0, 2}));
    // The row count, filter and sort stay as they were, so the row keeps its place although "z"
    // now belongs last.
    cells.rows[0][0] = "z";
    EXPECT_EQ(shown(), (std::vector<int>{1, 0, 2}));
    // A new row count forces a rebuild, which also picks up the earlier change: a, c, d, z are
    // rows 1, 2, 3, 0.
    cells.rows.push_back({"d", "4"});
    EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3, 0}));
}

TEST_F(Grid, AClickReturnsTheSourceRowNotTheDisplayPosition)
{
    cells.rows = {{"a", "1"}, {"b1", "2"}, {"c", "3"}, {"b2", "4"}};
    type_filter("b");
    ASSERT_EQ(shown(), (std::vector<int>{1, 3}));
    // "b2" stands second on screen but is row 3 of the source, so the two ways of counting give
    // different answers.
    click(place_of("b2"));
    EXPECT_EQ(result, 3);
    EXPECT_EQ(selected, 3);
    // The click is reported on one frame only, while the selection lasts.
    draw();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(selected, 3);
}

TEST_F(Grid, AMillionRowsAreReadOnlyWhenTheOrderIsRebuilt)
{
    cells.generated = 1000000;
    columns = {{"a", 0, false}, {"b", 0, false}, {"c", 0, false}};
    draw();
    EXPECT_LT(cells.calls, 200) << "an empty filter and no sort read no cell but the visible ones";
    type_filter("777");
    // The counter has run since the first draw. One pass over the rows reads at least one cell of
    // each, hence more than a million.
    const long after_rebuild = cells.calls;
    EXPECT_GT(after_rebuild, 1000000);
    for (int i = 0; i < 3; ++i) {
        cells.calls = 0;
        draw();
        EXPECT_GT(cells.calls, 0);
        EXPECT_LT(cells.calls, 200);
    }
    const std::vector<int> rows = shown();
    ASSERT_FALSE(rows.empty());
    char text[32];
    // Works the cells out again from the same formula: row 111 matches with 777, while row 110
    // with 770, 771 and 772 would not.
    for (int r : rows) {
        bool has = false;
        for (int c = 0; c < 3; ++c) {
            std::snprintf(text, sizeof text, "%d", r * 7 + c);
            has = has || std::string(text).find("777") != std::string::npos;
        }
        EXPECT_TRUE(has) << r;
    }
}

} // namespace
