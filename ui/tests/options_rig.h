// The Options window over a bare application, driven by hovering,
// clicking and dragging at the window's classic places, with a scratch
// settings file and the toasts caught.
#pragma once

#include <imgui.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "client/app.h"
#include "eng/audio/mixer.h"
#include "eng/tests/temp_folder.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/toasts.h"
#include "ui/menus/boot.h"
#include "ui/menus/options/options.h"
#include "ui/menus/windows.h"
#include "ui/tests/bare_menu_rig.h"

namespace menutest {

inline std::string read_file(const std::string& path)
{
    // A file that can't be opened gives an empty string, the same as an empty file.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline tln::Settings read_settings(const std::string& path)
{
    // Parsing starts from a default-built Settings, so a file not yet written is read as empty
    // text over those defaults.
    tln::Settings s;
    tln::Settings::load_text(s, read_file(path));
    return s;
}

// Input helpers queue ImGui events and then run frames, since an event takes effect only when a
// later frame begins. Places are given in classic coordinates and converted to screen pixels by
// hover().
struct OptionsRig : BareMenuRig {
    engtest::TempFolder tmp{"options"};
    std::string settings_file;
    eng::audio::Mixer mixer;
    std::vector<std::pair<int, std::string>> toasts;

    void SetUp() override
    {
        BareMenuRig::SetUp();
        settings_file = tmp.path + "/settings.cfg";
        tln::Settings::set_path(settings_file);
        app.window.width = 1920;
        app.window.height = 1080;
        app.sound_bank.mixer = &mixer;
        // The sink captures this fixture, so TearDown must remove it before the fixture is
        // destroyed.
        tln::ui::set_toast_sink(
            [this](int kind, const std::string& text) { toasts.emplace_back(kind, text); });
    }
    void TearDown() override
    {
        tln::ui::set_toast_sink(nullptr);
        // The mixer is a member of this struct and goes before the inherited app, which must not
        // keep a pointer to it.
        app.sound_bank.mixer = nullptr;
        tln::Settings::set_path("");
        BareMenuRig::TearDown();
    }

    // The dispatcher's order for the windows this test reaches.
    void draw()
    {
        // One window at most is drawn a frame: credits or the restart question hides Options even
        // while options_open is set.
        tln::UiState& u = *app.ui;
        if (u.credits_open)
            tln::credits_modal(app);
        else if (u.renderer_restart_open)
            tln::renderer_restart_modal(app);
        else if (u.options_open)
            tln::options_modal(app);
    }
    void run(int frames = 3)
    {
        for (int i = 0; i < frames; ++i) frame([this] { draw(); });
    }
    void hover(float x, float y)
    {
        // The classic space is set before the conversion that depends on it.
        tln::ui::set_classic_space();
        const ImVec2 p = tln::ui::classic_to_screen(x, y);
        ImGui::GetIO().AddMousePosEvent(p.x, p.y);
        run(2);
    }
    // A press and a release at a classic place.
    void click(float x, float y)
    {
        hover(x, y);
        // Press and release fall in separate frames, so the widget sees the button held for one
        // frame before it is let go.
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        run(1);
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        run(2);
    }
    void press_escape()
    {
        ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, true);
        run(1);
        ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
        run(2);
    }
    void open(int page, int tab)
    {
        tln::open_options(app, page, tab);
        run(3);
        // A failed assertion here returns from open() only; the calling test goes on unless it
        // checks HasFatalFailure().
        ASSERT_TRUE(shown("Settings"));
    }
    tln::Settings& edit() { return app.ui->options_settings; }
    void confirm() { click(708, 616); }
    void cancel() { click(791, 616); }
    void close_box() { click(829, 138); }
    // Pressed at one place and let go at another.
    void drag(float x0, float y0, float x1, float y1)
    {
        hover(x0, y0);
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        run(1);
        // The pointer moves with the button still down, and two frames pass before the release.
        hover(x1, y1);
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        run(2);
    }
    // The Resolution row's arrows, and the others by their row.
    void left_arrow(float y) { click(309, y + 9); }
    // y is the row's top edge: a row at 262 is clicked at 271.
    void right_arrow(float y) { click(493, y + 9); }
    // A negative side picks the left arrow, zero or above the right one.
    void right_column_arrow(float y, int side) { click(side < 0 ? 635 : 819, y + 9); }
    bool has_toast(const std::string& text) const
    {
        // The whole text must match; the kind is ignored, and toasts from earlier in the test
        // still count.
        for (const auto& t : toasts)
            if (t.second == text) return true;
        return false;
    }
};

} // namespace menutest
