// The Crosshair and Fidelity tabs and the macro page of the Options window
// over a bare application, driven by clicks, drags and typing at the
// window's classic places; what they leave in the working copy, the live
// settings, the file and the session.
#include <imgui.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ui/tests/options_rig.h"

namespace {

using menutest::read_file;
using menutest::read_settings;

// Adds shorthands for the two tabs and the macro page to the shared rig. crosshair() and style()
// return references into the working copy, so a test that assigns through them changes what the
// window edits and leaves app.settings alone until confirm().
struct OptionsTabs : menutest::OptionsRig {
    tln::Crosshair& crosshair() { return edit().crosshair; }
    tln::FidelityStyle& style() { return edit().fidelity_style; }
    // The offset lands the click inside the box rather than on its corner: tick(198, 398) clicks
    // at (204, 407).
    void tick(float x, float y) { click(x + 6, y + 9); } // a check box at (x, y)
    // Along a left column slider's track (302 to 500 with a printed value),
    // from its middle to the place a value in low..high would have.
    void drag_left_slider(float y, float low, float high, float value)
    {
        // Values low to high map onto x 307 to 449. Length 9.8 in 1 to 30 gives 307 + 142 * 8.8 /
        // 29, about 350. The place is not clamped, so a value outside the range drags past the end
        // of the track.
        const float x = 307 + 142 * (value - low) / (high - low);
        drag(380, y + 9, x, y + 9);
    }
    void drag_right_slider(float y, float low, float high, float value)
    {
        // The same 142 pixel span as on the left, starting at 633. Opacity -40 in 60 to 255 gives
        // about 560, well left of the track, which is how the tests overshoot an end.
        const float x = 633 + 142 * (value - low) / (high - low);
        drag(704, y + 9, x, y + 9);
    }
    void type(const char* text)
    {
        // ImGui queues the characters and hands them to the active field during a frame, so a
        // field must have been clicked first and frames must run before the text is looked at.
        ImGui::GetIO().AddInputCharactersUTF8(text);
        run(2);
    }
    void press(ImGuiKey key)
    {
        // Down and up get a frame each, so that two presses of one key in a row count as two
        // separate presses.
        ImGui::GetIO().AddKeyEvent(key, true);
        run(1);
        ImGui::GetIO().AddKeyEvent(key, false);
        run(1);
    }
    // The macro field of row i (0 to 9).
    void click_macro(int i)
    {
        // Rows 0 to 4 stand in the left column and 5 to 9 in the right, 26 pixels apart. Row 7 is
        // the third of the right column: x 644, y 244 + 52 + 10 = 306.
        click((i < 5 ? 198 : 524) + 120.0f, 244 + 26.0f * float(i % 5) + 10);
    }
    void open_fidelity(bool on)
    {
        // Both flags go into the live settings before open(), because the working copy is taken
        // from them there. Without fidelity_found the window has five tabs and would clamp tab 5
        // to tab 4.
        app.settings.fidelity_found = true;
        app.settings.fidelity = on;
        open(0, 5);
    }
};

// [SECTION] Crosshair

TEST_F(OptionsTabs, StartFromStepsOverThePresetsAndKeepsColourEdgeAndAim)
{
    struct Case {
        const char* what;
        int from; // -1: the player's own (Classic with a gap of 4)
        int step;
        int to;
    };
    // The presets run from 0 to 6 and wrap both ways. A crosshair that matches none counts as
    // standing outside the list: left enters at the last preset, right at the first.
    const Case cases[] = {
        {"own, left", -1, -1, 6},      {"own, right", -1, 1, 0}, {"Fine, right", 6, 1, 0},
        {"Classic, left", 0, -1, 6},   {"Dot, right", 4, 1, 5},
    };
    for (const Case& c : cases) {
        open(0, 4);
        tln::Crosshair own;
        // A gap of 4 is enough to make the default crosshair match no preset, which preset_of()
        // would report as -1.
        if (c.from < 0)
            own.gap = 4;
        else
            tln::Settings::apply_crosshair_preset(own, c.from, own);
        // These are the player's choices that a preset must not touch. preset_of() has to ignore
        // them as well, or the preset reached by the step would not be recognised below.
        own.red = 255, own.green = 96, own.blue = 208, own.alpha = 61;
        own.outline = false;
        own.follow_spread = false;
        crosshair() = own;
        if (c.step < 0)
            left_arrow(262);
        else
            right_arrow(262);
        EXPECT_EQ(crosshair().preset_of(), c.to) << c.what;
        // The expected value comes from the same preset function, with own passed as the source of
        // the kept fields. The comparison then covers the whole crosshair and not just the
        // preset's number.
        tln::Crosshair want;
        tln::Settings::apply_crosshair_preset(want, c.to, own);
        EXPECT_EQ(crosshair(), want) << c.what << ": colour, opacity, edge and aim kept";
        EXPECT_EQ(app.settings.crosshair, tln::Crosshair{}) << c.what << ": the working copy only";
        // Closing without saving lets the next case open on unchanged live settings.
        cancel();
    }
}

// A crosshair must draw something. Whenever a click would leave lines, ring and dot all off, the
// dot is switched on.
TEST_F(OptionsTabs, TurningEverythingOffLeavesTheDot)
{
    open(0, 4);
    crosshair().ring = true;
    // The ring goes first, while the lines still draw. That leaves the lines as the last thing
    // visible, so that turning them off is what brings in the dot.
    tick(198, 398); // Ring off
    EXPECT_FALSE(crosshair().ring);
    tick(198, 286); // Lines off: nothing would be drawn
    EXPECT_FALSE(crosshair().lines);
    EXPECT_TRUE(crosshair().dot);
    // The dot cannot be taken away alone either.
    tick(198, 376);
    // The click did clear the box, but with lines and ring off the rule sets the dot again at
    // once.
    EXPECT_TRUE(crosshair().dot);
    // With the lines back it can.
    tick(198, 286);
    tick(198, 376);
    EXPECT_TRUE(crosshair().lines);
    EXPECT_FALSE(crosshair().dot);
}

TEST_F(OptionsTabs, RowsThatDoNotApplyIgnoreInput)
{
    struct Case {
        const char* what;
        // Plain function pointers are enough here, because lambdas without captures convert to
        // them. The test object is handed to act as an argument instead of being captured.
        void (*set)(tln::Crosshair&);
        void (*act)(OptionsTabs&);
    };
    // The dot is set along with clearing the lines, so the state already obeys the rule that
    // something is drawn and the window has no reason to change it. The ring is off by default, so
    // neither lines nor ring remain for Thickness and Gap.
    const auto no_lines = [](tln::Crosshair& c) {
        c.lines = false;
        c.dot = true;
    };
    const Case cases[] = {
        {"Upper line without lines", no_lines, [](OptionsTabs& t) { t.tick(348, 286); }},
        {"Length without lines", no_lines,
         [](OptionsTabs& t) { t.drag_left_slider(308, 1, 30, 25); }},
        {"Thickness without lines or ring", no_lines,
         [](OptionsTabs& t) { t.drag_left_slider(330, 1, 6, 5); }},
        {"Gap without lines or ring", no_lines,
         [](OptionsTabs& t) { t.drag_left_slider(352, 0, 20, 15); }},
        {"Dot size without the dot", [](tln::Crosshair&) {},
         [](OptionsTabs& t) { t.drag_left_slider(376, 0.5f, 6, 5); }},
        {"Ring size without the ring", [](tln::Crosshair&) {},
         [](OptionsTabs& t) { t.drag_left_slider(398, 1, 30, 25); }},
    };
    for (const Case& c : cases) {
        open(0, 4);
        c.set(crosshair());
        // One frame runs before the snapshot, so anything the window itself adjusts while drawing
        // is already in it, and a later difference can come from the input alone.
        run(1);
        const tln::Crosshair before = crosshair();
        c.act(*this);
        EXPECT_EQ(crosshair(), before) << c.what;
        cancel();
    }
    // The gap still answers to a ring alone.
    open(0, 4);
    // Gap needs lines or ring, not both. With the ring alone the drag ends at x 413.5, three
    // quarters along the track, and stores 15.
    crosshair().lines = false;
    crosshair().ring = true;
    drag_left_slider(352, 0, 20, 15);
    EXPECT_EQ(crosshair().gap, 15);
}

TEST_F(OptionsTabs, DraggedSizesAreStoredWhole)
{
    struct Case {
        const char* what;
        float y, low, high, dragged_to;
        // A pointer to member lets one loop check a different field for each row of the table.
        float tln::Crosshair::*field;
        float stored;
    };
    // The drag aims between whole numbers and the stored value must be the nearest one. Thickness
    // 4.3 in 1 to 6 ends at x 400.7 and is kept as 4.
    const Case cases[] = {
        {"Length near 9.8", 308, 1, 30, 9.8f, &tln::Crosshair::length, 10},
        {"Gap near 2.7", 352, 0, 20, 2.7f, &tln::Crosshair::gap, 3},
        {"Thickness near 4.3", 330, 1, 6, 4.3f, &tln::Crosshair::thickness, 4},
        {"Ring near 7.8", 398, 1, 30, 7.8f, &tln::Crosshair::ring_radius, 8},
    };
    for (const Case& c : cases) {
        open(0, 4);
        // The ring is off by default and its size row would then ignore the drag.
        crosshair().ring = true;
        drag_left_slider(c.y, c.low, c.high, c.dragged_to);
        EXPECT_EQ(crosshair().*c.field, c.stored) << c.what;
        cancel();
    }
    // A half from the file is rounded away from zero on the first frame.
    open(0, 4);
    // The two halves tell the ways of rounding apart: rounding to even would also turn 9.5 into
    // 10, but would turn 2.5 into 2 rather than 3.
    crosshair().length = 9.5f;
    crosshair().gap = 2.5f;
    run(1);
    EXPECT_EQ(crosshair().length, 10);
    EXPECT_EQ(crosshair().gap, 3);
    // The dot's size keeps its tenths.
    crosshair().dot = true;
    drag_left_slider(376, 0.5f, 6, 3.3f);
    // Checks for a remaining fraction and not for 3.3 itself, since the value reached depends on
    // which pixel the drag ends on.
    EXPECT_NE(crosshair().dot_size, std::round(crosshair().dot_size));
}

TEST_F(OptionsTabs, ColourSlidersAndSwatches)
{
    open(0, 4);
    // Starts well above the minimum, so that reaching 60 proves the drag moved the value. The
    // opacity's range begins at 60, not 0, so this slider cannot make the crosshair invisible.
    crosshair().alpha = 200;
    drag_right_slider(354, 60, 255, -40); // Opacity past the left end
    EXPECT_EQ(crosshair().alpha, 60);
    // 300 maps to about x 800, beyond the track's end at 775, and the colour stops at 255.
    drag_right_slider(288, 0, 255, 300); // Red past the right end
    EXPECT_EQ(crosshair().red, 255);
    drag_right_slider(310, 0, 255, -10); // Green past the left end
    EXPECT_EQ(crosshair().green, 0);

    struct Case {
        int swatch;
        int red, green, blue;
    };
    // Swatch 0 comes last on purpose: it leaves red at 120, the value the click between two
    // swatches is checked against.
    const Case cases[] = {{1, 255, 72, 60}, {7, 96, 140, 255}, {0, 120, 255, 90}};
    for (const Case& c : cases) {
        // Swatches start 37 pixels apart and the click goes 15 pixels in, so swatch 7 is clicked
        // at x 524 + 259 + 15 = 798.
        click(524 + 37.0f * float(c.swatch) + 15, 271);
        EXPECT_EQ(crosshair().red, c.red) << c.swatch;
        EXPECT_EQ(crosshair().green, c.green) << c.swatch;
        EXPECT_EQ(crosshair().blue, c.blue) << c.swatch;
        EXPECT_EQ(crosshair().alpha, 60) << c.swatch << ": the opacity kept";
    }
    // Between two swatches nothing is picked.
    click(524 + 30 + 3, 271);
    // x 557 falls in the gap between swatch 0, which ends at 554, and swatch 1, which starts at
    // 561. Picking swatch 1 would have made red 255.
    EXPECT_EQ(crosshair().red, 120);
}

TEST_F(OptionsTabs, CheckboxesEditTheWorkingCopyAndConfirmWritesTheLine)
{
    open(0, 4);
    tick(198, 422); // Dark edge off
    tick(348, 422); // Opens with your aim off
    tick(348, 286); // Upper line off: a T
    // Dropping the upper line turns the default crosshair into preset 5. The edge and aim boxes
    // cleared before it do not stand in the way of the match.
    EXPECT_EQ(crosshair().preset_of(), 5);
    confirm();
    // Reading the file back checks the written line itself; the last expectation then ties the
    // live settings to the same value.
    const tln::Crosshair saved = read_settings(settings_file).crosshair;
    EXPECT_FALSE(saved.outline);
    EXPECT_FALSE(saved.follow_spread);
    EXPECT_FALSE(saved.top_line);
    EXPECT_EQ(app.settings.crosshair, saved);
}

// [SECTION] Fidelity

TEST_F(OptionsTabs, FidelityOffLeavesEveryOtherRowInert)
{
    struct Case {
        const char* what;
        void (*act)(OptionsTabs&);
    };
    // The rows cover both columns and the different controls: arrows, sliders and check boxes. An
    // input that works with the switch on must do nothing here.
    const Case cases[] = {
        {"Look", [](OptionsTabs& t) { t.right_arrow(284); }},
        {"Contact shadow", [](OptionsTabs& t) { t.right_arrow(308); }},
        {"Strength", [](OptionsTabs& t) { t.drag_left_slider(330, 0, 1.5f, 1.2f); }},
        {"Lights on surfaces", [](OptionsTabs& t) { t.tick(198, 376); }},
        {"Sun and moon", [](OptionsTabs& t) { t.tick(198, 490); }},
        {"Highlights", [](OptionsTabs& t) { t.right_column_arrow(262, 1); }},
        {"Exposure", [](OptionsTabs& t) { t.drag_right_slider(284, 0.5f, 2, 1.8f); }},
        {"Glow", [](OptionsTabs& t) { t.tick(524, 396); }},
        {"Smooth gradients", [](OptionsTabs& t) { t.tick(674, 442); }},
        {"Render scale", [](OptionsTabs& t) { t.right_column_arrow(466, 1); }},
    };
    for (const Case& c : cases) {
        open_fidelity(false);
        c.act(*this);
        // Nothing in this test changes the live style, so the working copy opens with the defaults
        // and must still equal them after the input.
        EXPECT_EQ(style(), tln::FidelityStyle{}) << c.what;
        EXPECT_FALSE(edit().fidelity) << c.what;
        cancel();
    }
    // The switch itself steps either way and lights the rows.
    open_fidelity(false);
    // With just two states, left from Off arrives at On just as right would.
    left_arrow(262);
    EXPECT_TRUE(edit().fidelity);
    // The same click as in the table above, now with the switch on, shows that the place was right
    // and the row was merely inert.
    tick(198, 376);
    EXPECT_FALSE(style().lights);
    right_arrow(262);
    EXPECT_FALSE(edit().fidelity);
    EXPECT_FALSE(app.settings.fidelity);
}

TEST_F(OptionsTabs, ALookReplacesTheBlockButThePlayersOwnFour)
{
    open_fidelity(true);
    // The four values a look leaves alone. They must not count when the current look is recognised
    // either: with them changed the style still has to pass for Subtle, or the two steps would not
    // end at Cinematic.
    style().render_scale = 0.75f;
    style().dither = false;
    style().smooth_edges = false;
    style().exposure = 1.4f;
    right_arrow(284); // Subtle to Rich
    right_arrow(284); // to Cinematic
    tln::FidelityStyle want;
    // Looks are numbered from 0, so Cinematic is 2. The four own values are put back afterwards
    // because apply_style() is used here on a default style.
    tln::Settings::apply_style(want, 2);
    want.render_scale = 0.75f;
    want.dither = false;
    want.smooth_edges = false;
    want.exposure = 1.4f;
    EXPECT_EQ(style(), want);

    struct Case {
        const char* what;
        int step;
        int look;
    };
    // A style that matches no look is entered from the ends, as with the crosshair presets. The
    // right step comes last and leaves Subtle, from which the final left step wraps.
    const Case from_own[] = {{"left", -1, 3}, {"right", 1, 0}};
    for (const Case& c : from_own) {
        style().vignette = 0.5f; // no look has it
        // Stops the test if the changed vignette still matched a look, since the steps would then
        // start from a listed place and prove nothing.
        ASSERT_EQ(tln::Settings::style_of(style()), -1);
        if (c.step < 0)
            left_arrow(284);
        else
            right_arrow(284);
        EXPECT_EQ(tln::Settings::style_of(style()), c.look) << c.what;
    }
    // From Subtle, left wraps to Clean.
    left_arrow(284);
    EXPECT_EQ(tln::Settings::style_of(style()), 3);
}

TEST_F(OptionsTabs, ContactShadowStepsWrapAndOffGreysItsSliders)
{
    open_fidelity(true);
    // The strengths run from 0 to 3. A stored 9 is treated as 3, so one step right wraps to 0
    // instead of going on to 10.
    style().shade = 9; // hand-edited: shown as High
    right_arrow(308);
    EXPECT_EQ(style().shade, 0);
    const tln::FidelityStyle before = style();
    drag_left_slider(330, 0, 1.5f, 1.2f);
    drag_left_slider(352, 16, 160, 120);
    EXPECT_EQ(style(), before) << "Strength and Reach with no contact shadow";
    left_arrow(308);
    EXPECT_EQ(style().shade, 3);
    drag_left_slider(352, 16, 160, 120);
    // The 144 units of Reach share 142 pixels, about one unit a pixel, so the tolerance of 3
    // allows for a few pixels of slack in the drag.
    EXPECT_NEAR(style().shade_radius, 120, 3);

    // The sliders beside a box follow it.
    style().sun = false;
    // The same drag is made twice, with the box off and then on. The first must change nothing and
    // the second must raise the value.
    const float corona = style().corona;
    drag(400, 499, 480, 499);
    EXPECT_EQ(style().corona, corona);
    style().sun = true;
    drag(400, 499, 480, 499);
    EXPECT_GT(style().corona, corona);
}

TEST_F(OptionsTabs, RenderScaleShowsTheNearestStepAndStepsFromIt)
{
    struct Shown {
        float stored;
        int index;
    };
    // A stored scale need not be in the list, so the nearest entry is shown: 0.58 goes to 0.5 and
    // 0.59 to 0.67, on either side of 0.585. Values beyond the ends take the end entry. NaN is
    // near nothing and needs an answer of its own, index 4.
    const Shown shown[] = {
        {0.78f, 2},  {0.925f, 4}, {0.5f, 0}, {0.58f, 0}, {0.59f, 1},
        {2.0f, 7},   {9.0f, 7},   {0.01f, 0}, {1.1f, 4}, {1.13f, 5},
        {std::numeric_limits<float>::quiet_NaN(), 4},
    };
    for (const Shown& s : shown)
        EXPECT_EQ(tln::shown_render_scale(s.stored), s.index) << s.stored;

    struct Step {
        float stored;
        int step;
        float after;
    };
    // A step counts from the entry shown, not from the stored number. 0.78 is shown as index 2, so
    // right gives 0.85 and left 0.67; past either end the list wraps.
    const Step steps[] = {
        {0.78f, 1, 0.85f}, {0.78f, -1, 0.67f}, {2.0f, 1, 0.5f}, {0.5f, -1, 2.0f}, {0.925f, 1, 1.25f},
    };
    for (const Step& s : steps) {
        open_fidelity(true);
        style().render_scale = s.stored;
        right_column_arrow(466, s.step);
        // Exact equality is right here, because a step stores the entry of the list and does no
        // arithmetic on the old scale.
        EXPECT_EQ(style().render_scale, s.after) << s.stored << " " << s.step;
        cancel();
    }
}

TEST_F(OptionsTabs, TheSizeNoteFollowsTheFramesOwnArithmetic)
{
    struct Case {
        int32_t width, height;
        float scale;
        const char* text;
    };
    // Sides are rounded to the nearest pixel: 1920 * 0.67 = 1286.4 gives 1286 and 1080 * 0.67 =
    // 723.6 gives 724. Each side is then held within 16 to 8192 by itself, so 6000 x 900 doubled
    // becomes 8192 x 1800 and loses its shape. A scale of 1.01 gets no ending, unlike 1.5.
    const Case cases[] = {
        {1600, 900, 0.5f, "The match is drawn at 800 x 450, then enlarged."},
        {1600, 900, 1.0f, "The match is drawn at 1600 x 900."},
        {1600, 900, 1.01f, "The match is drawn at 1616 x 909."},
        {1600, 900, 1.5f, "The match is drawn at 2400 x 1350, then made finer."},
        {1600, 900, 0.01f, "The match is drawn at 16 x 16, then enlarged."},
        {1920, 1080, 0.67f, "The match is drawn at 1286 x 724, then enlarged."},
        {6000, 900, 2.0f, "The match is drawn at 8192 x 1800, then made finer."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::render_size_note(c.width, c.height, c.scale), c.text);
}

TEST_F(OptionsTabs, FidelityConfirmWritesTheBlockAndCancelDropsIt)
{
    open_fidelity(true);
    right_column_arrow(466, -1); // 85%
    tick(524, 396);              // Glow off
    cancel();
    EXPECT_EQ(app.settings.fidelity_style, tln::FidelityStyle{});
    // The file is empty and not merely unchanged: neither opening the window nor cancelling it
    // writes anything.
    EXPECT_TRUE(read_file(settings_file).empty());

    open_fidelity(true);
    right_column_arrow(466, -1);
    tick(524, 396);
    confirm();
    const tln::Settings saved = read_settings(settings_file);
    // The scale has to survive being written as text and read again without losing a bit.
    EXPECT_EQ(saved.fidelity_style.render_scale, 0.85f);
    EXPECT_FALSE(saved.fidelity_style.glow);
    EXPECT_EQ(app.settings.fidelity_style, saved.fidelity_style);
}

// [SECTION] Macros

TEST_F(OptionsTabs, EachFieldEditsItsOwnMacro)
{
    struct Case {
        int row;
        size_t macro; // said with Alt and this digit
    };
    // Row i edits macro (i + 1) % 10, the order of the digit keys, so the tenth row belongs to
    // macro 0.
    const Case cases[] = {{0, 1}, {4, 5}, {5, 6}, {9, 0}};
    open(2, 0);
    for (const Case& c : cases) {
        click_macro(c.row);
        const std::string line = "line " + std::to_string(c.row);
        type(line.c_str());
        EXPECT_EQ(edit().macros[c.macro], line) << c.row;
    }
    confirm();
    const std::string file = read_file(settings_file);
    EXPECT_NE(file.find("macro_0 = line 9"), std::string::npos) << file;
    EXPECT_NE(file.find("macro_1 = line 0"), std::string::npos) << file;
    // Row 1 was left empty, and an empty macro gets no line in the file.
    EXPECT_EQ(file.find("macro_2"), std::string::npos) << file;
}

TEST_F(OptionsTabs, AMacroHoldsSixtyBytesAndNoBrokenLetter)
{
    struct Case {
        const char* what;
        std::string typed;
        std::string kept;
    };
    // The limit counts bytes, not letters. The two-byte letter fits 30 times into 60 bytes. The
    // euro sign after 59 letters would need bytes 60 to 62, so it is dropped whole instead of
    // being cut.
    const Case cases[] = {
        {"70 letters", std::string(70, 'a'), std::string(60, 'a')},
        {"multi-byte letters", [] {
             std::string s;
             for (int i = 0; i < 41; ++i) s += "\xc3\xa9"; // e acute
             return s;
         }(),
         [] {
             std::string s;
             for (int i = 0; i < 30; ++i) s += "\xc3\xa9";
             return s;
         }()},
        {"a three-byte letter across the limit", std::string(59, 'b') + "\xe2\x82\xac",
         std::string(59, 'b')},
        {"10 KB pasted", std::string(10240, 'x'), std::string(60, 'x')},
    };
    for (const Case& c : cases) {
        open(2, 0);
        // Row 2 edits macro 3. The cancel() at the end of each case leaves the field empty for the
        // next one.
        click_macro(2);
        type(c.typed.c_str());
        EXPECT_EQ(edit().macros[3], c.kept) << c.what;
        cancel();
    }
}

TEST_F(OptionsTabs, AMacroInDoubleQuotesKeepsThemThroughTheFile)
{
    struct Case {
        const char* typed;
    };
    // Quotes are part of the text the player typed. A pair with nothing between them must not come
    // back empty, a # inside them must not start a comment, and a single quote needs no partner.
    const Case cases[] = {{"\"Go go go\""}, {"\"\""}, {"\" # not a comment \""}, {"\"half"}};
    for (const Case& c : cases) {
        // confirm() in the round before left its text in the live settings, and the new text would
        // be typed into it.
        app.settings.macros[1].clear();
        open(2, 0);
        click_macro(0);
        type(c.typed);
        // Makes sure the typing arrived whole, so that a difference after reading the file is down
        // to the writing or the reading.
        ASSERT_EQ(edit().macros[1], c.typed);
        confirm();
        EXPECT_EQ(read_settings(settings_file).macros[1], c.typed) << read_file(settings_file);
    }
}

TEST_F(OptionsTabs, AnEmptiedMacroLeavesTheFile)
{
    app.settings.macros[3] = "Go";
    app.settings.macros[7] = "Hold";
    // The file must hold macro_3 beforehand, or its absence at the end would show nothing.
    ASSERT_TRUE(tln::Settings::save(app.settings));
    ASSERT_NE(read_file(settings_file).find("macro_3"), std::string::npos);
    open(2, 0);
    click_macro(2);
    // The click may put the caret anywhere in the text. End moves it behind the last letter, so
    // two Backspaces remove both letters of "Go".
    press(ImGuiKey_End);
    press(ImGuiKey_Backspace);
    press(ImGuiKey_Backspace);
    EXPECT_EQ(edit().macros[3], "");
    confirm();
    const std::string file = read_file(settings_file);
    EXPECT_EQ(file.find("macro_3"), std::string::npos) << file;
    EXPECT_NE(file.find("macro_7 = Hold"), std::string::npos) << file;
}

TEST_F(OptionsTabs, GlobalChatReachesTheSessionOnlyOnConfirm)
{
    ASSERT_TRUE(app.settings.global_chat);
    open(2, 0);
    tick(198, 416);
    EXPECT_FALSE(edit().global_chat);
    cancel();
    EXPECT_TRUE(app.settings.global_chat);
    // The session holds its own copy of the choice, as a number. It must not follow the check box
    // while the window is merely open.
    EXPECT_EQ(app.session.global_chat, 1);
    EXPECT_TRUE(read_file(settings_file).empty());

    // Opening again takes a fresh working copy with the chat on, so a single click turns it off
    // once more.
    open(2, 0);
    tick(198, 416);
    confirm();
    EXPECT_FALSE(app.settings.global_chat);
    EXPECT_EQ(app.session.global_chat, 0);
    EXPECT_FALSE(read_settings(settings_file).global_chat);
}

TEST_F(OptionsTabs, ResetOnTheMacroPageEmptiesEveryLine)
{
    app.settings.macros[0] = "Zero";
    app.settings.macros[9] = "Nine";
    app.settings.global_chat = false;
    open(2, 0);
    // The Reset button sits at the same place on every page; here it acts on the macro page, which
    // also owns the global chat choice.
    click(232, 616);
    for (const std::string& m : edit().macros) EXPECT_EQ(m, "");
    EXPECT_TRUE(edit().global_chat);
    EXPECT_EQ(app.settings.macros[0], "Zero") << "until Confirm";
}

} // namespace
