// A scripted player for server tests: a real eng::net::Client on loopback
// that sends encoded messages and waits for decoded replies. Time is passed
// in: a test that drives the server's tick by hand gives the same clock to
// both sides (ServerRig), one against a server on its own thread gives the
// real clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "eng/json.h"
#include "eng/net/client.h"
#include "eng/net/socket.h"
#include "eng/log.h"
#include "game/proto/framing.h"
#include "game/proto/join.h"
#include "server/server.h"

namespace tlns::test {

inline constexpr uint32_t loopback_ip = 0x7F000001;

class TestPlayer {
public:
    eng::net::Client client;
    std::vector<eng::net::Bytes> received; // every message, in arrival order
    // Sees each message first; one it takes is not kept in `received` (a
    // pack download would otherwise keep every byte twice).
    std::function<bool(const eng::net::Bytes&, double now)> take;
    bool connected = false;
    bool closed = false;
    std::string close_reason;

    bool connect(uint16_t port, double now)
    {
        return client.connect({loopback_ip, port}, tln::proto::protocol_version, now);
    }
    void send(const eng::net::Bytes& message, double now)
    {
        client.send(message, true);
        client.flush(now);
    }
    void pump(double now)
    {
        events_.clear();
        client.poll(events_, now);
        client.flush(now);
        for (eng::net::Event& e : events_) {
            if (e.kind == eng::net::Event::kConnected) connected = true;
            if (e.kind == eng::net::Event::kMessage && !(take && take(e.bytes, now)))
                received.push_back(std::move(e.bytes));
            if (e.kind == eng::net::Event::kDisconnected) {
                closed = true;
                close_reason = e.reason;
            }
        }
    }
    // The first message with this id at or after `from`; null when none came.
    const eng::net::Bytes* find(uint8_t id, size_t from = 0) const
    {
        for (size_t i = from; i < received.size(); ++i)
            if (!received[i].empty() && received[i][0] == id) return &received[i];
        return nullptr;
    }
    const eng::net::Bytes* find(tln::proto::Msg id, size_t from = 0) const
    {
        return find(uint8_t(id), from);
    }
    // The ids received, in order.
    std::vector<uint8_t> ids() const
    {
        std::vector<uint8_t> out;
        for (const eng::net::Bytes& m : received)
            if (!m.empty()) out.push_back(m[0]);
        return out;
    }
    std::string refused() const
    {
        std::string text;
        if (const eng::net::Bytes* m = find(tln::proto::Msg::Refused))
            tln::proto::decode_refused(*m, text);
        return text;
    }

private:
    std::vector<eng::net::Event> events_;
};

// A server started on this thread whose tick the test drives, with a clock
// of its own that both the server and its players see.
struct ServerRig {
    explicit ServerRig(Server& s) : server(s) {}

    Server& server;
    std::vector<TestPlayer*> players;
    double t = 1000.0;
    double step_seconds = 0.01;

    uint16_t port() const { return server.host.socket.local_port; }

    void step()
    {
        server.tick(t);
        eng::sleep_for(0.0002); // lets the datagrams cross
        for (TestPlayer* p : players) p->pump(t);
        t += step_seconds;
    }
    // Steps until the condition holds or `seconds` of the real clock passed.
    bool run_until(const std::function<bool()>& done, double seconds = 5.0)
    {
        const double end = eng::now() + seconds;
        while (eng::now() < end) {
            step();
            if (done()) return true;
        }
        return false;
    }
    // Connects a player and answers its Hello: the peer is then in state 1.
    bool hello(TestPlayer& p, const tln::proto::Hello& hello = {})
    {
        players.push_back(&p);
        if (!p.connect(port(), t)) return false;
        if (!run_until([&] { return p.connected; })) return false;
        const size_t from = p.received.size();
        p.send(tln::proto::encode_hello(hello), t);
        return run_until([&] { return p.find(tln::proto::Msg::ServerInfo, from) || p.closed; }) &&
               !p.closed;
    }
    // Waits until a message of this id (after `from`) or the close comes.
    bool await(TestPlayer& p, tln::proto::Msg id, size_t from = 0, double seconds = 5.0)
    {
        return run_until([&] { return p.find(id, from) != nullptr; }, seconds);
    }
    // A player past its Hello whose peer is put straight into the joined
    // state with an account of this id and name; null when it did not connect.
    Peer* joined(TestPlayer& p, uint64_t account, const std::string& name)
    {
        if (!hello(p)) return nullptr;
        Peer* peer = peer_of(p);
        if (!peer) return nullptr;
        eng::json::Value doc(eng::json::Kind::object);
        doc["id"] = account;
        doc["code_name"] = name;
        peer->state = 5;
        peer->account = &server.accounts.apply_profile(doc);
        p.received.clear();
        return peer;
    }
    // The server's peer of this player.
    Peer* peer_of(const TestPlayer& p)
    {
        for (auto& [id, peer] : server.peers)
            if (server.host.peer_address(id).port == p.client.socket.local_port) return &peer;
        return nullptr;
    }
};

} // namespace tlns::test
