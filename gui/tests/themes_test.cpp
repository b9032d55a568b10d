// The colour presets against the cells of their table, written here as the
// table writes them (#RRGGBB, an alpha suffix, mix(A, B, t)) and parsed, so
// the test does not share the presets' own notation.
#include "gui/style/themes.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Each test gets an ImGui context of its own, so the style one test leaves behind does not reach
// the next.
class Presets : public ::testing::Test {
protected:
    ImGuiContext* context = nullptr;
    void SetUp() override { context = ImGui::CreateContext(); }
    void TearDown() override { ImGui::DestroyContext(context); }

    // Colours no preset writes, so any write shows.
    static void scribble()
    {
        // Red differs from slot to slot and the alpha of 0.125 occurs in no cell of the table, so
        // a slot that was skipped or copied from a neighbour can be told apart.
        for (int i = 0; i < ImGuiCol_COUNT; ++i)
            ImGui::GetStyle().Colors[i] = ImVec4(0.001f * float(i), 0.5f, 0.25f, 0.125f);
    }
};

// One row: a slot by its number and its colour in each preset. The presets here are numbers 3 to
// 6, so the column is the preset less 3.
struct Cell {
    int slot;
    const char* colour[4]; // dracula, nord, monokai, gruvbox_dark
};

// Three notations occur: #RRGGBB, opaque; the same with a space and an alpha, as in "#21222C
// a0.75"; and a mix, also opaque. parse_cell reads them at fixed offsets, so the spacing inside a
// cell matters.
const Cell table[] = {
    {0, "#F8F8F2", "#ECEFF4", "#F8F8F2", "#EBDBB2"},
    {1, "#6272A4", "#4C566A", "#75715E", "#A89984"},
    {2, "#282A36", "#2E3440", "#272822", "#282828"},
    {3, "#21222C", "#2E3440 a0.00", "#272822 a0.00", "#282828 a0.00"},
    {4, "#21222C", "#3B4252", "#1E1F1C", "#1D2021"},
    {5, "#44475A", "#434C5E", "#3E3D32", "#504945"},
    {6, "#000000 a0.00", "#000000 a0.00", "#000000 a0.00", "#000000 a0.00"},
    {7, "#44475A", "#3B4252", "#3E3D32", "#3C3836"},
    {8, "mix(#44475A, #BD93F9, 0.25)", "#434C5E", "mix(#3E3D32, #AE81FF, 0.25)", "#504945"},
    {9, "mix(#44475A, #BD93F9, 0.5)", "#4C566A", "mix(#3E3D32, #AE81FF, 0.5)", "#665C54"},
    {10, "#21222C", "#2E3440", "#1E1F1C", "#1D2021"},
    {11, "#6272A4", "#5E81AC", "mix(#1E1F1C, #F92672, 0.4)", "#458588"},
    {12, "#21222C a0.75", "#2E3440 a0.75", "#272822 a0.75", "#1D2021 a0.75"},
    {13, "#21222C", "#3B4252", "#1E1F1C", "#32302F"},
    {14, "#21222C a0.60", "#2E3440 a0.60", "#1E1F1C a0.60", "#1D2021 a0.60"},
    {15, "#6272A4", "#4C566A", "#75715E", "#665C54"},
    {16, "#BD93F9", "#81A1C1", "#AE81FF", "#458588"},
    {17, "#FF79C6", "#88C0D0", "#F92672", "#83A598"},
    {18, "#50FA7B", "#A3BE8C", "#A6E22E", "#B8BB26"},
    {19, "#44475A", "#3B4252", "#3E3D32", "#3C3836"},
    {20, "#BD93F9", "#81A1C1", "#AE81FF", "#458588"},
    {21, "#FF79C6", "#88C0D0", "#F92672", "#83A598"},
    {22, "mix(#44475A, #BD93F9, 0.35)", "#5E81AC", "mix(#3E3D32, #AE81FF, 0.3)", "mix(#3C3836, #458588, 0.4)"},
    {23, "mix(#FF79C6, #44475A, 0.45)", "#81A1C1", "mix(#F92672, #3E3D32, 0.45)", "#458588"},
    {24, "#FF79C6", "#88C0D0", "#F92672", "#83A598"},
    {25, "mix(#44475A, #BD93F9, 0.3)", "#5E81AC a0.31", "mix(#3E3D32, #AE81FF, 0.25)", "#458588 a0.31"},
    {26, "mix(#BD93F9, #44475A, 0.45)", "#5E81AC a0.80", "mix(#AE81FF, #3E3D32, 0.45)", "#458588 a0.80"},
    {27, "#BD93F9", "#5E81AC", "#AE81FF", "#458588"},
    {28, "#6272A4", "#434C5E", "#75715E", "#665C54"},
    {29, "#8BE9FD", "#8FBCBB", "#66D9E8", "#8EC07C"},
    {30, "#8BE9FD", "#88C0D0", "#66D9E8", "#8EC07C"},
    {31, "#BD93F9 a0.25", "#81A1C1 a0.20", "#AE81FF a0.25", "#458588 a0.20"},
    {32, "#BD93F9 a0.67", "#81A1C1 a0.67", "#AE81FF a0.67", "#458588 a0.67"},
    {33, "#FF79C6", "#88C0D0", "#F92672", "#83A598"},
    {34, "#F8F8F2", "#ECEFF4", "#F8F8F2", "#EBDBB2"},
    {35, "mix(#44475A, #BD93F9, 0.5)", "#81A1C1", "mix(#3E3D32, #AE81FF, 0.5)", "#458588"},
    {36, "mix(#21222C, #BD93F9, 0.15)", "#3B4252", "mix(#1E1F1C, #AE81FF, 0.15)", "#3C3836"},
    {37, "mix(#44475A, #BD93F9, 0.35)", "#5E81AC", "mix(#3E3D32, #AE81FF, 0.35)", "mix(#3C3836, #458588, 0.5)"},
    {38, "#BD93F9", "#88C0D0", "#F92672", "#83A598"},
    {39, "#21222C a0.90", "#2E3440 a0.90", "#1E1F1C a0.90", "#1D2021 a0.90"},
    {40, "mix(#21222C, #BD93F9, 0.2)", "#3B4252 a0.80", "mix(#1E1F1C, #AE81FF, 0.2)", "#3C3836 a0.80"},
    {41, "#6272A4", "#4C566A", "#75715E", "#7C6F64"},
    {42, "#8BE9FD", "#8FBCBB", "#66D9E8", "#8EC07C"},
    {43, "#F1FA8C", "#EBCB8B", "#E6DB74", "#FABD2F"},
    {44, "#FFB86C", "#D08770", "#FD971F", "#FE8019"},
    {45, "#F1FA8C", "#EBCB8B", "#E6DB74", "#FABD2F"},
    {46, "#21222C", "#2E3440", "#1E1F1C", "#1D2021"},
    {47, "#44475A", "#434C5E", "#3E3D32", "#504945"},
    {48, "#44475A a0.60", "#434C5E a0.60", "#3E3D32 a0.60", "#504945 a0.60"},
    {49, "#000000 a0.00", "#000000 a0.00", "#000000 a0.00", "#000000 a0.00"},
    {50, "#F8F8F2 a0.04", "#ECEFF4 a0.04", "#F8F8F2 a0.04", "#FBF1C7 a0.04"},
    {51, "#8BE9FD", "#88C0D0", "#66D9E8", "#83A598"},
    {52, "#BD93F9 a0.35", "#5E81AC a0.35", "#AE81FF a0.35", "#458588 a0.35"},
    {53, "#6272A4", "#4C566A", "#75715E", "#7C6F64"},
    {54, "#F1FA8C", "#EBCB8B", "#E6DB74", "#FABD2F"},
    {55, "#F1FA8C a0.15", "#EBCB8B a0.15", "#E6DB74 a0.15", "#FABD2F a0.15"},
    {56, "#FFB86C", "#D08770", "#FD971F", "#D65D0E"},
    {57, "#BD93F9", "#81A1C1", "#AE81FF", "#83A598"},
    {58, "#F8F8F2 a0.70", "#ECEFF4 a0.70", "#F8F8F2 a0.70", "#EBDBB2 a0.70"},
    {59, "#44475A a0.20", "#434C5E a0.20", "#3E3D32 a0.20", "#504945 a0.20"},
    {60, "#44475A a0.35", "#434C5E a0.35", "#3E3D32 a0.35", "#504945 a0.35"},
    {61, "#BD93F9 a0.70", "#81A1C1 a0.70", "#AE81FF a0.70", "#83A598 a0.70"},
    {62, "#21222C", "#2E3440", "#1E1F1C", "#1D2021"},
};

