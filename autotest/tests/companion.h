// Another player for the self-test's social scenario, played by a session
// of its own: the second fixture account on the self-test's server. It
// enters the walk's channel, invites the self-test into a room of its own
// as soon as it sees it in the lobby (and leaves that room once the
// invitation is answered, or after a while), takes the self-test's
// invitation into the self-test's room, stands ready there, loads the match
// without a world, and says a global line every few seconds throughout, so
// that the scenario hears the others in the lobby, the room and the match.
//
// Bounded: it stops after its lifetime or when its link fails, and keeps
// none of what the server sends to a match (it has no world to give it to).
// One thread: whoever calls step; the session is its own. Test code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "client/session/session.h"
#include "game/proto/room_settings.h"

namespace attest {

struct Companion {
    struct Settings {
        std::string service; // the stand-in's base address
        std::string token;   // the second fixture account's
        std::string code_name;
        std::string self_test; // the code name it plays along with
        uint8_t channel = 10;  // the walk's
        double line_every = 4.0; // the server takes a global line every 3 s
        double answer_wait = 10.0; // its own invitation is given up after this
        double lifetime = 300.0;
    };

    Settings settings;
    tln::Session session;
    double started = -1.0;
    bool connected = false;
    bool channel_asked = false;
    bool room_asked = false;
    uint16_t own_room = 0;      // the room it made to invite from, while it is in it
    double invited_at = -1.0;   // when it invited the self-test; -1 not yet
    bool own_room_left = false;
    bool ready_sent = false;    // in the room it was invited into
    bool load_done_sent = false;
    double last_line = -1000.0;
    int lines_said = 0;
    int invitations_taken = 0;
    std::string stopped; // why it stopped; empty while it plays

    explicit Companion(Settings s) : settings(std::move(s)) {}
    ~Companion()
    {
        if (connected) session.leave_server("The companion is done.");
    }

    // One step at `now` with the self-test's server port (0 while unknown).
    // False once it has stopped.
    bool step(double now, int port)
    {
        if (!stopped.empty()) return false;
        if (started < 0) started = now;
        if (now - started > settings.lifetime) return stop("its time is up");
        if (!connected) {
            if (port == 0) return true;
            session.set_service(settings.service, "");
            session.quas.token = settings.token;
            session.signed_in = true;
            session.code_name = settings.code_name;
            session.last_poll = 1e12; // nothing it needs comes by the poll
            connected = true;
            if (!session.connect("127.0.0.1:" + std::to_string(port), 0, "", now))
                return stop(session.failure_text);
            return true;
        }
        session.update(now);
        if (session.state == tln::Session::failed) return stop(session.failure_text);
        if (session.state == tln::Session::joined) play(now);
        session.flush(now);
        session.notices.clear();
        session.match_queue.clear();
        return true;
    }

private:
    bool stop(const std::string& why)
    {
        stopped = why.empty() ? "stopped" : why;
        return false;
    }

    bool self_test_in_lobby() const
    {
        return std::any_of(session.lobby_users.begin(), session.lobby_users.end(),
                           [&](const auto& user) {
                               return user.second.name == settings.self_test && user.second.room == 0;
                           });
    }

    bool answered() const
    {
        return std::any_of(session.notices.begin(), session.notices.end(),
                           [&](const tln::Session::Notice& n) {
                               return n.text.starts_with(settings.self_test + " ");
                           });
    }

    void play(double now)
    {
        tln::Session& s = session;
        if (!channel_asked && !s.channels.empty()) {
            s.enter_channel(settings.channel);
            channel_asked = true;
        }
        if (s.channel != settings.channel) return;

        if (now - last_line >= settings.line_every) {
            s.chat(tln::proto::ChatScope::global,
                   settings.code_name + " on the line (" + std::to_string(++lines_said) + ")", {});
            last_line = now;
        }

        // Its own invitation first, from a room of its own.
        if (!room_asked && !s.room && self_test_in_lobby()) {
            tln::proto::RoomSettings room;
            room.name = settings.code_name + "'s corner";
            room.max_players = 8;
            s.create_room(room);
            room_asked = true;
        }
        if (room_asked && !own_room_left && own_room == 0 && s.room) own_room = s.room->room;
        const bool in_own_room = own_room != 0 && s.room && s.room->room == own_room;
        if (in_own_room && invited_at < 0) {
            s.room_invite(settings.self_test);
            invited_at = now;
        }
        if (in_own_room && invited_at >= 0 && !own_room_left &&
            (answered() || now - invited_at > settings.answer_wait)) {
            s.leave_room();
            own_room_left = true;
            own_room = 0; // the server may give its number to the next room
        }

        // The self-test's invitation; any other is turned down.
        while (!s.room_invitations.empty()) {
            const tln::proto::RoomInvited invited = s.room_invitations.front();
            s.room_invitations.pop_front();
            const bool take = invited.inviter == settings.self_test && !s.room;
            s.answer_room_invite(invited.room, take);
            invitations_taken += take;
        }

        if (!s.room) {
            ready_sent = false;
            load_done_sent = false;
            return;
        }
        if (!in_own_room && !ready_sent) {
            if (const tln::proto::SeatInfo* seat = s.my_room_member(); seat && !seat->host) {
                s.set_ready(1);
                ready_sent = true;
            }
        }
        if (!s.match_load) {
            load_done_sent = false;
        } else if (!load_done_sent) {
            s.send_load_done();
            load_done_sent = true;
        }
    }
};

} // namespace attest
