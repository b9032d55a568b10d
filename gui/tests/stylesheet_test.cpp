// Style sheets: what a sheet sets, every error with its line and nothing
// applied, the bounds on what a stranger's sheet may cost, the watched file
// (dated with utimensat, never waited for) and the selector scopes.
#include "gui/style/stylesheet.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "gui/style/theme_switch.h"
#include "gui/tests/dated_file.h"
#include "gui/tests/theme_frame_fixture.h"

namespace {

using namespace TlnGui;
using guitest::same;
using guitest::same_colours;
using guitest::shot;
using guitest::style_is;
using guitest::StyleShot;

// Adds to the shared fixture a loader and a colour lookup; the frame stepping, the temporary
// folder and the watched file's path come from the base. With the default of 0 ms a sheet applies
// at once, so most tests can read the style right after load, without running frames.
class Stylesheet : public guitest::ThemeFrame {
protected:
    static StylesheetResult load(const std::string& text, float ms = 0.0f)
    {
        // The length is passed explicitly, so the text is bounded by it and not by a closing zero.
        return LoadStylesheet(text.data(), text.size(), ms);
    }
    static const ImVec4& colour(ImGuiCol slot) { return ImGui::GetStyle().Colors[slot]; }
};

// The colours a seed made from the current style with some roles replaced
// generates.
void expect_seed_with(std::initializer_list<std::pair<ThemeRole, ImVec4>> roles, const ImVec4* actual)
{
    // The seed is read from the style as it is at the time of the call. Callers therefore copy the
    // sheet's result out and put the old colours back first; otherwise the expectation would be
    // built from the result it is meant to check.
    ThemeSeed seed = ThemeSeedFromStyle();
    for (const auto& r : roles) seed.Colors[r.first] = r.second;
    ImVec4 want[ImGuiCol_COUNT];
    GenerateThemeColors(seed, want);
    // Exact comparison works because the sheet is expected to go through the same generator with
    // the same seed.
    for (int i = 0; i < ImGuiCol_COUNT; ++i)
        EXPECT_TRUE(same(actual[i], want[i])) << StyleColorNames[i].Name;
}

TEST_F(Stylesheet, EmptySheetRegeneratesFromTheCurrentSeed)
{
    // Worked out before the load, because the load overwrites the very colours the seed is derived
    // from.
    ImVec4 want[ImGuiCol_COUNT];
    GenerateThemeColors(ThemeSeedFromStyle(), want);
    const StylesheetResult r = load("");
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(same_colours(ImGui::GetStyle().Colors, want));
    // Only comments and blanks: the same.
    EXPECT_TRUE(load(" \n\t/* nothing */ \r\n").ok);
}

TEST_F(Stylesheet, RootPrimaryReachesEveryPrimarySlot)
{
    // Two copies are needed: the old colours to rebuild the expected seed from, and the sheet's
    // result, which is taken out of the style before the old ones go back in.
    ImVec4 before[ImGuiCol_COUNT], after[ImGuiCol_COUNT];
    std::memcpy(before, ImGui::GetStyle().Colors, sizeof before);
    ASSERT_TRUE(load(":root { primary: #ff0000; }").ok);
    std::memcpy(after, ImGui::GetStyle().Colors, sizeof after);
    const ImVec4 red(1, 0, 0, 1);
    // These slots take the primary colour unchanged, so they can be compared with pure red
    // directly, without running the generator.
    for (ImGuiCol slot : {ImGuiCol_ButtonActive, ImGuiCol_CheckMark, ImGuiCol_SliderGrab, ImGuiCol_TabSelected,
                          ImGuiCol_NavCursor, ImGuiCol_CheckboxSelectedBg})
        EXPECT_TRUE(same(after[slot], red)) << StyleColorNames[slot].Name;
    // Guards against a starting style that was red already, where the loop above would prove
    // nothing.
    EXPECT_FALSE(same(after[ImGuiCol_ButtonActive], before[ImGuiCol_ButtonActive]));
    // Everything else comes from the old style's seed.
    std::memcpy(ImGui::GetStyle().Colors, before, sizeof before);
    expect_seed_with({{ThemeRolePrimary, red}}, after);
}

TEST_F(Stylesheet, SelectorsSetTheirRolesAndRoundings)
{
    ImVec4 before[ImGuiCol_COUNT];
    std::memcpy(before, ImGui::GetStyle().Colors, sizeof before);
    // Covers the ways to reach a role: accent and Button's background both lead to primary,
    // Button:hover to secondary. The radius of 3 is replaced for buttons by the later rounding of
    // 5. The unknown selector Other and the unknown property shadow are accepted and have no
    // effect.
    const std::string sheet = ":root { accent: #00ff00; text-dim: #123456; radius: 3px }\n"
                              "Button { background: $accent; rounding: 5 }\n"
                              "Button:hover { background: #0000ff }\n"
                              "Window { background: #102030; border: #405060; rounding: 7px }\n"
                              "Text { color: #abc }\n"
                              "Other { background: #ffffff } Window { shadow: #ffffff }\n";
    // The second load runs only when the check fails, to fetch the error text for the message.
    ASSERT_TRUE(load(sheet).ok) << load(sheet).error;
    ImVec4 after[ImGuiCol_COUNT];
    std::memcpy(after, ImGui::GetStyle().Colors, sizeof after);
    // The old colours go back before the seed is built; the roundings aren't part of this copy, so
    // they can still be checked at the end.
    std::memcpy(ImGui::GetStyle().Colors, before, sizeof before);
    // Channels are byte values over 255. The short form doubles each digit, so #abc in the sheet
    // is expected as AA, BB, CC.
    auto hex = [](int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); };
    expect_seed_with({{ThemeRolePrimary, hex(0, 255, 0)},
                      {ThemeRoleSecondary, hex(0, 0, 255)},
                      {ThemeRoleBackground, hex(0x10, 0x20, 0x30)},
                      {ThemeRoleBorder, hex(0x40, 0x50, 0x60)},
                      {ThemeRoleText, hex(0xAA, 0xBB, 0xCC)},
                      {ThemeRoleTextDim, hex(0x12, 0x34, 0x56)}},
                     after);
    EXPECT_EQ(ImGui::GetStyle().FrameRounding, 5.0f) << "the later declaration wins";
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, 7.0f);
}

