// Frames for the theme and style-sheet tests: the GUI frame fixture with
// the library's dark colours, each frame running the theme update and the
// sheet poll right after the new frame as the GUI host does; nothing of a
// blend or a watch outlives a test, and each has a scratch folder with a
// path in it for the watched file. With it, the current style taken whole,
// to tell whether anything of it changed: every field the style file holds
// (its text) and the exact colours.
#pragma once

#include <imgui.h>

#include <string>

#include "eng/tests/temp_folder.h"
#include "gui/style/file.h"
#include "gui/style/stylesheet.h"
#include "gui/style/theme_switch.h"
#include "gui/tests/gui_frame_fixture.h"

namespace guitest {

inline bool same(const ImVec4& a, const ImVec4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

inline bool same_colours(const ImVec4* a, const ImVec4* b)
{
    for (int i = 0; i < ImGuiCol_COUNT; ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}

inline std::string style_text()
{
    size_t n = 0;
    char* text = TlnGui::SaveStyleToMemory(&n);
    std::string out(text, n);
    ImGui::MemFree(text);
    return out;
}

struct StyleShot {
    ImGuiStyle style;
    std::string text;
};

inline StyleShot shot()
{
    return {ImGui::GetStyle(), style_text()};
}

inline bool style_is(const StyleShot& s)
{
    return style_text() == s.text && same_colours(ImGui::GetStyle().Colors, s.style.Colors);
}

class ThemeFrame : public GuiFrame {
protected:
    engtest::TempFolder folder{"theme"};
    std::string file; // not made yet

    void SetUp() override
    {
        GuiFrame::SetUp();
        ASSERT_FALSE(folder.path.empty());
        file = folder.path + "/watched";
        ImGui::StyleColorsDark();
        // The first frame takes the font size into the style.
        step();
    }
    void TearDown() override
    {
        TlnGui::TransitionToThemeSeed(TlnGui::GetThemePresetSeed(0), 0.0f);
        TlnGui::WatchStyleFile(nullptr);
        TlnGui::WatchStylesheet(nullptr);
        GuiFrame::TearDown();
    }
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            ImGui::NewFrame();
            TlnGui::UpdateThemeTransition();
            TlnGui::PollStylesheet(150.0f);
            ImGui::Render();
        }
    }
    // Frames until the blend ends; how many it took.
    int run_out(int limit = 200)
    {
        int n = 0;
        while (TlnGui::IsThemeTransitionActive() && n < limit) {
            step();
            ++n;
        }
        return n;
    }
};

} // namespace guitest
