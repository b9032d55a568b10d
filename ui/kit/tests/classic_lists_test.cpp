// The classic selectors, trackbar, picker, list, tile grid, scroll column
// and text buttons on a real GUI frame, one classic unit a pixel, the mouse
// moved, pressed and wheeled through the GUI's input events and the click
// sounds counted.
#include "ui/kit/classic/lists.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ui/kit/classic/draw.h"
#include "ui/kit/tests/classic_rig.h"

namespace {

using uitest::UvVertex;

class ClassicLists : public uitest::ClassicInput {
protected:
    // Sheet rows of the lists' sheet (128 high) as V coordinates.
    static float lists_row(float y) { return y / 128.0f; }
};

std::vector<std::string> numbered(int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back("Row " + std::to_string(i));
    return out;
}

TEST_F(ClassicLists, APickerScrollsTheCallersSelectionIntoViewOnce)
{
    // 146 high: (146 - 2) / 18 = 8 visible rows, the first at 101..119.
    const std::vector<std::string> texts = numbered(40);
    int selected = 30;
    auto picker = [&] {
        return tln::ui::classic_picker(1, texts.data(), int(texts.size()), selected, nullptr, 100,
                                       100, 300, 246);
    };
    struct Step {
        int selection;
        int top_row; // what a click on the first visible row returns
    };
    const Step steps[] = {{30, 23}, {2, 2}, {-1, 2}, {39, 32}, {35, 32}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.selection);
        selected = s.selection;
        frame_at(-100, -100, false, [&] { picker(); });
        const int before = clicks;
        EXPECT_EQ(click_at(150, 110, picker), s.top_row);
        EXPECT_EQ(clicks - before, 1);
    }
    // The player's own click does not move the view; below the last row and
    // on the scroll column nothing is picked.
    EXPECT_EQ(click_at(150, 110 + 18 * 7, picker), 39);
    EXPECT_EQ(click_at(150, 110, picker), 32);
    EXPECT_EQ(click_at(290, 110, picker), -1);
    // A double click sets the flag; a single one does not.
    bool twice = false;
    auto flagged = [&] {
        return tln::ui::classic_picker(1, texts.data(), int(texts.size()), selected, &twice, 100,
                                       100, 300, 246);
    };
    click_at(150, 110, flagged);
    EXPECT_FALSE(twice);
    click_at(150, 110, flagged);
    EXPECT_TRUE(twice);
}

TEST_F(ClassicLists, TheWheelMovesAListThreeRowsAndTheScrollStaysInRange)
{
    // 102 high with 20-unit rows: 5 visible; 40 rows scroll to at most 35.
    std::vector<int> drawn;
    auto list = [&] {
        drawn.clear();
        return tln::ui::classic_list(2, 40, 2, [&](int row, float, float, float, float, bool, bool) { drawn.push_back(row); },
                                     100, 100, 300, 202, 20);
    };
    frame_at(-100, -100, false, [&] { list(); });
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 4, 5})); // the sixth cut by the clip
    wheel_at(150, 110, -1, [&] { list(); });
    EXPECT_EQ(click_at(150, 110, list), 3);
    // "##down" steps one row, seen from the next frame.
    click_at(290, 195, list);
    EXPECT_EQ(click_at(150, 110, list), 4);
    for (int i = 0; i < 4; ++i) wheel_at(150, 110, -5, [&] { list(); });
    EXPECT_EQ(click_at(150, 110, list), 35);
    EXPECT_EQ(drawn.front(), 35);
    EXPECT_EQ(drawn.back(), 39);
    for (int i = 0; i < 3; ++i) click_at(290, 195, list);
    EXPECT_EQ(click_at(150, 110, list), 35);
    wheel_at(150, 110, 20, [&] { list(); });
    EXPECT_EQ(click_at(150, 110, list), 0);
    // The thumb: L = 58, 5 of 40 rows -> max(7.25, 12) = 12 long, at the top
    // of its track at scroll 0.
    std::vector<UvVertex> v = frame_at(-100, -100, false, [&] { list(); });
    std::vector<UvVertex> thumb = quads(v, 0xFF565C5C);
    ASSERT_EQ(thumb.size(), 4u);
    EXPECT_FLOAT_EQ(thumb[0].x, 286);
    EXPECT_FLOAT_EQ(thumb[0].y, 122);
    EXPECT_FLOAT_EQ(thumb[2].y, 134);
    EXPECT_FLOAT_EQ(thumb[2].x, 295);
    // The selected row carries the highlight sprite.
    v = frame_at(-100, -100, false, [&] { list(); });
    std::vector<UvVertex> selected_quad;
    for (const UvVertex& x : v)
        if (x.colour == 0xFFFFFFFF && x.v == lists_row(96)) selected_quad.push_back(x);
    ASSERT_EQ(selected_quad.size(), 2u);
    EXPECT_FLOAT_EQ(selected_quad[0].y, 101 + 2 * 20);
}