TEST_F(Stylesheet, ValuesReadByTheirRules)
{
    struct Case {
        const char* value;
        ImVec4 text;
    };
    // lighten adds its amount to the red, green and blue channels rather than moving them a share
    // of the way to white: 0x80 is 128, so 128/255 + 0.1 is about 0.602. darken subtracts in the
    // same way, and alpha stays as it was.
    const float g = 128.0f / 255.0f + 0.1f;
    const Case cases[] = {
        {"#abc", {0xAA / 255.0f, 0xBB / 255.0f, 0xCC / 255.0f, 1.0f}},
        {"#AbCdEf", {0xAB / 255.0f, 0xCD / 255.0f, 0xEF / 255.0f, 1.0f}},
        {"#00000080", {0, 0, 0, 128 / 255.0f}},
        {"lighten(#808080, 10%)", {g, g, g, 1.0f}},
        {"lighten( #808080 , 0.1 )", {g, g, g, 1.0f}},
        {"darken(#000000, 0.5)", {0, 0, 0, 1.0f}},
        {"darken(#ffffff80, 25%)", {0.75f, 0.75f, 0.75f, 128 / 255.0f}},
        {"lighten(lighten(#000, 20%), 30%)", {0.5f, 0.5f, 0.5f, 1.0f}},
        {"lighten(#000, #fff)", {0, 0, 0, 1}}, // a colour as amount counts 0
        {"lighten(#808080, inf)", {1, 1, 1, 1}},
        {"darken(#808080, 1e30%)", {0, 0, 0, 1}},
        {"lighten(#808080, nan)", {0, 0, 0, 1}}, // still a colour within 0..1
        {"$c", {0.2f, 0.4f, 0.6f, 1.0f}},
        {"lighten($c, $n)", {0.7f, 0.9f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        // The variables precede their use, as they must. #336699 is 0.2, 0.4, 0.6, and 50% is the
        // number 0.5, so lighten($c, $n) gives 0.7, 0.9 and 1.1, the last held at 1.
        const std::string sheet = std::string(":root { c: #336699; n: 50% }\nText { color: ") + c.value + " }";
        const StylesheetResult r = load(sheet);
        ASSERT_TRUE(r.ok) << c.value << ": " << r.error;
        const ImVec4 t = colour(ImGuiCol_Text);
        // The tolerance allows for float rounding in the sums; the nested lighten reaches 0.5 in
        // two steps.
        EXPECT_NEAR(t.x, c.text.x, 1e-6f) << c.value;
        EXPECT_NEAR(t.y, c.text.y, 1e-6f) << c.value;
        EXPECT_NEAR(t.z, c.text.z, 1e-6f) << c.value;
        EXPECT_NEAR(t.w, c.text.w, 1e-6f) << c.value;
    }
}

TEST_F(Stylesheet, LooseLayoutIsAccepted)
{
    // Line breaks for ";", a comment between any tokens, a closing comment
    // left open at the end.
    const std::string sheet = ":root\n{\n  primary: #f00\n  secondary:/* c */#0f0\n  text /* c */ : #00f;;\n}"
                              "Window{rounding:4}/* never closed";
    // The sheet fails on one point only, the doubled ";" on its fifth line; the rest of its loose
    // layout is accepted in the next load.
    const StylesheetResult r = load(sheet);
    // The stray second ";" stands where a property should begin.
    EXPECT_FALSE(r.ok);
    // A ";" ends a declaration and can't stand on its own, so it isn't skipped like a blank.
    EXPECT_STREQ(r.error, "line 5: expected a property");

    // The same sheet with a single ";". It also has no space between "}" and "Window", and the
    // comment left open at the end is no error.
    const std::string fixed = ":root\n{\n  primary: #f00\n  secondary:/* c */#0f0\n  text /* c */ : #00f;\n}"
                              "Window{rounding:4}/* never closed";
    ASSERT_TRUE(load(fixed).ok) << load(fixed).error;
    // Each of the three slots takes its role's colour unchanged: primary, secondary and text.
    EXPECT_TRUE(same(colour(ImGuiCol_ButtonActive), ImVec4(1, 0, 0, 1)));
    EXPECT_TRUE(same(colour(ImGuiCol_TabHovered), ImVec4(0, 1, 0, 1)));
    EXPECT_TRUE(same(colour(ImGuiCol_Text), ImVec4(0, 0, 1, 1)));
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, 4.0f);
}

TEST_F(Stylesheet, WrongKindsAndNegativeRoundingsAreIgnored)
{
    // Two different starting values, so that a rounding that was reset or swapped would be seen.
    ImGui::GetStyle().WindowRounding = 3.0f;
    ImGui::GetStyle().FrameRounding = 2.0f;
    const ImVec4 primary = colour(ImGuiCol_ButtonActive);
    // These are valid by syntax, so the load succeeds, but a negative rounding, a colour where a
    // number belongs and a number where a colour belongs are dropped one by one.
    ASSERT_TRUE(load("Window { rounding: -2 } Button { rounding: #fff; background: 5 } :root { radius: -1 }").ok);
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, 3.0f);
    EXPECT_EQ(ImGui::GetStyle().FrameRounding, 2.0f);
    EXPECT_TRUE(same(colour(ImGuiCol_ButtonActive), primary));
}

