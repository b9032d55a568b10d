// A menu page on a bare application object with the Corvane fixture as its
// data and its session joined to a listening loopback host: the page's
// layout loads, its nodes take clicks and keys at classic positions, and
// what it asks of the server is read back. No display. Test code.
#pragma once

#include <imgui.h>

#include <string>

#include "client/tests/linked_app_rig.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/tests/temp_folder.h"
#include "ui/kit/classic/space.h"
#include "ui/tests/bare_menu_rig.h"

namespace menutest {

struct MenuPageRig : BareMenuRig {
    engtest::TempFolder temp{"menu-page"};
    LinkedApp link;
    std::function<void()> draw;

    void SetUp() override
    {
        BareMenuRig::SetUp();
        const std::string folder = temp.path + "/corvane";
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder));
        ASSERT_TRUE(app.data.set_root(folder));
        app.sheets.data = &app.data;
        app.loaded = true; // the layouts load only once the data is open
        link.join(app);
    }
    // A GUI frame and a step of the session.
    void run(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            frame(draw);
            link.step(app);
        }
    }
    void move_to(float x, float y)
    {
        const ImVec2 p = tln::ui::classic_to_screen(x, y);
        ImGui::GetIO().AddMousePosEvent(p.x, p.y);
        run(2);
    }
    void press(int button = 0)
    {
        ImGui::GetIO().AddMouseButtonEvent(button, true);
        run();
        ImGui::GetIO().AddMouseButtonEvent(button, false);
        run();
    }
    // At a classic point; a double click is two presses in two frames.
    void click_at(float x, float y, bool twice = false)
    {
        move_to(x, y);
        press();
        if (twice) press();
        run(2);
    }
    void key(ImGuiKey k)
    {
        ImGui::GetIO().AddKeyEvent(k, true);
        run();
        ImGui::GetIO().AddKeyEvent(k, false);
        run();
    }
    void type(const char* text)
    {
        ImGui::GetIO().AddInputCharactersUTF8(text);
        run(2);
    }
};

} // namespace menutest
