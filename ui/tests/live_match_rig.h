// The whole application taken into a room of its own on a game server, as
// the lobby's Make room leaves it, for the tests that play a match to its
// end. Test code.
#pragma once

#include "client/tests/live_app.h"

namespace uitest {

struct LiveMatch : apptest::LiveApp {
    // Signed in, joined to the entry, in its first open channel and then in
    // a new room of these settings on the room screen.
    bool into_room(const tln::ServerEntry& entry, const tln::proto::RoomSettings& settings)
    {
        tln::Session& s = app->session;
        if (!sign_in()) return false;
        app->join_server(entry, "");
        if (!frames_until([&] { return app->screen == tln::Screen::channels && !s.channels.empty(); }, 30))
            return false;
        for (const tln::proto::ChannelInfo& c : s.channels)
            if (c.may_enter) {
                s.enter_channel(c.id);
                break;
            }
        if (!frames_until([&] { return s.channel != 0; })) return false;
        return s.create_room(settings) &&
               frames_until([&] { return s.room.has_value() && app->screen == tln::Screen::room; });
    }
};

} // namespace uitest
