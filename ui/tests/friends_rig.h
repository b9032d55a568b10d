// The friends window over a session joined to a loopback host and signed
// in at the stand-in service, driven by clicks at classic points: what
// reached the service, the status line's help under the mouse, and the
// colours drawn. Test code.
#pragma once

#include <utility>
#include <vector>

#include "eng/json.h"
#include "ui/kit/classic/draw.h"
#include "ui/social/friends.h"
#include "ui/tests/signed_in_window_rig.h"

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

struct FriendsWindow : SignedInWindow {
    void SetUp() override
    {
        SignedInWindow::SetUp();
        app.session.friends.emplace();
        app.session.mail.emplace();
    }
    void draw_window() override { tln::friends_modal(app); }
    void open(int tab)
    {
        tln::open_friends(app, tab, "");
        for (int i = 0; i < 4; ++i) step();
    }
    // What reached the service at `path`, one body a request, then forgets it.
    std::vector<eng::json::Value> sent(const char* path) { return link.service_bodies(app, path); }
    void set_friends(std::vector<FriendEntry> entries) { app.session.friends->entries = std::move(entries); }
    void select_row(int row) { press(300, 218 + 26 * row + 13); }
};

} // namespace menutest
