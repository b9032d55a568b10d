// A bare application object whose session is joined to a loopback host that
// only listens, and signed in at the stand-in service: what a menu sends to
// the game server or to the service can be read back. Test code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app.h"
#include "eng/json.h"
#include "eng/log.h"
#include "eng/net/host.h"
#include "game/proto/framing.h"
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "tests/quas_standin/standin.h"

namespace menutest {

struct LinkedApp {
    tlntest::QuasStandin standin;
    eng::net::Host host;
    uint32_t peer = 0;
    double now = 100.0;
    std::vector<tln::proto::Bytes> received; // every message the host took, in order
    std::vector<std::string> closed;         // the reasons of the links that ended

    // Joins `app`'s session; false with a failure when the link never came up.
    void join(tln::App& app)
    {
        tln::Session& s = app.session;
        ASSERT_TRUE(standin.start());
        standin.add_account("token-me", {77, "Me", 0, 0, 0, 1, 0});
        ASSERT_TRUE(host.start(0, 8, tln::proto::protocol_version, 0x7F000001u));
        ASSERT_TRUE(s.link.connect({0x7F000001u, host.socket.local_port},
                                   tln::proto::protocol_version, now));
        s.state = tln::Session::connecting;
        s.join_started_at = now; // as the connect does
        for (int i = 0; i < 500 && s.state != tln::Session::link_up; ++i) step(app);
        ASSERT_EQ(s.state, tln::Session::link_up);
        s.state = tln::Session::joined;
        s.set_service(standin.base(), "");
        s.quas.token = "token-me";
        s.signed_in = true;
        s.code_name = "Me";
        s.profile.name = "Me";
        s.last_poll = 1e9; // no polls in the way
        received.clear();
    }
    void step(tln::App& app)
    {
        now += 0.01;
        std::vector<eng::net::Event> events;
        host.poll(events, now);
        for (const eng::net::Event& e : events) {
            if (e.kind == eng::net::Event::kConnected) peer = e.peer;
            if (e.kind == eng::net::Event::kMessage && !e.bytes.empty()) received.push_back(e.bytes);
            if (e.kind == eng::net::Event::kDisconnected) closed.push_back(e.reason);
        }
        app.session.update(now);
        app.session.flush(now);
    }
    // Steps until the service answered everything and the link carried it.
    void settle(tln::App& app)
    {
        const double end = eng::now() + 10.0;
        do {
            step(app);
            if (app.session.quas.busy_count() == 0) break;
            eng::sleep_for(0.002);
        } while (eng::now() < end);
        for (int i = 0; i < 8; ++i) step(app);
    }
    // What reached the service at `path`, one body a request, then forgets
    // every request.
    std::vector<eng::json::Value> service_bodies(tln::App& app, const char* path)
    {
        settle(app);
        std::vector<eng::json::Value> out;
        for (const tlntest::StandinRequest& r : standin.requests_to(path)) {
            eng::json::Value v;
            EXPECT_TRUE(eng::json::parse(r.body, v)) << r.body;
            out.push_back(v);
        }
        standin.clear_requests();
        return out;
    }
    // The one-byte requests of that id among those received, their bytes.
    std::vector<uint8_t> byte_requests(tln::proto::Msg id) const
    {
        std::vector<uint8_t> out;
        for (const tln::proto::Bytes& m : received) {
            uint8_t value = 0;
            if (tln::proto::decode_byte_request(m, id, value)) out.push_back(value);
        }
        return out;
    }
    size_t count(tln::proto::Msg id) const
    {
        size_t n = 0;
        for (const tln::proto::Bytes& m : received) n += m[0] == uint8_t(id);
        return n;
    }
    // The Chat messages among those received.
    std::vector<tln::proto::Chat> chats() const
    {
        std::vector<tln::proto::Chat> out;
        for (const tln::proto::Bytes& m : received) {
            tln::proto::Chat c;
            if (m[0] == uint8_t(tln::proto::Msg::Chat) && tln::proto::decode_chat(m, c))
                out.push_back(c);
        }
        return out;
    }
};

} // namespace menutest
