// The emblem maker driven by the pointer and keys as the GUI receives them:
// picking, moving, sizing and turning on the canvas, the palette, the layer
// buttons, the colour controls, the history, and what Confirm and Cancel
// leave; the editing rules themselves by case tables.
#include <string>
#include <vector>

#include "client/app.h"
#include "client/tests/linked_app_rig.h"
#include "eng/json.h"
#include "gui/notifications.h"
#include "ui/kit/classic/space.h"
#include "ui/social/clans/emblem_maker.h"
#include "ui/social/emblems.h"
#include "ui/tests/bare_menu_rig.h"

namespace {

using tln::ClanMark;
using tln::EmblemLayer;

// Splits the colour into its bytes: 0xDC2824 gives red 0xDC, green 0x28 and blue 0x24. Opacity and
// flags keep the defaults of EmblemLayer, so comparing a whole layer with one built here also
// checks that those two were left alone.
EmblemLayer layer(uint8_t shape, uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint16_t turn = 0,
                  uint32_t rgb = 0xffffff)
{
    EmblemLayer l;
    l.shape = shape;
    l.across = x;
    l.down = y;
    l.width = w;
    l.height = h;
    l.turn = turn;
    l.red = uint8_t(rgb >> 16);
    l.green = uint8_t(rgb >> 8);
    l.blue = uint8_t(rgb);
    return l;
}

constexpr uint8_t square = 4;

// Controls' middles in classic units.
constexpr float raise_x = 710, lower_x = 760, copy_x = 810, remove_x = 860, layer_buttons_y = 371;
// The bottom row's buttons, at the one height bottom_y.
constexpr float start_over_x = 186, surprise_x = 286, undo_x = 376, redo_x = 454, bottom_y = 646;
constexpr float confirm_x = 768, cancel_x = 851;
// Just past each end of a slider's track, inside its hit area.
constexpr float across_y = 441, slider_left = 520, slider_right = 622;

// Middle of a palette tile: five to a row, 38 units apart both ways. The row comes from
// whole-number division, so tile 7 is column 2 of row 1, at (553, 207).
ImVec2 tile(int i) { return {456 + 4 + float(i % 5) * 38 + 17, 148 + 4 + float(i / 5) * 38 + 17}; }
// Middle of a colour swatch: eight to a row, 25 units apart across and 22 down. Swatch 13 is
// column 5 of row 1, at (821, 463).
ImVec2 swatch(int i) { return {686 + 25 * float(i % 8) + 10, 432 + 22 * float(i / 8) + 9}; }

// Each gesture queues input events and then draws frames, because the GUI takes events in when a
// new frame starts. The helpers build on each other: step() draws one frame, move_to() and
// button() add one event to it, and clicks and drags are made of those.
struct EmblemMaker : menutest::BareMenuRig {
    menutest::LinkedApp link;
    // Bound once when the rig is built, so app.ui must stay the same object for the whole test.
    tln::UiState& u = *app.ui;

    void SetUp() override
    {
        BareMenuRig::SetUp();
        link.join(app);
    }
    // The maker opens with the top layer selected. The frames that follow give it time to lay out
    // and to record where its canvas is, which at() needs before any point on it can be hit.
    void open(std::vector<EmblemLayer> layers, bool for_clan = true)
    {
        ClanMark mark;
        mark.layers = std::move(layers);
        tln::open_emblem_maker(app, mark, for_clan);
        for (int i = 0; i < 3; ++i) step();
    }
    void step() { frame([&] { tln::emblem_modal(app); }); }
    // The maker's working layers, not the mark that was handed to it; Confirm is what passes them
    // on.
    std::vector<EmblemLayer>& layers() { return u.emblem_work.layers; }

