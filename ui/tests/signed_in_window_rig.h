// A window over a session joined to a loopback host and signed in at the
// stand-in service, drawn by the fixture's `draw_window` and driven by
// clicks at classic points: the status line's help under the mouse and the
// colours drawn. Test code.
#pragma once

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/tests/linked_app_rig.h"
#include "ui/kit/classic/space.h"
#include "ui/tests/bare_menu_rig.h"

namespace menutest {

struct SignedInWindow : BareMenuRig {
    LinkedApp link;
    std::string help;

    void SetUp() override
    {
        BareMenuRig::SetUp();
        link.join(app);
        tln::ui::set_status_sink(&help);
    }
    void TearDown() override
    {
        tln::ui::set_status_sink(nullptr);
        BareMenuRig::TearDown();
    }
    virtual void draw_window() = 0;
    // What follows each frame, as a fixture needs it.
    virtual void after_frame() {}
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            help.clear();
            frame([&] { draw_window(); });
            after_frame();
        }
    }
    void hover(float cx, float cy)
    {
        const ImVec2 p = tln::ui::classic_to_screen(cx, cy);
        ImGui::GetIO().AddMousePosEvent(p.x, p.y);
        step(2);
    }
    // A left click at a classic point, pressed and released on two frames.
    void press(float cx, float cy)
    {
        hover(cx, cy);
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        step();
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        step();
    }
    // A left click whose move onto the point and press reach the GUI in
    // one frame, the pointer coming from outside the window: a player's
    // quick click often does.
    void press_on_arrival(float cx, float cy)
    {
        ImGui::GetIO().AddMousePosEvent(-FLT_MAX, -FLT_MAX);
        step();
        const ImVec2 p = tln::ui::classic_to_screen(cx, cy);
        ImGui::GetIO().AddMousePosEvent(p.x, p.y);
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        step();
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        step();
    }
    std::string help_at(float cx, float cy)
    {
        hover(cx, cy);
        return help;
    }
    // Every vertex colour of the last frame.
    std::vector<uint32_t> colours() const
    {
        std::vector<uint32_t> out;
        const ImDrawData* d = ImGui::GetDrawData();
        for (int l = 0; l < d->CmdListsCount; ++l)
            for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer) out.push_back(v.col);
        return out;
    }
    // By red, green and blue: the window's fade-in scales the alpha.
    bool drawn(uint32_t colour) const
    {
        const std::vector<uint32_t> v = colours();
        return std::find_if(v.begin(), v.end(), [&](uint32_t c) {
                   return (c & 0xffffffu) == (colour & 0xffffffu) && (c >> 24) != 0;
               }) != v.end();
    }
};

} // namespace menutest
