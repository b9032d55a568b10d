// Themes from seeds: the preset seeds, the 63 generated colours against the
// generator's table (written here as role formulas), the switch at once and
// blended over frames of 10 ms, role and seed pushes and the watched style
// file.
#include "gui/style/theme_switch.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "gui/tests/dated_file.h"
#include "gui/tests/theme_frame_fixture.h"

namespace {

using namespace TlnGui;

using guitest::same;
using guitest::same_colours;
using guitest::shot;
using guitest::style_is;
using guitest::StyleShot;

using ThemeSwitch = guitest::ThemeFrame;

// ThemePreset takes plain numbers, and 7 is the first one past the last preset.
TEST(ThemeSeeds, PresetsAndNumbersOutsideThemFallBackToDark)
{
    const ThemeSeed dark = GetThemePresetSeed(0);
    for (ThemePreset p : {9, 7, -1, 1000})
        for (int r = 0; r < ThemeRoleCount; ++r) EXPECT_TRUE(same(GetThemePresetSeed(p).Colors[r], dark.Colors[r]));
    struct Case {
        ThemePreset preset;
        ThemeRole role;
        ImVec4 colour;
    };
    // A sample of roles from each preset, compared with no tolerance, so a preset value that
    // differs in its last bit fails. Several have an alpha below 1, which shows that the seed
    // carries alpha too.
    const Case cases[] = {
        {0, ThemeRoleBackground, {0.06f, 0.06f, 0.06f, 1.0f}},
        {0, ThemeRoleSecondary, {0.26f, 0.59f, 0.98f, 0.67f}},
        {1, ThemeRoleText, {0.0f, 0.0f, 0.0f, 1.0f}},
        {1, ThemeRoleOverlay, {0.2f, 0.2f, 0.2f, 1.0f}},
        {2, ThemeRolePrimary, {0.4f, 0.4f, 0.8f, 1.0f}},
        {3, ThemeRoleOverlay, {0.0f, 0.0f, 0.0f, 0.6f}},
        {3, ThemeRoleSecondary, {1.0f, 0.475f, 0.776f, 1.0f}},
        {4, ThemeRoleBackground, {0.18f, 0.204f, 0.251f, 1.0f}},
        {4, ThemeRoleBorder, {0.263f, 0.298f, 0.369f, 0.6f}},
        {5, ThemeRoleError, {0.976f, 0.149f, 0.447f, 1.0f}},
        {5, ThemeRoleSuccess, {0.651f, 0.886f, 0.18f, 1.0f}},
        {6, ThemeRoleTextDim, {0.659f, 0.6f, 0.518f, 1.0f}},
        {6, ThemeRoleInfo, {0.557f, 0.753f, 0.486f, 1.0f}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same(GetThemePresetSeed(c.preset).Colors[c.role], c.colour))
            << "preset " << c.preset << " role " << c.role;
}

// How each slot is made from the seed: a role as it is, with d added to its
// r, g, b (kept in 0..1), a mix of two roles (then d added), or a role with
// a new alpha.
enum Op { Role, Plus, Mix, Alpha };
// One row of the table below. The meaning of t depends on op: the weight of b in a Mix, the new
// alpha in an Alpha. An operand that op does not use is left 0, which is still a valid role index,
// so expected() may read it.
struct Formula {
    ImGuiCol slot;
    Op op;
    int a, b;
    float t, d;
};
// Short names for the table. They index ThemeSeed::Colors, so their order has to be that of
// ThemeRole.
enum { Bg, Surface, Border, Primary, Secondary, Text, Dim, Error, Warning, Success, Info, Overlay };

// The columns are slot, op, a, b, t and d. TabDimmed, for one, is halfway from Bg to Surface and
// then 0.08 darker. Rows name their slot, so their order does not matter to the test that walks
// them.
const Formula formulas[] = {
    {ImGuiCol_Text, Role, Text, 0, 0, 0},
    {ImGuiCol_TextDisabled, Role, Dim, 0, 0, 0},
    {ImGuiCol_WindowBg, Role, Bg, 0, 0, 0},
    {ImGuiCol_ChildBg, Plus, Surface, 0, 0, -0.04f},
    {ImGuiCol_PopupBg, Plus, Surface, 0, 0, 0.04f},
    {ImGuiCol_Border, Role, Border, 0, 0, 0},
    {ImGuiCol_BorderShadow, Alpha, Border, 0, 0.08f, 0},
    {ImGuiCol_FrameBg, Mix, Bg, Surface, 0.6f, 0},
    {ImGuiCol_FrameBgHovered, Mix, Surface, Secondary, 0.3f, 0},
    {ImGuiCol_FrameBgActive, Mix, Surface, Primary, 0.4f, 0},
    {ImGuiCol_TitleBg, Plus, Bg, 0, 0, -0.15f},
    {ImGuiCol_TitleBgActive, Mix, Bg, Primary, 0.25f, 0},
    {ImGuiCol_TitleBgCollapsed, Alpha, Bg, 0, 0.75f, 0},
    {ImGuiCol_MenuBarBg, Plus, Bg, 0, 0, -0.15f},
    {ImGuiCol_ScrollbarBg, Role, Bg, 0, 0, 0},
    {ImGuiCol_ScrollbarGrab, Role, Border, 0, 0, 0},
    {ImGuiCol_ScrollbarGrabHovered, Role, Secondary, 0, 0, 0},
    {ImGuiCol_ScrollbarGrabActive, Role, Primary, 0, 0, 0},
    {ImGuiCol_CheckMark, Role, Primary, 0, 0, 0},
    {ImGuiCol_CheckboxSelectedBg, Role, Primary, 0, 0, 0},
    {ImGuiCol_SliderGrab, Role, Primary, 0, 0, 0},
    {ImGuiCol_SliderGrabActive, Plus, Primary, 0, 0, 0.15f},
    {ImGuiCol_Button, Mix, Surface, Primary, 0.35f, 0},
    {ImGuiCol_ButtonHovered, Mix, Surface, Secondary, 0.5f, 0},
    {ImGuiCol_ButtonActive, Role, Primary, 0, 0, 0},
    {ImGuiCol_Header, Mix, Surface, Primary, 0.2f, 0},
    {ImGuiCol_HeaderHovered, Mix, Surface, Secondary, 0.35f, 0},
    {ImGuiCol_HeaderActive, Mix, Surface, Primary, 0.45f, 0},
    {ImGuiCol_Separator, Role, Border, 0, 0, 0},
    {ImGuiCol_SeparatorHovered, Role, Secondary, 0, 0, 0},
    {ImGuiCol_SeparatorActive, Role, Primary, 0, 0, 0},
    {ImGuiCol_ResizeGrip, Alpha, Border, 0, 0.2f, 0},
    {ImGuiCol_ResizeGripHovered, Role, Secondary, 0, 0, 0},
    {ImGuiCol_ResizeGripActive, Role, Primary, 0, 0, 0},
    {ImGuiCol_InputTextCursor, Role, Text, 0, 0, 0},
    {ImGuiCol_TabHovered, Role, Secondary, 0, 0, 0},
    {ImGuiCol_Tab, Mix, Bg, Surface, 0.5f, 0},
    {ImGuiCol_TabSelected, Role, Primary, 0, 0, 0},
    {ImGuiCol_TabSelectedOverline, Plus, Primary, 0, 0, 0.1f},
    {ImGuiCol_TabDimmed, Mix, Bg, Surface, 0.5f, -0.08f},
    {ImGuiCol_TabDimmedSelected, Mix, Bg, Surface, 0.5f, -0.04f},
    {ImGuiCol_TabDimmedSelectedOverline, Alpha, Border, 0, 0.6f, 0},
    {ImGuiCol_PlotLines, Role, Secondary, 0, 0, 0},
    {ImGuiCol_PlotLinesHovered, Role, Primary, 0, 0, 0},
    {ImGuiCol_PlotHistogram, Mix, Primary, Secondary, 0.5f, 0},
    {ImGuiCol_PlotHistogramHovered, Role, Primary, 0, 0, 0},
    {ImGuiCol_TableHeaderBg, Plus, Surface, 0, 0, -0.1f},
    {ImGuiCol_TableBorderStrong, Role, Border, 0, 0, 0},
    {ImGuiCol_TableBorderLight, Alpha, Border, 0, 0.5f, 0},
    {ImGuiCol_TableRowBg, Alpha, Bg, 0, 0.0f, 0},
    {ImGuiCol_TableRowBgAlt, Alpha, Surface, 0, 0.15f, 0},
    {ImGuiCol_TextLink, Plus, Primary, 0, 0, 0.08f},
    {ImGuiCol_TextSelectedBg, Alpha, Primary, 0, 0.35f, 0},
    {ImGuiCol_TreeLines, Role, Border, 0, 0, 0},
    {ImGuiCol_DragDropTarget, Role, Warning, 0, 0, 0},
    {ImGuiCol_DragDropTargetBg, Alpha, Warning, 0, 0.15f, 0},
    {ImGuiCol_UnsavedMarker, Role, Warning, 0, 0, 0},
    {ImGuiCol_NavCursor, Role, Primary, 0, 0, 0},
    {ImGuiCol_NavWindowingHighlight, Alpha, Primary, 0, 0.7f, 0},
    {ImGuiCol_NavWindowingDimBg, Alpha, Overlay, 0, 0.2f, 0},
    {ImGuiCol_ModalWindowDimBg, Alpha, Overlay, 0, 0.35f, 0},
    {ImGuiCol_DockingPreview, Alpha, Primary, 0, 0.7f, 0},
    {ImGuiCol_DockingEmptyBg, Role, Bg, 0, 0, 0},
};
// A change in the number of ImGui's colours stops the build here until the table has a row for
// each. It counts rows and does not notice a slot named twice.
static_assert(sizeof formulas / sizeof formulas[0] == ImGuiCol_COUNT, "one formula a slot");

// Used on r, g and b after an offset; alpha does not pass through it.
float clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Works out one slot by the table alone, without calling the generator, so that the two can be
// compared.
ImVec4 expected(const ThemeSeed& s, const Formula& f)
{
    const ImVec4 a = s.Colors[f.a], b = s.Colors[f.b];
    switch (f.op) {
    case Role:
        return a;
    case Alpha:
        // The role's own alpha is replaced, not scaled: a border with alpha 0.5 gives a
        // BorderShadow of 0.08, not 0.04.
        return ImVec4(a.x, a.y, a.z, f.t);
    case Plus:
        // The offset is the same for the three channels and leaves alpha as it was. A background
        // of 0.06 with -0.15 would be -0.09 and is held at 0.
        return ImVec4(clamp01(a.x + f.d), clamp01(a.y + f.d), clamp01(a.z + f.d), a.w);
    case Mix: {
        // Alpha is mixed along with the colour. For FrameBg and the seed of the test below, red is
        // 0.12 + (0.50 - 0.12) * 0.6 = 0.348 and alpha is 0.9 + (0.8 - 0.9) * 0.6 = 0.84.
        ImVec4 m(a.x + (b.x - a.x) * f.t, a.y + (b.y - a.y) * f.t, a.z + (b.z - a.z) * f.t, a.w + (b.w - a.w) * f.t);
        // A mix of channels in 0..1 with a weight in 0..1 cannot leave that range, so only an
        // offset calls for the clamp.
        if (f.d == 0) return m;
        return ImVec4(clamp01(m.x + f.d), clamp01(m.y + f.d), clamp01(m.z + f.d), m.w);
    }
    }
    // Reached only with an op outside the enum; it gives every path a return value.
    return {};
}

TEST(ThemeSeeds, EverySlotFollowsItsFormula)
{
    // Distinct roles, some near the ends so the clamps show.
    ThemeSeed seed;
    // In ThemeRole's order. Surface's blue of 0.02 goes below 0 in ChildBg, and Primary's blue of
    // 0.95 goes past 1 in SliderGrabActive. The differing alphas show where alpha is kept, mixed
    // or replaced.
    const ImVec4 roles[ThemeRoleCount] = {
        {0.12f, 0.20f, 0.05f, 0.9f}, {0.50f, 0.45f, 0.02f, 0.8f}, {0.60f, 0.50f, 0.70f, 0.5f},
        {0.20f, 0.60f, 0.95f, 1.0f}, {0.90f, 0.30f, 0.50f, 0.7f}, {0.97f, 0.96f, 0.95f, 1.0f},
        {0.40f, 0.41f, 0.42f, 1.0f}, {0.33f, 0.0f, 0.0f, 1.0f},  {1.00f, 0.70f, 0.10f, 1.0f},
        {0.0f, 0.33f, 0.0f, 1.0f},   {0.0f, 0.0f, 0.33f, 1.0f},  {0.05f, 0.06f, 0.07f, 0.5f},
    };
    for (int r = 0; r < ThemeRoleCount; ++r) seed.Colors[r] = roles[r];
    ImVec4 out[ImGuiCol_COUNT];
    // The colours go into a plain array, so this test needs neither a style nor an ImGui context
    // of its own.
    GenerateThemeColors(seed, out);
    for (const Formula& f : formulas) {
        const ImVec4 e = expected(seed, f);
        // The small tolerance leaves the generator free to do its float steps in another order.
        // The names make a failure readable, as StyleColorNames is indexed by slot.
        EXPECT_NEAR(out[f.slot].x, e.x, 1e-6f) << StyleColorNames[f.slot].Name;
        EXPECT_NEAR(out[f.slot].y, e.y, 1e-6f) << StyleColorNames[f.slot].Name;
        EXPECT_NEAR(out[f.slot].z, e.z, 1e-6f) << StyleColorNames[f.slot].Name;
        EXPECT_NEAR(out[f.slot].w, e.w, 1e-6f) << StyleColorNames[f.slot].Name;
    }
}

TEST(ThemeSeeds, DarkSeedClampsTheTitleAtBlack)
{
    ImVec4 out[ImGuiCol_COUNT];
    GenerateThemeColors(GetThemePresetSeed(0), out);
    // For greys: the three channels are held against one value with a tolerance, while alpha has
    // to match exactly.
    auto near = [](const ImVec4& c, float v, float a) {
        return std::fabs(c.x - v) < 1e-6f && std::fabs(c.y - v) < 1e-6f && std::fabs(c.z - v) < 1e-6f && c.w == a;
    };
    // Both come from the dark surface of 0.14: 0.04 less for the child, 0.04 more for the popup.
    EXPECT_TRUE(near(out[ImGuiCol_ChildBg], 0.10f, 1.0f));
    EXPECT_TRUE(near(out[ImGuiCol_PopupBg], 0.18f, 1.0f));
    // Exact, because the clamp returns 0 itself: 0.06 - 0.15 lies below it.
    EXPECT_TRUE(same(out[ImGuiCol_TitleBg], ImVec4(0, 0, 0, 1)));
    EXPECT_EQ(out[ImGuiCol_TableRowBg].w, 0.0f);
}

TEST_F(ThemeSwitch, SeedFromStyleReadsItsSlotsAndFixesTheRest)
{
    ImVec4* c = ImGui::GetStyle().Colors;
    // Each slot gets its own red, so a role read from the wrong slot shows. Sixty-fourths are
    // exact in a float and stay below 1 up to the last slot.
    for (int i = 0; i < ImGuiCol_COUNT; ++i) c[i] = ImVec4(float(i) / 64.0f, 0.5f, 0.25f, 1.0f);
    const ThemeSeed s = ThemeSeedFromStyle();
    EXPECT_TRUE(same(s.Colors[ThemeRoleBackground], c[ImGuiCol_WindowBg]));
    // The popup colour is taken as it stands, though the generator makes it 0.04 lighter than
    // Surface. A seed read back from a generated style is therefore not the seed it came from:
    // dark's 0.14 returns as 0.18.
    EXPECT_TRUE(same(s.Colors[ThemeRoleSurface], c[ImGuiCol_PopupBg]));
    EXPECT_TRUE(same(s.Colors[ThemeRoleBorder], c[ImGuiCol_Border]));
    EXPECT_TRUE(same(s.Colors[ThemeRolePrimary], c[ImGuiCol_ButtonActive]));
    EXPECT_TRUE(same(s.Colors[ThemeRoleSecondary], c[ImGuiCol_ButtonHovered]));
    EXPECT_TRUE(same(s.Colors[ThemeRoleText], c[ImGuiCol_Text]));
    EXPECT_TRUE(same(s.Colors[ThemeRoleTextDim], c[ImGuiCol_TextDisabled]));
    EXPECT_TRUE(same(s.Colors[ThemeRoleWarning], c[ImGuiCol_DragDropTarget]));
    // No slot is read for these four roles, so they are constants whatever the style holds.
    EXPECT_TRUE(same(s.Colors[ThemeRoleError], ImVec4(0.9f, 0.2f, 0.2f, 1.0f)));
    EXPECT_TRUE(same(s.Colors[ThemeRoleSuccess], ImVec4(0.2f, 0.8f, 0.4f, 1.0f)));
    EXPECT_TRUE(same(s.Colors[ThemeRoleInfo], ImVec4(0.3f, 0.8f, 0.9f, 1.0f)));
    EXPECT_TRUE(same(s.Colors[ThemeRoleOverlay], ImVec4(0, 0, 0, 1)));
}

TEST_F(ThemeSwitch, PresetByNameIgnoresCaseAndUnknownNamesChangeNothing)
{
    ImVec4 nord[ImGuiCol_COUNT];
    GenerateThemeColors(GetThemePresetSeed(4), nord);
    // The name matches in any case, and the zero duration makes the colours hold on return, before
    // any frame.
    ApplyThemePresetByName("NORD", 0.0f);
    EXPECT_TRUE(same_colours(ImGui::GetStyle().Colors, nord));
    EXPECT_FALSE(IsThemeTransitionActive());

    ImGui::StyleColorsLight();
    const StyleShot before = shot();
    // One name runs on past a real one and another stops short of one, so neither kind of partial
    // match may count. The cast gives the null the same type as the literals, which the braced
    // list needs.
    for (const char* name : {"nordic", "", "gruvbox", static_cast<const char*>(nullptr)}) {
        ApplyThemePresetByName(name, 0.0f);
        // Repeated with a duration because an unknown name must not start a blend either.
        ApplyThemePresetByName(name, 300.0f);
        EXPECT_TRUE(style_is(before)) << (name ? name : "null");
        EXPECT_FALSE(IsThemeTransitionActive());
    }
    ApplyThemePresetByName("Gruvbox_Dark", 0.0f);
    ImVec4 gruvbox[ImGuiCol_COUNT];
    GenerateThemeColors(GetThemePresetSeed(6), gruvbox);
    EXPECT_TRUE(same_colours(ImGui::GetStyle().Colors, gruvbox));
}

TEST_F(ThemeSwitch, BlendStartsAtTheSourceAndEndsExactlyAtTheTarget)
{
    // A field no preset sets, given a value of its own so that the end of the test can tell
    // whether the switch left it alone.
    ImGui::GetStyle().FrameRounding = 2.0f;
    const StyleShot source = shot();
    // A copy of the live style in which only the colours are replaced: what the style should be
    // once the blend is over.
    ImGuiStyle target_style = ImGui::GetStyle();
    GenerateThemeColors(GetThemePresetSeed(3), target_style.Colors);

    ApplyThemePreset(3, 300.0f);
    EXPECT_TRUE(IsThemeTransitionActive());
    EXPECT_TRUE(style_is(source)) << "nothing changes on the call";

    step();
    EXPECT_TRUE(style_is(source)) << "the first update blends at 0";

    // Halfway the window colour lies between the two, in no channel past
    // either end.
    step(15);
    // Sixteen updates in all, the first of them at 0, so 150 of the 300 ms have passed.
    const ImVec4 mid = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    const ImVec4 a = source.style.Colors[ImGuiCol_WindowBg], b = target_style.Colors[ImGuiCol_WindowBg];
    EXPECT_FALSE(same(mid, a));
    EXPECT_FALSE(same(mid, b));
    // Strict bounds on one channel: the blend has to have left the source and not yet be at the
    // target.
    EXPECT_GT(mid.z, std::fmin(a.z, b.z));
    EXPECT_LT(mid.z, std::fmax(a.z, b.z));

    // Another 150 ms at 10 ms a frame is 15 steps; two either way are allowed for where the ends
    // fall.
    const int left = run_out();
    EXPECT_GE(left, 13);
    EXPECT_LE(left, 17);
    EXPECT_TRUE(same_colours(ImGui::GetStyle().Colors, target_style.Colors));
    EXPECT_EQ(ImGui::GetStyle().FrameRounding, 2.0f);
    EXPECT_EQ(CountActiveTweens(), 0) << "the tween's slot is freed";
}

TEST_F(ThemeSwitch, SecondSwitchMidwayBlendsFromWhatIsOnScreen)
{
    ApplyThemePreset(4, 300.0f);
    // The first update stands at 0, so 16 of them come to 150 ms.
    step(16);
    const StyleShot halfway = shot();
    ApplyThemePreset(1, 300.0f);
    // Checked before any update and again after the first: neither the call nor the new blend's
    // start may make the screen jump.
    EXPECT_TRUE(style_is(halfway));
    step();
    EXPECT_TRUE(style_is(halfway)) << "the new source is the halfway style, not the first source";
    run_out();
    ImVec4 light[ImGuiCol_COUNT];
    GenerateThemeColors(GetThemePresetSeed(1), light);
    EXPECT_TRUE(same_colours(ImGui::GetStyle().Colors, light));
}

TEST_F(ThemeSwitch, ImmediateSwitchDropsARunningBlend)
{
    ApplyThemePreset(4, 300.0f);
    step(10);
    // The running blend is 90 ms in at this point. The zero duration has to end it as well as set
    // the new colours.
    ApplyThemePreset(5, 0.0f);
    EXPECT_FALSE(IsThemeTransitionActive());
    ImVec4 monokai[ImGuiCol_COUNT];
    GenerateThemeColors(GetThemePresetSeed(5), monokai);
    EXPECT_TRUE(same_colours(ImGui::GetStyle().Colors, monokai));
    // At 10 ms a frame this is 400 ms, longer than the whole of the dropped blend, so anything
    // left of it would have written by then.
    step(40);
    EXPECT_TRUE(same_colours(ImGui::GetStyle().Colors, monokai)) << "nothing of the old blend comes back";
}

TEST_F(ThemeSwitch, BlendFollowsTheMotionSettings)
{
    // The scale multiplies the duration asked for, so 300 ms becomes none. The blend still spends
    // its first update at the source, which is why it takes two updates and not one.
    GetMotionSettings()->duration_scale = 0.0f;
    ApplyThemePreset(2, 300.0f);
    step();
    EXPECT_TRUE(IsThemeTransitionActive());
    step();
    EXPECT_FALSE(IsThemeTransitionActive()) << "motion off: done on the update after the first";
    GetMotionSettings()->duration_scale = 2.0f;
    ApplyThemePreset(3, 100.0f);
    // 100 ms doubled is 200 ms, which takes 20 steps of 10 ms, besides the first update at 0.
    EXPECT_GE(run_out(), 20) << "twice as long as 100 ms at 10 ms a frame";
}

TEST_F(ThemeSwitch, IdleUpdateTouchesNothing)
{
    // A colour set by hand, which an update that kept writing the last theme would overwrite.
    ImGui::GetStyle().Colors[ImGuiCol_Text] = ImVec4(0.1f, 0.2f, 0.3f, 0.4f);
    const StyleShot before = shot();
    step(3);
    EXPECT_TRUE(style_is(before));
    EXPECT_EQ(CountActiveTweens(), 0);
}

TEST_F(ThemeSwitch, RolePushesCoverTheirSlotsOnly)
{
    struct Case {
        ThemeRole role;
        int count;
        ImGuiCol probe; // a slot the role's colour reaches unmixed, or -1
    };
    // The counts add up to 63, as many as there are slots. They are not the number of formulas a
    // role occurs in: Background stands in twelve rows of the table but pushes eight colours. The
    // last two rows are numbers outside the roles.
    const Case cases[] = {
        {ThemeRoleBackground, 8, ImGuiCol_WindowBg}, {ThemeRoleSurface, 9, -1},
        {ThemeRoleBorder, 9, ImGuiCol_Border},       {ThemeRolePrimary, 22, ImGuiCol_CheckMark},
        {ThemeRoleSecondary, 7, ImGuiCol_TabHovered}, {ThemeRoleText, 2, ImGuiCol_InputTextCursor},
        {ThemeRoleTextDim, 1, ImGuiCol_TextDisabled}, {ThemeRoleError, 0, -1},
        {ThemeRoleWarning, 3, ImGuiCol_UnsavedMarker}, {ThemeRoleSuccess, 0, -1},
        {ThemeRoleInfo, 0, -1},                      {ThemeRoleOverlay, 2, -1},
        {12, 0, -1},                                 {-1, 0, -1},
    };
    const ImVec4 colour(0.9f, 0.1f, 0.4f, 1.0f);
    frame([&] {
        const StyleShot before = shot();
        // ImGui's own colour stack is counted, as the functions under test return their depth and
        // not how many colours they pushed.
        ImGuiContext& g = *ImGui::GetCurrentContext();
        const int stack = g.ColorStack.Size;
        for (const Case& c : cases) {
            // The result is the depth of theme pushes. Roles with no slots, and numbers that are
            // no role, take a level too, so the pop below is right for each case without asking
            // what was pushed.
            EXPECT_EQ(PushThemeRoleColor(c.role, colour), 1) << c.role;
            EXPECT_EQ(g.ColorStack.Size - stack, c.count) << c.role;
            if (c.probe >= 0) {
                EXPECT_TRUE(same(ImGui::GetStyle().Colors[c.probe], colour)) << c.role;
            }
            PopThemeRoleColor(1);
            // Checked inside the loop, so the next case starts from the same stack and a wrong
            // count is laid to the role that caused it.
            EXPECT_EQ(g.ColorStack.Size, stack);
            EXPECT_TRUE(style_is(before));
        }
    });
}

TEST_F(ThemeSwitch, SeedPushCoversAllSlotsAndPopsBack)
{
    frame([&] {
        const StyleShot before = shot();
        ImVec4 dracula[ImGuiCol_COUNT];
        GenerateThemeColors(GetThemePresetSeed(3), dracula);
        EXPECT_EQ(PushThemeSeed(GetThemePresetSeed(3)), 1);
        EXPECT_TRUE(same_colours(ImGui::GetStyle().Colors, dracula));
        // The depth of 2 shows that role pushes and seed pushes share one stack. They have to be
        // popped in reverse order: first the role, which brings dracula's text back, then the
        // seed.
        EXPECT_EQ(PushThemeRoleColor(ThemeRoleText, ImVec4(1, 0, 0, 1)), 2);
        PopThemeRoleColor(1);
        EXPECT_TRUE(same_colours(ImGui::GetStyle().Colors, dracula));
        PopThemeSeed();
        EXPECT_TRUE(style_is(before));
    });
}

TEST_F(ThemeSwitch, PushesPastThirtyTwoAreRefusedAndStayBalanced)
{
    frame([&] {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        const int stack = g.ColorStack.Size;
        // The limit counts pushes, not colours: Text has two slots, so 32 pushes put 64 colours on
        // ImGui's stack.
        for (int i = 1; i <= 32; ++i) ASSERT_EQ(PushThemeRoleColor(ThemeRoleText, ImVec4(1, 0, 0, 1)), i);
        // Both kinds of push meet the same limit and answer -1 with nothing pushed.
        EXPECT_EQ(PushThemeSeed(GetThemePresetSeed(2)), -1);
        EXPECT_EQ(PushThemeRoleColor(ThemeRoleText, ImVec4(0, 1, 0, 1)), -1);
        EXPECT_EQ(g.ColorStack.Size - stack, 64);
        // A refused push still expects its pop. These two are matched with the two refusals, last
        // one first, so callers can pair push and pop without looking at the result.
        PopThemeRoleColor(1);
        PopThemeSeed();
        EXPECT_EQ(g.ColorStack.Size - stack, 64) << "the refused ones pop nothing";
        // The refusals are used up by now, so these reach the 32 real pushes and take the 64
        // colours off.
        PopThemeRoleColor(32);
        EXPECT_EQ(g.ColorStack.Size, stack);
        PopThemeRoleColor(3);
        PopThemeSeed();
        EXPECT_EQ(g.ColorStack.Size, stack) << "pops of an empty stack do nothing";
    });
}

using WatchedStyle = ThemeSwitch;

// The style file is polled by hand here: step() runs the theme update and polls the style sheet,
// but not this file. The dates are written into the file, so no test has to wait for the clock.
TEST_F(WatchedStyle, NewModificationTimeReloadsBlended)
{
    ASSERT_TRUE(guitest::write_dated(file, "[TlnGuiStyle]\nAlpha=0.5\n", 1700000000));
    EXPECT_TRUE(WatchStyleFile(file.c_str()));
    const StyleShot before = shot();
    // Watching notes the file's time without loading it, so the 0.5 in it does not reach the style
    // yet.
    PollStyleFile(200.0f);
    EXPECT_TRUE(style_is(before)) << "the time it was watched with is no change";

    ASSERT_TRUE(guitest::write_dated(file,
                                     "[TlnGuiStyle]\nAlpha=0.5\nWindowRounding=9\n"
                                     "[TlnGuiColors]\nCol_WindowBg=1,0,0,1\n",
                                     1700000005));
    PollStyleFile(200.0f);
    EXPECT_TRUE(IsThemeTransitionActive());
    EXPECT_TRUE(style_is(before)) << "the reload blends in from the next update";
    // Ten updates are 90 of the 200 ms. The rounding is on its way to 9, while Alpha keeps its old
    // value until the blend is done.
    step(10);
    EXPECT_EQ(ImGui::GetStyle().Alpha, before.style.Alpha) << "fields outside the blend wait for its end";
    EXPECT_GT(ImGui::GetStyle().WindowRounding, before.style.WindowRounding);
    EXPECT_LT(ImGui::GetStyle().WindowRounding, 9.0f);
    run_out();
    EXPECT_EQ(ImGui::GetStyle().Alpha, 0.5f);
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, 9.0f);
    EXPECT_TRUE(same(ImGui::GetStyle().Colors[ImGuiCol_WindowBg], ImVec4(1, 0, 0, 1)));

    // The same time again is no change, whatever the file now says.
    ASSERT_TRUE(guitest::write_dated(file, "[TlnGuiStyle]\nAlpha=0.25\n", 1700000005));
    // Only the time is compared, not the content. The 0.25 now in the file stays unread.
    PollStyleFile(0.0f);
    EXPECT_EQ(ImGui::GetStyle().Alpha, 0.5f);
    // An older time is a change too; with no duration it holds at once.
    ASSERT_TRUE(guitest::set_file_time(file, 1600000000));
    // Any other time counts, not just a later one. This poll picks up the 0.25 that the one before
    // passed over.
    PollStyleFile(0.0f);
    EXPECT_EQ(ImGui::GetStyle().Alpha, 0.25f);
    EXPECT_FALSE(IsThemeTransitionActive());
}

TEST_F(WatchedStyle, UnreadableFileWaitsForItsNextChange)
{
    ASSERT_TRUE(guitest::write_dated(file, "[TlnGuiStyle]\nAlpha=0.5\n", 1700000000));
    WatchStyleFile(file.c_str());
    // Empty: the loader refuses it, the style stays.
    ASSERT_TRUE(guitest::write_dated(file, "", 1700000010));
    const StyleShot before = shot();
    // The load fails, but the time of the failed file is kept as seen, so it is not tried again on
    // each poll.
    PollStyleFile(100.0f);
    EXPECT_TRUE(style_is(before));
    EXPECT_FALSE(IsThemeTransitionActive());
    std::filesystem::remove(file);
    // A missing file changes neither the style nor the time last seen, which the next step relies
    // on.
    PollStyleFile(100.0f);
    EXPECT_TRUE(style_is(before));
    ASSERT_TRUE(guitest::write_dated(file, "[TlnGuiStyle]\nAlpha=0.75\n", 1700000010));
    PollStyleFile(0.0f);
    EXPECT_TRUE(style_is(before)) << "back with the time last seen: still no change";
    // The content is readable already; the new time alone makes the poll load it.
    ASSERT_TRUE(guitest::set_file_time(file, 1700000020));
    PollStyleFile(0.0f);
    EXPECT_EQ(ImGui::GetStyle().Alpha, 0.75f);
}

TEST_F(WatchedStyle, NullStopsWatching)
{
    ASSERT_TRUE(guitest::write_dated(file, "[TlnGuiStyle]\nAlpha=0.5\n", 1700000000));
    WatchStyleFile(file.c_str());
    // False is the normal answer here, as nothing is watched after the call. The later date below
    // would count as a change if the watch were still on.
    EXPECT_FALSE(WatchStyleFile(nullptr));
    ASSERT_TRUE(guitest::write_dated(file, "[TlnGuiStyle]\nAlpha=0.25\n", 1700000100));
    const StyleShot before = shot();
    PollStyleFile(0.0f);
    EXPECT_TRUE(style_is(before));
}

} // namespace
