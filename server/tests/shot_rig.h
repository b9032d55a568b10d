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
#include "server/match/match.h"
#include "server/server.h"
#include "server/tests/loopback_soldiers.h"
#include "server/tests/seated_rig.h"
#include "server/tests/temp_folder.h"

namespace tlns::test {

inline bool holds(const tln::Loadout& loadout, uint16_t weapon)
{
    return std::find(loadout.weapons.begin(), loadout.weapons.end(), weapon) !=
           loadout.weapons.end();
}

class ShotRig : public LoopbackSoldiers {
protected:
    void TearDown() override
    {
        if (room) room->match.reset();
        LoopbackSoldiers::TearDown();
    }

    // A joined soldier with an account, seated in the room on `team`.
    uint32_t soldier(const std::string& name, uint8_t team)
    {
        const uint32_t id = join(name);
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

    void inboxes_clear()
    {
        for (size_t i = 0; i < clients.size(); ++i)
            inbox(i);
    }

    std::vector<Room::Seat> seats;
    Room* room = nullptr;
};

} // namespace tlns::test
