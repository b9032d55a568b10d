// The classic page's node widgets on a real GUI frame, the fixture page
// read through the data library and its sheets on the device, the mouse
// moved and pressed through the GUI's input events: button frames by
// state, tab rows with their click sound, toggles, arrow bars, value and
// durability bars, pictures and texts; and a picture of the fixture page
// with its widgets ("ui_classic_page.png" in the build folder).
#include "ui/kit/classic/nodes.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ui/kit/classic/cards.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/tests/classic_rig.h"
#include "ui/kit/timers.h"
#include "ui/kit/widgets.h"

namespace {

using uitest::UvVertex;

using ClassicNodes = uitest::ClassicInput;

TEST_F(ClassicNodes, AFourFrameButtonByState)
{
    struct Case {
        const char* name;
        bool enabled, selected, hover, press;
        int frame; // -1: no sprite over the page's frame 0
        bool covered;
    };
    const Case cases[] = {
        {"normal", true, false, false, false, -1, false},
        {"hovered", true, false, true, false, 1, false},
        {"pressed", true, false, true, true, 2, false},
        {"selected", true, true, false, false, 2, false},
        {"disabled", false, false, true, true, -1, true},
        {"disabled selected", false, true, false, false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float x = c.hover ? 150 : -100;
        auto widget = [&] { return tln::ui::node_button(page, 20, c.enabled, nullptr, nullptr, c.selected); };
        frame_at(x, 50, false, [&] { widget(); });
        std::vector<UvVertex> v = frame_at(x, 50, c.press, [&] { widget(); });
        std::vector<UvVertex> sprite = quads(v, 0xFFFFFFFF);
        if (c.frame < 0) {
            EXPECT_TRUE(sprite.empty());
        } else {
            ASSERT_EQ(sprite.size(), 4u);
            EXPECT_FLOAT_EQ(sprite[0].v, row(24.0f * float(c.frame)));
            EXPECT_FLOAT_EQ(sprite[2].v, row(24.0f * float(c.frame + 1)));
            EXPECT_FLOAT_EQ(sprite[0].x, 120);
            EXPECT_FLOAT_EQ(sprite[2].y, 64);
        }
        EXPECT_EQ(quads(v, 0x78000000).size(), c.covered ? 4u : 0u);
        rest();
    }
    // A click counts while enabled, with one click sound.
    EXPECT_TRUE(click_at(150, 50, [&] { return tln::ui::node_button(page, 20, true); }));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(click_at(150, 50, [&] { return tln::ui::node_button(page, 20, false); }));
    EXPECT_EQ(clicks, 1);
    // Beside it, nothing.
    EXPECT_FALSE(click_at(190, 50, [&] { return tln::ui::node_button(page, 20, true); }));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ClassicNodes, TwoAndOneFrameButtonsAndGivenSprites)
{
    struct Case {
        int id;
        const char* sprite;
        bool press;
        float v0; // -1: nothing drawn
    };
    const Case cases[] = {
        {22, nullptr, false, row(24)}, {22, nullptr, true, row(24)},
        {23, nullptr, false, -1},      {23, nullptr, true, -1},
        {23, "c_one", false, row(48)}, // a given sprite is always drawn
        {20, "c_two", true, row(24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const float x = c.id == 22 ? 300 : (c.id == 23 ? 380 : 150);
        auto widget = [&] { return tln::ui::node_button(page, c.id, true, c.sprite); };
        frame_at(x, 50, false, [&] { widget(); });
        std::vector<UvVertex> sprite = quads(frame_at(x, 50, c.press, [&] { widget(); }), 0xFFFFFFFF);
        if (c.v0 < 0) {
            EXPECT_TRUE(sprite.empty());
        } else {
            ASSERT_EQ(sprite.size(), 4u);
            EXPECT_FLOAT_EQ(sprite[0].v, c.v0);
        }
        rest();
    }
}

TEST_F(ClassicNodes, HoverHelpGoesToTheSinkEnabledOrNot)
{
    std::string sink;
    tln::ui::set_status_sink(&sink);
    for (int i = 0; i < 2; ++i) // the window is hovered from the second frame
        frame_at(150, 50, false, [&] { tln::ui::node_button(page, 20, false, nullptr, "Join the game"); });
    EXPECT_EQ(sink, "Join the game");
    sink.clear();
    frame_at(-100, 50, false, [&] { tln::ui::node_button(page, 20, true, nullptr, "Join the game"); });
    EXPECT_EQ(sink, "");
    tln::ui::set_status_sink(nullptr);
}

TEST_F(ClassicNodes, TabRowsReportTheClickedTabAndSoundOnlyAChange)
{
    auto not_ten = [](int tab) { return tab != 10; };
    auto row_of = [&] { return tln::ui::node_tabs(page, 30, 11, not_ten); };
    struct Case {
        float x;
        int result, sounds;
    };
    const Case cases[] = {
        {160, 11, 0}, // the current tab
        {240, 12, 1},
        {80, -1, 0},  // disabled
        {290, -1, 0}, // the row's TEXT child is no tab
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const int before = clicks;
        EXPECT_EQ(click_at(c.x, 160, row_of), c.result);
        EXPECT_EQ(clicks - before, c.sounds);
        rest();
    }
    // The current tab shows its last frame, the disabled one is covered.
    std::vector<UvVertex> v = frame_at(-100, 0, false, [&] { row_of(); });
    std::vector<UvVertex> sprite = quads(v, 0xFFFFFFFF);
    ASSERT_EQ(sprite.size(), 4u);
    EXPECT_FLOAT_EQ(sprite[0].x, 120);
    EXPECT_FLOAT_EQ(sprite[0].v, row(96 + 48));
    ASSERT_EQ(quads(v, 0x78000000).size(), 4u);
    EXPECT_FLOAT_EQ(quads(v, 0x78000000)[0].x, 40);
    // A missing row.
    EXPECT_EQ(click_at(160, 160, [&] { return tln::ui::node_tabs(page, 99, 11); }), -1);
}

TEST_F(ClassicNodes, LabelledTabsGetTextFacesAndTwoFrameTabsAlpha150)
{
    const std::string_view labels[] = {"Rooms", "Chat"};
    std::vector<UvVertex> v = frame_at(-100, 0, false, [&] {
        tln::ui::node_tabs(page, 30, 10, {}, labels);
    });
    EXPECT_EQ(quads(v, 0xFF26363A).size(), 4u); // two faces' gradient tops
    EXPECT_TRUE(quads(v, 0xFFFFFFFF).empty()); // the third is not current: frame 0 is the page's
    v = frame_at(-100, 0, false, [&] { tln::ui::node_tabs(page, 30, 12, {}, labels); });
    EXPECT_EQ(quads(v, 0xFF26363A).size(), 4u);
    ASSERT_EQ(quads(v, 0xFFFFFFFF).size(), 4u);
    EXPECT_FLOAT_EQ(quads(v, 0xFFFFFFFF)[0].x, 200);
    // A two-frame tab hovered, not current, at alpha 150; the current one
    // opaque in frame 1.
    auto buttons = [&] { return tln::ui::node_tabs(page, 40, 41); };
    frame_at(160, 200, false, [&] { buttons(); });
    v = frame_at(160, 200, false, [&] { buttons(); });
    std::vector<UvVertex> faint = quads(v, 0x96FFFFFF);
    ASSERT_EQ(faint.size(), 4u);
    EXPECT_FLOAT_EQ(faint[0].x, 120);
    EXPECT_FLOAT_EQ(faint[0].v, row(24));
    std::vector<UvVertex> current = quads(v, 0xFFFFFFFF);
    ASSERT_EQ(current.size(), 4u);
    EXPECT_FLOAT_EQ(current[0].x, 40);
    EXPECT_FLOAT_EQ(current[0].v, row(24));
}

TEST_F(ClassicNodes, TogglesArrowBarsAndTheirSounds)
{
    std::vector<UvVertex> on = frame_at(340, 200, false, [&] { tln::ui::node_toggle_tabs(page, 50, true); });
    on = frame_at(340, 200, false, [&] { tln::ui::node_toggle_tabs(page, 50, true); });
    ASSERT_EQ(quads(on, 0xFFFFFFFF).size(), 4u);
    EXPECT_FLOAT_EQ(quads(on, 0xFFFFFFFF)[0].v, row(24));
    EXPECT_EQ(quads(on, 0x12FFFFFF).size(), 4u);
    rest();
    EXPECT_TRUE(quads(frame_at(-100, 0, false, [&] { tln::ui::node_toggle_tabs(page, 50, false); }), 0xFFFFFFFF).empty());
    EXPECT_TRUE(click_at(340, 200, [&] { return tln::ui::node_toggle_tabs(page, 50, false); }));
    EXPECT_EQ(clicks, 1);
    rest();
    // The bar's arrows are 14 x 16 at its ends, centred: (40, 232)-(54, 248).
    struct Case {
        float x, y;
        bool enabled;
        int result;
    };
    const Case cases[] = {
        {45, 240, true, -1}, {275, 240, true, 1}, {160, 240, true, 0},
        {45, 249, true, 0},  {45, 240, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const int before = clicks;
        EXPECT_EQ(click_at(c.x, c.y, [&] { return tln::ui::node_horizbar(page, 60, "Map 1", c.enabled); }), c.result);
        EXPECT_EQ(clicks - before, c.result != 0 ? 1 : 0);
        rest();
    }
    // Pressed shows frame 2 of the three; disabled shows no frame and grey text.
    frame_at(45, 240, false, [&] { tln::ui::node_horizbar(page, 60, "Map 1", true); });
    std::vector<UvVertex> pressed = frame_at(45, 240, true, [&] { tln::ui::node_horizbar(page, 60, "Map 1", true); });
    ASSERT_EQ(quads(pressed, 0xFFFFFFFF).size() >= 4, true);
    EXPECT_FLOAT_EQ(quads(pressed, 0xFFFFFFFF)[0].v, row(96 + 32));
    EXPECT_FLOAT_EQ(quads(pressed, 0xFFFFFFFF)[2].x, 54);
    rest();
    std::vector<UvVertex> grey = frame_at(45, 240, false, [&] { tln::ui::node_horizbar(page, 60, "Map 1", false); });
    EXPECT_FALSE(quads(grey, 0xFF929696).empty());
    EXPECT_EQ(std::count_if(grey.begin(), grey.end(), [](const UvVertex& x) { return x.colour == 0xFFFFFFFF; }), 0);
}

TEST_F(ClassicNodes, ValueBarsCutTheirFill)
{
    struct Case {
        float fraction, right, u1;
    };
    // The bar is 40..296 wide, its fill the sheet's full width.
    const Case cases[] = {{0.25f, 104, 0.25f}, {1.7f, 296, 1.0f}, {-1, 40, 0}, {1.0f, 296, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        std::vector<UvVertex> v = frame_at(-100, 0, false, [&] { tln::ui::node_valuebar(page, 61, 0xFF00FF00, c.fraction); });
        ASSERT_EQ(v.size(), 4u);
        EXPECT_FLOAT_EQ(v[0].x, 40);
        EXPECT_FLOAT_EQ(v[0].y, 260);
        EXPECT_FLOAT_EQ(v[2].x, c.right);
        EXPECT_FLOAT_EQ(v[2].y, 276);
        EXPECT_FLOAT_EQ(v[0].u, 0);
        EXPECT_FLOAT_EQ(v[2].u, c.u1);
        EXPECT_FLOAT_EQ(v[0].v, row(224));
        EXPECT_EQ(v[0].colour, 0xFF00FF00u);
    }
    // The durability bar: a dark trough where the atlas lacks its sprite,
    // and no fill without its sprite.
    std::vector<UvVertex> d = frame_at(-100, 0, false, [] { tln::ui::classic_durability(~0u, 0, 0, 100, 10, 0.5f); });
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].colour, 0xC8000000u);
    // Not a VALUEBAR, or without the sheet set: nothing.
    EXPECT_TRUE(frame_at(-100, 0, false, [&] { tln::ui::node_valuebar(page, 60, ~0u, 0.5f); }).empty());
    tln::ui::set_sheets(nullptr);
    EXPECT_TRUE(frame_at(-100, 0, false, [&] { tln::ui::node_valuebar(page, 61, ~0u, 0.5f); }).empty());
}

TEST_F(ClassicNodes, TextsPicturesAndScrollingTexts)
{
    // A TEXT node 8 high is drawn as if it were 18 high.
    auto same = [&](float top, float bottom, const std::function<void()>& widget) {
        std::vector<UvVertex> a = frame_at(-100, 0, false, widget);
        std::vector<UvVertex> b = frame_at(-100, 0, false, [&] {
            tln::ui::draw_classic_text(ImGui::GetWindowDrawList(), "Eight high", 0xFF00FFFF, 0, true,
                                       120, top, 400, bottom, 12, false, true);
        });
        ASSERT_FALSE(a.empty());
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_FLOAT_EQ(a[i].y, b[i].y);
    };
    same(120, 138, [&] { tln::ui::node_text(page, 15, "Eight high", 0xFF00FFFF, 0, true); });
    tln::ui::PageHolder swapped = cv1::data::TextDocument::parse("TEXT { ID 2; RECT 120 130 400 110 }");
    same(110, 130, [&] { tln::ui::node_text(swapped, 2, "Eight high", 0xFF00FFFF, 0, true); });
    EXPECT_TRUE(frame_at(-100, 0, false, [&] { tln::ui::node_text(page, 20, "Not a text node", ~0u, 0, true); }).empty());
    // Wrapped text stays inside its node.
    std::vector<UvVertex> fit = frame_at(-100, 0, false, [&] {
        tln::ui::node_text_fit(page, 64, "A long line of words that wraps inside the node and goes on and on, "
                                         "and on again, past the node's right edge more than once", 0xFF00FFFF);
    });
    ASSERT_FALSE(fit.empty());
    float lowest = 0;
    for (const UvVertex& x : fit) {
        EXPECT_GE(x.x, 39.5f); // the glyphs' soft edge
        EXPECT_LE(x.x, 500.5f);
        lowest = std::max(lowest, x.y);
    }
    EXPECT_GT(lowest, 350 + 20); // more than one line
    // A picture in its node, fitted.
    tln::ui::Picture picture;
    picture.id = 9;
    picture.width = 64;
    picture.height = 32;
    std::vector<UvVertex> image = frame_at(-100, 0, false, [&] { tln::ui::node_image(page, 11, picture, true); });
    ASSERT_EQ(image.size(), 4u);
    EXPECT_FLOAT_EQ(image[0].y, 56);
    EXPECT_FLOAT_EQ(image[2].y, 88);
    // The scrolling text falls back to the node's own message.
    tln::ui::set_time(2.0);
    std::vector<UvVertex> own = frame_at(-100, 0, false, [&] { tln::ui::node_flowtext(page, 63, ""); });
    std::vector<UvVertex> msg = frame_at(-100, 0, false, [&] {
        tln::ui::draw_flow_text(ImGui::GetWindowDrawList(), "Filled by the screen", 0xFF4A4AFB, 40, 320, 500, 340);
    });
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.size(), msg.size());
    EXPECT_EQ(own[0].colour, 0xFF4A4AFBu);
    std::vector<UvVertex> given = frame_at(-100, 0, false, [&] { tln::ui::node_flowtext(page, 63, "Hi"); });
    EXPECT_LT(given.size(), own.size());
    tln::ui::set_time(0);
}

TEST_F(ClassicNodes, ThePageWithItsWidgets)
{
    // The card grid's scroll outlives pages: back to its top first.
    auto grid = [&](const tln::ui::CardDrawer& face) { tln::ui::node_card_grid(page, 73, 7, 1, face); };
    wheel_at(700, 400, 1000, [&] { grid([](const tln::ui::Card&) {}); });
    rest();
    tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    tln::ui::set_time(2.5);
    const std::string_view labels[] = {"Rooms", "Chat"};
    const int32_t skip[] = {63};
    // Fields, drop-downs, logs, list boxes and the selectors and lists.
    std::string name = "Corporal", secret = "hidden", initial = "K";
    int mode = 1;
    const std::string modes[] = {"Team", "Solo", "Clan"};
    const std::vector<tln::ui::LogLine> log = {{"Welcome to the channel.", 0xFFE6E6E6},
                                               {"Ace joined the room.", 0xFF5EDDE0},
                                               {"The match starts in ten seconds; check your weapons and your team.", 0xFFE6E6E6}};
    std::vector<tln::ui::ListRow> rooms(7);
    for (int i = 0; i < 7; ++i) {
        tln::ui::ListCell cell;
        cell.text = "Room " + std::to_string(i + 1);
        cell.bold = true;
        cell.sprite = tln::ui::sprite(set, "c_image", 0, 1);
        tln::ui::ListCell players;
        players.text = std::to_string(i * 2) + " / 16";
        players.align = 1;
        players.colour = 0xFFC8CECE;
        rooms[size_t(i)] = {{cell, players}, i};
    }
    const std::string maps[] = {"Shanghai", "Harbour", "Desert", "Factory", "Old town", "Bridge", "Depot", "Canal"};
    float volume = 0.7f;
    eng::Image shot;
    picture("ui_classic_page.png", [&] {
        tln::ui::begin_classic_page("##page_shot");
        tln::ui::draw_page(page, skip);
        tln::ui::node_button(page, 20, true, nullptr, nullptr, true);
        tln::ui::node_button(page, 21, false);
        tln::ui::node_button(page, 22, true);
        tln::ui::node_tabs(page, 30, 11, [](int tab) { return tab != 12; });
        tln::ui::node_tabs(page, 40, 42, {}, labels);
        tln::ui::node_toggle_tabs(page, 50, true);
        tln::ui::node_horizbar(page, 60, "Shanghai", true);
        tln::ui::node_valuebar(page, 61, 0xFFFFFFFF, 0.6f);
        tln::ui::node_text(page, 13, "Page title", 0xFF5EF6D9, 1, true);
        tln::ui::node_text_fit(page, 64, "A wrapped text in its node: the kit keeps it inside the rectangle and cuts the rest.", 0xFFE6E6E6);
        tln::ui::node_flowtext(page, 63, "The screen's own news line");
        tln::ui::classic_durability(0xFF40C040, 40, 420, 296, 432, 0.4f);
        tln::ui::classic_text_colour("Ace", 1, 0, 430, 80, 520, 100, 14);
        // The card grid: card 1 selected, card 3's button disabled.
        grid([](const tln::ui::Card& card) {
            const std::string name = "Card " + std::to_string(card.index + 1);
            tln::ui::classic_text(name, 0xFFE6E6E6, 0, true, card.left + 6, card.top + 4, card.right - 6, card.top + 24, 12);
            tln::ui::card_button(9000 + card.index, "buy_1", card.index != 3, "Buy it", card.left + 8, card.bottom - 27);
        });
        tln::ui::node_edit(page, 70, name, "Code name", false);
        tln::ui::node_edit(page, 80, secret, nullptr, true);
        tln::ui::node_edit(page, 81, initial, nullptr, false);
        tln::ui::node_combobox(page, 82, mode, modes, 3);
        tln::ui::node_log(page, 84, log.data(), int(log.size()));
        const std::string titles[] = {"Room"};
        tln::ui::node_listbox(page, 72, rooms.data(), int(rooms.size()), 2, titles, 1);
        tln::ui::node_listbox(page, 85, rooms.data(), 3, 0);
        tln::ui::classic_arrow_selector(90, "Shanghai", true, 560, 610, 760, 630);
        tln::ui::classic_trackbar(91, &volume, "%.2f", true, 780, 610, 1000, 630, 0, 1);
        tln::ui::classic_picker(92, maps, 8, 3, nullptr, 560, 640, 760, 760);
        tln::ui::classic_tab_text(93, "Rooms", true, 780, 640, 860, 660);
        tln::ui::classic_text_button(94, "Refresh", false, nullptr, 870, 640, 1000, 660);
        tln::ui::classic_list(95, 9, 1, [&](int row, float l, float t, float r, float b, bool, bool) {
            tln::ui::classic_text(maps[row % 8], 0xFFE6E6E6, 0, true, l + 2, t, r, b, 12);
        }, 780, 670, 880, 760, 18);
        tln::ui::classic_tiles(96, 11, 5, [&](int i, float l, float t, float r, float b) {
            tln::ui::classic_sprite("c_image", 0, 1, i % 2 ? 0xFFFFFFFF : 0xFF80FF80, l + 2, t + 2, r - 2, b - 2);
        }, 890, 670, 1010, 760, 20);
        tln::ui::end_classic_page();
    }, shot);
    // Under the disabled cover the button's frame 0 is darker than the
    // same frame on the enabled button beside it (20 is selected: frame 2).
    const ImVec2 under = tln::ui::classic_to_screen(232, 52);
    const ImVec2 beside = tln::ui::classic_to_screen(312, 52); // button 22, frame 0, grey
    EXPECT_LT(brightness(shot, under), brightness(shot, beside));
    EXPECT_TRUE(pixel_is(shot, beside.x, beside.y, 0xFF5A5A5A, 6));
    // The selected button shows its orange frame 2.
    const ImVec2 selected = tln::ui::classic_to_screen(152, 52);
    EXPECT_TRUE(pixel_is(shot, selected.x, selected.y, 0xFF1E8CE6, 6));
    // Card plates: the selected card 1 in frame 2, card 0 in frame 0, and
    // card 3's button under its dark cover darker than card 0's.
    const ImVec2 plate1 = tln::ui::classic_to_screen(925, 380);
    const ImVec2 plate0 = tln::ui::classic_to_screen(712, 380);
    EXPECT_TRUE(pixel_is(shot, plate1.x, plate1.y, 0xFF1E8CE6, 6));
    EXPECT_TRUE(pixel_is(shot, plate0.x, plate0.y, 0xFF5A5A5A, 6));
    const ImVec2 button0 = tln::ui::classic_to_screen(600, 430);
    const ImVec2 button3 = tln::ui::classic_to_screen(600, 582);
    EXPECT_TRUE(pixel_is(shot, button0.x, button0.y, 0xFF5A5A5A, 6));
    EXPECT_LT(brightness(shot, button3), 3 * 0x5A - 30);
    // The backdrop fill.
    EXPECT_TRUE(pixel_is(shot, 1590, 890, 0xFF24201C, 4));
    // The list box's selected row (the third, 185..206) shows the highlight
    // sprite's colour between its cells; the disabled text button is darker
    // than the selected tab beside it.
    const ImVec2 row = tln::ui::classic_to_screen(700, 196);
    EXPECT_TRUE(pixel_is(shot, row.x, row.y, 0xFF8C6A28, 8));
    const ImVec2 tab = tln::ui::classic_to_screen(782, 650), button = tln::ui::classic_to_screen(872, 650);
    const uint8_t* t = &shot.pixels[(size_t(tab.y) * shot.width + size_t(tab.x)) * 4];
    const uint8_t* d = &shot.pixels[(size_t(button.y) * shot.width + size_t(button.x)) * 4];
    EXPECT_LT(d[0] + d[1] + d[2], t[0] + t[1] + t[2]);
    tln::ui::set_time(0);
}

} // namespace
