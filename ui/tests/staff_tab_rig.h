// One tab of the staff panel over a session joined to a loopback host and
// signed in at the stand-in service, driven by clicks and typing at classic
// points: what reached the game server and the service, and the help shown
// under the mouse. Test code.
#pragma once

#include <imgui.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ui_state.h"
#include "eng/json.h"
#include "gui/notifications.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/tests/bare_menu_rig.h"
#include "ui/tests/linked_app_rig.h"

namespace menutest {

struct StaffTabRig : BareMenuRig {
    using Tab = void (*)(tln::App&, float, float, float, float);
    LinkedApp link;
    std::string help;
    Tab tab = nullptr;

    void SetUp() override
    {
        BareMenuRig::SetUp();
        link.join(app);
        tln::ui::set_status_sink(&help);
        app.session.profile.role = 1;
        app.ui->staff_open = true;
    }
    void TearDown() override
    {
        tln::ui::set_status_sink(nullptr);
        BareMenuRig::TearDown();
    }
    // The tab alone in the panel's window and place.
    void draw()
    {
        bool open = true;
        if (tln::ui::begin_classic_modal("Staff", "STAFF", &open, 92, 84, 932, 688)) {
            tab(app, 108, 158, 916, 674);
            tln::ui::end_classic_modal();
        }
    }
    void step()
    {
        help.clear();
        frame([&] { draw(); });
    }
    void show(Tab which)
    {
        tab = which;
        for (int i = 0; i < 4; ++i) step();
    }
    void hover(float cx, float cy)
    {
        const ImVec2 p = tln::ui::classic_to_screen(cx, cy);
        ImGui::GetIO().AddMousePosEvent(p.x, p.y);
        step();
        step();
    }
    void press(float cx, float cy)
    {
        hover(cx, cy);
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
    // Into the field at that point, replacing what it held.
    void type_at(float cx, float cy, const std::string& text)
    {
        press(cx, cy);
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
        step();
    }
    void key(ImGuiKey k)
    {
        ImGui::GetIO().AddKeyEvent(k, true);
        step();
        ImGui::GetIO().AddKeyEvent(k, false);
        step();
    }
    // Everything the game server took since the last call, whole messages.
    std::vector<tln::proto::Bytes> to_server()
    {
        for (int i = 0; i < 20; ++i) link.step(app);
        std::vector<tln::proto::Bytes> out = std::move(link.received);
        link.received.clear();
        return out;
    }
    // The messages of one kind among them, decoded.
    template <typename T, typename Decode>
    std::vector<T> decoded(Decode decode)
    {
        std::vector<T> out;
        for (const tln::proto::Bytes& m : to_server()) {
            T value{};
            if (decode(m, value)) out.push_back(value);
        }
        return out;
    }
    // What reached the service at `path`, one body a request, then forgets it.
    std::vector<eng::json::Value> to_service(const char* path)
    {
        link.settle(app);
        std::vector<eng::json::Value> out;
        for (const tlntest::StandinRequest& r : link.standin.requests_to(path)) {
            eng::json::Value v;
            if (!r.body.empty()) {
                EXPECT_TRUE(eng::json::parse(r.body, v)) << r.body;
            }
            out.push_back(v);
        }
        link.standin.clear_requests();
        return out;
    }
    // Every vertex colour of the last frame, by red, green and blue.
    bool drawn(uint32_t colour) const
    {
        const ImDrawData* d = ImGui::GetDrawData();
        for (int l = 0; l < d->CmdListsCount; ++l)
            for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer)
                if ((v.col & 0xffffffu) == (colour & 0xffffffu) && (v.col >> 24) != 0) return true;
        return false;
    }
};

} // namespace menutest