TEST_F(Stylesheet, ErrorsNameTheirLineAndApplyNothing)
{
    struct Case {
        const char* sheet;
        const char* error;
    };
    const Case cases[] = {
        {"Button { background: $accent; }\n:root { accent: #f00; }", "line 1: unknown variable"},
        {":root {\n  a: #12345;\n}", "line 2: invalid hex color"},
        {":root { a: #; }", "line 1: invalid hex color"},
        {":root { a: #1234567; }", "line 1: invalid hex color"},
        {":root {\n a: lighten(1, 10%);\n}", "line 2: function expects a color"},
        {":root {\n  a: 1;\n  b: 2;", "line 3: unterminated block"},
        {"Window { rounding: 4 }\n}", "line 2: expected a selector"},
        {"{ a: 1 }", "line 1: expected a selector"},
        {"Button background: 1", "line 1: expected '{'"},
        {"Button", "line 1: expected '{'"},
        {":root { ; }", "line 1: expected a property"},
        {":root { a 1 }", "line 1: expected ':'"},
        {":root { a: }", "line 1: expected a value"},
        {":root { a: px }", "line 1: expected a value"},
        {":root { a:", "line 1: unexpected end of value"},
        {":root { a: lighten(#fff", "line 1: expected ',' in function"},
        {":root { a: lighten #fff, 1)", "line 1: expected '(' after function"},
        {":root { a: darken(#fff, 1 }", "line 1: expected ')' after function"},
        {":root { a: lighten(#fff,\n\n", "line 3: unexpected end of value"},
        {"/* a\n b\n */ Text { color: $x }", "line 3: unknown variable"},
        {"Text { color: $ }", "line 1: unknown variable"},
        {"Text { color: darken }", "line 1: expected '(' after function"},
        {"Text{color:darken", "line 1: expected a value"}, // fewer than 7 bytes left: not a function
    };
    for (const Case& c : cases) {
        // Set to 1 for each case, so the 9 from the declarations put in front would show if
        // anything were applied before the error.
        ImGui::GetStyle().WindowRounding = 1.0f;
        ImGui::GetStyle().FrameRounding = 1.0f;
        // Declarations before the error set things a successful sheet
        // would apply.
        const std::string sheet = std::string("Window { rounding: 9; background: #ff00ff }\n") + c.sheet;
        // Taken after the roundings are set, so it describes exactly the style the failed load
        // must leave behind.
        const StyleShot before = shot();
        const StylesheetResult r = load(sheet, 0.0f);
        EXPECT_FALSE(r.ok) << c.sheet;
        // One line more for the declarations put in front.
        int line = 0;
        ASSERT_EQ(std::sscanf(c.error, "line %d", &line), 1);
        const std::string want = "line " + std::to_string(line + 1) + std::strchr(c.error, ':');
        EXPECT_EQ(std::string(r.error), want) << c.sheet;
        EXPECT_TRUE(style_is(before)) << c.sheet;
        EXPECT_FALSE(IsThemeTransitionActive());
        // Alone, at its own line.
        EXPECT_STREQ(load(c.sheet, 200.0f).error, c.error);
        EXPECT_FALSE(IsThemeTransitionActive()) << "a failed sheet starts no blend";
    }
}

