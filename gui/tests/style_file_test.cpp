// The style file in memory and on disk. Expected effects are read back as
// the saved line of a key, so each case names the field it touches in the
// file's own terms.
#include "gui/style/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/tests/temp_folder.h"

namespace {

// The style section's keys in file order.
const char* const keys[70] = {
    "Alpha", "DisabledAlpha", "WindowPadding", "WindowRounding", "WindowBorderSize",
    "WindowBorderHoverPadding", "WindowMinSize", "WindowTitleAlign", "WindowMenuButtonPosition",
    "ChildRounding", "ChildBorderSize", "PopupRounding", "PopupBorderSize", "FramePadding",
    "FrameRounding", "FrameBorderSize", "ItemSpacing", "ItemInnerSpacing", "CellPadding",
    "TouchExtraPadding", "IndentSpacing", "ColumnsMinSpacing", "ScrollbarSize", "ScrollbarRounding",
    "ScrollbarPadding", "GrabMinSize", "GrabRounding", "LogSliderDeadzone", "ImageRounding",
    "ImageBorderSize", "TabRounding", "TabBorderSize", "TabMinWidthBase", "TabMinWidthShrink",
    "TabCloseButtonMinWidthSelected", "TabCloseButtonMinWidthUnselected", "TabBarBorderSize",
    "TabBarOverlineSize", "TableAngledHeadersAngle", "TableAngledHeadersTextAlign", "TreeLinesFlags",
    "TreeLinesSize", "TreeLinesRounding", "DragDropTargetRounding", "DragDropTargetBorderSize",
    "DragDropTargetPadding", "ColorMarkerSize", "ColorButtonPosition", "ButtonTextAlign",
    "SelectableTextAlign", "InputTextCursorSize", "SeparatorSize", "SeparatorTextBorderSize",
    "SeparatorTextAlign", "SeparatorTextPadding", "DisplayWindowPadding", "DisplaySafeAreaPadding",
    "MouseCursorScale", "AntiAliasedLines", "AntiAliasedLinesUseTex", "AntiAliasedFill",
    "CurveTessellationTol", "CircleTessellationMaxError", "HoverStationaryDelay", "HoverDelayShort",
    "HoverDelayNormal", "HoverFlagsForTooltipMouse", "HoverFlagsForTooltipNav", "FontSizeBase",
    "FontScaleMain",
};

// Splits at '\n' alone, so a '\r' would stay in its line. The newline that ends the text adds no
// empty entry after it, while a blank line in the middle comes back as an empty string.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A new context for each test means the style starts from the library's defaults, which is why
// cases can use default values such as Alpha 1 as the sign that nothing was set. The helpers work
// on the current context's style, so they are usable between SetUp and TearDown.
class StyleFile : public ::testing::Test {
protected:
    ImGuiContext* context = nullptr;
    engtest::TempFolder folder{"style_file"};

    void SetUp() override { context = ImGui::CreateContext(); }
    void TearDown() override { ImGui::DestroyContext(context); }

