// A match under test: a started server on loopback without a data folder (so
// no server map), soldiers joined over real sockets and seated in one room,
// and the room's match built from them. The test sets the match's state and
// the soldiers' places itself and hands messages to `Match::on_message`;
// what each soldier's client was sent is read back with `inbox`.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "eng/log.h"
#include "eng/net/client.h"
#include "game/proto/framing.h"
#include "server/match.h"
#include "server/server.h"
#include "server/tests/seated_rig.h"
#include "server/tests/temp_folder.h"

namespace tlns::test {

inline bool holds(const tln::Loadout& loadout, uint16_t weapon)
{
    return std::find(loadout.weapons.begin(), loadout.weapons.end(), weapon) !=
           loadout.weapons.end();
}

class ShotRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.start(seated_options(dir), &error)) << error;
    }
    void TearDown() override
    {
        if (room) room->match.reset();
        server.shut_down();
    }

    // A joined soldier with an account, seated in the room on `team`.
    uint32_t soldier(const std::string& name, uint8_t team)
    {
        auto client = std::make_unique<eng::net::Client>();
        EXPECT_TRUE(client->connect({0x7F000001, server.host.socket.local_port},
                                    tln::proto::protocol_version, eng::now()));
        const size_t before = server.peers.size();
        for (int i = 0; i < 500 && server.peers.size() == before; ++i) {
            server.tick(eng::now());
            std::vector<eng::net::Event> events;
            client->poll(events, eng::now());
            client->flush(eng::now());
            eng::sleep_for(0.002);
        }
        EXPECT_EQ(server.peers.size(), before + 1);
        uint32_t id = 0;
        for (auto& [link, p] : server.peers)
            if (p.state == 0) id = link;
        Account& a = accounts.emplace_back();
        a.id = 1000 + accounts.size();
        a.code_name = name;
        Peer& peer = server.peers[id];
        peer.state = 5;
        peer.account = &a;
        clients.push_back(std::move(client));
        links.push_back(id);
        Room::Seat seat;
        seat.link_id = id;
        seat.team = team;
        seat.slot = uint8_t(seats.size());
        seat.ready = 3;
        seats.push_back(seat);
        return id;
    }

    // The room and its match for the soldiers made so far, in `mode`;
    // playing, every soldier alive with full health, spawned long ago and
    // standing 100 cm apart along x.
    Match& play(uint8_t mode, double now)
    {
        auto r = std::make_unique<Room>();
        r->number = 1;
        r->settings.mode = mode;
        r->settings.map = "testmap";
        r->seats = seats;
        r->phase = 2;
        room = r.get();
        server.rooms[1] = std::move(r);
        for (uint32_t id : links)
            server.peers[id].room = 1;
        room->match = std::make_shared<Match>(server, *room, "testmap");
        Match& m = *room->match;
        m.state = Match::State::playing;
        m.round = 1;
        m.round_ends_at = now + 300;
        float x = 0;
        for (auto& [id, p] : m.players) {
            p.loaded = 1;
            p.alive = 1;
            p.health = 100;
            p.spawned_at = now - 10;
            p.position = {x, 0, 0};
            p.input_flags = tln::proto::soldier_on_ground;
            x += 100;
        }
        inboxes_clear();
        return m;
    }
    Match& match() { return *room->match; }
    MatchPlayer& player(size_t i) { return match().players.at(links[i]); }
    void send(size_t i, const eng::net::Bytes& message, double now)
    {
        match().on_message(links[i], message.data(), message.size(), now);
    }

    // Everything soldier i was sent since the last call.
    std::vector<eng::net::Bytes> inbox(size_t i)
    {
        std::vector<eng::net::Bytes> out;
        std::vector<eng::net::Event> events;
        for (int round = 0; round < 15; ++round) {
            server.host.flush(eng::now());
            eng::sleep_for(0.003);
            events.clear();
            clients[i]->poll(events, eng::now());
            clients[i]->flush(eng::now());
            for (eng::net::Event& e : events)
                if (e.kind == eng::net::Event::kMessage) out.push_back(std::move(e.bytes));
        }
        return out;
    }
    void inboxes_clear()
    {
        for (size_t i = 0; i < clients.size(); ++i)
            inbox(i);
    }
    static std::vector<eng::net::Bytes> of(const std::vector<eng::net::Bytes>& in,
                                           tln::proto::Msg id)
    {
        std::vector<eng::net::Bytes> out;
        for (const eng::net::Bytes& b : in)
            if (!b.empty() && b[0] == uint8_t(id)) out.push_back(b);
        return out;
    }

    TempFolder dir;
    Server server;
    std::deque<Account> accounts;
    std::vector<std::unique_ptr<eng::net::Client>> clients;
    std::vector<uint32_t> links;
    std::vector<Room::Seat> seats;
    Room* room = nullptr;
};

} // namespace tlns::test
