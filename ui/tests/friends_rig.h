// The friends window over a session joined to a loopback host and signed
// in at the stand-in service, driven by clicks at classic points: what
// reached the service, the status line's help under the mouse, and the
// colours drawn. Test code.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "client/seams.h"
#include "eng/json.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/space.h"
#include "ui/menus/friends.h"
#include "ui/tests/bare_menu_rig.h"
#include "ui/tests/linked_app_rig.h"

namespace menutest {

using tln::FriendEntry;

inline FriendEntry pal(const char* name, uint8_t state, bool online = true, uint16_t room = 0,
                bool joinable = false, uint64_t server = 0, uint8_t channel = 0)
{
    FriendEntry f;
    f.name = name;
    f.state = state;
    f.online = online;
    f.room = room;
    f.joinable = joinable;
    f.server = server;
    f.channel = channel;
    return f;
}

struct FriendsWindow : menutest::BareMenuRig {
    menutest::LinkedApp link;
    std::string help;

    void SetUp() override
    {
        BareMenuRig::SetUp();
        link.join(app);
        app.session.friends.emplace();
        app.session.mail.emplace();
        tln::ui::set_status_sink(&help);
    }
    void TearDown() override
    {
        tln::ui::set_status_sink(nullptr);
        BareMenuRig::TearDown();
    }
    void draw() { tln::friends_modal(app); }
    void open(int tab)
    {
        tln::open_friends(app, tab, "");
        for (int i = 0; i < 4; ++i) step();
    }
    void step()
    {
        help.clear();
        frame([&] { draw(); });
    }
    void hover(float cx, float cy)
    {
        const ImVec2 p = tln::ui::classic_to_screen(cx, cy);
        ImGui::GetIO().AddMousePosEvent(p.x, p.y);
        step();
        step();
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
    std::string help_at(float cx, float cy)
    {
        hover(cx, cy);
        return help;
    }
    // What reached the service at `path`, one body a request, then forgets it.
    std::vector<eng::json::Value> sent(const char* path) { return link.service_bodies(app, path); }
    void set_friends(std::vector<FriendEntry> entries) { app.session.friends->entries = std::move(entries); }
    void select_row(int row) { press(300, 218 + 26 * row + 13); }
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