    static std::string saved()
    {
        // The checks here are EXPECT with a plain return, because ASSERT can't be used in a
        // function that returns a value. The empty string then makes the caller's comparison fail
        // too.
        size_t n = 0;
        char* text = TlnGui::SaveStyleToMemory(&n);
        EXPECT_NE(text, nullptr);
        if (!text) return {};
        // The reported length leaves out the closing zero, and equality also shows that no zero
        // byte sits inside the text.
        EXPECT_EQ(std::strlen(text), n);
        std::string out(text, n);
        // The caller owns the saved buffer and gives it back through ImGui's allocator, so the
        // text is copied out first.
        ImGui::MemFree(text);
        return out;
    }
    // The saved line of a key, as "Key=value".
    static std::string line(const std::string& key)
    {
        // The "=" is part of the compared prefix. Without it "AntiAliasedLines" would also match a
        // line of "AntiAliasedLinesUseTex". Comparing from position 0 keeps "Alpha" from matching
        // "DisabledAlpha".
        for (const std::string& l : lines_of(saved()))
            if (l.compare(0, key.size() + 1, key + "=") == 0) return l;
        // No saved line looks like this, so a missing key shows up in the failure message instead
        // of passing as an empty value.
        return "(none)";
    }
    static bool load(const std::string& text) { return TlnGui::LoadStyleFromMemory(text.data(), text.size()); }
    std::string path(const char* name) const { return folder.path + "/" + name; }
};

TEST_F(StyleFile, SavedTextHasBothSectionsInTheirOrder)
{
    const std::vector<std::string> l = lines_of(saved());
    // Header, 70 keys, blank line, header and 63 colours make 136 lines. It is an ASSERT because
    // the indexing below runs up to 73 + 62 = 135 and would read past the end of a shorter list.
    ASSERT_EQ(l.size(), size_t(1 + 70 + 1 + 1 + 63));
    EXPECT_EQ(l[0], "[TlnGuiStyle]");
    for (int i = 0; i < 70; ++i) EXPECT_EQ(l[1 + i].substr(0, l[1 + i].find('=')), keys[i]) << i;
    EXPECT_EQ(l[71], "");
    EXPECT_EQ(l[72], "[TlnGuiColors]");
    for (int i = 0; i < ImGuiCol_COUNT; ++i)
        EXPECT_EQ(l[73 + i].substr(0, l[73 + i].find('=')), std::string("Col_") + ImGui::GetStyleColorName(i));
    // The writer's own formats, defaults of the library.
    EXPECT_EQ(l[1], "Alpha=1.000000");
    EXPECT_EQ(l[3], "WindowPadding=8.000000,8.000000");
    EXPECT_EQ(l[9], "WindowMenuButtonPosition=0");
    EXPECT_EQ(l[61], "AntiAliasedFill=1");
    // Checked on the raw text, since splitting into lines hides whether the last one was ended.
    EXPECT_EQ(saved().back(), '\n');
}

TEST_F(StyleFile, EveryFieldAndColourRoundTrips)
{
    // A value of its own for each key, written through the file itself.
    std::string text = "[TlnGuiStyle]\n";
    char buf[160];
    // The kind of each field is read off its saved value. The comma has to be tested before the
    // point, because a pair contains both. Flags and integers look the same in the text, so flags
    // are told apart by their name.
    for (int i = 0; i < 70; ++i) {
        const std::string old = line(keys[i]);
        const std::string value = old.substr(old.find('=') + 1);
        if (value.find(',') != std::string::npos)
            std::snprintf(buf, sizeof buf, "%s=%f,%f\n", keys[i], 100.25 + i, 200.75 + i);
        else if (value.find('.') != std::string::npos)
            std::snprintf(buf, sizeof buf, "%s=%f\n", keys[i], 300.5 + i);
        else if (std::string(keys[i]).rfind("AntiAliased", 0) == 0)
            std::snprintf(buf, sizeof buf, "%s=%d\n", keys[i], value == "1" ? 0 : 1);
        else
            std::snprintf(buf, sizeof buf, "%s=%d\n", keys[i], 1000 + i);
        text += buf;
    }
    text += "\n[TlnGuiColors]\n";
    for (int i = 0; i < ImGuiCol_COUNT; ++i) {
        // Slot 62 gets 0.62, 0.5, 0.38 and 0.56, so all components stay within 0..1, and three of
        // the four differ from slot to slot.
        std::snprintf(buf, sizeof buf, "Col_%s=%f,%f,%f,%f\n", ImGui::GetStyleColorName(i), 0.01 * i, 0.5,
                      1.0 - 0.01 * i, 0.25 + 0.005 * i);
        text += buf;
    }
    ASSERT_TRUE(load(text));
    // Whole texts are compared, so the input above has to match the writer in key order, blank
    // line and number format, not just in values.
    EXPECT_EQ(saved(), text);

    // Each float value landed in a field of its own: none written twice, none lost.
    const ImGuiStyle& style = ImGui::GetStyle();
    // The style is scanned as an array of floats, and the position of each value in the test's
    // range of 100 up to 400 is collected. The scan stops at the colours and goes on behind them.
    std::set<size_t> places;
    const float* f = reinterpret_cast<const float*>(&style);
    const size_t count = offsetof(ImGuiStyle, Colors) / sizeof(float);
    // The three anti-aliasing flags share a word with a padding byte, which
    // holds whatever the heap held before: read as a float, that word can
    // land in the range by chance.
    const size_t flags = offsetof(ImGuiStyle, AntiAliasedLines) / sizeof(float);
    // The integer fields can't be mistaken for floats here: the bits of 1000 to 1069 read as a
    // float are a number very close to zero.
    for (size_t k = 0; k < count; ++k)
        if (k != flags && f[k] >= 100.0f && f[k] < 400.0f) places.insert(k);
    for (size_t k = offsetof(ImGuiStyle, HoverStationaryDelay) / sizeof(float); k < sizeof style / sizeof(float); ++k)
        if (f[k] >= 100.0f && f[k] < 400.0f) places.insert(k);
    // The other 8 of the 70 keys are 5 integers and 3 flags. Two keys sharing a field would leave
    // fewer than 77 places.
    EXPECT_EQ(places.size(), size_t(47 + 2 * 15)); // 47 floats and 15 pairs
    // Spot checks by name tie a key to its own field. The expected number is the base plus the
    // key's index: ScrollbarPadding is key 24, so 300.5 + 24 = 324.5.
    EXPECT_FLOAT_EQ(style.Alpha, 300.5f);
    EXPECT_FLOAT_EQ(style.ScrollbarPadding, 324.5f);
    EXPECT_FLOAT_EQ(style.SeparatorSize, 351.5f);
    EXPECT_FLOAT_EQ(style.FontScaleMain, 369.5f);
    EXPECT_FLOAT_EQ(style.WindowPadding.y, 202.75f);
    EXPECT_EQ(int(style.ColorButtonPosition), 1047);
    EXPECT_EQ(style.HoverFlagsForTooltipNav, 1067);
    EXPECT_FALSE(style.AntiAliasedFill);
    EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_DockingEmptyBg].w, 0.25f + 0.005f * 62);
}