TEST_F(ClassicLists, AClickLandingWithThePointerTakesTheRowOrTheRowsOwnButton)
{
    // A player's click often arrives in the same frame as the move that
    // brought the pointer onto the list: the list, or the button a row
    // carries, takes it at once. 102 high, 20-unit rows; the rows of the
    // second list carry a button at 230..275.
    std::vector<int> buttons;
    auto plain = [&] {
        return tln::ui::classic_list(7, 9, -1, [](int, float, float, float, float, bool, bool) {},
                                     100, 100, 300, 202, 20);
    };
    auto with_buttons = [&] {
        return tln::ui::classic_list(
            8, 9, -1,
            [&](int row, float, float t, float, float b, bool, bool) {
                if (tln::ui::classic_text_button(80 + row, "Go", true, nullptr, 230, t + 2, 275,
                                                 b - 2))
                    buttons.push_back(row);
            },
            100, 100, 300, 202, 20);
    };
    const struct {
        const char* name;
        std::function<int()> list;
        float x, y;
        int row, button;
    } cases[] = {
        {"plain, first row", plain, 150, 110, 0, -1},
        {"plain, third row", plain, 260, 150, 2, -1},
        {"buttons, beside the button", with_buttons, 150, 130, 1, -1},
        {"buttons, on the button", with_buttons, 250, 150, -1, 2},
        {"buttons, on the last whole row's button", with_buttons, 250, 190, -1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        buttons.clear();
        EXPECT_EQ(click_on_arrival(c.x, c.y, c.list), c.row);
        EXPECT_EQ(buttons, c.button >= 0 ? std::vector<int>{c.button} : std::vector<int>{});
        // The pointer resting there, a second click does the same.
        buttons.clear();
        EXPECT_EQ(click_at(c.x, c.y, c.list), c.row);
        EXPECT_EQ(buttons, c.button >= 0 ? std::vector<int>{c.button} : std::vector<int>{});
    }
}

TEST_F(ClassicLists, EmptyControlsDrawTheirFrameAndNothingElse)
{
    int rows = 0, tiles = 0;
    struct Case {
        const char* name;
        std::function<int()> control;
    };
    const Case cases[] = {
        {"picker", [&] { return tln::ui::classic_picker(3, nullptr, 5, 0, nullptr, 100, 100, 300, 200); }},
        {"list", [&] { return tln::ui::classic_list(4, 0, 0, [&](int, float, float, float, float, bool, bool) { ++rows; }, 100, 100, 300, 200, 20); }},
        {"tiles", [&] { return tln::ui::classic_tiles(5, 0, 0, [&](int, float, float, float, float) { ++tiles; }, 100, 100, 300, 200, 40); }},
        {"rows of no height", [&] { return tln::ui::classic_list(6, 9, 0, [&](int, float, float, float, float, bool, bool) { ++rows; }, 100, 100, 300, 200, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UvVertex> v = frame_at(150, 110, false, [&] { c.control(); });
        EXPECT_TRUE(has(v, 0xA5000000));
        EXPECT_TRUE(has(v, 0xFF4E5050));
        EXPECT_FALSE(has(v, 0xFF565C5C)); // no thumb
        EXPECT_EQ(click_at(150, 110, c.control), -1);
    }
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(tiles, 0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ClassicLists, TilesAreHitOnlyOnTheirFaceAndWheelARowANotch)
{
    // Tiles 40, pitch 44: W = 136 gives 3 columns, 92 high gives 2 visible
    // rows; 10 tiles make 4 rows, scrolled to at most 2.
    std::vector<int> drawn;
    int selected = 4;
    auto grid = [&] {
        drawn.clear();
        return tln::ui::classic_tiles(7, 10, selected, [&](int i, float, float, float, float) { drawn.push_back(i); },
                                      100, 100, 255, 192, 40);
    };
    struct Case {
        float x, y;
        int tile;
    };
    const Case cases[] = {
        {114, 114, 0},       {104 + 44 + 5, 110, 1}, {104 + 88 + 39.5f, 110, 2},
        {104 + 41, 110, -1}, // the gap between 0 and 1
        {110, 104 + 42, -1}, // the gap between 0 and 3
        {102, 110, -1},      // the margin before the first column
        {110, 102, -1},      // and above the first row
        {110, 104 + 44 + 5, 3},
        {104 + 132 + 5, 110, -1}, // past the third column, on the scroll column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const int before = clicks;
        EXPECT_EQ(click_at(c.x, c.y, grid), c.tile);
        EXPECT_EQ(clicks - before, c.tile >= 0 ? 1 : 0);
    }
    // Rows 0 and 1 drawn and the one below, cut.
    frame_at(-100, -100, false, [&] { grid(); });
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    wheel_at(114, 114, -1, [&] { grid(); });
    EXPECT_EQ(click_at(114, 114, grid), 3);
    for (int i = 0; i < 3; ++i) wheel_at(114, 114, -1, [&] { grid(); });
    EXPECT_EQ(click_at(114, 114, grid), 6);
    frame_at(-100, -100, false, [&] { grid(); });
    EXPECT_EQ(drawn, (std::vector<int>{6, 7, 8, 9}));
    // The selected tile has two frames, the hovered one a light frame.
    wheel_at(114, 114, 5, [&] { grid(); });
    std::vector<UvVertex> v = frame_at(114, 114, false, [&] { grid(); });
    EXPECT_GE(quads(v, 0xFF50E4CA).size(), 8u);
    EXPECT_FALSE(quads(v, 0xC8E8ECEC).empty());
    selected = 0;
    v = frame_at(114, 114, false, [&] { grid(); });
    EXPECT_TRUE(quads(v, 0xC8E8ECEC).empty());
}

TEST_F(ClassicLists, TrackbarsDragAndWheelWithinTheirEnds)
{
    // Track from 105 to 249 (the printed value takes 254..300), centre 110.
    struct Case {
        const char* name;
        float low, high, value;
        bool enabled;
        float wheel; // 0: drag to x
        float x, expected;
    };
    const Case cases[] = {
        {"wheel up", 0, 100, 50, true, 1, 150, 55},
        {"wheel down at the end", 0, 100, 2, true, -1, 150, 0},
        {"low above high", 100, 0, 50, true, 1, 150, 45},
        {"low above high, clamped", 100, 0, 98, true, -1, 150, 100},
        {"drag to the middle", 0, 100, 10, true, 0, 177, 50},
        {"drag past the track's end", 0, 100, 10, true, 0, 252, 100},
        {"disabled wheel", 0, 100, 50, false, 1, 150, 50},
        {"disabled drag", 0, 100, 10, false, 0, 177, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float value = c.value;
        bool changed = false;
        auto bar = [&] {
            changed = tln::ui::classic_trackbar(8, &value, "%.0f", c.enabled, 100, 100, 300, 120, c.low, c.high);
        };
        frame_at(c.x, 110, false, bar);
        const int before = clicks;
        if (c.wheel != 0) {
            wheel_at(c.x, 110, c.wheel, bar);
        } else {
            frame_at(c.x, 110, true, bar);
            frame_at(c.x, 110, true, bar);
            frame_at(c.x, 110, false, bar);
            EXPECT_EQ(clicks - before, c.enabled ? 1 : 0); // on grabbing the knob
        }
        EXPECT_NEAR(value, c.expected, 1e-4);
        rest();
    }
    // The knob sits at the fraction; at the left end when low == high or
    // low > high.
    // Without a format the track runs from 105 to 295.
    struct Knob {
        float low, high, value, x0;
    };
    const Knob knobs[] = {{0, 100, 25, 147.5f}, {5, 5, 5, 100}, {100, 0, 50, 100}, {0, 100, 300, 290}};
    for (const Knob& k : knobs) {
        float value = k.value;
        std::vector<UvVertex> v = frame_at(-100, -100, false, [&] {
            tln::ui::classic_trackbar(8, &value, nullptr, true, 100, 100, 300, 120, k.low, k.high);
        });
        std::vector<UvVertex> knob = quads(v, 0xFFDCE1E1);
        ASSERT_EQ(knob.size(), 4u);
        EXPECT_FLOAT_EQ(knob[0].x, k.x0) << k.value;
        EXPECT_FLOAT_EQ(knob[0].y, 101.5f);
        EXPECT_TRUE(has(v, 0xFF3AAC96));
    }
    // A disabled bar: grey fill and a faded knob.
    float value = 50;
    std::vector<UvVertex> v = frame_at(-100, -100, false, [&] {
        tln::ui::classic_trackbar(8, &value, "%.0f", false, 100, 100, 300, 120, 0, 100);
    });
    EXPECT_TRUE(has(v, 0xFF565A5A));
    EXPECT_TRUE(has(v, 0x6EFFFFFF));
    EXPECT_TRUE(has(v, 0xFF7A8080));
}

TEST_F(ClassicLists, ArrowSelectorsStepAndShowTheirState)
{
    // Arrows (101, 102)-(114, 118) and (286, 102)-(299, 118).
    struct Case {
        float x, y;
        bool enabled;
        int result;
    };
    const Case cases[] = {
        {105, 110, true, -1}, {290, 110, true, 1}, {200, 110, true, 0},
        {105, 119, true, 0},  {105, 110, false, 0}, {290, 110, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.enabled);
        const int before = clicks;
        EXPECT_EQ(click_at(c.x, c.y, [&] { return tln::ui::classic_arrow_selector(9, "Map", c.enabled, 100, 100, 300, 120); }), c.result);
        EXPECT_EQ(clicks - before, c.result != 0 ? 1 : 0);
        rest();
    }
    auto arrows = [](const std::vector<UvVertex>& v, uint32_t tint) {
        std::vector<UvVertex> out;
        for (const UvVertex& x : v)
            if (x.colour == tint && x.v < lists_row(48) && (x.x <= 114 || x.x >= 286)) out.push_back(x);
        return out;
    };
    // Hovered shows frame 1, pressed frame 2 of the left arrow; the plate
    // under both.
    frame_at(105, 110, false, [&] { tln::ui::classic_arrow_selector(9, "Map", true, 100, 100, 300, 120); });
    std::vector<UvVertex> v = frame_at(105, 110, false, [&] { tln::ui::classic_arrow_selector(9, "Map", true, 100, 100, 300, 120); });
    std::vector<UvVertex> a = arrows(v, 0xFFFFFFFF);
    ASSERT_EQ(a.size(), 8u);
    EXPECT_FLOAT_EQ(a[0].v, lists_row(16));
    EXPECT_FLOAT_EQ(a[0].x, 101);
    EXPECT_FLOAT_EQ(a[4].v, lists_row(0));
    v = frame_at(105, 110, true, [&] { tln::ui::classic_arrow_selector(9, "Map", true, 100, 100, 300, 120); });
    EXPECT_FLOAT_EQ(arrows(v, 0xFFFFFFFF)[0].v, lists_row(32));
    EXPECT_TRUE(std::any_of(v.begin(), v.end(), [](const UvVertex& x) { return x.v == lists_row(48); }));
    rest();
    // Disabled: faded arrows in frame 0, grey text.
    v = frame_at(105, 110, true, [&] { tln::ui::classic_arrow_selector(9, "Map", false, 100, 100, 300, 120); });
    a = arrows(v, 0x46FFFFFF);
    ASSERT_EQ(a.size(), 8u);
    EXPECT_FLOAT_EQ(a[0].v, 0);
    EXPECT_TRUE(has(v, 0xFF929696));
}

TEST_F(ClassicLists, TabTextsAndTextButtons)
{
    struct Case {
        bool selected;
        int sounds;
    };
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        const int before = clicks;
        EXPECT_TRUE(click_at(150, 110, [&] { return tln::ui::classic_tab_text(10, "Rooms", c.selected, 100, 100, 200, 120); }));
        EXPECT_EQ(clicks - before, c.sounds);
        EXPECT_FALSE(click_at(250, 110, [&] { return tln::ui::classic_tab_text(10, "Rooms", c.selected, 100, 100, 200, 120); }));
    }
    std::string sink;
    tln::ui::set_status_sink(&sink);
    EXPECT_TRUE(click_at(150, 110, [&] { return tln::ui::classic_text_button(11, "Join", true, "Join the room", 100, 100, 200, 120); }));
    EXPECT_EQ(sink, "Join the room");
    const int before = clicks;
    EXPECT_FALSE(click_at(150, 110, [&] { return tln::ui::classic_text_button(11, "Join", false, nullptr, 100, 100, 200, 120); }));
    EXPECT_EQ(clicks, before);
    tln::ui::set_status_sink(nullptr);
    // Held, the face moves down a unit; disabled, it is covered.
    auto face_top = [](const std::vector<UvVertex>& v) {
        for (const UvVertex& x : v)
            if (x.colour == 0xFF26363A) return x.y;
        return -1.0f;
    };
    frame_at(150, 110, false, [&] { tln::ui::classic_text_button(11, "Join", true, nullptr, 100, 100, 200, 120); });
    EXPECT_FLOAT_EQ(face_top(frame_at(150, 110, false, [&] { tln::ui::classic_text_button(11, "Join", true, nullptr, 100, 100, 200, 120); })), 100);
    EXPECT_FLOAT_EQ(face_top(frame_at(150, 110, true, [&] { tln::ui::classic_text_button(11, "Join", true, nullptr, 100, 100, 200, 120); })), 101);
    rest();
    EXPECT_EQ(quads(frame_at(-100, -100, false, [&] { tln::ui::classic_text_button(11, "Join", false, nullptr, 100, 100, 200, 120); }), 0x82000000).size(), 4u);
}

TEST_F(ClassicLists, TheMouseInClassicUnitsAndTheClip)
{
    tln::ui::set_area({100, 50, 2048, 768 * 2}, 1600, 900);
    ImVec2 at;
    frame_at(300, 250, false, [&] {
        at = tln::ui::classic_mouse();
        ImDrawList* list = ImGui::GetWindowDrawList();
        tln::ui::push_classic_clip(10, 20, 30, 40);
        const ImVec4 clip = list->_ClipRectStack.back();
        EXPECT_FLOAT_EQ(clip.x, 120);
        EXPECT_FLOAT_EQ(clip.y, 90);
        EXPECT_FLOAT_EQ(clip.z, 160);
        EXPECT_FLOAT_EQ(clip.w, 130);
        tln::ui::pop_clip();
    });
    EXPECT_FLOAT_EQ(at.x, 100);
    EXPECT_FLOAT_EQ(at.y, 100);
    float wheel = 0;
    wheel_at(300, 250, -2, [&] { wheel = tln::ui::mouse_wheel(); });
    EXPECT_FLOAT_EQ(wheel, -2);
}

} // namespace