TEST_F(Stylesheet, NullTextAndUnreadableFilesGiveTheirTexts)
{
    const StyleShot before = shot();
    // A null pointer is an error even with a length, and has a text of its own without a line
    // number.
    StylesheetResult r = LoadStylesheet(nullptr, 10, 0.0f);
    EXPECT_FALSE(r.ok);
    EXPECT_STREQ(r.error, "null stylesheet text");
    // Past the size bound a file is not read at all, whatever it holds.
    std::string big(1024 * 1024 + 1, ' ');
    ASSERT_TRUE(eng::fs::write_text_atomic(folder.path + "/big.css", big));
    // A missing file, a folder and an oversized file share one error text, so a caller can't tell
    // them apart by it.
    for (const std::string& path : {folder.path + "/missing.css", folder.path, folder.path + "/big.css"}) {
        r = LoadStylesheetFile(path.c_str(), 0.0f);
        EXPECT_FALSE(r.ok) << path;
        EXPECT_STREQ(r.error, "could not open stylesheet file") << path;
    }
    r = LoadStylesheetFile(nullptr, 0.0f);
    EXPECT_STREQ(r.error, "could not open stylesheet file");
    EXPECT_TRUE(style_is(before));
    // At the bound it is read.
    const std::string rule = "Window { rounding: 12.5 }\n";
    // The rule is padded with blanks to exactly 1048576 bytes, the largest size that is still
    // read.
    big = rule + std::string(1024 * 1024 - rule.size(), ' ');
    ASSERT_TRUE(eng::fs::write_text_atomic(folder.path + "/big.css", big));
    EXPECT_TRUE(LoadStylesheetFile((folder.path + "/big.css").c_str(), 0.0f).ok);
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, 12.5f);
}

std::string nested_lighten(int levels)
{
    std::string v;
    for (int i = 0; i < levels; ++i) v += "lighten(";
    v += "#000";
    for (int i = 0; i < levels; ++i) v += ", 0.001)";
    return ":root {\n a: " + v + "\n}";
}

TEST_F(Stylesheet, NestingStopsAt256Values)
{
    // 255 calls around the colour: 256 values deep, the most there may be.
    StylesheetResult r = load(nested_lighten(255));
    EXPECT_TRUE(r.ok) << r.error;
    // One more call makes 257 values counting the colour itself, one past the limit.
    r = load(nested_lighten(256));
    EXPECT_FALSE(r.ok);
    EXPECT_STREQ(r.error, "line 2: nesting too deep");
    // Far deeper input costs no more stack: it stops at the same depth.
    r = load(nested_lighten(100000));
    EXPECT_STREQ(r.error, "line 2: nesting too deep");
}