    // Emblem units to screen pixels, by the canvas the last frame drew.
    ImVec2 at(float ex, float ey) const
    {
        // The emblem is 200 units a side. On a canvas from pixel 400 to 800, emblem x 50 lands on
        // 400 + 50 / 200 * 400 = 500.
        return {u.emblem_canvas_min[0] + ex / 200 * (u.emblem_canvas_max[0] - u.emblem_canvas_min[0]),
                u.emblem_canvas_min[1] + ey / 200 * (u.emblem_canvas_max[1] - u.emblem_canvas_min[1])};
    }
    void move_to(ImVec2 p)
    {
        ImGui::GetIO().AddMousePosEvent(p.x, p.y);
        step();
    }
    void button(bool down)
    {
        ImGui::GetIO().AddMouseButtonEvent(0, down);
        step();
    }
    // The second frame at rest lets the control under the pointer become hovered before the press.
    // Press and release each get a frame of their own, since a click is made of both.
    void click_screen(ImVec2 p)
    {
        move_to(p);
        step();
        button(true);
        button(false);
    }
    // Takes classic units, for the controls around the canvas; points on the canvas go through
    // at() and click_screen() instead.
    void click(float cx, float cy) { click_screen(tln::ui::classic_to_screen(cx, cy)); }
    void click(ImVec2 classic) { click(classic.x, classic.y); }
    // Pressed at one emblem point, moved in steps to the other, released
    // there; with a modifier held throughout.
    void drag(ImVec2 from, ImVec2 to, ImGuiKey mod = ImGuiKey_None)
    {
        // Held before the press and let go after the release, so that every frame of the drag sees
        // it, the last one included.
        if (mod != ImGuiKey_None) ImGui::GetIO().AddKeyEvent(mod, true);
        move_to(at(from.x, from.y));
        button(true);
        // Six moves, each with its own frame; the sixth lands exactly on the target. One drag
        // therefore changes the layer over several frames, which the history tests rely on.
        for (int i = 1; i <= 6; ++i)
            move_to(at(from.x + (to.x - from.x) * float(i) / 6, from.y + (to.y - from.y) * float(i) / 6));
        button(false);
        if (mod != ImGuiKey_None) ImGui::GetIO().AddKeyEvent(mod, false);
        step();
    }
    // Down for a single frame, too short for the key to repeat. The modifier is queued ahead of
    // the key, so it is already down when the key arrives.
    void key(ImGuiKey k, ImGuiKey mod = ImGuiKey_None)
    {
        if (mod != ImGuiKey_None) ImGui::GetIO().AddKeyEvent(mod, true);
        ImGui::GetIO().AddKeyEvent(k, true);
        step();
        ImGui::GetIO().AddKeyEvent(k, false);
        if (mod != ImGuiKey_None) ImGui::GetIO().AddKeyEvent(mod, false);
        step();
    }
    // The bodies sent to the clan's path since the last reading.
    std::vector<eng::json::Value> marks_sent() { return link.service_bodies(app, "/v1/clan"); }
    static std::vector<std::string> notices()
    {
        std::vector<std::string> out;
        // Copies the texts out and passes over slots without a notification.
        for (int i = 0; i < TlnGui::GetNotificationCount(); ++i)
            if (const TlnGui::Notification* n = TlnGui::GetNotification(i)) out.emplace_back(n->text);
        return out;
    }
};

// [SECTION] The rules

TEST(EmblemRules, SizingFollowsTheTurnedBoxAndShiftKeepsTheShape)
{
    // The centre stays put and the pointer marks a corner, so each side is twice the pointer's
    // distance from the centre along the layer's own axis.
    struct Case {
        const char* what;
        EmblemLayer l;
        float mx, my;
        bool shift;
        int width, height;
    };
    // In the first row the pointer is 80 right of the centre, so the width is 160, 1.6 times the
    // old, and Shift scales the height by the same to 80. With the tall pointer, 10 right and 40
    // down, the height gives the larger factor, 80 / 50 = 1.6, and that one is used for both
    // sides.
    const Case cases[] = {
        {"100 x 50 to 80 right, Shift: the proportion stays", layer(0, 100, 100, 100, 50), 180, 100, true, 160, 80},
        {"100 x 50 to 80 right, free: the height falls to its least", layer(0, 100, 100, 100, 50), 180, 100, false, 160, 2},
        {"a corner out at (+30, +20)", layer(0, 100, 100, 10, 10), 130, 120, false, 60, 40},
        {"Shift with a tall pointer keeps 2:1 from the height", layer(0, 100, 100, 100, 50), 110, 140, true, 160, 80},
        {"turned a quarter, the axes swap", layer(0, 100, 100, 10, 10, 90), 130, 120, false, 40, 60},
        {"far outside: held to 250", layer(0, 100, 100, 10, 10), 300, 300, false, 250, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmblemLayer l = c.l;
        tln::size_emblem_layer(l, c.mx, c.my, c.shift);
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.height, c.height);
    }
}

// Turns are whole degrees clockwise from straight up, measured from the layer's centre at (100,
// 100).
TEST(EmblemRules, TurningPointsTheTopAtThePointerAndShiftSnapsTo15Degrees)
{
    struct Case {
        float mx, my;
        bool snap;
        int turn;
    };
    // For (110, 50) the angle is about 11.3 degrees, which reads 11 free and 15 snapped. For (95,
    // 50) it is about 354.3, which snaps to a full circle and has to come back as 0, not 360.
    const Case cases[] = {
        {100, 50, false, 0},   {150, 100, false, 90}, {100, 150, false, 180}, {50, 100, false, 270},
        {150, 50, false, 45},  {110, 50, false, 11},  {110, 50, true, 15},    {106, 50, true, 0},
        {95, 50, true, 0},     {80, 50, true, 345},   {50, 55, true, 315},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mx << ", " << c.my << (c.snap ? " snapped" : ""));
        // Starts at 123 to show that the result depends on the pointer alone and not on the turn
        // before.
        EmblemLayer l = layer(0, 100, 100, 50, 50, 123);
        tln::turn_emblem_layer(l, c.mx, c.my, c.snap);
        EXPECT_EQ(l.turn, c.turn);
        EXPECT_LT(l.turn, 360);
    }
}

