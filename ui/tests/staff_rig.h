// The staff panel and the player windows over a session joined to a
// loopback host that only listens: clicks at classic points, what the host
// received, the help under the mouse and the colours drawn. Test code.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "client/app.h"
#include "game/proto/framing.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/space.h"
#include "ui/tests/signed_in_window_rig.h"

namespace menutest {

// Whether a colour is among the last frame's vertices inside a classic
// rectangle, by red, green and blue: fades scale the alpha.
inline bool drawn_in_last_frame(uint32_t colour, float left, float top, float right, float bottom)
{
    const ImVec2 a = tln::ui::classic_to_screen(left, top);
    const ImVec2 b = tln::ui::classic_to_screen(right, bottom);
    const ImDrawData* d = ImGui::GetDrawData();
    for (int l = 0; l < d->CmdListsCount; ++l)
        for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer)
            if ((v.col & 0xffffffu) == (colour & 0xffffffu) && (v.col >> 24) != 0 &&
                v.pos.x >= a.x && v.pos.x <= b.x && v.pos.y >= a.y && v.pos.y <= b.y)
                return true;
    return false;
}

// Replaces what the field with the keyboard holds by `text`, a frame a step.
inline void retype_field(const std::function<void()>& step, const std::string& text)
{
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddKeyEvent(ImGuiKey_A, true);
    step();
    io.AddKeyEvent(ImGuiKey_A, false);
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
    io.AddKeyEvent(ImGuiKey_Delete, true);
    step();
    io.AddKeyEvent(ImGuiKey_Delete, false);
    io.AddInputCharactersUTF8(text.c_str());
    step();
}

struct StaffRig : SignedInWindow {
    std::function<void()> draw;

    void draw_window() override
    {
        if (draw) draw();
    }
    void after_frame() override { link.step(app); }
    // The messages of that id the host took, then forgotten with the rest.
    std::vector<tln::proto::Bytes> take(tln::proto::Msg id)
    {
        for (int i = 0; i < 4; ++i)
            link.step(app);
        std::vector<tln::proto::Bytes> out;
        for (const tln::proto::Bytes& m : link.received)
            if (!m.empty() && m[0] == uint8_t(id)) out.push_back(m);
        link.received.clear();
        return out;
    }
    bool drawn_in(uint32_t colour, float left, float top, float right, float bottom) const
    {
        return drawn_in_last_frame(colour, left, top, right, bottom);
    }
};

} // namespace menutest
