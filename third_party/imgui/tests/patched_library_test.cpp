// The patched library against the unchanged one: the colour list, the flag
// bits taken, and a frame of standard widgets drawn by both with motion off.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <string>

namespace {

// Checks numeric values as well as names, because saved or hand-indexed colour arrays depend on
// position: a slot added in the middle moves each one after it.
TEST(PatchedLibrary, ColourListHasSixtyThreeSlotsInTheirPlaces)
{
    EXPECT_EQ(ImGuiCol_COUNT, 63);
    struct Case {
        int index;
        int expected;
        const char* name;
    } cases[] = {
        {ImGuiCol_Text, 0, "Text"},
        {ImGuiCol_FrameBg, 7, "FrameBg"},
        {ImGuiCol_CheckMark, 18, "CheckMark"},
        {ImGuiCol_CheckboxSelectedBg, 19, "CheckboxSelectedBg"},
        {ImGuiCol_SliderGrab, 20, "SliderGrab"},
        {ImGuiCol_Button, 22, "Button"},
        {ImGuiCol_ResizeGripActive, 33, "ResizeGripActive"},
        {ImGuiCol_TabHovered, 35, "TabHovered"},
        {ImGuiCol_TabDimmedSelectedOverline, 41, "TabDimmedSelectedOverline"},
        {ImGuiCol_DragDropTarget, 54, "DragDropTarget"},
        {ImGuiCol_DragDropTargetBg, 55, "DragDropTargetBg"},
        {ImGuiCol_UnsavedMarker, 56, "UnsavedMarker"},
        {ImGuiCol_ModalWindowDimBg, 60, "ModalWindowDimBg"},
        {ImGuiCol_DockingPreview, 61, "DockingPreview"},
        {ImGuiCol_DockingEmptyBg, 62, "DockingEmptyBg"},
    };
    // The enum and the library's name table are separate lists. A slot added to just one of them
    // could keep its number and still return a neighbour's name, so both are compared.
    for (const Case& c : cases) {
        EXPECT_EQ(c.index, c.expected) << c.name;
        EXPECT_STREQ(ImGui::GetStyleColorName(c.index), c.name);
    }
}

TEST(PatchedLibrary, EveryStyleSetsTheAddedColours)
{
    using Fn = void (*)(ImGuiStyle*);
    for (Fn fn : {Fn(ImGui::StyleColorsDark), Fn(ImGui::StyleColorsLight), Fn(ImGui::StyleColorsClassic)}) {
        ImGuiStyle style;
        // A new ImGuiStyle already holds a full set of colours, which would hide a slot the style
        // function skips. Minus one marks each slot as unwritten, and the loop after the call
        // names those left over.
        for (ImVec4& c : style.Colors) c = ImVec4(-1, -1, -1, -1);
        fn(&style);
        for (int i = 0; i < ImGuiCol_COUNT; ++i) EXPECT_GE(style.Colors[i].x, 0.0f) << ImGui::GetStyleColorName(i);
        EXPECT_EQ(style.Colors[ImGuiCol_CheckboxSelectedBg].w, style.Colors[ImGuiCol_FrameBg].w);
    }
}

TEST(PatchedLibrary, FlagBitsTakenForDockingAndViewports)
{
    EXPECT_EQ(ImGuiConfigFlags_DockingEnable, 1 << 7);
    EXPECT_EQ(ImGuiConfigFlags_NoKeyboard, 1 << 6);
    EXPECT_EQ(ImGuiConfigFlags_ViewportsEnable, 1 << 10);
    EXPECT_EQ(ImGuiWindowFlags_NoDocking, 1 << 19);
    EXPECT_EQ(ImGuiWindowFlags_DockNodeHost, 1 << 20);
    // The same bit as the window flag above is no clash, since tab bar flags and window flags are
    // kept in separate fields.
    EXPECT_EQ(ImGuiTabBarFlags_DockNode, 1 << 20);
    EXPECT_EQ(ImGuiNextWindowDataFlags_HasViewport, 0x2000);
    EXPECT_EQ(ImGuiNextWindowDataFlags_HasDock, 0x400);
    EXPECT_EQ(ImGuiNextWindowDataFlags_HasWindowClass, 0x800);
    EXPECT_EQ(ImGuiNextWindowDataFlags_HasRefreshPolicy, 0x1000);
    const int all_next = ImGuiNextWindowDataFlags_HasPos | ImGuiNextWindowDataFlags_HasSize | ImGuiNextWindowDataFlags_HasContentSize
        | ImGuiNextWindowDataFlags_HasCollapsed | ImGuiNextWindowDataFlags_HasSizeConstraint | ImGuiNextWindowDataFlags_HasFocus
        | ImGuiNextWindowDataFlags_HasBgAlpha | ImGuiNextWindowDataFlags_HasScroll | ImGuiNextWindowDataFlags_HasWindowFlags
        | ImGuiNextWindowDataFlags_HasChildFlags;
    // The four bits are 10 to 13. If one were shared, setting that property for the next window
    // would also switch on another.
    EXPECT_EQ(all_next & (0x2000 | 0x400 | 0x800 | 0x1000), 0);
}

// Collects the program's standard output. A failed start gives an empty string rather than a test
// failure, so the caller has to check the length.
std::string run(const char* program)
{
    std::string out;
    FILE* p = popen(program, "r");
    if (!p) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // A non-zero exit status is recorded as a failure, but the output read so far is still
    // returned.
    EXPECT_EQ(pclose(p), 0) << program;
    return out;
}

TEST(PatchedLibrary, MotionOffDrawsWhatTheUnchangedLibraryDraws)
{
    const std::string pristine = run(TLN_DRAW_DUMP_PRISTINE);
    const std::string patched = run(TLN_DRAW_DUMP_PATCHED);
    // Two empty dumps would compare equal, so the reference must first prove to be a real one.
    ASSERT_GT(pristine.size(), 10000u);
    EXPECT_NE(pristine.find("lists 2 "), std::string::npos);
    EXPECT_NE(pristine.find(" FFFA9642\n"), std::string::npos); // ButtonHovered under the pointer
    if (pristine != patched) {
        size_t at = 0;
        while (at < pristine.size() && at < patched.size() && pristine[at] == patched[at]) ++at;
        // Backs up to the newline before the difference, so the message begins at a line start.
        // The result never passes the common prefix, which keeps both substr calls in range.
        const size_t from = pristine.rfind('\n', at) == std::string::npos ? 0 : pristine.rfind('\n', at);
        ADD_FAILURE() << "first difference near byte " << at << ":\npristine: " << pristine.substr(from, 160)
                      << "\npatched:  " << patched.substr(from, 160);
    }
    // With motion on, the hovered button is still fading: the lists differ.
    EXPECT_NE(run(TLN_DRAW_DUMP_PATCHED " 1"), pristine);
}

} // namespace