TEST(EmblemRules, AColourCodeIsSixHexDigitsAfterBlanksAndOneHash)
{
    struct Case {
        const char* text;
        bool taken;
        uint32_t rgb;
    };
    const Case cases[] = {
        {"#3264D2", true, 0x3264D2}, {"3264d2", true, 0x3264D2},   {" #abcdef ", true, 0xABCDEF},
        {"#GGGGGG", false, 0},       {"##abcdef", false, 0},       {"abcdef1", false, 0},
        {"#abcde", false, 0},        {"", false, 0},               {"#", false, 0},
        {"#ab cdef", false, 0},      {"0x1234", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A marker value: a refused text must leave the caller's colour as it was.
        uint32_t rgb = 0x777777;
        EXPECT_EQ(tln::parse_colour_code(c.text, rgb), c.taken);
        EXPECT_EQ(rgb, c.taken ? c.rgb : 0x777777u);
    }
}

// [SECTION] The canvas

TEST_F(EmblemMaker, AClickPicksTheUpperLayerAndEmptyCanvasDeselects)
{
    // The first two boxes span 50 to 110 and 90 to 150 across, so they share 90 to 110: x 100 hits
    // both and picks the upper, x 60 just the lower.
    open({layer(square, 80, 100, 60, 60), layer(square, 120, 100, 60, 60), layer(square, 160, 160, 10, 10)});
    // The maker opens with the top layer selected, and its handles would be hit before the layers.
    u.emblem_selected = -1;
    struct Case {
        float x, y;
        int selected;
    };
    const Case cases[] = {{100, 100, 1}, {60, 100, 0}, {140, 100, 1}, {20, 20, -1}, {160, 160, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        click_screen(at(c.x, c.y));
        EXPECT_EQ(u.emblem_selected, c.selected);
        click_screen(at(20, 20)); // none: no handles in the way of the next
    }
}

// The drags build on each other: each starts from the place, size and turn that the one before
// left.
TEST_F(EmblemMaker, DragsMoveSizeAndTurnTheSelectedLayer)
{
    open({layer(square, 100, 100, 100, 50)});
    drag({100, 110}, {130, 80});
    // The layer moves by the pointer's travel, 30 right and 30 up; its centre doesn't jump to the
    // grabbed point.
    EXPECT_EQ(layers()[0].across, 130);
    EXPECT_EQ(layers()[0].down, 70);

    // The lower right corner, Shift held: 100 x 50 stays 2:1.
    drag({180, 95}, {210, 70}, ImGuiMod_Shift);
    // The pointer ends 80 right of the centre (130, 70) and level with it: 160 wide, and half of
    // that high.
    EXPECT_EQ(layers()[0].width, 160);
    EXPECT_EQ(layers()[0].height, 80);

    // The ring, 16 units over the top's middle, turned with Shift: snapped.
    const float ring_y = 70 - 40 - 16;
    // The target lies 50 right of the centre and 20 above it, about 68.2 degrees, and the nearest
    // multiple of 15 is 75.
    drag({130, ring_y}, {180, 50}, ImGuiMod_Shift);
    EXPECT_EQ(layers()[0].turn % 15, 0);
    EXPECT_EQ(layers()[0].turn, 75);
    EXPECT_EQ(layers()[0].across, 130); // turning moves nothing
    // The release must end the drag, or the next pointer move would go on turning the layer.
    EXPECT_EQ(u.emblem_drag, 0);

    // A move never leaves the square.
    drag({130, 70}, {250, 250});
    // The pointer's travel would put the centre at (250, 250); both coordinates are held at 200.
    EXPECT_EQ(layers()[0].across, 200);
    EXPECT_EQ(layers()[0].down, 200);
}

TEST_F(EmblemMaker, TheRingIsTakenBeforeALayerUnderIt)
{
    // The second layer's box covers the first one's ring.
    open({layer(square, 100, 120, 40, 40), layer(square, 100, 84, 30, 30)});
    // Selected by hand, since the upper layer is the one selected on opening; the frame after it
    // draws the lower layer's ring.
    u.emblem_selected = 0;
    step();
    // Starts on the ring, 16 above the box top at 100, and ends level with the centre on its
    // right, a quarter turn.
    drag({100, 84}, {190, 120});
    EXPECT_EQ(u.emblem_selected, 0);
    EXPECT_NEAR(layers()[0].turn, 90, 1); // the pointer lands on whole pixels
    EXPECT_EQ(layers()[1].across, 100); // the upper layer stayed where it was
}

TEST_F(EmblemMaker, TheWheelTurnsFiveDegreesANotch)
{
    open({layer(square, 100, 100, 60, 60, 357)});
    // The pointer has to be over the canvas for the wheel to reach it.
    move_to(at(100, 100));
    ImGui::GetIO().AddMouseWheelEvent(0, 1);
    step();
    // Wraps both ways: 357 + 5 = 362 becomes 2, and two notches back from 2 give -8, which becomes
    // 352.
    EXPECT_EQ(layers()[0].turn, 2);
    ImGui::GetIO().AddMouseWheelEvent(0, -2);
    step();
    EXPECT_EQ(layers()[0].turn, 352);
}

// [SECTION] Keys and history

TEST_F(EmblemMaker, ArrowsNudgeDeleteRemovesAndTheUndoHistoryTakesThemBack)
{
    // The upper layer sits near two edges, so the larger steps run into them.
    open({layer(square, 100, 100, 60, 60), layer(square, 198, 3, 60, 60)});
    const std::vector<EmblemLayer> opened = layers();
    struct Case {
        ImGuiKey k, mod;
        int across, down;
    };
    // An arrow moves by 1 and with Shift by 5, held to 0 and 200: 199 + 5 stops at 200, and 3 - 5
    // stops at 0. Every row changes something, so each adds one step to the history.
    const Case cases[] = {{ImGuiKey_RightArrow, ImGuiKey_None, 199, 3},
                          {ImGuiKey_RightArrow, ImGuiMod_Shift, 200, 3},
                          {ImGuiKey_UpArrow, ImGuiMod_Shift, 200, 0},
                          {ImGuiKey_DownArrow, ImGuiKey_None, 200, 1},
                          {ImGuiKey_LeftArrow, ImGuiMod_Shift, 195, 1}};
    for (const Case& c : cases) {
        key(c.k, c.mod);
        EXPECT_EQ(layers()[1].across, c.across);
        EXPECT_EQ(layers()[1].down, c.down);
    }
    EXPECT_EQ(u.emblem_undo.size(), 5u);
    key(ImGuiKey_Delete);
    ASSERT_EQ(layers().size(), 1u);
    EXPECT_EQ(u.emblem_selected, 0); // the new last layer

    // Five nudges and the removal make six steps; undoing them all restores the removed layer too.
    for (int i = 0; i < 6; ++i) key(ImGuiKey_Z, ImGuiMod_Ctrl);
    EXPECT_EQ(layers(), opened);
    EXPECT_TRUE(u.emblem_undo.empty());
    key(ImGuiKey_Y, ImGuiMod_Ctrl);
    EXPECT_EQ(layers()[1].across, 199);
    // Undone once more, so that the other redo shortcut has the same step to bring back.
    key(ImGuiKey_Z, ImGuiMod_Ctrl);
    ImGui::GetIO().AddKeyEvent(ImGuiMod_Shift, true);
    key(ImGuiKey_Z, ImGuiMod_Ctrl); // with Shift: redo as well
    ImGui::GetIO().AddKeyEvent(ImGuiMod_Shift, false);
    EXPECT_EQ(layers()[1].across, 199);
    // A new change drops what could be redone.
    key(ImGuiKey_DownArrow);
    EXPECT_TRUE(u.emblem_redo.empty());
}

TEST_F(EmblemMaker, OneDragIsOneStepAndAHeldArrowOneStepARepeat)
{
    open({layer(square, 100, 100, 60, 60)});
    // The pointer moves six times while the button is down, yet the history gains a single step.
    drag({100, 100}, {160, 40});
    EXPECT_EQ(u.emblem_undo.size(), 1u);

    ImGui::GetIO().AddKeyEvent(ImGuiKey_LeftArrow, true);
    for (int i = 0; i < 60; ++i) step(); // a second: the first press and its repeats
    ImGui::GetIO().AddKeyEvent(ImGuiKey_LeftArrow, false);
    step();
    const int moved = 160 - layers()[0].across;
    // How often a held key repeats is the GUI's affair, so the test asks for several moves and
    // then ties the history to the actual number.
    EXPECT_GT(moved, 3);
    EXPECT_EQ(int(u.emblem_undo.size()), 1 + moved);
}

// The history holds 64 steps and drops the oldest: the first 6 of 70 changes can't be undone, so
// the layer stops at 6. The clicks beyond the 64th find nothing to undo.
TEST_F(EmblemMaker, AfterSeventyChangesUndoGoesBackSixtyFour)
{
    open({layer(square, 0, 100, 60, 60)});
    for (int i = 0; i < 70; ++i) key(ImGuiKey_RightArrow);
    ASSERT_EQ(layers()[0].across, 70);
    EXPECT_EQ(u.emblem_undo.size(), 64u);
    for (int i = 0; i < 70; ++i) click(undo_x, bottom_y);
    EXPECT_EQ(layers()[0].across, 6);
    EXPECT_EQ(u.emblem_redo.size(), 64u);
}

// [SECTION] Palette and layer buttons

TEST_F(EmblemMaker, APaletteTileAddsItsShapeOnTopInTheSelectedColour)
{
    open({layer(square, 100, 100, 60, 60, 0, 0xDC2824)});
    click(tile(7));
    ASSERT_EQ(layers().size(), 2u);
    // A new shape lands in the middle, 90 units a side and unturned, with just its colour taken
    // from the layer that was selected.
    EXPECT_EQ(layers()[1], layer(7, 100, 100, 90, 90, 0, 0xDC2824));
    EXPECT_EQ(u.emblem_selected, 1);

    click(617, 134); // the Pictures tab
    click_screen(at(5, 5)); // nothing selected: white
    click(tile(2));
    ASSERT_EQ(layers().size(), 3u);
    // The tile's place counts within its tab: the third tile of this one is shape 32.
    EXPECT_EQ(layers()[2], layer(32, 100, 100, 90, 90, 0, 0xFFFFFF));
}

TEST_F(EmblemMaker, A25thShapeIsRefusedWithANotice)
{
    // Exactly full, so one more shape by either way, tile or Copy, must be refused.
    open(std::vector<EmblemLayer>(24, layer(square, 100, 100, 20, 20)));
    const std::vector<EmblemLayer> full = layers();
    click(tile(0));
    EXPECT_EQ(layers(), full);
    const std::vector<std::string> shown = notices();
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        "An emblem holds 24 shapes: take one off to add another."),
              shown.end());
    click(copy_x, layer_buttons_y);
    EXPECT_EQ(layers(), full);
}