TEST_F(Stylesheet, TenThousandVariablesKeepTheFirst64)
{
    std::string sheet = ":root {\n";
    char line[32];
    // Variable N stands on line N + 2, and its value is its own number, so a rounding read back
    // tells which variable was used.
    for (int i = 0; i < 10000; ++i) {
        std::snprintf(line, sizeof line, "v%d: %d;\n", i, i);
        sheet += line;
    }
    sheet += "}\n";
    // v63 is the 64th name and the last one kept. The thousands after it are dropped without an
    // error, so the sheet as a whole still loads.
    ASSERT_TRUE(load(sheet + "Window { rounding: $v63 }").ok);
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, 63.0f);
    const StylesheetResult r = load(sheet + "Window { rounding: $v64 }");
    EXPECT_FALSE(r.ok);
    EXPECT_STREQ(r.error, "line 10003: unknown variable");
    // A name already there takes a new value even when the table is full.
    ASSERT_TRUE(load(sheet + ":root { v0: 0.5 } Window { rounding: $v0 }").ok);
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, 0.5f);
}

TEST_F(Stylesheet, LongNamesStopAt63)
{
    const std::string name(63, 'n');
    // The full 63 characters work both where the name is set and where it is used after the "$".
    ASSERT_TRUE(load(":root { " + name + ": 6 } Window { rounding: $" + name + " }").ok);
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, 6.0f);
    // The 64th character starts the next token, which is no ":".
    const StylesheetResult r = load(":root { " + name + "x: 6 }");
    EXPECT_STREQ(r.error, "line 1: expected ':'");
}

TEST_F(Stylesheet, AnimatedLoadBlendsAndHoldsTheRoundings)
{
    const ImVec4 before = colour(ImGuiCol_WindowBg);
    // With a blend time the load still returns at once: the target is accepted, while the
    // background keeps its old colour until frames have run.
    ASSERT_TRUE(load("Window { background: #ff0000; rounding: 6 }", 100.0f).ok);
    EXPECT_TRUE(IsThemeTransitionActive());
    EXPECT_TRUE(same(colour(ImGuiCol_WindowBg), before));
    // Part of the way through, the colour has to be neither the old one nor the new one.
    step(5);
    EXPECT_FALSE(same(colour(ImGuiCol_WindowBg), before));
    EXPECT_FALSE(same(colour(ImGuiCol_WindowBg), ImVec4(1, 0, 0, 1)));
    // Once the blend is over, the slot must hold the exact target and not a value close to it, and
    // the sheet's rounding must still be in place.
    run_out();
    EXPECT_FALSE(IsThemeTransitionActive());
    EXPECT_TRUE(same(colour(ImGuiCol_WindowBg), ImVec4(1, 0, 0, 1)));
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, 6.0f);
}

using WatchedSheet = Stylesheet;

// WatchedSheet is another name for the same fixture class, which groups the tests of the watched
// file in a suite of their own.
TEST_F(WatchedSheet, NewModificationTimeReloads)
{
    // The modification time is set by hand, so the test decides when a file counts as changed and
    // doesn't depend on the clock or on how finely the file system keeps time.
    ASSERT_TRUE(guitest::write_dated(file, "Window { rounding: 3 }", 1700000000));
    // Watching doesn't load the sheet: the rounding of 3 in it must not reach the style in the
    // frames that follow.
    WatchStylesheet(file.c_str());
    const StyleShot before = shot();
    step(3);
    EXPECT_TRUE(style_is(before)) << "the time it was watched with is no change";

    // One second later is enough. The change is picked up by running a frame, with no call to load
    // from the test.
    ASSERT_TRUE(guitest::write_dated(file, "Window { rounding: 4; background: #00ff00 }", 1700000001));
    step();
    EXPECT_TRUE(IsThemeTransitionActive()) << "the poll blends the change in";
    run_out();
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, 4.0f);
    EXPECT_TRUE(same(colour(ImGuiCol_WindowBg), ImVec4(0, 1, 0, 1)));

    // Rewritten under the same second: not seen.
    ASSERT_TRUE(guitest::write_dated(file, "Window { rounding: 8 }", 1700000001));
    step(3);
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, 4.0f);
    // A sheet with an error leaves the style; the next good one reloads.
    ASSERT_TRUE(guitest::write_dated(file, "Window { rounding: 8 ", 1700000002));
    const StyleShot good = shot();
    step(3);
    EXPECT_TRUE(style_is(good));
    // The failure doesn't end the watch; a later time is again taken as a change.
    ASSERT_TRUE(guitest::write_dated(file, "Window { rounding: 8 }", 1700000003));
    step();
    run_out();
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, 8.0f);
}