// Reads the two hex digits that start at the given offset of a string without its '#': "F8" is
// 248, so 248 / 255.
float byte(const std::string& hex, size_t at)
{
    return float(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
}

ImVec4 parse_cell(const std::string& cell)
{
    if (cell.rfind("mix(", 0) == 0) {
        // mix(#AAAAAA, #BBBBBB, t)
        const std::string a = cell.substr(5, 6), b = cell.substr(14, 6);
        // The weight starts at character 22, after two colours of seven characters and their
        // separators; strtof stops by itself at the closing bracket.
        const float t = std::strtof(cell.c_str() + 22, nullptr);
        ImVec4 out(0, 0, 0, 1.0f);
        // Walks x, y and z as an array, which ImVec4 allows by holding its four floats one after
        // another. The fourth, alpha, keeps its 1.
        float* o = &out.x;
        // Mixed as floats with no rounding to a byte. Slot 8 of dracula has red 68 + (189 - 68) *
        // 0.25 = 98.25, over 255.
        for (int c = 0; c < 3; ++c) o[c] = byte(a, 2 * c) + (byte(b, 2 * c) - byte(a, 2 * c)) * t;
        return out;
    }
    const std::string rgb = cell.substr(1, 6);
    // A plain colour is seven characters long. Anything longer has a space and an 'a' at 7 and 8,
    // so its number starts at 9.
    const float alpha = cell.size() > 7 ? std::strtof(cell.c_str() + 9, nullptr) : 1.0f;
    return ImVec4(byte(rgb, 0), byte(rgb, 2), byte(rgb, 4), alpha);
}

TEST_F(Presets, TablePresetsWriteEverySlotAsTheTableGivesIt)
{
    // Fatal, because the slots are bare numbers: with another count of colours in ImGui the rows
    // may no longer mean the same slots.
    ASSERT_EQ(sizeof table / sizeof table[0], size_t(ImGuiCol_COUNT));
    for (int preset = 3; preset <= 6; ++preset) {
        // Done for each preset, or a slot that one preset fails to write could pass with the
        // colour the preset before left there.
        scribble();
        TlnGui::StyleColorsPreset(preset);
        for (const Cell& cell : table) {
            SCOPED_TRACE(std::string(TlnGui::GetStylePresetName(preset)) + " slot " + std::to_string(cell.slot) +
                         " " + cell.colour[preset - 3]);
            const ImVec4 want = parse_cell(cell.colour[preset - 3]);
            const ImVec4 got = ImGui::GetStyle().Colors[cell.slot];
            EXPECT_NEAR(got.x, want.x, 1e-6f);
            EXPECT_NEAR(got.y, want.y, 1e-6f);
            EXPECT_NEAR(got.z, want.z, 1e-6f);
            // Alpha is exact where the colours have a tolerance: it is read straight from its
            // decimal text, with no arithmetic that could round differently.
            EXPECT_EQ(got.w, want.w);
        }
    }
}

TEST_F(Presets, LibraryPresetsAreTheLibrarysOwnColours)
{
    // In the order of presets 0 to 2, so the index of the function is the preset's number.
    void (*library[3])(ImGuiStyle*) = {ImGui::StyleColorsDark, ImGui::StyleColorsLight, ImGui::StyleColorsClassic};
    for (int preset = 0; preset < 3; ++preset) {
        SCOPED_TRACE(preset);
        ImGuiStyle want;
        // Given a style, the library's function writes to that one and leaves the current style
        // alone, so the expected colours stay apart from those under test.
        library[preset](&want);
        scribble();
        TlnGui::StyleColorsPreset(preset);
        EXPECT_EQ(std::memcmp(ImGui::GetStyle().Colors, want.Colors, sizeof want.Colors), 0);
    }
}

TEST_F(Presets, NumbersOutsideTheSevenChangeNothing)
{
    // 7 is the first number past the last preset; the two extremes would show a bounds check that
    // overflows.
    for (int preset : {7, -1, 100, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(preset);
        scribble();
        ImGuiStyle before = ImGui::GetStyle();
        TlnGui::StyleColorsPreset(preset);
        EXPECT_EQ(std::memcmp(ImGui::GetStyle().Colors, before.Colors, sizeof before.Colors), 0);
    }
}

// These names are stricter than those of ApplyThemePresetByName: "Nord" is not nord here, and an
// unknown or null name sets dark where the other changes nothing.
TEST_F(Presets, NamesMatchExactlyAndAnythingElseIsDark)
{
    struct Case {
        const char* name;
        int preset;
    } cases[] = {
        {"dark", 0}, {"light", 1}, {"classic", 2}, {"dracula", 3}, {"nord", 4}, {"monokai", 5},
        {"gruvbox_dark", 6}, {"Nord", 0}, {"", 0}, {nullptr, 0}, {"nord ", 0}, {"gruvbox", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        scribble();
        TlnGui::StyleColorsPreset(c.preset);
        // A copy, since the live style is scribbled over next. The second scribble makes the call
        // by name write every colour itself, as those set by number are gone.
        ImGuiStyle want = ImGui::GetStyle();
        scribble();
        TlnGui::StyleColorsByName(c.name);
        EXPECT_EQ(std::memcmp(ImGui::GetStyle().Colors, want.Colors, sizeof want.Colors), 0);
    }
}

TEST_F(Presets, TransparentChildOfNordAndOpaqueOfDracula)
{
    // A reference to the live style, so it shows the second preset as well without being fetched
    // again.
    const ImGuiStyle& style = ImGui::GetStyle();
    TlnGui::StyleColorsByName("nord");
    EXPECT_EQ(style.Colors[ImGuiCol_ChildBg].w, 0.0f);
    EXPECT_EQ(style.Colors[ImGuiCol_WindowBg].w, 1.0f);
    // The transparent child keeps the window's red instead of being black; the alpha alone hides
    // it.
    EXPECT_EQ(style.Colors[ImGuiCol_ChildBg].x, style.Colors[ImGuiCol_WindowBg].x);
    TlnGui::StyleColorsByName("dracula");
    EXPECT_EQ(style.Colors[ImGuiCol_ChildBg].w, 1.0f);
    EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_ChildBg].x, float(0x21) / 255.0f);
}

TEST_F(Presets, PresetNamesAndUnknown)
{
    const char* names[] = {"dark", "light", "classic", "dracula", "nord", "monokai", "gruvbox_dark"};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(TlnGui::GetStylePresetName(i), names[i]);
    // Numbers outside the presets give a real string and not null, so the result can go straight
    // into a message, as the slot test above does.
    for (int i : {7, -3, INT_MIN}) EXPECT_STREQ(TlnGui::GetStylePresetName(i), "unknown");
}

TEST(StyleColourNames, AreTheLibrarysSlotsInOrder)
{
    ImGuiContext* context = ImGui::CreateContext();
    // The array has to be in slot order, because other code indexes it by slot instead of
    // searching it.
    for (int i = 0; i < ImGuiCol_COUNT; ++i) {
        EXPECT_EQ(TlnGui::StyleColorNames[i].Slot, i);
        EXPECT_STREQ(TlnGui::StyleColorNames[i].Name, ImGui::GetStyleColorName(i));
    }
    // The loop would still pass if ImGui and the array both shifted. These two fix the numbers
    // themselves, which the cell table above depends on.
    EXPECT_STREQ(TlnGui::StyleColorNames[19].Name, "CheckboxSelectedBg");
    EXPECT_STREQ(TlnGui::StyleColorNames[62].Name, "DockingEmptyBg");
    ImGui::DestroyContext(context);
}

} // namespace