TEST_F(EmblemMaker, RaiseLowerCopyAndRemoveCarryTheSelection)
{
    // The middle layer is close to the far corner, so its shifted copy is held to 200 both ways.
    const EmblemLayer a = layer(1, 10, 10, 20, 20), b = layer(2, 195, 198, 20, 20), c = layer(3, 50, 50, 20, 20);
    open({a, b, c});
    u.emblem_selected = 1;
    struct Case {
        float x;
        std::vector<EmblemLayer> after;
        int selected;
    };
    EmblemLayer b_copy = b;
    b_copy.across = 200;
    b_copy.down = 200;
    // The rows run in order on the same emblem. A copy goes right above its original and becomes
    // selected. After a removal the selection keeps its index, now the layer that moved down into
    // it, or falls to the new last layer when the top one went.
    const Case cases[] = {
        {raise_x, {a, c, b}, 2},
        {raise_x, {a, c, b}, 2}, // the top one goes no higher
        {lower_x, {a, b, c}, 1},
        {copy_x, {a, b, b_copy, c}, 2},
        {remove_x, {a, b, c}, 2},
        {remove_x, {a, b}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        click(k.x, layer_buttons_y);
        EXPECT_EQ(layers(), k.after);
        EXPECT_EQ(u.emblem_selected, k.selected);
    }
    // The list shows the top layer first: its second row is the bottom one.
    click(785, 148 + 1 + 22 + 11);
    EXPECT_EQ(u.emblem_selected, 0);
}

TEST_F(EmblemMaker, StartOverEmptiesAndSurpriseMeSeedsByTimeAndCount)
{
    open(std::vector<EmblemLayer>(5, layer(square, 100, 100, 20, 20)));
    click(surprise_x, bottom_y);
    // The frame that took the click is the last one drawn.
    const uint32_t ms = tln::frame_seed(app.frame_time);
    // With five layers on the canvas the time seed is mixed with 39595; on the empty canvas below
    // it is used as it is.
    EXPECT_EQ(layers(), tln::random_starter_emblem(ms ^ 39595u).layers);
    EXPECT_EQ(u.emblem_selected, 2);

    click(start_over_x, bottom_y);
    EXPECT_TRUE(layers().empty());
    // No layer is left to select, and an index kept here would point past the end.
    EXPECT_EQ(u.emblem_selected, -1);
    click(surprise_x, bottom_y);
    EXPECT_EQ(layers(), tln::random_starter_emblem(tln::frame_seed(app.frame_time)).layers);
}

// [SECTION] Properties and colour

TEST_F(EmblemMaker, WithoutASelectionTheControlsEditNothing)
{
    open({layer(square, 100, 100, 60, 60, 0, 0x123456)});
    // A click near the canvas corner, away from the layer and its handles, clears the selection.
    click_screen(at(5, 5));
    ASSERT_EQ(u.emblem_selected, -1);
    const std::vector<EmblemLayer> before = layers();
    click(slider_right, across_y);
    click(swatch(4));
    click(456 + 6, 544 + 9); // Outline only
    EXPECT_EQ(layers(), before);
    // With nothing selected the colour controls fall back to white, not to the last layer's
    // colour.
    EXPECT_EQ(u.emblem_code_text, "#FFFFFF");
    // Controls that change nothing must not leave empty steps in the history either.
    EXPECT_TRUE(u.emblem_undo.empty());
}

TEST_F(EmblemMaker, SlidersCheckBoxesAndSwatchesEditTheSelectedLayer)
{
    // Shape 24 is chosen because the Weight slider works for it.
    open({layer(24, 100, 100, 60, 60, 0, 0x123456)});
    // A click past the end of a track gives that end's value, which makes the limits easy to
    // check.
    click(slider_left, across_y);
    EXPECT_EQ(layers()[0].across, 0);
    click(slider_right, across_y);
    EXPECT_EQ(layers()[0].across, 200);
    click(slider_right, 588 + 9); // Opacity
    EXPECT_EQ(layers()[0].opacity, 255);
    click(slider_left, 588 + 9);
    // The slider's least is 16 and not 0, so it can't make a layer vanish altogether.
    EXPECT_EQ(layers()[0].opacity, 16);
    click(slider_right, 566 + 9); // Weight: lit for the Snowflake
    EXPECT_EQ(tln::emblem_outline_weight(layers()[0].flags), 7);
    click(566 + 6, 544 + 9); // Mirrored
    // The weight lives in the flags from bit 1 up, so 7 is stored as 7 << 1 = 14, and ticking a
    // box must leave those bits alone.
    EXPECT_EQ(layers()[0].flags, tln::emblem_flag_mirrored | (7 << 1));
    click(456 + 6, 544 + 9); // Outline only
    EXPECT_EQ(layers()[0].flags, tln::emblem_flag_mirrored | (7 << 1) | tln::emblem_flag_outline);
    click(swatch(13));
    // Compares the whole layer: the swatch replaces the colour and keeps the place, opacity and
    // flags set before it.
    EXPECT_EQ(layers()[0], [] {
        EmblemLayer l = layer(24, 200, 100, 60, 60, 0, 0x3264D2);
        l.opacity = 16;
        l.flags = tln::emblem_flag_mirrored | (7 << 1) | tln::emblem_flag_outline;
        return l;
    }());
    EXPECT_EQ(u.emblem_code_text, "#3264D2");
}

TEST_F(EmblemMaker, TheColourCodeTakesSixDigitsAndLeavesOtherTextAsTyped)
{
    open({layer(square, 100, 100, 60, 60, 0, 0x123456)});
    EXPECT_EQ(u.emblem_code_text, "#123456");
    const ImVec2 field = {860, 557};
    struct Case {
        const char* typed;
        uint32_t rgb;
    };
    // A refused text leaves the colour of the row before it, so the order of the rows matters:
    // "abcdef1" has seven digits and keeps 0xABCDEF.
    const Case cases[] = {{"#GGGGGG", 0x123456}, {"#abcdef", 0xABCDEF}, {"abcdef1", 0xABCDEF},
                          {"8c46be", 0x8C46BE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        click(field);
        // Selects the field's old text, so that what is typed replaces it and isn't added to it.
        ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, true);
        ImGui::GetIO().AddKeyEvent(ImGuiKey_A, true);
        step();
        ImGui::GetIO().AddKeyEvent(ImGuiKey_A, false);
        // Ctrl has to be up before the characters come, as the GUI's text field ignores characters
        // typed with it held.
        ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, false);
        ImGui::GetIO().AddInputCharactersUTF8(c.typed);
        step();
        // A second frame, because the GUI can spread queued keys and characters over more than
        // one.
        step();
        const EmblemLayer& l = layers()[0];
        EXPECT_EQ(uint32_t(l.red) << 16 | uint32_t(l.green) << 8 | l.blue, c.rgb);
        click_screen(at(100, 100)); // leave the field
    }
}

