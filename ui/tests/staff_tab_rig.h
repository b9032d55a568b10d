// One tab of the staff panel, drawn by the panel (or alone in the panel's
// window and place), over a session joined to a loopback host and signed in
// at the stand-in service: typing at classic points, and everything that
// reached the game server or the service. Test code.
#pragma once

#include <imgui.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ui_state.h"
#include "eng/json.h"
#include "gui/notifications.h"
#include "ui/kit/classic/modals.h"
#include "ui/staff/panel.h"
#include "ui/tests/staff_rig.h"

namespace menutest {

struct StaffTabRig : StaffRig {
    using Tab = void (*)(tln::App&, float, float, float, float);
    Tab alone = nullptr; // set: this tab's body without the panel

    void SetUp() override
    {
        StaffRig::SetUp();
        app.session.profile.role = 1;
        app.ui->staff_open = true;
        draw = [this] {
            if (!alone) {
                tln::staff_panel(app);
                return;
            }
            bool open = true;
            if (tln::ui::begin_classic_modal("Staff", "STAFF", &open, 92, 84, 932, 688)) {
                alone(app, 108, 158, 916, 674);
                tln::ui::end_classic_modal();
            }
        };
    }
    // The panel on that tab, a few frames in.
    void show(int tab)
    {
        app.ui->staff_open = true;
        app.ui->staff_tab = tab;
        step(4);
    }
    // Into the field at that point, replacing what it held.
    void type_at(float cx, float cy, const std::string& text)
    {
        press(cx, cy);
        retype_field([this] { step(); }, text);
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
        for (int i = 0; i < 20; ++i)
            link.step(app);
        std::vector<tln::proto::Bytes> out = std::move(link.received);
        link.received.clear();
        return out;
    }
    // The messages among them that the decoder reads.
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
};

} // namespace menutest