TEST_F(StyleFile, LinesAreReadByTheirRules)
{
    // Where the expected value is the default, the line had no effect: headers and keys must match
    // exactly, including case and spaces, and an unknown header ends the section before it. A
    // value that is no number reads as 0, integers stop at the 32-bit limits, a pair's missing
    // second half becomes 0, and a colour's missing parts become 0 with alpha 1.
    struct Case {
        const char* text;
        const char* key;
        const char* line; // the key's saved line afterwards
    } cases[] = {
        {"Alpha=0.5", "Alpha", "Alpha=1.000000"}, // no header yet
        {"[TlnGuiStyle]\nAlpha=0.5", "Alpha", "Alpha=0.500000"},
        {"[tlnguistyle]\nAlpha=0.5", "Alpha", "Alpha=1.000000"},
        {"[TlnGuiStyle] \nAlpha=0.5", "Alpha", "Alpha=1.000000"},
        {"[TlnGuiStyle]\n[Other]\nAlpha=0.5", "Alpha", "Alpha=1.000000"},
        {"[TlnGuiColors]\nAlpha=0.5", "Alpha", "Alpha=1.000000"},
        {"[TlnGuiStyle]\nAlpha=", "Alpha", "Alpha=1.000000"},
        {"[TlnGuiStyle]\n=0.5", "Alpha", "Alpha=1.000000"},
        {"[TlnGuiStyle]\nAlpha=abc", "Alpha", "Alpha=0.000000"},
        {"[TlnGuiStyle]\nAlpha = 0.5", "Alpha", "Alpha=1.000000"}, // the key is "Alpha "
        {"[TlnGuiStyle]\n Alpha=0.5", "Alpha", "Alpha=1.000000"},
        {"[TlnGuiStyle]\n#Alpha=0.5", "Alpha", "Alpha=1.000000"},
        {"[TlnGuiStyle]\n;Alpha=0.5", "Alpha", "Alpha=1.000000"},
        {"[TlnGuiStyle]\n #\nAlpha=0.5", "Alpha", "Alpha=0.500000"}, // not a comment, and no "="
        {"[TlnGuiStyle]\n #Alpha=0.5", "Alpha", "Alpha=1.000000"},   // not a comment: key " #Alpha"
        {"[TlnGuiStyle]\nAlpha=0.25\nAlpha=0.75", "Alpha", "Alpha=0.750000"},
        {"[TlnGuiStyle]\nAlpha=0.25\n[TlnGuiColors]\n[TlnGuiStyle]\nAlpha=0.5", "Alpha", "Alpha=0.500000"},
        {"[TlnGuiStyle]\nWindowPadding=4", "WindowPadding", "WindowPadding=4.000000,0.000000"},
        {"[TlnGuiStyle]\nWindowPadding=4,5,6", "WindowPadding", "WindowPadding=4.000000,5.000000"},
        {"[TlnGuiStyle]\nAntiAliasedFill=2", "AntiAliasedFill", "AntiAliasedFill=1"},
        {"[TlnGuiStyle]\nAntiAliasedFill=0", "AntiAliasedFill", "AntiAliasedFill=0"},
        {"[TlnGuiStyle]\nAntiAliasedFill=x", "AntiAliasedFill", "AntiAliasedFill=0"},
        {"[TlnGuiStyle]\nColorButtonPosition=-2", "ColorButtonPosition", "ColorButtonPosition=-2"},
        {"[TlnGuiStyle]\nTreeLinesFlags=99999999999", "TreeLinesFlags", "TreeLinesFlags=2147483647"},
        {"[TlnGuiStyle]\nTreeLinesFlags=-99999999999", "TreeLinesFlags", "TreeLinesFlags=-2147483648"},
        {"[TlnGuiStyle]\nalpha=0.5", "Alpha", "Alpha=1.000000"},
        {"[TlnGuiColors]\nCol_Text=1,0,0", "Col_Text", "Col_Text=1.000000,0.000000,0.000000,1.000000"},
        {"[TlnGuiColors]\nCol_Text=0.5", "Col_Text", "Col_Text=0.500000,0.000000,0.000000,1.000000"},
        {"[TlnGuiColors]\nCol_text=1,0,0,1", "Col_Text", "Col_Text=1.000000,1.000000,1.000000,1.000000"},
        {"[TlnGuiColors]\nText=1,0,0,1", "Col_Text", "Col_Text=1.000000,1.000000,1.000000,1.000000"},
        {"[TlnGuiStyle]\nCol_Text=1,0,0,1", "Col_Text", "Col_Text=1.000000,1.000000,1.000000,1.000000"},
        {"[TlnGuiStyle]\r\nAlpha=0.25\r\n", "Alpha", "Alpha=0.250000"},
        {"[TlnGuiStyle]\rAlpha=0.25\r", "Alpha", "Alpha=0.250000"},
        {"[TlnGuiStyle]\r\n\r\n\nDisabledAlpha=0.125\n", "DisabledAlpha", "DisabledAlpha=0.125000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Loading changes just the keys it finds, so without this reset one case's value would
        // carry over into the next.
        ImGui::GetStyle() = ImGuiStyle();
        // Ignored lines are no failure: the load reports success even when the text sets nothing.
        ASSERT_TRUE(load(c.text));
        EXPECT_EQ(line(c.key), c.line);
    }
}

TEST_F(StyleFile, LineEndsOfAnyKindReadAlike)
{
    // Kept from before the two edits, for the last check: if the edits didn't show in the saved
    // text, the loop would merely compare defaults with defaults.
    const std::string text = saved();
    ImGui::GetStyle().Alpha = 0.5f;
    ImGui::GetStyle().Colors[ImGuiCol_Text] = ImVec4(0.25f, 0.5f, 0.75f, 1.0f);
    const std::string changed = saved();
    for (const char* end : {"\r\n", "\r"}) {
        std::string other;
        // Turns each '\n' into the line end under test and copies the other characters as they
        // are.
        for (char ch : changed) other += ch == '\n' ? std::string(end) : std::string(1, ch);
        ImGui::GetStyle() = ImGuiStyle();
        ASSERT_TRUE(load(other));
        EXPECT_EQ(saved(), changed);
    }
    EXPECT_NE(text, changed);
}

TEST_F(StyleFile, OnlyTheGivenLengthIsRead)
{
    // One byte less cuts "0.25" to "0.2". The 5 is still there in memory right behind the given
    // length, so a reader that ran on would yield 0.25.
    const std::string text = "[TlnGuiStyle]\nAlpha=0.25";
    ASSERT_TRUE(TlnGui::LoadStyleFromMemory(text.data(), text.size() - 1));
    EXPECT_EQ(line("Alpha"), "Alpha=0.200000");
    const std::string before = saved();
    // Zero length counts as a text with nothing in it, with or without a pointer, and succeeds
    // without touching the style.
    EXPECT_TRUE(TlnGui::LoadStyleFromMemory("", 0));
    EXPECT_TRUE(TlnGui::LoadStyleFromMemory(nullptr, 0));
    EXPECT_EQ(saved(), before);
}

TEST_F(StyleFile, FileRoundTripsAndReplacesTheOldFileWhole)
{
    const std::string file = path("theme.style");
    // The file exists beforehand, so saving has to replace it rather than create it; the equality
    // below shows that none of the old text remains.
    ASSERT_TRUE(eng::fs::write_text_atomic(file, "an older text that is longer than nothing"));
    ImGui::GetStyle().FrameRounding = 7.0f;
    ImGui::GetStyle().Colors[ImGuiCol_Button] = ImVec4(0.125f, 0.25f, 0.5f, 0.75f);
    const std::string want = saved();
    TlnGui::SaveStyleToFile(file.c_str());
    EXPECT_EQ(eng::fs::read_text(file), want);
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

    // Back to defaults, so that the equality below can come only from loading the file.
    ImGui::GetStyle() = ImGuiStyle();
    ASSERT_TRUE(TlnGui::LoadStyleFromFile(file.c_str()));
    EXPECT_EQ(saved(), want);
}

TEST_F(StyleFile, FilesThatCannotBeLoadedLeaveTheStyle)
{
    ASSERT_TRUE(eng::fs::write_text_atomic(path("empty.style"), ""));
    {
        FILE* f = std::fopen(path("huge.style").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Starts as a style text would, then runs on to 100 MB.
        std::fputs("[TlnGuiStyle]\nAlpha=0.5\n", f);
        // The text is still in stdio's buffer at this point. The file is first stretched with
        // zeros, then fclose writes the text over its start, which leaves the size at 100 MB. A
        // loader that took just the beginning would set Alpha to 0.5 and be noticed.
        ASSERT_EQ(ftruncate(fileno(f), 100 * 1024 * 1024), 0);
        std::fclose(f);
    }
    // A plain open of a pipe for reading waits for a writer, and none comes here, so a loader that
    // did that would hang the test rather than fail it.
    ASSERT_EQ(mkfifo(path("pipe.style").c_str(), 0600), 0);
    const std::string before = saved();
    // The folder and the endless device add paths that exist but are no regular files.
    for (const std::string& file : {path("empty.style"), path("huge.style"), path("pipe.style"), path("missing"),
                                    folder.path, std::string("/dev/zero")}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(TlnGui::LoadStyleFromFile(file.c_str()));
        EXPECT_EQ(saved(), before);
    }
    EXPECT_FALSE(TlnGui::LoadStyleFromFile(nullptr));
}

TEST_F(StyleFile, SavingWhereNoFileCanBeMadeWritesNothing)
{
    ASSERT_TRUE(eng::fs::write_text_atomic(path("plain"), "x"));
    // A path below a regular file can't be created, whatever the permissions, so this holds for
    // root as well.
    const std::string under_file = path("plain") + "/theme.style";
    TlnGui::SaveStyleToFile(under_file.c_str());
    TlnGui::SaveStyleToFile(nullptr);
    EXPECT_FALSE(std::filesystem::exists(under_file));
    // The file standing in the way must keep its content.
    EXPECT_EQ(eng::fs::read_text(path("plain")), "x");
}

} // namespace