// [SECTION] Confirm and Cancel

TEST_F(EmblemMaker, ConfirmSendsTheNormalisedMarkToTheClan)
{
    ClanMark mark;
    // Background and symbol differ from the defaults, to show that they travel along with the
    // layers.
    mark.background = 3;
    mark.symbol = 2;
    mark.layers = {layer(square, 100, 100, 60, 60)};
    tln::open_emblem_maker(app, mark, true);
    step();
    // Written straight into the working copy, since the controls can't produce such a value.
    layers()[0].flags = 0xff; // out of range: normalised on Confirm
    click(confirm_x, bottom_y);
    EXPECT_FALSE(u.emblem_open);
    const std::vector<eng::json::Value> sent = marks_sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].find("op").as_string(), "mark");
    ClanMark expected = mark;
    expected.layers[0].flags = 0xff;
    expected.normalise();
    EXPECT_EQ(ClanMark::from_json(sent[0].find("mark")), expected);
    // The mark kept for founding a clan still has its defaults: a mark for the clan doesn't pass
    // through it.
    EXPECT_EQ(u.found_mark, (ClanMark{1, 0, 1, {}}));
}

TEST_F(EmblemMaker, ConfirmForAFoundingKeepsTheLayersAndCancelChangesNothing)
{
    open({layer(square, 100, 100, 60, 60)}, false);
    key(ImGuiKey_RightArrow);
    click(confirm_x, bottom_y);
    EXPECT_FALSE(u.emblem_open);
    // Moved by the arrow from 100 to 101, which shows that the edited layers were kept and not
    // those handed in.
    EXPECT_EQ(u.found_mark.layers, (std::vector<EmblemLayer>{layer(square, 101, 100, 60, 60)}));
    EXPECT_TRUE(marks_sent().empty());

    for (bool for_clan : {true, false}) {
        SCOPED_TRACE(for_clan);
        const ClanMark kept = u.found_mark;
        // Two ways out with the same result: the Cancel button and the point (889, 104) in the
        // window's upper right corner.
        for (const ImVec2 way : {ImVec2(cancel_x, bottom_y), ImVec2(902 - 13, 92 + 12)}) {
            open({layer(square, 50, 50, 60, 60)}, for_clan);
            // Makes a real change first; without one, leaving could not be told apart from
            // confirming an untouched emblem.
            key(ImGuiKey_RightArrow);
            click(way);
            EXPECT_FALSE(u.emblem_open);
            EXPECT_EQ(u.emblem_drag, 0);
            EXPECT_EQ(u.found_mark, kept);
            EXPECT_TRUE(marks_sent().empty());
            // One more frame, so that the check for the window looks at one drawn wholly after it
            // closed.
            step();
            EXPECT_FALSE(shown("Emblem"));
        }
    }
}

} // namespace