TEST_F(WatchedSheet, NullOrAMissingFileWatchesNothing)
{
    ASSERT_TRUE(guitest::write_dated(file, "Window { rounding: 3 }", 1700000000));
    WatchStylesheet(file.c_str());
    // Passing null drops the file watched before, so its later rewrite with a newer time goes
    // unseen.
    WatchStylesheet(nullptr);
    ASSERT_TRUE(guitest::write_dated(file, "Window { rounding: 5 }", 1700000100));
    const StyleShot before = shot();
    step(3);
    EXPECT_TRUE(style_is(before));

    // Watched before it exists: it loads once it appears.
    const std::string later = folder.path + "/later.css";
    // Naming a file that isn't there is allowed. The watch stays in place while frames run, and
    // the file's first appearance counts as the change, without a second call.
    WatchStylesheet(later.c_str());
    step(2);
    EXPECT_TRUE(style_is(before));
    ASSERT_TRUE(guitest::write_dated(later, "Window { rounding: 5 }", 1700000200));
    step();
    run_out();
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, 5.0f);
}

TEST_F(Stylesheet, ScopesPushTheirSelectorsColours)
{
    frame([&] {
        // The internal context is needed to see the size of the colour stack, the measure of what
        // a scope pushed.
        ImGuiContext& g = *ImGui::GetCurrentContext();
        const int stack = g.ColorStack.Size;
        // Taken before any push, because pushed colours are written into the style that the seed
        // is derived from.
        const ThemeSeed seed = ThemeSeedFromStyle();
        struct Case {
            const char* selector;
            int count;
        };
        // Selectors must match exactly, so the lower-case name, the hover form and null push no
        // colours. They still open a scope and need a pop of their own.
        const Case cases[] = {{"Button", 2}, {"Window", 1}, {"Text", 1}, {"button", 0}, {"Button:hover", 0},
                              {nullptr, 0}};
        int depth = 0;
        for (const Case& c : cases) {
            const int top = g.ColorStack.Size;
            // The return value is the scope's index, counted from 0, and it goes up for scopes
            // without colours too.
            EXPECT_EQ(PushStylesheetScope(c.selector), depth++);
            EXPECT_EQ(g.ColorStack.Size - top, c.count) << (c.selector ? c.selector : "null");
        }
        // Checked with all six scopes open: Button's two colours and Window's one go to different
        // slots, so the later scopes leave them in place.
        EXPECT_TRUE(same(colour(ImGuiCol_Button), seed.Colors[ThemeRolePrimary]));
        EXPECT_TRUE(same(colour(ImGuiCol_ButtonHovered), seed.Colors[ThemeRoleSecondary]));
        EXPECT_TRUE(same(colour(ImGuiCol_WindowBg), seed.Colors[ThemeRoleBackground]));
        // Six pops for six scopes. Each takes back as many colours as its own push added, which
        // brings the stack to its starting size.
        for (size_t i = 0; i < std::size(cases); ++i) PopStylesheetScope();
        EXPECT_EQ(g.ColorStack.Size, stack);
        PopStylesheetScope();
        EXPECT_EQ(g.ColorStack.Size, stack) << "popping an empty stack does nothing";
    });
}

TEST_F(Stylesheet, SeventeenthScopeIsRefusedAndItsPopPopsNothing)
{
    frame([&] {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        const int stack = g.ColorStack.Size;
        // Window pushes one colour per scope, so the 16 scopes that fit, with indices 0 to 15, can
        // be counted directly as 16 colours.
        for (int i = 0; i < 16; ++i) ASSERT_EQ(PushStylesheetScope("Window"), i);
        // A refused push returns -1 and adds no colour, yet it is remembered, so that the pop
        // belonging to it can be matched.
        EXPECT_EQ(PushStylesheetScope("Button"), -1);
        EXPECT_EQ(PushStylesheetScope("Text"), -1);
        EXPECT_EQ(g.ColorStack.Size - stack, 16);
        // These two pops answer the two refused pushes and leave the 16 real scopes alone. Code
        // that pairs each push with a pop therefore stays balanced without looking at the return
        // value.
        PopStylesheetScope();
        PopStylesheetScope();
        EXPECT_EQ(g.ColorStack.Size - stack, 16);
        for (int i = 0; i < 16; ++i) PopStylesheetScope();
        EXPECT_EQ(g.ColorStack.Size, stack);
        // Index 0 shows that both the scopes and the count of refused pushes are back at zero.
        EXPECT_EQ(PushStylesheetScope("Text"), 0) << "room again once popped";
        PopStylesheetScope();
    });
}

} // namespace
